#include "Runtime/Animation/Director/PlayableEvaluation.h"

#include <cmath>

namespace kolvex
{
bool CreateEvalOutput(const PlayableEvalConstant& constant, PlayableEvalOutput& output, memory::RuntimeBaseAllocator& allocator)
{
    output = PlayableEvalOutput();
    output.values = CreateValueArray(constant.counts, allocator);
    output.mask = CreateValueArrayMask(constant.counts, allocator);
    if (constant.humanoid)
        output.humanPose = NewRecord<HumanPose>(allocator);
    if (output.values == nullptr || output.mask == nullptr || (constant.humanoid && output.humanPose == nullptr))
    {
        DestroyEvalOutput(output, allocator);
        return false;
    }
    return true;
}

void DestroyEvalOutput(PlayableEvalOutput& output, memory::RuntimeBaseAllocator& allocator)
{
    DestroyValueArray(output.values, allocator);
    DestroyValueArrayMask(output.mask, allocator);
    if (output.humanPose != nullptr)
    {
        output.humanPose->~HumanPose();
        allocator.Deallocate(output.humanPose);
    }
    output.values = nullptr;
    output.mask = nullptr;
    output.humanPose = nullptr;
}

namespace
{
template<typename Read>
xform ReadRootTransform(const RootCurves& curves, uint32_t count, Read read, bool normalize)
{
    auto has = [count](int32_t first, uint32_t width) { return first >= 0 && uint64_t(first) + width <= count; };
    xform x;
    if (has(curves.position, 3))
        x.t = {read(curves.position), read(curves.position + 1), read(curves.position + 2), 0};
    if (has(curves.quaternion, 4))
    {
        const float4 q{read(curves.quaternion), read(curves.quaternion + 1), read(curves.quaternion + 2), read(curves.quaternion + 3)};
        x.q = normalize ? NormalizePoseQuaternion(q) : q;
    }
    else if (has(curves.euler, 3))
    {
        x.q = EulerToQuaternion(float4{read(curves.euler), read(curves.euler + 1), read(curves.euler + 2), 0}, curves.rotationOrder);
    }
    return x;
}
} // namespace

RootTransforms ExtractRootTransforms(const RootCurves& curves, const ClipMuscleConstant& constant, const ClipValues& startValues, const ClipValues& stopValues)
{
    RootTransforms result;
    const ValueDelta* deltas = constant.m_ValueArrayDelta.begin();
    const uint32_t deltaCount = constant.m_ValueArrayDelta.m_Count;
    result.m_StartX = ReadRootTransform(curves, startValues.count, [&](int32_t i) { return startValues.data[i]; }, true);
    result.m_StopX = ReadRootTransform(curves, stopValues.count, [&](int32_t i) { return stopValues.data[i]; }, true);
    result.m_DeltaStopX = ReadRootTransform(curves, deltaCount, [deltas](int32_t i) { return deltas[i].m_Stop; }, false);
    result.m_DeltaStartX = ReadRootTransform(curves, deltaCount, [deltas](int32_t i) { return deltas[i].m_Start; }, false);
    result.m_HasPosition = curves.position >= 0;
    result.m_HasRotation = curves.quaternion >= 0 || curves.euler >= 0;
    return result;
}

void CopyEvalOutput(const PlayableEvalOutput& source, PlayableEvalOutput& destination)
{
    destination.motion = source.motion;
    destination.hasRootMotion = source.hasRootMotion;
    destination.hasHumanPose = source.hasHumanPose;
    destination.footIK = source.footIK;
    destination.playableIK = source.playableIK;
    if (source.humanPose != nullptr && destination.humanPose != nullptr)
        *destination.humanPose = *source.humanPose;
    CopyValueMask(*source.mask, *destination.mask);
    CopyValueArray(*source.values, *destination.values, *source.mask);
}

float4 EulerToQuaternion(float4 degrees, uint8_t order)
{
    const float toHalfRadians = 0.5f * 0.017453292f;
    const float4 axes[3] = {
        float4{std::sin(degrees.x * toHalfRadians), 0, 0, std::cos(degrees.x * toHalfRadians)},
        float4{0, std::sin(degrees.y * toHalfRadians), 0, std::cos(degrees.y * toHalfRadians)},
        float4{0, 0, std::sin(degrees.z * toHalfRadians), std::cos(degrees.z * toHalfRadians)},
    };
    static const uint8_t kSequences[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};
    const uint8_t* sequence = kSequences[order < 6 ? order : uint8_t(kEulerZXY)];
    // The first axis applied is the innermost factor.
    return QuatNormalize(QuatMultiply(axes[sequence[2]], QuatMultiply(axes[sequence[1]], axes[sequence[0]])));
}

} // namespace kolvex
