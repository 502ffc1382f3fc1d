// The computer team builder over a catalog in the test resources: restricted and normal
// figures, the answering team's element picks, its fill-up and its exclusions, the name
// rules of eligibility, and the short team of a build that runs out of definitions; the
// two computer battles against their character entries and the opponent draw.

#include "Game/App/ComputerTeamBuilder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Game/App/AssetRegistry.h"
#include "Game/App/SharedConfig.h"
#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Helpers/ListExtensions.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Core::AssetRegistry;
using Game::Core::ComputerTeamBuilder;
using Game::Core::ElementCycle;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

// Each test runs against a catalog, a configuration and a player that SetUp creates afresh. Add
// and AddEntry put definitions and opponent entries where the static builder methods find them,
// and Reach and the player's figure list change what is eligible. The catalog starts empty, so a
// test controls exactly which definitions a draw can return.
class ComputerTeamBuilderTest : public ScriptLoopTest
{
protected:
    // The order matters: the runtime and its internal calls come first, then the resource table,
    // then the assets added to it. The statics are reset before that, so nothing registered by an
    // earlier test is answered in place of this test's objects.
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        RegisterRandomInternalCalls();
        Game::Core::TestResourceTable::Install();
        AssetRegistry::ResetStatics();
        PlayerData::ResetStatics();
        m_Catalog = Game::Core::TestResourceTable::Add<Game::Core::FigureCatalog>(AssetRegistry::kFigureCatalogPath);
        // Add appends to this list, so it has to exist before the first definition is made.
        m_Catalog->Figures = ScriptRuntime::New<Game::Core::FigureCatalog::FigureList>();
        // No values are set on this catalog. The tests of normal teams count on its defaults
        // giving levels 8 to 12.
        Game::Core::TestResourceTable::Add<Game::Figures::BattleModeCatalog>(AssetRegistry::kBattleModeCatalogPath);
        m_Config = Game::Core::TestResourceTable::Add<Game::Core::SharedConfig>(AssetRegistry::kSharedConfigPath);
        m_Config->entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<Game::Core::SharedConfigEntry>>>();
        m_Player = ScriptRuntime::New<PlayerData>();
        PlayerData::SetInstance(m_Player);
        // The shuffle draws from its own generator, which Random::InitState does not seed in these
        // tests. The fixed seed 7 makes team orders repeat from run to run.
        Game::Core::ListExtensions::ResetShuffleGenerator(7);
    }
    // The references to script objects are dropped and the statics reset before the base fixture
    // is taken down, so none of them outlives the runtime it belongs to.
    void TearDown() override
    {
        m_Player = nullptr;
        m_Catalog = nullptr;
        m_Config = nullptr;
        PlayerData::ResetStatics();
        AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Clear();
        m_Sources.figures.clear();
        m_Figures.Clear();
        ScriptLoopTest::TearDown();
    }
    // A definition in the catalog with a 20-level random table.
    Ref<FigureDefinition> Add(int32_t id, int32_t element, const char* name = "Plain", bool inPool = true)
    {
        Ref<FigureDefinition> definition = m_Figures.RollingDefinition(id, 20, 30, 1);
        definition->Element = element;
        definition->Name = System::String::New(name);
        definition->InBlindBoxPool = inPool;
        m_Catalog->Figures->Add(definition);
        // The same definition goes to the catalog, from which teams are drawn, and to the sources
        // behind the player's data. Ids are not checked for duplicates, so adding one again leaves
        // both definitions in place.
        m_Sources.figures.push_back(definition);
        return definition;
    }
    // Builds the team to be answered, with uids counting up from 1. The order of the arguments is
    // kept and matters, because BuildCounterTeam chooses the element to look for by a figure's
    // position.
    Ref<ComputerTeamBuilder::FigureList> Team(std::initializer_list<Ref<FigureDefinition>> definitions)
    {
        Ref<ComputerTeamBuilder::FigureList> team = ScriptRuntime::New<ComputerTeamBuilder::FigureList>();
        int32_t uid = 1;
        for (const Ref<FigureDefinition>& definition : definitions)
            team->Add(m_Figures.Owned(definition, uid++));
        return team;
    }
    // Marks a key as reached by adding a completed mission record with that id, which is what the
    // name rules are tested against. Records pile up until a test clears the list.
    void Reach(int32_t key)
    {
        Ref<Game::Missions::CompletedMission> record = ScriptRuntime::New<Game::Missions::CompletedMission>();
        record->Id = key;
        m_Player->CompletedMissions->Add(record);
    }
    // Keeps the order of the team, so two results can be compared for their shuffling as well as
    // for their members.
    static std::vector<int32_t> Ids(const Ref<ComputerTeamBuilder::FigureList>& team)
    {
        std::vector<int32_t> ids;
        for (const Ref<FigureInstance>& figure : *team.Get())
            ids.push_back(figure->Definition->Id);
        return ids;
    }

    // Entries are appended in call order, also when the number is already taken, which lets a test
    // set up duplicates. Texts left out are empty strings, not null.
    Ref<Game::Core::SharedConfigEntry> AddEntry(int32_t id, const char* name, const char* displayNameKey = "", const char* primary = "",
                                                const char* secondary = "")
    {
        Ref<Game::Core::SharedConfigEntry> entry = ScriptRuntime::New<Game::Core::SharedConfigEntry>();
        entry->number = id;
        entry->name = System::String::New(name);
        entry->displayNameKey = System::String::New(displayNameKey);
        entry->primaryText = System::String::New(primary);
        entry->secondaryText = System::String::New(secondary);
        m_Config->entries->Add(entry);
        return entry;
    }

    // Filled by Add alongside the catalog and emptied in TearDown, before the figures' own helper
    // is cleared.
    Game::Figures::TestPlayerDataSources m_Sources;
    Ref<Game::Core::SharedConfig> m_Config;
    Game::Figures::TestFigures m_Figures;
    Ref<Game::Core::FigureCatalog> m_Catalog;
    Ref<PlayerData> m_Player;
};

