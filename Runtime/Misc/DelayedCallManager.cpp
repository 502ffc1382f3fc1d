#include "Runtime/Misc/DelayedCallManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Memory/ManagedTempMemScope.h"

TypeRecord DelayedCallManager::s_Type;

namespace
{
// Nodes kept for reuse at most: enough for the calls one frame reschedules in bulk.
constexpr size_t kMaxSpareNodes = 4096;
} // namespace

DelayedCallManager::DelayedCallManager(MemLabelId label, int creationMode) : GlobalGameManager(label, creationMode), m_Next(m_Calls.end())
{
}

void DelayedCallManager::CleanupBeforeDestroy()
{
    ClearAll();
    GlobalGameManager::CleanupBeforeDestroy();
}

DelayedCallManager::CallSet::iterator DelayedCallManager::Insert(const DelayedCall& call)
{
    uint32_t slot;
    if (m_FreeRecords.empty())
    {
        slot = uint32_t(m_Records.size());
        m_Records.emplace_back();
    }
    else
    {
        slot = m_FreeRecords.back();
        m_FreeRecords.pop_back();
    }

    // A time that is not a finite number (a delay or repeat rate of NaN or infinity) is
    // never due: its record waits after every other at +infinity, where it cannot break
    // the set's order.
    // Hinted at the end, the set still inserts after every record of an equal time, and a
    // call due no earlier than every other (the usual reschedule) goes in without a search.
    const double key = std::isfinite(call.time) ? call.time : std::numeric_limits<double>::infinity();
    CallSet::iterator position;
    if (m_SpareNodes.empty())
        position = m_Calls.insert(m_Calls.end(), CallSet::value_type(key, slot));
    else
    {
        CallSet::node_type node = std::move(m_SpareNodes.back());
        m_SpareNodes.pop_back();
        node.key() = key;
        node.mapped() = slot;
        position = m_Calls.insert(m_Calls.end(), std::move(node));
    }

    const uint32_t objectIndex = ObjectEntryFor(slot, call.objectInstanceID);
    Record& record = m_Records[slot];
    record.call = call;
    record.position = position;
    record.insertion = m_InsertionCount++;
    record.objectIndex = objectIndex;
    record.nextOfObject = kNoRecord;
    ObjectCalls& calls = m_Objects[objectIndex];
    record.previousOfObject = calls.last;
    if (calls.last == kNoRecord)
        calls.first = slot;
    else
        m_Records[calls.last].nextOfObject = slot;
    calls.last = slot;
    return position;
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

void DelayedCallManager::Erase(CallSet::iterator position)
{
    if (position == m_Next)
        ++m_Next;
    const uint32_t slot = position->second;
    UnlinkFromObject(slot);
    m_FreeRecords.push_back(slot);
    CallSet::node_type node = m_Calls.extract(position);
    if (m_SpareNodes.size() < kMaxSpareNodes)
        m_SpareNodes.push_back(std::move(node));
}

template<typename Test>
void DelayedCallManager::CollectObjectCalls(int32_t objectInstanceID, Test test, std::vector<uint32_t>& slots) const
{
    slots.clear();
    const auto found = m_ByObject.find(objectInstanceID);
    if (found == m_ByObject.end())
        return;
    for (uint32_t slot = m_Objects[found->second].first; slot != kNoRecord; slot = m_Records[slot].nextOfObject)
        if (test(m_Records[slot].call))
            slots.push_back(slot);
    std::sort(slots.begin(), slots.end(), [this](uint32_t a, uint32_t b) {
        const Record& first = m_Records[a];
        const Record& second = m_Records[b];
        if (first.position->first != second.position->first)
            return first.position->first < second.position->first;
        return first.insertion < second.insertion;
    });
}

void DelayedCallManager::CallDelayed(DelayedCallFunction call, int32_t objectInstanceID, void* userData, DelayedCallCleanupFunction cleanup, uint32_t mode,
                                     float delay, float repeatRate)
{
    TimeManager& time = GetTimeManager();
    double base = DBL_MAX;
    if (mode & kRunFixedFrameRate)
        base = time.GetFixedTime();
    if (mode & kRunDynamicFrameRate)
        base = base < time.GetDynamicTime() ? base : time.GetDynamicTime();
    if ((mode & (kRunFixedFrameRate | kRunDynamicFrameRate)) == 0)
        base = time.GetCurTime();

    DelayedCall record;
    record.time = base + double(delay);
    record.frame = (mode & kWaitForNextFrame) ? time.GetFrameCount() + 1 : -1;
    record.repeatRate = repeatRate;
    record.repeat = repeatRate != 0.0f;
    record.userData = userData;
    record.call = call;
    record.cleanup = cleanup;
    record.objectInstanceID = objectInstanceID;
    record.mode = mode;
    record.runStamp = m_RunCounter;
    Insert(record);
}

Object* DelayedCallManager::FindObject(uint32_t slot, int32_t objectInstanceID)
{
    Record& record = m_Records[slot];
    const uint32_t removals = Object::GetRegistryRemovalCount();
    if (record.foundObject != nullptr && record.foundInstanceID == objectInstanceID && record.foundRemovalCount == removals)
        return record.foundObject;
    // Only a found object is remembered: an instance ID without an object may get one
    // later without any removal.
    Object* object = Object::IDToPointer(objectInstanceID);
    record.foundObject = object;
    record.foundInstanceID = objectInstanceID;
    record.foundRemovalCount = removals;
    return object;
}

void DelayedCallManager::Update(uint32_t modeMask)
{
    ManagedTempMemScope scriptMemory;
    TimeManager& time = GetTimeManager();
    const double now = time.GetCurTime();
    const int32_t frame = time.GetFrameCount();
    ++m_RunCounter;

    CallSet::iterator current = m_Calls.begin();
    while (current != m_Calls.end() && current->first <= now && std::isfinite(current->first))
    {
        m_Next = std::next(current);
        DelayedCall record = m_Records[current->second].call;
        if ((record.mode & modeMask) == 0 || record.runStamp == m_RunCounter || record.frame > frame)
        {
            current = m_Next;
            continue;
        }
        Object* object = FindObject(current->second, record.objectInstanceID);
        if (object == nullptr)
        {
            Erase(current);
            if (record.cleanup != nullptr)
                record.cleanup(record.userData);
        }
        else if (record.repeat)
        {
            DelayedCall copy = record;
            copy.time = record.time + double(record.repeatRate);
            if (copy.mode & kWaitForNextFrame)
                copy.frame = frame + 1;
            // A rate that does not move the time forward (negative, or lost in the
            // rounding of a large time) would keep the call due for ever: it waits for
            // the next run instead.
            if (!(copy.time > record.time))
                copy.runStamp = m_RunCounter;
            CallSet::iterator inserted = Insert(copy);
            Erase(current);
            // The copy is visited again in this run when it falls before the next record;
            // one that is never due is not.
            if (std::isfinite(copy.time) && (m_Next == m_Calls.end() || m_Next->first > copy.time))
                m_Next = inserted;
            record.call(object, record.userData);
        }
        else
        {
            Erase(current);
            if (record.call(object, record.userData) == 1 && record.cleanup != nullptr)
                record.cleanup(record.userData);
        }
        current = m_Next;
    }
    m_Next = m_Calls.end();
    ReleaseEmptiedObjects();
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
    std::vector<uint32_t> slots;
    CollectObjectCalls(objectInstanceID, [call](const DelayedCall& entry) { return entry.call == call; }, slots);
    std::vector<std::pair<DelayedCallCleanupFunction, void*>> cleanups;
    for (uint32_t slot : slots)
    {
        const DelayedCall entry = m_Records[slot].call;
        if (match != nullptr && !match(entry.userData, matchData))
            continue;
        Erase(m_Records[slot].position);
        if (entry.cleanup != nullptr)
            cleanups.emplace_back(entry.cleanup, entry.userData);
    }
    ReleaseEmptiedObjects();
    RunCleanups(cleanups);
}

void DelayedCallManager::CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction callA, DelayedCallFunction callB)
{
    std::vector<uint32_t> slots;
    CollectObjectCalls(objectInstanceID, [callA, callB](const DelayedCall& entry) { return entry.call == callA || entry.call == callB; }, slots);
    std::vector<std::pair<DelayedCallCleanupFunction, void*>> cleanups;
    for (uint32_t slot : slots)
    {
        const DelayedCall entry = m_Records[slot].call;
        Erase(m_Records[slot].position);
        if (entry.cleanup != nullptr)
            cleanups.emplace_back(entry.cleanup, entry.userData);
    }
    ReleaseEmptiedObjects();
    RunCleanups(cleanups);
}

bool DelayedCallManager::HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallMatchFunction match, void* matchData) const
{
    std::vector<uint32_t> slots;
    CollectObjectCalls(objectInstanceID, [call](const DelayedCall& entry) { return entry.call == call; }, slots);
    for (uint32_t slot : slots)
        if (match == nullptr || match(m_Records[slot].call.userData, matchData))
            return true;
    return false;
}

void DelayedCallManager::ClearAll()
{
    while (!m_Calls.empty())
    {
        // Removed before its last call, so a call that cancels itself finds nothing.
        const DelayedCall entry = m_Records[m_Calls.begin()->second].call;
        Erase(m_Calls.begin());
        if (entry.mode & kRunOnClearAll)
            if (Object* object = Object::IDToPointer(entry.objectInstanceID))
                entry.call(object, entry.userData);
        if (entry.cleanup != nullptr)
            entry.cleanup(entry.userData);
    }
    m_Next = m_Calls.end();
    m_SpareNodes.clear();
    m_SpareNodes.shrink_to_fit();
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
