/*
 * Holds every instrument row in one constexpr array, transfer rows first and online rows after,
 * and hands them out as spans. The number of transfer rows is counted at compile time, and a
 * static_assert checks the split, so InstrumentFamilies and OnlineEntries are the two halves of
 * the same array. Each lookup searches only one half, because Ids such as "kora1" and "fluxio3"
 * appear in both halves. InstrumentNames wraps the Ids of any span for help text.
 */
#include "core/serial/InstrumentFamily.h"

#include <algorithm>
#include <charconv>

namespace kalmio {

namespace {

using K = ProcedureKind;

// Row order is menu order. Fields left out take the struct's defaults: the online kora2-qx row
// sets no Lines, so RTS and DTR stay as they are, and sets no Kora1Flag, so the flag is left
// alone.
constexpr InstrumentFamily kInstruments[] = {
    // ------------------------------------------------ "Data-&Transfer from.."
    {.Id = "kora1", .MenuItem = "mnuKora1", .Caption = "&1 KORA-1 FE-B / FN-B", .Kind = K::Request,
     .Settings = "38400,n,8,1", .Lines = true, .Kora1Flag = 255, .HelpTopic = 7,
     .Instruction = kTextRequest, .ReceptionInstruction = kTextKora1After, .ProgressMaximum = 300,
     .PauseMs = 200},
    {.Id = "kora2-vantage", .MenuItem = "mnuKora2Vantage", .Caption = "&2 KORA-2 Vantage", .Kind = K::Request,
     .Settings = "38400,n,8,1", .Lines = true, .Kora1Flag = 0, .StartHandshake = true, .HelpTopic = 7,
     .Instruction = kTextRequest, .ReceptionInstruction = kTextHandshakeAfter, .ProgressMaximum = 300,
     .PauseMs = 200},
    {.Id = "kora3-cable", .MenuItem = "mnuKora3_Cable", .Caption = "&3 KORA-3 FE-S / FN with cable connection",
     .Kind = K::Polled, .Settings = "9600,n,8,1", .Lines = false, .HelpTopic = 7, .Instruction = kTextAutomatic,
     .ProgressMaximum = 50},
    {.Id = "kora3-radio", .MenuItem = "mnuKora3_Radio", .Caption = "&4 KORA-3 FE-S / FN with Radio Control",
     .Kind = K::Key, .Settings = "1200,n,8,1", .Lines = true, .HelpTopic = 6, .Instruction = kTextKeyPrn,
     .ProgressMaximum = 50,
     .Key = {.SettleDelayMs = 1000, .ClearInputAfterSettings = true, .ClearInputAtEnd = true,
             .ClosingCommand = true, .HelpTopicOnlyWhenIdle = true}},
    {.Id = "kora2-fn", .MenuItem = "mnuKora2FN", .Caption = "&5 KORA-2 FE-S / FN", .Kind = K::Key,
     .Settings = "1200,n,8,1", .Lines = true, .HelpTopic = 6, .Instruction = kTextKeyPrn, .ProgressMaximum = 50,
     .Key = {.SettleDelayMs = 100, .ClearInputBeforeReception = true, .HelpTopicOnlyWhenIdle = true}},
    {.Id = "kora2-qx", .MenuItem = "mnuKora2QX", .Caption = "&6 KORA-2 A5 / A6 / A7 / A8 / A9 - QX ",
     .Kind = K::Key, .Settings = "9600,n,8,1", .Lines = true, .HelpTopic = 7, .Instruction = kTextAutomatic,
     .ProgressMaximum = 100,
     .Key = {.Start = KeyStart::CommandT4, .SettleDelayMs = 1000, .ClearInputAtEnd = true, .ClosingCommand = true}},
    {.Id = "kora4-qx2", .MenuItem = "mnuKora4QX", .Caption = "&7 KORA-4 QX II ", .Kind = K::Key,
     .Settings = "9600,n,8,1", .Lines = true, .HelpTopic = 7, .Instruction = kTextAutomatic, .ProgressMaximum = 100,
     .MillimetreMode = true,
     .Key = {.Start = KeyStart::CommandT4, .SettleDelayMs = 1000, .ClearInputAtEnd = true, .ClosingCommand = true}},
    {.Id = "fluxio1", .MenuItem = "mnuFluxio1", .Caption = "&1 FLUXIO-1", .Kind = K::Key, .Settings = "1200,n,7,2",
     .Lines = std::nullopt, .HelpTopic = 9, .Instruction = kTextFluxio1, .ProgressMaximum = 50,
     .Key = {.ClearInputAtEnd = true}},
    {.Id = "fluxio2", .MenuItem = "mnuFluxio2", .Caption = "&2 FLUXIO-2", .Kind = K::Key, .Settings = "1200,n,8,1",
     .Lines = true, .HelpTopic = 6, .Instruction = kTextKeyPrn, .ProgressMaximum = 50,
     .Key = {.SettleDelayMs = 100, .ClearInputBeforeReception = true, .HelpTopicOnlyWhenIdle = true}},
    {.Id = "fluxio3", .MenuItem = "mnuFluxio3", .Caption = "&3 FLUXIO-3", .Kind = K::Request,
     .Settings = "38400,n,8,1", .Lines = true, .StartHandshake = true, .HelpTopic = 7,
     .Instruction = kTextRequest, .ReceptionInstruction = kTextHandshakeAfter, .ProgressMaximum = 300,
     .PauseMs = 200},

    // ------------------------------------------------ "&Online Measurement with"
    {.Id = "kora1", .MenuItem = "mnuOnlineKora1", .Caption = "KORA-1 FE-B / FN-B", .Kind = K::OnlineLines,
     .Settings = "38400,n,8,1", .Lines = true, .Kora1Flag = 255, .HelpTopic = kOnlineHelpContext},
    {.Id = "kora2-vantage", .MenuItem = "mnuOnlineKora2Vantage", .Caption = "KORA-2 -Vantage-",
     .Kind = K::OnlineLines, .Settings = "38400,n,8,1", .Lines = true, .Kora1Flag = 0,
     .HelpTopic = kOnlineHelpContext},
    {.Id = "kora3", .MenuItem = "mnuOnlineKora3FN", .Caption = "KORA-3 FE / FE-S / FN", .Kind = K::OnlineLines,
     .Settings = "1200,n,8,1", .Lines = true, .Kora1Flag = 0, .HelpTopic = kOnlineHelpContext},
    // The KORA-2 FE / FE-S / FN talk as in their batch transfer: 1200 baud, RTS and DTR on.
    {.Id = "kora2-fn", .MenuItem = "mnuOnlineFN", .Caption = "KORA-2 FE / FE-S / FN", .Kind = K::OnlineLines,
     .Settings = "1200,n,8,1", .Lines = true, .HelpTopic = kOnlineHelpContext},
    {.Id = "kora2-qx", .MenuItem = "mnuDisplay", .Caption = "KORA-2 QX", .Kind = K::OnlineDisplay,
     .Settings = "9600,n,8,1", .HelpTopic = kDisplayHelpContext},
    {.Id = "fluxio3", .MenuItem = "mnuOnlineFluxio3", .Caption = "FIELDMETER FLUXIO-3", .Kind = K::OnlineLines,
     .Settings = "38400,n,8,1", .Lines = true, .Kora1Flag = 0, .Fluxio3Lines = true,
     .HelpTopic = kOnlineHelpContext},
};

// The span lets the compile-time count and partition check below run over the array.
constexpr std::span<const InstrumentFamily> kTable(kInstruments);

// The transfer rows come first: the two menus are two runs of the one table.
constexpr std::size_t kTransferRows = static_cast<std::size_t>(
    std::count_if(kTable.begin(), kTable.end(), [](const InstrumentFamily& f) { return !f.Online(); }));
// Without this check, an online row placed among the transfer rows would still be counted as
// online but would sit inside the first kTransferRows, so both spans would take the wrong rows.
static_assert(std::is_partitioned(kTable.begin(), kTable.end(), [](const InstrumentFamily& f) { return !f.Online(); }),
              "the transfer rows come before the online rows");

// Searches in order and returns the first row whose Id or MenuItem matches. Within each half the
// Ids are distinct, and so are the menu names.
const InstrumentFamily* Find(std::span<const InstrumentFamily> rows, std::string_view idOrMenuItem)
{
    for (const InstrumentFamily& f : rows)
        if (f.Id == idOrMenuItem || f.MenuItem == idOrMenuItem) return &f;
    return nullptr;
}

}  // namespace

// Takes the digits before the first comma: "38400,n,8,1" gives 38400. With no comma, find gives
// npos and substr takes the whole string. When no digits lead, from_chars leaves baud at 0.
int InstrumentFamily::Baud() const
{
    int baud = 0;
    const auto comma = Settings.find(',');
    const std::string_view digits = Settings.substr(0, comma);
    std::from_chars(digits.data(), digits.data() + digits.size(), baud);
    return baud;
}

std::span<const InstrumentFamily> InstrumentTable() { return kTable; }
// Splits at kTransferRows, which comes to 10 for the transfer half and 6 for the online half.
std::span<const InstrumentFamily> InstrumentFamilies() { return kTable.first(kTransferRows); }
std::span<const InstrumentFamily> OnlineEntries() { return kTable.subspan(kTransferRows); }

const InstrumentFamily* FindInstrumentFamily(std::string_view idOrMenuItem)
{
    return Find(InstrumentFamilies(), idOrMenuItem);
}

const InstrumentFamily* FindOnlineEntry(std::string_view idOrMenuItem)
{
    return Find(OnlineEntries(), idOrMenuItem);
}

// Counts the length of the current line from column, because the caller's own text fills that
// part. Each Id after the first costs a space plus its size. Example with column 10 and width 20:
// after kora1 the length is 15. Adding kora2-vantage would reach 15+1+13=29, which passes 20, so
// it starts a new line indented by 10, and the length becomes 23.
std::string InstrumentNames(std::span<const InstrumentFamily> rows, std::size_t column, std::size_t width)
{
    std::string names;
    std::size_t lineLength = column;
    for (const InstrumentFamily& f : rows) {
        const bool first = names.empty();
        // The first name is never moved to a new line, even when it alone passes width. A name
        // longer than the room left on a fresh line is still placed there.
        if (!first && lineLength + 1 + f.Id.size() > width) {
            names += "\n" + std::string(column, ' ');
            lineLength = column;
        } else if (!first) {
            names += ' ';
            ++lineLength;
        }
        names += f.Id;
        lineLength += f.Id.size();
    }
    return names;
}

}  // namespace kalmio
