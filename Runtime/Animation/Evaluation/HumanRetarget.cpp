/*
 * Turns a humanoid pose into local transforms of the human skeleton. The work pose first receives
 * the root and goals, scaled to the human and moved by the body transform; muscles then become
 * bone rotations, and translation offsets are added on top. The composed skeleton gives the body
 * transform, against which the hips are placed before the root goes into node 0. The bone parent
 * table also drives the subtree masses and the search for the bone an offset is measured from.
 */
#include <algorithm>

#include "Runtime/Animation/Evaluation/HumanBody.h"
#include "Runtime/Animation/Evaluation/HumanSolvers.h"

namespace kolvex
{
namespace
{
using human::GetTDoFBone;
using human::kBoneCount;
using human::kBoneMass;
using human::kChest;
using human::kGoalCount;
using human::kHead;
using human::kHips;
using human::kLeftFoot;
using human::kLeftLowerArm;
using human::kLeftLowerLeg;
using human::kLeftShoulder;
using human::kLeftUpperArm;
using human::kLeftUpperLeg;
using human::kNeck;
using human::kRightFoot;
using human::kRightLowerArm;
using human::kRightLowerLeg;
using human::kRightShoulder;
using human::kRightUpperArm;
using human::kRightUpperLeg;
using human::kSpine;
using human::kTDoFCount;
using human::kUpperChest;

// Indexed by bone. The table assumes a complete body, so a listed parent may be absent from a
// given human and users must check the bone index.
const int32_t kHumanBoneParents[kBoneCount] = {
    -1, kHips, kHips, kLeftUpperLeg, kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kHips, kSpine, kChest, kUpperChest, kNeck,
    kUpperChest, kUpperChest, kLeftShoulder, kRightShoulder, kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm,
    kLeftFoot, kRightFoot, kHead, kHead, kHead,
};

float4 PostRotationOf(const Skeleton& skeleton, int32_t node)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    if (axes < 0 || uint32_t(axes) >= skeleton.m_AxesArray.m_Count)
        return kIdentityQuaternion;
    return skeleton.m_AxesArray[axes].m_PostQ;
}

// A missing skeleton, bone or axes entry gives length 0, which makes the foot goal shift below
// vanish.
float JointLengthOf(const Human& human, int32_t bone)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const int32_t node = human.m_HumanBoneIndex[bone];
    if (skeleton == nullptr || node < 0)
        return 0;
    const int32_t axes = skeleton->m_Node[node].m_AxesId;
    if (axes < 0 || uint32_t(axes) >= skeleton->m_AxesArray.m_Count)
        return 0;
    return skeleton->m_AxesArray[axes].m_Length;
}

// Only x's own translation is scaled, before composing, so bodyX keeps its units. With scale 0.5,
// (1, 2, 3) enters the product as (0.5, 1, 1.5).
xform ScaledInto(const xform& bodyX, xform x, float scale)
{
    x.t = x.t * scale;
    return XformMul(bodyX, x);
}

// The order matters: folding changes the muscles that the rotations are made from, and the offsets
// need the finished rotations.
void PoseBonesFromMuscles(const Human& human, HumanPose& workPose, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    FoldMissingBoneMuscles(human, workPose);
    SetSkeletonRotationsFromMuscles(human, workPose, localPose);
    if (human.m_HasTDoF && human.m_SkeletonPose.Get() != nullptr)
        ApplyHumanTDoF(human, workPose, *human.m_SkeletonPose.Get(), localPose, globalPose);
}
} // namespace

int32_t GetHumanBoneParent(int32_t bone)
{
    return kHumanBoneParents[bone];
}

float ComputeHumanSubtreeMass(int32_t bone, float* values)
{
    // Assigned rather than added, so the caller need not clear the array. Entries outside the
    // subtree are not written.
    values[bone] = kBoneMass[bone];
    // Bones past this one are nobody's parent in the table, so the scan for children is skipped.
    if (bone <= kRightLowerArm)
    {
        for (int32_t child = 0; child < kBoneCount; ++child)
        {
            if (kHumanBoneParents[child] == bone)
                values[bone] += ComputeHumanSubtreeMass(child, values);
        }
    }
    return values[bone];
}

