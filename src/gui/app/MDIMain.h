// The main window: the MDI frame with its fixed window set, menus and toolbars, the
// layout, menu locking, the start-up sequence and the end of the program.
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
#include "gui/app/Layout.h"
#include "gui/app/QtHost.h"
#include "gui/app/QtWaitClock.h"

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
class TransferCommands;
}

class MDIMain : public QMainWindow {
    Q_OBJECT
public:
    struct Options {
        bool startupPicture = true;   // show the start-up picture for 2.5 s
    };

    // The windows are views of `session`; `host` and `clock` are the session's user
    // interface and wait clock.
    MDIMain(kalmio::Session& session, QtHost& host, QtWaitClock& clock, QWidget* parent = nullptr);
    ~MDIMain() override;

    static QString AppTitle();               // "KALMIO"
    static QString BaseCaption();            // "Statistic program KALMIO"
    static QString PortCaption(int port);    // " KALMIO version V17.2.0 / Instrument connected to COMn"
    static QString VersionText();            // "17.2.0"

    // Start-up sequence: window set, layout, stored port, start-up picture, idle.
    void Begin(const Options& options);
    void Begin() { Begin(Options{}); }
    void Init_Forms();
    void Form_Resize();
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
    void mnuFormular_Click();
    void mnuHelp1_Click();
    void mnuInfo_Click();
    void Toolbar1_ButtonClick(int position);
    void Toolbar2_ButtonClick(int position);
    // Gives a command that arrives with later work its handler and enables it.
    void RegisterCommand(QAction* action, std::function<void()> handler);
    QAction* MenuAction(const QString& name) const;   // by menu-item name, e.g. "mnuKora1"

    // Views follow the set.
    void LinesChanged();
    void StatisticsChanged();
    void HeaderChanged();
    void SetFileToolTip(const QString& path);
    void FocusDataWindow();
    void FocusMainWindow();
    // The user closed one of the four result windows: all four are unloaded.
    void UnloadResultWindows();

    kalmio::Session& Session() { return session_; }
    kalmio::Workspace& Workspace() { return session_.Work(); }
    kalmio::gui::TransferCommands& Transfers() { return *transfers_; }
    QtHost& Host() { return host_; }
    bool Locked() const { return locked_; }
    const kalmio::gui::LayoutValues& Layout() const { return layout_; }
    QString HelpFile() const { return helpFile_; }

    QMdiArea* MdiArea() const { return mdiArea_; }
    stat1* DataWindow() const { return stat1_; }
    statistic1* StatisticsWindow() const { return statistic1_; }
    frmLine* LineWindow() const { return line_; }
    frmBar* BarWindow() const { return bar_; }
    frmTexteingabe1* HeaderForm() const { return form_; }
    Start1* TransferWindow() const { return start1_; }
    HelpWindow* Help() const { return help_; }
    frmInfo1* About() const { return info_; }
    QMdiSubWindow* DataSub() const { return subStat1_; }
    QMdiSubWindow* StatisticsSub() const { return subStatistic1_; }
    QMdiSubWindow* LineSub() const { return subLine_; }
    QMdiSubWindow* BarSub() const { return subBar_; }
    QToolBar* Toolbar1() const { return toolbar1_; }
    QToolBar* Toolbar2() const { return toolbar2_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateMenus();
    void ConnectTransfers();
    void CreateToolbars();
    void CreateChartWindows();
    QMdiSubWindow* AddChild(QWidget* widget);
    void ApplyFileMenuRule();
    void ViewSwitch(QAction* item, QMdiSubWindow* window, bool checked);
    void Route(QAction* action, std::function<void()> handler);
    void RunLocked(const QString& target);
    bool HasActiveChild() const;
    void Unload();
    QAction* Item(QMenu* menu, const char* name, const QString& caption,
                  const QKeySequence& shortcut = {});

    kalmio::Session& session_;
    QtHost& host_;
    QtWaitClock& clock_;
    std::unique_ptr<kalmio::ChartFeed> feed_;
    std::unique_ptr<kalmio::gui::TransferCommands> transfers_;

    QMdiArea* mdiArea_ = nullptr;
    stat1* stat1_ = nullptr;
    statistic1* statistic1_ = nullptr;
    frmLine* line_ = nullptr;
    frmBar* bar_ = nullptr;
    QMdiSubWindow* subStat1_ = nullptr;
    QMdiSubWindow* subStatistic1_ = nullptr;
    QMdiSubWindow* subLine_ = nullptr;
    QMdiSubWindow* subBar_ = nullptr;
    frmTexteingabe1* form_ = nullptr;
    Start1* start1_ = nullptr;
    HelpWindow* help_ = nullptr;
    frmInfo1* info_ = nullptr;
    QToolBar* toolbar1_ = nullptr;
    QToolBar* toolbar2_ = nullptr;
    QList<QMenu*> lockedMenus_;
    std::map<QString, std::shared_ptr<std::function<void()>>> commands_;

    kalmio::gui::LayoutValues layout_;
    QString helpFile_;
    bool locked_ = false;
    bool unloading_ = false;
    bool ending_ = false;
    bool ended_ = false;
};
