/*
 * Sends engine messages to game objects and checks that colliders and bodies react, which
 * exercises the handler registrations together with the methods behind them. The tests mostly go
 * through SendMessageToComponents instead of calling the components, so a missing or mistyped
 * registration shows up as a component that did not change. Effector tracking is driven by really
 * adding and destroying components. Bodies, colliders, time and stepping come from the shared
 * fixture, to which the class below adds the test effectors.
 */
#include "Modules/Physics2D/Public/Physics2DRegistration.h"

#include <cmath>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Modules/Physics2D/TestEffector2D.h"
#include "Runtime/2D/SpriteRendererMessages.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Needs effector classes that can be created freely, so it extends the class registration of the
// base fixture.
class Physics2DMessageTest : public Physics2DTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // The base fixture registers its own classes first; leaving this call out would drop them.
        Physics2DTest::RegisterMoreTestClasses();
        RegisterTestEffector2DClasses();
    }

    // Activates the object before any collider is added, so the tests add their colliders to an
    // object that is already live.
    GameObject* MakeActive(const char* name)
    {
        GameObject* gameObject = MakeGameObject(name);
        gameObject->Activate();
        return gameObject;
    }
};

TEST_F(Physics2DMessageTest, LayerChangesWakeTheBodyOfACollider)
{
    Rigidbody2D* body = MakeBody("Sleeper");
    AddCollider<BoxCollider2D>(body->GetGameObject());
    // Put to sleep by hand, so that being awake below can only come from the message. Collider and
    // body both handle it here; the second half leaves the collider out and so tests the body's
    // own handler.
    body->GetBody()->SetAwake(false);
    body->GetGameObject()->SendMessageToComponents(GetLayersChangedMessage(), nullptr);
    EXPECT_TRUE(body->GetBody()->IsAwake());

    // The body alone answers too.
    Rigidbody2D* bare = MakeBody("Bare");
    bare->GetBody()->SetAwake(false);
    bare->GetGameObject()->SendMessageToComponents(GetLayersChangedMessage(), nullptr);
    EXPECT_TRUE(bare->GetBody()->IsAwake());
}

TEST_F(Physics2DMessageTest, AnOutlineMessageReachesEveryShapeThatFitsOne)
{
    GameObject* gameObject = MakeActive("Outlined");
    BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
    EdgeCollider2D* edge = AddCollider<EdgeCollider2D>(gameObject);
    PolygonCollider2D* polygon = AddCollider<PolygonCollider2D>(gameObject);
    CircleCollider2D* circle = AddCollider<CircleCollider2D>(gameObject);

    // Two paths of different use: a triangle, and a single point that can't form a shape but does
    // widen the bounds of the outline.
    Polygon2D outline;
    outline.SetPathCount(2);
    const Vector2f first[] = {{0, 0}, {2, 0}, {2, 1}};
    const Vector2f second[] = {{-1, 3}};
    outline.SetPath(0, Polygon2D::Path(first, first + 3));
    outline.SetPath(1, Polygon2D::Path(second, second + 1));
    gameObject->SendMessageToComponents(GetSetPolygon2DMessage(), &outline);

    // The box fits the bounds of both paths: x runs from -1 to 2 and y from 0 to 3, so the size is
    // 3 by 3 and the centre (0.5, 1.5). Without the lone point it would be 2 by 1.
    EXPECT_EQ(box->m_Offset, Vector2f(0.5f, 1.5f));
    EXPECT_EQ(box->m_Size, Vector2f(3, 3));
    // The edge takes the three points of the first path only.
    ASSERT_EQ(edge->m_Points.size(), 3u);
    EXPECT_EQ(edge->m_Points[2], Vector2f(2, 1));
    // The polygon drops the path with one point and keeps the triangle.
    ASSERT_EQ(polygon->m_Points.GetPathCount(), 1u);
    EXPECT_EQ(polygon->m_Points.GetPath(0).size(), 3u);
    // A circle does not fit itself to an outline, so its radius stays as it was.
    EXPECT_EQ(circle->m_Radius, 0.5f);
    EXPECT_EQ(box->GetFixtures().size(), 1u) << "the fitted box is rebuilt";

    // A message without a polygon is ignored.
    gameObject->SendMessageToComponents(GetSetPolygon2DMessage(), nullptr);
    EXPECT_EQ(box->m_Size, Vector2f(3, 3));
}

TEST_F(Physics2DMessageTest, TilingChangesReachTheBoxAndThePolygon)
{
    GameObject* gameObject = MakeActive("Tiled");
    BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
    PolygonCollider2D* polygon = AddCollider<PolygonCollider2D>(gameObject);
    SpriteTilingProperty property;
    property.drawMode = 2;
    property.newSize = Vector2f(4, 1);
    gameObject->SendMessageToComponents(GetSpriteTilingPropertyChangeMessage(), &property);
    // One field is checked on each collider; both received the same property, so together the
    // checks show that each handler passes it on.
    EXPECT_EQ(box->m_SpriteTilingProperty.drawMode, 2);
    EXPECT_EQ(polygon->m_SpriteTilingProperty.newSize, Vector2f(4, 1));
}

