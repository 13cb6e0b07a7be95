// The program's link to LibreOffice Writer: a small Python script over LibreOffice's UNO
// interface (compiled into the program, written into a temporary folder of the user's alone
// when first needed), run with the Python that carries the "uno" module, isolated from the
// script's folder and the environment (no module but the standard library's and the
// system's is imported), and spoken to over its
// standard input and output, one JSON object per line. The office is reached over a
// named pipe (a socket of the user's own, no network port); when none listens there,
// soffice is started on it, and keeps running when the program ends, with the user's
// documents in it.
//
// The link lives on the thread that made it (the window program's command thread): the
// bridge is started, spoken to and ended there. Every request waits a bounded time on the
// bridge's output; after a moment a progress window (shown on the window thread) with a
// Cancel button tells what is being waited for. Cancel is a stop request, as is any other
// stop of the running command: the wait ends at once.
#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;
class QProgressDialog;
class QTemporaryDir;
class QWidget;

namespace kalmio {
class StopToken;
}

namespace kalmio::gui {

// Where the office and the bridge are, and how the office is started. Taken from the
// environment:
//   KALMIO_SOFFICE          the soffice program (default: "soffice" on the PATH, then
//                           LibreOffice's own folder)
//   KALMIO_UNO_PYTHON       the Python with LibreOffice's "uno" module (default /usr/bin/python3)
//   KALMIO_SOFFICE_PIPE     the pipe name (default "kalmio_writer_" and 32 random hex
//                           digits, drawn once per program run, so that no other user
//                           can listen on it first)
//   KALMIO_SOFFICE_HEADLESS set to 1: start the office without windows (tests, servers)
//   KALMIO_SOFFICE_PROFILE  a folder for a LibreOffice user profile of its own
//                           (default: the user's own profile)
struct WriterSetup {
    QString soffice;       // empty: not found
    QString python;
    QString pipe;
    bool headless = false;
    QString profileUrl;    // file:// URL, or empty
    int startSeconds = 90; // bound for the office to start and answer on the pipe
    int requestSeconds = 30;

    static WriterSetup FromEnvironment();
};

class WriterLink {
public:
    enum class Status {
        Ok,
        NoBridge,     // the Python program could not be run
        NoUno,        // Python runs, but without LibreOffice's "uno" module
        NoSoffice,    // soffice is not installed or cannot be run
        StartFailed,  // soffice ended with an error before it listened
        NoWindows,    // the office is built without windows: no document could be seen
        NoWriter,     // the office makes no text documents (Writer is not installed)
        TimedOut,     // no answer within the bound
        Cancelled,    // the user cancelled the wait
        Gone,         // the document was closed
        Lost,         // the office (or the bridge) is no longer running
        Failed,       // anything else; see Detail()
    };

    // `progressParent` is the window the progress window belongs to; a request on `stop`
    // (also what the progress window's Cancel makes) ends a wait as Cancelled.
    WriterLink(WriterSetup setup, QWidget* progressParent, StopToken* stop = nullptr);
    ~WriterLink();   // ends the bridge; the office keeps running. On the link's thread.
    WriterLink(const WriterLink&) = delete;
    WriterLink& operator=(const WriterLink&) = delete;

    const WriterSetup& Setup() const { return setup_; }
    // Connects, starting the office when none listens on the pipe. The process id of an
    // office started here is kept in StartedProcess().
    Status Connect();
    bool Connected() const { return connected_; }
    // A new visible text document; its id in `doc`.
    Status NewDocument(int& doc);
    // `text` at the document's insertion point, one paragraph per line; the statistics
    // lines in Writer's fixed-width paragraph style, so that their columns line up.
    Status Insert(int doc, const QString& text);
    // The document's whole text, paragraphs joined by "\n".
    Status DocumentText(int doc, QString& text);
    // The style name of each of the document's paragraphs, in order.
    Status ParagraphStyles(int doc, QStringList& styles);
    Status CloseDocument(int doc);
    // Ends the office (tests; the program never ends the user's office).
    Status Terminate();

    qint64 StartedProcess() const { return startedPid_; }
    QString Detail() const { return detail_; }

private:
    bool StartBridge();
    Status Request(const QJsonObject& request, int seconds, const QString& waitText, QJsonObject& reply);
    // The progress window, on the window thread.
    void ShowProgress(const QString& text, int seconds, double elapsed);
    void HideProgress();
    void EndBridge();

    WriterSetup setup_;
    QPointer<QWidget> progressParent_;
    StopToken* stop_ = nullptr;
    std::unique_ptr<QTemporaryDir> scriptFolder_;   // 0700, holds the script; removed with the link
    std::unique_ptr<QProcess> bridge_;
    QProgressDialog* progress_ = nullptr;   // window thread only
    QByteArray pending_;
    bool connected_ = false;
    qint64 startedPid_ = 0;
    QString detail_;
};

// A short name of the status for messages and test output.
QString StatusName(WriterLink::Status status);

}  // namespace kalmio::gui
