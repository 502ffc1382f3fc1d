/*
 * Bends a human skeleton pose towards look-at and limb goals, and spreads twist along the limbs.
 * The local pose is the result; the global pose is a working copy that goes stale below each
 * changed node, so most steps end or begin by recomputing a chain of globals. SolveHumanPoseIK
 * turns the spine, head and eyes first, then places the limbs and applies their hints, and last
 * sets the rotations of hands and feet. SolveHumanTwist is a separate pass that works on local
 * rotations and uses a scratch pose for composing them. Rotations are blended by scaling or
 * interpolating quaternion components and normalising afterwards.
 */
#include <cmath>
#include <initializer_list>

#include "Runtime/Animation/Evaluation/FastTrigonometry.h"
#include "Runtime/Animation/Evaluation/HumanSolvers.h"
#include "Runtime/Animation/Evaluation/MuscleSpace.h"

namespace kolvex
{
namespace
{
using human::kBoneCount;
using human::kChest;
using human::kGoalBones;
using human::kGoalCount;
using human::kHead;
using human::kHips;
using human::kLeftEye;
using human::kLeftFoot;
using human::kLeftHand;
using human::kLeftLowerArm;
using human::kLeftLowerLeg;
using human::kLeftUpperArm;
using human::kLeftUpperLeg;
using human::kNeck;
using human::kRightEye;
using human::kRightFoot;
using human::kRightHand;
using human::kRightLowerArm;
using human::kRightLowerLeg;
using human::kRightUpperArm;
using human::kRightUpperLeg;
using human::kSpine;
using human::kUpperChest;

float Dot3(float4 a, float4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Length3(float4 v)
{
    return std::sqrt(Dot3(v, v));
}

float4 CrossProduct(float4 a, float4 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

float4 Direction(float4 v)
{
    const float length = Length3(v);
    // A zero vector stays zero instead of dividing by zero; SolveLimbTwoBone relies on this for a
    // straight limb.
    return length > 0 ? float4{v.x / length, v.y / length, v.z / length, 0} : float4{0, 0, 0, 0};
}

// The shortest arc from u to v.
float4 ArcBetween(float4 u, float4 v)
{
    // The inputs need not be unit length: the vector part is |u||v|sin and w is |u||v|(1 + cos),
    // which normalises to the half-angle form. For perpendicular unit vectors that is length 1 and
    // w 1, so 0.7071 each, a turn of 90 degrees.
    const float4 c = CrossProduct(u, v);
    return NormalizePoseQuaternion({c.x, c.y, c.z, Dot3(u, v) + Length3(u) * Length3(v)});
}

float4 Aligned(float4 q, float4 reference)
{
    // q and -q are the same rotation; picking the sign nearer the reference makes a component-wise
    // blend take the short way round.
    return q.x * reference.x + q.y * reference.y + q.z * reference.z + q.w * reference.w < 0 ? q * -1.0f : q;
}

float Clamp01(float v)
{
    return v < 0 ? 0.0f : (v > 1 ? 1.0f : v);
}

float4 PostQOf(const Skeleton& skeleton, int32_t node)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    // A node without axes has no post rotation, so its frame is simply its global rotation.
    return axes >= 0 && uint32_t(axes) < skeleton.m_AxesArray.m_Count ? skeleton.m_AxesArray[axes].m_PostQ : kIdentityQuaternion;
}

float4 FrameRotation(const Skeleton& skeleton, const xform* global, int32_t node)
{
    return NormalizePoseQuaternion(QuatMultiply(global[node].q, PostQOf(skeleton, node)));
}

void LocalRotationFromGlobal(const Skeleton& skeleton, const xform* global, xform* local, int32_t node)
{
    // Needs the global rotation of the node's parent to be current, because the local one is taken
    // relative to it.
    ComputeLocalRotationChain(skeleton, global, local, node, node);
}

void LocalFromGlobal(const Skeleton& skeleton, const xform* global, xform* local, int32_t node)
{
    ComputeLocalChain(skeleton, global, local, node, node);
}

// The angle at the middle joint of a triangle with sides a, b and the opposite side c.
float TriangleAngle(float a, float b, float c)
{
    // Law of cosines: sides 1, 1 and opposite 1 give 0.5, or 60 degrees. An opposite side longer
    // than a + b, such as 3, gives -3.5, which is clamped to -1 and means a straight joint, so a
    // goal out of reach extends the limb. Neither a nor b may be zero.
    const float cosine = (a * a + b * b - c * c) / (a * b) / 2.0f;
    return fastmath::Acos(cosine < -1 ? -1.0f : (cosine > 1 ? 1.0f : cosine));
}

// Shares the poses and the node of each human bone, -1 where absent, between the look-at steps. It
// holds references and pointers, so it must not outlive the poses it was built from.
struct LookAtFrame
{
    const Human& human;
    const Skeleton& skeleton;
    xform* local;
    xform* global;
    int32_t node[kBoneCount];

    bool Has(int32_t bone) const { return node[bone] >= 0; }

    // The point between the eyes relative to the head, or nothing without both eyes.
    float4 EyeOffset() const
    {
        // The eyes' translations come from the reference pose and are treated as offsets in head
        // space, so an animated eye translation does not shift the origin of the gaze.
        const SkeletonPose* reference = human.m_SkeletonPose.Get();
        if (!Has(kLeftEye) || !Has(kRightEye) || reference == nullptr)
            return {0, 0, 0, 0};
        const xform& head = global[node[kHead]];
        const float4 middle = (reference->m_X[node[kLeftEye]].t + reference->m_X[node[kRightEye]].t) * 0.5f;
        return QuatRotate(head.q, head.s * middle);
    }

    void TurnBone(int32_t bone, float4 origin, float4 frame, float4 axis, float4 target, float weight)
    {
        // The turn is applied in global space and then turned back into the bone's local rotation.
        // Globals of the nodes below it are not updated, so callers refresh the chain before
        // reading them.
        xform& boneGlobal = global[node[bone]];
        const float4 r = LookAtBoneRotation(boneGlobal, origin, frame, axis, target, weight);
        boneGlobal.q = NormalizePoseQuaternion(QuatMultiply(r, boneGlobal.q));
        LocalRotationFromGlobal(skeleton, global, local, node[bone]);
    }

    void RefreshHeadToSpine() { ComputeGlobalChain(skeleton, local, global, node[kHead], node[kSpine]); }
};

float4 ClampLookAtTarget(LookAtFrame& f, float4 target, float cone)
{
    // Reads the head's global, so the chain down to the head must be current on entry.
    const float4 origin = f.global[f.node[kHead]].t + f.EyeOffset();
    const float4 frame = FrameRotation(f.skeleton, f.global, f.node[kHead]);
    const float4 toTarget = target - origin;
    const float length = Length3(toTarget);
    // The head looks along the negative y axis of its frame; d is the current gaze, as long as the
    // distance to the target.
    const float4 d = QuatRotate(frame, {0, -length, 0, 0});
    float4 q = ArcBetween(d, toTarget);
    if (q.w < 0)
        q = q * -1.0f;
    // The half angle of a cone of (1 - x) half turns about the current look direction.
    const float c = fastmath::Cos((1.0f - cone) * fastmath::kHalfPi);
    // Both sides are cosines of half angles, so a larger c means that the target lies outside the
    // cone. Since q.w is not negative here, c is positive and the division below is valid.
    if (c > q.w)
    {
        // Outside the cone, t grows from 0 at its edge to 1 straight behind, and the turn fades
        // with it. With a cone of 0.5, c is 0.7071; a target straight behind has w = 0, so t = 1
        // and q becomes the identity: the gaze stays ahead instead of flipping from side to side.
        const float t = (c - q.w) / c;
        q = {q.x * (1 - t), q.y * (1 - t), q.z * (1 - t), c + (1 - c) * t};
    }
    return origin + QuatRotate(q, d);
}

void SolveLookAt(LookAtFrame& f, const HumanPose& pose)
{
    // The weights are, in order, the clamp, the body, the head with the neck, and the eyes. Later
    // stages turn through what the earlier ones leave over, so the order from spine to eyes
    // matters.
    const float4 weights{Clamp01(pose.m_LookAtWeight.x), Clamp01(pose.m_LookAtWeight.y), Clamp01(pose.m_LookAtWeight.z), Clamp01(pose.m_LookAtWeight.w)};
    float4 target = pose.m_LookAtPosition;
    target.w = 0;
    if (weights.x > 0)
        target = ClampLookAtTarget(f, target, weights.x);
    const float4 up{0, 1, 0, 0};
    if (weights.y > 0)
    {
        const int32_t bodyBones[3] = {kSpine, kChest, kUpperChest};
        for (int i = 0; i < 3; ++i)
        {
            const int32_t bone = bodyBones[i];
            if (!f.Has(bone))
                continue;
            // The previous turn moved the head, and this bone aims from the head's position and
            // frame. The first bone uses the globals as they came in.
            if (i > 0)
                f.RefreshHeadToSpine();
            // A bone with the next listed bone above it takes half the weight and leaves the rest
            // to that one. With a body weight of 0.8 and all three bones, they get 0.4, 0.4 and
            // 0.8; without an upper chest, the spine gets 0.4 and the chest 0.8.
            const bool bonesAbove = i < 2 && f.Has(bodyBones[i + 1]);
            const float weight = bonesAbove ? weights.y * 0.5f : weights.y;
            f.TurnBone(bone, f.global[f.node[kHead]].t, FrameRotation(f.skeleton, f.global, f.node[kHead]), up, target, weight);
        }
    }
    if (weights.z > 0)
    {
        // The last body turn left the globals above that bone stale.
        f.RefreshHeadToSpine();
        if (f.Has(kNeck))
        {
            const float4 origin = f.global[f.node[kHead]].t + f.EyeOffset();
            f.TurnBone(kNeck, origin, FrameRotation(f.skeleton, f.global, f.node[kHead]), up, target, weights.z * 0.5f);
            // Carries the neck's turn into the head before the head measures its own gaze.
            ComputeGlobalChain(f.skeleton, f.local, f.global, f.node[kHead], f.node[kNeck]);
        }
        const int32_t head = f.node[kHead];
        // The gaze starts between the eyes but the head turns about its own joint, so one turn
        // does not aim exactly. Each pass measures the remaining error from the moved eyes. The
        // squared weight makes up for the repetition: 0.5 gives 0.25 in each pass.
        for (int pass = 0; pass < 3; ++pass)
        {
            const float4 origin = f.global[head].t + f.EyeOffset();
            f.TurnBone(kHead, origin, FrameRotation(f.skeleton, f.global, head), up, target, weights.z * weights.z);
            ComputeGlobalChain(f.skeleton, f.local, f.global, head, head);
        }
    }
    if (weights.w > 0)
    {
        // After the head passes the globals from the spine up to the head's parent are
        // current, and an eye's turn touches only that eye, so the chain starts at the head.
        const bool headCurrent = weights.z > 0;
        for (int32_t eye : {kLeftEye, kRightEye})
        {
            if (!f.Has(eye))
                continue;
            ComputeGlobalChain(f.skeleton, f.local, f.global, f.node[eye], headCurrent ? f.node[kHead] : f.node[kSpine]);
            const int32_t n = f.node[eye];
            // LookAtBoneRotation looks against the given axis, so -x makes an eye look along +x of
            // its frame. The origin is the eye itself, so no offset between gaze and pivot
            // remains.
            f.TurnBone(eye, f.global[n].t, FrameRotation(f.skeleton, f.global, n), {-1, 0, 0, 0}, target, weights.w);
        }
    }
}

// A node's local rotation split into axes space, and its zero-muscle rotation.
float4 AxesSpaceRotation(const Skeleton& skeleton, int32_t node, float4 localRotation)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    if (axes < 0 || uint32_t(axes) >= skeleton.m_AxesArray.m_Count)
        return localRotation;
    const Axes& frame = skeleton.m_AxesArray[axes];
    // The inverse of how a muscle rotation is wrapped into a local one: a joint at its zero-muscle
    // rotation PreQ * conj(PostQ) comes out as the identity.
    return NormalizePoseQuaternion(QuatMultiply(QuatMultiply(QuatConjugate(frame.m_PreQ), localRotation), frame.m_PostQ));
}

float4 ZeroMuscleRotation(const Skeleton& skeleton, int32_t node)
{
    const int32_t axes = skeleton.m_Node[node].m_AxesId;
    if (axes < 0 || uint32_t(axes) >= skeleton.m_AxesArray.m_Count)
        return kIdentityQuaternion;
    const Axes& frame = skeleton.m_AxesArray[axes];
    return NormalizePoseQuaternion(QuatMultiply(frame.m_PreQ, QuatConjugate(frame.m_PostQ)));
}

// The rotations from b up to a in the frame of a's parent (whose scratch rotation is reset).
void ComposeRotationsUnderParent(const Skeleton& skeleton, const xform* local, xform* scratch, int32_t a, int32_t b)
{
    const int32_t parent = skeleton.m_Node[a].m_ParentId;
    // With an identity parent, the chain accumulates relative to that parent. Positions in the
    // scratch pose are not computed and must not be read.
    if (parent >= 0)
        scratch[parent].q = kIdentityQuaternion;
    ComputeGlobalRotationChain(skeleton, local, scratch, b, a);
}

void RestoreChildOrientation(const Skeleton& skeleton, xform* local, xform* scratch, int32_t a, int32_t b, float4 orientation)
{
    // After a has changed, the chain from a to b is composed again and b's local rotation is
    // solved against its new parent, so b keeps the given orientation while the change in a is
    // absorbed by b's joint.
    ComposeRotationsUnderParent(skeleton, local, scratch, a, b);
    scratch[b].q = orientation;
    const int32_t parent = skeleton.m_Node[b].m_ParentId;
    local[b].q = NormalizePoseQuaternion(QuatMultiply(QuatConjugate(scratch[parent].q), orientation));
}

bool LimbNodes(const Human& human, int32_t goal, int32_t& top, int32_t& middle, int32_t& end)
{
    top = human.m_HumanBoneIndex[kGoalBones[goal][1]];
    middle = human.m_HumanBoneIndex[kGoalBones[goal][2]];
    end = human.m_HumanBoneIndex[kGoalBones[goal][3]];
    // The three outputs are written even on failure and may then hold -1, so they may be used as
    // node indices only after a true result.
    return top >= 0 && middle >= 0 && end >= 0;
}
} // namespace

// Passing this check lets SolveHumanPoseIK use the spine, head and limb nodes without testing each
// one. Chests, neck and eyes are optional and are tested where they are used.
bool HumanHasSolverBones(const Human& human)
{
    if (human.m_Skeleton.Get() == nullptr)
        return false;
    for (int32_t bone : {kHips, kSpine, kHead})
    {
        if (human.m_HumanBoneIndex[bone] < 0)
            return false;
    }
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        int32_t top, middle, end;
        if (!LimbNodes(human, goal, top, middle, end))
            return false;
    }
    return true;
}

