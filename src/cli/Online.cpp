// kalmio-cli online: an online measurement from a terminal. Each reading taken prints its
// data-window row at once; each deletion prints "DELETE !". Ctrl+C (SIGINT), SIGTERM and
// SIGHUP end the run as the Escape key does; --save then saves the set as Save as does.
// Every reading is also kept in the program folder's journal as it arrives: after a crash
// or a kill, `kalmio-cli online --restore` brings those readings back.
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <QCoreApplication>

#include "cli/CliHost.h"
#include "cli/SerialCommand.h"
#include "cli/Commands.h"
#include "core/ProgramFolder.h"
#include "core/app/Session.h"
#include "core/base/WaitClock.h"
#include "core/base/Encoding.h"
#include "core/online/Journal.h"
#include "core/online/OnlineMeasurement.h"
#include "core/serial/ComPorts.h"
#include "core/serial/PortFile.h"
#include "platform/QtSerialLink.h"

namespace kalmio::cli {

const CommandInfo kOnlineCommand{
    "online",
    "online INSTRUMENT [--port N] [--probe mm|um] [--save OUT.mes]\n"
    "       kalmio-cli online --restore [--save OUT.mes]",
    "take the readings of an instrument as they are measured",
    "Runs the instrument's entry of the \"&Online Measurement with\" menu on a serial port.\n"
    "Each reading taken prints its data-window row on stdout at once; a deletion sent by\n"
    "the instrument prints \"DELETE !\". Ctrl+C ends the run as the Escape key does.\n"
    "INSTRUMENT: " +
        InstrumentNames(OnlineEntries(), 12) +
        "\n"
    "Every reading is kept in the journal online.journal in the program folder as it\n"
    "arrives; a run that did not end (a crash, a kill) is brought back with --restore.",
    {
        {"--port", "N", "a number", "COM port 1..16 (default: the port stored in Port.txt)"},
        {"--probe", "mm|um", "mm or um",
         "kora2-qx: the probe P-70 is connected (mm, readings in mm) or\nnot (um, readings in \xC2\xB5m; the default)"},
        {"--save", "OUT.mes", "a file name", "save the readings as a .mes file when the run has ended"},
        {"--restore", "", "", "print the readings of a run that did not end, save them with\n--save"},
    },
    "Exit status: 0 the run was ended by the user (or the readings were restored); 1 the\n"
    "file could not be written or the line failed; 2 usage; 4 the port cannot be opened;\n"
    "5 \"No KORA-2 QX connected or instrument not switched on !\"; 6 the KORA-2 QX stopped\n"
    "in the middle of a display frame; 7 a run that did not end is waiting in the journal\n"
    "(restore it with --restore first).\n"
    "COM n is the device of the built-in table, or $KALMIO_COM<n> when that is set.",
};

namespace {

SystemWaitClock* g_clock = nullptr;

extern "C" void OnOnlineStopSignal(int)
{
    if (g_clock) g_clock->RequestStop();
}

// The stop signals request a stop of the run while this lives; a signal ignored before
// stays ignored.
class StopSignals {
public:
    explicit StopSignals(SystemWaitClock& clock)
    {
        g_clock = &clock;
        struct sigaction stop {};
        stop.sa_handler = OnOnlineStopSignal;
        sigemptyset(&stop.sa_mask);
        for (int i = 0; i < 3; ++i) {
            sigaction(kSignals[i], nullptr, &previous_[i]);
            installed_[i] = previous_[i].sa_handler != SIG_IGN;
            if (installed_[i]) sigaction(kSignals[i], &stop, nullptr);
        }
    }
    ~StopSignals()
    {
        for (int i = 0; i < 3; ++i)
            if (installed_[i]) sigaction(kSignals[i], &previous_[i], nullptr);
        g_clock = nullptr;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[3] {};
    bool installed_[3] = {};
};

// The terminal as the user: the probe question is answered from --probe.
class OnlineHost final : public CliHost {
public:
    bool probeMm = false;
    MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override
    {
        if (title == kProbeTitle) return probeMm ? MsgAnswer::Yes : MsgAnswer::No;
        return CliHost::MessageBox(text, title, icon, buttons);
    }
};

// Online1 on a terminal: the rows and deletions on stdout, flushed at once.
class TerminalOnlineView final : public OnlineView {
public:
    void ShowOnline() override {}
    void HideOnline() override {}
    void SetValueText(const std::string&) override {}
    void SetUnitText(const std::string&) override {}
    void RowAppended(std::size_t, const std::string& row) override { Print(row); }
    void RowMarkedDeleted(std::size_t) override { Print(kDeletedRowText); }

