// The command thread: a procedure's calls to the window thread, the session's owner at each
// moment, the end of a procedure carried out on the window thread, a second command refused.

#include <QtTest>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "core/base/CommandRunner.h"
#include "gui/app/CommandThread.h"
#include "gui/app/DeferredSync.h"

using kalmio::CommandGuard;
using kalmio::RunningCommand;
using kalmio::StopToken;
using kalmio::gui::CommandThread;

// Runs small procedures through CommandThread to check how a command is carried out. Start takes a
// RunningCommand from RunningCommand::TryStart on a CommandGuard and a StopToken. It runs the
// procedure on the command thread and then the optional finished callback, after which Busy() and
// the guard's Running() turn false. Inside the procedure, OnWindowThread hands a lambda to the
// window thread and returns its result or rethrows its exception. SessionReadable tells whether
// the calling thread may read the session at that moment. Each test builds its own thread, guard
// and stop token.
class CommandThreadTest : public QObject {
    Q_OBJECT
private slots:
    // Checks three things: the procedure runs on commands.Thread() rather than the test's thread,
    // the lambda given to OnWindowThread runs on the window thread, and that lambda's return value
    // 42 comes back to the procedure.
    void ProcedureRunsOffTheWindowThreadAndItsCallsRunOnIt()
    {
        CommandThread commands;
        CommandGuard guard;
        StopToken stop;
        QThread* window = QThread::currentThread();
        QThread* ranOn = nullptr;
        QThread* calledOn = nullptr;
        bool readableInCall = false;
        bool readableInProcedure = false;
        bool readableInFinished = false;
        int answer = 0;
        std::atomic<bool> finished{false};
        // Before any command starts, the window thread may read the session.
        QVERIFY(CommandThread::SessionReadable());
        QVERIFY(commands.Start(
            RunningCommand::TryStart(guard, stop, nullptr, {"test", false}),
            [&] {
                ranOn = QThread::currentThread();
                // OnWindowThread returns the lambda's own result, so the procedure cannot go on
                // until the window thread has run it.
                answer = CommandThread::OnWindowThread([&] {
                    calledOn = QThread::currentThread();
                    readableInCall = CommandThread::SessionReadable();
                    return 42;
                });
                readableInProcedure = CommandThread::SessionReadable();
            },
            [&] {
                readableInFinished = CommandThread::SessionReadable();
                finished = true;
            }));
        // Busy and the guard's Running are already true as soon as Start returns.
        QVERIFY(commands.Busy());
        QVERIFY(guard.Running());
        // QTRY_VERIFY processes events while it polls, which gives the window thread its chance to
        // serve the procedure's OnWindowThread call.
        QTRY_VERIFY(!commands.Busy());
        QVERIFY(finished);
        QVERIFY(!guard.Running());
        QVERIFY(ranOn != window && ranOn == commands.Thread());
        QCOMPARE(calledOn, window);
        QCOMPARE(answer, 42);
        QVERIFY(readableInCall);
        QVERIFY(readableInProcedure);
        QVERIFY(readableInFinished);
    }

    // While a procedure holds the session, the window thread may not read it, and both ways of
    // starting a second command are refused.
    void WhileAProcedureRunsTheSessionIsNotTheWindowThreadsAndASecondCommandIsRefused()
    {
        CommandThread commands;
        CommandGuard guard;
        StopToken stop;
        std::atomic<bool> release{false};
        std::atomic<bool> started{false};
        QVERIFY(commands.Start(RunningCommand::TryStart(guard, stop, nullptr, {"held", true}), [&] {
            // The procedure spins on release, so the command stays running until the test lets it
            // go; started tells the test it has really begun.
            started = true;
            while (!release) std::this_thread::yield();
        }));
        QTRY_VERIFY(started);
        QVERIFY(!CommandThread::SessionReadable());
        // The guard is still held by the running command, so a second TryStart on it yields
        // nothing usable.
        QVERIFY(!RunningCommand::TryStart(guard, stop, nullptr, {"second", false}));
        QVERIFY(!commands.Start(nullptr, [] {}));
        // Ends the spin; the procedure returns and the command finishes.
        release = true;
        QTRY_VERIFY(!commands.Busy());
        QVERIFY(CommandThread::SessionReadable());
    }

