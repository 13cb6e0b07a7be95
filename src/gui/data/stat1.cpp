#include "gui/data/stat1.h"

#include <QCoreApplication>
#include <QAction>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "core/base/CommandGuard.h"
#include "core/data/Workspace.h"
#include "gui/app/Text1252.h"
#include "gui/data/ReadingList.h"

stat1::stat1(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stat1"));
    setWindowTitle(QCoreApplication::translate("stat1", "Datas"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    list_ = new kalmio::gui::ReadingList(this);
    list_->setObjectName(QStringLiteral("stat1Mess"));
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(list_);

    popup_ = new QMenu(QCoreApplication::translate("stat1", "&Measurement:"), this);
    popup_->setObjectName(QStringLiteral("mnuData"));
    auto item = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* a = popup_->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);   // the keys work while the data window has the focus
        return a;
    };
    delete_ = item("mnuDelete", QCoreApplication::translate("stat1", "Delete Measurement"), QKeySequence(Qt::Key_Delete));
    copy_ = item("mnuCopy", QCoreApplication::translate("stat1", "Copy Measurement"), QKeySequence(Qt::CTRL | Qt::Key_C));
    insert_ = item("mnuInsert", QCoreApplication::translate("stat1", "Insert Measurement"), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    insert_->setEnabled(false);
    connect(delete_, &QAction::triggered, this, [this] {
        // During an online run the run itself asks and deletes, at its next pass.
        if (DuringOnlineRun()) {
            if (const std::size_t row = Selected(); row != std::numeric_limits<std::size_t>::max())
                runDeletion_(row, std::string(list_->Rows()->RowBytes(static_cast<int>(row))));
            return;
        }
        RunCommand(&stat1::mnuDelete_Click);
    });
    connect(copy_, &QAction::triggered, this, [this] { RunCommand(&stat1::mnuCopy_Click); });
    connect(insert_, &QAction::triggered, this, [this] { RunCommand(&stat1::mnuInsert_Click); });

    // Anything that changes the list after a Sync: rows, their texts, the selection (Sync
    // keeps the scrolling as it is).
    const auto touched = [this] { fresh_ = false; };
    QAbstractItemModel* model = list_->model();
    for (auto rowsSignal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, rowsSignal, this, touched);
    connect(model, &QAbstractItemModel::dataChanged, this, touched);
    connect(model, &QAbstractItemModel::modelReset, this, touched);
    connect(model, &QAbstractItemModel::layoutChanged, this, touched);
    connect(model, &QAbstractItemModel::rowsMoved, this, touched);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, touched);
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, touched);

    // Copy and Insert, held back in the popup of an online run, are back once it closes.
    connect(popup_, &QMenu::aboutToHide, this, [this] {
        copy_->setEnabled(true);
        UpdateInsert();
    });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // No popup while a command runs, but for an online run: then only Delete.
        const bool online = DuringOnlineRun();
        if (guard_ && guard_->Running() && !online) return;
        // The right button selects the line under the pointer before the menu opens.
        if (const QModelIndex at = list_->indexAt(pos); at.isValid()) list_->setCurrentRow(at.row());
        UpdateInsert();
        copy_->setEnabled(!online);
        if (online) insert_->setEnabled(false);
        popup_->popup(list_->viewport()->mapToGlobal(pos));
    });
}

bool stat1::DuringOnlineRun() const { return guard_ && guard_->Running() && runGoing_ && runDeletion_ && runGoing_(); }

void stat1::RunCommand(void (stat1::*command)())
{
    if (guard_) guard_->RunExclusive([this, command] { (this->*command)(); });
    else (this->*command)();
}

void stat1::MarkDirty() { sync_.Mark(); }

void stat1::Sync()
{
    sync_.Clear();
    filling_ = false;
    if (!workspace_) return;
    const auto& lines = workspace_->Set().Lines;
    list_->setUpdatesEnabled(false);
    list_->Rows()->Clear();
    list_->Rows()->Append(lines, 0, lines.size());
    filled_ = lines.size();
    FinishSync();
}

void stat1::FinishSync()
{
    list_->setCurrentRow(-1);
    list_->clearSelection();
    list_->setUpdatesEnabled(true);
    UpdateInsert();
    fresh_ = true;
}

void stat1::SyncIfTouched()
{
    if (!fresh_ || sync_.Dirty()) Sync();
}

bool stat1::SyncPart()
{
    // A part takes about this long; rows are taken out and put in this many at a time.
    constexpr qint64 kPartMs = 4;
    constexpr int kRowsAtATime = 2000;
    const std::size_t rows = workspace_ ? workspace_->Set().Lines.size() : 0;
    // In parts only while nobody sees the list (the result windows are hidden while a
    // transfer evaluates), and only where a procedure waits for it to be whole.
    if (!kalmio::gui::CommandThread::ProcedureWaiting() || list_->isVisible() ||
        (!filling_ && rows + static_cast<std::size_t>(list_->count()) <= std::size_t{kRowsAtATime})) {
        Sync();
        return true;
    }
    if (!filling_) {
        filling_ = true;
        filled_ = 0;
        fresh_ = false;
        list_->setUpdatesEnabled(false);
        list_->clearSelection();
    }
    QElapsedTimer part;
    part.start();
    do {
        if (const int left = list_->count() - static_cast<int>(filled_); left > 0) {
            // The former rows go first, from the end.
            list_->Rows()->RemoveLast(std::min(left, kRowsAtATime));
            continue;
        }
        if (filled_ == rows) {
            filling_ = false;
            sync_.Clear();
            FinishSync();
            return true;
        }
        const auto& lines = workspace_->Set().Lines;
        const std::size_t end = std::min(rows, filled_ + kRowsAtATime);
        list_->Rows()->Append(lines, filled_, end);
        filled_ = end;
    } while (part.elapsed() < kPartMs);
    return false;
}

void stat1::AppendLine(const std::string& line)
{
    // The list shows every row but the new one only when no rebuild is on its way.
    if (!workspace_ || sync_.Dirty() || static_cast<std::size_t>(list_->count()) + 1 != workspace_->Set().Lines.size()) {
        MarkDirty();
        return;
    }
    list_->Rows()->AppendOne(line);
    // As Ctrl+End does: the last row becomes the current and selected one, in view.
    list_->setCurrentRow(list_->count() - 1);
    list_->scrollToBottom();
}

void stat1::showEvent(QShowEvent* event)
{
    if (sync_.Dirty() && DeferredSync::Readable()) Sync();
    QWidget::showEvent(event);
}

std::size_t stat1::Selected() const
{
    if (!list_->CurrentRowSelected()) return std::numeric_limits<std::size_t>::max();
    return static_cast<std::size_t>(list_->currentRow());
}

void stat1::UpdateInsert()
{
    insert_->setEnabled(workspace_ && workspace_->Set().InsertEnabled);
}

void stat1::mnuDelete_Click()
{
    if (!workspace_) return;
    workspace_->DeleteMeasurement(Selected());
    UpdateInsert();
}

void stat1::mnuCopy_Click()
{
    if (!workspace_) return;
    workspace_->CopyMeasurement(Selected());
    UpdateInsert();
    // Back to the list after the message, for the next key.
    if (isVisible()) list_->setFocus();
}

void stat1::mnuInsert_Click()
{
    if (!workspace_ || !workspace_->Set().InsertEnabled) return;
    workspace_->InsertMeasurement();
    UpdateInsert();
}
