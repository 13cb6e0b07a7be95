// One instrument of the "Data-&Transfer from.." menu as the program meets it on the line.
// The model is built from the family's table row: who starts the printout (a request,
// with or without the "$s$" start handshake; the instrument's keys; the start command
// "T4"; the answer to the N-th poll) follows from it. It is a pure state machine on the
// caller's clock: it is told when the program opens and closes the port and which frame
// it set, is fed what the program writes, and hands out what the instrument sends as
// each byte's time on the line comes (paced at the frame's baud rate, or at once).
// kalmio-sim drives it on a pseudo-terminal in real time; SimulatedLink drives it
// in-process on virtual time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/serial/InstrumentFamily.h"
#include "sim/Kora2QxProtocol.h"

namespace kalmio::sim {

struct ModelOptions {
    bool silent = false;         // a switched-off instrument: never sends, never answers
    bool paced = true;           // bytes take their time at the baud rate; false = at once
    long startDelayMs = -1;      // key kinds: port opened -> printout (default 1500);
                                 // start handshake: port opened -> "$s$" (default 300)
    long polls = 1;              // polled kind: the poll that is answered
    long answerGapMs = 800;      // polled kind: answer -> printout
    std::size_t burstLimit = 0;  // paced: the most bytes falling due at once when they were
                                 // not taken in time (0 = no limit)
    bool repeat = false;         // once started, the printout is sent again and again
                                 // (with noEnd: an instrument that never stops sending)
    long onlineGapMs = -1;       // online mode (SetOnlineStream): pause between two pieces;
                                 // 0 = back to back (default 300 for lines, 40 for frames)
    Kora2QxOptions calibration{};// the KORA-2 QX's byte protocol (that family only)
};

class InstrumentModel {
public:
    using LogSink = std::function<void(const std::string& line)>;

    InstrumentModel(const InstrumentFamily& family, std::string printout, ModelOptions options = {});

    const InstrumentFamily& Family() const { return family_; }
    const std::string& Printout() const { return printout_; }
    // One line per event: open, start message, rx, cmd, answer, printout, printout sent,
    // close. Without a sink nothing is logged.
    void SetLog(LogSink sink) { log_ = std::move(sink); }

    // The program opened the port: a new session starts.
    void Open(std::int64_t nowMs);
    // The program closed the port: what was still to be sent is gone.
    void Close(std::int64_t nowMs);
    bool IsOpen() const { return open_; }
    // The frame the program set, "baud,parity,data bits,stop bits"; its baud rate paces
    // what is sent from now on (the family's own rate until a frame is known).
    void SetFrame(const std::string& frame) { frame_ = frame; }
    const std::string& Frame() const { return frame_; }

    // Bytes the program wrote, arriving at `nowMs`. Ignored while the port is closed.
    void Receive(const std::string& bytes, std::int64_t nowMs);

    // Runs what is due by `nowMs` and returns how many of the bytes at the front of
    // Pending() are on the line by then.
    std::size_t Due(std::int64_t nowMs);
    // Bytes still to send, including those not yet due.
    std::string_view Pending() const { return pending_; }
    // The first `count` bytes of Pending() have been handed over.
    void Consume(std::size_t count);
    // Due() and Consume() in one: the bytes that have arrived by `nowMs`.
    std::string Output(std::int64_t nowMs);

    // Online measurement: instead of the printout the instrument sends these pieces once the
    // port is open (the KORA-2 QX: once it has answered the program's presence check), one
    // every onlineGapMs.
    void SetOnlineStream(std::vector<std::string> pieces);
    bool Online() const { return online_; }

    std::size_t SentBytes() const { return sentBytes_; }
    // The KORA-2 QX's calibration memory and byte protocol; nothing for the other families.
    Kora2QxProtocol* Calibration() { return calibration_.get(); }
    // Called each time the program closes the port.
    void SetCloseSink(std::function<void()> sink) { closeSink_ = std::move(sink); }
    bool PrintoutStarted() const { return printoutStarted_; }

private:
    void Advance(std::int64_t nowMs);
    void Queue(std::string_view bytes, std::int64_t atMs);
    void StartPrintout(std::int64_t atMs);
    void Log(const std::string& line) const;
    int Baud() const;

    const InstrumentFamily& family_;
    const std::string printout_;
    ModelOptions options_;
    bool handshake_ = false;  // "$s$" before the request is honoured
    LogSink log_;
    std::string frame_;

    // The session: from the program's opening of the port to its closing.
    bool open_ = false;
    std::int64_t openedMs_ = 0;
    std::string received_;     // everything received, for command recognition
    std::size_t scanned_ = 0;  // commands recognised up to here
    bool startSent_ = false;
    bool printoutStarted_ = false;
    bool printoutReported_ = false;
    long pollsSeen_ = 0;
    bool answerSent_ = false;
    std::int64_t answerMs_ = 0;
    std::string pending_;
    std::deque<std::int64_t> dueNs_;  // when each byte of pending_ is on the line
    std::int64_t lineFreeNs_ = 0;     // when the line has sent everything queued
    std::size_t sentBytes_ = 0;
    std::unique_ptr<Kora2QxProtocol> calibration_;
    std::function<void()> closeSink_;
    bool online_ = false;
    std::vector<std::string> onlinePieces_;
    std::size_t onlineNext_ = 0;
    std::int64_t onlineStartMs_ = -1;  // when the first piece goes out; -1 = not yet known
};

}  // namespace kalmio::sim
