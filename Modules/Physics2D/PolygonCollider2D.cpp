/*
 * Keeps a collider outline as a set of paths and turns it into convex physics shapes or into
 * integer paths for a composite. Reset fills the outline from a sprite or a pentagon, while
 * SetPoints and OnSetPolygon2D replace points, clean them and then rebuild the shapes. Both
 * generators share one gate, an active object with usable paths, and cut the outline along the
 * sprite's tiling when that is on.
 */
#include "Modules/Physics2D/Public/PolygonCollider2D.h"

#include <algorithm>

#include "Runtime/2D/SpriteRendererQuery.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord PolygonCollider2D::s_Type;

namespace
{
// Passed to both the tile cutting and the decomposition, so the two steps weld points at the same
// distance.
constexpr float kPolygonWeldTolerance = 0.0025f;
} // namespace

template<typename Fields>
void PolygonCollider2D::TransferFields(Fields& fields)
{
    TransferTiling(fields);
    m_Points.Transfer(fields, "m_Points");
}

NUVRO_DEFINE_FIELD_TRANSFERS(PolygonCollider2D)

void PolygonCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Points.ZeroNonFinitePoints();
}

void PolygonCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    ResetTilingToDefaults();
    // Leaves no paths at all; Reset has to run afterwards to give the collider an outline.
    m_Points.Clear();
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    GameObject* gameObject = GetGameObject();
    if (gameObject == nullptr)
        return;
    SpriteRendererInfo sprite;
    if (QuerySpriteRenderer(*gameObject, sprite) && sprite.hasSprite && sprite.sprite != nullptr)
    {
        m_Points.GenerateFromSprite(*sprite.sprite, Vector2f(0, 0), 200, true, 0.25f);
        // A sprite without an outline leaves zero paths, and control then falls through to the
        // pentagon below.
        if (m_Points.GetPathCount() > 0)
        {
            RefreshFromRenderer(*gameObject);
            return;
        }
    }
    Vector2f centre(0, 0);
    float radius = 1.0f;
    AABB bounds;
    if (GetRendererWorldBounds(bounds))
    {
        centre = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
        const float extent = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        // A renderer without extent would collapse the pentagon to a point, so the radius becomes
        // 1. Extents of 2 and 0.5 give 2.
        radius = extent > 0 ? extent : 1.0f;
    }
    m_Points.GenerateRegularPolygon(5, Vector2f(radius, radius), centre);
    RefreshFromRenderer(*gameObject);
}

FloatPaths2D PolygonCollider2D::CopyOfPaths() const
{
    FloatPaths2D paths;
    paths.reserve(m_Points.GetPathCount());
    for (size_t i = 0; i < m_Points.GetPathCount(); ++i)
        paths.push_back(dynamic_array<Vector2f>(m_Points.GetPath(i), kMemTempAlloc));
    return paths;
}

namespace
{
// The outline cut along the sprite's tiling, in collider space, or nothing when the
// sprite subsystem offers no tiling.
bool TiledPolygonPaths(const ColliderTilingExtension& tiling, const FloatPaths2D& source, Polygon2D& tiled)
{
    SpriteTilingServices& services = GetSpriteTilingServices();
    // Returning false lets both callers fall back to the untiled outline.
    if (services.tileColliderPaths == nullptr)
        return false;
    SpriteTilingPaths out;
    services.tileColliderPaths(tiling.m_SpriteTilingProperty, source, out, kPolygonWeldTolerance);
    tiled.SetPathCount(int(out.size()));
    for (size_t i = 0; i < out.size(); ++i)
        tiled.SetPath(int(i), Polygon2D::Path(out[i], kMemTempAlloc));
    return true;
}
} // namespace

bool PolygonCollider2D::GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsActiveInHierarchy() || !HasUsablePaths())
        return false;
    FloatPaths2D paths = CopyOfPaths();
    Polygon2D tiled(kMemTempAlloc);
    if (IsTilingActive() && TiledPolygonPaths(*this, paths, tiled))
    {
        // Identity and a zero offset keep the result in collider space, because the decomposition
        // below applies colliderToBody and m_Offset; using them here too would move the shape
        // twice.
        const IntegerPaths2D united = UnitePaths(ToIntegerPaths(tiled, Matrix4x4f(Matrix4x4f::IdentityTag{}), Vector2f(0, 0)));
        if (united.empty())
            return false;
        paths = ToFloatPaths(united, kIntegerPathInverseScale);
    }
    return DecomposePolygonPaths(shapes, paths, colliderToBody, m_Offset, kPolygonWeldTolerance);
}

bool PolygonCollider2D::GenerateCompositePaths(IntegerPaths2D& paths, const Matrix4x4f& colliderToBody)
{
    // Cleared before the checks, so a false return leaves no paths from an earlier call.
    paths.clear();
    if (!IsActiveInHierarchy() || !HasUsablePaths())
        return false;
    Polygon2D tiled(kMemTempAlloc);
    // The transform and offset go in during this conversion, since no later step here applies
    // them.
    if (IsTilingActive() && TiledPolygonPaths(*this, CopyOfPaths(), tiled))
        paths = UnitePaths(ToIntegerPaths(tiled, colliderToBody, m_Offset));
    else
        paths = ToIntegerPaths(m_Points, colliderToBody, m_Offset);
    return !paths.empty();
}

bool PolygonCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    // Rejected input leaves the current outline and its shapes untouched.
    if (points == nullptr || count == 0)
        return false;
    m_Points.SetPoints(points, count);
    m_Points.ZeroNonFinitePoints();
    // Comes last so that the shapes are built from the cleaned points.
    RecreateShapes(nullptr);
    return true;
}

void PolygonCollider2D::OnSetPolygon2D(const Polygon2D& polygon)
{
    // A polygon without paths has no first path to copy.
    if (polygon.GetPathCount() == 0)
        return;
    // Copies just the first path; further paths of the argument are ignored.
    m_Points.SetPath(0, polygon.GetPath(0));
    m_Points.ZeroNonFinitePoints();
    RecreateShapes(nullptr);
}
