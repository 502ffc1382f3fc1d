/*
 * Keeps the latest log messages in a ring and the user metadata in a map, both guarded by one
 * mutex, for crash reports to copy. AddLogMessage overwrites the oldest entry once the ring is
 * full, and readers get a copy ordered from oldest to newest.
 */
#include "Modules/NuvroAnalytics/CrashReportingState.h"

#include <algorithm>
#include <cstring>

CrashLogEntry::CrashLogEntry(const char* text, uint64_t timestamp, uint32_t frameCount, int16_t logType) : ts(timestamp), frame(frameCount), type(logType)
{
    // Longer text is cut, so message needs room for kMaximumMessageBytes plus the terminator.
    const size_t length = text != nullptr ? strnlen(text, kMaximumMessageBytes) : 0;
    memcpy(message, text, length);
    message[length] = '\0';
}

// Allocates at least the maximum at once, so ResizeLog never has to reallocate. A capacity of 0
// becomes 1 here; only ResizeLog can turn the ring off.
CrashReportingState::CrashReportingState(uint32_t logCapacity)
    : m_Entries(new CrashLogEntry[std::max(logCapacity, kMaximumLogCapacity)]), m_Allocated(std::max(logCapacity, kMaximumLogCapacity)), m_Capacity(logCapacity > 0 ? logCapacity : 1)
{
}

CrashReportingState::~CrashReportingState()
{
    delete[] m_Entries;
}

void CrashReportingState::AddLogMessage(const CrashLogEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_Capacity == 0)
        return;
    m_Entries[m_WritePosition] = entry;
    if (++m_WritePosition == m_Capacity)
    {
        m_WritePosition = 0;
        m_Wrapped = true;
    }
}

std::vector<CrashLogEntry> CrashReportingState::EntriesInOrderLocked() const
{
    std::vector<CrashLogEntry> entries;
    // Once wrapped, the oldest entry is at the write position: after 12 messages in a ring of 10
    // that is slot 2, so slots 2 to 9 come before 0 and 1.
    if (m_Wrapped)
        entries.insert(entries.end(), m_Entries + m_WritePosition, m_Entries + m_Capacity);
    entries.insert(entries.end(), m_Entries, m_Entries + m_WritePosition);
    return entries;
}

std::vector<CrashLogEntry> CrashReportingState::LogEntriesInOrder()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return EntriesInOrderLocked();
}

bool CrashReportingState::ResizeLog(uint32_t capacity)
{
    if (capacity > kMaximumLogCapacity || capacity > m_Allocated)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (capacity == m_Capacity)
        return true;
    // Copied out first, because the newest entries are then written back over the same array from
    // slot 0.
    const std::vector<CrashLogEntry> entries = EntriesInOrderLocked();
    const size_t kept = std::min<size_t>(entries.size(), capacity);
    std::copy(entries.end() - static_cast<std::ptrdiff_t>(kept), entries.end(), m_Entries);
    m_Capacity = capacity;
    // Ten entries cut to 4 fill the ring, so the next write replaces the oldest at slot 0; grown
    // to 20, writing goes on at slot 10.
    m_Wrapped = kept == capacity && capacity != 0;
    m_WritePosition = m_Wrapped ? 0 : static_cast<uint32_t>(kept);
    return true;
}

void CrashReportingState::SetUserMetadata(const core::string& key, const core::string& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Metadata[key] = value;
}

void CrashReportingState::RemoveUserMetadata(const core::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Metadata.erase(key);
}

void CrashReportingState::Clear()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_WritePosition = 0;
    m_Wrapped = false;
    m_Metadata.clear();
}

CrashReportingState& GetCrashReportingState()
{
    static CrashReportingState s_State;
    return s_State;
}
