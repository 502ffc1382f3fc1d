// The figure level table: its defaults, the look-ups of levels and unlocks (by a scan and
// by an index of one stretch of work), the experience formula in single precision and the
// level list, the collected unlocks and the fixed dice.

#include "Game/Figures/LootTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Figures::LevelEntry;
using Game::Figures::LootTable;
using Game::Figures::UnlockEntry;
using Game::Figures::UnlockIndex;
using ScriptRuntime::Ref;

// Every test gets its own table: gtest builds a new fixture per test, SetUp makes the table and
// TearDown destroys it, so changes to its lists or its UseLevelList never reach another test.
class LootTableTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first and the internal calls are registered before CreateInstance,
        // so the engine side is in place when the table is made. The random generator's calls
        // serve the dice test.
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        m_Table = NuvroEngine::ScriptableObject::CreateInstance<LootTable>();
    }
    void TearDown() override
    {
        // The table is destroyed and its reference dropped before the base fixture shuts down, the
        // reverse of SetUp's order.
        NuvroEngine::Object::DestroyImmediate(m_Table.Get());
        m_Table = nullptr;
        ScriptLoopTest::TearDown();
    }
    // Levels from their first experience, each ending where the next begins.
    void SetLevels(std::initializer_list<int32_t> starts, int32_t lastEnd)
    {
        m_Table->Levels->Clear();
        // An initializer_list has no index operator, and each level needs the start of the one
        // after it, hence the vector.
        std::vector<int32_t> firsts(starts);
        for (size_t i = 0; i < firsts.size(); ++i)
        {
            // Starts 0, 30, 60 with lastEnd 90 give the ranges 0 to 30, 30 to 60 and 60 to 90. The
            // size check keeps the last level from reading past the vector.
            Ref<LevelEntry> level = ScriptRuntime::New<LevelEntry>(firsts[i], i + 1 < firsts.size() ? firsts[i + 1] : lastEnd);
            level->Level = int32_t(i) + 1;
            m_Table->Levels->Add(level);
        }
    }
    Ref<LootTable> m_Table;
};

TEST_F(LootTableTest, ANewTableHasOneLevelFromZeroToAHundred)
{
    // An ASSERT, so that a table without levels ends the test here instead of reading through a
    // null first level below.
    ASSERT_EQ(1, m_Table->get_Count());
    Ref<LevelEntry> first = m_Table->GetLevel(1);
    EXPECT_EQ(1, first->Level);
    EXPECT_EQ(0, first->MinXp);
    EXPECT_EQ(100, first->MaxXp);
    EXPECT_TRUE(first->Enabled);
    EXPECT_EQ(nullptr, m_Table->GetLevel(0).Get());
    EXPECT_EQ(nullptr, m_Table->GetLevel(2).Get());
    // Experience below the first range and far beyond its end of 100 still gives level 1: the
    // answer stays within the levels the table has.
    for (int32_t xp : {-5, 0, 50, 100000})
        EXPECT_EQ(1, m_Table->LevelForXp(xp)) << xp;
}

TEST_F(LootTableTest, TheFormulaInSinglePrecisionGivesTheExperienceOfEachLevelAndBack)
{
    // The ranges differ from the formula's results on purpose: by the list 80 would fall in level
    // 3 (60 to 90), while the formula starts level 4 at 80, so the checks tell which of the two
    // was used.
    SetLevels({0, 30, 60, 90, 200}, 400);
    struct Case
    {
        int32_t level;
        int32_t xp;
    } cases[] = {{0, 0}, {1, 10}, {2, 29}, {3, 52}, {4, 80}, {6, 0}};
    // The expected values equal 10 times the level to the power 1.5, rounded up: level 2 is 28.28
    // and gives 29, level 3 is 51.96 and gives 52. Level 0 and level 6, one past the five levels,
    // give 0.
    for (const Case& c : cases)
        EXPECT_EQ(c.xp, m_Table->XpForLevel(c.level)) << c.level;
    EXPECT_EQ(4, m_Table->LevelForXp(80));
    EXPECT_EQ(3, m_Table->LevelForXp(79));
    EXPECT_EQ(5, m_Table->LevelForXp(250)) << "from the last level's start on, the count";
}

TEST_F(LootTableTest, TheLevelListGivesTheRangeThatHoldsTheExperience)
{
    SetLevels({0, 30, 60}, 90);
    // With the list in use level 3 starts at its own 60, not at the formula's 52. A start belongs
    // to its level, so 29 is still level 1 and 30 is level 2.
    m_Table->UseLevelList = true;
    EXPECT_EQ(60, m_Table->XpForLevel(3));
    EXPECT_EQ(1, m_Table->LevelForXp(29));
    EXPECT_EQ(2, m_Table->LevelForXp(30));
    EXPECT_EQ(3, m_Table->LevelForXp(75));
}

