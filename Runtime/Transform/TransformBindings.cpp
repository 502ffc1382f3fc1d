/*
 * Carries script calls over to engine transforms, turning raw float slots into engine values and
 * back. Each call first passes its transform through SelfPresent, which raises the script error
 * for a null one, and then forwards to the engine method. Errors go through Raise to the installed
 * raiser or to the log. Since Raise can return, the functions with a result fall back to null, 0
 * or false after an error.
 */
#include "Runtime/Transform/TransformBindings.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// One raiser for the whole process; null sends errors to the log.
TransformBindings::ExceptionRaiser s_Raiser = nullptr;

// Callers must not count on this ending the call: the logging branch returns, and so may a raiser.
// A bad child index without a raiser logs "NuvroEngine.NuvroException: Transform child out of
// bounds".
void Raise(const char* nameSpace, const char* name, const char* message)
{
    if (s_Raiser != nullptr)
        s_Raiser(nameSpace, name, message);
    else
        ErrorString(FormatString("%s.%s: %s", nameSpace, name, message).c_str());
}

// False (after raising) for a missing self.
bool SelfPresent(const Transform* self)
{
    if (self != nullptr)
        return true;
    Raise("System", "NullReferenceException", "");
    return false;
}

Vector3f LoadVector(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}

void StoreVector(const Vector3f& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

Quaternionf LoadRotation(const float* q)
{
    return Quaternionf(q[0], q[1], q[2], q[3]);
}

void StoreRotation(const Quaternionf& q, float* out)
{
    out[0] = q.x;
    out[1] = q.y;
    out[2] = q.z;
    out[3] = q.w;
}

void StoreMatrix(const Matrix4x4f& m, float* out)
{
    // Copies the engine's storage order unchanged, so out must have room for the whole of m_Data.
    std::memcpy(out, m.m_Data, sizeof(m.m_Data));
}
} // namespace

