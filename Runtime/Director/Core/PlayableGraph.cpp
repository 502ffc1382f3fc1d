/*
 * Runs the life of a playable graph: connecting its nodes, playing and stopping, evaluating and
 * destroying. PrepareFrame walks the source tree of each output with PrepareVisitor, which
 * advances clocks, counts down delays and sends play state changes. Evaluate wraps that pass with
 * rebinding, output processing and notifications for a manual step. Destruction has two stages: a
 * playable is first disconnected, marked and queued, and its memory is freed later by
 * FlushDestroyedPlayables. The frame counter ties the passes together, as a playable already
 * stamped with the current value is not prepared again.
 */
#include "Runtime/Director/Core/PlayableGraph.h"

#include "Runtime/Director/Core/PlayableGraphManager.h"
#include "Runtime/Director/Core/PlayableTraversal.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char kRecursiveEvaluation[] = "A PlayableGraph is being directly or indirectly evaluated recursively.";

// Clears the evaluating flag when the pass ends, also when a callback throws.
struct EvaluatingScope
{
    explicit EvaluatingScope(PlayableGraph& graph) : m_Graph(graph) { graph.SetEvaluating(true); }
    ~EvaluatingScope() { m_Graph.SetEvaluating(false); }
    PlayableGraph& m_Graph;
};

// Visit and VisitChild both end in VisitNode and differ only in kChild, which lets the compiler
// drop the root test for inputs. A false result means the playable was already prepared in this
// frame.
struct PrepareVisitor
{
    PlayableTraversalState state;

    [[gnu::noinline, gnu::cold]] static void NotifyPlayState(PlayableTraversalNode& node)
    {
        Playable& playable = *node.playable;
        const PlayableFrameInfo& info = *node.frameInfo;
        const int32_t type = info.evaluationType;
        if (type == kPlayableEvaluationGraphStart || type == kPlayableEvaluationEvaluate)
            playable.SendGraphStart();
        const int32_t effective = info.effectiveState;
        // Stop and destroy passes report paused whatever the effective state is. A playing node is
        // then stored as effective playing, notified paused, so when the graph plays again the
        // notified half differs and the playing callback is sent once more.
        const int32_t notified = (type == kPlayableEvaluationGraphStop || type == kPlayableEvaluationGraphDestroy) ? int32_t(kPlayStatePaused) : effective;
        if (effective != playable.GetLastNotifiedEffectiveState() || notified != playable.GetLastNotifiedState())
        {
            // The new pair is stored before the callbacks run, so they already see it as the last
            // notified state.
            playable.SetLastNotified(int8_t(effective), int8_t(notified));
            playable.OnPlayStateNotified(notified);
            playable.SendPlayStateCallback(notified, node);
        }
        if (type == kPlayableEvaluationGraphStop)
            playable.SendGraphStop();
    }

    // NotifyPlayState without the call where it would do nothing: a playback pass over a
    // playable whose state was already notified (the case of nearly every node and frame).
    // The node's playable and frame info are passed as the walk holds them.
    static void NotifyPlayStateIfChanged(PlayableTraversalNode& node, const PlayableFrameInfo& info, const Playable& playable)
    {
        // Only playback may skip: the start, stop and evaluate passes also send graph start or
        // graph stop, which do not depend on a state change.
        if (info.evaluationType == kPlayableEvaluationPlayback && playable.WasLastNotifiedOf(info.effectiveState))
            return;
        NotifyPlayState(node);
    }
    static void NotifyPlayStateIfChanged(PlayableTraversalNode& node) { NotifyPlayStateIfChanged(node, *node.frameInfo, *node.playable); }

    static void TakeConnectionsChanged(PlayableTraversalNode& node, Playable& playable)
    {
        if (playable.HasFlag(kPlayableConnectionsChanged))
        {
            node.connectionsChanged = true;
            playable.SetFlag(kPlayableConnectionsChanged, false);
        }
    }

