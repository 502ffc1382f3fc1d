/*
 * Merges the outlines of several colliders into one set of shapes. Colliders hand in polygons or
 * integer paths, which are kept per collider in m_ColliderPaths; a change sets m_Regenerate and,
 * unless suspended or manual, rebuilds the shapes. GenerateShapes then unites the entries into
 * m_CompositePaths and turns those into chain loops or convex polygons. The united paths are kept,
 * so a rebuild without new input skips the union. On loading and deactivation a broadcast through
 * the hierarchy asks colliders to join or leave.
 */
#include "Modules/Physics2D/Public/CompositeCollider2D.h"

#include <algorithm>
#include <cmath>

#include <box2d/b2_chain_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DHelpers.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord CompositeCollider2D::s_Type;

namespace
{
// The square of 0.005, the same distance as kMinimumPolygonWeld, because BuildOutlines compares
// squared distances.
constexpr float kMinimumOutlineWeldSquared = 0.000025f;
constexpr float kMinimumPolygonWeld = 0.005f;

} // namespace

template<typename Fields>
void CompositeCollider2D::TransferFields(Fields& fields)
{
    fields.Basic("m_GeometryType", m_GeometryType);
    fields.Basic("m_GenerationType", m_GenerationType);
    fields.Basic("m_EdgeRadius", m_EdgeRadius);
    // Both the separate input paths and the united result are transferred, so loaded data can
    // yield shapes without a new union. m_Regenerate and m_Suspended are working state and are not
    // transferred here.
    fields.Array(
        "m_ColliderPaths", m_ColliderPaths,
        [&](CompositeSubCollider2D& entry) {
            fields.Record("data", "SubCollider", &entry, [&] {
                fields.Reference("m_Collider", entry.m_Collider, "Collider2D");
                fields.Array("m_ColliderPaths", entry.m_ColliderPaths, [&](IntegerPath2D& path) {
                    fields.Array("data", path, [&](IntegerPoint2D& point) {
                        fields.Record("data", "IntPoint", &point, [&] {
                            fields.Basic("X", point.X);
                            fields.Basic("Y", point.Y);
                        });
                    });
                    fields.Align();
                });
                fields.Align();
            });
        },
        "vector", 0x800000);
    fields.Align();
    m_CompositePaths.Transfer(fields, "m_CompositePaths");
    fields.Basic("m_VertexDistance", m_VertexDistance);
}

NUVRO_DEFINE_FIELD_TRANSFERS(CompositeCollider2D)

void CompositeCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_GeometryType != kOutlines && m_GeometryType != kPolygons)
        m_GeometryType = kOutlines;
    if (m_GenerationType != kSynchronous && m_GenerationType != kManual)
        m_GenerationType = kSynchronous;
    m_EdgeRadius = CorrectedEdgeRadius2D(m_EdgeRadius);
    m_CompositePaths.ZeroNonFinitePoints();
    // NaN fails the comparison and ends up at the lower bound of 0.0005, just as a negative or too
    // small value does.
    m_VertexDistance = m_VertexDistance >= 0.0005f ? std::min(m_VertexDistance, 1000000.0f) : 0.0005f;
}

void CompositeCollider2D::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_GeometryType = kOutlines;
    m_GenerationType = kSynchronous;
    m_EdgeRadius = 0;
    m_CompositePaths.Clear();
    m_VertexDistance = 0.0005f;
}

// Finds the collider's entry by instance ID and empties it, or appends a new one, so a collider
// handing in its shapes again replaces its old paths. The reference points into m_ColliderPaths
// and must not be used after that list grows or shrinks.
CompositeSubCollider2D& CompositeCollider2D::EntryFor(const Collider2D& collider)
{
    const int32_t id = collider.GetInstanceID();
    for (CompositeSubCollider2D& entry : m_ColliderPaths)
    {
        if (entry.m_Collider.GetInstanceID() == id)
        {
            entry.m_ColliderPaths.clear();
            return entry;
        }
    }
    m_ColliderPaths.push_back(CompositeSubCollider2D{PPtr<Collider2D>(const_cast<Collider2D*>(&collider)), {}});
    return m_ColliderPaths.back();
}

