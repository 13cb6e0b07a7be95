// The program on a real X server, driven by the keyboard alone as an inspector would:
// Alt+F, Open, a typed path, Enter; the header form through its menu; End.
// Needs Xvfb, xdotool and xclip; skipped where they are missing.
#include "XvfbScript.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Has one slot, which drives the built program in a child process on a virtual X server and then
// checks the clipboard snapshots and files that the script leaves in the temporary folder.
class AppKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Skips unless the tools and the program exist, writes a three-reading measurement file, runs
    // a key-by-key shell script, then checks what the program put on the clipboard and created in
    // its home folder.
    void openHeaderFormAndEndByKeyboard()
    {
        // Each tool is looked up on PATH, and any one missing skips the test rather than failing
        // it, so machines without an X stack still pass.
        for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "xclip"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        // The program is looked for one directory above the test binary; a missing or
        // non-executable file is a skip, not a failure.
        const QString program = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../kalmio"));
        if (!QFileInfo(program).isExecutable()) QSKIP("the program is not built");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The home folder is not created here; it is passed to the program as KALMIO_HOME, and the
        // final check expects the program to have created Port.txt in it.
        const QString home = dir.filePath(QStringLiteral("home"));
        const QString mes = dir.filePath(QStringLiteral("run1.mes"));
        {
            QFile f(mes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Three blank CRLF lines, the numbered readings, then one more blank line, the same
            // layout MesFile builds in the main-window test; leaving the block closes the file
            // before the script runs.
            f.write("\r\n\r\n\r\n1: 10.0 \xB5m\r\n2: 12.0 \xB5m\r\n3: 14.0 \xB5m\r\n\r\n");
        }
        // Every step waits for what the user would see before the next key.
        const QString script = QStringLiteral(R"(
set -u
until_ok() { for i in $(seq 1 200); do if eval "$1"; then return 0; fi; sleep 0.1; done; echo "timed out: $1" >&2; return 1; }
clip() { xclip -o -selection clipboard 2>/dev/null; }
QT_QPA_PLATFORM=xcb KALMIO_HOME="$HOME_DIR" "$PROGRAM" >"$OUT/program.log" 2>&1 &
PID=$!
until_ok 'xdotool search --name "Instrument connected to COM1" >/dev/null 2>&1' || exit 10
sleep 3.2
xdotool key alt+f; sleep 0.3; xdotool key o
until_ok 'xdotool search --name "^Open$" >/dev/null 2>&1' || exit 11
sleep 0.3
xdotool type --delay 5 "$MES"; xdotool key Return
until_ok 'clip | grep -q "3: 14.0"' || exit 12
clip >"$OUT/open.txt"
sleep 0.5
xdotool key alt+f; sleep 0.3; xdotool key f
until_ok 'xdotool search --onlyvisible --name "^Form input$" >/dev/null 2>&1' || exit 13
sleep 0.3
xdotool type --delay 5 "ACME"; xdotool key Return
until_ok 'clip | grep -q "Customer :ACME"' || exit 14
clip >"$OUT/header.txt"
sleep 0.5
xdotool key alt+f; sleep 0.3; xdotool key e
sleep 1; xdotool key n
for i in $(seq 1 100); do kill -0 $PID 2>/dev/null || exit 0; sleep 0.1; done
kill $PID; exit 15
)");
        // Each pair becomes an environment variable of the script, with 90000 ms for the whole
        // run; exit codes 10 to 15 name the step that timed out, and 0 means the program ended by
        // itself after End and the key n.
        const XvfbScriptResult run = RunXvfbScript(script, {{QStringLiteral("HOME_DIR"), home},
                                                             {QStringLiteral("PROGRAM"), program},
                                                             {QStringLiteral("MES"), mes},
                                                             {QStringLiteral("OUT"), dir.path()}},
                                                   90000);
        // The script must have run to an end and returned 0; otherwise the message carries the
        // exit code, which identifies the step, and the collected errors.
        QVERIFY(run.finished);
        QVERIFY2(run.exitCode == 0,
                 qPrintable(QStringLiteral("step %1 failed: %2").arg(run.exitCode).arg(run.errors)));

        // A missing snapshot reads as an empty string, so the checks below fail instead of
        // stopping on a file error.
        auto read = [&](const char* name) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const QString opened = read("open.txt");
        // From the readings 10, 12 and 14 the evaluation shows a count of 3 and a minimum of
        // 10.00, with CRLF line ends; the readings close the text, followed by two extra CRLFs.
        QVERIFY2(opened.contains(QStringLiteral("No:        3\r\nMin:       10.00 µm\r\n")), qPrintable(opened));
        QVERIFY(opened.endsWith(QStringLiteral("1: 10.0 µm\r\n2: 12.0 µm\r\n3: 14.0 µm\r\n\r\n\r\n")));
        // The header snapshot is taken after "ACME" is typed into the form's first field and Enter
        // is pressed, so its first line is the customer line.
        QVERIFY(read("header.txt").startsWith(QStringLiteral("Customer :ACME\r\n")));
        QVERIFY(QFileInfo(home + QStringLiteral("/Port.txt")).isFile());
    }
};

// The test process itself needs no widgets; the whole GUI runs in the child program.
QTEST_GUILESS_MAIN(AppKeyboardTest)
#include "app_keyboard_test.moc"
