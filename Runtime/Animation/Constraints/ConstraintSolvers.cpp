/*
 * Turns constraint records into local transform values. A job block calls SolveConstraint for each
 * record of its range; that sums and scales the source weights, then hands over to one solver per
 * kind, or writes the rest values when there is nothing to weigh. The solvers gather the sources
 * in world space, bring the result into the target's parent frame, mix it with the rest value by
 * the constraint weight, choose axes by mask and store. Transforms are read straight from the
 * hierarchies and not changed here, so they must stay still while a job runs.
 */
#include "Runtime/Animation/Constraints/ConstraintSolvers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Math/RotationOrder.h"

namespace constraint_math
{
namespace
{
constexpr float kSolverTwoPi = 6.2831855f;

// Approximates the sine of e whole turns for e from -0.25 to 0.25; at 0.25 it yields about 1.
// Outside that range the polynomial drifts away, so FastSinCos folds its angle first.
float SinePolynomial(float e)
{
    const float e2 = e * e;
    return e * (6.2831855f + e2 * (-41.34166f + e2 * (81.60182f + e2 * (-76.56862f + e2 * 39.657032f))));
}

// Sine and cosine of h through the polynomial over a quarter turn.
void FastSinCos(float h, float& sine, float& cosine)
{
    const float t = h / kSolverTwoPi;
    // The distance to the nearest whole turn lies between 0 and 0.5, which puts the argument
    // between -0.25 and 0.25. For half a turn t is 0.5, the distance 0.5 and the argument -0.25,
    // so the cosine is -1. The sine is the cosine of the angle less a quarter turn.
    cosine = SinePolynomial(0.25f - std::fabs(t - std::round(t)));
    const float shifted = t - 0.25f;
    sine = SinePolynomial(0.25f - std::fabs(shifted - std::round(shifted)));
}

Vector3f PositionOf(const TransformHierarchy& h, int32_t node)
{
    const float* p = h.localTRS[node].position;
    return Vector3f(p[0], p[1], p[2]);
}
Quaternionf RotationOf(const TransformHierarchy& h, int32_t node)
{
    const float* q = h.localTRS[node].rotation;
    return Quaternionf(q[0], q[1], q[2], q[3]);
}
Vector3f ScaleOf(const TransformHierarchy& h, int32_t node)
{
    const float* s = h.localTRS[node].scale;
    return Vector3f(s[0], s[1], s[2]);
}

// Zero gives 0, not 1, so a zero scale flips no rotation and makes a scale product zero.
float SignOf(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

// A rotation seen through a scale with negative components.
Quaternionf MirrorByScale(Quaternionf q, const Vector3f& scale)
{
    // A component changes sign when the scale's signs on the other two axes are opposite. With
    // scale (-1,1,1) x is kept while y and z are negated. Doing it twice restores q, which is why
    // RotationToParentSpace can undo WorldRotation with the same call.
    const float sx = SignOf(scale.x), sy = SignOf(scale.y), sz = SignOf(scale.z);
    if (sy * sz < 0.0f)
        q.x = -q.x;
    if (sx * sz < 0.0f)
        q.y = -q.y;
    if (sx * sy < 0.0f)
        q.z = -q.z;
    return q;
}

void RotationMatrix(const Quaternionf& q, float m[3][3])
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0][0] = 1 - 2 * (y * y + z * z);
    m[0][1] = 2 * (x * y - z * w);
    m[0][2] = 2 * (x * z + y * w);
    m[1][0] = 2 * (x * y + z * w);
    m[1][1] = 1 - 2 * (x * x + z * z);
    m[1][2] = 2 * (y * z - x * w);
    m[2][0] = 2 * (x * z - y * w);
    m[2][1] = 2 * (y * z + x * w);
    m[2][2] = 1 - 2 * (x * x + y * y);
}
} // namespace

Quaternionf EulerRadiansToQuaternion(const Vector3f& radians)
{
    float sx, cx, sy, cy, sz, cz;
    FastSinCos(radians.x * 0.5f, sx, cx);
    FastSinCos(radians.y * 0.5f, sy, cy);
    FastSinCos(radians.z * 0.5f, sz, cz);
    const Quaternionf qx(sx, 0, 0, cx), qy(0, sy, 0, cy), qz(0, 0, sz, cz);
    // The rightmost factor acts first: z, then x, then y.
    return QuaternionMultiply(QuaternionMultiply(qy, qx), qz);
}

