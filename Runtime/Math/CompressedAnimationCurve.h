#pragma once
// The compressed form of a rotation curve: key times in hundredths of a second as
// packed differences, key rotations as packed quaternions and the slopes as 6-bit
// floats (only the in-slopes when every key's out-slope equals its in-slope).

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PackedBitVector.h"
#include "Runtime/Utilities/CoreString.h"

struct CompressedAnimationCurve
{
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    core::string m_Path;
};

// Key times are stored as signed hundredths, so keys before 0 come back where they
// were (the differences wrap and the running sum restores them).
void CompressQuatCurve(CompressedAnimationCurve& compressed, const AnimationCurveQuat& curve, const core::string& path);
// False, leaving the curve alone, when a packed vector does not fit its data or the
// vectors disagree on the key count.
bool DecompressQuatCurve(const CompressedAnimationCurve& compressed, AnimationCurveQuat& curve, core::string& path);
