/*
 * Runs one instrument model on a fresh pseudo-terminal in real time. The slave is set raw and
 * published under a symlink, then a poll loop on the master side feeds what the program writes
 * into the model and writes the model's due bytes back. The program opening and closing the port
 * is inferred from the master's hang-up state, and the model is told of each change once. SIGINT
 * and SIGTERM only set a flag that the loop checks after each poll.
 */
#include "sim/PtyTransport.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

namespace kalmio::sim {

namespace {

// Written from the signal handler, hence volatile sig_atomic_t, and the handler does nothing else.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

std::int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The frame the program has set on the pseudo-terminal, as "baud,parity,data,stop".
std::string FrameText(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0) return "?";
    // A speed missing from this table reports baud 0.
    static const std::pair<speed_t, int> speeds[] = {
        {B300, 300},     {B600, 600},     {B1200, 1200},     {B2400, 2400},   {B4800, 4800},
        {B9600, 9600},   {B19200, 19200}, {B38400, 38400},   {B57600, 57600}, {B115200, 115200}};
    int baud = 0;
    const speed_t s = cfgetospeed(&t);
    for (auto [code, value] : speeds)
        if (code == s) baud = value;
    const char parity = (t.c_cflag & PARENB) ? ((t.c_cflag & PARODD) ? 'o' : 'e') : 'n';
    int bits = 8;
    switch (t.c_cflag & CSIZE) {
    case CS5: bits = 5; break;
    case CS6: bits = 6; break;
    case CS7: bits = 7; break;
    default: bits = 8; break;
    }
    return std::to_string(baud) + "," + parity + "," + std::to_string(bits) + "," +
           ((t.c_cflag & CSTOPB) ? "2" : "1");
}

// Appends to the log file, or writes to standard error when no file is given or it cannot be
// opened; each line is flushed so the log can be followed while the simulator runs.
class Log {
public:
    explicit Log(const std::string& path)
    {
        if (!path.empty()) file_ = std::fopen(path.c_str(), "a");
        if (!file_) file_ = stderr;
    }
    ~Log()
    {
        if (file_ != stderr) std::fclose(file_);
    }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    void operator()(const std::string& line)
    {
        std::fprintf(file_, "%s\n", line.c_str());
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
};

// Everything waiting on the master side, handed to the model.
void ReceiveAll(int master, InstrumentModel& model, std::int64_t now)
{
    char buf[4096];
    ssize_t n;
    // The master is non-blocking, so this drains until read reports nothing more (0, or -1 with
    // EAGAIN) instead of waiting.
    while ((n = read(master, buf, sizeof buf)) > 0)
        model.Receive(std::string(buf, static_cast<std::size_t>(n)), now);
}

}  // namespace

int RunOnPseudoTerminal(InstrumentModel& model, const PtyOptions& o)
{
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::cerr << "kalmio-sim: openpty: " << std::strerror(errno) << "\n";
        return 1;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    // Raw mode keeps the line discipline from translating or echoing bytes such as CR and other
    // control characters.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const std::string slaveName = ttyname(slave);
    // The program's opening and closing of the port show as the hang-up state of the
    // master side, so the slave is not kept open here.
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

    // The link is made first under a name unique to this process and then renamed over the target,
    // so an existing link is replaced in one step.
    const std::string tmpLink = o.link + ".tmp" + std::to_string(getpid());
    std::error_code ec;
    if (const auto parent = std::filesystem::path(o.link).parent_path(); !parent.empty())
        std::filesystem::create_directories(parent, ec);
    std::filesystem::remove(tmpLink, ec);
    if (symlink(slaveName.c_str(), tmpLink.c_str()) != 0 ||
        std::rename(tmpLink.c_str(), o.link.c_str()) != 0) {
        std::cerr << "kalmio-sim: cannot create the link " << o.link << ": " << std::strerror(errno)
                  << "\n";
        return 1;
    }

    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // With SIGPIPE ignored, a write to a hung-up master returns an error instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);

    Log log(o.logFile);
    log("ready " + std::string(model.Family().Id) + " " + o.link + " -> " + slaveName);
    model.SetLog([&log](const std::string& line) { log(line); });

    bool connected = false;
    long closes = 0;
    while (!g_stop) {
        pollfd p{master, POLLIN, 0};
        // Write readiness is asked for only while the model has bytes due; otherwise poll would
        // return at once on every pass.
        if (connected && model.Due(NowMs()) > 0) p.events |= POLLOUT;
        // A 5 ms timeout while output is pending lets due bytes go out close to their time; 20 ms
        // otherwise.
        const int timeout = connected && !model.Pending().empty() ? 5 : 20;
        const int r = poll(&p, 1, timeout);
        if (r < 0 && errno != EINTR) break;
        const std::int64_t now = NowMs();

        // POLLHUP means no process holds the slave open, which is also the state before the
        // program first opens the port, so a close is counted only on a change from connected.
        if (p.revents & POLLHUP) {
            if (connected) {
                // What the program wrote just before it closed the port is still here.
                ReceiveAll(master, model, now);
                connected = false;
                model.Close(now);
                ++closes;
                if (o.sessions > 0 && closes >= o.sessions) break;
            }
            // POLLHUP makes poll return at once, so this pause keeps the loop from spinning while
            // the port is closed.
            usleep(10000);
            continue;
        }
        // A poll result without hang-up means the program holds the slave open, which counts as
        // opening the port.
        if (!connected) {
            connected = true;
            model.Open(now);
        }
        // Read on every pass, so a frame the program changes while the port is open reaches the
        // model.
        model.SetFrame(FrameText(master));

        if (p.revents & POLLIN) ReceiveAll(master, model, now);

        if (p.revents & POLLOUT) {
            if (const std::size_t due = model.Due(now); due > 0) {
                // A partial write consumes only the bytes actually written; the rest stays pending
                // for a later pass.
                const ssize_t w = write(master, model.Pending().data(), due);
                if (w > 0) model.Consume(static_cast<std::size_t>(w));
            }
        }
    }
    // The model's logger refers to `log`, which is destroyed when this function returns, so it is
    // detached first.
    model.SetLog({});
    std::filesystem::remove(o.link);
    close(master);
    return 0;
}

}  // namespace kalmio::sim
