// The lock-step exchange with an instrument: send a few bytes, then wait for exactly the
// number of bytes the instrument answers with, within a time limit. The byte protocol and
// the byte primitives stand on it; every wait goes through the session's WaitClock, so
// the limits hold on virtual time in the tests as on the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/LinkStatus.h"

namespace kalmio {

class SerialLink;
class WaitClock;

struct ExchangeResult {
    // Ok: all expected bytes arrived in time. TimedOut: the limit passed first (no reason).
    // LinkLost: the bytes could not be sent, the port was closed or the line failed; the
    // reason is the link's message for the user.
    LinkStatus status;
    std::string received;  // the bytes taken from the input, at most the expected count

    bool Ok() const { return status.Ok(); }
};

// Longest single wait of an exchange: a lost link or a closed port is noticed at least
// this often even when the link's own wait does not return early.
inline constexpr int kExchangePollMs = 50;

// Writes `send` (nothing when empty), then takes received bytes until `count` have come
// or `limitMs` milliseconds have passed since the write. Bytes that arrive exactly at the
// limit still count. Reads never more than `count` bytes, whatever the link's ReadLength:
// anything the instrument sent beyond them stays waiting. Waits through
// WaitForInputOrEvent; the stop request is left to the caller.
ExchangeResult Exchange(SerialLink& link, WaitClock& clock, std::string_view send,
                        std::size_t count, int limitMs);

}  // namespace kalmio
