// What the archive keeps of an evaluated set: its header, statistics, readings and the
// measurement file's bytes, with the names it is filed under and the gauge's traceability.
// The command line and the window fill it alike.
#pragma once

#include <string>

#include "archive/Archive.h"
#include "core/data/MeasurementSet.h"
#include "core/data/Workspace.h"

namespace kalmio::archive {

// What the user gives beside the set (UTF-8); an empty name takes the default.
struct Filing {
    std::string Project;    // default: the header's Customer
    std::string Structure;  // default: the header's Title
    std::string Batch;      // default: the header's Batch No., else the file's name without extension
    std::string GaugeSerial, Probe, CertificateDate, FoilBefore, FoilAfter, Notes;
};

// The record of the evaluated `set` whose measurement file is `mesText` (the bytes Save as
// writes), read from `sourceName` ("printout" or "mes" as `family`), filed as `filing` says,
// stored by the user running the program now.
BatchRecord RecordOfSet(const MeasurementSet& set, std::string mesText, const std::string& sourceName,
                        const std::string& family, const Filing& filing);

// Opens a stored set's measurement file in `ws` as File -> Open opens a file (through a
// private temporary file, removed afterwards). False with `error` when that file cannot be
// written or read.
bool OpenStoredSet(Workspace& ws, const std::string& mesText, std::string& error);

// The name of the user running the program.
std::string UserName();

// "YYYY-MM-DD" exactly, a valid day.
bool IsIsoDay(const std::string& text);

}  // namespace kalmio::archive
