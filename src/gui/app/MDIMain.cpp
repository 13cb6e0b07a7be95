#include "gui/app/MDIMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QDir>
#include <QListWidget>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QToolBar>

#include "core/ProgramFolder.h"
#include "core/serial/PortFile.h"
#include "gui/app/ProgramSetup.h"
#include "gui/app/Text1252.h"
#include "gui/charts/ChartCommands.h"
#include "gui/charts/ChartFeedFactory.h"
#include "gui/charts/frmBar.h"
#include "gui/charts/frmLine.h"
#include "gui/data/frmTexteingabe1.h"
#include "gui/data/stat1.h"
#include "gui/data/statistic1.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/frmInfo1.h"
#include "gui/serial/Start1.h"
#include "gui/serial/TransferCommands.h"

#ifndef KALMIO_VERSION
#define KALMIO_VERSION "17.2.0"
#endif

namespace {

const char* const kPending = "kalmioPending";

// Where the line chart window reports that the charts were cleared, `onReset` runs.
template <typename L, typename F>
void ConnectChartsReset(L* line, QObject* receiver, F onReset)
{
    if constexpr (requires { &L::chartsReset; }) QObject::connect(line, &L::chartsReset, receiver, onReset);
}

// The serial link takes COM 1 to COM 16; it rejects 0 and numbers beyond.
bool PortSupported(int port) { return port >= 1 && port <= 16; }

// Commands whose work arrives with later parts of the program: present, disabled.
bool IsPending(const QAction* action) { return action && action->property(kPending).toBool(); }

}  // namespace

QString MDIMain::AppTitle() { return QStringLiteral("KALMIO"); }
QString MDIMain::BaseCaption() { return QStringLiteral("Statistic program KALMIO"); }
QString MDIMain::VersionText() { return QStringLiteral(KALMIO_VERSION); }

QString MDIMain::PortCaption(int port)
{
    return QStringLiteral(" KALMIO version V%1 / Instrument connected to COM%2").arg(VersionText()).arg(port);
}

MDIMain::MDIMain(kalmio::Session& session, QtHost& host, QtWaitClock& clock, QWidget* parent)
    : QMainWindow(parent), session_(session), host_(host), clock_(clock)
{
    KalmioInitResources();
    setObjectName(QStringLiteral("MDIMain"));
    setWindowTitle(BaseCaption());
    setWindowIcon(QIcon(QStringLiteral(":/kalmio/kalmio-64.png")));
    mdiArea_ = new QMdiArea(this);
    mdiArea_->setObjectName(QStringLiteral("MDIArea"));
    mdiArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea_);

    host_.SetMainWindow(this);
    CreateMenus();
    CreateToolbars();
    // The six colour items and the two picture items act on the chart windows of the moment.
    kalmio::gui::ConnectChartCommands(
        {this, [this] { return line_; }, [this] { return bar_; }, [this] { return HasActiveChild(); },
         [this](QAction* item, std::function<void()> command) { RegisterCommand(item, std::move(command)); },
         [this](long number, const QString& description, const QString& procName) {
             ReportError(number, description, procName);
         }});
    connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] { UpdateMenu(); });
}

MDIMain::~MDIMain()
{
    ending_ = true;
    // The child windows go after this object: nothing they signal may reach it.
    for (QObject* child : std::initializer_list<QObject*>{mdiArea_, line_, bar_, form_, help_, info_, start1_})
        if (child) QObject::disconnect(child, nullptr, this, nullptr);
    session_.ChartFeedOfWindows().SetTarget(nullptr);
    host_.SetMainWindow(nullptr);
}

// ---------------------------------------------------------------- menus and toolbars

QAction* MDIMain::Item(QMenu* menu, const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, menu);
    action->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    menu->addAction(action);
    return action;
}

