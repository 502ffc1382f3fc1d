// The goals scripts set for the IK passes of an animator of a human avatar: written into the
// retargeted pose the IK step reads, while the pass's callbacks run.

#include "Runtime/Animation/Animator/AnimatorComponent.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/Evaluation/HumanPose.h"

namespace
{
// The fourth component is set to 0, so a stored position or hint carries nothing but its three
// coordinates. GoalVector drops it again on the way out.
kolvex::float4 GoalPoint(const Vector3f& v)
{
    return kolvex::float4{v.x, v.y, v.z, 0};
}

Vector3f GoalVector(const kolvex::float4& v)
{
    return Vector3f(v.x, v.y, v.z);
}
} // namespace

// Gate for the goal, hint and look-at calls below. It yields a pose only for a human avatar, while
// m_InIKCallbacks is set and a workspace exists; otherwise it is null, which turns the setters
// into no-ops and makes the getters answer their defaults.
kolvex::HumanPose* AnimatorComponent::IKCallbackPose() const
{
    // The retargeted pose: its goals are in world space, as the skeleton the step solves.
    return IsHumanoid() && m_InIKCallbacks && m_AvatarWorkspace != nullptr ? m_AvatarWorkspace->m_HumanPoses[2] : nullptr;
}

// Adds the index check to the gate: a goal from 0 to kHumanGoalCount - 1 is accepted, a negative
// or larger one gives null. The result points into the workspace's pose, so callers use it at once
// and do not keep it.
kolvex::HumanGoal* AnimatorComponent::IKCallbackGoal(int goal) const
{
    kolvex::HumanPose* pose = IKCallbackPose();
    return pose != nullptr && goal >= 0 && goal < kolvex::kHumanGoalCount ? &pose->m_GoalArray[goal] : nullptr;
}

void AnimatorComponent::SetIKGoalPosition(int goal, const Vector3f& position)
{
    if (kolvex::HumanGoal* target = IKCallbackGoal(goal))
        target->m_X.t = GoalPoint(position);
}

Vector3f AnimatorComponent::GetIKGoalPosition(int goal) const
{
    const kolvex::HumanGoal* target = IKCallbackGoal(goal);
    return target != nullptr ? GoalVector(target->m_X.t) : Vector3f(0, 0, 0);
}

void AnimatorComponent::SetIKGoalRotation(int goal, const Quaternionf& rotation)
{
    // Normalized before it is stored, so the getter may return other numbers than were set: (0, 0,
    // 0, 2) reads back as (0, 0, 0, 1).
    if (kolvex::HumanGoal* target = IKCallbackGoal(goal))
        target->m_X.q = kolvex::QuatNormalize(kolvex::float4{rotation.x, rotation.y, rotation.z, rotation.w});
}

Quaternionf AnimatorComponent::GetIKGoalRotation(int goal) const
{
    const kolvex::HumanGoal* target = IKCallbackGoal(goal);
    // Without a goal the answer is the identity rotation, not four zeros, so the caller still gets
    // a valid rotation.
    return target != nullptr ? Quaternionf(target->m_X.q.x, target->m_X.q.y, target->m_X.q.z, target->m_X.q.w) : Quaternionf(0, 0, 0, 1);
}

void AnimatorComponent::SetIKGoalPositionWeight(int goal, float weight)
{
    // Stored as given, without clamping to 0..1. The position itself is left as it was, so the two
    // can be set in either order.
    if (kolvex::HumanGoal* target = IKCallbackGoal(goal))
        target->m_WeightT = weight;
}

float AnimatorComponent::GetIKGoalPositionWeight(int goal) const
{
    const kolvex::HumanGoal* target = IKCallbackGoal(goal);
    return target != nullptr ? target->m_WeightT : 0.0f;
}

void AnimatorComponent::SetIKGoalRotationWeight(int goal, float weight)
{
    if (kolvex::HumanGoal* target = IKCallbackGoal(goal))
        target->m_WeightR = weight;
}

float AnimatorComponent::GetIKGoalRotationWeight(int goal) const
{
    const kolvex::HumanGoal* target = IKCallbackGoal(goal);
    return target != nullptr ? target->m_WeightR : 0.0f;
}

void AnimatorComponent::SetIKHintPosition(int goal, const Vector3f& position)
{
    // The hint lives in the same HumanGoal as the position and rotation, so one index addresses
    // all of them.
    if (kolvex::HumanGoal* target = IKCallbackGoal(goal))
        target->m_HintT = GoalPoint(position);
}

Vector3f AnimatorComponent::GetIKHintPosition(int goal) const
{
    const kolvex::HumanGoal* target = IKCallbackGoal(goal);
    return target != nullptr ? GoalVector(target->m_HintT) : Vector3f(0, 0, 0);
}

void AnimatorComponent::SetIKHintWeight(int goal, float weight)
{
    if (kolvex::HumanGoal* target = IKCallbackGoal(goal))
        target->m_HintWeightT = weight;
}

float AnimatorComponent::GetIKHintWeight(int goal) const
{
    const kolvex::HumanGoal* target = IKCallbackGoal(goal);
    return target != nullptr ? target->m_HintWeightT : 0.0f;
}

void AnimatorComponent::SetLookAtPosition(const Vector3f& position)
{
    if (kolvex::HumanPose* pose = IKCallbackPose())
        pose->m_LookAtPosition = GoalPoint(position);
}

void AnimatorComponent::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp)
{
    // The clamp comes first and is stored unscaled, while the three part weights are multiplied by
    // the overall one. Weight 0.5 with body 0.4, head 1, eyes 0 and clamp 0.5 gives {0.5, 0.2,
    // 0.5, 0}.
    if (kolvex::HumanPose* pose = IKCallbackPose())
        pose->m_LookAtWeight = kolvex::float4{clamp, weight * body, weight * head, weight * eyes};
}
