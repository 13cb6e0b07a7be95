// Online runs over a scripted line on virtual time: what reaches the data window, the
// display, the journal and the port, and how a run starts and ends.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "FakeHost.h"
#include "core/app/Session.h"
#include "core/online/Journal.h"
#include "core/online/OnlineMeasurement.h"
#include "serial_fakes.h"

namespace kalmio {
namespace {

using serialtest::Arrival;
using serialtest::FakeLink;

struct RecordingView : OnlineView {
    std::vector<std::string> events;
    const test::VirtualClock* clock = nullptr;  // when set, the time of each row shown
    std::vector<std::int64_t> shownAt;
    std::string value, unit;
    bool shown = false;
    void ShowOnline() override { shown = true; }
    void HideOnline() override { shown = false; }
    void SetValueText(const std::string& t) override { value = t; }
    void SetUnitText(const std::string& t) override { unit = t; }
    void RowAppended(std::size_t i, const std::string& row) override
    {
        events.push_back("row " + std::to_string(i) + " " + row);
        if (clock) shownAt.push_back(clock->now);
        rowsShown = i + 1;
    }
    void RowMarkedDeleted(std::size_t i) override { events.push_back("deleted " + std::to_string(i)); }
    void DeletionIgnored() override { events.push_back("ignored"); }
    // Deletions the user asks for in the data window: handed to the run once `rowsShown`
    // rows are there (the user looked at them first).
    struct Planned {
        std::size_t rowsShown;
        DeletionRequest request;
    };
    std::vector<Planned> planned;
    std::size_t rowsShown = 0;
    std::optional<DeletionRequest> TakeDeletionRequest() override
    {
        if (planned.empty() || rowsShown < planned.front().rowsShown) return std::nullopt;
        DeletionRequest r = planned.front().request;
        planned.erase(planned.begin());
        events.push_back("request " + std::to_string(r.Row));
        return r;
    }
};

struct OnlineRig {
    std::filesystem::path folder;
    FakeLink& link;
    int maxIdleWaits = 40;  // the script has run dry: the user ends the run
    test::VirtualClock clock;
    test::FakeHost host;
    RecordingView view;
    Session session;
    OnlineMeasurement online;

    OnlineRig() : OnlineRig(std::make_unique<FakeLink>()) {}
    ~OnlineRig() { std::filesystem::remove_all(folder); }
    const MeasurementSet& set() { return session.Work().Set(); }
    void Send(const std::string& text, long atMs = 0) { link.arrivals.push_back({text, atMs, ""}); }
    std::vector<std::string> Lines() { return set().Lines; }

private:
    explicit OnlineRig(std::unique_ptr<FakeLink> owned)
        : folder(MakeFolder()),
          link(*owned),
          session(host, clock, std::move(owned), folder),
          online(session, view)
    {
        serialtest::RunOnLine(clock, link, maxIdleWaits);
        session.SetComPortNumber(3);
        online.PollWaitMs = 5;
    }
    static std::filesystem::path MakeFolder()
    {
        static int n = 0;
        auto p = std::filesystem::temp_directory_path() /
                 ("kalmio-online-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(p);
        return p;
    }
};

const std::string um = "\xB5m";

TEST(OnlineRun, ReadingsDeletionAndTheEnd)
{
    OnlineRig r;
    r.Send("   12.3 ym\r", 1100);
    r.Send("   14 ym\r", 1200);
    r.Send("del\r", 1300);
    r.Send("   15.5 ym\r", 1400);
    r.online.mnuOnlineKora2Vantage_Click();

    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::Ended);
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"1: 12.3 " + um, "2: 15.5 " + um}));
    EXPECT_EQ(r.view.events, (std::vector<std::string>{"row 0 1: 12.3 " + um, "row 1 2: 14.0 " + um, "deleted 1",
                                                       "row 1 2: 15.5 " + um}));
    EXPECT_EQ(r.set().CopiedLine, "2: 14.0 " + um);
    EXPECT_TRUE(r.set().InsertEnabled);
    EXPECT_EQ(r.view.value, "15.5");
    EXPECT_FALSE(r.view.shown);
    EXPECT_TRUE(r.set().Modified);
    EXPECT_FALSE(r.set().OnlineActive);
    // The port was set up for the instrument and released.
    const std::vector<std::string> start(r.link.log.begin(), r.link.log.begin() + 4);
    EXPECT_EQ(start, (std::vector<std::string>{"open", "settings 38400,n,8,1", "rts on", "dtr on"}));
    EXPECT_EQ(r.link.log.back(), "close");
    EXPECT_FALSE(r.link.rts || r.link.dtr);
    // The save question, answered No; the journal of the run is kept, marked ended.
    ASSERT_FALSE(r.host.messages.empty());
    EXPECT_EQ(r.host.messages.back().text, "Do you wish to save your measurements ?");
    EXPECT_EQ(r.host.messages.back().buttons, MsgButtons::YesNo);
    const auto journal = Journal::Read(r.folder);
    ASSERT_TRUE(journal);
    EXPECT_TRUE(journal->Ended);
    EXPECT_EQ(journal->Rows, (std::vector<std::string>{"1: 12.3 " + um, "2: 15.5 " + um}));
}

