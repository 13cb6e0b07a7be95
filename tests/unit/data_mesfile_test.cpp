// Saving and opening .mes files.
#include <gtest/gtest.h>

#include "FileText.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/resource.h>

#include "FakeHost.h"
#include "VirtualClock.h"
#include "core/data/Workspace.h"

using namespace kalmio;
using kalmio::test::FakeHost;
using kalmio::test::RecordingCharts;
namespace fs = std::filesystem;

namespace {

using kalmio::test::ReadAll;
using kalmio::test::WriteAll;

// Unit text placed after each reading in the file contents the tests write and expect; written
// files are compared with these bytes exactly, so it must match what the save code writes.
const std::string um = "\xB5m";

// Each test gets its own folder and a Workspace wired to a fake host, recording charts and a
// virtual clock, so dialogs, messages and time are driven by the test.
class MesFile : public ::testing::Test {
protected:
    // The process id and test name in the folder name keep separate runs and separate tests from
    // sharing files.
    fs::path dir = fs::temp_directory_path() / ("kalmio-mes-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    FakeHost host;
    RecordingCharts charts;
    kalmio::test::VirtualClock clock;
    // Members are built in declaration order, so host, charts, clock and dir must stay declared
    // above ws, which takes them in its constructor.
    Workspace ws{host, clock, charts, dir};
    // A reference to the workspace's set, so every check reads the state left by the last Load,
    // Open or save.
    const MeasurementSet& set = ws.Set();

    // The "mes" subfolder must exist before a test runs; the save test expects the save dialog to
    // start in it.
    void SetUp() override { fs::create_directories(dir / "mes"); }
    // This overload of remove_all throws on failure instead of ignoring it.
    void TearDown() override { fs::remove_all(dir); }

    // The mode is set before Auswerten, so the evaluation formats readings in it; with millimetre
    // mode on, "0.82 mm" becomes "1: 0.8 mm".
    void Load(const std::string& text, bool mm = false)
    {
        ws.SetMillimetreMode(mm);
        ws.Reset_Statistic();
        ws.SetTransferText(text);
        ws.Auswerten();
    }
    // Queues the path the fake save dialog returns, then runs the save menu handler; with nothing
    // queued, the cancel test shows the dialog counts as cancelled.
    void SaveAs(const fs::path& p)
    {
        host.dialogPaths.push_back(p.string());
        ws.mnuSpeichern_Click();
    }
    // Same as SaveAs, but the queued path answers the Open dialog.
    void Open(const fs::path& p)
    {
        host.dialogPaths.push_back(p.string());
        ws.mnuOpen_Click();
    }
};

}  // namespace

TEST_F(MesFile, AFaultySetNeverReplacesAFile)
{
    const fs::path target = dir / "inspection.mes";
    WriteAll(target, "1: 10.0 " + um + "\r\n2: 12.0 " + um + "\r\n3: 14.0 " + um + "\r\n");
    // A single reading counts as faulty, so saving it over the existing file is refused with one
    // message titled SAVE.
    Load("HOLTAR-SENSOR\r\n   1:  12.3 ym\r\n");  // one reading: faulty
    host.messages.clear();
    SaveAs(target);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "SAVE");
    EXPECT_NE(host.messages[0].text.find("was not replaced"), std::string::npos);
    EXPECT_EQ(ReadAll(target), "1: 10.0 " + um + "\r\n2: 12.0 " + um + "\r\n3: 14.0 " + um + "\r\n");
    // A new file may hold it.
    host.messages.clear();
    // The same faulty set is accepted when the target does not exist yet.
    SaveAs(dir / "single.mes");
    EXPECT_TRUE(fs::exists(dir / "single.mes"));
}

