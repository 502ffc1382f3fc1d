// The owned figure's record: a new figure of a definition, the setters that notify, the
// save record and the figure rebuilt from it (stats, experience repair, ability order,
// held item, upgrades), records that cannot be rebuilt, and the figures built from a
// preset and from the other player's record (which is checked first).

#include "Game/Figures/FigureInstance.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Game/Figures/RecordingFigureEvents.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Items/TraitItem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Figures;
using Game::Abilities::AbilityDefinition;
using ScriptRuntime::Ref;

// Builds one small world that the tests share: definition 7 with three levels, three abilities and
// four upgrades, plus two items. m_Sources is where ids are looked up when a figure is rebuilt, so
// a record only has to name 7, 40 or 100. The expected numbers in the tests come from SetUp, and a
// change there shifts them.
class FigureInstanceTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Definition = m_Figures.Definition(7);
        // Each pair is a level's experience range, with the lower bound included and the upper one
        // not: 99 still belongs to level 1 and 100 to level 2. The progression has to be set
        // before AddUpgrade runs, which writes into its second level.
        m_Definition->Progression = m_Figures.Levels({{5, 100}, {100, 250}, {250, 400}});
        // Entries in data order 30, 10, 20: abilities 1, 2, 3.
        for (int32_t id : {1, 2, 3})
        {
            // Data order and sort order differ on purpose. By list position the abilities are 1,
            // 2, 3, by their order values 2 (10), 3 (20), 1 (30), so a test can tell which of the
            // two orders a figure used.
            m_Sources.abilities.push_back(m_Figures.Ability(id));
            m_Definition->Abilities->Add(TestFigures::Entry(id, id == 1 ? 30 : (id == 2 ? 10 : 20)));
        }
        m_Sources.figures.push_back(m_Definition);
        AddUpgrade(100, FigureUpgrade::kStatUpgrade, kStatStrength, 4);
        AddUpgrade(101, FigureUpgrade::kAbilityUpgrade);
        AddUpgrade(102, FigureUpgrade::kHeldItemSlotUpgrade);
        AddUpgrade(103, FigureUpgrade::kSecondSlotUpgrade);
        // Item 40 is of the kind a figure can hold. Item 41 below is a plain ItemDefinition, which
        // can be looked up just as well but is refused as a held item.
        m_HeldItem = m_Figures.Asset<Game::Items::TraitItem>();
        m_HeldItem->Id = 40;
        m_Sources.items[40] = m_HeldItem;
        m_OtherItem = m_Figures.Asset<Game::Items::ItemDefinition>();
        m_OtherItem->Id = 41;
        m_Sources.items[41] = m_OtherItem;
    }
    void TearDown() override
    {
        // The references are dropped before m_Figures clears the assets behind them, and the base
        // fixture goes last because these objects belong to the script runtime it set up.
        m_Sources.figures.clear();
        m_Sources.abilities.clear();
        m_Sources.items.clear();
        m_Definition = nullptr;
        m_HeldItem = nullptr;
        m_OtherItem = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    // Puts the upgrade in the second level's unlocks, so its id first occurs at level 2. The
    // rebuilding tests still apply 100 to level 1 records: the level that lists an upgrade does
    // not limit who may have it.
    void AddUpgrade(int32_t id, int32_t kind, int32_t statType = 0, int32_t amount = 0)
    {
        Ref<FigureUpgrade> upgrade = ScriptRuntime::New<FigureUpgrade>(id, kind);
        upgrade->StatType = statType;
        upgrade->Amount = amount;
        (*m_Definition->Progression->Levels.Get())[1]->Unlocks->Add(upgrade);
    }
    Ref<FigureUpgrade> Upgrade(int32_t id) { return m_Definition->Progression->FindUpgrade(id); }
    // A valid record by default: 5 is level 1's lower bound, so loading has no experience to
    // repair. Stats stay at -1 and the lists empty until a test fills them. The uid 9 turns up
    // again in the expected log text.
    Ref<FigureSaveData> Record(int32_t level = 1, int32_t xp = 5)
    {
        Ref<FigureSaveData> record = ScriptRuntime::New<FigureSaveData>();
        record->Uid = 9;
        record->DefinitionId = 7;
        record->Level = level;
        record->Xp = xp;
        return record;
    }
    // Reads the resolved abilities, not the AbilityIds field. The field holds only the chosen ids
    // and may be empty while the figure has abilities.
    static std::vector<int32_t> AbilityIdsOf(const FigureInstance& figure)
    {
        std::vector<int32_t> ids;
        for (const Ref<AbilityDefinition>& ability : *figure.Abilities().Get())
            ids.push_back(ability->Id());
        return ids;
    }
    // Lists the values by stat type. Strength is the second, Speed the third and Dodge the fifth,
    // so {20, 9, 5, 0, 0} is the base {20, 5, 5, 0, 0} with Strength +4.
    static std::vector<int32_t> Stats(const FigureInstance& figure)
    {
        std::vector<int32_t> stats;
        for (int32_t type = 0; type < kStatTypeCount; ++type)
            stats.push_back(figure.GetStat(type));
        return stats;
    }

    TestPlayerDataSources m_Sources;
    TestFigures m_Figures;
    Ref<FigureDefinition> m_Definition;
    Ref<Game::Items::TraitItem> m_HeldItem;
    Ref<Game::Items::ItemDefinition> m_OtherItem;
};

