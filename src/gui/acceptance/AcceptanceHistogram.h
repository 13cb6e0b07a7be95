// The histogram of the Acceptance window: the judged readings counted in bins of equal
// width, the passing and the failing ones apart, over a range that also holds the lines
// drawn across it (NDFT, 80 % NDFT, the maximum), so that every line is in view.
#pragma once

#include <vector>

namespace kalmio::gui {

struct HistogramBins {
    double Low = 0, Width = 1;          // bin i covers [Low + i·Width, Low + (i+1)·Width)
    std::vector<int> Passing, Failing;  // readings per bin; the last bin holds its upper edge
};

// About √n bins, at least `fewest` and at most `most`; no bins without values.
HistogramBins MakeHistogram(const std::vector<double>& values, const std::vector<bool>& failing,
                            const std::vector<double>& marks, int fewest = 5, int most = 40);

}  // namespace kalmio::gui
