#pragma once
// The reference pose of an additive clip: the reference clip's values at the reference
// time, laid out as this clip's values so that evaluation can subtract them.

#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"

// Samples the reference constant at the time and fills the constant's reference pose (one
// float per value of its deltas, 0 where the reference has no counterpart) through the
// shared bindings: positions and scales copy three floats, floats one; rotations copy the
// quaternion when both hold one, the Euler angles when both hold those, and convert between
// the two otherwise (copying wins); a rotation this clip holds in both forms stays 0. Last,
// every built-in value both constants index is copied. Offsets outside either clip's
// values are skipped. False when the allocator is exhausted.
bool ComputeAdditiveReferencePose(kolvex::ClipMuscleConstant& constant, const kolvex::ClipMuscleConstant& reference, const dynamic_array<ClipPairBinding>& bindings,
                                  kolvex::memory::RuntimeBaseAllocator& allocator, float referenceTime);