    static void Print(const std::string& cp1252)
    {
        WriteStandardOutput(Cp1252ToUtf8(cp1252) + "\n");
        std::fflush(stdout);
    }
};

int SaveIfAsked(Workspace& ws, Host& host, const std::optional<std::string>& savePath,
                const std::filesystem::path& folder)
{
    if (!savePath) return 0;
    if (ws.Set().Lines.empty()) {
        Complain("kalmio-cli: no readings were taken; nothing was saved.");
        return 0;
    }
    const FileResult r = ws.SaveToFile(*savePath);
    if (!r.ok) {
        host.MessageBox(r.error, "SAVE", MsgIcon::Exclamation, MsgButtons::Ok);
        return 1;
    }
    Journal::Remove(folder);
    return 0;
}

}  // namespace

int RunOnline(int argc, char** argv)
{
    const CommandInfo& command = kOnlineCommand;
    std::string problem;
    const std::optional<ParsedArguments> args = ParseArguments(command, argc, argv, problem);
    if (!args) return UsageError(command, problem);
    if (args->Help) return WriteStandardOutput(HelpText(command)) ? 0 : 1;
    const std::filesystem::path folder = ProgramFolder();
    const std::optional<std::string> savePath = args->Value("--save");

    if (args->Has("--restore")) {
        if (!args->Positional.empty()) return UsageError(command, "--restore takes no INSTRUMENT");
        const std::optional<JournalContents> journal = Journal::FindUnfinished(folder);
        if (!journal) {
            Complain("kalmio-cli: there is no online measurement to restore.");
            return 0;
        }
        OnlineHost host;
        SystemWaitClock clock;
        Session session(host, clock, std::make_unique<QtSerialLink>(), folder);
        // The journal stays as it is until the readings are in a file (--save).
        session.Work().RestoreOnlineRows(journal->Rows, journal->Unit, journal->MillimetreMode);
        for (const std::string& row : session.Work().Set().Lines) TerminalOnlineView::Print(row);
        return SaveIfAsked(session.Work(), host, savePath, folder);
    }

    if (args->Positional.empty()) return UsageError(command, "online needs an INSTRUMENT");
    if (args->Positional.size() > 1) return UsageError(command, "only one INSTRUMENT can be named");
    const std::string& name = args->Positional.front();
    const InstrumentFamily* entry = FindOnlineEntry(name);
    if (!entry || entry->Id != name) return UsageError(command, "unknown instrument \"" + name + "\"");
    // The probe question belongs to the display entry.
    const bool display = entry->Kind == ProcedureKind::OnlineDisplay;
    bool probeMm = false;
    if (const auto v = args->Value("--probe")) {
        if (!display) return UsageError(command, "--probe is only for kora2-qx");
        if (*v != "mm" && *v != "um") return UsageError(command, "--probe needs mm or um");
        probeMm = *v == "mm";
    }
    int portStatus = 0;
    const std::optional<int> port = ChooseComPort(command, *args, folder, portStatus);
    if (!port) return portStatus;
    // A new run would replace the journal of a run that did not end.
    if (const auto waiting = Journal::FindUnfinished(folder)) {
        Complain("kalmio-cli: an online measurement that did not end left " + std::to_string(waiting->Rows.size()) +
                 " readings in " + Journal::PathIn(folder).string() +
                 "; restore them first: kalmio-cli online --restore --save OUT.mes");
        return 7;
    }

    CliCoreApplication app;

    OnlineHost host;
    host.probeMm = probeMm;
    SystemWaitClock clock;
    Session session(host, clock, std::make_unique<QtSerialLink>(), folder);
    session.SetComPortNumber(*port);
    TerminalOnlineView view;
    OnlineMeasurement online(session, view);
    online.AskSaveAtEnd = false;
    {
        StopSignals stopSignals(clock);
        if (!display) Complain("Online measurement on COM" + std::to_string(*port) + " - press Ctrl+C to end it.");
        online.Run(*entry);
    }
    switch (online.Outcome()) {
    case OnlineOutcome::PortError: return 4;
    case OnlineOutcome::NotPresent: return 5;
    case OnlineOutcome::Cancelled: return 1;
    case OnlineOutcome::FrameStalled: {
        const int saved = SaveIfAsked(session.Work(), host, savePath, folder);
        return saved != 0 ? saved : 6;
    }
    case OnlineOutcome::LinkLost: {
        SaveIfAsked(session.Work(), host, savePath, folder);
        return 1;
    }
    default: break;
    }
    return SaveIfAsked(session.Work(), host, savePath, folder);
}

}  // namespace kalmio::cli
