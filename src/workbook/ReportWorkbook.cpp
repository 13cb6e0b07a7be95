#include "workbook/ReportWorkbook.h"

#include <xlsxwriter.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/Encoding.h"
#include "core/data/Numbers.h"
#include "core/report/Csv.h"

namespace kalmio {

namespace {

const char* const kReadingsSheet = "Readings";
const char* const kStatisticsSheet = "Statistics";
const char* const kChartSheet = "Line chart";

// The number of decimals a value text shows ("12.30" → 2), or nothing when the text is no
// plain decimal number (it then keeps the spreadsheet's general format).
std::optional<int> ShownDecimals(std::string_view text)
{
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    if (whole.empty() && fraction.empty()) return std::nullopt;
    for (const std::string_view part : {whole, fraction})
        for (const char c : part)
            if (c < '0' || c > '9') return std::nullopt;
    if (point != std::string_view::npos && fraction.empty()) return std::nullopt;
    return static_cast<int>(fraction.size());
}

// A statistics value as the report holds it, "9.00 µm" or "4": the number and its unit.
struct StatisticsValue {
    std::optional<double> Number;
    std::optional<int> Decimals;
    std::string Text, Unit;  // Text: the whole value when it is no number
};

StatisticsValue SplitStatisticsValue(const std::string& value)
{
    StatisticsValue v;
    const std::size_t blank = value.find(' ');
    const std::string number = value.substr(0, blank);
    v.Decimals = ShownDecimals(number);
    if (v.Decimals) v.Number = ReadPointNumber(number);
    if (v.Number && blank != std::string::npos) v.Unit = value.substr(blank + 1);
    if (!v.Number) v.Text = value;
    return v;
}

// One workbook being filled; what failed first is kept.
class Filler {
public:
    explicit Filler(lxw_workbook* book) : book_(book)
    {
        bold_ = workbook_add_format(book_);
        format_set_bold(bold_);
    }

    void Check(lxw_error e)
    {
        if (e != LXW_NO_ERROR && error_ == LXW_NO_ERROR) error_ = e;
    }
    lxw_error Error() const { return error_; }

    // The number format that shows `decimals` decimals, made once per count.
    lxw_format* Decimals(std::optional<int> decimals)
    {
        if (!decimals) return nullptr;
        lxw_format*& f = decimalFormats_[*decimals];
        if (!f) {
            f = workbook_add_format(book_);
            format_set_num_format(f, *decimals == 0 ? "0" : ("0." + std::string(static_cast<std::size_t>(*decimals), '0')).c_str());
        }
        return f;
    }

