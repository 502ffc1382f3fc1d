// The players' syncs on the room server with two clients on its manual clock: action
// requests decided by server time and carried out once on each side under one seed, the
// replies that resolve the requester's records oldest first, the refusals of calls from the
// wrong player and of arguments that cannot be run, the sync messages (locked in, blocked,
// request bookkeeping, drops, reactions) and the manager's entry points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Online/BinarySnapshot.h"
#include "Game/Online/FigureRecord.h"
#include "Game/Online/OnlineProperties.h"
#include "Game/Online/SyncCalls.h"
#include "Game/Online/TestOnlineSession.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::OnlineConnectionManager;
using Game::Online::OnlinePlayerSync;
using Game::Online::PendingAction;
using Game::Online::TestOnlinePlayer;
using Game::Online::TestOnlineRoom;
using Realtime::Wire::Target;
using ScriptRuntime::Ref;
using Lines = std::vector<std::string>;

// The handlers are plain functions with nothing to capture, so what they see is kept in statics.
// SetUp resets them, or counts would leak from one test to the next.
int s_LockedInChanges = 0;
void OnLockedInChanged()
{
    ++s_LockedInChanges;
}
// Holds the sync that raised the message along with the number it carried. The pointers do not own
// the syncs and are good only while the room of the current test lives.
std::vector<std::pair<OnlinePlayerSync*, int32_t>> s_SyncMessages;
void OnPlayerSyncMessage(OnlinePlayerSync* sync, Ref<ScriptRuntime::Object> data)
{
    // Reads the boxed value as an int32_t without a check, so a test that uses this handler must
    // send an int32_t.
    s_SyncMessages.emplace_back(sync, *static_cast<int32_t*>(ScriptRuntime::Unbox(data.Get())));
}
int s_Resolved = 0;
void OnRequestResolved(OnlinePlayerSync*)
{
    ++s_Resolved;
}

// Gives each test a fresh room with both clients in it and their syncs placed. A test sends from
// one side, moves messages with Settle or Relay, then looks at the records, the managers and the
// lines each fake battle has noted.
class OnlinePlayerSyncTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // The installed manager and the log are shared by the whole process, so they are cleared
        // before the room is built and again after it is gone.
        OnlineConnectionManager::ResetStatics();
        s_LockedInChanges = 0;
        s_SyncMessages.clear();
        s_Resolved = 0;
        m_Room = std::make_unique<TestOnlineRoom>();
        m_Room->OpenRoom();
        // Puts the clock at one second: a request sent straight after SetUp is stamped 1.0, and
        // several tests count on that figure.
        m_Room->AdvanceClocks(1000);
        m_Room->net.Settle();
        // The tests dereference these pointers without further checks, so a sync that was not
        // created has to stop the test here.
        ASSERT_NE(Own(A()), nullptr);
        ASSERT_NE(Own(B()), nullptr);
        ASSERT_NE(Replica(A()), nullptr);
    }
    void TearDown() override
    {
        // The room goes first, so that its clients and managers are gone before the statics and
        // the script loop are torn down.
        m_Room.reset();
        OnlineConnectionManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }

    TestOnlinePlayer& A() { return m_Room->first; }
    TestOnlinePlayer& B() { return m_Room->second; }
    // Own(A()) and Replica(B()) are two copies of the same player, one on each client. What A
    // sends from its own sync therefore shows on Replica(B()).
    static OnlinePlayerSync* Own(TestOnlinePlayer& player) { return player.manager.GetSharedState(); }
    static OnlinePlayerSync* Replica(TestOnlinePlayer& player) { return player.manager.GetOpponentState(); }
    void Settle() { m_Room->net.Settle(); }
    // Only the server passes on what it has, stamping it with its clock.
    void Relay() { m_Room->net.server.Pump(); }

    std::unique_ptr<TestOnlineRoom> m_Room;
};

