// The statuses the battle rules ask for, as the status effects' table makes them: the
// guard's charges decide whether it counts as beneficial, the curse has no time limit, the
// hazard's two values are its duration and interval, the lock's status is kind 18's, the mark
// its own class, and a kind without a class makes none.

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageStatusKinds.h"
#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/AbilityEffects/EffectRefusals.h"
#include "Game/AbilityEffects/RuleAbilityStatus.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/AbilityEffects/StatusKind18Effect.h"
#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/Battle/Rules/RuleEffects.h"

namespace
{
using Game::AbilityEffects::MeterSpeedStatus;
using Game::Battle::RuleEffects;

// Runs each test in an ability battle with the damage kinds registered. RuleEffects::Current()
// needs no setup here, because the table's implementation installs itself during static
// initialisation.
class RuleStatusesTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        // Fills the creation table. Without creators the Create methods that go through the table
        // would hand back empty references.
        Game::AbilityEffects::DamageStatusKinds::Register();
        BuildAbilityBattle();
    }
};

// Follows the charges through the table into the status: they become its SpeedBonus, and their
// number decides the polarity.
TEST_F(RuleStatusesTest, TheGuardIsTheWholeMeterSpeedStatusBeneficialWhileItHasCharges)
{
    struct Case
    {
        int32_t charges;
        int32_t polarity;
    };
    // With 2 charges the polarity is 1, with none it is 2. The zero case also shows that a spent
    // guard is still recognised as a guard, since IsGuard looks at the class alone.
    for (const Case c : {Case{2, 1}, Case{0, 2}})
    {
        SCOPED_TRACE(c.charges);
        Ref<Game::Abilities::StatusEffect> guard = RuleEffects::Current().CreateGuard(m_SecondActions, c.charges);
        MeterSpeedStatus* speed = dynamic_cast<MeterSpeedStatus*>(guard.Get());
        // An assertion rather than an expectation, because the lines below dereference the cast
        // pointer.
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

    // The hazard is made without a visual object. The last two numbers differ so that a swap of
    // duration and interval would show.
    Ref<Game::Abilities::StatusEffect> hazard = RuleEffects::Current().CreateHazard(nullptr, m_SecondActions, 3, 4.0f, 0.5f);
    auto* damage = dynamic_cast<Game::AbilityEffects::DamageOverTimeStatus*>(hazard.Get());
    ASSERT_NE(nullptr, damage);
    EXPECT_EQ(m_SecondActions.Get(), damage->Battler.Get());
    // CreateHazard sets no attacker in the record, so the damage belongs to nobody.
    EXPECT_EQ(nullptr, damage->Attacker.Get());
    EXPECT_EQ(4.0f, damage->Duration);
    EXPECT_EQ(0.5f, damage->Interval);
}

// Checks recognition on effects built directly, then empties one entry of the creation table to
// reach the path where no class is found.
TEST_F(RuleStatusesTest, TheWardAndTheBlockAreRecognisedAndAKindWithoutAClassMakesNothing)
{
    Ref<Game::AbilityEffects::DebuffWardEffect> ward = ScriptRuntime::New<Game::AbilityEffects::DebuffWardEffect>();
    Ref<Game::AbilityEffects::BuffBlockEffect> block = ScriptRuntime::New<Game::AbilityEffects::BuffBlockEffect>();
    EXPECT_TRUE(RuleEffects::Current().IsDebuffWard(*ward.Get()));
    EXPECT_FALSE(RuleEffects::Current().IsBuffBlock(*ward.Get()));
    EXPECT_TRUE(RuleEffects::Current().IsBuffBlock(*block.Get()));
    // A null creator under kind 18 makes Find return null, which Create turns into an empty
    // reference instead of calling it.
    Game::AbilityEffects::StatusCreation::Register(18, nullptr);
    EXPECT_EQ(nullptr, RuleEffects::Current().CreateLockStatus(First(), m_FirstActions, 2.0f).Get());
    // The table is static and outlives this test, so the null entry is wiped and the kinds are
    // registered again before another test in the same process uses them.
    Game::AbilityEffects::StatusCreation::ResetStatics();
    Game::AbilityEffects::DamageStatusKinds::Register();
}

// The lock's status marks the advantaged figure without changing a stat and ends after its
// seconds, which is what lets the lock look again; the mark names the ability used.
TEST_F(RuleStatusesTest, TheLockStatusAndTheMarkComeFromTheirClasses)
{
    // Read before the status is applied, so that the later comparison can show that applying it
    // left the bonus alone.
    const int32_t strength = First()->GetModifierBonus(1);
    Ref<Game::Abilities::StatusEffect> lock = RuleEffects::Current().CreateLockStatus(First(), m_FirstActions, 2.0f);
    auto* status = dynamic_cast<Game::AbilityEffects::StatusKind18Effect*>(lock.Get());
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(First().Get(), status->Stats.Get());
    EXPECT_EQ(m_FirstActions.Get(), status->Side.Get());
    // Compares both fields at once: mode 1 and amount 0, the fixed values CreateLockStatus puts in
    // the record.
    EXPECT_EQ((std::vector<int32_t>{1, 0}), (std::vector<int32_t>{status->Mode, status->Amount}));
    EXPECT_EQ(2.0f, status->TimeLeft);
    Game::Abilities::StatusEffectManager::Instance()->ApplyToStats(First(), lock);
    EXPECT_EQ(strength, First()->GetModifierBonus(1));
    // Ends the applied status before the mark is made, so the figure does not keep it for the rest
    // of the test.
    lock->End();

    const Ref<Game::Abilities::AbilityDefinition> ability = Ability();
    Ref<Game::Abilities::StatusEffect> mark = RuleEffects::Current().CreateMark(Second(), m_SecondActions, ability, 3.0f);
    auto* ruleMark = dynamic_cast<Game::AbilityEffects::RuleAbilityStatus*>(mark.Get());
    ASSERT_NE(nullptr, ruleMark);
    EXPECT_EQ(Second().Get(), ruleMark->Stats.Get());
    // Compares pointers: the mark must refer to the very ability it was given, not to an equal
    // one.
    EXPECT_EQ(ability.Get(), ruleMark->Ability.Get());
    EXPECT_EQ(3.0f, ruleMark->TimeLeft);
}
} // namespace
