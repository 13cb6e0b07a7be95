// kalmio-cli archive: the inspection archive from a terminal. Each set is evaluated as
// `evaluate` evaluates it, stored with its readings and measurement file, listed, shown,
// exported and reported as `evaluate` and `export` would for that file.
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QGuiApplication>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "archive/Archive.h"
#include "archive/SetRecord.h"
#include "cli/Accept.h"
#include "cli/CliHost.h"
#include "cli/Commands.h"
#include "core/ProgramFolder.h"
#include "core/base/Encoding.h"
#include "core/base/WaitClock.h"
#include "core/data/ChartFeed.h"
#include "core/data/SaveAsText.h"
#include "core/data/Workspace.h"
#include "core/files/FileIdentity.h"
#include "core/report/Csv.h"
#include "core/report/ReportModel.h"
#include "gui/report/ProjectReportPdf.h"

namespace kalmio::cli {

namespace {

using archive::Archive;
using archive::BatchRecord;

// Shared by every action, so each one names the archive the same way; OpenArchive reads its value.
const OptionInfo kDatabaseOption{
    "--database", "DB", "a database",
    "the archive: postgresql://user@host:port/db, a libpq string\n"
    "(\"host=... dbname=...\"), or an SQLite file; default $KALMIO_DATABASE,\n"
    "else archive.sqlite in the program folder. No password here:\n"
    "~/.pgpass, PGPASSWORD or the prompt give it"};

// These are the statuses the actions return; Worse decides between 1, 2 and 3 when several files
// fail.
const char* const kArchiveNotes =
    "Exit status: 0 done, 1 a file or the database could not be read or written (with the\n"
    "reason), 2 usage error, 3 faulty data (that set is not stored; the others are), 8 no\n"
    "batch with that ID.";

const CommandInfo kAdd{
    "archive add",
    "archive add [--printout] [--mm] [--low X] [--high Y] [--project P] [--structure S] [--batch B] "
    "[--gauge SERIAL] [--probe NAME] [--certificate YYYY-MM-DD] [--foil-before V] [--foil-after V] "
    "[--notes TEXT] [--accept RULE] [--database DB] FILE...",
    "",
    "Evaluates each FILE as `evaluate` does and stores the set in the archive. Prints one\n"
    "line per stored batch: ID, project, batch, number of readings (tab-separated). A set\n"
    "stored before prints \"duplicate of ID\" on stderr and is not stored again. Project,\n"
    "structure and batch default to the set's Customer, Titel and Batch No.",
    EvaluationOptions({
        {"--project", "P", "a project", "the project"},
        {"--structure", "S", "a structure", "the structure or area"},
        {"--batch", "B", "a batch name", "the batch"},
        {"--gauge", "SERIAL", "a serial number", "the gauge's serial number"},
        {"--probe", "NAME", "a probe", "the probe"},
        {"--certificate", "DATE", "a date", "the date of the gauge's calibration certificate"},
        {"--foil-before", "V", "a value", "the reference-foil check before the readings"},
        {"--foil-after", "V", "a value", "the reference-foil check after the readings"},
        {"--notes", "TEXT", "a text", "notes"},
        kAcceptOption,
        kDatabaseOption,
    }),
    kArchiveNotes,
};

// Import takes only --project and --database, so EvaluateForArchive gets no --accept rule for its
// files.
const CommandInfo kImport{
    "archive import",
    "archive import [--project P] [--database DB] DIR",
    "",
    "Stores every .mes file under DIR (and its folders), each as `archive add` stores it, each\n"
    "in its own transaction: run again after an interruption, it stores what is missing and\n"
    "recognises the rest. A progress bar is shown on stderr when it is a terminal.",
    {{"--project", "P", "a project", "the project of every set (default: its Customer)"}, kDatabaseOption},
    kArchiveNotes,
};

const CommandInfo kList{
    "archive list",
    "archive list [--project P] [--search TEXT] [--since DATE] [--until DATE] [--verdict pass|fail] "
    "[--json] [--database DB]",
    "",
    "One line per batch, tab-separated: ID, date, project, structure, batch, inspector, n,\n"
    "mean, verdict; with --json an array of objects with those keys. TEXT is found as it is\n"
    "written (any case) in the names, inspector, customer, title, gauge, probe and notes.",
    {
        {"--project", "P", "a project", "only this project"},
        {"--search", "TEXT", "a text", "only batches holding TEXT"},
        {"--since", "DATE", "a date", "only batches of this day (YYYY-MM-DD) or later"},
        {"--until", "DATE", "a date", "only batches of this day (YYYY-MM-DD) or earlier"},
        {"--verdict", "V", "pass or fail", "only batches with this acceptance verdict"},
        {"--json", "", "", "write a JSON array"},
        kDatabaseOption,
    },
    kArchiveNotes,
};

const CommandInfo kShow{
    "archive show",
    "archive show [--database DB] ID",
    "",
    "Prints the evaluation text of the stored set, as `evaluate` prints it (with the\n"
    "acceptance verdict when the set was stored with a rule).",
    {kDatabaseOption},
    kArchiveNotes,
};

const CommandInfo kExport{
    "archive export",
    "archive export [--mes OUT.mes] [--pdf OUT.pdf] [--csv OUT.csv] [--csv-separator ';'] [--database DB] ID",
    "",
    "Writes the stored set: --mes the measurement file as it was stored, --pdf and --csv\n"
    "as `export` writes them.",
    {
        {"--mes", "OUT.mes", "a file name", "write the measurement file"},
        {"--pdf", "OUT.pdf", "a file name", "write the PDF report"},
        {"--csv", "OUT.csv", "a file name", "write the readings as CSV"},
        {"--csv-separator", "SEP", "',' or ';'", "the CSV field separator"},
        kDatabaseOption,
    },
    kArchiveNotes,
};

const CommandInfo kReport{
    "archive report",
    "archive report --project P --pdf OUT.pdf [--database DB]",
    "",
    "Writes the project report: a cover (project, dates, inspectors, gauges with their\n"
    "certificate dates), the table of its batches, the trend of the batch means, then each\n"
    "batch's report as `export --pdf` draws it.",
    {{"--project", "P", "a project", "the project"}, {"--pdf", "OUT.pdf", "a file name", "the report"}, kDatabaseOption},
    kArchiveNotes,
};

const CommandInfo kRemove{
    "archive remove",
    "archive remove [--database DB] ID",
    "",
    "Removes the batch with its readings (asks nothing).",
    {kDatabaseOption},
    kArchiveNotes,
};

// This order is the order of the help text; RunArchive also finds an action by matching "archive "
// plus its name against this array.
const CommandInfo* const kActions[] = {&kAdd, &kImport, &kList, &kShow, &kExport, &kReport, &kRemove};

// The usage line of every action, then the status notes. Printed on stdout for help, and on stderr
// after a missing or unknown action.
std::string ArchiveHelp()
{
    std::string text = "Usage: kalmio-cli archive ACTION [options]\n\nThe inspection archive.\n\nActions:\n";
    for (const CommandInfo* a : kActions) text += "  " + UsageLine(*a) + "\n";
    text += "\n" + std::string(kArchiveNotes) + "\n";
    return text;
}

// The password the server asks for, read from the terminal without echo. Nothing when
// there is no terminal to ask on.
std::optional<std::string> AskPassword(const std::string& database)
{
    // /dev/tty is the controlling terminal, so the prompt works even when standard input and
    // output are redirected. Without a terminal nothing is returned.
    FILE* tty = std::fopen("/dev/tty", "r+");
    if (!tty) return std::nullopt;
    const int fd = ::fileno(tty);
    termios old{};
    if (::tcgetattr(fd, &old) != 0) {
        std::fclose(tty);
        return std::nullopt;
    }
    std::fprintf(tty, "Password for %s: ", database.c_str());
    std::fflush(tty);
    // Only ECHO is cleared; TCSAFLUSH also discards typed-ahead input before the answer is read.
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
    std::string password;
    // Reading ends at a newline or at end of input. At end of input the characters read so far are
    // returned, possibly an empty string rather than nothing.
    for (int c; (c = std::fgetc(tty)) != EOF && c != '\n';) password += static_cast<char>(c);
    ::tcsetattr(fd, TCSAFLUSH, &old);
    // The user's Enter was not echoed, so a newline is written to end the prompt's line.
    std::fputc('\n', tty);
    std::fclose(tty);
    return password;
}

// Resolves --database (or the environment variable or the default) and opens it, saying on stderr
// why when either step fails. Returns nullptr then, and every caller returns 1.
std::unique_ptr<Archive> OpenArchive(const ParsedArguments& args)
{
    std::string problem;
    const auto location = archive::ResolveLocation(args.Value("--database").value_or(""), problem);
    if (!location) {
        Complain("kalmio-cli: --database: " + problem + ".");
        return nullptr;
    }
    std::unique_ptr<Archive> a = Archive::Open(*location, problem, AskPassword);
    if (!a) Complain("kalmio-cli: " + problem);
    return a;
}

// A field of a tab-separated line: tabs and line ends become blanks.
std::string Cell(std::string text)
{
    // Keeps a value inside its own column and its own line: "Bay\t3" becomes "Bay 3".
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return text;
}

std::string Figure(double v)
{
    char buf[32];
    // Six significant digits in the shortest form: 12.3456789 gives "12.3457" and 0.0000123 gives
    // "1.23e-05".
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6).ptr;
    return std::string(buf, end);
}

std::string Json(const std::string& text)
{
    std::string out = "\"";
    for (const unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

bool ReadId(const std::string& text, std::int64_t& id)
{
    // The whole text must be the number, so "12x", " 12" and "+12" are refused. So are 0 and
    // negatives, which lets OneId use 0 to mean no ID.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc() && end == text.data() + text.size() && id > 0;
}

// The one ID an action works on; 0 after a usage message.
std::int64_t OneId(const CommandInfo& command, const ParsedArguments& args, int& status)
{
    std::int64_t id = 0;
    if (args.Positional.size() != 1 || !ReadId(args.Positional.front(), id)) {
        status = UsageError(command, "one batch ID (a number from `archive list`) is needed");
        return 0;
    }
    return id;
}

// The stored batch, or the status to end with (1 database error, 8 no such batch).
std::optional<BatchRecord> Fetch(Archive& a, std::int64_t id, int& status)
{
    bool found = false;
    std::string error;
    std::optional<BatchRecord> r = a.Get(id, found, error);
    // Get reports both "no such batch" and a database error as nothing; an empty `error` tells
    // them apart.
    if (!r) {
        if (!error.empty()) {
            Complain("kalmio-cli: the archive " + a.Where().Display() + " could not be read: " + error);
            status = 1;
        } else {
            Complain("kalmio-cli: there is no batch " + std::to_string(id) + " in the archive.");
            status = 8;
        }
    }
    return r;
}

// The stored set evaluated again in `ws`, as File -> Open evaluates its measurement file.
// False (said on stderr) when it could not be done.
bool OpenStored(Workspace& ws, const BatchRecord& r)
{
    std::string error;
    if (archive::OpenStoredSet(ws, r.MesText, error)) return true;
    Complain("kalmio-cli: " + error);
    return false;
}

// The result of evaluating one file. A nonzero Status means Record stays empty and the file is not
// stored.
struct Evaluated {
    BatchRecord Record;
    int Status = 0;  // 0 stored-ready; 1 unreadable; 2 rule does not fit; 3 faulty
};

// FILE evaluated as `evaluate` does, taken apart into what the archive keeps.
Evaluated EvaluateForArchive(const ParsedArguments& args, const std::string& file,
                             const std::optional<AcceptanceRule>& rule, const archive::Filing& filing)
{
    // Each file gets its own workspace, so nothing from one evaluation carries into the next.
    Evaluated out;
    CliHost host;
    SystemWaitClock clock;
    NullChartFeed charts;
    Workspace ws(host, clock, charts, ProgramFolder());
    // EvaluateFile's status is passed on as it is; the checks below run only for a set it
    // accepted.
    if ((out.Status = EvaluateFile(ws, args, file)) != 0) return out;
    // When no forms were shown or the set has no readings, there is nothing worth storing, so the
    // status is 3 for faulty data.
    if (!host.FormsShown() || ws.Set().ReadingCount == 0) {
        Complain("kalmio-cli: " + file + " was not stored: the set holds no evaluable readings.");
        out.Status = 3;
        return out;
    }
    std::string verdict;
    if (rule) {
        const AcceptanceResult result = Judge(*rule, AcceptanceInputOf(ws.Set()));
        // A rule that cannot be applied stops this file before anything is stored, with status 2;
        // the other files still go ahead.
        if (!result.Problem.empty()) {
            Complain("kalmio-cli: " + file + " was not stored: --accept: " + Cp1252ToUtf8(result.Problem) + ".");
            out.Status = 2;
            return out;
        }
        // A result that is neither Pass nor Fail leaves the verdict empty.
        if (result.Verdict == AcceptanceVerdict::Pass) verdict = "pass";
        if (result.Verdict == AcceptanceVerdict::Fail) verdict = "fail";
    }
    // Only the file name is kept, not its folder; "-" stands for standard input.
    const std::string source = file == "-" ? "standard input" : std::filesystem::path(file).filename().string();
    // The stored bytes are the ones SaveAsText writes for the set, not the bytes of the file that
    // was read, so Add's content hash is taken over these bytes.
    out.Record = archive::RecordOfSet(ws.Set(), SaveAsText(ws.Set()), source,
                                      args.Has("--printout") ? "printout" : "mes", filing);
    if (rule) {
        // The rule is kept as typed on the command line, so show, export and report can parse it
        // and apply it again.
        out.Record.AcceptRule = args.Value("--accept").value_or("");
        out.Record.Verdict = verdict;
    }
    return out;
}

// Stores one evaluated set; prints its line or the duplicate. The status: 0, or 1 when the
// database failed.
int Store(Archive& a, BatchRecord record, bool quietDuplicates, int& duplicates)
{
    // Copied before `record` is moved into Add, because the printed line and the messages need
    // them afterwards.
    const std::string project = record.Project, batch = record.Batch, source = record.SourceName;
    const std::int64_t n = record.Count;
    const archive::AddOutcome o = a.Add(std::move(record));
    switch (o.Kind) {
    case archive::AddOutcome::Kind::Stored:
        WriteStandardOutput(std::to_string(o.Id) + "\t" + Cell(project) + "\t" + Cell(batch) + "\t" +
                            std::to_string(n) + "\n");
        return 0;
    case archive::AddOutcome::Kind::Duplicate:
        // Counted even when not printed; Import compares this count before and after each call to
        // tell a stored set from a duplicate.
        ++duplicates;
        if (!quietDuplicates) Complain(source + ": duplicate of " + std::to_string(o.Id));
        return 0;
    case archive::AddOutcome::Kind::Failed:
        break;
    }
    Complain("kalmio-cli: " + source + " was not stored in the archive " + a.Where().Display() + ": " + o.Error);
    return 1;
}

// Of two exit statuses, the one to end with: an unreadable file (1) before faulty data (3)
// before a rule that does not fit (2).
int Worse(int a, int b)
{
    // Ranks 1 over 3 over 2 over every other status: Worse(2, 3) gives 3 and Worse(3, 1) gives 1.
    // On equal rank the first argument stays.
    const auto rank = [](int s) { return s == 1 ? 3 : s == 3 ? 2 : s == 2 ? 1 : 0; };
    return rank(b) > rank(a) ? b : a;
}

// Options that were not given become empty strings, which RecordOfSet reads as "take the default".
archive::Filing FilingOf(const ParsedArguments& args)
{
    archive::Filing f;
    f.Project = args.Value("--project").value_or("");
    f.Structure = args.Value("--structure").value_or("");
    f.Batch = args.Value("--batch").value_or("");
    f.GaugeSerial = args.Value("--gauge").value_or("");
    f.Probe = args.Value("--probe").value_or("");
    f.CertificateDate = args.Value("--certificate").value_or("");
    f.FoilBefore = args.Value("--foil-before").value_or("");
    f.FoilAfter = args.Value("--foil-after").value_or("");
    f.Notes = args.Value("--notes").value_or("");
    return f;
}

int Add(const ParsedArguments& args)
{
    // Checks that need no database run before it is opened: no FILE, a bad --accept rule, a
    // malformed certificate date.
    if (args.Positional.empty()) return UsageError(kAdd, "archive add needs a FILE");
    std::optional<AcceptanceRule> rule;
    if (int status = 0; !ReadAcceptOption(kAdd, args, rule, status)) return status;
    const archive::Filing filing = FilingOf(args);
    if (!filing.CertificateDate.empty() && !archive::IsIsoDay(filing.CertificateDate))
        return UsageError(kAdd, "--certificate takes a date YYYY-MM-DD, not " + filing.CertificateDate);
    std::unique_ptr<Archive> a = OpenArchive(args);
    if (!a) return 1;
    // ISO dates compare correctly as text, so a string comparison with today's date finds past
    // dates. The warning does not stop the batch from being stored.
    if (!filing.CertificateDate.empty() && filing.CertificateDate < QDate::currentDate().toString(Qt::ISODate).toStdString())
        Complain("kalmio-cli: warning: the certificate date " + filing.CertificateDate + " is in the past.");
    int status = 0, duplicates = 0;
    for (const std::string& file : args.Positional) {
        Evaluated e = EvaluateForArchive(args, file, rule, filing);
        if (e.Status != 0) {
            // A faulty or unreadable file is skipped and the run goes on; the worst such status
            // becomes the exit status.
            status = Worse(status, e.Status);
            continue;
        }
        // A database failure ends the whole command with 1 at once. Files before it stay stored,
        // and files after it are not tried.
        if (Store(*a, std::move(e.Record), false, duplicates) != 0) return 1;
    }
    return status;
}

// Every .mes file under `dir`, in name order.
std::vector<std::filesystem::path> MesFilesUnder(const std::filesystem::path& dir, std::string& error)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // Folders that cannot be entered are skipped; any other error stops the walk and is reported
    // through `error`.
    std::filesystem::recursive_directory_iterator it(dir, std::filesystem::directory_options::skip_permission_denied, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        // The extension is compared in lower case, so "A.MES" is found too.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (ext == ".mes") files.push_back(it->path());
    }
    if (ec) error = dir.string() + ": " + ec.message();
    // Sorting the full paths gives the same order on every run, whatever order the file system
    // lists a folder in.
    std::sort(files.begin(), files.end());
    return files;
}

void Progress(std::size_t done, std::size_t total)
{
    const int width = 40;
    // The share of the 40 cells: 5 of 20 done fills 10, and with no files the bar is shown full.
    const int filled = total ? int(double(done) / double(total) * width) : width;
    std::fprintf(stderr, "\r[%s%s] %zu/%zu", std::string(std::size_t(filled), '#').c_str(),
                 std::string(std::size_t(width - filled), ' ').c_str(), done, total);
    // The bar rewrites its own line with '\r' and ends that line once every file is done.
    if (done == total) std::fputc('\n', stderr);
    std::fflush(stderr);
}

int Import(const ParsedArguments& args)
{
    if (args.Positional.size() != 1) return UsageError(kImport, "archive import needs one DIR");
    const std::filesystem::path dir = args.Positional.front();
    std::error_code ec;
    // Checked first, so a missing folder is reported as such and not as a walk error.
    if (!std::filesystem::is_directory(dir, ec)) {
        Complain("kalmio-cli: " + dir.string() + " is not a folder.");
        return 1;
    }
    std::string error;
    const auto files = MesFilesUnder(dir, error);
    // A folder read only in part stops the import before the database is opened, so nothing is
    // stored from an incomplete list.
    if (!error.empty()) {
        Complain("kalmio-cli: the folder could not be read whole: " + error);
        return 1;
    }
    std::unique_ptr<Archive> a = OpenArchive(args);
    if (!a) return 1;
    archive::Filing filing;
    filing.Project = args.Value("--project").value_or("");
    // The bar is drawn only when stderr is a terminal, so redirected output gets no
    // carriage-return lines.
    const bool bar = ::isatty(2);
    int status = 0, duplicates = 0, faulty = 0;
    std::size_t stored = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Drawn before each file, so it shows how many files are finished.
        if (bar) Progress(i, files.size());
        // No acceptance rule on import, so the verdicts stay empty.
        Evaluated e = EvaluateForArchive(args, files[i].string(), std::nullopt, filing);
        if (e.Status != 0) {
            ++faulty;
            status = Worse(status, e.Status);
            continue;
        }
        const int before = duplicates;
        if (Store(*a, std::move(e.Record), true, duplicates) != 0) {
            if (bar) std::fputc('\n', stderr);
            // `i` is the number of files tried before the failing one. Each Add is its own
            // transaction, so a second run stores the rest and reports the earlier ones as
            // duplicates.
            Complain("kalmio-cli: the import stopped after " + std::to_string(i) + " of " + std::to_string(files.size()) +
                     " files; what was stored stays. Run it again to store the rest.");
            return 1;
        }
        // Store returned 0 without counting a duplicate, so the set was stored.
        if (duplicates == before) ++stored;
    }
    if (bar) Progress(files.size(), files.size());
    // The summary goes to stderr even when every file was stored, leaving stdout with only the
    // lines of stored batches.
    Complain("kalmio-cli: " + std::to_string(stored) + " stored, " + std::to_string(duplicates) +
             " already in the archive, " + std::to_string(faulty) + " not stored (faulty or unreadable).");
    return status;
}

int List(const ParsedArguments& args)
{
    if (!args.Positional.empty()) return UsageError(kList, "archive list takes no arguments");
    archive::ListFilter f;
    f.Project = args.Value("--project").value_or("");
    f.Search = args.Value("--search").value_or("");
    f.Since = args.Value("--since").value_or("");
    f.Until = args.Value("--until").value_or("");
    f.Verdict = args.Value("--verdict").value_or("");
    // Dates and verdict are checked before the archive is opened, so a typo costs no connection.
    for (const auto& [name, value] : {std::pair{"--since", f.Since}, std::pair{"--until", f.Until}})
        if (!value.empty() && !archive::IsIsoDay(value)) return UsageError(kList, std::string(name) + " takes a date YYYY-MM-DD");
    if (!f.Verdict.empty() && f.Verdict != "pass" && f.Verdict != "fail")
        return UsageError(kList, "--verdict takes pass or fail");
    std::unique_ptr<Archive> a = OpenArchive(args);
    if (!a) return 1;
    std::vector<archive::BatchSummary> rows;
    std::string error;
    if (!a->List(f, rows, error)) {
        Complain("kalmio-cli: the archive " + a->Where().Display() + " could not be read: " + error);
        return 1;
    }
    std::string out;
    if (args.Has("--json")) {
        out = "[";
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto& r = rows[i];
            // The first object follows "[" on a new line and each later one follows a comma and
            // newline. n and mean are bare numbers; the other values are JSON strings.
            out += std::string(i ? ",\n " : "\n ") + "{\"id\": " + std::to_string(r.Id) + ", \"date\": " + Json(r.Date) +
                   ", \"project\": " + Json(r.Project) + ", \"structure\": " + Json(r.Structure) +
                   ", \"batch\": " + Json(r.Batch) + ", \"inspector\": " + Json(r.Inspector) +
                   ", \"n\": " + std::to_string(r.Count) + ", \"mean\": " + Figure(r.Mean) +
                   ", \"verdict\": " + Json(r.Verdict) + "}";
        }
        // An empty result is written as "[]".
        out += rows.empty() ? "]\n" : "\n]\n";
    } else {
        for (const auto& r : rows)
            out += std::to_string(r.Id) + "\t" + r.Date + "\t" + Cell(r.Project) + "\t" + Cell(r.Structure) + "\t" +
                   Cell(r.Batch) + "\t" + Cell(r.Inspector) + "\t" + std::to_string(r.Count) + "\t" + Figure(r.Mean) +
                   "\t" + r.Verdict + "\n";
    }
    // A failed write to standard output gives status 1.
    return WriteStandardOutput(out) ? 0 : 1;
}

