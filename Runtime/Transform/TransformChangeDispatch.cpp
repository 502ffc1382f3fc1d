/*
 * Tracks which transform nodes changed for up to 64 change systems, each owning one bit that
 * stands for it in all the masks here. Registration hands out the bit, interest calls set it on
 * nodes, and changed storages wait in a queue. A dispatch splits that queue into ranges, run by
 * jobs or by the calling thread, which clear the requested bits and pass the nodes to a callback
 * in batches. Afterwards the calling thread compacts the queue. The queue and the system masks
 * have no lock, so nothing may register systems or queue storages while a dispatch runs.
 */
#include "Runtime/Transform/TransformChangeDispatch.h"

#include <atomic>
#include <cstring>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/SerializedValues/ContiguousArraysAllocator.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformClearedNodes.h"
#include "Runtime/Transform/TransformJobRanges.h"
#include "Runtime/Utilities/StaticInit.h"
#include "Runtime/Utilities/Word.h"

namespace
{
TransformChangeDispatch* s_Dispatch = nullptr;

StaticInitRegistration s_DispatchInit([](void*) { TransformChangeDispatch::InitializeClass(); },
                                      [](void*) { TransformChangeDispatch::CleanupClass(); }, -2);

// The 64-bit operand matters: shifting a plain int would fail for the upper slots. The slot must
// be 0 to 63, so callers check a handle for -1 first.
inline uint64_t Bit(int slot) { return uint64_t(1) << slot; }

struct DispatchJobData;

// One job's share: a run of the queue. Its job and the dispatching thread may both
// try to run it; the first to claim it does.
struct RangeJob
{
    DispatchJobData* data;
    // Passed to the callback. A range is run by one thread only, so two callbacks with the same
    // index never overlap, and per-index scratch data needs no lock.
    uint32_t jobIndex;
    uint32_t begin;
    uint32_t count;
    // Written by ProcessRange and read by Dispatch once the range is done: how many storages at
    // the front of the range stay queued.
    uint32_t kept;
    // Set before the job is scheduled. It tells the calling thread to keep off this range, because
    // it would run it without waiting for the storages' fences.
    bool waitsForFences;
    std::atomic<bool> claimed;
    JobFence fence;
};

// Shared by all ranges of one dispatch and placed in a single allocation with the three arrays at
// its end, so one free releases everything.
struct DispatchJobData
{
    uint64_t systems;
    uint64_t hasChangedMask;
    // Points straight into the storage of m_Queue, which therefore must not be resized until every
    // range has finished.
    TransformHierarchy** queue;
    SystemChangedCallback callback;
    void* userData;
    RangeJob* jobs;
    JobRange* ranges;
    JobFence* dependencies;
};

// Walks the storages of one range in queue order. The masks, the arrays and the batch
// count live in locals: the stores into the nodes and the batch would otherwise make
// the compiler reload them from the job data and the storage at every node.
// With syncFences, each storage's job fence is waited for just before its walk (the
// caller runs the range itself instead of a job that depends on the fences).
void ProcessRange(RangeJob& job, bool syncFences)
{
    const DispatchJobData& data = *job.data;
    const uint64_t systems = data.systems;
    TransformAccess accesses[TransformChangeDispatch::kBatchSize];
    uint64_t masks[TransformChangeDispatch::kBatchSize];
    TransformAccess* out = accesses;
    size_t count = 0;
    TransformHierarchy** kept = data.queue + job.begin;
    TransformHierarchy** const end = kept + job.count;
    for (TransformHierarchy** at = kept; at != end; ++at)
    {
        TransformHierarchy& h = **at;
        if (syncFences && !h.fence.IsEmpty())
            h.fence.Sync();
        // Has-changed systems alone never cause a walk. With changedUnion 0110, hasChangedMask
        // 0010 and systems 0100 the result is 0100, so the nodes are walked. Afterwards the union
        // is 0010, and as that bit is masked out below, the storage leaves the queue.
        if ((h.changedUnion & ~data.hasChangedMask & systems) != 0)
        {
            uint64_t* const changed = h.changed;
            const int32_t* const next = h.next;
            intptr_t node = 0;
            do
            {
                const uint64_t bits = changed[node] & systems;
                // In a do-while loop, continue jumps to the condition, so the step to the next
                // node still happens.
                if (bits == 0)
                    continue;
                // The bits are a subset of changed[node], so the exclusive or clears exactly these
                // and leaves the pending changes of other systems.
                changed[node] ^= bits;
                *out++ = TransformAccess{&h, static_cast<uint32_t>(node)};
                masks[count] = bits;
                if (++count == TransformChangeDispatch::kBatchSize)
                {
                    // Both arrays are refilled from the start after this call, so a callback must
                    // copy what it wants to keep.
                    data.callback(data.userData, job.jobIndex, accesses, masks, TransformChangeDispatch::kBatchSize);
                    out = accesses;
                    count = 0;
                }
            } while (TransformHierarchy::StepAlongChain(next, node));
            h.changedUnion &= ~systems;
        }
        // Storages that stay queued move to the front of this job's range; the caller
        // writes their real positions.
        if ((h.changedUnion & ~data.hasChangedMask) != 0)
        {
            h.queueIndex = 0;
            *kept++ = &h;
        }
        else
        {
            // With -1 the next QueueHierarchy call can append the storage again.
            h.queueIndex = -1;
        }
    }
    // Delivers the last, partly filled batch. 70 changed nodes in a range arrive as 32, 32 and 6,
    // and a range without changes makes no call.
    if (count != 0)
        data.callback(data.userData, job.jobIndex, accesses, masks, static_cast<uint32_t>(count));
    job.kept = static_cast<uint32_t>(kept - (data.queue + job.begin));
}

// The plain load spares the atomic write when the range is already taken. The exchange decides a
// race: only the thread that gets false back runs the range.
bool ClaimRange(RangeJob& job)
{
    return !job.claimed.load(std::memory_order_relaxed) && !job.claimed.exchange(true, std::memory_order_acq_rel);
}

void DispatchRangeJob(void* userData)
{
    RangeJob& job = *static_cast<RangeJob*>(userData);
    if (ClaimRange(job))
        ProcessRange(job, false);
}

// Shared by all callbacks of one collection. The arrays already have their full size, so the
// threads only write elements and never grow them.
struct CollectContext
{
    std::atomic<uint32_t> count{0};
    TransformAccess* accesses;
    uint64_t* masks;
    uint32_t capacity;
};

void CollectCallback(void* userData, uint32_t, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    CollectContext& context = *static_cast<CollectContext*>(userData);
    // Reserves a span of the output for this batch without a lock. From 0, a batch of 32 gets 0 to
    // 31 and a following batch of 5 gets 32 to 36. Batches from different ranges can land in any
    // order, so the output order is not fixed.
    uint32_t at = context.count.fetch_add(count, std::memory_order_relaxed);
    // The room is an upper bound of what the dispatch can deliver.
    AssertMsg(at + count <= context.capacity, "Transform change output overflow");
    if (at + count > context.capacity)
        return;
    std::memcpy(context.accesses + at, accesses, count * sizeof(TransformAccess));
    if (context.masks != nullptr)
        std::memcpy(context.masks + at, masks, count * sizeof(uint64_t));
}

// Counts batches, not transforms. That is enough for AnyChanged, as a batch is never empty.
void CountCallback(void* userData, uint32_t, const TransformAccess*, const uint64_t*, uint32_t)
{
    static_cast<std::atomic<uint32_t>*>(userData)->fetch_add(1, std::memory_order_relaxed);
}
} // namespace

