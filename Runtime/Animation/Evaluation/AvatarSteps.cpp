/*
 * Runs the steps that turn a human pose and its motion into transforms on the avatar skeleton.
 * ComputePivotAndBody corrects the motion delta and derives the body transform, and
 * ApplyMotionDelta moves the avatar by that delta. EvaluateAvatarRetarget fills workspace pose 2,
 * SolveAvatarIK applies its goals, and WriteAvatarSkeletonPose maps the result to the avatar's
 * nodes. They share the workspace, the output and an AvatarEvalMemory, which carries the avatar
 * transform, feet and pivot into the next evaluation. The steps for humans return early on an
 * avatar without a human skeleton.
 */
#include <cmath>

#include "Runtime/Animation/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animation/Evaluation/FastTrigonometry.h"
#include "Runtime/Animation/Evaluation/HumanBody.h"
#include "Runtime/Animation/Evaluation/HumanSolvers.h"

namespace kolvex
{
namespace
{
float StepLength(float4 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Keeps the quotient finite for a half turn, where w is 0: with x = 1 it becomes 1e6, whose
// doubled arctangent is close to pi.
float SafeAngleDivisor(float w)
{
    return std::fabs(w) < 1e-6f ? 1e-6f : w;
}

// The angles of a rotation about its three axes.
float4 AngleVector(float4 q)
{
    // For a turn about one axis, a component divided by w is the tangent of half the angle, so a
    // yaw of 1 gives back 1.
    const float w = SafeAngleDivisor(q.w);
    return {2.0f * fastmath::Atan(q.x / w), 2.0f * fastmath::Atan(q.y / w), 2.0f * fastmath::Atan(q.z / w), 0};
}

// Brings an angle into the range from -pi up to pi, and turns NaN or infinity into 0. fmod keeps
// the sign of its first argument, so a negative remainder needs an extra turn: -4 gives -0.858,
// then 5.425, then 2.283.
float WrapLimitedAngle(float a)
{
    const float pi = fastmath::kPi;
    if (!std::isfinite(a))
        return 0;
    a = std::fmod(a + pi, 2.0f * pi);
    if (a < 0)
        a += 2.0f * pi;
    return a - pi;
}

float TanHalf(float angle)
{
    const float half = angle * 0.5f;
    return fastmath::Sin(half) / fastmath::Cos(half);
}

HumanPose* WorkspacePose(const AvatarEvalWorkspace& workspace, int index)
{
    return workspace.m_HumanPoses[index];
}

bool AnyRequest(const HumanPose& pose)
{
    for (const HumanGoal& goal : pose.m_GoalArray)
    {
        if (goal.m_WeightT > 0 || goal.m_WeightR > 0 || goal.m_HintWeightT > 0)
            return true;
    }
    const float4 w = pose.m_LookAtWeight;
    return w.x > 0 || w.y > 0 || w.z > 0 || w.w > 0;
}

// Only the weights go to 0. Goal transforms and hints keep their values and can still be read
// afterwards.
void ClearRequests(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0;
        goal.m_WeightR = 0;
        goal.m_HintWeightT = 0;
    }
    pose.m_LookAtWeight = {0, 0, 0, 0};
}

xform InverseXform(const xform& x)
{
    return XformInvMul(x, xform());
}
} // namespace

// Once this returns true, the steps dereference the human and its skeleton without another check.
bool AvatarHasHumanSkeleton(const AvatarConstant& avatar)
{
    const Human* human = avatar.m_Human.Get();
    return human != nullptr && human->m_Skeleton.Get() != nullptr && human->m_Skeleton.Get()->m_Count > 0;
}

void EvaluateAvatarRetarget(const AvatarConstant& avatar, const AvatarEvalInput& input, AvatarEvalWorkspace& workspace, AvatarEvalMemory& evalMemory,
                            AvatarEvalOutput& output, bool copyPose)
{
    if (!AvatarHasHumanSkeleton(avatar) || output.m_HumanLocalPose == nullptr || output.m_HumanGlobalPose == nullptr)
        return;
    HumanPose* placed = WorkspacePose(workspace, 0);
    HumanPose* evaluated = WorkspacePose(workspace, 1);
    HumanPose* retargeted = WorkspacePose(workspace, 2);
    if (placed == nullptr || evaluated == nullptr || retargeted == nullptr)
        return;
    // Holds a copy of pose 1 for the retarget call. With copyPose set it stays at its defaults and
    // is not passed on.
    HumanPose second;
    if (copyPose)
        CopyHumanPose(*placed, *evaluated, 0);
    else
        second = *evaluated;
    RetargetHumanPoseToSkeleton(*avatar.m_Human.Get(), *placed, copyPose ? nullptr : &second, evalMemory.m_AvatarX, *retargeted, *output.m_HumanLocalPose,
                                *output.m_HumanGlobalPose);
    // Has to come before the foot goals, because LimitFootGoalSpeed sets their weights to 1 and
    // clearing later would drop them.
    ClearRequests(*retargeted);
    if (input.m_FootGoals)
    {
        LimitFootGoalSpeed(input, workspace, evalMemory, output, retargeted->m_GoalArray[0], 0);
        LimitFootGoalSpeed(input, workspace, evalMemory, output, retargeted->m_GoalArray[1], 1);
    }
}

// Gives a foot goal full weight, then pulls it back towards the foot's previous transform if
// reaching it would take more speed than allowed. The allowance is the foot's own speed plus that
// of the body, measured as the gap between m_BodyX and m_AvatarX. If m_AvatarX has already been
// moved onto m_BodyX, only the foot's speed counts.
void LimitFootGoalSpeed(const AvatarEvalInput& input, const AvatarEvalWorkspace& workspace, const AvatarEvalMemory& evalMemory, const AvatarEvalOutput& output,
                        HumanGoal& goal, int32_t foot)
{
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;
    // A time step of 0 (a time scale of 0) has no speed to limit.
    const float step = input.m_DeltaTime;
    // On the first evaluation no earlier foot transform has been recorded, so there is nothing to
    // measure from.
    if (!input.m_FootSpeedLimit || evalMemory.m_FirstEvaluation || step == 0 || !std::isfinite(step))
        return;
    const MotionTransforms* motion = workspace.m_MotionTransforms;
    const float footSpeed = motion == nullptr ? 0.0f : (foot == 0 ? motion->m_LeftFootSpeed : motion->m_RightFootSpeed);
    const float footAngularSpeed = motion == nullptr ? 0.0f : (foot == 0 ? motion->m_LeftFootAngularSpeed : motion->m_RightFootAngularSpeed);
    const xform& previous = foot == 0 ? evalMemory.m_LeftFootX : evalMemory.m_RightFootX;
    const xform& avatar = evalMemory.m_AvatarX;
    const xform& body = output.m_BodyX;

    const float4 bodyMove = QuatRotate(QuatConjugate(avatar.q), body.t - avatar.t);
    float allowed = StepLength(bodyMove) / step + footSpeed;
    // Speeds up to 0.1 count as standing still and those above 1 are doubled: 0.05 gives 0, 0.5
    // stays, 2 gives 4. The negated test also sends NaN to 0.
    allowed = !(allowed > 0.1f) ? 0.0f : (allowed > 1.0f ? allowed * 2.0f : allowed);
    const float4 move = goal.m_X.t - previous.t;
    const float speed = StepLength(move) / step;
    // A goal 10 units away with a step of 1 and 0.5 allowed moves 0.05 of the way, to 0.5. The
    // division is by a positive speed, since allowed is at least 0 here.
    if (allowed < speed)
        goal.m_X.t = previous.t + move * (allowed / speed);

    const float4 bodyTurn = QuatMultiply(QuatConjugate(avatar.q), body.q);
    float allowedAngular = StepLength(AngleVector(bodyTurn)) / step + footAngularSpeed;
    allowedAngular = !(allowedAngular > 0.17453292f) ? 0.0f : (allowedAngular > 1.7453293f ? allowedAngular * 2.0f : allowedAngular);
    // The turn is expressed in the previous foot's own frame, which is why the limited turn is
    // multiplied on the right of previous.q below.
    const float4 turn = QuatMultiply(QuatConjugate(previous.q), goal.m_X.q);
    const float4 angles = AngleVector(turn);
    const float angularSpeed = StepLength(angles) / step;
    if (allowedAngular < angularSpeed)
    {
        const float share = allowedAngular / angularSpeed;
        // Undoes AngleVector with w fixed at 1. A yaw of 3 with 1 allowed is cut to 1, giving y =
        // tan(0.5) = 0.546, and normalizing makes that a turn of 1.
        const float4 limited{TanHalf(WrapLimitedAngle(angles.x * share)), TanHalf(WrapLimitedAngle(angles.y * share)), TanHalf(WrapLimitedAngle(angles.z * share)), 1};
        goal.m_X.q = NormalizePoseQuaternion(QuatMultiply(previous.q, NormalizePoseQuaternion(limited)));
    }
}

void SolveAvatarIK(const AvatarConstant& avatar, AvatarEvalWorkspace& workspace, AvatarEvalMemory& evalMemory, AvatarEvalOutput& output, bool computeHints)
{
    HumanPose* pose = WorkspacePose(workspace, 2);
    if (!AvatarHasHumanSkeleton(avatar) || pose == nullptr || output.m_HumanLocalPose == nullptr || output.m_HumanGlobalPose == nullptr ||
        output.m_HumanWorkPose == nullptr)
        return;
    const Human& human = *avatar.m_Human.Get();
    SkeletonPose& local = *output.m_HumanLocalPose;
    SkeletonPose& global = *output.m_HumanGlobalPose;
    local.m_X[0] = pose->m_RootX;
    const bool requests = AnyRequest(*pose);
    // The global pose is rebuilt only if the hints or the solver will read it; otherwise it keeps
    // its old content.
    if (requests || computeHints)
        SkeletonPoseLocalToGlobal(*human.m_Skeleton.Get(), local.m_X.begin(), global.m_X.begin());
    // Hints are taken before solving, from the pose as retargeted. A goal whose middle bone has no
    // index keeps the hint it had.
    if (computeHints)
    {
        for (int32_t goal = 0; goal < kHumanGoalCount; ++goal)
        {
            const int32_t middle = human.m_HumanBoneIndex[human::kGoalBones[goal][2]];
            if (middle >= 0)
                pose->m_GoalArray[goal].m_HintT = GetHumanGoalHintPosition(human, global.m_X.begin(), goal);
        }
    }
    if (requests)
        SolveHumanPoseIK(human, *pose, local, global, *output.m_HumanWorkPose);
    // Records the goals, not the solved feet, and does so even when nothing was solved.
    // LimitFootGoalSpeed measures from these in the next evaluation.
    evalMemory.m_LeftFootX = pose->m_GoalArray[0].m_X;
    evalMemory.m_RightFootX = pose->m_GoalArray[1].m_X;
    ClearRequests(*pose);
}

void WriteAvatarSkeletonPose(const AvatarConstant& avatar, AvatarEvalWorkspace& workspace, const AvatarEvalMemory& evalMemory, AvatarEvalOutput& output)
{
    if (!AvatarHasHumanSkeleton(avatar) || output.m_HumanLocalPose == nullptr || output.m_HumanGlobalPose == nullptr || output.m_HumanWorkPose == nullptr ||
        workspace.m_AvatarPose == nullptr || avatar.m_AvatarSkeleton.Get() == nullptr || avatar.m_AvatarSkeletonPose.Get() == nullptr)
        return;
    const Human& human = *avatar.m_Human.Get();
    const Skeleton& humanSkeleton = *human.m_Skeleton.Get();
    const Skeleton& avatarSkeleton = *avatar.m_AvatarSkeleton.Get();
    SkeletonPose& h = *output.m_HumanGlobalPose;
    SkeletonPose& a = *workspace.m_AvatarPose;
    // From here on the human global pose is working space for local transforms. Code that needs
    // global ones afterwards must rebuild them.
    CopySkeletonPose(*output.m_HumanLocalPose, h);
    SolveHumanTwist(human, h, *output.m_HumanWorkPose);
    CopySkeletonPose(*avatar.m_AvatarSkeletonPose.Get(), a);
    if (a.m_X.m_Count == 0)
        return;
    // Must follow the copy above, which would overwrite the root.
    a.m_X[0] = evalMemory.m_AvatarX;
    const int32_t d = avatar.m_HumanSkeletonIndexArray.m_Count > 0 ? avatar.m_HumanSkeletonIndexArray[0] : -1;
    if (d >= 0 && uint32_t(d) < a.m_X.m_Count && humanSkeleton.m_Count > 1 && h.m_X.m_Count > 1)
    {
        // The human skeleton's first bone placed under the avatar node its root stands for.
        ComputeGlobalChain(humanSkeleton, h.m_X.begin(), h.m_X.begin(), 1, 1);
        ComputeGlobalChain(avatarSkeleton, a.m_X.begin(), a.m_X.begin(), d, 0);
        // a.m_X[d] is global at this point, so the local chain below expresses bone 1 relative to
        // node d and its place is kept. With node d at (0, 0, 4) and bone 1 at (0, 1, 4), neither
        // turned nor scaled, bone 1 becomes (0, 1, 0).
        h.m_X[0] = a.m_X[d];
        ComputeLocalChain(avatarSkeleton, a.m_X.begin(), a.m_X.begin(), d, 0);
        ComputeLocalChain(humanSkeleton, h.m_X.begin(), h.m_X.begin(), 1, 1);
        // Node d is local again. Storing it as the human root makes the mapped copy write node d's
        // own value back to it.
        h.m_X[0] = a.m_X[d];
    }
    CopySkeletonPoseMapped(h, a, avatar.m_HumanSkeletonIndexArray.m_Count, avatar.m_HumanSkeletonIndexArray.begin());
}

void ComputePivotAndBody(const AvatarConstant& avatar, const AvatarEvalInput& input, AvatarEvalMemory& evalMemory, AvatarEvalOutput& output,
                         AvatarEvalWorkspace& workspace)
{
    if (!AvatarHasHumanSkeleton(avatar) || workspace.m_MotionTransforms == nullptr)
        return;
    MotionTransforms& motion = *workspace.m_MotionTransforms;
    xform delta = GetMotionDeltaXform(motion);
    if (!evalMemory.m_FirstEvaluation)
    {
        const float4 left = XformMul(XformMul(delta, motion.m_LeftFootX), InverseXform(motion.m_LeftFootDeltaX)).t;
        const float4 right = XformMul(XformMul(delta, motion.m_RightFootX), InverseXform(motion.m_RightFootDeltaX)).t;
        // Uses the weight from the last evaluation, the one m_Pivot was stored with. Updating the
        // weight first would compare two different points between the feet.
        const float4 pivot = left + (right - left) * evalMemory.m_PivotWeight;
        const float k = input.m_PivotCorrectionScale * motion.m_HorizontalWeight;
        const float4 error = evalMemory.m_Pivot - pivot;
        // Only x and z are corrected, so the pivot never changes the height of the motion.
        const float4 correction{error.x * k, 0, error.z * k, 0};
        delta.t = delta.t + QuatRotate(delta.q, correction);
        // Written back so that ApplyMotionDelta, which reads the same record, also gets the
        // corrected translation.
        SetMotionDeltaTranslation(motion, delta.t);
    }
    if (motion.m_DeltaTime != 0)
    {
        const float leftLength = StepLength(motion.m_LeftFootDeltaX.t);
        const float rightLength = StepLength(motion.m_RightFootDeltaX.t);
        const float sum = leftLength + rightLength;
        // The pivot leans to the foot that moves less: lengths 3 and 1 give 0.75, nearer the right
        // foot. Two still feet give 0.5, which also avoids dividing by 0.
        float share = sum > 0 ? leftLength / sum : 0.5f;
        share = share < 0 ? 0.0f : (share > 1 ? 1.0f : share);
        evalMemory.m_PivotWeight = 0.5f + (share - 0.5f) * motion.m_HorizontalWeight;
    }
    const float4 leftFoot = motion.m_LeftFootX.t;
    evalMemory.m_Pivot = leftFoot + (motion.m_RightFootX.t - leftFoot) * evalMemory.m_PivotWeight;
    evalMemory.m_Pivot.w = 0;
    xform scaled = delta;
    // The pivot is worked out in unscaled units, so the human's scale is applied only now and only
    // to the translation.
    scaled.t = scaled.t * avatar.m_Human.Get()->m_Scale;
    output.m_BodyX = XformMul(evalMemory.m_AvatarX, scaled);
}

// Moves the avatar in its own frame, for generic avatars too, though without a scale. Each call
// adds the delta again, so call it once per evaluation.
void ApplyMotionDelta(const AvatarConstant& avatar, const AvatarEvalWorkspace& workspace, AvatarEvalMemory& evalMemory)
{
    if (workspace.m_MotionTransforms == nullptr)
        return;
    xform delta = GetMotionDeltaXform(*workspace.m_MotionTransforms);
    if (AvatarHasHumanSkeleton(avatar))
        delta.t = delta.t * avatar.m_Human.Get()->m_Scale;
    evalMemory.m_AvatarX = XformMul(evalMemory.m_AvatarX, delta);
}
} // namespace kolvex
