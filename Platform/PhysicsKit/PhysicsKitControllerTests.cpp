/*
 * Google Test cases that drive the kit's character controllers through a small real scene. A
 * fixture builds foundation, physics, scene, controller manager and a flat ground box for each
 * test, and releases them again afterwards. Tests add static boxes as walls, steps and ramps,
 * create controllers from a shared valid description and push them about with displacement moves.
 * They then check the returned collision flags, the position reached and the hits that a recording
 * callback collected. Filters and recorded hits live in the fixture, so a test clears or changes
 * them between moves when only the next move should count.
 */
#include "Platform/PhysicsKit/PhysicsKitController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Platform/PhysicsKit/KitTestCallbacks.h"

using namespace PhysicsKit;

namespace
{
// Copies each reported hit in order of arrival. Nothing empties the lists between moves, so a test
// clears them before the move it wants to look at.
class ControllerHits final : public ControllerHitReport
{
public:
    void onShapeHit(const ControllerShapeHit& hit) override { shapes.push_back(hit); }
    void onControllerHit(const ControllersHit& hit) override { controllers.push_back(hit); }
    std::vector<ControllerShapeHit> shapes;
    std::vector<ControllersHit> controllers;
};

// Gives one answer for every pair of controllers; a test flips it between moves to turn blocking
// on or off.
class ControllerPairFilter final : public ControllerFilterCallback
{
public:
    bool filter(const Controller&, const Controller&) override { return answer; }
    bool answer = true;
};

constexpr float kRadius = 0.5f;
constexpr float kCylinder = 1.0f;
// Used as the contact offset, the gap kept between capsule and obstacle. With the other two
// constants the standing centre comes to 0.5 + 0.5 + 0.05 = 1.05.
constexpr float kSkin = 0.05f;
// The centre of a controller standing on the ground at y = 0.
constexpr float kStandingY = kRadius + kCylinder * 0.5f + kSkin;

class KitControllerTest : public ::testing::Test
{
protected:
    // Each object needs the ones made before it: the manager takes both physics and scene, and the
    // ground box needs the material and the scene.
    void SetUp() override
    {
        m_Foundation = CreateFoundation(kFoundationVersion, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = CreatePhysics(kPhysicsVersion, *m_Foundation, TolerancesScale());
        m_Material = m_Physics->createMaterial(0.6f, 0.6f, 0.0f);
        SceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = Vec3{0, -10, 0};
        desc.cpuDispatcher = &m_Dispatcher;
        desc.filterShader = &KitTestFilterShader;
        m_Scene = m_Physics->createScene(desc);
        m_Manager = CreateControllerManager(*m_Physics, *m_Scene);
        // The ground: the top face at y = 0.
        Box(Vec3{0, -1, 0}, Vec3{50, 1, 50});
    }
    // The manager goes first because it releases its controllers, whose actors belong to the
    // scene. The static actors follow the scene, and physics and foundation come last, as
    // everything else was made from them.
    void TearDown() override
    {
        m_Manager->release();
        m_Scene->release();
        for (Actor* actor : m_Statics)
            actor->release();
        m_Physics->release();
        m_Foundation->release();
    }

    // Adds a static box to the scene and notes its actor for release in TearDown. The shape is
    // returned so that a test can recognise it in the recorded hits.
    Shape* Box(const Vec3& centre, const Vec3& halfExtents, const Quat& rotation = Quat{})
    {
        RigidStatic* actor = m_Physics->createRigidStatic(Pose{rotation, centre});
        Shape* shape = m_Physics->createShape(Geometry::Box(halfExtents), &m_Material, 1, true, kShapeSimulation | kShapeSceneQuery);
        actor->attachShape(*shape);
        m_Scene->addActor(*actor);
        m_Statics.push_back(actor);
        return shape;
    }
    // A description that passes every rule of isValid, so a test can change one value and know
    // that this value caused the result.
    CapsuleControllerDesc Description(float x = 0.0f, float y = kStandingY, float z = 0.0f)
    {
        CapsuleControllerDesc desc;
        desc.position = ExtendedVec3{x, y, z};
        desc.radius = kRadius;
        desc.height = kCylinder;
        desc.contactOffset = kSkin;
        desc.stepOffset = 0.3f;
        // The limit is a cosine, so 45 degrees becomes about 0.707. A 30 degree ramp has an upward
        // normal part of 0.866 and is walkable; a 60 degree ramp has 0.5 and is not.
        desc.slopeLimit = std::cos(45.0f * 3.14159265f / 180.0f);
        desc.material = m_Material;
        desc.reportCallback = &m_Hits;
        return desc;
    }
    Controller* Make(float x = 0.0f, float y = kStandingY, float z = 0.0f) { return m_Manager->createController(Description(x, y, z)); }
    // Passes the fixture's filters by reference, so a change to m_Filters holds for every later
    // move of the test.
    uint32_t Move(Controller& controller, const Vec3& displacement, float minDistance = 0.001f)
    {
        return controller.move(displacement, minDistance, 0.02f, m_Filters);
    }

    KitTestAllocator m_Allocator;
    KitTestErrors m_Errors;
    KitInlineDispatcher m_Dispatcher;
    Foundation* m_Foundation = nullptr;
    Physics* m_Physics = nullptr;
    Material* m_Material = nullptr;
    Scene* m_Scene = nullptr;
    ControllerManager* m_Manager = nullptr;
    std::vector<Actor*> m_Statics;
    ControllerHits m_Hits;
    ControllerFilters m_Filters;
};

// Each row breaks a single rule of a valid description; both isValid and createController must
// then refuse it.
TEST_F(KitControllerTest, DescriptionsOutsideTheKitsRulesMakeNoController)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(CapsuleControllerDesc&);
    };
    const Case cases[] = {
        {"box shape", [](CapsuleControllerDesc& d) { d.shapeType = 2; }},
        {"negative scale coefficient", [](CapsuleControllerDesc& d) { d.scaleCoeff = -0.1f; }},
        {"volume growth below 1", [](CapsuleControllerDesc& d) { d.volumeGrowth = 0.9f; }},
        {"negative density", [](CapsuleControllerDesc& d) { d.density = -1.0f; }},
        {"negative slope limit", [](CapsuleControllerDesc& d) { d.slopeLimit = -0.1f; }},
        {"negative step offset", [](CapsuleControllerDesc& d) { d.stepOffset = -0.1f; }},
        {"zero contact offset", [](CapsuleControllerDesc& d) { d.contactOffset = 0.0f; }},
        {"no material", [](CapsuleControllerDesc& d) { d.material = nullptr; }},
        {"zero radius", [](CapsuleControllerDesc& d) { d.radius = 0.0f; }},
        {"zero height", [](CapsuleControllerDesc& d) { d.height = 0.0f; }},
        {"step above the capsule", [](CapsuleControllerDesc& d) { d.stepOffset = kCylinder + 2.0f * kRadius + 0.01f; }},
    };
    for (const Case& c : cases)
    {
        // Starts from a fresh description for each row so that the changes don't add up.
        CapsuleControllerDesc desc = Description();
        c.change(desc);
        EXPECT_FALSE(desc.isValid()) << c.name;
        EXPECT_EQ(m_Manager->createController(desc), nullptr) << c.name;
    }
    // The upper bound is inclusive: 1.0 + 2 * 0.5 = 2.0 is the capsule's full height and still
    // passes, while the table's 2.01 fails.
    CapsuleControllerDesc edge = Description();
    edge.stepOffset = kCylinder + 2.0f * kRadius;
    EXPECT_TRUE(edge.isValid()) << "a step as tall as the capsule is allowed";
    // The refused descriptions must leave nothing behind in the manager; the edge description is
    // only validated, never created.
    EXPECT_EQ(m_Manager->getNbControllers(), 0u);
}

