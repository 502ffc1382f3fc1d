#pragma once
// The internal calls of the script log beside "NuvroEngine.DebugLogHandler::Internal_Log"
// (Runtime/Scripting/ScriptingLogBindings.cpp):
//
//   "NuvroEngine.DebugLogHandler::Internal_LogException" (exception, context): the
//       exception logged as one, against the context's instance ID on the main thread
//       (0 elsewhere and for a null or destroyed context)
//   "NuvroEngine.Debug::DrawLine_Injected", "NuvroEngine.Debug::Break": no effect here
//   "NuvroEngine.Debug::get_isDebugBuild": the build settings' debug-build flag
//   "NuvroEngine.Application::SetLogCallbackDefined" (bool): adds the forwarder of log
//       records to the script log callback to the engine's log listeners once, or
//       removes it
//
// The forwarder runs on the thread that logs; it does nothing without a domain or on a
// thread not attached to the script runtime, and it calls
// NuvroEngine.Application.CallLogCallback (message, stack trace, log type, main thread).
// An exception the callback throws is logged with the forwarder switched off for that
// record, so it cannot come back through the same callback.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Logging/LogAssert.h"

void RegisterDebugBindingsInternalCalls();

// Whether the forwarder is among the log listeners.
bool IsLogCallbackForwarderRegistered();
// The forwarder itself, as the log listeners call it.
void LogCallbackForwarder(const LogRecord& record, LogType type, bool isMainThread);
// The static script method (message, stack trace, log type, main thread) the forwarder
// calls in place of Application.CallLogCallback; null restores that one. Tests use it.
void SetLogCallbackMethod(ScriptingMethodPtr method);
