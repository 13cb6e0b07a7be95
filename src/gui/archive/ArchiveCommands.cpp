/*
 * Carries out the archive menu: storing the set of the workspace, a dock for browsing, importing a
 * folder of .mes files, a project report as PDF, a trend chart of batch means and the database
 * setting. Store, Import and the browser's open and remove do their database work as commands on
 * the command thread and come back to the window thread through CommandThread::OnWindowThread for
 * every message and view change; the report, the trend and the settings test run on the window
 * thread. ownCommand_ is set whenever one of these commands is started, so that the Idle after it
 * offers no storing.
 */
#include "gui/archive/ArchiveCommands.h"

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QDateTimeAxis>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScatterSeries>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTimer>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <atomic>
#include <utility>
#include <map>
#include <set>

#include "archive/SetRecord.h"
#include "core/base/Encoding.h"
#include "core/base/WaitClock.h"
#include "core/data/ChartFeed.h"
#include "core/data/SaveAsText.h"
#include "core/data/Workspace.h"
#include "core/report/ReportModel.h"
#include "gui/app/CommandThread.h"
#include "gui/app/MDIMain.h"
#include "gui/archive/ArchiveBrowser.h"
#include "gui/data/ReadingList.h"
#include "gui/data/stat1.h"
#include "gui/report/ProjectReportPdf.h"

