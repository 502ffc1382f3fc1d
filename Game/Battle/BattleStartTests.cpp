// The battle's start over the code-built scene with the real manager: the teams from the
// set-up, the player's team or the scene's defaults, health by the battle's kind, the
// arena, the warmed pool, the starting figures, side two's player, the side widgets, a
// session battle's mark, the online wait for both players, and an empty team.

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/OpeningStatus.h"
#include "Game/Battle/BattleStartTestSupport.h"
#include "Game/Battle/RecordingFigureTraits.h"
#include "Game/Battle/SidePlayer.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Missions/MissionRecords.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Tower/TowerBattleContext.h"
#include "Game/Tower/TowerRun.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/SceneManager/Bindings/SceneBindings.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using Game::Figures::FigureStats;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

// The lists differ in length, 3 against 5, so a walk bounded by side one's size alone would lose
// records 104 and 105, and one that indexed both sides without a bound would run past record 3.
// One step is enough, since the start builds both sides and raises the intro's first event within
// it.
TEST_F(BattleStartTest, BothTeamsComeFromTheSetUpInSourceOrderAndTheLongerOneSetsTheLoop)
{
    Build();
    // The set-up is made current first and filled afterwards. That works because UseSetup returns
    // the same object it made current, and the battle reads it no sooner than the step below. The
    // teams must be in place before that step.
    Ref<BattleSetup> setup = UseSetup(0);
    setup->m_FirstTeam = Team(3, 1);
    setup->m_SecondTeam = Team(5, 101);
    Step(0.1);

    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), Uids(m_Battle->FirstTeam()));
    EXPECT_EQ((std::vector<int32_t>{101, 102, 103, 104, 105}), Uids(m_Battle->SecondTeam()));
    ASSERT_TRUE(m_Battle->FirstFigure() != nullptr);
    ASSERT_TRUE(m_Battle->SecondFigure() != nullptr);
    // The comparison is by object, not by serial: figures and cameras must hold the set-up's own
    // records, not copies. Other tests here depend on it, as they read health and factors back
    // through the set-up's lists.
    EXPECT_EQ(At(setup->m_FirstTeam, 0).Get(), m_Battle->FirstFigure()->Stats().Get());
    EXPECT_EQ(At(setup->m_SecondTeam, 0).Get(), m_Battle->SecondFigure()->Stats().Get());
    EXPECT_EQ(At(setup->m_FirstTeam, 0).Get(), m_Battle->m_FirstCamera->Stats().Get());
    EXPECT_EQ(At(setup->m_SecondTeam, 0).Get(), m_Battle->m_SecondCamera->Stats().Get());
    const Vector3 firstScale = m_Battle->FirstFigure()->transform()->localScale();
    const Vector3 secondScale = m_Battle->SecondFigure()->transform()->localScale();
    EXPECT_EQ((std::vector<float>{1, 1, 1}), (std::vector<float>{firstScale.x, firstScale.y, firstScale.z}));
    // Side two's figure is mirrored along z instead of being turned, so its scale carries the
    // sign. Side one's scale is checked too, to show that the mirroring stays on one side.
    EXPECT_EQ((std::vector<float>{1, 1, -1}), (std::vector<float>{secondScale.x, secondScale.y, secondScale.z}));
    EXPECT_EQ(1, Starting()) << "the intro follows";
}

// The opening statuses made, with the side and the amount each was made for.
struct OpeningMade
{
    // A bare pointer that takes no ownership. It serves to tell which side was asked for, and it
    // outlasts the scene it came from, so it must not be followed after that scene is torn down.
    Game::Battle::ActionManager* side;
    int32_t amount;
};
std::vector<OpeningMade>& OpeningsMade()
{
    // The list lives as long as the process, because the maker is a plain function with no fixture
    // to write to. Entries therefore carry over from pass to pass until a caller clears them.
    static std::vector<OpeningMade> made;
    return made;
}
Ref<Game::Abilities::StatusEffect> MakeTestOpening(const Ref<Game::Battle::ActionManager>& side, int32_t amount)
{
    OpeningsMade().push_back({side.Get(), amount});
    return ScriptRuntime::New<Game::Abilities::TestStatusEffect>();
}

