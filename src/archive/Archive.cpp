#include "archive/Archive.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <atomic>

namespace kalmio::archive {

namespace {

// Stores inspection batches in an SQLite file or a PostgreSQL database through Qt's SQL module,
// each opened archive on its own named connection. Open connects, reads the stored schema version,
// refuses archives of a newer schema and runs the pending migration steps; the other methods then
// use that connection through Impl's helpers, which adapt column types and transaction start to
// the database kind and bind every value. Add writes project, structure, batch, the file and its
// readings in one transaction keyed by a SHA-256 hash of the file text, so one file is stored
// once; Get, List and Remove then read and delete by batch id.
QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string S(const QString& text) { return text.toUtf8().toStdString(); }
std::string S(const QVariant& v) { return S(v.toString()); }

// The readings go in as multi-row inserts of this many rows per statement: few round trips
// to a server, and far below the parameter limits of both databases.
constexpr int kReadingsPerStatement = 200;

// The statements that bring an archive from version i to version i + 1. {ID} and {BLOB}
// stand for the two types the databases name differently.
const std::vector<std::vector<const char*>> kMigrations = {
    // 0 -> 1: the tables.
    {
        "CREATE TABLE archive_meta (key VARCHAR(64) PRIMARY KEY, value TEXT NOT NULL)",
        "CREATE TABLE projects (id {ID}, name TEXT NOT NULL UNIQUE)",
        "CREATE TABLE structures (id {ID}, project_id BIGINT NOT NULL REFERENCES projects (id),"
        " name TEXT NOT NULL, UNIQUE (project_id, name))",
        "CREATE TABLE batches (id {ID},"
        " structure_id BIGINT NOT NULL REFERENCES structures (id),"
        " batch TEXT NOT NULL, batch_date VARCHAR(10) NOT NULL,"
        " customer TEXT NOT NULL, title TEXT NOT NULL, batch_no TEXT NOT NULL, inspector TEXT NOT NULL,"
        " header_date TEXT NOT NULL, company TEXT NOT NULL, tol_min TEXT NOT NULL, tol_max TEXT NOT NULL,"
        " source_name TEXT NOT NULL, family TEXT NOT NULL, unit TEXT NOT NULL, mm_mode INTEGER NOT NULL,"
        " reading_count BIGINT NOT NULL, minimum DOUBLE PRECISION NOT NULL, maximum DOUBLE PRECISION NOT NULL,"
        " mean DOUBLE PRECISION NOT NULL, stddev DOUBLE PRECISION NOT NULL,"
        " gauge_serial TEXT NOT NULL, probe TEXT NOT NULL, certificate_date TEXT NOT NULL,"
        " foil_before TEXT NOT NULL, foil_after TEXT NOT NULL, notes TEXT NOT NULL,"
        " accept_rule TEXT NOT NULL, verdict VARCHAR(4) NOT NULL,"
        " stored_by TEXT NOT NULL, stored_at VARCHAR(20) NOT NULL,"
        " content_hash VARCHAR(64) NOT NULL UNIQUE)",
        "CREATE TABLE batch_files (batch_id BIGINT PRIMARY KEY REFERENCES batches (id), mes {BLOB} NOT NULL)",
        "CREATE TABLE readings (batch_id BIGINT NOT NULL REFERENCES batches (id), seq INTEGER NOT NULL,"
        " number BIGINT NOT NULL, value DOUBLE PRECISION NOT NULL, value_text TEXT NOT NULL,"
        " unit TEXT NOT NULL, substrate TEXT NOT NULL, mark TEXT NOT NULL, PRIMARY KEY (batch_id, seq))",
    },
    // 1 -> 2: the lookups of the list, the project tree and the gauge form.
    {
        "CREATE INDEX batches_by_date ON batches (batch_date, id)",
        "CREATE INDEX batches_by_structure ON batches (structure_id)",
        "CREATE INDEX batches_by_family ON batches (family, id)",
    },
};

// Migrate indexes kMigrations by the stored version, so the list needs one entry for each version
// below kSchemaVersion; raising the version means adding its statements there too.
static_assert(kSchemaVersion == 2, "every version has its migration");

// Gives each opened archive its own Qt connection name, as Qt keeps connections in one table per
// process by name; atomic so concurrent Opens still get different numbers.
std::atomic<int> connectionCounter{0};

}  // namespace

// name is the Qt connection name; sqlite picks the dialect used by Ddl, Begin, StoredVersion,
// Migrate and List.
struct Archive::Impl {
    QString name;
    bool sqlite = true;

