// The timed stat change of status kind 18, made from the status table and held by its
// figure, and the rule's mark of a used ability: each lasts its seconds or, with a negative
// duration, until ended; the change is given back exactly once.

#include "Game/AbilityEffects/StatusKind18Effect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/AbilityEffects/RuleAbilityStatus.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/Figures/FigureRecords.h"

namespace
{
using Game::AbilityEffects::RuleAbilityStatus;
using Game::AbilityEffects::StatusCreation;
using Game::AbilityEffects::StatusEffectValues;
using Game::AbilityEffects::StatusKind18Effect;

class StatusKind18EffectTest : public LastingEffectsTest
{
protected:
    // Goes through the creator registered for kind 18 instead of building the effect directly, so
    // the table entry and its mapping of the values are tested as well. A missing creator or an
    // effect of another class gives null, which the tests assert against.
    Ref<StatusKind18Effect> FromTable(int32_t stat, int32_t amount, float duration)
    {
        StatusEffectValues values;
        values.kind = 18;
        values.side = m_SecondActions;
        values.stats = Second();
        values.mode = stat;
        values.amount = amount;
        values.duration = duration;
        StatusCreation::Creator creator = StatusCreation::Find(18);
        if (creator == nullptr)
            return nullptr;
        Ref<StatusKind18Effect> effect(dynamic_cast<StatusKind18Effect*>(creator(values).Get()));
        return effect != nullptr ? OnFigure(Second(), effect) : nullptr;
    }
    int32_t StatOf(int32_t stat) const { return Second()->GetModifierBonus(stat); }
};

TEST_F(StatusKind18EffectTest, TheStatChangesForTheDurationAndComesBackExactly)
{
    EXPECT_TRUE(StatusCreation::HeldByFigure(18));
    struct Case
    {
        int32_t stat;
        int32_t amount;
        float duration;
        // One second ends on the fourth frame and half a second on the second, which fits a frame
        // of a quarter second.
        int framesToEnd;
        int32_t polarity;
    };
    // The last case has an amount of 0: it counts as polarity 1, since only a negative amount
    // gives 2, and it runs its full time without moving the stat.
    for (const Case c : {Case{Game::Figures::kStatStrength, 5, 1.0f, 4, 1}, Case{Game::Figures::kStatDodge, -3, 0.5f, 2, 2},
                         Case{Game::Figures::kStatStrength, 0, 1.0f, 4, 1}})
    {
        SCOPED_TRACE(testing::Message() << "stat " << c.stat << ", amount " << c.amount);
        // Read anew for each case, so that the expected values don't depend on what the figure's
        // stat starts from.
        const int32_t before = StatOf(c.stat);
        Ref<StatusKind18Effect> effect = FromTable(c.stat, c.amount, c.duration);
        ASSERT_NE(nullptr, effect.Get());
        EXPECT_EQ(c.polarity, effect->Polarity());
        EXPECT_EQ(before + c.amount, StatOf(c.stat));
        // Stops one frame short, so that an effect that ends too early fails here and one that
        // ends too late fails after the next frame.
        Run(c.framesToEnd - 1);
        EXPECT_FALSE(effect->IsEnded);
        Run(1);
        EXPECT_TRUE(effect->IsEnded);
        EXPECT_EQ(before, StatOf(c.stat));
        effect->End();
        EXPECT_EQ(before, StatOf(c.stat)) << "a second end gives nothing back again";
    }
}

TEST_F(StatusKind18EffectTest, ANegativeDurationKeepsTheChangeUntilEnded)
{
    const int32_t before = StatOf(Game::Figures::kStatStrength);
    Ref<StatusKind18Effect> effect = FromTable(Game::Figures::kStatStrength, 2, -1.0f);
    ASSERT_NE(nullptr, effect.Get());
    // Far beyond the four frames that end an effect of one second.
    Run(200);
    EXPECT_FALSE(effect->IsEnded);
    EXPECT_EQ(before + 2, StatOf(Game::Figures::kStatStrength));
    effect->End();
    EXPECT_EQ(before, StatOf(Game::Figures::kStatStrength));
}

TEST_F(StatusKind18EffectTest, TheRulesMarkNamesTheAbilityIsHarmfulAndLastsItsSeconds)
{
    struct Case
    {
        float duration;
        bool endedAfterASecond;
    };
    const Ref<Game::Abilities::AbilityDefinition> ability = Ability();
    for (const Case c : {Case{1.0f, true}, Case{-1.0f, false}})
    {
        SCOPED_TRACE(c.duration);
        Ref<RuleAbilityStatus> mark = ScriptRuntime::New<RuleAbilityStatus>();
        mark->ctor(Second(), m_SecondActions, ability, nullptr, c.duration);
        OnFigure(Second(), mark);
        EXPECT_EQ(ability.Get(), mark->Ability.Get());
        EXPECT_EQ(2, mark->Polarity());
        // Three frames leave both marks running; the fourth ends the one of 1 second and not the
        // endless one.
        Run(3);
        EXPECT_FALSE(mark->IsEnded);
        Run(1);
        EXPECT_EQ(c.endedAfterASecond, mark->IsEnded);
        // Ends the endless mark before the test leaves; for the other this is a second end.
        mark->End();
    }
}
} // namespace
