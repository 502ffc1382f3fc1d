#include "Runtime/Animation/Director/PlayableEvaluation.h"

#include <cmath>

namespace kolvex
{
bool CreateEvalOutput(const PlayableEvalConstant& constant, PlayableEvalOutput& output, memory::RuntimeBaseAllocator& allocator)
{
    output = PlayableEvalOutput();
    output.values = CreateValueArray(constant.counts, allocator);
    output.mask = CreateValueArrayMask(constant.counts, allocator);
    if (output.values == nullptr || output.mask == nullptr)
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
    output.values = nullptr;
    output.mask = nullptr;
}

void CopyEvalOutput(const PlayableEvalOutput& source, PlayableEvalOutput& destination)
{
    destination.motion = source.motion;
    destination.hasRootMotion = source.hasRootMotion;
    destination.hasHumanPose = source.hasHumanPose;
    destination.footIK = source.footIK;
    destination.playableIK = source.playableIK;
    CopyValueMask(*source.mask, *destination.mask);
    CopyValueArray(*source.values, *destination.values, *source.mask);
}

namespace
{
float4 AlignedTo(float4 rotation, float4 reference)
{
    const float dot = rotation.x * reference.x + rotation.y * reference.y + rotation.z * reference.z + rotation.w * reference.w;
    return dot < 0 ? rotation * -1.0f : rotation;
}
} // namespace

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

void AccumulateMotion(const MotionRecord& input, float weight, MotionRecord& sum)
{
    sum.deltaPosition = sum.deltaPosition + input.deltaPosition * weight;
    sum.deltaRotation = sum.deltaRotation + AlignedTo(input.deltaRotation, sum.deltaRotation) * weight;
    sum.deltaScale = sum.deltaScale + input.deltaScale * weight;
    sum.gravityWeight += input.gravityWeight * weight;
}

void FinishMotion(float totalWeight, MotionRecord& sum)
{
    float missing = 1.0f - totalWeight;
    missing = missing < 0 ? 0.0f : missing > 1 ? 1.0f : missing;
    sum.deltaRotation = QuatNormalize(sum.deltaRotation + AlignedTo(kIdentityQuaternion, sum.deltaRotation) * missing);
    sum.deltaScale = sum.deltaScale + float4{1, 1, 1, 1} * missing;
    if (totalWeight > 0)
        sum.gravityWeight /= totalWeight;
}

void BlendMotionAsLayer(const MotionRecord& layer, float weight, MotionRecord& result)
{
    if (weight >= 1)
    {
        result = layer;
        return;
    }
    result.deltaPosition = result.deltaPosition + (layer.deltaPosition - result.deltaPosition) * weight;
    const float4 rotation = AlignedTo(layer.deltaRotation, result.deltaRotation);
    result.deltaRotation = QuatNormalize(result.deltaRotation + (rotation - result.deltaRotation) * weight);
    result.deltaScale = result.deltaScale + (layer.deltaScale - result.deltaScale) * weight;
    result.gravityWeight += (layer.gravityWeight - result.gravityWeight) * weight;
}
} // namespace kolvex
