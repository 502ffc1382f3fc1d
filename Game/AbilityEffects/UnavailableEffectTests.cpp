// The unavailable mark on a figure for a time, or until ended otherwise with a negative
// duration, and the paired effect's two untimed stat modifiers, one on each side.

#include "Game/AbilityEffects/UnavailableEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/AbilityEffects/PairedStatusEffect.h"
#include "Game/AbilityEffects/StatModifierStatus.h"

namespace
{
using Game::AbilityEffects::PairedStatusEffect;
using Game::AbilityEffects::StatModifierStatus;
using Game::AbilityEffects::UnavailableEffect;

class UnavailableEffectTest : public LastingEffectsTest
{
protected:
    // New only allocates the effect; the separate ctor call fills in its target and time, and has
    // to come before OnFigure starts it.
    Ref<UnavailableEffect> Unavailable(float duration)
    {
        Ref<UnavailableEffect> effect = ScriptRuntime::New<UnavailableEffect>();
        effect->ctor(Second(), nullptr, duration);
        return OnFigure(Second(), effect);
    }
};

TEST_F(UnavailableEffectTest, TheFigureIsUnavailableForTheDurationOrWithANegativeOneUntilEnded)
{
    Ref<UnavailableEffect> timed = Unavailable(1.0f);
    EXPECT_TRUE(Second()->IsUnavailable());
    Run(4);
    EXPECT_TRUE(timed->IsEnded);
    EXPECT_FALSE(Second()->IsUnavailable());

    // The first effect has ended by now, so this also shows that the same figure can be marked
    // again.
    Ref<UnavailableEffect> unlimited = Unavailable(-1.0f);
    // Fifty times the run that ended the timed effect, so a countdown still working on the
    // negative duration would show.
    Run(200);
    EXPECT_FALSE(unlimited->IsEnded);
    EXPECT_TRUE(Second()->IsUnavailable());
    unlimited->End();
    EXPECT_FALSE(Second()->IsUnavailable());
}

TEST_F(UnavailableEffectTest, ThePairedEffectPutsAnUntimedModifierOnEachSideAndEndsAtItsFirstUpdate)
{
    Ref<PairedStatusEffect> paired = ScriptRuntime::New<PairedStatusEffect>();
    // The arguments are the stat, 2, then the bonus for the first side, 5, and for the second
    // side, -3.
    paired->ctor(m_FirstActions, m_SecondActions, 2, 5, -3, nullptr);
    OnSide(m_SecondActions, paired);
    // Both modifiers are fetched before the first update, while the paired effect is still
    // running.
    Ref<StatModifierStatus> onA = m_FirstActions->GetStatus<StatModifierStatus>();
    Ref<StatModifierStatus> onB = m_SecondActions->GetStatus<StatModifierStatus>();
    ASSERT_NE(nullptr, onA.Get());
    ASSERT_NE(nullptr, onB.Get());
    EXPECT_EQ((std::vector<int32_t>{2, 5, 2, -3}), (std::vector<int32_t>{onA->StatIndex, onA->IntBonus, onB->StatIndex, onB->IntBonus}));
    EXPECT_FALSE(onA->Timed);
    EXPECT_FALSE(onB->Timed);
    Run(1);
    EXPECT_TRUE(paired->IsEnded);
    // The modifiers must outlast the effect that started them, so its end may not take them along.
    Run(100);
    EXPECT_FALSE(onA->IsEnded);
    EXPECT_FALSE(onB->IsEnded);
}
} // namespace