void MDIMain::CreateMenus()
{
    auto topMenu = [this](const char* name, const QString& caption) {
        auto* menu = menuBar()->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        lockedMenus_ << menu;
        return menu;
    };
    auto subMenu = [](QMenu* parent, const char* name, const QString& caption) {
        auto* menu = parent->addMenu(caption);
        menu->setObjectName(QString::fromLatin1(name));
        menu->menuAction()->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    auto separator = [](QMenu* menu, const char* name) {
        menu->addSeparator()->setObjectName(QString::fromLatin1(name));
    };
    auto pending = [](QAction* action) {
        action->setProperty(kPending, true);
        action->setEnabled(false);
        return action;
    };

    // &File
    QMenu* datei = topMenu("mnuDatei", QStringLiteral("&File"));
    Route(Item(datei, "mnuOpen", QStringLiteral("&Open"), QKeySequence(Qt::CTRL | Qt::Key_O)),
          [this] { Workspace().mnuOpen_Click(); });
    Route(Item(datei, "mnuSpeichern", QStringLiteral("&Save as..."), QKeySequence(Qt::CTRL | Qt::Key_S)),
          [this] { Workspace().mnuSpeichern_Click(); });
    separator(datei, "mnuTrenn");
    pending(Item(datei, "mnuFileSavePictureLine", QStringLiteral("Save &Line Chart as BMP file")));
    pending(Item(datei, "mnuFileSavePictureBar", QStringLiteral("Save &Bar Chart as BMP file")));
    separator(datei, "mnuTrenn6");
    Route(Item(datei, "mnuFormular", QStringLiteral("&Form input")), [this] { mnuFormular_Click(); });
    separator(datei, "mnuTrenn5");
    QMenu* print = subMenu(datei, "mnuTrenn9", QStringLiteral("&Print"));
    pending(Item(print, "mnuFilePrintFullPage", QStringLiteral("Print &all  "), QKeySequence(Qt::CTRL | Qt::Key_P)));
    pending(Item(print, "mnuFilePrint", QStringLiteral("Print &datas + statistics"), QKeySequence(Qt::CTRL | Qt::Key_E)));
    pending(Item(print, "mnuLinePrint", QStringLiteral("Print &Line Chart"), QKeySequence(Qt::CTRL | Qt::Key_L)));
    pending(Item(print, "mnuBarPrint", QStringLiteral("Print &Bar Chart"), QKeySequence(Qt::CTRL | Qt::Key_B)));
    separator(datei, "mnuTrenn1");
    pending(Item(datei, "mnuWord", QStringLiteral("&Insert datas + statisitics into WORD")));
    separator(datei, "mnuTrenn10");
    Route(Item(datei, "mnuEnd", QStringLiteral("&End")), [this] { mnuEnd_Click(); });
    connect(datei, &QMenu::aboutToShow, this, &MDIMain::ApplyFileMenuRule);

    // &View
    QMenu* view = topMenu("mnuGraph", QStringLiteral("&View"));
    struct Switch { const char* name; const char* caption; QMdiSubWindow* MDIMain::*window; };
    const Switch switches[] = {{"mnuLineSwitch", "&Line Chart", &MDIMain::subLine_},
                               {"mnuBarSwitch", "&Bar Chart", &MDIMain::subBar_},
                               {"mnustat1", "&Datas", &MDIMain::subStat1_},
                               {"mnustatistic1", "&Statistics", &MDIMain::subStatistic1_}};
    for (const Switch& s : switches) {
        QAction* item = Item(view, s.name, QString::fromLatin1(s.caption));
        item->setCheckable(true);
        auto member = s.window;
        connect(item, &QAction::triggered, this, [this, item, member](bool checked) {
            if (locked_) { item->setChecked(!checked); return; }
            ViewSwitch(item, this->*member, checked);
        });
    }
    separator(view, "mnuTrenn2");
    QMenu* color = subMenu(view, "mnuColor", QStringLiteral("&Color"));
    lockedMenus_ << color;
    const QString colourCaptions[6] = {
        QStringLiteral("Background color for  Line Chart"),
        QStringLiteral("Text color for") + QString(18, QLatin1Char(' ')) + QStringLiteral("Line Chart"),
        QStringLiteral("Axis color for") + QString(18, QLatin1Char(' ')) + QStringLiteral("Line Chart"),
        QStringLiteral("Background color for  Bar Chart"),
        QStringLiteral("Text color for") + QString(18, QLatin1Char(' ')) + QStringLiteral("Bar Chart"),
        QStringLiteral("Axis color for") + QString(18, QLatin1Char(' ')) + QStringLiteral("Bar Chart"),
    };
    for (int i = 0; i < 6; ++i) {
        QAction* item = pending(Item(color, "mnuColorSub", colourCaptions[i]));
        item->setData(i);
    }

    // &Interface
    QMenu* com = topMenu("mnuCom", QStringLiteral("&Interface"));
    pending(Item(com, "mnuInterface1", QStringLiteral("Select interface")));

    // Data-&Transfer from..
    QMenu* einlese = topMenu("mnuEinlese", QStringLiteral("Data-&Transfer from.."));
    QMenu* coating = subMenu(einlese, "mnuTrenn4", QStringLiteral("&Coating Thickness Meters"));
    pending(Item(coating, "mnuKora1", QStringLiteral("&1 KORA-1 FE-B / FN-B")));
    pending(Item(coating, "mnuKora2Vantage", QStringLiteral("&2 KORA-2 Vantage")));
    pending(Item(coating, "mnuKora3_Cable", QStringLiteral("&3 KORA-3 FE-S / FN with cable connection")));
    pending(Item(coating, "mnuKora3_Radio", QStringLiteral("&4 KORA-3 FE-S / FN with Radio Control")));
    pending(Item(coating, "mnuKora2FN", QStringLiteral("&5 KORA-2 FE-S / FN")));
    pending(Item(coating, "mnuKora2QX", QStringLiteral("&6 KORA-2 A5 / A6 / A7 / A8 / A9 - QX ")));
    pending(Item(coating, "mnuKora4QX", QStringLiteral("&7 KORA-4 QX II ")));
    QMenu* field = subMenu(einlese, "mnuTrenn7", QStringLiteral("&Field Strength Meters"));
    pending(Item(field, "mnuFluxio1", QStringLiteral("&1 FLUXIO-1")));
    pending(Item(field, "mnuFluxio2", QStringLiteral("&2 FLUXIO-2")));
    pending(Item(field, "mnuFluxio3", QStringLiteral("&3 FLUXIO-3")));

    // &Online Measurement with
    QMenu* online = topMenu("mnuOnline", QStringLiteral("&Online Measurement with"));
    pending(Item(online, "mnuOnlineKora1", QStringLiteral("KORA-1 FE-B / FN-B")));
    pending(Item(online, "mnuOnlineKora2Vantage", QStringLiteral("KORA-2 -Vantage-")));
    pending(Item(online, "mnuOnlineKora3FN", QStringLiteral("KORA-3 FE / FE-S / FN")));
    pending(Item(online, "mnuOnlineFN", QStringLiteral("KORA-2 FE / FE-S / FN")));
    pending(Item(online, "mnuDisplay", QStringLiteral("KORA-2 QX")));
    pending(Item(online, "mnuOnlineFluxio3", QStringLiteral("FIELDMETER FLUXIO-3")));

    // &Calibration Data-Transfer
    QMenu* cal = topMenu("mnuKoraCal", QStringLiteral("&Calibration Data-Transfer"));
    pending(Item(cal, "mnuCalMem", QStringLiteral("&1 Save calibration data from KORA-2 QX")));
    pending(Item(cal, "mnuCalTrans", QStringLiteral("&2 Load calibration data into KORA-2 QX")));

    // &Help
    QMenu* help = topMenu("mnuHelp", QStringLiteral("&Help"));
    Route(Item(help, "mnuHelp1", QStringLiteral("&Instructions"), QKeySequence(Qt::Key_F1)), [this] { mnuHelp1_Click(); });
    Route(Item(help, "mnuInfo", QStringLiteral("I&nfo")), [this] { mnuInfo_Click(); });
    connect(help, &QMenu::aboutToShow, this, [this] {
        helpFile_ = QDir(QFile::decodeName(kalmio::ProgramFolder().c_str())).filePath(HelpFileName());
    });

    // The Color submenu is a top-level menu of the lock set but lives under View; the
    // order of the locked set is File, View, Interface, Transfer, Online, Calibration,
    // Help, Color.
    lockedMenus_.removeOne(color);
    lockedMenus_ << color;
}

void MDIMain::Route(QAction* action, std::function<void()> handler)
{
    action->setProperty(kPending, false);
    action->setEnabled(true);
    // A command runs only while the menus are free; the toolbar runs it under its own lock.
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    connect(action, &QAction::triggered, this, [this, shared] {
        if (!locked_) session_.Guard().RunExclusive(*shared);
    });
    commands_[action->objectName()] = shared;
}

void MDIMain::RegisterCommand(QAction* action, std::function<void()> handler)
{
    if (!action) return;
    Route(action, std::move(handler));
    for (QToolBar* bar : {toolbar1_, toolbar2_}) {
        if (!bar) continue;
        for (QAction* button : bar->actions())
            if (button->property("kalmioTarget").toString() == action->objectName()) button->setEnabled(true);
    }
}

QAction* MDIMain::MenuAction(const QString& name) const
{
    return findChild<QAction*>(name);
}

void MDIMain::CreateToolbars()
{
    struct Button { const char* icon; const char* tip; const char* target; };
    const Button buttons1[] = {
        {"open", "Open file", "mnuOpen"},
        {"save", "Save file as", "mnuSpeichern"},
        {"form", "Form + Tolerance Input", "mnuFormular"},
        {"print", "Print all", "mnuFilePrintFullPage"},
        {nullptr, nullptr, nullptr},
        {"word", "Copy datas + statistics into Word", "mnuWord"},
        {nullptr, nullptr, nullptr},
        {"help", "Help", "mnuHelp1"},
    };
    toolbar1_ = new QToolBar(QStringLiteral("Toolbar1"), this);
    toolbar1_->setObjectName(QStringLiteral("Toolbar1"));
    toolbar1_->setMovable(false);
    toolbar1_->setIconSize(QSize(24, 24));
    addToolBar(Qt::TopToolBarArea, toolbar1_);
    int position = 1;
    for (const Button& b : buttons1) {
        QAction* action;
        if (!b.icon) {
            action = toolbar1_->addSeparator();
        } else {
            action = toolbar1_->addAction(QIcon(QStringLiteral(":/kalmio/toolbar/%1.png").arg(QLatin1String(b.icon))),
                                          QString::fromLatin1(b.tip));
            action->setToolTip(QString::fromLatin1(b.tip));
            action->setProperty("kalmioTarget", QString::fromLatin1(b.target));
            action->setEnabled(!IsPending(MenuAction(QString::fromLatin1(b.target))));
            connect(action, &QAction::triggered, this, [this, position] { Toolbar1_ButtonClick(position); });
        }
        action->setObjectName(QStringLiteral("Toolbar1_Button%1").arg(position));
        ++position;
    }

    const Button buttons2[] = {
        {"KORA-1 Online", "KORA-1 FE-B / FN-B Online Measurement", "mnuOnlineKora1"},
        {"KORA-3 Online", "Kora-3 FE/FE-S/FN Online Measurement", "mnuOnlineKora3FN"},
        {"KORA-2 Vantage Online", "KORA-2 -Vantage- Online Measurement", "mnuOnlineKora2Vantage"},
        {"FLUXIO-3 Online", "FLUXIO-3 Online Measurement", "mnuOnlineFluxio3"},
    };
    toolbar2_ = new QToolBar(QStringLiteral("Toolbar2"), this);
    toolbar2_->setObjectName(QStringLiteral("Toolbar2"));
    toolbar2_->setMovable(false);
    toolbar2_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, toolbar2_);
    position = 1;
    for (const Button& b : buttons2) {
        QAction* action = toolbar2_->addAction(QString::fromLatin1(b.icon));
        action->setToolTip(QString::fromLatin1(b.tip));
        action->setObjectName(QStringLiteral("Toolbar2_Button%1").arg(position));
        action->setProperty("kalmioTarget", QString::fromLatin1(b.target));
        action->setEnabled(!IsPending(MenuAction(QString::fromLatin1(b.target))));
        connect(action, &QAction::triggered, this, [this, position] { Toolbar2_ButtonClick(position); });
        ++position;
    }
}

