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
    "file could not be written (the readings stay in the journal: --restore) or the line\n"
    "failed; 2 usage; 4 the port cannot be opened; 5 \"No KORA-2 QX connected or instrument\n"
    "not switched on !\"; 6 the KORA-2 QX stopped in the middle of a display frame or sent\n"
    "no frame for 2 s; 7 a run that did not end is waiting in the journal (restore it with\n"
    "--restore first), or another run in the same program folder is using the journal.\n"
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

// Saves the readings when --save asks for it. The journal goes once they are in the file;
// without --save they were wanted on stdout only, and the journal is marked ended. A save
// that fails leaves the journal unfinished, for --restore.
int SaveIfAsked(Workspace& ws, Host& host, const std::optional<std::string>& savePath, Journal& journal)
{
    if (!savePath) {
        journal.End();
        return 0;
    }
    if (ws.Set().Lines.empty()) {
        Complain("kalmio-cli: no readings were taken; nothing was saved.");
        journal.End();
        return 0;
    }
    const FileResult r = ws.SaveToFile(*savePath);
    if (!r.ok) {
        host.MessageBox(r.error, "SAVE", MsgIcon::Exclamation, MsgButtons::Ok);
        // A journal that could not be written (a full disk) does not hold them: never point
        // the user at a restore that finds nothing.
        if (!journal.Error().empty()) {
            Complain("kalmio-cli: the journal could not be written either (" + Cp1252ToUtf8(journal.Error()) +
                     "): it does not hold these readings; they are only in the rows printed above.");
            return 1;
        }
        Complain("kalmio-cli: the readings stay in the journal " + Journal::PathIn(ws.ProgramFolder()).string() +
                 "; save them with: kalmio-cli online --restore --save OUT.mes");
        return 1;
    }
    journal.Remove();
    return 0;
}

// Tells where a journal that could not be read whole was set aside.
void TellSetAside(const JournalContents& journal)
{
    if (journal.ReadWhole()) return;
    const std::string why = journal.ReadFailed ? Cp1252ToUtf8(journal.ReadError)
                                               : std::to_string(journal.UnreadableLines) + " lines are no records";
    if (journal.SetAside.empty())
        Complain("kalmio-cli: the journal could not be read whole (" + why + ").");
    else
        Complain("kalmio-cli: the journal could not be read whole (" + why + "); it was set aside as " +
                 journal.SetAside.string() + ".");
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
        OnlineHost host;
        SystemWaitClock clock;
        Session session(host, clock, std::make_unique<QtSerialLink>(), folder);
        Journal& journalFile = session.OnlineJournal();
        if (!journalFile.Acquire()) {
            Complain("kalmio-cli: " + Cp1252ToUtf8(journalFile.Error()));
            return 7;
        }
        // Shown only, a journal that could not be read whole stays where it is; saved, it is
        // set aside, so that no later run replaces it.
        std::optional<JournalContents> journal = savePath ? Journal::FindUnfinished(folder) : Journal::Read(folder);
        if (journal) TellSetAside(*journal);
        if (!journal || !journal->HoldsUnfinishedRun()) {
            Complain("kalmio-cli: there is no online measurement to restore.");
            return 0;
        }
        const bool setAside = !journal->SetAside.empty();
        // The journal stays as it is until the readings are in a file (--save).
        session.Work().RestoreOnlineRows(std::move(journal->Rows), journal->Unit, journal->MillimetreMode);
        for (const std::string& row : session.Work().Set().Lines) TerminalOnlineView::Print(row);
        if (!savePath) return 0;
        if (setAside) {
            // The set-aside file stays: it is what was found.
            const FileResult r = session.Work().SaveToFile(*savePath);
            if (!r.ok) host.MessageBox(r.error, "SAVE", MsgIcon::Exclamation, MsgButtons::Ok);
            return r.ok ? 0 : 1;
        }
        return SaveIfAsked(session.Work(), host, savePath, journalFile);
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

    CliCoreApplication app;

    OnlineHost host;
    host.probeMm = probeMm;
    SystemWaitClock clock;
    Session session(host, clock, std::make_unique<QtSerialLink>(), folder);
    session.SetComPortNumber(*port);
    // One run at a time in a program folder: the journal's lock is held from here on.
    Journal& journal = session.OnlineJournal();
    if (!journal.Acquire()) {
        Complain("kalmio-cli: " + Cp1252ToUtf8(journal.Error()));
        return 7;
    }
    // A new run would replace the journal of a run that did not end (a journal that
    // cannot be read whole and holds no such readings is set aside as the run begins).
    if (const auto waiting = Journal::Read(folder); waiting && waiting->HoldsUnfinishedRun()) {
        TellSetAside(*waiting);
        Complain("kalmio-cli: an online measurement that did not end left " + std::to_string(waiting->Rows.size()) +
                 " readings in " + Journal::PathIn(folder).string() +
                 "; restore them first: kalmio-cli online --restore --save OUT.mes");
        return 7;
    } else if (waiting && !waiting->ReadWhole()) {
        if (const auto aside = Journal::FindUnfinished(folder)) TellSetAside(*aside);
    }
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
    case OnlineOutcome::JournalInUse: return 7;
    case OnlineOutcome::FrameStalled:
    case OnlineOutcome::DisplaySilent: {
        const int saved = SaveIfAsked(session.Work(), host, savePath, journal);
        return saved != 0 ? saved : 6;
    }
    case OnlineOutcome::LinkLost: {
        SaveIfAsked(session.Work(), host, savePath, journal);
        return 1;
    }
    default: break;
    }
    return SaveIfAsked(session.Work(), host, savePath, journal);
}

}  // namespace kalmio::cli
