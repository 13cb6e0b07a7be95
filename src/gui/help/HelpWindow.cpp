/*
 * A top-level window holds one text browser that shows the help file. ShowFile either loads the
 * file or puts a message that names its full path in its place, and records which case happened in
 * missing_. On the first call that has a parent, it centres the window over the parent's window,
 * then brings the window to the front. Escape closes the window.
 */
#include "gui/help/HelpWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "gui/i18n/Language.h"

// The name follows the language that InstallLanguage made active, so the English or German file is
// chosen.
QString HelpFileName() { return kalmio::gui::HelpFileForLanguage(); }

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QCoreApplication::translate("HelpWindow", "KALMIO Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_);
    resize(760, 600);
    auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
}

void HelpWindow::ShowFile(const QString& file)
{
    const QFileInfo info(file);
    // A directory, or a file that exists but cannot be read, counts as missing as well.
    missing_ = !info.isFile() || !info.isReadable();
    if (missing_) {
        // The source is reset before the plain message is set, so the browser no longer refers to
        // the file shown before.
        browser_->setSource(QUrl());
        browser_->setPlainText(QStringLiteral("The help file cannot be opened:\n\n%1\n\n"
                                              "It is missing or cannot be read. Reinstall KALMIO "
                                              "or copy the help file into this folder.")
                                   .arg(QDir::toNativeSeparators(info.absoluteFilePath())));
    } else {
        browser_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    }
    // placed_ is set only when there is a parent, so a window without one is never moved.
    if (!placed_ && parentWidget()) {
        // The first time in the middle of the main window; afterwards where the user left it.
        move(parentWidget()->window()->geometry().center() - rect().center());
        placed_ = true;
    }
    show();
    raise();
    activateWindow();
}