// The data window's Delete during a run: the run asks as after a run; Yes deletes the row
// (journal, statistics, rows renumbered, the next reading follows), No keeps it; a request
// for a row that has changed since the user saw it is dropped without a question.
TEST(OnlineRun, DeletionAskedForInTheDataWindow)
{
    struct Case {
        const char* name;
        std::string requestedText;
        std::vector<MsgAnswer> answers;
        std::vector<std::string> rows;
        bool asked;
    };
    const std::vector<Case> cases = {
        {"yes", "2: 14.0 " + um, {MsgAnswer::Yes}, {"1: 12.3 " + um, "2: 16.0 " + um, "3: 15.5 " + um}, true},
        {"no", "2: 14.0 " + um, {MsgAnswer::No}, {"1: 12.3 " + um, "2: 14.0 " + um, "3: 16.0 " + um, "4: 15.5 " + um}, true},
        {"row changed", "2: 99.0 " + um, {}, {"1: 12.3 " + um, "2: 14.0 " + um, "3: 16.0 " + um, "4: 15.5 " + um}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineRig r;
        r.Send("   12.3 ym\r", 1100);
        r.Send("   14 ym\r", 1200);
        r.Send("   16 ym\r", 1300);
        r.Send("   15.5 ym\r", 2400);
        r.view.planned.push_back({3, {1, c.requestedText}});
        r.host.answers.assign(c.answers.begin(), c.answers.end());
        r.online.mnuOnlineKora2Vantage_Click();

        EXPECT_EQ(r.Lines(), c.rows);
        const auto asked = std::count_if(r.host.messages.begin(), r.host.messages.end(), [](const auto& m) {
            return m.text == "Do you really wish to delete this measurement ?" && m.title == "DELETE" &&
                   m.buttons == MsgButtons::YesNo;
        });
        EXPECT_EQ(asked, c.asked ? 1 : 0);
        const bool deleted = c.rows.size() == 3;
        EXPECT_EQ(r.set().Statistics.n, static_cast<std::int64_t>(c.rows.size()));
        EXPECT_EQ(r.online.DeletionsTaken(), deleted ? 1 : 0);
        if (deleted) {
            EXPECT_NE(std::find(r.view.events.begin(), r.view.events.end(), "deleted 1"), r.view.events.end());
            EXPECT_EQ(r.set().CopiedLine, "2: 14.0 " + um);
            EXPECT_DOUBLE_EQ(r.set().Statistics.mean, (12.3 + 16.0 + 15.5) / 3);
        }
        // The journal holds the deletion: it restores the readings the window shows (the
        // restore numbers them afresh).
        const auto journal = Journal::Read(r.folder);
        ASSERT_TRUE(journal);
        const auto values = [](std::vector<std::string> rows) {
            for (std::string& row : rows) row.erase(0, row.find(':'));
            return rows;
        };
        EXPECT_EQ(values(journal->Rows), values(c.rows));
    }
}

TEST(OnlineRun, DeletionWithoutASelectedRowMarksNothing)
{
    OnlineRig r;
    r.Send("del\r", 1100);
    r.Send("   12 ym\r", 1200);
    r.Send("del\r", 1300);
    r.Send("del\r", 1400);
    r.online.mnuOnlineKora3FN_Click();
    EXPECT_EQ(r.view.events, (std::vector<std::string>{"ignored", "row 0 1: 12.0 " + um, "deleted 0", "ignored"}));
    EXPECT_TRUE(r.Lines().empty());
    EXPECT_EQ(r.online.DeletionsTaken(), 1);
}

TEST(OnlineRun, Fluxio3ThresholdsAndTheKora1Returns)
{
    OnlineRig f;
    f.Send("  0.05 mT\r  0.1 mT\r  0.5 A/cm\r -2.0 A/cm\r", 1100);
    f.online.mnuOnlineFluxio3_Click();
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{"1: 0.10 mT", "2: 2.0 A/cm"}));
    EXPECT_FALSE(f.session.Online.Fluxio3OnlineFlag);

    OnlineRig k;
    k.Send("   12.3 ym\r\r   13.3 ym\r\r", 1100);
    k.online.mnuOnlineKora1_Click();
    EXPECT_EQ(k.Lines(), (std::vector<std::string>{"1: 12.3 " + um, "2: 13.3 " + um}));
    EXPECT_EQ(k.session.Online.Kora1Flag, 0);
}

