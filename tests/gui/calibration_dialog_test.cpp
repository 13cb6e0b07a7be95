// The calibration dialog on its own: its texts, the buttons of the save and the load
// command, the keyboard, Escape and the frame's close box handed to its driver, and the
// save command's wait for the dialog's answer.

#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <atomic>
#include <optional>
#include <thread>

#include "app_test_support.h"
#include "core/base/StopToken.h"
#include "gui/calibration/frmKoraCal1.h"

using kalmio::SaveAnswer;

class CalibrationDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietPlatformMessages(); }

    void showsItsTextsExactly()
    {
        frmKoraCal1 dialog;
        QCOMPARE(dialog.windowTitle(), QStringLiteral("KORA-2 QX Calibration"));
        QCOMPARE(dialog.CalText1->text(), QStringLiteral("        C A L I B R A T I O N  D A T A :"));
        QCOMPARE(dialog.CalLabel2->text(), QStringLiteral("Cal.- Master:"));
        QCOMPARE(dialog.CalLabel3->text(), QStringLiteral("Master - No.:"));
        QCOMPARE(dialog.CalLabel4->text(), QStringLiteral("Date:"));
        QCOMPARE(dialog.OKButton1->text(), QStringLiteral("&OK"));
        QCOMPARE(dialog.OKButton2->text(), QStringLiteral("&OK"));
        QCOMPARE(dialog.CancelButton->text(), QStringLiteral("&Cancel"));
        QVERIFY(!dialog.isModal());
        // Arial, or the metric twin the system puts in its place.
        const QString family = QFontInfo(dialog.CalText1->font()).family();
        QVERIFY2(family == QLatin1String("Arial") || family == QLatin1String("Liberation Sans"), qPrintable(family));
        // The success line and a long backup path show whole (wrapped, no scrolling), and
        // can be selected for copying but not changed.
        dialog.ShowForLoad();
        const QString tip = QStringLiteral("Data has been successfully transferred !\nBackup of the former calibration: "
                                           "/a/rather/long/program/folder/of/an/inspector/cal/backup-2026-12-13-143015.cal");
        dialog.SetTip(tip.toStdString());
        QCOMPARE(dialog.TipBox->toPlainText(), tip);
        QCOMPARE(QString::fromStdString(dialog.Tip()), tip);
        QCoreApplication::processEvents();
        QCOMPARE(dialog.TipBox->verticalScrollBar()->maximum(), 0);
        QVERIFY(dialog.TipBox->isReadOnly());
        QVERIFY(dialog.TipBox->textInteractionFlags() & Qt::TextSelectableByMouse);
    }

    // What the commands read and set is Windows-1252, one line each.
    void textsCrossAsOneLineOfTheProgramsCodePage()
    {
        frmKoraCal1 dialog;
        dialog.SetCalText2("Pr\xFC" "fk\xF6rper");
        QCOMPARE(dialog.CalText2Box->text(), QStringLiteral("Prüfkörper"));
        dialog.CalText3Box->setText(QStringLiteral("A\r\nB\nC"));
        QCOMPARE(dialog.CalText3(), std::string("A  B C"));
        dialog.CalText4Box->setText(QStringLiteral("13.12.2026 €"));
        QCOMPARE(dialog.CalText4(), std::string("13.12.2026 \x80"));
    }

    void saveAndLoadShowTheirButtons()
    {
        frmKoraCal1 dialog;
        dialog.ShowSaveButtons();
        dialog.ShowModeless();
        QVERIFY(dialog.OKButton1->isVisible() && dialog.CancelButton->isVisible());
        QVERIFY(!dialog.OKButton2->isVisible());
        dialog.ShowLoadButtons();
        QVERIFY(!dialog.OKButton1->isVisible() && !dialog.CancelButton->isVisible());
        QVERIFY(dialog.OKButton2->isVisible());
    }

    // Tab through the texts to the buttons, Enter for OK, Alt+C for Cancel, Escape and the
    // close box for the driver; nothing needs the mouse.
    void keyboardReachesEverything()
    {
        frmKoraCal1 dialog;
        QStringList calls;
        dialog.OnOKButton1 = [&] { calls << QStringLiteral("OK1"); };
        dialog.OnOKButton2 = [&] { calls << QStringLiteral("OK2"); };
        dialog.OnCancelButton = [&] { calls << QStringLiteral("Cancel"); };
        dialog.OnFrameClosed = [&] { calls << QStringLiteral("Frame"); };
        dialog.ShowSaveButtons();
        dialog.ShowModeless();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.CalText2Box);
        QTest::keyClicks(dialog.CalText2Box, QStringLiteral("Master A"));
        QCOMPARE(dialog.CalText2Box->text(), QStringLiteral("Master A"));
        const QList<QWidget*> order{dialog.CalText3Box, dialog.CalText4Box, dialog.OKButton1, dialog.CancelButton};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        dialog.CalText4Box->setFocus();
        QTest::keyClick(dialog.CalText4Box, Qt::Key_Return);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(calls.size(), 2);   // a mnemonic presses its button visibly first
        QTest::keyClick(dialog.CalText3Box, Qt::Key_Escape);
        dialog.close();
        QCOMPARE(calls.join(QLatin1Char(',')), QStringLiteral("OK1,Cancel,Frame,Frame"));
        // The driver decides what a close does: here nothing, so the dialog stays.
        QVERIFY(dialog.isVisible());

        calls.clear();
        dialog.ShowLoadButtons();
        dialog.ShowModeless();
        QCOMPARE(QApplication::focusWidget(), dialog.OKButton2);
        QTest::keyClick(dialog.OKButton2, Qt::Key_Return);
        QCOMPARE(calls, QStringList{QStringLiteral("OK2")});
    }

    // The save command waits on a thread of its own: the answer given on the window thread
    // (before or during the wait) ends it, a stop request ends it as Cancel; each save is
    // answered once, and nothing answers a dialog not shown for saving.
    void saveCommandWaitsForTheAnswer_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");
        QTest::newRow("OK while waiting") << QStringLiteral("ok") << int(SaveAnswer::Save);
        QTest::newRow("Cancel while waiting") << QStringLiteral("cancel") << int(SaveAnswer::Cancel);
        QTest::newRow("stop request") << QStringLiteral("stop") << int(SaveAnswer::Cancel);
        QTest::newRow("OK before the wait") << QStringLiteral("early") << int(SaveAnswer::Save);
    }
    void saveCommandWaitsForTheAnswer()
    {
        QFETCH(QString, how);
        QFETCH(int, expected);
        frmKoraCal1 dialog;
        QVERIFY(!dialog.AnswerSave(SaveAnswer::Save));   // not shown for saving
        dialog.ShowForLoad();
        QVERIFY(!dialog.AnswerSave(SaveAnswer::Save));
        dialog.ShowForSave();
        if (how == QLatin1String("early")) QVERIFY(dialog.AnswerSave(SaveAnswer::Save));

        kalmio::StopToken stop;
        std::atomic<int> answer{-1};
        std::thread command([&] { answer = int(dialog.WaitForSaveAnswer(stop)); });
        if (how != QLatin1String("early")) {
            QTRY_VERIFY(dialog.AwaitingSaveAnswer());
            QCOMPARE(answer.load(), -1);   // waiting
            if (how == QLatin1String("ok")) QVERIFY(dialog.AnswerSave(SaveAnswer::Save));
            if (how == QLatin1String("cancel")) QVERIFY(dialog.AnswerSave(SaveAnswer::Cancel));
            if (how == QLatin1String("stop")) stop.Request();
        }
        QTRY_VERIFY(answer.load() != -1);
        command.join();
        QCOMPARE(answer.load(), expected);
        QVERIFY(!dialog.AwaitingSaveAnswer());
        QVERIFY(!dialog.AnswerSave(SaveAnswer::Cancel));   // answered once
    }
};

QTEST_MAIN(CalibrationDialogTest)
#include "calibration_dialog_test.moc"
