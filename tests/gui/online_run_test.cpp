// Online runs from the main window against instruments played on pseudo-terminals: the
// readings in the data window and in Online1, a deletion, the ways a run ends, the second
// toolbar, a port that cannot be opened.

#include <QAction>
#include <QLineEdit>
#include "gui/data/ReadingList.h"
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>
#include <functional>
#include <vector>

#include "PtyInstrument.h"
#include "app_test_support.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/Text1252.h"
#include "gui/data/stat1.h"
#include "gui/online/Online1.h"
#include "gui/online/OnlineCommands.h"
#include "core/online/Journal.h"
#include "core/serial/InstrumentFamily.h"
#include "sim/InstrumentModel.h"
#include "sim/Printout.h"

namespace {

// Steps carried out while a run goes on: each waits for its condition, then acts, in
// order. The conditions look at the windows only: the session is the run's meanwhile.
class Script : public QObject {
public:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps))
    {
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            if (next_ < steps_.size() && steps_[next_].ready()) steps_[next_++].act();
        });
        timer_.start(5);
    }
    bool Done() const { return next_ == steps_.size(); }
    std::size_t Next() const { return next_; }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
};

kalmio::gui::OnlineCommands& Commands(MDIMain& main)
{
    return *main.findChild<kalmio::gui::OnlineCommands*>(QStringLiteral("OnlineCommands"));
}

// The rows the data window shows.
int ShownRows(MDIMain& main) { return main.DataWindow() ? main.DataWindow()->stat1Mess()->count() : 0; }

QStringList Rows(MDIMain& main)
{
    QStringList rows;
    for (const std::string& line : main.Workspace().Set().Lines) rows << kalmio::gui::From1252(line);
    return rows;
}

// The KORA-2 QX played by its simulator model: its display frames of `values`.
void PlayDisplay(kalmio::test::PtyInstrument& pty, const std::vector<std::string>& values, const std::string& unit,
                 long stallAfter = 0)
{
    const kalmio::InstrumentFamily& f = *kalmio::FindInstrumentFamily("kora2-qx");
    kalmio::sim::ModelOptions options;
    options.paced = false;
    auto model = std::make_shared<kalmio::sim::InstrumentModel>(f, "", options);
    kalmio::sim::OnlineStreamOptions stream;
    stream.stallAfter = stallAfter;
    model->SetOnlineStream(kalmio::sim::OnlineStream(f, values, unit, stream));
    model->Open(0);
    pty.Play([model](const std::string& received, long ms) {
        if (!received.empty()) model->Receive(received, ms);
        return model->Output(ms);
    });
}

Online1& Begun(MDIMain& main)
{
    main.Begin(MDIMain::Options{false});
    return Commands(main).Window();
}

// A run of the program with its port on a pseudo-terminal; no pause before listening.
struct PortOn {
    explicit PortOn(const std::string& port) { qputenv("KALMIO_COM3", QByteArray::fromStdString(port)); }
};
struct Program {
    explicit Program(const std::string& port) : port_(port), window(Begun(main))
    {
        Commands(main).Measurement().StartDelayMs = 0;
    }
    PortOn port_;
    KalmioApplication app;
    MDIMain& main = app.Main();
    Online1& window;
};

}  // namespace

class OnlineRunTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error, 3), qPrintable(error));
    }

    // Three readings, a deletion of the latest, END: the rows, the large value and its unit
    // follow each line; the save question comes at the end; the port is closed.
    void readingsDeletionAndEnd()
    {
        kalmio::test::PtyInstrument instrument;
        Program p(instrument.SlavePath());
        DialogAnswerer answers;
        answers.Box(QMessageBox::No);
        QString unitAfterThree;
        bool locked = false, selectedLast = false;
        Script script({
            {[&] { return p.window.isVisible(); },
             [&] {
                 locked = p.main.Locked();
                 instrument.Send("      12.3 ym FE\r      14.0 ym FE\r         7 ym FE\r");
             }},
            // The large value follows the lines: the third one's shows (with a unit) once its
            // row is there. (The run goes on meanwhile, so the step waits for that state.)
            {[&] {
                 return ShownRows(p.main) == 3 && p.window.ValueText() == QStringLiteral("7.0") &&
                        !p.window.UnitText().isEmpty();
             },
             [&] {
                 unitAfterThree = p.window.UnitText();
                 kalmio::gui::ReadingList* list = p.main.DataWindow()->stat1Mess();
                 selectedLast = list->currentRow() == 2 && list->CurrentRowSelected();
                 instrument.Send("del\r");
             }},
            {[&] { return ShownRows(p.main) == 2; }, [&] { QTest::mouseClick(p.window.Ende1, Qt::LeftButton); }},
        });
        p.main.MenuAction(QStringLiteral("mnuOnlineKora2Vantage"))->trigger();
        QVERIFY(WaitForCommandEnd());

        QVERIFY2(script.Done(), qPrintable(QStringLiteral("stopped before step %1").arg(script.Next())));
        QVERIFY(locked);
        QCOMPARE(unitAfterThree, QStringLiteral("µm"));
        QVERIFY(selectedLast);
        // The deletion emptied the large value.
        QVERIFY(p.window.ValueText().isEmpty());
        const QStringList rows = Rows(p.main);
        QCOMPARE(rows.size(), 2);
        QVERIFY2(rows[0].contains(QStringLiteral("12.3")) && rows[1].contains(QStringLiteral("14.0")),
                 qPrintable(rows.join(QLatin1Char('|'))));
        QCOMPARE(answers.boxes.size(), std::size_t{1});
        QCOMPARE(answers.boxes[0].title, QStringLiteral("SAVE"));
        QCOMPARE(answers.boxes[0].text, QStringLiteral("Do you wish to save your measurements ?"));
        QVERIFY(answers.unexpected.isEmpty());
        QVERIFY(p.main.Workspace().Set().Modified);
        QVERIFY(!p.main.Locked());
        QVERIFY(p.window.isHidden());
        QVERIFY(!p.app.Session().Link().IsOpen());
        QVERIFY(p.main.DataSub()->isVisible());
    }

    // The data window's Delete key and its popup's Delete work while a run goes on: the
    // question as after a run, then the row goes, the statistics follow, and the run takes
    // the next reading behind it. Copy is held back in the popup meanwhile.
    void deleteDuringARun_data()
    {
        QTest::addColumn<bool>("popup");
        QTest::newRow("Delete key") << false;
        QTest::newRow("popup menu") << true;
    }
    void deleteDuringARun()
    {
        QFETCH(bool, popup);
        kalmio::test::PtyInstrument instrument;
        Program p(instrument.SlavePath());
        DialogAnswerer answers;
        answers.Box(QMessageBox::Yes);   // delete
        answers.Box(QMessageBox::No);    // save at the end
        bool copyHeldBack = false;
        Script script({
            {[&] { return p.window.isVisible(); },
             [&] { instrument.Send("      12.3 ym FE\r      14.0 ym FE\r         7 ym FE\r"); }},
            {[&] { return ShownRows(p.main) == 3; },
             [&] {
                 kalmio::gui::ReadingList* list = p.main.DataWindow()->stat1Mess();
                 list->setCurrentRow(0);
                 if (popup) {
                     emit list->customContextMenuRequested(list->visualRect(list->model()->index(0, 0)).center());
                     copyHeldBack = p.main.DataWindow()->mnuData()->isVisible() &&
                                    !p.main.DataWindow()->mnuCopy()->isEnabled() &&
                                    p.main.DataWindow()->mnuDelete()->isEnabled();
                     p.main.DataWindow()->mnuDelete()->trigger();
                     p.main.DataWindow()->mnuData()->hide();
                 } else {
                     // The key goes to the main window's data list (Online1 had the focus).
                     p.main.activateWindow();
                     QApplication::setActiveWindow(&p.main);
                     list->setFocus();
                     QTest::keyClick(list, Qt::Key_Delete);
                 }
             }},
            {[&] { return ShownRows(p.main) == 2 && answers.boxes.size() == 1; },
             [&] { instrument.Send("         9 ym FE\r"); }},
            {[&] { return ShownRows(p.main) == 3; }, [&] { QTest::mouseClick(p.window.Ende1, Qt::LeftButton); }},
        });
        p.main.MenuAction(QStringLiteral("mnuOnlineKora2Vantage"))->trigger();
        QVERIFY(WaitForCommandEnd());

        QVERIFY2(script.Done(), qPrintable(QStringLiteral("stopped before step %1").arg(script.Next())));
        if (popup) QVERIFY(copyHeldBack);
        QVERIFY(p.main.DataWindow()->mnuCopy()->isEnabled());
        QCOMPARE(Rows(p.main), (QStringList{QStringLiteral("1: 14.0 µm  FE"), QStringLiteral("2: 7.0 µm  FE"),
                                            QStringLiteral("3: 9.0 µm  FE")}));
        QCOMPARE(p.main.Workspace().Set().Statistics.n, 3);
        QVERIFY(QString::fromStdString(p.main.Workspace().Set().Statistics.MinText).contains(QStringLiteral("7.0")));
        QVERIFY(QString::fromStdString(p.main.Workspace().Set().Statistics.MaxText).contains(QStringLiteral("14.0")));
        QCOMPARE(answers.boxes.size(), std::size_t{2});
        QCOMPARE(answers.boxes[0].title, QStringLiteral("DELETE"));
        QCOMPARE(answers.boxes[0].text, QStringLiteral("Do you really wish to delete this measurement ?"));
        QCOMPARE(answers.boxes[1].title, QStringLiteral("SAVE"));
        QVERIFY(answers.unexpected.isEmpty());
        // The journal keeps the deletion: what it holds is what the window shows.
        const auto journal = kalmio::Journal::Read(p.app.Session().ProgramFolder());
        QVERIFY(journal);
        QCOMPARE(journal->Rows.size(), std::size_t{3});
        QVERIFY(kalmio::gui::From1252(journal->Rows[0]).endsWith(QStringLiteral(": 14.0 µm  FE")));
        p.main.Workspace().SetModified(false);
    }

    // END, closing Online1 and Escape each end a run; one without readings asks nothing
    // and leaves the data window empty.
    void eachWayToEnd_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("END") << 0;
        QTest::newRow("closing Online1") << 1;
        QTest::newRow("Escape") << 2;
        QTest::newRow("closing the main window") << 3;
    }
    void eachWayToEnd()
    {
        QFETCH(int, how);
        kalmio::test::PtyInstrument instrument;
        Program p(instrument.SlavePath());
        DialogAnswerer answers;
        Script script({{[&] { return p.window.isVisible(); },
                        [&] {
                            if (how == 0) QTest::mouseClick(p.window.Ende1, Qt::LeftButton);
                            if (how == 1) p.window.close();
                            if (how == 2) QTest::keyClick(&p.window, Qt::Key_Escape);
                            if (how == 3) p.main.close();
                        }}});
        p.main.MenuAction(QStringLiteral("mnuOnlineKora3FN"))->trigger();
        QVERIFY(WaitForCommandEnd());
        QVERIFY(script.Done());
        QVERIFY(answers.boxes.empty() && answers.unexpected.isEmpty());
        QVERIFY(p.main.Workspace().Set().Lines.empty());
        QVERIFY(p.window.isHidden());
        QVERIFY(!p.main.Locked());
        QVERIFY(!p.app.Session().Link().IsOpen());
        // The main window goes once the run has ended.
        if (how == 3) QTRY_VERIFY(!p.main.isVisible());
    }

    // The four buttons of the second toolbar start their entries; FLUXIO-3's small values
    // are left out and mT shows two decimals.
    void secondToolbarStartsTheRuns()
    {
        kalmio::test::PtyInstrument instrument;
        Program p(instrument.SlavePath());
        const QList<QAction*> buttons = p.main.Toolbar2()->actions();
        QCOMPARE(buttons.size(), 4);
        for (QAction* b : buttons) QVERIFY2(b->isEnabled(), qPrintable(b->text()));
        for (const char* item : {"mnuOnlineKora1", "mnuOnlineKora2Vantage", "mnuOnlineKora3FN", "mnuOnlineFN",
                                 "mnuDisplay", "mnuOnlineFluxio3"})
            QVERIFY2(p.main.MenuAction(QString::fromLatin1(item))->isEnabled(), item);

        DialogAnswerer answers;
        answers.Box(QMessageBox::No);
        QString shown, unit;
        Script script({
            {[&] { return p.window.isVisible(); }, [&] { instrument.Send("  0.05 mT\r  1.5 mT\r"); }},
            // The value and then its unit are shown: both there, the reading is on the screen.
            {[&] { return !p.window.ValueText().isEmpty() && !p.window.UnitText().isEmpty(); },
             [&] {
                 shown = p.window.ValueText();
                 unit = p.window.UnitText();
                 p.window.close();
             }},
        });
        p.main.Toolbar2_ButtonClick(4);
        QVERIFY(WaitForCommandEnd());
        QVERIFY(script.Done());
        QCOMPARE(shown, QStringLiteral("1.50"));
        QCOMPARE(unit, QStringLiteral("mT"));
        QCOMPARE(Rows(p.main).size(), 1);
        QVERIFY(!p.app.Session().Online.Fluxio3OnlineFlag);
        QVERIFY(!p.main.Locked());
        QVERIFY(p.main.Toolbar2()->isVisible());
    }

    // The KORA-2 QX: the probe question fixes the unit; a stable value becomes a reading
    // shown with its unit; help topic 240 while the run lasts, 230 after it.
    void displayRunAsksForTheProbe_data()
    {
        QTest::addColumn<bool>("p70");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("row");   // the data window keeps one decimal below 100
        QTest::newRow("P-70: mm") << true << QStringLiteral("12.34") << QStringLiteral("mm") << QStringLiteral("1: 12.3 mm");
        QTest::newRow("other probe: µm") << false << QStringLiteral("56.7") << QStringLiteral("µm")
                                         << QStringLiteral("1: 56.7 µm");
    }
    void displayRunAsksForTheProbe()
    {
        QFETCH(bool, p70);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        QFETCH(QString, row);
        kalmio::test::PtyInstrument instrument;
        PlayDisplay(instrument, {value.toStdString()}, p70 ? "mm" : "um");
        Program p(instrument.SlavePath());
        DialogAnswerer answers;
        answers.Box(p70 ? QMessageBox::Yes : QMessageBox::No);
        answers.Box(QMessageBox::No);
        QString shown, shownUnit;
        int topic = 0;
        Script script({{[&] { return !p.window.ValueText().isEmpty() && !p.window.UnitText().isEmpty(); },
                        [&] {
                            shown = p.window.ValueText();
                            shownUnit = p.window.UnitText();
                            topic = p.window.HelpTopic();
                            QTest::mouseClick(p.window.Ende1, Qt::LeftButton);
                        }}});
        p.main.MenuAction(QStringLiteral("mnuDisplay"))->trigger();
        QVERIFY(WaitForCommandEnd());
        QVERIFY2(script.Done(), qPrintable(answers.unexpected.join(QLatin1Char('|'))));
        QCOMPARE(shown, value);
        QCOMPARE(shownUnit, unit);
        QCOMPARE(topic, 240);
        QCOMPARE(p.window.HelpTopic(), 230);
        QCOMPARE(answers.boxes.size(), std::size_t{2});
        QCOMPARE(answers.boxes[0].title, QStringLiteral("PROBE"));
        QCOMPARE(answers.boxes[0].text, QStringLiteral("Is the probe P-70 connected to the KORA-2 instrument ?"));
        QCOMPARE(answers.boxes[1].title, QStringLiteral("SAVE"));
        const QStringList rows = Rows(p.main);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0], row);
        QVERIFY(!p.main.Locked());
        QVERIFY(p.window.isHidden());
        QVERIFY(!p.app.Session().Link().IsOpen());
    }

    // A KORA-2 QX that stops in the middle of a frame ends the run with a message.
    void displayStallEndsTheRun()
    {
        kalmio::test::PtyInstrument instrument;
        PlayDisplay(instrument, {"56.7"}, "um", 3);
        Program p(instrument.SlavePath());
        DialogAnswerer answers;
        answers.Box(QMessageBox::No);
        answers.Box(QMessageBox::Ok);
        p.main.MenuAction(QStringLiteral("mnuDisplay"))->trigger();
        QVERIFY(WaitForCommandEnd());
        QCOMPARE(answers.boxes.size(), std::size_t{2});
        QCOMPARE(answers.boxes[1].title, QStringLiteral("INSTRUMENT ERROR"));
        QCOMPARE(answers.boxes[1].text, QString::fromLatin1(kalmio::kFrameStalledText));
        QVERIFY(answers.unexpected.isEmpty());
        QVERIFY(p.main.Workspace().Set().Lines.empty());
        QVERIFY(!p.main.Locked());
        QVERIFY(p.window.isHidden());
    }

    // A port that cannot be opened is reported and no run starts.
    void portThatCannotBeOpened()
    {
        Program p("/nonexistent/ttyKALMIO");
        DialogAnswerer answers;
        answers.okOtherBoxes = true;
        bool shown = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] { shown = shown || p.window.isVisible(); });
        watch.start(1);
        p.main.MenuAction(QStringLiteral("mnuOnlineKora1"))->trigger();
        QVERIFY(WaitForCommandEnd());
        QCOMPARE(answers.boxes.size(), std::size_t{1});
        QVERIFY2(answers.boxes[0].text.contains(QStringLiteral("COM3")) ||
                     answers.boxes[0].text.contains(QStringLiteral("/nonexistent/ttyKALMIO")),
                 qPrintable(answers.boxes[0].text));
        QVERIFY(!shown);
        QVERIFY(!p.main.Locked());
        QVERIFY(p.main.Workspace().Set().Lines.empty());
    }
};

QTEST_MAIN(OnlineRunTest)
#include "online_run_test.moc"
