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

// What one Read hands out; the line works.
std::string ReadOnce(kalmio::SerialLink& link)
{
    std::string got;
    const kalmio::LinkStatus status = link.Read(got);
    if (!status) qWarning("%s", status.Reason().c_str());
    return status ? got : "(" + status.Reason() + ")";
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
        QVERIFY(link.SetSettings("38400,n,8,1"));  // kept for the opening
        const kalmio::LinkStatus opened = link.Open();
        QVERIFY2(opened, opened.Reason().c_str());
        link.SetReceiveThreshold(5);
        link.SetDiscardNulls(true);

        QCOMPARE(ReadOnce(link), std::string());    // nothing waiting: empty at once
        QCOMPARE(link.LastEvent(), kalmio::kEventNone);

        pty.Send(std::string("ab\0c", 4));
        Settle(link, 3);
        QCOMPARE(link.InputCount(), 3);             // the NUL never reached the queue
        QCOMPARE(link.LastEvent(), kalmio::kEventNone);  // below the threshold
        pty.Send("defg");
        Settle(link, 7);
        QCOMPARE(link.LastEvent(), kalmio::kEventReceive);
        QCOMPARE(ReadOnce(link), std::string("a"));    // ReadLength starts at 1
        link.SetReadLength(0);
        QCOMPARE(ReadOnce(link), std::string("bcdefg"));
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
        QVERIFY(link.SetSettings("1200,n,8,1"));
        QVERIFY(link.Open());
        QVERIFY(link.Write("$lima1\n\r"));
        link.ClearOutput();
        QVERIFY(kalmio::Send_Byte(link, 200));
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
        QVERIFY(link.Open());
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
        QVERIFY(link.SetSettings("1200,n,7,2"));
        QVERIFY(link.Open());  // the frame is applied as the port opens
        QVERIFY(link.SetRts(true));
        QVERIFY(link.SetDtr(true));
        QVERIFY(link.IsPseudoTerminal());
        QVERIFY(link.SetSettings("1200,n,7,2"));  // applied to the open port: still no refusal
        const kalmio::LinkStatus refused = link.SetSettings("fast please");  // a settings text that is no frame
        QCOMPARE(refused.Result(), kalmio::LinkResult::Refused);
        QCOMPARE(refused.Reason(), std::string("The serial settings \"fast please\" are not valid."));
        // The same text is refused again when the port opens with it; the port is open.
        link.Close();
        const kalmio::LinkStatus reopened = link.Open();
        QCOMPARE(reopened.Result(), kalmio::LinkResult::Refused);
        QVERIFY(link.IsOpen());
    }

    void missingAndUnknownPortsAreNamed()
    {
        qputenv("KALMIO_COM9", "/nonexistent/ttyQ");
        kalmio::QtSerialLink link;
        link.SetPort(9);
        kalmio::LinkStatus opened = link.Open();
        QCOMPARE(opened.Result(), kalmio::LinkResult::LinkLost);
        QVERIFY2(opened.Reason().find("COM9 (/nonexistent/ttyQ)") != std::string::npos, opened.Reason().c_str());
        link.SetPort(0);
        opened = link.Open();
        QCOMPARE(opened.Result(), kalmio::LinkResult::LinkLost);
        QVERIFY2(opened.Reason().find("COM0") != std::string::npos, opened.Reason().c_str());
        QVERIFY(!link.IsOpen());
    }

    void farEndGoingAwayIsReported()
    {
        auto* pty = new kalmio::test::PtyInstrument;
        qputenv("KALMIO_COM9", QByteArray::fromStdString(pty->SlavePath()));
        kalmio::QtSerialLink link;
        link.SetPort(9);
        QVERIFY(link.Open());
        QVERIFY(link.LineStatus());
        delete pty;  // the instrument's side closes
        link.WaitForInput(20);
        const kalmio::LinkStatus line = link.LineStatus();
        QCOMPARE(line.Result(), kalmio::LinkResult::LinkLost);
        QVERIFY2(line.Reason().find("was lost") != std::string::npos, line.Reason().c_str());
        // Every read and write says so from now on, until the port is closed.
        std::string got;
        QCOMPARE(link.ReadAtMost(10, got).Reason(), line.Reason());
        QCOMPARE(link.Write("T*").Reason(), line.Reason());
        QElapsedTimer t;
        t.start();
        link.WaitForInput(50);  // no spinning on a dead line: the wait still lasts
        QVERIFY(t.elapsed() >= 40);
        link.Close();
        QVERIFY(link.LineStatus());
    }
};

QTEST_MAIN(SerialLinkTest)
#include "serial_link_test.moc"