TEST_F(ComputerTeamBuilderTest, TheElementCycleWrapsAtSix)
{
    const int32_t next[] = {1, 2, 3, 4, 5, 0};
    // Previous adds 5 instead of subtracting 1, so element 0 gives (0 + 5) % 6 = 5 and not a
    // negative remainder.
    const int32_t previous[] = {5, 0, 1, 2, 3, 4};
    for (int32_t element = 0; element < 6; ++element)
    {
        EXPECT_EQ(next[element], ElementCycle::Next(element));
        EXPECT_EQ(previous[element], ElementCycle::Previous(element));
    }
}

// With a single definition in the catalog, a team of three must repeat it, so a full team also
// shows that repeats are allowed here. The twenty seeds vary the rolls that are held against the
// bounds.
TEST_F(ComputerTeamBuilderTest, RestrictedAndNormalFiguresTakeTheirLevelsAndExtras)
{
    Add(1, 0);
    for (int32_t seed = 0; seed < 20; ++seed)
    {
        NuvroEngine::Random::InitState(seed);
        Ref<ComputerTeamBuilder::FigureList> restricted = ComputerTeamBuilder::BuildCpuTeam(true);
        ASSERT_EQ(3, restricted->Count());
        for (const Ref<FigureInstance>& figure : *restricted.Get())
        {
            EXPECT_EQ(20, figure->Level);
            EXPECT_EQ(3, figure->UnlockedAbilityCount);
            // Both ends are inclusive: a health extra of 50 or 89 and a strength extra of 5 or 9
            // are valid rolls.
            EXPECT_GE(figure->HealthExtra, 50);
            EXPECT_LE(figure->HealthExtra, 89);
            EXPECT_GE(figure->StrengthExtra, 5);
            EXPECT_LE(figure->StrengthExtra, 9);
        }
        Ref<ComputerTeamBuilder::FigureList> normal = ComputerTeamBuilder::BuildCpuTeam(false);
        ASSERT_EQ(3, normal->Count());
        for (const Ref<FigureInstance>& figure : *normal.Get())
        {
            EXPECT_GE(figure->Level, 8);
            EXPECT_LE(figure->Level, 12);
            // Normal figures get no extras at all, so these are exact zeros and not ranges.
            EXPECT_EQ(0, figure->HealthExtra);
            EXPECT_EQ(0, figure->StrengthExtra);
        }
    }
}

// The same level 10 is passed twice: the normal figure keeps it, while the restricted one comes
// out at 20.
TEST_F(ComputerTeamBuilderTest, ARestrictedFigureIgnoresTheLevelAsked)
{
    Ref<FigureDefinition> definition = Add(1, 0);
    EXPECT_EQ(10, ComputerTeamBuilder::CreateFigure(definition, 10, false)->Level);
    Ref<FigureInstance> figure = ComputerTeamBuilder::CreateFigure(definition, 10, true);
    EXPECT_EQ(20, figure->Level);
    EXPECT_EQ(-1, figure->Uid) << "computer figures carry no uid";
}

