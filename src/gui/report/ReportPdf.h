// The PDF report of a set: A4 pages with the report header, the statistics, the acceptance
// verdict when a rule was chosen, both charts as vector graphics and the readings table,
// each page numbered "Page n of m" and naming the evaluated file and the day the report was
// made. Built on QtGui alone (QPdfWriter, QPainter), so the program and kalmio-cli both use
// it; a QGuiApplication must exist.
#pragma once

#include <QByteArray>
#include <QPainter>
#include <filesystem>

#include "core/files/FileWriter.h"
#include "core/report/ReportModel.h"

namespace kalmio::report {

// The report's bytes.
QByteArray ReportPdfBytes(const ReportModel& model);

// Writes the report through WriteFileReplacing.
FileResult WriteReportPdf(const ReportModel& model, const std::filesystem::path& path);

// Draws the report's pages with `painter`, which paints on a QPdfWriter at the top of an
// empty page (the report of one batch inside a longer document). The pages are numbered
// within the report.
void DrawReportPages(QPainter& painter, const ReportModel& model);

// Number of pages the report takes.
int ReportPageCount(const ReportModel& model);

}  // namespace kalmio::report
