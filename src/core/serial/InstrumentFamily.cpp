#include "core/serial/InstrumentFamily.h"

#include <charconv>

namespace kalmio {

namespace {

using K = TransferKind;
using R = RequestVariant;

// Id, menu item, caption, kind, request variant, settings, RTS+DTR, help topic, topic only
// when idle, progress maximum, pause, instruction, millimetre mode, then the key-kind
// steps: settle delay, ClearInput after settings, "T4", ClearInput before reception,
// ClearInput at the end, closing command.
const std::array<InstrumentFamily, 10> kFamilies{{
    {"kora1", "mnuKora1", "&1 KORA-1 FE-B / FN-B", K::Request, R::Kora1, "38400,n,8,1", true,
     7, false, 300, 200, kTextRequest, false, 0, false, false, false, false, false},
    {"kora2-vantage", "mnuKora2Vantage", "&2 KORA-2 Vantage", K::Request, R::Vantage,
     "38400,n,8,1", true, 7, false, 300, 200, kTextRequest, false, 0, false, false, false, false,
     false},
    {"kora3-cable", "mnuKora3_Cable", "&3 KORA-3 FE-S / FN with cable connection", K::Polled,
     R::None, "9600,n,8,1", false, 7, false, 50, 0, kTextAutomatic, false, 0, false, false, false,
     true, false},
    {"kora3-radio", "mnuKora3_Radio", "&4 KORA-3 FE-S / FN with Radio Control", K::Key, R::None,
     "1200,n,8,1", true, 6, true, 50, 0, kTextKeyPrn, false, 1000, true, false, false, true, true},
    {"kora2-fn", "mnuKora2FN", "&5 KORA-2 FE-S / FN", K::Key, R::None, "1200,n,8,1", true, 6,
     true, 50, 0, kTextKeyPrn, false, 100, false, false, true, false, false},
    {"kora2-qx", "mnuKora2QX", "&6 KORA-2 A5 / A6 / A7 / A8 / A9 - QX ", K::Key, R::None,
     "9600,n,8,1", true, 7, false, 100, 0, kTextAutomatic, false, 1000, false, true, false, true,
     true},
    {"kora4-qx2", "mnuKora4QX", "&7 KORA-4 QX II ", K::Key, R::None, "9600,n,8,1", true, 7,
     false, 100, 0, kTextAutomatic, true, 1000, false, true, false, true, true},
    {"fluxio1", "mnuFluxio1", "&1 FLUXIO-1", K::Key, R::None, "1200,n,7,2", std::nullopt, 9,
     false, 50, 0, kTextFluxio1, false, 0, false, false, false, true, false},
    {"fluxio2", "mnuFluxio2", "&2 FLUXIO-2", K::Key, R::None, "1200,n,8,1", true, 6, true, 50, 0,
     kTextKeyPrn, false, 100, false, false, true, false, false},
    {"fluxio3", "mnuFluxio3", "&3 FLUXIO-3", K::Request, R::HandshakeOnly, "38400,n,8,1", true,
     7, false, 300, 200, kTextRequest, false, 0, false, false, false, false, false},
}};

}  // namespace

int InstrumentFamily::Baud() const
{
    int baud = 0;
    const auto comma = Settings.find(',');
    const std::string_view digits = Settings.substr(0, comma);
    std::from_chars(digits.data(), digits.data() + digits.size(), baud);
    return baud;
}

const std::array<InstrumentFamily, 10>& InstrumentFamilies()
{
    return kFamilies;
}

const InstrumentFamily* FindInstrumentFamily(std::string_view idOrMenuItem)
{
    for (const auto& f : kFamilies)
        if (f.Id == idOrMenuItem || f.MenuItem == idOrMenuItem) return &f;
    return nullptr;
}

}  // namespace kalmio
