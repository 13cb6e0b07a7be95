#include "gui/print/PrintCommands.h"

#include <QCoreApplication>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "core/data/Host.h"
#include "core/files/FileWriter.h"
#include "gui/app/Text1252.h"
#include "gui/charts/ChartWidgets.h"
#include "gui/charts/frmBar.h"
#include "gui/charts/frmLine.h"

namespace kalmio::gui {

const char* const kPrintoutFinished = QT_TRANSLATE_NOOP("core", "Printout finished !");
const char* const kPrintoutCanceled = QT_TRANSLATE_NOOP("core", "Printout canceled !");
const char* const kNoDataFileOpened = QT_TRANSLATE_NOOP("core", "No data file opened !");
const char* const kPrintHeading = "Datas and statistics:";

namespace {

constexpr double kHeadingPoints = 16;
constexpr double kBodyPoints = 11;
constexpr int kA4 = 9;
// The chart component's print option for a chart across the page (landscape) and its
// option to fill the whole page.
constexpr int kChartOrientation = 2;
constexpr bool kChartFillsPage = true;

// Every printout keeps at least this far from the paper's edges, as a document does,
// however close to them the printer could print.
constexpr double kPageMarginMm = 20;

constexpr std::pair<int, QPageSize::PageSizeId> kPapers[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3}, {9, QPageSize::A4}, {11, QPageSize::A5}};

PrinterDialog& CurrentDialog()
{
    static PrinterDialog dialog = ShowPrintDialog;
    return dialog;
}

QFont PrintFont(double points, bool bold, bool underline)
{
    QFont font(QStringLiteral("Arial"));
    // Where Arial itself is not installed, its metric twin stands in.
    font.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

// Writes lines from the top of the page down, one under the other, and starts a new page
// when the next line would not fit.
class LineWriter {
public:
    LineWriter(QPainter& painter, QPrinter& printer) : painter_(painter), printer_(printer)
    {
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        width_ = page.width();
        height_ = page.height();
        painter_.setPen(Qt::black);
    }
    void SetFont(const QFont& font) { font_ = font; }

    bool Line(const QString& text)
    {
        const QFontMetricsF metrics(font_, &printer_);
        QTextLayout layout(text, font_, &printer_);
        QTextOption option(Qt::AlignLeft);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTabStopDistance(8 * metrics.horizontalAdvance(QLatin1Char(' ')));
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) line.setLineWidth(width_);
        layout.endLayout();
        const double spacing = metrics.lineSpacing();
        if (layout.lineCount() == 0) return Room(spacing) && Advance(spacing);
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (!Room(spacing)) return false;
            line.draw(&painter_, QPointF(-line.x(), y_ - line.y()));
            Advance(spacing);
        }
        return true;
    }

private:
    bool Room(double height)
    {
        if (y_ <= 0 || y_ + height <= height_) return true;
        y_ = 0;
        return printer_.newPage();
    }
    bool Advance(double height)
    {
        y_ += height;
        return true;
    }

    QPainter& painter_;
    QPrinter& printer_;
    QFont font_;
    double width_ = 0, height_ = 0, y_ = 0;
};

// Widens the printer's margins to kPageMarginMm where they are narrower; wider ones (the
// user's, or a printer's that cannot print closer to the edge) stay.
void KeepClearOfTheEdges(QPrinter& printer)
{
    const QMarginsF now = printer.pageLayout().margins(QPageLayout::Millimeter);
    const QMarginsF wanted(std::max(now.left(), kPageMarginMm), std::max(now.top(), kPageMarginMm),
                           std::max(now.right(), kPageMarginMm), std::max(now.bottom(), kPageMarginMm));
    if (wanted != now) printer.setPageMargins(wanted, QPageLayout::Millimeter);
}

QStringList TextLines(const QString& text)
{
    if (text.isEmpty()) return {};
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // The line break that ends the last line opens no line of its own.
    if (lines.size() > 1 && lines.constLast().isEmpty()) lines.removeLast();
    return lines;
}

bool PrinterFailed(const QPrinter& printer)
{
    return printer.printerState() == QPrinter::Error || printer.printerState() == QPrinter::Aborted;
}

