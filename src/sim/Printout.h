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
// The reading values `options` name (its readings file, else `count` generated ones).
bool ReadingValues(const PrintoutOptions& options, const std::string& unit, std::vector<std::string>& values,
                   std::string& error);
// The printout `options` describe. On a file that cannot be read: empty, and `error` says so.
std::string BuildPrintout(const InstrumentFamily& family, const PrintoutOptions& options,
                          std::string& error);

// What an instrument sends in online measurement, piece by piece (one reading line, one
// deletion line, or one display frame of the KORA-2 QX each).
struct OnlineStreamOptions {
    long deleteEvery = 0;   // a deletion line after every N-th reading (0 = none)
    long smallEvery = 0;    // fluxio3: a value below the threshold after every N-th reading
    long stableFrames = 7;  // kora2-qx: frames per reading with the same value and state "10"
    long stallAfter = 0;    // kora2-qx: after N frames half a frame, then nothing (0 = never)
};
// Text instruments: each value as a line ("    125.4 ym FE" and CR LF; the KORA-1 ends its
// lines with two carriage returns); deletion lines "del". KORA-2 QX: after each line feed
// a 40-character frame with the state digits in columns 1 and 2 and the raw value (the
// reading times 10 in um, times 100 in mm) in columns 31 to 37: `stableFrames` frames of
// each value with state "10", then one frame with state "00".
std::vector<std::string> OnlineStream(const InstrumentFamily& family, const std::vector<std::string>& values,
                                      const std::string& unit, const OnlineStreamOptions& options);

// Bytes as a log line shows them: <CR>, <LF>, other control and 8-bit bytes as <hex>.
std::string Escaped(const std::string& bytes);

}  // namespace kalmio::sim
