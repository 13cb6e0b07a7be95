#include "core/calibration/CalibrationCommands.h"

#include "core/app/Session.h"

namespace kalmio {

CalibrationCommands::CalibrationCommands(Session& session, CalibrationDialog& dialog,
                                         std::filesystem::path backupFolder)
    : session_(session), dialog_(dialog), backupFolder_(std::move(backupFolder))
{
}

CalibrationCommands::~CalibrationCommands() = default;

void CalibrationCommands::mnuCalMem_Click() {}
void CalibrationCommands::mnuCalTrans_Click() {}
void CalibrationCommands::OKButton1_Click() {}
void CalibrationCommands::OKButton2_Click() {}
void CalibrationCommands::CancelButton_Click() {}
void CalibrationCommands::FrameClosed() {}
bool CalibrationCommands::Check_Instrument() { return false; }
void CalibrationCommands::SaveFile1() {}
void CalibrationCommands::OpenFile1() {}

}  // namespace kalmio
