/*
 * Serves the script side's debug, log-handler and application calls, and carries engine log
 * records back into script code. Registration binds the functions to their script names; a
 * script's SetLogCallbackDefined then adds LogCallbackForwarder to the global log listeners or
 * takes it out. While listed, the forwarder turns a log record into a call of the script callback,
 * and an exception from that callback goes back into the log. A per-thread flag breaks that
 * circle, and a replaceable method pointer selects the callback.
 */
#include "PlatformBindings/Core/DebugBindings.h"

#include <atomic>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/Calls/CoreModule/ApplicationCalls.h"
#include "ScriptApi/Calls/CoreModule/DebugCalls.h"
#include "ScriptApi/Calls/CoreModule/DebugLogHandlerCalls.h"

namespace
{
// Set on a thread while it logs an exception of the script log callback.
thread_local bool t_LoggingCallbackException = false;
// Null selects Application.CallLogCallback. Atomic because a thread may be logging while another
// sets it.
std::atomic<ScriptingMethodPtr> s_LogCallbackMethod{nullptr};

// The script log types: 0 error, 1 assert, 2 warning, 3 log, 4 exception.
int32_t ScriptLogTypeOf(LogType type)
{
    // Engine types without a case of their own reach scripts as a plain log, 3.
    switch (type)
    {
        case kLogTypeError: return 0;
        case kLogTypeAssert: return 1;
        case kLogTypeWarning: return 2;
        case kLogTypeException: return 4;
        default: return 3;
    }
}

// Only on the main thread, where the context's native object cannot go away meanwhile.
int32_t ContextInstanceID(ScriptingObjectPtr context)
{
    return context != nullptr && CurrentThreadIsMainThread() ? Scripting::GetInstanceIDFromScriptingWrapper(context) : 0;
}

void DebugLogHandler_CUSTOM_Internal_LogException(ScriptingExceptionPtr exception, ScriptingObjectPtr context)
{
    Scripting::LogException(exception, ContextInstanceID(context), nullptr, true);
}

void Debug_CUSTOM_DrawLine_Injected(const float*, const float*, const float*, float, bool) {}

void Debug_CUSTOM_Break() {}

bool Debug_Get_Custom_PropIsDebugBuild()
{
    const BuildSettings* settings = GetBuildSettings();
    // Without build settings the answer is false.
    return settings != nullptr && settings->IsDebugBuild();
}

void Application_CUSTOM_SetLogCallbackDefined(bool defined)
{
    // Scripts may send true repeatedly. The Contains check keeps the forwarder listed once, so a
    // single false removes it.
    auto& listeners = GetGlobalCallbacks().logMessage;
    if (!defined)
        listeners.Unregister(&LogCallbackForwarder);
    else if (!listeners.Contains(&LogCallbackForwarder))
        listeners.Register(&LogCallbackForwarder);
}

} // namespace

void LogCallbackForwarder(const LogRecord& record, LogType type, bool isMainThread)
{
    if (t_LoggingCallbackException || !ScriptRuntime::IsInitialized() || !ScriptRuntime::IsCurrentThreadAttached())
        return;
    // Pairs with the release store in SetLogCallbackMethod.
    ScriptingMethodPtr callback = s_LogCallbackMethod.load(std::memory_order_acquire);
    if (callback == nullptr)
        callback = Scripting::FindMethod("NuvroEngine.CoreModule.dll", "NuvroEngine", "Application", "CallLogCallback");
    // The default method is looked up per record and not stored, so no pointer is carried from one
    // runtime to the next. If it cannot be found, the record is dropped for scripts.
    if (callback == nullptr)
        return;
    ScriptMethodCall call(callback);
    // The arguments follow the callback's parameter order, and null texts go in as "".
    call.AddString(record.message != nullptr ? record.message : "");
    call.AddString(record.stackTrace != nullptr ? record.stackTrace : "");
    call.AddEnum(ScriptLogTypeOf(type));
    call.AddBool(isMainThread);
    // The call must not log the exception itself: the flag is not yet set at that point, so the
    // record would come straight back to the callback.
    call.logExceptions = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception != nullptr)
    {
        // Being thread-local, the flag silences this thread alone; records of other threads still
        // reach the callback meanwhile.
        t_LoggingCallbackException = true;
        Scripting::LogException(exception, 0, nullptr, true);
        t_LoggingCallbackException = false;
    }
}

void SetLogCallbackMethod(ScriptingMethodPtr method)
{
    s_LogCallbackMethod.store(method, std::memory_order_release);
}

bool IsLogCallbackForwarderRegistered()
{
    return GetGlobalCallbacks().logMessage.Contains(&LogCallbackForwarder);
}

void RegisterDebugBindingsInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(DebugLogHandlerCalls, NUVRO_DEBUG_LOG_HANDLER_DEBUG_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ApplicationCalls, NUVRO_APPLICATION_DEBUG_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(DebugCalls, NUVRO_DEBUG_CALLS);
}
