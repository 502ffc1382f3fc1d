/*
 * Static geometry helpers for points, segments, triangles, polygons and arrays of vectors, which
 * keep no state between calls. The segment tests solve for the position along both segments, and
 * the polygon tests build on them by counting how many edges a segment from above the shape to the
 * point crosses. The reductions share two templates that work on a selection of array positions,
 * with colours handled separately. Most comparisons are strict, so a difference equal to the delta
 * does not pass. The registration at the end exposes part of the class to scripts by name.
 */
#include "ScriptApi/MeshBuilding/Geometry/MeshMath.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/MeshBuilding/Geometry/Bounds2D.h"

namespace Nuvro::MeshBuilding
{
using NuvroEngine::Mathf;
using NuvroEngine::Vector2;
using NuvroEngine::Vector3;
using NuvroEngine::Vector4;

// The angle is in degrees and runs counterclockwise from the positive x axis.
Vector2 MeshMath::PointOnCircle(float radius, float angle, Vector2 center)
{
    float a = angle * kDegreesToRadians;
    return Vector2{center.x + radius * Mathf::Cos(a), center.y + radius * Mathf::Sin(a)};
}

// The sphere is centred on the origin and the polar angle is measured from the positive z axis, so
// polar 0 gives (0, 0, radius) for any azimuth.
Vector3 MeshMath::PointOnSphere(float radius, float azimuth, float polar)
{
    float a = azimuth * kDegreesToRadians;
    float b = polar * kDegreesToRadians;
    return Vector3{radius * Mathf::Cos(a) * Mathf::Sin(b), radius * Mathf::Sin(a) * Mathf::Sin(b), radius * Mathf::Cos(b)};
}

float MeshMath::Angle360(Vector2 from, Vector2 to)
{
    float angle = Vector2::Angle(from, to);
    // Vector2::Angle has no sign and stays within 0 to 180. The x difference decides whether the
    // result is mirrored into the upper half of the circle; equal x values keep the angle as it
    // is.
    return to.x - from.x < 0.0f ? 360.0f - angle : angle;
}

// Takes radians, unlike the helpers above that convert from degrees.
float MeshMath::Secant(float angle)
{
    return 1.0f / Mathf::Cos(angle);
}

// Positive angles turn clockwise, the opposite of PointOnCircle.
Vector2 MeshMath::RotateAroundPoint(Vector2 point, Vector2 origin, float angle)
{
    float a = angle * kDegreesToRadians;
    Vector2 d = point - origin;
    float cosine = Mathf::Cos(a);
    float sine = Mathf::Sin(a);
    return Vector2{origin.x + d.x * cosine + d.y * sine, origin.y + d.y * cosine - d.x * sine};
}

Vector2 MeshMath::ScaleAroundPoint(Vector2 point, Vector2 origin, Vector2 scale)
{
    return origin + Vector2::Scale(point - origin, scale);
}

// Gives the unit normal on the left when going from a to b: (0, 0) to (1, 0) yields (0, 1).
Vector2 MeshMath::Perpendicular(Vector2 a, Vector2 b)
{
    return Vector2{-(b.y - a.y), b.x - a.x}.normalized();
}

Vector2 MeshMath::Perpendicular(Vector2 v)
{
    return Vector2{-v.y, v.x}.normalized();
}

Vector2 MeshMath::ReflectPoint(Vector2 point, Vector2 lineStart, Vector2 lineEnd)
{
    Vector2 d = lineEnd - lineStart;
    Vector2 p = point - lineStart;
    float angle = Vector2::Angle(d, p);
    // The distance from the point to the line, as the opposite side of a right triangle whose
    // hypotenuse runs from lineStart to the point.
    float height = Vector2::Distance(point, lineStart) * Mathf::Sin(angle * kDegreesToRadians);
    Vector2 across{-d.y, d.x};
    Vector2 normal = across / d.magnitude();
    // The vector across points to the left of the line, so a point on that side has to move
    // against it, by twice the height. For (1, 1) and a line along the x axis the height is 1 and
    // the result is (1, -1). On the line itself the height is 0 and the side does not matter.
    float side = Vector2::Dot(p, across) > 0.0f ? -1.0f : 1.0f;
    return point + normal * (height * 2.0f) * side;
}

// Skips the square root, so compare the result with a squared distance.
float MeshMath::SqrDistance(Vector3 a, Vector3 b)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

float MeshMath::TriangleArea(Vector3 a, Vector3 b, Vector3 c)
{
    float ab = (b - a).sqrMagnitude();
    float bc = (c - b).sqrMagnitude();
    float ca = (a - c).sqrMagnitude();
    // Heron's formula written with squared side lengths, which needs a single root at the end. The
    // radicand is 16 times the squared area: sides squared of 1, 2 and 1 give 4, and the root of 4
    // / 16 is 0.5.
    float radicand = 2.0f * ab * bc + 2.0f * bc * ca + 2.0f * ab * ca - ab * ab - bc * bc - ca * ca;
    return Mathf::Sqrt(radicand * 0.0625f);
}

float MeshMath::MeshArea(const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& triangles)
{
    ScriptRuntime::Array<Vector3>& points = CoreUtilityDetail::Deref(positions);
    ScriptRuntime::Array<int32_t>& indexes = CoreUtilityDetail::Deref(triangles);
    float area = 0.0f;
    // Takes three indexes per triangle, so the length must be a multiple of 3; otherwise the last
    // round reads past the end.
    for (int32_t i = 0; i < indexes.Length(); i += 3)
        area += TriangleArea(points[indexes[i]], points[indexes[i + 1]], points[indexes[i + 2]]);
    return area;
}

// Returns the point on line A that is nearest to line B. The directions need not be unit vectors.
Vector3 MeshMath::ClosestPointOnLine(Vector3 originA, Vector3 directionA, Vector3 originB, Vector3 directionB)
{
    // Equal directions would make the denominator below zero. Every point of line A is then
    // equally near, so its origin is returned.
    if (directionA == directionB)
        return originA;
    Vector3 w = originB - originA;
    float aw = Vector3::Dot(directionA, w);
    float bb = Vector3::Dot(directionB, directionB);
    float ab = Vector3::Dot(directionA, directionB);
    float bw = Vector3::Dot(directionB, w);
    float aa = Vector3::Dot(directionA, directionA);
    // Follows from requiring the shortest connection to be perpendicular to both directions. With
    // A along x from the origin and B along z through (3, 1, 0), aw is 3 and t is 3, giving (3, 0,
    // 0).
    float t = (aw * bb - ab * bw) / (aa * bb - ab * ab);
    return originA + directionA * t;
}

namespace
{
// Positions along the two segments, t on the first and u on the second, where 0 is the start and 1
// the end.
struct SegmentParameters
{
    float t;
    float u;
};

SegmentParameters ParametersOf(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1)
{
    Vector2 r = a1 - a0;
    Vector2 s = b1 - b0;
    Vector2 w = a0 - b0;
    // The cross product of the two directions, which is zero for parallel segments. The divisions
    // then give infinity or NaN, and InUnitRange rejects both, so no separate check is needed.
    float denominator = r.x * s.y - r.y * s.x;
    return SegmentParameters{(s.x * w.y - s.y * w.x) / denominator, (r.x * w.y - r.y * w.x) / denominator};
}

// Both ends are included. Keep the comparisons in this form: they are false for NaN, which is how
// collinear segments are turned away.
bool InUnitRange(float value)
{
    return value >= 0.0f && value <= 1.0f;
}

int32_t CountCrossings(Vector2 rayStart, Vector2 point, const std::vector<std::pair<Vector2, Vector2>>& edges)
{
    int32_t crossings = 0;
    for (const auto& [start, end] : edges)
        if (MeshMath::SegmentsIntersect(rayStart, point, start, end))
            ++crossings;
    return crossings;
}

// Starts above the box whatever its height: the top lies half a height over the centre, the start
// a full height plus 2. For a unit square centred at (0.5, 0.5) that is y = 3.5 against a top of
// 1.
Vector2 RayStartAbove(const Bounds2D& bounds)
{
    return bounds.center + Vector2{0.0f, 1.0f} * (bounds.size().y + 2.0f);
}
} // namespace

bool MeshMath::SegmentsIntersect(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1)
{
    SegmentParameters p = ParametersOf(a0, a1, b0, b1);
    return InUnitRange(p.u) && InUnitRange(p.t);
}

// The output is zeroed before the test, so a miss leaves (0, 0) and not the caller's old value.
bool MeshMath::GetSegmentIntersection(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1, Vector2* point)
{
    *point = Vector2{0.0f, 0.0f};
    SegmentParameters p = ParametersOf(a0, a1, b0, b1);
    if (!InUnitRange(p.t) || !InUnitRange(p.u))
        return false;
    *point = a0 + (a1 - a0) * p.t;
    return true;
}

// Tests the four sides alone, so a segment lying wholly inside gives false.
bool MeshMath::RectIntersectsSegment(NuvroEngine::Rect rect, Vector2 p0, Vector2 p1)
{
    Vector2 topLeft{rect.xMin(), rect.yMax()};
    Vector2 topRight{rect.xMax(), rect.yMax()};
    Vector2 bottomLeft{rect.xMin(), rect.yMin()};
    Vector2 bottomRight{rect.xMax(), rect.yMin()};
    return SegmentsIntersect(p0, p1, topRight, topLeft) || SegmentsIntersect(p0, p1, topLeft, bottomLeft) || SegmentsIntersect(p0, p1, bottomLeft, bottomRight) ||
           SegmentsIntersect(p0, p1, bottomRight, topRight);
}

bool MeshMath::PointInPolygon(const ArrayRef<Vector2>& points, const ArrayRef<int32_t>& indexes, Vector2 point)
{
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(points);
    // With indexes, each pair of them names an edge; with a null array, the points themselves are
    // taken in pairs.
    int32_t count = indexes.Get() != nullptr ? indexes->Length() : source.Length();
    if (count % 2 != 0)
    {
        NuvroEngine::Debug::LogError(System::String::New("Point in polygon test needs an even number of points: one pair per edge."));
        return false;
    }
    // The box covers just the points in use. It rejects distant points early and also fixes where
    // the ray starts.
    ScriptRuntime::Ref<Bounds2D> bounds = indexes.Get() != nullptr ? Bounds2D::FromPoints(points, indexes) : Bounds2D::FromPoints(points);
    if (!bounds->ContainsPoint(point))
        return false;
    std::vector<std::pair<Vector2, Vector2>> edges;
    for (int32_t k = 0; k + 1 < count; k += 2)
    {
        if (indexes.Get() != nullptr)
            edges.emplace_back(source[(*indexes.Get())[k]], source[(*indexes.Get())[k + 1]]);
        else
            edges.emplace_back(source[k], source[k + 1]);
    }
    // An odd number of crossings means the point is inside.
    return CountCrossings(RayStartAbove(*bounds.Get()), point, edges) % 2 == 1;
}

bool MeshMath::PointInPolygon(const ArrayRef<Vector2>& segmentPoints, const ScriptRuntime::Ref<Bounds2D>& bounds, const ArrayRef<ScriptRuntime::Ref<Edge>>& edges,
                              Vector2 point)
{
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(segmentPoints);
    if (bounds.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // The edges supply nothing but their number. The coordinates come from segmentPoints, which
    // must hold two entries per edge in order.
    int32_t edgeCount = CoreUtilityDetail::Deref(edges).Length();
    std::vector<std::pair<Vector2, Vector2>> pairs;
    for (int32_t e = 0; e < edgeCount; ++e)
        pairs.emplace_back(source[2 * e], source[2 * e + 1]);
    return CountCrossings(RayStartAbove(*bounds.Get()), point, pairs) % 2 == 1;
}

// The result is b - a, the reverse of the argument order: (1, 1, 1) and (3, 2, 1) give (2, 1, 0).
void MeshMath::Subtract(Vector3* result, Vector3 a, Vector3 b)
{
    *result = Vector3{b.x - a.x, b.y - a.y, b.z - a.z};
}

// The operands are taken by value, so result may point at the variable passed as a or b.
void MeshMath::Cross(Vector3* result, Vector3 a, Vector3 b)
{
    *result = Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void MeshMath::Cross(float* x, float* y, float* z, Vector3 a, Vector3 b)
{
    *x = a.y * b.z - a.z * b.y;
    *y = a.z * b.x - a.x * b.z;
    *z = a.x * b.y - a.y * b.x;
}

Vector3 MeshMath::Abs(Vector3 v)
{
    return Vector3{Mathf::Abs(v.x), Mathf::Abs(v.y), Mathf::Abs(v.z)};
}

int32_t MeshMath::AbsSum(Vector3 v)
{
    // Each magnitude is truncated before the integer sum.
    auto truncated = [](float component) { return static_cast<int32_t>(std::trunc(Mathf::Abs(component))); };
    return truncated(v.x) + truncated(v.y) + truncated(v.z);
}

Vector2 MeshMath::ToMask(Vector2 v, float delta)
{
    return Vector2{Mathf::Abs(v.x) > delta ? 1.0f : 0.0f, Mathf::Abs(v.y) > delta ? 1.0f : 0.0f};
}

Vector3 MeshMath::ToMask(Vector3 v, float delta)
{
    return Vector3{Mathf::Abs(v.x) > delta ? 1.0f : 0.0f, Mathf::Abs(v.y) > delta ? 1.0f : 0.0f, Mathf::Abs(v.z) > delta ? 1.0f : 0.0f};
}

Vector3 MeshMath::ToSignedMask(Vector3 v, float delta)
{
    // Dividing by the magnitude leaves 1 or -1. With a delta of zero or more, a zero component
    // takes the other branch and is not divided by itself.
    auto sign = [delta](float c) { return Mathf::Abs(c) > delta ? c / Mathf::Abs(c) : 0.0f; };
    return Vector3{sign(v.x), sign(v.y), sign(v.z)};
}

float MeshMath::LargestValue(Vector3 v)
{
    if (v.x > v.y && v.x > v.z)
        return v.x;
    return v.y > v.z ? v.y : v.z;
}

float MeshMath::LargestValue(Vector2 v)
{
    return v.x > v.y ? v.x : v.y;
}

// The direction is normalized first, so its length has no influence, and the absolute dot product
// accepts both ways along an axis. The delta limits 1 - |cosine| and is not an angle: 0.001 allows
// about 2.6 degrees.
bool MeshMath::IsCardinalAxis(Vector3 direction, float delta)
{
    Vector3 n = Vector3::Normalize(direction);
    const Vector3 axes[] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    for (Vector3 axis : axes)
        if (1.0f - Mathf::Abs(Vector3::Dot(n, axis)) < delta)
            return true;
    return false;
}

namespace
{
// Reduces x and y independently, so the result can combine components of different entries. The
// comparison passed in decides between smallest and largest.
template<typename Better>
Vector2 ExtremeVector2(const ArrayRef<Vector2>& values, const ArrayRef<int32_t>& indexes, Better better)
{
    ScriptRuntime::Array<Vector2>& source = CoreUtilityDetail::Deref(values);
    std::vector<int32_t> positions = MeshMathDetail::Selected(source.Length(), indexes);
    // The first selected entry is read unconditionally: an empty selection is an index error.
    Vector2 result = source[positions.empty() ? (indexes.Get() != nullptr ? (*indexes.Get())[0] : 0) : positions[0]];
    for (size_t i = 1; i < positions.size(); ++i)
    {
        Vector2 v = source[positions[i]];
        if (better(v.x, result.x))
            result.x = v.x;
        if (better(v.y, result.y))
            result.y = v.y;
    }
    return result;
}

template<typename V>
V AverageOf(const ArrayRef<V>& list, const ArrayRef<int32_t>& indexes, V zero)
{
    ScriptRuntime::Array<V>& values = CoreUtilityDetail::Deref(list);
    std::vector<int32_t> positions = MeshMathDetail::Selected(values.Length(), indexes);
    V sum = zero;
    for (int32_t position : positions)
        sum = sum + values[position];
    // An empty selection divides zero by zero and yields NaN components, not an error.
    return sum / static_cast<float>(positions.size());
}
} // namespace

Vector2 MeshMath::SmallestVector2(const ArrayRef<Vector2>& values, const ArrayRef<int32_t>& indexes)
{
    return ExtremeVector2(values, indexes, [](float candidate, float current) { return candidate < current; });
}

Vector2 MeshMath::LargestVector2(const ArrayRef<Vector2>& values, const ArrayRef<int32_t>& indexes)
{
    return ExtremeVector2(values, indexes, [](float candidate, float current) { return candidate > current; });
}

Vector3 MeshMath::BoundsCenter(const ArrayRef<Vector3>& positions)
{
    ScriptRuntime::Array<Vector3>& source = CoreUtilityDetail::Deref(positions);
    if (source.Length() == 0)
        return Vector3{0, 0, 0};
    // Starting from a real point, not from zero, keeps the origin out of the box when all points
    // lie on one side of it.
    Vector3 min = source[0];
    Vector3 max = source[0];
    for (const Vector3& p : source)
    {
        min = Vector3{Mathf::Min(min.x, p.x), Mathf::Min(min.y, p.y), Mathf::Min(min.z, p.z)};
        max = Vector3{Mathf::Max(max.x, p.x), Mathf::Max(max.y, p.y), Mathf::Max(max.z, p.z)};
    }
    // The middle of the box, which differs from Average when points cluster: x values of 0, 0 and
    // 3 give 1.5, not 1.
    return (min + max) * 0.5f;
}

Vector2 MeshMath::Average(const ArrayRef<Vector2>& list, const ArrayRef<int32_t>& indexes)
{
    return AverageOf(list, indexes, Vector2{0, 0});
}

Vector3 MeshMath::Average(const ArrayRef<Vector3>& list, const ArrayRef<int32_t>& indexes)
{
    return AverageOf(list, indexes, Vector3{0, 0, 0});
}

Vector4 MeshMath::Average(const ArrayRef<Vector4>& list, const ArrayRef<int32_t>& indexes)
{
    return AverageOf(list, indexes, Vector4{0, 0, 0, 0});
}

NuvroEngine::Color MeshMath::Average(const ArrayRef<Color>& list, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<Color>& values = CoreUtilityDetail::Deref(list);
    std::vector<int32_t> positions = MeshMathDetail::Selected(values.Length(), indexes);
    // The sum starts with the first selected entry, so an empty selection is an index error.
    Color sum = values[positions.empty() ? -1 : positions[0]];
    for (size_t i = 1; i < positions.size(); ++i)
    {
        Color c = values[positions[i]];
        sum = Color{sum.r + c.r, sum.g + c.g, sum.b + c.b, sum.a + c.a};
    }
    float count = static_cast<float>(positions.size());
    return Color{sum.r / count, sum.g / count, sum.b / count, sum.a / count};
}

bool MeshMath::Approx(float a, float b, float delta)
{
    return Mathf::Abs(b - a) < Mathf::Abs(delta);
}

// Compares per component, so the accepted area is a square and not a circle: an offset of (0.09,
// 0.09) passes with a delta of 0.1.
bool MeshMath::Approx2(Vector2 a, Vector2 b, float delta)
{
    return Mathf::Abs(a.x - b.x) < delta && Mathf::Abs(a.y - b.y) < delta;
}

bool MeshMath::Approx3(Vector3 a, Vector3 b, float delta)
{
    return Mathf::Abs(a.x - b.x) < delta && Mathf::Abs(a.y - b.y) < delta && Mathf::Abs(a.z - b.z) < delta;
}

bool MeshMath::Approx4(Vector4 a, Vector4 b, float delta)
{
    return Mathf::Abs(a.x - b.x) < delta && Mathf::Abs(a.y - b.y) < delta && Mathf::Abs(a.z - b.z) < delta && Mathf::Abs(a.w - b.w) < delta;
}

bool MeshMath::ApproxC(Color a, Color b, float delta)
{
    return Mathf::Abs(a.r - b.r) < delta && Mathf::Abs(a.g - b.g) < delta && Mathf::Abs(a.b - b.b) < delta && Mathf::Abs(a.a - b.a) < delta;
}

// A linear search that hands the delta to Approx3 unchanged, so a delta of zero or less matches
// nothing.
bool MeshMath::ContainsApprox(const ArrayRef<Vector3>& values, Vector3 value, float delta)
{
    for (const Vector3& element : CoreUtilityDetail::Deref(values))
        if (Approx3(element, value, delta))
            return true;
    return false;
}

int32_t MeshMath::Clamp(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return min;
    return value > max ? max : value;
}

int32_t MeshMath::Wrap(int32_t value, int32_t lower, int32_t upper)
{
    // Both bounds belong to the range, hence the + 1. The upper bound must not be below the lower
    // one, or the range stops being positive.
    int32_t range = upper - lower + 1;
    // The remainder of a negative number is negative in C++, so the value is first raised by whole
    // ranges until it reaches the lower bound. For -5 in 0..3 that adds 4 * (5 / 4 + 1) = 8 and
    // gives 3.
    if (value < lower)
        value += range * ((lower - value) / range + 1);
    return lower + (value - lower) % range;
}
} // namespace Nuvro::MeshBuilding

// The methods are passed as plain pointers, which works while each has a single overload; a second
// overload of a listed method would make its entry ambiguous.
NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::MeshMath, ScriptRuntime::Object, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "MeshMath")
{
    using Nuvro::MeshBuilding::MeshMath;
    c.Method("Angle360", &MeshMath::Angle360);
    c.Method("Secant", &MeshMath::Secant);
    c.Method("RotateAroundPoint", &MeshMath::RotateAroundPoint);
    c.Method("TriangleArea", &MeshMath::TriangleArea);
    c.Method("SegmentsIntersect", &MeshMath::SegmentsIntersect);
    c.Method("AbsSum", &MeshMath::AbsSum);
    c.Method("ToSignedMask", &MeshMath::ToSignedMask);
    c.Method("Approx", &MeshMath::Approx);
    c.Method("Clamp", &MeshMath::Clamp);
    c.Method("Wrap", &MeshMath::Wrap);
}
