// The ray tests and point-to-segment distances of the geometry helpers.

#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"

namespace Nuvro::MeshBuilding
{
bool MeshMath::RayIntersectsTriangle(const NuvroEngine::Ray& ray, Vector3 a, Vector3 b, Vector3 c, float* distance, Vector3* point)
{
    *distance = 0.0f;
    *point = Vector3::zero();
    float t;
    float u;
    float v;
    if (!RayHitsTriangleEdges(ray.origin(), ray.direction(), a, b - a, c - a, NuvroEngine::Mathf::Epsilon, &t, &u, &v))
        return false;
    *distance = t;
    *point = a * (1.0f - u - v) + b * u + c * v;
    return true;
}

// The outputs are written only on a hit; a miss leaves the caller's values as they were.
bool MeshMath::RayIntersectsTriangleCulled(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c, float* distance, Vector3* normal)
{
    const Vector3 e1 = b - a;
    const Vector3 e2 = c - a;
    const Vector3 p = Vector3::Cross(direction, e2);
    const float det = Vector3::Dot(e1, p);
    // det is positive only when the triangle faces the ray. The division by it waits until a hit
    // is certain, so u and v stay scaled by det and are compared with det, not with 1.
    if (det < NuvroEngine::Mathf::Epsilon)
        return false;
    const Vector3 s = origin - a;
    const float u = Vector3::Dot(s, p);
    if (u < 0.0f || u > det)
        return false;
    const Vector3 q = Vector3::Cross(s, e1);
    const float v = Vector3::Dot(direction, q);
    if (v < 0.0f || u + v > det)
        return false;
    *distance = Vector3::Dot(e2, q) / det;
    *normal = Vector3::Cross(e1, e2);
    return true;
}

float MeshMath::DistancePointLineSegment(Vector2 point, Vector2 start, Vector2 end)
{
    // This is the squared length, which is what the projection divides by. For start (0, 0), end
    // (4, 0) and point (1, 3) it is 16, t is 4 / 16 = 0.25, the nearest point is (1, 0) and the
    // distance 3.
    const float length = (end - start).sqrMagnitude();
    if (length == 0.0f)
        return Vector2::Distance(point, start);
    const float t = Vector2::Dot(point - start, end - start) / length;
    if (t < 0.0f)
        return Vector2::Distance(point, start);
    if (t > 1.0f)
        return Vector2::Distance(point, end);
    return Vector2::Distance(point, start + (end - start) * t);
}

float MeshMath::DistancePointLineSegment(Vector3 point, Vector3 start, Vector3 end)
{
    // A segment of no length is handled first, because t would otherwise be 0 / 0.
    const float length = (end - start).sqrMagnitude();
    if (length == 0.0f)
        return Vector3::Distance(point, start);
    const float t = Vector3::Dot(point - start, end - start) / length;
    if (t < 0.0f)
        return Vector3::Distance(point, start);
    if (t > 1.0f)
        return Vector3::Distance(point, end);
    return Vector3::Distance(point, start + (end - start) * t);
}
} // namespace Nuvro::MeshBuilding
