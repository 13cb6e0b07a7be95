// While a command runs — a transfer, an online run, a calibration save waiting in its
// dialog — every menu entry, toolbar button, shortcut and window close is tried, and
// nothing starts: re-entry is impossible by construction, not by convention.

#include <QAction>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <functional>
#include <memory>
#include <set>

#include "PtyInstrument.h"
#include "app_test_support.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/app/Application.h"
#include "gui/app/CommandThread.h"
#include "gui/app/MDIMain.h"
#include "gui/calibration/frmKoraCal1.h"
#include "gui/online/Online1.h"
#include "gui/online/OnlineCommands.h"
#include "gui/serial/Start1.h"
#include "sim/InstrumentModel.h"
#include "sim/SimulatedLink.h"

namespace {

// Every entry of the menu tree, submenus included (separators and submenu titles left out).
void CollectMenuEntries(QMenu* menu, QList<QAction*>& into)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        if (QMenu* sub = action->menu()) CollectMenuEntries(sub, into);
        else into << action;
    }
}

QSet<QWidget*> VisibleWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) shown.insert(w);
    return shown;
}

QString Describe(QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName() +
           QLatin1String(" \"") + w->windowTitle() + QLatin1Char('"');
}

// Tries every way into a command while one runs. Returns what started (empty: nothing).
QStringList TryEverything(KalmioApplication& app, DialogAnswerer& answers, int& tried)
{
    tried = 0;
    MDIMain& main = app.Main();
    const long entered = app.Session().Guard().Entered();
    const QSet<QWidget*> before = VisibleWindows();
    QStringList started;
    auto check = [&](const QString& what) {
        ++tried;
        QCoreApplication::processEvents();
        if (app.Session().Guard().Entered() != entered) started << what + QStringLiteral(" entered the guard");
        for (QWidget* w : VisibleWindows() - before) started << what + QStringLiteral(" showed ") + Describe(w);
        if (!app.Commands().Busy()) started << what + QStringLiteral(" ended the running command");
    };

    QList<QAction*> entries;
    for (QAction* top : main.menuBar()->actions())
        if (top->menu()) CollectMenuEntries(top->menu(), entries);
    for (QAction* item : entries) {
        // Past the menus' own lock: the click as a disabled item would never deliver it.
        emit item->triggered(item->isChecked());
        check(QStringLiteral("menu entry ") + item->objectName());
    }
    for (QToolBar* bar : {main.Toolbar1(), main.Toolbar2()})
        for (QAction* button : bar->actions()) {
            if (button->isSeparator()) continue;
            emit button->triggered(false);
            check(QStringLiteral("toolbar button ") + button->objectName());
        }
    for (QAction* item : entries)
        for (const QKeySequence& key : item->shortcuts()) {
            QTest::keySequence(&main, key);
            check(QStringLiteral("shortcut ") + key.toString());
        }
    for (QMdiSubWindow* result : {main.DataSub(), main.StatisticsSub(), main.LineSub(), main.BarSub()}) {
        const QString name = result->widget()->objectName();
        result->close();
        check(QStringLiteral("closing ") + name);
    }
    if (!answers.unexpected.isEmpty()) started << QStringLiteral("dialogs: ") + answers.unexpected.join(QStringLiteral(" / "));
    return started;
}

// A KORA-2 QX on an in-process line: the calibration commands talk to it.
struct Kora2Qx {
    Kora2Qx()
    {
        model = std::make_unique<kalmio::sim::InstrumentModel>(*kalmio::FindInstrumentFamily("kora2-qx"), std::string(),
                                                               kalmio::sim::ModelOptions{});
        clock.start();
    }
    std::unique_ptr<kalmio::SerialLink> Link()
    {
        return std::make_unique<kalmio::sim::SimulatedLink>(*model, [this] { return clock.elapsed(); });
    }
    std::unique_ptr<kalmio::sim::InstrumentModel> model;
    QElapsedTimer clock;
};

}  // namespace

class AppReentryTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error, 4), qPrintable(error));
    }

    void nothingStartsWhileATransferRuns()
    {
        // An instrument that never answers: the transfer waits for its printout.
        kalmio::test::PtyInstrument silent;
        qputenv("KALMIO_COM4", QByteArray::fromStdString(silent.SlavePath()));
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        main.show();
        DialogAnswerer answers;
        main.MenuAction(QStringLiteral("mnuKora1"))->trigger();
        // The menus lock once the port is open and the transfer waits for the printout.
        QTRY_VERIFY(main.Locked() || !app.Commands().Busy());
        QVERIFY(app.Commands().Busy());

        int tried = 0;
        const QStringList started = TryEverything(app, answers, tried);
        QVERIFY2(started.isEmpty(), qPrintable(started.join(QLatin1Char('\n'))));
        QVERIFY2(tried > 60, qPrintable(QString::number(tried)));

        answers.okOtherBoxes = true;
        app.Session().Clock().RequestStop();   // as Escape does
        QVERIFY(WaitForCommandEnd());
        QVERIFY(!main.Locked());
        QVERIFY(!app.Session().Link().IsOpen());   // the command has ended: the session is the window's
    }

    void nothingStartsWhileAnOnlineRunRuns()
    {
        kalmio::test::PtyInstrument silent;
        qputenv("KALMIO_COM4", QByteArray::fromStdString(silent.SlavePath()));
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        main.show();
        DialogAnswerer answers;
        auto* online = main.findChild<kalmio::gui::OnlineCommands*>(QStringLiteral("OnlineCommands"));
        QVERIFY(online);
        online->Measurement().StartDelayMs = 0;
        main.MenuAction(QStringLiteral("mnuOnlineKora3FN"))->trigger();
        QTRY_VERIFY(online->Window().isVisible() || !app.Commands().Busy());
        QVERIFY(app.Commands().Busy());

        int tried = 0;
        const QStringList started = TryEverything(app, answers, tried);
        QVERIFY2(started.isEmpty(), qPrintable(started.join(QLatin1Char('\n'))));
        QVERIFY2(tried > 60, qPrintable(QString::number(tried)));

        // The online window's own close is a request to the run: the run ends, nothing else.
        const long entered = app.Session().Guard().Entered();
        answers.okOtherBoxes = true;
        online->Window().close();
        QVERIFY(WaitForCommandEnd());
        QCOMPARE(app.Session().Guard().Entered(), entered);
        QVERIFY(!main.Locked());
    }

    void nothingStartsWhileTheCalibrationSaveWaitsInItsDialog()
    {
        Kora2Qx instrument;
        KalmioApplication app(instrument.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        main.show();
        DialogAnswerer answers;
        main.MenuAction(QStringLiteral("mnuCalMem"))->trigger();
        auto* dialog = main.findChild<frmKoraCal1*>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->AwaitingSaveAnswer() || !app.Commands().Busy());
        QVERIFY(app.Commands().Busy());
        QVERIFY(main.Locked());

        int tried = 0;
        const QStringList started = TryEverything(app, answers, tried);
        QVERIFY2(started.isEmpty(), qPrintable(started.join(QLatin1Char('\n'))));
        QVERIFY2(tried > 60, qPrintable(QString::number(tried)));

        // Closing the main window answers the waiting dialog as Cancel; the window closes
        // once the save has ended, and no file was written.
        main.close();
        QVERIFY(WaitForCommandEnd());
        QTRY_VERIFY(!main.isVisible());
        QVERIFY(QDir(home_.filePath(QStringLiteral("cal"))).entryList({QStringLiteral("*.cal")}, QDir::Files).isEmpty());
    }
};

QTEST_MAIN(AppReentryTest)
#include "app_reentry_test.moc"
