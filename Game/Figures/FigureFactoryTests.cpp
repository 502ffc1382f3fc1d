// The figure factory: the level loop with its offers, caps and the previous stat type,
// the weighted and computer variants, the weighted index, the stored-record reroll and
// the figure reward record.

#include "Game/Figures/FigureFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "Game/Figures/FigureTestSupport.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureFactory;
using Game::Figures::FigureRewardOption;
using Game::Figures::FigureRewardSpec;
using Game::Figures::FigureSaveData;
using Game::Figures::FigureUpgrade;
using Game::Figures::LevelEntry;
using Game::Figures::StatTypeWeights;
using Game::Figures::StoredFigureRecord;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;
using NuvroEngine::Random;

// These follow the order of the Stats array. Type 3, Critical, has no constant and appears as a
// plain number in the loops that clear lists.
constexpr int32_t kHealth = 0;
constexpr int32_t kStrength = 1;
constexpr int32_t kSpeed = 2;
constexpr int32_t kDodge = 4;

using Create = std::function<Ref<FigureSaveData>(const Ref<FigureDefinition>&, int32_t level)>;

// Pairs a create call with a label, so a failed check inside a loop over variants says which one
// broke.
struct Variant
{
    const char* name;
    Create create;
};

// Arguments are chosen so that shared expectations hold for all three: Health unrestricted, no
// extra levels, and equal weights so a Cpu figure favours no offered type. The uid is fixed at 1.
const Variant kVariants[] = {
    {"plain", [](const Ref<FigureDefinition>& d, int32_t level) { return FigureFactory::CreateFigure(d, 1, d->Id, level); }},
    {"weighted", [](const Ref<FigureDefinition>& d, int32_t level) { return FigureFactory::CreateFigureWeighted(d, 1, d->Id, level, false); }},
    {"cpu", [](const Ref<FigureDefinition>& d, int32_t level) { return FigureFactory::CreateCpuFigure(d, 1, d->Id, level, StatTypeWeights{1, 1, 1, 1, 1}, 0); }},
};

class FigureFactoryTest : public Game::Figures::FigureLoopTest
{
protected:
    // Hands out the table's own entry, so a test that edits it changes what the next roll sees.
    Ref<LevelEntry> Level(const Ref<FigureDefinition>& definition, int32_t level) { return definition->Progression->GetLevelEntry(level); }
    // The stat type of each chosen upgrade, in level order (-1 for a non-stat upgrade).
    static std::vector<int32_t> ChosenTypes(const Ref<FigureDefinition>& definition, const Ref<FigureSaveData>& data)
    {
        std::vector<int32_t> types;
        for (int32_t id : *data->UnlockedUpgradeIds.Get())
        {
            // Resolves by id, so the result is only meaningful in tests whose table ids are
            // unique. The pointer is used unchecked: each chosen id must exist in the table.
            Ref<FigureUpgrade> upgrade = definition->Progression->FindUpgrade(id);
            types.push_back(upgrade->Kind == FigureUpgrade::kStatUpgrade ? upgrade->StatType : -1);
        }
        return types;
    }
    static std::vector<int32_t> Ids(const Ref<FigureSaveData>& data) { return {data->UnlockedUpgradeIds->begin(), data->UnlockedUpgradeIds->end()}; }
    static int32_t Stat(const Ref<FigureSaveData>& data, int32_t type) { return (*data->Stats.Get())[type]; }
    static int32_t Count(const Ref<FigureSaveData>& data, int32_t type) { return (*data->StatUpgradeCounts.Get())[type]; }

};

