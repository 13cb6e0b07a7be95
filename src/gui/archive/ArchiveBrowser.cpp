/*
 * Shows the archive's batches as a filterable, sortable table beside a tree of projects and their
 * structures. Reload opens the archive, rebuilds the tree while keeping the current choice, lists
 * the batches for that choice and hands them to ShowRows, which refills the item model behind a
 * sort-and-filter proxy. Every row lookup goes through the proxy, so a row number means the row as
 * it is shown. Opening and removing a batch are left to the callbacks given to SetOpen and
 * SetRemove; while none is set, Enter, double-click and Delete do nothing.
 */
#include "gui/archive/ArchiveBrowser.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "gui/archive/ArchiveCommands.h"

namespace kalmio::gui {

namespace {

// Archive strings are UTF-8; this turns them into the QString of a cell or tree item.
QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }

// The order fixes the column numbers used below: 0 is the ID read by IdAt, 1 the date sorted on at
// start, 4 the batch named in the remove question. The texts are only marked here and translated
// when the headers are set.
const char* const kColumns[] = {QT_TRANSLATE_NOOP("Archive", "ID"),        QT_TRANSLATE_NOOP("Archive", "Date"),
                                 QT_TRANSLATE_NOOP("Archive", "Project"),   QT_TRANSLATE_NOOP("Archive", "Structure"),
                                 QT_TRANSLATE_NOOP("Archive", "Batch"),     QT_TRANSLATE_NOOP("Archive", "Inspector"),
                                 QT_TRANSLATE_NOOP("Archive", "n"),         QT_TRANSLATE_NOOP("Archive", "Mean"),
                                 QT_TRANSLATE_NOOP("Archive", "Verdict")};

// A cell that sorts by its number where it has one.
QStandardItem* Cell(const QString& text, const QVariant& sortValue = {})
{
    // Qt::UserRole holds what the proxy sorts by: the number where one is given, else the text.
    // IDs 9 and 10 sort as 9 then 10 by number, where as text "10" would come before "9".
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setData(sortValue.isValid() ? sortValue : QVariant(text), Qt::UserRole);
    return item;
}

}  // namespace

ArchiveBrowser::ArchiveBrowser(QWidget* parent)
    : QWidget(parent), tree_(new QTreeWidget(this)), search_(new QLineEdit(this)), table_(new QTableView(this)),
      model_(new QStandardItemModel(this)), proxy_(new QSortFilterProxyModel(this)), status_(new QLabel(this))
{
    setObjectName(QStringLiteral("ArchiveBrowser"));
    tree_->setObjectName(QStringLiteral("ArchiveProjects"));
    tree_->setHeaderLabel(QCoreApplication::translate("Archive", "Projects"));
    search_->setObjectName(QStringLiteral("ArchiveSearch"));
    search_->setPlaceholderText(QCoreApplication::translate("Archive", "Search (project, structure, batch, inspector, \u2026)"));
    search_->setClearButtonEnabled(true);
    table_->setObjectName(QStringLiteral("ArchiveBatches"));
    QStringList headers;
    for (const char* c : kColumns) headers << QCoreApplication::translate("Archive", c);
    model_->setHorizontalHeaderLabels(headers);
    proxy_->setSourceModel(model_);
    // Column -1 makes the filter test every column; it tests the shown text, so a verdict matches
    // in its upper-case form.
    proxy_->setFilterKeyColumn(-1);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // Sorting uses the UserRole values written by Cell, not the shown text.
    proxy_->setSortRole(Qt::UserRole);
    table_->setModel(proxy_);
    table_->setSortingEnabled(true);
    table_->sortByColumn(1, Qt::AscendingOrder);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    // Delete, Return and Enter in the table reach eventFilter before the table handles them.
    table_->installEventFilter(this);

    auto* right = new QWidget(this);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(search_);
    rightLayout->addWidget(table_);
    rightLayout->addWidget(status_);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(tree_);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(splitter);

    // Filtering as you type: the text as it is written, in any column.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // A fixed string is matched literally, so characters such as '*' or '.' match only
        // themselves. The status sets the rows that pass the filter against all rows.
        proxy_->setFilterFixedString(text);
        status_->setText(QCoreApplication::translate("Archive", "%1 of %2 batches").arg(proxy_->rowCount()).arg(model_->rowCount()));
    });
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] {
        // Reload itself clears and refills the tree, which changes the current item; filling_
        // keeps those changes from starting another Reload.
        if (!filling_) Reload();
    });
    connect(table_, &QTableView::doubleClicked, this, [this] { OpenCurrent(); });
}

