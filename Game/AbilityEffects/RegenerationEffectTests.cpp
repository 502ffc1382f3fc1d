// Regeneration on a figure: the heals at each interval and the end, the endless one that
// stops with a swap or a removal, the pause, the renewal that keeps the rhythm, and online
// the refused heal that sets both timers back.

#include "Game/AbilityEffects/RegenerationEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/LastingEffectsTestSupport.h"

namespace
{
using Game::AbilityEffects::RegenerationEffect;
using HealTimes = std::vector<std::pair<float, std::string>>;

class RegenerationEffectTest : public LastingEffectsTest
{
protected:
    // Health starts at 500, so the heals show up as a plain sum on top of it.
    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        Second()->CurrentHealth = 500;
    }
    Ref<RegenerationEffect> Regeneration(float interval, float duration, int32_t heal = 10)
    {
        Ref<RegenerationEffect> effect = ScriptRuntime::New<RegenerationEffect>();
        effect->ctor(Second(), m_SecondActions, heal, nullptr, interval, duration);
        return OnFigure(Second(), effect);
    }
    // Gives the side another current figure, built on other stats, which is what ends a
    // regeneration that has no end of its own.
    void Swap()
    {
        Ref<Game::Battle::BattleFigure> other = Made("otherFigure")->AddComponent<Game::Battle::BattleFigure>();
        other->m_Stats = Second(1);
        m_SecondActions->SetFigure(other);
    }
};

TEST_F(RegenerationEffectTest, AnIntervalOfTwoForSevenSecondsHealsAtTwoFourAndSixAndEndsAtSeven)
{
    Ref<RegenerationEffect> regeneration = Regeneration(2.0f, 7.0f);
    // A frame here is a quarter of a second, so 27 frames are 6.75 seconds: past the heal at 6 but
    // one frame short of the end at 7.
    EXPECT_EQ((HealTimes{{2.0f, "heal 10"}, {4.0f, "heal 10"}, {6.0f, "heal 10"}}), LoggedTimes(27));
    EXPECT_FALSE(regeneration->IsEnded);
    Run();
    EXPECT_TRUE(regeneration->IsEnded);
    // Three heals of 10 on top of 500; the frame that ends it adds none.
    EXPECT_EQ(530, Second()->CurrentHealth);
}

TEST_F(RegenerationEffectTest, WithoutAnEndItHealsUntilTheFigureIsSwappedOutOrTheEffectRemoved)
{
    for (bool swapped : {true, false})
    {
        Ref<RegenerationEffect> regeneration = Regeneration(1.0f, -1.0f);
        // 160 frames are 40 seconds, one heal for each second.
        EXPECT_EQ(40u, LoggedTimes(160).size()) << swapped;
        EXPECT_FALSE(regeneration->IsEnded) << swapped;
        if (swapped)
            Swap();
        else
            regeneration->End();
        EXPECT_TRUE(regeneration->IsEnded) << swapped;
        // Eight more frames span two whole intervals, so a heal that outlived the end would be
        // logged.
        EXPECT_TRUE(LoggedTimes(8).empty()) << swapped;
        m_Records->m_Log.clear();
    }
}

TEST_F(RegenerationEffectTest, WhilePausedBothTimersStop)
{
    Ref<RegenerationEffect> regeneration = Regeneration(2.0f, 7.0f);
    Run(2);
    m_Battle->Pause(true);
    Run(40);
    // The two frames before the pause took half a second off each timer; the 40 paused frames, 10
    // seconds, would have outlasted the whole effect.
    EXPECT_FLOAT_EQ(1.5f, regeneration->IntervalLeft);
    EXPECT_FLOAT_EQ(6.5f, regeneration->TimeLeft);
    EXPECT_TRUE(m_Records->m_Log.empty());
    m_Battle->Resume();
    EXPECT_EQ((HealTimes{{1.5f, "heal 10"}}), LoggedTimes(6));
}

TEST_F(RegenerationEffectTest, ASecondRegenerationSetsTheTimeBackAndKeepsTheHealRhythm)
{
    Ref<RegenerationEffect> regeneration = Regeneration(2.0f, 7.0f);
    // After 3.25 seconds the heal at 2 is done and the one due at 4 is 0.75 away.
    Run(13);
    Ref<RegenerationEffect> again = Regeneration(2.0f, 7.0f);
    EXPECT_FALSE(again->IsActive) << "it only renewed the running one";
    EXPECT_FLOAT_EQ(7.0f, regeneration->TimeLeft);
    EXPECT_FLOAT_EQ(0.75f, regeneration->IntervalLeft);
    // Counted from the renewal, 28 frames are the full 7 seconds: the first heal comes after the
    // remaining 0.75, not after a fresh interval of 2.
    EXPECT_EQ((HealTimes{{0.75f, "heal 10"}, {2.75f, "heal 10"}, {4.75f, "heal 10"}, {6.75f, "heal 10"}}), LoggedTimes(28));
    EXPECT_TRUE(regeneration->IsEnded);
}

TEST_F(RegenerationEffectTest, OnlineARefusedHealSetsBackBothTimers)
{
    GoOnline(true, false);
    Ref<RegenerationEffect> regeneration = Regeneration(1.0f, 7.0f);
    // Three frames leave 0.25 of the interval, so the next frame makes the heal due and sends the
    // one request.
    Run(3);
    const float intervalBefore = regeneration->IntervalLeft;
    const float timeBefore = regeneration->TimeLeft;
    Run();
    ASSERT_EQ(1u, m_Connection->sent.size());
    Run();
    EXPECT_EQ(nullptr, regeneration->TriggerRoutine);
    // The refusal gives back the quarter second of the frame that made the heal due, on the
    // interval and the duration alike.
    EXPECT_FLOAT_EQ(intervalBefore, regeneration->IntervalLeft);
    EXPECT_FLOAT_EQ(timeBefore, regeneration->TimeLeft);
    EXPECT_TRUE(m_Records->m_Log.empty());
    regeneration->End();
}
} // namespace
