/*
 * Turns a list of points into an open edge made of two Box2D chains, one per winding. Points come
 * in through SetPoints, a polygon's first path, a renderer's bounds or stored data, and non-finite
 * ones are moved to the origin on the way. GenerateShapes maps them into body space, drops
 * near-duplicates and fills the shape list; the setters call RecreateShapes after a change.
 */
#include <algorithm>
#include <cmath>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord EdgeCollider2D::s_Type;

namespace
{
// Mapped points closer than this to the previously kept one are dropped.
constexpr float kEdgeWeldSquared = 5.0249997e-5f;

Vector2f FiniteOrOrigin(const Vector2f& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) ? point : Vector2f(0, 0);
}
} // namespace

EdgeCollider2D::EdgeCollider2D(MemLabelId label, int creationMode) : Collider2D(label, creationMode), m_Points(kMemPhysics2D)
{
}

template<typename Fields>
void EdgeCollider2D::TransferFields(Fields& fields)
{
    fields.Basic("m_EdgeRadius", m_EdgeRadius);
    fields.Array("m_Points", m_Points, [&](Vector2f& point) { fields.Value("data", point); });
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(EdgeCollider2D)

void EdgeCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_EdgeRadius = CorrectedEdgeRadius2D(m_EdgeRadius);
    for (Vector2f& point : m_Points)
        point = FiniteOrOrigin(point);
}

void EdgeCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_EdgeRadius = 0;
    m_Points.clear();
    m_Points.push_back(Vector2f(-0.5f, 0));
    m_Points.push_back(Vector2f(0.5f, 0));
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    AABB bounds;
    if (!GetRendererWorldBounds(bounds))
        return;
    const Vector3f& centre = bounds.m_Center;
    const float extent = bounds.m_Extent.x;
    // A renderer too narrow for two distinct points leaves the default edge.
    if (extent < 5.0249997e-5f)
    {
        m_Points.clear();
        m_Points.push_back(Vector2f(-0.5f, 0));
        m_Points.push_back(Vector2f(0.5f, 0));
        return;
    }
    // A horizontal line through the centre of the bounds: centre x = 2 and extent 1.5 give an edge
    // from x = 0.5 to 3.5.
    const Vector2f points[2] = {Vector2f(centre.x - extent, centre.y), Vector2f(centre.x + extent, centre.y)};
    SetPoints(points, 2);
}

// Refused input leaves the present points and shapes as they are. The source must not lie inside
// m_Points, which is cleared before the copy.
bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.clear();
    for (size_t i = 0; i < count; ++i)
        m_Points.push_back(FiniteOrOrigin(points[i]));
    RecreateShapes(nullptr);
    return true;
}

void EdgeCollider2D::SetEdgeRadius(float radius)
{
    m_EdgeRadius = CorrectedEdgeRadius2D(radius);
    RecreateShapes(nullptr);
}

bool EdgeCollider2D::GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    if (!IsActiveInHierarchy() || m_Points.size() < 2)
        return false;
    dynamic_array<b2Vec2> kept(kMemTempAlloc);
    kept.reserve(m_Points.size());
    for (const Vector2f& point : m_Points)
    {
        const Vector2f mapped = MapColliderPoint(colliderToBody, point + m_Offset);
        const b2Vec2 vertex(mapped.x, mapped.y);
        // The distance is taken from the last point kept, not the last one seen. With points at 0,
        // 0.005 and 0.01, the second is dropped (2.5e-5) and the third stays (1e-4). Box2D asserts
        // that neighbouring chain vertices are not too close together.
        if (!kept.empty() && b2DistanceSquared(vertex, kept.back()) <= kEdgeWeldSquared)
            continue;
        kept.push_back(vertex);
    }
    // Welding may leave a single vertex, for instance when all points coincide, and that makes no
    // edge.
    if (kept.size() < 2)
        return false;
    // The library's chains collide on one side: the edge is made of both windings.
    ChainShapePair chains;
    if (!BuildChainShapes(chains, kept.data(), int(kept.size()), false, m_EdgeRadius + GetPhysics2DSkinRadius()))
        return false;
    // CreateChain copies the vertices, so the shapes outlive the local pair. It takes no radius,
    // which is why that is carried over separately.
    b2ChainShape& forward = shapes.Add<b2ChainShape>();
    forward.CreateChain(chains.forward.m_vertices, chains.forward.m_count, chains.forward.m_prevVertex, chains.forward.m_nextVertex);
    forward.m_radius = chains.forward.m_radius;
    b2ChainShape& backward = shapes.Add<b2ChainShape>();
    backward.CreateChain(chains.backward.m_vertices, chains.backward.m_count, chains.backward.m_prevVertex, chains.backward.m_nextVertex);
    backward.m_radius = chains.backward.m_radius;
    return true;
}

// Only the first path is used, and no closing point is added. A path of fewer than two points is
// refused by SetPoints and the old edge remains.
void EdgeCollider2D::OnSetPolygon2D(const Polygon2D& polygon)
{
    if (polygon.GetPathCount() == 0)
        return;
    const Polygon2D::Path& path = polygon.GetPath(0);
    SetPoints(path.data(), path.size());
}
