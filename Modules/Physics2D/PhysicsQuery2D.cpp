/*
 * Answers ray casts, depth-ray intersections and point or circle overlaps against the Box2D world
 * of a physics scene. Each query resolves its scene handle first, which also brings pending
 * Transform moves into the world, and then runs a callback object that collects colliders or hits
 * in a temporary or caller-owned array. Box2D reports fixtures in no useful order, so the
 * callbacks merge them per collider and the results are sorted by depth or fraction afterwards.
 * Truncation to the caller's capacity comes last, so the first hits in that order survive.
 */
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_collision.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kLargestFloat = std::numeric_limits<float>::max();
// Serves both as the wrap modulus for normal angles and as the upper limit of the filter's angle
// bounds, so a wrapped angle and a clamped bound share one range.
constexpr float kLargestAngle = 359.9999f;
constexpr float kShortestSegmentSquared = 1.4210855e-14f;
// Stands in for an infinite distance. Infinity itself would turn a zero direction component into
// NaN, since 0 times infinity is NaN, and spoil the end point.
constexpr float kUnboundedRayLength = 100000.0f;

Collider2D* QueryColliderOfFixture(const b2Fixture& fixture)
{
    // Relies on the fixture's user pointer holding a Collider2D address. It may be null, and both
    // callbacks skip such fixtures.
    return reinterpret_cast<Collider2D*>(FixtureUserPointer(fixture));
}

float ColliderDepth(const Collider2D& collider)
{
    Transform* transform = collider.GetGameObject()->QueryComponent<Transform>();
    return transform != nullptr ? transform->GetPosition().z : 0.0f;
}

// The scene of the handle after any pending Transform changes reached it; null when the
// handle names none or its world is empty.
PhysicsScene2DData* QueryScene(int32_t sceneHandle)
{
    PhysicsManager2D* manager = PhysicsManager2D::Get();
    if (manager == nullptr)
        return nullptr;
    // The sync precedes the lookup so that the query runs against the moved shapes and not their
    // former places.
    manager->SyncTransformsIfAuto();
    PhysicsScene2DData* scene = manager->GetPhysicsScene(sceneHandle);
    return scene != nullptr && !scene->IsWorldEmpty() ? scene : nullptr;
}

bool QueriesHitTriggers()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr && settings->m_QueriesHitTriggers;
}

bool QueriesStartInColliders()
{
    const Physics2DSettings* settings = GetPhysics2DSettings();
    return settings != nullptr && settings->m_QueriesStartInColliders;
}

// The filter test of a fixture; the normal-angle rule only when a normal is given.
bool PassesFilter(const ContactFilter2D& filter, const b2Fixture& fixture, const Collider2D& collider, const b2Vec2* normal)
{
    // A sensor needs the consent of both the filter and the project setting. Without a settings
    // object QueriesHitTriggers is false, so sensors are left out.
    if (fixture.IsSensor() && !(filter.m_UseTriggers && QueriesHitTriggers()))
        return false;
    // The mask with 31 keeps the shift count within 0 to 31. A collider on layer 3 tests bit value
    // 8.
    if (filter.m_UseLayerMask && (filter.m_LayerMask & (1 << (collider.GetGameObject()->GetLayer() & 31))) == 0)
        return false;
    if (filter.m_UseDepth)
    {
        const float z = ColliderDepth(collider);
        const bool inside = filter.m_MinDepth <= z && z <= filter.m_MaxDepth;
        // One comparison covers both modes: equal values mean either inside while the outside is
        // wanted, or outside while the inside is wanted.
        if (inside == filter.m_UseOutsideDepth)
            return false;
    }
    if (filter.m_UseNormalAngle && normal != nullptr)
    {
        float angle = std::atan2(normal->y, normal->x) * 57.29578f;
        // atan2 yields -180 to 180 degrees, while the filter bounds start at 0. For -90 the floor
        // is -1, so the angle becomes 269.9999; 90 has floor 0 and stays.
        angle -= kLargestAngle * std::floor(angle / kLargestAngle);
        const bool inside = filter.m_MinNormalAngle <= angle && angle <= filter.m_MaxNormalAngle;
        if (inside == filter.m_UseOutsideNormalAngle)
            return false;
    }
    return true;
}

