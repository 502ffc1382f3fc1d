#pragma once
// The connection timers of one worker: a wheel of buckets, one per resolution step over
// the configured span, each with five intrusive lists (resend, ping, connect,
// acknowledgement, send). Times are 32-bit millisecond counts compared in wrap-around
// arithmetic. An entry whose delay is longer than the span stays in the wheel for the
// turns it still needs, so it never fires early.

#include <cstdint>

#include "Runtime/Logging/DebugAssert.h"

namespace NNET
{
// True when time a is later than time b, across the 32-bit wrap; exactly half a turn apart,
// the smaller time is the later one.
inline bool IsTimeLater(uint32_t a, uint32_t b)
{
    const uint32_t ahead = a - b;
    return ahead - 1u < 0x7FFFFFFFu || (ahead == 0x80000000u && a < b);
}

enum TimerListKind
{
    kTimerResend = 0,
    kTimerPing = 1,
    kTimerConnect = 2,
    kTimerAcknowledgement = 3,
    kTimerSend = 4,
    kTimerListCount = 5,
};

struct TimerList;

// Kept inside the record that waits (a connection or a reliable unit).
struct TimerEntry
{
    TimerEntry* previous = nullptr;
    TimerEntry* next = nullptr;
    TimerList* owner = nullptr;
    // Whose timer this is: the wheels of a worker serve the connections of every host.
    void* context = nullptr;
    uint32_t dueTime = 0;

    bool IsLinked() const { return owner != nullptr; }
    // Takes the entry out of whatever list holds it (a cancelled timer).
    void Unlink();
};

// A ring of entries held by its first one, whose previous is the last: with one pointer a
// list, the default wheel of 12,001 buckets keeps its five kinds of lists in 480 KB instead
// of twice that.
struct TimerList
{
    TimerEntry* first = nullptr;

    void PushBack(TimerEntry& entry);
    // Takes out an entry the list holds.
    void Remove(TimerEntry& entry);
    // Takes out the first entry, which the list must have.
    TimerEntry& PopFront();
};

class TimerWheel
{
public:
    TimerWheel(uint32_t minTimeout, uint32_t maxTimeout, uint32_t now);
    ~TimerWheel();
    TimerWheel(const TimerWheel&) = delete;
    TimerWheel& operator=(const TimerWheel&) = delete;

    // Links the entry into the list of the bucket its delay reaches; false when it is
    // already linked somewhere or the wheel could not be allocated.
    bool Insert(TimerEntry& entry, TimerListKind list, uint32_t delay, uint32_t now)
    {
        if (entry.IsLinked() || m_Lists == nullptr)
            return false;
        InsertUnlinked(entry, list, delay, now);
        return true;
    }
    // Takes a timer out of its list, as TimerEntry::Unlink does. When it was the last timer
    // of the bucket, the bucket is passed over when its time comes instead of being taken
    // and run empty. list is the kind of list it waits in.
    void Cancel(TimerEntry& entry, TimerListKind list);
    // Takes the next bucket that is due at now, its flag cleared; false when none is.
    bool NextDueBucket(uint32_t now);

    // Takes due buckets until none is and hands each entry whose time has come to the
    // handler, lists in the order connect, ping, resend, send, acknowledgement; an entry
    // that still has turns to wait goes back into the wheel.
    typedef void (*Handler)(void* context, TimerListKind list, TimerEntry& entry);
    void RunDue(uint32_t now, Handler handler, void* context);

    uint32_t BucketCount() const { return m_Count; }
    uint32_t Resolution() const { return m_Resolution; }
    uint32_t CurrentIndex() const { return m_CurrentIndex; }
    uint32_t CurrentTime() const { return m_CurrentTime; }
    uint32_t NextDueTime() const { return m_NextDueTime; }
    bool IsArmed() const { return m_Armed; }
    // Where an entry waits: its bucket's index, or -1 when it is in none.
    int BucketOf(const TimerEntry& entry) const;

private:
    // A resolution that is a power of two (1 ms among them) rounds and divides by a mask and
    // a shift instead of a division: the wheel does both at every step of the clock.
    uint32_t RoundDown(uint32_t time) const { return m_ResolutionShift >= 0 ? time & ~(m_Resolution - 1) : time - time % m_Resolution; }
    uint32_t StepsIn(uint32_t span) const { return m_ResolutionShift >= 0 ? span >> m_ResolutionShift : span / m_Resolution; }
    // The bucket index steps after the current one, around the wheel, for fewer steps than
    // it has buckets (an armed wheel's due bucket is never further).
    uint32_t IndexAhead(uint32_t steps) const;
    // Insert for an entry in no list, on a wheel that has its buckets.
    void InsertUnlinked(TimerEntry& entry, TimerListKind list, uint32_t delay, uint32_t now);
    // Whether a bucket is due at the rounded time; when none is, the wheel's clock moves
    // up to it (unless it went back).
    bool IsBucketDue(uint32_t rounded);
    // Moves the clock to the due bucket and takes it (false when its flag was clear), then
    // looks for the next flagged bucket.
    bool TakeDueBucket();
    // Runs the bucket's lists whose bits are set in kinds (one bit a list kind).
    void RunBucket(uint32_t index, uint8_t kinds, Handler handler, void* context);
    void RunList(TimerList& list, TimerListKind kind, Handler handler, void* context);
    // Puts back an entry that still has turns to wait.
    [[gnu::noinline]] void Reinsert(TimerEntry& entry, TimerListKind list);
    // The first flagged bucket in [begin, end), or end when none is.
    uint32_t FirstFlagged(uint32_t begin, uint32_t end) const;
    void SetFlag(uint32_t index) { m_Flags[index / 64] |= uint64_t(1) << (index % 64); }

