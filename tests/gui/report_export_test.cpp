// The File menu's exports driven as a user would: open a set, export the PDF report, the CSV
// and the Excel workbook through the save dialogs, and read them back (the PDF with
// pdftotext, the workbook with openpyxl).
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "Process.h"
#include "FakeHost.h"
#include "app_test_support.h"
#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/report/ReportCommands.h"

namespace {

QString Home() { return QFile::decodeName(kalmio::ProgramFolder().c_str()); }

// A failed QVERIFY here returns only from this helper: the failure is recorded, but the calling
// test goes on to its own checks.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Returns an empty array when the file cannot be opened, so a missing export shows up as a failed
// comparison instead of an error.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Each test builds a fresh application through Start and answers its dialogs from a queue filled
// in advance; cleanup then checks that queue and tears the application down before the next test.
class ReportExportTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    std::unique_ptr<KalmioApplication> app_;
    // Points into app_ and is not owned; cleanup sets it to null before app_ is destroyed.
    MDIMain* main_ = nullptr;
    std::unique_ptr<DialogAnswerer> answers_;

    // Replaces any application left from an earlier test. It must run before Enabled or Trigger,
    // because both dereference main_.
    MDIMain& Start()
    {
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        main_->Begin(MDIMain::Options{false});
        return *main_;
    }
    bool Enabled(const char* name)
    {
        // The File menu applies its rule when it opens.
        emit main_->MenuAction(QStringLiteral("mnuDatei"))->menu()->aboutToShow();
        // Items are found by object name, so a wrong name makes MenuAction's result the thing
        // dereferenced here.
        return main_->MenuAction(QString::fromLatin1(name))->isEnabled();
    }
    // trigger() runs the action at once. processEvents lets queued work start, but work that
    // finishes later still needs the QTRY_ checks that follow each call.
    void Trigger(const char* name)
    {
        main_->MenuAction(QString::fromLatin1(name))->trigger();
        QCoreApplication::processEvents();
    }

private slots:
    // Runs once, before any test, so the settings location and the program folder are in place
    // before the first application is built.
    void initTestCase()
    {
        QuietPlatformMessages();
        // The remembered CSV form goes to a settings file of this test only.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.path() + QStringLiteral("/config")));
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
    }

    // Runs after every test, even a failed one. An unexpected dialog or an unused queued answer
    // fails the test that left it.
    void cleanup()
    {
        if (answers_) {
            QVERIFY2(answers_->unexpected.isEmpty(), qPrintable(answers_->unexpected.join(QStringLiteral(" / "))));
            QVERIFY(answers_->Done());
        }
        // The modified flag is cleared while the application still exists, so the teardown does
        // not meet an unsaved workspace.
        if (main_) main_->Workspace().SetModified(false);
        main_ = nullptr;
        app_.reset();
        answers_.reset();
    }

