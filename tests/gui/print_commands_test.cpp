// The four print commands printing to PDF files, read back with pdftotext: the heading and
// the clipboard's text across pages, the chart pages of "Print all" after the text, and
// the three messages.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <algorithm>
#include <future>
#include <memory>

#include "Process.h"
#include "app_test_support.h"
#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/print/PrintCommands.h"

namespace {

const QByteArray kMesFile =
    "Customer :ACME GmbH\r\nTitel    :Hull 4\r\nBatch No.:B-17\r\nInspector:J. Doe\r\nDate     :01.02.2026\r\n"
    "Company  :Shipyard\r\nTolerance < :10\r\nTolerance > :14\r\n\r\n\r\n\r\n\r\n\r\n"
    "1: 12.3 \xB5m\r\n2: 13.0 \xB5m\r\n3: 9.0 \xB5m     <\r\n4: 15.5 \xB5m     >\r\n\r\n";

QString Run(const QString& program, const QStringList& arguments)
{
    kalmio::test::Command command({program.toStdString()});
    for (const QString& a : arguments) command.argv.push_back(a.toStdString());
    command.timeoutMs = 30000;
    const kalmio::test::ProcessResult r = kalmio::test::Run(std::move(command));
    if (r.timedOut) return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromStdString(r.out);
}

// The pages of a PDF file as pdftotext reads them.
QStringList PdfPages(const QString& path)
{
    QStringList pages = Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")}).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

// The words of a PDF's first page with their boxes in points from the page's top left,
// as pdftotext -bbox reads them, and the page's size.
struct WordBoxes {
    QSizeF page;
    QList<QRectF> words;
};
WordBoxes FirstPageWords(const QString& path)
{
    const QString xml = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                          QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    WordBoxes boxes;
    const QRegularExpressionMatch page =
        QRegularExpression(QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\"")).match(xml);
    if (page.hasMatch()) boxes.page = QSizeF(page.captured(1).toDouble(), page.captured(2).toDouble());
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\""));
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        boxes.words << QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                              QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()));
    }
    return boxes;
}

// The words of page `page` (from 1) in reading order, each with its box in points.
struct PlacedWord {
    QRectF box;
    QString text;
};
QList<PlacedWord> PageWords(const QString& path, int page)
{
    const QString xml = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                          QStringLiteral("-l"), QString::number(page), path, QStringLiteral("-")});
    QList<PlacedWord> words;
    const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words << PlacedWord{QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                            text};
    }
    return words;
}

// The text's lines that hold more than blanks, each with its runs of blanks made one.
QStringList Words(const QString& text)
{
    QStringList out;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!line.simplified().isEmpty()) out << line.simplified();
    return out;
}

}  // namespace

class PrintCommandsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QTemporaryDir out_;
    std::unique_ptr<KalmioApplication> app_;
    MDIMain* main_ = nullptr;
    std::unique_ptr<DialogAnswerer> answers_;
    int dialogs_ = 0;

    MDIMain& Start()
    {
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        main_->Begin(MDIMain::Options{false});
        return *main_;
    }
    void OpenSet()
    {
        const QString path = home_.filePath(QStringLiteral("mes/hull4.mes"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kMesFile);
        file.close();
        answers_->File(path);
        main_->MenuAction(QStringLiteral("mnuOpen"))->trigger();
        QCoreApplication::processEvents();
        QVERIFY(main_->LineSub()->isVisible());
    }
    // The printer dialog chooses "Print to File" with `path`, or is cancelled when empty.
    void PrintTo(const QString& path)
    {
        kalmio::gui::ReplacePrinterDialog([this, path](QPrinter& printer, QWidget*) {
            ++dialogs_;
            if (path.isEmpty()) return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        });
    }
    // Runs the menu item and returns the message it ended with.
    QString Command(const char* item)
    {
        answers_->Box(QMessageBox::Ok);
        const size_t before = answers_->boxes.size();
        main_->MenuAction(QString::fromLatin1(item))->trigger();
        QCoreApplication::processEvents();
        if (answers_->boxes.size() != before + 1) return QStringLiteral("<no message>");
        const SeenBox& box = answers_->boxes.back();
        if (box.title != QStringLiteral("KALMIO") || box.icon != QMessageBox::Information ||
            box.buttons != QMessageBox::Ok)
            return QStringLiteral("<box %1>").arg(box.title);
        return box.text;
    }

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            QSKIP("pdftotext / pdfinfo (poppler-utils) are not installed");
    }

    void cleanup()
    {
        kalmio::gui::ReplacePrinterDialog({});
        if (answers_) {
            QVERIFY2(answers_->unexpected.isEmpty(), qPrintable(answers_->unexpected.join(QStringLiteral(" / "))));
            QVERIFY(answers_->Done());
        }
        if (main_) main_->Workspace().SetModified(false);
        main_ = nullptr;
        app_.reset();
        answers_.reset();
        dialogs_ = 0;
    }

    // The heading over the evaluation text, in Arial's metric twin: bold heading, regular body.
    void printsTheEvaluationTextUnderTheHeading()
    {
        Start();
        OpenSet();
        const QString clipboard = QGuiApplication::clipboard()->text();
        QVERIFY2(clipboard.contains(QStringLiteral("4: 15.5 µm")), qPrintable(clipboard));
        const QString pdf = out_.filePath(QStringLiteral("text.pdf"));
        PrintTo(pdf);
        QCOMPARE(Command("mnuFilePrint"), QStringLiteral("Printout finished !"));
        QCOMPARE(dialogs_, 1);

        const QStringList pages = PdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(Words(pages[0]).join(QLatin1Char('|')),
                 (QStringList{QStringLiteral("Datas and statistics:")} + Words(clipboard)).join(QLatin1Char('|')));
        // The page is laid out as a document, clear of the paper's edges: 20 mm (56.7 pt)
        // on the left and at the top, and nothing within 20 mm of the right edge.
        const WordBoxes boxes = FirstPageWords(pdf);
        QVERIFY(!boxes.words.isEmpty());
        double left = boxes.page.width(), top = boxes.page.height(), right = 0;
        for (const QRectF& w : boxes.words) {
            left = std::min(left, w.left());
            top = std::min(top, w.top());
            right = std::max(right, w.right());
        }
        QVERIFY2(left >= 56 && left < 60, qPrintable(QString::number(left)));
        QVERIFY2(top >= 56, qPrintable(QString::number(top)));
        QVERIFY2(right <= boxes.page.width() - 56, qPrintable(QString::number(right)));
        const QString fonts = Run(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("LiberationSans-Bold")) &&
                     fonts.contains(QRegularExpression(QStringLiteral("LiberationSans(-Regular)?\\s"))),
                 qPrintable(fonts));
    }

    // Whatever text the clipboard holds is printed, line by line, over as many pages as it
    // needs; a line wider than the page goes on in the next line instead of being cut off.
    void printsALongClipboardTextAcrossPages()
    {
        Start();
        QStringList lines;
        for (int i = 1; i <= 250; ++i) lines << QStringLiteral("%1: %2.5 µm").arg(i).arg(10 + i % 7);
        lines.insert(100, QStringLiteral("wide ").repeated(60) + QStringLiteral("end"));
        QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n"));
        const QString pdf = out_.filePath(QStringLiteral("long.pdf"));
        PrintTo(pdf);
        QCOMPARE(Command("mnuFilePrint"), QStringLiteral("Printout finished !"));

        const QStringList pages = PdfPages(pdf);
        QVERIFY2(pages.size() >= 4, qPrintable(QString::number(pages.size())));
        QStringList printed;
        for (const QString& page : pages) {
            QVERIFY(!Words(page).isEmpty());   // no empty page
            printed += Words(page);
        }
        QCOMPARE(printed.takeFirst(), QStringLiteral("Datas and statistics:"));
        QStringList expected = lines;
        expected.removeAt(100);
        // The wide line goes on over the following lines, all of it, at its place.
        const auto isWide = [](const QString& l) { return l.startsWith(QLatin1String("wide")); };
        const auto first = std::find_if(printed.begin(), printed.end(), isWide);
        const auto end = std::find_if_not(first, printed.end(), isWide);
        QCOMPARE(first - printed.begin(), 100);
        QVERIFY(end - first > 1);
        QCOMPARE(QStringList(first, end).join(QLatin1Char(' ')), lines[100].simplified());
        printed.erase(first, end);
        QCOMPARE(printed, expected);
    }

    // "Print all" into a file: the text pages, then the line chart and the bar chart, each
    // across an A4 page, as the chart commands print them on their own.
    void printAllPutsTextThenBothChartsIntoOneFile()
    {
        Start();
        OpenSet();
        const QString line = out_.filePath(QStringLiteral("line.pdf"));
        const QString bar = out_.filePath(QStringLiteral("bar.pdf"));
        const QString all = out_.filePath(QStringLiteral("all.pdf"));
        PrintTo(line);
        QCOMPARE(Command("mnuLinePrint"), QStringLiteral("Printout finished !"));
        PrintTo(bar);
        QCOMPARE(Command("mnuBarPrint"), QStringLiteral("Printout finished !"));
        PrintTo(all);
        QCOMPARE(Command("mnuFilePrintFullPage"), QStringLiteral("Printout finished !"));
        QCOMPARE(dialogs_, 3);

        const QStringList pages = PdfPages(all);
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages[0].contains(QStringLiteral("Datas and statistics:")));
        QVERIFY(pages[0].contains(QStringLiteral("Customer :ACME GmbH")));
        // Each page ends with its number.
        QStringList chartWords[3];
        for (int page = 0; page < 3; ++page) {
            chartWords[page] = Words(pages[page]);
            QCOMPARE(chartWords[page].takeLast(), QStringLiteral("Page %1 of 3").arg(page + 1));
        }
        QCOMPARE(chartWords[1], Words(PdfPages(line).value(0)));
        QCOMPARE(chartWords[2], Words(PdfPages(bar).value(0)));
        QVERIFY(chartWords[1] != chartWords[2]);
        for (int page : {1, 2}) {
            for (const char* series : {"Coating thickness", "Tolerance < :", "Tolerance > :"})
                QVERIFY2(pages[page].contains(QLatin1String(series)), qPrintable(pages[page]));
            const QString info = Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QString::number(page + 1),
                                                                 QStringLiteral("-l"), QString::number(page + 1), all});
            QVERIFY2(info.contains(QRegularExpression(QStringLiteral("size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)"))),
                     qPrintable(info));
        }
        // The charts' landscape pages leave the printer's own orientation alone.
        PrintTo(out_.filePath(QStringLiteral("again.pdf")));
        QCOMPARE(Command("mnuFilePrint"), QStringLiteral("Printout finished !"));
        const QString info = Run(QStringLiteral("pdfinfo"), {out_.filePath(QStringLiteral("again.pdf"))});
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts"))), qPrintable(info));
    }

    // The statistics block is printed in a fixed-width font (Courier New's metric twin), so
    // that each of its characters stands in its column, as in the preview: every word of it
    // begins where its column puts it. The rest keeps the text font; a longer text numbers
    // its pages through the charts.
    void printAllSetsTheStatisticsInColumnsAndNumbersThePages()
    {
        Start();
        OpenSet();
        const QString all = out_.filePath(QStringLiteral("columns.pdf"));
        PrintTo(all);
        QCOMPARE(Command("mnuFilePrintFullPage"), QStringLiteral("Printout finished !"));
        const QString fonts = Run(QStringLiteral("pdffonts"), {all});
        QVERIFY2(fonts.contains(QStringLiteral("LiberationMono")) && fonts.contains(QStringLiteral("LiberationSans")),
                 qPrintable(fonts));

        const QList<PlacedWord> words = PageWords(all, 1);
        int checked = 0;
        const QString clipboard = QGuiApplication::clipboard()->text();
        for (const QString& line : clipboard.split(QStringLiteral("\r\n"))) {
            static const QRegularExpression label(QStringLiteral("^(No|Min|Max|Mean|Std\\.Dev|Tol\\.<|Tol\\.>):"));
            if (!label.match(line).hasMatch()) continue;
            // The line's words and the columns they begin at.
            QList<QPair<QString, int>> parts;
            for (auto it = QRegularExpression(QStringLiteral("\\S+")).globalMatch(line); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                parts << qMakePair(m.captured(), static_cast<int>(m.capturedStart()));
            }
            qsizetype at = -1;
            for (qsizetype i = 0; i + parts.size() <= words.size() && at < 0; ++i) {
                bool all = true;
                for (qsizetype k = 0; k < parts.size() && all; ++k) all = words[i + k].text == parts[k].first;
                if (all) at = i;
            }
            QVERIFY2(at >= 0, qPrintable(line));
            const QRectF first = words[at].box;
            const double advance = first.width() / parts[0].first.size();
            for (qsizetype k = 1; k < parts.size(); ++k)
                QVERIFY2(std::abs(words[at + k].box.left() - first.left() - parts[k].second * advance) < 0.3,
                         qPrintable(QStringLiteral("%1: %2").arg(line, parts[k].first)));
            ++checked;
        }
        QCOMPARE(checked, 7);   // No, Min, Max, Mean, Std.Dev, both tolerances

        // A text of several pages: "Page n of m" on every page, the charts' pages counted.
        QStringList lines;
        for (int i = 1; i <= 250; ++i) lines << QStringLiteral("%1: %2.5 µm").arg(i).arg(10 + i % 7);
        QGuiApplication::clipboard()->setText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
        PrintTo(all);
        QCOMPARE(Command("mnuFilePrintFullPage"), QStringLiteral("Printout finished !"));
        const QStringList pages = PdfPages(all);
        QVERIFY2(pages.size() >= 5, qPrintable(QString::number(pages.size())));
        for (int page = 0; page < pages.size(); ++page)
            QCOMPARE(Words(pages[page]).constLast(), QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size()));
    }

    // The printer dialog opens on what was chosen last: once printed to a file, "Print to
    // File" with that file again, not the system's default printer.
    void printerDialogKeepsPrintToFile()
    {
        QPrinter printer(QPrinter::HighResolution);
        const QString path = out_.filePath(QStringLiteral("kept.pdf"));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        for (int run = 0; run < 2; ++run) {
            QString shown;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                poll.stop();
                const auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
                const auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
                if (printers && printers->currentIndex() == printers->count() - 1 && file) shown = file->text();
                dialog->accept();
            });
            poll.start(10);
            QVERIFY(kalmio::gui::ShowPrintDialog(printer, nullptr));
            QCOMPARE(shown, path);
            QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
            QCOMPARE(printer.outputFileName(), path);
        }
    }

    void messages_data()
    {
        QTest::addColumn<bool>("withData");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("target");   // "" cancels the dialog
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("dialogs");
        QTest::newRow("all without data") << false << "mnuFilePrintFullPage" << "x.pdf" << "No data file opened !" << 0;
        QTest::newRow("toolbar without data") << false << "Toolbar1_Button4" << "x.pdf" << "No data file opened !" << 0;
        for (const char* item : {"mnuFilePrintFullPage", "mnuFilePrint", "mnuLinePrint", "mnuBarPrint"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 cancelled").arg(QLatin1String(item))))
                << true << item << "" << "Printout canceled !" << 1;
            QTest::newRow(qPrintable(QStringLiteral("%1 unwritable").arg(QLatin1String(item))))
                << true << item << "no-such-folder/x.pdf" << "Printout canceled !" << 1;
        }
    }

    // Cancelling or a failing printout says so and writes no file; "Print all" without an
    // open set says so before any dialog.
    void messages()
    {
        QFETCH(bool, withData);
        QFETCH(QString, item);
        QFETCH(QString, target);
        QFETCH(QString, message);
        QFETCH(int, dialogs);
        MDIMain& main = Start();
        if (withData) OpenSet();
        const QString path = target.isEmpty() ? QString() : out_.filePath(target);
        PrintTo(path);
        QString seen;
        if (item.startsWith(QLatin1String("Toolbar"))) {
            answers_->Box(QMessageBox::Ok);
            main.Toolbar1_ButtonClick(4);
            QCoreApplication::processEvents();
            seen = answers_->boxes.empty() ? QString() : answers_->boxes.back().text;
            QVERIFY(!main.Locked());
        } else {
            seen = Command(qPrintable(item));
        }
        QCOMPARE(seen, message);
        QCOMPARE(dialogs_, dialogs);
        QVERIFY(path.isEmpty() || !QFile::exists(path));
    }

    // A print is a command: nothing else starts while it runs (here: while its printer
    // dialog is up), and it does not start while another command runs on the command thread.
    void printsAndOtherCommandsExcludeEachOther()
    {
        MDIMain& main = Start();
        OpenSet();
        const qsizetype fileDialogs = answers_->fileDialogs.size();
        bool runningMeanwhile = false;
        kalmio::gui::ReplacePrinterDialog([&](QPrinter&, QWidget*) {
            ++dialogs_;
            runningMeanwhile = app_->Session().Guard().Running();
            main.MenuAction(QStringLiteral("mnuFilePrint"))->trigger();
            main.MenuAction(QStringLiteral("mnuOpen"))->trigger();
            return false;
        });
        QCOMPARE(Command("mnuFilePrint"), QStringLiteral("Printout canceled !"));
        QVERIFY(runningMeanwhile);
        QCOMPARE(dialogs_, 1);
        QCOMPARE(answers_->fileDialogs.size(), fileDialogs);
        QVERIFY(!app_->Session().Guard().Running());

        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        QVERIFY(main.StartThreadCommand(kalmio::CommandInfo{"test", false}, [released] { released.wait(); }));
        main.MenuAction(QStringLiteral("mnuFilePrint"))->trigger();
        main.Toolbar1_ButtonClick(4);
        QCoreApplication::processEvents();
        QCOMPARE(dialogs_, 1);
        QVERIFY(answers_->boxes.size() == 1);
        release.set_value();
        QVERIFY(WaitForCommandEnd());
        // Once it has ended, the print starts.
        QCOMPARE(Command("mnuFilePrint"), QStringLiteral("Printout canceled !"));
        QCOMPARE(dialogs_, 2);
    }
};

QTEST_MAIN(PrintCommandsTest)
#include "print_commands_test.moc"
