#pragma once
// The single worker the analytics dispatch runs on: jobs run one at a time, in the order
// they were scheduled. A queue made without a worker (tests) is a plain list that runs
// nothing by itself: RunPendingJobs runs its jobs on the calling thread, in order, also
// those scheduled meanwhile from other threads.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

#include "Runtime/Concurrency/JobQueue.h"

namespace NuvroEngine::Analytics
{
class CloudJobQueue
{
public:
    explicit CloudJobQueue(uint32_t workerCount = 1) : m_WorkerCount(workerCount) {}
    ~CloudJobQueue() { Destroy(); }
    CloudJobQueue(const CloudJobQueue&) = delete;
    CloudJobQueue& operator=(const CloudJobQueue&) = delete;

    // False when the queue exists.
    bool Create();
    // False without a queue; else every queued job runs, then the worker ends.
    bool Destroy();
    // Nothing happens without a queue; always true.
    bool Schedule(JobFunc function, void* userData);
    bool Exists() const { return m_Exists.load(); }
    bool HasWorker() const { return m_WorkerCount != 0; }
    // Without a worker: runs the queued jobs here until none is left; true when any ran.
    bool RunPendingJobs();

private:
    uint32_t m_WorkerCount;
    std::atomic<bool> m_Exists{false};
    JobQueue* m_Queue = nullptr;
    std::mutex m_ListMutex;
    std::deque<std::pair<JobFunc, void*>> m_List;
};
} // namespace NuvroEngine::Analytics
