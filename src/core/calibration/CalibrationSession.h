// What the calibration commands need of the session: the instrument side of it and the
// two calibration record slots it keeps between the commands.
#pragma once

#include "core/calibration/CalibrationRecord.h"
#include "core/serial/InstrumentSession.h"

namespace kalmio {

class CalibrationSession : public virtual InstrumentSession {
public:
    // The two calibration record slots of the KORA-2 QX, as the last read left them.
    virtual CalibrationSlots& CalibrationMemory() = 0;

protected:
    ~CalibrationSession() = default;
};

}  // namespace kalmio