TEST_F(KitControllerTest, AControllerLandsWalksAndIsStoppedAndSlidAlongByAWall)
{
    Controller* controller = Make(0, 3, 0);
    ASSERT_NE(controller, nullptr);
    // From y = 3 the fall would end at -2, but the ground stops the centre at 1.05. Exact equality
    // also proves that no side or up flag is set.
    EXPECT_EQ(Move(*controller, Vec3{0, -5, 0}), uint32_t(kControllerCollisionDown));
    EXPECT_NEAR(controller->getPosition().y, kStandingY, 1e-3);
    ASSERT_FALSE(m_Hits.shapes.empty());
    EXPECT_NEAR(m_Hits.shapes.back().worldNormal.y, 1.0f, 1e-3f);

    EXPECT_EQ(Move(*controller, Vec3{2, -0.1f, 0}), uint32_t(kControllerCollisionDown)) << "walking on flat ground stays grounded";
    EXPECT_NEAR(controller->getPosition().x, 2.0, 1e-3);
    EXPECT_NEAR(controller->getPosition().y, kStandingY, 1e-3);

    // The wall's near face is at x = 5 - 0.5 = 4.5, so the capsule's centre should stop near 4.5 -
    // 0.5 - 0.05 = 3.95 instead of reaching 6.
    Shape* wall = Box(Vec3{5, 2, 0}, Vec3{0.5f, 2, 10});
    m_Hits.shapes.clear();
    const uint32_t flags = Move(*controller, Vec3{4, -0.1f, 3});
    EXPECT_EQ(flags, uint32_t(kControllerCollisionSides | kControllerCollisionDown));
    EXPECT_NEAR(controller->getPosition().x, 4.5 - kRadius - kSkin, 0.012) << "stopped about the skin short of the wall";
    EXPECT_GT(controller->getPosition().z, 2.5) << "and slid along it";
    bool metWall = false;
    // The normal points from the wall back to the controller, hence close to -1 along X.
    for (const ControllerShapeHit& hit : m_Hits.shapes)
        metWall = metWall || (hit.shape == wall && hit.worldNormal.x < -0.99f && hit.controller == controller);
    EXPECT_TRUE(metWall);
    // The controller keeps doubles and the actor floats, so the position is narrowed before the
    // exact comparison.
    EXPECT_EQ(controller->getActor()->getGlobalPose().p.z, float(controller->getPosition().z)) << "the actor follows";
}

