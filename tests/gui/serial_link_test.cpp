// QtSerialLink over a pseudo-terminal: the queue, the events, the byte primitives and the
// failures a user can meet.

#include <QtTest>
#include <string>

#include "PtyInstrument.h"
#include "core/serial/SerialLink.h"
#include "platform/QtSerialLink.h"

namespace {

// Lets input reach the link's queue.
void Settle(kalmio::SerialLink& link, int count)
{
    for (int i = 0; i < 100 && link.InputCount() < count; ++i) link.WaitForInput(10);
}

}  // namespace

class SerialLinkTest : public QObject {
    Q_OBJECT

private slots:
    void queueEventsAndReadLength()
    {
        kalmio::test::PtyInstrument pty;
        qputenv("KALMIO_COM9", QByteArray::fromStdString(pty.SlavePath()));
        kalmio::QtSerialLink link;
        link.SetPort(9);
        link.SetSettings("38400,n,8,1");
        std::string error;
        QVERIFY2(link.Open(&error), error.c_str());
        QVERIFY(link.TakeConfigurationError().empty());
        link.SetReceiveThreshold(5);
        link.SetDiscardNulls(true);

        QCOMPARE(link.Read(), std::string());       // nothing waiting: empty at once
        QCOMPARE(link.LastEvent(), kalmio::kEventNone);

        pty.Send(std::string("ab\0c", 4));
        Settle(link, 3);
        QCOMPARE(link.InputCount(), 3);             // the NUL never reached the queue
        QCOMPARE(link.LastEvent(), kalmio::kEventNone);  // below the threshold
        pty.Send("defg");
        Settle(link, 7);
        QCOMPARE(link.LastEvent(), kalmio::kEventReceive);
        QCOMPARE(link.Read(), std::string("a"));    // ReadLength starts at 1
        link.SetReadLength(0);
        QCOMPARE(link.Read(), std::string("bcdefg"));
        QCOMPARE(link.LastEvent(), kalmio::kEventReceive);  // reading does not reset it

        pty.Send("xyz");
        Settle(link, 3);
        link.ClearInput();
        QCOMPARE(link.InputCount(), 0);
        link.Close();
        QVERIFY(!link.IsOpen());
    }

    void writtenCommandsSurviveClearOutputAndBytesGoOutUnchanged()
    {
        kalmio::test::PtyInstrument pty;
        qputenv("KALMIO_COM9", QByteArray::fromStdString(pty.SlavePath()));
        kalmio::QtSerialLink link;
        link.SetPort(9);
        link.SetSettings("1200,n,8,1");
        QVERIFY(link.Open(nullptr));
        link.Write("$lima1\n\r");
        link.ClearOutput();
        kalmio::Send_Byte(link, 200);
        link.ClearOutput();
        link.Close();
        QCOMPARE(pty.Received(), std::string("$lima1\n\r\xC8"));
    }

    void receiveByteAndFlushInput()
    {
        kalmio::test::PtyInstrument pty;
        qputenv("KALMIO_COM9", QByteArray::fromStdString(pty.SlavePath()));
        kalmio::QtSerialLink link;
        link.SetPort(9);
        QVERIFY(link.Open(nullptr));
        link.SetReceiveMode(kalmio::ReceiveMode::Binary);
        pty.Send("\x10\xF0");
        Settle(link, 2);
        QVERIFY(kalmio::Bytes_Waiting(link));
        QCOMPARE(int(kalmio::Receive_Byte(link)), 0x10);
        QCOMPARE(int(kalmio::Receive_Byte(link)), 0xF0);
        QVERIFY(!kalmio::Bytes_Waiting(link));
    }

    void frameAPseudoTerminalCannotCarryIsNotAnError()
    {
        kalmio::test::PtyInstrument pty;
        qputenv("KALMIO_COM9", QByteArray::fromStdString(pty.SlavePath()));
        kalmio::QtSerialLink link;
        link.SetPort(9);
        link.SetSettings("1200,n,7,2");
        QVERIFY(link.Open(nullptr));
        link.SetRts(true);
        link.SetDtr(true);
        QVERIFY(link.IsPseudoTerminal());
        QCOMPARE(link.TakeConfigurationError(), std::string());
        link.SetSettings("fast please");
        QVERIFY(!link.TakeConfigurationError().empty());  // a settings text that is no frame
    }

    void missingAndUnknownPortsAreNamed()
    {
        qputenv("KALMIO_COM9", "/nonexistent/ttyQ");
        kalmio::QtSerialLink link;
        link.SetPort(9);
        std::string error;
        QVERIFY(!link.Open(&error));
        QVERIFY2(error.find("COM9 (/nonexistent/ttyQ)") != std::string::npos, error.c_str());
        link.SetPort(0);
        QVERIFY(!link.Open(&error));
        QVERIFY2(error.find("COM0") != std::string::npos, error.c_str());
    }

    void farEndGoingAwayIsReported()
    {
        auto* pty = new kalmio::test::PtyInstrument;
        qputenv("KALMIO_COM9", QByteArray::fromStdString(pty->SlavePath()));
        kalmio::QtSerialLink link;
        link.SetPort(9);
        QVERIFY(link.Open(nullptr));
        QVERIFY(link.TakeLinkError().empty());
        delete pty;  // the instrument's side closes
        link.WaitForInput(20);
        const std::string error = link.TakeLinkError();
        QVERIFY2(error.find("was lost") != std::string::npos, error.c_str());
        QElapsedTimer t;
        t.start();
        link.WaitForInput(50);  // no spinning on a dead line: the wait still lasts
        QVERIFY(t.elapsed() >= 40);
    }
};

QTEST_MAIN(SerialLinkTest)
#include "serial_link_test.moc"
