/*
 * Turns sampled curve values into root motion and a humanoid pose, and precomputes the start, stop
 * and average motion of a clip. Values reach their fields through m_IndexArray, which maps a
 * built-in curve to a position in the sampled array, with a neutral fallback for curves that are
 * missing. ComputeClipStartStopValues has to fill the constant first, because average speed, loop
 * blending and cycle accumulation read its results. During playback EvaluateClipRootMotion splits
 * the movement into a root part and a body part, and EvaluateClipMusclePose then places the pose
 * on that body transform.
 */
#include "Runtime/Animation/Clip/ClipMuscleEvaluation.h"

#include "Runtime/Animation/Clip/MuscleClipBuilder.h"

#include <cmath>

#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/Animation/Evaluation/ClipTime.h"
#include "Runtime/Animation/Evaluation/FastTrigonometry.h"

namespace kolvex
{
namespace
{
constexpr float4 kNoTranslation{0, 0, 0, 0};

// Both ends of the range are included. An entry counts as present when it is not -1; whether its
// position lies within the sampled values is left to CurveValue.
bool AnyCurve(const ClipMuscleConstant& constant, int32_t first, int32_t last)
{
    for (int32_t i = first; i <= last; ++i)
    {
        if (constant.m_IndexArray[i] != -1)
            return true;
    }
    return false;
}

// The value of humanoid curve `curve`, or the fallback when the clip lacks it.
template<typename Read>
float CurveValue(const ClipMuscleConstant& constant, int32_t curve, uint32_t count, Read read, float fallback)
{
    // The sign is tested before the cast, since -1 as an unsigned number would be huge. A position
    // at or past the count also takes the fallback, so a short value array is never read beyond
    // its end.
    const int32_t position = constant.m_IndexArray[curve];
    return position >= 0 && uint32_t(position) < count ? read(uint32_t(position)) : fallback;
}

// Seven curves in a row form a transform: three for translation, then x, y, z and w of the
// rotation. Scale has no curves and is one.
template<typename Read>
xform ReadXform(const ClipMuscleConstant& constant, int32_t base, uint32_t count, Read read)
{
    float v[7];
    // The last component falls back to 1 and the others to 0, so a transform with no curves at all
    // becomes the identity and not a zero quaternion.
    for (int k = 0; k < 7; ++k)
        v[k] = CurveValue(constant, base + k, count, read, k == 6 ? 1.0f : 0.0f);
    return {{v[0], v[1], v[2], 0}, NormalizePoseQuaternion({v[3], v[4], v[5], v[6]}), {1, 1, 1, 1}};
}

// Fills just the parts of the pose that have curves. Goal weights and hints, look-at data and the
// other hand fields keep what the caller had in them.
template<typename Read>
void ReadHumanPose(const ClipMuscleConstant& constant, uint32_t count, Read read, HumanPose& pose)
{
    pose.m_RootX = ReadXform(constant, kRootCurveBase, count, read);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        // Goals lie seven curves apart, so goal 2 starts at kGoalCurveBase + 14. Translation and
        // rotation are copied singly, which leaves the goal's scale alone.
        const xform goal = ReadXform(constant, kGoalCurveBase + 7 * g, count, read);
        pose.m_GoalArray[g].m_X.t = goal.t;
        pose.m_GoalArray[g].m_X.q = goal.q;
    }
    for (int i = 0; i < kHumanDoFCount; ++i)
        pose.m_DoFArray[i] = CurveValue(constant, kMuscleCurveBase + i, count, read, 0.0f);
    for (int j = 0; j < kHandDoFCount; ++j)
    {
        pose.m_LeftHandPose.m_DoFArray[j] = CurveValue(constant, kLeftFingerCurveBase + j, count, read, 0.0f);
        pose.m_RightHandPose.m_DoFArray[j] = CurveValue(constant, kRightFingerCurveBase + j, count, read, 0.0f);
    }
    for (int s = 0; s < kHumanTDoFCount; ++s)
    {
        const int32_t base = kTDoFCurveBase + 3 * s;
        pose.m_TDoFArray[s] = {CurveValue(constant, base, count, read, 0.0f), CurveValue(constant, base + 1, count, read, 0.0f),
                               CurveValue(constant, base + 2, count, read, 0.0f), 0};
    }
}

auto ValuesReader(const ClipValues& values)
{
    // The lambda holds a reference, so the ClipValues must outlive it. The callers pass it
    // straight into a call, where that holds.
    return [&values](uint32_t i) { return values.data[i]; };
}

float4 Cross(float4 a, float4 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float Length(float4 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// b seen from a, scale one.
xform Relative(const xform& a, const xform& b)
{
    // Moves b into the frame of a by applying the inverse rotation of a to the offset and to the
    // rotation of b. The scales of both inputs are ignored.
    const float4 conj = QuatConjugate(a.q);
    return {QuatRotate(conj, b.t - a.t), QuatMultiply(conj, b.q), {1, 1, 1, 1}};
}

xform Compose(const xform& a, const xform& b)
{
    return XformMul(a, b);
}

xform InverseOfUnitScale(const xform& x)
{
    // The translation is negated and then turned by the inverse rotation, since undoing a
    // transform removes the offset before the turn. An input with another scale would not be
    // inverted by this.
    const float4 conj = QuatConjugate(x.q);
    return {QuatRotate(conj, kNoTranslation - x.t), conj, {1, 1, 1, 1}};
}

// A delta scaled by a weight: translation times the weight, rotation moved toward identity.
xform ScaledDelta(const xform& delta, float weight)
{
    // Scaling x, y and z while keeping w scales the tangent of the half angle, not the angle. A 90
    // degree turn at weight 0.5 has a half-angle tangent of 0.5 and comes out near 53 degrees.
    // Weight 0 gives no turn and weight 1 the full delta.
    return {delta.t * weight, NormalizePoseQuaternion({delta.q.x * weight, delta.q.y * weight, delta.q.z * weight, delta.q.w}), {1, 1, 1, 1}};
}

// Keeps a quotient finite when a half turn brings w to zero. With y = 1 and w = 0 the quotient is
// 1e6, whose arc tangent is close to pi / 2, so the doubled angle is close to pi as it should be.
float SafeDivisor(float w)
{
    return std::fabs(w) < 1e-6f ? 1e-6f : w;
}

// Reflects across the plane x = 0: the x translation changes sign, and so do the y and z parts of
// the rotation. Applying it twice restores the input.
void MirrorRootXform(xform& x)
{
    x.t = x.t * float4{-1, 1, 1, 0};
    x.q = x.q * float4{1, -1, -1, 1};
}

void MirrorFootXform(xform& x)
{
    MirrorRootXform(x);
    // The quaternion (0, 1, 0, 0) is a half turn about y. Being multiplied on the right, it acts
    // in the foot's own frame, after the reflection.
    x.q = NormalizePoseQuaternion(QuatMultiply(x.q, float4{0, 1, 0, 0}));
}

// Reads m_StartX when the original orientation is kept, so ComputeClipStartStopValues must have
// run before.
float4 OrientationOffsetFor(const ClipMuscleConstant& constant)
{
    const float4 offset = GetClipOrientationOffset(constant);
    return constant.m_KeepOriginalOrientation ? NormalizePoseQuaternion(QuatMultiply(offset, QuatConjugate(constant.m_StartX.q))) : offset;
}

// Samples the clip into `output`; the count of samplings goes up by one.
struct ClipSampler
{
    const Clip& clip;
    ClipMemory* memory;
    ClipOutput* output;
    uint32_t samplings = 0;

    // The returned values point into the shared output and are overwritten by the next call.
    // Callers must take what they need from them before sampling again.
    ClipValues Sample(float time)
    {
        SampleClipCurves(clip, time, *memory, *output);
        ++samplings;
        return {output->m_Values.begin(), output->m_Values.m_Count};
    }
};

float4 AngularSpeedOf(float4 q)
{
    // Each axis is treated on its own as twice the arc tangent of its part over w, in radians. The
    // result is an angle per step; the caller divides by the step time to get a speed.
    const float w = SafeDivisor(q.w);
    const float4 angles{2.0f * fastmath::Atan(q.x / w), 2.0f * fastmath::Atan(q.y / w), 2.0f * fastmath::Atan(q.z / w), 0};
    return angles;
}
} // namespace

bool HasMotionCurves(const ClipMuscleConstant& constant)
{
    return AnyCurve(constant, 0, 6);
}

bool HasRootCurves(const ClipMuscleConstant& constant)
{
    return AnyCurve(constant, 7, 13);
}

bool HasHumanCurves(const ClipMuscleConstant& constant)
{
    return AnyCurve(constant, 14, kBuiltinBindingCount - 1);
}

// Adds up the curves of the streamed, dense and constant parts; each constant value counts as one
// curve.
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return 0;
    return clip->m_StreamedClip.curveCount + clip->m_DenseClip.m_CurveCount + clip->m_ConstantClip.data.m_Count;
}

xform GetXformFromValues(const ClipMuscleConstant& constant, const ClipValues& values, int32_t base)
{
    return ReadXform(constant, base, values.count, ValuesReader(values));
}

// Reads the start values stored per curve, not the sampled ones. Before ComputeClipStartStopValues
// has filled them the result says nothing about the clip, and with an empty delta array it is the
// identity.
xform GetStartXform(const ClipMuscleConstant& constant, int32_t base)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.begin();
    return ReadXform(constant, base, constant.m_ValueArrayDelta.m_Count, [deltas](uint32_t i) { return deltas[i].m_Start; });
}