void MDIMain::RunLocked(const QString& target)
{
    MenueGesperrt();
    QAction* item = MenuAction(target);
    const auto it = commands_.find(target);
    if (item && item->isEnabled() && it != commands_.end()) session_.Guard().RunExclusive(*it->second);
}

void MDIMain::Toolbar1_ButtonClick(int position)
{
    static const char* const targets[9] = {nullptr, "mnuOpen", "mnuSpeichern", "mnuFormular",
                                           "mnuFilePrintFullPage", nullptr, "mnuWord", nullptr, "mnuHelp1"};
    if (position >= 1 && position <= 8 && targets[position]) RunLocked(QString::fromLatin1(targets[position]));
    if (toolbar1_) toolbar1_->update();
    MenueFrei();
}

void MDIMain::Toolbar2_ButtonClick(int position)
{
    static const char* const targets[5] = {nullptr, "mnuOnlineKora1", "mnuOnlineKora3FN", "mnuOnlineKora2Vantage",
                                           "mnuOnlineFluxio3"};
    if (position >= 1 && position <= 4) RunLocked(QString::fromLatin1(targets[position]));
    if (toolbar2_) toolbar2_->update();
    MenueFrei();
}

bool MDIMain::HasActiveChild() const
{
    QMdiSubWindow* current = mdiArea_->currentSubWindow();
    return current && current->isVisible();
}

