// The port chooser's run as plain logic: the first scan of COM 1..16, the rescans that add
// a port plugged in meanwhile and remove one that has gone, the picked entry, and the port
// O.K. takes. The window shows this state and calls it; the probe that tells whether a port
// can be opened now is handed in.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kalmio {

// What changed between two scans: ports now there that were not (in increasing order),
// and ports that were there and are gone (in increasing order).
struct PortScanChange {
    std::vector<int> Added;
    std::vector<int> Removed;
    bool operator==(const PortScanChange&) const = default;
};

// Compares the ports known so far with those seen by the latest scan (any order, each
// number once).
PortScanChange ComparePortScans(const std::vector<int>& known, const std::vector<int>& seen);

// The list entry of COM `port`: "COM", a blank and the number ("COM 3").
std::string PortEntryText(int port);

// The port a shown entry names: the number formed by its last two characters ("COM 3"
// gives 3 through " 3", "COM 12" gives 12), or by its last character alone when the last
// two do not form a number. Nothing when neither does, or for an empty text.
std::optional<int> PortNumberFromText(std::string_view text);

class PortChooserRun {
public:
    // True when COM n can be opened now.
    using Probe = std::function<bool(int port)>;

    explicit PortChooserRun(Probe probe);

    // Tries COM 1..16 in increasing order; each port that opens becomes an entry. Position
    // 0 is then selected, and the shown port stays empty: O.K. keeps the port there was
    // until the user picks an entry or a port is plugged in.
    void FirstScan();
    // Tries COM 1..16 again: a port that opens and was not listed is appended, selected and shown; a
    // listed port that no longer opens is removed, position 0 is selected and the shown
    // port emptied (O.K. then keeps the port there was). Returns what changed.
    PortScanChange Rescan();
    // The user picked the entry at `position` (ignored outside the list): it is shown.
    void Pick(std::size_t position);

    // The port O.K. stores: the one shown, or `kept` when none is shown.
    int PortOnOk(int kept) const;

    // Port numbers of the entries, in list order.
    const std::vector<int>& Entries() const { return entries_; }
    // The selected position, or nothing (an empty list).
    std::optional<std::size_t> Selected() const { return selected_; }
    // The text of PortText: the entry that O.K. takes, or empty.
    const std::string& PortText() const { return portText_; }
    // PortText is shown once the first scan has ended.
    bool PortTextVisible() const { return scanned_; }

private:
    std::vector<int> Scan() const;
    void Select(std::size_t position);

    Probe probe_;
    std::vector<int> entries_;
    std::optional<std::size_t> selected_;
    std::string portText_;
    bool scanned_ = false;
};

}  // namespace kalmio
