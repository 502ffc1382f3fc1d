#pragma once
// Registers the script log's internal call ("NuvroEngine.DebugLogHandler::Internal_Log").
// InitializeScriptingRuntime runs it through the internal-call registrars; tests call it
// after starting the runtime.

void RegisterScriptLogInternalCalls();
