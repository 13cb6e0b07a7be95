// KALMIO: statistics for hand-held coating-thickness gauges and field-strength meters.
#include <QApplication>
#include <QMessageBox>

#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/ProgramSetup.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kalmio"));
    QApplication::setApplicationVersion(MDIMain::VersionText());
    QApplication::setDesktopFileName(QStringLiteral("kalmio"));

    QString error;
    if (!kalmio::gui::SetUpProgramFolder(kalmio::ProgramFolder(), &error))
        QMessageBox::warning(nullptr, MDIMain::AppTitle(), error);

    KalmioApplication kalmio;
    kalmio.Main().Begin();
    return app.exec();
}
