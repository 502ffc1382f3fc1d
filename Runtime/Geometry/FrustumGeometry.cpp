/*
 * Builds and cuts up view-frustum shapes held as eight corners, with 0 to 3 on the near face and 4
 * to 7 on the far face, both wound in the same order. The corner indices written out in the sphere
 * and clipping code rely on that layout, so a change to the order in GetFrustumPoints must be
 * carried through to them. Clipping treats the frustum as a list of convex faces cut by one box
 * plane after another, then stretches the surviving points through the box. Nothing is kept
 * between calls.
 */
#include "Runtime/Geometry/FrustumGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"

// Pushes the corners of the cube from -1 to 1 through m, stored column by column, and divides by
// W. Corner 6, for instance, has k & 3 = 2 and k >= 4, so it starts as (1, 1, 1).
void GetFrustumPoints(const Matrix4x4f& m, Vector3f corners[8])
{
    static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 8; ++k)
    {
        float x = kSigns[k & 3][0], y = kSigns[k & 3][1], z = k < 4 ? -1.0f : 1.0f;
        float X = m[0] * x + m[4] * y + m[8] * z + m[12];
        float Y = m[1] * x + m[5] * y + m[9] * z + m[13];
        float Z = m[2] * x + m[6] * y + m[10] * z + m[14];
        float W = m[3] * x + m[7] * y + m[11] * z + m[15];
        // A W this close to zero has no usable quotient, so the corner becomes the origin instead
        // of infinity.
        corners[k] = std::fabs(W) > 1e-7f ? Vector3f(X / W, Y / W, Z / W) : Vector3f(0, 0, 0);
    }
}

// Fractions run along each near-to-far edge: 0 gives the near corner, 1 the far one. Both inputs
// are copied before either output is written, so in and out may be the same array.
void GetFrustumPortion(const Vector3f in[8], Vector3f out[8], float nearFraction, float farFraction)
{
    for (int k = 0; k < 4; ++k)
    {
        Vector3f nearCorner = in[k], farCorner = in[k + 4];
        out[k] = nearCorner * (1.0f - nearFraction) + farCorner * nearFraction;
        out[k + 4] = nearCorner * (1.0f - farFraction) + farCorner * farFraction;
    }
}

static double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Determinant of the 4x4 matrix given as rows, by expansion along the first column.
static double Determinant4(const double r[4][4])
{
    double sum = 0.0;
    for (int row = 0; row < 4; ++row)
    {
        double minor[9];
        int n = 0;
        for (int other = 0; other < 4; ++other)
        {
            if (other == row)
                continue;
            for (int column = 1; column < 4; ++column)
                minor[n++] = r[other][column];
        }
        double term = r[row][0] * Determinant3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        sum += (row & 1) ? -term : term;
    }
    return sum;
}

// Solves |q|^2 = 2 center.q - k for the four points by Cramer's rule, where k = |center|^2 -
// radius^2. The points must not lie in one plane, since a would then be zero and it divides
// everything.
void CalculateCircumsphere(const Vector3f p[4], Vector3f& center, float& radius)
{
    double rows[4][4];
    double squares[4];
    for (int i = 0; i < 4; ++i)
        squares[i] = double(p[i].x) * p[i].x + double(p[i].y) * p[i].y + double(p[i].z) * p[i].z;

    // Rebuilds all of rows on each call; -1 keeps the plain x, y, z, 1 matrix, while 0 to 2 put
    // the squared lengths in that column.
    auto fill = [&](int replaced) {
        for (int i = 0; i < 4; ++i)
        {
            double values[4] = {p[i].x, p[i].y, p[i].z, 1.0};
            if (replaced >= 0)
                values[replaced] = squares[i];
            for (int c = 0; c < 4; ++c)
                rows[i][c] = values[c];
        }
        return Determinant4(rows);
    };
    double a = fill(-1);
    double dx = fill(0), dy = fill(1), dz = fill(2);
    for (int i = 0; i < 4; ++i)
    {
        rows[i][0] = squares[i];
        rows[i][1] = p[i].x;
        rows[i][2] = p[i].y;
        rows[i][3] = p[i].z;
    }
    double c = Determinant4(rows);

    center = Vector3f(float(dx * 0.5 / a), float(dy * 0.5 / a), float(dz * 0.5 / a));
    radius = std::sqrt(SqrMagnitude(center) - float(c / a));
}

void CalculateFrustumBoundingSphere(const Vector3f c[8], Vector3f& center, float& radius)
{
    // Midpoint of a far-face diagonal. With a near half-size of 1 at depth 1 and a far half-size
    // of 3 at depth 3, the squared radius is 18 and a near corner lies at 1 + 1 + 4 = 6, so this
    // sphere is enough.
    Vector3f m = (c[5] + c[7]) * 0.5f;
    float farRadius2 = SqrMagnitude(c[5] - m);
    if (SqrMagnitude(c[0] - m) <= farRadius2 && SqrMagnitude(c[3] - m) <= farRadius2)
    {
        center = m;
        radius = std::sqrt(farRadius2);
        return;
    }
    m = (c[0] + c[3]) * 0.5f;
    float nearRadius2 = SqrMagnitude(c[0] - m);
    if (SqrMagnitude(c[5] - m) <= nearRadius2 && SqrMagnitude(c[7] - m) <= nearRadius2)
    {
        center = m;
        radius = std::sqrt(nearRadius2);
        return;
    }
    Vector3f points[4] = {c[0], c[3], c[5], c[7]};
    CalculateCircumsphere(points, center, radius);
}

