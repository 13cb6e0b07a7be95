// The chart steps the evaluation drives; the chart module implements them.
#pragma once

namespace kalmio {

struct MeasurementSet;

class ChartFeed {
public:
    virtual ~ChartFeed() = default;
    virtual void ResetCharts() = 0;
    // One accepted reading: (set.ReadingCount, set.CurrentValue).
    virtual void Linien_diagramm(const MeasurementSet& set) = 0;
    // End of an evaluation: tolerance lines, bar chart, drawing switched on.
    virtual void Zeichne_Toleranz(const MeasurementSet& set) = 0;
};

// For callers without charts (command-line evaluation).
class NullChartFeed final : public ChartFeed {
public:
    void ResetCharts() override {}
    void Linien_diagramm(const MeasurementSet&) override {}
    void Zeichne_Toleranz(const MeasurementSet&) override {}
};

}  // namespace kalmio
