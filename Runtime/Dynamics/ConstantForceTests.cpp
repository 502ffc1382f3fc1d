/*
 * Checks the forces that reach the kit actor and the behaviour without a body. The tests call
 * FixedUpdate themselves and then read the actor's accumulated force or the captured log, so no
 * physics step runs in between to use the force up.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class ConstantForceTest : public PhysicsTest
{
protected:
    ConstantForce* AddForceTo(GameObject* gameObject)
    {
        ConstantForce* force = Add<ConstantForce>(gameObject);
        force->ResetToDefaults();
        force->OnLoaded(kDidLoadFromActivation);
        return force;
    }
};

TEST_F(ConstantForceTest, EachVectorReachesTheBodyUnscaledAndRelativeOnesTurnWithIt)
{
    Rigidbody* body = MakeBody("Body");
    // A mass other than 1 makes any scaling by mass visible in the expected 10.
    body->SetMass(2.0f);
    TransformOf(body->GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    // The rotation was written to the transform only; it must reach the actor before the relative
    // force is turned by it.
    SyncTransforms();
    ConstantForce* force = AddForceTo(body->GetGameObject());
    EXPECT_TRUE(force->IsInUpdateList());
    force->m_Force = Vector3f(0, 10, 0);
    force->m_RelativeForce = Vector3f(0, 0, 1);
    force->FixedUpdate();
    const Vector3f total = FromKit(body->GetActor()->getAccumulatedForce());
    EXPECT_NEAR(total.x, 1.0f, 1e-5f) << "body-space forward at 90 degrees about Y is world X";
    EXPECT_NEAR(total.y, 10.0f, 1e-5f) << "force mode 0 is not scaled by mass";
    EXPECT_NEAR(total.z, 0.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(FromKit(body->GetActor()->getAccumulatedTorque())), 0.0f, 1e-5f) << "the relative force acts at the centre of mass";
}

TEST_F(ConstantForceTest, WithoutABodyEveryFixedUpdateLogsTheError)
{
    GameObject* gameObject = MakeGameObject("Lonely");
    gameObject->Activate();
    ConstantForce* force = AddForceTo(gameObject);
    // Capturing starts after the set-up, so the count covers just the two updates below.
    LogCapture log;
    force->FixedUpdate();
    force->FixedUpdate();
    EXPECT_EQ(log.Count("ConstantForce requires a Rigidbody component, but non is present."), 2);
    EXPECT_EQ(log.Records()[0].instanceID, force->GetInstanceID());
    EXPECT_TRUE(force->IsInUpdateList()) << "it stays registered";
    force->SetEnabled(false);
    EXPECT_FALSE(force->IsInUpdateList()) << "a disabled force is not called";
}
} // namespace
