// The guard lesson on a code-built battle scene: the part waits for a running, unpaused
// battle and then guards the player's figure and sends coin drops always; the hit filter
// over health and hit size; the opponent held back while the last standing figure is in
// danger; figures entering later guarded, leaving ones not; and the battle's result
// removing every filter, so that the records fight unshielded in later battles.

#include "Game/Story/Tutorial/BattleGuardLesson.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleSceneTestSupport.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Players/BattlePlayer.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/Figures/DamageInfo.h"
#include "Game/Figures/FigureRecords.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Battle::BattlePlayer;
using Game::Battle::DamageInfo;
using Game::Battle::DropSpawner;
using Game::Figures::FigureStats;
using Game::Story::BattleGuardLesson;
using ScriptRuntime::Ref;

ScriptRuntime::Object* NoResource(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return nullptr;
}

class BattleGuardLessonTest : public BattleSceneTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Story.dll");
        BattleSceneTest::SetUp();
        RegisterRandomInternalCalls();
        RegisterScriptableObjectInternalCalls();
        // The hit popups find no resource: the scene shows no hits.
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::Load", &NoResource);
        DropSpawner::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
    }
    void TearDown() override
    {
        if (m_Lesson != nullptr)
            m_Lesson->OnBattleEnded();
        if (Ref<DropSpawner> spawner = DropSpawner::Existing(); spawner != nullptr)
            NuvroEngine::Object::DestroyImmediate(spawner->gameObject().Get());
        DropSpawner::ResetStatics();
        Game::Core::TypeKeyedRegistry::ResetStatics();
        m_Opponent = nullptr;
        if (m_Lesson != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Lesson.Get(), true);
        m_Lesson = nullptr;
        BattleSceneTest::TearDown();
    }

    // A running battle with every record at 100 of 100 health, the computer opponent on
    // the second side and the lesson's part run to its end.
    void StartGuardedBattle(int32_t firstTeamSize = 1, int32_t secondTeamSize = 1)
    {
        BuildBattleScene(firstTeamSize, secondTeamSize);
        FillHealth();
        m_Opponent = m_SecondActions->gameObject()->AddComponent<BattlePlayer>();
        m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<BattleGuardLesson>();
        m_Battle->m_IsStarted = true;
        m_Battle->StartCoroutine(m_Lesson->RunPart(0));
        m_Loop.Frame();
        DetachFieldViews();
    }
    void FillHealth()
    {
        for (const auto* team : {&m_Battle->m_FirstTeam, &m_Battle->m_SecondTeam})
            for (const Ref<FigureStats>& record : *team->Get())
            {
                (*record->Stats.Get())[Game::Figures::kStatHealth] = kFullHealth;
                ASSERT_EQ(kFullHealth, record->ComputeTotal());
            }
    }
    // The field figures' hit reactions need the whole scene (sounds, popups): the records
    // take their hits without them.
    void DetachFieldViews()
    {
        for (const Ref<Game::Battle::BattleFigure>& figure : {m_Battle->m_FirstFigure, m_Battle->m_SecondFigure})
            figure->Stats()->remove_DamageTaken(FigureStats::DamageHandler(figure, &Game::Battle::BattleFigure::OnDamaged));
    }

    static Ref<FigureStats> Record(const Game::Battle::BattleSetup::TeamList& team, int32_t index) { return (*team.Get())[index]; }
    Ref<FigureStats> Player(int32_t index = 0) const { return Record(m_Battle->m_FirstTeam, index); }
    Ref<FigureStats> Opponent(int32_t index = 0) const { return Record(m_Battle->m_SecondTeam, index); }

    static void Hit(const Ref<FigureStats>& target, int32_t amount, int32_t critical = 0, int32_t type = 0)
    {
        Ref<DamageInfo> info = ScriptRuntime::New<DamageInfo>(amount, type, DamageInfo::kNoType, Ref<FigureStats>(), target);
        info->criticalBonus = critical;
        target->TakeDamage(info);
    }

    // Installed for as long as the test lives.
    Game::Battle::TestBattleTuning m_Tuning;
    Ref<BattleGuardLesson> m_Lesson;
    Ref<BattlePlayer> m_Opponent;
};

