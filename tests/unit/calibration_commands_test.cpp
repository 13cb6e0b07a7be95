// The save and load commands against the KORA-2 QX model of kalmio-sim in process, on
// virtual time: exact files, exact instrument memory, bounded failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "FakeHost.h"
#include "FileText.h"
#include "VirtualClock.h"
#include "core/app/Session.h"
#include "core/calibration/CalibrationCommands.h"
#include "core/files/FileWriter.h"
#include "core/serial/InstrumentFamily.h"
#include "sim/InstrumentModel.h"
#include "sim/SimulatedLink.h"

namespace kalmio {
namespace {

namespace fs = std::filesystem;

class FakeDialog final : public CalibrationDialog {
public:
    std::string shown;  // "save", "load", "" (hidden or unloaded)
    std::string heading, tip, t2, t3, t4;
    void ShowForSave() override { shown = "save"; }
    void ShowForLoad() override { shown = "load"; }
    void Hide() override { shown.clear(); }
    void Unload() override { shown.clear(); }
    void SetHeading(const std::string& t) override { heading = t; }
    void SetTip(const std::string& t) override { tip = t; }
    std::string Tip() const override { return tip; }
    std::string CalText2() const override { return t2; }
    std::string CalText3() const override { return t3; }
    std::string CalText4() const override { return t4; }
    void SetCalText2(const std::string& t) override { t2 = t; }
    void SetCalText3(const std::string& t) override { t3 = t; }
    void SetCalText4(const std::string& t) override { t4 = t; }
    // The answer to the save dialog (none: OK with the fields as they are), and how often
    // a command waited for one.
    std::function<SaveAnswer()> answer;
    int waits = 0;
    SaveAnswer WaitForSaveAnswer(StopToken&) override
    {
        ++waits;
        return answer ? answer() : SaveAnswer::Save;
    }
};

// Every field set, so that a field moved or dropped on the way shows.
CalibrationSlots Memory(bool slot1InUse)
{
    CalibrationSlots m;
    for (int s = 0; s < 2; ++s) {
        CalibrationRecord& r = m.Slot[s];
        for (std::size_t n = 0; n < kCalibrationFields; ++n) {
            const FieldKind k = kCalibrationFieldKinds[n];
            if (k == FieldKind::Text6) r.Text[n] = s ? "QX-B  " : "PROBE1";
            else if (k == FieldKind::Text4) r.Text[n] = s ? "F2  " : "N1AB";
            else if (k == FieldKind::Byte) r.Value[n] = static_cast<std::int32_t>((n * 7 + s) % 256);
            else r.Value[n] = static_cast<std::int32_t>(n * 1000 + s * 3);
        }
        r.Value[30] = 300;
        r.Value[31] = 32767;
    }
    m.Slot[1].Value[0] = slot1InUse ? 2 : 0;
    m.Slot[0].Value[0] = 1;
    return m;
}

struct Rig {
    fs::path folder;
    test::VirtualClock clock;
    sim::InstrumentModel model;
    test::FakeHost host;
    FakeDialog dialog;
    Session session;
    CalibrationCommands commands;
    std::vector<std::string> log;

    explicit Rig(bool slot1InUse = true, sim::ModelOptions options = {})
        : folder(fs::temp_directory_path() / ("kalmio-cal-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                              "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name())),
          model(*FindInstrumentFamily("kora2-qx"), "", options),
          session(host, clock, std::make_unique<sim::SimulatedLink>(model, clock), folder),
          commands(session, dialog, folder / "cal")
    {
        fs::remove_all(folder);
        fs::create_directories(folder);
        model.Calibration()->Memory() = Memory(slot1InUse);
        model.SetLog([this](const std::string& l) { log.push_back(l); });
    }
    ~Rig() { fs::remove_all(folder); }
    CalibrationSlots& memory() { return model.Calibration()->Memory(); }