Quaternionf EulerDegreesToQuaternion(const Vector3f& degrees) { return EulerRadiansToQuaternion(degrees * 0.017453292f); }

Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to)
{
    const Vector3f a = Normalize(from);
    const Vector3f b = Normalize(to);
    const float d = Dot(a, b);
    if (d >= 1.0f)
        return Quaternionf(0, 0, 0, 1);
    // For nearly opposite directions the cross product and the w below both approach zero and no
    // longer give a reliable axis, so a perpendicular one is picked: by crossing with x, or with y
    // when a itself lies along x.
    if (d <= -0.999999f)
    {
        Vector3f axis = Cross(Vector3f(1, 0, 0), a);
        if (SqrMagnitude(axis) <= 1e-6f)
            axis = Cross(Vector3f(0, 1, 0), a);
        const float lengthSquared = SqrMagnitude(axis);
        if (lengthSquared <= 1e-30f)
            return Quaternionf(0, 0, 0, 1);
        axis = axis / std::sqrt(lengthSquared);
        return Quaternionf(axis.x, axis.y, axis.z, 0);
    }
    const Vector3f c = Cross(a, b);
    // Adding the length product to the cosine gives the half-angle quaternion without
    // trigonometry. From z to x: c = (0,1,0) and w = 0 + 1, normalised (0, 0.707, 0, 0.707), a
    // quarter turn about y.
    const Quaternionf q(c.x, c.y, c.z, d + std::sqrt(SqrMagnitude(a) * SqrMagnitude(b)));
    return Normalize(q);
}

Vector3f WorldPosition(const TransformHierarchy& h, int32_t node)
{
    Vector3f p = PositionOf(h, node);
    // Each ancestor scales, then turns, then shifts the point; the node's own rotation and scale
    // have no effect on it. Local (2,0,0) under a parent at (10,0,0), turned 90 degrees about y
    // and scaled by 2, becomes (4,0,0), (0,0,-4) and (10,0,-4).
    for (int32_t k = h.parentIndex[node]; k >= 0; k = h.parentIndex[k])
        p = PositionOf(h, k) + RotateVectorByQuat(RotationOf(h, k), Scale(ScaleOf(h, k), p));
    return p;
}

Quaternionf WorldRotation(const TransformHierarchy& h, int32_t node)
{
    Quaternionf q = RotationOf(h, node);
    // The child's rotation is mirrored before the ancestor's is applied, since an ancestor's scale
    // acts before its rotation.
    for (int32_t k = h.parentIndex[node]; k >= 0; k = h.parentIndex[k])
        q = QuaternionMultiply(RotationOf(h, k), MirrorByScale(q, ScaleOf(h, k)));
    return q;
}

// Multiplies rotation and scale of the node and its ancestors into one matrix, takes the world
// rotation off again and keeps the diagonal. Off-diagonal parts, which turned children of unevenly
// scaled parents produce, are dropped. Without rotations, scale 2 under scale 3 gives 6.
Vector3f WorldScale(const TransformHierarchy& h, int32_t node)
{
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int32_t k = node; k >= 0; k = h.parentIndex[k])
    {
        float r[3][3];
        RotationMatrix(RotationOf(h, k), r);
        const Vector3f s = ScaleOf(h, k);
        float level[3][3];
        for (int i = 0; i < 3; ++i)
        {
            level[i][0] = r[i][0] * s.x;
            level[i][1] = r[i][1] * s.y;
            level[i][2] = r[i][2] * s.z;
        }
        float product[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                product[i][j] = level[i][0] * m[0][j] + level[i][1] * m[1][j] + level[i][2] * m[2][j];
        // Copied through product because m is still an input while the loops run.
        std::memcpy(m, product, sizeof(m));
    }
    float r[3][3];
    RotationMatrix(WorldRotation(h, node), r);
    float diagonal[3];
    // Column i of the rotation times column i of m is one diagonal entry of the transposed
    // rotation times m.
    for (int i = 0; i < 3; ++i)
        diagonal[i] = r[0][i] * m[0][i] + r[1][i] * m[1][i] + r[2][i] * m[2][i];
    return Vector3f(diagonal[0], diagonal[1], diagonal[2]);
}
} // namespace constraint_math

