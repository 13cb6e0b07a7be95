// kalmio-sim: emulates one instrument family on a pseudo-terminal, for tests and for
// trying the program without an instrument. See docs/kalmio-sim.md.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/serial/InstrumentFamily.h"

namespace {

using Clock = std::chrono::steady_clock;
using kalmio::InstrumentFamily;
using kalmio::TransferKind;

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

struct Options {
    const InstrumentFamily* family = nullptr;
    std::string link;
    std::string readingsFile;
    std::string printoutFile;
    long count = 10;
    bool fast = false;
    bool silent = false;
    bool noEnd = false;
    std::string logFile;
    long startDelayMs = -1;   // key kinds: after the port was opened; handshake: "$s$"
    long polls = 1;           // polled kind: the poll that is answered
    long answerGapMs = 800;   // polled kind: pause between the answer and the printout
    long sessions = 0;        // end after this many port closes (0 = run until stopped)
    std::string unit;         // unit text as the wire carries it
    std::string low, high;    // tolerance header lines
};

void Usage(std::ostream& out)
{
    out << "usage: kalmio-sim FAMILY --link PATH [options]\n"
           "FAMILY: kora1 kora2-vantage kora3-cable kora3-radio kora2-fn kora2-qx\n"
           "        kora4-qx2 fluxio1 fluxio2 fluxio3\n"
           "options:\n"
           "  --link PATH         symlink to the pseudo-terminal the program opens\n"
           "  --count N           print N generated readings (default 10)\n"
           "  --readings FILE     print the values of FILE, one per line\n"
           "  --printout FILE     send FILE byte for byte as the printout\n"
           "  --unit TEXT         unit as the wire carries it (default per family)\n"
           "  --low X --high Y    print tolerance lines\n"
           "  --no-end            leave out the closing \"End\"\n"
           "  --silent            never send anything, never answer\n"
           "  --fast              send unpaced instead of at the family's baud rate\n"
           "  --start-delay MS    key kinds: wait after the port opened (default 1500);\n"
           "                      start handshake: wait before \"$s$\" (default 300)\n"
           "  --polls N           polled kind: answer the N-th poll (default 1)\n"
           "  --answer-gap MS     polled kind: pause after the answer (default 800)\n"
           "  --sessions N        exit after the port was closed N times\n"
           "  --log FILE          log to FILE instead of stderr\n";
}

std::string DefaultUnit(const InstrumentFamily& f)
{
    if (f.Id == "kora2-qx" || f.Id == "kora4-qx2") return "mm";
    if (f.Id == "fluxio1") return "A/cm";
    if (f.Id == "fluxio2") return "kA/m";
    if (f.Id == "fluxio3") return "mT";
    return "ym";
}

std::string ModelLine(const InstrumentFamily& f)
{
    std::string caption(f.Caption);
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i)
        if (caption[i] != '&' && !(i == 1 && caption[i] == ' ')) out += caption[i];
    while (!out.empty() && out.back() == ' ') out.pop_back();
    // Model names must not carry unit texts or the closing word into the printout.
    std::string model = out.substr(out.find_first_not_of("0123456789"));
    return model;
}

std::string FormatValue(double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::vector<std::string> GeneratedValues(long count, const std::string& unit)
{
    std::vector<std::string> values;
    values.reserve(static_cast<std::size_t>(count));
    for (long i = 0; i < count; ++i) {
        const double r = static_cast<double>((i * 7919 + 13) % 997) / 996.0;  // 0..1
        if (unit == "mm") values.push_back(FormatValue(0.5 + r, 2));
        else if (unit == "A/cm") values.push_back(FormatValue(10 + 50 * r, 1));
        else if (unit == "kA/m") values.push_back(FormatValue(1 + 49 * r, 2));
        else if (unit == "mT") values.push_back(FormatValue(5 + 95 * r, 2));
        else values.push_back(FormatValue(80 + 100 * r, 1));
    }
    return values;
}

std::string BuildPrintout(const Options& o, std::string& error)
{
    if (!o.printoutFile.empty()) {
        std::ifstream in(o.printoutFile, std::ios::binary);
        if (!in) {
            error = "cannot read " + o.printoutFile;
            return {};
        }
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    const std::string unit = o.unit.empty() ? DefaultUnit(*o.family) : o.unit;
    std::vector<std::string> values;
    if (!o.readingsFile.empty()) {
        std::ifstream in(o.readingsFile, std::ios::binary);
        if (!in) {
            error = "cannot read " + o.readingsFile;
            return {};
        }
        std::string line;
        while (std::getline(in, line)) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty()) values.push_back(line);
        }
    } else {
        values = GeneratedValues(o.count, unit);
    }
    const bool thickness = unit == "ym" || unit == "mm" || unit == "mils";
    std::string p;
    p += "HOLTAR-SENSOR\r\n";
    p += ModelLine(*o.family) + "\r\n";
    p += "Date : 12.05.26\r\n";
    if (!o.low.empty()) p += "Low  : " + o.low + " " + unit + "\r\n";
    if (!o.high.empty()) p += "High : " + o.high + " " + unit + "\r\n";
    char buf[128];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%4zu: %9s %s%s\r\n", i + 1, values[i].c_str(), unit.c_str(),
                      thickness ? " FE" : "");
        p += buf;
    }
    if (!o.noEnd) p += "End\r\n";
    return p;
}