TEST_F(MesFile, SaveWritesTheExactFileAndReEvaluates)
{
    ws.SetHeaderField(0, "ACME");
    ws.SetHeaderField(7, "12.5");
    ws.Formular_Texteingabe();
    Load("1: 12.3 ym\r\n2: 13 ym\r\n");
    // Marked unsaved first, so the check below shows that a save clears the flag.
    ws.SetModified(true);
    SaveAs(dir / "mes" / "a.mes");
    ASSERT_EQ(host.dialogs.size(), 1u);
    EXPECT_EQ(host.dialogs[0].Filter, "Data Files (*.mes)|*.mes|");
    EXPECT_EQ(host.dialogs[0].InitDir, (dir / "mes").string());
    // Expected layout: eight labelled header lines (fields 0 and 7 filled), blank lines, then
    // readings with one decimal and the unit; 13.0 is above the upper tolerance 12.5, so it gets
    // the " >" mark and 12.3 does not, and a final empty line closes the file.
    EXPECT_EQ(ReadAll(dir / "mes" / "a.mes"),
              "Customer :ACME\r\nTitel    :\r\nBatch No.:\r\nInspector:\r\nDate     :\r\nCompany  :\r\n"
              "Tolerance < :\r\nTolerance > :12.5\r\n\r\n\r\n\r\n\r\n\r\n"
              "1: 12.3 " + um + "\r\n2: 13.0 " + um + "     >\r\n\r\n");
    EXPECT_FALSE(set.Modified);
    EXPECT_EQ(set.Lines.size(), 2u);
    EXPECT_TRUE(host.formsShown);
    // The set shown is now that file: the windows (and the reports made of them) name it.
    EXPECT_EQ(host.toolTip, (dir / "mes" / "a.mes").string());
    // Equal counts mean every lock taken during the save was released.
    EXPECT_EQ(host.locks, host.unlocks);
}

TEST_F(MesFile, WithoutHeaderTheBlockIsThreeEmptyLines)
{
    Load("1: 1 " + um + "\r\n2: 2 " + um + "\r\n");
    SaveAs(dir / "b.mes");
    // With no header, the file starts with three empty lines; "1" is written as "1.0".
    EXPECT_EQ(ReadAll(dir / "b.mes"), "\r\n\r\n\r\n1: 1.0 " + um + "\r\n2: 2.0 " + um + "\r\n\r\n");
}

TEST_F(MesFile, RoundTripKeepsReadingsUnitAndHeader)
{
    ReportHeader h;
    // Trailing spaces in Customer must survive the round trip; the clipboard check below looks for
    // them.
    h.Customer = "ACME GmbH  ";
    h.Titel = "Hull 4";
    h.BatchNo = "B-17";
    h.Inspector = "J. Doe";
    h.Date = "01.02.2026";
    h.Company = "Shipyard";
    // A lower tolerance above the upper one is still kept as written.
    h.TolMin = "10";
    h.TolMax = "9.5";
    for (int i = 0; i < 8; ++i) ws.SetHeaderField(i, h.Field(i));
    ws.Formular_Texteingabe();
    const std::string headerText = set.HeaderText;
    Load("1: 10 mils\r\n2: 11 mils\r\n3: 9 mils\r\n");
    // Yes answers the confirmation that DeleteMeasurement asks for.
    host.answers.push_back(MsgAnswer::Yes);
    ws.DeleteMeasurement(1);
    const std::vector<std::string> lines = set.Lines;
    SaveAs(dir / "c.mes");

    // Header and unit are cleared, so anything they hold after Open can only come from the file.
    for (int i = 0; i < 8; ++i) ws.SetHeaderField(i, "");
    ws.ClearUnit();
    Open(dir / "c.mes");
    EXPECT_EQ(set.Header, h);
    EXPECT_EQ(set.HeaderText, headerText);
    EXPECT_EQ(set.Lines, lines);
    EXPECT_EQ(set.Unit, "mils");
    EXPECT_EQ(host.toolTip, (dir / "c.mes").string());
    EXPECT_NE(host.clipboard.find("Customer :ACME GmbH  \r\n"), std::string::npos);
}

