/*
 * Builds and drives a modeless calibration dialog with a bold read-only heading, a read-only
 * wrapped hint box, three single-line texts, and either the save buttons (OKButton1, CancelButton)
 * or the load button (OKButton2). Button clicks, Escape and the frame's close box are passed on to
 * the std::function handlers, so the dialog itself only decides which buttons show and where the
 * keyboard goes. A save answer passes between threads under answerMutex_. ShowForSave opens it,
 * AnswerSave fills it once on the window thread, and WaitForSaveAnswer blocks the command thread
 * until it is filled or a stop is requested. Texts go to and come from the core as Windows-1252
 * strings.
 */
#include "gui/calibration/frmKoraCal1.h"

#include <QCoreApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <chrono>

#include "core/base/WaitClock.h"
#include "gui/app/Text1252.h"
#include "gui/i18n/CoreText.h"

using kalmio::gui::From1252;
using kalmio::gui::To1252;

namespace {

QLineEdit* TextBox(QWidget* parent, const char* name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // With auto-default on, a button that has the focus becomes the dialog's default, so Enter
    // presses the focused button.
    button->setAutoDefault(true);
    return button;
}

}  // namespace

QString frmKoraCal1::Caption() { return QCoreApplication::translate("frmKoraCal1", "KORA-2 QX Calibration"); }
QString frmKoraCal1::Heading() { return QStringLiteral("        C A L I B R A T I O N  D A T A :"); }

