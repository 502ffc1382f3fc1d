/*
 * Turns calls from engine modules into groups on the job queue and tracks each caller's work
 * through a JobFence. The scheduling functions first finish whatever the caller's fence still
 * holds, then choose a dependency, split the option bits from the priority and store the new
 * fence. A batch dispatcher instead links groups into a list and hands them over together, sharing
 * one instance between start and cleanup. The remaining helpers cut item counts into index ranges
 * and keep a per-thread abort flag for compiled jobs. InitJobSystem must come before scheduling,
 * and ShutdownJobSystem before CleanupJobSystem.
 */
#include "Runtime/Concurrency/JobSystem.h"

#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Owned here: created by InitJobSystem, deleted by CleanupJobSystem, and null outside that span.
JobBatchDispatcher* s_GlobalDispatcher = nullptr;
MainThreadJobsSlotSetter s_MainThreadJobsSlot = nullptr;
// Per thread, so an abort in one job is not seen by jobs running on other threads.
thread_local bool t_JobAbortRequested = false;

JobFence DefaultDependency(int options)
{
    return (options & kJobOptionNoDefaultDependency) != 0 ? JobFence() : GetJobQueue().GetNoDependency();
}

// Strips the dependency bit so that it never reaches the queue as part of a priority: options 3
// gives priority 1.
int PriorityOf(int options)
{
    return options & ~kJobOptionNoDefaultDependency;
}

// An output fence can track only one piece of work, so earlier work is waited for before the fence
// is overwritten. An empty fence costs nothing.
void SyncOutput(JobFence& fence)
{
    if (!fence.IsEmpty())
        fence.Sync();
}

void ExecuteBackgroundMainThreadJobs()
{
    if (BackgroundJobQueue* background = GetBackgroundJobQueue())
        background->ExecuteMainThreadJobs();
}
}

// Only stores the setter. InitJobSystem is what calls it, so it has to be installed before then
// for the per-frame slot to be filled.
void SetMainThreadJobsSlotSetter(MainThreadJobsSlotSetter setter) { s_MainThreadJobsSlot = setter; }

void JobFence::Sync()
{
    Wait();
    // Clearing after the wait lets the fence be reused without waiting for the same group again.
    Clear();
}

void JobFence::Wait() const
{
    if (group != nullptr)
        GetJobQueue().WaitForGroup(group, version);
}

void InitJobSystem()
{
    if (!IsTaggedPointerCompareExchangeLockFree())
        ErrorString("This processor has no 16-byte compare-and-swap: the job system's lock-free queues cannot run on it.");
    CreateJobSystem("Job", "Worker", -1);
    CreateBackgroundJobQueue();
    // Must follow CreateJobSystem, because the dispatcher's constructor fetches its default
    // dependency from the queue. With kNeverHandOver, groups stay pending until someone calls
    // Flush. A dispatcher that already exists is kept.
    if (s_GlobalDispatcher == nullptr)
        s_GlobalDispatcher = NuvroNew<JobBatchDispatcher>(kMemJobScheduler, 0, JobBatchDispatcher::kNeverHandOver);
    // Jobs that workers hand to the main thread run once per frame.
    if (s_MainThreadJobsSlot != nullptr)
        s_MainThreadJobsSlot(&ExecuteBackgroundMainThreadJobs);
}

void ShutdownJobSystem()
{
    // Groups still pending in the batch must reach the queue before it shuts down.
    if (s_GlobalDispatcher != nullptr)
        s_GlobalDispatcher->Flush();
    if (JobSystemExists())
        GetJobQueue().Shutdown(1);
    if (BackgroundJobQueue* background = GetBackgroundJobQueue())
        background->Shutdown();
}

void CleanupJobSystem()
{
    // Empty the slot first, so the player loop no longer calls into the background queue that is
    // destroyed below.
    if (s_MainThreadJobsSlot != nullptr)
        s_MainThreadJobsSlot(nullptr);
    // The dispatcher's destructor flushes to the job queue, so it has to go before
    // DestroyJobSystem.
    NuvroDelete(s_GlobalDispatcher, kMemJobScheduler);
    s_GlobalDispatcher = nullptr;
    DestroyBackgroundJobQueue();
    DestroyJobSystem();
}

