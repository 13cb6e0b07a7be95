// The main window's operations on the measurement set: evaluation, editing of the
// lines, the report header and the measurement files.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/Observers.h"
#include "core/base/WaitClock.h"
#include "core/data/ChartFeed.h"
#include "core/data/Host.h"
#include "core/data/MeasurementSet.h"
#include "core/data/PrintoutParser.h"
#include "core/files/FileWriter.h"

namespace kalmio {

inline const char* const kDataFilter = "Data Files (*.mes)|*.mes|";

// What the observers of the saves (Workspace::ObserveSaves) are told.
enum class SaveEvent {
    Saved,    // the set was written to a file (Save as, Yes to a save question, SaveToFile)
    GivenUp,  // unsaved readings were given up: the data window was unloaded with No to
              // the save question
};

class Workspace {
public:
    Workspace(Host& host, WaitClock& clock, ChartFeed& charts, std::filesystem::path programFolder);

    // The set is read here and changed only through the operations below.
    const MeasurementSet& Set() const { return set_; }
    // The parser's state: the texts it works on (CurrentLine, TransferBuffer) and what it
    // carries from line to line. Read here, changed through the operations below.
    const ParserState& Parser() const { return parser_; }
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    // Header form state: set by OK with a customer, cleared by Cancel.
    bool Accepted() const { return accepted_; }

    // Changes of the set made by the transfers, the online runs, the header form and the
    // command-line tool; nothing outside the workspace writes the set's fields.
    void SetMillimetreMode(bool on) { set_.MillimetreMode = on; }
    void SetModified(bool on) { set_.Modified = on; }
    void SetOnlineActive(bool on) { set_.OnlineActive = on; }
    void SetHeaderField(int field, std::string text) { set_.Header.Field(field) = std::move(text); }
    void ClearUnit() { set_.Unit.clear(); }
    void ClearCurrentLine() { parser_.CurrentLine.clear(); }
    void ClearTransferBuffer() { parser_.TransferBuffer.clear(); }
    void AppendTransferText(std::string_view text) { parser_.TransferBuffer += text; }
    void SetTransferText(std::string text) { parser_.TransferBuffer = std::move(text); }
    // Removes the text after the last line end (CR, or CR LF) of TransferBuffer: a line a
    // reception cut off is not a reading. Without any CR the whole text is such a line.
    void DropUnfinishedLine()
    {
        std::string& t = parser_.TransferBuffer;
        std::size_t keep = t.rfind('\r');
        keep = keep == std::string::npos ? 0 : keep + 1;
        if (keep < t.size() && keep > 0 && t[keep] == '\n') ++keep;
        t.erase(keep);
    }
    // The line Evaluate_Line works on next (a live reading of an online run).
    void SetCurrentLine(std::string line) { parser_.CurrentLine = std::move(line); }

    // ---- online runs (WorkspaceOnline.cpp) ----------------------------------------------
    // The unit a KORA-2 QX display run reads in ("mm" or "µm").
    void SetOnlineUnit(std::string unit) { set_.Unit = std::move(unit); }
    // Writes a reading's row into the data window at ListPosition (a new last row) and
    // returns its index; ListPosition is raised by AdvanceListPosition once the reading
    // has been shown.
    std::size_t AppendOnlineRow(const std::string& row);
    void AdvanceListPosition() { ++set_.ListPosition; }
    // The tolerance overlay and the bar chart for the readings so far.
    void DrawTolerance() { charts_.Zeichne_Toleranz(set_); }
    // A deletion sent by the instrument: row `index` is kept for "Insert Measurement" and
    // replaced by "DELETE !" (it drops out when the set is evaluated again). False when
    // there is no such row.
    bool MarkOnlineDeletion(std::size_t index);
    // Puts `rows` (data-window rows of an interrupted run) into the data window and
    // evaluates them as an unsaved set in `unit` / millimetre mode.
    void RestoreOnlineRows(const std::vector<std::string>& rows, const std::string& unit, bool millimetreMode);
    // ---- end of the online runs ---------------------------------------------------------