    // kChild: the node is an input of a visited playable, so it is not the root.
    template<bool kChild>
    static void PrepareRunning(PlayableTraversalNode& node, PlayableFrameInfo& info, Playable& playable)
    {
        // The base class's steps are called as such where the playable's class keeps them.
        const uint8_t steps = playable.GetWalkSteps();
        // A local delta of 0.02 at effective speed 2 moves the clock by 0.04.
        const double deltaTime = node.localDeltaTime * info.effectiveSpeed;
        // The qualified call bypasses virtual dispatch, so the flag may be set only for a class
        // that does not override the step.
        if ((steps & kPlayableWalkBaseAdvanceTime) != 0)
            playable.Playable::AdvanceTime(deltaTime);
        else
            playable.AdvanceTime(deltaTime);
        // The root's time is read after its clock has advanced, and before its own PrepareFrame
        // and the rest of the tree use the frame info.
        if (!kChild && node.parent == nullptr)
            info.rootTime = playable.GetTime();
        NotifyPlayStateIfChanged(node, info, playable);
        // A class flagged as having no PrepareFrame gets neither call, though its clock has still
        // advanced and its state has been notified.
        if ((steps & kPlayableWalkBasePrepareFrame) != 0)
            playable.Playable::PrepareFrame(node);
        else if ((steps & kPlayableWalkNoPrepareFrame) == 0)
            playable.PrepareFrame(node);
    }

    // The visit of a playable not yet prepared in this pass, for every pass but playback
    // and for delays: a delay counts down while its parent plays and prepares data once
    // it is within the lead time.
    [[gnu::noinline, gnu::cold]] static void VisitUncommon(PlayableTraversalNode& node)
    {
        Playable& playable = *node.playable;
        PlayableFrameInfo& info = *node.frameInfo;
        const int32_t type = info.evaluationType;
        if (type == kPlayableEvaluationGraphStart || type == kPlayableEvaluationGraphStop || type == kPlayableEvaluationGraphDestroy)
        {
            // These passes only notify. No clock or delay moves, and the early return leaves the
            // connections-changed flag on the playable for a later pass to take.
            NotifyPlayState(node);
            return;
        }
        if (info.parentEffectiveState == kPlayStatePlaying && playable.GetDelay() > 0)
        {
            // The delay runs at the parent's speed. With a delay of 0.05, a delta of 0.02 and
            // speed 1, 0.03 remains and the playable has no time to spend in this pass.
            const double remaining = playable.GetDelay() - node.localDeltaTime * info.effectiveParentSpeed;
            if (remaining > 0)
            {
                playable.SetDelay(remaining);
                node.localDeltaTime = 0;
            }
            else
            {
                playable.SetStoredPlayState(kPlayStatePlaying);
                playable.SetDelay(0);
                // The part of the delta left after the delay ended is handed on, converted back to
                // unscaled time. A delay of 0.01, a delta of 0.02 and parent speed 2 give a
                // remainder of -0.03 and thus a local delta of 0.015. The speed cannot be zero
                // here, since the remainder would then equal the delay, which is positive.
                node.localDeltaTime = -remaining / info.effectiveParentSpeed;
                // With the state set to the parent's, which is playing in this branch, the
                // playable starts in this same pass through PrepareRunning below.
                info.effectiveState = info.parentEffectiveState;
            }
        }
        // The delay is read again because the countdown above may have just ended it. A delay
        // under a paused parent also lands here without having been counted down.
        if (info.parentEffectiveState == kPlayStateDelayed || playable.GetDelay() > 0)
        {
            NotifyPlayStateIfChanged(node);
            // With a lead time of 0.5, nothing is prepared at a delay of 0.8, while from 0.5
            // downwards PrepareData is called on each pass that comes here.
            if (playable.GetLeadTime() >= playable.GetDelay())
                playable.PrepareData(node);
        }
        else if (info.effectiveState != kPlayStatePlaying)
            NotifyPlayStateIfChanged(node);
        else
            PrepareRunning<false>(node, info, playable);
        TakeConnectionsChanged(node, playable);
    }

    [[gnu::always_inline]] bool Visit(PlayableTraversalNode& node) { return VisitNode<false>(node, *node.frameInfo, *node.playable); }
    // The walk's visit of an input, with the frame info and playable it holds.
    [[gnu::always_inline]] bool VisitChild(PlayableTraversalNode& node, PlayableFrameInfo& info, Playable& playable)
    {
        return VisitNode<true>(node, info, playable);
    }

