// SIGTERM and SIGHUP (a logout, a shutdown, a kill) end the program without a question
// nobody could answer, and without losing readings: a running command (on the window
// thread or the command thread) is stopped as by Escape, an open dialog is cancelled,
// unsaved readings are saved in the program folder's "mes" folder as
// "recovered-<date>-<time>.mes" (a name no file has yet) once the command has ended, and
// then the program ends. The next start of the program offers the file once
// (core/app/KeptReadings.h): the main window asks the watch of the moment (Active) when
// its start has ended.
#pragma once

#include <QObject>
#include <QString>

class KalmioApplication;
class QSocketNotifier;
class QTimer;

class TerminationWatch : public QObject {
    Q_OBJECT
public:
    // Takes over SIGTERM and SIGHUP for `program` (one watch at a time).
    explicit TerminationWatch(KalmioApplication& program);
    ~TerminationWatch() override;

    // Where the last recovery saved the readings (empty when there was nothing to save).
    const QString& RecoveredFile() const { return recovered_; }

    // The watch of the program, while one exists.
    static TerminationWatch* Active() { return active_; }
    // Offers the readings kept at earlier terminations, once each: "Readings were kept when
    // the program was ended: FILE (N readings). Open them now?" (Yes opens the file).
    void OfferKeptReadings();

signals:
    // The readings are safe and the main window has closed: the program may end.
    void ended();

private:
    void Begin();
    void Step();

    KalmioApplication& program_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* poll_ = nullptr;
    int waitedSteps_ = 0;
    QString recovered_;
    bool terminating_ = false;   // a termination signal has come: no answer is taken any more
    static TerminationWatch* active_;
};
