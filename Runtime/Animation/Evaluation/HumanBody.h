#pragma once
// Rules of the human body on an avatar's human skeleton: the mass point of each bone and
// the body transform (centre of mass and orientation), which muscle drives which rotation
// axis of which bone, how the muscles of absent bones move to their neighbours, and where
// the knee and elbow hints of the limb goals lie.

#include <cstdint>

#include "Runtime/Animation/Evaluation/HumanData.h"
#include "Runtime/Animation/Evaluation/HumanPose.h"

namespace kolvex
{
// Bones (bit b) that have an x and a y muscle; every bone but the hips has a z muscle.
inline constexpr uint32_t kHumanBoneXMuscleMask = 0x0003CF9Eu;
inline constexpr uint32_t kHumanBoneYMuscleMask = 0x01CCFFE6u;

// The muscle on a bone's local axis (0 x, 1 y, 2 z), -1 for none.
int32_t GetHumanBoneMuscle(int32_t bone, int axis);
// The muscle values of a bone's three axes from the pose, 0 where it has none.
float4 GetHumanBoneMuscles(const HumanPose& pose, int32_t bone);

inline bool HumanBonePresent(const Human& human, int32_t bone)
{
    return human.m_HumanBoneIndex[bone] >= 0;
}

// From a global pose of the human skeleton.
float4 GetHumanBoneMassPoint(const Human& human, const xform* globalPose, int32_t bone);
xform ComputeHumanBodyTransform(const Human& human, const xform* globalPose);
float4 ComputeHumanBodyRotation(const Human& human, const xform* globalPose);

// Moves the muscles of absent neck, chests and shoulders to their neighbours.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose);
void SetHumanBoneRotationFromMuscles(const Human& human, const HumanPose& pose, SkeletonPose& skeletonPose, int32_t bone);
// Bones 1-24, then the fingers of the hands the human has.
void SetSkeletonRotationsFromMuscles(const Human& human, const HumanPose& pose, SkeletonPose& skeletonPose);
// The knee or elbow point a limb goal's hint starts from.
float4 GetHumanGoalHintPosition(const Human& human, const xform* globalPose, int32_t goal);
} // namespace kolvex