    TimerList& ListOf(uint32_t index, TimerListKind kind) const { return m_KindLists[kind][index]; }

    // The lists kind by kind, each kind's lists in bucket order from m_KindLists[kind], so
    // that timers of one kind in neighbouring buckets share cache lines; null when the wheel
    // could not be allocated.
    TimerList* m_Lists = nullptr;
    TimerList* m_KindLists[kTimerListCount] = {};
    // One bit a bucket that holds entries, so that finding the next due bucket skips 64
    // empty ones at a time.
    uint64_t* m_Flags = nullptr;
    // By bucket, a bit for each kind of list a timer was armed into since the bucket last
    // ran and that a cancel has not emptied since (in the flags' block, after them), so
    // that running it skips the lists never used.
    uint8_t* m_Kinds = nullptr;
    bool m_Armed = false;
    uint32_t m_Count;
    uint32_t m_Resolution;
    int m_ResolutionShift;  // log2 of the resolution, or -1 when it is no power of two
    uint32_t m_CurrentIndex = 0;
    uint32_t m_CurrentTime;
    uint32_t m_NextDueTime;
    // The bucket m_NextDueTime belongs to, while the wheel is armed.
    uint32_t m_NextDueIndex = 0;
};

// Arming a timer is inline: the transport arms one or more for every packet it sends.
inline void TimerList::PushBack(TimerEntry& entry)
{
    entry.owner = this;
    if (first == nullptr)
    {
        entry.previous = &entry;
        entry.next = &entry;
        first = &entry;
        return;
    }
    TimerEntry& last = *first->previous;
    entry.previous = &last;
    entry.next = first;
    last.next = &entry;
    first->previous = &entry;
}

inline void TimerList::Remove(TimerEntry& entry)
{
    if (entry.next == &entry)
        first = nullptr;
    else
    {
        entry.previous->next = entry.next;
        entry.next->previous = entry.previous;
        if (first == &entry)
            first = entry.next;
    }
    entry.owner = nullptr;
    entry.previous = nullptr;
    entry.next = nullptr;
}

inline void TimerWheel::Cancel(TimerEntry& entry, TimerListKind list)
{
    TimerList* const owner = entry.owner;
    if (owner == nullptr)
        return;
    // Out of its ring, inline: the acknowledgement of every reliable unit cancels its timer.
    owner->Remove(entry);
    // Only an emptied list of this wheel and kind changes its bucket's bits.
    const uintptr_t offset = reinterpret_cast<uintptr_t>(owner) - reinterpret_cast<uintptr_t>(m_KindLists[list]);
    if (owner->first != nullptr || offset >= uintptr_t(m_Count) * sizeof(TimerList))
        return;
    const uint32_t index = uint32_t(offset / sizeof(TimerList));
    const uint8_t kinds = uint8_t(m_Kinds[index] & ~(1u << list));
    m_Kinds[index] = kinds;
    if (kinds == 0)
        m_Flags[index / 64] &= ~(uint64_t(1) << (index % 64));
}

inline uint32_t TimerWheel::IndexAhead(uint32_t steps) const
{
    DebugAssert(steps < m_Count);
    const uint64_t index = uint64_t(m_CurrentIndex) + steps;
    return uint32_t(index >= m_Count ? index - m_Count : index);
}

inline void TimerWheel::InsertUnlinked(TimerEntry& entry, TimerListKind list, uint32_t delay, uint32_t now)
{
    if (!m_Armed)
        m_CurrentTime = RoundDown(now);
    const uint32_t due = RoundDown(now + delay);
    const uint32_t offset = due - m_CurrentTime;
    uint32_t slots = StepsIn(offset);
    if (slots < 1)
        slots = 1;
    if (slots > m_Count - 1)
        slots = m_Count - 1;
    const uint32_t index = IndexAhead(slots);
    entry.dueTime = IsTimeLater(due, m_CurrentTime) ? due : m_CurrentTime + m_Resolution;
    ListOf(index, list).PushBack(entry);
    SetFlag(index);
    m_Kinds[index] |= uint8_t(1u << list);
    // The bucket's own time: past the span that is the last bucket before the current one.
    const uint32_t candidate = m_CurrentTime + slots * m_Resolution;
    if (!m_Armed || IsTimeLater(m_NextDueTime, candidate))
    {
        m_NextDueTime = candidate;
        m_NextDueIndex = index;
        m_Armed = true;
    }
}
} // namespace NNET
