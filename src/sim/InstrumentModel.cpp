/*
 * Plays the instrument's side of the line as a state machine on the caller's millisecond clock.
 * Open starts a session, Receive scans what the program writes for commands and starts the
 * printout or answers a poll as the family's kind requires, and Due, Consume and Output hand out
 * queued bytes once their time on the line comes. Queue stamps each byte with a nanosecond due
 * time, so pending_ and dueNs_ always grow, shrink and clear together. Advance runs the steps that
 * depend only on time, and both Receive and Due call it first. For the kora2-qx family a
 * Kora2QxProtocol also answers byte by byte.
 */
#include "sim/InstrumentModel.h"

#include <algorithm>
#include <cstdlib>

#include "sim/Printout.h"

namespace kalmio::sim {

namespace {

constexpr std::int64_t kNsPerMs = 1'000'000;
// A start bit, eight data bits and a stop bit: ten bit times per byte.
constexpr std::int64_t kBitsPerByte = 10;

}  // namespace

InstrumentModel::InstrumentModel(const InstrumentFamily& family, std::string printout,
                                 ModelOptions options)
    : family_(family), printout_(std::move(printout)), options_(options)
{
    handshake_ = family.StartHandshake;
    // A negative delay means the default: 300 ms for the Request kind, 1500 ms for every other
    // kind.
    if (options_.startDelayMs < 0)
        options_.startDelayMs = family.Kind == ProcedureKind::Request ? 300 : 1500;
    // A count below one is raised to one, so the first poll is then the one answered.
    if (options_.polls < 1) options_.polls = 1;
    // The family's own settings text stands as the frame until the program sets one.
    frame_ = std::string(family.Settings);
    // Only this family gets the byte protocol, and its presence changes when the online stream
    // starts and its default gap.
    if (family.Id == "kora2-qx") calibration_ = std::make_unique<Kora2QxProtocol>(options_.calibration);
}

void InstrumentModel::SetOnlineStream(std::vector<std::string> pieces)
{
    online_ = true;
    onlinePieces_ = std::move(pieces);
    // A gap left negative becomes 40 ms with the byte protocol and 300 ms without it.
    if (options_.onlineGapMs < 0) options_.onlineGapMs = calibration_ ? 40 : 300;
}

void InstrumentModel::Log(const std::string& line) const
{
    if (log_) log_(line);
}

int InstrumentModel::Baud() const
{
    // atoi reads only the leading digits, so "9600,n,8,1" gives 9600; a frame with no positive
    // rate falls back to the family's rate.
    const int baud = std::atoi(frame_.c_str());
    return baud > 0 ? baud : family_.Baud();
}

void InstrumentModel::Open(std::int64_t nowMs)
{
    open_ = true;
    openedMs_ = nowMs;
    received_.clear();
    scanned_ = 0;
    startSent_ = printoutStarted_ = printoutReported_ = answerSent_ = false;
    pollsSeen_ = 0;
    answerMs_ = 0;
    pending_.clear();
    dueNs_.clear();
    lineFreeNs_ = nowMs * kNsPerMs;
    sentBytes_ = 0;
    onlineNext_ = 0;
    // Without the byte protocol the stream starts a fixed delay after opening; with it the start
    // stays -1 until Advance sees the presence check.
    onlineStartMs_ = online_ && !calibration_ ? nowMs + options_.startDelayMs : -1;
    Log("open");
}

void InstrumentModel::Close(std::int64_t)
{
    // A second Close does nothing, so the close sink runs once per real close.
    if (!open_) return;
    open_ = false;
    pending_.clear();
    dueNs_.clear();
    if (calibration_) calibration_->Reset();
    Log("close after " + std::to_string(sentBytes_) + " bytes sent");
    if (closeSink_) closeSink_();
}

void InstrumentModel::Queue(std::string_view bytes, std::int64_t atMs)
{
    // Bytes never start before the line has finished the bytes already queued. At 9600 baud byteNs
    // is 10e9/9600 = 1,041,666, so three paced bytes queued at 100 ms on a free line fall due at
    // about 101.04, 102.08 and 103.13 ms. Due times never decrease, which the upper_bound in Due
    // relies on.
    std::int64_t t = std::max(atMs * kNsPerMs, lineFreeNs_);
    const std::int64_t byteNs = kBitsPerByte * 1'000'000'000 / Baud();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (options_.paced) t += byteNs;
        dueNs_.push_back(t);
    }
    lineFreeNs_ = t;
    pending_.append(bytes);
}

void InstrumentModel::StartPrintout(std::int64_t atMs)
{
    // The flag makes later calls no-ops until the next Open, so the printout is queued once per
    // session.
    if (printoutStarted_) return;
    printoutStarted_ = true;
    Queue(printout_, atMs);
    Log("printout " + std::to_string(printout_.size()) + " bytes at " + frame_);
}

