/*
 * Byte primitives over any SerialLink: polling for input, sending one byte, taking one byte at
 * once or within a time limit through Exchange, draining input until the line is quiet, and
 * waiting on the clock. LastByte on the link is the state they share.
 */
#include "core/serial/SerialLink.h"

#include <cmath>
#include <utility>

#include "core/base/WaitClock.h"
#include "core/serial/Exchange.h"

namespace kalmio {

bool Bytes_Waiting(SerialLink& link)
{
    return link.InputCount() > 0;
}

LinkStatus Send_Byte(SerialLink& link, std::uint8_t b)
{
    return link.Write(std::string(1, static_cast<char>(b)));
}

std::uint8_t Receive_Byte(SerialLink& link)
{
    std::string got;
    (void)link.ReadAtMost(1, got);  // a failed line is the caller's to notice
    // When nothing was read, LastByte keeps its old value and is returned again.
    if (!got.empty()) link.LastByte = static_cast<std::uint8_t>(got[0]);
    return link.LastByte;
}

LinkStatus Receive_Byte(SerialLink& link, WaitClock& clock, int limitMs)
{
    // Nothing is sent and one byte is awaited; on any failure LastByte is left alone.
    ExchangeResult r = Exchange(link, clock, {}, 1, limitMs);
    if (r.Ok()) link.LastByte = static_cast<std::uint8_t>(r.received[0]);
    return std::move(r.status);
}

void Flush_Input(SerialLink& link, WaitClock& clock)
{
    if (!Bytes_Waiting(link)) return;
    do {
        // Everything waiting at once; the last byte taken is the one LastByte keeps.
        while (Bytes_Waiting(link)) {
            std::string got;
            (void)link.ReadAtMost(static_cast<std::size_t>(link.InputCount()), got);
            // This stops the inner loop if the count claims bytes but the read yields none.
            if (got.empty()) break;
            link.LastByte = static_cast<std::uint8_t>(got.back());
        }
        // Each pass waits 200 ms and drains again if anything came, so it returns only after a
        // quiet 200 ms.
        Delay(clock, 200);
    } while (Bytes_Waiting(link));
}

void Delay(WaitClock& clock, double ms)
{
    // The negated test also rejects NaN; fractions round up, so 0.3 ms waits 1 ms.
    if (!(ms > 0)) return;
    clock.Sleep(static_cast<int>(std::ceil(ms)));
}

}  // namespace kalmio
