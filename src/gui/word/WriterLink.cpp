/*
 * Runs a Python bridge script as a child process and talks to it with one compact JSON object per
 * line on its standard input and output. Every public request goes through Request. Request starts
 * the bridge on first use, writes the request and reads lines until an answer comes. Meanwhile it
 * shows a progress dialog for longer waits and ends the bridge on a stop request, a timeout or the
 * bridge's own exit. WriterSetup::FromEnvironment decides which programs, pipe and profile are
 * used. connected_ remembers a successful Connect until EndBridge or Terminate clears it.
 */
#include "gui/word/WriterLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <algorithm>

#include "core/base/StopToken.h"
#include "core/data/Statistics.h"
#include "gui/app/CommandThread.h"
#include "gui/app/Text1252.h"

// The bridge script is compiled into the program; a static library needs its resources
// named once before they are used.
static void WriterInitResources() { Q_INIT_RESOURCE(word); }

namespace kalmio::gui {

namespace {

// The longest single wait for the bridge's next output.
constexpr qint64 kWaitSliceMs = 100;

// An unset variable gives an empty string, which every caller here treats as "not given".
QString Env(const char* name) { return qEnvironmentVariable(name); }

// A KALMIO_SOFFICE value containing "/" is used as a path as it stands. A bare name is looked up
// on the PATH and kept unchanged if not found. Without the variable, soffice is looked for on the
// PATH, then in two install folders. The bare name "soffice" is the last resort, left for the
// bridge to report.
QString FindSoffice()
{
    const QString given = Env("KALMIO_SOFFICE");
    if (!given.isEmpty()) {
        if (given.contains(QLatin1Char('/'))) return given;
        const QString found = QStandardPaths::findExecutable(given);
        return found.isEmpty() ? given : found;
    }
    QString found = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(
            QStringLiteral("soffice"),
            {QStringLiteral("/usr/lib/libreoffice/program"), QStringLiteral("/opt/libreoffice/program")});
    return found.isEmpty() ? QStringLiteral("soffice") : found;
}

// KALMIO_UNO_PYTHON is taken unchecked. Otherwise /usr/bin/python3 is used, then python3 from the
// PATH, then the bare name.
QString FindPython()
{
    const QString given = Env("KALMIO_UNO_PYTHON");
    if (!given.isEmpty()) return given;
    // LibreOffice's "uno" module belongs to the system's Python, not to one a user may
    // have put first on the PATH.
    if (QFileInfo(QStringLiteral("/usr/bin/python3")).isExecutable()) return QStringLiteral("/usr/bin/python3");
    const QString found = QStandardPaths::findExecutable(QStringLiteral("python3"));
    return found.isEmpty() ? QStringLiteral("python3") : found;
}

// A pipe name holds letters, digits and "_" only.
QString CleanPipeName(const QString& name)
{
    // For example "my-pipe.1" becomes "mypipe1". A name with no allowed characters becomes empty,
    // and FromEnvironment then draws a random one.
    QString out;
    for (QChar c : name)
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) out += c;
    return out;
}

// The office's pipe when none is given: a name drawn once per program run, so that the
// office of an earlier run is not reused blindly and no other user can take the name first.
QString RandomPipeName()
{
    // The static local is initialised once, on first call. Two 64-bit values, each written as 16
    // zero-padded hex digits, give 32 hex digits after the prefix.
    static const QString name = [] {
        QString hex;
        for (int i = 0; i < 2; ++i)
            hex += QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
        return QStringLiteral("kalmio_writer_") + hex;
    }();
    return name;
}

// Maps the bridge's "error" kind to a status. An unknown or empty kind, as from a reply that is
// not a JSON object, gives Failed.
WriterLink::Status StatusOfError(const QString& kind)
{
    using S = WriterLink::Status;
    if (kind == QLatin1String("nouno")) return S::NoUno;
    if (kind == QLatin1String("nosoffice")) return S::NoSoffice;
    if (kind == QLatin1String("startfailed")) return S::StartFailed;
    if (kind == QLatin1String("timeout")) return S::TimedOut;
    if (kind == QLatin1String("nowriter")) return S::NoWriter;
    if (kind == QLatin1String("nogui")) return S::NoWindows;
    if (kind == QLatin1String("gone")) return S::Gone;
    if (kind == QLatin1String("lost")) return S::Lost;
    return S::Failed;
}

}  // namespace

WriterSetup WriterSetup::FromEnvironment()
{
    WriterSetup s;
    s.soffice = FindSoffice();
    s.python = FindPython();
    s.pipe = CleanPipeName(Env("KALMIO_SOFFICE_PIPE"));
    if (s.pipe.isEmpty()) s.pipe = RandomPipeName();
    // Headless only when the variable is exactly "1". "true" or "yes" leave it off.
    s.headless = Env("KALMIO_SOFFICE_HEADLESS") == QLatin1String("1");
    const QString profile = Env("KALMIO_SOFFICE_PROFILE");
    if (!profile.isEmpty())
        s.profileUrl = QUrl::fromLocalFile(QDir(profile).absolutePath()).toString(QUrl::FullyEncoded);
    return s;
}

