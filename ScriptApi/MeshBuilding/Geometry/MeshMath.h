#pragma once
// Stateless geometry helpers of the package, all in single precision on the engine's
// value types: angles and point constructions, 2D segment and polygon tests, areas,
// component helpers, tolerance comparisons, integer wrapping and reductions over lists.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Core/Edge.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
class Bounds2D;
class EditableFace;
class EditableMesh;
class VertexRecord;

class MeshMath final : public ScriptRuntime::Object
{
public:
    using Vector2 = NuvroEngine::Vector2;
    using Vector3 = NuvroEngine::Vector3;
    using Vector4 = NuvroEngine::Vector4;
    using Color = NuvroEngine::Color;
    // Degrees to radians, as the package writes it.
    static constexpr float kDegreesToRadians = 0.017453292f;

    static Vector2 PointOnCircle(float radius, float angle, Vector2 center);
    static Vector3 PointOnSphere(float radius, float azimuth, float polar);
    static float Angle360(Vector2 from, Vector2 to);
    static float Secant(float angle);
    // A positive angle turns clockwise in a y-up plane.
    static Vector2 RotateAroundPoint(Vector2 point, Vector2 origin, float angle);
    static Vector2 ScaleAroundPoint(Vector2 point, Vector2 origin, Vector2 scale);
    static Vector2 Perpendicular(Vector2 a, Vector2 b);
    static Vector2 Perpendicular(Vector2 v);
    static Vector2 ReflectPoint(Vector2 point, Vector2 lineStart, Vector2 lineEnd);

    static float SqrDistance(Vector3 a, Vector3 b);
    // Not clamped: rounding on a degenerate triangle may give NaN.
    static float TriangleArea(Vector3 a, Vector3 b, Vector3 c);
    static float MeshArea(const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& triangles);

    // ---- normals and tangent frames (MeshNormals.cpp) ----
    // The unit normal of a counter-clockwise triangle; zero when degenerate.
    static Vector3 Normal(Vector3 p0, Vector3 p1, Vector3 p2);
    // The mean of the triangles' normals when indexes is a whole number of triangles;
    // otherwise the normal of the first three positions.
    static Vector3 Normal(const ArrayRef<Vector3>& positions, const ArrayRef<int32_t>& indexes);
    static Vector3 Normal(const ListRef<ScriptRuntime::Ref<VertexRecord>>& vertices, const ListRef<int32_t>& indexes);
    // Consecutive triangles when the count is a multiple of 3, else the first three.
    static Vector3 Normal(const ArrayRef<Vector3>& positions);
    // The first triangle's normal for faces of up to two triangles, else the fitted
    // plane's turned to agree with it.
    static Vector3 FaceNormal(EditableMesh& mesh, EditableFace& face);
    // The face's frame from its first triangle's positions and UVs; a face of fewer than
    // three indexes warns and gives zero vectors.
    static void NormalTangentBitangent(EditableMesh& mesh, EditableFace& face, Vector3* normal, Vector3* tangent, Vector3* bitangent);

