/*
 * Adding an object files it under its class's integration group and stamps the entry with the
 * registry's removal count. The run walks the groups from first to last and resolves each entry
 * just before waking its object. Only the last group is sorted; the others wake in the order they
 * were queued.
 */
#include "Runtime/BaseClasses/AwakeQueue.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"

static_assert(AwakeQueue::kBucketCount == kIntegrationGroupCount, "one bucket per load integration group");

namespace
{
constexpr size_t kWakePrefetchDistance = 4;
}

AwakeQueue::AwakeQueue(MemLabelId label)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.set_memory_label(label);
}

// One bucket may receive the whole batch, so each gets the full room: a count of 100 reserves 21
// times 100 entries.
void AwakeQueue::Reserve(size_t count)
{
    for (dynamic_array<Entry>& bucket : m_Buckets)
        bucket.reserve(count);
}

// Each type has one possible cache slot, its index modulo 8: types 3 and 11 share slot 3 and
// replace each other. A null type bypasses the cache, so it cannot match a slot that is still
// empty.
int32_t AwakeQueue::BucketOf(const TypeRecord* type)
{
    CachedBucket* cached = type != nullptr ? &m_CachedBuckets[type->runtimeTypeIndex % kCachedBucketCount] : nullptr;
    if (cached != nullptr && cached->type == type)
        return cached->bucket;
    int32_t bucket = GetIntegrationGroup(type);
    // A group outside 0 to 20 goes to the last bucket and is sorted along with the scripts.
    if (bucket < 0 || bucket >= kBucketCount)
        bucket = kBucketCount - 1;
    if (cached != nullptr)
        *cached = CachedBucket{type, bucket};
    return bucket;
}

void AwakeQueue::Add(Object& object)
{
    const TypeRecord* type = object.GetType();
    m_Buckets[BucketOf(type)].push_back(Entry{object.GetInstanceID(), Object::GetRegistryRemovalCount(), type, &object});
}

// The counts are compared without reading the object, whose memory may already be freed.
Object* AwakeQueue::Resolve(const Entry& entry)
{
    if (entry.removalCount == Object::GetRegistryRemovalCount())
        return entry.object;
    return Object::IDToPointer(entry.instanceID);
}

size_t AwakeQueue::GetCount() const
{
    size_t count = 0;
    for (const dynamic_array<Entry>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}

void AwakeQueue::SortScriptBucket()
{
    struct Ordered
    {
        int32_t order;
        Entry entry;
    };
    dynamic_array<Entry>& bucket = m_Buckets[kBucketCount - 1];
    dynamic_array<Ordered> ordered(kMemTempAlloc);
    ordered.reserve(bucket.size());
    for (const Entry& entry : bucket)
    {
        Object* object = Resolve(entry);
        // A destroyed object's entry sorts as order 0 and stays in the bucket; the walk skips it
        // later.
        ordered.push_back(Ordered{object != nullptr ? GetObjectExecutionOrder(object) : 0, entry});
    }
    // Orders 5, -10 and 5 with IDs -12, -16 and -18 come out as -16, -12, -18.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Ordered& a, const Ordered& b) {
        if (a.order != b.order)
            return a.order < b.order;
        return a.entry.instanceID > b.entry.instanceID;
    });
    for (size_t i = 0; i < ordered.size(); ++i)
        bucket[i] = ordered[i].entry;
}

void AwakeQueue::AwakeFromLoad(int loadMode)
{
    for (int bucketIndex = 0; bucketIndex < kBucketCount; ++bucketIndex)
    {
        // Sorted only when its turn comes, so scripts queued by callbacks of earlier buckets are
        // sorted in too.
        if (bucketIndex == kBucketCount - 1)
            SortScriptBucket();
        // The bucket is taken out first: a callback may queue further objects, which
        // must not grow the array under the walk.
        dynamic_array<Entry> bucket(kMemTempAlloc);
        bucket.swap(m_Buckets[bucketIndex]);
        const size_t count = bucket.size();
        for (size_t i = 0; i < count; ++i)
        {
            // The objects lie anywhere in memory: fetch one a few entries ahead (a
            // prefetch of a destroyed object's address is harmless).
            if (i + kWakePrefetchDistance < count)
                __builtin_prefetch(bucket[i + kWakePrefetchDistance].object);
            if (Object* object = Resolve(bucket[i]))
                object->OnLoaded(loadMode);
        }
    }
}
