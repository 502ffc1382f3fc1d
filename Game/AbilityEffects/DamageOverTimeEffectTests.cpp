// The damage over time on a side: the share per tick and when the ticks and the end come,
// the interval that cannot be divided by, the pause, the swap, the online tick agreed with
// the peer under one seed (and set back when refused), and the visual's wandering body,
// whose draws leave the shared generator alone.

#include "Game/AbilityEffects/DamageOverTimeEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::DamageOverTimeEffect;
using Game::AbilityEffects::DamageOverTimeVisual;
using TickTimes = std::vector<std::pair<float, std::string>>;

// Puts the effect on the second side with the first side's figure as its source. A frame lasts
// 0.25 s in these tests, so Run(4) is one second and 40 frames make up the usual ten; the frame
// counts below all rest on that.
class DamageOverTimeEffectTest : public LastingEffectsTest
{
protected:
    // The effect comes back already applied, so DamagePerTick and the timers can be read at once.
    Ref<DamageOverTimeEffect> Dot(int32_t total, float duration, float interval, Ref<DamageOverTimeVisual> visual = nullptr)
    {
        Ref<DamageOverTimeEffect> effect = ScriptRuntime::New<DamageOverTimeEffect>();
        effect->ctor(visual, m_SecondActions, First(), total, nullptr, duration, interval);
        return OnSide(m_SecondActions, effect);
    }
    // A visual whose body is a child with the animation-event relay, at the origin.
    Ref<DamageOverTimeVisual> MakeVisual(NuvroEngine::Vector3 basePoint)
    {
        GameObjectRef root = Made("dotVisual");
        // The root stays inactive until Relay and BasePoint are set, so the visual first becomes
        // active with both in place.
        root->SetActive(false);
        GameObjectRef body = Made("body", root);
        Ref<DamageOverTimeVisual> visual = root->AddComponent<DamageOverTimeVisual>();
        visual->Relay = body->AddComponent<Game::Core::AnimatorHelper>();
        visual->BasePoint = basePoint;
        root->SetActive(true);
        return visual;
    }
};

TEST_F(DamageOverTimeEffectTest, AHundredOverTenSecondsEveryThreeTicksThirtyThreeAtThreeSixAndNineAndEndsAtTen)
{
    Ref<DamageOverTimeEffect> dot = Dot(100, 10.0f, 3.0f);
    EXPECT_EQ(33, dot->DamagePerTick);
    // 39 frames reach 9.75 s, one frame short of the end, so the next Run is the one that must end
    // the effect.
    EXPECT_EQ((TickTimes{{3.0f, "damage 33"}, {6.0f, "damage 33"}, {9.0f, "damage 33"}}), LoggedTimes(39));
    EXPECT_FALSE(dot->IsEnded);
    Run();
    EXPECT_TRUE(dot->IsEnded) << "ends at 10 s";
    EXPECT_EQ(kHealth - 99, Second()->CurrentHealth) << "the remainder of one is never dealt";
}

TEST_F(DamageOverTimeEffectTest, TheShareIsTheTotalOverTheWholeTicksAndNoCountComesFromAnIntervalOfZeroOrBelow)
{
    // Two seconds with an interval of three hold no whole tick, and an endless duration gives no
    // finite count; both have a valid interval and so log nothing. NaN fails the test for an
    // interval above 0 and is reported like 0 and -2.
    struct Case
    {
        int32_t total;
        float duration;
        float interval;
        int32_t perTick;
        int errors;
    } cases[] = {
        {100, 10.0f, 3.0f, 33, 0},
        {100, 2.0f, 3.0f, 0, 0},
        {100, 10.0f, 0.0f, 0, 1},
        {100, 10.0f, -2.0f, 0, 1},
        {100, std::numeric_limits<float>::infinity(), 3.0f, 0, 0},
        {100, 10.0f, std::numeric_limits<float>::quiet_NaN(), 0, 1},
    };
    for (const Case& c : cases)
    {
        // Must be open before the effect is made, as the error comes from ctor.
        LogCapture log;
        Ref<DamageOverTimeEffect> dot = Dot(c.total, c.duration, c.interval);
        EXPECT_EQ(c.perTick, dot->DamagePerTick) << c.duration << " / " << c.interval;
        EXPECT_EQ(c.errors, log.Count(DamageOverTimeEffect::kBadIntervalError)) << c.duration << " / " << c.interval;
        // Effects of this kind stack, so each case ends its own before the next begins.
        dot->End();
    }
}

TEST_F(DamageOverTimeEffectTest, AnIntervalOfZeroTicksOnceAFrameAndStillEndsOnTime)
{
    Ref<DamageOverTimeEffect> dot = Dot(100, 1.0f, 0.0f);
    // The tick at 1.0 falls in the frame in which the duration runs out, which shows that the tick
    // goes before the expiry. The last two of the six frames add nothing.
    EXPECT_EQ((TickTimes{{0.25f, "damage 0"}, {0.5f, "damage 0"}, {0.75f, "damage 0"}, {1.0f, "damage 0"}}), LoggedTimes(6));
    EXPECT_TRUE(dot->IsEnded);
}

