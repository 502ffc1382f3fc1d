#include "Runtime/Misc/DelayedCallManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Memory/ManagedTempMemScope.h"

TypeRecord DelayedCallManager::s_Type;

namespace
{
// Entry arrays kept for new buckets at most.
constexpr size_t kMaxSpareEntryArrays = 16;
// A bucket drops its stale entries once they outnumber its calls and are more than this.
constexpr size_t kMinStaleEntriesToCompact = 32;

// A pending call is due in a run of these modes, of this stamp and frame: one of its modes is
// run, it was not scheduled during the run and its frame has come.
[[gnu::always_inline]] inline bool IsDue(const DelayedCall& call, uint32_t modeMask, int32_t run, int32_t frame)
{
    return (call.mode & modeMask) != 0 && call.runStamp != run && call.frame <= frame;
}
} // namespace

DelayedCallManager::DelayedCallManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode), m_LastBucket(m_Calls.end())
{
}

inline double DelayedCallManager::SetKey(double time)
{
    return std::isfinite(time) ? time : std::numeric_limits<double>::infinity();
}

inline void DelayedCallManager::QueueForSweep(CallSet::iterator bucket)
{
    bucket->second.queued = true;
    m_BucketsToSweep.push_back(bucket->first);
}

void DelayedCallManager::ForgetLastBucket()
{
    m_LastBucket = m_Calls.end();
    m_LastBucketKey = std::numeric_limits<double>::quiet_NaN();
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll();
    GlobalGameManager::CleanupBeforeDestroy();
}

uint32_t DelayedCallManager::Insert(const DelayedCall& call)
{
    uint32_t slot;
    const bool takesOverRunning = m_RunningSlot != kNoRecord && m_Records[m_RunningSlot].call.objectInstanceID == call.objectInstanceID;
    if (takesOverRunning)
    {
        SaveRunningCall(m_RunningSlot);
        slot = m_RunningSlot;
        m_RunningSlot = kNoRecord;
    }
    else if (m_FreeRecords.empty())
    {
        slot = uint32_t(m_Records.size());
        m_Records.emplace_back();
    }
    else
    {
        slot = m_FreeRecords.back();
        m_FreeRecords.pop_back();
    }

    if (takesOverRunning)
    {
        // Still linked to its object: the object's calls are put in order when they are
        // collected, so its place in the links does not matter.
        m_Records[slot].call = call;
        PlaceInSet(slot);
        return slot;
    }

    const uint32_t objectIndex = ObjectEntryFor(slot, call.objectInstanceID);
    Record& record = m_Records[slot];
    record.call = call;
    // The object found last stays only for a call of the same object.
    if (record.foundInstanceID != call.objectInstanceID)
        record.foundObject = nullptr;
    PlaceInSet(slot);
    record.objectIndex = objectIndex;
    record.nextOfObject = kNoRecord;
    ObjectCalls& calls = m_Objects[objectIndex];
    record.previousOfObject = calls.last;
    if (calls.last == kNoRecord)
        calls.first = slot;
    else
        m_Records[calls.last].nextOfObject = slot;
    calls.last = slot;
    return slot;
}

[[gnu::always_inline]] inline void DelayedCallManager::PlaceInSet(uint32_t slot)
{
    Record& record = m_Records[slot];
    // A pending call changes its place only through a batch's scheduling again, which cuts
    // the lists that hold it.
    DebugAssert(!record.pending);
    // Most insertions go to the bucket of the one before (the resumes of one frame), whose
    // key is the time itself. Otherwise a time that is not a finite number (a delay or
    // repeat rate of NaN or infinity) is never due: its record waits after every other at
    // +infinity, where it cannot break the set's order.
    const double time = record.call.time;
    const bool lastBucket = m_LastBucketKey == time;
    const CallSet::iterator bucket = lastBucket ? m_LastBucket : BucketFor(SetKey(time));
    bucket->second.entries.push_back(BucketEntry{slot, m_InsertionCount});
    ++bucket->second.live;
    ++m_PendingCount;
    record.bucket = bucket;
    record.insertion = m_InsertionCount++;
    record.pending = true;
    record.kept = kNoRecord;
}

[[gnu::always_inline]] inline const DelayedCallManager::DueNow& DelayedCallManager::DueNowFor(const TimeManager& time, uint32_t mode)
{
    if (time.GetTimeChangeCount() != m_DueNow.timeChanges || mode != m_DueNow.mode) [[unlikely]]
        m_DueNow = DueNow{time.GetTimeChangeCount(), mode, DueFrame(time, mode), DueTime(time, mode, 0.0f)};
    return m_DueNow;
}