xform GetStopXform(const ClipMuscleConstant& constant, int32_t base)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.begin();
    return ReadXform(constant, base, constant.m_ValueArrayDelta.m_Count, [deltas](uint32_t i) { return deltas[i].m_Stop; });
}

void GetHumanPoseFromValues(const ClipMuscleConstant& constant, const ClipValues& values, HumanPose& pose)
{
    ReadHumanPose(constant, values.count, ValuesReader(values), pose);
}

void GetHumanPoseFromStartValues(const ClipMuscleConstant& constant, HumanPose& pose)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.begin();
    ReadHumanPose(constant, constant.m_ValueArrayDelta.m_Count, [deltas](uint32_t i) { return deltas[i].m_Start; }, pose);
}

float4 GetClipOrientationOffset(const ClipMuscleConstant& constant)
{
    const float pi = 3.1415927f;
    const float twoPi = 6.2831855f;
    float theta = constant.m_OrientationOffsetY * 0.017453292f;
    // An infinite or NaN angle gives no turn, so it cannot spread into the rotations built from
    // this offset.
    if (!std::isfinite(theta))
        return kIdentityQuaternion;
    const float shifted = std::fabs(theta) + pi;
    theta = std::copysign((shifted - std::trunc(shifted / twoPi) * twoPi) - pi, theta);
    float half = theta * 0.5f;
    half = half < -1.5707954f ? -1.5707954f : (half > 1.5707954f ? 1.5707954f : half);
    // A turn about y by the half angle: an offset of 60 degrees gives a half angle of about 0.5236
    // and the quaternion (0, 0.5, 0, 0.866).
    return NormalizePoseQuaternion({0, fastmath::Sin(half), 0, fastmath::Cos(half)});
}

