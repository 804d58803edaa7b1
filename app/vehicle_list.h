#pragma once

#include <QAbstractListModel>
#include <QElapsedTimer>
#include <QFont>
#include <QIcon>
#include <QListView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

// The vehicles of the list, one identifier a row, which of them the filter hides and
// which carry the mark of unsaved changes. It holds the identifiers themselves, shared
// with the document's records, and nothing per row besides: a million vehicles cost a
// million shared texts, not a million item objects with their own texts and role tables.
//
// Rows are numbered over all vehicles, hidden or not. The view sees only the rows shown:
// a view that hides rows itself keeps a persistent index for each and looks each up on
// every layout and paint, which made a filter keystroke cost more than the filter.
class VehicleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The rows become these identifiers, in this order; sorted tells that they are in
    // sorted order, so that a row is found by a binary search. The marks are kept by
    // identifier.
    void set_ids(QStringList ids, bool sorted);
    // Rows added at the end, as they are given.
    void append(const QStringList &ids);
    // Which rows the filter hides, one flag a row (missing flags show their rows).
    void set_hidden(const std::vector<bool> &hidden);
    bool is_hidden(int row) const;
    // The view's index of a row, invalid when the row is hidden or there is none.
    QModelIndex shown_index(int row) const;
    // The row of one of the view's indexes, or -1.
    int row_of_index(const QModelIndex &index) const;
    const QStringList &ids() const { return ids_; }
    QString id(int row) const;
    // The first row showing the identifier, or -1.
    int row_of(const QString &id) const;

    // How a marked row looks: the dot, the bold font and the description it is announced
    // with. Rows already marked take the new look.
    void set_mark_look(const QIcon &dot, const QFont &bold, const QString &description);
    void set_marked(const QString &id, bool marked);
    bool is_marked(const QString &id) const { return marked_.contains(id); }

    // The rows shown, for the view.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A shown row's mark changed: only its look, not its size or its text. Told apart from
    // dataChanged, on which a list view lays out every row again (tens of milliseconds at
    // a million vehicles, for each first edit of a vehicle).
    void mark_changed(const QModelIndex &index);

private:
    void changed_row(const QString &id);
    QStringList ids_;
    bool sorted_ = true;
    std::vector<bool> hidden_; // by row; empty while every row shows
    std::vector<int> shown_;   // the rows shown, in order: the view's rows
    QSet<QString> marked_;
    QIcon dot_;
    QFont bold_;
    QString description_;
};

// The vehicle list. Typing a letter goes to the next vehicle the list shows whose
// identifier starts with what was typed: a row the filter hides is never reached, so no
// edit can go to a vehicle the list does not show.
class VehicleList : public QListView {
    Q_OBJECT
public:
    explicit VehicleList(QWidget *parent = nullptr);

    VehicleListModel *vehicles() const { return model_; }
    // Rows here are the model's, over all vehicles, hidden or not.
    int count() const { return int(model_->ids().size()); }
    bool isRowHidden(int row) const { return model_->is_hidden(row); }
    // The identifier of a row, or empty outside the rows.
    QString text(int row) const { return model_->id(row); }
    int currentRow() const;
    // The row becomes the current and only selected one; -1 leaves none current.
    void setCurrentRow(int row);
    // The identifier of the current row, or empty when none is current.
    QString current_text() const;

    void keyboardSearch(const QString &search) override;

private:
    void show_mark(const QModelIndex &index);
    VehicleListModel *model_;
    QString typed_;
    QElapsedTimer typed_timer_;
};