frmKoraCal1::frmKoraCal1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKoraCal1"));
    setWindowTitle(Caption());
    setModal(false);

    CalText1 = TextBox(this, "CalText1");
    QFont heading = CalText1->font();
    heading.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    heading.setPointSize(12);
    heading.setBold(true);
    CalText1->setFont(heading);
    CalText1->setReadOnly(true);
    CalText1->setFocusPolicy(Qt::NoFocus);
    CalText1->setFrame(false);
    CalText1->setText(Heading());

    // The hint is wide enough for most of a backup's path and three lines high, so that the
    // success line and the whole path (wrapped) show together; it is read, not typed into.
    TipBox = new QPlainTextEdit(this);
    TipBox->setObjectName(QStringLiteral("Tip"));
    TipBox->setReadOnly(true);
    TipBox->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    TipBox->setFocusPolicy(Qt::ClickFocus);
    TipBox->setTabChangesFocus(true);
    TipBox->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    TipBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The minimum width is 64 advances of 'x' in the box's own font.
    TipBox->setMinimumWidth(TipBox->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 64);
    {
        const int lines = 3;
        const QMargins frame = TipBox->contentsMargins();
        const int margin = static_cast<int>(TipBox->document()->documentMargin());
        // Three line spacings, plus the document margin above and below, the widget's contents
        // margins, and 2 more pixels. For example, a spacing of 16, a margin of 4 and frame
        // margins of 1 and 1 give 48 + 8 + 2 + 2 = 60.
        TipBox->setFixedHeight(TipBox->fontMetrics().lineSpacing() * lines + 2 * margin + frame.top() +
                               frame.bottom() + 2);
    }

    CalLabel2 = new QLabel(QCoreApplication::translate("frmKoraCal1", "Cal.- Master:"), this);
    CalLabel2->setObjectName(QStringLiteral("CalLabel2"));
    CalText2Box = TextBox(this, "CalText2");
    CalLabel3 = new QLabel(QCoreApplication::translate("frmKoraCal1", "Master - No.:"), this);
    CalLabel3->setObjectName(QStringLiteral("CalLabel3"));
    CalText3Box = TextBox(this, "CalText3");
    CalLabel4 = new QLabel(QCoreApplication::translate("frmKoraCal1", "Date:"), this);
    CalLabel4->setObjectName(QStringLiteral("CalLabel4"));
    CalText4Box = TextBox(this, "CalText4");
    CalLabel2->setBuddy(CalText2Box);
    CalLabel3->setBuddy(CalText3Box);
    CalLabel4->setBuddy(CalText4Box);

    OKButton1 = Button(this, "OKButton1", QCoreApplication::translate("frmKoraCal1", "&OK"));
    OKButton2 = Button(this, "OKButton2", QCoreApplication::translate("frmKoraCal1", "&OK"));
    CancelButton = Button(this, "CancelButton", QCoreApplication::translate("frmKoraCal1", "&Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CalText1);
    layout->addWidget(TipBox);
    auto* fields = new QGridLayout;
    fields->addWidget(CalLabel2, 0, 0);
    fields->addWidget(CalText2Box, 0, 1);
    fields->addWidget(CalLabel3, 1, 0);
    fields->addWidget(CalText3Box, 1, 1);
    fields->addWidget(CalLabel4, 2, 0);
    fields->addWidget(CalText4Box, 2, 1);
    layout->addLayout(fields);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton1);
    buttons->addWidget(OKButton2);
    buttons->addWidget(CancelButton);
    layout->addLayout(buttons);

    // The keyboard goes through the three texts and then the buttons.
    setTabOrder(CalText2Box, CalText3Box);
    setTabOrder(CalText3Box, CalText4Box);
    setTabOrder(CalText4Box, OKButton1);
    setTabOrder(OKButton1, OKButton2);
    setTabOrder(OKButton2, CancelButton);

    // A click calls its handler only when one is set; with no handler the button does nothing.
    connect(OKButton1, &QPushButton::clicked, this, [this] { if (OnOKButton1) OnOKButton1(); });
    connect(OKButton2, &QPushButton::clicked, this, [this] { if (OnOKButton2) OnOKButton2(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { if (OnCancelButton) OnCancelButton(); });
    // The dialog starts in the save layout until ShowLoadButtons is called.
    ShowSaveButtons();
}

void frmKoraCal1::ShowSaveButtons()
{
    OKButton2->setVisible(false);
    OKButton1->setVisible(true);
    CancelButton->setVisible(true);
    // Enter presses OKButton1 in the save layout, because it is the default button there.
    OKButton1->setDefault(true);
}

void frmKoraCal1::ShowLoadButtons()
{
    OKButton1->setVisible(false);
    CancelButton->setVisible(false);
    OKButton2->setVisible(true);
    // In the load layout OKButton2 is the only button shown and the default for Enter.
    OKButton2->setDefault(true);
}

void frmKoraCal1::ShowModeless()
{
    // The size is fitted to the buttons visible now, before the dialog is shown.
    adjustSize();
    show();
    raise();
    activateWindow();
    // In the save layout the keyboard starts in the first text; in the load layout it starts on
    // OKButton2.
    if (OKButton1->isVisible()) CalText2Box->setFocus();
    else OKButton2->setFocus();
}

void frmKoraCal1::SetTip(const QString& text)
{
    TipBox->setPlainText(text);
    // Scrolling back to the top shows a long text from its start rather than from where an earlier
    // text left the scroll bar.
    TipBox->verticalScrollBar()->setValue(0);
}

void frmKoraCal1::TakeFocus()
{
    // A hidden dialog is left hidden and keeps its focus state.
    if (!isVisible()) return;
    raise();
    activateWindow();
    // A disabled OKButton2, as during LockInput(true), is passed over, so in the load layout
    // nothing gets the focus then.
    if (OKButton2->isVisible() && OKButton2->isEnabled()) OKButton2->setFocus();
    else if (OKButton1->isVisible()) CalText2Box->setFocus();
}

void frmKoraCal1::LockInput(bool locked)
{
    for (QPushButton* button : {OKButton1, OKButton2, CancelButton}) button->setEnabled(!locked);
    // The texts only become read-only, so their content can still be selected while locked.
    for (QLineEdit* box : {CalText2Box, CalText3Box, CalText4Box}) box->setReadOnly(locked);
    // The keyboard comes back to the button that closes a finished load.
    if (!locked && OKButton2->isVisible() && isActiveWindow()) OKButton2->setFocus();
}

void frmKoraCal1::ShowForSave()
{
    {
        // From now on a click answers the save (even one before the command waits).
        std::lock_guard<std::mutex> lock(answerMutex_);
        // Resetting answer_ under the same lock stops a stale answer from an earlier save being
        // taken as the answer to this one.
        answerOpen_ = true;
        answer_.reset();
    }
    ShowSaveButtons();
    ShowModeless();
}

bool frmKoraCal1::AnswerSave(kalmio::SaveAnswer answer)
{
    {
        std::lock_guard<std::mutex> lock(answerMutex_);
        // Only the first answer after ShowForSave counts; a later one, or one given when no save
        // is open, returns false and changes nothing.
        if (!answerOpen_) return false;
        answerOpen_ = false;
        answer_ = answer;
    }
    // The notification is sent after the lock is released, so the woken waiter can take the mutex
    // at once.
    answerGiven_.notify_all();
    return true;
}

bool frmKoraCal1::AwaitingSaveAnswer() const
{
    std::lock_guard<std::mutex> lock(answerMutex_);
    // This is true only while a WaitForSaveAnswer call is inside its wait.
    return answerAwaited_;
}

kalmio::SaveAnswer frmKoraCal1::WaitForSaveAnswer(kalmio::StopToken& stop)
{
    // Waiting on the window thread would block the very thread that delivers the answer through
    // AnswerSave.
    Q_ASSERT(QThread::currentThread() != thread());
    std::unique_lock<std::mutex> lock(answerMutex_);
    answerAwaited_ = true;
    // A stop request has no wake-up of its own: it is looked at as often as the command
    // thread's waits look at it.
    while (!answer_ && !stop.Requested())
        answerGiven_.wait_for(lock, std::chrono::milliseconds(kalmio::SystemWaitClock::kStopCheckMs));
    // Closing the answer here makes a click that arrives after the wait has ended get false from
    // AnswerSave.
    answerAwaited_ = false;
    answerOpen_ = false;
    // A stop without an answer counts as Cancel. If the stop is seen before any click, answer_ is
    // still empty and Cancel is returned.
    const kalmio::SaveAnswer answer = answer_.value_or(kalmio::SaveAnswer::Cancel);
    // Emptying answer_ lets the next save start without an answer already given.
    answer_.reset();
    return answer;
}

// The load layout does not touch the answer state kept for saving.
void frmKoraCal1::ShowForLoad()
{
    ShowLoadButtons();
    ShowModeless();
}

void frmKoraCal1::Unload()
{
    // Hides the dialog and empties the hint and the three texts; the heading goes back to its
    // fixed text, replacing any text set through SetHeading.
    hide();
    TipBox->clear();
    for (QLineEdit* box : {CalText2Box, CalText3Box, CalText4Box}) box->clear();
    CalText1->setText(Heading());
}

void frmKoraCal1::SetHeading(const std::string& text) { CalText1->setText(kalmio::gui::CoreText1252(text)); }
void frmKoraCal1::SetTip(const std::string& text)
{
    SetTip(kalmio::gui::CoreText1252(text));
    // repaint() paints at once instead of scheduling an update, so a progress line appears even
    // while the window thread is busy.
    TipBox->repaint();
}
// The hint is read back from the box and converted to Windows-1252.
std::string frmKoraCal1::Tip() const { return To1252(TipBox->toPlainText()); }

namespace {
// Each text is one line of a .cal file: a line break pasted into it would shift every
// line after it, so it is taken as a blank.
std::string OneLine(const QLineEdit* box)
{
    // Works on a copy of the text, so the box itself keeps any line breaks it holds.
    QString text = box->text();
    for (QChar& c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return To1252(text);
}
}  // namespace

// Each getter returns its box's text as one Windows-1252 line.
std::string frmKoraCal1::CalText2() const { return OneLine(CalText2Box); }
std::string frmKoraCal1::CalText3() const { return OneLine(CalText3Box); }
std::string frmKoraCal1::CalText4() const { return OneLine(CalText4Box); }
// Each setter converts from Windows-1252 and replaces the box's text.
void frmKoraCal1::SetCalText2(const std::string& text) { CalText2Box->setText(From1252(text)); }
void frmKoraCal1::SetCalText3(const std::string& text) { CalText3Box->setText(From1252(text)); }
void frmKoraCal1::SetCalText4(const std::string& text) { CalText4Box->setText(From1252(text)); }

void frmKoraCal1::FrameClosed()
{
    // The close handler decides what happens; without one the dialog only hides and keeps its
    // texts.
    if (OnFrameClosed) OnFrameClosed();
    else hide();
}

// Escape does not run QDialog's own reject, so it neither closes the dialog nor sets a result by
// itself.
void frmKoraCal1::reject() { FrameClosed(); }

void frmKoraCal1::closeEvent(QCloseEvent* event)
{
    // The driver decides: it hides or unloads the dialog itself, or keeps it while a transfer runs.
    event->ignore();
    FrameClosed();
}