// No level is rolled at 1, so the variants must agree exactly and no seed is needed.
TEST_F(FigureFactoryTest, LevelOneGivesTheBaseStatsAndNoUpgrades)
{
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(7, 5);
    definition->BaseHealth = 40;
    definition->BaseSpeed = 3;
    definition->BaseDodge = 6;
    for (const Variant& variant : kVariants)
    {
        Ref<FigureSaveData> data = variant.create(definition, 1);
        EXPECT_EQ(1, data->Uid) << variant.name;
        EXPECT_EQ(7, data->DefinitionId) << variant.name;
        EXPECT_EQ(1, data->Level) << variant.name;
        EXPECT_EQ(1, data->UpgradeCounter) << variant.name;
        // Strength and Critical are not set above and show the 10 that the test definition starts
        // with.
        EXPECT_EQ((std::vector<int32_t>{40, 10, 3, 10, 6}), std::vector<int32_t>(data->Stats->begin(), data->Stats->end())) << variant.name;
        EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0, 0}), std::vector<int32_t>(data->StatUpgradeCounts->begin(), data->StatUpgradeCounts->end())) << variant.name;
        EXPECT_EQ(0, data->UnlockedUpgradeIds->Count()) << variant.name;
        EXPECT_EQ(0, data->AbilityIds->Count()) << variant.name;
        EXPECT_EQ(-1, data->HeldItemId) << variant.name;
    }
}

TEST_F(FigureFactoryTest, ALevelPicksOneOfItsEnabledUpgradesWhateverTheRandomFlagSays)
{
    for (bool rollsRandom : {false, true})
    {
        Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 2);
        Ref<LevelEntry> second = Level(definition, 2);
        // On a level entry, Enabled is what these tests use to switch the random roll on or off;
        // it does not disable the fixed upgrades.
        second->Enabled = rollsRandom;
        second->Unlocks->Add(TestFigures::Upgrade(11, FigureUpgrade::kAbilityUpgrade));
        // The disabled upgrade: its id 12 must stay out of the set below.
        second->Unlocks->Add(TestFigures::Upgrade(12, FigureUpgrade::kStatUpgrade, kStrength, 5, false));
        second->Unlocks->Add(TestFigures::Upgrade(13, FigureUpgrade::kStatUpgrade, kHealth, 5));
        for (const Variant& variant : kVariants)
        {
            std::set<int32_t> seen;
            // One roll shows only one of the two possible picks, so many seeds are gathered into a
            // set. Equality then proves both that 11 and 13 can occur and that nothing else does,
            // including random offers when the flag is set.
            for (int32_t seed = 0; seed < 40; ++seed)
            {
                Random::InitState(seed);
                Ref<FigureSaveData> data = variant.create(definition, 2);
                ASSERT_EQ(1, data->UnlockedUpgradeIds->Count());
                seen.insert(Ids(data)[0]);
            }
            EXPECT_EQ((std::set<int32_t>{11, 13}), seen) << variant.name << " random " << rollsRandom;
        }
    }
}

TEST_F(FigureFactoryTest, ALevelWithoutOffersIsLoggedByItsNumberAndSkipped)
{
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 3);
    // With no fixed upgrades and the random roll off, level 2 has nothing to offer.
    Level(definition, 2)->Enabled = false;
    Level(definition, 3)->Unlocks->Add(TestFigures::Upgrade(31, FigureUpgrade::kHeldItemSlotUpgrade));
    for (const Variant& variant : kVariants)
    {
        // Made anew for each variant, so one variant's message cannot satisfy the next one's
        // check.
        LogCapture log;
        Ref<FigureSaveData> data = variant.create(definition, 3);
        EXPECT_TRUE(log.Contains(std::string(FigureFactory::kNoOfferLog) + "2")) << variant.name;
        EXPECT_FALSE(log.Contains(std::string(FigureFactory::kNoOfferLog) + "3")) << variant.name;
        EXPECT_EQ(std::vector<int32_t>{31}, Ids(data)) << variant.name;
        // The skipped level still counts: the counter is the requested level, not the number of
        // upgrades taken.
        EXPECT_EQ(3, data->UpgradeCounter) << variant.name;
    }
}