JobBatchDispatcher* GetGlobalJobBatchDispatcher()
{
    return s_GlobalDispatcher;
}

void SyncFences(const JobFence* fences, uint32_t count)
{
    if (count == 0)
        return;
    // One group without a function depends on the whole array, so a single wait covers it. The
    // caller's fences are const and stay as they were.
    JobFence combined = GetJobQueue().ScheduleDependencyGroup(nullptr, nullptr, fences, count);
    combined.Sync();
}

// Polls without waiting or clearing; an empty fence counts as done.
bool IsFenceDone(const JobFence& fence)
{
    return fence.IsEmpty() || GetJobQueue().IsGroupComplete(fence.group, fence.version);
}

// Overwrites result without waiting for what it held, unlike the scheduling functions. No fences
// give an empty result.
void CombineFences(JobFence& result, JobBatchDispatcher* dispatcher, const JobFence* fences, uint32_t count)
{
    if (count == 0)
    {
        result.Clear();
        return;
    }
    bool allEqual = true;
    for (uint32_t i = 1; i < count && allEqual; ++i)
        allEqual = fences[i] == fences[0];
    // A single fence, or copies of the same one, needs no combining group, and the dispatcher's
    // batch is then left pending.
    if (allEqual)
    {
        result = fences[0];
        return;
    }
    // The combining group may wait for groups still in the batch.
    if (dispatcher != nullptr)
        dispatcher->Flush();
    result = GetJobQueue().ScheduleDependencyGroup(nullptr, nullptr, fences, count);
}

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int options)
{
    SyncOutput(fence);
    fence = GetJobQueue().ScheduleJob(function, userData, DefaultDependency(options), PriorityOf(options));
}

// The queue's fence is dropped, so the caller has no way to wait for this job.
void ScheduleJob(JobFunc function, void* userData, int options)
{
    GetJobQueue().ScheduleJob(function, userData, DefaultDependency(options), PriorityOf(options));
}

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, int options)
{
    SyncOutput(fence);
    // Read after the sync on purpose: if dependsOn is the same object as fence, that work has
    // finished and been cleared, so the default dependency applies.
    JobFence dependency = dependsOn.IsEmpty() ? DefaultDependency(options) : dependsOn;
    fence = GetJobQueue().ScheduleJob(function, userData, dependency, PriorityOf(options));
}

void ScheduleJobArray(JobFence& fence, const JobArrayEntry* jobs, uint32_t count, const JobFence& dependsOn, int options)
{
    SyncOutput(fence);
    // With no entries, the fence stays empty and dependsOn is not waited for.
    if (count == 0)
        return;
    JobQueue& queue = GetJobQueue();
    JobFence dependency = dependsOn.IsEmpty() ? DefaultDependency(options) : dependsOn;
    JobGroup* group = queue.CreateJobGroup(count, dependency);
    for (uint32_t i = 0; i < count; ++i)
        queue.SetJob(group, i, jobs[i].function, jobs[i].userData);
    fence = queue.ScheduleGroup(group, PriorityOf(options));
}

void ScheduleJobArray(JobFence& fence, const JobArrayEntry* jobs, uint32_t count, int options)
{
    ScheduleJobArray(fence, jobs, count, JobFence(), options);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t iterations, JobFunc completionFunction, int options)
{
    ScheduleJobForEachDepends(fence, function, userData, iterations, completionFunction, JobFence(), options);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t iterations, JobFunc completionFunction, const JobFence& dependsOn, int options)
{
    SyncOutput(fence);
    JobFence dependency = dependsOn.IsEmpty() ? DefaultDependency(options) : dependsOn;
    fence = GetJobQueue().ScheduleJobForEach(function, userData, iterations, completionFunction, dependency, PriorityOf(options));
}

uint32_t GetJobQueueThreadCount()
{
    return JobSystemExists() ? GetJobQueue().GetWorkerCount() : 0;
}

uint32_t GetJobQueueConcurrentWorkerCount()
{
    if (!JobSystemExists())
        return 0;
    return GetJobQueue().GetConcurrentWorkerCount();
}