    // The inner scope drops the local handle before removeDatabase, which Qt expects when a
    // connection is removed.
    ~Impl()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // Looks the connection up by name without opening it again.
    QSqlDatabase Db() const { return QSqlDatabase::database(name, false); }

    // Replaces every {ID} and {BLOB} marker with this database's type: on SQLite "id {ID}" becomes
    // "id INTEGER PRIMARY KEY AUTOINCREMENT", on PostgreSQL "id BIGSERIAL PRIMARY KEY".
    std::string Ddl(const char* statement) const
    {
        std::string s = statement;
        const auto replace = [&](const std::string& from, const std::string& to) {
            for (std::size_t p; (p = s.find(from)) != std::string::npos;) s.replace(p, from.size(), to);
        };
        replace("{ID}", sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT" : "BIGSERIAL PRIMARY KEY");
        replace("{BLOB}", sqlite ? "BLOB" : "BYTEA");
        return s;
    }

    // A statement without values (fixed text only).
    bool Exec(const std::string& sql, std::string& error) const
    {
        QSqlQuery q(Db());
        if (q.exec(Q(sql))) return true;
        error = S(q.lastError().text());
        return false;
    }

    bool Begin(std::string& error) const
    {
        // SQLite: take the write lock at once, so that two writers wait for each other in
        // the busy timeout instead of one failing when it upgrades a read lock.
        return Exec(sqlite ? "BEGIN IMMEDIATE" : "BEGIN", error);
    }
    bool Commit(std::string& error) const { return Exec("COMMIT", error); }
    // The rollback's own error is dropped: it runs only on paths that already report one.
    void Rollback() const
    {
        std::string ignored;
        Exec("ROLLBACK", ignored);
    }

    // `sql` with its values bound in order.
    bool Run(QSqlQuery& q, const char* sql, const std::vector<QVariant>& values, std::string& error) const
    {
        // Replaces q with a new query on this connection, so callers may reuse one query object
        // for several statements; forward-only since every caller reads its results once, in
        // order.
        q = QSqlQuery(Db());
        q.setForwardOnly(true);
        if (!q.prepare(QString::fromLatin1(sql))) {
            error = S(q.lastError().text());
            return false;
        }
        // Values bind to the ? markers by position, so their order must follow the statement text.
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec()) {
            error = S(q.lastError().text());
            return false;
        }
        return true;
    }

    // The id of the named row, made when new: INSERT .. ON CONFLICT DO NOTHING, then SELECT,
    // so that two programs making the same project at once both end with the one row.
    bool Ensure(const char* insert, const char* select, const std::vector<QVariant>& values, qint64& id,
                std::string& error) const
    {
        // Both statements get the same values in the same order, so the insert and the select must
        // take the same parameters.
        QSqlQuery q;
        if (!Run(q, insert, values, error)) return false;
        if (!Run(q, select, values, error)) return false;
        if (!q.next()) {
            error = "a row just written cannot be read back";
            return false;
        }
        id = q.value(0).toLongLong();
        return true;
    }

    // The schema version stored; 0 for an empty database; -1 (with `error`) for a database
    // that holds something else.
    int StoredVersion(std::string& error) const
    {
        // The table list decides the case: no archive_meta and no tables besides SQLite's own
        // sqlite_ ones is an empty database (0); other tables without archive_meta are refused;
        // otherwise the stored value must parse as an integer of at least 1.
        QSqlQuery q(Db());
        const char* tables = sqlite ? "SELECT name FROM sqlite_master WHERE type = 'table'"
                                    : "SELECT table_name FROM information_schema.tables"
                                      " WHERE table_schema = current_schema()";
        if (!q.exec(QString::fromLatin1(tables))) {
            error = S(q.lastError().text());
            return -1;
        }
        bool any = false, meta = false;
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (name == QLatin1String("archive_meta")) meta = true;
            if (!name.startsWith(QLatin1String("sqlite_"))) any = true;
        }
        if (!meta) {
            if (!any) return 0;
            error = "it holds other tables, not an inspection archive";
            return -1;
        }
        if (!q.exec(QStringLiteral("SELECT value FROM archive_meta WHERE key = 'schema_version'")) || !q.next()) {
            error = "its schema version cannot be read";
            return -1;
        }
        bool ok = false;
        const int version = q.value(0).toString().toInt(&ok);
        if (!ok || version < 1) {
            error = "its schema version cannot be read";
            return -1;
        }
        return version;
    }