int Show(const ParsedArguments& args)
{
    int status = 0;
    const std::int64_t id = OneId(kShow, args, status);
    if (!id) return status;
    std::unique_ptr<Archive> a = OpenArchive(args);
    if (!a) return 1;
    const std::optional<BatchRecord> r = Fetch(*a, id, status);
    if (!r) return status;
    CliHost host;
    SystemWaitClock clock;
    NullChartFeed charts;
    Workspace ws(host, clock, charts, ProgramFolder());
    if (!OpenStored(ws, *r)) return 1;
    // The evaluation text the CliHost holds after opening the set is what show prints.
    WriteTerminalText(host.Clipboard());
    if (!r->AcceptRule.empty()) {
        std::string problem;
        // A stored rule that no longer parses is passed over without a message. The verdict's
        // status is not used: show returns 0 once the set is printed.
        if (const auto rule = ParseAcceptanceRule(r->AcceptRule, problem)) FinishAcceptance(ws, host, *rule, 0);
    }
    return 0;
}

// No output may replace the archive itself (an SQLite file, with its journal files) nor
// another output of the same command: compared as files, as `export` compares them.
std::optional<int> RefuseOverwrites(const CommandInfo& command, const ParsedArguments& args,
                                    const std::vector<std::pair<std::string, std::optional<std::string>>>& outputs)
{
    // A --database that cannot be resolved only skips the archive check here; OpenArchive reports
    // it later.
    std::string problem;
    const auto location = archive::ResolveLocation(args.Value("--database").value_or(""), problem);
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const auto& [option, out] = outputs[i];
        if (!out) continue;
        // SQLite keeps its write-ahead log, shared memory and rollback journal beside the file
        // under these suffixes, and none of them may be an output.
        if (location && location->kind == archive::Location::Kind::Sqlite)
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                if (SameFile(*out, location->path + suffix))
                    return UsageError(command, option + " " + *out +
                                                   " is a file of the archive itself; choose another name for the output");
        // Each pair of outputs is compared once, i against every later k.
        for (std::size_t k = i + 1; k < outputs.size(); ++k)
            if (outputs[k].second && SameFile(*out, *outputs[k].second))
                return UsageError(command, option + " " + *out + " and " + outputs[k].first + " " + *outputs[k].second +
                                               " are the same file; choose two names");
    }
    return std::nullopt;
}

