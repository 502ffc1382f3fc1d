#pragma once
// Test support: a wind manager whose directional and spherical winds a test sets, the
// spherical one felt only by boxes whose centre lies within a radius of a point, and
// whose zone list holds the TestWindZones a test adds.
// Install it with SetIWind and remove it with SetIWind(nullptr).

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// A wind zone with plain settings; it leaves the manager's list when destroyed.
class TestWindZone : public IWindZone
{
public:
    TestWindZone() : node(this) {}
    bool IsActive() const override { return active; }
    uint32_t GetLayerMask() const override { return 1u << (layer & 31u); }
    Matrix4x4f GetLocalToWorldMatrix() const override { return localToWorld; }
    void SetMode(int32_t value) override { mode = value; }
    void SetRadius(float value) override { radius = value; }
    void SetWindMain(float value) override { main = value; }
    void SetWindTurbulence(float value) override { turbulence = value; }
    void SetWindPulseMagnitude(float value) override { pulseMagnitude = value; }
    void SetWindPulseFrequency(float value) override { pulseFrequency = value; }
    int32_t GetMode() const override { return mode; }
    float GetRadius() const override { return radius; }
    float GetWindMain() const override { return main; }
    float GetWindTurbulence() const override { return turbulence; }
    float GetWindPulseMagnitude() const override { return pulseMagnitude; }
    float GetWindPulseFrequency() const override { return pulseFrequency; }

    bool active = true;
    uint32_t layer = 0;
    Matrix4x4f localToWorld = Matrix4x4f(Matrix4x4f::IdentityTag{});
    int32_t mode = kWindZoneDirectional;
    float radius = 20.0f;
    float main = 1.0f;
    float turbulence = 0.0f;
    float pulseMagnitude = 0.0f;
    float pulseFrequency = 0.0f;
    ListNode<IWindZone> node;
};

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
    void AddZone(TestWindZone& zone) { m_Zones.push_back(zone.node); }

    Vector3f directional = Vector3f(0, 0, 0);
    Vector3f spherical = Vector3f(0, 0, 0);
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    int directionQueries = 0;

private:
    List<IWindZone> m_Zones;
};
