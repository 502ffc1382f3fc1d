/*
 * Checks wheel colliders against the kit vehicle that the wheels of one rigid body share. The
 * tests read places that must agree: the component's stored values and wheel index, the body's
 * vehicle pointer and query results, and the scene's list of vehicles. Slots are followed through
 * growth, refusal, reuse and release, and setters through clamping into the kit records. The
 * friction curve and tire force functions are tested alone with worked numbers, and a last test
 * steps a whole car until it settles.
 */
#include "Runtime/Vehicles/WheelCollider.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Vehicles/VehiclesManager.h"
#include "Runtime/Vehicles/VehiclesTestFixture.h"

namespace
{
class WheelTest : public VehiclesTest
{
protected:
    // A wheel collider at its defaults on a new child of the body, at the local point and
    // scale given; the wheel is made when its game object becomes active.
    WheelCollider* AddWheel(Rigidbody& body, const Vector3f& localPosition = Vector3f(0, 0, 0), const Vector3f& localScale = Vector3f(1, 1, 1))
    {
        GameObject* gameObject = MakeGameObject("Wheel", body.GetTransform());
        TransformOf(gameObject)->SetLocalPosition(localPosition);
        TransformOf(gameObject)->SetLocalScale(localScale);
        WheelCollider* wheel = Add<WheelCollider>(gameObject);
        wheel->ResetToDefaults();
        // Activation comes last so that the wheel is made from the position, scale and defaults
        // set above.
        gameObject->Activate();
        return wheel;
    }
};

TEST_F(WheelTest, WheelsUnderOneBodyFormOneVehicleThatGrowsByOneWheelAtATime)
{
    Rigidbody* body = MakeBody("Car", Vector3f(0, 2, 0));
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 4; ++i)
    {
        // Gives (-1, 1.5), (-1, -1.5), (1, 1.5) and (1, -1.5) in x and z: symmetric about the
        // body's origin, which the equal mass shares below depend on.
        wheels.push_back(AddWheel(*body, Vector3f(i < 2 ? -1.0f : 1.0f, 0, i % 2 == 0 ? 1.5f : -1.5f)));
        ASSERT_NE(body->m_Vehicle, nullptr);
        EXPECT_EQ(body->m_Vehicle->getNbWheels(), uint32_t(i + 1)) << "the vehicle is replaced by one a wheel larger";
        EXPECT_EQ(body->m_WheelQueryResults.size(), size_t(i + 1));
    }
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(wheels[i]->GetWheelIndex(), i) << "indices in creation order";
        EXPECT_EQ(wheels[i]->GetWheelRigidbody(), body);
        EXPECT_EQ(body->m_Vehicle->wheel(uint32_t(i)).userData, wheels[i]) << "the old wheels moved into the new vehicle";
    }
    EXPECT_EQ(body->m_VehicleIndex, 0);
    const VehicleSceneData* data = Manager().FindSceneData(GetDefaultPhysicsSceneHandle());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->vehicles.size(), 1u) << "each replaced vehicle left the scene's list";
    EXPECT_EQ(data->vehicles[0], body->m_Vehicle);

    // The body's mass is shared among the wheels: four corners, equal shares.
    float total = 0.0f;
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(body->m_Vehicle->wheel(i).suspension.sprungMass, 0.25f, 1e-4f);
        total += body->m_Vehicle->wheel(i).suspension.sprungMass;
    }
    EXPECT_NEAR(total, body->GetActor()->getMass(), 1e-4f);
}

TEST_F(WheelTest, TheTwentyFirstWheelIsRefusedAndADisabledSlotIsReusedWithoutGrowing)
{
    Rigidbody* body = MakeBody("Truck");
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 20; ++i)
        wheels.push_back(AddWheel(*body, Vector3f(float(i), 0, 0)));
    PhysicsKit::Vehicle* vehicle = body->m_Vehicle;
    ASSERT_EQ(vehicle->getNbWheels(), 20u);

    LogCapture log;
    WheelCollider* extra = AddWheel(*body);
    EXPECT_EQ(log.Count("Could not create wheel collider.  Maximum number of wheels per actor is 20."), 1);
    EXPECT_EQ(extra->GetWheelIndex(), -1);
    EXPECT_EQ(body->m_Vehicle, vehicle) << "the existing vehicle is untouched";
    EXPECT_EQ(vehicle->getNbWheels(), 20u);

    // Disabling one of twenty wheels keeps the vehicle and its slot 5; the slot is only marked
    // disabled, so the other wheels' indices need not shift.
    wheels[5]->SetEnabled(false);
    EXPECT_EQ(wheels[5]->GetWheelIndex(), -1);
    EXPECT_TRUE(vehicle->isWheelDisabled(5));
    EXPECT_EQ(vehicle->wheel(5).rayFilter.word1, 0u) << "a disabled wheel's ray filter is cleared";
    // Runs the creation again for the wheel refused above. It takes slot 5, the only free one, and
    // the slot's user data must now name the new owner.
    extra->OnForceRecreate();
    EXPECT_EQ(extra->GetWheelIndex(), 5);
    EXPECT_EQ(body->m_Vehicle, vehicle) << "the free slot is taken, the vehicle not replaced";
    EXPECT_EQ(vehicle->wheel(5).userData, extra);
}