[[gnu::always_inline]] inline void DelayedCallManager::ScheduleAgainInPlace(uint32_t slot)
{
    DelayedCall& call = m_Records[slot].call;
    const DueNow& due = DueNowFor(*GetTimeManagerPtr(), call.mode);
    call.time = due.time;
    call.frame = due.frame;
    call.runStamp = m_RunCounter;
    PlaceInSet(slot);
}

DelayedCallManager::CallSet::iterator DelayedCallManager::BucketFor(double key)
{
    if (m_LastBucketKey == key)
        return m_LastBucket;
    const auto [bucket, added] = m_Calls.try_emplace(key);
    if (added && !m_SpareEntries.empty())
    {
        bucket->second.entries = std::move(m_SpareEntries.back());
        m_SpareEntries.pop_back();
    }
    m_LastBucket = bucket;
    m_LastBucketKey = key;
    return bucket;
}

void DelayedCallManager::SweepBuckets()
{
    if (m_Walks != 0)
        return;
    for (const double key : m_BucketsToSweep)
    {
        const CallSet::iterator bucket = m_Calls.find(key);
        if (bucket == m_Calls.end())
            continue;
        Bucket& calls = bucket->second;
        calls.queued = false;
        if (calls.live == 0)
        {
            ReleaseKeptCalls(calls, true);
            if (m_LastBucket == bucket)
                ForgetLastBucket();
            if (m_SpareEntries.size() < kMaxSpareEntryArrays)
            {
                calls.entries.clear();
                m_SpareEntries.push_back(std::move(calls.entries));
            }
            m_Calls.erase(bucket);
            continue;
        }
        std::erase_if(calls.entries, [this](const BucketEntry& entry) { return !Matches(entry); });
        calls.head = 0;
        ReleaseKeptCalls(calls, false);
    }
    m_BucketsToSweep.clear();
}

uint32_t DelayedCallManager::NewKeptCalls()
{
    if (!m_FreeKeptCalls.empty())
    {
        const uint32_t index = m_FreeKeptCalls.back();
        m_FreeKeptCalls.pop_back();
        return index;
    }
    m_KeptCalls.push_back(std::make_unique<KeptCalls>());
    return uint32_t(m_KeptCalls.size() - 1);
}

void DelayedCallManager::ReleaseKeptCalls(Bucket& bucket, bool all)
{
    DebugAssert(m_Walks == 0);
    std::erase_if(bucket.kept, [&](const KeptPlacing& placing) {
        const uint32_t index = placing.index;
        const KeptCalls& kept = *m_KeptCalls[index];
        if (kept.placings != placing.placings)
            return true;
        bool held = false;
        for (size_t place = 0; !all && !held && place < kept.count; ++place)
            held = HoldsCall(kept, place, kept.calls[place].slot) && m_Records[kept.calls[place].slot].kept == index;
        if (!held)
            m_FreeKeptCalls.push_back(index);
        return !held;
    });
}

uint32_t DelayedCallManager::ObjectEntryFor(uint32_t slot, int32_t objectInstanceID)
{
    // The slot's last object: an entry freed since is no longer live, one given to
    // another object has another instance ID.
    const uint32_t remembered = m_Records[slot].objectIndex;
    if (remembered < m_Objects.size() && m_Objects[remembered].live && m_Objects[remembered].instanceID == objectInstanceID)
        return remembered;
    if (const auto found = m_ByObject.find(objectInstanceID); found != m_ByObject.end())
        return found->second;
    uint32_t index;
    if (m_FreeObjects.empty())
    {
        index = uint32_t(m_Objects.size());
        m_Objects.emplace_back();
    }
    else
    {
        index = m_FreeObjects.back();
        m_FreeObjects.pop_back();
    }
    ObjectCalls& calls = m_Objects[index];
    calls = ObjectCalls{};
    calls.instanceID = objectInstanceID;
    calls.live = true;
    m_ByObject.insert(objectInstanceID, index);
    return index;
}

void DelayedCallManager::UnlinkFromObject(uint32_t slot)
{
    const Record& record = m_Records[slot];
    ObjectCalls& calls = m_Objects[record.objectIndex];
    if (record.previousOfObject == kNoRecord)
        calls.first = record.nextOfObject;
    else
        m_Records[record.previousOfObject].nextOfObject = record.nextOfObject;
    if (record.nextOfObject == kNoRecord)
        calls.last = record.previousOfObject;
    else
        m_Records[record.nextOfObject].previousOfObject = record.previousOfObject;
    if (calls.first == kNoRecord && !calls.emptied)
    {
        calls.emptied = true;
        m_EmptiedObjects.push_back(record.objectIndex);
    }
}

