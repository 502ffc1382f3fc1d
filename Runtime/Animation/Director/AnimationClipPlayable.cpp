/*
 * Plays one animation clip as a playable: it samples the clip's curves and turns them into bound
 * values, root motion, a human pose and event records. AllocateMemory borrows the clip's runtime
 * data and creates the sample buffers; while m_Memory.constant is null there is nothing to sample,
 * and evaluation uses its branches without a clip. EvaluateRootMotion takes the samples and fills
 * m_MotionState, and EvaluateAnimation reuses both, so the root pass has to come first;
 * rootMotionPassDone carries that fact between them. The clip's dependant list calls back when the
 * borrowed data goes away.
 */
#include "Runtime/Animation/Director/AnimationClipPlayable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Evaluation/ValueLanes.h"

using kolvex::PlayableEvalConstant;
using kolvex::PlayableEvalInput;
using kolvex::PlayableEvalOutput;
using kolvex::ValueSelection;

namespace
{
constexpr size_t kMotionWorkspaceSize = 256;
// Curves a value of each kind reads: three for positions and scales, four for rotations.
constexpr uint32_t kCurvesPerValue[kolvex::kValueKindCount] = {3, 4, 3, 1, 1};

// What one kind's write of a clip's sample reads, the same for every value of the kind.
struct KindWrite
{
    // The defaults describe a write with nothing to sample: with sampleCount 0 no curve index
    // passes the range test, so curves is not read and the source's values are used.
    const float* curves = nullptr;
    uint32_t sampleCount = 0;
    const int32_t* curveIndices = nullptr;
    const int32_t* eulerCurveIndices = nullptr;
    const uint8_t* eulerRotationOrders = nullptr;
    // Only floats honour a requested mask.
    const bool* requested = nullptr;
    uint32_t requestedCount = 0;
    bool* written = nullptr;
    bool writeDefaults = false;
};

// The value of the kind that a clip's sample holds from the curve on.
template<int kKind>
KOLVEX_VECTOR_INLINE auto SampledValue(const float* curves, int32_t curve)
{
    // No bounds are checked here: the caller has tested that the curve index plus the kind's curve
    // count fits in the sample. The components of a value lie side by side from that index on. A
    // rotation is normalized because its four components come from separate curves.
    if constexpr (kKind == kolvex::kValueFloat)
        return curves[curve];
    else if constexpr (kKind == kolvex::kValueInteger)
        return kolvex::FloatToIntegerValue(curves[curve]);
    else if constexpr (kKind == kolvex::kValueRotation)
        return kolvex::lanes::ToFloat4(kolvex::lanes::NormalizeLanes(FourLanes::Load4(curves + curve)));
    else
        return kolvex::float4{curves[curve], curves[curve + 1], curves[curve + 2], kKind == kolvex::kValueScale ? 1.0f : 0.0f};
}

// Writes the sampled value of each bound value of the kind, or the source's value where
// no curve is bound; each kind has its own loop so no value tests the kind again.
template<int kKind, typename Value>
void WriteKind(const KindWrite& write, const Value* source, Value* destination, uint32_t begin, uint32_t end)
{
    constexpr uint32_t curvesPerValue = kCurvesPerValue[kKind];
    // The record's fields are held in locals: the flag stores could otherwise alias them,
    // and every value would load them again.
    const float* curves = write.curves;
    const uint32_t sampleCount = write.sampleCount;
    const int32_t* curveIndices = write.curveIndices;
    const int32_t* eulerCurveIndices = write.eulerCurveIndices;
    const uint8_t* eulerRotationOrders = write.eulerRotationOrders;
    const bool* requested = write.requested;
    const uint32_t requestedCount = write.requestedCount;
    bool* written = write.written;
    // Without default writing, a value taken from the source still counts as written; with it,
    // only animated values set their flag.
    const bool unanimatedWritten = !write.writeDefaults;
    // The usual write: a map for every value, no requested mask and no euler curves; every
    // index of the range is a valid map index.
    const bool eulerCurves = kKind == kolvex::kValueRotation && eulerCurveIndices != nullptr;
    // With end at most 2147483648 the last index is 2147483647, which is still non-negative as
    // int32_t, so this loop can drop the sign test that the general loop makes for each value.
    if (curveIndices != nullptr && requested == nullptr && !eulerCurves && end <= uint32_t(INT32_MAX) + 1u)
    {
        for (uint32_t i = begin; i < end; ++i)
        {
            const int32_t curve = curveIndices[i];
            // The sign is tested before the cast, since -1 would become a huge unsigned number. A
            // rotation at curve 8 needs 8 + 4 = 12 samples: with 12 it is animated, with 11 it
            // takes the source's value.
            const bool animated = curve >= 0 && uint32_t(curve) + curvesPerValue <= sampleCount;
            destination[i] = animated ? SampledValue<kKind>(curves, curve) : source[i];
            written[i] = animated || unanimatedWritten;
        }
        return;
    }
    for (uint32_t i = begin; i < end; ++i)
    {
        // A value outside the request keeps both its destination and its written flag as they
        // were. Indices at or past requestedCount count as not requested.
        if (requested != nullptr && (i >= requestedCount || !requested[i]))
            continue;
        const int32_t curve = curveIndices != nullptr && int32_t(i) >= 0 ? curveIndices[i] : -1;
        const bool animated = curve >= 0 && uint32_t(curve) + curvesPerValue <= sampleCount;
        if constexpr (kKind == kolvex::kValueRotation)
        {
            if (!animated)
            {
                // Euler curves are a second choice, looked up only when no quaternion curve
                // supplies the rotation. They need three samples instead of four, and without an
                // order table the angles are taken as ZXY.
                const int32_t euler = eulerCurveIndices != nullptr && int32_t(i) >= 0 ? eulerCurveIndices[i] : -1;
                if (euler >= 0 && uint32_t(euler) + 3 <= sampleCount)
                {
                    const uint8_t order = eulerRotationOrders != nullptr ? eulerRotationOrders[i] : uint8_t(kolvex::kEulerZXY);
                    destination[i] = kolvex::EulerToQuaternion(kolvex::float4{curves[euler], curves[euler + 1], curves[euler + 2], 0}, order);
                    written[i] = true;
                    continue;
                }
            }
        }
        destination[i] = animated ? SampledValue<kKind>(curves, curve) : source[i];
        written[i] = animated || unanimatedWritten;
    }
}

// Looks at the half-open range [begin, end) of the clip's index array, where -1 marks an entry
// without a curve.
bool AnyIndexBound(const kolvex::ClipMuscleConstant& constant, int begin, int end)
{
    for (int i = begin; i < end; ++i)
    {
        if (constant.m_IndexArray[i] != -1)
            return true;
    }
    return false;
}

// Folds a missing record, a negative value index and a missing map into -1, so callers test only
// the sign. There is no upper bound test: valueIndex has to lie within the kind's map.
int32_t CurveOf(const kolvex::ClipBindingRecord* binding, int kind, int32_t valueIndex)
{
    if (binding == nullptr || valueIndex < 0 || binding->curveIndices[kind] == nullptr)
        return -1;
    return binding->curveIndices[kind][valueIndex];
}

int32_t EulerCurveOf(const kolvex::ClipBindingRecord* binding, int32_t valueIndex)
{
    if (binding == nullptr || valueIndex < 0 || binding->eulerCurveIndices == nullptr)
        return -1;
    return binding->eulerCurveIndices[valueIndex];
}

} // namespace

