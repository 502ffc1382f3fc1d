// A figure's progression and loadout: levels gained from experience with the milestone
// keys, upgrades unlocked and applied once (stat upgrades up to the cap), the unlocked
// abilities, the ability look-ups, variants, paint and held item.

#include "Game/Figures/FigureInstance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/RecordingFigureEvents.h"
#include "Game/Figures/SaveSystem.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Items/TraitItem.h"
#include "Game/Missions/TestMissionServices.h"
#include "Platform/Foundation/FoundationTestSupport.h"
#include "Platform/ScriptRuntime/ScriptDateTime.h"
#include "PlatformBindings/Core/CoreBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using namespace Game::Figures;
using Game::Abilities::AbilityDefinition;
using ScriptRuntime::Ref;
using Events = std::vector<std::string>;

// A fixed moment, in microseconds since 1970.
int64_t ReadProgressionClock()
{
    // 1000 seconds, or 1,000,000,000 microseconds. The clock never moves, so nothing that reads it
    // can differ from run to run.
    return int64_t{1000} * 1000000;
}

// Gives each case definition 7 with three abilities, known to the player data sources, and clean
// player and save statics. The position in m_Abilities is the ability's id less one.
class FigureProgressionTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterCoreBindingsInternalCalls();
        // Player data and save system live in statics that outlast a single case, so they are
        // reset here and again in TearDown. Otherwise a key unlocked in one case would still be
        // held in the next.
        PlayerData::ResetStatics();
        SaveSystem::ResetStatics();
        System::SetDateTimeClock(&ReadProgressionClock);
        m_Definition = m_Figures.Definition(7);
        for (int32_t id : {1, 2, 3})
        {
            m_Abilities.push_back(m_Figures.Ability(id));
            m_Sources.abilities.push_back(m_Abilities.back());
            // Powers are 30, 10 and 20 for abilities 1, 2 and 3. Sorted by power the order is
            // therefore 2, 3, 1, unlike the order of listing, and the expectations below rely on
            // that.
            m_Definition->Abilities->Add(TestFigures::Entry(id, id == 1 ? 30 : (id == 2 ? 10 : 20)));
        }
        m_Sources.figures.push_back(m_Definition);
    }
    void TearDown() override
    {
        PlayerData::ResetStatics();
        SaveSystem::ResetStatics();
        System::SetDateTimeClock(nullptr);
        // The members themselves are destroyed only after TearDown, so their references are
        // dropped by hand while the base fixture is still up. The base tear-down has to stay last.
        m_Sources.figures.clear();
        m_Sources.abilities.clear();
        m_Abilities.clear();
        m_Definition = nullptr;
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    // Each call makes a new figure on the one shared definition, so a change to m_Definition has
    // to come before this call if the constructor is to see it.
    Ref<FigureInstance> Figure() { return ScriptRuntime::New<FigureInstance>(1, m_Definition); }
    static int Count(const Events& events, const std::string& name) { return static_cast<int>(std::count(events.begin(), events.end(), name)); }

    // Members are built from top to bottom and destroyed in reverse, so the folders are there
    // before the store is made and go after it.
    FoundationTestFolders m_Folders;
    TestSaveSystem m_Store;
    TestPlayerDataSources m_Sources;
    Game::Missions::TestMissionServices m_Missions;
    TestFigures m_Figures;
    Ref<FigureDefinition> m_Definition;
    std::vector<Ref<AbilityDefinition>> m_Abilities;
};

