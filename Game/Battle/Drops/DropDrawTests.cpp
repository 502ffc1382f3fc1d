// The capsule's weighted draw: which type a number in [0, total) lands on, in list order,
// with the batteries out of the draw while the player has no accessory and entries of no
// positive weight never drawn; the settings' entries with their bonuses; and the level
// table's look-up from its last step back.

#include "Game/Battle/Drops/DropDraw.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Battle/Drops/DropsTestSupport.h"

namespace
{
using Game::Battle::DropDraw;
using Entries = std::vector<DropDraw::Entry>;

TEST(DropDrawPickTest, ANumberLandsOnTheFirstEntryWhoseRunningSumExceedsIt)
{
    const Entries list = {{0, 10}, {5, 30}, {2, 20}, {7, 0}, {9, -5}, {2, 5}};
    const struct
    {
        bool hasAccessory;
        int32_t r;
        int32_t type;
    } cases[] = {
        {true, 0, 0},   {true, 9, 0},   {true, 10, 5},  {true, 39, 5},  {true, 40, 2},
        {true, 59, 2},  {true, 60, 2},  {true, 64, 2},  {true, 65, -1},
        // Without an accessory the batteries take no room at all.
        {false, 9, 0},  {false, 10, 2}, {false, 29, 2}, {false, 34, 2}, {false, 35, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.type, DropDraw::Pick(list, c.hasAccessory, c.r)) << c.r << (c.hasAccessory ? " with" : " without") << " an accessory";
}

TEST(DropDrawPickTest, TheTotalAndTheTypesThatCanComeUpLeaveOutBatteriesWithoutAnAccessoryAndNoWeight)
{
    const struct
    {
        Entries list;
        bool hasAccessory;
        int32_t total;
        int32_t types;
    } cases[] = {
        {{{0, 10}, {5, 30}, {2, 20}, {2, 5}}, true, 65, 3},
        {{{0, 10}, {5, 30}, {2, 20}, {2, 5}}, false, 35, 2},
        {{{5, 30}, {1, 10}}, false, 10, 1},
        {{{5, 30}}, false, 0, 0},
        {{{3, 0}, {4, -20}, {6, 15}}, true, 15, 1},
        {{}, true, 0, 0},
        // A type outside 0 to 9 adds its weight but is no drop type.
        {{{12, 10}, {1, 10}}, true, 20, 1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.total, DropDraw::Total(c.list, c.hasAccessory));
        EXPECT_EQ(c.types, DropDraw::DrawableTypeCount(c.list, c.hasAccessory));
    }
}

class DropDrawTest : public DropsTest
{
};

TEST_F(DropDrawTest, TheListCopiesTheSettingsEntriesInOrderWithEachTypesBonus)
{
    AddWeight(3, 50);
    AddWeight(5, 100);
    AddWeight(3, 10);
    AddWeight(8, 5);
    DropDraw::Bonuses bonuses{};
    bonuses[3] = 7;
    bonuses[8] = -20;
    const Entries list = DropDraw::BuildList(*m_Settings.Get(), bonuses);
    ASSERT_EQ(4u, list.size());
    const int32_t expected[][2] = {{3, 57}, {5, 100}, {3, 17}, {8, -15}};
    for (size_t i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ(expected[i][0], list[i].type);
        EXPECT_EQ(expected[i][1], list[i].weight);
    }
    EXPECT_EQ(100, (*m_Settings->weights.Get())[1]->weight) << "the settings keep their own weights";
}

TEST_F(DropDrawTest, DrawingAnotherTypeNeverRepeatsAndEndsWithASingleType)
{
    const Entries several = {{0, 1}, {1, 1000}};
    int32_t previous = 1;
    for (int i = 0; i < 200; ++i)
    {
        const int32_t drawn = DropDraw::DrawOther(several, true, previous);
        ASSERT_NE(previous, drawn) << "draw " << i;
        previous = drawn;
    }
    // One type to draw: the rule cannot hold, and the draw still ends.
    const Entries single = {{4, 10}, {5, 10}};
    EXPECT_EQ(4, DropDraw::DrawOther(single, false, 4));
    EXPECT_EQ(-1, DropDraw::DrawOther({{5, 10}}, false, 0));
}

TEST_F(DropDrawTest, TheLevelTableIsReadFromItsLastStepBack)
{
    const struct
    {
        std::vector<Game::Battle::LevelValue> table;
        int32_t level;
        int32_t threshold;
        int32_t value;
    } cases[] = {
        {{}, 50, 1, 1},
        {{{1, 2}, {10, 3}, {20, 5}}, 0, 1, 1},
        {{{1, 2}, {10, 3}, {20, 5}}, 1, 1, 2},
        {{{1, 2}, {10, 3}, {20, 5}}, 10, 10, 3},
        {{{1, 2}, {10, 3}, {20, 5}}, 99, 20, 5},
        // Out of order, the last step that is reached wins.
        {{{20, 5}, {1, 2}}, 30, 1, 2},
        {{Game::Battle::LevelValue(4)}, 1, 1, 4},
    };
    for (const auto& c : cases)
    {
        m_Settings->levelTable->Clear();
        for (const Game::Battle::LevelValue& step : c.table)
            m_Settings->levelTable->Add(step);
        const Game::Battle::LevelValue found = m_Settings->LookupByLevel(c.level);
        EXPECT_EQ(c.threshold, found.threshold) << c.level;
        EXPECT_EQ(c.value, found.value) << c.level;
    }
}
} // namespace