// The given figure has element 2, so its answer must have element Next(2) = 3. The loop below
// gives id 10 + n the element n, which makes 13 the one match in the pool; 30 shares the element
// but is outside it. The other two places are filled from any element.
TEST_F(ComputerTeamBuilderTest, AnAnsweringTeamPicksByElementThenAnyAndNeverRepeats)
{
    Ref<FigureDefinition> given = Add(1, 2);
    for (int32_t id = 10; id < 16; ++id)
        Add(id, id - 10);
    Add(30, 3, "Plain", false);
    std::set<std::vector<int32_t>> orders;
    // Seeding here restarts the random picks but not the shuffle generator, which runs on from one
    // pass to the next and so gives different orders.
    for (int32_t seed = 0; seed < 30; ++seed)
    {
        NuvroEngine::Random::InitState(seed);
        Ref<ComputerTeamBuilder::FigureList> answer = ComputerTeamBuilder::BuildCounterTeam(Team({given}), false);
        const std::vector<int32_t> ids = Ids(answer);
        ASSERT_EQ(3u, ids.size());
        EXPECT_EQ(1, std::count(ids.begin(), ids.end(), 13)) << "the one other element-3 figure in the pool";
        EXPECT_EQ(3u, std::set<int32_t>(ids.begin(), ids.end()).size());
        EXPECT_EQ(0, std::count(ids.begin(), ids.end(), 30)) << "outside the pool";
        orders.insert(ids);
    }
    // Collects the index at which 13 stands in each order seen. Without a shuffle the element pick
    // would land in the same place every time, leaving a single index.
    std::set<size_t> positions;
    for (const std::vector<int32_t>& ids : orders)
        positions.insert(std::find(ids.begin(), ids.end(), 13) - ids.begin());
    EXPECT_GT(positions.size(), 1u) << "shuffled";
}

// The fill-up adds figures up to three but removes none, so four given figures get four answers.
// Ids 10 to 21 cover each element twice, so the second place, which needs element Previous(4) = 3
// for figure 10, can take 15 or 21 even if the neutral figure's answer has already used one of
// them.
TEST_F(ComputerTeamBuilderTest, AnAnsweringTeamOfFourIsNotTrimmed)
{
    for (int32_t id = 10; id < 22; ++id)
        Add(id, id % 6);
    Ref<FigureDefinition> neutral = Add(40, 6);
    Ref<ComputerTeamBuilder::FigureList> answer =
        ComputerTeamBuilder::BuildCounterTeam(Team({neutral, m_Catalog->GetFigure(10), m_Catalog->GetFigure(11), m_Catalog->GetFigure(12)}), true);
    EXPECT_EQ(4, answer->Count());
    for (const Ref<FigureInstance>& figure : *answer.Get())
        EXPECT_EQ(20, figure->Level);
}

// The pool flag binds the answering team but not the computer team. The latter therefore draws the
// lone definition three times, while the former finds nothing.
TEST_F(ComputerTeamBuilderTest, ADefinitionOutsideThePoolCanAppearOnlyInTheComputerTeam)
{
    Add(30, 3, "Plain", false);
    NuvroEngine::Random::InitState(1);
    EXPECT_EQ((std::vector<int32_t>{30, 30, 30}), Ids(ComputerTeamBuilder::BuildCpuTeam(false)));
    LogCapture log;
    // An empty given team has no element to answer, so the build goes straight to the fill-up,
    // whose filter is logged as "any figure".
    EXPECT_EQ(0, ComputerTeamBuilder::BuildCounterTeam(Team({}), false)->Count()) << "a short team, not a hang";
    EXPECT_TRUE(log.Contains(std::string(ComputerTeamBuilder::kNoCounterFigureLog) + "any figure"));
}