void MDIMain::ApplyFileMenuRule()
{
    const bool child = HasActiveChild();
    for (const char* name : {"mnuFileSavePictureBar", "mnuFileSavePictureLine", "mnuFilePrintFullPage"}) {
        QAction* item = MenuAction(QString::fromLatin1(name));
        if (item) item->setEnabled(child && !IsPending(item));
    }
    if (QAction* print = MenuAction(QStringLiteral("mnuTrenn9"))) print->setEnabled(child);
    if (QAction* word = MenuAction(QStringLiteral("mnuWord"))) word->setEnabled(child && !IsPending(word));
}

void MDIMain::UpdateMenu()
{
    if (QAction* color = MenuAction(QStringLiteral("mnuColor"))) color->setEnabled(!locked_ && HasActiveChild());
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
    QCoreApplication::processEvents();
    UpdateMenu();
}

// ---------------------------------------------------------------- window set

QMdiSubWindow* MDIMain::AddChild(QWidget* widget)
{
    QMdiSubWindow* sub = mdiArea_->addSubWindow(widget);
    sub->setObjectName(widget->objectName() + QStringLiteral("Window"));
    sub->setWindowTitle(widget->windowTitle());
    sub->setWindowIcon(windowIcon());
    sub->hide();
    sub->installEventFilter(this);
    return sub;
}