// Zero and a negative amount both mean no status, so the boundary lies above zero: 0 and -3 must
// not reach the maker at all, while 4 reaches it once and is passed on unchanged.
TEST_F(BattleStartTest, AStartStatusAmountGivesSideOneTheOpeningStatusAndNoneWithout)
{
    for (const int32_t amount : {0, -3, 4})
    {
        SCOPED_TRACE("amount " + std::to_string(amount));
        // The maker has to be in place before the step that runs the start, and the record is
        // emptied here so that the size check counts this pass alone.
        Game::Battle::OpeningStatus::Install(&MakeTestOpening);
        OpeningsMade().clear();
        {
            Build();
            Ref<BattleSetup> setup = UseSetup(0);
            setup->m_FirstTeam = Team(1, 1);
            setup->m_SecondTeam = Team(1, 101);
            setup->m_StartStatusDuration = amount;
            Step(0.1);

            const auto& statuses = m_Battle->m_FirstActions->StatusEffects();
            if (amount > 0)
            {
                ASSERT_EQ(1u, OpeningsMade().size());
                EXPECT_EQ(m_Battle->m_FirstActions.Get(), OpeningsMade()[0].side);
                EXPECT_EQ(4, OpeningsMade()[0].amount);
                ASSERT_EQ(1, statuses->Count());
                // The type check ties the status in side one's list to the installed maker. The
                // count alone would also accept a status from somewhere else.
                EXPECT_NE(nullptr, dynamic_cast<Game::Abilities::TestStatusEffect*>((*statuses.Get())[0].Get()));
            }
            else
            {
                EXPECT_TRUE(OpeningsMade().empty());
                EXPECT_EQ(0, statuses->Count());
            }
            EXPECT_EQ(0, m_Battle->m_SecondActions->StatusEffects()->Count());
            // The status manager can come into being during the battle, outside the objects the
            // test made. It joins m_Made while it can still be found, so that the TearDown below
            // takes it along. Existing gives null when there is none, as can be the case when no
            // status was made.
            if (Game::Abilities::StatusEffectManager* live = Game::Abilities::StatusEffectManager::Existing())
                m_Made.push_back(live->gameObject());
        }
        Game::Battle::OpeningStatus::Install(nullptr);
        // The test framework calls SetUp before the body and TearDown after it, so a pass that
        // tears down by hand must set up again, the last one included. The inner block has closed
        // by now, which drops the local references before the scene goes. The status manager's
        // statics are reset between the two calls, once its object is gone and before a new scene
        // exists.
        TearDown();
        Game::Abilities::StatusEffectManager::ResetStatics();
        SetUp();
    }
}

// The test reads what is left free in the pool after warming. It depends on the start being held
// at the online wait, because a started intro would take copies out for the bench and change the
// counts.
TEST_F(BattleStartTest, AVariantsModelsAreWarmedOnceForTheSideBesideTheCountedFigures)
{
    Build();
    // An online battle whose peer is not ready holds the start before the intro's bench.
    Ref<BattleSetup> setup = UseSetup(3, 2);
    Game::Online::TestOnlineConnectionManager connection;
    Game::Online::TestPlayerSync local;
    Game::Online::TestPlayerSync opponent;
    connection.localSync = &local;
    connection.opponentSync = &opponent;
    setup->m_FirstTeam = Team(2, 1);
    GiveDefinition(At(setup->m_FirstTeam, 1), "Figure1");
    setup->m_SecondTeam = Team(1, 101);
    // Both members of side one share a definition with two variants; side two's variant has
    // its own second-side model.
    auto addVariant = [this](const Ref<FigureStats>& record, const std::string& key, const std::string& first, const std::string& second) {
        // The list is made with the first variant and kept for the next: Blaze creates it for side
        // one's definition and Tide is added to the same list.
        if (record->Definition->Variants == nullptr)
            record->Definition->Variants = ScriptRuntime::New<Game::Figures::FigureDefinition::VariantList>();
        Ref<Game::Figures::FigureVariant> variant = ScriptRuntime::New<Game::Figures::FigureVariant>(Text(key));
        variant->m_BattleModelPath = Text("Battle/Figures/" + first + ".prefab");
        variant->m_SecondSideModelPath = Text(second.empty() ? "" : "Battle/Figures/" + second + ".prefab");
        record->Definition->Variants->Add(variant);
        // The pool is asked by prefab name further down, so each model needs a prefab of its own
        // name in the resources, at the path the variant carries.
        GivePrefab(first);
        if (!second.empty())
            GivePrefab(second);
    };
    addVariant(At(setup->m_FirstTeam, 0), "Blaze", "Costume1", "Costume1Far");
    addVariant(At(setup->m_FirstTeam, 0), "Tide", "Costume2", "");
    // Sharing the object, not an equal copy, is the point: both members now lead to the same two
    // variants, which would be warmed twice if the warming went by member.
    At(setup->m_FirstTeam, 1)->Definition = At(setup->m_FirstTeam, 0)->Definition;
    addVariant(At(setup->m_SecondTeam, 0), "Gale", "Costume3", "Costume3Far");
    Step(0.1);

    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    struct Case
    {
        const char* name;
        size_t free;
    };
    // Figure1 is warmed for two members and one copy is fielded, leaving 1. Costume1 and Costume2
    // stay at 1 although two members lead to them. Costume1Far is 0 because side one does not use
    // second-side models, and Costume3 is 0 because side two has Costume3Far instead. Figure101
    // had a single copy, which is on the field.
    for (const Case& c : {Case{"Figure1", 1}, Case{"Costume1", 1}, Case{"Costume2", 1}, Case{"Costume1Far", 0}, Case{"Costume3Far", 1},
                          Case{"Costume3", 0}, Case{"Figure101", 0}})
        EXPECT_EQ(c.free, pool->FreeObjects(c.name).size()) << c.name;
}

