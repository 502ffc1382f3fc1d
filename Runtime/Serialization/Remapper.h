#pragma once
// Instance IDs of stored objects: each (global file index, path ID) gets a positive
// even ID, so that IDs of stored objects never meet the negative IDs of objects
// created at run time. A file loaded whole may take a preallocated range instead,
// where path ID p has range start + 2 * p and nothing enters the maps.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Utilities/HashMap.h"

struct PersistentObjectID
{
    int32_t fileIndex = -1; // -1 = none
    int64_t pathID = 0;

    bool operator<(const PersistentObjectID& other) const
    {
        return fileIndex != other.fileIndex ? fileIndex < other.fileIndex : pathID < other.pathID;
    }
    bool operator==(const PersistentObjectID& other) const = default;
};

struct PersistentObjectIDHash
{
    uint32_t operator()(const PersistentObjectID& id) const
    {
        const core::IntHash hash;
        const uint64_t pathID = static_cast<uint64_t>(id.pathID);
        return hash(hash(static_cast<uint32_t>(pathID)) ^ static_cast<uint32_t>(pathID >> 32) ^ (static_cast<uint32_t>(id.fileIndex) * 0x9E3779B1u));
    }
};

class Remapper
{
public:
    // 0 for no file; a path ID outside the active range of its file logs an error
    // and gives 0.
    int32_t GetInstanceID(const PersistentObjectID& id);
    // The instance IDs of count path IDs of one file, as count calls of GetInstanceID
    // give them.
    void GetInstanceIDs(int32_t fileIndex, const int64_t* pathIDs, size_t count, int32_t* instanceIDs);
    // False, with (-1, 0), for an ID no file object has.
    bool GetPersistentObjectID(int32_t instanceID, PersistentObjectID& id) const;
    // False when the IDs are exhausted (after the stop hook returned).
    bool ReserveInstanceIDs(int64_t count);
    // Reserves start + 2 * largest path ID for the file. A range that does not fit in
    // the remaining IDs is refused with an error and nothing is reserved.
    bool PreallocateRange(int32_t fileIndex, int64_t largestPathID);
    void ClearRange();
    void Remove(int32_t instanceID);
    // Makes room for `count` more IDs, so that a pass giving many objects their IDs does
    // not grow the map step by step.
    void ReserveForNewIDs(size_t count);
    // The same for `count` objects of one file whose path IDs are at most largestPathID:
    // where they are numbered closely enough, the file's IDs are kept in an array indexed
    // by path ID instead of the map.
    void ReserveForNewIDsOfFile(int32_t fileIndex, int64_t largestPathID, size_t count);

    int32_t GetHighestInstanceID() const { return m_Highest; }
    int32_t GetRangeStart() const { return m_RangeStart; }
    int32_t GetRangeEnd() const { return m_RangeEnd; }
    int32_t GetRangeFile() const { return m_RangeFile; }

private:
    // The stored object each ID given out stands for. IDs are given out
    // in increasing order, so these only ever grow at the end: pages of kPageSlots IDs
    // (an ID's slot is ID / 2), in ID order, whose slots are freed once the page's last
    // ID is removed. A preallocated range makes no pages for its IDs.
    struct IDSlot
    {
        int32_t fileIndex = -1; // -1 = no ID here
        int32_t instanceID = 0;
        int64_t pathID = 0;
    };
    struct IDPage
    {
        uint32_t firstSlot = 0;
        uint32_t live = 0;
        std::unique_ptr<IDSlot[]> slots;
    };
    static constexpr uint32_t kPageSlots = 256;

    void AppendID(int32_t instanceID, const PersistentObjectID& id);
    void AddPage(uint32_t firstSlot);
    // The page and the slot in it holding instanceID; false when no page holds it.
    bool FindSlot(int32_t instanceID, size_t& pageIndex, uint32_t& slotIndex) const;

    // A file's IDs by path ID, for the path IDs below byPathID.size() (0 = none yet); the
    // map holds the rest, and inMap counts the file's entries there, which an ID of the
    // array's span may still be until it is met again (the array can grow over them).
    struct FileIDs
    {
        std::vector<int32_t> byPathID;
        size_t inMap = 0;
    };
    // File indices past this never get an array.
    static constexpr int32_t kMaxArrayFiles = 1 << 16;

    int32_t MakeID(const PersistentObjectID& id);
    // The instance ID of a path ID in a preallocated range [start, end], 0 for one outside
    // it (a range starts at 2 or later).
    static int32_t RangeInstanceID(int32_t start, int32_t end, int64_t pathID)
    {
        return pathID >= 0 && pathID <= (int64_t(end) - start) / 2 ? int32_t(int64_t(start) + 2 * pathID) : 0;
    }

    // Looked up once per object a load meets: an open-addressing table, no node per entry.
    core::hash_map<PersistentObjectID, int32_t, PersistentObjectIDHash> m_ByID{kMemSerialization};
    std::vector<FileIDs> m_Files;
    std::vector<IDPage> m_Pages;
    int32_t m_Highest = 0;
    int32_t m_RangeStart = 0;
    int32_t m_RangeEnd = 0;
    int32_t m_RangeFile = -1;
};

// Called when the instance IDs of stored objects run out; the default ends the
// process. Tests replace it; null goes back to the default.
typedef void (*InstanceIDExhaustedHook)();
void SetInstanceIDExhaustedHook(InstanceIDExhaustedHook hook);