// Keeps the side where the distance is zero or more. out is cleared first, so it must not be the
// input polygon; newPoints is only appended to, which lets a caller gather the cuts of several
// faces.
void ClipPolygonByPlane(const dynamic_array<Vector3f>& polygon, const Plane& plane, dynamic_array<Vector3f>& out, dynamic_array<Vector3f>& newPoints)
{
    out.clear();
    size_t n = polygon.size();
    if (n <= 2)
        return;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f& cur = polygon[i];
        const Vector3f& next = polygon[(i + 1) % n];
        bool curInside = plane.GetDistanceToPoint(cur) >= 0.0f;
        bool nextInside = plane.GetDistanceToPoint(next) >= 0.0f;
        if (curInside && nextInside)
        {
            out.push_back(next);
        }
        else if (curInside != nextInside)
        {
            Vector3f crossing;
            if (IntersectSegmentPlane(cur, next, plane, crossing))
            {
                out.push_back(crossing);
                newPoints.push_back(crossing);
            }
            if (nextInside)
                out.push_back(next);
        }
    }
}

// Appends to out without clearing it, and adds nothing when the frustum misses the box.
void ClipFrustumToBoxAndExtrude(const Vector3f c[8], const Vector3f& d, const MinMaxAABB& box, dynamic_array<Vector3f>& out)
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    std::vector<dynamic_array<Vector3f>> polygons;
    for (const auto& face : kFaces)
        polygons.emplace_back(dynamic_array<Vector3f>{c[face[0]], c[face[1]], c[face[2]], c[face[3]]});

    const Plane boxPlanes[6] = {
        Plane(Vector3f(0, 1, 0), -box.m_Min.y), Plane(Vector3f(0, -1, 0), box.m_Max.y),
        Plane(Vector3f(1, 0, 0), -box.m_Min.x), Plane(Vector3f(-1, 0, 0), box.m_Max.x),
        Plane(Vector3f(0, 0, 1), -box.m_Min.z), Plane(Vector3f(0, 0, -1), box.m_Max.z),
    };
    dynamic_array<Vector3f> clipped, newPoints;
    // Crossings are already vertices of the kept polygons, so the cut surface matters only while
    // another plane is still to clip it; the last plane skips it.
    for (int p = 0; p < 6 && !polygons.empty(); ++p)
    {
        newPoints.clear();
        std::vector<dynamic_array<Vector3f>> kept;
        for (const dynamic_array<Vector3f>& polygon : polygons)
        {
            ClipPolygonByPlane(polygon, boxPlanes[p], clipped, newPoints);
            if (!clipped.empty())
                kept.push_back(clipped);
        }
        if (kept.empty())
            return;
        // The cut surface closes the slice where this plane sliced it.
        if (p < 5 && !newPoints.empty())
            kept.push_back(newPoints);
        polygons = std::move(kept);
    }

    for (const dynamic_array<Vector3f>& polygon : polygons)
    {
        for (const Vector3f& r : polygon)
        {
            out.push_back(r);
            // Slab test along r - d * t for t >= 0, narrowing lo and hi axis by axis. In a box
            // from 0 to 10, r = (5, 5, 5) with d = (0, -1, 0) gives hi = 5 and the exit point (5,
            // 10, 5).
            float lo = 0.0f, hi = 1e30f;
            bool empty = false;
            for (int axis = 2; axis >= 0 && !empty; --axis)
            {
                float direction = -d[axis];
                if (std::fabs(direction) <= 1e-10f)
                {
                    // A ray parallel to this slab never crosses its planes, so it can only be
                    // inside or outside for its whole length.
                    empty = r[axis] < box.m_Min[axis] || r[axis] > box.m_Max[axis];
                    continue;
                }
                float t1 = (box.m_Min[axis] - r[axis]) / direction;
                float t2 = (box.m_Max[axis] - r[axis]) / direction;
                lo = std::max(lo, std::min(t1, t2));
                hi = std::min(hi, std::max(t1, t2));
                empty = lo > hi;
            }
            if (!empty)
                out.push_back(r - d * hi);
        }
    }
}

// Apex first, then the square base in order around its edge. Dividing by the cotangent multiplies
// by the tangent: range 10 and cotangent 2 give a half-side of 5. The cotangent must not be zero.
void CalculateSpotLightCorners(const Matrix4x4f& m, float range, float cotHalfAngle, Vector3f corners[5])
{
    Vector3f apex = m.GetPosition();
    Vector3f x = m.GetAxis(0), y = m.GetAxis(1), z = m.GetAxis(2);
    float s = range / cotHalfAngle;
    Vector3f base = apex + z * range;
    corners[0] = apex;
    corners[1] = base - x * s - y * s;
    corners[2] = base + x * s - y * s;
    corners[3] = base + x * s + y * s;
    corners[4] = base - x * s + y * s;
}
