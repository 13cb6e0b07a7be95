// The data window's list: the rows of the set as one block of Windows-1252 bytes and the
// end of each row, turned into text only for the rows that are drawn. A row costs its
// bytes and eight more (about 25 bytes for a reading, against some 250 for a list item
// with its own text and item data), so a set of millions of readings fits.
#pragma once

#include <QAbstractListModel>
#include <QBrush>
#include <QHash>
#include <QListView>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalmio::gui {

class ReadingListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The rows may be given a colour (ForegroundRole); their text is the set's.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Empties the list (a reset, as a list that is cleared).
    void Clear();
    // Adds rows [first, last) of `rows` at the end, in one insertion.
    void Append(const std::vector<std::string>& rows, std::size_t first, std::size_t last);
    void AppendOne(std::string_view row);
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // Takes `count` rows away from the end.
    void RemoveLast(int count) { removeRows(rowCount() - std::min(count, rowCount()), std::min(count, rowCount())); }

    std::string_view RowBytes(int row) const;
    QString RowText(int row) const;
    // Bytes held for the rows (their text and where each ends), for the benchmarks.
    std::size_t HeldBytes() const { return bytes_.capacity() + ends_.capacity() * sizeof(std::uint64_t); }

private:
    std::string bytes_;                 // every row's bytes, one after the other
    std::vector<std::uint64_t> ends_;   // where row i ends in bytes_
    QHash<int, QBrush> foreground_;     // rows given a colour
};

// The view over it, with the few list calls the program and its tests make.
class ReadingList final : public QListView {
    Q_OBJECT
public:
    explicit ReadingList(QWidget* parent = nullptr);

    ReadingListModel* Rows() const { return rows_; }
    int count() const { return rows_->rowCount(); }
    int currentRow() const;
    // Makes `row` the current and only selected row (-1: none current).
    void setCurrentRow(int row);
    QString RowText(int row) const { return rows_->RowText(row); }
    bool RowSelected(int row) const;
    // The current row, when it is also selected.
    bool CurrentRowSelected() const { return currentRow() >= 0 && RowSelected(currentRow()); }
    bool HasSelection() const;

private:
    ReadingListModel* rows_;
};

}  // namespace kalmio::gui
