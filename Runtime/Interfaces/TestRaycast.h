#pragma once
// Test support: the 3D and 2D physics raycasts as a test sets them. Every ray is kept
// (origin, direction, distance, layer mask); a ray hits when its 3D or 2D answer is set.
// Install with SetIRaycast and SetIPhysics2D, remove with null.

#include <vector>

#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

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
    GameObject* hit = nullptr;
    std::vector<TestRaycastQuery> queries;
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
