/*
 * Counts readings into bins of equal width over a range widened to hold every finite mark, each
 * bin's count split into passing and failing by the parallel flags.
 */
#include "gui/acceptance/AcceptanceHistogram.h"

#include <algorithm>
#include <cmath>

namespace kalmio::gui {

HistogramBins MakeHistogram(const std::vector<double>& values, const std::vector<bool>& failing,
                            const std::vector<double>& marks, int fewest, int most)
{
    HistogramBins bins;
    if (values.empty()) return bins;
    double lo = values.front(), hi = values.front();
    for (double v : values) lo = std::min(lo, v), hi = std::max(hi, v);
    for (double m : marks)
        if (std::isfinite(m)) lo = std::min(lo, m), hi = std::max(hi, m);
    if (!(hi > lo)) {
        // All at one value: one bin-width either side.
        const double pad = std::max(std::abs(lo) * 0.05, 1e-3);
        lo -= pad, hi += pad;
    }
    // The bin count is ceil(√size) clamped to [fewest, max(fewest, most)], e.g. 50 values give
    // ceil(7.07) = 8 bins and 2 values give 5.
    const int n = std::clamp(int(std::ceil(std::sqrt(double(values.size())))), fewest, std::max(fewest, most));
    bins.Low = lo;
    bins.Width = (hi - lo) / n;
    bins.Passing.assign(std::size_t(n), 0);
    bins.Failing.assign(std::size_t(n), 0);
    for (std::size_t i = 0; i < values.size(); ++i) {
        // A value equal to hi gives index n, which the clamp puts into the last bin.
        const int k = std::clamp(int(std::floor((values[i] - lo) / bins.Width)), 0, n - 1);
        // Readings past the end of `failing` count as passing.
        ++(i < failing.size() && failing[i] ? bins.Failing : bins.Passing)[std::size_t(k)];
    }
    return bins;
}

}  // namespace kalmio::gui
