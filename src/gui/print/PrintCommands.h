// The four commands of File > "&Print": the evaluation text (the clipboard's text under a
// heading) and the two charts on the printer chosen in the printer dialog, a CUPS printer
// or a PDF file ("Print to File").
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/base/CommandRunner.h"

class QAction;
class QPainter;
class QPrinter;
class QWidget;
class frmLine;
class frmBar;

namespace kalmio {
class Host;
}

namespace kalmio::gui {

class ChartBase;

// The printer dialog: true when the user chose to print, with `printer` set up as chosen.
using PrinterDialog = std::function<bool(QPrinter& printer, QWidget* parent)>;

// The system's printer dialog (QPrintDialog, "Print to File" included).
bool ShowPrintDialog(QPrinter& printer, QWidget* parent);

// The dialog every print command shows; the system's one unless replaced. Tests put a
// function here that sets the printer up without a screen. Returns the one replaced.
PrinterDialog ReplacePrinterDialog(PrinterDialog dialog);

extern const char* const kPrintoutFinished;   // "Printout finished !"
extern const char* const kPrintoutCanceled;   // "Printout canceled !"
extern const char* const kNoDataFileOpened;   // "No data file opened !"
extern const char* const kPrintHeading;       // "Datas and statistics:"

// Paper-size codes of the chart component (1 Letter, 5 Legal, 8 A3, 9 A4, 11 A5) for the
// printer's paper; 0 for any other paper.
int PaperSizeCode(const QPrinter& printer);

// The text printout on a painter already begun on `printer`: two blank heading lines,
// the underlined "Datas and statistics:", a blank line and `text` line by line in the
// body font; a line wider than the page goes on over the next lines, and a new page
// starts when a page is full. False when the printer refused a new page.
// The page numbers of a printout of several pages: the number of its first page here and
// how many pages the printout has in all.
struct PageNumbers {
    int first = 1;
    int total = 1;
};
QString PageNumberText(int page, int pages);   // "Page n of m"
// The pages the text takes on `printer` with page numbers at the feet of the pages.
int CountTextPages(QPrinter& printer, const QString& text);
bool PrintTextPages(QPainter& painter, QPrinter& printer, const QString& text,
                    std::optional<PageNumbers> numbers = std::nullopt);

// What the main window lends the print commands.
struct PrintCommandHost {
    QWidget* parent = nullptr;              // the main window: dialogs belong to it
    kalmio::Host* host = nullptr;           // the clipboard's text and the message boxes
    std::function<frmLine*()> line;         // the chart windows of the moment
    std::function<frmBar*()> bar;
    std::function<bool()> childActive;      // the main window has an active child window
};

class PrintCommands {
public:
    explicit PrintCommands(PrintCommandHost host);
    ~PrintCommands();

    void mnuFilePrintFullPage_Click();   // "Print &all  "
    void mnuFilePrint_Click();           // "Print &datas + statistics"
    void mnuLinePrint_Click();           // "Print &Line Chart"
    void mnuBarPrint_Click();            // "Print &Bar Chart"

    // The printer of the run: the dialog starts from what was chosen last.
    QPrinter& Printer() { return *printer_; }

private:
    enum class Job { All, Text, Line, Bar };
    void Run(Job job);
    bool Print(Job job);
    ChartBase* Chart(Job job) const;
    void Tell(const char* text);

    PrintCommandHost host_;
    std::unique_ptr<QPrinter> printer_;
};

// Registers a menu item's command that runs on the window thread through the command
// runner under `info`.
using RegisterWindowCommand = std::function<void(QAction*, CommandInfo, std::function<void()>)>;

// Gives "mnuFilePrintFullPage", "mnuFilePrint", "mnuLinePrint" and "mnuBarPrint" their
// commands (the toolbar's "Print all" follows the first): each a command "print" on the
// window thread, where the painter and the printer live; it does not start while another
// command runs, and no other command starts until it has ended.
void ConnectPrintCommands(const PrintCommandHost& host, const std::function<QAction*(const QString&)>& find,
                          const RegisterWindowCommand& reg);

}  // namespace kalmio::gui
