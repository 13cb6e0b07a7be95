// A set's readings and statistics as an Excel workbook (.xlsx), written with libxlsxwriter:
//   "Readings"    number, value (a number cell shown with the data window's decimals), unit,
//                 substrate, tolerance mark; a header row that stays in view and filters
//   "Statistics"  the report header and the statistics as label / value (/ unit) rows, the
//                 acceptance verdict and its reasons when the report has them
//   "Line chart"  a chart sheet: the readings over their numbers
// It lays out what the ReportModel holds, as the PDF report does.
#pragma once

#include <cstddef>
#include <filesystem>

#include "core/files/FileWriter.h"
#include "core/report/ReportModel.h"

namespace kalmio {

// A worksheet's rows: the header row and this many readings at most.
inline constexpr std::size_t kWorkbookMaxReadings = 1048575;

// Writes the workbook through WriteFileReplacingWith: beside `path`, then renamed over it.
// A set with more readings than a sheet has rows is refused, and nothing is written.
FileResult WriteReportWorkbook(const ReportModel& model, const std::filesystem::path& path);

}  // namespace kalmio
