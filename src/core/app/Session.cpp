/*
 * Members are built in declaration order, so chartFeed_ and programFolder_ already exist when
 * workspace_ takes them.
 */
#include "core/app/Session.h"

namespace kalmio {

Session::Session(Host& host, WaitClock& clock, std::unique_ptr<SerialLink> link,
                 std::filesystem::path programFolder)
    : host_(host),
      clock_(clock),
      link_(std::move(link)),
      programFolder_(std::move(programFolder)),
      workspace_(host_, clock_, chartFeed_, programFolder_),
      journal_(programFolder_)
{
}

}  // namespace kalmio
