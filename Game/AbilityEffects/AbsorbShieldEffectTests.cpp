// The absorb shield on a side: hits swallowed and the shield worn by their base amounts,
// the piercing extra of an unlocked ability, the heal of a shield that lasted, the evaded
// hit that lands as 0, the damage over time absorbed, and the shell's shrinking.

#include "Game/AbilityEffects/AbsorbShieldEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/DamageOverTimeEffect.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"

namespace
{
using Game::AbilityEffects::AbsorbShieldEffect;
using Game::AbilityEffects::ShieldVisual;
using Game::Battle::DamageInfo;

// The shield stands on the second side and the first figure strikes. The tests count time in steps
// of a quarter second, so Run(8) is two seconds.
class AbsorbShieldEffectTest : public LastingEffectsTest
{
protected:
    // Without a shell prefab the empty name is used, so no visual is spawned and the test sees
    // just the absorbing.
    Ref<AbsorbShieldEffect> Shield(float capacity, int32_t heal, float duration = 4.0f, GameObjectRef shell = nullptr)
    {
        Ref<AbsorbShieldEffect> effect = ScriptRuntime::New<AbsorbShieldEffect>();
        if (shell != nullptr)
            effect->ctor(shell, m_SecondActions, heal, nullptr, duration, capacity);
        else
            effect->ctor(Text(""), m_SecondActions, heal, nullptr, duration, capacity);
        return OnSide(m_SecondActions, effect);
    }
    // A hit of the first figure on the second, from an ability unless none is asked for.
    Ref<DamageInfo> Hit(int32_t amount, int32_t critical = 0, const Ref<AbilityDefinition>& ability = nullptr)
    {
        Ref<DamageInfo> damage = ScriptRuntime::New<DamageInfo>(amount, 2, true);
        damage->attacker = First();
        damage->target = Second();
        damage->criticalBonus = critical;
        // The source is an ability in either case. The one made here carries no piercing extra, so
        // the shield stops its hits.
        damage->source = ability != nullptr ? ability : Ability(0, amount);
        // The shield edits this same object, so the caller can read from it afterwards what
        // landed.
        Second()->TakeDamage(damage);
        return damage;
    }
};

// The capacity goes 100, 60, 20, -20. The third hit breaks the shield and is still swallowed,
// which is why the health is untouched until the fourth.
TEST_F(AbsorbShieldEffectTest, ThreeHitsOfFortyAreSwallowedAndTheThirdWearsAHundredThrough)
{
    Ref<AbsorbShieldEffect> shield = Shield(100.0f, 25);
    Hit(40);
    Hit(40);
    EXPECT_FALSE(shield->IsEnded);
    EXPECT_FLOAT_EQ(20.0f, shield->CapacityLeft);
    Hit(40);
    EXPECT_TRUE(shield->IsEnded);
    EXPECT_EQ((std::vector<std::string>{"damage 0", "damage 0", "damage 0"}), m_Records->m_Log) << "no heal when worn through";
    EXPECT_EQ(kHealth, Second()->CurrentHealth);
    Hit(40);
    EXPECT_EQ(kHealth - 40, Second()->CurrentHealth) << "the next hit lands";
}

TEST_F(AbsorbShieldEffectTest, OnlyTheBaseAmountWearsTheShieldAndOnlyAPiercingExtraOfAnUnlockedAbilityPasses)
{
    Ref<AbilityDefinition> piercing = Ability(0, 30);
    piercing->SetId(41);
    piercing->m_Extra = ScriptRuntime::New<Game::Abilities::AbilityExtra>();
    piercing->m_Extra->Kind = AbsorbShieldEffect::kPiercingExtraKind;
    struct Case
    {
        const char* name;
        bool unlocked;
        int32_t landed;
    } cases[] = {
        {"the ability locked", false, 0},
        {"the ability unlocked", true, 30 + 500},
    };
    // The locked case runs first, while the definition has no entry for the ability. In both cases
    // 100 - 30 leaves 70, and what differs is whether 30 + 500 = 530 lands or 0.
    for (const Case& c : cases)
    {
        First()->CurrentAbilities->Clear();
        First()->UnlockedAbilityCount = 0;
        if (c.unlocked)
        {
            // The figure needs the ability among its current ones, an entry in its definition and
            // a count that covers it before it is treated as unlocked.
            First()->CurrentAbilities->Add(piercing);
            First()->Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(piercing->Id(), 10));
            First()->UnlockedAbilityCount = 1;
        }
        Ref<AbsorbShieldEffect> shield = Shield(100.0f, 0);
        Ref<DamageInfo> hit = Hit(30, 500, piercing);
        EXPECT_EQ(c.landed, hit->Total()) << c.name;
        EXPECT_FLOAT_EQ(70.0f, shield->CapacityLeft) << c.name << ": a large critical wears only the base";
        // Ended by hand, because a second shield on the side would renew this one and not start
        // afresh.
        shield->End();
    }
}

