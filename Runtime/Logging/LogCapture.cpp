/*
 * Redirects the post-log and print hooks into the innermost living capture, found through one
 * static pointer. Each capture remembers the pointer and hooks it found and puts them back when
 * destroyed, so captures must end in the reverse order of their creation. The mutex covers the
 * hooks' writes, which may come from worker threads; the reading methods take no lock, so workers
 * should have finished before results are read.
 */
#include "Runtime/Logging/LogCapture.h"

#include <cstdio>
#include <mutex>

namespace
{
LogCapture* s_CurrentCapture = nullptr;
std::mutex s_Mutex;
}

LogCapture::LogCapture()
    : m_Previous(s_CurrentCapture), m_PreviousLogHook(GetPostLogHook()), m_PreviousPrintHook(GetConsolePrintHook())
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_CurrentCapture = this;
    SetPostLogHook(&LogCapture::OnLog);
    SetConsolePrintHook(&LogCapture::OnPrint);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_CurrentCapture = m_Previous;
    SetPostLogHook(m_PreviousLogHook);
    SetConsolePrintHook(m_PreviousPrintHook);
}

void LogCapture::OnLog(const LogRecord& record)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_CurrentCapture == nullptr)
        return;
    CapturedLog entry;
    // Copied because the record only points at its texts. Null becomes empty, since a std::string
    // can't be built from null.
    entry.message = record.message != nullptr ? record.message : "";
    entry.file = record.file != nullptr ? record.file : "";
    entry.line = record.line;
    entry.mode = record.mode;
    entry.instanceID = record.instanceID;
    entry.errorNumber = record.errorNumber;
    entry.exceptionType = record.exceptionType != nullptr ? record.exceptionType : "";
    entry.type = LogTypeFromMode(record.mode);
    s_CurrentCapture->m_Records.push_back(std::move(entry));
}

bool LogCapture::OnPrint(LogType, const char* format, va_list args)
{
    char buffer[16384];
    // Formatted before the lock is taken, into a buffer of this call, so threads wait only for the
    // append.
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_CurrentCapture != nullptr)
        s_CurrentCapture->m_Console += buffer;
    return false;
}

// Counts records, not occurrences: a message that holds the text twice adds one, and an empty text
// matches each record.
int LogCapture::Count(std::string_view text) const
{
    int count = 0;
    for (const CapturedLog& record : m_Records)
        if (record.message.find(text) != std::string::npos)
            ++count;
    return count;
}

int LogCapture::CountOfType(LogType type) const
{
    int count = 0;
    for (const CapturedLog& record : m_Records)
        if (record.type == type)
            ++count;
    return count;
}

void LogCapture::Clear()
{
    m_Records.clear();
    m_Console.clear();
}
