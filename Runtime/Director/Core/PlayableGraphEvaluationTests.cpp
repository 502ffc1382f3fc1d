/*
 * Drives playable graphs through their frame passes and checks what comes out: times, flags,
 * notification order, frame counters and rebinds. Most tests build a small tree with NewPlayable
 * and ConnectPlayables, hang it on a RecordingOutput as source, run a pass by PrepareFrame, and
 * read counters or the shared m_Journal afterwards. Later tests go through the manager instead,
 * where the order is ProcessCommands, then SampleFrameTime, then RunPhase, with the deltas taken
 * from s_Time. The last tests run the same work with differing numbers of job workers and compare
 * the results, so their setup and teardown order around the job system matters.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Director/Core/DirectorTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

// The playables here have no output and no pass; AdvanceTime is called directly. For example,
// looping with duration 2.0 from 1.5 by 1.0 gives 2.5, which wraps to 0.5 and sets the looped
// flag, while hold and none both stop at 2.0 and differ in the flag they set.
TEST_F(DirectorTest, AdvanceTimeFollowsTheWrapMode)
{
    const struct
    {
        PlayableWrapMode mode;
        double duration, start, delta, expected;
        // The exact set expected among the looped, hold-end and done flags, so a row with 0 also
        // fails if one of them is set by mistake.
        uint32_t flags;
    } cases[] = {
        {kPlayableWrapLoop, 2.0, 1.5, 1.0, 0.5, kPlayableLooped},
        {kPlayableWrapLoop, 0.0, 1.5, 1.0, 0.0, kPlayableLooped},
        {kPlayableWrapLoop, 2.0, 0.5, 1.0, 1.5, 0},
        {kPlayableWrapHold, 2.0, 1.5, 1.0, 2.0, kPlayableReachedHoldEnd},
        {kPlayableWrapHold, 2.0, 2.0, 1.0, 2.0, kPlayableReachedHoldEnd},
        {kPlayableWrapHold, 2.0, 0.5, 1.0, 1.5, 0},
        {kPlayableWrapNone, 2.0, 1.5, 1.0, 2.0, kPlayableDone},
        {kPlayableWrapNone, 2.0, 0.5, 1.0, 1.5, 0},
        // Where the sum or the duration is NaN, the clamp keeps the other number.
        {kPlayableWrapNone, NAN, 0.5, 1.0, 1.5, 0},
        {kPlayableWrapNone, 2.0, 1.5, NAN, 2.0, kPlayableDone},
        // Done within 1e-30 of the duration, also from below it; an infinite duration is
        // never reached, not even by an infinite time.
        {kPlayableWrapNone, 2e-30, 0.0, 1.5e-30, 1.5e-30, kPlayableDone},
        {kPlayableWrapNone, 2e-30, 0.0, 1e-30, 1e-30, kPlayableDone},
        {kPlayableWrapNone, 3e-30, 0.0, 1e-30, 1e-30, 0},
        {kPlayableWrapNone, INFINITY, 0.5, 1.0, 1.5, 0},
        {kPlayableWrapNone, INFINITY, 1e308, 1e308, INFINITY, 0},
    };
    // One graph serves all the rows, but each row gets a new playable, so flags and times from an
    // earlier row can't carry over.
    PlayableGraph& graph = NewGraph();
    for (const auto& c : cases)
    {
        RecordingPlayable* playable = NewPlayable(graph);
        playable->SetWrapMode(c.mode);
        playable->SetDuration(c.duration);
        playable->SetTime(c.start);
        playable->AdvanceTime(0);  // takes the seek
        // The seek was used up by the zero advance, so this one moves the time. In the last row
        // 1e308 + 1e308 overflows a double and the time becomes infinite.
        playable->AdvanceTime(c.delta);
        EXPECT_DOUBLE_EQ(c.expected, playable->GetTime()) << c.mode << " " << c.duration << " " << c.start;
        // The mask drops the other flags, such as the no-seek flag checked on the next line.
        EXPECT_EQ(c.flags, playable->GetFlags() & (kPlayableLooped | kPlayableReachedHoldEnd | kPlayableDone)) << c.mode << " " << c.start;
        EXPECT_TRUE(playable->HasFlag(kPlayableNoSeek));
        // The previous time is the time before the second advance, not the value before the seek.
        EXPECT_EQ(c.start, playable->GetPreviousTime());
    }
}

// An advance that follows SetTime lands on the time that was set and ignores its delta: 1.0 stays
// 1.0, not 1.25. It also uses up the time-set flag, so the next advance by 0.25 counts again and
// gives 1.25.
TEST_F(DirectorTest, SeekBeforeAnAdvanceKeepsTheTimeAndClearsNoSeek)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* playable = NewPlayable(graph);
    playable->AdvanceTime(0.25);
    EXPECT_TRUE(playable->HasFlag(kPlayableNoSeek));
    playable->SetTime(1.0);
    playable->AdvanceTime(0.25);
    EXPECT_EQ(1.0, playable->GetTime());
    EXPECT_FALSE(playable->HasFlag(kPlayableNoSeek));
    EXPECT_FALSE(playable->HasFlag(kPlayableTimeSet));
    playable->AdvanceTime(0.25);
    EXPECT_EQ(1.25, playable->GetTime());
}

// The delay is reduced by the delta before it is compared with the lead time. From 0.5 in steps of
// 0.125 it leaves 0.375 (outside the 0.25 lead), 0.25 and 0.125 (inside, so PrepareData), then 0,
// where the child plays. These numbers are exact in binary, so the comparisons at the limits hold
// without a tolerance.
TEST_F(DirectorTest, ADelayedPlayableCountsDownThenPreparesDataWithinItsLeadTime)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* root = NewPlayable(graph, "root");
    RecordingPlayable* child = NewPlayable(graph, "child");
    // Output port 0 of the child goes to a new input of the root. With -1 the inputs are added in
    // the order of the calls, which later tests rely on when they index inputs or expect a
    // traversal order.
    ASSERT_TRUE(ConnectPlayables(child, root, 0, -1));
    child->SetDelay(0.5);
    child->SetLeadTime(0.25f);
    RecordingOutput::Create(graph)->SetSourcePlayable(root);

    const std::vector<std::vector<std::string>> expected = {
        {"root.OnPlay", "root.PrepareFrame", "child.OnDelay"},
        {"root.PrepareFrame", "child.PrepareData"},
        {"root.PrepareFrame", "child.PrepareData"},
        {"root.PrepareFrame", "child.OnPlay", "child.PrepareFrame"},
        {"root.PrepareFrame", "child.PrepareFrame"},
    };
    // The step in which the delay runs out starts the child but does not advance it, so its time
    // first moves in step 5.
    const double expectedChildTime[] = {0, 0, 0, 0, 0.125};
    for (size_t step = 0; step < expected.size(); ++step)
    {
        m_Journal.clear();
        // Gives the pass a frame number of its own, the one a playable records as its last
        // prepared frame.
        graph.IncrementFrameCounter();
        // The fourth argument says whether the pass runs as a job pass, and the last is the delta
        // that delays and times are moved by.
        graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.125);
        EXPECT_EQ(expected[step], m_Journal) << "step " << step + 1;
        EXPECT_DOUBLE_EQ(expectedChildTime[step], child->GetTime()) << "step " << step + 1;
    }
    EXPECT_EQ(0.0, child->GetDelay());
    EXPECT_EQ(kPlayStatePlaying, child->GetPlayState());
}

// The rows form one sequence on the same child, so a row can't be moved or removed without
// changing what the later ones expect. A row without a change shows that a state already notified
// is not notified again, while PrepareFrame still comes in each frame the child plays.
TEST_F(DirectorTest, PlaybackPassesNotifyAPlayStateOnlyWhenItChanges)
{
    // Frame by frame: what the child is told after the change made before the frame.
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* root = NewPlayable(graph, "root");
    RecordingPlayable* child = NewPlayable(graph, "child");
    ASSERT_TRUE(ConnectPlayables(child, root, 0, -1));
    RecordingOutput::Create(graph)->SetSourcePlayable(root);
    const struct
    {
        // A plain function pointer is enough because the lambdas capture nothing; the child is
        // handed in as the argument.
        void (*change)(Playable& child);
        std::vector<std::string> journal;
    } frames[] = {
        {[](Playable&) {}, {"root.OnPlay", "root.PrepareFrame", "child.OnPlay", "child.PrepareFrame"}},
        {[](Playable&) {}, {"root.PrepareFrame", "child.PrepareFrame"}},
        {[](Playable& p) { p.Pause(); }, {"root.PrepareFrame", "child.OnPause"}},
        {[](Playable&) {}, {"root.PrepareFrame"}},
        {[](Playable& p) { p.Play(); }, {"root.PrepareFrame", "child.OnPlay", "child.PrepareFrame"}},
        {[](Playable& p) { p.SetDelay(1.0); }, {"root.PrepareFrame", "child.OnDelay"}},
        {[](Playable&) {}, {"root.PrepareFrame"}},
        {[](Playable& p) { p.Pause(); }, {"root.PrepareFrame", "child.OnPause"}},
        // A stored delayed state without a delay left neither counts down nor prepares.
        {[](Playable& p) { p.SetStoredPlayState(kPlayStateDelayed); }, {"root.PrepareFrame", "child.OnDelay"}},
        {[](Playable&) {}, {"root.PrepareFrame"}},
        {[](Playable& p) { p.SetStoredPlayState(kPlayStatePlaying); }, {"root.PrepareFrame", "child.OnPlay", "child.PrepareFrame"}},
    };
    for (size_t frame = 0; frame < std::size(frames); ++frame)
    {
        // The change comes before the journal is cleared, so the comparison covers what the pass
        // itself reports and not what the call to Pause, Play or SetDelay might add.
        frames[frame].change(*child);
        m_Journal.clear();
        graph.IncrementFrameCounter();
        graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.125);
        EXPECT_EQ(frames[frame].journal, m_Journal) << "frame " << frame + 1;
    }
}

// The states are stored in 8 bits but asked for in 32. The question must not be narrowed first:
// kPlayStatePlaying + 256 would shrink to kPlayStatePlaying and match by accident, and 0x101 would
// shrink to 1.
TEST_F(DirectorTest, TheLastNotificationMatchesAStateOnlyWhereBothItsStatesAreIt)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* playable = NewPlayable(graph);
    const struct
    {
        int8_t effectiveState;
        int8_t state;
        int32_t asked;
        bool matches;
    } cases[] = {
        {-1, -1, -1, true},
        {-1, -1, kPlayStatePaused, false},
        {kPlayStatePlaying, kPlayStatePlaying, kPlayStatePlaying, true},
        {kPlayStatePlaying, kPlayStatePaused, kPlayStatePlaying, false},
        {kPlayStatePaused, kPlayStatePlaying, kPlayStatePlaying, false},
        {kPlayStateDelayed, kPlayStateDelayed, kPlayStateDelayed, true},
        {kPlayStatePlaying, kPlayStatePlaying, 0x101, false},
        {kPlayStatePlaying, kPlayStatePlaying, kPlayStatePlaying + 256, false},
    };
    for (const auto& c : cases)
    {
        playable->SetLastNotified(c.effectiveState, c.state);
        // An int8_t would be streamed as a character, so the states are cast to int to be readable
        // in a failure message.
        EXPECT_EQ(c.matches, playable->WasLastNotifiedOf(c.asked)) << int(c.effectiveState) << " " << int(c.state) << " asked " << c.asked;
    }
}

// Speeds and weights are multiplied from the root down. The root moves by 0.1 * 2 = 0.2; the child
// has the effective speed 2 * 3 = 6 and moves by 0.6, and its weight is the 0.5 set on the root's
// input.
TEST_F(DirectorTest, EffectiveValuesMultiplyDownTheTree)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* root = NewPlayable(graph, "root");
    RecordingPlayable* child = NewPlayable(graph, "child");
    ASSERT_TRUE(ConnectPlayables(child, root, 0, -1));
    root->SetInputWeight(0, 0.5f);
    root->SetSpeed(2.0);
    child->SetSpeed(3.0);
    RecordingOutput::Create(graph)->SetSourcePlayable(root);
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
    EXPECT_DOUBLE_EQ(0.2, root->GetTime());
    // The effective speed is passed down as a float, so the expected value multiplies by a float
    // as well.
    EXPECT_DOUBLE_EQ(0.1 * float(6.0), child->GetTime());
    EXPECT_EQ(0.5f, child->m_LastFrameInfo.effectiveWeight);
    EXPECT_EQ(6.0f, child->m_LastFrameInfo.effectiveSpeed);
    EXPECT_EQ(2.0f, child->m_LastFrameInfo.effectiveParentSpeed);

    // A paused parent pauses its children; a delayed child under it reports the delay.
    m_Journal.clear();
    root->Pause();
    graph.IncrementFrameCounter();
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
    EXPECT_EQ((std::vector<std::string>{"root.OnPause", "child.OnPause"}), m_Journal);
    // The second pass had a delta of 0.1, but a paused root does not advance, so its time is still
    // that of the first pass.
    EXPECT_DOUBLE_EQ(0.2, root->GetTime());
}

// The frame info carries the root's advanced time to every playable of the tree; an input
// with a clock of its own does not replace it.
TEST_F(DirectorTest, EveryPlayableSeesTheRootsAdvancedTime)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* root = NewPlayable(graph, "root");
    RecordingPlayable* child = NewPlayable(graph, "child");
    RecordingPlayable* grandchild = NewPlayable(graph, "grandchild");
    ASSERT_TRUE(ConnectPlayables(child, root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(grandchild, child, 0, -1));
    child->SetSpeed(2.0);
    RecordingOutput::Create(graph)->SetSourcePlayable(root);
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.25);
    // The child has to be at a different time from the root, 0.25 * 2 = 0.5, or the check below
    // could not tell whose time the frame info holds.
    ASSERT_DOUBLE_EQ(0.5, child->GetTime());
    for (const RecordingPlayable* playable : {root, child, grandchild})
        EXPECT_EQ(0.25, playable->m_LastFrameInfo.rootTime) << "the root's time after its advance";
}

// The values passed down while descending into first must be restored before second is visited. In
// the "faster" case first hands the speed 2 * 3 = 6 to its grandchild; if that stayed in place,
// second would advance by 0.6 instead of 0.2.
TEST_F(DirectorTest, SiblingsAfterADescentSeeTheirOwnParentsValues)
{
    // root (speed 2) <- {first <- grandchild, second}: whatever first passes down to its
    // own input, second is prepared under root's speed, state and delay.
    struct Case
    {
        const char* name;
        double speed;
        double delay;
        bool paused;
    };
    const Case cases[] = {
        {"faster", 3.0, 0.0, false},
        {"delayed", 1.0, 1.0, false},
        {"paused", 1.0, 0.0, true},
    };
    for (const Case& c : cases)
    {
        PlayableGraph& graph = NewGraph();
        RecordingPlayable* root = NewPlayable(graph, "root");
        RecordingPlayable* first = NewPlayable(graph, "first");
        RecordingPlayable* grandchild = NewPlayable(graph, "grandchild");
        RecordingPlayable* second = NewPlayable(graph, "second");
        ASSERT_TRUE(ConnectPlayables(first, root, 0, -1));
        ASSERT_TRUE(ConnectPlayables(second, root, 0, -1));
        // Connected last, yet visited before second, because the traversal goes down into first
        // before it moves on to the next input of root.
        ASSERT_TRUE(ConnectPlayables(grandchild, first, 0, -1));
        root->SetSpeed(2.0);
        first->SetSpeed(c.speed);
        first->SetDelay(c.delay);
        if (c.paused)
            first->Pause();
        RecordingOutput::Create(graph)->SetSourcePlayable(root);
        graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
        // The frame info read below is filled by the preparation, so the case stops here if second
        // was not prepared.
        ASSERT_EQ(1, second->m_PrepareFrames) << c.name;
        EXPECT_EQ(kPlayStatePlaying, second->m_LastFrameInfo.parentEffectiveState) << c.name;
        EXPECT_EQ(2.0f, second->m_LastFrameInfo.effectiveParentSpeed) << c.name;
        EXPECT_EQ(0.0, second->m_LastFrameInfo.effectiveParentDelay) << c.name;
        EXPECT_EQ(2.0f, second->m_LastFrameInfo.effectiveSpeed) << c.name;
        EXPECT_DOUBLE_EQ(0.2, second->GetTime()) << c.name;
        // A delayed or paused first does not prepare its input, so the grandchild's frame info
        // means something only in the "faster" case; there the expected parent speed is 6.
        if (grandchild->m_PrepareFrames == 1)
        {
            EXPECT_EQ(float(2.0 * c.speed), grandchild->m_LastFrameInfo.effectiveParentSpeed) << c.name;
        }
        else
            EXPECT_TRUE(c.delay > 0 || c.paused) << c.name << ": only a delayed or paused parent holds its input back";
    }
}

// Both outputs lead to the shared playable within one pass. It must be prepared and advanced on
// the first visit only: its time is 0.1, where a second advance would make it 0.2.
TEST_F(DirectorTest, APlayableReachedTwiceIsPreparedOncePerPass)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* shared = NewPlayable(graph, "shared");
    // Two consumers need two output ports; a is connected to port 0 and b to port 1.
    shared->SetOutputCount(2);
    RecordingPlayable* a = NewPlayable(graph, "a");
    RecordingPlayable* b = NewPlayable(graph, "b");
    ASSERT_TRUE(ConnectPlayables(shared, a, 0, -1));
    ASSERT_TRUE(ConnectPlayables(shared, b, 1, -1));
    RecordingOutput::Create(graph)->SetSourcePlayable(a);
    RecordingOutput::Create(graph)->SetSourcePlayable(b);
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
    EXPECT_EQ(1, shared->m_PrepareFrames);
    EXPECT_DOUBLE_EQ(0.1, shared->GetTime());
}

// The output port through which the consumer reads picks the input that is forwarded: port 2
// prepares the third input alone. Port 3 has no matching input among the three, so the first one
// is used.
TEST_F(DirectorTest, APassthroughPlayableForwardsOnlyTheInputItsConsumerReads)
{
    struct Case
    {
        int consumerPort; // the passthrough's output port the root reads
        std::vector<int> prepared; // the passthrough's inputs prepared by the pass
    };
    const Case cases[] = {
        {0, {1, 0, 0}},
        {2, {0, 0, 1}},
        {3, {1, 0, 0}}, // no input at that port: the first one
    };
    for (const Case& c : cases)
    {
        PlayableGraph& graph = NewGraph();
        RecordingPlayable* root = NewPlayable(graph, "root");
        RecordingPlayable* passthrough = NewPlayable(graph, "passthrough");
        passthrough->SetFlag(kPlayablePassthrough, true);
        // One port more than there are inputs, so that the case with port 3 can be connected at
        // all.
        passthrough->SetOutputCount(4);
        std::vector<RecordingPlayable*> inputs;
        for (int i = 0; i < 3; ++i)
        {
            inputs.push_back(NewPlayable(graph, "input"));
            ASSERT_TRUE(ConnectPlayables(inputs.back(), passthrough, 0, -1));
        }
        ASSERT_TRUE(ConnectPlayables(passthrough, root, c.consumerPort, -1));
        RecordingOutput::Create(graph)->SetSourcePlayable(root);
        graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
        std::vector<int> prepared;
        for (RecordingPlayable* input : inputs)
            prepared.push_back(input->m_PrepareFrames);
        EXPECT_EQ(c.prepared, prepared) << "port " << c.consumerPort;
        EXPECT_EQ(1, passthrough->m_PrepareFrames);
    }
}

// Being already prepared in this pass must not end the visit of a passthrough. The first consumer
// reads port 0 and brings in a, the second reads port 1 and brings in b; stopping at the second
// visit would leave b unprepared, although the passthrough itself is prepared just once.
TEST_F(DirectorTest, APassthroughReachedAgainStillForwardsTheOtherConsumersInput)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* first = NewPlayable(graph, "first");
    RecordingPlayable* second = NewPlayable(graph, "second");
    RecordingPlayable* passthrough = NewPlayable(graph, "passthrough");
    passthrough->SetFlag(kPlayablePassthrough, true);
    passthrough->SetOutputCount(2);
    RecordingPlayable* a = NewPlayable(graph, "a");
    RecordingPlayable* b = NewPlayable(graph, "b");
    ASSERT_TRUE(ConnectPlayables(a, passthrough, 0, -1));
    ASSERT_TRUE(ConnectPlayables(b, passthrough, 0, -1));
    ASSERT_TRUE(ConnectPlayables(passthrough, first, 0, -1));
    ASSERT_TRUE(ConnectPlayables(passthrough, second, 1, -1));
    RecordingOutput::Create(graph)->SetSourcePlayable(first);
    RecordingOutput::Create(graph)->SetSourcePlayable(second);
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
    EXPECT_EQ(1, passthrough->m_PrepareFrames);
    EXPECT_EQ(1, a->m_PrepareFrames);
    EXPECT_EQ(1, b->m_PrepareFrames);
}

// Finding the flag must not cut the traversal short, and a flag on any of the positions must reach
// the output: the cases cover the root, the inner node, and the first, middle and last of its
// inputs.
TEST_F(DirectorTest, AConnectionChangeAnywhereInTheTreeMarksTheOutputForRebind)
{
    // root <- mixer <- {first, middle, last}, with one of them changed before the pass.
    const char* const changedCases[] = {"", "root", "mixer", "first", "middle", "last"};
    for (const char* changed : changedCases)
    {
        PlayableGraph& graph = NewGraph();
        RecordingPlayable* root = NewPlayable(graph, "root");
        RecordingPlayable* mixer = NewPlayable(graph, "mixer");
        ASSERT_TRUE(ConnectPlayables(mixer, root, 0, -1));
        std::vector<std::pair<std::string, RecordingPlayable*>> named = {{"root", root}, {"mixer", mixer}};
        for (const char* name : {"first", "middle", "last"})
        {
            named.emplace_back(name, NewPlayable(graph, name));
            ASSERT_TRUE(ConnectPlayables(named.back().second, mixer, 0, -1));
        }
        RecordingOutput* output = RecordingOutput::Create(graph);
        output->SetSourcePlayable(root);
        // The first pass and rebind settle the state left by building the tree. After that, a
        // pending rebind can come only from the flag set below, and the empty name, which matches
        // no playable, shows that none is pending without a change.
        graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
        graph.RebindPendingOutputs();
        ASSERT_EQ(1, output->m_Rebinds);

        for (auto& [name, playable] : named)
            if (name == changed)
                playable->SetFlag(kPlayableConnectionsChanged, true);
        graph.IncrementFrameCounter();
        graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
        // True for each case except the empty name, since it tests the first character.
        EXPECT_EQ(*changed != 0, output->IsRebindPending()) << "changed: " << changed;
        // The pass also takes the flag off again across the tree, so that one change does not ask
        // for a rebind in each later pass.
        for (auto& entry : named)
            EXPECT_FALSE(entry.second->HasFlag(kPlayableConnectionsChanged)) << entry.first;
    }
}

// The root is prepared before its inputs, and the inputs in the order they were connected, so the
// pass gets through root and before, then stops. Nothing after unsafe is prepared, even though
// that playable is itself job-safe, and the graph remembers the encounter in IsJobSafe.
TEST_F(DirectorTest, AJobPassSkipsEverythingAfterTheFirstUnsafePlayable)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* root = NewPlayable(graph, "root");
    RecordingPlayable* before = NewPlayable(graph, "before");
    RecordingPlayable* unsafe = NewPlayable(graph, "unsafe");
    RecordingPlayable* after = NewPlayable(graph, "after");
    for (RecordingPlayable* input : {before, unsafe, after})
        ASSERT_TRUE(ConnectPlayables(input, root, 0, -1));
    unsafe->m_JobSafe = false;
    RecordingOutput::Create(graph)->SetSourcePlayable(root);
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, true, 0.1);
    EXPECT_EQ(1, root->m_PrepareFrames);
    EXPECT_EQ(1, before->m_PrepareFrames);
    EXPECT_EQ(0, unsafe->m_PrepareFrames);
    EXPECT_EQ(0, after->m_PrepareFrames);
    EXPECT_FALSE(graph.IsJobSafe());
}

// The root asks for an evaluation of its own graph while it is being prepared. The inner request
// is turned down with one log message and never reaches the callback again, which would otherwise
// recurse without end. The outer pass goes on to the child, and the evaluating mark is gone at the
// end.
TEST_F(DirectorTest, RecursiveEvaluationIsRefusedOnceAndTheOuterPassCompletes)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* root = NewPlayable(graph, "root");
    RecordingPlayable* child = NewPlayable(graph, "child");
    ASSERT_TRUE(ConnectPlayables(child, root, 0, -1));
    RecordingOutput::Create(graph)->SetSourcePlayable(root);
    root->m_OnPrepareFrame = [](RecordingPlayable& self) { GetPlayableGraphManager().Evaluate(self.GetGraph()->GetHandle(), 0.5); };
    LogCapture log;
    Manager().Evaluate(graph.GetHandle(), 0.1);
    EXPECT_EQ(1, log.Count("A PlayableGraph is being directly or indirectly evaluated recursively."));
    EXPECT_EQ(1, child->m_PrepareFrames);
    EXPECT_FALSE(graph.IsEvaluating());
}

// A playable exists, but without an output nothing leads to it. The warning is not limited to the
// first pass: two passes give two, and the count by type shows there are no other warnings.
TEST_F(DirectorTest, AGraphWithoutOutputsWarnsAtEveryPass)
{
    PlayableGraph& graph = NewGraph();
    NewPlayable(graph);
    LogCapture log;
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.1);
    EXPECT_EQ(2, log.Count("PlayableGraph being evaluated with no outputs. Playables will not be updated"));
    EXPECT_EQ(2, log.CountOfType(kLogTypeWarning));
}

// The late output is created first, so the expected order of calls must come from the phases and
// not from the order of creation. Each recorded call is a pair of the number of outputs it got and
// its phase.
TEST_F(DirectorTest, ManualEvaluationProcessesEachFunctionOnceWithAllItsOutputs)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* root = NewPlayable(graph);
    RecordingOutput* late = RecordingOutput::Create(graph, kPlayableDataAnimation, kDirectorPhaseLateUpdate);
    RecordingOutput* first = RecordingOutput::Create(graph);
    RecordingOutput* second = RecordingOutput::Create(graph);
    for (RecordingOutput* output : {late, first, second})
        output->SetSourcePlayable(root);
    const uint64_t before = graph.GetFrameCounter();
    Manager().Evaluate(graph.GetHandle(), 0.25);
    // One manual evaluation moves the counter by two, yet the root advances once: its time is
    // 0.25, although three outputs lead to it.
    EXPECT_EQ(before + 2, graph.GetFrameCounter());
    EXPECT_DOUBLE_EQ(0.25, root->GetTime());
    EXPECT_EQ(1, late->m_Rebinds);
    EXPECT_FALSE(first->IsRebindPending());
    // One function: the update-phase bucket first with two outputs, then the late one.
    const std::vector<std::pair<size_t, int>> expected = {{2, kDirectorPhaseUpdate}, {1, kDirectorPhaseLateUpdate}};
    EXPECT_EQ(expected, RecordingOutput::s_Calls);
}

// With a time scale of 0 the game-time graph is still prepared in each frame, just with a delta of
// 0. The unscaled graph collects 3 * 0.02 = 0.06 in the same frames.
TEST_F(DirectorTest, GameTimeGraphsFollowTheTimeScaleAndUnscaledOnesRealTime)
{
    PlayableGraph& game = NewGraph("game");
    PlayableGraph& unscaled = NewGraph("unscaled");
    PlayableGraph& dsp = NewGraph("dsp");
    game.SetTimeUpdateMode(kDirectorUpdateGameTime);
    unscaled.SetTimeUpdateMode(kDirectorUpdateUnscaledGameTime);
    RecordingPlayable* gamePlayable = NewPlayable(game);
    RecordingPlayable* unscaledPlayable = NewPlayable(unscaled);
    RecordingPlayable* dspPlayable = NewPlayable(dsp);
    RecordingOutput::Create(game)->SetSourcePlayable(gamePlayable);
    RecordingOutput::Create(unscaled)->SetSourcePlayable(unscaledPlayable);
    RecordingOutput::Create(dsp)->SetSourcePlayable(dspPlayable);
    game.Play();
    unscaled.Play();
    dsp.Play();
    s_Time.timeScale = 0;
    s_Time.deltaTime = 0;
    s_Time.unscaledDeltaTime = 0.02f;
    for (int frame = 0; frame < 3; ++frame)
    {
        // The Play requests take effect here, the deltas are read from s_Time next, and the phase
        // then runs with them, so the order of the three calls matters.
        Manager().ProcessCommands();
        Manager().SampleFrameTime();
        Manager().RunPhase(kDirectorPhaseUpdate);
    }
    EXPECT_EQ(3, gamePlayable->m_PrepareFrames);
    EXPECT_EQ(0.0, gamePlayable->GetTime());
    // 0.02f is not exactly 0.02, so the sum is compared with a tolerance.
    EXPECT_NEAR(0.06, unscaledPlayable->GetTime(), 1e-6);
    EXPECT_EQ(0.0, dspPlayable->GetTime()) << "without an audio clock the clock does not move";
    EXPECT_EQ(3u, RecordingOutput::s_Calls.size()) << "one processing call per frame for the three outputs";
    EXPECT_EQ(3u, RecordingOutput::s_Calls[0].first);
}

// Traced from start: the play command makes it start + 1, the start pass runs under that number,
// and a further count gives start + 2. Sampling the frame time makes it start + 3. The playable
// therefore holds start + 1, one behind the counter.
TEST_F(DirectorTest, FrameCountersGiveEveryPassANewFrameId)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* playable = NewPlayable(graph);
    RecordingOutput::Create(graph)->SetSourcePlayable(playable);
    graph.Play();
    const uint64_t start = graph.GetFrameCounter();
    Manager().ProcessCommands();
    EXPECT_EQ(start + 2, graph.GetFrameCounter()) << "a play command counts once, and again after the start pass";
    EXPECT_EQ(start + 1, playable->GetLastPreparedFrame());
    Manager().SampleFrameTime();
    EXPECT_EQ(start + 3, graph.GetFrameCounter());
    // The graph's only output is not in a fixed phase, so this sample passes it by.
    Manager().SampleFixedTime();
    EXPECT_EQ(start + 3, graph.GetFrameCounter()) << "the fixed sample counts only fixed-phase graphs";
}

// The record keeps its state between samplings, so the steps build on each other: a reset without
// audio, a first sampling that takes over the DSP position, and a second one that advances from
// it.
TEST_F(DirectorTest, TheClockFollowsTheAudioOutput)
{
    FakeAudioClock audio;
    DirectorFrameTime record;
    // Without an audio clock the record is reset.
    record.clockPosition = 77;
    UpdateDirectorClock(record, nullptr);
    EXPECT_EQ(0u, record.clockPosition);
    EXPECT_EQ(0.0f, record.clockDelta);

    audio.m_Clock = 4800;
    record.unscaledDelta = 0.1f;
    UpdateDirectorClock(record, &audio);
    EXPECT_EQ(48000u, record.sampleRate);
    EXPECT_EQ(1024u, record.bufferSize);
    EXPECT_EQ(4800u, record.clockPosition) << "the first sampling starts at the DSP clock without advancing";
    EXPECT_EQ(0.0f, record.clockDelta);
    EXPECT_EQ(4800u, record.gameClockPosition) << "a game clock far from the DSP clock jumps to it";

    // The DSP clock moved 4800 samples: the advance is the real time in samples plus half
    // the smoothed drift (2400) times the delta, since the drift exceeds half a buffer.
    audio.m_Clock = 9600;
    UpdateDirectorClock(record, &audio);
    // The DSP clock leads the record by 9600 - 4800 = 4800 samples; the smoothed drift is half of
    // that, well above half a buffer, which is 512.
    EXPECT_DOUBLE_EQ(2400.0, record.drift);
    EXPECT_FLOAT_EQ(float((4800.0 + 2400.0 * double(0.1f) * 0.5) / 48000.0), record.clockDelta);
    // 0.1 s at 48000 Hz is 4800 samples, and the correction adds 2400 * 0.1 * 0.5 = 120, so the
    // position is 4800 + 4920 = 9720. It runs ahead of the DSP clock's 9600 for now.
    EXPECT_EQ(9720u, record.clockPosition);
    EXPECT_EQ(9600u, record.lastDSPClock);
    // The game clock is held as whole samples plus a fraction, so rounding may leave it at 9599
    // and nearly 1; that counts as 9600 here.
    EXPECT_EQ(9600u, record.gameClockPosition + (record.gameClockFraction > 0.5 ? 1 : 0));
}

// The callbacks exist between InitializeDirector and CleanupDirector, so they are called before
// the cleanup, which must set the slots back to null.
TEST_F(DirectorTest, TheDirectorFillsItsPlayerLoopSlots)
{
    InitializeDirector();
    const PlayerLoopSystem systems[] = {
        kPlayerLoopEarlyUpdateDirectorSampleTime,       kPlayerLoopFixedUpdateDirectorFixedSampleTime,
        kPlayerLoopFixedUpdateDirectorFixedUpdate,      kPlayerLoopFixedUpdateDirectorFixedUpdatePostPhysics,
        kPlayerLoopUpdateDirectorUpdate,                kPlayerLoopPreLateUpdateDirectorUpdateAnimationBegin,
        kPlayerLoopPreLateUpdateDirectorUpdateAnimationEnd, kPlayerLoopPreLateUpdateDirectorDeferredEvaluate,
        kPlayerLoopPostLateUpdateDirectorLateUpdate,    kPlayerLoopPostLateUpdateDirectorRenderImage,
    };
    for (PlayerLoopSystem system : systems)
    {
        EXPECT_NE(nullptr, GetPlayerLoopCallbackSlots().callbacks[system]) << kPlayerLoopSystemNames[system];
        // The enum value indexes both the callbacks and the names; a name from another subsystem
        // would show that the two are out of step.
        EXPECT_NE(nullptr, std::strstr(kPlayerLoopSystemNames[system], "Director")) << kPlayerLoopSystemNames[system];
    }
    // Systems of a frame run against the manager without a graph.
    for (PlayerLoopSystem system : systems)
        GetPlayerLoopCallbackSlots().callbacks[system]();
    CleanupDirector();
    for (PlayerLoopSystem system : systems)
        EXPECT_EQ(nullptr, GetPlayerLoopCallbackSlots().callbacks[system]);
}

// The reset covers one sampling. The time source reports 0.5 throughout, the first sample is
// forced to 0, and the second takes 0.5 again.
TEST_F(DirectorTest, ResettingTimeMakesTheNextFrameSampleZeroDeltas)
{
    s_Time.deltaTime = 0.5f;
    s_Time.unscaledDeltaTime = 0.5f;
    Manager().ResetTimeForNextFrame();
    Manager().SampleFrameTime();
    EXPECT_EQ(0.0f, Manager().GetFrameTime().gameDelta);
    EXPECT_EQ(0.0f, Manager().GetFrameTime().unscaledDelta);
    Manager().SampleFrameTime();
    EXPECT_EQ(0.5f, Manager().GetFrameTime().gameDelta);
}

// Job-safe graphs are prepared in a job; a graph meeting a playable that is not
// job-safe there stops at it and moves to the main thread from the next rebuild.
class DirectorJobTest : public DirectorTest, public ::testing::WithParamInterface<int>
{
protected:
    // The parameter is the number of workers; with 0 no job system is started by the fixture. The
    // worker count has to be set before InitJobSystem.
    void SetUp() override
    {
        DirectorTest::SetUp();
        if (GetParam() > 0)
        {
            SetJobWorkerCountOverride(GetParam());
            InitJobSystem();
        }
    }
    // The base fixture is torn down while the job system is still running, and the job system goes
    // afterwards. The override is set back to -1 so that the worker count doesn't carry over to
    // other tests.
    void TearDown() override
    {
        DirectorTest::TearDown();
        if (GetParam() > 0)
        {
            ShutdownJobSystem();
            CleanupJobSystem();
            SetJobWorkerCountOverride(-1);
        }
    }
};

// Eight graphs are built, and the children of those with an odd index, four in all, become unsafe
// later. The first run meets them inside the jobs; after the lists are rebuilt, their graphs run
// on the main thread.
TEST_P(DirectorJobTest, JobSafeGraphsArePreparedInJobsAndUnsafeOnesAreDemoted)
{
    std::vector<RecordingPlayable*> roots;
    std::vector<RecordingPlayable*> unsafeChildren;
    for (int i = 0; i < 8; ++i)
    {
        PlayableGraph& graph = NewGraph();
        graph.SetTimeUpdateMode(kDirectorUpdateGameTime);
        RecordingPlayable* root = CreatePlayable<RecordingPlayable>(graph);
        RecordingPlayable* child = CreatePlayable<RecordingPlayable>(graph);
        ASSERT_TRUE(ConnectPlayables(child, root, 0, -1));
        RecordingOutput::Create(graph)->SetSourcePlayable(root);
        roots.push_back(root);
        if (i % 2 == 1)
            unsafeChildren.push_back(child);
        graph.Play();
    }
    Manager().ProcessCommands();
    EXPECT_EQ(8u, Manager().GetPhase(kDirectorPhaseUpdate).jobList.size());
    // The switch comes after the lists were built, while all eight graphs are scheduled as jobs.
    // Set earlier, it could keep those graphs out of the jobs, and no job would meet an unsafe
    // playable.
    for (RecordingPlayable* child : unsafeChildren)
        child->m_JobSafe = false;

    s_Time.deltaTime = 0.25f;
    Manager().SampleFrameTime();
    Manager().RunPhase(kDirectorPhaseUpdate);
    // This holds for the demoted graphs too, because the root is prepared before the traversal
    // reaches its child.
    for (RecordingPlayable* root : roots)
        EXPECT_EQ(0.25, root->GetTime());
    for (RecordingPlayable* child : unsafeChildren)
        EXPECT_EQ(0, child->m_PrepareFrames) << "a job traversal stops at an unsafe playable";

    // Rebuilds the lists; the four graphs that met an unsafe child move from the job list to the
    // main list.
    Manager().ProcessCommands();
    EXPECT_EQ(4u, Manager().GetPhase(kDirectorPhaseUpdate).jobList.size());
    EXPECT_EQ(4u, Manager().GetPhase(kDirectorPhaseUpdate).mainList.size());
    Manager().SampleFrameTime();
    Manager().RunPhase(kDirectorPhaseUpdate);
    for (RecordingPlayable* child : unsafeChildren)
        EXPECT_EQ(1, child->m_PrepareFrames) << "on the main thread the whole tree is prepared";
}

// The same expectations must hold without the fixture's job system and with two workers.
INSTANTIATE_TEST_SUITE_P(Workers, DirectorJobTest, ::testing::Values(0, 2));

namespace
{
// What a pass leaves in a playable, doubles as their bits.
struct PreparedPlayable
{
    // Comparing bits is stricter than comparing doubles: 0.0 and -0.0 count as different, and a
    // NaN equals itself if its bits are the same.
    uint64_t time;
    uint64_t previousTime;
    uint64_t delay;
    uint64_t lastPreparedFrame;
    uint32_t flags;
    int32_t playState;
    int8_t notifiedEffectiveState;
    int8_t notifiedState;
    bool operator==(const PreparedPlayable&) const = default;
};

struct PreparedGraphs
{
    std::vector<PreparedPlayable> playables;
    // Flags of the graphs in the job list followed by those in the main list, so a different order
    // within a list shows up as well.
    std::vector<uint8_t> graphFlags;
    size_t jobGraphs = 0;
    size_t mainGraphs = 0;
    int unsafePrepareFrames = 0;
};

// Graphs of about 12,000 playables in all, enough for three runs of job-prepared graphs, of
// uneven sizes so that the runs differ in length, with every speed, wrap mode, pause, delay
// and seek the pass handles; one meets a playable that is not job-safe halfway through.
PreparedGraphs PrepareGraphsWithWorkers(int workers)
{
    // Holds the job system for as long as the run needs it. With 0 workers it stays empty, and no
    // job system is started here.
    std::optional<JobSystemScope> jobs;
    if (workers > 0)
        jobs.emplace(workers);
    // Static, so that the time source below can read it without a capture; the frame loop changes
    // the delta through it.
    static DirectorTimeSample s_Frame;
    PlayableGraphManager& manager = GetPlayableGraphManager();
    manager.SetTimeSource([] { return s_Frame; });
    struct Shape
    {
        int mixers;
        int inputsPerMixer;
        int unsafeLeaf; // -1: none
    };
    // Counting roots, mixers and leaves, the shapes give 3011 + 304 + 4026 + 43 + 3613 + 1207 + 1
    // = 12205 playables. Leaf 1700 of the fifth graph is input 200 of mixer 5. One shape must name
    // a leaf that exists, because unsafe is used without a null check below.
    const Shape kShapes[] = {{10, 300, -1}, {3, 100, -1}, {25, 160, -1}, {2, 20, -1}, {12, 300, 1700}, {6, 200, -1}, {0, 0, -1}};
    std::vector<Playable*> playables;
    RecordingPlayable* unsafe = nullptr;
    int k = 0;
    // The settings repeat with periods of 3, 7, 11, 13, 17 and 19, which share no factor, so they
    // meet in changing combinations. k runs on across the graphs, so equal positions in two trees
    // get different settings. For k = 34 the delay is 0.02 * 4 = 0.08 and the speed 0.5 + 6 * 0.25
    // = 2.0.
    auto vary = [&](Playable& playable) {
        playable.SetSpeed(0.5 + (k % 7) * 0.25);
        playable.SetWrapMode(PlayableWrapMode(k % 3));
        playable.SetDuration(0.05 + (k % 11) * 0.02);
        if (k % 13 == 0)
            playable.Pause();
        if (k % 17 == 0)
            playable.SetDelay(0.02 * (k % 5));
        if (k % 19 == 0)
            playable.SetTime(0.3);
        playables.push_back(&playable);
        ++k;
    };
    for (const Shape& shape : kShapes)
    {
        PlayableGraph& graph = *manager.CreateGraph("graph").Resolve();
        graph.SetTimeUpdateMode(kDirectorUpdateGameTime);
        Playable* root = CreatePlayable<Playable>(graph, kPlayableDataAnimation);
        vary(*root);
        for (int m = 0; m < shape.mixers; ++m)
        {
            Playable* mixer = CreatePlayable<Playable>(graph, kPlayableDataAnimation);
            // EXPECT rather than ASSERT, because a failing ASSERT returns without a value, which
            // this function can't do.
            EXPECT_TRUE(ConnectPlayables(mixer, root, 0, -1));
            vary(*mixer);
            for (int i = 0; i < shape.inputsPerMixer; ++i)
            {
                Playable* leaf = nullptr;
                // The number of the leaf within its graph, counted across mixers. It is never
                // negative, so -1 matches no leaf.
                if (m * shape.inputsPerMixer + i == shape.unsafeLeaf)
                    leaf = unsafe = CreatePlayable<RecordingPlayable>(graph);
                else
                    leaf = CreatePlayable<Playable>(graph, kPlayableDataAnimation);
                EXPECT_TRUE(ConnectPlayables(leaf, mixer, 0, -1));
                vary(*leaf);
                // The unsafe playable and the path to it play, so that the main thread prepares it.
                if (leaf == unsafe)
                {
                    // This has to follow vary, which may have paused one of the three. The root of
                    // this graph has k = 7384 = 13 * 568, so it was paused, and the pass would
                    // never get down to the leaf.
                    for (Playable* onPath : {root, mixer, leaf})
                        onPath->Play();
                }
            }
        }
        RecordingOutput::Create(graph)->SetSourcePlayable(root);
        graph.Play();
    }
    manager.ProcessCommands();
    EXPECT_EQ(std::size(kShapes), manager.GetPhase(kDirectorPhaseUpdate).jobList.size());
    // Changed after the graphs were put in the job list, so that a job is what meets the unsafe
    // playable.
    unsafe->m_JobSafe = false;

    // Several deltas are longer than the durations, which run from 0.05 to 0.25, so times pass the
    // end of their durations in these frames.
    const float kDeltas[] = {0.25f, 0.1f, 0.3f, 0.05f, 0.2f};
    for (float delta : kDeltas)
    {
        s_Frame.deltaTime = delta;
        manager.SampleFrameTime();
        manager.RunPhase(kDirectorPhaseUpdate);
    }
    manager.ProcessCommands();

    PreparedGraphs prepared;
    // The playables are recorded in the order of their creation, which is the same in each run, so
    // an index stands for the same playable when runs are compared.
    for (const Playable* playable : playables)
    {
        prepared.playables.push_back({std::bit_cast<uint64_t>(playable->GetTime()), std::bit_cast<uint64_t>(playable->GetPreviousTime()),
                                      std::bit_cast<uint64_t>(playable->GetDelay()), playable->GetLastPreparedFrame(), playable->GetFlags(),
                                      playable->GetStoredPlayState(), playable->GetLastNotifiedEffectiveState(), playable->GetLastNotifiedState()});
    }
    for (const dynamic_array<PlayableGraphManager::ScheduleEntry>* list : {&manager.GetPhase(kDirectorPhaseUpdate).jobList, &manager.GetPhase(kDirectorPhaseUpdate).mainList})
    {
        for (const PlayableGraphManager::ScheduleEntry& entry : *list)
            prepared.graphFlags.push_back(entry.graph->GetFlags());
    }
    prepared.jobGraphs = manager.GetPhase(kDirectorPhaseUpdate).jobList.size();
    prepared.mainGraphs = manager.GetPhase(kDirectorPhaseUpdate).mainList.size();
    prepared.unsafePrepareFrames = unsafe->m_PrepareFrames;

    // What the caller needs has been copied by value before this. The manager goes first, while
    // the job system still runs; the next run then starts with a new manager.
    DestroyPlayableGraphManager();
    jobs.reset();
    return prepared;
}
} // namespace

// The run without workers is the reference, and the runs with 1 and 2 workers must match it bit
// for bit. How the graphs are divided among threads must therefore not show in a time, a flag or a
// notified state.
TEST_F(DirectorTest, PreparedGraphsAreTheSameWithAnyWorkerCount)
{
    // Drops the manager the fixture was using, so that the first run starts as fresh as the later
    // ones.
    DestroyPlayableGraphManager();
    const PreparedGraphs alone = PrepareGraphsWithWorkers(0);
    ASSERT_GT(alone.playables.size(), 12000u);
    EXPECT_EQ(6u, alone.jobGraphs);
    EXPECT_EQ(1u, alone.mainGraphs) << "the graph that met the unsafe playable left the jobs";
    // Five frames are run: in the first the job stops at the unsafe playable, in the other four it
    // is prepared, which gives 4.
    EXPECT_EQ(4, alone.unsafePrepareFrames) << "prepared on the main thread from the frame after it was met";
    for (int workers : {1, 2})
    {
        const PreparedGraphs prepared = PrepareGraphsWithWorkers(workers);
        // Equal sizes are required before the loop, which indexes both lists with one index.
        ASSERT_EQ(alone.playables.size(), prepared.playables.size());
        // Stops at the first playable that differs; one early difference could otherwise bring
        // thousands of messages.
        for (size_t i = 0; i < alone.playables.size(); ++i)
            ASSERT_EQ(alone.playables[i], prepared.playables[i]) << "playable " << i << " with " << workers << " workers";
        EXPECT_EQ(alone.graphFlags, prepared.graphFlags) << workers << " workers";
        EXPECT_EQ(alone.jobGraphs, prepared.jobGraphs) << workers << " workers";
        EXPECT_EQ(alone.mainGraphs, prepared.mainGraphs) << workers << " workers";
        EXPECT_EQ(alone.unsafePrepareFrames, prepared.unsafePrepareFrames) << workers << " workers";
    }
}
