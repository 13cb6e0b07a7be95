#include "core/data/Workspace.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "core/data/Encoding.h"
#include "core/data/Numbers.h"
#include "core/files/FileWriter.h"

namespace kalmio {

const char* const kHeaderLabels[8] = {"Customer :", "Titel    :", "Batch No.:", "Inspector:",
                                      "Date     :", "Company  :", "Tolerance < :", "Tolerance > :"};

std::string& ReportHeader::Field(int i)
{
    std::string* fields[8] = {&Customer, &Titel, &BatchNo, &Inspector, &Date, &Company, &TolMin, &TolMax};
    return *fields[i];
}

const std::string& ReportHeader::Field(int i) const { return const_cast<ReportHeader*>(this)->Field(i); }

void ReportHeader::Clear()
{
    for (int i = 0; i < 8; ++i) Field(i).clear();
}

namespace {

bool Contains(const std::string& s, std::string_view what) { return s.find(what) != std::string::npos; }

// 1-based Mid$ of a line: `count` characters from position `start`.
std::string Mid(const std::string& s, std::size_t start, std::size_t count)
{
    if (start < 1 || start > s.size()) return {};
    return s.substr(start - 1, count);
}

std::string TrimBlanks(const std::string& s)
{
    std::size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    std::size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

// Value of one of the program's own value texts.
double ValueOf(const std::string& text) { return ReadPointNumber(text); }

struct UnitEntry {
    std::string_view search;
    std::string_view unit;
};

// Searched in this order; the first one found decides.
const UnitEntry kUnitTable[] = {
    {"\xB5m", "\xB5m"}, {"ym", "\xB5m"},   {"mils", "mils"}, {"mm", "mm"},   {"MM", "mm"},
    {"A/cm", "A/cm"},   {"Oe", "Oe(G)"},   {"mT", "mT"},     {"kA/m", "kA/m"}, {"G", "Oe(G)"}};

// Unit texts that keep a data-window line when the lines are turned back into text.
const std::string_view kLineUnits[] = {"\xB5m", "mils", "mm", "A/cm", "Oe(G)", "kA/m", "mT"};

std::string NumberPattern(std::int64_t n) { return " " + std::to_string(n) + ":"; }

std::string StatText(double v)
{
    return FormatFixed(v, v >= 100 ? 1 : 2).substr(0, 8);
}


}  // namespace

std::optional<double> Workspace::CachedNumber::Read(const std::string& t)
{
    if (!valid || t != text) {
        text = t;
        value = ReadOwnNumber(t);
        valid = true;
    }
    return value;
}

Workspace::Workspace(Host& host, WaitClock& clock, ChartFeed& charts, std::filesystem::path programFolder)
    : host_(host), clock_(clock), charts_(charts), programFolder_(std::move(programFolder))
{
}

std::string Workspace::ReadingLine(std::int64_t number, const std::string& valueText,
                                       const std::string& unit, const std::string& substrate,
                                       const std::string& toleranceMark)
{
    std::string line = std::to_string(number);
    line += ": ";
    line += valueText;
    line += ' ';
    line += unit;
    line += substrate;
    line += toleranceMark;
    return line;
}

// ---------------------------------------------------------------- evaluation

void Workspace::Auswerten()
{
    host_.Close_Form();
    host_.MenueGesperrt();
    stat1_Delete();
    stat1_Write();
    charts_.Zeichne_Toleranz(set_);
    if (set_.Header.Date.empty()) set_.Header.Date = host_.Today();
    host_.HeaderChanged();
    if (set_.OnlineActive) {
        host_.Open_Form();
    } else if (set_.Lines.size() < 2) {
        host_.MessageBox("The read-in data is faulty !", "Data conversion error !", MsgIcon::Exclamation,
                         MsgButtons::Ok);
        host_.Close_Form();
    } else {
        host_.Open_Form();
    }
    host_.MenueFrei();
    clock_.DoEvents();
}

void Workspace::Evaluate_Line()
{
    EvaluateLineQuiet();
    RefreshStatisticsText();
}

void Workspace::EvaluateLineQuiet()
{
    MeasurementSet& s = set_;
    numbered_ = Contains(s.CurrentLine, NumberPattern(s.ReadingNumber + 1));
    if (numbered_) ++s.ReadingNumber;
    Detect_Unit();
    Parse_Line();
    std::string substrate;
    if (Contains(s.CurrentLine, "NFE"))
        substrate = " NFE";
    else if (Contains(s.CurrentLine, "FE"))
        substrate = "  FE";
    if (!s.ValueText.empty() && numbered_)
        s.TransferBuffer = ReadingLine(s.ReadingNumber, s.ValueText, s.Unit, substrate, s.ToleranceMark);
    s.CurrentLine.clear();
}

void Workspace::Detect_Unit()
{
    for (const UnitEntry& e : kUnitTable) {
        std::size_t pos = set_.CurrentLine.find(e.search);
        if (pos != std::string::npos) {
            set_.Unit = e.unit;
            set_.UnitPosition = pos + 1;
            return;
        }
    }
}

void Workspace::Parse_Line()
{
    MeasurementSet& s = set_;
    const std::string& line = s.CurrentLine;
    s.ValueText.clear();

    if (Contains(line, "Date :")) {
        s.Header.Date = TrimBlanks(Mid(line, 9, 12));
        Formular_Texteingabe();
    }
    auto tolerance = [&](std::string& field) {
        std::string t = DecimalText(ReadPointNumber(Mid(line, 9, 20)));
        field = t == "0" ? std::string() : t;
        Formular_Texteingabe();
    };
    if (Contains(line, "Low  :")) tolerance(s.Header.TolMin);
    if (Contains(line, "High :")) tolerance(s.Header.TolMax);
    if (Contains(line, "HOLTAR-SENSOR")) s.UnitPosition = 0;

    // Only the next numbered reading is a reading.
    if (!numbered_ || s.UnitPosition <= 5) return;

    std::size_t colon = line.find(':');
    s.ValueText = line.substr(colon + 1, 20);
    if (s.ValueText == "0") s.ValueText.clear();

    const bool thickness = s.Unit == "mm" || s.Unit == kMicron || s.Unit == "mils";
    if (thickness && Contains(s.ValueText, "-")) s.ValueText = "0.0";

    s.ValueText = DecimalText(std::fabs(ReadPointNumber(s.ValueText)));
    if (s.ValueText == "0") s.ValueText = "0.0";

    if (s.Unit == "mT" || s.Unit == "kA/m") {
        double v = ValueOf(s.ValueText);
        if (v < 1000) {
            s.ValueText = FormatFixed(v, 2);
            double w = ValueOf(s.ValueText);
            if (w >= 100 && w < 1000) s.ValueText = FormatFixed(w, 1);
        }
    }
    if (thickness || s.Unit == "A/cm" || s.Unit == "G") {
        double v = ValueOf(s.ValueText);
        if (v < 100) s.ValueText = FormatFixed(v, 1);
    }
    if (!s.MillimetreMode && s.Unit == "mm") {
        double v = ValueOf(s.ValueText);
        if (RoundHalfEven(v) <= 660) {
            s.ValueText = DecimalText(v * 1000);
            s.Unit = kMicron;
        }
    }
    if (Contains(line, "K")) s.ValueText = DecimalText(ValueOf(s.ValueText) * 1000);

    if (s.ValueText == "0") s.ValueText = "0.0";
    s.CurrentValue = ValueOf(s.ValueText);
    ++s.ReadingCount;

    s.ToleranceMark.clear();
    if (auto lo = tolMin_.Read(s.Header.TolMin); lo && *lo > s.CurrentValue) s.ToleranceMark = "     <";
    if (auto hi = tolMax_.Read(s.Header.TolMax); hi && *hi < s.CurrentValue) s.ToleranceMark = "     >";

    Update_Statistic();
    charts_.Linien_diagramm(s);
}

void Workspace::Update_Statistic()
{
    StatisticsSummary& st = set_.Statistics;
    const double x = set_.CurrentValue;
    st.n = set_.ReadingCount;
    st.sum += x;
    // Welford's update: stable for large readings with a small spread.
    const double delta = x - st.runningMean;
    st.runningMean += delta / static_cast<double>(st.n);
    st.m2 += delta * (x - st.runningMean);
    if (st.n == 1 || x < st.minimum) st.minimum = x;
    if (st.n == 1 || x > st.maximum) st.maximum = x;
    if (st.n >= 2) {
        st.mean = st.sum / static_cast<double>(st.n);
        const double variance = st.m2 / static_cast<double>(st.n - 1);
        st.stddev = variance > 0 ? std::sqrt(variance) : 0;
    }
    // The text is written from these values once the caller wants it (RefreshStatisticsText).
    statsUnit_ = set_.Unit;
    statsTolMin_ = set_.Header.TolMin;
    statsTolMax_ = set_.Header.TolMax;
    statsDirty_ = true;
}

void Workspace::RefreshStatisticsText()
{
    if (!statsDirty_) return;
    statsDirty_ = false;
    StatisticsSummary& st = set_.Statistics;
    st.MinText = StatText(st.minimum);
    st.MaxText = StatText(st.maximum);
    std::string& t = st.StatisticsText;
    t.clear();
    if (st.n < 2) {
        host_.StatisticsChanged();
        return;
    }
    st.MeanText = StatText(st.mean);
    st.StdDevText = st.stddev > 100 ? FormatFixed(std::trunc(st.stddev), 1) : FormatFixed(st.stddev, 2).substr(0, 8);
    const std::string& u = statsUnit_;
    t += "No:        " + std::to_string(st.n) + CRLF;
    t += "Min:       " + st.MinText + " " + u + CRLF;
    t += "Max:      " + st.MaxText + " " + u + CRLF;
    t += "Mean:    " + st.MeanText + " " + u + CRLF;
    t += "Std.Dev:" + st.StdDevText + " " + u + CRLF;
    if (ReadOwnNumber(statsTolMin_)) t += "Tol.<:  " + statsTolMin_ + " " + u + CRLF;
    if (ReadOwnNumber(statsTolMax_)) t += "Tol.>:  " + statsTolMax_ + " " + u + CRLF;
    host_.StatisticsChanged();
}

// ---------------------------------------------------------------- data window

void Workspace::stat1_Write()
{
    MeasurementSet& s = set_;
    std::string text = std::move(s.TransferBuffer);
    text += CRLF;
    s.TransferBuffer.clear();
    // The reading lines are collected where the whole evaluation text is then built, so a
    // large set is copied as few times as possible.
    std::string collected;
    collected.reserve(text.size() + s.HeaderText.size() + 1024);

    // Lines end at CR or CR LF; a line feed without a carriage return stays in the line.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t cr = text.find('\r', start);
        if (cr == std::string::npos) cr = text.size();
        s.CurrentLine.clear();
        s.CurrentLine.reserve(cr - start + 1);
        s.CurrentLine += ' ';
        s.CurrentLine.append(text, start, cr - start);
        start = cr + 1;
        if (start < text.size() && text[start] == '\n') ++start;

        EvaluateLineQuiet();
        if (!s.TransferBuffer.empty()) {
            std::size_t at = std::min(s.ListPosition, s.Lines.size());
            collected += s.TransferBuffer;
            collected += CRLF;
            s.Lines.insert(s.Lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(s.TransferBuffer));
            ++s.ListPosition;
            s.TransferBuffer.clear();
        }
    }
    RefreshStatisticsText();
    host_.LinesChanged();