// A new figure takes its first two abilities in data order, 1 then 2, and leaves AbilityIds empty.
// Rebuilt from a record that also has no chosen ids, it would list them sorted, as 2 then 1.
TEST_F(FigureInstanceTest, ANewFigureOfADefinitionStartsAtLevelOneWithItsFirstTwoAbilities)
{
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(3, m_Definition);
    EXPECT_EQ(1, figure->Level);
    EXPECT_EQ(5, figure->Xp) << "level one's lower bound";
    EXPECT_EQ((std::vector<int32_t>{20, 5, 5, 0, 0}), Stats(*figure.Get()));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), AbilityIdsOf(*figure.Get()));
    EXPECT_EQ(0, figure->AbilityIds->Count());
    EXPECT_EQ(20, figure->CurrentHealth);
    EXPECT_EQ(1, figure->UpgradeCounter);
    for (int32_t type = 0; type < kStatTypeCount; ++type)
    {
        EXPECT_EQ(1.0f, (*figure->StatScale.Get())[type]);
        EXPECT_EQ(1.0f, figure->GetModifierScale(type));
    }
    EXPECT_EQ(1.0f, figure->TimingScale);
    EXPECT_EQ(1.0f, figure->BattleFloatA);
    EXPECT_EQ(1.0f, figure->BattleFloatB);
    EXPECT_EQ(1.0f, figure->BattleFloatC);
    EXPECT_EQ(0.0f, figure->BattleFloatD);
    EXPECT_EQ(0.0f, figure->BattleFloatE);
    EXPECT_EQ(0, figure->ChargeLevel());
    EXPECT_EQ(1.0f, figure->SpeedFactor());
    EXPECT_NE(nullptr, figure->GetHeldItemEffects().Get());

    // The record's defaults matter to loading: a stat of -1 means that none was recorded, so the
    // figure works it out from its base stats and upgrades. Zero could not serve as that mark,
    // since it is a valid stat.
    Ref<FigureSaveData> record = ScriptRuntime::New<FigureSaveData>();
    EXPECT_EQ(1, record->Level);
    EXPECT_EQ(-1, record->DefinitionId);
    EXPECT_EQ(1, record->UpgradeCounter);
    EXPECT_EQ(-1, record->HeldItemId);
    for (int32_t stat : *record->Stats.Get())
        EXPECT_EQ(-1, stat);
}