TEST_F(BattleStartTest, EveryFiguresTraitsEnterTheBattleOnItsSideAtTheStartAndLeaveItAtTheEnd)
{
    using Game::Battle::RecordingFigureTraits;
    // The maker must be installed before the records are built, since traits are attached while
    // Build and Team run and not at the start of the battle. Installed any later, it would leave
    // the log empty.
    Game::Figures::FigureTraits::InstallMaker(&RecordingFigureTraits::MakeFor);
    RecordingFigureTraits::Log().clear();
    Build();
    Ref<BattleSetup> setup = UseSetup(0);
    setup->m_FirstTeam = Team(2, 1);
    setup->m_SecondTeam = Team(1, 101);
    // The maker can go before the step because the records already hold their traits. This also
    // shows that the start makes no new ones: it lets the existing ones enter.
    Game::Figures::FigureTraits::InstallMaker(nullptr);
    RecordingFigureTraits::LastBattle() = nullptr;
    Step(0.1);
    // Side one enters whole before side two, benched members included: record 2 is not on the
    // field and still enters. The default teams built earlier are absent, because the set-up's
    // teams replace them.
    EXPECT_EQ((std::vector<std::string>{"enter 1 first", "enter 2 first", "enter 101 second"}), RecordingFigureTraits::Log());
    EXPECT_EQ(m_Battle.Get(), RecordingFigureTraits::LastBattle());
    RecordingFigureTraits::Log().clear();
    // This is the battle manager's own TearDown, not the fixture's. The scene is still standing
    // afterwards, so the log can be read, and the traits leave in the order they entered.
    m_Battle->TearDown();
    EXPECT_EQ((std::vector<std::string>{"leave 1", "leave 2", "leave 101"}), RecordingFigureTraits::Log());
    RecordingFigureTraits::Log().clear();
}

TEST_F(BattleStartTest, TheAbilityObserverIsBoundToTheBattleFromTheStartToTheTearDown)
{
    Build();
    UseSetup(0);
    Step(0.1);
    // A reference of the test's own keeps the observer alive past the battle's TearDown, which
    // empties the battle's field. Without it there would be nothing left on which to check the
    // release.
    Ref<Game::Abilities::AbilityObserver> observer = m_Battle->m_AbilityObserver;
    ASSERT_TRUE(observer != nullptr);
    EXPECT_EQ(static_cast<ScriptRuntime::Object*>(m_Battle.Get()), observer->Battle().Get());
    m_Battle->TearDown();
    EXPECT_FALSE(observer->IsBound()) << "released";
    EXPECT_EQ(nullptr, m_Battle->m_AbilityObserver.Get()) << "and forgotten";
}