// Moves the messages by hand to stop between the reply being sent and its coming back. The request
// must run only when the replier receives its own reply, so that both sides act on the same
// message from the server.
TEST_F(OnlinePlayerSyncTest, ALoneRequestIsAcceptedAndRunOnceOnTheReplierOnItsOwnReply)
{
    Ref<PendingAction> roll = Own(A())->RequestActionRoll(5, 77);
    // The own copy stamped the record at once.
    EXPECT_TRUE(roll->waiting);
    // The stamp is in seconds, while the clocks are advanced in milliseconds: 1000 ms gives 1.0.
    EXPECT_DOUBLE_EQ(roll->sentTime, 1.0);
    EXPECT_EQ(roll->figureId, 5);
    ASSERT_EQ(Own(A())->get_PendingActions().size(), 1u);

    // The replier decides and replies through the server, but runs nothing yet.
    Relay();
    // B now holds the request and has sent its answer, but the server has not passed that answer
    // on yet. Lines noted at this point would mean B ran the action too early.
    B().client->Service();
    EXPECT_TRUE(B().battle.lines.empty());
    EXPECT_TRUE(roll->waiting);

    Settle();
    EXPECT_FALSE(roll->waiting);
    EXPECT_TRUE(roll->accepted);
    EXPECT_TRUE(Own(A())->get_PendingActions().empty());
    EXPECT_EQ(B().battle.lines, (Lines{"ActionRoll seed 77"}));
    // The sync runs the action only in the replier's battle; the requester learns the outcome from
    // its record.
    EXPECT_TRUE(A().battle.lines.empty());
    // Both managers take the seed from the accepted reply, so later random draws can agree on the
    // two sides.
    EXPECT_EQ(A().manager.get_SharedSeed(), 77);
    EXPECT_EQ(B().manager.get_SharedSeed(), 77);
}

TEST_F(OnlinePlayerSyncTest, AnAcceptedAbilityPausesTheReplierThenRunsWithItsArguments)
{
    // The arguments have distinct values, so a swapped pair would show in the record or in the
    // noted line. 0.5 and 2.0 are exact in binary, which lets the checks compare floats with
    // EXPECT_EQ.
    Ref<PendingAction> use = Own(A())->RequestUseAbility(12, 300, true, 7, 0.5f, 2.0f);
    EXPECT_EQ(use->actionId, 12);
    EXPECT_EQ(use->figureId, 300);
    EXPECT_EQ(use->flag, 1);
    EXPECT_EQ(use->amountA, 0.5f);
    EXPECT_EQ(use->amountB, 2.0f);
    Settle();
    EXPECT_TRUE(use->accepted);
    // The pause has to come before the ability, and comparing the whole list checks that order
    // too.
    EXPECT_EQ(B().battle.lines, (Lines{"PauseBattle 1", "UseAbility 12 flag 1 seed 7 meter 0.5 amount 2"}));
    EXPECT_EQ(B().manager.get_SharedSeed(), 7);

    // A swap pauses too, and leaves the shared seed.
    B().battle.lines.clear();
    Ref<PendingAction> swap = Own(A())->RequestSwapFigure(301);
    Settle();
    EXPECT_TRUE(swap->accepted);
    EXPECT_EQ(B().battle.lines, (Lines{"PauseBattle 1", "SwapFigure 301"}));
    EXPECT_EQ(A().manager.get_SharedSeed(), 7);
    EXPECT_EQ(B().manager.get_SharedSeed(), 7);
}

TEST_F(OnlinePlayerSyncTest, ASeedOfMinusOneIsSentAsMinusOneAndKeptAsZero)
{
    Ref<PendingAction> reset = Own(A())->RequestActionReset(-1);
    // The own record turns -1 into 0, yet the replier's line below still shows -1. The value sent
    // is thus taken from the argument and not from the record.
    EXPECT_EQ(reset->seed, 0);
    Settle();
    EXPECT_TRUE(reset->accepted);
    EXPECT_EQ(B().battle.lines, (Lines{"ActionReset seed -1"}));
}

