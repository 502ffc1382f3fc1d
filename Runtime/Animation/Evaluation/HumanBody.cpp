/*
 * Converts between a humanoid's skeleton pose and its body-level description. In one direction,
 * global bone transforms give a mass-weighted body centre, a body rotation taken from the hips and
 * shoulders, and hint positions for the limb goals. In the other, muscle values are looked up per
 * bone and handed to SetNodeMuscles. FoldMissingBoneMuscles has to run before the rotations are
 * set, because bones without a node are skipped there and their muscle values would be lost. The
 * functions keep no state and work only on the human and poses passed in.
 */
#include "Runtime/Animation/Evaluation/HumanBody.h"

#include <cmath>

#include "Runtime/Animation/Evaluation/MuscleSpace.h"

namespace kolvex
{
namespace
{
using human::kBoneCount;
using human::kChest;
using human::kGoalBones;
using human::kHead;
using human::kHips;
using human::kLeftFoot;
using human::kLeftHand;
using human::kLeftLowerArm;
using human::kLeftLowerLeg;
using human::kLeftShoulder;
using human::kLeftUpperArm;
using human::kLeftUpperLeg;
using human::kNeck;
using human::kRightFoot;
using human::kRightHand;
using human::kRightLowerArm;
using human::kRightLowerLeg;
using human::kRightShoulder;
using human::kRightUpperArm;
using human::kRightUpperLeg;
using human::kSpine;
using human::kUpperChest;

// Muscles per bone in z, y, x order, -1 for none.
const int32_t kBoneMuscles[kBoneCount][3] = {
    {-1, -1, -1}, {21, 22, 23}, {29, 30, 31}, {24, -1, 25}, {32, -1, 33}, {26, 27, -1}, {34, 35, -1},
    {0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}, {12, 13, 14}, {37, 38, -1}, {46, 47, -1},
    {39, 40, 41}, {48, 49, 50}, {42, -1, 43}, {51, -1, 52}, {44, 45, -1}, {53, 54, -1},
    {28, -1, -1}, {36, -1, -1}, {15, 16, -1}, {17, 18, -1}, {19, 20, -1},
};

// An unmapped bone gives the origin, which would drag an average towards it, so callers test
// optional bones first. The node is not checked against the length of globalPose, which must cover
// every mapped node.
float4 BonePosition(const Human& human, const xform* globalPose, int32_t bone)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    return node >= 0 ? globalPose[node].t : float4{0, 0, 0, 0};
}

float4 Cross3(float4 a, float4 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float4 Normalize3(float4 v)
{
    const float lengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    // Written as a negated comparison so that a NaN length also takes this branch. Vectors shorter
    // than about 1e-15 become zero instead of being divided by almost nothing.
    if (!(lengthSquared > 1e-30f))
        return {0, 0, 0, 0};
    const float inverse = 1.0f / std::sqrt(lengthSquared);
    return {v.x * inverse, v.y * inverse, v.z * inverse, 0};
}

// The rotation whose x, y and z axes are the given columns.
float4 RotationFromAxes(float4 x, float4 y, float4 z)
{
    // The trace or the largest diagonal entry selects a quaternion component of at least about one
    // half, which keeps the divisor s at about 2 or more. The identity has trace 3, so s is 4 and
    // w is 1. A half turn about x has diagonal 1, -1, -1 and trace -1, so the second branch gives
    // s = 4 and x = 1.
    const float trace = x.x + y.y + z.z;
    float4 q;
    if (trace > 0)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(y.z - z.y) / s, (z.x - x.z) / s, (x.y - y.x) / s, 0.25f * s};
    }
    else if (x.x > y.y && x.x > z.z)
    {
        const float s = std::sqrt(1.0f + x.x - y.y - z.z) * 2.0f;
        q = {0.25f * s, (y.x + x.y) / s, (z.x + x.z) / s, (y.z - z.y) / s};
    }
    else if (y.y > z.z)
    {
        const float s = std::sqrt(1.0f + y.y - x.x - z.z) * 2.0f;
        q = {(y.x + x.y) / s, 0.25f * s, (z.y + y.z) / s, (z.x - x.z) / s};
    }
    else
    {
        const float s = std::sqrt(1.0f + z.z - x.x - y.y) * 2.0f;
        q = {(z.x + x.z) / s, (z.y + y.z) / s, 0.25f * s, (x.y - y.x) / s};
    }
    return NormalizePoseQuaternion(q);
}

