// The script joints over the engine's calls: the connection and its refusals, the hinge's
// limits and kind, the spring joint's range.

#include "ScriptApi/PhysicsModule/Joint.h"

#include <gtest/gtest.h>

#include "Runtime/Dynamics/Bindings/JointBindings.h"
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/PhysicsModule/PhysicsTestFixture.h"

namespace
{
namespace Script = NuvroEngine;
// Radians in one degree, about 0.01745. The engine's hinge limits are in degrees while the kit's
// are in radians.
constexpr float kHingeRadians = 2.0f * 3.14159265358979323846f / 360.0f;

// Adds the joint calls to the physics fixture; the script members under test go through them, so
// they are registered before a test body runs.
class JointScriptTest : public PhysicsScriptTest
{
protected:
    void SetUp() override
    {
        PhysicsScriptTest::SetUp();
        RegisterJointInternalCalls();
    }
    // Adds the joint and gives it its default values, but does not run OnLoaded. A test that needs
    // the load step calls it itself, as the spring joint's does.
    template<typename T>
    T* AddEngineJoint(Rigidbody& body)
    {
        T* joint = Add<T>(body.GetGameObject());
        joint->ResetToDefaults();
        return joint;
    }
};

TEST_F(JointScriptTest, TheConnectionGoesThroughTheEngineWithItsRefusals)
{
    Rigidbody* own = MakeBody("Own");
    Rigidbody* other = MakeBody("Other", Vector3f(2, 0, 0));
    HingeJoint* hinge = AddEngineJoint<HingeJoint>(*own);
    Script::Joint* script = ScriptOf<Script::Joint>(hinge);
    EXPECT_EQ(script->connectedBody().Get(), nullptr);

    script->set_connectedBody(ScriptOf<Script::Rigidbody>(other));
    EXPECT_EQ(hinge->GetConnectedBody(), other);
    EXPECT_EQ(script->connectedBody().Get(), ScriptOf<Script::Rigidbody>(other));
    const Script::Vector3 anchor = script->connectedAnchor();
    // Other stands at x 2, so the world origin, where Own's end of the joint lies, is x -2 in
    // Other's space.
    EXPECT_EQ(Vector3f(anchor.x, anchor.y, anchor.z), Vector3f(-2, 0, 0)) << "the automatic anchor, in the connected body's space";

    // Capturing starts after the valid connection, so the count covers the refused one. A refusal
    // must log once and leave the earlier connection to Other in place, whereas null below really
    // clears it.
    LogCapture log;
    script->set_connectedBody(ScriptOf<Script::Rigidbody>(own));
    EXPECT_EQ(log.Count("A joint can't connect the body to itself."), 1);
    EXPECT_EQ(hinge->GetConnectedBody(), other);
    script->set_connectedBody(nullptr);
    EXPECT_EQ(hinge->GetConnectedBody(), nullptr);

    // Infinity has to arrive in the kit as the largest finite float, 3.4028235e38.
    script->set_breakForce(std::numeric_limits<float>::infinity());
    float force = 0, torque = 0;
    hinge->GetKitJoint()->getBreakForce(force, torque);
    EXPECT_EQ(force, 3.4028235e38f);
}

TEST_F(JointScriptTest, HingeAndSpringSettersReachTheKit)
{
    Rigidbody* body = MakeBody("Body");
    HingeJoint* hinge = AddEngineJoint<HingeJoint>(*body);
    Script::HingeJoint* script = ScriptOf<Script::HingeJoint>(hinge);
    script->set_useLimits(true);
    Script::JointLimits limits;
    // Given the wrong way round on purpose: 60 and -30 are swapped, so the engine's min reads -30.
    // The kit's upper limit is then +30 degrees, the engine's min with its sign turned.
    limits.min = 60;
    limits.max = -30;
    script->set_limits(limits);
    EXPECT_EQ(hinge->GetLimits().min, -30.0f);
    EXPECT_NEAR(hinge->GetKitJoint()->getLimit().upper, 30 * kHingeRadians, 1e-6f);
    script->set_useSpring(true);
    EXPECT_EQ(hinge->GetKitJoint()->getKind(), PhysicsKit::kJointD6);
    // The spring is still switched on here, so the motor takes precedence over it and the kit
    // joint goes back from the D6 kind to a revolute one.
    script->set_useMotor(true);
    EXPECT_EQ(hinge->GetKitJoint()->getKind(), PhysicsKit::kJointRevolute);

    Rigidbody* other = MakeBody("Other", Vector3f(0, 3, 0));
    SpringJoint* spring = AddEngineJoint<SpringJoint>(*other);
    spring->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Script::SpringJoint* springScript = ScriptOf<Script::SpringJoint>(spring);
    // A minimum of 2 with a maximum of 1 is out of order. The kit must get the pair sorted, 1 as
    // its minimum and 2 as its maximum.
    spring->m_MinDistance = 2;
    springScript->set_maxDistance(1);
    EXPECT_EQ(spring->GetKitJoint()->getMinDistance(), 1.0f);
    EXPECT_EQ(spring->GetKitJoint()->getMaxDistance(), 2.0f);
    // A negative spring reaches the kit as a stiffness of 0.
    springScript->set_spring(-4);
    EXPECT_EQ(spring->GetKitJoint()->getStiffness(), 0.0f);
}
} // namespace
