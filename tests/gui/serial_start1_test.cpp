// The transfer window over a real pseudo-terminal: a KORA-1 transfer end to end, Escape
// pressed in another window of the program, and a port that cannot be opened.

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <map>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "PtyInstrument.h"
#include "app_test_support.h"
#include "core/app/Session.h"
#include "core/serial/BatchTransfer.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/app/CommandSurroundings.h"
#include "gui/app/CommandThread.h"
#include "core/base/WaitClock.h"
#include "gui/app/WindowThreadSeams.h"
#include "gui/serial/Start1.h"
#include "gui/serial/TransferCommands.h"
#include "platform/QtSerialLink.h"

namespace {

// Message texts are recorded and always answered with Ok. The file dialogs return nothing,
// clipboard and form calls do nothing, and each MenueFrei call is counted.
class RecordingHost final : public kalmio::Host {
public:
    QStringList messages;
    int unlocks = 0;
    kalmio::MsgAnswer MessageBox(const std::string& text, const std::string&, kalmio::MsgIcon,
                                 kalmio::MsgButtons) override
    {
        messages << QString::fromLatin1(text.c_str());
        return kalmio::MsgAnswer::Ok;
    }
    std::optional<std::string> SaveFileDialog(const kalmio::FileDialogRequest&) override { return {}; }
    std::optional<std::string> OpenFileDialog(const kalmio::FileDialogRequest&) override { return {}; }
    void ClipboardClear() override {}
    void ClipboardSetText(const std::string&) override {}
    void MenueGesperrt() override {}
    void MenueFrei() override { ++unlocks; }
    void Open_Form() override {}
    void Close_Form() override {}
    // A fixed date keeps anything the session stamps with today the same on every run.
    std::string Today() override { return "12.12.26"; }
};

// A session on the serial port over QSerialPort, with the transfer window as the view; the
// transfers run on a command thread, as in the program.
struct Rig {
    // Members are built in declaration order and destroyed in reverse. Each later member refers to
    // an earlier one, from shownHost wrapping host to transfers using session and window.
    RecordingHost host;
    kalmio::gui::WindowThreadHost shownHost{host};
    kalmio::SystemWaitClock clock;
    kalmio::gui::QtCommandSurroundings surroundings{clock.Stop()};
    kalmio::Session session{shownHost, clock, std::make_unique<kalmio::QtSerialLink>(),
                            std::filesystem::temp_directory_path()};
    Start1 window;
    // Each transfer is started through Rig::Launch, the same way the program's main window starts
    // a command.
    kalmio::gui::TransferCommands transfers{
        session, window, [this](kalmio::CommandInfo info, std::function<void()> procedure, std::function<void()> finished) {
            return Launch(info, std::move(procedure), std::move(finished));
        }};
    kalmio::Workspace& ws = session.Work();
    // Last: a procedure still running ends before the rest goes.
    kalmio::gui::CommandThread commands;

    // The port number is set only after every member exists, and it selects the KALMIO_COM<n>
    // variable the test points at its pseudo-terminal.
    explicit Rig(int port) { session.SetComPortNumber(port); }

    // As the main window starts a command: under the guard, and the serial port goes with
    // the procedure to the command thread and comes back after it.
    bool Launch(kalmio::CommandInfo info, std::function<void()> procedure, std::function<void()> finished)
    {
        // TryStart returns nothing while the guard has a command running, so Launch returns false;
        // the second Start in the menu test relies on this.
        auto command = kalmio::RunningCommand::TryStart(session.Guard(), clock.Stop(), &surroundings, info);
        if (!command) return false;
        // The cast relies on the link being the QtSerialLink created for the session above.
        auto* port = static_cast<kalmio::QtSerialLink*>(&session.Link());
        // A QObject can only be moved from the thread it lives in. So the window thread sends the
        // port to the command thread here, and the procedure wrapper sends it back from the
        // command thread once the procedure returns.
        port->MoveToThread(commands.Thread());
        QThread* windowThread = QThread::currentThread();
        return commands.Start(
            std::move(command),
            [port, windowThread, procedure = std::move(procedure)] {
                procedure();
                port->MoveToThread(windowThread);
            },
            std::move(finished));
    }
};

}  // namespace

