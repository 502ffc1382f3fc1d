#pragma once
// The central log: every message of the engine goes through LogMessage with a LogRecord.

#include <cstdarg>
#include <cstdint>
#include <cstdio>

enum LogMode : int32_t
{
    kLogModeError = 0x1,
    kLogModeAssert = 0x2,
    kLogModeLog = 0x4,
    kLogModeFatal = 0x10,           // raises SIGTRAP after printing
    kLogModeAssetImportError = 0x40,
    kLogModeWarning = 0x80,
    kLogModeScriptingError = 0x100,
    kLogModeScriptingWarning = 0x200,
    kLogModeScriptingLog = 0x400,
    kLogModeScriptCompileError = 0x800,
    kLogModeScriptCompileWarning = 0x1000,
    kLogModeStickyError = 0x2000,
    kLogModeMayIgnoreLineNumber = 0x4000,
    kLogModeScriptingException = 0x20000,
    kLogModeDontExtractStacktrace = 0x40000,
    kLogModeScriptingAssertion = 0x200000,
    kLogModeStacktraceIsPostprocessed = 0x400000,
};

enum LogType : int32_t
{
    kLogTypeError = 0,
    kLogTypeAssert = 1,
    kLogTypeWarning = 2,
    kLogTypeLog = 3,
    kLogTypeException = 4,
    kLogTypeDebug = 5,
    kLogTypeCount = 6,
};

enum StackTraceLogType : int32_t
{
    kStackTraceLogNone = 0,
    kStackTraceLogScriptOnly = 1,
    kStackTraceLogFull = 2,
};

struct LogRecord
{
    const char* message = "";
    const char* strippedStackTrace = nullptr;
    const char* stackTrace = nullptr;
    int32_t errorNumber = 0;
    const char* file = "";
    int32_t line = 0;
    int32_t mode = 0;
    int32_t instanceID = 0;
    bool forwardToListeners = true;
    // The thrown exception's class ("System.ArgumentException") when the record reports
    // an exception, else null; crash reports tell exceptions apart by it.
    const char* exceptionType = nullptr;
};

LogType LogTypeFromMode(int32_t mode);

// The central call: attaches stack traces by the type's setting, then prints.
void LogMessage(const LogRecord& record);
// Prints a record whose stack traces are already set.
void LogMessageFormatted(const LogRecord& record);
// Logs at most once per distinct (text, mode, instance ID) until the set is cleared; the
// set is made on first use, and after the static cleanup run every call logs until the
// next initialisation run.
void LogMessageOnce(const char* text, int32_t mode, int32_t instanceID);
// Forgets what was logged; after the cleanup run the next call makes a set again.
void ClearLogMessageOnceSet();

// printf-style diagnostics, printed as log type Debug.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The print hook first; when there is none or it returns true, also the console file.
void PrintConsoleV(LogType type, const char* format, va_list args);
// Prints a long text line by line, each cut to maximumLineLength characters
// (-1 meaning 1023); the rest of a longer line continues on the next printed line.
void PrintLongText(const char* text, int maximumLineLength);

// Returns true when the text should also go to the console file.
typedef bool (*ConsolePrintHook)(LogType type, const char* format, va_list args);
void SetConsolePrintHook(ConsolePrintHook hook);
ConsolePrintHook GetConsolePrintHook();

// Where console text goes when no print hook takes it; standard output by default
// (null restores it).
void SetConsoleFile(FILE* file);
FILE* GetConsoleFile();

// Called with every printed record; tests capture messages through it.
typedef void (*PostLogHook)(const LogRecord& record);
void SetPostLogHook(PostLogHook hook);
PostLogHook GetPostLogHook();

// Stand-in for the global log callback list: receives every record that has
// forwardToListeners set, with its type and whether it came from the main thread.
typedef void (*LogListenersHook)(const LogRecord& record, LogType type, bool isMainThread);
void SetLogListenersHook(LogListenersHook hook);
LogListenersHook GetLogListenersHook();

// Script stack traces for records with setting ScriptOnly. The provider fills the
// two traces and may replace the file and line (see LogStackTrace.h).
struct LogStackTraceResult;
typedef void (*StackTraceProvider)(const char* message, int32_t errorNumber, int32_t mode, int32_t instanceID, LogStackTraceResult& result);
void SetStackTraceProvider(StackTraceProvider provider);

// Log handlers receive every printed message as a format and its arguments.
typedef void (*LogEntryHandler)(LogType type, const char* format, va_list args);
inline constexpr int kMaxLogEntryHandlers = 16;
// False when the chain is full.
bool AddLogEntryHandler(LogEntryHandler handler);
void RemoveLogEntryHandler(LogEntryHandler handler);

// Stack-trace settings per LogType. A type's override (-1 for none) wins over the
// value set from the player settings.
void SetStackTraceLogType(LogType type, StackTraceLogType value);
void SetStackTraceLogTypeOverride(LogType type, int32_t value);
void SetAllStackTraceLogTypeOverrides(int32_t value);
StackTraceLogType GetStackTraceLogType(LogType type);
int32_t GetStackTraceLogTypeOverride(LogType type);
// Back to the start-up settings: ScriptOnly for every type but Log (None), no overrides.
void ResetStackTraceLogTypes();

// What a record with mode bit 0x10 does after printing: raise SIGTRAP by default.
// The test main replaces it so that such records are counted instead.
typedef void (*DebugBreakHook)();
void SetDebugBreakHook(DebugBreakHook hook);

// At engine shutdown: drops the log-handler chain.
void CleanupLogSystem();

// Call-site helpers: the message text is already formatted (see FormatString).
void DebugStringToFile(const char* message, const char* file, int line, int32_t mode, int32_t instanceID = 0);

#define ErrorString(message) DebugStringToFile((message), __FILE__, __LINE__, kLogModeError)
#define ErrorStringObject(message, instanceID) DebugStringToFile((message), __FILE__, __LINE__, kLogModeError, (instanceID))
#define WarningString(message) DebugStringToFile((message), __FILE__, __LINE__, kLogModeWarning)
#define WarningStringObject(message, instanceID) DebugStringToFile((message), __FILE__, __LINE__, kLogModeWarning, (instanceID))
#define LogString(message) DebugStringToFile((message), __FILE__, __LINE__, kLogModeLog)
#define FatalErrorString(message) DebugStringToFile((message), __FILE__, __LINE__, kLogModeError | kLogModeFatal)

// Engine assertions are logged as errors that stop in the debugger (mode 0x11).
#define AssertMsg(condition, message)                                                   \
    do                                                                                   \
    {                                                                                    \
        if (!(condition))                                                                \
            DebugStringToFile((message), __FILE__, __LINE__, kLogModeError | kLogModeFatal); \
    } while (0)
#define Assert(condition) AssertMsg(condition, "Assertion failed on expression: '" #condition "'")
