/*
 * Drives playable graphs through a queue of commands and a schedule per update phase. PostCommand
 * only queues a request; ProcessCommands applies it later, moves the graph between the playing and
 * stopped lists, and rebuilds the schedule from the playing list when it has changed. Time is
 * sampled into a record, then RunPhase applies commands, prepares the phase's graphs, on jobs
 * where there is enough work, and calls its output processors. Commands and deferred work name a
 * graph by handle and not by pointer, so a request that outlives its graph is dropped.
 */
#include "Runtime/Director/Core/PlayableGraphManager.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
PlayableGraphManager* s_Manager = nullptr;

constexpr int kInitialPlayableNodes = 128;
// Bounds one ProcessCommands call when commands keep causing new ones. Whatever is posted after
// the tenth pass has taken its chain stays queued for the next call.
constexpr int kMaxCommandPasses = 10;

// The default time source. Without a time manager the sample keeps its defaults: a time scale of 1
// and zero deltas.
DirectorTimeSample SampleTimeManager()
{
    DirectorTimeSample sample;
    if (TimeManager* time = GetTimeManagerPtr())
    {
        sample.timeScale = time->GetTimeScale();
        sample.deltaTime = time->GetDeltaTime();
        sample.unscaledDeltaTime = time->GetUnscaledDeltaTime();
        sample.fixedDeltaTime = time->GetFixedDeltaTime();
    }
    return sample;
}

// A phase's job-prepared graphs go to workers only when they hold at least this many
// playables a run (40 to 60 microseconds of preparation), cut between whole graphs by
// playable count, so a run may be shorter where one large graph fills most of it: handing
// less to a worker, waking it and waiting for it cost more than it took off the calling
// thread.
constexpr int64_t kMinPlayablesPerJob = 4000;
// The most runs one phase is split into.
constexpr uint32_t kMaxPrepareJobs = 16;

// Shared by the calling thread and the jobs of one phase. It lives on the stack of
// PrepareUpdatePhase, so that method must not return before its fence is synced. Only nextRun
// changes once the jobs are scheduled.
struct JobPrepareData
{
    PlayableGraphManager::ScheduleEntry* entries;
    // Run i holds entries [firstEntry[i], firstEntry[i + 1]).
    uint32_t firstEntry[kMaxPrepareJobs + 1];
    // Stays 0 when the phase is not split, since a single run goes straight to PrepareGraphRun.
    // For a split phase it must be set before scheduling, because PrepareClaimedRuns stops at it.
    uint32_t runs = 0;
    // The next run no thread has claimed yet.
    std::atomic<uint32_t> nextRun{0};
};

void PrepareScheduledGraph(const PlayableGraphManager::ScheduleEntry& entry, bool inJob)
{
    // Works from the entry's own copy of the time record, which PrepareUpdatePhase must have
    // filled for this phase.
    PlayableGraph& graph = *entry.graph;
    const DirectorUpdateMode mode = graph.GetTimeUpdateMode();
    graph.PrepareFrame(kPlayableEvaluationPlayback, PlayableGraphManager::GraphClockPosition(entry.time, mode), entry.time.sampleRate, inJob,
                       PlayableGraphManager::GraphDeltaTime(entry.time, mode));
}

void PrepareGraphRun(void* userData, uint32_t index)
{
    const JobPrepareData& data = *static_cast<const JobPrepareData*>(userData);
    for (uint32_t i = data.firstEntry[index]; i < data.firstEntry[index + 1]; ++i)
        PrepareScheduledGraph(data.entries[i], true);
}

