// An online battle's uses on both sides, over a connection whose peer answers a few frames
// after each message: the deciding first side's charge and execution each wait for the
// peer's answer, a refused start ends the use before its charge and a refused completion
// is tried again; the second side charges when the peer says so and completes when the
// peer's charge is done; both sides step by the shared clock and draw their behaviours'
// numbers from the seed of the peer's answer, the fizzle of a use among them. A sustain is decided by the first side alone,
// each tick and its end once the peer confirms it.

#include "Game/Battle/ActionManager.h"

#include <gtest/gtest.h>

#include "Game/Battle/ActionMarkerTestSupport.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Battle/TestSidePlayer.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Battle/TestActionBehaviour.h"
#include "Game/Battle/TestSustainedBehaviour.h"
#include "Game/Online/TestOnlineSession.h"

namespace
{
using Game::Battle::ActionManager;

// The first side is driven through UseAbility and its messages land in m_Connection, whose answers
// come back by Tick. The second side has no answers of its own, so the tests tell it by hand what
// its peer would say, with calls such as MarkRemoteCharging or SustainTick.
class ActionOnlineTest : public ActionMarkerTest
{
protected:
    void SetUp() override
    {
        ActionMarkerTest::SetUp();
        SetUpFirstSideMarker(41);
        m_Ability->m_CastTime = 0.5f;
        m_Manager->add_ActionStarted(ActionManager::ManagerEvent::Handler(m_Events, &Game::Battle::RecordingBattleEvents::OnStarted));
        SetUpSecondSideMarker(41);
        m_SecondAbility->m_CastTime = 0.5f;
        // The sides' own fill would refill the meters between the use's steps.
        m_Manager->set_enabled(false);
        m_Second->set_enabled(false);
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>();
        setup->m_Mode = 2;
        Game::Battle::BattleManager::SetCurrentSetup(setup);
        // A frame of the shared clock is 17 ms, whatever the engine's frame.
        m_Connection.serverTime = 17;
        // An answer arrives on the third Tick after its message, so the tests look after two
        // frames to see the wait and after one more to see the result.
        m_Connection.answerAfterFrames = 3;
        Step(0.05);
    }
    void TearDown() override
    {
        // The factory, the recorded draws and powers and the current setup are static and outlive
        // the fixture. Left in place they would reach the next test, where counts such as one draw
        // after the first use assume empty lists.
        Game::Battle::ActionBehaviour::InstallFactory(nullptr);
        Game::Battle::TestActionBehaviour::Draws().clear();
        Game::Battle::TestActionBehaviour::Powers().clear();
        Game::Battle::BattleManager::SetCurrentSetup(nullptr);
        NuvroEngine::Object::DestroyImmediate(m_Ability.Get(), true);
        ActionMarkerTest::TearDown();
    }
    // Frames of the battle, the peer answering before each.
    void Frames(int count)
    {
        for (int frame = 0; frame < count; ++frame)
        {
            // The answer comes before the step, so a charge accepted in this frame also takes its
            // first step in it. The frame counts of the tests rest on this order.
            m_Connection.Tick();
            Step(1.0 / 60.0);
        }
    }
    // The last use played out and the battle's pause for it over, with full meters and
    // clear logs.
    void AfterUse()
    {
        // 90 frames are about 1.5 s, long enough for a use to play out. The logs are cleared only
        // after that, so late events are dropped too. The messages in m_Connection stay, and a
        // test that counts them anew has to clear them itself.
        Frames(90);
        m_Battle->Resume();
        m_Events->m_Log.clear();
        m_SecondEvents->m_Log.clear();
        m_Manager->SetMeterFraction(1.0f);
        m_Second->SetMeterFraction(1.0f);
    }
    // The charging flag of each use message in the order sent: 1 asks to start a charge, 0 asks to
    // execute, either at the end of a charge or at once for an instant use.
    std::vector<int32_t> SentCharging() const
    {
        std::vector<int32_t> charging;
        for (const auto& use : m_Connection.abilityUses)
            charging.push_back(use.charging);
        return charging;
    }

