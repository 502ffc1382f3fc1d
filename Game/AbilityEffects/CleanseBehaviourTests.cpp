// The cleanse on the ability battle: every removable beneficial effect of every living
// opposing figure ends (several on one figure too) while the others stay, an evasive
// stance stays without its time limit, the user's side loses its harmful effects, and a
// buff block on the user's side stops it all with the resolution.

#include "Game/AbilityEffects/CleanseBehaviour.h"

#include <gtest/gtest.h>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/AbilityEffects/EffectRefusals.h"
#include "Game/AbilityEffects/EvasiveStanceEffect.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"

namespace
{
using Game::Abilities::TestStatusEffect;
using Game::AbilityEffects::CleanseBehaviour;
using Game::AbilityEffects::EvasiveStanceEffect;

// Makes effects of a chosen polarity and removability and plays the cleanse against them; 1 is
// beneficial and 2 harmful, as in EndCleansedEffects.
class CleanseBehaviourTest : public LastingEffectsTest
{
protected:
    Ref<TestStatusEffect> Effect(int32_t polarity, bool removable)
    {
        Ref<TestStatusEffect> effect = ScriptRuntime::New<TestStatusEffect>();
        effect->m_Polarity = polarity;
        effect->m_Removable = removable;
        // Several of one class sit on one holder.
        effect->m_CanStack = true;
        return effect;
    }
    Ref<CleanseBehaviour> Cleanse()
    {
        Ref<CleanseBehaviour> behaviour = Played<CleanseBehaviour>("CleanseBehaviour", Ability());
        // The handler calls Cleanse directly, so the effects have ended by the time this returns.
        behaviour->OnAnimationEvent(Event("Hit"));
        return behaviour;
    }
};

TEST_F(CleanseBehaviourTest, EveryRemovableBeneficialEffectOfEveryLivingOpponentEnds)
{
    struct Placed
    {
        const char* name;
        // Held here so that IsEnded can still be read after the effect has left its holder.
        Ref<TestStatusEffect> effect;
        bool ends;
    };
    // The rows vary holder, polarity and removability. The pair to note is the fixed harmful
    // effect: it ends on the user's team-mate but stays on the user's side itself, because only
    // the side's call respects removability.
    std::vector<Placed> placed = {
        {"the first opponent's first", OnFigure(Second(0), Effect(1, true)), true},
        {"the first opponent's second", OnFigure(Second(0), Effect(1, true)), true},
        {"the first opponent's fixed one", OnFigure(Second(0), Effect(1, false)), false},
        {"the first opponent's harmful one", OnFigure(Second(0), Effect(2, true)), false},
        {"the second opponent's", OnFigure(Second(1), Effect(1, true)), true},
        {"the opposing side's", OnSide(m_SecondActions, Effect(1, true)), true},
        {"the opposing side's fixed one", OnSide(m_SecondActions, Effect(1, false)), false},
        {"the user's beneficial one", OnFigure(First(0), Effect(1, true)), false},
        {"the user's harmful one", OnFigure(First(0), Effect(2, true)), true},
        {"the user's team-mate's harmful fixed one", OnFigure(First(1), Effect(2, false)), true},
        {"the user's side's harmful one", OnSide(m_FirstActions, Effect(2, true)), true},
        {"the user's side's harmful fixed one", OnSide(m_FirstActions, Effect(2, false)), false},
    };
    Cleanse();
    for (const Placed& p : placed)
        EXPECT_EQ(p.ends, p.effect->IsEnded) << p.name;
    // The 10 points lost show that Resolve ran; the test with the block expects full health
    // instead.
    EXPECT_EQ(kHealth - 10, Second()->CurrentHealth) << "the ability resolves after the cleanse";
}

TEST_F(CleanseBehaviourTest, ADefeatedOpponentKeepsItsEffects)
{
    // Health of 0 is what makes the loop over the opposing team pass this figure over, although
    // its effect is beneficial and removable.
    Second(1)->CurrentHealth = 0;
    Ref<TestStatusEffect> kept = Effect(1, true);
    Second(1)->AddStatusEffect(kept);
    Cleanse();
    EXPECT_FALSE(kept->IsEnded);
    // The cleanse left it running, so the test ends it by hand.
    kept->End();
}

TEST_F(CleanseBehaviourTest, AnEvasiveStanceStaysWithoutItsTimeLimit)
{
    Ref<EvasiveStanceEffect> stance = ScriptRuntime::New<EvasiveStanceEffect>();
    stance->ctor(Second(), m_SecondActions, m_Battle->m_SecondCamera, 77, nullptr, 2.0f);
    OnFigure(Second(), stance);
    Ref<CleanseBehaviour> behaviour = Played<CleanseBehaviour>("CleanseBehaviour", Ability());
    // Called without the hit event, as only the effect on the stance matters here.
    behaviour->Cleanse();
    EXPECT_FALSE(stance->IsEnded);
    // Time runs on after the cleanse: a stance that has lost its limit neither ends nor starts to
    // break out.
    Run(20);
    EXPECT_FALSE(stance->IsEnded);
    EXPECT_FALSE(stance->BreakOutRunning);
    stance->End();
}

TEST_F(CleanseBehaviourTest, ABuffBlockOnTheUsersSideStopsTheCleanseAndTheResolution)
{
    Ref<Game::AbilityEffects::BuffBlockEffect> block = ScriptRuntime::New<Game::AbilityEffects::BuffBlockEffect>();
    block->ctor(m_FirstActions, nullptr, 10.0f);
    // The block has to sit on the user's side, since Cleanse searches the effects of UserActions
    // alone.
    OnSide(m_FirstActions, block);
    Ref<TestStatusEffect> opponents = OnFigure(Second(), Effect(1, true));
    // Fixed and harmful on the user's own figure, which an unblocked cleanse would end; that it
    // survives shows that the block came before the first step.
    Ref<TestStatusEffect> users = OnFigure(First(), Effect(2, false));
    Cleanse();
    EXPECT_FALSE(opponents->IsEnded);
    EXPECT_FALSE(users->IsEnded);
    // Full health means that the ability was not resolved either.
    EXPECT_EQ(kHealth, Second()->CurrentHealth);
    opponents->End();
    users->End();
    block->End();
}
} // namespace