// Tries to run a job and turns to kicking a queued group only if that fails, so true means
// progress was made, not necessarily that a job ran.
bool ExecuteOneQueuedJob()
{
    if (!JobSystemExists())
        return false;
    JobQueue& queue = GetJobQueue();
    return queue.ExecuteOneJob() || queue.KickOneQueuedGroup();
}

JobBatchDispatcher::JobBatchDispatcher(int options, int batchSize)
    : m_DefaultDependency(DefaultDependency(options)), m_BatchSize(batchSize)
{
    if (m_BatchSize == kWorkerCountBatch)
    {
        int workers = static_cast<int>(GetJobQueue().GetWorkerCount());
        // Without workers the batch size is 1, so each appended group is handed over at once.
        m_BatchSize = workers > 0 ? workers : 1;
    }
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    Flush();
}

// The fence is stored before a possible Flush, so the caller holds it even while the group is
// still pending. Jobs count iterations, not groups: with a batch size of 4, one group of 10
// iterations triggers the hand-over immediately.
void JobBatchDispatcher::Append(JobGroup* group, JobFence& fence, int jobs)
{
    JobFence scheduled = GetJobQueue().PrepareBatchedGroup(group);
    if (m_LastGroup == nullptr)
        m_FirstGroup = group;
    else
        JobQueue::LinkGroups(m_LastGroup, group);
    m_LastGroup = group;
    fence = scheduled;
    m_PendingJobs += jobs;
    if (m_BatchSize != kNeverHandOver && m_PendingJobs >= m_BatchSize)
        Flush();
}

void JobBatchDispatcher::ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn)
{
    SyncOutput(fence);
    JobQueue& queue = GetJobQueue();
    JobGroup* group = queue.CreateJobGroup(1, dependsOn.IsEmpty() ? m_DefaultDependency : dependsOn);
    queue.SetJob(group, 0, function, userData);
    Append(group, fence, 1);
}

void JobBatchDispatcher::ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t iterations, JobFunc completionFunction, const JobFence& dependsOn)
{
    SyncOutput(fence);
    // No group is made for zero iterations, so the completion function does not run and the fence
    // stays empty.
    if (iterations == 0)
        return;
    JobQueue& queue = GetJobQueue();
    JobGroup* group = queue.CreateForEachGroup(function, userData, iterations, dependsOn.IsEmpty() ? m_DefaultDependency : dependsOn);
    queue.SetCompletion(group, completionFunction, userData);
    Append(group, fence, static_cast<int>(iterations));
}

void JobBatchDispatcher::Flush()
{
    if (m_FirstGroup != nullptr && m_PendingJobs > 0)
        GetJobQueue().ScheduleGroups(m_FirstGroup, m_LastGroup);
    // Resetting the list makes the dispatcher reusable and a second Flush harmless.
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_PendingJobs = 0;
}

// Takes the smallest of the jobs the items can fill, twice the workers plus two, and 16. With 100
// items, at least 10 per job and 8 workers, that is min(10, 18, 16) = 10; with 1000 items it is
// 16.
int CalculateJobCountForWorkers(int items, int minIndicesPerJob, int workers)
{
    if (workers <= 0)
        return 1;
    // Rounds up, in 64 bits so that adding to a large item count cannot overflow.
    int byItems = static_cast<int>((static_cast<int64_t>(items) + minIndicesPerJob - 1) / minIndicesPerJob);
    int count = 2 * workers + 2;
    if (byItems < count)
        count = byItems;
    if (count > 16)
        count = 16;
    return count;
}

int CalculateJobCount(int items, int minIndicesPerJob)
{
    return CalculateJobCountForWorkers(items, minIndicesPerJob, static_cast<int>(GetJobQueueThreadCount()));
}

int CalculateJobCountLimitedToWorkers(int items, int minIndicesPerJob)
{
    return CalculateJobCountLimitedToWorkers(items, minIndicesPerJob, static_cast<int>(GetJobQueueThreadCount()));
}

int CalculateJobCountLimitedToWorkers(int items, int minIndicesPerJob, int workers)
{
    int count = CalculateJobCountForWorkers(items, minIndicesPerJob, workers);
    if (count > workers)
        count = workers;
    // No items or no workers would leave 0 here, so the result is raised to 1.
    return count < 1 ? 1 : count;
}

