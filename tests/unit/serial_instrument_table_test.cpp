// The one instrument table where its shape can go wrong: the names the menus, kalmio-cli
// and kalmio-sim find rows by, and the instrument lists of their help texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/serial/InstrumentFamily.h"

namespace kalmio {
namespace {

TEST(InstrumentTable, NamesFindExactlyTheirRow)
{
    EXPECT_EQ(InstrumentFamilies().size(), 10u);
    EXPECT_EQ(OnlineEntries().size(), 6u);
    EXPECT_EQ(InstrumentTable().size(), 16u);
    std::set<std::string_view> menuItems;
    for (const bool online : {false, true}) {
        std::set<std::string_view> ids;
        for (const InstrumentFamily& row : online ? OnlineEntries() : InstrumentFamilies()) {
            SCOPED_TRACE(std::string(row.MenuItem));
            EXPECT_EQ(row.Online(), online);
            EXPECT_TRUE(ids.insert(row.Id).second);             // one name a menu
            EXPECT_TRUE(menuItems.insert(row.MenuItem).second);  // one menu item in all
            const InstrumentFamily* byId = online ? FindOnlineEntry(row.Id) : FindInstrumentFamily(row.Id);
            const InstrumentFamily* byItem = online ? FindOnlineEntry(row.MenuItem) : FindInstrumentFamily(row.MenuItem);
            EXPECT_EQ(byId, &row);
            EXPECT_EQ(byItem, &row);
            // A row of one menu is never found as an entry of the other.
            EXPECT_EQ(online ? FindInstrumentFamily(row.MenuItem) : FindOnlineEntry(row.MenuItem), nullptr);
            EXPECT_GT(row.Baud(), 0);
            EXPECT_FALSE(row.Caption.empty());
        }
    }
}

TEST(InstrumentTable, HelpTextListsKeepTheirLines)
{
    EXPECT_EQ("INSTRUMENT: " + InstrumentNames(InstrumentFamilies(), 12),
              "INSTRUMENT: kora1 kora2-vantage kora3-cable kora3-radio kora2-fn kora2-qx\n"
              "            kora4-qx2 fluxio1 fluxio2 fluxio3");
    EXPECT_EQ("FAMILY: " + InstrumentNames(InstrumentFamilies(), 8),
              "FAMILY: kora1 kora2-vantage kora3-cable kora3-radio kora2-fn kora2-qx\n"
              "        kora4-qx2 fluxio1 fluxio2 fluxio3");
    EXPECT_EQ("INSTRUMENT: " + InstrumentNames(OnlineEntries(), 12),
              "INSTRUMENT: kora1 kora2-vantage kora3 kora2-fn kora2-qx fluxio3");
}

}  // namespace
}  // namespace kalmio