TEST(OnlineRun, RunsThatDoNotStart)
{
    // A port that cannot be opened: reported with its name and reason; the set is untouched.
    OnlineRig r;
    r.session.Work().SetTransferText(" 1: 5 mm\r\n 2: 6 mm\r\n");
    r.session.Work().Auswerten();
    r.link.openFails = true;
    r.online.mnuOnlineKora1_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::PortError);
    ASSERT_FALSE(r.host.messages.empty());
    EXPECT_NE(r.host.messages.back().text.find("COM3"), std::string::npos);
    EXPECT_EQ(r.host.messages.back().title, "INTERFACE ERROR");
    EXPECT_EQ(r.Lines().size(), 2u);
    EXPECT_EQ(r.session.Online.Kora1Flag, 0);

    // Unsaved readings: the save question comes first, and Cancel starts nothing.
    r.link.openFails = false;
    r.session.Work().SetModified(true);
    r.host.answers = {MsgAnswer::Cancel};
    r.online.mnuOnlineKora2Vantage_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::Cancelled);
    EXPECT_EQ(r.Lines().size(), 2u);
    EXPECT_EQ(r.host.messages.back().buttons, MsgButtons::YesNoCancel);
}

TEST(OnlineRun, Kora2FnPreparesThePortAndEndsOnEnd)
{
    OnlineRig r;
    r.Send("   12 ym\r", 1100);
    r.link.onAdvance = [&](long now) {
        if (now >= 1500) r.online.Ende1_Click();
    };
    r.maxIdleWaits = 1 << 30;
    r.online.mnuOnlineFN_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::Ended);
    EXPECT_EQ(r.link.settings, "1200,n,8,1");
    EXPECT_EQ(r.Lines().size(), 1u);
    EXPECT_LT(r.link.nowMs, 1600);
}

TEST(OnlineRun, LinesThatArrivedBeforeTheStopAreTaken)
{
    OnlineRig r;
    r.maxIdleWaits = 1 << 30;
    // Escape is pressed while two whole lines and part of a third are waiting.
    r.link.onAdvance = [&](long now) {
        if (now == 1100) r.link.input += "   12 ym\r   13 ym\r   1";
    };
    r.clock.stopAtTest = 0;
    r.online.StartDelayMs = 1100;
    r.online.mnuOnlineKora2Vantage_Click();
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"1: 12.0 " + um, "2: 13.0 " + um}));
}

// ---------------------------------------------------------------- KORA-2 QX display

std::string Frame(const std::string& state, const std::string& value)
{
    std::string v = value;
    v.resize(7, ' ');
    return "\n" + state + std::string(28, ' ') + v + "   ";
}