TEST_F(FigureProgressionTest, ExperienceGainsEveryLevelItReachesUpToTheLast)
{
    struct Case
    {
        std::initializer_list<std::pair<int32_t, int32_t>> levels;
        int32_t level;
        int32_t xp;
        int levelChanges;
    };
    // Both cases go from 90 to 290. With three levels that passes 100 and 250, which makes two
    // gains and level 3. With two levels only one gain is possible, and the experience stays at
    // 290 although the last level's range ends at 250: it is not cut back.
    const Case cases[] = {
        {{{0, 100}, {100, 250}, {250, 400}}, 3, 290, 2},
        {{{0, 100}, {100, 250}}, 2, 290, 1},
    };
    for (const Case& c : cases)
    {
        m_Definition->Progression = m_Figures.Levels(c.levels);
        Ref<FigureInstance> figure = Figure();
        // Written directly and before listening, so the events recorded come from AddXp alone.
        figure->Xp = 90;
        Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
        figure->AddXp(200);
        EXPECT_EQ(c.level, figure->Level);
        EXPECT_EQ(c.xp, figure->Xp);
        // One XpChanged per call however many levels are gained, but one LevelChanged for each
        // level.
        EXPECT_EQ(1, Count(events->Events(), "XpChanged"));
        EXPECT_EQ(c.levelChanges, Count(events->Events(), "LevelChanged"));
        events->Clear();
        // The figure is on its last level now, so the whole amount is refused without an event.
        // That holds even in the first case, where 290 is still short of the level's end at 400.
        figure->AddXp(500);
        EXPECT_EQ(c.xp, figure->Xp) << "the last level takes no more";
        EXPECT_TRUE(events->Events().empty());
    }
}

TEST_F(FigureProgressionTest, TheMilestoneKeysAreOfferedFromLevelsFiveAndTen)
{
    // Each level is 10 wide, so level n runs from 10(n - 1) to 10n, and level 10 is not the last
    // one.
    m_Definition->Progression = m_Figures.Levels({{0, 10}, {10, 20}, {20, 30}, {30, 40}, {40, 50}, {50, 60}, {60, 70}, {70, 80}, {80, 90}, {90, 100}, {100, 110}});
    Ref<PlayerData> player = PlayerData::Instance();
    // Reads the player's key list afresh on each call, so it can be asked again after every gain.
    auto holds = [&player](const char* key) {
        for (const Ref<System::String>& held : *player->get_UnlockedKeys().Get())
            if (held->ToUtf8() == key)
                return true;
        return false;
    };
    Ref<FigureInstance> figure = Figure();
    // Level and experience are set directly, which skips the gains below. Level 4 ends at 40, so
    // 35 + 5 just reaches level 5: hitting the threshold exactly is enough.
    figure->Level = 4;
    figure->Xp = 35;
    figure->AddXp(5);
    EXPECT_TRUE(holds(PlayerData::kFigureLevel5Key));
    EXPECT_FALSE(holds(PlayerData::kFigureLevel10Key));
    figure->Level = 9;
    figure->Xp = 85;
    // Capture starts only after the first gain, so a mention of the level-5 key must come from the
    // second one. There 85 + 10 = 95 passes 90 and gives level 10.
    LogCapture log;
    figure->AddXp(10);
    EXPECT_EQ(10, figure->Level);
    EXPECT_TRUE(holds(PlayerData::kFigureLevel10Key));
    EXPECT_TRUE(log.Contains(PlayerData::kFigureLevel5Key)) << "the level-5 key is offered again and logged as held";
}