bool ContainsCollider(const dynamic_array<Collider2D*>& colliders, const Collider2D* collider)
{
    return std::find(colliders.begin(), colliders.end(), collider) != colliders.end();
}

void SortByDepth(dynamic_array<Collider2D*>& colliders)
{
    // Smallest z first. The stable sort keeps colliders of equal depth in the order in which the
    // world reported them.
    std::stable_sort(colliders.begin(), colliders.end(), [](Collider2D* a, Collider2D* b) { return ColliderDepth(*a) < ColliderDepth(*b); });
}

// Point or circle overlap over the world's box query.
class OverlapQuery2D : public b2QueryCallback
{
public:
    OverlapQuery2D(const ContactFilter2D& filter, const Vector2f& centre, float radius, dynamic_array<Collider2D*>& colliders)
        : m_Filter(filter), m_Centre(centre.x, centre.y), m_Colliders(colliders)
    {
        // Works on the member copy, so the caller's filter keeps its own bounds. PassesFilter
        // needs them finite and in order.
        m_Filter.Normalize();
        // A tiny circle is taken as its centre.
        m_PointMode = !(radius >= 0.00001f);
        // The negated comparison above also sends negative and NaN radii to point mode, so a
        // radius of -1 gives a zero-sized box around the centre and not an inverted one.
        m_Circle.m_radius = m_PointMode ? 0.0f : radius;
        m_Circle.m_p.SetZero();
        m_CircleTransform.Set(m_Centre, 0);
    }
    void Run(b2World& world)
    {
        b2AABB box;
        box.lowerBound = m_Centre - b2Vec2(m_Circle.m_radius, m_Circle.m_radius);
        box.upperBound = m_Centre + b2Vec2(m_Circle.m_radius, m_Circle.m_radius);
        // The world compares this box with the enlarged boxes of its tree, so the fixtures it
        // reports are candidates and Overlaps still has to test the real shape.
        world.QueryAABB(this, box);
    }
    bool ReportFixture(b2Fixture* fixture) override
    {
        Collider2D* collider = QueryColliderOfFixture(*fixture);
        // A collider can own several fixtures, and one fixture can be reported once per child
        // shape. The list check comes before the geometry test, so a collider already found costs
        // no second test. Returning true keeps the search going.
        if (collider == nullptr || !PassesFilter(m_Filter, *fixture, *collider, nullptr) || ContainsCollider(m_Colliders, collider))
            return true;
        if (Overlaps(*fixture))
            m_Colliders.push_back(collider);
        return true;
    }

private:
    bool Overlaps(const b2Fixture& fixture) const
    {
        // Box2D's TestPoint is false for edge and chain shapes, which enclose no area. Such
        // colliders can therefore be found by a circle but not by a point.
        if (m_PointMode)
            return fixture.TestPoint(m_Centre);
        const b2Shape* shape = fixture.GetShape();
        const b2Transform& bodyTransform = fixture.GetBody()->GetTransform();
        // A chain shape has one child per edge, and b2TestOverlap looks at a single child, so the
        // loop goes on until one touches.
        for (int32 child = 0; child < shape->GetChildCount(); ++child)
            if (b2TestOverlap(&m_Circle, 0, shape, child, m_CircleTransform, bodyTransform))
                return true;
        return false;
    }

    ContactFilter2D m_Filter;
    b2Vec2 m_Centre;
    b2CircleShape m_Circle;
    b2Transform m_CircleTransform;
    bool m_PointMode = true;
    // Refers to the caller's list, which must outlive the query. Entries already in it count as
    // found and are not added again.
    dynamic_array<Collider2D*>& m_Colliders;
};

