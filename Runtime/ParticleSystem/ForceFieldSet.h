#pragma once
// A set of object pointers by open addressing, as the external-forces module gathers the
// force fields acting on a system without repeats. Buckets hold a 32-bit tag (the hash
// with its two low bits clear) beside the pointer; 0xFFFFFFFF marks an empty bucket and
// 0xFFFFFFFE a deleted one. A collision probes on by 1, 2, 3 ... buckets. The bucket count
// is a power of two, at least 64 once anything was inserted, and the set grows when its
// budget of free buckets (two thirds of them) is used up.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class ForceFieldSet
{
public:
    static constexpr uint32_t kEmptyTag = 0xFFFFFFFFu;
    static constexpr uint32_t kDeletedTag = 0xFFFFFFFEu;
    static constexpr uint32_t kFirstBucketCount = 64;

    struct Bucket
    {
        uint32_t tag;
        const void* pointer;
    };
    struct InsertResult
    {
        Bucket* bucket;
        Bucket* end;
        bool inserted;
    };

    explicit ForceFieldSet(MemLabelId label = kMemParticles);
    ~ForceFieldSet();
    ForceFieldSet(const ForceFieldSet&) = delete;
    ForceFieldSet& operator=(const ForceFieldSet&) = delete;

    // The bucket holding pointer, and whether it was added now.
    InsertResult Insert(const void* pointer);
    bool Contains(const void* pointer) const;
    // Moves every element into a bucket array of newMask + 1 buckets (a power of two).
    void Rehash(uint32_t newMask);
    void Clear();

    size_t GetCount() const { return m_Count; }
    uint32_t GetBucketCount() const { return m_Mask + 1; }
    uint32_t GetFreeBudget() const { return m_FreeBudget; }
    // The tag a pointer is stored under.
    static uint32_t HashOf(const void* pointer);

private:
    Bucket* m_Buckets;
    uint32_t m_Mask;
    size_t m_Count;
    uint32_t m_FreeBudget;
    MemLabelId m_Label;
};
