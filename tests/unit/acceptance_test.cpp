// Acceptance rules judged as tables of readings, with the edges that decide a verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/acceptance/Acceptance.h"

using namespace kalmio;

namespace {

// Numbers the readings from 1 in the order given, so the reason texts speak of "reading 1" for
// values[0]. Reasons[].Readings and Failing use 0-based positions instead, so readings 3, 4, 5
// appear as {2, 3, 4}. The unit defaults to kMicron.
AcceptanceInput Readings(const std::vector<double>& values, std::string unit = kMicron)
{
    AcceptanceInput in;
    in.Unit = std::move(unit);
    for (std::size_t i = 0; i < values.size(); ++i) in.Readings.push_back({static_cast<std::int64_t>(i + 1), values[i]});
    return in;
}

// Appends count copies of value after head. For example, Repeat({80, 99.9}, 110, 8) gives ten
// values: 80, 99.9 and eight of 110. head is taken by value, so the caller's vector is left as it
// was.
std::vector<double> Repeat(std::vector<double> head, double value, std::size_t count)
{
    head.insert(head.end(), count, value);
    return head;
}

// Reduces a result to the Check names of its Reasons, in their order, so a case can state its
// failures as one vector. Notes are not included, and an empty vector means no check failed.
std::vector<std::string> Checks(const AcceptanceResult& r)
{
    std::vector<std::string> checks;
    for (const AcceptanceReason& reason : r.Reasons) checks.push_back(reason.Check);
    return checks;
}

using Strings = std::vector<std::string>;

}  // namespace

// ---- ISO 19840 -------------------------------------------------------------------------

TEST(AcceptanceIso19840, EdgesOfMeanLowReadingsBandAndMaximum)
{
    // Each case sits on, or a hair past, one edge of an NDFT rule. Worked numbers: 80 % of 125 is
    // 100. 119.3 + 119.9 + 8 × 120.1 = 1200 gives a mean of exactly 120. Adding a reading of 120.0
    // gives 1199.9, a mean of 119.99. 2 of 10 in the band (20 %) still passes, while 3 of 10 (30
    // %) fails.
    struct Case {
        const char* what;
        Iso19840Rule rule;
        std::vector<double> values;
        Strings failed;  // checks that fail, in order
    } cases[] = {
        {"2 of 10 from 80 % up to below NDFT, one at exactly 80 %", {100}, Repeat({80, 99.9}, 110, 8), {}},
        {"3 of 10 in that band", {100}, Repeat({80, 90, 99.9}, 110, 7), {"band"}},
        {"a reading a hair below 80 %", {100}, Repeat({79.9}, 110, 9), {"low"}},
        {"80 % of 125 is 100: a reading of 100 is not low", {125}, Repeat({100}, 130, 9), {}},
        {"a reading exactly NDFT is not in the band", {100}, Repeat({100, 100, 100}, 100, 7), {}},
        {"mean exactly NDFT from decimals", {120}, Repeat({119.3, 119.9}, 120.1, 8), {}},
        {"mean 0.01 below NDFT", {120}, Repeat({119.3, 119.9, 120.0}, 120.1, 7), {"mean"}},
        {"a reading exactly at the maximum", {100, 150.5}, Repeat({150.5}, 110, 9), {}},
        {"a reading above the maximum", {100, 150.5}, Repeat({150.6}, 110, 9), {"max"}},
    };
    // Every case also checks that an empty failure list comes with Pass and any failure with Fail.
    // c.what labels the case that broke.
    for (const Case& c : cases) {
        const AcceptanceResult r = JudgeIso19840(c.rule, Readings(c.values));
        EXPECT_EQ(Checks(r), c.failed) << c.what;
        EXPECT_EQ(r.Verdict, c.failed.empty() ? AcceptanceVerdict::Pass : AcceptanceVerdict::Fail) << c.what;
    }
}

