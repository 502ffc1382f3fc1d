#pragma once
// Evaluation of a clip's muscle constant: which humanoid curves it holds, transforms and
// human poses read from its sampled values, its start and stop values with the delta pose
// and average speeds, the pose of one frame with loop blending and mirroring, and the root
// motion of one step from the previous to the current clip time.
//
// A transform read from curves uses seven humanoid curve indices from a base: T.x, T.y,
// T.z, Q.x, Q.y, Q.z, Q.w. Base 0 is the motion transform, 7 the root, 14 + 7g goal g.
// Muscle i is at 42 + i, finger value j at 97 + j (left) and 117 + j (right), and the
// translation slot s at 137 + 3s.

#include <cstdint>

#include "Runtime/Animation/Clip/ClipMuscleConstant.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/Evaluation/HumanPose.h"

namespace kolvex
{
inline constexpr int32_t kMotionCurveBase = 0;
inline constexpr int32_t kRootCurveBase = 7;
inline constexpr int32_t kGoalCurveBase = 14;
inline constexpr int32_t kMuscleCurveBase = 42;
inline constexpr int32_t kLeftFingerCurveBase = 97;
inline constexpr int32_t kRightFingerCurveBase = 117;
inline constexpr int32_t kTDoFCurveBase = 137;

// Sampled values of a clip; a curve index whose position lies outside them reads as missing.
struct ClipValues
{
    const float* data = nullptr;
    uint32_t count = 0;
};

bool HasMotionCurves(const ClipMuscleConstant& constant);
bool HasRootCurves(const ClipMuscleConstant& constant);
bool HasHumanCurves(const ClipMuscleConstant& constant);
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);

// Missing curves read as zero, or one for Q.w; the rotation is normalised (a zero one gives
// the identity) and the scale is one.
xform GetXformFromValues(const ClipMuscleConstant& constant, const ClipValues& values, int32_t base);
xform GetStartXform(const ClipMuscleConstant& constant, int32_t base);
xform GetStopXform(const ClipMuscleConstant& constant, int32_t base);
void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const ClipValues& values, HumanPose& pose);
void GetHumanPoseFromStartValues(const ClipMuscleConstant& constant, HumanPose& pose);

// The turn about +Y by the constant's orientation offset, and a rotation's turn about +Y.
float4 GetClipOrientationOffset(const ClipMuscleConstant& constant);
float4 GetRotationHeading(float4 rotation);

// Option bit 0: the clip is humanoid (the delta pose and start feet are computed too).
inline constexpr uint32_t kClipHumanoid = 1;
// Both return the number of times the clip was sampled.
uint32_t ComputeClipStartStopValues(ClipMuscleConstant& constant, uint32_t options, memory::RuntimeBaseAllocator& scratch);
uint32_t ComputeClipAverageSpeed(ClipMuscleConstant& constant, int32_t sampleCount, memory::RuntimeBaseAllocator& scratch);

// What the clip playable hands the evaluation: times in clip cycles (0 at the start time,
// 1 at the stop time).
struct ClipEvaluationInput
{
    float time = 0;
    float previousTime = 0;
    float speed = 1;
    bool mirror = false;
    float cycleOffset = 0;
    bool accumulateCycles = false;
    bool relativeToStart = false;
};

// Transforms of a bound transform that carries a clip's root motion.
struct RootMotionReference
{
    xform m_PreviousX;
    xform m_CurrentX;
    xform m_StopX;
    xform m_StartX;
    bool m_Flags[2] = {false, false};
};

inline void InitRootMotionReference(RootMotionReference& reference)
{
    reference = RootMotionReference();
}

struct ClipMotionState
{
    xform m_MotionX;
    xform m_BodyX; // the root relative to the motion at the current time
    xform m_CurrentX;
    xform m_StopX;
    xform m_StartX;
    bool m_Flags[2] = {false, false};
};

// The phase within the cycle and the whole cycles of a time, by the clip's loop setting.
struct ClipPhase
{
    float phase = 0;
    int32_t cycles = 0;
};
ClipPhase ComputeClipPhase(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, float time);

// The transform moved by n whole start-to-stop cycles (stop-to-start when exactly one of n
// and the speed is negative).
xform AddCycles(const xform& transform, const xform& start, const xform& stop, int32_t cycles, float speed);
void ApplyClipOffsets(xform& transform, float4 translationOffset, float4 rotationOffset, const xform& reference, bool keepOrientation, bool keepY, bool keepXZ);

// Option bit 0 ignores the clip's motion and root curves.
inline constexpr uint32_t kClipRootMotionReferenceOnly = 1;
void EvaluateClipRootMotion(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, const ClipValues& previousValues, const ClipValues& currentValues,
                            const RootMotionReference* reference, MotionTransforms& motion, ClipMotionState& state, bool humanoid, uint32_t options);
void EvaluateClipMusclePose(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, const ClipValues& values, const ClipMotionState& state, HumanPose& pose);
} // namespace kolvex
