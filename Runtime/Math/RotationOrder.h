#pragma once
// Euler angles in the six orders of composing three axis rotations. The letters name
// the axes in the order their rotations are applied to a vector, first letter first:
// kOrderXYZ composes qZ * qY * qX. Angles are radians.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"

enum RotationOrder : int32_t
{
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
    kOrderDefault = kOrderZXY,
};

Quaternionf EulerToQuaternion(const Vector3f& euler, RotationOrder order);
// q must be of unit length; it is not normalised. Near gimbal lock the first-applied
// axis gets 0 and the last-applied one the whole remaining rotation.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);
// The vector unit's twin (angles in elements 0..2). It uses polynomial arc tangents and
// near gimbal lock gives the last-applied axis 0 instead.
Vector4f QuaternionToEulerSIMD(const Vector4f& q, RotationOrder order);
