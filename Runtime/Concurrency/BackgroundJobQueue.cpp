#include "Runtime/Concurrency/BackgroundJobQueue.h"

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
BackgroundJobQueue* s_BackgroundQueue = nullptr;

}

BackgroundJobQueue::BackgroundJobQueue(uint32_t workerCount)
{
    // Long jobs here wait on requests they queue on this same queue (a clip opened from the
    // web waits on the request's steps), so every worker stays wakeable.
    m_Queue = NuvroNew<JobQueue>(kMemJobScheduler, workerCount, static_cast<size_t>(32768), -1, 3u | JobQueue::kFlagJobsMayBlock, "Background Job", "Worker");
    m_Queue->SetWorkerPriority(kLowestPriority);
    m_MainThreadJobs = AtomicQueue::Create(kMemThread);
    m_FreeNodes = AtomicStack::Create(kMemThread);
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    m_Queue->Shutdown(2);
    NuvroDelete(m_Queue, kMemJobScheduler);
    // Main-thread jobs still queued are dropped.
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
        m_FreeNodes->Push(node);
    while (AtomicNode* node = m_FreeNodes->Pop())
        AtomicQueue::FreeNode(node, kMemThread);
    AtomicQueue::Destroy(m_MainThreadJobs, kMemThread);
    AtomicStack::Destroy(m_FreeNodes);
}

JobFence BackgroundJobQueue::ScheduleJob(JobFunc function, void* userData, JobFence dependsOn, int priority)
{
    return m_Queue->ScheduleJob(function, userData, dependsOn.IsEmpty() ? m_Queue->GetNoDependency() : dependsOn, priority);
}

bool BackgroundJobQueue::IsJobComplete(const JobFence& fence) const
{
    return fence.IsEmpty() || m_Queue->IsGroupComplete(fence.group, fence.version);
}

void BackgroundJobQueue::WaitForJob(const JobFence& fence)
{
    m_Queue->WaitForGroup(fence.group, fence.version);
}

void BackgroundJobQueue::ScheduleMainThreadJob(JobFunc function, void* userData)
{
    AtomicNode* node = m_FreeNodes->Pop();
    if (node == nullptr)
        node = AtomicQueue::AllocateNode(kMemThread);
    // The job travels in the node's payload words, which the queue carries over to the
    // node it hands back.
    node->SetData(0, reinterpret_cast<void*>(function));
    node->SetData(1, userData);
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
    {
        JobFunc function = reinterpret_cast<JobFunc>(node->GetData(0));
        void* userData = node->GetData(1);
        m_FreeNodes->Push(node);
        function(userData);
    }
}

void CreateBackgroundJobQueue(uint32_t workerCount)
{
    if (s_BackgroundQueue == nullptr)
        s_BackgroundQueue = NuvroNew<BackgroundJobQueue>(kMemThread, workerCount);
}

void DestroyBackgroundJobQueue()
{
    NuvroDelete(s_BackgroundQueue, kMemThread);
    s_BackgroundQueue = nullptr;
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return s_BackgroundQueue;
}