// Extracts the turn about the vertical axis. The rotation's own up vector is brought back to world
// up by the shortest arc, which removes the tilt and leaves the heading. A rotation that is
// already a pure turn about y passes through unchanged.
float4 GetRotationHeading(float4 rotation)
{
    const float4 up{0, 1, 0, 0};
    const float4 u = QuatRotate(rotation, up);
    const float4 c = Cross(u, up);
    // The cross product together with the dot product plus the length is an unnormalised
    // shortest-arc quaternion from u to up, so no angle has to be computed.
    const float4 level = NormalizePoseQuaternion({c.x, c.y, c.z, u.y + Length(u)});
    const float4 turned = QuatMultiply(level, rotation);
    const float4 heading{0, turned.y, 0, turned.w};
    // The comparison is negated so that NaN also takes the identity branch, as does a heading too
    // small to normalise.
    if (!(heading.y * heading.y + heading.w * heading.w > 1e-30f))
        return kIdentityQuaternion;
    return NormalizePoseQuaternion(heading);
}

// Samples the clip at its start and stop times and stores the results in the constant. The delta
// array must already have its final count, as it is filled here but not resized. Returns the
// number of samplings: 2, or 0 without a clip or when scratch memory ran out.
uint32_t ComputeClipStartStopValues(ClipMuscleConstant& constant, uint32_t options, memory::RuntimeBaseAllocator& scratch)
{
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr)
        return 0;
    ClipMemory* memory = CreateClipMemory(*clip, scratch);
    ClipOutput* first = CreateClipOutput(*clip, scratch);
    ClipOutput* second = CreateClipOutput(*clip, scratch);
    uint32_t samplings = 0;
    if (memory != nullptr && first != nullptr && second != nullptr)
    {
        SampleClipCurves(*clip, constant.m_StartTime, *memory, *first);
        SampleClipCurves(*clip, constant.m_StopTime, *memory, *second);
        samplings = 2;
        const ClipValues start{first->m_Values.begin(), first->m_Values.m_Count};
        const ClipValues stop{second->m_Values.begin(), second->m_Values.m_Count};
        for (uint32_t i = 0; i < constant.m_ValueArrayDelta.m_Count; ++i)
        {
            // Entries beyond the clip's own curves get 0, so no value from an earlier run remains
            // in the array.
            constant.m_ValueArrayDelta[i].m_Start = i < start.count ? start.data[i] : 0.0f;
            constant.m_ValueArrayDelta[i].m_Stop = i < stop.count ? stop.data[i] : 0.0f;
        }
        constant.m_StartX = GetXformFromValues(constant, start, kRootCurveBase);
        constant.m_StopX = GetXformFromValues(constant, stop, kRootCurveBase);
        if ((options & kClipHumanoid) != 0)
        {
            HumanPose startPose;
            HumanPose stopPose;
            GetHumanPoseFromValues(constant, start, startPose);
            GetHumanPoseFromValues(constant, stop, stopPose);
            // Later code treats this delta as the step from the stop pose back to the start pose:
            // added in full at the end of a loop, it closes the gap.
            SubtractHumanPose(constant.m_DeltaPose, startPose, stopPose);
            constant.m_LeftFootStartX = startPose.m_GoalArray[0].m_X;
            constant.m_RightFootStartX = startPose.m_GoalArray[1].m_X;
        }
    }
    // Scratch objects are released in reverse order of creation, also when one of them could not
    // be created.
    DestroyClipOutput(second, scratch);
    DestroyClipOutput(first, scratch);
    DestroyClipMemory(memory, scratch);
    return samplings;
}