    void Text(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const std::string& cp1252, lxw_format* f = nullptr)
    {
        if (cp1252.empty() && !f) return;
        Check(worksheet_write_string(sheet, row, col, Cp1252ToUtf8(cp1252).c_str(), f));
    }
    void Number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, double value, lxw_format* f = nullptr)
    {
        Check(worksheet_write_number(sheet, row, col, value, f));
    }
    lxw_format* Bold() const { return bold_; }

private:
    lxw_workbook* book_;
    lxw_format* bold_ = nullptr;
    std::map<int, lxw_format*> decimalFormats_;
    lxw_error error_ = LXW_NO_ERROR;
};

void FillReadings(Filler& out, lxw_worksheet* sheet, const ReportModel& model)
{
    for (lxw_col_t c = 0; c < 5; ++c) out.Text(sheet, 0, c, kCsvColumns[c], out.Bold());
    lxw_row_t row = 1;
    // Each row is taken apart from its line as it is written: a large set is never held as rows.
    for (std::size_t i = 0; i < model.Rows.size(); ++i) {
        const ReadingRow r = model.Rows[i];
        out.Number(sheet, row, 0, static_cast<double>(r.Number));
        if (const auto decimals = ShownDecimals(r.ValueText))
            out.Number(sheet, row, 1, r.Value, out.Decimals(decimals));
        else
            out.Text(sheet, row, 1, r.ValueText);
        out.Text(sheet, row, 2, r.Unit);
        out.Text(sheet, row, 3, r.Substrate);
        out.Text(sheet, row, 4, r.Mark);
        ++row;
    }
    out.Check(worksheet_set_column(sheet, 0, 1, 10, nullptr));
    out.Check(worksheet_set_column(sheet, 2, 4, 11, nullptr));
    worksheet_freeze_panes(sheet, 1, 0);
    out.Check(worksheet_autofilter(sheet, 0, 0, static_cast<lxw_row_t>(model.Rows.size()), 4));
}

void FillStatistics(Filler& out, lxw_worksheet* sheet, const ReportModel& model)
{
    lxw_row_t row = 0;
    out.Text(sheet, row, 0, "Source");
    out.Text(sheet, row++, 1, model.SourceName);
    out.Text(sheet, row, 0, "Exported");
    out.Text(sheet, row++, 1, model.MadeOn);
    for (std::size_t i = 0; i < model.Header.size(); ++i) {
        const ReportField& f = model.Header[i];
        out.Text(sheet, row, 0, f.Label);
        // The two tolerances (the last fields) are numbers where they are; the other fields
        // stay texts as typed (a batch number "0815" keeps its zero).
        const bool tolerance = i + 2 >= model.Header.size();
        const std::optional<int> decimals = tolerance ? ShownDecimals(f.Value) : std::nullopt;
        if (decimals)
            out.Number(sheet, row++, 1, ReadPointNumber(f.Value), out.Decimals(decimals));
        else
            out.Text(sheet, row++, 1, f.Value);
    }
    ++row;
    for (const ReportField& f : model.Statistics) {
        out.Text(sheet, row, 0, f.Label);
        const StatisticsValue v = SplitStatisticsValue(f.Value);
        if (v.Number)
            out.Number(sheet, row, 1, *v.Number, out.Decimals(v.Decimals));
        else
            out.Text(sheet, row, 1, v.Text);
        out.Text(sheet, row++, 2, v.Unit);
    }
    if (!model.Acceptance.empty()) {
        ++row;
        // "Acceptance: RULE (PARAMETERS) — VERDICT", then its reasons indented by two blanks.
        std::string first = model.Acceptance.front();
        if (first.starts_with("Acceptance: ")) first.erase(0, 12);
        out.Text(sheet, row, 0, "Acceptance");
        out.Text(sheet, row++, 1, first);
        for (std::size_t i = 1; i < model.Acceptance.size(); ++i) {
            std::string_view line = model.Acceptance[i];
            while (line.starts_with(' ')) line.remove_prefix(1);
            out.Text(sheet, row++, 1, std::string(line));
        }
    }
    out.Check(worksheet_set_column(sheet, 0, 0, 22, nullptr));
    out.Check(worksheet_set_column(sheet, 1, 1, 24, nullptr));
    out.Check(worksheet_set_column(sheet, 2, 2, 8, nullptr));
}

void FillChart(Filler& out, lxw_workbook* book, lxw_chartsheet* sheet, const ReportModel& model)
{
    lxw_chart* chart = workbook_add_chart(book, LXW_CHART_LINE);
    if (!chart) {
        out.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    const std::string last = std::to_string(model.Rows.size() + 1);
    const std::string numbers = std::string("=") + kReadingsSheet + "!$A$2:$A$" + last;
    const std::string values = std::string("=") + kReadingsSheet + "!$B$2:$B$" + last;
    lxw_chart_series* series = chart_add_series(chart, numbers.c_str(), values.c_str());
    if (!series) {
        out.Check(LXW_ERROR_MEMORY_MALLOC_FAILED);
        return;
    }
    chart_series_set_name(series, (std::string("=") + kReadingsSheet + "!$B$1").c_str());
    if (!model.Line.Title.empty()) chart_title_set_name(chart, Cp1252ToUtf8(model.Line.Title).c_str());
    if (!model.Line.XAxisName.empty()) chart_axis_set_name(chart->x_axis, Cp1252ToUtf8(model.Line.XAxisName).c_str());
    if (!model.Line.YAxisName.empty()) chart_axis_set_name(chart->y_axis, Cp1252ToUtf8(model.Line.YAxisName).c_str());
    chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);
    out.Check(chartsheet_set_chart(sheet, chart));
}

std::string WriteWorkbook(const ReportModel& model, const std::filesystem::path& file)
{
    lxw_workbook* book = workbook_new(file.c_str());
    if (!book) return "the workbook could not be created";
    Filler out(book);
    lxw_worksheet* readings = workbook_add_worksheet(book, kReadingsSheet);
    lxw_worksheet* statistics = workbook_add_worksheet(book, kStatisticsSheet);
    lxw_chartsheet* chart = workbook_add_chartsheet(book, kChartSheet);
    if (!readings || !statistics || !chart) {
        lxw_workbook_free(book);
        return "the workbook could not be created";
    }
    FillReadings(out, readings, model);
    FillStatistics(out, statistics, model);
    FillChart(out, book, chart, model);
    worksheet_activate(readings);
    const lxw_error filled = out.Error();
    const lxw_error closed = workbook_close(book);  // writes the file and frees the workbook
    const lxw_error e = filled != LXW_NO_ERROR ? filled : closed;
    return e == LXW_NO_ERROR ? std::string() : std::string(lxw_strerror(e));
}

}  // namespace

FileResult WriteReportWorkbook(const ReportModel& model, const std::filesystem::path& path)
{
    if (model.Rows.size() > kWorkbookMaxReadings) {
        FileResult r;
        r.error = "The file " + Utf8ToCp1252(path.string()) + " could not be saved: a worksheet holds at most " +
                  std::to_string(kWorkbookMaxReadings) + " readings, the set has " + std::to_string(model.Rows.size()) + ".";
        return r;
    }
    return WriteFileReplacingWith(path, [&model](const std::filesystem::path& file) { return WriteWorkbook(model, file); });
}

}  // namespace kalmio