TEST_F(FigureProgressionTest, UpgradesApplyOnceAndStatUpgradesStopAtTheCap)
{
    Ref<FigureInstance> figure = Figure();
    (*figure->Stats.Get())[kStatStrength] = 15;
    Ref<FigureUpgrade> strength = ScriptRuntime::New<FigureUpgrade>(1, FigureUpgrade::kStatUpgrade);
    strength->StatType = kStatStrength;
    strength->Amount = 10;
    Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
    figure->UnlockUpgrade(strength);
    EXPECT_EQ(20, figure->GetStat(kStatStrength)) << "15 + 10 stops at the cap 20 less the shown base 0";
    EXPECT_EQ(2, figure->UpgradeCounter);
    EXPECT_EQ(1, (*figure->StatUpgradeCounts.Get())[kStatStrength]);
    EXPECT_EQ(1, Count(events->Events(), "Changed"));
    // The repeat is recognised and ignored as a whole: no stat, no count and no event.
    figure->UnlockUpgrade(strength);
    EXPECT_EQ(2, figure->UpgradeCounter) << "the same upgrade twice changes nothing";
    EXPECT_EQ(1, Count(events->Events(), "Changed"));

    struct Case
    {
        int32_t kind;
        bool heldSlot;
        bool secondSlot;
    };
    // Kind 9 is unknown and opens neither slot, yet it is still counted as an upgrade.
    const Case cases[] = {{FigureUpgrade::kHeldItemSlotUpgrade, true, false}, {FigureUpgrade::kSecondSlotUpgrade, false, true}, {9, false, false}};
    for (const Case& c : cases)
    {
        // A new figure each time, because all rows use upgrade id 5 and an upgrade counts only
        // once per figure.
        Ref<FigureInstance> other = Figure();
        other->UnlockUpgrade(ScriptRuntime::New<FigureUpgrade>(5, c.kind));
        EXPECT_EQ(c.heldSlot, other->HeldItemSlotUnlocked) << c.kind;
        EXPECT_EQ(c.secondSlot, other->SecondSlotUnlocked) << c.kind;
        EXPECT_EQ(2, other->UpgradeCounter) << "every kind counts";
    }
    // The definition's bonus is part of the shown value. With 28 of the cap of 30 already taken,
    // only 2 of the 5 points fit, and the stored stat stops at 2.
    m_Definition->StatBonusDodge = 28;
    Ref<FigureInstance> shown = Figure();
    Ref<FigureUpgrade> dodge = ScriptRuntime::New<FigureUpgrade>(2, FigureUpgrade::kStatUpgrade);
    dodge->StatType = kStatDodge;
    dodge->Amount = 5;
    shown->ApplyUpgrade(dodge);
    EXPECT_EQ(2, shown->GetStat(kStatDodge)) << "the shown value never passes the cap 30";
}

TEST_F(FigureProgressionTest, TheWeakestAbilitiesAreUnlockedAndLookedUp)
{
    Ref<FigureInstance> figure = Figure();
    // Two places are open, so abilities 2 and 3 are unlocked and ability 1, at place 2, is not.
    // Ability 9 has no entry and is locked at any count.
    figure->UnlockedAbilityCount = 2;
    // Sorted by power: 2 (10), 3 (20), 1 (30).
    EXPECT_TRUE(figure->IsAbilityUnlocked(m_Abilities[1]));
    EXPECT_TRUE(figure->IsAbilityUnlocked(m_Abilities[2]));
    EXPECT_FALSE(figure->IsAbilityUnlocked(m_Abilities[0]));
    EXPECT_FALSE(figure->IsAbilityUnlocked(m_Figures.Ability(9)));

    Ref<AbilityDefinition> linked = m_Figures.Ability(5);
    linked->m_SecondNumberKind = FigureInstance::kLinkedAbilityKind;
    // Ability 5 has no entry itself; it is unlocked because ability 2 is.
    linked->m_StatusId = 2;
    EXPECT_TRUE(figure->IsAbilityUnlocked(linked)) << "asks for the linked ability";
    linked->m_StatusId = 99;
    LogCapture log;
    EXPECT_FALSE(figure->IsAbilityUnlocked(linked));
    EXPECT_TRUE(log.Contains(std::string(FigureInstance::kMissingLinkedAbilityError) + "99"));

    // An ability without an entry gets neutral answers and no failure: the lowest tier, no damage
    // and no bonus. Its power is -1, which cannot be mistaken for an entry of power 0.
    Ref<AbilityDefinition> absent = m_Figures.Ability(9);
    EXPECT_EQ(1, figure->GetAbilityTier(absent));
    EXPECT_EQ(-1, figure->GetAbilityPower(absent));
    EXPECT_EQ(0, figure->GetAbilityDamage(absent));
    EXPECT_EQ(0, figure->GetAbilityFlatBonus(absent));
    EXPECT_EQ(1, figure->GetAbilityTier(m_Abilities[1])) << "power 10 of three tiers";
    // Power and damage are found differently. The entry of ability 1 says 30, and damage is
    // computed from that, but power goes by the ability's slot and reads the sorted entry at that
    // position, which is 10.
    EXPECT_EQ(10, figure->GetAbilityPower(m_Abilities[0])) << "the first slot's power is the weakest entry's";
    EXPECT_EQ(figure->ComputeDamage(30), figure->GetAbilityDamage(m_Abilities[0]));

    Ref<FigureInstance> placeholder = ScriptRuntime::New<FigureInstance>(-1);
    EXPECT_FALSE(placeholder->IsAbilityUnlocked(m_Abilities[0])) << "a placeholder has no entries";
    EXPECT_EQ(1, placeholder->GetAbilityTier(m_Abilities[0]));
    EXPECT_EQ(0, placeholder->GetAbilityDamage(m_Abilities[0]));
}

