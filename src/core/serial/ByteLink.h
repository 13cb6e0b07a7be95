// The byte link of the KORA-2 QX: the frame its byte protocol runs in and its command
// bytes. The calibration protocol stands on it, and so does the online run's check that
// a KORA-2 QX is there.
#pragma once

#include <cstdint>

#include "core/base/LinkStatus.h"

namespace kalmio {

class SerialLink;

inline constexpr std::uint8_t kCommandPrefix = 84;  // "T": the next byte is a command byte

// 9600,n,8,1, binary, no events, one byte per read; opens the port when it is not open
// and empties the input. LinkLost, with the message for the user, when the port cannot be
// opened; a frame or modem line the port refuses is no reason to stop (the byte frame is
// plain 8N1).
LinkStatus OpenByteLink(SerialLink& link);

// "T" and the command byte; no answer is awaited. LinkLost when the line did not take it.
LinkStatus SendCommandByte(SerialLink& link, std::uint8_t command);

}  // namespace kalmio
