/*
 * Answers scene queries for tests by brute force: each call notes its arguments in the public
 * record fields, gathers the colliders that pass the filter and tests them one by one. The any and
 * closest ray casts are built on the one that collects all hits, so a query adds one to the count
 * whichever of the three is called. Results are appended in actor order to the caller's array,
 * which is not cleared first. The overlap queries leave the recorded distance and direction as the
 * last cast set them.
 */
#include "Runtime/Dynamics/TestPhysicsQueryEngine.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsScene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/AABB.h"

namespace
{
// The colliders behind the scene's query shapes that pass the filter, in actor order.
dynamic_array<Collider*> FilteredColliders(PhysicsScene& scene, const PhysicsQueryFilter& filter)
{
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    if (scene.kitScene == nullptr)
        return colliders;
    const uint32_t types = PhysicsKit::kActorRigidStatic | PhysicsKit::kActorRigidDynamic;
    dynamic_array<PhysicsKit::Actor*> actors(kMemTempAlloc);
    // The array is sized from the count first, because getActors writes into memory the caller
    // provides.
    actors.resize_uninitialized(scene.kitScene->getNbActors(types));
    scene.kitScene->getActors(types, actors.data(), uint32_t(actors.size()));
    for (PhysicsKit::Actor* actor : actors)
    {
        dynamic_array<PhysicsKit::Shape*> shapes(kMemTempAlloc);
        shapes.resize_uninitialized(actor->getNbShapes());
        actor->getShapes(shapes.data(), uint32_t(shapes.size()));
        for (PhysicsKit::Shape* shape : shapes)
        {
            // One of the two flags is enough to go on: trigger shapes pass here and are judged by
            // the filter further down.
            if ((shape->getFlags() & (PhysicsKit::kShapeSceneQuery | PhysicsKit::kShapeTrigger)) == 0)
                continue;
            Collider* collider = static_cast<Collider*>(shape->userData);
            // Skips shapes without a collider and shapes their collider no longer uses, so a
            // collider is reported only through its current shape.
            if (collider == nullptr || collider->GetShape() != shape)
                continue;
            // Masking with 31 keeps the shift inside 32 bits; layer 8, for example, tests the bit
            // of value 256.
            if ((filter.layerMask & (1u << (collider->GetGameObject()->GetLayer() & 31u))) == 0)
                continue;
            if (collider->GetIsTrigger() && !filter.hitTriggers)
                continue;
            colliders.push_back(collider);
        }
    }
    return colliders;
}

PhysicsQueryHit HitRecordOf(const ColliderRaycastHit& hit)
{
    PhysicsQueryHit record;
    record.point = hit.point;
    record.normal = hit.normal;
    record.distance = hit.distance;
    record.colliderInstanceID = hit.collider->GetInstanceID();
    return record;
}

AABB BoundsBoxOf(Collider& collider)
{
    const ColliderBounds bounds = collider.GetBounds();
    return AABB(bounds.center, bounds.extents);
}
} // namespace

bool TestPhysicsQueryEngine::RaycastAny(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter)
{
    PhysicsQueryHit hit;
    return RaycastClosest(scene, ray, maxDistance, filter, hit);
}

// Leaves hit untouched when nothing is struck. Among equal distances the first in actor order
// wins, since min_element returns the first smallest element.
bool TestPhysicsQueryEngine::RaycastClosest(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter, PhysicsQueryHit& hit)
{
    dynamic_array<PhysicsQueryHit> hits(kMemTempAlloc);
    RaycastAll(scene, ray, maxDistance, filter, hits);
    if (hits.empty())
        return false;
    hit = *std::min_element(hits.begin(), hits.end(), [](const PhysicsQueryHit& a, const PhysicsQueryHit& b) { return a.distance < b.distance; });
    return true;
}

