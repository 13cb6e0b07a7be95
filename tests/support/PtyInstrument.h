// A pseudo-terminal for tests: the program opens the slave side by its path (through
// KALMIO_COM<n>), the test is the instrument on the master side. Play() runs the instrument
// on a thread: `respond` is called about every 10 ms with the bytes received since the last
// call and the milliseconds since Play() started, and returns what to send now.
#pragma once

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kalmio::test {

class PtyInstrument {
public:
    using Respond = std::function<std::string(const std::string& received, long ms)>;

    PtyInstrument()
    {
        int slave = -1;
        openpty(&master_, &slave, nullptr, nullptr, nullptr);
        slavePath_ = ttyname(slave);
        termios t{};
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        close(slave);
    }
    ~PtyInstrument()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        close(master_);
    }
    PtyInstrument(const PtyInstrument&) = delete;
    PtyInstrument& operator=(const PtyInstrument&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int Master() const { return master_; }

    // Sends at once (the line may take part of it only; see SendAll).
    void Send(std::string_view bytes) const { (void)!write(master_, bytes.data(), bytes.size()); }
    // Writes everything, calling `whileFull` while the line is full (so a link can take it in).
    void SendAll(std::string_view bytes, const std::function<void()>& whileFull) const
    {
        std::size_t sent = 0;
        for (int tries = 0; sent < bytes.size() && tries < 1000; ++tries) {
            pollfd p{master_, POLLOUT, 0};
            if (poll(&p, 1, 10) > 0) {
                const ssize_t n = write(master_, bytes.data() + sent, bytes.size() - sent);
                if (n > 0) sent += static_cast<std::size_t>(n);
            }
            if (whileFull) whileFull();
        }
    }
    // What the program has sent, waiting up to `waitMs` for the first bytes.
    std::string Received(int waitMs = 200) const
    {
        std::string got;
        pollfd p{master_, POLLIN, 0};
        while (poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
            char buf[256];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
            waitMs = 50;
        }
        return got;
    }

    // Plays the instrument on a thread until the object goes.
    void Play(Respond respond)
    {
        thread_ = std::thread([this, respond = std::move(respond)] {
            const auto start = std::chrono::steady_clock::now();
            while (!stop_) {
                std::string chunk;
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                    char buf[256];
                    const ssize_t n = read(master_, buf, sizeof buf);
                    if (n > 0) chunk.assign(buf, static_cast<std::size_t>(n));
                }
                if (!chunk.empty()) {
                    std::lock_guard lock(mutex_);
                    heard_ += chunk;
                }
                const long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                      std::chrono::steady_clock::now() - start)
                                                      .count());
                const std::string answer = respond(chunk, ms);
                if (!answer.empty()) SendAll(answer, {});
            }
        });
    }
    // Everything the program has sent to the playing instrument so far.
    std::string Heard() const
    {
        std::lock_guard lock(mutex_);
        return heard_;
    }

    // Answers `reply` once the program has sent `command`.
    static Respond AnswerOnce(std::string command, std::string reply)
    {
        return [command = std::move(command), reply = std::move(reply), received = std::string(),
                done = false](const std::string& chunk, long) mutable {
            received += chunk;
            if (done || received.find(command) == std::string::npos) return std::string();
            done = true;
            return reply;
        };
    }

private:
    int master_ = -1;
    std::string slavePath_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string heard_;
};

}  // namespace kalmio::test
