#include "Platform/PhysicsKit/PrimitiveOverlaps.h"

#include <algorithm>
#include <cmath>

namespace PhysicsKit
{
namespace
{
struct Vector
{
    double x, y, z;
};

Vector operator+(const Vector& a, const Vector& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vector operator-(const Vector& a, const Vector& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vector operator*(const Vector& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}

double Dot(const Vector& a, const Vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vector Of(const double v[3])
{
    return {v[0], v[1], v[2]};
}

// The two ends of a rounded shape's segment.
void SegmentOf(const PlacedPrimitive& shape, Vector& start, Vector& end)
{
    const Vector centre = Of(shape.centre);
    const Vector along = Of(shape.axes[0]) * shape.halfLength;
    start = centre - along;
    end = centre + along;
}

// The squared distance between the segments [p1, q1] and [p2, q2]: the closest pair of
// parameters, each clamped to its segment in turn.
double SegmentSegmentDistanceSquared(const Vector& p1, const Vector& q1, const Vector& p2, const Vector& q2)
{
    const Vector d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
    const double a = Dot(d1, d1), e = Dot(d2, d2), f = Dot(d2, r);
    double s = 0, t = 0;
    if (a <= 0 && e <= 0)
    {
        s = t = 0;
    }
    else if (a <= 0)
    {
        t = std::clamp(f / e, 0.0, 1.0);
    }
    else
    {
        const double c = Dot(d1, r);
        if (e <= 0)
        {
            s = std::clamp(-c / a, 0.0, 1.0);
        }
        else
        {
            const double b = Dot(d1, d2);
            const double denominator = a * e - b * b;
            // Parallel segments: any start will do, the clamps below find the closest pair.
            s = denominator > 0 ? std::clamp((b * f - c * e) / denominator, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            if (t < 0)
            {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            }
            else if (t > 1)
            {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    const Vector between = (p1 + d1 * s) - (p2 + d2 * t);
    return Dot(between, between);
}

// The squared distance from the point at `t` along the segment (box coordinates) to the box.
double PointBoxDistanceSquared(const double start[3], const double along[3], const double half[3], double t)
{
    double sum = 0;
    for (int i = 0; i < 3; ++i)
    {
        const double x = start[i] + t * along[i];
        const double outside = std::fabs(x) - half[i];
        if (outside > 0)
            sum += outside * outside;
    }
    return sum;
}

// The squared distance between a segment and a box. Along the segment it is a sum of
// per-axis squares that switch on and off where the segment crosses a face's plane, so
// between those crossings it is one quadratic, minimised in closed form.
double SegmentBoxDistanceSquared(const Vector& segmentStart, const Vector& segmentEnd, const PlacedPrimitive& box)
{
    double start[3], along[3];
    const Vector centre = Of(box.centre);
    for (int i = 0; i < 3; ++i)
    {
        const Vector axis = Of(box.axes[i]);
        start[i] = Dot(segmentStart - centre, axis);
        along[i] = Dot(segmentEnd - segmentStart, axis);
    }
    double breaks[8] = {0.0, 1.0};
    int breakCount = 2;
    for (int i = 0; i < 3; ++i)
    {
        if (along[i] == 0)
            continue;
        for (double side : {-box.halfExtents[i], box.halfExtents[i]})
        {
            const double t = (side - start[i]) / along[i];
            if (t > 0 && t < 1)
                breaks[breakCount++] = t;
        }
    }
    std::sort(breaks, breaks + breakCount);
    double best = std::min(PointBoxDistanceSquared(start, along, box.halfExtents, 0.0), PointBoxDistanceSquared(start, along, box.halfExtents, 1.0));
    for (int k = 0; k + 1 < breakCount; ++k)
    {
        const double low = breaks[k], high = breaks[k + 1];
        if (!(high > low))
            continue;
        const double middle = 0.5 * (low + high);
        double quadratic = 0, linear = 0;
        for (int i = 0; i < 3; ++i)
        {
            const double x = start[i] + middle * along[i];
            if (std::fabs(x) <= box.halfExtents[i])
                continue;
            const double face = x > 0 ? box.halfExtents[i] : -box.halfExtents[i];
            quadratic += along[i] * along[i];
            linear += along[i] * (start[i] - face);
        }
        const double t = quadratic > 0 ? std::clamp(-linear / quadratic, low, high) : low;
        best = std::min(best, PointBoxDistanceSquared(start, along, box.halfExtents, t));
    }
    return best;
}

// Separating axes of two boxes: their six face normals and the nine crossings of their
// edges. The absolute products are raised a little so that parallel edges, whose crossing
// has no length, never separate by rounding.
bool BoxesOverlap(const PlacedPrimitive& a, const PlacedPrimitive& b)
{
    constexpr double kParallelGuard = 1e-12;
    double rotation[3][3], absolute[3][3], offset[3];
    const Vector between = Of(b.centre) - Of(a.centre);
    for (int i = 0; i < 3; ++i)
    {
        offset[i] = Dot(between, Of(a.axes[i]));
        for (int j = 0; j < 3; ++j)
        {
            rotation[i][j] = Dot(Of(a.axes[i]), Of(b.axes[j]));
            absolute[i][j] = std::fabs(rotation[i][j]) + kParallelGuard;
        }
    }
    const double* ea = a.halfExtents;
    const double* eb = b.halfExtents;
    for (int i = 0; i < 3; ++i)
    {
        const double reach = ea[i] + eb[0] * absolute[i][0] + eb[1] * absolute[i][1] + eb[2] * absolute[i][2];
        if (std::fabs(offset[i]) > reach)
            return false;
    }
    for (int j = 0; j < 3; ++j)
    {
        const double reach = ea[0] * absolute[0][j] + ea[1] * absolute[1][j] + ea[2] * absolute[2][j] + eb[j];
        const double projected = offset[0] * rotation[0][j] + offset[1] * rotation[1][j] + offset[2] * rotation[2][j];
        if (std::fabs(projected) > reach)
            return false;
    }
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            const double reachA = ea[i1] * absolute[i2][j] + ea[i2] * absolute[i1][j];
            const double reachB = eb[j1] * absolute[i][j2] + eb[j2] * absolute[i][j1];
            const double projected = offset[i2] * rotation[i1][j] - offset[i1] * rotation[i2][j];
            if (std::fabs(projected) > reachA + reachB)
                return false;
        }
    }
    return true;
}

bool RoundedMeetsBox(const PlacedPrimitive& rounded, const PlacedPrimitive& box)
{
    Vector start, end;
    SegmentOf(rounded, start, end);
    return SegmentBoxDistanceSquared(start, end, box) <= rounded.radius * rounded.radius;
}
} // namespace

bool PrimitivesOverlap(const PlacedPrimitive& a, const PlacedPrimitive& b)
{
    if (a.kind == PlacedPrimitive::kBox && b.kind == PlacedPrimitive::kBox)
        return BoxesOverlap(a, b);
    if (a.kind == PlacedPrimitive::kBox)
        return RoundedMeetsBox(b, a);
    if (b.kind == PlacedPrimitive::kBox)
        return RoundedMeetsBox(a, b);
    Vector startA, endA, startB, endB;
    SegmentOf(a, startA, endA);
    SegmentOf(b, startB, endB);
    const double reach = a.radius + b.radius;
    return SegmentSegmentDistanceSquared(startA, endA, startB, endB) <= reach * reach;
}
} // namespace PhysicsKit