float4 LookAtBoneRotation(const xform& boneGlobal, float4 origin, float4 frameRotation, float4 axis, float4 target, float weight)
{
    const float distance = Length3(target - origin);
    // The point the current gaze reaches at the target's distance. Turning it about the bone,
    // rather than about the origin, accounts for a gaze that starts away from the pivot.
    const float4 lookPoint = origin - QuatRotate(frameRotation, axis * distance);
    const float4 r = ArcBetween(lookPoint - boneGlobal.t, target - boneGlobal.t);
    // Scaling x, y and z but not w gives no turn at weight 0 and the full arc at 1. In between it
    // is not linear in the angle: half of a 90 degree arc gives about 53 degrees.
    return NormalizePoseQuaternion({weight * r.x, weight * r.y, weight * r.z, r.w});
}

bool StretchLimb(int32_t top, int32_t middle, int32_t end, float4 goalPoint, float stretch, SkeletonPose& localPose, const SkeletonPose& globalPose)
{
    const xform* global = globalPose.m_X.begin();
    xform* local = localPose.m_X.begin();
    const float reach = Length3(global[middle].t - global[top].t) + Length3(global[end].t - global[middle].t);
    // Written as negated comparisons so that NaN is rejected too.
    if (!(reach > 0) || !(stretch > 0))
        return false;
    const float ratio = Length3(goalPoint - global[top].t) / reach;
    if (!(ratio > 1 - stretch))
        return false;
    // Stretching starts before the limb is straight and ends beyond it. With stretch 0.05, a ratio
    // of 0.95 gives k = 0, a ratio of 1 gives k = 0.5 and a growth of 1.0125, and 1.05 or more
    // gives the full 1.05. Squaring k lets the growth set in without a jerk.
    const float k = Clamp01((ratio - (1 - stretch)) / (2 * stretch));
    const float grow = 1 + stretch * k * k;
    local[middle].t = local[middle].t * grow;
    local[end].t = local[end].t * grow;
    // True means that the local translations changed and the limb's globals are now stale; the
    // caller must recompute them before solving.
    return true;
}

