#pragma once
// The humanoid solvers that run after a pose is turned into bone rotations: the retarget of
// a human pose onto the human skeleton (with the translation offsets and the subtree masses
// of the bones), the inverse kinematics pass (look-at, limb position and rotation goals,
// hints) and the sharing of limb twist between a bone and the bone below it.

#include <cstdint>

#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/Evaluation/HumanPose.h"

namespace kolvex
{
// The human bone above each bone, -1 for the hips.
int32_t GetHumanBoneParent(int32_t bone);

// Writes the subtree mass of the bone and of every bone below it into values (indexed by
// bone) and returns the bone's.
float ComputeHumanSubtreeMass(int32_t bone, float* values);

// Adds the pose's translation offsets to the local pose; globalPose is scratch.
void ApplyHumanTDoF(const Human& human, const HumanPose& pose, const SkeletonPose& referencePose, SkeletonPose& localPose, SkeletonPose& globalPose);
// The pose as local transforms of the human skeleton, the hips placed so that the body's
// centre of mass sits at the pose's root; the root and goals of workPose moved by bodyX.
// With a second pose the bone rotations come from it. The global pose is left as composed
// before the hips and root were placed.
void RetargetHumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* secondPose, const xform& bodyX, HumanPose& workPose,
                                 SkeletonPose& localPose, SkeletonPose& globalPose);

// Whether the human has the bones the inverse kinematics and twist passes work on: the
// hips, spine, head and the three bones of every limb.
bool HumanHasSolverBones(const Human& human);

float4 LookAtBoneRotation(const xform& boneGlobal, float4 origin, float4 frameRotation, float4 axis, float4 target, float weight);
// True when it lengthened the limb.
bool StretchLimb(int32_t top, int32_t middle, int32_t end, float4 goalPoint, float stretch, SkeletonPose& localPose, const SkeletonPose& globalPose);
void SolveLimbTwoBone(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const xform& goal, SkeletonPose& localPose, SkeletonPose& globalPose,
                      float weight);
void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 hint, SkeletonPose& localPose, SkeletonPose& globalPose, float weight,
                   float threshold);
void SetGoalEndRotation(const Human& human, float4 desiredRotation, int32_t goal, SkeletonPose& localPose, SkeletonPose& globalPose, SkeletonPose& workPose);
// The whole pass; globalPose must be localPose composed on entry. A human without the
// solver bones is left unchanged (false).
bool SolveHumanPoseIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose, SkeletonPose& workPose);

// Keeps the fraction `weight` of bone a's twist and moves the rest to its child b, b keeping
// its orientation under a's parent. Nothing when either bone is absent.
void DistributeTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t boneA, int32_t boneB, float weight);
// Moves end bone b's twist into a when it is at least `thresholdDegrees`.
void TransferEndTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t boneA, int32_t boneB, float thresholdDegrees);
// The eight limb segments with the human's twist settings.
void SolveHumanTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose);
} // namespace kolvex
