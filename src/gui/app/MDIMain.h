// The main window: the MDI frame, its menu tree and toolbars (from constant tables), the
// routing of their commands, menu locking, the start-up sequence and the end of the
// program. The four result windows are kept by ResultWindows.
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <map>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "core/app/Session.h"
#include "core/base/CommandRunner.h"
#include "gui/app/Layout.h"
#include "gui/app/QtHost.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QSplashScreen;
class frmLine;
class frmBar;
class Start1;
class stat1;
class statistic1;
class frmTexteingabe1;
class frmInfo1;
class HelpWindow;
namespace kalmio::gui {
class AcceptanceWindow;
class CommandThread;
class ResultWindows;
class TransferCommands;
}  // namespace kalmio::gui

class MDIMain : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        bool startupPicture = true;   // show the start-up picture for 2.5 s
    };

    // The windows are views of `session`; `host` and `clock` are the session's user
    // interface and wait clock; the commands that talk to an instrument or an office suite
    // run on `commands`, with `surroundings` switched on while they run.
    MDIMain(kalmio::Session& session, QtHost& host, kalmio::WaitClock& clock, kalmio::gui::CommandThread& commands,
            kalmio::CommandSurroundings& surroundings, QWidget* parent = nullptr);
    ~MDIMain() override;

    static QString AppTitle();               // "KALMIO"
    static QString BaseCaption();            // "Statistic program KALMIO"
    static QString PortCaption(int port);    // " KALMIO version V17.2.0 / Instrument connected to COMn"
    static QString VersionText();            // "17.2.0"

    // Start-up sequence: window set, layout, stored port, start-up picture, idle. With the
    // picture, the idle part follows once it has gone (Begin returns while it is shown).
    void Begin(const Options& options);
    void Begin() { Begin(Options{}); }
    // A measurement file named on the command line: opened as File → Open opens it once the
    // start is over (after the start-up picture and the offers of kept readings).
    void OpenAfterStart(const QString& file) { fileAtStart_ = file; }
    void Init_Forms();
    void Form_Resize();
    // While a command runs, MenueFrei only notes that the menus are to be freed; they are
    // freed once the outermost command has ended.
    void MenueGesperrt();
    void MenueFrei();
    void Open_Form();
    void Close_Form();
    void UpdateMenu();
    void ReportError(long number, const QString& description, const QString& procName);

    // Port.txt
    void Lese_ComPort();
    void Speichere_ComPort();
    int ComPortNumber() const { return session_.ComPortNumber(); }
    void SetComPortNumber(int port) { session_.SetComPortNumber(port); }

    // Commands.
    void mnuEnd_Click();
    void Toolbar1_ButtonClick(int position);
    void Toolbar2_ButtonClick(int position);
    // Gives a menu item its handler and enables it with the toolbar buttons that target it.
    // The handler runs as a command: refused while another command runs.
    void RegisterCommand(QAction* action, std::function<void()> handler);
    // The same for a command whose procedure runs on the command thread: the click starts
    // it (refused while another command runs) and returns at once; `finished` runs on the
    // window thread once the procedure has ended, before the command is over.
    void RegisterThreadCommand(QAction* action, kalmio::CommandInfo info, std::function<void()> procedure,
                               std::function<void()> finished = {});
    // The same for a command that runs on the window thread through the command runner
    // (a print: the painter and the printer belong to the window thread): refused while
    // another command runs; no other command starts until `handler` has returned.
    void RegisterWindowCommand(QAction* action, kalmio::CommandInfo info, std::function<void()> handler);
    // Starts a thread command from anywhere in the window program (a button of a window).
    // False when another command runs (nothing started).
    bool StartThreadCommand(kalmio::CommandInfo info, std::function<void()> procedure,
                            std::function<void()> finished = {});
    kalmio::gui::CommandThread& Commands() { return commands_; }
    // The running command watches Escape from now on (window thread).
    void WatchEscapeFromNow() { surroundings_.WatchEscape(); }
    QAction* MenuAction(const QString& name) const;   // by menu-item name, e.g. "mnuKora1"

    // Views follow the set.
    void LinesChanged();
    void StatisticsChanged();
    void HeaderChanged();
    void SetFileToolTip(const QString& path);
    void FocusDataWindow();
    void FocusMainWindow();
    // The user closed one of the four result windows: once unsaved readings are saved or
    // given up, all four are unloaded; Cancel keeps them.
    void UnloadResultWindows();

    kalmio::Session& Session() { return session_; }
    kalmio::Workspace& Workspace() { return session_.Work(); }
    kalmio::gui::TransferCommands& Transfers() { return *transfers_; }
    QtHost& Host() { return host_; }
    bool Locked() const { return locked_; }
    const kalmio::gui::LayoutValues& Layout() const { return layout_; }

    QMdiArea* MdiArea() const { return mdiArea_; }
    stat1* DataWindow() const;
    statistic1* StatisticsWindow() const;
    frmLine* LineWindow() const;
    frmBar* BarWindow() const;
    frmTexteingabe1* HeaderForm() const { return form_; }
    Start1* TransferWindow() const { return start1_; }
    HelpWindow* Help() const { return help_; }
    frmInfo1* About() const { return info_; }
    QMdiSubWindow* DataSub() const;
    QMdiSubWindow* StatisticsSub() const;
    QMdiSubWindow* LineSub() const;
    QMdiSubWindow* BarSub() const;
    kalmio::gui::AcceptanceWindow* Acceptance() const { return acceptance_; }
    QToolBar* Toolbar1() const { return toolbar1_; }
    QToolBar* Toolbar2() const { return toolbar2_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void CreateToolbars();
    void ConnectCommands();
    // Gives `action` what its click (and the toolbar buttons aimed at it) starts.
    void Register(QAction* action, std::function<void()> launch);
    void ToolbarClick(int bar, int position);
    void ApplyFileMenuRule();
    void SetViewSwitches(bool checked);
    void ViewSwitch(QAction* item, QMdiSubWindow* window, bool checked);
    void CommandEnded();
    // The end of the start-up sequence, after the start-up picture.
    void BeginIdle();
    bool HasActiveChild() const;
    bool Unload();
    frmInfo1* InfoWindow();

    kalmio::Session& session_;
    QtHost& host_;
    kalmio::WaitClock& clock_;
    kalmio::gui::CommandThread& commands_;
    kalmio::CommandSurroundings& surroundings_;
    std::unique_ptr<kalmio::gui::TransferCommands> transfers_;

    QMdiArea* mdiArea_ = nullptr;
    kalmio::gui::ResultWindows* results_ = nullptr;
    frmTexteingabe1* form_ = nullptr;
    Start1* start1_ = nullptr;
    HelpWindow* help_ = nullptr;
    frmInfo1* info_ = nullptr;
    kalmio::gui::AcceptanceWindow* acceptance_ = nullptr;   // opened on demand, beside the statistics
    QToolBar* toolbar1_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QList<QMenu*> lockedMenus_;
    // What a click of each registered item does: the command started under the guard.
    std::map<QString, std::shared_ptr<std::function<void()>>> launchers_;

    kalmio::gui::LayoutValues layout_;
    bool locked_ = false;
    bool freePending_ = false;    // MenueFrei came while a command ran
    bool closePending_ = false;   // the main window closes once the command has ended
    QString fileAtStart_;         // opened once the start is over (OpenAfterStart)
    bool unloading_ = false;
    bool ending_ = false;
    bool ended_ = false;
};