// Each finger owns four consecutive values and three consecutive node slots: finger 2 reads values
// 8 to 11 and slots 6 to 8. A phalanx without a valid node is skipped and the others are still
// set.
void SetFingerRotations(const Skeleton& skeleton, const Hand& hand, const HandPose& handPose, SkeletonPose& skeletonPose)
{
    // A finger's values: 1 Stretched, Spread, 2 Stretched, 3 Stretched; the spread turns the
    // proximal phalanx on its y axis, each stretch its phalanx on the z axis.
    for (int finger = 0; finger < 5; ++finger)
    {
        const float* values = &handPose.m_DoFArray[4 * finger];
        const float4 phalanges[3] = {{0, values[1], values[0], 0}, {0, 0, values[2], 0}, {0, 0, values[3], 0}};
        for (int phalanx = 0; phalanx < 3; ++phalanx)
        {
            const int32_t node = hand.m_HandBoneIndex[3 * finger + phalanx];
            if (node >= 0 && uint32_t(node) < skeletonPose.m_X.m_Count)
                SetNodeMuscles(skeleton, skeletonPose, phalanges[phalanx], node);
        }
    }
}
} // namespace

// The table rows run z, y, x while axis counts x, y, z, hence 2 - axis. Bone 3 has the row {24,
// -1, 25}: axis 0 gives 25, axis 1 gives -1 and axis 2 gives 24. Neither argument is
// range-checked.
int32_t GetHumanBoneMuscle(int32_t bone, int axis)
{
    return kBoneMuscles[bone][2 - axis];
}

float4 GetHumanBoneMuscles(const HumanPose& pose, int32_t bone)
{
    float values[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const int32_t muscle = GetHumanBoneMuscle(bone, axis);
        // An axis without a muscle reads as 0, so bone 3 yields (m[25], 0, m[24]).
        values[axis] = muscle >= 0 ? pose.m_DoFArray[muscle] : 0.0f;
    }
    return {values[0], values[1], values[2], 0};
}

