// The Archive menu: Store in archive... (Ctrl+K), Browse archive... (a dock: project tree,
// batch table with a filter as you type, double-click opens, Delete asks), Import folder...
// (progress with Cancel), Project report (PDF)..., Trend..., Archive settings... (the
// database and "Test connection"); and the status-bar offer to store a set just received.
// The database work of storing, importing, opening and removing runs on the command thread
// with an archive connection of its own; the browse list and the report read on the window
// thread.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/Archive.h"
#include "core/base/CommandRunner.h"

class MDIMain;
class QAction;
class QDockWidget;

namespace kalmio::gui {

class ArchiveBrowser;

// The archive the window program uses: the settings' database when one is set, else
// $KALMIO_DATABASE, else archive.sqlite in the program folder.
QString ArchiveSetting();
void SetArchiveSetting(const QString& database);

// Opens the archive on the calling thread; asks for a password on the window thread when
// the server wants one. Nothing (with `error`) when it cannot be used.
std::unique_ptr<archive::Archive> OpenArchive(std::string& error);

class ArchiveCommands : public QObject {
public:
    explicit ArchiveCommands(MDIMain& main);
    ~ArchiveCommands() override;

    void Connect(const std::function<QAction*(const QString&)>& find);

    // After a command has ended (window thread): readings received by a transfer or an
    // online run, not yet saved, get the offer to store them, in the status bar.
    void OfferToStore();

    // The commands, for the menu and the tests.
    void Store();
    void Browse();
    void Import(const QString& folder = {});
    void ProjectReport();
    void Trend();
    void Settings();

    ArchiveBrowser* Browser() const;

private:
    void StartLater(CommandInfo info, std::function<void()> procedure, std::function<void()> finished = {});

    MDIMain& main_;
    QPointer<QDockWidget> dock_;
    QPointer<ArchiveBrowser> browser_;
    bool ownCommand_ = false;  // the command that ended was one of the archive's
};

}  // namespace kalmio::gui