TEST_F(LootTableTest, UnlocksAreFoundInLevelOrderFirstAndCollectedByKind)
{
    SetLevels({0, 30}, 60);
    // Id 7 is listed twice, as kind 1 here and as kind 0 in list A, so the kind of the result
    // shows which entry a look-up returned. Level 2 is filled before level 1 to keep the order of
    // adding apart from the order of levels.
    m_Table->GetLevel(2)->Unlocks->Add(ScriptRuntime::New<UnlockEntry>(7, 1));
    m_Table->GetLevel(1)->Unlocks->Add(ScriptRuntime::New<UnlockEntry>(8, 2));
    Ref<UnlockEntry> inA = ScriptRuntime::New<UnlockEntry>(7, 0);
    m_Table->UnlocksA->Add(inA);
    m_Table->UnlocksE->Add(ScriptRuntime::New<UnlockEntry>(9, 0));
    Ref<UnlockEntry> named = ScriptRuntime::New<UnlockEntry>(10, 2);
    m_Table->NamedUnlocks->Add(named);
    // The first name goes with the first named entry, so "crown" leads to the entry with id 10.
    m_Table->UnlockNames->Add(System::String::New("crown"));

    EXPECT_EQ(1, m_Table->FindUnlock(7)->Kind) << "the level list before list A";
    EXPECT_EQ(9, m_Table->FindUnlock(9)->Id);
    EXPECT_EQ(named.Get(), m_Table->FindUnlockByName("crown").Get());
    EXPECT_EQ(nullptr, m_Table->FindUnlockByName("hat").Get());
    EXPECT_EQ(nullptr, m_Table->FindUnlock(99).Get());

    // Whatever kind is asked for, the levels give only their kind 1 entries: id 7 is in each
    // result, and id 8, of kind 2 at level 1, is in none, even when kind 2 is asked for. Kind 0
    // adds 7 from list A and 9 from list E. The named entry 10 is of kind 2, so asking for kind 0
    // with the named ones does not add it.
    struct Case
    {
        int32_t kind;
        bool named;
        std::vector<int32_t> ids;
    } cases[] = {{0, false, {7, 7, 9}}, {2, false, {7}}, {2, true, {7, 10}}, {0, true, {7, 7, 9}}};
    for (const Case& c : cases)
    {
        std::vector<int32_t> ids;
        // The list is held in a variable because the loop below walks it through a plain pointer;
        // a temporary reference could be gone before the first step.
        const Ref<LootTable::UnlockList> collected = m_Table->CollectUnlocks(c.kind, c.named);
        for (const Ref<UnlockEntry>& entry : *collected.Get())
            ids.push_back(entry->Id);
        EXPECT_EQ(c.ids, ids) << c.kind << " " << c.named;
    }
}

TEST_F(LootTableTest, TheIndexOfUnlocksFindsTheEntryTheScanFinds)
{
    SetLevels({0, 30, 60}, 90);
    auto add = [](const Ref<LootTable::UnlockList>& list, int32_t id, int32_t kind) {
        Ref<UnlockEntry> entry = ScriptRuntime::New<UnlockEntry>(id, kind);
        list->Add(entry);
        return entry;
    };
    // Shared ids: within one list, between two levels, between a level and a list, between
    // two lists and between a list and the named list; gaps of no entry and of no list.
    add(m_Table->GetLevel(2)->Unlocks, 5, 1);
    add(m_Table->GetLevel(2)->Unlocks, 5, 2);
    m_Table->GetLevel(1)->Unlocks->Add(nullptr);
    add(m_Table->GetLevel(3)->Unlocks, 5, 3);
    add(m_Table->GetLevel(3)->Unlocks, 6, 1);
    add(m_Table->UnlocksA, 6, 0);
    m_Table->UnlocksB = nullptr;
    add(m_Table->UnlocksC, 7, 0);
    add(m_Table->UnlocksE, 7, 2);
    add(m_Table->UnlocksE, 8, 0);
    add(m_Table->NamedUnlocks, 8, 3);
    add(m_Table->NamedUnlocks, 9, 3);
    // The empty level goes last, so levels 1 to 3 keep their numbers.
    m_Table->Levels->Add(nullptr);
    // Enough entries that the index grows past its smallest size, ids a run apart.
    for (int32_t id = 1000; id < 1200; ++id)
        add(m_Table->UnlocksD, id, 0);

    UnlockIndex index(*m_Table.Get());
    // Besides the listed ids this asks for gaps and for neighbours just outside the runs. The ids
    // reach from 5 to 1199, a span of 1195, more than the 512 offsets kept inside the index.
    // INT32_MIN less the lowest id does not fit in 32 bits, so it checks the range test as well.
    for (int32_t id : {5, 6, 7, 8, 9, 1000, 1077, 1199, 0, -1, 4, 10, 1200, INT32_MIN, INT32_MAX})
        EXPECT_EQ(m_Table->FindUnlock(id).Get(), index.Find(id)) << id;
    EXPECT_EQ(1, index.Find(5)->Kind) << "the first of a list";
    EXPECT_EQ(1, index.Find(6)->Kind) << "the levels before the lists";

    // A renamed entry is seen once the index is made again, not before.
    UnlockEntry* renamed = index.Find(1077);
    // Id 4 was listed nowhere until now and lies below the lowest id walked, so finding it after
    // Reset needs the lowest id worked out anew.
    renamed->Id = 4;
    EXPECT_EQ(renamed, index.Find(1077)) << "as walked";
    index.Reset();
    EXPECT_EQ(nullptr, index.Find(1077));
    EXPECT_EQ(renamed, index.Find(4));

    // Dropping the lists can free the entries that the index above still points to, so the last
    // check makes a new one.
    m_Table->Levels->Clear();
    m_Table->UnlocksA = m_Table->UnlocksC = m_Table->UnlocksD = m_Table->UnlocksE = m_Table->NamedUnlocks = nullptr;
    EXPECT_EQ(nullptr, UnlockIndex(*m_Table.Get()).Find(0)) << "no level and no list";
}