TEST(AcceptanceIso19840, ReasonsNameTheReadingsAndTheShortfall)
{
    // NDFT 120 and maximum 200. Reading 95 is 1 below 96 (80 %), so it is low. Readings 100, 110
    // and 119 are 3 of 10 in the band. Reading 210 is 10 over the maximum. The mean (634 + 5 ×
    // 130) / 10 = 128.4 is not short, so exactly three checks fail, in the order low, band, max.
    const AcceptanceResult r = JudgeIso19840({120, 200.0}, Readings(Repeat({95, 210, 100, 110, 119}, 130, 5)));
    ASSERT_EQ(Checks(r), (Strings{"low", "band", "max"}));
    EXPECT_EQ(r.Reasons[0].Text, "reading 1: 95 \xB5m is below 80 % of the NDFT (96 \xB5m) by 1 \xB5m");
    EXPECT_DOUBLE_EQ(r.Reasons[0].By, 1);
    EXPECT_EQ(r.Reasons[1].Text,
              "3 of 10 readings (30 %) lie from 80 % of the NDFT up to below it, more than 20 %: readings 3, 4, 5");
    EXPECT_EQ(r.Reasons[1].Readings, (std::vector<std::size_t>{2, 3, 4}));
    EXPECT_EQ(r.Reasons[2].Text, "reading 2: 210 \xB5m is above the maximum 200 \xB5m by 10 \xB5m");
    EXPECT_EQ(r.Failing, (std::vector<bool>{true, true, true, true, true, false, false, false, false, false}));
    // Only the second guide line is pinned here: the 80 % mark of NDFT 120, which is 96.
    ASSERT_EQ(r.Lines.size(), 3u);
    EXPECT_EQ(r.Lines[1].Label, "80 % NDFT");
    EXPECT_DOUBLE_EQ(r.Lines[1].Value, 96);
}

TEST(AcceptanceIso19840, RoughnessIsSubtractedFirstInTheUnitOfTheReadings)
{
    // Without correction 105 is well above 80 % of 120 (96); less 10 µm it falls below.
    const std::vector<double> values = Repeat({105}, 140, 9);
    // Uncorrected, 105 is above 96 (80 % of 120), so the set passes. With fine roughness, 10 is
    // taken off every reading first: 105 becomes 95, 1 below 96, and 140 becomes 130.
    EXPECT_EQ(JudgeIso19840({120}, Readings(values)).Verdict, AcceptanceVerdict::Pass);
    Iso19840Rule fine{120};
    fine.Rough = Roughness::Fine;
    const AcceptanceResult r = JudgeIso19840(fine, Readings(values));
    EXPECT_EQ(Checks(r), (Strings{"low"}));
    EXPECT_EQ(r.Reasons[0].Text,
              "reading 1: 95 \xB5m (105 \xB5m less 10 \xB5m roughness) is below 80 % of the NDFT (96 \xB5m) by 1 \xB5m");
    EXPECT_DOUBLE_EQ(r.Judged[1], 130);

    // The same roughness deduction, expressed in each reading unit: medium 25 in micrometres,
    // coarse 40 µm as 40 / 25.4 mils, fine 10 µm as 0.01 mm. The judged value is 5 less that
    // amount.
    struct Case {
        Roughness rough;
        const char* unit;
        double correction;
    } conversions[] = {
        {Roughness::Medium, "\xB5m", 25}, {Roughness::Coarse, "mils", 40 / 25.4}, {Roughness::Fine, "mm", 0.01},
    };
    for (const Case& c : conversions) {
        Iso19840Rule rule{1};
        rule.Rough = c.rough;
        const AcceptanceResult m = JudgeIso19840(rule, Readings({5, 6}, c.unit));
        EXPECT_NEAR(m.Judged[0], 5 - c.correction, 1e-12) << c.unit;
    }

    // mT readings cannot take a thickness correction. The result names the unit in Problem, and
    // the first verdict line reports the rule as not applicable rather than giving a verdict.
    Iso19840Rule onField{10};
    onField.Rough = Roughness::Fine;
    const AcceptanceResult field = JudgeIso19840(onField, Readings({12, 13}, "mT"));
    EXPECT_NE(field.Problem.find("mT"), std::string::npos);
    EXPECT_NE(AcceptanceVerdictLines(field)[0].find("\x97 NOT APPLICABLE"), std::string::npos);
}

