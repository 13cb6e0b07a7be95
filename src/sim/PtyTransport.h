// The pseudo-terminal side of kalmio-sim: one instrument model on a new pseudo-terminal
// reached through a symlink, driven in real time.
#pragma once

#include <string>

#include "sim/InstrumentModel.h"

namespace kalmio::sim {

struct PtyOptions {
    std::string link;     // the symlink to create (replaced atomically, removed at the end)
    std::string logFile;  // empty = standard error
    long sessions = 0;    // end after the program closed the port this often (0 = never)
};

// Runs until SIGINT or SIGTERM or the last session; returns the exit status. Logs "ready",
// then the model's events; the frame the model is told is the one the program set on
// the line.
int RunOnPseudoTerminal(InstrumentModel& model, const PtyOptions& options);

}  // namespace kalmio::sim
