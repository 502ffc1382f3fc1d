#include "Runtime/Networking/TimerWheel.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace NNET
{
namespace
{
constexpr uint32_t kDisarmedDistance = 0x3FFFFFFF;
constexpr TimerListKind kProcessingOrder[kTimerListCount] = {kTimerConnect, kTimerPing, kTimerResend, kTimerSend, kTimerAcknowledgement};
} // namespace

void TimerList::PushBack(TimerEntry& entry)
{
    entry.owner = this;
    entry.next = nullptr;
    entry.previous = last;
    if (last != nullptr)
        last->next = &entry;
    else
        first = &entry;
    last = &entry;
}

void TimerEntry::Unlink()
{
    if (owner == nullptr)
        return;
    if (previous != nullptr)
        previous->next = next;
    else
        owner->first = next;
    if (next != nullptr)
        next->previous = previous;
    else
        owner->last = previous;
    owner = nullptr;
    previous = nullptr;
    next = nullptr;
}

TimerWheel::TimerWheel(uint32_t minTimeout, uint32_t maxTimeout, uint32_t now)
    : m_Count(maxTimeout / (minTimeout != 0 ? minTimeout : 1) + 1), m_Resolution(minTimeout != 0 ? minTimeout : 1)
{
    m_CurrentTime = RoundDown(now);
    m_NextDueTime = m_CurrentTime + kDisarmedDistance;
    // The buckets and their lists in two blocks, so that arming a timer never allocates.
    void* memory = AllocateLabeledWithOptions(sizeof(Bucket) * m_Count, 16, kMemNnet, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    void* lists = AllocateLabeledWithOptions(sizeof(TimerBucketLists) * m_Count, 16, kMemNnet, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    if (memory == nullptr || lists == nullptr)
    {
        FreeLabeled(memory, kMemNnet);
        FreeLabeled(lists, kMemNnet);
        return;
    }
    m_Buckets = new (memory) Bucket[m_Count];
    m_Lists = new (lists) TimerBucketLists[m_Count];
    for (uint32_t i = 0; i < m_Count; ++i)
        m_Buckets[i].lists = &m_Lists[i];
}

TimerWheel::~TimerWheel()
{
    if (m_Buckets == nullptr)
        return;
    FreeLabeled(m_Lists, kMemNnet);
    FreeLabeled(m_Buckets, kMemNnet);
}

bool TimerWheel::Insert(TimerEntry& entry, TimerListKind list, uint32_t delay, uint32_t now)
{
    if (entry.IsLinked() || m_Buckets == nullptr)
        return false;
    if (!m_Armed)
        m_CurrentTime = RoundDown(now);
    const uint32_t due = RoundDown(now + delay);
    const uint32_t offset = due - m_CurrentTime;
    uint32_t slots = offset / m_Resolution;
    if (slots < 1)
        slots = 1;
    if (slots > m_Count - 1)
        slots = m_Count - 1;
    Bucket& bucket = m_Buckets[(m_CurrentIndex + slots) % m_Count];
    entry.dueTime = IsTimeLater(due, m_CurrentTime) ? due : m_CurrentTime + m_Resolution;
    bucket.lists->lists[list].PushBack(entry);
    bucket.flagged = true;
    // The bucket's own time: past the span that is the last bucket before the current one.
    const uint32_t candidate = m_CurrentTime + slots * m_Resolution;
    if (!m_Armed || IsTimeLater(m_NextDueTime, candidate))
    {
        m_NextDueTime = candidate;
        m_Armed = true;
    }
    return true;
}

TimerBucketLists* TimerWheel::NextDueBucket(uint32_t now)
{
    const uint32_t rounded = RoundDown(now);
    if (!m_Armed)
    {
        m_CurrentTime = rounded;
        return nullptr;
    }
    if (IsTimeLater(m_CurrentTime, rounded))
        return nullptr;  // the clock went back
    if (IsTimeLater(m_NextDueTime, rounded))
    {
        m_CurrentIndex = uint32_t((m_CurrentIndex + uint64_t((rounded - m_CurrentTime) / m_Resolution)) % m_Count);
        m_CurrentTime = rounded;
        return nullptr;
    }
    m_CurrentIndex = uint32_t((m_CurrentIndex + uint64_t((m_NextDueTime - m_CurrentTime) / m_Resolution)) % m_Count);
    m_CurrentTime = m_NextDueTime;
    Bucket& bucket = m_Buckets[m_CurrentIndex];
    TimerBucketLists* taken = nullptr;
    if (bucket.flagged)
    {
        bucket.flagged = false;
        taken = bucket.lists;
    }
    m_Armed = false;
    m_NextDueTime = m_CurrentTime + kDisarmedDistance;
    for (uint32_t distance = 1; distance < m_Count; ++distance)
    {
        if (m_Buckets[(m_CurrentIndex + distance) % m_Count].flagged)
        {
            m_NextDueTime = m_CurrentTime + distance * m_Resolution;
            m_Armed = true;
            break;
        }
    }
    return taken;
}

void TimerWheel::RunDue(uint32_t now, Handler handler, void* context)
{
    while (TimerBucketLists* lists = NextDueBucket(now))
    {
        for (TimerListKind kind : kProcessingOrder)
        {
            // One entry at a time: a handler may cancel other timers of this list. Timers
            // armed meanwhile land in later buckets, so the list runs dry.
            TimerList& list = lists->lists[kind];
            while (TimerEntry* entry = list.first)
            {
                entry->Unlink();
                if (IsTimeLater(entry->dueTime, m_CurrentTime))
                    Insert(*entry, kind, entry->dueTime - m_CurrentTime, m_CurrentTime);
                else
                    handler(context, kind, *entry);
            }
        }
    }
}

int TimerWheel::BucketOf(const TimerEntry& entry) const
{
    if (!entry.IsLinked() || m_Buckets == nullptr)
        return -1;
    for (uint32_t i = 0; i < m_Count; ++i)
    {
        const TimerBucketLists* lists = m_Buckets[i].lists;
        if (lists != nullptr && entry.owner >= &lists->lists[0] && entry.owner < &lists->lists[0] + kTimerListCount)
            return int(i);
    }
    return -1;
}
} // namespace NNET
