#include "platform/QtSerialLink.h"

#include <QElapsedTimer>
#ifdef Q_OS_UNIX
#include <poll.h>
#endif
#include <QThread>
#include <algorithm>
#include <filesystem>

#include "core/serial/ComPorts.h"

namespace kalmio {

namespace {

struct Frame {
    qint32 baud = 9600;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    bool valid = false;
};

// "38400,n,8,1" and the like: baud, parity letter (n, e, o, m, s), data bits, stop bits.
Frame ParseSettings(const std::string& text)
{
    Frame f;
    std::vector<std::string> parts;
    std::string part;
    for (char c : text + ",") {
        if (c == ',') {
            parts.push_back(part);
            part.clear();
        } else if (c != ' ') {
            part += c;
        }
    }
    if (parts.size() != 4) return f;
    try {
        f.baud = std::stoi(parts[0]);
    } catch (...) {
        return f;
    }
    switch (parts[1].empty() ? '?' : static_cast<char>(std::tolower(parts[1][0]))) {
    case 'n': f.parity = QSerialPort::NoParity; break;
    case 'e': f.parity = QSerialPort::EvenParity; break;
    case 'o': f.parity = QSerialPort::OddParity; break;
    case 'm': f.parity = QSerialPort::MarkParity; break;
    case 's': f.parity = QSerialPort::SpaceParity; break;
    default: return f;
    }
    if (parts[2] == "5") f.dataBits = QSerialPort::Data5;
    else if (parts[2] == "6") f.dataBits = QSerialPort::Data6;
    else if (parts[2] == "7") f.dataBits = QSerialPort::Data7;
    else if (parts[2] == "8") f.dataBits = QSerialPort::Data8;
    else return f;
    if (parts[3] == "1") f.stopBits = QSerialPort::OneStop;
    else if (parts[3] == "1.5") f.stopBits = QSerialPort::OneAndHalfStop;
    else if (parts[3] == "2") f.stopBits = QSerialPort::TwoStop;
    else return f;
    f.valid = f.baud > 0;
    return f;
}

bool IsPseudoTerminalPath(const std::string& path)
{
    std::error_code ec;
    const std::string real = std::filesystem::canonical(path, ec).string();
    return !ec && (real.rfind("/dev/pts/", 0) == 0 || real == "/dev/ptmx");
}

constexpr int kMaxInputCount = 32767;

std::string SizeText(std::size_t bytes)
{
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    if (bytes >= kMiB && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

QtSerialLink::QtSerialLink() = default;

QtSerialLink::~QtSerialLink()
{
    Close();
}

std::string QtSerialLink::PortName() const
{
    return "COM" + std::to_string(port_) + (devicePath_.empty() ? "" : " (" + devicePath_ + ")");
}

LinkStatus QtSerialLink::Refusal(const std::string& what)
{
    // A pseudo-terminal has no modem lines and may refuse frames it cannot carry; only a
    // real port's refusal means the instrument will not be understood.
    if (pseudoTerminal_) return {};
    return LinkStatus::RefusedBecause("The interface " + PortName() + " refused " + what + ": " +
                                      serial_.errorString().toStdString());
}

LinkStatus QtSerialLink::SetSettings(const std::string& settings)
{
    settings_ = settings;
    return serial_.isOpen() ? ApplySettings() : LinkStatus();
}

LinkStatus QtSerialLink::ApplySettings()
{
    const Frame f = ParseSettings(settings_);
    if (!f.valid) return LinkStatus::RefusedBecause("The serial settings \"" + settings_ + "\" are not valid.");
    LinkStatus status;
    if (!serial_.setBaudRate(f.baud)) status.Add(Refusal("the baud rate " + std::to_string(f.baud)));
    if (!serial_.setDataBits(f.dataBits)) status.Add(Refusal("the data bits of \"" + settings_ + "\""));
    if (!serial_.setParity(f.parity)) status.Add(Refusal("the parity of \"" + settings_ + "\""));
    if (!serial_.setStopBits(f.stopBits)) status.Add(Refusal("the stop bits of \"" + settings_ + "\""));
    serial_.clearError();
    return status;
}

LinkStatus QtSerialLink::ApplyRts()
{
    LinkStatus status;
    if (!serial_.setRequestToSend(rts_)) status = Refusal(std::string("RTS ") + (rts_ ? "on" : "off"));
    serial_.clearError();
    return status;
}

LinkStatus QtSerialLink::ApplyDtr()
{
    LinkStatus status;
    if (!serial_.setDataTerminalReady(dtr_)) status = Refusal(std::string("DTR ") + (dtr_ ? "on" : "off"));
    serial_.clearError();
    return status;
}

LinkStatus QtSerialLink::SetRts(bool on)
{
    rts_ = on;
    return serial_.isOpen() ? ApplyRts() : LinkStatus();
}

LinkStatus QtSerialLink::SetDtr(bool on)
{
    dtr_ = on;
    return serial_.isOpen() ? ApplyDtr() : LinkStatus();
}

LinkStatus QtSerialLink::Open()
{
    if (serial_.isOpen()) return {};
    devicePath_ = ComDevicePath(port_);
    lostReason_.clear();
    if (devicePath_.empty())
        return LinkStatus::Lost("The interface COM" + std::to_string(port_) +
                                " cannot be used: choose a port from COM1 to COM16 under \"Select interface\".");
    pseudoTerminal_ = IsPseudoTerminalPath(devicePath_);
    serial_.setPortName(QString::fromLocal8Bit(devicePath_.c_str()));
    // Open with a frame every device accepts; the instrument's frame follows, so that a
    // pseudo-terminal refusing it still opens.
    serial_.setBaudRate(9600);
    serial_.setDataBits(QSerialPort::Data8);
    serial_.setParity(QSerialPort::NoParity);
    serial_.setStopBits(QSerialPort::OneStop);
    serial_.setFlowControl(QSerialPort::NoFlowControl);
    serial_.setReadBufferSize(0);
    if (!serial_.open(QIODevice::ReadWrite)) {
        std::string error = "The interface " + PortName() + " could not be opened: " +
                            serial_.errorString().toStdString() + ".";
        if (serial_.error() == QSerialPort::PermissionError)
            error += " Another program may be using the port, or this user may not use it"
                     " (on Linux the user belongs in the group \"dialout\").";
        serial_.clearError();
        return LinkStatus::Lost(std::move(error));
    }
    input_.clear();
    inputRead_ = 0;
    stoppedAtEof_ = false;
    inputOverflow_ = false;
    lastEvent_ = kEventNone;
    LinkStatus status = ApplySettings();
    // The modem lines keep the state last set (both off before the first transfer), so
    // a procedure that leaves them alone finds them as every earlier transfer left them.
    status.Add(ApplyRts());
    status.Add(ApplyDtr());
    return status;
}

void QtSerialLink::Close()
{
    if (serial_.isOpen()) {
        // What a completed Write queued still goes out before the port closes.
        ClearOutput();
        serial_.close();
    }
    serial_.clearError();
    // The queue's memory goes with the port (a babbling line may have filled it).
    std::vector<char>().swap(input_);
    inputRead_ = 0;
}

void QtSerialLink::Pump()
{
    if (!serial_.isOpen()) return;
    if (serial_.bytesAvailable() == 0) {
        // A queue that still holds bytes serves the reads; the device waits until it is empty.
        if (inputRead_ < input_.size()) return;
        serial_.waitForReadyRead(0);
    }
    if (serial_.error() == QSerialPort::ResourceError) NoteHangUp();
    const QByteArray data = serial_.readAll();
    if (data.isEmpty()) return;
    TakeIn(data.constData(), static_cast<std::size_t>(data.size()));
    const std::size_t waiting = input_.size() - inputRead_;
    if (receiveThreshold_ > 0 && waiting >= static_cast<std::size_t>(receiveThreshold_))
        lastEvent_ = kEventReceive;
}

void QtSerialLink::TakeIn(const char* data, std::size_t size)
{
    if (inputOverflow_ || stoppedAtEof_) return;
    // Bytes already handed out are dropped from the front once they are the larger part,
    // or when the queue would otherwise pass its limit.
    if (inputRead_ > 0 && ((inputRead_ > 4096 && inputRead_ * 2 > input_.size()) ||
                           input_.size() + size > inputLimit_)) {
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(inputRead_));
        inputRead_ = 0;
    }
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (stoppedAtEof_ || inputOverflow_) break;
        if (discardNulls_ && c == '\0') continue;
        if (stopAtEof_ && c == '\x1a') {
            stoppedAtEof_ = true;
            break;
        }
        if (input_.size() >= inputLimit_) {
            inputOverflow_ = true;
            break;
        }
        if (input_.size() == input_.capacity()) {
            // Grow by doubling, but never beyond the limit.
            input_.reserve(std::min(inputLimit_, std::max<std::size_t>(4096, input_.capacity() * 2)));
        }
        input_.push_back(c);
    }
}

int QtSerialLink::InputCount()
{
    Pump();
    return static_cast<int>(std::min<std::size_t>(input_.size() - inputRead_, kMaxInputCount));
}

void QtSerialLink::ClearInput()
{
    if (serial_.isOpen()) {
        serial_.readAll();
        serial_.clear(QSerialPort::Input);
        serial_.readAll();
        serial_.clearError();
    }
    if (input_.capacity() > (std::size_t{1} << 20)) std::vector<char>().swap(input_);
    input_.clear();
    inputRead_ = 0;
    stoppedAtEof_ = false;
    inputOverflow_ = false;
}

void QtSerialLink::ClearOutput()
{
    // Everything a completed Write queued is handed to the line first; only then could
    // anything be discarded, and nothing else is ever queued.
    if (!serial_.isOpen()) return;
    const Frame f = ParseSettings(settings_);
    const qint64 pending = serial_.bytesToWrite();
    const int budgetMs = 1000 + static_cast<int>(pending * 11 * 1000 / std::max(f.baud, 300));
    QElapsedTimer timer;
    timer.start();
    while (serial_.bytesToWrite() > 0 && timer.elapsed() < budgetMs) {
        if (!serial_.waitForBytesWritten(static_cast<int>(budgetMs - timer.elapsed()))) break;
    }
}

LinkStatus QtSerialLink::Read(std::string& into)
{
    return ReadAtMost(readLength_ == 0 ? std::string::npos : static_cast<std::size_t>(readLength_), into);
}

LinkStatus QtSerialLink::ReadAtMost(std::size_t max, std::string& into)
{
    Pump();
    const std::size_t waiting = input_.size() - inputRead_;
    const std::size_t n = std::min(waiting, max);
    into.append(input_.data() + inputRead_, n);
    inputRead_ += n;
    if (inputRead_ == input_.size()) {
        input_.clear();
        inputRead_ = 0;
    }
    return Lost();
}

LinkStatus QtSerialLink::Write(const std::string& bytes)
{
    if (!serial_.isOpen())
        return LinkStatus::Lost("The interface " + PortName() + " is not open: nothing can be sent.");
    if (!lostReason_.empty()) return Lost();
    if (bytes.empty()) return {};
    const qint64 before = serial_.bytesToWrite() + static_cast<qint64>(bytes.size());
    if (serial_.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return LinkStatus::Lost("The interface " + PortName() + " could not send: " +
                                serial_.errorString().toStdString() + ".");
    serial_.flush();
    const qint64 after = serial_.bytesToWrite();
    if (sendThreshold_ > 0 && before >= sendThreshold_ && after < sendThreshold_)
        lastEvent_ = kEventSend;
    return {};
}

int QtSerialLink::LastEvent()
{
    Pump();
    return lastEvent_;
}

LinkStatus QtSerialLink::LineStatus()
{
    Pump();
    return Lost();
}

LinkStatus QtSerialLink::Lost() const
{
    if (lostReason_.empty() || !serial_.isOpen()) return {};
    return LinkStatus::Lost(lostReason_);
}

std::string QtSerialLink::InputFullReason() const
{
    if (!inputOverflow_) return {};
    return "More data arrived on the interface " + PortName() + " than the program can hold (" +
           SizeText(inputLimit_) +
           " waiting to be read): the instrument sends without end, and what it sent after that was not taken.";
}

void QtSerialLink::NoteHangUp()
{
    if (!lostReason_.empty() || !serial_.isOpen()) return;
    bool lost = serial_.error() == QSerialPort::ResourceError;
#ifdef Q_OS_UNIX
    // A device that went away (an unplugged adapter, the far end of a pseudo-terminal
    // closed) reports a hang-up and reads as end of file without an error of its own.
    pollfd p{static_cast<int>(serial_.handle()), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) &&
        serial_.bytesAvailable() == 0)
        lost = true;
#endif
    if (!lost) return;
    lostReason_ = "The connection on the interface " + PortName() +
                  " was lost: the device does not answer any more (unplugged or switched off).";
}

void QtSerialLink::WaitForInput(int ms)
{
    if (ms <= 0) return;
    QElapsedTimer timer;
    timer.start();
    if (serial_.isOpen() && lostReason_.empty()) {
        const qint64 before = serial_.bytesAvailable();
        const bool ready = serial_.waitForReadyRead(ms);
        if (ready && serial_.bytesAvailable() > before) return;
        NoteHangUp();
        if (serial_.error() != QSerialPort::ResourceError) serial_.clearError();
    }
    // Closed or broken ports report at once: sleep out the rest instead of spinning.
    const qint64 left = ms - timer.elapsed();
    if (left > 0) QThread::msleep(static_cast<unsigned long>(left));
}

}  // namespace kalmio
