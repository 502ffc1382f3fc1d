/*
 * Turns an obstacle shape into the planes and the box used to carve a tile. BuildCarveShapePoints
 * samples the shape, and CalculateCarveHull flattens those points to x and z, takes their convex
 * outline, inflates it and raises a vertical plane on each edge. Planes across the shape's up
 * direction then close the volume above and below. The points must be built from the same shape
 * and tile centre as the hull, because the two are combined without further conversion.
 */
#include "Modules/AI/Carving/CarveHull.h"

#include "Modules/AI/NavMesh/NavMeshTypes.h"

#include <cmath>

namespace
{
constexpr float kTwoPi = 6.28318530717958647692f;

Vector2f Direction2D(const Vector2f& from, const Vector2f& to)
{
    const Vector2f d = to - from;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Points closer than 1e-5 give a zero direction instead of a division by almost nothing; their
    // normal is then zero too.
    return length > 1e-5f ? Vector2f(d.x / length, d.y / length) : Vector2f(0.0f, 0.0f);
}

// The outward normal of an edge direction of a clockwise outline.
Vector2f OutwardNormal(const Vector2f& d) { return Vector2f(-d.y, d.x); }

}

Plane VerticalEdgePlane(float ax, float az, float bx, float bz, bool* valid)
{
    const float ex = bx - ax, ez = bz - az;
    const float length = std::sqrt(ex * ex + ez * ez);
    const bool cuts = length > 1e-5f;
    if (valid)
        *valid = cuts;
    // The zero plane evaluates to 0 for any point, which counts as inside, so a degenerate edge
    // removes nothing from the volume.
    if (!cuts)
        return Plane(Vector3f(0.0f, 0.0f, 0.0f), 0.0f);
    const Vector3f normal(-ez / length, 0.0f, ex / length);
    // The distance puts a on the plane. For a = (0, 0) and b = (0, 2) the normal is (-1, 0, 0), so
    // points with negative x are outside.
    return Plane(normal, -(normal.x * ax + normal.z * az));
}

// The caller's array needs room for 34 points, the larger of the two counts.
int BuildCarveShapePoints(const CarveLocalShape& shape, Vector3f* points)
{
    const Vector3f& c = shape.center;
    const Vector3f& e = shape.extents;
    if (shape.shape == kCarveShapeBox)
    {
        // Bits 0, 1 and 2 of i pick the sign along x, y and z: i = 5 is the corner +x, -y, +z.
        for (int i = 0; i < 8; ++i)
            points[i] = c + shape.xAxis * ((i & 1) ? e.x : -e.x) + shape.yAxis * ((i & 2) ? e.y : -e.y) + shape.zAxis * ((i & 4) ? e.z : -e.z);
        return kCarveBoxPointCount;
    }
    if (shape.shape != kCarveShapeCapsule)
        return 0;
    // extents.y includes the round caps, so h is half the straight part: extents (0.5, 2, 0.5)
    // give r = 0.5 and h = 1.5. A shape lower than its radius becomes a sphere.
    const float r = std::fmax(e.x, e.z);
    const float h = std::fmax(e.y - r, 0.0f);
    // An octagon drawn round a circle of radius r reaches r / cos(22.5 degrees).
    const float outer = r * 1.0823922f;
    const float inner = r * 0.70710677f * 1.0823922f;
    int n = 0;
    for (int j = 0; j < 8; ++j)
    {
        const float angle = float(j) * 0.125f * kTwoPi;
        const Vector3f d = shape.xAxis * std::cos(angle) + shape.zAxis * std::sin(angle);
        // Each of the 8 angles adds two points at the ends of the straight part and two halfway
        // round the caps; with the two tips that makes 34.
        points[n++] = c + d * outer - shape.yAxis * h;
        points[n++] = c + d * outer + shape.yAxis * h;
        points[n++] = c + d * inner - shape.yAxis * (inner + h);
        points[n++] = c + d * inner + shape.yAxis * (inner + h);
    }
    points[n++] = c - shape.yAxis * (outer + h);
    points[n++] = c + shape.yAxis * (outer + h);
    return n;
}

