#include "core/serial/ByteLink.h"

#include "core/serial/SerialLink.h"

namespace kalmio {

bool OpenByteLink(SerialLink& link, std::string& error)
{
    link.SetSettings("9600,n,8,1");
    link.SetReceiveMode(ReceiveMode::Binary);
    link.SetStopAtEof(false);
    link.SetDiscardNulls(false);
    link.SetReceiveThreshold(0);
    link.SetSendThreshold(0);
    link.SetReadLength(1);
    if (!link.IsOpen()) {
        error.clear();
        if (!link.Open(&error)) {
            if (error.empty()) error = "The interface COM" + std::to_string(link.Port()) + " could not be opened.";
            return false;
        }
    }
    (void)link.TakeConfigurationError();  // the byte frame is plain 8N1; nothing to refuse
    link.ClearInput();
    return true;
}

bool SendCommandByte(SerialLink& link, std::uint8_t command, std::string& error)
{
    if (link.Write(std::string{static_cast<char>(kCommandPrefix), static_cast<char>(command)})) return true;
    error = link.TakeLinkError();
    return false;
}

}  // namespace kalmio
