// Everything a printed report of a set shows, gathered from the set: the header fields,
// the statistics, the readings as rows and both charts as the chart steps draw them. The
// renderers (the PDF report) only lay this out; they decide nothing about the content.
// Texts are Windows-1252.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/acceptance/Acceptance.h"
#include "core/charts/ChartGraphs.h"
#include "core/data/MeasurementSet.h"
#include "core/report/ReadingRows.h"

namespace kalmio {

// The readings table of a report: the set's reading lines, each taken apart into its row
// when the row is asked for (a page of the table at a time), so that the rows of a set of
// millions of readings are never all held at once. It refers to the set's lines: the set
// must live, unchanged, while the report is used — or the rows keep a copy of the lines
// (Owning), for reports drawn after their set has gone (the batches of a project report).
class ReportRows {
public:
    ReportRows() = default;
    explicit ReportRows(const std::vector<std::string>& lines);
    static ReportRows Owning(std::vector<std::string> lines);
    std::size_t size() const { return lineOfRow_.size(); }
    bool empty() const { return lineOfRow_.empty(); }
    ReadingRow operator[](std::size_t row) const;

private:
    const std::vector<std::string>* lines_ = nullptr;
    std::shared_ptr<const std::vector<std::string>> owned_;  // the lines, when the rows keep them
    std::vector<std::size_t> lineOfRow_;  // the line index of each reading row
};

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
    ReportRows Rows;
    std::int64_t Below = 0, Above = 0;    // readings marked "<" and ">"
    ChartPicture Line, Bar;
    // The acceptance verdict and its reasons as AcceptanceVerdictLines writes them, when a
    // rule was chosen; empty otherwise (the report then has no acceptance section).
    std::vector<std::string> Acceptance;
};

// Local date and time as "YYYY-MM-DD HH:MM", the moment a report names as made.
std::string ReportTimestamp();

// Replays the chart steps over the rows (bar selection as in a main window of width factor
// `layoutFactor`) and gathers the rest from the set. The model refers to the set's lines
// (see ReportRows).
ReportModel BuildReport(const MeasurementSet& set, std::string sourceName, std::string madeOn,
                        double layoutFactor = 1.0);

// Judges the set's readings by `rule` and gives the report its acceptance section; the
// result, for a caller that needs the verdict itself.
AcceptanceResult AddAcceptance(ReportModel& model, const MeasurementSet& set, const AcceptanceRule& rule);

// The chart pictures alone, for rows of a set with `header`.
void DrawReportCharts(const ReportHeader& header, const ReportRows& rows, double layoutFactor,
                      ChartPicture& line, ChartPicture& bar);

}  // namespace kalmio