void OverlapColliders(PhysicsScene2DData& scene, const Vector2f& centre, float radius, const ContactFilter2D& filter, dynamic_array<Collider2D*>& colliders)
{
    // A centre that is not finite finds nothing, whereas a radius that is not finite falls back to
    // a point test at the centre.
    if (!(std::isfinite(centre.x) && std::isfinite(centre.y)))
        return;
    if (!std::isfinite(radius))
        radius = 0;
    OverlapQuery2D query(filter, centre, radius, colliders);
    query.Run(*scene.GetWorld());
    SortByDepth(colliders);
}

// Every fixture along a segment, one hit per collider at its smallest fraction.
class RaycastQuery2D : public b2RayCastCallback
{
public:
    RaycastQuery2D(const ContactFilter2D& filter, dynamic_array<RaycastHit2D>& hits) : m_Filter(filter), m_Hits(hits) { m_Filter.Normalize(); }

    // Adds the colliders that contain the start point first, then casts the segment. The order
    // matters: ReportFixture compares against the hits already present, and a start hit at
    // fraction 0 cannot be replaced by a later one.
    void Run(PhysicsScene2DData& scene, const b2Vec2& start, const b2Vec2& end, bool startCheck)
    {
        m_Start = start;
        const b2Vec2 along = end - start;
        const bool hasLength = along.LengthSquared() > kShortestSegmentSquared;
        if (startCheck)
        {
            dynamic_array<Collider2D*> inside(kMemTempAlloc);
            // Radius 0 makes this a point test. It passes no surface normal to the filter, so the
            // normal-angle rule does not apply to start hits.
            OverlapQuery2D overlap(m_Filter, Vector2f(start.x, start.y), 0, inside);
            overlap.Run(*scene.GetWorld());
            SortByDepth(inside);
            b2Vec2 back(0, 0);
            if (hasLength)
            {
                // There is no surface at an interior point, so the normal points back along the
                // ray: a cast towards (1, 0) reports (-1, 0). A segment without length keeps (0,
                // 0).
                back = -along;
                back.Normalize();
            }
            for (Collider2D* collider : inside)
            {
                RaycastHit2D& hit = m_Hits.emplace_back();
                hit.centroid = hit.point = Vector2f(start.x, start.y);
                hit.normal = Vector2f(back.x, back.y);
                hit.collider = collider->GetInstanceID();
            }
        }
        // Box2D's tree cast asserts a segment of non-zero length. The start hits gathered above
        // remain valid results in that case.
        if (!hasLength)
            return;
        scene.GetWorld()->RayCast(this, start, end);
        // Start hits have fraction 0 and were added first, so the stable sort keeps them in front
        // and in their depth order.
        std::stable_sort(m_Hits.begin(), m_Hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) { return a.fraction < b.fraction; });
    }

    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal, float fraction) override
    {
        Collider2D* collider = QueryColliderOfFixture(*fixture);
        if (collider == nullptr || !PassesFilter(m_Filter, *fixture, *collider, &normal))
            return 1.0f;
        RaycastHit2D hit;
        hit.centroid = hit.point = Vector2f(point.x, point.y);
        hit.normal = Vector2f(normal.x, normal.y);
        hit.distance = fraction > 0 ? (point - m_Start).Length() : 0.0f;
        hit.fraction = fraction;
        hit.collider = collider->GetInstanceID();
        // Fixtures arrive in tree order, not by distance. If one fixture of a collider reports 0.6
        // and another 0.4, the 0.4 hit replaces the first in its slot, so each collider appears
        // once.
        for (RaycastHit2D& existing : m_Hits)
            if (existing.collider == hit.collider)
            {
                if (fraction < existing.fraction)
                    existing = hit;
                return 1.0f;
            }
        m_Hits.push_back(hit);
        // Never clip: every fixture up to the end of the segment is reported.
        return 1.0f;
    }

