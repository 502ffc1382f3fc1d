// The chest roll over seeded random draws: the revive left out for a healthy team, equal
// weights coming up about equally and zero weights never, no reward (logged) when no
// option may be rolled, and amounts covering the whole range.

#include "Game/Tower/TowerChestRoll.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>

#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::Tower::TowerChestOption;
using Game::Tower::TowerChestRoll;
using Game::Tower::TowerFloor;
using ScriptRuntime::Ref;

// Enough rolls that the margin of 150 used below is over six standard deviations (about 21 to 22
// rolls) for shares of a third or a half.
constexpr int32_t kRolls = 2000;

// Seeds the random state afresh for each test, so the tallies repeat from run to run and do not
// depend on which tests ran before.
class TowerChestRollTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        RegisterRandomInternalCalls();
        NuvroEngine::Random::InitState(1234);
    }
    // Builds one option per weight, in order, so a weight's place in the braces is its kind: {0,
    // 0, 10, 0} gives only the revive a weight. The amounts keep their defaults.
    static Ref<TowerFloor::ChestOptionList> Options(std::initializer_list<int32_t> weights)
    {
        Ref<TowerFloor::ChestOptionList> options = ScriptRuntime::New<TowerFloor::ChestOptionList>();
        for (int32_t weight : weights)
        {
            Ref<TowerChestOption> option = ScriptRuntime::New<TowerChestOption>();
            option->Weight = weight;
            options->Add(option);
        }
        return options;
    }
    // How often each kind (and kNoReward) comes up in kRolls rolls.
    static std::map<int32_t, int32_t> Tally(const Ref<TowerFloor::ChestOptionList>& options, bool anyFigureDefeated)
    {
        // Only kinds that came up get an entry; reading another through operator[] adds it with a
        // count of 0, which is what the tests compare against.
        std::map<int32_t, int32_t> counts;
        for (int32_t i = 0; i < kRolls; ++i)
            ++counts[TowerChestRoll::RollKind(options, anyFigureDefeated)];
        return counts;
    }
};

TEST_F(TowerChestRollTest, AHealthyTeamNeverRollsTheRevive)
{
    // With the revive left out the total is 150 rather than 200, so the other three kinds share
    // the rolls at a third each.
    std::map<int32_t, int32_t> counts = Tally(Options({50, 50, 50, 50}), false);
    EXPECT_EQ(0, counts[TowerChestOption::kRevive]);
    for (int32_t kind : {TowerChestOption::kHealOne, TowerChestOption::kHealTeam, TowerChestOption::kBattleBonus})
    {
        // 2000 / 3 is 666 in whole numbers, so a count must lie between 517 and 815.
        EXPECT_GT(counts[kind], kRolls / 3 - 150) << "kind " << kind;
        EXPECT_LT(counts[kind], kRolls / 3 + 150) << "kind " << kind;
    }
}

TEST_F(TowerChestRollTest, EqualWeightsComeUpAboutEquallyAndZeroWeightsNever)
{
    struct Case
    {
        const char* name;
        bool anyFigureDefeated;
    };
    // The outcome must be the same in both cases, because a revive of weight 0 adds nothing even
    // when a figure is defeated.
    for (const Case& c : {Case{"healthy team", false}, Case{"a figure defeated", true}})
    {
        std::map<int32_t, int32_t> counts = Tally(Options({50, 50, 0, 0}), c.anyFigureDefeated);
        EXPECT_GT(counts[TowerChestOption::kHealOne], kRolls / 2 - 150) << c.name;
        EXPECT_GT(counts[TowerChestOption::kHealTeam], kRolls / 2 - 150) << c.name;
        // The two counts making up all 2000 rolls proves that neither a zero-weight kind nor
        // kNoReward came up. It also caps each count below 1150, given the lower bounds above.
        EXPECT_EQ(kRolls, counts[TowerChestOption::kHealOne] + counts[TowerChestOption::kHealTeam]) << c.name;
    }
}

TEST_F(TowerChestRollTest, TheReviveAloneIsRolledOnlyWhileAFigureIsDefeated)
{
    // The only weight is 10, so whatever number is drawn from 0 to 9 must land on the revive; the
    // healthy-team side of this is a case of the next test.
    EXPECT_EQ(kRolls, Tally(Options({0, 0, 10, 0}), true)[TowerChestOption::kRevive]);
}

TEST_F(TowerChestRollTest, NoOptionThatMayBeRolledGivesNoRewardAndLogs)
{
    struct Case
    {
        const char* name;
        Ref<TowerFloor::ChestOptionList> options;
        bool anyFigureDefeated;
    };
    // Each case brings the total to 0 by another route: a null list counts as no options, an empty
    // one has none to add, and the last loses its only weight to the healthy team.
    const Case cases[] = {
        {"no list", nullptr, true},
        {"an empty list", Options({}), true},
        {"only zero weights", Options({0, 0, 0, 0}), true},
        {"only the revive, healthy team", Options({0, 0, 10, 0}), false},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case, so a message logged by an earlier case cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_EQ(TowerChestRoll::kNoReward, TowerChestRoll::RollKind(c.options, c.anyFigureDefeated)) << c.name;
        EXPECT_TRUE(log.Contains(TowerChestRoll::kNoOptionLog)) << c.name;
    }
}

TEST_F(TowerChestRollTest, AmountsCoverTheRangeWithBothEnds)
{
    // Keeps the constructor's range of 5 to 10, which is what the six counters and the bounds
    // below rely on.
    Ref<TowerChestOption> option = ScriptRuntime::New<TowerChestOption>();
    std::array<int32_t, 6> seen{};
    for (int32_t i = 0; i < 600; ++i)
    {
        int32_t amount = TowerChestRoll::DrawAmount(*option);
        // These must stop the test rather than just record a failure, since the amount becomes an
        // array index below.
        ASSERT_GE(amount, 5);
        ASSERT_LE(amount, 10);
        ++seen[amount - 5];
    }
    // Each amount is expected about 100 times in 600 draws, so a count of 0 points to a value the
    // draw cannot reach, such as a maximum left out.
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_GT(seen[i], 0) << "amount " << i + 5;
}

TEST_F(TowerChestRollTest, ASingleAmountRangeAndAnInvertedOneGiveTheMinimum)
{
    struct Case
    {
        int32_t min;
        int32_t max;
    };
    // For 7..7 the draw is Range(7, 8), which holds only 7; for 9..3 the minimum 9 comes back
    // before any draw is made.
    for (const Case& c : {Case{7, 7}, Case{9, 3}})
    {
        Ref<TowerChestOption> option = ScriptRuntime::New<TowerChestOption>();
        option->MinAmount = c.min;
        option->MaxAmount = c.max;
        EXPECT_EQ(c.min, TowerChestRoll::DrawAmount(*option)) << c.min << ".." << c.max;
    }
}
} // namespace
