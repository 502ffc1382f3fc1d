/*
 * Exercises scene handles, refused and accepted steps, the settings a kit scene is made with, the
 * remaking of empty scenes and the repeatability of whole runs. The tests work on the default
 * scene or on scenes made through the manager, fill them with bare kit bodies or with game
 * objects, drive them through Simulate or the fixed update, and read back stepCount, the kit
 * scene's settings or the poses. Bodies added straight to the kit are released by the test that
 * added them, because a leftover actor would make the default scene count as occupied.
 */
#include "Runtime/Dynamics/PhysicsScene.h"

#include <thread>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
using PhysicsSceneTest = PhysicsTest;

TEST_F(PhysicsSceneTest, HandlesCountUpAndAreNeverReused)
{
    // The default scene takes its number from the same counter at module start, so a scene made
    // later has a greater handle.
    const int32_t first = m_Manager->CreatePhysicsScene();
    EXPECT_GT(first, GetDefaultPhysicsSceneHandle());
    EXPECT_TRUE(m_Manager->IsDefaultPhysicsScene(GetDefaultPhysicsSceneHandle()));
    EXPECT_FALSE(m_Manager->IsDefaultPhysicsScene(first));
    m_Manager->DestroyPhysicsScene(first);
    EXPECT_EQ(GetPhysicsScene(first), nullptr);
    const int32_t second = m_Manager->CreatePhysicsScene();
    // Destroying a scene does not turn the counter back: when first is 1, second is 2 although 1
    // is free again.
    EXPECT_EQ(second, first + 1);
    m_Manager->DestroyPhysicsScene(second + 100);
    EXPECT_NE(GetPhysicsScene(second), nullptr) << "an unknown handle destroys nothing";
    m_Manager->DestroyPhysicsScene(second);
}

TEST_F(PhysicsSceneTest, RefusedStepsWarnAndLeaveTheSceneAlone)
{
    PhysicsScene& scene = DefaultScene();
    // A body is needed here: an empty scene is not stepped in any case, and a count of zero would
    // then prove nothing about the refusal.
    PhysicsKit::RigidDynamic* body = AddKitBody(scene, 0, 5.0f);
    struct Case
    {
        int32_t handle;
        float step;
        const char* warning;
    };
    // Zero gets the same text as a negative step, since Simulate asks for a step greater than
    // zero.
    const Case cases[] = {
        {scene.handle, 0.0f, "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run."},
        {scene.handle, -1.0f, "Physics.Simulate(...) was called with a negative time. This is not supported therefore the simulation was not run."},
        {scene.handle + 1000, 0.02f, "Physics.Simulate(...) was called with an invalid scene handle therefore the simulation was not run."},
    };
    for (const Case& entry : cases)
    {
        // A capture of its own for each case, so that the single record expected below belongs to
        // this one call.
        LogCapture log;
        Simulate(entry.handle, entry.step);
        ASSERT_EQ(log.Records().size(), 1u);
        EXPECT_EQ(log.Records()[0].message, entry.warning);
        EXPECT_EQ(log.Records()[0].type, kLogTypeWarning);
    }
    EXPECT_EQ(scene.stepCount, 0u);
    EXPECT_EQ(body->getGlobalPose().p.y, 5.0f);
    body->release();
}

TEST_F(PhysicsSceneTest, OnlyScenesWithBodiesAreStepped)
{
    PhysicsScene& scene = DefaultScene();
    Simulate(scene.handle, 0.02f);
    EXPECT_EQ(scene.stepCount, 0u) << "an empty scene is not stepped";
    PhysicsKit::RigidDynamic* body = AddKitBody(scene, 0, 5.0f);
    Simulate(scene.handle, 0.02f);
    EXPECT_EQ(scene.stepCount, 1u);
    EXPECT_LT(body->getGlobalPose().p.y, 5.0f);
    // The flag has to be down again after the step, or the next Simulate would be refused as a
    // call from a callback.
    EXPECT_FALSE(scene.simulating);
    body->release();
}

TEST_F(PhysicsSceneTest, StepsFinishWithAndWithoutJobWorkers)
{
    for (const int workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        // The job system is made and destroyed within each round, so the number of workers is what
        // differs between the two.
        CreateJobSystem("Job", "Worker", workers);
        PhysicsScene& scene = DefaultScene();
        PhysicsKit::RigidDynamic* body = AddKitBody(scene, 0, 5.0f);
        for (int i = 0; i < 5; ++i)
            Simulate(scene.handle, 0.02f);
        EXPECT_LT(body->getGlobalPose().p.y, 5.0f);
        body->release();
        DestroyJobSystem();
    }
}