    // Brings the archive from its version up to `target`, one transaction per step. Each step
    // reads the version again under the write lock: another program may have done it.
    bool Migrate(int target, int& version, std::string& error) const
    {
        while (version < target) {
            if (!Begin(error)) return false;
            // PostgreSQL's BEGIN takes no lock, so a transaction-level advisory lock on a fixed
            // key makes concurrent migrations of one database run one after the other; it is
            // released at COMMIT or ROLLBACK.
            if (!sqlite && !Exec("SELECT pg_advisory_xact_lock(731950118)", error)) {
                Rollback();
                return false;
            }
            const int now = StoredVersion(error);
            if (now < 0) {
                Rollback();
                return false;
            }
            if (now > version) {  // done meanwhile by another program
                Rollback();
                version = now;
                continue;
            }
            // From version 0 to target 2: the first pass runs kMigrations[0] and inserts
            // schema_version 1, the second runs kMigrations[1] and updates it to 2, each pass
            // committed on its own.
            for (const char* statement : kMigrations[static_cast<std::size_t>(version)]) {
                if (!Exec(Ddl(statement), error)) {
                    Rollback();
                    return false;
                }
            }
            QSqlQuery q;
            // The meta row exists only after step 0 has created archive_meta, hence INSERT on the
            // first step and UPDATE afterwards.
            const char* write = version == 0 ? "INSERT INTO archive_meta (key, value) VALUES ('schema_version', ?)"
                                             : "UPDATE archive_meta SET value = ? WHERE key = 'schema_version'";
            if (!Run(q, write, {QString::number(version + 1)}, error)) {
                Rollback();
                return false;
            }
            // Releases the prepared statement before COMMIT, so no open query is left on the
            // connection.
            q = QSqlQuery();
            if (!Commit(error)) {
                Rollback();
                return false;
            }
            ++version;
        }
        return true;
    }
};

Archive::Archive(std::unique_ptr<Impl> impl, Location location, int version)
    : impl_(std::move(impl)), location_(std::move(location)), version_(version)
{
}

// Defined here, where Impl is complete, so the unique_ptr can delete it.
Archive::~Archive() = default;

std::unique_ptr<Archive> Archive::Open(const Location& location, std::string& error, const PasswordPrompt& prompt,
                                       int schemaVersion)
{
    const std::string named = "The archive " + location.Display();
    auto impl = std::make_unique<Impl>();
    // Each Open registers a new connection name, so several archives, or the same one twice, can
    // be open at once.
    impl->name = QStringLiteral("kalmio-archive-%1").arg(++connectionCounter);
    impl->sqlite = location.kind == Location::Kind::Sqlite;
    {
        // An invalid handle means Qt has no driver of that name available.
        QSqlDatabase db = QSqlDatabase::addDatabase(impl->sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
                                                    impl->name);
        if (!db.isValid()) {
            error = named + " cannot be opened: Qt's " + (impl->sqlite ? "SQLite" : "PostgreSQL") +
                    " driver is not installed (" + (impl->sqlite ? "libqt6sql6-sqlite" : "libqt6sql6-psql") + ").";
            return nullptr;
        }
        if (impl->sqlite) {
            db.setDatabaseName(Q(location.path));
            // Two programs on one desk store at once: the second waits for the first.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        } else {
            if (!location.host.empty()) db.setHostName(Q(location.host));
            if (location.port > 0) db.setPort(location.port);
            if (!location.user.empty()) db.setUserName(Q(location.user));
            if (!location.database.empty()) db.setDatabaseName(Q(location.database));
            // emplace leaves a caller's own connect_timeout or application_name in place; the
            // options join as key=value pairs separated by ';' in key order.
            std::map<std::string, std::string> options = location.options;
            options.emplace("connect_timeout", "10");
            options.emplace("application_name", "kalmio");
            QString joined;
            for (const auto& [key, value] : options) {
                if (!joined.isEmpty()) joined += QLatin1Char(';');
                joined += Q(key) + QLatin1Char('=') + Q(value);
            }
            db.setConnectOptions(joined);
        }
        bool opened = db.open();
        // The password is asked for only on PostgreSQL, only when a prompt was given and the first
        // open failed with an error that mentions a password; the prompt may return nothing to
        // give up.
        if (!opened && !impl->sqlite && prompt &&
            db.lastError().text().contains(QLatin1String("password"), Qt::CaseInsensitive)) {
            if (std::optional<std::string> password = prompt(location.Display())) {
                db.setPassword(Q(*password));
                // Overwrites the characters of the prompt's copy once Qt has been handed its own.
                std::fill(password->begin(), password->end(), '\0');
                opened = db.open();
                // The connection is made; the password is not kept for a later one.
                db.setPassword(QString());
            }
        }
        if (!opened) {
            error = named + " cannot be reached: " + S(db.lastError().text().trimmed());
            return nullptr;
        }
    }
    std::string reason;
    int version = impl->StoredVersion(reason);
    if (version < 0) {
        error = named + " cannot be used: " + reason;
        return nullptr;
    }
    if (version > kSchemaVersion) {
        error = named + " was made by a newer version of KALMIO (archive version " + std::to_string(version) +
                ", this program knows up to " + std::to_string(kSchemaVersion) +
                "). It was left unchanged; use the newer program.";
        return nullptr;
    }
    if (impl->sqlite) {
        // Write-ahead log: readers never wait for a writer, and a writer waits in the busy
        // timeout for another. Only for an archive this program may change.
        QSqlQuery q(impl->Db());
        if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) ||
            !q.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
            error = named + " cannot be used: " + S(q.lastError().text());
            return nullptr;
        }
    }
    // schemaVersion lets a caller stop below the newest version; the target is capped at
    // kSchemaVersion, and version holds the reached one afterwards.
    if (!impl->Migrate(std::min(schemaVersion, kSchemaVersion), version, reason)) {
        error = named + " cannot be brought up to this version: " + reason;
        return nullptr;
    }
    return std::unique_ptr<Archive>(new Archive(std::move(impl), location, version));
}

