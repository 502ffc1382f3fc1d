#include "Runtime/Serialization/Remapper.h"

#include <cinttypes>
#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void ExitProcess()
{
    std::abort();
}

InstanceIDExhaustedHook s_ExhaustedHook = &ExitProcess;
}

void SetInstanceIDExhaustedHook(InstanceIDExhaustedHook hook)
{
    s_ExhaustedHook = hook != nullptr ? hook : &ExitProcess;
}

bool Remapper::ReserveInstanceIDs(int64_t count)
{
    if (count < 0 || int64_t(0x7FFFFFFF) - m_Highest < count)
    {
        ErrorString("The highest instance ID in the Remapper has overflown. The application will now exit.");
        s_ExhaustedHook();
        return false;
    }
    m_Highest += int32_t(count);
    return true;
}

int32_t Remapper::GetInstanceID(const PersistentObjectID& id)
{
    if (id.fileIndex == -1)
        return 0;
    if (m_RangeFile != -1 && id.fileIndex == m_RangeFile)
    {
        if (id.pathID < 0 || id.pathID > (int64_t(m_RangeEnd) - m_RangeStart) / 2)
        {
            ErrorString(FormatString("Path ID %" PRId64 " lies outside the instance-ID range of its file.", id.pathID).c_str());
            return 0;
        }
        return int32_t(int64_t(m_RangeStart) + 2 * id.pathID);
    }
    // One probe finds the ID or makes its slot.
    auto [entry, inserted] = m_ByID.insert(id, 0);
    if (!inserted)
        return entry->second;
    if (!ReserveInstanceIDs(2))
    {
        m_ByID.erase(entry);
        return 0;
    }
    entry->second = m_Highest;
    m_ByInstance.insert(m_Highest, id);
    return m_Highest;
}

void Remapper::ReserveForNewIDs(size_t count)
{
    m_ByID.reserve(count);
    m_ByInstance.reserve(count);
}

bool Remapper::GetPersistentObjectID(int32_t instanceID, PersistentObjectID& id) const
{
    if (m_RangeFile != -1 && instanceID >= m_RangeStart && instanceID <= m_RangeEnd)
    {
        id = PersistentObjectID{m_RangeFile, (int64_t(instanceID) - m_RangeStart) / 2};
        return true;
    }
    auto found = m_ByInstance.find(instanceID);
    if (found == m_ByInstance.end())
    {
        id = PersistentObjectID();
        return false;
    }
    id = found->second;
    return true;
}

bool Remapper::PreallocateRange(int32_t fileIndex, int64_t largestPathID)
{
    const int64_t largest = largestPathID > 0 ? largestPathID : 0;
    // 2 for the start, then 2 * largest, taken at 64 bits so a crafted path ID
    // cannot wrap into a range that seems to fit.
    if (largest > (int64_t(0x7FFFFFFF) - m_Highest - 2) / 2)
    {
        ErrorString(FormatString("Path ID %" PRId64 " is too large to give its file's objects instance IDs.", largestPathID).c_str());
        return false;
    }
    ReserveInstanceIDs(2);
    m_RangeStart = m_Highest;
    ReserveInstanceIDs(2 * largest);
    m_RangeEnd = m_Highest;
    m_RangeFile = fileIndex;
    return true;
}

void Remapper::ClearRange()
{
    m_RangeStart = 0;
    m_RangeEnd = 0;
    m_RangeFile = -1;
}

void Remapper::Remove(int32_t instanceID)
{
    auto found = m_ByInstance.find(instanceID);
    if (found == m_ByInstance.end())
        return;
    m_ByID.erase(found->second);
    m_ByInstance.erase(found);
}