TEST(OnlineDisplayRun, StableFramesBecomeReadings)
{
    OnlineRig r;
    r.host.answers = {MsgAnswer::No};  // not the probe P-70: µm
    r.link.arrivals.push_back({"\x06", 0, "T)"});
    std::string stream;
    for (int i = 0; i < 7; ++i) stream += Frame("10", "567");
    stream += Frame("00", "0");
    for (int i = 0; i < 6; ++i) stream += Frame("01", "1234");
    r.Send(stream, 700);
    r.online.mnuDisplay_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::Ended);
    EXPECT_EQ(r.host.messages.front().text, "Is the probe P-70 connected to the KORA-2 instrument ?");
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"1: 56.7 " + um, "2: 123 " + um}));
    EXPECT_EQ(r.view.value, "123");
    EXPECT_EQ(r.online.Display().PreviousValue, "");
    EXPECT_NE(r.link.written.find("T*"), std::string::npos);
    EXPECT_EQ(r.link.log.back(), "close");
}

TEST(OnlineDisplayRun, AStalledFrameEndsTheRunWithAMessage)
{
    OnlineRig r;
    r.host.answers = {MsgAnswer::Yes};
    r.link.arrivals.push_back({"\x06", 0, "T)"});
    r.Send(Frame("10", "100").substr(0, 20), 700);  // the frame stops in the middle
    r.maxIdleWaits = 1 << 30;
    r.online.mnuDisplay_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::FrameStalled);
    EXPECT_EQ(r.host.messages.back().title, "INSTRUMENT ERROR");
    EXPECT_GE(r.link.nowMs, 700 + kFrameWaitLimitMs);
    EXPECT_LT(r.link.nowMs, 700 + kFrameWaitLimitMs + 1000);
}

// The instrument sends a frame every ~50 ms; a stream that falls silent (switched off,
// cable pulled) ends the run after 2 s without a whole frame, and a steady one does not.
TEST(OnlineDisplayRun, AStreamThatFallsSilentEndsTheRun)
{
    OnlineRig r;
    r.host.answers = {MsgAnswer::No};
    r.link.arrivals.push_back({"\x06", 0, "T)"});
    for (int i = 0; i < 20; ++i) r.Send(Frame("10", "567"), 700 + 50 * i);
    r.maxIdleWaits = 1 << 30;
    r.online.mnuDisplay_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::DisplaySilent);
    ASSERT_EQ(r.host.messages.size(), 3u);  // the probe, the silence, the save question
    EXPECT_EQ(r.host.messages[1].text, kDisplaySilentText);
    EXPECT_EQ(r.host.messages[1].title, "INSTRUMENT ERROR");
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"1: 56.7 " + um}));
    // Ended 2 s after the last frame (then the 500 ms the instrument is given to stop).
    const long lastFrame = 700 + 50 * 19;
    EXPECT_GE(r.link.nowMs, lastFrame + kDisplaySilenceLimitMs + 500);
    EXPECT_LT(r.link.nowMs, lastFrame + kDisplaySilenceLimitMs + 500 + 100);
    EXPECT_NE(r.link.written.find("T*"), std::string::npos);  // the instrument is told the run ended

    // Frames 50 ms apart for 5 s (no reading among them): the run goes on until it is ended.
    OnlineRig steady;
    steady.host.answers = {MsgAnswer::No};
    steady.link.arrivals.push_back({"\x06", 0, "T)"});
    for (int i = 0; i < 100; ++i) steady.Send(Frame("00", "0"), 700 + 50 * i);
    steady.clock.stopTest = [&] { return steady.clock.now >= 5600; };
    steady.online.mnuDisplay_Click();
    EXPECT_EQ(steady.online.Outcome(), OnlineOutcome::Ended);
}

TEST(OnlineDisplayRun, NoInstrument)
{
    OnlineRig r;
    r.online.mnuDisplay_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::NotPresent);
    ASSERT_EQ(r.host.messages.size(), 1u);
    EXPECT_EQ(r.host.messages[0].text, "No KORA-2 QX connected or instrument not switched on !");
    EXPECT_FALSE(r.link.open);
}

// ---------------------------------------------------------------- journal

