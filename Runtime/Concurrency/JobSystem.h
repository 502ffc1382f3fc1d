#pragma once
// What engine modules call to run work on the job queue: start and stop of the job
// system, scheduling functions that keep one JobFence per caller, the batch
// dispatcher, index-range helpers and the background queue.

#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

class BackgroundJobQueue;

// Option bit: no default dependency on the queue's "no dependency" fence. The other
// bits are the priority passed to JobQueue::ScheduleGroup.
inline constexpr int kJobOptionNoDefaultDependency = 2;

void InitJobSystem();
void ShutdownJobSystem();
void CleanupJobSystem();
// Where the jobs that workers hand to the main thread run once per frame: the player
// loop installs how its slot for them is set, which InitJobSystem fills and
// CleanupJobSystem empties (null: nobody runs them per frame).
typedef void (*MainThreadJobsSlotSetter)(void (*execute)());
void SetMainThreadJobsSlotSetter(MainThreadJobsSlotSetter setter);

void SyncFences(const JobFence* fences, uint32_t count);
bool IsFenceDone(const JobFence& fence);
class JobBatchDispatcher;
void CombineFences(JobFence& result, JobBatchDispatcher* dispatcher, const JobFence* fences, uint32_t count);

struct JobArrayEntry
{
    JobFunc function;
    void* userData;
};

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int options = 0);
void ScheduleJob(JobFunc function, void* userData, int options = 0);
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, int options = 0);
void ScheduleJobArray(JobFence& fence, const JobArrayEntry* jobs, uint32_t count, const JobFence& dependsOn, int options = 0);
void ScheduleJobArray(JobFence& fence, const JobArrayEntry* jobs, uint32_t count, int options = 0);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t iterations, JobFunc completionFunction, int options = 0);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t iterations, JobFunc completionFunction, const JobFence& dependsOn, int options = 0);
uint32_t GetJobQueueThreadCount();
// Workers that can run jobs at the same time as the thread that schedules them: the worker
// queue's JobQueue::GetConcurrentWorkerCount (its awake limit, at most the workers); 0
// without a job system or once it stops. Work cut into one share per thread is cut by
// this count: on a process with fewer processors than workers, a share per worker would
// only wait for a processor and add its hand-off.
uint32_t GetJobQueueConcurrentWorkerCount();
bool ExecuteOneQueuedJob();

// Collects one-job and iterated groups and hands them to the queue in batches.
// Belongs to one thread at a time.
class JobBatchDispatcher
{
public:
    static constexpr int kNeverHandOver = -1;
    static constexpr int kWorkerCountBatch = -2;

    JobBatchDispatcher(int options = 0, int batchSize = kWorkerCountBatch);
    ~JobBatchDispatcher();
    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn = JobFence());
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t iterations, JobFunc completionFunction, const JobFence& dependsOn = JobFence());
    void Flush();

    int GetBatchSize() const { return m_BatchSize; }
    int GetPendingJobs() const { return m_PendingJobs; }

private:
    void Append(JobGroup* group, JobFence& fence, int jobs);

    JobGroup* m_FirstGroup = nullptr;
    JobGroup* m_LastGroup = nullptr;
    JobFence m_DefaultDependency;
    int m_BatchSize;
    int m_PendingJobs = 0;
};

JobBatchDispatcher* GetGlobalJobBatchDispatcher();

// One job's share of an index range.
struct JobRange
{
    int64_t start;
    int64_t count;
    int64_t total;  // number of ranges
};

// minIndicesPerJob and jobCount must be at least 1. CalculateJobCount and
// CalculateJobCountLimitedToWorkers count every worker, since some callers' results
// follow their ranges (messages sent range by range); a caller whose results do not
// passes GetJobQueueConcurrentWorkerCount to the forms that take the workers.
int CalculateJobCount(int items, int minIndicesPerJob);
int CalculateJobCountForWorkers(int items, int minIndicesPerJob, int workers);
// At most one job per worker and at least one job, also for no items or no workers.
int CalculateJobCountLimitedToWorkers(int items, int minIndicesPerJob);
int CalculateJobCountLimitedToWorkers(int items, int minIndicesPerJob, int workers);
int ConfigureBlockRanges(JobRange* ranges, int items, int jobCount);
int ConfigureBlockRangesWithMinIndicesPerJob(JobRange* ranges, int items, int minIndicesPerJob);

struct BlockRange
{
    int64_t offset;  // within its run
    int64_t count;
};
struct BlockedRangeBlock
{
    int firstRange;
    int rangeCount;
};
// Runs of items cut into blocks of at most blockCapacity items.
struct BlockedRanges
{
    explicit BlockedRanges(int capacity) : blockCapacity(capacity) {}
    int blockCapacity;
    int currentBlockItems = 0;
    int runId = 0;
    dynamic_array<BlockedRangeBlock> blocks{kMemTempJobAlloc};
    dynamic_array<BlockRange> ranges{kMemTempJobAlloc};
    dynamic_array<int> runIds{kMemTempJobAlloc};
};
// Appends one run of `items` items; returns the index of its first range and the
// number of ranges added through outAdded.
int AppendBlockedRanges(BlockedRanges& state, int items, int& outAdded);
// The end (start + count) of the last range with items; 0 when all are empty.
int64_t RangesEnd(const JobRange* ranges, int n);
// Takes the last index of the last range above `floor` that has items; -1 when none.
int64_t TakeLastIndexAbove(JobRange* ranges, int n, int floor);

// Logs the message of an exception raised inside a compiled job. The job then ends by
// returning to its caller; compiled jobs check JobAbortRequested after the call.
extern "C" void velkor_abort(const char* exceptionType, const char* message);
bool JobAbortRequested();
void ClearJobAbortRequest();
