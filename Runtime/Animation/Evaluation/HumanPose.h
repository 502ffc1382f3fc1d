#pragma once
// A humanoid pose: the root transform, look-at target and weights, the four limb goals,
// both hand poses, the muscle values and the translation degrees of freedom. The records
// keep the sizes of their block form (xform and float4 at 16 bytes).

#include <cstdint>

#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Math/FloatEstimates.h"

namespace kolvex
{
inline constexpr int kHumanGoalCount = 4;
inline constexpr int kHandDoFCount = 20;
inline constexpr int kHumanDoFCount = 55;
inline constexpr int kHumanTDoFCount = 21;

struct HumanGoal
{
    xform m_X;
    float m_WeightT = 0;
    float m_WeightR = 0;
    float4 m_HintT{0, 0, 0, 0};
    float m_HintWeightT = 0;
};

struct HandPose
{
    xform m_GrabX;
    float m_DoFArray[kHandDoFCount] = {};
    float m_Override = 0;
    float m_CloseOpen = 0;
    float m_InOut = 0;
    float m_Grab = 0;
};

struct HumanPose
{
    xform m_RootX;
    float4 m_LookAtPosition{0, 0, 0, 0};
    float4 m_LookAtWeight{0, 0, 0, 0};
    HumanGoal m_GoalArray[kHumanGoalCount];
    HandPose m_LeftHandPose;
    HandPose m_RightHandPose;
    float m_DoFArray[kHumanDoFCount] = {};
    float4 m_TDoFArray[kHumanTDoFCount] = {};
};

static_assert(sizeof(HumanGoal) == 96 && sizeof(HandPose) == 144 && sizeof(HumanPose) == 1312, "pose records keep their block sizes");

// 83 bits over three words: bit 0 the root, 1-55 the body muscles, 56-59 the goal
// transforms, 60 and 61 the left and right fingers, 62-82 the translation slots. No bit
// covers the look-at, goal weights and hints, grab transforms or hand scalars.
struct HumanPoseMask
{
    uint32_t word[3] = {0, 0, 0};

    bool Test(int bit) const { return ((word[bit >> 5] >> (bit & 31)) & 1u) != 0; }
    void Set(int bit, bool on)
    {
        const uint32_t b = 1u << (bit & 31);
        word[bit >> 5] = on ? (word[bit >> 5] | b) : (word[bit >> 5] & ~b);
    }
};

inline bool operator==(const HumanPoseMask& a, const HumanPoseMask& b)
{
    return a.word[0] == b.word[0] && a.word[1] == b.word[1] && a.word[2] == b.word[2];
}

inline constexpr int kHumanPoseMaskRootBit = 0;
inline constexpr int kHumanPoseMaskMuscleBit = 1;
inline constexpr int kHumanPoseMaskGoalBit = 56;
inline constexpr int kHumanPoseMaskLeftHandBit = 60;
inline constexpr int kHumanPoseMaskRightHandBit = 61;
inline constexpr int kHumanPoseMaskTDoFBit = 62;
inline constexpr int kHumanPoseMaskBitCount = 83;

HumanPoseMask FullHumanPoseMask();

// Normalises through the portable reciprocal square root estimate refined twice; a
// quaternion of squared length at most 1e-30 gives the identity instead of NaN. Inline, so
// that the refinement chains of several rotations overlap.
inline float4 NormalizePoseQuaternion(float4 q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(lengthSquared > 1e-30f))
        return kIdentityQuaternion;
    return q * InvSqrtRefined(lengthSquared);
}

// Whole-pose operations; `out` may be one of the inputs.
void InitHandPose(HandPose& hand);
void InitHumanPose(HumanPose& pose);
// Root, goal transforms, muscles, fingers and translations to neutral; goal weights and
// hints, grab transforms and hand scalars stay.
void ClearHumanPose(HumanPose& pose);
// Option bit 0 keeps the destination's root, look-at and goals.
inline constexpr uint32_t kCopyHumanPoseKeepRootAndGoals = 1;
void CopyHumanPose(HumanPose& destination, const HumanPose& source, uint32_t options);
void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
// The delta that turns b into a (transforms seen from b's, scale one); a - b for values.
void SubtractHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& b);
void AddHumanPose(HumanPose& out, const HumanPose& a, const HumanPose& delta);
void ScaleHumanPose(HumanPose& out, const HumanPose& delta, float weight);

// Weighted mixing: clear, accumulate each input with its weight, finish with the total.
void ClearHumanPoseForBlend(HumanPose& pose);
void AccumulateHumanPose(HumanPose& accumulator, const HumanPose& pose, float weight);
void FinishHumanPoseBlend(HumanPose& accumulator, float totalWeight);
// Layers: parts whose bit is clear to neutral values; masked blend toward a pose; masked
// additive delta.
void ResetUnmaskedHumanPose(HumanPose& pose, const HumanPoseMask& mask);
void BlendHumanPose(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight);
void AddHumanPoseLayer(HumanPose& destination, const HumanPose& delta, const HumanPoseMask& mask, float weight);
// Left to right, in place.
void MirrorHumanPose(HumanPose& pose);
} // namespace kolvex
