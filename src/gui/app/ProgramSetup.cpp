#include "gui/app/ProgramSetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/serial/PortFile.h"
#include "gui/app/Text1252.h"
#include "gui/help/HelpWindow.h"
#include "gui/i18n/Language.h"

// The program's pictures and help are compiled in; a static library needs them registered.
void KalmioInitResources() { Q_INIT_RESOURCE(kalmio); }

namespace kalmio::gui {

namespace {

bool CopyHelp(const QString& folder, const QString& name, QString* error)
{
    const QString target = QDir(folder).filePath(name);
    if (QFileInfo::exists(target)) return true;
    QFile source(QStringLiteral(":/kalmio/help/") + name);
    if (!source.open(QIODevice::ReadOnly)) return true;   // built without the help
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(source.readAll()) < 0 || !out.flush()) {
        if (error) *error = QCoreApplication::translate("ProgramSetup", "Cannot write %1: %2").arg(target, out.errorString());
        out.remove();
        return false;
    }
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return true;
}

}  // namespace

bool SetUpProgramFolder(const std::filesystem::path& folder, QString* error)
{
    namespace fs = std::filesystem;
    KalmioInitResources();
    const QString dir = QFile::decodeName(folder.c_str());
    auto fail = [error](const QString& what, const fs::path& path, int err) {
        if (error)
            *error = QStringLiteral("%1 %2: %3")
                         .arg(what, QFile::decodeName(path.c_str()),
                              QString::fromStdString(std::generic_category().message(err)));
        return false;
    };
    std::error_code ec;
    const bool existed = fs::exists(folder, ec);
    // A folder that is there but cannot be read or written cannot hold the program's files.
    if (existed && fs::is_directory(folder, ec) && ::access(folder.c_str(), R_OK | W_OK | X_OK) != 0)
        return fail(QCoreApplication::translate("ProgramSetup", "Cannot use the program folder"), folder, errno);
    const bool fresh = !existed || fs::is_empty(folder, ec);
    // The folders for measurement and calibration files are there in any case; only a new
    // folder also gets the Port.txt naming COM 1.
    for (const fs::path& path : {folder, folder / "mes", folder / "cal"}) {
        ec.clear();
        fs::create_directories(path, ec);
        if (!ec && !fs::is_directory(path, ec)) ec = std::make_error_code(std::errc::not_a_directory);
        if (ec) {
            // create_directories reports an existing file in the way as "File exists".
            const int err = ec == std::errc::file_exists ? ENOTDIR : ec.value();
            return fail(path == folder ? QCoreApplication::translate("ProgramSetup", "Cannot create the program folder")
                                       : QCoreApplication::translate("ProgramSetup", "Cannot create the folder"),
                        path, err);
        }
    }
    // The help pages of every language: the language can change from one start to the next.
    for (const QString& name : HelpFileNames())
        if (!CopyHelp(dir, name, error)) return false;
    if (!fresh) return true;
    std::string portError;
    if (!kalmio::WritePortFile(folder, 1, &portError)) {
        if (error) *error = From1252(portError);
        return false;
    }
    return true;
}

}  // namespace kalmio::gui
