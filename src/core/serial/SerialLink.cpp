#include "core/serial/SerialLink.h"

#include <cmath>

#include "core/base/WaitClock.h"
#include "core/serial/Exchange.h"

namespace kalmio {

bool Bytes_Waiting(SerialLink& link)
{
    return link.InputCount() > 0;
}

bool Send_Byte(SerialLink& link, std::uint8_t b)
{
    return link.Write(std::string(1, static_cast<char>(b)));
}

std::uint8_t Receive_Byte(SerialLink& link)
{
    const std::string got = link.ReadAtMost(1);
    if (!got.empty()) link.LastByte = static_cast<std::uint8_t>(got[0]);
    return link.LastByte;
}

ExchangeStatus Receive_Byte(SerialLink& link, WaitClock& clock, int limitMs)
{
    const ExchangeResult r = Exchange(link, clock, {}, 1, limitMs);
    if (r.Ok()) link.LastByte = static_cast<std::uint8_t>(r.received[0]);
    return r.status;
}

void Flush_Input(SerialLink& link, WaitClock& clock)
{
    if (!Bytes_Waiting(link)) return;
    do {
        // Everything waiting at once; the last byte taken is the one LastByte keeps.
        while (Bytes_Waiting(link)) {
            const std::string got = link.ReadAtMost(static_cast<std::size_t>(link.InputCount()));
            if (got.empty()) break;
            link.LastByte = static_cast<std::uint8_t>(got.back());
        }
        Delay(clock, 200);
    } while (Bytes_Waiting(link));
}

void Delay(WaitClock& clock, double ms)
{
    if (!(ms > 0)) return;
    clock.Sleep(static_cast<int>(std::ceil(ms)));
}

}  // namespace kalmio