TransformChangeDispatch* GetTransformChangeDispatch() { return s_Dispatch; }

void QueueTransformHierarchy(TransformHierarchy& hierarchy)
{
    if (s_Dispatch != nullptr)
        s_Dispatch->QueueHierarchy(hierarchy);
}

void TransformChangeDispatch::InitializeClass()
{
    if (s_Dispatch == nullptr)
        s_Dispatch = new (AllocateLabeled(sizeof(TransformChangeDispatch), kMemDefault, alignof(TransformChangeDispatch), __FILE__, __LINE__)) TransformChangeDispatch();
}

void TransformChangeDispatch::CleanupClass()
{
    if (s_Dispatch == nullptr)
        return;
    // The object was built with placement new in labeled memory, so its destructor is called by
    // hand before the memory is freed.
    s_Dispatch->~TransformChangeDispatch();
    FreeLabeled(s_Dispatch, kMemDefault);
    s_Dispatch = nullptr;
}

TransformChangeDispatch::TransformChangeDispatch()
{
    for (core::string& name : m_SystemNames)
        name = core::string(kMemString);
}

TransformChangeDispatch::~TransformChangeDispatch()
{
    // Storages that outlive the dispatch must not point into a freed queue.
    for (TransformHierarchy* h : m_Queue)
        h->queueIndex = -1;
}

