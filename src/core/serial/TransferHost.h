// What the batch transfers need of a user interface beyond kalmio::Host: the transfer
// window (instruction text, progress bar, small picture). Waiting, the Escape key and the
// clock are the session's WaitClock.
#pragma once

#include <cstdint>
#include <string>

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
    // While a reception runs: the readings received so far and the time since it began,
    // at most every BatchTransfer::kReceivedShownEveryMs.
    virtual void ShowReceived(std::int64_t /*readings*/, std::int64_t /*elapsedMs*/) {}
};

}  // namespace kalmio