void DelayedCallManager::ReleaseEmptiedObjects()
{
    for (uint32_t index : m_EmptiedObjects)
    {
        ObjectCalls& calls = m_Objects[index];
        calls.emptied = false;
        if (calls.first != kNoRecord)
            continue;
        m_ByObject.erase(calls.instanceID);
        calls.live = false;
        m_FreeObjects.push_back(index);
    }
    m_EmptiedObjects.clear();
}

void DelayedCallManager::Erase(uint32_t slot)
{
    TakeOutOfSet(m_Records[slot]);
    FreeRecord(slot);
}

void DelayedCallManager::FreeRecord(uint32_t slot)
{
    UnlinkFromObject(slot);
    m_FreeRecords.push_back(slot);
}

template<bool InRun>
[[gnu::always_inline]] inline void DelayedCallManager::TakeOutOfSet(Record& record)
{
    CutKeptAt(record, uint32_t(&record - m_Records.data()));
    record.pending = false;
    --m_PendingCount;
    Bucket& bucket = record.bucket->second;
    --bucket.live;
    // A bucket queued once (a frame's resumes, whose entries go stale one by one) is not
    // looked at again until its sweep.
    if (bucket.queued)
        return;
    const size_t stale = bucket.entries.size() - bucket.live;
    if (InRun || bucket.live == 0 || (stale > bucket.live && stale > kMinStaleEntriesToCompact))
        QueueForSweep(record.bucket);
}

template<typename Test>
void DelayedCallManager::CollectObjectCalls(int32_t objectInstanceID, Test test, std::vector<uint32_t>& slots) const
{
    slots.clear();
    const auto found = m_ByObject.find(objectInstanceID);
    if (found == m_ByObject.end())
        return;
    // A record out of the set (the call a run is making) is no longer the object's call.
    for (uint32_t slot = m_Objects[found->second].first; slot != kNoRecord; slot = m_Records[slot].nextOfObject)
        if (m_Records[slot].pending && test(m_Records[slot].call))
            slots.push_back(slot);
    std::sort(slots.begin(), slots.end(), [this](uint32_t a, uint32_t b) {
        const Record& first = m_Records[a];
        const Record& second = m_Records[b];
        if (first.bucket->first != second.bucket->first)
            return first.bucket->first < second.bucket->first;
        return first.insertion < second.insertion;
    });
}

void DelayedCallManager::CallDelayed(DelayedCallFunction call, int32_t objectInstanceID, void* userData, DelayedCallCleanupFunction cleanup, uint32_t mode,
                                     float delay, float repeatRate, DelayedCallBatchFunction batch)
{
    CloseOpenBatch();
    Insert(MakeCall(call, objectInstanceID, userData, cleanup, mode, delay, repeatRate, batch));
}

double DelayedCallManager::DueTime(const TimeManager& time, uint32_t mode, float delay)
{
    double base = DBL_MAX;
    if (mode & kRunFixedFrameRate)
        base = time.GetFixedTime();
    if (mode & kRunDynamicFrameRate)
        base = base < time.GetDynamicTime() ? base : time.GetDynamicTime();
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        base = time.GetCurTime();
    return base + double(delay);
}

int32_t DelayedCallManager::DueFrame(const TimeManager& time, uint32_t mode)
{
    return (mode & kWaitForNextFrame) ? time.GetFrameCount() + 1 : -1;
}

DelayedCall DelayedCallManager::MakeCall(DelayedCallFunction call, int32_t objectInstanceID, void* userData, DelayedCallCleanupFunction cleanup, uint32_t mode,
                                         float delay, float repeatRate, DelayedCallBatchFunction batch) const
{
    DelayedCall record;
    const TimeManager& time = GetTimeManager();
    record.time = DueTime(time, mode, delay);
    record.frame = DueFrame(time, mode);
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = call;
    record.batch = batch;
    record.cleanup = cleanup;
    record.objectInstanceID = objectInstanceID;
    record.mode = mode;
    record.runStamp = m_RunCounter;
    return record;
}

[[gnu::always_inline]] inline Object* DelayedCallManager::FindObject(uint32_t slot, uint32_t removals)
{
    const Record& record = m_Records[slot];
    DebugAssert(record.foundObject == nullptr || record.foundInstanceID == record.call.objectInstanceID);
    if (record.foundObject != nullptr && record.foundRemovalCount == removals) [[likely]]
        return record.foundObject;
    return LookUpObject(slot, removals);
}

[[gnu::always_inline]] inline Object* DelayedCallManager::FindObject(uint32_t slot)
{
    return FindObject(slot, Object::GetRegistryRemovalCount());
}

