// The thorns aura on the ability battle: a hit on the side's figure strikes the opponent
// for half of it (rounded up) with the battle paused meanwhile; hits while paused are
// saved (single points dropped) and answered once with their sum on the resume; the stun
// rolled against the aura holder's own resistance, and the resisted text otherwise.

#include "Game/AbilityEffects/ThornsAuraEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"

namespace
{
using Game::AbilityEffects::ThornsAuraEffect;
using Game::Battle::DamageInfo;

// A resistance source is a plain function pointer and can capture nothing, so the value it answers
// with and the figure it answers for are kept at file scope.
float s_ThornsResistance = 0.0f;
const Game::Figures::FigureStats* s_ThornsResisting = nullptr;
float ThornsTestResistance(const Game::Figures::FigureStats& stats)
{
    // Figures are told apart by address: the chosen stats get the set resistance, others get 0.
    // While s_ThornsResisting is null nobody resists.
    return &stats == s_ThornsResisting ? s_ThornsResistance : 0.0f;
}

class ThornsAuraEffectTest : public LastingEffectsTest
{
protected:
    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        Game::AbilityEffects::FigureBattleTerms::SetResistanceSource(&ThornsTestResistance);
        // Both values outlive a test, so they are reset here and one test's resistance cannot
        // reach the next.
        s_ThornsResistance = 0.0f;
        s_ThornsResisting = nullptr;
    }
    void TearDown() override
    {
        // The source is global too, so it is taken out again while the base fixture still stands,
        // and the raw pointer is dropped before the base tears down the figures.
        Game::AbilityEffects::FigureBattleTerms::SetResistanceSource(nullptr);
        s_ThornsResisting = nullptr;
        LastingEffectsTest::TearDown();
    }
    Ref<ThornsAuraEffect> Aura(float stunChance = 0.0f)
    {
        Ref<ThornsAuraEffect> aura = ScriptRuntime::New<ThornsAuraEffect>();
        // The aura has no owner and a duration of 30. The default chance of 0 keeps the stun out
        // of tests that look at damage.
        aura->ctor(m_SecondActions, nullptr, 30.0f, stunChance);
        return OnSide(m_SecondActions, aura);
    }
    static void Hit(const Ref<Stats>& target, const Ref<Stats>& attacker, int32_t amount)
    {
        Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(amount, 2, true);
        hit->attacker = attacker;
        hit->target = target;
        target->TakeDamage(hit);
    }
    bool OpponentStunned() const { return m_FirstActions->HasStatus<Game::AbilityEffects::FreezeStatus>(); }
};

TEST_F(ThornsAuraEffectTest, AHitStrikesTheOpponentForHalfOfItRoundedUp)
{
    Aura();
    Hit(Second(), First(), 15);
    Run(2);
    // Half of 15 is 7.5, which rounds up to 8.
    EXPECT_EQ(kHealth - 8, First()->CurrentHealth);
    EXPECT_FALSE(m_Battle->IsPaused());
    EXPECT_FALSE(OpponentStunned()) << "no stun without a chance";
}

TEST_F(ThornsAuraEffectTest, HitsWhilePausedAreSavedWithoutSinglePointsAndStruckOnceWithTheirSumOnTheResume)
{
    Ref<ThornsAuraEffect> aura = Aura();
    m_Battle->Pause(true);
    Hit(Second(), First(), 6);
    Hit(Second(), First(), 1);
    Hit(Second(), First(), 9);
    // 6 + 9 = 15, the hit of 1 being dropped. The health below cannot show the drop, because 15
    // and 16 both halve to 8.
    EXPECT_EQ(15, aura->StoredDamage);
    Run(2);
    EXPECT_EQ(kHealth, First()->CurrentHealth);
    m_Battle->Resume();
    EXPECT_EQ(0, aura->StoredDamage);
    Run(2);
    EXPECT_EQ(kHealth - 8, First()->CurrentHealth);
    // Separate answers of 3 and 5 would also cost 8 health, so it is the log that shows a single
    // strike for the sum.
    EXPECT_EQ((std::vector<std::string>{"damage 6", "damage 1", "damage 9", "damage 8"}), m_Records->m_Log);
}

TEST_F(ThornsAuraEffectTest, TheStunIsRolledAgainstTheHoldersOwnResistance)
{
    struct Case
    {
        const char* name;
        bool holderResists;
        bool stunned;
    } cases[] = {
        {"the holder's resistance of 1 keeps the stun off", true, false},
        {"the opponent's resistance of 1 does not", false, true},
    };
    for (const Case& c : cases)
    {
        s_ThornsResistance = 1.0f;
        // Second() holds the aura and First() is struck by it, so the cases differ just in whose
        // resistance is 1.
        s_ThornsResisting = c.holderResists ? Second().Get() : First().Get();
        Ref<ThornsAuraEffect> aura = Aura(2.0f);
        Hit(Second(), First(), 10);
        Run(2);
        EXPECT_EQ(c.stunned, OpponentStunned()) << c.name;
        // The aura and a stun it caused are ended so that the next case starts without them.
        aura->End();
        if (Ref<Game::AbilityEffects::FreezeStatus> stun = m_FirstActions->GetStatus<Game::AbilityEffects::FreezeStatus>())
            stun->End();
    }
}
} // namespace