TEST(AcceptanceIso19840, SamplingPlanByArea)
{
    // Area-to-minimum pairs, each placed at or just past a step of the plan: 1 → 5 but 1.01 → 10,
    // 3 → 10 but 3.5 → 15, 30 → 20 but 31 → 30, and so on up to 1000.5 → 130.
    const std::pair<double, int> plan[] = {
        {0.5, 5}, {1, 5},    {1.01, 10}, {3, 10},   {3.5, 15},  {10, 15},  {30, 20},
        {31, 30}, {100, 30}, {101, 40},  {200, 40}, {201, 50},  {300, 50}, {1000.5, 130},
    };
    for (const auto& [area, count] : plan) EXPECT_EQ(Iso19840MinimumReadings(area), count) << area;

    // An area of 3 asks for 10 readings. Nine readings still pass: the shortfall sets
    // RequiredReadings and SamplingWarning only. With ten, the warning is empty.
    Iso19840Rule rule{100};
    rule.Area = 3;
    const AcceptanceResult few = JudgeIso19840(rule, Readings(std::vector<double>(9, 110)));
    EXPECT_EQ(few.Verdict, AcceptanceVerdict::Pass);  // a warning, not a verdict
    EXPECT_EQ(few.RequiredReadings, 10);
    EXPECT_EQ(few.SamplingWarning, "the sampling plan asks for at least 10 readings on 3 m\xB2; the set holds 9");
    EXPECT_EQ(JudgeIso19840(rule, Readings(std::vector<double>(10, 110))).SamplingWarning, "");
}

// An area beyond any coated structure is refused as the rule is read; the plan itself
// stays a whole, positive count for every area it may still be given.
TEST(AcceptanceIso19840, AbsurdAreasAreRefusedAndThePlanNeverOverflows)
{
    // Areas over 1000000000 are refused by ParseAcceptanceRule, whether given as a larger whole
    // number, a 20-digit value or a fraction just past the limit.
    for (const char* text : {"iso19840:12:area=30000000000", "iso19840:12:area=99999999999999999999",
                             "iso19840:12:area=1000000000.5"}) {
        std::string problem;
        EXPECT_FALSE(ParseAcceptanceRule(text, problem)) << text;
        EXPECT_NE(problem.find("area= must be at most"), std::string::npos) << text << ": " << problem;
    }
    std::string problem;
    const auto largest = ParseAcceptanceRule("iso19840:12:area=1000000000", problem);
    ASSERT_TRUE(largest) << problem;
    const AcceptanceResult r = Judge(*largest, Readings({13, 14}));
    // The largest area the parser accepts must still give a positive whole count, 100000020, and
    // the warning must print it in full.
    EXPECT_EQ(r.RequiredReadings, std::int64_t{100000020});
    EXPECT_NE(r.SamplingWarning.find("at least 100000020 readings"), std::string::npos) << r.SamplingWarning;

    // Given directly (not through the rule text), no area makes the count wrap or vanish.
    for (double area : {3e10, 1e20, 1e300, std::numeric_limits<double>::infinity()})
        EXPECT_GE(Iso19840MinimumReadings(area), Iso19840MinimumReadings(1e9)) << area;
}

// ---- IMO PSPC 90/10 --------------------------------------------------------------------

TEST(AcceptanceImo9010, ShareAtNdftAndNoReadingBelowNinetyPercent)
{
    // 225 is exactly 90 % of 250, and 112.5 is 90 % of 125; both pass. 8 of 10 readings at NDFT
    // fails the share check, while 9 of 10 passes. An empty set fails only the count check.
    struct Case {
        const char* what;
        double ndft;
        std::vector<double> values;
        Strings failed;
    } cases[] = {
        {"9 of 10 at NDFT, one at exactly 90 %", 250, Repeat({225}, 250, 9), {}},
        {"one a hair below 90 %", 250, Repeat({224.9}, 260, 9), {"low"}},
        {"8 of 10 at NDFT", 250, Repeat({240, 249.9}, 300, 8), {"share"}},
        {"90 % of 125 is 112.5", 125, Repeat({112.5}, 125, 9), {}},
        {"no readings", 100, {}, {"count"}},
    };
    for (const Case& c : cases) {
        const AcceptanceResult r = JudgeImo9010({c.ndft}, Readings(c.values));
        EXPECT_EQ(Checks(r), c.failed) << c.what;
        EXPECT_EQ(r.Verdict, c.failed.empty() ? AcceptanceVerdict::Pass : AcceptanceVerdict::Fail) << c.what;
    }
}

// ---- SSPC-PA 2 -------------------------------------------------------------------------

namespace {

// Spots of three readings around each mean (m − 0.3, m, m + 0.3).
std::vector<double> Spots(const std::vector<double>& means)
{
    // Each mean m becomes three readings m − 0.3, m, m + 0.3, whose mean is m again. For example,
    // 80 becomes 79.7, 80, 80.3.
    std::vector<double> values;
    for (double m : means) values.insert(values.end(), {m - 0.3, m, m + 0.3});
    return values;
}

}  // namespace

