/*
 * Builds the archive's BatchRecord from an evaluated measurement set, and opens a stored
 * measurement file back into a workspace, together with small helpers both need. RecordOfSet turns
 * the header's Windows-1252 fields into trimmed UTF-8, fills project, structure and batch from the
 * filing or the header, and copies statistics and reading rows. OpenStoredSet goes the other way
 * through a temporary file.
 */
#include "archive/SetRecord.h"

#include <pwd.h>
#include <unistd.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QTemporaryFile>
#include <QString>
#include <cstdlib>
#include <filesystem>

#include "core/base/Encoding.h"
#include "core/report/ReadingRows.h"

namespace kalmio::archive {

namespace {

// Trims whitespace at both ends by way of QString, e.g. "  Bridge 4 " gives "Bridge 4".
std::string Trimmed(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()).trimmed().toUtf8().toStdString(); }

std::string Field(const std::string& cp1252) { return Trimmed(Cp1252ToUtf8(cp1252)); }

}  // namespace

std::string UserName()
{
    // The account name from the password database comes first, then $USER, then the numeric id
    // such as "uid 1000", so the result is never empty.
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "uid " + std::to_string(::getuid());
}

bool IsIsoDay(const std::string& text)
{
    // The length check requires two-digit months and days, so "2024-3-5" is refused. QDate then
    // rejects days that do not exist, such as 2023-02-29.
    return text.size() == 10 && QDate::fromString(QString::fromLatin1(text.c_str()), Qt::ISODate).isValid();
}

bool OpenStoredSet(Workspace& ws, const std::string& mesText, std::string& error)
{
    // The XXXXXX is replaced by a unique part, and the file is deleted when `file` goes out of
    // scope, after the workspace has read it.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("kalmio-archive-XXXXXX.mes")));
    if (!file.open() || file.write(mesText.data(), qint64(mesText.size())) != qint64(mesText.size()) || !file.flush()) {
        error = "the stored set could not be written to a temporary file: " + file.errorString().toStdString();
        return false;
    }
    // Closed so the workspace can open the file by name; the file itself stays on disk until
    // `file` is destroyed.
    file.close();
    const FileResult r = ws.OpenFromFile(file.fileName().toStdString());
    if (!r.ok) error = Cp1252ToUtf8(r.error);
    return r.ok;
}

BatchRecord RecordOfSet(const MeasurementSet& set, std::string mesText, const std::string& sourceName,
                        const std::string& family, const Filing& filing)
{
    BatchRecord r;
    const ReportHeader& h = set.Header;
    r.Customer = Field(h.Customer);
    r.Title = Field(h.Titel);
    r.BatchNo = Field(h.BatchNo);
    r.Inspector = Field(h.Inspector);
    r.HeaderDate = Field(h.Date);
    r.Company = Field(h.Company);
    r.TolMin = Field(h.TolMin);
    r.TolMax = Field(h.TolMax);
    // Each name is the filing's when given, else the header field. A batch with neither takes the
    // source file's stem, so "site/B12.mes" gives "B12".
    r.Project = !filing.Project.empty() ? filing.Project : r.Customer;
    r.Structure = !filing.Structure.empty() ? filing.Structure : r.Title;
    r.Batch = !filing.Batch.empty() ? filing.Batch : r.BatchNo;
    if (r.Batch.empty()) r.Batch = std::filesystem::path(sourceName).stem().string();
    r.SourceName = sourceName;
    r.Family = family;
    r.MillimetreMode = set.MillimetreMode;
    r.Count = set.Statistics.n;
    r.Minimum = set.Statistics.minimum;
    r.Maximum = set.Statistics.maximum;
    r.Mean = set.Statistics.mean;
    r.StdDev = set.Statistics.stddev;
    for (const ReadingRow& row : ReadingRows(set)) {
        StoredReading reading;
        reading.Number = row.Number;
        reading.Value = row.Value;
        reading.ValueText = row.ValueText;
        reading.Unit = Cp1252ToUtf8(row.Unit);
        reading.Substrate = row.Substrate;
        reading.Mark = row.Mark;
        r.Readings.push_back(std::move(reading));
    }
    // The record's unit is the first reading's; a set without readings falls back to the set's own
    // unit.
    r.Unit = r.Readings.empty() ? Cp1252ToUtf8(set.Unit) : r.Readings.front().Unit;
    r.GaugeSerial = filing.GaugeSerial;
    r.Probe = filing.Probe;
    r.CertificateDate = filing.CertificateDate;
    r.FoilBefore = filing.FoilBefore;
    r.FoilAfter = filing.FoilAfter;
    r.Notes = filing.Notes;
    // StoredAt is in UTC, while the fallback Date below is the local day.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    r.StoredAt = now.toString(Qt::ISODate).toStdString();
    r.StoredBy = UserName();
    // Date is the header date when IsoDate can read it, else today. AcceptRule, Verdict,
    // ContentHash and Id are left empty here.
    r.Date = IsoDate(r.HeaderDate);
    if (r.Date.empty()) r.Date = QDate::currentDate().toString(Qt::ISODate).toStdString();
    r.MesText = std::move(mesText);
    return r;
}

}  // namespace kalmio::archive
