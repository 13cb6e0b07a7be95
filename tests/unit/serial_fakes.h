// Scripted stand-ins for the serial link, the hosts and the measurement set, on a virtual
// clock: input arrives when the clock has reached its time and the program has written
// what the instrument waits for.
#pragma once

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/data/Host.h"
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
    std::string configError;        // reported once after the next SetSettings
    int lastEvent = kEventNone;
    int readLength = 1;
    int receiveThreshold = 0;
    bool discardNulls = false;
    bool open = false;
    bool rts = false, dtr = false;
    int port = 3;
    std::string settings;
    ReceiveMode mode = ReceiveMode::Binary;

    void Advance(long ms)
    {
        nowMs += ms;
        if (arrivals.empty()) return;
        const Arrival& a = arrivals.front();
        if (a.atMs > nowMs || written.find(a.afterWrite) == std::string::npos || !open) return;
        for (char c : a.data)
            if (!(discardNulls && c == '\0')) input += c;
        if (!a.data.empty() && receiveThreshold > 0 &&
            input.size() >= static_cast<std::size_t>(receiveThreshold))
            lastEvent = kEventReceive;
        arrivals.pop_front();
    }

    void SetPort(int p) override { port = p; }
    int Port() const override { return port; }
    void SetSettings(const std::string& s) override
    {
        settings = s;
        log.push_back("settings " + s);
        pendingError_ = configError;
        configError.clear();
    }
    std::string Settings() const override { return settings; }
    bool Open(std::string* error) override
    {
        log.push_back("open");
        if (openFails) {
            if (error) *error = "The interface COM3 (/dev/none) could not be opened: No such file.";
            return false;
        }
        open = true;
        lastEvent = kEventNone;
        return true;
    }
    void Close() override
    {
        if (open) log.push_back("close");
        open = false;
        input.clear();
    }
    bool IsOpen() const override { return open; }
    void SetReceiveMode(ReceiveMode m) override { mode = m; }
    void SetReadLength(int n) override { readLength = n; }
    void SetDiscardNulls(bool on) override { discardNulls = on; }
    void SetStopAtEof(bool) override {}
    void SetReceiveThreshold(int n) override { receiveThreshold = n; }
    void SetSendThreshold(int) override {}
    void SetRts(bool on) override
    {
        rts = on;
        log.push_back(std::string("rts ") + (on ? "on" : "off"));
    }
    void SetDtr(bool on) override
    {
        dtr = on;
        log.push_back(std::string("dtr ") + (on ? "on" : "off"));
    }
    int InputCount() override { return static_cast<int>(input.size()); }
    void ClearInput() override
    {
        log.push_back("clear input");
        input.clear();
    }
    void ClearOutput() override { log.push_back("clear output"); }
    std::string Read() override
    {
        ++reads;
        const std::size_t n = readLength == 0 ? input.size()
                                              : std::min<std::size_t>(readLength, input.size());
        std::string out = input.substr(0, n);
        input.erase(0, n);
        return out;
    }
    std::string ReadAtMost(std::size_t max) override
    {
        ++reads;
        const std::size_t n = std::min(max, input.size());
        std::string out = input.substr(0, n);
        input.erase(0, n);
        return out;
    }
    bool Write(const std::string& bytes) override
    {
        if (!open) return false;
        written += bytes;
        log.push_back("write " + bytes);
        return true;
    }
    int LastEvent() override { return lastEvent; }
    std::string TakeConfigurationError() override
    {
        std::string e;
        e.swap(pendingError_);
        return e;
    }
    void WaitForInput(int ms) override
    {
        if (arrivals.empty()) ++idleWaits;
        Advance(ms);
    }

private:
    std::string pendingError_;
};

class FakeHost final : public Host {
public:
    explicit FakeHost(FakeLink& link) : link_(link) {}
    std::vector<std::string> messages;
    std::vector<std::string> calls;   // menu lock and window calls, in order
    long slept = 0;
    int doEvents = 0;

    MsgAnswer MessageBox(const std::string& text, const std::string&, MsgIcon, MsgButtons) override
    {
        messages.push_back(text);
        return MsgAnswer::Ok;
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return {}; }
    void ClipboardClear() override {}
    void ClipboardSetText(const std::string&) override {}
    void MenueGesperrt() override { calls.push_back("lock"); }
    void MenueFrei() override { calls.push_back("unlock"); }
    void Open_Form() override {}
    void Close_Form() override { calls.push_back("close forms"); }
    void DoEvents() override
    {
        ++doEvents;
        link_.Advance(0);
    }
    std::string Today() override { return "01.01.26"; }
    void SleepMs(int ms) override
    {
        slept += ms;
        link_.Advance(ms);
    }

private:
    FakeLink& link_;
};

class FakeWindow final : public TransferHost {
public:
    explicit FakeWindow(FakeLink& link) : link_(link) {}
    std::vector<std::string> instructions;  // non-empty texts in order
    std::string instruction;
    bool visible = false, progressVisible = false, pictureVisible = false;
    std::vector<int> helpTopics;
    float value = -1, maximum = -1;
    int escapeAtTest = -1;   // Escape is reported at this test of the key (0 = first)
    int escapeTests = 0;
    int maxIdleWaits = 2000; // a script that has run dry ends the wait like Escape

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
    bool EscapePressed() override
    {
        const int test = escapeTests++;
        return test == escapeAtTest || link_.idleWaits > maxIdleWaits;
    }

private:
    FakeLink& link_;
};

class FakeTarget final : public EvaluationTarget {
public:
    MeasurementSet set;
    std::vector<std::string> evaluated;  // TransferBuffer at each evaluation
    int resets = 0;
    MeasurementSet& Set() override { return set; }
    void Reset_Statistic() override
    {
        ++resets;
        set.Lines.clear();
        set.ReadingNumber = 0;
    }
    void Auswerten() override
    {
        evaluated.push_back(set.TransferBuffer);
        set.TransferBuffer.clear();
    }
};

}  // namespace kalmio::serialtest