    static Vector3 ClosestPointOnLine(Vector3 originA, Vector3 directionA, Vector3 originB, Vector3 directionB);
    // End points count; parallel and collinear segments never meet.
    static bool SegmentsIntersect(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1);
    static bool GetSegmentIntersection(Vector2 a0, Vector2 a1, Vector2 b0, Vector2 b1, Vector2* point);
    static bool RectIntersectsSegment(NuvroEngine::Rect rect, Vector2 p0, Vector2 p1);
    // The distance from the point to the nearest point of the segment.
    static float DistancePointLineSegment(Vector2 point, Vector2 start, Vector2 end);
    static float DistancePointLineSegment(Vector3 point, Vector3 start, Vector3 end);
    // Two-sided: on a hit the distance along the ray (beyond a tiny epsilon) and the point;
    // a ray parallel to the triangle misses.
    static bool RayIntersectsTriangle(const NuvroEngine::Ray& ray, Vector3 a, Vector3 b, Vector3 c, float* distance, Vector3* point);
    // The same test for a caller that has the triangle's edges e1 = b - a and e2 = c - a
    // already; the barycentric u and v of the hit instead of the point.
    static bool RayHitsTriangleEdges(Vector3 origin, Vector3 direction, Vector3 a, Vector3 e1, Vector3 e2, float epsilon, float* distance, float* u, float* v)
    {
        const Vector3 p = Vector3::Cross(direction, e2);
        const float det = Vector3::Dot(e1, p);
        if (det > -epsilon && det < epsilon)
            return false;
        const float inverse = 1.0f / det;
        const Vector3 s = origin - a;
        *u = inverse * Vector3::Dot(s, p);
        if (*u < 0.0f || *u > 1.0f)
            return false;
        const Vector3 q = Vector3::Cross(s, e1);
        *v = inverse * Vector3::Dot(direction, q);
        if (*v < 0.0f || *u + *v > 1.0f)
            return false;
        *distance = inverse * Vector3::Dot(e2, q);
        return *distance > epsilon;
    }
    // One-sided: only a triangle facing the ray (Cross(b - a, c - a) against the direction)
    // counts; on a hit the distance, negative for a triangle behind the origin, and that cross
    // product.
    static bool RayIntersectsTriangleCulled(Vector3 origin, Vector3 direction, Vector3 a, Vector3 b, Vector3 c, float* distance, Vector3* normal);
    // Even-odd test against edges given as index pairs (consecutive points without indexes).
    static bool PointInPolygon(const ArrayRef<Vector2>& points, const ArrayRef<int32_t>& indexes, Vector2 point);
    // Even-odd test against edges given as point pairs, with ready bounds.
    static bool PointInPolygon(const ArrayRef<Vector2>& segmentPoints, const ScriptRuntime::Ref<Bounds2D>& bounds, const ArrayRef<ScriptRuntime::Ref<Edge>>& edges,
                               Vector2 point);

    static void Subtract(Vector3* result, Vector3 a, Vector3 b);
    static void Cross(Vector3* result, Vector3 a, Vector3 b);
    static void Cross(float* x, float* y, float* z, Vector3 a, Vector3 b);
    static Vector3 Abs(Vector3 v);
    static int32_t AbsSum(Vector3 v);
    static Vector2 ToMask(Vector2 v, float delta);
    static Vector3 ToMask(Vector3 v, float delta);
    static Vector3 ToSignedMask(Vector3 v, float delta);
    static float LargestValue(Vector3 v);
    static float LargestValue(Vector2 v);
    static bool IsCardinalAxis(Vector3 direction, float delta);

    static Vector2 SmallestVector2(const ArrayRef<Vector2>& values, const ArrayRef<int32_t>& indexes = nullptr);
    static Vector2 LargestVector2(const ArrayRef<Vector2>& values, const ArrayRef<int32_t>& indexes = nullptr);
    static Vector3 BoundsCenter(const ArrayRef<Vector3>& positions);
    static Vector2 Average(const ArrayRef<Vector2>& list, const ArrayRef<int32_t>& indexes = nullptr);
    static Vector3 Average(const ArrayRef<Vector3>& list, const ArrayRef<int32_t>& indexes = nullptr);
    static Vector4 Average(const ArrayRef<Vector4>& list, const ArrayRef<int32_t>& indexes = nullptr);
    static Color Average(const ArrayRef<Color>& list, const ArrayRef<int32_t>& indexes = nullptr);
    template<typename T, typename Selector>
    static Vector3 Average(const ArrayRef<T>& list, Selector selector, const ArrayRef<int32_t>& indexes = nullptr);

    static bool Approx(float a, float b, float delta);
    static bool Approx2(Vector2 a, Vector2 b, float delta);
    static bool Approx3(Vector3 a, Vector3 b, float delta);
    static bool Approx4(Vector4 a, Vector4 b, float delta);
    static bool ApproxC(Color a, Color b, float delta);
    static bool ContainsApprox(const ArrayRef<Vector3>& values, Vector3 value, float delta);

