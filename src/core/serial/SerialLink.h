// The serial port as the program sees it: settings, queues, thresholds, the last event,
// and the byte primitives every serial procedure shares.
// Text is Windows-1252: one received byte is one character with the same code.
//
// Every operation that can fail answers a LinkStatus (core/base/LinkStatus.h): Ok, or
// the failure with the message for the user. LinkLost: the port could not be opened, is
// not open for a write, or the open line failed (the device was unplugged, the line hung
// up); once the line has failed every read says so until the port is closed. Refused:
// the open port would not take a frame or a modem-line state; a refusal that is harmless
// on the kind of device opened (a pseudo-terminal has no modem lines) is no refusal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/LinkStatus.h"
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
    // "baud,parity,data bits,stop bits", e.g. "38400,n,8,1". Kept while the port is
    // closed (Ok) and applied when it opens; applied at once to an open port (Refused
    // when the port would not take it, or the text is no frame).
    virtual LinkStatus SetSettings(const std::string& settings) = 0;
    virtual std::string Settings() const = 0;

    // Opens the port with the current settings and modem lines. LinkLost: not open, the
    // reason names the port and why. Refused: open, but the port would not take the
    // settings or modem lines it was given before.
    [[nodiscard]] virtual LinkStatus Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    virtual void SetReceiveMode(ReceiveMode mode) = 0;
    virtual void SetReadLength(int length) = 0;        // 0 = everything waiting
    virtual void SetDiscardNulls(bool on) = 0;
    virtual void SetStopAtEof(bool on) = 0;
    virtual void SetReceiveThreshold(int count) = 0;   // 0 = no receive events
    virtual void SetSendThreshold(int count) = 0;      // 0 = no send events
    // The modem lines: kept while the port is closed, set at once on an open port
    // (Refused when it would not).
    virtual LinkStatus SetRts(bool on) = 0;
    virtual LinkStatus SetDtr(bool on) = 0;

    int InputCount() override = 0;
    virtual void ClearInput() = 0;
    // Discards what is still queued for sending. Bytes of a Write that has returned are
    // never lost: they are handed to the line first.
    virtual void ClearOutput() = 0;
    // Appends at most ReadLength waiting characters (all when 0) to `into`; nothing when
    // nothing is waiting. Never waits. The status is the line's (LineStatus): a failed
    // line still hands out what it received before it failed.
    virtual LinkStatus Read(std::string& into) = 0;
    // The same for at most `max` waiting characters, whatever ReadLength is.
    virtual LinkStatus ReadAtMost(std::size_t max, std::string& into) = 0;
    // Queues the bytes for sending, in order. LinkLost when the port is not open, the line
    // has failed, or the bytes could not be queued.
    [[nodiscard]] virtual LinkStatus Write(const std::string& bytes) = 0;
    virtual int LastEvent() = 0;

    // Ok while the open line works (and while the port is closed: whether it is open is
    // IsOpen); LinkLost, with the reason, once the open line has failed.
    virtual LinkStatus LineStatus() = 0;
    // True while the input queue has reached its bound and takes nothing more (until
    // ClearInput or the next Open). That is no failure of the line: it still works, and
    // what the queue holds can still be read. InputFullReason tells the user why.
    virtual bool InputFull() const { return false; }
    virtual std::string InputFullReason() const { return {}; }

    // Waits up to `ms` milliseconds for received input, returning early when some arrives
    // (or is waiting already). The polling loops call it instead of spinning; a failed
    // line is seen by the next read or LineStatus.
    void WaitForInput(int ms) override = 0;

    // The last byte taken by Receive_Byte or Flush_Input.
    std::uint8_t LastByte = 0;
};

// Byte primitives of the byte-oriented protocol (see core/serial/Exchange.h for the
// bounded exchange they stand on).
bool Bytes_Waiting(SerialLink& link);
// Puts exactly the byte `b` on the line. LinkLost when it could not be sent (the port is
// closed or the line failed), with the reason.
LinkStatus Send_Byte(SerialLink& link, std::uint8_t b);
// Takes one waiting byte into LastByte and returns it; the caller makes sure that a byte
// is waiting. Takes exactly one byte whatever ReadLength is.
std::uint8_t Receive_Byte(SerialLink& link);
// Waits up to `limitMs` for one byte and takes it into LastByte (Ok); LastByte is left as
// it was when the byte did not come (TimedOut) or the link failed (LinkLost).
LinkStatus Receive_Byte(SerialLink& link, WaitClock& clock, int limitMs);
// Drains the input until the line has been quiet for 200 ms.
void Flush_Input(SerialLink& link, WaitClock& clock);

// Waits `ms` milliseconds without letting window messages run.
void Delay(WaitClock& clock, double ms);

}  // namespace kalmio