QString StatusName(WriterLink::Status status)
{
    using S = WriterLink::Status;
    switch (status) {
    case S::Ok: return QStringLiteral("ok");
    case S::NoBridge: return QStringLiteral("no bridge");
    case S::NoUno: return QStringLiteral("no uno");
    case S::NoSoffice: return QStringLiteral("no soffice");
    case S::StartFailed: return QStringLiteral("start failed");
    case S::NoWriter: return QStringLiteral("no writer");
    case S::NoWindows: return QStringLiteral("no windows");
    case S::TimedOut: return QStringLiteral("timed out");
    case S::Cancelled: return QStringLiteral("cancelled");
    case S::Gone: return QStringLiteral("gone");
    case S::Lost: return QStringLiteral("lost");
    case S::Failed: return QStringLiteral("failed");
    }
    // Reached only for a value outside the enumerators.
    return QStringLiteral("failed");
}

// Nothing starts here; the bridge process is started by the first Request. stop may be null, and
// then no stop request or Cancel is honoured.
WriterLink::WriterLink(WriterSetup setup, QWidget* progressParent, StopToken* stop)
    : setup_(std::move(setup)), progressParent_(progressParent), stop_(stop)
{
}

WriterLink::~WriterLink()
{
    // Ends the bridge process and removes its script folder. The office itself is only ended by
    // Terminate.
    EndBridge();
}

bool WriterLink::StartBridge()
{
    // The script must be registered before the resource path below can be opened.
    WriterInitResources();
    QFile source(QStringLiteral(":/kalmio/word/writer_bridge.py"));
    if (!source.open(QIODevice::ReadOnly)) {
        detail_ = QStringLiteral("the bridge script is missing from the program");
        return false;
    }
    // A folder of the user's alone (mkdtemp: 0700) holds the script, so that nobody else can
    // put a file beside it or replace it; removed with the link.
    auto folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("kalmio-writer-XXXXXX")));
    if (!folder->isValid()) {
        detail_ = QStringLiteral("the bridge script could not be written: ") + folder->errorString();
        return false;
    }
    // NewOnly makes the open fail rather than reuse a file already at that path.
    QFile script(folder->filePath(QStringLiteral("writer_bridge.py")));
    if (!script.open(QIODevice::WriteOnly | QIODevice::NewOnly) || script.write(source.readAll()) < 0 ||
        !script.flush()) {
        detail_ = QStringLiteral("the bridge script could not be written: ") + script.errorString();
        return false;
    }
    script.close();
    auto process = std::make_unique<QProcess>();
    process->setProgram(setup_.python);
    // -I: isolated, the script's folder and the current folder are not on the module path,
    // and PYTHON* variables and the user's own site-packages are ignored.
    process->setArguments({QStringLiteral("-I"), QStringLiteral("-u"), script.fileName()});
    // -u keeps Python's output unbuffered, so each answer line reaches readAllStandardOutput as
    // soon as the script writes it.
    process->start();
    // On failure, the half-started process is killed and briefly awaited. The temporary folder is
    // then removed as `folder` goes out of scope, so nothing is left behind.
    if (!process->waitForStarted(10000)) {
        detail_ = setup_.python + QStringLiteral(": ") + process->errorString();
        process->kill();
        process->waitForFinished(1000);
        return false;
    }
    // The link takes the folder and process only on success. Clearing pending_ drops any unread
    // bytes of an earlier bridge, so they are not read as answers.
    scriptFolder_ = std::move(folder);
    bridge_ = std::move(process);
    pending_.clear();
    return true;
}

// Asks the script to quit, closes its input, and waits 2 s before killing it and waiting 2 s more.
// The process is released before its folder, so the script is removed only after the process is
// gone.
void WriterLink::EndBridge()
{
    HideProgress();
    connected_ = false;
    if (!bridge_) return;
    if (bridge_->state() != QProcess::NotRunning) {
        bridge_->write("{\"cmd\": \"quit\"}\n");
        bridge_->closeWriteChannel();
        if (!bridge_->waitForFinished(2000)) {
            bridge_->kill();
            bridge_->waitForFinished(2000);
        }
    }
    bridge_.reset();
    scriptFolder_.reset();
}