int Export(const ParsedArguments& args)
{
    int status = 0;
    const std::int64_t id = OneId(kExport, args, status);
    if (!id) return status;
    const auto mes = args.Value("--mes"), pdf = args.Value("--pdf"), csv = args.Value("--csv");
    if (!mes && !pdf && !csv) return UsageError(kExport, "archive export needs --mes, --pdf or --csv");
    // An option given with an empty file name is refused before anything is opened.
    for (const auto& out : {mes, pdf, csv})
        if (out && out->empty()) return UsageError(kExport, "an output file name is empty");
    char separator = kCsvComma;
    if (const auto sep = args.Value("--csv-separator")) {
        if (*sep == ";") separator = kCsvSemicolon;
        else if (*sep != ",") return UsageError(kExport, "--csv-separator takes ',' or ';', not '" + *sep + "'");
    }
    // The overwrite checks come before the archive is opened, so a refused export touches nothing.
    if (const auto refused = RefuseOverwrites(kExport, args, {{"--mes", mes}, {"--pdf", pdf}, {"--csv", csv}}))
        return *refused;
    std::unique_ptr<Archive> a = OpenArchive(args);
    if (!a) return 1;
    const std::optional<BatchRecord> r = Fetch(*a, id, status);
    if (!r) return status;
    if (mes) {
        // The measurement file is written from the stored bytes without evaluating them again. If
        // that write fails, status becomes 1 but the PDF and CSV are still tried.
        const FileResult w = WriteFileReplacing(*mes, r->MesText);
        if (!w.ok) {
            Complain(Cp1252ToUtf8(w.error));
            status = 1;
        }
    }
    if (pdf || csv) {
        CliHost host;
        SystemWaitClock clock;
        NullChartFeed charts;
        Workspace ws(host, clock, charts, ProgramFolder());
        if (!OpenStored(ws, *r)) return 1;
        std::optional<AcceptanceResult> verdict;
        std::string problem;
        if (!r->AcceptRule.empty())
            if (const auto rule = ParseAcceptanceRule(r->AcceptRule, problem)) verdict = Judge(*rule, AcceptanceInputOf(ws.Set()));
        // max keeps the higher of the --mes status and the exports' status.
        status = std::max(status, WriteSetExports(ws.Set(), r->SourceName, pdf, csv, std::nullopt, separator, verdict));
    }
    return status;
}

