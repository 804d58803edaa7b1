#include "app/vehicle_list.h"

#include <QApplication>

#include <algorithm>

void VehicleListModel::set_ids(QStringList ids, bool sorted)
{
    beginResetModel();
    ids_ = std::move(ids);
    sorted_ = sorted;
    endResetModel();
}

void VehicleListModel::append(const QStringList &ids)
{
    if (ids.isEmpty())
        return;
    const int first = int(ids_.size());
    beginInsertRows(QModelIndex(), first, first + int(ids.size()) - 1);
    ids_.append(ids);
    sorted_ = sorted_ && std::is_sorted(ids_.cbegin(), ids_.cend());
    endInsertRows();
}

QString VehicleListModel::id(int row) const
{
    return row >= 0 && row < ids_.size() ? ids_.at(row) : QString();
}

int VehicleListModel::row_of(const QString &id) const
{
    if (sorted_) {
        const auto at = std::lower_bound(ids_.cbegin(), ids_.cend(), id);
        return at != ids_.cend() && *at == id ? int(at - ids_.cbegin()) : -1;
    }
    const qsizetype at = ids_.indexOf(id);
    return at < 0 ? -1 : int(at);
}

void VehicleListModel::set_mark_look(const QIcon &dot, const QFont &bold,
                                     const QString &description)
{
    dot_ = dot;
    bold_ = bold;
    description_ = description;
    if (!marked_.isEmpty() && !ids_.isEmpty())
        emit dataChanged(index(0), index(int(ids_.size()) - 1),
                         {Qt::DecorationRole, Qt::FontRole, Qt::AccessibleDescriptionRole});
}

void VehicleListModel::set_marked(const QString &id, bool marked)
{
    if (marked == marked_.contains(id))
        return;
    if (marked)
        marked_.insert(id);
    else
        marked_.remove(id);
    changed_row(id);
}

void VehicleListModel::changed_row(const QString &id)
{
    const int row = row_of(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row),
                         {Qt::DecorationRole, Qt::FontRole, Qt::AccessibleDescriptionRole});
}

int VehicleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(ids_.size());
}

QVariant VehicleListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= ids_.size())
        return QVariant();
    const QString &id = ids_.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return id;
    case Qt::DecorationRole:
        return marked_.contains(id) ? QVariant(dot_) : QVariant();
    case Qt::FontRole:
        return marked_.contains(id) ? QVariant(bold_) : QVariant();
    case Qt::AccessibleDescriptionRole:
        return marked_.contains(id) ? QVariant(description_) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags VehicleListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

VehicleList::VehicleList(QWidget *parent) : QListView(parent), model_(new VehicleListModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

int VehicleList::currentRow() const
{
    return currentIndex().row();
}

void VehicleList::setCurrentRow(int row)
{
    const QModelIndex at = model_->index(row);
    if (!at.isValid()) {
        setCurrentIndex(QModelIndex());
        return;
    }
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
}

QString VehicleList::current_text() const
{
    return text(currentRow());
}

void VehicleList::keyboardSearch(const QString &search)
{
    if (search.isEmpty() || count() == 0)
        return;
    const bool fresh =
        !typed_timer_.isValid() || typed_timer_.elapsed() > QApplication::keyboardInputInterval();
    typed_ = fresh ? search : typed_ + search;
    typed_timer_.start();
    // The same letter again steps on to the next vehicle starting with it.
    const bool one_letter = std::all_of(typed_.cbegin(), typed_.cend(),
                                        [this](QChar c) { return c == typed_.front(); });
    const QString prefix = one_letter ? typed_.left(1) : typed_;
    const int current = currentRow();
    const int first = current < 0 ? 0 : (one_letter ? current + 1 : current);
    const QStringList &ids = model_->ids();
    for (int i = 0; i < count(); ++i) {
        const int row = (first + i) % count();
        if (isRowHidden(row))
            continue;
        if (ids.at(row).startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            scrollTo(model_->index(row));
            return;
        }
    }
}

QModelIndex VehicleList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex moved = QListView::moveCursor(action, modifiers);
    if (!moved.isValid() || !isRowHidden(moved.row()))
        return moved;
    const bool backwards = action == MoveEnd || action == MovePageDown || action == MoveUp ||
                           action == MovePrevious || action == MoveLeft;
    for (const int step : {backwards ? -1 : 1, backwards ? 1 : -1}) {
        for (int row = moved.row() + step; row >= 0 && row < count(); row += step) {
            if (!isRowHidden(row))
                return model_->index(row, 0, rootIndex());
        }
    }
    return currentIndex();
}
