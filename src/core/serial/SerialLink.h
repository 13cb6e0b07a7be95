// The serial port as the program sees it: settings, queues, thresholds, the last event,
// and the byte primitives every serial procedure shares.
// Text is Windows-1252: one received byte is one character with the same code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/WaitClock.h"

namespace kalmio {

enum class ReceiveMode { Text, Binary };

// Event codes of LastEvent that the program relies on.
inline constexpr int kEventNone = 0;
inline constexpr int kEventSend = 1;     // output queue fell below SendThreshold
inline constexpr int kEventReceive = 2;  // at least ReceiveThreshold characters waiting

class SerialLink : public InputSource {
public:
    virtual ~SerialLink() = default;

    // COM port number (1..16); set only while the port is closed.
    virtual void SetPort(int port) = 0;
    virtual int Port() const = 0;
    // "baud,parity,data bits,stop bits", e.g. "38400,n,8,1".
    virtual void SetSettings(const std::string& settings) = 0;
    virtual std::string Settings() const = 0;

    // Opens the port with the current settings. On failure returns false and, when
    // `error` is given, a message naming the port and the reason.
    virtual bool Open(std::string* error) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    virtual void SetReceiveMode(ReceiveMode mode) = 0;
    virtual void SetReadLength(int length) = 0;        // 0 = everything waiting
    virtual void SetDiscardNulls(bool on) = 0;
    virtual void SetStopAtEof(bool on) = 0;
    virtual void SetReceiveThreshold(int count) = 0;   // 0 = no receive events
    virtual void SetSendThreshold(int count) = 0;      // 0 = no send events
    virtual void SetRts(bool on) = 0;
    virtual void SetDtr(bool on) = 0;

    int InputCount() override = 0;
    virtual void ClearInput() = 0;
    // Discards what is still queued for sending. Bytes of a Write that has returned are
    // never lost: they are handed to the line first.
    virtual void ClearOutput() = 0;
    // Removes and returns at most ReadLength waiting characters (all when 0); empty when
    // nothing is waiting. Never waits.
    virtual std::string Read() = 0;
    // Removes and returns at most `max` waiting characters, whatever ReadLength is; empty
    // when nothing is waiting. Never waits.
    virtual std::string ReadAtMost(std::size_t max) = 0;
    // Queues the bytes for sending, in order. False when the port is not open or the
    // bytes could not be queued; the reason is then reported by TakeLinkError.
    virtual bool Write(const std::string& bytes) = 0;
    virtual int LastEvent() = 0;

    // Settings or modem-line changes the port refused since the last call (empty when
    // none). Refusals that are harmless on the kind of device opened are not reported.
    virtual std::string TakeConfigurationError() { return {}; }
    // A failure of the open port since the last call (the device was unplugged, the line
    // hung up); empty when none.
    virtual std::string TakeLinkError() { return {}; }
    // True while the input queue has reached its bound and takes nothing more (until
    // ClearInput or the next Open); TakeLinkError has said so once. The line itself still
    // works, and what the queue holds can still be read.
    virtual bool InputFull() const { return false; }

    // Waits up to `ms` milliseconds for received input, returning early when some arrives
    // (or is waiting already). The polling loops call it instead of spinning.
    void WaitForInput(int ms) override = 0;

    // The last byte taken by Receive_Byte or Flush_Input.
    std::uint8_t LastByte = 0;
};

enum class ExchangeStatus;

// Byte primitives of the byte-oriented protocol (see core/serial/Exchange.h for the
// bounded exchange they stand on).
bool Bytes_Waiting(SerialLink& link);
// Puts exactly the byte `b` on the line. False when it could not be sent (the port is
// closed or the line failed); the link's TakeLinkError tells why.
bool Send_Byte(SerialLink& link, std::uint8_t b);
// Takes one waiting byte into LastByte and returns it; the caller makes sure that a byte
// is waiting. Takes exactly one byte whatever ReadLength is.
std::uint8_t Receive_Byte(SerialLink& link);
// Waits up to `limitMs` for one byte and takes it into LastByte (Ok); LastByte is left as
// it was when the byte did not come (TimedOut) or the link failed (LinkLost).
ExchangeStatus Receive_Byte(SerialLink& link, WaitClock& clock, int limitMs);
// Drains the input until the line has been quiet for 200 ms.
void Flush_Input(SerialLink& link, WaitClock& clock);

// Waits `ms` milliseconds without letting window messages run.
void Delay(WaitClock& clock, double ms);

}  // namespace kalmio