    std::string head = s.HeaderText;
    head += CRLF + CRLF;
    head += s.Statistics.StatisticsText;
    head += CRLF;
    collected.insert(0, head);
    collected += CRLF + CRLF;
    evaluationText_ = std::move(collected);
    host_.ClipboardSetText(evaluationText_);
}

void Workspace::stat1_Refresh()
{
    MeasurementSet& s = set_;
    s.TransferBuffer.clear();
    std::int64_t counter = 1;
    for (const std::string& line : s.Lines) {
        if (line.empty()) break;
        bool keep = false;
        for (std::string_view u : kLineUnits)
            if (Contains(line, u)) {
                keep = true;
                break;
            }
        if (!keep) continue;
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) colon = 0;
        s.TransferBuffer += std::to_string(counter++);
        s.TransferBuffer.append(line, colon, 20);
        s.TransferBuffer += CRLF;
    }
    host_.LinesChanged();
}

void Workspace::stat1_Delete()
{
    set_.Lines.clear();
    host_.LinesChanged();
}

void Workspace::Reset_Statistic()
{
    stat1_Delete();
    charts_.ResetCharts();
    StatisticsSummary& st = set_.Statistics;
    st.n = 0;
    st.sum = st.runningMean = st.m2 = 0;
    st.minimum = st.maximum = st.mean = st.stddev = 0;
    st.StatisticsText.clear();
    statsDirty_ = false;
    set_.ReadingNumber = 0;
    set_.ReadingCount = 0;
    set_.UnitPosition = 0;
    set_.ListPosition = 0;
    host_.StatisticsChanged();
}

