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

class SlottedStatusEffectTest : public StatusFamilyTest
{
protected:
    Ref<TestSlottedStatus> Slotted(float duration, int32_t number)
    {
        return OnSide(ScriptRuntime::New<TestSlottedStatus>(m_Side, duration, number, &m_SlotLog));
    }
    SlotLog m_SlotLog;
};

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
    first->End();
    Ref<TestSlottedStatus> third = Slotted(5.0f, 3);
    EXPECT_EQ(0, third->SlotIndex);
    EXPECT_EQ(1.0f, third->SlotPosition.x);
    EXPECT_FALSE(second->IsEnded);
}

TEST_F(SlottedStatusEffectTest, TheCountdownWaitsForAFigureAndTheStatsFollowTheSidesFigure)
{
    m_Side->SetFigure(nullptr);
    Ref<TestSlottedStatus> effect = Slotted(0.5f, 1);
    EXPECT_EQ(nullptr, effect->BoundStats);
    Frames(4);
    EXPECT_EQ(0.5f, effect->Remaining);
    EXPECT_EQ(0, effect->SlotTicks);

    m_Side->SetFigure(m_Battle->m_SecondFigure);
    EXPECT_EQ(m_Battle->m_SecondFigure->Stats().Get(), effect->BoundStats.Get());
    m_Side->SetFigure(m_Battle->m_FirstFigure);
    EXPECT_EQ(m_Battle->m_FirstFigure->Stats().Get(), effect->BoundStats.Get());
    Frames(1);
    EXPECT_EQ(0.25f, effect->Remaining);
    EXPECT_EQ(1, effect->SlotTicks);
    Frames(1);
    EXPECT_TRUE(effect->IsEnded);
}

TEST_F(SlottedStatusEffectTest, TheTableKeepsNoSideWithoutEffects)
{
    Ref<TestSlottedStatus> first = Slotted(5.0f, 1);
    Ref<TestSlottedStatus> second = Slotted(5.0f, 2);
    ASSERT_NE(nullptr, SlottedStatusEffect::OccupantsOf(m_Side.Get()));
    EXPECT_EQ(2u, SlottedStatusEffect::OccupantsOf(m_Side.Get())->size());
    first->End();
    second->End();
    EXPECT_EQ(nullptr, SlottedStatusEffect::OccupantsOf(m_Side.Get()));
    for (const auto& [side, effects] : SlottedStatusEffect::Occupancy())
        EXPECT_FALSE(effects.empty());
}
} // namespace