// Prepares runs until none is left unclaimed. The calling thread and every job take runs
// this way instead of one fixed run each, so that a worker that wakes late, or is held off
// its processor by other work, leaves its run to whichever thread gets there first: the
// calling thread waits at most for the runs already begun elsewhere.
void PrepareClaimedRuns(void* userData, uint32_t)
{
    // With 4 runs, 3 jobs and the calling thread make 8 claims in all: indices 0 to 3 are
    // prepared, and each of the four calls ends on one index of 4 or more.
    JobPrepareData& data = *static_cast<JobPrepareData*>(userData);
    // Each index is handed out once; the fence orders the prepared graphs for the caller.
    for (uint32_t run = data.nextRun.fetch_add(1, std::memory_order_relaxed); run < data.runs; run = data.nextRun.fetch_add(1, std::memory_order_relaxed))
        PrepareGraphRun(userData, run);
}

// Cuts the entries into at most `jobs` runs of about equal playable counts, none empty;
// returns the number of runs.
uint32_t SplitIntoRuns(JobPrepareData& data, uint32_t entryCount, int64_t playables, uint32_t jobs)
{
    // The upper bounds keep firstEntry within its array and leave at least one entry for each run.
    DebugAssert(jobs >= 1 && jobs <= kMaxPrepareJobs && jobs <= entryCount);
    uint32_t runs = 0;
    int64_t taken = 0;
    // Four graphs of 3000 playables and 3 jobs: at i = 2 the 6000 taken pass the first share of
    // 4000, at i = 3 the 9000 taken pass 8000, so the bounds are 0, 2, 3, 4 and the runs hold 2, 1
    // and 1 graphs.
    data.firstEntry[0] = 0;
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        // A run ends once the runs so far hold their share of the playables, or where every
        // run still to come needs one of the entries left.
        const uint32_t later = jobs - (runs + 1);
        // With counts 100, 100, 9800 and 2 jobs the share is not reached before the last entry,
        // but at i = 2 one entry is left for one later run, so the cut falls there. The test
        // against firstEntry keeps a run from being empty, and later reaches 0 in the last run,
        // which ends the cutting.
        if (later > 0 && i > data.firstEntry[runs] && (taken * jobs >= playables * (runs + 1) || entryCount - i == later))
            data.firstEntry[++runs] = i;
        // Added after the test, so that taken covers just the entries before i when a cut at i is
        // considered.
        taken += data.entries[i].graph->GetPlayableCount();
    }
    // The closing bound gives the last run its end, which is why firstEntry has one element more
    // than the most runs.
    data.firstEntry[++runs] = entryCount;
    return runs;
}
} // namespace

PlayableGraphManager& GetPlayableGraphManager()
{
    // The check takes no lock, so the first call must be over before other threads use this
    // function.
    if (s_Manager == nullptr)
        s_Manager = NuvroNew<PlayableGraphManager>(kMemDirector);
    return *s_Manager;
}

// Null before the first use and after destruction; for callers that must not create the manager by
// asking for it.
PlayableGraphManager* GetPlayableGraphManagerPtr()
{
    return s_Manager;
}

void DestroyPlayableGraphManager()
{
    NuvroDelete(s_Manager, kMemDirector);
    // Cleared after the delete, so that code reached from the destructor does not find a null
    // pointer and create a second manager.
    s_Manager = nullptr;
}

PlayableGraphManager::PlayableGraphManager()
    : m_DeferredEvaluations(kMemDirector), m_NotificationDeliveries(kMemDirector), m_CallbackRecords(kMemDynamicArray), m_TimeSource(&SampleTimeManager)
{
    for (AtomicStack*& pool : m_HandlePools)
        pool = AtomicStack::Create(kMemDirector);
    m_Commands = AtomicStack::Create(kMemDirector);
    for (int i = 0; i < kInitialPlayableNodes; ++i)
    {
        // Only the playable pool is filled ahead; the graph and output pools start empty and
        // TakeHandleNode allocates for them on demand.
        HandleNode* node = NuvroNew<HandleNode>(kMemDirector);
        // An even start and steps of 2 keep the low bit out of the node's version; ProcessCommands
        // masks that bit off a handle's version before comparing.
        node->m_Version = 2;
        m_HandlePools[kHandleNodePlayable]->Push(&node->m_PoolLink);
    }
    m_DeferredEvaluations.reserve(10);
    m_NotificationDeliveries.reserve(10);
}

