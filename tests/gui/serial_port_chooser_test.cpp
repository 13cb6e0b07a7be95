// "Select interface": the port chooser while pseudo-terminals are plugged in and out under
// KALMIO_COM<n> links, driven as a user would while it stays open.

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <pty.h>
#include <unistd.h>

#include "FileText.h"
#include "app_test_support.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/serial/ComboPort1.h"

namespace fs = std::filesystem;

namespace {

// A pseudo-terminal that shows up as COM n while plugged in: a link to its slave side.
class Adapter {
public:
    // openpty makes a master and slave pair. Only the slave's name is kept and its descriptor is
    // closed at once. The master stays open for the adapter's lifetime, so the slave device named
    // by the link keeps existing.
    explicit Adapter(fs::path link) : link_(std::move(link))
    {
        int slave = -1;
        openpty(&master_, &slave, nullptr, nullptr, nullptr);
        slavePath_ = ttyname(slave);
        close(slave);
    }
    // The link is removed before the master closes, so the port vanishes from the chooser's view
    // before its device does.
    ~Adapter()
    {
        Unplug();
        close(master_);
    }
    // std::filesystem::create_symlink throws if the link already exists, so Plug must not be
    // called twice without an Unplug between.
    void Plug() { fs::create_symlink(slavePath_, link_); }
    // The error_code overload does not throw when the link is absent, so the destructor can call
    // Unplug after a test already unplugged it.
    void Unplug()
    {
        std::error_code ec;
        fs::remove(link_, ec);
    }
    const std::string& SlavePath() const { return slavePath_; }

private:
    fs::path link_;
    int master_ = -1;
    std::string slavePath_;
};

// Steps run one after the other while the chooser is open (its scans run on the command
// thread): each waits until its condition holds (polled every 10 ms), then acts. A step that waits longer than 5 s fails
// the script, and the chooser is closed.
class Script : public QObject {
public:
    // The what text only names the step in the timeout message. ready is polled until it returns
    // true, and act then runs exactly once.
    struct Step {
        QString what;
        std::function<bool()> ready;
        std::function<void()> act;
    };
    // Polling starts here, so the script must be built before the menu item fires; its 10 ms timer
    // then runs inside the event loop that WaitForCommandEnd spins.
    explicit Script(std::vector<Step> steps) : steps_(std::move(steps))
    {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(10);
        clock_.start();
    }
    QString failure;
    bool Done() const { return next_ == steps_.size(); }

private:
    // If the current step is not ready, the poll returns silently for up to 5000 ms. After that it
    // records the failure, stops the timer and closes the chooser so the command can end and
    // RunChooser can report.
    void Poll()
    {
        if (Done()) return timer_.stop();
        Step& step = steps_[next_];
        if (!step.ready()) {
            if (clock_.elapsed() < 5000) return;
            failure = QStringLiteral("timed out waiting: ") + step.what;
            timer_.stop();
            if (auto* chooser = Chooser()) chooser->close();
            return;
        }
        // The index advances and the clock restarts before act runs. If act closes the chooser or
        // fails a check partway, the step still counts as done, and the next step's 5 s are
        // measured from here.
        ++next_;
        clock_.restart();
        step.act();
    }

public:
    // This returns the first visible top-level chooser, or nullptr once it has closed. RunChooser
    // uses the null result to confirm the chooser is gone.
    static ComboPort1* Chooser()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* c = qobject_cast<ComboPort1*>(w); c && c->isVisible()) return c;
        return nullptr;
    }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
};

// The entries' texts are returned in combo order, for comparison against whole lists such as COM
// 4, COM 9.
QStringList Entries(ComboPort1* c)
{
    QStringList texts;
    for (int i = 0; i < c->ComboPort->count(); ++i) texts << c->ComboPort->itemText(i);
    return texts;
}

// A scan is taken as finished when the PortText label is visible. The check is null-safe, so it
// simply stays false until the chooser appears.
bool Scanned(ComboPort1* c) { return c && c->PortText->isVisible(); }

}  // namespace

class SerialPortChooserTest : public QObject {
    Q_OBJECT
    QTemporaryDir home_;
    QTemporaryDir ports_;
    std::unique_ptr<KalmioApplication> app_;

    // COM n maps to a link named com<n> in the test's ports folder; initTestCase points
    // KALMIO_COM<n> at these links.
    fs::path Link(int n) const { return fs::path(ports_.path().toStdString()) / ("com" + std::to_string(n)); }
    fs::path PortFile() const { return fs::path(home_.path().toStdString()) / "Port.txt"; }
    MDIMain& Main() { return app_->Main(); }