namespace kalmio::gui {

namespace {

// The QSettings key of the database location; ResolveLocation turns its text into a place to open,
// the empty text into a default that Settings shows as placeholder.
const char* const kSettingKey = "Archive/Database";
QString Title() { return QCoreApplication::translate("Archive", "Archive"); }

// Archive strings are UTF-8, while the set's header is Windows-1252 and goes through Cp1252ToUtf8
// instead.
QString Q(const std::string& utf8) { return QString::fromUtf8(utf8.c_str()); }
std::string S(const QString& text) { return text.toUtf8().toStdString(); }

// The host of a set evaluated only to be stored (an import): nothing is shown, a question is
// answered No.
class QuietHost final : public Host {
public:
    MsgAnswer MessageBox(const std::string&, const std::string&, MsgIcon, MsgButtons buttons) override
    {
        // Ok is answered Ok, Yes/No is answered No, and every other button set Cancel, so a file
        // read for import never overwrites or asks anything.
        return buttons == MsgButtons::Ok ? MsgAnswer::Ok : buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return std::nullopt; }
    void ClipboardClear() override {}
    void ClipboardSetText(const std::string&) override {}
    void MenueGesperrt() override {}
    void MenueFrei() override {}
    // shown records that the workspace opened its form; Import counts a file without it as not
    // read.
    void Open_Form() override { shown = true; }
    void Close_Form() override { shown = false; }
    std::string Today() override { return {}; }
    bool shown = false;
};

void Tell(QWidget* parent, const QString& text, QMessageBox::Icon icon = QMessageBox::Information)
{
    // OnWindowThread waits for the box to be closed, so the lambda may take the text by reference;
    // the call works from the command thread and the window thread alike.
    CommandThread::OnWindowThread([&] {
        QMessageBox box(icon, Title(), text, QMessageBox::Ok, parent);
        box.exec();
    });
}

// The last gauge, probe and certificate date entered for an instrument family, as the form
// proposes them next time. Settings hold no password and nothing of the database.
struct LastGauge {
    QString Gauge, Probe, Certificate;
};

// Values live under "Archive/Last/<family>", the family being "mes" or "transfer"; a key never
// written reads as an empty string, so the form starts blank.
LastGauge ReadLastGauge(const QString& family)
{
    QSettings s;
    s.beginGroup(QStringLiteral("Archive/Last/") + family);
    return {s.value(QStringLiteral("Gauge")).toString(), s.value(QStringLiteral("Probe")).toString(),
            s.value(QStringLiteral("Certificate")).toString()};
}

void WriteLastGauge(const QString& family, const LastGauge& g)
{
    QSettings s;
    s.beginGroup(QStringLiteral("Archive/Last/") + family);
    s.setValue(QStringLiteral("Gauge"), g.Gauge);
    s.setValue(QStringLiteral("Probe"), g.Probe);
    s.setValue(QStringLiteral("Certificate"), g.Certificate);
}

// The file the set shown was opened from (the data window's tool tip); empty after a
// transfer.
QString SourcePath(MDIMain& main) { return main.DataWindow() ? main.DataWindow()->stat1Mess()->toolTip() : QString(); }

// The family the set in the workspace came from: the file it was opened from, or a
// transfer (the data window's tool tip names the file).
QString FamilyOf(MDIMain& main)
{
    return SourcePath(main).isEmpty() ? QStringLiteral("transfer") : QStringLiteral("mes");
}

}  // namespace

QString ArchiveSetting() { return QSettings().value(QString::fromLatin1(kSettingKey)).toString(); }

void SetArchiveSetting(const QString& database) { QSettings().setValue(QString::fromLatin1(kSettingKey), database); }

// The location comes from the setting each time, so a changed setting takes effect on the next
// open. The password callback asks on the window thread and waits, so OpenArchive can run on the
// command thread; Cancel gives no password.
std::unique_ptr<archive::Archive> OpenArchive(std::string& error)
{
    const auto location = archive::ResolveLocation(S(ArchiveSetting()), error);
    if (!location) {
        error = "The archive setting cannot be used: " + error + ".";
        return nullptr;
    }
    return archive::Archive::Open(*location, error, [](const std::string& database) {
        return CommandThread::OnWindowThread([&]() -> std::optional<std::string> {
            bool ok = false;
            const QString password = QInputDialog::getText(
                QApplication::activeWindow(), Title(), QCoreApplication::translate("Archive", "Password for %1:").arg(Q(database)),
                QLineEdit::Password, QString(), &ok);
            if (!ok) return std::nullopt;
            return S(password);
        });
    });
}

// Parented to the main window, so it goes with it; every Idle of the command thread gives
// OfferToStore a chance.
ArchiveCommands::ArchiveCommands(MDIMain& main) : QObject(&main), main_(main)
{
    connect(&main.Commands(), &CommandThread::Idle, this, [this] { OfferToStore(); });
}

// The zero timer runs the start after the menu handler has returned and let go of the guard.
// ownCommand_ is set before the start and cleared if it is refused; a refused start still runs
// `finished`, so what it cleans up, such as Import's progress dialog, goes away.
void ArchiveCommands::StartLater(CommandInfo info, std::function<void()> procedure, std::function<void()> finished)
{
    // A menu command holds the command guard until its handler returns: the procedure starts
    // right after it.
    QTimer::singleShot(0, this, [this, info, procedure = std::move(procedure), finished = std::move(finished)] {
        ownCommand_ = true;
        if (!main_.StartThreadCommand(info, procedure, finished)) {
            ownCommand_ = false;
            if (finished) finished();
            QMessageBox::information(&main_, Title(), QCoreApplication::translate("Archive", "Another command is running; try again when it has ended."));
        }
    });
}

ArchiveCommands::~ArchiveCommands() = default;

ArchiveBrowser* ArchiveCommands::Browser() const { return browser_; }

// Actions are looked up by object name; a name the menu does not have is skipped without a
// message.
void ArchiveCommands::Connect(const std::function<QAction*(const QString&)>& find)
{
    const auto reg = [&](const char* name, std::function<void()> handler) {
        if (QAction* a = find(QString::fromLatin1(name))) main_.RegisterCommand(a, std::move(handler));
    };
    reg("mnuArchiveStore", [this] { Store(); });
    reg("mnuArchiveBrowse", [this] { Browse(); });
    reg("mnuArchiveImport", [this] { Import(); });
    reg("mnuArchiveReport", [this] { ProjectReport(); });
    reg("mnuArchiveTrend", [this] { Trend(); });
    reg("mnuArchiveSettings", [this] { Settings(); });
}

void ArchiveCommands::OfferToStore()
{
    // std::exchange reads and clears the flag at once: the Idle after an archive command is passed
    // over, and the next Idle, say after a transfer, is judged again.
    if (std::exchange(ownCommand_, false)) return;
    const MeasurementSet& set = main_.Workspace().Set();
    // Readings of a transfer or an online run: unsaved, and from no file.
    if (set.ReadingCount < 2 || !set.Modified || !SourcePath(main_).isEmpty()) return;
    main_.statusBar()->showMessage(
        QCoreApplication::translate("Archive", "%1 readings received \u2013 Store in archive: Ctrl+K").arg(set.ReadingCount), 60000);
}

void ArchiveCommands::Store()
{
    Workspace& ws = main_.Workspace();
    const MeasurementSet& set = ws.Set();
    // Fewer than two readings: nothing is stored and no form is shown.
    if (set.ReadingCount < 2) {
        Tell(&main_, QCoreApplication::translate("Archive", "There are no evaluated readings to store."), QMessageBox::Warning);
        return;
    }
    const QString family = FamilyOf(main_);
    const LastGauge last = ReadLastGauge(family);

    QDialog form(&main_);
    form.setObjectName(QStringLiteral("ArchiveStoreForm"));
    form.setWindowTitle(QCoreApplication::translate("Archive", "Store in archive"));
    auto* layout = new QFormLayout(&form);
    const auto field = [&](const char* name, const QString& label, const QString& value) {
        auto* edit = new QLineEdit(value, &form);
        edit->setObjectName(QString::fromLatin1(name));
        layout->addRow(label, edit);
        return edit;
    };
    // Header fields are Windows-1252 and are turned into UTF-8 and trimmed for the form; gauge,
    // probe and certificate come from the last entries of the same family.
    const auto header = [&](const std::string& cp1252) { return QString::fromStdString(Cp1252ToUtf8(cp1252)).trimmed(); };
    QLineEdit* project = field("project", QCoreApplication::translate("Archive", "&Project:"), header(set.Header.Customer));
    QLineEdit* structure = field("structure", QCoreApplication::translate("Archive", "&Structure / area:"), header(set.Header.Titel));
    QLineEdit* batch = field("batch", QCoreApplication::translate("Archive", "&Batch:"), header(set.Header.BatchNo));
    QLineEdit* gauge = field("gauge", QCoreApplication::translate("Archive", "&Gauge serial no.:"), last.Gauge);
    QLineEdit* probe = field("probe", QCoreApplication::translate("Archive", "P&robe:"), last.Probe);
    QLineEdit* certificate = field("certificate", QCoreApplication::translate("Archive", "&Certificate date (YYYY-MM-DD):"), last.Certificate);
    QLineEdit* foilBefore = field("foilBefore", QCoreApplication::translate("Archive", "Foil check &before:"), QString());
    QLineEdit* foilAfter = field("foilAfter", QCoreApplication::translate("Archive", "Foil check &after:"), QString());
    auto* notes = new QPlainTextEdit(&form);
    notes->setObjectName(QStringLiteral("notes"));
    notes->setFixedHeight(70);
    layout->addRow(QCoreApplication::translate("Archive", "&Notes:"), notes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, &form, [&] {
        const std::string day = S(certificate->text().trimmed());
        // An empty certificate date passes; a text not in YYYY-MM-DD form keeps the form open with
        // a warning.
        if (!day.empty() && !archive::IsIsoDay(day)) {
            QMessageBox::warning(&form, Title(), QCoreApplication::translate("Archive", "The certificate date is written YYYY-MM-DD."));
            return;
        }
        // A valid date before today asks first; any answer but Yes keeps the form open for a
        // correction.
        if (!day.empty() && QDate::fromString(Q(day), Qt::ISODate) < QDate::currentDate() &&
            QMessageBox::warning(&form, Title(),
                                 QCoreApplication::translate("Archive", "The certificate date %1 is in the past. Store anyway?").arg(Q(day)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            return;
        form.accept();
    });
    if (form.exec() != QDialog::Accepted) return;

    archive::Filing filing;
    filing.Project = S(project->text().trimmed());
    filing.Structure = S(structure->text().trimmed());
    filing.Batch = S(batch->text().trimmed());
    filing.GaugeSerial = S(gauge->text().trimmed());
    filing.Probe = S(probe->text().trimmed());
    filing.CertificateDate = S(certificate->text().trimmed());
    filing.FoilBefore = S(foilBefore->text().trimmed());
    filing.FoilAfter = S(foilAfter->text().trimmed());
    filing.Notes = S(notes->toPlainText().trimmed());
    // Written once the form is accepted, before storing starts, so the entries are proposed next
    // time even if storing fails.
    WriteLastGauge(family, {gauge->text().trimmed(), probe->text().trimmed(), certificate->text().trimmed()});

    // The record is taken on the window thread while no procedure runs; only the database
    // work goes to the command thread.
    const QString source = SourcePath(main_);
    // Built here, on the window thread, while no procedure can change the set. The source is the
    // file name of the path, or "transfer" with kind "printout". A shared_ptr lets the copyable
    // std::function share one record instead of copying it.
    auto record = std::make_shared<archive::BatchRecord>(archive::RecordOfSet(
        set, SaveAsText(set), source.isEmpty() ? "transfer" : S(QFileInfo(source).fileName()),
        source.isEmpty() ? "printout" : "mes", filing));
    StartLater(CommandInfo{"archive store", false}, [this, record] {
        std::string error;
        std::unique_ptr<archive::Archive> a = OpenArchive(error);
        if (!a) {
            Tell(&main_, Q(error) + QCoreApplication::translate("Archive", "\nThe readings stay in the window."), QMessageBox::Warning);
            return;
        }
        const archive::AddOutcome o = a->Add(*record);
        // The place is read before the archive is closed; closing first means no connection stays
        // open while a message waits for an answer.
        const QString where = Q(a->Where().Display());
        a.reset();
        CommandThread::OnWindowThread([&] {
            switch (o.Kind) {
            case archive::AddOutcome::Kind::Stored:
                main_.statusBar()->showMessage(QCoreApplication::translate("Archive", "Stored in the archive as batch %1.").arg(o.Id), 10000);
                // Reloading shows the new batch in an open browser.
                if (browser_) browser_->Reload();
                break;
            case archive::AddOutcome::Kind::Duplicate:
                Tell(&main_, QCoreApplication::translate("Archive", "These readings are in the archive already (batch %1).").arg(o.Id));
                break;
            case archive::AddOutcome::Kind::Failed:
                Tell(&main_,
                     QCoreApplication::translate("Archive", "The readings were not stored in the archive %1:\n%2\nThey stay in the window.")
                         .arg(where, Q(o.Error)),
                     QMessageBox::Warning);
                break;
            }
        });
    });
}

void ArchiveCommands::Browse()
{
    // The dock and browser are made on the first call only; later calls show, raise and reload
    // them.
    if (!dock_) {
        dock_ = new QDockWidget(QCoreApplication::translate("Archive", "Archive"), &main_);
        dock_->setObjectName(QStringLiteral("ArchiveDock"));
        browser_ = new ArchiveBrowser(dock_);
        dock_->setWidget(browser_);
        main_.addDockWidget(Qt::BottomDockWidgetArea, dock_);
        browser_->SetOpen([this](std::int64_t id) {
            // ownCommand_ takes the result of the start, so a refused start leaves it false and
            // the next Idle is judged normally.
            ownCommand_ = main_.StartThreadCommand(CommandInfo{"archive open", false}, [this, id] {
                std::string error;
                bool found = false;
                std::optional<archive::BatchRecord> r;
                if (std::unique_ptr<archive::Archive> a = OpenArchive(error)) r = a->Get(id, found, error);
                if (!r) {
                    // When Get found the batch or reported an error, its error text is shown; with
                    // neither, the batch has gone since the list was read.
                    Tell(&main_, found || !error.empty() ? Q(error) : QCoreApplication::translate("Archive", "The batch is no longer in the archive."),
                         QMessageBox::Warning);
                    return;
                }
                // As File -> Open: the save question first, Cancel keeps the set shown.
                Workspace& ws = main_.Workspace();
                // Answering Cancel to the save question ends the command and leaves the shown set
                // as it was.
                if (!ws.ConfirmDiscard()) return;
                if (!archive::OpenStoredSet(ws, r->MesText, error)) {
                    Tell(&main_, Q(error), QMessageBox::Warning);
                    return;
                }
                const QString name = QStringLiteral("archive batch %1 (%2)").arg(id).arg(Q(r->SourceName));
                // The tool tip names the archive batch, which makes SourcePath non-empty for this
                // set.
                CommandThread::OnWindowThread([&] { main_.SetFileToolTip(name); });
            });
        });
        browser_->SetRemove([this](std::int64_t id) {
            ownCommand_ = main_.StartThreadCommand(CommandInfo{"archive remove", false}, [this, id] {
                std::string error;
                bool found = false;
                std::unique_ptr<archive::Archive> a = OpenArchive(error);
                // A failed open or remove is reported; the browser is reloaded in both cases, so
                // the table shows what the archive now holds.
                if (!a || !a->Remove(id, found, error)) Tell(&main_, Q(error), QMessageBox::Warning);
                a.reset();
                CommandThread::OnWindowThread([&] {
                    if (browser_) browser_->Reload();
                });
            });
        });
    }
    dock_->show();
    dock_->raise();
    browser_->Reload();
}

void ArchiveCommands::Import(const QString& chosen)
{
    // A given folder skips the dialog; cancelling the dialog gives an empty folder and ends the
    // command.
    const QString folder =
        !chosen.isEmpty() ? chosen : QFileDialog::getExistingDirectory(&main_, QCoreApplication::translate("Archive", "Import folder into the archive"));
    if (folder.isEmpty()) return;
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.mes"), QStringLiteral("*.MES")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    // Sorting gives the files a fixed order; where names ignore case both patterns can match the
    // same file, and removeDuplicates leaves one entry.
    files.sort();
    files.removeDuplicates();
    auto* progress = new QProgressDialog(QCoreApplication::translate("Archive", "Importing %1 files\u2026").arg(files.size()),
                                         QCoreApplication::translate("Archive", "Cancel"), 0, int(files.size()), &main_);
    progress->setObjectName(QStringLiteral("ArchiveImportProgress"));
    progress->setWindowTitle(Title());
    progress->setMinimumDuration(0);
    progress->setWindowModality(Qt::WindowModal);
    // Cancel asks the session clock's stop token to stop; the loop tests it before each file, so
    // the file in work is finished first.
    StopToken* stop = &main_.Session().Clock().Stop();
    connect(progress, &QProgressDialog::canceled, progress, [stop] { stop->Request(); });
    // The dialog can be gone before a posted update runs; QPointer then reads null and the update
    // is skipped.
    QPointer<QProgressDialog> shown(progress);
    StartLater(
        CommandInfo{"archive import", false},
        [this, files, stop, shown] {
            std::string error;
            std::unique_ptr<archive::Archive> a = OpenArchive(error);
            if (!a) {
                Tell(&main_, Q(error), QMessageBox::Warning);
                return;
            }
            int stored = 0, duplicates = 0, faulty = 0, done = 0;
            QString failure;
            for (const QString& file : files) {
                if (stop->Requested()) break;
                // Each file gets its own workspace with a QuietHost, so nothing is shown, every
                // question is answered without the user, and the main workspace is not touched.
                QuietHost host;
                SystemWaitClock clock;
                NullChartFeed charts;
                Workspace ws(host, clock, charts, main_.Workspace().ProgramFolder());
                const FileResult read = ws.OpenFromFile(file.toStdString());
                // Not read, form never opened, or no readings: the file counts as faulty and the
                // import goes on.
                if (!read.ok || !host.shown || ws.Set().ReadingCount == 0) {
                    ++faulty;
                } else {
                    archive::Filing filing;
                    // An empty Filing: imported batches carry no gauge, probe, certificate or foil
                    // entries.
                    const archive::AddOutcome o = a->Add(archive::RecordOfSet(
                        ws.Set(), SaveAsText(ws.Set()), S(QFileInfo(file).fileName()), "mes", filing));
                    // A failure of the archive itself ends the whole import; batches stored before
                    // it stay.
                    if (o.Kind == archive::AddOutcome::Kind::Failed) {
                        failure = Q(o.Error);
                        break;
                    }
                    (o.Kind == archive::AddOutcome::Kind::Stored ? stored : duplicates)++;
                }
                ++done;
                // Posted, not waited for, so the loop does not stop for the drawing of the bar.
                CommandThread::OnWindowThreadLater([shown, done] {
                    if (shown) shown->setValue(done);
                });
            }
            const QString where = Q(a->Where().Display());
            a.reset();
            QString text = QCoreApplication::translate("Archive", "%1 stored, %2 already in the archive, %3 not stored (faulty or unreadable).")
                               .arg(stored)
                               .arg(duplicates)
                               .arg(faulty);
            // The failure text wins over the cancel text. Cancelled at 4 of 10 files with 3 stored
            // and 1 duplicate, the message is "Import cancelled after 4 of 10 files. 3 stored, 1
            // already in the archive, 0 not stored (faulty or unreadable)."
            if (!failure.isEmpty())
                text = QCoreApplication::translate("Archive", "The import into %1 stopped: %2\n").arg(where, failure) + text +
                       QCoreApplication::translate("Archive", "\nWhat was stored stays; import the folder again to store the rest.");
            else if (done < files.size())
                text = QCoreApplication::translate("Archive", "Import cancelled after %1 of %2 files. ").arg(done).arg(files.size()) + text;
            // The progress dialog is closed before the summary, which then waits for OK.
            CommandThread::OnWindowThread([&] {
                if (shown) shown->close();
            });
            Tell(&main_, text, failure.isEmpty() ? QMessageBox::Information : QMessageBox::Warning);
        },
        [this, shown] {
            // Runs after the procedure, or after a refused start, and deletes the dialog and
            // refreshes the browser.
            if (shown) shown->deleteLater();
            if (browser_) browser_->Reload();
        });
}

namespace {

// A project (and, if chosen, a structure) picked from the archive's tree.
bool ChooseProject(QWidget* parent, archive::Archive& a, const QString& title, QString& project)
{
    // False on a read error, an archive without projects, or Cancel; the list starts at its first
    // project and takes no typed name.
    std::vector<std::string> projects;
    std::string error;
    if (!a.Projects(projects, error)) {
        QMessageBox::warning(parent, Title(), Q(error));
        return false;
    }
    if (projects.empty()) {
        QMessageBox::information(parent, Title(), QCoreApplication::translate("Archive", "The archive holds no project yet."));
        return false;
    }
    QStringList names;
    for (const auto& p : projects) names << Q(p);
    bool ok = false;
    project = QInputDialog::getItem(parent, title, QCoreApplication::translate("Archive", "Project:"), names, 0, false, &ok);
    return ok;
}

}  // namespace

void ArchiveCommands::ProjectReport()
{
    std::string error;
    std::unique_ptr<archive::Archive> a = OpenArchive(error);
    if (!a) {
        QMessageBox::warning(&main_, Title(), Q(error));
        return;
    }
    QString project;
    if (!ChooseProject(&main_, *a, QCoreApplication::translate("Archive", "Project report"), project)) return;
    const QString path = QFileDialog::getSaveFileName(&main_, QCoreApplication::translate("Archive", "Project report (PDF)"),
                                                      project + QStringLiteral(".pdf"), QCoreApplication::translate("Archive", "PDF Files (*.pdf)"));
    if (path.isEmpty()) return;
    archive::ListFilter f;
    f.Project = S(project);
    std::vector<archive::BatchSummary> rows;
    if (!a->List(f, rows, error)) {
        QMessageBox::warning(&main_, Title(), Q(error));
        return;
    }
    // All of the following runs on the window thread, under a wait cursor restored before any
    // message.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    report::ProjectReportModel model;
    model.Project = S(project);
    model.MadeOn = ReportTimestamp();
    std::set<std::string> inspectors;
    std::map<std::string, report::ProjectGauge> gauges;
    for (const auto& row : rows) {
        bool found = false;
        const std::optional<archive::BatchRecord> r = a->Get(row.Id, found, error);
        // A batch that cannot be read is left out of the report without a message.
        if (!r) continue;
        if (!r->Inspector.empty()) inspectors.insert(r->Inspector);
        // Keyed by serial: a later batch with the same serial replaces probe and certificate date,
        // and the gauges come out in serial order.
        if (!r->GaugeSerial.empty()) gauges[r->GaugeSerial] = {r->GaugeSerial, r->Probe, r->CertificateDate};
        // The first batch with a unit sets the unit of the whole report.
        if (model.Unit.empty()) model.Unit = r->Unit;
        model.Rows.push_back({r->Date, r->Structure, r->Batch, r->Verdict, r->Count, r->Minimum, r->Maximum, r->Mean,
                              r->StdDev});
        QuietHost host;
        SystemWaitClock clock;
        NullChartFeed charts;
        Workspace ws(host, clock, charts, main_.Workspace().ProgramFolder());
        if (!archive::OpenStoredSet(ws, r->MesText, error)) {
            // The row just added is dropped when the stored set does not open, so Rows and Batches
            // stay in step.
            model.Rows.pop_back();
            continue;
        }
        model.Batches.push_back(BuildReport(ws.Set(), Utf8ToCp1252(r->SourceName), model.MadeOn));
        // The pages are drawn once every batch is read, after this set has gone.
        model.Batches.back().Rows = ReportRows::Owning(ws.Set().Lines);
    }
    // A std::set gives each inspector once, in sorted order.
    model.Inspectors.assign(inspectors.begin(), inspectors.end());
    for (auto& [serial, g] : gauges) model.Gauges.push_back(g);
    const FileResult w = report::WriteProjectReportPdf(model, path.toStdString());
    QApplication::restoreOverrideCursor();
    if (!w.ok) QMessageBox::warning(&main_, Title(), QString::fromStdString(Cp1252ToUtf8(w.error)));
}

void ArchiveCommands::Trend()
{
    std::string error;
    std::unique_ptr<archive::Archive> a = OpenArchive(error);
    if (!a) {
        QMessageBox::warning(&main_, Title(), Q(error));
        return;
    }
    QString project;
    if (!ChooseProject(&main_, *a, QCoreApplication::translate("Archive", "Trend"), project)) return;
    std::vector<std::string> structures;
    a->Structures(S(project), structures, error);
    QString structure;
    // The structure is asked for only when there are two or more; with one, or with "(all)", the
    // trend covers the whole project.
    if (structures.size() > 1) {
        QStringList names{QCoreApplication::translate("Archive", "(all)")};
        for (const auto& s : structures) names << Q(s);
        bool ok = false;
        structure = QInputDialog::getItem(&main_, QCoreApplication::translate("Archive", "Trend"), QCoreApplication::translate("Archive", "Structure / area:"), names, 0,
                                          false, &ok);
        if (!ok) return;
        if (structure == names.front()) structure.clear();
    }
    archive::ListFilter f;
    f.Project = S(project);
    f.Structure = S(structure);
    std::vector<archive::BatchSummary> rows;
    if (!a->List(f, rows, error)) {
        QMessageBox::warning(&main_, Title(), Q(error));
        return;
    }
    auto* chart = new QChart;
    chart->setTitle(QCoreApplication::translate("Archive", "Batch means \u2013 %1%2").arg(project, structure.isEmpty() ? QString() : QStringLiteral(" / ") + structure));
    auto* means = new QLineSeries;
    means->setName(QCoreApplication::translate("Archive", "Mean"));
    auto* minima = new QScatterSeries;
    minima->setName(QCoreApplication::translate("Archive", "Minimum"));
    minima->setMarkerSize(6);
    auto* maxima = new QScatterSeries;
    maxima->setName(QCoreApplication::translate("Archive", "Maximum"));
    maxima->setMarkerSize(6);
    for (const auto& r : rows) {
        // The date, read as ISO, becomes its local midnight in milliseconds since the epoch, the
        // scale a QDateTimeAxis uses.
        const qreal x = QDate::fromString(Q(r.Date), Qt::ISODate).startOfDay().toMSecsSinceEpoch();
        means->append(x, r.Mean);
        minima->append(x, r.Minimum);
        maxima->append(x, r.Maximum);
    }
    // addSeries gives the chart ownership of each series.
    for (QXYSeries* s : {static_cast<QXYSeries*>(means), static_cast<QXYSeries*>(minima), static_cast<QXYSeries*>(maxima)})
        chart->addSeries(s);
    auto* time = new QDateTimeAxis;
    time->setFormat(QStringLiteral("yyyy-MM-dd"));
    auto* values = new QValueAxis;
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(values, Qt::AlignLeft);
    // attachAxis needs both the series and the axis in the chart already, hence adding both before
    // attaching.
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(time);
        s->attachAxis(values);
    }
    auto* dialog = new QDialog(&main_);
    dialog->setObjectName(QStringLiteral("ArchiveTrend"));
    // The window is not modal and deletes itself, and with it the view and chart, when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QCoreApplication::translate("Archive", "Trend"));
    auto* layout = new QVBoxLayout(dialog);
    auto* view = new QChartView(chart, dialog);
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view);
    dialog->resize(760, 480);
    dialog->show();
}

void ArchiveCommands::Settings()
{
    QDialog dialog(&main_);
    dialog.setObjectName(QStringLiteral("ArchiveSettings"));
    dialog.setWindowTitle(QCoreApplication::translate("Archive", "Archive settings"));
    auto* layout = new QFormLayout(&dialog);
    auto* database = new QLineEdit(ArchiveSetting(), &dialog);
    database->setObjectName(QStringLiteral("database"));
    std::string ignored;
    // The location an empty setting resolves to is shown as the placeholder, so leaving the field
    // empty visibly means that place.
    const auto fallback = archive::ResolveLocation("", ignored);
    database->setPlaceholderText(fallback ? Q(fallback->Display()) : QString());
    database->setMinimumWidth(420);
    layout->addRow(QCoreApplication::translate("Archive", "&Database:"), database);
    layout->addRow(new QLabel(QCoreApplication::translate("Archive",
                                                          "An SQLite file, or postgresql://user@host:port/db.\nThe password is "
                                                          "never stored here: ~/.pgpass, PGPASSWORD or a prompt gives it."),
                              &dialog));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QPushButton* test = buttons->addButton(QCoreApplication::translate("Archive", "&Test connection"), QDialogButtonBox::ActionRole);
    layout->addRow(buttons);
    // With quietWhenGood only the form of the text is checked, empty text passing; otherwise the
    // text is tried by an actual open, since OpenArchive reads the setting: it is written for the
    // attempt and the old value put back, so Test changes nothing kept.
    const auto check = [&](bool quietWhenGood) {
        std::string problem;
        if (!database->text().trimmed().isEmpty() && !archive::ParseLocation(S(database->text().trimmed()), problem)) {
            QMessageBox::warning(&dialog, Title(), Q(problem) + QLatin1Char('.'));
            return false;
        }
        if (quietWhenGood) return true;
        const QString before = ArchiveSetting();
        SetArchiveSetting(database->text().trimmed());
        std::string error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        std::unique_ptr<archive::Archive> a = OpenArchive(error);
        QApplication::restoreOverrideCursor();
        SetArchiveSetting(before);
        if (a)
            QMessageBox::information(&dialog, Title(),
                                     QCoreApplication::translate("Archive", "The archive %1 can be used (version %2).")
                                         .arg(Q(a->Where().Display()))
                                         .arg(a->SchemaVersion()));
        else
            QMessageBox::warning(&dialog, Title(), Q(error));
        return a != nullptr;
    };
    connect(test, &QPushButton::clicked, &dialog, [&] { check(false); });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // OK checks only the form of the location and opens no connection.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
        if (check(true)) dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted) return;
    // Saved trimmed; an open browser reloads from the new database at once.
    SetArchiveSetting(database->text().trimmed());
    if (browser_) browser_->Reload();
}

}  // namespace kalmio::gui
