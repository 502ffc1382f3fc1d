/*
 * Intersection, distance and transform helpers for axis-aligned boxes, held either as center and
 * half-size or as two corners. The overlap tests go axis by axis and stop at the first axis that
 * separates the boxes. Transforms either add up absolute matrix entries or, in the variants named
 * Slow, bound eight transformed corners. The sphere test for transformed boxes chooses by its
 * flags between an unscaled, a uniformly scaled and a general path.
 */
#include "Runtime/Math/AABB.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/UnscaledBoxSphere.h"

const AABB AABB::zero = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));

// Points on the surface count as inside, because only values beyond a face are rejected.
bool IsInside(const AABB& box, const Vector3f& p)
{
    for (int i = 0; i < 3; ++i)
    {
        if (p[i] < box.m_Center[i] - box.m_Extent[i] || p[i] > box.m_Center[i] + box.m_Extent[i])
            return false;
    }
    return true;
}

bool IsAABBInsideAABB(const AABB& inner, const AABB& outer)
{
    Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i)
    {
        if (innerMin[i] < outerMin[i] || innerMax[i] > outerMax[i])
            return false;
    }
    return true;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // Strict, so boxes that only touch don't intersect: centers 2 apart with extents 1 and 1
        // give 2 < 2. The negated form also makes a NaN report no intersection.
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        // Differs from the test above only in letting touching boxes count: 2 <= 2 passes.
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    }
    return true;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
    {
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i])
            return false;
    }
    return true;
}

// The result stays untouched when the boxes are apart. Boxes that only touch give a result with no
// thickness on that axis.
bool CalculateMinMaxAABBIntersection(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& result)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    for (int i = 0; i < 3; ++i)
    {
        result.m_Min[i] = std::max(a.m_Min[i], b.m_Min[i]);
        result.m_Max[i] = std::min(a.m_Max[i], b.m_Max[i]);
    }
    return true;
}

float CalculateSqrDistance(const Vector3f& p, const AABB& box)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // Zero while the point lies within the box on this axis, so only the axes it sticks out on
        // add up. For a box at the origin with extent 1, the point (3, 2, 0) gives 2 * 2 + 1 * 1 =
        // 5.
        float outside = std::max(std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i], 0.0f);
        sum += outside * outside;
    }
    return sum;
}

bool IntersectAABBSphere(const AABB& box, const Vector4f& sphere)
{
    // Compares squares to avoid a root, with the radius in w. A sphere that only touches the box
    // doesn't count.
    return CalculateSqrDistance(Vector3f(sphere.x, sphere.y, sphere.z), box) < sphere.w * sphere.w;
}

// The bits of k choose the side: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 is therefore high
// x, low y, high z.
void GetAABBCorners(const AABB& box, Vector3f corners[8])
{
    Vector3f lo = box.GetMin(), hi = box.GetMax();
    for (int k = 0; k < 8; ++k)
        corners[k] = Vector3f((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
}

// The absolute values add up the farthest reach of each half axis whatever its sign, which bounds
// the turned box without visiting its corners. Turned by 45 degrees about z, extents of 1 in x and
// y become 0.707 + 0.707 = 1.414. The result is written last, so it may be the same object as the
// box.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& result)
{
    Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent;
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(m.Get(i, 0)) * box.m_Extent.x + std::fabs(m.Get(i, 1)) * box.m_Extent.y + std::fabs(m.Get(i, 2)) * box.m_Extent.z;
    result = AABB(center, extent);
}

// Takes the center already transformed, because the forward and inverse callers rotate and
// translate in different orders.
static void TransformByRotation(const Matrix3x3f& r, const Vector3f& center, const AABB& box, AABB& result)
{
    Vector3f extent;
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(r.Get(i, 0)) * box.m_Extent.x + std::fabs(r.Get(i, 1)) * box.m_Extent.y + std::fabs(r.Get(i, 2)) * box.m_Extent.z;
    result = AABB(center, extent);
}

static Vector3f Rotate(const Matrix3x3f& r, const Vector3f& v)
{
    return Vector3f(r.Get(0, 0) * v.x + r.Get(0, 1) * v.y + r.Get(0, 2) * v.z,
                    r.Get(1, 0) * v.x + r.Get(1, 1) * v.y + r.Get(1, 2) * v.z,
                    r.Get(2, 0) * v.x + r.Get(2, 1) * v.y + r.Get(2, 2) * v.z);
}

void TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    TransformByRotation(r, Rotate(r, box.m_Center) + position, box, result);
}

void InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    Matrix3x3f r;
    // The conjugate of a unit quaternion is its inverse rotation. The position is subtracted
    // before rotating, the reverse of the forward order.
    QuaternionToMatrix(Conjugate(rotation), r);
    TransformByRotation(r, Rotate(r, box.m_Center - position), box, result);
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& m, AABB& result)
{
    Vector3f corners[8];
    GetAABBCorners(box, corners);
    MinMaxAABB bounds;
    for (const Vector3f& corner : corners)
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    result = bounds.ToAABB();
}

void TransformMinMaxAABBSlow(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& result)
{
    // Collected in a local so that the result may be the same object as the box, whose corners are
    // read until the last pass.
    MinMaxAABB bounds;
    for (int k = 0; k < 8; ++k)
    {
        Vector3f corner((k & 1) ? box.m_Max.x : box.m_Min.x, (k & 2) ? box.m_Max.y : box.m_Min.y, (k & 4) ? box.m_Max.z : box.m_Min.z);
        bounds.Encapsulate(m.MultiplyPoint3(corner));
    }
    result = bounds;
}

