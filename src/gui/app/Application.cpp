#include "gui/app/Application.h"

#include "core/ProgramFolder.h"
#include "platform/QtSerialLink.h"

namespace {

std::unique_ptr<kalmio::SerialLink> LinkOrSerialPort(std::unique_ptr<kalmio::SerialLink> link)
{
    if (link) return link;
    return std::make_unique<kalmio::QtSerialLink>();
}

}  // namespace

KalmioApplication::KalmioApplication(std::unique_ptr<kalmio::SerialLink> link)
    : session_(shownHost_, clock_, LinkOrSerialPort(std::move(link)), kalmio::ProgramFolder()),
      main_(std::make_unique<MDIMain>(session_, host_, clock_, commands_, surroundings_))
{
}

KalmioApplication::~KalmioApplication()
{
    // A procedure still running is asked to stop and ends first (its questions are still
    // answered); then the window goes: nothing it does on the way out may reach a session
    // that is gone.
    if (commands_.Busy()) {
        clock_.RequestStop();
        commands_.WaitUntilIdle();
    }
    main_.reset();
}
