// kalmio-cli archive on both databases: an SQLite file always, and a PostgreSQL server when
// the run has one (scripts/test.sh and CTest start a throw-away cluster with pg_virtualenv and
// set KALMIO_TEST_POSTGRES=1; libpq finds it through PGHOST, PGPORT, PGUSER, PGPASSWORD).
// Nothing mocks the database: the round trip, the filters, the faults (kill -9 in an import,
// two writers at once, a full disk, a server stopped mid-import) run on the real thing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FileText.h"
#include "Process.h"

// The archive is part of the Qt build of kalmio-cli.
#ifdef KALMIO_HAVE_SERIAL

namespace fs = std::filesystem;
using kalmio::test::Command;
using kalmio::test::Process;
using kalmio::test::ProcessResult;
using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

namespace {

enum class Db { Sqlite, Postgres };

std::string DbName(const ::testing::TestParamInfo<Db>& info)
{
    return info.param == Db::Sqlite ? "Sqlite" : "Postgres";
}

bool HavePostgres()
{
    const char* flag = std::getenv("KALMIO_TEST_POSTGRES");
    return flag && std::string(flag) == "1" && std::getenv("PGHOST");
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> f;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    return f;
}

// A measurement file with a header and `n` readings from `seed`.
std::string MesFile(const std::string& customer, const std::string& batch, int n, int seed, const std::string& date = "01.02.2026")
{
    std::string text = "Customer :" + customer + "\r\nTitel    :Hull 4\r\nBatch No.:" + batch +
                       "\r\nInspector:J. Doe\r\nDate     :" + date +
                       "\r\nCompany  :Shipyard\r\nTolerance < :10\r\nTolerance > :400\r\n\r\n\r\n\r\n\r\n\r\n";
    for (int i = 1; i <= n; ++i)
        text += std::to_string(i) + ": " + std::to_string(100 + (seed * 7 + i * 13) % 200) + ".5 \xB5m\r\n";
    return text + "\r\n";
}

class Archive : public ::testing::TestWithParam<Db> {
protected:
    fs::path dir;
    std::string database;  // what --database is given
    std::string pgName;    // the PostgreSQL database of this test

    void SetUp() override
    {
        if (GetParam() == Db::Postgres && !HavePostgres()) GTEST_SKIP() << "no PostgreSQL server in this run";
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->name());
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        dir = fs::temp_directory_path() / ("kalmio-archive-" + std::to_string(::getpid()) + "-" + name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (GetParam() == Db::Sqlite) {
            database = (dir / "archive.sqlite").string();
        } else {
            for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            pgName = "kalmio_" + std::to_string(::getpid()) + "_" + name.substr(0, 40);
            ASSERT_EQ(kalmio::test::RunShell("dropdb --if-exists " + pgName + " && createdb " + pgName), 0);
            database = "postgresql:///" + pgName;
        }
    }

    void TearDown() override
    {
        if (!pgName.empty()) kalmio::test::RunShell("dropdb --if-exists " + pgName);
        if (!dir.empty()) fs::remove_all(dir);
    }

    Command Cli(std::vector<std::string> args) const
    {
        std::vector<std::string> argv = {KALMIO_CLI};
        argv.insert(argv.end(), args.begin(), args.end());
        Command c(argv);
        c.env["KALMIO_HOME"] = (dir / "home").string();
        c.unsetEnv.push_back("KALMIO_DATABASE");
        return c;
    }

    ProcessResult Run(const std::string& action, std::vector<std::string> args) const
    {
        args.insert(args.begin(), {"archive", action, "--database", database});
        return kalmio::test::Run(Cli(args));
    }

