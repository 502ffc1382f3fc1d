#include "Runtime/Concurrency/JobQueue.h"

#include <new>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/CompositeFormat.h"
#include "Runtime/Utilities/SystemInformation.h"

// Most jobs of one group, each a node of its own, that a thread takes off the ready stack
// at once, and most iterations it takes at once from a node that stands for several.
constexpr uint32_t kMaxRunLength = 16;
constexpr uint32_t kMaxIterationsTaken = 64;

// A job or a wake-up request. Payload words: function, user data, owning group.
constexpr int kGroupWord = 2;
struct JobNode : AtomicNode
{
    // Bit 31: the job's dependency is entry `index` of its group's dependency array;
    // bit 29: the function takes the index; bits 0-28: the index.
    std::atomic<uint32_t> flags{0};
    // The number of jobs the node stands for: the iterations of an iterated group lie on
    // the ready stack as one node, iterations index .. index + jobs - 1, and a thread
    // takes some of them by putting a node for the rest in its place.
    std::atomic<uint32_t> jobs{1};

    uint32_t Flags() const { return flags.load(std::memory_order_relaxed); }
    uint32_t Jobs() const { return jobs.load(std::memory_order_relaxed); }
    void* Function() const { return GetData(0); }
    void* UserData() const { return GetData(1); }
    JobGroup* Group() const { return static_cast<JobGroup*>(GetData(kGroupWord)); }
    JobNode* NextJob() const { return static_cast<JobNode*>(Next()); }
};

struct alignas(16) JobGroup
{
    AtomicTaggedPointer state;  // {chain, version}
    std::atomic<uint32_t> jobCount{0};
    JobNode* lastJob = nullptr;
    JobFunc completionFunction = nullptr;
    void* completionUserData = nullptr;
    AtomicNode* allocNode = nullptr;
    JobFence* dependencies = nullptr;
    uint32_t dependencyCount = 0;
    JobFence dependency;
    const void* creator = nullptr;  // the creating thread's node cache
};

namespace
{
constexpr uint32_t kFlagIndexedDependency = 1u << 31;
constexpr uint32_t kFlagWithIndex = 1u << 29;
constexpr uint32_t kIndexMask = (1u << 29) - 1;
constexpr uint32_t kCountMask = 0x7fffffffu;
constexpr uint32_t kMaxJobs = 0xffffffffu;

constexpr int32_t kDefaultIdleLoops = 10;
JobQueueIdleLoopsQuery s_IdleLoopsQuery = nullptr;
// Pauses an idle worker spends watching for a wake before it sleeps (tens of microseconds).
constexpr int kWakePolls = 2000;
// Pauses a blocking waiter spends watching its group before it sleeps: the job it waits
// for is most often already running on a worker and ends within microseconds, so the
// sleep and its wake-up would cost both threads a system call for nothing.
constexpr int kWaitPolls = 2000;
// Pauses any other waiter spends before it yields its processor (a few microseconds): a
// yield lets another program on the core run for a time slice, but the awaited job may
// also be waiting for this very core.
constexpr int kYieldPolls = 64;

// The free lists are shared by every queue of the process and live while a queue does.
struct FreeLists
{
    AtomicStack* jobNodes = nullptr;
    AtomicStack* groupNodes = nullptr;
    int users = 0;
    SpinLock lock;
};
FreeLists s_FreeLists;

void FreeJobNodes(AtomicNode* node)
{
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        FreeLabeled(node, kMemThread);
        node = next;
    }
}

void FreeGroupNodes(AtomicNode* node)
{
    while (node != nullptr)
    {
        AtomicNode* next = node->Next();
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        group->~JobGroup();
        FreeLabeled(group, kMemThread);
        AtomicQueue::FreeNode(node, kMemThread);
        node = next;
    }
}

// Each thread keeps free job nodes of its own, so that taking and giving back a job's
// node is a plain list operation; the shared list only sees whole chains. A group comes
// back to the cache of the thread that created it, one at a time, so that a thread that
// schedules and waits for one job after another reuses its group without touching the
// shared list; every other recycled group goes to the shared list, where it is the next
// one that any thread creates. A cache may outlive the shared lists (a thread that
// scheduled jobs on a queue that is gone): its nodes stay valid memory, serve the next
// queue, and are freed when the thread ends.
struct JobNodeCache
{
    // Nodes given back beyond this many go to the shared list, all at once.
    static constexpr uint32_t kCapacity = 64;

    AtomicNode* first = nullptr;
    AtomicNode* last = nullptr;
    uint32_t count = 0;
    AtomicNode* group = nullptr;  // allocation node of the kept group

    // Null when both this cache and the shared list are empty.
    AtomicNode* Take()
    {
        if (first == nullptr && !Refill())
            return nullptr;
        AtomicNode* node = first;
        first = node->Next();
        if (--count == 0)
            last = nullptr;
        return node;
    }

    // Takes back a chain of `length` nodes linked from chainFirst to chainLast: only the
    // last one's link is written, so that the lines of the others stay as they were read
    // (shared with the thread that wrote them, which finds them in its cache again).
    void Give(AtomicNode* chainFirst, AtomicNode* chainLast, uint32_t length)
    {
        chainLast->SetNext(first);
        if (first == nullptr)
            last = chainLast;
        first = chainFirst;
        count += length;
        if (count > kCapacity)
            MoveToSharedList();
    }

    // Takes the whole shared list: a large group then needs one swap for all its nodes.
    bool Refill()
    {
        AtomicNode* chain = s_FreeLists.jobNodes->PopAll();
        if (chain == nullptr)
            return false;
        first = last = chain;
        count = 1;
        while (AtomicNode* next = last->Next())
        {
            last = next;
            ++count;
        }
        return true;
    }

    void MoveToSharedList()
    {
        s_FreeLists.jobNodes->PushAll(first, last);
        first = last = nullptr;
        count = 0;
    }

    // Hands the nodes to the shared list, or frees them when no queue is left.
    void Flush()
    {
        if (first == nullptr && group == nullptr)
            return;
        SpinLock::AutoLock guard(s_FreeLists.lock);
        if (s_FreeLists.users > 0)
        {
            if (first != nullptr)
                MoveToSharedList();
            if (group != nullptr)
                s_FreeLists.groupNodes->Push(group);
        }
        else
        {
            FreeJobNodes(first);
            FreeGroupNodes(group);
            first = last = nullptr;
            count = 0;
        }
        group = nullptr;
    }

