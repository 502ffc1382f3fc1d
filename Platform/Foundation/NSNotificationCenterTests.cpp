/*
 * Checks order, sender filtering, removal and registering from inside a block, each on a local
 * center so that the default one stays untouched.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/NSNotificationCenter.h"

TEST(NSNotificationCenterTest, PostsReachObserversOfTheNameAndSenderInRegistrationOrder)
{
    NSNotificationCenter center;
    std::string calls;
    int screen = 0, otherScreen = 0;
    center.addObserver(&calls, "Connect", [&](const NSNotification& note) { calls += note.object == &screen ? "a" : "A"; });
    center.addObserver(&screen, "Connect", [&](const NSNotification&) { calls += "s"; }, &screen);
    center.addObserver(&calls, "Other", [&](const NSNotification&) { calls += "x"; });
    center.postNotification("Connect", &screen);
    center.postNotification("Connect", &otherScreen);
    // The first post runs both "Connect" blocks, giving "as"; the second has another sender, so
    // only the unfiltered block answers, with "A".
    EXPECT_EQ(calls, "asA");
    EXPECT_EQ(center.ObserverCount(&calls, "Connect"), 1u);

    center.removeObserver(&calls);
    calls.clear();
    center.postNotification("Connect", &screen);
    center.postNotification("Other");
    EXPECT_EQ(calls, "s");
}

TEST(NSNotificationCenterTest, ABlockMayRegisterWhileAPostRuns)
{
    NSNotificationCenter center;
    int calls = 0;
    center.addObserver(&calls, "Tick", [&](const NSNotification&) {
        ++calls;
        center.addObserver(&center, "Tick", [&](const NSNotification&) { calls += 10; });
    });
    center.postNotification("Tick");
    EXPECT_EQ(calls, 1);
    center.postNotification("Tick");
    // The second post adds 1 and then the 10 of the block registered during the first, 1 + 1 + 10;
    // the block it registers itself would run from a third post.
    EXPECT_EQ(calls, 12);
}
