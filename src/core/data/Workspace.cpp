#include "core/data/Workspace.h"

#include <algorithm>

#include "core/base/Encoding.h"
#include "core/data/MesFile.h"
#include "core/data/Numbers.h"
#include "core/data/SaveAsText.h"
#include "core/data/Statistics.h"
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

Workspace::Workspace(Host& host, WaitClock& clock, ChartFeed& charts, std::filesystem::path programFolder)
    : host_(host), clock_(clock), charts_(charts), programFolder_(std::move(programFolder))
{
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

void Workspace::TakeHeaderLines()
{
    parser_.HeaderChanged = 0;
    Formular_Texteingabe();
}

void Workspace::TakeParsedLine(std::optional<Reading>& reading)
{
    if (parser_.HeaderChanged) TakeHeaderLines();
    if (!reading) {
        parser_.CurrentLine.clear();
        return;
    }
    Reading& r = *reading;
    set_.CurrentValue = r.Value;
    Update_Statistic();
    charts_.Linien_diagramm(set_);
    parser_.TransferBuffer = ReadingLine(r.Number, r.ValueText, r.Unit, r.Substrate, r.ToleranceMark);
    parser_.CurrentLine.clear();
}

void Workspace::Evaluate_Line()
{
    std::optional<Reading> r = ParseReadingLine(parser_.CurrentLine, parser_, set_);
    TakeParsedLine(r);
    RefreshStatisticsText();
}

void Workspace::Detect_Unit() { DetectUnit(parser_.CurrentLine, parser_, set_); }

void Workspace::Parse_Line()
{
    // Whether the line is the next numbered reading was decided by the last Evaluate_Line.
    std::optional<Reading> r = ParseLine(parser_.CurrentLine, parser_, set_);
    if (parser_.HeaderChanged) TakeHeaderLines();
    if (r) {
        set_.CurrentValue = r->Value;
        Update_Statistic();
        charts_.Linien_diagramm(set_);
    }
}

void Workspace::Update_Statistic()
{
    AddReading(set_.Statistics, set_.ReadingCount, set_.CurrentValue);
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
    WriteStatisticsText(set_.Statistics, statsUnit_, statsTolMin_, statsTolMax_);
    host_.StatisticsChanged();
}

// ---------------------------------------------------------------- data window

void Workspace::stat1_Write()
{
    MeasurementSet& s = set_;
    ParserState& p = parser_;
    std::string text = std::move(p.TransferBuffer);
    text += CRLF;
    p.TransferBuffer.clear();
    // The rows go in one after the other from ListPosition; the evaluation text is built
    // from them once they are all there, in a string of exactly its size.
    const std::size_t firstRow = std::min(s.ListPosition, s.Lines.size());
    std::size_t rowsAdded = 0, rowBytes = 0;
    // At most one row a line: the list takes its room once instead of doubling (for lines
    // of a reading's length at least; a text of empty lines is no reason for room).
    const auto lineEnds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
    s.Lines.reserve(s.Lines.size() + std::min(lineEnds, text.size() / 8));

    // Lines end at CR or CR LF; a line feed without a carriage return stays in the line.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t cr = text.find('\r', start);
        if (cr == std::string::npos) cr = text.size();
        p.CurrentLine.clear();
        p.CurrentLine.reserve(cr - start + 1);
        p.CurrentLine += ' ';
        p.CurrentLine.append(text, start, cr - start);
        start = cr + 1;
        if (start < text.size() && text[start] == '\n') ++start;

        std::optional<Reading> reading = ParseReadingLine(p.CurrentLine, p, s);
        TakeParsedLine(reading);
        if (!p.TransferBuffer.empty()) {
            std::size_t at = std::min(s.ListPosition, s.Lines.size());
            rowBytes += p.TransferBuffer.size();
            ++rowsAdded;
            s.Lines.insert(s.Lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(p.TransferBuffer));
            ++s.ListPosition;
            p.TransferBuffer.clear();
        }
    }
    // The printout's text is not needed any more.
    std::string().swap(text);
    RefreshStatisticsText();
    host_.LinesChanged();

    std::string collected;
    collected.reserve(s.HeaderText.size() + 2 * CRLF.size() + s.Statistics.StatisticsText.size() + CRLF.size() +
                      rowBytes + rowsAdded * CRLF.size() + 2 * CRLF.size());
    collected += s.HeaderText;
    collected += CRLF + CRLF;
    collected += s.Statistics.StatisticsText;
    collected += CRLF;
    for (std::size_t i = firstRow; i < firstRow + rowsAdded && i < s.Lines.size(); ++i) {
        collected += s.Lines[i];
        collected += CRLF;
    }
    collected += CRLF + CRLF;
    evaluationText_ = std::move(collected);
    host_.ClipboardSetText(evaluationText_);
}

