#include "gui/app/TerminationWatch.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "core/app/KeptReadings.h"
#include "core/app/Session.h"
#include "core/files/FileWriter.h"
#include "gui/app/Application.h"
#include "gui/app/CommandThread.h"
#include "gui/app/Text1252.h"

namespace {

// The signal handler only writes the signal's number into this pipe; the window program
// reads it in its event loop.
int g_pipe[2] = {-1, -1};

extern "C" void OnTermination(int sig)
{
    const char byte = static_cast<char>(sig);
    if (g_pipe[1] >= 0) (void)!::write(g_pipe[1], &byte, 1);
}

constexpr int kStepMs = 50;
constexpr int kMostSteps = 200;  // 10 s for a running command to end

}  // namespace

TerminationWatch::TerminationWatch(KalmioApplication& program) : program_(program)
{
    active_ = this;
    if (g_pipe[0] < 0 && ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char drained[16];
        while (::read(g_pipe[0], drained, sizeof drained) > 0) {
        }
        Begin();
    });
    for (int sig : {SIGTERM, SIGHUP}) {
        struct sigaction act {};
        act.sa_handler = OnTermination;
        sigemptyset(&act.sa_mask);
        // A second signal while the readings are being saved ends the program at once.
        act.sa_flags = SA_RESETHAND | SA_RESTART;
        ::sigaction(sig, &act, nullptr);
    }
}

TerminationWatch* TerminationWatch::active_ = nullptr;

TerminationWatch::~TerminationWatch()
{
    if (active_ == this) active_ = nullptr;
    for (int sig : {SIGTERM, SIGHUP}) ::signal(sig, SIG_DFL);
}

void TerminationWatch::Begin()
{
    if (poll_) return;
    terminating_ = true;
    waitedSteps_ = 0;
    poll_ = new QTimer(this);
    connect(poll_, &QTimer::timeout, this, &TerminationWatch::Step);
    poll_->start(kStepMs);
    Step();
}

void TerminationWatch::Step()
{
    kalmio::Session& session = program_.Session();
    if (session.Guard().Running() && ++waitedSteps_ < kMostSteps) {
        // A transfer ends as by Escape; a question or a file dialog is cancelled.
        session.Clock().RequestStop();
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
        else if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
    }
    poll_->stop();
    // A question outside a command (the offer of kept readings at the start) is cancelled
    // too: nobody is there to answer it.
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    else if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    kalmio::Workspace& work = session.Work();
    if (!kalmio::gui::CommandThread::SessionReadable()) {
        // A procedure that did not end in time still has the readings: nothing is read
        // from under it.
        std::fprintf(stderr, "kalmio: ended by a signal; a command did not end, the unsaved readings could not be saved\n");
    } else if (work.Set().Modified) {
        const std::string stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
        // A name no file has yet: an earlier recovery in the same second stays.
        kalmio::FileResult r;
        const std::optional<std::filesystem::path> path =
            kalmio::ReserveKeptReadingsFile(session.ProgramFolder(), stamp, r.error);
        if (path) {
            // The bytes Save as writes, without the evaluation that follows a save (it could
            // ask something: nobody is there to answer).
            work.stat1_Refresh();
            r = kalmio::WriteFileReplacing(*path, work.MesFileContent());
            work.ClearTransferBuffer();
            if (!r.ok) ::unlink(path->c_str());
        }
        if (r.ok) {
            recovered_ = QFile::decodeName(path->c_str());
            // Offered at the next start.
            kalmio::NoteKeptReadings(session.ProgramFolder(), *path);
            std::fprintf(stderr, "kalmio: ended by a signal; the unsaved readings are in %s\n", path->c_str());
        } else {
            std::fprintf(stderr, "kalmio: ended by a signal; the unsaved readings could not be saved: %s\n",
                         kalmio::gui::From1252(r.error).toLocal8Bit().constData());
        }
        work.SetModified(false);
    }
    program_.Main().close();
    emit ended();
}

void TerminationWatch::OfferKeptReadings()
{
    kalmio::Session& session = program_.Session();
    const std::filesystem::path folder = session.ProgramFolder();
    const std::vector<kalmio::KeptReadingsFile> files = kalmio::TakeKeptReadings(folder);
    // A file leaves the list once its question has been answered: a program ended while a
    // question is open offers that file, and the later ones, again at its next start.
    const auto keepFrom = [&](std::size_t first) {
        std::error_code ec;
        std::filesystem::remove(folder / kalmio::kKeptReadingsListName, ec);
        for (std::size_t k = first; k < files.size(); ++k) kalmio::NoteKeptReadings(folder, files[k].Path);
    };
    keepFrom(0);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const kalmio::KeptReadingsFile& file = files[i];
        const kalmio::MsgAnswer answer = session.UI().MessageBox(kalmio::KeptReadingsQuestion(file),
                                                                 kalmio::kKeptReadingsTitle, kalmio::MsgIcon::Question,
                                                                 kalmio::MsgButtons::YesNo);
        if (terminating_) return;
        keepFrom(i + 1);
        if (answer != kalmio::MsgAnswer::Yes) continue;
        // Opened as Open does: unsaved readings in the windows are offered for saving first.
        kalmio::FileResult opened{true, {}};
        session.Guard().RunExclusive([&] {
            kalmio::Workspace& work = session.Work();
            if (work.ConfirmDiscard()) opened = work.OpenFromFile(file.Path);
        });
        if (!opened.ok) session.UI().MessageBox(opened.error, "", kalmio::MsgIcon::Exclamation, kalmio::MsgButtons::Ok);
    }
}
