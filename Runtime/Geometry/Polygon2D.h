#pragma once
// A list of closed point paths (the last point connects to the first), as 2D polygon
// colliders store them and sprite code fills them. A path may be empty.
//
// Serialized form ("Polygon2D"): "m_Paths", a vector of vectors of Vector2f.

#include <vector>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class Sprite;

class Polygon2D
{
public:
    using Path = dynamic_array<Vector2f>;

    explicit Polygon2D(MemLabelId label = kMemDefault) : m_Label(label) {}

    size_t GetPathCount() const { return m_Paths.size(); }
    const Path& GetPath(size_t index) const { return m_Paths[index]; }
    size_t GetTotalPointCount() const;

    // The polygon becomes exactly one path holding the points.
    void SetPoints(const Vector2f* points, size_t count);
    // New paths are empty; surplus paths are destroyed.
    void SetPathCount(int count);
    // Index 0 on a polygon without paths first creates one; other indices must name an
    // existing path, else the polygon is left as it is and an error is logged.
    void SetPath(int index, const Path& path);
    // The sprite's stored physics shape, or else the outlines the sprite subsystem
    // generates from its pixels (extrusion 0, which it raises to 1); then the offset is
    // added to every point. Without sprite services the polygon ends without paths.
    void GenerateFromSprite(const Sprite& sprite, const Vector2f& offset, int alphaThreshold, bool keepHoles, float detail);
    // count points on an ellipse, the first straight above the centre, counter-clockwise.
    void GenerateRegularPolygon(int count, const Vector2f& radius, const Vector2f& center);
    // Points with an infinite or NaN coordinate become (0, 0).
    void ZeroNonFinitePoints();
    void SetDefaultBox();
    void Clear() { m_Paths.clear(); }

    // The owner's field list (see FieldTransfer.h); read paths take the owner's label.
    template<typename Fields>
    void Transfer(Fields& fields, const char* name)
    {
        fields.Record(name, "Polygon2D", this, [&] {
            fields.Array("m_Paths", m_Paths, [&](Path& path) { fields.Array("data", path, [&](Vector2f& point) { fields.Value("data", point); }); });
        });
        if constexpr (Fields::kReading)
        {
            for (Path& path : m_Paths)
                path = Path(path, m_Label);
        }
    }

private:
    Path MakePath() const { return Path(m_Label); }

    MemLabelId m_Label;
    std::vector<Path> m_Paths;
};