PlayableGraphManager::~PlayableGraphManager()
{
    // Pending commands run first, so graphs with a queued stop or destroy still get their
    // notification pass. The graphs left in the lists afterwards are deleted without one.
    ProcessCommands();
    auto destroyList = [this](List<PlayableGraph>& list) {
        while (ListNode<PlayableGraph>* node = list.first())
        {
            node->RemoveFromList();
            DestroyGraphObject(node->GetData());
        }
    };
    destroyList(m_Playing);
    destroyList(m_Stopped);
    // Commands posted since the last pass are freed without being run, as their graphs are gone.
    while (AtomicNode* command = m_Commands->Pop())
        NuvroDelete(command, kMemTempJobAlloc);
    AtomicStack::Destroy(m_Commands);
    // The pools go last, so that handle nodes released while graphs are destroyed still have a
    // pool to return to.
    for (AtomicStack* pool : m_HandlePools)
    {
        while (AtomicNode* node = pool->Pop())
            NuvroDelete(reinterpret_cast<HandleNode*>(node), kMemDirector);
        AtomicStack::Destroy(pool);
    }
}

HandleNode* PlayableGraphManager::TakeHandleNode(int kind, void* target)
{
    // The pool stores the address of m_PoolLink and the cast turns it back into the node, so
    // m_PoolLink must stay the first member of HandleNode.
    HandleNode* node = reinterpret_cast<HandleNode*>(m_HandlePools[kind]->Pop());
    if (node == nullptr)
        node = NuvroNew<HandleNode>(kMemDirector);
    node->m_Target = target;
    return node;
}

void PlayableGraphManager::ReleaseHandleNode(int kind, HandleNode* node)
{
    if (node == nullptr)
        return;
    // Makes old handles stale before the node can be reused: a node handed out at version 2
    // returns to the pool at 4, and a handle still carrying 2 no longer matches its next user.
    node->m_Version += 2;
    node->m_Target = nullptr;
    m_HandlePools[kind]->Push(&node->m_PoolLink);
}

HPlayableGraph PlayableGraphManager::CreateGraph(const char* name)
{
    PlayableGraph* graph = NuvroNew<PlayableGraph>(kMemDirector, name);
    // A new graph starts stopped and is not scheduled until a play command has been processed.
    m_Stopped.push_back(graph->m_ListNode);
    return graph->GetHandle();
}

// Cuts off the users' handles at once but leaves the deletion to ProcessCommands, which first runs
// the destroy notification pass. A handle that no longer resolves is ignored.
void PlayableGraphManager::DestroyGraph(HPlayableGraph handle)
{
    PlayableGraph* graph = handle.Resolve();
    if (graph == nullptr)
        return;
    graph->ReleaseResolver();
    HandleNode* node = handle.m_Node;
    // Commands posted earlier carry the old version, so a play still waiting in the queue is
    // skipped once the destruction has been asked for.
    node->m_Version += 2;
    // The target has to be set for the destroy command itself, since ProcessCommands skips a node
    // whose target is null.
    node->m_Target = graph;
    PostCommand(*graph, kGraphCommandDestroy);
}

void PlayableGraphManager::PostCommand(PlayableGraph& graph, GraphCommandKind kind)
{
    const HPlayableGraph handle = graph.GetHandle();
    AtomicNode* command = NuvroNew<AtomicNode>(kMemTempJobAlloc);
    command->m_Next = nullptr;
    // Node and version are stored instead of the graph pointer, so ProcessCommands can tell
    // whether the graph still exists before touching it.
    command->SetData(0, handle.m_Node);
    command->SetData(1, reinterpret_cast<void*>(uintptr_t(handle.m_Version)));
    command->SetData(2, reinterpret_cast<void*>(uintptr_t(kind)));
    m_Commands->Push(command);
    m_PostedCommands.fetch_add(1, std::memory_order_relaxed);
}

