// Acceptance of a coating against the rule the contract names: ISO 19840 with its sampling
// plan, IMO PSPC "90/10", SSPC-PA 2, and the process capability Cp/Cpk. Pure functions of
// the readings of the set, in the unit they were read in (µm, mils or mm; the limits are
// given in that unit too).
//
// Exact edges: a reading at exactly a limit is on the limit's allowed side. Readings are
// decimal texts with a few decimals and limits are products such as 0.8 × NDFT, so the
// doubles compared may differ from the decimal figures in the last bits; two values count
// as equal when they differ by no more than 1e-9 of the larger (at least 1e-9 absolute).
// Shares ("not more than 20 % of the readings") are compared as count × 100 against
// percentage × n, the same way.
//
// All text is Windows-1252, as everywhere in core ("\xB5m", the dash "\x97").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/data/MeasurementSet.h"

namespace kalmio {

// ---- The rules and their parameters ----------------------------------------------------

enum class Roughness { None, Fine, Medium, Coarse };  // 0, 10, 25, 40 µm

struct Iso19840Rule {
    double Ndft = 0;
    std::optional<double> Maximum = std::nullopt;
    Roughness Rough = Roughness::None;
    std::optional<double> Area = std::nullopt;  // m², for the sampling plan
    double LowPercent = 80;      // every reading at least this % of NDFT
    double BandPercent = 20;     // at most this % of the readings from LowPercent up to below NDFT
};

struct Imo9010Rule {
    double Ndft = 0;
    double SharePercent = 90;  // at least this % of the readings at NDFT or above
    double LowPercent = 90;    // no reading below this % of NDFT
};

// A spot is the mean of at least this many gauge readings.
inline constexpr int kSspcMinimumSpotSize = 3;

struct SspcPa2Rule {
    double Minimum = 0;
    double Maximum = 0;
    int Level = 3;                // restriction level 1..5
    int SpotSize = 3;             // readings per spot (kSspcMinimumSpotSize or more)
    int SpotsPerArea = 5;
    double LowPercent = 80;       // spot means down to this % of the minimum (levels 3, 4, 5)
    double HighPercent = 120;     // spot means up to this % of the maximum (levels 2, 3)
    double WideHighPercent = 150; // spot means up to this % of the maximum (level 4)
};

// Cp/Cpk over the set's tolerances; reports only, no pass mark.
struct CapabilityRule {};

using AcceptanceRule = std::variant<Iso19840Rule, Imo9010Rule, SspcPa2Rule, CapabilityRule>;

// Reads the rule text of the command line and the settings:
//   iso19840:NDFT[:max=M][:rough=none|fine|medium|coarse][:area=A][:low=P][:band=P]
//   imo9010:NDFT[:share=P][:low=P]
//   sspc-pa2:MIN:MAX[:level=N][:spot=K][:low=P][:high=P][:high4=P]
//   cp
// Nothing, and `problem` set to one English sentence, when the text is not a valid rule.
std::optional<AcceptanceRule> ParseAcceptanceRule(std::string_view text, std::string& problem);
// The rule text that ParseAcceptanceRule reads back into the same rule (defaults left out).
std::string AcceptanceRuleText(const AcceptanceRule& rule);

// The roughness correction in the set's unit: 10/25/40 µm as they are, divided by 25.4 in
// mils (1 mil = 25.4 µm), by 1000 in mm. Nothing for a unit that is no thickness.
double RoughnessMicrons(Roughness r);
std::optional<double> RoughnessInUnit(Roughness r, std::string_view unit);

// ISO 19840's sampling plan: the least number of readings for an inspection area of
// `squareMetres` (> 0): up to 1 m² 5, 3 m² 10, 10 m² 15, 30 m² 20, 100 m² 30, then 10 more
// for every further 100 m² or part of it. The count is computed in 64 bits over at most
// kIso19840MaxArea (a larger area, or one that is no number, counts as that largest one),
// so that no area makes it wrap.
inline constexpr double kIso19840MaxArea = 1e9;  // m² (1000 km²): beyond any one inspection
std::int64_t Iso19840MinimumReadings(double squareMetres);

// ---- The readings judged ---------------------------------------------------------------

struct AcceptanceReading {
    std::int64_t Number = 0;  // as in the data window
    double Value = 0;         // as read
};

struct AcceptanceInput {
    std::vector<AcceptanceReading> Readings;
    std::string Unit;                     // "\xB5m", "mils", "mm", ...
    std::optional<double> Lower, Upper;   // the set's tolerances, where they are numbers
};

// The readings of the set's data-window lines (lines marked "DEL" left out), the unit of
// the first of them (the set's Unit when there is none) and the header's tolerances.
AcceptanceInput AcceptanceInputOf(const MeasurementSet& set);

// ---- The result ------------------------------------------------------------------------

enum class AcceptanceVerdict { Pass, Fail, ReportOnly };

// One reason for a FAIL, or a note that does not decide (an incomplete spot left out).
struct AcceptanceReason {
    std::string Check;                 // stable key: "mean", "low", "band", "max", "share",
                                       // "spot", "area", "count", "incomplete-spot"
    std::string Text;                  // one English sentence (Windows-1252)
    std::vector<std::size_t> Readings; // indices into AcceptanceResult::Judged
    double Limit = 0;                  // the limit the check compares with
    double By = 0;                     // how far beyond the limit (0 for counts and notes)
};

// A line a histogram draws across the readings, in the unit of Judged.
struct AcceptanceLine {
    std::string Label;  // "NDFT", "80 % NDFT", "max", "min", "spot low", ...
    double Value = 0;
};

struct AcceptanceResult {
    AcceptanceVerdict Verdict = AcceptanceVerdict::Fail;
    std::string RuleName;    // "ISO 19840", "IMO PSPC 90/10", "SSPC-PA 2", "Process capability"
    std::string Parameters;  // "NDFT 120 µm, max 250 µm, roughness fine (10 µm)"
    std::string Unit;
    // The values the rule compares: the readings less the roughness correction, in the
    // order of the input; the number of each reading is in Numbers.
    std::vector<double> Judged;
    std::vector<std::int64_t> Numbers;
    std::vector<bool> Failing;               // per reading: it, or its spot/area, fails
    std::vector<AcceptanceReason> Reasons;   // why it fails (empty on PASS)
    std::vector<AcceptanceReason> Notes;     // what was left out or assumed
    std::vector<AcceptanceLine> Lines;
    // ISO 19840 with an area: the plan's minimum; Warning set when the set holds fewer.
    std::optional<std::int64_t> RequiredReadings;
    std::string SamplingWarning;
    // Process capability; nothing stands for "—".
    std::optional<double> Mean, StdDev, Cp, Cpk;
    // Set when the rule cannot be applied to these readings (a roughness correction on
    // readings that are no thickness); then nothing else is judged.
    std::string Problem;
};

AcceptanceResult JudgeIso19840(const Iso19840Rule& rule, const AcceptanceInput& input);
AcceptanceResult JudgeImo9010(const Imo9010Rule& rule, const AcceptanceInput& input);
AcceptanceResult JudgeSspcPa2(const SspcPa2Rule& rule, const AcceptanceInput& input);
AcceptanceResult JudgeCapability(const AcceptanceInput& input);
AcceptanceResult Judge(const AcceptanceRule& rule, const AcceptanceInput& input);

// The verdict as text lines without line ends, for the command line and the report:
//   "Acceptance: ISO 19840 (NDFT 120 µm) — PASS"
//   "Acceptance: ISO 19840 (NDFT 120 µm, area 40 m²) — FAIL"
//   "  reading 7: 95 µm is below 80 % of NDFT (96 µm) by 1 µm"     one line per reason
//   "  Note: readings 19–20 do not fill a spot of 3 and are left out"
//   "  Warning: the sampling plan asks for 20 readings on 40 m²; the set holds 15"
//   "Acceptance: Process capability (lower 90 µm, upper 130 µm) — Cp 1.23, Cpk 0.98"
//   "Acceptance: ISO 19840 (...) — NOT APPLICABLE" and the problem, when Problem is set.
std::vector<std::string> AcceptanceVerdictLines(const AcceptanceResult& result);

// The figures as the texts write them: rounded to 3 decimals, no trailing zeros;
// "\x97" (—) for nothing.
std::string AcceptanceNumber(double value);
std::string AcceptanceNumber(const std::optional<double>& value);

}  // namespace kalmio
