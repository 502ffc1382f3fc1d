#pragma once
// The records one animator evaluates its avatar with, built from the avatar constant and
// owned by the animator's allocator: the per-step input, the memory kept from step to step,
// the scratch workspace and the output of the avatar pass; the result of evaluating one
// motion or layer (values, root motion and human poses); and the root-motion record.
// Every create answers null when the allocator is exhausted (freeing what it made); every
// destroy accepts null.

#include <cstdint>

#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/Evaluation/HumanPose.h"
#include "Runtime/Animation/Evaluation/ValueArray.h"

class StreamReadTransfer;
class StreamWriteTransfer;

namespace kolvex
{
struct AvatarEvalInput
{
    float m_DeltaTime = 0;
    int32_t m_Index = -1;
    float m_Weight = 1.0f;
    float m_PivotCorrectionScale = 1.0f; // scales the horizontal pivot correction
    bool m_FootSpeedLimit = false;
    bool m_CopyPose = false;              // the animator passes it to the retarget step
    bool m_LinearVelocityBlending = false;
    bool m_FootGoals = false;
    int32_t m_IKRequest = 0;
};

struct AvatarEvalMemory
{
    xform m_AvatarX;
    xform m_LeftFootX;
    xform m_RightFootX;
    float4 m_Pivot{0, 0, 0, 0};
    float m_PivotWeight = 0.5f;
    bool m_FirstEvaluation = true; // cleared by the first evaluation with a non-zero step
    bool m_PoseWritten = false;
};

// The root motion of one step with the feet of a humanoid.
struct MotionTransforms
{
    float m_DeltaTime = 0;
    float4 m_DeltaT{0, 0, 0, 0};
    float4 m_DeltaQ{0, 0, 0, 1};
    float m_GravityWeight = 0;
    xform m_LeftFootX;
    xform m_RightFootX;
    xform m_LeftFootDeltaX;
    xform m_RightFootDeltaX;
    float m_HorizontalWeight = 0;
    float m_LeftFootSpeed = 0;
    float m_LeftFootAngularSpeed = 0;
    float m_RightFootSpeed = 0;
    float m_RightFootAngularSpeed = 0;
    xform m_MotionX;
};

// Bits of the human mask that select the root and each foot.
inline constexpr uint64_t kMotionRootMaskBit = uint64_t(1) << 0;
inline constexpr uint64_t kMotionLeftFootMaskBit = uint64_t(1) << 56;
inline constexpr uint64_t kMotionRightFootMaskBit = uint64_t(1) << 57;

// Without a mask only the root part (delta, gravity weight, motion transform); under a mask
// the root part for bit 0, each foot's transform, delta and speeds for bits 56 and 57, and
// the horizontal weight. The time step is never copied.
void CopyMotionTransforms(const MotionTransforms& source, MotionTransforms& destination, bool maskGiven, uint64_t mask);

// The first 64 bits of a human pose mask, which hold the root and foot bits.
inline uint64_t MotionMaskBits(const HumanPoseMask& mask)
{
    return uint64_t(mask.word[0]) | (uint64_t(mask.word[1]) << 32);
}

// Everything zero or identity.
void InitMotionTransforms(MotionTransforms& record);
// As InitMotionTransforms, keeping the gravity and horizontal weights.
void ResetMotionTransforms(MotionTransforms& record);
// An accumulator: rotations all zero (not identity), translations zero, scales one; the feet,
// speeds and horizontal weight only for a humanoid. The time step is kept.
void ClearMotionTransformsForBlend(MotionTransforms& record, bool humanoid);
// Weighted sums of the selected parts with rotations aligned to the sum; foot speeds take the
// larger value; scales are not summed.
void AddMotionTransforms(MotionTransforms& accumulator, const MotionTransforms& source, bool maskGiven, uint64_t mask, float weight);
// Missing weight is filled with identity; gravity and horizontal weights are divided by the sum.
void NormalizeMotionTransforms(MotionTransforms& accumulator, bool maskGiven, uint64_t mask, float weightSum);
// Moves the selected parts toward the source by t; t of 1 or more (or NaN) copies.
void BlendMotionTransforms(MotionTransforms& destination, const MotionTransforms& source, bool maskGiven, uint64_t mask, float t);

inline float4 GetMotionDeltaTranslation(const MotionTransforms& record) { return record.m_DeltaT; }
inline float4 GetMotionDeltaRotation(const MotionTransforms& record) { return record.m_DeltaQ; }
inline xform GetMotionDeltaXform(const MotionTransforms& record) { return {record.m_DeltaT, record.m_DeltaQ, {1, 1, 1, 1}}; }
inline void SetMotionDeltaTranslation(MotionTransforms& record, float4 translation) { record.m_DeltaT = translation; }
inline void SetMotionDeltaXform(MotionTransforms& record, const xform& delta)
{
    record.m_DeltaT = delta.t;
    record.m_DeltaQ = delta.q;
}
// Per unit of the time step; zero when the step is 0.
float4 GetMotionVelocity(const MotionTransforms& record);
float4 GetMotionAngularVelocity(const MotionTransforms& record);

struct AvatarEvalWorkspace
{
    void* m_AnimatorData[2] = {};
    SkeletonPose* m_AvatarPose = nullptr;
    SkeletonMatrixPose* m_AvatarGlobalMatrices = nullptr;
    MotionTransforms* m_MotionTransforms = nullptr; // the current result's, set during evaluation
    HumanPose* m_HumanPoses[3] = {};
};

struct AvatarEvalOutput
{
    SkeletonPose* m_HumanLocalPose = nullptr;
    SkeletonPose* m_HumanGlobalPose = nullptr;
    SkeletonPose* m_HumanWorkPose = nullptr;
    xform m_BodyX;
    bool m_FirstIKPass = false;
    bool m_RunIK = false;
    bool m_NeedsWrite = false;
};

struct MotionOutput
{
    ValueArray* m_Values = nullptr;
    ValueArrayMask* m_Mask = nullptr;
    MotionTransforms m_MotionTransforms;
    bool m_Flag = false;
    HumanPose* m_HumanPose = nullptr;
    HumanPose* m_SecondHumanPose = nullptr;
};

// With option bit 0 a motion output with human data keeps one human pose.
inline constexpr uint32_t kMotionOutputSingleHumanPose = 1;

AvatarEvalInput* CreateAvatarEvalInput(memory::RuntimeBaseAllocator& allocator);
void DestroyAvatarEvalInput(AvatarEvalInput* input, memory::RuntimeBaseAllocator& allocator);
AvatarEvalMemory* CreateAvatarEvalMemory(memory::RuntimeBaseAllocator& allocator);
void DestroyAvatarEvalMemory(AvatarEvalMemory* evalMemory, memory::RuntimeBaseAllocator& allocator);
// The saved state: the three transforms, the pivot and its weight, then the two flags as bytes.
void WriteAvatarEvalMemory(StreamWriteTransfer& transfer, const AvatarEvalMemory& evalMemory);
bool ReadAvatarEvalMemory(StreamReadTransfer& transfer, AvatarEvalMemory& evalMemory);

// Without `poseOnly` and with an avatar skeleton of at least one node: a pose of it and one
// global matrix per node; with `poseOnly`, only the pose and only for a human avatar. Three
// human poses whenever the avatar has a human.
AvatarEvalWorkspace* CreateAvatarEvalWorkspace(const AvatarConstant& avatar, bool poseOnly, memory::RuntimeBaseAllocator& allocator);
void DestroyAvatarEvalWorkspace(AvatarEvalWorkspace* workspace, memory::RuntimeBaseAllocator& allocator);
// The three human-skeleton poses only when the avatar has an avatar skeleton and a human whose
// skeleton has nodes.
AvatarEvalOutput* CreateAvatarEvalOutput(const AvatarConstant& avatar, memory::RuntimeBaseAllocator& allocator);
void DestroyAvatarEvalOutput(AvatarEvalOutput* output, memory::RuntimeBaseAllocator& allocator);
// Copies between motion outputs, source first: values and mask always, the motion record
// under the human mask when one is given, and only with a mask the human poses (the second
// when the destination has one).
void CopyMotionOutput(const MotionOutput& source, MotionOutput& destination, const HumanPoseMask* mask);
void CopyMotionOutputTransforms(const MotionOutput& source, MotionOutput& destination, const HumanPoseMask* mask);
void CopyMotionOutputHumanPoses(const MotionOutput& source, MotionOutput& destination, const HumanPoseMask& mask);
// The motion record to its initial state and the flag cleared; both human poses cleared.
void ResetMotionOutputTransforms(MotionOutput& output);
void ClearMotionOutputHumanPoses(MotionOutput& output);

MotionOutput* CreateMotionOutput(const ValueArrayCounts& counts, bool humanData, uint32_t options, memory::RuntimeBaseAllocator& allocator);
void DestroyMotionOutput(MotionOutput* output, memory::RuntimeBaseAllocator& allocator);

// The avatar steps of one animator evaluation. Human poses of the workspace: [0] the pose
// the retarget places the hips from, [1] the evaluated pose, [2] the retargeted pose whose
// root and goals are in the avatar's space. Each step does nothing for an avatar without
// human skeleton nodes.
void EvaluateAvatarRetarget(const AvatarConstant& avatar, const AvatarEvalInput& input, AvatarEvalWorkspace& workspace, AvatarEvalMemory& evalMemory,
                            AvatarEvalOutput& output, bool copyPose);
// Gives the foot goal full weights and, with the input's limit on after the first evaluation
// and a time step other than 0, keeps it from moving faster than the body and the foot do.
void LimitFootGoalSpeed(const AvatarEvalInput& input, const AvatarEvalWorkspace& workspace, const AvatarEvalMemory& evalMemory, const AvatarEvalOutput& output,
                        HumanGoal& goal, int32_t foot);
void SolveAvatarIK(const AvatarConstant& avatar, AvatarEvalWorkspace& workspace, AvatarEvalMemory& evalMemory, AvatarEvalOutput& output, bool computeHints);
void WriteAvatarSkeletonPose(const AvatarConstant& avatar, AvatarEvalWorkspace& workspace, const AvatarEvalMemory& evalMemory, AvatarEvalOutput& output);
void ComputePivotAndBody(const AvatarConstant& avatar, const AvatarEvalInput& input, AvatarEvalMemory& evalMemory, AvatarEvalOutput& output,
                         AvatarEvalWorkspace& workspace);
void ApplyMotionDelta(const AvatarConstant& avatar, const AvatarEvalWorkspace& workspace, AvatarEvalMemory& evalMemory);
// The first-evaluation flag stays only while the time step is 0.
inline void ClearFirstEvaluation(AvatarEvalMemory& evalMemory, float deltaTime)
{
    if (deltaTime != 0)
        evalMemory.m_FirstEvaluation = false;
}
bool AvatarHasHumanSkeleton(const AvatarConstant& avatar);

// Where the bound values of an avatar skeleton's nodes lie: for node i, entries 3i, 3i + 1
// and 3i + 2 are its position, rotation and scale value indices (-1 where not bound).
struct SkeletonNodeValueIndices
{
    const int32_t* m_Indices = nullptr;
    uint32_t m_NodeCount = 0;
};
// The transform of every node of the pose into its bound values, skipping unbound ones.
void WriteSkeletonPoseValues(const SkeletonNodeValueIndices& bindings, const SkeletonPose& pose, ValueArray& values);
// Moves the root motion of a generic avatar from its root-motion bone to the root: the
// bone's chain is read from the values (unbound parts from the avatar skeleton pose), the
// root takes `motionX` and the nodes between take the default pose, the bone keeps its
// global transform (for an avatar without a human whose root-motion bone is below the root;
// otherwise its local one), and the chain below the root goes back into the values.
// `rootMotionPose` and `globalPose` are poses of the root-motion skeleton; node 0 of the
// former ends as the identity.
void EvaluateGenericRootMotion(const AvatarConstant& avatar, const SkeletonNodeValueIndices& bindings, const xform& motionX, ValueArray& values,
                               SkeletonPose& rootMotionPose, SkeletonPose& globalPose);
} // namespace kolvex