void MDIMain::CreateChartWindows()
{
    line_ = new frmLine;
    if (line_->objectName().isEmpty()) line_->setObjectName(QStringLiteral("frmLine"));
    bar_ = new frmBar;
    if (bar_->objectName().isEmpty()) bar_->setObjectName(QStringLiteral("frmBar"));
    connect(line_, &frmLine::closedByUser, this, [this] { QTimer::singleShot(0, this, &MDIMain::UnloadResultWindows); });
    connect(bar_, &frmBar::closedByUser, this, [this] { QTimer::singleShot(0, this, &MDIMain::UnloadResultWindows); });
    // Clearing the charts checks "&Line Chart" and updates the menu state.
    ConnectChartsReset(line_, this, [this] {
        if (QAction* item = MenuAction(QStringLiteral("mnuLineSwitch"))) item->setChecked(true);
        UpdateMenu();
    });
    subLine_ = AddChild(line_);
    subBar_ = AddChild(bar_);
    feed_ = MakeChartFeed(host_, session_.Charts(), *line_, *bar_);
    // The bar selection follows the main window's own layout factor.
    SetChartLayoutFactor(*feed_, [this] { return layout_.LayoutFactor; });
    session_.ChartFeedOfWindows().SetTarget(feed_.get());
}

void MDIMain::Init_Forms()
{
    if (!stat1_) {
        stat1_ = new stat1;
        stat1_->Bind(&Workspace());
        subStat1_ = AddChild(stat1_);
        statistic1_ = new statistic1;
        statistic1_->Bind(&Workspace());
        subStatistic1_ = AddChild(statistic1_);
        CreateChartWindows();
        form_ = new frmTexteingabe1(this);
        form_->Bind(&Workspace());
        start1_ = new Start1(this);
        if (!start1_->isWindow()) start1_->setWindowFlags(start1_->windowFlags() | Qt::Window);
        start1_->installEventFilter(this);
        ConnectTransfers();
        help_ = new HelpWindow(this);
        form_->installEventFilter(this);
        help_->installEventFilter(this);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{subStat1_, subStatistic1_, subLine_, subBar_, form_, start1_})
        w->hide();
    QStringList labels;
    for (const char* label : kalmio::kHeaderLabels) labels << kalmio::gui::From1252(label);
    form_->SetLabels(labels);
    form_->Sync();
}

