// The shared countdowns of timed and periodic effects on the manager's frame walk: offline
// expiry within the frame that crosses zero, nothing while the battle is paused, the online
// step from the server clock, the side that is not master waiting at or below zero, the
// master's refused request that puts the time back and asks again, the confirmed one that
// runs the expiry on the request's seed and restores the generator, the interval that
// refills with its overshoot kept, and the interval of this side only that asks no peer.

#include "Game/Abilities/Status/StatusEffect.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/StatusTestSupport.h"
#include "Game/Online/TestOnlineSession.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Abilities::IntervalTestStatusEffect;
using Game::Abilities::StatusEffect;
using Game::Abilities::TestStatusBattleContext;
using Game::Abilities::TimedTestStatusEffect;
using Game::Online::TestOnlineConnectionManager;
using ScriptRuntime::Ref;

class StatusCountdownTest : public StatusManagerTest
{
protected:
    void TearDown() override
    {
        m_Battle.host = nullptr;
        StatusManagerTest::TearDown();
    }
    // An online battle whose server clock moves 250 ms a frame, the manager hosting the
    // coroutines.
    void GoOnline(bool master)
    {
        m_Battle.online = true;
        m_Battle.host = m_Manager;
        m_Connection.isMaster = master;
        m_Connection.StepReference = 1000;
        m_Connection.serverTime = 1250;
    }
    // One frame of the battle and of the peer.
    void Frame()
    {
        m_Loop.Frame(0.25);
        m_Connection.Tick();
    }

    TestStatusBattleContext m_Battle;
    TestOnlineConnectionManager m_Connection;
};

TEST_F(StatusCountdownTest, OfflineAFrameLongerThanTheTimeLeftExpiresInThatFrame)
{
    Ref<TimedTestStatusEffect> effect = Register(ScriptRuntime::New<TimedTestStatusEffect>(0.2f));
    m_Loop.Frame(0.25);
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_EQ(1u, effect->m_Draws.size());
}

TEST_F(StatusCountdownTest, NothingAdvancesWhileTheBattleIsPaused)
{
    Ref<TimedTestStatusEffect> timed = Register(ScriptRuntime::New<TimedTestStatusEffect>(0.5f));
    Ref<IntervalTestStatusEffect> periodic = Register(ScriptRuntime::New<IntervalTestStatusEffect>(0.5f));
    m_Battle.paused = true;
    for (int i = 0; i < 8; ++i)
        m_Loop.Frame(0.25);
    EXPECT_EQ(0.5f, timed->Remaining);
    EXPECT_EQ(0.0f, periodic->Timer);
    EXPECT_TRUE(periodic->m_Draws.empty());
    m_Battle.paused = false;
    m_Loop.Frame(0.25);
    EXPECT_EQ(0.25f, timed->Remaining);
}

TEST_F(StatusCountdownTest, OnlineTheStepIsTheServerClockLessTheStepReference)
{
    GoOnline(false);
    EXPECT_EQ(0.25f, StatusEffect::DeltaTime());
    m_Connection.serverTime = 1000 + 1500;
    EXPECT_EQ(1.5f, StatusEffect::DeltaTime());
    m_Battle.online = false;
    m_Loop.Frame(0.125);
    EXPECT_EQ(0.125f, StatusEffect::DeltaTime()) << "offline, the engine's frame time";
}

TEST_F(StatusCountdownTest, TheSideThatIsNotMasterWaitsAtOrBelowZeroAndNeverExpiresAlone)
{
    GoOnline(false);
    Ref<TimedTestStatusEffect> effect = Register(ScriptRuntime::New<TimedTestStatusEffect>(0.5f));
    for (int i = 0; i < 6; ++i)
        Frame();
    EXPECT_FALSE(effect->IsEnded);
    EXPECT_EQ(0.0f, effect->Remaining);
    EXPECT_TRUE(m_Connection.sent.empty());
}