void PlayableGraphManager::ProcessCommands()
{
    // A notification pass may lead back here. The nested call returns at once, and what it wanted
    // processed is picked up by the next pass of the outer loop.
    if (m_ProcessingCommands)
        return;
    m_ProcessingCommands = true;
    bool scheduleChanged = false;
    struct Command
    {
        HandleNode* node;
        uint32_t version;
        GraphCommandKind kind;
    };
    dynamic_array<Command> commands(kMemTempAlloc);
    for (int pass = 0; pass < kMaxCommandPasses; ++pass)
    {
        AtomicNode* chain = m_Commands->PopAll();
        if (chain == nullptr)
            break;
        commands.clear();
        while (chain != nullptr)
        {
            AtomicNode* next = chain->Next();
            commands.push_back(Command{static_cast<HandleNode*>(chain->GetData(0)), uint32_t(uintptr_t(chain->GetData(1))),
                                       GraphCommandKind(uintptr_t(chain->GetData(2)))});
            // The whole chain is copied and freed before any command runs; commands posted
            // meanwhile form a new chain for the next pass.
            NuvroDelete(chain, kMemTempJobAlloc);
            chain = next;
        }
        // The chain holds the newest first: run from its end, in posting order.
        for (size_t i = commands.size(); i-- > 0;)
        {
            const Command& command = commands[i];
            // The low bit of the handle's version is ignored: 5 matches a node at 4, while 2 does
            // not and the command is dropped.
            if (command.node == nullptr || command.node->m_Version != (command.version & ~1u) || command.node->m_Target == nullptr)
                continue;
            PlayableGraph& graph = *static_cast<PlayableGraph*>(command.node->m_Target);
            graph.IncrementFrameCounter();
            switch (command.kind)
            {
                case kGraphCommandPlay:
                    graph.m_ListNode.RemoveFromList();
                    RunNotificationPass(graph, kPlayableEvaluationGraphStart);
                    // Counted again after the start pass, so that the graph's next preparation
                    // does not share that pass's frame count.
                    graph.IncrementFrameCounter();
                    m_Playing.push_back(graph.m_ListNode);
                    scheduleChanged = true;
                    break;
                case kGraphCommandStop:
                    graph.m_ListNode.RemoveFromList();
                    RunNotificationPass(graph, kPlayableEvaluationGraphStop);
                    graph.DeliverNotifications();
                    m_Stopped.push_back(graph.m_ListNode);
                    scheduleChanged = true;
                    break;
                case kGraphCommandDestroy:
                    graph.m_ListNode.RemoveFromList();
                    RunNotificationPass(graph, kPlayableEvaluationGraphDestroy);
                    graph.DeliverNotifications();
                    DestroyGraphObject(&graph);
                    scheduleChanged = true;
                    break;
                case kGraphCommandRecheckJobSafety:
                {
                    const bool before = graph.IsJobSafe();
                    graph.ComputeJobSafety();
                    // Job safety decides between jobList and mainList, so a rebuild is needed only
                    // when the answer has changed.
                    scheduleChanged = scheduleChanged || graph.IsJobSafe() != before;
                    break;
                }
                case kGraphCommandClearJobSafety:
                    graph.SetFlag(kGraphJobSafe, false);
                    scheduleChanged = true;
                    break;
                case kGraphCommandFlushDestroyed:
                    graph.FlushDestroyedPlayables();
                    break;
            }
        }
    }
    // The phases hold raw graph and output pointers, some of which may now be deleted, so the
    // rebuild must come before any phase runs. One rebuild serves all passes.
    if (scheduleChanged)
        RebuildSchedule();
    m_ProcessingCommands = false;
}

