// The statistics of a set: running values folded in reading by reading, and the text of
// the statistics window written from them.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/data/MeasurementSet.h"

namespace kalmio {

// Folds reading `x` into `st`; `n` is the number of readings including this one. Every
// finite set of readings gives finite statistics: the mean is sum / n while that sum is
// finite, and the spread is accumulated (Welford) on readings scaled down by a power of
// two once one of them is too large to be squared.
void AddReading(StatisticsSummary& st, std::int64_t n, double x);

// Start values before an evaluation; the four display texts stay.
void ResetStatistics(StatisticsSummary& st);

// Writes the four display texts and StatisticsText (empty below two readings), with the
// unit and the header's tolerance texts of the last reading.
void WriteStatisticsText(StatisticsSummary& st, std::string_view unit, std::string_view tolMin,
                         std::string_view tolMax);

// Whether `line` is one of the lines WriteStatisticsText writes (by its label): the block
// whose values stand in columns of blanks, which a printout sets in a fixed-width font.
bool IsStatisticsLine(std::string_view line);

}  // namespace kalmio