bool CalculateCarveHull(CarvePlanes& planes, MinMaxAABB& box, const CarveLocalShape& shape, const Vector3f& tileCenter, const Vector3f* points,
                        int pointCount, float agentHeight, float agentRadius)
{
    planes.clear();
    planes.reserve(32);
    dynamic_array<Vector2f> flat(kMemTempAlloc);
    flat.reserve(size_t(pointCount));
    for (int i = 0; i < pointCount; ++i)
        flat.push_back(Vector2f(points[i].x, points[i].z));
    Outline2D outline(kMemTempAlloc);
    ConvexHull2D(flat.data(), int(flat.size()), outline);
    SimplifyPolygon2D(outline, 0.1f * agentRadius);

    // Inflate the outline by the agent radius: one mitred point per corner, two where the
    // outline turns by more than about 90 degrees so that the point stays near.
    const float r = agentRadius;
    dynamic_array<Vector2f> offset(kMemTempAlloc);
    const size_t n = outline.size();
    for (size_t i = 0; i < n && n >= 2; ++i)
    {
        const Vector2f& v = outline[i];
        // Adding n before subtracting 1 keeps the unsigned index from wrapping at i = 0.
        const Vector2f d1 = Direction2D(outline[(i + n - 1) % n], v);
        const Vector2f d2 = Direction2D(v, outline[(i + 1) % n]);
        const Vector2f n1 = OutwardNormal(d1), n2 = OutwardNormal(d2);
        const float turn = d1.x * d2.x + d1.y * d2.y;
        // turn is the cosine of the turning angle. The limit lies just below zero, so an exact
        // right angle, as on a box, still gets one point despite rounding.
        if (turn < -0.00174542f)
        {
            // reach grows from about 0.25 at a right angle to 1 when the outline turns straight
            // back, as at the ends of a segment.
            const float reach = std::fabs(turn) * 0.75f + 0.25f;
            offset.push_back(Vector2f(v.x + reach * r * d1.x + r * n1.x, v.y + reach * r * d1.y + r * n1.y));
            offset.push_back(Vector2f(v.x + reach * r * d1.x + r * n2.x, v.y + reach * r * d1.y + r * n2.y));
        }
        else
        {
            // Dividing the mean normal by its squared length gives the mitre. Normals (-1, 0) and
            // (0, 1) average to (-0.5, 0.5), squared length 0.5, so m = (-1, 1) and both edges
            // move out by exactly r.
            Vector2f m((n1.x + n2.x) * 0.5f, (n1.y + n2.y) * 0.5f);
            const float lengthSqr = m.x * m.x + m.y * m.y;
            if (lengthSqr > 0.0f)
                m = Vector2f(m.x / lengthSqr, m.y / lengthSqr);
            offset.push_back(Vector2f(v.x + r * m.x, v.y + r * m.y));
        }
    }
    if (offset.size() < 3)
        return false;

    box = MinMaxAABB(shape.localBounds.m_Min - tileCenter, shape.localBounds.m_Max - tileCenter);
    for (const Vector2f& p : offset)
    {
        box.m_Min.x = std::fmin(box.m_Min.x, p.x);
        box.m_Max.x = std::fmax(box.m_Max.x, p.x);
        box.m_Min.z = std::fmin(box.m_Min.z, p.y);
        box.m_Max.z = std::fmax(box.m_Max.z, p.y);
    }

    for (size_t i = 0; i < offset.size(); ++i)
        planes.push_back(VerticalEdgePlane(offset[i], offset[(i + 1) % offset.size()]));

    // The shape's up direction: each axis weighted by its upward part and by the larger
    // extent across it, so that a long shape leans with its length.
    const Vector3f& ex = shape.extents;
    // Multiplying an axis by its own y part makes it point upwards whichever way it faced.
    Vector3f up = NormalizeOrZero(shape.xAxis * (shape.xAxis.y * std::fmax(ex.y, ex.z)) + shape.yAxis * (shape.yAxis.y * std::fmax(ex.x, ex.z)) +
                                  shape.zAxis * (shape.zAxis.y * std::fmax(ex.x, ex.y)));
    if (SqrMagnitude(up) <= 1e-10f)
        up = Vector3f(0.0f, 1.0f, 0.0f);
    float lo = Dot(up, points[0]), hi = lo;
    for (int i = 1; i < pointCount; ++i)
    {
        const float d = Dot(up, points[i]);
        lo = std::fmin(lo, d);
        hi = std::fmax(hi, d);
    }
    const float upSqr = SqrMagnitude(up);
    // The lower plane sits agentHeight below the lowest point, so ground without headroom under
    // the shape is cut as well. With lo = 0 and a height of 2, points down to -2 are inside.
    planes.push_back(Plane(-up, (lo - agentHeight) * upSqr));
    planes.push_back(Plane(up, -hi * upSqr));

    if (std::fabs(up.y) > 0.9848077f)
    {
        // Within 10 degrees of vertical: the box grows by what a 10 degree tilt of the
        // footprint could add to its height.
        const float dx = box.m_Max.x - box.m_Min.x, dz = box.m_Max.z - box.m_Min.z;
        // A 3 by 3 footprint has a diagonal of about 4.24, so the box grows by about 0.37 at each
        // end.
        const float grow = std::sqrt(dx * dx + dz * dz) * 0.5f * 0.17632698f;
        box.m_Min.y -= grow;
        box.m_Max.y += grow;
    }
    else
    {
        // A leaning slab would rise and fall across the inflated outline, so horizontal planes
        // hold it to the shape's own height range.
        planes.push_back(Plane(Vector3f(0.0f, -1.0f, 0.0f), shape.localBounds.m_Min.y - tileCenter.y - agentHeight));
        planes.push_back(Plane(Vector3f(0.0f, 1.0f, 0.0f), -(shape.localBounds.m_Max.y - tileCenter.y)));
    }
    // The box follows the lowered bottom plane; otherwise polygons under the shape would fail the
    // caller's overlap test.
    box.m_Min.y -= agentHeight;
    return true;
}
