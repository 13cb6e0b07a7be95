#include "gui/app/CommandSurroundings.h"

#include <QApplication>
#include <QKeyEvent>

#include "platform/DesktopEscapeKey.h"

namespace kalmio::gui {

namespace {
// The desktop's Escape key is asked this often; presses are queued by the display, so
// none is missed between two tests.
constexpr int kDesktopEscapeTestMs = 20;
}  // namespace

QtCommandSurroundings::QtCommandSurroundings(StopToken& stop) : stop_(stop)
{
    desktopPoll_.setInterval(kDesktopEscapeTestMs);
    connect(&desktopPoll_, &QTimer::timeout, this, [this] { PollDesktop(); });
}

QtCommandSurroundings::~QtCommandSurroundings() { EndEscapeWatch(); }

void QtCommandSurroundings::CommandStarted(const CommandInfo& info)
{
    if (info.WatchEscape) BeginEscapeWatch();
}

void QtCommandSurroundings::CommandEnded(const CommandInfo&) { EndEscapeWatch(); }

void QtCommandSurroundings::BeginEscapeWatch()
{
    if (watching_) return;
    watching_ = true;
    if (qApp) qApp->installEventFilter(this);
    desktopEscape_ = std::make_unique<DesktopEscapeKey>();
    desktopEscape_->Pressed();  // only presses from now on count
    desktopPoll_.start();
}

void QtCommandSurroundings::EndEscapeWatch()
{
    if (!watching_) return;
    watching_ = false;
    desktopPoll_.stop();
    desktopEscape_.reset();
    if (qApp) qApp->removeEventFilter(this);
}

void QtCommandSurroundings::PollDesktop()
{
    // A question of the command has the keyboard: its Escape answers it.
    if (QApplication::activeModalWidget()) {
        if (desktopEscape_) desktopEscape_->Pressed();
        return;
    }
    if (desktopEscape_ && desktopEscape_->Pressed()) stop_.Request();
}

bool QtCommandSurroundings::eventFilter(QObject* watched, QEvent* event)
{
    if (watching_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !QApplication::activeModalWidget()) {
        stop_.Request();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace kalmio::gui
