#include "gui/serial/Start1.h"

#include <QCoreApplication>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "core/app/Session.h"
#include "gui/app/Text1252.h"
#include "gui/i18n/CoreText.h"

namespace {

// The small picture shown while data are received: an instrument sending to a computer.
QPixmap TransferPicture()
{
    QPixmap pm(96, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 2));
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    p.drawRoundedRect(4, 6, 24, 36, 4, 4);            // the instrument
    p.setBrush(QColor(0x30, 0x60, 0x30));
    p.drawRect(8, 10, 16, 10);                         // its display
    p.setBrush(QColor(0xE0, 0xE0, 0xE0));
    p.drawRect(62, 8, 30, 22);                         // the computer's screen
    p.drawRect(70, 32, 14, 6);
    p.setPen(QPen(QColor(0x20, 0x50, 0xB0), 3));
    p.drawLine(32, 24, 56, 24);                        // the data
    p.drawLine(50, 18, 56, 24);
    p.drawLine(50, 30, 56, 24);
    return pm;
}

// The start-up picture.
QPixmap StartupPicture()
{
    QPixmap pm(420, 160);
    pm.fill(QColor(0x10, 0x30, 0x60));
    QPainter p(&pm);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(32);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(0, 0, 0, -40), Qt::AlignCenter, QStringLiteral("K A L M I O"));
    f.setPointSize(11);
    f.setBold(false);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(0, 70, 0, 0), Qt::AlignCenter,
               QCoreApplication::translate("Start1", "Statistics for coating thickness and field strength gauges"));
    return pm;
}

}  // namespace

// While the start-up picture is shown the program takes no command: the user's key presses
// and clicks are held back and reach the program, in their order, once the picture has gone.
class Start1::HeldInput final : public QObject {
public:
    HeldInput() { qApp->installEventFilter(this); }
    ~HeldInput() override { qApp->removeEventFilter(this); }

    // Stops holding; what was held is handed on at the next turn of the event loop, after
    // the window events that are waiting (the main window becoming the active one).
    void Release()
    {
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, qApp, [held = std::make_shared<Held>(std::move(held_))] {
            for (auto& [receiver, event] : *held)
                if (receiver) QCoreApplication::postEvent(receiver, event.release());
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
            // Taken by nobody's shortcut now: the key press itself is held.
            event->accept();
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (!watched->isWindowType() && !watched->isWidgetType()) return false;
            held_.emplace_back(QPointer<QObject>(watched), Again(*event));

            return true;
        default:
            return false;
        }
    }

private:
    // The same input, to be delivered as the program's own event: a key reaches the
    // shortcuts then as it would have at once.
    static std::unique_ptr<QEvent> Again(const QEvent& event)
    {
        if (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease) {
            const auto& k = static_cast<const QKeyEvent&>(event);
            return std::make_unique<QKeyEvent>(k.type(), k.key(), k.modifiers(), k.nativeScanCode(), k.nativeVirtualKey(),
                                               k.nativeModifiers(), k.text(), k.isAutoRepeat(), k.count(), k.device());
        }
        if (event.type() == QEvent::Wheel) {
            const auto& w = static_cast<const QWheelEvent&>(event);
            return std::make_unique<QWheelEvent>(w.position(), w.globalPosition(), w.pixelDelta(), w.angleDelta(), w.buttons(),
                                                 w.modifiers(), w.phase(), w.inverted(), w.source(), w.pointingDevice());
        }
        const auto& m = static_cast<const QMouseEvent&>(event);
        return std::make_unique<QMouseEvent>(m.type(), m.position(), m.scenePosition(), m.globalPosition(), m.button(),
                                             m.buttons(), m.modifiers(), m.pointingDevice());
    }

    using Held = std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>>;
    Held held_;
};

Start1::Start1(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QCoreApplication::translate("Start1", "K A L M I O Data-Transfer"));
    setObjectName(QStringLiteral("Start1"));
    auto* layout = new QVBoxLayout(this);

    Picture3 = new QLabel(this);
    Picture3->setObjectName(QStringLiteral("Picture3"));
    Picture3->setPixmap(StartupPicture());
    Picture3->setAlignment(Qt::AlignCenter);
    Picture3->hide();
    layout->addWidget(Picture3);

    WarnText2 = new QPlainTextEdit(this);
    WarnText2->setObjectName(QStringLiteral("WarnText2"));
    WarnText2->setReadOnly(true);
    WarnText2->setFocusPolicy(Qt::NoFocus);
    QFont big = WarnText2->font();
    big.setPointSize(big.pointSize() + 3);
    big.setBold(true);
    WarnText2->setFont(big);
    WarnText2->setMinimumSize(420, 90);
    WarnText2->setProperty("helpTopic", 1);
    layout->addWidget(WarnText2);

    EscHint = new QLabel(QCoreApplication::translate("Start1", "Esc cancels the transfer"), this);
    EscHint->setObjectName(QStringLiteral("EscHint"));
    layout->addWidget(EscHint);

    auto* row = new QHBoxLayout;
    DatenScroll1 = new QProgressBar(this);
    DatenScroll1->setObjectName(QStringLiteral("DatenScroll1"));
    DatenScroll1->setTextVisible(false);
    DatenScroll1->hide();
    row->addWidget(DatenScroll1, 1);
    Picture2 = new QLabel(this);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setPixmap(TransferPicture());
    Picture2->hide();
    row->addWidget(Picture2);
    layout->addLayout(row);

    Received = new QLabel(this);
    Received->setObjectName(QStringLiteral("Received"));
    Received->hide();
    layout->addWidget(Received);
}

