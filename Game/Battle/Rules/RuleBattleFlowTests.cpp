// Rule battles from the battle's real start: the driver begins when the opening reaches the
// fight (and only in a rule battle or when the state asks for it), and the pending rule
// battle is let go when the battle manager is destroyed; and one battle per kind played
// from its start to a win.

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Battle/BattleStartTestSupport.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Rules/BattleRuleCatalog.h"
#include "Game/Battle/Rules/BattleRuleDriver.h"
#include "Game/Battle/Rules/BattleRuleState.h"
#include "Game/Battle/Rules/TestRuleEffects.h"
#include "Game/Battle/TestBattlePickup.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/PlayerData.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleRuleDriver;
using Game::Battle::BattleRuleState;
using ScriptRuntime::Ref;

class RuleBattleFlowTest : public BattleStartTest
{
protected:
    void SetUp() override
    {
        BattleStartTest::SetUp();
        BattleRuleState::ResetStatics();
        Game::Battle::BattleRuleCatalog::ResetStatics();
        m_Effects = std::make_unique<Game::Battle::TestRuleEffects>();
    }
    void TearDown() override
    {
        if (Game::Abilities::StatusEffectManager* manager = Game::Abilities::StatusEffectManager::Existing())
            m_Made.push_back(manager->gameObject());
        if (NuvroEngine::Object::op_Implicit(BattleRuleState::Instance.Get()))
            m_Made.push_back(BattleRuleState::Instance->gameObject());
        m_Rule = nullptr;
        BattleStartTest::TearDown();
        Game::Abilities::StatusEffectManager::ResetStatics();
        BattleRuleState::ResetStatics();
        Game::Battle::BattleRuleCatalog::ResetStatics();
        m_Effects.reset();
    }

    // A rule battle of the kind set up as the screens that start one do.
    void SetUpRuleBattle(int32_t kind)
    {
        m_Rule = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::BattleRule>();
        m_Rule->Kind = kind;
        m_Rule->Id = kind;
        BattleRuleState::Active = true;
        BattleRuleState::RuleNumber = kind;
        BattleRuleState::Rule = m_Rule;
        BattleRuleState::Settings = m_Rule->Settings;
        BattleRuleState::Pending = true;
    }

    // Plays the timeline's moments due by the end time, from the battle scene's first frame.
    void Play(std::vector<Moment> timeline, double end) { PlayTimeline(std::move(timeline), end); }
    static bool DriverLive() { return NuvroEngine::Object::op_Implicit(BattleRuleState::Instance.Get()); }

    std::unique_ptr<Game::Battle::TestRuleEffects> m_Effects;
    Ref<Game::Battle::BattleRule> m_Rule;
};

struct BeginCase
{
    int32_t setupKind;
    bool startWithBattle;
    bool begins;
};

class RuleBattleBeginTest : public RuleBattleFlowTest, public testing::WithParamInterface<BeginCase>
{
};

TEST_P(RuleBattleBeginTest, TheRuleBeginsWhenTheOpeningReachesTheFight)
{
    const BeginCase& c = GetParam();
    Build(1, 1);
    UseSetup(c.setupKind);
    SetUpRuleBattle(4);
    BattleRuleState::StartWithBattle = c.startWithBattle;
    Play(Intro(), 5.9);
    EXPECT_FALSE(DriverLive()) << "nothing of the rule before the fight";
    EXPECT_FALSE(m_Battle->IsStarted());

    Play({{0.0, [this] { Cue(BattleManager::kHandOverCue); }}}, 3.0);
    ASSERT_TRUE(m_Battle->IsStarted());
    ASSERT_EQ(c.begins, DriverLive());
    if (c.begins)
    {
        EXPECT_EQ(m_Battle.Get(), BattleRuleState::Instance->Battle.Get());
        EXPECT_EQ(4, BattleRuleState::Instance->Kind);
        EXPECT_EQ(m_Battle->FirstSideActions().Get(), BattleRuleState::Instance->FirstActions.Get());
    }
}

