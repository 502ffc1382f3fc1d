#pragma once
// What crash reporting keeps for the crash-time writer: a ring of the most recent log
// messages and the user metadata (ordered by key). Both are changed on the engine's
// threads under a lock and read at crash time without one; a log entry keeps its
// message in place, so reading it touches no allocator. The ring's entries are all
// allocated up front for its largest size, so that a resize never moves them under a
// crash-time reader.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "Runtime/Utilities/CoreString.h"

struct CrashLogEntry
{
    static constexpr size_t kMaximumMessageBytes = 1024;

    CrashLogEntry() = default;
    // A longer message is cut to 1024 bytes.
    CrashLogEntry(const char* text, uint64_t timestamp, uint32_t frameCount, int16_t logType);

    char message[kMaximumMessageBytes + 1] = {};
    uint64_t ts = 0;
    uint32_t frame = 0;
    int16_t type = 0;
};

class CrashReportingState
{
public:
    static constexpr uint32_t kDefaultLogCapacity = 32;
    static constexpr uint32_t kMaximumLogCapacity = 50;

    explicit CrashReportingState(uint32_t logCapacity = kDefaultLogCapacity);
    ~CrashReportingState();
    CrashReportingState(const CrashReportingState&) = delete;
    CrashReportingState& operator=(const CrashReportingState&) = delete;

    // Nothing while the ring's capacity is 0.
    void AddLogMessage(const CrashLogEntry& entry);
    // A new capacity (0 turns the ring off): the newest entries that fit stay, in order,
    // from the first position on. False and nothing changed above kMaximumLogCapacity.
    bool ResizeLog(uint32_t capacity);
    // The entries held, oldest first.
    std::vector<CrashLogEntry> LogEntriesInOrder();
    void SetUserMetadata(const core::string& key, const core::string& value);
    void RemoveUserMetadata(const core::string& key);
    void Clear();

    // Read at crash time: the ring (entries [0, capacity), the next write position and
    // whether the ring has wrapped) and the metadata.
    uint32_t LogCapacity() const { return m_Capacity; }
    uint32_t LogWritePosition() const { return m_WritePosition; }
    bool LogWrapped() const { return m_Wrapped; }
    const CrashLogEntry& LogEntry(uint32_t index) const { return m_Entries[index]; }
    const std::map<core::string, core::string>& UserMetadata() const { return m_Metadata; }

private:
    std::vector<CrashLogEntry> EntriesInOrderLocked() const;

    std::mutex m_Mutex;
    CrashLogEntry* m_Entries;
    uint32_t m_Allocated;
    uint32_t m_Capacity;
    uint32_t m_WritePosition = 0;
    bool m_Wrapped = false;
    std::map<core::string, core::string> m_Metadata;
};

CrashReportingState& GetCrashReportingState();
