/*
 * Checks the units and the space of the constant force, when it acts, and how broken stored values
 * are repaired. Most tests call FixedUpdate directly and then read the Rigidbody2D or its Box2D
 * body, so the effect does not depend on the manager's update.
 */
#include "Modules/Physics2D/Public/ConstantForce2D.h"

#include <limits>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"

namespace
{
class ConstantForce2DTest : public Physics2DTest
{
protected:
    ConstantForce2D* AddForceTo(Rigidbody2D* body)
    {
        ConstantForce2D* force = Add<ConstantForce2D>(body->GetGameObject());
        force->ResetToDefaults();
        force->OnLoaded(kDidLoadFromActivation);
        return force;
    }
};

TEST_F(ConstantForce2DTest, TorqueInDegreeUnitsAndRelativeForceInBodySpace)
{
    Rigidbody2D* body = MakeBody("Body");
    // Gravity and angular drag are taken out so that the velocities below come from the constant
    // force alone.
    body->SetGravityScale(0);
    body->m_AngularDrag = 0;
    body->OnLoaded(kDefaultAwakeFromLoad);
    body->SetRotation(90);
    ConstantForce2D* force = AddForceTo(body);
    force->m_Torque = 90;
    force->m_RelativeForce = Vector2f(1, 0);
    force->FixedUpdate();
    ASSERT_TRUE(Step(0.5f));
    const float inertia = body->GetBody()->GetInertia();
    // Angular velocity times inertia over the step time gives back the applied torque: 90 degree
    // units are 1.5707964 in radians.
    EXPECT_NEAR(body->GetBody()->GetAngularVelocity() * inertia / 0.5f, 1.5707964f, 1e-5f);
    EXPECT_NEAR(body->GetVelocity().x, 0.0f, 1e-5f);
    // A force of 1 acting for 0.5 seconds on a mass of 1 gives a speed of 0.5.
    EXPECT_NEAR(body->GetVelocity().y, 0.5f, 1e-5f) << "(1, 0) turned by 90 degrees is (0, 1)";
}

TEST_F(ConstantForce2DTest, OnlyAnEnabledForceOnADynamicBodyActs)
{
    Rigidbody2D* kinematic = MakeBody("Kinematic", Vector3f(0, 0, 0), nullptr, kRigidbodyKinematic);
    ConstantForce2D* onKinematic = AddForceTo(kinematic);
    onKinematic->m_Force = Vector2f(10, 0);
    onKinematic->FixedUpdate();
    ASSERT_TRUE(Step());
    EXPECT_EQ(kinematic->GetVelocity().x, 0.0f);

    Rigidbody2D* sleeper = MakeBody("Sleeper");
    ConstantForce2D* zero = AddForceTo(sleeper);
    EXPECT_TRUE(zero->IsInUpdateList());
    // Put to sleep by hand, so that only the FixedUpdate that follows can have woken it.
    sleeper->GetBody()->SetAwake(false);
    zero->FixedUpdate();
    EXPECT_TRUE(sleeper->GetBody()->IsAwake()) << "even a zero force wakes the body";

    zero->SetEnabled(false);
    EXPECT_FALSE(zero->IsInUpdateList());
}

TEST_F(ConstantForce2DTest, NonFiniteStoredValuesAreDroppedWhole)
{
    Rigidbody2D* body = MakeBody("Body");
    ConstantForce2D* force = AddForceTo(body);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    force->m_Force = Vector2f(nan, 3);
    force->m_RelativeForce = Vector2f(1, std::numeric_limits<float>::infinity());
    force->m_Torque = nan;
    force->CheckConsistency();
    EXPECT_EQ(force->m_Force.x, 0.0f);
    EXPECT_EQ(force->m_Force.y, 0.0f);
    // The stored x was a finite 1; it goes too because y was infinite.
    EXPECT_EQ(force->m_RelativeForce.x, 0.0f);
    EXPECT_EQ(force->m_Torque, 0.0f);
}
} // namespace