    // gtest builds a new fixture for each test, so recorded messages and scripted answers don't
    // carry over between tests.
    Game::Online::TestOnlineConnectionManager m_Connection;
};

TEST_F(ActionOnlineTest, TheDecidingSidesChargeAndExecutionEachWaitForThePeer)
{
    // Until the answer comes the use is only a request: the message is out and the battle paused,
    // but the manager is not acting and no listener has heard of it.
    m_Manager->UseAbility(m_Marker);
    EXPECT_TRUE(m_Battle->IsPaused()) << "the battle holds for the peer's answer";
    EXPECT_FALSE(m_Manager->IsActing());
    EXPECT_EQ(std::vector<int32_t>{1}, SentCharging());
    EXPECT_EQ(41, m_Connection.abilityUses[0].abilityId);
    EXPECT_EQ(1.0f, m_Connection.abilityUses[0].meterFraction);
    Frames(2);
    EXPECT_TRUE(m_Events->m_Log.empty());
    Frames(1);
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log);
    EXPECT_FALSE(m_Battle->IsPaused());

    // 102 units over 0.5 s on 17 ms steps of the shared clock: 30 steps, the first in
    // the frame of the answer.
    Frames(28);
    EXPECT_EQ(std::vector<int32_t>{1}, SentCharging());
    // 204 is the charge's speed, 102 units in 0.5 s. With the step in the answer's frame this
    // makes 29 steps, 0.493 s or about 100.6 units, just short of full.
    EXPECT_NEAR(29 * 0.017f * 204.0f, m_Manager->ChargeWidth(), 0.01f) << "the charge steps by the shared clock";
    // The thirtieth step brings the charge to 0.51 s, past the cast time, and the same frame sends
    // the completion.
    Frames(1);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), SentCharging()) << "the completion is confirmed";
    Frames(2);
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log);
    EXPECT_TRUE(m_Manager->IsActing());
    Frames(1);
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_Events->m_Log);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 5}}), m_Connection.notifiedStates);
    EXPECT_EQ(2u, m_Connection.abilityUses.size()) << "a charged use sends nothing more before it executes";
}

TEST_F(ActionOnlineTest, ARefusedStartEndsBeforeTheChargeAndARefusedCompletionIsTriedAgain)
{
    // Answers are taken in order, one for each message. With no list set, as in the test above,
    // the peer accepts.
    m_Connection.useAnswers = {false};
    m_Manager->UseAbility(m_Marker);
    Frames(10);
    EXPECT_TRUE(m_Events->m_Log.empty());
    EXPECT_FALSE(m_Manager->IsActing());
    EXPECT_FALSE(m_Battle->IsPaused());
    // A refused start costs nothing: the meter is still full.
    EXPECT_EQ(1.0f, m_Manager->MeterFraction());
    AfterUse();

    // The refused start's message is still recorded and would otherwise lead the list compared
    // below, giving 1, 1, 0.
    m_Connection.abilityUses.clear();
    // In order: the start is accepted, the first completion refused, the second accepted.
    m_Connection.useAnswers = {true, false, true};
    m_Manager->UseAbility(m_Marker);
    // The third frame brings the answer and the first step, and 29 more make the 30 steps after
    // which the completion goes out.
    Frames(3 + 29);
    EXPECT_EQ((std::vector<int32_t>{1, 0}), SentCharging());
    Frames(3);
    EXPECT_EQ(std::vector<std::string>{"started"}, m_Events->m_Log) << "refused: the charge goes on";
    EXPECT_TRUE(m_Manager->IsActing());
    // The refusal came in the last of the three frames before. The new request leaves in the frame
    // after it, without charging from the start again.
    Frames(1);
    EXPECT_EQ((std::vector<int32_t>{1, 0, 0}), SentCharging()) << "tried again the next frame";
    Frames(3);
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_Events->m_Log);
}

