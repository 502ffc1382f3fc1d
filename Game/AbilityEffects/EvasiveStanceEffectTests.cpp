// The evasive stance on a figure: which hits miss, which land and how they end the stance
// (at once, or through the break-out that pauses the battle), the damage over time forced
// to miss, the negative effects let through or refused, the creating ability's bar, the
// expiry through the break-out, the stance without a time, and the end by another ability.

#include "Game/AbilityEffects/EvasiveStanceEffect.h"

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/AbilityEffects/DamageOverTimeEffect.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"

namespace
{
using Game::AbilityEffects::EvasiveStanceEffect;
using Game::Battle::DamageInfo;

// Puts the stance on the second figure and lets the first one attack it. Stance() builds and
// applies the effect, Hit() sends one damage record through the figure's TakeDamage, and the
// inherited Run() moves time on, so the stance reacts to hits as it would in a battle.
class EvasiveStanceEffectTest : public LastingEffectsTest
{
protected:
    // Distinct from the id 32 that the last test gives to the other ability, since the stance
    // tells its own ability apart by id.
    static constexpr int32_t kStanceAbility = 31;

    void SetUp() override
    {
        LastingEffectsTest::SetUp();
        AddBattlePools();
        m_StanceAbility = Ability(2);
        m_StanceAbility->SetId(kStanceAbility);
        // The bar belongs to the same figure and ability as the stance and sits among the side's
        // markers, so the tests can watch the stance switch it off and on.
        m_Bar = Made("stanceBar")->AddComponent<Game::Abilities::RecordingAbilityBar>();
        m_Bar->Setup(Second(), m_StanceAbility);
        m_SecondActions->m_Markers->Add(m_Bar);
    }
    void TearDown() override
    {
        // The sealed list is static and one test puts m_Bar into it, so it is emptied here, or the
        // entry would carry over into the next test.
        Game::AbilityEffects::AbilitySealEffect::ResetStatics();
        m_Bar = nullptr;
        m_StanceAbility = nullptr;
        LastingEffectsTest::TearDown();
    }
    // The default of five seconds outlasts the short runs in these tests, so a stance that ends
    // there did so because of a hit or an ability, not because of time.
    Ref<EvasiveStanceEffect> Stance(float duration = 5.0f)
    {
        Ref<EvasiveStanceEffect> effect = ScriptRuntime::New<EvasiveStanceEffect>();
        effect->ctor(Second(), m_SecondActions, m_Battle->m_SecondCamera, kStanceAbility, nullptr, duration);
        return OnFigure(Second(), effect);
    }
    // A hit on the stance's figure of the attacker, from an ability of the scope (0: none).
    Ref<DamageInfo> Hit(const Ref<Stats>& attacker, int32_t scope, bool counter = false)
    {
        Ref<DamageInfo> damage = ScriptRuntime::New<DamageInfo>(40, 2, true);
        damage->attacker = attacker;
        damage->target = Second();
        damage->isReaction = counter;
        // With scope 0 the record keeps no source, which is how a hit without an ability is made.
        if (scope > 0)
            damage->source = Ability(0, 40, scope);
        Second()->TakeDamage(damage);
        return damage;
    }

