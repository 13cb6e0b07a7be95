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
#include <optional>
#include <string_view>
#include <utility>

#include "core/data/Host.h"
#include "core/data/Statistics.h"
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

// The statistics stand in columns of blanks: they are printed in Courier New's metric twin.
QFont FixedPrintFont(double points)
{
    QFont font(QStringLiteral("Courier New"));
    font.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    return font;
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
// when the next line would not fit. Without a painter it only counts the pages the lines
// take. With page numbers each page gets "Page n of m" at its foot.
class LineWriter {
public:
    LineWriter(QPainter* painter, QPrinter& printer, std::optional<PageNumbers> numbers = std::nullopt)
        : painter_(painter), printer_(printer), numbers_(numbers)
    {
        const QRectF page = printer.pageRect(QPrinter::DevicePixel);
        width_ = page.width();
        height_ = page.height();
        if (numbers_) height_ = std::max(0.0, height_ - PageFooterHeight(&printer));
        if (painter_) painter_->setPen(Qt::black);
    }
    // The page being written ends (the last one, when the lines are all written).
    void EndPage()
    {
        if (painter_ && numbers_)
            PaintPageFooter(*painter_, printer_.pageRect(QPrinter::DevicePixel).translated(
                                           -printer_.pageRect(QPrinter::DevicePixel).topLeft()),
                            PageNumberText(numbers_->first + pages_ - 1, numbers_->total));
    }
    int Pages() const { return pages_; }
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
            if (painter_) line.draw(painter_, QPointF(-line.x(), y_ - line.y()));
            Advance(spacing);
        }
        return true;
    }

private:
    bool Room(double height)
    {
        if (y_ <= 0 || y_ + height <= height_) return true;
        y_ = 0;
        EndPage();
        ++pages_;
        return !painter_ || printer_.newPage();
    }
    bool Advance(double height)
    {
        y_ += height;
        return true;
    }

    QPainter* painter_;
    QPrinter& printer_;
    std::optional<PageNumbers> numbers_;
    QFont font_;
    double width_ = 0, height_ = 0, y_ = 0;
    int pages_ = 1;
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
bool ChartPage(QPainter& painter, QPrinter& printer, ChartBase& chart, const QString& footer)
{
    printer.setPageSize(QPageSize(QPageSize::A4));
    chart.PrintSetup(PaperSizeCode(printer), kChartOrientation, kChartFillsPage);
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(QPageLayout::Landscape);
    if (!printer.setPageLayout(layout) || !printer.newPage()) return false;
    chart.PaintPage(painter, QRectF(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size()), footer);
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

QString PageNumberText(int page, int pages)
{
    return QCoreApplication::translate("PrintCommands", "Page %1 of %2").arg(page).arg(pages);
}

namespace {

// Writes the heading and the text; without a painter only counts the pages.
bool WriteTextPages(LineWriter& writer, const QString& text)
{
    writer.SetFont(PrintFont(kHeadingPoints, true, false));
    bool ok = writer.Line(QStringLiteral(" ")) && writer.Line(QStringLiteral(" "));
    writer.SetFont(PrintFont(kHeadingPoints, true, true));
    ok = ok && writer.Line(QString::fromLatin1(kPrintHeading));
    const QFont body = PrintFont(kBodyPoints, false, false), columns = FixedPrintFont(kBodyPoints);
    writer.SetFont(body);
    ok = ok && writer.Line(QStringLiteral(" "));
    for (const QString& line : TextLines(text)) {
        if (!ok) break;
        writer.SetFont(IsStatisticsLine(To1252(line)) ? columns : body);
        ok = writer.Line(line);
    }
    return ok;
}

}  // namespace

int CountTextPages(QPrinter& printer, const QString& text)
{
    LineWriter writer(nullptr, printer, PageNumbers{1, 1});
    WriteTextPages(writer, text);
    return writer.Pages();
}

bool PrintTextPages(QPainter& painter, QPrinter& printer, const QString& text, std::optional<PageNumbers> numbers)
{
    LineWriter writer(&painter, printer, numbers);
    const bool ok = WriteTextPages(writer, text);
    if (ok) writer.EndPage();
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

    // "Print all" numbers its pages through the text and both charts.
    std::optional<PageNumbers> numbers;
    QString lineFooter, barFooter;
    if (job == Job::All) {
        const int textPages = CountTextPages(printer, text);
        numbers = PageNumbers{1, textPages + 2};
        lineFooter = PageNumberText(textPages + 1, textPages + 2);
        barFooter = PageNumberText(textPages + 2, textPages + 2);
    }
    auto textJob = [&] {
        QPainter painter;
        if (!painter.begin(&printer)) return false;
        const bool printed = PrintTextPages(painter, printer, text, numbers);
        return painter.end() && printed && !PrinterFailed(printer);
    };
    auto chartJob = [&](ChartBase& chart, const QString& footer) {
        chart.PrintSetup(PaperSizeCode(printer), kChartOrientation, kChartFillsPage);
        return chart.PrintGraph(printer, footer) && !PrinterFailed(printer);
    };
    auto a4 = [&] { printer.setPageSize(QPageSize(QPageSize::A4)); };

    bool ok = false;
    switch (job) {
    case Job::Text:
        ok = textJob();
        break;
    case Job::Line:
        ok = chartJob(*line, {});
        break;
    case Job::Bar:
        ok = chartJob(*bar, {});
        break;
    case Job::All:
        if (file.ToFile()) {
            // Into a file the three jobs go one after the other into one document: a job
            // of its own would replace what the one before wrote.
            QPainter painter;
            if (!painter.begin(&printer)) break;
            ok = PrintTextPages(painter, printer, text, numbers) && ChartPage(painter, printer, *line, lineFooter) &&
                 ChartPage(painter, printer, *bar, barFooter);
            ok = painter.end() && ok && !PrinterFailed(printer);
        } else {
            // On a printer the text is a job of its own, sent before the charts are printed.
            ok = textJob();
            if (ok) {
                a4();
                ok = chartJob(*line, lineFooter);
            }
            if (ok) {
                a4();
                ok = chartJob(*bar, barFooter);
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