void MDIMain::Form_Resize()
{
    // The work area as the platform reports it, in twips: left and top, and its right and
    // bottom edges, which are its width and height when it starts at 0.
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = scr->availableGeometry();
    const double dpi = scr->logicalDotsPerInch() > 0 ? scr->logicalDotsPerInch() : 96.0;
    const double tpp = 1440.0 / dpi;
    layout_ = kalmio::gui::ComputeLayoutValues(area.left() * tpp, area.top() * tpp,
                                               (area.left() + area.width()) * tpp,
                                               (area.top() + area.height()) * tpp);
    // The frame's menus and toolbars may take more than the table allows for: the windows
    // then share the client area the frame really has, in the same proportions.
    kalmio::gui::LayoutValues values = layout_;
    // The client area the frame has with its toolbars shown (the menu lock hides them only
    // for a moment, and the frame's own layout may not have followed yet); the windows must
    // fit in it so that no scroll bars are needed.
    const int frame = 2 * mdiArea_->frameWidth();
    QSize client(width() - frame, height() - menuBar()->sizeHint().height() - frame);
    for (QToolBar* bar : {toolbar1_, toolbar2_})
        if (bar) client.rheight() -= bar->sizeHint().height();
    if (isVisible() && client.width() > 0 && client.height() > 0) {
        if (values.AvailableWidth > client.width() * tpp) {
            values.AvailableWidth = static_cast<int>(client.width() * tpp);
            values.LayoutFactor = values.AvailableWidth / 12288.0;
            if (values.LayoutFactor == 0) values.LayoutFactor = 1.0;
        }
        if (values.AvailableHeight > client.height() * tpp) values.AvailableHeight = static_cast<int>(client.height() * tpp);
    }
    const double W = values.AvailableWidth, H = values.AvailableHeight, f = values.LayoutFactor;
    auto px = [tpp](double twips) { return static_cast<int>(std::lround(twips / tpp)); };
    auto place = [](QMdiSubWindow* w, int left, int top, int width, int height) {
        w->setGeometry(left, top, std::max(width, 0), std::max(height, 0));
    };
    place(subStat1_, px(W - 2200 * f), 0, px(W / 5.6), px(H / 1.3));
    place(subStatistic1_, px(W - 2200 * f), subStat1_->height(), px(W / 5.6), px(H) - subStat1_->height());
    place(subLine_, 0, 0, px(W) - subStat1_->width(), px(H / 2));
    place(subBar_, 0, subLine_->height(), px(W) - subStat1_->width(), px(H / 2));
    // Whole pixels may add up to one more than the client area holds.
    if (isVisible() && client.isValid())
        for (QMdiSubWindow* w : {subStat1_, subStatistic1_, subLine_, subBar_})
            w->setGeometry(w->geometry().intersected(QRect(QPoint(0, 0), client)));
}

// ---------------------------------------------------------------- start and end

void MDIMain::Begin(const Options& options)
{
    helpFile_ = QDir(QFile::decodeName(kalmio::ProgramFolder().c_str())).filePath(HelpFileName());
    Init_Forms();
    Form_Resize();
    // Without a window manager "maximised" means nothing: take the work area itself.
    if (QScreen* scr = screen()) setGeometry(scr->availableGeometry());
    showMaximized();
    QCoreApplication::processEvents();
    Lese_ComPort();
    MenueGesperrt();

    // Start-up picture.
    MenueFrei();
    if (QAction* help = MenuAction(QStringLiteral("mnuHelp"))) help->setEnabled(true);
    if (options.startupPicture) {
        // The transfer window takes its own place: left 0, 8000 twips wide, 100·f from the
        // top, 6000·f high.
        const QRect area = screen()->availableGeometry();
        const double tpp = 1440.0 / (screen()->logicalDotsPerInch() > 0 ? screen()->logicalDotsPerInch() : 96.0);
        const double f = layout_.LayoutFactor;
        start1_->setGeometry(area.left(), area.top() + static_cast<int>(std::lround(100 * f / tpp)),
                             static_cast<int>(std::lround(8000 / tpp)), static_cast<int>(std::lround(6000 * f / tpp)));
        start1_->Picture3->setPixmap(QPixmap(QStringLiteral(":/kalmio/splash.png")));
        start1_->Starten();   // 2.5 s in which no command is taken
        start1_->hide();
    }
    activateWindow();
    setFocus();
    Workspace().SetOnlineActive(false);
    Workspace().SetModified(false);
    // The first layout ran before the frame had its final size.
    Form_Resize();
}