TEST_F(MesFile, MillimetreModeIsSavedAndRestored)
{
    Load("1: 0.82 mm\r\n2: 1.5 mm\r\n", true);
    // 0.82 is shown with one decimal in millimetre mode.
    EXPECT_EQ(set.Lines[0], "1: 0.8 mm");
    SaveAs(dir / "d.mes");
    // The mode is stored as a "unit_mm" line followed by an empty line at the start of the file.
    EXPECT_EQ(ReadAll(dir / "d.mes").substr(0, 11), "unit_mm\r\n\r\n");
    // Switched off before Open, so the restored mode must come from the file.
    ws.SetMillimetreMode(false);
    Open(dir / "d.mes");
    EXPECT_TRUE(set.MillimetreMode);
    EXPECT_EQ(set.Lines, (std::vector<std::string>{"1: 0.8 mm", "2: 1.5 mm"}));
}

TEST_F(MesFile, OpenAcceptsForeignLineEndsAndEmptiesTheHeader)
{
    ws.SetHeaderField(0, "old");
    // LF, CR and CRLF all end a line: the three readings split correctly, and the file has no
    // header lines.
    WriteAll(dir / "e.mes", "\n\n1: 12.3 " + um + "\n2: 13.0 " + um + "\r3: 14 " + um + "\r\n");
    Open(dir / "e.mes");
    EXPECT_EQ(set.Lines.size(), 3u);
    // The earlier header value "old" is gone after opening a file without a header.
    EXPECT_EQ(set.Header.Customer, "");
    EXPECT_EQ(set.Header.Date, "12.12.2026");
    EXPECT_EQ(set.HeaderText, "");
}

TEST_F(MesFile, OneReadingIsFaulty)
{
    WriteAll(dir / "f.mes", "1: 12.3 " + um + "\r\n");
    Open(dir / "f.mes");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "The read-in data is faulty !");
    // A faulty file shows the message and leaves the data windows hidden.
    EXPECT_FALSE(host.formsShown);
}

TEST_F(MesFile, CancelledDialogsLeaveNothingBehind)
{
    Load("1: 1 " + um + "\r\n2: 2 " + um + "\r\n");
    // No dialog path is queued, so the dialog returns nothing and the save is treated as
    // cancelled.
    ws.mnuSpeichern_Click();  // cancelled
    EXPECT_EQ(set.Lines.size(), 2u);
    EXPECT_TRUE(host.messages.empty());
    ws.mnuOpen_Click();  // cancelled: the set stays as it was, and so do its windows
    EXPECT_EQ(set.Lines.size(), 2u);
    EXPECT_TRUE(host.formsShown);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(host.locks, host.unlocks);
}

TEST_F(MesFile, FailuresAreReportedAndLoseNothing)
{
    Load("1: 1 " + um + "\r\n2: 2 " + um + "\r\n");
    ws.SetModified(true);
    // The folder does not exist: the message names the path and the system's reason, and the set
    // stays unsaved.
    SaveAs(dir / "missing" / "x.mes");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "SAVE");
    EXPECT_NE(host.messages[0].text.find("missing/x.mes"), std::string::npos);
    EXPECT_NE(host.messages[0].text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(set.Lines.size(), 2u);
    EXPECT_TRUE(set.Modified);

    host.messages.clear();
    // The save question comes first, then a message naming the unreadable file.
    Open(dir / "nope.mes");  // the unsaved set is given up: answered No
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "Do you wish to save your measurements ?");
    EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_NE(host.messages[1].text.find("nope.mes"), std::string::npos);
    EXPECT_EQ(host.locks, host.unlocks);
}

TEST_F(MesFile, AFullDiskNeverLeavesACutOffFile)
{
    Load("1: 1 " + um + "\r\n2: 2 " + um + "\r\n");
    const fs::path target = dir / "keep.mes";
    WriteAll(target, "precious");
    // A file size limit makes the write fail part-way, as a full disk would.
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4;
    setrlimit(RLIMIT_FSIZE, &small);
    SaveAs(target);
    // Limits and handler are restored before any ASSERT, so a failing check does not leave the
    // limit on the rest of the test run.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(ReadAll(target), "precious");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);  // mes/ and keep.mes
}

