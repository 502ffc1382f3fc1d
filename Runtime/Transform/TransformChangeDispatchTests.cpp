/*
 * Tests how changes written into transform storages are marked, queued and handed to the systems
 * interested in them. A typical test registers systems, builds storages whose nodes are interested
 * in those systems, writes positions through Move, and then either dispatches to a callback or
 * collects the changed nodes into an array. The tests follow queueIndex and the queue to see when
 * a storage enters and when it leaves. The recording callbacks reach their log struct through the
 * userData pointer and lock its mutex, because ranges can run on several threads at once.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// One job worker, as on a 2-core device; the delivery test also runs with none and
// with several.
class TransformChangeDispatchTest : public ::testing::Test
{
protected:
    // Called from SetUp and not from a constructor, so a derived fixture's override takes effect.
    virtual int WorkerCount() const { return 1; }
    void SetUp() override
    {
        // The count has to be set before InitJobSystem for the job system to start with it.
        SetJobWorkerCountOverride(WorkerCount());
        InitJobSystem();
        m_Dispatches = new ScopedTransformDispatches();
    }
    void TearDown() override
    {
        // Destroy waits for the storage's fence and takes the storage out of the dispatch's queue,
        // so this loop has to run while the job system and the dispatches still exist.
        for (TransformHierarchy* h : m_Storages)
            TransformHierarchy::Destroy(h);
        delete m_Dispatches;
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }

    TransformChangeDispatch& Changes() { return m_Dispatches->Changes(); }

    // A storage of `count` nodes (a root and its direct children), every node
    // interested in the given systems.
    TransformHierarchy* MakeStorage(int count, std::initializer_list<TransformChangeSystemHandle> systems)
    {
        // Every entry starts as 0, so once entry 0 is set to -1, node 0 is the root and the rest
        // are its children: a count of 3 gives {-1, 0, 0}. The count must be at least 1 because
        // entry 0 is written without a check.
        std::vector<int> parents(count, 0);
        parents[0] = -1;
        TransformHierarchy* h = CreateTestHierarchy(parents);
        for (int node = 0; node < count; ++node)
            for (TransformChangeSystemHandle system : systems)
                Changes().SetSystemInterested(*h, node, system, true);
        // The fixture owns the storage from here on and destroys it in TearDown, so a test must
        // not destroy it as well.
        m_Storages.push_back(h);
        return h;
    }

    void Move(TransformHierarchy& h, int node, float x)
    {
        const float position[3] = {x, 0, 0};
        // The write marks the changed bits but does not queue the storage, which is left to the
        // caller. Writing the value already stored returns false and touches neither the bits nor
        // the queue, so a test that moves a node again has to pass a different x.
        if (TransformHierarchy::WriteLocalPosition(h, node, position))
            Changes().QueueHierarchy(h);
    }

    ScopedTransformDispatches* m_Dispatches = nullptr;
    std::vector<TransformHierarchy*> m_Storages;
};

struct DeliveryLog
{
    std::mutex mutex;
    // Keyed by storage and slot. The value counts arrivals, so a node delivered twice shows up as
    // 2 instead of vanishing in a set.
    std::map<std::pair<TransformHierarchy*, uint32_t>, int> deliveries;
    std::vector<uint32_t> batchSizes;
    uint32_t maxJobIndex = 0;
    int completions = 0;
};

void RecordDeliveries(void* userData, uint32_t jobIndex, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    DeliveryLog& log = *static_cast<DeliveryLog*>(userData);
    std::lock_guard<std::mutex> lock(log.mutex);
    // One call is one batch, so the vector's length is the number of batches and its entries are
    // their sizes.
    log.batchSizes.push_back(count);
    log.maxJobIndex = std::max(log.maxJobIndex, jobIndex);
    for (uint32_t i = 0; i < count; ++i)
        log.deliveries[{accesses[i].hierarchy, accesses[i].index}] += 1;
}

void CountCompletion(void* userData) { static_cast<DeliveryLog*>(userData)->completions += 1; }

TEST_F(TransformChangeDispatchTest, RegistrationFillsTheLowestFreeSlotUpToSixtyFour)
{
    std::vector<TransformChangeSystemHandle> handles;
    for (int i = 0; i < 64; ++i)
        handles.push_back(Changes().RegisterSystem("system", 1u << kTransformChangePosition));
    // Slots go out in order from 0, so the 64th handle is 63. As all 64 systems watch positions,
    // every bit of the position mask is set.
    EXPECT_EQ(63, handles.back());
    EXPECT_EQ(~uint64_t(0), Changes().GetKindMask(kTransformChangePosition));
    {
        // With all slots taken, registering returns -1 and logs one message. The capture lives
        // just for this block, so it counts the messages of that call alone.
        LogCapture capture;
        EXPECT_EQ(-1, Changes().RegisterSystem("one too many", 1));
        ASSERT_EQ(1u, capture.Records().size());
        EXPECT_EQ("Only up to 64 systems are supported in TransformChangeDispatch", capture.Records()[0].message);
    }

    // Built while slot 5 is still registered, which gives node 0 the interest bit that the last
    // check finds again.
    TransformHierarchy* h = MakeStorage(1, {handles[5]});
    // The handle is passed by reference and reset to -1, so the caller cannot go on using the slot
    // by accident. A handle that is already -1 is accepted and stays -1.
    Changes().UnregisterSystem(handles[5]);
    EXPECT_EQ(-1, handles[5]);
    EXPECT_EQ(0u, Changes().GetKindMask(kTransformChangePosition) & (uint64_t(1) << 5));
    TransformChangeSystemHandle none = -1;
    Changes().UnregisterSystem(none);
    EXPECT_EQ(-1, none);

    TransformChangeSystemHandle reused = Changes().RegisterSystem("reused", 1u << kTransformChangeRotation);
    // Slot 5 is the only free one at this point, so the new system must land there.
    EXPECT_EQ(5, reused);
    EXPECT_STREQ("reused", Changes().GetSystemName(reused));
    // The node still carries the bit of the slot's previous owner.
    EXPECT_TRUE(Changes().IsSystemInterested(*h, 0, reused));
}

class TransformChangeDispatchWorkersTest : public TransformChangeDispatchTest, public ::testing::WithParamInterface<int>
{
protected:
    int WorkerCount() const override { return GetParam(); }
};
// Each TEST_P of this fixture runs three times, with 0, 1 and 3 workers.
INSTANTIATE_TEST_SUITE_P(Workers, TransformChangeDispatchWorkersTest, ::testing::Values(0, 1, 3));

TEST_P(TransformChangeDispatchWorkersTest, EachChangedNodeIsDeliveredOnceAcrossManyStorages)
{
    TransformChangeSystemHandle system = Changes().RegisterSystem("moves", 1u << kTransformChangePosition);
    std::vector<TransformHierarchy*> storages;
    // Sizes cycle through 1 to 7 nodes. The first 98 storages make 14 full cycles of 28 nodes, and
    // the last two add 1 and 2, so 395 nodes are expected in all.
    for (int i = 0; i < 100; ++i)
        storages.push_back(MakeStorage(1 + i % 7, {system}));
    // Moving each root moves its children; moving twice before a dispatch delivers once.
    for (TransformHierarchy* h : storages)
    {
        Move(*h, 0, 1);
        Move(*h, 0, 2);
    }
    // Each storage was moved twice but is queued once.
    EXPECT_EQ(100u, Changes().GetQueue().size());
    uint32_t expected = 0;
    // A node's subtree count includes the node itself, so the root's count is the storage's node
    // count.
    for (TransformHierarchy* h : storages)
        expected += h->deepChildCount[0];
    EXPECT_EQ(expected, Changes().CountCandidates(uint64_t(1) << system));

    DeliveryLog log;
    Changes().DispatchChanges(uint64_t(1) << system, &RecordDeliveries, &log, &CountCompletion);
    EXPECT_EQ(1, log.completions);
    // The map has one key for each storage and slot, so its size counts distinct nodes, while the
    // loop below rules out repeats.
    EXPECT_EQ(expected, log.deliveries.size());
    for (const auto& [access, times] : log.deliveries)
        EXPECT_EQ(1, times);
    for (uint32_t size : log.batchSizes)
        EXPECT_LE(size, 32u);
    EXPECT_LT(log.maxJobIndex, 16u);
    EXPECT_TRUE(Changes().GetQueue().empty());
    // A queueIndex of -1 marks a storage that is not in the queue.
    for (TransformHierarchy* h : storages)
        EXPECT_EQ(-1, h->queueIndex);

    // Consumed: nothing is delivered again.
    DeliveryLog again;
    // The completion callback is optional, and null is passed here.
    Changes().DispatchChanges(uint64_t(1) << system, &RecordDeliveries, &again, nullptr);
    EXPECT_TRUE(again.deliveries.empty());
}

struct RangeLog
{
    std::mutex mutex;
    std::map<TransformHierarchy*, uint32_t> jobIndexOf;
    // Set on the thread that runs the fence's job and read by the delivery callback on another,
    // hence atomic.
    std::atomic<bool> writerDone{false};
    // Entries delivered of storages other than the fenced one.
    std::atomic<int> otherDeliveries{0};
    TransformHierarchy* fenced = nullptr;
    // Counts entries of the fenced storage that arrived while its job was unfinished. It stays 0
    // when the range waits for the fence.
    int deliveredBeforeWriter = 0;
};

void RecordJobIndices(void* userData, uint32_t jobIndex, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    RangeLog& log = *static_cast<RangeLog*>(userData);
    std::lock_guard<std::mutex> lock(log.mutex);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Later entries of the same storage overwrite earlier ones, so the map ends up with one
        // job index per storage.
        log.jobIndexOf[accesses[i].hierarchy] = jobIndex;
        if (accesses[i].hierarchy == log.fenced && !log.writerDone.load())
            ++log.deliveredBeforeWriter;
        if (accesses[i].hierarchy != log.fenced)
            ++log.otherDeliveries;
    }
}

void FinishWriter(void* userData)
{
    static_cast<RangeLog*>(userData)->writerDone.store(true);
}

// Finishes only once the dispatch has delivered another storage's entries: a range that
// ran without waiting for this job would then overtake it.
void FinishWriterDuringTheDispatch(void* userData)
{
    RangeLog& log = *static_cast<RangeLog*>(userData);
    // A dispatch that waited for this fence before delivering any other storage would leave this
    // loop spinning forever, so the test also needs the other ranges to go ahead on their own.
    while (log.otherDeliveries.load() == 0)
        std::this_thread::yield();
    log.writerDone.store(true);
}

// Whichever thread runs a range, its entries carry the range's job index, and a range
// whose storage has a job fence runs only after that job.
TEST_P(TransformChangeDispatchWorkersTest, RangesKeepTheirJobIndexAndWaitForTheirStoragesFences)
{
    TransformChangeSystemHandle system = Changes().RegisterSystem("moves", 1u << kTransformChangePosition);
    std::vector<TransformHierarchy*> storages;
    for (int i = 0; i < 40; ++i)
    {
        storages.push_back(MakeStorage(3, {system}));
        Move(*storages.back(), 0, 1);
    }
    RangeLog log;
    log.fenced = storages[1];
    // Scheduled after the storage was moved, so the job plays a writer still at work on it when
    // the dispatch begins.
    ScheduleJob(log.fenced->fence, &FinishWriterDuringTheDispatch, &log);

    // The dispatch empties the queue, so its order is copied first to map queue positions back to
    // storages afterwards.
    std::vector<TransformHierarchy*> queue(Changes().GetQueue().begin(), Changes().GetQueue().end());
    JobRange ranges[16];
    // Splits the 40 queue positions with a minimum of 1 per job to learn which job index each
    // storage should carry. The check at the end relies on the dispatch splitting its queue in the
    // same way.
    int rangeCount = ConfigureBlockRangesWithMinIndicesPerJob(ranges, static_cast<int>(queue.size()), 1);
    Changes().DispatchChanges(uint64_t(1) << system, &RecordJobIndices, &log, nullptr);

    EXPECT_TRUE(log.writerDone.load());
    EXPECT_EQ(0, log.deliveredBeforeWriter);
    EXPECT_TRUE(log.fenced->fence.IsEmpty());
    ASSERT_EQ(queue.size(), log.jobIndexOf.size());
    for (int r = 0; r < rangeCount; ++r)
        for (int64_t i = ranges[r].start; i < ranges[r].start + ranges[r].count; ++i)
            EXPECT_EQ(static_cast<uint32_t>(r), log.jobIndexOf[queue[i]]) << "queue position " << i;
}

// Below kNodesWorthWorkers candidate nodes a collection walks its ranges on the calling
// thread alone, from there on beside the workers. Either way each change arrives once,
// and the job fence of every queued storage is waited for and consumed, also of a
// storage without candidate nodes.
TEST_P(TransformChangeDispatchWorkersTest, CollectionsOnBothSidesOfTheWorkerThresholdDeliverOnceAndConsumeEveryFence)
{
    TransformChangeSystemHandle system = Changes().RegisterSystem("moves", 1u << kTransformChangePosition);
    TransformChangeSystemHandle other = Changes().RegisterSystem("other", 1u << kTransformChangePosition);
    const uint32_t threshold = TransformChangeDispatch::kNodesWorthWorkers;
    // The second and third counts sit just below and exactly at the threshold, so both ways of
    // walking the ranges run.
    for (uint32_t nodes : {20u, threshold - 1, threshold})
    {
        SCOPED_TRACE(nodes);
        TransformHierarchy* bystander = MakeStorage(2, {other});
        // Moved before the other storages, so the bystander stands at queue index 0 and should
        // still be there after the collection.
        Move(*bystander, 0, 1);
        RangeLog log;
        ScheduleJob(bystander->fence, &FinishWriter, &log);
        std::set<TransformHierarchy*> storages;
        // Splits the nodes into storages of at most 8: a count of 20 gives 8, 8 and 4.
        for (uint32_t left = nodes; left > 0; left -= std::min(left, 8u))
        {
            TransformHierarchy* h = MakeStorage(static_cast<int>(std::min(left, 8u)), {system});
            Move(*h, 0, 1);
            storages.insert(h);
        }

        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        ASSERT_EQ(nodes, Changes().GetChangedTransforms(system, changed));
        EXPECT_TRUE(log.writerDone.load());
        EXPECT_TRUE(bystander->fence.IsEmpty());
        std::set<std::pair<TransformHierarchy*, uint32_t>> unique;
        for (const TransformAccess& access : changed)
        {
            EXPECT_EQ(1u, storages.count(access.hierarchy));
            unique.insert({access.hierarchy, access.index});
        }
        EXPECT_EQ(nodes, unique.size());
        // The bystander's change for the other system alone stays queued.
        ASSERT_EQ(1u, Changes().GetQueue().size());
        EXPECT_EQ(bystander, Changes().GetQueue()[0]);
        EXPECT_EQ(0, bystander->queueIndex);
        // Takes the bystander's two nodes, which empties the queue, so the next node count starts
        // without leftovers.
        EXPECT_EQ(2u, Changes().GetChangedTransforms(other, changed));
    }
}

// Walks step to the next slot while the chain runs in slot order and follow its links
// elsewhere. 0 -> {4 -> {5}, 1 -> {2}} in one storage: the chain 0, 4, 5, 1, 2 leaves
// slot order after 0 and after 5, and slot 3, free but interested, follows 2 in slot
// order. Marking a written subtree and delivering it both follow the chain.
TEST_F(TransformChangeDispatchTest, WritesAndDeliveriesFollowAChainOutOfSlotOrder)
{
    TransformChangeSystemHandle system = Changes().RegisterSystem("moves", 1u << kTransformChangePosition);
    TransformHierarchy* h = TransformHierarchy::Create(6, kMemTransform);
    m_Storages.push_back(h);
    const int32_t chain[] = {0, 4, 5, 1, 2};
    const int32_t parents[] = {-1, 0, 1, -1, 0, 4};
    const int32_t subtreeSizes[] = {5, 2, 1, 0, 2, 1};
    // Overwrites the links set by Create, which put all six slots on the free chain in slot order.
    for (int i = 0; i < 5; ++i)
    {
        h->next[chain[i]] = i + 1 < 5 ? chain[i + 1] : -1;
        h->prev[chain[i]] = i > 0 ? chain[i - 1] : -1;
    }
    // Slot 3 becomes a free chain of its own with a single slot.
    h->firstFree = 3;
    h->next[3] = -1;
    h->prev[3] = -1;
    for (int slot = 0; slot < 6; ++slot)
    {
        h->parentIndex[slot] = parents[slot];
        h->deepChildCount[slot] = subtreeSizes[slot];
        // Free slot 3 is made interested too, so a walk that ran on from slot 2 to the next slot
        // would leave a bit in changed[3].
        Changes().SetSystemInterested(*h, slot, system, true);
    }

    struct Case
    {
        int written;
        std::vector<uint32_t> delivered;
    };
    // Writing slot 4, for example, marks 4 and follows its link to 5, where the subtree count of 2
    // is used up. Slot 1 comes next in the chain but lies outside the subtree, so it must not be
    // delivered.
    const Case cases[] = {{0, {0, 4, 5, 1, 2}}, {4, {4, 5}}, {5, {5}}, {1, {1, 2}}, {2, {2}}};
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        // Create zeroes the poses and x is raised before use, so the first write is 1 and no write
        // equals the stored position, which would drop it.
        Move(*h, c.written, ++x);
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        Changes().GetChangedTransforms(system, changed);
        std::vector<uint32_t> slots;
        for (const TransformAccess& access : changed)
            slots.push_back(access.index);
        // Comparing vectors checks the order of delivery as well as the slots.
        EXPECT_EQ(c.delivered, slots);
        EXPECT_EQ(0u, h->changed[3]);
    }
}

TEST_F(TransformChangeDispatchTest, DispatchingOneSystemLeavesTheOthersBits)
{
    TransformChangeSystemHandle a = Changes().RegisterSystem("a", 1u << kTransformChangePosition);
    TransformChangeSystemHandle b = Changes().RegisterSystem("b", 1u << kTransformChangePosition);
    TransformHierarchy* h = MakeStorage(3, {a, b});
    // Node 2 has no children, so one node is marked, carrying a bit for each of the two systems.
    Move(*h, 2, 5);

    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    EXPECT_EQ(1u, Changes().GetChangedTransforms(a, changed));
    EXPECT_EQ((TransformAccess{h, 2}), changed[0]);
    // The first call cleared a's bit. This one finds nothing and also empties the array, so
    // results do not pile up across calls.
    EXPECT_EQ(0u, Changes().GetChangedTransforms(a, changed));
    EXPECT_TRUE(changed.empty());
    // b's change keeps the storage queued.
    EXPECT_EQ(0, h->queueIndex);

    dynamic_array<uint64_t> masks(kMemTempAlloc);
    EXPECT_EQ(1u, Changes().GetChangedTransformsWithMasks((uint64_t(1) << a) | (uint64_t(1) << b), changed, masks));
    EXPECT_EQ((TransformAccess{h, 2}), changed[0]);
    // The mask holds the requested bits that were still pending. Both systems are asked for, but
    // a's bit went earlier.
    EXPECT_EQ(uint64_t(1) << b, masks[0]);
    EXPECT_EQ(-1, h->queueIndex);
    EXPECT_FALSE(Changes().AnyChanged(uint64_t(1) << b));
}

TEST_F(TransformChangeDispatchTest, TheHasChangedBitAloneKeepsNoStorageQueued)
{
    TransformChangeSystemHandle hasChanged = Changes().RegisterSystem("has changed", 7);
    TransformChangeSystemHandle other = Changes().RegisterSystem("other", 1u << kTransformChangePosition);
    // Systems in this mask still get their changed bits, but those bits alone do not put a storage
    // in the queue.
    Changes().SetHasChangedMask(uint64_t(1) << hasChanged);

    TransformHierarchy* only = MakeStorage(2, {hasChanged});
    Move(*only, 0, 1);
    EXPECT_EQ(-1, only->queueIndex);
    // Moving the root marks the child as well, so the bit is there although the storage was not
    // queued.
    EXPECT_NE(0u, only->changed[1]);

    TransformHierarchy* both = MakeStorage(2, {hasChanged, other});
    Move(*both, 0, 1);
    EXPECT_EQ(0, both->queueIndex);
    // AnyChanged also takes the changes it reports: afterwards node 1 has lost its bit for
    // `other`.
    EXPECT_TRUE(Changes().AnyChanged(uint64_t(1) << other));
    // Only the has-changed bits remain, so the storage left the queue; the nodes keep them.
    EXPECT_EQ(-1, both->queueIndex);
    EXPECT_EQ(uint64_t(1) << hasChanged, both->changed[1]);
}

TEST_F(TransformChangeDispatchTest, NothingIsScheduledForSystemsThatAreNotDirty)
{
    TransformChangeSystemHandle a = Changes().RegisterSystem("a", 1u << kTransformChangePosition);
    TransformChangeSystemHandle b = Changes().RegisterSystem("b", 1u << kTransformChangeRotation);
    TransformHierarchy* h = MakeStorage(2, {a, b});
    Move(*h, 0, 1);
    // A position write marks position systems alone, so b, registered for rotation, is not dirty
    // even though both nodes are interested in it.
    EXPECT_EQ(uint64_t(1) << a, Changes().GetDirtySystems());

    DeliveryLog log;
    // The completion callback still runs once when there is no batch to deliver, so a caller can
    // rely on it.
    Changes().DispatchChanges(uint64_t(1) << b, &RecordDeliveries, &log, &CountCompletion);
    EXPECT_EQ(1, log.completions);
    EXPECT_TRUE(log.batchSizes.empty());
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    EXPECT_EQ(0u, Changes().GetChangedTransforms(b, changed));
    EXPECT_EQ(0, h->queueIndex);

    // Destroying a queued storage takes it out of the queue.
    TransformHierarchy* second = MakeStorage(1, {a});
    Move(*second, 0, 1);
    EXPECT_EQ(1, second->queueIndex);
    // This is the call Destroy makes. It is made directly because m_Storages still owns h and
    // frees it in TearDown. The second storage moves up from position 1 to 0, and its queueIndex
    // has to follow.
    Changes().DequeueHierarchy(*h);
    EXPECT_EQ(0, second->queueIndex);
    EXPECT_EQ(1u, Changes().GetQueue().size());
}

TEST_F(TransformChangeDispatchTest, TurningInterestOffDropsPendingChanges)
{
    TransformChangeSystemHandle a = Changes().RegisterSystem("a", 1u << kTransformChangePosition);
    TransformHierarchy* h = MakeStorage(2, {a});
    Move(*h, 0, 1);
    // The move marked nodes 0 and 1 for a. Removing the interest must also clear node 1's pending
    // bit, which leaves node 0 alone to be delivered.
    Changes().SetSystemInterested(*h, 1, a, false);
    EXPECT_FALSE(Changes().IsSystemInterested(*h, 1, a));
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    EXPECT_EQ(1u, Changes().GetChangedTransforms(a, changed));
    EXPECT_EQ(0u, changed[0].index);
}

// One transform's pending changes of some systems go; its other systems' changes and the
// other transforms' stay, and the storage leaves the queue once the rest is collected.
TEST_F(TransformChangeDispatchTest, ClearingOneTransformsChangesLeavesTheOthers)
{
    TransformChangeSystemHandle a = Changes().RegisterSystem("a", 1u << kTransformChangePosition);
    TransformChangeSystemHandle b = Changes().RegisterSystem("b", 1u << kTransformChangePosition);
    TransformHierarchy* h = MakeStorage(3, {a, b});
    Move(*h, 1, 5);
    Move(*h, 2, 5);
    // Node 1 loses its bit for a and keeps the one for b. Node 0 was not moved, so the second call
    // has nothing to clear.
    Changes().ClearChanges(TransformAccess{h, 1}, uint64_t(1) << a);
    Changes().ClearChanges(TransformAccess{h, 0}, uint64_t(1) << a);

    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    ASSERT_EQ(1u, Changes().GetChangedTransforms(a, changed));
    EXPECT_EQ((TransformAccess{h, 2}), changed[0]);
    EXPECT_EQ(0, h->queueIndex) << "b's changes keep it queued";
    // Both moved nodes still carry b's bit, since just a's was cleared. Collecting them removes
    // the last pending bits.
    ASSERT_EQ(2u, Changes().GetChangedTransforms(b, changed));
    EXPECT_EQ(-1, h->queueIndex);

    // Clearing everything pending leaves nothing to deliver.
    Move(*h, 2, 6);
    Changes().ClearChanges(TransformAccess{h, 2}, (uint64_t(1) << a) | (uint64_t(1) << b));
    EXPECT_FALSE(Changes().AnyChanged((uint64_t(1) << a) | (uint64_t(1) << b)));
    EXPECT_EQ(-1, h->queueIndex);
}
} // namespace
