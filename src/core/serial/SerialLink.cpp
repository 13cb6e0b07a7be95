#include "core/serial/SerialLink.h"

#include <cmath>

#include "core/app/WaitClock.h"

namespace kalmio {

bool Bytes_Waiting(SerialLink& link)
{
    return link.InputCount() > 0;
}

void Send_Byte(SerialLink& link, std::uint8_t b)
{
    link.Write(std::string(1, static_cast<char>(b)));
}

std::uint8_t Receive_Byte(SerialLink& link)
{
    const std::string got = link.Read();
    if (!got.empty()) link.LastByte = static_cast<std::uint8_t>(got[0]);
    return link.LastByte;
}

void Flush_Input(SerialLink& link, WaitClock& clock)
{
    if (!Bytes_Waiting(link)) return;
    do {
        while (Bytes_Waiting(link)) Receive_Byte(link);
        Delay(clock, 200);
    } while (Bytes_Waiting(link));
}

void Delay(WaitClock& clock, double ms)
{
    if (!(ms > 0)) return;
    clock.Sleep(static_cast<int>(std::ceil(ms)));
}

}  // namespace kalmio
