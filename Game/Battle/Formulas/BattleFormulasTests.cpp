// The amount formulas over figures in a fight: positions mapped onto the ranges, halves
// rounded to even, the kinds each formula accepts, the power, bonus and multiplier terms,
// minimums before stage scaling, the status amount's stat-change rule over the settings'
// position factor range, and what a missing extra, a staged ability without levels or a
// term that is no number give.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Figures/TestFigures.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Abilities::AbilityExtra;
using Game::Abilities::AbilityStageLevel;
using Game::Abilities::BattleFormulas;
using Game::Abilities::IntRange;
using Game::Abilities::StatusTimer;
using Game::Figures::FigureStats;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

// Gives each test a fresh fighter and tuning, and destroys the abilities it created once it ends.
class BattleFormulasTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the internal calls are registered before a test
        // creates its first ability, which is a scriptable object.
        ScriptLoopTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        m_Stats = TestFigures::Fighter(1, 40);
    }
    void TearDown() override
    {
        // Abilities are engine objects, so they are destroyed explicitly, and both this and
        // dropping the references happen before the base fixture is torn down.
        for (Ref<AbilityDefinition>& ability : m_Abilities)
            NuvroEngine::Object::DestroyImmediate(ability.Get(), true);
        m_Abilities.clear();
        m_Stats = nullptr;
        ScriptLoopTest::TearDown();
    }

    // Builds an ability and keeps it in m_Abilities for TearDown. The id is 100 plus the number
    // already made, so ids within a test differ and error texts can be told apart.
    Ref<AbilityDefinition> Ability(int32_t kind, IntRange range, int32_t statusKind = 0)
    {
        Ref<AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        ability->SetId(100 + static_cast<int32_t>(m_Abilities.size()));
        ability->m_Kind = kind;
        ability->m_StatusKind = statusKind;
        ability->m_AmountRange = range;
        m_Abilities.push_back(ability);
        return ability;
    }
    // The stage time is set as well as the levels, since the tests count on it to make an ability
    // staged, even one with no levels.
    static void Stage(AbilityDefinition& ability, std::initializer_list<float> multipliers)
    {
        ability.m_Stages->StageTime = 1.5f;
        for (float multiplier : multipliers)
        {
            Ref<AbilityStageLevel> level = ScriptRuntime::New<AbilityStageLevel>();
            level->Multiplier = multiplier;
            ability.m_Stages->Levels->Add(level);
        }
    }
    static Ref<AbilityExtra> Extra(int32_t kind, IntRange range, IntRange altRange)
    {
        Ref<AbilityExtra> extra = ScriptRuntime::New<AbilityExtra>();
        extra->Kind = kind;
        extra->AmountRange = range;
        extra->AltAmountRange = altRange;
        return extra;
    }
    // Leaves every flag off, so only the range, the multiplier, the floor and any stage scaling
    // shape the result.
    int32_t PlainDamage(const Ref<AbilityDefinition>& ability, int32_t position, int32_t minimum = 1)
    {
        return BattleFormulas::Damage(ability, m_Stats, position, false, false, false, false, false, minimum);
    }

    // StatusAmount reads its position factor range from the current tuning, so the status test
    // sets that range here.
    Game::Battle::TestBattleTuning m_Tuning;
    Ref<FigureStats> m_Stats;
    std::vector<Ref<AbilityDefinition>> m_Abilities;
};

// Positions outside 0 to 100 give the nearest end: -20 counts as 0 and gives 10, 130 counts as 100
// and gives 20.
TEST_F(BattleFormulasTest, PositionsMapOntoTheRangeAndClampAtItsEnds)
{
    Ref<AbilityDefinition> ability = Ability(0, IntRange(10, 20));
    struct Case
    {
        int32_t position;
        int32_t expected;
    } cases[] = {{0, 10}, {100, 20}, {50, 15}, {-20, 10}, {130, 20}, {25, 12}, {75, 18}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, PlainDamage(ability, c.position)) << c.position;
    // 12.5 and 17.5 at positions 25 and 75 round to the even neighbour.
}

