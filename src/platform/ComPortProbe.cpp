/*
 * Probes COM numbers by opening their device paths, and describes them by matching each path,
 * after links are followed, against the system's list of serial devices. CanOpenComPort checks the
 * file system first and opens the port only when the device exists; OpenableComPorts runs it over
 * kFirstComPort to kLastComPort. DescribeComPorts reads the system list once and fills the details
 * of each port, and DetailsText joins them into one line.
 */
#include "platform/ComPortProbe.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <filesystem>
#include <system_error>

#include "core/serial/ComPorts.h"

namespace kalmio {

namespace {

// Returns an empty string when the path is missing or cannot be resolved; the error code keeps
// canonical from throwing.
std::string Canonical(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    return ec ? std::string() : real.string();
}

}  // namespace

bool CanOpenComPort(int port)
{
    const std::string path = ComDevicePath(port);
    // Most of the sixteen are absent: a look at the file system is enough for them.
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return false;
    QSerialPort serial;
    serial.setPortName(QString::fromLocal8Bit(path.c_str()));
    if (!serial.open(QIODevice::ReadWrite)) return false;
    serial.close();
    return true;
}

std::vector<int> OpenableComPorts()
{
    std::vector<int> ports;
    for (int n = kFirstComPort; n <= kLastComPort; ++n)
        if (CanOpenComPort(n)) ports.push_back(n);
    return ports;
}

std::vector<ComPortDetails> DescribeComPorts(const std::vector<int>& ports)
{
    std::vector<ComPortDetails> result;
    if (ports.empty()) return result;
    // The system's list is read once for all of them.
    const QList<QSerialPortInfo> known = QSerialPortInfo::availablePorts();
    for (int port : ports) {
        ComPortDetails d;
        d.Port = port;
        d.DevicePath = ComDevicePath(port);
        const std::string real = Canonical(d.DevicePath);
        // ResolvedPath is set only when following links leads elsewhere, e.g. a /dev/serial/by-id
        // name that resolves to /dev/ttyUSB0.
        if (!real.empty() && real != d.DevicePath) d.ResolvedPath = real;
        for (const QSerialPortInfo& info : known) {
            // Both sides are resolved before comparing, so a link and its target match; a port
            // whose path does not resolve gets no description, and the first matching entry wins.
            if (real.empty() || Canonical(info.systemLocation().toStdString()) != real) continue;
            d.Description = info.description().toStdString();
            d.Manufacturer = info.manufacturer().toStdString();
            d.SerialNumber = info.serialNumber().toStdString();
            break;
        }
        result.push_back(std::move(d));
    }
    return result;
}

// The list holds one entry, since DescribeComPorts fills one for each port asked for.
ComPortDetails DescribeComPort(int port) { return DescribeComPorts({port}).front(); }

std::string DetailsText(const ComPortDetails& d)
{
    std::string text = d.DevicePath;
    if (!d.ResolvedPath.empty()) text += " (" + d.ResolvedPath + ")";
    std::string about;
    for (const std::string* part : {&d.Description, &d.Manufacturer})
        if (!part->empty()) about += (about.empty() ? "" : ", ") + *part;
    // With no description or maker the tail reads "serial X", otherwise ", serial X".
    if (!d.SerialNumber.empty()) about += (about.empty() ? "serial " : ", serial ") + d.SerialNumber;
    if (!about.empty()) text += " \u2014 " + about;
    return text;
}

}  // namespace kalmio
