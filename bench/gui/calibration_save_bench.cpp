// The calibration save ("&1 Save calibration data from KORA-2 QX") against kalmio-sim's
// KORA-2 QX on a pseudo-terminal, paced at its 9600 baud: the window program (from the menu
// click to the end of the command, the dialog's OK and the file dialog answered at once) and,
// for comparison in the same conditions, kalmio-cli calibration save. One iteration is one
// whole save; its wall time in seconds is the iteration's time (manual time).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "Process.h"
#include "core/ProgramFolder.h"
#include "core/serial/PortFile.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"
#include "gui/calibration/frmKoraCal1.h"

namespace {

#if defined(KALMIO_CLI_PATH) && defined(KALMIO_SIM_PATH)

// kalmio-sim's KORA-2 QX on `link`, at the pace of its line.
class Simulator {
public:
    explicit Simulator(const QString& link) : sim_(SimCommand(link))
    {
        sim_.WaitUntil([&] { return QFile::exists(link); }, 10000);
    }
    ~Simulator()
    {
        sim_.Signal(SIGTERM);
        sim_.Wait(5000);
    }

private:
    static kalmio::test::Command SimCommand(const QString& link)
    {
        kalmio::test::Command command({KALMIO_SIM_PATH, "kora2-qx", "--link", link.toStdString(), "--log", "/dev/null"});
        command.out = kalmio::test::Stream::Null();
        command.err = kalmio::test::Stream::Inherit();
        return command;
    }
    kalmio::test::Process sim_;
};

struct Folder {
    QTemporaryDir home;
    QString link = home.filePath(QStringLiteral("ttyQX"));
    Folder()
    {
        qputenv("KALMIO_HOME", QFile::encodeName(home.path()));
        qputenv("KALMIO_COM3", QFile::encodeName(link));
        kalmio::gui::SetUpProgramFolder(kalmio::ProgramFolder(), nullptr);
        QFile port(home.filePath(QStringLiteral("Port.txt")));
        if (port.open(QIODevice::WriteOnly)) port.write(QByteArray::fromStdString(kalmio::PortFileText(3)));
    }
};

void BM_CalibrationSaveCommandLine(benchmark::State& state)
{
    Folder folder;
    for (auto _ : state) {
        Simulator sim(folder.link);
        kalmio::test::Command cli({KALMIO_CLI_PATH, "calibration", "save",
                                   folder.home.filePath(QStringLiteral("cli.cal")).toStdString(), "--master", "M",
                                   "--number", "1", "--port", "3"});
        cli.timeoutMs = 60000;
        QElapsedTimer clock;
        clock.start();
        const kalmio::test::ProcessResult ended = kalmio::test::Run(std::move(cli));
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (!ended.Exited(0)) {
            state.SkipWithError("kalmio-cli calibration save failed");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
    }
}
BENCHMARK(BM_CalibrationSaveCommandLine)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CalibrationSaveWindowProgram(benchmark::State& state)
{
    Folder folder;
    const QString file = folder.home.filePath(QStringLiteral("window.cal"));
    for (auto _ : state) {
        Simulator sim(folder.link);
        QFile::remove(file);
        KalmioApplication program;
        MDIMain& main = program.Main();
        main.Begin(MDIMain::Options{false});
        auto* dialog = main.findChild<frmKoraCal1*>();
        // The dialog's OK as soon as it waits; the file dialog answered as soon as it shows.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (dialog->AwaitingSaveAnswer()) dialog->OKButton1->click();
            if (auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); files && files->isVisible()) {
                files->selectFile(file);
                QMetaObject::invokeMethod(files, "accept");
            }
        });
        answer.start(1);
        QEventLoop untilEnded;
        QObject::connect(&program.Commands(), &kalmio::gui::CommandThread::Idle, &untilEnded, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        main.MenuAction(QStringLiteral("mnuCalMem"))->trigger();
        if (program.Commands().Busy()) untilEnded.exec();
        const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (!QFile::exists(file)) {
            state.SkipWithError("the window program wrote no .cal file");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["seconds"] = seconds;
        main.Workspace().SetModified(false);
    }
}
BENCHMARK(BM_CalibrationSaveWindowProgram)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

#endif

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
