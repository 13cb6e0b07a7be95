// The main window driven as a user would: menus, toolbars, the data and statistics
// windows, the header form, opening files, closing windows and ending.
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include "gui/data/ReadingList.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "app_test_support.h"
#include "core/ProgramFolder.h"
#include "gui/app/Layout.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"
#include "gui/app/Text1252.h"
#include "gui/data/frmTexteingabe1.h"
#include "gui/data/stat1.h"
#include "gui/data/statistic1.h"
#include "gui/help/HelpWindow.h"
#include "gui/help/frmInfo1.h"
#include "gui/serial/Start1.h"

namespace {

// The unit as the windows show it, appended to the expected row and statistics texts.
const QString um = QStringLiteral("µm");

// The program folder that the code under test uses, which initTestCase points at home_; the
// std::string path is converted with the local file-name encoding.
QString Home() { return QFile::decodeName(kalmio::ProgramFolder().c_str()); }

// Creates or truncates the file; a failed QVERIFY only returns from this helper, but Qt still
// records the failure for the running test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// For {"1.0", "2.0"} this gives three blank CRLF lines, "1: 1.0" and "2: 2.0" each with the unit
// and CRLF, and a final CRLF; readings are numbered from 1 in the order given.
QByteArray MesFile(const QList<QByteArray>& readings)
{
    QByteArray out = "\r\n\r\n\r\n";
    int n = 1;
    for (const QByteArray& r : readings) out += QByteArray::number(n++) + ": " + r + " \xB5m\r\n";
    return out + "\r\n";
}

// Row texts of the data window's list from top to bottom, the form every list comparison below
// uses.
QStringList ListLines(MDIMain& main)
{
    QStringList out;
    kalmio::gui::ReadingList* list = main.DataWindow()->stat1Mess();
    for (int i = 0; i < list->count(); ++i) out << list->RowText(i);
    return out;
}

// True only when all four result windows are visible; a mix of shown and hidden windows satisfies
// neither this nor ResultWindowsHidden.
bool ResultWindowsVisible(MDIMain& main)
{
    return main.DataSub()->isVisible() && main.StatisticsSub()->isVisible() && main.LineSub()->isVisible() &&
           main.BarSub()->isVisible();
}

bool ResultWindowsHidden(MDIMain& main)
{
    return !main.DataSub()->isVisible() && !main.StatisticsSub()->isVisible() && !main.LineSub()->isVisible() &&
           !main.BarSub()->isVisible();
}

// Flattened menu tree: depth, name, caption, shortcut.
void Walk(QMenu* menu, int depth, QStringList& out)
{
    // Each action is recorded before its submenu is walked, giving depth-first order; separators
    // show "-" as their caption, and PortableText keeps shortcuts as "Ctrl+O" whatever the locale.
    for (QAction* a : menu->actions()) {
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(depth)
                   .arg(a->objectName(), a->isSeparator() ? QStringLiteral("-") : a->text(),
                        a->shortcut().toString(QKeySequence::PortableText));
        if (a->menu()) Walk(a->menu(), depth + 1, out);
    }
}

}  // namespace

// The offscreen platform says so for every window it cannot resize or raise.

class AppMainWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    // Owns the application; main_ points into it, so cleanup clears main_ before resetting app_.
    std::unique_ptr<KalmioApplication> app_;
    MDIMain* main_ = nullptr;
    // Tests queue answers on it with File and Box before the dialog opens, then read back what was
    // shown through boxes and fileDialogs; cleanup fails the test on anything recorded in
    // unexpected.
    std::unique_ptr<DialogAnswerer> answers_;

    // Each test gets a fresh application and main window; the answerer exists before Begin, so any
    // dialog Begin raises, such as the port-file question, finds its answer.
    MDIMain& Start()
    {
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        main_->Begin(MDIMain::Options{false});
        return *main_;
    }
    // Opens `file` through File > Open with the dialog answered.
    void OpenThroughMenu(const QString& file)
    {
        // The path is queued before the trigger because the file dialog opens during the trigger;
        // an empty string answers as Cancel, and processEvents lets the work that follows the open
        // run.
        answers_->File(file);
        main_->MenuAction(QStringLiteral("mnuOpen"))->trigger();
        QCoreApplication::processEvents();
    }