namespace
{
using constraint_math::EulerDegreesToQuaternion;
using constraint_math::EulerRadiansToQuaternion;
using constraint_math::MirrorByScale;
using constraint_math::SignOf;
using constraint_math::WorldPosition;
using constraint_math::WorldRotation;
using constraint_math::WorldScale;

constexpr float kSolverDegreesToRadians = 0.017453292f;
constexpr float kSolverRadiansToDegrees = 57.29578f;

const Quaternionf kIdentityRotation(0, 0, 0, 1);

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float lengthSquared = SqrMagnitude(v);
    return lengthSquared > 1e-30f ? v / std::sqrt(lengthSquared) : Vector3f(0, 0, 0);
}

Quaternionf NormalizeOrIdentity(const Quaternionf& q)
{
    const float lengthSquared = Dot(q, q);
    return lengthSquared > 1e-30f ? q * (1.0f / std::sqrt(lengthSquared)) : kIdentityRotation;
}

Quaternionf Nlerp(const Quaternionf& a, Quaternionf b, float t)
{
    // q and -q are one rotation; flipping b keeps the blend on the shorter way round. t is not
    // clamped, so a constraint weight of 2 goes on past b.
    if (Dot(a, b) < 0.0f)
        b = Quaternionf(-b.x, -b.y, -b.z, -b.w);
    const Quaternionf r(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), a.w + t * (b.w - a.w));
    return r * (1.0f / Magnitude(r));
}

Vector3f ToVector3(const Vector4f& v) { return Vector3f(v.x, v.y, v.z); }
Vector3f LocalPosition(const TransformAccess& a)
{
    const float* p = a.hierarchy->localTRS[a.index].position;
    return Vector3f(p[0], p[1], p[2]);
}
Quaternionf LocalRotation(const TransformAccess& a)
{
    const float* q = a.hierarchy->localTRS[a.index].rotation;
    return Quaternionf(q[0], q[1], q[2], q[3]);
}
Vector3f LocalScale(const TransformAccess& a)
{
    const float* s = a.hierarchy->localTRS[a.index].scale;
    return Vector3f(s[0], s[1], s[2]);
}
bool HasParent(const TransformAccess& a) { return a.index != 0; }

// The ancestors of the target from the root down to its parent.
void CollectAncestors(const TransformAccess& a, dynamic_array<int32_t>& chain)
{
    for (int32_t k = a.hierarchy->parentIndex[a.index]; k >= 0; k = a.hierarchy->parentIndex[k])
        chain.push_back(k);
    std::reverse(chain.begin(), chain.end());
}

// A zero scale has no inverse; returning 0 flattens that axis instead of spreading infinities into
// the result.
float InverseScaleComponent(float s) { return std::fabs(s) < 1e-9f ? 0.0f : 1.0f / s; }

Vector3f PointToParentSpace(const TransformAccess& target, Vector3f p)
{
    dynamic_array<int32_t> chain(kMemTempJobAlloc);
    CollectAncestors(target, chain);
    const TransformHierarchy& h = *target.hierarchy;
    // Undoes WorldPosition step by step, so the outermost ancestor comes first. Starting at the
    // parent would subtract its position, which is given in its own parent's frame, from a world
    // point.
    for (int32_t k : chain)
    {
        const float* position = h.localTRS[k].position;
        const float* rotation = h.localTRS[k].rotation;
        const float* scale = h.localTRS[k].scale;
        const Vector3f local = RotateVectorByQuat(Conjugate(Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3])),
                                                  p - Vector3f(position[0], position[1], position[2]));
        p = Vector3f(local.x * InverseScaleComponent(scale[0]), local.y * InverseScaleComponent(scale[1]), local.z * InverseScaleComponent(scale[2]));
    }
    return p;
}