TEST(AcceptanceSspcPa2, SpotMeansAtTheEdgesOfEachLevel)
{
    // Minimum 100, maximum 150. Spot limits: level 1 is 100–150; level 2 is 100–180 (120 %); level
    // 3 is 80–180; level 4 reaches 225 (150 %); level 5 has no top. The area check uses the mean
    // of the five spots: (160 + 160 + 150 × 3) / 5 = 154 is over 150, while {400, 100, 80, 80, 90}
    // averages exactly 150 and passes.
    struct Case {
        const char* what;
        int level;
        std::vector<double> spotMeans;
        Strings failed;
    } cases[] = {
        {"level 3, a spot at exactly 80 % of the minimum", 3, {80, 130, 130, 130, 130}, {}},
        {"level 3, a spot below 80 %", 3, {79.9, 130, 130, 130, 130}, {"spot"}},
        {"level 3, a spot at exactly 120 % of the maximum", 3, {180, 100, 100, 110, 110}, {}},
        {"level 3, a spot above 120 %", 3, {180.1, 100, 100, 110, 100}, {"spot"}},
        {"level 4, a spot at exactly 150 % of the maximum", 4, {225, 100, 100, 100, 100}, {}},
        {"level 4, above 150 %", 4, {225.3, 100, 100, 100, 100}, {"spot"}},
        {"level 1, a spot below the minimum", 1, {99.9, 120, 120, 120, 120}, {"spot"}},
        {"level 1, a spot above the maximum", 1, {150.1, 120, 120, 120, 120}, {"spot"}},
        {"level 2, 80 % of the minimum is too low", 2, {80, 130, 130, 130, 130}, {"spot"}},
        {"level 2, 120 % of the maximum is allowed", 2, {180, 100, 100, 110, 110}, {}},
        {"level 5, no upper end for spots", 5, {400, 100, 80, 80, 90}, {}},
        {"spots fine, the area mean below the minimum", 3, {95, 95, 95, 95, 95}, {"area"}},
        {"spots fine, the area mean above the maximum", 3, {160, 160, 150, 150, 150}, {"area"}},
    };
    for (const Case& c : cases) {
        // Only Level varies per case. The spot size is left at its default, which the rule text
        // tests show is 3.
        SspcPa2Rule rule{100, 150};
        rule.Level = c.level;
        const AcceptanceResult r = JudgeSspcPa2(rule, Readings(Spots(c.spotMeans)));
        EXPECT_EQ(Checks(r), c.failed) << c.what;
        EXPECT_EQ(r.Verdict, c.failed.empty() ? AcceptanceVerdict::Pass : AcceptanceVerdict::Fail) << c.what;
    }
}

TEST(AcceptanceSspcPa2, ReadingsAreNotRestrictedAndAnIncompleteSpotIsLeftOut)
{
    // Spot 1 averages 100 although one reading is 10; readings 16 and 17 fill no spot and
    // would fail it if they were judged.
    std::vector<double> values = {10, 145, 145};
    values.insert(values.end(), 12, 120);
    values.insert(values.end(), {1, 1});
    const AcceptanceResult r = JudgeSspcPa2({100, 150}, Readings(values));
    EXPECT_EQ(r.Verdict, AcceptanceVerdict::Pass);
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_EQ(r.Notes[0].Check, "incomplete-spot");
    EXPECT_EQ(r.Notes[0].Text, "readings 16, 17 do not fill a spot of 3 readings and are left out");

    // Two readings fill no spot at all, so the set fails the count check.
    const AcceptanceResult none = JudgeSspcPa2({100, 150}, Readings({120, 120}));
    EXPECT_EQ(Checks(none), (Strings{"count"}));
}

TEST(AcceptanceSspcPa2, TheLastAreaIsJudgedOverTheSpotsItHas)
{
    // Area 1 (spots 1–5) averages 130; area 2 holds spot 6 alone, whose mean 90 is a good
    // spot at level 3 but a short area.
    const AcceptanceResult r = JudgeSspcPa2({100, 150}, Readings(Spots({130, 130, 130, 130, 130, 90})));
    ASSERT_EQ(Checks(r), (Strings{"area"}));
    EXPECT_EQ(r.Reasons[0].Text, "area 2 (spots 6): mean 90 \xB5m is below the minimum 100 \xB5m by 10 \xB5m");
    EXPECT_EQ(r.Reasons[0].Readings, (std::vector<std::size_t>{15, 16, 17}));
    ASSERT_EQ(r.Notes.size(), 1u);
    EXPECT_EQ(r.Notes[0].Check, "incomplete-area");
}

