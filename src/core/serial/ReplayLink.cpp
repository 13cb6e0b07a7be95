/*
 * Plays a capture back as a serial link on a wait clock. Pump moves it: each call plays every
 * record whose time, counted from the first Open, has come. It appends rx bytes to input_ under
 * the null and end-of-file rules, keeps the first lost message and skips tx; records due while the
 * port is closed are dropped. Every query, read, write, wait and Close calls Pump first, so
 * records play only when the program looks. Reads hand out input_ through the taken_ offset.
 */
#include "core/serial/ReplayLink.h"

#include <algorithm>
#include <utility>

namespace kalmio {

namespace {
// InputCount is a 16-bit count; nothing that arrives is dropped.
constexpr std::size_t kMaxInputCount = 32767;
}  // namespace

ReplayLink::ReplayLink(std::vector<RawRecord> capture, WaitClock& clock)
    : capture_(std::move(capture)), clock_(clock)
{
}

LinkStatus ReplayLink::Open()
{
    // Opening an open port is Ok and keeps its input.
    if (open_) return {};
    if (!started_) openedAt_ = clock_.Now();
    started_ = true;
    open_ = true;
    input_.clear();
    taken_ = 0;
    stoppedAtEof_ = false;
    lastEvent_ = kEventNone;
    lostReason_.clear();
    return {};
}

void ReplayLink::Close()
{
    Pump();
    open_ = false;
    input_.clear();
    taken_ = 0;
}

void ReplayLink::Pump()
{
    // Before the first Open nothing plays and next_ stays 0.
    if (!started_) return;
    const std::int64_t now = clock_.Now() - openedAt_;
    // A record due exactly now plays; the loop stops at the first record not yet due, so any
    // record after it waits too.
    for (; next_ < capture_.size() && capture_[next_].Ms <= now; ++next_) {
        const RawRecord& r = capture_[next_];
        if (!open_) continue;  // on a closed port: gone
        switch (r.What) {
        case RawRecord::Kind::Written: break;  // the program's part
        case RawRecord::Kind::Lost:
            // Only the first failure counts; a lost record with no bytes gets a default message.
            if (lostReason_.empty()) lostReason_ = r.Bytes.empty() ? "The connection was lost." : r.Bytes;
            break;
        case RawRecord::Kind::Received:
            for (const char c : r.Bytes) {
                // After a 0x1a byte nothing more is taken until ClearInput or Open clears
                // stoppedAtEof_.
                if (stoppedAtEof_) break;
                if (discardNulls_ && c == '\0') continue;
                if (stopAtEof_ && c == '\x1a') {
                    stoppedAtEof_ = true;
                    break;
                }
                input_ += c;
            }
            break;
        }
    }
    // The receive event is set once unread bytes reach the threshold; only Open sets lastEvent_
    // back to none.
    if (receiveThreshold_ > 0 && input_.size() - taken_ >= static_cast<std::size_t>(receiveThreshold_))
        lastEvent_ = kEventReceive;
}

LinkStatus ReplayLink::Line() const
{
    if (!open_ || lostReason_.empty()) return {};
    return LinkStatus::Lost(lostReason_);
}

int ReplayLink::InputCount()
{
    Pump();
    // Above 32767 unread bytes the count stays at 32767, and the rest stays queued.
    return static_cast<int>(std::min(input_.size() - taken_, kMaxInputCount));
}

void ReplayLink::ClearInput()
{
    Pump();
    input_.clear();
    taken_ = 0;
    stoppedAtEof_ = false;
}

LinkStatus ReplayLink::Read(std::string& into)
{
    return ReadAtMost(readLength_ == 0 ? std::string::npos : static_cast<std::size_t>(readLength_), into);
}

LinkStatus ReplayLink::ReadAtMost(std::size_t max, std::string& into)
{
    Pump();
    const std::size_t n = std::min(max, input_.size() - taken_);
    into.append(input_, taken_, n);
    taken_ += n;
    // What was handed out goes once it is the larger part: one-character reads stay cheap.
    if (taken_ == input_.size() || (taken_ > 4096 && taken_ * 2 > input_.size())) {
        input_.erase(0, taken_);
        taken_ = 0;
    }
    // The line's status comes with the bytes, so a failed line still hands out what it received.
    return Line();
}

LinkStatus ReplayLink::Write(const std::string& bytes)
{
    if (!open_) return LinkStatus::Lost("The interface COM" + std::to_string(port_) + " is not open.");
    Pump();
    // After the line has failed, writes are refused and not kept.
    if (!lostReason_.empty()) return Line();
    if (!bytes.empty()) writes_.push_back({clock_.Now() - openedAt_, RawRecord::Kind::Written, bytes});
    return {};
}

int ReplayLink::LastEvent()
{
    Pump();
    return lastEvent_;
}

LinkStatus ReplayLink::LineStatus()
{
    Pump();
    return Line();
}

void ReplayLink::WaitForInput(int)
{
    Pump();
}

std::string ReplayLink::Written() const
{
    std::string all;
    for (const RawRecord& w : writes_) all += w.Bytes;
    return all;
}

std::string ReplayLink::CapturedWrites() const
{
    std::string all;
    for (const RawRecord& r : capture_)
        if (r.What == RawRecord::Kind::Written) all += r.Bytes;
    return all;
}

}  // namespace kalmio
