#pragma once
// The job queue: small units of work run on a fixed set of worker threads.
//
// Jobs are scheduled in groups. A group may wait for one other group (a combining
// group waits for several, one per job) and is handed to its scheduler as a JobFence.
// A group's state is one 128-bit pair {chain, version} changed only by compare-and-swap
// or exchange. A group created at version v moves through
//   {its own jobs, v}       created, not kicked
//   {waiter chain, v + 1}   kicked: its jobs are ready or wait for the dependency; the
//                           chain holds what to release when it completes
//   {null, v + 2}           done
// and a recycled group keeps counting upward, so the fence {group, v + 2} is complete
// exactly when the version is neither v nor v + 1. Fence versions are kept in 64 bits,
// the width of the group's own counter, so a fence never reads a later use of its
// group as its own.
//
// Waiting always helps by running ready jobs; only the main thread blocks, on a
// semaphore of its own that the completing job signals. Of an iterated group's jobs the
// waiters take the first and the workers the last (a worker that kicks a queued group
// with nothing to wait for runs its first itself), so that a group run again gives each
// thread about the same iterations as before. New jobs wake sleeping workers
// only while fewer are awake than the processors the process may run on leave beside the
// scheduling thread: with more workers than that, a further worker would only take
// turns on a processor with a thread that has work, and each turn costs both of them.
// A worker that runs out of work on the processor the main thread last waited on sleeps
// at once instead of first watching the queues, which would keep that processor from
// the main thread. Workers of a queue whose jobs do not block leave that processor: they
// would otherwise take turns with the main thread on it whenever the system wakes them
// there, which it mostly does on a loaded machine.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/AtomicContainers.h"
#include "Runtime/Concurrency/Semaphore.h"

class Thread;
struct JobGroup;
struct JobNode;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, uint32_t index);

struct JobFence
{
    JobGroup* group = nullptr;
    uint64_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
    bool operator==(const JobFence& other) const = default;

    void Clear()
    {
        group = nullptr;
        version = 0;
    }
    // Waits on the worker queue, then clears the fence.
    void Sync();
    // Waits on the worker queue without clearing.
    void Wait() const;
};

enum JobPriority : int
{
    kJobPriorityQueued = 0,  // the group goes to the group queue, kicked by a worker
    kJobPriorityReady = 1,   // the jobs go straight onto the ready stack
};

class alignas(64) JobQueue
{
public:
    static constexpr uint32_t kMaxWorkers = 128;
    static constexpr uint32_t kSchedulerReference = 0x80000000u;
    // A queue whose jobs may wait on one another outside fences (long jobs waiting on
    // requests they queued there) may wake every worker, whatever the processors.
    static constexpr uint32_t kFlagJobsMayBlock = 1u << 2;

    JobQueue(uint32_t workerCount, size_t tempAllocatorSize, int firstProcessor, uint32_t flags, const char* groupName, const char* threadName);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // A group of jobCount jobs waiting for `dependency` (empty or the queue's
    // noDependency fence for none). Fill its jobs with SetJob before scheduling.
    JobGroup* CreateJobGroup(uint32_t jobCount, JobFence dependency);
    // A group of `iterations` jobs, job i calling function(userData, i).
    JobGroup* CreateForEachGroup(JobForEachFunc function, void* userData, uint32_t iterations, JobFence dependency);
    void SetJob(JobGroup* group, uint32_t jobIndex, JobFunc function, void* userData);
    void SetForEachJob(JobGroup* group, uint32_t jobIndex, JobForEachFunc function, void* userData);
    void SetCompletion(JobGroup* group, JobFunc function, void* userData);

    // Empty fence for a group without jobs (the group is recycled).
    JobFence ScheduleGroup(JobGroup* group, int priority);
    // Schedules groups linked by LinkGroups(first .. last) in one step; the groups
    // were created with the scheduler's reference (CreateOwnedJobGroup).
    void ScheduleGroups(JobGroup* firstGroup, JobGroup* lastGroup);
    // The fence of a group that ScheduleGroups will schedule later; the group stays
    // alive until then.
    JobFence PrepareBatchedGroup(JobGroup* group);
    static void LinkGroups(JobGroup* previous, JobGroup* next);

    JobFence ScheduleJob(JobFunc function, void* userData, JobFence dependency, int priority);
    JobFence ScheduleJobForEach(JobForEachFunc function, void* userData, uint32_t iterations, JobFunc completionFunction, JobFence dependency, int priority);
    JobFence ScheduleDependencyGroup(JobFunc completionFunction, void* userData, const JobFence* fences, uint32_t count);

    void WaitForGroup(JobGroup* group, uint64_t version);
    bool IsGroupComplete(JobGroup* group, uint64_t version) const;
    bool ExecuteOneJob();
    bool KickOneQueuedGroup();

    void SetWorkerPriority(int priority);
    // 1 stops the workers after their current job; 2 drains the queues first, every queued
    // job and completion running on the workers or, for what they leave (all of it without
    // workers), on the calling thread.
    void Shutdown(int mode);

