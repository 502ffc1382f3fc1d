/*
 * Turns log records into text and sends them to listeners, registered handlers and the console.
 * LogMessage settles the stack trace according to the per-type settings, then LogMessageFormatted
 * delivers: listeners first, then handlers, the console, the post-log hook and, for fatal modes,
 * the debug break. LogMessageOnce and DebugStringToFile build a record and enter through
 * LogMessage, while PrintConsole and PrintLongText go straight to the console printer. Hooks and
 * handlers sit in atomics, so they can be exchanged while other threads log; the stack-trace
 * settings and the log-once set have no such protection.
 */
#include "Runtime/Logging/LogAssert.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <set>
#include <tuple>

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogStackTrace.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Memory/STLAllocator.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
const char kStackTraceNotSupported[] = "Stacktrace is not supported on this platform.";
// Deeper nesting on one thread (a listener that logs, which logs again...) is dropped.
constexpr int kMaxLogNestingDepth = 2;
constexpr int kDefaultLongTextLineLength = 1023;

// Null means not installed. Users load a hook once into a local and test that copy, so a hook
// removed in between cannot lead to a call through null.
std::atomic<ConsolePrintHook> s_PrintHook{nullptr};
std::atomic<PostLogHook> s_PostLogHook{nullptr};
std::atomic<LogListenersHook> s_ListenersHook{nullptr};
std::atomic<StackTraceProvider> s_StackTraceProvider{nullptr};
std::atomic<FILE*> s_ConsoleFile{nullptr};

const int32_t kDefaultStackTraceTypes[kLogTypeCount] = {
    kStackTraceLogScriptOnly, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly,
    kStackTraceLogNone, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly};
int32_t s_StackTraceTypes[kLogTypeCount] = {
    kStackTraceLogScriptOnly, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly,
    kStackTraceLogNone, kStackTraceLogScriptOnly, kStackTraceLogScriptOnly};
// -1 means no override; another value pins the type's entry in s_StackTraceTypes against
// SetStackTraceLogType.
int32_t s_StackTraceOverrides[kLogTypeCount] = {-1, -1, -1, -1, -1, -1};

std::atomic<LogEntryHandler> s_Handlers[kMaxLogEntryHandlers];

thread_local int t_NestingDepth = 0;

void RaiseTrap()
{
    std::raise(SIGTRAP);
}
std::atomic<DebugBreakHook> s_DebugBreakHook{RaiseTrap};

bool IsValidLogType(LogType type)
{
    return type >= 0 && type < kLogTypeCount;
}

// Declared apart from its definition because GCC does not accept the attribute in this position on
// a definition. The attribute makes the compiler check arguments against the format.
void PrintWithType(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintWithType(LogType type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintConsoleV(type, format, args);
    va_end(args);
}

void SendToHandlers(LogType type, const char* format, ...) __attribute__((format(printf, 2, 3)));
void SendToHandlers(LogType type, const char* format, ...)
{
    for (std::atomic<LogEntryHandler>& slot : s_Handlers)
    {
        LogEntryHandler handler = slot.load(std::memory_order_acquire);
        if (handler == nullptr)
            continue;
        // Started afresh for each handler: a handler that reads the arguments uses the list up,
        // and the next one would find it spent.
        va_list args;
        va_start(args, format);
        handler(type, format, args);
        va_end(args);
    }
}

bool AnyHandler()
{
    for (std::atomic<LogEntryHandler>& slot : s_Handlers)
        if (slot.load(std::memory_order_acquire) != nullptr)
            return true;
    return false;
}

// Tests the mildest kind first, so a mode with both log and error bits prints as a log, while
// LogTypeFromMode lets the error bits win. With no known bit the two also differ: mode 0 gives
// kLogTypeError here and kLogTypeLog there.
LogType ConsolePrinterType(int32_t mode)
{
    if (mode & (kLogModeLog | kLogModeScriptingLog))
        return kLogTypeLog;
    if (mode & (kLogModeWarning | kLogModeScriptingWarning))
        return kLogTypeWarning;
    if (mode & (kLogModeAssert | kLogModeScriptingAssertion))
        return kLogTypeAssert;
    return kLogTypeError;
}

struct LogOnceKey
{
    core::string text;
    int32_t mode;
    int32_t instanceID;

    // Compares the two integers first so that the text is compared only when both are equal. The
    // same text with another mode or instance is a different key and is logged again.
    bool operator<(const LogOnceKey& other) const
    {
        if (instanceID != other.instanceID)
            return instanceID < other.instanceID;
        if (mode != other.mode)
            return mode < other.mode;
        return std::strcmp(text.c_str(), other.text.c_str()) < 0;
    }
};

// Made by the static-initialisation run or by the first LogMessageOnce, whichever comes
// first, so that programs without that run (tests) log once too. The cleanup run
// destroys it, and from then until the next initialisation run (or a clear) every call
// logs: what shut-down logs makes no new set that nothing would free. Main thread only,
// like its callers.
bool s_LogOnceSetDestroyed = false;

struct LogOnceSet
{
    // Making the set turns duplicate checks back on, so an initialisation run after a cleanup run
    // starts with a working, empty set.
    LogOnceSet() { s_LogOnceSetDestroyed = false; }
    ~LogOnceSet() { s_LogOnceSetDestroyed = true; }
    LogOnceSet(const LogOnceSet&) = delete;
    LogOnceSet& operator=(const LogOnceSet&) = delete;

    std::set<LogOnceKey, std::less<LogOnceKey>, stl_allocator<LogOnceKey, kMemUtilityId>> keys;
};
LazyStaticObject<LogOnceSet> s_LogOnceSet(kMemUtility, "Log System", "LogMessages");

struct NestingScope
{
    NestingScope() { ++t_NestingDepth; }
    ~NestingScope() { --t_NestingDepth; }
};
}