Object* DelayedCallManager::LookUpObject(uint32_t slot, uint32_t removals)
{
    Record& record = m_Records[slot];
    const int32_t objectInstanceID = record.call.objectInstanceID;
    // Only a found object is remembered: an instance ID without an object may get one
    // later without any removal.
    Object* object = Object::IDToPointer(objectInstanceID);
    record.foundObject = object;
    record.foundInstanceID = objectInstanceID;
    record.foundRemovalCount = removals;
    return object;
}

void DelayedCallManager::RunDroppedOrRepeating(uint32_t slot, Object* object, int32_t frame)
{
    // A copy: the call may move the records.
    DelayedCall copy = m_Records[slot].call;
    if (object == nullptr)
    {
        Erase(slot);
        if (copy.cleanup != nullptr)
            copy.cleanup(copy.userData);
        return;
    }
    const double time = copy.time;
    copy.time = time + double(copy.repeatRate);
    if (copy.mode & kWaitForNextFrame)
        copy.frame = frame + 1;
    // A rate that does not move the time forward (negative, or lost in the rounding of a
    // large time) would keep the call due for ever: it waits for the next run instead.
    if (!(copy.time > time))
        copy.runStamp = m_RunCounter;
    ++m_RepeatCopies;
    Insert(copy);
    Erase(slot);
    copy.call(object, copy.userData);
}

DelayedCallManager::RanCall DelayedCallManager::RanCall::Of(const DelayedCall& call)
{
    return RanCall{call.userData, call.call, call.batch, call.cleanup, call.objectInstanceID, call.mode};
}

void DelayedCallManager::SaveRunningCall(uint32_t slot)
{
    m_SavedCalls.emplace_back(m_Records[slot].insertion, RanCall::Of(m_Records[slot].call));
}

std::vector<std::pair<uint64_t, DelayedCallManager::RanCall>>::iterator DelayedCallManager::FindSavedCall(uint64_t insertion)
{
    const auto found = std::find_if(m_SavedCalls.rbegin(), m_SavedCalls.rend(), [insertion](const auto& saved) { return saved.first == insertion; });
    return found == m_SavedCalls.rend() ? m_SavedCalls.end() : std::prev(found.base());
}

DelayedCallManager::RanCall DelayedCallManager::TakeSavedCall(uint64_t insertion)
{
    const auto found = FindSavedCall(insertion);
    if (found == m_SavedCalls.end())
    {
        DebugAssert(false && "a running call's record changed without its details saved");
        return RanCall{};
    }
    const RanCall ran = found->second;
    m_SavedCalls.erase(found);
    return ran;
}

void DelayedCallManager::FinishOneShot(uint32_t slot, uint64_t insertion, int result, uint32_t outerRunning, uint32_t clearings)
{
    // A call that runs again while its record is still its own is scheduled again in place
    // by the run; this one's record was taken over or cleared, so it is scheduled anew.
    DebugAssert(result != kDelayedCallRunAgain || m_RunningSlot != slot);
    // Both a takeover and a clearing leave no running slot.
    const bool takenOver = m_RunningSlot != slot;
    const RanCall ran = takenOver ? TakeSavedCall(insertion) : RanCall::Of(m_Records[slot].call);
    // Without its saved details (asserted above) a call is not scheduled again: a call
    // without a function would fail only when it next ran.
    if (result == kDelayedCallRunAgain && ran.call != nullptr)
        Insert(MakeCall(ran.call, ran.objectInstanceID, ran.userData, ran.cleanup, ran.mode, 0.0f, 0.0f, ran.batch));
    // A clearing during the call has freed every record already, an outer call's too.
    const bool cleared = clearings != m_Clearings;
    m_RunningSlot = cleared ? kNoRecord : outerRunning;
    if (!takenOver && !cleared)
        FreeRecord(slot);
    if (result == 1 && ran.cleanup != nullptr)
        ran.cleanup(ran.userData);
}

void DelayedCallManager::FinishThrown(uint32_t slot, uint64_t insertion, uint32_t outerRunning, uint32_t clearings)
{
    FinishOneShot(slot, insertion, 1, outerRunning, clearings);
}