// Most setters compare with the current value and stay silent when it is equal. The two ability
// counters skip that comparison, so setting 0 twice gives two notifications. The battle floats are
// plain fields and notify no one.
TEST_F(FigureInstanceTest, SettersNotifyOnANewValueAndTheAbilityCountersOnEveryCall)
{
    struct Case
    {
        const char* name;
        void (*set)(FigureInstance&);
        int changes;
    };
    const Case cases[] = {
        {"the same scale", [](FigureInstance& f) { f.SetStatScale(kStatSpeed, 1.0f); }, 0},
        {"a new scale", [](FigureInstance& f) { f.SetStatScale(kStatSpeed, 1.5f); }, 1},
        {"the same bonus", [](FigureInstance& f) { f.SetStatBonus(kStatHealth, 0); }, 0},
        {"a new modifier bonus", [](FigureInstance& f) { f.SetModifierBonus(kStatDodge, 2); }, 1},
        {"stunned twice", [](FigureInstance& f) { f.SetIsStunned(true), f.SetIsStunned(true); }, 1},
        {"flag A twice", [](FigureInstance& f) { f.SetFlagA(true), f.SetFlagA(true); }, 1},
        {"flag B off again", [](FigureInstance& f) { f.SetFlagB(false); }, 0},
        {"the same paint", [](FigureInstance& f) { f.SetPaintId(0); }, 0},
        {"a new paint", [](FigureInstance& f) { f.SetPaintId(3); }, 1},
        {"ability progress twice", [](FigureInstance& f) { f.SetAbilityProgress(0), f.SetAbilityProgress(0); }, 2},
        {"unlocked count twice", [](FigureInstance& f) { f.SetUnlockedAbilityCount(1), f.SetUnlockedAbilityCount(1); }, 2},
        {"battle floats", [](FigureInstance& f) { f.BattleFloatA = 3.0f, f.BattleFloatD = 1.0f; }, 0},
    };
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(3, m_Definition);
        // Listening starts after construction, so only what the case's own setter raises is
        // recorded. A fresh figure for each case keeps one case's values from making the next
        // one's look unchanged.
        Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
        c.set(*figure.Get());
        int changes = 0;
        for (const std::string& event : events->Events())
            changes += event == "Changed";
        EXPECT_EQ(c.changes, changes) << c.name;
    }
}

// Takes a figure through ToSaveData and back. The record carries upgrade ids but no computed
// stats, so loading has to apply the upgrades again: Strength comes back as 5 + 4 = 9.
TEST_F(FigureInstanceTest, ASavedFigureComesBackWithItsProgressAndItsUpgradesApplied)
{
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(3, m_Definition);
    figure->Level = 2;
    figure->Xp = 120;
    figure->SetPaintId(4);
    figure->SetFlagA(true);
    figure->SetAbilityProgress(6);
    figure->SetUnlockedAbilityCount(2);
    // The ids are unlocked out of numeric order so that the check on the loaded list also proves
    // that the order of unlocking is kept. 102 opens the slot without which the held item would
    // not survive loading.
    for (int32_t id : {100, 102, 101})
        figure->UnlockUpgrade(Upgrade(id));
    figure->OwnedPaintIds->Add(4);
    figure->SetHeldItem(m_HeldItem);
    // The record shares the figure's list of unlocked upgrades, so an upgrade unlocked after the
    // save would show up in the record too. Loading is the side that copies.
    Ref<FigureSaveData> record = figure->ToSaveData();
    for (int32_t stat : *record->Stats.Get())
        EXPECT_EQ(-1, stat) << "the save writes no stats";
    EXPECT_EQ(figure->UnlockedUpgradeIds.Get(), record->UnlockedUpgradeIds.Get()) << "shared, as the save record has always done";

    Ref<FigureInstance> loaded = ScriptRuntime::New<FigureInstance>(record);
    EXPECT_EQ(3, loaded->Uid);
    EXPECT_EQ(2, loaded->Level);
    EXPECT_EQ(120, loaded->Xp);
    EXPECT_EQ(4, loaded->PaintId);
    EXPECT_TRUE(loaded->FlagA());
    EXPECT_FALSE(loaded->FlagB());
    EXPECT_EQ(6, loaded->AbilityProgress);
    EXPECT_EQ(2, loaded->UnlockedAbilityCount);
    // The counter starts at 1 and goes up by one with each unlock, so three upgrades bring it to
    // 4.
    EXPECT_EQ(4, loaded->UpgradeCounter);
    EXPECT_EQ((std::vector<int32_t>{100, 102, 101}), std::vector<int32_t>(loaded->UnlockedUpgradeIds->begin(), loaded->UnlockedUpgradeIds->end()));
    EXPECT_EQ(1, (*loaded->StatUpgradeCounts.Get())[kStatStrength]);
    EXPECT_EQ((std::vector<int32_t>{20, 9, 5, 0, 0}), Stats(*loaded.Get())) << "base stats plus the strength upgrade";
    EXPECT_TRUE(loaded->HeldItemSlotUnlocked);
    EXPECT_EQ(m_HeldItem.Get(), loaded->HeldItem.Get());
    EXPECT_EQ(m_HeldItem.Get(), loaded->GetHeldItemEffects()->Item().Get());
    EXPECT_EQ((std::vector<int32_t>{2, 3, 1}), AbilityIdsOf(*loaded.Get())) << "the ability upgrade adds the last ability; no chosen ids, so in sorted order";
    EXPECT_EQ(1, loaded->OwnedPaintIds->Count());
    EXPECT_EQ(loaded->MaxHealth(), loaded->CurrentHealth);
}