// Two separate steps round: the range value, then the multiplied sum. 2.5 gives 2 but 3.5 gives 4,
// which rounding halves always up or always down would not both produce.
TEST_F(BattleFormulasTest, HalvesRoundToTheEvenNeighbourInEveryStep)
{
    EXPECT_EQ(2, PlainDamage(Ability(0, IntRange(0, 5)), 50));  // the range gives 2.5
    EXPECT_EQ(4, PlainDamage(Ability(0, IntRange(0, 7)), 50));  // 3.5
    m_Stats->BattleAmountMultiplier = 0.5f;
    EXPECT_EQ(2, PlainDamage(Ability(0, IntRange(5, 5)), 0));   // 0.5 x 5
    EXPECT_EQ(4, PlainDamage(Ability(0, IntRange(7, 7)), 0));   // 0.5 x 7
    EXPECT_EQ(6, PlainDamage(Ability(0, IntRange(13, 13)), 0)); // 0.5 x 13
}

// The status kind matters for kind 2 alone: 0 with 8 is accepted, 3 with 3 is refused. A refusal
// returns before the floor, so it gives 0 and not the minimum of 1.
TEST_F(BattleFormulasTest, DamageAcceptsItsKindsAndLogsAnyOther)
{
    struct Case
    {
        int32_t kind;
        int32_t statusKind;
        bool accepted;
    } cases[] = {{0, 0, true}, {0, 8, true}, {2, 3, true}, {2, 5, true}, {1, 0, false}, {2, 0, false}, {2, 8, false}, {4, 0, false}, {3, 3, false}};
    for (const Case& c : cases)
    {
        // A new capture for each case, so an error counts towards that case only.
        LogCapture log;
        EXPECT_EQ(c.accepted ? 12 : 0, PlainDamage(Ability(c.kind, IntRange(12, 12), c.statusKind), 0)) << c.kind << "/" << c.statusKind;
        EXPECT_EQ(c.accepted ? 0 : 1, log.CountOfType(kLogTypeError)) << c.kind << "/" << c.statusKind;
    }
}

TEST_F(BattleFormulasTest, PowerBonusAndRangesComeInByTheirFlags)
{
    // Strength 40 at position 50 gives a power of 20; scaled by 1.5 it is 30.
    m_Stats->BattlePowerMultiplier = 1.5f;
    m_Stats->BattleBonus = 3;
    // Every range has a constant value of its own (10, 100, 50, 70), so the expected number shows
    // which one was used. The row with all three term flags adds up as 10 + 30 + 3 = 43.
    Ref<AbilityDefinition> ability = Ability(0, IntRange(10, 10));
    ability->m_AltAmountRange = IntRange(100, 100);
    ability->m_Extra = Extra(4, IntRange(50, 50), IntRange(70, 70));
    struct Case
    {
        bool addPower, scalePower, addBonus, useExtra, useAlt;
        int32_t expected;
    } cases[] = {
        {false, false, false, false, false, 10},
        {true, false, false, false, false, 30},
        {true, true, false, false, false, 40},
        {false, true, false, false, false, 10},  // scaling alone adds nothing
        {false, false, true, false, false, 13},
        {true, true, true, false, false, 43},
        {false, false, false, false, true, 100},
        {false, false, false, true, false, 50},
        {false, false, false, true, true, 70},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, BattleFormulas::Damage(ability, m_Stats, 50, c.addPower, c.scalePower, c.addBonus, c.useExtra, c.useAlt, 1))
            << c.addPower << c.scalePower << c.addBonus << c.useExtra << c.useAlt;

    // An extra of another kind leaves the ability's own ranges.
    ability->m_Extra = Extra(1, IntRange(50, 50), IntRange(70, 70));
    LogCapture log;
    // The extra is present, so no error is due, and the alternative flag still picks the ability's
    // own 100.
    EXPECT_EQ(100, BattleFormulas::Damage(ability, m_Stats, 50, false, false, false, true, true, 1));
    EXPECT_EQ(0, log.CountOfType(kLogTypeError));
}

TEST_F(BattleFormulasTest, TheMinimumHoldsBeforeStageScalingOnly)
{
    Ref<AbilityDefinition> ability = Ability(0, IntRange(0, 0));
    // Checked before staging: the amount is 0, and the floor alone makes it 1 or 5.
    EXPECT_EQ(1, PlainDamage(ability, 50));
    EXPECT_EQ(5, PlainDamage(ability, 50, 5));
    // Using the second multiplier of 4.0 would turn 5 into 20, while the first gives 2.5, rounded
    // to 2.
    Stage(*ability.Get(), {0.5f, 4.0f});
    EXPECT_EQ(0, PlainDamage(ability, 50)) << "nearest(0.5 x 1)";
    EXPECT_EQ(2, PlainDamage(ability, 50, 5)) << "nearest(0.5 x 5): only the first level counts";
    Ref<AbilityDefinition> doubled = Ability(0, IntRange(10, 10));
    Stage(*doubled.Get(), {2.0f});
    EXPECT_EQ(20, PlainDamage(doubled, 0));
}