void SolveLimbTwoBone(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const xform& goal, SkeletonPose& localPose, SkeletonPose& globalPose,
                      float weight)
{
    xform* local = localPose.m_X.begin();
    xform* global = globalPose.m_X.begin();
    // Kept for blending by weight and for undoing the joint change below if the limb turns out to
    // be degenerate.
    const float4 topStart = local[top].q;
    const float4 middleStart = local[middle].q;

    // Keep the middle joint's twist, drop its first bend and soften the second, so the
    // solve starts from a joint bending in its own plane.
    const float4 muscles = GetNodeMuscles(skeleton, localPose, middle) * float4{1, 0, 0.9f, 0};
    SetNodeMuscles(skeleton, localPose, muscles, middle);
    ComputeGlobalChain(skeleton, local, global, end, middle);

    const float4 t = global[top].t;
    const float upper = Length3(global[middle].t - t);
    const float lower = Length3(global[end].t - global[middle].t);
    // A segment without length has no triangle to solve. The middle joint has already been
    // altered, so both rotations are put back and the globals recomputed.
    if (!(upper > 0) || !(lower > 0))
    {
        local[top].q = topStart;
        local[middle].q = middleStart;
        ComputeGlobalChain(skeleton, local, global, end, top);
        return;
    }
    const float current = TriangleAngle(upper, lower, Length3(global[end].t - t));
    const float wanted = TriangleAngle(upper, lower, Length3(goal.t - t));
    // The normal of the limb's plane. For a perfectly straight limb it is zero, and the bend below
    // then reduces to no rotation.
    const float4 axis = Direction(CrossProduct(global[middle].t - t, global[end].t - global[middle].t));
    // Half the change of the joint angle, as a quaternion needs it. From 150 degrees to 90, half
    // is 30, and the lower segment turns by 60 about the axis, closing the joint.
    const float half = (current - wanted) * 0.5f;
    const float s = fastmath::Sin(half);
    const float4 bend{axis.x * s, axis.y * s, axis.z * s, fastmath::Cos(half)};
    global[middle].q = NormalizePoseQuaternion(QuatMultiply(bend, global[middle].q));
    LocalFromGlobal(skeleton, global, local, middle);
    // Blends from the rotation before the joint was softened, so weight 0 returns exactly to the
    // input pose.
    local[middle].q = NormalizePoseQuaternion(middleStart + (Aligned(local[middle].q, middleStart) - middleStart) * weight);
    ComputeGlobalChain(skeleton, local, global, end, middle);

    // With the distance settled by the middle joint, swinging the whole limb about its top brings
    // the end onto the line to the goal.
    const float4 r = ArcBetween(global[end].t - t, goal.t - t);
    global[top].q = QuatMultiply(r, global[top].q);
    LocalFromGlobal(skeleton, global, local, top);
    // The top gives way much more slowly than the middle: at weight 0.5 only 0.0625 of its
    // original rotation is mixed back, so the limb still points at the goal while its bend is half
    // blended. At weight 0 the original rotation is fully restored.
    const float back = (1 - weight) * (1 - weight) * (1 - weight) * (1 - weight);
    local[top].q = NormalizePoseQuaternion(local[top].q + (Aligned(topStart, local[top].q) - local[top].q) * back);
    ComputeGlobalChain(skeleton, local, global, end, top);
}

void ApplyLimbHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, float4 hint, SkeletonPose& localPose, SkeletonPose& globalPose, float weight,
                   float threshold)
{
    xform* local = localPose.m_X.begin();
    xform* global = globalPose.m_X.begin();
    const float4 t = global[top].t;
    const float4 u = global[end].t - t;
    const float length = Length3(u);
    if (!(length > 0))
        return;
    const float4 n = u * (1.0f / length);
    const float4 m = global[middle].t - t;
    const float4 h = hint - t;
    // Parts of the middle joint and of the hint perpendicular to the line from top to end. An arc
    // between them turns about that line, so the limb swivels towards the hint while its end stays
    // where it is.
    const float4 p = m - n * Dot3(m, n);
    const float4 q = h - n * Dot3(h, n);
    const float offset = Length3(p);
    // A straight limb or a hint on the line gives no direction to swivel from or to.
    if (!(offset > 0) || !(Length3(q) > 0))
        return;
    const float limit = (Length3(m) + Length3(global[end].t - global[middle].t)) * threshold;
    if (!(offset > limit))
        return;
    // Fades the hint in between one and two limits, because the bend direction of a nearly
    // straight limb is unstable. With a limb length of 1 and threshold 0.05, the limit is 0.05: an
    // offset of 0.075 gives 0.5, and 0.1 or more gives 1.
    const float ramp = offset > 2 * limit ? 1.0f : 1.0f - (2 * limit - offset) / (2 * limit - limit);
    float4 r = ArcBetween(p, q);
    r = {r.x * ramp * weight, r.y * ramp * weight, r.z * ramp * weight, r.w};
    global[top].q = NormalizePoseQuaternion(QuatMultiply(r, global[top].q));
    LocalFromGlobal(skeleton, global, local, top);
    ComputeGlobalChain(skeleton, local, global, end, top);
}

