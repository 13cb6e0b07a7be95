// KALMIO: statistics for hand-held coating-thickness gauges and field-strength meters.
#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <string>
#include <vector>

#include "core/ProgramFolder.h"
#include "core/files/FileWriter.h"
#include "gui/app/Application.h"
#include "gui/app/ProgramSetup.h"
#include "gui/app/StartArguments.h"
#include "gui/app/TerminationWatch.h"
#include "gui/i18n/Language.h"

namespace {

std::vector<std::string> Words(int argc, char** argv)
{
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

// --help and --version, and a faulty command line; -1 when the program is to start.
int AnswerWithoutWindows(const kalmio::gui::StartRequest& request)
{
    using Kind = kalmio::gui::StartRequest::Kind;
    switch (request.What) {
    case Kind::Help:
        return std::fputs(kalmio::gui::StartHelpText().c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
    case Kind::Version:
        return std::printf("kalmio %s\n", KALMIO_VERSION) > 0 && std::fflush(stdout) == 0 ? 0 : 1;
    case Kind::Usage:
        std::fprintf(stderr, "kalmio: %s\n%s", request.Problem.c_str(), kalmio::gui::StartHelpText().c_str());
        return 2;
    case Kind::Run:
        break;
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    // Answered before the window system starts: they need no display.
    if (const int status = AnswerWithoutWindows(kalmio::gui::ReadStartArguments(Words(argc, argv), false)); status >= 0)
        return status;
    QApplication app(argc, argv);
    // The window system has taken its own options out of argv.
    const kalmio::gui::StartRequest start = kalmio::gui::ReadStartArguments(Words(argc, argv), true);
    if (const int status = AnswerWithoutWindows(start); status >= 0) return status;
    // Taken as it stood where the program was started.
    const QString fileAtStart =
        start.File.empty() ? QString() : QFileInfo(QString::fromLocal8Bit(start.File.c_str())).absoluteFilePath();
    // An interrupt leaves no temporary file of a save in progress behind (SIGTERM and
    // SIGHUP are the termination watch's, below), and a file size limit fails a save.
    kalmio::InstallTempFileCleanup();
    QApplication::setApplicationName(QStringLiteral("kalmio"));
    QApplication::setApplicationVersion(MDIMain::VersionText());
    QApplication::setDesktopFileName(QStringLiteral(KALMIO_APP_ID));
    kalmio::gui::InstallChosenLanguage(app);

    QString error;
    const bool folderReady = kalmio::gui::SetUpProgramFolder(kalmio::ProgramFolder(), &error);

    KalmioApplication program;
    // A logout, a shutdown or a kill keeps unsaved readings in the program folder.
    TerminationWatch termination(program);
    QObject::connect(&termination, &TerminationWatch::ended, &app, &QCoreApplication::quit);
    // The program runs on without its folder; the user is told why it cannot be used.
    if (!folderReady)
        program.Host().ShowBox(error, MDIMain::AppTitle(), kalmio::MsgIcon::Exclamation, kalmio::MsgButtons::Ok);
    if (!start.File.empty()) program.Main().OpenAfterStart(fileAtStart);
    program.Main().Begin();
    return app.exec();
}
