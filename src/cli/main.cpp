// kalmio-cli: the evaluation and the instrument transfers from a terminal.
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

std::string MainHelp()
{
    std::string text = "Usage: kalmio-cli COMMAND [options] ARGUMENTS\n\nCommands:\n";
    const auto add = [&](const CommandInfo& c) {
        text += "  " + UsageLine(c) + "\n      " + c.Summary + "\n";
    };
    add(kEvaluateCommand);
#ifdef KALMIO_CLI_SERIAL
    add(kTransferCommand);
    add(kCalibrationCommand);
    add(kOnlineCommand);
#endif
    text += "\n`kalmio-cli COMMAND --help` describes a command, its options and exit statuses.\n";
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
    if (cmd == "evaluate") return RunEvaluate(argc - 1, argv + 1);
    if (cmd == "transfer") {
#ifdef KALMIO_CLI_SERIAL
        return RunTransfer(argc - 1, argv + 1);
#else
        Complain("kalmio-cli: transfer is not available: this build has no serial link (it is built with Qt).");
        return 1;
#endif
    }
    if (cmd == "online") {
#ifdef KALMIO_CLI_SERIAL
        return RunOnline(argc - 1, argv + 1);
#else
        Complain("kalmio-cli: online is not available: this build has no serial link (it is built with Qt).");
        return 1;
#endif
    }
    if (cmd == "calibration") {
#ifdef KALMIO_CLI_SERIAL
        return RunCalibration(argc - 1, argv + 1);
#else
        Complain("kalmio-cli: calibration is not available: this build has no serial link (it is built with Qt).");
        return 1;
#endif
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