    // Inlined into the walk, which runs it for every playable of every playing graph each
    // frame; what is rare there stays out of line.
    template<bool kChild>
    [[gnu::always_inline]] bool VisitNode(PlayableTraversalNode& node, PlayableFrameInfo& info, Playable& playable)
    {
        // A playable reached through several parents or outputs must advance only once per frame.
        // The first path to reach it decides the delta and state it gets, and the stamp is set
        // before any other work so that later paths stop here.
        if (playable.GetLastPreparedFrame() == info.frameId)
            return false;
        playable.SetLastPreparedFrame(info.frameId);
        // The effective state, just computed from the parent's and the playable's own, is
        // delayed where the parent's is or the playable has a delay left; it is also where the
        // stored state alone says delayed, which the uncommon visit notifies as this one would.
        if (info.evaluationType != kPlayableEvaluationPlayback || info.effectiveState == kPlayStateDelayed)
        {
            VisitUncommon(node);
            return true;
        }
        // A playable that is not playing gets no time and no PrepareFrame, only the notification
        // if its state changed.
        if (info.effectiveState == kPlayStatePlaying)
            PrepareRunning<kChild>(node, info, playable);
        else
            NotifyPlayStateIfChanged(node, info, playable);
        TakeConnectionsChanged(node, playable);
        return true;
    }
};
} // namespace

// Connections.

bool ConnectPlayables(Playable* source, Playable* destination, int sourcePort, int destinationPort)
{
    // A null destination counts as success and leaves the source untouched. A null source is
    // allowed too and is passed on to SetInput.
    if (destination == nullptr)
        return true;
    if (source != nullptr)
    {
        // The output side goes first because the input record stores the number of the output port
        // that feeds it.
        if (!source->SetOutput(destination, sourcePort))
            return false;
        if (sourcePort == -1)
            sourcePort = source->GetOutputCount() - 1;
    }
    if (destination->SetInput(source, destinationPort, sourcePort))
        return true;
    if (source != nullptr)
        source->ClearOutput(sourcePort == -1 ? 0 : sourcePort);
    return false;
}

void DisconnectInput(Playable* playable, int port)
{
    if (playable == nullptr)
        return;
    if (port < 0 || port >= playable->GetInputCount())
    {
        ErrorString(FormatString("Attempt to disconnect invalid input (%d)", port).c_str());
        return;
    }
    // The record is copied before the input is cleared, as it names the output port to empty on
    // the other side. A stored port of -1 means there is none to clear.
    const PlayableInput record = playable->GetInputRecord(port);
    playable->ClearInput(port);
    if (record.playable != nullptr && record.sourceOutputPort != -1)
        record.playable->ClearOutput(record.sourceOutputPort);
}

void DisconnectAllInputs(Playable& playable)
{
    for (int i = 0; i < playable.GetInputCount(); ++i)
    {
        if (playable.GetInput(i) != nullptr)
            DisconnectInput(&playable, i);
    }
}

void DisconnectFromConsumers(Playable& playable)
{
    for (int port = 0; port < playable.GetOutputCount(); ++port)
    {
        Playable* consumer = playable.GetOutput(port);
        if (consumer == nullptr)
            continue;
        const int input = consumer->FindInputPort(&playable);
        if (input >= 0)
            DisconnectInput(consumer, input);
    }
}

// The graph.

PlayableGraph::PlayableGraph(const char* name) : m_PendingDestruction(kMemDirector), m_Name(name != nullptr ? name : "", kMemDirector)
{
    m_ListNode.SetData(this);
}

PlayableGraph::~PlayableGraph()
{
    // The contents go first, so that destroy callbacks run while the graph still has its handle
    // node and resolver.
    DestroyContents();
    if (m_HandleNode != nullptr)
        GetPlayableGraphManager().ReleaseHandleNode(kHandleNodeGraph, m_HandleNode);
    m_HandleNode = nullptr;
    ReleaseResolver();
}

HPlayableGraph PlayableGraph::GetHandle()
{
    // The node is taken on first request and kept, so later handles share it. The version copied
    // into the handle is what ties it to this use of the node.
    if (m_HandleNode == nullptr)
        m_HandleNode = GetPlayableGraphManager().TakeHandleNode(kHandleNodeGraph, this);
    return HPlayableGraph{m_HandleNode, m_HandleNode->m_Version};
}

