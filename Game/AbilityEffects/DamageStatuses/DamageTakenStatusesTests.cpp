// The damage-taken statuses on the status family's battle scene: the scaled base of a hit for
// the side's whole team or its current figure alone, the figure change, the refresh by a
// second effect, and a duration below 0.

#include "Game/AbilityEffects/DamageStatuses/DamageTakenStatuses.h"

#include <gtest/gtest.h>

#include "Game/AbilityEffects/DamageStatuses/DamageStatusesTestSupport.h"

namespace
{
using Game::AbilityEffects::DamageTakenStatus;
using Game::AbilityEffects::TeamDamageTakenStatus;
using Game::Battle::HitResult;
using ScriptRuntime::Ref;

class DamageTakenStatusesTest : public DamageStatusTest
{
protected:
    // The hit's base and critical bonus once the figure took it.
    static std::pair<int32_t, int32_t> Take(const Ref<Stats>& figure, int32_t base)
    {
        // The constructor takes the base, then the source kind and flag. TakeDamage rewrites this
        // same record, so the figure's scaled base is read back from hit->amount.
        Ref<HitResult> hit = ScriptRuntime::New<HitResult>(base, 2, true);
        hit->criticalBonus = 2;
        figure->TakeDamage(hit);
        return {hit->amount, hit->criticalBonus};
    }
    Ref<TeamDamageTakenStatus> TeamStatus(float duration, float multiplier)
    {
        Ref<TeamDamageTakenStatus> effect = ScriptRuntime::New<TeamDamageTakenStatus>();
        // Both visual paths and the owner stay null, as these tests look at the numbers alone.
        effect->ctor(m_Side, nullptr, nullptr, nullptr, duration, multiplier);
        return OnSide(effect);
    }
    Ref<DamageTakenStatus> FigureStatus(float duration, float multiplier)
    {
        Ref<DamageTakenStatus> effect = ScriptRuntime::New<DamageTakenStatus>();
        effect->ctor(m_Side, nullptr, duration, multiplier);
        return OnSide(effect);
    }
};

TEST_F(DamageTakenStatusesTest, TheTeamsHitsTakeTheCeilingOfTheScaledBaseAndKeepTheirBonus)
{
    // The scaled base rounds up: 1.5 x 7 is 10.5 and gives 11, 0.5 x 7 is 3.5 and gives 4, and 0.1
    // x 1 still gives 1. A base of 0 stays 0.
    struct Case
    {
        float multiplier;
        int32_t base;
        int32_t scaled;
    } cases[] = {{1.5f, 7, 11}, {0.5f, 7, 4}, {1.0f, 7, 7}, {0.1f, 1, 1}, {2.0f, 0, 0}};
    // Records without a figure on the field, one in each team.
    const Ref<Stats> bench = (*MakeTeam(1, 301).Get())[0];
    const Ref<Stats> opponent = (*MakeTeam(1, 401).Get())[0];
    // Both records join their teams before a status is made, because a status fixes its team at
    // that moment.
    m_Battle->m_FirstTeam->Add(bench);
    m_Battle->m_SecondTeam->Add(opponent);
    for (const Case& c : cases)
    {
        Ref<TeamDamageTakenStatus> effect = TeamStatus(5.0f, c.multiplier);
        EXPECT_EQ(c.scaled, Take(Target(), c.base).first) << c.multiplier << " x " << c.base;
        EXPECT_EQ(2, Take(Target(), c.base).second);
        EXPECT_EQ(c.scaled, Take(bench, c.base).first) << "a figure of the team off the field";
        EXPECT_EQ(c.base, Take(opponent, c.base).first) << "the other team";
        // Ending the status here keeps one case's multiplier from compounding with the next.
        effect->End();
        EXPECT_EQ(c.base, Take(Target(), c.base).first) << "after the end";
    }
}

TEST_F(DamageTakenStatusesTest, TheFigureStatusFollowsTheSidesFigure)
{
    Ref<DamageTakenStatus> effect = FigureStatus(5.0f, 1.5f);
    EXPECT_EQ(11, Take(Target(), 7).first);
    EXPECT_EQ(7, Take(m_FigureB->Stats(), 7).first);
    // The same status now has to let go of the old figure and scale the new one, with no second
    // effect made.
    m_Side->SetFigure(m_FigureB);
    EXPECT_EQ(7, Take(Target(), 7).first);
    EXPECT_EQ(11, Take(m_FigureB->Stats(), 7).first);
    effect->End();
    EXPECT_EQ(7, Take(m_FigureB->Stats(), 7).first);
}

TEST_F(DamageTakenStatusesTest, ASecondFigureStatusRefreshesTheFirstAndIsDropped)
{
    Ref<DamageTakenStatus> first = FigureStatus(2.0f, 1.5f);
    // Four frames of 0.25 s take 1 s off the 2 s duration.
    Run(4);
    EXPECT_EQ(1.0f, first->Remaining);
    // The multiplier of 3 must leave no trace: it would make a base of 7 into 21, where the first
    // status gives 11.
    Ref<DamageTakenStatus> second = FigureStatus(2.0f, 3.0f);
    EXPECT_EQ(2.0f, first->Remaining);
    EXPECT_FALSE(second->IsActive);
    EXPECT_EQ(1, m_Side->StatusEffects()->Count());
    EXPECT_EQ(11, Take(Target(), 7).first) << "one scaling, by the first";
    // Eight frames are the full 2 s, so the first status ends on its refreshed countdown.
    Run(8);
    EXPECT_TRUE(first->IsEnded);
}

TEST_F(DamageTakenStatusesTest, ADurationBelowZeroNeverRunsOut)
{
    Ref<DamageTakenStatus> figure = FigureStatus(-1.0f, 1.5f);
    Ref<TeamDamageTakenStatus> team = TeamStatus(-1.0f, 2.0f);
    Run(40);
    EXPECT_FALSE(figure->IsEnded);
    EXPECT_FALSE(team->IsEnded);
    // The order shows in the rounding: scaling by 2 first would give 14 and then 21, not 22.
    EXPECT_EQ(22, Take(Target(), 7).first) << "both scale: 7 x 1.5 up to 11, then x 2";
}
} // namespace