LogType LogTypeFromMode(int32_t mode)
{
    // The order decides when several bits are set: exception, error, assert, warning, and log for
    // whatever remains.
    if (mode & kLogModeScriptingException)
        return kLogTypeException;
    if (mode & 0x2951)
        return kLogTypeError;
    if (mode & (kLogModeAssert | kLogModeScriptingAssertion))
        return kLogTypeAssert;
    if (mode & 0x1280)
        return kLogTypeWarning;
    return kLogTypeLog;
}

void LogMessage(const LogRecord& record)
{
    const LogType type = LogTypeFromMode(record.mode);
    const int32_t setting = (record.mode & kLogModeDontExtractStacktrace) ? kStackTraceLogNone : s_StackTraceTypes[type];

    // Such a record already carries its traces and goes on unchanged. With the setting at none it
    // takes the path below instead, which blanks them.
    if (setting != kStackTraceLogNone && (record.mode & kLogModeStacktraceIsPostprocessed))
    {
        LogMessageFormatted(record);
        return;
    }

    LogRecord copy = record;
    // The copied record will point into these strings, so they must live until LogMessageFormatted
    // returns and cannot move into the provider's block.
    LogStackTraceResult traces;
    copy.strippedStackTrace = "";
    copy.stackTrace = "";
    if (setting == kStackTraceLogFull)
    {
        copy.strippedStackTrace = kStackTraceNotSupported;
        copy.stackTrace = kStackTraceNotSupported;
    }
    else if (setting == kStackTraceLogScriptOnly)
    {
        if (StackTraceProvider provider = s_StackTraceProvider.load(std::memory_order_acquire))
        {
            // File and line go in as the caller's and are read back afterwards, so the provider
            // can replace them with the place it finds.
            traces.file.assign(record.file != nullptr ? record.file : "");
            traces.line = record.line;
            provider(record.message != nullptr ? record.message : "", record.errorNumber, record.mode, record.instanceID, traces);
            copy.strippedStackTrace = traces.strippedStackTrace.c_str();
            copy.stackTrace = traces.stackTrace.c_str();
            copy.file = traces.file.c_str();
            copy.line = traces.line;
        }
    }
    LogMessageFormatted(copy);
}