AddOutcome Archive::Add(BatchRecord r)
{
    AddOutcome out;
    // The hash is always recomputed from MesText, so any ContentHash the caller set is replaced.
    r.ContentHash = ContentHash(r.MesText);
    std::string error;
    if (!impl_->Begin(error)) {
        out.Error = error;
        return out;
    }
    // Every failure after Begin goes through here, so the transaction is rolled back and the
    // outcome marked Failed.
    const auto fail = [&](const std::string& e) {
        impl_->Rollback();
        out.Kind = AddOutcome::Kind::Failed;
        out.Error = e;
        return out;
    };
    qint64 project = 0, structure = 0;
    // Project and structure rows are made inside the same transaction, so a later failure or a
    // duplicate undoes them too.
    if (!impl_->Ensure("INSERT INTO projects (name) VALUES (?) ON CONFLICT (name) DO NOTHING",
                       "SELECT id FROM projects WHERE name = ?", {Q(r.Project)}, project, error))
        return fail(error);
    if (!impl_->Ensure("INSERT INTO structures (project_id, name) VALUES (?, ?) ON CONFLICT (project_id, name) DO NOTHING",
                       "SELECT id FROM structures WHERE project_id = ? AND name = ?", {project, Q(r.Structure)},
                       structure, error))
        return fail(error);
    {
        QSqlQuery q;
        // 31 values, one per ? and in the order of the column list below; mm_mode is stored as 0
        // or 1.
        const std::vector<QVariant> values = {
            structure, Q(r.Batch), Q(r.Date), Q(r.Customer), Q(r.Title), Q(r.BatchNo), Q(r.Inspector),
            Q(r.HeaderDate), Q(r.Company), Q(r.TolMin), Q(r.TolMax), Q(r.SourceName), Q(r.Family), Q(r.Unit),
            r.MillimetreMode ? 1 : 0, static_cast<qint64>(r.Count), r.Minimum, r.Maximum, r.Mean, r.StdDev,
            Q(r.GaugeSerial), Q(r.Probe), Q(r.CertificateDate), Q(r.FoilBefore), Q(r.FoilAfter), Q(r.Notes),
            Q(r.AcceptRule), Q(r.Verdict), Q(r.StoredBy), Q(r.StoredAt), Q(r.ContentHash)};
        // ON CONFLICT on the unique content_hash makes RETURNING give no row for a file already
        // stored, which is how a duplicate is seen without a separate lookup first.
        if (!impl_->Run(q,
                        "INSERT INTO batches (structure_id, batch, batch_date, customer, title, batch_no, inspector,"
                        " header_date, company, tol_min, tol_max, source_name, family, unit, mm_mode, reading_count,"
                        " minimum, maximum, mean, stddev, gauge_serial, probe, certificate_date, foil_before,"
                        " foil_after, notes, accept_rule, verdict, stored_by, stored_at, content_hash)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                        " ON CONFLICT (content_hash) DO NOTHING RETURNING id",
                        values, error))
            return fail(error);
        if (!q.next()) {
            // Stored before (perhaps by another program a moment ago): nothing is stored.
            q = QSqlQuery();
            // The rollback comes before FindHash, so the lookup runs outside the transaction and
            // sees a row another program committed; Id is 0 if no row is found.
            impl_->Rollback();
            std::int64_t existing = 0;
            if (!FindHash(r.ContentHash, existing, error)) return fail(error);
            out.Kind = AddOutcome::Kind::Duplicate;
            out.Id = existing;
            return out;
        }
        out.Id = q.value(0).toLongLong();
    }
    {
        QSqlQuery q;
        // The file text is bound as a QByteArray, so it is stored as a blob and not converted as
        // text.
        if (!impl_->Run(q, "INSERT INTO batch_files (batch_id, mes) VALUES (?, ?)",
                        {static_cast<qint64>(out.Id), QByteArray(r.MesText.data(), static_cast<qsizetype>(r.MesText.size()))},
                        error))
            return fail(error);
    }
    // The readings, in the set's order, a block of rows per statement.
    std::string statement;
    std::size_t statementRows = 0;
    QSqlQuery q(impl_->Db());
    // With 450 readings the blocks are 200, 200 and 50 rows; the 200-row statement is prepared
    // once and reused, and a new one is prepared only when the block size changes, here for the
    // last 50.
    for (std::size_t start = 0; start < r.Readings.size(); start += kReadingsPerStatement) {
        const std::size_t rows = std::min<std::size_t>(kReadingsPerStatement, r.Readings.size() - start);
        if (rows != statementRows) {
            statement = "INSERT INTO readings (batch_id, seq, number, value, value_text, unit, substrate, mark) VALUES ";
            for (std::size_t i = 0; i < rows; ++i) statement += i ? ", (?, ?, ?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?, ?, ?, ?, ?)";
            statementRows = rows;
            if (!q.prepare(QString::fromLatin1(statement.c_str()))) return fail(S(q.lastError().text()));
        }
        for (std::size_t i = start; i < start + rows; ++i) {
            const StoredReading& reading = r.Readings[i];
            q.addBindValue(static_cast<qint64>(out.Id));
            // seq is the reading's index in r.Readings, from 0; Get orders by it to give back the
            // set's order, while Number is stored as given.
            q.addBindValue(static_cast<qint64>(i));
            q.addBindValue(static_cast<qint64>(reading.Number));
            q.addBindValue(reading.Value);
            q.addBindValue(Q(reading.ValueText));
            q.addBindValue(Q(reading.Unit));
            q.addBindValue(Q(reading.Substrate));
            q.addBindValue(Q(reading.Mark));
        }
        if (!q.exec()) return fail(S(q.lastError().text()));
    }
    // The query is released before COMMIT, as in Migrate.
    q = QSqlQuery();
    if (!impl_->Commit(error)) return fail(error);
    out.Kind = AddOutcome::Kind::Stored;
    return out;
}