TEST(OnlineJournal, AnInterruptedRunIsRestoredAsAnUnsavedSet)
{
    OnlineRig r;
    {
        Journal j(r.folder);
        ASSERT_TRUE(j.Begin("mm", true));
        j.Reading("1: 0.5 mm");
        j.Reading("2: 0.6 mm");
        j.Reading("3: 0.7 mm");
        j.Deletion(2);
        j.Reading("3: 0.8 mm");
    }
    // A last record cut off by the crash is not read.
    {
        std::FILE* f = std::fopen(Journal::PathIn(r.folder).c_str(), "ab");
        std::fputs("R 4: 0.9", f);
        std::fclose(f);
    }
    const auto found = Journal::FindUnfinished(r.folder);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->MillimetreMode);
    ASSERT_TRUE(Journal::Restore(r.session.Work(), *found));
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"1: 0.5 mm", "2: 0.6 mm", "3: 0.8 mm"}));
    EXPECT_TRUE(r.set().Modified);
    EXPECT_EQ(r.set().Statistics.n, 3);
    // Restored, it is not offered again; the readings are the unsaved set now.
    EXPECT_FALSE(Journal::FindUnfinished(r.folder));
    Journal::Remove(r.folder);
    EXPECT_FALSE(Journal::Read(r.folder));
}

void WriteUnfinishedJournal(const std::filesystem::path& folder)
{
    Journal j(folder);
    ASSERT_TRUE(j.Begin("mm", true));
    j.Reading("1: 0.5 mm");
    j.Reading("2: 0.6 mm");
}

// Restored at start-up through the session's journal, the journal stays until the
// restored set has been saved or given up.
TEST(OnlineJournal, ARestoredJournalGoesOnceItsSetIsSavedOrGivenUp)
{
    enum class Then { SaveFailsThenSucceeds, UnloadedWithNo, UnloadedWithYes, UnloadCancelled, ReplacedUnsaved };
    for (const Then then : {Then::SaveFailsThenSucceeds, Then::UnloadedWithNo, Then::UnloadedWithYes,
                             Then::UnloadCancelled, Then::ReplacedUnsaved}) {
        SCOPED_TRACE(static_cast<int>(then));
        OnlineRig r;
        WriteUnfinishedJournal(r.folder);
        const auto found = Journal::FindUnfinished(r.folder);
        ASSERT_TRUE(found);
        Workspace& ws = r.session.Work();
        ASSERT_TRUE(r.session.OnlineJournal().RestoreUntilSaved(ws, *found));
        const std::filesystem::path journal = Journal::PathIn(r.folder);
        bool gone = true;
        switch (then) {
        case Then::SaveFailsThenSucceeds: {
            std::FILE* f = std::fopen((r.folder / "file").c_str(), "wb");  // no folder to save into
            std::fclose(f);
            EXPECT_FALSE(ws.SaveToFile(r.folder / "file" / "set.mes").ok);
            EXPECT_TRUE(std::filesystem::exists(journal));
            EXPECT_TRUE(ws.SaveToFile(r.folder / "set.mes").ok);
            break;
        }
        case Then::UnloadedWithNo:
            r.host.answers = {MsgAnswer::No};
            EXPECT_TRUE(ws.UnloadDataWindow());
            break;
        case Then::UnloadedWithYes:
            r.host.answers = {MsgAnswer::Yes};
            r.host.dialogPaths = {(r.folder / "set.mes").string()};
            EXPECT_TRUE(ws.UnloadDataWindow());
            EXPECT_TRUE(std::filesystem::exists(r.folder / "set.mes"));
            break;
        case Then::UnloadCancelled:
            r.host.answers = {MsgAnswer::Cancel};
            EXPECT_FALSE(ws.UnloadDataWindow());
            gone = false;
            break;
        case Then::ReplacedUnsaved:
            // No to the question before a transfer or an opened file replaces the set.
            r.host.answers = {MsgAnswer::No};
            EXPECT_TRUE(ws.ConfirmDiscard());
            gone = false;
            break;
        }
        EXPECT_EQ(std::filesystem::exists(journal), !gone);
    }
}

