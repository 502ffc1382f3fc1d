// The statuses the battle rules ask for, as the status effects' table makes them: the
// guard's charges decide whether it counts as beneficial, the curse has no time limit, the
// hazard's two values are its duration and interval, and a kind without a class makes none.

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageStatusKinds.h"
#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/AbilityEffects/EffectRefusals.h"
#include "Game/Battle/Rules/RuleEffects.h"

namespace
{
using Game::AbilityEffects::MeterSpeedStatus;
using Game::Battle::RuleEffects;

class RuleStatusesTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        Game::AbilityEffects::DamageStatusKinds::Register();
        BuildAbilityBattle();
    }
};

TEST_F(RuleStatusesTest, TheGuardIsTheWholeMeterSpeedStatusBeneficialWhileItHasCharges)
{
    struct Case
    {
        int32_t charges;
        int32_t polarity;
    };
    for (const Case c : {Case{2, 1}, Case{0, 2}})
    {
        SCOPED_TRACE(c.charges);
        Ref<Game::Abilities::StatusEffect> guard = RuleEffects::Current().CreateGuard(m_SecondActions, c.charges);
        MeterSpeedStatus* speed = dynamic_cast<MeterSpeedStatus*>(guard.Get());
        ASSERT_NE(nullptr, speed);
        EXPECT_TRUE(speed->UsesSpeedBonus);
        EXPECT_EQ(c.charges, speed->SpeedBonus);
        EXPECT_EQ(-1.0f, speed->Duration);
        EXPECT_EQ(c.polarity, guard->Polarity());
        EXPECT_TRUE(RuleEffects::Current().IsGuard(*guard.Get()));
        EXPECT_FALSE(RuleEffects::Current().IsDebuffWard(*guard.Get()));
    }
}

TEST_F(RuleStatusesTest, TheCurseAndTheHazardComeFromTheirKindsClasses)
{
    Ref<Game::Abilities::StatusEffect> curse = RuleEffects::Current().CreateCurse(m_FirstActions);
    ASSERT_NE(nullptr, dynamic_cast<Game::AbilityEffects::AbilityLockStatus*>(curse.Get()));

    Ref<Game::Abilities::StatusEffect> hazard = RuleEffects::Current().CreateHazard(nullptr, m_SecondActions, 3, 4.0f, 0.5f);
    auto* damage = dynamic_cast<Game::AbilityEffects::DamageOverTimeStatus*>(hazard.Get());
    ASSERT_NE(nullptr, damage);
    EXPECT_EQ(m_SecondActions.Get(), damage->Battler.Get());
    EXPECT_EQ(nullptr, damage->Attacker.Get());
    EXPECT_EQ(4.0f, damage->Duration);
    EXPECT_EQ(0.5f, damage->Interval);
}

TEST_F(RuleStatusesTest, TheWardAndTheBlockAreRecognisedAndAKindWithoutAClassMakesNothing)
{
    Ref<Game::AbilityEffects::DebuffWardEffect> ward = ScriptRuntime::New<Game::AbilityEffects::DebuffWardEffect>();
    Ref<Game::AbilityEffects::BuffBlockEffect> block = ScriptRuntime::New<Game::AbilityEffects::BuffBlockEffect>();
    EXPECT_TRUE(RuleEffects::Current().IsDebuffWard(*ward.Get()));
    EXPECT_FALSE(RuleEffects::Current().IsBuffBlock(*ward.Get()));
    EXPECT_TRUE(RuleEffects::Current().IsBuffBlock(*block.Get()));
    EXPECT_EQ(nullptr, RuleEffects::Current().CreateLockStatus(First(), m_FirstActions, 2.0f).Get());
    EXPECT_EQ(nullptr, RuleEffects::Current().CreateMark(First(), m_FirstActions, nullptr, 2.0f).Get());
}
} // namespace
