// COM port numbers and the devices they stand for.
//
// The program names its ports COM1..COM16 (Port.txt stores the number). On Linux and
// other POSIX systems the numbers map to device paths by one table:
//
//   COM1..COM4    /dev/ttyS0 .. /dev/ttyS3     on-board RS-232 ports
//   COM5..COM12   /dev/ttyUSB0 .. /dev/ttyUSB7 USB-serial adapters (FTDI, CP210x, PL2303)
//   COM13..COM16  /dev/ttyACM0 .. /dev/ttyACM3 USB CDC-ACM adapters
//
// On Windows COM n is the device "COMn". The environment variable KALMIO_COM<n>, when set
// and not empty, points COM n at any device path instead, e.g. KALMIO_COM3=/tmp/x/ttyA
// (a pseudo-terminal made by kalmio-sim, a symlink under /dev/serial/by-id, ...).
#pragma once

#include <string>

namespace kalmio {

inline constexpr int kFirstComPort = 1;
inline constexpr int kLastComPort = 16;

// The serial link takes COM 1 to COM 16 and rejects 0 and the numbers beyond.
inline constexpr bool IsComPortNumber(int port) { return port >= kFirstComPort && port <= kLastComPort; }

// The device path of COM `port`; empty for numbers outside 1..16 without an override.
std::string ComDevicePath(int port);

// The table entry alone, without the environment override.
std::string DefaultComDevicePath(int port);

}  // namespace kalmio
