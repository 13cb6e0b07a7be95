// The raw capture of a serial line: a time-stamped log of the bytes the instrument sent and
// the bytes the program wrote (and the moment the line failed), as `kalmio-cli transfer
// --capture-raw FILE` writes it and ReplayLink (core/serial/ReplayLink.h) plays it. The
// format is described in docs/raw-capture.md: text, one record a line,
//
//     <milliseconds since the port was opened> <rx|tx|lost> <bytes as hex pairs>  [# text]
//
// CapturingLink records a link's traffic in this form while a procedure uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/serial/SerialLink.h"

namespace kalmio {

struct RawRecord {
    enum class Kind {
        Received,  // "rx": bytes the instrument sent
        Written,   // "tx": bytes the program wrote
        Lost,      // "lost": the line failed; the bytes are the message the program gave
    };
    std::int64_t Ms = 0;  // milliseconds since the port was opened
    Kind What = Kind::Received;
    std::string Bytes;

    bool operator==(const RawRecord&) const = default;
};

// The first line of every capture.
inline constexpr std::string_view kRawCaptureHeader =
    "# kalmio raw capture: milliseconds since the port was opened, rx (sent by the instrument) "
    "or tx (written by the program) or lost (the line failed), the bytes in hex";

// One record as a line of the capture, with its line end: the bytes in lower-case hex
// pairs, then after "  # " the bytes as text (printable ASCII as it is, anything else ".").
std::string FormatRawRecord(const RawRecord& record);

// Reads a capture. Empty lines and lines starting with "#" are skipped, as is everything
// from a "#" after the bytes. False, with `error` naming the line and what is wrong in it,
// when a line is no record or the times go backwards.
bool ParseRawCapture(std::string_view text, std::vector<RawRecord>& records, std::string& error);

// A SerialLink that passes every call to another and hands each piece of the line's
// traffic to a sink as a record: writes that went out, bytes the program read or cleared
// away (what a ClearInput or a Close drops is read out first, so that it is in the log
// too), and the first failure of the line it reports. Bytes that follow one another in the
// same direction within one millisecond make one record; a record is handed on once the
// clock has moved past it, before every wait, and when the port closes.
class CapturingLink final : public SerialLink {
public:
    using Sink = std::function<void(const RawRecord&)>;

    CapturingLink(std::unique_ptr<SerialLink> link, WaitClock& clock, Sink sink);
    ~CapturingLink() override;

    SerialLink& Inner() { return *link_; }

    void SetPort(int port) override { link_->SetPort(port); }
    int Port() const override { return link_->Port(); }
    LinkStatus SetSettings(const std::string& settings) override { return link_->SetSettings(settings); }
    std::string Settings() const override { return link_->Settings(); }
    LinkStatus Open() override;
    void Close() override;
    bool IsOpen() const override { return link_->IsOpen(); }
    void SetReceiveMode(ReceiveMode mode) override { link_->SetReceiveMode(mode); }
    void SetReadLength(int length) override { link_->SetReadLength(length); }
    void SetDiscardNulls(bool on) override { link_->SetDiscardNulls(on); }
    void SetStopAtEof(bool on) override { link_->SetStopAtEof(on); }
    void SetReceiveThreshold(int count) override { link_->SetReceiveThreshold(count); }
    void SetSendThreshold(int count) override { link_->SetSendThreshold(count); }
    LinkStatus SetRts(bool on) override { return link_->SetRts(on); }
    LinkStatus SetDtr(bool on) override { return link_->SetDtr(on); }
    int InputCount() override;
    void ClearInput() override;
    void ClearOutput() override { link_->ClearOutput(); }
    LinkStatus Read(std::string& into) override;
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override;
    LinkStatus Write(const std::string& bytes) override;
    int LastEvent() override;
    LinkStatus LineStatus() override;
    bool InputFull() const override { return link_->InputFull(); }
    std::string InputFullReason() const override { return link_->InputFullReason(); }
    void WaitForInput(int ms) override;

    // Hands on the record still being gathered.
    void Flush();

private:
    void Note(RawRecord::Kind what, std::string_view bytes);
    LinkStatus Noted(LinkStatus status);
    void Settle();
    void DrainInput();
    std::int64_t Since() const;

    std::unique_ptr<SerialLink> link_;
    WaitClock& clock_;
    Sink sink_;
    bool opened_ = false;   // the time base is set
    std::int64_t openedAt_ = 0;
    bool lostNoted_ = false;
    bool gathering_ = false;
    RawRecord pending_;
};

}  // namespace kalmio