// The journal a run writes goes when the set is saved, during the run's end or later; a
// set given up after the run, or an earlier restore given up, leaves it.
TEST(OnlineJournal, TheRunsJournalGoesWhenTheSetIsSaved)
{
    OnlineRig r;
    WriteUnfinishedJournal(r.folder);
    Workspace& ws = r.session.Work();
    ASSERT_TRUE(r.session.OnlineJournal().RestoreUntilSaved(ws, *Journal::FindUnfinished(r.folder)));
    r.Send("   12 ym\r   13 ym\r", 1100);
    r.host.answers = {MsgAnswer::No, MsgAnswer::No};  // the restored set is given up; no save at the end
    r.online.mnuOnlineKora2Vantage_Click();
    const std::filesystem::path journal = Journal::PathIn(r.folder);
    ASSERT_TRUE(Journal::Read(r.folder));
    EXPECT_EQ(Journal::Read(r.folder)->Rows.size(), 2u);
    EXPECT_EQ(Journal::Read(r.folder)->Rows[0], "1: 12.0 " + um);

    r.host.answers = {MsgAnswer::Cancel};
    EXPECT_FALSE(ws.UnloadDataWindow());
    EXPECT_TRUE(std::filesystem::exists(journal));
    EXPECT_TRUE(ws.SaveToFile(r.folder / "run.mes").ok);
    EXPECT_FALSE(std::filesystem::exists(journal));

    // Given up after another run: the run's journal stays (it is not offered again: ended).
    r.Send("   14 ym\r", r.link.nowMs + 1100);
    r.host.answers = {MsgAnswer::No};
    r.maxIdleWaits = r.link.idleWaits + 40;
    r.online.mnuOnlineKora2Vantage_Click();
    ASSERT_TRUE(std::filesystem::exists(journal));
    r.host.answers = {MsgAnswer::No};
    EXPECT_TRUE(ws.UnloadDataWindow());
    EXPECT_TRUE(std::filesystem::exists(journal));
    EXPECT_FALSE(Journal::FindUnfinished(r.folder));
}

// The journal is marked ended only once the run's readings are safe: saved, or declined.
// Until then (the command-line tool saves after the run; a save at the end failed) it is
// a journal of a run that did not end, offered after a crash, and the run keeps its lock.
TEST(OnlineJournal, ItEndsOnlyOnceTheReadingsAreSafe)
{
    enum class Then { CallerSaves, SaveFailsThenGivenUp, Declined };
    for (const Then then : {Then::CallerSaves, Then::SaveFailsThenGivenUp, Then::Declined}) {
        SCOPED_TRACE(static_cast<int>(then));
        OnlineRig r;
        r.Send("   12 ym\r   13 ym\r", 1100);
        if (then == Then::CallerSaves) r.online.AskSaveAtEnd = false;
        if (then == Then::SaveFailsThenGivenUp) {
            std::ofstream(r.folder / "file") << "not a folder";
            r.host.answers = {MsgAnswer::Yes};
            r.host.dialogPaths = {(r.folder / "file" / "run.mes").string()};
        }
        r.online.mnuOnlineKora2Vantage_Click();
        Journal other(r.folder);  // another program
        const auto left = Journal::FindUnfinished(r.folder);
        if (then == Then::Declined) {
            EXPECT_FALSE(left);
            EXPECT_TRUE(other.Acquire());
            continue;
        }
        ASSERT_TRUE(left);
        EXPECT_EQ(left->Rows.size(), 2u);
        EXPECT_FALSE(other.Acquire());
        if (then == Then::CallerSaves) {
            EXPECT_TRUE(r.session.OnlineJournal().End());  // the readings declined after all
        } else {
            EXPECT_TRUE(r.set().Modified);
            r.host.answers = {MsgAnswer::No};
            EXPECT_TRUE(r.session.Work().UnloadDataWindow());  // given up
        }
        EXPECT_FALSE(Journal::FindUnfinished(r.folder));
        EXPECT_TRUE(other.Acquire());
    }
}