    void Save(const std::string& path)
    {
        host.dialogPaths.push_back(path);
        dialog.answer = [this] {
            dialog.t2 = "Master 12";
            dialog.t3 = "4711";
            return SaveAnswer::Save;
        };
        session.Guard().RunExclusive([&] { commands.mnuCalMem_Click(); });
        EXPECT_EQ(dialog.waits, 1);
    }
    void Load(const std::string& path)
    {
        host.dialogPaths.push_back(path);
        session.Guard().RunExclusive([&] { commands.mnuCalTrans_Click(); });
    }
    std::string WriteFile(const std::string& name, const std::string& bytes)
    {
        const std::string p = (folder / name).string();
        EXPECT_TRUE(WriteFileReplacing(p, bytes).ok);
        return p;
    }
    // What the program sent after the instrument stopped answering.
    std::vector<std::string> SentAfterStall() const
    {
        std::vector<std::string> rx;
        bool stalled = false;
        for (const auto& l : log) {
            if (l == "stalled") stalled = true;
            else if (stalled && l.rfind("rx ", 0) == 0) rx.push_back(l.substr(l.rfind(' ') + 1));
        }
        return rx;
    }
};

TEST(CalibrationSave, WritesTheFileExactly)
{
    for (bool slot1 : {false, true}) {
        SCOPED_TRACE(slot1);
        Rig rig(slot1);
        const std::string path = (rig.folder / "out.cal").string();
        rig.Save(path);
        EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::Done) << rig.commands.LastError();
        std::string expected = "Master 12\r\n4711\r\n12.12.2026\r\n            \r\n32000\r\n33000\r\n34000\r\n 35000 \r\n";
        if (slot1) expected += "32003\r\n33003\r\n34003\r\n 35003 \r\n";
        EXPECT_EQ(test::ReadAll(path), expected);
        EXPECT_EQ(rig.session.Calibration, rig.memory());
        EXPECT_EQ(rig.dialog.shown, "");
        EXPECT_FALSE(rig.session.Guard().Running());
        EXPECT_FALSE(rig.session.Link().IsOpen());
        EXPECT_EQ(rig.host.locks, 1);
        EXPECT_TRUE(rig.host.messages.empty());
        EXPECT_EQ(rig.host.dialogs.back().Filter, "Calibration Files (*.cal)|*.cal|");
        EXPECT_EQ(rig.host.dialogs.back().InitDir, (rig.folder / "cal").string());
    }
}

TEST(CalibrationSave, CancelWritesNothingAndFreesTheMenus)
{
    Rig rig;
    // While the dialog waits for its answer: shown for saving with today's date, the port
    // closed, the menus locked and the command still running (nothing else starts).
    std::string shown, date, tip;
    bool portOpen = true, running = false;
    int lockedNow = 0;
    rig.dialog.answer = [&] {
        shown = rig.dialog.shown;
        date = rig.dialog.t4;
        tip = rig.dialog.tip;
        portOpen = rig.session.Link().IsOpen();
        running = rig.session.Guard().Running();
        lockedNow = rig.host.locks - rig.host.unlocks;
        return SaveAnswer::Cancel;
    };
    rig.session.Guard().RunExclusive([&] { rig.commands.mnuCalMem_Click(); });
    EXPECT_EQ(shown, "save");
    EXPECT_EQ(date, "12.12.2026");
    EXPECT_EQ(tip, "Please enter calibration data. Then click OK !");
    EXPECT_FALSE(portOpen);
    EXPECT_TRUE(running);
    EXPECT_EQ(lockedNow, 1);
    EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::Cancelled);
    EXPECT_FALSE(rig.session.Guard().Running());
    EXPECT_EQ(rig.host.locks, rig.host.unlocks);
    EXPECT_EQ(rig.dialog.shown, "");
    EXPECT_TRUE(rig.host.dialogs.empty());  // nothing read, no file asked for

    // A file dialog cancelled after the read: no file, proposed name for next time.
    rig.dialog.answer = nullptr;
    rig.session.Guard().RunExclusive([&] { rig.commands.mnuCalMem_Click(); });
    EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::Cancelled);
    EXPECT_EQ(rig.commands.ProposedFileName, "MasterTest1.cal");
    EXPECT_TRUE(rig.host.messages.empty());
}

TEST(CalibrationCheck, NoInstrumentIsReported)
{
    Rig rig(true, sim::ModelOptions{.silent = true});
    rig.session.Guard().RunExclusive([&] { rig.commands.mnuCalMem_Click(); });
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_EQ(rig.host.messages[0].text, "No KORA-2 QX connected or instrument not switched on !");
    EXPECT_EQ(rig.host.messages[0].title, "INSTRUMENT ERROR");
    EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::NotPresent);
    EXPECT_EQ(rig.dialog.waits, 0);
    EXPECT_EQ(rig.dialog.shown, "");
    EXPECT_LT(rig.clock.now, 2000);
}