Start1::~Start1() = default;

void Start1::Starten(std::function<void()> shown)
{
    Picture3->show();
    WarnText2->hide();
    EscHint->hide();
    show();
    FitOnScreen();
    // Painted while the program runs on, but no commands are taken meanwhile.
    held_ = std::make_unique<HeldInput>();
    QTimer::singleShot(kStartupPictureMs, Qt::PreciseTimer, this, [this, shown = std::move(shown)] {
        hide();
        Picture3->hide();
        WarnText2->show();
        EscHint->show();
        // What the user did meanwhile is handed on once the start has gone on (or in a
        // question the start asks).
        held_->Release();
        held_.reset();
        if (shown) shown();
    });
}

bool Start1::ShowingStartupPicture() const { return held_ != nullptr; }

void Start1::FitOnScreen()
{
    QScreen* scr = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect area = scr ? scr->availableGeometry() : QRect(0, 0, 1024, 768);
    if (WarnText2->isVisibleTo(this)) {
        // The instruction whole, without scrolling: its lines at the width the window can have.
        const QFontMetrics metrics(WarnText2->font());
        const int margins = 2 * WarnText2->frameWidth() + 2 * static_cast<int>(WarnText2->document()->documentMargin()) + 8;
        const int maxWidth = std::max(420, area.width() * 3 / 4);
        const QStringList lines = WarnText2->toPlainText().split(QLatin1Char('\n'));
        int width = 420;
        for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line) + margins);
        width = std::min(width, maxWidth);
        int rows = 0;
        for (const QString& line : lines)
            rows += std::max(1, (metrics.horizontalAdvance(line) + width - margins - 1) / std::max(1, width - margins));
        WarnText2->setMinimumSize(width, std::max(90, rows * metrics.lineSpacing() + margins));
    }
    if (QLayout* l = layout()) l->activate();
    resize(sizeHint().boundedTo(area.size()));
    // Fully on the screen: moved in where it would stand out.
    QRect frame = frameGeometry();
    const int frameExtraW = frame.width() - width(), frameExtraH = frame.height() - height();
    QPoint at = frame.topLeft();
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - width() - frameExtraW)));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - height() - frameExtraH)));
    move(at);
}

void Start1::ShowTransferWindow()
{
    Picture3->hide();
    WarnText2->show();
    EscHint->show();
    show();
    FitOnScreen();
    raise();
}

void Start1::HideTransferWindow()
{
    hide();
    // The next transfer shows its own figures once its reception begins.
    Received->hide();
    Received->clear();
}

void Start1::SetInstruction(const std::string& text)
{
    WarnText2->setPlainText(kalmio::gui::CoreText1252(text));
    if (isVisible()) FitOnScreen();
}

void Start1::SetInstructionVisible(bool visible)
{
    WarnText2->setVisible(visible);
}

void Start1::SetHelpTopic(int topic)
{
    helpTopic_ = topic;
    WarnText2->setProperty("helpTopic", topic);
}

void Start1::ShowProgress(bool visible)
{
    DatenScroll1->setVisible(visible);
}

void Start1::ShowPicture(bool visible)
{
    Picture2->setVisible(visible);
}

void Start1::SetProgress(float value, float maximum)
{
    const int max = std::max(1, static_cast<int>(std::lround(maximum)));
    if (DatenScroll1->maximum() != max) DatenScroll1->setRange(0, max);
    DatenScroll1->setValue(std::clamp(static_cast<int>(value), 0, max));
}

QString Start1::ReceivedText(std::int64_t readings, std::int64_t elapsedMs)
{
    const std::int64_t seconds = elapsedMs / 1000;
    return (readings == 1 ? QCoreApplication::translate("Start1", "Received: %1 reading   Time: %2:%3")
                          : QCoreApplication::translate("Start1", "Received: %1 readings   Time: %2:%3"))
        .arg(readings)
        .arg(seconds / 60)
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void Start1::ShowReceived(std::int64_t readings, std::int64_t elapsedMs)
{
    Received->setText(ReceivedText(readings, elapsedMs));
    if (!Received->isVisible()) {
        Received->show();
        if (isVisible()) FitOnScreen();
    }
}

void Start1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) {
        emit helpRequested(TransferHelpTopic());
        return;
    }
    QWidget::keyPressEvent(event);
}

void Start1::closeEvent(QCloseEvent* event)
{
    // Closing the window during a transfer ends the reception first, like Escape.
    if (session_ && session_->Guard().Running()) session_->Clock().RequestStop();
    QWidget::closeEvent(event);
}