Quaternionf RotationToParentSpace(const TransformAccess& target, Quaternionf q)
{
    dynamic_array<int32_t> chain(kMemTempJobAlloc);
    CollectAncestors(target, chain);
    const TransformHierarchy& h = *target.hierarchy;
    for (int32_t k : chain)
    {
        const float* rotation = h.localTRS[k].rotation;
        const float* scale = h.localTRS[k].scale;
        const Quaternionf inverse = Conjugate(Quaternionf(rotation[0], rotation[1], rotation[2], rotation[3]));
        q = QuaternionMultiply(inverse, q);
        // WorldRotation mirrors and then turns, so the turn comes off first and the mirror second.
        q = MirrorByScale(q, Vector3f(scale[0], scale[1], scale[2]));
    }
    return q;
}

Vector3f RemoveAncestorScale(const TransformAccess& target, Vector3f s)
{
    const TransformHierarchy& h = *target.hierarchy;
    // Divides axis by axis and leaves rotations out, so the order of the ancestors does not
    // matter.
    for (int32_t k = h.parentIndex[target.index]; k >= 0; k = h.parentIndex[k])
    {
        const float* scale = h.localTRS[k].scale;
        s = Vector3f(s.x * InverseScaleComponent(scale[0]), s.y * InverseScaleComponent(scale[1]), s.z * InverseScaleComponent(scale[2]));
    }
    return s;
}

Vector3f SelectAxes(const Vector3f& solved, const Vector3f& current, int32_t mask)
{
    // Bits 1, 2 and 4 stand for x, y and z; an axis without its bit keeps the target's current
    // local value. Mask 6 with current x = 7 and solved (2,0,0) gives (7,0,0).
    return Vector3f((mask & 1) ? solved.x : current.x, (mask & 2) ? solved.y : current.y, (mask & 4) ? solved.z : current.z);
}

// Per-axis select on Euler angles; the round trip runs even with all three axes.
Quaternionf SelectRotationAxes(const Quaternionf& solved, const Quaternionf& current, int32_t mask)
{
    const Vector4f solvedAngles = QuaternionToEulerSIMD(Vector4f(solved.x, solved.y, solved.z, solved.w), kOrderZXY);
    const Vector4f currentAngles = QuaternionToEulerSIMD(Vector4f(current.x, current.y, current.z, current.w), kOrderZXY);
    Vector3f angles;
    // Both angle sets are in radians, as the conversion below expects. A kept axis goes to degrees
    // and back, which changes it by rounding at most.
    for (int axis = 0; axis < 3; ++axis)
        (&angles.x)[axis] = (mask & (1 << axis)) ? solvedAngles[axis] : currentAngles[axis] * kSolverRadiansToDegrees * kSolverDegreesToRadians;
    return EulerRadiansToQuaternion(angles);
}

void StorePosition(ConstraintOutput& output, const Vector3f& p)
{
    output.position[0] = p.x;
    output.position[1] = p.y;
    output.position[2] = p.z;
}
void StoreRotation(ConstraintOutput& output, const Quaternionf& q)
{
    output.rotation[0] = q.x;
    output.rotation[1] = q.y;
    output.rotation[2] = q.z;
    output.rotation[3] = q.w;
}
void StoreScale(ConstraintOutput& output, const Vector3f& s)
{
    output.scale[0] = s.x;
    output.scale[1] = s.y;
    output.scale[2] = s.z;
}

// The first accepted source is taken whole; further ones blend in by their weight.
Quaternionf AccumulateRotations(const float* weights, const Quaternionf* rotations, size_t count)
{
    // Identity is the result when no weight is accepted. Each step blends into what came before,
    // so the order of the sources matters: three weights of 1/3 leave the first with 4/9, the
    // second with 2/9 and the third with 1/3.
    Quaternionf q = kIdentityRotation;
    bool any = false;
    for (size_t i = 0; i < count; ++i)
    {
        // Negative weights are skipped here as well.
        if (weights[i] < 1e-6f)
            continue;
        q = any ? Nlerp(q, rotations[i], weights[i]) : rotations[i];
        any = true;
    }
    return NormalizeOrIdentity(q);
}

Vector3f WorldPositionOf(const TransformAccess& a) { return WorldPosition(*a.hierarchy, int32_t(a.index)); }
Quaternionf WorldRotationOf(const TransformAccess& a) { return WorldRotation(*a.hierarchy, int32_t(a.index)); }

