// The seams the core's procedures talk to, as the command thread reaches them: every call
// is carried out on the window thread while the procedure waits for it (a question, a
// file dialog, a view update). On the window thread itself a call simply runs. Each
// adapter forwards to the window's own implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/calibration/CalibrationCommands.h"
#include "core/data/ChartFeed.h"
#include "core/data/Host.h"
#include "core/online/OnlineView.h"
#include "core/serial/TransferHost.h"
#include "gui/app/CommandThread.h"
#include "gui/app/QtHost.h"
#include "gui/app/Text1252.h"

namespace kalmio::gui {

template <class F>
auto Shown(F&& f)
{
    return CommandThread::OnWindowThread(std::forward<F>(f));
}

class WindowThreadHost final : public Host {
public:
    explicit WindowThreadHost(Host& inner) : inner_(inner) {}

    MsgAnswer MessageBox(const std::string& text, const std::string& title, MsgIcon icon, MsgButtons buttons) override
    {
        return Shown([&] { return inner_.MessageBox(text, title, icon, buttons); });
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override
    {
        return Shown([&] { return inner_.SaveFileDialog(request); });
    }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override
    {
        return Shown([&] { return inner_.OpenFileDialog(request); });
    }
    void ClipboardClear() override { Shown([&] { inner_.ClipboardClear(); }); }
    void ClipboardSetText(const std::string& text) override
    {
        // The evaluation's text is megabytes for a large set: it is converted here, where
        // the procedure runs, not on the window thread.
        if (auto* qt = dynamic_cast<QtHost*>(&inner_)) {
            const QString converted = From1252(text);
            Shown([&] { qt->SetClipboardText(converted); });
            return;
        }
        Shown([&] { inner_.ClipboardSetText(text); });
    }
    std::string ClipboardGetText() override { return Shown([&] { return inner_.ClipboardGetText(); }); }
    void MenueGesperrt() override { Shown([&] { inner_.MenueGesperrt(); }); }
    void MenueFrei() override { Shown([&] { inner_.MenueFrei(); }); }
    void Open_Form() override { Shown([&] { inner_.Open_Form(); }); }
    void Close_Form() override { Shown([&] { inner_.Close_Form(); }); }
    std::string Today() override { return Shown([&] { return inner_.Today(); }); }
    void LinesChanged() override { Shown([&] { inner_.LinesChanged(); }); }
    void LineAppended(const std::string& line) override { Shown([&] { inner_.LineAppended(line); }); }
    void StatisticsChanged() override { Shown([&] { inner_.StatisticsChanged(); }); }
    void HeaderChanged() override { Shown([&] { inner_.HeaderChanged(); }); }
    void SetFileToolTip(const std::string& path) override { Shown([&] { inner_.SetFileToolTip(path); }); }
    void FocusDataWindow() override { Shown([&] { inner_.FocusDataWindow(); }); }
    void FocusMainWindow() override { Shown([&] { inner_.FocusMainWindow(); }); }

private:
    Host& inner_;
};

class WindowThreadTransferHost final : public TransferHost {
public:
    explicit WindowThreadTransferHost(TransferHost& inner) : inner_(inner) {}

    void ShowTransferWindow() override { Shown([&] { inner_.ShowTransferWindow(); }); }
    void HideTransferWindow() override { Shown([&] { inner_.HideTransferWindow(); }); }
    void SetInstruction(const std::string& text) override { Shown([&] { inner_.SetInstruction(text); }); }
    void SetInstructionVisible(bool visible) override { Shown([&] { inner_.SetInstructionVisible(visible); }); }
    void SetHelpTopic(int topic) override { Shown([&] { inner_.SetHelpTopic(topic); }); }
    void ShowProgress(bool visible) override { Shown([&] { inner_.ShowProgress(visible); }); }
    void ShowPicture(bool visible) override { Shown([&] { inner_.ShowPicture(visible); }); }
    // The procedure reports progress line after line; only the latest figure is shown, and
    // the procedure does not wait for it to be drawn.
    void SetProgress(float value, float maximum) override
    {
        {
            std::lock_guard<std::mutex> lock(progressMutex_);
            progress_ = {value, maximum};
            if (progressPosted_) return;
            progressPosted_ = true;
        }
        CommandThread::OnWindowThreadLater([this] {
            std::pair<float, float> latest;
            {
                std::lock_guard<std::mutex> lock(progressMutex_);
                latest = progress_;
                progressPosted_ = false;
            }
            inner_.SetProgress(latest.first, latest.second);
        });
    }
    // The same for the readings received and the time: the latest figures, not waited for.
    void ShowReceived(std::int64_t readings, std::int64_t elapsedMs) override
    {
        {
            std::lock_guard<std::mutex> lock(progressMutex_);
            received_ = {readings, elapsedMs};
            if (receivedPosted_) return;
            receivedPosted_ = true;
        }
        CommandThread::OnWindowThreadLater([this] {
            std::pair<std::int64_t, std::int64_t> latest;
            {
                std::lock_guard<std::mutex> lock(progressMutex_);
                latest = received_;
                receivedPosted_ = false;
            }
            inner_.ShowReceived(latest.first, latest.second);
        });
    }

private:
    TransferHost& inner_;
    std::mutex progressMutex_;
    std::pair<float, float> progress_;
    bool progressPosted_ = false;
    std::pair<std::int64_t, std::int64_t> received_;
    bool receivedPosted_ = false;
};

class WindowThreadOnlineView final : public OnlineView {
public:
    explicit WindowThreadOnlineView(OnlineView& inner) : inner_(inner) {}