    void exportsTheSetShownAsPdfAndCsv()
    {
        Start();
        // With no set open, both exports start disabled.
        QVERIFY(!Enabled("mnuExportPdf"));
        QVERIFY(!Enabled("mnuExportCsv"));

        const QString mes = Home() + QStringLiteral("/mes/hull.mes");
        // The header gives the tolerance band 10 to 14. The unit is a single byte here, and the
        // CSV is expected to write it in UTF-8.
        WriteFile(mes, "Customer :ACME GmbH\r\nTitel    :Hull 4\r\nBatch No.:B-17\r\nInspector:J. Doe\r\n"
                       "Date     :01.02.2026\r\nCompany  :Shipyard\r\nTolerance < :10\r\nTolerance > :14\r\n"
                       "\r\n\r\n\r\n\r\n\r\n1: 12.3 \xB5m  FE\r\n2: 13.0 \xB5m\r\n3: 9.0 \xB5m NFE\r\n4: - \xB5m\r\n"
                       "5: 15.5 \xB5m\r\n\r\n");
        answers_->File(mes);
        Trigger("mnuOpen");
        QVERIFY(Enabled("mnuExportPdf"));
        QVERIFY(Enabled("mnuExportCsv"));

        // The form is asked first, then the dialogs propose the opened file's folder and name.
        const QString csv = Home() + QStringLiteral("/mes/hull.csv");
        // The CSV form box comes before the file dialog, so its answer is queued first.
        answers_->BoxButton(QStringLiteral("CsvDecimalPoint"));
        answers_->File(csv);
        Trigger("mnuExportCsv");
        QTRY_VERIFY(answers_->Done());
        QCOMPARE(answers_->boxes.back().text, QString::fromLatin1(kalmio::gui::kCsvFormQuestion));
        QVERIFY(answers_->fileDialogs.last().startsWith(QStringLiteral("CSV Files (*.csv)")));
        // Expected bytes: a UTF-8 byte order mark, a header row, then one row per reading. The
        // tolerance column traces the band: 12.3 and 13.0 lie inside and stay empty; 9.0 gives
        // "<"; the unreadable reading 4 becomes 0.0 and gives "<"; 15.5 gives ">".
        QCOMPARE(ReadFile(csv), QByteArray("\xEF\xBB\xBFNumber,Value,Unit,Substrate,Tolerance\r\n"
                                           "1,12.3,\xC2\xB5m,FE,\r\n2,13.0,\xC2\xB5m,,\r\n3,9.0,\xC2\xB5m,NFE,<\r\n"
                                           "4,0.0,\xC2\xB5m,,<\r\n5,15.5,\xC2\xB5m,,>\r\n"));
        // Confirmed in the status bar, with no box to click away.
        QCOMPARE(main_->statusBar()->currentMessage(), QStringLiteral("Saved ") + csv);
        // The only box so far is still the CSV form, so the save produced none.
        QCOMPARE(answers_->boxes.size(), std::size_t{1});

        const QString pdf = Home() + QStringLiteral("/mes/hull.pdf");
        answers_->File(pdf);
        Trigger("mnuExportPdf");
        QTRY_VERIFY(answers_->Done());
        // Every PDF file starts with the "%PDF" marker.
        QVERIFY(ReadFile(pdf).startsWith("%PDF"));
        QCOMPARE(main_->statusBar()->currentMessage(), QStringLiteral("Saved ") + pdf);
        QCOMPARE(answers_->boxes.size(), std::size_t{1});
        // Skipping here ends the test, but the CSV and PDF checks above have already passed.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        // With -layout each table row stays on one text line, so the patterns below can match a
        // row's cells. The "-" argument sends the text to standard output.
        kalmio::test::Command pdftotext({"pdftotext", "-layout", pdf.toStdString(), "-"});
        pdftotext.timeoutMs = 30000;
        const kalmio::test::ProcessResult read = kalmio::test::Run(std::move(pdftotext));
        QVERIFY(!read.timedOut);
        const QString text = QString::fromStdString(read.out);
        for (const char* s : {"Measurement Report", "ACME GmbH", "Hull 4", "B-17", "J. Doe", "01.02.2026", "Shipyard",
                              "hull.mes", "Number of readings", "Page 1 of 2", "Page 2 of 2", "Line chart",
                              "Bar chart"})
            QVERIFY2(text.contains(QString::fromUtf8(s)), s);
        // Reading 4 appears in the report the same way as in the CSV: 0.0 with "<".
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("4\\s+0\\.0\\s+µm\\s+<"))));
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("3\\s+9\\.0\\s+µm\\s+NFE\\s+<"))));
    }

