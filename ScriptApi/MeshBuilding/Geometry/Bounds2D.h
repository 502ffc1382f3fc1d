#pragma once
// An axis-aligned rectangle in UV or projected 2D space. extents is always half of size.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/MeshBuilding/Core/Edge.h"
#include "ScriptApi/MeshBuilding/Helpers/CoreUtility.h"

namespace Nuvro::MeshBuilding
{
class Bounds2D final : public ScriptRuntime::Object
{
public:
    using Vector2 = NuvroEngine::Vector2;

    void ctor(Vector2 newCenter, Vector2 newSize)
    {
        center = newCenter;
        set_size(newSize);
    }
    static ScriptRuntime::Ref<Bounds2D> New(Vector2 center, Vector2 size) { return ScriptRuntime::New<Bounds2D>(center, size); }
    static ScriptRuntime::Ref<Bounds2D> FromPoints(const ArrayRef<Vector2>& points);
    static ScriptRuntime::Ref<Bounds2D> FromPoints(const ArrayRef<Vector2>& points, const ArrayRef<int32_t>& indexes);
    static ScriptRuntime::Ref<Bounds2D> FromEdges(const ArrayRef<Vector2>& points, const ArrayRef<ScriptRuntime::Ref<Edge>>& edges);
    static ScriptRuntime::Ref<Bounds2D> FromFirstPoints(const ArrayRef<Vector2>& points, int32_t length);

    Vector2 size() const { return m_Size; }
    void set_size(Vector2 value)
    {
        m_Size = value;
        m_Extents = value * 0.5f;
    }
    Vector2 extents() const { return m_Extents; }

    void SetWithPoints(const ArrayRef<Vector2>& points);
    void SetWithPoints(const ArrayRef<Vector2>& points, const ArrayRef<int32_t>& indexes);
    // Top-left, top-right, bottom-left, bottom-right with y up.
    ArrayRef<Vector2> corners() const;
    // The border is inside.
    bool ContainsPoint(Vector2 point) const;
    bool IntersectsLineSegment(Vector2 a, Vector2 b) const;
    // Strict on both axes: bounds that only touch do not intersect.
    bool Intersects(const ScriptRuntime::Ref<Bounds2D>& other) const;
    bool Intersects(NuvroEngine::Rect rect) const;
    // A length of 0 or less means every point; an empty array is an index error.
    static Vector2 Center(const ArrayRef<Vector2>& points, int32_t length);
    static Vector2 Center(const ArrayRef<Vector2>& points, const ArrayRef<int32_t>& indexes);
    ScriptRuntime::Ref<System::String> ToString() const;

    Vector2 center;
    Vector2 m_Size;
    Vector2 m_Extents;

private:
    void SetFromMinMax(Vector2 min, Vector2 max);
    void Clear();
};
} // namespace Nuvro::MeshBuilding
