/*
 * The main window builds its menus from kMenuTree and its two toolbars from kToolButtons, with
 * every command item disabled until some part registers a command for it. Registration wraps each
 * handler so it runs under the session's guard: on the window thread (RegisterCommand,
 * RegisterWindowCommand) or on the command thread with the serial link moved there
 * (RegisterThreadCommand). MenueGesperrt and MenueFrei lock and free the menus. While a command
 * holds the guard, a free or a close is only recorded (freePending_, closePending_); CommandEnded,
 * the guard's idle hook, carries it out. Init_Forms creates the result, form, help and transfer
 * windows once and then connects the remaining commands. Form_Resize places the result windows
 * through the Layout functions.
 */
#include "gui/app/MDIMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include "gui/data/ReadingList.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "core/ProgramFolder.h"
#include "core/serial/PortFile.h"
#include "platform/QtSerialLink.h"
#include "gui/app/CommandThread.h"
#include "gui/app/ProgramSetup.h"
#include "gui/app/ResultWindows.h"
#include "gui/app/TerminationWatch.h"
#include "gui/app/Text1252.h"
#include "gui/calibration/CalibrationMenu.h"
#include "gui/charts/ChartCommands.h"
#include "gui/charts/frmBar.h"
#include "gui/charts/frmLine.h"
#include "gui/data/DataCommands.h"
#include "gui/data/frmTexteingabe1.h"
#include "gui/data/stat1.h"
#include "gui/data/statistic1.h"
#include "gui/acceptance/AcceptanceCommands.h"
#include "gui/acceptance/AcceptanceWindow.h"
#include "gui/help/HelpCommands.h"
#include "gui/word/WordCommands.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/frmInfo1.h"
#include "gui/online/OnlineCommands.h"
#include "gui/print/PrintCommands.h"
#include "gui/serial/PortCommands.h"
#include "gui/archive/ArchiveCommands.h"
#include "gui/report/ReportCommands.h"
#include "gui/i18n/CoreText.h"
#include "gui/i18n/Language.h"
#include "gui/serial/Start1.h"
#include "gui/serial/TransferCommands.h"

#ifndef KALMIO_VERSION
#define KALMIO_VERSION "17.2.0"
#endif

