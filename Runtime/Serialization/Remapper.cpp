/*
 * Hands out instance IDs by counting m_Highest up and keeps both directions of the mapping in
 * step. A lookup by stored object tries the active range, then the file's array, then the hash
 * map; a miss goes to MakeID, which reserves an ID and records it in the pages. The way back finds
 * the page by binary search. An ID outside a range sits in its file's array or in the map, not
 * both, and Remove has to clear that entry as well as the page slot. Removed IDs are not reused,
 * since m_Highest never goes down.
 */
#include "Runtime/Serialization/Remapper.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>

#include "Runtime/Logging/DebugAssert.h"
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
    // Null becomes the default here, so ReserveInstanceIDs can call the hook without a check.
    s_ExhaustedHook = hook != nullptr ? hook : &ExitProcess;
}

bool Remapper::ReserveInstanceIDs(int64_t count)
{
    // The subtraction is done at 64 bits, so a huge count is compared and does not wrap. With
    // m_Highest at 0x7FFFFFFE only 1 is left, and a count of 2 fails.
    if (count < 0 || int64_t(0x7FFFFFFF) - m_Highest < count)
    {
        ErrorString("The highest instance ID in the Remapper has overflown. The application will now exit.");
        s_ExhaustedHook();
        // Reached when a replacement hook returns. m_Highest is unchanged, and callers have to
        // handle the refusal.
        return false;
    }
    m_Highest += int32_t(count);
    return true;
}

// A new page at the end of the list, or fresh slots for an emptied last page.
void Remapper::AddPage(uint32_t firstSlot)
{
    DebugAssert(m_Pages.empty() || m_Pages.back().firstSlot <= firstSlot);
    // An emptied last page keeps its entry and only gets new slots, so no two entries share a
    // firstSlot and the order FindSlot searches by holds.
    if (m_Pages.empty() || m_Pages.back().firstSlot != firstSlot)
        m_Pages.push_back(IDPage{firstSlot, 0, nullptr});
    m_Pages.back().slots = std::make_unique<IDSlot[]>(kPageSlots);
}

inline void Remapper::AppendID(int32_t instanceID, const PersistentObjectID& id)
{
    // IDs are even, so halving packs them densely: ID 600 is slot 300, which is index 44 of the
    // page starting at slot 256.
    const uint32_t slot = uint32_t(instanceID) / 2;
    const uint32_t firstSlot = slot - slot % kPageSlots;
    if (__builtin_expect(m_Pages.empty() || m_Pages.back().firstSlot != firstSlot || m_Pages.back().slots == nullptr, 0))
        AddPage(firstSlot);
    IDPage& page = m_Pages.back();
    page.slots[slot - firstSlot] = IDSlot{id.fileIndex, instanceID, id.pathID};
    ++page.live;
}

// Gives 0 and records nothing when the IDs have run out. It touches neither m_Files nor m_ByID, so
// the references into them that its callers hold across the call stay valid.
inline int32_t Remapper::MakeID(const PersistentObjectID& id)
{
    if (!ReserveInstanceIDs(2))
        return 0;
    AppendID(m_Highest, id);
    return m_Highest;
}

int32_t Remapper::GetInstanceID(const PersistentObjectID& id)
{
    if (id.fileIndex == -1)
        return 0;
    // While a range is active it overrides any IDs its file got earlier through the array or the
    // map.
    if (m_RangeFile != -1 && id.fileIndex == m_RangeFile)
    {
        const int32_t instanceID = RangeInstanceID(m_RangeStart, m_RangeEnd, id.pathID);
        if (instanceID == 0)
            ErrorString(FormatString("Path ID %" PRId64 " lies outside the instance-ID range of its file.", id.pathID).c_str());
        return instanceID;
    }
    FileIDs* file = id.fileIndex >= 0 && size_t(id.fileIndex) < m_Files.size() ? &m_Files[size_t(id.fileIndex)] : nullptr;
    // A negative path ID turns into a huge unsigned value here, so it fails the test and goes to
    // the map.
    if (file != nullptr && uint64_t(id.pathID) < file->byPathID.size())
    {
        int32_t& slot = file->byPathID[size_t(id.pathID)];
        if (slot != 0)
            return slot;
        if (file->inMap != 0)
        {
            // Given before the array reached it: it moves into the array.
            auto found = m_ByID.find(id);
            if (found != m_ByID.end())
            {
                slot = found->second;
                m_ByID.erase(found);
                --file->inMap;
                return slot;
            }
        }
        // If MakeID fails the slot stays 0, which still reads as none yet.
        slot = MakeID(id);
        return slot;
    }
    // One probe finds the ID or makes its slot.
    auto [entry, inserted] = m_ByID.insert(id, 0);
    if (!inserted)
        return entry->second;
    const int32_t made = MakeID(id);
    if (made == 0)
    {
        // The placeholder 0 has to go, or later calls would take it for an ID already given.
        m_ByID.erase(entry);
        return 0;
    }
    entry->second = made;
    // Only files that may have an array are counted, which also bounds the size of m_Files.
    if (id.fileIndex >= 0 && id.fileIndex < kMaxArrayFiles)
    {
        if (size_t(id.fileIndex) >= m_Files.size())
            m_Files.resize(size_t(id.fileIndex) + 1);
        ++m_Files[size_t(id.fileIndex)].inMap;
    }
    return made;
}