    // Evaluation.
    void Auswerten();
    void Evaluate_Line();   // CurrentLine in; TransferBuffer = ReadingLine when a reading
    void Detect_Unit();
    void Parse_Line();
    void Update_Statistic();

    // Data window.
    void stat1_Write();
    void stat1_Refresh();
    void stat1_Delete();
    void Reset_Statistic();
    void Reevaluate();      // stat1_Refresh, Reset_Statistic, Auswerten
    // A reading taken live: writes the ReadingLine that Evaluate_Line left in TransferBuffer
    // into the list at ListPosition (the new last row), selects it and advances
    // ListPosition past it, as stat1_Write does for each line (so after the first row of
    // a run ListPosition is 1). The views add this one row (Host::LineAppended); nothing
    // is rebuilt, so the time does not grow with the set. TransferBuffer stays (the caller
    // still copies it). False, and nothing changed, when TransferBuffer is empty: the line
    // gave no reading.
    bool AppendReadingRow();
    // Observers of the set's saves (and of unsaved readings given up): any number, each
    // until its subscription ends. They run after the save has succeeded (a failed or
    // cancelled save tells nobody), after the evaluation that follows it. The journal of
    // the online runs goes this way once its readings are safe in a file.
    [[nodiscard]] Subscription ObserveSaves(std::function<void(SaveEvent)> observer)
    {
        return saveObservers_.Add(std::move(observer));
    }
    // The text the last evaluation placed on the clipboard.
    const std::string& EvaluationText() const { return evaluationText_; }
    // Popup-menu commands on list line `index`; an index outside the list does nothing.
    void CopyMeasurement(std::size_t index);
    void InsertMeasurement();
    void DeleteMeasurement(std::size_t index);
    // Before the set is discarded (Open, a transfer, an online run, closing the windows):
    // with unsaved changes, asks "Do you wish to save your measurements ?" with Yes / No /
    // Cancel. True when the set may go: nothing unsaved, No, or Yes and the save succeeded.
    bool ConfirmDiscard();
    // The data window is being unloaded (close box or program end): asks as ConfirmDiscard
    // does, then empties the windows. False (nothing changed) when the user cancelled.
    bool UnloadDataWindow();

    // Report header.
    void Formular_Texteingabe();
    void HeaderOK();
    void HeaderCancel();

    // Measurement files through the dialogs.
    void mnuSpeichern_Click();
    void mnuOpen_Click();
    // The same without dialogs, for a path the caller already has.
    FileResult SaveToFile(const std::filesystem::path& path);
    // `beforeEvaluation` runs after the file was read and before it is evaluated.
    FileResult OpenFromFile(const std::filesystem::path& path,
                            const std::function<void()>& beforeEvaluation = {});
    // The exact bytes Save as writes for the current set (after stat1_Refresh).
    std::string MesFileContent() const;

private:
    FileResult SaveRefreshed(const std::filesystem::path& path);  // after stat1_Refresh
    void BeginOpen();  // hides the results and empties the set before a file is read
    FileResult ReadAndEvaluate(const std::filesystem::path& path, const std::function<void()>& beforeEvaluation);
    // Takes over what the parser made of CurrentLine: the header text after a header line,
    // the reading (statistics, chart, TransferBuffer = its ReadingLine); CurrentLine is
    // emptied.
    void TakeParsedLine(std::optional<Reading>& reading);
    void TakeHeaderLines();
    void RefreshStatisticsText();    // writes the statistics text when readings came in

    Host& host_;
    WaitClock& clock_;
    ChartFeed& charts_;
    std::filesystem::path programFolder_;
    MeasurementSet set_;
    bool accepted_ = false;
    ParserState parser_;
    std::string evaluationText_;
    // What the statistics text is written with: the unit and tolerances of the last reading.
    bool statsDirty_ = false;
    std::string statsUnit_, statsTolMin_, statsTolMax_;
    ObserverList<SaveEvent> saveObservers_;
};

}  // namespace kalmio