uint32_t ComputeClipAverageSpeed(ClipMuscleConstant& constant, int32_t sampleCount, memory::RuntimeBaseAllocator& scratch)
{
    // The results are cleared before the first return, so a missing clip, a negative count or
    // failed scratch memory leaves zero speed and not a stale one.
    constant.m_AverageSpeed = {0, 0, 0, 0};
    constant.m_AverageAngularSpeed = 0;
    const Clip* clip = constant.m_Clip.Get();
    if (clip == nullptr || sampleCount < 0)
        return 0;
    ClipMemory* memory = CreateClipMemory(*clip, scratch);
    ClipOutput* output = CreateClipOutput(*clip, scratch);
    uint32_t samplings = 0;
    if (memory != nullptr && output != nullptr)
    {
        ClipSampler sampler{*clip, memory, output};
        const bool motionCurves = HasMotionCurves(constant);
        const float4 offset = OrientationOffsetFor(constant);
        // A clip from 0.5 to 2.5 seconds with 20 steps gives 0.1 seconds per step. With a count of
        // 0 this division is not finite, which the next test turns into no steps.
        const float dt = (constant.m_StopTime - constant.m_StartTime) / float(sampleCount);
        // Steps over a clip of no length or with no samples add nothing.
        const bool steps = sampleCount > 0 && dt != 0 && std::isfinite(dt);
        float4 displacement{0, 0, 0, 0};
        float yaw = 0;
        xform previous;
        float time = constant.m_StartTime;
        // The end is included, so 20 steps take 21 samplings; the first has no predecessor and
        // contributes nothing. A count of 0 still samples once.
        for (int32_t i = 0; i <= sampleCount; ++i, time += dt)
        {
            const ClipValues values = sampler.Sample(time);
            xform current;
            if (motionCurves)
            {
                current = GetXformFromValues(constant, values, kMotionCurveBase);
            }
            else
            {
                current = GetXformFromValues(constant, values, kRootCurveBase);
                // When orientation is blended into the pose, the root keeps its start heading, so
                // displacement is measured in a fixed frame and turning does not enter the speed.
                const float4 turn = constant.m_LoopBlendOrientation ? constant.m_StartX.q : current.q;
                current.q = NormalizePoseQuaternion(QuatMultiply(offset, GetRotationHeading(turn)));
            }
            if (i > 0 && steps)
            {
                // The displacement is expressed in the frame of the previous sample. Walking in a
                // circle therefore averages to a steady forward speed and not to zero.
                float4 d = QuatRotate(QuatConjugate(previous.q), current.t - previous.t) * SafeReciprocal(previous.s);
                float4 r = QuatMultiply(QuatConjugate(previous.q), current.q);
                if (constant.m_Mirror)
                {
                    // The step is mirrored the same way as a root transform: x changes sign, and
                    // so do the y and z parts of the turn.
                    d = d * float4{-1, 1, 1, 0};
                    r = r * float4{1, -1, -1, 1};
                }
                // The heading change is twice the arc tangent of y over w, in radians, and is
                // divided by dt at once. The sum over all steps divided by their number is then
                // the mean rate.
                yaw += 2.0f * fastmath::Atan(r.y / SafeDivisor(r.w)) / dt;
                displacement = displacement + d * (1.0f / dt);
            }
            previous = current;
        }
        samplings = sampler.samplings;
        if (steps)
        {
            constant.m_AverageAngularSpeed = yaw / float(sampleCount);
            float4 speed = displacement * (1.0f / float(sampleCount));
            speed.w = 0;
            // Movement that is blended into the pose does not move the root, so its axes are
            // removed from the average.
            if (constant.m_LoopBlendPositionXZ)
            {
                speed.x = 0;
                speed.z = 0;
            }
            if (constant.m_LoopBlendPositionY)
                speed.y = 0;
            constant.m_AverageSpeed = speed;
        }
    }
    DestroyClipOutput(output, scratch);
    DestroyClipMemory(memory, scratch);
    return samplings;
}