    // Runs "Select interface" with `steps` acting while the chooser is open.
    QString RunChooser(std::vector<Script::Step> steps)
    {
        // The checks run in order: a script failure is reported first, then a chooser that closed
        // before every step ran, then a chooser still open after its command ended.
        Script script(std::move(steps));
        QAction* item = Main().MenuAction(QStringLiteral("mnuInterface1"));
        if (!item || !item->isEnabled()) return QStringLiteral("Select interface is not enabled");
        item->trigger();
        if (!WaitForCommandEnd()) return QStringLiteral("the chooser's command did not end");
        if (!script.failure.isEmpty()) return script.failure;
        if (!script.Done()) return QStringLiteral("the chooser ended before the script");
        if (Script::Chooser()) return QStringLiteral("the chooser is still shown");
        return {};
    }

private slots:
    void initTestCase()
    {
        QuietPlatformMessages();
        QString error;
        QVERIFY2(UseProgramFolder(home_, &error), qPrintable(error));
        // Every COM number points into the test folder, so the machine's own ports stay out.
        for (int n = 1; n <= 16; ++n)
            qputenv(("KALMIO_COM" + std::to_string(n)).c_str(), QByteArray::fromStdString(Link(n).string()));
    }

    void init()
    {
        // Every test starts from Port.txt holding 2, which the title check below confirms; later
        // tests compare the file's bytes against this.
        kalmio::test::WriteAll(PortFile(), " 2 \r\n");
        app_ = std::make_unique<KalmioApplication>();
        Main().Begin(MDIMain::Options{false});
        QCOMPARE(Main().windowTitle(), QStringLiteral(" KALMIO version V17.2.0 / Instrument connected to COM2"));
    }
    // The application is destroyed after each test, so init builds a fresh one that rereads
    // Port.txt.
    void cleanup() { app_.reset(); }