namespace {

// Property holding whether a command item still lacks a command. CreateMenus sets it and Register
// clears it. The toolbars and ApplyFileMenuRule read it so that they leave an item without a
// command disabled.
const char* const kPending = "kalmioPending";

// ---------------------------------------------------------------- the menu tree
//
// One row per menu, item or separator, in the order shown. `parent` names the menu the row
// belongs to (none: the menu bar). An item is there but disabled until the part of the
// program that carries it out registers its command; a locked menu is one that
// MenueGesperrt disables.
enum class Row { Menu, LockedMenu, Item, Switch, Separator };

// A row's parent must appear earlier in the table: CreateMenus looks it up with map::at, which
// throws when the menu has not been made yet. A key of 0 means no shortcut.
struct MenuRow {
    Row row;
    const char* name;
    const char* parent;
    const char* caption;
    int key = 0;
};

// Combines Ctrl and the key into the int that QKeySequence takes. It is constexpr so that
// kMenuTree can be a constant table.
constexpr int Ctrl(Qt::Key key) { return (Qt::CTRL | key).toCombined(); }

// The six "mnuColorSub" rows share one name. CreateMenus tells them apart by the data index 0 to 5
// it gives them in table order, while lookups by name find only one of them.
constexpr MenuRow kMenuTree[] = {
    {Row::LockedMenu, "mnuDatei", nullptr, QT_TRANSLATE_NOOP("MDIMain", "&File")},
    {Row::Item, "mnuOpen", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "&Open"), Ctrl(Qt::Key_O)},
    {Row::Item, "mnuSpeichern", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "&Save as..."), Ctrl(Qt::Key_S)},
    {Row::Separator, "mnuTrenn", "mnuDatei", nullptr},
    {Row::Item, "mnuFileSavePictureLine", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "Save &Line Chart as BMP file")},
    {Row::Item, "mnuFileSavePictureBar", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "Save &Bar Chart as BMP file")},
    {Row::Separator, "mnuTrenn6", "mnuDatei", nullptr},
    {Row::Item, "mnuFormular", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "&Form input")},
    {Row::Separator, "mnuTrenn5", "mnuDatei", nullptr},
    {Row::Menu, "mnuTrenn9", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "&Print")},
    {Row::Item, "mnuFilePrintFullPage", "mnuTrenn9", QT_TRANSLATE_NOOP("MDIMain", "Print &all  "), Ctrl(Qt::Key_P)},
    {Row::Item, "mnuFilePrint", "mnuTrenn9", QT_TRANSLATE_NOOP("MDIMain", "Print &datas + statistics"), Ctrl(Qt::Key_E)},
    {Row::Item, "mnuLinePrint", "mnuTrenn9", QT_TRANSLATE_NOOP("MDIMain", "Print &Line Chart"), Ctrl(Qt::Key_L)},
    {Row::Item, "mnuBarPrint", "mnuTrenn9", QT_TRANSLATE_NOOP("MDIMain", "Print &Bar Chart"), Ctrl(Qt::Key_B)},
    {Row::Item, "mnuExportPdf", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "Export report (PDF)...")},
    {Row::Item, "mnuExportCsv", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "Export readings (CSV)...")},
    {Row::Item, "mnuExportXlsx", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "Export readings (Excel)...")},
    {Row::Separator, "mnuTrenn1", "mnuDatei", nullptr},
    {Row::Item, "mnuWord", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "&Insert datas + statisitics into WORD")},
    {Row::Separator, "mnuTrenn10", "mnuDatei", nullptr},
    {Row::Item, "mnuEnd", "mnuDatei", QT_TRANSLATE_NOOP("MDIMain", "&End")},

    {Row::LockedMenu, "mnuGraph", nullptr, QT_TRANSLATE_NOOP("MDIMain", "&View")},
    {Row::Switch, "mnuLineSwitch", "mnuGraph", QT_TRANSLATE_NOOP("MDIMain", "&Line Chart")},
    {Row::Switch, "mnuBarSwitch", "mnuGraph", QT_TRANSLATE_NOOP("MDIMain", "&Bar Chart")},
    {Row::Switch, "mnustat1", "mnuGraph", QT_TRANSLATE_NOOP("MDIMain", "&Datas")},
    {Row::Switch, "mnustatistic1", "mnuGraph", QT_TRANSLATE_NOOP("MDIMain", "&Statistics")},
    {Row::Switch, "mnuAcceptance", "mnuGraph", QT_TRANSLATE_NOOP("MDIMain", "&Acceptance")},
    {Row::Separator, "mnuTrenn2", "mnuGraph", nullptr},
    {Row::LockedMenu, "mnuColor", "mnuGraph", QT_TRANSLATE_NOOP("MDIMain", "&Color")},
    {Row::Item, "mnuColorSub", "mnuColor", QT_TRANSLATE_NOOP("MDIMain", "Background color for  Line Chart")},
    {Row::Item, "mnuColorSub", "mnuColor", QT_TRANSLATE_NOOP("MDIMain", "Text color for                  Line Chart")},
    {Row::Item, "mnuColorSub", "mnuColor", QT_TRANSLATE_NOOP("MDIMain", "Axis color for                  Line Chart")},
    {Row::Item, "mnuColorSub", "mnuColor", QT_TRANSLATE_NOOP("MDIMain", "Background color for  Bar Chart")},
    {Row::Item, "mnuColorSub", "mnuColor", QT_TRANSLATE_NOOP("MDIMain", "Text color for                  Bar Chart")},
    {Row::Item, "mnuColorSub", "mnuColor", QT_TRANSLATE_NOOP("MDIMain", "Axis color for                  Bar Chart")},

    {Row::LockedMenu, "mnuCom", nullptr, QT_TRANSLATE_NOOP("MDIMain", "&Interface")},
    {Row::Item, "mnuInterface1", "mnuCom", QT_TRANSLATE_NOOP("MDIMain", "Select interface")},

    {Row::LockedMenu, "mnuEinlese", nullptr, QT_TRANSLATE_NOOP("MDIMain", "Data-&Transfer from..")},
    {Row::Menu, "mnuTrenn4", "mnuEinlese", QT_TRANSLATE_NOOP("MDIMain", "&Coating Thickness Meters")},
    {Row::Item, "mnuKora1", "mnuTrenn4", QT_TRANSLATE_NOOP("MDIMain", "&1 KORA-1 FE-B / FN-B")},
    {Row::Item, "mnuKora2Vantage", "mnuTrenn4", QT_TRANSLATE_NOOP("MDIMain", "&2 KORA-2 Vantage")},
    {Row::Item, "mnuKora3_Cable", "mnuTrenn4", QT_TRANSLATE_NOOP("MDIMain", "&3 KORA-3 FE-S / FN with cable connection")},
    {Row::Item, "mnuKora3_Radio", "mnuTrenn4", QT_TRANSLATE_NOOP("MDIMain", "&4 KORA-3 FE-S / FN with Radio Control")},
    {Row::Item, "mnuKora2FN", "mnuTrenn4", QT_TRANSLATE_NOOP("MDIMain", "&5 KORA-2 FE-S / FN")},
    {Row::Item, "mnuKora2QX", "mnuTrenn4", QT_TRANSLATE_NOOP("MDIMain", "&6 KORA-2 A5 / A6 / A7 / A8 / A9 - QX ")},
    {Row::Item, "mnuKora4QX", "mnuTrenn4", QT_TRANSLATE_NOOP("MDIMain", "&7 KORA-4 QX II ")},
    {Row::Menu, "mnuTrenn7", "mnuEinlese", QT_TRANSLATE_NOOP("MDIMain", "&Field Strength Meters")},
    {Row::Item, "mnuFluxio1", "mnuTrenn7", QT_TRANSLATE_NOOP("MDIMain", "&1 FLUXIO-1")},
    {Row::Item, "mnuFluxio2", "mnuTrenn7", QT_TRANSLATE_NOOP("MDIMain", "&2 FLUXIO-2")},
    {Row::Item, "mnuFluxio3", "mnuTrenn7", QT_TRANSLATE_NOOP("MDIMain", "&3 FLUXIO-3")},

    {Row::LockedMenu, "mnuOnline", nullptr, QT_TRANSLATE_NOOP("MDIMain", "&Online Measurement with")},
    {Row::Item, "mnuOnlineKora1", "mnuOnline", QT_TRANSLATE_NOOP("MDIMain", "KORA-1 FE-B / FN-B")},
    {Row::Item, "mnuOnlineKora2Vantage", "mnuOnline", QT_TRANSLATE_NOOP("MDIMain", "KORA-2 -Vantage-")},
    {Row::Item, "mnuOnlineKora3FN", "mnuOnline", QT_TRANSLATE_NOOP("MDIMain", "KORA-3 FE / FE-S / FN")},
    {Row::Item, "mnuOnlineFN", "mnuOnline", QT_TRANSLATE_NOOP("MDIMain", "KORA-2 FE / FE-S / FN")},
    {Row::Item, "mnuDisplay", "mnuOnline", QT_TRANSLATE_NOOP("MDIMain", "KORA-2 QX")},
    {Row::Item, "mnuOnlineFluxio3", "mnuOnline", QT_TRANSLATE_NOOP("MDIMain", "FIELDMETER FLUXIO-3")},

    {Row::LockedMenu, "mnuKoraCal", nullptr, QT_TRANSLATE_NOOP("MDIMain", "&Calibration Data-Transfer")},
    {Row::Item, "mnuCalMem", "mnuKoraCal", QT_TRANSLATE_NOOP("MDIMain", "&1 Save calibration data from KORA-2 QX")},
    {Row::Item, "mnuCalTrans", "mnuKoraCal", QT_TRANSLATE_NOOP("MDIMain", "&2 Load calibration data into KORA-2 QX")},

    {Row::LockedMenu, "mnuArchive", nullptr, QT_TRANSLATE_NOOP("MDIMain", "&Archive")},
    {Row::Item, "mnuArchiveStore", "mnuArchive", QT_TRANSLATE_NOOP("MDIMain", "&Store in archive..."), Ctrl(Qt::Key_K)},
    {Row::Item, "mnuArchiveBrowse", "mnuArchive", QT_TRANSLATE_NOOP("MDIMain", "&Browse archive...")},
    {Row::Item, "mnuArchiveImport", "mnuArchive", QT_TRANSLATE_NOOP("MDIMain", "&Import folder...")},
    {Row::Separator, "mnuArchiveSep1", "mnuArchive", nullptr},
    {Row::Item, "mnuArchiveReport", "mnuArchive", QT_TRANSLATE_NOOP("MDIMain", "Project &report (PDF)...")},
    {Row::Item, "mnuArchiveTrend", "mnuArchive", QT_TRANSLATE_NOOP("MDIMain", "&Trend...")},
    {Row::Separator, "mnuArchiveSep2", "mnuArchive", nullptr},
    {Row::Item, "mnuArchiveSettings", "mnuArchive", QT_TRANSLATE_NOOP("MDIMain", "Archive s&ettings...")},

    {Row::LockedMenu, "mnuHelp", nullptr, QT_TRANSLATE_NOOP("MDIMain", "&Help")},
    {Row::Item, "mnuHelp1", "mnuHelp", QT_TRANSLATE_NOOP("MDIMain", "&Instructions"), Qt::Key_F1},
    {Row::Item, "mnuInfo", "mnuHelp", QT_TRANSLATE_NOOP("MDIMain", "I&nfo")},
};

