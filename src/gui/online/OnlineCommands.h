// The "&Online Measurement with" entries and the four buttons of the second toolbar: each
// starts its online measurement as a command on the command thread, on the session's serial
// link, with Online1 and the data window as its view (reached on the window thread). END
// and closing Online1 are requests to the running measurement, not commands. Also the
// offer, at start-up, to restore the readings of a run that did not end.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/online/OnlineMeasurement.h"
#include "gui/app/WindowThreadSeams.h"

class MDIMain;
class QAction;
class Online1;

namespace kalmio {
class Session;
}  // namespace kalmio

namespace kalmio::gui {

class OnlineCommands : public QObject, private OnlineView {
    Q_OBJECT
public:
    // Lives as long as `main` (its child); Online1 is a window of `main`.
    OnlineCommands(MDIMain& main, Session& session);
    ~OnlineCommands() override;

    // Makes the six entries found by `action` commands of the main window (the toolbar
    // buttons that target them follow): a click starts the run on the command thread and
    // returns at once. Returns the number connected.
    int Connect(const std::function<QAction*(const QString&)>& action);

    // At start-up: when the program folder holds the journal of a run that did not end,
    // asks whether to restore its readings. Yes puts them into the data window as an
    // unsaved set; No removes the journal. True when readings were restored.
    bool OfferJournalRestore();

    Online1& Window() const { return *window_; }
    // The measurement the entries run (its settings may be changed while no run goes on).
    OnlineMeasurement& Measurement() { return measurement_; }

private:
    // OnlineView
    void ShowOnline() override;
    void HideOnline() override;
    void SetValueText(const std::string& text) override;
    void SetUnitText(const std::string& text) override;
    void SetHelpContext(int context) override;
    void RowAppended(std::size_t index, const std::string& row) override;
    std::optional<std::size_t> SelectedRow(std::optional<std::size_t> selectedByRun) override;
    std::optional<DeletionRequest> TakeDeletionRequest() override;

    // The data window's Delete while a run goes on: a request to the run, which asks and
    // deletes at its next pass. False when no run goes on.
    bool RequestDeletion(std::size_t row, std::string text);

    // The procedure of an entry, on the command thread.
    void Measure(const InstrumentFamily& entry);
    void PlaceWindow();
    // The journal of restored readings goes once they are saved or given up by the user.
    void WatchRestoredSet();

    MDIMain& main_;
    Session& session_;
    Online1* window_ = nullptr;
    WindowThreadOnlineView shownView_{*this};   // this view as the run reaches it
    OnlineMeasurement measurement_;
    QTimer restoredWatch_;
    // A run goes on (set on the command thread, read on the window thread), and the
    // deletion the user asked for meanwhile.
    std::atomic<bool> runGoing_{false};
    std::mutex deletionMutex_;
    std::optional<DeletionRequest> deletion_;
};

// The start-up hook of the main window: offers to restore an unfinished online run.
void OfferOnlineRestore(MDIMain& main);

}  // namespace kalmio::gui
