// Observers of one kind of event: any number, each until its subscription ends, also when
// subscriptions end while the observers run or after the list has gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/Observers.h"

namespace kalmio {
namespace {

TEST(Observers, EachIsToldUntilItsSubscriptionEnds)
{
    ObserverList<int> list;
    std::vector<std::string> told;
    Subscription a = list.Add([&](int v) { told.push_back("a" + std::to_string(v)); });
    {
        Subscription b = list.Add([&](int v) { told.push_back("b" + std::to_string(v)); });
        list.Notify(1);
    }
    list.Notify(2);
    Subscription moved = std::move(a);  // the observer stays with the subscription
    EXPECT_FALSE(a.Active());
    list.Notify(3);
    moved.Reset();
    moved.Reset();  // ended already: nothing
    list.Notify(4);
    EXPECT_EQ(told, (std::vector<std::string>{"a1", "b1", "a2", "a3"}));
    EXPECT_EQ(list.Size(), 0u);
}

TEST(Observers, SubscriptionsMayEndWhileTheObserversRun)
{
    ObserverList<> list;
    std::vector<std::string> told;
    Subscription first, second, third, added;
    // The first ends its own subscription and the third's, and adds one: the third is not
    // told any more, the added one only from the next notification on.
    first = list.Add([&] {
        told.push_back("first");
        first.Reset();
        third.Reset();
        added = list.Add([&] { told.push_back("added"); });
    });
    second = list.Add([&] { told.push_back("second"); });
    third = list.Add([&] { told.push_back("third"); });
    list.Notify();
    list.Notify();
    EXPECT_EQ(told, (std::vector<std::string>{"first", "second", "second", "added"}));
}

TEST(Observers, ASubscriptionMayOutliveItsList)
{
    Subscription kept;
    {
        ObserverList<> list;
        kept = list.Add([] {});
        EXPECT_TRUE(kept.Active());
    }
    kept.Reset();
    EXPECT_FALSE(kept.Active());
}

}  // namespace
}  // namespace kalmio
