// The program on a real X server against kalmio-sim, driven by the keyboard as a user
// would: a KORA-2 Vantage transfer through the menu, then a transfer from a silent
// instrument ended by Escape while another application has the keyboard focus.
// Needs Xvfb, xdotool, xclip and xmessage; skipped where they are missing.
#include "XvfbScript.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class SerialXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void menuTransferAndEscapeFromAnotherApplication()
    {
        // Each of the five tools must be found on PATH; the first one missing skips the test.
        for (const char* tool : {"xvfb-run", "Xvfb", "xdotool", "xclip", "xmessage"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QLatin1String(tool))));
        // The program and the simulator are expected in the parent folder of the test binary's
        // folder.
        const QDir bin(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
        const QString program = bin.absoluteFilePath(QStringLiteral("kalmio"));
        const QString sim = bin.absoluteFilePath(QStringLiteral("kalmio-sim"));
        if (!QFileInfo(program).isExecutable() || !QFileInfo(sim).isExecutable())
            QSKIP("the program or the simulator is not built");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString home = dir.filePath(QStringLiteral("home"));
        QVERIFY(QDir().mkpath(home));
        {
            // Port.txt set to 3 makes the program use COM 3, which the script points at the
            // simulator's link and waits for in the window title. The inner scope closes the file
            // before the script runs.
            QFile port(home + QStringLiteral("/Port.txt"));
            QVERIFY(port.open(QIODevice::WriteOnly));
            port.write(" 3 \r\n");
        }
        // until_ok retries its condition up to 200 times at 0.1 s intervals, about 20 s in all.
        // Each wait exits with its own code from 9 to 17, so the exit code names the step that
        // failed. The first simulator sends 12 readings, which the program's clipboard must show.
        // The second simulator stays silent until Escape goes to xmessage, and its log must record
        // the port's open and close.
        const QString script = QStringLiteral(R"(
set -u
until_ok() { for i in $(seq 1 200); do if eval "$1"; then return 0; fi; sleep 0.1; done; echo "timed out: $1" >&2; return 1; }
clip() { xclip -o -selection clipboard 2>/dev/null; }
"$SIM" kora2-vantage --link "$OUT/ttyA" --count 12 --log "$OUT/sim1.log" & SIM1=$!
until_ok '[ -L "$OUT/ttyA" ]' || exit 9
QT_QPA_PLATFORM=xcb KALMIO_HOME="$HOME_DIR" KALMIO_COM3="$OUT/ttyA" "$PROGRAM" >"$OUT/program.log" 2>&1 &
PID=$!
until_ok 'xdotool search --name "Instrument connected to COM3" >/dev/null 2>&1' || exit 10
sleep 3.2
xdotool key alt+t; sleep 0.3; xdotool key c; sleep 0.3; xdotool key 2
until_ok 'clip | grep -q "12: "' || exit 11
clip >"$OUT/transfer.txt"
kill $SIM1; wait $SIM1
"$SIM" kora2-fn --link "$OUT/ttyA" --silent --log "$OUT/sim2.log" & SIM2=$!
until_ok '[ -L "$OUT/ttyA" ]' || exit 12
sleep 0.5
xdotool key alt+t; sleep 0.3; xdotool key c; sleep 0.3; xdotool key 5
# The readings of the first transfer are unsaved: the save question comes first; No gives them up.
until_ok 'xdotool search --onlyvisible --name "^SAVE$" >/dev/null 2>&1' || exit 17
sleep 0.3; xdotool key n
until_ok 'grep -q "^open" "$OUT/sim2.log"' || exit 13
xmessage -geometry +600+600 "another application" & XM=$!
until_ok 'xdotool search --name "^xmessage$" >/dev/null 2>&1' || exit 14
xdotool windowfocus --sync $(xdotool search --name "^xmessage$" | head -1)
sleep 0.3
xdotool key Escape
until_ok 'grep -q "^close" "$OUT/sim2.log"' || exit 15
# The empty set is reported (the chart windows may report it before the evaluation does).
until_ok 'xdotool search --onlyvisible --name "^(KALMIO|Data conversion error !)$" >/dev/null 2>&1' || exit 16
kill $XM $SIM2 $PID 2>/dev/null
exit 0
)");
        // The four values become the script's environment variables, and 120000 ms bounds the
        // whole script.
        const XvfbScriptResult run = RunXvfbScript(script, {{QStringLiteral("HOME_DIR"), home},
                                                             {QStringLiteral("PROGRAM"), program},
                                                             {QStringLiteral("SIM"), sim},
                                                             {QStringLiteral("OUT"), dir.path()}},
                                                   120000);
        // finished is false when the script ran past its bound.
        QVERIFY(run.finished);
        // The exit code is the until_ok step number, and errors carries the timed-out condition
        // echoed to stderr.
        QVERIFY2(run.exitCode == 0,
                 qPrintable(QStringLiteral("step %1 failed: %2").arg(run.exitCode).arg(run.errors)));
        QFile transfer(dir.filePath(QStringLiteral("transfer.txt")));
        QVERIFY(transfer.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(transfer.readAll());
        // The copied text must contain the count line of 12 and the first reading in µm.
        QVERIFY2(text.contains(QStringLiteral("No:        12\r\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1: 81.3 µm  FE\r\n")), qPrintable(text));
    }
};

// The test process shows no widgets of its own; the program under test runs as a separate process
// on the Xvfb display.
QTEST_GUILESS_MAIN(SerialXvfbTest)
#include "serial_xvfb_test.moc"