// Over many seeds and long random runs: no Speed, never one type twice in a row, never
// beyond a cap, never beyond a type's list (Health has two entries).
TEST_F(FigureFactoryTest, RandomLevelsKeepTheirExclusions)
{
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 25, 30, 7);
    // Cut down to two entries so that the end of the list, not the cap, is what stops Health.
    while (definition->Progression->StatUpgrades(kHealth)->Count() > 2)
        definition->Progression->StatUpgrades(kHealth)->RemoveAt(2);
    // The cap becomes 40 - 12 = 28. From 10 in steps of 7, Dodge goes 10, 17, 24 and then 28, the
    // third raise cut to 4.
    definition->StatMaxDodge = 40;
    definition->StatBonusDodge = 12;
    for (const Variant& variant : kVariants)
        for (int32_t seed = 0; seed < 30; ++seed)
        {
            Random::InitState(seed);
            Ref<FigureSaveData> data = variant.create(definition, 25);
            const std::vector<int32_t> types = ChosenTypes(definition, data);
            // Levels 2 to 25 each yield an upgrade: when Health and Dodge run out, Strength and
            // Critical can still alternate.
            ASSERT_EQ(24u, types.size()) << variant.name;
            // Index i belongs to level i + 2, because the first upgrade is taken at level 2.
            for (size_t i = 1; i < types.size(); ++i)
                ASSERT_NE(types[i - 1], types[i]) << variant.name << " seed " << seed << " level " << i + 2;
            EXPECT_EQ(0, Count(data, kSpeed)) << variant.name;
            EXPECT_EQ(10, Stat(data, kSpeed)) << variant.name;
            EXPECT_LE(Count(data, kHealth), 2) << variant.name;
            // Exact rather than a bound, because two raises of 7 reach only 24 and no raise is cut
            // short.
            EXPECT_EQ(10 + 7 * Count(data, kHealth), Stat(data, kHealth)) << variant.name;
            EXPECT_LE(Stat(data, kDodge), 28) << variant.name << ": dodge cap is max less display base";
            EXPECT_LE(Count(data, kDodge), 3) << variant.name << ": no offer once at the cap";
        }
}

TEST_F(FigureFactoryTest, AStatAtItsCapIsNotOffered)
{
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 12);
    // Already as high as the definition allows, so Strength must never enter the random offers.
    definition->BaseStrength = 100;
    for (const Variant& variant : kVariants)
        for (int32_t seed = 0; seed < 10; ++seed)
        {
            Random::InitState(seed);
            Ref<FigureSaveData> data = variant.create(definition, 12);
            EXPECT_EQ(0, Count(data, kStrength)) << variant.name;
            // Never being chosen also means the stat is never recomputed against its cap, so the
            // base value stands.
            EXPECT_EQ(100, Stat(data, kStrength)) << variant.name;
        }
}

TEST_F(FigureFactoryTest, AFixedRaiseStopsAtTheCap)
{
    struct Case
    {
        int32_t base;
        int32_t amount;
        // The cap is 60 - 10 = 50. 47 gains only 3, 30 gains the full 10, 50 stays, and 58 is
        // brought down to 50.
        int32_t expected;
    } cases[] = {{47, 10, 50}, {30, 10, 40}, {50, 10, 50}, {58, 10, 50}};
    for (const Case& c : cases)
    {
        Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 2);
        definition->BaseStrength = c.base;
        definition->StatMaxStrength = 60;
        definition->StatBonusStrength = 10;
        Level(definition, 2)->Unlocks->Add(TestFigures::Upgrade(21, FigureUpgrade::kStatUpgrade, kStrength, c.amount));
        for (const Variant& variant : kVariants)
        {
            Ref<FigureSaveData> data = variant.create(definition, 2);
            EXPECT_EQ(c.expected, Stat(data, kStrength)) << variant.name << " from " << c.base;
            // A fixed upgrade is not filtered by the cap, so it is chosen and counted even when it
            // adds nothing.
            EXPECT_EQ(1, Count(data, kStrength)) << variant.name;
        }
    }
}

