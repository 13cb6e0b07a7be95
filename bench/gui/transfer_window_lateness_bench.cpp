// The window thread during a large transfer: a KORA-1 that sends 100 000 readings as fast
// as the line takes them (kalmio-sim --fast on a pseudo-terminal) is read through the main
// window's menu entry, while a timer on a thread of its own posts an event to the window
// thread every 10 ms. The counters give how late those events were handled (median, 99th
// percentile, largest, in ms), how many there were, and the transfer's time from the click
// to the end of the command (the iteration's time).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <vector>

#include "core/ProgramFolder.h"
#include "core/serial/PortFile.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"

#ifndef KALMIO_SIM_PATH
#define KALMIO_SIM_PATH ""   // no simulator in this build: the benchmark is skipped
#endif

namespace {

using Clock = std::chrono::steady_clock;

// Posts to `target`'s thread every `intervalMs` from a thread of its own; each post notes
// how long it waited there.
class LatenessProbe {
public:
    LatenessProbe(QObject& target, int intervalMs) : target_(target)
    {
        auto* timer = new QTimer;
        timer->setInterval(intervalMs);
        timer->setTimerType(Qt::PreciseTimer);
        timer->moveToThread(&thread_);
        QObject::connect(&thread_, &QThread::finished, timer, &QObject::deleteLater);
        QObject::connect(timer, &QTimer::timeout, timer, [this] {
            const Clock::time_point posted = Clock::now();
            QMetaObject::invokeMethod(
                &target_,
                [this, posted] {
                    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - posted).count();
                    std::lock_guard<std::mutex> lock(mutex_);
                    if (measuring_) late_.push_back(ms);
                },
                Qt::QueuedConnection);
        });
        thread_.start();
        QMetaObject::invokeMethod(timer, qOverload<>(&QTimer::start), Qt::QueuedConnection);
    }
    ~LatenessProbe()
    {
        thread_.quit();
        thread_.wait();
    }
    void Measure(bool on)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        measuring_ = on;
    }
    std::vector<double> Late()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return late_;
    }

private:
    QObject& target_;
    QThread thread_;
    std::mutex mutex_;
    bool measuring_ = false;
    std::vector<double> late_;
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// Lets the window thread run until `done` holds or `ms` have passed.
void RunUntil(const std::function<bool()>& done, int ms)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > ms) loop.quit();
    });
    poll.start(5);
    loop.exec();
}

void BM_TransferWindowLateness(benchmark::State& state)
{
    const int readings = static_cast<int>(state.range(0));
    if (QStringLiteral(KALMIO_SIM_PATH).isEmpty()) {
        state.SkipWithError("kalmio-sim is not built");
        for (auto _ : state) {}
        return;
    }
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyK1"));
    QProcess sim;
    sim.setProgram(QStringLiteral(KALMIO_SIM_PATH));
    sim.setArguments({QStringLiteral("kora1"), QStringLiteral("--link"), link, QStringLiteral("--count"),
                      QString::number(readings), QStringLiteral("--fast"), QStringLiteral("--log"),
                      dir.filePath(QStringLiteral("sim.log"))});
    sim.start();
    RunUntil([&] { return QFileInfo(link).isSymLink(); }, 10000);
    if (!QFileInfo(link).isSymLink()) {
        state.SkipWithError("kalmio-sim did not start");
        for (auto _ : state) {}
        return;
    }
    qputenv("KALMIO_COM3", QFile::encodeName(link));

    KalmioApplication program;
    MDIMain& main = program.Main();
    main.Begin(MDIMain::Options{false});
    main.show();
    LatenessProbe probe(main, 10);
    std::size_t lines = 0;
    std::vector<double> late;
    for (auto _ : state) {
        main.Workspace().SetModified(false);
        const Clock::time_point start = Clock::now();
        probe.Measure(true);
        main.MenuAction(QStringLiteral("mnuKora1"))->trigger();
        RunUntil([&] { return !program.Commands().Busy(); }, 600000);
        probe.Measure(false);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        lines = main.Workspace().Set().Lines.size();
    }
    late = probe.Late();
    main.Workspace().SetModified(false);
    sim.terminate();
    sim.waitForFinished(5000);
    if (lines != static_cast<std::size_t>(readings)) {
        state.SkipWithError("the transfer did not take every reading");
        return;
    }
    state.counters["late_p50_ms"] = Percentile(late, 0.50);
    state.counters["late_p99_ms"] = Percentile(late, 0.99);
    state.counters["late_max_ms"] = late.empty() ? 0 : *std::max_element(late.begin(), late.end());
    state.counters["posts"] = static_cast<double>(late.size());
}
BENCHMARK(BM_TransferWindowLateness)->Arg(100000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    qputenv("KALMIO_HOME", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    kalmio::gui::SetUpProgramFolder(kalmio::ProgramFolder(), nullptr);
    {
        QFile port(home.filePath(QStringLiteral("Port.txt")));
        if (port.open(QIODevice::WriteOnly)) port.write(QByteArray::fromStdString(kalmio::PortFileText(3)));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
