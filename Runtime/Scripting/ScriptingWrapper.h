#pragma once
// The script wrappers of engine objects. A wrapper's m_CachedPtr (Scripting::GetCachedPtr)
// is its native object, null once that object is destroyed; the native object holds
// its wrapper through its script wrapper reference.

#include "Runtime/BaseClasses/ScriptingTypes.h"

class Object;
struct TypeRecord;

namespace Scripting
{
// The instance ID of the wrapper's native object; 0 for a null wrapper or a destroyed
// native object.
int GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
// The object's wrapper, made (without constructor) of the script class of its type or
// of its nearest base type that has one. Null for a null object, for a script
// behaviour (its script reference makes its instance) and for a type without class.
ScriptingObjectPtr GetScriptingWrapper(::Object* native);
// The wrapper of the object with the ID, loading the object when needed; 0 gives null.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int instanceID);
// The native type whose objects host instances of the class: the class's own name or
// its nearest base's, with NuvroEngine.ScriptableObject standing for "NovaBehaviour";
// behaviour classes map only into the NovaBehaviour family, other classes never.
const TypeRecord* GetNativeTypeForScriptClass(ScriptingClassPtr klass);
} // namespace Scripting