// Only Health can be rolled at random. Level 2 raises it, level 3 holds a fixed upgrade,
// level 4 rolls again: Health is offered again only when level 3 moved the previous type.
TEST_F(FigureFactoryTest, TheUpgradeBetweenTwoRandomLevelsDecidesThePreviousType)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t statType;
        int32_t healthRaises;
    } cases[] = {
        {"a stat type outside the five becomes the previous type", FigureUpgrade::kStatUpgrade, 9, 2},
        {"a non-stat upgrade keeps the previous type", FigureUpgrade::kAbilityUpgrade, kStrength, 1},
    };
    for (const Case& c : cases)
    {
        Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 4, 5, 4);
        // An emptied list makes its type fail the length check, which is how the tests take a type
        // out of the random draw.
        for (int32_t type : {1, 2, 3, 4})
            definition->Progression->StatUpgrades(type)->Clear();
        Level(definition, 3)->Unlocks->Add(TestFigures::Upgrade(31, c.kind, c.statType, 6));
        for (const Variant& variant : kVariants)
        {
            Ref<FigureSaveData> data = variant.create(definition, 4);
            EXPECT_EQ(c.healthRaises, Count(data, kHealth)) << variant.name << ": " << c.name;
            EXPECT_EQ(10 + 4 * c.healthRaises, Stat(data, kHealth)) << variant.name << ": " << c.name;
            EXPECT_EQ(10, Stat(data, kStrength)) << variant.name << ": " << c.name;
            // Skips Health at index 0; the other four counts stay 0 in both cases.
            EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 0}), std::vector<int32_t>(data->StatUpgradeCounts->begin() + 1, data->StatUpgradeCounts->end())) << variant.name;
        }
    }
}

// Only Health and Dodge can be rolled at random. Level 2's fixed Health upgrade 50 is
// chosen; level 3 rolls with Health the previous type and takes off the type of the first
// entry with id 50 in the table: a disabled Dodge entry at level 1 leaves nothing to offer.
TEST_F(FigureFactoryTest, TheLastRaisedTypeOfARandomLevelIsThatOfTheFirstEntryWithTheId)
{
    struct Case
    {
        const char* name;
        // The id given to the Dodge entry at level 1. At 50 it comes before the Health upgrade
        // with the same id; at 51 the ids are distinct.
        int32_t levelOneId;
        std::vector<int32_t> ids;
    } cases[] = {
        {"the id listed twice", 50, {50}},
        {"the id listed once", 51, {50, 1400}},
    };
    for (const Case& c : cases)
    {
        Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 3, 5, 4);
        for (int32_t type : {1, 2, 3})
            definition->Progression->StatUpgrades(type)->Clear();
        // Cannot be rolled itself, as it is disabled and rolling starts at level 2, yet it is
        // still found when its id is looked up.
        Level(definition, 1)->Unlocks->Add(TestFigures::Upgrade(c.levelOneId, FigureUpgrade::kStatUpgrade, kDodge, 9, false));
        Level(definition, 2)->Unlocks->Add(TestFigures::Upgrade(50, FigureUpgrade::kStatUpgrade, kHealth, 4));
        for (const Variant& variant : kVariants)
        {
            LogCapture log;
            Ref<FigureSaveData> data = variant.create(definition, 3);
            EXPECT_EQ(c.ids, Ids(data)) << variant.name << ": " << c.name;
            // Ties the message to the case: level 3 is logged exactly when only one id was
            // expected.
            EXPECT_EQ(c.ids.size() == 1, log.Contains(std::string(FigureFactory::kNoOfferLog) + "3")) << variant.name << ": " << c.name;
            // Only the fixed upgrade at level 2 raises Health, 10 + 4, whichever way level 3 goes.
            EXPECT_EQ(14, Stat(data, kHealth)) << variant.name << ": " << c.name;
        }
    }
}

