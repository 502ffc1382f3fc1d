#pragma once
// DelayedCallManager: runs native callbacks later, after a delay in seconds,
// optionally repeating at a fixed rate, in the player-loop points the caller selects
// by mode bits. Every call belongs to an object by instance ID and is dropped once
// that object no longer exists. A call whose time is not a finite number (a delay or
// repeat rate of NaN or infinity) is never due; it stays pending until cancelled.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Utilities/HashMap.h"

// A one-shot call answers 1 for its clean-up to run after it, 0 to keep its data, or
// kDelayedCallRunAgain to be scheduled again with its mode and no delay, keeping its data:
// the same as scheduling itself anew as its last act, without the work of a new call.
typedef int (*DelayedCallFunction)(Object* object, void* userData);
inline constexpr int kDelayedCallRunAgain = 2;
typedef void (*DelayedCallCleanupFunction)(void* userData);
typedef bool (*DelayedCallMatchFunction)(void* userData, void* matchData);
class DelayedCallBatch;
// Makes the calls of a batch (below), as their call function would make each of them.
typedef void (*DelayedCallBatchFunction)(DelayedCallBatch& batch);

enum DelayedCallMode : uint32_t
{
    kRunFixedFrameRate = 1,
    kRunDynamicFrameRate = 2,
    kRunStartupFrame = 4,
    kWaitForNextFrame = 8,
    kAfterLoadingCompleted = 16,
    kEndOfFrame = 32,
    kRunOnClearAll = 64,
};

// The fields up to repeat are those a run reads of every call it passes.
struct DelayedCall
{
    double time;
    void* userData;
    // Null for a call that a run makes only one by one.
    DelayedCallBatchFunction batch;
    int32_t frame;
    int32_t runStamp;
    uint32_t mode;
    bool repeat;
    float repeatRate;
    DelayedCallFunction call;
    DelayedCallCleanupFunction cleanup;
    int32_t objectInstanceID;
};

// Due one-shot calls of one batch function and mode, next to each other in the order a run
// makes its calls, that the run hands to their batch function in one go (a frame's coroutine
// resumes). The batch function makes them in order, one after another, while each answers
// kDelayedCallRunAgain; the run then schedules those again together. The batch ends after a
// call that answers anything else, or during which the manager was called (it first schedules
// the calls answered before), an object left the registry or the time changed: the run makes
// the rest one by one, so every call runs in the same order and sees the same manager as it
// would alone.
class DelayedCallBatch
{
public:
    struct Call
    {
        Object* object;
        void* userData;
        // The run's own: the call's record and its entry in the bucket walked.
        uint32_t slot;
        uint32_t entry;
    };
    // The next call to make, null once the batch is over. Every call it gives is answered.
    const Call* Next()
    {
        if (m_At == m_End || !Unchanged()) [[unlikely]]
            return nullptr;
        return Advance();
    }
    // The call `ahead` places after the one Next gave last (1: the next), null past the
    // batch's calls: a batch function may read what it will need early. Such a call is
    // still pending until Next gives it, and may be ended before then.
    const Call* Peek(size_t ahead) const
    {
        DebugAssert(ahead >= 1);
        return static_cast<size_t>(m_End - m_At) >= ahead ? NonNull(m_At + (ahead - 1)) : nullptr;
    }
    // What the call Next gave last answered, as its call function would.
    void Answer(int result)
    {
        m_Result = result;
        if (result != kDelayedCallRunAgain) [[unlikely]]
            m_End = m_At;
    }

private:
    friend class DelayedCallManager;
    DelayedCallBatch(const Call* begin, const Call* end, const TimeManager& time, double dueTime, int32_t dueFrame)
        : m_Begin(begin), m_At(begin), m_End(end), m_Time(&time), m_TimeChanges(time.GetTimeChangeCount()), m_Removals(Object::GetRegistryRemovalCount()),
          m_DueTime(dueTime), m_DueFrame(dueFrame)
    {
    }
    // A place among the batch's calls is never null: so a caller that tests the call Next or
    // Peek gave tests only whether there was one.
    static const Call* NonNull(const Call* call)
    {
        if (call == nullptr)
            __builtin_unreachable();
        return call;
    }
    const Call* Advance() { return NonNull(m_At++); }
    // No object left the registry and the time did not change since the batch began.
    bool Unchanged() const { return Object::GetRegistryRemovalCount() == m_Removals && m_Time->GetTimeChangeCount() == m_TimeChanges; }
    const Call* m_Begin;
    const Call* m_At;
    const Call* m_End;
    const TimeManager* m_Time;
    uint64_t m_TimeChanges;
    uint32_t m_Removals;
    int m_Result = kDelayedCallRunAgain;
    // When the calls that answer to run again are due again.
    double m_DueTime;
    int32_t m_DueFrame;
    // Ended, by the manager called during the last call made or by the run after the batch
    // function: the calls answered before it are scheduled again, and it is out of the set as
    // the running call, made with this insertion.
    bool m_Closed = false;
    uint64_t m_RunningInsertion = 0;
    // The record of that call: read from here once the batch is ended, as the list of its
    // calls may have gone with a clearing.
    uint32_t m_RunningSlot = 0;
    // The run's own: the list of calls placed together that the batch's calls begin, whose
    // first they are; UINT32_MAX for none.
    uint32_t m_Kept = UINT32_MAX;
};