// Takes the lowest free slot, which becomes both the handle and the bit number, and adds that bit
// to the mask of each requested kind. Interest kinds 10000001 in binary, position and local pose,
// set it in m_KindMasks[0] and m_KindMasks[7]. Returns -1 when all slots are taken.
TransformChangeSystemHandle TransformChangeDispatch::RegisterSystem(const char* name, uint32_t interestKinds)
{
    for (int slot = 0; slot < kMaxSystems; ++slot)
    {
        if (m_AllocatedSystems & Bit(slot))
            continue;
        m_SystemNames[slot] = name;
        m_AllocatedSystems |= Bit(slot);
        for (int kind = 0; kind < kTransformChangeKindCount; ++kind)
            if (interestKinds & (1u << kind))
                m_KindMasks[kind] |= Bit(slot);
        return slot;
    }
    ErrorString(FormatString("Only up to %d systems are supported in TransformChangeDispatch", kMaxSystems).c_str());
    return -1;
}

// Ties the system to component types as well. The type masks are filled here for the derived types
// found, so adding a component later needs one lookup instead of a walk of the type tree.
TransformChangeSystemHandle TransformChangeDispatch::RegisterSystemForType(const char* name, const TypeRecord* componentType, uint32_t interestKinds)
{
    TransformChangeSystemHandle slot = RegisterSystem(name, interestKinds);
    if (slot < 0)
        return slot;
    // Remembers that this system's node interest comes from component types, which lets
    // RecomputeNodeInterest rebuild it without touching interest set by hand.
    m_TypeTiedSystems |= Bit(slot);
    dynamic_array<const TypeRecord*> types(kMemTempAlloc);
    FindAllDerivedTypes(componentType, types, false);
    for (const TypeRecord* type : types)
        m_TypeMasks[type->runtimeTypeIndex] |= Bit(slot);
    return slot;
}

// Frees the slot for a later registration. The caller's handle becomes -1, so a second call with
// it returns at the range check.
void TransformChangeDispatch::UnregisterSystem(TransformChangeSystemHandle& handle)
{
    if (handle < 0 || handle >= kMaxSystems)
        return;
    uint64_t bit = Bit(handle);
    m_SystemNames[handle].clear();
    m_AllocatedSystems &= ~bit;
    m_DirtySystems &= ~bit;
    for (uint64_t& mask : m_KindMasks)
        mask &= ~bit;
    if (m_TypeTiedSystems & bit)
    {
        // The entries stay in the map, perhaps with a mask of 0, which adds no interest when
        // looked up.
        for (auto it = m_TypeMasks.begin(); it != m_TypeMasks.end(); ++it)
            it->second &= ~bit;
        m_TypeTiedSystems &= ~bit;
    }
    handle = -1;
}

// A storage holds its own copies of these four masks. Registering a system does not reach them, so
// they are refreshed from here.
void TransformChangeDispatch::CopyKindMasks(TransformHierarchy& h) const
{
    h.localChangeMask = m_KindMasks[kTransformChangeLocalPose];
    h.positionMask = m_KindMasks[kTransformChangePosition];
    h.rotationMask = m_KindMasks[kTransformChangeRotation];
    h.scaleMask = m_KindMasks[kTransformChangeScale];
}

void TransformChangeDispatch::SetSystemInterested(TransformHierarchy& h, uint32_t slot, TransformChangeSystemHandle system, bool on)
{
    Assert(system >= 0 && system < kMaxSystems && slot < h.capacity);
    CopyKindMasks(h);
    uint64_t bit = Bit(system);
    if (on)
    {
        h.interested[slot] |= bit;
        // The union only grows here. Switching one node off leaves it alone, since other nodes may
        // still carry the bit, so it can name more systems than the nodes do.
        h.interestUnion |= bit;
    }
    else
    {
        // Pending changes go together with the interest, otherwise the next dispatch would still
        // report this node to the system.
        h.changed[slot] &= ~bit;
        h.interested[slot] &= ~bit;
    }
}

bool TransformChangeDispatch::SetSystemInterested(Transform& transform, TransformChangeSystemHandle system, bool on)
{
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy == nullptr)
    {
        if (!on)
            ForgetKeptInterest(transform, Bit(system), 0);
        return false;
    }
    SetSystemInterested(*access.hierarchy, access.index, system, on);
    return true;
}

bool TransformChangeDispatch::IsSystemInterested(const TransformHierarchy& h, uint32_t slot, TransformChangeSystemHandle system) const
{
    Assert(system >= 0 && system < kMaxSystems && slot < h.capacity);
    return (h.interested[slot] & Bit(system)) != 0;
}