    // COM 4 is present at the first scan but is not picked. COM 9, plugged in while the chooser is
    // open, is picked and shown. Enter then stores " 9 \r\n" and moves the link to port 9.
    void pluggedInPortIsOfferedAndStoredOnEnter()
    {
        Adapter a(Link(4)), b(Link(9));
        a.Plug();
        QElapsedTimer plugged;
        qint64 latency = -1;
        const QString failure = RunChooser({
            {"first scan", [] { return Scanned(Script::Chooser()); },
             [&] {
                 ComboPort1* c = Script::Chooser();
                 QCOMPARE(c->windowTitle(), QStringLiteral("USB+Serial Port Connection"));
                 QCOMPARE(Entries(c), QStringList{QStringLiteral("COM 4")});
                 QCOMPARE(c->PortText->text(), QString());
                 QVERIFY(c->OK1->isDefault());
                 QVERIFY(c->PortDetails->text().contains(QString::fromStdString(a.SlavePath())));
                 // Nothing else starts while the chooser runs.
                 QVERIFY(Main().Session().Guard().Running());
                 // The timer starts right after plugging in, so the logged latency covers the
                 // chooser's rescan up to the moment COM 9 appears in PortText.
                 b.Plug();
                 plugged.start();
             }},
            {"COM 9 shown", [] { return Script::Chooser()->PortText->text() == QStringLiteral("COM 9"); },
             [&] {
                 latency = plugged.elapsed();
                 ComboPort1* c = Script::Chooser();
                 QCOMPARE(Entries(c), (QStringList{QStringLiteral("COM 4"), QStringLiteral("COM 9")}));
                 QCOMPARE(c->ComboPort->currentText(), QStringLiteral("COM 9"));
                 QVERIFY(c->PortDetails->text().contains(QString::fromStdString(b.SlavePath())));
                 QTest::keyClick(c->ComboPort, Qt::Key_Return);
             }},
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        qInfo("from plugging in to the entry shown: %lld ms", latency);
        QCOMPARE(kalmio::test::ReadAll(PortFile()), std::string(" 9 \r\n"));
        QCOMPARE(Main().ComPortNumber(), 9);
        QCOMPARE(Main().Session().Link().Port(), 9);
        QCOMPARE(Main().windowTitle(), QStringLiteral(" KALMIO version V17.2.0 / Instrument connected to COM9"));
        QVERIFY(!Main().Session().Guard().Running());
    }

    // Down picks COM 6, which is then unplugged. The pick clears, and O.K. with nothing picked
    // leaves Port.txt, the port number and the title on COM 2.
    void pickedPortUnpluggedLeavesThePreviousPort()
    {
        Adapter a(Link(4)), b(Link(6));
        a.Plug();
        b.Plug();
        const QString failure = RunChooser({
            {"first scan", [] { return Scanned(Script::Chooser()); },
             [&] {
                 ComboPort1* c = Script::Chooser();
                 QCOMPARE(Entries(c), (QStringList{QStringLiteral("COM 4"), QStringLiteral("COM 6")}));
                 QTest::keyClick(c->ComboPort, Qt::Key_Down);
                 QCOMPARE(c->PortText->text(), QStringLiteral("COM 6"));
                 b.Unplug();
             }},
            {"COM 6 gone", [] { return Entries(Script::Chooser()).size() == 1; },
             [&] {
                 ComboPort1* c = Script::Chooser();
                 QCOMPARE(Entries(c), QStringList{QStringLiteral("COM 4")});
                 QCOMPARE(c->PortText->text(), QString());
                 // Tab to O.K. and press it.
                 QTest::keyClick(c->ComboPort, Qt::Key_Tab);
                 QVERIFY(c->OK1->hasFocus());
                 QTest::keyClick(c->OK1, Qt::Key_Space);
             }},
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(kalmio::test::ReadAll(PortFile()), std::string(" 2 \r\n"));
        QCOMPARE(Main().ComPortNumber(), 2);
        QCOMPARE(Main().windowTitle(), QStringLiteral(" KALMIO version V17.2.0 / Instrument connected to COM2"));
    }

    // The file is written without the space before CR LF. The later byte-for-byte comparison then
    // proves that closing the chooser did not rewrite it.
    void closingByTheFrameKeepsThePort()
    {
        kalmio::test::WriteAll(PortFile(), " 2\r\n");   // not rewritten: the bytes stay
        Adapter a(Link(5));
        const QString failure = RunChooser({
            {"first scan, nothing found", [] { return Scanned(Script::Chooser()); },
             [&] {
                 ComboPort1* c = Script::Chooser();
                 QVERIFY(Entries(c).isEmpty());
                 QCOMPARE(c->PortText->text(), QString());
                 // COM 5 is plugged in only after a scan that found nothing, so the chooser must
                 // pick it up on a later scan before the frame close.
                 a.Plug();
             }},
            {"COM 5 shown", [] { return Script::Chooser()->PortText->text() == QStringLiteral("COM 5"); },
             [] { Script::Chooser()->close(); }},
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(kalmio::test::ReadAll(PortFile()), std::string(" 2\r\n"));
        QCOMPARE(Main().ComPortNumber(), 2);
        QCOMPARE(Main().Session().Link().Port(), 2);
        QCOMPARE(Main().windowTitle(), QStringLiteral(" KALMIO version V17.2.0 / Instrument connected to COM2"));

        // Escape closes it the same way.
        const QString again = RunChooser({
            {"first scan", [] { return Scanned(Script::Chooser()); },
             [] {
                 ComboPort1* c = Script::Chooser();
                 // An entry is selected before Escape, to show that Escape drops a selection just
                 // as the frame close does.
                 c->ComboPort->setCurrentIndex(0);
                 QTest::keyClick(c->ComboPort, Qt::Key_Escape);
             }},
        });
        QVERIFY2(again.isEmpty(), qPrintable(again));
        QCOMPARE(Main().ComPortNumber(), 2);
    }

    // Picking COM 7 and then closing the main window must end the chooser without storing the
    // pick. The script sees no failure, the main window hides, and Port.txt still holds 2.
    void closingTheMainWindowEndsTheChooserFirst()
    {
        Adapter a(Link(7));
        a.Plug();
        const QString failure = RunChooser({
            {"first scan", [] { return Scanned(Script::Chooser()); },
             [&] {
                 // The activated signal is emitted directly, as a user picking entry 0 would,
                 // which fills PortText without any key press.
                 Script::Chooser()->ComboPort->activated(0);
                 QCOMPARE(Script::Chooser()->PortText->text(), QStringLiteral("COM 7"));
                 Main().close();
             }},
        });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_VERIFY(!Main().isVisible());
        QCOMPARE(kalmio::test::ReadAll(PortFile()), std::string(" 2 \r\n"));
        QCOMPARE(Main().ComPortNumber(), 2);
    }
};

QTEST_MAIN(SerialPortChooserTest)
#include "serial_port_chooser_test.moc"
