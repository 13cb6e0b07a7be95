// QtSerialLink's input queue bound over a pseudo-terminal: a line that sends more than the
// queue may hold fills it to the bound, keeps the bytes in order, drops the rest and says
// so once.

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
    void queueStopsAtItsBoundAndSaysSoOnce()
    {
        kalmio::test::PtyInstrument pty;
        qputenv("KALMIO_COM11", QByteArray::fromStdString(pty.SlavePath()));
        kalmio::QtSerialLink link;
        QCOMPARE(link.InputLimit(), std::size_t{64} << 20);
        link.SetPort(11);
        link.SetInputLimit(3000);
        link.SetReadLength(0);
        std::string error;
        QVERIFY2(link.Open(&error), error.c_str());
        (void)link.TakeConfigurationError();

        const std::string sent = Pattern(10000);
        link.Read();  // nothing yet
        pty.SendAll(sent.substr(0, 1000), [&] { link.InputCount(); });
        Settle(link);
        QCOMPARE(link.ReadAtMost(400), sent.substr(0, 400));  // room is made by reading
        pty.SendAll(sent.substr(1000), [&] { link.InputCount(); });
        Settle(link);
        QCOMPARE(link.InputCount(), 3000);

        const std::string message = link.TakeLinkError();
        QVERIFY2(message.find("than the program can hold (3000 bytes waiting") != std::string::npos, message.c_str());
        QVERIFY(message.find("COM11") != std::string::npos);
        QCOMPARE(link.TakeLinkError(), std::string());  // once

        // What was taken is the line's text in order, without a gap.
        QCOMPARE(link.Read(), sent.substr(400, 3000));
        pty.SendAll("more", [&] { link.InputCount(); });
        Settle(link);
        QCOMPARE(link.InputCount(), 0);  // nothing is taken after the bound was reached

        // Emptying the queue starts a fresh reception.
        link.ClearInput();
        pty.SendAll("fresh", [&] { link.InputCount(); });
        Settle(link);
        QCOMPARE(link.Read(), std::string("fresh"));
        QCOMPARE(link.TakeLinkError(), std::string());
        link.Close();
    }
};

QTEST_GUILESS_MAIN(SerialLinkBoundTest)
#include "serial_link_bound_test.moc"
