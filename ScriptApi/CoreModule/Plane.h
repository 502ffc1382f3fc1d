#pragma once
// The script value Plane: an infinite plane as a unit normal and the distance that puts
// a point p on it when dot(normal, p) + distance = 0. Its layout is the engine's plane,
// so arrays of planes cross to the engine as raw memory.

#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace NuvroEngine
{
struct Plane
{
    Vector3 m_Normal;
    float m_Distance;

    // The normal is normalised; the plane passes through the point.
    static Plane New(Vector3 inNormal, Vector3 inPoint);
    Vector3 normal() const { return m_Normal; }
    float distance() const { return m_Distance; }
    // Signed: positive on the side the normal points to.
    float GetDistanceToPoint(Vector3 point) const;
    // False with enter 0 for a ray along the plane; false with a negative enter for a
    // ray moving away from it.
    bool Raycast(Ray ray, float* enter) const;
    Ref<System::String> ToString() const;
};
static_assert(sizeof(Plane) == 16, "a plane is the engine's four floats");
} // namespace NuvroEngine
