// The one way the tests run another program: Run starts it, feeds its standard input,
// collects its standard output and error (or sends them to files), waits with a time limit
// and reports how it ended; a Process runs in the background while the test talks to it,
// and is signalled and waited for. POSIX, no Qt: the unit, end-to-end and window tests and
// the benchmarks all use it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace kalmio::test {

// Where one of the child's standard streams goes.
struct Stream {
    enum class Kind { Capture, File, Null, Inherit, ClosedPipe };
    Kind kind = Kind::Capture;
    std::string path;  // File: written (created, emptied) or, for standard input, read

    static Stream Capture() { return {}; }
    static Stream ToFile(std::string path) { return {Kind::File, std::move(path)}; }
    static Stream FromFile(std::string path) { return {Kind::File, std::move(path)}; }
    static Stream Null() { return {Kind::Null, {}}; }
    static Stream Inherit() { return {Kind::Inherit, {}}; }
    // A pipe whose reader has gone (as after "| head -c1" has read its byte).
    static Stream ClosedPipe() { return {Kind::ClosedPipe, {}}; }
};

struct Command {
    Command() = default;
    explicit Command(std::vector<std::string> args) : argv(std::move(args)) {}

    std::vector<std::string> argv;                 // the program (a path, or found on PATH) and its arguments
    std::map<std::string, std::string> env;        // set in the child, over the test's own environment
    std::vector<std::string> unsetEnv;             // removed from the child's environment
    std::string input;                             // standard input when `in` is Capture (then closed)
    Stream in = Stream::Null();
    Stream out = Stream::Capture();
    Stream err = Stream::Capture();
    int timeoutMs = 120000;                        // Run: the child is killed after this long
    // Runs in the child just before the program starts (async-signal-safe calls only:
    // setrlimit, signal, ...). Signals start at their defaults whatever the test set.
    std::function<void()> inChild;

    // A shell command line (sh -c), for tests that need the shell's redirections.
    static Command Shell(const std::string& line) { return Command({"/bin/sh", "-c", line}); }
};

struct ProcessResult {
    int status = -1;         // the exit status; 128 + N when signal N ended it; -1 when it could not start
    bool timedOut = false;   // killed at the time limit
    std::string out, err;    // what was captured
    long maxRssKb = 0;       // the most memory the child used
    double cpuSeconds = 0;   // processor time the child used (user and system)
    bool Exited(int code) const { return !timedOut && status == code; }
};