void Remapper::GetInstanceIDs(int32_t fileIndex, const int64_t* pathIDs, size_t count, int32_t* instanceIDs)
{
    // m_RangeFile is -1 when there is no range, so without the first test a batch for no file
    // would be taken for the range's file.
    if (fileIndex != -1 && fileIndex == m_RangeFile)
    {
        // The file's preallocated range; a path ID outside it takes GetInstanceID's error.
        const int32_t start = m_RangeStart;
        const int32_t end = m_RangeEnd;
        for (size_t i = 0; i < count; ++i)
        {
            const int32_t instanceID = RangeInstanceID(start, end, pathIDs[i]);
            instanceIDs[i] = instanceID != 0 ? instanceID : GetInstanceID(PersistentObjectID{fileIndex, pathIDs[i]});
        }
        return;
    }
    // The file's array, while no ID of the file waits in the map to move into it.
    FileIDs* file = fileIndex >= 0 && size_t(fileIndex) < m_Files.size() ? &m_Files[size_t(fileIndex)] : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const int64_t pathID = pathIDs[i];
        // inMap is read again for each path ID because GetInstanceID may lower or raise it. The
        // pointer stays good meanwhile: that call resizes m_Files only for a file index beyond its
        // end, and then file is null here.
        if (file != nullptr && file->inMap == 0 && uint64_t(pathID) < file->byPathID.size())
        {
            int32_t& slot = file->byPathID[size_t(pathID)];
            if (slot == 0)
                slot = MakeID(PersistentObjectID{fileIndex, pathID});
            instanceIDs[i] = slot;
        }
        else
            instanceIDs[i] = GetInstanceID(PersistentObjectID{fileIndex, pathID});
    }
}

bool Remapper::FindSlot(int32_t instanceID, size_t& pageIndex, uint32_t& slotIndex) const
{
    if (instanceID <= 0)
        return false;
    const uint32_t slot = uint32_t(instanceID) / 2;
    // The last page whose first slot is at most the ID's slot.
    auto after = std::upper_bound(m_Pages.begin(), m_Pages.end(), slot, [](uint32_t wanted, const IDPage& page) { return wanted < page.firstSlot; });
    if (after == m_Pages.begin())
        return false;
    const IDPage& page = *(after - 1);
    // A preallocated range can leave a gap between pages, so the page found may end before the
    // wanted slot.
    if (slot - page.firstSlot >= kPageSlots || page.slots == nullptr)
        return false;
    const IDSlot& found = page.slots[slot - page.firstSlot];
    // Comparing the whole ID rejects odd ones: 3 / 2 is slot 1, the slot of ID 2.
    if (found.fileIndex == -1 || found.instanceID != instanceID)
        return false;
    pageIndex = size_t(after - 1 - m_Pages.begin());
    slotIndex = slot - page.firstSlot;
    return true;
}

void Remapper::ReserveForNewIDs(size_t count)
{
    m_ByID.reserve(count);
    m_Pages.reserve(m_Pages.size() + count / kPageSlots + 1);
}

void Remapper::ReserveForNewIDsOfFile(int32_t fileIndex, int64_t largestPathID, size_t count)
{
    // An array at least about half full: never more than two slots and a page's worth
    // for each object the caller is about to give an ID.
    const bool closelyNumbered = fileIndex >= 0 && fileIndex < kMaxArrayFiles && largestPathID >= 0 && uint64_t(largestPathID) < 2 * uint64_t(count) + 1024;
    if (!closelyNumbered)
    {
        ReserveForNewIDs(count);
        return;
    }
    m_Pages.reserve(m_Pages.size() + count / kPageSlots + 1);
    if (size_t(fileIndex) >= m_Files.size())
        m_Files.resize(size_t(fileIndex) + 1);
    std::vector<int32_t>& byPathID = m_Files[size_t(fileIndex)].byPathID;
    // The array only grows, so IDs already in it keep their places. Map entries it now covers
    // remain counted in inMap until GetInstanceID moves them over.
    if (byPathID.size() <= size_t(largestPathID))
        byPathID.resize(size_t(largestPathID) + 1, 0);
}

bool Remapper::GetPersistentObjectID(int32_t instanceID, PersistentObjectID& id) const
{
    if (m_RangeFile != -1 && instanceID >= m_RangeStart && instanceID <= m_RangeEnd)
    {
        id = PersistentObjectID{m_RangeFile, (int64_t(instanceID) - m_RangeStart) / 2};
        return true;
    }
    size_t pageIndex = 0;
    uint32_t slotIndex = 0;
    if (!FindSlot(instanceID, pageIndex, slotIndex))
    {
        id = PersistentObjectID();
        return false;
    }
    const IDSlot& found = m_Pages[pageIndex].slots[slotIndex];
    id = PersistentObjectID{found.fileIndex, found.pathID};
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
    // The first reservation makes the start, which is the ID of path ID 0. With m_Highest at 2 and
    // a largest path ID of 10, the range is 4 to 24.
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
    size_t pageIndex = 0;
    uint32_t slotIndex = 0;
    if (!FindSlot(instanceID, pageIndex, slotIndex))
        return;
    IDSlot& found = m_Pages[pageIndex].slots[slotIndex];
    FileIDs* file = size_t(found.fileIndex) < m_Files.size() ? &m_Files[size_t(found.fileIndex)] : nullptr;
    // The array is trusted only if it holds this very ID. Its slot may be 0 while the entry still
    // waits in the map, and then the map's entry and its count are what must go.
    if (file != nullptr && uint64_t(found.pathID) < file->byPathID.size() && file->byPathID[size_t(found.pathID)] == instanceID)
        file->byPathID[size_t(found.pathID)] = 0;
    else if (m_ByID.erase(PersistentObjectID{found.fileIndex, found.pathID}) && file != nullptr)
        --file->inMap;
    // Cleared before the page's slots may be freed below, because found refers into them.
    found = IDSlot();
    // The page's place in the list stays (a few bytes), so that a removal never moves
    // the pages after it.
    if (--m_Pages[pageIndex].live == 0)
        m_Pages[pageIndex].slots.reset();
}