void SetGoalEndRotation(const Human& human, float4 desiredRotation, int32_t goal, SkeletonPose& localPose, SkeletonPose& globalPose, SkeletonPose& workPose)
{
    const Skeleton& skeleton = *human.m_Skeleton.Get();
    int32_t top, middle, end;
    if (!LimbNodes(human, goal, top, middle, end))
        return;
    xform* local = localPose.m_X.begin();
    xform* global = globalPose.m_X.begin();
    // The desired rotation is global, so the parent's global rotation must be current before it
    // can be made local.
    const int32_t parent = skeleton.m_Node[end].m_ParentId;
    const float4 parentRotation = parent >= 0 ? global[parent].q : kIdentityQuaternion;
    local[end].q = NormalizePoseQuaternion(QuatMultiply(QuatConjugate(parentRotation), desiredRotation));
    // Hands twist about the end joint to the middle bone, so a turned palm or foot is not taken up
    // by the wrist or ankle alone. It changes both locals and overwrites the work pose, hence the
    // recomputation that follows.
    TransferEndTwist(human, localPose, workPose, kGoalBones[goal][2], kGoalBones[goal][3], 0.05f);
    ComputeGlobalChain(skeleton, local, global, end, middle);
}

bool SolveHumanPoseIK(const Human& human, const HumanPose& pose, SkeletonPose& localPose, SkeletonPose& globalPose, SkeletonPose& workPose)
{
    if (!HumanHasSolverBones(human))
        return false;
    const Skeleton& skeleton = *human.m_Skeleton.Get();
    // Node indices are used on the three poses unchecked from here on, so each must cover the
    // whole skeleton. Until this point nothing has been written.
    if (localPose.m_X.m_Count < skeleton.m_Count || globalPose.m_X.m_Count < skeleton.m_Count || workPose.m_X.m_Count < skeleton.m_Count)
        return false;
    xform* local = localPose.m_X.begin();
    xform* global = globalPose.m_X.begin();

    LookAtFrame frame{human, skeleton, local, global, {}};
    for (int32_t bone = 0; bone < kBoneCount; ++bone)
        frame.node[bone] = human.m_HumanBoneIndex[bone];
    // Comes before the limbs because turning the spine moves whatever hangs from it.
    SolveLookAt(frame, pose);

    const int32_t hips = human.m_HumanBoneIndex[kHips];
    // Limbs whose globals from the hips down were brought up to date by their position goal;
    // the limb solves touch no node above a limb's top, so these stay current.
    bool limbCurrent[kGoalCount] = {};
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        int32_t top, middle, end;
        // The result can be ignored, as HumanHasSolverBones has already found the nodes of each
        // limb.
        LimbNodes(human, goal, top, middle, end);
        const HumanGoal& request = pose.m_GoalArray[goal];
        if (request.m_WeightT > 0)
        {
            const float weight = request.m_WeightT < 1 ? request.m_WeightT : 1.0f;
            ComputeGlobalChain(skeleton, local, global, end, hips);
            // The weighted point decides only how far the limb stretches. The solver gets the full
            // goal and applies the weight itself, so the weight is not applied twice to the bend.
            const float4 point = global[end].t + (request.m_X.t - global[end].t) * weight;
            const float stretch = weight * (goal < 2 ? human.m_LegStretch : human.m_ArmStretch);
            if (StretchLimb(top, middle, end, point, stretch, localPose, globalPose))
                ComputeGlobalChain(skeleton, local, global, end, top);
            SolveLimbTwoBone(skeleton, top, middle, end, request.m_X, localPose, globalPose, weight);
            limbCurrent[goal] = true;
        }
        if (request.m_HintWeightT > 0)
        {
            // Brings the limb up to date before the hint reads its three joints.
            ComputeGlobalChain(skeleton, local, global, end, top);
            ApplyLimbHint(skeleton, top, middle, end, request.m_HintT, localPose, globalPose, request.m_HintWeightT < 1 ? request.m_HintWeightT : 1.0f, 0.05f);
        }
    }
    // Rotations wait for a second loop because placing a limb turns its end along with it.
    for (int32_t goal = 0; goal < kGoalCount; ++goal)
    {
        const HumanGoal& request = pose.m_GoalArray[goal];
        if (!(request.m_WeightR > 0))
            continue;
        int32_t top, middle, end;
        LimbNodes(human, goal, top, middle, end);
        const float weight = request.m_WeightR < 1 ? request.m_WeightR : 1.0f;
        if (!limbCurrent[goal])
            ComputeGlobalChain(skeleton, local, global, end, hips);
        const float4 postQ = PostQOf(skeleton, end);
        const float4 f = FrameRotation(skeleton, global, end);
        // The goal rotation is given in the end node's axes frame, so the current one is taken in
        // that frame as well, blended, and the post rotation is then removed to get the node's own
        // global rotation.
        const float4 g = NormalizePoseQuaternion(f + (Aligned(request.m_X.q, f) - f) * weight);
        SetGoalEndRotation(human, NormalizePoseQuaternion(QuatMultiply(g, QuatConjugate(postQ))), goal, localPose, globalPose, workPose);
    }
    return true;
}

