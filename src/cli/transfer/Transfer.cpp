// kalmio-cli transfer: one instrument transfer over a serial port, evaluated and printed
// like kalmio-cli evaluate. The instruction goes to stderr; Ctrl+C acts as the Escape key.
#include "cli/Transfer.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string_view>
#include <iostream>
#include <optional>
#include <string>

#include "cli/CliHost.h"
#include "core/ProgramFolder.h"
#include "core/app/Session.h"
#include "core/app/WaitClock.h"
#include "core/data/Encoding.h"
#include "core/data/Workspace.h"
#include "core/serial/BatchTransfer.h"
#include "core/serial/ComPorts.h"
#include "core/serial/InstrumentFamily.h"
#include "core/serial/PortFile.h"

#include <QCoreApplication>

#include "platform/QtSerialLink.h"

namespace kalmio::cli {

namespace {

// Printed on stdout for --help and on stderr after a problem.
const char* const kTransferUsage =
    "usage: kalmio-cli transfer INSTRUMENT [--port N] [--save OUT.mes] [--capture FILE]\n"
    "                           [--timeout SECONDS]\n"
    "  INSTRUMENT  kora1 kora2-vantage kora3-cable kora3-radio kora2-fn kora2-qx\n"
    "              kora4-qx2 fluxio1 fluxio2 fluxio3\n"
    "  --port N    COM port 1..16 (default: the port stored in Port.txt)\n"
    "  --save      save the readings as a .mes file\n"
    "  --capture   write the received printout text to FILE before it is evaluated\n"
    "  --timeout   end the transfer after SECONDS without data (default 1800, 0 = never)\n"
    "  Ctrl+C ends the reception like the Escape key: what has arrived is evaluated.\n"
    "  A second Ctrl+C before the first has been taken ends the program at once.\n"
    "  COM n is the device of the built-in table, or $KALMIO_COM<n> when that is set.\n"
    "  Exit status as kalmio-cli evaluate; 4 the port could not be opened or configured.\n";

// Returns 2, the usage-error status.
int TransferUsage(const std::string& problem)
{
    std::cerr << "kalmio-cli: " << problem << "\n" << kTransferUsage;
    return 2;
}

// The wait clock of the transfer: Ctrl+C requests a stop on it, as Escape does.
SystemWaitClock* g_clock = nullptr;
// Set by the first Ctrl+C and cleared once the clock reports the stop. It is volatile sig_atomic_t
// because the signal handler writes it.
volatile std::sig_atomic_t g_interrupts = 0;

// The first Ctrl+C is the Escape key. A second one before the program has seen the first
// (during the start handshake or a pause) ends the program at once.
extern "C" void OnInterrupt(int)
{
    if (g_interrupts) {
        // Restoring the default action before raising makes the second Ctrl+C end the process as a
        // plain Ctrl+C would.
        std::signal(SIGINT, SIG_DFL);
        std::raise(SIGINT);
        return;
    }
    g_interrupts = 1;
    // g_clock is null outside the window in which RunTransfer installs the handler.
    if (g_clock) g_clock->RequestStop();
}

// Ctrl+C counts once it has been taken; the next one is an Escape again.
class TerminalClock final : public SystemWaitClock {
public:
    bool StopRequested() override
    {
        const bool stop = SystemWaitClock::StopRequested();
        // Clearing the flag on the first observed stop makes a later Ctrl+C act as Escape again
        // rather than end the program.
        if (stop) g_interrupts = 0;
        return stop;
    }
};

// The transfer window on a terminal: the instruction on stderr, Ctrl+C as Escape.
class TerminalTransferHost final : public TransferHost {
public:
    void ShowTransferWindow() override {}
    void HideTransferWindow() override {}
    void SetInstruction(const std::string& text) override
    {
        // A repeated instruction is printed only once. The text is converted from CP1252 for the
        // terminal.
        if (!text.empty() && text != last_) std::cerr << Cp1252ToUtf8(text) << "\n" << std::flush;
        last_ = text;
    }
    void SetInstructionVisible(bool) override {}
    void ShowProgress(bool visible) override
    {
        // The hint is printed only when the progress display turns on, not on every call.
        if (visible && !receiving_)
            std::cerr << "Receiving - press Ctrl+C to end the reception.\n" << std::flush;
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
    const InstrumentFamily* family = nullptr;
    std::optional<int> port;
    std::optional<std::string> save, capture;
    double timeout = 1800;
    // Options may come before or after the instrument.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the following word by advancing i, so the loop skips it. It fails when the
        // option is the last word.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--port") {
            if (!value(v)) return TransferUsage("--port needs a number");
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || n < kFirstComPort || n > kLastComPort)
                return TransferUsage("--port needs a number from 1 to 16");
            port = static_cast<int>(n);
        } else if (a == "--save") {
            if (!value(v)) return TransferUsage("--save needs a file name");
            save = v;
        } else if (a == "--capture") {
            if (!value(v)) return TransferUsage("--capture needs a file name");
            capture = v;
        } else if (a == "--timeout") {
            if (!value(v)) return TransferUsage("--timeout needs a number of seconds");
            char* end = nullptr;
            timeout = std::strtod(v.c_str(), &end);
            // Written as !(timeout >= 0) so that "nan", which strtod accepts, is rejected along
            // with negative values.
            if (v.empty() || *end != '\0' || !(timeout >= 0))
                return TransferUsage("--timeout needs a number of seconds");
        } else if (a == "--help" || a == "-h") {
            std::cout << kTransferUsage;
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            return TransferUsage("unknown option " + a);
        } else if (family) {
            return TransferUsage("only one INSTRUMENT can be named");
        } else {
            family = FindInstrumentFamily(a);
            // A family found under any name other than its exact Id is refused.
            if (!family || family->Id != a) return TransferUsage("unknown instrument \"" + a + "\"");
        }
    }
    if (!family) return TransferUsage("transfer needs an INSTRUMENT");

