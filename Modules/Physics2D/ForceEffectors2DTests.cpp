/*
 * Drives the area, point and buoyancy effectors through a Box2D world and reads the results back
 * as body velocities. Most tests that step the world follow one path: MakeZone builds a trigger
 * zone that carries the effector, MakeVisitor puts a body into it, and two steps run before the
 * velocity is compared. Two are needed because a force worked out in one step reaches the velocity
 * in the next. Gravity is zero unless a test turns it on. The remaining tests check clamping,
 * stored data and submerged geometry without stepping.
 */
#include "Modules/Physics2D/Public/ForceEffectors2D.h"

#include <gtest/gtest.h>

#include <cmath>

#include <box2d/b2_body.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Expected velocities are force times this length on a unit mass: a force of 10 gives 10 * 0.02 =
// 0.2. It has to match the step that Step() takes when called without an argument.
constexpr float kStep = 0.02f;

class ForceEffectors2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        SetGravity(Vector2f(0, 0));
    }
    void SetGravity(const Vector2f& gravity)
    {
        m_Settings->m_Gravity = gravity;
        Manager().SetGravity(gravity);
    }

    // A static zone with one trigger box used by the effector, size given.
    template<typename T>
    T* MakeZone(const Vector2f& size = Vector2f(20, 20), const Quaternionf& rotation = Quaternionf(0, 0, 0, 1))
    {
        // The object is active before the effector is added, and the box comes last. The effector
        // is returned with default values, so a test changes the fields it cares about before the
        // first step.
        GameObject* zone = MakeGameObject("Zone");
        TransformOf(zone)->SetRotation(rotation);
        zone->Activate();
        T* effector = static_cast<T*>(AddComponentInternal(*zone, T::GetTypeStatic(), nullptr, nullptr));
        effector->ResetToDefaults();
        AddUsedBox(zone, size);
        return effector;
    }
    BoxCollider2D* AddUsedBox(GameObject* gameObject, const Vector2f& size, const Vector2f& offset = Vector2f(0, 0))
    {
        BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
        box->m_IsTrigger = true;
        box->SetUsedByEffector(true);
        box->m_Size = size;
        box->m_Offset = offset;
        // Size, offset and trigger flag were written straight to the fields, so the shapes have to
        // be rebuilt to take them up.
        box->RecreateShapes(nullptr);
        return box;
    }
    Rigidbody2D* MakeVisitor(const Vector3f& position)
    {
        Rigidbody2D* body = MakeBody("Visitor", position);
        AddCollider<BoxCollider2D>(body->GetGameObject());
        return body;
    }
    static b2Vec2 Velocity(Rigidbody2D* body) { return body->GetBody()->GetLinearVelocity(); }
};

TEST_F(ForceEffectors2DTest, TheAreaForceFollowsTheZonesRotationUnlessTheAngleIsGlobal)
{
    // Sine and cosine of 45 degrees, which makes (0, 0, half, half) a turn of 90 degrees about z.
    // The negated quaternion in the second case is the same rotation and must also turn the force
    // (10, 0) into (0, 10).
    const float half = 0.70710678f;
    const struct
    {
        bool global;
        Quaternionf rotation;
        float x, y;
    } cases[] = {
        {false, Quaternionf(0, 0, half, half), 0, 10},
        {false, Quaternionf(0, 0, -half, -half), 0, 10},
        {true, Quaternionf(0, 0, half, half), 10, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.global);
        AreaEffector2D* effector = MakeZone<AreaEffector2D>(Vector2f(20, 20), c.rotation);
        effector->m_UseGlobalAngle = c.global;
        Rigidbody2D* body = MakeVisitor(Vector3f(0, 0, 0));
        Step();
        Step();
        // One step's force on a unit mass, integrated over the next step.
        EXPECT_NEAR(Velocity(body).x, c.x * kStep, 1e-5);
        EXPECT_NEAR(Velocity(body).y, c.y * kStep, 1e-5);
        // Each case builds its zone at the same place, so one left behind would push the next
        // case's body as well.
        DestroyCreatedGameObjects();
    }
}

TEST_F(ForceEffectors2DTest, OneVariedMagnitudePerStepIsSharedByEveryBody)
{
    AreaEffector2D* effector = MakeZone<AreaEffector2D>();
    effector->m_UseGlobalAngle = true;
    effector->m_ForceVariation = 5;
    Rigidbody2D* first = MakeVisitor(Vector3f(-3, 0, 0));
    Rigidbody2D* second = MakeVisitor(Vector3f(3, 0, 0));
    Step();
    Step();
    // The variation adds between 0 and 5 to the default magnitude of 10, so the speed lies between
    // 0.2 and 0.3. The exact value is not fixed, which is why the second body is compared with the
    // first and not with a constant.
    const float speed = Velocity(first).x;
    EXPECT_FLOAT_EQ(Velocity(second).x, speed);
    EXPECT_GE(speed, 10 * kStep - 1e-6f);
    EXPECT_LE(speed, 15 * kStep + 1e-6f);
}