void TransformChangeDispatch::SetKeptComponent(TransformHierarchy& h, uint32_t slot, Nuvro::Component* component)
{
    Assert(slot < h.capacity);
    // Waits for the storage's job before the store, so the two never touch the storage at the same
    // time.
    h.fence.Sync();
    h.KeptComponents()[slot] = component;
}

uint64_t TransformChangeDispatch::SystemsInterestedInKinds(uint32_t kinds) const
{
    uint64_t systems = 0;
    for (int kind = 0; kind < kTransformChangeKindCount; ++kind)
        if (kinds & (1u << kind))
            systems |= m_KindMasks[kind];
    return systems;
}

// Removes in constant time by moving the last entry into the gap, so queue order is not kept.
// Taking B out of A, B, C gives A, C with C at index 1.
void TransformChangeDispatch::DequeueHierarchy(TransformHierarchy& h)
{
    if (h.queueIndex == -1)
        return;
    Assert(static_cast<size_t>(h.queueIndex) < m_Queue.size() && m_Queue[h.queueIndex] == &h);
    TransformHierarchy* last = m_Queue.back();
    m_Queue[h.queueIndex] = last;
    last->queueIndex = h.queueIndex;
    m_Queue.pop_back();
    m_QueuedCapacity -= h.capacity;
    // Must come last: when h is itself the last entry, the assignment through last above has just
    // written its old index back.
    h.queueIndex = -1;
}

// A null type or one no system is tied to gives 0, so callers can combine the result without
// checks.
uint64_t TransformChangeDispatch::TypeMaskOf(const TypeRecord* type) const
{
    if (type == nullptr)
        return 0;
    auto it = m_TypeMasks.find(type->runtimeTypeIndex);
    return it != m_TypeMasks.end() ? it->second : 0;
}

// Sets interest only, not a change bit: the node is first reported when something changes after
// this.
void TransformChangeDispatch::OnComponentAdded(TransformHierarchy& h, uint32_t slot, const TypeRecord* componentType)
{
    auto it = m_TypeMasks.find(componentType->runtimeTypeIndex);
    if (it == m_TypeMasks.end())
        return;
    h.interested[slot] |= it->second;
    h.interestUnion |= it->second;
}

// Recomputes rather than clearing the removed type's bits, because another component on the node
// may be tied to the same system. The list must hold just the remaining components, or the removed
// one's interest survives.
void TransformChangeDispatch::OnComponentRemoved(TransformHierarchy& h, uint32_t slot, const TypeRecord* componentType,
                                                 const TypeRecord* transformType, const TypeRecord* const* componentTypes, uint32_t componentCount)
{
    if (m_TypeMasks.find(componentType->runtimeTypeIndex) != m_TypeMasks.end())
        RecomputeNodeInterest(h, slot, transformType, componentTypes, componentCount);
}

void TransformChangeDispatch::RecomputeNodeInterest(TransformHierarchy& h, uint32_t slot, const TypeRecord* transformType,
                                                    const TypeRecord* const* componentTypes, uint32_t componentCount)
{
    // Drops the type-tied bits, keeps those set by hand, then adds what the present types ask for.
    // Interest 1011 with tied systems 0011 and a type mask of 0010 gives 1000 | 0010 = 1010.
    uint64_t interest = (h.interested[slot] & ~m_TypeTiedSystems) | TypeMaskOf(transformType);
    for (uint32_t i = 0; i < componentCount; ++i)
        interest |= TypeMaskOf(componentTypes[i]);
    h.interested[slot] = interest;
    // Discards pending changes of systems that no longer watch the node.
    h.changed[slot] &= interest;
    h.interestUnion |= interest;
}

void TransformChangeDispatch::DispatchChanges(uint64_t systems, SystemChangedCallback callback, void* userData, SystemChangedCompletion completion)
{
    Dispatch(systems, callback, userData, completion, true);
}

