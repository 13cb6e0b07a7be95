// kalmio-cli calibration: copies the probe calibration of a KORA-2 QX into a .cal file, or
// loads a .cal file into the instrument (keeping a backup of what it held and checking
// what it holds afterwards). The commands are the program's own, driven with the terminal
// as their dialog.
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

#include "cli/CliHost.h"
#include "cli/SerialCommand.h"
#include "cli/Commands.h"
#include "core/ProgramFolder.h"
#include "core/app/Session.h"
#include "core/base/WaitClock.h"
#include "core/calibration/CalibrationCommands.h"
#include "core/calibration/CalFileText.h"
#include "core/base/Encoding.h"
#include "core/serial/ComPorts.h"
#include "core/serial/PortFile.h"
#include "platform/QtSerialLink.h"

namespace kalmio::cli {

const CommandInfo kCalibrationCommand{
    "calibration",
    "calibration save OUT.cal --master TEXT --number TEXT [--date TEXT] [--port N]\n"
    "       kalmio-cli calibration load IN.cal [--port N]",
    "save the probe calibration of a KORA-2 QX to a .cal file, or load one into it",
    "save: reads both calibration slots of the KORA-2 QX and writes OUT.cal with the three\n"
    "header lines given (the date defaults to today).\n"
    "load: reads the instrument's calibration, keeps it as cal/backup-<date>-<time>.cal in the\n"
    "program folder, writes the values of IN.cal into the instrument and reads every field\n"
    "back to check it. Once that has worked, prints the file's three header lines and the\n"
    "backup's path (after a failure the backup's path goes to stderr).",
    {
        {"--master", "TEXT", "a text", "save: the calibration master (line 1 of the file)"},
        {"--number", "TEXT", "a text", "save: the master number (line 2)"},
        {"--date", "TEXT", "a text", "save: the date (line 3; default today)"},
        {"--port", "N", "a number", "COM port 1..16 (default: the port stored in Port.txt)"},
    },
    "Ctrl+C ends a save (nothing is written). During a load it is refused until the\n"
    "instrument has been written: a write cut off halfway would leave the gauge measuring wrong.\n"
    "COM n is the device of the built-in table, or $KALMIO_COM<n> when that is set.\n"
    "Exit status: 0 done; 1 a file could not be read or written (the message names the file\n"
    "and the line); 2 usage; 4 the port could not be opened; 5 no KORA-2 QX answered;\n"
    "6 the instrument stopped answering, refused a value, or the read-back differs.",
};

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
SystemWaitClock* g_clock = nullptr;
volatile std::sig_atomic_t g_refuseStop = 0;
struct sigaction g_previous[3];

extern "C" void OnSignal(int)
{
    if (g_refuseStop) {
        static const char text[] =
            "kalmio-cli: the calibration is being loaded into the KORA-2 QX; it cannot be "
            "stopped until the instrument has been written.\n";
        const ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
        (void)ignored;
        return;
    }
    if (g_clock) g_clock->RequestStop();
}

class Signals {
public:
    explicit Signals(SystemWaitClock& clock, bool refuse)
    {
        g_clock = &clock;
        g_refuseStop = refuse ? 1 : 0;
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        for (int i = 0; i < 3; ++i) {
            sigaction(kSignals[i], nullptr, &g_previous[i]);
            installed_[i] = g_previous[i].sa_handler != SIG_IGN;
            if (installed_[i]) sigaction(kSignals[i], &sa, nullptr);
        }
    }
    ~Signals()
    {
        for (int i = 0; i < 3; ++i)
            if (installed_[i]) sigaction(kSignals[i], &g_previous[i], nullptr);
        g_clock = nullptr;
        g_refuseStop = 0;
    }
    Signals(const Signals&) = delete;
    Signals& operator=(const Signals&) = delete;

private:
    bool installed_[3] = {};
};

// The terminal as the calibration dialog: the save dialog is answered at once with the
// header the arguments gave, the progress line goes to stderr.
class TerminalDialog final : public CalibrationDialog {
public:
    std::string t2, t3, t4;
    // The header of a save: --master, --number and --date (none: today, as the dialog has it).
    std::string master, number;
    std::optional<std::string> date;
    void ShowForSave() override {}
    void ShowForLoad() override {}
    void Hide() override {}
    void Unload() override {}
    void SetHeading(const std::string&) override {}
    void SetTip(const std::string& text) override
    {
        // A tip that adds lines to the one shown before prints only the added lines.
        std::string_view added = text;
        if (!tip_.empty() && added.substr(0, tip_.size() + 1) == tip_ + "\n") added.remove_prefix(tip_.size() + 1);
        if (!added.empty() && text != tip_) Complain(Cp1252ToUtf8(added));
        if (!text.empty()) tip_ = text;
    }
    std::string Tip() const override { return tip_; }
    std::string CalText2() const override { return t2; }
    std::string CalText3() const override { return t3; }
    std::string CalText4() const override { return t4; }
    void SetCalText2(const std::string& t) override { t2 = t; }
    void SetCalText3(const std::string& t) override { t3 = t; }
    void SetCalText4(const std::string& t) override { t4 = t; }
    SaveAnswer WaitForSaveAnswer(StopToken&) override
    {
        t2 = master;
        t3 = number;
        if (date) t4 = *date;
        return SaveAnswer::Save;
    }

private:
    std::string tip_;
};

// The file dialogs answer with the file named on the command line.
class CalibrationHost final : public CliHost {
public:
    std::string path;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return path; }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return path; }
    // The date a .cal file gets is written as the window program writes it: the short date
    // of the user's locale.
    std::string Today() override
    {
        return Utf8ToCp1252(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString());
    }
};

