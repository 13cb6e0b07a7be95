// What an online run needs of the online display window Online1 ("Instrument Value") and
// of the data window while readings arrive. The GUI implements it over Online1 and stat1;
// kalmio-cli over the terminal (a row per reading on stdout); tests record the calls.
// All text is Windows-1252. The data window's rows themselves live in the workspace: the
// run appends them there (the Host's view notifications follow), and tells the view here
// so that it can select, scroll and show.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// The help contexts of Online1 (kOnlineHelpContext, kDisplayHelpContext) belong to the
// rows of the instrument table.
#include "core/serial/InstrumentFamily.h"

namespace kalmio {

class OnlineView {
public:
    virtual ~OnlineView() = default;

    // Online1 shown modeless (and brought back when the user had closed it), or hidden
    // (not unloaded) when a run has ended.
    virtual void ShowOnline() = 0;
    virtual void HideOnline() = 0;
    // AdwText1, the large value, and AdwText_Unit. An empty text empties the box.
    virtual void SetValueText(const std::string& text) = 0;
    virtual void SetUnitText(const std::string& text) = 0;
    // Help topic of Online1, AdwText1 and AdwText_Unit.
    virtual void SetHelpContext(int /*context*/) {}

    // A reading's row was appended as the data window's last row (row `index`, 0-based;
    // the workspace's lines hold it already): give the list the focus, select that row
    // and scroll to it.
    virtual void RowAppended(std::size_t /*index*/, const std::string& /*row*/) {}
    // A deletion from the instrument marked row `index` "DELETE !"; the set is being
    // evaluated again without it (the rows are rebuilt; no row is selected afterwards).
    virtual void RowMarkedDeleted(std::size_t /*index*/) {}
    // A deletion arrived while no row was selected: nothing was marked.
    virtual void DeletionIgnored() {}

    // A row the user asked to delete in the data window while the run goes on (the
    // Delete key or the popup menu's "Delete"): its index and its text as the window
    // showed it. Each request is answered once. The run asks at every pass, from where it
    // runs: an implementation answers at once, without waiting for a window.
    struct DeletionRequest {
        std::size_t Row = 0;
        std::string Text;
    };
    virtual std::optional<DeletionRequest> TakeDeletionRequest() { return std::nullopt; }

    // The data window's selected row, if any. `selectedByRun` is the row the run itself
    // selected last (the latest reading; none after a deletion's rebuild). A window lets
    // the user select another row meanwhile and answers with its own selection; a view
    // without a list of its own answers `selectedByRun`.
    virtual std::optional<std::size_t> SelectedRow(std::optional<std::size_t> selectedByRun)
    {
        return selectedByRun;
    }
};

}  // namespace kalmio