TEST_F(KitControllerTest, StepsUpToTheStepOffsetAndSlopesUpToTheLimit)
{
    struct Case
    {
        const char* name;
        float height;
        float angle;
        bool climbs;
    };
    const Case cases[] = {
        {"low step", 0.2f, 0.0f, true},
        {"step above the offset", 0.6f, 0.0f, false},
        {"gentle slope", 0.0f, 30.0f, true},
        {"steep slope", 0.0f, 60.0f, false},
    };
    float z = 0.0f;
    for (const Case& c : cases)
    {
        // The boxes are 10 deep, so 12 between lanes keeps one case's obstacle out of the next
        // one's path.
        z += 12.0f;
        // With a half height of 5 the box's top face lies exactly at the case's height, and its
        // front face is at x = 2.
        if (c.angle == 0.0f)
            Box(Vec3{3, c.height - 5.0f, z}, Vec3{1, 5, 5});
        else
        {
            // A ramp rising along +X, its lower edge near x = 1.
            const float radians = c.angle * 3.14159265f / 180.0f;
            // A quaternion holds the sine and cosine of half the angle; this one turns about Z.
            const Quat tilt{0, 0, std::sin(radians * 0.5f), std::cos(radians * 0.5f)};
            Box(Vec3{1.0f + 5.0f * std::cos(radians), 5.0f * std::sin(radians) - 0.5f * std::cos(radians), z}, Vec3{5, 0.5f, 5}, tilt);
        }
        Controller* controller = Make(0, kStandingY, z);
        ASSERT_NE(controller, nullptr) << c.name;
        // Forty moves of 0.1 would cover 4 units unhindered. A controller held by the step stops
        // near 2 - 0.5 - 0.05 = 1.45, well short of the 2.5 that counts as climbed.
        for (int i = 0; i < 40; ++i)
            Move(*controller, Vec3{0.1f, -0.2f, 0});
        const bool climbed = controller->getPosition().x > 2.5;
        EXPECT_EQ(climbed, c.climbs) << c.name << " at x " << controller->getPosition().x << " y " << controller->getPosition().y;
        if (c.climbs)
        {
            EXPECT_GT(controller->getPosition().y, kStandingY + 0.1) << c.name;
        }
    }
}

TEST_F(KitControllerTest, ShortMovesOwnAndTriggerShapesAndOtherControllers)
{
    Controller* controller = Make();
    ASSERT_NE(controller, nullptr);
    Move(*controller, Vec3{0.0005f, 0, 0});
    EXPECT_EQ(controller->getPosition().x, 0.0) << "a move shorter than the minimum distance is not made";
    // The elapsed time is recorded even though the move itself was too short to be made.
    EXPECT_EQ(controller->getLastElapsedTime(), 0.02f);

    RigidStatic* zone = m_Physics->createRigidStatic(Pose{Quat{}, Vec3{2, 1, 0}});
    // The trigger spans x = 1.5 to 2.5, right across the path from 0 to 4.
    Shape* trigger = m_Physics->createShape(Geometry::Box(Vec3{0.5f, 2, 2}), &m_Material, 1, true, kShapeTrigger);
    zone->attachShape(*trigger);
    m_Scene->addActor(*zone);
    m_Statics.push_back(zone);
    Move(*controller, Vec3{4, 0, 0});
    EXPECT_NEAR(controller->getPosition().x, 4.0, 1e-3) << "trigger shapes never block";

    Controller* other = Make(7, kStandingY, 0);
    ASSERT_NE(other, nullptr);
    ControllerPairFilter filter;
    m_Filters.controllerFilterCallback = &filter;
    filter.answer = false;
    Move(*controller, Vec3{0, 0, 0.001f});
    m_Hits.controllers.clear();
    Move(*controller, Vec3{1, 0, 0});
    EXPECT_NEAR(controller->getPosition().x, 5.0, 1e-3) << "the filter lets them pass";
    EXPECT_TRUE(m_Hits.controllers.empty());
    filter.answer = true;
    // Unblocked, this would end at 8. Two radii and one contact offset before the other centre
    // give 7 - 1 - 0.05 = 5.95.
    Move(*controller, Vec3{3, 0, 0});
    EXPECT_NEAR(controller->getPosition().x, 7.0 - 2.0 * kRadius - kSkin, 2e-3) << "the other controller blocks";
    ASSERT_FALSE(m_Hits.controllers.empty());
    EXPECT_EQ(m_Hits.controllers.back().other, other);
    EXPECT_EQ(m_Manager->getNbControllers(), 2u);
    other->release();
    EXPECT_EQ(m_Manager->getNbControllers(), 1u);
}
} // namespace