int ExitStatus(CalibrationOutcome outcome)
{
    switch (outcome) {
    case CalibrationOutcome::Done: return 0;
    case CalibrationOutcome::FileError: return 1;
    case CalibrationOutcome::PortError: return 4;
    case CalibrationOutcome::NotPresent: return 5;
    case CalibrationOutcome::Stopped: return 130;
    default: return 6;
    }
}

bool HasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

}  // namespace

int RunCalibration(int argc, char** argv)
{
    const CommandInfo& command = kCalibrationCommand;
    std::string problem;
    const std::optional<ParsedArguments> args = ParseArguments(command, argc, argv, problem);
    if (!args) return UsageError(command, problem);
    if (args->Help) return WriteStandardOutput(HelpText(command)) ? 0 : 1;
    if (args->Positional.size() != 2 || (args->Positional[0] != "save" && args->Positional[0] != "load"))
        return UsageError(command, "calibration needs \"save OUT.cal\" or \"load IN.cal\"");
    const bool save = args->Positional[0] == "save";
    const std::string file = args->Positional[1];
    if (save && (!args->Value("--master") || !args->Value("--number")))
        return UsageError(command, "save needs --master TEXT and --number TEXT");
    if (!save && (args->Value("--master") || args->Value("--number") || args->Value("--date")))
        return UsageError(command, "--master, --number and --date are for save only");
    for (const char* o : {"--master", "--number", "--date"})
        if (const auto v = args->Value(o); v && HasLineBreak(*v))
            return UsageError(command, std::string(o) + " must be one line");

    const std::filesystem::path folder = ProgramFolder();
    int portStatus = 0;
    const std::optional<int> port = ChooseComPort(command, *args, folder, portStatus);
    if (!port) return portStatus;

    CliCoreApplication app;

    CalibrationHost host;
    host.path = file;
    SystemWaitClock clock;
    Session session(host, clock, std::make_unique<QtSerialLink>(), folder);
    session.SetComPortNumber(*port);
    TerminalDialog dialog;
    if (save) {
        dialog.master = Utf8ToCp1252(*args->Value("--master"));
        dialog.number = Utf8ToCp1252(*args->Value("--number"));
        if (const auto d = args->Value("--date")) dialog.date = Utf8ToCp1252(*d);
    }
    CalibrationCommands commands(session, dialog, folder / "cal");

    {
        Signals stopSignals(clock, !save);
        if (save) {
            commands.mnuCalMem_Click();
        } else {
            commands.mnuCalTrans_Click();
            commands.OKButton2_Click();
        }
    }
    const CalibrationOutcome outcome = commands.LastOutcome();
    // The header lines on stdout say that the file is in the instrument: only after a load
    // that has been verified.
    if (!save && outcome == CalibrationOutcome::Done) {
        // The file's own lines reach the terminal without their control characters.
        std::string out = Cp1252ToUtf8(ShownText(dialog.t2)) + "\n" + Cp1252ToUtf8(ShownText(dialog.t3)) + "\n" +
                          Cp1252ToUtf8(ShownText(dialog.t4)) + "\n";
        if (!commands.LastBackup().empty()) out += "Backup: " + commands.LastBackup().string() + "\n";
        // The message on stderr has said it too.
        if (!commands.LastClamped().empty())
            out += "Clamped to 0 ... 65535: " + Cp1252ToUtf8(commands.LastClamped()) + "\n";
        if (!WriteStandardOutput(out)) return 1;
    } else if (!save && !commands.LastBackup().empty()) {
        Complain("Backup: " + commands.LastBackup().string());
    }
    if (save && outcome == CalibrationOutcome::Done && !WriteStandardOutput(file + "\n")) return 1;
    if (outcome == CalibrationOutcome::Stopped) Complain("kalmio-cli: stopped; nothing has been written.");
    return ExitStatus(outcome);
}

}  // namespace kalmio::cli