INSTANTIATE_TEST_SUITE_P(SetUps, RuleBattleBeginTest,
                         testing::Values(BeginCase{BattleRuleDriver::kRuleBattleKind, false, true}, BeginCase{0, true, true}, BeginCase{0, false, false}));

TEST_F(RuleBattleFlowTest, TheAdvantageLockHearsTheFightsStart)
{
    // The lock hangs on the start's announcement: begun after it, it would never run.
    Build(1, 1);
    UseSetup(BattleRuleDriver::kRuleBattleKind);
    SetUpRuleBattle(9);
    Play(Intro(), 9.0);
    ASSERT_TRUE(DriverLive());
    EXPECT_NE(nullptr, BattleRuleState::Instance->CountdownRun.Get()) << "the lock's countdown runs";
}

TEST_F(RuleBattleFlowTest, DestroyingTheManagerLetsThePendingRuleBattleGo)
{
    Build(1, 1);
    UseSetup(BattleRuleDriver::kRuleBattleKind);
    SetUpRuleBattle(4);
    Play(Intro(), 7.0);
    ASSERT_TRUE(m_Battle->IsStarted());
    ASSERT_TRUE(BattleRuleState::Pending);

    NuvroEngine::Object::DestroyImmediate(m_Battle->gameObject().Get());

    EXPECT_FALSE(BattleRuleState::Pending);
    EXPECT_TRUE(BattleRuleState::Active) << "only the pending flag goes with the manager";
    EXPECT_EQ(m_Rule.Get(), BattleRuleState::Rule.Get());
    m_Battle = nullptr;
}
// One rule battle per kind from its real start to a win, on a seeded timeline of the
// intro's cues, the sides' ability uses and the second side's knock-out; what the rule
// made of the statuses along the way, the swaps it forced and the result.
struct KindCase
{
    int32_t kind;
    int32_t firstTeam;
    // Statuses the rule asked for, by role, over the whole battle.
    int curses;
    int guards;
    int marks;
    int locks;
    // Mid-fight the first side's roster takes no swaps by hand and the forced swap its
    // ability use made due has been taken (the code-built roster has no cards to swap to).
    bool handSwapsOff;
};

// A battle's moments on the field: an ability use of a side and the second side's knock-out.
class RuleBattlePlayTest : public RuleBattleFlowTest
{
protected:
    void UseAbility(bool firstSide)
    {
        Ref<Game::Battle::ActionManager> side = firstSide ? m_Battle->FirstSideActions() : m_Battle->SecondSideActions();
        Ref<Game::Battle::BattleFigure> figure = firstSide ? m_Battle->FirstFigure() : m_Battle->SecondFigure();
        side->m_AbilityExecuting.Invoke(side, figure != nullptr ? figure->Stats() : nullptr, nullptr);
        // The battle's pause for the ability is over at once.
        m_Battle->Resume();
    }
    std::vector<Moment> KnockOutSecond(double at)
    {
        return {{at, [this] { m_Battle->SecondFigure()->Stats()->SetHealth(0); }},
                {at + 1.0, [this] { m_Battle->SecondFigure()->m_Animator->gameObject()->SetActive(false); }}};
    }
};

class RuleBattleKindTest : public RuleBattlePlayTest, public testing::WithParamInterface<KindCase>
{
};

