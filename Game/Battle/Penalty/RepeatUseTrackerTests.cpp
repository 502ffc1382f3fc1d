// The repeated-use penalty in a code-built battle: each side's streak as its action manager
// reports finished abilities and stages, the steps of the settings turned into reductions,
// the reduced amounts, and the end of a battle.

#include "Game/Battle/Penalty/RepeatUseTracker.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Battle/BattleSceneTestSupport.h"
#include "Game/App/AssetRegistry.h"
#include "Game/Core/Services/TestResourceTable.h"
#include "Game/Figures/TestFigures.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Abilities::RepeatPenaltyStep;
using Game::Abilities::RepeatUseTracker;
using Game::Figures::FigureStats;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

// Counts change notifications. It is a script object because the event's handler is bound to an
// object and one of its methods.
class ChangeCounter : public ScriptRuntime::Object
{
public:
    void OnChanged() { ++m_Changes; }
    int m_Changes = 0;
};
} // namespace

NUVRO_SCRIPT_CLASS(ChangeCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Abilities.Tests", "PenaltyChangeCounter") {}

namespace
{

// Builds a battle with a tracker already listening, and offers helpers that make abilities and
// play them through the first side the way the action flow does.
class RepeatUseTrackerTest : public BattleSceneTest
{
protected:
    void SetUp() override
    {
        BattleSceneTest::SetUp();
        RegisterScriptableObjectInternalCalls();
        Game::Core::AssetRegistry::ResetStatics();
        Game::Core::TestResourceTable::Install();
        m_Settings = Game::Core::TestResourceTable::Add<Game::Core::GameSettings>(Game::Core::AssetRegistry::kGameSettingsPath);
        // The default for the tests: a quarter off from the second use in a row, half off from the
        // fourth. Tests that need other steps replace them.
        Steps({{2, 0.25f}, {4, 0.5f}});
        BuildBattleScene();
        // The scene's active figures, one a side, and a figure on neither side.
        m_FirstStats = m_Battle->FirstFigure()->Stats();
        m_SecondStats = m_Battle->SecondFigure()->Stats();
        m_Benched = TestFigures::Fighter(99, 10);
        // Must follow the building of the scene, because the tracker subscribes to both sides'
        // action managers as it is constructed.
        m_Tracker = RepeatUseTracker::Create(m_Battle);
        m_Counter = ScriptRuntime::New<ChangeCounter>();
        m_Tracker->add_Changed(Game::Battle::BattleEvent<>::Handler(m_Counter.Get(), &ChangeCounter::OnChanged));
    }
    void TearDown() override
    {
        // Also runs after tests that disposed the tracker themselves; the second call finds its
        // handlers already gone.
        if (m_Tracker.Get() != nullptr)
            m_Tracker->Dispose();
        m_Tracker = nullptr;
        m_Counter = nullptr;
        m_FirstStats = m_SecondStats = m_Benched = nullptr;
        // Abilities are engine objects made by the Ability helper, so they are destroyed
        // explicitly here and not just released.
        for (Ref<AbilityDefinition>& ability : m_Abilities)
            NuvroEngine::Object::DestroyImmediate(ability.Get(), true);
        m_Abilities.clear();
        m_Settings = nullptr;
        Game::Core::TestResourceTable::Clear();
        Game::Core::AssetRegistry::ResetStatics();
        RepeatUseTracker::ResetStatics();
        BattleSceneTest::TearDown();
    }

    void Steps(std::initializer_list<std::pair<int32_t, float>> steps)
    {
        // Refills the settings' own list, so an existing tracker sees the new steps at its next
        // lookup.
        m_Settings->m_RepeatPenaltySteps->Clear();
        for (const auto& [uses, reduction] : steps)
        {
            Ref<RepeatPenaltyStep> step = ScriptRuntime::New<RepeatPenaltyStep>();
            step->Uses = uses;
            step->Reduction = reduction;
            m_Settings->m_RepeatPenaltySteps->Add(step);
        }
    }
    // By default the ability diminishes, has no use limit and is not staged; a stage time above 0
    // makes it staged.
    Ref<AbilityDefinition> Ability(int32_t id, bool diminishes = true, int32_t useLimit = 0, float stageTime = 0.0f)
    {
        Ref<AbilityDefinition> ability = NuvroEngine::ScriptableObject::CreateInstance<AbilityDefinition>();
        ability->SetId(id);
        ability->m_Diminishes = diminishes;
        ability->m_UseLimit = useLimit;
        ability->m_Stages->StageTime = stageTime;
        m_Abilities.push_back(ability);
        return ability;
    }
    // The first side's figure finishes the ability, counted as the action flow counts it.
    void FirstUses(const Ref<AbilityDefinition>& ability, const Ref<FigureStats>* user = nullptr)
    {
        // A null pointer stands for the first side's active figure. Another figure is still
        // announced by the first side, which lets a test send a user who is not in play.
        const Ref<FigureStats>& stats = user != nullptr ? *user : m_FirstStats;
        // A use as the side plays it: counted, its count put back to 0 once it reached the
        // use limit, then announced.
        m_FirstActions->CountUse(stats, ability);
        // The reset has to come before the event: the tracker reads the use count inside its
        // handler, and a count still at the limit would look like an unfinished round.
        if (ability->UseLimit() > 0 && m_FirstActions->GetUseCount(stats, ability) == ability->UseLimit())
            m_FirstActions->ResetUseCount(stats, ability);
        m_FirstActions->m_AbilityExecuted.Invoke(m_FirstActions, stats, ability);
    }
    std::pair<int32_t, int32_t> First() const { return {m_Tracker->FirstLastId(), m_Tracker->FirstCount()}; }
    std::pair<int32_t, int32_t> Second() const { return {m_Tracker->SecondLastId(), m_Tracker->SecondCount()}; }

    Ref<Game::Core::GameSettings> m_Settings;
    Ref<FigureStats> m_FirstStats;
    Ref<FigureStats> m_SecondStats;
    Ref<FigureStats> m_Benched;
    Ref<RepeatUseTracker> m_Tracker;
    Ref<ChangeCounter> m_Counter;
    std::vector<Ref<AbilityDefinition>> m_Abilities;
};

using Streak = std::pair<int32_t, int32_t>;

// Checks that each side keeps its own pair of id and count, and that a new ability starts at 1,
// not 0.
TEST_F(RepeatUseTrackerTest, ASidesStreakGrowsWithItsAbilityAndRestartsWithAnother)
{
    EXPECT_EQ(m_Tracker.Get(), RepeatUseTracker::Instance().Get());
    EXPECT_EQ(Streak(0, 0), First());
    Ref<AbilityDefinition> a = Ability(11);
    Ref<AbilityDefinition> b = Ability(12);
    for (int32_t expected : {1, 2, 3})
    {
        FirstUses(a);
        EXPECT_EQ(Streak(11, expected), First());
    }
    FirstUses(b);
    EXPECT_EQ(Streak(12, 1), First());
    EXPECT_EQ(Streak(0, 0), Second()) << "the other side is untouched";
    // Three uses of the first ability and one of the second, each raising one change.
    EXPECT_EQ(4, m_Counter->m_Changes);

    // Raised directly, without counting the use: the ability has no limit, so its use count does
    // not affect the streak.
    m_SecondActions->m_AbilityExecuted.Invoke(m_SecondActions, m_SecondStats, a);
    EXPECT_EQ(Streak(11, 1), Second());
    EXPECT_EQ(Streak(12, 1), First());
    // This ability is now the second side's last one, yet the first side has moved on to 12, so
    // the first figure gets no reduction from it.
    EXPECT_FLOAT_EQ(0.0f, m_Tracker->GetReduction(m_FirstStats, a)) << "not the first side's last ability";
    EXPECT_FLOAT_EQ(0.0f, m_Tracker->GetReduction(m_SecondStats, b));
}

// The id of such an ability is still stored, which ends the streak of the one before it, but its
// count stays at 0.
TEST_F(RepeatUseTrackerTest, ANonDiminishingAbilityHoldsNoStreakAndIsNeverReduced)
{
    Ref<AbilityDefinition> plain = Ability(20, false);
    FirstUses(Ability(21));
    for (int use = 0; use < 5; ++use)
        FirstUses(plain);
    EXPECT_EQ(Streak(20, 0), First());
    // A step reached at 0 uses would match the stored count, so the 0 expected below has to come
    // from the ability not diminishing.
    Steps({{0, 0.5f}});
    EXPECT_FLOAT_EQ(0.0f, m_Tracker->GetReduction(m_FirstStats, plain));
}

// Follows a limit of 3 through a full round and into the next: the streak reads 0 after use one, 1
// after use three, and stays 1 after use four.
TEST_F(RepeatUseTrackerTest, AUseLimitedAbilityPartWayThroughItsUsesHoldsTheStreak)
{
    Ref<AbilityDefinition> a = Ability(30);
    Ref<AbilityDefinition> charged = Ability(31, true, 3);
    FirstUses(a);
    FirstUses(a);
    FirstUses(charged);  // its first counted use of three
    // The new id is stored at once, though the count waits for the round to be completed.
    EXPECT_EQ(Streak(31, 0), First()) << "follows another ability: reset to 0";
    FirstUses(charged);
    FirstUses(charged);  // the third use completes the charge: its count goes back to 0
    EXPECT_EQ(0, m_FirstActions->GetUseCount(m_FirstStats, charged));
    EXPECT_EQ(Streak(31, 1), First());
    FirstUses(charged);
    EXPECT_EQ(Streak(31, 1), First()) << "part-way again: the streak is not raised";
    // Two uses of the plain ability and four of the limited one; held streaks are included.
    EXPECT_EQ(6, m_Counter->m_Changes) << "every counted use notifies";
}

// Ability 273 is looked up under 274, so two uses of 274 give both of them the step for 2.
TEST_F(RepeatUseTrackerTest, TheUncountedAbilityNeverTouchesAStreakButIsReducedByItsPartners)
{
    Ref<AbilityDefinition> partner = Ability(274);
    Ref<AbilityDefinition> uncounted = Ability(273);
    FirstUses(partner);
    FirstUses(partner);
    // Taken as a baseline after the partner's uses, so that the next use can be shown to add
    // nothing.
    const int changes = m_Counter->m_Changes;
    FirstUses(uncounted);
    EXPECT_EQ(Streak(274, 2), First());
    EXPECT_EQ(changes, m_Counter->m_Changes) << "no notification either";
    EXPECT_FLOAT_EQ(0.25f, m_Tracker->GetReduction(m_FirstStats, uncounted));
    EXPECT_FLOAT_EQ(0.25f, m_Tracker->GetReduction(m_FirstStats, partner));
    // The partner's streak belongs to the first side, so the second figure is not reduced by it.
    EXPECT_FLOAT_EQ(0.0f, m_Tracker->GetReduction(m_SecondStats, uncounted));
}

// Covers counts below, on, between and beyond the steps, then an unsorted list and an empty one.
TEST_F(RepeatUseTrackerTest, TheReachedStepIsTheLastInListOrderWhoseUsesFit)
{
    struct Case
    {
        int32_t count;
        float reduction;
    } cases[] = {{0, 0.0f}, {1, 0.0f}, {2, 0.25f}, {3, 0.25f}, {4, 0.5f}, {9, 0.5f}};
    for (const Case& c : cases)
    {
        Ref<RepeatPenaltyStep> step = RepeatUseTracker::FindStep(c.count);
        EXPECT_FLOAT_EQ(c.reduction, step.Get() != nullptr ? step->Reduction : 0.0f) << c.count;
        // Tells a missing step apart from a step whose reduction is 0, which the line above cannot
        // do.
        EXPECT_EQ(c.count >= 2, step.Get() != nullptr) << c.count;
    }
    EXPECT_STREQ("After this amount of uses, diminishing returns takes affect on the ability.", RepeatPenaltyStep::kUsesTooltip);
    // A count of 5 satisfies both entries, so the one listed last, 0.25, is the answer.
    Steps({{4, 0.5f}, {2, 0.25f}});
    EXPECT_FLOAT_EQ(0.25f, RepeatUseTracker::FindStep(5)->Reduction) << "list order, not the highest uses";
    Steps({});
    EXPECT_EQ(nullptr, RepeatUseTracker::FindStep(100).Get());

    Ref<AbilityDefinition> a = Ability(40);
    // Four uses would reach the half reduction under the default steps.
    for (int use = 0; use < 4; ++use)
        FirstUses(a);
    EXPECT_FLOAT_EQ(0.0f, m_Tracker->GetReduction(m_FirstStats, a)) << "no steps, no reduction";
}

// Compares the whole-number and the float reductions, both where the fraction shows and where it
// disappears.
TEST_F(RepeatUseTrackerTest, ReducedAmountsFallBackToTheStepWhenTheReductionRoundsAway)
{
    // The step applies from the first use, so a single use below is enough to give a reduction of
    // 0.1.
    Steps({{1, 0.1f}});
    Ref<AbilityDefinition> a = Ability(50);
    FirstUses(a);
    struct Case
    {
        int32_t amount, step, minimum;
        int32_t expected;
    } cases[] = {
        {3, 1, 0, 2},     // nearest(2.7) is 3 again: 3 - step
        {3, 1, 3, 3},     // never below the minimum
        {3, 5, 0, 0},
        {10, 1, 0, 9},
        {25, 1, 0, 22},   // nearest(22.5)
        {0, 1, 0, 0},     // nothing to reduce
        {-4, 1, -10, -4}, // nearest(-3.6) is -4: a negative amount is left
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, m_Tracker->ReduceInt(c.amount, m_FirstStats, a, c.step, c.minimum)) << c.amount << " step " << c.step << " min " << c.minimum;
    // Without a reduction the amount is also unchanged, but the step must not be taken off then.
    EXPECT_EQ(7, m_Tracker->ReduceInt(7, m_Benched, a, 1, 0)) << "a figure with no streak";

    EXPECT_FLOAT_EQ(9.0f, m_Tracker->ReduceFloat(m_FirstStats, a, 10.0f, 0.5f, 0.0f));
    // The plain reduction gives 0.9, which the minimum raises to 0.95. That differs from 1, so the
    // step is not subtracted.
    EXPECT_FLOAT_EQ(0.95f, m_Tracker->ReduceFloat(m_FirstStats, a, 1.0f, 0.5f, 0.95f)) << "the minimum holds, and is no amount left whole";
    // Subtracting 1e-9 from 1 leaves exactly 1 in float, so the amount comes back whole and the
    // fallback of 0.5 applies.
    Steps({{1, 1e-9f}});
    EXPECT_FLOAT_EQ(9.5f, m_Tracker->ReduceFloat(m_FirstStats, a, 10.0f, 0.5f, 0.0f)) << "a reduction too small to show takes the step";
    EXPECT_FLOAT_EQ(10.0f, m_Tracker->ReduceFloat(m_Benched, a, 10.0f, 0.5f, 0.0f));
}

// First sends each ability through the event that does not count it, then through the one that
// does.
TEST_F(RepeatUseTrackerTest, AStagedAbilityCountsAtItsStageAndAPlainOneWhenItsActionFinishes)
{
    Ref<AbilityDefinition> staged = Ability(60, true, 0, 2.0f);
    Ref<AbilityDefinition> plain = Ability(61);
    m_FirstActions->m_AbilityExecuted.Invoke(m_FirstActions, m_FirstStats, staged);
    m_FirstActions->m_StageFinished.Invoke(plain, m_FirstStats);
    EXPECT_EQ(Streak(0, 0), First());
    // Ignored events must not notify either.
    EXPECT_EQ(0, m_Counter->m_Changes);
    m_FirstActions->m_StageFinished.Invoke(staged, m_FirstStats);
    m_FirstActions->m_StageFinished.Invoke(staged, m_FirstStats);
    EXPECT_EQ(Streak(60, 2), First());
    m_SecondActions->m_AbilityExecuted.Invoke(m_SecondActions, m_SecondStats, plain);
    EXPECT_EQ(Streak(61, 1), Second());
}

// Tries three users that match no side: a figure outside the battle, a null user, and the second
// figure after its side has lost it.
TEST_F(RepeatUseTrackerTest, AFigureActiveOnNeitherSideIsDropped)
{
    Ref<AbilityDefinition> a = Ability(70);
    FirstUses(a, &m_Benched);
    m_SecondActions->m_AbilityExecuted.Invoke(m_SecondActions, nullptr, a);
    // With no figure on the side its active stats are null, so even the stats that were active
    // before no longer match.
    m_Battle->m_SecondFigure = nullptr;
    m_SecondActions->m_AbilityExecuted.Invoke(m_SecondActions, m_SecondStats, a);
    EXPECT_EQ(Streak(0, 0), First());
    EXPECT_EQ(Streak(0, 0), Second());
    EXPECT_EQ(0, m_Counter->m_Changes);
}

// Disposal has to end both the listening and the shared instance, while the old counts stay
// readable.
TEST_F(RepeatUseTrackerTest, DisposingStopsCountingAndLeavesNoStaleInstance)
{
    Ref<AbilityDefinition> a = Ability(80);
    FirstUses(a);
    // Taken while the tracker listens; other handlers may share the event, so the check below
    // expects one fewer and not none.
    const size_t handlersWithTracker = m_FirstActions->m_AbilityExecuted.Count();
    m_Tracker->Dispose();
    EXPECT_EQ(nullptr, RepeatUseTracker::Instance().Get()) << "later previews see no penalty";
    FirstUses(a);
    m_FirstActions->m_StageFinished.Invoke(Ability(81, true, 0, 1.0f), m_FirstStats);
    // Still the single use made before disposal: neither the plain use nor the stage after it was
    // recorded.
    EXPECT_EQ(Streak(80, 1), First());
    EXPECT_EQ(handlersWithTracker - 1, m_FirstActions->m_AbilityExecuted.Count());
    EXPECT_TRUE(m_SecondActions->m_StageFinished.IsEmpty());

    // Disposing an older tracker leaves the newer battle's instance alone.
    Ref<RepeatUseTracker> older = RepeatUseTracker::Create(m_Battle);
    // Creating it makes it the instance while the older one is still subscribed, so the two
    // overlap until the older is disposed.
    Ref<RepeatUseTracker> newer = RepeatUseTracker::Create(m_Battle);
    older->Dispose();
    EXPECT_EQ(newer.Get(), RepeatUseTracker::Instance().Get());
    FirstUses(a);
    EXPECT_EQ(Streak(80, 1), std::make_pair(newer->FirstLastId(), newer->FirstCount()));
    // The older tracker was disposed before the use, so it stays at its starting values.
    EXPECT_EQ(Streak(0, 0), std::make_pair(older->FirstLastId(), older->FirstCount()));
    // The fixture's teardown disposes only its own tracker, so this one has to be ended here.
    newer->Dispose();
}
} // namespace

namespace
{
// Reaches the same end as disposing by hand, this time through the battle's tearing-down event
// alone.
TEST_F(RepeatUseTrackerTest, TheBattlesTeardownDisposesItsTracker)
{
    Ref<AbilityDefinition> a = Ability(80);
    FirstUses(a);
    EXPECT_EQ(m_Tracker.Get(), RepeatUseTracker::Instance().Get());
    // The one handler is the tracker's own, added by its constructor.
    EXPECT_EQ(1u, m_Battle->m_TearingDown.Count());

    // Destroyed immediately, so the teardown has run before the checks below.
    NuvroEngine::Object::DestroyImmediate(m_Battle->gameObject().Get());

    EXPECT_EQ(nullptr, RepeatUseTracker::Instance().Get()) << "screens after the battle see no penalty";
    EXPECT_TRUE(m_Battle->m_TearingDown.IsEmpty());
    // The test still holds the first side's action manager and can raise its events after the
    // battle is gone, which shows that the tracker has unsubscribed from it.
    FirstUses(a);
    m_FirstActions->m_StageFinished.Invoke(Ability(81, true, 0, 1.0f), m_FirstStats);
    EXPECT_EQ(Streak(80, 1), First()) << "the torn-down battle's uses no longer count";
    EXPECT_TRUE(m_FirstActions->m_StageFinished.IsEmpty());
    EXPECT_TRUE(m_SecondActions->m_StageFinished.IsEmpty());
}
} // namespace
