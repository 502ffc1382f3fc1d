#include "Modules/Physics2D/Public/PhysicsManager2D.h"

#include <cmath>
#include <limits>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
class PhysicsManager2DTest : public Physics2DTest
{
};

TEST_F(PhysicsManager2DTest, DefaultSceneIsHandleZeroAndLocalScenesCountOnButAreNeverStepped)
{
    EXPECT_EQ(GetPhysicsManager2D(), &Manager());
    EXPECT_EQ(Manager().GetDefaultPhysicsSceneHandle(), 0);
    EXPECT_TRUE(Manager().IsDefaultPhysicsScene(0));
    const int32_t local = Manager().CreatePhysicsScene();
    EXPECT_EQ(local, 1);
    EXPECT_FALSE(Manager().IsDefaultPhysicsScene(local));

    PhysicsScene2DData* scene = Manager().GetPhysicsScene(local);
    ASSERT_NE(scene, nullptr);
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    b2Body* body = scene->GetWorld()->CreateBody(&definition);
    MakeBody("Falling");
    Manager().FixedUpdate();
    EXPECT_EQ(body->GetPosition().y, 0.0f) << "only the default scene is stepped";
    EXPECT_LT(DefaultScene().GetWorld()->GetBodyList()->GetLinearVelocity().y, 0.0f);

    Manager().DestroyPhysicsScene(local);
    EXPECT_EQ(Manager().GetPhysicsScene(local), nullptr);
}

TEST_F(PhysicsManager2DTest, SimulateRefusesNegativeTimeAndReentryButAnEmptyWorldAlwaysSucceeds)
{
    LogCapture log;
    EXPECT_TRUE(Manager().Simulate(DefaultScene(), -0.01f)) << "the ground body alone is an empty world";
    EXPECT_TRUE(log.Records().empty());

    Rigidbody2D* body = MakeBody("Body", Vector3f(1, 2, 0));
    EXPECT_FALSE(Manager().Simulate(DefaultScene(), -0.01f));
    EXPECT_EQ(log.Count("2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was not run."), 1);
    EXPECT_EQ(body->GetVelocity().y, 0.0f);

    DefaultScene().simulating = true;
    EXPECT_FALSE(Step());
    EXPECT_EQ(log.Count("2D Physics Simulate(...) was called from a physics callback."), 1);
    DefaultScene().simulating = false;
    EXPECT_TRUE(Step());
    EXPECT_FALSE(DefaultScene().simulating);
    EXPECT_EQ(DefaultScene().contactStepCount, 1);
}

TEST_F(PhysicsManager2DTest, SimulateRefusesANonFiniteStepAndLeavesTheWorldUntouched)
{
    LogCapture log;
    Rigidbody2D* body = MakeBody("Body", Vector3f(1, 2, 0));
    ASSERT_TRUE(Step());
    const b2Vec2 position = body->GetBody()->GetPosition();
    const b2Vec2 velocity = body->GetBody()->GetLinearVelocity();
    const float stepLength = DefaultScene().lastStepLength;
    const double simulationTime = DefaultScene().lastSimulationTime;

    const float steps[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float step : steps)
    {
        SCOPED_TRACE(step);
        EXPECT_FALSE(Manager().Simulate(DefaultScene(), step));
        EXPECT_EQ(body->GetBody()->GetPosition(), position);
        EXPECT_EQ(body->GetBody()->GetLinearVelocity(), velocity);
        EXPECT_EQ(DefaultScene().lastStepLength, stepLength);
        EXPECT_EQ(DefaultScene().lastSimulationTime, simulationTime);
        EXPECT_FALSE(DefaultScene().simulating);
    }
    EXPECT_EQ(log.Count("2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was not run."), 3);

    ASSERT_TRUE(Step());
    EXPECT_TRUE(std::isfinite(body->GetBody()->GetPosition().y));
    EXPECT_LT(body->GetBody()->GetPosition().y, position.y);
}

TEST_F(PhysicsManager2DTest, StepsWithJobWorkersAndNoInterpolatedBodyLogNothing)
{
    for (const int workers : {0, 1, 4})
    {
        SCOPED_TRACE(workers);
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        MakeBody("Body", Vector3f(1, 2, 0));
        LogCapture log;
        EXPECT_TRUE(Step());
        EXPECT_TRUE(Step());
        EXPECT_TRUE(log.Records().empty()) << (log.Records().empty() ? std::string() : log.Records()[0].message);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        DestroyCreatedGameObjects();
    }
}

