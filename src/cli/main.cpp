// kalmio-cli: the evaluation, the exports and the instrument transfers from a terminal.
#include <csignal>
#include <cstdio>
#include <new>
#include <string>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "cli/CliHost.h"
#include "cli/Commands.h"
#include "core/files/FileWriter.h"

namespace {

using namespace kalmio::cli;

// The subcommands in the order `--help` lists them. Those that work on a serial port are
// built in where the serial link is (the Qt build); elsewhere their names are still known,
// so that asking for one says why it is missing.
struct Subcommand {
    const CommandInfo* Info;
    int (*Run)(int argc, char** argv);
};

const Subcommand kSubcommands[] = {
    {&kEvaluateCommand, RunEvaluate},
    {&kExportCommand, RunExport},
#ifdef KALMIO_CLI_SERIAL
    {&kTransferCommand, RunTransfer},
    {&kCalibrationCommand, RunCalibration},
    {&kPortsCommand, RunPorts},
    {&kOnlineCommand, RunOnline},
#endif
#ifdef KALMIO_CLI_ARCHIVE
    {&kArchiveCommand, RunArchive},
#endif
};

const char* const kSerialSubcommands[] = {"transfer", "calibration", "ports", "online"};

std::string MainHelp()
{
    std::string text = "Usage: kalmio-cli COMMAND [options] ARGUMENTS\n\nCommands:\n";
    for (const Subcommand& c : kSubcommands)
        text += "  " + UsageLine(*c.Info) + "\n      " + c.Info->Summary + "\n";
    text += "\n`kalmio-cli COMMAND --help` describes a command, its options and exit statuses;\n"
            "`kalmio-cli --version` prints the version.\n";
    return text;
}

int MainUsage(const std::string& problem)
{
    Complain("kalmio-cli: " + problem);
    std::fputs(MainHelp().c_str(), stderr);
    return 2;
}

int Run(int argc, char** argv)
{
    if (argc < 2) return MainUsage("a command is needed");
    const std::string cmd = argv[1];
    if (cmd == "--help" || cmd == "-h" || cmd == "help") return WriteStandardOutput(MainHelp()) ? 0 : 1;
    if (cmd == "--version") return WriteStandardOutput(std::string("kalmio-cli ") + KALMIO_VERSION + "\n") ? 0 : 1;
    for (const Subcommand& c : kSubcommands)
        if (cmd == c.Info->Name) return c.Run(argc - 1, argv + 1);
    for (const char* name : kSerialSubcommands) {
        if (cmd == name) {
            Complain("kalmio-cli: " + cmd + " is not available: this build has no serial link (it is built with Qt).");
            return 1;
        }
    }
    return MainUsage("unknown command " + cmd);
}

// A termination signal ignored when the program started (nohup) stays ignored.
void InstallSignalHandling()
{
    const int signals[] = {SIGHUP, SIGINT, SIGTERM};
    bool ignored[3] = {};
    for (int i = 0; i < 3; ++i) {
        struct sigaction old {};
        sigaction(signals[i], nullptr, &old);
        ignored[i] = old.sa_handler == SIG_IGN;
    }
    kalmio::InstallTempFileCleanup();
    for (int i = 0; i < 3; ++i)
        if (ignored[i]) std::signal(signals[i], SIG_IGN);
    // A closed output pipe is an output error like any other (reported, exit 1), not the
    // end of the program: a save asked for in the same run still happens.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef __GLIBC__
    // One evaluation allocates a few large texts: keep them on the heap instead of mapping
    // fresh pages for each, which costs more than the evaluation itself on small sets.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
    InstallSignalHandling();
    int status;
    try {
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        Complain("kalmio-cli: the file is too large: there is not enough memory to evaluate it.");
        status = 1;
    }
    if (!CloseStandardOutput()) status = 1;
    return status;
}
