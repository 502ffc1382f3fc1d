#pragma once
// Writing evaluated values into the scene through the tables of SceneBinding.h. Every
// write compares first: a value the target already holds marks nothing, so only real
// changes reach change processing and the animated objects. Unbound and destroyed
// targets are skipped.
//
// Transform writes touch only their hierarchy's storage and marks (they run in the
// animator's write jobs, one per hierarchy); they return whether anything changed so that
// the main thread can queue the hierarchy. Property writes call object hooks and run on
// the main thread.

#include <cstdint>

#include "Runtime/Animation/Binding/SceneBinding.h"

namespace kolvex
{
// A changed target is told once per run of consecutive changed records on it.
void WriteFloatBindings(const SceneBindingSet& set, const ValueArray& values);
void WriteIntBindings(const SceneBindingSet& set, const ValueArray& values);
void WriteObjectReferenceBindings(const SceneBindingSet& set, const ValueArray& values);

// Local position and rotation of the bound nodes from `firstNode` on.
bool WriteSkeletonPose(const SkeletonTransformBinding& binding, const SkeletonPose& pose, uint32_t firstNode, uint64_t extraMask);
bool WriteTransformBindings(const SceneBindingSet& set, const ValueArray& values, const Transform* skip, uint64_t extraMask);
// One transform's local position and rotation (normalised; the identity when it is nearly
// zero), and its scale when one is given; each marked only when it differs.
bool WriteLocalPose(Transform& transform, const float4& position, const float4& rotation, const float4* scale, uint64_t extraMask);
// The animator's own position and rotation (unless skipped) and scale.
bool WriteRootTransform(const SceneBindingSet& set, const ValueArray& values, Transform& animatorTransform, bool skipPositionAndRotation,
                        uint64_t extraMask);
} // namespace kolvex
