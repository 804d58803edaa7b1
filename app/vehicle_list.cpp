/*
 * Keeps a full list of vehicle identifiers and shows the part of it that a filter leaves visible.
 * Two row numberings run side by side: a plain int row counts in ids_, while a QModelIndex counts
 * only the shown rows, and shown_ maps the second to the first. row_of_index and shown_index
 * translate between them, and the view's current row and key search go through these. Marks are
 * kept by identifier, so they survive filtering and a new list.
 */
#include "app/vehicle_list.h"

#include <QAccessible>
#include <QApplication>

#include <algorithm>

// The sorted flag must be true only for ids in QString's own < order, because row_of then searches
// by halving. Every row is shown again after this call.
void VehicleListModel::set_ids(QStringList ids, bool sorted)
{
    beginResetModel();
    ids_ = std::move(ids);
    sorted_ = sorted;
    hidden_.clear();
    shown_.resize(std::size_t(ids_.size()));
    for (std::size_t row = 0; row < shown_.size(); ++row)
        shown_[row] = int(row);
    endResetModel();
}

void VehicleListModel::append(const QStringList &ids)
{
    if (ids.isEmpty())
        return;
    const int first = int(ids_.size());
    const int first_shown = int(shown_.size());
    // Views count shown rows only: with 10 ids of which 3 are hidden, adding 2 announces rows 7 to
    // 8.
    beginInsertRows(QModelIndex(), first_shown, first_shown + int(ids.size()) - 1);
    ids_.append(ids);
    // Once false this stays false until the next set_ids, and the scan is skipped.
    sorted_ = sorted_ && std::is_sorted(ids_.cbegin(), ids_.cend());
    if (!hidden_.empty())
        hidden_.resize(std::size_t(ids_.size()), false);
    for (int row = first; row < ids_.size(); ++row)
        shown_.push_back(row);
    endInsertRows();
}

void VehicleListModel::set_hidden(const std::vector<bool> &hidden)
{
    const std::size_t count = std::size_t(ids_.size());
    std::vector<bool> wanted(hidden.begin(),
                             hidden.begin() + qsizetype(std::min(hidden.size(), count)));
    wanted.resize(count, false);
    const bool none = std::find(wanted.cbegin(), wanted.cend(), true) == wanted.cend();
    // An empty hidden_ stands for nothing hidden, so an all-false request must become empty too,
    // or the comparison below would see a change.
    if (none)
        wanted.clear();
    if (wanted == hidden_)
        return;
    // The view's current row and selection follow their vehicles, or go where those
    // are hidden now.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The old indexes are turned into full-list rows here, while shown_ still has its old content;
    // after the rebuild row_of_index could give other vehicles.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> rows;
    rows.reserve(std::size_t(before.size()));
    for (const QModelIndex &index : before)
        rows.push_back(row_of_index(index));
    hidden_ = std::move(wanted);
    shown_.clear();
    for (std::size_t row = 0; row < count; ++row) {
        if (hidden_.empty() || !hidden_[row])
            shown_.push_back(int(row));
    }
    QModelIndexList after;
    after.reserve(before.size());
    // With rows 0 to 4 and 1 and 3 hidden, shown_ is 0, 2, 4, so an index on row 4 moves to view
    // row 2. A hidden row gets an invalid index.
    for (const int row : rows)
        after.append(shown_index(row));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool VehicleListModel::is_hidden(int row) const
{
    return row >= 0 && std::size_t(row) < hidden_.size() && hidden_[std::size_t(row)];
}

QModelIndex VehicleListModel::shown_index(int row) const
{
    if (row < 0 || row >= ids_.size() || is_hidden(row))
        return QModelIndex();
    // The search relies on shown_ being in ascending order, which each place that fills it keeps.
    const auto at = std::lower_bound(shown_.cbegin(), shown_.cend(), row);
    return index(int(at - shown_.cbegin()));
}

int VehicleListModel::row_of_index(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.row() >= int(shown_.size()))
        return -1;
    return shown_[std::size_t(index.row())];
}

QString VehicleListModel::id(int row) const
{
    return row >= 0 && row < ids_.size() ? ids_.at(row) : QString();
}

// Both ways return the first match if an identifier occurs twice.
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
    // An index range can't be built from an empty view, and with no marks nothing looks different.
    if (!marked_.isEmpty() && !shown_.empty())
        emit dataChanged(index(0), index(int(shown_.size()) - 1),
                         {Qt::DecorationRole, Qt::FontRole, Qt::AccessibleDescriptionRole});
}

// An identifier that is hidden or not in the list is still remembered; it only gets no repaint
// now.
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
    const QModelIndex at = shown_index(row_of(id));
    if (at.isValid())
        emit mark_changed(at);
}

int VehicleListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QVariant VehicleListModel::data(const QModelIndex &index, int role) const
{
    const int row = row_of_index(index);
    if (row < 0)
        return QVariant();
    const QString &id = ids_.at(row);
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
    connect(model_, &VehicleListModel::mark_changed, this, &VehicleList::show_mark);
}

// What dataChanged does for one row, short of laying the list out again: the row is
// painted anew and assistive technology is told that its data changed.
void VehicleList::show_mark(const QModelIndex &index)
{
    update(index);
#if QT_CONFIG(accessibility)
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::DataChanged);
        event.setFirstRow(index.row());
        event.setFirstColumn(index.column());
        event.setLastRow(index.row());
        event.setLastColumn(index.column());
        QAccessible::updateAccessibility(&event);
    }
#endif
}

int VehicleList::currentRow() const
{
    return model_->row_of_index(currentIndex());
}

// The row counts in the full list; a hidden or out-of-range one leaves no current row.
void VehicleList::setCurrentRow(int row)
{
    const QModelIndex at = model_->shown_index(row);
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
    // Restarted at each key, so the pause is measured from the last key and not from the first.
    typed_timer_.start();
    // The same letter again steps on to the next vehicle starting with it.
    const bool one_letter = std::all_of(typed_.cbegin(), typed_.cend(),
                                        [this](QChar c) { return c == typed_.front(); });
    const QString prefix = one_letter ? typed_.left(1) : typed_;
    const int current = currentRow();
    // A longer prefix tries the current row first: after "b" has landed on a vehicle, "bu" may
    // stay there. A single letter starts one past it, and the modulo below wraps, so with 5 rows
    // and current row 4 the search begins at 0.
    const int first = current < 0 ? 0 : (one_letter ? current + 1 : current);
    const QStringList &ids = model_->ids();
    for (int i = 0; i < count(); ++i) {
        const int row = (first + i) % count();
        if (isRowHidden(row))
            continue;
        if (ids.at(row).startsWith(prefix, Qt::CaseInsensitive)) {
            setCurrentRow(row);
            scrollTo(model_->shown_index(row));
            return;
        }
    }
}