TEST(CalibrationLoad, ChangesOnlyTheFileFieldsAndTheBackupRestores)
{
    for (bool slot1 : {false, true}) {
        SCOPED_TRACE(slot1);
        Rig rig(slot1);
        const CalibrationSlots before = rig.memory();
        const std::string file = rig.WriteFile(
            "in.cal", "M\r\nNo\r\nD\r\n            \r\n11\r\n70000\r\n-5\r\n 44 \r\n21\r\n22\r\n\t23 \r\n 24 \r\n");
        rig.Load(file);
        ASSERT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::Done) << rig.commands.LastError();
        EXPECT_EQ(rig.dialog.t2, "M");
        EXPECT_EQ(rig.dialog.t3, "No");
        EXPECT_EQ(rig.dialog.t4, "D");
        EXPECT_EQ(rig.dialog.shown, "load");
        EXPECT_FALSE(rig.session.Link().IsOpen());

        CalibrationSlots expected = before;
        expected.Slot[0].Value[32] = 11;
        expected.Slot[0].Value[33] = 65535;  // clamped on the wire
        expected.Slot[0].Value[34] = 0;
        expected.Slot[0].Value[35] = 44;
        if (slot1) {
            expected.Slot[1].Value[32] = 21;
            expected.Slot[1].Value[33] = 22;
            expected.Slot[1].Value[34] = 23;
            expected.Slot[1].Value[35] = 24;
        }
        for (int s = 0; s < 2; ++s)
            for (std::size_t n = 0; n < kCalibrationFields; ++n) {
                EXPECT_EQ(rig.memory().Slot[s].Value[n], expected.Slot[s].Value[n]) << s << "/" << n;
                EXPECT_EQ(rig.memory().Slot[s].Text[n], expected.Slot[s].Text[n]) << s << "/" << n;
            }

        // The backup holds what was there before, and loading it puts that back.
        const fs::path backup = rig.commands.LastBackup();
        ASSERT_FALSE(backup.empty());
        EXPECT_EQ(backup.parent_path(), rig.folder / "cal");
        EXPECT_EQ(backup.filename().string().rfind("backup-", 0), 0u);
        EXPECT_EQ(rig.dialog.tip, "Data has been successfully transferred !\nBackup of the former calibration: " + backup.string());
        rig.commands.OKButton2_Click();
        rig.Load(backup.string());
        ASSERT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::Done) << rig.commands.LastError();
        EXPECT_EQ(rig.memory(), before);
    }
}

// The window program's load reports a clamp beside its success: a message naming each
// clamped line; the dialog's success line stays as it was.
TEST(CalibrationLoad, ClampedValuesAreNamedBesideTheSuccess)
{
    Rig rig;
    rig.Load(rig.WriteFile("in.cal", "M\r\nN\r\nD\r\n\r\n11\r\n70000\r\n-5\r\n44\r\n21\r\n22\r\n23\r\n24\r\n"));
    ASSERT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::Done) << rig.commands.LastError();
    EXPECT_EQ(rig.dialog.tip.rfind("Data has been successfully transferred !\n", 0), 0u);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    const std::string& note = rig.host.messages[0].text;
    EXPECT_NE(note.find("line 6 (field 33 of slot 0): 70000 written as 65535"), std::string::npos) << note;
    EXPECT_NE(note.find("line 7 (field 34 of slot 0): -5 written as 0"), std::string::npos) << note;
    EXPECT_EQ(note.find("line 5 "), std::string::npos) << note;
}

TEST(CalibrationLoad, BadFilesWriteNothingAndNameFileAndLine)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"8 lines into slot 1 in use", "M\r\nN\r\nD\r\n\r\n1\r\n2\r\n3\r\n 4 \r\n", "line 9 is missing"},
        {"not a number", "M\r\nN\r\nD\r\n\r\n1\r\n2\r\nabc\r\n 4 \r\n1\r\n2\r\n3\r\n4\r\n", "line 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(true);
        const CalibrationSlots before = rig.memory();
        const std::string file = rig.WriteFile("bad.cal", c.bytes);
        rig.Load(file);
        EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::FileError);
        ASSERT_EQ(rig.host.messages.size(), 1u);
        EXPECT_NE(rig.host.messages[0].text.find(file), std::string::npos);
        EXPECT_NE(rig.host.messages[0].text.find(c.says), std::string::npos) << rig.host.messages[0].text;
        EXPECT_EQ(rig.memory(), before);
        EXPECT_EQ(rig.dialog.t2, "");
    }
    // A cancelled dialog stays silent and writes nothing.
    Rig rig(true);
    const CalibrationSlots before = rig.memory();
    rig.session.Guard().RunExclusive([&] { rig.commands.mnuCalTrans_Click(); });
    EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::Cancelled);
    EXPECT_TRUE(rig.host.messages.empty());
    EXPECT_EQ(rig.memory(), before);
}

