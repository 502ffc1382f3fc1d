#pragma once
// Registers the internal calls of script behaviours and coroutines, of the object
// services and of the component queries. InitializeScriptingRuntime runs it through the
// internal-call registrars; tests call it after starting the runtime.

void RegisterNovaInternalCalls();