TEST_F(PhysicsManager2DTest, FixedUpdateStepsOnlyWithAutomaticSimulation)
{
    Rigidbody2D* body = MakeBody("Body", Vector3f(0, 10, 0));
    m_Settings->m_AutoSimulation = false;
    Manager().FixedUpdate();
    EXPECT_EQ(body->GetPosition().y, 10.0f);
    m_Settings->m_AutoSimulation = true;
    Manager().FixedUpdate();
    EXPECT_LT(body->GetPosition().y, 10.0f);
    EXPECT_LT(TransformOf(body->GetGameObject())->GetPosition().y, 10.0f) << "written back";
}

TEST_F(PhysicsManager2DTest, LoadedGravityWakesDynamicBodiesThatFeelIt)
{
    Rigidbody2D* feels = MakeBody("Feels");
    Rigidbody2D* floats = MakeBody("Floats");
    floats->SetGravityScale(0);
    feels->GetBody()->SetAwake(false);
    floats->GetBody()->SetAwake(false);

    m_Settings->m_Gravity = Vector2f(0, 0);
    m_Settings->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_FALSE(feels->GetBody()->IsAwake());

    m_Settings->m_Gravity = Vector2f(0, -20);
    m_Settings->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_TRUE(feels->GetBody()->IsAwake());
    EXPECT_FALSE(floats->GetBody()->IsAwake());
    EXPECT_EQ(DefaultScene().GetWorld()->GetGravity().y, -20.0f);
}

TEST_F(PhysicsManager2DTest, EmptyWorldsAreReplacedAfterASceneUnloadAndPopulatedOnesKept)
{
    const int32_t local = Manager().CreatePhysicsScene();
    b2BodyDef definition;
    Manager().GetPhysicsScene(local)->GetWorld()->CreateBody(&definition);
    b2World* populated = Manager().GetPhysicsScene(local)->GetWorld();
    populated->SetGravity(b2Vec2(5, 5));
    // A fresh world takes the settings' gravity again.
    DefaultScene().GetWorld()->SetGravity(b2Vec2(5, 5));
    GetGlobalCallbacks().didUnloadSceneObjects.Invoke();
    ASSERT_NE(DefaultScene().GetWorld(), nullptr);
    EXPECT_TRUE(DefaultScene().IsWorldEmpty());
    EXPECT_EQ(DefaultScene().GetWorld()->GetGravity().y, -9.81f);
    EXPECT_EQ(Manager().GetPhysicsScene(local)->GetWorld(), populated);
    EXPECT_EQ(populated->GetGravity().y, 5.0f);
}

TEST_F(PhysicsManager2DTest, AutomaticSyncFollowsTheSettings)
{
    Manager().SetAutoSyncTransforms(true);
    EXPECT_TRUE(m_Settings->m_AutoSyncTransforms);
    EXPECT_TRUE(Manager().GetAutoSyncTransforms());
    Rigidbody2D* body = MakeBody("Body");
    TransformOf(body->GetGameObject())->SetPosition(Vector3f(4, 5, 0));
    EXPECT_EQ(body->GetPosition().x, 4.0f) << "the getter syncs first";
    Manager().SetAutoSyncTransforms(false);
    TransformOf(body->GetGameObject())->SetPosition(Vector3f(6, 5, 0));
    EXPECT_EQ(body->GetPosition().x, 4.0f);
}

TEST_F(PhysicsManager2DTest, ParticleForcesWakeAndPushOnlyDynamicBodies)
{
    IPhysics2D& physics = *GetPhysicsManager2D();
    EXPECT_EQ(physics.GetManager2D(), &Manager());
    Rigidbody2D* dynamic = MakeBody("Dynamic", Vector3f(0, 0, 0));
    Rigidbody2D* kinematic = MakeBody("Kinematic", Vector3f(5, 0, 0), nullptr, kRigidbodyKinematic);
    DefaultScene().GetWorld()->SetGravity(b2Vec2(0, 0));
    dynamic->GetBody()->SetAwake(false);
    // To the right, above the centre of mass: the body moves right and turns clockwise.
    const ParticleForceRecord2D forces[] = {
        {Vector3f(50, 0, 0), Vector3f(0, 1, 0), dynamic},
        {Vector3f(50, 0, 0), Vector3f(5, 1, 0), kinematic},
        {Vector3f(50, 0, 0), Vector3f(0, 0, 0), nullptr},
    };
    physics.ApplyParticleForces(forces, 3);
    EXPECT_TRUE(dynamic->GetBody()->IsAwake());
    ASSERT_TRUE(Step());
    EXPECT_GT(physics.GetRigidbodyVelocity(*dynamic).x, 0.0f);
    EXPECT_LT(dynamic->GetBody()->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(physics.GetRigidbodyVelocity(*kinematic).x, 0.0f);
    EXPECT_FALSE(physics.IsRigidbodyKinematic(*dynamic));
    EXPECT_TRUE(physics.IsRigidbodyKinematic(*kinematic));
}
} // namespace
