/*
 * Answers ray casts, sphere casts and overlaps by passing them to PhysicsKit and turning what it
 * finds into hit records or collider pointers. The kit calls back for its shapes, and one shared
 * filter decides which of them a query may see. Queries return without a result when the scene has
 * no kit scene, and otherwise bring pending transform changes up to date first if the manager asks
 * for it. Results are appended to the caller's array, which is not cleared here. RaycastAny and
 * RaycastClosest are both built on RaycastAll.
 */
#include "Runtime/Dynamics/KitPhysicsQueryEngine.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Dynamics/Rigidbody.h"

namespace
{
// The collider behind a kit shape when the filter lets the query see it, else null.
Collider* KitQueryColliderOf(const PhysicsKit::Shape& shape, const PhysicsQueryFilter& filter)
{
    Collider* collider = static_cast<Collider*>(shape.userData);
    // A shape counts only while its collider still names it as its current shape; one without a
    // collider, or one the collider no longer uses, is passed over.
    if (collider == nullptr || collider->GetShape() != &shape)
        return nullptr;
    if (collider->GetIsTrigger() && !filter.hitTriggers)
        return nullptr;
    // A collider without a body skips this check, since the setting belongs to the body.
    const Rigidbody* body = collider->GetAttachedRigidbody();
    if (body != nullptr && !body->GetDetectCollisions())
        return nullptr;
    // The layer is the low five bits of the shape's query filter data.
    if ((filter.layerMask & (1u << (shape.getQueryFilterData().word0 & 31u))) == 0)
        return nullptr;
    return collider;
}

// The kit hands back the pointer given with the query, here the PhysicsQueryFilter that the
// calling method keeps on its stack while the query runs.
bool KitQueryAccepts(const PhysicsKit::Shape& shape, void* data)
{
    return KitQueryColliderOf(shape, *static_cast<const PhysicsQueryFilter*>(data)) != nullptr;
}

void KitQueryHitsToRecords(const std::vector<PhysicsKit::SceneQueryHit>& found, dynamic_array<PhysicsQueryHit>& hits)
{
    for (const PhysicsKit::SceneQueryHit& kitHit : found)
    {
        // No null check is needed, because KitQueryAccepts turns away shapes without a collider.
        const Collider* collider = static_cast<const Collider*>(kitHit.shape->userData);
        PhysicsQueryHit hit;
        hit.point = FromKit(kitHit.position);
        hit.normal = FromKit(kitHit.normal);
        hit.distance = kitHit.distance;
        hit.faceIndex = kitHit.faceIndex;
        hit.barycentricCoordinate = Vector2f(kitHit.u, kitHit.v);
        // The record holds the collider's ID and not a pointer to it.
        hit.colliderInstanceID = collider->GetInstanceID();
        hits.push_back(hit);
    }
}

// Pending transform changes reach the kit before a query when the manager asks for it.
void KitQuerySyncTransforms()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager nothing is synchronised, and the query sees the kit as it stands.
    if (manager != nullptr && manager->m_AutoSyncTransforms)
        SyncTransforms();
}

bool KitQueryHitsBackfaces()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without a manager, back faces are not hit.
    return manager != nullptr && manager->m_QueriesHitBackfaces;
}

void KitQueryShapesToColliders(const std::vector<PhysicsKit::Shape*>& shapes, dynamic_array<Collider*>& colliders)
{
    for (PhysicsKit::Shape* shape : shapes)
        colliders.push_back(static_cast<Collider*>(shape->userData));
}
} // namespace

// Costs as much as finding the closest hit, since it gathers the hits and drops the record.
bool KitPhysicsQueryEngine::RaycastAny(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter)
{
    PhysicsQueryHit hit;
    return RaycastClosest(scene, ray, maxDistance, filter, hit);
}

// Leaves hit untouched when nothing is found, so the return value has to be checked before it is
// used.
bool KitPhysicsQueryEngine::RaycastClosest(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter, PhysicsQueryHit& hit)
{
    dynamic_array<PhysicsQueryHit> hits(kMemTempAlloc);
    RaycastAll(scene, ray, maxDistance, filter, hits);
    if (hits.empty())
        return false;
    // The hits are searched by distance and not taken from the front. Of several at the same
    // distance, the first recorded wins.
    hit = *std::min_element(hits.begin(), hits.end(), [](const PhysicsQueryHit& a, const PhysicsQueryHit& b) { return a.distance < b.distance; });
    return true;
}