class Start1Test : public QObject {
    Q_OBJECT

private slots:
    void kora1TransferFillsTheSetAndLeavesTheWindowIdle()
    {
        kalmio::test::PtyInstrument instrument;
        qputenv("KALMIO_COM5", QByteArray::fromStdString(instrument.SlavePath()));
        const std::string printout =
            "HOLTAR-SENSOR\r\nDate : 12.05.26\r\n   1:     125.0 ym FE\r\n   2:      98.5 ym FE\r\n"
            "   3:     110.0 ym FE\r\nEnd\r\n";
        // On hearing the request line, the instrument answers the whole printout once; Heard later
        // shows that the request was sent exactly once.
        instrument.Play(kalmio::test::PtyInstrument::AnswerOnce("$lima0i$\r\n", printout));

        Rig rig(5);
        kalmio::Workspace& ws = rig.ws;
        Start1& window = rig.window;
        QStringList shown;
        // Each non-empty text the window shows is collected. The expected sequence is exactly the
        // request text followed by the Kora1 after-text, with no other text in between.
        connect(window.WarnText2, &QPlainTextEdit::textChanged, [&] {
            if (!window.WarnText2->toPlainText().isEmpty()) shown << window.WarnText2->toPlainText();
        });

        QVERIFY(rig.transfers.Start(QStringLiteral("mnuKora1")));
        QVERIFY(WaitForCommandEnd());
        QVERIFY(rig.transfers.LastTransferRan());
        QCOMPARE(ws.Set().Lines.size(), std::size_t{3});
        QCOMPARE(instrument.Heard(), std::string("$lima0i$\r\n"));
        QCOMPARE(shown, QStringList({QString::fromLatin1(kalmio::kTextRequest.data()),
                                     QString::fromLatin1(kalmio::kTextKora1After.data())}));
        QVERIFY(window.isHidden());
        QVERIFY(window.DatenScroll1->isHidden());
        // The progress the procedure reported last is what the bar shows: one step for each
        // of the five lines before "End".
        QCOMPARE(window.DatenScroll1->maximum(), 300);
        QCOMPARE(window.DatenScroll1->value(), 5);
        QVERIFY(window.Picture2->isHidden());
        QCOMPARE(window.WarnText2->toPlainText(), QString());
        QCOMPARE(window.TransferHelpTopic(), 1);
        QVERIFY(!rig.session.Link().IsOpen());
        QCOMPARE(rig.session.Online.Kora1Flag, std::uint8_t{255});
    }

    // The instrument never answers. Escape pressed in an unrelated line edit after 400 ms must end
    // the wait well under 5 s, report faulty data and close the link.
    void escapeInAnotherWindowEndsReception()
    {
        kalmio::test::PtyInstrument instrument;  // never answers
        qputenv("KALMIO_COM5", QByteArray::fromStdString(instrument.SlavePath()));
        Rig rig(5);
        RecordingHost& host = rig.host;
        Start1& window = rig.window;
        QLineEdit other;
        other.show();
        // The single shot fires while WaitForCommandEnd spins the window thread's event loop, with
        // the transfer already running on the command thread.
        QTimer::singleShot(400, [&] { QTest::keyClick(&other, Qt::Key_Escape); });
        QElapsedTimer timer;
        timer.start();
        QVERIFY(rig.transfers.Start(QStringLiteral("mnuKora2FN")));
        QVERIFY(WaitForCommandEnd());
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(host.messages.contains(QStringLiteral("The read-in data is faulty !")));
        QVERIFY(!rig.session.Link().IsOpen());
        QVERIFY(window.isHidden());
    }

