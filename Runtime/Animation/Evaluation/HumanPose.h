#pragma once
// A humanoid pose: the root transform, look-at target and weights, the four limb goals,
// both hand poses, the muscle values and the translation degrees of freedom. The records
// keep the sizes of their block form (xform and float4 at 16 bytes).

#include "Runtime/Animation/Evaluation/Xform.h"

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
} // namespace kolvex