TEST_F(WheelTest, DisablingEveryWheelFreesTheVehicleAndTheScenesRecord)
{
    Rigidbody* body = MakeBody("Cart");
    WheelCollider* first = AddWheel(*body);
    WheelCollider* second = AddWheel(*body, Vector3f(1, 0, 0));
    first->SetEnabled(false);
    EXPECT_NE(body->m_Vehicle, nullptr);
    second->SetEnabled(false);
    EXPECT_EQ(body->m_Vehicle, nullptr);
    EXPECT_EQ(body->m_VehicleIndex, -1);
    EXPECT_EQ(Manager().FindSceneData(GetDefaultPhysicsSceneHandle()), nullptr) << "the last vehicle's removal drops the scene record";
    EXPECT_FALSE(Manager().HasVehicles(GetDefaultPhysicsSceneHandle()));
}

TEST_F(WheelTest, AWheelWithoutARigidbodyWarnsAndAReleasedBodyTakesItsWheelsAlong)
{
    GameObject* lonely = MakeGameObject("Lonely");
    LogCapture log;
    WheelCollider* wheel = Add<WheelCollider>(lonely);
    wheel->ResetToDefaults();
    lonely->Activate();
    EXPECT_EQ(log.Count("WheelCollider requires an attached Rigidbody to function."), 1);
    EXPECT_EQ(wheel->GetWheelIndex(), -1);

    Rigidbody* body = MakeBody("Car");
    WheelCollider* onBody = AddWheel(*body);
    ASSERT_EQ(onBody->GetWheelIndex(), 0);
    // The wheel itself is not touched: releasing the actor has to reset its index, or it would go
    // on naming a slot in a freed vehicle.
    body->ReleaseActor(true);
    EXPECT_EQ(onBody->GetWheelIndex(), -1);
    EXPECT_EQ(body->m_Vehicle, nullptr);
    EXPECT_FALSE(Manager().HasVehicles(GetDefaultPhysicsSceneHandle()));
}

TEST_F(WheelTest, SettersClampWhatTheyStoreAndPushTheKitRecords)
{
    Rigidbody* body = MakeBody("Car");
    WheelCollider* wheel = AddWheel(*body);
    // Held across all the setters below, so each must write into this record in place; replacing
    // the vehicle would leave the pointer dangling.
    PhysicsKit::VehicleWheel* kit = wheel->GetKitWheel();
    ASSERT_NE(kit, nullptr);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct RadiusCase
    {
        float set, stored, kit;
    };
    // Negative, NaN and infinite radii are all stored as 0, while the kit receives a floor of
    // 0.00001 so that its radius is not zero. A plain 0.7 passes through both.
    for (const RadiusCase& c : {RadiusCase{-1.0f, 0.0f, 0.00001f}, RadiusCase{nan, 0.0f, 0.00001f}, RadiusCase{inf, 0.0f, 0.00001f},
                                RadiusCase{0.7f, 0.7f, 0.7f}})
    {
        wheel->SetRadius(c.set);
        EXPECT_EQ(wheel->GetRadius(), c.stored) << c.set;
        EXPECT_FLOAT_EQ(kit->wheel.radius, c.kit) << c.set;
        // Half m r squared, the inertia of a solid cylinder, taken from the floored kit radius; at
        // 0.7 it is 0.245 times the mass.
        EXPECT_FLOAT_EQ(kit->wheel.moi, 0.5f * kit->wheel.mass * c.kit * c.kit) << c.set;
    }

    struct TargetCase
    {
        float set, stored;
    };
    for (const TargetCase& c : {TargetCase{2.0f, 1.0f}, TargetCase{-0.5f, 0.0f}, TargetCase{nan, 0.0f}, TargetCase{0.25f, 0.25f}})
    {
        wheel->SetSuspensionSpring(JointSpring{1000.0f, 50.0f, c.set});
        EXPECT_EQ(wheel->GetSuspensionSpring().targetPosition, c.stored) << c.set;
        // The target splits the 0.3 of travel: a target of 0.25 leaves 0.225 for compression and
        // 0.075 for droop.
        EXPECT_FLOAT_EQ(kit->suspension.maxCompression, 0.3f * (1.0f - c.stored)) << c.set;
        EXPECT_FLOAT_EQ(kit->suspension.maxDroop, 0.3f * c.stored) << c.set;
        EXPECT_EQ(kit->suspension.springStrength, 1000.0f);
        EXPECT_EQ(kit->suspension.springDamperRate, 50.0f);
    }

    wheel->SetSuspensionDistance(-1.0f);
    EXPECT_EQ(wheel->GetSuspensionDistance(), 0.0f);
    // The factor 0.75 comes from the target 0.25 that the last pass of the loop left in place.
    EXPECT_FLOAT_EQ(kit->suspension.maxCompression, 0.00001f * 0.75f) << "the scaled distance keeps its floor";
    // Unlike the radius, mass and damping rate have their floor applied to the stored value too,
    // so component and kit agree.
    wheel->SetMass(0.0f);
    EXPECT_EQ(wheel->GetMass(), 0.00001f);
    EXPECT_EQ(kit->wheel.mass, 0.00001f);
    wheel->SetWheelDampingRate(0.0f);
    EXPECT_EQ(wheel->GetWheelDampingRate(), 0.001f);
    EXPECT_EQ(kit->wheel.dampingRate, 0.001f);

    // The tire reads the component's curves in place.
    const WheelFrictionCurve grip{0.3f, 2.0f, 0.9f, 1.0f, 3.0f};
    wheel->SetSidewaysFriction(grip);
    EXPECT_EQ(static_cast<const WheelFrictionCurve*>(kit->tireShaderData)[1], grip);
}