TEST_F(ActionOnlineTest, AnInstantUseWaitsPausedForThePeerAndARefusalOrNoConnectionResumesTheBattle)
{
    // Without a cast time there is no charge to confirm, so a single message with charging 0 goes
    // out, and the log gets the ability without a "started" before it.
    m_Ability->m_CastTime = 0.0f;
    m_Manager->UseAbility(m_Marker);
    EXPECT_TRUE(m_Battle->IsPaused());
    EXPECT_EQ(std::vector<int32_t>{0}, SentCharging());
    EXPECT_TRUE(m_Events->m_Log.empty());
    Frames(3);
    EXPECT_EQ(std::vector<std::string>{"ability 41"}, m_Events->m_Log);
    AfterUse();

    struct Case
    {
        const char* name;
        bool hasSync;
        bool accept;
        bool sharedWaiting;
        bool pausedAfter;
    };
    // The case without a request has accept set to true, so an empty log there can come only from
    // the missing sync and not from a refusal. In the last case the refusal must not resume a
    // battle that is still held for a waiting player.
    const Case cases[] = {
        {"refused", true, false, false, false},
        {"no request", false, true, false, false},
        {"refused while a player waits", true, false, true, true},
    };
    for (const Case& c : cases)
    {
        m_Connection.hasSync = c.hasSync;
        // Replaced on each pass, so an answer that the case without a request never used can't
        // reach the next one.
        m_Connection.useAnswers = {c.accept};
        m_Connection.sharedWaiting = c.sharedWaiting;
        m_Manager->UseAbility(m_Marker);
        Frames(5);
        EXPECT_TRUE(m_Events->m_Log.empty()) << c.name;
        EXPECT_EQ(c.pausedAfter, m_Battle->IsPaused()) << c.name;
        AfterUse();
    }
}

TEST_F(ActionOnlineTest, ARefusedInstantUseOfAKnockedOutFigureHandsItsKnockOutToTheBattle)
{
    m_Ability->m_CastTime = 0.0f;
    // A living team mate, so that the knock-out has a figure to bring in.
    Ref<Game::Figures::FigureStats> bench = ScriptRuntime::New<Game::Figures::FigureStats>(77);
    bench->CurrentHealth = 100;
    m_Battle->FirstTeam()->Add(bench);
    m_FirstRoster->m_CardPool = ScriptRuntime::New<Game::Battle::TeamRoster::CardList>();
    for (int card = 0; card < 4; ++card)
        m_FirstRoster->m_CardPool->Add(Made("card", m_FirstRoster->gameObject())->AddComponent<Game::Battle::RosterCard>());
    m_FirstRoster->SetTeam(m_Battle->FirstTeam());
    m_Connection.useAnswers = {false};
    // The figure is still alive when the request goes out. Its health drops to 0 only while the
    // battle is paused for the answer, so it is the refusal that has to deal with the knock-out.
    m_Manager->UseAbility(m_Marker);
    // Knocked out while the peer answers.
    m_Battle->m_FirstFigure->Stats()->CurrentHealth = 0;
    Frames(5);
    EXPECT_TRUE(m_Events->m_Log.empty());
    EXPECT_EQ(bench.Get(), m_FirstRoster->SelectedFigure().Get()) << "the next living figure is called in";
    // Other refusals resume the battle, but here that would let it run on with a knocked out
    // figure.
    EXPECT_TRUE(m_Battle->IsPaused()) << "paused for the swap";
}

TEST_F(ActionOnlineTest, TheSecondSideChargesWhenToldAndCompletesOnlyWhenThePeersChargeIsDone)
{
    // Told nothing, the peer's use is instant.
    m_Second->OnMarkerTapped(m_SecondMarker);
    EXPECT_EQ(std::vector<std::string>{"ability 41"}, m_SecondEvents->m_Log);
    AfterUse();

    // This has to come before the tap, because the tap decides between charging and executing at
    // once. Without it the same tap ran the ability immediately, as above.
    m_Second->MarkRemoteCharging();
    m_Second->OnMarkerTapped(m_SecondMarker);
    EXPECT_EQ(std::vector<std::string>{"started"}, m_SecondEvents->m_Log);
    // 60 frames are 1.02 s of the shared clock, twice the cast time. The charge has long been
    // full, and only the peer's word is missing.
    Frames(60);
    EXPECT_EQ(102.0f, m_Second->ChargeWidth()) << "full, and held there";
    EXPECT_TRUE(m_Second->IsActing());
    m_Second->MarkRemoteChargeDone();
    Frames(2);
    EXPECT_EQ((std::vector<std::string>{"started", "ability 41"}), m_SecondEvents->m_Log);
    // AfterUse leaves the messages alone, so this covers the instant use as well as the charged
    // one.
    EXPECT_TRUE(m_Connection.abilityUses.empty()) << "the replaying side sends nothing";
}