// Computes the position within a cycle and the number of whole cycles for a given time, adding the
// clip's own cycle offset to that of the input. Current and previous times both go through here,
// so their cycle counts can be subtracted.
ClipPhase ComputeClipPhase(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, float time)
{
    ClipTimeInput timeInput;
    timeInput.loop = constant.m_LoopTime;
    timeInput.negativeTime = input.time < 0;
    timeInput.normalizedTime = time;
    timeInput.cycleOffset = constant.m_CycleOffset + input.cycleOffset;
    timeInput.speed = input.speed;
    const ClipTimeResult result = ComputeClipTime(timeInput);
    return {result.normalizedTimeInCycle, result.cycles};
}

// Carries a transform forward or back by whole loops, composing the step between start and stop
// once per cycle; the work grows with the number of cycles. For three cycles the result is d * d *
// d * transform.
xform AddCycles(const xform& transform, const xform& start, const xform& stop, int32_t cycles, float speed)
{
    if (cycles == 0)
        return transform;
    // The step runs from stop to start when cycles and speed differ in sign. With speed 0 the sign
    // of cycles decides alone.
    const bool backwards = (cycles < 0) != (speed < 0);
    const xform d = backwards ? Relative(stop, start) : Relative(start, stop);
    xform power;
    // Widened to 64 bits because the smallest 32-bit integer has no positive counterpart.
    const int64_t count = cycles < 0 ? -int64_t(cycles) : int64_t(cycles);
    for (int64_t i = 0; i < count; ++i)
        power = Compose(power, d);
    return Compose(power, transform);
}

// Adds the offsets first and then replaces the parts to be held fixed with those of the reference.
// The reference must already carry the same offsets, or the fixed parts would jump. The
// translation is not turned by the rotation offset.
void ApplyClipOffsets(xform& transform, float4 translationOffset, float4 rotationOffset, const xform& reference, bool keepOrientation, bool keepY, bool keepXZ)
{
    transform.t = transform.t + translationOffset;
    transform.q = NormalizePoseQuaternion(QuatMultiply(rotationOffset, transform.q));
    if (keepOrientation)
        transform.q = reference.q;
    if (keepY)
        transform.t.y = reference.t.y;
    if (keepXZ)
    {
        transform.t.x = reference.t.x;
        transform.t.z = reference.t.z;
    }
}