TEST_F(WheelTest, TheConsistencyCheckClampsTheTargetPositionAndScaleUsesTheMagnitudeOfY)
{
    Rigidbody* body = MakeBody("Car");
    WheelCollider* wheel = AddWheel(*body, Vector3f(0, 0, 0), Vector3f(1, -2, 1));
    wheel->SetForceAppPointDistance(0.1f);
    // With a y scale of -2 the factor is 2: radius 0.5 becomes 1, force point distance 0.1 becomes
    // 0.2 and travel 0.3 becomes 0.6. A signed factor would make all three negative.
    EXPECT_FLOAT_EQ(wheel->GetScaledRadius(), 1.0f);
    EXPECT_FLOAT_EQ(wheel->GetScaledForceAppPointDistance(), 0.2f);
    EXPECT_FLOAT_EQ(wheel->GetScaledSuspensionDistance(), 0.6f);
    PhysicsKit::VehicleWheel* kit = wheel->GetKitWheel();
    ASSERT_NE(kit, nullptr);
    // The force point lies 0.8 below the wheel centre, which is 0.2 above the bottom of a wheel of
    // radius 1.
    EXPECT_FLOAT_EQ(kit->tireForcePoint.y - kit->centreOffset.y, -(1.0f - 0.2f)) << "(r - f) along the travel direction";

    // Stored data is used as it is until the consistency check runs.
    WheelCollider* stored = AddWheel(*body);
    stored->SetSuspensionSpring(JointSpring{1, 1, 1});
    // The setter would clamp 2 to 1 by itself, so the cast writes past it; otherwise the check
    // would have nothing to correct.
    const_cast<JointSpring&>(stored->GetSuspensionSpring()).targetPosition = 2.0f;
    stored->CheckConsistency();
    EXPECT_EQ(stored->GetSuspensionSpring().targetPosition, 1.0f);
}