AnimationClipPlayable::AnimationClipPlayable(AnimationClip* clip) : m_Clip(clip)
{
    FollowClip();
}

AnimationClipPlayable::~AnimationClipPlayable()
{
    DeallocateMemory();
}

// Registers this playable's address as user data, so the object has to stay at that address while
// it follows a clip. Assign leaves the old clip's list before it joins the new one.
void AnimationClipPlayable::FollowClip()
{
    if (m_Clip != nullptr)
        m_ClipDependency.Assign(&m_Clip->GetDependants(), this, &AnimationClipPlayable::OnClipDataChanged);
    else
        m_ClipDependency.Leave();
}

void AnimationClipPlayable::OnClipDataChanged(void* userData, int reason)
{
    AnimationClipPlayable& playable = *static_cast<AnimationClipPlayable*>(userData);
    playable.DeallocateMemory();
    if (reason == kolvex::DependantLink::kDestroyed)
        playable.m_Clip = nullptr;
    playable.FlagForReallocation();
}

Object* AnimationClipPlayable::GetAsset() const
{
    return m_Clip;
}

ScriptingClassPtr AnimationClipPlayable::GetPlayableType() const
{
    return GetAnimationScriptClasses().clipPlayable;
}

void AnimationClipPlayable::SetClip(AnimationClip* clip)
{
    if (clip == m_Clip)
        return;
    m_Clip = clip;
    FollowClip();
    FlagForReallocation();
}

void AnimationClipPlayable::SetTime(double time)
{
    // Read before the base class changes the time: a jump from 0.5 to 2 stores 0.5, the start of
    // the span that root motion and events cover.
    m_PreviousTime = float(GetTime());
    Playable::SetTime(time);
}

void AnimationClipPlayable::AdvanceTime(double deltaTime)
{
    // While kPlayableTimeSet is set, the previous time recorded earlier is kept, so the step still
    // starts from there and not from the time that was set.
    if (!HasFlag(kPlayableTimeSet))
        m_PreviousTime = float(GetTime());
    Playable::AdvanceTime(deltaTime);
}

