// The computer's decisions on a seeded generator: when it decides at all, which markers it
// may choose, how it keeps abilities from repeating, when it swaps and how many hits in a
// row its figure may avoid.

#include "Game/Battle/Players/BattlePlayer.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/SwapLock.h"

#include "Game/Battle/Players/BattlePlayerTestSupport.h"

namespace
{
using Game::Battle::BattlePlayer;
using ScriptRuntime::Ref;

// The source overrides three members only, so each value read below is what BattleTuning answers
// when nothing replaces it.
TEST(BattlePlayerTuningTest, TheTuningDefaultsAreTheAssetsDefaults)
{
    struct DefaultsSource : Game::Battle::BattleTuning
    {
        int32_t AbilityTierCount() override { return 3; }
        Game::Abilities::FloatRange PositionFactorRange() override { return {}; }
        PenaltyStepList RepeatPenaltySteps() override { return nullptr; }
    } source;
    EXPECT_EQ(3, source.ComputerRepeatLimit());
    EXPECT_FLOAT_EQ(0.5f, source.ComputerDecisionInterval());
    EXPECT_FLOAT_EQ(0.9f, source.ComputerNoDecisionChance());
    EXPECT_EQ((Game::Abilities::FloatRange{2.0f, 2.0f}), source.ComputerPostAbilityDelay());
    EXPECT_FLOAT_EQ(0.3f, source.ComputerHealThreshold());
    EXPECT_EQ((Game::Abilities::IntRange{2, 4}), source.ComputerAbilitiesBeforeSwap());
    EXPECT_FLOAT_EQ(0.03f, source.ComputerSwapChance());
}

// A no-decision chance of 1 makes every roll say skip, so a tap in a case proves that the roll was
// bypassed and not won by luck.
TEST_F(BattlePlayerTest, AFullMeterDecidesDespiteTheRollAndAForcedDecisionSkipsIt)
{
    BuildSecondSide(1);
    AddMarker(1);
    m_Player = AddPlayer();
    EXPECT_EQ(5, m_Player->ForceAfterOpponentAbilities());
    m_Tuning->m_ComputerNoDecisionChance = 1.0f;

    struct Case
    {
        float meter;
        bool forced;
        bool taps;
    };
    const Case cases[] = {
        {0.5f, false, false},  // every roll says skip
        {1.0f, false, true},   // a full meter decides anyway
        {0.5f, true, true},    // no roll is made
    };
    for (const Case& c : cases)
    {
        m_SecondActions->SetMeterFraction(c.meter);
        // The flag is written in every case because a use clears it and a skipped decision need
        // not; no case then depends on the one before it.
        m_Player->m_ForceDecision = c.forced;
        DecideFrom(7);
        EXPECT_EQ(c.taps ? 1u : 0u, Taps().size()) << "meter " << c.meter << ", forced " << c.forced;
        if (c.taps)
        {
            EXPECT_FALSE(m_Player->m_ForceDecision) << "a use clears the force";
        }
    }
}

TEST_F(BattlePlayerTest, FiveOpponentAbilitiesForceTheNextDecisionUntilTheOwnNextAbility)
{
    BuildSecondSide(1);
    AddMarker(1);
    m_Player = AddPlayer();
    // Raises the first side's event directly with a null ability, so only the number of uses
    // matters to the count.
    auto opponentUses = [&](int32_t count) {
        for (int32_t i = 0; i < count; ++i)
            m_FirstActions->m_AbilityExecuting.Invoke(m_FirstActions, nullptr, nullptr);
    };
    opponentUses(4);
    EXPECT_FALSE(m_Player->m_ForceDecision);
    opponentUses(1);
    EXPECT_TRUE(m_Player->m_ForceDecision);

    m_Player->UseMarker(m_Markers[0]);
    EXPECT_FALSE(m_Player->m_ForceDecision);
    EXPECT_EQ(5, m_Player->m_OpponentAbilityCount) << "a use clears the force, not the count";
    // The count goes from 5 to 6 here and the force comes back at once: the threshold is met by
    // five or more, not by exactly five.
    opponentUses(1);
    EXPECT_TRUE(m_Player->m_ForceDecision);

    // The count falls back to 0 on the own side's executing event. The UseMarker call above did
    // not raise it, which is why the 5 survived that use.
    m_SecondActions->m_AbilityExecuting.Invoke(m_SecondActions, nullptr, nullptr);
    EXPECT_EQ(0, m_Player->m_OpponentAbilityCount);
}

// The cases trace the limits by number. At level 3 a plain ability used twice in a row may be used
// once more, and after three uses it is refused; at level 1 even ten uses do not matter. The
// no-repeat category is refused after a single use at both levels, but only when it was itself the
// last ability.
TEST_F(BattlePlayerTest, RepeatsAreFreeBelowLevelThreeExceptForTwoNoRepeatAbilitiesInARow)
{
    BuildSecondSide(1);
    auto plain = AddMarker(1);
    auto noRepeat = AddMarker(BattlePlayer::kNoRepeatCategory);
    auto other = AddMarker(2);
    m_Player = AddPlayer();
    const auto& plainAbility = plain->Definition();
    const auto& noRepeatAbility = noRepeat->Definition();

    struct Case
    {
        int32_t level;
        const char* last;  // "plain", "noRepeat" or none
        int32_t count;     // uses of the last in a row
        const char* asked;
        bool usable;
    };
    const Case cases[] = {
        {1, "plain", 10, "plain", true},
        {1, "noRepeat", 1, "noRepeat", false},
        {3, "plain", 2, "plain", true},
        {3, "plain", 3, "plain", false},
        {3, "plain", 3, "other", true},
        {3, "noRepeat", 1, "noRepeat", false},
        {3, "plain", 1, "noRepeat", true},
    };
    for (const Case& c : cases)
    {
        SecondRecord()->Level = c.level;
        const auto& last = std::string(c.last) == "plain" ? plainAbility : noRepeatAbility;
        m_Player->m_LastAbility = last;
        // Only overwrites entries the map already holds and adds none. The ability used last gets
        // the case's count and the others go to 0, so nothing is carried over from the case
        // before.
        for (auto& [ability, count] : m_Player->m_UseCounts)
            count = ability.Get() == last.Get() ? c.count : 0;
        const std::string asked = c.asked;
        const auto& ability = asked == "plain" ? plainAbility : asked == "noRepeat" ? noRepeatAbility : other->Definition();
        EXPECT_EQ(c.usable, m_Player->CanUse(ability)) << "level " << c.level << ", last " << c.last << " x" << c.count << ", asked " << c.asked;
    }
    // A null ability counts as unusable, even though the repeat rules have nothing to compare it
    // with.
    EXPECT_FALSE(m_Player->CanUse(nullptr));
}

TEST_F(BattlePlayerTest, AnAbilitysOwnRepeatLimitBeatsTheTables)
{
    BuildSecondSide(1);
    auto marker = AddMarker(BattlePlayer::kNoRepeatCategory, 0, BattlePlayer::kTokenGatedBehaviour);
    m_Player = AddPlayer();
    Game::Abilities::AbilityDefinition& ability = *marker->Definition().Get();
    // The category and the behaviour name are looked up separately, and each gives a limit of 1
    // here, so the next step can show both being overridden.
    EXPECT_EQ(1, m_Player->CategoryLimitOf(ability));
    EXPECT_EQ(1, m_Player->NameLimitOf(ability));
    // With the flag set, the ability's own value replaces both limits, even though 4 is looser
    // than the 1 of either table.
    ability.m_CpuFlag = true;
    ability.m_CpuValue = 4;
    EXPECT_EQ(4, m_Player->CategoryLimitOf(ability));
    EXPECT_EQ(4, m_Player->NameLimitOf(ability));
    ability.m_CpuFlag = false;
    // Category 1 with no behaviour name and the flag off leaves only the general limit from the
    // tuning.
    ability.m_Kind = 1;
    ability.m_BehaviourTypeName = nullptr;
    m_Tuning->m_ComputerRepeatLimit = 7;
    EXPECT_EQ(7, m_Player->CategoryLimitOf(ability)) << "read anew on every call";
}

// The test predicts each decision's heal roll from its seed. That works only while the heal roll
// is the first number the decision draws, so the settings inside the loop remove the rolls that
// would come before it.
TEST_F(BattlePlayerTest, AHurtTeammateWithTheHealRollFailedGetsNoHealThatDecision)
{
    BuildSecondSide(2);
    auto heal = AddMarker(BattlePlayer::kHealCategory);
    AddMarker(1);
    m_Player = AddPlayer();
    SecondMember(1)->CurrentHealth = 20;  // below 0.3 of its 100
    m_Player->m_ForceDecision = true;
    int32_t failedRolls = 0;
    int32_t healsOnPassedRolls = 0;
    for (int32_t seed = 1; seed <= 40; ++seed)
    {
        // Draws the first number of the seed to learn the roll in advance. DecideFrom seeds the
        // generator again with the same value, so the decision draws this number too.
        NuvroEngine::Random::InitState(seed);
        const float roll = NuvroEngine::Random::value();
        m_Player->m_ForceDecision = true;
        // With no last ability, a heal chosen for the previous seed cannot be barred as a repeat
        // in this one.
        m_Player->m_LastAbility = nullptr;
        m_Player->m_AbilitiesSinceSwap = 0;  // no swap roll before the heal roll
        DecideFrom(seed);
        ASSERT_EQ(1u, Taps().size()) << "seed " << seed;
        // A roll above 0.25 fails, and then the heal must not be tapped. A roll of 0.25 or less
        // only permits it, so passed rolls are counted and not asserted seed by seed.
        if (roll > 0.25f)
        {
            ++failedRolls;
            EXPECT_NE(heal->Definition()->Id(), Taps()[0]) << "seed " << seed;
        }
        else if (Taps()[0] == heal->Definition()->Id())
        {
            ++healsOnPassedRolls;
        }
    }
    // Makes sure the forty seeds reached both outcomes; without a failed roll the check inside the
    // loop would never have run.
    EXPECT_GT(failedRolls, 0);
    EXPECT_GT(healsOnPassedRolls, 0) << "a passed roll heals";
}

TEST_F(BattlePlayerTest, ANearlyFullMeterKeepsTheFirstHeavyFinisherBack)
{
    BuildSecondSide(1);
    // Both markers have the same category and variant, so only their order on the manager tells
    // the first from the second.
    auto first = AddMarker(3, 2);
    auto second = AddMarker(3, 2);
    m_Player = AddPlayer();
    for (float meter : {1.0f, 0.85f, 0.5f})
    {
        m_SecondActions->SetMeterFraction(meter);
        bool firstChosen = false;
        for (int32_t seed = 1; seed <= 20; ++seed)
        {
            m_Player->m_ForceDecision = true;
            m_Player->m_LastAbility = nullptr;
            DecideFrom(seed);
            // Every decision still taps one marker: when the first is kept back, the second is
            // used instead of nothing.
            ASSERT_EQ(1u, Taps().size());
            firstChosen = firstChosen || Taps()[0] == first->Definition()->Id();
        }
        // The bound belongs to the kept-back range: at 1.0 and at 0.85 none of the twenty seeds
        // may pick the first marker, while at 0.5 at least one has to.
        EXPECT_EQ(meter < 0.85f, firstChosen) << "meter " << meter;
    }
}

TEST_F(BattlePlayerTest, TheFigureAvoidsOneOrTwoHitsInARow)
{
    BuildSecondSide(1);
    std::vector<int32_t> limits;
    for (int32_t seed = 1; seed <= 12; ++seed)
    {
        // Seeded before the player is made, so that its avoid limit differs from seed to seed; the
        // two counts at the end need both 1 and 2 to turn up.
        NuvroEngine::Random::InitState(seed);
        m_Player = AddPlayer();
        const int32_t limit = m_Player->AvoidLimitOf(SecondRecord());
        ASSERT_TRUE(limit == 1 || limit == 2) << limit;
        limits.push_back(limit);
        int32_t avoided = 0;
        // With a limit of 2, the first two hits stay dodged, OnBeforeHit clears the flag on the
        // third, and the loop ends with two avoided. Four tries are more than the highest limit
        // needs, so an endless streak would show as a wrong count.
        for (int32_t hit = 0; hit < 4; ++hit)
        {
            Ref<Game::Battle::HitResult> record = ScriptRuntime::New<Game::Battle::HitResult>(10, 0, true);
            record->dodged = true;
            m_Player->OnBeforeHit(record);
            avoided += record->dodged ? 1 : 0;
            // Called before the loop breaks, with the flag as OnBeforeHit left it: the landed hit
            // has to reach the player for the streak to return to 0.
            m_Player->OnAfterHit(record);
            if (!record->dodged)
                break;
        }
        EXPECT_EQ(limit, avoided) << "seed " << seed;
        EXPECT_EQ(0, m_Player->AvoidStreakOf(SecondRecord())) << "a landed hit ends the streak";
        // The next pass adds a new player to the same object, so the old one has to be gone by
        // then and not at the end of the frame.
        NuvroEngine::Object::DestroyImmediate(m_Player.Get());
        m_Player = nullptr;
    }
    EXPECT_NE(std::count(limits.begin(), limits.end(), 1), 0);
    EXPECT_NE(std::count(limits.begin(), limits.end(), 2), 0);
}

TEST_F(BattlePlayerTest, ASingleFigureNeverSwaps)
{
    BuildSecondSide(1);
    m_Player = AddPlayer();
    // A certain swap roll and ten abilities since the last swap leave the missing teammate as the
    // only reason to refuse.
    m_Tuning->m_ComputerSwapChance = 1.0f;
    m_Player->m_AbilitiesSinceSwap = 10;
    EXPECT_EQ(nullptr, m_Player->PickSwapTarget());
    EXPECT_FALSE(m_Player->TrySwap());
    EXPECT_TRUE(SwapRequests().empty());
}

// Member 0 is on the field, member 1 is defeated and member 3 carries a locking status, so member
// 2 is the only valid choice for every seed.
TEST_F(BattlePlayerTest, SwapsPickOnlyTeammatesThatMayComeIn)
{
    BuildSecondSide(4);
    m_Player = AddPlayer();
    m_Tuning->m_ComputerSwapChance = 1.0f;
    SecondMember(1)->CurrentHealth = 0;
    Ref<Game::Abilities::TestStatusEffect> lock = ScriptRuntime::New<Game::Abilities::TestStatusEffect>();
    SecondMember(3)->Statuses->Add(lock);
    // The installed test takes a status of polarity 1 as a lock. The cast is there because
    // Polarity cannot be called on a const status.
    Game::Battle::SwapLock::Install([](const Game::Abilities::StatusEffect& status) { return const_cast<Game::Abilities::StatusEffect&>(status).Polarity() == 1; }, nullptr);
    for (int32_t seed = 1; seed <= 10; ++seed)
    {
        NuvroEngine::Random::InitState(seed);
        EXPECT_EQ(SecondMember(2).Get(), m_Player->PickSwapTarget().Get()) << "seed " << seed;
    }

    // Even with a certain roll, one ability short of the required number refuses the swap;
    // reaching the number exactly is enough.
    m_Player->m_AbilitiesSinceSwap = m_Player->m_AbilitiesBeforeSwap - 1;
    EXPECT_FALSE(m_Player->TrySwap()) << "too few abilities since the last swap";
    m_Player->m_AbilitiesSinceSwap = m_Player->m_AbilitiesBeforeSwap;
    EXPECT_TRUE(m_Player->TrySwap());
    ASSERT_EQ(1u, SwapRequests().size());
    EXPECT_EQ(SecondMember(2).Get(), SwapRequests()[0].Get());
    // The installed test is shared beyond this fixture, so it is taken out again before other
    // tests run.
    Game::Battle::SwapLock::Install(nullptr, nullptr);
}

TEST_F(BattlePlayerTest, OnlyAnOnlineBattleTapsAMarkerThatIsNotReady)
{
    BuildSecondSide(1);
    auto marker = AddMarker(1);
    marker->set_IsReady(false);
    m_Player = AddPlayer();
    for (int32_t mode : {0, 1, 2})
    {
        // The mode changes after the player is bound, so the use has to read it from the current
        // set-up each time.
        Game::Battle::BattleManager::CurrentSetup()->m_Mode = mode;
        Taps().clear();
        m_Player->UseMarker(marker);
        EXPECT_EQ(mode == 2 ? 1u : 0u, Taps().size()) << "mode " << mode;
    }
}

TEST_F(BattlePlayerTest, TheUseBookkeepingClearsOnlyWhenEveryMarkerIsTheLastAbilityAtItsLimit)
{
    BuildSecondSide(1);
    auto used = AddMarker(1);
    auto spare = AddMarker(1);
    m_Player = AddPlayer();
    // Level 3 brings in the repeat limit, which the three uses below reach exactly.
    SecondRecord()->Level = 3;
    // The spare marker is not ready: the decision finds nothing usable.
    spare->set_IsReady(false);
    for (int32_t i = 0; i < 3; ++i)
        m_Player->UseMarker(used);
    ASSERT_EQ(3, m_Player->UseCountOf(used->Definition()));

    m_Player->m_ForceDecision = true;
    DecideFrom(3);
    EXPECT_TRUE(Taps().empty());
    EXPECT_EQ(used->Definition().Get(), m_Player->m_LastAbility.Get()) << "the spare marker shows another ability";

    // Both markers now show the ability that is at its limit, so no other choice could ever free
    // it. The decision then clears the last ability and its count, but does not tap anything
    // itself.
    spare->Setup(SecondRecord(), used->Definition());
    m_Player->m_ForceDecision = true;
    DecideFrom(3);
    EXPECT_TRUE(Taps().empty());
    EXPECT_EQ(nullptr, m_Player->m_LastAbility.Get());
    EXPECT_EQ(0, m_Player->UseCountOf(used->Definition()));
}

// The count of a goes 1, 2 and then back to 1 when b is used: another ability lowers it by one and
// does not reset it. The swap counter ignores which ability was used and reaches 3.
TEST_F(BattlePlayerTest, AUseCountsRunsOfTheSameAbilityAndLowersTheOthers)
{
    BuildSecondSide(1);
    auto a = AddMarker(1);
    auto b = AddMarker(2);
    m_Player = AddPlayer();
    const float timer = m_Player->m_DecisionTimer;
    m_Player->UseMarker(a);
    m_Player->UseMarker(a);
    EXPECT_EQ(2, m_Player->UseCountOf(a->Definition()));
    m_Player->UseMarker(b);
    EXPECT_EQ(1, m_Player->UseCountOf(a->Definition()));
    EXPECT_EQ(1, m_Player->UseCountOf(b->Definition()));
    EXPECT_EQ(3, m_Player->m_AbilitiesSinceSwap);
    // Each use adds its wait to the timer instead of restarting it, so three uses push the
    // decision back by 6 seconds.
    EXPECT_FLOAT_EQ(timer + 3 * 2.0f, m_Player->m_DecisionTimer) << "the wait after each ability";
}

TEST_F(BattlePlayerTest, TheSidesTouchInputsAreOffWhileThePlayerIsEnabled)
{
    BuildSecondSide(2);
    auto marker = AddMarker(1);
    Ref<Sprite2DToolkit::UIItemComponent> markerTouch = marker->gameObject()->AddComponent<Sprite2DToolkit::UIItemComponent>();
    Ref<Sprite2DToolkit::UIItemComponent> rosterTouch = Made("rosterTouch")->AddComponent<Sprite2DToolkit::UIItemComponent>();
    // Both touch inputs are in place before the player is added, so that it finds them when it
    // binds.
    m_SecondRoster->m_InputBehaviour = rosterTouch;
    m_Player = AddPlayer();
    EXPECT_FALSE(markerTouch->enabled());
    EXPECT_FALSE(rosterTouch->enabled());
    m_Player->set_enabled(false);
    EXPECT_TRUE(markerTouch->enabled());
    EXPECT_TRUE(rosterTouch->enabled());
}

TEST_F(BattlePlayerTest, ThePlayerDecidesOnItsTimerOnlyWhileTheSideMayAct)
{
    BuildSecondSide(1);
    AddMarker(1);
    m_Player = AddPlayer();
    // A full meter rules out the skip roll, so a missing tap can only come from the timer or from
    // decisions being off.
    m_SecondActions->SetMeterFraction(1.0f);
    // The first decision comes after one interval.
    Step(0.25);
    EXPECT_TRUE(Taps().empty());
    m_Player->set_DecisionsEnabled(false);
    for (int32_t i = 0; i < 60; ++i)
        Step(1.0 / 60.0);
    EXPECT_TRUE(Taps().empty());
    m_Player->set_DecisionsEnabled(true);
    // One second is long enough for a decision to fall due but shorter than the 2 seconds added
    // after a use, hence exactly one tap.
    for (int32_t i = 0; i < 60; ++i)
        Step(1.0 / 60.0);
    EXPECT_EQ(1u, Taps().size()) << "a full meter decides; the wait after it holds the next";
}
} // namespace
