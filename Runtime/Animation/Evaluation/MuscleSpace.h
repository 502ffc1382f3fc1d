#pragma once
// Mapping between a skeleton node's local rotation and its three muscle values
// (x twist about the bone axis, y and z the two bends) through the node's joint frame.
// Frame kinds: 1 and 2 twist-and-swing from half-angle tangents, 3 Euler, others tangent.

#include "Runtime/Animation/Evaluation/Skeleton.h"

namespace kolvex
{
void SetNodeMuscles(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node);
float4 GetNodeMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node);
// Replaces `rotation` so that its bone axis equals that of `reference`; nodes without
// a joint frame are left alone.
void KeepNodeAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node);

float LimitProject(float minimum, float maximum, float angle);
float LimitUnproject(float minimum, float maximum, float muscle);
} // namespace kolvex
