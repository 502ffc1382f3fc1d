// The buff block and the debuff ward on a side: the refused effect that ends before it
// starts, the effects queued through a pause and ended on resume, what passes each, the
// refused heal, the team cleanse at the start, the refusal following a swap, and the
// renewal of the time.

#include "Game/AbilityEffects/EffectRefusals.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/AbilityEffects/EvasiveStanceEffect.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/AbilityEffects/RegenerationEffect.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using Game::Abilities::TestStatusEffect;
using Game::AbilityEffects::BuffBlockEffect;
using Game::AbilityEffects::DebuffWardEffect;

// Each refusal sits on the second side; the first side serves as the opponent.
class EffectRefusalsTest : public LastingEffectsTest
{
protected:
    void SetUp() override
    {
        // The base class builds the battle that the pools are added to, so it goes first.
        LastingEffectsTest::SetUp();
        AddBattlePools();
    }
    template<typename Refusal>
    Ref<Refusal> Refusal_(float duration = 10.0f)
    {
        Ref<Refusal> effect = ScriptRuntime::New<Refusal>();
        // No owner is given, since the refusals tested here do not depend on one.
        effect->ctor(m_SecondActions, nullptr, duration);
        return OnSide(m_SecondActions, effect);
    }
    static Ref<TestStatusEffect> Plain(int32_t polarity, bool removable = true)
    {
        Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
        effect->m_Polarity = polarity;
        effect->m_Removable = removable;
        // Stackable, so a second effect of this class on the same target is not turned away for
        // being a duplicate, which would look like a refusal.
        effect->m_CanStack = true;
        return effect;
    }
    // A real effect from the game, put on a figure, beside the plain test effects.
    Ref<Game::AbilityEffects::RegenerationEffect> Regeneration(const Ref<Stats>& stats)
    {
        Ref<Game::AbilityEffects::RegenerationEffect> effect = ScriptRuntime::New<Game::AbilityEffects::RegenerationEffect>();
        effect->ctor(stats, m_SecondActions, 10, nullptr, 1.0f, 5.0f);
        return OnFigure(stats, effect);
    }
    // Tests compare this count with one taken earlier, so popups from the setup do not matter.
    size_t Texts() { return ShownPopups().size(); }
    // Looks at the first recorded call: an effect that was ended before starting may still have
    // calls on record, but OnApply does not lead them.
    static bool Started(const Ref<TestStatusEffect>& effect)
    {
        return !effect->m_Calls.empty() && effect->m_Calls[0] == "OnApply";
    }
};

TEST_F(EffectRefusalsTest, APositiveEffectBesideABuffBlockEndsBeforeItStartsWithTheTextOnce)
{
    Refusal_<BuffBlockEffect>();
    const size_t before = Texts();
    // Covers both ways into the refusal, the side's event and the event of the figure's stats.
    for (bool onFigure : {false, true})
    {
        Ref<TestStatusEffect> buff = Plain(1);
        if (onFigure)
            OnFigure(Second(), buff);
        else
            OnSide(m_SecondActions, buff);
        EXPECT_TRUE(buff->IsEnded) << onFigure;
        EXPECT_FALSE(Started(buff)) << onFigure;
    }
    EXPECT_EQ(before + 2, Texts()) << "one text for each refusal";
}

TEST_F(EffectRefusalsTest, EffectsAddedDuringAPauseStartStandStillAndEndLastAddedFirstOnResume)
{
    Refusal_<BuffBlockEffect>();
    // Paused after the buff block has started, so the block itself is fully hooked up.
    m_Battle->Pause(true);
    const size_t before = Texts();
    std::vector<Ref<Game::Abilities::TimedTestStatusEffect>> added;
    for (int i = 0; i < 3; ++i)
    {
        added.push_back(ScriptRuntime::New<Game::Abilities::TimedTestStatusEffect>(3.0f));
        added.back()->m_CanStack = true;
        OnSide(m_SecondActions, added.back());
    }
    // Eight steps take 2.0 off a running timer, as the swap test shows with 4.0 falling to 2.0.
    // These timers would be at 1.0 if the pause did not hold them.
    Run(8);
    for (const Ref<Game::Abilities::TimedTestStatusEffect>& effect : added)
    {
        EXPECT_TRUE(effect->IsActive) << "started";
        EXPECT_FALSE(effect->IsEnded);
        EXPECT_FLOAT_EQ(3.0f, effect->Remaining) << "its timer stands still";
    }
    EXPECT_EQ(before, Texts());
    // Capturing starts just before the resume, so only messages from the resume are read.
    LogCapture log;
    m_Battle->Resume();
    for (const Ref<Game::Abilities::TimedTestStatusEffect>& effect : added)
        EXPECT_TRUE(effect->IsEnded);
    EXPECT_EQ(before + 1, Texts()) << "the text once for the three";
    std::vector<std::string> ends;
    for (const auto& record : log.Records())
        if (record.message.rfind("Status effect ended", 0) == 0)
            ends.push_back(record.message);
    const auto ended = [](const Ref<Game::Abilities::TimedTestStatusEffect>& effect) {
        return "Status effect ended: TimedTestStatusEffect #" + std::to_string(effect->Id);
    };
    // The ids tell the three apart, so this checks the order of ending and not just the number.
    EXPECT_EQ((std::vector<std::string>{ended(added[2]), ended(added[1]), ended(added[0])}), ends);
}

