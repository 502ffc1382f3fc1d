#pragma once
// PhysicsQuery: the scene queries of the physics manager (rays, swept spheres, overlaps).
// The query object resolves the scene from its handle, turns a layer mask and a trigger
// interaction into a filter and an unlimited distance into the largest finite float, then
// hands the query to the scene-query engine installed on it: the kit's scene queries
// (KitPhysicsQueryEngine) unless another is set; with the null engine every query answers no hits.
//
// A hit record is copied to script byte for byte: point (3 floats), normal (3 floats),
// face index (int32, -1 for a shape without triangles), distance (float), the barycentric
// coordinates of the hit in its triangle (2 floats), the collider's instance ID (int32).

#include <cstdint>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Collider;
struct PhysicsScene;

struct PhysicsQueryHit
{
    Vector3f point{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, 0.0f};
    int32_t faceIndex = -1;
    float distance = 0.0f;
    Vector2f barycentricCoordinate{0.0f, 0.0f};
    int32_t colliderInstanceID = 0;
};
static_assert(sizeof(PhysicsQueryHit) == 44, "the script hit record has this layout");

// What a query's trigger interaction asks for.
enum QueryTriggerInteraction : int32_t
{
    kQueryTriggerUseGlobal = 0,
    kQueryTriggerIgnore = 1,
    kQueryTriggerCollide = 2,
};

// The filter a scene-query engine applies to every shape.
struct PhysicsQueryFilter
{
    uint32_t layerMask = 0xFFFFFFFFu;
    bool hitTriggers = true;
};

// The scene-query engine: answers queries with finite distances and resolved filters.
// Hits of the all-hits forms come in no particular order.
class PhysicsQueryEngine
{
public:
    virtual ~PhysicsQueryEngine() = default;
    virtual bool RaycastAny(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter) = 0;
    virtual bool RaycastClosest(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter, PhysicsQueryHit& hit) = 0;
    virtual void RaycastAll(PhysicsScene& scene, const Ray& ray, float maxDistance, const PhysicsQueryFilter& filter, dynamic_array<PhysicsQueryHit>& hits) = 0;
    virtual void SphereCastAll(PhysicsScene& scene, const Vector3f& origin, float radius, const Vector3f& direction, float maxDistance,
                               const PhysicsQueryFilter& filter, dynamic_array<PhysicsQueryHit>& hits) = 0;
    virtual void OverlapSphere(PhysicsScene& scene, const Vector3f& position, float radius, const PhysicsQueryFilter& filter,
                               dynamic_array<Collider*>& colliders) = 0;
    virtual void OverlapBox(PhysicsScene& scene, const Vector3f& center, const Vector3f& halfExtents, const Quaternionf& orientation,
                            const PhysicsQueryFilter& filter, dynamic_array<Collider*>& colliders) = 0;
};

// An engine under which no query hits anything.
class NullPhysicsQueryEngine final : public PhysicsQueryEngine
{
public:
    bool RaycastAny(PhysicsScene&, const Ray&, float, const PhysicsQueryFilter&) override { return false; }
    bool RaycastClosest(PhysicsScene&, const Ray&, float, const PhysicsQueryFilter&, PhysicsQueryHit&) override { return false; }
    void RaycastAll(PhysicsScene&, const Ray&, float, const PhysicsQueryFilter&, dynamic_array<PhysicsQueryHit>&) override {}
    void SphereCastAll(PhysicsScene&, const Vector3f&, float, const Vector3f&, float, const PhysicsQueryFilter&, dynamic_array<PhysicsQueryHit>&) override {}
    void OverlapSphere(PhysicsScene&, const Vector3f&, float, const PhysicsQueryFilter&, dynamic_array<Collider*>&) override {}
    void OverlapBox(PhysicsScene&, const Vector3f&, const Vector3f&, const Quaternionf&, const PhysicsQueryFilter&, dynamic_array<Collider*>&) override {}
};

class PhysicsQuery
{
public:
    PhysicsQuery();
    PhysicsQuery(const PhysicsQuery&) = delete;
    PhysicsQuery& operator=(const PhysicsQuery&) = delete;

    // The engine stays the caller's; null installs the null engine.
    void SetEngine(PhysicsQueryEngine* engine);
    PhysicsQueryEngine& GetEngine() const { return *m_Engine; }

    bool RaycastTest(int32_t sceneHandle, const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction) const;
    bool Raycast(int32_t sceneHandle, const Ray& ray, float maxDistance, PhysicsQueryHit& hit, int32_t layerMask, int32_t triggerInteraction) const;
    // Writes at most `capacity` hits to `hits` and answers their number; a capacity of 0
    // answers 0 without querying.
    int32_t RaycastNonAlloc(int32_t sceneHandle, const Ray& ray, PhysicsQueryHit* hits, int32_t capacity, float maxDistance, int32_t layerMask,
                            int32_t triggerInteraction) const;
    void RaycastAll(int32_t sceneHandle, const Ray& ray, float maxDistance, int32_t layerMask, int32_t triggerInteraction,
                    dynamic_array<PhysicsQueryHit>& hits) const;
    void SphereCastAll(int32_t sceneHandle, const Vector3f& origin, float radius, const Vector3f& direction, float maxDistance, int32_t layerMask,
                       int32_t triggerInteraction, dynamic_array<PhysicsQueryHit>& hits) const;
    void OverlapSphere(int32_t sceneHandle, const Vector3f& position, float radius, int32_t layerMask, int32_t triggerInteraction,
                       dynamic_array<Collider*>& colliders) const;
    // Writes at most `capacity` colliders and answers their number.
    int32_t OverlapBoxNonAlloc(int32_t sceneHandle, const Vector3f& center, const Vector3f& halfExtents, Collider** colliders, int32_t capacity,
                               const Quaternionf& orientation, int32_t layerMask, int32_t triggerInteraction) const;

    // The filter of a layer mask and a trigger interaction: 0 follows the manager's setting
    // whether queries hit triggers, 1 leaves triggers out, 2 takes them in.
    static PhysicsQueryFilter MakeFilter(int32_t layerMask, int32_t triggerInteraction);
    // +infinity becomes the largest finite float; other distances are kept.
    static float FiniteDistance(float maxDistance);

private:
    PhysicsQueryEngine* m_Engine;
};
