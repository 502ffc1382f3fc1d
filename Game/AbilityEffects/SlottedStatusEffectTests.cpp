// Slotted effects on a side: two places, the third that evicts the one with less time left
// (the first listed on ties) and takes its place, a freed place taken again, the countdown
// that waits for a figure, the stats that follow the side's figure, and the table that
// keeps no side without effects.

#include "Game/AbilityEffects/SlottedStatusEffect.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/StatusFamilyTestSupport.h"

namespace
{
using Game::AbilityEffects::SlottedStatusEffect;
using Game::AbilityEffects::TestSlottedStatus;
using ScriptRuntime::Ref;
using SlotLog = std::vector<std::string>;

// Adds to the family fixture a log in which the test effects note, in order, when they are placed
// and removed.
class SlottedStatusEffectTest : public StatusFamilyTest
{
protected:
    // Creates an effect with its own number for the log and puts it on m_Side, so successive calls
    // compete for the same two slots.
    Ref<TestSlottedStatus> Slotted(float duration, int32_t number)
    {
        return OnSide(ScriptRuntime::New<TestSlottedStatus>(m_Side, duration, number, &m_SlotLog));
    }
    SlotLog m_SlotLog;
};

// With 5 s, 3 s and then 4 s, the second effect has the least time left. The third therefore
// inherits slot 1 and its position at x = 2, although its own time is shorter than the first's.
TEST_F(SlottedStatusEffectTest, AThirdEffectEvictsTheOneWithLessTimeLeftAndTakesItsPlace)
{
    Ref<TestSlottedStatus> first = Slotted(5.0f, 1);
    Ref<TestSlottedStatus> second = Slotted(3.0f, 2);
    EXPECT_EQ(0, first->SlotIndex);
    EXPECT_EQ(1, second->SlotIndex);
    EXPECT_EQ(2.0f, second->SlotPosition.x);
    Ref<TestSlottedStatus> third = Slotted(4.0f, 3);
    EXPECT_TRUE(second->IsEnded);
    EXPECT_FALSE(first->IsEnded);
    EXPECT_EQ(1, third->SlotIndex);
    EXPECT_EQ(2.0f, third->SlotPosition.x);
    // The order matters as well: the evicted effect takes its visuals away before the newcomer
    // shows its own.
    EXPECT_EQ((SlotLog{"placed 1", "placed 2", "removed 2", "placed 3"}), m_SlotLog);
}

TEST_F(SlottedStatusEffectTest, OnEqualTimesTheFirstListedIsEvicted)
{
    Ref<TestSlottedStatus> first = Slotted(3.0f, 1);
    Ref<TestSlottedStatus> second = Slotted(3.0f, 2);
    Ref<TestSlottedStatus> third = Slotted(3.0f, 3);
    EXPECT_TRUE(first->IsEnded);
    EXPECT_FALSE(second->IsEnded);
    EXPECT_EQ(0, third->SlotIndex);
}

TEST_F(SlottedStatusEffectTest, EndingTheFirstPlaceFreesItForTheNextNewcomer)
{
    Ref<TestSlottedStatus> first = Slotted(5.0f, 1);
    Ref<TestSlottedStatus> second = Slotted(5.0f, 2);
    // Leaves slot 0 free and slot 1 taken, so the search from the lowest index must give the third
    // effect slot 0 rather than append it after slot 1.
    first->End();
    Ref<TestSlottedStatus> third = Slotted(5.0f, 3);
    EXPECT_EQ(0, third->SlotIndex);
    EXPECT_EQ(1.0f, third->SlotPosition.x);
    EXPECT_FALSE(second->IsEnded);
}

TEST_F(SlottedStatusEffectTest, TheCountdownWaitsForAFigureAndTheStatsFollowTheSidesFigure)
{
    // Taking the figure away before the effect is applied makes BindToStats find nothing to bind.
    m_Side->SetFigure(nullptr);
    Ref<TestSlottedStatus> effect = Slotted(0.5f, 1);
    EXPECT_EQ(nullptr, effect->BoundStats);
    // Four frames would be enough to run out 0.5 s, as a frame here lasts 0.25 s, so an unchanged
    // time proves that the countdown stood still.
    Frames(4);
    EXPECT_EQ(0.5f, effect->Remaining);
    EXPECT_EQ(0, effect->SlotTicks);

    m_Side->SetFigure(m_FigureB);
    EXPECT_EQ(m_FigureB->Stats().Get(), effect->BoundStats.Get());
    // A second change shows that the effect follows each switch, not just the first figure to
    // arrive.
    m_Side->SetFigure(m_FigureA);
    EXPECT_EQ(m_FigureA->Stats().Get(), effect->BoundStats.Get());
    Frames(1);
    EXPECT_EQ(0.25f, effect->Remaining);
    EXPECT_EQ(1, effect->SlotTicks);
    // The second bound frame uses up the remaining 0.25 s and ends the effect.
    Frames(1);
    EXPECT_TRUE(effect->IsEnded);
}

TEST_F(SlottedStatusEffectTest, OnlyADamagingHitOfAnAbilityEndsTheEffectMarkedAsEndedByIt)
{
    Ref<TestSlottedStatus> effect = Slotted(5.0f, 1);
    const Ref<Game::Figures::FigureInstance> stats = m_FigureA->Stats();
    const struct
    {
        const char* what;
        int32_t damage, sourceKind, abilityKind;
    } harmless[] = {{"no damage", 0, 2, 0}, {"another kind", 1, 1, 0}, {"no ability", 5, 2, -1}, {"an ability of its own kind", 5, 2, 3}};
    for (const auto& c : harmless)
    {
        TakeHit(stats, Hit(c.damage, c.sourceKind, c.abilityKind));
        EXPECT_FALSE(effect->IsEnded) << c.what;
    }
    // An amount of 1 is the smallest that counts as damage, which pins the lower bound.
    TakeHit(stats, Hit(1, 2));
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_EQ((SlotLog{"placed 1", "removed 1 by a hit"}), m_SlotLog);
    EXPECT_TRUE(stats->m_DamageTaken.IsEmpty()) << "the end lets go of the stats";
}

TEST_F(SlottedStatusEffectTest, AFigureChangeMovesTheHitsThatEndTheEffect)
{
    Ref<TestSlottedStatus> effect = Slotted(5.0f, 1);
    m_Side->SetFigure(m_FigureB);
    // The hit goes to the figure that has left the side; it would end the effect if the old
    // subscription were still in place.
    TakeHit(m_FigureA->Stats(), Hit(4, 2));
    EXPECT_FALSE(effect->IsEnded) << "the old figure's hits no longer reach it";
    TakeHit(m_FigureB->Stats(), Hit(4, 2));
    EXPECT_TRUE(effect->IsEnded);
}

TEST_F(SlottedStatusEffectTest, TheTableKeepsNoSideWithoutEffects)
{
    Ref<TestSlottedStatus> first = Slotted(5.0f, 1);
    Ref<TestSlottedStatus> second = Slotted(5.0f, 2);
    ASSERT_NE(nullptr, SlottedStatusEffect::OccupantsOf(m_Side.Get()));
    EXPECT_EQ(2u, SlottedStatusEffect::OccupantsOf(m_Side.Get())->size());
    // The first End leaves a list of one and the second empties it, which is when the side's entry
    // must go.
    first->End();
    second->End();
    EXPECT_EQ(nullptr, SlottedStatusEffect::OccupantsOf(m_Side.Get()));
    for (const auto& [side, effects] : SlottedStatusEffect::Occupancy())
        EXPECT_FALSE(effects.empty());
}
} // namespace