    // A reception the user ends with Escape: while it runs the window shows the readings
    // received and the time; at its end the readings are shown and the cut is said once.
    void aCutReceptionShowsItsFiguresAndIsSaidOnce()
    {
        kalmio::test::PtyInstrument instrument;
        qputenv("KALMIO_COM5", QByteArray::fromStdString(instrument.SlavePath()));
        // Four readings of a longer printout, then the instrument is cut off.
        instrument.Play(kalmio::test::PtyInstrument::AnswerOnce(
            "$lima0i$\r\n", "HOLTAR-SENSOR\r\n   1:     125.0 ym FE\r\n   2:      98.5 ym FE\r\n"
                            "   3:     110.0 ym FE\r\n   4:     111.0 ym FE\r\n   5:     1"));
        Rig rig(5);
        Start1& window = rig.window;
        QLineEdit other;
        other.show();
        QStringList figures;
        QTimer watch;
        // Every 5 ms, the Received text is added whenever it is visible and differs from the last
        // entry recorded, so each distinct figure appears once in order.
        connect(&watch, &QTimer::timeout, [&] {
            if (window.Received->isVisible() && (figures.isEmpty() || figures.last() != window.Received->text()))
                figures << window.Received->text();
        });
        watch.start(5);
        QVERIFY(rig.transfers.Start(QStringLiteral("mnuKora1")));
        // The second wait requires the time to reach 0:01 with no further readings arriving, which
        // shows the clock keeps running after the data stops.
        QTRY_VERIFY_WITH_TIMEOUT(window.Received->text().startsWith(QStringLiteral("Received: 4 readings")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(window.Received->text().endsWith(QStringLiteral("0:01")), 3000);
        QTest::keyClick(&other, Qt::Key_Escape);
        QVERIFY(WaitForCommandEnd());
        QCOMPARE(rig.ws.Set().Lines.size(), std::size_t{4});
        QCOMPARE(rig.host.messages.count(QStringLiteral("The transfer was cancelled: 4 readings were received.")), 1);
        QCOMPARE(rig.host.messages.last(), QStringLiteral("The transfer was cancelled: 4 readings were received."));
        // The first figure shown is the empty one at 0:00, before any reading arrives.
        QVERIFY2(figures.first().startsWith(QStringLiteral("Received: 0 readings   Time: 0:00")), qPrintable(figures.join('|')));
        QVERIFY(figures.contains(QStringLiteral("Received: 4 readings   Time: 0:00")));
        QVERIFY(window.isHidden());
        QVERIFY(window.Received->isHidden());
        // 61999 ms is 61 whole seconds, shown as 1:01 with the remaining 999 ms dropped. A count
        // of 1 takes the singular "reading".
        QCOMPARE(Start1::ReceivedText(1, 61999), QStringLiteral("Received: 1 reading   Time: 1:01"));
    }

    void missingPortIsReportedByName()
    {
        // The path does not exist, so opening COM 5 fails.
        qputenv("KALMIO_COM5", "/nonexistent/ttyX");
        Rig rig(5);
        RecordingHost& host = rig.host;
        kalmio::Workspace& ws = rig.ws;
        Start1& window = rig.window;
        ws.SetTransferText("HOLTAR-SENSOR\r\n   1:  5.0 ym\r\n   2:  6.0 ym\r\n");
        // Two readings are evaluated beforehand, to check that a transfer that cannot open its
        // port leaves the existing set untouched.
        ws.Auswerten();
        QCOMPARE(ws.Set().Lines.size(), std::size_t{2});
        // The counter is reset so that only the unlock made by the failed transfer is counted.
        host.unlocks = 0;
        QVERIFY(rig.transfers.Start(QStringLiteral("mnuFluxio3")));
        QVERIFY(WaitForCommandEnd());
        QVERIFY(!rig.transfers.LastTransferRan());
        QCOMPARE(host.messages.size(), 1);
        QVERIFY(host.messages[0].contains(QStringLiteral("COM5 (/nonexistent/ttyX)")));
        QCOMPARE(ws.Set().Lines.size(), std::size_t{2});
        QVERIFY(window.isHidden());
        QCOMPARE(host.unlocks, 1);
    }

    void menuEntriesRunTheirProcedureOnTheCurrentPort()
    {
        kalmio::test::PtyInstrument instrument;
        qputenv("KALMIO_COM7", QByteArray::fromStdString(instrument.SlavePath()));
        instrument.Play(kalmio::test::PtyInstrument::AnswerOnce("$lima0i$\r\n", "HOLTAR-SENSOR\r\n   1:  12.5 ym FE\r\n   2:  13.5 ym FE\r\n"
                                          "   3:  14.5 ym FE\r\nEnd\r\n"));
        Rig rig(7);
        kalmio::Workspace& ws = rig.ws;
        QMenu menu;
        std::map<QString, std::function<void()>> handlers;
        for (const auto& f : kalmio::InstrumentFamilies()) {
            QAction* a = menu.addAction(QString::fromLatin1(f.Caption.data(), int(f.Caption.size())));
            a->setObjectName(QString::fromLatin1(f.MenuItem.data(), int(f.MenuItem.size())));
            a->setEnabled(false);
        }
        QStringList specs;
        // Connect finds each action by object name and hands it to the hook with the command's
        // spec. The hook enables the action and stores a handler that launches the command on the
        // rig.
        const int n = rig.transfers.Connect(
            [&](const QString& name) { return menu.findChild<QAction*>(name); },
            [&](QAction* a, kalmio::CommandInfo info, std::function<void()> procedure, std::function<void()> finished) {
                a->setEnabled(true);
                // QString::arg has no bool overload, so WatchEscape goes through the int overload
                // and prints as 1.
                specs << QStringLiteral("%1 %2").arg(QString::fromLatin1(info.Name.data(), int(info.Name.size()))).arg(info.WatchEscape);
                // The handler captures the rig by reference and info, procedure and finished by
                // copy. Calling it later therefore launches exactly the command Connect described.
                handlers[a->objectName()] = [&rig, info, procedure, finished] { QVERIFY(rig.Launch(info, procedure, finished)); };
            });
        QCOMPARE(n, 10);
        for (QAction* a : menu.actions()) QVERIFY(a->isEnabled());
        // Every entry is a transfer command that Escape stops.
        QCOMPARE(specs, QStringList(10, QStringLiteral("transfer 1")));
        handlers.at(QStringLiteral("mnuKora1"))();
        // A second transfer does not start while one runs.
        QVERIFY(!rig.transfers.Start(QStringLiteral("mnuKora2FN")));
        QVERIFY(WaitForCommandEnd());
        // The port the link moved to the command thread has come back with its number unchanged.
        QCOMPARE(rig.session.Link().Port(), 7);
        QCOMPARE(ws.Set().Lines.size(), std::size_t{3});
    }
};

QTEST_MAIN(Start1Test)
#include "serial_start1_test.moc"