TEST_F(LootTableTest, TheIndexAnswersAsTheScanWhetherItsIdsLieCloseOrFarApart)
{
    // Entries by where they sit: 0 and 1 the first two levels, 2 to 6 lists A to E, 7 the
    // named list. Each id, its neighbours and the ends of the range are looked up.
    struct Placed
    {
        int32_t where;
        int32_t id;
        int32_t kind;
    };
    struct Case
    {
        const char* name;
        std::vector<Placed> entries;
    } cases[] = {
        {"a run shared between a level, a later level and a list", {{0, 40, 1}, {1, 40, 2}, {1, 41, 1}, {2, 41, 0}, {3, 42, 0}, {7, 40, 3}}},
        {"negative ids close together, one listed twice in a list", {{4, -5, 0}, {4, -3, 1}, {4, -5, 2}, {6, -4, 0}}},
        {"two ids as far apart as an offset table still reaches", {{2, 0, 0}, {3, 71, 1}}},
        {"two ids one further apart", {{2, 0, 0}, {3, 72, 1}}},
        {"the ends of the integer range", {{2, INT32_MIN, 0}, {5, INT32_MAX, 1}, {7, 0, 3}, {0, INT32_MAX, 2}}},
        {"a single entry", {{6, 9, 0}}},
    };
    for (const Case& c : cases)
    {
        // SetLevels makes new levels for each case, but lists A to E and the named list stay with
        // the table and must be emptied, or entries of the previous case would be found. The lists
        // are fetched after SetLevels because it replaces the levels that own the first two.
        SetLevels({0, 30}, 60);
        Ref<LootTable::UnlockList> lists[] = {m_Table->GetLevel(1)->Unlocks, m_Table->GetLevel(2)->Unlocks, m_Table->UnlocksA, m_Table->UnlocksB,
                                              m_Table->UnlocksC,             m_Table->UnlocksD,             m_Table->UnlocksE, m_Table->NamedUnlocks};
        for (const Ref<LootTable::UnlockList>& list : lists)
            list->Clear();
        std::vector<int32_t> probes = {INT32_MIN, INT32_MAX, 0};
        for (const Placed& placed : c.entries)
        {
            lists[placed.where]->Add(ScriptRuntime::New<UnlockEntry>(placed.id, placed.kind));
            // The neighbours are worked out in 64 bits because one below INT32_MIN or one above
            // INT32_MAX would overflow an int32_t; those two are then left out. In the case with
            // the ends of the range, INT32_MAX is added to list D first and to level 1 later, yet
            // level 1's entry must win.
            for (int64_t probe : {int64_t(placed.id) - 1, int64_t(placed.id), int64_t(placed.id) + 1})
                if (probe >= INT32_MIN && probe <= INT32_MAX)
                    probes.push_back(int32_t(probe));
        }
        // Made once the lists are full, since an index does not see entries added after its first
        // Find.
        UnlockIndex index(*m_Table.Get());
        for (int32_t id : probes)
            EXPECT_EQ(m_Table->FindUnlock(id).Get(), index.Find(id)) << c.name << ": " << id;
    }
}

TEST_F(LootTableTest, TheFixedDiceStayWithinTheirRanges)
{
    // A fixed seed makes the 200 rounds repeat from run to run, so the check that key 3 reaches
    // both 2 and 4 cannot pass once and fail the next time.
    NuvroEngine::Random::InitState(12);
    bool sawLow = false;
    bool sawHigh = false;
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(0, LootTable::RollDice(0));
        const int32_t three = LootTable::RollDice(3);
        EXPECT_GE(three, 2);
        EXPECT_LE(three, 4);
        sawLow = sawLow || three == 2;
        sawHigh = sawHigh || three == 4;
        const int32_t one = LootTable::RollDice(1);
        EXPECT_TRUE(one == 0 || one == 1);
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(0, LootTable::RollDice(4));
}
} // namespace