TEST_F(Physics2DMessageTest, TheAttachedEffectorFollowsEffectorsAddedAndRemoved)
{
    GameObject* gameObject = MakeActive("Effected");
    // Added before the box exists, so no message can tell the box about it; the box has to find it
    // while loading.
    Nuvro::Component* first = AddComponentInternal(*gameObject, TestEffector2D::GetTypeStatic(), nullptr, nullptr);
    BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
    EXPECT_EQ(box->GetAttachedEffector(), first) << "loading finds the effector already there";

    Nuvro::Component* second = AddComponentInternal(*gameObject, TestAreaEffector2D::GetTypeStatic(), nullptr, nullptr);
    EXPECT_EQ(box->GetAttachedEffector(), second) << "a subclass added later takes over";
    AddComponentInternal(*gameObject, CircleCollider2D::GetTypeStatic(), nullptr, nullptr);
    EXPECT_EQ(box->GetAttachedEffector(), second) << "other components do not";

    // Removing an effector that is not the attached one keeps the attached one; removing
    // the attached one hands over to the effector that remains.
    Nuvro::Component* third = AddComponentInternal(*gameObject, TestEffector2D::GetTypeStatic(), nullptr, nullptr);
    ASSERT_EQ(box->GetAttachedEffector(), third);
    // The order matters: first the effector that is not attached goes, then the attached one, then
    // the last, after which the box must hold null and not a dangling pointer.
    DestroyObjectImmediate(first);
    EXPECT_EQ(box->GetAttachedEffector(), third);
    DestroyObjectImmediate(third);
    EXPECT_EQ(box->GetAttachedEffector(), second);
    DestroyObjectImmediate(second);
    EXPECT_EQ(box->GetAttachedEffector(), nullptr);
}

// A unit quaternion holds half the angle: for a quarter turn, z and w are both about 0.7071.
Quaternionf TurnAboutZ(float radians)
{
    return Quaternionf(0, 0, std::sin(radians / 2), std::cos(radians / 2));
}

TEST_F(Physics2DMessageTest, RootMotionMovesKinematicBodiesAndDrivesDynamicOnes)
{
    Rigidbody2D* kinematic = MakeBody("Kinematic", Vector3f(1, 0, 0), nullptr, kRigidbodyKinematic);
    RootMotionData motion;
    // The z part of 7 must have no effect in 2D. From (1, 0) the body is expected at (1.5, 0.25)
    // at once, without a simulation step.
    motion.deltaPosition = Vector3f(0.5f, 0.25f, 7);
    motion.targetRotation = TurnAboutZ(1.5707964f);
    kinematic->GetGameObject()->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &motion);
    EXPECT_TRUE(motion.didApply);
    EXPECT_FLOAT_EQ(kinematic->GetBody()->GetPosition().x, 1.5f);
    EXPECT_FLOAT_EQ(kinematic->GetBody()->GetPosition().y, 0.25f);
    EXPECT_NEAR(kinematic->GetBody()->GetAngle(), 1.5707964f, 1e-6f);
    // Motion already applied by another component is left alone.
    kinematic->GetGameObject()->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &motion);
    EXPECT_FLOAT_EQ(kinematic->GetBody()->GetPosition().x, 1.5f);

    // A dynamic body: the frame's motion becomes its velocity, but along its up axis it
    // keeps a quarter of its own (the gravity weight), and three quarters of gravity are
    // taken off for the step.
    Rigidbody2D* dynamic = MakeBody("Dynamic");
    // Gravity accelerates every mass alike, so a correction applied as a force has to scale with
    // the mass. The expected speeds below hold for a mass of 2 only if it does.
    dynamic->SetMass(2);
    dynamic->SetVelocity(Vector2f(0, -3));
    m_Time.deltaTime = 0.02f;
    RootMotionData walk;
    walk.deltaPosition = Vector3f(0.1f, 0.02f, 0);
    walk.targetRotation = TurnAboutZ(0.1f);
    walk.gravityWeight = 0.25f;
    dynamic->GetGameObject()->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &walk);
    EXPECT_TRUE(walk.didApply);
    // Sideways the speed is 0.1 / 0.02 = 5. Upwards the motion asks for 0.02 / 0.02 = 1, and the
    // blend is 0.75 * 1 + 0.25 * -3 = 0.
    EXPECT_NEAR(dynamic->GetBody()->GetLinearVelocity().x, 5.0f, 1e-5f);
    EXPECT_NEAR(dynamic->GetBody()->GetLinearVelocity().y, 0.0f, 1e-5f);
    ASSERT_TRUE(Step(0.02f));
    // A quarter of gravity is left for the step: -2.4525 * 0.02 = -0.04905. The turn of 0.1
    // radians is checked only after the step, since a dynamic body is driven there and not placed.
    EXPECT_NEAR(dynamic->GetBody()->GetLinearVelocity().y, (-9.81f + 9.81f * 0.75f) * 0.02f, 1e-5f);
    EXPECT_NEAR(dynamic->GetBody()->GetAngle(), 0.1f, 1e-5f);

    // A static body has nothing to move.
    Rigidbody2D* fixed = MakeBody("Static", Vector3f(0, 0, 0), nullptr, kRigidbodyStatic);
    RootMotionData still;
    still.deltaPosition = Vector3f(1, 1, 0);
    fixed->GetGameObject()->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &still);
    // didApply stays false, so the motion remains available to another component.
    EXPECT_FALSE(still.didApply);
    EXPECT_EQ(fixed->GetBody()->GetPosition().x, 0.0f);
}
} // namespace