// ---------------------------------------------------------------- the toolbars
//
// Toolbar1 shows pictures, Toolbar2 texts; a row without a target is a separator. A
// button runs the command of the menu item it targets.
struct ToolButton {
    // 1 puts the row on Toolbar1; CreateToolbars puts any other value on Toolbar2.
    int bar;
    const char* shown;   // picture name (Toolbar1) or text (Toolbar2)
    const char* tip;
    // Object name of the menu item whose command the button runs. A null target makes a separator,
    // which still takes a position.
    const char* target;
};

// Positions are counted per bar in this order, separators included, so ButtonAt and the
// Toolbar<bar>_Button<position> names agree. For example "help" is Toolbar1 position 8: open,
// save, form, print, separator, word, separator, help.
constexpr ToolButton kToolButtons[] = {
    {1, "open", QT_TRANSLATE_NOOP("MDIMain", "Open file"), "mnuOpen"},
    {1, "save", QT_TRANSLATE_NOOP("MDIMain", "Save file as"), "mnuSpeichern"},
    {1, "form", QT_TRANSLATE_NOOP("MDIMain", "Form + Tolerance Input"), "mnuFormular"},
    {1, "print", QT_TRANSLATE_NOOP("MDIMain", "Print all"), "mnuFilePrintFullPage"},
    {1, nullptr, nullptr, nullptr},
    {1, "word", QT_TRANSLATE_NOOP("MDIMain", "Copy datas + statistics into Word"), "mnuWord"},
    {1, nullptr, nullptr, nullptr},
    {1, "help", QT_TRANSLATE_NOOP("MDIMain", "Help"), "mnuHelp1"},
    {1, nullptr, nullptr, nullptr},
    {1, "accept", QT_TRANSLATE_NOOP("MDIMain", "Acceptance"), "mnuAcceptance"},
    {2, QT_TRANSLATE_NOOP("MDIMain", "KORA-1 Online"), QT_TRANSLATE_NOOP("MDIMain", "KORA-1 FE-B / FN-B Online Measurement"), "mnuOnlineKora1"},
    {2, QT_TRANSLATE_NOOP("MDIMain", "KORA-3 Online"), QT_TRANSLATE_NOOP("MDIMain", "Kora-3 FE/FE-S/FN Online Measurement"), "mnuOnlineKora3FN"},
    {2, QT_TRANSLATE_NOOP("MDIMain", "KORA-2 Vantage Online"), QT_TRANSLATE_NOOP("MDIMain", "KORA-2 -Vantage- Online Measurement"), "mnuOnlineKora2Vantage"},
    {2, QT_TRANSLATE_NOOP("MDIMain", "FLUXIO-3 Online"), QT_TRANSLATE_NOOP("MDIMain", "FLUXIO-3 Online Measurement"), "mnuOnlineFluxio3"},
};

// The button at `position` (from 1) of toolbar `bar`, or none.
const ToolButton* ButtonAt(int bar, int position)
{
    // `n` counts only rows of the requested bar. Position 0, or one past that bar's last row,
    // gives nullptr.
    int n = 0;
    for (const ToolButton& b : kToolButtons)
        if (b.bar == bar && ++n == position) return &b;
    return nullptr;
}

// The four switches backed by a result window. SetViewSwitches and the handlers in ConnectCommands
// cover only these, not "mnuAcceptance".
const char* const kViewSwitches[] = {"mnuLineSwitch", "mnuBarSwitch", "mnustat1", "mnustatistic1"};

// A null action counts as not pending. So a toolbar button whose target item cannot be found
// starts enabled.
bool IsPending(const QAction* action) { return action && action->property(kPending).toBool(); }

}  // namespace

QString MDIMain::AppTitle() { return QStringLiteral("KALMIO"); }
QString MDIMain::BaseCaption() { return QCoreApplication::translate("MDIMain", "Statistic program KALMIO"); }
QString MDIMain::VersionText() { return QStringLiteral(KALMIO_VERSION); }

QString MDIMain::PortCaption(int port)
{
    return kalmio::gui::CoreText(QString::fromStdString(kalmio::PortCaption(KALMIO_VERSION, port)));
}