float AnimationClipPlayable::GetClipLength() const
{
    // A length of 0 stands for no clip too, so the callers that divide by it test for 0 first.
    return m_Clip != nullptr ? m_Clip->GetLength() : 0.0f;
}

kolvex::ClipEvaluationInput AnimationClipPlayable::ClipInput() const
{
    kolvex::ClipEvaluationInput clipInput;
    const float length = GetClipLength();
    clipInput.time = GetNormalizedTime();
    // Normalized times are not wrapped here: 3 seconds into a clip of length 2 gives 1.5, halfway
    // through the second cycle. A length of 0 gives 0 instead of a division by zero.
    clipInput.previousTime = length != 0 ? m_PreviousTime / length : 0.0f;
    clipInput.speed = m_SpeedFactor;
    clipInput.mirror = m_Mirror;
    clipInput.cycleOffset = m_CycleOffset;
    return clipInput;
}

float AnimationClipPlayable::GetNormalizedTime() const
{
    const float length = GetClipLength();
    return length != 0 ? float(GetTime()) / length : 0.0f;
}

kolvex::ClipTimeResult AnimationClipPlayable::ComputeClipTime(float normalizedTime, bool negativeTime) const
{
    const kolvex::ClipMuscleConstant* constant = m_Memory.constant;
    // Before allocation the clip itself supplies the constant, so the time can be computed without
    // sample buffers. With neither, the input keeps its own defaults for loop, start and stop.
    if (constant == nullptr && m_Clip != nullptr)
        constant = m_Clip->GetMuscleClip();
    kolvex::ClipTimeInput input;
    input.normalizedTime = normalizedTime;
    input.negativeTime = negativeTime;
    input.speed = m_SpeedFactor;
    input.cycleOffset = m_CycleOffset;
    if (constant != nullptr)
    {
        input.loop = constant->m_LoopTime;
        input.startTime = constant->m_StartTime;
        input.stopTime = constant->m_StopTime;
        // Added to the playable's offset and not put in its place: 0.25 here and 0.5 in the clip
        // give 0.75.
        input.cycleOffset += constant->m_CycleOffset;
    }
    return kolvex::ComputeClipTime(input);
}

// Requires allocated memory: m_Memory.constant and its curves are used without a null test, so
// callers take their branch for a null constant first. The resolved time is handed back only when
// clipTime is given.
void AnimationClipPlayable::Sample(float normalizedTime, kolvex::ClipMemory& memory, kolvex::ClipOutput& output, float* clipTime) const
{
    const kolvex::ClipTimeResult time = ComputeClipTime(normalizedTime, GetTime() < 0);
    kolvex::SampleClipCurves(*m_Memory.constant->m_Clip.Get(), time.time, memory, output);
    if (clipTime != nullptr)
        *clipTime = time.time;
}

// Allocation.

void AnimationClipPlayable::AllocateMemory(const PlayableEvalConstant& constant)
{
    if (m_Allocated)
        return;
    // A playable without a clip, like one whose clip is not bound, holds nothing and counts
    // as allocated, so that the walk before each evaluation does not allocate it again.
    const kolvex::ClipBindingRecord* binding = m_Clip != nullptr ? constant.FindClipBinding(m_Clip) : nullptr;
    const kolvex::ClipMuscleConstant* muscle = m_Clip != nullptr ? m_Clip->GetRuntimeMuscleClip() : nullptr;
    const kolvex::Clip* curves = muscle != nullptr ? muscle->m_Clip.Get() : nullptr;
    // ValidateClip returns null for a clip that can be used. If any of the three conditions fails,
    // m_Memory.constant stays null, which is what evaluation tests to choose its branches without
    // a clip.
    if (binding != nullptr && curves != nullptr && kolvex::ValidateClip(*curves) == nullptr)
    {
        m_Memory.constant = muscle;
        m_Memory.binding = binding;
        m_LastEventWeight = 0;
        // The two ranges meet at 14 without overlapping: indices 0 to 13 decide the first flag, 14
        // up to but not including kBuiltinBindingCount the second.
        m_ClipHasRootOrMotionCurves = AnyIndexBound(*muscle, 0, 14);
        m_ClipHasHumanCurves = AnyIndexBound(*muscle, 14, kolvex::kBuiltinBindingCount);
        // One curve is enough, whether it drives position, quaternion or Euler rotation. A
        // negative root index yields -1 from the lookups, so a root that is not bound leaves this
        // false.
        m_ClipAnimatesRootTransform = CurveOf(binding, kolvex::kValuePosition, constant.rootPositionIndex) >= 0 ||
                                      CurveOf(binding, kolvex::kValueRotation, constant.rootRotationIndex) >= 0 ||
                                      EulerCurveOf(binding, constant.rootRotationIndex) >= 0;
        const uint32_t valueCount = constant.useBindingValueCount ? binding->valueCount : kolvex::GetClipCurveCount(*curves);
        kolvex::memory::HeapAllocator& allocator = m_Allocator;
        m_Memory.current = kolvex::CreateClipMemory(*curves, valueCount, allocator);
        m_Memory.currentOutput = kolvex::CreateClipOutput(*curves, allocator);
        m_Memory.previous = kolvex::CreateClipMemory(*curves, valueCount, allocator);
        m_Memory.previousOutput = kolvex::CreateClipOutput(*curves, allocator);
        m_Memory.workspace = allocator.Allocate(kMotionWorkspaceSize, 16);
        // If one allocation fails, the others are released and the constant is cleared with them,
        // so evaluation never meets a half-built set of buffers. The base class call below still
        // runs in that case.
        if (m_Memory.current == nullptr || m_Memory.currentOutput == nullptr || m_Memory.previous == nullptr || m_Memory.previousOutput == nullptr ||
            m_Memory.workspace == nullptr)
            DeallocateMemory();
    }
    AnimationPlayable::AllocateMemory(constant);
}