private slots:
    // Runs once, so every test shares home_: files one test writes there, such as Port.txt and the
    // mes files, are still there for the next test.
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
    }

    // After each test, any dialog without a queued answer or a false Done() fails it; Modified is
    // cleared so that destroying the window asks nothing, and the objects are released in
    // pointer-safe order.
    void cleanup()
    {
        if (answers_) {
            QVERIFY2(answers_->unexpected.isEmpty(), qPrintable(answers_->unexpected.join(QStringLiteral(" / "))));
            QVERIFY(answers_->Done());
        }
        if (main_) main_->Workspace().SetModified(false);
        main_ = nullptr;
        app_.reset();
        answers_.reset();
    }

    // Uses its own fresh folder instead of the shared home: setup must create both subfolders, a
    // help file of more than 1000 bytes, and Port.txt holding port 1 in the " 1 \r\n" form.
    void firstStartSetsUpTheProgramFolder()
    {
        QTemporaryDir fresh;
        const QString folder = fresh.path() + QStringLiteral("/kalmio");
        QString error;
        QVERIFY(kalmio::gui::SetUpProgramFolder(QFile::encodeName(folder).toStdString(), &error));
        QVERIFY(QFileInfo(folder + QStringLiteral("/mes")).isDir());
        QVERIFY(QFileInfo(folder + QStringLiteral("/cal")).isDir());
        QVERIFY(QFileInfo(folder + QStringLiteral("/kalmioEnglish.html")).size() > 1000);
        QFile port(folder + QStringLiteral("/Port.txt"));
        QVERIFY(port.open(QIODevice::ReadOnly));
        QCOMPARE(port.readAll(), QByteArray(" 1 \r\n"));
    }

    // Compares the whole menu tree exactly: order, object names, captions with their & mnemonics,
    // and shortcuts; several colour items share the name mnuColorSub, so only their captions tell
    // them apart.
    void menuTreeMatchesTheTable()
    {
        MDIMain& main = Start();
        QStringList tree;
        for (QAction* top : main.menuBar()->actions()) {
            tree << QStringLiteral("0|%1|%2|").arg(top->objectName(), top->text());
            Walk(top->menu(), 1, tree);
        }
        // The colour captions hold exactly 18 spaces between "for" and the chart name, and the
        // comparison counts every space.
        const QString t18(18, QLatin1Char(' '));
        const QStringList expected = {
            "0|mnuDatei|&File|",
            "1|mnuOpen|&Open|Ctrl+O",
            "1|mnuSpeichern|&Save as...|Ctrl+S",
            "1|mnuTrenn|-|",
            "1|mnuFileSavePictureLine|Save &Line Chart as BMP file|",
            "1|mnuFileSavePictureBar|Save &Bar Chart as BMP file|",
            "1|mnuTrenn6|-|",
            "1|mnuFormular|&Form input|",
            "1|mnuTrenn5|-|",
            "1|mnuTrenn9|&Print|",
            "2|mnuFilePrintFullPage|Print &all  |Ctrl+P",
            "2|mnuFilePrint|Print &datas + statistics|Ctrl+E",
            "2|mnuLinePrint|Print &Line Chart|Ctrl+L",
            "2|mnuBarPrint|Print &Bar Chart|Ctrl+B",
            "1|mnuExportPdf|Export report (PDF)...|",
            "1|mnuExportCsv|Export readings (CSV)...|",
            "1|mnuExportXlsx|Export readings (Excel)...|",
            "1|mnuTrenn1|-|",
            "1|mnuWord|&Insert datas + statisitics into WORD|",
            "1|mnuTrenn10|-|",
            "1|mnuEnd|&End|",
            "0|mnuGraph|&View|",
            "1|mnuLineSwitch|&Line Chart|",
            "1|mnuBarSwitch|&Bar Chart|",
            "1|mnustat1|&Datas|",
            "1|mnustatistic1|&Statistics|",
            "1|mnuAcceptance|&Acceptance|",
            "1|mnuTrenn2|-|",
            "1|mnuColor|&Color|",
            "2|mnuColorSub|Background color for  Line Chart|",
            "2|mnuColorSub|Text color for" + t18 + "Line Chart|",
            "2|mnuColorSub|Axis color for" + t18 + "Line Chart|",
            "2|mnuColorSub|Background color for  Bar Chart|",
            "2|mnuColorSub|Text color for" + t18 + "Bar Chart|",
            "2|mnuColorSub|Axis color for" + t18 + "Bar Chart|",
            "1|mnuLanguageTrenn|-|",
            "1|mnuLanguage|&Language|",
            "2|mnuLanguageDesktop|&Automatic (as the desktop)|",
            "2|mnuLanguageEnglish|&English|",
            "2|mnuLanguageGerman|&Deutsch|",
            "2|mnuLanguageTrenn2|-|",
            "2|mnuLanguageNote|Takes effect at the next start|",
            "0|mnuCom|&Interface|",
            "1|mnuInterface1|Select interface|",
            "0|mnuEinlese|Data-&Transfer from..|",
            "1|mnuTrenn4|&Coating Thickness Meters|",
            "2|mnuKora1|&1 KORA-1 FE-B / FN-B|",
            "2|mnuKora2Vantage|&2 KORA-2 Vantage|",
            "2|mnuKora3_Cable|&3 KORA-3 FE-S / FN with cable connection|",
            "2|mnuKora3_Radio|&4 KORA-3 FE-S / FN with Radio Control|",
            "2|mnuKora2FN|&5 KORA-2 FE-S / FN|",
            "2|mnuKora2QX|&6 KORA-2 A5 / A6 / A7 / A8 / A9 - QX |",
            "2|mnuKora4QX|&7 KORA-4 QX II |",
            "1|mnuTrenn7|&Field Strength Meters|",
            "2|mnuFluxio1|&1 FLUXIO-1|",
            "2|mnuFluxio2|&2 FLUXIO-2|",
            "2|mnuFluxio3|&3 FLUXIO-3|",
            "0|mnuOnline|&Online Measurement with|",
            "1|mnuOnlineKora1|KORA-1 FE-B / FN-B|",
            "1|mnuOnlineKora2Vantage|KORA-2 -Vantage-|",
            "1|mnuOnlineKora3FN|KORA-3 FE / FE-S / FN|",
            "1|mnuOnlineFN|KORA-2 FE / FE-S / FN|",
            "1|mnuDisplay|KORA-2 QX|",
            "1|mnuOnlineFluxio3|FIELDMETER FLUXIO-3|",
            "0|mnuKoraCal|&Calibration Data-Transfer|",
            "1|mnuCalMem|&1 Save calibration data from KORA-2 QX|",
            "1|mnuCalTrans|&2 Load calibration data into KORA-2 QX|",
            "0|mnuArchive|&Archive|",
            "1|mnuArchiveStore|&Store in archive...|Ctrl+K",
            "1|mnuArchiveBrowse|&Browse archive...|",
            "1|mnuArchiveImport|&Import folder...|",
            "1|mnuArchiveSep1|-|",
            "1|mnuArchiveReport|Project &report (PDF)...|",
            "1|mnuArchiveTrend|&Trend...|",
            "1|mnuArchiveSep2|-|",
            "1|mnuArchiveSettings|Archive s&ettings...|",
            "0|mnuHelp|&Help|",
            "1|mnuHelp1|&Instructions|F1",
            "1|mnuInfo|I&nfo|",
        };
        // The lines are in menu order, with each submenu's items directly after the item that
        // opens it.
        QCOMPARE(tree, expected);

        // Picture items need a chart window; every other command can be chosen at start.
        for (const char* name : {"mnuFileSavePictureLine"})
            QVERIFY2(!main.MenuAction(QString::fromLatin1(name))->isEnabled(), name);
        for (const char* name : {"mnuOpen", "mnuSpeichern", "mnuFormular", "mnuEnd", "mnuHelp1", "mnuInfo",
                                 "mnuInterface1", "mnuCalMem", "mnuCalTrans", "mnuOnlineKora1", "mnuDisplay"})
            QVERIFY2(main.MenuAction(QString::fromLatin1(name))->isEnabled(), name);
        // The caption ends with COM1 because the shared Port.txt holds port 1.
        QCOMPARE(main.windowTitle(), QStringLiteral(" KALMIO version V17.2.0 / Instrument connected to COM1"));
    }

    // Toolbar1 buttons carry a kalmioTarget property that names the menu action they stand for,
    // and separators are listed as "-"; Toolbar2 is compared as text and tooltip pairs.
    void toolbarsMatchTheTable()
    {
        MDIMain& main = Start();
        QStringList seen;
        for (QAction* a : main.Toolbar1()->actions())
            seen << (a->isSeparator() ? QStringLiteral("-") : a->toolTip() + QLatin1Char('>') + a->property("kalmioTarget").toString());
        QCOMPARE(seen, QStringList({"Open file>mnuOpen", "Save file as>mnuSpeichern", "Form + Tolerance Input>mnuFormular",
                                    "Print all>mnuFilePrintFullPage", "-", "Copy datas + statistics into Word>mnuWord", "-",
                                    "Help>mnuHelp1", "-", "Acceptance>mnuAcceptance"}));
        seen.clear();
        for (QAction* a : main.Toolbar2()->actions()) seen << a->text() + QLatin1Char('|') + a->toolTip();
        QCOMPARE(seen, QStringList({"KORA-1 Online|KORA-1 FE-B / FN-B Online Measurement",
                                    "KORA-3 Online|Kora-3 FE/FE-S/FN Online Measurement",
                                    "KORA-2 Vantage Online|KORA-2 -Vantage- Online Measurement",
                                    "FLUXIO-3 Online|FLUXIO-3 Online Measurement"}));
    }

    // MenueGesperrt disables every top menu and hides both toolbars; triggering actions while
    // locked must open nothing, and since no answer is queued, any dialog would fail the test in
    // cleanup.
    void lockDisablesMenusAndHidesToolbars()
    {
        MDIMain& main = Start();
        const QStringList tops = {"mnuDatei", "mnuGraph", "mnuCom", "mnuEinlese", "mnuOnline", "mnuKoraCal", "mnuHelp", "mnuColor"};
        main.MenueGesperrt();
        for (const QString& name : tops) QVERIFY2(!main.MenuAction(name)->isEnabled(), qPrintable(name));
        QVERIFY(main.Toolbar1()->isHidden());
        QVERIFY(main.Toolbar2()->isHidden());
        // A shortcut cannot start a command while locked: no dialog opens.
        main.MenuAction(QStringLiteral("mnuOpen"))->trigger();
        main.MenuAction(QStringLiteral("mnuFormular"))->trigger();
        QVERIFY(!main.HeaderForm()->isVisible());

        main.MenueFrei();
        // mnuColor is left out because, with no child window open, it stays disabled after
        // unlocking, as the next test shows at start.
        for (const QString& name : tops.mid(0, 7)) QVERIFY2(main.MenuAction(name)->isEnabled(), qPrintable(name));
        QVERIFY(!main.Toolbar1()->isHidden());
        QVERIFY(!main.Toolbar2()->isHidden());

        // A separator only repaints and unlocks; a button runs its command and unlocks.
        main.MenueGesperrt();
        // Toolbar1_ButtonClick counts buttons from 1 in the order listed in toolbarsMatchTheTable,
        // so 5 is the first separator, 3 is the form button and 8 is Help.
        main.Toolbar1_ButtonClick(5);
        QVERIFY(!main.Locked());
        main.Toolbar1_ButtonClick(3);
        QVERIFY(main.HeaderForm()->isVisible());
        QVERIFY(!main.Locked());
        QVERIFY(!main.Toolbar1()->isHidden());
    }

    // aboutToShow is invoked directly, which runs the menu's enabling step without showing the
    // menu: Print and Color are off with no child window and on once the data window is active.
    void fileMenuEnablesOutputOnlyWithAChildWindow()
    {
        MDIMain& main = Start();
        QMenu* file = main.findChild<QMenu*>(QStringLiteral("mnuDatei"));
        QMetaObject::invokeMethod(file, "aboutToShow");
        QVERIFY(!main.MenuAction(QStringLiteral("mnuTrenn9"))->isEnabled());
        QVERIFY(!main.MenuAction(QStringLiteral("mnuColor"))->isEnabled());
        for (const char* name : {"mnuOpen", "mnuSpeichern", "mnuFormular"})
            QVERIFY(main.MenuAction(QString::fromLatin1(name))->isEnabled());

        WriteFile(Home() + "/mes/menu.mes", MesFile({"1.0", "2.0"}));
        OpenThroughMenu(Home() + "/mes/menu.mes");
        main.MdiArea()->setActiveSubWindow(main.DataSub());
        QMetaObject::invokeMethod(file, "aboutToShow");
        QVERIFY(main.MenuAction(QStringLiteral("mnuTrenn9"))->isEnabled());
        QVERIFY(main.MenuAction(QStringLiteral("mnuColor"))->isEnabled());
    }

    // Opens three readings and checks the windows, the menu checks, the list, the statistics, the
    // clipboard, the tooltips and the layout, then checks that a cancelled open changes nothing.
    void openShowsFourWindowsAndFillsTheClipboard()
    {
        MDIMain& main = Start();
        const QString path = Home() + "/mes/three.mes";
        WriteFile(path, MesFile({"10.0", "12.0", "14.0"}));
        OpenThroughMenu(path);

        // The answerer records each file dialog as its filter, "@", and the start folder, which is
        // the mes subfolder of the program folder.
        QCOMPARE(answers_->fileDialogs, QStringList({"Data Files (*.mes) @ " + QDir(Home() + "/mes").absolutePath()}));
        QVERIFY(ResultWindowsVisible(main));
        for (const char* name : {"mnuLineSwitch", "mnuBarSwitch", "mnustat1", "mnustatistic1"})
            QVERIFY2(main.MenuAction(QString::fromLatin1(name))->isChecked(), name);
        QCOMPARE(ListLines(main), QStringList({"1: 10.0 " + um, "2: 12.0 " + um, "3: 14.0 " + um}));
        const QString stats = main.StatisticsWindow()->zeige_stat()->toPlainText();
        // For 10, 12 and 14 the mean is 12 and the deviations are -2, 0 and 2; the squares sum to
        // 8, divided by n-1 = 2 gives 4, and the root gives the Std.Dev of 2.00.
        QVERIFY2(stats.startsWith("No:        3\nMin:       10.00 " + um + "\nMax:      14.00 " + um +
                                  "\nMean:    12.00 " + um + "\nStd.Dev:2.00 " + um),
                 qPrintable(stats));
        const QString clip = QGuiApplication::clipboard()->text();
        // The clipboard equals the workspace's evaluation text passed through From1252, and it
        // uses CRLF line ends where the statistics window uses \n.
        QCOMPARE(clip, kalmio::gui::From1252(main.Workspace().EvaluationText()));
        QVERIFY(clip.contains("No:        3\r\n"));
        QVERIFY(clip.endsWith("3: 14.0 " + um + "\r\n\r\n\r\n"));
        QCOMPARE(main.DataWindow()->stat1Mess()->toolTip(), path);
        QCOMPARE(main.StatisticsWindow()->zeige_stat()->toolTip(), path);
        QVERIFY(!main.Locked());

        // The layout: charts on the left one above the other, data over statistics on the right.
        const QRect data = main.DataSub()->geometry(), stat = main.StatisticsSub()->geometry();
        const QRect line = main.LineSub()->geometry(), bar = main.BarSub()->geometry();
        // QRect::bottom() is top + height - 1, so top == bottom + 1 means the statistics window
        // starts directly under the data window with no gap or overlap.
        QCOMPARE(stat.top(), data.bottom() + 1);
        QCOMPARE(stat.left(), data.left());
        QCOMPARE(bar.top(), line.bottom() + 1);
        // The +1 allows the line chart's right edge to touch the data window's left edge by one
        // pixel.
        QVERIFY(line.right() <= data.left() + 1);
        QVERIFY(data.height() > 3 * stat.height());
        const QRect client(QPoint(0, 0), main.MdiArea()->maximumViewportSize());
        for (QMdiSubWindow* w : {main.DataSub(), main.StatisticsSub(), main.LineSub(), main.BarSub()})
            QVERIFY(client.contains(w->geometry()));

        // Cancelling the next open leaves the set and its windows as they were.
        OpenThroughMenu(QString());
        QVERIFY(main.DataSub()->isVisible());
        QCOMPARE(main.DataWindow()->stat1Mess()->count(), 3);
    }

    // Live readings add rows to the data window one at a time, each the selected last row;
    // the list then reads as a full rebuild of the same set shows it, and the statistics
    // window follows each reading.
    void liveReadingsAddRowsToTheDataWindow()
    {
        MDIMain& main = Start();
        WriteFile(Home() + "/mes/three.mes", MesFile({"10.0", "11.0", "12.0"}));
        OpenThroughMenu(Home() + "/mes/three.mes");
        kalmio::gui::ReadingList* list = main.DataWindow()->stat1Mess();
        QCOMPARE(list->count(), 3);
        // Counts full rebuilds of the list model; adding live rows must leave the count at 0.
        QSignalSpy rebuilds(list->model(), &QAbstractItemModel::modelReset);

        kalmio::Workspace& ws = main.Workspace();
        ws.SetOnlineActive(true);
        for (const char* value : {"13.0", "20.0"}) {
            // Builds the line the way an instrument sends it: a space, the next reading number (4,
            // then 5), a colon, three spaces, the value and the unit.
            ws.SetCurrentLine(" " + std::to_string(ws.Set().ReadingNumber + 1) + ":   " + value + " \xB5m");
            // The buffer is cleared, the line evaluated and then appended, and AppendReadingRow
            // must report that a row was added.
            ws.ClearTransferBuffer();
            ws.Evaluate_Line();
            QVERIFY(ws.AppendReadingRow());
            QCoreApplication::processEvents();
            // After events are processed, each new row is the current row and is selected.
            QCOMPARE(list->currentRow(), list->count() - 1);
            QVERIFY(list->CurrentRowSelected());
        }
        QCOMPARE(rebuilds.count(), 0);  // rows were added, the list was not rebuilt
        QCOMPARE(ListLines(main), (QStringList{"1: 10.0 " + um, "2: 11.0 " + um, "3: 12.0 " + um, "4: 13.0 " + um,
                                               "5: 20.0 " + um}));
        const QString stats = main.StatisticsWindow()->zeige_stat()->toPlainText();
        // With 10, 11, 12, 13 and 20 the count is 5, the minimum stays 10.00 and the maximum
        // becomes 20.00.
        QVERIFY2(stats.startsWith(QStringLiteral("No:        5\nMin:       10.00 ") + um), qPrintable(stats));
        QVERIFY2(stats.contains(QStringLiteral("Max:      20.00 ") + um), qPrintable(stats));

        // The same set rebuilt shows the same rows, none selected.
        const QStringList live = ListLines(main);
        // Sync rebuilds the list from the set: the rows match the live ones, but no row is current
        // afterwards.
        main.DataWindow()->Sync();
        QCOMPARE(ListLines(main), live);
        QCOMPARE(list->currentRow(), -1);
        // Online mode is switched off again before cleanup destroys the window.
        ws.SetOnlineActive(false);
    }

    void fewerThanTwoReadingsIsFaulty()
    {
        MDIMain& main = Start();
        WriteFile(Home() + "/mes/one.mes", MesFile({"10.0"}));
        answers_->File(Home() + "/mes/one.mes");
        // okOtherBoxes lets other message boxes pass without failing cleanup, so only the
        // faulty-data warning is checked.
        answers_->okOtherBoxes = true;   // the charts may report their own empty state
        main.MenuAction(QStringLiteral("mnuOpen"))->trigger();
        QCoreApplication::processEvents();
        // The warning is found by its text, so the test does not depend on the order in which
        // boxes appear.
        const auto faulty = std::find_if(answers_->boxes.begin(), answers_->boxes.end(), [](const SeenBox& b) {
            return b.text == QStringLiteral("The read-in data is faulty !");
        });
        QVERIFY(faulty != answers_->boxes.end());
        QCOMPARE(faulty->title, QStringLiteral("Data conversion error !"));
        QCOMPARE(faulty->icon, QMessageBox::Warning);
        QVERIFY(ResultWindowsHidden(main));
        QVERIFY(!main.Locked());
    }

    // A deleted reading can be inserted again, and Insert always adds it at the end with the next
    // number: deleting 11.0 leaves 10 and 12 as rows 1 and 2, and Insert adds "3: 11.0".
    void deleteCopyAndInsertThroughThePopupMenu()
    {
        MDIMain& main = Start();
        WriteFile(Home() + "/mes/edit.mes", MesFile({"10.0", "11.0", "12.0"}));
        OpenThroughMenu(Home() + "/mes/edit.mes");
        stat1& data = *main.DataWindow();
        // Insert starts disabled because nothing has been deleted or copied yet.
        QVERIFY(!data.mnuInsert()->isEnabled());

        data.stat1Mess()->setCurrentRow(1);
        // The Yes answer is queued before the trigger, since the delete question opens during it.
        answers_->Box(QMessageBox::Yes);
        data.mnuDelete()->trigger();
        QCOMPARE(answers_->boxes.back().text, QStringLiteral("Do you really wish to delete this measurement ?"));
        QCOMPARE(answers_->boxes.back().title, QStringLiteral("DELETE"));
        QCOMPARE(answers_->boxes.back().icon, QMessageBox::Question);
        QCOMPARE(answers_->boxes.back().buttons, QMessageBox::Yes | QMessageBox::No);
        QCoreApplication::processEvents();
        QCOMPARE(ListLines(main), QStringList({"1: 10.0 " + um, "2: 12.0 " + um}));
        QVERIFY(data.mnuInsert()->isEnabled());

        data.mnuInsert()->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(ListLines(main), QStringList({"1: 10.0 " + um, "2: 12.0 " + um, "3: 11.0 " + um}));
        QVERIFY(main.StatisticsWindow()->zeige_stat()->toPlainText().startsWith("No:        3"));
        QCOMPARE(QGuiApplication::clipboard()->text(), kalmio::gui::From1252(main.Workspace().EvaluationText()));

        // No on the question changes nothing.
        data.stat1Mess()->setCurrentRow(0);
        answers_->Box(QMessageBox::No);
        data.mnuDelete()->trigger();
        QCOMPARE(ListLines(main).size(), 3);

        // Row 2 now holds 11.0, so after the copy confirmation Insert appends "4: 11.0" and marks
        // the set modified.
        data.stat1Mess()->setCurrentRow(2);
        answers_->Box(QMessageBox::Ok);
        data.mnuCopy()->trigger();
        QCOMPARE(answers_->boxes.back().text, QStringLiteral("Measurment copied !"));
        QCOMPARE(answers_->boxes.back().title, QStringLiteral("COPY"));
        data.mnuInsert()->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(ListLines(main).last(), "4: 11.0 " + um);
        QVERIFY(main.Workspace().Set().Modified);
    }

    // The window is shown so that focus and key events reach the list; Ctrl+C copies, Shift+Insert
    // inserts and Delete asks before removing.
    void popupKeysWorkInTheDataWindow()
    {
        MDIMain& main = Start();
        main.show();
        WriteFile(Home() + "/mes/keys.mes", MesFile({"10.0", "11.0", "12.0"}));
        OpenThroughMenu(Home() + "/mes/keys.mes");
        kalmio::gui::ReadingList* list = main.DataWindow()->stat1Mess();
        main.MdiArea()->setActiveSubWindow(main.DataSub());
        list->setFocus();
        list->setCurrentRow(0);
        answers_->Box(QMessageBox::Ok);
        QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
        // Ctrl+C copies row 0 (10.0) and raises exactly one confirmation box.
        QCOMPARE(answers_->boxes.size(), std::size_t(1));
        QCOMPARE(answers_->boxes.back().title, QStringLiteral("COPY"));
        // The keyboard is back in the data list once the message is gone.
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QTest::keyClick(list, Qt::Key_Insert, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        // Shift+Insert appends the copied 10.0 as row 4; Delete on that row with Yes brings the
        // count back to 3.
        QCOMPARE(ListLines(main).last(), "4: 10.0 " + um);
        list->setCurrentRow(3);
        answers_->Box(QMessageBox::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QCoreApplication::processEvents();
        QCOMPARE(ListLines(main).size(), 3);
    }

    // Fills in the header form and checks that OK re-evaluates the set against the new tolerances,
    // then that Cancel keeps what was typed.
    void headerFormOkReevaluatesWithNewTolerances()
    {
        MDIMain& main = Start();
        WriteFile(Home() + "/mes/tol.mes", MesFile({"10.0", "12.0", "14.0"}));
        OpenThroughMenu(Home() + "/mes/tol.mes");
        main.MenuAction(QStringLiteral("mnuFormular"))->trigger();
        frmTexteingabe1& form = *main.HeaderForm();
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QStringLiteral("Form input"));
        QStringList labels;
        for (int i = 0; i < 8; ++i) labels << form.Label(i)->text();
        QCOMPARE(labels, QStringList({"Customer :", "Titel    :", "Batch No.:", "Inspector:", "Date     :", "Company  :",
                                      "Tolerance < :", "Tolerance > :"}));
        QCOMPARE(form.lblmicron1(0)->text(), um);
        // The date field (index 4) is already filled when the form opens; the other fields start
        // empty, as the appended texts below show.
        QVERIFY(!form.Field(4)->text().isEmpty());   // today's date filled in by the evaluation

        QTest::keyClicks(form.Field(0), QStringLiteral("ACME"));
        QTest::keyClicks(form.Field(6), QStringLiteral("10.555"));
        QTest::keyClicks(form.Field(7), QStringLiteral("13"));
        QTest::mouseClick(form.cmdOK(), Qt::LeftButton);
        QCoreApplication::processEvents();

        QVERIFY(!form.isVisible());
        // The tolerance is kept with two decimals, so the typed 10.555 comes back as 10.55.
        QCOMPARE(form.Field(6)->text(), QStringLiteral("10.55"));
        // Readings below 10.55 get "     <" and readings above 13 get "     >": 10.0 is marked <,
        // 14.0 is marked >, and 12.0 stays unmarked.
        QCOMPARE(ListLines(main), QStringList({"1: 10.0 " + um + "     <", "2: 12.0 " + um, "3: 14.0 " + um + "     >"}));
        const QString stats = main.StatisticsWindow()->zeige_stat()->toPlainText();
        QVERIFY2(stats.contains("Tol.<:  10.55 " + um) && stats.contains("Tol.>:  13 " + um), qPrintable(stats));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("Customer :ACME\r\n"));
        QVERIFY(main.Workspace().Set().Modified);

        // Cancel keeps what was typed for the next OK.
        main.MenuAction(QStringLiteral("mnuFormular"))->trigger();
        form.Field(7)->clear();
        QTest::keyClicks(form.Field(7), QStringLiteral("11"));
        QTest::mouseClick(form.cmdCancel(), Qt::LeftButton);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.Field(7)->text(), QStringLiteral("11"));
        QCOMPARE(ListLines(main).at(2), "3: 14.0 " + um + "     >");
    }

    // mnustat1 toggles the data window and its check mark; hiding the active window must leave
    // another visible window active, so the Color menu stays enabled.
    void viewSwitchHidesAndShows()
    {
        MDIMain& main = Start();
        WriteFile(Home() + "/mes/view.mes", MesFile({"1.0", "2.0"}));
        OpenThroughMenu(Home() + "/mes/view.mes");
        QAction* datas = main.MenuAction(QStringLiteral("mnustat1"));
        auto* area = main.findChild<QMdiArea*>();
        area->setActiveSubWindow(main.DataSub());
        datas->trigger();
        QVERIFY(!main.DataSub()->isVisible());
        QVERIFY(!datas->isChecked());
        // Hiding the active window leaves another one active: the Color menu stays usable.
        QVERIFY(area->activeSubWindow() && area->activeSubWindow()->isVisible());
        QVERIFY(main.MenuAction(QStringLiteral("mnuColor"))->isEnabled());
        datas->trigger();
        QVERIFY(main.DataSub()->isVisible());
        QVERIFY(datas->isChecked());
        // Showing the window again shows the same two rows; hiding it does not clear the list.
        QCOMPARE(ListLines(main).size(), 2);
    }

    // The row value indexes closed[] in the next test: 0 is the data window, 1 the statistics
    // window and 2 the line chart.
    void closingAResultWindowAsksOnceAndUnloadsAllFour_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("data window") << 0;
        QTest::newRow("statistics window") << 1;
        QTest::newRow("line chart") << 2;
    }

    // Closing any one of the three windows asks once about saving, which is answered No, and
    // unloads all four; the copy box plus the save question make two boxes, and the reopened set
    // must leave nothing to ask about at close.
    void closingAResultWindowAsksOnceAndUnloadsAllFour()
    {
        QFETCH(int, window);
        MDIMain& main = Start();
        WriteFile(Home() + "/mes/close.mes", MesFile({"1.0", "2.0", "3.0"}));
        OpenThroughMenu(Home() + "/mes/close.mes");
        main.DataWindow()->stat1Mess()->setCurrentRow(0);
        answers_->Box(QMessageBox::Ok);
        main.DataWindow()->mnuCopy()->trigger();
        QVERIFY(!main.Workspace().Set().Modified);   // a copy changes nothing in the set
        main.DataWindow()->mnuInsert()->trigger();   // unsaved change
        QVERIFY(main.Workspace().Set().Modified);

        answers_->Box(QMessageBox::No);
        // QPointer becomes null if the old line chart is deleted, so the comparison below holds
        // whether it was deleted or only replaced.
        QPointer<QMdiSubWindow> oldLine = main.LineSub();
        QMdiSubWindow* closed[] = {main.DataSub(), main.StatisticsSub(), main.LineSub()};
        closed[window]->close();
        QCoreApplication::processEvents();
        QCOMPARE(answers_->boxes.size(), std::size_t(2));
        QCOMPARE(answers_->boxes.back().text, QStringLiteral("Do you wish to save your measurements ?"));
        QCOMPARE(answers_->boxes.back().title, QStringLiteral("SAVE"));
        QCOMPARE(answers_->boxes.back().icon, QMessageBox::Question);
        // All four windows are hidden and emptied: no rows, no statistics text, and the line-chart
        // switch unchecked.
        QVERIFY(ResultWindowsHidden(main));
        QCOMPARE(main.DataWindow()->stat1Mess()->count(), 0);
        QVERIFY(main.StatisticsWindow()->zeige_stat()->toPlainText().isEmpty());
        QVERIFY(!main.MenuAction(QStringLiteral("mnuLineSwitch"))->isChecked());
        // The chart windows are created anew.
        QVERIFY(main.LineSub() != oldLine.data());

        // They take the next set like the first ones.
        OpenThroughMenu(Home() + "/mes/close.mes");
        QVERIFY(ResultWindowsVisible(main));
        QCOMPARE(ListLines(main).size(), 3);

        // Nothing is left to save: ending asks nothing more.
        main.close();
        QCoreApplication::processEvents();
        QCOMPARE(answers_->boxes.size(), std::size_t(2));
    }

    // With the set marked modified, End asks exactly once; No ends without saving and hides the
    // shown window.
    void endAsksToSaveAndEndsOnNo()
    {
        MDIMain& main = Start();
        main.show();
        WriteFile(Home() + "/mes/end.mes", MesFile({"1.0", "2.0"}));
        OpenThroughMenu(Home() + "/mes/end.mes");
        main.Workspace().SetModified(true);
        answers_->Box(QMessageBox::No);
        main.MenuAction(QStringLiteral("mnuEnd"))->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(answers_->boxes.size(), std::size_t(1));
        QCOMPARE(answers_->boxes[0].text, QStringLiteral("Do you wish to save your measurements ?"));
        QVERIFY(!main.isVisible());
    }

    // Yes at close opens a save dialog, answered here with a path; the saved file must hold the
    // second reading line.
    void endWithYesSavesFirst()
    {
        MDIMain& main = Start();
        main.show();
        WriteFile(Home() + "/mes/endyes.mes", MesFile({"1.0", "2.0"}));
        OpenThroughMenu(Home() + "/mes/endyes.mes");
        main.Workspace().SetModified(true);
        const QString saved = Home() + "/mes/saved-at-end.mes";
        answers_->Box(QMessageBox::Yes);
        answers_->File(saved);
        main.close();
        QCoreApplication::processEvents();
        QFile f(saved);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().contains("2: 2.0 \xB5m\r\n"));
    }

    // The dialog is answered without an extension and the file is read as target + ".mes"; saving
    // clears Modified and leaves the menus unlocked.
    void saveAsWritesTheFileThroughTheDialog()
    {
        MDIMain& main = Start();
        WriteFile(Home() + "/mes/src.mes", MesFile({"5.0", "6.0"}));
        OpenThroughMenu(Home() + "/mes/src.mes");
        const QString target = Home() + "/mes/copy";   // the dialog adds .mes
        answers_->File(target);
        main.MenuAction(QStringLiteral("mnuSpeichern"))->trigger();
        QCoreApplication::processEvents();
        QFile f(target + ".mes");
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll().endsWith("1: 5.0 \xB5m\r\n2: 6.0 \xB5m\r\n\r\n"));
        QVERIFY(!main.Workspace().Set().Modified);
        QVERIFY(!main.Locked());
    }

    // The port number is read despite the leading space and missing trailing space; Port.txt is
    // then restored to port 1 because home_ is shared with later tests.
    void portFileSetsTheCaption()
    {
        WriteFile(Home() + "/Port.txt", " 12\r\n");
        MDIMain& main = Start();
        QCOMPARE(main.ComPortNumber(), 12);
        QVERIFY(main.windowTitle().endsWith(QStringLiteral("COM12")));
        WriteFile(Home() + "/Port.txt", " 1 \r\n");
    }

    // Each case builds its own application and calls cleanup itself, so the answerer is checked
    // per case; the test framework calls cleanup once more after the last case.
    void missingPortFileAsksForOne()
    {
        QFile::remove(Home() + "/Port.txt");
        // The user points to a port file elsewhere: its port is taken, the caption stays.
        WriteFile(Home() + "/other.txt", " 7 \r\n");
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        answers_->File(Home() + "/other.txt");
        // With no Port.txt, Begin asks for a port file; the chosen file's port 7 is taken, but the
        // caption stays the base caption with no COM suffix.
        main_->Begin(MDIMain::Options{false});
        QCOMPARE(main_->ComPortNumber(), 7);
        QCOMPARE(main_->windowTitle(), MDIMain::BaseCaption());
        QVERIFY(answers_->fileDialogs.first().startsWith(QStringLiteral("Port File (*.txt)")));
        cleanup();

        // A number the serial link does not take is no port either.
        for (const QByteArray& bad : {QByteArray(" 0 \r\n"), QByteArray(" 17 \r\n"), QByteArray("")}) {
            WriteFile(Home() + "/Port.txt", bad);
            app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
            answers_ = std::make_unique<DialogAnswerer>();
            answers_->File(QString());
            main_->Begin(MDIMain::Options{false});
            QCOMPARE(answers_->fileDialogs.size(), 1);
            QCOMPARE(main_->windowTitle(), MDIMain::BaseCaption());
            cleanup();
        }
        // The file is removed again so that the last case also starts without a port file.
        QFile::remove(Home() + "/Port.txt");

        // Cancelled: the program carries on with the port it had.
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        answers_->File(QString());
        main_->Begin(MDIMain::Options{false});
        // Cancelling leaves port 1 and the main window visible; Port.txt is then rewritten for
        // later tests.
        QCOMPARE(main_->ComPortNumber(), 1);
        QVERIFY(main_->isVisible());
        WriteFile(Home() + "/Port.txt", " 1 \r\n");
    }

    // With the help file present, the window shows the instructions; with it renamed away, the
    // same window opens in its missing state and names the expected path.
    void helpShowsTheInstructionsOrSaysTheyAreMissing()
    {
        MDIMain& main = Start();
        main.MenuAction(QStringLiteral("mnuHelp1"))->trigger();
        QVERIFY(main.Help()->isVisible());
        QVERIFY(!main.Help()->Missing());
        QVERIFY(main.Help()->Browser()->toPlainText().contains(QStringLiteral("Instructions")));
        main.Help()->hide();

        const QString file = Home() + "/kalmioEnglish.html";
        QVERIFY(QFile::rename(file, file + ".away"));
        // Button 8 of Toolbar1 is Help, counting from 1.
        main.Toolbar1_ButtonClick(8);
        QVERIFY(main.Help()->isVisible());
        QVERIFY(main.Help()->Missing());
        QVERIFY(main.Help()->Browser()->toPlainText().contains(file));
        QVERIFY(!main.Locked());
        QVERIFY(QFile::rename(file + ".away", file));
    }

    // The system-information button reveals a text field listing the Qt version and the serial
    // ports found; OK hides the window.
    void aboutWindowShowsTitleVersionAndSystemInformation()
    {
        MDIMain& main = Start();
        main.MenuAction(QStringLiteral("mnuInfo"))->trigger();
        frmInfo1* info = main.About();
        QVERIFY(info && info->isVisible());
        QCOMPARE(info->windowTitle(), QStringLiteral("KALMIO-Info"));
        QCOMPARE(info->lblTitle()->text(), QStringLiteral("STATISTIK-PROGRAMM    KALMIO"));
        QCOMPARE(info->lblVersion()->text(), QStringLiteral("Version 17.2.0"));
        QCOMPARE(info->UserControl11()->toolTip(), QStringLiteral("Call homepage from HOLTAR-SENSOR !"));
        QCOMPARE(info->findChild<QLabel*>(QStringLiteral("Picture1"))->toolTip(), QStringLiteral("KALMIO Statistikprogramm"));
        QTest::mouseClick(info->cmdSysInfo(), Qt::LeftButton);
        auto* text = info->findChild<QPlainTextEdit*>(QStringLiteral("SystemInfoText"));
        QVERIFY(text && text->isVisible());
        QVERIFY(text->toPlainText().contains(QStringLiteral("Qt version:")));
        QVERIFY(text->toPlainText().contains(QStringLiteral("Serial ports found:")));
        QTest::mouseClick(info->cmdOK(), Qt::LeftButton);
        QVERIFY(!info->isVisible());
    }

    // ReportError puts the number, the message and the procedure name on three lines, in a warning
    // box titled "Error! - KALMIO".
    void reportErrorShowsTheThreeLines()
    {
        MDIMain& main = Start();
        answers_->Box(QMessageBox::Ok);
        main.ReportError(53, QStringLiteral("File not found"), QStringLiteral("MDIMain.mnuFileSavePicture_Click"));
        QCOMPARE(answers_->boxes[0].title, QStringLiteral("Error! - KALMIO"));
        QCOMPARE(answers_->boxes[0].text, QStringLiteral("Error: 53\nFile not found\nProcName: MDIMain.mnuFileSavePicture_Click"));
        QCOMPARE(answers_->boxes[0].icon, QMessageBox::Warning);
    }

    void layoutFollowsTheTable()
    {
        // A 15360 × 11520 twip work area at 15 twips per pixel.
        const auto v = kalmio::gui::ComputeLayoutValues(0, 0, 15360, 11520);
        // 100 twips of width and 1070 of height are taken off the 15360 × 11520 area.
        QCOMPARE(v.AvailableWidth, 15260);
        QCOMPARE(v.AvailableHeight, 10450);
        QVERIFY(qAbs(v.LayoutFactor - 1.2419) < 1e-4);
        const auto p = kalmio::gui::PlanLayout(v, 15);
        // At 15 twips per pixel, 12528 / 15 = 835.2 gives 835, 2725 / 15 ≈ 181.7 gives 182, and
        // 8038 / 15 ≈ 535.9 gives 536.
        QCOMPARE(p.stat1, QRect(835, 0, 182, 536));           // left 12528, width 2725, height 8038 twips
        // 536 + 161 = 697, the full column height that WordForm1 also uses, so the statistics
        // window fills what the data window leaves.
        QCOMPARE(p.statistic1, QRect(835, 536, 182, 161));    // the rest of the right column
        QCOMPARE(p.frmLine, QRect(0, 0, 835, 348));           // W minus the data window's width; H / 2
        QCOMPARE(p.frmBar, QRect(0, 348, 835, 348));
        QCOMPARE(p.WordForm1, QRect(835, 0, 182, 697));        // the Writer preview: the right column
        // A work area beyond 16 bits of twips does not overflow; none at all gives factor 1.
        QCOMPARE(kalmio::gui::ComputeLayoutValues(0, 0, 57700, 32400).AvailableWidth, 57600);
        // A width of 100 leaves no available width after those 100 twips are taken, and the factor
        // falls back to 1.0.
        QCOMPARE(kalmio::gui::ComputeLayoutValues(0, 0, 100, 2000).LayoutFactor, 1.0);
    }

    // Begin() without options shows the startup picture; a 5 ms timer records when the picture
    // goes and when the first file dialog appears, and a Ctrl+O sent at 500 ms must wait until the
    // picture has gone.
    void startupPictureEndsIdleWithMenusFree()
    {
        app_ = std::make_unique<KalmioApplication>();
        main_ = &app_->Main();
        answers_ = std::make_unique<DialogAnswerer>();
        QElapsedTimer clock;
        clock.start();
        // A key pressed while the picture shows starts its command only once it has gone.
        qint64 dialogAt = -1, pictureGoneAt = -1;
        // The Ctrl+O file dialog is answered with Cancel, so the startup ends with no set loaded.
        answers_->File(QString());
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (pictureGoneAt < 0 && !main_->TransferWindow()->ShowingStartupPicture()) pictureGoneAt = clock.elapsed();
            if (dialogAt < 0 && !answers_->fileDialogs.isEmpty()) dialogAt = clock.elapsed();
        });
        watch.start(5);
        QTimer::singleShot(500, main_, [this] { QTest::keyClick(main_, Qt::Key_O, Qt::ControlModifier); });
        // Begin returns while the picture is still showing, which the checks right after it rely
        // on.
        main_->Begin();
        // The picture shows while the program runs on.
        QVERIFY(main_->TransferWindow()->isVisible());
        QVERIFY(main_->TransferWindow()->ShowingStartupPicture());
        QTRY_VERIFY_WITH_TIMEOUT(!main_->TransferWindow()->ShowingStartupPicture(), 5000);
        // The picture lasts at least 2400 ms from the start of the clock.
        QVERIFY(clock.elapsed() >= 2400);
        QTRY_VERIFY(dialogAt >= 0);
        QVERIFY2(pictureGoneAt >= 2400 && dialogAt >= pictureGoneAt,
                 qPrintable(QStringLiteral("%1 %2").arg(pictureGoneAt).arg(dialogAt)));
        QVERIFY(answers_->unexpected.isEmpty());
        QVERIFY(main_->isVisible());
        // After the picture, the main window is maximized and unlocked, with the result windows
        // and the transfer window hidden and the toolbar shown.
        QVERIFY(main_->windowState() & Qt::WindowMaximized);
        QVERIFY(ResultWindowsHidden(*main_));
        QVERIFY(!main_->Locked());
        QVERIFY(main_->MenuAction(QStringLiteral("mnuDatei"))->isEnabled());
        QVERIFY(main_->MenuAction(QStringLiteral("mnuHelp"))->isEnabled());
        QVERIFY(!main_->TransferWindow()->isVisible());
        QVERIFY(!main_->Toolbar1()->isHidden());
    }
};

QTEST_MAIN(AppMainWindowTest)
#include "app_mainwindow_test.moc"