// Menus come before toolbars because each button takes its enabled state from its target item's
// pending mark. The chart commands are connected here since their items already exist. The other
// parts are connected in Init_Forms, once the windows they need are made.
MDIMain::MDIMain(kalmio::Session& session, QtHost& host, kalmio::WaitClock& clock, kalmio::gui::CommandThread& commands,
                 kalmio::CommandSurroundings& surroundings, QWidget* parent)
    : QMainWindow(parent), session_(session), host_(host), clock_(clock), commands_(commands), surroundings_(surroundings)
{
    // Runs before any ":/kalmio/" picture is loaded, the window icon included.
    KalmioInitResources();
    setObjectName(QStringLiteral("MDIMain"));
    setWindowTitle(BaseCaption());
    setWindowIcon(QIcon(QStringLiteral(":/kalmio/kalmio-64.png")));
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MDIArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);
    // The short confirmations ("Saved FILE") appear here.
    statusBar()->setObjectName(QStringLiteral("StatusBar"));

    host_.SetMainWindow(this);
    // Called by the guard at the end of each command; this is where a recorded free of the menus
    // or a recorded close is carried out.
    session_.Guard().SetIdleHook([this] { CommandEnded(); });
    CreateMenus();
    CreateToolbars();
    // The six colour items and the two picture items act on the chart windows of the moment.
    kalmio::gui::ConnectChartCommands(
        {this, [this] { return LineWindow(); }, [this] { return BarWindow(); }, [this] { return HasActiveChild(); },
         [this](QAction* item, std::function<void()> command) { RegisterCommand(item, std::move(command)); },
         [this](long number, const QString& description, const QString& procName) {
             ReportError(number, description, procName);
         }});
    // The Color menu follows the active child, so each change of the active window re-evaluates
    // it.
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] { UpdateMenu(); });
}

MDIMain::~MDIMain()
{
    // Set first, so CommandEnded, UnloadResultWindows and the Hide and Close handling in
    // eventFilter all do nothing while the window is taken down.
    ending_ = true;
    // The hook captures `this`; clearing it keeps the guard from calling into a destroyed window.
    session_.Guard().SetIdleHook({});
    // The child windows go after this object: nothing they signal may reach it.
    for (QObject* child : std::initializer_list<QObject*>{mdiArea_, form_, help_, info_, start1_})
        if (child) QObject::disconnect(child, nullptr, this, nullptr);
    delete results_;
    results_ = nullptr;
    host_.SetMainWindow(nullptr);
}

// These accessors return null until Init_Forms has created the result windows, and again after the
// destructor has deleted them.
stat1* MDIMain::DataWindow() const { return results_ ? results_->Data() : nullptr; }
statistic1* MDIMain::StatisticsWindow() const { return results_ ? results_->Statistics() : nullptr; }
frmLine* MDIMain::LineWindow() const { return results_ ? results_->Line() : nullptr; }
frmBar* MDIMain::BarWindow() const { return results_ ? results_->Bar() : nullptr; }
QMdiSubWindow* MDIMain::DataSub() const { return results_ ? results_->DataSub() : nullptr; }
QMdiSubWindow* MDIMain::StatisticsSub() const { return results_ ? results_->StatisticsSub() : nullptr; }
QMdiSubWindow* MDIMain::LineSub() const { return results_ ? results_->LineSub() : nullptr; }
QMdiSubWindow* MDIMain::BarSub() const { return results_ ? results_->BarSub() : nullptr; }

// ---------------------------------------------------------------- menus and toolbars

void MDIMain::CreateMenus()
{
    // Menus by object name, for finding a row's parent. `colour` numbers the colour items in
    // order.
    std::map<QString, QMenu*> menus;
    QList<QMenu*> lockedTop, lockedInner;
    int colour = 0;
    for (const MenuRow& r : kMenuTree) {
        const QString name = QString::fromLatin1(r.name);
        QMenu* parent = r.parent ? menus.at(QString::fromLatin1(r.parent)) : nullptr;
        const QString caption = r.caption ? QCoreApplication::translate("MDIMain", r.caption) : QString();
        switch (r.row) {
        case Row::Menu:
        case Row::LockedMenu: {
            QMenu* menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
            menu->setObjectName(name);
            // The menu's action gets the name as well, so MenuAction finds it. "mnuTrenn9" and
            // "mnuColor" are enabled and disabled through that action.
            menu->menuAction()->setObjectName(name);
            menus[name] = menu;
            // Top-level and inner locked menus are kept apart, so that lockedMenus_ lists the
            // menu-bar menus first, in table order.
            if (r.row == Row::LockedMenu) (parent ? lockedInner : lockedTop) << menu;
            break;
        }
        case Row::Separator:
            parent->addSeparator()->setObjectName(name);
            break;
        case Row::Item:
        case Row::Switch: {
            auto* action = new QAction(caption, parent);
            action->setObjectName(name);
            if (r.key) action->setShortcut(QKeySequence(r.key));
            parent->addAction(action);
            // Switches are checkable and start enabled. Items stay disabled, marked pending, until
            // Register gives them a command.
            if (r.row == Row::Switch) {
                action->setCheckable(true);
            } else {
                action->setProperty(kPending, true);
                action->setEnabled(false);
                if (name == QLatin1String("mnuColorSub")) action->setData(colour++);
            }
            break;
        }
        }
    }
    // The locked set: the menu bar's menus in their order, then the Color submenu.
    lockedMenus_ = lockedTop + lockedInner;
    // The language menu follows the table's rows in the View menu.
    kalmio::gui::AddLanguageMenu(menus.at(QStringLiteral("mnuGraph")));
    // The File menu's enabled items are worked out afresh each time it opens.
    connect(menus.at(QStringLiteral("mnuDatei")), &QMenu::aboutToShow, this, &MDIMain::ApplyFileMenuRule);
}

void MDIMain::RegisterCommand(QAction* action, std::function<void()> handler)
{
    if (!action) return;
    // A shared pointer, so that every copy of the launcher refers to the same handler.
    auto run = std::make_shared<std::function<void()>>(std::move(handler));
    Register(action, [this, run] { session_.Guard().RunExclusive(*run); });
}

void MDIMain::RegisterThreadCommand(QAction* action, kalmio::CommandInfo info, std::function<void()> procedure,
                                    std::function<void()> finished)
{
    if (!action) return;
    // StartThreadCommand's answer is dropped: while another command holds the guard, the click
    // does nothing.
    Register(action, [this, info, procedure = std::move(procedure), finished = std::move(finished)] {
        StartThreadCommand(info, procedure, finished);
    });
}

