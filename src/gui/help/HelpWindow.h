// The program's instructions: an HTML help file in the program folder, shown in a
// window of the program's own. A missing file is reported in the window.
#pragma once

#include <QWidget>

class QTextBrowser;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows `file`; when it cannot be read, a message that names it.
    void ShowFile(const QString& file);
    QTextBrowser* Browser() const { return browser_; }
    bool Missing() const { return missing_; }

private:
    QTextBrowser* browser_ = nullptr;
    bool missing_ = false;
    bool placed_ = false;
};

// The help file's name in the program folder.
QString HelpFileName();
