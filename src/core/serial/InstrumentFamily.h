// The instruments of the "Data-&Transfer from.." menu: one table, three kinds.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kalmio {

enum class TransferKind {
    Request,  // the program requests the printout with "$lima0i$" CR LF
    Key,      // the instrument sends when its keys are worked (or after "T4")
    Polled,   // the program polls with "$lim10" LF CR until the instrument answers
};

// How a request-kind entry treats Kora1Flag and the start handshake.
enum class RequestVariant {
    None,          // not a request kind
    Kora1,         // sets Kora1Flag 255: no start handshake
    Vantage,       // sets Kora1Flag 0: waits for "$s$" first
    HandshakeOnly, // waits for "$s$" first, leaves Kora1Flag alone
};

struct InstrumentFamily {
    std::string_view Id;          // kalmio-cli and kalmio-sim name, e.g. "kora2-vantage"
    std::string_view MenuItem;    // object name of the menu item, e.g. "mnuKora2Vantage"
    std::string_view Caption;     // menu caption
    TransferKind Kind;
    RequestVariant Request;
    std::string_view Settings;    // "baud,parity,data bits,stop bits"
    std::optional<bool> Lines;    // RTS and DTR on/off; nothing = left as they are
    int HelpTopic;
    bool HelpTopicIfIdle;         // the topic is set only while it is 1
    float ProgressMaximum;
    int PauseMs;                  // wait after reception
    std::string_view Instruction; // first text of the transfer window
    bool MillimetreMode;

    // Key kind steps that differ between the instruments.
    int SettleDelayMs;            // Delay after the settings
    bool ClearInputAfterSettings;
    bool StartCommandT4;          // "T4" 3000 ms after the window has appeared
    bool ClearInputBeforeReceive;
    bool ClearInputAtEnd;
    bool ClosingCommand;          // "$lima1" LF CR after reception

    int Baud() const;             // from Settings
};

inline constexpr std::string_view kRequestCommand = "$lima0i$\r\n";
inline constexpr std::string_view kStartCommandT4 = "T4";
inline constexpr std::string_view kPollCommand = "$lim10\n\r";
inline constexpr std::string_view kClosingCommand = "$lima1\n\r";
inline constexpr std::string_view kStartMessage = "$s$";

inline constexpr std::string_view kTextRequest =
    "At the device press key MENU - Print+PC - Transfer to PC!";
inline constexpr std::string_view kTextKora1After =
    "At the device press key MENU - TRANSFER - Transfer FE/NFE memory !";
inline constexpr std::string_view kTextHandshakeAfter = "PLEASE WAIT ! - Data-Transfer is running!";
inline constexpr std::string_view kTextKeyPrn =
    "Switch on instrument - Press MENU key until PRN displays, then press key again to       confirm !";
inline constexpr std::string_view kTextAutomatic =
    "Switch on instrument - Data transfer starts automatically !";
inline constexpr std::string_view kTextFluxio1 =
    "Switch on instrument - Press PRINT key once to switch on, then press again ! Set interface "
    "parameters: b:12/d:81/c:00/L:00/c.LF/.Pc  !";

// The ten entries in menu order.
const std::array<InstrumentFamily, 10>& InstrumentFamilies();
// The entry with this Id or MenuItem; nothing when there is none.
const InstrumentFamily* FindInstrumentFamily(std::string_view idOrMenuItem);

}  // namespace kalmio
