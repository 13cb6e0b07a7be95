// Everything the program works with for the whole run, in one place: the measurement set
// with its workspace, the serial link and the COM port it is opened on, the chart state,
// the online state and the journal of the online runs, the calibration slots and the
// command guard. Created once by each program's main; windows, commands and the
// command-line tool get it by reference and hold no state of their own.
//
// The session sits on top of the core: the commands below it see it through what they
// need of it (InstrumentSession for a transfer, CalibrationSession, OnlineSession), so no
// core folder depends on this one.
#pragma once

#include <filesystem>
#include <memory>

#include "core/base/CommandGuard.h"
#include "core/base/WaitClock.h"
#include "core/calibration/CalibrationRecord.h"
#include "core/calibration/CalibrationSession.h"
#include "core/charts/ChartSteps.h"
#include "core/data/ChartFeed.h"
#include "core/data/Host.h"
#include "core/data/Workspace.h"
#include "core/online/Journal.h"
#include "core/online/OnlineSession.h"
#include "core/serial/InstrumentSession.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

// The chart steps of the chart windows of the moment. The windows are created afresh
// after the user closes a result window; the evaluation keeps feeding this one object.
class ChartFeedSwitch final : public ChartFeed {
public:
    void SetTarget(ChartFeed* target) { target_ = target; }
    ChartFeed* Target() const { return target_; }
    void ResetCharts() override
    {
        if (target_) target_->ResetCharts();
    }
    void Linien_diagramm(const MeasurementSet& s) override
    {
        if (target_) target_->Linien_diagramm(s);
    }
    void Zeichne_Toleranz(const MeasurementSet& s) override
    {
        if (target_) target_->Zeichne_Toleranz(s);
    }

private:
    ChartFeed* target_ = nullptr;
};

class Session final : public CalibrationSession, public OnlineSession {
public:
    Session(Host& host, WaitClock& clock, std::unique_ptr<SerialLink> link,
            std::filesystem::path programFolder);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Host& UI() override { return host_; }
    WaitClock& Clock() override { return clock_; }
    SerialLink& Link() override { return *link_; }
    Workspace& Work() override { return workspace_; }
    const Workspace& Work() const { return workspace_; }
    CommandGuard& Guard() override { return guard_; }
    const std::filesystem::path& ProgramFolder() const override { return programFolder_; }

    // The chart state, and the feed the evaluation drives (pointed at the chart windows
    // of the moment by whoever shows them).
    ChartState& Charts() { return chartState_; }
    ChartFeedSwitch& ChartFeedOfWindows() { return chartFeed_; }

    // ComPortNumber: the COM port the commands open. The link takes it when a command
    // opens the port (PrepareLink), never while the port is open.
    int ComPortNumber() const { return comPortNumber_; }
    void SetComPortNumber(int port) { comPortNumber_ = port; }
    // Gives the link the current port number; call before opening it.
    void PrepareLink() override
    {
        if (!link_->IsOpen()) link_->SetPort(comPortNumber_);
    }

    OnlineState Online;
    OnlineState& OnlineFlags() override { return Online; }
    // The two calibration record slots of the KORA-2 QX, as the last read left them.
    CalibrationSlots Calibration;
    CalibrationSlots& CalibrationMemory() override { return Calibration; }
    // The journal of the online runs: written by each run, offered for restoring at
    // start-up (core/online/Journal.h).
    Journal& OnlineJournal() override { return journal_; }

private:
    Host& host_;
    WaitClock& clock_;
    std::unique_ptr<SerialLink> link_;
    std::filesystem::path programFolder_;
    ChartState chartState_;
    ChartFeedSwitch chartFeed_;
    Workspace workspace_;
    Journal journal_;
    CommandGuard guard_;
    int comPortNumber_ = 1;
};

}  // namespace kalmio