TEST_F(FigureFactoryTest, PickWeightedIndexFollowsItsDrawWithTheTotalOnTheLastEntry)
{
    Ref<FigureFactory::IntArray> weights = ScriptRuntime::NewArray<int32_t>(4);
    const int32_t values[] = {30, 30, 20, 20};
    std::copy(std::begin(values), std::end(values), weights->begin());
    EXPECT_EQ(100, FigureFactory::SumWeights(weights));
    Random::InitState(5);
    std::set<int32_t> draws;
    for (int32_t i = 0; i < 3000; ++i)
    {
        // The state is saved, a draw is taken to learn its value, and the state is put back, so
        // PickWeightedIndex sees that same draw. Its own draw then moves the generator on for the
        // next round.
        const Random::State before = Random::state();
        const int32_t draw = Random::Range(0, 101);
        Random::set_state(before);
        // The running sums of the weights are 30, 60, 80 and 100. Draws 80 to 99 fall in the last
        // weight, and 100 passes them all and also gives index 3.
        const int32_t expected = draw < 30 ? 0 : draw < 60 ? 1 : draw < 80 ? 2 : 3;
        ASSERT_EQ(expected, FigureFactory::PickWeightedIndex(weights)) << "draw " << draw;
        draws.insert(draw);
    }
    // Makes sure the boundary values, above all 100, were really exercised by the loop.
    EXPECT_EQ(101u, draws.size()) << "every draw from 0 to the total came up";

    Ref<FigureFactory::IntArray> zeros = ScriptRuntime::NewArray<int32_t>(3);
    const Random::State before = Random::state();
    // 0 is not below a weight of 0, so the search runs through and falls back to the last index.
    EXPECT_EQ(2, FigureFactory::PickWeightedIndex(zeros)) << "a draw of 0 passes every zero weight";
    EXPECT_EQ(before.s0, Random::state().s0) << "a total of 0 draws nothing";
}

TEST_F(FigureFactoryTest, RestrictedHealthStopsOfferingBelowTheRestrictedCapButRaisesToTheOwnCap)
{
    // Health and Strength alternate (the previous type is never offered); Health rises
    // by 50 towards its own cap of 200, the restricted limit is 80 less the base 10.
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 12, 10, 50);
    // Starting from 0 makes the steps easy to follow: 50, 100, 150, 200.
    definition->BaseHealth = 0;
    definition->StatMaxHealth = 210;
    definition->StatBonusHealth = 10;
    // Strength must stay available between the Health raises. If it ran into its cap, Health would
    // remain the previous type and could not be offered again.
    definition->StatMaxStrength = 1000;
    for (int32_t type : {2, 3, 4})
        definition->Progression->StatUpgrades(type)->Clear();
    struct Case
    {
        bool restrict;
        int32_t health;
        int32_t raises;
    } cases[] = {{true, 100, 2}, {false, 200, 4}};
    for (const Case& c : cases)
        for (int32_t seed = 0; seed < 5; ++seed)
        {
            // Seeds vary whether Health or Strength comes first; the final Health value must not
            // depend on it.
            Random::InitState(seed);
            Ref<FigureSaveData> data = FigureFactory::CreateFigureWeighted(definition, 1, 1, 12, c.restrict);
            EXPECT_EQ(c.health, Stat(data, kHealth)) << "restricted " << c.restrict;
            EXPECT_EQ(c.raises, Count(data, kHealth)) << "restricted " << c.restrict;
        }
}

TEST_F(FigureFactoryTest, ACpuFigureRollsItsOverLevelsOnTheLastEntryOnlyAtTheTableEnd)
{
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 20);
    // One fixed upgrade per level, with the level as its id, makes the chosen ids show which entry
    // each rolled level used.
    for (int32_t level = 2; level <= 20; ++level)
        Level(definition, level)->Unlocks->Add(TestFigures::Upgrade(level, FigureUpgrade::kAbilityUpgrade));
    struct Case
    {
        int32_t level;
        std::vector<int32_t> ids;
    } cases[] = {{20, {}}, {19, {}}, {25, {}}};
    for (int32_t id = 2; id <= 20; ++id)
        cases[0].ids.push_back(id);
    // Levels 21 and 22 are the two extra levels, both read from entry 20.
    cases[0].ids.insert(cases[0].ids.end(), {20, 20});
    for (int32_t id = 2; id <= 19; ++id)
        cases[1].ids.push_back(id);
    cases[2].ids = cases[0].ids;
    // Level 25 rolls to 27. Levels 21 to 27 all use entry 20, which is five repeats more than the
    // case for level 20.
    cases[2].ids.insert(cases[2].ids.end(), {20, 20, 20, 20, 20});
    for (const Case& c : cases)
    {
        Ref<FigureSaveData> data = FigureFactory::CreateCpuFigure(definition, -1, 1, c.level, StatTypeWeights{1, 1, 1, 1, 1}, 2);
        EXPECT_EQ(c.ids, Ids(data)) << "level " << c.level;
        // The extra levels show only in the upgrade ids; the recorded level stays the requested
        // one.
        EXPECT_EQ(c.level, data->Level);
        EXPECT_EQ(c.level, data->UpgradeCounter);
        EXPECT_EQ(-1, data->Uid);
    }
}