int32_t SolvePosition(const ConstraintJobData& r, const float* w, ConstraintOutput& output)
{
    Vector3f p(0, 0, 0);
    // A lone source keeps its raw weight, so 0.5 at (2,0,0) gives (1,0,0), a point on the way to
    // the world origin.
    for (size_t i = 0; i < r.sources.size(); ++i)
        p = p + WorldPositionOf(r.sources[i]) * w[i];
    if (HasParent(r.target))
        p = PointToParentSpace(r.target, p);
    // The offset is added after the change of frame and therefore counts along the parent's axes.
    // Weight 0 yields the rest value and 1 the solved one.
    p = r.restTranslation + (p + r.translationOffset - r.restTranslation) * r.weight;
    StorePosition(output, SelectAxes(p, LocalPosition(r.target), r.translationMask));
    return kConstraintWrotePosition;
}

int32_t SolveRotation(const ConstraintJobData& r, const float* w, ConstraintOutput& output)
{
    dynamic_array<Quaternionf> rotations(kMemTempJobAlloc);
    rotations.reserve(r.sources.size());
    for (const TransformAccess& source : r.sources)
        rotations.push_back(WorldRotationOf(source));
    Quaternionf q = AccumulateRotations(w, rotations.data(), rotations.size());
    if (HasParent(r.target))
        q = RotationToParentSpace(r.target, q);
    // Multiplied on the right, the offset turns about the solved rotation's own axes.
    q = QuaternionMultiply(q, EulerDegreesToQuaternion(r.rotationOffset));
    q = Nlerp(EulerDegreesToQuaternion(r.restRotation), q, r.weight);
    StoreRotation(output, SelectRotationAxes(q, LocalRotation(r.target), r.rotationMask));
    return kConstraintWroteRotation;
}

float FastLog2(float x)
{
    // Reads the exponent and the 23 mantissa bits of the float; the polynomial stands for log2(1 +
    // mantissa). 8 has the exponent field 130 and mantissa 0, giving exactly 3. Zero gives -127
    // instead of minus infinity.
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof(bits));
    const int exponent = int((bits >> 23) & 0xFF);
    const float mantissa = float(bits & 0x7FFFFF) / 8388608.0f;
    return float(exponent - 127) + mantissa * 1.4379071f + mantissa * mantissa * (mantissa * 0.19438113f - 0.6322882f);
}

float FastExp2(float y)
{
    const float whole = std::floor(y);
    const float f = y - whole;
    // The polynomial runs from 1 to 2 as f goes from 0 to 1, so the pieces join at whole numbers.
    // y = 1.5 gives 2 * 1.4206 = 2.8411.
    return std::ldexp(1.0f + 0.6822701f * f + 0.31772992f * f * f, int(whole));
}

// Works on the magnitude, so callers put the sign back themselves. The lower limit keeps the
// result from dropping below 2^-127.
float ScalePower(float value, float exponent) { return FastExp2(std::max(FastLog2(std::fabs(value)) * exponent, -127.0f)); }

int32_t SolveScale(const ConstraintJobData& r, float sum, ConstraintOutput& output)
{
    Vector3f s(1, 1, 1);
    for (size_t i = 0; i < r.sources.size(); ++i)
    {
        const Vector3f v = WorldScale(*r.sources[i].hierarchy, int32_t(r.sources[i].index));
        // Works from the raw weights and their sum, so a lone source gets a share of 1 here
        // whatever its weight. Scales are multiplied, not added: 2 and 8 at equal shares meet near
        // 4. Signs are not weakened by the share, so two negative sources give a positive product.
        const float share = r.sourceWeights[i] / sum;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float component = (&v.x)[axis];
            (&s.x)[axis] *= SignOf(component) * ScalePower(component, share);
        }
    }
    if (HasParent(r.target))
        s = RemoveAncestorScale(r.target, s);
    // The offset counts once per source, over the weight sum, so two sources with sum 1 apply it
    // squared. Its sign survives only for an odd count.
    const float count = float(r.sources.size());
    const bool odd = (r.sources.size() & 1) != 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float offset = (&r.scaleOffset.x)[axis];
        const float sign = odd ? SignOf(offset) : 1.0f;
        float& component = (&s.x)[axis];
        component *= sign * ScalePower(offset, count / sum);
        // An overflowing power gives infinity, and infinity times zero is not a number; the axis
        // then falls back to 1.
        if (!std::isfinite(component))
            component = 1.0f;
    }
    s = r.restScale + (s - r.restScale) * r.weight;
    StoreScale(output, SelectAxes(s, LocalScale(r.target), r.scaleMask));
    return kConstraintWroteScale;
}