bool CompositeCollider2D::Lists(const Collider2D& collider) const
{
    const int32_t id = collider.GetInstanceID();
    return std::any_of(m_ColliderPaths.begin(), m_ColliderPaths.end(),
                       [id](const CompositeSubCollider2D& entry) { return entry.m_Collider.GetInstanceID() == id; });
}

void CompositeCollider2D::AfterIntake()
{
    // Set even while suspended, so that the next GenerateShapes unites the paths again although no
    // rebuild starts here.
    m_Regenerate = true;
    if (!m_Suspended)
        RecreateShapes(nullptr);
}

void CompositeCollider2D::AddColliderShapes(const Collider2D& collider, const ColliderShapeList2D& shapes)
{
    CompositeSubCollider2D& entry = EntryFor(collider);
    IntegerPaths2D paths;
    for (size_t i = 0; i < shapes.size(); ++i)
    {
        // Circles, edges and chains add nothing; a collider made of those alone stays listed with
        // no paths.
        if (shapes[i]->GetType() != b2Shape::e_polygon)
            continue;
        const b2PolygonShape& polygon = *static_cast<const b2PolygonShape*>(shapes[i]);
        IntegerPath2D path;
        for (int v = 0; v < polygon.m_count; ++v)
            path.push_back(IntegerPoint2D{ToIntegerCoordinate(polygon.m_vertices[v].x), ToIntegerCoordinate(polygon.m_vertices[v].y)});
        paths.push_back(std::move(path));
    }
    // The pieces of one collider are united here, so the later union starts from its outline and
    // not from its convex parts.
    entry.m_ColliderPaths = UnitePathsWithRule(paths, false);
    AfterIntake();
}

void CompositeCollider2D::AddColliderPaths(const Collider2D& collider, const IntegerPaths2D& paths)
{
    CompositeSubCollider2D& entry = EntryFor(collider);
    // A single path is taken as it is. With no paths the entry stays as EntryFor left it, listed
    // but empty.
    if (paths.size() > 1)
        entry.m_ColliderPaths = UnitePathsWithRule(paths, true);
    else if (paths.size() == 1)
        entry.m_ColliderPaths = paths;
    AfterIntake();
}

void CompositeCollider2D::RemoveCollider(const Collider2D& collider)
{
    const int32_t id = collider.GetInstanceID();
    auto it = std::find_if(m_ColliderPaths.begin(), m_ColliderPaths.end(),
                           [id](const CompositeSubCollider2D& entry) { return entry.m_Collider.GetInstanceID() == id; });
    // A collider that was not listed changes nothing, so no rebuild is started.
    if (it == m_ColliderPaths.end())
        return;
    m_ColliderPaths.erase(it);
    AfterIntake();
}

// Visits the GameObjects of the subtree rooted at `root` depth first, parents before their
// children in child order; `visit` returns false to leave a GameObject's children out.
template <typename Visit>
static void WalkCompositeSubtree(GameObject& root, Visit visit)
{
    dynamic_array<Transform*> pending(kMemTempAlloc);
    if (Transform* own = root.QueryComponent<Transform>())
        pending.push_back(own);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (!visit(*transform->GetGameObject()))
            continue;
        const dynamic_array<Transform*>& children = transform->GetChildrenInternal();
        // The stack hands out the last item first, so children go on in reverse: for A, B, C the
        // pushes are C, B, A and A is visited first. The decrement inside the condition lets the
        // unsigned index stop at 0 without wrapping.
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i]);
    }
}