TEST_F(BattleStartTest, AHeldMarkerOfSideOneOpensTheAbilitysInformation)
{
    Build();
    UseSetup(0);
    Ref<Game::Abilities::RecordingAbilityBar> first = AddSceneScript<Game::Abilities::RecordingAbilityBar>("firstMarker");
    Ref<Game::Abilities::RecordingAbilityBar> second = AddSceneScript<Game::Abilities::RecordingAbilityBar>("secondMarker");
    // The markers join their sides' lists before the step, so that the start finds them there. A
    // marker added after it would test something else, namely late registration.
    m_FirstActions->m_Markers->Add(first);
    m_SecondActions->m_Markers->Add(second);
    // The fixture's fader has no sprite to dim; the pause itself is what is looked at.
    m_Battle->m_PauseFader = nullptr;
    Step(0.1);

    // Side two goes first, while the information is still closed. In the other order an open panel
    // would hide whether side two's marker had done anything.
    second->m_LongPressed.Invoke(second);
    EXPECT_FALSE(m_Battle->IsInfoOpen()) << "side two's markers open nothing";
    first->m_LongPressed.Invoke(first);
    EXPECT_TRUE(m_Battle->IsInfoOpen());
    m_Battle->CloseAbilityInfo();
    // The time scale belongs to the whole process, not to this scene, so closing has to bring it
    // back to 1 or the pause would reach into later tests.
    EXPECT_FLOAT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

// The choice turns on whether the player's team has members, not on whether a set-up exists: a
// set-up without a first team gives the same result as none. Side two does not look at the
// player's team and keeps the scene's default in all four cases.
TEST_F(BattleStartTest, SideOneFightsWithThePlayersTeamElseTheScenesDefault)
{
    struct Case
    {
        const char* name;
        bool setupWithoutTeam;
        int32_t playerTeamSize;
        bool expectPlayersTeam;
    };
    const Case cases[] = {
        {"no set-up, empty player team", false, 0, false},
        {"set-up without a team, empty player team", true, 0, false},
        {"no set-up, a player team of two", false, 2, true},
        {"set-up without a team, a player team of one", true, 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            Build(2, 1);
            if (c.setupWithoutTeam)
                UseSetup(0);
            // The instance is fetched anew in each pass because SetUp replaces it, so records
            // added in one pass do not reach the next. With a size of 0 the team is an empty list
            // and the loop below adds nothing.
            Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
            BattleSetup::TeamList playerTeam = Team(c.playerTeamSize, 50);
            for (const Ref<FigureStats>& record : *playerTeam.Get())
                player->BattleTeam->Add(record);
            Step(0.1);

            const BattleSetup::TeamList& expected = c.expectPlayersTeam ? playerTeam : m_Battle->m_DefaultFirstTeam;
            EXPECT_EQ(Uids(expected), Uids(m_Battle->FirstTeam()));
            EXPECT_EQ(Uids(m_Battle->m_DefaultSecondTeam), Uids(m_Battle->SecondTeam()));
        }
        TearDown();
        SetUp();
    }
}

// Kind 1 is the one that keeps the old health: 40 + 15 = 55. The other kinds listed refill to 100
// + 15 = 115. The one-hit switch touches side two alone: with it on, kind 3 still gives side one
// 115 while side two drops to 1.
TEST_F(BattleStartTest, HealthAtTheStartFollowsTheKindAndTheOneHitSwitch)
{
    struct Case
    {
        int32_t kind;
        bool oneHealth;
        int32_t firstHealth;
        int32_t secondHealth;
    };
    // Side one's record keeps 40 of 100 with a bonus of 15, which its maximum counts: full
    // is 115, a tower battle carries the 40 over and adds the 15.
    const Case cases[] = {
        {0, false, 115, 100}, {1, false, 55, 100}, {1, true, 55, 1}, {2, false, 115, 100}, {3, true, 115, 1}, {5, false, 115, 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.oneHealth ? ", one-hit" : ""));
        {
            Build();
            Ref<BattleSetup> setup = UseSetup(c.kind);
            setup->m_FirstTeam = Team(1, 1);
            setup->m_SecondTeam = Team(1, 101);
            Ref<FigureStats> first = At(setup->m_FirstTeam, 0);
            first->CurrentHealth = 40;
            first->set_DamageMultiplier(2.0f);
            // Side two comes in damaged so that its result says something: 100 shows a refill, 1
            // shows the switch, and a leftover 30 would show that the start had not touched it.
            // Kind 1 refills side two as well, although it carries side one's health over.
            At(setup->m_SecondTeam, 0)->CurrentHealth = 30;
            setup->m_BonusRecordsA = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureStats>>>();
            // The bonus list holds the same record object as the team, which is how the 15 finds
            // side one's fighter. Side two's record is not in it and gets no bonus.
            setup->m_BonusRecordsA->Add(first);
            setup->m_BonusBlockedA = Game::Figures::kStatHealth;
            setup->m_BonusAmountA = 15;
            m_Tuning->m_OneHealthOpponents = c.oneHealth;
            Step(0.1);

            EXPECT_EQ(c.firstHealth, first->Health());
            EXPECT_EQ(c.secondHealth, At(setup->m_SecondTeam, 0)->Health());
            EXPECT_EQ(1.0f, first->DamageMultiplier()) << "the battle factor starts anew";
        }
        TearDown();
        SetUp();
    }
}

// The reset covers side one's whole team, the benched record included, and stops there. Side two's
// values count as part of the opponent as it was given, so a reset that ran over both teams would
// wipe them and fail the last three checks.
TEST_F(BattleStartTest, SideOnesBattleValuesStartAnewAndSideTwosAreLeftAsTheyCome)
{
    Build();
    Ref<BattleSetup> setup = UseSetup(0);
    setup->m_FirstTeam = Team(2, 1);
    setup->m_SecondTeam = Team(1, 101);
    for (const Ref<FigureStats>& record : {At(setup->m_FirstTeam, 0), At(setup->m_FirstTeam, 1), At(setup->m_SecondTeam, 0)})
    {
        // None of the three values is the one a reset gives (0, 1 and 1), so a value that was left
        // alone can be told from one that was set anew.
        record->SetChargeLevel(3);
        record->SetSpeedFactor(0.5f);
        record->set_DamageMultiplier(2.0f);
    }
    Step(0.1);

    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE("side one's record " + std::to_string(i));
        const Ref<FigureStats> record = At(setup->m_FirstTeam, i);
        EXPECT_EQ(0, record->ChargeLevel());
        EXPECT_EQ(1.0f, record->SpeedFactor());
        EXPECT_EQ(1.0f, record->DamageMultiplier());
    }
    const Ref<FigureStats> opponent = At(setup->m_SecondTeam, 0);
    EXPECT_EQ(3, opponent->ChargeLevel());
    EXPECT_EQ(0.5f, opponent->SpeedFactor());
    EXPECT_EQ(2.0f, opponent->DamageMultiplier());
}