// The test for a box under a general (skewed or non-uniformly scaled) transform, on its
// own so that the common case below keeps a small frame.
[[gnu::noinline]] static bool IntersectGenerallyTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, const Vector3f& sphereCenter, float radius)
{
    const Vector3f& c = localBox.m_Center;
    const Vector3f& e = localBox.m_Extent;
    Vector3f axes[3] = {m.GetAxis(0), m.GetAxis(1), m.GetAxis(2)};
    Vector3f delta = sphereCenter - m.MultiplyPoint3(c);
    // A sphere that holds the box's center intersects it whatever its shape, so the axis work
    // below can be skipped.
    if (SqrMagnitude(delta) < radius * radius)
        return true;

    float lengths[3];
    Vector3f units[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(axes[i]);
        // An axis of length zero stays as it is, which avoids a division by zero and makes its dot
        // products 0.
        units[i] = lengths[i] > 0.0f ? axes[i] / lengths[i] : axes[i];
    }
    // The largest cosine between two axes, sign ignored; up to 1e-4 they are treated as
    // perpendicular.
    float skew = std::max({std::fabs(Dot(units[0], units[1])), std::fabs(Dot(units[1], units[2])), std::fabs(Dot(units[2], units[0]))});
    bool orthogonal = skew <= 1e-4f;

    Vector3f normals[3];
    float halfWidths[3];
    if (orthogonal)
    {
        for (int i = 0; i < 3; ++i)
        {
            normals[i] = units[i];
            halfWidths[i] = e[i] * lengths[i];
        }
    }
    else
    {
        // The rows of the inverse of [u0 u1 u2] are the face normals of the
        // parallelepiped, up to the determinant, which the normalisation removes.
        Vector3f rows[3] = {Cross(units[1], units[2]), Cross(units[2], units[0]), Cross(units[0], units[1])};
        float determinant = Dot(units[0], rows[0]);
        for (int i = 0; i < 3; ++i)
        {
            Vector3f row = determinant != 0.0f ? rows[i] / determinant : rows[i];
            float length = Magnitude(row);
            // A flattened box can leave no usable normal. The zero vector then makes both the
            // projection and the half width 0, so this slab never rejects the sphere.
            normals[i] = length > 1e-5f ? row / length : Vector3f(0, 0, 0);
            // The half width is measured along the face normal and not along the edge: a half edge
            // of 2 leaning 60 degrees from the normal counts as 1.
            halfWidths[i] = e[i] * Dot(axes[i], normals[i]);
        }
    }

    float outside[3];
    for (int i = 0; i < 3; ++i)
        outside[i] = std::max(std::fabs(Dot(delta, normals[i])) - std::fabs(halfWidths[i]), 0.0f);
    // Perpendicular normals let the distances combine as squares. With 3, 4 and 0 outside and
    // radius 4.5 this gives 25 against 20.25, a miss, while the largest-slab test below would
    // report a hit.
    if (orthogonal)
        return outside[0] * outside[0] + outside[1] * outside[1] + outside[2] * outside[2] < radius * radius;
    // Conservative: the slabs' corners are not rounded off.
    return std::max({outside[0], outside[1], outside[2]}) < radius;
}

bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, int flags, const Vector3f& sphereCenter, float radius)
{
    if (flags & kTransformedAABBGeneral)
        return IntersectGenerallyTransformedAABBSphere(localBox, m, sphereCenter, radius);
    if (flags == 0)
        return IntersectUnscaledTransformedAABBSphere(localBox, m, sphereCenter, radius);
    const Vector3f& c = localBox.m_Center;
    const Vector3f& e = localBox.m_Extent;
    Vector3f axes[3] = {m.GetAxis(0), m.GetAxis(1), m.GetAxis(2)};
    // One axis stands for all three, so this path needs perpendicular axes of equal length.
    float k = 1.0f / Magnitude(axes[0]);
    Vector3f relative = sphereCenter - m.GetPosition();
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // The dot product holds the scale twice, once from the axis and once from the world
        // offset, so k is applied twice. At scale 2 a local 3 lies 6 away, the dot product is 12,
        // and 0.5 * 0.5 * 12 gives 3 again.
        float p = k * (k * Dot(relative, axes[i]));
        float o = std::max(std::fabs(p - c[i]) - e[i], 0.0f);
        sum += o * o;
    }
    // The radius is a plain length and is scaled only once to reach local space.
    float scaledRadius = k * radius;
    return sum < scaledRadius * scaledRadius;
}

bool IsSegmentInsideSphere(const Vector3f& p0, const Vector3f& p1, float segmentRadius, const Vector3f& sphereCenter, float sphereRadius)
{
    float r2 = sphereRadius * sphereRadius;
    float a2 = segmentRadius * segmentRadius;
    // Treats the segment radius and the distance to an end as the legs of a right triangle. With
    // sphere radius 5, segment radius 3 and an end 4 away, 25 > 25 fails, so touching is not
    // inside. The two ends are enough, because no point between them is farther from the center
    // than the farther end.
    return r2 > a2 + SqrMagnitude(sphereCenter - p0) && r2 > a2 + SqrMagnitude(sphereCenter - p1);
}