// Also called by the clip's callback and after a failed allocation, so some or all of the pointers
// may be null on entry. The buffers are owned and destroyed with the allocator that made them;
// constant and binding are borrowed and only forgotten. Clearing the pointers keeps a second call
// from releasing a buffer twice.
void AnimationClipPlayable::DeallocateMemory()
{
    kolvex::memory::HeapAllocator& allocator = m_Allocator;
    kolvex::DestroyClipMemory(m_Memory.current, allocator);
    kolvex::DestroyClipOutput(m_Memory.currentOutput, allocator);
    kolvex::DestroyClipMemory(m_Memory.previous, allocator);
    kolvex::DestroyClipOutput(m_Memory.previousOutput, allocator);
    kolvex::memory::DeallocateIfNotNull(allocator, m_Memory.workspace);
    m_Memory.current = m_Memory.previous = nullptr;
    m_Memory.currentOutput = m_Memory.previousOutput = nullptr;
    m_Memory.workspace = nullptr;
    m_Memory.constant = nullptr;
    m_Memory.binding = nullptr;
    AnimationPlayable::DeallocateMemory();
}

// Evaluation.

const kolvex::ValueArray& AnimationClipPlayable::UnanimatedSource(const PlayableEvalConstant& constant, const PlayableEvalInput& input) const
{
    // The current values show through only for a layer that is not additive and does not write
    // defaults. The null test comes last and guarantees that the reference returned below is bound
    // to a real array.
    if (input.additive || m_WriteDefaultValues || input.currentValues == nullptr)
        return input.Defaults(constant);
    return *input.currentValues;
}

void AnimationClipPlayable::WriteValues(const PlayableEvalConstant& constant, const PlayableEvalInput& input, const kolvex::ValueArray& source,
                                        ValueSelection selection, PlayableEvalOutput& output) const
{
    const kolvex::ClipOutput* sample = m_Memory.currentOutput;
    kolvex::ValueArray& values = *output.values;
    const kolvex::ClipBindingRecord* binding = m_Memory.binding;
    for (int kind = 0; kind < kolvex::kValueKindCount; ++kind)
    {
        uint32_t begin, end;
        // The smallest of the four counts bounds the loop, so no array is indexed past its end:
        // with 10 values, 8 in the source, 10 mask flags and 9 in the constant, indices 0 to 7 may
        // be written.
        const uint32_t count = std::min({values.counts.count[kind], source.counts.count[kind], output.mask->counts.count[kind], constant.counts.count[kind]});
        selection.Range(kind, count, begin, end);
        KindWrite write;
        // A missing sample gives a null pointer together with a count of 0; the count keeps the
        // pointer from being read.
        write.curves = sample != nullptr ? sample->m_Values.begin() : nullptr;
        write.sampleCount = sample != nullptr ? sample->m_Values.m_Count : 0;
        write.curveIndices = binding != nullptr ? binding->curveIndices[kind] : nullptr;
        write.written = output.mask->kinds[kind];
        write.writeDefaults = m_WriteDefaultValues;
        switch (kind)
        {
            case kolvex::kValuePosition:
                WriteKind<kolvex::kValuePosition>(write, source.positions, values.positions, begin, end);
                break;
            case kolvex::kValueRotation:
                write.eulerCurveIndices = binding != nullptr ? binding->eulerCurveIndices : nullptr;
                write.eulerRotationOrders = binding != nullptr ? binding->eulerRotationOrders : nullptr;
                WriteKind<kolvex::kValueRotation>(write, source.rotations, values.rotations, begin, end);
                break;
            case kolvex::kValueScale:
                WriteKind<kolvex::kValueScale>(write, source.scales, values.scales, begin, end);
                break;
            case kolvex::kValueFloat:
                // For the other kinds requested stays null, which lets them take the faster loop
                // in WriteKind.
                if (input.requestedMask != nullptr)
                {
                    write.requested = input.requestedMask->kinds[kind];
                    write.requestedCount = input.requestedMask->counts.count[kind];
                }
                WriteKind<kolvex::kValueFloat>(write, source.floats, values.floats, begin, end);
                break;
            default:
                WriteKind<kolvex::kValueInteger>(write, source.integers, values.integers, begin, end);
                break;
        }
    }
}