TEST_F(BattleStartTest, TheArenaIsTheOverrideThenTheSetUpsThenTheScenesThenTheFirstOne)
{
    struct Case
    {
        const char* name;
        bool catalog;
        int32_t arenaOverride;
        int32_t setupArena;
        int32_t sceneArena;  // -1 for none
        int32_t expected;    // -1 for none
    };
    // The three sources carry different ids, so the result shows which one won. With no source at
    // all the battle takes arena 4, which stands second in the list built below, so the fallback
    // is not the list's head. Without a catalogue the ids 3 and 5 cannot be looked up, and the
    // scene's own entry stays.
    const Case cases[] = {
        {"the override wins over the set-up", true, 3, 5, 7, 3},
        {"the set-up's arena", true, -1, 5, 7, 5},
        {"both negative keep the scene's", true, -1, -1, 7, 7},
        {"none at all: the first arena", true, -1, -1, -1, 4},
        {"no catalogue: the scene's stays", false, 3, 5, 7, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            Build();
            Ref<Game::Battle::ArenaCatalog> arenas = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::ArenaCatalog>();
            Ref<Game::Battle::ArenaEntry> scene;
            for (int32_t id : {3, 4, 5, 7})
            {
                Ref<Game::Battle::ArenaEntry> entry = ScriptRuntime::New<Game::Battle::ArenaEntry>();
                entry->m_Id = id;
                entry->m_PrefabPath = Text("Arenas/Arena" + std::to_string(id));
                arenas->m_Arenas->Add(entry);
                GameObjectRef stage = Made(("Arena" + std::to_string(id)).c_str());
                // The panel is how the fixture's TearDown finds the placed copy of a stage, since
                // the test holds no reference to what the start places. A stage without it would
                // be left behind after the pass.
                stage->AddComponent<Game::Battle::RecordingPanel>();
                Game::Core::TestResourceTable::AddObject("Arenas/Arena" + std::to_string(id), stage);
                // With a scene arena of -1 no id matches, so the scene's entry stays null and the
                // battle begins without an arena of its own.
                if (id == c.sceneArena)
                    scene = entry;
            }
            m_Tuning->m_Arenas = c.catalog ? arenas : nullptr;
            m_Battle->m_ArenaOverride = c.arenaOverride;
            m_Battle->m_Arena = scene;
            UseSetup(0)->m_ArenaId = c.setupArena;
            Step(0.1);

            ASSERT_TRUE(m_Battle->Arena() != nullptr);
            EXPECT_EQ(c.expected, m_Battle->Arena()->Id());
            // The load count separates choosing from placing: one load of the chosen path with a
            // catalogue, none without, where the scene's entry is kept and its stage is not loaded
            // again.
            EXPECT_EQ(c.catalog ? 1 : 0, Game::Core::TestResourceTable::LoadsOf("Arenas/Arena" + std::to_string(c.expected)))
                << "the chosen arena's stage is placed";
            m_Tuning->m_Arenas = nullptr;
        }
        TearDown();
        SetUp();
    }
}

TEST_F(BattleStartTest, OnceThePlayerOwnsTheArenaKeyAnArenaWithoutChoiceIsDrawnAtRandom)
{
    const int32_t ids[] = {3, 4, 5, 7};
    std::set<int32_t> drawn;
    for (int32_t seed : {1, 2, 3, 4, 5, 6, 7, 8})
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        {
            Build();
            Ref<Game::Battle::ArenaCatalog> arenas = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::ArenaCatalog>();
            for (int32_t id : ids)
            {
                Ref<Game::Battle::ArenaEntry> entry = ScriptRuntime::New<Game::Battle::ArenaEntry>();
                entry->m_Id = id;
                // Nothing is registered at this path, so no stage is placed. The test looks at the
                // choice alone.
                entry->m_PrefabPath = Text("Arenas/Unplaced");
                arenas->m_Arenas->Add(entry);
            }
            m_Tuning->m_Arenas = arenas;
            m_Battle->m_ArenaOverride = -1;
            // The override and the set-up must both be negative, because either one would settle
            // the arena before a draw came into question.
            UseSetup(0)->m_ArenaId = -1;
            Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
            Ref<Game::Missions::CompletedMission> key = ScriptRuntime::New<Game::Missions::CompletedMission>();
            // A completed mission with id 4 is the key. It goes into a fresh player record, so
            // that nothing else the player has done can decide the outcome.
            key->Id = 4;
            Game::Figures::PlayerData::Instance()->CompletedMissions->Add(key);
            NuvroEngine::Random::InitState(seed);
            // The test makes the draw itself and then sets the same seed again, so the start must
            // come to the same number. Range leaves out its upper end, so 0 to 4 gives the indices
            // 0 to 3. Any other draw placed before the arena's in the start, or a different range,
            // would shift the sequence and break this expectation.
            const int32_t expected = ids[NuvroEngine::Random::Range(0, 4)];
            NuvroEngine::Random::InitState(seed);
            Step(0.1);

            ASSERT_TRUE(m_Battle->Arena() != nullptr);
            EXPECT_EQ(expected, m_Battle->Arena()->Id()) << "one draw over the whole catalogue";
            drawn.insert(m_Battle->Arena()->Id());
            m_Tuning->m_Arenas = nullptr;
            Game::Figures::PlayerData::SetInstance(nullptr);
        }
        TearDown();
        SetUp();
    }
    // Matching the predicted draw is not enough if the seeds happen to agree, so at least two
    // different arenas must have turned up over the eight seeds.
    EXPECT_GT(drawn.size(), 1u) << "not always the first arena";
}