bool Archive::FindHash(const std::string& hash, std::int64_t& id, std::string& error)
{
    QSqlQuery q;
    if (!impl_->Run(q, "SELECT id FROM batches WHERE content_hash = ?", {Q(hash)}, error)) return false;
    // A missing hash is not an error: id is set to 0 and true is returned.
    id = q.next() ? q.value(0).toLongLong() : 0;
    return true;
}

std::optional<BatchRecord> Archive::Get(std::int64_t id, bool& found, std::string& error)
{
    // found stays false both when the id is absent, with error left as it was, and when a query
    // fails, with error set.
    found = false;
    QSqlQuery q;
    // Inner joins: a batch is found only together with its structure, project and stored file.
    if (!impl_->Run(q,
                    "SELECT p.name, s.name, b.batch, b.batch_date, b.customer, b.title, b.batch_no, b.inspector,"
                    " b.header_date, b.company, b.tol_min, b.tol_max, b.source_name, b.family, b.unit, b.mm_mode,"
                    " b.reading_count, b.minimum, b.maximum, b.mean, b.stddev, b.gauge_serial, b.probe,"
                    " b.certificate_date, b.foil_before, b.foil_after, b.notes, b.accept_rule, b.verdict,"
                    " b.stored_by, b.stored_at, b.content_hash, f.mes"
                    " FROM batches b JOIN structures s ON s.id = b.structure_id JOIN projects p ON p.id = s.project_id"
                    " JOIN batch_files f ON f.batch_id = b.id WHERE b.id = ?",
                    {static_cast<qint64>(id)}, error))
        return std::nullopt;
    if (!q.next()) return std::nullopt;
    BatchRecord r;
    r.Id = id;
    // c walks the columns in SELECT order: 15 texts, mm_mode, reading_count, the four statistics,
    // 11 more texts, then the file blob; a change to the column list must keep these groups in
    // step.
    int c = 0;
    for (std::string* field : {&r.Project, &r.Structure, &r.Batch, &r.Date, &r.Customer, &r.Title, &r.BatchNo,
                               &r.Inspector, &r.HeaderDate, &r.Company, &r.TolMin, &r.TolMax, &r.SourceName,
                               &r.Family, &r.Unit})
        *field = S(q.value(c++));
    r.MillimetreMode = q.value(c++).toInt() != 0;
    r.Count = q.value(c++).toLongLong();
    for (double* field : {&r.Minimum, &r.Maximum, &r.Mean, &r.StdDev}) *field = q.value(c++).toDouble();
    for (std::string* field : {&r.GaugeSerial, &r.Probe, &r.CertificateDate, &r.FoilBefore, &r.FoilAfter, &r.Notes,
                               &r.AcceptRule, &r.Verdict, &r.StoredBy, &r.StoredAt, &r.ContentHash})
        *field = S(q.value(c++));
    const QByteArray mes = q.value(c++).toByteArray();
    r.MesText.assign(mes.constData(), static_cast<std::size_t>(mes.size()));
    // Run replaces q, which is fine here because every batch column has already been read.
    if (!impl_->Run(q,
                    "SELECT number, value, value_text, unit, substrate, mark FROM readings WHERE batch_id = ?"
                    " ORDER BY seq",
                    {static_cast<qint64>(id)}, error))
        return std::nullopt;
    while (q.next()) {
        StoredReading reading;
        reading.Number = q.value(0).toLongLong();
        reading.Value = q.value(1).toDouble();
        reading.ValueText = S(q.value(2));
        reading.Unit = S(q.value(3));
        reading.Substrate = S(q.value(4));
        reading.Mark = S(q.value(5));
        r.Readings.push_back(std::move(reading));
    }
    found = true;
    return r;
}

