// The colour commands of the View menu and the picture export of the File menu, for the
// two chart windows.
#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <optional>

class QAction;
class QWidget;
class frmLine;
class frmBar;

namespace kalmio::gui {

// The dialogs the commands show; tests answer them without a screen.
class ChartDialogs {
public:
    virtual ~ChartDialogs() = default;
    // The colour dialog, starting at `current`; nothing when cancelled.
    virtual std::optional<QColor> PickColour(QWidget* parent, const QColor& current) = 0;
    // The "Save Picture" dialog; nothing when cancelled. The folder of a path it returns
    // exists.
    virtual std::optional<QString> PictureSavePath(QWidget* parent) = 0;
    // The error box of the main window.
    virtual void ReportError(QWidget* parent, long number, const QString& description, const QString& procName) = 0;
};

// The real dialogs: QColorDialog, QFileDialog, and a message box for errors (or the
// main window's own reporter when one is given).
class QtChartDialogs final : public ChartDialogs {
public:
    using Reporter = std::function<void(long, const QString&, const QString&)>;
    explicit QtChartDialogs(Reporter reporter = {}) : reporter_(std::move(reporter)) {}
    std::optional<QColor> PickColour(QWidget* parent, const QColor& current) override;
    std::optional<QString> PictureSavePath(QWidget* parent) override;
    void ReportError(QWidget* parent, long number, const QString& description, const QString& procName) override;

private:
    Reporter reporter_;
    QString lastFolder_;
};

// The six colour items in menu order (index 0 to 5).
extern const char* const kColorSubCaptions[6];
// The two picture items.
extern const char* const kSavePictureLineCaption;
extern const char* const kSavePictureBarCaption;
// Procedure name the picture export reports its errors under.
extern const char* const kSavePictureProcName;

// Colour item `index`: with an active child window, asks for a colour and gives it to
// the background (0, 3), text (1, 4) or axes (2, 5) of the line (0-2) or bar (3-5) chart.
// Cancelling, or a window that is gone, leaves every colour alone.
void mnuColorSub_Click(int index, bool childActive, frmLine* line, frmBar* bar, QWidget* parent,
                       ChartDialogs& dialogs);

enum class ChartKind { Line, Bar };

// "Save ... as BMP file": asks for a path and writes the chart there as a Windows bitmap.
// Cancelling writes nothing and says nothing; a failure goes to the error box.
void mnuFileSavePicture_Click(ChartKind kind, frmLine* line, frmBar* bar, QWidget* parent,
                              ChartDialogs& dialogs);

// What the main window lends the chart commands of its menus.
struct ChartCommandHost {
    QWidget* parent = nullptr;                             // the main window
    std::function<frmLine*()> line;                         // the chart windows of the moment
    std::function<frmBar*()> bar;
    std::function<bool()> childActive;                      // a child window is active
    std::function<void(QAction*, std::function<void()>)> registerCommand;  // enables and connects
    QtChartDialogs::Reporter reportError;                   // the main window's error box
};

// Gives the six colour items (QActions named "mnuColorSub", index in their data) and the
// two picture items ("mnuFileSavePictureLine", "mnuFileSavePictureBar") found under
// host.parent their commands. The dialogs live as long as host.parent.
void ConnectChartCommands(const ChartCommandHost& host);

}  // namespace kalmio::gui
