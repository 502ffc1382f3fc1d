/*
 * Checks the arithmetic on root and foot motion records: velocities, weighted sums, pairwise
 * blends, resets and copies between whole outputs. Small hand-made records go in, with numbers
 * chosen so that the expected results can be worked out on paper. Several cases start from marker
 * values, so a function that writes to a part the mask leaves out is noticed. The last case
 * allocates complete outputs and follows values, transforms and poses through a copy with and
 * without a mask.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
// Expects a unit axis; the quaternion is built from half the angle.
float4 TurnAbout(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return {x * s, y * s, z * s, std::cos(radians * 0.5f)};
}

// The left angular speed is twice the linear one, so mixing up the two fields shows. The right
// angular speed is left at its default.
MotionTransforms MovingFeet(float leftSpeed, float rightSpeed)
{
    MotionTransforms record;
    record.m_DeltaT = {1, 0, 2, 0};
    record.m_DeltaQ = TurnAbout(0, 1, 0, 0.5f);
    record.m_GravityWeight = 1;
    record.m_LeftFootX.t = {3, 0, 0, 0};
    record.m_RightFootX.t = {-3, 0, 0, 0};
    record.m_LeftFootSpeed = leftSpeed;
    record.m_RightFootSpeed = rightSpeed;
    record.m_LeftFootAngularSpeed = leftSpeed * 2;
    record.m_HorizontalWeight = 1;
    return record;
}

constexpr uint64_t kRootAndFeet = kMotionRootMaskBit | kMotionLeftFootMaskBit | kMotionRightFootMaskBit;
} // namespace

TEST(MotionTransformsArithmetic, Velocities)
{
    MotionTransforms record;
    // A quarter turn in half a unit of time, which makes pi radians per unit. The step of 0.5 also
    // doubles the translation without rounding, so that check can be exact.
    record.m_DeltaQ = TurnAbout(0, 1, 0, 3.14159265f * 0.5f);
    record.m_DeltaT = {1, 2, 3, 0};
    record.m_DeltaTime = 0.5f;
    const float4 angular = GetMotionAngularVelocity(record);
    EXPECT_NEAR(angular.x, 0.0f, 1e-6f);
    EXPECT_NEAR(angular.y, 3.14159265f, 1e-5f);
    EXPECT_NEAR(angular.z, 0.0f, 1e-6f);
    const float4 linear = GetMotionVelocity(record);
    EXPECT_EQ(linear, (float4{2, 4, 6, 0}));

    // A delta rotation with negative w keeps the axis of its vector part.
    record.m_DeltaQ = record.m_DeltaQ * -1.0f;
    // The rotation is the same as before, yet the result is reversed, because the function reads
    // the vector part without first making w positive.
    EXPECT_NEAR(GetMotionAngularVelocity(record).y, -3.14159265f, 1e-5f);

    record.m_DeltaTime = 0;
    EXPECT_EQ(GetMotionVelocity(record), (float4{0, 0, 0, 0}));
    EXPECT_EQ(GetMotionAngularVelocity(record), (float4{0, 0, 0, 0}));
}

TEST(MotionTransformsArithmetic, AccumulateNormalizeAndBlend)
{
    const MotionTransforms a = MovingFeet(1, 4);
    const MotionTransforms b = MovingFeet(3, 2);

    // Two children at 0.25 each: half identity, half the children's rotation.
    MotionTransforms sum;
    ClearMotionTransformsForBlend(sum, true);
    AddMotionTransforms(sum, a, true, kRootAndFeet, 0.25f);
    AddMotionTransforms(sum, b, true, kRootAndFeet, 0.25f);
    // The sum passed in is 0.25 + 0.25, so half of the rotation is filled with identity.
    NormalizeMotionTransforms(sum, true, kRootAndFeet, 0.5f);
    // Both records turn by the same quaternion, so their sum is that quaternion times 0.5.
    const float4 expected = NormalizePoseQuaternion(a.m_DeltaQ * 0.5f + float4{0, 0, 0, 0.5f});
    EXPECT_NEAR(sum.m_DeltaQ.y, expected.y, 1e-6f);
    EXPECT_NEAR(sum.m_DeltaQ.w, expected.w, 1e-6f);
    // The translation is not divided by the weight sum: 1 * 0.25 twice stays 0.5. The two weights
    // below are divided, so 0.5 / 0.5 gives back 1.
    EXPECT_FLOAT_EQ(sum.m_DeltaT.x, 0.5f);
    EXPECT_FLOAT_EQ(sum.m_GravityWeight, 1.0f);
    EXPECT_FLOAT_EQ(sum.m_HorizontalWeight, 1.0f);
    // Foot speeds take the larger value, unweighted.
    EXPECT_EQ(sum.m_LeftFootSpeed, 3.0f);
    EXPECT_EQ(sum.m_RightFootSpeed, 4.0f);
    // The left angular speeds are 2 and 6, twice the linear 1 and 3.
    EXPECT_EQ(sum.m_LeftFootAngularSpeed, 6.0f);

    // q and -q add like q twice.
    MotionTransforms negated = a;
    negated.m_DeltaQ = a.m_DeltaQ * -1.0f;
    MotionTransforms twice;
    ClearMotionTransformsForBlend(twice, false);
    AddMotionTransforms(twice, a, false, 0, 0.5f);
    AddMotionTransforms(twice, a, false, 0, 0.5f);
    MotionTransforms mixed;
    ClearMotionTransformsForBlend(mixed, false);
    AddMotionTransforms(mixed, a, false, 0, 0.5f);
    AddMotionTransforms(mixed, negated, false, 0, 0.5f);
    // Exact equality holds because changing the sign of a float does not round.
    EXPECT_EQ(mixed.m_DeltaQ, twice.m_DeltaQ);

    // Blend: t 1 copies, t 0.5 between equal records changes nothing, speeds the larger.
    MotionTransforms blended = a;
    BlendMotionTransforms(blended, a, true, kRootAndFeet, 0.5f);
    EXPECT_NEAR(blended.m_DeltaQ.y, a.m_DeltaQ.y, 1e-6f);
    EXPECT_EQ(blended.m_DeltaT, a.m_DeltaT);
    BlendMotionTransforms(blended, b, true, kRootAndFeet, 0.5f);
    // The records differ the other way round for each foot, 1 against 3 on the left and 4 against
    // 2 on the right, so always picking the source or always the destination would fail.
    EXPECT_EQ(blended.m_LeftFootSpeed, 3.0f);
    EXPECT_EQ(blended.m_RightFootSpeed, 4.0f);
    MotionTransforms copied;
    // NaN is not less than 1, so it must act like t = 1 and copy the source instead of filling the
    // record with NaN.
    BlendMotionTransforms(copied, b, true, kRootAndFeet, std::nanf(""));
    EXPECT_EQ(copied.m_LeftFootSpeed, 3.0f);
    EXPECT_EQ(copied.m_DeltaQ, b.m_DeltaQ);
}

TEST(MotionTransformsArithmetic, WithoutMaskFeetAndHorizontalWeightStay)
{
    const MotionTransforms source = MovingFeet(5, 6);
    MotionTransforms destination;
    // Marker values that differ from the source's 1 and {3, 0, 0}, so an unwanted write to these
    // fields is seen.
    destination.m_HorizontalWeight = 0.25f;
    destination.m_LeftFootX.t = {7, 7, 7, 0};

    auto expectFeetKept = [](const MotionTransforms& r) {
        EXPECT_EQ(r.m_HorizontalWeight, 0.25f);
        EXPECT_EQ(r.m_LeftFootX.t, (float4{7, 7, 7, 0}));
        EXPECT_EQ(r.m_LeftFootSpeed, 0.0f);
        EXPECT_EQ(r.m_RightFootSpeed, 0.0f);
    };
    MotionTransforms r = destination;
    CopyMotionTransforms(source, r, false, 0);
    EXPECT_EQ(r.m_DeltaT, source.m_DeltaT);
    expectFeetKept(r);
    r = destination;
    AddMotionTransforms(r, source, false, 0, 1.0f);
    expectFeetKept(r);
    // With a weight sum of 2, a wrongly included horizontal weight would drop from 0.25 to 0.125.
    NormalizeMotionTransforms(r, false, 0, 2.0f);
    expectFeetKept(r);
    r = destination;
    BlendMotionTransforms(r, source, false, 0, 0.5f);
    expectFeetKept(r);
    r = destination;
    // Passing false for humanoid is what protects the feet here, since clearing takes no mask.
    ClearMotionTransformsForBlend(r, false);
    expectFeetKept(r);

    // With a mask of only the left foot: root untouched, left foot copied, weight always.
    r = destination;
    CopyMotionTransforms(source, r, true, kMotionLeftFootMaskBit);
    EXPECT_EQ(r.m_DeltaT, destination.m_DeltaT);
    EXPECT_EQ(r.m_LeftFootSpeed, 5.0f);
    EXPECT_EQ(r.m_RightFootSpeed, 0.0f);
    EXPECT_EQ(r.m_HorizontalWeight, 1.0f);
}

TEST(MotionTransformsArithmetic, ResetKeepsWeightsAndBlendWithNoInputIsIdentity)
{
    MotionTransforms record = MovingFeet(1, 1);
    // The two weights get different values, so a reset that swapped them or fell back to the
    // defaults would fail.
    record.m_GravityWeight = 0.5f;
    record.m_HorizontalWeight = 0.75f;
    ResetMotionTransforms(record);
    EXPECT_EQ(record.m_GravityWeight, 0.5f);
    EXPECT_EQ(record.m_HorizontalWeight, 0.75f);
    EXPECT_EQ(record.m_DeltaQ, kIdentityQuaternion);
    EXPECT_EQ(record.m_LeftFootSpeed, 0.0f);
    // Unlike the reset, init does not carry the weights over.
    InitMotionTransforms(record);
    EXPECT_EQ(record.m_GravityWeight, 0.0f);

    // An accumulator with nothing added finishes at identity, never NaN.
    ClearMotionTransformsForBlend(record, true);
    // A weight sum of 1 means no identity is filled in, so the all-zero quaternion reaches
    // NormalizePoseQuaternion as it is and must come back as identity.
    NormalizeMotionTransforms(record, true, kRootAndFeet, 1.0f);
    EXPECT_EQ(record.m_DeltaQ, kIdentityQuaternion);
    EXPECT_EQ(record.m_LeftFootX.q, kIdentityQuaternion);
}

TEST(MotionOutputCopies, PosesOnlyUnderAMask)
{
    ChainedAllocator memory;
    const ValueArrayCounts counts{{0, 0, 0, 1, 0}};
    MotionOutput* source = CreateMotionOutput(counts, true, 0, memory);
    // The destination gets just one human pose, so the copy also meets a pose that one side does
    // not have.
    MotionOutput* destination = CreateMotionOutput(counts, true, kMotionOutputSingleHumanPose, memory);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(destination, nullptr);
    source->m_Values->floats[0] = 3;
    // Without this bit the copy would pass over the float, since the source's mask decides which
    // values are taken.
    source->m_Mask->kinds[kValueFloat][0] = true;
    source->m_MotionTransforms = MovingFeet(2, 3);
    source->m_HumanPose->m_DoFArray[4] = 0.5f;
    source->m_Flag = true;

    // Without a mask: values, mask and the root part only; poses and feet stay.
    CopyMotionOutput(*source, *destination, nullptr);
    EXPECT_EQ(destination->m_Values->floats[0], 3.0f);
    EXPECT_TRUE(destination->m_Mask->kinds[kValueFloat][0]);
    EXPECT_EQ(destination->m_MotionTransforms.m_DeltaT, source->m_MotionTransforms.m_DeltaT);
    EXPECT_EQ(destination->m_MotionTransforms.m_LeftFootSpeed, 0.0f);
    // The source has 0.5 here and both outputs own a pose, so the zero shows that the missing mask
    // held the copy back.
    EXPECT_EQ(destination->m_HumanPose->m_DoFArray[4], 0.0f);

    const HumanPoseMask full = FullHumanPoseMask();
    CopyMotionOutput(*source, *destination, &full);
    EXPECT_EQ(destination->m_MotionTransforms.m_LeftFootSpeed, 2.0f);
    EXPECT_EQ(destination->m_HumanPose->m_DoFArray[4], 0.5f);
    // The second pose is still null: copying fills poses that exist and does not create them.
    EXPECT_EQ(destination->m_SecondHumanPose, nullptr);

    // Resets the transforms and the flag but not the poses, which is why they are cleared by a
    // separate call below.
    ResetMotionOutputTransforms(*source);
    EXPECT_FALSE(source->m_Flag);
    EXPECT_EQ(source->m_MotionTransforms.m_DeltaT, (float4{0, 0, 0, 0}));
    ClearMotionOutputHumanPoses(*source);
    EXPECT_EQ(source->m_HumanPose->m_DoFArray[4], 0.0f);
    // Each output goes back to the allocator it was created from, after the last check that reads
    // it.
    DestroyMotionOutput(destination, memory);
    DestroyMotionOutput(source, memory);
}