// Chooses one source for the root: motion curves first, then root curves, then the passed
// reference. The order of the later steps matters: loop blending precedes mirroring, the delta is
// taken before cycles are accumulated, and foot speeds come last from feet that are already
// blended and mirrored.
void EvaluateClipRootMotion(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, const ClipValues& previousValues, const ClipValues& currentValues,
                            const RootMotionReference* reference, MotionTransforms& motion, ClipMotionState& state, bool humanoid, uint32_t options)
{
    const bool referenceOnly = (options & kClipRootMotionReferenceOnly) != 0;
    const bool hasMotion = !referenceOnly && HasMotionCurves(constant);
    const bool hasRoot = !referenceOnly && HasRootCurves(constant);
    InitMotionTransforms(motion);
    state = ClipMotionState();
    // With no source at all, the outputs keep the initial values set just above.
    if (!hasMotion && !hasRoot && reference == nullptr)
        return;

    // Two mirrors cancel: a mirrored clip played with mirroring plays as authored.
    const bool mirrored = constant.m_Mirror != input.mirror;
    const ClipPhase currentPhase = ComputeClipPhase(constant, input, input.time);
    const ClipPhase previousPhase = ComputeClipPhase(constant, input, input.previousTime);

    const xform rootPrevious = GetXformFromValues(constant, previousValues, kRootCurveBase);
    const xform rootCurrent = GetXformFromValues(constant, currentValues, kRootCurveBase);
    xform feetPrevious[2], feetCurrent[2];
    if (humanoid)
    {
        for (int f = 0; f < 2; ++f)
        {
            feetPrevious[f] = GetXformFromValues(constant, previousValues, kGoalCurveBase + 7 * f);
            feetCurrent[f] = GetXformFromValues(constant, currentValues, kGoalCurveBase + 7 * f);
        }
    }

    xform start, stop, current, previous, bodyCurrent, bodyPrevious;
    state.m_Flags[0] = state.m_Flags[1] = true;
    if (hasMotion)
    {
        start = GetStartXform(constant, kMotionCurveBase);
        stop = GetStopXform(constant, kMotionCurveBase);
        current = GetXformFromValues(constant, currentValues, kMotionCurveBase);
        previous = GetXformFromValues(constant, previousValues, kMotionCurveBase);
        // What the root motion does not carry stays with the body, so root and body together give
        // the sampled root again.
        bodyCurrent = Relative(current, rootCurrent);
        bodyPrevious = Relative(previous, rootPrevious);
    }
    else if (hasRoot)
    {
        start = GetStartXform(constant, kRootCurveBase);
        stop = GetStopXform(constant, kRootCurveBase);
        current = rootCurrent;
        previous = rootPrevious;
        xform* four[4] = {&start, &stop, &current, &previous};
        // The root keeps its heading only. The tilt it loses reappears in the body transform
        // computed from the untouched samples below.
        for (xform* x : four)
            x->q = GetRotationHeading(x->q);
        if (humanoid && constant.m_HeightFromFeet)
        {
            auto lowest = [](const xform& root, const xform& left, const xform& right) {
                const float l = Compose(root, left).t.y;
                const float r = Compose(root, right).t.y;
                return l < r ? l : r;
            };
            // The stored delta leads from the stop pose to the start pose, so composing the start
            // foot with its inverse gives back the foot at the stop time, which is not stored
            // itself.
            const xform stopLeft = Compose(constant.m_LeftFootStartX, InverseOfUnitScale(constant.m_DeltaPose.m_GoalArray[0].m_X));
            const xform stopRight = Compose(constant.m_RightFootStartX, InverseOfUnitScale(constant.m_DeltaPose.m_GoalArray[1].m_X));
            // The order must match the array of pointers above: start, stop, current, previous.
            // Each height is then lowered to that of the lower foot if the foot is below it.
            const float feetY[4] = {lowest(constant.m_StartX, constant.m_LeftFootStartX, constant.m_RightFootStartX), lowest(constant.m_StopX, stopLeft, stopRight),
                                    lowest(rootCurrent, feetCurrent[0], feetCurrent[1]), lowest(rootPrevious, feetPrevious[0], feetPrevious[1])};
            for (int i = 0; i < 4; ++i)
                four[i]->t.y = four[i]->t.y < feetY[i] ? four[i]->t.y : feetY[i];
        }
        float4 translationOffset{0, constant.m_Level, 0, 0};
        if (constant.m_KeepOriginalPositionY)
            translationOffset.y = constant.m_Level - start.t.y;
        if (constant.m_KeepOriginalPositionXZ)
        {
            translationOffset.x = -start.t.x;
            translationOffset.z = -start.t.z;
        }
        float4 rotationOffset = GetClipOrientationOffset(constant);
        if (constant.m_KeepOriginalOrientation)
            rotationOffset = NormalizePoseQuaternion(QuatMultiply(rotationOffset, QuatConjugate(start.q)));
        // The start goes first and without fixed parts, since the three transforms below copy
        // their fixed parts from it with the offsets already applied.
        ApplyClipOffsets(start, translationOffset, rotationOffset, start, false, false, false);
        for (xform* x : {&stop, &current, &previous})
            ApplyClipOffsets(*x, translationOffset, rotationOffset, start, constant.m_LoopBlendOrientation, constant.m_LoopBlendPositionY, constant.m_LoopBlendPositionXZ);
        motion.m_HorizontalWeight = constant.m_LoopBlendPositionXZ ? 0.0f : 1.0f;
        bodyCurrent = Relative(current, rootCurrent);
        bodyPrevious = Relative(previous, rootPrevious);
    }
    else
    {
        // Reached only with a reference, because the early return covers the case where all three
        // sources are missing. The body is not made relative to the reference; it takes the
        // sampled root as it is.
        start = reference->m_StartX;
        stop = reference->m_StopX;
        current = reference->m_CurrentX;
        previous = reference->m_PreviousX;
        bodyCurrent = rootCurrent;
        bodyPrevious = rootPrevious;
        state.m_Flags[0] = reference->m_Flags[0];
        state.m_Flags[1] = reference->m_Flags[1];
    }

    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        // The gap between the body at the stop and at the start. It is added in proportion to the
        // phase, so a body ending at height 1.0 that began at 1.1 is raised by 0.025 at phase 0.25
        // and by the full 0.1 at the end, where it meets the next cycle.
        const xform mismatch = Relative(Relative(stop, constant.m_StopX), Relative(start, constant.m_StartX));
        bodyCurrent = Compose(bodyCurrent, ScaledDelta(mismatch, currentPhase.phase));
        bodyPrevious = Compose(bodyPrevious, ScaledDelta(mismatch, previousPhase.phase));
        if (humanoid)
        {
            for (int f = 0; f < 2; ++f)
            {
                const xform& footDelta = constant.m_DeltaPose.m_GoalArray[f].m_X;
                feetCurrent[f] = Compose(feetCurrent[f], ScaledDelta(footDelta, currentPhase.phase));
                feetPrevious[f] = Compose(feetPrevious[f], ScaledDelta(footDelta, previousPhase.phase));
            }
        }
    }

    xform delta;
    if (constant.m_LoopTime)
    {
        // When the loop wraps from phase 0.9 to 0.1, the cycle count rises by one and the current
        // transform is carried one full pass ahead. Without this the delta would jump back to the
        // start of the clip.
        const xform advanced = AddCycles(current, start, stop, currentPhase.cycles - previousPhase.cycles, input.speed);
        delta = Relative(previous, advanced);
        const float4 inverseScale = SafeReciprocal(previous.s);
        delta.t = delta.t * inverseScale;
        delta.s = advanced.s * inverseScale;
    }
    else if (input.previousTime != input.time)
    {
        delta = Relative(previous, current);
    }
    // Dividing by w turns the parts into half-angle tangents with w = 1. Clearing x and z below
    // then leaves a pure turn about y, and a quaternion and its negative give the same result.
    float4 r{delta.q.x / SafeDivisor(delta.q.w), delta.q.y / SafeDivisor(delta.q.w), delta.q.z / SafeDivisor(delta.q.w), 1};
    // Axes that are blended into the pose must not move the root as well. Motion curves are exempt
    // and pass their full delta on.
    if (!hasMotion && hasRoot)
    {
        if (constant.m_LoopBlendPositionY)
            delta.t.y = 0;
        if (constant.m_LoopBlendPositionXZ)
        {
            delta.t.x = 0;
            delta.t.z = 0;
        }
        r.x = 0;
        r.z = 0;
        if (constant.m_LoopBlendOrientation)
            r.y = 0;
    }
    delta.q = NormalizePoseQuaternion(r);

    // These three are saved before cycles are accumulated and before mirroring, unlike m_MotionX
    // and m_BodyX, which are set further down.
    state.m_CurrentX = current;
    state.m_StopX = stop;
    state.m_StartX = start;
    if (constant.m_LoopTime && input.accumulateCycles)
        current = AddCycles(current, start, stop, currentPhase.cycles, 0);

    if (humanoid && mirrored)
    {
        for (xform* x : {&current, &start, &stop, &delta, &bodyCurrent})
            MirrorRootXform(*x);
        // Left and right trade places before each foot is mirrored. Current and previous feet are
        // treated alike, so the foot deltas below compare the same side.
        for (xform* feet : {feetCurrent, feetPrevious})
        {
            const xform left = feet[0];
            feet[0] = feet[1];
            feet[1] = left;
            MirrorFootXform(feet[0]);
            MirrorFootXform(feet[1]);
        }
    }

    // Normalised time is turned into seconds: a change of 0.05 in a clip of 2 seconds at speed 2
    // is 0.05 seconds. It is negative when time runs backwards and 0 at speed 0, which skips the
    // foot speeds below.
    motion.m_DeltaTime = input.speed != 0 ? (input.time - input.previousTime) * (constant.m_StopTime - constant.m_StartTime) / std::fabs(input.speed) : 0.0f;
    motion.m_DeltaT = delta.t;
    motion.m_DeltaQ = delta.q;
    state.m_BodyX = bodyCurrent;
    motion.m_LeftFootX = feetCurrent[0];
    motion.m_RightFootX = feetCurrent[1];
    if (input.relativeToStart)
    {
        xform relative = Relative(start, current);
        const float4 inverseScale = SafeReciprocal(start.s);
        relative.t = relative.t * inverseScale;
        relative.s = current.s * inverseScale;
        state.m_MotionX = relative;
    }
    else
    {
        state.m_MotionX = current;
    }

    if (motion.m_DeltaTime != 0 && humanoid)
    {
        const float step = motion.m_DeltaTime;
        motion.m_LeftFootDeltaX = Relative(feetPrevious[0], feetCurrent[0]);
        motion.m_RightFootDeltaX = Relative(feetPrevious[1], feetCurrent[1]);
        motion.m_LeftFootSpeed = Length(motion.m_LeftFootDeltaX.t) / step;
        motion.m_RightFootSpeed = Length(motion.m_RightFootDeltaX.t) / step;
        motion.m_LeftFootAngularSpeed = Length(AngularSpeedOf(motion.m_LeftFootDeltaX.q)) / step;
        motion.m_RightFootAngularSpeed = Length(AngularSpeedOf(motion.m_RightFootDeltaX.q)) / step;
    }
}

