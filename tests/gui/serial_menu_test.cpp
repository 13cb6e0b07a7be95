// The "Data-&Transfer from.." entries of the main window, each run against an instrument
// played on a pseudo-terminal.
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QAction>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <memory>
#include <thread>

#include "core/ProgramFolder.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"
#include "gui/serial/Start1.h"

namespace {

QtMessageHandler gPrevious = nullptr;
void Quiet(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
    if (gPrevious) gPrevious(type, context, message);
}

// The instrument: answers what each kind of procedure expects with a three-line printout.
struct Instrument {
    int master = -1;
    std::string slavePath;
    std::thread thread;
    std::string received;
    std::atomic<bool> stop{false};

    explicit Instrument(const kalmio::InstrumentFamily& f)
    {
        int slave = -1;
        openpty(&master, &slave, nullptr, nullptr, nullptr);
        slavePath = ttyname(slave);
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        close(slave);
        const std::string unit = f.Id.find("qx") != std::string_view::npos ? "mm" : "ym";
        const std::string printout = "HOLTAR-SENSOR\r\nDate : 12.05.26\r\n   1:      0.82 " + unit +
                                     " FE\r\n   2:      0.91 " + unit + " FE\r\n   3:      1.25 " + unit +
                                     " FE\r\nEnd\r\n";
        thread = std::thread([this, &f, printout] {
            using kalmio::TransferKind;
            bool handshakeSent = false, sent = false, answered = false;
            const auto opened = std::chrono::steady_clock::now();
            while (!stop) {
                pollfd p{master, POLLIN, 0};
                if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                    char buf[256];
                    const ssize_t n = read(master, buf, sizeof buf);
                    if (n > 0) received.append(buf, static_cast<std::size_t>(n));
                }
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - opened).count();
                auto send = [&](const std::string& s) { (void)!write(master, s.data(), s.size()); };
                if (sent) continue;
                if (f.Kind == TransferKind::Request) {
                    const bool handshake = f.Request != kalmio::RequestVariant::Kora1;
                    if (handshake && !handshakeSent && ms > 300) {
                        send("$s$");
                        handshakeSent = true;
                    }
                    if (received.find(kalmio::kRequestCommand) != std::string::npos) send(printout), sent = true;
                } else if (f.Kind == TransferKind::Polled) {
                    if (!answered && received.find(kalmio::kPollCommand) != std::string::npos) {
                        send("\x06");
                        answered = true;
                        std::this_thread::sleep_for(std::chrono::milliseconds(800));
                        send(printout);
                        sent = true;
                    }
                } else if (f.StartCommandT4) {
                    if (received.find("T4") != std::string::npos) send(printout), sent = true;
                } else if (ms > 1500) {
                    send(printout);
                    sent = true;
                }
            }
        });
    }
    ~Instrument()
    {
        stop = true;
        thread.join();
        close(master);
    }
};

}  // namespace

class SerialMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        gPrevious = qInstallMessageHandler(Quiet);
        QVERIFY(home_.isValid());
        qputenv("KALMIO_HOME", QFile::encodeName(home_.path()));
        QString error;
        QVERIFY2(kalmio::gui::SetUpProgramFolder(kalmio::ProgramFolder(), &error), qPrintable(error));
        QFile port(home_.filePath(QStringLiteral("Port.txt")));
        QVERIFY(port.open(QIODevice::WriteOnly));
        port.write(" 3 \r\n");
    }

    void everyEntryTransfersAndShowsTheResult_data()
    {
        QTest::addColumn<QString>("item");
        for (const auto& f : kalmio::InstrumentFamilies())
            QTest::newRow(std::string(f.Id).c_str()) << QString::fromLatin1(f.MenuItem.data(), int(f.MenuItem.size()));
    }
    void everyEntryTransfersAndShowsTheResult()
    {
        QFETCH(QString, item);
        const kalmio::InstrumentFamily& f = *kalmio::FindInstrumentFamily(item.toStdString());
        Instrument instrument(f);
        qputenv("KALMIO_COM3", QByteArray::fromStdString(instrument.slavePath));
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        QAction* entry = main.MenuAction(item);
        QVERIFY(entry && entry->isEnabled());
        entry->trigger();
        QCOMPARE(main.Workspace().Set().Lines.size(), std::size_t{3});
        QVERIFY(!main.Locked());
        QVERIFY(main.DataSub()->isVisible());
        QVERIFY(main.TransferWindow()->isHidden());
        QVERIFY(!app.Session().Link().IsOpen());
        QCOMPARE(main.Workspace().Set().MillimetreMode, f.MillimetreMode);
    }
};

QTEST_MAIN(SerialMenuTest)
#include "serial_menu_test.moc"