void MDIMain::RegisterWindowCommand(QAction* action, kalmio::CommandInfo info, std::function<void()> handler)
{
    if (!action) return;
    auto run = std::make_shared<std::function<void()>>(std::move(handler));
    Register(action, [this, info, run] {
        // `command` stays held until the end of this lambda, so the guard is released only after
        // the handler returns. A null result means another command runs, and the handler is
        // skipped.
        const auto command = kalmio::RunningCommand::TryStart(session_.Guard(), clock_.Stop(), &surroundings_, info);
        if (command) (*run)();
    });
}

bool MDIMain::StartThreadCommand(kalmio::CommandInfo info, std::function<void()> procedure,
                                 std::function<void()> finished)
{
    // When the guard cannot be taken, nothing is moved and false is returned.
    auto command = kalmio::RunningCommand::TryStart(session_.Guard(), clock_.Stop(), &surroundings_, info);
    if (!command) return false;
    // The serial port is used where the procedure runs, and comes back when it has ended.
    auto* port = dynamic_cast<kalmio::QtSerialLink*>(&session_.Link());
    if (port) port->MoveToThread(commands_.Thread());
    // Taken here, on the window thread, so that the procedure gives the port back without reading
    // the main window from the command thread.
    QThread* window = thread();
    return commands_.Start(
        std::move(command),
        [procedure = std::move(procedure), port, window] {
            // The destructor runs when the procedure returns or throws. Either way the port is
            // back on the window thread before the procedure's end, with `finished`, is queued
            // there.
            struct GiveBack {
                kalmio::QtSerialLink* port;
                QThread* window;
                ~GiveBack()
                {
                    if (port) port->MoveToThread(window);
                }
            } giveBack{port, window};
            procedure();
        },
        std::move(finished));
}

void MDIMain::Register(QAction* action, std::function<void()> launch)
{
    // The item now has a command: the pending mark goes and the item is enabled.
    action->setProperty(kPending, false);
    action->setEnabled(true);
    // A command runs only while the menus are free and no other command runs.
    auto shared = std::make_shared<std::function<void()>>(std::move(launch));
    // `locked_` is read at click time, so a click during the menu lock does nothing.
    connect(action, &QAction::triggered, this, [this, shared] {
        if (!locked_) (*shared)();
    });
    // Keyed by object name, so a later registration under a shared name, such as "mnuColorSub",
    // replaces the earlier launcher here.
    launchers_[action->objectName()] = shared;
    // Buttons made earlier with this item as target were disabled while it was pending. The null
    // checks cover registration before the toolbars exist.
    for (QToolBar* bar : {toolbar1_, toolbar2_})
        if (bar)
            for (QAction* button : bar->actions())
                if (button->property("kalmioTarget").toString() == action->objectName()) button->setEnabled(true);
}

QAction* MDIMain::MenuAction(const QString& name) const
{
    return findChild<QAction*>(name);
}

void MDIMain::CreateToolbars()
{
    toolbar1_ = new QToolBar(QStringLiteral("Toolbar1"), this);
    toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar1_->setMovable(false);
    toolbar1_->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, toolbar1_);
    // Added after a toolbar break, so Toolbar2 sits on its own row below Toolbar1.
    toolbar2_ = new QToolBar(QStringLiteral("Toolbar2"), this);
    toolbar2_->setObjectName(QStringLiteral("Toolbar2"));
    toolbar2_->setMovable(false);
    toolbar2_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, toolbar2_);

    // Indexed by bar number, 1 or 2; slot 0 is unused.
    int positions[3] = {0, 0, 0};
    for (const ToolButton& b : kToolButtons) {
        QToolBar* bar = b.bar == 1 ? toolbar1_ : toolbar2_;
        const int position = ++positions[b.bar];
        QAction* action;
        if (!b.target) {
            action = bar->addSeparator();
        } else {
            const QString tip = QCoreApplication::translate("MDIMain", b.tip);
            // Toolbar1 loads the picture named by `shown`, for example "open" gives
            // ":/kalmio/toolbar/open.png". Toolbar2 shows the translated text.
            action = b.bar == 1 ? bar->addAction(QIcon(QStringLiteral(":/kalmio/toolbar/%1.png").arg(QLatin1String(b.shown))), tip)
                                : bar->addAction(QCoreApplication::translate("MDIMain", b.shown));
            action->setToolTip(tip);
            action->setProperty("kalmioTarget", QString::fromLatin1(b.target));
            // The state at creation; Register enables the button once the target item gets its
            // command.
            action->setEnabled(!IsPending(MenuAction(QString::fromLatin1(b.target))));
            const int which = b.bar;
            // The click goes through the position, as Toolbar1_ButtonClick and
            // Toolbar2_ButtonClick do, so all three find the button through ButtonAt.
            connect(action, &QAction::triggered, this, [this, which, position] { ToolbarClick(which, position); });
        }
        // Separators are named too; the first separator of Toolbar1 is "Toolbar1_Button5".
        action->setObjectName(QStringLiteral("Toolbar%1_Button%2").arg(b.bar).arg(position));
    }
}

void MDIMain::Toolbar1_ButtonClick(int position) { ToolbarClick(1, position); }
void MDIMain::Toolbar2_ButtonClick(int position) { ToolbarClick(2, position); }

void MDIMain::ToolbarClick(int bar, int position)
{
    // A button runs its command under the menu lock; not while another command runs.
    if (session_.Guard().Running()) return;
    MenueGesperrt();
    // The launcher is called directly, not by triggering the item: the lock just set would make
    // the item's own handler refuse. The item must still be enabled, so a File item left off by
    // ApplyFileMenuRule does not run from its button.
    if (const ToolButton* b = ButtonAt(bar, position); b && b->target) {
        const QString target = QString::fromLatin1(b->target);
        QAction* item = MenuAction(target);
        const auto it = launchers_.find(target);
        if (item && item->isEnabled() && it != launchers_.end()) (*it->second)();
    }
    (bar == 1 ? toolbar1_ : toolbar2_)->update();
    // When the launched command still runs, for example a procedure on the command thread,
    // MenueFrei only records the free, and CommandEnded carries it out later.
    MenueFrei();
}

