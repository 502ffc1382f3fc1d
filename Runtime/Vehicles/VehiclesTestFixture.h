#pragma once
// Test support of the vehicles folder: the physics test world with the vehicle classes
// registered and the vehicles module started for each test.

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Vehicles/VehiclesManager.h"

class VehiclesTest : public PhysicsTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        PhysicsTest::RegisterMoreTestClasses();
        RegisterVehiclesClasses();
    }
    void SetUp() override
    {
        PhysicsTest::SetUp();
        InitializeVehiclesModule();
    }
    void TearDown() override
    {
        PhysicsTest::TearDown();
        CleanupVehiclesModule();
    }
    static VehiclesManager& Manager() { return *static_cast<VehiclesManager*>(GetVehiclesManager()); }
};
