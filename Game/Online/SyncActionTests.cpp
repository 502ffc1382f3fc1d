// The decision on an incoming action request: which own unanswered requests stand beside
// which incoming kinds, the server-time cut, and the blocked flag that a figure trigger
// does not consult.

#include <gtest/gtest.h>

#include <vector>

#include "Game/Online/SyncAction.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::AcceptsRequest;
using Game::Online::PendingAction;
using Game::Online::SyncActionKind;
using ScriptRuntime::Ref;
using K = SyncActionKind;

Ref<PendingAction> Own(K kind, double sentTime, int32_t flag = 0)
{
    Ref<PendingAction> action = ScriptRuntime::New<PendingAction>(kind);
    action->sentTime = sentTime;
    action->flag = flag;
    return action;
}

class SyncActionTest : public ScriptLoopTest
{
};

TEST_F(SyncActionTest, ANewRecordWaitsWithEveryOtherFieldZero)
{
    Ref<PendingAction> action = ScriptRuntime::New<PendingAction>(K::GaugeFire);
    EXPECT_EQ(action->kind, 10);
    EXPECT_TRUE(action->waiting);
    EXPECT_FALSE(action->accepted);
    EXPECT_EQ(action->sentTime, 0.0);
    EXPECT_EQ(action->seed, 0);
    EXPECT_EQ(action->flag, 0);
}

// Every incoming kind against one older own request of each kind (the flagged ability use
// as its own column): true where the own request stands beside it.
TEST_F(SyncActionTest, OwnEarlierRequestsBlockAllButTheKindsListedForTheIncomingOne)
{
    struct Row
    {
        K incoming;
        bool besideFlaggedUse;
        bool besideFigureEvent;
        bool besideFigureTrigger;
    };
    const Row rows[] = {
        {K::UseAbility, true, false, true},     {K::SwapFigure, true, false, true},    {K::FigureEvent, true, false, true},
        {K::ApplyStatus, true, true, true},     {K::TriggerStatus, true, true, true},  {K::GaugeSet, true, true, true},
        {K::GaugeEntry, true, true, true},      {K::GaugeFire, true, true, true},      {K::FigureTrigger, true, true, true},
        {K::ActionRoll, true, true, false},     {K::ActionAdvance, true, true, false}, {K::ActionReset, true, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.incoming));
        EXPECT_EQ(AcceptsRequest(row.incoming, 5.0, {Own(K::UseAbility, 4.0, 1)}, false), row.besideFlaggedUse);
        EXPECT_EQ(AcceptsRequest(row.incoming, 5.0, {Own(K::FigureEvent, 4.0)}, false), row.besideFigureEvent);
        EXPECT_EQ(AcceptsRequest(row.incoming, 5.0, {Own(K::FigureTrigger, 4.0)}, false), row.besideFigureTrigger);
        // An unflagged ability use and the other kinds block every incoming kind.
        for (K own : {K::UseAbility, K::SwapFigure, K::ApplyStatus, K::TriggerStatus, K::ActionRoll, K::ActionAdvance, K::ActionReset, K::GaugeSet,
                      K::GaugeEntry, K::GaugeFire})
            EXPECT_FALSE(AcceptsRequest(row.incoming, 5.0, {Own(own, 4.0)}, false)) << static_cast<int>(own);
    }
}

TEST_F(SyncActionTest, TheServerTimeDecidesWhichOwnRequestsCount)
{
    // None at all, or only later ones: accepted.
    EXPECT_TRUE(AcceptsRequest(K::UseAbility, 5.0, {}, false));
    EXPECT_TRUE(AcceptsRequest(K::UseAbility, 5.0, {Own(K::UseAbility, 5.001)}, false));
    // The same time counts as earlier: two clashing requests of one time both lose.
    EXPECT_FALSE(AcceptsRequest(K::UseAbility, 5.0, {Own(K::UseAbility, 5.0)}, false));
    // The walk stops at the first later request, even when an older-stamped one follows it
    // (an own request not yet stamped, sentTime 0, after a stamped one).
    EXPECT_TRUE(AcceptsRequest(K::ActionRoll, 5.0, {Own(K::FigureEvent, 4.0), Own(K::UseAbility, 6.0), Own(K::UseAbility, 0.0)}, false));
    EXPECT_FALSE(AcceptsRequest(K::ActionRoll, 5.0, {Own(K::FigureEvent, 4.0), Own(K::FigureTrigger, 4.5)}, false));
}

TEST_F(SyncActionTest, ABlockedDeciderRefusesAllButAFigureTrigger)
{
    for (int32_t kind = 0; kind < Game::Online::kSyncActionKindCount; ++kind)
        EXPECT_EQ(AcceptsRequest(static_cast<K>(kind), 5.0, {}, true), static_cast<K>(kind) == K::FigureTrigger) << kind;
    // A figure trigger still needs its own requests to stand beside it.
    EXPECT_FALSE(AcceptsRequest(K::FigureTrigger, 5.0, {Own(K::SwapFigure, 1.0)}, true));
}
} // namespace