TEST_F(FigureInstanceTest, LoadingRepairsTheExperienceKeepsRecordStatsAndTheChosenOrder)
{
    struct XpCase
    {
        int32_t level;
        int32_t xp;
        int32_t loaded;
    };
    // Experience outside the level's range goes back to the lower bound, even when it is too high.
    // At level 1 both 4 and 100 become 5, and at level 3 900 becomes 250, not 399. The level
    // itself is trusted and not worked out from the experience.
    const XpCase xpCases[] = {{1, 50, 50}, {1, 4, 5}, {1, 100, 5}, {2, 99, 100}, {2, 249, 249}, {3, 900, 250}};
    for (const XpCase& c : xpCases)
        EXPECT_EQ(c.loaded, ScriptRuntime::New<FigureInstance>(Record(c.level, c.xp))->Xp) << c.level << " " << c.xp;

    Ref<FigureSaveData> factory = Record();
    // Strength is 0 here although the base is 5 and upgrade 100 would add 4. It has to stay 0: a
    // recorded stat replaces the computed one, already includes its upgrades and must not get them
    // a second time.
    const int32_t stats[] = {31, 0, 7, 2, 9};
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        (*factory->Stats.Get())[type] = stats[type];
    factory->UnlockedUpgradeIds->Add(100);
    EXPECT_EQ((std::vector<int32_t>{31, 0, 7, 2, 9}), Stats(*ScriptRuntime::New<FigureInstance>(factory).Get())) << "the record's own stats win";

    struct OrderCase
    {
        std::vector<int32_t> saved;
        std::vector<int32_t> abilities;
    };
    // Without the ability upgrade the figure has abilities 1 and 2; sorted, 2 comes first.
    const OrderCase orders[] = {{{}, {2, 1}}, {{1, 2}, {1, 2}}, {{2, 1}, {2, 1}}, {{1, 3}, {1, 2}}, {{1, 1}, {1, 1}}};
    // The saved ids 1, 3 name an ability that this figure lacks without upgrade 101. It comes out
    // as 1, 2: the 1 keeps its place and 2 stands in for 3. A repeated choice such as 1, 1 is kept
    // as it is.
    for (const OrderCase& c : orders)
    {
        Ref<FigureSaveData> record = Record();
        for (int32_t id : c.saved)
            record->AbilityIds->Add(id);
        EXPECT_EQ(c.abilities, AbilityIdsOf(*ScriptRuntime::New<FigureInstance>(record).Get())) << c.saved.size();
    }

    // Without upgrade 102 the slot is closed, and the figure comes back without the item although
    // 40 is a valid one.
    Ref<FigureSaveData> locked = Record();
    locked->HeldItemId = 40;
    EXPECT_EQ(nullptr, ScriptRuntime::New<FigureInstance>(locked)->HeldItem.Get()) << "the slot is not open";
    // Applying an ability upgrade twice must not add the last ability twice, so a repeated 101
    // still gives three abilities.
    Ref<FigureSaveData> twice = Record();
    twice->UnlockedUpgradeIds->Add(101);
    twice->UnlockedUpgradeIds->Add(101);
    EXPECT_EQ((std::vector<int32_t>{2, 3, 1}), AbilityIdsOf(*ScriptRuntime::New<FigureInstance>(twice).Get())) << "the last ability once";
}

