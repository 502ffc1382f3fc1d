/*
 * Combines the root and foot motion of several animation inputs and copies the results between
 * outputs. A weighted blend clears an accumulator, adds each input with its weight and then
 * normalizes with the sum of those weights; a layer can instead be blended straight into a
 * finished record. Rotations are summed as plain quaternions, so an accumulator holds no valid
 * rotation until it is normalized. Without a mask just the root part takes part; with one, its
 * bits choose root and feet, and the horizontal weight is included whatever the bits are.
 */
#include <cmath>

#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/Evaluation/FastTrigonometry.h"

namespace kolvex
{
namespace
{
constexpr float4 kMotionZero{0, 0, 0, 0};

// q and -q are the same rotation but would cancel in a sum, so q is flipped when it points away
// from the sum. Against an all-zero sum the dot product is 0 and q keeps its sign, so the first
// input decides the side.
float4 AlignedToSum(float4 q, float4 sum)
{
    const float dot = q.x * sum.x + q.y * sum.y + q.z * sum.z + q.w * sum.w;
    return dot < 0 ? q * -1.0f : q;
}

void AccumulateRotation(float4& sum, float4 q, float weight)
{
    sum = sum + AlignedToSum(q, sum) * weight;
}

// The scale is left alone, so an accumulator keeps the scale of 1 it was cleared to.
void AccumulateXform(xform& sum, const xform& x, float weight)
{
    sum.t = sum.t + x.t * weight;
    AccumulateRotation(sum.q, x.q, weight);
}

// Counts the missing weight as identity, whose only part is w, then brings the sum to unit length.
// A half turn about y added at 0.5 is {0, 0.5, 0, 0}; with 0.5 missing it becomes {0, 0.707, 0,
// 0.707}, a quarter turn.
void FillRotation(float4& q, float missing)
{
    q = NormalizePoseQuaternion(q + float4{0, 0, 0, missing});
}

// A straight-line blend brought back to unit length. Aligning the target first makes it take the
// shorter way round.
void BlendRotation(float4& q, float4 target, float t)
{
    q = NormalizePoseQuaternion(q + (AlignedToSum(target, q) - q) * t);
}

void BlendXformToward(xform& x, const xform& target, float t)
{
    x.t = x.t + (target.t - x.t) * t;
    BlendRotation(x.q, target.q, t);
    x.s = x.s + (target.s - x.s) * t;
}

float Larger(float a, float b)
{
    return a > b ? a : b;
}

// A missing mask selects the root but, in the two tests below, neither foot. Callers without a
// mask thus get root motion only.
bool RootSelected(bool maskGiven, uint64_t mask)
{
    return !maskGiven || (mask & kMotionRootMaskBit) != 0;
}

bool LeftFootSelected(bool maskGiven, uint64_t mask)
{
    return maskGiven && (mask & kMotionLeftFootMaskBit) != 0;
}

bool RightFootSelected(bool maskGiven, uint64_t mask)
{
    return maskGiven && (mask & kMotionRightFootMaskBit) != 0;
}
} // namespace

void InitMotionTransforms(MotionTransforms& record)
{
    record = MotionTransforms();
}

void ResetMotionTransforms(MotionTransforms& record)
{
    // Both weights are saved first because the assignment below overwrites the whole record.
    const float gravityWeight = record.m_GravityWeight;
    const float horizontalWeight = record.m_HorizontalWeight;
    record = MotionTransforms();
    record.m_GravityWeight = gravityWeight;
    record.m_HorizontalWeight = horizontalWeight;
}

void ClearMotionTransformsForBlend(MotionTransforms& record, bool humanoid)
{
    // The rotation starts at all zeros, not identity, since an identity start would pull each sum
    // toward no rotation. Scale starts at 1 because adding never touches it.
    const xform cleared{kMotionZero, kMotionZero, {1, 1, 1, 1}};
    record.m_GravityWeight = 0;
    record.m_DeltaT = kMotionZero;
    record.m_DeltaQ = kMotionZero;
    record.m_MotionX = cleared;
    // For a non-humanoid the foot fields and the horizontal weight keep their old values, as does
    // m_DeltaTime in both cases.
    if (!humanoid)
        return;
    record.m_LeftFootX = cleared;
    record.m_RightFootX = cleared;
    record.m_LeftFootDeltaX = cleared;
    record.m_RightFootDeltaX = cleared;
    record.m_LeftFootSpeed = 0;
    record.m_LeftFootAngularSpeed = 0;
    record.m_RightFootSpeed = 0;
    record.m_RightFootAngularSpeed = 0;
    record.m_HorizontalWeight = 0;
}

void AddMotionTransforms(MotionTransforms& accumulator, const MotionTransforms& source, bool maskGiven, uint64_t mask, float weight)
{
    if (RootSelected(maskGiven, mask))
    {
        accumulator.m_DeltaT = accumulator.m_DeltaT + source.m_DeltaT * weight;
        AccumulateRotation(accumulator.m_DeltaQ, source.m_DeltaQ, weight);
        accumulator.m_GravityWeight += source.m_GravityWeight * weight;
        AccumulateXform(accumulator.m_MotionX, source.m_MotionX, weight);
    }
    if (!maskGiven)
        return;
    if (LeftFootSelected(maskGiven, mask))
    {
        AccumulateXform(accumulator.m_LeftFootX, source.m_LeftFootX, weight);
        AccumulateXform(accumulator.m_LeftFootDeltaX, source.m_LeftFootDeltaX, weight);
        // Speeds take the maximum, so the weight plays no part: a source added with a tiny weight
        // can still set the result. This is why clearing sets them to 0.
        accumulator.m_LeftFootSpeed = Larger(accumulator.m_LeftFootSpeed, source.m_LeftFootSpeed);
        accumulator.m_LeftFootAngularSpeed = Larger(accumulator.m_LeftFootAngularSpeed, source.m_LeftFootAngularSpeed);
    }
    if (RightFootSelected(maskGiven, mask))
    {
        AccumulateXform(accumulator.m_RightFootX, source.m_RightFootX, weight);
        AccumulateXform(accumulator.m_RightFootDeltaX, source.m_RightFootDeltaX, weight);
        accumulator.m_RightFootSpeed = Larger(accumulator.m_RightFootSpeed, source.m_RightFootSpeed);
        accumulator.m_RightFootAngularSpeed = Larger(accumulator.m_RightFootAngularSpeed, source.m_RightFootAngularSpeed);
    }
    accumulator.m_HorizontalWeight += source.m_HorizontalWeight * weight;
}

// Translations are not divided, so weights summing to 0.5 leave half the movement, as if the rest
// stood still. Rotations match this by filling up with identity. Gravity and horizontal weight are
// averages and are divided: 1 added twice at 0.25 gives 0.5 / 0.5 = 1.
void NormalizeMotionTransforms(MotionTransforms& accumulator, bool maskGiven, uint64_t mask, float weightSum)
{
    float missing = 1.0f - weightSum;
    // Limited to 0..1. A sum above 1 leaves nothing to fill, and unit length alone then removes
    // the excess from the rotation.
    missing = missing > 0 ? (missing < 1 ? missing : 1.0f) : 0.0f;
    if (RootSelected(maskGiven, mask))
    {
        FillRotation(accumulator.m_DeltaQ, missing);
        FillRotation(accumulator.m_MotionX.q, missing);
        // With no weight at all the division is skipped, and the accumulated value stays as it is.
        if (weightSum > 0)
            accumulator.m_GravityWeight /= weightSum;
    }
    if (!maskGiven)
        return;
    if (LeftFootSelected(maskGiven, mask))
    {
        FillRotation(accumulator.m_LeftFootX.q, missing);
        FillRotation(accumulator.m_LeftFootDeltaX.q, missing);
    }
    if (RightFootSelected(maskGiven, mask))
    {
        FillRotation(accumulator.m_RightFootX.q, missing);
        FillRotation(accumulator.m_RightFootDeltaX.q, missing);
    }
    if (weightSum > 0)
        accumulator.m_HorizontalWeight /= weightSum;
}

void BlendMotionTransforms(MotionTransforms& destination, const MotionTransforms& source, bool maskGiven, uint64_t mask, float t)
{
    // Written as a negation so that NaN also takes the copy path and cannot spread through the
    // blend.
    if (!(t < 1))
    {
        CopyMotionTransforms(source, destination, maskGiven, mask);
        return;
    }
    if (RootSelected(maskGiven, mask))
    {
        destination.m_DeltaT = destination.m_DeltaT + (source.m_DeltaT - destination.m_DeltaT) * t;
        BlendRotation(destination.m_DeltaQ, source.m_DeltaQ, t);
        destination.m_GravityWeight += (source.m_GravityWeight - destination.m_GravityWeight) * t;
        BlendXformToward(destination.m_MotionX, source.m_MotionX, t);
    }
    if (!maskGiven)
        return;
    if (LeftFootSelected(maskGiven, mask))
    {
        BlendXformToward(destination.m_LeftFootX, source.m_LeftFootX, t);
        BlendXformToward(destination.m_LeftFootDeltaX, source.m_LeftFootDeltaX, t);
        // As in adding, the larger speed wins whatever t is, even when t is 0.
        destination.m_LeftFootSpeed = Larger(destination.m_LeftFootSpeed, source.m_LeftFootSpeed);
        destination.m_LeftFootAngularSpeed = Larger(destination.m_LeftFootAngularSpeed, source.m_LeftFootAngularSpeed);
    }
    if (RightFootSelected(maskGiven, mask))
    {
        BlendXformToward(destination.m_RightFootX, source.m_RightFootX, t);
        BlendXformToward(destination.m_RightFootDeltaX, source.m_RightFootDeltaX, t);
        destination.m_RightFootSpeed = Larger(destination.m_RightFootSpeed, source.m_RightFootSpeed);
        destination.m_RightFootAngularSpeed = Larger(destination.m_RightFootAngularSpeed, source.m_RightFootAngularSpeed);
    }
    destination.m_HorizontalWeight += (source.m_HorizontalWeight - destination.m_HorizontalWeight) * t;
}

float4 GetMotionVelocity(const MotionTransforms& record)
{
    // A zero time step gives zero velocity and avoids the division.
    if (record.m_DeltaTime == 0)
        return kMotionZero;
    const float d = record.m_DeltaTime;
    return {record.m_DeltaT.x / d, record.m_DeltaT.y / d, record.m_DeltaT.z / d, 0};
}

// Returns the rotation axis times radians per unit of time. A quarter turn about y in 0.5 has a
// vector part of length 0.7071 and a half angle of 0.7854, so y comes out as 2 * 0.7854 / 0.5 =
// 3.1416. The sign of w is not looked at, so -q gives the opposite vector.
float4 GetMotionAngularVelocity(const MotionTransforms& record)
{
    if (record.m_DeltaTime == 0)
        return kMotionZero;
    const float4 q = NormalizePoseQuaternion(record.m_DeltaQ);
    const float4 v{q.x, q.y, q.z, 0};
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // No rotation means no axis, and the scale below divides by this length.
    if (length == 0)
        return kMotionZero;
    // asin(|v|) as atan(|v| / sqrt(1 - |v|^2)); a vector part of unit length is a half turn.
    const float cosine2 = 1.0f - length * length;
    // Rounding can push the length slightly past 1; the test keeps a zero or negative value out of
    // the square root and the division.
    const float halfAngle = cosine2 > 0 ? fastmath::Atan(length / std::sqrt(cosine2)) : fastmath::kHalfPi;
    const float scale = 2.0f * halfAngle / length / record.m_DeltaTime;
    return v * scale;
}
void CopyMotionOutputTransforms(const MotionOutput& source, MotionOutput& destination, const HumanPoseMask* mask)
{
    // A null mask is passed on as "not given" with no bits, which limits the copy to the root
    // part.
    CopyMotionTransforms(source.m_MotionTransforms, destination.m_MotionTransforms, mask != nullptr, mask != nullptr ? MotionMaskBits(*mask) : 0);
}

void CopyMotionOutputHumanPoses(const MotionOutput& source, MotionOutput& destination, const HumanPoseMask& mask)
{
    // Either output may have been created without this pose; a pair is copied only when both sides
    // have it.
    if (source.m_HumanPose != nullptr && destination.m_HumanPose != nullptr)
        CopyHumanPoseMasked(*destination.m_HumanPose, *source.m_HumanPose, mask);
    if (source.m_SecondHumanPose != nullptr && destination.m_SecondHumanPose != nullptr)
        CopyHumanPoseMasked(*destination.m_SecondHumanPose, *source.m_SecondHumanPose, mask);
}

void CopyMotionOutput(const MotionOutput& source, MotionOutput& destination, const HumanPoseMask* mask)
{
    // The source's mask picks which values are copied, so entries it leaves out keep the
    // destination's value.
    if (source.m_Values != nullptr && destination.m_Values != nullptr && source.m_Mask != nullptr)
        CopyValueArray(*source.m_Values, *destination.m_Values, *source.m_Mask);
    if (source.m_Mask != nullptr && destination.m_Mask != nullptr)
        CopyValueMask(*source.m_Mask, *destination.m_Mask);
    CopyMotionOutputTransforms(source, destination, mask);
    // Without a human mask the destination's poses stay untouched, even if both outputs have them.
    if (mask != nullptr)
        CopyMotionOutputHumanPoses(source, destination, *mask);
}

void ResetMotionOutputTransforms(MotionOutput& output)
{
    // Uses the full init, so the gravity and horizontal weights return to their defaults too.
    // Values, mask and poses are not touched.
    InitMotionTransforms(output.m_MotionTransforms);
    output.m_Flag = false;
}

void ClearMotionOutputHumanPoses(MotionOutput& output)
{
    if (output.m_HumanPose != nullptr)
        ClearHumanPose(*output.m_HumanPose);
    if (output.m_SecondHumanPose != nullptr)
        ClearHumanPose(*output.m_SecondHumanPose);
}
} // namespace kolvex
