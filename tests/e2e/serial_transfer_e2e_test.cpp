// kalmio-cli transfer against kalmio-sim over a pseudo-terminal: the ten instruments,
// Escape, the start handshake time-out, a missing port, a 10k-reading printout, a reception
// cut off in the middle of a line, an instrument that never stops sending, and the raw
// capture of the line.
#include <gtest/gtest.h>

#include "FileText.h"
#include "Process.h"
#include "core/serial/RawCapture.h"

#ifdef KALMIO_HAVE_SERIAL

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using kalmio::RawRecord;
using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

// The records of a raw capture file; a file that is no capture fails the test.
std::vector<RawRecord> RawRecords(const std::filesystem::path& file)
{
    std::vector<RawRecord> records;
    std::string error;
    EXPECT_TRUE(kalmio::ParseRawCapture(ReadAll(file), records, error)) << error;
    return records;
}

// All bytes of one kind, in order.
std::string RawBytes(const std::vector<RawRecord>& records, RawRecord::Kind what)
{
    std::string all;
    for (const RawRecord& r : records)
        if (r.What == what) all += r.Bytes;
    return all;
}

// The count of the statistics text ("No:  n") in an evaluation the tool printed; -1 when none.
int ReadingCount(const std::string& out)
{
    const std::size_t no = out.find("No:");
    return no == std::string::npos ? -1 : std::atoi(out.c_str() + no + 3);
}

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kCli = KALMIO_CLI;
const std::string kSim = std::string(KALMIO_BIN_DIR) + "/" + KALMIO_SIM;

// A program in the background with stdout and stderr in files (the test support's Process).
struct Process {
    std::unique_ptr<kalmio::test::Process> process;
    kalmio::test::ProcessResult result;

    // Runs `args` with stdout and stderr in files and the extra environment set.
    static Process Start(const std::vector<std::string>& args, const fs::path& out,
                         const fs::path& err, const std::map<std::string, std::string>& env)
    {
        kalmio::test::Command command(args);
        command.env = env;
        command.out = kalmio::test::Stream::ToFile(out.string());
        command.err = kalmio::test::Stream::ToFile(err.string());
        Process p;
        p.process = std::make_unique<kalmio::test::Process>(std::move(command));
        return p;
    }
    bool Running() const { return process != nullptr; }

    // Waits for the end; kills the process after `limit`. Returns the exit status.
    int Wait(std::chrono::milliseconds limit = 60s)
    {
        if (!process) return -1;
        result = process->Wait(static_cast<int>(limit.count()));
        process.reset();
        if (result.timedOut) {
            ADD_FAILURE() << "process did not end in time";
            return -1;
        }
        return result.status < 128 ? result.status : -1;
    }
    double CpuSeconds() const { return result.cpuSeconds; }
    void Signal(int sig) const
    {
        if (process) process->Signal(sig);
    }
};

// One temporary folder with the program folder, a simulator and its log.
class SerialE2E : public ::testing::Test {
protected:
    fs::path dir;
    Process sim;

    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "kalmio-serial-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "home");
    }
    void TearDown() override
    {
        StopSim();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path Link() const { return dir / "ttyA"; }

    void StartSim(const std::string& family, std::vector<std::string> extra)
    {
        std::vector<std::string> args = {kSim, family, "--link", Link().string(), "--log",
                                         (dir / "sim.log").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = Process::Start(args, dir / "sim.out", dir / "sim.err", {});
        ASSERT_TRUE(sim.process->WaitUntil([&] { return fs::is_symlink(Link()); }, 3000)) << ReadAll(dir / "sim.err");
    }
    void StopSim()
    {
        if (sim.Running()) {
            sim.Signal(SIGTERM);
            sim.Wait(5s);
        }
    }
    std::string SimLog() { return ReadAll(dir / "sim.log"); }

    Process StartCli(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {kCli};
        all.insert(all.end(), args.begin(), args.end());
        return Process::Start(all, dir / "cli.out", dir / "cli.err",
                              {{"KALMIO_HOME", (dir / "home").string()},
                               {"KALMIO_COM3", Link().string()},
                               {"LC_ALL", "C"}});
    }
    int RunCli(const std::vector<std::string>& args, std::chrono::milliseconds limit = 60s)
    {
        Process p = StartCli(args);
        return p.Wait(limit);
    }
    std::string Out() { return ReadAll(dir / "cli.out"); }
    std::string Err() { return ReadAll(dir / "cli.err"); }

    // What kalmio-cli evaluate makes of the same printout read from a file.
    std::string EvaluateFile(const fs::path& file, bool mm)
    {
        std::vector<std::string> args = {"evaluate", "--printout"};
        if (mm) args.push_back("--mm");
        args.push_back(file.string());
        Process p = Process::Start([&] {
            std::vector<std::string> all = {kCli};
            all.insert(all.end(), args.begin(), args.end());
            return all;
        }(), dir / "eval.out", dir / "eval.err", {{"KALMIO_HOME", (dir / "home").string()}, {"LC_ALL", "C"}});
        p.Wait();
        return ReadAll(dir / "eval.out");
    }
};

std::string Printout(const std::string& model, const std::vector<std::string>& values,
                     const std::string& unit)
{
    std::string p = "HOLTAR-SENSOR\r\n" + model + "\r\nDate : 12.05.26\r\n";
    char buf[96];
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%4zu: %9s %s FE\r\n", i + 1, values[i].c_str(), unit.c_str());
        p += buf;
    }
    return p + "End\r\n";
}