// ---- Process capability ----------------------------------------------------------------

TEST(AcceptanceCapability, CpAndCpkWithEitherLimitAndWithoutSpread)
{
    // Readings 10, 12, 14 have mean 12 and sample deviation 2. Cp = (U − L) / 12: (15 − 9) / 12 =
    // 0.5 and (18 − 9) / 12 = 0.75. Cpk = nearest distance / 6: min(3, 3) = 0.5, min(6, 3) = 0.5,
    // upper only 3 / 6 = 0.5, lower only 6 / 6 = 1. Cp needs both limits. With zero spread,
    // neither index exists.
    struct Case {
        const char* what;
        std::vector<double> values;
        std::optional<double> lower, upper, cp, cpk;
    } cases[] = {
        {"both limits, centred", {10, 12, 14}, 9, 15, 0.5, 0.5},
        {"both limits, off centre", {10, 12, 14}, 9, 18, 0.75, 0.5},
        {"only the upper limit", {10, 12, 14}, std::nullopt, 15, std::nullopt, 0.5},
        {"only the lower limit", {10, 12, 14}, 6, std::nullopt, std::nullopt, 1},
        {"no limit", {10, 12, 14}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"s = 0", {12, 12, 12}, 9, 15, std::nullopt, std::nullopt},
        {"s = 0 from decimals", {11.1, 11.1, 11.1}, 9, 15, std::nullopt, std::nullopt},
    };
    // Capability never passes or fails a set: every case must come back ReportOnly. The values are
    // compared only when both the expected and the computed index exist.
    for (const Case& c : cases) {
        AcceptanceInput in = Readings(c.values);
        in.Lower = c.lower;
        in.Upper = c.upper;
        const AcceptanceResult r = JudgeCapability(in);
        EXPECT_EQ(r.Verdict, AcceptanceVerdict::ReportOnly) << c.what;
        EXPECT_EQ(r.Cp.has_value(), c.cp.has_value()) << c.what;
        EXPECT_EQ(r.Cpk.has_value(), c.cpk.has_value()) << c.what;
        if (r.Cp && c.cp) {
            EXPECT_NEAR(*r.Cp, *c.cp, 1e-12) << c.what;
        }
        if (r.Cpk && c.cpk) {
            EXPECT_NEAR(*r.Cpk, *c.cpk, 1e-12) << c.what;
        }
    }
}

// ---- Rule texts and verdict lines --------------------------------------------------------

TEST(AcceptanceRuleText, ValidRulesReadAndWriteBack)
{
    // Canonical text is lower case and uses a decimal point. Settings go in a fixed order: max,
    // rough, area for iso19840; level, spot for sspc-pa2. spot=3 is dropped as the default.
    const std::pair<const char*, const char*> cases[] = {
        {"iso19840:120", "iso19840:120"},
        {"ISO19840:120:area=40:rough=Medium:max=250", "iso19840:120:max=250:rough=medium:area=40"},
        {"iso19840:120,5:low=85:band=15", "iso19840:120.5:low=85:band=15"},
        {"imo9010:250", "imo9010:250"},
        {"sspc-pa2:100:150:spot=5:level=4", "sspc-pa2:100:150:level=4:spot=5"},
        {"sspc-pa2:100:150:spot=3", "sspc-pa2:100:150"},
        {"cp", "cp"},
    };
    // The canonical text must itself parse again, so whatever is written back can be read in
    // again.
    for (const auto& [text, canonical] : cases) {
        std::string problem;
        const auto rule = ParseAcceptanceRule(text, problem);
        ASSERT_TRUE(rule) << text << ": " << problem;
        EXPECT_EQ(AcceptanceRuleText(*rule), canonical);
        EXPECT_TRUE(ParseAcceptanceRule(canonical, problem));
    }
}

