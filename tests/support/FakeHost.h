// A scripted user interface for core tests: records every call, answers message boxes
// and file dialogs from queues.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/data/ChartFeed.h"
#include "core/data/Host.h"
#include "core/data/MeasurementSet.h"

namespace kalmio::test {

// One MessageBox call as FakeHost received it, kept so tests can check its text, title, icon and
// buttons.
struct ShownMessage {
    std::string text, title;
    MsgIcon icon;
    MsgButtons buttons;
};

class FakeHost : public Host {
public:
    std::vector<ShownMessage> messages;
    // Taken front-first only by boxes whose buttons are not Ok, so queue one answer per question
    // box in the order the code asks.
    std::deque<MsgAnswer> answers;                      // for Yes/No boxes; default No
    // One queue serves both save and open dialogs; a nullopt entry, like an empty queue, means the
    // user cancelled.
    std::deque<std::optional<std::string>> dialogPaths;  // for file dialogs; default cancel
    std::vector<FileDialogRequest> dialogs;
    std::string clipboard;
    int clipboardClears = 0;
    bool formsShown = false;
    int locks = 0, unlocks = 0;
    std::string today = "12.12.2026";
    std::string toolTip;

    MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgIcon icon,
                         MsgButtons buttons) override
    {
        messages.push_back({text, title, icon, buttons});
        // Ok-only boxes answer Ok without touching the queue, so informational messages never
        // consume a queued answer.
        if (buttons == MsgButtons::Ok) return MsgAnswer::Ok;
        // An empty queue answers No, so a test that queues nothing declines every question.
        if (answers.empty()) return MsgAnswer::No;
        MsgAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& r) override { return Dialog(r); }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& r) override { return Dialog(r); }
    void ClipboardClear() override
    {
        clipboard.clear();
        ++clipboardClears;
    }
    void ClipboardSetText(const std::string& t) override { clipboard = t; }
    std::string ClipboardGetText() override { return clipboard; }
    // Both calls are only counted, letting tests compare locks with unlocks.
    void MenueGesperrt() override { ++locks; }
    void MenueFrei() override { ++unlocks; }
    void Open_Form() override { formsShown = true; }
    void Close_Form() override
    {
        // Closing the form also clears toolTip, so a path set while the form was open does not
        // outlive it.
        formsShown = false;
        toolTip.clear();
    }
    std::string Today() override { return today; }
    void SetFileToolTip(const std::string& p) override { toolTip = p; }

    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> t;
        for (const auto& m : messages) t.push_back(m.text);
        return t;
    }

private:
    // Every request is recorded before it is answered, so dialogs also lists the ones that were
    // cancelled.
    std::optional<std::string> Dialog(const FileDialogRequest& r)
    {
        dialogs.push_back(r);
        if (dialogPaths.empty()) return std::nullopt;
        auto p = dialogPaths.front();
        dialogPaths.pop_front();
        return p;
    }
};

// Records the chart steps the evaluation drives.
class RecordingCharts : public ChartFeed {
public:
    int resets = 0, tolerances = 0;
    std::vector<std::pair<std::int64_t, double>> points;
    // Clearing points here means points holds only what was drawn since the last reset.
    void ResetCharts() override
    {
        ++resets;
        points.clear();
    }
    // Each drawn line adds the pair (ReadingCount, CurrentValue) as the set holds them at that
    // moment.
    void Linien_diagramm(const MeasurementSet& s) override { points.emplace_back(s.ReadingCount, s.CurrentValue); }
    void Zeichne_Toleranz(const MeasurementSet&) override { ++tolerances; }
};

}  // namespace kalmio::test