// Turns written values into differences from the clip's reference pose. It must follow the write
// of the same selection, because it works in place and reads the written flags, and it must run
// once per write, or the reference would be taken off twice.
void AnimationClipPlayable::SubtractReferencePose(const PlayableEvalConstant& constant, ValueSelection selection, PlayableEvalOutput& output) const
{
    const kolvex::CountedArray<float>& reference = m_Memory.constant->m_ValueArrayReferencePose;
    // A clip without a reference pose subtracts nothing (no curve fits in it).
    if (reference.m_Count == 0)
        return;
    kolvex::ValueArray& values = *output.values;
    for (int kind = 0; kind < kolvex::kValueKindCount; ++kind)
    {
        // Integers keep their sampled value; no difference is formed for them.
        if (kind == kolvex::kValueInteger)
            continue;
        uint32_t begin, end;
        selection.Range(kind, std::min(values.counts.count[kind], constant.counts.count[kind]), begin, end);
        for (uint32_t i = begin; i < end; ++i)
        {
            const int32_t curve = CurveOf(m_Memory.binding, kind, int32_t(i));
            // The reference pose is laid out by curve, like a sample, so the same index serves
            // both. A position at curve 6 needs 6 + 3 = 9 entries; in a shorter reference it is
            // left as it is, as are values without a curve or not written.
            if (curve < 0 || uint32_t(curve) + kCurvesPerValue[kind] > reference.m_Count || !output.mask->kinds[kind][i])
                continue;
            const float* r = reference.begin() + curve;
            // A value equal to its reference becomes neutral: a float of 5 gives 5 - 5 = 0, and a
            // rotation multiplied by its own conjugate gives the identity. Scales are subtracted
            // like positions, so 1 against 1 gives 0, and their fourth component is untouched.
            if (kind == kolvex::kValueFloat)
                values.floats[i] -= r[0];
            else if (kind == kolvex::kValueRotation)
                values.rotations[i] = kolvex::QuatNormalize(kolvex::QuatMultiply(kolvex::QuatConjugate(kolvex::QuatNormalize(kolvex::float4{r[0], r[1], r[2], r[3]})), values.rotations[i]));
            else
                values.Vectors(kind)[i] = values.Vectors(kind)[i] - kolvex::float4{r[0], r[1], r[2], 0};
        }
    }
}