TEST(CalibrationLoad, RefusedIntegerWritesNothing)
{
    Rig rig(true);
    rig.memory().Slot[0].Value[30] = -2;  // no wire form: the read is refused
    const CalibrationSlots before = rig.memory();
    rig.Load(rig.WriteFile("in.cal", "M\r\nN\r\nD\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"));
    EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::InstrumentFailed);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    EXPECT_NE(rig.host.messages[0].text.find("slot 0, field 30"), std::string::npos) << rig.host.messages[0].text;
    EXPECT_EQ(rig.memory(), before);
}

// The instrument stops answering after n received bytes: the command ends within the
// bounds, the slots stay as they were, and once the failure is seen only the closing "*"
// follows.
TEST(CalibrationStall, EndsWithinTheBoundAtEveryPoint)
{
    const std::string file12 = "M\r\nN\r\nD\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
    for (long stallAfter : {4L, 10L, 40L, 150L, 300L, 420L, 500L, 700L, 900L, 1100L}) {
        for (bool load : {false, true}) {
            SCOPED_TRACE(std::to_string(stallAfter) + (load ? " load" : " save"));
            sim::ModelOptions o;
            o.calibration.stallAfter = stallAfter;
            Rig rig(true, o);
            const CalibrationSlots before = rig.memory();
            rig.session.Calibration.Slot[0].Value[7] = 99;  // the program's slots before
            const CalibrationSlots slotsBefore = rig.session.Calibration;
            const std::string path = (rig.folder / "out.cal").string();
            if (load) {
                rig.Load(rig.WriteFile("in.cal", file12));
            } else {
                rig.host.dialogPaths.push_back(path);
                rig.session.Guard().RunExclusive([&] { rig.commands.mnuCalMem_Click(); });
            }
            const CalibrationOutcome out = rig.commands.LastOutcome();
            if (out == CalibrationOutcome::Done) continue;  // the stall came after the last byte
            EXPECT_TRUE(out == CalibrationOutcome::InstrumentFailed || out == CalibrationOutcome::NotPresent)
                << static_cast<int>(out);
            EXPECT_LT(rig.clock.now, 30'000);
            ASSERT_FALSE(rig.host.messages.empty());
            if (out == CalibrationOutcome::InstrumentFailed) {
                EXPECT_NE(rig.host.messages.back().text.find("stopped answering"), std::string::npos)
                    << rig.host.messages.back().text;
                // The wait that noticed it (one request, or the ready polls of one wait),
                // then only the closing command.
                const std::vector<std::string> rx = rig.SentAfterStall();
                ASSERT_FALSE(rx.empty());
                EXPECT_EQ(rx.back(), "T*");
                EXPECT_LE(rx.size(), 105u);
            }
            if (!load || rig.commands.LastBackup().empty()) {
                EXPECT_EQ(rig.memory(), before);
                EXPECT_EQ(rig.session.Calibration, slotsBefore);
            } else {
                // Cut off during the write: at most the file's fields moved, and the
                // message names the backup that puts them back.
                for (int s = 0; s < 2; ++s)
                    for (std::size_t n = 0; n < kCalibrationFields; ++n)
                        if (n < kFirstFileField || n > kLastFileField) {
                            EXPECT_EQ(rig.memory().Slot[s].Value[n], before.Slot[s].Value[n]);
                            EXPECT_EQ(rig.memory().Slot[s].Text[n], before.Slot[s].Text[n]);
                            EXPECT_EQ(rig.session.Calibration.Slot[s].Value[n], before.Slot[s].Value[n]);
                        }
                EXPECT_NE(rig.host.messages.back().text.find(rig.commands.LastBackup().string()), std::string::npos);
            }
            EXPECT_FALSE(fs::exists(path));
            EXPECT_FALSE(rig.session.Link().IsOpen());
            EXPECT_FALSE(rig.session.Guard().Running());
        }
    }
}

// How often the program sent `marker` (an escaped byte as the model logs it, "<B4>").
std::size_t CountSent(const std::vector<std::string>& log, const std::string& marker)
{
    std::size_t n = 0;
    for (const auto& l : log)
        if (l.rfind("rx ", 0) == 0)
            for (std::size_t at = l.find(marker); at != std::string::npos; at = l.find(marker, at + 1)) ++n;
    return n;
}

// One byte more than was asked for inside a record puts the line out of step: the
// sequence ends there as on a time-out, with nothing more sent than the closing "*".
TEST(CalibrationOutOfStep, StrayByteEndsTheSequence)
{
    const std::string file12 = "M\r\nN\r\nD\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n";
    // At the line's pace the stray byte comes just after an answer: every later answer is
    // one byte late, and the last one arrives after the record.
    struct Case {
        long strayAfter;   // record reads answered before the stray byte (in the long fields)
        bool load;
        const char* where; // what the message names
        long requests;     // record reads asked for in all
        bool written;      // the instrument had been written when it came
    } cases[] = {
        {100, false, "the reading of the calibration (slot 0, field 63)", 144, false},
        {244, false, "(slot 1, field 63)", 288, false},
        {100, true, "the reading of the calibration (slot 0, field 63)", 144, false},
        {287, true, "(slot 1, field 63)", 288, false},  // after the last but one answer
        {388, true, "the reading back of the calibration (slot 0, field 63)", 432, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.strayAfter) + (c.load ? " load" : " save"));
        sim::ModelOptions o;
        o.calibration.strayAfterReads = c.strayAfter;
        Rig rig(true, o);
        const CalibrationSlots before = rig.memory();
        const CalibrationSlots slotsBefore = rig.session.Calibration;
        const std::string path = (rig.folder / "out.cal").string();
        if (c.load) {
            rig.Load(rig.WriteFile("in.cal", file12));
        } else {
            rig.host.dialogPaths.push_back(path);
            rig.session.Guard().RunExclusive([&] { rig.commands.mnuCalMem_Click(); });
            ASSERT_EQ(rig.dialog.waits, 1);
        }
        EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::InstrumentFailed);
        ASSERT_EQ(rig.host.messages.size(), 1u);
        const std::string& text = rig.host.messages[0].text;
        EXPECT_NE(text.find("The KORA-2 QX sent more than was asked for during"), std::string::npos) << text;
        EXPECT_NE(text.find(c.where), std::string::npos) << text;
        EXPECT_EQ(CountSent(rig.log, "<B4>"), static_cast<std::size_t>(c.requests))
            << "no request after the record the stray byte came in";
        EXPECT_FALSE(fs::exists(path));
        EXPECT_FALSE(rig.session.Link().IsOpen());
        if (!c.written) {
            EXPECT_EQ(CountSent(rig.log, "<B2>"), 0u);
            EXPECT_EQ(rig.memory(), before);
            EXPECT_EQ(rig.session.Calibration, slotsBefore);
        } else {
            EXPECT_NE(text.find(rig.commands.LastBackup().string()), std::string::npos) << text;
        }
    }
}