TEST(AcceptanceRuleText, BadRulesSayWhatIsWrong)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "the rule is empty"},
        {"iso", "unknown rule \"iso\""},
        {"iso19840", "needs the NDFT"},
        {"iso19840:max=200", "needs the NDFT"},
        {"iso19840:abc", "NDFT must be a number, not \"abc\""},
        {"iso19840:0", "NDFT must be above 0"},
        {"iso19840:120:max=100", "the maximum (100) lies below the NDFT (120)"},
        {"iso19840:120:rough=smooth", "rough= takes none, fine, medium or coarse"},
        {"iso19840:120:max=200:max=250", "max= is given twice"},
        {"iso19840:120:level=3", "\"level=3\" is no setting of iso19840"},
        {"iso19840:120:band=150", "band= must lie from"},
        {"imo9010", "imo9010 needs the NDFT"},
        {"sspc-pa2:100", "needs the specified minimum and maximum"},
        {"sspc-pa2:150:100", "the minimum (150) lies above the maximum (100)"},
        {"sspc-pa2:100:150:level=6", "level= takes a whole number from 1 to 5"},
        {"sspc-pa2:100:150:level=2.5", "level= takes a whole number"},
        {"sspc-pa2:100:150:spot=0", "spot= takes a whole number from 3 to 1000"},
        {"sspc-pa2:100:150:spot=1", "spot= takes at least 3, not \"1\": a spot is the mean of at least 3 gauge readings"},
        {"sspc-pa2:100:150:spot=2", "a spot is the mean of at least 3 gauge readings"},
        {"sspc-pa2:100:150:spot=2.5", "spot= takes a whole number from 3 to 1000"},
        {"cp:1", "cp takes no settings"},
    };
    // The expected message only has to appear inside the problem text, so each case pins just the
    // part that names the fault.
    for (const auto& [text, message] : cases) {
        std::string problem;
        EXPECT_FALSE(ParseAcceptanceRule(text, problem)) << text;
        EXPECT_NE(problem.find(message), std::string::npos) << text << ": " << problem;
    }
}

TEST(AcceptanceVerdictLines, FirstLineThenReasonsNotesAndWarning)
{
    Iso19840Rule rule{120};
    rule.Area = 30;
    // Area 30 asks for 20 readings. Twenty readings of 130 give a single PASS line with no
    // reasons, notes or warning.
    const auto pass = AcceptanceVerdictLines(JudgeIso19840(rule, Readings(std::vector<double>(20, 130))));
    EXPECT_EQ(pass, (Strings{"Acceptance: ISO 19840 (NDFT 120 \xB5m, area 30 m\xB2) \x97 PASS"}));

    // Fifteen readings with a mean of (90 + 14 × 130) / 15 ≈ 127.3 fail only because 90 is 6 below
    // 96. The sampling warning comes after the reasons.
    const auto fail = AcceptanceVerdictLines(JudgeIso19840(rule, Readings(Repeat({90}, 130, 14))));
    EXPECT_EQ(fail, (Strings{
                        "Acceptance: ISO 19840 (NDFT 120 \xB5m, area 30 m\xB2) \x97 FAIL",
                        "  reading 1: 90 \xB5m is below 80 % of the NDFT (96 \xB5m) by 6 \xB5m",
                        "  Warning: the sampling plan asks for at least 20 readings on 30 m\xB2; the set holds 15",
                    }));

    // With only an upper limit, Cp is shown as missing and Cpk is 0.5. Mean, deviation and count
    // follow, then the note explaining why Cp is absent.
    AcceptanceInput in = Readings({10, 12, 14});
    in.Upper = 15;
    EXPECT_EQ(AcceptanceVerdictLines(JudgeCapability(in)),
              (Strings{"Acceptance: Process capability (no lower limit, upper 15 \xB5m) \x97 Cp \x97, Cpk 0.5",
                       "  mean 12 \xB5m, standard deviation 2 \xB5m, 3 readings", "  Note: Cp needs both tolerances"}));
}

TEST(AcceptanceInputOf, ReadsTheDataWindowLinesAndTheTolerances)
{
    // The "DEL" line yields no reading, and the rest keep the number printed before the colon. The
    // minimum tolerance "99,5" is read with a decimal comma, while "abc" leaves no upper limit.
    MeasurementSet set;
    set.Lines = {"1: 125.5 \xB5m  FE     >", "DEL", "2: 98.0 \xB5m NFE", "3: 100 \xB5m     <"};
    set.Header.TolMin = "99,5";
    set.Header.TolMax = "abc";
    const AcceptanceInput in = AcceptanceInputOf(set);
    ASSERT_EQ(in.Readings.size(), 3u);
    EXPECT_EQ(in.Readings[1].Number, 2);
    EXPECT_DOUBLE_EQ(in.Readings[0].Value, 125.5);
    EXPECT_DOUBLE_EQ(in.Readings[2].Value, 100);
    EXPECT_EQ(in.Unit, kMicron);
    EXPECT_EQ(in.Lower, 99.5);
    EXPECT_FALSE(in.Upper);
}
