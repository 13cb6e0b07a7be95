/*
 * Drives the instrument's byte protocol over a SerialLink, timing every wait on the WaitClock. A
 * command goes out as prefix and byte, and Wait_Ready polls until the instrument answers 0. A
 * record moves field by field through Exchange_Byte, one request and one answer at a time, with
 * slot_ and field_ naming the position for the messages. Fail keeps only the first failure; the
 * steps that begin with CheckStop then do nothing, so the sequences chain calls without testing
 * each one. The read and write sequences work on copies and hand results back only when no step
 * failed.
 */
#include "core/calibration/BinaryProtocol.h"

#include <algorithm>

#include "core/base/WaitClock.h"
#include "core/serial/ByteLink.h"
#include "core/serial/Exchange.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

namespace {
constexpr int kPollPauseMs = 100;   // between a "G" and the look at its answer
constexpr int kFlushQuietMs = 200;  // the line counts as quiet after this long without a byte
constexpr int kRecordQuietMs = 50;  // after a record read: many byte times at 9600 baud
// Integers travel as two bytes with the high one below 128; longs use the full 16 bits.
constexpr std::int32_t kIntegerWireMax = 32767;
constexpr std::int32_t kLongWireMax = 65535;
}  // namespace

BinaryProtocol::BinaryProtocol(SerialLink& link, WaitClock& clock) : link_(link), clock_(clock) {}

void BinaryProtocol::Reset()
{
    status_ = ProtocolStatus::Ok;
    error_.clear();
    // With slot_ and field_ at -1, During names no position, and Exchange_Byte skips its
    // out-of-step check.
    slot_ = field_ = -1;
}

std::string BinaryProtocol::During() const
{
    // Example: activity "reading the calibration", slot 1, field 5 gives "reading the calibration
    // (slot 1, field 5)".
    std::string s = activity_.empty() ? std::string("the transfer") : activity_;
    if (slot_ >= 0 && field_ >= 0)
        s += " (slot " + std::to_string(slot_) + ", field " + std::to_string(field_) + ")";
    return s;
}

bool BinaryProtocol::Fail(ProtocolStatus status, std::string message)
{
    // The first failure wins; later calls leave its status and message, so the user sees the cause
    // and not its consequences.
    if (!Failed()) {
        status_ = status;
        error_ = std::move(message);
    }
    return false;
}

bool BinaryProtocol::CheckStop()
{
    if (Failed()) return false;
    // With Stoppable false, && skips StopRequested, so a pending request is not taken and stays
    // for a later reader.
    if (Stoppable && clock_.StopRequested())
        return Fail(ProtocolStatus::Stopped, "The transfer was stopped during " + During() + ".");
    return true;
}

bool BinaryProtocol::SendBytes(const std::string& bytes)
{
    const LinkStatus sent = link_.Write(bytes);
    if (sent) return true;
    const std::string why = sent.Reason().empty() ? "The interface COM" + std::to_string(link_.Port()) + " is not open."
                                                  : sent.Reason();
    return Fail(ProtocolStatus::LinkLost,
                "The connection to the KORA-2 QX was lost during " + During() + ": " + why);
}

bool BinaryProtocol::Open_BinaryLink()
{
    if (const LinkStatus opened = OpenByteLink(link_); !opened) return Fail(ProtocolStatus::PortError, opened.Reason());
    return true;
}

std::uint8_t BinaryProtocol::Exchange_Byte(std::uint8_t data)
{
    if (!CheckStop()) return 0;
    // Inside a record, a byte already waiting cannot answer this request. The check comes before
    // sending, so nothing more goes out.
    if (field_ >= 0 && Bytes_Waiting(link_)) {
        Fail(ProtocolStatus::OutOfStep, "The KORA-2 QX sent more than was asked for during " + During() + ".");
        return 0;
    }
    std::string send;
    if (TransferWrite) {
        send += static_cast<char>(kWritePrefix);
        send += static_cast<char>(data);
    } else {
        send += static_cast<char>(kReadRequest);
    }
    // Asks for exactly one answer byte within ExchangeLimitMs.
    const ExchangeResult r = Exchange(link_, clock_, send, 1, ExchangeLimitMs);
    switch (r.status.Result()) {
    case LinkResult::Ok: break;
    case LinkResult::TimedOut:
        Fail(ProtocolStatus::TimedOut, "The KORA-2 QX stopped answering during " + During() + ".");
        return 0;
    case LinkResult::LinkLost:
    // A refused setting or a stop reported by the link ends the exchange as a lost link, with the
    // link's own reason.
    case LinkResult::Refused:
    case LinkResult::Stopped:
        Fail(ProtocolStatus::LinkLost,
             "The connection to the KORA-2 QX was lost during " + During() + ": " + r.status.Reason());
        return 0;
    }
    link_.LastByte = static_cast<std::uint8_t>(r.received[0]);
    return link_.LastByte;
}

void BinaryProtocol::Transfer_Byte(std::int32_t& value)
{
    if (TransferWrite) {
        Exchange_Byte(static_cast<std::uint8_t>(value & 0xFF));
    } else {
        const std::uint8_t b = Exchange_Byte(0);
        // On failure Exchange_Byte gives 0, and the field keeps its old value.
        if (!Failed()) value = b;
    }
}