void MDIMain::Lese_ComPort()
{
    const std::filesystem::path folder = kalmio::ProgramFolder();
    if (const auto port = kalmio::ReadPortFile(folder); port && PortSupported(*port)) {
        session_.SetComPortNumber(*port);
        setWindowTitle(PortCaption(*port));
        return;
    }
    // No usable Port.txt: the user points to a port file. Cancelling or a file without a
    // usable number keeps the port there was.
    kalmio::FileDialogRequest request;
    request.Filter = "Port File (*.txt)|*.txt|";
    request.InitDir = folder.string();
    const auto chosen = host_.OpenFileDialog(request);
    if (!chosen) return;
    if (const auto port = kalmio::ReadPortFileAt(*chosen); port && PortSupported(*port)) {
        session_.SetComPortNumber(*port);
    }
}

void MDIMain::Speichere_ComPort()
{
    std::string error;
    if (!kalmio::WritePortFile(kalmio::ProgramFolder(), session_.ComPortNumber(), &error)) {
        QMessageBox::warning(this, AppTitle(), QString::fromLocal8Bit(error.c_str()));
    }
    setWindowTitle(PortCaption(session_.ComPortNumber()));
}

void MDIMain::mnuEnd_Click() { close(); }

void MDIMain::Unload()
{
    if (ended_) return;
    ended_ = true;
    ending_ = true;
    if (session_.Link().IsOpen()) session_.Link().Close();
    // The data window offers to save unsaved readings; No discards them.
    Workspace().UnloadDataWindow();
    Workspace().SetModified(false);
    for (QWidget* w : std::initializer_list<QWidget*>{form_, start1_, help_, info_})
        if (w) w->hide();
}

void MDIMain::closeEvent(QCloseEvent* event)
{
    Unload();
    event->accept();
}