// The frame's own commands and those of the data, help and transfer parts.
void MDIMain::ConnectCommands()
{
    // Both lambdas are handed to the parts, which look up their items and register their handlers
    // through the frame.
    auto find = [this](const QString& name) { return MenuAction(name); };
    auto reg = [this](QAction* item, std::function<void()> handler) { RegisterCommand(item, std::move(handler)); };
    RegisterCommand(MenuAction(QStringLiteral("mnuEnd")), [this] { mnuEnd_Click(); });
    for (const char* name : kViewSwitches) {
        QAction* item = MenuAction(QString::fromLatin1(name));
        // The click has already toggled the check mark. When the switch is refused, the previous
        // state is put back.
        connect(item, &QAction::triggered, this, [this, item](bool checked) {
            if (locked_ || session_.Guard().Running()) {
                item->setChecked(!checked);
                return;
            }
            // Matched by object name; any name other than the first three gets the statistics
            // window.
            QMdiSubWindow* window = item->objectName() == QLatin1String("mnuLineSwitch") ? LineSub()
                                    : item->objectName() == QLatin1String("mnuBarSwitch") ? BarSub()
                                    : item->objectName() == QLatin1String("mnustat1")     ? DataSub()
                                                                                          : StatisticsSub();
            ViewSwitch(item, window, checked);
        });
    }
    kalmio::gui::ConnectDataCommands(Workspace(), *form_, find, reg);
    kalmio::gui::ConnectHelpCommands(*help_, *start1_, [this] { return InfoWindow(); }, find, reg);
    kalmio::gui::ConnectPrintCommands({this, &host_, [this] { return LineWindow(); }, [this] { return BarWindow(); }, [this] { return HasActiveChild(); }}, find,
                                      [this](QAction* item, kalmio::CommandInfo info, std::function<void()> handler) {
                                          RegisterWindowCommand(item, info, std::move(handler));
                                      });
    // The data window's tooltip is read when the report runs; it is empty when there are no result
    // windows. The acceptance rule is read the same way, so `acceptance_` being set only after
    // this call does not matter.
    kalmio::gui::ConnectReportCommands(Workspace(), host_, [this] { return results_ ? results_->Data()->stat1Mess()->toolTip() : QString(); }, find, reg,
                                       [this] { return acceptance_ ? acceptance_->ReportRule() : std::nullopt; });
    acceptance_ = kalmio::gui::ConnectAcceptanceCommands(*this, find, reg);
    // The "Data-&Transfer from.." entries run their transfers on the session's serial link,
    // with the transfer window as their view.
    transfers_ = std::make_unique<kalmio::gui::TransferCommands>(
        session_, *start1_, [this](kalmio::CommandInfo info, std::function<void()> procedure, std::function<void()> finished) {
            return StartThreadCommand(info, std::move(procedure), std::move(finished));
        });
    transfers_->Connect(find, [this](QAction* item, kalmio::CommandInfo info, std::function<void()> procedure,
                                     std::function<void()> finished) {
        RegisterThreadCommand(item, info, std::move(procedure), std::move(finished));
    });
    kalmio::gui::ConnectPortCommands(*this, find);
    kalmio::gui::ConnectCalibrationCommands(session_, *this, find);
    kalmio::gui::ConnectWordCommands(*this, find, reg);
    (new kalmio::gui::OnlineCommands(*this, session_))->Connect(find);
    (new kalmio::gui::ArchiveCommands(*this))->Connect(find);
}

frmInfo1* MDIMain::InfoWindow()
{
    // Created on first use and kept. The event filter hands the keyboard back to the main window
    // when it hides.
    if (!info_) {
        info_ = new frmInfo1(this);
        info_->installEventFilter(this);
    }
    return info_;
}

bool MDIMain::HasActiveChild() const
{
    QMdiSubWindow* current = mdiArea_->currentSubWindow();
    // A sub window that a view switch has hidden can still be the current one; it does not count
    // as an active child.
    return current && current->isVisible();
}

void MDIMain::ApplyFileMenuRule()
{
    const bool child = HasActiveChild();
    for (const char* name : {"mnuFileSavePictureBar", "mnuFileSavePictureLine", "mnuFilePrintFullPage", "mnuWord",
                             "mnuExportPdf", "mnuExportCsv", "mnuExportXlsx"}) {
        QAction* item = MenuAction(QString::fromLatin1(name));
        // An item needs both a visible active child and a registered command.
        if (item) item->setEnabled(child && !IsPending(item));
    }
    // The Print submenu follows the active child alone; its items keep their own pending state.
    if (QAction* print = MenuAction(QStringLiteral("mnuTrenn9"))) print->setEnabled(child);
}

void MDIMain::UpdateMenu()
{
    // `locked_` keeps Color off during the menu lock, even after a change of the active window.
    if (QAction* color = MenuAction(QStringLiteral("mnuColor"))) color->setEnabled(!locked_ && HasActiveChild());
}

void MDIMain::SetViewSwitches(bool checked)
{
    for (const char* name : kViewSwitches)
        if (QAction* item = MenuAction(QString::fromLatin1(name))) item->setChecked(checked);
}

void MDIMain::ViewSwitch(QAction* item, QMdiSubWindow* window, bool checked)
{
    // The item was checked before this click exactly when it is unchecked now.
    if (!checked) {
        if (window) {
            window->hide();
            // As in any MDI frame, hiding the active child makes the next visible one active.
            if (!mdiArea_->activeSubWindow() || mdiArea_->activeSubWindow() == window) {
                const auto history = mdiArea_->subWindowList(QMdiArea::ActivationHistoryOrder);
                for (auto it = history.rbegin(); it != history.rend(); ++it)
                    if (*it != window && (*it)->isVisible()) {
                        mdiArea_->setActiveSubWindow(*it);
                        break;
                    }
            }
        }
        item->setChecked(false);
    } else {
        if (window) {
            window->show();
            window->widget()->show();
        }
        item->setChecked(true);
    }
    // A change of the active window that follows later updates the menu too
    // (subWindowActivated).
    UpdateMenu();
}

// ---------------------------------------------------------------- window set and layout

