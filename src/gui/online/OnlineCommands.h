// The "&Online Measurement with" entries and the four buttons of the second toolbar: each
// runs its online measurement on the session's serial link, with Online1 and the data
// window as its view. Also the offer, at start-up, to restore the readings of a run that
// did not end.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "core/online/OnlineMeasurement.h"

class MDIMain;
class QAction;
class QtWaitClock;
class Online1;

namespace kalmio {
class Session;
}  // namespace kalmio

namespace kalmio::gui {

class OnlineCommands : public QObject, private OnlineView {
    Q_OBJECT
public:
    // Lives as long as `main` (its child); Online1 is a window of `main`.
    OnlineCommands(MDIMain& main, Session& session, QtWaitClock& clock);
    ~OnlineCommands() override;

    // Gives the six entries found by `action` their handlers through `registerCommand`
    // (the toolbar buttons that target them follow). Returns the number connected.
    int Connect(const std::function<QAction*(const QString&)>& action,
                const std::function<void(QAction*, std::function<void()>)>& registerCommand);

    // Runs one entry; returns when its run has ended. False when another run is going on.
    bool Run(const InstrumentFamily& entry);

    // At start-up: when the program folder holds the journal of a run that did not end,
    // asks whether to restore its readings. Yes puts them into the data window as an
    // unsaved set; No removes the journal. True when readings were restored.
    bool OfferJournalRestore();

    Online1& Window() const { return *window_; }
    OnlineMeasurement& Measurement() { return measurement_; }
    bool Measuring() const { return measurement_.Running(); }

private:
    // OnlineView
    void ShowOnline() override;
    void HideOnline() override;
    void SetValueText(const std::string& text) override;
    void SetUnitText(const std::string& text) override;
    void SetHelpContext(int context) override;
    void RowAppended(std::size_t index, const std::string& row) override;
    std::optional<std::size_t> SelectedRow(std::optional<std::size_t> selectedByRun) override;

    void PlaceWindow();
    // The journal of restored readings goes once they are saved or given up by the user.
    void WatchRestoredSet();

    MDIMain& main_;
    Session& session_;
    QtWaitClock& clock_;
    Online1* window_ = nullptr;
    OnlineMeasurement measurement_;
    QTimer restoredWatch_;
};

// The start-up hook of the main window: offers to restore an unfinished online run.
void OfferOnlineRestore(MDIMain& main);

}  // namespace kalmio::gui
