// The result windows while a procedure runs on the command thread: a long data list is
// rebuilt in parts (while hidden) with the window thread's other events in between, and is
// whole before the procedure goes on; showing the windows does not build an untouched list
// again.

#include <QAction>
#include "gui/data/ReadingList.h"
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <string>

#include "app_test_support.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/WindowThreadSeams.h"
#include "gui/data/stat1.h"

namespace {

// Builds an instrument printout: a header line, then line i holding the value 10 + i % 50 with
// ".5" after it, so reading 1 is 11.5 and reading 50 is 10.5.
std::string Printout(int readings)
{
    std::string text = "HOLTAR-SENSOR\r\n";
    for (int i = 1; i <= readings; ++i) text += "  " + std::to_string(i) + ":     " + std::to_string(10 + i % 50) + ".5 ym FE\r\n";
    return text;
}

}  // namespace

class AppViewsDuringCommandTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
    }

    void aLongListIsWholeBeforeTheProcedureGoesOn()
    {
        // The count is large enough that the list is built in several parts, which partSeen has to
        // catch.
        constexpr int kReadings = 50000;
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        main.show();
        kalmio::gui::ReadingList* list = main.DataWindow()->stat1Mess();
        // The window thread looks at the list whenever it gets a turn.
        bool partSeen = false;
        // With a zero interval the timer fires each time the window thread is free, so seeing a
        // count between 0 and kReadings proves that other events ran while the list was only part
        // built.
        QTimer watch;
        connect(&watch, &QTimer::timeout, [&] {
            if (list->count() > 0 && list->count() < kReadings) partSeen = true;
        });
        watch.start(0);
        const std::string printout = Printout(kReadings);
        int rowsWhenEvaluated = -1;
        QString lastRow;
        QVERIFY(main.StartThreadCommand({"evaluation", false}, [&] {
            main.Workspace().SetTransferText(printout);
            main.Workspace().Auswerten();
            // Both values are taken through Shown right after Auswerten, inside the command; they
            // are compared with kReadings below to show the list was whole before the procedure
            // went on.
            rowsWhenEvaluated = kalmio::gui::Shown([&] { return list->count(); });
            lastRow = kalmio::gui::Shown([&] { return list->RowText(list->count() - 1); });
        }));
        QVERIFY(WaitForCommandEnd());
        QCOMPARE(rowsWhenEvaluated, kReadings);
        // For reading 50000 the value is 10 + 0 = 10, so the row reads "50000: 10.5 µm  FE": the
        // printout's "ym" is shown as µm, with two spaces before FE.
        QCOMPARE(lastRow, QStringLiteral("%1: %2.5 \u00B5m  FE").arg(kReadings).arg(10 + kReadings % 50));
        QVERIFY(partSeen);
        QVERIFY(main.DataSub()->isVisible());
        QVERIFY(!list->HasSelection());
        QVERIFY(!main.Locked());
        // Clears the modified mark before app is destroyed at the end of the case.
        main.Workspace().SetModified(false);
    }

    void showingTheWindowsBuildsOnlyATouchedListAgain_data()
    {
        QTest::addColumn<QString>("touch");
        QTest::newRow("untouched") << QString();
        QTest::newRow("row selected") << QStringLiteral("select");
        QTest::newRow("scrolled") << QStringLiteral("scroll");
        QTest::newRow("row restyled") << QStringLiteral("style");
    }
    void showingTheWindowsBuildsOnlyATouchedListAgain()
    {
        QFETCH(QString, touch);
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        main.show();
        main.Workspace().SetTransferText(Printout(400));
        main.Workspace().Auswerten();
        kalmio::gui::ReadingList* list = main.DataWindow()->stat1Mess();
        QCOMPARE(list->count(), 400);
        // Waits until layout has given the list a scroll range, so the "scrolled" row really moves
        // it.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 0);
        if (touch == QLatin1String("select")) list->setCurrentRow(7);
        if (touch == QLatin1String("scroll")) list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        if (touch == QLatin1String("style")) list->model()->setData(list->model()->index(3, 0), QBrush(Qt::red), Qt::ForegroundRole);

        // The position is taken after the touch; it must stay the same whether or not the list is
        // rebuilt.
        const int scrolled = list->verticalScrollBar()->value();

        // Inserted rows on the model are the sign of a rebuild.
        QSignalSpy rebuilt(list->model(), &QAbstractItemModel::rowsInserted);
        main.Open_Form();
        // Scrolling alone is no change: Sync keeps it.
        QCOMPARE(rebuilt.count(), touch.isEmpty() || touch == QLatin1String("scroll") ? 0 : 1);
        // Either way the list shows what a fresh Sync shows.
        QCOMPARE(list->count(), 400);
        QCOMPARE(list->currentRow(), -1);
        QVERIFY(!list->HasSelection());
        QCOMPARE(list->verticalScrollBar()->value(), scrolled);
        // The red foreground set on row 3 is gone, because the rebuild drops it.
        QVERIFY(!list->model()->index(3, 0).data(Qt::ForegroundRole).isValid());
        main.Workspace().SetModified(false);
    }
};

QTEST_MAIN(AppViewsDuringCommandTest)
#include "app_views_during_command_test.moc"
