// A serial link that is always open and only hands out what a test or benchmark puts in:
// every setting is taken and forgotten, writes succeed, the line never fails. A subclass
// says what is waiting (InputCount, ReadAtMost, ClearInput) and, if it must, how the
// wait for input passes.
#pragma once

#include <string>

#include "core/serial/SerialLink.h"

namespace kalmio::test {

class ReceiveOnlyLink : public SerialLink {
public:
    void SetPort(int) override {}
    int Port() const override { return 1; }
    LinkStatus SetSettings(const std::string&) override { return {}; }
    std::string Settings() const override { return {}; }
    LinkStatus Open() override { return {}; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    void SetReceiveMode(ReceiveMode) override {}
    void SetReadLength(int) override {}
    void SetDiscardNulls(bool) override {}
    void SetStopAtEof(bool) override {}
    void SetReceiveThreshold(int) override {}
    void SetSendThreshold(int) override {}
    LinkStatus SetRts(bool) override { return {}; }
    LinkStatus SetDtr(bool) override { return {}; }
    void ClearOutput() override {}
    LinkStatus Read(std::string& into) override { return ReadAtMost(1, into); }
    LinkStatus Write(const std::string&) override { return {}; }
    int LastEvent() override { return kEventReceive; }
    LinkStatus LineStatus() override { return {}; }
    void WaitForInput(int) override {}
};

}  // namespace kalmio::test