    // A DeferredSync marked while a procedure holds the session keeps its update back, even across
    // turns of the event loop, until after the procedure's next OnWindowThread call.
    void AViewMarkedWhileAProcedureRunsWaitsForItsNextCall()
    {
        CommandThread commands;
        CommandGuard guard;
        StopToken stop;
        QObject owner;
        int updates = 0;
        bool readableAtUpdate = false;
        // The update counts itself, records whether the session was readable, and clears the mark
        // so Dirty turns false again.
        DeferredSync sync(&owner, [&] {
            ++updates;
            readableAtUpdate = CommandThread::SessionReadable();
            sync.Clear();
        });
        std::atomic<bool> running{false};
        std::atomic<bool> release{false};
        // -1 means the call never ran; after the call it must read 0.
        int updatesSeenInCall = -1;
        QVERIFY(commands.Start(RunningCommand::TryStart(guard, stop, nullptr, {"views", false}), [&] {
            running = true;
            while (!release) std::this_thread::yield();
            updatesSeenInCall = CommandThread::OnWindowThread([&] { return updates; });
        }));
        QTRY_VERIFY(running);
        sync.Mark();        // a change notice while the procedure has the session
        QTest::qWait(30);   // the deferred update's turn of the event loop passes meanwhile
        QCOMPARE(updates, 0);
        // The mark survives the skipped turn, so the update is still owed.
        QVERIFY(sync.Dirty());
        release = true;
        QTRY_VERIFY(!commands.Busy());
        QCOMPARE(updates, 1);
        QVERIFY(readableAtUpdate);
        QCOMPARE(updatesSeenInCall, 0);   // the call ran first, the view caught up right after it
    }

    // WaitUntilIdle, with no event loop turning, must itself carry out the procedure's
    // window-thread calls and the finished callback before it returns.
    void WaitUntilIdleCarriesOutTheCallsOfAnEndingProcedureWithoutAnEventLoop()
    {
        CommandThread commands;
        CommandGuard guard;
        StopToken stop;
        int calls = 0;
        bool finished = false;
        QVERIFY(commands.Start(
            RunningCommand::TryStart(guard, stop, nullptr, {"ending", false}),
            [&] {
                for (int i = 0; i < 3; ++i) CommandThread::OnWindowThread([&] { ++calls; });
            },
            [&] { finished = true; }));
        // No QTRY here: calls can reach 3 only if WaitUntilIdle serves each call itself.
        commands.WaitUntilIdle();
        QCOMPARE(calls, 3);
        QVERIFY(finished);
        QVERIFY(!guard.Running());
    }

    // An exception thrown in a window-thread call is rethrown to the procedure at that call. An
    // exception escaping the procedure ends the command, frees the guard and is reported as a
    // critical message.
    void AnExceptionInAProcedureEndsTheCommandAndReachesTheProcedureFromItsCall()
    {
        CommandThread commands;
        CommandGuard guard;
        StopToken stop;
        bool caught = false;
        QVERIFY(commands.Start(RunningCommand::TryStart(guard, stop, nullptr, {"faulty", false}), [&] {
            try {
                // The window-side runtime_error comes back out of OnWindowThread on the command
                // thread and is caught here.
                CommandThread::OnWindowThread([] { throw std::runtime_error("window side"); });
            } catch (const std::runtime_error&) {
                caught = true;
            }
            throw std::runtime_error("procedure");
        }));
        // The text must match exactly, with the escaping exception's what() after the colon; an
        // expected message that never comes also fails the test.
        QTest::ignoreMessage(QtCriticalMsg, "A command ended with an unexpected error: procedure");
        QTRY_VERIFY(!commands.Busy());
        QVERIFY(caught);
        QVERIFY(!guard.Running());
    }
};

QTEST_MAIN(CommandThreadTest)
#include "app_command_thread_test.moc"