void MDIMain::Init_Forms()
{
    // The windows are made once. Later calls only hide them and reload the form's labels. The
    // callbacks hand ResultWindows the unload request, the chart-clear reaction and the current
    // layout factor, read each time it is needed.
    if (!results_) {
        results_ = new kalmio::gui::ResultWindows(
            *mdiArea_, session_, host_,
            {[this] { UnloadResultWindows(); },
             // Clearing the charts checks "&Line Chart" and updates the menu state.
             [this] {
                 if (QAction* item = MenuAction(QStringLiteral("mnuLineSwitch"))) item->setChecked(true);
                 UpdateMenu();
             },
             [this] { return layout_.LayoutFactor; }});
        form_ = new frmTexteingabe1(this);
        form_->Bind(&Workspace(), &session_.Guard());
        start1_ = new Start1(this);
        // The transfer window is made a top-level window if it is not one already.
        if (!start1_->isWindow()) start1_->setWindowFlags(start1_->windowFlags() | Qt::Window);
        start1_->installEventFilter(this);
        help_ = new HelpWindow(this);
        form_->installEventFilter(this);
        help_->installEventFilter(this);
        // Runs once, after `form_`, `help_` and `start1_` exist, since ConnectCommands
        // dereferences all three.
        ConnectCommands();
    }
    results_->Hide();
    form_->hide();
    start1_->hide();
    QStringList labels;
    for (const char* label : kalmio::kHeaderLabels) labels << kalmio::gui::From1252(label);
    form_->SetLabels(labels);
    form_->Sync();
}

void MDIMain::Form_Resize()
{
    if (!results_) return;
    // The work area as the platform reports it, in twips: left and top, and its right and
    // bottom edges, which are its width and height when it starts at 0.
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = scr->availableGeometry();
    const double dpi = scr->logicalDotsPerInch() > 0 ? scr->logicalDotsPerInch() : 96.0;
    const double tpp = 1440.0 / dpi;
    // At 96 dpi `tpp` is 15, so a 1920×1040 pixel area at (0,0) passes 28800 and 15600. A dpi of 0
    // or less counts as 96.
    layout_ = kalmio::gui::ComputeLayoutValues(area.left() * tpp, area.top() * tpp,
                                               (area.left() + area.width()) * tpp,
                                               (area.top() + area.height()) * tpp);
    // The client area the frame has with its toolbars shown (the menu lock hides them only
    // for a moment, and the frame's own layout may not have followed yet): the windows
    // share it in the table's proportions, so that no scroll bars are needed, whatever
    // size the frame has been given.
    const int frame = 2 * mdiArea_->frameWidth();
    // The MDI area's frame counts twice, once per side. The bars' size hints are used because the
    // menu lock may have hidden the toolbars for the moment.
    QSize client(width() - frame, height() - menuBar()->sizeHint().height() - frame);
    for (QToolBar* bar : {toolbar1_, toolbar2_})
        if (bar) client.rheight() -= bar->sizeHint().height();
    client.rheight() -= statusBar()->sizeHint().height();
    // Before the frame is shown, or when the bars leave no room, the work-area values are used
    // unchanged and Place gets an empty rectangle.
    const bool fit = isVisible() && client.width() > 0 && client.height() > 0;
    const kalmio::gui::LayoutValues values =
        fit ? kalmio::gui::FitToClient(layout_, client.width(), client.height(), tpp) : layout_;
    results_->Place(kalmio::gui::PlanLayout(values, tpp), fit ? QRect(QPoint(0, 0), client) : QRect());
}

void MDIMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The result windows follow the frame.
    Form_Resize();
}

void MDIMain::Open_Form()
{
    // Placed before showing, so the windows appear at their final positions.
    Form_Resize();
    results_->Show();
    // The result windows come to the front; an open Acceptance window stays in sight above
    // them (during an online run the menus that would bring it back are locked).
    if (acceptance_)
        if (QWidget* sub = acceptance_->parentWidget(); sub && sub->isVisible()) sub->raise();
    // All four view switches are checked, since every result window is shown.
    SetViewSwitches(true);
    UpdateMenu();
}

void MDIMain::Close_Form()
{
    if (results_) results_->Hide();
    if (form_) form_->hide();
    SetViewSwitches(false);
    UpdateMenu();
}

void MDIMain::UnloadResultWindows()
{
    // `unloading_` stops a nested call while the data window asks about unsaved readings.
    // `ending_` stops any call during teardown.
    if (unloading_ || ending_ || !results_) return;
    // Not while another command runs; the windows stay.
    session_.Guard().RunExclusive([this] {
        unloading_ = true;
        // Unsaved readings are saved or given up first; Cancel or a failed save keeps the
        // windows and the readings.
        if (Workspace().UnloadDataWindow()) {
            Workspace().Reset_Statistic();
            results_->Renew();
            SetViewSwitches(false);
            UpdateMenu();
        }
        unloading_ = false;
    });
}

// ---------------------------------------------------------------- start and end

void MDIMain::Begin(const Options& options)
{
    // The windows must exist before Form_Resize, which returns at once without them.
    Init_Forms();
    Form_Resize();
    // Without a window manager "maximised" means nothing: take the work area itself.
    if (QScreen* scr = screen()) setGeometry(scr->availableGeometry());
    // The frame's final size reaches the layout through resizeEvent.
    showMaximized();
    Lese_ComPort();
    // The lock is set and at once freed, so the menus and toolbars start from MenueFrei's state.
    MenueGesperrt();

    // Start-up picture.
    MenueFrei();
    // Help is enabled even where MenueFrei only recorded the free because a command held the
    // guard.
    if (QAction* help = MenuAction(QStringLiteral("mnuHelp"))) help->setEnabled(true);
    if (options.startupPicture) {
        start1_->Picture3->setPixmap(QPixmap(QStringLiteral(":/kalmio/splash.png")));
        // 2.5 s in which no command is taken; then the start goes on.
        start1_->Starten([this] { BeginIdle(); });
        return;
    }
    BeginIdle();
}

void MDIMain::BeginIdle()
{
    activateWindow();
    setFocus();
    Workspace().SetOnlineActive(false);
    Workspace().SetModified(false);
    // The first layout ran before the frame had its final size.
    Form_Resize();
    kalmio::gui::OfferOnlineRestore(*this);
    // Readings kept when the program was last ended by a signal.
    if (TerminationWatch* watch = TerminationWatch::Active()) watch->OfferKeptReadings();
    // The file named at start is cleared before it is opened, so a later call of BeginIdle does
    // not open it again.
    if (!fileAtStart_.isEmpty()) {
        const std::filesystem::path file = fileAtStart_.toStdWString();
        fileAtStart_.clear();
        session_.Guard().RunExclusive([this, &file] { Workspace().OpenNamedFile(file); });
    }
}