TEST_F(FigureFactoryTest, ACpuFigureChoosesRandomStatOffersByWeight)
{
    // Only Health and Dodge can be rolled: Dodge alone carries weight, so it is taken
    // whenever offered; the Health-only levels between have total weight 0 and still
    // choose their one offer.
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 9);
    // Leaves Health and Dodge as the only types with upgrades to offer.
    for (int32_t type : {1, 2, 3})
        definition->Progression->StatUpgrades(type)->Clear();
    for (int32_t seed = 0; seed < 20; ++seed)
    {
        Random::InitState(seed);
        // Health weighs 0, so whenever both are offered the total is 3 and every draw from 0 to 2
        // picks Dodge.
        Ref<FigureSaveData> data = FigureFactory::CreateCpuFigure(definition, 1, 1, 9, StatTypeWeights{0, 0, 0, 0, 3}, 0);
        // Eight picks for levels 2 to 9. After Dodge only Health may be offered, and after Health
        // both may, so the order is the same for every seed.
        EXPECT_EQ((std::vector<int32_t>{kDodge, kHealth, kDodge, kHealth, kDodge, kHealth, kDodge, kHealth}), ChosenTypes(definition, data)) << seed;
    }
}

// Each case breaks one condition for the weighted choice: the random flag, or the offers being
// stat upgrades throughout.
TEST_F(FigureFactoryTest, ACpuFigureChoosesFixedOffersUniformlyWhateverTheirWeights)
{
    struct Case
    {
        const char* name;
        bool rollsRandom;
        int32_t otherKind;
    } cases[] = {
        {"random flag clear", false, FigureUpgrade::kStatUpgrade},
        {"a non-stat upgrade among the offers", true, FigureUpgrade::kAbilityUpgrade},
    };
    for (const Case& c : cases)
    {
        Ref<FigureDefinition> definition = m_Figures.RollingDefinition(1, 2);
        Ref<LevelEntry> second = Level(definition, 2);
        second->Enabled = c.rollsRandom;
        second->Unlocks->Add(TestFigures::Upgrade(21, FigureUpgrade::kStatUpgrade, kDodge, 1));
        second->Unlocks->Add(TestFigures::Upgrade(22, c.otherKind, kHealth, 1));
        std::set<int32_t> seen;
        for (int32_t seed = 0; seed < 40; ++seed)
        {
            Random::InitState(seed);
            // Only Dodge has weight. Were the weights in use, id 22 could not be chosen in the
            // first case, so seeing both ids shows the choice is uniform.
            seen.insert(Ids(FigureFactory::CreateCpuFigure(definition, 1, 1, 2, StatTypeWeights{0, 0, 0, 0, 5}, 0))[0]);
        }
        EXPECT_EQ((std::set<int32_t>{21, 22}), seen) << c.name;
    }
}