bool PlayableGraph::ComputeJobSafety()
{
    const bool before = IsJobSafe();
    // One unsafe playable makes the whole graph unsafe, and an empty graph counts as safe.
    bool safe = true;
    for (ListNode<Playable>* node = m_Playables.first(); node != nullptr && node != m_Playables.end(); node = node->GetNext())
    {
        if (!node->GetData()->IsJobSafe())
        {
            safe = false;
            break;
        }
    }
    SetFlag(kGraphJobSafe, safe);
    return before != safe;
}

void PlayableGraph::Play()
{
    if (HasPlayingFlag())
        return;
    // Only a set flag is checked again. A graph that was demoted stays out of jobs here, even if
    // its playables would now pass.
    if (IsJobSafe())
        ComputeJobSafety();
    // A manual graph only gets its playing flag; the manager is not told, as its passes come from
    // Evaluate.
    if (m_TimeUpdateMode != kDirectorUpdateManual)
        GetPlayableGraphManager().PostCommand(*this, kGraphCommandPlay);
    SetFlag(kGraphPlaying, true);
}

void PlayableGraph::Stop()
{
    if (!HasPlayingFlag())
        return;
    GetPlayableGraphManager().PostCommand(*this, kGraphCommandStop);
    SetFlag(kGraphPlaying, false);
}

bool PlayableGraph::IsPlaying() const
{
    return HasPlayingFlag() && !GetPlayableGraphManager().IsPaused();
}

void PlayableGraph::SetTimeUpdateMode(DirectorUpdateMode mode)
{
    // The playing flag is left as it was, so HasPlayingFlag still answers true for a graph that
    // was playing when it became manual.
    if (mode == kDirectorUpdateManual)
        GetPlayableGraphManager().PostCommand(*this, kGraphCommandStop);
    m_TimeUpdateMode = mode;
}

void PlayableGraph::SetUpdatePhase(int phase)
{
    // A phase out of range, or a change while playing, is dropped without an error, so callers who
    // need to know must read the phase back.
    if (HasPlayingFlag() || phase < 0 || phase >= kDirectorPhaseCount)
        return;
    m_UpdatePhase = phase;
}

void PlayableGraph::SetResolver(ScriptingObjectPtr resolver)
{
    // The old resolver is released even when the new one is null, which leaves the graph without
    // one. The strong handle keeps the script object alive until ReleaseResolver.
    ReleaseResolver();
    if (resolver != nullptr)
        ScriptObjectHandle::Acquire(m_Resolver, resolver, ScriptObjectHandle::kStrong);
}

void PlayableGraph::ReleaseResolver()
{
    ScriptObjectHandle::Release(m_Resolver);
}

void PlayableGraph::AddPlayable(Playable& playable)
{
    m_Playables.push_back(playable.m_ListNode);
    // The count mirrors the length of the list and is lowered again in FlushDestroyedPlayables, so
    // both must change together.
    ++m_PlayableCount;
    playable.SetGraph(this);
}

void PlayableGraph::DemoteFromJobs()
{
    // The command is posted only while the flag is still set, so repeated demotions of a playing
    // graph post it once.
    if (HasPlayingFlag() && IsJobSafe())
        GetPlayableGraphManager().PostCommand(*this, kGraphCommandClearJobSafety);
    SetFlag(kGraphJobSafe, false);
}

void PlayableGraph::RecheckJobSafety()
{
    if (HasPlayingFlag())
        GetPlayableGraphManager().PostCommand(*this, kGraphCommandRecheckJobSafety);
}

// The playable stays allocated and in the graph's list; only its connections go now. The queue
// keeps a handle and not a pointer, so the flush can tell if the playable is already gone.
void PlayableGraph::MarkDestroyed(Playable& playable)
{
    DisconnectAllInputs(playable);
    DisconnectFromConsumers(playable);
    playable.SetFlag(kPlayableDestroyed, true);
    m_PendingDestruction.push_back(playable.GetHandle());
}

void PlayableGraph::DestroyPlayable(HPlayable handle)
{
    Playable* playable = handle.Resolve();
    if (playable == nullptr)
        return;
    // Read before MarkDestroyed adds to the queue, so one flush command covers a batch: of three
    // playables destroyed in a row, only the first finds the queue empty and posts.
    const bool wasEmpty = m_PendingDestruction.empty();
    MarkDestroyed(*playable);
    if (wasEmpty)
        GetPlayableGraphManager().PostCommand(*this, kGraphCommandFlushDestroyed);
}

