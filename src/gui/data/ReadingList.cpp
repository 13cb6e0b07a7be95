/*
 * Keeps all rows as one concatenated byte string plus a vector of end offsets: row i runs from the
 * previous end to ends_[i], and text is built only for rows that are asked for. Appending,
 * removing and clearing change bytes_ and ends_ together between Qt's begin and end notifications.
 * Row colours live in a hash keyed by row and are renumbered on removal. ReadingList is the
 * QListView over this model, with list-style helpers for the current and selected row.
 */
#include "gui/data/ReadingList.h"

#include <QItemSelectionModel>

#include "gui/app/Text1252.h"

namespace kalmio::gui {

int ReadingListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent (a child level) has no rows.
    return parent.isValid() ? 0 : static_cast<int>(ends_.size());
}

QVariant ReadingListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return RowText(index.row());
    if (role == Qt::ForegroundRole) {
        const auto it = foreground_.constFind(index.row());
        if (it != foreground_.constEnd()) return *it;
    }
    return {};
}

bool ReadingListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the colour role can be set; any other role, or a row past the end, is refused with
    // false.
    if (role != Qt::ForegroundRole || !index.isValid() || index.row() >= rowCount()) return false;
    foreground_.insert(index.row(), value.value<QBrush>());
    emit dataChanged(index, index, {role});
    return true;
}

void ReadingListModel::Clear()
{
    beginResetModel();
    bytes_ = std::string();
    ends_ = std::vector<std::uint64_t>();
    foreground_.clear();
    endResetModel();
}

void ReadingListModel::Append(const std::vector<std::string>& rows, std::size_t first, std::size_t last)
{
    // An empty or reversed range adds nothing and sends no insertion signals.
    if (first >= last) return;
    std::size_t more = 0;
    for (std::size_t i = first; i < last; ++i) more += rows[i].size();
    // A whole list is taken in one go (its size known); parts of one grow by half.
    if (bytes_.size() + more > bytes_.capacity()) bytes_.reserve(std::max(bytes_.size() + more, bytes_.capacity() * 3 / 2));
    if (ends_.size() + (last - first) > ends_.capacity())
        ends_.reserve(std::max(ends_.size() + (last - first), ends_.capacity() * 3 / 2));
    const int at = rowCount();
    // With 10 rows and 3 new ones, the insertion announces rows 10 to 12.
    beginInsertRows({}, at, at + static_cast<int>(last - first) - 1);
    for (std::size_t i = first; i < last; ++i) {
        bytes_ += rows[i];
        // Each end is the byte count after the row, so rows "ab" and "c" give ends 2 and 3.
        ends_.push_back(bytes_.size());
    }
    endInsertRows();
}

void ReadingListModel::AppendOne(std::string_view row)
{
    const int at = rowCount();
    beginInsertRows({}, at, at);
    bytes_ += row;
    ends_.push_back(bytes_.size());
    endInsertRows();
}

bool ReadingListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    beginRemoveRows({}, row, row + count - 1);
    const auto first = static_cast<std::size_t>(row), last = first + static_cast<std::size_t>(count);
    // Example: ends 2, 5, 9, removing row 1 alone: from = 2, to = 5, three bytes go, and the last
    // end becomes 9 - 3 = 6.
    const std::uint64_t from = first == 0 ? 0 : ends_[first - 1], to = ends_[last - 1];
    bytes_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(first), ends_.begin() + static_cast<std::ptrdiff_t>(last));
    for (std::size_t i = first; i < ends_.size(); ++i) ends_[i] -= to - from;
    if (ends_.empty()) {
        bytes_ = std::string();
        ends_ = std::vector<std::uint64_t>();
    }
    // Colours before the removed range keep their row, colours after it move down by count, and
    // colours inside it are dropped.
    QHash<int, QBrush> kept;
    for (auto it = foreground_.cbegin(); it != foreground_.cend(); ++it)
        if (it.key() < row) kept.insert(it.key(), it.value());
        else if (it.key() >= row + count) kept.insert(it.key() - count, it.value());
    foreground_ = std::move(kept);
    endRemoveRows();
    return true;
}

std::string_view ReadingListModel::RowBytes(int row) const
{
    if (row < 0 || row >= rowCount()) return {};
    // Row 0 starts at byte 0 and any other row at the end of the row before; a row out of range
    // gives an empty view.
    const std::size_t begin = row == 0 ? 0 : static_cast<std::size_t>(ends_[static_cast<std::size_t>(row) - 1]);
    return std::string_view(bytes_).substr(begin, static_cast<std::size_t>(ends_[static_cast<std::size_t>(row)]) - begin);
}

QString ReadingListModel::RowText(int row) const { return From1252(std::string(RowBytes(row))); }

ReadingList::ReadingList(QWidget* parent) : QListView(parent), rows_(new ReadingListModel(this))
{
    setModel(rows_);
}

// Returns -1 when there is no current index.
int ReadingList::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void ReadingList::setCurrentRow(int row)
{
    const QModelIndex index = rows_->index(row, 0);
    // A row out of range, such as -1, clears the current index but leaves the selection as it is.
    if (!index.isValid()) {
        selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

bool ReadingList::RowSelected(int row) const
{
    // A negative row never counts as selected.
    return row >= 0 && selectionModel()->isSelected(rows_->index(row, 0));
}

bool ReadingList::HasSelection() const { return selectionModel()->hasSelection(); }

}  // namespace kalmio::gui