// Needs m_MotionState from the root pass of the same evaluation, since the pose's root is placed
// on that motion before the two poses are compared.
void AnimationClipPlayable::SubtractReferenceHumanPose(kolvex::HumanPose& pose) const
{
    const kolvex::ClipMuscleConstant& muscle = *m_Memory.constant;
    kolvex::HumanPose reference;
    // The stored reference pose is preferred; without one, the clip's start values serve as the
    // reference.
    if (muscle.m_ValueArrayReferencePose.m_Count > 0)
        kolvex::GetHumanPoseFromValues(muscle, {muscle.m_ValueArrayReferencePose.begin(), muscle.m_ValueArrayReferencePose.m_Count}, reference);
    else
        kolvex::GetHumanPoseFromStartValues(muscle, reference);
    if (muscle.m_Mirror)
        kolvex::MirrorHumanPose(reference);
    // The reference root is the clip's root as stored, so the pose's root is compared in the
    // same space: its body transform placed on the clip's motion.
    pose.m_RootX = kolvex::XformMul(m_MotionState.m_MotionX, pose.m_RootX);
    kolvex::SubtractHumanPose(pose, pose, reference);
    // Done after the subtraction, so the goals end up as identity transforms whatever it left in
    // them.
    for (kolvex::HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = kolvex::xform();
}

void AnimationClipPlayable::EvaluateRootMotion(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    // Curves in the clip's built-in range count at once; a clip that only animates the bound root
    // transform counts only when root motion is asked for.
    output.hasRootMotion = m_ClipHasRootOrMotionCurves || (input.rootMotionRequested && m_ClipAnimatesRootTransform);
    const ValueSelection root = constant.RootSelection();
    if (m_Memory.constant == nullptr)
    {
        // With nothing to sample the step carries no motion, which also overrides the flag set
        // above.
        kolvex::InitMotionTransforms(output.motion);
        output.hasRootMotion = false;
        if (constant.rootTransformBound || input.valuesRequested)
        {
            kolvex::SetValueMask(*output.mask, false);
            // The whole mask is cleared first, so that root values, and floats if requested, are
            // the only ones this pass can report.
            kolvex::SetValueMask(*output.mask, !m_WriteDefaultValues, root);
            if (!m_WriteDefaultValues && input.currentValues != nullptr)
            {
                kolvex::CopyValueArray(*input.currentValues, *output.values, *output.mask, root);
                if (input.valuesRequested)
                {
                    if (input.requestedMask != nullptr)
                        kolvex::CopyValueMask(*input.requestedMask, *output.mask, ValueSelection::Floats());
                    else
                        kolvex::SetValueMask(*output.mask, true, ValueSelection::Floats());
                    kolvex::CopyValueArray(*input.currentValues, *output.values, *output.mask, ValueSelection::Floats());
                }
            }
        }
        // Set on this early exit too, or EvaluateAnimation would run the root pass a second time.
        m_Memory.rootMotionPassDone = true;
        return;
    }

    // The earlier sample serves only to measure motion over the step, so it is skipped when nobody
    // asks for root motion.
    if (input.rootMotionRequested)
    {
        kolvex::ClearClipOutput(*m_Memory.previousOutput, m_Memory.previousOutput->m_Values.m_Count);
        const float length = GetClipLength();
        Sample(length != 0 ? m_PreviousTime / length : 0.0f, *m_Memory.previous, *m_Memory.previousOutput);
    }
    // This sample stays in currentOutput, where EvaluateAnimation reads it without sampling again.
    Sample(GetNormalizedTime(), *m_Memory.current, *m_Memory.currentOutput, &m_Memory.lastSampleTime);

    if (constant.rootTransformBound || input.valuesRequested)
    {
        const kolvex::ValueArray& source = UnanimatedSource(constant, input);
        kolvex::SetValueMask(*output.mask, false);
        const kolvex::ClipValues sample{m_Memory.currentOutput->m_Values.begin(), m_Memory.currentOutput->m_Values.m_Count};
        kolvex::WriteTransformValues(constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex, source, sample, *m_Memory.binding,
                                     *output.values, *output.mask, !m_WriteDefaultValues);
        if (input.valuesRequested)
            WriteValues(constant, input, source, ValueSelection::Floats(), output);
        if (input.additive)
        {
            // Follows the writes above, as the subtraction reads the flags they set. Floats are
            // subtracted only when they were written in this pass.
            SubtractReferencePose(constant, root, output);
            if (input.valuesRequested)
                SubtractReferencePose(constant, ValueSelection::Floats(), output);
        }
    }

    // The clip's root motion and the body transform its pose stands on.
    kolvex::InitMotionTransforms(output.motion);
    // Reset on each pass so that a step that skips the block below does not keep the motion state
    // of an earlier one.
    m_MotionState = kolvex::ClipMotionState();
    // A humanoid needs the motion state for its muscle pose even if no root motion is requested.
    if (input.rootMotionRequested || constant.humanoid)
    {
        const kolvex::ClipValues current{m_Memory.currentOutput->m_Values.begin(), m_Memory.currentOutput->m_Values.m_Count};
        // Using the current sample for both ends gives a step without change, so the previous
        // buffer, which was not refreshed in this case, is not read.
        const kolvex::ClipValues previous = input.rootMotionRequested
                                                ? kolvex::ClipValues{m_Memory.previousOutput->m_Values.begin(), m_Memory.previousOutput->m_Values.m_Count}
                                                : current;
        // A clip without motion or root curves that animates the bound root transform moves
        // the root by that transform's change over the step.
        kolvex::RootMotionReference reference;
        const bool fromBoundTransform = input.rootMotionRequested && !m_ClipHasRootOrMotionCurves && m_ClipAnimatesRootTransform;
        if (fromBoundTransform)
        {
            const kolvex::RootCurves curves = kolvex::BoundTransformCurves(*m_Memory.binding, constant.rootPositionIndex, constant.rootRotationIndex);
            const kolvex::RootTransforms root = kolvex::ExtractRootTransforms(curves, *m_Memory.constant, previous, current);
            // The names cross over here: the extracted start and stop become the previous and
            // current transforms, while the delta stop and delta start become the reference's stop
            // and start.
            reference.m_PreviousX = root.m_StartX;
            reference.m_CurrentX = root.m_StopX;
            reference.m_StopX = root.m_DeltaStopX;
            reference.m_StartX = root.m_DeltaStartX;
            reference.m_Flags[0] = root.m_HasPosition;
            reference.m_Flags[1] = root.m_HasRotation;
        }
        kolvex::EvaluateClipRootMotion(*m_Memory.constant, ClipInput(), previous, current, fromBoundTransform ? &reference : nullptr, output.motion,
                                       m_MotionState, constant.humanoid, 0);
        // The call above was still needed for m_MotionState; only its motion output is dropped. An
        // additive layer passes on no root motion of its own.
        if (!input.rootMotionRequested || input.additive)
            kolvex::InitMotionTransforms(output.motion);
    }
    if (input.rootMotionRequested && !input.additive)
    {
        const int32_t gravity = constant.gravityWeightIndex;
        // A written gravity curve wins. The test on valuesRequested matters because floats are
        // written in this pass only then, so otherwise the flag and the value would not come from
        // this sample. Failing that, a humanoid follows the clip's m_LoopBlendPositionY, and other
        // rigs do so only with a root motion bone and no human skeleton; the rest get 1.
        if (gravity >= 0 && uint32_t(gravity) < output.mask->counts.count[kolvex::kValueFloat] && input.valuesRequested &&
            output.mask->kinds[kolvex::kValueFloat][gravity])
            output.motion.m_GravityWeight = output.values->floats[gravity];
        else if (constant.humanoid)
            output.motion.m_GravityWeight = m_Memory.constant->m_LoopBlendPositionY ? 1.0f : 0.0f;
        else
            output.motion.m_GravityWeight = constant.hasHumanSkeleton || constant.rootMotionBoneIndex < 0 ? 1.0f : m_Memory.constant->m_LoopBlendPositionY ? 1.0f : 0.0f;
    }
    m_Memory.rootMotionPassDone = true;
}

void AnimationClipPlayable::EvaluateAnimation(const PlayableEvalConstant& constant, const PlayableEvalInput& input, PlayableEvalOutput& output)
{
    // The root pass may already have run as a separate step. If not, it runs here, because the
    // code below depends on its sample and motion state.
    if (!m_Memory.rootMotionPassDone)
        EvaluateRootMotion(constant, input, output);
    const ValueSelection root = constant.RootSelection();
    if (m_Memory.constant == nullptr)
    {
        if (m_WriteDefaultValues)
        {
            // Nothing is marked as written and the values array is left alone.
            kolvex::SetValueMask(*output.mask, false);
        }
        else
        {
            // The order builds the mask: everything on, the root off again, then the floats
            // replaced by the request if there is one. The copy comes last because it takes the
            // finished mask.
            kolvex::SetValueMask(*output.mask, true);
            kolvex::SetValueMask(*output.mask, false, root);
            if (input.requestedMask != nullptr)
                kolvex::CopyValueMask(*input.requestedMask, *output.mask, ValueSelection::Floats());
            kolvex::CopyValueArray(input.currentValues != nullptr ? *input.currentValues : input.Defaults(constant), *output.values, *output.mask);
        }
    }
    else
    {
        // Writes every kind anew from the sample, replacing the root values and floats of the root
        // pass, so the subtraction below does not start from values that were already reduced.
        WriteValues(constant, input, UnanimatedSource(constant, input), ValueSelection::All(), output);
        if (input.additive && input.valuesRequested)
            SubtractReferencePose(constant, ValueSelection::All(), output);
    }
    if (constant.humanoid)
    {
        // The flags are combined with what the output already holds, so one that is set is never
        // cleared here.
        output.footIK = output.footIK || m_ApplyFootIK;
        output.playableIK = output.playableIK || m_ApplyPlayableIK;
        output.hasHumanPose = output.hasHumanPose || m_ClipHasHumanCurves;
        if (m_Memory.constant == nullptr)
            kolvex::InitMotionTransforms(output.motion);
        else if (m_ClipHasHumanCurves && output.humanPose != nullptr)
        {
            // Reads the same sample and motion state as the root pass, which keeps the pose and
            // the root motion in agreement.
            const kolvex::ClipValues values{m_Memory.currentOutput->m_Values.begin(), m_Memory.currentOutput->m_Values.m_Count};
            kolvex::EvaluateClipMusclePose(*m_Memory.constant, ClipInput(), values, m_MotionState, *output.humanPose);
            if (input.additive)
                SubtractReferenceHumanPose(*output.humanPose);
        }
    }
    // Cleared for the next evaluation, which would otherwise skip sampling and repeat this step's
    // values.
    m_Memory.rootMotionPassDone = false;
}

void AnimationClipPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    if (m_Clip != nullptr)
        clips.push_back(m_Clip);
    AnimationPlayable::CollectAnimationClips(clips);
}