void BinaryProtocol::Transfer_Integer(std::int32_t& value)
{
    if (TransferWrite) {
        if (value < 0 || value > kIntegerWireMax) {
            Fail(ProtocolStatus::Refused, "The value " + std::to_string(value) + " of " + During() +
                                              " is outside 0 ... 32767 and cannot be written.");
            return;
        }
        // High byte first. Example: 1000 sends 3 and 232.
        Exchange_Byte(static_cast<std::uint8_t>(value / 256));
        Exchange_Byte(static_cast<std::uint8_t>(value % 256));
        return;
    }
    const std::int32_t high = Exchange_Byte(0);
    if (Failed()) return;
    // A high byte of 128 or more would exceed 32767, so the read fails before the low byte is
    // requested.
    if (high >= 128) {
        Fail(ProtocolStatus::Refused, "The KORA-2 QX sent a value outside 0 ... 32767 for " + During() + ".");
        return;
    }
    const std::int32_t low = Exchange_Byte(0);
    if (!Failed()) value = high * 256 + low;
}

void BinaryProtocol::Transfer_Long(std::int32_t& value)
{
    if (TransferWrite) {
        // Clamping writes back into the caller's value, so WorkRecord keeps what was sent.
        // Example: 70000 goes out as 255, 255; a negative value goes out as 0, 0.
        value = std::clamp<std::int32_t>(value, 0, kLongWireMax);
        Exchange_Byte(static_cast<std::uint8_t>(value / 256));
        Exchange_Byte(static_cast<std::uint8_t>(value % 256));
        return;
    }
    const std::int32_t high = Exchange_Byte(0);
    // If the first exchange failed, the second returns 0 without sending anything.
    const std::int32_t low = Exchange_Byte(0);
    if (!Failed()) value = high * 256 + low;
}

