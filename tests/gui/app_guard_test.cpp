// One command at a time, and no readings lost on closing: a transfer against an instrument
// on a pseudo-terminal that sends three readings and then stays silent, with every other
// way into a command tried meanwhile; the save question with Cancel; the layout after a
// resize; the transfer window and message boxes as a new user sees them.

#include <QAction>
#include <QFile>
#include <QLabel>
#include "gui/data/ReadingList.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <csignal>
#include <functional>

#include "PtyInstrument.h"
#include "app_test_support.h"
#include "core/ProgramFolder.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"
#include "gui/app/TerminationWatch.h"
#include "gui/data/frmTexteingabe1.h"
#include "gui/data/stat1.h"
#include "gui/data/statistic1.h"
#include "gui/serial/Start1.h"

namespace {


// A KORA-1 that answers the request with three readings and never sends "End".
void PlaySilentAfterThree(kalmio::test::PtyInstrument& pty)
{
    // Plays the reply once, on the request only; afterwards the pseudo-terminal stays silent. A
    // transfer against it therefore keeps running until it is stopped or the window closes, which
    // the tests use to act on it mid-run.
    pty.Play(kalmio::test::PtyInstrument::AnswerOnce(
        std::string(kalmio::kRequestCommand),
        "HOLTAR-SENSOR\r\n   1:      0.82 ym FE\r\n   2:      0.91 ym FE\r\n   3:      1.25 ym FE\r\n"));
}

// The program on COM4 with that instrument, its main window shown.
struct SilentAfterThreeRig {
    // Declared before app: members are built in declaration order, and app's initializer calls
    // PlayOnCom4(instrument). The pseudo-terminal must exist first, and it is also destroyed after
    // the application.
    kalmio::test::PtyInstrument instrument;
    KalmioApplication app;
    // A reference into app, so it can only be bound after app is built.
    MDIMain& main;
    // Queued answers for message boxes and file dialogs; each test pushes them with Box or File
    // before the dialog that takes them opens.
    DialogAnswerer answers;

    SilentAfterThreeRig() : app(PlayOnCom4(instrument)), main(app.Main())
    {
        main.Begin(MDIMain::Options{false});
        main.show();
    }

private:
    // Runs as an argument to app's constructor, before the application exists. It starts the
    // playback and points KALMIO_COM4 at the pty's slave path, so the program's COM4 opens the
    // pseudo-terminal.
    static std::unique_ptr<kalmio::SerialLink> PlayOnCom4(kalmio::test::PtyInstrument& pty)
    {
        PlaySilentAfterThree(pty);
        qputenv("KALMIO_COM4", QByteArray::fromStdString(pty.SlavePath()));
        return nullptr;  // the serial port over QSerialPort
    }
};

// Contents of mes/three.mes: a few blank lines, then three numbered readings (10.0, 12.0, 14.0).
// Opening it gives the three lines the save-question tests count.
QByteArray MesFile()
{
    return "\r\n\r\n\r\n1: 10.0 \xB5m\r\n2: 12.0 \xB5m\r\n3: 14.0 \xB5m\r\n\r\n";
}

// True only when all four result windows (data, statistics, line and bar) are visible at once.
bool ResultWindowsVisible(MDIMain& main)
{
    return main.DataSub()->isVisible() && main.StatisticsSub()->isVisible() && main.LineSub()->isVisible() &&
           main.BarSub()->isVisible();
}

}  // namespace

// home_ lives for the whole test case, so the mes file written in initTestCase stays available to
// every test that opens it.
class AppGuardTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

    QString Home() const { return home_.path(); }

