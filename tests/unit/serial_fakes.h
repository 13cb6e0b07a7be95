// Scripted stand-ins for the serial link, the hosts and the measurement set, on a virtual
// clock: input arrives when the clock has reached its time and the program has written
// what the instrument waits for.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <memory>
#include <string_view>

#include "VirtualClock.h"
#include "core/app/Session.h"
#include "core/base/WaitClock.h"
#include "core/data/Host.h"
#include "core/serial/BatchTransfer.h"
#include "core/serial/SerialLink.h"
#include "core/serial/TransferHost.h"

namespace kalmio::serialtest {

struct Arrival {
    std::string data;
    long atMs = 0;           // virtual time after which it may arrive
    std::string afterWrite;  // arrives only once the program has written this
};

class FakeLink final : public SerialLink {
public:
    std::vector<std::string> log;   // calls that change the line, in order
    std::deque<Arrival> arrivals;   // one chunk arrives per step of the clock
    std::string written;
    std::string input;
    long nowMs = 0;
    int idleWaits = 0;              // waits with nothing left to arrive
    int reads = 0;
    bool openFails = false;
    std::string configError;        // the next SetSettings is refused with this message
    int lastEvent = kEventNone;
    int readLength = 1;
    int receiveThreshold = 0;
    bool discardNulls = false;
    bool open = false;
    bool rts = false, dtr = false;
    int port = 3;
    std::string settings;
    ReceiveMode mode = ReceiveMode::Binary;
    bool refuseWrites = false;      // Write fails as on a line that went away
    std::size_t inputLimit = 0;     // the queue's bound (0 = none): when reached, the rest
                                    // is dropped and InputFull says so
    // Runs after every step of the clock, with the time reached: a scripted fault acts here.
    std::function<void(long)> onAdvance;

    // The line fails: every read and LineStatus say so until the port is closed.
    void LoseLink(std::string message) { lostReason_ = std::move(message); }

    void Advance(long ms)
    {
        nowMs += ms;
        if (onAdvance) onAdvance(nowMs);
        if (arrivals.empty()) return;
        const Arrival& a = arrivals.front();
        if (a.atMs > nowMs || written.find(a.afterWrite) == std::string::npos || !open) return;
        for (char c : a.data) {
            if (discardNulls && c == '\0') continue;
            if (inputFull_) break;
            if (inputLimit > 0 && input.size() >= inputLimit) {
                inputFull_ = true;
                break;
            }
            input += c;
        }
        if (!a.data.empty() && receiveThreshold > 0 &&
            input.size() >= static_cast<std::size_t>(receiveThreshold))
            lastEvent = kEventReceive;
        arrivals.pop_front();
    }

    void SetPort(int p) override { port = p; }
    int Port() const override { return port; }
    LinkStatus SetSettings(const std::string& s) override
    {
        settings = s;
        log.push_back("settings " + s);
        std::string refused;
        refused.swap(configError);
        return refused.empty() ? LinkStatus() : LinkStatus::RefusedBecause(refused);
    }
    std::string Settings() const override { return settings; }
    LinkStatus Open() override
    {
        log.push_back("open");
        if (openFails) return LinkStatus::Lost("The interface COM3 (/dev/none) could not be opened: No such file.");
        open = true;
        lastEvent = kEventNone;
        inputFull_ = false;
        lostReason_.clear();
        return {};
    }
    void Close() override
    {
        if (open) log.push_back("close");
        open = false;
        input.clear();
        lostReason_.clear();
    }
    bool IsOpen() const override { return open; }
    void SetReceiveMode(ReceiveMode m) override { mode = m; }
    void SetReadLength(int n) override { readLength = n; }
    void SetDiscardNulls(bool on) override { discardNulls = on; }
    void SetStopAtEof(bool) override {}
    void SetReceiveThreshold(int n) override { receiveThreshold = n; }
    void SetSendThreshold(int) override {}
    LinkStatus SetRts(bool on) override
    {
        rts = on;
        log.push_back(std::string("rts ") + (on ? "on" : "off"));
        return {};
    }
    LinkStatus SetDtr(bool on) override
    {
        dtr = on;
        log.push_back(std::string("dtr ") + (on ? "on" : "off"));
        return {};
    }
    int InputCount() override { return static_cast<int>(input.size()); }
    void ClearInput() override
    {
        log.push_back("clear input");
        input.clear();
        inputFull_ = false;
    }
    void ClearOutput() override { log.push_back("clear output"); }
    LinkStatus Read(std::string& into) override
    {
        ++reads;
        return ReadAtMost(readLength == 0 ? input.size() : static_cast<std::size_t>(readLength), into);
    }
    LinkStatus ReadAtMost(std::size_t max, std::string& into) override
    {
        const std::size_t n = std::min(max, input.size());
        into.append(input, 0, n);
        input.erase(0, n);
        return LineStatus();
    }
    LinkStatus Write(const std::string& bytes) override
    {
        if (!open) return LinkStatus::Lost("The interface COM3 is not open: nothing can be sent.");
        if (refuseWrites) return LinkStatus::Lost("The interface COM3 could not send: Input/output error.");
        written += bytes;
        log.push_back("write " + bytes);
        return {};
    }
    int LastEvent() override { return lastEvent; }
    LinkStatus LineStatus() override
    {
        return open && !lostReason_.empty() ? LinkStatus::Lost(lostReason_) : LinkStatus();
    }
    bool InputFull() const override { return inputFull_; }
    std::string InputFullReason() const override
    {
        return inputFull_ ? "More data arrived on the interface COM3 than the program can hold." : "";
    }
    void WaitForInput(int ms) override
    {
        if (arrivals.empty()) ++idleWaits;
        Advance(ms);
    }

private:
    std::string lostReason_;
    bool inputFull_ = false;
};

// A script that has run dry ends the wait like Escape once the line has waited idle more
// than this many times.
inline constexpr int kMaxIdleWaits = 2000;

// Puts the test tree's virtual clock on the scripted line's time: the line keeps the time
// (a wait is handed to it whole, and one chunk arrives per wait), sleeping and letting
// events run move the line on, and the Escape key is reported once the script has run dry
// (`maxIdleWaits`, read at every stop test) or at the clock's stopAtTest.
inline void RunOnLine(test::VirtualClock& clock, FakeLink& link, const int& maxIdleWaits = kMaxIdleWaits)
{
    clock.inputWait = test::VirtualClock::InputWait::BySource;
    clock.now = link.nowMs;
    clock.onAdvance = [&link](std::int64_t ms) { link.Advance(static_cast<long>(ms)); };
    clock.stopTest = [&link, &maxIdleWaits] { return link.idleWaits > maxIdleWaits; };
}

class FakeHost final : public Host {
public:
    std::vector<std::string> messages;
    std::vector<std::string> titles;
    std::vector<std::string> calls;   // menu lock and window calls, in order
    int evaluations = 0;              // evaluation texts placed on the clipboard
    MsgAnswer answer = MsgAnswer::No; // to the save question (Yes / No / Cancel)
    int saveDialogs = 0;              // the save dialog is cancelled

    MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgIcon,
                         MsgButtons buttons) override
    {
        messages.push_back(text);
        titles.push_back(title);
        return buttons == MsgButtons::YesNoCancel ? answer : MsgAnswer::Ok;
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override
    {
        ++saveDialogs;
        return {};
    }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return {}; }
    void ClipboardClear() override {}
    void ClipboardSetText(const std::string&) override { ++evaluations; }
    void MenueGesperrt() override { calls.push_back("lock"); }
    void MenueFrei() override { calls.push_back("unlock"); }
    void Open_Form() override {}
    void Close_Form() override { calls.push_back("close forms"); }
    std::string Today() override { return "01.01.26"; }
};

class FakeWindow final : public TransferHost {
public:
    std::vector<std::string> instructions;  // non-empty texts in order
    std::string instruction;
    bool visible = false, progressVisible = false, pictureVisible = false;
    std::vector<int> helpTopics;
    float value = -1, maximum = -1;

    void ShowTransferWindow() override { visible = true; }
    void HideTransferWindow() override { visible = false; }
    void SetInstruction(const std::string& text) override
    {
        instruction = text;
        if (!text.empty()) instructions.push_back(text);
    }
    void SetInstructionVisible(bool) override {}
    void SetHelpTopic(int topic) override { helpTopics.push_back(topic); }
    void ShowProgress(bool v) override { progressVisible = v; }
    void ShowPicture(bool v) override { pictureVisible = v; }
    void SetProgress(float v, float m) override
    {
        value = v;
        maximum = m;
    }
    struct Received {
        std::int64_t readings, elapsedMs;
    };
    std::vector<Received> received;   // what the window showed of a reception, in order
    void ShowReceived(std::int64_t readings, std::int64_t elapsedMs) override
    {
        received.push_back({readings, elapsedMs});
    }
};

// Counts the chart resets the evaluation drives.
class CountingCharts final : public ChartFeed {
public:
    int resets = 0;
    void ResetCharts() override { ++resets; }
    void Linien_diagramm(const MeasurementSet&) override {}
    void Zeichne_Toleranz(const MeasurementSet&) override {}
};

// A session over the scripted line: the link, the clock, the user interface and the
// transfer window, with a real workspace.
struct Rig {
    FakeLink& link;
    int maxIdleWaits = kMaxIdleWaits;  // see RunOnLine
    test::VirtualClock clock;
    FakeHost host;
    FakeWindow window;
    CountingCharts charts;
    Session session;
    BatchTransfer transfer;
    std::string received;   // all text the transfer took in

    Rig() : Rig(std::make_unique<FakeLink>()) {}
    Workspace& ws() { return session.Work(); }
    const MeasurementSet& set() { return session.Work().Set(); }
    // Two readings in the set, as a transfer before left them.
    void LoadReadings(const std::string& unit = "mm")
    {
        ws().SetTransferText("HOLTAR-SENSOR\r\n   1:  5 " + unit + "\r\n   2:  6 " + unit + "\r\n");
        ws().Auswerten();
        ws().SetModified(true);
        host.calls.clear();
        host.messages.clear();
        host.titles.clear();
        host.evaluations = 0;
        charts.resets = 0;
    }

private:
    explicit Rig(std::unique_ptr<FakeLink> owned)
        : link(*owned),
          session(host, clock, std::move(owned), "/nonexistent-kalmio"),
          transfer(session, window)
    {
        RunOnLine(clock, link, maxIdleWaits);
        session.ChartFeedOfWindows().SetTarget(&charts);
        session.SetComPortNumber(3);
        transfer.ReceivedText = [this](std::string_view t) { received += t; };
    }
};

}  // namespace kalmio::serialtest
