/*
 * Builds the data of a printed report from a measurement set: its reading rows, header fields,
 * statistics lines, tolerance counts and two charts. The charts are drawn by replaying each
 * reading through ChartSteps against recorder classes. These implement the line and bar graph
 * interfaces by writing into ChartPicture structures, with a SilentHost that answers every call
 * without showing anything. ReportRows finds the reading lines once and splits a line again each
 * time a row is read.
 */
#include "core/report/ReportModel.h"

#include <algorithm>
#include <ctime>
#include <deque>

#include "core/charts/ChartSteps.h"
#include "core/data/Host.h"

namespace kalmio {

namespace {

// The chart component as a recorder: what the steps set is kept for the renderer.
class RecordedSeries final : public LineSeries, public BarSeries {
public:
    explicit RecordedSeries(ChartSeriesPicture& p) : p_(p) {}
    // Each point and value the steps add lands in the one ChartSeriesPicture this series was made
    // for; ValuesClear empties only the values, not the points.
    void PointsAdd(double x, double y) override { p_.Points.emplace_back(x, y); }
    void ValuesAdd(double v) override { p_.Values.push_back(v); }
    void ValuesClear() override { p_.Values.clear(); }

private:
    ChartSeriesPicture& p_;
};

template <class Base>
class Recorder : public Base {
public:
    // The calls the two graph kinds share write fields of one ChartPicture, and Redraw reads back
    // what SetRedraw stored.
    explicit Recorder(ChartPicture& p) : p_(p) {}
    void SetRedraw(bool on) override { p_.Drawn = on; }
    bool Redraw() const override { return p_.Drawn; }
    void SetAxisDecimals(int d) override { p_.AxisDecimals = d; }
    void SetIncrementVert(double s) override { p_.IncrementVert = s; }
    void SetGraphTitle(const std::string& t) override { p_.Title = t; }
    std::string GraphTitle() const override { return p_.Title; }
    void SetYAxisName(const std::string& n) override { p_.YAxisName = n; }
    void SetXAxisName(const std::string& n) override { p_.XAxisName = n; }
    void SeriesClear() override
    {
        // Both deques are cleared together so that the n-th series keeps writing to the n-th
        // picture.
        series_.clear();
        pictures_.clear();
    }
    void Refresh() override {}

    // The series as the steps left them.
    void Finish() { p_.Series.assign(pictures_.begin(), pictures_.end()); }

protected:
    RecordedSeries& Add(const std::string& name, ChartColour colour)
    {
        // Deques keep their elements in place: the references the steps hold stay valid.
        pictures_.push_back({name, colour, {}, {}});
        // The series is built over the picture pushed just before it, so the two deques grow in
        // step.
        return series_.emplace_back(pictures_.back());
    }
    ChartPicture& p_;
    std::deque<ChartSeriesPicture> pictures_;
    std::deque<RecordedSeries> series_;
};

class LineRecorder final : public Recorder<LineGraph> {
public:
    using Recorder::Recorder;
    void SetIncrementHorz(double s) override { p_.IncrementHorz = s; }
    void SetRangeX(double min, double max) override { p_.XMin = min, p_.XMax = max; }
    void SetRangeY(double min, double max) override { p_.YMin = min, p_.YMax = max; }
    // Auto-ranging is ignored: the picture holds only ranges set explicitly.
    void SetAutoRange(bool) override {}
    LineSeries& SeriesAdd(const std::string& name, ChartColour colour) override { return Add(name, colour); }
};

class BarRecorder final : public Recorder<BarGraph> {
public:
    using Recorder::Recorder;
    void SetRangeY(int min, int max) override { p_.YMin = min, p_.YMax = max; }
    // The third argument is ignored; the series is recorded by name and colour only.
    BarSeries& SeriesAdd(const std::string& name, ChartColour colour, int) override { return Add(name, colour); }
    int LabelsCount() const override
    {
        // The label count is the longest series' value count; e.g. series of 3 and 5 values give
        // 5.
        std::size_t n = 0;
        for (const auto& s : pictures_) n = std::max(n, s.Values.size());
        return static_cast<int>(n);
    }
    void SetLabelText(int i, const std::string& text) override
    {
        // Label indexes are 1-based and anything below 1 is dropped. The list grows as needed:
        // SetLabelText(3, "x") on an empty list leaves two empty labels before "x".
        if (i < 1) return;
        if (p_.Labels.size() < static_cast<std::size_t>(i)) p_.Labels.resize(static_cast<std::size_t>(i));
        p_.Labels[static_cast<std::size_t>(i - 1)] = text;
    }
};

// The replay shows no message: a set too small for the charts leaves them undrawn.
class SilentHost final : public Host {
public:
    // Every message is answered Ok, every dialog with nothing, and Today is empty.
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgIcon, MsgButtons) override { return MsgAnswer::Ok; }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void ClipboardClear() override {}
    void ClipboardSetText(const std::string&) override {}
    void MenueGesperrt() override {}
    void MenueFrei() override {}
    void Open_Form() override {}
    void Close_Form() override {}
    std::string Today() override { return {}; }
};

// Strips leading blanks only, but trailing blanks, CR and LF.
std::string Trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return std::string(s);
}