std::int64_t ArchiveBrowser::IdAt(int row) const
{
    const QModelIndex index = proxy_->index(row, 0);
    // Column 0 of the shown row carries the batch ID as a number in UserRole; a row outside the
    // table gives 0.
    return index.isValid() ? proxy_->data(index, Qt::UserRole).toLongLong() : 0;
}

void ArchiveBrowser::OpenCurrent()
{
    const QModelIndex current = table_->currentIndex();
    if (current.isValid() && open_) open_(IdAt(current.row()));
}

void ArchiveBrowser::RemoveCurrent()
{
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid() || !remove_) return;
    const std::int64_t id = IdAt(current.row());
    // Read through the proxy with the same row as the ID, so the question names the batch of the
    // row the user sees.
    const QString batch = proxy_->index(current.row(), 4).data().toString();
    // No is the default button, so pressing Enter on the question keeps the batch.
    if (QMessageBox::question(this, QCoreApplication::translate("Archive", "Archive"),
                              QCoreApplication::translate("Archive", "Remove batch %1 (%2) with its readings from the archive?").arg(id).arg(batch),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes)
        remove_(id);
}

bool ArchiveBrowser::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == table_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete) {
            RemoveCurrent();
            // Returning true consumes the key so the table does not act on it too; every other
            // event goes on to QWidget's handling.
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ArchiveBrowser::ShowRows(const std::vector<archive::BatchSummary>& rows)
{
    model_->removeRows(0, model_->rowCount());
    // Sorting is off while rows are appended; switching it on again sorts the table once by the
    // column and order the header shows.
    table_->setSortingEnabled(false);
    for (const auto& r : rows) {
        QList<QStandardItem*> cells = {
            Cell(QString::number(r.Id), QVariant::fromValue<qlonglong>(r.Id)),
            Cell(Q(r.Date)),
            Cell(Q(r.Project)),
            Cell(Q(r.Structure)),
            Cell(Q(r.Batch)),
            Cell(Q(r.Inspector)),
            Cell(QString::number(r.Count), QVariant::fromValue<qlonglong>(r.Count)),
            Cell(QString::number(r.Mean, 'g', 6), r.Mean),
            Cell(Q(r.Verdict).toUpper()),
        };
        model_->appendRow(cells);
    }
    table_->setSortingEnabled(true);
    // The search text still in the field applies to the new rows, so the first count can be
    // smaller than the second.
    status_->setText(QCoreApplication::translate("Archive", "%1 of %2 batches").arg(proxy_->rowCount()).arg(model_->rowCount()));
}

void ArchiveBrowser::Reload()
{
    std::string error;
    // The archive is opened afresh on each reload; if that fails, the error replaces the status
    // text and the tree and table keep what they showed.
    std::unique_ptr<archive::Archive> a = OpenArchive(error);
    if (!a) {
        status_->setText(Q(error));
        return;
    }
    // The tree: keep the choice while it is read again.
    QString project, structure;
    // The choice is remembered by names: a structure item gives its project and structure, another
    // project item its project only, and "(all projects)" or no item gives neither.
    if (QTreeWidgetItem* current = tree_->currentItem()) {
        if (current->parent()) {
            project = current->parent()->text(0);
            structure = current->text(0);
        } else if (current != tree_->topLevelItem(0)) {
            project = current->text(0);
        }
    }
    filling_ = true;
    tree_->clear();
    // Created first, so it is top-level item 0 for the next Reload, and it stays chosen when the
    // remembered names are not found again.
    auto* all = new QTreeWidgetItem(tree_, {QCoreApplication::translate("Archive", "(all projects)")});
    QTreeWidgetItem* chosen = all;
    std::vector<std::string> projects;
    a->Projects(projects, error);
    for (const auto& p : projects) {
        auto* item = new QTreeWidgetItem(tree_, {Q(p)});
        // A project item is chosen only when no structure was remembered; otherwise its child with
        // that structure is.
        if (Q(p) == project && structure.isEmpty()) chosen = item;
        std::vector<std::string> structures;
        a->Structures(p, structures, error);
        for (const auto& s : structures) {
            auto* child = new QTreeWidgetItem(item, {Q(s)});
            if (Q(p) == project && Q(s) == structure) chosen = child;
        }
    }
    // Still inside the filling_ guard, so setting the item starts no second Reload.
    tree_->setCurrentItem(chosen);
    filling_ = false;

    archive::ListFilter f;
    // The list is filtered by the names remembered before the refill, both empty for "(all
    // projects)".
    f.Project = project.toUtf8().toStdString();
    f.Structure = structure.toUtf8().toStdString();
    std::vector<archive::BatchSummary> rows;
    if (!a->List(f, rows, error)) {
        status_->setText(Q(error));
        return;
    }
    ShowRows(rows);
}

}  // namespace kalmio::gui
