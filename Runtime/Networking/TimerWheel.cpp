#include "Runtime/Networking/TimerWheel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace NNET
{
namespace
{
constexpr uint32_t kDisarmedDistance = 0x3FFFFFFF;
} // namespace

TimerEntry& TimerList::PopFront()
{
    TimerEntry& entry = *first;
    Remove(entry);
    return entry;
}

void TimerEntry::Unlink()
{
    if (owner != nullptr)
        owner->Remove(*this);
}

TimerWheel::TimerWheel(uint32_t minTimeout, uint32_t maxTimeout, uint32_t now)
    : m_Count(0), m_Resolution(minTimeout != 0 ? minTimeout : 1)
    , m_ResolutionShift(std::has_single_bit(m_Resolution) ? std::countr_zero(m_Resolution) : -1)
{
    m_CurrentTime = RoundDown(now);
    m_NextDueTime = m_CurrentTime + kDisarmedDistance;
    // A bucket per step of the span, counted in 64 bits: a span of 2^32 steps (a maximum
    // timeout of 0xFFFFFFFF at 1 ms) would wrap a 32-bit count to no buckets at all. At
    // least two, so that a timer always lands in a bucket ahead of the one that runs.
    const uint64_t count = std::max<uint64_t>(uint64_t(maxTimeout) / m_Resolution + 1, 2);
    // The buckets' lists and their flags in two blocks, so that arming a timer never allocates.
    void* lists = nullptr;
    void* flags = nullptr;
    if (count <= UINT32_MAX)
    {
        lists = AllocateLabeledWithOptions(sizeof(TimerList) * kTimerListCount * count, 16, kMemNnet, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        flags = AllocateLabeledWithOptions(sizeof(uint64_t) * ((count + 63) / 64) + count, 16, kMemNnet, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                           __LINE__);
    }
    if (lists == nullptr || flags == nullptr)
    {
        FreeLabeled(lists, kMemNnet);
        FreeLabeled(flags, kMemNnet);
        ErrorString(FormatString("Timer wheel for a maximum timer timeout of %u ms in steps of %u ms could not be allocated; no timer will fire", maxTimeout, m_Resolution).c_str());
        return;
    }
    m_Count = uint32_t(count);
    const size_t flagWords = (size_t(m_Count) + 63) / 64;
    m_Flags = static_cast<uint64_t*>(flags);
    m_Kinds = reinterpret_cast<uint8_t*>(m_Flags + flagWords);
    std::memset(m_Flags, 0, sizeof(uint64_t) * flagWords + m_Count);
    m_Lists = new (lists) TimerList[size_t(m_Count) * kTimerListCount];
    for (int kind = 0; kind < kTimerListCount; ++kind)
        m_KindLists[kind] = m_Lists + size_t(kind) * m_Count;
}

TimerWheel::~TimerWheel()
{
    if (m_Lists == nullptr)
        return;
    FreeLabeled(m_Flags, kMemNnet);
    FreeLabeled(m_Lists, kMemNnet);
}

uint32_t TimerWheel::FirstFlagged(uint32_t begin, uint32_t end) const
{
    while (begin < end)
    {
        const uint32_t word = begin / 64;
        const uint64_t bits = m_Flags[word] & (~uint64_t(0) << (begin % 64));
        if (bits != 0)
        {
            const uint32_t found = word * 64 + uint32_t(std::countr_zero(bits));
            return found < end ? found : end;
        }
        begin = (word + 1) * 64;
    }
    return end;
}

inline bool TimerWheel::IsBucketDue(uint32_t rounded)
{
    if (!m_Armed)
    {
        m_CurrentTime = rounded;
        return false;
    }
    if (IsTimeLater(m_CurrentTime, rounded))
        return false;  // the clock went back
    if (IsTimeLater(m_NextDueTime, rounded))
    {
        // Right after a due bucket at the same time the clock is there already.
        if (rounded != m_CurrentTime)
        {
            m_CurrentIndex = IndexAhead(StepsIn(rounded - m_CurrentTime));
            m_CurrentTime = rounded;
        }
        return false;
    }
    return true;
}

inline bool TimerWheel::TakeDueBucket()
{
    const uint32_t index = m_NextDueIndex;
    m_CurrentIndex = index;
    m_CurrentTime = m_NextDueTime;
    // The bucket's flag is taken from its word, and the rest of the word is where the next
    // flagged bucket is looked for first (flags past the last bucket are never set).
    uint64_t& word = m_Flags[index / 64];
    const uint64_t bit = uint64_t(1) << (index % 64);
    const uint64_t flags = word;
    word = flags & ~bit;
    const bool taken = (flags & bit) != 0;
    // The nearest flagged bucket ahead: first up to the end of the wheel, then from its start.
    uint32_t next = 0;
    uint32_t distance = 0;
    const uint64_t above = flags & ~bit & (~uint64_t(0) << (index % 64));
    if (above != 0)
    {
        next = (index & ~63u) + uint32_t(std::countr_zero(above));
        distance = next - index;
    }
    else
    {
        const uint32_t ahead = FirstFlagged((index / 64 + 1) * 64, m_Count);
        if (ahead < m_Count)
        {
            next = ahead;
            distance = ahead - index;
        }
        else
        {
            const uint32_t wrapped = FirstFlagged(0, index);
            if (wrapped < index)
            {
                next = wrapped;
                distance = wrapped + m_Count - index;
            }
        }
    }
    m_Armed = distance != 0;
    m_NextDueTime = m_CurrentTime + (distance != 0 ? distance * m_Resolution : kDisarmedDistance);
    m_NextDueIndex = next;
    return taken;
}

bool TimerWheel::NextDueBucket(uint32_t now)
{
    // A due bucket whose timers were all cancelled is passed over.
    const uint32_t rounded = RoundDown(now);
    while (IsBucketDue(rounded))
        if (TakeDueBucket())
            return true;
    return false;
}

void TimerWheel::Reinsert(TimerEntry& entry, TimerListKind list)
{
    InsertUnlinked(entry, list, entry.dueTime - m_CurrentTime, m_CurrentTime);
}

inline void TimerWheel::RunList(TimerList& list, TimerListKind kind, Handler handler, void* context)
{
    // One entry at a time: a handler may cancel other timers of this list. Timers armed
    // meanwhile land in later buckets, so the list runs dry. A handler that arms a timer on
    // a disarmed wheel moves its clock, so the clock is read for each entry.
    while (list.first != nullptr)
    {
        TimerEntry& entry = list.PopFront();
        if (IsTimeLater(entry.dueTime, m_CurrentTime)) [[unlikely]]
            Reinsert(entry, kind);
        else
            handler(context, kind, entry);
    }
}

inline void TimerWheel::RunBucket(uint32_t index, uint8_t kinds, Handler handler, void* context)
{
    // A bucket armed with one kind of list runs that list alone; the others run their lists
    // in the fixed order, only those that were armed into.
    if ((kinds & (kinds - 1u)) == 0)
    {
        if (kinds != 0)
        {
            const TimerListKind kind = TimerListKind(std::countr_zero(kinds));
            RunList(ListOf(index, kind), kind, handler, context);
        }
        return;
    }
    if ((kinds & (1u << kTimerConnect)) != 0)
        RunList(ListOf(index, kTimerConnect), kTimerConnect, handler, context);
    if ((kinds & (1u << kTimerPing)) != 0)
        RunList(ListOf(index, kTimerPing), kTimerPing, handler, context);
    if ((kinds & (1u << kTimerResend)) != 0)
        RunList(ListOf(index, kTimerResend), kTimerResend, handler, context);
    if ((kinds & (1u << kTimerSend)) != 0)
        RunList(ListOf(index, kTimerSend), kTimerSend, handler, context);
    if ((kinds & (1u << kTimerAcknowledgement)) != 0)
        RunList(ListOf(index, kTimerAcknowledgement), kTimerAcknowledgement, handler, context);
}

void TimerWheel::RunDue(uint32_t now, Handler handler, void* context)
{
    // The same looks as NextDueBucket's, the time rounded once; the last look moves the
    // clock up to now.
    const uint32_t rounded = RoundDown(now);
    while (IsBucketDue(rounded))
    {
        if (!TakeDueBucket())
            continue;  // its timers were all cancelled
        // Timers armed while the bucket runs land in other buckets, so its kinds are
        // known before it runs.
        const uint32_t index = m_CurrentIndex;
        const uint8_t armed = m_Kinds[index];
        m_Kinds[index] = 0;
        RunBucket(index, armed, handler, context);
        // Most often the next bucket is later and the clock is at now already: the look
        // that would find so, in short.
        if (m_Armed && IsTimeLater(m_NextDueTime, rounded) && m_CurrentTime == rounded)
            return;
    }
}

int TimerWheel::BucketOf(const TimerEntry& entry) const
{
    if (!entry.IsLinked() || m_Lists == nullptr)
        return -1;
    if (entry.owner < m_Lists || entry.owner >= m_Lists + size_t(m_Count) * kTimerListCount)
        return -1;
    return int(size_t(entry.owner - m_Lists) % m_Count);
}
} // namespace NNET
