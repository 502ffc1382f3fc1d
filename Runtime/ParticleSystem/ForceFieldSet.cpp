/*
 * Keeps the set in one bucket array that Insert, Contains and Rehash walk in the same probe order,
 * so each finds what another placed. An empty set points at a shared bucket with a budget of 0,
 * which forces the first Insert through Rehash before it writes. Rehash and Clear replace the
 * array, so bucket pointers from an earlier Insert must not be kept across them.
 */
#include "Runtime/ParticleSystem/ForceFieldSet.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// The one bucket every empty set points at; never written, never freed.
ForceFieldSet::Bucket s_EmptyForceFieldBuckets[1] = {{ForceFieldSet::kEmptyTag, nullptr}};

// With mask 63 the tags 0x50 and 0x450 both start at bucket 5, then probe 6, 8 and 11.
uint32_t StartBucket(uint32_t tag, uint32_t mask)
{
    return (tag >> 4) & mask;
}
} // namespace

ForceFieldSet::ForceFieldSet(MemLabelId label) : m_Buckets(s_EmptyForceFieldBuckets), m_Mask(0), m_Count(0), m_FreeBudget(0), m_Label(label)
{
}

ForceFieldSet::~ForceFieldSet()
{
    if (m_Buckets != s_EmptyForceFieldBuckets)
        NUVRO_FREE(m_Label, m_Buckets);
}

// Clearing the low bits caps tags at 0xFFFFFFFC, below both marks. Different pointers can share a
// tag, so lookups compare the pointer too.
uint32_t ForceFieldSet::HashOf(const void* pointer)
{
    const uint32_t h = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)) * 0x5497FDB5u;
    return h & ~3u;
}

ForceFieldSet::InsertResult ForceFieldSet::Insert(const void* pointer)
{
    // This precedes the search, so even a pointer already present can cause a move. At 64 buckets
    // the budget is 42; below 21 elements the size stays, otherwise it doubles.
    if (m_FreeBudget == 0)
    {
        const uint32_t buckets = m_Buckets == s_EmptyForceFieldBuckets ? 0 : m_Mask + 1;
        if (buckets == 0)
            Rehash(kFirstBucketCount - 1);
        else if (m_Count * 2 < size_t(buckets) * 2 / 3)
            Rehash(m_Mask); // only deleted buckets used the budget up
        else
            Rehash(buckets * 2 - 1);
    }
    const uint32_t tag = HashOf(pointer);
    uint32_t index = StartBucket(tag, m_Mask);
    Bucket* deleted = nullptr;
    for (uint32_t step = 1;; ++step)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.tag == tag && bucket.pointer == pointer)
            return {&bucket, m_Buckets + m_Mask + 1, false};
        if (bucket.tag == kEmptyTag)
            break;
        // The search continues past a deleted bucket because the pointer may lie further on.
        // Reusing one costs no budget.
        if (bucket.tag == kDeletedTag && deleted == nullptr)
            deleted = &bucket;
        Assert(step <= m_Mask + 1);
        index = (index + step) & m_Mask;
    }
    Bucket* target = deleted;
    if (target == nullptr)
    {
        target = &m_Buckets[index];
        --m_FreeBudget;
    }
    target->tag = tag;
    target->pointer = pointer;
    ++m_Count;
    return {target, m_Buckets + m_Mask + 1, true};
}

bool ForceFieldSet::Contains(const void* pointer) const
{
    if (m_Count == 0)
        return false;
    const uint32_t tag = HashOf(pointer);
    uint32_t index = StartBucket(tag, m_Mask);
    for (uint32_t step = 1; step <= m_Mask + 1; ++step)
    {
        const Bucket& bucket = m_Buckets[index];
        if (bucket.tag == tag && bucket.pointer == pointer)
            return true;
        if (bucket.tag == kEmptyTag)
            return false;
        index = (index + step) & m_Mask;
    }
    return false;
}

// The new array needs more buckets than there are elements, or the probe for an empty one wouldn't
// end.
void ForceFieldSet::Rehash(uint32_t newMask)
{
    const uint32_t count = newMask + 1;
    Bucket* buckets = static_cast<Bucket*>(NUVRO_MALLOC(m_Label, sizeof(Bucket) * count));
    for (uint32_t i = 0; i < count; ++i)
        buckets[i] = Bucket{kEmptyTag, nullptr};
    if (m_Buckets != s_EmptyForceFieldBuckets)
    {
        for (uint32_t i = 0; i <= m_Mask; ++i)
        {
            const Bucket& old = m_Buckets[i];
            if (old.tag >= kDeletedTag)
                continue;
            uint32_t index = StartBucket(old.tag, newMask);
            for (uint32_t step = 1; buckets[index].tag != kEmptyTag; ++step)
                index = (index + step) & newMask;
            buckets[index] = old;
        }
        NUVRO_FREE(m_Label, m_Buckets);
    }
    m_Buckets = buckets;
    m_Mask = newMask;
    m_FreeBudget = static_cast<uint32_t>(count * 2 / 3 - m_Count);
}

void ForceFieldSet::Clear()
{
    if (m_Buckets != s_EmptyForceFieldBuckets)
        NUVRO_FREE(m_Label, m_Buckets);
    m_Buckets = s_EmptyForceFieldBuckets;
    m_Mask = 0;
    m_Count = 0;
    m_FreeBudget = 0;
}
