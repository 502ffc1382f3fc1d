/*
 * Checks the whole-pose operations on one filled pose whose slots carry recognisable numbers, so
 * that a wrong index, side or sign changes a compared value. The first group covers masks, deltas,
 * copy options and the zero quaternion; the second covers weighted mixing, layers and mirroring.
 * Results reached by copying, swapping or negating are compared exactly, while those that pass
 * through rotation products or normalisation get a tolerance. Mixing follows a fixed order in each
 * test: clear, accumulate, finish with the total weight.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Evaluation/HumanPose.h"

using namespace kolvex;

namespace
{
// The axis must have unit length, because it is scaled by the sine of the half angle and not
// normalised. A turn of 0.7 about y gives y = sin 0.35, about 0.343, and w = cos 0.35, about
// 0.939.
float4 AxisAngle(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return {x * s, y * s, z * s, std::cos(radians * 0.5f)};
}

// A pose where every member differs from its neighbours, so a swapped or skipped slot shows.
HumanPose DistinctPose()
{
    HumanPose pose;
    pose.m_RootX = {{1, 2, 3, 0}, AxisAngle(0, 1, 0, 0.7f), {1, 1, 1, 1}};
    pose.m_LookAtPosition = {4, 5, 6, 0};
    pose.m_LookAtWeight = {0.1f, 0.2f, 0.3f, 0.4f};
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        HumanGoal& goal = pose.m_GoalArray[g];
        goal.m_X = {{float(g) + 0.5f, -float(g), 2.0f * float(g), 0}, AxisAngle(1, 0, 0, 0.2f * float(g + 1)), {1, 1, 1, 1}};
        // Goal 0 gets weight 0, the same as a default pose, so the checks that weights were copied
        // read goals 1 to 3.
        goal.m_WeightT = 0.25f * float(g);
        goal.m_WeightR = 0.125f * float(g);
        goal.m_HintT = {float(g), 1, 2, 0};
        goal.m_HintWeightT = 0.5f;
    }
    for (int i = 0; i < kHumanDoFCount; ++i)
        pose.m_DoFArray[i] = 0.01f * float(i + 1);
    // Left finger values are positive and right ones negative, so exchanged hands show in the sign
    // as well as in the size.
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        pose.m_LeftHandPose.m_DoFArray[i] = 0.02f * float(i + 1);
        pose.m_RightHandPose.m_DoFArray[i] = -0.03f * float(i + 1);
    }
    for (int i = 0; i < kHumanTDoFCount; ++i)
        pose.m_TDoFArray[i] = {0.1f * float(i), 0.2f, -0.3f * float(i), 0.0f};
    return pose;
}

// Compares component by component, so q and -q count as different here even though they are the
// same rotation.
void ExpectNear4(float4 a, float4 b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
    EXPECT_NEAR(a.w, b.w, tolerance);
}

void ExpectSameRotation(float4 a, float4 b, float tolerance)
{
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, tolerance);
}
} // namespace

TEST(HumanPoseArithmetic, FullMaskWordsAndPartialMaskLeavesLookAtAndWeights)
{
    const HumanPoseMask full = FullHumanPoseMask();
    EXPECT_EQ(full.word[0], 0xFFFFFFFFu);
    EXPECT_EQ(full.word[1], 0xFFFFFFFFu);
    // 83 bits fill two words and leave 19 for the third, and 2^19 - 1 is 0x7FFFF. Bit 83 still
    // falls inside that third word, so testing it reads a clear bit and not past the array.
    EXPECT_EQ(full.word[2], 0x0007FFFFu);
    EXPECT_TRUE(full.Test(82));
    EXPECT_FALSE(full.Test(83));

    const HumanPose source = DistinctPose();
    HumanPose copied;
    // A full mask takes over the entire pose, including the look-at and goal weights that have no
    // bit of their own.
    CopyHumanPoseMasked(copied, source, full);
    EXPECT_EQ(copied.m_LookAtWeight, source.m_LookAtWeight);
    EXPECT_EQ(copied.m_GoalArray[3].m_WeightT, source.m_GoalArray[3].m_WeightT);

    HumanPoseMask partial = full;
    // Bit 82 is 62 + 20, the last translation slot. Clearing this one bit is enough to stop the
    // members without a bit from being copied.
    partial.Set(82, false);
    HumanPose destination;
    // The nines make a reset visible: a slot that was merely skipped would still hold them after
    // the copy.
    destination.m_TDoFArray[20] = {9, 9, 9, 9};
    CopyHumanPoseMasked(destination, source, partial);
    EXPECT_EQ(destination.m_LookAtPosition, (float4{0, 0, 0, 0}));
    EXPECT_EQ(destination.m_LookAtWeight, (float4{0, 0, 0, 0}));
    for (const HumanGoal& goal : destination.m_GoalArray)
    {
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_HintWeightT, 0.0f);
    }
    EXPECT_EQ(destination.m_TDoFArray[20], (float4{0, 0, 0, 0}));
    EXPECT_EQ(destination.m_TDoFArray[19], source.m_TDoFArray[19]);
    EXPECT_EQ(destination.m_GoalArray[2].m_X.t, source.m_GoalArray[2].m_X.t);
    EXPECT_EQ(destination.m_DoFArray[54], source.m_DoFArray[54]);

    // Cleared bits reset their parts to neutral values.
    HumanPoseMask none;
    // Muscle bits start at 1, so bit 1 stands for muscle 0. The destination still holds the values
    // of the previous copy, for example 0.02 in muscle 1, so the zeros below come from a reset and
    // not from a fresh pose.
    none.Set(1, true);
    CopyHumanPoseMasked(destination, source, none);
    EXPECT_EQ(destination.m_DoFArray[0], source.m_DoFArray[0]);
    EXPECT_EQ(destination.m_DoFArray[1], 0.0f);
    EXPECT_EQ(destination.m_RootX.q, kIdentityQuaternion);
    EXPECT_EQ(destination.m_LeftHandPose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(destination.m_GoalArray[0].m_X.t, (float4{0, 0, 0, 0}));
}

TEST(HumanPoseArithmetic, SubtractAddScaleAndCopyOptions)
{
    const HumanPose pose = DistinctPose();
    HumanPose delta = pose;
    // The output is also the first input, which the operation has to allow. As delta began as a
    // copy of the pose, its weights must still equal the pose's afterwards.
    SubtractHumanPose(delta, delta, pose);
    ExpectNear4(delta.m_RootX.t, {0, 0, 0, 0}, 1e-6f);
    ExpectSameRotation(delta.m_RootX.q, kIdentityQuaternion, 1e-6f);
    for (const HumanGoal& goal : delta.m_GoalArray)
    {
        ExpectNear4(goal.m_X.t, {0, 0, 0, 0}, 1e-6f);
        ExpectSameRotation(goal.m_X.q, kIdentityQuaternion, 1e-6f);
        EXPECT_EQ(goal.m_X.s, (float4{1, 1, 1, 1}));
    }
    // A finite value minus itself is exactly zero, so no tolerance is needed here, unlike the
    // transforms above that go through a rotation.
    for (float v : delta.m_DoFArray)
        EXPECT_EQ(v, 0.0f);
    for (float v : delta.m_RightHandPose.m_DoFArray)
        EXPECT_EQ(v, 0.0f);
    for (float4 v : delta.m_TDoFArray)
        EXPECT_EQ(v, (float4{0, 0, 0, 0}));
    // Weights and look-at of the output are not written.
    EXPECT_EQ(delta.m_GoalArray[2].m_WeightT, pose.m_GoalArray[2].m_WeightT);

    // A delta from b to a added to b gives a back.
    HumanPose other = DistinctPose();
    other.m_RootX = {{-4, 0, 1, 0}, AxisAngle(0, 0, 1, -0.4f), {1, 1, 1, 1}};
    // Muscle 5 is 0.06 in the pose and 0.9 here, so the delta holds -0.84, and adding it to 0.9
    // must lead back to 0.06.
    other.m_DoFArray[5] = 0.9f;
    HumanPose back;
    SubtractHumanPose(delta, pose, other);
    AddHumanPose(back, other, delta);
    ExpectNear4(back.m_RootX.t, pose.m_RootX.t, 1e-5f);
    ExpectSameRotation(back.m_RootX.q, pose.m_RootX.q, 1e-5f);
    EXPECT_NEAR(back.m_DoFArray[5], pose.m_DoFArray[5], 1e-6f);

    // Scaling by 0 leaves identities up to sign and zero values.
    HumanPose scaled;
    ScaleHumanPose(scaled, delta, 0.0f);
    ExpectSameRotation(scaled.m_RootX.q, kIdentityQuaternion, 1e-6f);
    EXPECT_EQ(scaled.m_RootX.t, (float4{0, 0, 0, 0}));
    EXPECT_EQ(scaled.m_DoFArray[5], 0.0f);

    // Option bit 0 keeps the destination's root, look-at and goals.
    HumanPose kept;
    // The destination is a default pose, so the kept root, look-at and goal weights read as zeros,
    // while muscles, fingers and translations arrive from the source.
    CopyHumanPose(kept, pose, kCopyHumanPoseKeepRootAndGoals);
    EXPECT_EQ(kept.m_RootX.t, (float4{0, 0, 0, 0}));
    EXPECT_EQ(kept.m_LookAtWeight, (float4{0, 0, 0, 0}));
    EXPECT_EQ(kept.m_GoalArray[1].m_WeightT, 0.0f);
    EXPECT_EQ(kept.m_DoFArray[10], pose.m_DoFArray[10]);
    EXPECT_EQ(kept.m_LeftHandPose.m_DoFArray[3], pose.m_LeftHandPose.m_DoFArray[3]);
    EXPECT_EQ(kept.m_TDoFArray[7], pose.m_TDoFArray[7]);
    // Without the option the same destination also receives the parts that were held back above.
    CopyHumanPose(kept, pose, 0);
    EXPECT_EQ(kept.m_GoalArray[1].m_WeightT, pose.m_GoalArray[1].m_WeightT);
    EXPECT_EQ(kept.m_LookAtWeight, pose.m_LookAtWeight);
}

TEST(HumanPoseArithmetic, ZeroQuaternionNormalisesToIdentity)
{
    EXPECT_EQ(NormalizePoseQuaternion({0, 0, 0, 0}), kIdentityQuaternion);
    // The squared length is about 1e-32, below the 1e-30 limit, so a tiny quaternion is treated
    // like a zero one.
    EXPECT_EQ(NormalizePoseQuaternion({1e-16f, 0, 0, 0}), kIdentityQuaternion);
    // Normalising keeps the sign: w = -3 becomes -1 and is not turned to the positive side.
    ExpectNear4(NormalizePoseQuaternion({0, 0, 0, -3}), {0, 0, 0, -1}, 1e-6f);

    // A blend that received no input finishes with identities, not NaN.
    HumanPose accumulator;
    ClearHumanPoseForBlend(accumulator);
    // A total of 1 adds no identity share, so the summed quaternions are still zero and only the
    // length check in the normalisation keeps them from becoming NaN.
    FinishHumanPoseBlend(accumulator, 1.0f);
    EXPECT_EQ(accumulator.m_RootX.q, kIdentityQuaternion);
    EXPECT_EQ(accumulator.m_GoalArray[3].m_X.q, kIdentityQuaternion);
}

TEST(HumanPoseBlending, WeightedMix)
{
    const HumanPose input = DistinctPose();
    const float4 q = input.m_RootX.q;

    HumanPose mix;
    ClearHumanPoseForBlend(mix);
    AccumulateHumanPose(mix, input, 1.0f);
    FinishHumanPoseBlend(mix, 1.0f);
    ExpectNear4(mix.m_RootX.q, q, 1e-6f);
    EXPECT_EQ(mix.m_DoFArray[12], input.m_DoFArray[12]);

    ClearHumanPoseForBlend(mix);
    AccumulateHumanPose(mix, input, 0.5f);
    FinishHumanPoseBlend(mix, 0.5f);
    // The missing weight of 0.5 goes to the identity, that is, onto w, before normalising. The
    // root's 0.7 turn therefore ends at 0.35 radians.
    const float4 half = q * 0.5f + float4{0, 0, 0, 0.5f};
    const float length = std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z + half.w * half.w);
    ExpectNear4(mix.m_RootX.q, half * (1.0f / length), 1e-6f);
    // Translations are not divided by the total weight, so half the weight gives half the way from
    // the origin: (1, 2, 3) becomes (0.5, 1, 1.5).
    ExpectNear4(mix.m_RootX.t, input.m_RootX.t * 0.5f, 1e-6f);
    ExpectNear4(mix.m_GoalArray[3].m_X.t, input.m_GoalArray[3].m_X.t * 0.5f, 1e-6f);

    // q and -q accumulate like q twice.
    HumanPose negated = input;
    // The same rotation with the opposite sign. Added without aligning signs, the two halves would
    // cancel to zero and finish as the identity.
    negated.m_RootX.q = q * -1.0f;
    HumanPose twice;
    ClearHumanPoseForBlend(twice);
    AccumulateHumanPose(twice, input, 0.5f);
    AccumulateHumanPose(twice, input, 0.5f);
    FinishHumanPoseBlend(twice, 1.0f);
    ClearHumanPoseForBlend(mix);
    AccumulateHumanPose(mix, input, 0.5f);
    AccumulateHumanPose(mix, negated, 0.5f);
    FinishHumanPoseBlend(mix, 1.0f);
    ExpectNear4(mix.m_RootX.q, twice.m_RootX.q, 1e-6f);

    // The missing weight's identity share: nothing above a total of 1, all of it at 0.
    const struct
    {
        float total;
        float addedW;
    } finishes[] = {{1.5f, 0.0f}, {0.0f, 1.0f}, {0.25f, 0.75f}};
    for (const auto& c : finishes)
    {
        HumanPose raw;
        ClearHumanPoseForBlend(raw);
        // The length is deliberately not 1, so the added w can be read from the result. With a
        // total of 0.25, w is 0.75 / sqrt(0.25 + 0.5625), about 0.832.
        raw.m_RootX.q = {0, 0, 0.5f, 0};
        FinishHumanPoseBlend(raw, c.total);
        const float expectedLength = std::sqrt(0.25f + c.addedW * c.addedW);
        EXPECT_NEAR(raw.m_RootX.q.w, c.addedW / expectedLength, 1e-6f) << c.total;
    }
}

TEST(HumanPoseBlending, LayerBlendAndAdditive)
{
    const HumanPose source = DistinctPose();
    HumanPose base;
    base.m_RootX.q = AxisAngle(0, 1, 0, -0.3f);
    base.m_DoFArray[3] = -1.0f;

    // No weight or an empty mask change nothing; weight 1 copies exactly.
    const struct
    {
        // The cases are zero weight, a negative weight, which must act like zero and not
        // extrapolate, and an empty mask with a real weight.
        HumanPoseMask mask;
        float weight;
    } unchanged[] = {{FullHumanPoseMask(), 0.0f}, {FullHumanPoseMask(), -1.0f}, {HumanPoseMask(), 0.7f}};
    for (const auto& c : unchanged)
    {
        HumanPose d = base;
        BlendHumanPose(d, source, c.mask, c.weight);
        EXPECT_EQ(d.m_RootX.q, base.m_RootX.q);
        EXPECT_EQ(d.m_DoFArray[3], base.m_DoFArray[3]);
        AddHumanPoseLayer(d, source, c.mask, c.weight);
        EXPECT_EQ(d.m_RootX.q, base.m_RootX.q);
        EXPECT_EQ(d.m_DoFArray[3], base.m_DoFArray[3]);
    }
    HumanPose copied = base;
    // The exact comparisons below require weight 1 to take the source values as they are, without
    // rounding from a mix or a normalisation.
    BlendHumanPose(copied, source, FullHumanPoseMask(), 1.0f);
    EXPECT_EQ(copied.m_RootX.q, source.m_RootX.q);
    EXPECT_EQ(copied.m_GoalArray[2].m_X.q, source.m_GoalArray[2].m_X.q);
    EXPECT_EQ(copied.m_TDoFArray[4], source.m_TDoFArray[4]);

    HumanPose halfway = base;
    BlendHumanPose(halfway, source, FullHumanPoseMask(), 0.5f);
    // Muscle 3 goes from -1 toward 0.04, so halfway is -0.5 + 0.02 = -0.48.
    EXPECT_FLOAT_EQ(halfway.m_DoFArray[3], 0.5f * -1.0f + 0.5f * source.m_DoFArray[3]);
    ExpectNear4(halfway.m_RootX.t, source.m_RootX.t * 0.5f, 1e-6f);

    // An identity delta adds nothing; a delta at weight 1 composes onto the root.
    HumanPose identityDelta;
    HumanPose added = base;
    AddHumanPoseLayer(added, identityDelta, FullHumanPoseMask(), 1.0f);
    ExpectNear4(added.m_RootX.q, base.m_RootX.q, 1e-7f);
    EXPECT_EQ(added.m_DoFArray[3], base.m_DoFArray[3]);
    HumanPose turn;
    turn.m_RootX = {{1, 0, 0, 0}, AxisAngle(0, 1, 0, 0.3f), {1, 1, 1, 1}};
    // The root starts at a turn of -0.3 about y and the delta turns it by +0.3, which cancels to
    // the identity.
    AddHumanPoseLayer(added, turn, FullHumanPoseMask(), 1.0f);
    ExpectSameRotation(added.m_RootX.q, kIdentityQuaternion, 1e-6f);
    // The delta's translation is read in the frame of the root before the turn, so it must be
    // rotated by the base rotation, not added as it stands.
    const float4 moved = QuatRotate(base.m_RootX.q, {1, 0, 0, 0});
    ExpectNear4(added.m_RootX.t, moved, 1e-6f);

    HumanPose reset = source;
    HumanPoseMask rootOnly;
    rootOnly.Set(kHumanPoseMaskRootBit, true);
    // Only the root bit is set, so goals, muscles and fingers go to neutral in place. The look-at
    // has no bit and survives.
    ResetUnmaskedHumanPose(reset, rootOnly);
    EXPECT_EQ(reset.m_RootX.t, source.m_RootX.t);
    EXPECT_EQ(reset.m_GoalArray[1].m_X.t, (float4{0, 0, 0, 0}));
    EXPECT_EQ(reset.m_DoFArray[0], 0.0f);
    EXPECT_EQ(reset.m_RightHandPose.m_DoFArray[0], 0.0f);
    EXPECT_EQ(reset.m_LookAtWeight, source.m_LookAtWeight);
}

TEST(HumanPoseBlending, MirrorSwapsSidesAndTwiceRestores)
{
    const HumanPose pose = DistinctPose();
    HumanPose mirrored = pose;
    MirrorHumanPose(mirrored);
    // Muscles on the body's centre line have no partner. Some change sign, such as 1 and 18, and
    // others keep their value, such as 17.
    EXPECT_EQ(mirrored.m_DoFArray[1], -pose.m_DoFArray[1]);
    EXPECT_EQ(mirrored.m_DoFArray[17], pose.m_DoFArray[17]);
    EXPECT_EQ(mirrored.m_DoFArray[18], -pose.m_DoFArray[18]);
    EXPECT_EQ(mirrored.m_DoFArray[37], pose.m_DoFArray[46]);
    EXPECT_EQ(mirrored.m_DoFArray[21], pose.m_DoFArray[29]);
    EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[2], pose.m_RightHandPose.m_DoFArray[2]);
    EXPECT_EQ(mirrored.m_TDoFArray[13].x, -pose.m_TDoFArray[17].x);
    EXPECT_EQ(mirrored.m_TDoFArray[5].z, pose.m_TDoFArray[9].z);
    // Goals 0 and 1 exchange transforms and x changes sign, so goal 0 gets -1.5. The weights do
    // not travel with them: each stays at its own index.
    EXPECT_EQ(mirrored.m_GoalArray[0].m_X.t.x, -pose.m_GoalArray[1].m_X.t.x);
    EXPECT_EQ(mirrored.m_GoalArray[0].m_WeightT, pose.m_GoalArray[0].m_WeightT);
    EXPECT_EQ(mirrored.m_RootX.t.x, -pose.m_RootX.t.x);
    EXPECT_EQ(mirrored.m_LookAtPosition, pose.m_LookAtPosition);

    MirrorHumanPose(mirrored);
    for (int i = 0; i < kHumanDoFCount; ++i)
        EXPECT_EQ(mirrored.m_DoFArray[i], pose.m_DoFArray[i]) << i;
    for (int i = 0; i < kHandDoFCount; ++i)
        EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[i], pose.m_LeftHandPose.m_DoFArray[i]);
    for (int i = 0; i < kHumanTDoFCount; ++i)
        EXPECT_EQ(mirrored.m_TDoFArray[i], pose.m_TDoFArray[i]) << i;
    EXPECT_EQ(mirrored.m_RootX.t, pose.m_RootX.t);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        EXPECT_EQ(mirrored.m_GoalArray[g].m_X.t, pose.m_GoalArray[g].m_X.t) << g;
        // Goal rotations are multiplied and normalised in each pass, so the round trip is exact
        // only up to rounding, unlike the swapped values above.
        ExpectSameRotation(mirrored.m_GoalArray[g].m_X.q, pose.m_GoalArray[g].m_X.q, 1e-6f);
    }
}

TEST(HumanPoseBlending, MirrorTurnsEachGoalHalfAboutItsOwnAxis)
{
    HumanPose pose = DistinctPose();
    // This quaternion has a squared length of 0.95, so the result is right only if the mirror also
    // normalises.
    pose.m_GoalArray[0].m_X.q = {0.1f, 0.2f, 0.3f, 0.9f};
    pose.m_GoalArray[1].m_X.q = {0, 0, 0, 0}; // a zero rotation mirrors to the identity
    pose.m_GoalArray[2].m_X.q = {-0.5f, 0.5f, 0.1f, 0.7f};
    pose.m_GoalArray[3].m_X.q = {0.3f, -0.2f, 0.6f, 0.1f};
    pose.m_GoalArray[3].m_X.s = {2, 3, 4, 1};
    HumanPose mirrored = pose;
    MirrorHumanPose(mirrored);
    for (int g = 0; g < kHumanGoalCount; ++g)
    {
        // Flipping the lowest bit pairs the goals: 0 with 1 and 2 with 3.
        const xform& source = pose.m_GoalArray[g ^ 1].m_X;
        // Goals 0 and 1 get their extra half turn about y, goals 2 and 3 about z. It is multiplied
        // on the right below, so it acts in the goal's own frame.
        const float4 halfTurn = g < 2 ? float4{0, 1, 0, 0} : float4{0, 0, 1, 0};
        // Reflecting a rotation across the plane x = 0 keeps x and w and negates y and z: (0.1,
        // 0.2, 0.3, 0.9) becomes (0.1, -0.2, -0.3, 0.9).
        const float4 reflected = source.q * float4{1, -1, -1, 1};
        const float4 expected = NormalizePoseQuaternion(QuatMultiply(reflected, halfTurn));
        const xform& x = mirrored.m_GoalArray[g].m_X;
        // Goal 0 receives the zero rotation of goal 1 and must end as the plain identity, not as
        // the half turn alone.
        const float4 wanted = g == 0 ? kIdentityQuaternion : expected;
        EXPECT_NEAR(x.q.x, wanted.x, 1e-6f) << g;
        EXPECT_NEAR(x.q.y, wanted.y, 1e-6f) << g;
        EXPECT_NEAR(x.q.z, wanted.z, 1e-6f) << g;
        EXPECT_NEAR(x.q.w, wanted.w, 1e-6f) << g;
        EXPECT_EQ(x.t, (source.t * float4{-1, 1, 1, 0})) << g;
        EXPECT_EQ(x.s, source.s) << g;
    }
}

TEST(HumanPoseBlending, MirrorMovesEveryValueToTheOtherSide)
{
    const HumanPose pose = DistinctPose();
    HumanPose mirrored = pose;
    MirrorHumanPose(mirrored);
    // Where each muscle and translation slot comes from: legs 21-28 and 29-36, arms 37-45
    // and 46-54, translation slots 5-8 and 9-12, 13-16 and 17-20 change places.
    auto muscleSource = [](int i) { return i < 21 ? i : i < 29 ? i + 8 : i < 37 ? i - 8 : i < 46 ? i + 9 : i - 9; };
    // Applying either mapping twice gives the index back, for example slot 13 to 17 to 13, which
    // is what lets two mirrors restore a pose.
    auto slotSource = [](int i) { return i < 5 ? i : i < 9 ? i + 4 : i < 13 ? i - 4 : i < 17 ? i + 4 : i - 4; };
    // Only sizes are compared over the full range, because some centre muscles change sign; the
    // next loop checks the limb muscles from 21 on with their sign.
    for (int i = 0; i < kHumanDoFCount; ++i)
        EXPECT_EQ(std::fabs(mirrored.m_DoFArray[i]), std::fabs(pose.m_DoFArray[muscleSource(i)])) << i;
    for (int i = 21; i < kHumanDoFCount; ++i)
        EXPECT_EQ(mirrored.m_DoFArray[i], pose.m_DoFArray[muscleSource(i)]) << i;
    for (int i = 0; i < kHumanTDoFCount; ++i)
        EXPECT_EQ(mirrored.m_TDoFArray[i], (pose.m_TDoFArray[slotSource(i)] * float4{-1, 1, 1, 0})) << i;
    // Fingers change hands without a sign change, and both directions are checked so that a
    // one-way copy would fail.
    for (int i = 0; i < kHandDoFCount; ++i)
    {
        EXPECT_EQ(mirrored.m_LeftHandPose.m_DoFArray[i], pose.m_RightHandPose.m_DoFArray[i]) << i;
        EXPECT_EQ(mirrored.m_RightHandPose.m_DoFArray[i], pose.m_LeftHandPose.m_DoFArray[i]) << i;
    }
}
