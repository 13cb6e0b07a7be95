/*
 * Runs one send-then-count exchange: a single write, then a loop that reads only the bytes still
 * missing, checks the line, the port and the deadline in that order, and sleeps in waits capped at
 * kExchangePollMs.
 */
#include "core/serial/Exchange.h"

#include <algorithm>

#include "core/base/WaitClock.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

namespace {

LinkStatus Closed(const SerialLink& link)
{
    return LinkStatus::Lost("The interface COM" + std::to_string(link.Port()) + " is not open.");
}

}  // namespace

ExchangeResult Exchange(SerialLink& link, WaitClock& clock, std::string_view send,
                        std::size_t count, int limitMs)
{
    if (!send.empty()) {
        LinkStatus written = link.Write(std::string(send));
        // A failed write that gives no reason is reported with the closed-port message instead.
        if (!written) return {written.Reason().empty() ? Closed(link) : std::move(written), {}};
    }
    const std::int64_t start = clock.Now();
    std::string received;
    for (;;) {
        LinkStatus line = received.size() < count ? link.ReadAtMost(count - received.size(), received)
                                                  : LinkStatus::Success();
        // The count is checked before the read's status, so a read that fails after completing the
        // count still counts as success.
        if (received.size() >= count) return {LinkStatus::Success(), std::move(received)};
        if (!line) return {std::move(line), std::move(received)};
        if (!link.IsOpen()) return {Closed(link), std::move(received)};
        // Example: start 1000, limit 200, now 1150 leaves 50 ms, and the wait below is cut to 50.
        const std::int64_t left = start + limitMs - clock.Now();
        if (left <= 0) return {LinkStatus::TimeOut(), std::move(received)};
        clock.WaitForInputOrEvent(link, static_cast<int>(std::min<std::int64_t>(left, kExchangePollMs)));
    }
}

}  // namespace kalmio