void PlayableGraph::DestroySubgraphRecursive(Playable& playable)
{
    for (int i = 0; i < playable.GetInputCount(); ++i)
    {
        Playable* input = playable.GetInput(i);
        // An input shared by two branches is marked by the first to reach it and skipped by the
        // other. Inputs are marked before the playable that consumes them.
        if (input != nullptr && !input->IsMarkedDestroyed())
            DestroySubgraphRecursive(*input);
    }
    MarkDestroyed(playable);
}

void PlayableGraph::DestroySubgraph(HPlayable handle)
{
    Playable* playable = handle.Resolve();
    if (playable == nullptr || playable->IsMarkedDestroyed())
        return;
    const bool wasEmpty = m_PendingDestruction.empty();
    DisconnectFromConsumers(*playable);
    DestroySubgraphRecursive(*playable);
    if (wasEmpty)
        GetPlayableGraphManager().PostCommand(*this, kGraphCommandFlushDestroyed);
}

void PlayableGraph::FlushDestroyedPlayables()
{
    for (ListNode<PlayableOutput>* node = m_Outputs.first(); node != nullptr && node != m_Outputs.end(); node = node->GetNext())
    {
        PlayableOutput& output = *node->GetData();
        if (output.GetSourcePlayable() == nullptr)
            output.ClearSource();
    }
    dynamic_array<HPlayable> pending(kMemDirector);
    // The queue is swapped out because OnDestroy may destroy further playables. Those go into the
    // now empty member, whose emptiness also makes DestroyPlayable post another flush, and the
    // array being walked does not change.
    pending.swap(m_PendingDestruction);
    for (const HPlayable& handle : pending)
    {
        Playable* playable = handle.Resolve();
        if (playable == nullptr)
            continue;
        // OnDestroy runs while the playable is still whole and listed; it must leave the list
        // before its memory is freed, or the list would keep a dangling node.
        playable->OnDestroy();
        playable->m_ListNode.RemoveFromList();
        --m_PlayableCount;
        NuvroDelete(playable, kMemDirector);
    }
}

void PlayableGraph::DestroyContents()
{
    for (ListNode<Playable>* node = m_Playables.first(); node != nullptr && node != m_Playables.end(); node = node->GetNext())
    {
        // Playables already waiting in the queue are not queued a second time. Marking does not
        // unlink a node, so the walk over the list stays valid.
        if (!node->GetData()->IsMarkedDestroyed())
            MarkDestroyed(*node->GetData());
    }
    FlushDestroyedPlayables();
    Assert(m_Playables.empty());
    // The first node is fetched anew each time, since the previous one has been unlinked and freed
    // with its output.
    while (ListNode<PlayableOutput>* node = m_Outputs.first())
    {
        PlayableOutput* output = node->GetData();
        output->OnDestroy();
        output->ReleaseScriptReferences();
        node->RemoveFromList();
        NuvroDelete(output, kMemDirector);
    }
}

void PlayableGraph::PrepareFrame(PlayableEvaluationType type, uint64_t clockPosition, uint32_t sampleRate, bool inJob, double deltaTime)
{
    // A callback inside the pass that evaluates the same graph would overwrite its state halfway,
    // so the nested call is logged and dropped.
    if (m_Evaluating)
    {
        ErrorString(kRecursiveEvaluation);
        return;
    }
    EvaluatingScope scope(*this);
    PlayableFrameInfo frameTemplate;
    // The counter is not advanced here. A caller that wants a new frame must move it first, or
    // playables stamped with this value are skipped.
    frameTemplate.frameId = m_FrameCounter;
    frameTemplate.deltaTime = deltaTime;
    frameTemplate.clockPosition = clockPosition;
    frameTemplate.sampleRate = sampleRate;
    frameTemplate.evaluationType = type;
    frameTemplate.inJob = inJob ? 1 : 0;
    m_LastDeltaTime = deltaTime;
    if (m_Outputs.empty())
        WarningString("PlayableGraph being evaluated with no outputs. Playables will not be updated");
    int index = 0;
    for (ListNode<PlayableOutput>* node = m_Outputs.first(); node != nullptr && node != m_Outputs.end(); node = node->GetNext(), ++index)
    {
        PlayableOutput& output = *node->GetData();
        output.OnPrepare(frameTemplate, index);
        Playable* source = output.GetSourcePlayable();
        if (source == nullptr)
            continue;
        // Each output starts from a fresh copy, because the walk overwrites the per-node weights,
        // speeds and states as it descends.
        PlayableFrameInfo info = frameTemplate;
        info.output = &output;
        PlayableTraversalNode root;
        root.frameInfo = &info;
        root.playable = source;
        root.port = index;
        root.localDeltaTime = deltaTime;
        root.weight = 1.0f;
        PrepareVisitor visitor;
        TraversePlayableTree(visitor, root);
        // The visitor is new for each output, so one unsafe tree is enough to demote the graph,
        // but only when the pass ran in a job.
        if (!visitor.state.jobSafe && inJob)
            DemoteFromJobs();
        // The output is only marked here. The rebinding itself waits for RebindPendingOutputs,
        // after the walks are done.
        if (root.connectionsChanged)
            output.SetRebindPending(true);
    }
}