    const std::filesystem::path folder = ProgramFolder();
    if (!port) {
        port = ReadPortFile(folder);
        // The stored port is used only when --port was not given.
        if (!port || *port < kFirstComPort || *port > kLastComPort) {
            std::cerr << "kalmio-cli: no usable COM port in " << (folder / kPortFileName).string()
                      << "; choose one with --port N (1 to 16).\n";
            return 2;
        }
    }

    // Qt keeps references to argc and argv for the application's lifetime. These locals are
    // declared before app, so they outlive it.
    int qtArgc = 1;
    char qtName[] = "kalmio-cli";
    char* qtArgv[] = {qtName, nullptr};
    std::optional<QCoreApplication> app;
    // The application is created only if none exists yet.
    if (!QCoreApplication::instance()) app.emplace(qtArgc, qtArgv);

    CliHost host;
    TerminalClock clock;
    // The session takes ownership of the serial link.
    Session session(host, clock, std::make_unique<QtSerialLink>(), folder);
    session.SetComPortNumber(*port);
    TerminalTransferHost window;
    BatchTransfer transfer(session, window);
    transfer.SilenceLimitSeconds = timeout;
    // The received text goes to the capture file as it arrives.
    std::ofstream captureFile;
    bool captureFailed = false;
    if (capture) {
        // Opening the file truncates it before the transfer starts.
        captureFile.open(*capture, std::ios::binary | std::ios::trunc);
        captureFailed = !captureFile;
        transfer.ReceivedText = [&](std::string_view text) {
            if (captureFailed) return;
            captureFile.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Each chunk is flushed so that a killed program leaves what arrived.
            captureFile.flush();
            captureFailed = !captureFile;
        };
    }

    // The clock is set before the handler is installed, so even the first signal reaches it. The
    // handler covers only Run and is then replaced by the previous one.
    g_clock = &clock;
    struct sigaction interrupt {}, previous {};
    interrupt.sa_handler = OnInterrupt;
    sigemptyset(&interrupt.sa_mask);
    sigaction(SIGINT, &interrupt, &previous);
    const bool ran = transfer.Run(*family);
    sigaction(SIGINT, &previous, nullptr);
    g_clock = nullptr;
    // 4 is the status for a port that could not be opened or configured.
    if (!ran) return 4;
    if (captureFailed)
        std::cerr << "kalmio-cli: the received text could not be written to " << *capture << ".\n";
    Workspace& ws = session.Work();
    // The readings received are evaluated, printed and saved as with evaluate.
    return FinishEvaluation(ws, host, save);
}

}  // namespace kalmio::cli