    static int32_t Clamp(int32_t value, int32_t min, int32_t max);
    // Into the inclusive range lower..upper (upper must not be below lower).
    static int32_t Wrap(int32_t value, int32_t lower, int32_t upper);

    // The last of equal largest elements; the default value for a null or empty array.
    template<typename T>
    static T Max(const ArrayRef<T>& array);
    // The first of equal smallest elements.
    template<typename T>
    static T Min(const ArrayRef<T>& array);
};

namespace MeshMathDetail
{
template<typename T>
int32_t CompareElements(const T& a, const T& b)
{
    if constexpr (IsScriptRef<T>::value)
    {
        if (a.Get() == nullptr)
            ScriptRuntime::ThrowNullReferenceException();
        return a->CompareTo(b);
    }
    else if constexpr (requires { a.CompareTo(b); })
        return a.CompareTo(b);
    else
        return a < b ? -1 : (b < a ? 1 : 0);
}
// The selected positions: indexes when given, else every position of a list of count.
inline std::vector<int32_t> Selected(int32_t count, const ArrayRef<int32_t>& indexes)
{
    std::vector<int32_t> positions;
    if (indexes.Get() != nullptr)
        positions.assign(indexes->begin(), indexes->end());
    else
        for (int32_t i = 0; i < count; ++i)
            positions.push_back(i);
    return positions;
}
} // namespace MeshMathDetail

template<typename T, typename Selector>
NuvroEngine::Vector3 MeshMath::Average(const ArrayRef<T>& list, Selector selector, const ArrayRef<int32_t>& indexes)
{
    ScriptRuntime::Array<T>& values = CoreUtilityDetail::Deref(list);
    std::vector<int32_t> positions = MeshMathDetail::Selected(values.Length(), indexes);
    Vector3 sum{0, 0, 0};
    for (int32_t position : positions)
        sum = sum + selector(values[position]);
    return sum / static_cast<float>(positions.size());
}

template<typename T>
T MeshMath::Max(const ArrayRef<T>& array)
{
    if (array.Get() == nullptr || array->Length() == 0)
        return T();
    T result = (*array.Get())[0];
    for (int32_t i = 1; i < array->Length(); ++i)
        if (MeshMathDetail::CompareElements((*array.Get())[i], result) >= 0)
            result = (*array.Get())[i];
    return result;
}

template<typename T>
T MeshMath::Min(const ArrayRef<T>& array)
{
    if (array.Get() == nullptr || array->Length() == 0)
        return T();
    T result = (*array.Get())[0];
    for (int32_t i = 1; i < array->Length(); ++i)
        if (MeshMathDetail::CompareElements((*array.Get())[i], result) < 0)
            result = (*array.Get())[i];
    return result;
}

// Dictionary-of-lists appends.
template<typename K, typename V>
void AddOrAppend(const ScriptRuntime::Ref<System::Collections::Generic::Dictionary<K, ListRef<V>>>& dictionary, const K& key, const V& value)
{
    if (dictionary.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ListRef<V> list;
    if (dictionary->TryGetValue(key, &list))
    {
        CoreUtilityDetail::Deref(list).Add(value);
        return;
    }
    list = ScriptRuntime::New<System::Collections::Generic::List<V>>();
    list->Add(value);
    dictionary->Set(key, list);
}
// A new key stores the given list object itself.
template<typename K, typename V>
void AddOrAppendRange(const ScriptRuntime::Ref<System::Collections::Generic::Dictionary<K, ListRef<V>>>& dictionary, const K& key, const ListRef<V>& values)
{
    if (dictionary.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    ListRef<V> list;
    if (dictionary->TryGetValue(key, &list))
    {
        System::Collections::Generic::List<V>& target = CoreUtilityDetail::Deref(list);
        for (const V& value : CoreUtilityDetail::Deref(values))
            target.Add(value);
        return;
    }
    dictionary->Set(key, values);
}
} // namespace Nuvro::MeshBuilding