#ifdef KALMIO_HAVE_XLSX
    // Compiled only when the build defines KALMIO_HAVE_XLSX.
    void exportsTheSetShownAsAnExcelWorkbook()
    {
        Start();
        QVERIFY(!Enabled("mnuExportXlsx"));
        const QString mes = Home() + QStringLiteral("/mes/deck.mes");
        // A set with no header lines: only three readings.
        WriteFile(mes, "1: 12.3 \xB5m  FE\r\n2: 13.0 \xB5m\r\n3: 9.0 \xB5m NFE\r\n\r\n");
        answers_->File(mes);
        Trigger("mnuOpen");
        QTRY_VERIFY(answers_->Done());
        QVERIFY(Enabled("mnuExportXlsx"));

        const QString book = Home() + QStringLiteral("/mes/deck.xlsx");
        answers_->File(book);
        Trigger("mnuExportXlsx");
        QTRY_VERIFY(answers_->Done());
        QVERIFY(answers_->fileDialogs.last().startsWith(QStringLiteral("Excel Workbooks (*.xlsx)")));
        // Unlike the CSV export, the workbook export asks no question first.
        QVERIFY(answers_->boxes.empty());
        kalmio::test::Command dump({"/usr/bin/python3", KALMIO_TEST_DATA "/../support/xlsx_dump.py", book.toStdString()});
        dump.timeoutMs = 60000;
        const kalmio::test::ProcessResult read = kalmio::test::Run(std::move(dump));
        // A missing openpyxl is checked before the exit status, so a missing module skips the test
        // rather than failing it.
        if (read.err.find("No module named 'openpyxl'") != std::string::npos) QSKIP("python3-openpyxl is not installed");
        QCOMPARE(read.status, 0);
        const QStringList lines = QString::fromStdString(read.out).split(QLatin1Char('\n'));
        // The filter A1:E4 covers the header row plus three readings over five columns. Cells
        // carry s: for text and n: for numbers. Reading 2 has no substrate, so its row has only
        // four cells.
        QCOMPARE(lines.mid(0, 5), QStringList({"worksheet Readings freeze=A2 filter=A1:E4",
                                               "1\ts:Number\ts:Value\ts:Unit\ts:Substrate\ts:Tolerance",
                                               QString::fromUtf8("2\tn:1\tn:12.3\ts:\u00b5m\ts:FE"),
                                               QString::fromUtf8("3\tn:2\tn:13.0\ts:\u00b5m"),
                                               QString::fromUtf8("4\tn:3\tn:9.0\ts:\u00b5m\ts:NFE")}));
        QVERIFY(lines.contains(QStringLiteral("1\ts:Source\ts:deck.mes")));
        QVERIFY(read.out.find("chartsheet Line chart charts=1") != std::string::npos);

        // The opened file chosen as the workbook: said, and the file stays as it was.
        const QByteArray before = ReadFile(mes);
        // FakeHost answers the file dialog with the queued path and records messages, so the
        // export can be called directly, without the menu.
        kalmio::test::FakeHost host;
        host.dialogPaths.push_back(mes.toStdString());
        kalmio::gui::ExportReadingsXlsx(main_->Workspace(), host, mes);
        QCOMPARE(host.messages.size(), size_t(1));
        QVERIFY(host.messages[0].text.find("is the opened measurement file: the export would replace it") != std::string::npos);
        QCOMPARE(ReadFile(mes), before);
    }
