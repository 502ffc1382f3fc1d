#pragma once
// Test support: the 3D and 2D physics raycasts as a test sets them. Every ray is kept
// (origin, direction, distance, layer mask); a ray hits when its 3D or 2D answer is set.
// The 3D one also answers particle trigger tests against spheres a test places: a lane
// touches when its sweep passes within its radius of a sphere; every call's collider
// count is kept. Install with SetIRaycast and SetIPhysics2D, remove with null.

#include <cmath>
#include <vector>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Vector3.h"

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
                    if (SegmentDistance(a, b, sphere.center) <= sphere.radius + lanes.radius[lane])
                        groups[g].result[lane] = 1;
            }
        }
    }

    struct TriggerSphere
    {
        Vector3f center;
        float radius;
    };
    GameObject* hit = nullptr;
    std::vector<TestRaycastQuery> queries;
    std::vector<TriggerSphere> triggerSpheres;
    std::vector<int32_t> triggerColliderCounts;

private:
    static float SegmentDistance(const Vector3f& a, const Vector3f& b, const Vector3f& p)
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
};

class TestRaycast2D : public IPhysics2D
{
public:
    GameObject* RaycastClosest(const GameObject&, const Ray& ray, float distance, uint32_t layerMask) override
    {
        queries.push_back({ray, distance, layerMask});
        return hit;
    }
    GameObject* hit = nullptr;
    std::vector<TestRaycastQuery> queries;
};