void WriterLink::ShowProgress(const QString& text, int seconds, double elapsed)
{
    // The dialog is made once and its label updated on each call, e.g. "Starting LibreOffice
    // Writer ...\n3 of at most 75 seconds". Range 0..0 gives a busy bar.
    CommandThread::OnWindowThread([&] {
        if (!progress_) {
            // Not modal: the program's windows keep being drawn; the running command keeps
            // other commands out meanwhile.
            // How long the office takes is not known: a busy bar, and the seconds waited.
            progress_ = new QProgressDialog(text, QCoreApplication::translate("WriterLink", "Cancel"), 0, 0, progressParent_);
            progress_->setWindowTitle(QStringLiteral("KALMIO"));
            progress_->setWindowModality(Qt::NonModal);
            progress_->setAutoClose(false);
            progress_->setAutoReset(false);
            progress_->setMinimumDuration(0);
            // Cancel asks the waiting request to end.
            if (StopToken* stop = stop_) QObject::connect(progress_, &QProgressDialog::canceled, [stop] { stop->Request(); });
            progress_->show();
        }
        progress_->setLabelText(
            QCoreApplication::translate("WriterLink", "%1\n%2 of at most %3 seconds").arg(text).arg(static_cast<int>(elapsed)).arg(seconds));
    });
}

// progress_ is made and deleted only inside OnWindowThread.
void WriterLink::HideProgress()
{
    // Only a wait that showed it has one; nothing crosses to the window thread otherwise
    // (the link may end while the program ends).
    if (!progress_) return;
    CommandThread::OnWindowThread([&] {
        delete progress_;
        progress_ = nullptr;
    });
}

// Sends one request and waits up to `seconds` for its answer. A line with "progress" updates the
// dialog and reading goes on. "ok": true returns Ok and fills `reply`. Any other line returns the
// status mapped from "error" with "detail" in detail_. Timeout, stop and bridge exit each end the
// bridge, so the next request starts a fresh one.
WriterLink::Status WriterLink::Request(const QJsonObject& request, int seconds, const QString& waitText,
                                       QJsonObject& reply)
{
    detail_.clear();
    // NoBridge covers both a missing or unwritable script and a Python that could not be started;
    // detail_ says which.
    if (!bridge_ && !StartBridge()) return Status::NoBridge;
    bridge_->write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');

    QElapsedTimer clock;
    clock.start();
    QByteArray errors;
    auto finish = [this](Status status) {
        HideProgress();
        return status;
    };
    for (;;) {
        pending_ += bridge_->readAllStandardOutput();
        errors += bridge_->readAllStandardError();
        // Only the last 4000 bytes of the bridge's error output are kept for the message.
        if (errors.size() > 4000) errors = errors.right(4000);
        // Only complete lines are parsed. A partial line stays in pending_ until its newline
        // arrives.
        const qsizetype end = pending_.indexOf('\n');
        if (end >= 0) {
            const QByteArray line = pending_.left(end);
            pending_.remove(0, end + 1);
            const QJsonObject answer = QJsonDocument::fromJson(line).object();
            if (answer.contains(QStringLiteral("progress"))) {
                ShowProgress(waitText, seconds, answer.value(QStringLiteral("progress")).toDouble());
                continue;
            }
            if (answer.value(QStringLiteral("ok")).toBool()) {
                reply = answer;
                return finish(Status::Ok);
            }
            detail_ = answer.value(QStringLiteral("detail")).toString();
            // A line that does not parse as a JSON object gives an empty answer: its raw text
            // becomes the detail, and the empty error kind maps to Failed.
            if (answer.isEmpty()) detail_ = QString::fromUtf8(line);
            return finish(StatusOfError(answer.value(QStringLiteral("error")).toString()));
        }
        // The bridge ended without answering. Its error output is the detail, and Lost tells the
        // caller to make a new link. The one exception is a Python lacking the uno module, which
        // gives NoUno.
        if (bridge_->state() == QProcess::NotRunning) {
            detail_ = QString::fromLocal8Bit(errors).trimmed();
            if (detail_.isEmpty()) detail_ = QStringLiteral("the bridge to the office ended");
            // A Python without LibreOffice's module says so as it starts.
            const Status status = detail_.contains(QLatin1String("No module named 'uno'")) ? Status::NoUno : Status::Lost;
            EndBridge();
            return status;
        }
        // A stop request cannot cancel just the pending request, so the whole bridge is ended.
        if (stop_ && stop_->Requested()) {
            EndBridge();
            return Status::Cancelled;
        }
        const qint64 waited = clock.elapsed();
        // Example: a wait of 75 seconds ends once the clock reaches 75000 ms without a complete
        // line.
        if (waited >= qint64{seconds} * 1000) {
            detail_ = QStringLiteral("no answer within %1 seconds").arg(seconds);
            EndBridge();
            return Status::TimedOut;
        }
        // Answers within 700 ms never show the dialog. After that, each pass shows the whole
        // seconds waited, e.g. 2350 ms as 2.
        if (waited >= 700) ShowProgress(waitText, seconds, waited / 1000.0);
        // The answer is awaited on the bridge's output, in slices short enough that a stop
        // request (Cancel) ends the wait soon and the seconds shown move on.
        if (bridge_->bytesAvailable() == 0 && bridge_->state() != QProcess::NotRunning)
            bridge_->waitForReadyRead(static_cast<int>(std::min<qint64>(kWaitSliceMs, qint64{seconds} * 1000 - waited)));
    }
}