// A chart across an A4 page of a print job already running (the jobs of "Print all"
// printed into one file).
bool ChartPage(QPainter& painter, QPrinter& printer, ChartBase& chart)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    chart.PrintSetup(PaperSizeCode(printer), kChartOrientation, kChartFillsPage);
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    if (!printer.setPageLayout(layout) || !printer.newPage()) return false;
    chart.PaintInto(painter, QRectF(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size()));
    return !PrinterFailed(printer);
}

// Printed to a file, a command's output goes to a temporary file first and replaces the
// chosen file only once everything is printed: a printout that fails leaves the file as it
// was, and the printer keeps the chosen name for the next dialog.
class FileOutput {
public:
    explicit FileOutput(QPrinter& printer)
        : printer_(printer),
          target_(printer.outputFormat() == QPrinter::PdfFormat ? printer.outputFileName() : QString()),
          pdf_(printer.outputFormat() == QPrinter::PdfFormat),
          temp_(QDir::tempPath() + QStringLiteral("/kalmio-print-XXXXXX.pdf"))
    {
    }
    ~FileOutput()
    {
        if (pdf_) printer_.setOutputFileName(target_);
    }
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    bool ToFile() const { return pdf_; }

    bool Begin()
    {
        if (!pdf_) return true;
        if (target_.isEmpty() || !temp_.open()) return false;
        temp_.close();
        printer_.setOutputFileName(temp_.fileName());
        return true;
    }

    bool Commit()
    {
        if (!pdf_) return true;
        QFile printed(temp_.fileName());
        if (!printed.open(QIODevice::ReadOnly)) return false;
        const QByteArray bytes = printed.readAll();
        if (bytes.isEmpty()) return false;
        const std::filesystem::path path(QFile::encodeName(target_).toStdString());
        return WriteFileReplacing(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))).ok;
    }

private:
    QPrinter& printer_;
    QString target_;
    bool pdf_;
    QTemporaryFile temp_;
};

}  // namespace

bool ShowPrintDialog(QPrinter& printer, QWidget* parent)
{
    // Qt's dialog sets the printer to the system's default printer while it is built, which
    // turns a printer that last printed to a file back to that printer: the choice of
    // "Print to File" and its file are put back, so the dialog opens on them.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    const QString file = printer.outputFileName();
    QPrintDialog dialog(&printer, parent);
    if (toFile && printer.outputFormat() != QPrinter::PdfFormat) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    }
    // Every command prints all it has: there is no page range or selection to choose.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    return dialog.exec() == QDialog::Accepted;
}

PrinterDialog ReplacePrinterDialog(PrinterDialog dialog)
{
    return std::exchange(CurrentDialog(), dialog ? std::move(dialog) : PrinterDialog(ShowPrintDialog));
}

int PaperSizeCode(const QPrinter& printer)
{
    const QPageSize::PageSizeId id = printer.pageLayout().pageSize().id();
    for (const auto& [code, paper] : kPapers)
        if (paper == id) return code;
    return 0;
}

bool PrintTextPages(QPainter& painter, QPrinter& printer, const QString& text)
{
    LineWriter writer(painter, printer);
    writer.SetFont(PrintFont(kHeadingPoints, true, false));
    bool ok = writer.Line(QStringLiteral(" ")) && writer.Line(QStringLiteral(" "));
    writer.SetFont(PrintFont(kHeadingPoints, true, true));
    ok = ok && writer.Line(QString::fromLatin1(kPrintHeading));
    writer.SetFont(PrintFont(kBodyPoints, false, false));
    ok = ok && writer.Line(QStringLiteral(" "));
    for (const QString& line : TextLines(text)) {
        if (!ok) break;
        ok = writer.Line(line);
    }
    return ok && !PrinterFailed(printer);
}

PrintCommands::PrintCommands(PrintCommandHost host)
    : host_(std::move(host)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
}

PrintCommands::~PrintCommands() = default;

void PrintCommands::mnuFilePrintFullPage_Click() { Run(Job::All); }
void PrintCommands::mnuFilePrint_Click() { Run(Job::Text); }
void PrintCommands::mnuLinePrint_Click() { Run(Job::Line); }
void PrintCommands::mnuBarPrint_Click() { Run(Job::Bar); }

