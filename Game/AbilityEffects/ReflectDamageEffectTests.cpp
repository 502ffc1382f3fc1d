// Damage reflection on the ability battle: half of a direct hit (rounded up) goes back to
// the figure that dealt it on the next frame, one hit a frame, hits without a dealer or
// not direct are kept, and two reflecting figures do not bounce a hit between them.

#include "Game/AbilityEffects/ReflectDamageEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/LastingEffectsTestSupport.h"

namespace
{
using Game::AbilityEffects::ReflectDamageEffect;
using Game::Battle::DamageInfo;

class ReflectDamageEffectTest : public LastingEffectsTest
{
protected:
    Ref<ReflectDamageEffect> Reflect(const Ref<Stats>& stats, const Ref<Game::Battle::ActionManager>& side)
    {
        Ref<ReflectDamageEffect> effect = ScriptRuntime::New<ReflectDamageEffect>();
        effect->ctor(stats, side, nullptr, 10.0f);
        return OnFigure(stats, effect);
    }
    static void Hit(const Ref<Stats>& target, const Ref<Stats>& attacker, int32_t amount, bool direct = true)
    {
        Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(amount, 2, true);
        hit->attacker = attacker;
        hit->target = target;
        hit->directHit = direct;
        target->TakeDamage(hit);
    }
};

TEST_F(ReflectDamageEffectTest, HalfOfTheLastDirectHitOfAFrameGoesBackToItsDealer)
{
    Reflect(Second(), m_SecondActions);
    Hit(Second(), First(), 15);
    Hit(Second(), First(), 9);
    EXPECT_EQ(kHealth, First()->CurrentHealth) << "reflected on the next update";
    Run(1);
    EXPECT_EQ(kHealth - 5, First()->CurrentHealth) << "the second hit took the first's place: 9 / 2 rounded up";
    Run(2);
    EXPECT_EQ(kHealth - 5, First()->CurrentHealth);
}

TEST_F(ReflectDamageEffectTest, HitsWithoutADealerOrNotDirectAreKept)
{
    Reflect(Second(), m_SecondActions);
    Hit(Second(), nullptr, 20);
    Hit(Second(), First(), 20, false);
    Run(2);
    EXPECT_EQ(kHealth, First()->CurrentHealth);
}

TEST_F(ReflectDamageEffectTest, TwoReflectingFiguresDoNotBounceAHitBackAndForth)
{
    Reflect(First(), m_FirstActions);
    Reflect(Second(), m_SecondActions);
    Hit(Second(), First(), 20);
    Run(6);
    EXPECT_EQ(kHealth - 10, First()->CurrentHealth);
    EXPECT_EQ(kHealth - 20, Second()->CurrentHealth);
}

TEST_F(ReflectDamageEffectTest, NothingIsReflectedWhileTheBattleIsPaused)
{
    Reflect(Second(), m_SecondActions);
    m_Battle->Pause(true);
    Hit(Second(), First(), 20);
    Run(3);
    EXPECT_EQ(kHealth, First()->CurrentHealth);
    m_Battle->Resume();
    Run(1);
    EXPECT_EQ(kHealth - 10, First()->CurrentHealth);
}
} // namespace
