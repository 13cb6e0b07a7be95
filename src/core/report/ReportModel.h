// Everything a printed report of a set shows, gathered from the set: the header fields,
// the statistics, the readings as rows and both charts as the chart steps draw them. The
// renderers (the PDF report) only lay this out; they decide nothing about the content.
// Texts are Windows-1252.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/acceptance/Acceptance.h"
#include "core/charts/ChartGraphs.h"
#include "core/data/MeasurementSet.h"
#include "core/report/ReadingRows.h"

namespace kalmio {

struct ReportField {
    std::string Label;
    std::string Value;
};

// One chart series as the chart steps filled it.
struct ChartSeriesPicture {
    std::string Name;
    ChartColour Colour = kChartBlue;
    std::vector<std::pair<double, double>> Points;  // line series
    std::vector<double> Values;                     // bar series: one bar per category
};

// A chart as the component holds it once the evaluation has finished.
struct ChartPicture {
    std::string Title, XAxisName, YAxisName;
    int AxisDecimals = 0;
    double IncrementVert = 1, IncrementHorz = 1;
    double XMin = 1, XMax = 1, YMin = 0, YMax = 1;
    std::vector<ChartSeriesPicture> Series;
    std::vector<std::string> Labels;  // bar categories, from 1
    bool Drawn = false;               // the finishing step switched drawing on
};

struct ReportModel {
    std::string SourceName;  // the evaluated file's name
    std::string MadeOn;      // when the report was made
    std::string Unit;
    std::vector<ReportField> Header;      // the eight header fields
    std::vector<ReportField> Statistics;  // count, min, max, mean, deviation, tolerances
    std::vector<ReadingRow> Rows;
    std::int64_t Below = 0, Above = 0;    // readings marked "<" and ">"
    ChartPicture Line, Bar;
    // The acceptance verdict and its reasons as AcceptanceVerdictLines writes them, when a
    // rule was chosen; empty otherwise (the report then has no acceptance section).
    std::vector<std::string> Acceptance;
};

// Local date and time as "YYYY-MM-DD HH:MM", the moment a report names as made.
std::string ReportTimestamp();

// Replays the chart steps over the rows (bar selection as in a main window of width factor
// `layoutFactor`) and gathers the rest from the set.
ReportModel BuildReport(const MeasurementSet& set, std::string sourceName, std::string madeOn,
                        double layoutFactor = 1.0);

// Judges the set's readings by `rule` and gives the report its acceptance section; the
// result, for a caller that needs the verdict itself.
AcceptanceResult AddAcceptance(ReportModel& model, const MeasurementSet& set, const AcceptanceRule& rule);

// The chart pictures alone, for rows of a set with `header`.
void DrawReportCharts(const ReportHeader& header, const std::vector<ReadingRow>& rows, double layoutFactor,
                      ChartPicture& line, ChartPicture& bar);

}  // namespace kalmio
