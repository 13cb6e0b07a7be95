// The byte-oriented command protocol of the KORA-2 QX: the link settings, the lock-step
// byte exchange, the field transfers, the command and ready handshake, the transfer of one
// record and the two sequences that read or write both record slots.
//
// Every wait is bounded: an exchanged byte must come within ExchangeLimitMs, a ready
// answer within ReadyLimitMs. The first failure (time-out, lost link, a value without a
// wire form, a stop request where stopping is allowed) is kept with a message naming what
// happened; from then on every operation does nothing and reports failure, except
// Send_Closing, which still sends the closing command. The record slots change only when
// a whole read sequence has succeeded.
#pragma once

#include <cstdint>
#include <string>

#include "core/calibration/CalibrationRecord.h"
#include "core/serial/ByteLink.h"

namespace kalmio {

class SerialLink;
class WaitClock;

// Bytes on the wire.
inline constexpr std::uint8_t kWritePrefix = 178;  // the next byte is a data byte
inline constexpr std::uint8_t kReadRequest = 180;  // the instrument answers one data byte
inline constexpr std::uint8_t kReadyPoll = 71;     // "G": the instrument answers 0 when ready

inline constexpr int kExchangeLimitMs = 1000;
inline constexpr int kReadyLimitMs = 10000;

enum class ProtocolStatus {
    Ok,
    TimedOut,  // the instrument stopped answering
    OutOfStep, // a byte came that was not asked for: the lock-step of a record is lost
    LinkLost,  // the port failed or was closed
    Refused,   // a value without a wire form (an integer outside 0..32767)
    Stopped,   // a stop was requested while stopping was allowed
    PortError, // the port could not be opened
};

class BinaryProtocol {
public:
    BinaryProtocol(SerialLink& link, WaitClock& clock);

    int ExchangeLimitMs = kExchangeLimitMs;
    int ReadyLimitMs = kReadyLimitMs;
    // When set, the waits end the sequence on the clock's stop request (Escape, Ctrl+C).
    // A write into the instrument is never stoppable: it runs to its end or its failure.
    bool Stoppable = false;

    // The byte link (OpenByteLink): 9600,n,8,1, binary, one byte per read, the port opened
    // when it is not open, the input emptied. False (PortError) when the port cannot be
    // opened.
    bool Open_BinaryLink();

    // One exchange: write direction sends 178 and `data`, read direction 180; returns the
    // byte received (0 on failure). Within a record every answer belongs to one request: a
    // byte already waiting before a request means the line is out of step, and the
    // sequence fails (OutOfStep) before anything more is sent.
    std::uint8_t Exchange_Byte(std::uint8_t data);
    void Transfer_Byte(std::int32_t& value);
    void Transfer_Integer(std::int32_t& value);
    void Transfer_Long(std::int32_t& value);
    void Transfer_String(std::string& text, std::size_t count, std::size_t width);
    void Transfer_Text6(std::string& text) { Transfer_String(text, 7, 6); }
    void Transfer_Text4(std::string& text) { Transfer_String(text, 5, 4); }

    // "T" and the command byte; no answer is awaited.
    bool Send_Command(std::uint8_t command);
    // The closing "T*": sent even after a failure (but not over a lost link).
    bool Send_Closing();
    // Polls "G" every 100 ms until the instrument answers 0, at most ReadyLimitMs.
    bool Wait_Ready();
    // Transfers WorkRecord field by field in the direction given; in write direction long
    // fields are left clamped in WorkRecord.
    bool Transfer_Record(bool write);

    // Both slots from the instrument; `slots` changes only when the whole sequence worked.
    bool Read_Calibration(CalibrationSlots& slots);
    // Both slots into the instrument. Integer fields outside 0..32767 are refused before
    // anything is sent. `sent` receives the records as they went on the wire (longs clamped).
    bool Write_Calibration(const CalibrationSlots& slots, CalibrationSlots* sent = nullptr);

    bool Failed() const { return status_ != ProtocolStatus::Ok; }
    ProtocolStatus Status() const { return status_; }
    // What happened, for the user: "The KORA-2 QX stopped answering during ...".
    const std::string& Error() const { return error_; }
    // Forgets a failure (a new command starts).
    void Reset();

    // Direction of the last record transfer: false = read, true = write.
    bool TransferWrite = false;
    CalibrationRecord WorkRecord;

    // What is being done, for the messages ("reading the calibration", ...).
    void SetActivity(std::string activity) { activity_ = std::move(activity); }

private:
    bool Fail(ProtocolStatus status, std::string message);
    bool CheckStop();
    bool SendBytes(const std::string& bytes);
    std::string During() const;

    SerialLink& link_;
    WaitClock& clock_;
    ProtocolStatus status_ = ProtocolStatus::Ok;
    std::string error_;
    std::string activity_;
    int slot_ = -1;   // the slot of the record being transferred, -1 outside a record
    int field_ = -1;  // the field being transferred
};

}  // namespace kalmio