TEST_F(AbsorbShieldEffectTest, AShieldThatLastsHealsItsAmountAndOneOfNoHealOnlyEnds)
{
    for (int32_t heal : {25, 0})
    {
        // Lowered first so that a heal has room to show: 25 leads to 525 and 0 leaves 500, with
        // the hit of 40 swallowed in between.
        Second()->CurrentHealth = 500;
        m_Records->m_Log.clear();
        Ref<AbsorbShieldEffect> shield = Shield(100.0f, heal, 2.0f);
        Hit(40);
        Run(8);
        EXPECT_TRUE(shield->IsEnded) << heal;
        EXPECT_EQ(500 + heal, Second()->CurrentHealth) << heal;
    }
}

TEST_F(AbsorbShieldEffectTest, AnEvadedHitWearsTheShieldAndLandsAsAHitOfZero)
{
    Ref<AbsorbShieldEffect> shield = Shield(100.0f, 0);
    Ref<DamageInfo> damage = ScriptRuntime::New<DamageInfo>(40, 2, true);
    damage->attacker = First();
    damage->source = Ability(0, 40);
    // The shield clears this mark when it swallows the hit, so the hit is recorded as "damage 0"
    // and still takes 40 of the 100.
    damage->dodged = true;
    Second()->TakeDamage(damage);
    EXPECT_FALSE(damage->dodged);
    EXPECT_FLOAT_EQ(60.0f, shield->CapacityLeft);
    EXPECT_EQ((std::vector<std::string>{"damage 0"}), m_Records->m_Log);
}

TEST_F(AbsorbShieldEffectTest, DamageOverTimeTicksAreAbsorbedWhole)
{
    // The shield's 20 seconds outlast the ten seconds run below, so its expiry cannot mix with the
    // ticks.
    Ref<AbsorbShieldEffect> shield = Shield(1000.0f, 0, 20.0f);
    Ref<Game::AbilityEffects::DamageOverTimeEffect> dot = ScriptRuntime::New<Game::AbilityEffects::DamageOverTimeEffect>();
    dot->ctor(nullptr, m_SecondActions, First(), 100, nullptr, 10.0f, 3.0f);
    OnSide(m_SecondActions, dot);
    Run(40);
    EXPECT_EQ((std::vector<std::string>{"damage 0", "damage 0", "damage 0"}), m_Records->m_Log);
    // 100 shared over three ticks in whole numbers is 33 each, so 99 is worn off and 901 left.
    EXPECT_FLOAT_EQ(1000.0f - 99.0f, shield->CapacityLeft);
    EXPECT_EQ(kHealth, Second()->CurrentHealth);
}

TEST_F(AbsorbShieldEffectTest, TheShellShrinksFromFullSizeToEightTenthsOverTheDurationAndIsFinished)
{
    GameObjectRef prefab = Made("Shell");
    prefab->SetActive(false);
    Ref<ShieldVisual> template_ = prefab->AddComponent<ShieldVisual>();
    template_->ShellTransform = Made("inner", prefab)->transform();
    Ref<AbsorbShieldEffect> shield = Shield(100.0f, 0, 4.0f, prefab);
    ASSERT_NE(nullptr, shield->Shell);
    // Held separately because the effect drops its own reference when it ends, and the scale is
    // read after that.
    Ref<ShieldVisual> shell = shield->Shell;
    EXPECT_FLOAT_EQ(1.0f, shell->ShellTransform->localScale().x);
    Run(8);
    EXPECT_FLOAT_EQ(0.9f, shell->ShellTransform->localScale().x);
    EXPECT_FLOAT_EQ(0.9f, shell->ShellTransform->localScale().z);
    // 3.75 of the 4 seconds are gone, a share of 0.0625, so the scale is 0.8 + 0.2 * 0.0625 =
    // 0.8125. One more step reaches 0.8 and the end.
    Run(7);
    EXPECT_NEAR(0.8125f, shell->ShellTransform->localScale().y, 1e-6f);
    Run();
    EXPECT_TRUE(shield->IsEnded);
    EXPECT_FLOAT_EQ(0.8f, shell->ShellTransform->localScale().x);
    EXPECT_EQ(nullptr, shield->Shell) << "the shell was finished";
}
} // namespace