// One run at a time per program folder: a run started while another program's run holds
// the journal (before that run's first reading) is refused, naming the holder, and leaves
// the journal alone; once that run has ended, a run starts.
TEST(OnlineJournal, ASecondRunIsRefusedWhileAnotherHoldsTheJournal)
{
    OnlineRig r;
    auto first = std::make_unique<Journal>(r.folder);
    ASSERT_TRUE(first->Begin(um, false));
    r.Send("   12 ym\r", 1100);
    r.online.mnuOnlineKora2Vantage_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::JournalInUse);
    ASSERT_EQ(r.host.messages.size(), 1u);
    EXPECT_NE(r.host.messages[0].text.find("process " + std::to_string(::getpid())), std::string::npos)
        << r.host.messages[0].text;
    EXPECT_TRUE(r.link.log.empty());  // the port was not touched
    EXPECT_TRUE(r.Lines().empty());
    ASSERT_TRUE(first->Reading("1: 15.0 " + um));
    first.reset();  // killed during its run
    const auto kept = Journal::Read(r.folder);
    ASSERT_TRUE(kept);
    EXPECT_TRUE(kept->ReadWhole());
    EXPECT_EQ(kept->Rows, (std::vector<std::string>{"1: 15.0 " + um}));

    Journal::Remove(r.folder);
    r.online.mnuOnlineKora2Vantage_Click();
    EXPECT_EQ(r.online.Outcome(), OnlineOutcome::Ended);
    EXPECT_EQ(r.Lines(), (std::vector<std::string>{"1: 12.0 " + um}));
}

// A journal that cannot be read whole is never replaced: FindUnfinished (and a run's
// Begin) set it aside beside it, and what can be read of it is offered.
TEST(OnlineJournal, AJournalThatCannotBeReadWholeIsSetAside)
{
    const std::string heading = "KALMIO ONLINE JOURNAL 1\r\nU \xB5m\r\nM 0\r\n";
    const std::string rows = "R 1: 12.0 \xB5m\r\nR 2: 13.0 \xB5m\r\n";
    struct Case {
        const char* what;
        std::string text;
        std::size_t rowsRead;
    };
    const std::vector<Case> cases = {
        {"a damaged heading byte", "KALMIO ONLINE JOURNAM 1\r\nU \xB5m\r\nM 0\r\n" + rows, 2},
        {"bytes of another run among the records", heading + "R 1: 12.0 \xB5m\r\n" + std::string(5, '\0') + "R 9\r\nD x\r\nR 2: 13.0 \xB5m\r\n", 2},
        {"a line without its CR", heading + "R 1: 12.0 \xB5m\nR 2: 13.0 \xB5m\r\n", 1},
    };
    for (const Case& c : cases) {
        for (const bool byBegin : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (byBegin ? ", by a run's Begin" : ", at the restore"));
            OnlineRig r;
            const auto journal = Journal::PathIn(r.folder);
            std::ofstream(journal, std::ios::binary) << c.text;
            std::filesystem::path aside;
            if (byBegin) {
                Journal j(r.folder);
                ASSERT_TRUE(j.Begin(um, false));
            } else {
                const auto found = Journal::FindUnfinished(r.folder);
                ASSERT_TRUE(found);
                EXPECT_FALSE(found->ReadWhole());
                EXPECT_EQ(found->Rows.size(), c.rowsRead);
                aside = found->SetAside;
                EXPECT_TRUE(Journal::Restore(r.session.Work(), *found));
                EXPECT_EQ(r.Lines().size(), c.rowsRead);
                EXPECT_FALSE(std::filesystem::exists(journal));
            }
            std::vector<std::filesystem::path> kept;
            for (const auto& e : std::filesystem::directory_iterator(r.folder))
                if (e.path().filename().string().starts_with("online.journal.unreadable-")) kept.push_back(e.path());
            ASSERT_EQ(kept.size(), 1u);
            if (!byBegin) {
                EXPECT_EQ(kept[0], aside);
            }
            std::ifstream in(kept[0], std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.text);  // as it was found
        }
    }
}

// A symbolic link in the journal's place is not followed: neither read nor written
// through; it is set aside, and the file it points to stays as it was.
TEST(OnlineJournal, ASymbolicLinkIsNotFollowed)
{
    OnlineRig r;
    const auto target = r.folder / "elsewhere";
    const std::string text = "KALMIO ONLINE JOURNAL 1\r\nU \r\nM 0\r\nR 1: 12.0 \xB5m\r\n";
    std::ofstream(target, std::ios::binary) << text;
    std::filesystem::create_symlink(target, Journal::PathIn(r.folder));
    const auto found = Journal::FindUnfinished(r.folder);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->ReadFailed);
    EXPECT_TRUE(found->Rows.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(found->SetAside));
    std::filesystem::create_symlink(target, Journal::PathIn(r.folder));
    r.Send("   12 ym\r", 1100);
    r.online.AskSaveAtEnd = false;
    r.online.mnuOnlineKora2Vantage_Click();
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    EXPECT_FALSE(std::filesystem::is_symlink(Journal::PathIn(r.folder)));
    EXPECT_EQ(Journal::Read(r.folder)->Rows.size(), 1u);
}

