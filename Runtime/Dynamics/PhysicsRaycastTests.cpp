/*
 * Drives the particle batches through the engine's registered query interface, against real
 * colliders in the default scene. The fixture supplies boxes and packed lanes; each test fills a
 * group, runs a batch and checks the records or results it gets back. Play mode is on from SetUp
 * onwards, because a collision batch produces forces only then.
 */
#include "Runtime/Dynamics/PhysicsRaycast.h"

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"

namespace
{
class ParticleBatchTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        SetPlayModeActiveThisFrame(true);
    }
    // The play mode flag outlives the fixture, so it is switched off again here; otherwise later
    // tests would run with it on.
    void TearDown() override
    {
        SetPlayModeActiveThisFrame(false);
        PhysicsTest::TearDown();
    }
    // Makes a box without a body, so it counts as static. Size and trigger flag are set after
    // ResetToDefaults, which would otherwise overwrite them.
    BoxCollider* MakeBox(const char* name, const Vector3f& position, const Vector3f& size, bool trigger = false)
    {
        GameObject* gameObject = MakeGameObject(name);
        TransformOf(gameObject)->SetPosition(position);
        BoxCollider* box = Add<BoxCollider>(gameObject);
        box->ResetToDefaults();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        gameObject->Activate();
        return box;
    }
    static void SetLane(ParticleCollisionGroup& group, int lane, int32_t index, const Vector3f& start, const Vector3f& end, float radius)
    {
        group.index[lane] = index;
        group.startX[lane] = start.x, group.startY[lane] = start.y, group.startZ[lane] = start.z;
        group.endX[lane] = end.x, group.endY[lane] = end.y, group.endZ[lane] = end.z;
        group.radius[lane] = radius;
    }
    // Index 1000 lies past every particle count used here, so a collision batch skips any lane a
    // test does not fill.
    static ParticleCollisionGroup EmptyGroup()
    {
        ParticleCollisionGroup group{};
        for (int lane = 0; lane < 4; ++lane)
            SetLane(group, lane, 1000, Vector3f(0, 50, 0), Vector3f(0, 50, 0), 0.1f);
        return group;
    }
    static IRaycast& Queries() { return *GetRaycastInterface(); }
};

