// SerialLink over QSerialPort: real RS-232 ports, USB-serial adapters and
// pseudo-terminals alike. Works without an event loop (the waits pull the data in).
#pragma once

#include <QSerialPort>
#include <string>

#include "core/serial/SerialLink.h"

namespace kalmio {

class QtSerialLink final : public SerialLink {
public:
    QtSerialLink();
    ~QtSerialLink() override;

    void SetPort(int port) override { port_ = port; }
    int Port() const override { return port_; }
    void SetSettings(const std::string& settings) override;
    std::string Settings() const override { return settings_; }

    bool Open(std::string* error) override;
    void Close() override;
    bool IsOpen() const override { return serial_.isOpen(); }

    void SetReceiveMode(ReceiveMode mode) override { mode_ = mode; }
    void SetReadLength(int length) override { readLength_ = length < 0 ? 0 : length; }
    void SetDiscardNulls(bool on) override { discardNulls_ = on; }
    void SetStopAtEof(bool on) override { stopAtEof_ = on; }
    void SetReceiveThreshold(int count) override { receiveThreshold_ = count; }
    void SetSendThreshold(int count) override { sendThreshold_ = count; }
    void SetRts(bool on) override;
    void SetDtr(bool on) override;

    int InputCount() override;
    void ClearInput() override;
    void ClearOutput() override;
    std::string Read() override;
    std::string ReadAtMost(std::size_t max) override;
    bool Write(const std::string& bytes) override;
    int LastEvent() override;
    std::string TakeConfigurationError() override;
    std::string TakeLinkError() override;
    void WaitForInput(int ms) override;

    // The device path the port was (or would be) opened on.
    const std::string& DevicePath() const { return devicePath_; }
    bool IsPseudoTerminal() const { return pseudoTerminal_; }

private:
    void Pump();
    void NoteHangUp();
    void ApplySettings();
    void ApplyLines();
    void NoteRefusal(const std::string& what);
    std::string PortName() const;

    QSerialPort serial_;
    int port_ = 1;
    std::string settings_ = "9600,n,8,1";
    ReceiveMode mode_ = ReceiveMode::Text;
    int readLength_ = 1;
    bool discardNulls_ = false;
    bool stopAtEof_ = false;
    bool stoppedAtEof_ = false;
    int receiveThreshold_ = 0;
    int sendThreshold_ = 0;
    bool rts_ = false;
    bool dtr_ = false;
    std::string input_;
    std::size_t inputRead_ = 0;   // bytes of input_ already handed out
    int lastEvent_ = kEventNone;
    std::string configError_;
    std::string linkError_;
    bool linkLost_ = false;
    std::string devicePath_;
    bool pseudoTerminal_ = false;
};

}  // namespace kalmio
