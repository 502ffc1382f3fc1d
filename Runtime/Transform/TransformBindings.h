#pragma once
// Native side of the script class Transform: one function for each of its internal
// calls, over the engine transform behind the script object (null when the script
// object is null or its engine object is gone) and the caller's value slots (three
// floats x, y, z for a vector, four x, y, z, w for a quaternion, sixteen in column
// order for a matrix). An output slot is written only after the engine call returned.
// The script bindings convert the script objects, register these under the class's
// internal-call names and install the raiser.
//
// A missing self raises System.NullReferenceException with an empty message and
// changes nothing.

#include <cstdint>

#include "Runtime/Transform/Transform.h"

namespace TransformBindings
{
// Raises a script exception of the class nameSpace.name; the script host's raiser
// throws and does not return. For System.ArgumentNullException the message is the
// parameter's name. Without a raiser the exception is logged as an error.
typedef void (*ExceptionRaiser)(const char* nameSpace, const char* name, const char* message);
void SetExceptionRaiser(ExceptionRaiser raiser);

// Raises the missing-self error above.
void RaiseMissingSelf();

// The world position calls are the ones scripts make most: inline, so that the script
// call's adapter reaches the engine transform in one call.
inline void GetPosition(Transform* self, float* out)
{
    if (self == nullptr)
    {
        RaiseMissingSelf();
        return;
    }
    const Vector3f position = self->GetPosition();
    out[0] = position.x;
    out[1] = position.y;
    out[2] = position.z;
}
inline void SetPosition(Transform* self, const float* value)
{
    if (self == nullptr)
    {
        RaiseMissingSelf();
        return;
    }
    self->SetPosition(Vector3f(value[0], value[1], value[2]));
}
void GetLocalPosition(Transform* self, float* out);
void SetLocalPosition(Transform* self, const float* value);
void GetRotation(Transform* self, float* out);
void SetRotation(Transform* self, const float* value);
void GetLocalRotation(Transform* self, float* out);
void SetLocalRotation(Transform* self, const float* value);
void GetLocalScale(Transform* self, float* out);
void SetLocalScale(Transform* self, const float* value);
void GetLossyScale(Transform* self, float* out);
void GetWorldToLocalMatrix(Transform* self, float* out);
void GetLocalToWorldMatrix(Transform* self, float* out);

Transform* GetParent(Transform* self);
// A null parent (also one whose engine object is gone) makes a root; worldPositionStays
// keeps the world pose, else the local values. A refusal is the engine's (it logs its
// reasons, a self or descendant parent silently); the script sees no error.
void SetParent(Transform* self, Transform* parent, bool worldPositionStays);
Transform* GetRoot(Transform* self);
int32_t GetChildCount(Transform* self);
// Moves the children to the root one by one, stopping at the first refusal.
void DetachChildren(Transform* self);
void SetAsFirstSibling(Transform* self);
void SetAsLastSibling(Transform* self);
// -1 and any index at or above the sibling count move it last.
void SetSiblingIndex(Transform* self, int32_t index);
int32_t GetSiblingIndex(Transform* self);
// A null path raises System.ArgumentNullException for "path"; "" finds the transform.
Transform* FindRelativeTransformWithPath(Transform* transform, const char* path, bool isActiveOnly);
// A missing parent raises System.ArgumentNullException for "parent"; self counts as a parent.
bool IsChildOf(Transform* self, Transform* parent);
bool GetHasChanged(Transform* self);
void SetHasChanged(Transform* self, bool value);

// Rotates about the world axis through the transform's position, the angle in radians.
void RotateAroundInternal(Transform* self, const float* axis, float radians);
// Turns z towards the point with the up vector's help; with up parallel to the
// direction, the shortest turn of z onto it; at its own position, nothing.
void LookAt(Transform* self, const float* point, const float* up);
void TransformDirection(Transform* self, const float* value, float* out);
void InverseTransformDirection(Transform* self, const float* value, float* out);
void TransformPoint(Transform* self, const float* value, float* out);
void InverseTransformPoint(Transform* self, const float* value, float* out);

// The child at index; an index outside 0..count-1 raises NuvroEngine.NuvroException
// "Transform child out of bounds". Null when the raiser returns.
Transform* GetChild(Transform* self, int index);
}