TEST_F(DamageOverTimeEffectTest, WhilePausedNeitherTimerRuns)
{
    Ref<DamageOverTimeEffect> dot = Dot(100, 10.0f, 3.0f);
    Run(4);
    m_Battle->Pause(true);
    Run(40);
    // Only the four frames before the pause count: 10 - 1 and 3 - 1, with nothing taken off in the
    // 40 paused ones.
    EXPECT_FLOAT_EQ(9.0f, dot->TimeLeft);
    EXPECT_FLOAT_EQ(2.0f, dot->IntervalLeft);
    EXPECT_TRUE(m_Records->m_Log.empty());
    m_Battle->Resume();
    // The interval goes on from the 2 seconds it had left and doesn't start over at 3.
    EXPECT_EQ((TickTimes{{2.0f, "damage 33"}}), LoggedTimes(8));
}

TEST_F(DamageOverTimeEffectTest, ASwapMovesTheRemainingTicksToTheNewFigure)
{
    Ref<DamageOverTimeEffect> dot = Dot(100, 10.0f, 3.0f);
    Run(12);
    EXPECT_EQ(kHealth - 33, Second()->CurrentHealth);
    Ref<Game::Battle::BattleFigure> other = Made("otherFigure")->AddComponent<Game::Battle::BattleFigure>();
    other->m_Stats = Second(1);
    // Changing the figure raises the event that OnFigureChanged listens to, so the effect itself
    // is not touched here.
    m_SecondActions->SetFigure(other);
    Run(12);
    // The first figure keeps its single hit: the tick at 6 s went to the new one.
    EXPECT_EQ(kHealth - 33, Second()->CurrentHealth);
    EXPECT_EQ(kHealth - 33, Second(1)->CurrentHealth);
    m_SecondActions->SetFigure(nullptr);
    Run(12);
    // Two stretches of 3 s were counted and the third was not: 10 - 6 = 4.
    EXPECT_FLOAT_EQ(4.0f, dot->TimeLeft) << "without a figure the timers stand still";
}

// Online, the master asks for each tick with a seed; the tick runs under it once the peer
// agrees, and the peer runs the same tick from the request: one seed gives both devices the
// same critical and evasion rolls, and neither device's generator moves.
TEST_F(DamageOverTimeEffectTest, OnlineEachTickRunsUnderItsSeedAndBothDevicesRollTheSame)
{
    (*First()->Stats.Get())[3] = 50;
    // At a middling chance the outcome hangs on the roll; at 0 or 100 two devices could agree even
    // with different seeds.
    SetDodge(Second(), 50);
    GoOnline(true);
    Ref<DamageOverTimeEffect> dot = Dot(100, 10.0f, 1.0f);
    std::vector<std::string> master;
    std::vector<int32_t> seeds;
    // Ten seconds take 40 frames, and the other four leave room for the answers to the requests.
    for (int frame = 0; frame < 44 && !dot->IsEnded; ++frame)
    {
        const NuvroEngine::Random::State before = NuvroEngine::Random::state();
        const size_t logged = m_Records->m_Log.size();
        Run();
        const NuvroEngine::Random::State after = NuvroEngine::Random::state();
        // The tick draws from the generator under its own seed, so an equal state before and after
        // the frame shows that the old state was put back.
        EXPECT_TRUE(before.s0 == after.s0 && before.s1 == after.s1 && before.s2 == after.s2 && before.s3 == after.s3) << frame;
        if (m_Records->m_Log.size() > logged)
            master.push_back(m_Records->m_Log.back());
    }
    // Requests of other kinds may have been sent too, so only those for ticks give their seeds.
    for (const Ref<Game::Online::EffectSyncRequest>& request : m_Connection->sent)
        if (request->Kind == Game::Online::EffectSyncRequest::kIntervalKind)
            seeds.push_back(request->Seed);
    ASSERT_EQ(10u, master.size());
    ASSERT_EQ(10u, seeds.size()) << "one request, with its own seed, per tick";

    // The other device: the same effect, each tick run from the master's request.
    m_Connection->isMaster = false;
    // No frames are run for this effect, so its hits can come only from the requests handed to it
    // below.
    Ref<DamageOverTimeEffect> peer = Dot(100, 10.0f, 1.0f);
    // Clears the master's hits, so the comparison at the end is with the peer's alone.
    m_Records->m_Log.clear();
    for (int32_t seed : seeds)
    {
        const NuvroEngine::Random::State before = NuvroEngine::Random::state();
        EXPECT_TRUE(Game::Abilities::StatusEffectManager::HandlePeerRequest(Game::Online::EffectSyncRequest::kIntervalKind, peer->Id, seed, true));
        const NuvroEngine::Random::State after = NuvroEngine::Random::state();
        EXPECT_TRUE(before.s0 == after.s0 && before.s1 == after.s1 && before.s2 == after.s2 && before.s3 == after.s3);
    }
    EXPECT_EQ(master, m_Records->m_Log);
    peer->End();
}