TEST_F(BattleStartTest, SideTwosPlayerFollowsTheSetUpsMode)
{
    // A mode of -1 stands for a battle without a set-up, which must ask for mode 0. The whole list
    // is compared, so a second request in the same start would fail too.
    for (int32_t mode : {-1, 0, 1})
    {
        SCOPED_TRACE("mode " + std::to_string(mode));
        {
            Build();
            if (mode >= 0)
                UseSetup(0, mode);
            Step(0.1);
            EXPECT_EQ(std::vector<int32_t>{mode < 0 ? 0 : mode}, BattleStartTestSupport::SidePlayerModes()) << "no set-up plays the computer";
            // The action managers and the rosters are of different classes, so they are held as
            // plain components to go through one loop.
            for (const Ref<NuvroEngine::Component>& hidden : {Ref<NuvroEngine::Component>(m_FirstActions), Ref<NuvroEngine::Component>(m_SecondActions),
                                                              Ref<NuvroEngine::Component>(m_FirstRoster), Ref<NuvroEngine::Component>(m_SecondRoster)})
                EXPECT_FALSE(ActiveSelf(hidden)) << "the intro reveals the side widgets";
        }
        TearDown();
        SetUp();
    }
}

// The label column doubles as the mark of a session battle: kinds 3, 4 and 5 show the label, mark
// the match session and write the profile. The widgets split that group, as kind 4 goes without
// them and is the one that shows the set-up's name.
TEST_F(BattleStartTest, TheNameLabelAndTheSessionWidgetsShowByKind)
{
    struct Case
    {
        int32_t kind;
        bool label;
        bool widgets;
        const char* text;
    };
    const Case cases[] = {
        {0, false, false, ""}, {1, false, false, ""}, {2, false, false, ""}, {3, true, true, ""}, {4, true, false, "Rival"}, {5, true, true, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        {
            Game::Figures::TestSaveSystem saves;
            Build();
            // Grey beforehand, so that white afterwards can be put down to the start. It is
            // expected for the hidden label as well.
            m_Label->set_color(NuvroEngine::Color{0.5f, 0.5f, 0.5f, 1.0f});
            UseSetup(c.kind)->m_OpponentName = Text("Rival");
            Game::Online::TestMatchSession session;
            Game::Figures::PlayerData::Instance();
            // Writes made while the scene was built do not count. The list is emptied right before
            // the step, so the count below belongs to the start, and it must be exactly one for a
            // session battle.
            saves.stringWrites.clear();
            Step(0.1);

            EXPECT_EQ(c.label, ActiveSelf(m_Label));
            EXPECT_EQ(1.0f, m_Label->color().r) << "white";
            EXPECT_EQ(c.widgets, ActiveSelf(m_Battle->m_SessionWidgetA));
            EXPECT_EQ(c.widgets, ActiveSelf(m_Battle->m_SessionWidgetB));
            EXPECT_EQ(c.text, m_Label->Recorded().text);
            EXPECT_EQ(c.label, session.OnlineBattleInProgress) << "a session battle marks the match session";
            EXPECT_EQ(c.label ? c.kind : 0, session.InProgressBattleKind);
            const auto profileWrites = std::count_if(saves.stringWrites.begin(), saves.stringWrites.end(), [](const auto& write) {
                return write.key == Game::Figures::SaveSystem::kPlayerRecordKey;
            });
            EXPECT_EQ(c.label ? 1 : 0, profileWrites) << "a session battle writes the player's profile record";
        }
        TearDown();
        SetUp();
    }
}

TEST_F(BattleStartTest, AnOnlineBattleWarmsThePoolThenWaitsForBothPlayersBeforeTheIntro)
{
    Build();
    Ref<BattleSetup> setup = UseSetup(3, 2);
    setup->m_FirstTeam = Team(3, 1);
    // Record 2 gets a definition object of its own with record 1's name and prefab path. The count
    // of 2 for Figure1 thus goes by prefab and not by definition object. The free copies are then
    // 2 - 1 = 1 for Figure1, 1 for Figure3, whose owner is on the bench, and 1 - 1 = 0 for
    // Figure101.
    GiveDefinition(At(setup->m_FirstTeam, 1), "Figure1");
    setup->m_SecondTeam = Team(1, 101);
    Game::Online::TestOnlineConnectionManager connection;
    Game::Online::TestPlayerSync local;
    Game::Online::TestPlayerSync opponent;
    opponent.owner = "Peer";
    connection.localSync = &local;
    connection.opponentSync = &opponent;
    // One ready player must not be enough. The other side's flag is the one thing changed later,
    // so the intro's beginning can be put down to it.
    local.ready = true;
    Step(0.1);

    EXPECT_EQ(std::vector<int32_t>{1}, connection.startNotices);
    EXPECT_EQ("Peer", m_Label->Recorded().text);
    EXPECT_EQ(std::vector<int32_t>{2}, BattleStartTestSupport::SidePlayerModes());
    // Two members of one definition warm two copies: one is side one's figure.
    Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance();
    EXPECT_EQ(1u, pool->FreeObjects("Figure1").size());
    EXPECT_EQ(1u, pool->FreeObjects("Figure3").size());
    EXPECT_EQ(0u, pool->FreeObjects("Figure101").size());
    // Three more frames pass with one side ready. A wait that gave up after a frame or two would
    // show here.
    for (int i = 0; i < 3; ++i)
        Step(0.1);
    EXPECT_EQ(0, Starting()) << "the opponent is not ready";

    opponent.ready = true;
    Step(0.1);
    EXPECT_EQ(1, Starting());
    // The whole list is compared: one notice, sent by the time the intro has begun, and no repeats
    // from the frames spent waiting.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 0}}), connection.notifiedStates);
}

TEST_F(BattleStartTest, AnOnlineBattleWithoutASyncObjectIsALostConnection)
{
    for (bool withConnection : {false, true})
    {
        SCOPED_TRACE(withConnection ? "no opponent object" : "no connection manager");
        {
            Build();
            UseSetup(3, 2);
            // Whether a manager exists is the case under test, so it is made on demand: the first
            // pass has none, the second has one that knows the local player and no opponent.
            std::unique_ptr<Game::Online::TestOnlineConnectionManager> connection;
            Game::Online::TestPlayerSync local;
            if (withConnection)
            {
                connection = std::make_unique<Game::Online::TestOnlineConnectionManager>();
                connection->localSync = &local;
            }
            Step(0.1);
            Step(0.1);
            EXPECT_EQ(BattleManager::kAbsentOpponentColour.r, m_Label->color().r);
            EXPECT_EQ(0, Starting());
            // The manager points at the local sync object, which is declared after it and would be
            // destroyed first at the end of the block. Letting the manager go here keeps it from
            // outliving what it points at.
            connection.reset();
        }
        TearDown();
        SetUp();
    }
}

// An empty list in the set-up is not enough to leave a side without a team, since the start falls
// back on the scene's default. The default is therefore cleared too, and the player's own team is
// empty from SetUp.
TEST_F(BattleStartTest, AnEmptyTeamEndsTheStartWithAnErrorNamingTheSide)
{
    for (bool firstEmpty : {true, false})
    {
        SCOPED_TRACE(firstEmpty ? "side one" : "side two");
        {
            Build();
            Ref<BattleSetup> setup = UseSetup(0);
            setup->m_FirstTeam = Team(firstEmpty ? 0 : 1, 1);
            setup->m_SecondTeam = Team(firstEmpty ? 1 : 0, 101);
            (firstEmpty ? m_Battle->m_DefaultFirstTeam : m_Battle->m_DefaultSecondTeam)->Clear();
            // The capture has to exist before the step, as the error is logged during it.
            LogCapture log;
            Step(0.1);
            EXPECT_TRUE(log.Contains(firstEmpty ? BattleManager::kEmptyFirstTeamText : BattleManager::kEmptySecondTeamText));
            // Side one's figure is missing even when side two is the empty one: both teams are
            // checked before any figure is put on the field, so a failed start leaves no
            // half-built battle.
            EXPECT_TRUE(m_Battle->FirstFigure() == nullptr);
            EXPECT_EQ(0, Starting());
        }
        TearDown();
        SetUp();
    }
}
// The battle scene opened as the process's first scene.
class BattleDirectStartTest : public BattleStartTest
{
protected:
    // The engine's first frame is already counted before the loop's first step, so the start
    // runs by hand before it, on the manager without its engine start.
    BattleDirectStartTest() { m_OpenedFirst = true; }
    void SetUp() override
    {
        BattleStartTest::SetUp();
        // This must follow the base SetUp, which sets the flag to false. The constructor's flag
        // works the other way round: the base SetUp reads it to skip its first step, so it has to
        // be set before SetUp runs.
        m_ArrangeByHand = true;
    }
};

TEST_F(BattleDirectStartTest, TheScenesTestValuesMakeThePlainSetUpOrATowerOne)
{
    struct Case
    {
        int32_t towerFloor;
        int32_t kind;
    };
    // Floor 10 asks for no tower and gives the plain kind 0, while floor 7 gives kind 2 and is
    // carried into the tower's context. The mode comes from the scene's test mode in both cases.
    for (const Case& c : {Case{10, 0}, Case{7, 2}})
    {
        SCOPED_TRACE("test floor " + std::to_string(c.towerFloor));
        {
            Build();
            m_Battle->m_TestMode = 1;
            m_Battle->m_TestFirstAccessory = -1;
            m_Battle->m_TestSecondAccessory = -1;
            m_Battle->m_TestTowerFloor = c.towerFloor;
            m_Battle->m_DefaultFirstTeam = Team(1, 1);
            m_Battle->m_DefaultSecondTeam = Team(1, 101);
            // The scene's test values count on the first frame alone, so a step taken anywhere
            // before this line would make the test look at an ordinary start.
            ASSERT_EQ(1, NuvroEngine::Time::frameCount());
            // The qualified name calls the manager's own Start even if the object's class
            // overrides it. The coroutine runs up to its first wait within this call, so all that
            // is checked below must happen before that wait, and no step is taken.
            m_Battle->StartCoroutine(m_Battle->BattleManager::Start());

            Ref<BattleSetup> setup = BattleManager::CurrentSetup();
            ASSERT_TRUE(setup != nullptr);
            EXPECT_EQ(c.kind, setup->m_Kind);
            EXPECT_EQ(1, setup->m_Mode);
            EXPECT_EQ(std::vector<int32_t>{1}, BattleStartTestSupport::SidePlayerModes());
            EXPECT_EQ(c.kind == 2, Game::Tower::TowerBattleContext::IsRunning());
            EXPECT_EQ(c.kind == 2, Game::Tower::TowerBattleContext::DirectorEnabled());
            EXPECT_EQ(c.kind == 2 ? 7 : 0, Game::Tower::TowerBattleContext::Floor());
        }
        TearDown();
        SetUp();
    }
}

// Ten floors, the top one first; the second from the top is of entry kind 6.
Ref<Game::Tower::TowerDefinition> TenFloorTower()
{
    Ref<Game::Tower::TowerDefinition> tower = NuvroEngine::ScriptableObject::CreateInstance<Game::Tower::TowerDefinition>();
    tower->Floors = ScriptRuntime::New<Game::Tower::TowerDefinition::FloorList>();
    for (int32_t i = 0; i < 10; ++i)
    {
        Ref<Game::Tower::TowerFloor> floor = ScriptRuntime::New<Game::Tower::TowerFloor>();
        floor->Type = i == 1 ? 6 : 0;
        tower->Floors->Add(floor);
    }
    return tower;
}

TEST_F(BattleDirectStartTest, ATowerTestFloorTakesItsEntryFromTheTowerThatIsSet)
{
    // Floor 7 as the tower run counts (8 floors cleared) is the second from the top.
    struct Case
    {
        const char* name;
        bool withTower;
        int32_t floor;
        int32_t expectedIndex;
    };
    // The list runs from the top down while the run counts from the bottom, so with ten floors the
    // index is 10 - 1 - (floor + 1). Floor 7 gives 1, floor -1 gives 9, the last entry, and floor
    // 9 gives -1, which is no entry.
    for (const Case& c : {Case{"floor 7", true, 7, 1}, Case{"the bottom floor", true, -1, 9}, Case{"past the top", true, 9, -1},
                          Case{"no tower set", false, 7, -1}})
    {
        SCOPED_TRACE(c.name);
        {
            Build();
            Ref<Game::Tower::TowerDefinition> tower = TenFloorTower();
            if (c.withTower)
                Game::Tower::TowerRun::SetTower(tower);
            m_Battle->m_TestTowerFloor = c.floor;
            m_Battle->m_DefaultFirstTeam = Team(1, 1);
            m_Battle->m_DefaultSecondTeam = Team(1, 101);
            ASSERT_EQ(1, NuvroEngine::Time::frameCount());
            m_Battle->StartCoroutine(m_Battle->BattleManager::Start());

            ASSERT_TRUE(BattleManager::CurrentSetup() != nullptr);
            // The kind is that of a tower battle in all four cases: a floor past the top, or no
            // tower at all, leaves the entry empty but does not turn the battle into a plain one.
            EXPECT_EQ(2, BattleManager::CurrentSetup()->m_Kind);
            if (c.expectedIndex >= 0)
            {
                EXPECT_EQ((*tower->Floors.Get())[c.expectedIndex].Get(), Game::Tower::TowerFloor::Current().Get());
                EXPECT_EQ(c.expectedIndex == 1 ? 6 : 0, Game::Tower::TowerBattleContext::CurrentEntryKind());
                EXPECT_EQ(Game::Tower::TowerBattleContext::kFirstStep, Game::Tower::TowerBattleContext::CurrentStep());
            }
            else
            {
                EXPECT_EQ(nullptr, Game::Tower::TowerFloor::Current().Get());
                EXPECT_EQ(0, Game::Tower::TowerBattleContext::CurrentEntryKind());
                EXPECT_EQ(Game::Tower::TowerBattleContext::kNoStep, Game::Tower::TowerBattleContext::CurrentStep());
            }
            // The tower, the current floor and the context are static and outlast the scene. Left
            // as they are, the tower of an earlier pass would still be set in the last case, which
            // needs none.
            Game::Tower::TowerRun::ResetStatics();
            Game::Tower::TowerFloor::SetCurrent(nullptr);
            Game::Tower::TowerBattleContext::ResetStatics();
        }
        TearDown();
        SetUp();
    }
}
} // namespace