private:
    ContactFilter2D m_Filter;
    b2Vec2 m_Start{0, 0};
    dynamic_array<RaycastHit2D>& m_Hits;
};

Vector2f UnitOrZero(const Vector2f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    // A zero vector, NaN, or components so large that their squares overflow give (0, 0), while
    // (3, 4) gives (0.6, 0.8).
    return length > 0 && std::isfinite(length) ? Vector2f(v.x / length, v.y / length) : Vector2f(0, 0);
}

Vector3f UnitOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0 && std::isfinite(length) ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f(0, 0, 0);
}

void OrderBounds(float& low, float& high)
{
    if (low > high)
        std::swap(low, high);
}

// Treats each collider as a flat shape at its Transform's z. The ray is flattened to a 2D segment
// to find candidates within its depth range, and each candidate is then tested at the point where
// the 3D ray crosses its depth. Hits are appended to kept, in the order the ray meets them.
void RayIntersection(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance, int32_t layerMask,
                     dynamic_array<RaycastHit2D>& kept)
{
    PhysicsScene2DData* scene = QueryScene(sceneHandle);
    if (scene == nullptr)
        return;
    const Vector3f unit = UnitOrZero(direction);
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedRayLength : distance;
    const float endDepth = origin.z + unit.z * length;
    // A ray that does not change depth crosses no collider plane. The negated form also stops a
    // NaN distance here.
    if (!(std::fabs(origin.z - endDepth) > 0.000001f))
        return;
    const b2Vec2 start(origin.x, origin.y);
    const b2Vec2 end(origin.x + unit.x * length, origin.y + unit.y * length);

    ContactFilter2D filter;
    // PassesFilter joins this flag with the same setting, so here the project setting alone
    // decides about triggers.
    filter.m_UseTriggers = QueriesHitTriggers();
    filter.m_UseLayerMask = true;
    filter.m_LayerMask = layerMask;
    filter.m_UseDepth = true;
    filter.m_MinDepth = origin.z;
    // For a ray towards smaller z the end lies below the origin. The query's Normalize swaps the
    // two, so 20 and -80 act as [-80, 20].
    filter.m_MaxDepth = endDepth;
    dynamic_array<RaycastHit2D> candidates(kMemTempAlloc);
    RaycastQuery2D query(filter, candidates);
    // The start check is on regardless of the QueriesStartInColliders setting. A ray straight
    // along z flattens to a single point, and the start check is then its one source of
    // candidates.
    query.Run(*scene, start, end, true);

    const bool forward = endDepth > origin.z;
    auto depthOf = [](const RaycastHit2D& hit) {
        Object* object = Object::IDToPointer(hit.collider);
        return object != nullptr && object->Is<Collider2D>() ? ColliderDepth(*static_cast<Collider2D*>(object)) : 0.0f;
    };
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const RaycastHit2D& a, const RaycastHit2D& b) { return forward ? depthOf(a) < depthOf(b) : depthOf(a) > depthOf(b); });
    // Guards the division below. A unit.z of 0.0000001 over length 100000 changes depth by 0.01
    // and passes the earlier test, but stops here.
    if (!(std::fabs(unit.z) > 0.000001f))
        return;
    for (const RaycastHit2D& candidate : candidates)
    {
        Object* object = Object::IDToPointer(candidate.collider);
        if (object == nullptr || !object->Is<Collider2D>())
            continue;
        Collider2D& collider = *static_cast<Collider2D*>(object);
        // Distance along the unit direction to the collider's plane: from z -10 to a collider at z
        // 5 with unit.z 1, t is 15. Colliders at the origin's own depth give 0 and are dropped.
        const float t = (ColliderDepth(collider) - origin.z) / unit.z;
        if (!(t > 0))
            continue;
        const Vector2f crossing(origin.x + unit.x * t, origin.y + unit.y * t);
        // Crossing the outline in 2D is not enough. A ray from (0, 0, -10) towards (1, 0, 1)
        // passes over a unit box at x 2, z 0 in the plane, but reaches depth 0 at x 10 and misses
        // it.
        if (!collider.OverlapPoint(crossing))
            continue;
        // Centroid and normal stay as the flattened cast reported them; point, distance and
        // fraction are replaced by the values of the 3D ray.
        RaycastHit2D& hit = kept.emplace_back(candidate);
        hit.point = crossing;
        hit.distance = t;
        // With an infinite distance the fraction is the distance itself. Otherwise 15 out of 100
        // gives 0.15.
        hit.fraction = unbounded ? t : t / distance;
    }
}