void BinaryProtocol::Transfer_String(std::string& text, std::size_t count, std::size_t width)
{
    if (TransferWrite) {
        for (std::size_t i = 0; i < count && !Failed(); ++i)
            Exchange_Byte(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
        return;
    }
    std::string got;
    bool ended = false;
    for (std::size_t i = 0; i < count && !Failed(); ++i) {
        const std::uint8_t b = Exchange_Byte(0);
        // Every byte is requested so the lock-step holds; collecting ends at the first 0. Example:
        // 'A', 0, 'x' gives "A".
        if (b == 0) ended = true;
        else if (!ended) got += static_cast<char>(b);
    }
    if (!Failed()) text = FitText(got, width);
}

bool BinaryProtocol::Send_Command(std::uint8_t command)
{
    if (!CheckStop()) return false;
    return SendBytes(std::string{static_cast<char>(kCommandPrefix), static_cast<char>(command)});
}

bool BinaryProtocol::Send_Closing()
{
    // Uses link_.Write directly, without a stop check or Fail, so it still goes out after a
    // time-out or a stop, but not over a failed or closed port.
    if (status_ == ProtocolStatus::LinkLost || status_ == ProtocolStatus::PortError || !link_.IsOpen())
        return false;
    return link_.Write(std::string{static_cast<char>(kCommandPrefix), '*'}).Ok();
}

bool BinaryProtocol::Wait_Ready()
{
    if (!CheckStop()) return false;
    // The bound covers both flushes and every poll, counted from this call.
    const std::int64_t start = clock_.Now();
    auto late = [&] { return clock_.Now() - start >= ReadyLimitMs; };
    auto notReady = [&] {
        return Fail(ProtocolStatus::TimedOut, "The KORA-2 QX stopped answering during " + During() +
                                                  " (no ready answer within " +
                                                  std::to_string(ReadyLimitMs / 1000) + " s).");
    };
    // Drains the input until the line has been quiet for 200 ms, within the bound.
    auto flush = [&] {
        while (Bytes_Waiting(link_)) {
            // Drains whatever is waiting; the outer loop then pauses and checks again until a
            // whole pause passes without a byte.
            while (Bytes_Waiting(link_)) {
                std::string got;
                (void)link_.ReadAtMost(static_cast<std::size_t>(link_.InputCount()), got);  // seen after the poll
                // Stops when a read yields nothing, even though a byte was reported waiting.
                if (got.empty()) break;
                link_.LastByte = static_cast<std::uint8_t>(got.back());
            }
            if (late()) return notReady();
            Delay(clock_, kFlushQuietMs);
        }
        return true;
    };
    // Clearing stale bytes first keeps an old 0 from being taken as this poll's ready answer.
    if (!flush()) return false;
    for (;;) {
        if (!SendBytes(std::string(1, static_cast<char>(kReadyPoll)))) return false;
        Delay(clock_, kPollPauseMs);
        clock_.DoEvents();
        if (const LinkStatus line = link_.LineStatus(); !line)
            return Fail(ProtocolStatus::LinkLost,
                        "The connection to the KORA-2 QX was lost during " + During() + ": " + line.Reason());
        // No byte yet counts as 255, not ready.
        const std::uint8_t answer = Bytes_Waiting(link_) ? Receive_Byte(link_) : 255;
        link_.LastByte = answer;
        if (answer == 0) break;
        if (!CheckStop()) return false;
        if (late()) return notReady();
    }
    // Answers to earlier polls that came late are drained so they do not reach the next exchange.
    return flush();
}

bool BinaryProtocol::Transfer_Record(bool write)
{
    // Fields go into a copy, so WorkRecord changes only when the whole record transferred.
    CalibrationRecord local = WorkRecord;
    // Sets the direction every Transfer_* call reads.
    TransferWrite = write;
    for (std::size_t n = 0; n < kCalibrationFields && !Failed(); ++n) {
        field_ = static_cast<int>(n);
        switch (kCalibrationFieldKinds[n]) {
        case FieldKind::Byte: Transfer_Byte(local.Value[n]); break;
        case FieldKind::Integer: Transfer_Integer(local.Value[n]); break;
        case FieldKind::Long: Transfer_Long(local.Value[n]); break;
        case FieldKind::Text6: Transfer_Text6(local.Text[n]); break;
        case FieldKind::Text4: Transfer_Text4(local.Text[n]); break;
        }
    }
    // A read record ends with its last answer, and the line stays quiet until the next
    // command: a byte that comes meanwhile is one too many. A stray byte that came just
    // after an answer shifts every later answer by one, so one byte is still on its way
    // at the end; the short wait lets it arrive.
    if (!write && !Failed()) {
        const std::int64_t start = clock_.Now();
        // Waits up to 50 ms in total, ending early at the first byte.
        while (!Bytes_Waiting(link_) && clock_.Now() - start < kRecordQuietMs)
            clock_.WaitForInputOrEvent(link_, static_cast<int>(kRecordQuietMs - (clock_.Now() - start)));
        if (Bytes_Waiting(link_))
            Fail(ProtocolStatus::OutOfStep, "The KORA-2 QX sent more than was asked for during " + During() + ".");
    }
    // Cleared on every path so later waits do not count as inside a record.
    field_ = -1;
    if (Failed()) return false;
    WorkRecord = std::move(local);
    return true;
}

bool BinaryProtocol::Read_Calibration(CalibrationSlots& slots)
{
    CalibrationSlots local = slots;
    // The comma operator runs Send_Command, then Wait_Ready; both do nothing once a step has
    // failed.
    Send_Command('*'), Wait_Ready();
    Send_Command(','), Wait_Ready();
    Send_Command('.'), Wait_Ready();
    for (int s = 0; s < 2; ++s) {
        if (s == 1) Send_Command('/'), Wait_Ready();
        slot_ = s;
        WorkRecord = local.Slot[s];
        Transfer_Record(false);
        slot_ = -1;
        // After each record the instrument must answer ready before the next command.
        Wait_Ready();
        local.Slot[s] = WorkRecord;
    }
    Send_Command('+'), Wait_Ready();
    Send_Command('*'), Wait_Ready();
    if (Failed()) return false;
    // Reached only without failure; otherwise slots stays as it was.
    slots = std::move(local);
    return true;
}

bool BinaryProtocol::Write_Calibration(const CalibrationSlots& slots, CalibrationSlots* sent)
{
    // A failure left from before, with no Reset, refuses the write before the checks.
    if (Failed()) return false;
    // A value without a wire form stops the write before anything is sent.
    for (int s = 0; s < 2; ++s)
        for (std::size_t n = 0; n < kCalibrationFields; ++n) {
            const std::int32_t v = slots.Slot[s].Value[n];
            // Only Integer fields are checked here; Long fields are clamped on the wire instead.
            if (kCalibrationFieldKinds[n] == FieldKind::Integer && (v < 0 || v > kIntegerWireMax))
                return Fail(ProtocolStatus::Refused,
                            "Field " + std::to_string(n) + " of slot " + std::to_string(s) + " holds " +
                                std::to_string(v) +
                                ", outside 0 ... 32767; nothing has been written into the KORA-2 QX.");
        }
    CalibrationSlots wire = slots;
    Send_Command('*'), Wait_Ready();
    Send_Command('.'), Wait_Ready();
    for (int s = 0; s < 2; ++s) {
        slot_ = s;
        WorkRecord = slots.Slot[s];
        Transfer_Record(true);
        // Takes the record with longs as clamped by Transfer_Long.
        wire.Slot[s] = WorkRecord;
        slot_ = -1;
        // The pause is skipped after a failure; Delay itself does not read the stop token.
        if (!Failed()) Delay(clock_, 500);
        Wait_Ready();
        if (s == 0) {
            Send_Command('/'), Wait_Ready();
        } else {
            Send_Command('-');
            // After the '-' command, a further second passes before the ready poll.
            if (!Failed()) Delay(clock_, 1000);
            Wait_Ready();
        }
    }
    Send_Command('*'), Wait_Ready();
    if (Failed()) return false;
    // sent is filled only when the whole write worked and a pointer was given.
    if (sent) *sent = std::move(wire);
    return true;
}

}  // namespace kalmio
