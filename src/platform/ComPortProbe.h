// Which COM numbers can be opened now, and what is behind each: the device path and, for
// USB-serial adapters, what the system reports of them. COM n is the device of the table in
// core/serial/ComPorts.h, or $KALMIO_COM<n>. Used by the port chooser and kalmio-cli.
#pragma once

#include <string>
#include <vector>

namespace kalmio {

// Texts are UTF-8.
struct ComPortDetails {
    int Port = 0;
    std::string DevicePath;     // as configured: the table's device or $KALMIO_COM<n>
    std::string ResolvedPath;   // the device after following links (empty when it is the same)
    std::string Description;    // e.g. "FT232R USB UART"; empty when the system reports none
    std::string Manufacturer;
    std::string SerialNumber;
};

// True when COM `port` opens now (it is closed again at once). A missing device is not
// tried; a device in use by another program does not open.
bool CanOpenComPort(int port);

// The ports of COM 1..16 that open now, in increasing order.
std::vector<int> OpenableComPorts();

// What is behind COM `port`. The system's list of serial devices is matched by the
// device path after following links (a /dev/serial/by-id name, a $KALMIO_COM<n> link).
ComPortDetails DescribeComPort(int port);
std::vector<ComPortDetails> DescribeComPorts(const std::vector<int>& ports);

// One line for a person: the device path (with the device it leads to), then the
// description, maker and serial number that are known, e.g.
// "/dev/ttyUSB0 — FT232R USB UART, FTDI, serial A10K3XYZ".
std::string DetailsText(const ComPortDetails& details);

}  // namespace kalmio
