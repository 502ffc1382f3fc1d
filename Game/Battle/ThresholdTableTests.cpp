// The threshold table's look-up: the pair of the last key a value reaches, and (1, 1) below
// every key or in an empty table.

#include "Game/Battle/ThresholdTable.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleSceneTestSupport.h"

namespace
{
using Game::Battle::ThresholdTable;

class ThresholdTableTest : public BattleSceneTest
{
};

TEST_F(ThresholdTableTest, AValueReadsThePairOfTheLastKeyItReaches)
{
    ScriptRuntime::Ref<ThresholdTable> table = ScriptRuntime::New<ThresholdTable>();
    table->Entries = {{0, 10}, {5, 20}, {10, 30}};
    const struct
    {
        int32_t x;
        ThresholdTable::Pair expected;
    } cases[] = {
        {7, {5, 20}}, {-1, {1, 1}}, {0, {0, 10}}, {5, {5, 20}}, {10, {10, 30}}, {1000, {10, 30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, table->Lookup(c.x)) << c.x;

    ScriptRuntime::Ref<ThresholdTable> empty = ScriptRuntime::New<ThresholdTable>();
    EXPECT_EQ((ThresholdTable::Pair{1, 1}), empty->Lookup(0));
}
} // namespace