// The excluded figure can still be a given one: its element 0 asks for Next(0) = 1, which
// definition 2 meets. After that 2 is used up and 1 may not be fielded, so the fill-up stops at
// one figure.
TEST_F(ComputerTeamBuilderTest, BuildsWithoutAnyEligibleDefinitionEndWithAShortTeam)
{
    Ref<FigureDefinition> excluded = Add(1, 0, ComputerTeamBuilder::kExcludedName);
    Add(2, 1);
    {
        // The inner scope ends this capture before the second one starts, so the messages of the
        // two builds are not mixed.
        LogCapture log;
        Ref<ComputerTeamBuilder::FigureList> answer = ComputerTeamBuilder::BuildCounterTeam(Team({excluded}), false);
        EXPECT_EQ(std::vector<int32_t>{2}, Ids(answer)) << "element 1 found, then nothing left for any element";
        EXPECT_FALSE(log.Contains(std::string(ComputerTeamBuilder::kNoCounterFigureLog) + "element 1"));
        EXPECT_TRUE(log.Contains(std::string(ComputerTeamBuilder::kNoCounterFigureLog) + "any figure"));
    }
    // Index 1 holds definition 2, the second one added, so just the excluded definition remains.
    m_Catalog->Figures->RemoveAt(1);
    LogCapture log;
    EXPECT_EQ(0, ComputerTeamBuilder::BuildCpuTeam(true)->Count());
    EXPECT_TRUE(log.Contains(ComputerTeamBuilder::kNoCpuFigureLog));
}

TEST_F(ComputerTeamBuilderTest, EligibilityFollowsTheNameRules)
{
    EXPECT_FALSE(ComputerTeamBuilder::IsEligible(nullptr));
    EXPECT_TRUE(ComputerTeamBuilder::IsEligible(Add(1, 0, "Plain")));
    EXPECT_FALSE(ComputerTeamBuilder::IsEligible(Add(2, 0, ComputerTeamBuilder::kExcludedName)));

    // Three steps per rule: no record, a record with the next key, and the right key. The middle
    // step shows that a higher key does not stand in for the one named by the rule.
    for (const ComputerTeamBuilder::NameRule& rule : ComputerTeamBuilder::NameRules)
    {
        // Keys reached for the previous rule would otherwise still count and could make the first
        // check fail.
        m_Player->CompletedMissions->Clear();
        Ref<FigureDefinition> definition = Add(3, 0, rule.name);
        EXPECT_FALSE(ComputerTeamBuilder::IsEligible(definition)) << rule.name;
        Reach(rule.key + 1);
        EXPECT_FALSE(ComputerTeamBuilder::IsEligible(definition)) << rule.name;
        Reach(rule.key);
        EXPECT_TRUE(ComputerTeamBuilder::IsEligible(definition)) << rule.name << " with key " << rule.key;
    }
    m_Player->CompletedMissions->Clear();
    // The fragment stands in the middle, as in "Old Shade Walker", so a comparison of the whole
    // name or of its start would not find it.
    const std::string withFragment = std::string("Old ") + ComputerTeamBuilder::kNameFragment + " Walker";
    Ref<FigureDefinition> fragment = Add(4, 0, withFragment.c_str());
    EXPECT_FALSE(ComputerTeamBuilder::IsEligible(fragment));
    Reach(ComputerTeamBuilder::kNameFragmentKey);
    EXPECT_TRUE(ComputerTeamBuilder::IsEligible(fragment));
}

// Holding the figure is looked up on each call: eligibility comes with the figure and goes again
// when the list is cleared, with nothing remembered.
TEST_F(ComputerTeamBuilderTest, ASpecialNameIsEligibleOnlyWhileThePlayerHoldsItsFigure)
{
    const char* special = ComputerTeamBuilder::SpecialNames[4];
    EXPECT_TRUE(ComputerTeamBuilder::IsSpecialName(System::String::New(special)));
    std::string lower(special);
    // Changes one letter's case; this relies on the chosen name starting with a capital, or the
    // two strings would be equal.
    lower[0] = char(std::tolower(lower[0]));
    EXPECT_FALSE(ComputerTeamBuilder::IsSpecialName(System::String::New(lower))) << "case-sensitive";
    EXPECT_FALSE(ComputerTeamBuilder::IsSpecialName(System::String::New(std::string(special) + " ")));

    Ref<FigureDefinition> definition = Add(5, 0, special);
    EXPECT_FALSE(ComputerTeamBuilder::IsEligible(definition));
    m_Player->Figures->Add(m_Figures.Owned(definition, 1));
    EXPECT_TRUE(ComputerTeamBuilder::IsEligible(definition));
    m_Player->Figures->Clear();
    EXPECT_FALSE(ComputerTeamBuilder::IsEligible(definition));
}