// After one successful connect, later calls return Ok at once without asking the bridge. The
// bridge is told startSeconds as its own limit, while the wait here is 15 s longer, so the
// bridge's own timeout answer can arrive first. A started process id is kept only when the reply
// gives a positive one.
WriterLink::Status WriterLink::Connect()
{
    if (connected_) return Status::Ok;
    QJsonObject request{{QStringLiteral("cmd"), QStringLiteral("connect")},
                        {QStringLiteral("pipe"), setup_.pipe},
                        {QStringLiteral("soffice"), setup_.soffice},
                        {QStringLiteral("headless"), setup_.headless},
                        {QStringLiteral("profile"), setup_.profileUrl},
                        {QStringLiteral("timeout"), setup_.startSeconds}};
    QJsonObject reply;
    const Status status = Request(request, setup_.startSeconds + 15,
                                  QCoreApplication::translate("WriterLink", "Starting LibreOffice Writer ..."), reply);
    if (status != Status::Ok) return status;
    connected_ = true;
    const qint64 pid = reply.value(QStringLiteral("started")).toInteger();
    if (pid > 0) startedPid_ = pid;
    return Status::Ok;
}

WriterLink::Status WriterLink::NewDocument(int& doc)
{
    QJsonObject reply;
    const Status status = Request({{QStringLiteral("cmd"), QStringLiteral("new")}}, setup_.requestSeconds,
                                  QCoreApplication::translate("WriterLink", "Opening a new Writer document ..."), reply);
    // doc is written only on Ok and keeps its earlier value otherwise.
    if (status == Status::Ok) doc = reply.value(QStringLiteral("doc")).toInt();
    return status;
}

WriterLink::Status WriterLink::Insert(int doc, const QString& text)
{
    QJsonArray fixed;
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QRegularExpression(QStringLiteral("[\r\n]")));
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (IsStatisticsLine(To1252(lines[i]))) fixed.append(static_cast<int>(i));
    QJsonObject reply;
    return Request({{QStringLiteral("cmd"), QStringLiteral("insert")}, {QStringLiteral("doc"), doc},
                    {QStringLiteral("text"), text}, {QStringLiteral("fixed"), fixed}},
                   setup_.requestSeconds, QCoreApplication::translate("WriterLink", "Inserting the text into Writer ..."), reply);
}

WriterLink::Status WriterLink::DocumentText(int doc, QString& text)
{
    QJsonObject reply;
    const Status status = Request({{QStringLiteral("cmd"), QStringLiteral("text")}, {QStringLiteral("doc"), doc}},
                                  setup_.requestSeconds, QCoreApplication::translate("WriterLink", "Reading the Writer document ..."), reply);
    // text is overwritten only on Ok.
    if (status == Status::Ok) text = reply.value(QStringLiteral("text")).toString();
    return status;
}

WriterLink::Status WriterLink::ParagraphStyles(int doc, QStringList& styles)
{
    QJsonObject reply;
    const Status status = Request({{QStringLiteral("cmd"), QStringLiteral("styles")}, {QStringLiteral("doc"), doc}},
                                  setup_.requestSeconds, QStringLiteral("Reading the Writer document ..."), reply);
    // styles is emptied even when the request fails.
    styles.clear();
    if (status == Status::Ok)
        for (const QJsonValue& name : reply.value(QStringLiteral("styles")).toArray()) styles << name.toString();
    return status;
}

WriterLink::Status WriterLink::CloseDocument(int doc)
{
    QJsonObject reply;
    return Request({{QStringLiteral("cmd"), QStringLiteral("close")}, {QStringLiteral("doc"), doc}},
                   setup_.requestSeconds, QCoreApplication::translate("WriterLink", "Closing the Writer document ..."), reply);
}

WriterLink::Status WriterLink::Terminate()
{
    // Without a bridge there is nothing to ask, and no bridge is started just to end the office.
    if (!bridge_) return Status::Ok;
    QJsonObject reply;
    const Status status = Request({{QStringLiteral("cmd"), QStringLiteral("terminate")}}, setup_.requestSeconds,
                                  QCoreApplication::translate("WriterLink", "Ending LibreOffice ..."), reply);
    // Cleared whatever the answer, so the next Connect asks the bridge again.
    connected_ = false;
    return status;
}

}  // namespace kalmio::gui