void LogMessageFormatted(const LogRecord& record)
{
    // Counts before the test, and the destructor undoes it on the early return too. A listener's
    // own log runs at depth 2; a log made from within that one reaches 3 and is dropped, with its
    // console output and any fatal break.
    NestingScope nesting;
    if (t_NestingDepth > kMaxLogNestingDepth)
        return;

    const char* message = record.message != nullptr ? record.message : "";
    const char* file = record.file != nullptr ? record.file : "";
    const LogType type = LogTypeFromMode(record.mode);

    if (record.forwardToListeners)
    {
        if (LogListenersHook listeners = s_ListenersHook.load(std::memory_order_acquire))
            listeners(record, type, CurrentThreadIsMainThread());
    }

    if (AnyHandler())
    {
        // The error number takes precedence: an assertion that has one gets no "Assertion failed"
        // prefix and no stack trace.
        if (record.errorNumber != 0)
        {
            SendToHandlers(type, "%s (Error: %d)\n\n", message, record.errorNumber);
        }
        else if (type == kLogTypeAssert)
        {
            core::string text(message, kMemLog);
            if (record.strippedStackTrace != nullptr)
            {
                text += "\n";
                text += record.strippedStackTrace;
            }
            SendToHandlers(type, "Assertion failed: %s\n\n", text.c_str());
        }
        else
        {
            SendToHandlers(type, "%s\n\n", message);
        }
    }

    const LogType printerType = ConsolePrinterType(record.mode);
    core::string body(message, kMemLog);
    // Tests for null, not for empty. LogMessage sets "" when it has no trace, so "abc" becomes
    // "abc\n", counts as multiline and gets its file name on a separate line followed by a blank
    // one.
    if (record.stackTrace != nullptr)
    {
        body += "\n";
        body += record.stackTrace;
    }

    // Consults the type's setting, not kLogModeDontExtractStacktrace: a record with that flag
    // loses its trace but can still print file and line.
    if (s_StackTraceTypes[type] != kStackTraceLogNone || (record.mode & (kLogModeScriptingError | kLogModeScriptingWarning)))
    {
        const bool multiline = record.stackTrace != nullptr || body.find('\n') != core::string::npos;
        char errorText[32] = "";
        if (record.errorNumber != 0)
            std::snprintf(errorText, sizeof(errorText), "Error: %i ", record.errorNumber);
        PrintWithType(printerType, "%s %s(%sFilename: %s Line: %i)%s", body.c_str(), multiline ? "\n" : "",
            errorText, file, record.line, multiline ? "\n\n" : "\n");
    }
    else
    {
        PrintWithType(printerType, "%s\n", message);
    }

    if (PostLogHook postLog = s_PostLogHook.load(std::memory_order_acquire))
        postLog(record);

    // Comes last so that the message has been delivered before the process may stop. The hook is
    // never null, since SetDebugBreakHook replaces null with RaiseTrap.
    if (record.mode & kLogModeFatal)
        s_DebugBreakHook.load(std::memory_order_acquire)();
}

void LogMessageOnce(const char* text, int32_t mode, int32_t instanceID)
{
    if (text == nullptr)
        text = "";
    if (!s_LogOnceSetDestroyed)
    {
        // The key enters the set before the message is logged, so a listener that logs the same
        // text once more during delivery finds it present and returns.
        LogOnceKey key{core::string(text, kMemUtility), mode, instanceID};
        if (!s_LogOnceSet->keys.insert(std::move(key)).second)
            return;
    }

    LogRecord record;
    record.message = text;
    record.file = "";
    record.line = 0;
    record.mode = mode;
    record.instanceID = instanceID;
    record.forwardToListeners = true;
    LogMessage(record);
}

void ClearLogMessageOnceSet()
{
    s_LogOnceSetDestroyed = false;
    // Asks first because access through the arrow would create the set just to empty it.
    if (s_LogOnceSet.IsCreated())
        s_LogOnceSet->keys.clear();
}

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
    if (ConsolePrintHook hook = s_PrintHook.load(std::memory_order_acquire))
    {
        // The hook gets a copy because reading a va_list uses it up, and vfprintf still needs the
        // original when the hook returns true. A hook that returns false keeps the text off the
        // console.
        va_list copy;
        va_copy(copy, args);
        toConsole = hook(type, format, copy);
        va_end(copy);
    }
    if (toConsole)
    {
        FILE* file = GetConsoleFile();
        std::vfprintf(file, format, args);
        std::fflush(file);
    }
}

void PrintLongText(const char* text, int maximumLineLength)
{
    if (text == nullptr)
        return;
    // A maximum of 0 or below would print empty lines forever.
    const size_t maximum = maximumLineLength > 0 ? size_t(maximumLineLength) : size_t(kDefaultLongTextLineLength);
    auto isLineBreak = [](char c) { return c == '\r' || c == '\n'; };

    const char* position = text;
    while (isLineBreak(*position))
        ++position;
    core::string line(kMemLog);
    // At the top of each round position is neither a line break nor the end, and maximum is at
    // least 1, so each round advances. With a maximum of 3, "ab\r\n\ncdefg" prints "ab", "cde" and
    // "fg"; runs of breaks collapse, so blank lines vanish.
    while (*position != '\0')
    {
        size_t length = 0;
        while (length < maximum && position[length] != '\0' && !isLineBreak(position[length]))
            ++length;
        line.assign(position, length);
        PrintConsole("%s\n", line.c_str());
        position += length;
        if (isLineBreak(*position))
        {
            while (isLineBreak(*position))
                ++position;
        }
    }
}

