#pragma once
// Conversions between world space and the local frame of a storage slot, used by the
// pose writes of Transform and by reparenting that keeps the world pose.

#include <cstdint>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace TransformPose
{
// (0, 0, 0, 1) when the squared length is 1e-30 or less.
Quaternionf NormalizeSafe(const Quaternionf& q);

// World-space values brought into the frame of `slot`, walking from the storage root
// down to it; slot -1 leaves them in world space. Scale components below 1e-9 in
// magnitude invert to 0.
Vector3f WorldToLocalPoint(const TransformHierarchy& hierarchy, int32_t slot, const Vector3f& point);
Quaternionf WorldToLocalRotation(const TransformHierarchy& hierarchy, int32_t slot, const Quaternionf& rotation);
void WorldToLocalPose(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position, Quaternionf& rotation);

// The local-to-world matrix of `slot`: each level's position, rotation and scale composed
// from the node up to the root. Reads only the storage, so jobs that own it may call it.
Matrix4x4f CalculateLocalToWorld(const TransformHierarchy& hierarchy, int32_t slot);
// The world position and rotation of `slot`, as Transform::GetPositionAndRotation gives
// them; reads only the storage.
void GetWorldPositionAndRotation(const TransformHierarchy& hierarchy, int32_t slot, Vector3f& position, Quaternionf& rotation);

// Writes the local pose of `slot` that reproduces the world position, rotation and
// world scale matrix (as Transform::GetWorldScale gives it); flags what changed and
// returns true then. The caller queues the storage.
bool SetWorldPose(TransformHierarchy& hierarchy, int32_t slot, const Vector3f& position, const Quaternionf& rotation,
                  const Matrix3x3f& worldScale);
} // namespace TransformPose