int Report(const ParsedArguments& args)
{
    const auto project = args.Value("--project"), pdf = args.Value("--pdf");
    if (!project || project->empty() || !pdf || pdf->empty())
        return UsageError(kReport, "archive report needs --project P and --pdf OUT.pdf");
    if (const auto refused = RefuseOverwrites(kReport, args, {{"--pdf", pdf}})) return *refused;
    std::unique_ptr<Archive> a = OpenArchive(args);
    if (!a) return 1;
    archive::ListFilter f;
    f.Project = *project;
    std::vector<archive::BatchSummary> rows;
    std::string error;
    if (!a->List(f, rows, error)) {
        Complain("kalmio-cli: the archive " + a->Where().Display() + " could not be read: " + error);
        return 1;
    }
    // A project with no batches gives status 8, the same as an unknown ID.
    if (rows.empty()) {
        Complain("kalmio-cli: the archive holds no batch of the project " + *project + ".");
        return 8;
    }
    report::ProjectReportModel model;
    model.Project = *project;
    model.MadeOn = ReportTimestamp();
    std::set<std::string> inspectors;
    std::map<std::string, report::ProjectGauge> gauges;
    int status = 0;
    for (const auto& row : rows) {
        const std::optional<BatchRecord> r = Fetch(*a, row.Id, status);
        if (!r) return status == 8 ? 1 : status;  // removed meanwhile: the report would be incomplete
        if (!r->Inspector.empty()) inspectors.insert(r->Inspector);
        // Rows come in date order, so for a serial seen in several batches the latest batch's
        // probe and certificate date win. The map also sorts the gauges by serial.
        if (!r->GaugeSerial.empty()) gauges[r->GaugeSerial] = {r->GaugeSerial, r->Probe, r->CertificateDate};
        // The report's unit is the first non-empty unit among the batches, in date order.
        if (model.Unit.empty()) model.Unit = r->Unit;
        model.Rows.push_back({r->Date, r->Structure, r->Batch, r->Verdict, r->Count, r->Minimum, r->Maximum, r->Mean,
                              r->StdDev});
        CliHost host;
        SystemWaitClock clock;
        NullChartFeed charts;
        Workspace ws(host, clock, charts, ProgramFolder());
        if (!OpenStored(ws, *r)) return 1;
        // Each batch is evaluated from its stored file in a fresh workspace, and every batch
        // report is stamped with the same MadeOn time.
        ReportModel batch = BuildReport(ws.Set(), Utf8ToCp1252(r->SourceName), model.MadeOn);
        // The pages are drawn once every batch is read, after this set has gone.
        batch.Rows = ReportRows::Owning(ws.Set().Lines);
        std::string problem;
        if (!r->AcceptRule.empty())
            if (const auto rule = ParseAcceptanceRule(r->AcceptRule, problem))
                batch.Acceptance = AcceptanceVerdictLines(Judge(*rule, AcceptanceInputOf(ws.Set())));
        model.Batches.push_back(std::move(batch));
    }
    // The set keeps each inspector once, in sorted order.
    model.Inspectors.assign(inspectors.begin(), inspectors.end());
    for (auto& [serial, g] : gauges) model.Gauges.push_back(g);
    // The PDF is written only after every batch was read, so nothing is written when any batch
    // fails to load.
    const FileResult w = report::WriteProjectReportPdf(model, *pdf);
    if (!w.ok) {
        Complain(Cp1252ToUtf8(w.error));
        return 1;
    }
    return 0;
}