    // One value of a query on the archive, read with the database's own client.
    std::string Query(const std::string& sql) const
    {
        Command c = GetParam() == Db::Sqlite
                        ? Command({"python3", "-c",
                                   "import sqlite3,sys\nfor r in sqlite3.connect(sys.argv[1], isolation_level=None).execute(sys.argv[2]):"
                                   " print('|'.join(str(v) for v in r))",
                                   database, sql})
                        : Command({"psql", "-XAtq", "-d", pgName, "-c", sql});
        const ProcessResult r = kalmio::test::Run(c);
        EXPECT_EQ(r.status, 0) << r.err;
        std::string out = r.out;
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    // Batches whose readings are not all there: none, if every store was whole.
    void ExpectNoHalfStoredBatch()
    {
        EXPECT_EQ(Query("SELECT count(*) FROM batches b WHERE b.reading_count <>"
                        " (SELECT count(*) FROM readings r WHERE r.batch_id = b.id)"
                        " OR NOT EXISTS (SELECT 1 FROM batch_files f WHERE f.batch_id = b.id)"),
                  "0");
        EXPECT_EQ(Query("SELECT count(*) FROM (SELECT content_hash FROM batches GROUP BY content_hash"
                        " HAVING count(*) > 1) d"),
                  "0");
    }

    fs::path WriteSets(const std::string& folder, int count, int readings)
    {
        const fs::path d = dir / folder;
        for (int i = 0; i < count; ++i) {
            const fs::path sub = d / ("part" + std::to_string(i % 7));
            fs::create_directories(sub);
            WriteAll(sub / ("set" + std::to_string(i) + ".mes"), MesFile("Yard", "B" + std::to_string(i), readings, i));
        }
        return d;
    }
};

INSTANTIATE_TEST_SUITE_P(Databases, Archive, ::testing::Values(Db::Sqlite, Db::Postgres), DbName);

// Every evaluable file of the evaluation tests: stored, then exported as the bytes
// `evaluate --save` writes and shown as the text `evaluate` prints. The faulty one is
// refused with 3 and leaves nothing behind.
TEST_P(Archive, RoundTripOfEveryTestSet)
{
    const fs::path data = fs::path(KALMIO_TEST_DATA) / "evaluate";
    int stored = 0;
    for (const auto& entry : fs::directory_iterator(data)) {
        if (entry.path().extension() != ".args") continue;
        const std::string stem = entry.path().stem().string();
        SCOPED_TRACE(stem);
        std::vector<std::string> args;
        std::istringstream words(ReadAll(entry.path()));
        for (std::string w; words >> w;) args.push_back(w);
        const fs::path input = data / (stem + ".in");
        const int rc = std::stoi(ReadAll(data / (stem + ".rc")));

        std::vector<std::string> evaluate = {"evaluate"};
        evaluate.insert(evaluate.end(), args.begin(), args.end());
        evaluate.insert(evaluate.end(), {"--save", (dir / (stem + ".saved.mes")).string(), input.string()});
        const ProcessResult expected = kalmio::test::Run(Cli(evaluate));

        std::vector<std::string> add = args;
        add.push_back(input.string());
        const ProcessResult added = Run("add", add);
        if (rc == 3) {
            EXPECT_EQ(added.status, 3) << added.err;
            EXPECT_EQ(added.out, "");
            continue;
        }
        ASSERT_EQ(added.status, 0) << added.err;
        const std::vector<std::string> f = Fields(Lines(added.out).at(0));
        ASSERT_EQ(f.size(), 4u) << added.out;
        const std::string id = f[0];
        ++stored;

        const fs::path exported = dir / (stem + ".exported.mes");
        const ProcessResult ex = Run("export", {"--mes", exported.string(), id});
        ASSERT_EQ(ex.status, 0) << ex.err;
        EXPECT_EQ(ReadAll(exported), ReadAll(dir / (stem + ".saved.mes")));

        const ProcessResult shown = Run("show", {id});
        ASSERT_EQ(shown.status, 0) << shown.err;
        // The stored set is its measurement file: `evaluate` of that file prints the same.
        const ProcessResult reopened = kalmio::test::Run(Cli({"evaluate", exported.string()}));
        EXPECT_EQ(shown.out, reopened.out);
        if (args.empty() || args == std::vector<std::string>{"--printout"}) {
            EXPECT_EQ(shown.out, expected.out);
        }
    }
    EXPECT_GE(stored, 5);
    const ProcessResult list = Run("list", {});
    EXPECT_EQ(Lines(list.out).size(), static_cast<std::size_t>(stored));
    ExpectNoHalfStoredBatch();
}

TEST_P(Archive, AddListsDefaultsAndRecognisesDuplicates)
{
    WriteAll(dir / "a.mes", MesFile("ACME GmbH", "B-17", 4, 1));
    WriteAll(dir / "b.mes", MesFile("ACME GmbH", "B-18", 4, 2, "05.03.2026"));
    const ProcessResult first = Run("add", {(dir / "a.mes").string(), (dir / "b.mes").string()});
    ASSERT_EQ(first.status, 0) << first.err;
    const auto lines = Lines(first.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Fields(lines[0]), (std::vector<std::string>{"1", "ACME GmbH", "B-17", "4"}));

    // The same readings again (under another project): recognised, nothing stored.
    const ProcessResult again = Run("add", {"--project", "Other", (dir / "a.mes").string()});
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(again.out, "");
    EXPECT_NE(again.err.find("duplicate of 1"), std::string::npos) << again.err;

    const ProcessResult list = Run("list", {});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto rows = Lines(list.out);
    ASSERT_EQ(rows.size(), 2u);
    const auto row = Fields(rows[1]);
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[1], "2026-03-05");
    EXPECT_EQ(row[2], "ACME GmbH");
    EXPECT_EQ(row[3], "Hull 4");
    EXPECT_EQ(row[4], "B-18");
    EXPECT_EQ(row[5], "J. Doe");
    EXPECT_EQ(row[6], "4");

    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {{"--since", "2026-03-01"}, {"2"}},
        {{"--until", "2026-02-28"}, {"1"}},
        {{"--search", "b-17"}, {"1"}},
        {{"--project", "ACME"}, {}},
        {{"--verdict", "fail"}, {}},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Run("list", c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> ids;
        for (const auto& l : Lines(r.out)) ids.push_back(Fields(l)[0]);
        EXPECT_EQ(ids, c.ids) << c.args[0] << " " << c.args[1];
    }
    const ProcessResult json = Run("list", {"--json", "--search", "B-18"});
    EXPECT_NE(json.out.find("\"id\": 2, \"date\": \"2026-03-05\", \"project\": \"ACME GmbH\", \"structure\": \"Hull 4\","
                            " \"batch\": \"B-18\", \"inspector\": \"J. Doe\", \"n\": 4"),
              std::string::npos)
        << json.out;
}

// Names holding the characters SQL and LIKE give a meaning to are stored and found as text.
TEST_P(Archive, SearchTextIsLiteral)
{
    const std::vector<std::string> names = {"O'Brien \"Yard\"", "a; DROP TABLE batches; --", "100% done",
                                            "under_score", "plain"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const fs::path f = dir / ("s" + std::to_string(i) + ".mes");
        WriteAll(f, MesFile("X", "B", 3, int(i)));
        const ProcessResult r = Run("add", {"--project", names[i], "--batch", names[i], f.string()});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    struct Case {
        std::string search;
        std::string id;
    };
    const Case cases[] = {{"'", "1"}, {"\"yard\"", "1"}, {"; DROP", "2"}, {"--", "2"}, {"%", "3"}, {"_", "4"}};
    for (const Case& c : cases) {
        const ProcessResult r = Run("list", {"--search", c.search});
        ASSERT_EQ(r.status, 0) << r.err;
        const auto lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 1u) << c.search << ":\n" << r.out;
        EXPECT_EQ(Fields(lines[0])[0], c.id) << c.search;
        EXPECT_EQ(Fields(lines[0])[2], names[std::stoul(c.id) - 1]);
    }
    const ProcessResult project = Run("list", {"--project", names[1]});
    EXPECT_EQ(Lines(project.out).size(), 1u);
    EXPECT_EQ(Lines(Run("list", {}).out).size(), names.size());
}

TEST_P(Archive, ExitStatuses)
{
    WriteAll(dir / "a.mes", MesFile("P", "B", 4, 1));
    WriteAll(dir / "one.mes", MesFile("P", "C", 1, 1));
    // A faulty file among good ones: the good ones are stored, the status says 3.
    const ProcessResult mixed = Run("add", {(dir / "one.mes").string(), (dir / "a.mes").string()});
    EXPECT_EQ(mixed.status, 3);
    EXPECT_EQ(Lines(mixed.out).size(), 1u);
    EXPECT_EQ(Run("add", {(dir / "missing.mes").string()}).status, 1);

    struct Case {
        std::string action;
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {"show", {"99"}, 8},
        {"export", {"--mes", (dir / "x.mes").string(), "99"}, 8},
        {"remove", {"99"}, 8},
        {"show", {"x"}, 2},
        {"show", {}, 2},
        {"export", {"1"}, 2},
        {"list", {"--verdict", "maybe"}, 2},
        {"list", {"--since", "1.2.2026"}, 2},
        {"add", {"--certificate", "tomorrow", (dir / "a.mes").string()}, 2},
        {"report", {"--project", "P"}, 2},
        {"remove", {"1"}, 0},
        {"show", {"1"}, 8},
        {"remove", {"1"}, 8},
    };
    for (const Case& c : cases) {
        const ProcessResult r = Run(c.action, c.args);
        EXPECT_EQ(r.status, c.status) << c.action << ": " << r.err;
    }
    EXPECT_EQ(kalmio::test::Run(Cli({"archive", "frobnicate"})).status, 2);
    // The readings went with the batch.
    EXPECT_EQ(Query("SELECT count(*) FROM readings"), "0");
}

TEST_P(Archive, ProjectReportAndExports)
{
    for (int i = 0; i < 3; ++i) {
        WriteAll(dir / ("r" + std::to_string(i) + ".mes"),
                 MesFile("Bridge", "B" + std::to_string(i), 6, i, "0" + std::to_string(i + 1) + ".04.2026"));
        ASSERT_EQ(Run("add", {"--gauge", "SN-4711", "--certificate", "2030-01-31", "--accept", "sspc-pa2:100:400",
                              (dir / ("r" + std::to_string(i) + ".mes")).string()})
                      .status,
                  0);
    }
    const ProcessResult csv = Run("export", {"--csv", (dir / "b.csv").string(), "--pdf", (dir / "b.pdf").string(), "2"});
    ASSERT_EQ(csv.status, 0) << csv.err;
    const ProcessResult direct = kalmio::test::Run(
        Cli({"export", "--csv", (dir / "direct.csv").string(), (dir / "r1.mes").string()}));
    ASSERT_EQ(direct.status, 0);
    EXPECT_EQ(ReadAll(dir / "b.csv"), ReadAll(dir / "direct.csv"));
    EXPECT_EQ(ReadAll(dir / "b.pdf").rfind("%PDF", 0), 0u);

    const ProcessResult report = Run("report", {"--project", "Bridge", "--pdf", (dir / "p.pdf").string()});
    ASSERT_EQ(report.status, 0) << report.err;
    if (kalmio::test::RunShell("command -v pdftotext >/dev/null") == 0) {
        ASSERT_EQ(kalmio::test::RunShell("pdftotext '" + (dir / "p.pdf").string() + "' '" + (dir / "p.txt").string() + "'"), 0);
        const std::string text = ReadAll(dir / "p.txt");
        for (const char* expected : {"Project Report", "Bridge", "2026-04-01", "2026-04-03", "J. Doe", "SN-4711",
                                     "2030-01-31", "Trend", "Measurement Report"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(Run("report", {"--project", "Nobody", "--pdf", (dir / "n.pdf").string()}).status, 8);
}

// An output that is a file of the archive itself, or another output, is refused before
// anything is written: the archive and the other outputs stay as they were.
TEST_P(Archive, OutputsNeverReplaceTheArchiveOrEachOther)
{
    WriteAll(dir / "a.mes", MesFile("Yard", "B1", 5, 0));
    ASSERT_EQ(Run("add", {(dir / "a.mes").string()}).status, 0);
    const std::string out = (dir / "o.x").string();
    EXPECT_EQ(Run("export", {"--mes", out, "--csv", (dir / "." / "o.x").string(), "1"}).status, 2);
    EXPECT_FALSE(fs::exists(out));
    if (GetParam() == Db::Sqlite) {
        const std::string before = ReadAll(database);
        EXPECT_EQ(Run("export", {"--mes", database, "1"}).status, 2);
        EXPECT_EQ(Run("report", {"--project", "Yard", "--pdf", database}).status, 2);
        EXPECT_EQ(ReadAll(database), before);
        EXPECT_EQ(Run("list", {}).status, 0);
    }
}

// Killed at any moment and run again: every file stored exactly once, none half-stored.
TEST_P(Archive, ImportKilledAndRunAgainStoresEachFileOnce)
{
    const fs::path sets = WriteSets("sets", 500, 20);
    Command c = Cli({"archive", "import", "--database", database, sets.string()});
    {
        Process p(c);
        // Let it store a part (its first lines of output arrive), then kill it in the middle
        // of whatever it does.
        p.WaitForOutput([](const std::string& out) { return !out.empty(); }, 60000);
        p.Signal(SIGKILL);
        p.Wait();
    }
    const int before = std::atoi(Query("SELECT count(*) FROM batches").c_str());
    EXPECT_GE(before, 1);
    EXPECT_LT(before, 500);
    ExpectNoHalfStoredBatch();
    const ProcessResult again = Run("import", {sets.string()});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Query("SELECT count(*) FROM batches"), "500");
    EXPECT_EQ(Query("SELECT count(*) FROM readings"), "10000");
    ExpectNoHalfStoredBatch();
    EXPECT_NE(again.err.find("already in the archive"), std::string::npos);
}

TEST_P(Archive, TwoWritersAtOnceBothStore)
{
    const fs::path a = WriteSets("a", 40, 30), b = dir / "b";
    for (int i = 0; i < 40; ++i) {
        fs::create_directories(b);
        WriteAll(b / ("other" + std::to_string(i) + ".mes"), MesFile("Dock", "D" + std::to_string(i), 30, 1000 + i));
    }
    // The first use makes the schema; both writers then start on it at the same moment.
    ASSERT_EQ(Run("list", {}).status, 0);
    std::vector<std::string> filesA, filesB;
    for (const auto& e : fs::recursive_directory_iterator(a))
        if (e.is_regular_file()) filesA.push_back(e.path().string());
    for (const auto& e : fs::directory_iterator(b)) filesB.push_back(e.path().string());
    std::vector<std::string> argsA = {"archive", "add", "--database", database}, argsB = argsA;
    argsA.insert(argsA.end(), filesA.begin(), filesA.end());
    argsB.insert(argsB.end(), filesB.begin(), filesB.end());
    Process pa(Cli(argsA)), pb(Cli(argsB));
    const ProcessResult ra = pa.Wait(), rb = pb.Wait();
    EXPECT_EQ(ra.status, 0) << ra.err;
    EXPECT_EQ(rb.status, 0) << rb.err;
    EXPECT_EQ(Lines(ra.out).size() + Lines(rb.out).size(), 80u);
    EXPECT_EQ(Query("SELECT count(*) FROM batches"), "80");
    // Both made the project "Yard"/"Dock" rows once.
    EXPECT_EQ(Query("SELECT count(*) FROM projects"), "2");
    ExpectNoHalfStoredBatch();
}

// Newer archives are refused and left as they are; what a password looks like is never
// taken from the command line, and never shown.
TEST_P(Archive, NewerSchemaRefusedUntouched)
{
    WriteAll(dir / "a.mes", MesFile("P", "B", 4, 1));
    ASSERT_EQ(Run("add", {(dir / "a.mes").string()}).status, 0);
    Query("UPDATE archive_meta SET value = '99' WHERE key = 'schema_version'");
    const std::string dump = Query("SELECT count(*), min(id), max(content_hash) FROM batches");
    const std::string bytes = GetParam() == Db::Sqlite ? ReadAll(database) : "";
    WriteAll(dir / "b.mes", MesFile("P", "C", 4, 2));
    const ProcessResult r = Run("add", {(dir / "b.mes").string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("newer version"), std::string::npos) << r.err;
    EXPECT_EQ(Query("SELECT count(*), min(id), max(content_hash) FROM batches"), dump);
    if (GetParam() == Db::Sqlite) {
        EXPECT_EQ(ReadAll(database), bytes);
    }
}

// An archive of the first version (without the lookup indexes) is brought up to date when
// opened, and keeps its batches.
TEST_P(Archive, OlderSchemaMigratedForward)
{
    WriteAll(dir / "a.mes", MesFile("P", "B", 4, 1));
    ASSERT_EQ(Run("add", {(dir / "a.mes").string()}).status, 0);
    for (const char* index : {"batches_by_date", "batches_by_structure", "batches_by_family"})
        Query(std::string("DROP INDEX ") + index);
    Query("UPDATE archive_meta SET value = '1' WHERE key = 'schema_version'");
    const ProcessResult list = Run("list", {});
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(Lines(list.out).size(), 1u);
    EXPECT_EQ(Query("SELECT value FROM archive_meta WHERE key = 'schema_version'"), "2");
    const std::string indexes =
        GetParam() == Db::Sqlite
            ? Query("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'batches_by_%'")
            : Query("SELECT count(*) FROM pg_indexes WHERE indexname LIKE 'batches_by_%'");
    EXPECT_EQ(indexes, "3");
}

TEST(ArchiveLocation, PasswordsAreNeverTakenOrShown)
{
    const fs::path home = fs::temp_directory_path() / ("kalmio-archive-pw-" + std::to_string(::getpid()));
    struct Case {
        std::string database;
        bool refused;  // before any connection
    };
    const Case cases[] = {
        {"postgresql://inspector:S3cretPw@127.0.0.1:1/db", true},
        {"host=127.0.0.1 port=1 user=inspector password=S3cretPw dbname=db", true},
        {"postgresql://inspector@127.0.0.1:1/db?password=S3cretPw", true},
        {"postgresql://inspector@127.0.0.1:1/db", false},
    };
    for (const Case& c : cases) {
        Command cmd({KALMIO_CLI, "archive", "list", "--database", c.database});
        cmd.env["KALMIO_HOME"] = home.string();
        cmd.env["PGPASSWORD"] = "S3cretPw";
        cmd.env["PGCONNECT_TIMEOUT"] = "2";
        const ProcessResult r = kalmio::test::Run(cmd);
        EXPECT_EQ(r.status, 1) << c.database;
        EXPECT_EQ(r.err.find("S3cretPw"), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("S3cretPw"), std::string::npos);
        if (c.refused) {
            EXPECT_NE(r.err.find("~/.pgpass"), std::string::npos) << r.err;
        } else {
            EXPECT_NE(r.err.find("postgresql://inspector@127.0.0.1:1/db"), std::string::npos) << r.err;
        }
    }
    // KALMIO_DATABASE is used when --database is not given.
    Command env({KALMIO_CLI, "archive", "list"});
    env.env["KALMIO_HOME"] = home.string();
    env.env["KALMIO_DATABASE"] = "postgresql://inspector@127.0.0.1:1/envdb";
    const ProcessResult r = kalmio::test::Run(env);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("envdb"), std::string::npos) << r.err;
    fs::remove_all(home);
}

// SQLite on a full disk: the add fails with a message and the archive keeps all it had.
TEST(ArchiveSqlite, FullDiskDuringAddKeepsTheArchive)
{
    const fs::path dir = fs::temp_directory_path() / ("kalmio-archive-full-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "archive.sqlite").string();
    const auto cli = [&](std::vector<std::string> args) {
        args.insert(args.begin(), {KALMIO_CLI, "archive"});
        Command c(args);
        c.env["KALMIO_HOME"] = dir.string();
        return c;
    };
    for (int i = 0; i < 3; ++i) {
        WriteAll(dir / ("s" + std::to_string(i) + ".mes"), MesFile("P", "B" + std::to_string(i), 50, i));
        ASSERT_EQ(kalmio::test::Run(cli({"add", "--database", db, (dir / ("s" + std::to_string(i) + ".mes")).string()})).status, 0);
    }
    std::string big = MesFile("P", "Big", 20000, 9);
    WriteAll(dir / "big.mes", big);
    // The files this process writes may not grow past 256 KiB: the disk is full for it.
    Command full = cli({"add", "--database", db, (dir / "big.mes").string()});
    full.inChild = [] {
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{256 * 1024, 256 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    const ProcessResult r = kalmio::test::Run(full);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("was not stored"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(db), std::string::npos) << r.err;
    const ProcessResult list = kalmio::test::Run(cli({"list", "--database", db}));
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(Lines(list.out).size(), 3u);
    // With room again the same set is stored (it was not half-stored before).
    const ProcessResult again = kalmio::test::Run(cli({"add", "--database", db, (dir / "big.mes").string()}));
    EXPECT_EQ(again.status, 0) << again.err;
    fs::remove_all(dir);
}

// The server stopped in the middle of an import: a message, what was stored stays, the next
// run completes.
TEST(ArchivePostgres, ServerStoppedMidImport)
{
    if (!HavePostgres() || !std::getenv("PGVERSION")) GTEST_SKIP() << "no PostgreSQL cluster of this run";
    const std::string version = std::getenv("PGVERSION");
    const fs::path dir = fs::temp_directory_path() / ("kalmio-archive-stop-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sets");
    for (int i = 0; i < 300; ++i)
        WriteAll(dir / "sets" / ("s" + std::to_string(i) + ".mes"), MesFile("Stop", "S" + std::to_string(i), 20, i));
    const std::string pg = "kalmio_stop_" + std::to_string(::getpid());
    ASSERT_EQ(kalmio::test::RunShell("dropdb --if-exists " + pg + " && createdb " + pg), 0);
    const std::string database = "postgresql:///" + pg;
    const auto count = [&] {
        const ProcessResult r = kalmio::test::Run(Command({"psql", "-XAtq", "-d", pg, "-c", "SELECT count(*) FROM batches"}));
        return r.status == 0 ? std::atoi(r.out.c_str()) : -1;
    };
    Command import({KALMIO_CLI, "archive", "import", "--database", database, (dir / "sets").string()});
    import.env["KALMIO_HOME"] = dir.string();
    import.out = kalmio::test::Stream::Null();
    Process p(import);
    for (int i = 0; i < 1200 && p.Running() && count() < 30; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(kalmio::test::RunShell("pg_ctlcluster " + version + " regress stop -m fast"), 0);
    const ProcessResult stopped = p.Wait();
    ASSERT_EQ(kalmio::test::RunShell("pg_ctlcluster " + version + " regress start"), 0);
    if (stopped.status == 0) GTEST_SKIP() << "the import ended before the server stopped";
    EXPECT_EQ(stopped.status, 1);
    EXPECT_NE(stopped.err.find("Run it again"), std::string::npos) << stopped.err;
    const int kept = count();
    EXPECT_GE(kept, 30);
    const ProcessResult again = kalmio::test::Run(import);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(count(), 300);
    kalmio::test::RunShell("dropdb --if-exists " + pg);
    fs::remove_all(dir);
}

}  // namespace

#endif  // KALMIO_HAVE_SERIAL
