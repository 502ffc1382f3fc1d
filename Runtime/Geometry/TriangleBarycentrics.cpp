/*
 * Projects the triangle and the point onto a coordinate plane and takes ratios of signed areas
 * there: a vertex's weight is the area the point spans with the opposite edge, over the whole.
 */
#include "Runtime/Geometry/TriangleBarycentrics.h"

#include <cmath>

namespace
{
struct ProjectedPoint
{
    float first;
    float second;
};

float CrossOfProjection(const ProjectedPoint& a, const ProjectedPoint& b)
{
    return a.first * b.second - a.second * b.first;
}
} // namespace

Vector3f ComputeTriangleBarycentrics(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p)
{
    const Vector3f ab = b - a, ac = c - a;
    const Vector3f normal = Cross(ab, ac);
    const float nx = std::fabs(normal.x), ny = std::fabs(normal.y), nz = std::fabs(normal.z);
    // The projection keeps the two coordinates other than the normal's largest axis.
    int dropped = 2;
    if (nx >= ny && nx >= nz)
        dropped = 0;
    else if (ny >= nx && ny >= nz)
        dropped = 1;
    auto project = [dropped](const Vector3f& v) {
        if (dropped == 0)
            return ProjectedPoint{v.y, v.z};
        if (dropped == 1)
            return ProjectedPoint{v.x, v.z};
        return ProjectedPoint{v.x, v.y};
    };
    // This is plus or minus the normal's largest component; the sign cancels because the
    // numerators use the same projection.
    const float denominator = CrossOfProjection(project(ab), project(ac));
    if (denominator == 0.0f)
        return Vector3f(1.0f, 0.0f, 0.0f);
    // With a (0,0,0), b (1,0,0), c (0,1,0) and p (0.25,0.5,0), u and v are 0.25, leaving 0.5 for
    // c.
    const float u = CrossOfProjection(project(b - p), project(c - p)) / denominator;
    const float v = CrossOfProjection(project(c - p), project(a - p)) / denominator;
    return Vector3f(u, v, 1.0f - u - v);
}
