// The level closure of an ability's texts: entries match the level index by either of
// their levels, sub-entries the level index plus one.

#include "Game/Abilities/AbilityLevelTexts.h"

#include <gtest/gtest.h>

#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::AbilityTextEntry;
using Game::Abilities::AbilityTextLevelClosure;
using Game::Abilities::AbilityTextSubEntry;
using ScriptRuntime::Ref;
using AbilityLevelTextsTest = ScriptLoopTest;

TEST_F(AbilityLevelTextsTest, EntriesMatchTheLevelAndSubEntriesTheLevelPlusOne)
{
    struct Case
    {
        int32_t level, first, second;
        bool entry, subEntry;
    };
    // Each row is a level, a first and a second value level, then whether the entry and the
    // sub-entry match. At level 0 the pair 1, 1 misses as an entry, which needs 0, and matches as
    // a sub-entry, which needs 0 + 1. At level 2 the pair 3, 9 matches as a sub-entry by its 3
    // alone.
    const Case cases[] = {
        {0, 0, 3, true, false}, {0, 2, 0, true, false}, {0, 1, 1, false, true}, {0, 1, 5, false, true},
        {0, 0, 0, true, false}, {2, 3, 9, false, true}, {2, 2, 2, true, false},
    };
    // One closure serves all rows, so its level has to be set again before each check.
    Ref<AbilityTextLevelClosure> closure = ScriptRuntime::New<AbilityTextLevelClosure>();
    for (const Case& c : cases)
    {
        closure->levelIndex = c.level;
        Ref<AbilityTextEntry> entry = ScriptRuntime::New<AbilityTextEntry>();
        entry->FirstValueLevel = c.first;
        entry->SecondValueLevel = c.second;
        Ref<AbilityTextSubEntry> subEntry = ScriptRuntime::New<AbilityTextSubEntry>();
        subEntry->FirstValueLevel = c.first;
        subEntry->SecondValueLevel = c.second;
        EXPECT_EQ(c.entry, closure->IsEntryForLevel(entry)) << c.level << ": " << c.first << ", " << c.second;
        EXPECT_EQ(c.subEntry, closure->IsSubEntryForLevel(subEntry)) << c.level << ": " << c.first << ", " << c.second;
    }
}
} // namespace