    ~JobNodeCache() { Flush(); }
};
thread_local JobNodeCache t_JobNodeCache;

void AcquireFreeLists()
{
    SpinLock::AutoLock guard(s_FreeLists.lock);
    if (s_FreeLists.users++ == 0)
    {
        s_FreeLists.jobNodes = AtomicStack::Create(kMemThread);
        s_FreeLists.groupNodes = AtomicStack::Create(kMemThread);
    }
}

void ReleaseFreeLists()
{
    // The releasing thread's own nodes go with the list, so that a process that ends its
    // last queue gives back what the queues took.
    t_JobNodeCache.Flush();
    SpinLock::AutoLock guard(s_FreeLists.lock);
    if (--s_FreeLists.users != 0)
        return;
    FreeJobNodes(s_FreeLists.jobNodes->PopAll());
    FreeGroupNodes(s_FreeLists.groupNodes->PopAll());
    AtomicStack::Destroy(s_FreeLists.jobNodes);
    AtomicStack::Destroy(s_FreeLists.groupNodes);
    s_FreeLists.jobNodes = nullptr;
    s_FreeLists.groupNodes = nullptr;
}

JobNode* TakeJobNode(void* function, void* userData, JobGroup* group, uint32_t flags, uint32_t jobs = 1)
{
    AtomicNode* node = t_JobNodeCache.Take();
    if (node == nullptr)
    {
        void* memory = AllocateLabeled(sizeof(JobNode), kMemThread, 16, __FILE__, __LINE__);
        node = new (memory) JobNode();
    }
    JobNode* job = static_cast<JobNode*>(node);
    job->SetNext(nullptr);
    job->SetData(0, function);
    job->SetData(1, userData);
    job->SetData(kGroupWord, group);
    job->flags.store(flags, std::memory_order_relaxed);
    job->jobs.store(jobs, std::memory_order_relaxed);
    return job;
}

void RecycleJobNode(JobNode* node)
{
    t_JobNodeCache.Give(node, node, 1);
}

// Fills `rest` with the jobs of `node` other than `taken` of them: those after its first
// `taken`, or with takenFromBack those before its last `taken`.
void SetRest(JobNode* rest, const JobNode* node, uint32_t taken, bool takenFromBack = false)
{
    rest->SetData(0, node->Function());
    rest->SetData(1, node->UserData());
    rest->SetData(kGroupWord, node->Group());
    rest->flags.store(node->Flags() + (takenFromBack ? 0 : taken), std::memory_order_relaxed);
    rest->jobs.store(node->Jobs() - taken, std::memory_order_relaxed);
    rest->SetNext(node->Next());
}

uint32_t CountJobs(const JobNode* chain)
{
    uint32_t count = 0;
    for (; chain != nullptr; chain = chain->NextJob())
        count += chain->Jobs();
    return count;
}

// Wake-up nodes carry this marker as their function and the waiting thread's semaphore.
void WakeUpMarker(void*)
{
}

// A wake-up request signals its thread's semaphore and goes back to the node cache.
bool WakeIfWakeUp(JobNode* node)
{
    if (node->Function() != reinterpret_cast<void*>(&WakeUpMarker))
        return false;
    Semaphore* semaphore = static_cast<Semaphore*>(node->UserData());
    RecycleJobNode(node);
    semaphore->Signal();
    return true;
}

struct ThreadWakeSemaphore
{
    Semaphore* semaphore = nullptr;
    ~ThreadWakeSemaphore() { NuvroDelete(semaphore, kMemThread); }
};
thread_local ThreadWakeSemaphore t_WakeSemaphore;

Semaphore& GetThreadWakeSemaphore()
{
    if (t_WakeSemaphore.semaphore == nullptr)
        t_WakeSemaphore.semaphore = NuvroNew<Semaphore>(kMemThread);
    return *t_WakeSemaphore.semaphore;
}

uint64_t VersionOf(const JobGroup* group)
{
    return group->state.LoadTag();
}

// A thread's share of `left` jobs: at most a part that leaves every thread more than as
// much, at least one job, and at most `most` and maxJobs.
uint32_t ShareOf(uint32_t left, uint32_t threads, uint32_t most, uint32_t maxJobs)
{
    uint32_t share = left / (2 * threads);
    share = share < most ? (share > 0 ? share : 1) : most;
    return share < maxJobs ? share : maxJobs;
}

// Where the run of ready jobs that a thread takes from the top of the ready stack ends:
// jobs of the top's group only (none of them can then be what another waits for), at most
// maxJobs, and at most a share of what is left that leaves every thread more than as
// much, so that the shares shrink towards the end and the threads finish together.
// Taking, counting and settling a run costs what one job did. A top that stands for
// several jobs, of which a share is always fewer than all, leaves `rest` in its place
// (taken from the node cache when null), filled with the others (usedRest); fromBack
// takes the top's last jobs instead of its first. The top may have been popped and reused
// meanwhile (the pop's swap then fails): its group is then any group, or none.
AtomicNode* FindRunEnd(JobNode* top, uint32_t threads, uint32_t maxJobs, bool fromBack, JobNode*& rest, bool& usedRest, uint32_t& count)
{
    count = 1;
    usedRest = false;
    const JobGroup* group = top->Group();
    if (group == nullptr)
        return top->Next();
    uint32_t jobs = top->Jobs();
    if (jobs > 1)
    {
        count = ShareOf(jobs, threads, kMaxIterationsTaken, maxJobs);
        if (rest == nullptr)
            rest = TakeJobNode(nullptr, nullptr, nullptr, 0);
        SetRest(rest, top, count, fromBack);
        usedRest = true;
        return rest;
    }
    AtomicNode* next = top->Next();
    auto sameGroup = [group](const AtomicNode* node) { return node != nullptr && static_cast<const JobNode*>(node)->Group() == group && static_cast<const JobNode*>(node)->Jobs() == 1; };
    if (maxJobs == 1 || !sameGroup(next))
        return next;
    const uint32_t limit = ShareOf(group->jobCount.load(std::memory_order_relaxed) & kCountMask, threads, kMaxRunLength, maxJobs);
    while (count < limit && sameGroup(next))
    {
        next = next->Next();
        ++count;
    }
    return next;
}

