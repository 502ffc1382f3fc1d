#include "Runtime/Logging/LogAssert.h"

#include <csignal>
#include <cstdio>

// Minimal log core: prints records and calls the post-log hook.

namespace
{
ConsolePrintHook s_PrintHook = nullptr;
PostLogHook s_PostLogHook = nullptr;
StackTraceLogType s_StackTraceTypes[kLogTypeCount] = {
    kStackTraceLogScriptOnly, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly,
    kStackTraceLogNone, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly};
thread_local int t_NestingDepth = 0;
void RaiseTrap() { std::raise(SIGTRAP); }
DebugBreakHook s_DebugBreakHook = RaiseTrap;

void PrintFormatted(LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(type, format, args);
    va_end(args);
}
}

LogType LogTypeFromMode(int32_t mode)
{
    if (mode & 0x20000)
        return kLogTypeException;
    if (mode & 0x2951)
        return kLogTypeError;
    if (mode & 0x200002)
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void LogMessage(const LogRecord& record)
{
    LogRecord copy = record;
    if (copy.stackTrace == nullptr)
        copy.stackTrace = "";
    if (copy.strippedStackTrace == nullptr)
        copy.strippedStackTrace = "";
    LogMessageFormatted(copy);
}

void LogMessageFormatted(const LogRecord& record)
{
    ++t_NestingDepth;
    if (t_NestingDepth <= 2)
    {
        LogType type = LogTypeFromMode(record.mode);
        PrintFormatted(type, "%s\n", record.message);
        if (s_PostLogHook != nullptr)
            s_PostLogHook(record);
    }
    --t_NestingDepth;
    if (record.mode & kLogModeFatal)
        s_DebugBreakHook();
}

void LogMessageOnce(const char* text, int32_t mode, int32_t instanceID)
{
    LogRecord record;
    record.message = text;
    record.mode = mode;
    record.instanceID = instanceID;
    LogMessage(record);
}

void ClearLogMessageOnceSet() {}

void PrintConsole(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(kLogTypeDebug, format, args);
    va_end(args);
}

void PrintConsoleV(LogType type, const char* format, va_list args)
{
    bool toConsole = true;
    if (s_PrintHook != nullptr)
    {
        va_list copy;
        va_copy(copy, args);
        toConsole = s_PrintHook(type, format, copy);
        va_end(copy);
    }
    if (toConsole)
    {
        std::vfprintf(stdout, format, args);
        std::fflush(stdout);
    }
}

void SetConsolePrintHook(ConsolePrintHook hook) { s_PrintHook = hook; }
ConsolePrintHook GetConsolePrintHook() { return s_PrintHook; }
void SetPostLogHook(PostLogHook hook) { s_PostLogHook = hook; }
PostLogHook GetPostLogHook() { return s_PostLogHook; }

void SetStackTraceLogType(LogType type, StackTraceLogType value) { s_StackTraceTypes[type] = value; }
void SetStackTraceLogTypeOverride(LogType type, int32_t value)
{
    if (value >= 0)
        s_StackTraceTypes[type] = static_cast<StackTraceLogType>(value);
}
void SetAllStackTraceLogTypeOverrides(int32_t value)
{
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogTypeOverride(static_cast<LogType>(type), value);
}
StackTraceLogType GetStackTraceLogType(LogType type) { return s_StackTraceTypes[type]; }

void SetDebugBreakHook(DebugBreakHook hook) { s_DebugBreakHook = hook != nullptr ? hook : RaiseTrap; }

void PrintLongText(const char* text, int) { PrintConsole("%s\n", text); }
void CleanupLogSystem() {}

void DebugStringToFile(const char* message, const char* file, int line, int32_t mode, int32_t instanceID)
{
    LogRecord record;
    record.message = message;
    record.file = file;
    record.line = line;
    record.mode = mode;
    record.instanceID = instanceID;
    LogMessage(record);
}
