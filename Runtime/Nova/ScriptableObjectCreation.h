#pragma once
// Scriptable objects: script instances hosted by a native "NovaBehaviour" object that
// sits on no game object.

#include "Runtime/BaseClasses/ScriptingTypes.h"

namespace Scripting
{
// A new instance of the class of the System.Type, with its native host registered;
// reset and awoken when asked. Null, with an error and no host left behind, for a
// null type or a class that is no scriptable object.
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type, bool resetAndAwake);
// The native side of the ScriptableObject constructor: an object made with new (no
// native pointer yet) gets a warning and a host that adopts it.
void CreateScriptableObject(ScriptingObjectPtr instance);
} // namespace Scripting

// The script-side "CreateScriptableObject" and "CreateScriptableObjectInstanceFromType".
void RegisterScriptableObjectInternalCalls();