// A journal of a long run (over the 64 MiB bound of the files read whole) is read as a
// stream, to its last record.
TEST(OnlineJournal, AJournalOfALongRunIsReadWhole)
{
    OnlineRig r;
    constexpr int kRows = 3'000'000;
    {
        std::ofstream out(Journal::PathIn(r.folder), std::ios::binary);
        out << "KALMIO ONLINE JOURNAL 1\r\nU \xB5m\r\nM 0\r\n";
        for (int i = 1; i <= kRows; ++i) out << "R " << i << ": 1234.5 \xB5m  FE\r\n";
        out << "D 0\r\n";
    }
    ASSERT_GT(std::filesystem::file_size(Journal::PathIn(r.folder)), std::uintmax_t{64} << 20);
    const auto found = Journal::FindUnfinished(r.folder);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->ReadWhole());
    ASSERT_EQ(found->Rows.size(), static_cast<std::size_t>(kRows - 1));
    EXPECT_EQ(found->Rows.front(), "2: 1234.5 \xB5m  FE");
    EXPECT_EQ(found->Rows.back(), std::to_string(kRows) + ": 1234.5 \xB5m  FE");
}

// The journal reaches the disk in groups: at most one sync per 100 ms, every reading shown
// on the disk within 100 ms of being shown, and a sync at the end.
TEST(OnlineJournal, SyncsInGroupsWithin100Ms)
{
    OnlineRig r;
    r.view.clock = &r.clock;
    std::vector<std::pair<std::int64_t, std::size_t>> syncs;  // time, rows shown by then
    r.session.OnlineJournal().SyncFile = [&](int) {
        syncs.emplace_back(r.clock.now, r.view.shownAt.size());
        return 0;
    };
    constexpr int kReadings = 200;
    for (int i = 0; i < kReadings; ++i) r.Send("   " + std::to_string(10 + i % 50) + " ym\r", 1100 + 5 * i);
    r.online.AskSaveAtEnd = false;
    r.online.mnuOnlineKora2Vantage_Click();
    ASSERT_EQ(r.view.shownAt.size(), static_cast<std::size_t>(kReadings));
    ASSERT_FALSE(syncs.empty());
    EXPECT_EQ(syncs.back().second, static_cast<std::size_t>(kReadings));  // the end
    for (std::size_t i = 1; i + 1 < syncs.size(); ++i)
        EXPECT_GE(syncs[i].first - syncs[i - 1].first, kJournalSyncIntervalMs) << i;
    EXPECT_LE(syncs.size(), static_cast<std::size_t>(5 * kReadings / kJournalSyncIntervalMs + 2));
    // Each row shown: the first sync that covers it comes within 100 ms.
    std::size_t s = 0;
    for (std::size_t row = 0; row < r.view.shownAt.size(); ++row) {
        while (s < syncs.size() && syncs[s].second <= row) ++s;
        ASSERT_LT(s, syncs.size()) << row;
        EXPECT_LE(syncs[s].first - r.view.shownAt[row], kJournalSyncIntervalMs) << row;
    }
}

TEST(OnlineJournal, SavingAtTheEndRemovesIt)
{
    OnlineRig r;
    r.Send("   12 ym\r   13 ym\r", 1100);
    r.host.answers = {MsgAnswer::Yes};
    r.host.dialogPaths = {(r.folder / "run.mes").string()};
    r.online.mnuOnlineKora2Vantage_Click();
    EXPECT_TRUE(std::filesystem::exists(r.folder / "run.mes"));
    EXPECT_FALSE(r.set().Modified);
    EXPECT_FALSE(std::filesystem::exists(Journal::PathIn(r.folder)));
}

}  // namespace
}  // namespace kalmio
