#pragma once
// Scripts reach the engine's built-in resources by managed type and file name: the
// native class is the one that hosts objects of the managed type, and the object found
// is handed back only when its wrapper is of the managed type.

#include "Runtime/BaseClasses/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

namespace Scripting
{
// An empty path raises an ArgumentException "Invalid path"; a resource the registry
// cannot give (the registry logs why) or of another managed class answers null.
ScriptingObjectPtr GetBuiltinResourceForScript(ScriptingClassPtr managedClass, const core::string& path);
} // namespace Scripting

// The internal call "NuvroEngine.Resources::GetBuiltinResource": a null type raises the
// missing-argument exception for "type".
ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ScriptingStringPtr path);