class DelayedCallManager : public GlobalGameManager
{
public:
    DelayedCallManager(MemLabelId label, int creationMode);
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void CleanupBeforeDestroy() override;

    virtual void Update(uint32_t modeMask);

    // With a batch function, a run may make the call together with others of the same batch
    // function and mode through it; the batch function serves calls of this function only.
    void CallDelayed(DelayedCallFunction call, int32_t objectInstanceID, void* userData, DelayedCallCleanupFunction cleanup, uint32_t mode, float delay,
                     float repeatRate, DelayedCallBatchFunction batch = nullptr);
    void CancelCallDelayed(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallMatchFunction match, void* matchData);
    void CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction callA, DelayedCallFunction callB);
    bool HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallMatchFunction match, void* matchData) const;
    void ClearAll();
    // The call a batch is making is not pending, as no running call is.
    size_t GetPendingCount() const { return m_PendingCount - (BatchRunningSlot() != kNoRecord ? 1 : 0); }

private:
    static constexpr uint32_t kNoRecord = UINT32_MAX;
    // The pending calls in the order they come due: by time, and among equal times in
    // the order they were scheduled. Each time has a bucket that lists its calls as they
    // were added; a call that is taken out only stops matching its entry, so that a call
    // rescheduled every frame (a coroutine's resume) costs an append, not a removal from
    // and an insertion into an ordered tree. A bucket goes once it holds no call, and
    // drops its stale entries once they outnumber its calls or a run took calls out of it;
    // neither happens while a run walks the buckets.
    struct BucketEntry
    {
        // Left unset by a growth that the caller writes over (a batch's scheduling again).
        BucketEntry() {}
        BucketEntry(uint32_t slot, uint64_t insertion) : slot(slot), insertion(insertion) {}
        uint32_t slot;
        uint64_t insertion;
    };
    // A list of calls placed together (its index in m_KeptCalls) and its count of placings
    // then: a list placed again keeps its calls, and is its last placing's.
    struct KeptPlacing
    {
        uint32_t index;
        uint32_t placings;
    };
    struct Bucket
    {
        std::vector<BucketEntry> entries;
        // The lists of calls placed together into it, by their placings.
        std::vector<KeptPlacing> kept;
        // Entries before this one are known not to match.
        size_t head = 0;
        uint32_t live = 0;
        bool queued = false;
    };
    typedef std::map<double, Bucket> CallSet;
    // Two cache lines: what a run reads of every call it passes (the fields up to the
    // call's repeat) is in the first, with all that a batch's call from a kept list reads
    // and writes of it.
    struct alignas(64) Record
    {
        // The call's place: the count of insertions before it, and its bucket, whose key is
        // its time in the set (+infinity for a time that is not a finite number).
        uint64_t insertion;
        CallSet::iterator bucket;
        // The list of the calls a batch's scheduling again placed together with this one
        // (an index in m_KeptCalls), kNoRecord for a call placed alone. The list may have
        // been given to other calls since: it is this call's only while it names the slot
        // at the call's own place.
        uint32_t kept = kNoRecord;
        bool pending = false;
        DelayedCall call;
        // The object the slot's last call was found to belong to, with the registry's
        // removal count then. A call rescheduled into the slot it leaves (a coroutine's
        // resume) finds its object again without a lookup while no object has left the
        // registry. Kept when the slot is taken by a call of the same object; Insert forgets
        // it when the slot takes another object's call, so a found object always belongs
        // to the slot's call.
        Object* foundObject = nullptr;
        uint32_t foundRemovalCount = 0;
        int32_t foundInstanceID = 0;
        // The calls of one object are linked in order of insertion, so that the object's
        // queries and cancellations visit only its own calls.
        uint32_t previousOfObject;
        uint32_t nextOfObject;
        // The object's entry in m_Objects. Kept when the slot is freed: a call rescheduled
        // into the slot its call left finds its object's entry again without a lookup.
        uint32_t objectIndex = kNoRecord;
    };
    static_assert(sizeof(void*) != 8 || sizeof(Record) == 128, "a record is two cache lines");
    // Calls a batch makes at most: their records stay in the cache from the batch's collection
    // to their scheduling again.
    static constexpr size_t kMaxBatchCalls = 64;
    // The calls a batch scheduled again together, in their order, with the insertion of the
    // first: the next insertions are the others', their entries follow each other in their
    // bucket, and they share every field a run tests but the object. Each of the first count
    // is still pending at its own insertion: a call that leaves the set or is placed anew
    // cuts the list short before it (CutKeptAt). While no object has left the registry since
    // the batch that placed them began (an object may have gone during its calls), the next
    // run's batch makes them from this list instead of collecting them anew.
    struct KeptCalls
    {
        uint64_t firstInsertion = 0;
        uint32_t count = 0;
        uint32_t removals = 0;
        uint32_t placings = 0;
        DelayedCallBatch::Call calls[kMaxBatchCalls];
    };
    // Whether the kept list still holds the call in the slot, at its place in the list.
    bool HoldsCall(const KeptCalls& kept, size_t place, uint32_t slot) const
    {
        return place < kept.count && kept.calls[place].slot == slot && m_Records[slot].pending && m_Records[slot].insertion == kept.firstInsertion + place;
    }
    static_assert(offsetof(Record, call) + offsetof(DelayedCall, repeat) < 64, "what a run reads of a call is in its record's first line");
    // A list that holds the call in the slot, whose record is the given one, keeps only the
    // calls before it: the call is about to leave the set or its place.
    void CutKeptAt(const Record& record, uint32_t slot)
    {
        if (record.kept == kNoRecord)
            return;
        KeptCalls& kept = *m_KeptCalls[record.kept];
        // A list given to later calls since starts after this call's insertion: the place wraps.
        const uint64_t place = record.insertion - kept.firstInsertion;
        if (place < kept.count && kept.calls[place].slot == slot)
            kept.count = uint32_t(place);
    }
    // One object's linked calls. An entry whose last call left stays until the end of the
    // run or cancellation that emptied it, so that a call which reschedules itself (a
    // coroutine's resume) keeps its object's entry instead of removing and adding it.
    struct ObjectCalls
    {
        uint32_t first = kNoRecord;
        uint32_t last = kNoRecord;
        int32_t instanceID = 0;
        bool live = false;
        bool emptied = false;
    };

    uint32_t Insert(const DelayedCall& call);
    // Puts the call in the slot's record into the set after every call of its time.
    void PlaceInSet(uint32_t slot);
    // What the end of a one-shot call needs of it: read from its record while the record is
    // still the call's own, saved before a takeover or a clearing during the call changes it.
    struct RanCall
    {
        void* userData;
        DelayedCallFunction call;
        DelayedCallBatchFunction batch;
        DelayedCallCleanupFunction cleanup;
        int32_t objectInstanceID;
        uint32_t mode;
        static RanCall Of(const DelayedCall& call);
    };
    // A call the run made in the slot, which answered kDelayedCallRunAgain, scheduled again
    // while its record is still its own: only its time changes.
    void ScheduleAgainInPlace(uint32_t slot);
    // The rare calls of a run: one whose object is gone (dropped) or a repeating one.
    void RunDroppedOrRepeating(uint32_t slot, Object* object, int32_t frame);
    // The end of a one-shot call other than a run again in place: a run again in a new
    // call, its record's release and its clean-up.
    // The call is known by the insertion it ran with.
    void FinishOneShot(uint32_t slot, uint64_t insertion, int result, uint32_t outerRunning, uint32_t clearings);
    // The end of a one-shot call that threw: finished as one that answered 1, so it leaves
    // the set and its clean-up runs, once.
    [[gnu::noinline, gnu::cold]] void FinishThrown(uint32_t slot, uint64_t insertion, uint32_t outerRunning, uint32_t clearings);
    // Keeps what the end of the running call in the slot needs before its record changes.
    void SaveRunningCall(uint32_t slot);
    // The details saved for the running call of the insertion, end() when there are none.
    std::vector<std::pair<uint64_t, RanCall>>::iterator FindSavedCall(uint64_t insertion);
    // The details saved for the running call of the insertion, forgotten.
    RanCall TakeSavedCall(uint64_t insertion);
    // When a call of the mode is due after the delay, from now.
    static double DueTime(const TimeManager& time, uint32_t mode, float delay);
    static int32_t DueFrame(const TimeManager& time, uint32_t mode);
    // A call of the mode due after the delay, from now.
    DelayedCall MakeCall(DelayedCallFunction call, int32_t objectInstanceID, void* userData, DelayedCallCleanupFunction cleanup, uint32_t mode, float delay,
                         float repeatRate, DelayedCallBatchFunction batch) const;
    // Where a walk stands in its run: what tells the calls it may make from those that wait.
    struct WalkStart
    {
        uint64_t firstInsertion;
        int32_t run;
        uint64_t repeatCopies;
        uint32_t clearings;
        // The first insertion that waits for the next run: calls scheduled during it wait,
        // unless a nested run or a repeating call's copy (the counts given) may have put
        // calls behind the walk that may run now.
        uint64_t WaitingFrom(int32_t runCounter, uint64_t copies) const { return runCounter == run && copies == repeatCopies ? firstInsertion : UINT64_MAX; }
    };
    // Makes the due calls from the bucket's entry on that share its call's batch function and
    // mode through a batch, the first of them found to belong to the object. Answers the
    // entry of the last call made, or kNoRecord when the batch made none.
    uint32_t RunBatch(Bucket& bucket, uint32_t first, Object* object, uint32_t modeMask, int32_t frame, const WalkStart& start);
    // Schedules the batch's calls before end again, all of which answered kDelayedCallRunAgain.
    void ScheduleBatchAgain(const DelayedCallBatch& batch, const DelayedCallBatch::Call* end);
    // A call from outside during a batch's call: the batch ends with that call, which leaves
    // the set as a running call does, and schedules the calls answered before it first.
    void CloseOpenBatch()
    {
        if (m_OpenBatch != nullptr) [[unlikely]]
            CloseBatch();
    }
    void CloseBatch();
    // Ends the batch with its last call made, which leaves the set as a running call does,
    // the calls answered before it scheduled again first.
    void EndBatch(DelayedCallBatch& batch);
    // The record of the call an open batch is making, still in the set; kNoRecord without one.
    uint32_t BatchRunningSlot() const { return m_OpenBatch != nullptr && m_OpenBatch->m_At != m_OpenBatch->m_Begin ? m_OpenBatch->m_At[-1].slot : kNoRecord; }
    void Erase(uint32_t slot);
    // Erase in two halves: the call leaves the set (it is no longer pending), then its
    // record leaves its object and is freed. Its bucket is queued for the sweep once it
    // holds no call or its stale entries are enough to compact. InRun is for a call a run
    // makes: a run mostly takes a bucket's calls out one after another (a frame's resumes),
    // and its sweep follows the walk, so the bucket is queued at the first call taken out,
    // without counting its stale entries.
    template<bool InRun = false>
    void TakeOutOfSet(Record& record);
    void FreeRecord(uint32_t slot);
    bool Matches(const BucketEntry& entry) const
    {
        const Record& record = m_Records[entry.slot];
        return record.pending && record.insertion == entry.insertion;
    }
    CallSet::iterator BucketFor(double key);
    // The key of a call's bucket: its time, or +infinity for a time that is not a finite number.
    static double SetKey(double time);
    // Queues a bucket not queued yet for the sweep.
    void QueueForSweep(CallSet::iterator bucket);
    void ForgetLastBucket();
    // Removes the buckets left without calls and compacts the other queued ones (full of
    // stale entries, or taken from by a run), unless a run is walking them.
    void SweepBuckets();
    // A walk over the buckets, from its start to its end, also an end by a call's exception:
    // the emptied objects are released, and the buckets swept once no walk is left.
    struct WalkScope;
    void UnlinkFromObject(uint32_t slot);
    // The entry of the object the call in the slot belongs to, made when it has none.
    uint32_t ObjectEntryFor(uint32_t slot, int32_t objectInstanceID);
    // Removes the entries of objects left without calls.
    void ReleaseEmptiedObjects();
    // The object of the call in the slot, null once it no longer exists.
    Object* FindObject(uint32_t slot);
    Object* FindObject(uint32_t slot, uint32_t removals);
    // The same for a slot whose found object is not known to be alive (the registry's
    // removal count then given): looked up and kept.
    [[gnu::noinline]] Object* LookUpObject(uint32_t slot, uint32_t removals);
    // The slots of the object's calls that pass the test, in the set's order.
    template<typename Test>
    void CollectObjectCalls(int32_t objectInstanceID, Test test, std::vector<uint32_t>& slots) const;

    CallSet m_Calls;
    size_t m_PendingCount = 0;
    // The bucket of the last insertion: rescheduled calls mostly share one time. Its key
    // is kept beside it, NaN (which no time equals) while there is none.
    CallSet::iterator m_LastBucket;
    double m_LastBucketKey = std::numeric_limits<double>::quiet_NaN();
    // By time: a bucket may go before its turn comes (the set is cleared).
    std::vector<double> m_BucketsToSweep;
    // The entry arrays of removed buckets, kept for the next buckets.
    std::vector<std::vector<BucketEntry>> m_SpareEntries;
    int m_Walks = 0;
    // Counts the clearings: a run during which a call cleared the set stops its walk.
    uint32_t m_Clearings = 0;
    std::vector<Record> m_Records;
    std::vector<uint32_t> m_FreeRecords;
    core::hash_map<int32_t, uint32_t> m_ByObject;
    std::vector<ObjectCalls> m_Objects;
    std::vector<uint32_t> m_FreeObjects;
    std::vector<uint32_t> m_EmptiedObjects;
    uint64_t m_InsertionCount = 0;
    int32_t m_RunCounter = 0;
    // The due time and frame of a call that runs again, for one mode, kept while the time
    // manager's change count stays the same: a frame's resumes mostly share them. No two
    // time managers show the same count, so it also tells one manager from another.
    struct DueNow
    {
        uint64_t timeChanges = 0;
        uint32_t mode = 0;
        int32_t frame = 0;
        double time = 0.0;
    };
    // m_DueNow for the mode, made again when the time or the mode changed.
    const DueNow& DueNowFor(const TimeManager& time, uint32_t mode);
    DueNow m_DueNow;
    // Counts the copies of repeating calls scheduled, the only calls a run schedules that
    // may come due in the same run.
    uint64_t m_RepeatCopies = 0;
    // The record of the one-shot call a run is making, out of the set but still its
    // object's: a call of the same object scheduled during it (a coroutine's next resume)
    // takes the record over, keeping its link and its object's entry. kNoRecord once
    // taken over, and outside a call. A batch's call is made the running one only when its
    // batch closes.
    uint32_t m_RunningSlot = kNoRecord;
    // The details of running calls whose records were taken over or cleared, by the insertion
    // they ran with: a run reads a call's details from its record only while it is its own.
    // Nested calls end first, so the last one saved is mostly the one taken next.
    std::vector<std::pair<uint64_t, RanCall>> m_SavedCalls;
    // The batch whose call is being made, until its end or the manager is called.
    DelayedCallBatch* m_OpenBatch = nullptr;
    // The lists of calls placed together, each in its own allocation, so that a batch making
    // calls from one keeps its place while others are added. A list is given back when its
    // bucket goes, or when a sweep finds no call of it left, never during a walk.
    std::vector<std::unique_ptr<KeptCalls>> m_KeptCalls;
    std::vector<uint32_t> m_FreeKeptCalls;
    // A list for a new group of calls placed together.
    uint32_t NewKeptCalls();
    // Gives the bucket's lists back, those that no call is in any more, or all of them; forgets
    // those placed again since.
    void ReleaseKeptCalls(Bucket& bucket, bool all);
};

// Manager slot 8; null while no delayed call manager exists.
DelayedCallManager* GetDelayedCallManagerPtr();
DelayedCallManager& GetDelayedCallManager();
void RegisterDelayedCallManagerClass();