TEST_F(ForceEffectors2DTest, ABodyOnTwoOfTheZonesCollidersIsPushedOnce)
{
    AreaEffector2D* effector = MakeZone<AreaEffector2D>(Vector2f(4, 4));
    effector->m_UseGlobalAngle = true;
    // This box is shifted by half a unit, so the body at the origin touches both. One push per
    // collider would give 0.4 where 0.2 is expected.
    AddUsedBox(effector->GetGameObject(), Vector2f(4, 4), Vector2f(0.5f, 0));
    Rigidbody2D* body = MakeVisitor(Vector3f(0, 0, 0));
    Step();
    Step();
    EXPECT_NEAR(Velocity(body).x, 10 * kStep, 1e-5);
}

TEST_F(ForceEffectors2DTest, DragScalesTheVelocityOncePerStep)
{
    AreaEffector2D* effector = MakeZone<AreaEffector2D>();
    effector->m_ForceMagnitude = 0;
    effector->m_Drag = 1;
    effector->m_AngularDrag = 1;
    Rigidbody2D* body = MakeVisitor(Vector3f(0, 0, 0));
    body->GetBody()->SetLinearVelocity(b2Vec2(1, 0));
    body->GetBody()->SetAngularVelocity(1);
    Step();
    // Drag divides the velocity by 1 + drag * step, here 1 / 1.02 = 0.980. One step is enough,
    // because the speed is set beforehand and is scaled within that step.
    EXPECT_NEAR(Velocity(body).x, 1 / 1.02f, 1e-5);
    // The body's own angular drag (0.05) acts in the step as well.
    EXPECT_NEAR(body->GetBody()->GetAngularVelocity(), 1 / (1 + 0.05f * kStep) / 1.02f, 1e-5);
}

TEST_F(ForceEffectors2DTest, ThePointForceFallsOffByModeBeyondAScaledDistanceOfOne)
{
    const struct
    {
        int mode;
        float distance;
        // The expected pull. Mode 0 is constant, mode 1 divides by the distance and mode 2 by its
        // square: at 3 units that gives 10, 3.33 and 1.11. At half a unit the full 10 applies in
        // each mode, and at distance 0 there is no direction to pull in, so the force is 0.
        float force;
    } cases[] = {
        {0, 3, 10}, {1, 3, 10.0f / 3}, {2, 3, 10.0f / 9}, {0, 0.5f, 10}, {1, 0.5f, 10}, {2, 0.5f, 10}, {0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.distance);
        PointEffector2D* effector = MakeZone<PointEffector2D>();
        effector->m_ForceMode = c.mode;
        Rigidbody2D* body = MakeVisitor(Vector3f(c.distance, 0, 0));
        Step();
        Step();
        // The default magnitude -10 pulls towards the source at the origin.
        EXPECT_NEAR(Velocity(body).x, -c.force * kStep, 1e-5);
        EXPECT_NEAR(Velocity(body).y, 0, 1e-6);
        DestroyCreatedGameObjects();
    }
}

TEST_F(ForceEffectors2DTest, OutOfRangeSelectionsLoadAsTheirNearestMeaning)
{
    GameObject* gameObject = MakeGameObject("Unused");
    PointEffector2D* point = Add<PointEffector2D>(gameObject);
    point->ResetToDefaults();
    // A mode above the range goes to the highest one, 2, while an unknown source or target falls
    // back to 0.
    point->m_ForceMode = 7;
    point->m_ForceSource = 3;
    point->m_ForceTarget = 2;
    point->m_DistanceScale = 0;
    point->CheckConsistency();
    EXPECT_EQ(point->m_ForceMode, 2);
    EXPECT_EQ(point->m_ForceSource, 0);
    EXPECT_EQ(point->m_ForceTarget, 0);
    EXPECT_FLOAT_EQ(point->m_DistanceScale, 0.0001f);
    AreaEffector2D* area = Add<AreaEffector2D>(gameObject);
    area->ResetToDefaults();
    area->m_ForceAngle = 400;
    area->m_ForceTarget = 5;
    area->CheckConsistency();
    // The angle is clamped just below 360 and not wrapped, which would have given 40.
    EXPECT_FLOAT_EQ(area->m_ForceAngle, 359.9999f);
    EXPECT_EQ(area->m_ForceTarget, 0);
}

TEST_F(ForceEffectors2DTest, AnAreaEffectorOfTheFirstVersionPushesAtAGlobalAngleAndTakesItsFormerAngleName)
{
    for (int version : {1, 2})
    {
        SCOPED_TRACE(version);
        AreaEffector2D* area = Add<AreaEffector2D>(MakeGameObject("Unused"));
        area->ResetToDefaults();
        TypeTree tree;
        {
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "AreaEffector2D", nullptr, 0);
            build.SetVersion(version);
            TypeTreeFields fields(build);
            float angle = 0;
            // The tree lists just this field, under its former name. The local variable supplies
            // the type; the value 45 comes from the byte stream written below, which must follow
            // the tree's layout.
            fields.Basic("m_ForceDirection", angle);
            build.EndField();
        }
        StreamWriteTransfer writer;
        writer.Write<float>(45);
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        ASSERT_TRUE(ReadObjectChecked(*area, tree, bytes));
        EXPECT_FLOAT_EQ(area->m_ForceAngle, 45);
        EXPECT_EQ(area->m_UseGlobalAngle, version == 1);
    }
}