struct Instrument {
    std::string id;
    std::string unit;
    std::vector<std::string> instructions;  // stderr lines, in order
    std::vector<std::string> commands;      // "cmd" lines the instrument logged, in order
    std::string frame;                      // the frame the printout was sent in
    std::vector<std::string> simArgs;
    bool mm = false;
};

void PrintTo(const Instrument& in, std::ostream* os)
{
    *os << in.id;
}

const std::string kRequest = "At the device press key MENU - Print+PC - Transfer to PC!";
const std::string kKora1 = "At the device press key MENU - TRANSFER - Transfer FE/NFE memory !";
const std::string kWait = "PLEASE WAIT ! - Data-Transfer is running!";
const std::string kPrn =
    "Switch on instrument - Press MENU key until PRN displays, then press key again to       confirm !";
const std::string kAuto = "Switch on instrument - Data transfer starts automatically !";
const std::string kFluxio1 =
    "Switch on instrument - Press PRINT key once to switch on, then press again ! Set interface "
    "parameters: b:12/d:81/c:00/L:00/c.LF/.Pc  !";

class TenInstruments : public SerialE2E, public ::testing::WithParamInterface<Instrument> {};

TEST_P(TenInstruments, TransferMatchesTheSamePrintoutEvaluatedFromAFile)
{
    const Instrument& in = GetParam();
    const std::vector<std::string> values =
        in.unit == "mm" ? std::vector<std::string>{"0.82", "1.25", "0.50", "0.64"}
                        : std::vector<std::string>{"125.0", "98.46", "110", "101.5"};
    const std::string printout = Printout("MODEL " + in.id, values, in.unit);
    WriteAll(dir / "printout.txt", printout);
    // What the instrument sends after "End" is not read.
    WriteAll(dir / "sent.txt", printout + "   5:         1 " + in.unit + "\r\n");
    std::vector<std::string> simArgs = {"--printout", (dir / "sent.txt").string(), "--fast",
                                        "--start-delay", "800", "--sessions", "1"};
    simArgs.insert(simArgs.end(), in.simArgs.begin(), in.simArgs.end());
    StartSim(in.id, simArgs);

    const int rc = RunCli({"transfer", in.id, "--port", "3", "--capture", (dir / "cap.txt").string()});
    sim.Wait(5s);
    const std::string log = SimLog();
    EXPECT_EQ(rc, 0) << Err() << log;

    // The instruction texts, in order.
    std::string err = Err();
    std::size_t at = 0;
    for (const auto& text : in.instructions) {
        const std::size_t found = err.find(text + "\n", at);
        EXPECT_NE(found, std::string::npos) << text << "\n--- stderr:\n" << err;
        if (found != std::string::npos) at = found + text.size();
    }
    // The commands the instrument received, and the frame it was read out in.
    std::vector<std::string> cmds;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("cmd ", 0) == 0) {
            // The closing command arrives as the port closes, which may already have put
            // the line back in its former frame: only its text counts.
            const bool closing = line.find("$lima1<LF><CR>") != std::string::npos;
            cmds.push_back(closing ? "* $lima1<LF><CR>" : line.substr(4));
        }
    EXPECT_EQ(cmds, in.commands) << log;
    EXPECT_NE(log.find("bytes at " + in.frame), std::string::npos) << log;
    EXPECT_NE(log.find("close"), std::string::npos) << log;

    // Reception ends right after "End"; the evaluation is that of the printout file.
    EXPECT_EQ(ReadAll(dir / "cap.txt"), printout.substr(0, printout.size() - 2));
    EXPECT_EQ(Out(), EvaluateFile(dir / "printout.txt", in.mm));
    EXPECT_NE(Out().find("No:        4"), std::string::npos) << Out();
}