void KitPhysicsQueryEngine::RaycastAll(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter,
                                       dynamic_array<PhysicsQueryHit>& hits)
{
    if (scene.kitScene == nullptr)
        return;
    // The kit takes the filter through a pointer to non-const data, so a local copy is passed
    // instead of the caller's const one.
    PhysicsQueryFilter shapeFilter = filter;
    // Kept per thread so that a ray cast, however often, takes no storage once warm; the
    // filter only reads the shape's collider, so no query runs inside another.
    thread_local std::vector<PhysicsKit::SceneQueryHit> t_Found;
    std::vector<PhysicsKit::SceneQueryHit>& found = t_Found;
    // The list still holds the hits of this thread's previous cast.
    found.clear();
    // Has to come before the cast, or objects moved since the last synchronisation would be tested
    // at their old places.
    KitQuerySyncTransforms();
    PhysicsKit::RaycastScene(*scene.kitScene, ToKit(ray.origin), ToKit(ray.direction), maxDistance, &KitQueryAccepts, &shapeFilter, found,
                             KitQueryHitsBackfaces());
    KitQueryHitsToRecords(found, hits);
}

void KitPhysicsQueryEngine::SphereCastAll(PhysicsScene& scene, const Vector3f& origin, float radius, const Vector3f& direction, float maxDistance,
                                          const PhysicsQueryFilter& filter, dynamic_array<PhysicsQueryHit>& hits)
{
    if (scene.kitScene == nullptr)
        return;
    PhysicsQueryFilter shapeFilter = filter;
    std::vector<PhysicsKit::SceneQueryHit> found;
    KitQuerySyncTransforms();
    // Unlike the ray cast, the sweep is not given the manager's back-face setting.
    PhysicsKit::SweepSphereScene(*scene.kitScene, ToKit(origin), radius, ToKit(direction), maxDistance, &KitQueryAccepts, &shapeFilter, found);
    KitQueryHitsToRecords(found, hits);
}

void KitPhysicsQueryEngine::OverlapSphere(PhysicsScene& scene, const Vector3f& position, float radius, const PhysicsQueryFilter& filter,
                                          dynamic_array<Collider*>& colliders)
{
    if (scene.kitScene == nullptr)
        return;
    PhysicsQueryFilter shapeFilter = filter;
    std::vector<PhysicsKit::Shape*> shapes;
    KitQuerySyncTransforms();
    // The radius is capped at kMaxOverlapRadius, and the rotation is the identity, since turning a
    // sphere changes nothing.
    PhysicsKit::OverlapScene(*scene.kitScene, PhysicsKit::Geometry::Sphere(std::min(radius, kMaxOverlapRadius)),
                             PhysicsKit::Pose{PhysicsKit::Quat{0.0f, 0.0f, 0.0f, 1.0f}, ToKit(position)}, &KitQueryAccepts, &shapeFilter, shapes);
    KitQueryShapesToColliders(shapes, colliders);
}

void KitPhysicsQueryEngine::OverlapBox(PhysicsScene& scene, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& orientation,
                                       const PhysicsQueryFilter& filter, dynamic_array<Collider*>& colliders)
{
    if (scene.kitScene == nullptr)
        return;
    PhysicsQueryFilter shapeFilter = filter;
    std::vector<PhysicsKit::Shape*> shapes;
    KitQuerySyncTransforms();
    // The box is described by half its size on each axis, so half extents of 1 cover 2 units,
    // turned by the orientation about the center.
    PhysicsKit::OverlapScene(*scene.kitScene, PhysicsKit::Geometry::Box(ToKit(halfExtents)), PhysicsKit::Pose{ToKit(orientation), ToKit(center)},
                             &KitQueryAccepts, &shapeFilter, shapes);
    KitQueryShapesToColliders(shapes, colliders);
}