// Estimates where a bone's mass sits, mostly halfway to the next joint. The weights in every case
// add up to 1, so moving the whole skeleton moves the point by the same amount. Chest, upper
// chest, neck and shoulders are tested before they serve as a neighbour of the torso bones; the
// other neighbours are read without a test and count as the origin if unmapped.
float4 GetHumanBoneMassPoint(const Human& human, const xform* globalPose, int32_t bone)
{
    auto p = [&](int32_t b) { return BonePosition(human, globalPose, b); };
    auto present = [&](int32_t b) { return HumanBonePresent(human, b); };
    const float third = 0.33333334f;
    switch (bone)
    {
    case kHips:
        return (p(kLeftUpperLeg) + p(kRightUpperLeg) + p(kSpine)) * third;
    case kLeftUpperLeg:
        return (p(kLeftUpperLeg) + p(kLeftLowerLeg)) * 0.5f;
    case kRightUpperLeg:
        return (p(kRightUpperLeg) + p(kRightLowerLeg)) * 0.5f;
    case kLeftLowerLeg:
        return (p(kLeftLowerLeg) + p(kLeftFoot)) * 0.5f;
    case kRightLowerLeg:
        return (p(kRightLowerLeg) + p(kRightFoot)) * 0.5f;
    case kSpine:
        if (present(kChest))
            return (p(kSpine) + p(kChest)) * 0.5f;
        // Without a chest the spine stands for the whole torso, so its point lies mostly at the
        // upper arms: 0.1 + 2 * 0.45 = 1.
        return p(kSpine) * 0.1f + (p(kLeftUpperArm) + p(kRightUpperArm)) * 0.45f;
    case kChest:
        if (present(kUpperChest))
            return (p(kChest) + p(kUpperChest)) * 0.5f;
        if (present(kNeck) && present(kLeftShoulder) && present(kRightShoulder))
            return (p(kChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25f;
        return (p(kChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * third;
    case kUpperChest:
        if (present(kNeck) && present(kLeftShoulder) && present(kRightShoulder))
            return (p(kUpperChest) + p(kNeck) + p(kLeftShoulder) + p(kRightShoulder)) * 0.25f;
        return (p(kUpperChest) + p(kLeftUpperArm) + p(kRightUpperArm)) * third;
    case kNeck:
        return (p(kNeck) + p(kHead)) * 0.5f;
    case kLeftShoulder:
        return (p(kLeftShoulder) + p(kLeftUpperArm)) * 0.5f;
    case kRightShoulder:
        return (p(kRightShoulder) + p(kRightUpperArm)) * 0.5f;
    case kLeftUpperArm:
        return (p(kLeftUpperArm) + p(kLeftLowerArm)) * 0.5f;
    case kRightUpperArm:
        return (p(kRightUpperArm) + p(kRightLowerArm)) * 0.5f;
    case kLeftLowerArm:
        // Stored root curves were made with the upper arm here, so it stays.
        return (p(kLeftUpperArm) + p(kLeftHand)) * 0.5f;
    case kRightLowerArm:
        return (p(kRightLowerArm) + p(kRightHand)) * 0.5f;
    // Bones with no further joint to average with, such as the head, hands and feet, use their own
    // position.
    default:
        return p(bone);
    }
}

float4 ComputeHumanBodyRotation(const Human& human, const xform* globalPose)
{
    auto p = [&](int32_t b) { return BonePosition(human, globalPose, b); };
    const float4 up = Normalize3((p(kLeftUpperArm) + p(kRightUpperArm)) * 0.5f - (p(kLeftUpperLeg) + p(kRightUpperLeg)) * 0.5f);
    // Adding the hip and shoulder lines lets a twist between them average out, the wider line
    // counting for more.
    const float4 right = Normalize3((p(kRightUpperLeg) - p(kLeftUpperLeg)) + (p(kRightUpperArm) - p(kLeftUpperArm)));
    const float4 forward = Normalize3(Cross3(right, up));
    // The right vector need not be perpendicular to up, so it is rebuilt from up and forward. Up
    // is kept exactly, and the three axes become orthogonal as RotationFromAxes needs.
    const float4 rightAligned = Cross3(up, forward);
    const float4 rotation = RotationFromAxes(rightAligned, up, forward);
    // Multiplying by the conjugate of the stored root rotation makes the result relative to it: a
    // body whose axes equal m_RootX.q gets the identity.
    return NormalizePoseQuaternion(QuatMultiply(rotation, QuatConjugate(human.m_RootX.q)));
}

xform ComputeHumanBodyTransform(const Human& human, const xform* globalPose)
{
    float4 sum{0, 0, 0, 0};
    float massSum = 0;
    for (int32_t bone = 0; bone < kBoneCount; ++bone)
    {
        // A missing bone adds neither position nor mass, so the division below still gives a true
        // average. Masses 1 and 3 at x = 0 and x = 4 give 12 / 4 = 3. With no mass at all the
        // position stays zero.
        if (!HumanBonePresent(human, bone))
            continue;
        const float mass = human.m_HumanBoneMass[bone];
        sum = sum + GetHumanBoneMassPoint(human, globalPose, bone) * mass;
        massSum += mass;
    }
    xform body;
    if (massSum > 0)
        body.t = sum * (1.0f / massSum);
    // The sums carry along whatever the bone positions hold in w, so it is cleared here.
    body.t.w = 0;
    body.q = ComputeHumanBodyRotation(human, globalPose);
    return body;
}

// Moves the muscle values of absent bones onto a neighbour that can show them, editing the pose in
// place. Sources are zeroed after the move, so a second call adds nothing more.
void FoldMissingBoneMuscles(const Human& human, HumanPose& pose)
{
    float* m = pose.m_DoFArray;
    auto move = [m](int to, int from, float share) {
        m[to] += share * m[from];
        m[from] = 0;
    };
    if (!HumanBonePresent(human, kNeck))
    {
        for (int i = 0; i < 3; ++i)
            move(12 + i, 9 + i, 1.0f);
    }
    if (!HumanBonePresent(human, kUpperChest))
    {
        // Half of the upper chest's bend goes to the chest; the other half is dropped, as the
        // stored curves expect.
        for (int i = 0; i < 3; ++i)
            move(3 + i, 6 + i, 0.5f);
    }
    // This comes after the upper chest step so that a share just moved to a missing chest travels
    // on to the spine. With both absent, m[6] = 0.8 adds 0.4 to m[3], and that 0.4 then goes to
    // m[0].
    if (!HumanBonePresent(human, kChest))
    {
        for (int i = 0; i < 3; ++i)
            move(i, 3 + i, 1.0f);
    }
    if (!HumanBonePresent(human, kLeftShoulder))
    {
        // The shoulder has two muscles and the upper arm three, so m[41] receives nothing. A value
        // of 1 in m[37] adds 0.15 to m[39].
        m[39] += 0.15f * m[37];
        m[40] += 0.28125f * m[38];
        m[37] = 0;
        m[38] = 0;
    }
    if (!HumanBonePresent(human, kRightShoulder))
    {
        m[48] += 0.15f * m[46];
        m[49] += 0.28125f * m[47];
        m[46] = 0;
        m[47] = 0;
    }
}

void SetHumanBoneRotationFromMuscles(const Human& human, const HumanPose& pose, SkeletonPose& skeletonPose, int32_t bone)
{
    const int32_t node = human.m_HumanBoneIndex[bone];
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (node < 0 || skeleton == nullptr || uint32_t(node) >= skeletonPose.m_X.m_Count)
        return;
    SetNodeMuscles(*skeleton, skeletonPose, GetHumanBoneMuscles(pose, bone), node);
}

void SetSkeletonRotationsFromMuscles(const Human& human, const HumanPose& pose, SkeletonPose& skeletonPose)
{
    // Bone 0 has no muscles in the table. Starting at 1 leaves its node as the caller set it,
    // where a call would apply three zero muscles.
    for (int32_t bone = 1; bone < kBoneCount; ++bone)
        SetHumanBoneRotationFromMuscles(human, pose, skeletonPose, bone);
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton == nullptr)
        return;
    if (human.m_HasLeftHand && human.m_LeftHand.Get() != nullptr)
        SetFingerRotations(*skeleton, *human.m_LeftHand.Get(), pose.m_LeftHandPose, skeletonPose);
    if (human.m_HasRightHand && human.m_RightHand.Get() != nullptr)
        SetFingerRotations(*skeleton, *human.m_RightHand.Get(), pose.m_RightHandPose, skeletonPose);
}

// Goals 0 and 1 are the feet; their hint is the limb's middle joint shifted against the foot's up
// direction. Higher goals return the middle joint itself. The goal indexes kGoalBones unchecked.
float4 GetHumanGoalHintPosition(const Human& human, const xform* globalPose, int32_t goal)
{
    const int32_t middle = kGoalBones[goal][2];
    const float4 hint = BonePosition(human, globalPose, middle);
    if (goal >= 2)
        return hint;
    const int32_t footNode = human.m_HumanBoneIndex[kGoalBones[goal][3]];
    if (footNode < 0)
        return hint;
    // The foot's own axes say which way is up for it; if it has none, the identity leaves the
    // node's plain y axis.
    float4 postQ = kIdentityQuaternion;
    const Skeleton* skeleton = human.m_Skeleton.Get();
    if (skeleton != nullptr)
    {
        const int32_t axes = skeleton->m_Node[footNode].m_AxesId;
        if (axes >= 0 && uint32_t(axes) < skeleton->m_AxesArray.m_Count)
            postQ = skeleton->m_AxesArray[axes].m_PostQ;
    }
    const float4 footUp = QuatRotate(QuatMultiply(globalPose[footNode].q, postQ), {0, 1, 0, 0});
    // The shift grows with the size of the human: a scale of 1.2 moves the hint by 0.6.
    return hint - footUp * (0.5f * human.m_Scale);
}
} // namespace kolvex
