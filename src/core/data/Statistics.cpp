#include "core/data/Statistics.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/data/Numbers.h"

namespace kalmio {

namespace {

// Readings up to 2^480 are accumulated as they are: their squared deviations, summed over
// any number of readings, stay far below the largest double. Larger ones switch the
// running mean and M2 to readings scaled by 2^-600 (exact: a power of two).
const double kLargestUnscaled = std::ldexp(1.0, 480);
constexpr int kScaleExponent = 600;
constexpr double kLargest = std::numeric_limits<double>::max();

std::string StatText(double v) { return FormatFixed(v, v >= 100 ? 1 : 2).substr(0, 8); }

double Finite(double v) { return std::isfinite(v) ? v : std::copysign(kLargest, v); }

}  // namespace

void AddReading(StatisticsSummary& st, std::int64_t n, double x)
{
    st.n = n;
    st.sum += x;
    if (st.scale == 0 && std::fabs(x) > kLargestUnscaled) {
        st.scale = kScaleExponent;
        st.runningMean = std::ldexp(st.runningMean, -kScaleExponent);
        st.m2 = std::ldexp(st.m2, -2 * kScaleExponent);
    }
    // Welford's update: stable for large readings with a small spread.
    const double xs = st.scale != 0 ? std::ldexp(x, -st.scale) : x;
    const double delta = xs - st.runningMean;
    st.runningMean += delta / static_cast<double>(n);
    st.m2 += delta * (xs - st.runningMean);
    if (n == 1 || x < st.minimum) st.minimum = x;
    if (n == 1 || x > st.maximum) st.maximum = x;
    if (n >= 2) {
        st.mean = st.sum / static_cast<double>(n);
        if (!std::isfinite(st.mean)) st.mean = Finite(std::ldexp(st.runningMean, st.scale));
        const double variance = st.m2 / static_cast<double>(n - 1);
        st.stddev = variance > 0 ? std::sqrt(variance) : 0;
        if (st.scale != 0) st.stddev = Finite(std::ldexp(st.stddev, st.scale));
    }
}

void ResetStatistics(StatisticsSummary& st)
{
    st.n = 0;
    st.sum = st.runningMean = st.m2 = 0;
    st.scale = 0;
    st.minimum = st.maximum = st.mean = st.stddev = 0;
    st.StatisticsText.clear();
}

namespace {
// The labels of the statistics lines, in their order, blanks included.
constexpr std::string_view kStatisticsLabels[] = {"No:        ", "Min:       ", "Max:      ", "Mean:    ",
                                                  "Std.Dev:",    "Tol.<:  ",    "Tol.>:  "};
}  // namespace

void WriteStatisticsText(StatisticsSummary& st, std::string_view unit, std::string_view tolMin,
                         std::string_view tolMax)
{
    st.MinText = StatText(st.minimum);
    st.MaxText = StatText(st.maximum);
    std::string& t = st.StatisticsText;
    t.clear();
    if (st.n < 2) return;
    st.MeanText = StatText(st.mean);
    st.StdDevText = st.stddev > 100 ? FormatFixed(std::trunc(st.stddev), 1) : FormatFixed(st.stddev, 2).substr(0, 8);
    auto line = [&](std::string_view label, std::string_view value) {
        t += label;
        t += value;
        t += ' ';
        t += unit;
        t += CRLF;
    };
    t += kStatisticsLabels[0];
    t += std::to_string(st.n);
    t += CRLF;
    line(kStatisticsLabels[1], st.MinText);
    line(kStatisticsLabels[2], st.MaxText);
    line(kStatisticsLabels[3], st.MeanText);
    line(kStatisticsLabels[4], st.StdDevText);
    if (ReadOwnNumber(tolMin)) line(kStatisticsLabels[5], tolMin);
    if (ReadOwnNumber(tolMax)) line(kStatisticsLabels[6], tolMax);
}

bool IsStatisticsLine(std::string_view line)
{
    for (std::string_view label : kStatisticsLabels)
        if (line.substr(0, label.size()) == label) return true;
    return false;
}

}  // namespace kalmio