// A child process in the background: started by the constructor, killed (SIGKILL) and
// reaped by the destructor if it is still running.
class Process {
public:
    explicit Process(Command command) : command_(std::move(command)) { Start(); }
    // A copy of the test process that runs `body` and ends with the status it returns, for
    // what has to happen in a process of its own (signals, resource limits).
    explicit Process(const std::function<int()>& body)
    {
        pid_ = ::fork();
        if (pid_ == 0) ::_exit(body());
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Reap(true);
        }
        CloseAll();
    }

    pid_t Pid() const { return pid_; }
    bool Running() { return pid_ > 0 && !Reap(false); }
    void Signal(int signal)
    {
        if (pid_ > 0) ::kill(pid_, signal);
    }

    // What standard output and error have brought so far (only read while waiting).
    const std::string& Out() const { return result_.out; }
    const std::string& Err() const { return result_.err; }

    // Reads the captured output until `done(Out())` holds (true), the child has ended or
    // `ms` have passed (false).
    bool WaitForOutput(const std::function<bool(const std::string&)>& done, int ms)
    {
        const auto end = Now() + std::chrono::milliseconds(ms);
        while (!done(result_.out)) {
            if (Now() >= end) return false;
            if (Pump(50)) continue;
            if (!Running()) return done(result_.out);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Waits until `done()` holds, checking every few milliseconds while the output is read;
    // false when `ms` passed first.
    bool WaitUntil(const std::function<bool()>& done, int ms)
    {
        const auto end = Now() + std::chrono::milliseconds(ms);
        while (!done()) {
            if (Now() >= end) return false;
            if (!Pump(10)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    // Waits for the end (killing the child after `ms`), reading the rest of the output.
    ProcessResult Wait(int ms = 60000)
    {
        const auto end = Now() + std::chrono::milliseconds(ms);
        while (pid_ > 0) {
            if (!Pump(20)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (Reap(false)) break;
            if (Now() >= end) {
                result_.timedOut = true;
                ::kill(pid_, SIGKILL);
                Reap(true);
            }
        }
        while (Pump(0)) {
        }
        CloseAll();
        return result_;
    }

private:
    static std::chrono::steady_clock::time_point Now() { return std::chrono::steady_clock::now(); }

    static int OpenFor(const Stream& s, bool reading)
    {
        switch (s.kind) {
        case Stream::Kind::File:
            return reading ? ::open(s.path.c_str(), O_RDONLY) : ::open(s.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        case Stream::Kind::Null: return ::open("/dev/null", reading ? O_RDONLY : O_WRONLY);
        default: return -1;
        }
    }

    void Start()
    {
        // A child that ends before it has read all of its input must not end the test.
        if (command_.in.kind == Stream::Kind::Capture) ::signal(SIGPIPE, SIG_IGN);
        int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, closed[2] = {-1, -1};
        if (command_.in.kind == Stream::Kind::Capture && ::pipe(inPipe) != 0) return;
        if (command_.out.kind == Stream::Kind::Capture && ::pipe(outPipe) != 0) return;
        if (command_.err.kind == Stream::Kind::Capture && ::pipe(errPipe) != 0) return;
        if ((command_.out.kind == Stream::Kind::ClosedPipe || command_.err.kind == Stream::Kind::ClosedPipe) &&
            ::pipe(closed) != 0)
            return;
        const int inFd = command_.in.kind == Stream::Kind::Capture ? inPipe[0] : OpenFor(command_.in, true);
        const int outFd = command_.out.kind == Stream::Kind::Capture      ? outPipe[1]
                          : command_.out.kind == Stream::Kind::ClosedPipe ? closed[1]
                                                                          : OpenFor(command_.out, false);
        const int errFd = command_.err.kind == Stream::Kind::Capture      ? errPipe[1]
                          : command_.err.kind == Stream::Kind::ClosedPipe ? closed[1]
                                                                          : OpenFor(command_.err, false);
        if (closed[0] >= 0) ::close(closed[0]);  // the reader has gone before the child starts

        // Everything the child needs is prepared here: after fork it only copies pointers.
        std::map<std::string, std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::size_t eq = entry.find('=');
            if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
        }
        for (const auto& [k, v] : command_.env) env[k] = v;
        for (const std::string& k : command_.unsetEnv) env.erase(k);
        std::vector<std::string> envText;
        for (const auto& [k, v] : env) envText.push_back(k + "=" + v);
        std::vector<char*> envp, argv;
        for (std::string& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        for (std::string& a : command_.argv) argv.push_back(a.data());
        argv.push_back(nullptr);

        pid_ = ::fork();
        if (pid_ == 0) {
            if (command_.in.kind != Stream::Kind::Inherit) ::dup2(inFd, 0);
            if (command_.out.kind != Stream::Kind::Inherit) ::dup2(outFd, 1);
            if (command_.err.kind != Stream::Kind::Inherit) ::dup2(errFd, 2);
            for (int fd = 3; fd < 1024; ++fd) ::close(fd);
            for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            if (command_.inChild) command_.inChild();
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        for (int fd : {inPipe[0], outPipe[1], errPipe[1], closed[1]})
            if (fd >= 0) ::close(fd);
        for (int fd : {inFd, outFd, errFd})
            if (fd >= 0 && fd != inPipe[0] && fd != outPipe[1] && fd != errPipe[1] && fd != closed[1]) ::close(fd);
        if (pid_ < 0) {
            for (int fd : {inPipe[1], outPipe[0], errPipe[0]})
                if (fd >= 0) ::close(fd);
            return;
        }
        in_ = inPipe[1];
        out_ = outPipe[0];
        err_ = errPipe[0];
        for (int fd : {in_, out_, err_})
            if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        if (in_ >= 0 && command_.input.empty()) CloseFd(in_);
    }

    // Feeds the input and reads what has come, waiting up to `ms` for something to happen.
    // False when nothing is left to feed or read.
    bool Pump(int ms)
    {
        pollfd fds[3];
        int n = 0;
        if (in_ >= 0) fds[n++] = {in_, POLLOUT, 0};
        if (out_ >= 0) fds[n++] = {out_, POLLIN, 0};
        if (err_ >= 0) fds[n++] = {err_, POLLIN, 0};
        if (n == 0) return false;
        if (::poll(fds, static_cast<nfds_t>(n), ms) <= 0) return true;
        for (int i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            if (fds[i].fd == in_) {
                const ssize_t w = ::write(in_, command_.input.data() + written_, command_.input.size() - written_);
                if (w > 0) written_ += static_cast<std::size_t>(w);
                if (w < 0 && errno != EAGAIN) written_ = command_.input.size();
                if (written_ >= command_.input.size()) CloseFd(in_);
                continue;
            }
            std::string& into = fds[i].fd == out_ ? result_.out : result_.err;
            char buf[65536];
            const ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
            if (r > 0) into.append(buf, static_cast<std::size_t>(r));
            else if (r == 0 || errno != EAGAIN) CloseFd(fds[i].fd == out_ ? out_ : err_);
        }
        return true;
    }

    // True when the child has ended (and has been reaped).
    bool Reap(bool block)
    {
        if (pid_ <= 0) return true;
        int status = 0;
        rusage usage{};
        const pid_t r = ::wait4(pid_, &status, block ? 0 : WNOHANG, &usage);
        if (r == 0) return false;
        if (r == pid_) {
            result_.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            result_.maxRssKb = usage.ru_maxrss;
            result_.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
        pid_ = -1;
        return true;
    }

    static void CloseFd(int& fd)
    {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void CloseAll()
    {
        CloseFd(in_);
        CloseFd(out_);
        CloseFd(err_);
    }

    Command command_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    std::size_t written_ = 0;
    ProcessResult result_;
};

// Runs `command` to its end (or its time limit) and reports how it ended.
inline ProcessResult Run(Command command)
{
    const int limit = command.timeoutMs;
    Process p(std::move(command));
    return p.Wait(limit);
}

// Runs a shell command line with the test's own standard streams; its exit status (128 + N
// when signal N ended it).
inline int RunShell(const std::string& line, int timeoutMs = 300000)
{
    Command command = Command::Shell(line);
    command.in = command.out = command.err = Stream::Inherit();
    command.timeoutMs = timeoutMs;
    return Run(std::move(command)).status;
}

}  // namespace kalmio::test
