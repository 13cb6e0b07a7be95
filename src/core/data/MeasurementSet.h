// The one open measurement set and the texts that describe it.
// All text here is Windows-1252, one byte per character, as on the wire and in files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalmio {

// "µm" as Windows-1252 bytes.
inline const std::string kMicron = "\xB5m";
inline const std::string CRLF = "\r\n";

struct ReportHeader {
    std::string Customer;   // txtEingabe1
    std::string Titel;      // txtEingabe2
    std::string BatchNo;    // txtEingabe3
    std::string Inspector;  // txtEingabe4
    std::string Date;       // txtEingabe5
    std::string Company;    // txtEingabe6
    std::string TolMin;     // txtTolmin
    std::string TolMax;     // txtTolmax

    // Field i in table order 0..7 (Customer .. upper tolerance).
    std::string& Field(int i);
    const std::string& Field(int i) const;
    void Clear();
    bool operator==(const ReportHeader&) const = default;
};

// Labels of the header form, in field order.
extern const char* const kHeaderLabels[8];

struct StatisticsSummary {
    std::int64_t n = 0;      // readings folded in (the set's ReadingCount)
    double sum = 0;
    double mean = 0;         // sum / n
    double runningMean = 0;  // Welford's running mean (scaled by 2^-scale)
    double m2 = 0;           // sum of squared deviations from the running mean (scaled by 2^-2·scale)
    int scale = 0;           // 0, or the power of two the readings are scaled down by
    double minimum = 0;      // valid when n > 0
    double maximum = 0;      // valid when n > 0
    double stddev = 0;
    std::string MinText, MaxText, MeanText, StdDevText;
    std::string StatisticsText;  // what zeige_stat shows
};

struct MeasurementSet {
    std::vector<std::string> Lines;  // stat1Mess, in reading order
    std::string Unit;                // the unit in force (the parser keeps it up to date)
    ReportHeader Header;
    std::string HeaderText;
    StatisticsSummary Statistics;
    bool Modified = false;
    bool OnlineActive = false;
    bool MillimetreMode = false;
    std::string CopiedLine;
    bool InsertEnabled = false;       // "Insert Measurement" may be used
    std::int64_t ReadingNumber = 0;   // number of the last numbered line of the evaluation
    std::int64_t ReadingCount = 0;    // readings recognised (folded into the statistics)
    std::size_t ListPosition = 0;
    // The value of the last reading folded in: the line chart draws it as point
    // ReadingCount.
    double CurrentValue = 0;
    // The texts the parser works on (CurrentLine, TransferBuffer) and what it carries from
    // line to line are its own: Workspace::Parser().
};

}  // namespace kalmio
