#pragma once
// How the script host runs one of the player's run-on-load methods: the class is
// found by assembly (the image of that file name, or with ".dll" added), namespace and
// name, the method by name among its parameterless static methods, and the call's
// exception is logged. A missing class or method calls nothing and logs nothing.
// Installed with the engine hooks (ScriptingEngineHooks.h).

namespace Scripting
{
void InvokeRunOnLoadMethod(const char* assemblyName, const char* namespaceName, const char* className, const char* methodName);
}
