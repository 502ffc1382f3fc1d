/*
 * Converts a node's three muscle values into a local rotation and reads them back from one. For
 * the tangent frames SetNodeMuscles scales the muscles by the joint limits, builds a rotation in
 * joint space and carries it into the node's space between the pre and post quaternions;
 * GetNodeMuscles undoes those steps in reverse order. KeepNodeAxis works on bare rotations and
 * needs just the post quaternion. Nothing is kept between calls: the skeleton supplies the frame,
 * and the pose or rotation passed in is the sole output.
 */
#include "Runtime/Animation/Evaluation/MuscleSpace.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Animation/Evaluation/FastTrigonometry.h"
#include "Runtime/Math/RotationOrder.h"

namespace kolvex
{
namespace
{
constexpr float kPi = 3.14159265f;
// Slightly below a quarter turn, so the cosine under the half-angle tangent stays away from zero.
constexpr float kHalfAngleLimit = 1.5707954f;
constexpr float kSmallW = 0.000001f;

// Returns null for a negative or out-of-range frame index, which callers treat as a node without a
// joint frame. The node index itself is not checked.
const Axes* NodeAxes(const Skeleton& skeleton, int32_t node)
{
    const int32_t axesId = skeleton.m_Node[node].m_AxesId;
    if (axesId < 0 || uint32_t(axesId) >= skeleton.m_AxesArray.m_Count)
        return nullptr;
    return &skeleton.m_AxesArray[axesId];
}

float Lane(const float4& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
void SetLane(float4& v, int i, float value) { (i == 0 ? v.x : i == 1 ? v.y : v.z) = value; }

// Brings an angle into the half turn either side of zero by wrapping its magnitude and restoring
// the sign: 270 degrees becomes -90, and -270 becomes 90.
float WrapAngle(float angle)
{
    const float wrapped = std::fmod(std::fabs(angle) + kPi, 2 * kPi) - kPi;
    return angle < 0 ? -wrapped : wrapped;
}

// Keeps the divisions by w finite near a half turn; a tiny negative w also becomes the positive
// constant.
float GuardedW(float w) { return std::fabs(w) < kSmallW ? kSmallW : w; }

// The x axis turned by q, which is the first column of its rotation matrix; q must have unit
// length.
float4 BoneAxis(float4 q)
{
    return {1 - 2 * (q.y * q.y + q.z * q.z), 2 * (q.x * q.y + q.z * q.w), 2 * (q.x * q.z - q.y * q.w), 0};
}
} // namespace

float LimitProject(float minimum, float maximum, float angle)
{
    if (angle < 0)
        return minimum < 0 ? -angle / minimum : minimum > 0 ? angle : 0.0f;
    return maximum > 0 ? angle / maximum : maximum < 0 ? angle : 0.0f;
}

float LimitUnproject(float minimum, float maximum, float muscle)
{
    if (muscle < 0)
        return minimum < 0 ? -minimum * muscle : minimum > 0 ? muscle : 0.0f;
    return maximum > 0 ? muscle * maximum : maximum < 0 ? muscle : 0.0f;
}

void SetNodeMuscles(const Skeleton& skeleton, SkeletonPose& pose, const float4& muscles, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        pose.m_X[node].q = QuatNormalize({muscles.x, muscles.y, muscles.z, 1});
        return;
    }
    float4 a;
    if (axes->m_Type == 3)
    {
        // Qz * Qy * Qx of the half angles, with the polynomial sine and cosine of turns.
        const float hx = muscles.x * 0.5f * fastmath::kInverseTwoPi;
        const float hy = muscles.y * 0.5f * fastmath::kInverseTwoPi;
        const float hz = muscles.z * 0.5f * fastmath::kInverseTwoPi;
        const float sx = fastmath::SinTurns(hx), cx = fastmath::CosTurns(hx);
        const float sy = fastmath::SinTurns(hy), cy = fastmath::CosTurns(hy);
        const float sz = fastmath::SinTurns(hz), cz = fastmath::CosTurns(hz);
        a = {cy * sx * cz - sy * cx * sz, cy * sx * sz + sy * cx * cz, cy * cx * sz - sy * sx * cz, cy * cx * cz + sy * sx * sz};
    }
    else
    {
        float4 t{0, 0, 0, 0};
        for (int i = 0; i < 3; ++i)
        {
            const float angle = WrapAngle(LimitUnproject(Lane(axes->m_Limit.m_Min, i), Lane(axes->m_Limit.m_Max, i), Lane(muscles, i)));
            const float half = std::clamp(angle * 0.5f, -kHalfAngleLimit, kHalfAngleLimit);
            float tangent = fastmath::Sin(half) / fastmath::Cos(half);
            // The sign is applied after the limits, so the limits describe the unflipped joint.
            // GetNodeMuscles therefore removes it before projecting.
            if (std::signbit(Lane(axes->m_Sgn, i)))
                tangent = -tangent;
            SetLane(t, i, tangent);
        }
        // Up to scale, type 1 is the product swing * twist and type 2 is twist * swing; the cross
        // terms come from multiplying (0, y, z, 1) with (x, 0, 0, 1).
        if (axes->m_Type == 1)
            a = {t.x, t.y + t.x * t.z, t.z - t.x * t.y, 1};
        else if (axes->m_Type == 2)
            a = {t.x, t.y - t.x * t.z, t.z + t.x * t.y, 1};
        else
            a = {t.x, t.y, t.z, 1};
        a = QuatNormalize(a);
    }
    // The inverse of this product, conj(pre) * q * post, is what GetNodeMuscles starts from; both
    // rely on unit quaternions.
    pose.m_X[node].q = QuatNormalize(QuatMultiply(QuatMultiply(axes->m_PreQ, a), QuatConjugate(axes->m_PostQ)));
}

float4 GetNodeMuscles(const Skeleton& skeleton, const SkeletonPose& pose, int32_t node)
{
    const float4 local = pose.m_X[node].q;
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
    {
        const float d = GuardedW(local.w);
        return {local.x / d, local.y / d, local.z / d, 0};
    }
    const float4 a = QuatNormalize(QuatMultiply(QuatMultiply(QuatConjugate(axes->m_PreQ), local), axes->m_PostQ));
    float4 angles;
    if (axes->m_Type == 3)
    {
        const Vector3f euler = QuaternionToEuler(Quaternionf(a.x, a.y, a.z, a.w), kOrderXYZ);
        angles = {euler.x, euler.y, euler.z, 0};
    }
    else
    {
        const float d = GuardedW(a.w);
        float4 t{a.x / d, a.y / d, a.z / d, 0};
        // Solves the cross terms of SetNodeMuscles for the two bends. For type 1, y - z * x
        // expands to the original bend times 1 + x * x, a divisor that is at least 1.
        const float twist = 1 + t.x * t.x;
        if (axes->m_Type == 1)
            t = {t.x, (t.y - t.z * t.x) / twist, (t.z + t.y * t.x) / twist, 0};
        else if (axes->m_Type == 2)
            t = {t.x, (t.y + t.z * t.x) / twist, (t.z - t.y * t.x) / twist, 0};
        for (int i = 0; i < 3; ++i)
        {
            float component = Lane(t, i);
            if (std::signbit(Lane(axes->m_Sgn, i)))
                component = -component;
            SetLane(angles, i, 2 * std::atan(component));
        }
        angles.w = 0;
    }
    float4 muscles{0, 0, 0, 0};
    for (int i = 0; i < 3; ++i)
        SetLane(muscles, i, LimitProject(Lane(axes->m_Limit.m_Min, i), Lane(axes->m_Limit.m_Max, i), Lane(angles, i)));
    return muscles;
}

void KeepNodeAxis(const Skeleton& skeleton, const float4& reference, float4& rotation, int32_t node)
{
    const Axes* axes = NodeAxes(skeleton, node);
    if (axes == nullptr)
        return;
    const float4 a = BoneAxis(QuatNormalize(QuatMultiply(reference, axes->m_PostQ)));
    const float4 b = BoneAxis(QuatNormalize(QuatMultiply(rotation, axes->m_PostQ)));
    const float dot = a.x * b.x + a.y * b.y + a.z * b.z;
    const float lengths = std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    // The cross product of b and a with dot + lengths as w is the shortest turn from b to a, since
    // 1 + cos and sin stand in the ratio of the half angle's cosine and sine. Applied on the left,
    // it realigns the axis without adding twist about it.
    const float4 r = QuatNormalize({b.y * a.z - b.z * a.y, b.z * a.x - b.x * a.z, b.x * a.y - b.y * a.x, dot + lengths});
    rotation = QuatMultiply(r, rotation);
}
} // namespace kolvex