// A figure never shares a list with a record or list someone else still holds; a record
// the roll made for the figure alone may hand its lists over, which no one can tell apart.
TEST_F(FigureInstanceTest, ARebuiltFigureOwnsItsListsWhoeverHeldTheRecord)
{
    // Makes a new record on each call, so that no two cases share lists by accident. What varies
    // between the cases is who else still holds the record or one of its lists.
    auto filled = [this] {
        Ref<FigureSaveData> record = Record(2, 120);
        record->UnlockedUpgradeIds->Add(100);
        record->AbilityIds->Add(1);
        record->OwnedPaintIds->Add(4);
        return record;
    };
    auto expectContents = [](const FigureInstance& figure, const char* name) {
        EXPECT_EQ((std::vector<int32_t>{100}), std::vector<int32_t>(figure.UnlockedUpgradeIds->begin(), figure.UnlockedUpgradeIds->end())) << name;
        EXPECT_EQ((std::vector<int32_t>{1}), std::vector<int32_t>(figure.AbilityIds->begin(), figure.AbilityIds->end())) << name;
        EXPECT_EQ((std::vector<int32_t>{4}), std::vector<int32_t>(figure.OwnedPaintIds->begin(), figure.OwnedPaintIds->end())) << name;
        EXPECT_EQ((std::vector<int32_t>{20, 9, 5, 0, 0}), Stats(figure)) << name << ": base stats plus the strength upgrade";
    };

    // The test keeps its own reference, so the figure has to copy all three lists. The pointer
    // checks prove that they are distinct, and adding 102 to the figure's list shows that the
    // record's list does not grow with it.
    Ref<FigureSaveData> held = filled();
    Ref<FigureInstance> fromHeld = ScriptRuntime::New<FigureInstance>(held);
    expectContents(*fromHeld.Get(), "a record still held");
    EXPECT_NE(held->UnlockedUpgradeIds.Get(), fromHeld->UnlockedUpgradeIds.Get());
    EXPECT_NE(held->AbilityIds.Get(), fromHeld->AbilityIds.Get());
    EXPECT_NE(held->OwnedPaintIds.Get(), fromHeld->OwnedPaintIds.Get());
    fromHeld->UnlockedUpgradeIds->Add(102);
    EXPECT_EQ(1, held->UnlockedUpgradeIds->Count()) << "the record is left as it was";

    // Through the roll's index: the record made for the figure.
    UnlockIndex index(*m_Definition->Progression.Get());
    Ref<FigureSaveData> unheld = filled();
    // Keeps a second reference to a single list while the record itself is given away. Being the
    // record's last holder is therefore not enough to take its lists over: each list's own holders
    // count as well.
    const Ref<FigureInstance::IntList> paints = unheld->OwnedPaintIds;
    Ref<FigureInstance> fromUnheld = ScriptRuntime::New<FigureInstance>(-1);
    // The move gives up the test's reference, which makes the figure the record's only holder.
    // Passing a plain copy, as with heldToo below, leaves the record held and forces the copies.
    EXPECT_TRUE(fromUnheld->LoadFrom(std::move(unheld), index));
    expectContents(*fromUnheld.Get(), "a record no one holds");
    EXPECT_NE(paints.Get(), fromUnheld->OwnedPaintIds.Get()) << "a list held elsewhere is copied";
    Ref<FigureSaveData> heldToo = filled();
    Ref<FigureInstance> fromHeldToo = ScriptRuntime::New<FigureInstance>(-1);
    EXPECT_TRUE(fromHeldToo->LoadFrom(heldToo, index));
    expectContents(*fromHeldToo.Get(), "a record still held, through the index");
    EXPECT_NE(heldToo->UnlockedUpgradeIds.Get(), fromHeldToo->UnlockedUpgradeIds.Get());

    // An index of another table leaves the figure to index its own.
    Ref<LootTable> other = NuvroEngine::ScriptableObject::CreateInstance<LootTable>();
    // The same id means something else in this table: 100 is an ability upgrade here. If the
    // figure trusted the foreign index, Strength would stay at 5 and expectContents would fail on
    // the stats.
    other->UnlocksA->Add(ScriptRuntime::New<FigureUpgrade>(100, FigureUpgrade::kAbilityUpgrade));
    UnlockIndex otherIndex(*other.Get());
    // Without this entry the case would prove nothing, because an index that lacks 100 could not
    // mislead the figure.
    ASSERT_NE(nullptr, otherIndex.Find(100));
    Ref<FigureInstance> viaOther = ScriptRuntime::New<FigureInstance>(-1);
    EXPECT_TRUE(viaOther->LoadFrom(filled(), otherIndex));
    expectContents(*viaOther.Get(), "through another table's index");
    // This table was created outside m_Figures, so TearDown does not clear it and the test
    // destroys it itself.
    NuvroEngine::Object::DestroyImmediate(other.Get());
}

