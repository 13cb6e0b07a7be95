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
    : session_(host_, clock_, LinkOrSerialPort(std::move(link)), kalmio::ProgramFolder()),
      main_(std::make_unique<MDIMain>(session_, host_, clock_))
{
}

KalmioApplication::~KalmioApplication()
{
    // The window goes first: nothing it does on the way out may reach a session that is gone.
    main_.reset();
}
