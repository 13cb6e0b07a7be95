// The port chooser left open: CPU time of the whole program over 10 s of rescans (they run
// on the command thread), the cost of one scan, and the time from a port appearing to its
// entry being shown.
// Two pseudo-terminals are linked in as COM 3 and COM 9; the other numbers point at absent
// paths (KALMIO_PORTS_BENCH_SYSTEM=1 keeps the machine's own table instead).
#include <benchmark/benchmark.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "core/ProgramFolder.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"
#include "gui/serial/ComboPort1.h"

namespace {

namespace fs = std::filesystem;

fs::path g_ports;

double ProcessCpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Pty {
    int master = -1;
    std::string slave;
    Pty()
    {
        int s = -1;
        openpty(&master, &s, nullptr, nullptr, nullptr);
        slave = ttyname(s);
        close(s);
    }
    ~Pty() { close(master); }
};

ComboPort1* OpenChooser()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<ComboPort1*>(w); c && c->isVisible()) return c;
    return nullptr;
}

// Lets the window thread run until the command started last has ended (nothing polls).
void WaitForCommandEnd(KalmioApplication& app)
{
    if (!app.Commands().Busy()) return;
    QEventLoop loop;
    QObject::connect(&app.Commands(), &kalmio::gui::CommandThread::Idle, &loop, &QEventLoop::quit);
    loop.exec();
}

// "Select interface" left open for 10 s, then closed; CPU time of the process meanwhile.
void BM_ChooserOpen10s(benchmark::State& state)
{
    KalmioApplication app;
    app.Main().Begin(MDIMain::Options{false});
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QTimer::singleShot(10000, [] {
            if (ComboPort1* c = OpenChooser()) c->close();
        });
        app.Main().MenuAction(QStringLiteral("mnuInterface1"))->trigger();
        WaitForCommandEnd(app);
        state.SetIterationTime(wall.elapsed() / 1000.0);
        state.counters["cpu_s"] = ProcessCpuSeconds() - before;
    }
}
BENCHMARK(BM_ChooserOpen10s)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// One scan of COM 1..16, as the chooser's procedure makes it every 500 ms.
void BM_Rescan(benchmark::State& state)
{
    PortSurveyor surveyor;
    for (auto _ : state) benchmark::DoNotOptimize(surveyor.Survey());
}
BENCHMARK(BM_Rescan)->Unit(benchmark::kMicrosecond);

// From a link appearing (COM 12) to "COM 12" in PortText, while the chooser is open.
void BM_PlugToShown(benchmark::State& state)
{
    Pty pty;
    const fs::path link = g_ports / "com12";
    KalmioApplication app;
    app.Main().Begin(MDIMain::Options{false});
    QElapsedTimer since;
    for (auto _ : state) {
        std::error_code ec;
        fs::remove(link, ec);
        double seconds = -1;
        QTimer plug;
        plug.setSingleShot(true);
        QObject::connect(&plug, &QTimer::timeout, [&] {
            fs::create_symlink(pty.slave, link);
            since.start();
        });
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            ComboPort1* chooser = OpenChooser();
            if (!chooser) return;
            if (!plug.isActive() && !since.isValid()) {
                // Plug in at a different moment of the rescan period each time.
                plug.start(300 + 97 * static_cast<int>(state.iterations() % 5));
            } else if (since.isValid() && chooser->PortText->text() == QStringLiteral("COM 12")) {
                seconds = since.nsecsElapsed() / 1e9;
                chooser->close();
            } else if (since.isValid() && since.elapsed() > 3000) {
                chooser->close();
            }
        });
        watch.start(1);
        since.invalidate();
        app.Main().MenuAction(QStringLiteral("mnuInterface1"))->trigger();
        WaitForCommandEnd(app);
        watch.stop();
        if (seconds < 0) state.SkipWithError("the port was not shown");
        state.SetIterationTime(seconds);
    }
    std::error_code ec;
    fs::remove(link, ec);
}
BENCHMARK(BM_PlugToShown)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home, ports;
    qputenv("KALMIO_HOME", QFile::encodeName(home.path()));
    g_ports = ports.path().toStdString();
    Pty com3, com9;
    if (qgetenv("KALMIO_PORTS_BENCH_SYSTEM") != "1")
        for (int n = 1; n <= 16; ++n)
            qputenv(("KALMIO_COM" + std::to_string(n)).c_str(),
                    QFile::encodeName(QString::fromStdString((g_ports / ("com" + std::to_string(n))).string())));
    fs::create_symlink(com3.slave, g_ports / "com3");
    fs::create_symlink(com9.slave, g_ports / "com9");
    QApplication app(argc, argv);
    kalmio::gui::SetUpProgramFolder(kalmio::ProgramFolder(), nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