// Returns only when every range has finished, so userData may live on the caller's stack. Storages
// with changes left for other systems stay queued.
void TransformChangeDispatch::Dispatch(uint64_t systems, SystemChangedCallback callback, void* userData, SystemChangedCompletion completion, bool onWorkers)
{
    // A cheap way out when no requested system has anything pending. The completion still runs, so
    // a caller can rely on it once per dispatch.
    if ((m_DirtySystems & systems) == 0 || m_Queue.empty())
    {
        if (completion != nullptr)
            completion(userData);
        return;
    }

    const uint32_t queueSize = static_cast<uint32_t>(m_Queue.size());
    DispatchJobData* data = nullptr;
    ContiguousArraysAllocator allocator;
    allocator.AddArray(&data, 1);
    allocator.AddArray(offsetof(DispatchJobData, jobs), 0, sizeof(RangeJob), kMaxJobRanges, alignof(RangeJob));
    allocator.AddArray(offsetof(DispatchJobData, ranges), 0, sizeof(JobRange), kMaxJobRanges, alignof(JobRange));
    const bool useJobs = onWorkers && JobSystemExists();
    // One fence per queued storage is the worst case, where no two share a fence. Without jobs the
    // array is empty, since ProcessRange then waits for each storage itself.
    allocator.AddArray(offsetof(DispatchJobData, dependencies), 0, sizeof(JobFence), useJobs ? queueSize : 0, alignof(JobFence));
    // Nothing may be written through data before this call, which provides the memory and sets the
    // array pointers.
    allocator.AllocateAndRelocate(kMemTempJobAlloc);
    data->systems = systems;
    data->hasChangedMask = m_HasChangedMask;
    data->queue = m_Queue.data();
    data->callback = callback;
    data->userData = userData;

    // The ranges, and so the job indices, are the same whichever thread runs them.
    int rangeCount = JobSystemExists() ? ConfigureBlockRangesWithMinIndicesPerJob(data->ranges, static_cast<int>(queueSize), 1)
                                       : ConfigureBlockRanges(data->ranges, static_cast<int>(queueSize), 1);
    Assert(rangeCount >= 1 && rangeCount <= kMaxJobRanges);
    for (int r = 0; r < rangeCount; ++r)
    {
        RangeJob& job = data->jobs[r];
        // The allocation is raw memory, so each used entry is constructed in place, with its claim
        // flag false and its fence empty.
        new (&job) RangeJob{data, static_cast<uint32_t>(r), static_cast<uint32_t>(data->ranges[r].start),
                            static_cast<uint32_t>(data->ranges[r].count), 0, false, {false}, JobFence()};
    }

    if (useJobs)
    {
        JobBatchDispatcher dispatcher;
        for (int r = 0; r < rangeCount; ++r)
        {
            RangeJob& job = data->jobs[r];
            // Each range uses the part of the fence array that matches its part of the queue, so
            // ranges never overlap. A range with begin 4 and count 3 has entries 4 to 6.
            JobFence* fences = data->dependencies + job.begin;
            uint32_t fenceCount = CollectUniqueFences(data->queue + job.begin, job.count, fences);
            job.waitsForFences = fenceCount != 0;
            JobFence dependency;
            CombineFences(dependency, &dispatcher, fences, fenceCount);
            dispatcher.ScheduleJob(job.fence, &DispatchRangeJob, &job, dependency);
        }
        dispatcher.Flush();
        // The caller runs unclaimed ranges itself, from the back, beside the workers: a
        // worker that is slow to wake or is descheduled then holds up no more than the
        // range it has begun. Ranges that wait for fences are left to their jobs.
        for (int r = rangeCount - 1; r >= 0; --r)
        {
            RangeJob& job = data->jobs[r];
            if (!job.waitsForFences && ClaimRange(job))
                ProcessRange(job, false);
        }
        // Waits even for jobs whose range the calling thread has run: such a job still reads its
        // claim flag in data, which is freed below.
        for (int r = 0; r < rangeCount; ++r)
            data->jobs[r].fence.Sync();
    }
    else
    {
        for (int r = 0; r < rangeCount; ++r)
            ProcessRange(data->jobs[r], true);
    }

    m_DirtySystems &= ~systems;
    // Each range kept its remaining storages at its front; close the gaps in order.
    uint32_t write = 0;
    // The write position never passes the read position, so copying forward in place loses
    // nothing. Ranges beginning at 0 and 4 that kept 1 and 2 storages move entries 0, 4 and 5 to
    // 0, 1 and 2.
    for (int r = 0; r < rangeCount; ++r)
    {
        const RangeJob& job = data->jobs[r];
        for (uint32_t i = 0; i < job.kept; ++i)
            m_Queue[write++] = m_Queue[job.begin + i];
    }
    m_Queue.resize_uninitialized(write);
    // Added up afresh because the ranges dropped storages without adjusting the sum.
    m_QueuedCapacity = 0;
    for (uint32_t i = 0; i < write; ++i)
    {
        m_Queue[i]->queueIndex = static_cast<int32_t>(i);
        m_QueuedCapacity += m_Queue[i]->capacity;
    }
    // Runs on the calling thread once the queue is consistent again, after the last callback.
    if (completion != nullptr)
        completion(userData);
    FreeLabeled(data, kMemTempJobAlloc);
}

