/*
 * Steps a local loop with waits of zero seconds and records the order of calls in a string.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Foundation/NSRunLoop.h"

TEST(NSRunLoopTest, TurnObserversRunBeforeQueuedBlocksAndOneRemovedDuringATurnIsSkipped)
{
    NSRunLoop loop;
    std::string calls;
    int first = 0, second = 0;
    loop.addTurnObserver(&first, [&] {
        calls += "1";
        loop.removeTurnObservers(&second);
    });
    loop.addTurnObserver(&second, [&] { calls += "2"; });
    loop.performBlock([&] { calls += "b"; });
    loop.runUntilDate(0.0);
    // The first observer removes the second before its call comes, so "2" is missing, and the
    // queued block follows the observers.
    EXPECT_EQ("1b", calls);

    loop.removeTurnObservers(&first);
    loop.addTurnObserver(&second, [&] { calls += "2"; });
    loop.runUntilDate(0.0);
    EXPECT_EQ("1b2", calls);
}