TEST(WheelTireTest, TheCurveAndTheCombinedForces)
{
    const WheelFrictionCurve curve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    struct Case
    {
        float slip, value;
    };
    // Below the extremum the curve is its value times q + q^2 - q^3 with q = slip / 0.4, so slip
    // 0.2 gives 0.625. Between the two points it blends by 3q^2 - 2q^3 with q = (slip - 0.4) /
    // 0.4, so slip 0.6 gives 0.75. Both branches give 1 at slip 0.4, so the curve has no jump
    // there.
    const Case cases[] = {
        {0.0f, 0.0f},
        {0.2f, 0.5f + 0.25f - 0.125f},  // q = 0.5 below the extremum
        {0.4f, 1.0f},                   // at the extremum: the second branch with q = 0
        {-0.4f, 1.0f},                  // the magnitude counts
        {0.6f, 0.75f},                  // half-way: 1 + (0.5 - 1) * (0.75 - 0.25)
        {0.8f, 0.5f},                   // at the asymptote
        {5.0f, 0.5f},                   // beyond it
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EvaluateWheelFrictionCurve(curve, c.slip), c.value) << c.slip;

    // Longitudinal curve first, lateral second. Their stiffnesses differ, 2 and 3, so a swapped
    // index would show in the forces.
    const WheelFrictionCurve curves[2] = {{0.4f, 1.0f, 0.8f, 0.5f, 2.0f}, {0.2f, 1.0f, 0.5f, 0.75f, 3.0f}};
    struct ForceCase
    {
        float longitudinalSlip, lateralSlip;
        float longitudinal, lateral;
    };
    const float s = 1.0f / std::sqrt(2.0f);
    // Each force is curve value times load 100 times stiffness. k is the sum of the squares of the
    // two curve values: 1 + 1 = 2 in the fourth case, which scales 200 and 300 to about 141.4 and
    // 212.1, and 0.25 + 0.5625 in the last. Only a k above 1 scales the forces down.
    const ForceCase forces[] = {
        {0.4f, 0.0f, 1.0f * 100 * 2, 0.0f},                 // k = 1: not scaled
        {-0.4f, 0.0f, -1.0f * 100 * 2, 0.0f},               // sign follows the slip
        {0.0f, 0.2f, 0.0f, -1.0f * 100 * 3},                // lateral force against the slip
        {0.4f, 0.2f, 1.0f * 100 * 2 * s, -1.0f * 100 * 3 * s},  // k = 2: both scaled by 1/sqrt(k)
        {0.8f, 0.5f, 0.5f * 100 * 2, -0.75f * 100 * 3},     // k = 0.8125: not scaled
    };
    for (const ForceCase& c : forces)
    {
        PhysicsKit::TireForceOutput output;
        WheelTireForceShader(PhysicsKit::TireForceInput{curves, 0.3f, c.longitudinalSlip, c.lateralSlip, 0.5f, 100.0f}, output);
        EXPECT_NEAR(output.longitudinalForce, c.longitudinal, 1e-3f) << c.longitudinalSlip << " " << c.lateralSlip;
        EXPECT_NEAR(output.lateralForce, c.lateral, 1e-3f) << c.longitudinalSlip << " " << c.lateralSlip;
        // The torque opposes the longitudinal force at the wheel radius of 0.5: a force of 200
        // gives -100.
        EXPECT_NEAR(output.wheelTorque, -output.longitudinalForce * 0.5f, 1e-3f);
        EXPECT_EQ(output.aligningMoment, 0.0f);
    }
}

TEST_F(WheelTest, ACarOnFourWheelsRestsOnTheFloorOnItsSprings)
{
    AddKitFloor(DefaultScene(), 0);
    Rigidbody* body = MakeBody("Car", Vector3f(0, 0.8f, 0));
    // A flat box gives the car its turning inertia; it stays clear of the floor.
    BoxCollider* box = Add<BoxCollider>(body->GetGameObject());
    box->ResetToDefaults();
    box->SetSize(Vector3f(2.0f, 0.2f, 4.0f));
    body->SetMass(1000.0f);
    std::vector<WheelCollider*> wheels;
    for (int i = 0; i < 4; ++i)
        wheels.push_back(AddWheel(*body, Vector3f(i < 2 ? -1.0f : 1.0f, 0, i % 2 == 0 ? 1.5f : -1.5f)));
    for (int step = 0; step < 150; ++step)
        Simulate(GetDefaultPhysicsSceneHandle(), 0.02f);
    // Floor top at 0; wheel radius 0.5 under a travel of 0.3 resting at half of it.
    const float y = body->GetPosition().y;
    // Rest is expected near 0.5 + 0.15 = 0.65; the wide bounds only have to tell a carried car
    // from one that sank or was thrown up.
    EXPECT_GT(y, 0.5f) << "the springs carry the car";
    EXPECT_LT(y, 0.9f);
    EXPECT_NEAR(body->GetVelocity().y, 0.0f, 0.05f) << "it came to rest";
    float load = 0.0f;
    for (const PhysicsKit::WheelQueryResult& result : body->m_WheelQueryResults)
    {
        // A wheel off the floor would leave its share to the others and the sum could still match,
        // so contact is checked for each wheel.
        EXPECT_FALSE(result.isInAir);
        load += result.suspensionSpringForce;
    }
    EXPECT_NEAR(load, 1000.0f * 9.81f, 1000.0f * 9.81f * 0.05f) << "the wheels carry the weight";
}
} // namespace
