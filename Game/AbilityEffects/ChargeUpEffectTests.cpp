// The charge-up on the status family's battle: the amount's climb over the charge time on
// frames of 0.25 s, a charge time of none, the user's figure swapped out, and the bar's
// second ability at the end.

#include "Game/AbilityEffects/ChargeUpEffect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/AbilityEffects/StatusFamilyTestSupport.h"

namespace
{
using Game::AbilityEffects::ChargeUpEffect;
using ScriptRuntime::Ref;

constexpr int32_t kChargedId = 10;
constexpr int32_t kSwappedInId = 11;

// Puts two abilities in the tuning's catalog and one bar on the side, so that an effect can be
// followed from its start to the swap at its end.
class ChargeUpEffectTest : public StatusFamilyTest
{
protected:
    void SetUp() override
    {
        StatusFamilyTest::SetUp();
        // OnApply looks both abilities up by id in the tuning's catalog, so they have to be there
        // before an effect is applied.
        m_Tuning->m_Catalog = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityCatalog>();
        m_Tuning->m_Catalog->EnsureList();
        // Plain amounts of 10 and 40 (the user adds nothing to them).
        m_Charged = AddAbility(kChargedId);
        m_Charged->m_AmountRange = Game::Abilities::IntRange(10, 10);
        m_Charged->m_AltAmountRange = Game::Abilities::IntRange(40, 40);
        AddAbility(kSwappedInId);
        m_Bar = AddSceneScript<Game::Abilities::AbilityBar>("chargedBar");
        m_Bar->SetDefinition(m_Charged);
        if (m_Side->m_Markers == nullptr)
            m_Side->m_Markers = ScriptRuntime::New<Game::Battle::ActionManager::MarkerList>();
        // OnDeactivate searches the side's markers for the bar; set_Bar alone would not let the
        // swap at the end happen.
        m_Side->m_Markers->Add(m_Bar);
    }
    // The side's figure changes without the markers being laid out anew.
    void PutOnSide(const Ref<Game::Battle::BattleFigure>& figure)
    {
        // The figure is set before the event is raised, because the effect's handler reads the
        // side's figure when it is called.
        m_Side->m_Figure = figure;
        m_Side->m_FigureChanged.Invoke();
    }
    void TearDown() override
    {
        m_Charged = nullptr;
        m_Bar = nullptr;
        StatusFamilyTest::TearDown();
    }
    Ref<Game::Abilities::AbilityDefinition> AddAbility(int32_t id)
    {
        Ref<Game::Abilities::AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<Game::Abilities::AbilityDefinition>();
        ability->m_Id = id;
        ability->m_Kind = Game::Abilities::AbilityDefinition::kDamageKind;
        m_Tuning->m_Catalog->m_Abilities->Add(ability);
        m_Abilities.push_back(ability);
        return ability;
    }
    Ref<ChargeUpEffect> Charge(float chargeTime)
    {
        // Set before the effect is applied: OnApply reads the charge time once and later changes
        // do not reach it.
        m_Charged->m_StatusValueA = chargeTime;
        Ref<ChargeUpEffect> effect = ScriptRuntime::New<ChargeUpEffect>();
        // The same side stands for both the target and the user.
        effect->ctor(m_Side, m_Side, System::String::New(""), kChargedId, kSwappedInId, nullptr);
        OnSide(effect);
        // Given before any frame runs in the tests; a tick without a bar would leave the amount at
        // 0.
        effect->set_Bar(m_Bar);
        return effect;
    }

    Ref<Game::Abilities::AbilityDefinition> m_Charged;
    Ref<Game::Abilities::AbilityBar> m_Bar;
};

TEST(ChargeUpFractionTest, AChargeTimeOfNoneIsChargedAtOnceAndNoDivisionReachesTheAmount)
{
    struct Case
    {
        float elapsed;
        float chargeTime;
        float fraction;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The NaN row holds the negated comparison in place. The row of 5 s of 2 s gives 2.5 before
    // the clamp and 1 after it.
    const Case cases[] = {{0.0f, 0.0f, 1.0f}, {3.0f, -1.0f, 1.0f}, {0.0f, nan, 1.0f}, {0.5f, 2.0f, 0.25f}, {5.0f, 2.0f, 1.0f}, {0.0f, 2.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_EQ(c.fraction, ChargeUpEffect::ChargeFraction(c.elapsed, c.chargeTime)) << c.elapsed << " of " << c.chargeTime;
}

TEST_F(ChargeUpEffectTest, TheAmountClimbsFromTheNormalToTheAlternativeAmountAndStaysThere)
{
    struct Case
    {
        float chargeTime;
        int frames;
        int32_t amount;
    };
    // Frames of 0.25 s.
    const Case cases[] = {{0.0f, 1, 40}, {2.0f, 1, 13}, {2.0f, 4, 25}, {2.0f, 8, 40}, {2.0f, 20, 40}};
    // With 2 s, one frame is an eighth: 10 + 3.75, rounded down to 13. Four frames are half, 25;
    // eight reach 40, and twenty stay there through the clamp.
    for (const Case& c : cases)
    {
        Ref<ChargeUpEffect> effect = Charge(c.chargeTime);
        Frames(c.frames);
        EXPECT_EQ(c.amount, effect->Amount) << c.chargeTime << " s after " << c.frames << " frames";
        EXPECT_EQ(c.amount, effect->LastAmount);
        effect->End();
        // End has put the second ability on the bar; without the first one back, the next round
        // would start from the wrong definition.
        m_Bar->SetDefinition(m_Charged);
    }
}

TEST_F(ChargeUpEffectTest, WhileTheUsersFigureIsSwappedOutTheTimeCountsOnAndTheAmountWaits)
{
    Ref<ChargeUpEffect> effect = Charge(2.0f);
    Frames(2);
    // 0.5 s of 2 s is a quarter: 10 + 7.5, rounded down to 17.
    EXPECT_EQ(17, effect->Amount);
    PutOnSide(m_FigureB);
    Frames(4);
    // Two frames before the swap and four after it, 6 × 0.25 s, while the amount below still
    // stands at 17.
    EXPECT_FLOAT_EQ(1.5f, effect->Elapsed());
    EXPECT_EQ(17, effect->Amount);
    PutOnSide(m_FigureA);
    Frames(1);
    EXPECT_EQ(36, effect->Amount) << "1.75 s of 2: 10 + 30 × 0.875, rounded down";
}

TEST_F(ChargeUpEffectTest, AtItsEndTheBarShowsTheSecondAbilityOnlyWhileTheUsersFigureIsOnTheField)
{
    for (bool swappedOut : {false, true})
    {
        Ref<ChargeUpEffect> effect = Charge(1.0f);
        if (swappedOut)
            PutOnSide(m_FigureB);
        effect->End();
        // With the other figure on the side the stats differ, so the search for the bar is skipped
        // and the charged ability stays.
        EXPECT_EQ(swappedOut ? kChargedId : kSwappedInId, m_Bar->Definition()->Id()) << "swapped out: " << swappedOut;
        // Figure and bar are put back in both rounds, so neither depends on the other's outcome.
        PutOnSide(m_FigureA);
        m_Bar->SetDefinition(m_Charged);
    }
}
} // namespace
