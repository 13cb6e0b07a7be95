// The archive's browse window (the content of the Archive dock): the project tree on the
// left (projects and their structures), the batch table with the columns of the list on
// the right, a search field that filters the table as you type (literal text, any case),
// sortable columns. A double-click (or Enter) opens the batch; Delete asks, then removes it.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "archive/Archive.h"

class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;
class QTreeWidget;
class QLabel;

namespace kalmio::gui {

class ArchiveBrowser : public QWidget {
public:
    explicit ArchiveBrowser(QWidget* parent = nullptr);

    void SetOpen(std::function<void(std::int64_t)> open) { open_ = std::move(open); }
    void SetRemove(std::function<void(std::int64_t)> remove) { remove_ = std::move(remove); }

    // Reads the projects and the batches of the one chosen in the tree again.
    void Reload();
    // Shows `rows` (for a caller that has them already: the tests, the benchmark).
    void ShowRows(const std::vector<archive::BatchSummary>& rows);

    QLineEdit* Search() const { return search_; }
    QTableView* Table() const { return table_; }
    QTreeWidget* Tree() const { return tree_; }
    QSortFilterProxyModel* Filtered() const { return proxy_; }
    // The batch of a row of the table as shown; 0 for none.
    std::int64_t IdAt(int row) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenCurrent();
    void RemoveCurrent();

    QTreeWidget* tree_;
    QLineEdit* search_;
    QTableView* table_;
    QStandardItemModel* model_;
    QSortFilterProxyModel* proxy_;
    QLabel* status_;
    std::function<void(std::int64_t)> open_, remove_;
    bool filling_ = false;
};

}  // namespace kalmio::gui
