#include "core/serial/SerialLink.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "core/data/Host.h"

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

void Flush_Input(SerialLink& link, Host& host)
{
    if (!Bytes_Waiting(link)) return;
    do {
        while (Bytes_Waiting(link)) Receive_Byte(link);
        Delay(host, 200);
    } while (Bytes_Waiting(link));
}

void Delay(Host& host, double ms)
{
    if (!(ms > 0)) return;
    host.SleepMs(static_cast<int>(std::ceil(ms)));
}

void SleepMilliseconds(double ms)
{
    if (!(ms > 0)) return;
    using clock = std::chrono::steady_clock;
    const auto end = clock::now() + std::chrono::duration_cast<clock::duration>(
                                        std::chrono::duration<double, std::milli>(ms));
    // sleep_until may wake early on a signal; keep sleeping until the end is reached.
    while (clock::now() < end) std::this_thread::sleep_until(end);
}

}  // namespace kalmio