    Ref<AbilityDefinition> m_StanceAbility;
    Ref<Game::Abilities::RecordingAbilityBar> m_Bar;
};

// A hit that misses leaves the stance standing. One that lands ends it at once if an ability
// caused it, and otherwise through the break-out: the team hit carries an ability and ends it
// directly, while own and counter damage carry none and pause the battle first.
TEST_F(EvasiveStanceEffectTest, WhichHitsMissAndHowTheOthersEndTheStance)
{
    struct Case
    {
        const char* name;
        bool ownDamage;
        int32_t scope;
        bool counter;
        bool evaded;
        bool endsAtOnce;
        bool breaksOut;
    } cases[] = {
        {"a single-target hit by the other side", false, 1, false, true, false, false},
        {"damage without an ability from another figure", false, 0, false, true, false, false},
        {"a hit on the whole team", false, 2, false, false, true, false},
        {"the figure's own damage", true, 0, false, false, false, true},
        {"counter damage", false, 0, true, false, false, true},
    };
    for (const Case& c : cases)
    {
        // Read anew for each case, because every landed hit of an earlier case has already taken
        // 40.
        const int32_t health = Second()->CurrentHealth;
        Ref<EvasiveStanceEffect> stance = Stance();
        Ref<DamageInfo> hit = Hit(c.ownDamage ? Second() : First(), c.scope, c.counter);
        EXPECT_EQ(c.evaded, hit->dodged) << c.name;
        EXPECT_EQ(c.evaded, hit->forcedMiss) << c.name;
        EXPECT_EQ(c.evaded ? health : health - 40, Second()->CurrentHealth) << c.name;
        EXPECT_EQ(c.endsAtOnce, stance->IsEnded) << c.name;
        EXPECT_EQ(c.breaksOut, stance->BreakOutRunning) << c.name;
        EXPECT_EQ(c.breaksOut, m_Battle->IsPaused()) << c.name << ": the break-out pauses the battle";
        // Three steps are enough for the break-out to finish and release the pause, but far too
        // few for the stance to run out, so after an evaded hit it must still be there.
        Run(3);
        EXPECT_FALSE(m_Battle->IsPaused()) << c.name;
        EXPECT_EQ(!c.evaded, stance->IsEnded) << c.name;
        // After an evaded hit the stance still runs. It cannot stack and a second one would only
        // refresh it, so it has to go before the next case applies its own.
        stance->End();
    }
}

TEST_F(EvasiveStanceEffectTest, DamageOverTimeIsAcceptedButItsTicksMiss)
{
    // Twenty seconds keep the stance up for the whole ten of the damage over time.
    Stance(20.0f);
    Ref<Game::AbilityEffects::DamageOverTimeEffect> dot = ScriptRuntime::New<Game::AbilityEffects::DamageOverTimeEffect>();
    dot->ctor(nullptr, m_SecondActions, First(), 100, nullptr, 10.0f, 3.0f);
    OnSide(m_SecondActions, dot);
    EXPECT_TRUE(dot->IsActive);
    Run(40);
    // The 100 damage arrive as three hits of 33, each logged as evaded, so the effect itself keeps
    // ticking while its damage is turned into misses.
    EXPECT_EQ((std::vector<std::string>{"evaded 33", "evaded 33", "evaded 33"}), m_Records->m_Log);
    EXPECT_EQ(kHealth, Second()->CurrentHealth);
}

TEST_F(EvasiveStanceEffectTest, TheListedNegativeEffectsPassAndOthersEndAtOnceWithTheText)
{
    Ref<EvasiveStanceEffect> stance = Stance();
    // Counted before the lock is added, so the single extra text expected below also proves that
    // the accepted lock showed none.
    const size_t texts = ShownPopups().size();
    Ref<Game::AbilityEffects::AbilityLockStatus> lock = ScriptRuntime::New<Game::AbilityEffects::AbilityLockStatus>(m_SecondActions, 0, nullptr, 3.0f);
    OnSide(m_SecondActions, lock);
    EXPECT_FALSE(lock->IsEnded);
    Ref<Game::Abilities::TestStatusEffect> other = ScriptRuntime::New<Game::Abilities::TestStatusEffect>();
    // Polarity 2 marks the effect as negative, and its class is not on the accepted list. Being
    // marked as not removable does not save it from being refused.
    other->m_Polarity = 2;
    other->m_Removable = false;
    OnFigure(Second(), other);
    EXPECT_TRUE(other->IsEnded);
    EXPECT_FALSE(other->IsActive);
    EXPECT_EQ(texts + 1, ShownPopups().size());
    Ref<Game::Abilities::TestStatusEffect> positive = ScriptRuntime::New<Game::Abilities::TestStatusEffect>();
    OnSide(m_SecondActions, positive);
    EXPECT_FALSE(positive->IsEnded);
    EXPECT_FALSE(stance->IsEnded);
}

TEST_F(EvasiveStanceEffectTest, TheCreatingAbilitysBarIsOffWhileItLastsAndComesBackUnlessSealed)
{
    for (bool sealed : {false, true})
    {
        // Each round starts from a usable bar, so the off state checked next can only come from
        // the stance.
        m_Bar->SetUsable(true);
        Ref<EvasiveStanceEffect> stance = Stance();
        EXPECT_FALSE(m_Bar->Usable()) << sealed;
        // The seal is added while the stance already holds the bar off. Ending the stance must
        // then leave the bar off, as the seal still claims it.
        if (sealed)
            Game::AbilityEffects::AbilitySealEffect::Sealed().emplace_back(m_Bar, nullptr);
        stance->End();
        EXPECT_EQ(!sealed, m_Bar->Usable()) << sealed;
    }
}

TEST_F(EvasiveStanceEffectTest, RunningOutBreaksOutWithTheBattlePausedAndWithoutATimeItNeverRunsOut)
{
    Ref<EvasiveStanceEffect> stance = Stance(1.0f);
    // Four steps use up the one second, which starts the break-out but does not end the stance
    // yet; the three steps after it do.
    Run(4);
    EXPECT_TRUE(stance->BreakOutRunning);
    EXPECT_TRUE(m_Battle->IsPaused());
    Run(3);
    EXPECT_TRUE(stance->IsEnded);
    EXPECT_FALSE(m_Battle->IsPaused());

    Ref<EvasiveStanceEffect> timeless = Stance(1.0f);
    // A time left of zero means no limit rather than already expired. The 40 steps are ten times
    // what the first stance needed to run out.
    timeless->ClearTimeLeft();
    Run(40);
    EXPECT_FALSE(timeless->IsEnded);
    EXPECT_FALSE(timeless->BreakOutRunning);
    timeless->End();
}

// The start of another ability only clears StanceActive, and the stance itself ends when that
// ability finishes. The ability that made the stance passes through both events without any
// effect.
TEST_F(EvasiveStanceEffectTest, AnotherAbilityThatIsNotStagedEndsItOnceFinishedTheStancesOwnDoesNot)
{
    Ref<EvasiveStanceEffect> stance = Stance();
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, Second(), m_StanceAbility);
    m_SecondActions->OnAbilityExecuted(m_StanceAbility);
    EXPECT_TRUE(stance->StanceActive);
    EXPECT_FALSE(stance->IsEnded);
    Ref<AbilityDefinition> other = Ability(0);
    other->SetId(32);
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, Second(), other);
    EXPECT_FALSE(stance->StanceActive);
    EXPECT_FALSE(stance->IsEnded);
    m_SecondActions->OnAbilityExecuted(other);
    EXPECT_TRUE(stance->IsEnded);
}
} // namespace
