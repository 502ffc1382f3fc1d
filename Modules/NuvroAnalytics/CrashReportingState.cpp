#include "Modules/NuvroAnalytics/CrashReportingState.h"

#include <cstring>

CrashLogEntry::CrashLogEntry(const char* text, uint64_t timestamp, uint32_t frameCount, int16_t logType) : ts(timestamp), frame(frameCount), type(logType)
{
    const size_t length = text != nullptr ? strnlen(text, kMaximumMessageBytes) : 0;
    memcpy(message, text, length);
    message[length] = '\0';
}

CrashReportingState::CrashReportingState(uint32_t logCapacity) : m_Entries(new CrashLogEntry[logCapacity > 0 ? logCapacity : 1]), m_Capacity(logCapacity > 0 ? logCapacity : 1)
{
}

CrashReportingState::~CrashReportingState()
{
    delete[] m_Entries;
}

void CrashReportingState::AddLogMessage(const CrashLogEntry& entry)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries[m_WritePosition] = entry;
    if (++m_WritePosition == m_Capacity)
    {
        m_WritePosition = 0;
        m_Wrapped = true;
    }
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
