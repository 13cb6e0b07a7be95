// The instruments the program talks to, as the rows of one table: the ten entries of the
// "Data-&Transfer from.." menu and the six of the "&Online Measurement with" menu. A row
// names its menu entry, the port settings and modem lines, the procedure that runs it and
// what that procedure does differently for this instrument; the procedures
// (core/serial/BatchTransfer, core/online/OnlineMeasurement) take nothing else from
// anywhere. Adding an instrument is adding a row.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kalmio {

// Which procedure runs a row, and so which menu it belongs to.
enum class ProcedureKind {
    // "Data-&Transfer from..": the stored printout (core/serial/BatchTransfer).
    Request,        // the program requests the printout with "$lima0i$" CR LF
    Key,            // the instrument sends when its keys are worked (or after "T4")
    Polled,         // the program polls with "$lim10" LF CR until the instrument answers
    // "&Online Measurement with": the readings as they are taken (core/online).
    OnlineLines,    // one text line per reading or deletion
    OnlineDisplay,  // the KORA-2 QX's display frames
};

// How the printout of a key-kind instrument starts.
enum class KeyStart {
    InstrumentKeys,  // the user works the instrument's keys
    CommandT4,       // the program sends "T4" 3000 ms after the window has appeared
};

// The steps in which the key-kind instruments differ.
struct KeySteps {
    KeyStart Start = KeyStart::InstrumentKeys;
    int SettleDelayMs = 0;                 // pause after the settings
    bool ClearInputAfterSettings = false;  // before the pause
    bool ClearInputBeforeReception = false;
    bool ClearInputAtEnd = false;
    bool ClosingCommand = false;           // "$lima1" LF CR after the reception
    // The instruction is cleared first, and its help topic set only while the window's
    // topic is the idle one (1).
    bool HelpTopicOnlyWhenIdle = false;
};

// Help contexts of the online window Online1 and its two text boxes: during a text online
// run and afterwards, and during a KORA-2 QX display run.
inline constexpr int kOnlineHelpContext = 230;
inline constexpr int kDisplayHelpContext = 240;

struct InstrumentFamily {
    // The entry.
    std::string_view Id{};        // the name kalmio-cli and kalmio-sim take, e.g. "kora2-vantage"
    std::string_view MenuItem{};  // object name of the menu item, e.g. "mnuKora2Vantage"
    std::string_view Caption{};   // the menu item's caption
    ProcedureKind Kind = ProcedureKind::Request;

    // The port.
    std::string_view Settings{};  // "baud,parity,data bits,stop bits"
    std::optional<bool> Lines{};  // RTS and DTR on/off before the exchange; nothing = left as they are

    // Request kind and online lines: the KORA-1 flag the entry sets (255 KORA-1, 0 KORA-2
    // Vantage); nothing = left as it is.
    std::optional<std::uint8_t> Kora1Flag{};
    // Request kind: the instrument announces itself with "$s$" before the request.
    bool StartHandshake = false;
    // Online lines: the lines are judged as the FLUXIO-3's (its small-value threshold).
    bool Fluxio3Lines = false;

    // Help topic of the transfer window's message, or help context of the online window.
    int HelpTopic = 0;

    // The transfer window.
    std::string_view Instruction{};           // its first text
    std::string_view ReceptionInstruction{};  // request kind: its text once the request is sent
    float ProgressMaximum = 0;
    int PauseMs = 0;                          // wait after the reception
    bool MillimetreMode = false;              // readings in mm stay in mm
    KeySteps Key{};                           // key kind only

    constexpr bool Online() const
    {
        return Kind == ProcedureKind::OnlineLines || Kind == ProcedureKind::OnlineDisplay;
    }
    int Baud() const;  // from Settings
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

// Every row: the transfer entries in menu order, then the online entries in menu order.
std::span<const InstrumentFamily> InstrumentTable();
// The ten entries of "Data-&Transfer from..", in menu order.
std::span<const InstrumentFamily> InstrumentFamilies();
// The six entries of "&Online Measurement with", in menu order.
std::span<const InstrumentFamily> OnlineEntries();
// The transfer entry with this Id or MenuItem; nothing when there is none.
const InstrumentFamily* FindInstrumentFamily(std::string_view idOrMenuItem);
// The online entry with this Id or MenuItem; nothing when there is none.
const InstrumentFamily* FindOnlineEntry(std::string_view idOrMenuItem);
// The Ids of `rows` for a help text whose lines hold them from `column` on: separated by
// spaces, and a line that would pass `width` characters is broken before the name (the
// next line indented to `column`).
std::string InstrumentNames(std::span<const InstrumentFamily> rows, std::size_t column, std::size_t width = 78);

}  // namespace kalmio