void Workspace::Reevaluate()
{
    stat1_Refresh();
    Reset_Statistic();
    Auswerten();
}

void Workspace::CopyMeasurement(std::size_t index)
{
    if (index >= set_.Lines.size()) return;
    set_.InsertEnabled = true;
    set_.CopiedLine = set_.Lines[index];
    host_.MessageBox("Measurment copied !", "COPY", MsgIcon::None, MsgButtons::Ok);
    set_.Modified = true;
}

void Workspace::InsertMeasurement()
{
    if (!set_.InsertEnabled) return;
    set_.OnlineActive = false;
    std::size_t at = std::min(set_.ListPosition, set_.Lines.size());
    set_.Lines.insert(set_.Lines.begin() + static_cast<std::ptrdiff_t>(at), set_.CopiedLine);
    Reevaluate();
    host_.FocusDataWindow();
    set_.Modified = true;
}

void Workspace::DeleteMeasurement(std::size_t index)
{
    if (index >= set_.Lines.size()) return;
    if (host_.MessageBox("Do you really wish to delete this measurement ?", "DELETE", MsgIcon::Question,
                         MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    set_.InsertEnabled = true;
    set_.OnlineActive = false;
    set_.CopiedLine = set_.Lines[index];
    set_.Lines[index] = "DEL";
    host_.LinesChanged();
    clock_.Sleep(500);
    Reevaluate();
    set_.Modified = true;
    host_.FocusMainWindow();
}

bool Workspace::ConfirmDiscard()
{
    if (!set_.Modified) return true;
    switch (host_.MessageBox("Do you wish to save your measurements ?", "SAVE", MsgIcon::Question,
                             MsgButtons::YesNoCancel)) {
    case MsgAnswer::Yes:
        // Only a set that was saved may go; a cancelled or failed save keeps it.
        mnuSpeichern_Click();
        return !set_.Modified;
    case MsgAnswer::No:
        return true;
    default:
        return false;
    }
}

bool Workspace::UnloadDataWindow()
{
    if (!ConfirmDiscard()) return false;
    // The four result windows lose their contents; what was not saved is given up.
    stat1_Delete();
    set_.Statistics.StatisticsText.clear();
    charts_.ResetCharts();
    set_.Modified = false;
    host_.StatisticsChanged();
    return true;
}

// ---------------------------------------------------------------- report header

void Workspace::Formular_Texteingabe()
{
    std::string& t = set_.HeaderText;
    t.clear();
    for (int i = 0; i < 8; ++i) {
        t += kHeaderLabels[i];
        t += set_.Header.Field(i);
        t += CRLF;
    }
    t += CRLF + CRLF;
}

void Workspace::HeaderOK()
{
    if (!set_.Header.Customer.empty()) accepted_ = true;
    if (accepted_) Formular_Texteingabe();
    if (!set_.Lines.empty()) {
        set_.Header.TolMin = RewriteTolerance(set_.Header.TolMin);
        set_.Header.TolMax = RewriteTolerance(set_.Header.TolMax);
        set_.OnlineActive = false;
        Reevaluate();
        set_.Modified = true;
    }
    host_.HeaderChanged();
}

void Workspace::HeaderCancel() { accepted_ = false; }

// ---------------------------------------------------------------- measurement files

std::string Workspace::MesFileContent() const
{
    std::string out;
    out.reserve(set_.HeaderText.size() + set_.TransferBuffer.size() + 32);
    if (set_.MillimetreMode) out += "unit_mm" + CRLF + CRLF;
    out += set_.HeaderText;
    out += CRLF + CRLF + CRLF;
    out += set_.TransferBuffer;
    out += CRLF;
    return out;
}

FileResult Workspace::SaveRefreshed(const std::filesystem::path& path)
{
    FileResult r = WriteFileReplacing(path, MesFileContent());
    if (!r.ok) {
        set_.TransferBuffer.clear();  // the lines are untouched; nothing is lost
        return r;
    }
    host_.ClipboardClear();
    Reset_Statistic();
    Auswerten();
    set_.Modified = false;
    return r;
}

FileResult Workspace::SaveToFile(const std::filesystem::path& path)
{
    host_.MenueGesperrt();
    stat1_Refresh();
    FileResult r = SaveRefreshed(path);
    host_.MenueFrei();
    return r;
}

void Workspace::mnuSpeichern_Click()
{
    host_.MenueGesperrt();
    stat1_Refresh();
    FileDialogRequest request{kDataFilter, (programFolder_ / "mes").string(), ""};
    std::optional<std::string> chosen = host_.SaveFileDialog(request);
    if (chosen && !chosen->empty()) {
        FileResult r = SaveRefreshed(*chosen);
        if (!r.ok) host_.MessageBox(r.error, "SAVE", MsgIcon::Exclamation, MsgButtons::Ok);
    } else {
        set_.TransferBuffer.clear();
    }
    host_.MenueFrei();
}

bool Workspace::ReadMesFile(const std::filesystem::path& path, std::string& error)
{
    std::string data;
    FileResult read = ReadFileLimited(path, data);
    if (!read.ok) {
        error = std::move(read.error);
        return false;
    }
    set_.Header.Clear();

    // Lines end at CR LF, CR or LF.
    std::vector<std::string_view> lines;
    std::string_view all(data);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(all.substr(start));
            break;
        }
        lines.push_back(all.substr(start, end - start));
        start = end + ((all[end] == '\r' && end + 1 < all.size() && all[end + 1] == '\n') ? 2 : 1);
    }

    auto isHeaderBlock = [&](std::size_t i) {
        if (i + 8 > lines.size()) return false;
        for (int k = 0; k < 8; ++k)
            if (lines[i + static_cast<std::size_t>(k)].substr(0, std::strlen(kHeaderLabels[k])) != kHeaderLabels[k])
                return false;
        return true;
    };

    std::string& buffer = set_.TransferBuffer;
    buffer.reserve(data.size() + data.size() / 8);
    bool afterUnitLine = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        if (!afterUnitLine && line == "unit_mm") {
            set_.MillimetreMode = true;
            afterUnitLine = true;
            continue;
        }
        afterUnitLine = false;
        if (isHeaderBlock(i)) {
            for (int k = 0; k < 8; ++k)
                set_.Header.Field(k) = std::string(lines[i + static_cast<std::size_t>(k)].substr(std::strlen(kHeaderLabels[k])));
            Formular_Texteingabe();
            i += 7;
            continue;
        }
        if (line.empty()) continue;
        buffer += ' ';
        buffer += line;
        buffer += CRLF;
    }
    return true;
}