TEST_F(BattleFormulasTest, AStagedAbilityWithoutLevelsOrAMissingExtraLogsAndKeepsItsOwnNumbers)
{
    Ref<AbilityDefinition> staged = Ability(0, IntRange(9, 9));
    // A stage time without levels: staged, yet with nothing to scale by, so 9 comes back unscaled.
    staged->m_Stages->StageTime = 2.0f;
    Ref<AbilityDefinition> heal = Ability(4, IntRange(9, 9));
    heal->m_Stages->StageTime = 2.0f;
    {
        LogCapture log;
        EXPECT_EQ(9, PlainDamage(staged, 0));
        EXPECT_EQ(9, BattleFormulas::Heal(heal, m_Stats, 0, false, false, false, false));
        EXPECT_EQ(2, log.Count(BattleFormulas::kNoStageLevelError));
    }
    Ref<AbilityDefinition> noExtra = Ability(0, IntRange(6, 6));
    noExtra->m_AltAmountRange = IntRange(8, 8);
    Ref<AbilityDefinition> healNoExtra = Ability(4, IntRange(6, 6));
    LogCapture log;
    EXPECT_EQ(6, BattleFormulas::Damage(noExtra, m_Stats, 0, false, false, false, true, false, 1));
    // The alternative flag is honoured without the extra, so the base is 8 from the ability's
    // alternative range.
    EXPECT_EQ(8, BattleFormulas::Damage(noExtra, m_Stats, 0, false, false, false, true, true, 1));
    EXPECT_EQ(6, BattleFormulas::Heal(healNoExtra, m_Stats, 0, false, false, false, true));
    EXPECT_EQ(3, log.Count(BattleFormulas::kMissingExtraError));
}

// A multiplier that is no number makes the multiplied amount 0 with an error, and the floor then
// applies.
TEST_F(BattleFormulasTest, ATermThatIsNoNumberGivesNoAmountAndAnError)
{
    m_Stats->BattleAmountMultiplier = std::numeric_limits<float>::quiet_NaN();
    LogCapture log;
    EXPECT_EQ(1, PlainDamage(Ability(0, IntRange(10, 10)), 0)) << "0, then the minimum";
    EXPECT_EQ(1, BattleFormulas::DamageFromRange(IntRange(10, 10), m_Stats, 0, false, false, false));
    // Restored so the last case differs only in its power term: the infinite product counts as 0
    // and the base of 10 remains.
    m_Stats->BattleAmountMultiplier = 1.0f;
    m_Stats->BattlePowerMultiplier = std::numeric_limits<float>::infinity();
    EXPECT_EQ(10, BattleFormulas::Damage(Ability(0, IntRange(10, 10)), m_Stats, 50, true, true, false, false, false, 1)) << "no power";
    // One error from each of the three calls.
    EXPECT_EQ(3, log.CountOfType(kLogTypeError));
}

// A range of -9 is lifted to 1 just as 0 is. The last case is 15 from the range, 20 from the power
// and 2 from the bonus, so 37.
TEST_F(BattleFormulasTest, DamageFromARangeIsAtLeastOneWithoutKindOrStage)
{
    m_Stats->BattleBonus = 2;
    EXPECT_EQ(1, BattleFormulas::DamageFromRange(IntRange(0, 0), m_Stats, 0, false, false, false));
    EXPECT_EQ(1, BattleFormulas::DamageFromRange(IntRange(-9, -9), m_Stats, 0, false, false, false));
    EXPECT_EQ(15, BattleFormulas::DamageFromRange(IntRange(10, 20), m_Stats, 50, false, false, false));
    EXPECT_EQ(37, BattleFormulas::DamageFromRange(IntRange(10, 20), m_Stats, 50, true, false, true));
}

