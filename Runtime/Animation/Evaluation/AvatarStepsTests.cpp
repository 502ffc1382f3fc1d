/*
 * Runs the avatar steps one by one on a small rig and compares the results with values worked out
 * by hand. AvatarRig ties an avatar to its input, memory, workspace, output and motion, so a test
 * sets a few fields, calls a step and reads the shared records. Most checks use a fresh rig per
 * case, because the steps keep state in the evaluation memory. The cases cover generic avatars,
 * solving with and without requests, the foot speed limits and the pivot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/Evaluation/HumanSolvers.h"
#include "Runtime/Animation/Evaluation/HumanTestSupport.h"
#include "Runtime/Animation/RuntimeMemoryTestSupport.h"

using namespace kolvex;
using namespace kolvex::memory;

namespace
{
// A humanoid avatar whose skeleton is the T-pose human's, and a generic one over the same
// skeleton, with their evaluation records.
struct AvatarRig
{
    // Declared first because body is built from it, and members are initialized in the order of
    // their declaration.
    ChainedAllocator memory;
    TPoseHuman body{memory};
    AvatarConstant* avatar = nullptr;
    AvatarEvalInput input;
    AvatarEvalMemory evalMemory;
    AvatarEvalWorkspace* workspace = nullptr;
    AvatarEvalOutput* output = nullptr;
    MotionTransforms motion;

    explicit AvatarRig(bool humanoid)
    {
        avatar = CreateAvatarConstant(body.skeleton, body.referencePose, body.referencePose, humanoid ? body.human : nullptr, nullptr, -1, xform(), memory);
        workspace = CreateAvatarEvalWorkspace(*avatar, false, memory);
        output = CreateAvatarEvalOutput(*avatar, memory);
        // The workspace points into this rig, so motion has to stay where it is while the steps
        // run. Without this line the motion steps would return early.
        workspace->m_MotionTransforms = &motion;
    }

    // For humanoid rigs only, since a generic avatar's workspace has no human poses. Entry 2 is
    // the one SolveAvatarIK reads.
    HumanPose& Retargeted() { return *workspace->m_HumanPoses[2]; }
};

float4 YawTurn(float radians)
{
    return {0, std::sin(radians * 0.5f), 0, std::cos(radians * 0.5f)};
}
} // namespace

TEST(AvatarSteps, GenericAvatarSkipsTheHumanSteps)
{
    AvatarRig rig(false);
    ASSERT_FALSE(AvatarHasHumanSkeleton(*rig.avatar));
    rig.motion.m_DeltaT = {1, 0, 0, 0};
    rig.motion.m_LeftFootX.t = {5, 0, 0, 0};
    // With this flag off, the pivot correction would run if the check for a human were skipped.
    // The foot at x = 5 would then leave a pivot of 2.5 instead of 0.
    rig.evalMemory.m_FirstEvaluation = false;
    EvaluateAvatarRetarget(*rig.avatar, rig.input, *rig.workspace, rig.evalMemory, *rig.output, true);
    SolveAvatarIK(*rig.avatar, *rig.workspace, rig.evalMemory, *rig.output, true);
    ComputePivotAndBody(*rig.avatar, rig.input, rig.evalMemory, *rig.output, *rig.workspace);
    EXPECT_EQ(rig.evalMemory.m_Pivot, (float4{0, 0, 0, 0}));
    EXPECT_EQ(rig.output->m_BodyX.t, (float4{0, 0, 0, 0}));
    ApplyMotionDelta(*rig.avatar, *rig.workspace, rig.evalMemory);
    EXPECT_EQ(rig.evalMemory.m_AvatarX.t, (float4{1, 0, 0, 0}));

    AvatarRig human(true);
    // The same delta of 1 moves the generic avatar by 1 and this one by 2, as only a human's scale
    // is applied.
    human.body.human->m_Scale = 2;
    human.motion.m_DeltaT = {1, 0, 0, 0};
    ApplyMotionDelta(*human.avatar, *human.workspace, human.evalMemory);
    EXPECT_EQ(human.evalMemory.m_AvatarX.t, (float4{2, 0, 0, 0}));
}

TEST(AvatarSteps, IKWithoutRequestsStillRecordsTheFeet)
{
    AvatarRig rig(true);
    EvaluateAvatarRetarget(*rig.avatar, rig.input, *rig.workspace, rig.evalMemory, *rig.output, true);
    HumanPose& pose = rig.Retargeted();
    pose.m_GoalArray[0].m_X.t = {-0.1f, 0.05f, 0, 0};
    pose.m_GoalArray[1].m_X.t = {0.1f, 0.05f, 0.2f, 0};
    SkeletonPose& global = *rig.output->m_HumanGlobalPose;
    // The 9s are a marker: the solve below has neither requests nor hints to compute, so it must
    // not rebuild the global pose.
    for (xform& x : global.m_X)
        x.t = {9, 9, 9, 0};
    SolveAvatarIK(*rig.avatar, *rig.workspace, rig.evalMemory, *rig.output, false);
    EXPECT_EQ(global.m_X[3].t, (float4{9, 9, 9, 0}));
    EXPECT_EQ(rig.evalMemory.m_LeftFootX.t, pose.m_GoalArray[0].m_X.t);
    EXPECT_EQ(rig.evalMemory.m_RightFootX.t, pose.m_GoalArray[1].m_X.t);

    // With a request the solver runs and the requests are spent.
    pose.m_GoalArray[2].m_WeightT = 1;
    pose.m_GoalArray[2].m_X.t = {-0.3f, 1.3f, 0.2f, 0};
    // The weight on goal 2 is enough to count as a request, so the global pose is rebuilt and the
    // marker disappears.
    SolveAvatarIK(*rig.avatar, *rig.workspace, rig.evalMemory, *rig.output, true);
    EXPECT_EQ(pose.m_GoalArray[2].m_WeightT, 0.0f);
    EXPECT_NE(global.m_X[3].t.x, 9.0f);

    // The final pose reaches the avatar skeleton: its root is the avatar transform.
    rig.evalMemory.m_AvatarX.t = {0, 0, 4, 0};
    WriteAvatarSkeletonPose(*rig.avatar, *rig.workspace, rig.evalMemory, *rig.output);
    EXPECT_EQ(rig.workspace->m_AvatarPose->m_X[0].t, (float4{0, 0, 4, 0}));
    const int hips = TPoseHuman::Node(human::kHips);
    // The two can be compared directly because writing the skeleton pose leaves local transforms
    // in the human global pose. Both poses use the same skeleton, so one index fits both.
    EXPECT_EQ(rig.workspace->m_AvatarPose->m_X[hips].t, rig.output->m_HumanGlobalPose->m_X[hips].t);
}

TEST(AvatarSteps, FootSpeedLimit)
{
    const struct
    {
        float footSpeed;
        float deltaTime;
        // Body and avatar transforms are equal in a new rig, so the allowance is the foot speed
        // alone. With speed 0.5 and step 0.5 the goal asks for 10 / 0.5 = 20, and 0.5 / 20 of the
        // 10 units is 0.25.
        float movedX; // of a goal 10 units ahead of the previous foot
    } cases[] = {
        {0.05f, 1.0f, 0.0f}, // allowed at most 0.1: the foot stays
        {0.5f, 1.0f, 0.5f},
        {2.0f, 1.0f, 4.0f},  // above 1: doubled
        {0.5f, 0.5f, 0.25f}, // per unit of time
        {0.5f, 0.0f, 10.0f}, // no time passed: no limit
    };
    for (const auto& c : cases)
    {
        AvatarRig rig(true);
        rig.input.m_FootSpeedLimit = true;
        rig.input.m_DeltaTime = c.deltaTime;
        rig.evalMemory.m_FirstEvaluation = false;
        rig.motion.m_LeftFootSpeed = c.footSpeed;
        HumanGoal goal;
        goal.m_X.t = {10, 0, 0, 0};
        LimitFootGoalSpeed(rig.input, *rig.workspace, rig.evalMemory, *rig.output, goal, 0);
        EXPECT_EQ(goal.m_WeightT, 1.0f);
        EXPECT_NEAR(goal.m_X.t.x, c.movedX, 1e-5f) << c.footSpeed << " " << c.deltaTime;
    }

    // The first and third rows sit exactly on the two bounds and show that each bound belongs to
    // the range below it: the first is held at 0, the third is not doubled.
    const struct
    {
        float angularSpeed;
        float turned;
    } turns[] = {{0.17453292f, 0.0f}, {1.0f, 1.0f}, {1.7453293f, 1.7453293f}, {1.8f, 3.0f}}; // above 1.7453293 doubled: 3.6 lets the 3 through
    for (const auto& c : turns)
    {
        AvatarRig rig(true);
        rig.input.m_FootSpeedLimit = true;
        rig.input.m_DeltaTime = 1;
        rig.evalMemory.m_FirstEvaluation = false;
        rig.motion.m_RightFootAngularSpeed = c.angularSpeed;
        HumanGoal goal;
        goal.m_X.q = YawTurn(3.0f);
        LimitFootGoalSpeed(rig.input, *rig.workspace, rig.evalMemory, *rig.output, goal, 1);
        // Reads the yaw back from the quaternion, which works because the goal turns about y
        // alone.
        EXPECT_NEAR(2.0f * std::atan2(goal.m_X.q.y, goal.m_X.q.w), c.turned, 1e-4f) << c.angularSpeed;
    }

    // The first evaluation is never limited.
    AvatarRig first(true);
    first.input.m_FootSpeedLimit = true;
    // A step other than 0 leaves the first-evaluation flag as the only reason for the goal to pass
    // unchanged.
    first.input.m_DeltaTime = 1;
    HumanGoal goal;
    goal.m_X.t = {10, 0, 0, 0};
    LimitFootGoalSpeed(first.input, *first.workspace, first.evalMemory, *first.output, goal, 0);
    EXPECT_EQ(goal.m_X.t.x, 10.0f);
}

TEST(AvatarSteps, PivotWeightAndFirstEvaluation)
{
    const struct
    {
        float left, right;
        float weight;
    } cases[] = {{0, 0, 0.5f}, {3, 1, 0.75f}, {0, 2, 0.0f}};
    for (const auto& c : cases)
    {
        // A new rig is still at its first evaluation, so the pivot correction is skipped and only
        // the weight and the stored pivot are tested.
        AvatarRig rig(true);
        rig.motion.m_DeltaTime = 0.1f;
        rig.motion.m_HorizontalWeight = 1;
        rig.motion.m_LeftFootDeltaX.t = {c.left, 0, 0, 0};
        // The right foot moves along z and the left along x, since only the lengths of the two
        // moves matter.
        rig.motion.m_RightFootDeltaX.t = {0, 0, c.right, 0};
        rig.motion.m_LeftFootX.t = {-1, 0, 0, 0};
        rig.motion.m_RightFootX.t = {1, 0, 0, 0};
        ComputePivotAndBody(*rig.avatar, rig.input, rig.evalMemory, *rig.output, *rig.workspace);
        EXPECT_FLOAT_EQ(rig.evalMemory.m_PivotWeight, c.weight) << c.left << " " << c.right;
        // With the feet at -1 and 1, a weight of 0.75 puts the pivot at 0.5, towards the right
        // foot that moved less.
        EXPECT_FLOAT_EQ(rig.evalMemory.m_Pivot.x, -1.0f + 2.0f * c.weight);
    }

    AvatarEvalMemory evalMemory;
    // A step of 0 must keep the flag, so an evaluation in which no time passes does not use up the
    // first one.
    ClearFirstEvaluation(evalMemory, 0);
    EXPECT_TRUE(evalMemory.m_FirstEvaluation);
    ClearFirstEvaluation(evalMemory, 0.02f);
    EXPECT_FALSE(evalMemory.m_FirstEvaluation);
}