int32_t CopyHits(const dynamic_array<RaycastHit2D>& hits, RaycastHit2D* out, int32_t capacity)
{
    // Callers rule out a null array and a capacity below 1 beforehand. As hits arrive sorted, the
    // cut drops the last ones in ray order.
    const int32_t count = std::min<int32_t>(capacity, int32_t(hits.size()));
    for (int32_t i = 0; i < count; ++i)
        out[i] = hits[i];
    return count;
}
} // namespace

// Makes the bounds finite and ascending. Running it twice changes nothing more, which matters
// because a ray query hands its normalized filter to an overlap query that normalizes again.
void ContactFilter2D::Normalize()
{
    // Infinity of either sign opens the lower side completely, and likewise the upper side below.
    if (std::isinf(m_MinDepth))
        m_MinDepth = -kLargestFloat;
    if (std::isinf(m_MaxDepth))
        m_MaxDepth = kLargestFloat;
    OrderBounds(m_MinDepth, m_MaxDepth);
    m_MinNormalAngle = !std::isfinite(m_MinNormalAngle) || m_MinNormalAngle < 0 ? 0.0f : std::min(m_MinNormalAngle, kLargestAngle);
    m_MaxNormalAngle = !std::isfinite(m_MaxNormalAngle) ? kLargestAngle : m_MaxNormalAngle < 0 ? 0.0f : std::min(m_MaxNormalAngle, kLargestAngle);
    // Ordering has to follow the clamping: a minimum of 400 and a maximum of 90 become 359.9999
    // and 90, and then [90, 359.9999].
    OrderBounds(m_MinNormalAngle, m_MaxNormalAngle);
}

RaycastHit2D PhysicsQuery2D::Raycast_Binding(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance,
                                             const ContactFilter2D& filter)
{
    RaycastHit2D hit;
    // On a miss nothing is written, so the caller receives the default hit.
    RaycastNonAlloc_Binding(sceneHandle, origin, direction, distance, filter, &hit, 1);
    return hit;
}

int32_t PhysicsQuery2D::RaycastNonAlloc_Binding(int32_t sceneHandle, const Vector2f& origin, const Vector2f& direction, float distance,
                                                const ContactFilter2D& filter, RaycastHit2D* hits, int32_t capacity)
{
    if (hits == nullptr || capacity <= 0)
        return 0;
    PhysicsScene2DData* scene = QueryScene(sceneHandle);
    if (scene == nullptr)
        return 0;
    const Vector2f unit = UnitOrZero(direction);
    const bool unbounded = distance == std::numeric_limits<float>::infinity();
    const float length = unbounded ? kUnboundedRayLength : distance;
    b2Vec2 end(origin.x + unit.x * length, origin.y + unit.y * length);
    const b2Vec2 along = end - b2Vec2(origin.x, origin.y);
    // Catches a NaN distance and lengths whose squares overflow, and casts the unbounded length
    // instead. A finite negative distance passes and casts backwards.
    if (!std::isfinite(along.Length()))
        end = b2Vec2(origin.x + unit.x * kUnboundedRayLength, origin.y + unit.y * kUnboundedRayLength);
    dynamic_array<RaycastHit2D> found(kMemTempAlloc);
    RaycastQuery2D query(filter, found);
    query.Run(*scene, b2Vec2(origin.x, origin.y), end, QueriesStartInColliders());
    const int32_t count = CopyHits(found, hits, capacity);
    if (unbounded)
        for (int32_t i = 0; i < count; ++i)
            hits[i].fraction *= kUnboundedRayLength;
    return count;
}

