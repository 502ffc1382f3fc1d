/*
 * Keeps a box's size and edge radius valid and turns the box into Box2D polygons. Loading,
 * setters, renderer bounds and sprite outlines all write m_Size or m_Offset, and the setters then
 * call RecreateShapes, which comes back to GenerateShapes through the base class. There the box
 * becomes one rectangle, or several pieces when sprite tiling is active, and each piece is mapped
 * to body space and checked before it joins the shape list.
 */
#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/2D/SpriteRendererQuery.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord BoxCollider2D::s_Type;

namespace
{
constexpr float kBoxWeldTolerance = 6.25e-6f;

// A size with a NaN or infinite part becomes (1, 1) as a whole; otherwise each axis is raised to
// at least 0.0001, so (0.5, -3) gives (0.5, 0.0001).
Vector2f CorrectedBoxSize(const Vector2f& size)
{
    if (!std::isfinite(size.x) || !std::isfinite(size.y))
        return Vector2f(1, 1);
    return Vector2f(size.x > 0.0001f ? size.x : 0.0001f, size.y > 0.0001f ? size.y : 0.0001f);
}

} // namespace

template<typename Fields>
void BoxCollider2D::TransferFields(Fields& fields)
{
    fields.Version(kVersion);
    TransferTiling(fields);
    fields.Value("m_Size", m_Size, 0x200000);
    fields.Basic("m_EdgeRadius", m_EdgeRadius);
    if constexpr (Fields::kChecked)
    {
        // Data stored at version 1 or lower holds the offset under m_Center, so it is read into
        // m_Offset here, after the base fields.
        if (fields.GetTransfer().IsStoredVersionAtMost(1))
        {
            fields.Value("m_Center", m_Offset);
            if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y))
                m_Offset = Vector2f(0, 0);
        }
    }
}

NUVRO_DEFINE_FIELD_TRANSFERS(BoxCollider2D)

void BoxCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Size = CorrectedBoxSize(m_Size);
    m_EdgeRadius = CorrectedEdgeRadius2D(m_EdgeRadius);
}

void BoxCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetTilingToDefaults();
    m_Size = Vector2f(1, 1);
    m_EdgeRadius = 0;
}

void BoxCollider2D::Reset()
{
    Super::Reset();
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    // The tiling data is refreshed first, then sprite bounds are preferred over the general
    // renderer bounds. With neither, the values set by Super::Reset stay.
    RefreshFromRenderer(*gameObject);
    AABB bounds;
    SpriteRendererInfo sprite;
    if (QuerySpriteRenderer(*gameObject, sprite))
        bounds = AABB(sprite.boundsCenter, sprite.boundsExtent);
    else if (!GetRendererWorldBounds(bounds))
        return;
    m_Size = Vector2f(bounds.m_Extent.x * 2, bounds.m_Extent.y * 2);
    m_Offset = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
}

void BoxCollider2D::SetSize(const Vector2f& size)
{
    // Changes of at most 0.00001 in length are ignored: (0.000005, 0) squares to 2.5e-11 and
    // causes no rebuild. A NaN fails the comparison, goes on and is corrected.
    const Vector2f delta = size - m_Size;
    if (delta.x * delta.x + delta.y * delta.y <= 1e-10f)
        return;
    m_Size = CorrectedBoxSize(size);
    RecreateShapes(nullptr);
}

void BoxCollider2D::SetEdgeRadius(float radius)
{
    m_EdgeRadius = CorrectedEdgeRadius2D(radius);
    RecreateShapes(nullptr);
}

namespace
{
// The box's rectangle, or its pieces cut along the sprite's tiling.
SpriteTilingPaths BoxPaths(const BoxCollider2D& box)
{
    const Vector2f half = box.m_Size * 0.5f;
    const Vector2f minimum(box.m_Offset.x - half.x, box.m_Offset.y - half.y);
    const Vector2f maximum(box.m_Offset.x + half.x, box.m_Offset.y + half.y);
    SpriteTilingPaths paths;
    SpriteTilingServices& services = GetSpriteTilingServices();
    if (box.IsTilingActive() && services.tileBoxPaths != nullptr)
    {
        services.tileBoxPaths(box.m_SpriteTilingProperty, minimum, maximum, paths, 0.0025f);
        return paths;
    }
    dynamic_array<Vector2f> rectangle(kMemTempAlloc);
    // Corners run counter-clockwise from the minimum. Offset (1, 0) and size (2, 4) give (0, -2),
    // (2, -2), (2, 2), (0, 2).
    rectangle.push_back(minimum);
    rectangle.push_back(Vector2f(maximum.x, minimum.y));
    rectangle.push_back(maximum);
    rectangle.push_back(Vector2f(minimum.x, maximum.y));
    paths.push_back(std::move(rectangle));
    return paths;
}
} // namespace

bool BoxCollider2D::GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsActiveInHierarchy())
        return false;
    bool appended = false;
    for (const dynamic_array<Vector2f>& path : BoxPaths(*this))
    {
        if (path.size() != 4)
            continue;
        b2Vec2 points[4];
        for (int i = 0; i < 4; ++i)
        {
            const Vector2f mapped = MapColliderPoint(colliderToBody, path[i]);
            points[i].Set(mapped.x, mapped.y);
        }
        // Corners are checked after mapping, since a scale near zero can flatten a valid box. A
        // rejected piece is skipped and the others still count; false comes back only when none
        // was added.
        if (!IsValidConvexPolygon(points, 4, kBoxWeldTolerance))
            continue;
        b2PolygonShape polygon;
        if (!SetPolygonShapeChecked(polygon, points, 4))
            continue;
        // The edge radius is added in body units and is not scaled by colliderToBody.
        polygon.m_radius = m_EdgeRadius + GetPhysics2DSkinRadius();
        shapes.Add<b2PolygonShape>() = polygon;
        appended = true;
    }
    return appended;
}

void BoxCollider2D::OnSetPolygon2D(const Polygon2D& polygon)
{
    // Without points the bounds would stay infinite and reach the setters below.
    if (polygon.GetTotalPointCount() == 0)
        return;
    Vector2f minimum(INFINITY, INFINITY);
    Vector2f maximum(-INFINITY, -INFINITY);
    for (size_t p = 0; p < polygon.GetPathCount(); ++p)
        for (const Vector2f& point : polygon.GetPath(p))
        {
            minimum = Vector2f(std::min(minimum.x, point.x), std::min(minimum.y, point.y));
            maximum = Vector2f(std::max(maximum.x, point.x), std::max(maximum.y, point.y));
        }
    // Points (0, 0), (2, 1) and (1, 3) give offset (1, 1.5) and size (2, 3). Each setter rebuilds
    // the shapes by itself if its value changed.
    SetOffset((minimum + maximum) * 0.5f);
    SetSize(maximum - minimum);
}
