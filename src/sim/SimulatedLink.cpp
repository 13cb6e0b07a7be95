/*
 * Drives the model synchronously. Every query on the link first pulls whatever the model has
 * emitted up to the current time into the input queue, applying the NUL and end-of-file filters.
 * Writes are handed to the model whole. The open state gates both directions, and the link's frame
 * reaches the model before it is opened and whenever it changes while open.
 */
#include "sim/SimulatedLink.h"

#include <algorithm>

#include "core/base/WaitClock.h"

namespace kalmio::sim {

namespace {
// InputCount is a 16-bit count; nothing that arrives is dropped.
constexpr std::size_t kMaxInputCount = 32767;
}  // namespace

SimulatedLink::SimulatedLink(InstrumentModel& model, TimeSource now)
    : model_(model), now_(std::move(now))
{
}

SimulatedLink::SimulatedLink(InstrumentModel& model, WaitClock& clock)
    : SimulatedLink(model, [&clock] { return clock.Now(); })
{
}

LinkStatus SimulatedLink::SetSettings(const std::string& settings)
{
    settings_ = settings;
    if (open_) {
        Pump();  // what arrived before the change arrived at the former rate
        model_.SetFrame(settings_);
    }
    return {};
}

LinkStatus SimulatedLink::Open()
{
    if (open_) return {};
    open_ = true;
    // Opening starts with an empty queue, no end-of-file stop and no event; the frame goes to the
    // model before Open so that its pacing applies from the first byte.
    input_.clear();
    stoppedAtEof_ = false;
    lastEvent_ = kEventNone;
    model_.SetFrame(settings_);
    model_.Open(now_());
    return {};
}

void SimulatedLink::Close()
{
    if (open_) model_.Close(now_());
    open_ = false;
    input_.clear();
    stoppedAtEof_ = false;
}

void SimulatedLink::Pump()
{
    if (!open_) return;
    const std::string arrived = model_.Output(now_());
    if (arrived.empty()) return;
    for (char c : arrived) {
        // Once a 0x1A has been seen with stop-at-EOF on, the rest of this batch and every later
        // byte is dropped until ClearInput, Open or Close resets the stop; the 0x1A itself is not
        // queued.
        if (stoppedAtEof_) break;
        if (discardNulls_ && c == '\0') continue;
        if (stopAtEof_ && c == '\x1a') {
            stoppedAtEof_ = true;
            break;
        }
        input_ += c;
    }
    if (receiveThreshold_ > 0 && input_.size() >= static_cast<std::size_t>(receiveThreshold_))
        lastEvent_ = kEventReceive;
}

int SimulatedLink::InputCount()
{
    Pump();
    // Example: 40000 queued bytes report 32767, yet all of them stay readable.
    return static_cast<int>(std::min(input_.size(), kMaxInputCount));
}

void SimulatedLink::ClearInput()
{
    Pump();
    input_.clear();
    stoppedAtEof_ = false;
}

LinkStatus SimulatedLink::Read(std::string& into)
{
    // A read length of 0 means no limit, so the whole queue is returned.
    return ReadAtMost(readLength_ == 0 ? input_.max_size() : static_cast<std::size_t>(readLength_), into);
}

LinkStatus SimulatedLink::ReadAtMost(std::size_t max, std::string& into)
{
    Pump();
    const std::size_t n = std::min(max, input_.size());
    into.append(input_, 0, n);
    input_.erase(0, n);
    return {};
}

LinkStatus SimulatedLink::Write(const std::string& bytes)
{
    if (!open_) return LinkStatus::Lost("The interface COM" + std::to_string(port_) + " is not open.");
    if (bytes.empty()) return {};
    // Pumping first takes in what the model sent up to now, before the model reacts to this write.
    Pump();
    model_.Receive(bytes, now_());
    if (sendThreshold_ > 0 && bytes.size() >= static_cast<std::size_t>(sendThreshold_))
        lastEvent_ = kEventSend;  // the output queue empties at once
    return {};
}

int SimulatedLink::LastEvent()
{
    Pump();
    // The event stays as last set; reading does not clear it.
    return lastEvent_;
}

void SimulatedLink::WaitForInput(int)
{
    Pump();
}

}  // namespace kalmio::sim
