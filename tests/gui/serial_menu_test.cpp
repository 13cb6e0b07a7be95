// The "Data-&Transfer from.." entries of the main window, each run against an instrument
// played on a pseudo-terminal.

#include <QAction>
#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "PtyInstrument.h"
#include "app_test_support.h"
#include "core/ProgramFolder.h"
#include "core/serial/InstrumentFamily.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"
#include "gui/serial/Start1.h"
#include "sim/InstrumentModel.h"

namespace {


// The instrument of family `f`, played by its simulator model (unpaced) with a three-line
// printout.
void PlayInstrument(kalmio::test::PtyInstrument& pty, const kalmio::InstrumentFamily& f)
{
    // Families whose Id contains "qx" print their readings in "mm" and all others in "ym". The
    // last check compares the set's MillimetreMode with the family's own flag, so both units get
    // exercised across the rows.
    const std::string unit = f.Id.find("qx") != std::string_view::npos ? "mm" : "ym";
    const std::string printout = "HOLTAR-SENSOR\r\nDate : 12.05.26\r\n   1:      0.82 " + unit +
                                 " FE\r\n   2:      0.91 " + unit + " FE\r\n   3:      1.25 " + unit +
                                 " FE\r\nEnd\r\n";
    kalmio::sim::ModelOptions options;
    options.paced = false;
    auto model = std::make_shared<kalmio::sim::InstrumentModel>(f, printout, options);
    model->Open(0);
    // The callback gets what the program has sent and the elapsed milliseconds. Non-empty input
    // goes to the model first, and whatever the model has to send at that moment is returned. The
    // lambda holds the model through a shared_ptr, so the model lives as long as the playing
    // callback.
    pty.Play([model](const std::string& received, long ms) {
        if (!received.empty()) model->Receive(received, ms);
        return model->Output(ms);
    });
}

}  // namespace

class SerialMenuTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error, 3), qPrintable(error));
    }

    // There is one row per instrument family, tagged with its Id. The only value the row carries
    // is the menu item name, and the test function looks the family up again from it.
    void everyEntryTransfersAndShowsTheResult_data()
    {
        QTest::addColumn<QString>("item");
        for (const auto& f : kalmio::InstrumentFamilies())
            QTest::newRow(std::string(f.Id).c_str()) << QString::fromLatin1(f.MenuItem.data(), int(f.MenuItem.size()));
    }
    void everyEntryTransfersAndShowsTheResult()
    {
        QFETCH(QString, item);
        const kalmio::InstrumentFamily& f = *kalmio::FindInstrumentFamily(item.toStdString());
        kalmio::test::PtyInstrument instrument;
        PlayInstrument(instrument, f);
        // The variable is set before the application is constructed, so the program's COM 3 names
        // this pseudo-terminal's slave side.
        qputenv("KALMIO_COM3", QByteArray::fromStdString(instrument.SlavePath()));
        KalmioApplication app;
        MDIMain& main = app.Main();
        main.Begin(MDIMain::Options{false});
        QAction* entry = main.MenuAction(item);
        QVERIFY(entry && entry->isEnabled());
        entry->trigger();
        QVERIFY(WaitForCommandEnd());
        // Three readings come from the three numbered lines of the played printout.
        QCOMPARE(main.Workspace().Set().Lines.size(), std::size_t{3});
        QVERIFY(!main.Locked());
        QVERIFY(main.DataSub()->isVisible());
        QVERIFY(main.TransferWindow()->isHidden());
        // A finished transfer leaves the window unlocked, the data window shown, the transfer
        // window hidden and the serial link closed.
        QVERIFY(!app.Session().Link().IsOpen());
        QCOMPARE(main.Workspace().Set().MillimetreMode, f.MillimetreMode);
    }
};

QTEST_MAIN(SerialMenuTest)
#include "serial_menu_test.moc"