bool Archive::Remove(std::int64_t id, bool& found, std::string& error)
{
    found = false;
    if (!impl_->Begin(error)) return false;
    QSqlQuery q;
    const std::vector<QVariant> key = {static_cast<qint64>(id)};
    // Readings and the file row go before the batch because both reference batches (id), which
    // SQLite enforces with foreign_keys on.
    if (!impl_->Run(q, "DELETE FROM readings WHERE batch_id = ?", key, error) ||
        !impl_->Run(q, "DELETE FROM batch_files WHERE batch_id = ?", key, error) ||
        !impl_->Run(q, "DELETE FROM batches WHERE id = ?", key, error)) {
        q = QSqlQuery();
        impl_->Rollback();
        return false;
    }
    // found comes from the batch delete alone, the last statement run on q; the other two deletes
    // simply remove nothing for a missing id.
    found = q.numRowsAffected() > 0;
    q = QSqlQuery();
    if (!impl_->Commit(error)) {
        impl_->Rollback();
        found = false;
        return false;
    }
    return true;
}

bool Archive::List(const ListFilter& f, std::vector<BatchSummary>& rows, std::string& error)
{
    // The statement is made of fixed pieces only; every value the user gave is bound.
    std::string sql =
        "SELECT b.id, b.batch_date, p.name, s.name, b.batch, b.inspector, b.reading_count, b.mean, b.minimum,"
        " b.maximum, b.verdict FROM batches b JOIN structures s ON s.id = b.structure_id"
        " JOIN projects p ON p.id = s.project_id WHERE 1 = 1";
    std::vector<QVariant> values;
    // WHERE 1 = 1 lets each filter below be appended as " AND ..." whichever of them are set;
    // empty filter fields add nothing.
    if (!f.Project.empty()) {
        sql += " AND p.name = ?";
        values.push_back(Q(f.Project));
    }
    if (!f.Structure.empty()) {
        sql += " AND s.name = ?";
        values.push_back(Q(f.Structure));
    }
    // Dates compare as text, which follows date order only for the zero-padded year-first form
    // that IsoDate returns.
    if (!f.Since.empty()) {
        sql += " AND b.batch_date >= ?";
        values.push_back(Q(f.Since));
    }
    if (!f.Until.empty()) {
        sql += " AND b.batch_date <= ?";
        values.push_back(Q(f.Until));
    }
    if (!f.Verdict.empty()) {
        sql += " AND b.verdict = ?";
        values.push_back(Q(f.Verdict));
    }
    if (!f.Search.empty()) {
        // A position search, not LIKE: '%' and '_' in the text are plain characters.
        const char* find = impl_->sqlite ? "instr" : "strpos";
        const char* columns[] = {"p.name", "s.name", "b.batch", "b.inspector", "b.customer", "b.title",
                                 "b.gauge_serial", "b.probe", "b.notes", "b.source_name"};
        sql += " AND (";
        bool first = true;
        for (const char* column : columns) {
            sql += std::string(first ? "" : " OR ") + find + "(lower(" + column + "), ?) > 0";
            values.push_back(Q(f.Search).toLower());
            first = false;
        }
        sql += ")";
    }
    // batch_date then id gives a stable order for batches of one day.
    sql += " ORDER BY b.batch_date, b.id";
    QSqlQuery q;
    if (!impl_->Run(q, sql.c_str(), values, error)) return false;
    rows.clear();
    while (q.next()) {
        BatchSummary row;
        row.Id = q.value(0).toLongLong();
        row.Date = S(q.value(1));
        row.Project = S(q.value(2));
        row.Structure = S(q.value(3));
        row.Batch = S(q.value(4));
        row.Inspector = S(q.value(5));
        row.Count = q.value(6).toLongLong();
        row.Mean = q.value(7).toDouble();
        row.Minimum = q.value(8).toDouble();
        row.Maximum = q.value(9).toDouble();
        row.Verdict = S(q.value(10));
        rows.push_back(std::move(row));
    }
    return true;
}