void ApplyHumanTDoF(const Human& human, const HumanPose& pose, const SkeletonPose& referencePose, SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return;
    // The smallest of the four counts bounds both node indices used below.
    const uint32_t count = std::min({skeleton->m_Count, localPose.m_X.m_Count, globalPose.m_X.m_Count, referencePose.m_X.m_Count});
    xform* local = localPose.m_X.begin();
    xform* global = globalPose.m_X.begin();
    for (int32_t slot = 0; slot < kTDoFCount; ++slot)
    {
        const int32_t bone = GetTDoFBone(slot);
        const int32_t a = human.m_HumanBoneIndex[bone];
        if (a < 0 || uint32_t(a) >= count)
            continue;
        int32_t ancestor = kHumanBoneParents[bone];
        // Skips absent bones: a human without chest and upper chest measures the neck's offset
        // from the spine. The walk ends at the hips at the latest.
        while (ancestor > 0 && human.m_HumanBoneIndex[ancestor] < 0)
            ancestor = kHumanBoneParents[ancestor];
        const int32_t b = ancestor >= 0 ? human.m_HumanBoneIndex[ancestor] : -1;
        if (b < 0 || uint32_t(b) >= count)
            continue;
        const int32_t parentOfB = skeleton->m_Node[b].m_ParentId;
        // An identity above the ancestor means only the stretch from b to a has to be composed.
        // The frame cancels when the result is made local again.
        if (parentOfB >= 0)
            global[parentOfB] = xform();
        // Starting from the reference translation keeps offsets from piling up when the function
        // runs twice on one pose.
        local[a].t = referencePose.m_X[a].t;
        ComputeGlobalChain(*skeleton, local, global, a, b);
        const float4 frame = NormalizePoseQuaternion(QuatMultiply(global[b].q, PostRotationOf(*skeleton, b)));
        const float4 offset = global[b].s * pose.m_TDoFArray[slot] * human.m_Scale;
        global[a].t = global[a].t + QuatRotate(frame, float4{offset.x, offset.y, offset.z, 0});
        const int32_t parentOfA = skeleton->m_Node[a].m_ParentId;
        local[a] = parentOfA >= 0 ? XformInvMul(global[parentOfA], global[a]) : global[a];
    }
}

void RetargetHumanPoseToSkeleton(const Human& human, const HumanPose& pose, const HumanPose* secondPose, const xform& bodyX, HumanPose& workPose,
                                 SkeletonPose& localPose, SkeletonPose& globalPose)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const float k = human.m_Scale;

    CopyHumanPose(workPose, pose, 0);
    workPose.m_RootX = ScaledInto(bodyX, workPose.m_RootX, k);
    // Goals follow the second pose when there is one, but the root comes from the first pose.
    const HumanPose& goalSource = secondPose != nullptr ? *secondPose : pose;
    for (int g = 0; g < kGoalCount; ++g)
    {
        xform& goal = workPose.m_GoalArray[g].m_X;
        goal = ScaledInto(bodyX, goalSource.m_GoalArray[g].m_X, k);
        if (g < 2)
        {
            // Foot goals are held at the sole; the ankle lies one foot length back.
            const float length = JointLengthOf(human, g == 0 ? kLeftFoot : kRightFoot);
            // With length 0.1, scale 1 and no rotation, a goal at x = 2 moves to 1.9.
            goal.t = goal.t + QuatRotate(goal.q, float4{-length * goal.s.x, 0, 0, 0});
        }
    }
    if (skeleton == nullptr)
        return;

    if (human.m_SkeletonPose.Get() != nullptr)
        CopySkeletonPose(*human.m_SkeletonPose.Get(), localPose);
    PoseBonesFromMuscles(human, workPose, localPose, globalPose);
    const uint32_t count = std::min({skeleton->m_Count, localPose.m_X.m_Count, globalPose.m_X.m_Count});
    if (count == 0)
        return;
    // The offsets used the global pose as scratch, so it is composed afresh before the body
    // transform is measured.
    SkeletonPoseLocalToGlobal(*skeleton, localPose.m_X.begin(), globalPose.m_X.begin());

    const xform body = ComputeHumanBodyTransform(human, globalPose.m_X.begin());
    const int32_t hips = human.m_HumanBoneIndex[kHips];
    if (hips >= 0 && uint32_t(hips) < count)
    {
        const xform& hipsGlobal = globalPose.m_X[hips];
        const float4 conj = QuatConjugate(body.q);
        xform& hipsLocal = localPose.m_X[hips];
        // Expresses the hips relative to the body: with no rotation, a body at height 1 and hips
        // at 0.9 give -0.1.
        hipsLocal.t = QuatRotate(conj, hipsGlobal.t - body.t);
        hipsLocal.q = QuatMultiply(conj, hipsGlobal.q);
        hipsLocal.s = hipsGlobal.s;
    }
    if (secondPose != nullptr)
    {
        // The option protects the root and goals already moved by bodyX. The body transform was
        // measured on the first pose's bones and is not measured again.
        CopyHumanPose(workPose, *secondPose, kCopyHumanPoseKeepRootAndGoals);
        PoseBonesFromMuscles(human, workPose, localPose, globalPose);
    }
    localPose.m_X[0] = workPose.m_RootX;
}
} // namespace kolvex
