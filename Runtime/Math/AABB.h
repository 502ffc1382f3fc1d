#pragma once
// Axis-aligned boxes and the stateless operations on them. An AABB is a centre and
// half-size (extent) per axis; its minimum corner is centre - extent and its maximum
// centre + extent. No operation checks the sign of the extents. The default box is
// empty at the origin.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class Matrix4x4f;
struct Quaternionf;
struct MinMaxAABB;

struct AABB
{
    Vector3f m_Center = Vector3f(0, 0, 0);
    Vector3f m_Extent = Vector3f(0, 0, 0);

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    bool operator==(const AABB& o) const { return m_Center == o.m_Center && m_Extent == o.m_Extent; }

    static const AABB zero;
};

// Faces count as inside.
bool IsInside(const AABB& box, const Vector3f& point);
// Touching faces count as inside.
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer);
// Strict: boxes that only touch do not intersect.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Boxes that touch intersect.
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Squared distance from the point to the box; 0 inside.
float CalculateSqrDistance(const Vector3f& point, const AABB& box);
// sphere = (centre, radius); a sphere that only touches the box does not intersect it.
bool IntersectAABBSphere(const AABB& box, const Vector4f& sphere);

// Corner k takes the maximum on x when bit 0 of k is set, on y for bit 1, on z for bit 2.
void GetAABBCorners(const AABB& box, Vector3f corners[8]);

// The smallest box holding the transformed box (bottom row of the matrix ignored).
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result);
void TransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
void InverseTransformAABBByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
// The same through the eight transformed corners.
void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& result);
void TransformMinMaxAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& result);

// Flags: bit 1 set means the matrix may hold any scale and shear; clear means no scale
// (flags 0) or a uniform scale (other flags).
enum
{
    kTransformedAABBUniformScale = 1,
    kTransformedAABBGeneral = 2,
};
bool IntersectTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& boxToWorld, int flags, const Vector3f& sphereCenter, float sphereRadius);

// A segment P0..P1 thickened to radius a lies inside the sphere (both ends strict).
bool IsSegmentInsideSphere(const Vector3f& p0, const Vector3f& p1, float segmentRadius, const Vector3f& sphereCenter, float sphereRadius);
