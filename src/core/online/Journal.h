// The journal of the online runs: every reading taken and every deletion is appended to a
// file in the program folder and handed to the system before it is shown, so that a crash
// or a kill of the program during a run loses nothing shown; it is put on the disk in
// groups (Sync), so that a power cut loses nothing shown more than 100 ms before. A
// journal whose run did not end is offered for restoring when the program starts next;
// restoring puts its readings into the workspace as an unsaved set. The session owns one
// (Session::OnlineJournal); the online runs and the restore at start-up use that one.
//
// Lifecycle:
//  - Begin: a run starts (after the open set may be discarded) — the journal is created
//    afresh, replacing an older one that could be read; one that could not is set aside
//    first, never truncated.
//  - Reading / Deletion: appended as they happen, before they are shown.
//  - SyncDue: the run puts what was appended on the disk at most once per 100 ms and
//    within 100 ms of the last reading shown; Sync at the end.
//  - End: the readings are safe — saved (Remove), or declined by the user (the journal
//    is kept, marked ended; a finished journal is not offered at start-up). A run whose
//    readings could not be saved leaves its journal unfinished: it is offered again.
//  - At start-up: FindUnfinished; the user is asked; RestoreUntilSaved (into the
//    workspace; the journal is then marked ended: the restored readings are an unsaved
//    set, kept by the save questions like those of a run that ended) or Remove (declined).
//  - Saving the set removes the journal: the online run observes the workspace's saves
//    while it exists, a restored journal until its set is saved or given up
//    (Workspace::ObserveSaves). A save that fails keeps it.
//
// One run at a time per program folder: a run holds the journal's lock (an exclusive
// flock on "online.journal.lock", which names the program holding it) from Begin until
// its readings are safe; a second run, of this or another program, is refused with a
// message naming the first. Whatever changes the journal file (Begin, the restore's end
// mark, Remove, setting it aside) does so only while holding the lock.
//
// File: "online.journal" in the program folder, Windows-1252 text with CR LF:
//   "KALMIO ONLINE JOURNAL 1"          first line
//   "U <unit>"  "M <0|1>"              unit of the run, millimetre mode
//   "R <row>"                          a reading's data-window row, as shown
//   "D <row>"                          a deletion marked that data-window row (0-based)
//   "E"                                the run ended in order
// A last line cut off by the crash (no CR LF) is ignored. The file is read as a stream,
// however long the run was. A journal that cannot be read whole (a damaged heading, lines
// that are no records, not a regular file, a symbolic link, a read error) is set aside as
// "online.journal.unreadable-<date>-<time>" and what could be read of it is offered.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/base/Observers.h"

namespace kalmio {

class Workspace;

inline constexpr const char* kJournalFileName = "online.journal";
inline constexpr const char* kJournalLockFileName = "online.journal.lock";
// The longest a reading shown waits for its sync, and the shortest time between two syncs.
inline constexpr int kJournalSyncIntervalMs = 100;

// What a journal holds, in the order of the run.
struct JournalContents {
    std::string Unit;
    bool MillimetreMode = false;
    // The rows still standing at the crash: each deletion has removed the row before it.
    std::vector<std::string> Rows;
    bool Ended = false;
    // Lines that are no records of a journal (passed over), and a journal that could not
    // be read to its end (what was read before is kept).
    std::size_t UnreadableLines = 0;
    bool ReadFailed = false;
    std::string ReadError;  // why it could not be read (Windows-1252)
    // Where FindUnfinished set the journal aside because it could not be read whole;
    // empty when it was read whole.
    std::filesystem::path SetAside;

    bool ReadWhole() const { return !ReadFailed && UnreadableLines == 0; }
    // Readings of a run that did not end: what the restore offers.
    bool HoldsUnfinishedRun() const { return !Ended && !Rows.empty(); }
};

class Journal {
public:
    explicit Journal(std::filesystem::path programFolder);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    static std::filesystem::path PathIn(const std::filesystem::path& programFolder);

    // Takes the journal's lock for this program (true at once when it holds it). False
    // when another run holds it: Error() names it ("... is in use by kalmio-cli, process
    // 4242 ...").
    bool Acquire();
    // Lets the lock go (the file is closed first).
    void Release();
    bool Held() const { return lockFd_ >= 0; }

    // Creates the journal afresh (a restored journal it replaces is no longer watched);
    // takes the lock. False (with the reason in Error()) when it cannot be written, or
    // another run holds it; the run goes on without it.
    bool Begin(const std::string& unit, bool millimetreMode);
    // Each appends one record and hands it to the system before returning (a crash or a
    // kill of the program loses nothing appended).
    bool Reading(const std::string& row);
    // A deletion marked data-window row `row` (0-based) "DELETE !".
    bool Deletion(std::size_t row);
    bool SetUnit(const std::string& unit, bool millimetreMode);
    // Puts what was appended on the disk now (a power cut loses nothing appended before).
    bool Sync();
    // The grouped sync of a run: puts what was appended on the disk when the last sync
    // is at least kJournalSyncIntervalMs old (`nowMs` on the run's clock); true when
    // nothing failed.
    bool SyncDue(std::int64_t nowMs);
    // Milliseconds until SyncDue will sync; -1 when nothing waits for the disk.
    int MsUntilSyncDue(std::int64_t nowMs) const;
    // The readings are safe (saved elsewhere, or declined): marked ended, closed, the lock
    // let go.
    bool End();
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& Error() const { return error_; }

    // How a sync reaches the disk (fdatasync); a test or a benchmark puts a slow disk here.
    std::function<int(int fd)> SyncFile;
    // Syncs so far (each call of SyncFile).
    std::int64_t Syncs() const { return syncs_; }

    // The journal's contents when one exists and it holds a run that did not end, or it
    // could not be read whole: then it has been set aside (SetAside) so that no run
    // replaces it, and the caller tells the user where it is. The caller holds the lock.
    static std::optional<JournalContents> FindUnfinished(const std::filesystem::path& programFolder);
    // Reads any journal (ended or not) as a stream; nothing when there is none.
    static std::optional<JournalContents> Read(const std::filesystem::path& programFolder);
    // The rows into the workspace as an unsaved set (evaluated as the data window's lines
    // are after an edit; the result windows are shown), and the journal marked ended (one
    // that was set aside stays as it is). False (nothing done) when no row survived.
    static bool Restore(Workspace& work, JournalContents contents);
    // Removes the journal (the set was saved, or the restore was declined), unless another
    // run holds it.
    static void Remove(const std::filesystem::path& programFolder);

    // Restore, and the journal kept until the restored set has been saved or given up
    // (the data window unloaded with No to the save question): then it is removed. A
    // save that fails, or a new set that replaces the restored one unsaved, keeps it.
    // False (nothing done) when no row survived.
    bool RestoreUntilSaved(Workspace& work, JournalContents contents);
    // Removes this journal's file (unless another run holds it now), ends the watch of a
    // restored set and lets the lock go.
    void Remove();

private:
    bool Append(const std::string& record);
    bool SyncNow();
    void CloseFile();
    void Failed(const std::string& what);

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    int lockFd_ = -1;
    bool written_ = false;  // the file was created by Begin and not yet ended or removed
    bool unsynced_ = false;
    bool everSynced_ = false;
    std::int64_t lastSyncMs_ = 0;
    std::int64_t syncs_ = 0;
    std::string error_;
    Subscription restoredSet_;  // the saves of a restored set, while it is unsaved
};

}  // namespace kalmio