// Each row puts one effect beside a fresh refusal; the last part does the same with a real evasive
// stance.
TEST_F(EffectRefusalsTest, WhatPassesABuffBlockAndWhatADebuffWardRefuses)
{
    struct Case
    {
        const char* name;
        bool ward;
        int32_t polarity;
        bool removable;
        bool refused;
    } cases[] = {
        {"a removable positive effect, blocked", false, 1, true, true},
        {"a positive effect that is not removable, blocked", false, 1, false, false},
        {"a negative effect, blocked", false, 2, true, false},
        {"a removable negative effect, warded", true, 2, true, true},
        {"a negative effect that is not removable, warded", true, 2, false, true},
        {"a positive effect, warded", true, 1, true, false},
    };
    for (const Case& c : cases)
    {
        Ref<Game::Abilities::StatusEffect> refusal;
        if (c.ward)
            refusal = Refusal_<DebuffWardEffect>();
        else
            refusal = Refusal_<BuffBlockEffect>();
        Ref<TestStatusEffect> effect = OnSide(m_SecondActions, Plain(c.polarity, c.removable));
        EXPECT_EQ(c.refused, effect->IsEnded) << c.name;
        // Both are ended after each row, so that the next row's refusal starts as a new one and
        // does not merely renew this one.
        effect->End();
        refusal->End();
    }
    Refusal_<BuffBlockEffect>();
    Ref<Game::AbilityEffects::EvasiveStanceEffect> stance = ScriptRuntime::New<Game::AbilityEffects::EvasiveStanceEffect>();
    stance->ctor(Second(), m_SecondActions, nullptr, 0, nullptr, 5.0f);
    // Added after the block is running, so it meets the refusal of new effects and not the
    // cleanse.
    OnFigure(Second(), stance);
    EXPECT_FALSE(stance->IsEnded) << "the stance passes a buff block";
    EXPECT_TRUE(stance->IsActive);
    stance->End();
}

TEST_F(EffectRefusalsTest, AHealUnderABuffBlockAddsNothingAndShowsTheText)
{
    Refusal_<BuffBlockEffect>();
    Second()->CurrentHealth = 500;
    const size_t before = Texts();
    // The heal is worth 100, so health would read 600 if it got through.
    Ref<Game::AbilityEffects::HealInfo> heal = ScriptRuntime::New<Game::AbilityEffects::HealInfo>(First(), Second(), 100);
    Second()->Heal(heal);
    EXPECT_EQ(500, Second()->CurrentHealth);
    EXPECT_EQ(0, heal->Amount);
    EXPECT_FALSE(heal->Enabled);
    EXPECT_EQ(before + 1, Texts());
    // The heal is still reported to listeners, with the amount it was reduced to.
    EXPECT_EQ((std::vector<std::string>{"heal 0"}), m_Records->m_Log);
}

TEST_F(EffectRefusalsTest, ABuffBlockEndsTheRemovablePositiveEffectsOfTheLivingTeamOnly)
{
    Ref<Game::AbilityEffects::RegenerationEffect> living = Regeneration(Second());
    Ref<TestStatusEffect> kept = OnFigure(Second(), Plain(1, false));
    Ref<TestStatusEffect> defeatedOnes = OnFigure(Second(1), Plain(1));
    // Set to zero only after the effect is on, so the member is defeated while holding something
    // the cleanse would otherwise end.
    Second(1)->CurrentHealth = 0;
    Ref<TestStatusEffect> onSide = OnSide(m_SecondActions, Plain(1));
    Ref<TestStatusEffect> otherTeam = OnFigure(First(), Plain(1));
    // Added last, because the effects above must already be there when its cleanse runs.
    Refusal_<BuffBlockEffect>();
    EXPECT_TRUE(living->IsEnded);
    EXPECT_TRUE(onSide->IsEnded);
    EXPECT_FALSE(kept->IsEnded) << "not removable";
    EXPECT_FALSE(defeatedOnes->IsEnded) << "a defeated member keeps its effects";
    EXPECT_FALSE(otherTeam->IsEnded);
}

TEST_F(EffectRefusalsTest, ASwapMovesTheRefusalToTheNewFigureAndAReapplyRenewsTheTime)
{
    Ref<DebuffWardEffect> ward = Refusal_<DebuffWardEffect>(4.0f);
    Ref<Game::Battle::BattleFigure> other = Made("otherFigure")->AddComponent<Game::Battle::BattleFigure>();
    // The new figure uses the stats of another team member, so the two figures can be told apart
    // by their stats.
    other->m_Stats = Second(1);
    other->m_EffectAnchor = Made("otherAnchor", other->gameObject())->transform();
    m_SecondActions->SetFigure(other);
    EXPECT_EQ(Second(1).Get(), ward->TargetStats.Get());
    EXPECT_FALSE(OnFigure(Second(), Plain(2))->IsEnded) << "the figure swapped out is not warded";
    EXPECT_TRUE(OnFigure(Second(1), Plain(2))->IsEnded);
    // Eight steps of 0.25 take the time from 4.0 to 2.0.
    Run(8);
    EXPECT_FLOAT_EQ(2.0f, ward->TimeLeft);
    // The second ward never becomes active; adding it only puts the first one's time back to 4.0.
    Ref<DebuffWardEffect> again = Refusal_<DebuffWardEffect>(4.0f);
    EXPECT_FALSE(again->IsActive);
    EXPECT_FLOAT_EQ(4.0f, ward->TimeLeft);
    // Sixteen steps of 0.25 use up exactly the renewed 4.0.
    Run(16);
    EXPECT_TRUE(ward->IsEnded);
}
} // namespace
