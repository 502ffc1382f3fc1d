#pragma once
// Whether a sphere reaches a box placed by a matrix without scale (rotation and
// translation only): the unscaled case of IntersectTransformedAABBSphere, inline for
// callers that test many boxes, where the call would cost as much as the test.

#include <algorithm>
#include <cmath>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

inline bool IntersectUnscaledTransformedAABBSphere(const AABB& localBox, const Matrix4x4f& m, const Vector3f& sphereCenter, float radius)
{
    const Vector3f& c = localBox.m_Center;
    const Vector3f& e = localBox.m_Extent;
    const Vector3f relative = sphereCenter - m.GetPosition();
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        const float o = std::max(std::fabs(Dot(relative, m.GetAxis(i)) - c[i]) - e[i], 0.0f);
        sum += o * o;
    }
    return sum < radius * radius;
}
