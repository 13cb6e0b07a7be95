// The KORA-2 QX's side of the byte-oriented command protocol: two calibration record
// slots in memory, the command bytes after "T", "G" ready polls answered 0 when ready
// (after a configurable number of busy answers per command), B4 reads and B2 writes of
// the selected slot's 144 data bytes. A record written whole is taken into memory at its
// last byte; a write cut off before then leaves memory as it was.
// The memory can be loaded from and dumped to a small JSON file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/calibration/CalibrationRecord.h"

namespace kalmio::sim {

struct Kora2QxOptions {
    long busyPolls = 1;            // "G" polls answered busy after each command
    std::uint8_t busyByte = 7;     // the busy answer
    long stallAfter = -1;          // stop answering for good after this many received bytes
                                   // (counted over the whole run; -1 = never)
    std::uint8_t presenceAnswer = 6;  // the answer to ")"
    long strayAfterReads = -1;     // one extra byte (0x55) follows the answer to this many
                                   // record reads (counted over the whole run), as line
                                   // noise would bring it; -1 = never
    long faultyWriteByte = -1;     // this data byte (0..143) of every written record is kept
                                   // with its lowest bit flipped, though it is echoed right;
                                   // -1 = memory is sound
};

class Kora2QxProtocol {
public:
    explicit Kora2QxProtocol(Kora2QxOptions options = {});

    // Takes the bytes the program wrote; returns the instrument's answers.
    std::string Receive(std::string_view bytes);
    // The program closed the port: a command or a data byte half received is forgotten.
    void Reset();

    CalibrationSlots& Memory() { return memory_; }
    const CalibrationSlots& Memory() const { return memory_; }
    // Counts of what was received, for logs and tests.
    long CommandsReceived() const { return commands_; }
    long ReceivedBytes() const { return received_; }
    bool Stalled() const { return options_.stallAfter >= 0 && received_ >= options_.stallAfter; }

private:
    enum class Expect { Any, Command, Data };
    std::string Answer(std::uint8_t b);

    Kora2QxOptions options_;
    CalibrationSlots memory_;
    Expect expect_ = Expect::Any;
    int slot_ = -1;          // the slot selected by "." or "/"
    std::string readOut_;    // the selected slot's data bytes, for B4 reads
    std::size_t readPos_ = 0;
    std::string written_;    // data bytes written to the selected slot so far
    long busy_ = 0;
    long commands_ = 0;
    long received_ = 0;
    long reads_ = 0;
};

// The record's 144 data bytes as the instrument sends them, and back.
std::string RecordToWire(const CalibrationRecord& record);
CalibrationRecord RecordFromWire(std::string_view bytes, const CalibrationRecord& base);

// JSON: {"slots": [{"fields": [ ...64 numbers and texts... ]}, {"fields": [...]}]}.
// Texts are Windows-1252; characters above 127 are written as \u00XX.
std::string MemoryToJson(const CalibrationSlots& slots);
// False with a message when the text is not such a document.
bool MemoryFromJson(std::string_view json, CalibrationSlots& slots, std::string& error);

}  // namespace kalmio::sim