// Both players use an ability at nearly the same moment: B's request reaches the server
// laterMs after A's.
TEST_F(OnlinePlayerSyncTest, CrossingAbilityUsesAreDecidedByServerTime)
{
    // Each row gives the delay of B's request and the flag both requests carry. In the first row A
    // is stamped 1.000 and B 1.005, so A wins; with no delay neither is earlier and both are
    // refused.
    const struct
    {
        const char* name;
        uint32_t laterMs;
        bool flag;
        bool firstAccepted;
        bool secondAccepted;
    } cases[] = {
        {"the earlier wins", 5, false, true, false},
        {"equal times both lose", 0, false, false, false},
        {"flagged uses stand beside each other", 5, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<PendingAction> first = Own(A())->RequestUseAbility(1, 10, c.flag, 11, 0.0f, 0.0f);
        // The server stamps a request when it passes it on. Without this Relay before the clock
        // moves, A's request would get the later time as well, and the delay under test would be
        // lost.
        Relay();
        m_Room->AdvanceClocks(c.laterMs);
        Ref<PendingAction> second = Own(B())->RequestUseAbility(2, 20, c.flag, 22, 0.0f, 0.0f);
        Relay();
        // Only now do the clients handle what the server has passed on, so each decides with its
        // own request still open.
        Settle();
        EXPECT_FALSE(first->waiting);
        EXPECT_FALSE(second->waiting);
        EXPECT_EQ(first->accepted, c.firstAccepted);
        EXPECT_EQ(second->accepted, c.secondAccepted);
        EXPECT_TRUE(Own(A())->get_PendingActions().empty());
        EXPECT_TRUE(Own(B())->get_PendingActions().empty());
        // Moves the clock on so that requests of the next row are stamped well after those of this
        // one.
        m_Room->AdvanceClocks(100);
        Settle();
    }
}

// B keeps an own unanswered request (one the opponent never got) before A's comes in.
TEST_F(OnlinePlayerSyncTest, OwnOlderUnansweredRequestsBlockOnlyWhatTheyMayNotStandBeside)
{
    const struct
    {
        Game::Online::SyncActionKind own;
        double ownSentOffset;
        bool accepted;
    } cases[] = {
        {Game::Online::SyncActionKind::FigureEvent, -0.5, true},
        {Game::Online::SyncActionKind::FigureTrigger, -0.5, false},
        // An own request sent after the incoming one never blocks it.
        {Game::Online::SyncActionKind::SwapFigure, +0.5, true},
        {Game::Online::SyncActionKind::SwapFigure, -0.5, false},
    };
    for (const auto& c : cases)
    {
        // The record is put into the list by hand and never sent, so no reply can ever resolve it.
        // That is why it must still be waiting at the end of each row.
        Ref<PendingAction> own = ScriptRuntime::New<PendingAction>(c.own);
        // The clock stands at one second throughout, so A's roll is stamped 1.0. An offset of -0.5
        // makes B's record older at 0.5, and +0.5 makes it newer at 1.5.
        own->sentTime = 1.0 + c.ownSentOffset;
        // Assigning a new list also drops the record of the row before, which would otherwise go
        // on blocking.
        Own(B())->PendingActions = {own};
        Ref<PendingAction> roll = Own(A())->RequestActionRoll(3, 4);
        Settle();
        EXPECT_EQ(roll->accepted, c.accepted) << static_cast<int>(c.own) << " " << c.ownSentOffset;
        EXPECT_TRUE(own->waiting);
    }
}

TEST_F(OnlinePlayerSyncTest, ABlockedReplierRefusesAllButAFigureTrigger)
{
    Own(B())->SetBlocked(true, Target::All);
    // The roll is the same in each row, so only the kind and age of B's own record can change the
    // answer.
    Ref<PendingAction> roll = Own(A())->RequestActionRoll(3, 4);
    // Both requests are open together, so the refusal has to land on the roll and the acceptance
    // on the trigger.
    Ref<PendingAction> trigger = Own(A())->RequestFigureTrigger(3, 2, 9);
    Settle();
    EXPECT_FALSE(roll->accepted);
    EXPECT_TRUE(trigger->accepted);
    EXPECT_EQ(B().battle.lines, (Lines{"FigureTrigger 2 seed 9"}));
    // The seed comes from the accepted trigger; the roll's 4 belongs to a refused request.
    EXPECT_EQ(A().manager.get_SharedSeed(), 9);
}

TEST_F(OnlinePlayerSyncTest, RepliesResolveTheRecordsOldestFirstAndUnrunnableRequestsAreRefused)
{
    // The fake battle treats 99 as unknown, for the status as well as for the ability requested
    // below.
    B().battle.unknownIds = {99};
    // All six are sent before any reply arrives, so six records wait at once. The answers come as
    // no, yes, no, no, no, yes; matching them newest first would give the first record the last
    // answer, and unknownStatus would come out accepted.
    Ref<PendingAction> unknownStatus = Own(A())->RequestApplyStatus(99, 1);
    Ref<PendingAction> advance = Own(A())->RequestActionAdvance(2);
    // A status or ability may be refused for its id, but this one and the NaN below are refused
    // for a number that is not finite, although their ids are known.
    Ref<PendingAction> notFinite = Own(A())->RequestGaugeSet(3, std::numeric_limits<float>::infinity());
    Ref<PendingAction> unknownAbility = Own(A())->RequestUseAbility(99, 1, false, 4, 0.0f, 0.0f);
    Ref<PendingAction> nan = Own(A())->RequestUseAbility(5, 1, false, 5, std::nanf(""), 0.0f);
    Ref<PendingAction> entry = Own(A())->RequestGaugeEntry(2, 6);
    Settle();
    for (const Ref<PendingAction>& action : {unknownStatus, advance, notFinite, unknownAbility, nan, entry})
        EXPECT_FALSE(action->waiting);
    EXPECT_FALSE(unknownStatus->accepted);
    EXPECT_TRUE(advance->accepted);
    EXPECT_FALSE(notFinite->accepted);
    EXPECT_FALSE(unknownAbility->accepted);
    EXPECT_FALSE(nan->accepted);
    EXPECT_TRUE(entry->accepted);
    // Only the two accepted requests reach the battle, in the order they were sent. The last of
    // them leaves the shared seed at 6.
    EXPECT_EQ(B().battle.lines, (Lines{"ActionAdvance seed 2", "GaugeEntry 2 seed 6"}));
    EXPECT_EQ(A().manager.get_SharedSeed(), 6);
}

TEST_F(OnlinePlayerSyncTest, AReplyWithNoRequestWaitingIsAnErrorThatChangesNothing)
{
    // A value that no request here carries, so any change to the seed would be seen.
    A().manager.SharedSeedValue = 123;
    Ref<PendingAction> fire = Own(A())->RequestGaugeFire(8);
    // Flushing empties the list while the request is still on its way. B answers it later all the
    // same, and that reply finds no record to resolve.
    Own(A())->FlushPending();
    EXPECT_TRUE(fire->accepted);
    EXPECT_FALSE(fire->waiting);
    Settle();
    EXPECT_EQ(A().manager.get_SharedSeed(), 123);
    const Lines& log = OnlineConnectionManager::LogLines();
    // Looks for part of the logged text, so rewording that message means changing this test as
    // well.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) { return line.find("no request waiting") != std::string::npos; }));
}

TEST_F(OnlinePlayerSyncTest, FlushPendingAcceptsEveryWaitingRequestInOrder)
{
    // With nothing waiting, a flush must simply do nothing.
    Own(A())->FlushPending();
    // Braces evaluate their elements from left to right, so this list holds the records in sending
    // order and can be compared with the pending list.
    const std::vector<Ref<PendingAction>> sent = {Own(A())->RequestActionRoll(1, 1), Own(A())->RequestSwapFigure(2), Own(A())->RequestGaugeFire(3)};
    // A copy taken before the flush, which empties the list itself.
    const std::vector<Ref<PendingAction>> kept = Own(A())->get_PendingActions();
    EXPECT_EQ(kept, sent);
    Own(A())->FlushPending();
    EXPECT_TRUE(Own(A())->get_PendingActions().empty());
    for (const Ref<PendingAction>& action : sent)
    {
        EXPECT_TRUE(action->accepted);
        EXPECT_FALSE(action->waiting);
    }
}

// Each forged call is well formed and names a real view, so the sender alone is the reason to
// refuse it. The calls are made through the client directly, because the sync's own methods would
// not send them.
TEST_F(OnlinePlayerSyncTest, CallsFromAPlayerTheyCannotComeFromAreRefused)
{
    using namespace Game::Online::SyncCalls;
    // B forges a request of A's on A's sync, and A answers its own request itself.
    ActionArguments roll{Game::Online::SyncActionKind::ActionRoll};
    roll.seed = 5;
    B().client->RemoteCall(Replica(B())->ViewId(), RequestName(roll.kind), Target::Others, 1, Write(roll));
    // With B blocked, its true answer is a refusal. The record can therefore end as accepted only
    // if the reply A sends to itself was counted.
    Own(B())->SetBlocked(true, Target::All);
    Ref<PendingAction> waiting = Own(A())->RequestActionRoll(1, 6);
    // Claims acceptance with seed 5, while the real request carries 6. The shared seed staying at
    // 0 shows that neither was taken over.
    A().client->RemoteCall(Own(A())->ViewId(), ReplyName(roll.kind), Target::AllViaServer, 1, Write(ActionReply{roll, true}));
    // B forges A locking in and blocking on A's sync.
    B().client->RemoteCall(Replica(B())->ViewId(), kLockedIn, Target::All, 1, Write(ActorFlag{A().client->LocalActor(), true}));
    B().client->RemoteCall(Replica(B())->ViewId(), kBlocked, Target::All, 1, Write(OneFlag{true}));
    Settle();
    EXPECT_TRUE(A().battle.lines.empty());
    EXPECT_TRUE(B().battle.lines.empty());
    // The one reply that counted is B's refusal.
    EXPECT_FALSE(waiting->accepted);
    EXPECT_EQ(A().manager.get_SharedSeed(), 0);
    EXPECT_FALSE(Own(A())->IsLockedIn);
    EXPECT_FALSE(Replica(B())->IsLockedIn);
    EXPECT_FALSE(Replica(B())->IsBlocked);
    EXPECT_FALSE(Own(A())->IsBlocked);
}

TEST_F(OnlinePlayerSyncTest, CallsWhoseArgumentsDoNotReadWholeChangeNothing)
{
    // Nothing, three bytes, and 40 bytes. The calls come from A on its own view, so the sender is
    // the right one and only the arguments can cause the refusal.
    for (Realtime::Bytes arguments : {Realtime::Bytes{}, Realtime::Bytes{1, 2, 3}, Realtime::Bytes(40, 0)})
    {
        A().client->RemoteCall(Own(A())->ViewId(), Game::Online::SyncCalls::RequestName(Game::Online::SyncActionKind::UseAbility), Target::Others, 1, arguments);
        A().client->RemoteCall(Own(A())->ViewId(), Game::Online::SyncCalls::kLockedIn, Target::Others, 1, arguments);
    }
    Settle();
    EXPECT_TRUE(B().battle.lines.empty());
    EXPECT_TRUE(A().battle.lines.empty());
    EXPECT_FALSE(Replica(B())->IsLockedIn);
}

TEST_F(OnlinePlayerSyncTest, LockingInHoldsAtOnceLocallyAndOnTheReplicaOnArrival)
{
    // One handler listens on both copies of A, so the count goes to 1 when A locks in and to 2
    // when B's replica follows.
    Own(A())->LockedInChanged.Add(&OnLockedInChanged);
    Replica(B())->LockedInChanged.Add(&OnLockedInChanged);
    // The static entry points act on the installed manager, so SetLockedIn needs to know which of
    // the two clients it speaks for.
    OnlineConnectionManager::Install(&A().manager);
    OnlineConnectionManager::SetLockedIn(true);
    EXPECT_TRUE(Own(A())->IsLockedIn);
    EXPECT_EQ(s_LockedInChanges, 1);
    // Checked before Settle: the replica must not change until the message has travelled.
    EXPECT_FALSE(Replica(B())->IsLockedIn);
    Settle();
    EXPECT_TRUE(Replica(B())->IsLockedIn);
    EXPECT_EQ(s_LockedInChanges, 2);

    Own(A())->SetReadyInBattle(true);
    EXPECT_TRUE(Own(A())->IsReadyInBattle);
    Settle();
    EXPECT_TRUE(Replica(B())->IsReadyInBattle);
}

TEST_F(OnlinePlayerSyncTest, ABlockHoldsAtOnceAndTheUnblockOnlyWhenItComesBackFromTheServer)
{
    Own(A())->SetBlocked(true, Target::All);
    EXPECT_TRUE(Own(A())->get_IsBlocked());
    // The target decides when the sender itself sees the change. All applies it on the spot, while
    // AllViaServer waits for the server to send it back, so the sync and the manager stay blocked
    // until Settle.
    Own(A())->SetBlocked(false, Target::AllViaServer);
    EXPECT_TRUE(Own(A())->get_IsBlocked());
    EXPECT_TRUE(A().manager.get_IsSyncBlocked());
    Settle();
    EXPECT_FALSE(Own(A())->get_IsBlocked());
    EXPECT_FALSE(Replica(B())->get_IsBlocked());
}

TEST_F(OnlinePlayerSyncTest, TheRequestBookkeepingReachesBothManagers)
{
    const int32_t idA = Own(A())->get_Id();
    // AddPendingRequest changes only the manager it is called on, so the same request is entered
    // on both sides by hand.
    A().manager.AddPendingRequest(1, idA);
    B().manager.AddPendingRequest(1, idA);
    B().manager.RequestResolved.Add(&OnRequestResolved);
    A().manager.RequestResolved.Add(&OnRequestResolved);
    Own(A())->SendRequestResolved(1, idA);
    Settle();
    // Both managers have the handler, yet it runs once: resolving takes effect on the receiving
    // side only, and A's entry stays active.
    EXPECT_EQ(s_Resolved, 1);
    EXPECT_FALSE(B().manager.FindPendingRequest(1, idA)->active);
    EXPECT_TRUE(A().manager.FindPendingRequest(1, idA)->active);

    Own(A())->SendRequestCleared(1, idA);
    // Checked without a Settle, since clearing takes effect on the sender at once.
    EXPECT_FALSE(A().manager.FindPendingRequest(1, idA)->active);

    Own(A())->SendRequestAdded(2, idA);
    Settle();
    ASSERT_NE(B().manager.FindPendingRequest(2, idA), nullptr);
    EXPECT_TRUE(B().manager.FindPendingRequest(2, idA)->active);
    // The added request appears at the other manager only; the sender is expected to have entered
    // its own.
    EXPECT_EQ(A().manager.FindPendingRequest(2, idA), nullptr);
}

TEST_F(OnlinePlayerSyncTest, DropsAndReactionsAreMirroredOnTheOtherClient)
{
    Own(A())->SendDropSpawned();
    Own(A())->SendDropCollected();
    // Types 0 and 2 reach the other battle, while 3 and -1 leave no line there.
    for (int32_t type : {0, 2, 3, -1})
        Own(A())->SendTypedDropCollected(type);
    Own(A())->SendReaction(4);
    Settle();
    EXPECT_EQ(B().battle.lines, (Lines{"SpawnDrop own 0 at 0.35, 0.65, 0", "CollectOpponentDrop", "CollectOpponentTypedDrop 0", "CollectOpponentTypedDrop 2",
                                       "ShowReaction 4"}));
    // None of these messages may act on the sender's own battle.
    EXPECT_TRUE(A().battle.lines.empty());

    // Outside a battle a spawned drop is only logged.
    B().battle.lines.clear();
    B().battle.hasBattle = false;
    Own(A())->SendDropSpawned();
    Settle();
    EXPECT_TRUE(B().battle.lines.empty());
}

TEST_F(OnlinePlayerSyncTest, TheEntryPointsForwardToTheLocalSyncAndSendNothingWithoutOne)
{
    OnlineConnectionManager::Install(&A().manager);
    // Both managers listen, so a message that came back to its sender would make two entries and
    // not one.
    A().manager.PlayerSyncMessage.Add(&OnPlayerSyncMessage);
    B().manager.PlayerSyncMessage.Add(&OnPlayerSyncMessage);
    OnlineConnectionManager::SendSyncMessage(42);
    Ref<PendingAction> use = OnlineConnectionManager::RequestUseAbility(3, 4, false, 5, 0.25f, 1.0f);
    ASSERT_NE(use.Get(), nullptr);
    Settle();
    ASSERT_EQ(s_SyncMessages.size(), 1u);
    // The message is raised for the sender's copy on the receiving client, which here is B's
    // replica of A.
    EXPECT_EQ(s_SyncMessages[0].first, Replica(B()));
    EXPECT_EQ(s_SyncMessages[0].second, 42);
    EXPECT_TRUE(use->accepted);

    // A manager with no local sync (in no room) sends nothing and returns none.
    OnlineConnectionManager lone;
    // From here on the static calls act on a manager that never joined a room, even though A and B
    // are still connected.
    OnlineConnectionManager::Install(&lone);
    EXPECT_EQ(OnlineConnectionManager::RequestUseAbility(3, 4, false, 5, 0.0f, 0.0f).Get(), nullptr);
    EXPECT_EQ(OnlineConnectionManager::RequestGaugeFire(1).Get(), nullptr);
    OnlineConnectionManager::SendReaction(1);
    OnlineConnectionManager::SetLockedIn(true);
    Settle();
    // The same two lines as the first ability left: nothing from the calls on the lone manager got
    // through.
    EXPECT_EQ(B().battle.lines, (Lines{"PauseBattle 1", "UseAbility 3 flag 0 seed 5 meter 0.25 amount 1"}));
    // lone is a local object and goes away at the end of this test, before TearDown resets the
    // statics, so the installed pointer must be taken back here.
    OnlineConnectionManager::Install(nullptr);
}

TEST_F(OnlinePlayerSyncTest, ASyncWithoutAViewHasNoIdAndThePlaceholderNickname)
{
    // Made outside any room, so there is no view to take an id or an owner from.
    Game::Online::TestPlayerSync unplaced;
    EXPECT_EQ(unplaced.get_Id(), -1);
    EXPECT_EQ(unplaced.get_OwnerNickname(), OnlinePlayerSync::kNoOwnerNickname);
    EXPECT_EQ(Own(A())->get_OwnerNickname(), "FIRSTPLAYER2");
    EXPECT_TRUE(Own(A())->get_IsMine());
    EXPECT_FALSE(Replica(A())->get_IsMine());
}
// The properties: A publishes, B's replica of A reads.
class OnlinePlayerSyncPropertiesTest : public OnlinePlayerSyncTest
{
protected:
    using FigureList = System::Collections::Generic::List<Ref<Game::Online::FigureRecord>>;
    using IntList = System::Collections::Generic::List<int32_t>;

    // Makes records that differ only in their definition, which is enough to tell them apart after
    // the trip through the snapshot.
    static Ref<FigureList> Figures(std::vector<int32_t> definitions)
    {
        Ref<FigureList> list = ScriptRuntime::New<FigureList>();
        for (int32_t definition : definitions)
        {
            Ref<Game::Online::FigureRecord> record = ScriptRuntime::New<Game::Online::FigureRecord>();
            record->DefinitionId = definition;
            list->Add(record);
        }
        return list;
    }
    // Gives the bytes as they are stored in the property, so a test can also put them under a key
    // where they don't belong.
    static Realtime::Bytes Indexes(std::vector<int32_t> indexes)
    {
        Ref<IntList> list = ScriptRuntime::New<IntList>();
        for (int32_t index : indexes)
            list->Add(index);
        return Game::Online::BinarySnapshot::Serialize(list.Get());
    }
    // Sends a table with a single key, so the replica gets a change that holds nothing else. The
    // Settle also delivers whatever A published just before.
    void SetOnA(const char* key, Realtime::PropertyValue value)
    {
        Realtime::PropertyTable table;
        table.Set(key, std::move(value));
        A().client->SetLocalPlayerProperties(table);
        Settle();
    }
    // The cast holds because a figure is the record itself when no builder is installed. A builder
    // that returned another class would break it.
    static std::vector<int32_t> Definitions(const std::vector<Ref<ScriptRuntime::Object>>& figures)
    {
        std::vector<int32_t> definitions;
        for (const Ref<ScriptRuntime::Object>& figure : figures)
            definitions.push_back(static_cast<Game::Online::FigureRecord*>(figure.Get())->DefinitionId);
        return definitions;
    }
};

TEST_F(OnlinePlayerSyncPropertiesTest, ReadersWithoutTheKeysGiveTheirDefaultsAndThenThePublishedValues)
{
    OnlinePlayerSync* replica = Replica(B());
    // These four values are what the readers give while the owner has not set the keys.
    EXPECT_EQ(replica->get_PortraitName(), "");
    EXPECT_EQ(replica->get_Level(), 1);
    EXPECT_EQ(replica->get_Rating(), 1000);
    EXPECT_EQ(replica->get_BattleItem(), -1);

    Own(A())->PublishOwnProperties("portrait-7", 7, 1234, Figures({101, 102}).Get());
    // PublishOwnProperties has no battle item, so that key is set on its own.
    SetOnA(Game::Online::PlayerProperties::kBattleItem, int32_t{44});
    EXPECT_EQ(replica->get_PortraitName(), "portrait-7");
    EXPECT_EQ(replica->get_Level(), 7);
    EXPECT_EQ(replica->get_Rating(), 1234);
    EXPECT_EQ(replica->get_BattleItem(), 44);
    // The own sync never reads its properties, and B's own sync is not A's.
    EXPECT_TRUE(Own(A())->get_Figures().empty());
    EXPECT_TRUE(Own(B())->get_Figures().empty());
    EXPECT_EQ(Definitions(replica->get_Figures()), (std::vector<int32_t>{101, 102}));
}

TEST_F(OnlinePlayerSyncPropertiesTest, ATeamAloneIsPickedFromTheKeptFiguresAndASecondReplacesIt)
{
    OnlinePlayerSync* replica = Replica(B());
    Own(A())->PublishOwnProperties("p", 1, 1, Figures({101, 102, 103}).Get());
    SetOnA(Game::Online::PlayerProperties::kTeam, Indexes({2, 0}));
    // Index 2 is the third figure, 103, and index 0 the first, 101: the team keeps the order of
    // the indexes, not that of the figures.
    EXPECT_EQ(Definitions(replica->get_Team()), (std::vector<int32_t>{103, 101}));
    // Compares the objects and not their contents: the team refers to the kept figures.
    EXPECT_EQ(replica->get_Team()[1], replica->get_Figures()[0]);
    SetOnA(Game::Online::PlayerProperties::kTeam, Indexes({1}));
    EXPECT_EQ(Definitions(replica->get_Team()), (std::vector<int32_t>{102}));

    // A bad index ends the reading; the entries before it stay.
    SetOnA(Game::Online::PlayerProperties::kTeam, Indexes({0, 3, 1}));
    // Index 0 gives 101. Index 3 is past the three figures and stops the loop, so the good index 1
    // after it is never reached.
    EXPECT_EQ(Definitions(replica->get_Team()), (std::vector<int32_t>{101}));
}

TEST_F(OnlinePlayerSyncPropertiesTest, FiguresThatDoNotReadAsFigureRecordsChangeNothing)
{
    OnlinePlayerSync* replica = Replica(B());
    Own(A())->PublishOwnProperties("p", 1, 1, Figures({101}).Get());
    const Realtime::Bytes records = Game::Online::BinarySnapshot::Serialize(Figures({5, 6}).Get());
    // In order: a number instead of bytes, no bytes, three stray bytes, a real snapshot cut in
    // half, and a complete snapshot of an index list. The last one reads without error and is
    // refused only for its class.
    const std::vector<Realtime::PropertyValue> bad = {
        int32_t{3},
        Realtime::Bytes{},
        Realtime::Bytes{1, 2, 3},
        Realtime::Bytes(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(records.size() / 2)),
        Indexes({0}),
    };
    for (const Realtime::PropertyValue& value : bad)
    {
        SetOnA(Game::Online::PlayerProperties::kFigures, value);
        // Checked after each value, so a failed reading that had already emptied the list would
        // show.
        EXPECT_EQ(Definitions(replica->get_Figures()), (std::vector<int32_t>{101}));
    }
    // No team was set before, so an empty list here means the unreadable bytes added nothing.
    SetOnA(Game::Online::PlayerProperties::kTeam, Realtime::Bytes{9, 9});
    EXPECT_TRUE(replica->get_Team().empty());
}

TEST_F(OnlinePlayerSyncPropertiesTest, TheInstalledBuilderMakesTheFigures)
{
    std::vector<int32_t> built;
    OnlinePlayerSync::InstallFigureBuilder([&built](int32_t index, const Ref<Game::Online::FigureRecord>& record) {
        // Packs position and definition into one number: 0 * 1000 + 7 gives 7 and 1 * 1000 + 8
        // gives 1008, so a wrong index shows as well as a wrong record.
        built.push_back(index * 1000 + record->DefinitionId);
        return Ref<ScriptRuntime::Object>(record.Get());
    });
    Own(A())->PublishOwnProperties("p", 1, 1, Figures({7, 8}).Get());
    Settle();
    // The builder is static and refers to the local vector built, so it has to be removed before
    // that vector goes away.
    OnlinePlayerSync::InstallFigureBuilder(nullptr);
    // Two entries and not four: only B's replica builds figures, and A does not read back what it
    // published.
    EXPECT_EQ(built, (std::vector<int32_t>{7, 1008}));
}
} // namespace