TEST_F(FigureFactoryTest, ARerollResetsTheRecordAndAddsFullAmounts)
{
    Game::Figures::TestPlayerDataSources sources;
    Ref<FigureDefinition> definition = m_Figures.RollingDefinition(4, 3, 5, 30);
    // Close enough to the top that adding 10 in full tells a reroll apart from a capped roll.
    definition->BaseStrength = 95;
    Level(definition, 2)->Unlocks->Add(TestFigures::Upgrade(21, FigureUpgrade::kStatUpgrade, kStrength, 10));
    // The reroll receives only the record and finds its definition by id through the current data
    // sources, so it has to be listed here with id 4.
    sources.figures.push_back(definition);

    Ref<StoredFigureRecord> record = ScriptRuntime::New<StoredFigureRecord>();
    EXPECT_EQ(-1, record->DefinitionId);
    EXPECT_EQ(1, record->Level);
    record->DefinitionId = 4;
    record->Level = 3;
    // Leftover values, here and in the two lists below, that the reroll must wipe: Strength
    // restarts at 95, not 500.
    record->Strength = 500;
    record->AbilityIds->Add(9);
    record->UpgradeIds->Add(9);
    Random::InitState(3);
    FigureFactory::RerollStoredFigure(record);

    EXPECT_EQ(0, record->AbilityIds->Count());
    // Level 3 gives two upgrades: the fixed one at level 2 and a random stat at level 3.
    ASSERT_EQ(2, record->UpgradeIds->Count());
    EXPECT_EQ(21, (*record->UpgradeIds.Get())[0]);
    EXPECT_EQ(105, record->Strength) << "no cap on a reroll";
    Ref<FigureUpgrade> third = definition->Progression->FindUpgrade((*record->UpgradeIds.Get())[1]);
    EXPECT_NE(kStrength, third->StatType) << "the previous type is skipped";
    EXPECT_NE(kSpeed, third->StatType);
    // Health, Critical and Dodge are the types left for level 3 and all start at 10, so the check
    // holds whichever is drawn.
    EXPECT_EQ(40, record->Stat(third->StatType)) << "30 added in full to the base 10";
}

TEST_F(FigureFactoryTest, ARewardSpecStartsAtLevelOneAndClonesItsOptions)
{
    Ref<FigureRewardSpec> spec = ScriptRuntime::New<FigureRewardSpec>();
    EXPECT_EQ(0, spec->FigureId);
    EXPECT_EQ(1, spec->Level);
    EXPECT_FALSE(spec->PickRandomOption);
    EXPECT_FALSE(spec->PassThroughFlag);
    // The list exists from the start, so options can be added without creating it first.
    ASSERT_NE(nullptr, spec->Options.Get());
    EXPECT_EQ(0, spec->Options->Count());
    EXPECT_EQ(1, ScriptRuntime::New<FigureRewardOption>()->Level);

    // The single-argument form sets the figure id; the fields below are set away from their
    // starting values so that a field missed by Clone would show.
    spec = ScriptRuntime::New<FigureRewardSpec>(12);
    spec->Level = 4;
    spec->PickRandomOption = true;
    spec->PassThroughFlag = true;
    spec->Options->Add(ScriptRuntime::New<FigureRewardOption>(5, 2));
    spec->Options->Add(ScriptRuntime::New<FigureRewardOption>(6, 9));
    Ref<FigureRewardSpec> copy = spec->Clone();
    EXPECT_EQ(12, copy->FigureId);
    EXPECT_EQ(4, copy->Level);
    EXPECT_TRUE(copy->PickRandomOption);
    EXPECT_TRUE(copy->PassThroughFlag);
    ASSERT_EQ(2, copy->Options->Count());
    // Sharing the list would make an option added to one spec appear in the other.
    EXPECT_NE(spec->Options.Get(), copy->Options.Get());
    for (int32_t i = 0; i < 2; ++i)
    {
        // Different objects with equal contents: each option is copied, not just referenced from a
        // new list.
        EXPECT_NE((*spec->Options.Get())[i].Get(), (*copy->Options.Get())[i].Get());
        EXPECT_EQ((*spec->Options.Get())[i]->FigureId, (*copy->Options.Get())[i]->FigureId);
        EXPECT_EQ((*spec->Options.Get())[i]->Level, (*copy->Options.Get())[i]->Level);
    }
}
} // namespace
