#pragma once
// How the script host runs one of the player's run-on-load methods: the class is
// found by assembly, namespace and name through the script manager's assemblies, the
// method by name among the parameterless static methods of the class and its bases,
// and it is called through a ScriptMethodCall, which logs what it throws. A missing
// class or method calls nothing and logs nothing. Installed with the engine hooks
// (ScriptingEngineHooks.h).

namespace Scripting
{
void InvokeRunOnLoadMethod(const char* assemblyName, const char* namespaceName, const char* className, const char* methodName);
}