TEST_F(DamageOverTimeEffectTest, ARefusedTickSetsBackBothTimersAndIsAskedForAgain)
{
    GoOnline(true, false);
    Ref<DamageOverTimeEffect> dot = Dot(100, 10.0f, 1.0f);
    // Stops one frame before the first tick is due, with 0.25 s of the interval and 9.25 s of the
    // duration left.
    Run(3);
    const float intervalBefore = dot->IntervalLeft;
    const float timeBefore = dot->TimeLeft;
    Run();
    ASSERT_EQ(1u, m_Connection->sent.size()) << "the tick was asked for";
    // The request is still waiting for its answer, so the routine is held and no damage has been
    // dealt.
    ASSERT_NE(nullptr, dot->TriggerRoutine);
    // In this frame the refusal takes effect: the routine is let go, and both timers return to
    // their values from before the asking frame.
    Run();
    EXPECT_EQ(nullptr, dot->TriggerRoutine);
    EXPECT_FLOAT_EQ(intervalBefore, dot->IntervalLeft);
    EXPECT_FLOAT_EQ(timeBefore, dot->TimeLeft);
    EXPECT_TRUE(m_Records->m_Log.empty());
    Run();
    // With the timers set back, the next frame brings the interval to its end again and sends a
    // second request.
    EXPECT_EQ(2u, m_Connection->sent.size());
    dot->End();
}

TEST_F(DamageOverTimeEffectTest, TheBodyWandersWithinTheSpreadOfItsBasePointAndLeavesTheSharedGeneratorAlone)
{
    // Away from the origin, and different on each axis, so wandering about the wrong point or
    // moving in height would show.
    const NuvroEngine::Vector3 base{1.0f, 2.0f, 3.0f};
    Ref<DamageOverTimeVisual> visual = MakeVisual(base);
    const Ref<NuvroEngine::Transform> body = visual->Relay->transform();
    bool movedOnX = false;
    bool movedOnZ = false;
    for (int i = 0; i < 40; ++i)
    {
        NuvroEngine::Random::InitState(77);
        visual->Relay->ForwardEvent(Event(DamageOverTimeVisual::kMoveEvent, 0.0f, 15));
        const NuvroEngine::Random::State after = NuvroEngine::Random::state();
        // Seeding again with the same number gives the state an untouched generator would have;
        // any draw made by the event would make the two differ.
        NuvroEngine::Random::InitState(77);
        const NuvroEngine::Random::State seeded = NuvroEngine::Random::state();
        ASSERT_TRUE(after.s0 == seeded.s0 && after.s1 == seeded.s1 && after.s2 == seeded.s2 && after.s3 == seeded.s3) << i;
        StepFor(0.25);
        const NuvroEngine::Vector3 at = body->localPosition();
        EXPECT_LE(std::fabs(at.x - base.x), 0.75f) << i;
        EXPECT_LE(std::fabs(at.z - base.z), 0.75f) << i;
        EXPECT_FLOAT_EQ(base.y, at.y) << i;
        // A single move may be short, so over the 40 moves each axis needs to pass 0.1 only once.
        movedOnX = movedOnX || std::fabs(at.x - base.x) > 0.1f;
        movedOnZ = movedOnZ || std::fabs(at.z - base.z) > 0.1f;
    }
    EXPECT_TRUE(movedOnX && movedOnZ);
    visual->Relay->ForwardEvent(Event("SomethingElse"));
    visual->ResetBody();
    // ResetBody puts the body at its own origin, not at the base point, whose x is 1.
    EXPECT_FLOAT_EQ(0.0f, body->localPosition().x);
}

TEST_F(DamageOverTimeEffectTest, TheEndFinishesTheVisual)
{
    Ref<DamageOverTimeVisual> visual = MakeVisual({0.0f, 0.0f, 0.0f});
    Ref<DamageOverTimeEffect> dot = Dot(100, 1.0f, 0.5f, visual);
    // Four frames are the whole second of the duration, so the effect ends by itself and not
    // through End.
    Run(4);
    EXPECT_TRUE(dot->IsEnded);
    // The finish sound is the sign that OnEnded reached the visual; a count of one also shows that
    // the two ticks made no sound here.
    ASSERT_EQ(1u, m_Sounds->m_Requests.size());
    EXPECT_EQ(DamageOverTimeVisual::kFinishSound, m_Sounds->m_Requests[0].name);
}
} // namespace
