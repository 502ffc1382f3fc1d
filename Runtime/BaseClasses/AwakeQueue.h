#pragma once
// Objects that were loaded, created or activated wait here until a whole batch is
// ready, then get OnLoaded in bucket order: managers and game objects first,
// transforms early, other components later and objects carrying scripts last, those
// sorted by their script's execution order (equal orders: the higher instance ID
// first). The buckets are the load integration groups of the class table.
//
// Entries keep the queued (registered) object with its instance ID. An entry queued
// before some object left the registry is looked up again by ID when the queue runs,
// so an object destroyed meanwhile, for instance by an earlier callback, is skipped;
// while nothing left the registry the kept pointer is used as it is.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;
struct TypeRecord;

class AwakeQueue
{
public:
    static constexpr int kBucketCount = 21;

    struct Entry
    {
        int32_t instanceID;
        // The registry's removal count when the entry was queued.
        uint32_t removalCount;
        const TypeRecord* type;
        Object* object;
    };

    explicit AwakeQueue(MemLabelId label = kMemTempAlloc);

    void Reserve(size_t count);
    void Add(Object& object);
    // Calls OnLoaded with the load mode on every queued object that still exists, then
    // empties the queue. Objects queued by those calls run in the same pass when
    // their bucket comes later, else at the next run.
    void AwakeFromLoad(int loadMode);

    size_t GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    const dynamic_array<Entry>& GetBucket(int bucket) const { return m_Buckets[bucket]; }

private:
    // The entry's object while it is alive, else null.
    static Object* Resolve(const Entry& entry);
    int32_t BucketOf(const TypeRecord* type);
    void SortScriptBucket();

    // The buckets of recently queued classes by run-time type index: a class's
    // integration group takes several lookups to find, and batches repeat few classes.
    struct CachedBucket
    {
        const TypeRecord* type;
        int32_t bucket;
    };
    static constexpr uint32_t kCachedBucketCount = 8;

    dynamic_array<Entry> m_Buckets[kBucketCount];
    CachedBucket m_CachedBuckets[kCachedBucketCount] = {};
};