TEST_F(MesFile, ReadOnlyFilesStayAndLinksAreWrittenThrough)
{
    Load("1: 1 " + um + "\r\n2: 2 " + um + "\r\n");
    const fs::path locked = dir / "locked.mes";
    WriteAll(locked, "precious");
    // No write permission for anyone: the save is refused with Permission denied and the old
    // content stays.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
    SaveAs(locked);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_NE(host.messages[0].text.find("Permission denied"), std::string::npos);
    EXPECT_EQ(ReadAll(locked), "precious");

    const fs::path real = dir / "real.mes", link = dir / "link.mes";
    WriteAll(real, "old");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    // The link holds only the file name, so it resolves inside the same folder.
    fs::create_symlink(real.filename(), link);
    SaveAs(link);
    // Still one message: saving through the link adds none.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    // The headerless layout starts with three empty lines, so the new set was written into the
    // real file.
    EXPECT_EQ(ReadAll(real).substr(0, 6), "\r\n\r\n\r\n");
    // The real file keeps its own permissions after being replaced.
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(MesFile, GarbageFilesOpenWithoutHarm)
{
    std::string all;
    // Every byte value, twice over; opening must still finish with locks and unlocks balanced.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    WriteAll(dir / "g.mes", all + all);
    Open(dir / "g.mes");
    EXPECT_EQ(host.locks, host.unlocks);
    // A repeated unit line and a header line still leave millimetre mode on.
    WriteAll(dir / "h.mes", "unit_mm\r\nunit_mm\r\nCustomer :x\r\n");
    Open(dir / "h.mes");
    EXPECT_TRUE(set.MillimetreMode);
}

TEST_F(MesFile, TheSaveQuestionGuardsEveryDiscardingPath)
{
    // How the question is answered, and what the save dialog then gives.
    enum class Save { None, Succeeds, Cancelled, Fails };
    const struct {
        const char* name;
        bool modified;
        std::optional<MsgAnswer> answer;  // none: no question may be asked
        Save save;
        // Whether the shown set may be given up in this case.
        bool mayGo;
    } cases[] = {
        {"nothing unsaved", false, std::nullopt, Save::None, true},
        {"Yes, saved", true, MsgAnswer::Yes, Save::Succeeds, true},
        {"Yes, dialog cancelled", true, MsgAnswer::Yes, Save::Cancelled, false},
        {"Yes, save failed", true, MsgAnswer::Yes, Save::Fails, false},
        {"No", true, MsgAnswer::No, Save::None, true},
        {"Cancel", true, MsgAnswer::Cancel, Save::None, false},
    };
    const fs::path saved = dir / "saved.mes";
    const fs::path other = dir / "other.mes";
    WriteAll(other, "1: 7 " + um + "\r\n2: 8 " + um + "\r\n3: 9 " + um + "\r\n");
    // Each case is run on all three paths that can discard the set.
    for (const auto& c : cases)
        for (const char* path : {"ConfirmDiscard", "mnuOpen_Click", "UnloadDataWindow"}) {
            const std::string what = std::string(c.name) + " / " + path;
            // Removed each round, so the exists check below reflects only this round's save.
            fs::remove(saved);
            Load("1: 1 " + um + "\r\n2: 2 " + um + "\r\n");
            ws.SetModified(c.modified);
            const std::vector<std::string> before = set.Lines;
            host.messages.clear();
            host.answers.clear();
            // Queues cleared so answers or paths left over from the last round cannot be consumed
            // here.
            host.dialogPaths.clear();
            if (c.answer) host.answers.push_back(*c.answer);
            // Queue order matters: the save dialog's answer comes first, then the path for the
            // Open dialog.
            if (c.save == Save::Succeeds) host.dialogPaths.push_back(saved.string());
            if (c.save == Save::Cancelled) host.dialogPaths.push_back(std::nullopt);
            if (c.save == Save::Fails) host.dialogPaths.push_back((dir / "missing" / "x.mes").string());
            // The Open dialog, once the set may go: chooses the other file.
            host.dialogPaths.push_back(other.string());

            bool went = false;
            if (std::string(path) == "ConfirmDiscard") {
                went = ws.ConfirmDiscard();
            } else if (std::string(path) == "mnuOpen_Click") {
                ws.mnuOpen_Click();
                // The set went only if the other file's three readings replaced it.
                went = set.Lines.size() == 3;
            } else {
                went = ws.UnloadDataWindow();
                // The set is emptied exactly when unloading went ahead.
                EXPECT_EQ(set.Lines.empty(), went) << what;
            }
            EXPECT_EQ(went, c.mayGo) << what;
            // The save question is the first message exactly when an answer was queued for it.
            EXPECT_EQ(host.messages.empty() || host.messages[0].text != "Do you wish to save your measurements ?",
                      !c.answer)
                << what;
            if (c.answer) {
                EXPECT_EQ(host.messages[0].title, "SAVE") << what;
                EXPECT_EQ(host.messages[0].buttons, MsgButtons::YesNoCancel) << what;
            }
            EXPECT_EQ(fs::exists(saved), c.save == Save::Succeeds) << what;
            if (c.save == Save::Succeeds) {
                EXPECT_NE(ReadAll(saved).find("2: 2.0 " + um), std::string::npos) << what;
            }
            if (!went) {
                // Nothing changed: the readings and their unsaved state stay.
                EXPECT_EQ(set.Lines, before) << what;
                EXPECT_TRUE(set.Modified) << what;
            }
            EXPECT_EQ(host.locks, host.unlocks) << what;
        }

    // A cancelled Open dialog after No leaves the previous set (given up, but still shown).
    Load("1: 1 " + um + "\r\n2: 2 " + um + "\r\n");
    ws.SetModified(true);
    host.answers.assign({MsgAnswer::No});
    // An empty path cancels the Open dialog after No.
    host.dialogPaths.assign({std::nullopt});
    ws.mnuOpen_Click();
    EXPECT_EQ(set.Lines.size(), 2u);
    EXPECT_TRUE(host.formsShown);
}

// Whether the set is unsaved depends on the set shown, not on what came before it: a set
// restored from a run, given up with No and replaced by a file, is gone, and the file's
// readings are saved ones. Else every later Open asks the save question without cause.
TEST_F(MesFile, TheUnsavedStateFollowsTheSetNotItsHistory)
{
    const fs::path hull = dir / "hull4.mes";
    WriteAll(hull, "1: 120 " + um + "\r\n2: 130 " + um + "\r\n3: 125 " + um + "\r\n");
    const auto saveQuestions = [&] {
        return std::count_if(host.messages.begin(), host.messages.end(), [](const auto& m) {
            return m.text == "Do you wish to save your measurements ?";
        });
    };

    // Readings of a run that did not end, restored at start-up: unsaved.
    ws.RestoreOnlineRows({"1: 12.0 " + um, "2: 13.0 " + um}, "\xB5m", false);
    ASSERT_TRUE(set.Modified);
    // Open, No, the hull's file: asked once; the file's readings are not unsaved.
    host.answers.assign({MsgAnswer::No});
    Open(hull);
    // One question for the restored set; the opened file's readings then count as saved.
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_EQ(set.Lines.size(), 3u);
    EXPECT_FALSE(set.Modified);
    // Open again, and again: no question.
    host.messages.clear();
    Open(hull);
    Open(hull);
    EXPECT_EQ(saveQuestions(), 0);
    EXPECT_FALSE(set.Modified);

    // Copying a reading changes nothing in the set; deleting one does.
    host.answers.clear();
    // No answer is queued, and copying a reading leaves the set unchanged.
    ws.CopyMeasurement(0);
    EXPECT_FALSE(set.Modified);
    // Yes confirms the deletion, which marks the set unsaved.
    host.answers.assign({MsgAnswer::Yes});
    ws.DeleteMeasurement(0);
    EXPECT_TRUE(set.Modified);

    // Given up for a file that cannot be read: the set is empty, nothing is unsaved.
    host.messages.clear();
    host.answers.assign({MsgAnswer::No});
    // The file is missing, so the set is emptied and, being empty, holds nothing unsaved.
    Open(dir / "missing.mes");
    EXPECT_EQ(saveQuestions(), 1);
    EXPECT_TRUE(set.Lines.empty());
    EXPECT_FALSE(set.Modified);
    host.messages.clear();
    Open(hull);
    // Nothing is unsaved, so opening the hull file again asks no question.
    EXPECT_EQ(saveQuestions(), 0);
}