void PlayableGraphManager::RunNotificationPass(PlayableGraph& graph, PlayableEvaluationType type)
{
    graph.PrepareFrame(type, 0, 0, false, 0.0);
}

void PlayableGraphManager::DestroyGraphObject(PlayableGraph* graph)
{
    // Handles held by the graph's users were invalidated when the destruction was asked.
    NuvroDelete(graph, kMemDirector);
}

void PlayableGraphManager::RebuildSchedule()
{
    for (Phase& phase : m_Phases)
    {
        phase.jobList.clear();
        phase.mainList.clear();
        phase.processors.clear();
    }
    dynamic_array<OutputProcessor> processors(kMemTempAlloc);
    for (ListNode<PlayableGraph>* node = m_Playing.first(); node != nullptr && node != m_Playing.end(); node = node->GetNext())
    {
        PlayableGraph& graph = *node->GetData();
        ScheduleEntry entry;
        entry.graph = &graph;
        // Each playing graph gets one entry in one phase, which is why the sampling methods
        // advance its frame counter once per sample.
        Phase& phase = m_Phases[graph.GetUpdatePhase()];
        (graph.IsJobSafe() ? phase.jobList : phase.mainList).push_back(entry);
        List<PlayableOutput>& outputs = graph.GetOutputs();
        for (ListNode<PlayableOutput>* outputNode = outputs.first(); outputNode != nullptr && outputNode != outputs.end(); outputNode = outputNode->GetNext())
        {
            processors.clear();
            outputNode->GetData()->GetProcessors(processors);
            for (const OutputProcessor& processor : processors)
            {
                // The phase indexes m_Phases, so a value out of range must be skipped; a null
                // function could not be called later.
                if (processor.updatePhase < 0 || processor.updatePhase >= kDirectorPhaseCount || processor.function == nullptr)
                    continue;
                dynamic_array<ProcessorEntry>& entries = m_Phases[processor.updatePhase].processors;
                ProcessorEntry* found = nullptr;
                for (ProcessorEntry& candidate : entries)
                {
                    if (candidate.function == processor.function)
                    {
                        found = &candidate;
                        break;
                    }
                }
                if (found == nullptr)
                {
                    found = &entries.emplace_back();
                    found->function = processor.function;
                }
                // Outputs are grouped by function: two graphs whose outputs name the same function
                // and phase give one entry with two outputs, and the function is called once for
                // both. That phase may differ from the one the graph is prepared in.
                found->outputs.push_back(outputNode->GetData());
            }
        }
    }
}

double PlayableGraphManager::GraphDeltaTime(const DirectorFrameTime& record, DirectorUpdateMode mode)
{
    switch (mode)
    {
        case kDirectorUpdateDSPClock: return record.clockDelta;
        case kDirectorUpdateGameTime: return record.gameDelta;
        case kDirectorUpdateUnscaledGameTime: return record.unscaledDelta;
        // Any other mode does not advance by itself.
        default: return 0.0;
    }
}

uint64_t PlayableGraphManager::GraphClockPosition(const DirectorFrameTime& record, DirectorUpdateMode mode)
{
    return mode == kDirectorUpdateDSPClock ? record.clockPosition : record.gameClockPosition;
}

void PlayableGraphManager::SampleFrameTime()
{
    m_ConnectionPools.PreGrow();
    const DirectorTimeSample sample = m_TimeSource != nullptr ? m_TimeSource() : DirectorTimeSample();
    m_FrameTime.timeScale = sample.timeScale;
    m_FrameTime.gameDelta = sample.deltaTime;
    m_FrameTime.unscaledDelta = sample.unscaledDeltaTime;
    // Runs after the scale and deltas are stored, as it works on the same record.
    UpdateDirectorClock(m_FrameTime, m_AudioClock);
    if (m_ZeroDeltaPending)
    {
        // Must follow the sampling above, which would overwrite the zeros. It holds for one frame,
        // and clockDelta is left alone.
        m_FrameTime.gameDelta = 0;
        m_FrameTime.unscaledDelta = 0;
        m_ZeroDeltaPending = false;
    }
    for (int phase = kDirectorPhaseUpdate; phase < kDirectorPhaseCount; ++phase)
    {
        for (ScheduleEntry& entry : m_Phases[phase].jobList)
            entry.graph->IncrementFrameCounter();
        for (ScheduleEntry& entry : m_Phases[phase].mainList)
            entry.graph->IncrementFrameCounter();
    }
}

