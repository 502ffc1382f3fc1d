#pragma once
// Reading a clip's values through its entry of a clip binding set beyond the plain value
// read: a skeleton pose from a value array by each node's slots, and the triples of a
// clip evaluation cache (two floats per curve, and optionally a third array of one float
// per curve) into three value arrays.

#include <cstdint>

#include "Runtime/Animation/Binding/ClipBindingSet.h"
#include "Runtime/Animation/Evaluation/Skeleton.h"

namespace kolvex
{
// The value slots of one skeleton node; -1 where the node's value is not animated.
struct NodeValueSlots
{
    int32_t position = -1;
    int32_t rotation = -1;
    int32_t scale = -1;
};

// Each node from the first: the default pose's transform with the animated parts taken
// from the values. A node whose filter entry is not -1 is left untouched.
void PoseFromValues(uint32_t nodeCount, const SkeletonPose& defaults, const ValueArray& values, const NodeValueSlots* slots, SkeletonPose& output,
                    const int32_t* nodeFilter, uint32_t firstNode);

// A clip evaluation cache: `pairs` holds two floats per curve (curve k at 2k and 2k + 1);
// `third`, when there is one, one float per curve.
struct ClipCurveCache
{
    const float* pairs = nullptr;
    const float* third = nullptr;
};

// For every position, rotation, scale and float slot in the mask that the clip animates:
// the first output takes the curves' first floats, the second their second floats, the
// third the third array's values (the first floats without one). Euler rotations become
// quaternions for each output, quaternions are copied as they are, and slots the clip
// does not animate are left untouched.
void ValueTriplesFromClip(const ClipCurveCache& cache, const ClipSet& set, const ClipSetEntry& entry, const ValueArrayMask& mask, ValueArray& first,
                          ValueArray& second, ValueArray& third);
// The float slots alone.
void FloatTriplesFromCache(const ClipCurveCache& cache, const ClipSet& set, const ClipSetEntry& entry, const ValueArrayMask& mask, ValueArray& first,
                           ValueArray& second, ValueArray& third);
} // namespace kolvex
