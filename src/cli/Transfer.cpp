// kalmio-cli transfer: one instrument transfer over a serial port, evaluated and printed
// like kalmio-cli evaluate. The instruction goes to stderr; Ctrl+C, SIGTERM and SIGHUP act
// as the Escape key: the reception ends and what has arrived is evaluated, captured and
// saved as asked. --capture-raw keeps the line's traffic for a replay (docs/raw-capture.md).
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <QCoreApplication>

#include "cli/CliHost.h"
#include "cli/SerialCommand.h"
#include "cli/Commands.h"
#include "core/ProgramFolder.h"
#include "core/app/Session.h"
#include "core/base/WaitClock.h"
#include "core/base/Encoding.h"
#include "core/files/FileIdentity.h"
#include "core/serial/BatchTransfer.h"
#include "core/serial/ComPorts.h"
#include "core/serial/InstrumentFamily.h"
#include "core/serial/PortFile.h"
#include "core/serial/RawCapture.h"
#include "platform/QtSerialLink.h"

namespace kalmio::cli {

const CommandInfo kTransferCommand{
    "transfer",
    "transfer INSTRUMENT [--port N] [--save OUT.mes] [--capture FILE] [--capture-raw FILE] [--timeout SECONDS]",
    "read the stored readings out of an instrument on a serial port and evaluate them",
    "Runs the instrument's \"Data-&Transfer from..\" procedure on a serial port, shows the\n"
    "instrument's instruction on stderr, and prints the evaluation as kalmio-cli evaluate does.\n"
    "INSTRUMENT: " +
        InstrumentNames(InstrumentFamilies(), 12),
    {
        {"--port", "N", "a number", "COM port 1..16 (default: the port stored in Port.txt)"},
        {"--save", "OUT.mes", "a file name",
         "save the readings as a .mes file (not when nothing usable\narrived: an existing file is "
         "never replaced by a set without readings)"},
        {"--capture", "FILE", "a file name", "write the received printout text to FILE as it arrives"},
        {"--capture-raw", "FILE", "a file name",
         "write the bytes of the line to FILE as they go, with their\ntimes: what the instrument "
         "sent and what the program wrote\n(a log a test can replay; see docs/raw-capture.md)"},
        {"--timeout", "SECONDS", "a number of seconds",
         "end the reception after SECONDS without data (default 1800,\n0 = never)"},
    },
    "Ctrl+C, SIGTERM and SIGHUP end the reception like the Escape key: what has arrived is\n"
    "evaluated, and saved with --save. A second one before the first has been taken ends\n"
    "the program at once (the capture file keeps what came).\n"
    "COM n is the device of the built-in table, or $KALMIO_COM<n> when that is set.\n"
    "Exit status as kalmio-cli evaluate; 4 the port could not be opened or configured.",
};

namespace {

// The signals that act as the Escape key during a transfer.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = 3;

// The wait clock of the transfer: a stop signal requests a stop on it, as Escape does.
SystemWaitClock* g_clock = nullptr;
volatile std::sig_atomic_t g_stopPending = 0;
struct sigaction g_previous[kStopSignalCount];

// The first stop signal is the Escape key. A second one before the program has taken the
// first (during the start handshake or a pause) ends the program as the signal would,
// through the handling the program had before (which removes temporary files).
extern "C" void OnStopSignal(int sig)
{
    if (g_stopPending) {
        for (int i = 0; i < kStopSignalCount; ++i)
            if (kStopSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
        std::raise(sig);
        return;
    }
    g_stopPending = 1;
    if (g_clock) g_clock->RequestStop();
}

// A stop counts once it has been taken; the next signal is an Escape again.
class TerminalClock final : public SystemWaitClock {
public:
    bool StopRequested() override
    {
        const bool stop = SystemWaitClock::StopRequested();
        if (stop) g_stopPending = 0;
        return stop;
    }
};

// The stop signals act on `clock` while this lives; a signal ignored before stays ignored.
class StopSignals {
public:
    explicit StopSignals(SystemWaitClock& clock)
    {
        g_clock = &clock;
        struct sigaction stop {};
        stop.sa_handler = OnStopSignal;
        sigemptyset(&stop.sa_mask);
        for (int i = 0; i < kStopSignalCount; ++i) {
            sigaction(kStopSignals[i], nullptr, &g_previous[i]);
            installed_[i] = g_previous[i].sa_handler != SIG_IGN;
            if (installed_[i]) sigaction(kStopSignals[i], &stop, nullptr);
        }
    }
    ~StopSignals()
    {
        for (int i = 0; i < kStopSignalCount; ++i)
            if (installed_[i]) sigaction(kStopSignals[i], &g_previous[i], nullptr);
        g_clock = nullptr;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    bool installed_[kStopSignalCount] = {};
};

// The transfer window on a terminal: the instruction on stderr.
class TerminalTransferHost final : public TransferHost {
public:
    void ShowTransferWindow() override {}
    void HideTransferWindow() override {}
    void SetInstruction(const std::string& text) override
    {
        if (!text.empty() && text != last_) Complain(Cp1252ToUtf8(text));
        last_ = text;
    }
    void SetInstructionVisible(bool) override {}
    void ShowProgress(bool visible) override
    {
        if (visible && !receiving_) Complain("Receiving - press Ctrl+C to end the reception.");
        receiving_ = visible;
    }
    void ShowPicture(bool) override {}
    void SetProgress(float, float) override {}

private:
    std::string last_;
    bool receiving_ = false;
};

}  // namespace

int RunTransfer(int argc, char** argv)
{
    const CommandInfo& command = kTransferCommand;
    std::string problem;
    const std::optional<ParsedArguments> args = ParseArguments(command, argc, argv, problem);
    if (!args) return UsageError(command, problem);
    if (args->Help) return WriteStandardOutput(HelpText(command)) ? 0 : 1;
    if (args->Positional.empty()) return UsageError(command, "transfer needs an INSTRUMENT");
    if (args->Positional.size() > 1) return UsageError(command, "only one INSTRUMENT can be named");
    const std::string& name = args->Positional.front();
    const InstrumentFamily* family = FindInstrumentFamily(name);
    if (!family || family->Id != name) return UsageError(command, "unknown instrument \"" + name + "\"");

    double timeout = 1800;
    if (const auto v = args->Value("--timeout")) {
        char* end = nullptr;
        timeout = std::strtod(v->c_str(), &end);
        if (v->empty() || *end != '\0' || !(timeout >= 0))
            return UsageError(command, "--timeout needs a number of seconds");
    }
    const std::optional<std::string> capture = args->Value("--capture");
    const std::optional<std::string> captureRaw = args->Value("--capture-raw");
    // No file the command writes may be another one it writes (compared as files).
    const std::pair<const char*, std::optional<std::string>> outputs[] = {
        {"--save", args->Value("--save")}, {"--capture", capture}, {"--capture-raw", captureRaw}};
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        for (std::size_t k = i + 1; k < std::size(outputs); ++k)
            if (outputs[i].second && outputs[k].second && SameFile(*outputs[i].second, *outputs[k].second))
                return UsageError(command, std::string(outputs[i].first) + " " + *outputs[i].second + " and " +
                                               outputs[k].first + " " + *outputs[k].second +
                                               " are the same file; choose two names");

    const std::filesystem::path folder = ProgramFolder();
    int portStatus = 0;
    const std::optional<int> port = ChooseComPort(command, *args, folder, portStatus);
    if (!port) return portStatus;

    CliCoreApplication app;

    CliHost host;
    TerminalClock clock;
    // The line's bytes go to the raw capture file as they pass, a record at a time, so that
    // a killed program leaves what came. Like the capture of the text, the file is replaced
    // only once something has passed: a port that does not open leaves an earlier one.
    std::ofstream rawFile;
    bool rawFailed = false;
    std::unique_ptr<SerialLink> link = std::make_unique<QtSerialLink>();
    if (captureRaw) {
        link = std::make_unique<CapturingLink>(std::move(link), clock, [&](const RawRecord& record) {
            if (rawFailed) return;
            if (!rawFile.is_open()) {
                rawFile.open(*captureRaw, std::ios::binary | std::ios::trunc);
                if (!rawFile) {
                    rawFailed = true;
                    return;
                }
                rawFile << kRawCaptureHeader << "\n# kalmio-cli transfer " << family->Id << " on COM" << *port
                        << "\n";
            }
            rawFile << FormatRawRecord(record) << std::flush;
            rawFailed = !rawFile;
        });
    }
    Session session(host, clock, std::move(link), folder);
    session.SetComPortNumber(*port);
    TerminalTransferHost window;
    BatchTransfer transfer(session, window);
    transfer.SilenceLimitSeconds = timeout;
    // The received text goes to the capture file as it arrives, so that a killed program
    // still leaves what came. The file is replaced only once text has arrived: a transfer
    // that brings nothing leaves an earlier capture as it was.
    std::ofstream captureFile;
    bool captureFailed = false;
    if (capture) {
        transfer.ReceivedText = [&](std::string_view text) {
            if (captureFailed) return;
            if (!captureFile.is_open()) {
                captureFile.open(*capture, std::ios::binary | std::ios::trunc);
                if (!captureFile) {
                    captureFailed = true;
                    return;
                }
            }
            captureFile.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Whole lines reach the file at once (a killed program leaves at most a part of
            // the last line behind), without a system call for every character.
            if (text.find_first_of("\r\n") != std::string_view::npos) captureFile.flush();
            captureFailed = !captureFile;
        };
    }

    bool ran;
    {
        StopSignals stopSignals(clock);
        ran = transfer.Run(*family);
    }
    if (captureFile.is_open()) {
        captureFile.flush();
        captureFailed = captureFailed || !captureFile;
    }
    if (rawFile.is_open()) {
        rawFile.flush();
        rawFailed = rawFailed || !rawFile;
    }
    if (rawFailed) Complain("kalmio-cli: the bytes of the line could not be written to " + *captureRaw + ".");
    if (!ran) return 4;
    if (captureFailed) Complain("kalmio-cli: the received text could not be written to " + *capture + ".");
    return FinishEvaluation(session.Work(), host, args->Value("--save"));
}

}  // namespace kalmio::cli