    void ShowOnline() override { Shown([&] { inner_.ShowOnline(); }); }
    void HideOnline() override { Shown([&] { inner_.HideOnline(); }); }
    void SetValueText(const std::string& text) override { Shown([&] { inner_.SetValueText(text); }); }
    void SetUnitText(const std::string& text) override { Shown([&] { inner_.SetUnitText(text); }); }
    void SetHelpContext(int context) override { Shown([&] { inner_.SetHelpContext(context); }); }
    void RowAppended(std::size_t index, const std::string& row) override
    {
        Shown([&] { inner_.RowAppended(index, row); });
    }
    void RowMarkedDeleted(std::size_t index) override { Shown([&] { inner_.RowMarkedDeleted(index); }); }
    void DeletionIgnored() override { Shown([&] { inner_.DeletionIgnored(); }); }
    // A mailbox the window thread fills: answered here, without a call to the window thread.
    std::optional<DeletionRequest> TakeDeletionRequest() override { return inner_.TakeDeletionRequest(); }
    std::optional<std::size_t> SelectedRow(std::optional<std::size_t> selectedByRun) override
    {
        return Shown([&] { return inner_.SelectedRow(selectedByRun); });
    }

private:
    OnlineView& inner_;
};

class WindowThreadCalibrationDialog final : public CalibrationDialog {
public:
    // `onSave` runs on the window thread once the user has answered Save (the reading of
    // the instrument begins: the window program watches Escape from then on).
    explicit WindowThreadCalibrationDialog(CalibrationDialog& inner, std::function<void()> onSave = {})
        : inner_(inner), onSave_(std::move(onSave))
    {
    }

    void ShowForSave() override { Shown([&] { inner_.ShowForSave(); }); }
    void ShowForLoad() override { Shown([&] { inner_.ShowForLoad(); }); }
    void Hide() override { Shown([&] { inner_.Hide(); }); }
    void Unload() override { Shown([&] { inner_.Unload(); }); }
    void SetHeading(const std::string& text) override { Shown([&] { inner_.SetHeading(text); }); }
    void SetTip(const std::string& text) override { Shown([&] { inner_.SetTip(text); }); }
    std::string Tip() const override { return Shown([&] { return inner_.Tip(); }); }
    std::string CalText2() const override { return Shown([&] { return inner_.CalText2(); }); }
    std::string CalText3() const override { return Shown([&] { return inner_.CalText3(); }); }
    std::string CalText4() const override { return Shown([&] { return inner_.CalText4(); }); }
    void SetCalText2(const std::string& text) override { Shown([&] { inner_.SetCalText2(text); }); }
    void SetCalText3(const std::string& text) override { Shown([&] { inner_.SetCalText3(text); }); }
    void SetCalText4(const std::string& text) override { Shown([&] { inner_.SetCalText4(text); }); }
    // The window's own wait blocks the procedure where it runs, not the window thread.
    SaveAnswer WaitForSaveAnswer(StopToken& stop) override
    {
        const SaveAnswer answer = inner_.WaitForSaveAnswer(stop);
        if (answer == SaveAnswer::Save && onSave_) Shown(onSave_);
        return answer;
    }

private:
    CalibrationDialog& inner_;
    std::function<void()> onSave_;
};

// The chart windows of the moment, driven by the evaluation: the chart steps read the set
// on the window thread while the procedure waits.
class WindowThreadChartFeed final : public ChartFeed {
public:
    explicit WindowThreadChartFeed(ChartFeed& inner) : inner_(inner) {}

    void ResetCharts() override { Shown([&] { inner_.ResetCharts(); }); }
    void Linien_diagramm(const MeasurementSet& set) override { Shown([&] { inner_.Linien_diagramm(set); }); }
    void Zeichne_Toleranz(const MeasurementSet& set) override { Shown([&] { inner_.Zeichne_Toleranz(set); }); }

private:
    ChartFeed& inner_;
};

}  // namespace kalmio::gui