void SetConsolePrintHook(ConsolePrintHook hook)
{
    s_PrintHook.store(hook, std::memory_order_release);
}

ConsolePrintHook GetConsolePrintHook()
{
    return s_PrintHook.load(std::memory_order_acquire);
}

void SetConsoleFile(FILE* file)
{
    s_ConsoleFile.store(file, std::memory_order_release);
}

FILE* GetConsoleFile()
{
    FILE* file = s_ConsoleFile.load(std::memory_order_acquire);
    return file != nullptr ? file : stdout;
}

void SetPostLogHook(PostLogHook hook)
{
    s_PostLogHook.store(hook, std::memory_order_release);
}

PostLogHook GetPostLogHook()
{
    return s_PostLogHook.load(std::memory_order_acquire);
}

void SetLogListenersHook(LogListenersHook hook)
{
    s_ListenersHook.store(hook, std::memory_order_release);
}

LogListenersHook GetLogListenersHook()
{
    return s_ListenersHook.load(std::memory_order_acquire);
}

void SetStackTraceProvider(StackTraceProvider provider)
{
    s_StackTraceProvider.store(provider, std::memory_order_release);
}

// Takes the first free slot, and returns false for null or when the slots are full. Duplicates are
// not detected: a handler added twice is called twice per message.
bool AddLogEntryHandler(LogEntryHandler handler)
{
    if (handler == nullptr)
        return false;
    for (std::atomic<LogEntryHandler>& slot : s_Handlers)
    {
        // Set anew for each slot, because a failed exchange overwrites it with the slot's current
        // handler.
        LogEntryHandler empty = nullptr;
        if (slot.compare_exchange_strong(empty, handler, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

// Goes through all the slots, so one call also removes duplicates. An unknown handler changes
// nothing.
void RemoveLogEntryHandler(LogEntryHandler handler)
{
    for (std::atomic<LogEntryHandler>& slot : s_Handlers)
    {
        LogEntryHandler expected = handler;
        slot.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
    }
}

// While an override is in force the value is discarded, not kept for later.
void SetStackTraceLogType(LogType type, StackTraceLogType value)
{
    if (!IsValidLogType(type))
        return;
    if (s_StackTraceOverrides[type] == -1)
        s_StackTraceTypes[type] = value;
}

void SetStackTraceLogTypeOverride(LogType type, int32_t value)
{
    if (!IsValidLogType(type))
        return;
    s_StackTraceOverrides[type] = value;
    // Lifting an override with -1 leaves the setting where it was: after an override to
    // kStackTraceLogFull the type stays at full until it is set again or reset.
    if (value != -1)
        s_StackTraceTypes[type] = value;
}

void SetAllStackTraceLogTypeOverrides(int32_t value)
{
    for (int type = 0; type < kLogTypeCount; ++type)
        SetStackTraceLogTypeOverride(static_cast<LogType>(type), value);
}

StackTraceLogType GetStackTraceLogType(LogType type)
{
    return IsValidLogType(type) ? static_cast<StackTraceLogType>(s_StackTraceTypes[type]) : kStackTraceLogNone;
}

int32_t GetStackTraceLogTypeOverride(LogType type)
{
    return IsValidLogType(type) ? s_StackTraceOverrides[type] : -1;
}

void ResetStackTraceLogTypes()
{
    for (int type = 0; type < kLogTypeCount; ++type)
    {
        s_StackTraceTypes[type] = kDefaultStackTraceTypes[type];
        s_StackTraceOverrides[type] = -1;
    }
}

void SetDebugBreakHook(DebugBreakHook hook)
{
    s_DebugBreakHook.store(hook != nullptr ? hook : RaiseTrap, std::memory_order_release);
}

// Empties the handler slots only; the hooks, the console file and the stack-trace settings stay as
// they are.
void CleanupLogSystem()
{
    for (std::atomic<LogEntryHandler>& slot : s_Handlers)
        slot.store(nullptr, std::memory_order_release);
}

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
