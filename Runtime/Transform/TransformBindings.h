#pragma once
// Native side of the script class Transform for the calls whose failures reach script
// code as exceptions. The script bindings register these under the class's
// internal-call names and install the raiser.

class Transform;

namespace TransformBindings
{
// Raises a script exception of the class nameSpace.name; the script host's raiser
// throws and does not return. Without one the exception is logged as an error.
typedef void (*ExceptionRaiser)(const char* nameSpace, const char* name, const char* message);
void SetExceptionRaiser(ExceptionRaiser raiser);

// The child at index; an index outside 0..count-1 raises NuvroEngine.NuvroException
// "Transform child out of bounds", a missing self System.NullReferenceException; both
// give null when the raiser returns.
Transform* GetChild(Transform* self, int index);
}
