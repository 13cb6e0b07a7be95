// The report of a project from the inspection archive: a cover (project, date range,
// inspectors, gauges with their certificate dates), the summary table of its batches, the
// trend of the batch means with their minimum and maximum, then each batch's own report as
// the PDF export draws it. QtGui only; a QGuiApplication must exist.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/files/FileWriter.h"
#include "core/report/ReportModel.h"

namespace kalmio::report {

struct ProjectBatchRow {
    std::string Date, Structure, Batch, Verdict;  // UTF-8
    std::int64_t Count = 0;
    double Minimum = 0, Maximum = 0, Mean = 0, StdDev = 0;
};

struct ProjectGauge {
    std::string Serial, Probe, CertificateDate;  // UTF-8
};

struct ProjectReportModel {
    std::string Project, Unit, MadeOn;  // UTF-8
    std::vector<std::string> Inspectors;
    std::vector<ProjectGauge> Gauges;
    std::vector<ProjectBatchRow> Rows;   // in date order
    std::vector<ReportModel> Batches;    // the batch reports, in the same order
};

FileResult WriteProjectReportPdf(const ProjectReportModel& model, const std::filesystem::path& path);

}  // namespace kalmio::report
