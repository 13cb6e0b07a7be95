// The German window: which language a start shows, that every text of the window has a
// finished German translation, the core's texts translated where the window shows them, and
// the main window, its boxes and the files it writes under German.
#include <QAction>
#include <QClipboard>
#include <QStandardPaths>
#include <QDir>
#include <QFile>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>
#include <map>
#include <memory>

#include "Process.h"
#include "app_test_support.h"
#include "core/acceptance/Acceptance.h"
#include "core/charts/ChartSteps.h"
#include "core/online/OnlineMeasurement.h"
#include "core/serial/InstrumentFamily.h"
#include "core/serial/PortFile.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/QtHost.h"
#include "gui/app/Text1252.h"
#include "gui/data/statistic1.h"
#include "gui/i18n/CoreText.h"
#include "gui/i18n/Language.h"

using kalmio::gui::CoreText;
using kalmio::gui::LanguageChoice;

namespace {

// One translation and whether it counts as finished.
struct Message {
    QString translation;
    bool finished = false;
};
// (context, source) → translation of a .ts file.
using Catalogue = std::map<std::pair<QString, QString>, Message>;

// Streams the .ts XML: the last <name> seen is the context and the last <source> the text, and
// each <translation> is stored under that pair, a later duplicate replacing an earlier one. An
// entry counts as finished only without a type attribute (as unfinished, vanished or obsolete
// entries have) and with non-empty text. An unreadable file gives an empty catalogue and an error;
// a parse error keeps what was read so far and also sets the error.
Catalogue ReadTs(const QString& path, QString* error)
{
    Catalogue out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return out;
    }
    QXmlStreamReader xml(&file);
    QString context, source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QLatin1String("name")) context = xml.readElementText();
        else if (xml.name() == QLatin1String("source")) source = xml.readElementText();
        else if (xml.name() == QLatin1String("translation")) {
            const QString type = xml.attributes().value(QLatin1String("type")).toString();
            Message& m = out[{context, source}];
            m.translation = xml.readElementText();
            m.finished = type.isEmpty() && !m.translation.isEmpty();
        }
    }
    if (xml.hasError()) *error = path + QStringLiteral(": ") + xml.errorString();
    return out;
}

// Installs the German translations for the lifetime of the object.
class German {
public:
    // `ok` records whether German could be installed; the tests check it before relying on it.
    German() { ok = kalmio::gui::InstallLanguage(*QCoreApplication::instance(), QStringLiteral("de")); }
    // Removes and deletes every translator that is a child of the application, then installs
    // English again, so the tests that follow, such as the English one, start in English.
    ~German()
    {
        for (QTranslator* t : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
        kalmio::gui::InstallLanguage(*QCoreApplication::instance(), QStringLiteral("en"));
    }
    bool ok = false;
};

}  // namespace