void DelayedCallManager::ScheduleBatchAgain(const DelayedCallBatch& batch, const DelayedCallBatch::Call* end)
{
    const size_t count = size_t(end - batch.m_Begin);
    if (count == 0)
        return;
    // The batch's calls come from one bucket: each leaves it as TakeOutOfSet<true> takes a
    // call out, and is placed again as ScheduleAgainInPlace places it, in the batch's order.
    // Still pending throughout, so the pending count stays.
    const CallSet::iterator from = m_Records[batch.m_Begin->slot].bucket;
    from->second.live -= uint32_t(count);
    if (!from->second.queued)
        QueueForSweep(from);
    const double time = batch.m_DueTime;
    const int32_t frame = batch.m_DueFrame;
    const int32_t runStamp = m_RunCounter;
    const CallSet::iterator bucket = BucketFor(SetKey(time));
    std::vector<BucketEntry>& entries = bucket->second.entries;
    bucket->second.live += uint32_t(count);
    Record* const records = m_Records.data();
    uint64_t insertion = m_InsertionCount;
    // Grown once for the batch, and written in place.
    const size_t placedAt = entries.size();
    entries.resize(placedAt + count);
    BucketEntry* placed = entries.data() + placedAt;
    // The calls' list for the next run, unless one is alone: the list whose first calls they
    // are, placed again, or a new one with their copy.
    uint32_t keptIndex = kNoRecord;
    // Calls that leave a list other than one placed again whole from its first call cut it.
    if (count == 1 || batch.m_Kept == kNoRecord)
        for (const DelayedCallBatch::Call* call = batch.m_Begin; call != end; ++call)
            CutKeptAt(records[call->slot], call->slot);
    if (count > 1)
    {
        keptIndex = batch.m_Kept != kNoRecord ? batch.m_Kept : NewKeptCalls();
        KeptCalls& kept = *m_KeptCalls[keptIndex];
        if (batch.m_Kept == kNoRecord)
            std::copy(batch.m_Begin, end, kept.calls);
        kept.firstInsertion = insertion;
        kept.count = uint32_t(count);
        kept.removals = batch.m_Removals;
        bucket->second.kept.push_back(KeptPlacing{keptIndex, ++kept.placings});
    }
    for (const DelayedCallBatch::Call* call = batch.m_Begin; call != end; ++call)
    {
        Record& record = records[call->slot];
        record.call.time = time;
        record.call.frame = frame;
        record.call.runStamp = runStamp;
        record.bucket = bucket;
        record.insertion = insertion;
        record.kept = keptIndex;
        *placed++ = BucketEntry{call->slot, insertion++};
    }
    m_InsertionCount = insertion;
}

void DelayedCallManager::CloseBatch()
{
    DelayedCallBatch& batch = *m_OpenBatch;
    m_OpenBatch = nullptr;
    EndBatch(batch);
}

void DelayedCallManager::EndBatch(DelayedCallBatch& batch)
{
    batch.m_Closed = true;
    batch.m_End = batch.m_At;
    if (batch.m_At == batch.m_Begin)
        return;
    const DelayedCallBatch::Call* running = batch.m_At - 1;
    batch.m_RunningSlot = running->slot;
    batch.m_RunningInsertion = m_Records[running->slot].insertion;
    ScheduleBatchAgain(batch, running);
    TakeOutOfSet<true>(m_Records[running->slot]);
    m_RunningSlot = running->slot;
}

