// The revenge guard on the ability battle: the softened hit (never below 1) and the saved
// share, the strike with the saved amount that ends the guard, the strike of a figure the
// hit defeated (without the guard state), the early ends, and the guard ability's bar.

#include "Game/AbilityEffects/RevengeGuardEffect.h"

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/AbilityEffects/UnavailableEffect.h"
#include "ScriptApi/CoreModule/Mathf.h"

namespace
{
using Game::AbilityEffects::RevengeGuardEffect;
using Game::Battle::DamageInfo;

class RevengeGuardEffectTest : public LastingEffectsTest
{
protected:
    static constexpr int32_t kGuardAbility = 24;

    // Puts a guard on the second figure; by default it saves half of each hit and lasts 10
    // seconds.
    Ref<RevengeGuardEffect> Guard(float reduction, float share = 0.5f, float duration = 10.0f)
    {
        Ref<RevengeGuardEffect> guard = ScriptRuntime::New<RevengeGuardEffect>();
        guard->ctor(Second(), m_SecondActions, m_Battle->m_SecondCamera, kGuardAbility, Text("Strike"), nullptr, duration, share, reduction);
        return OnFigure(Second(), guard);
    }
    // Sends the hit through TakeDamage, so the guard's handlers run as they do in battle, and
    // returns the record so a test can see what they changed.
    Ref<DamageInfo> HitSecond(int32_t amount)
    {
        Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(amount, 2, true);
        hit->attacker = First();
        hit->target = Second();
        Second()->TakeDamage(hit);
        return hit;
    }
};

TEST_F(RevengeGuardEffectTest, AHitIsSoftenedToAtLeastOnePointAndItsShareIsSavedBeforeThat)
{
    struct Case
    {
        float reduction;
        int32_t hit;
        // With a reduction of 0.75 a hit of 10 leaves 2.5, which RoundToInt takes to the even 2. A
        // full reduction leaves 0, raised to 1.
        int32_t taken;
    } cases[] = {{1.0f, 40, 1}, {0.5f, 40, 20}, {0.0f, 40, 40}, {0.75f, 10, 2}, {1.0f, 1, 1}};
    for (const Case& c : cases)
    {
        const int32_t health = Second()->CurrentHealth;
        Ref<RevengeGuardEffect> guard = Guard(c.reduction);
        Ref<DamageInfo> hit = HitSecond(c.hit);
        EXPECT_EQ(health - c.taken, Second()->CurrentHealth) << c.reduction << " of " << c.hit;
        // Measured on the hit as it came in: a hit of 40 saves 20 under every reduction.
        EXPECT_EQ(NuvroEngine::Mathf::RoundToInt(0.5f * static_cast<float>(c.hit)), guard->StoredDamage) << c.reduction << " of " << c.hit;
        EXPECT_EQ(1, hit->sourceKind);
        // No frame runs between the hit and this end, so no strike starts and the next case begins
        // with a fresh guard.
        guard->End();
    }
}

TEST_F(RevengeGuardEffectTest, TheFirstHitThatLandsStrikesTheOpponentOnceWithTheSavedAmountAndEndsTheGuard)
{
    Ref<RevengeGuardEffect> guard = Guard(0.5f);
    HitSecond(40);
    // The second hit lands before any tick, so it joins the same strike: 20 and 20 saved make one
    // strike of 40.
    HitSecond(40);
    EXPECT_EQ(40, guard->StoredDamage);
    // The first tick finds the pending strike and starts it, and the strike pauses the battle at
    // once.
    Run(1);
    EXPECT_TRUE(guard->StrikeStarted);
    EXPECT_TRUE(m_Battle->IsPaused());
    Run(4);
    EXPECT_EQ(kHealth - 40, First()->CurrentHealth);
    EXPECT_FALSE(m_Battle->IsPaused());
    EXPECT_TRUE(guard->IsEnded);
    // Two softened hits and a single strike; a second strike would add a fourth entry.
    EXPECT_EQ((std::vector<std::string>{"damage 20", "damage 20", "damage 40"}), m_Records->m_Log);
}

TEST_F(RevengeGuardEffectTest, AFigureTheHitDefeatsStillStrikesWithoutTheGuardState)
{
    Ref<NuvroEngine::Animator> animator = GiveAnimator(m_Battle->m_SecondFigure, {RevengeGuardEffect::kGuardState, "Strike"});
    // The hit of 40 is not softened and exceeds the 10 points left, so it defeats the figure; half
    // of it, 20, is still saved for the strike.
    Second()->CurrentHealth = 10;
    Ref<RevengeGuardEffect> guard = Guard(0.0f);
    HitSecond(40);
    EXPECT_TRUE(Second()->IsDefeated());
    Run(6);
    EXPECT_EQ(kHealth - 20, First()->CurrentHealth);
    const std::vector<std::string> played = PlayedStates(animator);
    // The animator does have the guard state, so its absence shows that the defeated figure
    // skipped it.
    EXPECT_EQ(played.end(), std::find(played.begin(), played.end(), RevengeGuardEffect::kGuardState));
    EXPECT_NE(played.end(), std::find(played.begin(), played.end(), "Strike"));
}

TEST_F(RevengeGuardEffectTest, ALivingFigurePlaysTheGuardStateBeforeItStrikes)
{
    Ref<NuvroEngine::Animator> animator = GiveAnimator(m_Battle->m_SecondFigure, {RevengeGuardEffect::kGuardState, "Strike"});
    Guard(0.5f);
    HitSecond(40);
    Run(6);
    const std::vector<std::string> played = PlayedStates(animator);
    const auto guardAt = std::find(played.begin(), played.end(), RevengeGuardEffect::kGuardState);
    ASSERT_NE(played.end(), guardAt);
    // The search starts at the guard state, so it finds the strike only if that was played
    // afterwards.
    EXPECT_NE(played.end(), std::find(guardAt, played.end(), "Strike"));
}

TEST_F(RevengeGuardEffectTest, AnUnavailabilityAnotherFinishedAbilityOrRunningOutEndsItWithoutAStrike)
{
    const auto unavailable = [this](const Ref<RevengeGuardEffect>&) {
        Ref<Game::AbilityEffects::UnavailableEffect> effect = ScriptRuntime::New<Game::AbilityEffects::UnavailableEffect>();
        effect->ctor(Second(), nullptr, 1.0f);
        OnFigure(Second(), effect);
    };
    const auto otherAbility = [this](const Ref<RevengeGuardEffect>&) {
        Ref<AbilityDefinition> other = Ability(0);
        other->SetId(kGuardAbility + 1);
        m_SecondActions->OnAbilityExecuted(other);
    };
    // The counterpart to the case above: the same report with the guard's own id must leave it
    // running.
    const auto ownAbility = [this](const Ref<RevengeGuardEffect>&) {
        Ref<AbilityDefinition> own = Ability(2);
        own->SetId(kGuardAbility);
        m_SecondActions->OnAbilityExecuted(own);
    };
    // Nine frames are 2.25 seconds, just past the 2 seconds these guards last.
    const auto runOut = [this](const Ref<RevengeGuardEffect>&) { Run(9); };
    struct Case
    {
        const char* name;
        std::function<void(const Ref<RevengeGuardEffect>&)> act;
        bool ends;
    } cases[] = {
        {"an unavailability", unavailable, true},
        {"another ability finished", otherAbility, true},
        {"the guard's own ability finished", ownAbility, false},
        {"its time running out", runOut, true},
    };
    for (const Case& c : cases)
    {
        Ref<RevengeGuardEffect> guard = Guard(0.5f, 0.5f, 2.0f);
        c.act(guard);
        EXPECT_EQ(c.ends, guard->IsEnded) << c.name;
        // No hit falls in any of these cases, so an end alone must not set off a strike.
        EXPECT_FALSE(guard->StrikeStarted) << c.name;
        EXPECT_EQ(kHealth, First()->CurrentHealth) << c.name;
        // Ends the guard that its own ability left running, so the next case starts without it.
        guard->End();
        // Works on a copy of the list, since ending an effect can take it out of the list being
        // walked.
        for (const Ref<Game::Abilities::StatusEffect>& left : std::vector<Ref<Game::Abilities::StatusEffect>>(Second()->Statuses->begin(), Second()->Statuses->end()))
            left->End();
    }
}

TEST_F(RevengeGuardEffectTest, TheGuardAbilitysBarIsOffWhileItLastsAndComesBackUnlessSealed)
{
    Ref<AbilityDefinition> guardAbility = Ability(2);
    guardAbility->SetId(kGuardAbility);
    Ref<Game::Abilities::RecordingAbilityBar> bar = Made("guardBar")->AddComponent<Game::Abilities::RecordingAbilityBar>();
    bar->Setup(Second(), guardAbility);
    m_SecondActions->m_Markers->Add(bar);
    for (bool sealed : {false, true})
    {
        // Set afresh in each round, so the check after the guard begins shows the guard's own
        // doing.
        bar->SetUsable(true);
        Ref<RevengeGuardEffect> guard = Guard(0.5f);
        EXPECT_FALSE(bar->Usable()) << sealed;
        // Enters the bar as sealed directly, without a seal effect, because the guard only asks
        // whether the bar is held.
        if (sealed)
            Game::AbilityEffects::AbilitySealEffect::Sealed().emplace_back(bar, nullptr);
        guard->End();
        EXPECT_EQ(!sealed, bar->Usable()) << sealed;
    }
    // The list of sealed bars is static and would carry this bar into later tests.
    Game::AbilityEffects::AbilitySealEffect::ResetStatics();
}
} // namespace