TEST_P(RuleBattleKindTest, ARuleBattleRunsItsKindToTheWin)
{
    const KindCase& c = GetParam();
    NuvroEngine::Random::InitState(235);
    Build(c.firstTeam, 1);
    UseSetup(BattleRuleDriver::kRuleBattleKind);
    SetUpRuleBattle(c.kind);
    // The first side's element beats the second's: the only pairing the lock acts on.
    m_Battle->m_DefaultFirstTeam->operator[](0)->Definition->Element = 0;
    m_Battle->m_DefaultSecondTeam->operator[](0)->Definition->Element = 1;
    bool rosterTookInput = true;
    bool swapDue = false;
    std::vector<Moment> timeline = Intro();
    timeline.push_back({9.0, [this, &rosterTookInput, &swapDue] {
                            rosterTookInput = m_Battle->m_FirstRoster->AcceptsInput();
                            swapDue = BattleRuleState::Instance != nullptr && BattleRuleState::Instance->FirstSwapPending;
                        }});
    timeline.push_back({7.5, [this] { UseAbility(true); }});
    timeline.push_back({8.5, [this] { UseAbility(false); }});
    for (const Moment& moment : KnockOutSecond(11.0))
        timeline.push_back(moment);
    Play(timeline, 14.0);

    ASSERT_TRUE(BattleManager::LastResult() != nullptr);
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    EXPECT_TRUE(m_Battle->IsOver());
    EXPECT_EQ(c.curses, static_cast<int>(m_Effects->Made("curse").size()));
    EXPECT_EQ(c.guards, static_cast<int>(m_Effects->Made("guard").size()));
    EXPECT_EQ(c.marks, static_cast<int>(m_Effects->Made("mark").size()));
    EXPECT_EQ(c.locks, static_cast<int>(m_Effects->Made("lock").size()));
    EXPECT_EQ(c.handSwapsOff, !rosterTookInput);
    EXPECT_FALSE(swapDue);
    EXPECT_TRUE(BattleRuleState::Pending) << "the scene is not left yet";
}

// Kind 2: a curse for each side at the start, and one more for each side that used an
// ability. Kind 3: a guard for each side. Kind 4: a mark per use. Kind 6: no swaps by hand.
// Kind 8 acts before the battle only. Kind 9: the advantaged first figure is locked.
INSTANTIATE_TEST_SUITE_P(Kinds, RuleBattleKindTest,
                         testing::Values(KindCase{2, 1, 4, 0, 0, 0, false}, KindCase{3, 1, 0, 2, 0, 0, false}, KindCase{4, 1, 0, 0, 2, 0, false},
                                         KindCase{6, 3, 0, 0, 0, 0, true}, KindCase{8, 1, 0, 0, 0, 0, false}, KindCase{9, 1, 0, 0, 0, 1, false}));

// The rules that place things during the fight, from the battle's real start to a win on
// the same timeline: hazards at both figures every interval (kind 0), bonuses for both
// sides (kind 1) or for the lone opponent alone (kind 7) every second from the fight's
// start (about 6 s) until the battle is over, a little after the knock-out at 11 s;
// counted when the fight is half over and once the battle is over, when nothing more comes.
struct SpawnCase
{
    int32_t kind;
    // Hazards made by the fight's middle and over the whole battle, first-side bonuses out
    // and whether second-side bonuses were collected by the middle.
    int hazardsMidFight;
    int hazards;
    int firstBonusesMidFight;
    bool secondBonusesCollected;
};

