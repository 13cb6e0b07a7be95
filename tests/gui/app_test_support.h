// Answers the modal dialogs the program opens while a test drives it.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <deque>
#include <functional>

#include "core/ProgramFolder.h"
#include "core/serial/PortFile.h"
#include "gui/app/CommandThread.h"
#include "gui/app/ProgramSetup.h"

// The offscreen platform's notes about what it cannot do are not test output.
inline QtMessageHandler& PreviousMessageHandler()
{
    static QtMessageHandler previous = nullptr;
    return previous;
}
inline void QuietPlatformMessages()
{
    PreviousMessageHandler() = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            if (message.startsWith(QStringLiteral("This plugin does not support"))) return;
            if (QtMessageHandler previous = PreviousMessageHandler()) previous(type, context, message);
        });
}

// Points the program folder at `home` and sets it up as a first start does; with `port`
// (1..16) Port.txt names that COM port. False with `error` set when the folder cannot be made.
inline bool UseProgramFolder(const QTemporaryDir& home, QString* error, int port = 0)
{
    if (!home.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    qputenv("KALMIO_HOME", QFile::encodeName(home.path()));
    if (!kalmio::gui::SetUpProgramFolder(kalmio::ProgramFolder(), error)) return false;
    if (port <= 0) return true;
    QFile file(home.filePath(QStringLiteral("Port.txt")));
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    file.write(QByteArray::fromStdString(kalmio::PortFileText(port)));
    return true;
}

struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

class DialogAnswerer : public QObject {
public:
    DialogAnswerer()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start();
    }

    // The next message box is answered with `button`.
    void Box(QMessageBox::StandardButton button)
    {
        answers_.push_back([this, button](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) { unexpected << w->metaObject()->className(); return Close(w); }
            boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            if (onBox) onBox();
            box->button(button)->click();
        });
    }
    // The next message box is answered with its button of object name `name` (a button of
    // its own, not a standard one); the name of its default button is kept in defaultButtons.
    void BoxButton(const QString& name)
    {
        answers_.push_back([this, name](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) { unexpected << w->metaObject()->className(); return Close(w); }
            boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
            defaultButtons << (box->defaultButton() ? box->defaultButton()->objectName() : QString());
            auto* button = box->findChild<QPushButton*>(name);
            if (!button) { unexpected << QStringLiteral("no button ") + name; return Close(w); }
            button->click();
        });
    }
    QStringList defaultButtons;
    // Called while an answered message box is still showing (to look at the program then).
    std::function<void()> onBox;
    // The next file dialog is answered with `path`, or cancelled when it is empty.
    void File(const QString& path)
    {
        answers_.push_back([this, path](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog) { unexpected << w->metaObject()->className(); return Close(w); }
            fileDialogs << dialog->nameFilters().join(QStringLiteral(";;")) + QStringLiteral(" @ ") +
                               dialog->directory().absolutePath();
            if (path.isEmpty()) return dialog->reject();
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }
    bool Done() const { return answers_.empty(); }
    // Message boxes with only an OK button that no answer was given for are answered OK.
    bool okOtherBoxes = false;

    std::vector<SeenBox> boxes;
    QStringList fileDialogs;
    QStringList unexpected;

private:
    static void Close(QWidget* w)
    {
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        else w->close();
    }
    void Poll()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == last_) return;
        last_ = w;
        if (answers_.empty() && okOtherBoxes) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->standardButtons() == QMessageBox::Ok) {
                boxes.push_back({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
                box->button(QMessageBox::Ok)->click();
                return;
            }
        }
        if (answers_.empty()) {
            if (auto* box = qobject_cast<QMessageBox*>(w)) unexpected << box->windowTitle() + QStringLiteral(": ") + box->text();
            else unexpected << w->metaObject()->className();
            return Close(w);
        }
        auto answer = std::move(answers_.front());
        answers_.pop_front();
        answer(w);
    }

    QTimer timer_;
    QPointer<QWidget> last_;
    std::deque<std::function<void(QWidget*)>> answers_;
};

// Waits (letting window messages run, as the program's own loop does) until the command
// started last has ended on the command thread and its end has been carried out. False
// when it is still running after `ms`.
inline bool WaitForCommandEnd(int ms = 30000)
{
    kalmio::gui::CommandThread* commands = kalmio::gui::CommandThread::Instance();
    if (!commands) return true;
    QElapsedTimer timer;
    timer.start();
    while (commands->Busy()) {
        if (timer.elapsed() > ms) return false;
        QTest::qWait(5);
    }
    return true;
}
