// The inspection archive: projects, their structures or areas, the batches stored under
// them and each batch's readings, on Qt SQL (an SQLite file or a PostgreSQL database, one
// schema for both). Every change is one transaction; every value goes in as a bound
// parameter. Text is UTF-8; the measurement file's bytes are kept as they are.
//
// An Archive is used on the thread that opened it (Qt SQL connections are per thread).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/Location.h"

namespace kalmio::archive {

// The schema this program writes. An archive with a lower version is brought up to it when
// opened; one with a higher version (made by a newer program) is refused and left as it is.
inline constexpr int kSchemaVersion = 2;

struct StoredReading {
    std::int64_t Number = 0;
    double Value = 0;
    std::string ValueText, Unit, Substrate, Mark;
};

struct BatchRecord {
    std::int64_t Id = 0;  // given by the archive
    std::string Project, Structure, Batch;
    // The set's header fields.
    std::string Customer, Title, BatchNo, Inspector, HeaderDate, Company, TolMin, TolMax;
    std::string Date;        // YYYY-MM-DD: the header's date when it is one, else the day stored
    std::string SourceName;  // the file the set came from
    std::string Family;      // "mes", or "printout" for an instrument printout
    std::string Unit;
    bool MillimetreMode = false;
    std::int64_t Count = 0;
    double Minimum = 0, Maximum = 0, Mean = 0, StdDev = 0;
    // Traceability of the gauge.
    std::string GaugeSerial, Probe, CertificateDate, FoilBefore, FoilAfter, Notes;
    std::string AcceptRule, Verdict;  // Verdict "pass", "fail" or "" (no rule)
    std::string StoredBy, StoredAt;   // StoredAt: YYYY-MM-DDTHH:MM:SSZ
    std::string ContentHash;          // SHA-256 of MesText, hex; set by Add
    std::string MesText;              // the measurement file's bytes (Windows-1252)
    std::vector<StoredReading> Readings;
};

// One row of `archive list` and of the browse window.
struct BatchSummary {
    std::int64_t Id = 0;
    std::string Date, Project, Structure, Batch, Inspector;
    std::int64_t Count = 0;
    double Mean = 0, Minimum = 0, Maximum = 0;
    std::string Verdict;
};

struct ListFilter {
    std::string Project;    // exact project name; empty: every project
    std::string Structure;  // exact structure name; empty: every structure
    std::string Search;     // found as literal text in project, structure, batch, inspector,
                            // customer, title, gauge, probe, notes, source name (any case)
    std::string Since, Until;  // YYYY-MM-DD, inclusive; empty: open
    std::string Verdict;       // "pass", "fail" or empty
};

struct AddOutcome {
    enum class Kind { Stored, Duplicate, Failed } Kind = Kind::Failed;
    std::int64_t Id = 0;  // the new batch, or the one it duplicates
    std::string Error;
};

// Asks for the database password when the server wants one and neither ~/.pgpass nor
// PGPASSWORD gave it. Returns nothing when the user gives up. The answer is used for this
// connection only and kept nowhere.
using PasswordPrompt = std::function<std::optional<std::string>(const std::string& database)>;

class Archive {
public:
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Opens (and creates or migrates) the archive. Nothing, with `error` naming the database
    // and the reason, when it cannot be reached, is of a newer schema, or cannot be migrated.
    // `schemaVersion` below kSchemaVersion leaves it at that version (for the tests of the
    // migration).
    static std::unique_ptr<Archive> Open(const Location& location, std::string& error,
                                         const PasswordPrompt& prompt = {},
                                         int schemaVersion = kSchemaVersion);

    const Location& Where() const { return location_; }
    int SchemaVersion() const { return version_; }

    // Stores the batch with its project and structure (made when new) in one transaction.
    // The same measurement file stored before is recognised by its content hash: Duplicate
    // with that batch's id, nothing stored.
    AddOutcome Add(BatchRecord record);
    // The batch with its readings and measurement file; nothing with `found` false when there
    // is no such batch, nothing with `error` set on a database error.
    std::optional<BatchRecord> Get(std::int64_t id, bool& found, std::string& error);
    bool Remove(std::int64_t id, bool& found, std::string& error);
    // Batches in date order (then id), filtered.
    bool List(const ListFilter& filter, std::vector<BatchSummary>& rows, std::string& error);
    // Project names in order; the structures of a project in order.
    bool Projects(std::vector<std::string>& names, std::string& error);
    bool Structures(const std::string& project, std::vector<std::string>& names, std::string& error);
    // Whether a batch with this content hash is stored (its id, or 0).
    bool FindHash(const std::string& hash, std::int64_t& id, std::string& error);
    // The last gauge, probe and certificate date stored for this instrument family.
    bool LastGauge(const std::string& family, BatchRecord& into, std::string& error);

private:
    struct Impl;
    explicit Archive(std::unique_ptr<Impl> impl, Location location, int version);
    std::unique_ptr<Impl> impl_;
    Location location_;
    int version_ = 0;
};

// SHA-256 of `bytes`, lower-case hex.
std::string ContentHash(const std::string& bytes);
// "DD.MM.YYYY", "DD/MM/YYYY", "YYYY-MM-DD" (also with one-digit day or month) as
// YYYY-MM-DD; empty when the text is no valid date.
std::string IsoDate(const std::string& text);

}  // namespace kalmio::archive