// ---------------------------------------------------------------------------------------
// Buoyancy

TEST(SubmergedShapes2D, CirclesAndPolygonsBelowTheSurface)
{
    float area = 0;
    Vector2f centroid;
    ASSERT_TRUE(SubmergedCircle2D(Vector2f(0, 0), 1, 0, area, centroid));
    // Half of a unit circle: the area is pi / 2, and the centroid lies 4 / (3 * pi) = 0.424 below
    // the centre.
    EXPECT_FLOAT_EQ(area, 1.5707964f);
    EXPECT_NEAR(centroid.y, -0.42441318f, 1e-6);
    ASSERT_TRUE(SubmergedCircle2D(Vector2f(2, -5), 1, 0, area, centroid));
    EXPECT_FLOAT_EQ(area, 3.1415927f);
    EXPECT_EQ(centroid, Vector2f(2, -5));
    EXPECT_FALSE(SubmergedCircle2D(Vector2f(0, 1.001f), 1, 0, area, centroid)) << "its lowest point above the surface";

    // A unit box cut at a quarter of its height: area 0.25, centroid an eighth above its floor.
    const Vector2f box[4] = {Vector2f(-0.5f, -0.5f), Vector2f(0.5f, -0.5f), Vector2f(0.5f, 0.5f), Vector2f(-0.5f, 0.5f)};
    b2Transform transform;
    transform.Set(b2Vec2(0, 0), 0);
    ASSERT_TRUE(SubmergedPolygon2D(box, 4, transform, -0.25f, 1, Vector2f(0, 0), area, centroid));
    EXPECT_NEAR(area, 0.25f, 1e-6);
    EXPECT_NEAR(centroid.y, -0.375f, 1e-6);
    EXPECT_NEAR(centroid.x, 0, 1e-6);
    ASSERT_TRUE(SubmergedPolygon2D(box, 4, transform, 3, 1, Vector2f(0, 0), area, centroid));
    EXPECT_FLOAT_EQ(area, 1);
    EXPECT_FALSE(SubmergedPolygon2D(box, 4, transform, -3, 1, Vector2f(0, 0), area, centroid));
}

TEST_F(ForceEffectors2DTest, ASubmergedBoxAtRestIsHeldByTwiceItsWeight)
{
    SetGravity(Vector2f(0, -9.81f));
    BuoyancyEffector2D* effector = MakeZone<BuoyancyEffector2D>();
    // Without fluid drag just gravity and lift remain, and after the second step they cancel:
    // -0.1962 - 0.1962 + 0.3924 = 0.
    effector->m_LinearDrag = 0;
    effector->m_AngularDrag = 0;
    Rigidbody2D* body = MakeVisitor(Vector3f(0, -5, 0));
    Step();
    const b2Vec2 afterFall = Velocity(body);
    EXPECT_NEAR(afterFall.y, -9.81f * kStep, 1e-5);
    Step();
    // Gravity takes 0.1962 away again, the buoyancy (0, 19.62) of the last step gives 0.3924.
    EXPECT_NEAR(Velocity(body).y, afterFall.y - 9.81f * kStep + 19.62f * kStep, 1e-5);
    EXPECT_NEAR(Velocity(body).x, 0, 1e-6);
}

TEST_F(ForceEffectors2DTest, TheFluidsDragNeverReversesAFastBody)
{
    BuoyancyEffector2D* effector = MakeZone<BuoyancyEffector2D>();
    effector->m_Density = 0;
    effector->m_LinearDrag = 1000000;
    Rigidbody2D* body = MakeVisitor(Vector3f(0, -5, 0));
    body->GetBody()->SetLinearVelocity(b2Vec2(50, 0));
    Step();
    Step();
    // The coefficient is capped at mass / dt: the relative motion stops, it does not flip.
    EXPECT_GE(Velocity(body).x, -1e-3f);
    EXPECT_LT(Velocity(body).x, 50 * 0.5f);
}

TEST_F(ForceEffectors2DTest, EdgesFloatNothing)
{
    SetGravity(Vector2f(0, -9.81f));
    MakeZone<BuoyancyEffector2D>();
    Rigidbody2D* body = MakeBody("Edge", Vector3f(0, -5, 0));
    // An edge has length but no area, so there is nothing to lift and the body falls freely: 2 *
    // 9.81 * 0.02 = 0.3924 downwards.
    AddCollider<EdgeCollider2D>(body->GetGameObject());
    Step();
    Step();
    EXPECT_NEAR(Velocity(body).y, -2 * 9.81f * kStep, 1e-5);
}
} // namespace