void AnimationClipPlayable::CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& clips)
{
    // Added even without a clip, unlike in CollectAnimationClips.
    clips.push_back(this);
    AnimationPlayable::CollectClipPlayables(clips);
}

// Events.

void AnimationClipPlayable::CollectClipEvents(dynamic_array<ClipEventRecord>& events, float weight)
{
    if (m_Clip != nullptr && m_Memory.constant != nullptr && !m_Clip->m_Events.empty())
    {
        // Both changes are judged against the last weight before it is overwritten below. Going
        // from 0 to 0.5 is becoming active; from 0.5 to 0 is becoming inactive, which still yields
        // one closing record of weight 0; staying at 0 yields none.
        const bool becameActive = weight > 0 && m_LastEventWeight == 0;
        const bool becameInactive = weight == 0 && m_LastEventWeight > 0;
        m_LastEventWeight = weight;
        if (weight > 0 || becameInactive)
        {
            ClipEventRecord record;
            record.clip = m_Clip;
            record.stateInfo = m_StateInfo;
            record.clipInfo = AnimatorClipInfo{m_Clip->GetInstanceID(), weight};
            record.speed = m_OwningStateMachine != nullptr ? m_SpeedFactor * m_StateInfo.speedMultiplier : m_SpeedFactor;
            record.fireAtZero = true;

            const float clipLength = GetClipLength();
            // A length of 0 is replaced by 1, so the division below is defined and the times pass
            // through unchanged.
            const float windowLength = clipLength == 0 ? 1.0f : clipLength;
            float startNormalized, endNormalized;
            // A negative start means that no window was given, and the span from the previous to
            // the current time is used.
            if (m_EventWindowStart >= 0)
            {
                startNormalized = m_EventWindowStart;
                endNormalized = m_EventWindowEnd;
            }
            else
            {
                startNormalized = m_PreviousTime / windowLength;
                endNormalized = float(GetTime()) / windowLength;
            }
            const kolvex::ClipTimeResult start = ComputeClipTime(startNormalized, startNormalized < 0);
            kolvex::ClipTimeResult end = ComputeClipTime(endNormalized, endNormalized < 0);
            // Unwraps the end so that the span stays continuous across a loop. With length 2,
            // going from 1.8 to 0.2 in the next cycle gives an end of 0.2 + 2 = 2.2; playing
            // backwards from 0.2 to 1.8 in the cycle before gives 1.8 - 2 = -0.2.
            if (end.cycles > start.cycles && record.speed > 0)
                end.time += clipLength * float(end.cycles - start.cycles);
            else if (end.cycles < start.cycles && record.speed < 0)
                end.time -= clipLength * float(start.cycles - end.cycles);
            record.startTime = start.time;
            record.endTime = end.time;
            // An event exactly at the time the clip became active fires.
            if (becameActive)
                record.startTime += record.speed > 0 ? -1e-6f : record.speed < 0 ? 1e-6f : 0.0f;
            // A looping clip that has just faded out may have run past the end of its transition,
            // so the span is cut at exit time plus transition duration.
            if (becameInactive && m_Memory.constant->m_LoopTime && m_OwningStateMachine != nullptr)
            {
                const kolvex::ClipTimeResult exit = ComputeClipTime(m_OwningStateMachine->exitTime, m_OwningStateMachine->exitTime < 0);
                float limit = exit.time;
                // An exit on a cycle boundary resolves to the start of a cycle but means the end
                // of the one before: with length 2 and exitTime 1 the time 0 becomes 2.
                if (exit.normalizedTimeInCycle == 0 && exit.cycles != 0)
                    limit += clipLength;
                // A fixed duration is added as it stands; otherwise it is a fraction of the clip,
                // so 0.25 with length 2 adds 0.5.
                limit += m_OwningStateMachine->fixedDuration ? m_OwningStateMachine->duration : m_OwningStateMachine->duration * clipLength;
                // Removes rounding error, because the fmod test below needs an exact multiple to
                // recognise the end of a cycle.
                if (std::fabs(limit - m_Memory.constant->m_StopTime) <= 1e-6f)
                    limit = m_Memory.constant->m_StopTime;
                if (record.endTime >= limit)
                {
                    record.endTime = limit;
                    // A limit on a whole number of cycles, such as 2 or 4 with length 2, coincides
                    // with time 0 of the next cycle, whose events do not belong to this span.
                    if (clipLength != 0 && std::fmod(limit, clipLength) == 0)
                        record.fireAtZero = false;
                    // A start already past the limit is pulled back to it, which leaves an empty
                    // span and not a reversed one.
                    if (record.startTime > record.endTime)
                        record.startTime = record.endTime;
                }
            }
            events.push_back(record);
        }
    }
    AnimationPlayable::CollectClipEvents(events, weight);
}