    uint32_t GetWorkerCount() const { return m_WorkerCount; }
    JobFence GetNoDependency() const { return m_NoDependency; }
    const Thread* GetWorker(uint32_t index) const;
    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetPendingJobCount() const { return m_PendingJobCount.load(std::memory_order_relaxed); }
    int32_t GetActiveWorkerCount() const { return m_ActiveWorkerCount.load(std::memory_order_acquire); }
    // Most workers awake at once when the scheduler decides whom to wake: the processors
    // this process may run on when the queue is made, less one for the scheduling thread,
    // at least one and at most the workers; all the workers with kFlagJobsMayBlock.
    uint32_t GetAwakeWorkerLimit() const { return m_AwakeWorkerLimit; }
    // Workers that can run jobs beside the calling thread: the awake limit, at most the
    // workers (none once the queue stops, which keeps its limit).
    uint32_t GetConcurrentWorkerCount() const { return m_AwakeWorkerLimit < m_WorkerCount ? m_AwakeWorkerLimit : m_WorkerCount; }
    // Workers asleep on the wake semaphore, or committed to sleep there.
    int32_t GetSleepingWorkerCount() const
    {
        const int32_t count = m_WakeSemaphore.GetCount();
        return count < 0 ? -count : 0;
    }

private:
    static void* WorkerMain(void* queue);
    void WorkerLoop();

    // A group whose job i calls `function` with `userData` and carries flags | i (a job
    // without the index flag ignores the index); jobs that take their index lie as one
    // node that stands for all of them.
    JobGroup* CreateGroup(uint32_t jobCount, JobFence dependency, void* function, void* userData, uint32_t flags);
    bool IsRealDependency(const JobFence& fence) const { return fence.group != nullptr && fence.group != m_NoDependency.group; }
    int Kick(JobGroup* group, JobNode* chain, uint64_t version, uint32_t release, bool runInline);
    void AddGroupJobsAsDependents(JobGroup* group, JobNode* chain);
    void AddDependents(JobNode* first, JobNode* last, JobFence fence);
    // Runs the first `count` jobs that `node` stands for.
    void RunJobs(JobGroup* group, JobNode* node, uint32_t count);
    // Runs `count` jobs of one group that nodes linked from `first` stand for; `decrement`
    // is their share of the group's count (a kick's also holds the scheduler's
    // reference). 1 when they finished the group.
    int ExecuteJobs(JobNode* first, uint32_t count, uint32_t decrement);
    // Takes `decrement` off the group's count, calls the completion when it is due and
    // asked for, and ends the group when nothing is left: then 1, with the chain of what
    // waited for it in `waiters`.
    int FinishJobs(JobGroup* group, uint64_t doneVersion, uint32_t decrement, bool runCompletion, JobNode*& waiters);
    // Runs up to maxJobs ready jobs of one group; false when none was ready. fromBack takes
    // the last iterations of an iterated group instead of the first.
    bool ExecuteReadyJobs(uint32_t maxJobs, bool fromBack);
    void DiscardJobs(JobNode* chain);
    void ResolveDependency(JobFence fence);
    void ReleaseWaiters(JobNode* chain);
    void PushReady(JobNode* first, JobNode* last, uint32_t count);
    void DropSchedulerReference(JobGroup* group);
    void RecycleGroup(JobGroup* group);
    void WakeWorkers(uint32_t jobCount);
    void ReleaseSleepingWorkers(int32_t signals);
    // Counts the calling worker awake again when fewer than the limit are.
    bool ClaimAwakePlace();
    bool HasQueuedWork() const;

    // Fields that every scheduling step reads share a line; each counter that schedulers
    // and workers write has a line of its own, so that a write does not take the read
    // fields away from the other threads.
    AtomicStack* m_ReadyJobs;
    AtomicQueue* m_GroupQueue;
    JobFence m_NoDependency;
    uint32_t m_WorkerCount;
    uint32_t m_AwakeWorkerLimit;
    Thread* m_Workers;
    std::atomic<int> m_QuitMode{0};
    uint32_t m_Flags;
    int32_t m_IdleLoops;
    alignas(64) std::atomic<int32_t> m_PendingJobCount{0};
    alignas(64) CountingSemaphore m_WakeSemaphore;
    // Written by workers as they go idle and come back.
    alignas(64) std::atomic<int32_t> m_ActiveWorkerCount{0};
    std::atomic<int32_t> m_WatchingWorkerCount{0};
    // Workers not asleep on the wake semaphore: running jobs, watching, about to sleep, or
    // released and not yet running again.
    std::atomic<int32_t> m_AwakeWorkerCount{0};
    // The processor the main thread last waited for a group on (-1 before it has), written
    // by the main thread only when it changes.
    alignas(64) std::atomic<int32_t> m_MainThreadProcessor{-1};
};

// The process's worker queue. workerCount -1 means the processor count minus one; the
// count is clamped to 1 .. 128.
JobQueue* CreateJobSystem(const char* groupName, const char* threadName, int workerCount);
void DestroyJobSystem();
JobQueue& GetJobQueue();
bool JobSystemExists();
// Whether work the caller would split into jobs is better done on the calling thread:
// without a job system, or on one processor, where a worker could only take the processor
// from the thread that waits for the work and keep it watching the queues afterwards.
bool ScheduledWorkRunsInPlace();
uint32_t CalculateJobWorkerCount(int requested, int processorCount);

// The loops an idle worker of a queue created from now on spins without finding a job
// before it sleeps: 10 without a query; the engine installs one that reads its boot option
// "max-num-loops-no-job-before-going-idle" (null restores the 10).
typedef int32_t (*JobQueueIdleLoopsQuery)();
void SetJobQueueIdleLoopsQuery(JobQueueIdleLoopsQuery query);

// Tests set the worker count the engine start uses (-1 restores the processor rule).
void SetJobWorkerCountOverride(int workerCount);
int GetJobWorkerCountOverride();