std::string Escaped(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\r') out += "<CR>";
        else if (c == '\n') out += "<LF>";
        else if (c < 32 || c >= 127) {
            char b[8];
            std::snprintf(b, sizeof b, "<%02X>", c);
            out += b;
        } else out += static_cast<char>(c);
    }
    return out;
}

// The frame the program has set on the pseudo-terminal, as "baud,parity,data,stop".
std::string FrameText(int fd)
{
    termios t{};
    if (tcgetattr(fd, &t) != 0) return "?";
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

int FrameBaud(const std::string& frame)
{
    return std::atoi(frame.c_str());
}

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
    void operator()(const std::string& line)
    {
        std::fprintf(file_, "%s\n", line.c_str());
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
};

bool ParseArgs(int argc, char** argv, Options& o)
{
    if (argc < 2) return false;
    o.family = kalmio::FindInstrumentFamily(argv[1]);
    if (!o.family) {
        std::cerr << "kalmio-sim: unknown family \"" << argv[1] << "\"\n";
        return false;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        auto number = [&](long& out) {
            std::string v;
            if (!value(v)) return false;
            char* end = nullptr;
            out = std::strtol(v.c_str(), &end, 10);
            return end && *end == '\0' && out >= 0;
        };
        bool ok = true;
        if (a == "--link") ok = value(o.link);
        else if (a == "--readings") ok = value(o.readingsFile);
        else if (a == "--printout") ok = value(o.printoutFile);
        else if (a == "--count") ok = number(o.count);
        else if (a == "--unit") ok = value(o.unit);
        else if (a == "--low") ok = value(o.low);
        else if (a == "--high") ok = value(o.high);
        else if (a == "--log") ok = value(o.logFile);
        else if (a == "--start-delay") ok = number(o.startDelayMs);
        else if (a == "--polls") ok = number(o.polls);
        else if (a == "--answer-gap") ok = number(o.answerGapMs);
        else if (a == "--sessions") ok = number(o.sessions);
        else if (a == "--fast") o.fast = true;
        else if (a == "--silent") o.silent = true;
        else if (a == "--no-end") o.noEnd = true;
        else if (a == "--help" || a == "-h") return false;
        else {
            std::cerr << "kalmio-sim: unknown option " << a << "\n";
            return false;
        }
        if (!ok) {
            std::cerr << "kalmio-sim: " << a << " needs a valid value\n";
            return false;
        }
    }
    if (o.link.empty()) {
        std::cerr << "kalmio-sim: --link PATH is required\n";
        return false;
    }
    if (o.startDelayMs < 0)
        o.startDelayMs = o.family->Kind == TransferKind::Request ? 300 : 1500;
    if (o.polls < 1) o.polls = 1;
    return true;
}

// One opening of the port by the program, from open to close.
struct Session {
    Clock::time_point opened;
    std::string received;        // everything received, for command recognition
    std::size_t scanned = 0;     // commands recognised up to here
    bool startSent = false;      // "$s$" of the start handshake
    bool printoutStarted = false;
    long pollsSeen = 0;
    bool answerSent = false;
    Clock::time_point answerAt;
    std::string pending;         // bytes still to send
    std::size_t sentBytes = 0;
    double credit = 0;           // pacing: bytes we may send now
    Clock::time_point lastPace;
    bool reportedDone = false;
    std::string frame;           // the frame the program set, as last seen while open
};

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        Usage(std::cerr);
        return 2;
    }
    std::string error;
    const std::string printout = BuildPrintout(o, error);
    if (!error.empty()) {
        std::cerr << "kalmio-sim: " << error << "\n";
        return 2;
    }

    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::cerr << "kalmio-sim: openpty: " << std::strerror(errno) << "\n";
        return 1;
    }
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    const std::string slaveName = ttyname(slave);
    // The program's opening and closing of the port show as the hang-up state of the
    // master side, so the slave is not kept open here.
    close(slave);
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);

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
    signal(SIGPIPE, SIG_IGN);

    Log log(o.logFile);
    log("ready " + std::string(o.family->Id) + " " + o.link + " -> " + slaveName);

    const InstrumentFamily& f = *o.family;
    const bool handshake = f.Request == kalmio::RequestVariant::Vantage ||
                           f.Request == kalmio::RequestVariant::HandshakeOnly;
    bool connected = false;
    long closes = 0;
    Session s;

    auto startPrintout = [&]() {
        if (s.printoutStarted) return;
        s.printoutStarted = true;
        s.pending += printout;
        log("printout " + std::to_string(printout.size()) + " bytes at " + FrameText(master));
    };

    // Logs what the program sent and answers the commands of the text protocol.
    auto receive = [&](const std::string& chunk, Clock::time_point now) {
        const std::string& frame = s.frame;
        log("rx " + frame + " " + Escaped(chunk));
        s.received += chunk;
        // Recognise the commands of the text protocol.
        static const std::string_view commands[] = {
            kalmio::kRequestCommand, kalmio::kPollCommand, kalmio::kClosingCommand,
            kalmio::kStartCommandT4};
        for (;;) {
            std::size_t best = std::string::npos;
            std::string_view which;
            for (auto c : commands) {
                const std::size_t at = s.received.find(c, s.scanned);
                if (at < best) {
                    best = at;
                    which = c;
                }
            }
            if (best == std::string::npos) break;
            s.scanned = best + which.size();
            log("cmd " + frame + " " + Escaped(std::string(which)));
            if (o.silent) continue;
            if (which == kalmio::kRequestCommand && f.Kind == TransferKind::Request &&
                (!handshake || s.startSent))
                startPrintout();
            if (which == kalmio::kStartCommandT4 && f.StartCommandT4) startPrintout();
            if (which == kalmio::kPollCommand && f.Kind == TransferKind::Polled &&
                !s.answerSent && ++s.pollsSeen >= o.polls) {
                s.answerSent = true;
                s.answerAt = now;
                s.pending += "\x06";
                log("answer");
            }
        }
    };

    while (!g_stop) {
        if (!s.pending.empty() && !o.fast) {
            // Pace at the family's baud rate: a start bit, the data and stop bits per byte.
            int baud = FrameBaud(FrameText(master));
            if (baud <= 0) baud = f.Baud();
            const auto t = Clock::now();
            const double seconds = std::chrono::duration<double>(t - s.lastPace).count();
            s.lastPace = t;
            s.credit = std::min(s.credit + seconds * baud / 10.0, 256.0);
        }
        pollfd p{master, POLLIN, 0};
        if (!s.pending.empty() && (o.fast || s.credit >= 1)) p.events |= POLLOUT;
        const int timeout = s.pending.empty() ? 20 : 5;
        const int r = poll(&p, 1, timeout);
        if (r < 0 && errno != EINTR) break;
        const bool hungUp = (p.revents & POLLHUP) != 0;
        const auto now = Clock::now();

        if (hungUp) {
            if (connected) {
                // What the program wrote just before it closed the port is still here.
                char buf[4096];
                ssize_t n;
                while ((n = read(master, buf, sizeof buf)) > 0)
                    receive(std::string(buf, static_cast<std::size_t>(n)), now);
                connected = false;
                log("close after " + std::to_string(s.sentBytes) + " bytes sent");
                ++closes;
                if (o.sessions > 0 && closes >= o.sessions) break;
            }
            usleep(10000);
            continue;
        }
        if (!connected) {
            connected = true;
            s = Session{};
            s.opened = now;
            s.lastPace = now;
            log("open");
        }
        s.frame = FrameText(master);

        if (p.revents & POLLIN) {
            char buf[4096];
            ssize_t n;
            while ((n = read(master, buf, sizeof buf)) > 0)
                receive(std::string(buf, static_cast<std::size_t>(n)), now);
        }

        const auto sinceOpen =
            std::chrono::duration_cast<std::chrono::milliseconds>(now - s.opened).count();
        if (!o.silent) {
            if (handshake && !s.startSent && sinceOpen >= o.startDelayMs) {
                s.startSent = true;
                s.pending += kalmio::kStartMessage;
                log("start message");
            }
            if (f.Kind == TransferKind::Key && !f.StartCommandT4 && sinceOpen >= o.startDelayMs)
                startPrintout();
            if (f.Kind == TransferKind::Polled && s.answerSent && !s.printoutStarted &&
                now - s.answerAt >= std::chrono::milliseconds(o.answerGapMs) && s.pending.empty())
                startPrintout();
        }

        if (!s.pending.empty() && (p.revents & POLLOUT)) {
            std::size_t allowed = s.pending.size();
            if (!o.fast) allowed = std::min(allowed, static_cast<std::size_t>(s.credit));
            if (allowed > 0) {
                const ssize_t w = write(master, s.pending.data(), allowed);
                if (w > 0) {
                    s.pending.erase(0, static_cast<std::size_t>(w));
                    s.sentBytes += static_cast<std::size_t>(w);
                    if (!o.fast) s.credit -= static_cast<double>(w);
                }
            }
            if (s.pending.empty() && s.printoutStarted && !s.reportedDone) {
                s.reportedDone = true;
                log("printout sent");
            }
        } else if (s.pending.empty()) {
            s.lastPace = now;
            s.credit = 0;
        }
    }
    std::filesystem::remove(o.link);
    close(master);
    return 0;
}
