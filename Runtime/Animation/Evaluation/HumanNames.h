#pragma once
// The humanoid model's fixed tables: the 25 human bones, the 55 body muscles, the
// limb goals, the translation degrees of freedom, the relative bone masses, and the
// 200-name vocabulary of humanoid curves whose position is the humanoid curve index.

#include <cstdint>

#include "Runtime/Math/Quaternion.h"

namespace kolvex
{
namespace human
{
constexpr int kBoneCount = 25;
constexpr int kMuscleCount = 55;
constexpr int kGoalCount = 4;
constexpr int kTDoFCount = 21;
constexpr int kHumanCurveCount = 200;

enum Bone
{
    kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kLeftFoot, kRightFoot,
    kSpine, kChest, kUpperChest, kNeck, kHead, kLeftShoulder, kRightShoulder, kLeftUpperArm,
    kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftHand, kRightHand, kLeftToes, kRightToes,
    kLeftEye, kRightEye, kJaw
};

// Per goal: the goal bone, then the top, middle and end bone of its limb.
extern const int32_t kGoalBones[kGoalCount][4];
// Relative masses in bone order; they sum to 82.5.
extern const float kBoneMass[kBoneCount];

const char* GetHumanBoneName(uint32_t bone);
const char* GetMuscleName(uint32_t muscle);
// The human bone of a translation slot, -1 for slots outside 0-20.
int32_t GetTDoFBone(int32_t slot);
Quaternionf GetGoalOrientationOffset(uint32_t goal);

// Finger and phalanx names of a hand, and the four values a finger has in a hand pose.
const char* GetFingerName(uint32_t finger);
const char* GetPhalangeName(uint32_t phalange);
const char* GetFingerMuscleName(uint32_t value);

// The curve vocabulary, built once at module start-up before any evaluation runs.
void BuildHumanCurveNameTable();
void ReleaseHumanCurveNameTable();
// Null when the table is not built or the index is outside 0-199.
const char* GetHumanCurveName(int32_t index);
// The humanoid curve index whose name has this CRC-32, or -1.
int32_t FindHumanCurveIndex(uint32_t nameHash);
} // namespace human
} // namespace kolvex
