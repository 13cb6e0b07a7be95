/*
 * Keeps the port chooser's state: the listed ports, the selected position and the shown port text,
 * with the open test passed in as a probe. FirstScan lists the ports that open and leaves the text
 * empty. Rescan compares a new scan with the list, appending and showing added ports and dropping
 * gone ones. PortOnOk reads the number back from the shown text.
 */
#include "core/serial/PortScan.h"

#include <algorithm>

#include "core/serial/ComPorts.h"

namespace kalmio {

PortScanChange ComparePortScans(const std::vector<int>& known, const std::vector<int>& seen)
{
    PortScanChange change;
    for (int port : seen)
        if (std::find(known.begin(), known.end(), port) == known.end()) change.Added.push_back(port);
    for (int port : known)
        if (std::find(seen.begin(), seen.end(), port) == seen.end()) change.Removed.push_back(port);
    std::sort(change.Added.begin(), change.Added.end());
    std::sort(change.Removed.begin(), change.Removed.end());
    return change;
}

std::string PortEntryText(int port) { return "COM " + std::to_string(port); }

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<int> PortNumberFromText(std::string_view text)
{
    if (text.empty()) return std::nullopt;
    if (text.size() >= 2) {
        const char a = text[text.size() - 2];
        const char b = text.back();
        // Two digits, or a blank before one digit.
        if (IsDigit(b) && (IsDigit(a) || a == ' ')) return (a == ' ' ? 0 : (a - '0') * 10) + (b - '0');
    }
    if (IsDigit(text.back())) return text.back() - '0';
    return std::nullopt;
}

PortChooserRun::PortChooserRun(Probe probe) : probe_(std::move(probe)) {}

std::vector<int> PortChooserRun::Scan() const
{
    std::vector<int> open;
    for (int n = kFirstComPort; n <= kLastComPort; ++n)
        if (probe_(n)) open.push_back(n);
    return open;
}

void PortChooserRun::Select(std::size_t position)
{
    // A position past the end, including 0 on an empty list, clears the selection.
    if (position < entries_.size()) selected_ = position;
    else selected_.reset();
}

void PortChooserRun::FirstScan()
{
    entries_ = Scan();
    // Selecting position 0 shows its entry for a moment; the shown port is then emptied.
    Select(0);
    portText_.clear();
    scanned_ = true;
}

PortScanChange PortChooserRun::Rescan()
{
    const PortScanChange change = ComparePortScans(entries_, Scan());
    // Added is sorted increasing, so when several ports arrive together each is shown in turn, and
    // the highest one stays selected and shown.
    for (int port : change.Added) {
        // The new port is offered: selected and shown.
        entries_.push_back(port);
        selected_ = entries_.size() - 1;
        portText_ = PortEntryText(port);
    }
    // Removal runs after the additions: it resets the selection to position 0 and clears the text
    // even if a port was just added, so O.K. then keeps the previous port.
    if (!change.Removed.empty()) {
        std::erase_if(entries_, [&](int port) {
            return std::find(change.Removed.begin(), change.Removed.end(), port) != change.Removed.end();
        });
        Select(0);
        portText_.clear();
    }
    return change;
}

void PortChooserRun::Pick(std::size_t position)
{
    if (position >= entries_.size()) return;
    selected_ = position;
    portText_ = PortEntryText(entries_[position]);
}

int PortChooserRun::PortOnOk(int kept) const
{
    // Shown text such as "COM 0" parses to 0, which IsComPortNumber rejects, so kept is returned.
    const std::optional<int> shown = PortNumberFromText(portText_);
    return shown && IsComPortNumber(*shown) ? *shown : kept;
}

}  // namespace kalmio
