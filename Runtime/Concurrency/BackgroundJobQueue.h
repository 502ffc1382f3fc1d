#pragma once
// The background job queue: 16 low-priority workers for long jobs, and a list of
// jobs that must run on the main thread, drained once per frame by
// "EarlyUpdate/ExecuteMainThreadJobs".

#include "Runtime/Concurrency/JobQueue.h"

class BackgroundJobQueue
{
public:
    static constexpr uint32_t kWorkerCount = 16;

    explicit BackgroundJobQueue(uint32_t workerCount = kWorkerCount);
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    JobFence ScheduleJob(JobFunc function, void* userData, JobFence dependsOn = JobFence(), int priority = kJobPriorityQueued);
    bool IsJobComplete(const JobFence& fence) const;
    void WaitForJob(const JobFence& fence);
    // Any thread; the job runs at the next ExecuteMainThreadJobs.
    void ScheduleMainThreadJob(JobFunc function, void* userData);
    // Main thread only.
    void ExecuteMainThreadJobs();

    JobQueue& GetQueue() { return *m_Queue; }
    void Shutdown() { m_Queue->Shutdown(2); }

private:
    JobQueue* m_Queue;
    AtomicQueue* m_MainThreadJobs;
    AtomicStack* m_FreeNodes;
};

void CreateBackgroundJobQueue(uint32_t workerCount = BackgroundJobQueue::kWorkerCount);
void DestroyBackgroundJobQueue();
// Null when none was created.
BackgroundJobQueue* GetBackgroundJobQueue();