int Remove(const ParsedArguments& args)
{
    int status = 0;
    const std::int64_t id = OneId(kRemove, args, status);
    if (!id) return status;
    std::unique_ptr<Archive> a = OpenArchive(args);
    if (!a) return 1;
    bool found = false;
    std::string error;
    // A database error gives 1; a batch that was not found gives 8 below.
    if (!a->Remove(id, found, error)) {
        Complain("kalmio-cli: the batch " + std::to_string(id) + " could not be removed from the archive " +
                 a->Where().Display() + ": " + error);
        return 1;
    }
    if (!found) {
        Complain("kalmio-cli: there is no batch " + std::to_string(id) + " in the archive.");
        return 8;
    }
    return 0;
}

}  // namespace

// The entry for `archive` itself; its actions carry their own options and help.
const CommandInfo kArchiveCommand{
    "archive",
    "archive add|import|list|show|export|report|remove ...",
    "store sets in the inspection archive (SQLite or PostgreSQL), list, show, export and report them",
    "",
    {},
    "",
};

int RunArchive(int argc, char** argv)
{
    // argv[1] is the action, so fewer than two arguments means none was given.
    if (argc < 2) {
        Complain("kalmio-cli: archive needs an action");
        std::fputs(ArchiveHelp().c_str(), stderr);
        return 2;
    }
    const std::string action = argv[1];
    if (action == "--help" || action == "-h" || action == "help") return WriteStandardOutput(ArchiveHelp()) ? 0 : 1;
    const CommandInfo* command = nullptr;
    for (const CommandInfo* c : kActions)
        if (c->Name == "archive " + action) command = c;
    if (!command) {
        Complain("kalmio-cli: archive: unknown action " + action);
        std::fputs(ArchiveHelp().c_str(), stderr);
        return 2;
    }
    std::string problem;
    // Parsing starts at the action: argv + 1 makes it the first argument the parser sees.
    const std::optional<ParsedArguments> args = ParseArguments(*command, argc - 1, argv + 1, problem);
    if (!args) return UsageError(*command, problem);
    if (args->Help) return WriteStandardOutput(HelpText(*command)) ? 0 : 1;

    // Qt SQL needs an application object; the reports need the (offscreen) GUI one.
    std::unique_ptr<QCoreApplication> app;
    // Only the project report and a PDF export draw, so only they get the GUI application; the
    // other actions run on a plain QCoreApplication.
    const bool drawing = command == &kReport || (command == &kExport && args->Has("--pdf"));
    if (drawing) {
        app = MakeOffscreenGuiApplication();
    } else {
        // Static because QCoreApplication keeps references to argc and argv, so they must outlive
        // it.
        static int qtArgc = 1;
        static char name[] = "kalmio-cli";
        static char* qtArgv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    }
    // `app` lives until this function returns, so it is in place for the whole action.
    if (command == &kAdd) return Add(*args);
    if (command == &kImport) return Import(*args);
    if (command == &kList) return List(*args);
    if (command == &kShow) return Show(*args);
    if (command == &kExport) return Export(*args);
    if (command == &kReport) return Report(*args);
    // Every other action was matched above, so the one left is remove.
    return Remove(*args);
}

}  // namespace kalmio::cli