// The statistics window's labels, as a report names them.
std::string StatisticsLabel(const std::string& label)
{
    if (label == "No:") return "Number of readings";
    if (label == "Min:") return "Minimum";
    if (label == "Max:") return "Maximum";
    if (label == "Mean:") return "Mean";
    if (label == "Std.Dev:") return "Standard deviation";
    if (label == "Tol.<:") return "Lower tolerance";
    if (label == "Tol.>:") return "Upper tolerance";
    // A label not in this list passes through unchanged.
    return label;
}

}  // namespace

std::string ReportTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    // The stamp is local time as year-month-day hours:minutes, no seconds; strftime's count sets
    // the string's length.
    const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return std::string(buf, n);
}

ReportRows::ReportRows(const std::vector<std::string>& lines) : lines_(&lines)
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (SplitReadingLine(lines[i])) lineOfRow_.push_back(i);
}

ReportRows ReportRows::Owning(std::vector<std::string> lines)
{
    // The lines sit on the heap behind the shared pointer, so the pointer taken by the constructor
    // stays valid when the returned ReportRows is moved or copied.
    auto kept = std::make_shared<const std::vector<std::string>>(std::move(lines));
    ReportRows rows(*kept);
    rows.owned_ = std::move(kept);
    return rows;
}

ReadingRow ReportRows::operator[](std::size_t row) const
{
    // A line found to be a reading when the rows were counted is one now.
    return SplitReadingLine((*lines_)[lineOfRow_[row]]).value_or(ReadingRow{});
}

void DrawReportCharts(const ReportHeader& header, const ReportRows& rows, double layoutFactor,
                      ChartPicture& line, ChartPicture& bar)
{
    // Both pictures are reset so that a reused picture keeps nothing of an earlier report.
    line = {};
    bar = {};
    LineRecorder lineGraph(line);
    BarRecorder barGraph(bar);
    SilentHost host;
    ChartState state;
    ChartSteps steps(host, state, lineGraph, barGraph);
    // The steps read the layout factor through this source; here it always returns the caller's
    // value.
    steps.SetLayoutFactorSource([layoutFactor] { return layoutFactor; });
    MeasurementSet replay;
    replay.Header = header;
    steps.ResetCharts();
    // Each row is replayed as the latest reading: the replay's number and count are set to the
    // row's own number, not its position, before Linien_diagramm draws it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ReadingRow row = rows[i];
        replay.Unit = row.Unit;
        replay.ReadingNumber = replay.ReadingCount = row.Number;
        replay.CurrentValue = row.Value;
        steps.Linien_diagramm(replay);
    }
    // The tolerance is drawn once, after all readings, with the last row's unit and values still
    // in the replay.
    steps.Zeichne_Toleranz(replay);
    // The recorded series are copied into the pictures only now, after the steps have finished.
    lineGraph.Finish();
    barGraph.Finish();
}

ReportModel BuildReport(const MeasurementSet& set, std::string sourceName, std::string madeOn, double layoutFactor)
{
    ReportModel m;
    m.SourceName = std::move(sourceName);
    m.MadeOn = std::move(madeOn);
    m.Rows = ReportRows(set.Lines);
    // The report's unit is the last reading's unit, or the set's unit when there is no reading.
    m.Unit = m.Rows.empty() ? set.Unit : m.Rows[m.Rows.size() - 1].Unit;
    static const char* const kFieldNames[8] = {"Customer", "Title",   "Batch No.",       "Inspector",
                                               "Date",     "Company", "Lower tolerance", "Upper tolerance"};
    // The names match the header's fields by index, 0 to 7.
    for (int i = 0; i < 8; ++i) m.Header.push_back({kFieldNames[i], set.Header.Field(i)});

    // The statistics window's text, line by line: label, value and unit.
    const std::string& text = set.Statistics.StatisticsText;
    // The statistics text is split at CR LF. After a last line without CR LF, pos passes the end
    // and the loop stops.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 2;
        const std::size_t colon = line.find(':');
        // Lines without a colon are skipped. For "Mean:  12.3 µm" the label looked up is "Mean:"
        // and the value is "12.3 µm".
        if (colon == std::string_view::npos) continue;
        m.Statistics.push_back({StatisticsLabel(Trimmed(line.substr(0, colon + 1))), Trimmed(line.substr(colon + 1))});
    }
    for (std::size_t i = 0; i < m.Rows.size(); ++i) {
        const ReadingRow r = m.Rows[i];
        // Below and Above count the rows whose tolerance mark is '<' or '>'.
        if (r.Mark == "<") ++m.Below;
        if (r.Mark == ">") ++m.Above;
    }
    DrawReportCharts(set.Header, m.Rows, layoutFactor, m.Line, m.Bar);
    return m;
}

AcceptanceResult AddAcceptance(ReportModel& model, const MeasurementSet& set, const AcceptanceRule& rule)
{
    AcceptanceResult result = Judge(rule, AcceptanceInputOf(set));
    // The verdict lines go into the model; the result itself is returned to the caller.
    model.Acceptance = AcceptanceVerdictLines(result);
    return result;
}

}  // namespace kalmio
