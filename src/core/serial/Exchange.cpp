#include "core/serial/Exchange.h"

#include <algorithm>

#include "core/base/WaitClock.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

namespace {

std::string ClosedMessage(const SerialLink& link)
{
    return "The interface COM" + std::to_string(link.Port()) + " is not open.";
}

ExchangeResult Lost(std::string received, std::string error)
{
    return {ExchangeStatus::LinkLost, std::move(received), std::move(error)};
}

}  // namespace

ExchangeResult Exchange(SerialLink& link, WaitClock& clock, std::string_view send,
                        std::size_t count, int limitMs)
{
    if (!send.empty() && !link.Write(std::string(send))) {
        std::string error = link.TakeLinkError();
        return Lost({}, error.empty() ? ClosedMessage(link) : std::move(error));
    }
    const std::int64_t start = clock.Now();
    std::string received;
    for (;;) {
        if (received.size() < count) received += link.ReadAtMost(count - received.size());
        if (received.size() >= count) return {ExchangeStatus::Ok, std::move(received), {}};
        if (std::string error = link.TakeLinkError(); !error.empty())
            return Lost(std::move(received), std::move(error));
        if (!link.IsOpen()) return Lost(std::move(received), ClosedMessage(link));
        const std::int64_t left = start + limitMs - clock.Now();
        if (left <= 0) return {ExchangeStatus::TimedOut, std::move(received), {}};
        clock.WaitForInputOrEvent(link, static_cast<int>(std::min<std::int64_t>(left, kExchangePollMs)));
    }
}

}  // namespace kalmio