// Counts whole trees, not changed nodes, which makes it an upper bound without reading any node's
// mask. A storage counting 100 nodes adds 100 even if 3 of them changed.
uint32_t TransformChangeDispatch::CountCandidates(uint64_t systems)
{
    if ((m_DirtySystems & systems) == 0 || m_Queue.empty())
        return 0;
    uint32_t count = 0;
    for (TransformHierarchy* h : m_Queue)
    {
        if ((h->interestUnion & systems) == 0 || (h->changedUnion & systems) == 0)
            continue;
        // The node count is read only after the storage's job is done, as that job may still be
        // writing the storage.
        if (!h->fence.IsEmpty())
            h->fence.Sync();
        count += static_cast<uint32_t>(h->deepChildCount[0]);
    }
    return count;
}

// The queued storages' capacities bound what a collection can deliver without a walk of
// them; only a bound at the worker threshold or above has the candidates counted, since
// their count decides whether the workers share the walk.
uint32_t TransformChangeDispatch::CollectionRoom(uint64_t systems, bool& onWorkers)
{
    onWorkers = false;
    if ((m_DirtySystems & systems) == 0 || m_Queue.empty())
        return 0;
    // Below the threshold the capacity sum itself is the room, and the cast cannot lose bits. With
    // a sum of 20000 the candidates are counted: 500 of them give a room of 500 and no workers,
    // while 15000 give 15000 and workers.
    if (m_QueuedCapacity < kNodesWorthWorkers)
        return static_cast<uint32_t>(m_QueuedCapacity);
    const uint32_t candidates = CountCandidates(systems);
    onWorkers = candidates >= kNodesWorthWorkers;
    return candidates;
}

// Sizes the output for the upper bound, lets the callbacks fill it and then cuts it to the number
// delivered. The reported changes are consumed, so a second call returns only newer ones.
uint32_t TransformChangeDispatch::GetChangedTransforms(TransformChangeSystemHandle system, dynamic_array<TransformAccess>& output)
{
    output.clear();
    if (system < 0 || system >= kMaxSystems)
        return 0;
    bool onWorkers = false;
    const uint32_t room = CollectionRoom(Bit(system), onWorkers);
    if (room == 0)
        return 0;
    output.resize_uninitialized(room);
    CollectContext context;
    context.accesses = output.data();
    context.masks = nullptr;
    context.capacity = room;
    Dispatch(Bit(system), &CollectCallback, &context, nullptr, onWorkers);
    uint32_t count = context.count.load();
    output.resize_uninitialized(count);
    return count;
}

// Serves several systems in one walk. Entry i of masks tells which of them the transform at entry
// i of accesses changed for, and a node changed for two systems appears once with both bits.
uint32_t TransformChangeDispatch::GetChangedTransformsWithMasks(uint64_t systems, dynamic_array<TransformAccess>& accesses, dynamic_array<uint64_t>& masks)
{
    accesses.clear();
    masks.clear();
    bool onWorkers = false;
    const uint32_t room = CollectionRoom(systems, onWorkers);
    if (room == 0)
        return 0;
    accesses.resize_uninitialized(room);
    masks.resize_uninitialized(room);
    CollectContext context;
    context.accesses = accesses.data();
    context.masks = masks.data();
    context.capacity = room;
    Dispatch(systems, &CollectCallback, &context, nullptr, onWorkers);
    uint32_t count = context.count.load();
    accesses.resize_uninitialized(count);
    masks.resize_uninitialized(count);
    return count;
}

// Consumes the changes it finds, since it runs a full dispatch. A later collection for the same
// systems does not see them again.
bool TransformChangeDispatch::AnyChanged(uint64_t systems)
{
    std::atomic<uint32_t> batches{0};
    DispatchChanges(systems, &CountCallback, &batches, nullptr);
    return batches.load() != 0;
}

void TransformChangeDispatch::ClearChanges(const TransformAccess& access, uint64_t systems)
{
    TransformHierarchy& h = *access.hierarchy;
    Assert(access.index < h.capacity);
    // The wait comes first so that a job still writing this storage cannot touch the change bits
    // while they are cleared.
    h.fence.Sync();
    TransformHierarchy::SetChangedBits(h, static_cast<int32_t>(access.index), systems, false);
}
