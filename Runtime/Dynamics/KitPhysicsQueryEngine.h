#pragma once
// KitPhysicsQueryEngine: the scene queries answered by the physics kit's own scene queries
// over the kit scene behind a physics scene. Every shape the kit offers is checked against
// the query's filter here (the collider behind it, its layer and whether it is a trigger), so
// the kit tests exactly only the shapes the query can hit. A mesh hit carries its triangle,
// other shapes -1; a sphere cast that starts overlapping a collider reports it at distance 0.

#include "Runtime/Dynamics/PhysicsQuery.h"

class KitPhysicsQueryEngine final : public PhysicsQueryEngine
{
public:
    bool RaycastAny(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter) override;
    bool RaycastClosest(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter, PhysicsQueryHit& hit) override;
    void RaycastAll(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter, dynamic_array<PhysicsQueryHit>& hits) override;
    void SphereCastAll(PhysicsScene& scene, const Vector3f& origin, float radius, const Vector3f& direction, float maxDistance,
                       const PhysicsQueryFilter& filter, dynamic_array<PhysicsQueryHit>& hits) override;
    // Radii above kMaxOverlapRadius are taken as it.
    void OverlapSphere(PhysicsScene& scene, const Vector3f& position, float radius, const PhysicsQueryFilter& filter,
                       dynamic_array<Collider*>& colliders) override;
    void OverlapBox(PhysicsScene& scene, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& orientation,
                    const PhysicsQueryFilter& filter, dynamic_array<Collider*>& colliders) override;

    static constexpr float kMaxOverlapRadius = 1.5811388e16f;
};
