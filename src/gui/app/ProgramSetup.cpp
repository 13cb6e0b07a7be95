#include "gui/app/ProgramSetup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <system_error>

#include "core/serial/PortFile.h"
#include "gui/help/HelpWindow.h"

// The program's pictures and help are compiled in; a static library needs them registered.
void KalmioInitResources() { Q_INIT_RESOURCE(kalmio); }

namespace kalmio::gui {

namespace {

bool CopyHelp(const QString& folder, QString* error)
{
    const QString target = QDir(folder).filePath(HelpFileName());
    if (QFileInfo::exists(target)) return true;
    QFile source(QStringLiteral(":/kalmio/help/") + HelpFileName());
    if (!source.open(QIODevice::ReadOnly)) return true;   // built without the help
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) < 0 || !out.flush()) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(target, out.errorString());
        out.remove();
        return false;
    }
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

}  // namespace

bool SetUpProgramFolder(const std::filesystem::path& folder, QString* error)
{
    KalmioInitResources();
    const QString dir = QFile::decodeName(folder.c_str());
    std::error_code ec;
    const bool fresh = !std::filesystem::exists(folder, ec) || std::filesystem::is_empty(folder, ec);
    // The folders for measurement and calibration files are there in any case; only a new
    // folder also gets the Port.txt naming COM 1.
    if (!QDir().mkpath(dir) || !QDir().mkpath(QDir(dir).filePath(QStringLiteral("mes"))) ||
        !QDir().mkpath(QDir(dir).filePath(QStringLiteral("cal")))) {
        if (error) *error = QStringLiteral("Cannot create the program folder %1").arg(dir);
        return false;
    }
    if (!CopyHelp(dir, error)) return false;
    if (!fresh) return true;
    std::string portError;
    if (!kalmio::WritePortFile(folder, 1, &portError)) {
        if (error) *error = QString::fromLocal8Bit(portError.c_str());
        return false;
    }
    return true;
}

}  // namespace kalmio::gui
