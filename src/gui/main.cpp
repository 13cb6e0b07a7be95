// KALMIO: statistics for hand-held coating-thickness gauges and field-strength meters.
#include <QApplication>

#include "core/ProgramFolder.h"
#include "core/files/FileWriter.h"
#include "gui/app/Application.h"
#include "gui/app/ProgramSetup.h"
#include "gui/app/TerminationWatch.h"
#include "gui/i18n/Language.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // An interrupt leaves no temporary file of a save in progress behind (SIGTERM and
    // SIGHUP are the termination watch's, below), and a file size limit fails a save.
    kalmio::InstallTempFileCleanup();
    QApplication::setApplicationName(QStringLiteral("kalmio"));
    QApplication::setApplicationVersion(MDIMain::VersionText());
    QApplication::setDesktopFileName(QStringLiteral("kalmio"));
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
    program.Main().Begin();
    return app.exec();
}
