#include "gui/serial/PortCommands.h"

#include <QPointer>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "core/app/Session.h"
#include "gui/app/MDIMain.h"
#include "gui/app/WindowThreadSeams.h"
#include "gui/serial/ComboPort1.h"

namespace kalmio::gui {

namespace {

// The chooser's window was closed (O.K., its close box, Escape): the procedure waiting
// between two scans goes on at once.
class ChooserClosed {
public:
    void Tell()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            closed_ = true;
        }
        changed_.notify_all();
    }
    // Waits up to `ms` for the window to close or a stop to be requested (checked every
    // kStopCheckMs); true when either has happened.
    bool WaitFor(int ms, StopToken& stop)
    {
        using clock = std::chrono::steady_clock;
        const auto end = clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (closed_ || stop.Requested()) return true;
            const auto now = clock::now();
            if (now >= end) return false;
            changed_.wait_until(lock, std::min(end, now + std::chrono::milliseconds(kStopCheckMs)));
        }
    }

private:
    static constexpr int kStopCheckMs = 20;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool closed_ = false;
};

// The chooser's procedure on the command thread: a scan, shown; then every kRescanMs the
// next, until the window closes or a stop is requested.
void ChoosePort(MDIMain& main)
{
    Session& session = main.Session();
    if (session.Link().IsOpen()) session.Link().Close();
    const int kept = session.ComPortNumber();
    ChooserClosed closed;
    PortSurveyor surveyor;
    QPointer<ComboPort1> chooser;
    Shown([&] {
        chooser = new ComboPort1(&main);
        chooser->setWindowFlags(chooser->windowFlags() | Qt::Dialog);
        QObject::connect(chooser, &QDialog::finished, chooser, [&closed] { closed.Tell(); });
        chooser->Begin(kept);
    });
    do {
        const PortSurvey survey = surveyor.Survey();
        Shown([&] {
            if (chooser) chooser->ShowSurvey(survey);
        });
    } while (!closed.WaitFor(ComboPort1::kRescanMs, session.Clock().Stop()));

    std::optional<int> port;
    Shown([&] {
        if (!chooser) return;
        port = chooser->ChosenPort();
        delete chooser.data();
    });
    if (port) {
        // O.K.: the port shown, or the one kept so far, is stored; the caption names it.
        session.SetComPortNumber(*port);
        Shown([&] { main.Speichere_ComPort(); });
    }
    session.PrepareLink();
}

}  // namespace

bool mnuInterface1_Click(MDIMain& main)
{
    return main.StartThreadCommand(kPortChooserCommand, [&main] { ChoosePort(main); },
                                   [&main] { main.FocusMainWindow(); });
}

void ConnectPortCommands(MDIMain& main, const std::function<QAction*(const QString&)>& action)
{
    main.RegisterThreadCommand(action(QStringLiteral("mnuInterface1")), kPortChooserCommand,
                               [&main] { ChoosePort(main); }, [&main] { main.FocusMainWindow(); });
}

}  // namespace kalmio::gui
