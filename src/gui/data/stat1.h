// Data window "Datas": one list line per reading, and the popup menu that copies,
// inserts and deletes readings.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "gui/app/DeferredSync.h"

class QAction;
class QMenu;

namespace kalmio {
class CommandGuard;
class Workspace;
namespace gui {
class ReadingList;
}
}  // namespace kalmio

class stat1 : public QWidget {
    Q_OBJECT
public:
    explicit stat1(QWidget* parent = nullptr);

    // `guard` keeps the popup commands out while another command runs.
    void Bind(kalmio::Workspace* workspace, kalmio::CommandGuard* guard = nullptr)
    {
        workspace_ = workspace;
        guard_ = guard;
    }
    // The set's lines changed; shown now or when the window is next shown.
    void MarkDirty();
    // Shows the set's lines: every row anew, nothing selected, at the top.
    void Sync();
    // The same, unless the list shows the set so already and nothing has changed it since
    // (no row, text or selection): a list of many rows is not built twice.
    void SyncIfTouched();
    // The set got `line` as its new last row: adds that one row and selects it, unless
    // the list is to be rebuilt anyway.
    void AppendLine(const std::string& line);

    // While a command runs the popup commands are refused, but for an online run: there
    // Delete (key or popup) is handed to the run by `request` (the row and its text), which
    // asks and deletes. `going` tells whether such a run goes on.
    void SetRunDeletion(std::function<bool()> going, std::function<bool(std::size_t, std::string)> request)
    {
        runGoing_ = std::move(going);
        runDeletion_ = std::move(request);
    }

    kalmio::gui::ReadingList* stat1Mess() const { return list_; }
    QMenu* mnuData() const { return popup_; }
    QAction* mnuDelete() const { return delete_; }
    QAction* mnuCopy() const { return copy_; }
    QAction* mnuInsert() const { return insert_; }

    void mnuDelete_Click();
    void mnuCopy_Click();
    void mnuInsert_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Runs `command` unless another command is running.
    void RunCommand(void (stat1::*command)());

    std::size_t Selected() const;
    void UpdateInsert();

    // One part of Sync, where a procedure waits for the window thread and the list is not
    // shown: a long list is rebuilt a few thousand rows at a time, so that the windows'
    // other events go on in between; the procedure goes on once the list is whole. True
    // when it is.
    bool SyncPart();
    // The list has been emptied and `filled_` rows of the set are in it again.
    void FinishSync();

    kalmio::Workspace* workspace_ = nullptr;
    kalmio::CommandGuard* guard_ = nullptr;
    kalmio::gui::ReadingList* list_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* insert_ = nullptr;
    // While a command runs: an online run goes on, and its deletion requests.
    bool DuringOnlineRun() const;
    std::function<bool()> runGoing_;
    std::function<bool(std::size_t, std::string)> runDeletion_;
    bool filling_ = false;   // a Sync in parts is under way
    std::size_t filled_ = 0;
    bool fresh_ = false;     // as Sync left it
    DeferredSync sync_{this, DeferredSync::InParts{[this] { return SyncPart(); }}};
};
