// The periodic damage as an ability applies it: the kind's class on the aimed side, with the
// user's stats as the attacker, the record's duration and interval, and the ability's damage
// as the budget; kind 5 left to the ability library; the speed, team-damage and companion kinds.

#include "Game/AbilityEffects/DamageStatuses/DamageStatusKinds.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/DamageOverTimeEffect.h"
#include "Game/AbilityEffects/DamageStatuses/CompanionStrikeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageTakenStatuses.h"
#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/AbilityEffects/DamageStatuses/TimedDamageStatus.h"

namespace
{
using Game::AbilityEffects::DamageOverTimeStatus;
using Game::AbilityEffects::PulsedDamageStatus;
using Game::AbilityEffects::TimedDamageStatus;

class DamageStatusKindsTest : public AbilityBehaviourTest
{
protected:
    void SetUp() override
    {
        AbilityBehaviourTest::SetUp();
        // The fixture's end resets the table to its own library's classes.
        Game::AbilityEffects::DamageStatusKinds::Register();
        BuildAbilityBattle();
    }
};

TEST_F(DamageStatusKindsTest, AnAbilityPutsThePeriodicDamageOnTheAimedSide)
{
    Use(Ability(2));
    Ref<Game::Abilities::StatusTimer> record = ScriptRuntime::New<Game::Abilities::StatusTimer>();
    record->Duration = 4.0f;
    record->Strength = 1.0f;
    m_Behaviour->ApplyStatus(3, record);
    Ref<PulsedDamageStatus> effect = m_SecondActions->GetStatus<DamageOverTimeStatus>();
    ASSERT_NE(nullptr, effect);
    EXPECT_TRUE(effect->IsActive);
    EXPECT_EQ(m_SecondActions.Get(), effect->Battler.Get());
    EXPECT_EQ(First().Get(), effect->Attacker.Get());
    EXPECT_EQ(Second().Get(), effect->TargetStats.Get());
    EXPECT_EQ(4.0f, effect->Duration);
    EXPECT_EQ(1.0f, effect->Interval);
    EXPECT_GE(effect->DamageBudget, 1);
    effect->End();
}

// This library's kinds leave kind 5 to the ability library's damage over time, whichever
// of the two registers last.
TEST_F(DamageStatusKindsTest, KindFiveStaysTheAbilityLibrarysDamageOverTime)
{
    Use(Ability(2));
    Ref<Game::Abilities::StatusTimer> record = ScriptRuntime::New<Game::Abilities::StatusTimer>();
    record->Duration = 4.0f;
    record->Strength = 1.0f;
    m_Behaviour->ApplyStatus(5, record);
    EXPECT_EQ(nullptr, m_SecondActions->GetStatus<TimedDamageStatus>().Get());
    Ref<Game::AbilityEffects::DamageOverTimeEffect> effect = m_SecondActions->GetStatus<Game::AbilityEffects::DamageOverTimeEffect>();
    ASSERT_NE(nullptr, effect);
    effect->End();
}

TEST_F(DamageStatusKindsTest, TheSpeedTheTeamsDamageAndTheCompanionKindsTakeTheRecordsNumbers)
{
    // The battle's captions stay off: the scene has no popups to show them with.
    Game::Battle::TestBattleTuning tuning;
    tuning.m_ShowBattleTexts = false;
    Use(Ability(2));
    Ref<Game::Abilities::StatusTimer> record = ScriptRuntime::New<Game::Abilities::StatusTimer>();
    record->Value = 3;
    record->Duration = 4.0f;
    record->Strength = 1.5f;
    record->Mode = 1;
    m_Behaviour->ApplyStatus(2, record);
    Ref<Game::AbilityEffects::MeterSpeedStatus> speed = m_SecondActions->GetStatus<Game::AbilityEffects::MeterSpeedStatus>();
    ASSERT_NE(nullptr, speed);
    EXPECT_TRUE(speed->UsesSpeedBonus);
    EXPECT_EQ(3, speed->SpeedBonus);
    EXPECT_EQ(m_SecondActions.Get(), speed->Battler.Get());
    speed->End();
    m_Behaviour->ApplyStatus(17, record);
    Ref<Game::AbilityEffects::TeamDamageTakenStatus> taken = m_SecondActions->GetStatus<Game::AbilityEffects::TeamDamageTakenStatus>();
    ASSERT_NE(nullptr, taken);
    EXPECT_EQ(1.5f, taken->Multiplier);
    taken->End();
    m_Behaviour->ApplyStatus(23, record);
    Ref<Game::AbilityEffects::CompanionStrikeStatus> companion = m_SecondActions->GetStatus<Game::AbilityEffects::CompanionStrikeStatus>();
    ASSERT_NE(nullptr, companion);
    EXPECT_EQ(1, companion->Variant);
    EXPECT_EQ(4.0f, companion->Duration);
    EXPECT_EQ(m_Battle->m_FirstFigure.Get(), companion->Anchor.Get()) << "beside the user";
    companion->End();
}
} // namespace
