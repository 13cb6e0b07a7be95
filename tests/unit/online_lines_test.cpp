// The online line handling of the text instruments, the display texts and the KORA-2 QX
// display frames, as tables.
#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/online/FrameDecoder.h"
#include "core/online/LineAssembler.h"

namespace kalmio {
namespace {

std::vector<std::string> LinesOf(const std::string& text, bool kora1)
{
    LineAssembler a(kora1);
    std::vector<std::string> lines;
    a.FeedCharacters(text, [&](std::string line) { lines.push_back(std::move(line)); });
    return lines;
}

TEST(OnlineLineAssembler, CompletesLinesAsTheInstrumentsSendThem)
{
    struct Case {
        const char* what;
        std::string text;
        bool kora1;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"KORA-1 double returns: one line per reading", " 12.3 ym\r\r 14.0 ym\r\r", true,
         {" 12.3 ym\r", " 14.0 ym\r"}},
        {"other entries: the second return is a line of its own", " 12.3 ym\r\r", false, {" 12.3 ym\r", "\r"}},
        {"KORA-1 with single returns joins every second line", "a\rb\rc\r", true, {"a\r", "bc\r"}},
        {"characters from { on are left out", " 1{2.3 \xB5m~\r", false, {" 12.3 m\r"}},
        {"a status line is dropped", "$s$\r 7 ym\r", false, {" 7 ym\r"}},
        {"text before a status line goes with it", " 5 ym$s$\r 6 ym\r", false, {" 6 ym\r"}},
        {"line feeds stay in the line", " 1 ym\r\n 2 ym\r", false, {" 1 ym\r", "\n 2 ym\r"}},
    };
    for (const Case& c : cases) EXPECT_EQ(LinesOf(c.text, c.kora1), c.lines) << c.what;
}

TEST(OnlineLineAssembler, LongerChunksAreFilteredWhole)
{
    LineAssembler a;
    // A chunk that begins with a filtered character is lost whole, but its return still
    // completes the line collected so far.
    EXPECT_EQ(a.Feed(" 12"), std::nullopt);
    EXPECT_EQ(a.Feed("\xB5m 3\r"), std::optional<std::string>(" 12"));
    // A reading and a following status line in one chunk are dropped together.
    EXPECT_EQ(a.Feed(" 9 ym\r$s$\r"), std::nullopt);
    EXPECT_EQ(a.Pending(), "");
}

// An instrument that sends text without ever a carriage return (a faulty cable, a wrong
// baud rate) must not make the line collected so far grow without bound: an instrument
// line is a few dozen characters. A good line after the junk is still taken.
TEST(OnlineLineAssembler, AnEndlessLineDoesNotGrowWithoutBound)
{
    LineAssembler lines;
    const std::string junk(4096, '7');
    for (int i = 0; i < 64; ++i) lines.FeedCharacters(junk, [](std::string) {});  // 256 KiB, no CR
    EXPECT_LE(lines.Pending().size(), 64u * 1024u);
    std::string last;
    lines.FeedCharacters("\r\n   12.5 ym FE\r\n", [&](std::string l) { last = std::move(l); });
    EXPECT_EQ(ClassifyLine(last, "\xB5m", false).kind, LineAction::Reading);
    EXPECT_NE(last.find("12.5 ym FE"), std::string::npos);
}

TEST(OnlineLineClassify, ThresholdsDeletionAndAlignment)
{
    struct Case {
        const char* what;
        std::string line, unit;
        bool fluxio3;
        LineAction::Kind kind;
        std::string text;
    };
    const std::string fe15 = "abcdefghijklmnFE rest\r";  // "FE" at position 15
    const std::vector<Case> cases = {
        {"0.05 mT is below the threshold", "  0.05 mT\r", "mT", true, LineAction::Ignore, ""},
        {"0.1 mT is taken", "  0.1 mT\r", "mT", true, LineAction::Reading, "  0.1 mT\r"},
        {"0.5 A/cm is below 1", "  0.5 A/cm\r", "A/cm", true, LineAction::Ignore, ""},
        {"-2.0 A/cm counts by its magnitude", " -2.0 A/cm\r", "A/cm", true, LineAction::Reading, " -2.0 A/cm\r"},
        {"0.05 kA/m below 0.1", "\n 0.05 kA/m\r", "kA/m", true, LineAction::Ignore, ""},
        {"no threshold for the other entries", "  0.05 mT\r", "mT", false, LineAction::Reading, "  0.05 mT\r"},
        {"deletion", "del\r", "", false, LineAction::Deletion, ""},
        {"a deletion from a FLUXIO-3 is not taken for a small value", "del\r", "mT", true, LineAction::Deletion, ""},
        {"FE at 15: cut to begin at 5", fe15, "", false, LineAction::Reading, fe15.substr(4)},
        {"FE at 5, no later Fe: whole", "abcdFE and more text\r", "", false, LineAction::Reading,
         "abcdFE and more text\r"},
        {"Fe at 14 when FE is early", "aFEdefghijklmFe x\r", "", false, LineAction::Reading, "defghijklmFe x\r"},
        {"mils without a late marker loses its first character", " 12.5 mils\r", "mils", false,
         LineAction::Reading, "12.5 mils\r"},
        {"mils with FE at 20: from 9", "12345678901234567 mFE mils\r", "mils", false, LineAction::Reading,
         "901234567 mFE mils\r"},
        {"an empty line is nothing", "", "", false, LineAction::Ignore, ""},
    };
    for (const Case& c : cases) {
        const LineAction a = ClassifyLine(c.line, c.unit, c.fluxio3);
        EXPECT_EQ(a.kind, c.kind) << c.what;
        EXPECT_EQ(a.text, c.text) << c.what;
    }
}

// The display texts are the same whatever locale the process runs in.
class CommaLocale {
public:
    CommaLocale()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"})
            if (std::setlocale(LC_ALL, name)) break;
        try {
            previous_ = std::locale::global(std::locale(std::locale::classic(), new Comma));
        } catch (...) {
        }
    }
    ~CommaLocale()
    {
        std::locale::global(previous_);
        std::setlocale(LC_ALL, "C");
    }

private:
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    std::locale previous_;
};

