#include "gui/online/OnlineCommands.h"

#include <QAction>
#include <QGuiApplication>
#include "gui/data/ReadingList.h"
#include <QMdiArea>
#include <QScreen>
#include <QTextBrowser>
#include <algorithm>
#include <utility>

#include "core/app/Session.h"
#include "core/base/Encoding.h"
#include "gui/app/CommandThread.h"
#include "gui/app/MDIMain.h"
#include "gui/app/Text1252.h"
#include "gui/data/stat1.h"
#include "gui/help/HelpCommands.h"
#include "gui/help/HelpWindow.h"
#include "gui/online/Online1.h"

namespace kalmio::gui {

namespace {

constexpr const char* kRestoreTitle = QT_TRANSLATE_NOOP("core", "RESTORE");

std::string RestoreQuestion(std::size_t readings)
{
    return "An online measurement did not end: " + std::to_string(readings) +
           (readings == 1 ? " reading was" : " readings were") +
           " kept. Do you wish to restore them into the data window ?";
}

}  // namespace

OnlineCommands::OnlineCommands(MDIMain& main, Session& session)
    : QObject(&main), main_(main), session_(session), measurement_(session, shownView_)
{
    setObjectName(QStringLiteral("OnlineCommands"));
    window_ = new Online1(&main);
    window_->hide();
    // END and closing the window are requests to the running measurement: they ask it to
    // stop, and it ends at its next pass. (Online1 shows only while a run goes on.)
    connect(window_, &Online1::endClicked, this, [this] { measurement_.Ende1_Click(); });
    connect(window_, &Online1::closing, this, [this] { measurement_.Form_QueryUnload(); });
    restoredWatch_.setInterval(250);
    connect(&restoredWatch_, &QTimer::timeout, this, [this] { WatchRestoredSet(); });
    // F1 on the window: the instructions, at their online section.
    connect(window_, &Online1::helpRequested, this, [this](int) {
        if (HelpWindow* help = main_.Help()) {
            help->ShowFile(HelpFilePath());
            help->Browser()->scrollToAnchor(QStringLiteral("online"));
        }
    });
}

OnlineCommands::~OnlineCommands() = default;

int OnlineCommands::Connect(const std::function<QAction*(const QString&)>& action)
{
    int connected = 0;
    for (const InstrumentFamily& entry : OnlineEntries()) {
        QAction* item = action(QString::fromLatin1(entry.MenuItem.data(), static_cast<int>(entry.MenuItem.size())));
        if (!item) continue;
        const InstrumentFamily* e = &entry;
        // Escape in any window (and on X11 in other applications' windows) ends the run.
        main_.RegisterThreadCommand(item, CommandInfo{"online", true}, [this, e] { Measure(*e); });
        ++connected;
    }
    return connected;
}

void OnlineCommands::Measure(const InstrumentFamily& entry)
{
    // A new run keeps a journal of its own.
    Shown([this] {
        restoredWatch_.stop();
        // The data window's Delete goes to the run while it goes on.
        if (stat1* data = main_.DataWindow())
            data->SetRunDeletion([this] { return runGoing_.load(); },
                                 [this](std::size_t row, std::string text) { return RequestDeletion(row, std::move(text)); });
    });
    {
        const std::lock_guard lock(deletionMutex_);
        deletion_.reset();
    }
    runGoing_ = true;
    measurement_.Run(entry);
    runGoing_ = false;
}

bool OnlineCommands::RequestDeletion(std::size_t row, std::string text)
{
    if (!runGoing_) return false;
    const std::lock_guard lock(deletionMutex_);
    deletion_ = DeletionRequest{row, std::move(text)};
    return true;
}

std::optional<OnlineView::DeletionRequest> OnlineCommands::TakeDeletionRequest()
{
    const std::lock_guard lock(deletionMutex_);
    return std::exchange(deletion_, std::nullopt);
}

bool OnlineCommands::OfferJournalRestore()
{
    const std::filesystem::path& folder = session_.ProgramFolder();
    Journal& file = session_.OnlineJournal();
    // A run of another program has the journal: it is that run's, not one to restore.
    if (!file.Acquire()) return false;
    std::optional<JournalContents> journal = Journal::FindUnfinished(folder);
    if (journal && !journal->SetAside.empty())
        session_.UI().MessageBox("The journal of the online measurements could not be read whole; it was set aside as " +
                                     Utf8ToCp1252(journal->SetAside.string()) + ".",
                                 kRestoreTitle, MsgIcon::Exclamation, MsgButtons::Ok);
    // A journal without a reading left holds nothing to lose.
    if (!journal || !journal->HoldsUnfinishedRun()) {
        if (journal && journal->SetAside.empty()) file.Remove();
        file.Release();
        return false;
    }
    const MsgAnswer answer = session_.UI().MessageBox(RestoreQuestion(journal->Rows.size()), kRestoreTitle,
                                                      MsgIcon::Question, MsgButtons::YesNo);
    if (answer != MsgAnswer::Yes) {
        file.Remove();  // a journal set aside stays where it was put
        return false;
    }
    bool restored = false;
    const bool setAside = !journal->SetAside.empty();
    session_.Guard().RunExclusive([&] { restored = Journal::Restore(session_.Work(), std::move(*journal)); });
    file.Release();
    // A journal that could not be restored stays for the next start.
    if (restored && !setAside) restoredWatch_.start();
    return restored;
}

void OnlineCommands::WatchRestoredSet()
{
    // Saved (Save as, or Yes to a save question), or given up after the save question:
    // either way the set is no longer an unsaved one, and the journal has done its work.
    // (The workspace's save does not remove it by itself.) Not while a command has the
    // session: the next tick looks again.
    if (!CommandThread::SessionReadable() || session_.Guard().Running() || session_.Work().Set().Modified) return;
    restoredWatch_.stop();
    session_.OnlineJournal().Remove();
}

// ---------------------------------------------------------------- the view

void OnlineCommands::PlaceWindow()
{
    QScreen* screen = main_.screen() ? main_.screen() : QGuiApplication::primaryScreen();
    const double dpi = screen && screen->logicalDotsPerInch() > 0 ? screen->logicalDotsPerInch() : 96.0;
    const QPoint origin = main_.MdiArea()->mapToGlobal(QPoint(0, 0));
    window_->Form_Load(main_.Layout(), 1440.0 / dpi, origin);
    // The whole window on the screen, whatever the layout asks.
    if (screen) {
        const QRect area = screen->availableGeometry();
        QRect g = window_->geometry();
        g.moveRight(std::min(g.right(), area.right()));
        g.moveBottom(std::min(g.bottom(), area.bottom()));
        g.moveLeft(std::max(g.left(), area.left()));
        g.moveTop(std::max(g.top(), area.top()));
        window_->setGeometry(g);
    }
}

void OnlineCommands::ShowOnline()
{
    // Brought back (and to the front) when it is not on the screen; left alone otherwise,
    // as it is shown again after every line.
    if (window_->isVisible()) return;
    PlaceWindow();
    window_->show();
    window_->raise();
}

void OnlineCommands::HideOnline() { window_->hide(); }

void OnlineCommands::SetValueText(const std::string& text) { window_->SetValueText(From1252(text)); }
void OnlineCommands::SetUnitText(const std::string& text) { window_->SetUnitText(From1252(text)); }
void OnlineCommands::SetHelpContext(int context) { window_->SetHelpTopic(context); }

void OnlineCommands::RowAppended(std::size_t index, const std::string& /*row*/)
{
    stat1* data = main_.DataWindow();
    if (!data) return;
    ReadingList* list = data->stat1Mess();
    // The list follows the set at once here, not at the next turn of the event loop: the
    // new row is selected now (a deletion marks the selected row), and no later update of
    // the list takes that selection away.
    if (static_cast<std::size_t>(list->count()) != index + 1) data->Sync();
    if (static_cast<std::size_t>(list->count()) <= index) return;
    list->setCurrentRow(static_cast<int>(index));
    list->scrollToBottom();
    main_.FocusDataWindow();
}

std::optional<std::size_t> OnlineCommands::SelectedRow(std::optional<std::size_t> selectedByRun)
{
    stat1* data = main_.DataWindow();
    if (!data || !data->isVisible()) return selectedByRun;
    // A list not yet rebuilt after a deletion shows a selection that is gone.
    if (static_cast<std::size_t>(data->stat1Mess()->count()) != session_.Work().Set().Lines.size()) data->Sync();
    const ReadingList* list = data->stat1Mess();
    if (!list->CurrentRowSelected()) return std::nullopt;
    return static_cast<std::size_t>(list->currentRow());
}

void OfferOnlineRestore(MDIMain& main)
{
    if (auto* online = main.findChild<OnlineCommands*>(QStringLiteral("OnlineCommands"))) online->OfferJournalRestore();
}

}  // namespace kalmio::gui