#endif

    // The CSV form: the first time the desktop language's is offered; the one chosen is
    // offered next time. With the decimal comma the fields are separated by ';'; Cancel
    // writes nothing.
    void csvFormIsAskedAndRemembered()
    {
        // The remembered form is removed so the first export below has none to offer.
        QSettings(QStringLiteral("kalmio"), QStringLiteral("kalmio")).remove(QStringLiteral("Export"));
        const QLocale before;
        // A German default locale makes the decimal comma the first offer.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Start();
        const QString mes = Home() + QStringLiteral("/mes/panel.mes");
        WriteFile(mes, "1: 100.4 \xB5m\r\n2: 200.5 \xB5m NFE\r\n\r\n");
        answers_->File(mes);
        Trigger("mnuOpen");
        QTRY_VERIFY(answers_->Done());

        const QString csv = Home() + QStringLiteral("/mes/panel.csv");
        // Each step names the button chosen, the button the box must offer as default, and the
        // expected data rows. The offer in each step is the choice made in the step before, or the
        // locale's form in the first step.
        const struct {
            const char* chosen;
            const char* offered;
            QByteArray rows;
        } steps[] = {
            {"CsvDecimalComma", "CsvDecimalComma", "1;100,4;\xC2\xB5m;;\r\n2;200,5;\xC2\xB5m;NFE;\r\n"},
            {"CsvDecimalPoint", "CsvDecimalComma", "1,100.4,\xC2\xB5m,,\r\n2,200.5,\xC2\xB5m,NFE,\r\n"},
            {"CsvDecimalPoint", "CsvDecimalPoint", "1,100.4,\xC2\xB5m,,\r\n2,200.5,\xC2\xB5m,NFE,\r\n"},
        };
        for (const auto& step : steps) {
            QFile::remove(csv);
            answers_->BoxButton(QString::fromLatin1(step.chosen));
            answers_->File(csv);
            Trigger("mnuExportCsv");
            QTRY_VERIFY(answers_->Done());
            QCOMPARE(answers_->defaultButtons.last(), QString::fromLatin1(step.offered));
            // mid(3) drops the 3-byte byte order mark. Splitting on '\n' and dropping the first
            // element removes the header. Joining again keeps the rows' "\r\n" endings; for
            // example "1;100,4;\xC2\xB5m;;\r" plus the join yields the expected first row.
            QCOMPARE(ReadFile(csv).mid(3).split('\n').mid(1).join('\n'), step.rows);
        }
        // Cancel: no file dialog, no file.
        QFile::remove(csv);
        answers_->Box(QMessageBox::Cancel);
        // The count is taken before the trigger, so an unchanged count shows that Cancel opened no
        // file dialog.
        const int dialogs = int(answers_->fileDialogs.size());
        Trigger("mnuExportCsv");
        QTRY_VERIFY(answers_->Done());
        QCOMPARE(int(answers_->fileDialogs.size()), dialogs);
        QVERIFY(!QFile::exists(csv));
        // Restores the locale saved before the test changed it.
        QLocale::setDefault(before);
    }

    void cancellingWritesNothingAndAFailedWriteIsSaid()
    {
        Start();
        const QString mes = Home() + QStringLiteral("/mes/two.mes");
        WriteFile(mes, "1: 12.3 \xB5m\r\n2: 13.0 \xB5m\r\n\r\n");
        answers_->File(mes);
        Trigger("mnuOpen");
        QTRY_VERIFY(answers_->Done());

        // An empty path answers the save dialog as cancelled.
        answers_->File(QString());
        Trigger("mnuExportPdf");
        QTRY_VERIFY(answers_->Done());
        QVERIFY(!QFile::exists(Home() + QStringLiteral("/mes/two.pdf")));
        QVERIFY(answers_->boxes.empty());

        // A target that cannot be replaced (a folder of that name) is said, naming the file.
        kalmio::test::FakeHost host;
        const QString blocked = Home() + QStringLiteral("/mes/two.csv");
        // A folder with the CSV's name makes writing to that path fail.
        QVERIFY(QDir().mkpath(blocked));
        host.dialogPaths.push_back(blocked.toStdString());
        kalmio::gui::ExportReadingsCsv(main_->Workspace(), host, mes);
        QCOMPARE(host.messages.size(), size_t(1));
        QCOMPARE(host.messages[0].title, std::string("EXPORT"));
        QVERIFY(host.messages[0].text.find("two.csv") != std::string::npos);
        // The dialog proposed the opened file's base name with the csv extension.
        QCOMPARE(host.dialogs.at(0).FileName, std::string("two.csv"));

        // Without evaluated readings there is nothing to export, and no dialog opens.
        main_->Workspace().Reset_Statistic();
        kalmio::gui::ExportReportPdf(main_->Workspace(), host, mes);
        QCOMPARE(host.dialogs.size(), size_t(1));
        QCOMPARE(host.messages.size(), size_t(2));
    }

    // An export chosen onto the opened file itself (by its name, another spelling or a
    // link to it) is refused with a message; the file keeps its readings.
    void exportOntoTheOpenedFileIsRefused()
    {
        Start();
        const QString mes = Home() + QStringLiteral("/mes/self.mes");
        const QByteArray bytes = "1: 12.3 \xB5m\r\n2: 13.0 \xB5m\r\n\r\n";
        WriteFile(mes, bytes);
        answers_->File(mes);
        Trigger("mnuOpen");
        QTRY_VERIFY(answers_->Done());
        const QString link = Home() + QStringLiteral("/mes/link.csv");
        // Creates a symbolic link to the opened file.
        QVERIFY(QFile::link(mes, link));

        // Three spellings times two exports gives six cases. Each case gets a fresh FakeHost, so
        // exactly one message is expected per case.
        for (const QString& chosen : {mes, Home() + QStringLiteral("/mes/./self.mes"), link}) {
            for (bool pdf : {false, true}) {
                kalmio::test::FakeHost host;
                host.dialogPaths.push_back(chosen.toStdString());
                if (pdf) kalmio::gui::ExportReportPdf(main_->Workspace(), host, mes);
                else kalmio::gui::ExportReadingsCsv(main_->Workspace(), host, mes);
                QCOMPARE(host.messages.size(), size_t(1));
                QVERIFY2(host.messages[0].text.find("is the opened measurement file") != std::string::npos,
                         host.messages[0].text.c_str());
                QCOMPARE(ReadFile(mes), bytes);
            }
        }
        // The link is still a link: no export replaced it with a regular file.
        QVERIFY(QFileInfo(link).isSymLink());
    }
};

// The class is declared in this source file with Q_OBJECT, so the moc output included below is
// needed.
QTEST_MAIN(ReportExportTest)
#include "report_export_test.moc"