// QTEST_MAIN runs the slots in declaration order, and some rely on that: the language menu test
// expects the Desktop choice the test before it left saved.
class GermanTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    // Runs once before the tests; pointing XDG_CONFIG_HOME into the temporary home makes QSettings
    // write there instead of the user's real configuration.
    void initTestCase()
    {
        QuietPlatformMessages();
        QVERIFY(home_.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
    }

    void languageFollowsTheDesktopUnlessChosen()
    {
        const QLocale de(QLocale::German, QLocale::Germany), at(QLocale::German, QLocale::Austria),
            us(QLocale::English, QLocale::UnitedStates), fr(QLocale::French, QLocale::France), c(QLocale::C);
        const struct {
            LanguageChoice choice;
            QLocale desktop;
            const char* expected;
        } cases[] = {
            {LanguageChoice::Desktop, de, "de"},      {LanguageChoice::Desktop, at, "de"},
            {LanguageChoice::Desktop, us, "en"},      {LanguageChoice::Desktop, fr, "en"},
            {LanguageChoice::Desktop, c, "en"},       {LanguageChoice::English, de, "en"},
            {LanguageChoice::German, us, "de"},       {LanguageChoice::German, c, "de"},
        };
        // Desktop follows the desktop's language: both German locales give German, every other
        // locale including C gives English; an explicit choice wins over the desktop.
        for (const auto& t : cases)
            QCOMPARE(kalmio::gui::ResolveLanguage(t.choice, t.desktop), QString::fromLatin1(t.expected));

        // The choice is kept over a restart; "as the desktop" leaves no setting behind.
        for (LanguageChoice choice : {LanguageChoice::German, LanguageChoice::English, LanguageChoice::Desktop}) {
            kalmio::gui::SaveLanguageChoice(choice);
            QCOMPARE(kalmio::gui::SavedLanguageChoice(), choice);
        }
        // The last choice saved is Desktop, and it must leave no key in the settings.
        QVERIFY(!QSettings(QStringLiteral("kalmio"), QStringLiteral("kalmio")).contains(QStringLiteral("View/Language")));
    }

    void languageMenuSavesTheChoice()
    {
        QMenu view;
        kalmio::gui::AddLanguageMenu(&view);
        auto* german = view.findChild<QAction*>(QStringLiteral("mnuLanguageGerman"));
        auto* desktop = view.findChild<QAction*>(QStringLiteral("mnuLanguageDesktop"));
        QVERIFY(german && desktop);
        // Checked because the previous test saved Desktop last.
        QVERIFY(desktop->isChecked());
        german->trigger();
        QVERIFY(german->isChecked() && !desktop->isChecked());
        QCOMPARE(kalmio::gui::SavedLanguageChoice(), LanguageChoice::German);
        // The language shown does not change before the next start.
        QCOMPARE(kalmio::gui::ActiveLanguage(), QStringLiteral("en"));
        // Returns the saved choice to Desktop for the tests after this one.
        desktop->trigger();
        QCOMPARE(kalmio::gui::SavedLanguageChoice(), LanguageChoice::Desktop);
    }

    // Every text marked in the window program's sources has a finished German translation
    // in the committed catalogue (lupdate over the sources as they are now).
    void everyWindowTextHasAGermanTranslation()
    {
        QTemporaryDir dir;
        const QString fresh = dir.filePath(QStringLiteral("fresh_de.ts"));
        QProcess lupdate;
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        // KALMIO_LUPDATE and KALMIO_SOURCE_DIR are fixed at build time; lupdate scans src/gui
        // without source locations into a fresh catalogue. Channels are merged so a failure shows
        // both outputs.
        lupdate.start(QStringLiteral(KALMIO_LUPDATE),
                      {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-source-language"),
                       QStringLiteral("en"), QStringLiteral("-target-language"), QStringLiteral("de"),
                       QStringLiteral(KALMIO_SOURCE_DIR "/src/gui"), QStringLiteral("-ts"), fresh});
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());
        QString error;
        const Catalogue now = ReadTs(fresh, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const Catalogue committed = ReadTs(QStringLiteral(KALMIO_SOURCE_DIR "/translations/kalmio_de.ts"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Guards against a scan that found almost nothing and would pass trivially.
        QVERIFY(now.size() > 200);
        QStringList missing;
        // Every text in the fresh scan must exist, finished, in the committed catalogue; extra
        // committed entries are allowed.
        for (const auto& [key, message] : now) {
            const auto it = committed.find(key);
            if (it == committed.end() || !it->second.finished) missing << key.first + QStringLiteral(": ") + key.second;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no German translation (run scripts/update-translations.sh "
                                                              "and translate): ") + missing.join(QStringLiteral(" | "))));
        // Placeholders survive the translation.
        static const QRegularExpression placeholder(QStringLiteral("%\\d"));
        for (const auto& [key, message] : committed) {
            QStringList a, b;
            for (auto m = placeholder.globalMatch(key.second); m.hasNext();) a << m.next().captured();
            for (auto m = placeholder.globalMatch(message.translation); m.hasNext();) b << m.next().captured();
            a.sort();
            b.sort();
            QVERIFY2(a == b, qPrintable(key.first + QStringLiteral(": ") + key.second));
        }
    }

    // The core's own texts, taken from the core, are found: a changed core text that the
    // window no longer knows fails here.
    void coreTextsAreTranslated()
    {
        German german;
        QVERIFY(german.ok);
        // A text whose German reads alike (Minimum) counts when the catalogue has it.
        QTranslator catalogue;
        QVERIFY(catalogue.load(QStringLiteral("kalmio_de"), QStringLiteral(":/kalmio/i18n")));
        QStringList untranslated;
        auto expect = [&](const std::string& text) {
            const QString q = QString::fromStdString(text);
            // Untranslated only when CoreText leaves the text unchanged and the catalogue has no
            // "core" entry for it, so a German text identical to the English one still passes.
            if (CoreText(q) == q && catalogue.translate("core", text.c_str()).isEmpty()) untranslated << q;
        };
        for (const char* t : {kalmio::kOnlineSaveQuestion, kalmio::kOnlineSaveTitle, kalmio::kProbeQuestion,
                              kalmio::kProbeTitle, kalmio::kDeletedRowText, kalmio::kFrameStalledText})
            expect(t);
        for (std::string_view t : {kalmio::kTextRequest, kalmio::kTextKora1After, kalmio::kTextHandshakeAfter,
                                   kalmio::kTextKeyPrn, kalmio::kTextAutomatic, kalmio::kTextFluxio1})
            expect(std::string(t));
        expect(kalmio::PortCaption("17.2.0", 3));
        for (const std::string& t : {kalmio::kNumbersAxisName, kalmio::kTolLowName, kalmio::kTolHighName})
            expect(t);
        for (const char* unit : {"\xB5m", "mils", "mm", "A/cm", "mT", "kA/m", "Oe(G)", "furlongs"})
            expect(kalmio::ChartUnitLabels(unit).SeriesName);
        // Keys with '%' are templates and are checked through the cases below.
        for (const QString& key : kalmio::gui::CoreTextKeys())
            if (!key.contains(QLatin1Char('%'))) expect(key.toStdString());
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral(" | "))));

        const struct {
            const char* text;
            const char* german;
        } cases[] = {
            // the varying parts are kept, and looked up themselves
            {"The interface COM12 could not be opened.", "Die Schnittstelle COM12 konnte nicht geöffnet werden."},
            {"The file /tmp/a b.mes could not be saved: No space left on device",
             "Die Datei /tmp/a b.mes konnte nicht gespeichert werden: No space left on device"},
            {"The interface COM3 is not open. The transfer goes on with what arrived up to then.",
             "Die Schnittstelle COM3 ist nicht geöffnet. Die Übertragung geht mit den bis dahin empfangenen Daten weiter."},
            {" KALMIO version V17.2.0 / Instrument connected to COM1", " KALMIO Version V17.2.0 / Messgerät an COM1"},
            // a part holding a placeholder is not taken for one
            {"The file %2.mes could not be read: %1", "Die Datei %2.mes konnte nicht gelesen werden: %1"},
            // the report's acceptance lines: the verdict, an indented reason
            {"Acceptance: ISO 19840 (NDFT 120 \u00B5m) \u2014 PASS", "Abnahme: ISO 19840 (NDFT 120 \u00B5m) \u2014 i. O."},
            {"  the set holds no readings", "  die Messreihe enthält keine Messwerte"},
            // a calibration failure: the activity in it translated too
            {"The KORA-2 QX stopped answering during the reading of the calibration (slot 1, field 12). No file has been written.",
             "Das KORA-2 QX antwortete während des Lesens der Kalibrierung (Speicher 1, Feld 12) nicht mehr. Es wurde keine Datei geschrieben."},
            // lines on their own
            {"Measurment copied !\nDATA", "Messwert kopiert !\nDATA"},
            // unknown texts and the empty text as they are
            {"Something the window never heard of.", "Something the window never heard of."},
            {"", ""},
        };
        for (const auto& t : cases) QCOMPARE(CoreText(QString::fromUtf8(t.text)), QString::fromUtf8(t.german));
    }

    // The acceptance verdicts and reasons the core makes, as the Acceptance window shows them.
    void acceptanceLinesAreTranslated()
    {
        German german;
        const std::vector<double> iso = {90, 110, 118, 125, 130, 128, 135, 122, 140, 126};
        const std::vector<double> sspc = {78, 82, 80, 120, 125, 130, 128, 130, 132, 135, 135, 135, 125, 130, 135, 90};
        const struct {
            const char* rule;
            std::vector<double> readings;
            std::optional<double> lower, upper;
        } cases[] = {
            {"iso19840:120:max=130:area=250", iso, {}, {}},
            {"iso19840:120:rough=fine", iso, {}, {}},
            {"iso19840:200", {150, 160, 170}, {}, {}},
            {"imo9010:250", {220, 255, 260, 250, 270, 262, 240, 258, 265, 280}, {}, {}},
            {"sspc-pa2:100:150:level=1", sspc, {}, {}},
            {"sspc-pa2:100:150", sspc, {}, {}},
            {"sspc-pa2:100:150:level=2", {200, 200, 200, 160, 160, 160, 190, 190}, {}, {}},
            {"sspc-pa2:100:150:level=5", {60, 60, 60, 70, 70, 70}, {}, {}},
            {"sspc-pa2:100:150:spot=5", {120, 120}, {}, {}},
            {"iso19840:120", {}, {}, {}},
            {"cp", {10, 12, 14}, 9.0, 15.0},
            {"cp", {10, 12, 14}, {}, 15.0},
            {"cp", {10, 12, 14}, {}, {}},
            {"cp", {12, 12}, 9.0, {}},
        };
        QStringList untranslated;
        for (const auto& c : cases) {
            std::string problem;
            const auto rule = kalmio::ParseAcceptanceRule(c.rule, problem);
            QVERIFY2(rule, c.rule);
            kalmio::AcceptanceInput input;
            input.Unit = "\xB5m";
            input.Lower = c.lower;
            input.Upper = c.upper;
            for (std::size_t i = 0; i < c.readings.size(); ++i)
                input.Readings.push_back({static_cast<std::int64_t>(i + 1), c.readings[i]});
            const auto lines = kalmio::AcceptanceVerdictLines(kalmio::Judge(*rule, input));
            for (std::size_t i = 0; i < lines.size(); ++i) {
                // The verdict lines are converted from Windows-1252 and trimmed; the first line
                // keeps only what follows its first colon, e.g. "Acceptance: ISO 19840 — PASS"
                // becomes "ISO 19840 — PASS".
                QString line = kalmio::gui::From1252(lines[i]).trimmed();
                if (i == 0) line = line.mid(line.indexOf(QLatin1Char(':')) + 1).trimmed();
                if (CoreText(line) == line) untranslated << QString::fromLatin1(c.rule) + QStringLiteral(" → ") + line;
            }
        }
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral("\n"))));
        // A reason holding numbers, whose German word order differs from the English.
        QCOMPARE(CoreText(QStringLiteral("reading 7: 95 \u00B5m is below 80 % of the NDFT (96 \u00B5m) by 1 \u00B5m")),
                 QStringLiteral("Messwert 7: 95 \u00B5m liegt um 1 \u00B5m unter 80 % der NDFT (96 \u00B5m)"));
    }

    void englishLeavesEveryTextAsItIs()
    {
        // English is active again because each German object restored it when it went out of
        // scope.
        QCOMPARE(kalmio::gui::ActiveLanguage(), QStringLiteral("en"));
        for (const QString& key : kalmio::gui::CoreTextKeys()) QCOMPARE(CoreText(key), key);
        const QString stats = QStringLiteral("No:        3\nMin:       1.0 µm\nStd.Dev:0.50 µm\n");
        QCOMPARE(kalmio::gui::StatisticsTextShown(stats), stats);
        QCOMPARE(kalmio::gui::HelpFileForLanguage(), QStringLiteral("kalmioEnglish.html"));
    }

    // Each German label keeps the width of the English one so the values stay in the same column:
    // "No:" plus eight spaces and "Anz.:" plus six both put the 3 at position 12; "Std.Dev:" and
    // "Std.Abw:" both have eight characters.
    void statisticsLabelsKeepTheValuesColumn()
    {
        German german;
        const QString shown = kalmio::gui::StatisticsTextShown(
            QStringLiteral("No:        3\r\nMean:    12.3 µm\r\nStd.Dev:0.50 µm\r\nTol.<:  10 µm\r\n"));
        // Splitting at '\n' leaves the '\r' of each CRLF at the end of the line.
        const QStringList lines = shown.split(QLatin1Char('\n'));
        QCOMPARE(lines.at(0), QStringLiteral("Anz.:      3\r"));
        QCOMPARE(lines.at(1), QStringLiteral("Mittel:  12.3 µm\r"));
        QCOMPARE(lines.at(2), QStringLiteral("Std.Abw:0.50 µm\r"));
        QCOMPARE(lines.at(3), QStringLiteral("Tol.<:  10 µm\r"));
    }

    // The main window under German: menus, title, a message box of the core with German
    // buttons; the help page is the German one and the measurement file stays as it was.
    void mainWindowInGerman()
    {
        German german;
        QVERIFY(german.ok);
        QCOMPARE(kalmio::gui::HelpFileForLanguage(), QStringLiteral("kalmioDeutsch.html"));
        QVERIFY(QFileInfo(home_.filePath(QStringLiteral("kalmioDeutsch.html"))).size() > 1000);
        // DialogAnswerer answers the application's dialogs from what the test queues before each
        // action.
        KalmioApplication app;
        MDIMain& main = app.Main();
        DialogAnswerer answers;
        main.Begin(MDIMain::Options{false});
        QStringList tops;
        for (QAction* a : main.menuBar()->actions()) tops << a->text();
        QCOMPARE(tops, QStringList({"&Datei", "&Ansicht", "&Schnittstelle", "Daten&übertragung von..",
                                    "&Online-Messung mit", "&Kalibrierdaten-Übertragung", "A&rchiv", "&Hilfe"}));
        QCOMPARE(main.MenuAction(QStringLiteral("mnuLanguage"))->text(), QStringLiteral("S&prache"));
        QVERIFY(main.windowTitle().contains(QStringLiteral("Messgerät an COM")));

        // Access keys stay unique within each menu.
        std::function<void(QMenu*)> unique = [&](QMenu* menu) {
            QSet<QChar> keys;
            for (QAction* a : menu->actions()) {
                const qsizetype amp = a->text().indexOf(QLatin1Char('&'));
                if (amp >= 0 && amp + 1 < a->text().size()) {
                    const QChar key = a->text().at(amp + 1).toLower();
                    QVERIFY2(!keys.contains(key), qPrintable(menu->title() + QStringLiteral(": ") + a->text()));
                    keys.insert(key);
                }
                if (a->menu()) unique(a->menu());
            }
        };
        for (QAction* a : main.menuBar()->actions()) unique(a->menu());

        answers.Box(QMessageBox::No);
        QStringList buttons;
        // Collects the button texts of the open box before the queued answer closes it.
        answers.onBox = [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                for (QAbstractButton* b : box->buttons()) buttons << b->text();
        };
        const auto answer = main.Host().MessageBox(kalmio::kOnlineSaveQuestion, kalmio::kOnlineSaveTitle,
                                                   kalmio::MsgIcon::Question, kalmio::MsgButtons::YesNo);
        QCOMPARE(answer, kalmio::MsgAnswer::No);
        QCOMPARE(answers.boxes.size(), std::size_t(1));
        QCOMPARE(answers.boxes[0].title, QStringLiteral("SPEICHERN"));
        QCOMPARE(answers.boxes[0].text, QStringLiteral("Möchten Sie Ihre Messwerte speichern ?"));
        buttons.sort();
        QCOMPARE(buttons, QStringList({"&Ja", "&Nein"}));
        QVERIFY(answers.Done());

        // An evaluation: the statistics window in German, the clipboard and the measurement
        // file as in English, the report German.
        const QString mes = home_.filePath(QStringLiteral("mes/german.mes"));
        QFile file(mes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // CRLF lines: three empty header lines, three readings, then an empty line.
        const QByteArray content = "\r\n\r\n\r\n1: 100 \xB5m\r\n2: 110 \xB5m\r\n3: 120 \xB5m\r\n\r\n";
        file.write(content);
        file.close();
        answers.File(mes);
        main.MenuAction(QStringLiteral("mnuOpen"))->trigger();
        // QTRY_VERIFY polls while processing events until the condition holds or its timeout
        // passes.
        QTRY_VERIFY(answers.Done());
        QTRY_VERIFY(main.StatisticsSub()->isVisible());
        const QString shown = main.StatisticsSub()->findChild<QPlainTextEdit*>()->toPlainText();
        QVERIFY2(shown.contains(QStringLiteral("Mittel:")) && shown.contains(QStringLiteral("Std.Abw:")), qPrintable(shown));
        // The clipboard keeps the English labels while the window shows German ones.
        const QString clipboard = QGuiApplication::clipboard()->text();
        QVERIFY2(clipboard.contains(QStringLiteral("Std.Dev:")) && !clipboard.contains(QStringLiteral("Std.Abw")),
                 qPrintable(clipboard));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Opening the file leaves its bytes unchanged.
        QCOMPARE(file.readAll(), content);
        file.close();

        // QSKIP ends the test here; the checks above have already run.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString pdf = home_.filePath(QStringLiteral("mes/german.pdf"));
        answers.File(pdf);
        main.MenuAction(QStringLiteral("mnuExportPdf"))->trigger();
        QTRY_VERIFY(answers.Done());
        // -layout keeps the page's columns and "-" writes the text to standard output; the run is
        // limited to 30 seconds.
        kalmio::test::Command pdftotext({"pdftotext", "-layout", pdf.toStdString(), "-"});
        pdftotext.timeoutMs = 30000;
        const QString text = QString::fromStdString(kalmio::test::Run(std::move(pdftotext)).out);
        for (const char* word : {"Prüfbericht", "Mittelwert", "Standardabweichung", "Anzahl Messwerte", "Grundwerkstoff",
                                 "Seite 1 von", "Liniendiagramm"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), qPrintable(QString::fromUtf8(word) + QStringLiteral(" in ") + text));
        QVERIFY2(!text.contains(QStringLiteral("Standard deviation")), qPrintable(text));
        // Leaves the workspace unmodified before the application is destroyed at the end of the
        // scope.
        main.Workspace().SetModified(false);
    }
};

QTEST_MAIN(GermanTest)
#include "i18n_german_test.moc"