void CompositeCollider2D::GatherSubColliders()
{
    // Entries are made with empty paths, in hierarchy order. Colliders that answer the broadcast
    // afterwards find their entry through EntryFor and fill it, so the order of the list does not
    // depend on the order of the answers.
    m_ColliderPaths.clear();
    WalkCompositeSubtree(*GetGameObject(), [this](GameObject& gameObject) {
        // Another composite's subtree belongs to it.
        if (!gameObject.IsActiveInHierarchy() || (&gameObject != GetGameObject() && gameObject.QueryComponent<CompositeCollider2D>() != nullptr))
            return false;
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Nuvro::Component* component = gameObject.GetComponentAt(i);
            if (!component->Is<Collider2D>() || component->Is<CompositeCollider2D>())
                continue;
            Collider2D* collider = static_cast<Collider2D*>(component);
            if (collider->GetEnabled() && collider->GetCompositeUsage() != 0 && collider->m_UsedByComposite)
                m_ColliderPaths.push_back(CompositeSubCollider2D{PPtr<Collider2D>(collider), {}});
        }
        return true;
    });
}

void CompositeCollider2D::AnnounceToHierarchy(bool added)
{
    Transform* transform = GetGameObject()->QueryComponent<Transform>();
    if (transform == nullptr)
        return;
    // The colliders that answer feed this composite or leave it; it does not rebuild its
    // own shapes for each of them.
    m_Suspended = true;
    // The answers have to arrive during this call. Once m_Suspended is cleared, a collider that
    // joins or leaves sets off a rebuild of its own.
    transform->BroadcastMessage(added ? GetCompositeColliderAddedMessage() : GetCompositeColliderRemovedMessage(), this);
    m_Suspended = false;
}

void CompositeCollider2D::OnLoaded(int loadMode)
{
    if (GetGameObject() != nullptr && GetGameObject()->IsActiveInHierarchy())
    {
        // Gathering comes before the announcement, since it clears the list and would throw away
        // paths that colliders had just handed in. Mode 0 announces without gathering, and mode 4
        // does both.
        if ((loadMode & 4) != 0)
            GatherSubColliders();
        if (loadMode == 0 || (loadMode & 4) != 0)
            AnnounceToHierarchy(true);
    }
    // In other modes m_Regenerate is not set here, so the transferred m_CompositePaths can be used
    // as they are unless a collider's answer sets it.
    if (loadMode == 0 || (loadMode & 16) != 0)
        m_Regenerate = true;
    Behaviour::SetEnabled(true);
    Super::OnLoaded(loadMode);
}

void CompositeCollider2D::OnDeactivate(int deactivateOperation)
{
    // When the GameObject is about to be destroyed, the colliders are not told. Otherwise they are
    // told before the list is cleared, so RemoveCollider still finds their entries.
    if (deactivateOperation != kWillDestroyGameObjectDeactivate)
        AnnounceToHierarchy(false);
    m_ColliderPaths.clear();
    Super::OnDeactivate(deactivateOperation);
}

void CompositeCollider2D::RecreateShapes(const Rigidbody2D* excluded)
{
    // In manual mode changes pile up without a rebuild. m_Regenerate stays set, so they are picked
    // up when GenerateShapes next runs.
    if (m_GenerationType == kManual)
        return;
    Super::RecreateShapes(excluded);
}

void CompositeCollider2D::SetOffset(const Vector2f& offset)
{
    const Vector2f delta = offset - m_Offset;
    // Compares squared length, so moves of up to 0.00001 are ignored.
    if (delta.x * delta.x + delta.y * delta.y <= 1e-10f)
        return;
    // The offset is part of the stored m_CompositePaths, so they have to be made again; this must
    // be set before the base class goes on to use the new offset.
    m_Regenerate = true;
    Super::SetOffset(offset);
}

