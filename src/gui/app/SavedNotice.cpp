/*
 * Builds the "Saved" notice and shows it for kSavedNoticeMs in the status bar of the top-level
 * QMainWindow named "MDIMain". A call from any other thread is queued to the application's thread.
 * If no such window exists, nothing is shown.
 */
#include "gui/app/SavedNotice.h"

#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QStatusBar>
#include <QThread>

namespace kalmio::gui {

QString SavedNoticeText(const QString& path)
{
    return QCoreApplication::translate("SavedNotice", "Saved %1").arg(QDir::toNativeSeparators(path));
}

void ShowSaved(const QString& path)
{
    const QString text = SavedNoticeText(path);
    const auto show = [text] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* main = qobject_cast<QMainWindow*>(w); main && main->objectName() == QLatin1String("MDIMain")) {
                main->statusBar()->showMessage(text, kSavedNoticeMs);
                return;
            }
    };
    if (QThread::currentThread() == qApp->thread()) show();
    else QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
}

void ShowSaved(const std::filesystem::path& path) { ShowSaved(QString::fromStdString(path.string())); }

}  // namespace kalmio::gui