namespace
{
// The skeleton nodes a and b of a twist pair, with their rotations composed under a's
// parent into the scratch pose; null when the human lacks either bone or a is the root.
const Skeleton* ComposeTwistPair(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t boneA, int32_t boneB, int32_t& a, int32_t& b)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    a = human.m_HumanBoneIndex[boneA];
    b = human.m_HumanBoneIndex[boneB];
    if (skeleton == nullptr || a < 0 || b < 0 || skeleton->m_Node[a].m_ParentId < 0)
        return nullptr;
    ComposeRotationsUnderParent(*skeleton, localPose.m_X.begin(), scratchPose.m_X.begin(), a, b);
    return skeleton;
}
} // namespace

void DistributeTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t boneA, int32_t boneB, float weight)
{
    int32_t a = -1, b = -1;
    const Skeleton* skeleton = ComposeTwistPair(human, localPose, scratchPose, boneA, boneB, a, b);
    if (skeleton == nullptr)
        return;
    xform* local = localPose.m_X.begin();
    xform* scratch = scratchPose.m_X.begin();
    const float4 orientationB = scratch[b].q;
    const float4 start = local[a].q;
    float4 muscles = GetNodeMuscles(*skeleton, localPose, a);
    // The x muscle is the twist. With weight 0.5, a twist of 0.6 is set to 0.3, and the final step
    // puts what a lost into b, which keeps its orientation.
    muscles.x *= weight;
    SetNodeMuscles(*skeleton, localPose, muscles, a);
    KeepNodeAxis(*skeleton, start, local[a].q, a);
    // Must come last, since it composes from the final rotation of a.
    RestoreChildOrientation(*skeleton, local, scratch, a, b, orientationB);
}

void TransferEndTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose, int32_t boneA, int32_t boneB, float thresholdDegrees)
{
    int32_t a = -1, b = -1;
    const Skeleton* skeleton = ComposeTwistPair(human, localPose, scratchPose, boneA, boneB, a, b);
    if (skeleton == nullptr)
        return;
    xform* local = localPose.m_X.begin();
    xform* scratch = scratchPose.m_X.begin();
    const float4 start = local[a].q;
    const float4 target = scratch[b].q;

    const float4 endInAxes = AxesSpaceRotation(*skeleton, b, local[b].q);
    // Keeps the division finite near a half turn, where w approaches zero; the arc tangent then
    // still gives almost 90 degrees.
    const float w = std::fabs(endInAxes.w) < 0.000001f ? 0.000001f : endInAxes.w;
    // The twist about x is twice the arc tangent of x / w, so equal x and w mean 90 degrees.
    const float twistDegrees = std::fabs(2.0f * atanf(endInAxes.x / w)) * 57.29578f;
    // A negligible twist leaves both bones exactly as they were, which avoids disturbing them with
    // rounding.
    if (twistDegrees < thresholdDegrees)
        return;

    // Both joints are set to zero muscles to find the orientation b would have at rest. The
    // rotation from there to the target is then given to a alone: new a times b's rest rotation is
    // the target again.
    local[a].q = ZeroMuscleRotation(*skeleton, a);
    local[b].q = ZeroMuscleRotation(*skeleton, b);
    ComposeRotationsUnderParent(*skeleton, local, scratch, a, b);
    const float4 composed = scratch[b].q;
    local[a].q = NormalizePoseQuaternion(QuatMultiply(QuatMultiply(target, QuatConjugate(composed)), local[a].q));
    KeepNodeAxis(*skeleton, start, local[a].q, a);
    // KeepNodeAxis may have changed a since, so b is solved again to hold the orientation it had
    // on entry.
    RestoreChildOrientation(*skeleton, local, scratch, a, b, target);
}