void PhysicsQuery2D::GetRayIntersectionAll_Binding(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                                                   int32_t layerMask, dynamic_array<RaycastHit2D>& hits)
{
    RayIntersection(sceneHandle, origin, direction, distance, layerMask, hits);
}

int32_t PhysicsQuery2D::GetRayIntersectionNonAlloc_Binding(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction, float distance,
                                                           int32_t layerMask, RaycastHit2D* hits, int32_t capacity)
{
    if (hits == nullptr || capacity <= 0)
        return 0;
    dynamic_array<RaycastHit2D> kept(kMemTempAlloc);
    RayIntersection(sceneHandle, origin, direction, distance, layerMask, kept);
    return CopyHits(kept, hits, capacity);
}

Collider2D* PhysicsQuery2D::OverlapPoint_Binding(int32_t sceneHandle, const Vector2f& point, const ContactFilter2D& filter)
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    OverlapPointAll_Binding(sceneHandle, point, filter, colliders);
    // The list is sorted by depth, so the first entry is the collider with the smallest z.
    return colliders.empty() ? nullptr : colliders[0];
}

void PhysicsQuery2D::OverlapPointAll_Binding(int32_t sceneHandle, const Vector2f& point, const ContactFilter2D& filter, dynamic_array<Collider2D*>& colliders)
{
    if (PhysicsScene2DData* scene = QueryScene(sceneHandle))
        OverlapColliders(*scene, point, 0, filter, colliders);
}

void PhysicsQuery2D::OverlapCircleAll_Binding(int32_t sceneHandle, const Vector2f& centre, float radius, const ContactFilter2D& filter,
                                              dynamic_array<Collider2D*>& colliders)
{
    if (PhysicsScene2DData* scene = QueryScene(sceneHandle))
        OverlapColliders(*scene, centre, radius, filter, colliders);
}

bool PhysicsManager2D::GetRayIntersection(PhysicsSceneHandle2D handle, const Vector3f& origin, const Vector3f& direction, int32_t layerMask,
                                          RaycastHit2D& hit, float distance)
{
    // Clears what an earlier call left in hit, so that a miss does not look like the previous
    // result.
    hit = RaycastHit2D();
    return PhysicsQuery2D::GetRayIntersectionNonAlloc_Binding(handle, origin, direction, distance, layerMask, &hit, 1) > 0;
}

GameObject* PhysicsManager2D::GetHitGameObject(const RaycastHit2D& hit)
{
    // A hit stores an instance ID, not a pointer, so the object is looked up again and its type
    // checked before the cast.
    Object* object = hit.collider != 0 ? Object::IDToPointer(hit.collider) : nullptr;
    if (object == nullptr || !object->Is<Collider2D>())
        return nullptr;
    Collider2D& collider = *static_cast<Collider2D*>(object);
    Rigidbody2D* rigidbody = collider.GetAttachedRigidbody(false);
    // A collider on a child object resolves to the GameObject of its body; one without a body
    // resolves to its own.
    return rigidbody != nullptr ? rigidbody->GetGameObject() : collider.GetGameObject();
}

GameObject* PhysicsManager2D::RaycastClosest(const GameObject& sceneOf, const Ray& ray, float distance, uint32_t layerMask)
{
    RaycastHit2D hit;
    // The object serves to choose the physics scene. The cast to signed keeps the mask bits, so
    // 0xFFFFFFFF becomes -1, all layers.
    if (!GetRayIntersection(GetPhysicsSceneHandle(sceneOf), ray.origin, ray.direction, int32_t(layerMask), hit, distance))
        return nullptr;
    return GetHitGameObject(hit);
}
