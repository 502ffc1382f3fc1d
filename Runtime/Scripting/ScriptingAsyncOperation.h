#pragma once
// The script objects that hold the engine's asynchronous operations.

#include "Runtime/BaseClasses/ScriptingTypes.h"

class AsyncOperation;

namespace Scripting
{
// A new script object of the core module's class (AsyncOperation or one derived from it)
// that takes over the caller's reference to the operation; its release gives it back.
// Without the class the reference is released at once and the answer is null.
ScriptingObjectPtr NewScriptAsyncOperation(AsyncOperation* operation, const char* className);
// The same for a class of another module's assembly, derived from the core module's
// AsyncOperation.
ScriptingObjectPtr NewScriptAsyncOperation(AsyncOperation* operation, const char* assembly, const char* nameSpace, const char* className);
} // namespace Scripting
