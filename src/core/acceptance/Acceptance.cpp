/*
 * Parses acceptance rules written as colon-separated text, turns a measurement set's reading lines
 * into numbered values, and judges those values against one of four rule kinds.
 * ParseAcceptanceRule splits the text, dispatches on the lowercased name and checks every setting.
 * AcceptanceRuleText writes a rule back in the same form. Judge visits the rule variant: each
 * judge starts from Begin, records failures through Fail, which also marks the readings involved,
 * and sets the verdict with Decide, except capability, which only reports. AcceptanceVerdictLines
 * turns a result into printed lines. Comparisons at limits go through Below and Above, so rounding
 * noise never decides a verdict.
 */
#include "core/acceptance/Acceptance.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "core/data/Numbers.h"

namespace kalmio {

namespace {

const std::string kDash = "\x97";      // —
const std::string kSquare = "\xB2";    // ²
const std::string kUsage = "use iso19840:NDFT, imo9010:NDFT, sspc-pa2:MIN:MAX or cp";

// ---- Comparing at the edges --------------------------------------------------------------

double Slack(double a, double b)
{
    // The tolerance scales with the larger magnitude but never drops under 1e-9. Comparing 100
    // with 100.00000001 gives a slack of about 1e-7, so the two count as equal.
    return 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}
// A value is strictly below or above only when it is past the slack. A value within the slack is
// treated as on the limit, which passes every check here.
bool Below(double a, double b) { return a < b - Slack(a, b); }
bool Above(double a, double b) { return a > b + Slack(a, b); }

// count of n compared with a percentage: count × 100 against percent × n.
bool ShareAbove(std::size_t count, std::size_t n, double percent)
{
    // Multiplying instead of dividing keeps n = 0 out of any division. For 3 of 10 readings
    // against 20 %, 300 is compared with 200.
    return Above(static_cast<double>(count) * 100.0, percent * static_cast<double>(n));
}
bool ShareBelow(std::size_t count, std::size_t n, double percent)
{
    return Below(static_cast<double>(count) * 100.0, percent * static_cast<double>(n));
}

// ---- Texts -------------------------------------------------------------------------------

std::string Num(double v) { return AcceptanceNumber(v); }

struct UnitText {
    std::string unit;
    // Appends the unit after a space, or gives the bare number when the unit is empty.
    std::string operator()(double v) const { return unit.empty() ? Num(v) : Num(v) + " " + unit; }
};

std::string Percent(double p) { return Num(p) + " %"; }

std::string ShareText(std::size_t count, std::size_t n)
{
    // An empty set shows 0 %. The share is rounded to one decimal, so 1 of 3 reads 33.3 %.
    const double p = n == 0 ? 0 : static_cast<double>(count) * 100.0 / static_cast<double>(n);
    return std::to_string(count) + " of " + std::to_string(n) + " readings (" + Num(std::round(p * 10) / 10) +
           " %)";
}

std::string NumbersText(const std::vector<std::int64_t>& numbers, const std::vector<std::size_t>& indices)
{
    std::string s;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (i) s += ", ";
        // Lists the readings' own numbers from the set, not their positions in the vectors.
        s += std::to_string(numbers[indices[i]]);
    }
    return s;
}

// Gives the name used in rule texts; None yields "none".
const char* RoughnessName(Roughness r)
{
    switch (r) {
    case Roughness::Fine: return "fine";
    case Roughness::Medium: return "medium";
    case Roughness::Coarse: return "coarse";
    case Roughness::None: break;
    }
    return "none";
}

// The start of a result: the readings as the rule will judge them.
AcceptanceResult Begin(const AcceptanceInput& input, std::string ruleName, double correction = 0)
{
    // Judged holds each value less the correction, in input order, beside its reading number.
    // Failing starts all false with the same length, so every index handed to Fail refers to an
    // existing reading.
    AcceptanceResult r;
    r.RuleName = std::move(ruleName);
    r.Unit = input.Unit;
    for (const AcceptanceReading& reading : input.Readings) {
        r.Judged.push_back(reading.Value - correction);
        r.Numbers.push_back(reading.Number);
    }
    r.Failing.assign(r.Judged.size(), false);
    return r;
}

void Fail(AcceptanceResult& r, std::string check, std::string text, std::vector<std::size_t> readings = {},
          double limit = 0, double by = 0)
{
    // Marks each named reading as failing. A reason without readings, such as a failed mean, marks
    // none.
    for (std::size_t i : readings) r.Failing[i] = true;
    r.Reasons.push_back({std::move(check), std::move(text), std::move(readings), limit, by});
}

void Decide(AcceptanceResult& r)
{
    // Only reasons decide the verdict: notes and a sampling warning never turn a pass into a fail.
    r.Verdict = r.Reasons.empty() ? AcceptanceVerdict::Pass : AcceptanceVerdict::Fail;
}

double MeanOf(const std::vector<double>& xs, std::size_t first, std::size_t count)
{
    // The caller must pass a count above 0. Every caller checks for an empty set or spot first.
    double sum = 0;
    for (std::size_t i = first; i < first + count; ++i) sum += xs[i];
    return sum / static_cast<double>(count);
}

// "reading 7: 95 µm" and, with a roughness correction, "(105 µm less 10 µm roughness)".
std::string ReadingText(const AcceptanceResult& r, const AcceptanceInput& input, std::size_t i, double correction)
{
    const UnitText u{r.Unit};
    std::string s = "reading " + std::to_string(r.Numbers[i]) + ": " + u(r.Judged[i]);
    // The raw reading and the correction are shown only when a correction was subtracted.
    if (correction != 0) s += " (" + u(input.Readings[i].Value) + " less " + u(correction) + " roughness)";
    return s;
}

// ---- Parsing -----------------------------------------------------------------------------

std::string Lower(std::string_view s)
{
    std::string out(s);
    // Only ASCII letters are lowered; other bytes pass through unchanged.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::vector<std::string> SplitColons(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Every colon starts a new part. Empty text gives one empty part, "a::b" gives an empty middle
    // part, and a trailing colon gives an empty last part.
    while (true) {
        const std::size_t colon = text.find(':', start);
        parts.emplace_back(text.substr(start, colon == std::string_view::npos ? std::string_view::npos : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    return parts;
}

// A positive finite number, or nothing with `problem` set.
std::optional<double> Positive(const std::string& text, const std::string& what, std::string& problem)
{
    const std::optional<double> v = ReadOwnNumber(text);
    // An infinite or NaN value is rejected as not a number before its sign is checked.
    if (!v || !std::isfinite(*v)) {
        problem = what + " must be a number, not \"" + text + "\"";
        return std::nullopt;
    }
    if (*v <= 0) {
        problem = what + " must be above 0, not " + text;
        return std::nullopt;
    }
    return v;
}

std::optional<double> PercentIn(const std::string& text, const std::string& what, double low, double high,
                                std::string& problem)
{
    std::optional<double> v = Positive(text, what, problem);
    // The range is inclusive at both ends and is checked only after Positive succeeded.
    if (v && (*v < low || *v > high)) {
        problem = what + " must lie from " + Num(low) + " to " + Num(high) + " (a percentage), not " + text;
        return std::nullopt;
    }
    return v;
}

std::optional<int> WholeIn(const std::string& text, const std::string& what, int low, int high,
                           std::string& problem)
{
    const std::optional<double> v = ReadOwnNumber(text);
    // NaN fails the whole-number test and an infinity fails the range check, so the cast below
    // only sees whole values from low to high.
    if (!v || *v != std::trunc(*v) || *v < low || *v > high) {
        problem = what + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                  ", not \"" + text + "\"";
        return std::nullopt;
    }
    return static_cast<int>(*v);
}

// The "key=value" settings after the positional parts; each key at most once.
std::optional<std::map<std::string, std::string>> Settings(const std::vector<std::string>& parts,
                                                           std::size_t first, const std::string& rule,
                                                           const std::vector<std::string>& keys,
                                                           std::string& problem)
{
    std::map<std::string, std::string> settings;
    std::string allowed;
    // Builds the list of allowed keys, each followed by "=", once for use in the error text.
    for (const std::string& k : keys) allowed += (allowed.empty() ? "" : ", ") + k + "=";
    for (std::size_t i = first; i < parts.size(); ++i) {
        // Keys are matched in lowercase while values keep their case. A part without "=" fails, as
        // does a key outside the list, and the message names every allowed key. The empty part
        // left by a trailing colon fails the same way, and a repeated key fails on its own.
        const std::size_t eq = parts[i].find('=');
        const std::string key = Lower(parts[i].substr(0, eq));
        if (eq == std::string::npos || std::find(keys.begin(), keys.end(), key) == keys.end()) {
            problem = "\"" + parts[i] + "\" is no setting of " + rule + "; it takes " + allowed;
            return std::nullopt;
        }
        if (settings.count(key)) {
            problem = key + "= is given twice";
            return std::nullopt;
        }
        settings[key] = parts[i].substr(eq + 1);
    }
    return settings;
}

std::optional<AcceptanceRule> ParseIso(const std::vector<std::string>& parts, std::string& problem)
{
    // The NDFT must be the first part and must be positional. "iso19840:max=150" is reported as a
    // missing NDFT rather than read as a setting.
    if (parts.size() < 2 || parts[1].find('=') != std::string::npos) {
        problem = "iso19840 needs the NDFT first, as in iso19840:120";
        return std::nullopt;
    }
    Iso19840Rule rule;
    const auto ndft = Positive(parts[1], "NDFT", problem);
    if (!ndft) return std::nullopt;
    rule.Ndft = *ndft;
    const auto settings = Settings(parts, 2, "iso19840", {"max", "rough", "area", "low", "band"}, problem);
    if (!settings) return std::nullopt;
    // The map is ordered by key, so settings are applied in key order rather than in the order
    // typed. Each key appears at most once, so the order does not change the result.
    for (const auto& [key, value] : *settings) {
        if (key == "max") {
            const auto v = Positive(value, "max=", problem);
            if (!v) return std::nullopt;
            rule.Maximum = *v;
        } else if (key == "rough") {
            // Roughness names match in any case.
            const std::string name = Lower(value);
            if (name == "none") rule.Rough = Roughness::None;
            else if (name == "fine") rule.Rough = Roughness::Fine;
            else if (name == "medium") rule.Rough = Roughness::Medium;
            else if (name == "coarse") rule.Rough = Roughness::Coarse;
            else {
                problem = "rough= takes none, fine, medium or coarse, not \"" + value + "\"";
                return std::nullopt;
            }
        } else if (key == "area") {
            const auto v = Positive(value, "area=", problem);
            if (!v) return std::nullopt;
            // The same cap is the clamp that Iso19840MinimumReadings applies.
            if (*v > kIso19840MaxArea) {
                problem = "area= must be at most " + Num(kIso19840MaxArea) + " m" + kSquare + ", not " + value;
                return std::nullopt;
            }
            rule.Area = *v;
        } else if (key == "low") {
            const auto v = PercentIn(value, "low=", 1, 100, problem);
            if (!v) return std::nullopt;
            rule.LowPercent = *v;
        } else {
            // The band share may be as small as 0.001 %, whereas low= starts at 1 %.
            const auto v = PercentIn(value, "band=", 0.001, 100, problem);
            if (!v) return std::nullopt;
            rule.BandPercent = *v;
        }
    }
    // This is checked after all settings, so max= may appear in any position. A maximum equal to
    // the NDFT within the slack is allowed.
    if (rule.Maximum && Below(*rule.Maximum, rule.Ndft)) {
        problem = "the maximum (" + Num(*rule.Maximum) + ") lies below the NDFT (" + Num(rule.Ndft) + ")";
        return std::nullopt;
    }
    return rule;
}

std::optional<AcceptanceRule> ParseImo(const std::vector<std::string>& parts, std::string& problem)
{
    if (parts.size() < 2 || parts[1].find('=') != std::string::npos) {
        problem = "imo9010 needs the NDFT, as in imo9010:250";
        return std::nullopt;
    }
    Imo9010Rule rule;
    const auto ndft = Positive(parts[1], "NDFT", problem);
    if (!ndft) return std::nullopt;
    rule.Ndft = *ndft;
    const auto settings = Settings(parts, 2, "imo9010", {"share", "low"}, problem);
    if (!settings) return std::nullopt;
    for (const auto& [key, value] : *settings) {
        // Settings has already limited the key to share or low, so the ternary below picks the
        // field by that alone.
        const auto v = PercentIn(value, key + "=", 1, 100, problem);
        if (!v) return std::nullopt;
        (key == "share" ? rule.SharePercent : rule.LowPercent) = *v;
    }
    return rule;
}

std::optional<AcceptanceRule> ParseSspc(const std::vector<std::string>& parts, std::string& problem)
{
    // Both the minimum and the maximum must be positional and come before any key=value part.
    if (parts.size() < 3 || parts[1].find('=') != std::string::npos || parts[2].find('=') != std::string::npos) {
        problem = "sspc-pa2 needs the specified minimum and maximum, as in sspc-pa2:100:150";
        return std::nullopt;
    }
    SspcPa2Rule rule;
    const auto min = Positive(parts[1], "the minimum", problem);
    if (!min) return std::nullopt;
    const auto max = Positive(parts[2], "the maximum", problem);
    if (!max) return std::nullopt;
    rule.Minimum = *min;
    rule.Maximum = *max;
    // An equal minimum and maximum are accepted; only a minimum above the maximum fails.
    if (Above(rule.Minimum, rule.Maximum)) {
        problem = "the minimum (" + Num(rule.Minimum) + ") lies above the maximum (" + Num(rule.Maximum) + ")";
        return std::nullopt;
    }
    const auto settings = Settings(parts, 3, "sspc-pa2", {"level", "spot", "low", "high", "high4"}, problem);
    if (!settings) return std::nullopt;
    for (const auto& [key, value] : *settings) {
        if (key == "level" || key == "spot") {
            if (key == "spot") {
                // A whole spot size from 1 up to just below the minimum spot size gets its own
                // message explaining why, before the general range check runs.
                const std::optional<double> n = ReadOwnNumber(value);
                if (n && *n == std::trunc(*n) && *n >= 1 && *n < kSspcMinimumSpotSize) {
                    problem = "spot= takes at least " + std::to_string(kSspcMinimumSpotSize) + ", not \"" + value +
                              "\": a spot is the mean of at least " + std::to_string(kSspcMinimumSpotSize) +
                              " gauge readings";
                    return std::nullopt;
                }
            }
            const auto v = key == "level" ? WholeIn(value, "level=", 1, 5, problem)
                                          : WholeIn(value, "spot=", kSspcMinimumSpotSize, 1000, problem);
            if (!v) return std::nullopt;
            (key == "level" ? rule.Level : rule.SpotSize) = *v;
        } else {
            // high= and high4= range from 100 to 1000 % because they scale the maximum upward,
            // while low= scales the minimum down.
            const auto v = key == "low" ? PercentIn(value, "low=", 1, 100, problem)
                                        : PercentIn(value, key + "=", 100, 1000, problem);
            if (!v) return std::nullopt;
            (key == "low" ? rule.LowPercent : key == "high" ? rule.HighPercent : rule.WideHighPercent) = *v;
        }
    }
    return rule;
}

// The range of a spot mean at the rule's level; no upper end at level 5.
std::pair<double, std::optional<double>> SpotRange(const SspcPa2Rule& rule)
{
    // Levels 1 and 2 keep the minimum; levels 3 to 5 lower it. With min 100, max 150, low=80,
    // high=120 and high4=150, level 3 gives 80 to 180, level 4 gives 80 to 225, and level 5 gives
    // 80 upward. Any level other than 1, 2, 4 or 5 takes the level-3 range.
    const double lowered = rule.Minimum * rule.LowPercent / 100;
    switch (rule.Level) {
    case 1: return {rule.Minimum, rule.Maximum};
    case 2: return {rule.Minimum, rule.Maximum * rule.HighPercent / 100};
    case 4: return {lowered, rule.Maximum * rule.WideHighPercent / 100};
    case 5: return {lowered, std::nullopt};
    default: return {lowered, rule.Maximum * rule.HighPercent / 100};
    }
}

}  // namespace

// ---- Public ------------------------------------------------------------------------------

std::string AcceptanceNumber(double value)
{
    // Rounds to three decimals. A small negative such as −0.0004 rounds to −0, which the next line
    // turns into 0.
    double r = std::round(value * 1000) / 1000;
    if (r == 0) r = 0;  // no "-0"
    return DecimalText(r);
}

std::string AcceptanceNumber(const std::optional<double>& value)
{
    // An absent value prints as the dash.
    return value ? AcceptanceNumber(*value) : kDash;
}

std::optional<AcceptanceRule> ParseAcceptanceRule(std::string_view text, std::string& problem)
{
    // SplitColons always returns at least one part, so front() always has a part to read, even for
    // empty text.
    const std::vector<std::string> parts = SplitColons(text);
    // Only the rule name is lowered here; setting keys are lowered in Settings.
    const std::string name = Lower(parts.front());
    if (name.empty()) {
        problem = "the rule is empty; " + kUsage;
        return std::nullopt;
    }
    if (name == "iso19840") return ParseIso(parts, problem);
    if (name == "imo9010") return ParseImo(parts, problem);
    if (name == "sspc-pa2") return ParseSspc(parts, problem);
    // cp rejects any further part, because its limits come from the measurement set's tolerances.
    if (name == "cp") {
        if (parts.size() > 1) {
            problem = "cp takes no settings; it uses the set's tolerances (--low, --high)";
            return std::nullopt;
        }
        return CapabilityRule{};
    }
    problem = "unknown rule \"" + parts.front() + "\"; " + kUsage;
    return std::nullopt;
}

std::string AcceptanceRuleText(const AcceptanceRule& rule)
{
    // Writes the same colon form that ParseAcceptanceRule reads. A setting is written only when it
    // differs from the value it is compared with, so those values never appear in the text.
    struct Writer {
        std::string operator()(const Iso19840Rule& r) const
        {
            std::string s = "iso19840:" + DecimalText(r.Ndft);
            if (r.Maximum) s += ":max=" + DecimalText(*r.Maximum);
            if (r.Rough != Roughness::None) s += std::string(":rough=") + RoughnessName(r.Rough);
            if (r.Area) s += ":area=" + DecimalText(*r.Area);
            if (r.LowPercent != 80) s += ":low=" + DecimalText(r.LowPercent);
            if (r.BandPercent != 20) s += ":band=" + DecimalText(r.BandPercent);
            return s;
        }
        std::string operator()(const Imo9010Rule& r) const
        {
            std::string s = "imo9010:" + DecimalText(r.Ndft);
            if (r.SharePercent != 90) s += ":share=" + DecimalText(r.SharePercent);
            if (r.LowPercent != 90) s += ":low=" + DecimalText(r.LowPercent);
            return s;
        }
        std::string operator()(const SspcPa2Rule& r) const
        {
            std::string s = "sspc-pa2:" + DecimalText(r.Minimum) + ":" + DecimalText(r.Maximum);
            if (r.Level != 3) s += ":level=" + std::to_string(r.Level);
            if (r.SpotSize != 3) s += ":spot=" + std::to_string(r.SpotSize);
            if (r.LowPercent != 80) s += ":low=" + DecimalText(r.LowPercent);
            if (r.HighPercent != 120) s += ":high=" + DecimalText(r.HighPercent);
            if (r.WideHighPercent != 150) s += ":high4=" + DecimalText(r.WideHighPercent);
            return s;
        }
        std::string operator()(const CapabilityRule&) const { return "cp"; }
    };
    return std::visit(Writer{}, rule);
}

// Gives the correction in micrometres for each roughness grade; None subtracts nothing.
double RoughnessMicrons(Roughness r)
{
    switch (r) {
    case Roughness::Fine: return 10;
    case Roughness::Medium: return 25;
    case Roughness::Coarse: return 40;
    case Roughness::None: break;
    }
    return 0;
}

std::optional<double> RoughnessInUnit(Roughness r, std::string_view unit)
{
    // Converts micrometres into the readings' unit, at 25.4 µm to the mil. Any other unit gives no
    // value unless the roughness is None, where 0 needs no conversion.
    const double um = RoughnessMicrons(r);
    if (unit == kMicron) return um;
    if (unit == "mils") return um / 25.4;
    if (unit == "mm") return um / 1000;
    if (r == Roughness::None) return 0.0;
    return std::nullopt;
}

std::int64_t Iso19840MinimumReadings(double squareMetres)
{
    // Each bound is inclusive: 1 m² needs 5 readings, while 1.01 m² needs 10.
    if (squareMetres <= 1) return 5;
    if (squareMetres <= 3) return 10;
    if (squareMetres <= 10) return 15;
    if (squareMetres <= 30) return 20;
    if (squareMetres <= 100) return 30;
    // Beyond the largest area (or no number at all) the count of the largest one: the
    // conversion below then always fits.
    if (!(squareMetres <= kIso19840MaxArea)) squareMetres = kIso19840MaxArea;
    // Every further 100 m² begun adds 10; the boundary itself (200 m²) begins none, even
    // when the division leaves it a rounding step above a whole number.
    const double further = std::ceil((squareMetres - 100) / 100 - 1e-12);
    // For example, 150 m² gives ceil(0.5) = 1, so 40 readings; 250 m² gives ceil(1.5) = 2, so 50.
    // The max(1, …) lifts areas a hair above 100 m², whose quotient falls just under 0, to 40.
    return 30 + 10 * static_cast<std::int64_t>(std::max(1.0, further));
}

AcceptanceInput AcceptanceInputOf(const MeasurementSet& set)
{
    AcceptanceInput input;
    // Lines that do not match the pattern are skipped without a message, so headers and other text
    // can sit among the readings.
    for (const std::string& line : set.Lines) {
        // number ": " value " " unit [substrate] [tolerance mark]
        const std::size_t colon = line.find(": ");
        // A colon at position 0 means there is no number. The next check requires every character
        // before ": " to be a digit.
        if (colon == 0 || colon == std::string::npos) continue;
        if (line.find_first_not_of("0123456789") != colon) continue;
        const std::size_t valueStart = colon + 2;
        const std::size_t blank = line.find(' ', valueStart);
        // A blank must end the value, so a line whose value has no following unit is skipped. A
        // blank directly after ": " means an empty value and is skipped too.
        if (blank == std::string::npos || blank == valueStart) continue;
        AcceptanceReading r;
        // A number too large for int64 makes from_chars fail, and the line is skipped.
        if (std::from_chars(line.data(), line.data() + colon, r.Number).ec != std::errc{}) continue;
        r.Value = ReadPointNumber(std::string_view(line).substr(valueStart, blank - valueStart));
        // Only the first accepted line sets the unit, taken as the word after its value up to the
        // next blank. The units on later lines are not read.
        if (input.Readings.empty()) {
            const std::size_t unitEnd = line.find(' ', blank + 1);
            input.Unit = line.substr(blank + 1, unitEnd == std::string::npos ? std::string::npos : unitEnd - blank - 1);
        }
        input.Readings.push_back(r);
    }
    // With no readings, the unit comes from the set itself, so parameter texts can still show it.
    if (input.Readings.empty()) input.Unit = set.Unit;
    // Within this file, the tolerances from the header are used only by the capability judge.
    input.Lower = ReadOwnNumber(set.Header.TolMin);
    input.Upper = ReadOwnNumber(set.Header.TolMax);
    return input;
}

AcceptanceResult JudgeIso19840(const Iso19840Rule& rule, const AcceptanceInput& input)
{
    const UnitText u{input.Unit};
    const std::optional<double> correction = RoughnessInUnit(rule.Rough, input.Unit);
    // Begin subtracts the roughness from each reading, so every check below works on corrected
    // values.
    AcceptanceResult r = Begin(input, "ISO 19840", correction.value_or(0));
    r.Parameters = "NDFT " + u(rule.Ndft);
    if (rule.Maximum) r.Parameters += ", max " + u(*rule.Maximum);
    if (rule.Rough != Roughness::None) {
        r.Parameters += std::string(", roughness ") + RoughnessName(rule.Rough) + " " +
                        Num(RoughnessMicrons(rule.Rough)) + " " + kMicron;
        if (correction && input.Unit != kMicron) r.Parameters += " = " + u(*correction);
    }
    if (rule.Area) r.Parameters += ", area " + Num(*rule.Area) + " m" + kSquare;
    // The percentages are shown only when they differ from 80 and 20.
    if (rule.LowPercent != 80 || rule.BandPercent != 20)
        r.Parameters += ", readings from " + Percent(rule.LowPercent) + " of NDFT, at most " +
                        Percent(rule.BandPercent) + " below NDFT";
    // Without a usable correction, the function returns before Decide runs, and
    // AcceptanceVerdictLines prints NOT APPLICABLE with this Problem.
    if (!correction) {
        r.Problem = "a roughness correction needs readings in " + kMicron + ", mils or mm; these are in " +
                    (input.Unit.empty() ? std::string("no unit") : input.Unit);
        return r;
    }
    // For example, an NDFT of 120 with low=80 gives a low line of 96.
    const double low = rule.Ndft * rule.LowPercent / 100;
    const std::string lowName = Percent(rule.LowPercent) + " NDFT";
    r.Lines = {{"NDFT", rule.Ndft}, {lowName, low}};
    if (rule.Maximum) r.Lines.push_back({"max", *rule.Maximum});

    const std::size_t n = r.Judged.size();
    // A short sample only warns and never fails. The warning is set before the empty-set check, so
    // it appears even when the set is empty.
    if (rule.Area) {
        r.RequiredReadings = Iso19840MinimumReadings(*rule.Area);
        // Both sides are widened to unsigned 64 bits, so the count and the signed requirement
        // compare without a sign mismatch.
        if (static_cast<std::uint64_t>(n) < static_cast<std::uint64_t>(*r.RequiredReadings))
            r.SamplingWarning = "the sampling plan asks for at least " + std::to_string(*r.RequiredReadings) +
                                " readings on " + Num(*rule.Area) + " m" + kSquare + "; the set holds " +
                                std::to_string(n);
    }
    if (n == 0) {
        Fail(r, "count", "the set holds no readings");
        Decide(r);
        return r;
    }
    r.Mean = MeanOf(r.Judged, 0, n);
    if (Below(*r.Mean, rule.Ndft))
        Fail(r, "mean",
             "the mean " + u(*r.Mean) + " is below the NDFT " + u(rule.Ndft) + " by " + u(rule.Ndft - *r.Mean), {},
             rule.Ndft, rule.Ndft - *r.Mean);
    // Readings below the low line fail one by one. Readings from the low line up to just below the
    // NDFT form the band and are judged together. With an NDFT of 120 and a low line of 96, a
    // reading of 100 joins the band and a reading of 90 fails.
    std::vector<std::size_t> band;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = r.Judged[i];
        if (Below(x, low))
            Fail(r, "low",
                 ReadingText(r, input, i, *correction) + " is below " + Percent(rule.LowPercent) + " of the NDFT (" +
                     u(low) + ") by " + u(low - x),
                 {i}, low, low - x);
        else if (Below(x, rule.Ndft))
            band.push_back(i);
    }
    // A band share equal to the limit passes: 2 of 10 against 20 % compares 200 with 200.
    if (ShareAbove(band.size(), n, rule.BandPercent))
        Fail(r, "band",
             ShareText(band.size(), n) + " lie from " + Percent(rule.LowPercent) + " of the NDFT up to below it, more than " +
                 Percent(rule.BandPercent) + ": readings " + NumbersText(r.Numbers, band),
             band, rule.BandPercent, 0);
    // Every reading above the maximum fails on its own, whatever the other checks found.
    if (rule.Maximum)
        for (std::size_t i = 0; i < n; ++i)
            if (Above(r.Judged[i], *rule.Maximum))
                Fail(r, "max",
                     ReadingText(r, input, i, *correction) + " is above the maximum " + u(*rule.Maximum) + " by " +
                         u(r.Judged[i] - *rule.Maximum),
                     {i}, *rule.Maximum, r.Judged[i] - *rule.Maximum);
    Decide(r);
    return r;
}

AcceptanceResult JudgeImo9010(const Imo9010Rule& rule, const AcceptanceInput& input)
{
    const UnitText u{input.Unit};
    // No roughness correction applies here, so Judged equals the raw values.
    AcceptanceResult r = Begin(input, "IMO PSPC 90/10");
    r.Parameters = "NDFT " + u(rule.Ndft);
    if (rule.SharePercent != 90 || rule.LowPercent != 90)
        r.Parameters += ", " + Percent(rule.SharePercent) + " at NDFT or above, none below " +
                        Percent(rule.LowPercent) + " of NDFT";
    const double low = rule.Ndft * rule.LowPercent / 100;
    r.Lines = {{"NDFT", rule.Ndft}, {Percent(rule.LowPercent) + " NDFT", low}};
    const std::size_t n = r.Judged.size();
    if (n == 0) {
        Fail(r, "count", "the set holds no readings");
        Decide(r);
        return r;
    }
    r.Mean = MeanOf(r.Judged, 0, n);
    std::vector<std::size_t> under;
    // A reading on the NDFT within the slack counts as reaching it.
    for (std::size_t i = 0; i < n; ++i)
        if (Below(r.Judged[i], rule.Ndft)) under.push_back(i);
    const std::size_t reaching = n - under.size();
    // Fails when fewer than the share reach the NDFT: 17 of 20 against 90 % compares 1700 with
    // 1800. The reason marks every reading under the NDFT.
    if (ShareBelow(reaching, n, rule.SharePercent))
        Fail(r, "share",
             ShareText(reaching, n) + " reach the NDFT, fewer than " + Percent(rule.SharePercent) +
                 "; below it: readings " + NumbersText(r.Numbers, under),
             under, rule.SharePercent, 0);
    // Because low= is at most 100 %, only readings under the NDFT can lie under the low line, so
    // the loop walks just those.
    for (std::size_t i : under)
        if (Below(r.Judged[i], low))
            Fail(r, "low",
                 ReadingText(r, input, i, 0) + " is below " + Percent(rule.LowPercent) + " of the NDFT (" + u(low) +
                     ") by " + u(low - r.Judged[i]),
                 {i}, low, low - r.Judged[i]);
    Decide(r);
    return r;
}

AcceptanceResult JudgeSspcPa2(const SspcPa2Rule& rule, const AcceptanceInput& input)
{
    const UnitText u{input.Unit};
    AcceptanceResult r = Begin(input, "SSPC-PA 2");
    // The spot range depends on the level. spotHigh is empty at level 5, where spot means have no
    // upper limit.
    const auto [spotLow, spotHigh] = SpotRange(rule);
    r.Parameters = "min " + u(rule.Minimum) + ", max " + u(rule.Maximum) + ", level " + std::to_string(rule.Level) +
                   " (spot means " + (spotHigh ? u(spotLow) + " to " + u(*spotHigh) : "from " + u(spotLow)) +
                   "), " + std::to_string(rule.SpotSize) + (rule.SpotSize == 1 ? " reading" : " readings") +
                   " per spot";
    r.Lines = {{"min", rule.Minimum}, {"max", rule.Maximum}};
    // Extra chart lines are added only when the spot limits differ from the minimum and maximum.
    if (spotLow != rule.Minimum) r.Lines.push_back({"spot low", spotLow});
    if (spotHigh && *spotHigh != rule.Maximum) r.Lines.push_back({"spot high", *spotHigh});

    const std::size_t n = r.Judged.size();
    // Readings are grouped in order into spots of k each, with a SpotSize below 1 treated as 1.
    // With 10 readings and k = 3 there are 3 spots, and the tenth reading is left out with a note.
    const std::size_t k = static_cast<std::size_t>(std::max(1, rule.SpotSize));
    const std::size_t spots = n / k;
    if (n % k) {
        std::vector<std::size_t> rest;
        for (std::size_t i = spots * k; i < n; ++i) rest.push_back(i);
        r.Notes.push_back({"incomplete-spot",
                           std::string(rest.size() == 1 ? "reading " : "readings ") + NumbersText(r.Numbers, rest) +
                               (rest.size() == 1 ? " does" : " do") + " not fill a spot of " + std::to_string(k) +
                               " readings and " + (rest.size() == 1 ? "is" : "are") + " left out",
                           rest, 0, 0});
    }
    // Fewer readings than one full spot fail as a count problem.
    if (spots == 0) {
        Fail(r, "count", "the set holds no complete spot of " + std::to_string(k) + " readings");
        Decide(r);
        return r;
    }
    // The overall mean covers only the readings inside complete spots.
    r.Mean = MeanOf(r.Judged, 0, spots * k);
    // Turns spots first to first+count−1 into their reading indices so that Fail can mark them.
    const auto spotReadings = [&](std::size_t first, std::size_t count) {
        std::vector<std::size_t> idx;
        for (std::size_t i = first * k; i < (first + count) * k; ++i) idx.push_back(i);
        return idx;
    };
    // Names a single item, or a first-to-last range whose range sign is written only when last
    // exceeds first.
    const auto span = [&](const char* what, std::size_t first, std::size_t last) {
        return std::string(what) + " " + std::to_string(first) + (last > first ? "\x96" + std::to_string(last) : "");
    };
    std::vector<double> spotMeans;
    for (std::size_t s = 0; s < spots; ++s) {
        const double m = MeanOf(r.Judged, s * k, k);
        spotMeans.push_back(m);
        // The head names the spot's first and last reading numbers as the set gives them.
        const std::string head = "spot " + std::to_string(s + 1) + " (" +
                                 span("readings", static_cast<std::size_t>(r.Numbers[s * k]),
                                      static_cast<std::size_t>(r.Numbers[s * k + k - 1])) +
                                 "): mean " + u(m) + " is ";
        // A spot mean fails at most once, with the low check before the high one. Levels 1 and 2
        // judge against the minimum itself, so their text says so.
        if (Below(m, spotLow))
            Fail(r, "spot",
                 head + "below " + (rule.Level <= 2 ? std::string("the minimum") : Percent(rule.LowPercent) + " of the minimum") +
                     " (" + u(spotLow) + ") by " + u(spotLow - m),
                 spotReadings(s, 1), spotLow, spotLow - m);
        else if (spotHigh && Above(m, *spotHigh))
            Fail(r, "spot",
                 head + "above " +
                     (rule.Level == 1 ? std::string("the maximum")
                                      : Percent(rule.Level == 4 ? rule.WideHighPercent : rule.HighPercent) + " of the maximum") +
                     " (" + u(*spotHigh) + ") by " + u(m - *spotHigh),
                 spotReadings(s, 1), *spotHigh, m - *spotHigh);
    }
    // Consecutive spots form areas of per spots each, with a SpotsPerArea below 1 counted as 1.
    // The last area may hold fewer spots; it is then noted and judged over the spots it has. Area
    // means are judged against the plain minimum and maximum, not the widened spot range.
    const std::size_t per = static_cast<std::size_t>(std::max(1, rule.SpotsPerArea));
    for (std::size_t first = 0, area = 1; first < spots; first += per, ++area) {
        const std::size_t count = std::min(per, spots - first);
        const double m = MeanOf(spotMeans, first, count);
        const std::string head = "area " + std::to_string(area) + " (" + span("spots", first + 1, first + count) +
                                 "): mean " + u(m) + " is ";
        if (count < per)
            r.Notes.push_back({"incomplete-area",
                               "area " + std::to_string(area) + " holds " + std::to_string(count) + " of " +
                                   std::to_string(per) + " spots and is judged over them",
                               spotReadings(first, count), 0, 0});
        if (Below(m, rule.Minimum))
            Fail(r, "area", head + "below the minimum " + u(rule.Minimum) + " by " + u(rule.Minimum - m),
                 spotReadings(first, count), rule.Minimum, rule.Minimum - m);
        else if (Above(m, rule.Maximum))
            Fail(r, "area", head + "above the maximum " + u(rule.Maximum) + " by " + u(m - rule.Maximum),
                 spotReadings(first, count), rule.Maximum, m - rule.Maximum);
    }
    Decide(r);
    return r;
}

AcceptanceResult JudgeCapability(const AcceptanceInput& input)
{
    const UnitText u{input.Unit};
    AcceptanceResult r = Begin(input, "Process capability");
    // Capability never fails: the verdict stays ReportOnly and no reasons are added.
    r.Verdict = AcceptanceVerdict::ReportOnly;
    const std::optional<double> L = input.Lower, U = input.Upper;
    r.Parameters = (L ? "lower " + u(*L) : std::string("no lower limit")) + ", " +
                   (U ? "upper " + u(*U) : std::string("no upper limit"));
    if (L) r.Lines.push_back({"lower", *L});
    if (U) r.Lines.push_back({"upper", *U});
    const std::size_t n = r.Judged.size();
    if (n > 0) {
        r.Mean = MeanOf(r.Judged, 0, n);
        r.Lines.push_back({"mean", *r.Mean});
        // Readings outside the tolerance are only marked; they add no reasons.
        for (std::size_t i = 0; i < n; ++i)
            r.Failing[i] = (L && Below(r.Judged[i], *L)) || (U && Above(r.Judged[i], *U));
    }
    if (n >= 2) {
        // The sample standard deviation (n − 1), as the statistics window shows it.
        double squares = 0;
        for (double x : r.Judged) squares += (x - *r.Mean) * (x - *r.Mean);
        r.StdDev = std::sqrt(squares / static_cast<double>(n - 1));
        // Equal readings give a spread of rounding noise at most: that is no spread.
        if (*r.StdDev <= 1e-9 * std::max(1.0, std::fabs(*r.Mean))) r.StdDev = 0;
    }
    // Cp and Cpk need a tolerance and a nonzero spread, and the note that appears tells which one
    // was missing.
    const bool spread = r.StdDev && *r.StdDev > 0;
    if (!L && !U)
        r.Notes.push_back({"limits", "Cp and Cpk need a tolerance; the set has none", {}, 0, 0});
    else if (!spread)
        r.Notes.push_back({"spread",
                           n < 2 ? std::string("Cp and Cpk need at least two readings")
                                 : "Cp and Cpk need a spread; the standard deviation is 0",
                           {}, 0, 0});
    else {
        const double s = *r.StdDev;
        if (L && U) {
            // For example, lower 100, upper 160, mean 140 and s 5 give Cp = 60 / 30 = 2 and Cpk =
            // min(20, 40) / 15 ≈ 1.33.
            r.Cp = (*U - *L) / (6 * s);
            r.Cpk = std::min(*U - *r.Mean, *r.Mean - *L) / (3 * s);
        } else {
            // With one limit only, Cpk exists alone and is taken toward that side.
            r.Cpk = U ? (*U - *r.Mean) / (3 * s) : (*r.Mean - *L) / (3 * s);
            r.Notes.push_back({"limits", "Cp needs both tolerances", {}, 0, 0});
        }
    }
    return r;
}

AcceptanceResult Judge(const AcceptanceRule& rule, const AcceptanceInput& input)
{
    struct Judging {
        const AcceptanceInput& input;
        AcceptanceResult operator()(const Iso19840Rule& r) const { return JudgeIso19840(r, input); }
        AcceptanceResult operator()(const Imo9010Rule& r) const { return JudgeImo9010(r, input); }
        AcceptanceResult operator()(const SspcPa2Rule& r) const { return JudgeSspcPa2(r, input); }
        AcceptanceResult operator()(const CapabilityRule&) const { return JudgeCapability(input); }
    };
    // Dispatches on the rule kind. The capability judge ignores the rule and reads the tolerances
    // from the input.
    return std::visit(Judging{input}, rule);
}

std::vector<std::string> AcceptanceVerdictLines(const AcceptanceResult& result)
{
    const UnitText u{result.Unit};
    std::vector<std::string> lines;
    std::string first = "Acceptance: " + result.RuleName + " (" + result.Parameters + ") " + kDash + " ";
    // A Problem overrides the verdict, and no reasons or notes are printed with it.
    if (!result.Problem.empty()) {
        lines.push_back(first + "NOT APPLICABLE");
        lines.push_back("  " + result.Problem);
        return lines;
    }
    switch (result.Verdict) {
    case AcceptanceVerdict::Pass: first += "PASS"; break;
    case AcceptanceVerdict::Fail: first += "FAIL"; break;
    case AcceptanceVerdict::ReportOnly:
        first += "Cp " + AcceptanceNumber(result.Cp) + ", Cpk " + AcceptanceNumber(result.Cpk);
        break;
    }
    lines.push_back(first);
    // The mean line appears only for capability results with at least one reading.
    if (result.Verdict == AcceptanceVerdict::ReportOnly && result.Mean)
        lines.push_back("  mean " + u(*result.Mean) + ", standard deviation " +
                        (result.StdDev ? u(*result.StdDev) : kDash) + ", " +
                        std::to_string(result.Judged.size()) + " readings");
    // Reasons come first, then notes, then the sampling warning, each indented by two spaces.
    for (const AcceptanceReason& reason : result.Reasons) lines.push_back("  " + reason.Text);
    for (const AcceptanceReason& note : result.Notes) lines.push_back("  Note: " + note.Text);
    if (!result.SamplingWarning.empty())
        lines.push_back("  Warning: " + result.SamplingWarning);
    return lines;
}

}  // namespace kalmio