void Workspace::stat1_Refresh()
{
    parser_.TransferBuffer = RenumberedReadingLines(set_);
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
    ResetStatistics(set_.Statistics);
    statsDirty_ = false;
    set_.ReadingNumber = 0;
    set_.ReadingCount = 0;
    parser_.UnitPosition = 0;
    set_.ListPosition = 0;
    host_.StatisticsChanged();
}

void Workspace::Reevaluate()
{
    stat1_Refresh();
    Reset_Statistic();
    Auswerten();
}

bool Workspace::AppendReadingRow()
{
    if (parser_.TransferBuffer.empty()) return false;
    AppendOnlineRow(parser_.TransferBuffer);
    ++set_.ListPosition;
    return true;
}

void Workspace::CopyMeasurement(std::size_t index)
{
    if (index >= set_.Lines.size()) return;
    set_.InsertEnabled = true;
    set_.CopiedLine = set_.Lines[index];
    host_.MessageBox("Measurment copied !", "COPY", MsgIcon::None, MsgButtons::Ok);
    // The set itself is as it was: what is unsaved stays so, and nothing more.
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
    if (host_.MessageBox(kDeleteQuestion, kDeleteTitle, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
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
    const bool givenUp = set_.Modified;
    stat1_Delete();
    set_.Statistics.StatisticsText.clear();
    charts_.ResetCharts();
    set_.Modified = false;
    host_.StatisticsChanged();
    if (givenUp) saveObservers_.Notify(SaveEvent::GivenUp);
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
    return MesFileText(set_.MillimetreMode, set_.HeaderText, parser_.TransferBuffer);
}

FileResult Workspace::SaveRefreshed(const std::filesystem::path& path)
{
    // A faulty set (fewer than two readings) never replaces a file that is there already:
    // it may hold the readings of a whole inspection.
    std::error_code ec;
    if (set_.Lines.size() < 2 && std::filesystem::exists(path, ec)) {
        parser_.TransferBuffer.clear();
        FileResult refused;
        refused.error = "The file " + Utf8ToCp1252(path.string()) +
                        " was not replaced: the measurements hold fewer than two readings.";
        return refused;
    }
    FileResult r = WriteFileReplacing(path, MesFileContent());
    if (!r.ok) {
        parser_.TransferBuffer.clear();  // the lines are untouched; nothing is lost
        return r;
    }
    host_.ClipboardClear();
    Reset_Statistic();
    Auswerten();
    // The set shown is now that file: the windows name it, and so do the reports made of it.
    host_.SetFileToolTip(path.string());
    set_.Modified = false;
    saveObservers_.Notify(SaveEvent::Saved);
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
        parser_.TransferBuffer.clear();
    }
    host_.MenueFrei();
}

void Workspace::BeginOpen()
{
    host_.Close_Form();
    host_.MenueGesperrt();
    Reset_Statistic();
    set_.HeaderText.clear();
    parser_.CurrentLine.clear();
    parser_.TransferBuffer.clear();
    set_.MillimetreMode = false;
    // The set is emptied for the file's readings: whatever comes of the reading, nothing in
    // it is unsaved (the readings are the file's, or there are none). Whether the set shown
    // before was saved or given up has been settled by the question before.
    set_.Modified = false;
}

FileResult Workspace::ReadAndEvaluate(const std::filesystem::path& path, const std::function<void()>& beforeEvaluation)
{
    MesFileContents file;
    FileResult r = ReadMesFile(path, file);
    if (!r.ok) {
        parser_.TransferBuffer.clear();
        host_.HeaderChanged();
        return r;
    }
    set_.Header = std::move(file.Header);
    if (file.HasHeader) Formular_Texteingabe();
    if (file.MillimetreMode) set_.MillimetreMode = true;
    parser_.TransferBuffer = std::move(file.Lines);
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
    OpenChosenFile(*chosen);
}

void Workspace::OpenNamedFile(const std::filesystem::path& path)
{
    if (!ConfirmDiscard()) return;
    OpenChosenFile(path);
}

void Workspace::OpenChosenFile(const std::filesystem::path& path)
{
    BeginOpen();
    FileResult r = ReadAndEvaluate(path, {});
    if (!r.ok) host_.MessageBox(r.error, "", MsgIcon::Exclamation, MsgButtons::Ok);
    host_.MenueFrei();
}

}  // namespace kalmio
