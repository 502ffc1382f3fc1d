// The dodge counter on a side: the bonus on the side's current figure, moved by a swap and
// taken off at the end; the first dodged hit striking the attacker back and ending it, at
// once or, in a pause, with the counter dealt on the resume; no counter without an
// attacker or with a counter of 0; any loss of health ending it; and the visual finished.

#include "Game/AbilityEffects/DodgeCounterEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/LastingEffectsTestSupport.h"

namespace
{
using Game::AbilityEffects::DodgeCounterEffect;
using Game::Battle::DamageInfo;
using Game::Figures::kStatDodge;

class DodgeCounterEffectTest : public LastingEffectsTest
{
protected:
    Ref<DodgeCounterEffect> Dodge(int32_t counter, float duration = 10.0f)
    {
        Ref<DodgeCounterEffect> effect = ScriptRuntime::New<DodgeCounterEffect>();
        effect->ctor(nullptr, m_SecondActions, 25, counter, nullptr, duration);
        return OnSide(m_SecondActions, effect);
    }
    static int32_t DodgeBase(const Ref<Stats>& stats) { return stats->GetModifierBonus(kStatDodge); }
    static void Hit(const Ref<Stats>& target, const Ref<Stats>& attacker, int32_t amount, bool dodged)
    {
        Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(amount, 2, true);
        hit->attacker = attacker;
        hit->target = target;
        hit->dodged = dodged;
        target->TakeDamage(hit);
    }
};

TEST_F(DodgeCounterEffectTest, TheBonusSitsOnTheSidesCurrentFigureAndMovesWithASwap)
{
    Second(0)->SetModifierBonus(kStatDodge, 10);
    Second(1)->SetModifierBonus(kStatDodge, 10);
    Ref<DodgeCounterEffect> effect = Dodge(5);
    EXPECT_EQ(35, DodgeBase(Second(0)));
    Ref<Game::Battle::BattleFigure> other = AddSceneScript<Game::Battle::BattleFigure>("otherFigure");
    other->m_Stats = Second(1);
    m_SecondActions->SetFigure(other);
    EXPECT_EQ(10, DodgeBase(Second(0)));
    EXPECT_EQ(35, DodgeBase(Second(1)));
    effect->End();
    EXPECT_EQ(10, DodgeBase(Second(1)));
}

TEST_F(DodgeCounterEffectTest, TheFirstDodgedHitEndsItWithACounterOnlyForAnAttackerAndAPositiveCounter)
{
    struct Case
    {
        const char* name;
        bool attacker;
        int32_t counter;
        int32_t firstLoses;
    } cases[] = {
        {"a dodged hit of an attacker", true, 30, 30},
        {"a dodged hit without an attacker", false, 30, 0},
        {"a counter of 0", true, 0, 0},
    };
    for (const Case& c : cases)
    {
        const int32_t health = First()->CurrentHealth;
        Ref<DodgeCounterEffect> effect = Dodge(c.counter);
        Hit(Second(), c.attacker ? First() : nullptr, 40, true);
        EXPECT_TRUE(effect->IsEnded) << c.name;
        EXPECT_EQ(health - c.firstLoses, First()->CurrentHealth) << c.name;
        EXPECT_EQ(0, DodgeBase(Second())) << c.name;
    }
}

TEST_F(DodgeCounterEffectTest, ADodgeInAPauseEndsItAtOnceAndTheCounterComesOnTheResume)
{
    Ref<DodgeCounterEffect> effect = Dodge(30);
    m_Battle->Pause(true);
    Hit(Second(), First(), 40, true);
    EXPECT_TRUE(effect->IsEnded);
    Run(2);
    EXPECT_EQ(kHealth, First()->CurrentHealth);
    m_Battle->Resume();
    EXPECT_EQ(kHealth - 30, First()->CurrentHealth);
    m_Battle->Pause(true);
    m_Battle->Resume();
    EXPECT_EQ(kHealth - 30, First()->CurrentHealth) << "dealt once";
}

TEST_F(DodgeCounterEffectTest, DamageThatTakesHealthEndsItAndSoDoesRunningOut)
{
    Ref<DodgeCounterEffect> hit = Dodge(30);
    Hit(Second(), First(), 5, false);
    EXPECT_TRUE(hit->IsEnded);
    EXPECT_EQ(kHealth, First()->CurrentHealth);

    Ref<DodgeCounterEffect> timed = Dodge(30, 1.0f);
    Run(4);
    EXPECT_TRUE(timed->IsEnded);
    EXPECT_EQ(0, DodgeBase(Second()));
}
} // namespace