void TestPhysicsQueryEngine::RaycastAll(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter,
                                        dynamic_array<PhysicsQueryHit>& hits)
{
    // Recorded before the colliders are gathered, so a query counts even when the scene has no kit
    // scene or nothing passes the filter.
    ++queryCount;
    lastMaxDistance = maxDistance;
    lastFilter = filter;
    lastDirection = ray.direction;
    for (Collider* collider : FilteredColliders(scene, filter))
    {
        ColliderRaycastHit hit;
        if (collider->Raycast(ray.origin, ray.direction, hit, maxDistance))
            hits.push_back(HitRecordOf(hit));
    }
}

void TestPhysicsQueryEngine::SphereCastAll(PhysicsScene& scene, const Vector3f& origin, float radius, const Vector3f& direction, float maxDistance,
                                           const PhysicsQueryFilter& filter, dynamic_array<PhysicsQueryHit>& hits)
{
    ++queryCount;
    lastMaxDistance = maxDistance;
    lastFilter = filter;
    lastDirection = direction;
    for (Collider* collider : FilteredColliders(scene, filter))
    {
        AABB box = BoundsBoxOf(*collider);
        // Growing the box by the radius lets a plain ray stand in for the sphere. With radius 0.5,
        // a box centred at x = 10 with extent 1 and a unit ray from 0 along x, the extent becomes
        // 1.5 and the entry 8.5.
        box.m_Extent += Vector3f(radius, radius, radius);
        float entry = 0.0f;
        if (!IntersectRayAABB(Ray(origin, direction), box, entry) || entry > maxDistance)
            continue;
        PhysicsQueryHit record;
        // A negative entry becomes distance 0, so the hit is not placed behind the origin. The
        // point is the sphere's centre at entry, and the normal just faces back along the sweep.
        record.distance = std::max(entry, 0.0f);
        record.point = origin + direction * record.distance;
        record.normal = -direction;
        record.colliderInstanceID = collider->GetInstanceID();
        hits.push_back(record);
    }
}

void TestPhysicsQueryEngine::OverlapSphere(PhysicsScene& scene, const Vector3f& position, float radius, const PhysicsQueryFilter& filter,
                                           dynamic_array<Collider*>& colliders)
{
    ++queryCount;
    lastFilter = filter;
    for (Collider* collider : FilteredColliders(scene, filter))
    {
        const AABB box = BoundsBoxOf(*collider);
        float squared = 0.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            // How far the centre lies beyond the box on this axis, 0 when within it. For a box at
            // the origin with extents 1 and a centre at (4, 5, 0) the axes give 3, 4 and 0, so the
            // squared distance is 25 and a radius of 5 just touches.
            const float outside = std::max(std::fabs(position[axis] - box.m_Center[axis]) - box.m_Extent[axis], 0.0f);
            squared += outside * outside;
        }
        if (squared <= radius * radius)
            colliders.push_back(collider);
    }
}

void TestPhysicsQueryEngine::OverlapBox(PhysicsScene& scene, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& orientation,
                                        const PhysicsQueryFilter& filter, dynamic_array<Collider*>& colliders)
{
    ++queryCount;
    lastFilter = filter;
    // The box around the turned box: each world axis sums the turned half extents.
    Vector3f reach(0.0f, 0.0f, 0.0f);
    const Vector3f axes[3] = {RotateVectorByQuat(orientation, Vector3f(halfExtents.x, 0, 0)), RotateVectorByQuat(orientation, Vector3f(0, halfExtents.y, 0)),
                              RotateVectorByQuat(orientation, Vector3f(0, 0, halfExtents.z))};
    // Absolute values keep axes that point the negative way from cancelling others. Half extents
    // (1, 2, 3) turned 90 degrees about z give a reach of (2, 1, 3).
    for (const Vector3f& axis : axes)
        reach += Vector3f(std::fabs(axis.x), std::fabs(axis.y), std::fabs(axis.z));
    for (Collider* collider : FilteredColliders(scene, filter))
    {
        const AABB box = BoundsBoxOf(*collider);
        bool overlaps = true;
        // The boxes overlap only if their spans meet on all three world axes; touching faces
        // count.
        for (int axis = 0; axis < 3; ++axis)
            overlaps = overlaps && std::fabs(center[axis] - box.m_Center[axis]) <= reach[axis] + box.m_Extent[axis];
        if (overlaps)
            colliders.push_back(collider);
    }
}