void SolveHumanTwist(const Human& human, SkeletonPose& localPose, SkeletonPose& scratchPose)
{
    // In each limb the lower segment comes before the upper one. Reducing the upper segment's
    // twist puts the remainder into the lower bone's local rotation, which would otherwise be
    // scaled a second time by the lower segment's weight.
    const struct
    {
        int32_t a, b;
        float weight;
    } segments[] = {
        {kLeftLowerArm, kLeftHand, human.m_ForeArmTwist}, {kLeftUpperArm, kLeftLowerArm, human.m_ArmTwist},
        {kRightLowerArm, kRightHand, human.m_ForeArmTwist}, {kRightUpperArm, kRightLowerArm, human.m_ArmTwist},
        {kLeftLowerLeg, kLeftFoot, human.m_LegTwist}, {kLeftUpperLeg, kLeftLowerLeg, human.m_UpperLegTwist},
        {kRightLowerLeg, kRightFoot, human.m_LegTwist}, {kRightUpperLeg, kRightLowerLeg, human.m_UpperLegTwist},
    };
    // A pair with an absent bone is skipped inside DistributeTwist, so this pass also works on a
    // human that SolveHumanPoseIK refuses.
    for (const auto& segment : segments)
        DistributeTwist(human, localPose, scratchPose, segment.a, segment.b, segment.weight);
}
} // namespace kolvex