namespace TransformBindings
{
void SetExceptionRaiser(ExceptionRaiser raiser)
{
    s_Raiser = raiser;
}

// Lets the inline position calls in the header raise the same error as the calls here, since
// SelfPresent is local to this file.
void RaiseMissingSelf()
{
    SelfPresent(nullptr);
}

void GetLocalPosition(Transform* self, float* out)
{
    // The engine's result is complete before StoreVector touches the slot, and a missing self
    // leaves the slot as it was. The other getters keep the same order.
    if (SelfPresent(self))
        StoreVector(self->GetLocalPosition(), out);
}

void SetLocalPosition(Transform* self, const float* value)
{
    if (SelfPresent(self))
        self->SetLocalPosition(LoadVector(value));
}

void GetRotation(Transform* self, float* out)
{
    if (SelfPresent(self))
        StoreRotation(self->GetRotation(), out);
}

void SetRotation(Transform* self, const float* value)
{
    if (SelfPresent(self))
        self->SetRotation(LoadRotation(value));
}

void GetLocalRotation(Transform* self, float* out)
{
    if (SelfPresent(self))
        StoreRotation(self->GetLocalRotation(), out);
}

void SetLocalRotation(Transform* self, const float* value)
{
    if (SelfPresent(self))
        self->SetLocalRotation(LoadRotation(value));
}

void GetLocalScale(Transform* self, float* out)
{
    if (SelfPresent(self))
        StoreVector(self->GetLocalScale(), out);
}

void SetLocalScale(Transform* self, const float* value)
{
    if (SelfPresent(self))
        self->SetLocalScale(LoadVector(value));
}

void GetLossyScale(Transform* self, float* out)
{
    if (SelfPresent(self))
        StoreVector(self->GetLossyScale(), out);
}

void GetWorldToLocalMatrix(Transform* self, float* out)
{
    if (SelfPresent(self))
        StoreMatrix(self->GetWorldToLocalMatrix(), out);
}

void GetLocalToWorldMatrix(Transform* self, float* out)
{
    if (SelfPresent(self))
        StoreMatrix(self->GetLocalToWorldMatrix(), out);
}

Transform* GetParent(Transform* self)
{
    // Null here means either a root transform or, when the raiser returns, a missing self.
    return SelfPresent(self) ? self->GetParent() : nullptr;
}

void SetParent(Transform* self, Transform* parent, bool worldPositionStays)
{
    // The script's flag becomes the engine's enum: true keeps the world pose, false the local
    // values. Parent is passed on unchecked because null is a valid request.
    if (SelfPresent(self))
        self->SetParent(parent, worldPositionStays ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
}

Transform* GetRoot(Transform* self)
{
    return SelfPresent(self) ? self->GetRoot() : nullptr;
}

int32_t GetChildCount(Transform* self)
{
    return SelfPresent(self) ? static_cast<int32_t>(self->GetChildCount()) : 0;
}

void DetachChildren(Transform* self)
{
    if (SelfPresent(self))
        self->DetachChildren();
}

void SetAsFirstSibling(Transform* self)
{
    if (SelfPresent(self))
        self->SetSiblingIndex(0);
}

void SetAsLastSibling(Transform* self)
{
    // The largest int32_t stands for "last", so the child count need not be read first.
    if (SelfPresent(self))
        self->SetSiblingIndex(2147483647);
}

void SetSiblingIndex(Transform* self, int32_t index)
{
    if (SelfPresent(self))
        self->SetSiblingIndex(index);
}

int32_t GetSiblingIndex(Transform* self)
{
    // A missing self gives the same 0 as a first sibling or a lone root; the raised error tells
    // them apart.
    return SelfPresent(self) ? self->GetSiblingIndex() : 0;
}

Transform* FindRelativeTransformWithPath(Transform* transform, const char* path, bool isActiveOnly)
{
    // Self is tested before the path, so a call with both missing raises one error, the null
    // reference.
    if (!SelfPresent(transform))
        return nullptr;
    // The path search needs a text; scripts refuse null before they get here.
    if (path == nullptr)
    {
        Raise("System", "ArgumentNullException", "path");
        return nullptr;
    }
    return Transform::FindRelativeTransformWithPath(transform, path, isActiveOnly);
}

bool IsChildOf(Transform* self, Transform* parent)
{
    if (!SelfPresent(self))
        return false;
    // A null parent is an error here, though SetParent accepts it: there it asks for a root, while
    // here there is nothing to compare with.
    if (parent == nullptr)
    {
        Raise("System", "ArgumentNullException", "parent");
        return false;
    }
    return self->IsChildOf(parent);
}

bool GetHasChanged(Transform* self)
{
    // The && stops at a missing self, so the engine object is not touched and the result is false.
    return SelfPresent(self) && self->GetHasChanged();
}

void SetHasChanged(Transform* self, bool value)
{
    if (SelfPresent(self))
        self->SetHasChanged(value);
}

void RotateAroundInternal(Transform* self, const float* axis, float radians)
{
    if (SelfPresent(self))
        self->RotateAround(LoadVector(axis), radians);
}

void LookAt(Transform* self, const float* point, const float* up)
{
    if (!SelfPresent(self))
        return;
    // Copied first: the slots may be the transform's own values read by the engine call.
    const Vector3f target = LoadVector(point);
    const Vector3f upwards = LoadVector(up);
    self->LookAt(target, upwards);
}

void TransformDirection(Transform* self, const float* value, float* out)
{
    if (SelfPresent(self))
        StoreVector(self->TransformDirection(LoadVector(value)), out);
}

void InverseTransformDirection(Transform* self, const float* value, float* out)
{
    if (SelfPresent(self))
        StoreVector(self->InverseTransformDirection(LoadVector(value)), out);
}

void TransformPoint(Transform* self, const float* value, float* out)
{
    if (SelfPresent(self))
        StoreVector(self->TransformPoint(LoadVector(value)), out);
}

void InverseTransformPoint(Transform* self, const float* value, float* out)
{
    if (SelfPresent(self))
        StoreVector(self->InverseTransformPoint(LoadVector(value)), out);
}

Transform* GetChild(Transform* self, int index)
{
    if (!SelfPresent(self))
        return nullptr;
    // The sign is tested first, so the cast to an unsigned type sees no negative number. With two
    // children, 1 passes and 2 raises, because 2 >= 2.
    if (index < 0 || static_cast<size_t>(index) >= self->GetChildCount())
    {
        Raise("NuvroEngine", "NuvroException", "Transform child out of bounds");
        // Reached when the raiser returns or none is installed; it keeps the bad index from the
        // engine call.
        return nullptr;
    }
    return self->GetChild(index);
}
} // namespace TransformBindings
