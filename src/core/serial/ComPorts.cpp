/*
 * Maps a COM number to a device path, preferring a non-empty KALMIO_COM<n> override over the
 * platform's table.
 */
#include "core/serial/ComPorts.h"

#include <cstdlib>

namespace kalmio {

std::string DefaultComDevicePath(int port)
{
    if (port < kFirstComPort || port > kLastComPort) return {};
#ifdef _WIN32
    return "COM" + std::to_string(port);
#else
    if (port <= 4) return "/dev/ttyS" + std::to_string(port - 1);
    // COM 5 gives /dev/ttyUSB0 and COM 12 gives /dev/ttyUSB7; the range check above keeps each
    // index from going negative.
    if (port <= 12) return "/dev/ttyUSB" + std::to_string(port - 5);
    return "/dev/ttyACM" + std::to_string(port - 13);
#endif
}

std::string ComDevicePath(int port)
{
    const std::string name = "KALMIO_COM" + std::to_string(port);
    if (const char* v = std::getenv(name.c_str()); v && *v) return v;
    return DefaultComDevicePath(port);
}

}  // namespace kalmio
