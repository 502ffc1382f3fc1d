#pragma once
// A ray: origin and direction. The direction need not be normalised; distances along
// the ray are in units of its length (the point at t is origin + t * direction).

#include "Runtime/Math/Vector3.h"

struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Ray() = default;
    constexpr Ray(const Vector3f& o, const Vector3f& d) : origin(o), direction(d) {}

    Vector3f GetPoint(float t) const { return origin + direction * t; }
};