// A tier set on the figure stands for every ability's own, within the game's three tiers;
// none set gives the entries' tiers back.
TEST_F(FigureProgressionTest, ASetAbilityTierStandsForEveryEntrysOwn)
{
    struct Case
    {
        int32_t set;
        int32_t tier;
    };
    Ref<FigureInstance> figure = Figure();
    // All rows run on one figure, so 0 after 7 shows that an earlier setting is dropped again. 7
    // is held to 3, while 0 and -2 both mean that none is set and give 1, the tier ability 2 has
    // from its own entry.
    for (const Case c : {Case{3, 3}, Case{2, 2}, Case{7, 3}, Case{0, 1}, Case{-2, 1}})
    {
        figure->SetAbilityTier(c.set);
        EXPECT_EQ(c.tier, figure->GetAbilityTier(m_Abilities[1])) << "set " << c.set;
        EXPECT_EQ(c.tier, figure->GetAbilityTier(m_Figures.Ability(9))) << "set " << c.set << ", an ability without an entry";
    }
}

TEST_F(FigureProgressionTest, TheChosenAbilitiesAreSetInSlotOrder)
{
    Ref<FigureInstance> figure = Figure();
    Ref<FigureInstance::AbilityList> chosen = ScriptRuntime::New<FigureInstance::AbilityList>();
    chosen->Add(m_Abilities[2]);
    chosen->Add(m_Abilities[0]);
    Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
    figure->SetAbilities(chosen);
    // The ids follow the order of the list passed in, 3 before 1, and are not put in order of id.
    // The id array and the list of abilities must stay in step.
    EXPECT_EQ((std::vector<int32_t>{3, 1}), std::vector<int32_t>(figure->AbilityIds->begin(), figure->AbilityIds->end()));
    EXPECT_EQ(m_Abilities[2].Get(), (*figure->Abilities().Get())[0].Get());
    EXPECT_EQ((Events{"Changed", "FigureChanged"}), events->Events());
}

TEST_F(FigureProgressionTest, TheHeldItemNeedsItsSlotAndIsNeverTakenAway)
{
    Ref<Game::Items::TraitItem> item = m_Figures.Asset<Game::Items::TraitItem>();
    Ref<FigureInstance> figure = Figure();
    Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
    figure->SetHeldItem(item);
    EXPECT_EQ(nullptr, figure->HeldItem.Get());
    EXPECT_TRUE(events->Events().empty()) << "a locked slot takes nothing and tells no one";
    figure->HeldItemSlotUnlocked = true;
    figure->SetHeldItem(item);
    EXPECT_EQ(item.Get(), figure->HeldItem.Get());
    EXPECT_EQ((Events{"Changed", "FigureChanged", "HeldItemChanged"}), events->Events());
    EXPECT_EQ(item.Get(), events->lastItem.Get());
    // Null does not empty the slot: the item given before stays.
    figure->SetHeldItem(nullptr);
    EXPECT_EQ(item.Get(), figure->HeldItem.Get());
    events->Clear();
    // 0 is already the figure's paint, and setting the value it has raises nothing.
    figure->SetPaintId(0);
    EXPECT_TRUE(events->Events().empty()) << "the current paint";
}

