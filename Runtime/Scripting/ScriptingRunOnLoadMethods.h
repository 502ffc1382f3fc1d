#pragma once
// How the script host runs one of the player's run-on-load methods: the class is
// found by assembly, namespace and name through the script manager's assemblies, the
// method by name among the parameterless static methods of the class and its bases,
// and it is called through a ScriptMethodCall, which logs what it throws. A missing
// assembly, class or method calls nothing: it is logged as an error that says what was
// asked for and what the program has instead (ScriptingLookupReport.h), and counted, so
// that the player can end with a failure instead of running an empty scene. Installed
// with the engine hooks (ScriptingEngineHooks.h).

namespace Scripting
{
void InvokeRunOnLoadMethod(const char* assemblyName, const char* namespaceName, const char* className, const char* methodName);

// The run-on-load methods that could not be found since the process started (or the
// count was reset).
int GetMissingRunOnLoadMethodCount();
void ResetMissingRunOnLoadMethodCount();
}