uint32_t DelayedCallManager::RunBatch(Bucket& bucket, uint32_t first, Object* object, uint32_t modeMask, int32_t frame, const WalkStart& start)
{
    const std::vector<BucketEntry>& entries = bucket.entries;
    const uint32_t headSlot = entries[first].slot;
    const Record& headRecord = m_Records[headSlot];
    const DelayedCall& head = headRecord.call;
    const DelayedCallBatchFunction batchFunction = head.batch;
    const uint32_t mode = head.mode;
    const uint32_t removals = Object::GetRegistryRemovalCount();
    const Record* const records = m_Records.data();
    DelayedCallBatch::Call calls[kMaxBatchCalls];
    const DelayedCallBatch::Call* batchBegin = calls;
    const DelayedCallBatch::Call* batchEnd = calls;
    // The calls placed together with the first, from its list: they share what the walk's
    // tests read of it but their records' place and object, so while each is still pending at
    // its own insertion, its entry the next one in the bucket, it is due and served by the
    // batch function as the first is, and while no object left the registry since the batch
    // that placed them began, its found object exists.
    bool fromKept = false;
    if (headRecord.kept != kNoRecord)
    {
        const KeptCalls& kept = *m_KeptCalls[headRecord.kept];
        const size_t place = size_t(headRecord.insertion - kept.firstInsertion);
        if (kept.removals == removals && HoldsCall(kept, place, headSlot)) [[likely]]
        {
            DebugAssert(kept.calls[place].object == object && kept.calls[place].userData == head.userData);
            // The list's calls after the first are still its own: those that left it cut it.
            const size_t stop = std::min(size_t(kept.count), place + kMaxBatchCalls);
            for (size_t next = place + 1; next < stop; ++next)
            {
                DebugAssert(HoldsCall(kept, next, kept.calls[next].slot));
                DebugAssert(first + (next - place) < entries.size() && entries[first + (next - place)].slot == kept.calls[next].slot);
            }
            batchBegin = kept.calls + place;
            batchEnd = kept.calls + stop;
            fromKept = true;
        }
    }
    if (!fromKept)
    {
        calls[0] = DelayedCallBatch::Call{object, head.userData, headSlot, first};
        size_t count = 1;
        // The walk's tests, made ahead: nothing runs between them and the calls but the batch's
        // earlier calls, and the batch ends after any of those that could change their answers.
        // Nothing the tests call changes what they read of the manager, or moves the records.
        const uint64_t waitingFrom = start.WaitingFrom(m_RunCounter, m_RepeatCopies);
        const int32_t runCounter = m_RunCounter;
        const BucketEntry* const begin = entries.data();
        const BucketEntry* const end = begin + entries.size();
        for (const BucketEntry* at = begin + first + 1; at != end && count < kMaxBatchCalls; ++at)
        {
            const BucketEntry entry = *at;
            if (entry.insertion >= waitingFrom)
                break;
            if (!Matches(entry))
                continue;
            const Record& record = records[entry.slot];
            const DelayedCall& listed = record.call;
            if (!IsDue(listed, modeMask, runCounter, frame))
                continue;
            // A batch function serves the calls of one function.
            if (listed.batch != batchFunction || listed.mode != mode || listed.repeat)
                break;
            Object* found = FindObject(entry.slot, removals);
            if (found == nullptr)
                break;
            DelayedCallBatch::Call& call = calls[count++];
            call.object = found;
            call.userData = listed.userData;
            call.slot = entry.slot;
            call.entry = uint32_t(at - begin);
        }
        batchEnd = calls + count;
    }

    const TimeManager& time = *GetTimeManagerPtr();
    const DueNow& due = DueNowFor(time, mode);
    DelayedCallBatch batch(batchBegin, batchEnd, time, due.time, due.frame);
    if (fromKept && batchBegin == m_KeptCalls[headRecord.kept]->calls)
        batch.m_Kept = headRecord.kept;
    const uint32_t outerRunning = m_RunningSlot;
    m_OpenBatch = &batch;
    try
    {
        batchFunction(batch);
    }
    catch (...)
    {
        // The calls are left as a call that throws leaves them alone, and the manager no
        // longer points at the batch, which the unwinding frees: those answered before are
        // scheduled again, the throwing one is finished, the rest stay pending.
        if (m_OpenBatch == &batch)
            CloseBatch();
        if (batch.m_At != batch.m_Begin)
            FinishThrown(batch.m_RunningSlot, batch.m_RunningInsertion, outerRunning, start.clearings);
        throw;
    }
    if (m_OpenBatch == &batch)
        m_OpenBatch = nullptr;
    const size_t made = size_t(batch.m_At - batch.m_Begin);
    if (made == 0) [[unlikely]]
    {
        // The walk makes the first call itself only if nothing it tested may have changed
        // (its first Next would have given it); otherwise the call waits for the next run.
        if (batch.m_Closed || !batch.Unchanged())
            return first;
        DebugAssertMsg(false, "a batch function made no call");
        return kNoRecord;
    }
    // The calls from a list have their entries one after another from the first's.
    const uint32_t lastEntry = fromKept ? first + uint32_t(made - 1) : calls[made - 1].entry;
    // Every call made answered to run again, and after the last one nothing changed: the last
    // one would be scheduled again in place right after the others, at the same time and
    // frame, so it is placed together with them, and the next run serves it with them.
    if (!batch.m_Closed && batch.m_Result == kDelayedCallRunAgain && batch.Unchanged()) [[likely]]
    {
        ScheduleBatchAgain(batch, batch.m_At);
        return lastEntry;
    }
    // Nothing saw the calls made unless the batch was closed: the last one ends as the walk
    // ends a call, the others are scheduled again together before it.
    if (!batch.m_Closed)
        EndBatch(batch);
    const uint32_t lastSlot = batch.m_RunningSlot;
    const uint64_t insertion = batch.m_RunningInsertion;
    const int result = batch.m_Result;
    if (result == kDelayedCallRunAgain && m_RunningSlot == lastSlot)
    {
        m_RunningSlot = outerRunning;
        ScheduleAgainInPlace(lastSlot);
    }
    else
        FinishOneShot(lastSlot, insertion, result, outerRunning, start.clearings);
    return lastEntry;
}