void PrintCommands::Tell(const char* text)
{
    if (host_.host) host_.host->MessageBox(text, std::string(), MsgIcon::Information, MsgButtons::Ok);
}

void PrintCommands::Run(Job job)
{
    if (job == Job::All && !(host_.childActive && host_.childActive())) {
        Tell(kNoDataFileOpened);
        return;
    }
    // Copy the dialog: a test may replace it while it is shown.
    const PrinterDialog dialog = CurrentDialog();
    if (!dialog || !dialog(*printer_, host_.parent)) {
        Tell(kPrintoutCanceled);
        return;
    }
    Tell(Print(job) ? kPrintoutFinished : kPrintoutCanceled);
}

ChartBase* PrintCommands::Chart(Job job) const
{
    if (job == Job::Line) {
        frmLine* window = host_.line ? host_.line() : nullptr;
        return window ? window->LineGraph1 : nullptr;
    }
    frmBar* window = host_.bar ? host_.bar() : nullptr;
    return window ? window->BarGraph1 : nullptr;
}

bool PrintCommands::Print(Job job)
{
    QPrinter& printer = *printer_;
    const QString text = host_.host ? From1252(host_.host->ClipboardGetText()) : QString();
    ChartBase* line = job == Job::All || job == Job::Line ? Chart(Job::Line) : nullptr;
    ChartBase* bar = job == Job::All || job == Job::Bar ? Chart(Job::Bar) : nullptr;
    if ((job != Job::Text && job != Job::Bar && !line) || (job != Job::Text && job != Job::Line && !bar)) return false;

    // The chart component prints across the page; the printer keeps the orientation the
    // user chose for the next text printout.
    const QPageLayout::Orientation orientation = printer.pageLayout().orientation();
    KeepClearOfTheEdges(printer);
    FileOutput file(printer);
    if (!file.Begin()) return false;

    auto textJob = [&] {
        QPainter painter;
        if (!painter.begin(&printer)) return false;
        const bool printed = PrintTextPages(painter, printer, text);
        return painter.end() && printed && !PrinterFailed(printer);
    };
    auto chartJob = [&](ChartBase& chart) {
        chart.PrintSetup(PaperSizeCode(printer), kChartOrientation, kChartFillsPage);
        return chart.PrintGraph(printer) && !PrinterFailed(printer);
    };
    auto a4 = [&] { printer.setPageSize(QPageSize(QPageSize::A4)); };

    bool ok = false;
    switch (job) {
    case Job::Text:
        ok = textJob();
        break;
    case Job::Line:
        ok = chartJob(*line);
        break;
    case Job::Bar:
        ok = chartJob(*bar);
        break;
    case Job::All:
        if (file.ToFile()) {
            // Into a file the three jobs go one after the other into one document: a job
            // of its own would replace what the one before wrote.
            QPainter painter;
            if (!painter.begin(&printer)) break;
            ok = PrintTextPages(painter, printer, text) && ChartPage(painter, printer, *line) &&
                 ChartPage(painter, printer, *bar);
            ok = painter.end() && ok && !PrinterFailed(printer);
        } else {
            // On a printer the text is a job of its own, sent before the charts are printed.
            ok = textJob();
            if (ok) {
                a4();
                ok = chartJob(*line);
            }
            if (ok) {
                a4();
                ok = chartJob(*bar);
            }
        }
        break;
    }
    printer.setPageOrientation(orientation);
    return ok && file.Commit();
}

void ConnectPrintCommands(const PrintCommandHost& host, const std::function<QAction*(const QString&)>& find,
                          const RegisterWindowCommand& reg)
{
    auto commands = std::make_shared<PrintCommands>(host);
    const CommandInfo print{"print", false};
    reg(find(QStringLiteral("mnuFilePrintFullPage")), print, [commands] { commands->mnuFilePrintFullPage_Click(); });
    reg(find(QStringLiteral("mnuFilePrint")), print, [commands] { commands->mnuFilePrint_Click(); });
    reg(find(QStringLiteral("mnuLinePrint")), print, [commands] { commands->mnuLinePrint_Click(); });
    reg(find(QStringLiteral("mnuBarPrint")), print, [commands] { commands->mnuBarPrint_Click(); });
}

}  // namespace kalmio::gui
