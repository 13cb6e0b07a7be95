// What the batch transfers need of a user interface beyond kalmio::Host: the transfer
// window (instruction text, progress bar, small picture), the Escape key, and a wait that
// ends on serial input or a window event.
#pragma once

#include <string>

#include "core/data/MeasurementSet.h"
#include "core/data/Workspace.h"
#include "core/serial/SerialLink.h"

namespace kalmio {

class TransferHost {
public:
    virtual ~TransferHost() = default;

    // The transfer window Start1, shown modeless and hidden again.
    virtual void ShowTransferWindow() = 0;
    virtual void HideTransferWindow() = 0;
    // WarnText2: the instruction or status message (Windows-1252), its visibility and
    // the help topic it carries.
    virtual void SetInstruction(const std::string& text) = 0;
    virtual void SetInstructionVisible(bool visible) = 0;
    virtual void SetHelpTopic(int /*topic*/) {}
    // DatenScroll1 and Picture2.
    virtual void ShowProgress(bool visible) = 0;
    virtual void ShowPicture(bool visible) = 0;
    virtual void SetProgress(float value, float maximum) = 0;
    // True when Escape is down now or has been pressed since the previous call.
    virtual bool EscapePressed() = 0;
    // Waits up to `ms` milliseconds for new serial input or a window event.
    virtual void WaitForInputOrEvent(SerialLink& link, int ms) { link.WaitForInput(ms); }
};

// The measurement set side of a transfer: the set, its reset and its evaluation.
class EvaluationTarget {
public:
    virtual ~EvaluationTarget() = default;
    virtual MeasurementSet& Set() = 0;
    virtual void Reset_Statistic() = 0;
    virtual void Auswerten() = 0;
};

// The main window's workspace as the target of a transfer.
class WorkspaceTarget final : public EvaluationTarget {
public:
    explicit WorkspaceTarget(Workspace& ws) : ws_(ws) {}
    MeasurementSet& Set() override { return ws_.Set(); }
    void Reset_Statistic() override { ws_.Reset_Statistic(); }
    void Auswerten() override { ws_.Auswerten(); }

private:
    Workspace& ws_;
};

}  // namespace kalmio