TEST_F(StatusCountdownTest, ARefusedRequestPutsTheTimeBackAndTheMasterAsksAgain)
{
    GoOnline(true);
    m_Connection.answerAfterFrames = 2;
    m_Connection.confirmAnswers = false;
    Ref<TimedTestStatusEffect> effect = Register(ScriptRuntime::New<TimedTestStatusEffect>(0.2f));
    Frame();
    ASSERT_EQ(1u, m_Connection.sent.size());
    EXPECT_EQ(4, m_Connection.sent[0]->Kind);
    EXPECT_EQ(effect->Id, m_Connection.sent[0]->get_ExpiryEffectId());
    EXPECT_NE(nullptr, effect->ExpiryRoutine);
    bool putBack = false;
    for (int i = 0; i < 4 && m_Connection.sent.size() < 2; ++i)
    {
        Frame();
        putBack = putBack || effect->Remaining == 0.2f;
    }
    EXPECT_TRUE(putBack) << "the time before the step that crossed zero";
    EXPECT_EQ(2u, m_Connection.sent.size()) << "asked again";
    EXPECT_FALSE(effect->IsEnded);
    EXPECT_TRUE(effect->m_Draws.empty());
}

TEST_F(StatusCountdownTest, AConfirmedRequestExpiresOnItsSeedAndRestoresTheGenerator)
{
    GoOnline(true);
    m_Connection.answerAfterFrames = 1;
    NuvroEngine::Random::InitState(7);
    Ref<TimedTestStatusEffect> effect = Register(ScriptRuntime::New<TimedTestStatusEffect>(0.2f));
    for (int i = 0; i < 4 && !effect->IsEnded; ++i)
        Frame();
    ASSERT_TRUE(effect->IsEnded);
    ASSERT_EQ(1u, m_Connection.sent.size());
    EXPECT_EQ(nullptr, effect->ExpiryRoutine);

    NuvroEngine::Random::InitState(m_Connection.sent[0]->Seed);
    const float seeded = NuvroEngine::Random::value();
    ASSERT_EQ(1u, effect->m_Draws.size());
    EXPECT_EQ(seeded, effect->m_Draws[0]);
}

TEST_F(StatusCountdownTest, AConfirmedRequestLeavesTheGeneratorWhereItWas)
{
    GoOnline(true);
    m_Connection.answerAfterFrames = 1;
    NuvroEngine::Random::InitState(7);
    const NuvroEngine::Random::State start = NuvroEngine::Random::state();
    Ref<TimedTestStatusEffect> effect = Register(ScriptRuntime::New<TimedTestStatusEffect>(0.2f));
    for (int i = 0; i < 4 && !effect->IsEnded; ++i)
        Frame();
    ASSERT_TRUE(effect->IsEnded);
    const NuvroEngine::Random::State end = NuvroEngine::Random::state();
    EXPECT_EQ(start.s0, end.s0);
    EXPECT_EQ(start.s1, end.s1);
    EXPECT_EQ(start.s2, end.s2);
    EXPECT_EQ(start.s3, end.s3);
}

TEST_F(StatusCountdownTest, TheIntervalRefillsByAddingTheIntervalAndKeepsTheOvershoot)
{
    Ref<IntervalTestStatusEffect> effect = Register(ScriptRuntime::New<IntervalTestStatusEffect>(0.5f));
    struct Step
    {
        float timer;
        size_t actions;
    } steps[] = {{0.25f, 1}, {0.5f, 2}, {0.25f, 2}, {0.5f, 3}};
    // The first action comes on the first frame, and the timer refills to 0.25, not 0.5.
    for (const Step& step : steps)
    {
        m_Loop.Frame(0.25);
        EXPECT_EQ(step.timer, effect->Timer);
        EXPECT_EQ(step.actions, effect->m_Draws.size());
    }
}

TEST_F(StatusCountdownTest, AnIntervalOfThisSideOnlyRunsOnItsOwnFrameOnlineAsOffline)
{
    for (bool master : {true, false})
    {
        GoOnline(master);
        Ref<IntervalTestStatusEffect> effect = ScriptRuntime::New<IntervalTestStatusEffect>(0.5f);
        effect->Scope = StatusEffect::TimerScope::ThisSideOnly;
        Register(effect);
        for (int i = 0; i < 4; ++i)
            Frame();
        EXPECT_EQ(0.5f, effect->Timer) << "master " << master;
        EXPECT_EQ(3u, effect->m_Draws.size()) << "master " << master;
        EXPECT_TRUE(m_Connection.sent.empty()) << "master " << master;
        effect->End();
    }
}
} // namespace