int32_t SolveParent(const ConstraintJobData& r, const float* w, ConstraintOutput& output)
{
    Vector3f p(0, 0, 0);
    dynamic_array<Quaternionf> rotations(kMemTempJobAlloc);
    rotations.reserve(r.sources.size());
    for (size_t i = 0; i < r.sources.size(); ++i)
    {
        const Vector3f t = WorldPositionOf(r.sources[i]);
        const Quaternionf rotation = WorldRotationOf(r.sources[i]);
        // The offset lists may be shorter than the source list; what is missing counts as zero.
        const Vector3f offset = i < r.sourceTranslationOffsets.size() ? r.sourceTranslationOffsets[i] : Vector3f(0, 0, 0);
        const Vector3f rotationOffset = i < r.sourceRotationOffsets.size() ? r.sourceRotationOffsets[i] : Vector3f(0, 0, 0);
        // The offset follows the source's rotation but not its scale.
        p = p + (t + RotateVectorByQuat(rotation, offset)) * w[i];
        rotations.push_back(QuaternionMultiply(rotation, NormalizeOrIdentity(EulerDegreesToQuaternion(rotationOffset))));
    }
    Quaternionf q = AccumulateRotations(w, rotations.data(), rotations.size());
    if (HasParent(r.target))
    {
        // Position and rotation both change frame before they meet the rest values, which are
        // local.
        p = PointToParentSpace(r.target, p);
        q = RotationToParentSpace(r.target, q);
    }
    p = r.restTranslation + (p - r.restTranslation) * r.weight;
    StorePosition(output, SelectAxes(p, LocalPosition(r.target), r.translationMask));
    q = Nlerp(EulerDegreesToQuaternion(r.restRotation), q, r.weight);
    StoreRotation(output, SelectRotationAxes(q, LocalRotation(r.target), r.rotationMask));
    return kConstraintWrotePosition | kConstraintWroteRotation;
}

int32_t SolveAim(const ConstraintJobData& r, const float* w, ConstraintOutput& output)
{
    Vector3f c(0, 0, 0);
    for (size_t i = 0; i < r.sources.size(); ++i)
        c = c + WorldPositionOf(r.sources[i]) * w[i];
    const Vector3f targetPosition = WorldPositionOf(r.target);
    const Vector3f d = NormalizeOrZero(c - targetPosition);
    const Vector3f a = NormalizeOrZero(ToVector3(r.aimVector));
    const Vector3f u = NormalizeOrZero(ToVector3(r.upVector));
    const bool hasUpObject = r.upObject.hierarchy != nullptr;
    Vector3f worldUp;
    switch (r.upType)
    {
        case kConstraintUpObject:
            // Without an up object the world origin takes its place.
            worldUp = (hasUpObject ? WorldPositionOf(r.upObject) : Vector3f(0, 0, 0)) - targetPosition;
            break;
        case kConstraintUpObjectRotation:
            worldUp = hasUpObject ? RotateVectorByQuat(WorldRotationOf(r.upObject), ToVector3(r.worldUpVector)) : ToVector3(r.worldUpVector);
            break;
        case kConstraintUpVector:
            worldUp = ToVector3(r.worldUpVector);
            break;
        case kConstraintUpNone:
            worldUp = Vector3f(0, 0, 0);
            break;
        default:
            worldUp = Vector3f(0, 1, 0);
            break;
    }
    worldUp = NormalizeOrZero(worldUp);
    const Quaternionf aim = constraint_math::FromToRotation(a, d);
    // Crossing with d twice leaves the part of the up vector perpendicular to d, negated. Both up
    // vectors are treated alike, so the sign cancels in the roll. A world up parallel to d gives
    // zero, and the roll stays identity.
    const Vector3f worldUpPerpendicular = NormalizeOrZero(Cross(Cross(worldUp, d), d));
    const Vector3f rotatedUp = NormalizeOrZero(RotateVectorByQuat(aim, u));
    const Vector3f upPerpendicular = NormalizeOrZero(Cross(Cross(rotatedUp, d), d));
    Quaternionf roll = kIdentityRotation;
    if (SqrMagnitude(worldUpPerpendicular) > 1e-12f)
        roll = constraint_math::FromToRotation(upPerpendicular, worldUpPerpendicular);
    // For a half turn FromToRotation picks some perpendicular axis, which could turn the aim away
    // from the sources. Rolling about d itself keeps the aim in place.
    if (std::fabs(roll.w) <= 1e-6f)
        roll = Quaternionf(d.x, d.y, d.z, roll.w);
    // The roll is a world rotation applied after the aim, hence on the left.
    Quaternionf q = NormalizeOrIdentity(QuaternionMultiply(roll, aim));
    if (HasParent(r.target))
        q = RotationToParentSpace(r.target, q);
    q = NormalizeOrIdentity(QuaternionMultiply(q, EulerDegreesToQuaternion(r.rotationOffset)));
    q = Nlerp(EulerDegreesToQuaternion(r.restRotation), q, r.weight);
    StoreRotation(output, SelectRotationAxes(q, LocalRotation(r.target), r.rotationMask));
    return kConstraintWroteRotation;
}

