// What a command on an instrument (a transfer, an online run, a calibration command)
// works with, as the session offers it: the user interface, the wait clock, the serial
// link and the COM port it is opened on, the workspace, the command guard, the program
// folder and the online flags. The session (core/app/Session.h) implements it and owns
// all of it; the commands take it by reference, so they stand below the session and know
// nothing of the rest of it.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/base/CommandGuard.h"
#include "core/base/WaitClock.h"
#include "core/data/Host.h"
#include "core/data/Workspace.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

// The online flags. OnlineActive lives in the measurement set.
struct OnlineState {
    // 255 after a KORA-1 transfer, 0 after a KORA-2 Vantage transfer; the online runs
    // read it too.
    std::uint8_t Kora1Flag = 0;
    bool Fluxio3OnlineFlag = false;
};

class InstrumentSession {
public:
    virtual Host& UI() = 0;
    virtual WaitClock& Clock() = 0;
    virtual SerialLink& Link() = 0;
    virtual Workspace& Work() = 0;
    virtual CommandGuard& Guard() = 0;
    virtual const std::filesystem::path& ProgramFolder() const = 0;
    // Gives the link the COM port number of the moment; called before the link is opened.
    virtual void PrepareLink() = 0;
    virtual OnlineState& OnlineFlags() = 0;

protected:
    ~InstrumentSession() = default;
};

}  // namespace kalmio