void PlayableGraphManager::SampleFixedTime()
{
    const DirectorTimeSample sample = m_TimeSource != nullptr ? m_TimeSource() : DirectorTimeSample();
    m_FixedTime.timeScale = sample.timeScale;
    // The game delta of this record is the fixed step, not the frame's delta.
    m_FixedTime.gameDelta = sample.fixedDeltaTime;
    m_FixedTime.unscaledDelta = sample.unscaledDeltaTime;
    for (int phase = kDirectorPhaseFixedUpdate; phase <= kDirectorPhaseFixedUpdatePostPhysics; ++phase)
    {
        for (ScheduleEntry& entry : m_Phases[phase].jobList)
            entry.graph->IncrementFrameCounter();
        for (ScheduleEntry& entry : m_Phases[phase].mainList)
            entry.graph->IncrementFrameCounter();
    }
}

void PlayableGraphManager::RunPhase(int phase)
{
    // Commands come first so the phase sees a current schedule. Those posted while it prepares or
    // processes wait for the next ProcessCommands call.
    ProcessCommands();
    PrepareUpdatePhase(phase);
    ProcessUpdatePhase(phase);
}

void PlayableGraphManager::PrepareUpdatePhase(int phaseIndex)
{
    Phase& phase = m_Phases[phaseIndex];
    // Relies on the enum placing the fixed-step phases before all others.
    const DirectorFrameTime& record = phaseIndex <= kDirectorPhaseFixedUpdatePostPhysics ? m_FixedTime : m_FrameTime;
    if (!phase.jobList.empty())
    {
        int64_t playables = 0;
        for (ScheduleEntry& entry : phase.jobList)
        {
            entry.time = record;
            playables += entry.graph->GetPlayableCount();
        }
        JobPrepareData data;
        data.entries = phase.jobList.data();
        const uint32_t entryCount = uint32_t(phase.jobList.size());
        // One run per worker that can run beside this thread and one for this thread, as far
        // as the graphs and playables go.
        uint32_t jobs = std::min({GetJobQueueConcurrentWorkerCount() + 1, kMaxPrepareJobs, entryCount});
        // With 7 workers, 5 graphs and 10000 playables, the limit is 5 and 10000 / 4000 gives 2
        // jobs. Below 4000 the quotient is 0 and is raised to 1, so the calling thread does it
        // all. The list is not empty here, so the upper limit is at least 1.
        jobs = uint32_t(std::clamp<int64_t>(playables / kMinPlayablesPerJob, 1, jobs));
        const uint32_t runs = SplitIntoRuns(data, entryCount, playables, jobs);
        if (runs > 1)
        {
            // One job for each run but one; this thread claims runs beside them before it
            // waits, and the wait runs whatever job no worker has taken yet.
            data.runs = runs;
            JobFence fence;
            ScheduleJobForEach(fence, &PrepareClaimedRuns, &data, runs - 1, nullptr);
            PrepareClaimedRuns(&data, 0);
            // Needed before data goes out of scope and before the outputs of these graphs are
            // rebound below.
            fence.Sync();
        }
        else
        {
            // The graphs are still prepared with inJob true, although this thread does the work.
            PrepareGraphRun(&data, 0);
        }
    }
    for (ScheduleEntry& entry : phase.mainList)
    {
        entry.time = record;
        PrepareScheduledGraph(entry, false);
    }
    // Rebinding waits until both lists are prepared and runs on the calling thread, ahead of the
    // phase's processors.
    for (ScheduleEntry& entry : phase.jobList)
        entry.graph->RebindPendingOutputs();
    for (ScheduleEntry& entry : phase.mainList)
        entry.graph->RebindPendingOutputs();
}