// The read-back compares every field, not only the file's: a memory cell that keeps a
// byte wrong (though echoing it right) is reported with the field and the backup.
TEST(CalibrationLoad, ReadBackComparesEveryField)
{
    sim::ModelOptions o;
    o.calibration.faultyWriteByte = 29;  // the high byte of field 7 (a long)
    Rig rig(true, o);
    rig.Load(rig.WriteFile("in.cal", "M\r\nN\r\nD\r\n\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n"));
    EXPECT_EQ(rig.commands.LastOutcome(), CalibrationOutcome::InstrumentFailed);
    ASSERT_EQ(rig.host.messages.size(), 1u);
    const std::string& text = rig.host.messages[0].text;
    EXPECT_NE(text.find("holds 6744 in field 7 of slot 0, but 7000 was written."), std::string::npos) << text;
    EXPECT_NE(text.find(rig.commands.LastBackup().string()), std::string::npos) << text;

    // The message names the first fields that differ and counts the rest; texts are
    // compared as they travel (fitted to their width).
    CalibrationSlots sent = Memory(true), back = sent;
    EXPECT_EQ(ReadBackDifference(sent, back), "");
    sent.Slot[0].Text[1] = "PROBE1XYZ";  // goes out as its first six letters
    sent.Slot[1].Value[3] = 256 + 14;    // a byte field goes out as its low byte
    back.Slot[1].Value[3] = 14;
    EXPECT_EQ(ReadBackDifference(sent, back), "");
    for (std::size_t n : {40, 41, 42, 43, 44, 45, 46}) back.Slot[1].Value[n] += 1;
    back.Slot[1].Text[17] = "OTHER ";
    EXPECT_EQ(ReadBackDifference(sent, back),
              "The KORA-2 QX holds \"OTHER \" in field 17 of slot 1, but \"QX-B  \" was written. Fields "
              "differing in that slot: 17, 40, 41, 42, 43 and 3 more.");
    // Slot 1 not in use: only slot 0 counts.
    sent.Slot[1].Value[0] = back.Slot[1].Value[0] = 0;
    EXPECT_EQ(ReadBackDifference(sent, back), "");
}

}  // namespace
}  // namespace kalmio
