#include "Runtime/Misc/DelayedCallManager.h"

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
    // A multimap inserts after every record with an equal time. A time that is not a
    // finite number (a delay or repeat rate of NaN or infinity) is never due: its record
    // waits after every other at +infinity, where it cannot break the set's order.
    const double key = std::isfinite(call.time) ? call.time : std::numeric_limits<double>::infinity();
    if (m_SpareNodes.empty())
        return m_Calls.insert(CallSet::value_type(key, call));
    CallSet::node_type node = std::move(m_SpareNodes.back());
    m_SpareNodes.pop_back();
    node.key() = key;
    node.mapped() = call;
    return m_Calls.insert(std::move(node));
}

void DelayedCallManager::Erase(CallSet::iterator record)
{
    if (record == m_Next)
        ++m_Next;
    CallSet::node_type node = m_Calls.extract(record);
    if (m_SpareNodes.size() < kMaxSpareNodes)
        m_SpareNodes.push_back(std::move(node));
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
        DelayedCall record = current->second;
        if ((record.mode & modeMask) == 0 || record.runStamp == m_RunCounter || record.frame > frame)
        {
            current = m_Next;
            continue;
        }
        Object* object = Object::IDToPointer(record.objectInstanceID);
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
    std::vector<std::pair<DelayedCallCleanupFunction, void*>> cleanups;
    for (CallSet::iterator record = m_Calls.begin(); record != m_Calls.end();)
    {
        CallSet::iterator following = std::next(record);
        const DelayedCall entry = record->second;
        if (entry.objectInstanceID == objectInstanceID && entry.call == call && (match == nullptr || match(entry.userData, matchData)))
        {
            Erase(record);
            if (entry.cleanup != nullptr)
                cleanups.emplace_back(entry.cleanup, entry.userData);
        }
        record = following;
    }
    RunCleanups(cleanups);
}

void DelayedCallManager::CancelCallDelayedEither(int32_t objectInstanceID, DelayedCallFunction callA, DelayedCallFunction callB)
{
    std::vector<std::pair<DelayedCallCleanupFunction, void*>> cleanups;
    for (CallSet::iterator record = m_Calls.begin(); record != m_Calls.end();)
    {
        CallSet::iterator following = std::next(record);
        const DelayedCall entry = record->second;
        if (entry.objectInstanceID == objectInstanceID && (entry.call == callA || entry.call == callB))
        {
            Erase(record);
            if (entry.cleanup != nullptr)
                cleanups.emplace_back(entry.cleanup, entry.userData);
        }
        record = following;
    }
    RunCleanups(cleanups);
}

bool DelayedCallManager::HasDelayedCall(int32_t objectInstanceID, DelayedCallFunction call, DelayedCallMatchFunction match, void* matchData) const
{
    for (const auto& record : m_Calls)
        if (record.second.objectInstanceID == objectInstanceID && record.second.call == call && (match == nullptr || match(record.second.userData, matchData)))
            return true;
    return false;
}

void DelayedCallManager::ClearAll()
{
    while (!m_Calls.empty())
    {
        // Removed before its last call, so a call that cancels itself finds nothing.
        const DelayedCall entry = m_Calls.begin()->second;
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