void PlayableGraphManager::ProcessUpdatePhase(int phaseIndex)
{
    for (ProcessorEntry& entry : m_Phases[phaseIndex].processors)
        entry.function(entry.outputs, phaseIndex);
}

void PlayableGraphManager::Evaluate(HPlayableGraph handle, double deltaTime)
{
    PlayableGraph* graph = handle.Resolve();
    if (graph == nullptr)
        return;
    // Evaluates at once, with the caller's delta but the clock position of the frame record, even
    // when called during a fixed step.
    graph->Evaluate(GraphClockPosition(m_FrameTime, graph->GetTimeUpdateMode()), m_FrameTime.sampleRate, deltaTime);
}

void PlayableGraphManager::QueueDeferredEvaluation(HPlayableGraph handle)
{
    if (PlayableGraph* graph = handle.Resolve())
    {
        graph->SetFlag(kGraphDeferredEvaluation, true);
        m_DeferredEvaluations.push_back(handle);
    }
}

void PlayableGraphManager::QueueNotificationDelivery(HPlayableGraph handle)
{
    if (handle.IsValid())
        m_NotificationDeliveries.push_back(handle);
}

void PlayableGraphManager::DeferredEvaluate()
{
    dynamic_array<HPlayableGraph> queue(kMemDirector);
    // Swapped out so that evaluations queued during the loop go to the member array and wait for
    // the next call instead of changing the array being walked.
    queue.swap(m_DeferredEvaluations);
    for (const HPlayableGraph& handle : queue)
    {
        PlayableGraph* graph = handle.Resolve();
        // The flag is tested again because it may have been cleared since the handle was queued.
        if (graph != nullptr && graph->HasFlag(kGraphDeferredEvaluation))
            Evaluate(handle, 0.0);
    }
    ProcessCommands();
    // Emptied first, or the swap would put the evaluated handles into the delivery queue. Swapping
    // only now includes deliveries queued by the evaluations and commands above.
    queue.clear();
    queue.swap(m_NotificationDeliveries);
    for (const HPlayableGraph& handle : queue)
    {
        if (PlayableGraph* graph = handle.Resolve())
            graph->DeliverNotifications();
    }
    ProcessCommands();
    // The swaps left the members with other storage, so the room for 10 handles is asked for
    // again.
    m_DeferredEvaluations.reserve(10);
    m_NotificationDeliveries.reserve(10);
}

// Tells the playables of playing graphs, not of stopped ones, and does so even when the state is
// unchanged.
void PlayableGraphManager::SetPaused(bool paused)
{
    m_Paused = paused;
    for (ListNode<PlayableGraph>* node = m_Playing.first(); node != nullptr && node != m_Playing.end(); node = node->GetNext())
    {
        List<Playable>& playables = node->GetData()->GetPlayables();
        for (ListNode<Playable>* playable = playables.first(); playable != nullptr && playable != playables.end(); playable = playable->GetNext())
            playable->GetData()->OnPlayerPause(paused);
    }
    if (!paused)
    {
        m_FrameTime.Reset();
        m_FixedTime.Reset();
    }
}

void PlayableGraphManager::ResetTimeForNextFrame()
{
    m_FrameTime.Reset();
    m_FixedTime.Reset();
    // The reset alone would not last, since the next SampleFrameTime stores fresh deltas; this
    // flag makes it zero them.
    m_ZeroDeltaPending = true;
}

bool PlayableGraphManager::CanRenderImage() const
{
    // Without an installed query, rendering is allowed.
    return m_RenderStateQuery == nullptr || m_RenderStateQuery();
}
