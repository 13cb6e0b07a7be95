// What a call on the serial link (or an exchange built on it) ended with: done, the
// instrument did not answer in time, the line failed, the port refused a setting, or the
// user stopped the command. A failure carries the reason as the user is told it.
#pragma once

#include <string>
#include <utility>

namespace kalmio {

enum class LinkResult {
    Ok,        // done
    TimedOut,  // the time limit passed first
    LinkLost,  // the port is not open, could not be opened, or the line failed
    Refused,   // the open port refused a setting or a modem-line change
    Stopped,   // a stop was requested (Escape, END, a window closed, a signal)
};

class LinkStatus {
public:
    LinkStatus() = default;
    LinkStatus(LinkResult result, std::string reason = {}) : result_(result), reason_(std::move(reason)) {}

    static LinkStatus Success() { return {}; }
    static LinkStatus Lost(std::string reason) { return {LinkResult::LinkLost, std::move(reason)}; }
    static LinkStatus TimeOut(std::string reason = {}) { return {LinkResult::TimedOut, std::move(reason)}; }
    static LinkStatus RefusedBecause(std::string reason) { return {LinkResult::Refused, std::move(reason)}; }
    static LinkStatus StoppedByUser() { return {LinkResult::Stopped, {}}; }

    LinkResult Result() const { return result_; }
    bool Ok() const { return result_ == LinkResult::Ok; }
    explicit operator bool() const { return Ok(); }
    // The message for the user (empty for Ok, and where the caller words it itself).
    const std::string& Reason() const { return reason_; }

    bool operator==(LinkResult result) const { return result_ == result; }

    // Several calls that make one step (the settings and both modem lines): the first
    // failure gives the result, and the reasons of all failures are kept, one a line.
    LinkStatus& Add(const LinkStatus& next)
    {
        if (next.Ok()) return *this;
        if (Ok()) return *this = next;
        if (!next.reason_.empty()) reason_ += (reason_.empty() ? "" : "\n") + next.reason_;
        return *this;
    }

private:
    LinkResult result_ = LinkResult::Ok;
    std::string reason_;
};

}  // namespace kalmio
