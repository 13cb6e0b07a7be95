#include "gui/app/QtWaitClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

#include "core/serial/SerialLink.h"
#include "platform/DesktopEscapeKey.h"

namespace {

// The desktop's Escape key is asked at most this often: each test reads the display's
// connection, and the receive loops test once per character. Presses are queued by the
// display, so none is missed between two tests.
constexpr qint64 kDesktopEscapeTestMs = 20;

// When the desktop key was last asked (one wait clock per program).
QElapsedTimer& DesktopEscapeTested()
{
    static QElapsedTimer timer;
    return timer;
}

}  // namespace

QtWaitClock::QtWaitClock() = default;

QtWaitClock::~QtWaitClock() { EndEscapeWatch(); }

void QtWaitClock::DoEvents()
{
    // A procedure on the command thread has nothing to let run: the windows run on.
    if (QCoreApplication::instance() && QThread::currentThread() == thread()) QCoreApplication::processEvents();
}

void QtWaitClock::WaitForInputOrEvent(kalmio::InputSource& link, int ms)
{
    // Wakes on the first window event or on serial input (the port's notifier is an event
    // too when the port lives in this thread), at the latest after `ms`.
    if (QCoreApplication::instance() && QThread::currentThread() == thread()) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(ms);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (link.InputCount() == 0 && timer.isActive()) link.WaitForInput(0);
        return;
    }
    SystemWaitClock::WaitForInputOrEvent(link, ms);
}

void QtWaitClock::PollDesktopEscape()
{
    QElapsedTimer& tested = DesktopEscapeTested();
    if (desktopEscape_ && (!tested.isValid() || tested.elapsed() >= kDesktopEscapeTestMs)) {
        tested.start();
        if (desktopEscape_->Pressed()) RequestStop();
    }
}

bool QtWaitClock::StopRequested()
{
    PollDesktopEscape();
    return SystemWaitClock::StopRequested();
}

bool QtWaitClock::StopPending()
{
    PollDesktopEscape();
    return SystemWaitClock::StopPending();
}

void QtWaitClock::BeginEscapeWatch()
{
    if (watching_) return;
    watching_ = true;
    Stop().Clear();  // an old request does not end the new command
    if (qApp) qApp->installEventFilter(this);
    desktopEscape_ = std::make_unique<kalmio::DesktopEscapeKey>();
    desktopEscape_->Pressed();  // only presses from now on count
    DesktopEscapeTested().invalidate();
}

void QtWaitClock::EndEscapeWatch()
{
    if (!watching_) return;
    watching_ = false;
    desktopEscape_.reset();
    if (qApp) qApp->removeEventFilter(this);
}

bool QtWaitClock::eventFilter(QObject* watched, QEvent* event)
{
    if (watching_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        RequestStop();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
