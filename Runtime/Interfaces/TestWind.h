#pragma once
// Test support: a wind manager whose directional and spherical winds a test sets, the
// spherical one felt only by boxes whose centre lies within a radius of a point.
// Install it with SetIWind and remove it with SetIWind(nullptr).

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class TestWind : public IWind
{
public:
    Vector4f ComputeWindForce(const AABB&) override { return Vector4f(0, 0, 0, 0); }
    Vector3f ComputeWindDirection(const AABB& bounds, int32_t mode) override
    {
        ++directionQueries;
        if (mode != 1)
            return directional;
        const Vector3f offset = bounds.m_Center - sphereCenter;
        return offset.x * offset.x + offset.y * offset.y + offset.z * offset.z <= sphereRadius * sphereRadius ? spherical : Vector3f(0, 0, 0);
    }
    List<IWindZone>& GetWindZoneList() override { return m_Zones; }
    IWindZone* GetWindZone(GameObject&) override { return nullptr; }

    Vector3f directional = Vector3f(0, 0, 0);
    Vector3f spherical = Vector3f(0, 0, 0);
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    int directionQueries = 0;

private:
    List<IWindZone> m_Zones;
};