class RuleBattleSpawnTest : public RuleBattlePlayTest
{
protected:
    void SetUp() override
    {
        RuleBattlePlayTest::SetUp();
        Game::Battle::DropSpawner::ResetStatics();
        Game::Figures::PlayerData::SetInstance(ScriptRuntime::New<Game::Figures::PlayerData>());
    }
    void TearDown() override
    {
        if (Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Existing(); spawner != nullptr)
        {
            for (const GameObjectRef& pickup : *spawner->Pickups.Get())
                m_Made.push_back(pickup);
            m_Made.push_back(spawner->gameObject());
        }
        m_BonusPrefab = nullptr;
        RuleBattlePlayTest::TearDown();
        Game::Battle::DropSpawner::ResetStatics();
        Game::Figures::PlayerData::SetInstance(nullptr);
    }
    void AddBonusPool()
    {
        m_BonusPrefab = Made("BonusPickup");
        m_BonusPrefab->SetActive(false);
        m_BonusPrefab->AddComponent<Game::Battle::TestBattlePickup>();
        Game::Core::ObjectPool::Instance()->CreatePool(m_BonusPrefab, 24);
    }
    // The first side's bonuses out now, and the rewards the second side's have granted.
    std::pair<int, int> Bonuses() const
    {
        std::pair<int, int> counts{0, 0};
        Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Existing();
        if (spawner != nullptr)
            for (const GameObjectRef& pickup : *spawner->Pickups.Get())
                if (Ref<Game::Battle::TestBattlePickup> bonus = pickup->GetComponent<Game::Battle::TestBattlePickup>(); bonus != nullptr && bonus->IsFirstSide())
                    ++counts.first;
        for (const Game::Core::ObjectPool::Pool& pool : Game::Core::ObjectPool::Instance()->m_Pools)
            if (pool.name == "BonusPickup")
                for (const GameObjectRef& pooled : pool.free)
                    counts.second += pooled->GetComponent<Game::Battle::TestBattlePickup>()->m_Rewards;
        return counts;
    }

    GameObjectRef m_BonusPrefab;
};

class RuleBattleSpawnKindTest : public RuleBattleSpawnTest, public testing::WithParamInterface<SpawnCase>
{
};

