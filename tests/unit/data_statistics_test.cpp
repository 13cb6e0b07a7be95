// The running statistics stay finite and right for readings up to the largest doubles.
#include <gtest/gtest.h>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/data/Statistics.h"

using namespace kalmio;

namespace {

StatisticsSummary Fold(const std::vector<double>& values)
{
    StatisticsSummary st;
    std::int64_t n = 0;
    // The pre-increment hands AddReading a 1-based count that already includes the reading: 1 for
    // the first.
    for (double x : values) AddReading(st, ++n, x);
    return st;
}

}  // namespace

// The expected deviations divide by n - 1: {10, 20} gives sqrt(50) = 7.07. Pairs near 1e308 would
// overflow a plain sum of values or of squares.
TEST(Statistics, EveryFiniteSetGivesFiniteMeanAndDeviation)
{
    const double s2 = std::sqrt(2.0);
    const struct {
        std::vector<double> values;
        double mean, stddev;
    } cases[] = {
        {{10, 20}, 15, 7.0710678118654755},
        {{1e308, 1e308}, 1e308, 0},
        {{1e308, 0}, 5e307, 1e308 / s2},
        {{1e308, -1e308}, 0, 1e308 * s2},
        {{-1e308, 1e308, 1e308}, 1e308 / 3, 1e308 * 2 / std::sqrt(3.0)},
        {{DBL_MAX, DBL_MAX, DBL_MAX}, DBL_MAX, 0},
        {{1.7e308, 1.7e308, 0}, 1.7e308 * 2 / 3, 1.7e308 / std::sqrt(3.0)},
        {{5, 1e300, 1e308, 7}, (1e308 + 1e300 + 12) / 4, 4.9999999833333336e307},
        {{1e150, 3e150}, 2e150, 1e150 * s2},                  // scaled, the sum still finite
    };
    for (const auto& c : cases) {
        const StatisticsSummary st = Fold(c.values);
        ASSERT_TRUE(std::isfinite(st.mean) && std::isfinite(st.stddev)) << c.values[0];
        // The tolerance is relative, so a zero mean or deviation must match exactly.
        EXPECT_NEAR(st.mean, c.mean, std::fabs(c.mean) * 1e-14) << c.values[0];
        EXPECT_NEAR(st.stddev, c.stddev, c.stddev * 1e-14) << c.values[0];
        EXPECT_EQ(st.minimum, *std::min_element(c.values.begin(), c.values.end()));
        EXPECT_EQ(st.maximum, *std::max_element(c.values.begin(), c.values.end()));
    }
    // Beyond the largest double the deviation stops at it.
    EXPECT_EQ(Fold({-DBL_MAX, DBL_MAX}).stddev, DBL_MAX);
}

TEST(Statistics, TextsOfTheLargestReadings)
{
    StatisticsSummary st = Fold({1e308, 1e308});
    // WriteStatisticsText fills StatisticsText, MeanText and StdDevText of the summary in place.
    WriteStatisticsText(st, "U", "", "");
    EXPECT_EQ(st.StatisticsText, "No:        2\r\nMin:       10000000 U\r\nMax:      10000000 U\r\n"
                                 "Mean:    10000000 U\r\nStd.Dev:0.00 U\r\n");
    st = Fold({0, 1e308});
    WriteStatisticsText(st, "U", "", "");
    EXPECT_EQ(st.MeanText, "50000000");
    EXPECT_EQ(st.StdDevText.substr(0, 12), "707106781186");
    EXPECT_EQ(st.StdDevText.size(), 308u + 2u);  // the whole part, ".0"
}