private slots:
    // QFile does not create folders, so writing mes/three.mes only succeeds if UseProgramFolder
    // has set up the mes folder inside home_.
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error, 4), qPrintable(error));
        QFile mes(home_.filePath(QStringLiteral("mes/three.mes")));
        QVERIFY(mes.open(QIODevice::WriteOnly));
        mes.write(MesFile());
    }

    // Starts a transfer that hangs after three readings and, during it, fires every way into a
    // command the window offers. None of them may start anything; a stop request then ends the
    // transfer with the three readings kept.
    void noSecondCommandWhileATransferRuns()
    {
        SilentAfterThreeRig rig;
        KalmioApplication& app = rig.app;
        MDIMain& main = rig.main;
        DialogAnswerer& answers = rig.answers;
        // A copied reading makes "Insert Measurement" usable.
        main.Workspace().SetTransferText("HOLTAR-SENSOR\r\n   1:  5.0 ym\r\n   2:  6.0 ym\r\n");
        // Evaluating the text fills the data list, so a row can be selected and copied.
        main.Workspace().Auswerten();
        main.DataWindow()->stat1Mess()->setCurrentRow(0);
        // Answers the box the copy shows.
        answers.Box(QMessageBox::Ok);
        main.DataWindow()->mnuCopy()->trigger();
        QVERIFY(main.DataWindow()->mnuInsert()->isEnabled());
        main.Workspace().SetModified(false);  // no save question before the transfer

        QStringList started;
        bool lockedMeanwhile = false;
        QMdiSubWindow* line = nullptr;
        // Fires once on the window thread, 800 ms after the test returns to the event loop, while
        // the transfer command is still running.
        QTimer::singleShot(800, &main, [&] {
            lockedMeanwhile = main.Locked();
            line = main.LineSub();
            // Snapshots taken before any entry fires, so each check compares against the state as
            // it was before the trigger.
            const std::size_t lines = main.Workspace().Set().Lines.size();
            frmTexteingabe1* form = main.HeaderForm();
            QAction* datas = main.MenuAction(QStringLiteral("mnustat1"));
            const bool datasChecked = datas->isChecked();
            // Each entry pairs one way into a command with a check that it took effect; the name
            // goes into started whenever the check comes out true.
            struct Entry {
                const char* name;
                std::function<void()> trigger;
                std::function<bool()> started;
            };
            const Entry entries[] = {
                {"menu item", [&] { main.MenuAction(QStringLiteral("mnuFormular"))->trigger(); },
                 [&] { return form->isVisible(); }},
                {"toolbar button", [&] { main.Toolbar1()->actions().at(2)->trigger(); },
                 [&] { return form->isVisible(); }},
                {"shortcut", [&] { QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier); },
                 [&] { return !answers.fileDialogs.isEmpty(); }},
                {"popup menu", [&] { main.DataWindow()->mnuInsert()->trigger(); },
                 [&] { return main.Workspace().Set().Lines.size() != lines; }},
                {"popup key", [&] { QTest::keyClick(main.DataWindow()->stat1Mess(), Qt::Key_Insert, Qt::ShiftModifier); },
                 [&] { return main.Workspace().Set().Lines.size() != lines; }},
                {"context menu", [&] { emit main.DataWindow()->stat1Mess()->customContextMenuRequested(QPoint(2, 2)); },
                 [&] { return main.DataWindow()->mnuData()->isVisible(); }},
                {"view switch", [&] { datas->trigger(); },
                 [&] { return datas->isChecked() != datasChecked || main.DataSub()->isVisible(); }},
                {"header OK", [&] { form->show(); QTest::mouseClick(form->cmdOK(), Qt::LeftButton); },
                 [&] { const bool refused = form->isVisible(); form->hide(); return !refused; }},
                {"result window close", [&] { main.DataSub()->close(); },
                 [&] { return main.LineSub() != line || !answers.boxes.empty(); }},
            };
            // Emptied so that any box seen afterwards was raised by an entry; the
            // result-window-close check counts any box at all as a start.
            answers.boxes.clear();
            for (const Entry& e : entries) {
                e.trigger();
                // Lets the trigger's queued effects, such as a shown form or popup, happen before
                // the check.
                QCoreApplication::processEvents();
                if (e.started()) started << QString::fromLatin1(e.name);
            }
            // Asks the transfer to stop from the window thread; it then ends with the readings
            // received so far.
            app.Session().Clock().RequestStop();
        });
        // The reception the stop cuts off is said to be a part.
        answers.Box(QMessageBox::Ok);
        // Starts the transfer; WaitForCommandEnd then waits for the command to finish.
        main.MenuAction(QStringLiteral("mnuKora1"))->trigger();
        QVERIFY(WaitForCommandEnd());
        QVERIFY(lockedMeanwhile);
        QVERIFY2(started.isEmpty(), qPrintable(started.join(QStringLiteral(", "))));
        QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QStringLiteral(" / "))));
        // Only the cancel notice appeared; none of the entries raised a box.
        QCOMPARE(answers.boxes.size(), std::size_t{1});
        QCOMPARE(answers.boxes[0].text, QStringLiteral("The transfer was cancelled: 3 readings were received."));
        // The readings that came are evaluated, and the menus are free once the transfer is over.
        QCOMPARE(main.Workspace().Set().Lines.size(), std::size_t{3});
        QVERIFY(!main.Locked());
        QVERIFY(!app.Session().Guard().Running());
        // With the flag cleared, closing the window at the end raises no save question.
        main.Workspace().SetModified(false);
    }

    // Evaluation run inside a command must not free the menus while that command is still running;
    // they become free only once the command itself returns.
    void anEvaluationInsideACommandKeepsTheMenusLocked()
    {
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        bool lockedAfterEvaluation = false;
        // A command of its own: every entry of the menus carries a real command now.
        auto* command = new QAction(&main);
        command->setObjectName(QStringLiteral("evaluatingCommand"));
        main.RegisterCommand(command, [&] {
            main.MenueGesperrt();
            main.Workspace().SetTransferText("HOLTAR-SENSOR\r\n   1:  5.0 ym\r\n   2:  6.0 ym\r\n");
            main.Workspace().Auswerten();   // frees the menus at its end
            // Taken inside the command, after the evaluation, so it sees the state the evaluation
            // leaves while the command still runs.
            lockedAfterEvaluation = main.Locked() && !main.MenuAction(QStringLiteral("mnuDatei"))->isEnabled();
        });
        command->trigger();
        QVERIFY(lockedAfterEvaluation);
        // Once trigger returns, the command is over and the menus are free again.
        QVERIFY(!main.Locked());
        QVERIFY(main.MenuAction(QStringLiteral("mnuDatei"))->isEnabled());
        main.Workspace().SetModified(false);
    }

    // Closing the main window during a transfer stops the transfer first. Right after close the
    // window is still visible and the command still holds the guard. Only after the transfer has
    // ended and closed the link does the close go on to the save question, where Cancel keeps
    // everything.
    void closingTheMainWindowEndsTheTransferFirst()
    {
        SilentAfterThreeRig rig;
        KalmioApplication& app = rig.app;
        MDIMain& main = rig.main;
        DialogAnswerer& answers = rig.answers;
        bool runningAfterClose = false, visibleAfterClose = false;
        QTimer::singleShot(800, &main, [&] {
            main.close();
            // The transfer is asked to end; it still has the port until it has.
            runningAfterClose = app.Commands().Busy() && app.Session().Guard().Running();
            visibleAfterClose = main.isVisible();
        });
        answers.Box(QMessageBox::Ok);       // the cut reception is said to be a part
        // The second queued answer goes to the save question that follows the transfer.
        answers.Box(QMessageBox::Cancel);
        main.MenuAction(QStringLiteral("mnuKora1"))->trigger();
        QVERIFY(WaitForCommandEnd());
        QVERIFY(runningAfterClose);
        QVERIFY(visibleAfterClose);
        // The transfer let go of the port when it ended.
        QVERIFY(!app.Session().Link().IsOpen());
        QCOMPARE(main.Workspace().Set().Lines.size(), std::size_t{3});
        // Then the close goes on: the readings are offered for saving; Cancel keeps them.
        QTRY_VERIFY(answers.Done());
        QCOMPARE(answers.boxes.size(), std::size_t{2});
        QCOMPARE(answers.boxes[0].text, QStringLiteral("The transfer was cancelled: 3 readings were received."));
        QCOMPARE(answers.boxes[1].text, QStringLiteral("Do you wish to save your measurements ?"));
        QCOMPARE(answers.boxes[1].title, QStringLiteral("SAVE"));
        QCOMPARE(answers.boxes[1].buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QVERIFY(main.isVisible());
        QVERIFY(ResultWindowsVisible(main));
        QCOMPARE(main.Workspace().Set().Lines.size(), std::size_t{3});
        QVERIFY(main.Workspace().Set().Modified);
        QVERIFY(answers.unexpected.isEmpty());
        main.Workspace().SetModified(false);
    }

    // Four rows: the close is made on either a result window or the main window, and the save
    // question is cancelled either directly or by answering Yes and then cancelling the file
    // dialog.
    void aCancelledSaveQuestionKeepsWindowsAndReadings_data()
    {
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<bool>("saveCancelled");   // Yes, then the save dialog cancelled
        QTest::newRow("result window, Cancel") << false << false;
        QTest::newRow("result window, save cancelled") << false << true;
        QTest::newRow("main window, Cancel") << true << false;
        QTest::newRow("main window, save cancelled") << true << true;
    }
    // Opens three.mes, marks it modified and closes. Whichever way the save question is cancelled,
    // no window closes, all three readings stay listed and the set is still modified.
    void aCancelledSaveQuestionKeepsWindowsAndReadings()
    {
        QFETCH(bool, mainWindow);
        QFETCH(bool, saveCancelled);
        KalmioApplication app;
        MDIMain& main = app.Main();
        DialogAnswerer answers;
        main.Begin(MDIMain::Options{false});
        main.show();
        answers.File(Home() + QStringLiteral("/mes/three.mes"));
        main.MenuAction(QStringLiteral("mnuOpen"))->trigger();
        QVERIFY(ResultWindowsVisible(main));
        main.Workspace().SetModified(true);
        if (saveCancelled) {
            answers.Box(QMessageBox::Yes);
            // An empty path is the answer given to the save dialog.
            answers.File(QString());
        } else {
            answers.Box(QMessageBox::Cancel);
        }
        if (mainWindow) main.close();
        else main.StatisticsSub()->close();
        // Lets the close and its question run to the end before the checks.
        QCoreApplication::processEvents();
        QVERIFY(answers.Done());
        QVERIFY(answers.unexpected.isEmpty());
        // The last box seen is the save question, titled SAVE.
        QCOMPARE(answers.boxes.back().title, QStringLiteral("SAVE"));
        QVERIFY(main.isVisible());
        QVERIFY(ResultWindowsVisible(main));
        QCOMPARE(main.Workspace().Set().Lines.size(), std::size_t{3});
        // The data list still shows all three rows, not only the stored set.
        QCOMPARE(main.DataWindow()->stat1Mess()->count(), 3);
        QVERIFY(main.Workspace().Set().Modified);
        main.Workspace().SetModified(false);
    }

    // A logout or a kill while the save question is open: the question is cancelled, the
    // unsaved readings go to a recovery file, and the window closes without asking.
    void terminationSignalKeepsUnsavedReadings()
    {
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        main.show();
        // Watches for termination signals on behalf of app and emits ended once it has dealt with
        // one.
        TerminationWatch watch(app);
        QSignalSpy ended(&watch, &TerminationWatch::ended);
        main.Workspace().SetTransferText("HOLTAR-SENSOR\r\n   1:  5.0 ym\r\n   2:  6.5 ym\r\n");
        main.Workspace().Auswerten();
        main.Workspace().SetModified(true);
        // Raised on the process 300 ms later, while the save question opened by the Open command
        // is up.
        QTimer::singleShot(300, [] { ::raise(SIGTERM); });
        main.MenuAction(QStringLiteral("mnuOpen"))->trigger();  // asks; the signal cancels the question
        // ended may already have fired while the trigger was still inside the question; otherwise
        // wait up to 5 s.
        QVERIFY(ended.count() == 1 || ended.wait(5000));
        QVERIFY(!main.isVisible());
        QFile recovered(watch.RecoveredFile());
        QVERIFY2(recovered.open(QIODevice::ReadOnly), qPrintable(watch.RecoveredFile()));
        const QByteArray bytes = recovered.readAll();
        // Both readings are found in the recovery file in the same form a mes file uses.
        QVERIFY(bytes.contains("1: 5.0 \xB5m"));
        QVERIFY(bytes.contains("2: 6.5 \xB5m"));
        // Writing the recovery file clears the modified flag, so nothing is left unsaved.
        QVERIFY(!main.Workspace().Set().Modified);
    }

    // Two rows. With nothing unsaved, the signal comes while the transfer receives. With unsaved
    // readings, the transfer first asks to save them, and the signal comes while that question is
    // open.
    void terminationSignalDuringATransferKeepsTheReadings_data()
    {
        QTest::addColumn<bool>("unsavedBefore");   // the transfer asks to save them first
        QTest::newRow("while receiving") << false;
        QTest::newRow("while its save question is open") << true;
    }
    // A logout or a kill while a transfer runs on the command thread: the transfer is
    // stopped, or its question cancelled; once it has ended, the unsaved readings go to a
    // recovery file and the window closes without asking.
    void terminationSignalDuringATransferKeepsTheReadings()
    {
        QFETCH(bool, unsavedBefore);
        kalmio::test::PtyInstrument instrument;
        // Set up before app is constructed, so the program's COM4 opens the pseudo-terminal.
        PlaySilentAfterThree(instrument);
        qputenv("KALMIO_COM4", QByteArray::fromStdString(instrument.SlavePath()));
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        main.show();
        TerminationWatch watch(app);
        QSignalSpy ended(&watch, &TerminationWatch::ended);
        if (unsavedBefore) {
            main.Workspace().SetTransferText("HOLTAR-SENSOR\r\n   1:  5.0 ym\r\n   2:  6.5 ym\r\n");
            main.Workspace().Auswerten();
            main.Workspace().SetModified(true);
        }
        bool questionOpen = false, runningAtSignal = false;
        // The earlier time catches the save question the transfer asks first; the later one falls
        // while the transfer is receiving.
        QTimer::singleShot(unsavedBefore ? 300 : 800, &main, [&] {
            // A modal widget open at the moment of the signal shows the question was up.
            questionOpen = QApplication::activeModalWidget() != nullptr;
            runningAtSignal = app.Commands().Busy();
            ::raise(SIGTERM);
        });
        main.MenuAction(QStringLiteral("mnuKora1"))->trigger();
        // The wait is longer here because the watch ends only after the transfer has stopped.
        QVERIFY(ended.count() == 1 || ended.wait(10000));
        QVERIFY(runningAtSignal);
        QCOMPARE(questionOpen, unsavedBefore);
        QVERIFY(!app.Commands().Busy());
        QVERIFY(!main.isVisible());
        QFile recovered(watch.RecoveredFile());
        QVERIFY2(recovered.open(QIODevice::ReadOnly), qPrintable(watch.RecoveredFile()));
        const QByteArray bytes = recovered.readAll();
        if (unsavedBefore) {
            // Cancelled, the transfer took nothing: the readings there were are kept.
            QVERIFY2(bytes.contains("1: 5.0 \xB5m") && bytes.contains("2: 6.5 \xB5m"), bytes.constData());
            // No third reading: with its question cancelled, the transfer received nothing.
            QVERIFY(!bytes.contains("3: "));
        } else {
            // What arrived before the stop was evaluated and kept.
            QVERIFY2(bytes.contains("1: 0.8 \xB5m") && bytes.contains("2: 0.9 \xB5m") && bytes.contains("3: 1.3 \xB5m"),
                     bytes.constData());
        }
        QVERIFY(!main.Workspace().Set().Modified);
    }

    // Opens three.mes, sets two header fields and applies them, then resizes to 1024×700, to
    // 640×480 and back. At each size the four result windows must lie inside the MDI client area,
    // with the data window at the right and the line chart meeting it.
    void resultWindowsFollowAResize()
    {
        KalmioApplication app;
        MDIMain& main = app.Main();
        DialogAnswerer answers;
        main.Begin(MDIMain::Options{false});
        answers.File(Home() + QStringLiteral("/mes/three.mes"));
        main.MenuAction(QStringLiteral("mnuOpen"))->trigger();
        // Tolerances make the statistics text its longest.
        main.Workspace().SetHeaderField(6, "9");
        main.Workspace().SetHeaderField(7, "15");
        main.Workspace().HeaderOK();
        // Confirms the premise: without the "Tol.>:" line, the scroll checks below would test a
        // shorter text.
        QVERIFY(main.Workspace().Set().Statistics.StatisticsText.find("Tol.>:") != std::string::npos);
        for (const QSize size : {QSize(1024, 700), QSize(640, 480), QSize(1024, 700)}) {
            // showNormal leaves any maximized state so resize takes effect; QTRY_COMPARE then
            // waits until the window really has the size.
            main.showNormal();
            main.resize(size);
            QCoreApplication::processEvents();
            QTRY_COMPARE(main.size(), size);
            // The client area starts at the viewport's origin, in the same coordinates as the
            // sub-windows' geometry.
            const QRect client(QPoint(0, 0), main.MdiArea()->maximumViewportSize());
            for (QMdiSubWindow* w : {main.DataSub(), main.StatisticsSub(), main.LineSub(), main.BarSub()})
                QVERIFY2(client.contains(w->geometry()), qPrintable(w->objectName()));
            // The right column reaches the client area's right edge; the charts fill the left.
            // (up to the work area, where the frame is larger than the screen; the layout
            // leaves 100 twips free)
            const int right = std::min(client.right(), main.screen()->availableGeometry().width() - 1);
            // Allows 10 px of slack for the free margin the layout leaves.
            QVERIFY2(main.DataSub()->geometry().right() >= right - 10,
                     qPrintable(QStringLiteral("%1 < %2").arg(main.DataSub()->geometry().right()).arg(right)));
            // The line chart's right edge plus one meets the data window's left edge within 1 px;
            // for example, right 511 meets left 512.
            QVERIFY(qAbs(main.LineSub()->geometry().right() + 1 - main.DataSub()->geometry().left()) <= 1);
            // At 1024×700 the statistics text shows whole: nothing to scroll.
            if (size.width() >= 1024) {
                // A scroll bar maximum of 0 means there is no range to scroll.
                QTRY_COMPARE(main.StatisticsWindow()->zeige_stat()->verticalScrollBar()->maximum(), 0);
                QTRY_COMPARE(main.StatisticsWindow()->zeige_stat()->horizontalScrollBar()->maximum(), 0);
            }
        }
        main.Workspace().SetModified(false);
    }

    // Placed far off-screen at (-400, 5000) with a four-line instruction. Shown as the transfer
    // window, it must come fully inside the screen's available area, show the Esc hint and fit the
    // instruction without a vertical scroll range.
    void transferWindowIsOnScreenAndTellsHowToCancel()
    {
        Start1 window;
        window.move(-400, 5000);
        window.SetInstruction("Start the transfer at the instrument now. The data are read in as they come, line "
                              "after line, until the printout ends.\r\nSecond line\r\nThird line\r\nFourth line");
        window.ShowTransferWindow();
        QCoreApplication::processEvents();
        QVERIFY(window.EscHint->isVisible());
        QCOMPARE(window.EscHint->text(), QStringLiteral("Esc cancels the transfer"));
        // On failure, prints the frame's position and size.
        QVERIFY2(window.screen()->availableGeometry().contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(window.frameGeometry().x()).arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width()).arg(window.frameGeometry().height())));
        // The instruction shows whole.
        QCOMPARE(window.WarnText2->verticalScrollBar()->maximum(), 0);
    }

    // A box with a short text and a longer title must be at least 100 px wider than the title
    // measured in the MDI title-bar font.
    void messageBoxShowsItsWholeTitle()
    {
        QtHost host;
        int width = 0, titleWidth = 0;
        QTimer poll;
        // Polls every 5 ms for the modal box MessageBox opens, measures it, then clicks Ok so
        // MessageBox returns.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                width = box->width();
                titleWidth = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle());
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(5);
        host.MessageBox("The read-in data is faulty !", "Data conversion error !", kalmio::MsgIcon::Exclamation,
                        kalmio::MsgButtons::Ok);
        QVERIFY(titleWidth > 0);
        // The frame's icon and buttons need room beside the title.
        QVERIFY2(width >= titleWidth + 100, qPrintable(QStringLiteral("%1 < %2 + 100").arg(width).arg(titleWidth)));
    }

    // SetUpProgramFolder must report the system's reason. A plain file and a path below it both
    // give "Not a directory"; a folder without write permission gives "Cannot use" together with
    // "Permission denied".
    void programFolderMessagesGiveTheReason()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("plain")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString error;
        QVERIFY(!kalmio::gui::SetUpProgramFolder(QFile::encodeName(dir.filePath(QStringLiteral("plain"))).toStdString(), &error));
        QVERIFY2(error.contains(QStringLiteral("Not a directory")), qPrintable(error));
        QVERIFY(!kalmio::gui::SetUpProgramFolder(QFile::encodeName(dir.filePath(QStringLiteral("plain/sub"))).toStdString(), &error));
        QVERIFY2(error.contains(QStringLiteral("Not a directory")), qPrintable(error));
        // Root is not held back by folder permissions, so the locked case only runs for other
        // users.
        if (::geteuid() != 0) {
            const QString locked = dir.filePath(QStringLiteral("locked"));
            QVERIFY(QDir().mkdir(locked));
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
            const bool ok = kalmio::gui::SetUpProgramFolder(QFile::encodeName(locked).toStdString(), &error);
            // Permissions are restored before the checks, so QTemporaryDir can still remove the
            // folder if a QVERIFY fails.
            QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QVERIFY(!ok);
            QVERIFY2(error.contains(QStringLiteral("Cannot use")) && error.contains(QStringLiteral("Permission denied")),
                     qPrintable(error));
        }
    }
};

QTEST_MAIN(AppGuardTest)
#include "app_guard_test.moc"