bool MDIMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Hide && !ending_ &&
        (watched == form_ || watched == help_ || watched == info_ || watched == start1_)) {
        // Without a window manager nobody hands the keyboard back to the main window.
        QTimer::singleShot(0, this, [this] {
            if (!QApplication::activeWindow() && isVisible()) activateWindow();
        });
    }
    if (event->type() == QEvent::Close && !ending_) {
        if (watched == subStat1_ || watched == subStatistic1_ || watched == subLine_ || watched == subBar_) {
            // The close box of a result window unloads all four.
            event->ignore();
            UnloadResultWindows();
            return true;
        }
        if (watched == start1_ && event->spontaneous()) {
            // Closing the transfer window by its close box ends the program, once a
            // transfer it runs has stopped (the window itself takes the close as Escape).
            auto* poll = new QTimer(this);
            connect(poll, &QTimer::timeout, this, [this, poll] {
                if (transfers_ && transfers_->Transferring()) return;
                poll->deleteLater();
                mnuEnd_Click();
            });
            poll->start(50);
            return false;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void MDIMain::UnloadResultWindows()
{
    if (unloading_ || ending_) return;
    unloading_ = true;
    Workspace().UnloadDataWindow();
    // The windows' contents go with them: the readings, the statistics and the charts.
    Workspace().Reset_Statistic();
    Workspace().SetModified(false);
    for (QMdiSubWindow* w : {subStat1_, subStatistic1_, subLine_, subBar_}) w->hide();
    for (const char* name : {"mnuLineSwitch", "mnuBarSwitch", "mnustat1", "mnustatistic1"})
        if (QAction* item = MenuAction(QString::fromLatin1(name))) item->setChecked(false);
    stat1_->Sync();
    statistic1_->Sync();
    stat1_->stat1Mess()->setToolTip(QString());
    statistic1_->zeige_stat()->setToolTip(QString());

    // The chart windows are created again, empty, for their next use.
    QMdiSubWindow* oldLine = subLine_;
    QMdiSubWindow* oldBar = subBar_;
    session_.ChartFeedOfWindows().SetTarget(nullptr);
    feed_.reset();
    oldLine->removeEventFilter(this);
    oldBar->removeEventFilter(this);
    mdiArea_->removeSubWindow(oldLine);
    mdiArea_->removeSubWindow(oldBar);
    oldLine->deleteLater();
    oldBar->deleteLater();
    CreateChartWindows();
    UpdateMenu();
    unloading_ = false;
}

// ---------------------------------------------------------------- locking and the result windows

void MDIMain::MenueGesperrt()
{
    locked_ = true;
    for (QMenu* menu : lockedMenus_) menu->menuAction()->setEnabled(false);
    toolbar1_->hide();
    toolbar2_->hide();
}

void MDIMain::MenueFrei()
{
    locked_ = false;
    for (QMenu* menu : lockedMenus_) menu->menuAction()->setEnabled(true);
    toolbar1_->show();
    toolbar2_->show();
    toolbar2_->update();
    UpdateMenu();
}

void MDIMain::Open_Form()
{
    Form_Resize();
    stat1_->Sync();
    statistic1_->Sync();
    for (QMdiSubWindow* w : {subStat1_, subStatistic1_, subLine_, subBar_}) {
        w->show();
        w->widget()->show();
    }
    for (const char* name : {"mnuLineSwitch", "mnuBarSwitch", "mnustat1", "mnustatistic1"})
        if (QAction* item = MenuAction(QString::fromLatin1(name))) item->setChecked(true);
    UpdateMenu();
}

void MDIMain::Close_Form()
{
    for (QWidget* w : std::initializer_list<QWidget*>{subStat1_, subStatistic1_, subLine_, subBar_, form_})
        if (w) w->hide();
    for (const char* name : {"mnuLineSwitch", "mnuBarSwitch", "mnustat1", "mnustatistic1"})
        if (QAction* item = MenuAction(QString::fromLatin1(name))) item->setChecked(false);
    if (stat1_) stat1_->stat1Mess()->setToolTip(QString());
    if (statistic1_) statistic1_->zeige_stat()->setToolTip(QString());
    UpdateMenu();
}

void MDIMain::ReportError(long number, const QString& description, const QString& procName)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error!") + QStringLiteral(" - ") + AppTitle(),
                    QStringLiteral("Error: %1\n%2\nProcName: %3").arg(number).arg(description, procName),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// ---------------------------------------------------------------- views

void MDIMain::LinesChanged() { if (stat1_) stat1_->MarkDirty(); }
void MDIMain::StatisticsChanged() { if (statistic1_) statistic1_->MarkDirty(); }
void MDIMain::HeaderChanged() { if (form_) form_->Sync(); }

void MDIMain::SetFileToolTip(const QString& path)
{
    if (stat1_) stat1_->stat1Mess()->setToolTip(path);
    if (statistic1_) statistic1_->zeige_stat()->setToolTip(path);
}

void MDIMain::FocusDataWindow()
{
    if (!subStat1_ || !subStat1_->isVisible()) return;
    mdiArea_->setActiveSubWindow(subStat1_);
    stat1_->stat1Mess()->setFocus();
}

void MDIMain::FocusMainWindow()
{
    activateWindow();
    setFocus();
}

// ---------------------------------------------------------------- commands

void MDIMain::mnuFormular_Click()
{
    form_->Sync();
    form_->show();
    form_->raise();
    form_->activateWindow();
}

void MDIMain::mnuHelp1_Click()
{
    helpFile_ = QDir(QFile::decodeName(kalmio::ProgramFolder().c_str())).filePath(HelpFileName());
    help_->ShowFile(helpFile_);
}

void MDIMain::mnuInfo_Click()
{
    if (!info_) {
        info_ = new frmInfo1(this);
        info_->installEventFilter(this);
    }
    info_->show();
    info_->raise();
    info_->activateWindow();
}

// The "Data-&Transfer from.." entries run their transfers on the session's serial link,
// with the transfer window as their view.
void MDIMain::ConnectTransfers()
{
    transfers_ = std::make_unique<kalmio::gui::TransferCommands>(session_, *start1_, clock_);
    transfers_->Connect([this](const QString& name) { return MenuAction(name); },
                        [this](QAction* item, std::function<void()> handler) { RegisterCommand(item, std::move(handler)); });
}