// Ignores the axis masks and the constraint weight: the rest values go out whole. For an unknown
// kind the returned 0 tells the caller that output was left untouched.
int32_t WriteRest(const ConstraintJobData& r, ConstraintOutput& output)
{
    switch (r.kind)
    {
        case kConstraintJobPosition:
            StorePosition(output, r.restTranslation);
            return kConstraintWrotePosition;
        case kConstraintJobRotation:
        case kConstraintJobAim:
            StoreRotation(output, EulerDegreesToQuaternion(r.restRotation));
            return kConstraintWroteRotation;
        case kConstraintJobScale:
            StoreScale(output, r.restScale);
            return kConstraintWroteScale;
        case kConstraintJobParent:
            StorePosition(output, r.restTranslation);
            StoreRotation(output, EulerDegreesToQuaternion(r.restRotation));
            return kConstraintWrotePosition | kConstraintWroteRotation;
        default:
            return 0;
    }
}
} // namespace

int32_t SolveConstraint(const ConstraintJobData& record, ConstraintOutput& output)
{
    const size_t count = record.sources.size();
    float sum = 0.0f;
    for (size_t i = 0; i < count && i < record.sourceWeights.size(); ++i)
        sum += record.sourceWeights[i];
    // Besides an empty list this catches weights that cancel, such as 1 and -1, before the
    // division by the sum, and a weight list shorter than the source list, which the code below
    // would read past.
    if (count == 0 || sum == 0.0f || record.sourceWeights.size() < count)
        return WriteRest(record, output);
    dynamic_array<float> weights(kMemTempJobAlloc);
    // Zero is what several sources keep when the sum is not a number.
    weights.resize_initialized(count, 0.0f);
    // One source is not normalised, since dividing by itself would turn its weight into 1 and a
    // half weight could no longer move a target half way.
    if (count == 1)
        weights[0] = record.sourceWeights[0];
    else if (!std::isnan(sum))
        for (size_t i = 0; i < count; ++i)
            weights[i] = record.sourceWeights[i] / sum;
    switch (record.kind)
    {
        case kConstraintJobPosition:
            return SolvePosition(record, weights.data(), output);
        case kConstraintJobRotation:
            return SolveRotation(record, weights.data(), output);
        case kConstraintJobScale:
            return SolveScale(record, sum, output);
        case kConstraintJobParent:
            return SolveParent(record, weights.data(), output);
        case kConstraintJobAim:
            return SolveAim(record, weights.data(), output);
        default:
            return 0;
    }
}

// The ranges must not overlap: blocks may run at the same time, and each record writes its own
// outputs[i] and masks[i] without a lock. masks[i] tells which fields of outputs[i] were written.
// A range with count 0 does nothing.
void SolveConstraintsJob(void* jobData, uint32_t blockIndex)
{
    const SolveConstraintsJobData& data = *static_cast<const SolveConstraintsJobData*>(jobData);
    const JobRange& range = data.ranges[blockIndex];
    for (int64_t i = range.start; i < range.start + range.count; ++i)
        data.masks[i] = SolveConstraint(data.records[i], data.outputs[i]);
}