// An id listed twice in the table stands for its first entry, level 1 before level 2:
// there 100 (Strength +4 at level 2) raises Dodge by 3 and 101 (the last ability at
// level 2) raises Speed by 2, whichever record the figure is rebuilt from.
TEST_F(FigureInstanceTest, AnUpgradeIdListedTwiceIsRebuiltAsItsFirstEntry)
{
    // Adds the second meaning of each id to the first level, ahead of the entries that SetUp put
    // in the second level.
    for (auto [id, type, amount] : {std::tuple{100, kStatDodge, 3}, std::tuple{101, kStatSpeed, 2}})
    {
        Ref<FigureUpgrade> first = ScriptRuntime::New<FigureUpgrade>(id, FigureUpgrade::kStatUpgrade);
        first->StatType = type;
        first->Amount = amount;
        (*m_Definition->Progression->Levels.Get())[0]->Unlocks->Add(first);
    }
    // The builders are plain function pointers, so their lambdas capture nothing and cannot call
    // the fixture's Record. They fill their records by hand and rely on id 7 being found through
    // the sources.
    struct Case
    {
        const char* name;
        Ref<FigureInstance> (*build)();
        std::vector<int32_t> stats;
    };
    const Case cases[] = {
        {"saved",
         [] {
             // Speed becomes 5 + 2 = 7 and Dodge 0 + 3 = 3. Had the level 2 entries been used,
             // Strength would be 9 and the figure would have a third ability.
             Ref<FigureSaveData> record = ScriptRuntime::New<FigureSaveData>();
             record->DefinitionId = 7;
             record->Xp = 5;
             record->UnlockedUpgradeIds->Add(100);
             record->UnlockedUpgradeIds->Add(101);
             return ScriptRuntime::New<FigureInstance>(record);
         },
         {20, 5, 7, 0, 3}},
        {"the other player's",
         [] {
             Ref<FigureNetRecord> record = ScriptRuntime::New<FigureNetRecord>();
             record->DefinitionId = 7;
             record->Level = 1;
             record->UpgradeIds->Add(100);
             record->UpgradeIds->Add(101);
             return ScriptRuntime::New<FigureInstance>(2, record);
         },
         {20, 5, 7, 0, 3}},
        {"a preset",
         [] {
             // A preset brings its own stats, here all left at 0, and ignores stat upgrades. What
             // shows that 101 was read as its first entry is the missing third ability.
             Ref<FigurePreset> preset = ScriptRuntime::New<FigurePreset>();
             preset->DefinitionId = 7;
             preset->Level = 1;
             preset->UpgradeIds->Add(101);
             return ScriptRuntime::New<FigureInstance>(2, preset);
         },
         {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        Ref<FigureInstance> figure = c.build();
        // A figure that could not be built has no definition, so the test stops here before it
        // asks for stats and abilities.
        ASSERT_NE(nullptr, figure->Definition.Get()) << c.name;
        EXPECT_EQ(c.stats, Stats(*figure.Get())) << c.name;
        EXPECT_EQ((std::vector<int32_t>{2, 1}), AbilityIdsOf(*figure.Get())) << c.name << ": no last ability";
    }
}

// Each case starts from a record that loads and spoils one thing, so the refusal can only come
// from that. LoadFrom is called directly because it returns whether it worked, which a constructor
// cannot do.
TEST_F(FigureInstanceTest, ARecordThatCannotBeRebuiltIsRefusedWithItsUidAndDefinition)
{
    struct Case
    {
        const char* name;
        void (*spoil)(FigureSaveData&);
    };
    const Case cases[] = {
        {"unknown definition", [](FigureSaveData& r) { r.DefinitionId = 70; }},
        {"level outside the table", [](FigureSaveData& r) { r.Level = 4; }},
        {"unknown upgrade", [](FigureSaveData& r) { r.UnlockedUpgradeIds->Add(999); }},
        {"held item of another kind",
         [](FigureSaveData& r) {
             // The slot has to be open for this case, because a closed slot already leaves the
             // figure without its item. Item 41 exists but is no TraitItem.
             r.UnlockedUpgradeIds->Add(102);
             r.HeldItemId = 41;
         }},
    };
    for (const Case& c : cases)
    {
        Ref<FigureSaveData> record = Record();
        c.spoil(*record.Get());
        Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(-1);
        LogCapture log;
        EXPECT_FALSE(figure->LoadFrom(record)) << c.name;
        // The id is read after the spoiling, so the first case expects definition 70 in the
        // message and the others 7. The 9 is the record's uid, not the -1 the figure was created
        // with.
        EXPECT_TRUE(log.Contains(std::string(FigureInstance::kNotRebuiltError) + "9, definition " + std::to_string(record->DefinitionId))) << c.name;
    }
    // The unspoilt record loads, which ties the refusals above to the spoiling.
    EXPECT_TRUE(ScriptRuntime::New<FigureInstance>(-1)->LoadFrom(Record()));
}

// A preset is taken as finished: its stats are final and its held item needs no slot. Only its
// ability upgrades still act. Experience is not part of it and starts at the level's lower bound,
// 100 for level 2.
TEST_F(FigureInstanceTest, APresetGivesAllFiveStatsItsAbilityUpgradesAndItsHeldItem)
{
    Ref<FigurePreset> preset = ScriptRuntime::New<FigurePreset>();
    preset->DefinitionId = 7;
    preset->Level = 2;
    preset->PaintId = 3;
    preset->UnlockedAbilityCount = 2;
    const int32_t stats[] = {40, 8, 6, 1, 2};
    for (int32_t type = 0; type < kStatTypeCount; ++type)
        (*preset->Stats.Get())[type] = stats[type];
    // 101 gives the figure ability 3, without which the chosen order 3, 1 could not be met. 100 is
    // there to be ignored: Strength stays 8 and does not become 12.
    preset->UpgradeIds->Add(101);
    preset->UpgradeIds->Add(100);
    preset->AbilityIds->Add(3);
    preset->AbilityIds->Add(1);
    preset->HeldItemId = 40;
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(5, preset);
    EXPECT_EQ(2, figure->Level);
    EXPECT_EQ(100, figure->Xp);
    EXPECT_EQ(3, figure->PaintId);
    EXPECT_EQ((std::vector<int32_t>{40, 8, 6, 1, 2}), Stats(*figure.Get())) << "the stat upgrade takes no effect";
    EXPECT_EQ(0, figure->HealthExtra);
    EXPECT_EQ(0, figure->StrengthExtra);
    EXPECT_EQ((std::vector<int32_t>{3, 1}), AbilityIdsOf(*figure.Get()));
    // Stays empty even though 101 took effect, so this list does not tell which upgrades shaped a
    // preset's figure.
    EXPECT_EQ(0, figure->AppliedUpgradeIds->Count());
    EXPECT_FALSE(figure->HeldItemSlotUnlocked);
    EXPECT_EQ(m_HeldItem.Get(), figure->HeldItem.Get()) << "a preset's held item needs no open slot";
    EXPECT_EQ(40, figure->CurrentHealth);
}

// The constructor runs the record through the same kind of check that CheckNetRecord offers on its
// own, and a record that fails leaves a figure without a definition.
TEST_F(FigureInstanceTest, TheOtherPlayersFigureIsBuiltOnlyFromACheckedRecord)
{
    Ref<FigureNetRecord> record = ScriptRuntime::New<FigureNetRecord>();
    record->DefinitionId = 7;
    record->Level = 3;
    record->UnlockedAbilityCount = 2;
    // Unlike a preset, this record has its stat upgrades applied: 100 raises Strength from 5 to 9.
    // 102 opens the slot for item 40.
    record->UpgradeIds->Add(102);
    record->UpgradeIds->Add(100);
    record->AbilityIds->Add(2);
    record->HeldItemId = 40;
    Ref<FigureInstance> figure = ScriptRuntime::New<FigureInstance>(8, record);
    ASSERT_NE(nullptr, figure->Definition.Get());
    EXPECT_EQ(3, figure->Level);
    EXPECT_EQ(0, figure->Xp);
    // These lists are null, not empty, on the other player's figure. Code that walks them has to
    // test for null first.
    EXPECT_EQ(nullptr, figure->UnlockedUpgradeIds.Get());
    EXPECT_EQ(nullptr, figure->OwnedPaintIds.Get());
    EXPECT_EQ(9, figure->GetStat(kStatStrength));
    EXPECT_EQ(m_HeldItem.Get(), figure->HeldItem.Get());

    struct Case
    {
        const char* name;
        void (*spoil)(FigureNetRecord&);
    };
    // No definition has more than its listed abilities to unlock, so 4 is too many for the three
    // here. The two item cases do not unlock 102 and are refused all the same: a bad item id
    // counts even while the slot is closed.
    const Case cases[] = {
        {"unknown definition", [](FigureNetRecord& r) { r.DefinitionId = 70; }},
        {"level outside the table", [](FigureNetRecord& r) { r.Level = 0; }},
        {"unknown ability", [](FigureNetRecord& r) { r.AbilityIds->Add(55); }},
        {"unknown upgrade", [](FigureNetRecord& r) { r.UpgradeIds->Add(555); }},
        {"negative unlocked count", [](FigureNetRecord& r) { r.UnlockedAbilityCount = -1; }},
        {"more unlocked than abilities", [](FigureNetRecord& r) { r.UnlockedAbilityCount = 4; }},
        {"held item of another kind", [](FigureNetRecord& r) { r.HeldItemId = 41; }},
        {"held item unknown", [](FigureNetRecord& r) { r.HeldItemId = 77; }},
    };
    for (const Case& c : cases)
    {
        Ref<FigureNetRecord> spoilt = ScriptRuntime::New<FigureNetRecord>();
        spoilt->DefinitionId = 7;
        spoilt->Level = 1;
        c.spoil(*spoilt.Get());
        std::string error;
        EXPECT_FALSE(FigureInstance::CheckNetRecord(*spoilt.Get(), error)) << c.name;
        // Capturing starts after the direct check, so the logged refusal must come from the
        // constructor.
        LogCapture log;
        Ref<FigureInstance> refused = ScriptRuntime::New<FigureInstance>(8, spoilt);
        EXPECT_EQ(nullptr, refused->Definition.Get()) << c.name << ": a placeholder the battle does not start with";
        EXPECT_TRUE(log.Contains(FigureInstance::kRefusedNetRecordError)) << c.name;
    }
}
} // namespace