struct DelayedCallManager::WalkScope
{
    explicit WalkScope(DelayedCallManager& manager) : manager(manager) { ++manager.m_Walks; }
    ~WalkScope()
    {
        --manager.m_Walks;
        manager.SweepBuckets();
        manager.ReleaseEmptiedObjects();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;
    DelayedCallManager& manager;
};

void DelayedCallManager::Update(uint32_t modeMask)
{
    CloseOpenBatch();
    ManagedTempMemScope scriptMemory;
    TimeManager& time = GetTimeManager();
    const double now = time.GetCurTime();
    const int32_t frame = time.GetFrameCount();
    ++m_RunCounter;

    // The walk visits the calls in the set's order, those added behind it included; a
    // call scheduled during the run carries the run's stamp and waits for the next one,
    // but a repeating call's copy does not, and runs again while it is due. Buckets keep
    // their entries (none is dropped or reordered) until the walk is over.
    const WalkScope walking(*this);
    const WalkStart start{m_InsertionCount, m_RunCounter, m_RepeatCopies, m_Clearings};
    const uint32_t clearings = start.clearings;
    for (CallSet::iterator bucket = m_Calls.begin(); bucket != m_Calls.end() && bucket->first <= now && std::isfinite(bucket->first);)
    {
        // Only a call can clear the set: the walk checks for a clearing after each call that
        // may have made one (a call that answers to run again in place has not: a clearing
        // takes its record).
        std::vector<BucketEntry>& entries = bucket->second.entries;
        // A call may add entries to the bucket, which moves them: the walk's place and the
        // bucket's end are read again after every call, once it is known not to have cleared.
        const BucketEntry* at = entries.data() + bucket->second.head;
        const BucketEntry* end = entries.data() + entries.size();
        for (; at != end; ++at)
        {
            const BucketEntry entry = *at;
            // A bucket lists its calls in the order they were added: the rest of this one
            // was scheduled during the run and waits for the next, unless a repeating
            // call's copy or a nested run put a call there that may run now.
            if (entry.insertion >= start.WaitingFrom(m_RunCounter, m_RepeatCopies))
                break;
            if (!Matches(entry))
                continue;
            const uint32_t slot = entry.slot;
            // Read in place first: the walk also passes every call scheduled during the run
            // (a coroutine's next resume), which waits.
            Record& record = m_Records[slot];
            const DelayedCall& listed = record.call;
            if (!IsDue(listed, modeMask, m_RunCounter, frame))
                continue;
            const size_t index = size_t(at - entries.data());
            Object* object = FindObject(slot);
            if (object == nullptr || listed.repeat) [[unlikely]]
            {
                RunDroppedOrRepeating(slot, object, frame);
                if (clearings != m_Clearings)
                    break;
                at = entries.data() + index;
                end = entries.data() + entries.size();
                continue;
            }
            if (listed.batch != nullptr)
                if (const uint32_t last = RunBatch(bucket->second, uint32_t(index), object, modeMask, frame, start); last != kNoRecord)
                {
                    if (clearings != m_Clearings)
                        break;
                    at = entries.data() + last;
                    end = entries.data() + entries.size();
                    continue;
                }
            // Finding the object moves no record, nor does a batch function that makes no call
            // and leaves the manager, the objects and the time alone.
            TakeOutOfSet<true>(record);
            const uint32_t outerRunning = m_RunningSlot;
            m_RunningSlot = slot;
            int result;
            try
            {
                // The record is still in place until the call starts.
                result = listed.call(object, listed.userData);
            }
            catch (...)
            {
                FinishThrown(slot, entry.insertion, outerRunning, clearings);
                throw;
            }
            // The common end of a coroutine's resume: the record is still the call's
            // own (neither taken over nor cleared), so only its time changes.
            if (result == kDelayedCallRunAgain && m_RunningSlot == slot) [[likely]]
            {
                DebugAssert(clearings == m_Clearings);
                m_RunningSlot = outerRunning;
                ScheduleAgainInPlace(slot);
            }
            else
            {
                FinishOneShot(slot, entry.insertion, result, outerRunning, clearings);
                if (clearings != m_Clearings)
                    break;
            }
            at = entries.data() + index;
            end = entries.data() + entries.size();
        }
        if (clearings != m_Clearings)
            break;
        ++bucket;
    }
}

namespace
{
// The clean-ups of cancelled records run once the walk over the set is done: a clean-up
// may cancel further calls (a coroutine's release cancels its waiter's resume), which must
// not take out the record the walk goes on with.
void RunCleanups(const std::vector<std::pair<DelayedCallCleanupFunction, void*>>& cleanups)
{
    for (const auto& [cleanup, userData] : cleanups)
        cleanup(userData);
}
} // namespace

void DelayedCallManager::CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallMatchFunction match, void* matchData)
{
    CloseOpenBatch();
    std::vector<uint32_t> slots;
    CollectObjectCalls(objectInstanceID, [call](const DelayedCall& entry) { return entry.call == call; }, slots);
    std::vector<std::pair<DelayedCallCleanupFunction, void*>> cleanups;
    for (uint32_t slot : slots)
    {
        const DelayedCall entry = m_Records[slot].call;
        if (match != nullptr && !match(entry.userData, matchData))
            continue;
        Erase(slot);
        if (entry.cleanup != nullptr)
            cleanups.emplace_back(entry.cleanup, entry.userData);
    }
    SweepBuckets();
    ReleaseEmptiedObjects();
    RunCleanups(cleanups);
}

