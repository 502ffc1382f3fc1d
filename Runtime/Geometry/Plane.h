#pragma once
// A plane is a normal n and a distance d; the signed distance of p is dot(n, p) + d and
// a point with a non-negative distance is inside. Culling planes point inward. Normals
// need not be unit length. A PlaneBlock holds four planes component-wise for four-wide
// evaluation.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

struct PlaneBlock
{
    Vector4f normalX;
    Vector4f normalY;
    Vector4f normalZ;
    Vector4f distance;
};
