// The counter stance on the ability battle: the exchange between two stances, each
// counter-blow against a counter-blow at half the strength until it would be below 1; an
// ability start bringing both back to full strength; hits that start no counter; a hit
// while the battle is paused answered once it resumes; the accessory visual's strike
// moment; and an opponent without a figure.

#include "Game/AbilityEffects/CounterStanceEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/AccessoryVisual.h"

namespace
{
using Game::AbilityEffects::CounterStanceEffect;
using Game::Battle::DamageInfo;

class CounterStanceEffectTest : public LastingEffectsTest
{
protected:
    Ref<CounterStanceEffect> Stance(const Ref<Game::Battle::ActionManager>& side, int32_t amount, const Ref<ScriptRuntime::Object>& owner = nullptr)
    {
        Ref<CounterStanceEffect> stance = ScriptRuntime::New<CounterStanceEffect>();
        stance->ctor(side, amount, Text("Counter"), Text(""), owner, 60.0f);
        return OnSide(side, stance);
    }
    // A hit of the amount on the record, by the attacker.
    static Ref<DamageInfo> Hit(const Ref<Stats>& target, const Ref<Stats>& attacker, int32_t amount)
    {
        Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(amount, 2, true);
        hit->attacker = attacker;
        hit->target = target;
        target->TakeDamage(hit);
        return hit;
    }
};

TEST_F(CounterStanceEffectTest, TwoStancesHalveTheirBlowsAgainstEachOtherUntilABlowWouldBeBelowOne)
{
    Ref<CounterStanceEffect> first = Stance(m_FirstActions, 8);
    Ref<CounterStanceEffect> second = Stance(m_SecondActions, 8);
    Hit(First(), Second(), 40);
    Run(40);
    // The first stance answers the hit in full; from then on each blow is a reaction.
    EXPECT_EQ((std::vector<std::string>{"damage 40", "damage 8", "damage 4", "damage 4", "damage 2", "damage 2", "damage 1", "damage 1"}),
              m_Records->m_Log);
    EXPECT_FALSE(m_Battle->IsPaused());
    EXPECT_FLOAT_EQ(0.0625f, second->Multiplier);

    // Any ability that starts, on either side, gives both stances their full strength.
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, Second(), Ability(0));
    EXPECT_FLOAT_EQ(1.0f, first->Multiplier);
    EXPECT_FLOAT_EQ(1.0f, second->Multiplier);
}

TEST_F(CounterStanceEffectTest, EvadedSuppressedAndEmptyHitsStartNoCounter)
{
    Stance(m_FirstActions, 8);
    struct Case
    {
        const char* name;
        bool dodged;
        bool suppresses;
        int32_t amount;
    } cases[] = {
        {"an evaded hit", true, false, 40},
        {"a hit that suppresses reactions", false, true, 40},
        {"a hit of 0", false, false, 0},
    };
    for (const Case& c : cases)
    {
        m_Records->m_Log.clear();
        Ref<DamageInfo> hit = ScriptRuntime::New<DamageInfo>(c.amount, 2, true);
        hit->attacker = Second();
        hit->dodged = c.dodged;
        hit->suppressesReactions = c.suppresses;
        First()->TakeDamage(hit);
        Run(4);
        EXPECT_EQ(1u, m_Records->m_Log.size()) << c.name;
        EXPECT_EQ(kHealth, Second()->CurrentHealth) << c.name;
    }
}

TEST_F(CounterStanceEffectTest, AHitWhileThePauseLastsIsAnsweredOnceTheBattleResumes)
{
    Stance(m_FirstActions, 8);
    m_Battle->Pause(true);
    Hit(First(), Second(), 40);
    Run(4);
    EXPECT_EQ(kHealth, Second()->CurrentHealth);
    m_Battle->Resume();
    Run(3);
    EXPECT_EQ(kHealth - 8, Second()->CurrentHealth);
    EXPECT_FALSE(m_Battle->IsPaused());
}

TEST_F(CounterStanceEffectTest, TheBlowWaitsForTheAccessoryVisualsStrikeMomentWithTheBattlePaused)
{
    GameObjectRef visualObject = Made("accessoryVisual");
    Ref<Game::Battle::AccessoryVisual> visual = visualObject->AddComponent<Game::Battle::AccessoryVisual>();
    visual->m_AnimationEvents = visualObject->AddComponent<Game::Core::AnimatorHelper>();
    Ref<Game::Battle::AccessoryEffectRunner> runner = ScriptRuntime::New<Game::Battle::AccessoryEffectRunner>(m_FirstGauge, visual, m_FirstActions);
    Stance(m_FirstActions, 8, runner);
    Hit(First(), Second(), 40);
    Run(3);
    EXPECT_TRUE(m_Battle->IsPaused());
    EXPECT_EQ(kHealth, Second()->CurrentHealth);
    visual->m_AnimationEvents->m_SoundEvent.Invoke(Event("NotTheHit"));
    Run(1);
    EXPECT_EQ(kHealth, Second()->CurrentHealth);
    visual->m_AnimationEvents->m_SoundEvent.Invoke(Event(Game::AbilityEffects::AbilityBehaviour::HitEvent));
    Run(1);
    EXPECT_EQ(kHealth - 8, Second()->CurrentHealth);
    EXPECT_FALSE(m_Battle->IsPaused());
}

TEST_F(CounterStanceEffectTest, AnOpponentWithoutAFigureTakesNothingAndTheBattleGoesOn)
{
    Stance(m_FirstActions, 8);
    m_SecondActions->SetFigure(nullptr);
    Hit(First(), Second(), 40);
    Run(3);
    EXPECT_EQ(kHealth, Second()->CurrentHealth);
    EXPECT_FALSE(m_Battle->IsPaused());
}
} // namespace