JobQueue* s_JobQueue = nullptr;
int s_WorkerCountOverride = -1;
}

void SetJobQueueIdleLoopsQuery(JobQueueIdleLoopsQuery query) { s_IdleLoopsQuery = query; }

namespace
{
uint32_t AwakeWorkerLimit(uint32_t workerCount, uint32_t flags)
{
    if ((flags & JobQueue::kFlagJobsMayBlock) != 0)
        return workerCount;
    const int processors = systeminfo::GetProcessorCount();
    const uint32_t besideScheduler = processors > 1 ? static_cast<uint32_t>(processors - 1) : 1u;
    return workerCount < besideScheduler ? workerCount : besideScheduler;
}
}

JobQueue::JobQueue(uint32_t workerCount, size_t tempAllocatorSize, int firstProcessor, uint32_t flags, const char* groupName, const char* threadName)
    : m_WorkerCount(workerCount), m_AwakeWorkerLimit(AwakeWorkerLimit(workerCount, flags)), m_Flags(flags), m_IdleLoops(s_IdleLoopsQuery != nullptr ? s_IdleLoopsQuery() : kDefaultIdleLoops), m_WakeSemaphore(0, static_cast<int32_t>(workerCount))
{
    AcquireFreeLists();
    m_ReadyJobs = AtomicStack::Create(kMemThread);
    m_GroupQueue = AtomicQueue::Create(kMemThread);
    JobGroup* sentinel = CreateJobGroup(0, JobFence());
    m_NoDependency = JobFence{sentinel, VersionOf(sentinel) + 2};

    m_Workers = workerCount > 0 ? static_cast<Thread*>(AllocateLabeled(sizeof(Thread) * workerCount, kMemThread, alignof(Thread), __FILE__, __LINE__)) : nullptr;
    static const FormatArgumentEntry kEntries[] = {kFormatCString, kFormatCString, kFormatInt32};
    static const FormatArgumentTable kTable = {3, 0, kEntries};
    for (uint32_t i = 0; i < workerCount; ++i)
    {
        Thread* worker = new (&m_Workers[i]) Thread();
        const uintptr_t slots[] = {FormatSlot(groupName), FormatSlot(threadName), FormatSlot(static_cast<int32_t>(i))};
        core::string name = FormatComposite("{0}.{1} {2}", FormatArgumentList{&kTable, slots});
        worker->SetName(name.c_str());
        worker->SetTempAllocatorSize(tempAllocatorSize);
        int processorMask = firstProcessor < 0 ? -1 : static_cast<int>(1u << ((i + static_cast<uint32_t>(firstProcessor)) % 32));
        worker->Run(&JobQueue::WorkerMain, this, 0, processorMask);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(1);
    ReleaseFreeLists();
}

const Thread* JobQueue::GetWorker(uint32_t index) const
{
    return index < m_WorkerCount && m_Workers != nullptr ? &m_Workers[index] : nullptr;
}

JobGroup* JobQueue::CreateJobGroup(uint32_t jobCount, JobFence dependency)
{
    return CreateGroup(jobCount, dependency, nullptr, nullptr, 0);
}

JobGroup* JobQueue::CreateForEachGroup(JobForEachFunc function, void* userData, uint32_t iterations, JobFence dependency)
{
    return CreateGroup(iterations, dependency, reinterpret_cast<void*>(function), userData, kFlagWithIndex);
}

JobGroup* JobQueue::CreateGroup(uint32_t jobCount, JobFence dependency, void* function, void* userData, uint32_t flags)
{
    AtomicNode* allocNode = t_JobNodeCache.group;
    if (allocNode != nullptr)
        t_JobNodeCache.group = nullptr;
    else
        allocNode = s_FreeLists.groupNodes->Pop();
    JobGroup* group;
    if (allocNode == nullptr)
    {
        allocNode = AtomicQueue::AllocateNode(kMemThread);
        void* memory = AllocateLabeled(sizeof(JobGroup), kMemThread, alignof(JobGroup), __FILE__, __LINE__);
        group = new (memory) JobGroup();
        allocNode->SetData(0, group);
    }
    else
        group = static_cast<JobGroup*>(allocNode->GetData(0));
    group->allocNode = allocNode;
    group->creator = &t_JobNodeCache;
    group->completionFunction = nullptr;
    group->completionUserData = nullptr;
    group->dependencies = nullptr;
    group->dependencyCount = 0;
    group->dependency = dependency;

    JobNode* first = nullptr;
    JobNode* last = nullptr;
    if ((flags & kFlagWithIndex) != 0 && jobCount > 0)
        first = last = TakeJobNode(function, userData, group, flags, jobCount);
    else
    {
        for (uint32_t i = 0; i < jobCount; ++i)
        {
            JobNode* node = TakeJobNode(function, userData, group, flags | (i & kIndexMask));
            if (last == nullptr)
                first = node;
            else
                last->SetNext(node);
            last = node;
        }
    }
    group->lastJob = last;
    group->jobCount.store(jobCount, std::memory_order_relaxed);
    // A recycled group is done and no fence of an earlier use can swap its state any more
    // (their versions are behind), so its jobs go in without a 16-byte swap.
    group->state.StorePointer(first);
    return group;
}

namespace
{
JobNode* JobAt(JobGroup* group, uint32_t index)
{
    JobNode* node = static_cast<JobNode*>(group->state.LoadPointer());
    for (uint32_t i = 0; i < index && node != nullptr; ++i)
        node = node->NextJob();
    return node;
}
}

void JobQueue::SetJob(JobGroup* group, uint32_t jobIndex, JobFunc function, void* userData)
{
    JobNode* node = JobAt(group, jobIndex);
    Assert(node != nullptr);
    if (node == nullptr)
        return;
    node->SetData(0, reinterpret_cast<void*>(function));
    node->SetData(1, userData);
    node->flags.store((node->Flags() & kFlagIndexedDependency) | (jobIndex & kIndexMask), std::memory_order_relaxed);
}

void JobQueue::SetForEachJob(JobGroup* group, uint32_t jobIndex, JobForEachFunc function, void* userData)
{
    JobNode* node = JobAt(group, jobIndex);
    Assert(node != nullptr);
    if (node == nullptr)
        return;
    node->SetData(0, reinterpret_cast<void*>(function));
    node->SetData(1, userData);
    node->flags.store((node->Flags() & kFlagIndexedDependency) | kFlagWithIndex | (jobIndex & kIndexMask), std::memory_order_relaxed);
}

void JobQueue::SetCompletion(JobGroup* group, JobFunc function, void* userData)
{
    // The pending completion counts as one more unfinished job.
    if (group->completionFunction == nullptr && function != nullptr)
        group->jobCount.fetch_add(1, std::memory_order_relaxed);
    group->completionFunction = function;
    group->completionUserData = userData;
}

void JobQueue::WakeWorkers(uint32_t jobCount)
{
    // Workers that are watching the queues find the new jobs without a signal. The caller
    // published the jobs with a sequentially consistent swap (the ready stack's head, or
    // the group queue's tail, which the queue's emptiness test reads), and a watching worker
    // stops watching with a barrier before it looks at the queues a last time and sleeps:
    // either it sees the jobs or this read sees it gone.
    //
    // No more workers are woken than the awake limit leaves room for. A worker counted
    // awake here that is about to sleep stops counting itself with a barrier before its
    // last look at the queues, so it finds the jobs; one that runs a job comes back to the
    // queues when the job ends.
    int32_t watching = m_WatchingWorkerCount.load(std::memory_order_seq_cst);
    int32_t awake = m_AwakeWorkerCount.load(std::memory_order_seq_cst);
    int64_t signals = static_cast<int64_t>(jobCount < m_WorkerCount ? jobCount : m_WorkerCount) - watching;
    const int64_t room = static_cast<int64_t>(m_AwakeWorkerLimit) - awake;
    if (room < signals)
        signals = room;
    // Signals past the maximum would be dropped: a full count needs no second barrier.
    if (signals > 0 && m_WakeSemaphore.GetCount() < m_WakeSemaphore.GetMaximum())
        ReleaseSleepingWorkers(static_cast<int32_t>(signals));
}

void JobQueue::ReleaseSleepingWorkers(int32_t signals)
{
    // A released worker counts as awake from its release on, not from when it first runs
    // again (tens of microseconds later on a loaded machine): a scheduler right behind
    // this one then wakes no other worker in its place. It is counted before it can
    // return from its wait, so that a job it kicks cannot read it as asleep and wake a
    // second worker while the releasing thread is held up between the two steps.
    m_WakeSemaphore.Signal(signals, [this](int released) { m_AwakeWorkerCount.fetch_add(released, std::memory_order_seq_cst); });
}

bool JobQueue::ClaimAwakePlace()
{
    int32_t awake = m_AwakeWorkerCount.load(std::memory_order_seq_cst);
    while (awake < static_cast<int32_t>(m_AwakeWorkerLimit))
    {
        if (m_AwakeWorkerCount.compare_exchange_weak(awake, awake + 1, std::memory_order_seq_cst, std::memory_order_seq_cst))
            return true;
    }
    return false;
}

bool JobQueue::HasQueuedWork() const
{
    return !m_ReadyJobs->IsEmpty() || !m_GroupQueue->IsEmpty();
}

void JobQueue::PushReady(JobNode* first, JobNode* last, uint32_t count)
{
    if (first == nullptr)
        return;
    m_ReadyJobs->PushAll(first, last);
    WakeWorkers(count);
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, int priority)
{
    // Until it is scheduled the group is its creator's alone.
    AtomicTaggedPointerValue state = group->state.LoadHalves();
    uint64_t version = state.tag;
    JobNode* chain = static_cast<JobNode*>(state.pointer);
    if (chain == nullptr)
    {
        RecycleGroup(group);
        return JobFence();
    }
    uint32_t count = group->jobCount.load(std::memory_order_relaxed) & kCountMask;
    uint32_t jobs = count - (group->completionFunction != nullptr ? 1 : 0);
    m_PendingJobCount.fetch_add(static_cast<int32_t>(jobs), std::memory_order_relaxed);

    if (priority == kJobPriorityReady)
    {
        if (group->state.CompareExchange(state, AtomicTaggedPointerValue{nullptr, version + 1}))
            AddGroupJobsAsDependents(group, chain);
    }
    else
    {
        // The group is still its creator's alone: the queue's append publishes the reference.
        group->jobCount.store(group->jobCount.load(std::memory_order_relaxed) + kSchedulerReference, std::memory_order_relaxed);
        m_GroupQueue->Enqueue(group->allocNode);
        WakeWorkers(jobs);
    }
    return JobFence{group, version + 2};
}

JobFence JobQueue::PrepareBatchedGroup(JobGroup* group)
{
    group->jobCount.fetch_add(kSchedulerReference, std::memory_order_relaxed);
    group->allocNode->SetNext(nullptr);
    return JobFence{group, VersionOf(group) + 2};
}

void JobQueue::LinkGroups(JobGroup* previous, JobGroup* next)
{
    previous->allocNode->SetNext(next->allocNode);
}

void JobQueue::ScheduleGroups(JobGroup* firstGroup, JobGroup* lastGroup)
{
    if (firstGroup == nullptr)
        return;
    uint32_t total = 0;
    for (AtomicNode* node = firstGroup->allocNode;; node = node->Next())
    {
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        total += (group->jobCount.load(std::memory_order_relaxed) & kCountMask) - (group->completionFunction != nullptr ? 1 : 0);
        if (group == lastGroup)
            break;
    }
    m_PendingJobCount.fetch_add(static_cast<int32_t>(total), std::memory_order_relaxed);
    m_GroupQueue->EnqueueAll(firstGroup->allocNode, lastGroup->allocNode);
    WakeWorkers(total);
}

JobFence JobQueue::ScheduleJob(JobFunc function, void* userData, JobFence dependency, int priority)
{
    return ScheduleGroup(CreateGroup(1, dependency, reinterpret_cast<void*>(function), userData, 0), priority);
}

JobFence JobQueue::ScheduleJobForEach(JobForEachFunc function, void* userData, uint32_t iterations, JobFunc completionFunction, JobFence dependency, int priority)
{
    JobGroup* group = CreateForEachGroup(function, userData, iterations, dependency);
    if (iterations > 0)
        SetCompletion(group, completionFunction, userData);
    return ScheduleGroup(group, priority);
}

JobFence JobQueue::ScheduleDependencyGroup(JobFunc completionFunction, void* userData, const JobFence* fences, uint32_t count)
{
    JobGroup* group = CreateGroup(count, m_NoDependency, nullptr, nullptr, kFlagIndexedDependency);
    if (count > 0)
    {
        group->dependencies = static_cast<JobFence*>(AllocateLabeled(sizeof(JobFence) * count, kMemTempJobAlloc, alignof(JobFence), __FILE__, __LINE__));
        group->dependencyCount = count;
        for (uint32_t index = 0; index < count; ++index)
            new (&group->dependencies[index]) JobFence(fences[index]);
        SetCompletion(group, completionFunction, userData);
    }
    return ScheduleGroup(group, kJobPriorityReady);
}

bool JobQueue::IsGroupComplete(JobGroup* group, uint64_t version) const
{
    if (group == nullptr || group == m_NoDependency.group)
        return true;
    uint64_t current = VersionOf(group);
    return current != version - 2 && current != version - 1;
}

// Hands the jobs of a group that was just kicked to their dependencies: each job of a
// combining group waits for its own fence, every other group's jobs for the group's.
void JobQueue::AddGroupJobsAsDependents(JobGroup* group, JobNode* chain)
{
    if (group->dependencies != nullptr)
    {
        // Read every field before releasing any job: the group may finish and be
        // recycled as soon as the last one is released.
        JobFence* fences = group->dependencies;
        JobNode* node = chain;
        while (node != nullptr)
        {
            JobNode* next = node->NextJob();
            node->SetNext(nullptr);
            AddDependents(node, node, fences[node->Flags() & kIndexMask]);
            node = next;
        }
        return;
    }
    JobNode* last = group->lastJob;
    JobFence dependency = group->dependency;
    if (IsRealDependency(dependency))
        AddDependents(chain, last, dependency);
    else
        PushReady(chain, last, CountJobs(chain));
}

void JobQueue::AddDependents(JobNode* first, JobNode* last, JobFence fence)
{
    JobGroup* group = fence.group;
    uint64_t f = fence.version;
    while (group != nullptr && group != m_NoDependency.group)
    {
        AtomicTaggedPointerValue state = group->state.Load();
        if (state.tag == f - 2)
        {
            // Not kicked yet: kick it ourselves, our chain becoming its first waiters,
            // then hand its own jobs to what it depends on.
            last->SetNext(nullptr);
            if (!group->state.CompareExchange(state, AtomicTaggedPointerValue{first, f - 1}))
                continue;
            JobNode* jobs = static_cast<JobNode*>(state.pointer);
            if (jobs == nullptr)
                return;
            if (group->dependencies != nullptr)
            {
                AddGroupJobsAsDependents(group, jobs);
                return;
            }
            first = jobs;
            last = group->lastJob;
            fence = group->dependency;
            group = fence.group;
            f = fence.version;
            continue;
        }
        if (state.tag == f - 1)
        {
            for (;;)
            {
                last->SetNext(static_cast<AtomicNode*>(state.pointer));
                if (group->state.CompareExchange(state, AtomicTaggedPointerValue{first, f - 1}))
                    return;
                if (state.tag != f - 1)
                    break;  // completed meanwhile
            }
        }
        break;
    }
    last->SetNext(nullptr);
    PushReady(first, last, CountJobs(first));
}

void JobQueue::RecycleGroup(JobGroup* group)
{
    if (group->dependencies != nullptr)
    {
        FreeLabeled(group->dependencies, kMemTempJobAlloc);
        group->dependencies = nullptr;
        group->dependencyCount = 0;
    }
    group->allocNode->SetNext(nullptr);
    JobNodeCache& cache = t_JobNodeCache;
    if (group->creator == &cache && cache.group == nullptr)
    {
        cache.group = group->allocNode;
        return;
    }
    s_FreeLists.groupNodes->Push(group->allocNode);
}

void JobQueue::DropSchedulerReference(JobGroup* group)
{
    uint32_t remaining = group->jobCount.fetch_add(kSchedulerReference, std::memory_order_acq_rel) + kSchedulerReference;
    if (remaining != 0)
        return;
    // The last job finished; wait until it published the done state.
    while ((VersionOf(group) & 1) != 0)
        Thread::YieldProcessor();
    RecycleGroup(group);
}

int JobQueue::Kick(JobGroup* group, JobNode* chain, uint64_t version, uint32_t release, bool runInline)
{
    AtomicTaggedPointerValue expected{chain, version};
    if (group->state.CompareExchange(expected, AtomicTaggedPointerValue{nullptr, version + 1}))
    {
        if (group->dependencies != nullptr || IsRealDependency(group->dependency))
            AddGroupJobsAsDependents(group, chain);
        else if (runInline)
        {
            int result = 1;
            JobNode* rest = chain->NextJob();
            JobNode* last = group->lastJob;
            if (chain->Jobs() > 1)
            {
                // The first iteration runs here; a node for the others goes before the rest.
                JobNode* others = TakeJobNode(nullptr, nullptr, nullptr, 0);
                SetRest(others, chain, 1);
                if (rest == nullptr)
                    last = others;
                rest = others;
            }
            if (rest != nullptr)
            {
                chain->SetNext(nullptr);
                PushReady(rest, last, CountJobs(rest));
                result = -1;
            }
            int finished = ExecuteJobs(chain, 1, release);
            return rest != nullptr ? result : finished;
        }
        else
            AddGroupJobsAsDependents(group, chain);
    }
    if ((release & kSchedulerReference) != 0)
        DropSchedulerReference(group);
    return 0;
}

void JobQueue::ReleaseWaiters(JobNode* chain)
{
    JobNode* first = nullptr;
    JobNode* last = nullptr;
    uint32_t count = 0;
    while (chain != nullptr)
    {
        JobNode* next = chain->NextJob();
        if (!WakeIfWakeUp(chain))
        {
            chain->SetNext(first);
            if (first == nullptr)
                last = chain;
            first = chain;
            count += chain->Jobs();
        }
        chain = next;
    }
    PushReady(first, last, count);
}

void JobQueue::ResolveDependency(JobFence fence)
{
    JobGroup* group = fence.group;
    AtomicTaggedPointerValue state = group->state.Load();
    if (state.tag == fence.version - 2)
    {
        ErrorString("JobQueue::ResolveDependency should no longer be used. (-2)");
        Kick(group, static_cast<JobNode*>(state.pointer), state.tag, 1, true);
    }
    while (VersionOf(group) == fence.version - 1)
    {
        ErrorString("JobQueue::ResolveDependency should no longer be used. (-1)");
        if (!ExecuteOneJob())
            Thread::YieldProcessor();
    }
}

inline void JobQueue::RunJobs(JobGroup* group, JobNode* node, uint32_t count)
{
    uint32_t flags = node->Flags();
    DebugAssertMsg((flags & kFlagIndexedDependency) == 0 || (flags & kIndexMask) < group->dependencyCount, "a job's dependency index beyond its group's dependencies");
    const JobFence& dependency = (flags & kFlagIndexedDependency) != 0 ? group->dependencies[flags & kIndexMask] : group->dependency;
    if (IsRealDependency(dependency) && !IsGroupComplete(dependency.group, dependency.version))
        ResolveDependency(dependency);

    void* function = node->Function();
    if (function == nullptr)
        return;
    if ((flags & kFlagWithIndex) == 0)
    {
        reinterpret_cast<JobFunc>(function)(node->UserData());
        return;
    }
    void* userData = node->UserData();
    for (uint32_t index = flags & kIndexMask, end = index + count; index != end; ++index)
        reinterpret_cast<JobForEachFunc>(function)(userData, index);
}

int JobQueue::ExecuteJobs(JobNode* first, uint32_t count, uint32_t decrement)
{
    m_PendingJobCount.fetch_sub(static_cast<int32_t>(count), std::memory_order_relaxed);
    JobGroup* group = first->Group();
    uint64_t doneVersion = VersionOf(group) + 1;

    // The jobs of a run are the group's, so none of them can be what another of them
    // waits for: running them one after another and settling the count once is safe.
    JobNode* node = first;
    uint32_t nodes = 1;
    for (uint32_t left = count;;)
    {
        uint32_t jobs = node->Jobs() < left ? node->Jobs() : left;
        // The next job's line is most often in another processor's cache (its scheduler
        // wrote it): fetch it while this one runs.
        JobNode* next = jobs < left ? node->NextJob() : nullptr;
        __builtin_prefetch(next);
        RunJobs(group, node, jobs);
        left -= jobs;
        if (next == nullptr)
        {
            // A node's jobs ran out before the run's count: the rest would never run.
            DebugAssertMsg(left == 0, "a run of jobs ends before its count");
            break;
        }
        node = next;
        ++nodes;
    }
    JobNode* waiters = nullptr;
    int finished = FinishJobs(group, doneVersion, decrement, true, waiters);
    if (finished != 0)
        ReleaseWaiters(waiters);
    // The run is still linked as it was taken.
    t_JobNodeCache.Give(first, node, nodes);
    return finished;
}

inline int JobQueue::FinishJobs(JobGroup* group, uint64_t doneVersion, uint32_t decrement, bool runCompletion, JobNode*& waiters)
{
    // Read before the decrement: once another thread finishes the group it may be reused.
    JobFunc completion = group->completionFunction;
    void* completionUserData = group->completionUserData;
    // A count equal to this share leaves nothing that another thread could still take
    // off (no other job, no completion, no reference held elsewhere): the group is this
    // thread's alone, and a plain store ends it.
    uint32_t remaining;
    if (group->jobCount.load(std::memory_order_acquire) == decrement)
    {
        group->jobCount.store(0, std::memory_order_relaxed);
        remaining = 0;
    }
    else
    {
        const uint32_t before = group->jobCount.fetch_sub(decrement, std::memory_order_acq_rel);
        DebugAssertMsg((before & kCountMask) >= (decrement & kCountMask), "a group finishes more jobs than it has unfinished");
        remaining = before - decrement;
    }
    if (completion != nullptr && (remaining & kCountMask) == 1)
    {
        if (runCompletion)
            completion(completionUserData);
        remaining = group->jobCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    if ((remaining & kCountMask) != 0)
        return 0;

    // Last job of the group. When the scheduler still holds its reference it recycles
    // the group once it sees the done state; otherwise this thread does.
    AtomicTaggedPointerValue old = group->state.LoadHalves();
    while (!group->state.CompareExchange(old, AtomicTaggedPointerValue{nullptr, doneVersion}))
    {
    }
    if (remaining == 0)
        RecycleGroup(group);
    waiters = static_cast<JobNode*>(old.pointer);
    return 1;
}

bool JobQueue::ExecuteOneJob()
{
    return ExecuteReadyJobs(1, false);
}

bool JobQueue::ExecuteReadyJobs(uint32_t maxJobs, bool fromBack)
{
    // The threads that share the jobs: the caller and the workers that can be awake with it.
    // Workers past the awake limit only take turns on the same processors, and counting them
    // would cut each thread's run into more, smaller takes than those threads get alone.
    const uint32_t threads = GetConcurrentWorkerCount() + 1;
    JobNode* rest = nullptr;
    bool usedRest = false;
    uint32_t count = 0;
    JobNode* first = static_cast<JobNode*>(m_ReadyJobs->PopRun(
        [&](AtomicNode* top, uint32_t& taken) { return FindRunEnd(static_cast<JobNode*>(top), threads, maxJobs, fromBack, rest, usedRest, taken); }, count));
    if (rest != nullptr && (!usedRest || first == nullptr))
        RecycleJobNode(rest);
    if (first == nullptr)
        return false;
    if (usedRest && fromBack)
    {
        // The popped node is this thread's now and still counts every job it stood for:
        // it keeps only the last `count`.
        first->flags.store(first->Flags() + (first->Jobs() - count), std::memory_order_relaxed);
        first->jobs.store(count, std::memory_order_relaxed);
    }
    ExecuteJobs(first, count, count);
    return true;
}

bool JobQueue::KickOneQueuedGroup()
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
    group->allocNode = node;
    // Halves suffice: the pointer is read first, so a version still even belongs to the
    // state that holds the group's own jobs, and the kick's swap checks the pair anyway.
    AtomicTaggedPointerValue state = group->state.LoadHalves();
    if (state.pointer != nullptr && (state.tag & 1) == 0)
        Kick(group, static_cast<JobNode*>(state.pointer), state.tag, kSchedulerReference | 1, true);
    else
        DropSchedulerReference(group);
    return true;
}

void JobQueue::WaitForGroup(JobGroup* group, uint64_t version)
{
    if (group == nullptr || group == m_NoDependency.group)
        return;
    if (VersionOf(group) == version - 2)
    {
        // A queued group is most often at the head of the group queue: kicking the queue
        // in order reaches it and also drops the queue's reference, so the group is
        // recycled here instead of waiting for a worker to dequeue it.
        while (VersionOf(group) == version - 2 && KickOneQueuedGroup())
        {
        }
        AtomicTaggedPointerValue state = group->state.LoadHalves();
        if (state.tag == version - 2)
        {
            if (Kick(group, static_cast<JobNode*>(state.pointer), state.tag, 1, true) == 1)
                return;
        }
    }
    bool mainThread = CurrentThreadIsMainThread();
    if (mainThread)
    {
        const int32_t processor = Thread::GetCurrentProcessor();
        if (m_MainThreadProcessor.load(std::memory_order_relaxed) != processor)
            m_MainThreadProcessor.store(processor, std::memory_order_relaxed);
    }
    int polls = 0;
    while (VersionOf(group) == version - 1)
    {
        if (ExecuteReadyJobs(kMaxJobs, false))
            continue;
        if (polls < (mainThread ? kWaitPolls : kYieldPolls))
        {
            ++polls;
            Thread::SpinPause();
            continue;
        }
        // Only the main thread sleeps, and only while workers exist: without them a job
        // that another thread releases to the ready stack after this check (a dependency
        // it ran finishing) has no thread left to run it once that thread stops waiting.
        if (!mainThread || m_WorkerCount == 0)
        {
            Thread::YieldProcessor();
            continue;
        }
        Semaphore& semaphore = GetThreadWakeSemaphore();
        JobNode* wakeUp = TakeJobNode(reinterpret_cast<void*>(&WakeUpMarker), &semaphore, nullptr, 0);
        AtomicTaggedPointerValue current = group->state.Load();
        bool registered = false;
        while (current.tag == version - 1)
        {
            wakeUp->SetNext(static_cast<AtomicNode*>(current.pointer));
            if (group->state.CompareExchange(current, AtomicTaggedPointerValue{wakeUp, version - 1}))
            {
                registered = true;
                break;
            }
        }
        if (registered)
            semaphore.Wait();
        else
            RecycleJobNode(wakeUp);
    }
}

void* JobQueue::WorkerMain(void* queue)
{
    static_cast<JobQueue*>(queue)->WorkerLoop();
    return nullptr;
}

void JobQueue::WorkerLoop()
{
    const int32_t idleLoops = m_IdleLoops;
    m_AwakeWorkerCount.fetch_add(1, std::memory_order_seq_cst);
    m_ActiveWorkerCount.fetch_add(1, std::memory_order_acq_rel);
    int32_t emptyPasses = 0;
    // Workers of a queue whose jobs do not block leave the processor the main thread last
    // waited on. Woken by the main thread on a loaded machine, the system most often puts a
    // worker on the waker's own processor, where the two only take turns while the
    // processor beside them runs another program, so that the work of both takes as long
    // as on one thread. The move is made again only when the main thread changes
    // processor, giving back the one left before.
    const bool leavesMainProcessor = (m_Flags & kFlagJobsMayBlock) == 0;
    int32_t followedMainProcessor = -1;
    int avoidedProcessor = -1;
    for (;;)
    {
        const int32_t mainProcessor = m_MainThreadProcessor.load(std::memory_order_relaxed);
        if (leavesMainProcessor && mainProcessor != followedMainProcessor) [[unlikely]]
        {
            // Acted on once, moved or not, so that a refused move is not asked again.
            followedMainProcessor = mainProcessor;
            if (mainProcessor >= 0 && Thread::MoveCurrentThreadOffProcessor(mainProcessor, avoidedProcessor))
                avoidedProcessor = mainProcessor;
        }
        // The stop mode is read before the queues are looked at, never after: whoever drains
        // the queue queued its jobs before it set the mode, so a worker that reads the drain
        // and then finds the queues empty has seen every one of those jobs taken. Read after
        // the look, the mode could be newer than what the look saw, and the worker would leave
        // a job queued meanwhile to be given back unrun.
        const int quitMode = m_QuitMode.load(std::memory_order_acquire);
        if (quitMode == 1)
            break;
        // Workers take the last iterations of an iterated group and the threads that wait
        // for it the first, so that when a group is run again (the same work each frame)
        // each thread gets about the iterations it ran before, whose data its cache still
        // holds, instead of lines last written on another processor.
        if (ExecuteReadyJobs(kMaxJobs, true) || KickOneQueuedGroup())
        {
            emptyPasses = 0;
            continue;
        }
        if (quitMode == 2)
            break;
        // Jobs are pending but none is ready (they wait for a dependency or run elsewhere):
        // give the processor to any thread waiting for it and look again. A zero-length
        // sleep would not do: the kernel rounds it up to its timer slack, so the worker
        // would be gone for tens of microseconds just as the awaited jobs are released.
        if (emptyPasses < idleLoops && m_PendingJobCount.load(std::memory_order_relaxed) >= m_ActiveWorkerCount.load(std::memory_order_relaxed))
        {
            Thread::YieldProcessor();
            ++emptyPasses;
            continue;
        }
        m_ActiveWorkerCount.fetch_sub(1, std::memory_order_acq_rel);
        // Before sleeping, watch the queues and the wake count for some microseconds:
        // work scheduled meanwhile then reaches this worker without a system call on
        // either side, and a scheduler that sees a watching worker sends no signal at
        // all. Only work seen or a signal actually taken ends the watch, so that idle
        // workers do not all rush at one signal and then sleep. A worker on the processor
        // the main thread waits on does not watch: while it spins, the main thread, which
        // runs the jobs left or the work after them, waits for the processor.
        const int32_t processor = Thread::GetCurrentProcessor();
        const int wakePolls = processor >= 0 && processor == m_MainThreadProcessor.load(std::memory_order_relaxed) ? 0 : kWakePolls;
        m_WatchingWorkerCount.fetch_add(1, std::memory_order_seq_cst);
        bool woken = false;
        for (int poll = 0; poll < wakePolls && !woken; ++poll)
        {
            woken = HasQueuedWork() || (m_WakeSemaphore.GetCount() > 0 && m_WakeSemaphore.TryWait());
            if (!woken)
                Thread::SpinPause();
        }
        m_WatchingWorkerCount.fetch_sub(1, std::memory_order_seq_cst);
        if (!woken)
        {
            m_AwakeWorkerCount.fetch_sub(1, std::memory_order_seq_cst);
            AtomicFullBarrier();
            // Work seen now may already have woken another worker in this one's place; the
            // workers counted awake then find it, so this one sleeps when they fill the
            // limit. A worker released from its wait was counted awake by whoever released
            // it; one that takes a signal that was already there counts itself.
            if (!HasQueuedWork() || !ClaimAwakePlace())
            {
                if (!m_WakeSemaphore.Wait())
                    m_AwakeWorkerCount.fetch_add(1, std::memory_order_seq_cst);
            }
        }
        m_ActiveWorkerCount.fetch_add(1, std::memory_order_acq_rel);
    }
    m_ActiveWorkerCount.fetch_sub(1, std::memory_order_acq_rel);
    m_AwakeWorkerCount.fetch_sub(1, std::memory_order_seq_cst);
}

void JobQueue::SetWorkerPriority(int priority)
{
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].SetPriority(priority);
}

