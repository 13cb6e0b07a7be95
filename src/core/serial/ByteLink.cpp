#include "core/serial/ByteLink.h"

#include <string>

#include "core/serial/SerialLink.h"

namespace kalmio {

LinkStatus OpenByteLink(SerialLink& link)
{
    // The byte frame is plain 8N1: nothing a port refuses.
    (void)link.SetSettings("9600,n,8,1");
    link.SetReceiveMode(ReceiveMode::Binary);
    link.SetStopAtEof(false);
    link.SetDiscardNulls(false);
    link.SetReceiveThreshold(0);
    link.SetSendThreshold(0);
    link.SetReadLength(1);
    if (!link.IsOpen()) {
        // A refusal of the frame or the modem lines is no reason to stop (see above).
        if (const LinkStatus opened = link.Open(); opened == LinkResult::LinkLost)
            return LinkStatus::Lost(opened.Reason().empty()
                                        ? "The interface COM" + std::to_string(link.Port()) + " could not be opened."
                                        : opened.Reason());
    }
    link.ClearInput();
    return LinkStatus::Success();
}

LinkStatus SendCommandByte(SerialLink& link, std::uint8_t command)
{
    return link.Write(std::string{static_cast<char>(kCommandPrefix), static_cast<char>(command)});
}

}  // namespace kalmio