TEST_F(PhysicsSceneTest, NewScenesTakeTheManagersSceneSettings)
{
    struct Case
    {
        int32_t contactsGeneration;
        int32_t contactPairsMode;
        bool adaptiveForce;
        bool enhancedDeterminism;
        uint32_t expectedFlags;
    };
    // CreateKitScene sets these two flags before it looks at the manager, so every case expects
    // them.
    constexpr uint32_t kAlways = PhysicsKit::kSceneTriggerTriggerReports | PhysicsKit::kSceneContinuousCollision;
    const Case cases[] = {
        {1, 0, false, false, kAlways | PhysicsKit::kScenePersistentContactManifold},
        // Legacy contact generation reaches the kit: no persistent manifold.
        {0, 0, false, false, kAlways},
        {1, 3, true, true,
         kAlways | PhysicsKit::kScenePersistentContactManifold | PhysicsKit::kSceneKinematicKinematicPairs | PhysicsKit::kSceneKinematicStaticPairs |
             PhysicsKit::kSceneAdaptiveForce | PhysicsKit::kSceneEnhancedDeterminism},
    };
    for (const Case& entry : cases)
    {
        // The settings are read while the kit scene is being made, so they must be stored before
        // the create call.
        m_Manager->m_ContactsGeneration = entry.contactsGeneration;
        m_Manager->m_ContactPairsMode = entry.contactPairsMode;
        m_Manager->m_EnableAdaptiveForce = entry.adaptiveForce;
        m_Manager->m_EnableEnhancedDeterminism = entry.enhancedDeterminism;
        const int32_t handle = m_Manager->CreatePhysicsScene();
        EXPECT_EQ(GetPhysicsScene(handle)->kitScene->getFlags(), entry.expectedFlags);
        m_Manager->DestroyPhysicsScene(handle);
    }

    // Regions are added for broad phase type 1 alone; with 3 subdivisions the grid is 3 × 3, which
    // gives the 9 regions expected below.
    m_Manager->m_BroadphaseType = 1;
    m_Manager->m_WorldSubdivisions = 3;
    m_Manager->m_FrictionType = 2;
    const int32_t handle = m_Manager->CreatePhysicsScene();
    PhysicsScene& scene = *GetPhysicsScene(handle);
    EXPECT_EQ(scene.kitScene->getBroadPhaseType(), PhysicsKit::kBroadPhaseMultiBoxPruning);
    EXPECT_EQ(scene.kitScene->getNbBroadPhaseRegions(), 9u) << "the world box is cut into n × n regions";
    EXPECT_EQ(scene.kitScene->getFrictionType(), 2);
    ASSERT_NE(scene.sceneMaterial, nullptr);
    EXPECT_EQ(scene.sceneMaterial->getRestitution(), 0.01f);
    m_Manager->DestroyPhysicsScene(handle);

    // Stored settings asking for a vast grid get the most regions the kit holds.
    m_Manager->m_WorldSubdivisions = 1 << 30;
    // Without the clamp the grid would be squared in 32 bits: 2^30 times 2^30 is 2^60, which wraps
    // to 0 regions.
    const int32_t vast = m_Manager->CreatePhysicsScene();
    EXPECT_EQ(GetPhysicsScene(vast)->kitScene->getNbBroadPhaseRegions(), PhysicsKit::kMaxBroadPhaseRegions);
    m_Manager->DestroyPhysicsScene(vast);
}

TEST_F(PhysicsSceneTest, EmptyScenesAreRemadeWithTheCurrentSettingsAfterAnUnload)
{
    const int32_t handle = m_Manager->CreatePhysicsScene();
    PhysicsScene& occupied = DefaultScene();
    // One actor is enough to keep the default scene's kit scene; the scene made above stays empty
    // and is due for a new one.
    PhysicsKit::RigidDynamic* body = AddKitBody(occupied, 0);
    m_Manager->m_EnableAdaptiveForce = true;
    // Module start registered RecreateEmptyPhysicsScenes in this list. The handle stays valid, but
    // the kit scene behind it is replaced, so it is looked up again below.
    GetGlobalCallbacks().didUnloadSceneObjects.Invoke();
    EXPECT_NE(GetPhysicsScene(handle)->kitScene->getFlags() & PhysicsKit::kSceneAdaptiveForce, 0u);
    EXPECT_EQ(occupied.kitScene->getFlags() & PhysicsKit::kSceneAdaptiveForce, 0u) << "a scene with bodies keeps its kit scene";
    EXPECT_EQ(body->getScene(), occupied.kitScene);
    body->release();
    m_Manager->DestroyPhysicsScene(handle);
}

TEST_F(PhysicsSceneTest, LoadingTheManagerPushesGravityAndBounceToLiveScenes)
{
    m_Manager->m_Gravity = Vector3f(0, -20, 0);
    m_Manager->m_BounceThreshold = 3;
    // The default scene already has its kit scene, so the new values can reach it only by being
    // pushed, not by CreateKitScene.
    m_Manager->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_EQ(DefaultScene().kitScene->getGravity().y, -20.0f);
    EXPECT_EQ(DefaultScene().kitScene->getBounceThresholdVelocity(), 3.0f);
}

