// The internal call behind the script log: a script message becomes a record of the
// central log, marked as a script message of its type.

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/DebugLogHandlerCalls.h"

namespace
{
// The script log types 0 Error, 1 Assert, 2 Warning, 3 Log and 4 Exception; any other
// value logs as an assertion.
int32_t ScriptLogMode(int32_t logType)
{
    switch (logType)
    {
        case 0: return kLogModeScriptingError;
        case 2: return kLogModeScriptingWarning;
        case 3: return kLogModeScriptingLog;
        case 4: return kLogModeScriptingException;
        default: return kLogModeScriptingAssertion;
    }
}

// The context's instance ID is read only on the main thread, where its native object
// cannot be destroyed meanwhile.
void DebugLogHandler_CUSTOM_Internal_Log(int32_t logType, ScriptingStringPtr message, ScriptingObjectPtr context)
{
    const core::string text = ScriptStrings::ToCoreString(message);
    LogRecord record;
    record.message = text.c_str();
    record.file = "./Runtime/Export/Debug.bindings";
    record.line = 45;
    record.mode = ScriptLogMode(logType) | kLogModeMayIgnoreLineNumber;
    record.instanceID = context != nullptr && CurrentThreadIsMainThread() ? Scripting::GetInstanceIDFromScriptingWrapper(context) : 0;
    LogMessage(record);
}

struct ScriptLogCallsRegistrar
{
    ScriptLogCallsRegistrar() { AddInternalCallRegistrar(&RegisterScriptLogInternalCalls); }
} s_ScriptLogCallsRegistrar;
} // namespace

void RegisterScriptLogInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(DebugLogHandlerCalls, NUVRO_DEBUG_LOG_HANDLER_SCRIPTING_LOG_CALLS);
}