void JobQueue::Shutdown(int mode)
{
    int expected = 0;
    if (!m_QuitMode.compare_exchange_strong(expected, mode))
        return;
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
        ReleaseSleepingWorkers(1);
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        m_Workers[i].WaitForExit(true);
        m_Workers[i].~Thread();
    }
    if (m_Workers != nullptr)
        FreeLabeled(m_Workers, kMemThread);
    m_Workers = nullptr;
    m_WorkerCount = 0;
    // A drain ends on the calling thread, which runs jobs as a waiter does: without workers
    // every queued job runs here, with them whatever the last of them left (none in the
    // usual case). The jobs may queue more and release those that waited for them, so the
    // queues are looked at until both are empty. With the worker count at zero, a job that
    // waits for a group here never sleeps, and new jobs wake nobody.
    if (mode == 2)
    {
        while (ExecuteReadyJobs(kMaxJobs, false) || KickOneQueuedGroup())
        {
        }
    }
    RecycleGroup(m_NoDependency.group);
    // Work left behind by a stop-now shutdown is given back without running.
    while (AtomicNode* node = m_GroupQueue->Dequeue())
    {
        JobGroup* group = static_cast<JobGroup*>(node->GetData(0));
        group->allocNode = node;
        AtomicTaggedPointerValue state = group->state.Load();
        if (state.pointer != nullptr && (state.tag & 1) == 0)
        {
            for (JobNode* job = static_cast<JobNode*>(state.pointer); job != nullptr;)
            {
                JobNode* next = job->NextJob();
                RecycleJobNode(job);
                job = next;
            }
            group->state.Store(AtomicTaggedPointerValue{nullptr, state.tag + 2});
            RecycleGroup(group);
        }
        else
            DropSchedulerReference(group);
    }
    DiscardJobs(static_cast<JobNode*>(m_ReadyJobs->PopAll()));
    AtomicQueue::Destroy(m_GroupQueue, kMemThread);
    AtomicStack::Destroy(m_ReadyJobs);
    m_GroupQueue = nullptr;
    m_ReadyJobs = nullptr;
}