// Entry 62 is added before 61, so a lookup by position would swap the opponents, and the later 61
// must lose to the earlier one. Entry 61 has no display name key and falls back to its name
// "First", while 62 resolves its key to "The Rival". The secondary text wins where there is one;
// 62 has none and shows its primary text.
TEST_F(ComputerTeamBuilderTest, TheComputerBattlesTakeTheirOpponentFromTheirEntries)
{
    Game::Core::TestLocalizationHost texts;
    texts.AddTable("EN", "Common", "<texts><entry key='rival_name'>The Rival</entry></texts>");
    texts.AddTable("EN", "Battle", "<texts/>");
    texts.Install();
    Add(1, 0);
    AddEntry(62, "Second", "rival_name", "primary", "");
    AddEntry(61, "First", "", "primary", "secondary");
    AddEntry(61, "Later duplicate", "", "", "");

    struct Case
    {
        Ref<Game::Battle::BattleSetup> setup;
        const char* displayName;
        const char* name;
        const char* text;
        int32_t id;
        // A positive level is the exact one of a restricted team; -1 marks a normal team, checked
        // by its range instead.
        int32_t level;
    };
    NuvroEngine::Random::InitState(3);
    // The setups are built in the order written, after the seed above, so the random draws fall
    // the same way on each run.
    const Case cases[] = {
        {ComputerTeamBuilder::BuildFirstBattle(), "First", "First", "secondary", 61, -1},
        {ComputerTeamBuilder::BuildSecondBattle(), "The Rival", "Second", "primary", 62, 20},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(2, c.setup->m_Kind);
        EXPECT_EQ(c.displayName, c.setup->m_OpponentDisplayName->ToUtf8());
        EXPECT_EQ(c.name, c.setup->m_OpponentName->ToUtf8());
        EXPECT_EQ(c.text, c.setup->m_OpponentText->ToUtf8());
        EXPECT_EQ(c.id, c.setup->m_OpponentId);
        ASSERT_EQ(3, c.setup->m_SecondTeam->Count());
        for (const Ref<FigureInstance>& figure : *c.setup->m_SecondTeam.Get())
            if (c.level > 0)
                EXPECT_EQ(c.level, figure->Level) << "restricted";
            else
                EXPECT_TRUE(figure->Level >= 8 && figure->Level <= 12 && figure->HealthExtra == 0) << "normal";
    }
}

// The team does not depend on the opponent's entry: without one the id stays at -1 and the name is
// empty, but three figures are still drawn.
TEST_F(ComputerTeamBuilderTest, AComputerBattleWithoutItsEntryLogsTheIdAndStillHasATeam)
{
    Add(1, 0);
    LogCapture log;
    Ref<Game::Battle::BattleSetup> setup = ComputerTeamBuilder::BuildSecondBattle();
    EXPECT_TRUE(log.Contains(std::string(ComputerTeamBuilder::kMissingOpponentLog) + "62"));
    EXPECT_EQ("", setup->m_OpponentName->ToUtf8());
    EXPECT_EQ(-1, setup->m_OpponentId);
    EXPECT_EQ(3, setup->m_SecondTeam->Count());
}

TEST_F(ComputerTeamBuilderTest, TheOpponentDrawPassesOverExcludedNames)
{
    EXPECT_FALSE(ComputerTeamBuilder::IsAllowedOpponent(nullptr));
    // The entries made here stay in the configuration, so the draw below has excluded names to
    // choose from and nothing else.
    for (const char* excluded : ComputerTeamBuilder::ExcludedOpponentNames)
        EXPECT_FALSE(ComputerTeamBuilder::IsAllowedOpponent(AddEntry(1, excluded))) << excluded;
    {
        LogCapture log;
        EXPECT_EQ(nullptr, ComputerTeamBuilder::PickOpponentEntry().Get()) << "none allowed: no endless draw";
        EXPECT_TRUE(log.Contains(ComputerTeamBuilder::kNoOpponentLog));
    }
    // The same name with a small first letter counts as a different one, so the exclusion is
    // case-sensitive and this entry is allowed.
    std::string lower(ComputerTeamBuilder::ExcludedOpponentNames[0]);
    lower[0] = char(std::tolower(lower[0]));
    Ref<Game::Core::SharedConfigEntry> allowed = AddEntry(2, lower.c_str());
    // One of the four entries is allowed, so whatever the seed, the draw has to end at that one.
    for (int32_t seed = 0; seed < 10; ++seed)
    {
        NuvroEngine::Random::InitState(seed);
        EXPECT_EQ(allowed.Get(), ComputerTeamBuilder::PickOpponentEntry().Get());
    }
}
} // namespace
