// The workspace operations of the online runs.
#include <algorithm>

#include "core/data/Workspace.h"

namespace kalmio {

std::size_t Workspace::AppendOnlineRow(const std::string& row)
{
    const std::size_t at = std::min(set_.ListPosition, set_.Lines.size());
    set_.Lines.insert(set_.Lines.begin() + static_cast<std::ptrdiff_t>(at), row);
    // A new last row is added to the views as it is; a row written before the end (the
    // position behind the list after an edit) moves the rows after it, so they show the
    // whole list again.
    if (at + 1 == set_.Lines.size()) host_.LineAppended(row);
    else host_.LinesChanged();
    return at;
}

bool Workspace::MarkOnlineDeletion(std::size_t index)
{
    if (index >= set_.Lines.size()) return false;
    set_.InsertEnabled = true;
    set_.CopiedLine = set_.Lines[index];
    set_.Lines[index] = "DELETE !";
    host_.LinesChanged();
    return true;
}

void Workspace::RestoreOnlineRows(std::vector<std::string> rows, const std::string& unit,
                                  bool millimetreMode)
{
    Reset_Statistic();
    set_.MillimetreMode = millimetreMode;
    set_.Unit = unit;
    set_.Lines = std::move(rows);
    host_.LinesChanged();
    // Evaluated as after a deletion during a run: a single reading is shown, not refused.
    set_.OnlineActive = true;
    Reevaluate();
    set_.OnlineActive = false;
    set_.Unit.clear();
    set_.Modified = true;
}

}  // namespace kalmio
