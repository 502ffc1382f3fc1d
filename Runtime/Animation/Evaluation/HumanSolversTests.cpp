/*
 * Exercises the retargeting, limb IK, look-at and twist solvers on a T-pose human built in code,
 * without asset files. Each case that needs a skeleton builds its own rig, edits local transforms,
 * recomposes the globals and then calls one solver, which changes the poses in place. Results are
 * checked as distances between points and as gaps between rotations, mostly within a tolerance.
 * Local and global poses have to agree before a solver or a measurement reads the globals, so a
 * local edit is followed by a compose.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Animation/Evaluation/HumanBody.h"
#include "Runtime/Animation/Evaluation/HumanSolvers.h"
#include "Runtime/Animation/Evaluation/HumanTestSupport.h"
#include "Runtime/Animation/Evaluation/MuscleSpace.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"

using namespace kolvex;
using namespace kolvex::human;
using namespace kolvex::memory;

namespace
{
// Only x, y and z count, so a stray w in a translation does not affect the result.
float Distance(float4 a, float4 b)
{
    const float4 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The axis must have unit length, or the result is not a unit quaternion. The half angle goes in:
// 0.8 radians about z gives {0, 0, sin 0.4, cos 0.4}.
float4 TurnQuat(float x, float y, float z, float radians)
{
    const float s = std::sin(radians * 0.5f);
    return {x * s, y * s, z * s, std::cos(radians * 0.5f)};
}

// Zero for equal rotations, and also for q against -q because of the absolute value. For unit
// quaternions an angle r apart it is 1 - cos(r / 2), roughly r * r / 8, so a limit of 1e-6 still
// admits about 0.003 radians.
float RotationGap(float4 a, float4 b)
{
    return 1.0f - std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
}

// The T-pose human with the three poses the solvers work on.
struct SolverRig
{
    // Has to stay ahead of body: members are built in declaration order, and the body's
    // constructor already allocates from it.
    ChainedAllocator memory;
    TPoseHuman body;
    SkeletonPose* local;
    SkeletonPose* global;
    SkeletonPose* work;

    // Bit b of absent sets the index of bone b to -1; its node stays in the skeleton. The work
    // pose is only allocated here, as scratch space for the solvers.
    explicit SolverRig(uint32_t absent = 0) : body(memory, absent)
    {
        local = CreateSkeletonPose(*body.skeleton, memory);
        global = CreateSkeletonPose(*body.skeleton, memory);
        work = CreateSkeletonPose(*body.skeleton, memory);
        CopySkeletonPose(*body.referencePose, *local);
        Compose();
    }

    // Rebuilds every global from the locals. Call it after writing through Local, since Global
    // otherwise returns the placement from before the edit.
    void Compose() { SkeletonPoseLocalToGlobal(*body.skeleton, local->m_X.begin(), global->m_X.begin()); }
    // Gives -1 for an absent bone, so Local and Global may only be asked for bones the rig was
    // built with.
    int32_t N(int bone) const { return body.human->m_HumanBoneIndex[bone]; }
    xform& Local(int bone) { return local->m_X[N(bone)]; }
    const xform& Global(int bone) const { return global->m_X[N(bone)]; }
    // Bends the left elbow about its z axis so the arm is a triangle.
    void BendLeftElbow(float radians)
    {
        // Replaces the joint's rotation rather than adding to it. Both arm segments are 0.25 long,
        // so a bend of r puts the elbow 0.25 * sin(r / 2) off the line from shoulder to hand.
        Local(kLeftLowerArm).q = TurnQuat(0, 0, 1, radians);
        Compose();
    }
};
} // namespace

TEST(HumanRetarget, SubtreeMasses)
{
    // The array receives, for each bone visited, its own mass plus that of the bones below it,
    // while the return value is the sum for the starting bone. Starting at the hips therefore
    // gives the whole body.
    float values[kBoneCount] = {};
    EXPECT_FLOAT_EQ(ComputeHumanSubtreeMass(kHips, values), 82.5f);
    EXPECT_FLOAT_EQ(values[kSpine], 40.5f);
    EXPECT_FLOAT_EQ(values[kLeftUpperLeg], 15.0f);
    EXPECT_FLOAT_EQ(values[kLeftHand], 0.5f);
}

TEST(HumanRetarget, HipsPlaceTheCentreOfMassAtTheRoot)
{
    SolverRig rig;
    HumanPose pose;
    HumanPose work;
    // No second pose and an identity body transform: the hips alone have to carry the offset that
    // brings the centre of mass to the origin, because node 0 is expected to stay at identity.
    RetargetHumanPoseToSkeleton(*rig.body.human, pose, nullptr, xform(), work, *rig.local, *rig.global);
    EXPECT_EQ(rig.local->m_X[0].t, (float4{0, 0, 0, 0}));
    EXPECT_EQ(rig.local->m_X[0].q, kIdentityQuaternion);
    // The retarget's answer is read from the locals, and the body transform is measured on
    // globals, so they are composed in between.
    rig.Compose();
    const xform body = ComputeHumanBodyTransform(*rig.body.human, rig.global->m_X.begin());
    EXPECT_LT(Distance(body.t, {0, 0, 0, 0}), 1e-5f);

    // The root moved by the body transform: the centre of mass follows it.
    xform bodyX;
    bodyX.t = {1, 0, 2, 0};
    bodyX.q = TurnQuat(0, 1, 0, 0.5f);
    // A muscle away from zero changes the pose between the two calls, so hips kept from the first
    // call would not be enough to pass.
    pose.m_DoFArray[0] = 0.3f;
    RetargetHumanPoseToSkeleton(*rig.body.human, pose, nullptr, bodyX, work, *rig.local, *rig.global);
    rig.Compose();
    const xform moved = ComputeHumanBodyTransform(*rig.body.human, rig.global->m_X.begin());
    EXPECT_LT(Distance(moved.t, bodyX.t), 1e-5f);
    EXPECT_LT(RotationGap(moved.q, bodyX.q), 1e-5f);
}

TEST(HumanRetarget, ScaleGoalsAndTranslationOffsets)
{
    SolverRig rig;
    // The foot's length is the distance to its toe node at {0, -0.05, 0.1}, about 0.112.
    const float footLength = rig.body.skeleton->m_AxesArray[rig.N(kLeftFoot)].m_Length;
    HumanPose pose;
    pose.m_RootX.t = {0.5f, 1, 0, 0};
    pose.m_GoalArray[2].m_X.t = {1, 2, 3, 0};
    HumanPose work;

    // A foot goal at the origin ends one foot length back along its own x axis.
    RetargetHumanPoseToSkeleton(*rig.body.human, pose, nullptr, xform(), work, *rig.local, *rig.global);
    EXPECT_LT(Distance(work.m_GoalArray[0].m_X.t, {-footLength, 0, 0, 0}), 1e-6f);
    // The other goal checked, index 2, gets no such shift and passes through unchanged while the
    // scale has its initial value.
    EXPECT_EQ(work.m_GoalArray[2].m_X.t, pose.m_GoalArray[2].m_X.t);

    rig.body.human->m_Scale = 2;
    rig.body.human->m_HasTDoF = true;
    // Translation offsets are stored by slot, not by bone, so the slot is searched for. The loop
    // relies on the table listing kLeftUpperArm.
    int slot = 0;
    while (GetTDoFBone(slot) != kLeftUpperArm)
        ++slot;
    pose.m_TDoFArray[slot] = {0.01f, 0.02f, 0, 0};
    RetargetHumanPoseToSkeleton(*rig.body.human, pose, nullptr, xform(), work, *rig.local, *rig.global);
    // Scale 2 doubles the lengths in the work pose: root {0.5, 1, 0} becomes {1, 2, 0} and the
    // goal {1, 2, 3} becomes {2, 4, 6}. The input pose keeps its own values.
    EXPECT_EQ(work.m_RootX.t, (float4{1, 2, 0, 0}));
    EXPECT_EQ(work.m_GoalArray[2].m_X.t, (float4{2, 4, 6, 0}));
    const float4 reference = rig.body.referencePose->m_X[rig.N(kLeftUpperArm)].t;
    // The offset is added to the bone's reference translation, so that is subtracted first. The
    // stored {0.01, 0.02} then shows up scaled by 2 as {0.02, 0.04}.
    const float4 offset = rig.local->m_X[rig.N(kLeftUpperArm)].t - reference;
    EXPECT_NEAR(offset.x, 0.02f, 1e-6f);
    EXPECT_NEAR(offset.y, 0.04f, 1e-6f);
}

TEST(HumanRetarget, SecondPoseGivesTheBoneRotations)
{
    SolverRig rig;
    HumanPose pose;
    pose.m_GoalArray[3].m_X.t = {1, 0, 0, 0};
    HumanPose second;
    second.m_DoFArray[41] = 0.4f;
    second.m_GoalArray[3].m_X.t = {0, 0, 5, 0};
    HumanPose work;
    RetargetHumanPoseToSkeleton(*rig.body.human, pose, &second, xform(), work, *rig.local, *rig.global);
    // The 0.4 radians come from the second pose, as the first leaves this muscle at zero. A
    // quaternion holds the sine of the half angle, hence sin(0.2).
    EXPECT_NEAR(rig.Local(kLeftUpperArm).q.x, std::sin(0.2f), 1e-5f);
    EXPECT_EQ(work.m_GoalArray[3].m_X.t, (float4{0, 0, 5, 0}));
}

TEST(HumanIK, StretchGrowsTheLimbNearFullReach)
{
    // The ratio is the goal distance over the limb's reach, and the stretch limit is 0.05. Growth
    // starts at 1 - 0.05 and is complete at 1 + 0.05. The expected values fit a squared ramp: at
    // ratio 1.0, half way, it gives 0.05 * 0.5 * 0.5 = 0.0125. Ratio 2.0 shows that growth stops
    // at the limit.
    const struct
    {
        float ratio;
        float grow;
    } cases[] = {{0.9f, 1.0f}, {0.95f, 1.0f}, {1.0f, 1.0f + 0.05f * 0.25f}, {1.05f, 1.05f}, {2.0f, 1.05f}};
    for (const auto& c : cases)
    {
        SolverRig rig;
        // Thigh and shin are 0.45 each, and the leg hangs straight down, so a goal along -y lies
        // on its own line.
        const float reach = 0.9f;
        const float4 hip = rig.Global(kLeftUpperLeg).t;
        const float4 shin = rig.Local(kLeftLowerLeg).t;
        StretchLimb(rig.N(kLeftUpperLeg), rig.N(kLeftLowerLeg), rig.N(kLeftFoot), hip - float4{0, reach * c.ratio, 0, 0}, 0.05f, *rig.local, *rig.global);
        // Both segments grow by the same factor, which keeps the limb's proportions. At ratio 1.0
        // each goes from 0.45 to 0.455625.
        EXPECT_NEAR(rig.Local(kLeftLowerLeg).t.y, shin.y * c.grow, 1e-6f) << c.ratio;
        EXPECT_NEAR(rig.Local(kLeftFoot).t.y, -0.45f * c.grow, 1e-6f) << c.ratio;
    }
}

TEST(HumanIK, TwoBoneSolveReachesTheGoalByWeight)
{
    SolverRig rig;
    rig.BendLeftElbow(0.8f);
    const int32_t top = rig.N(kLeftUpperArm), middle = rig.N(kLeftLowerArm), end = rig.N(kLeftHand);
    const float4 shoulder = rig.Global(kLeftUpperArm).t;
    xform goal;
    // About 0.335 from the shoulder, well inside the arm's 0.5, so the goal can be reached by
    // bending alone.
    goal.t = shoulder + float4{-0.2f, -0.25f, 0.1f, 0};

    // The solver writes into the local pose, so the comparison needs a copy taken beforehand.
    const std::vector<xform> startLocal(rig.local->m_X.begin(), rig.local->m_X.end());
    SolveLimbTwoBone(*rig.body.skeleton, top, middle, end, goal, *rig.local, *rig.global, 0.0f);
    EXPECT_LT(RotationGap(rig.Local(kLeftUpperArm).q, startLocal[top].q), 1e-6f);
    EXPECT_LT(RotationGap(rig.Local(kLeftLowerArm).q, startLocal[middle].q), 1e-6f);

    // The same rig can be used again because the call at weight 0 left its rotations as they were.
    SolveLimbTwoBone(*rig.body.skeleton, top, middle, end, goal, *rig.local, *rig.global, 1.0f);
    EXPECT_LT(Distance(rig.Global(kLeftHand).t, goal.t), 1e-3f);
    // The globals the solve touched are current.
    std::vector<xform> composed(TPoseHuman::kNodeCount);
    // Composes the locals afresh into a separate array. Comparing with rig.Global directly after a
    // Compose would hide a solver that forgot to update the globals.
    SkeletonPoseLocalToGlobal(*rig.body.skeleton, rig.local->m_X.begin(), composed.data());
    EXPECT_LT(Distance(composed[end].t, rig.Global(kLeftHand).t), 1e-5f);

    // A fresh rig, as the first one already reaches the goal. The node indices carry over because
    // both skeletons are built the same way.
    SolverRig half;
    half.BendLeftElbow(0.8f);
    const float before = Distance(half.Global(kLeftHand).t, goal.t);
    SolveLimbTwoBone(*half.body.skeleton, top, middle, end, goal, *half.local, *half.global, 0.5f);
    const float after = Distance(half.Global(kLeftHand).t, goal.t);
    EXPECT_LT(after, before);
    // Half weight has to end nearer than the start but short of the goal, which rules out a solver
    // that treats the weight as on or off.
    EXPECT_GT(after, 1e-3f);
}

TEST(HumanIK, HintRampsFromFiveToTenPercentOfTheLimb)
{
    // Limb length 0.5: the hint starts acting above an elbow offset of 0.025 and acts fully from 0.05.
    const float4 hintDirection{0, 0, 1, 0};
    // The elbow offset is 0.25 * sin(bend / 2): about 0.006 for bend 0.05, below the ramp; 0.037
    // for 0.3, inside it; 0.074 for 0.6, beyond it.
    const struct
    {
        float bend;
        bool moves;
        bool full;
    } cases[] = {{0.05f, false, false}, {0.3f, true, false}, {0.6f, true, true}};
    for (const auto& c : cases)
    {
        SolverRig rig;
        rig.BendLeftElbow(c.bend);
        const float4 shoulder = rig.Global(kLeftUpperArm).t;
        const float4 hand = rig.Global(kLeftHand).t;
        const float4 elbow = rig.Global(kLeftLowerArm).t;
        // The bent arm lies in the xy plane, so a hint straight out along z asks for a swing about
        // the line from shoulder to hand.
        const float4 hint = elbow + hintDirection;
        const float4 topBefore = rig.Local(kLeftUpperArm).q;
        ApplyLimbHint(*rig.body.skeleton, rig.N(kLeftUpperArm), rig.N(kLeftLowerArm), rig.N(kLeftHand), hint, *rig.local, *rig.global, 1.0f, 0.05f);
        EXPECT_EQ(RotationGap(rig.Local(kLeftUpperArm).q, topBefore) > 1e-7f, c.moves) << c.bend;
        // The hand stays on the shoulder-hand line's end; a full hint swings the elbow toward +z.
        EXPECT_LT(Distance(rig.Global(kLeftHand).t, hand), 1e-4f);
        if (c.full)
        {
            // The elbow's offset from the shoulder-hand line now points at the hint's.
            const float4 n = (hand - shoulder) * (1.0f / Distance(hand, shoulder));
            // Takes away the part of p - shoulder that runs along n. This needs n to be of unit
            // length; what remains is the offset at right angles to the arm's line.
            auto offAxis = [&](float4 p) {
                const float4 d = p - shoulder;
                return d - n * (d.x * n.x + d.y * n.y + d.z * n.z);
            };
            const float4 h = offAxis(hint);
            const float4 e = offAxis(rig.Global(kLeftLowerArm).t);
            const float cosine = (h.x * e.x + h.y * e.y + h.z * e.z) / (Distance(h, {0, 0, 0, 0}) * Distance(e, {0, 0, 0, 0}));
            EXPECT_NEAR(cosine, 1.0f, 1e-5f);
        }
    }
}

TEST(HumanIK, LookAtWeightsAndRequiredBones)
{
    // LookAtBoneRotation at weight 1 turns the look point onto the target; at weight 0 it is the identity.
    xform bone;
    const float4 target{0, 0, 2, 0};
    // The aimed point is {0, -2, 0}: against the {0, 1, 0} direction passed in, at the target's
    // distance of 2. Full weight therefore makes a quarter turn about x.
    const float4 full = LookAtBoneRotation(bone, {0, 0, 0, 0}, kIdentityQuaternion, {0, 1, 0, 0}, target, 1.0f);
    const float4 looked = QuatRotate(full, {0, -2, 0, 0});
    EXPECT_LT(Distance(looked, target), 1e-5f);
    EXPECT_LT(RotationGap(LookAtBoneRotation(bone, {0, 0, 0, 0}, kIdentityQuaternion, {0, 1, 0, 0}, target, 0.0f), kIdentityQuaternion), 1e-7f);

    // A head weight turns the head toward a target in front.
    SolverRig rig;
    HumanPose pose;
    pose.m_LookAtPosition = rig.Global(kHead).t + float4{0, 0, 1, 0};
    pose.m_LookAtWeight = {0, 0, 1, 0};
    const float4 headBefore = rig.Local(kHead).q;
    EXPECT_TRUE(SolveHumanPoseIK(*rig.body.human, pose, *rig.local, *rig.global, *rig.work));
    EXPECT_GT(RotationGap(rig.Local(kHead).q, headBefore), 1e-4f);

    // A human without a limb bone is left alone rather than indexing a missing node.
    for (int missing : {kHips, kSpine, kHead, kLeftLowerArm, kRightFoot})
    {
        // The same goal is requested whichever bone is missing, so the solve must refuse as a
        // whole and not just skip one limb. The goal has weight, so the refusal cannot come from
        // an empty request.
        SolverRig lacking(1u << missing);
        HumanPose request;
        request.m_GoalArray[1].m_WeightT = 1;
        request.m_GoalArray[1].m_X.t = {0, 0, 0, 0};
        const std::vector<xform> before(lacking.local->m_X.begin(), lacking.local->m_X.end());
        EXPECT_FALSE(SolveHumanPoseIK(*lacking.body.human, request, *lacking.local, *lacking.global, *lacking.work)) << missing;
        // Exact equality: returning false also means that no rotation was written before the
        // missing bone was noticed.
        for (uint32_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(lacking.local->m_X[i].q, before[i].q);
        // No result is checked here; the call only has to get through a human with an index of -1.
        SolveHumanTwist(*lacking.body.human, *lacking.local, *lacking.work);
    }
}

TEST(HumanTwist, DistributeShareAndEndTransfer)
{
    const float twist = 0.6f;
    for (float weight : {0.0f, 0.5f, 1.0f})
    {
        SolverRig rig;
        rig.Local(kLeftLowerArm).q = TurnQuat(1, 0, 0, twist);
        rig.Compose();
        // The hand's rotation as seen from the upper arm. Whatever twist leaves the lower arm must
        // be taken up by the hand, so this product may not change.
        const float4 handUnderShoulder = QuatMultiply(rig.Local(kLeftLowerArm).q, rig.Local(kLeftHand).q);
        DistributeTwist(*rig.body.human, *rig.local, *rig.work, kLeftLowerArm, kLeftHand, weight);
        const float4 muscles = GetNodeMuscles(*rig.body.skeleton, *rig.local, rig.N(kLeftLowerArm));
        // The weight is the share the lower arm keeps: at 0.5 it holds 0.3 of the 0.6 radians, and
        // the hand takes the other 0.3.
        EXPECT_NEAR(muscles.x, twist * weight, 1e-4f) << weight;
        const float4 after = QuatMultiply(rig.Local(kLeftLowerArm).q, rig.Local(kLeftHand).q);
        EXPECT_LT(RotationGap(after, handUnderShoulder), 1e-6f) << weight;
    }

    const float kDegree = 0.017453292f;
    // One angle on either side of the 0.05 limit passed to TransferEndTwist, so both the skipped
    // and the full transfer are run.
    for (float degrees : {0.04f, 30.0f})
    {
        SolverRig rig;
        rig.Local(kLeftHand).q = TurnQuat(1, 0, 0, degrees * kDegree);
        const float4 before = QuatMultiply(rig.Local(kLeftLowerArm).q, rig.Local(kLeftHand).q);
        const float4 handBefore = rig.Local(kLeftHand).q;
        TransferEndTwist(*rig.body.human, *rig.local, *rig.work, kLeftLowerArm, kLeftHand, 0.05f);
        const float4 after = QuatMultiply(rig.Local(kLeftLowerArm).q, rig.Local(kLeftHand).q);
        EXPECT_LT(RotationGap(after, before), 1e-6f) << degrees;
        if (degrees < 0.05f)
        {
            // Below the limit the hand must come back exactly as it was, without even a rounding
            // change.
            EXPECT_EQ(rig.Local(kLeftHand).q, handBefore);
        }
        else
        {
            // Above the limit the whole twist moves up: the hand's x muscle ends at zero and the
            // lower arm holds the 30 degrees, about 0.5236 radians.
            EXPECT_NEAR(GetNodeMuscles(*rig.body.skeleton, *rig.local, rig.N(kLeftHand)).x, 0.0f, 1e-4f);
            EXPECT_NEAR(GetNodeMuscles(*rig.body.skeleton, *rig.local, rig.N(kLeftLowerArm)).x, 30.0f * kDegree, 1e-4f);
        }
    }
}