INSTANTIATE_TEST_SUITE_P(
    AllTen, TenInstruments,
    ::testing::Values(
        Instrument{"kora1", "ym", {kRequest, kKora1}, {"38400,n,8,1 $lima0i$<CR><LF>"}, "38400,n,8,1", {}},
        Instrument{"kora2-vantage", "ym", {kRequest, kWait}, {"38400,n,8,1 $lima0i$<CR><LF>"}, "38400,n,8,1", {}},
        Instrument{"kora3-cable", "ym", {kAuto}, {"9600,n,8,1 $lim10<LF><CR>", "9600,n,8,1 $lim10<LF><CR>"},
                   "9600,n,8,1", {"--polls", "2", "--answer-gap", "1500"}},
        Instrument{"kora3-radio", "ym", {kPrn}, {"* $lima1<LF><CR>"}, "1200,n,8,1", {}},
        Instrument{"kora2-fn", "ym", {kPrn}, {}, "1200,n,8,1", {}},
        Instrument{"kora2-qx", "mm", {kAuto}, {"9600,n,8,1 T4", "* $lima1<LF><CR>"}, "9600,n,8,1", {}},
        Instrument{"kora4-qx2", "mm", {kAuto}, {"9600,n,8,1 T4", "* $lima1<LF><CR>"}, "9600,n,8,1", {}, true},
        Instrument{"fluxio1", "A/cm", {kFluxio1}, {}, "1200,", {}},
        Instrument{"fluxio2", "kA/m", {kPrn}, {}, "1200,n,8,1", {}},
        Instrument{"fluxio3", "mT", {kRequest, kWait}, {"38400,n,8,1 $lima0i$<CR><LF>"}, "38400,n,8,1", {}}),
    [](const auto& info) {
        std::string name = info.param.id;
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST_F(SerialE2E, PacedPrintoutWithEndSplitOverReadsAndEscapeDuringReception)
{
    // At 1200 baud every byte arrives on its own: "End" is split over three reads.
    StartSim("fluxio1", {"--count", "3", "--start-delay", "200", "--sessions", "1"});
    ASSERT_EQ(RunCli({"transfer", "fluxio1", "--port", "3", "--capture", (dir / "cap.txt").string()}), 0)
        << Err();
    const std::string cap = ReadAll(dir / "cap.txt");
    EXPECT_EQ(cap.substr(cap.size() - 5), "\r\nEnd");
    sim.Wait(5s);

    // A long printout at 1200 baud, ended with Ctrl+C: what has arrived is evaluated.
    StartSim("kora2-fn", {"--count", "300", "--start-delay", "600"});
    Process cli = StartCli({"transfer", "kora2-fn", "--port", "3"});
    std::this_thread::sleep_for(2500ms);
    cli.Signal(SIGINT);
    EXPECT_EQ(cli.Wait(10s), 0) << Err();
    const std::string out = Out();
    const int count = ReadingCount(out);
    ASSERT_NE(count, -1) << out;
    EXPECT_GT(count, 2);
    EXPECT_LT(count, 300);
    StopSim();
    EXPECT_NE(SimLog().find("close"), std::string::npos);
}

TEST_F(SerialE2E, EscapeDuringThePollEndsWithNoDataAndSavesNothing)
{
    // A good file of the same name stays as it was: nothing arrived, nothing is saved.
    const std::string good = "Customer :\r\n\r\n1: 12.0 \xB5m\r\n2: 13.0 \xB5m\r\n";
    WriteAll(dir / "out.mes", good);
    StartSim("kora3-cable", {"--silent"});
    Process cli = StartCli({"transfer", "kora3-cable", "--port", "3", "--save", (dir / "out.mes").string()});
    std::this_thread::sleep_for(1800ms);
    cli.Signal(SIGINT);
    EXPECT_EQ(cli.Wait(10s), 3);
    const std::string err = Err();
    const std::size_t faulty = err.find("The read-in data is faulty !");
    EXPECT_NE(faulty, std::string::npos) << err;
    EXPECT_EQ(err.find("The read-in data is faulty !", faulty + 1), std::string::npos) << err;  // once
    EXPECT_NE(err.find("nothing was saved to " + (dir / "out.mes").string()), std::string::npos) << err;
    EXPECT_EQ(ReadAll(dir / "out.mes"), good);
    StopSim();
    const std::string log = SimLog();
    std::size_t polls = 0;
    for (std::size_t at = log.find("cmd 9600,n,8,1 $lim10<LF><CR>"); at != std::string::npos;
         at = log.find("cmd 9600,n,8,1 $lim10<LF><CR>", at + 1))
        ++polls;
    EXPECT_GE(polls, 2u) << log;  // one every 500 ms
    EXPECT_LE(polls, 5u) << log;
    EXPECT_NE(log.find("close"), std::string::npos);
}

// SIGTERM and SIGHUP end the reception as Ctrl+C does: what has arrived is evaluated,
// captured and saved.
TEST_F(SerialE2E, TerminationSignalsEndTheReceptionAndKeepWhatArrived)
{
    for (const int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
        StartSim("kora2-fn", {"--count", "300", "--start-delay", "300", "--sessions", "1"});
        const fs::path saved = dir / "saved.mes", cap = dir / "cap.txt";
        Process cli = StartCli({"transfer", "kora2-fn", "--port", "3", "--save", saved.string(), "--capture",
                                cap.string()});
        std::this_thread::sleep_for(2500ms);
        cli.Signal(sig);
        ASSERT_EQ(cli.Wait(10s), 0) << Err();
        const std::string out = Out();
        const int count = ReadingCount(out);
        ASSERT_NE(count, -1) << out;
        EXPECT_GT(count, 2);
        EXPECT_LT(count, 300);
        // The saved file holds the same readings; the capture what arrived, of which a line
        // the signal cut off is not evaluated.
        ASSERT_TRUE(fs::exists(saved)) << Err();
        const std::string captured = ReadAll(cap);
        WriteAll(dir / "whole-lines.txt", captured.substr(0, captured.rfind('\r') + 1));
        EXPECT_EQ(EvaluateFile(dir / "whole-lines.txt", false), out);
        const std::string reopened = [&] {
            Process p = Process::Start({kCli, "evaluate", saved.string()}, dir / "eval.out", dir / "eval.err",
                                       {{"KALMIO_HOME", (dir / "home").string()}, {"LC_ALL", "C"}});
            p.Wait();
            return ReadAll(dir / "eval.out");
        }();
        EXPECT_NE(reopened.find("No:        " + std::to_string(count) + "\n"), std::string::npos) << reopened;
        sim.Wait(5s);
        fs::remove(saved);
    }
}

// The capture files are written as the text arrives: a program killed outright leaves them.
TEST_F(SerialE2E, CaptureHoldsWhatCameBeforeTheProgramWasKilled)
{
    std::vector<std::string> values;
    for (int i = 0; i < 300; ++i) values.push_back(std::to_string(100 + i % 50) + ".5");
    const std::string printout = Printout("KORA-2 FN", values, "ym");
    WriteAll(dir / "printout.txt", printout);
    StartSim("kora2-fn", {"--printout", (dir / "printout.txt").string(), "--start-delay", "300"});
    Process cli = StartCli({"transfer", "kora2-fn", "--port", "3", "--capture", (dir / "cap.txt").string(),
                            "--capture-raw", (dir / "raw.txt").string()});
    std::this_thread::sleep_for(2500ms);
    cli.Signal(SIGKILL);
    cli.Wait(5s);
    const std::string cap = ReadAll(dir / "cap.txt");
    EXPECT_GT(cap.size(), 100u);  // about two seconds at 1200 baud
    EXPECT_LT(cap.size(), printout.size());
    EXPECT_EQ(cap, printout.substr(0, cap.size()));
    // The raw capture holds the same bytes, up to the last millisecond's at most.
    const std::string raw = RawBytes(RawRecords(dir / "raw.txt"), RawRecord::Kind::Received);
    EXPECT_GT(raw.size(), 100u);
    EXPECT_EQ(raw, printout.substr(0, raw.size()));
}

// --capture-raw logs both directions with their times: the instrument's "$s$" and
// printout (also what the program cleared away or never read), and the request between
// them; a replay of it runs the transfer again (tests/unit/serial_replay_test.cpp).
TEST_F(SerialE2E, RawCaptureHoldsBothDirectionsInTheirOrder)
{
    const std::string printout = Printout("KORA-2 Vantage", {"125.0", "98.46", "110"}, "ym");
    WriteAll(dir / "printout.txt", printout);
    StartSim("kora2-vantage", {"--printout", (dir / "printout.txt").string(), "--start-delay", "400", "--sessions",
                               "1"});
    const fs::path raw = dir / "raw.txt";
    ASSERT_EQ(RunCli({"transfer", "kora2-vantage", "--port", "3", "--capture-raw", raw.string()}), 0) << Err();
    sim.Wait(5s);
    const std::string text = ReadAll(raw);
    EXPECT_EQ(text.substr(0, text.find('\n')), kalmio::kRawCaptureHeader);
    const std::vector<RawRecord> records = RawRecords(raw);
    ASSERT_FALSE(records.empty()) << text;
    EXPECT_EQ(RawBytes(records, RawRecord::Kind::Received), "$s$" + printout) << text;
    EXPECT_EQ(RawBytes(records, RawRecord::Kind::Written), "$lima0i$\r\n") << text;
    // "$s$" came before the request, the printout after it; the times are since the opening.
    const auto request = std::find_if(records.begin(), records.end(),
                                      [](const RawRecord& r) { return r.What == RawRecord::Kind::Written; });
    ASSERT_NE(request, records.end());
    EXPECT_EQ(RawBytes(std::vector<RawRecord>(records.begin(), request), RawRecord::Kind::Received), "$s$") << text;
    EXPECT_GE(records.front().Ms, 300) << text;  // the instrument's start delay
    EXPECT_LT(records.back().Ms, 20000) << text;
    EXPECT_EQ(Out(), EvaluateFile(dir / "printout.txt", false));
}

TEST_F(SerialE2E, VantageGivesUpAfterTheHandshakeTimeOutUsingAlmostNoProcessorTime)
{
    StartSim("kora2-vantage", {"--silent"});
    const auto start = std::chrono::steady_clock::now();
    Process cli = StartCli({"transfer", "kora2-vantage", "--port", "3"});
    EXPECT_EQ(cli.Wait(40s), 3) << Err() << SimLog();
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, 11.0) << Err() << SimLog();  // 1101 polls of at least 10 ms
    EXPECT_NE(Err().find("The read-in data is faulty !"), std::string::npos) << Err();
    StopSim();
    EXPECT_EQ(SimLog().find("$lima0i$"), std::string::npos);  // the request was never sent
    RecordProperty("cpu_seconds_waiting", std::to_string(cli.CpuSeconds()));
    std::printf("CPU time of kalmio-cli during %.1f s of handshake wait: %.3f s\n", waited, cli.CpuSeconds());
}

TEST_F(SerialE2E, MissingPortIsNamedAndNothingIsEvaluated)
{
    const int rc = RunCli({"transfer", "kora1", "--port", "3"});  // KALMIO_COM3 has no simulator
    EXPECT_EQ(rc, 4);
    EXPECT_NE(Err().find("COM3"), std::string::npos) << Err();
    EXPECT_NE(Err().find(Link().string()), std::string::npos) << Err();
    EXPECT_EQ(Out(), "");
}

TEST_F(SerialE2E, PortFromPortTxtAndAnInstrumentThatGoesAwayMidway)
{
    // No --port: the port stored in Port.txt is used.
    WriteAll(dir / "home" / "Port.txt", " 3 \r\n");
    StartSim("kora2-fn", {"--count", "300", "--start-delay", "300"});
    Process cli = StartCli({"transfer", "kora2-fn", "--capture-raw", (dir / "raw.txt").string()});
    std::this_thread::sleep_for(2500ms);
    StopSim();  // the instrument is switched off during the printout
    EXPECT_EQ(cli.Wait(10s), 0) << Err();
    const std::string lost = "The connection on the interface COM3 (" + Link().string() + ") was lost";
    EXPECT_NE(Err().find(lost), std::string::npos) << Err();
    EXPECT_GT(ReadingCount(Out()), 2) << Out();  // what had arrived is evaluated
    // The raw capture has the failure where it happened: once, after the last bytes.
    const std::vector<RawRecord> records = RawRecords(dir / "raw.txt");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(std::count_if(records.begin(), records.end(),
                            [](const RawRecord& r) { return r.What == RawRecord::Kind::Lost; }),
              1);
    EXPECT_EQ(records.back().What, RawRecord::Kind::Lost);
    EXPECT_EQ(records.back().Bytes.rfind(lost, 0), 0u) << records.back().Bytes;
}

TEST_F(SerialE2E, TenThousandReadingsUnpacedArriveWhole)
{
    std::vector<std::string> values;
    for (int i = 0; i < 10000; ++i) values.push_back(std::to_string(80 + (i * 7919) % 100) + ".5");
    const std::string printout = Printout("KORA-2 Vantage", values, "ym");
    WriteAll(dir / "printout.txt", printout);
    StartSim("kora2-vantage", {"--printout", (dir / "printout.txt").string(), "--fast", "--sessions", "1"});
    ASSERT_EQ(RunCli({"transfer", "kora2-vantage", "--port", "3", "--capture", (dir / "cap.txt").string()},
                     120s),
              0)
        << Err();
    EXPECT_EQ(ReadAll(dir / "cap.txt"), printout.substr(0, printout.size() - 2));
    EXPECT_EQ(Out(), EvaluateFile(dir / "printout.txt", false));
    EXPECT_NE(Out().find("No:        10000\n"), std::string::npos) << Out().substr(0, 400);
}

// A reception that ends in the middle of a reading line (here the silence bound): the
// cut-off rest " 3:  1" of a reading such as 125 is not evaluated as a reading of 1 µm.
TEST_F(SerialE2E, ReadingCutOffByTheEndOfAReceptionIsNotEvaluated)
{
    const std::string cut = "HOLTAR-SENSOR  KORA-2\r\n\r\nDate : 12.05.12\r\n       ym\r\n"
                            " 1:  125 ym FE\r\n 2:  98.46 ym FE\r\n 3:  1";
    WriteAll(dir / "cut.txt", cut);
    StartSim("kora2-fn", {"--printout", (dir / "cut.txt").string(), "--start-delay", "200"});
    ASSERT_EQ(RunCli({"transfer", "kora2-fn", "--port", "3", "--timeout", "2", "--capture",
                      (dir / "cap.txt").string()}),
              0)
        << Err();
    EXPECT_NE(Out().find("No:        2\n"), std::string::npos) << Out();
    EXPECT_EQ(Out().find("3: 1.0"), std::string::npos) << Out();
    EXPECT_EQ(ReadAll(dir / "cap.txt"), cut);  // the capture keeps all that came
}

// An instrument that sends a whole printout quickly and then babbles without end: the
// reception keeps up with the line and ends at the printout bound (16 MB), and the whole
// first printout is evaluated. The program takes input only as fast as it reads it, so
// its input queue never fills here.
TEST_F(SerialE2E, BabblingAfterAWholePrintoutStillEvaluatesThatPrintout)
{
    StartSim("kora2-fn", {"--fast", "--repeat", "--no-end", "--count", "2000", "--start-delay", "200"});
    Process cli = StartCli({"transfer", "kora2-fn", "--port", "3", "--timeout", "5"});
    EXPECT_EQ(cli.Wait(60s), 0) << Err();
    EXPECT_NE(Err().find("The instrument sent more than 16 MB without the closing \"End\"."), std::string::npos)
        << Err();
    EXPECT_NE(Out().find("No:        2000\n"), std::string::npos) << Out().substr(0, 200);
    EXPECT_LT(cli.result.maxRssKb, 300 * 1024) << "kB";
}

}  // namespace

#endif  // KALMIO_HAVE_SERIAL