TEST(OnlineDisplayValue, PointWhateverTheLocale)
{
    struct Case {
        double value;
        std::string unit, text;
    };
    const std::vector<Case> cases = {
        {12.3, "\xB5m", "12.3"},   {7, "\xB5m", "7.0"},        {1.5, "mT", "1.50"},
        {150, "mT", "150.0"},      {1234.5678, "\xB5m", "1234.56"}, {1234.5678, "mT", "1234.56"},
        {99.999, "kA/m", "100.00"}, {1500, "A/cm", "1500"},
    };
    CommaLocale comma;
    for (const Case& c : cases) EXPECT_EQ(FormatDisplayValue(c.value, c.unit), c.text) << c.value;
}

std::string Frame(const std::string& state, const std::string& value)
{
    std::string f = state + std::string(28, ' ');  // columns 1..30
    std::string v = value;
    v.resize(7, ' ');                              // columns 31..37
    return f + v + "   ";
}

TEST(OnlineDisplayFrames, SixStableFramesTakeOneReading)
{
    FrameDecoder d;
    std::vector<bool> taken;
    for (int i = 0; i < 7; ++i) taken.push_back(d.Read_Frame(Frame("10", "  567"), false).takeReading);
    EXPECT_EQ(taken, (std::vector<bool>{false, false, false, false, false, true, false}));
    EXPECT_EQ(d.StableCount, 6);
    // Both state digits 0 re-arm: the same value is taken again after six more frames.
    d.Read_Frame(Frame("00", "  567"), false);
    EXPECT_EQ(d.StableCount, 0);
    int readings = 0;
    std::string shown;
    for (int i = 0; i < 5; ++i) {
        const FrameResult r = d.Read_Frame(Frame("01", "  567"), false);
        readings += r.takeReading;
        if (r.takeReading) shown = r.displayText;
    }
    EXPECT_EQ(readings, 1);
    EXPECT_EQ(shown, "56.7");
}

TEST(OnlineDisplayFrames, CountAtFiveTakesThePreviousValueOnAChange)
{
    FrameDecoder d;
    d.StableCount = 5;
    d.PreviousValue = "1234";
    const FrameResult r = d.Read_Frame(Frame("10", " 999"), true);
    EXPECT_TRUE(r.takeReading);
    EXPECT_EQ(r.displayText, "12.34");
    EXPECT_EQ(d.PreviousValue, "999");
}

TEST(OnlineDisplayFrames, ScalingSkippingAndTheCountLimit)
{
    struct Case {
        std::string previous;
        bool millimetre;
        std::string shown;
    };
    for (const Case& c : std::vector<Case>{{"1234", false, "123"}, {"567", false, "56.7"}, {"1234", true, "12.34"},
                                           {"5.5", true, "0.06"}}) {
        FrameDecoder d;
        d.PreviousValue = c.previous;
        EXPECT_EQ(d.Read_Frame(Frame("00", "0"), c.millimetre).displayText, c.shown) << c.previous;
    }
    FrameDecoder d;
    d.PreviousValue = "5";
    d.StableCount = 4;
    // State digits that are not numbers: skipped, but the count and the value move on.
    const FrameResult r = d.Read_Frame(Frame("x1", "5"), false);
    EXPECT_TRUE(r.skipped);
    EXPECT_FALSE(r.takeReading);
    EXPECT_EQ(d.StableCount, 5);
    d.StableCount = 255;
    EXPECT_TRUE(d.Read_Frame(Frame("00", "5"), false).skipped);
    EXPECT_EQ(d.StableCount, 255);
    // The value columns are read as a magnitude; text that is no number reads 0.
    EXPECT_EQ(FrameValueText(Frame("10", " -12.5")), "12.5");
    EXPECT_EQ(FrameValueText(Frame("10", "abc")), "0");
    EXPECT_EQ(FrameValueText("10"), "0");
}

}  // namespace
}  // namespace kalmio
