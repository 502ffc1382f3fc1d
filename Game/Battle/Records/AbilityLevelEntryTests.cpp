// The tier of an ability level: even shares of the levels 1 to 100 in float, clamped to
// the tiers there are.

#include "Game/Battle/Records/AbilityLevelEntry.h"

#include <gtest/gtest.h>


namespace
{
using Game::Battle::AbilityLevelEntry;

TEST(AbilityLevelTierTest, LevelsFallInEvenSharesOfAHundredClampedToTheTiers)
{
    const struct
    {
        int32_t level;
        int32_t tierCount;
        int32_t tier;
    } cases[] = {
        {1, 4, 1}, {25, 4, 1}, {26, 4, 2}, {50, 4, 2}, {51, 4, 3}, {75, 4, 3}, {76, 4, 4}, {1000, 4, 4}, {0, 4, 1}, {-5, 4, 1},
        // 100 / 3 is 33.33 in float: level 35 is the first of tier 2, 68 the first of tier 3.
        {34, 3, 1}, {35, 3, 2}, {67, 3, 2}, {68, 3, 3}, {100, 3, 3},
        {100, 1, 1}, {1, 100, 1}, {100, 100, 100},
        // No tiers at all: the first tier, never a division by zero.
        {50, 0, 1}, {50, -2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tier, AbilityLevelEntry::TierOf(c.level, c.tierCount)) << c.level << " of " << c.tierCount;
}
} // namespace
