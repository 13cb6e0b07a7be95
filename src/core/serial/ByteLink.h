// The byte link of the KORA-2 QX: the frame its byte protocol runs in and its command
// bytes. The calibration protocol stands on it, and so does the online run's check that
// a KORA-2 QX is there.
#pragma once

#include <cstdint>
#include <string>

namespace kalmio {

class SerialLink;

inline constexpr std::uint8_t kCommandPrefix = 84;  // "T": the next byte is a command byte

// 9600,n,8,1, binary, no events, one byte per read; opens the port when it is not open
// and empties the input. False when the port cannot be opened, with the message for the
// user in `error`.
bool OpenByteLink(SerialLink& link, std::string& error);

// "T" and the command byte; no answer is awaited. False when the line did not take it,
// with the link's reason (taken from the link; empty when it gave none) in `error`.
bool SendCommandByte(SerialLink& link, std::uint8_t command, std::string& error);

}  // namespace kalmio
