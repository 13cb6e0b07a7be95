// The two entries of "&Calibration Data-Transfer" in the main window, against the KORA-2 QX
// model in-process: the instrument check, the save dialog and its file, the load with its
// header lines and backup, and the ways the dialog is left (buttons, Escape, close box).

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QStatusBar>
#include <QtTest>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <memory>

#include "app_test_support.h"
#include "core/calibration/CalibrationCommands.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/calibration/CalibrationMenu.h"
#include "gui/calibration/frmKoraCal1.h"
#include "sim/InstrumentModel.h"
#include "sim/SimulatedLink.h"

namespace {

// The instrument: a KORA-2 QX whose slots hold recognisable values (slot 1 in use or not),
// or one that is switched off.
struct Instrument {
    // Tests the two calibration menu entries of the main window against an instrument model
    // simulated in-process. Instrument builds the model with recognisable slot values, can make it
    // silent or stall, and hands out simulated links timed by its own clock. Each test builds a
    // KalmioApplication over such a link, begins the main window, and triggers an entry by object
    // name. It answers dialogs through DialogAnswerer or timers and waits for the command to end.
    // It then checks the files in the temporary folder's cal directory, the instrument memory, the
    // dialog's controls, the menu lock and that the link is closed again. init gives every test a
    // fresh program folder.
    explicit Instrument(bool switchedOn = true, bool slot1InUse = true, long stallAfter = -1)
    {
        kalmio::sim::ModelOptions options;
        options.silent = !switchedOn;
        options.calibration.busyPolls = 0;
        options.calibration.stallAfter = stallAfter;
        model = std::make_unique<kalmio::sim::InstrumentModel>(*kalmio::FindInstrumentFamily("kora2-qx"), std::string(),
                                                               options);
        // The calibration memory is filled only when the model provides one. Each field gets 100 *
        // slot + field, so field 34 of slot 1 holds 134 and field 32 of slot 0 holds 32. These are
        // the numbers the saved file and the backups are checked against.
        if (auto* memory = model->Calibration()) {
            for (int s = 0; s < 2; ++s)
                for (std::size_t f = 0; f < kalmio::kCalibrationFields; ++f)
                    memory->Memory().Slot[s].Value[f] = static_cast<std::int32_t>(100 * s + f);
            // Overwrites field 0 of slot 1 with the in-use marker. With 0 the save writes a single
            // slot: three header lines, a spacer and the four values 32 to 35.
            memory->Memory().Slot[1].Value[0] = slot1InUse ? 1 : 0;
        }
        // Started here, so the model's time is counted from the Instrument's construction.
        clock.start();
    }
    std::unique_ptr<kalmio::SerialLink> Link()
    {
        // The clock lambda captures this, so the Instrument must outlive every link and
        // application made from it; each call makes a new link over the same model.
        return std::make_unique<kalmio::sim::SimulatedLink>(*model, [this] { return clock.elapsed(); });
    }
    // Direct access to the model's memory, used to compare it before and after a command.
    kalmio::CalibrationSlots& Memory() { return model->Calibration()->Memory(); }

    std::unique_ptr<kalmio::sim::InstrumentModel> model;
    QElapsedTimer clock;
};

// An unreadable file yields an empty array, which never equals the expected contents.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists only *.cal files directly in the cal folder. The tests use the count to prove nothing was
// written, or that exactly one backup was.
QStringList CalFiles(const QTemporaryDir& home)
{
    return QDir(home.filePath(QStringLiteral("cal"))).entryList({QStringLiteral("*.cal")}, QDir::Files);
}

}  // namespace

// home_ is replaced in init before each test, and the previous temporary folder is removed as its
// QTemporaryDir is destroyed.
class CalibrationMenuTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> home_;