bool CompositeCollider2D::BuildOutlines(ColliderShapeList2D& shapes) const
{
    // The default vertex distance of 0.0005 is raised to 0.005 here, while 0.1 gives a squared
    // limit of 0.01.
    const float weld = std::max(m_VertexDistance * m_VertexDistance, kMinimumOutlineWeldSquared);
    bool appended = false;
    for (size_t p = 0; p < m_CompositePaths.GetPathCount(); ++p)
    {
        const Polygon2D::Path& path = m_CompositePaths.GetPath(p);
        if (path.size() < 3)
            continue;
        dynamic_array<b2Vec2> kept(kMemTempAlloc);
        for (const Vector2f& point : path)
        {
            const b2Vec2 vertex(point.x, point.y);
            // Measures from the last point kept, not the last one seen, so a run of tiny steps
            // does not vanish. With a limit of 0.005, points at 0, 0.004 and 0.008 on a line keep
            // the first and the third.
            if (kept.empty() || b2DistanceSquared(vertex, kept.back()) > weld)
                kept.push_back(vertex);
        }
        // The loop closes by itself: trailing points on top of the first are dropped.
        while (kept.size() >= 3 && !(b2DistanceSquared(kept.front(), kept.back()) > weld))
            kept.pop_back();
        if (kept.size() < 3)
            continue;
        ChainShapePair chains;
        if (!BuildChainShapes(chains, kept.data(), int(kept.size()), true, m_EdgeRadius + GetPhysics2DSkinRadius()))
            continue;
        // Both loops of the pair are added. CreateLoop copies the vertices, so the local pair may
        // go out of scope afterwards. For a square m_count is 5, and 4 vertices are passed on.
        for (b2ChainShape* chain : {&chains.forward, &chains.backward})
        {
            b2ChainShape& loop = shapes.Add<b2ChainShape>();
            // The library's loop repeats its first vertex at the end.
            loop.CreateLoop(chain->m_vertices, chain->m_count - 1);
            // CreateLoop does not carry the radius over, so without this line the edge radius
            // would be lost.
            loop.m_radius = chain->m_radius;
        }
        appended = true;
    }
    return appended;
}

bool CompositeCollider2D::GenerateShapes(ColliderShapeList2D& shapes, const Matrix4x4f& colliderToBody)
{
    // Returns before m_Regenerate is looked at, so a pending union survives until the object is
    // active.
    if (GetGameObject() == nullptr || !GetGameObject()->IsActiveInHierarchy())
        return false;
    if (m_Regenerate)
    {
        if (m_ColliderPaths.empty())
        {
            m_CompositePaths.Clear();
            return false;
        }
        m_CompositePaths.Clear();
        IntegerPaths2D all;
        for (const CompositeSubCollider2D& entry : m_ColliderPaths)
            all.insert(all.end(), entry.m_ColliderPaths.begin(), entry.m_ColliderPaths.end());
        // Paths from different colliders are united in one go, so overlapping colliders share a
        // single outline.
        const IntegerPaths2D united = UnitePathsWithRule(all, false);
        // Cleared even when the union is empty. Later calls then work from the emptied
        // m_CompositePaths and do not repeat the union.
        m_Regenerate = false;
        if (united.empty())
            return false;
        // The matrix is applied to the offset alone; path points are merely scaled back from
        // integers and shifted by the result.
        const Vector2f shift = MapColliderPoint(colliderToBody, m_Offset);
        m_CompositePaths.SetPathCount(int(united.size()));
        for (size_t p = 0; p < united.size(); ++p)
        {
            Polygon2D::Path path(kMemPhysics2D);
            for (const IntegerPoint2D& point : united[p])
                path.push_back(Vector2f(float(point.X) * kIntegerPathInverseScale, float(point.Y) * kIntegerPathInverseScale) + shift);
            m_CompositePaths.SetPath(int(p), path);
        }
    }
    if (m_GeometryType == kPolygons)
    {
        FloatPaths2D paths;
        for (size_t p = 0; p < m_CompositePaths.GetPathCount(); ++p)
            paths.push_back(dynamic_array<Vector2f>(m_CompositePaths.GetPath(p), kMemTempAlloc));
        // The shift is already in the paths, so the identity matrix and a zero offset keep it from
        // being applied twice. The weld distance is passed unsquared here, unlike in
        // BuildOutlines.
        return DecomposePolygonPaths(shapes, paths, Matrix4x4f(Matrix4x4f::IdentityTag{}), Vector2f(0, 0),
                                     std::max(m_VertexDistance, kMinimumPolygonWeld));
    }
    return BuildOutlines(shapes);
}