void JobQueue::DiscardJobs(JobNode* chain)
{
    // Each job settles its group's count as if it had run (its completion is not called);
    // a group so finished is recycled, wakes its waiting threads and gives back the jobs
    // that waited for it, in turn.
    while (chain != nullptr)
    {
        JobNode* next = chain->NextJob();
        if (WakeIfWakeUp(chain))
        {
            chain = next;
            continue;
        }
        JobGroup* group = chain->Group();
        JobNode* waiters = nullptr;
        if (FinishJobs(group, VersionOf(group) + 1, chain->Jobs(), false, waiters) != 0 && waiters != nullptr)
        {
            JobNode* last = waiters;
            while (last->NextJob() != nullptr)
                last = last->NextJob();
            last->SetNext(next);
            next = waiters;
        }
        RecycleJobNode(chain);
        chain = next;
    }
}

uint32_t CalculateJobWorkerCount(int requested, int processorCount)
{
    int count = requested < 0 ? processorCount - 1 : requested;
    if (count > static_cast<int>(JobQueue::kMaxWorkers))
        count = JobQueue::kMaxWorkers;
    if (count < 1)
        count = 1;
    return static_cast<uint32_t>(count);
}

JobQueue* CreateJobSystem(const char* groupName, const char* threadName, int workerCount)
{
    if (s_JobQueue != nullptr)
        return s_JobQueue;
    if (workerCount < 0 && s_WorkerCountOverride >= 0)
        workerCount = s_WorkerCountOverride;
    uint32_t count = CalculateJobWorkerCount(workerCount, systeminfo::GetProcessorCount());
    s_JobQueue = NuvroNew<JobQueue>(kMemThread, count, MemoryManager::kWorkerTemporaryStackSize, -1, 3u, groupName, threadName);
    return s_JobQueue;
}

void DestroyJobSystem()
{
    if (s_JobQueue == nullptr)
        return;
    NuvroDelete(s_JobQueue, kMemThread);
    s_JobQueue = nullptr;
}

JobQueue& GetJobQueue()
{
    Assert(s_JobQueue != nullptr);
    return *s_JobQueue;
}

bool JobSystemExists()
{
    return s_JobQueue != nullptr;
}

bool ScheduledWorkRunsInPlace()
{
    return !JobSystemExists() || systeminfo::GetProcessorCount() == 1;
}

void SetJobWorkerCountOverride(int workerCount)
{
    s_WorkerCountOverride = workerCount;
}

int GetJobWorkerCountOverride()
{
    return s_WorkerCountOverride;
}