TEST_F(FigureProgressionTest, AVariantReplacesTheChosenAbilitiesAndTheLooks)
{
    Ref<FigureVariant> variant = ScriptRuntime::New<FigureVariant>(System::String::New("Gold"));
    variant->m_IconSpriteName = System::String::New("gold_icon");
    variant->m_BattleModelPath = System::String::New("Figures/Gold");
    variant->m_LookupKey = 12;
    variant->m_Placement = ScriptRuntime::New<FigurePlacement>();
    variant->m_Placement->Position = NuvroEngine::Vector3{1, 2, 3};
    // The variant's sorted abilities stand for the definition's by position: 11 for 2,
    // 13 for 3, 12 for 1.
    for (int32_t id : {11, 12, 13})
    {
        m_Sources.abilities.push_back(m_Figures.Ability(id));
        // Powers 5, 25 and 15 for abilities 11, 12 and 13 make the sorted order differ from the
        // order of adding, so pairing by list position would give other ids.
        variant->AbilityEntries()->Add(TestFigures::Entry(id, id == 11 ? 5 : (id == 13 ? 15 : 25)));
    }
    m_Definition->Variants->Add(variant);
    m_Definition->Element = 4;
    Ref<FigureInstance> figure = Figure();
    Ref<RecordingFigureEvents> events = RecordingFigureEvents::Listen(figure, "figure");
    figure->SetVariant(System::String::New("Silver"));
    EXPECT_TRUE(events->Events().empty()) << "no such variant and none worn: nothing";
    figure->ClearVariant();
    EXPECT_TRUE(events->Events().empty());

    figure->SetVariant(System::String::New("Gold"));
    // Putting on a variant raises AbilitiesChanged alone, without the Changed and FigureChanged
    // that SetAbilities raises.
    EXPECT_EQ((Events{"AbilitiesChanged"}), events->Events());
    std::vector<int32_t> ids;
    for (const Ref<AbilityDefinition>& ability : *figure->Abilities().Get())
        ids.push_back(ability->Id());
    EXPECT_EQ((std::vector<int32_t>{11, 12}), ids) << "abilities 2 and 1, sorted, as the variant's";
    EXPECT_EQ("gold_icon", figure->IconSpriteName()->ToUtf8());
    EXPECT_EQ("Figures/Gold", figure->BattlePrefabName()->ToUtf8());
    EXPECT_EQ(12, figure->BattleValue());
    // Only these four poses take the variant's placement, whose y is 2. The others keep the
    // placement they have without it, with y at 0.
    for (int32_t pose : {1, 2, 5, 6})
        EXPECT_EQ(2.0f, figure->GetPose(pose)->Position.y) << pose;
    for (int32_t pose : {0, 3, 4, 7})
        EXPECT_EQ(0.0f, figure->GetPose(pose)->Position.y) << pose;
    // The element is not among the things a variant replaces.
    EXPECT_EQ(4, figure->Definition->Element);

    events->Clear();
    figure->SetVariant(System::String::New("Gold"));
    EXPECT_TRUE(events->Events().empty()) << "the same variant";
    // Taking the variant off puts the abilities and the battle value back but tells no listener,
    // so a caller that shows them has to refresh by itself.
    figure->ClearVariant();
    EXPECT_TRUE(events->Events().empty()) << "clearing raises nothing";
    EXPECT_EQ(nullptr, figure->Variant().Get());
    EXPECT_EQ(m_Definition->BattleValue, figure->BattleValue());
    ids.clear();
    for (const Ref<AbilityDefinition>& ability : *figure->Abilities().Get())
        ids.push_back(ability->Id());
    EXPECT_EQ((std::vector<int32_t>{2, 1}), ids);
}

TEST_F(FigureProgressionTest, AShorterVariantKeepsTheDefinitionsAbilitiesWhereItHasNone)
{
    Ref<FigureVariant> variant = ScriptRuntime::New<FigureVariant>(System::String::New("Short"));
    m_Sources.abilities.push_back(m_Figures.Ability(11));
    // Ability 2 has sorted place 0 and becomes 11. Ability 1 has place 2, past the end of this
    // one-entry variant, so it is kept and logged once; SetVariant goes on and does not fail.
    variant->AbilityEntries()->Add(TestFigures::Entry(11, 5));
    m_Definition->Variants->Add(variant);
    Ref<FigureInstance> figure = Figure();
    LogCapture log;
    figure->SetVariant(System::String::New("Short"));
    std::vector<int32_t> ids;
    for (const Ref<AbilityDefinition>& ability : *figure->Abilities().Get())
        ids.push_back(ability->Id());
    EXPECT_EQ((std::vector<int32_t>{11, 1}), ids) << "the second position has no variant entry and keeps ability 1";
    EXPECT_EQ(1, log.Count(FigureInstance::kShortVariantError));
}
} // namespace