// Rounding the share up can use fewer ranges than jobs: 5 items for 4 jobs give shares of 2 and
// three ranges, (0,2), (2,2) and (4,1). The return value is the number written, never above
// jobCount, so ranges needs room for jobCount entries.
int ConfigureBlockRanges(JobRange* ranges, int items, int jobCount)
{
    Assert(jobCount >= 1);
    if (items <= 0)
        return 0;
    int64_t per = (static_cast<int64_t>(items) + jobCount - 1) / jobCount;
    int n = static_cast<int>((items + per - 1) / per);
    for (int i = 0; i < n; ++i)
    {
        int64_t start = i * per;
        int64_t count = items - start < per ? items - start : per;
        ranges[i] = JobRange{start, count, n};
    }
    return n;
}

int ConfigureBlockRangesWithMinIndicesPerJob(JobRange* ranges, int items, int minIndicesPerJob)
{
    return ConfigureBlockRanges(ranges, items, CalculateJobCount(items, minIndicesPerJob));
}

// A run first fills the space left in the current block, then opens new ones. With capacity 8, a
// run of 5 followed by a run of 6 puts ranges (0,5) and (0,3) in the first block and (3,3) in a
// second; the second call returns 1 and adds 2. The capacity must be positive for the loop to
// advance.
int AppendBlockedRanges(BlockedRanges& state, int items, int& outAdded)
{
    int first = static_cast<int>(state.ranges.size());
    int offset = 0;
    while (offset < items)
    {
        if (state.blocks.empty() || state.currentBlockItems >= state.blockCapacity)
        {
            state.blocks.push_back(BlockedRangeBlock{static_cast<int>(state.ranges.size()), 0});
            state.currentBlockItems = 0;
        }
        int room = state.blockCapacity - state.currentBlockItems;
        int piece = items - offset < room ? items - offset : room;
        state.ranges.push_back(BlockRange{offset, piece});
        state.runIds.push_back(state.runId);
        state.blocks.back().rangeCount += 1;
        state.currentBlockItems += piece;
        offset += piece;
    }
    // Advances even for an empty run, so run ids match the order of calls.
    state.runId += 1;
    outAdded = static_cast<int>(state.ranges.size()) - first;
    return first;
}

int64_t RangesEnd(const JobRange* ranges, int n)
{
    for (int i = n - 1; i >= 0; --i)
    {
        if (ranges[i].count != 0)
            return ranges[i].start + ranges[i].count;
    }
    return 0;
}

// Shrinks the range from its end: start 6 with count 3 becomes count 2 and yields index 8. The
// floor itself is excluded, so -1 searches the whole array. Ranges are changed without locking, so
// callers must not share them between threads unguarded.
int64_t TakeLastIndexAbove(JobRange* ranges, int n, int floor)
{
    for (int i = n - 1; i > floor; --i)
    {
        if (ranges[i].count != 0)
        {
            ranges[i].count -= 1;
            return ranges[i].start + ranges[i].count;
        }
    }
    return -1;
}

// Returns normally instead of unwinding, so the flag is the job's only sign to stop. It is set on
// the calling thread and remains until ClearJobAbortRequest runs there; otherwise a later job on
// that thread would see it too.
extern "C" void velkor_abort(const char* exceptionType, const char* message)
{
    core::string text = FormatString(
        "%s: %s\nThis Exception was thrown from a job compiled with Velkor, which has limited exception support. Turn off velkor (Jobs -> Enable Velkor Compiler) to inspect full exceptions & stacktraces.",
        exceptionType != nullptr ? exceptionType : "", message != nullptr ? message : "");
    LogRecord record{};
    // Points into text, which therefore has to outlive the LogMessage call.
    record.message = text.c_str();
    record.file = "";
    record.line = -1;
    record.mode = 0x460100;
    record.exceptionType = exceptionType != nullptr ? exceptionType : "";
    LogMessage(record);
    t_JobAbortRequested = true;
}

bool JobAbortRequested()
{
    return t_JobAbortRequested;
}

void ClearJobAbortRequest()
{
    t_JobAbortRequested = false;
}
