// The readings of an online run that did not end: the program is killed during a run (a
// child process of this test, offscreen, its instrument on a pseudo-terminal), and the next
// start offers to restore them.

#include <QAction>
#include <QApplication>
#include <QFile>
#include "gui/data/ReadingList.h"
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <fstream>
#include <string>

#include "Process.h"
#include "PtyInstrument.h"
#include "app_test_support.h"
#include "core/app/KeptReadings.h"
#include "core/online/Journal.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/TerminationWatch.h"
#include "gui/data/stat1.h"
#include "gui/online/OnlineCommands.h"

namespace {

const char* const kChildArgument = "--online-run";

QString JournalPath(const QTemporaryDir& home)
{
    return QString::fromStdString(kalmio::Journal::PathIn(home.path().toStdString()).string());
}

int JournalReadings(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    return static_cast<int>(file.readAll().count("\nR "));
}

// The child: the program, started as a user starts it, in a KORA-2 Vantage online run
// until it is killed.
int RunProgramInOnlineRun()
{
    KalmioApplication program;
    program.Main().Begin(MDIMain::Options{false});
    auto* online = program.Main().findChild<kalmio::gui::OnlineCommands*>(QStringLiteral("OnlineCommands"));
    online->Measurement().StartDelayMs = 0;
    program.Main().MenuAction(QStringLiteral("mnuOnlineKora2Vantage"))->trigger();
    // The run goes on until the program is killed; should it end by itself, so does the child.
    QObject::connect(&program.Commands(), &kalmio::gui::CommandThread::Idle, qApp, &QCoreApplication::quit);
    QApplication::exec();
    return 3;   // the run must not end by itself
}

}  // namespace

class OnlineRestoreTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QuietPlatformMessages(); }

    // Killed during a run with three readings taken: the next start restores all three as
    // an unsaved set; saving it removes the journal.
    void killedRunIsRestored()
    {
        QTemporaryDir home;
        QString error;
        QVERIFY2(UseProgramFolder(home, &error, 3), qPrintable(error));
        kalmio::test::PtyInstrument instrument;

        kalmio::test::Command command({QCoreApplication::applicationFilePath().toStdString(), kChildArgument});
        command.env["QT_QPA_PLATFORM"] = "offscreen";
        command.env["KALMIO_HOME"] = home.path().toStdString();
        command.env["KALMIO_COM3"] = instrument.SlavePath();
        command.out = kalmio::test::Stream::Null();
        command.err = kalmio::test::Stream::Inherit();
        kalmio::test::Process child(std::move(command));
        QVERIFY(child.Pid() > 0);
        const QString journal = JournalPath(home);
        QTRY_VERIFY_WITH_TIMEOUT(JournalReadings(journal) == 0, 20000);
        instrument.Send("      21.5 ym FE\r      22.0 ym FE\r      23.5 ym FE\r");
        QTRY_COMPARE_WITH_TIMEOUT(JournalReadings(journal), 3, 10000);
        QVERIFY(child.Running());
        child.Signal(SIGKILL);
        QCOMPARE(child.Wait().status, 128 + SIGKILL);

        DialogAnswerer answers;
        answers.Box(QMessageBox::Yes);
        KalmioApplication program;
        MDIMain& main = program.Main();
        main.Begin(MDIMain::Options{false});
        QCOMPARE(answers.boxes.size(), std::size_t{1});
        QCOMPARE(answers.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
        QVERIFY2(answers.boxes[0].text.contains(QStringLiteral("3 readings")), qPrintable(answers.boxes[0].text));
        const auto& lines = main.Workspace().Set().Lines;
        QCOMPARE(lines.size(), std::size_t{3});
        QVERIFY(QString::fromStdString(lines[0]).contains(QStringLiteral("21.5")));
        QVERIFY(QString::fromStdString(lines[2]).contains(QStringLiteral("23.5")));
        QVERIFY(main.Workspace().Set().Modified);
        QTRY_VERIFY(main.DataSub()->isVisible());
        QCOMPARE(main.DataWindow()->stat1Mess()->count(), 3);
        QVERIFY(QFile::exists(journal));

        // Saved, the readings no longer need the journal.
        answers.File(home.filePath(QStringLiteral("mes/restored.mes")));
        main.MenuAction(QStringLiteral("mnuSpeichern"))->trigger();
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("mes/restored.mes"))));
        QTRY_VERIFY(!QFile::exists(journal));
        QVERIFY(answers.unexpected.isEmpty());
    }

    // As a new user tried it: readings restored at start-up, Ctrl+O answered No, a file
    // opened; from then on Open asks no save question, whatever file is opened next, for
    // nothing shown is unsaved. The restored readings were given up, so their journal goes.
    void noSaveQuestionAfterTheRestoredSetWasGivenUpForAFile()
    {
        QTemporaryDir home;
        QString error;
        QVERIFY2(UseProgramFolder(home, &error, 3), qPrintable(error));
        {
            kalmio::Journal journal(home.path().toStdString());
            QVERIFY(journal.Begin("mm", true));
            QVERIFY(journal.Reading("1: 0.512 mm"));
            QVERIFY(journal.Reading("2: 0.530 mm"));
        }
        const QString hull = home.filePath(QStringLiteral("mes/hull4.mes"));
        {
            QFile f(hull);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("1: 120.0 \xB5m\r\n2: 131.5 \xB5m\r\n3: 127.0 \xB5m\r\n\r\n");
        }
        DialogAnswerer answers;
        answers.Box(QMessageBox::Yes);  // restore
        KalmioApplication program;
        MDIMain& main = program.Main();
        main.Begin(MDIMain::Options{false});
        QVERIFY(main.Workspace().Set().Modified);

        answers.Box(QMessageBox::No);   // the restored readings are not saved
        answers.File(hull);
        main.MenuAction(QStringLiteral("mnuOpen"))->trigger();
        QTRY_VERIFY(answers.Done());
        QCOMPARE(main.Workspace().Set().Lines.size(), std::size_t{3});
        QCOMPARE(answers.boxes.size(), std::size_t{2});
        QVERIFY(!main.Workspace().Set().Modified);
        QTRY_VERIFY(!QFile::exists(JournalPath(home)));

        // Open, and again: the file dialog at once, no question.
        for (int i = 0; i < 2; ++i) {
            answers.File(hull);
            main.MenuAction(QStringLiteral("mnuOpen"))->trigger();
            QTRY_VERIFY(answers.Done());
        }
        QCOMPARE(answers.boxes.size(), std::size_t{2});
        QCOMPARE(answers.fileDialogs.size(), 3);
        QVERIFY(answers.unexpected.isEmpty());
        // Closing asks nothing either.
        QVERIFY(main.close());
        QVERIFY(answers.unexpected.isEmpty());
    }

    // Declined, the journal goes and the program starts empty; a journal of a run that
    // ended is not offered.
    void declinedOrEndedJournal()
    {
        for (const bool ended : {false, true}) {
            QTemporaryDir home;
            QString error;
            QVERIFY2(UseProgramFolder(home, &error, 3), qPrintable(error));
            {
                kalmio::Journal journal(home.path().toStdString());
                QVERIFY(journal.Begin("ym", false));
                QVERIFY(journal.Reading("1: 12.3 ym  FE"));
                if (ended) QVERIFY(journal.End());
            }
            DialogAnswerer answers;
            if (!ended) answers.Box(QMessageBox::No);
            KalmioApplication program;
            program.Main().Begin(MDIMain::Options{false});
            QCOMPARE(answers.boxes.size(), std::size_t(ended ? 0 : 1));
            QVERIFY(answers.unexpected.isEmpty());
            QVERIFY(program.Main().Workspace().Set().Lines.empty());
            if (!ended) QVERIFY(!QFile::exists(JournalPath(home)));
        }
    }

    // Readings kept when the program was ended by a signal are offered at the next start,
    // once: Yes opens them.
    void keptReadingsAreOfferedOnce()
    {
        QTemporaryDir home;
        QString error;
        QVERIFY2(UseProgramFolder(home, &error, 3), qPrintable(error));
        const std::filesystem::path folder = home.path().toStdString();
        std::string reason;
        const auto kept = kalmio::ReserveKeptReadingsFile(folder, "20261213-101500", reason);
        QVERIFY2(kept.has_value(), reason.c_str());
        std::ofstream(*kept, std::ios::binary) << "HOLTAR-SENSOR\r\n\r\n\r\n 1: 5.0 \xB5m\r\n 2: 6.5 \xB5m\r\n\r\n";
        QVERIFY(kalmio::NoteKeptReadings(folder, *kept));
        {
            // Ended by a signal while the offer is open: nobody answered, so the file is
            // offered again at the next start.
            KalmioApplication program;
            TerminationWatch watch(program);
            QSignalSpy ended(&watch, &TerminationWatch::ended);
            bool offerOpen = false;
            QTimer::singleShot(300, [&] {
                offerOpen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()) != nullptr;
                ::raise(SIGTERM);
            });
            program.Main().Begin(MDIMain::Options{false});
            QVERIFY(ended.count() == 1 || ended.wait(10000));
            QVERIFY(offerOpen);
        }
        for (const bool first : {true, false}) {
            DialogAnswerer answers;
            if (first) answers.Box(QMessageBox::Yes);
            KalmioApplication program;
            TerminationWatch watch(program);
            program.Main().Begin(MDIMain::Options{false});
            QCOMPARE(answers.boxes.size(), std::size_t(first ? 1 : 0));
            QVERIFY(answers.unexpected.isEmpty());
            if (!first) continue;
            QCOMPARE(answers.boxes[0].text, QStringLiteral("Readings were kept when the program was ended: ") +
                                                QString::fromStdString(kept->string()) +
                                                QStringLiteral(" (2 readings). Open them now?"));
            QCOMPARE(answers.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
            QCOMPARE(program.Main().Workspace().Set().Lines.size(), std::size_t{2});
        }
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kChildArgument) == 0) return RunProgramInOnlineRun();
    OnlineRestoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "online_restore_test.moc"