bool Archive::Projects(std::vector<std::string>& names, std::string& error)
{
    QSqlQuery q;
    if (!impl_->Run(q, "SELECT name FROM projects ORDER BY name", {}, error)) return false;
    names.clear();
    while (q.next()) names.push_back(S(q.value(0)));
    return true;
}

bool Archive::Structures(const std::string& project, std::vector<std::string>& names, std::string& error)
{
    QSqlQuery q;
    // An unknown project, or one with no structures, gives an empty list.
    if (!impl_->Run(q,
                    "SELECT s.name FROM structures s JOIN projects p ON p.id = s.project_id WHERE p.name = ?"
                    " ORDER BY s.name",
                    {Q(project)}, error))
        return false;
    names.clear();
    while (q.next()) names.push_back(S(q.value(0)));
    return true;
}

bool Archive::LastGauge(const std::string& family, BatchRecord& into, std::string& error)
{
    QSqlQuery q;
    // The newest batch by id of that family with a gauge serial; into is left unchanged when there
    // is none.
    if (!impl_->Run(q,
                    "SELECT gauge_serial, probe, certificate_date FROM batches WHERE family = ? AND gauge_serial <> ''"
                    " ORDER BY id DESC LIMIT 1",
                    {Q(family)}, error))
        return false;
    if (q.next()) {
        into.GaugeSerial = S(q.value(0));
        into.Probe = S(q.value(1));
        into.CertificateDate = S(q.value(2));
    }
    return true;
}

std::string ContentHash(const std::string& bytes)
{
    // SHA-256 as 64 lowercase hex characters, the width of content_hash.
    return QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Sha256)
        .toHex()
        .toStdString();
}

std::string IsoDate(const std::string& text)
{
    const QString t = Q(text).trimmed();
    // The formats are tried in order and the first valid date wins, given back as yyyy-MM-dd; text
    // that fits none gives an empty string.
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "dd/MM/yyyy", "d/M/yyyy", "yyyy-MM-dd"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(format));
        if (d.isValid()) return S(d.toString(Qt::ISODate));
    }
    return {};
}

}  // namespace kalmio::archive