void MDIMain::Lese_ComPort()
{
    const kalmio::PortReading read = kalmio::Lese_ComPort(host_, kalmio::ProgramFolder());
    // With no port found, the link and the title stay as they are.
    if (!read.Port) return;
    session_.SetComPortNumber(*read.Port);
    session_.PrepareLink();
    // The title names the port only when it came from the port file.
    if (read.FromPortFile) setWindowTitle(PortCaption(*read.Port));
}

void MDIMain::Speichere_ComPort()
{
    kalmio::Speichere_ComPort(host_, kalmio::ProgramFolder(), session_.ComPortNumber());
    // After saving, the title always names the port.
    setWindowTitle(PortCaption(session_.ComPortNumber()));
}

// "&End" closes the main window as its close box does; from a menu, once the command
// has returned.
void MDIMain::mnuEnd_Click()
{
    if (session_.Guard().Running()) closePending_ = true;
    else close();
}

void MDIMain::CommandEnded()
{
    // Once the window is ending, nothing is freed and no close is started.
    if (ending_) return;
    if (freePending_) MenueFrei();
    if (closePending_) {
        closePending_ = false;
        // The close is queued rather than run inside the hook, so it happens after the guard has
        // finished releasing the command. It then reaches closeEvent with no command running.
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

bool MDIMain::Unload()
{
    // The data window offers to save unsaved readings: Cancel, or a save that was cancelled
    // or failed, keeps the program with its windows and readings.
    if (!ended_ && !Workspace().UnloadDataWindow()) return false;
    ended_ = true;
    ending_ = true;
    // The link is closed only when it is open.
    if (session_.Link().IsOpen()) session_.Link().Close();
    for (QWidget* w : std::initializer_list<QWidget*>{form_, start1_, help_, info_})
        if (w) w->hide();
    return true;
}

void MDIMain::closeEvent(QCloseEvent* event)
{
    if (session_.Guard().Running()) {
        // A running command (a transfer) ends first, as Escape ends it; the port is closed
        // and the window goes once it has.
        closePending_ = true;
        // The stop request ends the running command. Its end, through CommandEnded and
        // `closePending_`, closes the window again, and that close reaches Unload.
        session_.Clock().RequestStop();
        event->ignore();
        return;
    }
    if (!Unload()) {
        event->ignore();
        return;
    }
    event->accept();
}

bool MDIMain::eventFilter(QObject* watched, QEvent* event)
{
    // Applies only to the form, help, info and transfer windows, and not during teardown.
    if (event->type() == QEvent::Hide && !ending_ &&
        (watched == form_ || watched == help_ || watched == info_ || watched == start1_)) {
        // Without a window manager nobody hands the keyboard back to the main window.
        QTimer::singleShot(0, this, [this] {
            // Checked one turn of the loop later, when another window may already have taken the
            // keyboard.
            if (!QApplication::activeWindow() && isVisible()) activateWindow();
        });
    }
    // Only a spontaneous close, one coming from the window system, ends the program. A close made
    // by the program itself does not.
    if (event->type() == QEvent::Close && !ending_ && watched == start1_ && event->spontaneous()) {
        // Closing the transfer window by its close box ends the program, once a transfer it
        // runs has stopped (the window itself takes the close as Escape).
        QTimer::singleShot(0, this, [this] { close(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- locking

void MDIMain::MenueGesperrt()
{
    // A free recorded earlier must not undo this lock when the current command ends.
    freePending_ = false;
    locked_ = true;
    for (QMenu* menu : lockedMenus_) menu->menuAction()->setEnabled(false);
    toolbar1_->hide();
    toolbar2_->hide();
}

void MDIMain::MenueFrei()
{
    // An evaluation inside a running command does not open the menus to a second command.
    if (session_.Guard().Running()) {
        // Recorded only when the menus are locked, so CommandEnded frees only what a lock closed.
        freePending_ = locked_;
        return;
    }
    freePending_ = false;
    locked_ = false;
    for (QMenu* menu : lockedMenus_) menu->menuAction()->setEnabled(true);
    toolbar1_->show();
    toolbar2_->show();
    toolbar2_->update();
    UpdateMenu();
}

void MDIMain::ReportError(long number, const QString& description, const QString& procName)
{
    // Number 5, description "Port busy" and procedure "Open" give "Error: 5", then "Port busy",
    // then "ProcName: Open" on three lines.
    host_.ShowBox(QCoreApplication::translate("MDIMain", "Error: %1\n%2\nProcName: %3").arg(number).arg(description, procName),
                  QCoreApplication::translate("MDIMain", "Error!") + QStringLiteral(" - ") + AppTitle(), kalmio::MsgIcon::Exclamation,
                  kalmio::MsgButtons::Ok);
}

// ---------------------------------------------------------------- views

void MDIMain::LinesChanged()
{
    // Only marks the windows; each window decides when it updates. The form's header is
    // synchronised at once.
    if (DataWindow()) DataWindow()->MarkDirty();
    if (acceptance_) acceptance_->MarkDirty();
}
void MDIMain::StatisticsChanged()
{
    if (StatisticsWindow()) StatisticsWindow()->MarkDirty();
    if (acceptance_) acceptance_->MarkDirty();
}
void MDIMain::HeaderChanged()
{
    if (form_) form_->Sync();
    if (acceptance_) acceptance_->MarkDirty();
}

void MDIMain::SetFileToolTip(const QString& path)
{
    if (results_) results_->SetFileToolTip(path);
}

void MDIMain::FocusDataWindow()
{
    // Does nothing when the data window is absent or hidden.
    if (!DataSub() || !DataSub()->isVisible()) return;
    mdiArea_->setActiveSubWindow(DataSub());
    DataWindow()->stat1Mess()->setFocus();
}

void MDIMain::FocusMainWindow()
{
    activateWindow();
    setFocus();
}
