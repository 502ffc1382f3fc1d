#pragma once
// Test support: collects every log record and console line while it lives, and keeps
// them off the console. Captures nest; the innermost one receives the messages.

#include <string>
#include <string_view>
#include <vector>

#include "Runtime/Logging/LogAssert.h"

struct CapturedLog
{
    std::string message;
    std::string file;
    int line = 0;
    int mode = 0;
    int instanceID = 0;
    int errorNumber = 0;
    std::string exceptionType;
    LogType type = kLogTypeLog;
};

class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<CapturedLog>& Records() const { return m_Records; }
    // Everything printed to the console while capturing, concatenated.
    const std::string& ConsoleText() const { return m_Console; }

    // Number of records whose message contains the text.
    int Count(std::string_view text) const;
    bool Contains(std::string_view text) const { return Count(text) > 0; }
    int CountOfType(LogType type) const;
    void Clear();

private:
    static void OnLog(const LogRecord& record);
    static bool OnPrint(LogType type, const char* format, va_list args);

    std::vector<CapturedLog> m_Records;
    std::string m_Console;
    LogCapture* m_Previous;
    PostLogHook m_PreviousLogHook;
    ConsolePrintHook m_PreviousPrintHook;
};
