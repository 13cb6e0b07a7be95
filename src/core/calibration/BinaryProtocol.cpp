#include "core/calibration/BinaryProtocol.h"

#include "core/app/WaitClock.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

BinaryProtocol::BinaryProtocol(SerialLink& link, WaitClock& clock) : link_(link), clock_(clock) {}

}  // namespace kalmio