void Workspace::BeginOpen()
{
    host_.Close_Form();
    host_.MenueGesperrt();
    Reset_Statistic();
    set_.HeaderText.clear();
    set_.CurrentLine.clear();
    set_.TransferBuffer.clear();
    set_.MillimetreMode = false;
}

FileResult Workspace::ReadAndEvaluate(const std::filesystem::path& path, const std::function<void()>& beforeEvaluation)
{
    FileResult r;
    if (!ReadMesFile(path, r.error)) {
        set_.TransferBuffer.clear();
        host_.HeaderChanged();
        return r;
    }
    r.ok = true;
    if (beforeEvaluation) beforeEvaluation();
    Auswerten();
    host_.SetFileToolTip(path.string());
    clock_.DoEvents();
    return r;
}

FileResult Workspace::OpenFromFile(const std::filesystem::path& path, const std::function<void()>& beforeEvaluation)
{
    BeginOpen();
    FileResult r = ReadAndEvaluate(path, beforeEvaluation);
    host_.MenueFrei();
    return r;
}

void Workspace::mnuOpen_Click()
{
    // The set in the windows stays until a file has been chosen.
    if (!ConfirmDiscard()) return;
    FileDialogRequest request{kDataFilter, (programFolder_ / "mes").string(), ""};
    std::optional<std::string> chosen = host_.OpenFileDialog(request);
    if (!chosen || chosen->empty()) return;
    BeginOpen();
    FileResult r = ReadAndEvaluate(*chosen, {});
    if (!r.ok) host_.MessageBox(r.error, "", MsgIcon::Exclamation, MsgButtons::Ok);
    host_.MenueFrei();
}

}  // namespace kalmio
