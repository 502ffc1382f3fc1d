// The meter speed statuses on the status family's battle scene: the whole and fractional
// changes and what ending gives back, one meter speed status to a side, the speed bonus
// suspended by one and back after it, the marked amount, and a second bonus dropped.

#include "Game/AbilityEffects/DamageStatuses/SpeedStatuses.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/DamageStatuses/DamageStatusesTestSupport.h"
#include "Game/Figures/FigureRecords.h"

namespace
{
using Game::AbilityEffects::MeterSpeedStatus;
using Game::AbilityEffects::SpeedBonusStatus;
using ScriptRuntime::Ref;

class SpeedStatusesTest : public DamageStatusTest
{
protected:
    void SetUp() override
    {
        DamageStatusTest::SetUp();
        MeterSpeedStatus::ResetStatics();
        m_Side->set_SpeedModifier(0);
        m_Side->set_FillSpeedMultiplier(1.0f);
    }
    void TearDown() override
    {
        MeterSpeedStatus::ResetStatics();
        DamageStatusTest::TearDown();
    }
    Ref<MeterSpeedStatus> Whole(int32_t amount, float duration)
    {
        Ref<MeterSpeedStatus> effect = ScriptRuntime::New<MeterSpeedStatus>();
        effect->ctor(m_Side, amount, nullptr, duration);
        return OnSide(effect);
    }
    Ref<MeterSpeedStatus> Fraction(float amount, float duration)
    {
        Ref<MeterSpeedStatus> effect = ScriptRuntime::New<MeterSpeedStatus>();
        effect->ctor(m_Side, nullptr, amount, duration);
        return OnSide(effect);
    }
    Ref<SpeedBonusStatus> Bonus(int32_t plain, int32_t marked, float duration)
    {
        Ref<SpeedBonusStatus> effect = ScriptRuntime::New<SpeedBonusStatus>();
        effect->ctor(m_Side, plain, marked, nullptr, duration);
        return OnSide(effect);
    }
    // Gives the figure a definition that lists the marker ability.
    void GiveMarker(const Ref<Stats>& stats)
    {
        SetElement(stats, 6);
        stats->Definition->Abilities = ScriptRuntime::New<Game::Figures::FigureDefinition::EntryList>();
        stats->Definition->Abilities->Add(ScriptRuntime::New<Game::Figures::FigureAbilityEntry>(SpeedBonusStatus::kMarkerAbilityId, 50));
    }
    int32_t Speed() const { return m_Side->SpeedModifier(); }
};

TEST_F(SpeedStatusesTest, AWholeBonusIsGivenBackAtTheEnd)
{
    Ref<MeterSpeedStatus> effect = Whole(2, 1.0f);
    EXPECT_EQ(2, Speed());
    EXPECT_EQ(1, MeterSpeedStatus::ActiveCount());
    Run(4);
    EXPECT_TRUE(effect->IsEnded);
    EXPECT_EQ(0, Speed());
    EXPECT_EQ(0, MeterSpeedStatus::ActiveCount());
}

TEST_F(SpeedStatusesTest, AFractionMovesTheClampedMultiplierAndEndingAddsItBack)
{
    struct Case
    {
        float amount;
        float during;
        float after;
    } cases[] = {
        {-0.5f, 0.5f, 1.0f},
        {-1.5f, 0.05f, 1.55f}, // clamped while on, so the end is not the start
        {1.5f, 2.0f, 0.5f},
    };
    for (const Case& c : cases)
    {
        m_Side->set_FillSpeedMultiplier(1.0f);
        Ref<MeterSpeedStatus> effect = Fraction(c.amount, 1.0f);
        EXPECT_FLOAT_EQ(c.during, m_Side->FillSpeedMultiplier()) << c.amount;
        EXPECT_EQ(0, Speed());
        Run(4);
        EXPECT_TRUE(effect->IsEnded);
        EXPECT_FLOAT_EQ(c.after, m_Side->FillSpeedMultiplier()) << c.amount;
    }
}

TEST_F(SpeedStatusesTest, AHasteOfEitherFormLooksHastedUntilItEndsAndASlowNever)
{
    struct Case
    {
        const char* what;
        bool whole;
        float amount;
        float looked;
    } cases[] = {
        {"whole haste", true, 2.0f, 1.0f},
        {"fractional haste", false, 0.5f, 1.0f},
        {"whole slow", true, -1.0f, 0.0f},
        {"fractional slow", false, -0.5f, 0.0f},
    };
    for (const Case& c : cases)
    {
        Ref<MeterSpeedStatus> effect = c.whole ? Whole(static_cast<int32_t>(c.amount), 10.0f) : Fraction(c.amount, 10.0f);
        Run(2);
        EXPECT_EQ(c.looked, m_FigureA->HasteIntensity()) << c.what;
        effect->End();
        Run(2);
        EXPECT_EQ(0.0f, m_FigureA->HasteIntensity()) << c.what << ": the end takes the look back";
    }
}

TEST_F(SpeedStatusesTest, TheHasteLookFollowsTheSidesFigureAndGoesAtOnceWhenTheBattleIsOver)
{
    Ref<MeterSpeedStatus> effect = Fraction(0.5f, 10.0f);
    Run(2);
    m_Side->SetFigure(m_FigureB);
    Run(2);
    EXPECT_EQ(1.0f, m_FigureB->HasteIntensity());
    m_Battle->m_IsOver = true;
    effect->End();
    EXPECT_EQ(0.0f, m_FigureB->HasteIntensity());
}

TEST_F(SpeedStatusesTest, ASecondMeterSpeedStatusEndsTheFirst)
{
    Ref<MeterSpeedStatus> first = Whole(2, 5.0f);
    Ref<MeterSpeedStatus> second = Whole(-1, 5.0f);
    EXPECT_TRUE(first->IsEnded);
    EXPECT_TRUE(second->IsActive);
    EXPECT_EQ(-1, Speed());
    ASSERT_EQ(1, MeterSpeedStatus::ActiveCount());
    EXPECT_EQ(second.Get(), MeterSpeedStatus::Active().front());
    second->End();
    EXPECT_EQ(0, Speed());
}

TEST_F(SpeedStatusesTest, ADurationBelowZeroNeverRunsOut)
{
    Ref<MeterSpeedStatus> meter = Whole(1, -1.0f);
    Ref<SpeedBonusStatus> bonus = Bonus(3, 5, -1.0f);
    Run(40);
    EXPECT_FALSE(meter->IsEnded);
    EXPECT_FALSE(bonus->IsEnded);
}

TEST_F(SpeedStatusesTest, ABonusIsSuspendedWhileAMeterSpeedStatusIsHeldAndComesBackAfterIt)
{
    // Applied while one is held: suspended at once.
    Ref<MeterSpeedStatus> meter = Whole(1, 1.0f);
    Ref<SpeedBonusStatus> bonus = Bonus(3, 5, 5.0f);
    EXPECT_TRUE(bonus->Suspended);
    EXPECT_EQ(1, Speed());
    Run(4);
    EXPECT_TRUE(meter->IsEnded);
    EXPECT_FALSE(bonus->Suspended);
    EXPECT_EQ(3, Speed());

    // One arriving later suspends it too; its countdown runs on meanwhile.
    Ref<MeterSpeedStatus> later = Fraction(0.5f, 1.0f);
    EXPECT_TRUE(bonus->Suspended);
    EXPECT_EQ(0, Speed());
    Run(4);
    EXPECT_EQ(3, Speed());
    EXPECT_EQ(3.0f, bonus->Remaining);
    bonus->End();
    EXPECT_EQ(0, Speed());
}

TEST_F(SpeedStatusesTest, AFigureWithTheMarkerGetsTheMarkedAmountAndTheEndTakesOffWhatIsApplied)
{
    GiveMarker(m_FigureB->Stats());
    Ref<SpeedBonusStatus> bonus = Bonus(3, 5, 5.0f);
    EXPECT_EQ(3, Speed());
    m_Side->SetFigure(m_FigureB);
    EXPECT_EQ(5, bonus->AppliedAmount);
    EXPECT_EQ(5, Speed());
    bonus->End();
    EXPECT_EQ(0, Speed());
}

TEST_F(SpeedStatusesTest, ASecondBonusIsDroppedAndTheFirstKeepsItsTime)
{
    Ref<SpeedBonusStatus> first = Bonus(3, 5, 2.0f);
    Run(4);
    Ref<SpeedBonusStatus> second = Bonus(4, 4, 2.0f);
    EXPECT_FALSE(second->IsActive);
    EXPECT_EQ(1.0f, first->Remaining);
    EXPECT_EQ(3, Speed());
    EXPECT_EQ(first->Number + 1, second->Number);
}
} // namespace
