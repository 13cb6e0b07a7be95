// The journal of the online runs: every reading taken and every deletion is appended to a
// file in the program folder and flushed at once, so that a crash, a kill or a power cut
// during a run loses nothing. A journal whose run did not end is offered for restoring
// when the program starts next; restoring puts its readings into the workspace as an
// unsaved set. The session owns one (Session::OnlineJournal); the online runs and the
// restore at start-up use that one.
//
// Lifecycle:
//  - Begin: a run starts (after the open set may be discarded) — the journal is created
//    afresh, replacing an older one.
//  - Reading / Deletion: appended as they happen, before they are shown; put on the disk
//    (Sync) right after they are shown.
//  - End: the run ended in order (Escape, END, a stop); the journal is kept, marked ended,
//    until the set is saved (Remove) — a finished journal is not offered at start-up.
//  - At start-up: FindUnfinished; the user is asked; RestoreUntilSaved (into the
//    workspace; the journal is then marked ended: the restored readings are an unsaved
//    set, kept by the save questions like those of a run that ended) or Remove (declined).
//  - Saving the set removes the journal: the online run observes the workspace's saves
//    while it exists, a restored journal until its set is saved or given up
//    (Workspace::ObserveSaves). A save that fails keeps it.
//
// File: "online.journal" in the program folder, Windows-1252 text with CR LF:
//   "KALMIO ONLINE JOURNAL 1"          first line
//   "U <unit>"  "M <0|1>"              unit of the run, millimetre mode
//   "R <row>"                          a reading's data-window row, as shown
//   "D <row>"                          a deletion marked that data-window row (0-based)
//   "E"                                the run ended in order
// A last line cut off by the crash (no CR LF) is ignored.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Observers.h"

namespace kalmio {

class Workspace;

inline constexpr const char* kJournalFileName = "online.journal";

// What an unfinished journal holds, in the order of the run.
struct JournalContents {
    std::string Unit;
    bool MillimetreMode = false;
    // The rows still standing at the crash: each deletion has removed the row before it.
    std::vector<std::string> Rows;
    bool Ended = false;
};

class Journal {
public:
    explicit Journal(std::filesystem::path programFolder);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    static std::filesystem::path PathIn(const std::filesystem::path& programFolder);

    // Creates the journal afresh (a restored journal it replaces is no longer watched).
    // False (with the reason in Error()) when it cannot be written; the run goes on
    // without it.
    bool Begin(const std::string& unit, bool millimetreMode);
    // Each appends one record and hands it to the system before returning (a crash or a
    // kill of the program loses nothing appended).
    bool Reading(const std::string& row);
    // A deletion marked data-window row `row` (0-based) "DELETE !".
    bool Deletion(std::size_t row);
    bool SetUnit(const std::string& unit, bool millimetreMode);
    // Puts what was appended on the disk (a power cut loses nothing appended before). The
    // run calls it whenever no more input is waiting: the disk's pace delays no row, and a
    // burst of readings costs one sync.
    bool Sync();
    bool End();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Error() const { return error_; }

    // The journal's contents when one exists and its run did not end.
    static std::optional<JournalContents> FindUnfinished(const std::filesystem::path& programFolder);
    // Reads any journal (ended or not); nothing when there is none or it is not a journal.
    static std::optional<JournalContents> Read(const std::filesystem::path& programFolder);
    // The rows into the workspace as an unsaved set (evaluated as the data window's lines
    // are after an edit; the result windows are shown), and the journal marked ended.
    // False (nothing done) when no row survived.
    static bool Restore(Workspace& work, const JournalContents& contents);
    // Removes the journal (the set was saved, or the restore was declined).
    static void Remove(const std::filesystem::path& programFolder);

    // Restore, and the journal kept until the restored set has been saved or given up
    // (the data window unloaded with No to the save question): then it is removed. A
    // save that fails, or a new set that replaces the restored one unsaved, keeps it.
    // False (nothing done) when no row survived.
    bool RestoreUntilSaved(Workspace& work, const JournalContents& contents);
    // Removes this journal's file, and ends the watch of a restored set.
    void Remove();

private:
    bool Append(const std::string& record);
    void CloseFile();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool unsynced_ = false;
    std::string error_;
    Subscription restoredSet_;  // the saves of a restored set, while it is unsaved
};

}  // namespace kalmio
