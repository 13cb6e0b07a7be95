/*
 * Checks the number text routines of core/data/Numbers.h against tables of input and expected
 * result. The readers take text as instruments or users write it: ReadPointNumber is lenient,
 * ReadOwnNumber either reads the whole text or gives nothing, and ReadLeadingNumber reads a
 * printed prefix. The writers DecimalText and FormatFixed must give the same text whatever the
 * process locale. Each table case prints its input on failure, so one wrong row is easy to find.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/data/Numbers.h"

using namespace kalmio;

// The table fixes the lenient reading rules. Spaces and line feeds inside a number are skipped,
// and a comma counts as the point. A carriage return ends the number, and so does a second
// separator ("1,5.5" gives 1.5). Only an uppercase E or D with digits after it scales the value:
// "2D2" gives 200, but "1e3" gives 1 and "1E+" gives 1. Text without digits, a doubled sign, and
// an overflow such as "1E999" all read 0.
TEST(PointReader, ReadsInstrumentText)
{
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"  125 ym FE", 125},     {" 98.46 ym", 98.46},   {"1 2 . 5", 12.5},      {"\t-5 \xB5m", -5},
        {"9,5", 9.5},             {"1.5K A/cm", 1.5},     {"1e3", 1},          {"2D2", 200},
        {"1E", 1},                {"1E+", 1},             {"3.", 3},              {".5", 0.5},
        {"1.2.3", 1.2},           {"abc", 0},             {"", 0},                {"-", 0},
        {"+7", 7},                {"1\n2", 12},           {"12\r3", 12},          {"1E999", 0},
        {"0.000", 0},             {"1,5.5", 1.5},         {" 4 E 1", 40},         {"--3", 0},
        {"1.5e2", 1.5},           {"2d2", 2},             {"1.5E2 ym", 150},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ReadPointNumber(c.text), c.value) << '"' << c.text << '"';
}

// Blanks around the number are trimmed. Any other leftover text gives an empty optional: an inner
// space, a unit, a lowercase e, a bare E, or a lone sign or point.
TEST(OwnNumberReader, WholeTextMustBeANumber)
{
    EXPECT_EQ(ReadOwnNumber(" 9.5 "), 9.5);
    EXPECT_EQ(ReadOwnNumber("9,5"), 9.5);
    EXPECT_EQ(ReadOwnNumber("-3"), -3);
    EXPECT_EQ(ReadOwnNumber("1E2"), 100);
    EXPECT_EQ(ReadOwnNumber("12"), 12);
    for (const char* bad : {"", "  ", "abc", "9.5x", "1 2", "1E", "1e2", "-", ".", "1.2.3", "12 mm"})
        EXPECT_FALSE(ReadOwnNumber(bad).has_value()) << '"' << bad << '"';
}

// Fifteen significant digits hide binary error, so 0.1 + 0.2 writes "0.3". Large and small values
// switch to an uppercase E with a signed exponent of at least two digits. Negative zero writes
// "0".
TEST(DecimalText, FifteenSignificantDigitsWithoutTrailingZeros)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {98.46 * 1000, "98460"}, {0.1 + 0.2, "0.3"}, {125, "125"},     {0, "0"},
        {12.5, "12.5"},          {1e15, "1E+15"},    {1e-5, "1E-05"},  {123456.789, "123456.789"},
        {-0.0, "0"},             {0.8 * 1000, "800"}, {1.5 * 1000, "1500"},
    };
    for (const Case& c : cases) EXPECT_EQ(DecimalText(c.value), c.text) << c.value;
}

TEST(FormatFixed, RoundsHalvesAwayFromZeroOnTheDecimalForm)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {12.35, 1, "12.4"},   {0.125, 2, "0.13"},    {2.675, 2, "2.68"},   {0, 1, "0.0"},
        {0, 2, "0.00"},       {0.04, 1, "0.0"},      {0.05, 1, "0.1"},     {0.005, 2, "0.01"},
        {99.95, 1, "100.0"},  {99.995, 2, "100.00"}, {9.96, 1, "10.0"},    {123.456, 2, "123.46"},
        {123.46, 1, "123.5"}, {12.3456, 2, "12.35"}, {7.0710678, 2, "7.07"}, {1e7, 1, "10000000.0"},
        {0.0004, 2, "0.00"},  {-1.25, 1, "-1.3"},    {-0.001, 2, "0.00"},  {65000, 1, "65000.0"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(FormatFixed, IgnoresTheLocale)
{
    // A locale with a decimal comma must not change any written value text.
    const char* old = std::setlocale(LC_ALL, nullptr);
    // The pointer setlocale returns may be overwritten by the next call, so the name is copied
    // first; a null result falls back to "C".
    std::string saved = old ? old : "C";
    // Where neither comma locale is installed, the checks are skipped.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
        EXPECT_EQ(FormatFixed(12.35, 1), "12.4");
        EXPECT_EQ(DecimalText(98.46), "98.46");
        EXPECT_DOUBLE_EQ(ReadPointNumber("98.46"), 98.46);
    }
    std::setlocale(LC_ALL, saved.c_str());
}

// Only exact halves go to the even neighbour: 660.5 gives 660 and 661.5 gives 662. Anything past
// the half, such as 660.51, rounds up as usual.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour)
{
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(660.5), 660);
    EXPECT_EQ(RoundHalfEven(661.5), 662);
    EXPECT_EQ(RoundHalfEven(660.51), 661);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

// Extra places are cut, not rounded: "12.345" gives "12.34". Text without digits comes back
// unchanged.
TEST(RewriteTolerance, PointOrCommaBecomesPointWithAtMostTwoPlaces)
{
    EXPECT_EQ(RewriteTolerance("12.345"), "12.34");
    EXPECT_EQ(RewriteTolerance("9,5"), "9.5");
    EXPECT_EQ(RewriteTolerance("12"), "12");
    EXPECT_EQ(RewriteTolerance("abc"), "abc");
    EXPECT_EQ(RewriteTolerance(".5"), ".5");
    EXPECT_EQ(RewriteTolerance("1,2.3"), "1.2.");
}

TEST(DecimalText, AgreesWithPrintfFifteenDigitsAcrossMagnitudes)
{
    // Values that need 16 or 17 digits to read back take another path than short ones;
    // both must give what "%.15g" gives.
    std::uint64_t seed = 88172645463325252ull;
    // xorshift64 steps give a fixed, repeatable sequence of values.
    for (int i = 0; i < 200000; ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        double mantissa = static_cast<double>(seed % 100000000000000000ull) / 1e17;
        // The exponent spans -20 to 19, so both the plain form and the E form are covered.
        int exponent = static_cast<int>((seed >> 40) % 40) - 20;
        double v = mantissa * std::pow(10.0, exponent);
        if (i % 3 == 0) v = std::round(v * 1000) / 1000;  // short decimals, as readings are
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", v);
        std::string expected = buf;
        // printf writes a lowercase e, while DecimalText writes an uppercase one.
        if (auto e = expected.find('e'); e != std::string::npos) expected[e] = 'E';
        if (v == 0) expected = "0";
        // ASSERT stops at the first mismatch instead of reporting thousands.
        ASSERT_EQ(DecimalText(v), expected) << buf;
    }
}

// Unlike ReadPointNumber, this reader accepts e and d in either case, and a space or comma ends
// the number. A sign followed by a space reads 0, and underflow reads 0.
TEST(LeadingNumberReader, ReadsAPrintedNumberUpToWhatCannotContinueIt)
{
    const struct { const char* text; double value; } cases[] = {
        {" 3 ", 3},       {"\t4", 4},        {"+5", 5},        {"-2.5", -2.5},    {"2.", 2},
        {".5", 0.5},      {".", 0},          {"abc", 0},       {"- 5", 0},        {" 1 2", 1},
        {"1,5", 1},       {"1e1", 10},       {"1E1", 10},      {"1d2", 100},      {"1D-1", 0.1},
        {"1e", 1},        {"1e+", 1},        {"12x", 12},      {"007", 7},        {"", 0},
        {"1e-999", 0},    {"-1e-999", 0},    {"0.0000001e-400", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadLeadingNumber(c.text), c.value) << '"' << c.text << '"';
    // Beyond the doubles: infinite, so that no port number is made of it.
    EXPECT_EQ(ReadLeadingNumber("1e999"), HUGE_VAL);
    EXPECT_EQ(ReadLeadingNumber("-1e999"), -HUGE_VAL);
    // The value is 400 nines scaled down by only ten places, so it still overflows.
    EXPECT_EQ(ReadLeadingNumber(std::string(400, '9') + "e-10"), HUGE_VAL);
}
