#pragma once
// Test support: a scene-query engine that walks every shape of the scene's kit actors.
// Rays go through each collider's own ray cast (exact for the kit's shapes); swept spheres,
// sphere and box overlaps test the colliders' world bounds (a swept sphere is the ray
// against the bounds grown by the radius; an oriented box is the box around it), which is
// enough for tests of what the query layer and the bindings do around the engine.

#include <cstdint>

#include "Runtime/Dynamics/PhysicsQuery.h"

class TestPhysicsQueryEngine final : public PhysicsQueryEngine
{
public:
    bool RaycastAny(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter) override;
    bool RaycastClosest(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter, PhysicsQueryHit& hit) override;
    void RaycastAll(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter, dynamic_array<PhysicsQueryHit>& hits) override;
    void SphereCastAll(PhysicsScene& scene, const Vector3f& origin, float radius, const Vector3f& direction, float maxDistance,
                       const PhysicsQueryFilter& filter, dynamic_array<PhysicsQueryHit>& hits) override;
    void OverlapSphere(PhysicsScene& scene, const Vector3f& position, float radius, const PhysicsQueryFilter& filter,
                       dynamic_array<Collider*>& colliders) override;
    void OverlapBox(PhysicsScene& scene, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& orientation,
                    const PhysicsQueryFilter& filter, dynamic_array<Collider*>& colliders) override;

    // Queries that reached the engine, and the last distance and filter one was given.
    int32_t queryCount = 0;
    float lastMaxDistance = 0.0f;
    PhysicsQueryFilter lastFilter;
    Vector3f lastDirection{0.0f, 0.0f, 0.0f};
};
