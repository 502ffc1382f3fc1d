#include "Runtime/ScriptBindings/Core/DebugBindings.h"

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

namespace
{
// Set on a thread while it logs an exception of the script log callback.
thread_local bool t_LoggingCallbackException = false;
std::atomic<ScriptingMethodPtr> s_LogCallbackMethod{nullptr};

// The script log types: 0 error, 1 assert, 2 warning, 3 log, 4 exception.
int32_t ScriptLogTypeOf(LogType type)
{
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
    return settings != nullptr && settings->IsDebugBuild();
}

// What scripts write to the console, on the engine's console as it is.
void NuvroLogWriter_CUSTOM_WriteStringToNuvroLogImpl(ScriptingStringPtr text)
{
    const core::string converted = ScriptStrings::ToCoreString(text);
    PrintConsole("%s", converted.c_str());
}

void Application_CUSTOM_SetLogCallbackDefined(bool defined)
{
    auto& listeners = GetGlobalCallbacks().logMessage;
    if (!defined)
        listeners.Unregister(&LogCallbackForwarder);
    else if (!listeners.Contains(&LogCallbackForwarder))
        listeners.Register(&LogCallbackForwarder);
}

const InternalCallEntry kDebugCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.DebugLogHandler::Internal_LogException", DebugLogHandler_CUSTOM_Internal_LogException),
    NUVRO_INTERNAL_CALL("NuvroEngine.Debug::DrawLine_Injected", Debug_CUSTOM_DrawLine_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Debug::Break", Debug_CUSTOM_Break),
    NUVRO_INTERNAL_CALL("NuvroEngine.Debug::get_isDebugBuild", Debug_Get_Custom_PropIsDebugBuild),
    NUVRO_INTERNAL_CALL("NuvroEngine.Application::SetLogCallbackDefined", Application_CUSTOM_SetLogCallbackDefined),
    NUVRO_INTERNAL_CALL("NuvroEngine.NuvroLogWriter::WriteStringToNuvroLogImpl", NuvroLogWriter_CUSTOM_WriteStringToNuvroLogImpl),
};
} // namespace

void LogCallbackForwarder(const LogRecord& record, LogType type, bool isMainThread)
{
    if (t_LoggingCallbackException || !ScriptRuntime::IsInitialized() || !ScriptRuntime::IsCurrentThreadAttached())
        return;
    ScriptingMethodPtr callback = s_LogCallbackMethod.load(std::memory_order_acquire);
    if (callback == nullptr)
        callback = Scripting::FindMethod("NuvroEngine.CoreModule.dll", "NuvroEngine", "Application", "CallLogCallback");
    if (callback == nullptr)
        return;
    ScriptMethodCall call(callback);
    call.AddString(record.message != nullptr ? record.message : "");
    call.AddString(record.stackTrace != nullptr ? record.stackTrace : "");
    call.AddEnum(ScriptLogTypeOf(type));
    call.AddBool(isMainThread);
    call.logExceptions = false;
    ScriptingExceptionPtr exception = nullptr;
    call.Invoke(&exception);
    if (exception != nullptr)
    {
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
    RegisterInternalCalls(kDebugCalls, sizeof(kDebugCalls) / sizeof(kDebugCalls[0]));
}
