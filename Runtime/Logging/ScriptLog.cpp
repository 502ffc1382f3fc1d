/*
 * Turns a script's log call into a LogRecord and passes it to LogMessage: the script type selects
 * one scripting mode bit, and the call site is a fixed one instead of the script's own.
 */
#include "Runtime/Logging/ScriptLog.h"

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Where script messages say they come from: the binding of the log call.
const char kScriptLogFile[] = "./Runtime/Export/Debug.bindings";
constexpr int32_t kScriptLogLine = 45;
}

int32_t ScriptLogTypeToMode(int32_t scriptLogType)
{
    int32_t mode;
    switch (scriptLogType)
    {
        case kLogTypeError: mode = kLogModeScriptingError; break;
        case kLogTypeWarning: mode = kLogModeScriptingWarning; break;
        case kLogTypeLog: mode = kLogModeScriptingLog; break;
        case kLogTypeException: mode = kLogModeScriptingException; break;
        default: mode = kLogModeScriptingAssertion; break;
    }
    // Added after the switch so that no type can miss it: a warning becomes 0x200 | 0x4000 =
    // 0x4200.
    return mode | kLogModeMayIgnoreLineNumber;
}

void LogScriptMessage(int32_t scriptLogType, const char* message, int32_t contextInstanceID)
{
    LogRecord record;
    record.message = message != nullptr ? message : "";
    record.file = kScriptLogFile;
    record.line = kScriptLogLine;
    record.mode = ScriptLogTypeToMode(scriptLogType);
    // Worker threads get 0, the value that a record has by default.
    record.instanceID = CurrentThreadIsMainThread() ? contextInstanceID : 0;
    LogMessage(record);
}