void DelayedCallManager::CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction callA, DelayedCallFunction callB)
{
    CloseOpenBatch();
    std::vector<uint32_t> slots;
    CollectObjectCalls(objectInstanceID, [callA, callB](const DelayedCall& entry) { return entry.call == callA || entry.call == callB; }, slots);
    std::vector<std::pair<DelayedCallCleanupFunction, void*>> cleanups;
    for (uint32_t slot : slots)
    {
        const DelayedCall entry = m_Records[slot].call;
        Erase(slot);
        if (entry.cleanup != nullptr)
            cleanups.emplace_back(entry.cleanup, entry.userData);
    }
    SweepBuckets();
    ReleaseEmptiedObjects();
    RunCleanups(cleanups);
}

bool DelayedCallManager::HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallMatchFunction match, void* matchData) const
{
    std::vector<uint32_t> slots;
    CollectObjectCalls(objectInstanceID, [call](const DelayedCall& entry) { return entry.call == call; }, slots);
    // The call a batch is making is still in the set, but it is running.
    const uint32_t batchRunning = BatchRunningSlot();
    for (uint32_t slot : slots)
        if (slot != batchRunning && (match == nullptr || match(m_Records[slot].call.userData, matchData)))
            return true;
    return false;
}

void DelayedCallManager::ClearAll()
{
    CloseOpenBatch();
    ++m_Clearings;
    // The records out of the set and not free are those of the calls that runs are making,
    // at every nesting level: their ends still need their details.
    if (m_Walks != 0)
    {
        std::vector<bool> free(m_Records.size(), false);
        for (const uint32_t slot : m_FreeRecords)
            free[slot] = true;
        // A clearing made by a call that an outer clearing runs finds those saved already.
        for (uint32_t slot = 0; slot < m_Records.size(); ++slot)
            if (!m_Records[slot].pending && !free[slot] && FindSavedCall(m_Records[slot].insertion) == m_SavedCalls.end())
                SaveRunningCall(slot);
    }
    m_RunningSlot = kNoRecord;
    // Always the first call in the set's order, also one that an earlier call's
    // clean-up scheduled.
    while (m_PendingCount != 0)
    {
        Bucket& bucket = m_Calls.begin()->second;
        while (bucket.head < bucket.entries.size() && !Matches(bucket.entries[bucket.head]))
            ++bucket.head;
        if (bucket.head == bucket.entries.size())
        {
            if (m_LastBucket == m_Calls.begin())
                ForgetLastBucket();
            m_Calls.erase(m_Calls.begin());
            continue;
        }
        const uint32_t slot = bucket.entries[bucket.head].slot;
        // Removed before its last call, so a call that cancels itself finds nothing.
        const DelayedCall entry = m_Records[slot].call;
        Erase(slot);
        if (entry.mode & kRunOnClearAll)
            if (Object* object = Object::IDToPointer(entry.objectInstanceID))
                entry.call(object, entry.userData);
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
    m_Calls.clear();
    ForgetLastBucket();
    m_BucketsToSweep.clear();
    m_SpareEntries.clear();
    m_SpareEntries.shrink_to_fit();
    m_Records.clear();
    m_Records.shrink_to_fit();
    m_FreeRecords.clear();
    m_FreeRecords.shrink_to_fit();
    m_ByObject.clear();
    m_Objects.clear();
    m_Objects.shrink_to_fit();
    m_FreeObjects.clear();
    m_FreeObjects.shrink_to_fit();
    m_EmptiedObjects.clear();
    // A batch ended by the clearing may still point into a list: during a walk they are only
    // given back.
    m_FreeKeptCalls.clear();
    if (m_Walks == 0)
        m_KeptCalls.clear();
    else
        for (uint32_t index = 0; index < m_KeptCalls.size(); ++index)
            m_FreeKeptCalls.push_back(index);
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManager));
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}

void RegisterDelayedCallManagerClass()
{
    RegisterObjectClass({&DelayedCallManager::s_Type, GlobalGameManager::GetTypeStatic(), "DelayedCallManager", "", "Core", 98, sizeof(DelayedCallManager),
                         &ProduceObjectOfType<DelayedCallManager>});
}