TEST_F(ActionOnlineTest, BothSidesDrawTheirBehavioursNumbersFromTheSharedSeed)
{
    Game::Battle::ActionBehaviour::InstallFactory(&Game::Battle::TestActionBehaviour::Make);
    // The list copies only the references, so the changes reach the abilities that both markers
    // use.
    for (const Ref<Game::Abilities::AbilityDefinition>& ability : {m_Ability, m_SecondAbility})
    {
        ability->m_CastTime = 0.0f;
        ability->set_WaitForBehaviour(false);
    }
    m_Connection.useSeed = 4242;
    // Taken before the first side's use and compared after the second's, so one number drawn by
    // either side and not put back would show.
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    m_Manager->UseAbility(m_Marker);
    Frames(4);
    ASSERT_EQ(1u, Game::Battle::TestActionBehaviour::Draws().size());
    AfterUse();

    // The second side gets no answer from the connection. It finds its seed on this component,
    // which therefore has to be there before the tap.
    m_Second->gameObject()->AddComponent<Game::Battle::TestSidePlayer>()->set_Seed(4242);
    m_Second->OnMarkerTapped(m_SecondMarker);
    Frames(2);
    ASSERT_EQ(2u, Game::Battle::TestActionBehaviour::Draws().size());
    EXPECT_EQ(Game::Battle::TestActionBehaviour::Draws()[0], Game::Battle::TestActionBehaviour::Draws()[1]);
    const NuvroEngine::Random::State after = NuvroEngine::Random::state();
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof before)) << "the seeded draws leave the generator as it was";
}
TEST_F(ActionOnlineTest, BothSidesDrawAUsesFizzleFromTheSharedSeed)
{
    using Game::Battle::TestActionBehaviour;
    Game::Battle::ActionBehaviour::InstallFactory(&TestActionBehaviour::Make);
    for (const Ref<Game::Abilities::AbilityDefinition>& ability : {m_Ability, m_SecondAbility})
    {
        ability->m_CastTime = 0.0f;
        ability->set_WaitForBehaviour(false);
    }
    constexpr int32_t kSeed = 4242;
    // Works out in advance what the seed gives: the first number decides the fizzle, the second is
    // left for the behaviour.
    NuvroEngine::Random::InitState(kSeed);
    const float first = NuvroEngine::Random::value();
    const float second = NuvroEngine::Random::value();
    // A chance equal to the seed's first number fizzles under the seed, whatever the
    // running generator would have drawn.
    m_Battle->m_FirstFigure->Stats()->FizzleChance = first;
    m_Battle->m_SecondFigure->Stats()->FizzleChance = first;
    m_Connection.useSeed = kSeed;
    // The running generator is set to 5 for the first side and 6 for the second, as on two devices
    // that share nothing but the peer's seed.
    NuvroEngine::Random::InitState(5);
    m_Manager->UseAbility(m_Marker);
    Frames(4);
    AfterUse();
    NuvroEngine::Random::InitState(6);
    m_Second->gameObject()->AddComponent<Game::Battle::TestSidePlayer>()->set_Seed(kSeed);
    m_Second->OnMarkerTapped(m_SecondMarker);
    Frames(2);
    ASSERT_EQ(2u, TestActionBehaviour::Powers().size());
    // A fizzled use still runs its behaviour, with a power of 0, which is why both lists have an
    // entry for each side.
    EXPECT_EQ((std::vector<float>{0.0f, 0.0f}), TestActionBehaviour::Powers()) << "both devices fizzle";
    EXPECT_EQ((std::vector<float>{second, second}), TestActionBehaviour::Draws()) << "the behaviours draw after the fizzle";
}

