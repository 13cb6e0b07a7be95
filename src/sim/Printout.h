// The printout an emulated instrument sends: maker line, model line, date, optional
// tolerance lines, numbered readings and the closing word "End", with CR LF line ends.
#pragma once

#include <string>
#include <vector>

#include "core/serial/InstrumentFamily.h"

namespace kalmio::sim {

struct PrintoutOptions {
    long count = 10;             // generated readings when there is no readings file
    std::string readingsFile{};  // values, one value text per line
    std::string printoutFile{};  // sent byte for byte instead of a generated printout
    std::string unit{};          // unit as the wire carries it; empty = the family's own
    std::string low{};           // tolerance lines when not empty
    std::string high{};
    bool noEnd = false;          // leave out the closing "End"
};

// "ym" (µm) for the thickness gauges, "mm" for the QX families, the field unit of each
// FLUXIO.
std::string DefaultUnit(const InstrumentFamily& family);
// The model line: the menu caption without its accelerator, number and trailing blanks.
std::string ModelLine(const InstrumentFamily& family);
// `count` reproducible readings in the range usual for `unit`.
std::vector<std::string> GeneratedValues(long count, const std::string& unit);
// The printout of `values` (the files of `options` are not read).
std::string FormatPrintout(const InstrumentFamily& family, const std::vector<std::string>& values,
                           const PrintoutOptions& options);
// The printout `options` describe. On a file that cannot be read: empty, and `error` says so.
std::string BuildPrintout(const InstrumentFamily& family, const PrintoutOptions& options,
                          std::string& error);

// Bytes as a log line shows them: <CR>, <LF>, other control and 8-bit bytes as <hex>.
std::string Escaped(const std::string& bytes);

}  // namespace kalmio::sim