TEST_F(BattleGuardLessonTest, ThePartWaitsForARunningUnpausedBattleThenGuardsThePlayerAndAlwaysDropsCoins)
{
    BuildBattleScene();
    FillHealth();
    m_Lesson = NuvroEngine::ScriptableObject::CreateInstance<BattleGuardLesson>();
    EXPECT_TRUE(m_Lesson->CanStart());
    ASSERT_EQ(1, m_Lesson->Parts->Length());
    m_Battle->m_IsPaused = true;
    m_Battle->m_IsStarted = true;
    Ref<NuvroEngine::Coroutine> run = m_Battle->StartCoroutine(m_Lesson->RunPart(0));
    m_Loop.Frame();
    EXPECT_EQ(0, m_Lesson->GuardedCount()) << "nothing is installed while the battle is paused";

    m_Battle->m_IsPaused = false;
    m_Loop.Frame();
    EXPECT_EQ(1, m_Lesson->GuardedCount());
    EXPECT_FLOAT_EQ(1.0f, DropSpawner::Instance()->CoinChance());
    DetachFieldViews();
    Hit(Player(), 500);
    EXPECT_EQ(kFullHealth, Player()->Health()) << "the player's active figure cannot be knocked out";
    Hit(Opponent(), 30);
    EXPECT_EQ(kFullHealth - 30, Opponent()->Health()) << "the opponent's active figure is not guarded until it enters again";
}

TEST_F(BattleGuardLessonTest, AGuardedFigureTakesNoHitThatReachesItsHealthNorAnyHitWhileInDanger)
{
    struct Case
    {
        int32_t health;
        int32_t amount;
        int32_t critical;
        int32_t type;
        int32_t after;
    };
    const Case cases[] = {
        {15, 10, 0, 0, 15},  // in danger: not even a small hit lands
        {20, 1, 0, 0, 20},   // exactly a fifth is danger
        {25, 30, 0, 0, 25},  // lethal above a fifth
        {25, 10, 10, 5, 25}, // lethal only with the critical and type parts counted
        {30, 30, 0, 0, 30},  // a hit equal to the health would knock it out
        {50, 10, 0, 0, 40},  // safe: applied in full
        {21, 20, 0, 0, 1},   // ends in danger but not out: applied
    };
    StartGuardedBattle();
    for (const Case& c : cases)
    {
        Player()->CurrentHealth = c.health;
        Hit(Player(), c.amount, c.critical, c.type);
        EXPECT_EQ(c.after, Player()->Health()) << "health " << c.health << ", hit " << c.amount << "+" << c.critical << "+" << c.type;
    }
}

TEST_F(BattleGuardLessonTest, TheOpponentWaitsWhileThePlayersLastStandingFigureIsInDanger)
{
    StartGuardedBattle(2);
    ASSERT_TRUE(m_Opponent->DecisionsEnabled());
    Player()->SetHealth(15);
    EXPECT_TRUE(m_Opponent->DecisionsEnabled()) << "a second figure still stands";

    Player(1)->CurrentHealth = 0;
    Player()->SetHealth(20);
    EXPECT_FALSE(m_Opponent->DecisionsEnabled()) << "the last standing figure at a fifth of its health";
    Player()->SetHealth(18);
    EXPECT_FALSE(m_Opponent->DecisionsEnabled());
    Player()->SetHealth(60);
    EXPECT_TRUE(m_Opponent->DecisionsEnabled()) << "the next change out of danger lets it act again";
}

TEST_F(BattleGuardLessonTest, FiguresEnteringLaterAreGuardedLeavingOnesAndTheBattlesResultRemoveEveryFilter)
{
    StartGuardedBattle(2, 2);
    m_Battle->RaiseFigureEntered(Opponent(1));
    m_Battle->RaiseFigureEntered(Player(1));
    m_Battle->RaiseFigureEntered(Player(1));
    EXPECT_EQ(3, m_Lesson->GuardedCount()) << "a figure entering twice is guarded once";
    Opponent(1)->CurrentHealth = 15;
    Hit(Opponent(1), 10);
    EXPECT_EQ(15, Opponent(1)->Health()) << "a figure of either side entering later is guarded";

    m_Battle->RaiseFigureLeft(Player(1));
    Player(1)->CurrentHealth = 15;
    Hit(Player(1), 10);
    EXPECT_EQ(5, Player(1)->Health()) << "a figure that left is no longer guarded";

    m_Battle->m_ResultPublished.Invoke();
    EXPECT_EQ(0, m_Lesson->GuardedCount());
    for (const Ref<FigureStats>& record : {Player(), Opponent(1)})
    {
        record->CurrentHealth = 15;
        Hit(record, 10);
        EXPECT_EQ(5, record->Health()) << "the records keep no filter after the battle";
    }
    m_Battle->RaiseFigureEntered(Opponent());
    EXPECT_EQ(0, m_Lesson->GuardedCount()) << "the battle's events no longer reach the lesson";
}
} // namespace
