// QtSerialLink's input queue bound over a pseudo-terminal: a line that sends more than the
// queue may hold fills it to the bound, keeps the bytes in order, drops the rest and says
// so while the queue is full (the line itself still works).

#include <QtTest>
#include <string>

#include "PtyInstrument.h"
#include "core/serial/SerialLink.h"
#include "platform/QtSerialLink.h"

namespace {

// Lets what is on the line reach the link's queue.
void Settle(kalmio::SerialLink& link)
{
    for (int i = 0; i < 20; ++i) link.WaitForInput(10);
}

// What one read hands out; the line works.
std::string ReadOnce(kalmio::SerialLink& link, std::size_t max = std::string::npos)
{
    std::string got;
    const kalmio::LinkStatus status = max == std::string::npos ? link.Read(got) : link.ReadAtMost(max, got);
    return status ? got : "(" + status.Reason() + ")";
}

std::string Pattern(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + i % 26);
    return s;
}

}  // namespace

class SerialLinkBoundTest : public QObject {
    Q_OBJECT

private slots:
    void queueStopsAtItsBoundAndSaysSo()
    {
        kalmio::test::PtyInstrument pty;
        qputenv("KALMIO_COM11", QByteArray::fromStdString(pty.SlavePath()));
        kalmio::QtSerialLink link;
        QCOMPARE(link.InputLimit(), std::size_t{64} << 20);
        link.SetPort(11);
        link.SetInputLimit(3000);
        link.SetReadLength(0);
        const kalmio::LinkStatus opened = link.Open();
        QVERIFY2(opened, opened.Reason().c_str());

        const std::string sent = Pattern(10000);
        QCOMPARE(ReadOnce(link), std::string());  // nothing yet
        pty.SendAll(sent.substr(0, 1000), [&] { link.InputCount(); });
        Settle(link);
        QVERIFY(!link.InputFull());
        QCOMPARE(link.InputFullReason(), std::string());
        QCOMPARE(ReadOnce(link, 400), sent.substr(0, 400));  // room is made by reading
        pty.SendAll(sent.substr(1000), [&] { link.InputCount(); });
        Settle(link);
        QCOMPARE(link.InputCount(), 3000);

        QVERIFY(link.InputFull());
        QVERIFY(link.LineStatus());  // no failure of the line
        const std::string message = link.InputFullReason();
        QVERIFY2(message.find("than the program can hold (3000 bytes waiting") != std::string::npos, message.c_str());
        QVERIFY(message.find("COM11") != std::string::npos);

        // What was taken is the line's text in order, without a gap.
        QCOMPARE(ReadOnce(link), sent.substr(400, 3000));
        pty.SendAll("more", [&] { link.InputCount(); });
        Settle(link);
        QCOMPARE(link.InputCount(), 0);  // nothing is taken after the bound was reached

        // Emptying the queue starts a fresh reception.
        link.ClearInput();
        QVERIFY(!link.InputFull());
        QCOMPARE(link.InputFullReason(), std::string());
        pty.SendAll("fresh", [&] { link.InputCount(); });
        Settle(link);
        QCOMPARE(ReadOnce(link), std::string("fresh"));
        link.Close();
    }
};

QTEST_GUILESS_MAIN(SerialLinkBoundTest)
#include "serial_link_bound_test.moc"
