// A SerialLink that plays a raw capture (core/serial/RawCapture.h) on a wait clock, so that
// what happened on a line in the field can be run again in a test on virtual time: once
// the port is opened, the received bytes ("rx") become available at their recorded times,
// and a "lost" record makes the line fail at its time with the message it carries. What
// the program writes is kept with its times, to be compared with the capture's "tx"
// records. Like the real link it discards nulls and stops at end of file when asked,
// counts toward the receive threshold and never waits by itself: time moves only with
// the clock (a virtual clock's waits move it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/serial/RawCapture.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

class ReplayLink final : public SerialLink {
public:
    ReplayLink(std::vector<RawRecord> capture, WaitClock& clock);

    void SetPort(int port) override { port_ = port; }
    int Port() const override { return port_; }
    LinkStatus SetSettings(const std::string& settings) override
    {
        settings_ = settings;
        return {};
    }
    std::string Settings() const override { return settings_; }
    // The first Open starts the capture's time; the records play once, and what falls
    // due while the port is closed is gone, as on a line.
    LinkStatus Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    void SetReceiveMode(ReceiveMode) override {}
    void SetReadLength(int length) override { readLength_ = length < 0 ? 0 : length; }
    void SetDiscardNulls(bool on) override { discardNulls_ = on; }
    void SetStopAtEof(bool on) override { stopAtEof_ = on; }
    void SetReceiveThreshold(int count) override { receiveThreshold_ = count; }
    void SetSendThreshold(int) override {}
    LinkStatus SetRts(bool) override { return {}; }
    LinkStatus SetDtr(bool) override { return {}; }
    int InputCount() override;
    void ClearInput() override;
    void ClearOutput() override {}
    LinkStatus Read(std::string& into) override;
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override;
    LinkStatus Write(const std::string& bytes) override;
    int LastEvent() override;
    LinkStatus LineStatus() override;
    void WaitForInput(int ms) override;

    // What the program wrote, as records with the times it wrote them (one per Write).
    const std::vector<RawRecord>& Writes() const { return writes_; }
    // All bytes the program wrote / all "tx" bytes of the capture, in order.
    std::string Written() const;
    std::string CapturedWrites() const;
    // True once every record of the capture has been played.
    bool Played() const { return next_ == capture_.size(); }

private:
    void Pump();
    LinkStatus Line() const;

    std::vector<RawRecord> capture_;
    WaitClock& clock_;
    std::size_t next_ = 0;  // the first record not yet played
    bool started_ = false;
    std::int64_t openedAt_ = 0;
    int port_ = 1;
    std::string settings_ = "9600,n,8,1";
    bool open_ = false;
    int readLength_ = 1;
    bool discardNulls_ = false;
    bool stopAtEof_ = false;
    bool stoppedAtEof_ = false;
    int receiveThreshold_ = 0;
    int lastEvent_ = kEventNone;
    std::string input_;
    std::size_t taken_ = 0;  // bytes of input_ already handed out
    std::string lostReason_;
    std::vector<RawRecord> writes_;
};

}  // namespace kalmio
