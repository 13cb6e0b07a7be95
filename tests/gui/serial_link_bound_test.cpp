// QtSerialLink's input queue bound over a pseudo-terminal: a line that sends more than the
// queue may hold fills it to the bound, keeps the bytes in order, drops the rest and says
// so once.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <QtTest>
#include <string>

#include "core/serial/SerialLink.h"
#include "platform/QtSerialLink.h"

namespace {

struct Pty {
    int master = -1;
    std::string slave;
    Pty()
    {
        int s = -1;
        openpty(&master, &s, nullptr, nullptr, nullptr);
        slave = ttyname(s);
        close(s);
    }
    ~Pty() { close(master); }
    // Writes everything, letting the link take it in while the line is full.
    void Send(const std::string& bytes, kalmio::SerialLink& link) const
    {
        std::size_t sent = 0;
        for (int tries = 0; sent < bytes.size() && tries < 1000; ++tries) {
            pollfd p{master, POLLOUT, 0};
            if (poll(&p, 1, 10) > 0) {
                const ssize_t n = write(master, bytes.data() + sent, bytes.size() - sent);
                if (n > 0) sent += static_cast<std::size_t>(n);
            }
            link.InputCount();
        }
    }
};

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
        Pty pty;
        qputenv("KALMIO_COM11", QByteArray::fromStdString(pty.slave));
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
        pty.Send(sent.substr(0, 1000), link);
        Settle(link);
        QCOMPARE(link.ReadAtMost(400), sent.substr(0, 400));  // room is made by reading
        pty.Send(sent.substr(1000), link);
        Settle(link);
        QCOMPARE(link.InputCount(), 3000);

        const std::string message = link.TakeLinkError();
        QVERIFY2(message.find("than the program can hold (3000 bytes waiting") != std::string::npos, message.c_str());
        QVERIFY(message.find("COM11") != std::string::npos);
        QCOMPARE(link.TakeLinkError(), std::string());  // once

        // What was taken is the line's text in order, without a gap.
        QCOMPARE(link.Read(), sent.substr(400, 3000));
        pty.Send("more", link);
        Settle(link);
        QCOMPARE(link.InputCount(), 0);  // nothing is taken after the bound was reached

        // Emptying the queue starts a fresh reception.
        link.ClearInput();
        pty.Send("fresh", link);
        Settle(link);
        QCOMPARE(link.Read(), std::string("fresh"));
        QCOMPARE(link.TakeLinkError(), std::string());
        link.Close();
    }
};

QTEST_GUILESS_MAIN(SerialLinkBoundTest)
#include "serial_link_bound_test.moc"
