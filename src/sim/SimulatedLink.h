// A SerialLink with an instrument model at the far end, in-process and on virtual time:
// the program's writes reach the model at once, and what the model sends arrives in the
// input queue as its time on the line comes, read from the time source the owner
// advances. WaitForInput lets no time pass (it returns at once): time moves only with the
// owner's clock, for example a test's virtual WaitClock whose waits advance it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/serial/SerialLink.h"
#include "sim/InstrumentModel.h"

namespace kalmio {
class WaitClock;
}

namespace kalmio::sim {

class SimulatedLink final : public SerialLink {
public:
    using TimeSource = std::function<std::int64_t()>;  // milliseconds, monotonic

    SimulatedLink(InstrumentModel& model, TimeSource now);
    SimulatedLink(InstrumentModel& model, WaitClock& clock);

    void SetPort(int port) override { port_ = port; }
    int Port() const override { return port_; }
    // While the port is open the model is told the new frame (its baud rate paces it).
    LinkStatus SetSettings(const std::string& settings) override;
    std::string Settings() const override { return settings_; }

    LinkStatus Open() override;
    void Close() override;
    bool IsOpen() const override { return open_; }

    void SetReceiveMode(ReceiveMode mode) override { mode_ = mode; }
    void SetReadLength(int length) override { readLength_ = length < 0 ? 0 : length; }
    void SetDiscardNulls(bool on) override { discardNulls_ = on; }
    void SetStopAtEof(bool on) override { stopAtEof_ = on; }
    void SetReceiveThreshold(int count) override { receiveThreshold_ = count; }
    void SetSendThreshold(int count) override { sendThreshold_ = count; }
    LinkStatus SetRts(bool on) override
    {
        rts_ = on;
        return {};
    }
    LinkStatus SetDtr(bool on) override
    {
        dtr_ = on;
        return {};
    }

    int InputCount() override;
    void ClearInput() override;
    void ClearOutput() override {}  // a Write is handed to the model whole at once
    LinkStatus Read(std::string& into) override;
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override;
    LinkStatus Write(const std::string& bytes) override;
    int LastEvent() override;
    LinkStatus LineStatus() override { return {}; }  // the line to a model never fails
    void WaitForInput(int ms) override;

    ReceiveMode Mode() const { return mode_; }
    bool Rts() const { return rts_; }
    bool Dtr() const { return dtr_; }

private:
    void Pump();

    InstrumentModel& model_;
    TimeSource now_;
    int port_ = 1;
    std::string settings_ = "9600,n,8,1";
    bool open_ = false;
    ReceiveMode mode_ = ReceiveMode::Text;
    int readLength_ = 1;
    bool discardNulls_ = false;
    bool stopAtEof_ = false;
    bool stoppedAtEof_ = false;
    int receiveThreshold_ = 0;
    int sendThreshold_ = 0;
    bool rts_ = false, dtr_ = false;
    int lastEvent_ = kEventNone;
    std::string input_;
};

}  // namespace kalmio::sim
