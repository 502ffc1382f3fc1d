#pragma once
// Test support: a 3D physics module that reports the gravity a test sets, answers every
// rigidbody with the velocity and kinematic flag a test sets, counts its transform syncs,
// and otherwise finds nothing.
// Install it with SetIPhysics and remove it with SetIPhysics(nullptr).

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Vector3.h"

class TestPhysics : public IPhysics
{
public:
    Vector3f GetGravity() override
    {
        ++gravityQueries;
        return gravity;
    }

    Vector3f GetRigidbodyVelocity(Rigidbody&) override { return rigidbodyVelocity; }
    bool IsRigidbodyKinematic(Rigidbody&) override { return rigidbodyKinematic; }
    void SyncTransformsIfAuto() override { ++transformSyncs; }

    Vector3f gravity = Vector3f(0.0f, -9.81f, 0.0f);
    int gravityQueries = 0;
    Vector3f rigidbodyVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    bool rigidbodyKinematic = false;
    int transformSyncs = 0;
};