TEST_F(PhysicsSceneTest, AutoSimulationDecidesWhetherTheFixedUpdateSteps)
{
    PhysicsScene& scene = DefaultScene();
    PhysicsKit::RigidDynamic* body = AddKitBody(scene, 0, 5.0f);
    // The play flag is global state, so its old value is kept and put back for the tests that
    // follow.
    const bool playing = IsPlayModeActiveThisFrame();
    SetPlayModeActiveThisFrame(true);
    m_Manager->m_AutoSimulation = false;
    PhysicsFixedUpdate();
    EXPECT_EQ(scene.stepCount, 0u);
    m_Manager->m_AutoSimulation = true;
    PhysicsFixedUpdate();
    EXPECT_EQ(scene.stepCount, 1u);
    SetPlayModeActiveThisFrame(false);
    PhysicsFixedUpdate();
    EXPECT_EQ(scene.stepCount, 1u) << "a world that does not play is not stepped";
    SetPlayModeActiveThisFrame(playing);
    body->release();
}

// Small scenes built, stepped and destroyed over and over in the default scene, each new
// build right after the last one's destruction, so that new bodies, shapes and actors take
// the places the old ones freed. Every build must step exactly as the first did: nothing of
// a destroyed body (contact impulses for warm starting, the filter's pair decisions, sleep
// counters) may reach the bodies that follow it.
TEST_F(PhysicsSceneTest, ASceneBuiltAgainAfterItsBodiesAreDestroyedStepsAsItDidTheFirstTime)
{
    struct Box
    {
        Vector3f position;
        Vector3f velocity;
    };
    struct Case
    {
        const char* name;
        std::vector<Box> boxes;
    };
    // The floor's top lies at y 0 (centre -0.5, height 1), so a box of height 1 centred at y 0.5
    // just touches it.
    const Case cases[] = {
        {"a box dropped onto the floor", {{Vector3f(0, 3, 0), Vector3f(0, 0, 0)}}},
        {"a box resting on the floor", {{Vector3f(0, 0.5f, 0), Vector3f(0, 0, 0)}}},
        {"a box sliding to rest", {{Vector3f(0, 0.5f, 0), Vector3f(4, 0, 1)}}},
        {"a box tumbling off another", {{Vector3f(0, 0.5f, 0), Vector3f(0, 0, 0)}, {Vector3f(0.8f, 1.5f, 0), Vector3f(1, 0, 0)}}},
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        std::vector<std::vector<float>> builds;
        // The second build follows one destruction and the third follows two, so state that piles
        // up slowly shows as well.
        for (int build = 0; build < 3; ++build)
        {
            std::vector<GameObject*> objects;
            GameObject* floor = MakeGameObject("Floor");
            TransformOf(floor)->SetPosition(Vector3f(0, -0.5f, 0));
            BoxCollider* floorBox = Add<BoxCollider>(floor);
            floorBox->ResetToDefaults();
            floor->Activate();
            floorBox->SetSize(Vector3f(20, 1, 20));
            objects.push_back(floor);
            std::vector<Rigidbody*> bodies;
            for (const Box& box : entry.boxes)
            {
                Rigidbody* body = MakeBody("Box", box.position);
                Add<BoxCollider>(body->GetGameObject())->ResetToDefaults();
                body->SetVelocity(box.velocity);
                bodies.push_back(body);
                objects.push_back(body->GetGameObject());
            }
            // The poses after each step.
            std::vector<float> poses;
            // 90 steps of 0.02 are 1.8 seconds. At a gravity of 9.81, a fall of 2.5 takes about
            // 0.71 seconds, so the dropped box lands near step 36 and the remaining steps cover
            // contact and settling.
            for (int step = 0; step < 90; ++step)
            {
                Simulate(DefaultScene().handle, 0.02f);
                for (Rigidbody* body : bodies)
                {
                    const Vector3f position = body->GetPosition();
                    const Quaternionf rotation = body->GetRotation();
                    // Seven floats per body and step: one box gives 630 values per build, two give
                    // 1260.
                    poses.insert(poses.end(), {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w});
                }
            }
            builds.push_back(std::move(poses));
            // The objects must be gone before the next build starts, or old and new boxes would
            // collide.
            for (GameObject* gameObject : objects)
                DestroyGameObject(gameObject);
        }
        // Compared bit for bit without a tolerance, because a small difference is already a sign
        // of state carried over.
        EXPECT_EQ(builds[1], builds[0]);
        EXPECT_EQ(builds[2], builds[0]);
    }
}
} // namespace
