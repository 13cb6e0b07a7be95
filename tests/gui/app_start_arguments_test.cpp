// The window program's command line: --help and --version without a display, a faulty
// command line, and a measurement file named on it opened as File → Open opens it (with the
// save question first when unsaved readings are in the windows).

#include <QFile>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QtTest>

#include "app_test_support.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/StartArguments.h"

using kalmio::gui::ReadStartArguments;
using Kind = kalmio::gui::StartRequest::Kind;

// Each private slot is one test case; commandLine runs once per row that commandLine_data adds,
// and the other cases each build their own KalmioApplication in a temporary program folder.
class AppStartArgumentsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QuietPlatformMessages(); }

    // In each row, afterQt says whether the words are read once the window system is up. Without
    // it, help and version are already answered, but a file word still gives Run with no file, so
    // the file is taken only on the later reading.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("afterQt");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("file");
        QTest::newRow("nothing") << QStringList{} << true << int(Kind::Run) << QString();
        QTest::newRow("a file") << QStringList{"hull4.mes"} << true << int(Kind::Run) << "hull4.mes";
        QTest::newRow("help before the window system") << QStringList{"--help"} << false << int(Kind::Help) << QString();
        // -h still gives Help when a file comes before it, and the file is dropped.
        QTest::newRow("help after a file") << QStringList{"a.mes", "-h"} << false << int(Kind::Help) << QString();
        QTest::newRow("version") << QStringList{"--version"} << false << int(Kind::Version) << QString();
        QTest::newRow("files wait for the window system") << QStringList{"a.mes"} << false << int(Kind::Run) << QString();
        // After "--" every word is taken as a file name, even "--help" or a name that starts with
        // a dash.
        QTest::newRow("-- ends the options") << QStringList{"--", "--help"} << true << int(Kind::Run) << "--help";
        QTest::newRow("a file named -x after --") << QStringList{"--", "-x.mes"} << true << int(Kind::Run) << "-x.mes";
        QTest::newRow("unknown option") << QStringList{"--bogus"} << true << int(Kind::Usage) << QString();
        // A second file is a usage error, as is an unknown option.
        QTest::newRow("two files") << QStringList{"a.mes", "b.mes"} << true << int(Kind::Usage) << QString();
    }
    void commandLine()
    {
        QFETCH(QStringList, words);
        QFETCH(bool, afterQt);
        QFETCH(int, kind);
        QFETCH(QString, file);
        std::vector<std::string> argv;
        // Only the words go into argv, with no program name in front, so "hull4.mes" in the first
        // place comes back as the file.
        for (const QString& w : words) argv.push_back(w.toStdString());
        const kalmio::gui::StartRequest request = ReadStartArguments(argv, afterQt);
        QCOMPARE(int(request.What), kind);
        QCOMPARE(QString::fromStdString(request.File), file);
        // Every usage answer must carry a problem text to show.
        if (request.What == Kind::Usage) QVERIFY(!request.Problem.empty());
    }

    // `kalmio FILE.mes`: the readings are in the windows once the start is over, unmodified.
    void fileNamedAtStartIsOpened()
    {
        QTemporaryDir home;
        QString error;
        QVERIFY2(UseProgramFolder(home, &error), qPrintable(error));
        const QString file = home.filePath(QStringLiteral("named.mes"));
        WriteMes(file);
        KalmioApplication app;
        // OpenAfterStart is called before Begin and only names the file; QTRY_COMPARE then waits,
        // because the reading happens later in the event loop and must give the three readings
        // WriteMes wrote.
        app.Main().OpenAfterStart(file);
        app.Main().Begin(MDIMain::Options{false});
        QTRY_COMPARE(app.Main().Workspace().Set().Lines.size(), std::size_t(3));
        // Opening a file does not count as a change to the readings.
        QVERIFY(!app.Main().Workspace().Set().Modified);
        QVERIFY(app.Main().DataSub()->isVisible());
    }

    // A file that cannot be read: the message Open shows, and the program runs on.
    void missingFileIsReported()
    {
        QTemporaryDir home;
        QString error;
        QVERIFY2(UseProgramFolder(home, &error), qPrintable(error));
        DialogAnswerer answers;
        // The error box is answered OK from the queue; an unqueued box would be closed and
        // recorded as unexpected.
        answers.Box(QMessageBox::Ok);
        KalmioApplication app;
        app.Main().OpenAfterStart(home.filePath(QStringLiteral("gone.mes")));
        app.Main().Begin(MDIMain::Options{false});
        QTRY_COMPARE(int(answers.boxes.size()), 1);
        QVERIFY(answers.boxes.front().text.contains(QStringLiteral("gone.mes")));
        QVERIFY(app.Main().Workspace().Set().Lines.empty());
    }

private:
    static void WriteMes(const QString& path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Three empty lines, then three readings of 10.0, 12.0 and 14.0 with the micro sign as
        // byte 0xB5, all with CRLF endings.
        f.write("\r\n\r\n\r\n1: 10.0 \xB5m\r\n2: 12.0 \xB5m\r\n3: 14.0 \xB5m\r\n\r\n");
    }
};

QTEST_MAIN(AppStartArgumentsTest)
#include "app_start_arguments_test.moc"
