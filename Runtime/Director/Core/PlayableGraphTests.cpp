/*
 * Checks playable graphs end to end: creation, deferred play, stop and destruction, connections
 * and weights, outputs, time, and the steps the tree walk calls. Changes that go through the
 * manager are asserted on both sides of ProcessCommands, because flags and handles change at once
 * while the manager's graph lists and the objects themselves wait for that pass. Tests of
 * evaluation hang the tree under a RecordingOutput, whose source is where the walk starts, and
 * then compare call counters and times. Several tables run their cases in order on the same
 * objects, so each expected row builds on the rows before it.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <iterator>
#include <vector>

#include "Runtime/Director/Core/DirectorTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

TEST_F(DirectorTest, NewObjectsStartFromTheirDocumentedState)
{
    PlayableGraph& graph = NewGraph("named");
    EXPECT_EQ(0xDEADBEEFu, graph.GetFrameCounter());
    EXPECT_EQ(kDirectorPhaseUpdate, graph.GetUpdatePhase());
    EXPECT_EQ(kGraphJobSafe, graph.GetFlags());
    EXPECT_EQ("named", std::string(graph.GetName().c_str()));
    EXPECT_EQ(1u, Manager().GetStoppedGraphCount());

    RecordingPlayable* playable = NewPlayable(graph);
    EXPECT_EQ(kPlayableConnectionsChanged, playable->GetFlags());
    EXPECT_EQ(0, playable->GetInputCount());
    // With one output from the start, output port 0 can be connected without calling
    // SetOutputCount first.
    EXPECT_EQ(1, playable->GetOutputCount());
    EXPECT_EQ(0, playable->GetConnectionsSizeClass());
    // All bits set differs from the starting frame counter checked above, so a new playable does
    // not look already prepared.
    EXPECT_EQ(~uint64_t(0), playable->GetLastPreparedFrame());
    EXPECT_EQ(kPlayableWrapNone, playable->GetWrapMode());
    EXPECT_EQ(kPlayStatePlaying, playable->GetPlayState());
    // This is the largest finite double, so a new playable has no practical end.
    EXPECT_EQ(1.7976931348623157e308, playable->GetDuration());
    // The playable-node pool starts with nodes of version 2.
    EXPECT_EQ(2u, playable->GetHandle().m_Version);
    EXPECT_EQ(1, graph.GetPlayableCount());
}

TEST_F(DirectorTest, DestroyedGraphHandleIsInvalidAtOnceAndTheGraphGoesAtTheNextCommandPass)
{
    HPlayableGraph handle = Manager().CreateGraph("doomed");
    PlayableGraph* graph = handle.Resolve();
    RecordingPlayable* playable = NewPlayable(*graph);
    HPlayable playableHandle = playable->GetHandle();

    Manager().DestroyGraph(handle);
    // The handle stops matching during DestroyGraph itself, while the object stays alive until the
    // command pass. That is why the raw pointer may still be used for Play below.
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(playableHandle.IsValid()) << "the graph lives until the commands run";
    EXPECT_EQ(1u, Manager().GetStoppedGraphCount());
    // A command posted for the graph afterwards goes with the destruction.
    graph->Play();
    // The pass has both the destruction and the later Play to deal with, and the graph must not
    // turn up in the playing list afterwards.
    Manager().ProcessCommands();
    EXPECT_FALSE(playableHandle.IsValid());
    EXPECT_EQ(0u, Manager().GetStoppedGraphCount());
    EXPECT_EQ(0u, Manager().GetPlayingGraphCount());
    // A second destruction through the stale handle does nothing.
    Manager().DestroyGraph(handle);
    Manager().ProcessCommands();
}

TEST_F(DirectorTest, PlayAndStopMoveGraphsAtTheNextCommandPass)
{
    PlayableGraph& graph = NewGraph();
    // The count is compared with a baseline, since creating the graph may itself have posted
    // commands.
    const uint32_t posted = Manager().GetPostedCommandCount();
    graph.Play();
    // The graph's own state flips immediately; only the manager's playing list waits for the pass.
    EXPECT_TRUE(graph.IsPlaying());
    EXPECT_EQ(0u, Manager().GetPlayingGraphCount());
    graph.Play();
    EXPECT_EQ(posted + 1, Manager().GetPostedCommandCount()) << "Play on a playing graph posts nothing";
    Manager().ProcessCommands();
    EXPECT_EQ(1u, Manager().GetPlayingGraphCount());
    // A new graph has the job-safe flag and the update phase, so playing it fills the job list of
    // that phase.
    EXPECT_EQ(1u, Manager().GetPhase(kDirectorPhaseUpdate).jobList.size());

    Manager().SetPaused(true);
    EXPECT_FALSE(graph.IsPlaying());
    // The pause is lifted before Stop, so that the next false from IsPlaying comes from stopping
    // and not from the pause.
    Manager().SetPaused(false);

    graph.Stop();
    EXPECT_FALSE(graph.IsPlaying());
    Manager().ProcessCommands();
    EXPECT_EQ(0u, Manager().GetPlayingGraphCount());
    EXPECT_TRUE(Manager().GetPhase(kDirectorPhaseUpdate).jobList.empty());

    // A manual graph takes the playing flag but no command, and stays stopped.
    PlayableGraph& manual = NewGraph("manual");
    manual.SetTimeUpdateMode(kDirectorUpdateManual);
    // Anything queued so far runs first, so the baseline and the final playing count reflect Play
    // alone.
    Manager().ProcessCommands();
    const uint32_t before = Manager().GetPostedCommandCount();
    manual.Play();
    EXPECT_TRUE(manual.HasPlayingFlag());
    EXPECT_EQ(before, Manager().GetPostedCommandCount());
    Manager().ProcessCommands();
    EXPECT_EQ(0u, Manager().GetPlayingGraphCount());
}

TEST_F(DirectorTest, UpdatePhaseChangesOnlyWhileStopped)
{
    PlayableGraph& graph = NewGraph();
    graph.SetUpdatePhase(kDirectorPhaseLateUpdate);
    EXPECT_EQ(kDirectorPhaseLateUpdate, graph.GetUpdatePhase());
    graph.Play();
    // No command pass has run since Play, yet the phase is already locked: the check depends on
    // the graph's immediate state, not on the manager's lists.
    graph.SetUpdatePhase(kDirectorPhaseFixedUpdate);
    EXPECT_EQ(kDirectorPhaseLateUpdate, graph.GetUpdatePhase());
}

TEST_F(DirectorTest, ConnectingIntoAnOccupiedOutputFailsAndChangesNothing)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* source = NewPlayable(graph, "source");
    RecordingPlayable* first = NewPlayable(graph, "first");
    RecordingPlayable* second = NewPlayable(graph, "second");
    // An input port of -1 appends a new input, here index 0, and a connection made this way starts
    // with weight 1.
    ASSERT_TRUE(ConnectPlayables(source, first, 0, -1));
    EXPECT_EQ(source, first->GetInput(0));
    EXPECT_EQ(1.0f, first->GetInputWeight(0));

    LogCapture log;
    // The only output of the source already feeds the first playable. The refusal must leave no
    // appended input behind on the second one, hence the count of 0 below.
    EXPECT_FALSE(ConnectPlayables(source, second, 0, -1));
    EXPECT_EQ(1, log.Count("Cannot connect output 0, it is already connected, the tree topology will be invalid. Disconnect it first"));
    EXPECT_EQ(first, source->GetOutput(0));
    EXPECT_EQ(0, second->GetInputCount());

    // Port 3 does not exist, as a new playable has a single output.
    EXPECT_FALSE(ConnectPlayables(source, second, 3, -1));
    EXPECT_EQ(1, log.Count("attempting to explicitely set an output connection to a non-existing port"));
    EXPECT_EQ(0, second->GetInputCount());

    // The input side fails after the output side succeeded: the output is empty again.
    RecordingPlayable* other = NewPlayable(graph, "other");
    // The second playable still has no inputs, so index 5 is out of range although output 0 of the
    // source is free.
    EXPECT_FALSE(ConnectPlayables(other, second, 0, 5));
    EXPECT_EQ(nullptr, other->GetOutput(0));
    EXPECT_TRUE(ConnectPlayables(nullptr, nullptr, 0, 0)) << "no destination: nothing to do";
}

TEST_F(DirectorTest, DisconnectingClearsBothSides)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* source = NewPlayable(graph);
    RecordingPlayable* mixer = NewPlayable(graph);
    ASSERT_TRUE(ConnectPlayables(source, mixer, 0, -1));
    // A weight other than 1 is stored first, so that the reset to 1 on disconnection can be seen.
    mixer->SetInputWeight(0, 0.25f);
    DisconnectInput(mixer, 0);
    // The slot is emptied, not removed: reading the weight of a missing index would give -1
    // instead of 1.
    EXPECT_EQ(nullptr, mixer->GetInput(0));
    EXPECT_EQ(1.0f, mixer->GetInputWeight(0)) << "a cleared input has weight 1";
    EXPECT_EQ(-1, mixer->GetInputRecord(0).sourceOutputPort);
    EXPECT_EQ(nullptr, source->GetOutput(0));

    LogCapture log;
    // The mixer has one input and the source one output, so both indices are out of range; each
    // call only logs its message.
    DisconnectInput(mixer, 4);
    source->ClearOutput(2);
    EXPECT_EQ(1, log.Count("Attempt to disconnect invalid input (4)"));
    EXPECT_EQ(1, log.Count("Attempt to disconnect invalid output (2)"));
}

TEST_F(DirectorTest, WeightsIgnoreNegativeValuesAndIndicesOutOfRange)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* mixer = NewPlayable(graph);
    mixer->SetInputCount(2);
    EXPECT_EQ(0.0f, mixer->GetInputWeight(1)) << "inputs added by count have weight 0";
    // A slot added by count differs from a disconnected one: port 0 and weight 0 here, against
    // port -1 and weight 1 there.
    EXPECT_EQ(0, mixer->GetInputRecord(1).sourceOutputPort);
    // The rows run in order on one mixer, so accepted weights carry over. For example, {1, -0.1}
    // leaves slot 1 at 0, {2, 0.7} misses both slots, and {1, 3.0} is stored as it is, since
    // weights have no upper limit of 1.
    const struct
    {
        int index;
        float weight;
        float expected0;
        float expected1;
    } cases[] = {
        {0, 0.5f, 0.5f, 0.0f}, {1, -0.1f, 0.5f, 0.0f}, {2, 0.7f, 0.5f, 0.0f}, {1, 0.0f, 0.5f, 0.0f}, {1, 3.0f, 0.5f, 3.0f},
    };
    for (const auto& c : cases)
    {
        mixer->SetInputWeight(c.index, c.weight);
        EXPECT_EQ(c.expected0, mixer->GetInputWeight(0)) << c.index << " " << c.weight;
        EXPECT_EQ(c.expected1, mixer->GetInputWeight(1)) << c.index << " " << c.weight;
    }
    // Reading out of range answers -1, which SetInputWeight cannot have stored because it ignores
    // negative values.
    EXPECT_EQ(-1.0f, mixer->GetInputWeight(2));
}

TEST_F(DirectorTest, AppendingInputsMovesThroughTheSizeClassesAndKeepsThem)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* mixer = NewPlayable(graph, "mixer");
    std::vector<RecordingPlayable*> sources;
    for (int i = 0; i < 70; ++i)
    {
        RecordingPlayable* source = NewPlayable(graph);
        // The loop alternates between output ports 0 and 1, so each source needs a second output.
        source->SetOutputCount(2);
        sources.push_back(source);
        ASSERT_TRUE(ConnectPlayables(source, mixer, i % 2, -1));
        mixer->SetInputWeight(i, float(i) / 100.0f);
        const int count = i + 1;
        // The class rises when the count reaches 4, 8, 16 and 32: three inputs are class 0, the
        // fourth moves the mixer to class 1, and 32 to 70 inputs all stay in class 4.
        const int expectedClass = count < 4 ? 0 : count < 8 ? 1 : count < 16 ? 2 : count < 32 ? 3 : 4;
        ASSERT_EQ(expectedClass, mixer->GetConnectionsSizeClass()) << count << " inputs";
        ASSERT_EQ(count, mixer->GetInputCount());
    }
    // The records are checked again after all the growth, because a move to a larger class could
    // lose or reorder them. Each index has its own weight, so a misplaced record shows up, and the
    // same float expression makes exact comparison valid.
    for (int i = 0; i < 70; ++i)
    {
        EXPECT_EQ(sources[i], mixer->GetInput(i)) << i;
        EXPECT_EQ(i % 2, mixer->GetInputRecord(i).sourceOutputPort) << i;
        EXPECT_EQ(float(i) / 100.0f, mixer->GetInputWeight(i)) << i;
    }
    // Source 69 was connected through port 69 % 2 = 1, and its back link must name the mixer after
    // the last move.
    EXPECT_EQ(mixer, sources[69]->GetOutput(1));
}

TEST_F(DirectorTest, EvaluationPreparesTheInputsOfTheCountAtThatTime)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* mixer = NewPlayable(graph, "mixer");
    RecordingPlayable* sources[] = {NewPlayable(graph), NewPlayable(graph), NewPlayable(graph)};
    RecordingOutput::Create(graph)->SetSourcePlayable(mixer);
    enum Step
    {
        kCountTwoAndSourceZeroAtPortOne,
        kAppendSourceOne,
        kCountOne,
        kCountZeroAndAppendSourceTwo,
        kCountTwo,
    };
    // Each row gives the input count after its step and how often sources 0, 1 and 2 are prepared
    // by one evaluation. The rows depend on each other and cannot be reordered.
    const struct
    {
        Step step;
        int count;
        std::vector<int> prepared;
    } cases[] = {
        {kCountTwoAndSourceZeroAtPortOne, 2, {1, 0, 0}},
        {kAppendSourceOne, 3, {1, 1, 0}},
        {kCountOne, 1, {0, 0, 0}},
        {kCountZeroAndAppendSourceTwo, 1, {0, 0, 1}},
        // Inputs added by count are empty: the record of port 1 went with the shrink.
        {kCountTwo, 2, {0, 0, 1}},
    };
    for (const auto& c : cases)
    {
        switch (c.step)
        {
        case kCountTwoAndSourceZeroAtPortOne:
            mixer->SetInputCount(2);
            // Source 0 goes to slot 1 and slot 0 stays empty; the walk skips null inputs, so only
            // source 0 is prepared.
            ASSERT_TRUE(ConnectPlayables(sources[0], mixer, 0, 1));
            break;
        case kAppendSourceOne:
            // Appending goes after the last slot even though slot 0 is empty, so source 1 lands at
            // index 2 and the count becomes 3.
            ASSERT_TRUE(ConnectPlayables(sources[1], mixer, 0, -1));
            break;
        case kCountOne:
            // Only the empty slot 0 survives, so sources 0 and 1 are both cut off and nothing is
            // prepared.
            mixer->SetInputCount(1);
            break;
        case kCountZeroAndAppendSourceTwo:
            // Dropping every slot first makes the append start at index 0 again, giving a count of
            // 1.
            mixer->SetInputCount(0);
            ASSERT_TRUE(ConnectPlayables(sources[2], mixer, 0, -1));
            break;
        case kCountTwo:
            mixer->SetInputCount(2);
            break;
        }
        EXPECT_EQ(c.count, mixer->GetInputCount()) << int(c.step);
        // The counters keep growing over the whole test, so each row compares the difference made
        // by its own evaluation.
        std::vector<int> before;
        for (RecordingPlayable* source : sources)
            before.push_back(source->m_PrepareFrames);
        graph.Evaluate(0, 0, 0.1);
        std::vector<int> prepared;
        for (size_t i = 0; i < std::size(sources); ++i)
            prepared.push_back(sources[i]->m_PrepareFrames - before[i]);
        EXPECT_EQ(c.prepared, prepared) << int(c.step);
    }
}

TEST_F(DirectorTest, NegativeLeadTimeWarnsOnceAndStoresZero)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* playable = NewPlayable(graph);
    LogCapture log;
    playable->SetLeadTime(-1.0f);
    EXPECT_EQ(1, log.Count("Can't set a negative lead time (-1.00), value clamped to 0.0f."));
    // The first record is the clamp message, and it is a warning rather than an error.
    EXPECT_EQ(kLogTypeWarning, log.Records()[0].type);
    EXPECT_EQ(0.0f, playable->GetLeadTime());
    playable->SetLeadTime(0.5f);
    EXPECT_EQ(0.5f, playable->GetLeadTime());
    // The total is still one, so the valid value set afterwards logged nothing.
    EXPECT_EQ(1u, log.Records().size());
}

TEST_F(DirectorTest, DestroyingPlayablesDefersTheirDestructionToOneFlush)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* a = NewPlayable(graph);
    RecordingPlayable* b = NewPlayable(graph);
    RecordingPlayable* consumer = NewPlayable(graph);
    ASSERT_TRUE(ConnectPlayables(a, consumer, 0, -1));
    RecordingOutput* output = RecordingOutput::Create(graph, kPlayableDataScript);
    ASSERT_TRUE(output->SetSourcePlayable(a));
    const HPlayable handleA = a->GetHandle();
    const HPlayable handleB = b->GetHandle();
    const uint32_t posted = Manager().GetPostedCommandCount();

    graph.DestroyPlayable(handleA);
    graph.DestroyPlayable(handleB);
    // Both destructions share one posted command, which flushes everything pending by then.
    EXPECT_EQ(posted + 1, Manager().GetPostedCommandCount());
    // The object survives until the flush, so its handle still matches. The output below hides it
    // anyway, because GetSourcePlayable also refuses a playable marked as destroyed.
    EXPECT_TRUE(handleA.IsValid());
    EXPECT_EQ(nullptr, output->GetSourcePlayable()) << "an output never reads a playable waiting for destruction";
    // The connection is cut at once, while the count below still includes both doomed playables.
    EXPECT_EQ(nullptr, consumer->GetInput(0));
    EXPECT_EQ(3, graph.GetPlayableCount());

    Manager().ProcessCommands();
    EXPECT_FALSE(handleA.IsValid());
    EXPECT_FALSE(handleB.IsValid());
    // The flush resets the stored source completely: IsNull needs a null node and version 0, which
    // a merely stale handle would not have.
    EXPECT_TRUE(output->GetSourceHandle().IsNull());
    EXPECT_EQ(1, graph.GetPlayableCount());
}

TEST_F(DirectorTest, DestroyingASubgraphTakesEveryInputDepthFirst)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* root = NewPlayable(graph);
    RecordingPlayable* mixer = NewPlayable(graph);
    RecordingPlayable* leafA = NewPlayable(graph);
    RecordingPlayable* leafB = NewPlayable(graph);
    ASSERT_TRUE(ConnectPlayables(mixer, root, 0, -1));
    ASSERT_TRUE(ConnectPlayables(leafA, mixer, 0, -1));
    ASSERT_TRUE(ConnectPlayables(leafB, mixer, 0, -1));
    graph.DestroySubgraph(mixer->GetHandle());
    // The mixer and its two leaves are pending. The root consumes the mixer and is not one of its
    // inputs, so it is only detached and remains as the one playable left.
    EXPECT_EQ(3u, graph.GetPendingDestructionCount());
    EXPECT_EQ(nullptr, root->GetInput(0));
    Manager().ProcessCommands();
    EXPECT_EQ(1, graph.GetPlayableCount());
}

TEST_F(DirectorTest, OutputsAcceptScriptPlayablesOrTheirOwnType)
{
    PlayableGraph& graph = NewGraph();
    RecordingOutput* output = RecordingOutput::Create(graph, kPlayableDataAnimation);
    RecordingPlayable* audio = CreatePlayable<RecordingPlayable>(graph, nullptr, "audio", kPlayableDataAudio);
    RecordingPlayable* animation = CreatePlayable<RecordingPlayable>(graph, nullptr, "animation", kPlayableDataAnimation);
    RecordingPlayable* script = NewPlayable(graph);
    // The refusal comes before anything is stored, so no rebind is requested either.
    EXPECT_FALSE(output->SetSourcePlayable(audio));
    EXPECT_FALSE(output->IsRebindPending());
    EXPECT_TRUE(output->SetSourcePlayable(animation));
    EXPECT_TRUE(output->IsRebindPending());
    EXPECT_TRUE(output->SetSourcePlayable(script));
    EXPECT_EQ(script, output->GetSourcePlayable());
    // Null is accepted as a request to clear the source and also answers true.
    EXPECT_TRUE(output->SetSourcePlayable(nullptr));
    EXPECT_EQ(nullptr, output->GetSourcePlayable());
}

TEST_F(DirectorTest, SettingTimeKeepsThePreviousTimeOfTheLastAdvance)
{
    PlayableGraph& graph = NewGraph();
    RecordingPlayable* parent = NewPlayable(graph);
    RecordingPlayable* child = NewPlayable(graph);
    ASSERT_TRUE(ConnectPlayables(child, parent, 0, -1));
    // Advancing brings the time to 0.5. The first SetTime keeps that 0.5 as the previous time, and
    // the second must not replace it with 2.0, a time that was set and never advanced to.
    parent->AdvanceTime(0.5);
    parent->SetTime(2.0);
    parent->SetTime(3.0);
    EXPECT_EQ(0.5, parent->GetPreviousTime());
    EXPECT_EQ(0.0, child->GetTime()) << "without propagation the inputs keep their time";
    // With this flag SetTime also passes the new time on to the inputs.
    parent->SetFlag(kPlayablePropagateSetTime, true);
    parent->SetTime(4.0);
    EXPECT_EQ(4.0, child->GetTime());
}

namespace
{
// Playables overriding the walk's steps in each way, counting the calls of their own.
class JobUnsafePlayable : public Playable
{
public:
    JobUnsafePlayable() : Playable(kPlayableDataScript) {}
    // This answer ends a job traversal at the playable. It is only heard if the walk calls the
    // virtual function, so the class must not get the base job-safety bit.
    bool IsJobSafe() const override { return false; }
};

class CountingAdvancePlayable : public Playable
{
public:
    CountingAdvancePlayable() : Playable(kPlayableDataScript) {}
    // Advancing by twice the step makes the result differ from the base class, so a walk that
    // bypassed the override would show in the time as well as in the counter.
    void AdvanceTime(double deltaTime) override
    {
        ++m_Advances;
        Playable::AdvanceTime(2 * deltaTime);
    }
    int m_Advances = 0;
};

// Subclasses that inherit an override instead of declaring their own.
class JobUnsafeSubclassPlayable : public JobUnsafePlayable
{
};

class CountingAdvanceSubclassPlayable : public CountingAdvancePlayable
{
};

// The NoPrepareFrameClass alias declares that this class's PrepareFrame does nothing, which earns
// the no-prepare bit. SilentSubclassPlayable inherits both the alias and the empty override, so it
// keeps the bit.
class SilentPlayable : public Playable
{
public:
    SilentPlayable() : Playable(kPlayableDataScript) {}
    using NoPrepareFrameClass = SilentPlayable;
    void PrepareFrame(const PlayableTraversalNode&) override {}
};

class SilentSubclassPlayable : public SilentPlayable
{
};

// The alias is inherited here too, but PrepareFrame does work again. The alias alone must
// therefore not grant the no-prepare bit, or the walk would skip this override.
class CountingPrepareSubclassPlayable : public SilentPlayable
{
public:
    void PrepareFrame(const PlayableTraversalNode&) override { ++m_Prepares; }
    int m_Prepares = 0;
};
} // namespace

TEST_F(DirectorTest, WalkStepsComeFromTheBaseClassOnlyWhereTheClassKeepsIt)
{
    constexpr uint8_t kJob = kPlayableWalkBaseJobSafety, kAdvance = kPlayableWalkBaseAdvanceTime, kPrepare = kPlayableWalkBasePrepareFrame,
                      kNoPrepare = kPlayableWalkNoPrepareFrame;
    // A base bit lets the walk call the Playable function directly, and a missing one sends it
    // through the virtual call. A bit set wrongly would silently skip an override, so inherited
    // overrides must clear it as well.
    const struct
    {
        const char* name;
        uint8_t steps;
        uint8_t expected;
    } cases[] = {
        {"Playable", PlayableWalkStepsOf<Playable>(), kJob | kAdvance | kPrepare},
        {"RecordingPlayable", PlayableWalkStepsOf<RecordingPlayable>(), kAdvance},
        {"JobUnsafePlayable", PlayableWalkStepsOf<JobUnsafePlayable>(), kAdvance | kPrepare},
        {"CountingAdvancePlayable", PlayableWalkStepsOf<CountingAdvancePlayable>(), kJob | kPrepare},
        {"JobUnsafeSubclassPlayable", PlayableWalkStepsOf<JobUnsafeSubclassPlayable>(), kAdvance | kPrepare},
        {"CountingAdvanceSubclassPlayable", PlayableWalkStepsOf<CountingAdvanceSubclassPlayable>(), kJob | kPrepare},
        {"SilentPlayable", PlayableWalkStepsOf<SilentPlayable>(), kJob | kAdvance | kNoPrepare},
        {"SilentSubclassPlayable", PlayableWalkStepsOf<SilentSubclassPlayable>(), kJob | kAdvance | kNoPrepare},
        {"CountingPrepareSubclassPlayable", PlayableWalkStepsOf<CountingPrepareSubclassPlayable>(), kJob | kAdvance},
    };
    for (const auto& c : cases)
        EXPECT_EQ(int(c.expected), int(c.steps)) << c.name;

    PlayableGraph& graph = NewGraph();
    Playable* made = CreatePlayable<Playable>(graph, kPlayableDataScript);
    EXPECT_EQ(int(kJob | kAdvance | kPrepare), int(made->GetWalkSteps()));
    Playable* added = NuvroNew<Playable>(kMemDirector, kPlayableDataScript);
    // AddPlayable does not fill in the steps; CreatePlayable does, as it knows the concrete class.
    // Zero is valid for any class, since no base function is then assumed.
    graph.AddPlayable(*added);
    EXPECT_EQ(0, int(added->GetWalkSteps())) << "a playable made outside CreatePlayable is called through its virtual functions";
}

TEST_F(DirectorTest, TheWalkCallsEveryOverriddenStep)
{
    PlayableGraph& graph = NewGraph();
    Playable* root = CreatePlayable<Playable>(graph, kPlayableDataScript);
    CountingAdvancePlayable* advancing = CreatePlayable<CountingAdvancePlayable>(graph);
    CountingAdvanceSubclassPlayable* inherited = CreatePlayable<CountingAdvanceSubclassPlayable>(graph);
    CountingPrepareSubclassPlayable* preparing = CreatePlayable<CountingPrepareSubclassPlayable>(graph);
    SilentSubclassPlayable* silent = CreatePlayable<SilentSubclassPlayable>(graph);
    JobUnsafePlayable* unsafe = CreatePlayable<JobUnsafePlayable>(graph);
    // The order matters for the job walk at the end: the job-unsafe playable is input 4, after the
    // ones that must still be reached.
    for (Playable* input : std::initializer_list<Playable*>{advancing, inherited, preparing, silent, unsafe})
        ASSERT_TRUE(ConnectPlayables(input, root, 0, -1));
    RecordingOutput::Create(graph)->SetSourcePlayable(root);

    graph.Evaluate(0, 0, 0.25);
    // The counter moves on so that the direct PrepareFrame call counts as a new frame and advances
    // the tree a second time.
    graph.IncrementFrameCounter();
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, false, 0.25);
    EXPECT_EQ(2, advancing->m_Advances);
    EXPECT_EQ(1.0, advancing->GetTime()) << "twice the two steps of 0.25";
    EXPECT_EQ(2, inherited->m_Advances) << "an override inherited from the class above";
    EXPECT_EQ(1.0, inherited->GetTime());
    // The base step adds the plain delta, 0.25 + 0.25, half of what the doubling playables reach.
    EXPECT_EQ(0.5, root->GetTime());
    EXPECT_EQ(0.5, silent->GetTime());
    EXPECT_EQ(2, preparing->m_Prepares);

    // The job-unsafe input ends a job walk before it: the inputs after it are not reached.
    ConnectPlayables(CreatePlayable<CountingAdvancePlayable>(graph), root, 0, -1);
    // Inputs 0 to 4 were connected above, so the playable just appended is input 5 and the cast
    // matches its class.
    CountingAdvancePlayable* last = static_cast<CountingAdvancePlayable*>(root->GetInput(5));
    graph.IncrementFrameCounter();
    // Passing true makes this a job walk.
    graph.PrepareFrame(kPlayableEvaluationPlayback, 0, 0, true, 0.25);
    EXPECT_EQ(3, advancing->m_Advances);
    EXPECT_EQ(3, inherited->m_Advances);
    EXPECT_EQ(0, last->m_Advances);
    // The job-unsafe playable is refused before its own visit, so it keeps the 0.5 of the two
    // earlier passes. The walk's job-safe state then stays false, which refuses input 5 too.
    EXPECT_EQ(0.5, unsafe->GetTime());
}
