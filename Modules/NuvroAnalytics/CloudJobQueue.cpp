/*
 * Runs scheduled jobs on a JobQueue worker or, when m_Queue is null, from a list guarded by a
 * mutex. Create has to come before Schedule, which drops the job while no queue exists.
 */
#include "Modules/NuvroAnalytics/CloudJobQueue.h"

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Memory/MemoryManager.h"

namespace NuvroEngine::Analytics
{
bool CloudJobQueue::Create()
{
    if (m_Exists.load())
        return false;
    if (m_WorkerCount != 0)
    {
        m_Queue = NuvroNew<JobQueue>(kMemCloudService, m_WorkerCount, static_cast<size_t>(32768), -1, 0u, "CloudJob", "Worker");
        m_Queue->SetWorkerPriority(kBelowNormalPriority);
    }
    // Set last, so that a Schedule call that sees the flag also finds m_Queue already filled in.
    m_Exists.store(true);
    return true;
}

bool CloudJobQueue::Destroy()
{
    if (!m_Exists.load())
        return false;
    // The flag is still set here, so jobs scheduled by the jobs being drained are accepted and run
    // too.
    if (m_Queue == nullptr)
        RunPendingJobs();
    m_Exists.store(false);
    if (JobQueue* queue = m_Queue)
    {
        m_Queue = nullptr;
        // The worker runs every job still queued, then ends.
        queue->Shutdown(2);
        NuvroDelete(queue, kMemCloudService);
    }
    return true;
}

bool CloudJobQueue::Schedule(JobFunc function, void* userData)
{
    if (!m_Exists.load())
        return true;
    if (m_Queue != nullptr)
        m_Queue->ScheduleJob(function, userData, m_Queue->GetNoDependency(), kJobPriorityQueued);
    else
    {
        std::lock_guard<std::mutex> lock(m_ListMutex);
        m_List.emplace_back(function, userData);
    }
    return true;
}

bool CloudJobQueue::RunPendingJobs()
{
    if (m_Queue != nullptr)
        return false;
    bool ran = false;
    for (;;)
    {
        std::pair<JobFunc, void*> job;
        {
            std::lock_guard<std::mutex> lock(m_ListMutex);
            if (m_List.empty())
                return ran;
            job = m_List.front();
            m_List.pop_front();
        }
        // Runs outside the lock: a job may call Schedule, which takes the same non-recursive
        // mutex.
        job.first(job.second);
        ran = true;
    }
}
} // namespace NuvroEngine::Analytics
