// SerialLink over QSerialPort: real RS-232 ports, USB-serial adapters and
// pseudo-terminals alike. Works without an event loop (the waits pull the data in).
#pragma once

#include <QSerialPort>
#include <QThread>
#include <cstddef>
#include <string>
#include <vector>

#include "core/serial/SerialLink.h"

namespace kalmio {

class QtSerialLink final : public SerialLink {
public:
    // Most received bytes the input queue holds: far above any instrument's memory, so
    // only a line babbling faster than the program reads reaches it.
    static constexpr std::size_t kDefaultInputLimit = std::size_t{64} << 20;

    QtSerialLink();
    ~QtSerialLink() override;

    void SetPort(int port) override { port_ = port; }
    int Port() const override { return port_; }
    LinkStatus SetSettings(const std::string& settings) override;
    std::string Settings() const override { return settings_; }

    LinkStatus Open() override;
    void Close() override;
    bool IsOpen() const override { return serial_.isOpen(); }

    void SetReceiveMode(ReceiveMode mode) override { mode_ = mode; }
    void SetReadLength(int length) override { readLength_ = length < 0 ? 0 : length; }
    void SetDiscardNulls(bool on) override { discardNulls_ = on; }
    void SetStopAtEof(bool on) override { stopAtEof_ = on; }
    void SetReceiveThreshold(int count) override { receiveThreshold_ = count; }
    void SetSendThreshold(int count) override { sendThreshold_ = count; }
    LinkStatus SetRts(bool on) override;
    LinkStatus SetDtr(bool on) override;

    int InputCount() override;
    void ClearInput() override;
    void ClearOutput() override;
    LinkStatus Read(std::string& into) override;
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override;
    LinkStatus Write(const std::string& bytes) override;
    int LastEvent() override;
    LinkStatus LineStatus() override;
    bool InputFull() const override { return inputOverflow_; }
    std::string InputFullReason() const override;
    void WaitForInput(int ms) override;

    // The thread the port is used on from now (its notifier lives there): the window
    // program hands it to its command thread for a command and gets it back after.
    // Called on the thread the port lives on now.
    void MoveToThread(QThread* thread) { serial_.moveToThread(thread); }

    // The device path the port was (or would be) opened on.
    const std::string& DevicePath() const { return devicePath_; }
    bool IsPseudoTerminal() const { return pseudoTerminal_; }

    // The input queue bound. When input would pass it, the queue stops taking bytes (they
    // are dropped) until ClearInput or the next Open (InputFull).
    void SetInputLimit(std::size_t bytes) { inputLimit_ = bytes; }
    std::size_t InputLimit() const { return inputLimit_; }

private:
    // Takes what the port has received into the queue. The device is asked (a system
    // call) only when the queue is empty; bytes the port has buffered on its own (its
    // notifier in a window program) are taken at once.
    void Pump();
    // Takes received bytes into the queue, within the input limit.
    void TakeIn(const char* data, std::size_t size);
    void NoteHangUp();
    LinkStatus ApplySettings();
    LinkStatus ApplyRts();
    LinkStatus ApplyDtr();
    // Refused, naming what the port would not take; Ok on a pseudo-terminal.
    LinkStatus Refusal(const std::string& what);
    LinkStatus Lost() const;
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
    std::vector<char> input_;
    std::size_t inputRead_ = 0;   // bytes of input_ already handed out
    std::size_t inputLimit_ = kDefaultInputLimit;
    bool inputOverflow_ = false;  // the limit was reached: nothing is taken any more
    int lastEvent_ = kEventNone;
    std::string lostReason_;      // the open line failed: why (empty while it works)
    std::string devicePath_;
    bool pseudoTerminal_ = false;
};

}  // namespace kalmio