TEST_F(ParticleBatchTest, ParticlesMeetTheNearestColliderAndOnesStartingInsideAreTurnedOut)
{
    // The floor's top is at y = 0: its centre is at -0.5 and it is 1 high.
    BoxCollider* floor = MakeBox("Floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    BoxCollider* block = MakeBox("Block", Vector3f(5, 0.5f, 0), Vector3f(1, 1, 1));
    MakeBox("Zone", Vector3f(-5, 0.5f, 0), Vector3f(1, 1, 1), true);
    ParticleCollisionGroup group = EmptyGroup();
    SetLane(group, 0, 0, Vector3f(0, 1, 0), Vector3f(0, -1, 0), 0.1f);
    // Starts inside the block, which spans z from -0.5 to 0.5. The +z face is only 0.2 away and
    // the others are 0.5 or more, so the way out is along +z.
    SetLane(group, 1, 1, Vector3f(5, 0.5f, 0.3f), Vector3f(5, 0.5f, 0.35f), 0.1f);
    SetLane(group, 2, 2, Vector3f(-5, 2, 0), Vector3f(-5, 1.5f, 0), 0.1f);
    // Follows the same path as lane 0, which does hit the floor, so only its index of 7 against a
    // count of 3 keeps it out.
    SetLane(group, 3, 7, Vector3f(0, 1, 0), Vector3f(0, -1, 0), 0.1f);
    const float step[1] = {0.02f};
    ParticleCollisionParameters parameters;
    parameters.maxCandidates = 16;
    dynamic_array<ParticleCollisionRecord> collisions(kMemTempAlloc);
    dynamic_array<ParticleForceRecord3D> forces(kMemTempAlloc);
    Queries().CollideParticleBatch(DefaultScene().handle, step, &group, 3, parameters, collisions, forces);
    ASSERT_EQ(collisions.size(), 2u) << "the lane in the trigger's way and the lane past the count find nothing";
    const ParticleCollisionRecord& falling = collisions[0];
    EXPECT_EQ(falling.particleIndex, 0);
    EXPECT_EQ(falling.colliderInstanceID, floor->GetInstanceID());
    EXPECT_EQ(falling.bodyInstanceID, floor->GetInstanceID()) << "a collider without a body names itself";
    EXPECT_NEAR(falling.normal.y, 1.0f, 1e-4f);
    EXPECT_NEAR(falling.point.y, 0.1f, 2e-3f) << "where the particle's centre stops";
    EXPECT_NEAR(falling.direction.y, -1.0f, 1e-6f);
    const ParticleCollisionRecord& inside = collisions[1];
    EXPECT_EQ(inside.particleIndex, 1);
    EXPECT_EQ(inside.colliderInstanceID, block->GetInstanceID());
    EXPECT_NEAR(inside.normal.z, -1.0f, 1e-3f) << "the way out of the block, turned to face the particle";
    EXPECT_TRUE(forces.empty()) << "static colliders take no force";

    // The batch appends to the array, so the two earlier records have to go before an empty result
    // can mean anything.
    collisions.clear();
    Queries().CollideParticleBatch(GetDefaultPhysicsSceneHandle() + 1000, step, &group, 3, parameters, collisions, forces);
    EXPECT_TRUE(collisions.empty()) << "an unknown scene";
}

// Checks that a force needs both dynamic bodies included and play mode active, and that applying
// the record reaches the kit's actor.
TEST_F(ParticleBatchTest, AParticleStraightIntoABodyPushesItWithTheColliderForce)
{
    Rigidbody* body = MakeBody("Crate", Vector3f(0, 0, 0));
    body->SetUseGravity(false);
    BoxCollider* box = Add<BoxCollider>(body->GetGameObject());
    box->ResetToDefaults();
    box->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ParticleCollisionGroup group = EmptyGroup();
    SetLane(group, 0, 0, Vector3f(0, 2, 0), Vector3f(0, 0.2f, 0), 0.05f);
    const float step[1] = {0.02f};
    struct Case
    {
        bool includeDynamic;
        bool playMode;
        size_t forces;
    };
    // The first case has both switches on, and each of the others turns one off. Without
    // includeDynamic the overlap already drops the crate; without play mode the hit is still found
    // but no force is recorded.
    const Case cases[] = {{true, true, 1}, {false, true, 0}, {true, false, 0}};
    for (const Case& c : cases)
    {
        SetPlayModeActiveThisFrame(c.playMode);
        ParticleCollisionParameters parameters;
        parameters.maxCandidates = 16;
        parameters.colliderForce = 10.0f;
        parameters.multiplyByAngle = true;
        parameters.includeDynamic = c.includeDynamic;
        dynamic_array<ParticleCollisionRecord> collisions(kMemTempAlloc);
        dynamic_array<ParticleForceRecord3D> forces(kMemTempAlloc);
        Queries().CollideParticleBatch(DefaultScene().handle, step, &group, 1, parameters, collisions, forces);
        ASSERT_EQ(forces.size(), c.forces) << c.includeDynamic << c.playMode;
        if (c.forces == 0)
            continue;
        EXPECT_EQ(collisions[0].bodyInstanceID, body->GetInstanceID());
        // Moving along (0, -1, 0) against a normal of (0, 1, 0) gives an angle factor of 1, so the
        // collider force of 10 is kept in full.
        EXPECT_NEAR(forces[0].force.y, -10.0f, 1e-3f) << "straight in: the whole force along the particle's way";
        EXPECT_EQ(forces[0].body, body);
        Queries().ApplyCollisionForces(forces);
        // Only the first case applies a force and nothing steps the scene in this test, so the
        // actor still holds exactly that one push.
        EXPECT_NEAR(body->GetActor()->getAccumulatedForce().y, -10.0f, 1e-3f);
    }
}

TEST_F(ParticleBatchTest, TriggerLanesMarkWhetherTheyTouchTheGivenColliders)
{
    BoxCollider* zone = MakeBox("Zone", Vector3f(0, 0, 0), Vector3f(2, 2, 2), true);
    MakeBox("Other", Vector3f(10, 0, 0), Vector3f(2, 2, 2), true);
    ParticleTriggerGroup group{};
    // All four lanes share index 0, which does no harm: the trigger batch tests every lane and
    // never reads the index.
    SetLane(group.lanes, 0, 0, Vector3f(0, 3, 0), Vector3f(0, -3, 0), 0.1f);
    SetLane(group.lanes, 1, 0, Vector3f(10, 3, 0), Vector3f(10, -3, 0), 0.1f);
    SetLane(group.lanes, 2, 0, Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0, 0), 0.1f);
    // Passes at x = 3 while the zone ends at x = 1. The group's box still meets the zone because
    // of the other lanes, so this lane is tested and gets its 0.
    SetLane(group.lanes, 3, 0, Vector3f(3, 3, 0), Vector3f(3, 2, 0), 0.1f);
    // Neither 0 nor 1, so a 0 found afterwards must have been written by the batch.
    for (int& result : group.result)
        result = 7;
    Collider* colliders[] = {zone};
    Queries().OverlapParticleBatch(&group, 1, colliders, 1);
    EXPECT_EQ(group.result[0], 1);
    EXPECT_EQ(group.result[1], 0) << "the other trigger is not asked about";
    EXPECT_EQ(group.result[2], 1) << "a particle at rest inside";
    EXPECT_EQ(group.result[3], 0);
}
} // namespace
