// The script wheel collider over the engine's calls: the centre moves the wheel on its
// vehicle, the radius is clamped on the way in.

#include "ScriptApi/PhysicsModule/WheelCollider.h"

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Dynamics/Bindings/WheelColliderBindings.h"
#include "Runtime/Vehicles/VehiclesManager.h"
#include "Runtime/Vehicles/WheelCollider.h"
#include "ScriptApi/PhysicsModule/PhysicsTestFixture.h"

namespace
{
namespace Script = NuvroEngine;

// Checks the wheel on both sides of the engine: the component's stored value and the kit wheel the
// vehicle uses. The fixture adds the vehicles module to the physics set-up, and the wheel must sit
// under a body and be active before its kit wheel is read.
class WheelColliderScriptTest : public PhysicsScriptTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        PhysicsScriptTest::RegisterMoreTestClasses();
        RegisterVehiclesClasses();
    }
    void SetUp() override
    {
        PhysicsScriptTest::SetUp();
        // The wheel's script class is registered in the vehicles assembly, so that one is opened
        // too.
        OpenAssemblies({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.PhysicsModule.dll", "NuvroEngine.VehiclesModule.dll"});
        InitializeVehiclesModule();
        RegisterWheelColliderInternalCalls();
    }
    void TearDown() override
    {
        // The vehicles module stays up while the base fixture tears down.
        PhysicsScriptTest::TearDown();
        CleanupVehiclesModule();
    }
};

TEST_F(WheelColliderScriptTest, CentreAndRadiusReachTheWheelOnItsVehicle)
{
    Rigidbody* body = MakeBody("Car");
    GameObject* gameObject = MakeGameObject("Wheel", body->GetTransform());
    ::WheelCollider* wheel = Add<::WheelCollider>(gameObject);
    wheel->ResetToDefaults();
    gameObject->Activate();
    PhysicsKit::VehicleWheel* kit = wheel->GetKitWheel();
    ASSERT_NE(kit, nullptr);
    Script::WheelCollider* script = ScriptOf<Script::WheelCollider>(wheel);

    // Read before the change, because the test checks a shift of 0.5 and not an absolute height.
    const float restY = kit->centreOffset.y;
    script->set_center(Script::Vector3{0.0f, 0.5f, 0.0f});
    EXPECT_EQ(wheel->GetCenter(), Vector3f(0, 0.5f, 0));
    EXPECT_FLOAT_EQ(kit->centreOffset.y, restY + 0.5f) << "the wheel hangs from the new centre";

    const float radii[][2] = {{-1.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.4f, 0.4f}};
    for (const auto& [given, stored] : radii)
    {
        script->set_radius(given);
        EXPECT_EQ(wheel->GetRadius(), stored) << given;
        // The kit wheel does not get the stored 0: for -1 the component holds 0 and the kit
        // 0.00001, while 0.4 reaches both unchanged.
        EXPECT_FLOAT_EQ(kit->wheel.radius, stored > 0.0f ? stored : 0.00001f) << given;
    }
}
} // namespace