void InstrumentModel::Advance(std::int64_t nowMs)
{
    if (!open_ || options_.silent) return;
    if (online_) {
        // The KORA-2 QX starts its display stream once it has answered the presence check.
        if (onlineStartMs_ < 0 && calibration_ && received_.find("T)") != std::string::npos)
            onlineStartMs_ = nowMs + 700;
        while (onlineStartMs_ >= 0 && onlineNext_ < onlinePieces_.size()) {
            // Piece k is due at start + k * gap, and a late Advance catches up on several pieces
            // at once. With start 1000 and gap 40, an Advance at 1090 queues pieces 0, 1 and 2 at
            // 1000, 1040 and 1080.
            const std::int64_t at = onlineStartMs_ + static_cast<std::int64_t>(onlineNext_) * options_.onlineGapMs;
            if (nowMs < at) break;
            Queue(onlinePieces_[onlineNext_++], at);
            if (onlineNext_ == onlinePieces_.size()) Log("online stream sent");
        }
        return;
    }
    const std::int64_t startAt = openedMs_ + options_.startDelayMs;
    if (handshake_ && !startSent_ && nowMs >= startAt) {
        startSent_ = true;
        // The message is stamped at its due time, not at the time of a late Advance.
        Queue(kStartMessage, startAt);
        Log("start message");
    }
    if (family_.Kind == ProcedureKind::Key && family_.Key.Start == KeyStart::InstrumentKeys && nowMs >= startAt)
        StartPrintout(startAt);
    if (family_.Kind == ProcedureKind::Polled && answerSent_ && !printoutStarted_ &&
        nowMs >= answerMs_ + options_.answerGapMs)
        StartPrintout(answerMs_ + options_.answerGapMs);  // after the answer has gone out
}

void InstrumentModel::Receive(const std::string& bytes, std::int64_t nowMs)
{
    if (!open_) return;
    // Time-driven bytes are queued before any answer to these bytes, so they stay ahead of it on
    // the line.
    Advance(nowMs);
    Log("rx " + frame_ + " " + Escaped(bytes));
    received_ += bytes;
    if (calibration_ && !options_.silent) {
        const bool stalled = calibration_->Stalled();
        if (const std::string answer = calibration_->Receive(bytes); !answer.empty()) Queue(answer, nowMs);
        // "stalled" is logged only when the protocol changes from running to stalled.
        if (!stalled && calibration_->Stalled()) Log("stalled");
    }
    static constexpr std::string_view commands[] = {kRequestCommand, kPollCommand,
                                                    kClosingCommand, kStartCommandT4};
    // Each pass takes the earliest of the four commands past scanned_ and then moves scanned_ past
    // it. Commands are therefore handled in arrival order and counted once. A command split across
    // two writes is still found, because received_ accumulates.
    for (;;) {
        std::size_t best = std::string::npos;
        std::string_view which;
        for (auto c : commands) {
            const std::size_t at = received_.find(c, scanned_);
            if (at < best) {
                best = at;
                which = c;
            }
        }
        if (best == std::string::npos) break;
        scanned_ = best + which.size();
        Log("cmd " + frame_ + " " + Escaped(std::string(which)));
        if (options_.silent) continue;
        // With the handshake, a request that comes before the start message has been sent is
        // passed over and never honoured.
        if (which == kRequestCommand && family_.Kind == ProcedureKind::Request &&
            (!handshake_ || startSent_))
            StartPrintout(nowMs);
        if (which == kStartCommandT4 && family_.Kind == ProcedureKind::Key && family_.Key.Start == KeyStart::CommandT4)
            StartPrintout(nowMs);
        // The poll count rises only for the polled kind before its answer, because && stops early.
        // With polls = 3, the third poll is answered with ACK.
        if (which == kPollCommand && family_.Kind == ProcedureKind::Polled && !answerSent_ &&
            ++pollsSeen_ >= options_.polls) {
            answerSent_ = true;
            answerMs_ = nowMs;
            Queue("\x06", nowMs);  // ACK
            Log("answer");
        }
    }
}

std::size_t InstrumentModel::Due(std::int64_t nowMs)
{
    Advance(nowMs);
    // Repeating: the next copy is queued while the last one is still going out, so that
    // the line never runs dry and no more than two copies are ever held.
    if (options_.repeat && printoutStarted_ && !printout_.empty() && pending_.size() < printout_.size())
        Queue(printout_, nowMs);
    const std::int64_t nowNs = nowMs * kNsPerMs;
    // The due times are sorted, so the bound counts the front bytes that are due at or before now.
    const auto firstLater = std::upper_bound(dueNs_.begin(), dueNs_.end(), nowNs);
    std::size_t due = static_cast<std::size_t>(firstLater - dueNs_.begin());
    if (options_.paced && options_.burstLimit > 0 && due > options_.burstLimit) {
        // Bytes not taken in time do not pile up: the rest follows at the line's pace.
        const std::int64_t shift = nowNs - dueNs_[options_.burstLimit - 1];
        for (std::size_t i = options_.burstLimit; i < dueNs_.size(); ++i) dueNs_[i] += shift;
        lineFreeNs_ += shift;
        due = options_.burstLimit;
    }
    return due;
}

void InstrumentModel::Consume(std::size_t count)
{
    // The count is clamped to what is pending, and zero returns before anything is logged.
    count = std::min(count, pending_.size());
    if (count == 0) return;
    pending_.erase(0, count);
    dueNs_.erase(dueNs_.begin(), dueNs_.begin() + static_cast<std::ptrdiff_t>(count));
    sentBytes_ += count;
    // "printout sent" is logged once per session, when the queue first empties after the printout
    // has started.
    if (pending_.empty() && printoutStarted_ && !printoutReported_) {
        printoutReported_ = true;
        Log("printout sent");
    }
}

std::string InstrumentModel::Output(std::int64_t nowMs)
{
    const std::size_t n = Due(nowMs);
    std::string out = pending_.substr(0, n);
    Consume(n);
    return out;
}

}  // namespace kalmio::sim
