// Online latency in the window program: from the carriage return an instrument writes to
// the new row drawn in the data window. The instrument (a pseudo-terminal, played on a
// thread) sends one reading every `pace` ms during a KORA-2 Vantage online run; each
// reading's time is one iteration (manual time). Arguments: readings, pace in ms, charts
// drawn or not. The counters give the median, the 99th
// percentile and the largest latency in ms.
#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QPushButton>
#include "gui/data/ReadingList.h"
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "PtyInstrument.h"
#include "core/ProgramFolder.h"
#include "core/serial/PortFile.h"
#include "gui/app/Application.h"
#include "gui/app/MDIMain.h"
#include "gui/app/ProgramSetup.h"
#include "gui/data/stat1.h"
#include "gui/online/Online1.h"
#include "gui/online/OnlineCommands.h"

namespace {

using Clock = std::chrono::steady_clock;

// Notes when each new row of the data list is first drawn.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QAbstractItemView& list) : list_(list), rows_(list.model()->rowCount())
    {
        list.viewport()->installEventFilter(this);
    }
    std::vector<Clock::time_point> drawn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == list_.viewport()) {
            const int rows = list_.model()->rowCount();
            const auto now = Clock::now();
            for (; rows_ < rows; ++rows_) drawn.push_back(now);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView& list_;
    int rows_;
};

// Runs one online run with `readings` readings paced `paceMs` apart; returns each
// reading's latency in ms (empty when the run lost a reading).
std::vector<double> MeasureRun(int readings, int paceMs, bool charts)
{
    kalmio::test::PtyInstrument instrument;
    qputenv("KALMIO_COM3", QByteArray::fromStdString(instrument.SlavePath()));
    KalmioApplication program;
    MDIMain& main = program.Main();
    main.Begin(MDIMain::Options{false});
    auto* online = main.findChild<kalmio::gui::OnlineCommands*>(QStringLiteral("OnlineCommands"));
    online->Measurement().StartDelayMs = 0;
    online->Measurement().AskSaveAtEnd = false;

    std::mutex mutex;
    std::vector<Clock::time_point> sent;
    std::atomic<bool> go{false}, done{false};
    std::thread player([&] {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (int i = 0; i < readings; ++i) {
            const std::string line = "      " + std::to_string(10 + i % 50) + ".5 ym FE\r";
            instrument.Send(line);
            {
                std::lock_guard lock(mutex);
                sent.push_back(Clock::now());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
        }
        done = true;
    });

    std::unique_ptr<PaintWatch> watch;
    QTimer driver;
    QElapsedTimer grace;
    // The rows the data window holds (the session is the run's while it goes on).
    auto shown = [&] {
        return main.DataWindow() ? static_cast<std::size_t>(main.DataWindow()->stat1Mess()->count()) : std::size_t{0};
    };
    QObject::connect(&driver, &QTimer::timeout, [&] {
        Online1& window = online->Window();
        if (!watch && window.isVisible() && main.DataWindow()) {
            watch = std::make_unique<PaintWatch>(*main.DataWindow()->stat1Mess());
            // Without the charts: the run, the data window and Online1 alone.
            if (!charts) program.Session().ChartFeedOfWindows().SetTarget(nullptr);
            go = true;
        }
        if (done && shown() >= static_cast<std::size_t>(readings) && watch &&
            watch->drawn.size() >= static_cast<std::size_t>(readings))
            window.Ende1->click();
        if (done && shown() < static_cast<std::size_t>(readings)) {
            if (!grace.isValid()) grace.start();
            if (grace.elapsed() > 60000) window.Ende1->click();
        }
    });
    driver.start(2);
    // The run goes on on the command thread; the window thread shows it until it has ended.
    QEventLoop untilEnded;
    QObject::connect(&program.Commands(), &kalmio::gui::CommandThread::Idle, &untilEnded, &QEventLoop::quit);
    main.MenuAction(QStringLiteral("mnuOnlineKora2Vantage"))->trigger();
    if (program.Commands().Busy()) untilEnded.exec();
    player.join();

    std::vector<double> ms;
    if (!watch || watch->drawn.size() < sent.size()) return ms;
    for (std::size_t i = 0; i < sent.size(); ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(watch->drawn[i] - sent[i]).count());
    return ms;
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::clamp(p * static_cast<double>(v.size() - 1), 0.0, double(v.size() - 1)));
    return v[i];
}

void BM_OnlineCrToRowOnScreen(benchmark::State& state)
{
    const int readings = static_cast<int>(state.range(0));
    const int pace = static_cast<int>(state.range(1));
    const std::vector<double> ms = MeasureRun(readings, pace, state.range(2) != 0);
    if (ms.empty()) {
        state.SkipWithError("readings were lost or not drawn");
        for (auto _ : state) {}
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) state.SetIterationTime(ms[i++ % ms.size()] / 1000.0);
    state.counters["p50_ms"] = Percentile(ms, 0.50);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
}
// 300 readings 20 ms apart, or one every 2 ms; with the charts drawn (1) or without (0).
BENCHMARK(BM_OnlineCrToRowOnScreen)->Args({300, 20, 1})->Args({300, 2, 1})->Args({300, 20, 0})->Args({300, 2, 0})->Iterations(300)->UseManualTime()->Unit(benchmark::kMillisecond);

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