private slots:
    void initTestCase() { QuietPlatformMessages(); }
    // Runs before every test function and every data row, so files from one case never reach the
    // next.
    void init()
    {
        home_ = std::make_unique<QTemporaryDir>();
        QString error;
        QVERIFY2(UseProgramFolder(*home_, &error, 3), qPrintable(error));
    }

    // One row per menu entry, named by the action's object name.
    void noInstrumentIsReportedAndTheMenusStayUsable_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("save") << QStringLiteral("mnuCalMem");
        QTest::newRow("load") << QStringLiteral("mnuCalTrans");
    }
    // A silent model stands for an instrument that is switched off; both entries must report it
    // and stay usable.
    void noInstrumentIsReportedAndTheMenusStayUsable()
    {
        QFETCH(QString, item);
        Instrument off(false);
        KalmioApplication app(off.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        DialogAnswerer answers;
        // One Ok answer is prepared for each expected box.
        answers.Box(QMessageBox::Ok);
        // The port is free while the message shows: another program may take it meanwhile.
        bool openDuringMessage = true;
        // Runs while the box is showing, so it records whether the link was open at that moment.
        answers.onBox = [&] { openDuringMessage = app.Session().Link().IsOpen(); };
        QAction* entry = main.MenuAction(item);
        QVERIFY(entry && entry->isEnabled());
        entry->trigger();
        QVERIFY(WaitForCommandEnd());
        QVERIFY(answers.Done());
        QVERIFY(!openDuringMessage);
        QCOMPARE(answers.boxes.size(), std::size_t{1});
        QCOMPARE(answers.boxes[0].title, QStringLiteral("INSTRUMENT ERROR"));
        QCOMPARE(answers.boxes[0].text, QStringLiteral("No KORA-2 QX connected or instrument not switched on !"));
        QCOMPARE(answers.boxes[0].icon, QMessageBox::Warning);
        // After the message the command has fully ended: menus unlocked, guard idle, dialog hidden
        // and link closed.
        QVERIFY(!main.Locked());
        QVERIFY(!app.Session().Guard().Running());
        QVERIFY(!main.findChild<frmKoraCal1*>()->isVisible());
        QVERIFY(!app.Session().Link().IsOpen());
        // The menus take the next command.
        answers.Box(QMessageBox::Ok);
        entry->trigger();
        QVERIFY(WaitForCommandEnd());
        QCOMPARE(answers.boxes.size(), std::size_t{2});
        QVERIFY(answers.unexpected.isEmpty());
    }

    // The save dialog waits with the menus locked: master fields empty, today's date; every
    // way of leaving it without OK (each an answer to the waiting command) writes nothing
    // and ends the command.
    void saveDialogWaitsAndIsLeftWithoutAFile_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << QStringLiteral("cancel");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("close box") << QStringLiteral("close");
        QTest::newRow("main window closed") << QStringLiteral("main");
    }
    // Every row types into a master field first, so the checks show that typed text is dropped
    // when the dialog is left without OK.
    void saveDialogWaitsAndIsLeftWithoutAFile()
    {
        QFETCH(QString, how);
        Instrument qx;
        KalmioApplication app(qx.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        DialogAnswerer answers;
        main.MenuAction(QStringLiteral("mnuCalMem"))->trigger();

        auto* dialog = main.findChild<frmKoraCal1*>();
        // QTRY because the command reaches its wait for the dialog's answer only after the menu
        // call has returned.
        QTRY_VERIFY(dialog->AwaitingSaveAnswer());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("KORA-2 QX Calibration"));
        QVERIFY(dialog->OKButton1->isVisible() && dialog->CancelButton->isVisible() && !dialog->OKButton2->isVisible());
        QCOMPARE(dialog->TipBox->toPlainText(), QStringLiteral("Please enter calibration data. Then click OK !"));
        QCOMPARE(dialog->CalText2Box->text(), QString());
        QCOMPARE(dialog->CalText3Box->text(), QString());
        // The date field starts as the host's date; the check that follows makes sure that date is
        // not empty.
        QCOMPARE(dialog->CalText4Box->text(), QString::fromStdString(app.Host().Today()));
        QVERIFY(!dialog->CalText4Box->text().isEmpty());
        // The link stays closed while the user types.
        QVERIFY(!app.Session().Link().IsOpen());
        // Waiting: menus locked, no other command starts.
        QVERIFY(main.Locked());
        // While the menus are locked, triggering the other entry has no effect: no box and no file
        // dialog appear, and the save buttons stay shown.
        main.MenuAction(QStringLiteral("mnuCalTrans"))->trigger();
        QVERIFY(answers.boxes.empty() && answers.fileDialogs.isEmpty());
        QVERIFY(dialog->OKButton1->isVisible());

        dialog->CalText2Box->setText(QStringLiteral("typed"));
        // Cancel, Escape and the close box each answer the waiting command. Closing the main
        // window ends it too.
        if (how == QLatin1String("cancel")) dialog->CancelButton->click();
        else if (how == QLatin1String("escape")) QTest::keyClick(dialog->CalText2Box, Qt::Key_Escape);
        else if (how == QLatin1String("close")) dialog->close();
        else main.close();

        QVERIFY(WaitForCommandEnd());
        QVERIFY(!dialog->isVisible());
        QVERIFY(!app.Session().Guard().Running());
        // When the main window was closed, the window itself must go away; otherwise the menus
        // must be unlocked again.
        if (how == QLatin1String("main")) QTRY_VERIFY(!main.isVisible());
        else QVERIFY(!main.Locked());
        QVERIFY(CalFiles(*home_).isEmpty());
        QVERIFY(answers.boxes.empty() && answers.fileDialogs.isEmpty() && answers.unexpected.isEmpty());
    }

    // Slot 1 is marked as not in use, so the file holds only slot 0's values.
    void saveWritesTheFileWithTheTypedHeader()
    {
        Instrument qx(true, false);
        KalmioApplication app(qx.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        DialogAnswerer answers;
        main.MenuAction(QStringLiteral("mnuCalMem"))->trigger();
        auto* dialog = main.findChild<frmKoraCal1*>();
        QTRY_VERIFY(dialog->AwaitingSaveAnswer());
        QTest::keyClicks(dialog->CalText2Box, QStringLiteral("Master Ä"));
        QTest::keyClicks(dialog->CalText3Box, QStringLiteral("M-17"));
        dialog->CalText4Box->setText(QStringLiteral("13.12.2026"));
        const QString path = home_->filePath(QStringLiteral("cal/probe.cal"));
        // The file answer is prepared before OK, since the file dialog follows the instrument
        // read.
        answers.File(path);
        dialog->CalText4Box->setFocus();
        // Return in the date field acts as OK.
        QTest::keyClick(dialog->CalText4Box, Qt::Key_Return);

        QVERIFY(WaitForCommandEnd());
        QVERIFY(answers.Done());
        QVERIFY2(answers.unexpected.isEmpty(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
        QCOMPARE(answers.fileDialogs.size(), 1);
        // The answerer records each file dialog as text that starts with its filter and ends with
        // its start folder, here the program folder's cal directory.
        QVERIFY2(answers.fileDialogs[0].startsWith(QStringLiteral("Calibration Files (*.cal)")),
                 qPrintable(answers.fileDialogs[0]));
        QVERIFY(answers.fileDialogs[0].endsWith(QDir(home_->filePath(QStringLiteral("cal"))).absolutePath()));
        // Slot 1 not in use: eight lines, the header as typed (in the program's code page).
        QCOMPARE(ReadAll(path), QByteArray("Master \xC4\r\nM-17\r\n13.12.2026\r\n            \r\n32\r\n33\r\n34\r\n 35 \r\n"));
        // Confirmed in the status bar, with no box to click away.
        QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("Saved ") + path);
        // Success is reported only in the status bar, so no box may have appeared.
        QVERIFY(answers.boxes.empty());
        QVERIFY(!dialog->isVisible());
        QVERIFY(!main.Locked());
        QVERIFY(!app.Session().Guard().Running());
        QVERIFY(!app.Session().Link().IsOpen());
    }

    // Escape while the instrument is read stops the save: no file dialog, no file.
    void escapeStopsTheReadingOfASave()
    {
        Instrument qx;
        KalmioApplication app(qx.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        DialogAnswerer answers;
        // Lets the answerer click Ok on the error box the stopped read produces.
        answers.okOtherBoxes = true;
        main.MenuAction(QStringLiteral("mnuCalMem"))->trigger();
        auto* dialog = main.findChild<frmKoraCal1*>();
        QTRY_VERIFY(dialog->AwaitingSaveAnswer());
        bool lockedWhileReading = false;
        // Fires while the read runs. It records that both buttons are disabled and the master
        // field read-only, then sends Escape to that field.
        QTimer::singleShot(1500, dialog, [&] {
            lockedWhileReading = !dialog->OKButton1->isEnabled() && !dialog->CancelButton->isEnabled() &&
                                 dialog->CalText2Box->isReadOnly();
            QTest::keyClick(dialog->CalText2Box, Qt::Key_Escape);
        });
        // OK starts the read; WaitForCommandEnd keeps the event loop running, so the timer above
        // can fire.
        dialog->OKButton1->click();
        QVERIFY(WaitForCommandEnd());

        QVERIFY(lockedWhileReading);
        QVERIFY(answers.fileDialogs.isEmpty());
        // The stopped read is reported as one instrument error box, and no file dialog follows it.
        QCOMPARE(answers.boxes.size(), std::size_t{1});
        QCOMPARE(answers.boxes[0].title, QStringLiteral("INSTRUMENT ERROR"));
        QVERIFY(CalFiles(*home_).isEmpty());
        // An empty status message shows no save was reported.
        QCOMPARE(main.statusBar()->currentMessage(), QString());   // nothing was saved
        QVERIFY(!main.Locked());
        QVERIFY(!app.Session().Guard().Running());
        QVERIFY(!app.Session().Link().IsOpen());
    }

    // Once the instrument has been read, Escape belongs to the file dialog: it cancels it,
    // and no file is written.
    void escapeCancelsTheFileDialogOfASave()
    {
        Instrument qx;
        KalmioApplication app(qx.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        // No answerer is installed, so a real QFileDialog opens and the polling timer below
        // handles it.
        main.MenuAction(QStringLiteral("mnuCalMem"))->trigger();
        auto* dialog = main.findChild<frmKoraCal1*>();
        QTRY_VERIFY(dialog->AwaitingSaveAnswer());
        QString seen;
        QTimer poll;
        poll.setInterval(20);
        // Every 20 ms it looks for a visible modal file dialog. It acts once, guarded by seen: it
        // records the title and sends Escape.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files || !files->isVisible() || !seen.isEmpty()) return;
            seen = files->windowTitle();
            QTest::keyClick(files, Qt::Key_Escape);
            // Should Escape not reach it, the test still ends (with the file written).
            QTimer::singleShot(500, files, [files] {
                if (files->isVisible()) {
                    files->selectFile(files->directory().absoluteFilePath(QStringLiteral("late.cal")));
                    QMetaObject::invokeMethod(files, "accept");
                }
            });
        });
        poll.start();
        dialog->OKButton1->click();
        QVERIFY(WaitForCommandEnd());
        poll.stop();

        // A recorded title proves the file dialog actually appeared.
        QVERIFY(!seen.isEmpty());
        QVERIFY(CalFiles(*home_).isEmpty());
        QVERIFY(!main.Locked());
        QVERIFY(!app.Session().Guard().Running());
    }

    // The load shows the file's three header lines and names the backup, which holds the
    // calibration the instrument had; fields 32 to 35 now hold the file's values. The dialog
    // cannot be closed while the load runs, and its OK closes it afterwards.
    void loadShowsTheHeaderAndKeepsABackup()
    {
        Instrument qx;
        // A copy of the memory before the load, to compare unchanged fields against.
        const kalmio::CalibrationSlots before = qx.Memory();
        KalmioApplication app(qx.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        const QString path = home_->filePath(QStringLiteral("probe.cal"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Three header lines, a spacer line, then eight values. The first four go to fields 32
            // to 35 of slot 0, the next four to the same fields of slot 1.
            f.write("Master B\r\nNo. 4711\r\n01.02.2026\r\n            \r\n1000\r\n2000\r\n3000\r\n 4000 \r\n"
                    "5000\r\n6000\r\n7000\r\n 8000 \r\n");
        }
        DialogAnswerer answers;
        answers.File(path);
        auto* dialog = main.findChild<frmKoraCal1*>();
        bool closedWhileRunning = false;
        // During the load it tries Escape, the close box and OK. closedWhileRunning records
        // whether any of them hid the dialog.
        QTimer::singleShot(1500, dialog, [&] {
            QTest::keyClick(dialog->OKButton2, Qt::Key_Escape);
            dialog->close();
            dialog->OKButton2->click();
            closedWhileRunning = !dialog->isVisible();
        });
        main.MenuAction(QStringLiteral("mnuCalTrans"))->trigger();
        QVERIFY(WaitForCommandEnd());

        QVERIFY(answers.Done());
        QVERIFY2(answers.boxes.empty() && answers.unexpected.isEmpty(),
                 qPrintable(answers.unexpected.join(QLatin1Char('|'))));
        QVERIFY(!closedWhileRunning);
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->OKButton2->isVisible() && dialog->OKButton2->isEnabled());
        QVERIFY(!dialog->OKButton1->isVisible() && !dialog->CancelButton->isVisible());
        QCOMPARE(dialog->CalText2Box->text(), QStringLiteral("Master B"));
        QCOMPARE(dialog->CalText3Box->text(), QStringLiteral("No. 4711"));
        QCOMPARE(dialog->CalText4Box->text(), QStringLiteral("01.02.2026"));
        QVERIFY(!main.Locked());
        QVERIFY(!app.Session().Link().IsOpen());

        // The load wrote exactly one backup into the cal folder.
        const QStringList backups = CalFiles(*home_);
        QCOMPARE(backups.size(), 1);
        // The hint says the load worked and names the whole backup path, all of it in view.
        const QString tip = dialog->TipBox->toPlainText();
        QVERIFY2(tip.startsWith(QStringLiteral("Data has been successfully transferred !\n")), qPrintable(tip));
        QVERIFY2(tip.endsWith(home_->filePath(QStringLiteral("cal/") + backups[0])), qPrintable(tip));
        QCOMPARE(dialog->TipBox->verticalScrollBar()->maximum(), 0);
        const QByteArray backup = ReadAll(home_->filePath(QStringLiteral("cal/") + backups[0]));
        // The backup ends with the values the instrument had before the load: 32 to 35 for slot 0
        // and 132 to 135 for slot 1.
        QVERIFY2(backup.endsWith("            \r\n32\r\n33\r\n34\r\n 35 \r\n132\r\n133\r\n134\r\n 135 \r\n"), backup.constData());
        for (int s = 0; s < 2; ++s)
            for (std::size_t f = 0; f < kalmio::kCalibrationFields; ++f) {
                const bool fromFile = f >= 32 && f <= 35;
                // For slot 1, field 34 this gives 1000 * (4 + 34 - 31) = 7000, the seventh value
                // in the file; for slot 0, field 32 it gives 1000. Every other field must still
                // hold its earlier value.
                const std::int32_t want = fromFile ? static_cast<std::int32_t>(1000 * (4 * s + f - 31)) : before.Slot[s].Value[f];
                QCOMPARE(qx.Memory().Slot[s].Value[f], want);
            }

        // Escape closes the finished load as its OK does.
        QTest::keyClick(dialog->OKButton2, Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!main.Locked());
    }

    // An instrument that stops answering while it is written: the load ends within its
    // bound with a message that says so and names the backup; the dialog can be closed and
    // the menus take the next command.
    void stalledLoadEndsWithAMessageNamingTheBackup()
    {
        // 700 is passed to the model as its stall point, so the stall happens while the load is
        // writing.
        Instrument qx(true, true, 700);   // in the middle of the write
        KalmioApplication app(qx.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        const QString path = home_->filePath(QStringLiteral("probe.cal"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("M\r\nN\r\nD\r\n            \r\n1\r\n2\r\n3\r\n 4 \r\n5\r\n6\r\n7\r\n 8 \r\n");
        }
        DialogAnswerer answers;
        answers.File(path);
        // Ok for the error box the stall produces.
        answers.Box(QMessageBox::Ok);
        main.MenuAction(QStringLiteral("mnuCalTrans"))->trigger();
        QVERIFY(WaitForCommandEnd());

        QVERIFY(answers.Done());
        // Confirms the model really stalled, so the message checked next comes from that stall.
        QVERIFY(qx.model->Calibration()->Stalled());
        const QStringList backups = CalFiles(*home_);
        QCOMPARE(backups.size(), 1);
        QCOMPARE(answers.boxes[0].title, QStringLiteral("INSTRUMENT ERROR"));
        QVERIFY2(answers.boxes[0].text.contains(QStringLiteral("stopped answering")), qPrintable(answers.boxes[0].text));
        // The message names the backup file, so the earlier calibration can be found.
        QVERIFY2(answers.boxes[0].text.contains(backups[0]), qPrintable(answers.boxes[0].text));
        auto* dialog = main.findChild<frmKoraCal1*>();
        QVERIFY(dialog->isVisible() && dialog->OKButton2->isEnabled());
        QVERIFY(!main.Locked());
        QVERIFY(!app.Session().Guard().Running());
        QVERIFY(!app.Session().Link().IsOpen());
        // After the error, OK closes the dialog as usual.
        dialog->OKButton2->click();
        QVERIFY(!dialog->isVisible());
    }

    // A faulty file: after the message the dialog still shows why, and keeps the keyboard,
    // so that Enter closes it.
    void badFileLeavesTheDialogSayingWhy()
    {
        // The value "abc" on the sixth line of the file must be rejected before anything reaches
        // the instrument.
        Instrument qx;
        const kalmio::CalibrationSlots before = qx.Memory();
        KalmioApplication app(qx.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        const QString path = home_->filePath(QStringLiteral("bad.cal"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("M\r\nN\r\nD\r\n            \r\n1\r\nabc\r\n3\r\n 4 \r\n5\r\n6\r\n7\r\n 8 \r\n");
        }
        DialogAnswerer answers;
        answers.File(path);
        answers.Box(QMessageBox::Ok);
        main.MenuAction(QStringLiteral("mnuCalTrans"))->trigger();
        QVERIFY(WaitForCommandEnd());
        QVERIFY(answers.Done());
        QCOMPARE(answers.boxes.size(), std::size_t{1});
        // The memory compares equal to the snapshot, so nothing was written.
        QVERIFY(qx.Memory() == before);
        auto* dialog = main.findChild<frmKoraCal1*>();
        QVERIFY(dialog->isVisible());
        QVERIFY2(dialog->TipBox->toPlainText().contains(QStringLiteral("line 6")), qPrintable(dialog->TipBox->toPlainText()));
        // QTRY because focus returns to OK only after the message box has closed.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(dialog->OKButton2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!main.Locked());
    }

    // Cancelling the file dialog of a load writes nothing into the instrument.
    void cancelledLoadWritesNothing()
    {
        Instrument qx;
        const kalmio::CalibrationSlots before = qx.Memory();
        KalmioApplication app(qx.Link());
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        DialogAnswerer answers;
        // An empty path answers the file dialog as if it were cancelled.
        answers.File(QString());
        main.MenuAction(QStringLiteral("mnuCalTrans"))->trigger();
        QVERIFY(WaitForCommandEnd());
        QVERIFY(answers.Done());
        QVERIFY(answers.boxes.empty() && answers.unexpected.isEmpty());
        QVERIFY(qx.Memory() == before);
        // No backup is written either when no file was chosen.
        QVERIFY(CalFiles(*home_).isEmpty());
        QVERIFY(!main.Locked());
        auto* dialog = main.findChild<frmKoraCal1*>();
        // The dialog is still closed normally afterwards.
        dialog->close();
        QVERIFY(!dialog->isVisible());
    }
};

// Creates the application object QtTest needs and runs the slots in declaration order.
QTEST_MAIN(CalibrationMenuTest)
#include "calibration_menu_test.moc"