TEST_P(RuleBattleSpawnKindTest, ARuleBattlePlacesItsKindsThingsUntilTheWin)
{
    const SpawnCase& c = GetParam();
    NuvroEngine::Random::InitState(235);
    Build(1, 1);
    AddBonusPool();
    UseSetup(BattleRuleDriver::kRuleBattleKind);
    SetUpRuleBattle(c.kind);
    m_Rule->Settings->Interval = 1.0f;
    m_Rule->Settings->ValueA = 1.0f;
    std::pair<int, int> midFight;
    int hazardsMidFight = 0;
    std::vector<Moment> timeline = Intro();
    timeline.push_back({9.0, [&] {
                            midFight = Bonuses();
                            hazardsMidFight = static_cast<int>(m_Effects->Made("hazard").size());
                        }});
    for (const Moment& moment : KnockOutSecond(11.0))
        timeline.push_back(moment);
    int hazardsAtTheEnd = 0;
    int firstBonusesAtTheEnd = 0;
    timeline.push_back({11.5, [&] {
                            hazardsAtTheEnd = static_cast<int>(m_Effects->Made("hazard").size());
                            firstBonusesAtTheEnd = Bonuses().first;
                        }});
    Play(timeline, 14.0);

    ASSERT_TRUE(BattleManager::LastResult() != nullptr);
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    EXPECT_EQ(c.hazardsMidFight, hazardsMidFight);
    EXPECT_EQ(c.firstBonusesMidFight, midFight.first);
    EXPECT_EQ(c.secondBonusesCollected, midFight.second > 0);
    // Once the fight is over nothing more comes.
    EXPECT_EQ(c.hazards, hazardsAtTheEnd);
    EXPECT_EQ(c.hazards, static_cast<int>(m_Effects->Made("hazard").size()));
    EXPECT_GE(firstBonusesAtTheEnd, Bonuses().first);
    for (size_t i = 0; i < m_Effects->Made("hazard").size(); ++i)
    {
        // The first figure's hazard burns the second side, then the other way round.
        const bool forSecond = i % 2 == 0;
        EXPECT_EQ((forSecond ? m_Battle->SecondSideActions() : m_Battle->FirstSideActions()).Get(), m_Effects->Made("hazard")[i]->side.Get()) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RuleBattleSpawnKindTest,
                         testing::Values(SpawnCase{0, 6, 12, 0, false}, SpawnCase{1, 0, 0, 3, true}, SpawnCase{7, 0, 0, 0, true}));

// The fuse bomb from the battle's real start: the bomb comes once the fight has started,
// its first fuse of 20 s burns once it sits at its side, and the explosion knocks out the
// figure of the side holding it, which decides the battle; the next fuse is drawn from the
// settings.
TEST_F(RuleBattlePlayTest, TheFuseBombsExplosionDecidesTheBattle)
{
    NuvroEngine::Random::InitState(235);
    Build(1, 1);
    UseSetup(BattleRuleDriver::kRuleBattleKind);
    SetUpRuleBattle(5);
    m_Rule->Settings->ValueA = 5.0f;
    m_Rule->Settings->ValueB = 5.0f;
    GameObjectRef cameraObject = Made("gameCamera");
    cameraObject->AddComponent<NuvroEngine::Camera>();
    cameraObject->AddComponent<Game::Core::GameCamera>();
    const Ref<NuvroEngine::Transform> firstAnchor = Made("firstOverlay")->transform();
    const Ref<NuvroEngine::Transform> secondAnchor = Made("secondOverlay")->transform();
    m_Battle->FirstSideActions()->m_OverlayAnchor = firstAnchor;
    m_Battle->SecondSideActions()->m_OverlayAnchor = secondAnchor;
    GameObjectRef bomb = Made("bombPrefab");
    bomb->AddComponent<Sprite2DToolkit::SpriteComponent>();
    Game::Core::TestResourceTable::AddObject(BattleRuleDriver::kBombPath, bomb);
    Game::Core::TestResourceTable::AddObject(BattleRuleDriver::kExplosionPath, Made("explosionPrefab"));

    bool bombBeforeTheFight = true;
    Ref<NuvroEngine::Transform> holder;
    float fuseLeft = 0.0f;
    bool firstDefeated = false;
    bool secondDefeated = false;
    std::vector<Moment> timeline = Intro();
    timeline.push_back({5.5, [&] { bombBeforeTheFight = BattleRuleState::Instance != nullptr && BattleRuleState::Instance->Bomb != nullptr; }});
    // The knock-out's effect rises from the figure's effect anchor, which the fixture's
    // figures lack.
    timeline.push_back({7.0, [this] {
                            for (const Ref<Game::Battle::BattleFigure>& figure : {m_Battle->FirstFigure(), m_Battle->SecondFigure()})
                                figure->m_EffectAnchor = Made("effectAnchor", figure->gameObject())->transform();
                        }});
    timeline.push_back({17.0, [&] {
                            if (BattleRuleState::Instance == nullptr || BattleRuleState::Instance->Bomb == nullptr)
                                return;
                            holder = BattleRuleState::Instance->Bomb->transform()->parent();
                            fuseLeft = BattleRuleState::Instance->FuseLeft;
                        }});
    // The knocked-out figure's presentation is over a second after the explosion.
    timeline.push_back({29.0, [&] {
                            firstDefeated = m_Battle->FirstFigure()->Stats()->IsDefeated();
                            secondDefeated = m_Battle->SecondFigure()->Stats()->IsDefeated();
                            for (const Ref<Game::Battle::BattleFigure>& figure : {m_Battle->FirstFigure(), m_Battle->SecondFigure()})
                                if (figure->Stats()->IsDefeated())
                                    figure->m_Animator->gameObject()->SetActive(false);
                        }});
    Play(timeline, 32.0);

    EXPECT_FALSE(bombBeforeTheFight);
    ASSERT_TRUE(holder == firstAnchor || holder == secondAnchor);
    // Burning since the bomb settled, about a second and a half into the fight.
    EXPECT_NEAR(10.8f, fuseLeft, 0.5f);
    const bool secondHeldIt = holder == secondAnchor;
    EXPECT_EQ(secondHeldIt, secondDefeated);
    EXPECT_EQ(!secondHeldIt, firstDefeated);
    ASSERT_TRUE(BattleManager::LastResult() != nullptr);
    EXPECT_EQ(secondHeldIt, BattleManager::LastResult()->Won());
    EXPECT_TRUE(m_Battle->IsOver());
    EXPECT_EQ(5.0f, BattleRuleState::Instance->FuseLength);
}
} // namespace
