#pragma once
// Axis-aligned bounding box as centre and half-size (extent); the default box is
// empty at the origin. The geometry module adds its operations around it.

#include "Runtime/Math/Vector3.h"

struct AABB
{
    Vector3f m_Center = Vector3f(0, 0, 0);
    Vector3f m_Extent = Vector3f(0, 0, 0);

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
};