void PlayableGraph::RebindPendingOutputs()
{
    for (ListNode<PlayableOutput>* node = m_Outputs.first(); node != nullptr && node != m_Outputs.end(); node = node->GetNext())
    {
        PlayableOutput& output = *node->GetData();
        if (output.IsRebindPending())
        {
            output.Rebind();
            output.SetRebindPending(false);
        }
    }
}

void PlayableGraph::Evaluate(uint64_t clockPosition, uint32_t sampleRate, double deltaTime)
{
    if (m_Evaluating)
    {
        ErrorString(kRecursiveEvaluation);
        return;
    }
    // A new frame id makes every playable due again, even if it was prepared just before this
    // call. The recursion check stands above, so a refused call leaves the counter alone.
    ++m_FrameCounter;
    PrepareFrame(kPlayableEvaluationEvaluate, clockPosition, sampleRate, false, deltaTime);
    RebindPendingOutputs();

    struct BucketEntry
    {
        OutputProcessor processor;
        PlayableOutput* output;
        bool used;
    };
    dynamic_array<BucketEntry> buckets[kDirectorPhaseCount];
    dynamic_array<OutputProcessor> processors(kMemTempAlloc);
    for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
        buckets[phase].set_memory_label(kMemTempAlloc);
    for (ListNode<PlayableOutput>* node = m_Outputs.first(); node != nullptr && node != m_Outputs.end(); node = node->GetNext())
    {
        processors.clear();
        node->GetData()->GetProcessors(processors);
        for (const OutputProcessor& processor : processors)
        {
            // The phase indexes the bucket array, so a processor with a phase out of range is left
            // out.
            if (processor.updatePhase >= 0 && processor.updatePhase < kDirectorPhaseCount)
                buckets[processor.updatePhase].push_back(BucketEntry{processor, node->GetData(), false});
        }
    }
    dynamic_array<PlayableOutput*> outputs(kMemTempAlloc);
    for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        dynamic_array<BucketEntry>& bucket = buckets[phase];
        for (size_t i = 0; i < bucket.size(); ++i)
        {
            if (bucket[i].used)
                continue;
            outputs.clear();
            outputs.push_back(bucket[i].output);
            for (size_t j = i + 1; j < bucket.size(); ++j)
            {
                // Outputs that share a processor function in a phase go to it in one call. With
                // outputs A, B and C using f, g and f, the calls are f with A and C, then g with
                // B.
                if (!bucket[j].used && bucket[j].processor.function == bucket[i].processor.function)
                {
                    outputs.push_back(bucket[j].output);
                    bucket[j].used = true;
                }
            }
            bucket[i].used = true;
            bucket[i].processor.function(outputs, phase);
        }
    }
    DeliverNotifications();
    SetFlag(kGraphDeferredEvaluation, false);
    // Playables destroyed by processors or notifications are freed only now, once nothing in this
    // evaluation uses them any more.
    FlushDestroyedPlayables();
    // The second step keeps a following PrepareFrame from being taken for the frame just
    // evaluated.
    ++m_FrameCounter;
}

void PlayableGraph::DeliverNotifications()
{
    // The graph-wide flag spares the walk over the outputs when nothing was raised.
    if (!HasFlag(kGraphNotificationsPending))
        return;
    for (ListNode<PlayableOutput>* node = m_Outputs.first(); node != nullptr && node != m_Outputs.end(); node = node->GetNext())
        node->GetData()->DeliverNotifications();
    SetFlag(kGraphNotificationsPending, false);
}