// Must follow EvaluateClipRootMotion for the same input, because the body transform in the state
// already contains loop blending and mirroring.
void EvaluateClipMusclePose(const ClipMuscleConstant& constant, const ClipEvaluationInput& input, const ClipValues& values, const ClipMotionState& state, HumanPose& pose)
{
    const ClipPhase phase = ComputeClipPhase(constant, input, input.time);
    GetHumanPoseFromValues(constant, values, pose);
    if (constant.m_LoopTime && constant.m_LoopBlend)
    {
        HumanPose blend;
        // The delta toward the start pose is scaled by the phase, so the pose at the end of a
        // cycle matches the one that begins the next.
        ScaleHumanPose(blend, constant.m_DeltaPose, phase.phase);
        AddHumanPose(pose, pose, blend);
    }
    if (constant.m_Mirror != input.mirror)
        MirrorHumanPose(pose);
    // Replaces the root after mirroring; done earlier, the body transform would be mirrored a
    // second time.
    pose.m_RootX = state.m_BodyX;
    // Goals are sampled relative to the body, so they are moved into the space of the root once
    // that root is final.
    for (HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = Compose(pose.m_RootX, goal.m_X);
}
} // namespace kolvex

void MuscleClipBuilder::ComputeMotionData(kolvex::ClipMuscleConstant& constant, bool human, kolvex::memory::RuntimeBaseAllocator& allocator)
{
    (void)allocator;
    kolvex::memory::HeapAllocator scratch(kMemTempAlloc);
    // This call has to come first: the average speed uses m_StartX, which is computed here, for
    // the orientation offset and for a fixed heading.
    kolvex::ComputeClipStartStopValues(constant, human ? kolvex::kClipHumanoid : 0, scratch);
    kolvex::ComputeClipAverageSpeed(constant, 20, scratch);
}