// The bonus of 50 and the alternative range at 90 are large, so either one leaking into a heal
// would show.
TEST_F(BattleFormulasTest, HealsTakeOnlyKindFourAndNeverFallBelowOneBeforeStaging)
{
    m_Stats->BattleBonus = 50;
    Ref<AbilityDefinition> heal = Ability(4, IntRange(0, 0));
    heal->m_AltAmountRange = IntRange(90, 90);
    EXPECT_EQ(1, BattleFormulas::Heal(heal, m_Stats, 50, false, false, true, false)) << "no bonus term in a heal";
    EXPECT_EQ(20, BattleFormulas::Heal(heal, m_Stats, 50, true, false, false, false)) << "range 0 and power 20";
    heal->m_AmountRange = IntRange(10, 30);
    EXPECT_EQ(20, BattleFormulas::Heal(heal, m_Stats, 50, false, false, false, false)) << "the alternative range is never a heal's";
    heal->m_Extra = Extra(4, IntRange(40, 40), IntRange(99, 99));
    EXPECT_EQ(40, BattleFormulas::Heal(heal, m_Stats, 50, false, false, false, true));

    Ref<AbilityDefinition> staged = Ability(4, IntRange(0, 0));
    // The floor gives 1, then 0.4 x 1 rounds to 0.
    Stage(*staged.Get(), {0.4f});
    EXPECT_EQ(0, BattleFormulas::Heal(staged, m_Stats, 0, false, false, false, false));

    // Status kind 3 makes kind 2 valid for damage; a heal must refuse it all the same.
    for (int32_t kind : {0, 1, 2, 3, 8})
    {
        LogCapture log;
        EXPECT_EQ(0, BattleFormulas::Heal(Ability(kind, IntRange(5, 5), 3), m_Stats, 0, false, false, false, false)) << kind;
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << kind;
    }
}

TEST_F(BattleFormulasTest, AStatusAmountIsAMagnitudeOrAStatChangePushedByTheBaseStat)
{
    // A factor range of (0.5, 1.5) gives 1.0 at position 50.
    m_Tuning.m_PositionFactors = Game::Abilities::FloatRange(0.5f, 1.5f);
    // Base stats of 5 and 10 show that the push grows with the stat: -7 is lowered by 2 for the
    // weak figure and by 5 for the strong one.
    Ref<FigureStats> weak = TestFigures::Fighter(2, 5);
    Ref<FigureStats> strong = TestFigures::Fighter(3, 10);
    struct Case
    {
        int32_t mode;
        IntRange range;
        int32_t position;
        const Ref<FigureStats>* stats;
        int32_t expected;
    } cases[] = {
        {0, IntRange(-10, -4), 50, &strong, 7},    // the magnitude of -7
        {3, IntRange(-10, -4), 0, &strong, 10},
        {0, IntRange(4, 10), 50, &strong, 7},
        {1, IntRange(4, 10), 50, &strong, 17},     // raising: 7 + 1.0 x 10
        {1, IntRange(-10, -4), 50, &strong, -12},  // lowering (middle -7): -7 - 1.0 x 10 x 0.5
        {1, IntRange(-10, -4), 50, &weak, -9},     // -7 - nearest(2.5)
        {1, IntRange(-4, 2), 100, &strong, -6},    // middle -1: 2 - nearest(1.5 x 10 x 0.5 = 7.5)
        {1, IntRange(0, 0), 0, &strong, -2},       // a middle of 0 lowers: 0 - nearest(0.5 x 10 x 0.5)
    };
    for (const Case& c : cases)
    {
        Ref<StatusTimer> status = ScriptRuntime::New<StatusTimer>();
        status->Mode = c.mode;
        status->AmountRange = c.range;
        LogCapture log;
        EXPECT_EQ(c.expected, BattleFormulas::StatusAmount(status, *c.stats, c.position)) << c.mode << " (" << c.range.Min << ", " << c.range.Max << ") at " << c.position;
        // The trace is written once per call, whatever the mode.
        EXPECT_EQ(1, log.Count(BattleFormulas::kStatusTraceText));
    }
}

// Needs no fixture, as it only reads a constant. Comparing rounded bytes tolerates the decimals
// being stored as single-precision floats: 0.8941177 x 255 is only about 228.
TEST(BattleFormulasColourTest, TheMaximumLevelColourHasItsBytes)
{
    const NuvroEngine::Color c = BattleFormulas::MaxLevelColour;
    EXPECT_EQ(255, std::lround(c.r * 255.0f));
    EXPECT_EQ(228, std::lround(c.g * 255.0f));
    EXPECT_EQ(72, std::lround(c.b * 255.0f));
    EXPECT_EQ(1.0f, c.a);
}
} // namespace
