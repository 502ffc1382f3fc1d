#pragma once
// Test support: the 3D and 2D physics raycasts as a test sets them. Every ray is kept
// (origin, direction, distance, layer mask); a ray hits when its 3D or 2D answer is set.
// The 3D one also answers particle trigger tests against spheres a test places: a lane
// touches when its sweep passes within its radius of a sphere; every call's collider
// count is kept. The 2D one answers every 2D rigidbody with the velocity and kinematic
// flag a test sets, and counts its transform syncs; it answers particle sweeps against a
// floor and particle trigger tests against circles as the 3D one does (a 2D trigger test
// takes no radius: a lane touches when its start lies in a circle or its segment crosses
// one), keeps the queued particle forces it is given and queues one per hit when the
// settings ask for a force. Install with SetIRaycast and SetIPhysics2D, remove with null.

#include <cmath>
#include <vector>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Vector3.h"

// The distance from p to the segment from a to b.
inline float TestSegmentDistance(const Vector3f& a, const Vector3f& b, const Vector3f& p)
{
    const Vector3f ab = b - a;
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y + ab.z * ab.z;
    float t = 0.0f;
    if (lengthSquared > 0.0f)
    {
        const Vector3f ap = p - a;
        t = (ap.x * ab.x + ap.y * ab.y + ap.z * ab.z) / lengthSquared;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    const Vector3f closest = a + ab * t;
    const Vector3f d = p - closest;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

struct TestRaycastQuery
{
    Ray ray;
    float distance;
    uint32_t layerMask;
};

class TestRaycast3D : public IRaycast
{
public:
    GameObject* RaycastClosest(const GameObject&, const Ray& ray, float distance, uint32_t layerMask) override
    {
        queries.push_back({ray, distance, layerMask});
        return hit;
    }
    void OverlapParticleBatch(ParticleTriggerGroup* groups, int32_t groupCount, Collider* const*, int32_t colliderCount) override
    {
        triggerColliderCounts.push_back(colliderCount);
        for (int32_t g = 0; g < groupCount; ++g)
        {
            const ParticleCollisionGroup& lanes = groups[g].lanes;
            for (int lane = 0; lane < 4; ++lane)
            {
                const Vector3f a(lanes.startX[lane], lanes.startY[lane], lanes.startZ[lane]);
                const Vector3f b(lanes.endX[lane], lanes.endY[lane], lanes.endZ[lane]);
                for (const TriggerSphere& sphere : triggerSpheres)
                    if (TestSegmentDistance(a, b, sphere.center) <= sphere.radius + lanes.radius[lane])
                        groups[g].result[lane] = 1;
            }
        }
    }

    // Every sweep of the lanes below the particle count is kept (the groups cover particles
    // 0 .. count - 1); against the horizontal floor at floorHeight (when set) a lane whose
    // sphere crosses it going down hits it below its start, collider and body floorID.
    void CollideParticleBatch(int32_t sceneHandle, const float* stepRecord, const ParticleCollisionGroup* groups, int32_t particleCount,
                              const ParticleCollisionParameters& parameters, dynamic_array<ParticleCollisionRecord>& collisions,
                              dynamic_array<ParticleForceRecord3D>&) override
    {
        ++sweepCalls;
        lastSceneHandle = sceneHandle;
        lastStep = stepRecord[0];
        lastParameters = parameters;
        for (int32_t g = 0; g < (particleCount + 3) / 4; ++g)
        {
            const ParticleCollisionGroup& lanes = groups[g];
            for (int lane = 0; lane < 4; ++lane)
            {
                if (lanes.index[lane] >= particleCount)
                    continue;
                const Vector3f start(lanes.startX[lane], lanes.startY[lane], lanes.startZ[lane]);
                const Vector3f end(lanes.endX[lane], lanes.endY[lane], lanes.endZ[lane]);
                sweeps.push_back({lanes.index[lane], start, end});
                const float r = lanes.radius[lane];
                if (hasFloor && start.y - r >= floorHeight && end.y - r < floorHeight)
                {
                    ParticleCollisionRecord record;
                    record.particleIndex = lanes.index[lane];
                    record.origin = start;
                    record.direction = end - start;
                    record.normal = Vector3f(0, 1, 0);
                    record.point = Vector3f(start.x, floorHeight, start.z);
                    record.colliderInstanceID = record.bodyInstanceID = floorID;
                    collisions.push_back(record);
                }
            }
        }
    }

    struct Sweep
    {
        int32_t index;
        Vector3f start;
        Vector3f end;
    };
    bool hasFloor = false;
    float floorHeight = 0.0f;
    int32_t floorID = 55;
    int sweepCalls = 0;
    int32_t lastSceneHandle = -1;
    float lastStep = 0.0f;
    ParticleCollisionParameters lastParameters;
    std::vector<Sweep> sweeps;

    struct TriggerSphere
    {
        Vector3f center;
        float radius;
    };
    GameObject* hit = nullptr;
    std::vector<TestRaycastQuery> queries;
    std::vector<TriggerSphere> triggerSpheres;
    std::vector<int32_t> triggerColliderCounts;

};

class TestRaycast2D : public IPhysics2D
{
public:
    GameObject* RaycastClosest(const GameObject&, const Ray& ray, float distance, uint32_t layerMask) override
    {
        queries.push_back({ray, distance, layerMask});
        return hit;
    }
    Vector2f GetRigidbodyVelocity(const Rigidbody2D&) const override { return rigidbodyVelocity; }
    bool IsRigidbodyKinematic(const Rigidbody2D&) const override { return rigidbodyKinematic; }
    void SyncTransformsIfAuto() override { ++transformSyncs; }

    void ApplyParticleForces(const ParticleForceRecord2D* forces, size_t count) override
    {
        appliedForces.insert(appliedForces.end(), forces, forces + count);
    }

    // Every sweep of the slots below the particle count is kept; against the horizontal
    // floor at floorHeight (when set) a slot whose circle crosses it going down hits it
    // below its start: collider floorID, body floorBodyID.
    void FindParticleCollisions(int32_t sceneHandle, const float* stepData, const ParticleSweepBatch2D* batches, size_t batchCount,
                                int32_t particleCount, const ParticleCollisionSettings2D& settings, dynamic_array<ParticleCollision2D>& collisions,
                                dynamic_array<ParticleForceRecord2D>& forces) override
    {
        ++sweepCalls;
        lastSceneHandle = sceneHandle;
        lastStep = stepData[0];
        lastSettings = settings;
        for (size_t b = 0; b < batchCount; ++b)
        {
            const ParticleSweepBatch2D& batch = batches[b];
            for (int slot = 0; slot < 4; ++slot)
            {
                if (batch.index[slot] >= particleCount)
                    continue;
                const Vector3f start(batch.startX[slot], batch.startY[slot], batch.startZ[slot]);
                const Vector3f end(batch.endX[slot], batch.endY[slot], batch.endZ[slot]);
                sweeps.push_back({batch.index[slot], start, end});
                const float r = batch.radius[slot];
                if (!hasFloor || start.y - r < floorHeight || end.y - r >= floorHeight)
                    continue;
                ParticleCollision2D collision{};
                collision.particleIndex = batch.index[slot];
                collision.start = start;
                collision.direction = end - start;
                collision.normal = Vector3f(0, 1, 0);
                collision.impact = Vector3f(start.x, floorHeight, start.z);
                collision.colliderID = floorID;
                collision.rigidbodyID = floorBodyID;
                collisions.push_back(collision);
                if (settings.colliderForce > 0.0f)
                    forces.push_back({Vector3f(0, -settings.colliderForce, 0), collision.impact, nullptr});
            }
        }
    }

    // A slot touches a circle (in x and y) when its start lies inside it or its segment
    // crosses it; every call's collider count is kept.
    void TestParticleTriggers(ParticleTriggerBatch2D* batches, size_t batchCount, Collider2D* const*, size_t colliderCount) override
    {
        triggerColliderCounts.push_back(colliderCount);
        for (size_t b = 0; b < batchCount; ++b)
            for (int slot = 0; slot < 4; ++slot)
            {
                const Vector3f a(batches[b].startX[slot], batches[b].startY[slot], 0.0f);
                const Vector3f e(batches[b].endX[slot], batches[b].endY[slot], 0.0f);
                for (const TriggerCircle& circle : triggerCircles)
                    if (TestSegmentDistance(a, e, Vector3f(circle.center.x, circle.center.y, 0.0f)) <= circle.radius)
                        batches[b].touches[slot] = 1;
            }
    }

    struct Sweep
    {
        int32_t index;
        Vector3f start;
        Vector3f end;
    };
    struct TriggerCircle
    {
        Vector2f center;
        float radius;
    };
    GameObject* hit = nullptr;
    int transformSyncs = 0;
    std::vector<TestRaycastQuery> queries;
    Vector2f rigidbodyVelocity = Vector2f(0.0f, 0.0f);
    bool rigidbodyKinematic = false;
    bool hasFloor = false;
    float floorHeight = 0.0f;
    int32_t floorID = 65;
    int32_t floorBodyID = 66;
    int sweepCalls = 0;
    int32_t lastSceneHandle = -1;
    float lastStep = 0.0f;
    ParticleCollisionSettings2D lastSettings{};
    std::vector<Sweep> sweeps;
    std::vector<TriggerCircle> triggerCircles;
    std::vector<size_t> triggerColliderCounts;
    std::vector<ParticleForceRecord2D> appliedForces;
};
