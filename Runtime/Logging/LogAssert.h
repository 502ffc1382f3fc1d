#pragma once
// The central log: every message of the engine goes through LogMessage with a LogRecord.

#include <cstdarg>
#include <cstdint>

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
};

LogType LogTypeFromMode(int32_t mode);

void LogMessage(const LogRecord& record);
void LogMessageFormatted(const LogRecord& record);
void LogMessageOnce(const char* text, int32_t mode, int32_t instanceID);
void ClearLogMessageOnceSet();

// printf-style diagnostics, printed as log type Debug.
void PrintConsole(const char* format, ...) __attribute__((format(printf, 1, 2)));
void PrintConsoleV(LogType type, const char* format, va_list args);

// Returns true when the text should also go to the console file.
typedef bool (*ConsolePrintHook)(LogType type, const char* format, va_list args);
void SetConsolePrintHook(ConsolePrintHook hook);
ConsolePrintHook GetConsolePrintHook();

// Called with every record after it was printed; tests capture messages through it.
typedef void (*PostLogHook)(const LogRecord& record);
void SetPostLogHook(PostLogHook hook);
PostLogHook GetPostLogHook();

void SetStackTraceLogType(LogType type, StackTraceLogType value);
void SetStackTraceLogTypeOverride(LogType type, int32_t value);
void SetAllStackTraceLogTypeOverrides(int32_t value);
StackTraceLogType GetStackTraceLogType(LogType type);

// What a record with mode bit 0x10 does after printing: raise SIGTRAP by default.
// The test main replaces it so that such records are counted instead.
typedef void (*DebugBreakHook)();
void SetDebugBreakHook(DebugBreakHook hook);

void PrintLongText(const char* text, int maximumLineLength);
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