TEST_F(ActionOnlineTest, OnlyTheDecidingSideDecidesASustainEachDecisionOnceThePeerConfirmsIt)
{
    Ref<ActionManager::SustainPhaseList> phases = ScriptRuntime::New<ActionManager::SustainPhaseList>();
    phases->Add(ScriptRuntime::New<Game::Battle::SustainPhase>());
    (*phases.Get())[0]->tickInterval = 0.1f;
    Ref<Game::Battle::TestSustainedBehaviour> behaviours[2];
    Ref<ActionManager> managers[2] = {m_Manager, m_Second};
    for (int side = 0; side < 2; ++side)
    {
        Ref<Game::Battle::BattleFigure> figure = side == 0 ? m_Battle->m_FirstFigure : m_Battle->m_SecondFigure;
        figure->m_Animator = figure->gameObject()->AddComponent<NuvroEngine::Animator>();
        managers[side]->m_SustainBar = Made("sustainBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        behaviours[side] = ScriptRuntime::New<Game::Battle::TestSustainedBehaviour>();
        behaviours[side]->m_DrawsPerStep = 1;
        behaviours[side]->m_Target = m_Battle->m_SecondFigure->Stats();
        // The sustain is begun directly, without a use before it. The managers are enabled again
        // because SetUp switched them off and the bars must now run by frames.
        managers[side]->BeginSustain(side == 0 ? m_Ability : m_SecondAbility, 1.0f, phases, behaviours[side]);
        managers[side]->set_enabled(true);
    }
    // The peer's answers carry this seed, and the same 77 is handed to the second side's
    // SustainTick and EndSustain below.
    m_Connection.useSeed = 77;
    m_Connection.sustainAnswers = {false, true};
    // Kinds of the decisions sent, in order, with 0 for all of them. Here 1 is a tick and 3 the
    // end.
    auto decisions = [this](int32_t only = 0) {
        std::vector<int32_t> kinds;
        for (const auto& decision : m_Connection.sustainDecisions)
            if (only == 0 || decision.kind == only)
                kinds.push_back(decision.kind);
        return kinds;
    };

    // 0.1 s of 17 ms steps: the sixth frame reaches the tick.
    Frames(5);
    // Five steps are 85 ms, still below the interval of 100 ms; the sixth makes 102 ms.
    EXPECT_TRUE(decisions().empty());
    Frames(1);
    EXPECT_EQ(std::vector<int32_t>{1}, decisions());
    EXPECT_EQ(m_Battle->m_FirstFigure->Stats()->Value(), m_Connection.sustainDecisions[0].recordValue);
    // The timer goes back to zero when the tick is asked for, not when it is answered, and the 2
    // ms over the interval are dropped.
    EXPECT_EQ(0.0f, m_Manager->m_TickTimer);
    const float widthAtTheTick = m_Manager->m_SustainBar->Value();
    Frames(3);
    EXPECT_TRUE(behaviours[0]->m_Steps.empty()) << "refused: no step";
    // The bar loses 0.017 a frame. The refusal gives back the tick's own frame, and the frames
    // spent waiting have cost nothing.
    EXPECT_EQ(widthAtTheTick + 0.017f, m_Manager->m_SustainBar->Value()) << "the bar is back where it was before the tick's frame";
    Frames(1);
    EXPECT_EQ((std::vector<int32_t>{1, 1}), decisions()) << "decided again at once";
    Frames(3);
    ASSERT_EQ(1u, behaviours[0]->m_Steps.size());
    EXPECT_TRUE(behaviours[1]->m_Steps.empty()) << "the replaying side never ticks by itself";

    // The peer's tick reaches the replaying side with the same seed.
    m_Second->SustainTick(77);
    ASSERT_EQ(1u, behaviours[1]->m_FirstDraws.size());
    EXPECT_EQ(behaviours[0]->m_FirstDraws[0], behaviours[1]->m_FirstDraws[0]);

    // An empty bar asks for the end once, however many frames the answer takes.
    m_Connection.sustainDecisions.clear();
    m_Connection.sustainAnswers = {true};
    // Less than one step of 0.017, so the next frame empties both bars.
    m_Manager->m_SustainBar->SetValue(0.01f);
    m_Second->m_SustainBar->SetValue(0.01f);
    Frames(3);
    // The end is asked for in the first of these frames and answered three frames later, so two of
    // them pass with an empty bar and no second request. Filtering by kind keeps other decisions
    // out of the count.
    EXPECT_EQ(std::vector<int32_t>{3}, decisions(3));
    EXPECT_TRUE(m_Manager->IsSustaining());
    Frames(2);
    EXPECT_FALSE(m_Manager->IsSustaining());
    EXPECT_FALSE(m_Manager->m_SustainBar->gameObject()->activeSelf());
    EXPECT_TRUE(m_Second->IsSustaining()) << "the replaying side waits for the peer's end";
    m_Second->EndSustain(77);
    Frames(1);
    EXPECT_FALSE(m_Second->m_SustainBar->gameObject()->activeSelf());
    // Both managers go back to the disabled state that SetUp gave them.
    for (int side = 0; side < 2; ++side)
        managers[side]->set_enabled(false);
}
} // namespace
