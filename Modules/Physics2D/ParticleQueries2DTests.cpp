/*
 * Runs the particle queries against a wall centred at x = 5 and checks the records they return.
 * Most tests send one particle from x = 0 to 10 through a helper that fills a batch, calls the
 * query with a step of 0.5 s and hands back both output arrays. Expected values follow from the
 * wall's near face at x = 4.5 and the particle's radius. The trigger test instead fills all four
 * slots with different segments and reads the marks left in the batch.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"

namespace
{
class ParticleQueries2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        m_Settings->m_Gravity = Vector2f(0, 0);
        Manager().SetGravity(Vector2f(0, 0));
    }
    // A wall from x = 4.5 to 5.5, static or on a dynamic body.
    BoxCollider2D* MakeWall(bool dynamic = false, bool trigger = false)
    {
        GameObject* gameObject = nullptr;
        if (dynamic)
            gameObject = MakeBody("Wall", Vector3f(5, 0, 0))->GetGameObject();
        else
        {
            gameObject = MakeGameObject("Wall");
            TransformOf(gameObject)->SetPosition(Vector3f(5, 0, 0));
            gameObject->Activate();
        }
        BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
        box->SetSize(Vector2f(1, 4));
        if (trigger)
        {
            // The flag is set directly on the field, so the shapes are rebuilt to carry it over to
            // the fixtures. The collision query looks at the fixture's sensor state, while the
            // trigger test reads this field.
            box->m_IsTrigger = true;
            box->RecreateShapes(nullptr);
        }
        return box;
    }
    // Slot 0 moves from (0, 0) to (10, 0) at the given radius; the others are padding
    // far away.
    static ParticleSweepBatch2D OneParticle(float radius)
    {
        // Zero initialisation also sets every y, so the particle runs along y = 0 through the
        // middle of the wall, which spans y = -2 to 2.
        ParticleSweepBatch2D batch{};
        for (int slot = 0; slot < 4; ++slot)
        {
            // With the default particle count of 1 only index 0 is below the count, so slots 1 to
            // 3 are ignored as padding.
            batch.index[slot] = slot;
            batch.startX[slot] = slot == 0 ? 0.0f : 100.0f;
            batch.endX[slot] = slot == 0 ? 10.0f : 100.0f;
            batch.startZ[slot] = 3;
            batch.radius[slot] = radius;
        }
        return batch;
    }
    static ParticleCollisionSettings2D Settings(float force = 0)
    {
        // The mask of -1 has all bits set and so admits layers 0 to 31; up to 16 candidates are
        // kept.
        return ParticleCollisionSettings2D{-1, 16, force, true, false, false, false};
    }
    struct Result
    {
        dynamic_array<ParticleCollision2D> collisions{kMemTempAlloc};
        dynamic_array<ParticleForceRecord2D> forces{kMemTempAlloc};
    };
    static Result Find(const ParticleSweepBatch2D& batch, const ParticleCollisionSettings2D& settings, int32_t particleCount = 1)
    {
        Result result;
        const float step = 0.5f;
        Manager().FindParticleCollisions(Manager().GetDefaultPhysicsSceneHandle(), &step, &batch, 1, particleCount, settings, result.collisions,
                                         result.forces);
        return result;
    }
};

TEST_F(ParticleQueries2DTest, AParticleStopsAtTheWallFacingItsMotion)
{
    BoxCollider2D* wall = MakeWall();
    const Result result = Find(OneParticle(0.5f), Settings());
    ASSERT_EQ(result.collisions.size(), 1u);
    const ParticleCollision2D& hit = result.collisions[0];
    EXPECT_EQ(hit.particleIndex, 0);
    EXPECT_EQ(hit.start, Vector3f(0, 0, 3));
    EXPECT_EQ(hit.direction, Vector3f(1, 0, 0));
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    // The face at 4.5 less the radius of 0.5 gives 4. The tolerance covers the small overlap at
    // which the sweep stops and the partial push back.
    EXPECT_NEAR(hit.impact.x, 4.0f, 0.02f) << "the circle's edge at the wall's face";
    EXPECT_EQ(hit.impact.z, 3.0f);
    EXPECT_EQ(hit.colliderID, wall->GetInstanceID());
    EXPECT_EQ(hit.rigidbodyID, wall->GetInstanceID()) << "the collider's own ID without a body";
    EXPECT_TRUE(result.forces.empty());
}

TEST_F(ParticleQueries2DTest, WhatKeepsAParticleFromColliding)
{
    // The first row is the control that hits. Each other row changes one value from it, so its
    // zero hits come from that value alone.
    const struct
    {
        const char* what;
        float radius;
        int32_t particleCount;
        int32_t layerMask;
        int32_t maxCandidates;
        bool trigger;
        size_t hits;
    } cases[] = {
        {"a hit", 0.5f, 1, -1, 16, false, 1},         {"radius 0.00005", 0.00005f, 1, -1, 16, false, 0},
        {"a padding slot", 0.5f, 0, -1, 16, false, 0}, {"a layer outside the mask", 0.5f, 1, ~1, 16, false, 0},
        {"no candidate shapes", 0.5f, 1, -1, 0, false, 0}, {"a trigger wall", 0.5f, 1, -1, 16, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MakeWall(false, c.trigger);
        ParticleCollisionSettings2D settings = Settings();
        settings.layerMask = c.layerMask;
        settings.maxCandidateShapes = c.maxCandidates;
        EXPECT_EQ(Find(OneParticle(c.radius), settings, c.particleCount).collisions.size(), c.hits);
        // A solid wall left over from an earlier row would still stop the particle in the trigger
        // row.
        DestroyCreatedGameObjects();
    }
}

TEST_F(ParticleQueries2DTest, ADynamicBodyIsPushedByTheColliderForce)
{
    BoxCollider2D* wall = MakeWall(true);
    ParticleCollisionSettings2D settings = Settings(2);
    settings.multiplyForceBySize = true;
    const Result sized = Find(OneParticle(0.5f), settings);
    ASSERT_EQ(sized.forces.size(), 1u);
    // The force of 2 times the area for radius 0.5, about 1.571. The motion is along x, so y stays
    // exactly 0.
    EXPECT_NEAR(sized.forces[0].force.x, 2 * 3.14159265f * 0.25f, 1e-5f);
    EXPECT_EQ(sized.forces[0].force.y, 0.0f);
    EXPECT_NEAR(sized.forces[0].point.x, 4.5f, 0.02f) << "the impact moved by the radius against the normal";
    EXPECT_EQ(sized.forces[0].body, wall->GetGameObject()->QueryComponent<Rigidbody2D>());
    EXPECT_EQ(sized.collisions[0].rigidbodyID, sized.forces[0].body->GetInstanceID());

    settings.multiplyForceBySize = false;
    settings.multiplyForceBySpeed = true;
    // Head on, the angle factor is 1, so the expected 40 is the force of 2 times the speed of 20.
    settings.multiplyForceByAngle = true;
    const Result fast = Find(OneParticle(0.5f), settings);
    ASSERT_EQ(fast.forces.size(), 1u);
    EXPECT_NEAR(fast.forces[0].force.x, 2 * 20.0f, 1e-3f) << "10 units over a step of 0.5 s, head on";

    // The wall's body is dynamic, so it is now dropped while candidates are gathered and leaves
    // neither a collision nor a force.
    settings.collidesWithDynamic = false;
    EXPECT_TRUE(Find(OneParticle(0.5f), settings).collisions.empty());
}

TEST_F(ParticleQueries2DTest, TriggerTestsMarkSegmentsTouchingCollidersThatAreNotTriggers)
{
    BoxCollider2D* wall = MakeWall();
    // Placed exactly over the wall, so the two colliders differ only in being a trigger or not.
    BoxCollider2D* zone = MakeWall(false, true);
    ParticleTriggerBatch2D batch{};
    // Each row is start x, start y, end x, end y. The third passes at y = 10, above the wall's top
    // at 2, and the fourth ends at x = 1, short of the face at 4.5.
    const float segments[4][4] = {{0, 0, 10, 0}, {5, 0, 5, 0.5f}, {0, 10, 10, 10}, {0, 0, 1, 0}};
    for (int slot = 0; slot < 4; ++slot)
    {
        batch.startX[slot] = segments[slot][0];
        batch.startY[slot] = segments[slot][1];
        batch.endX[slot] = segments[slot][2];
        batch.endY[slot] = segments[slot][3];
    }
    Collider2D* onlyZone[] = {zone};
    Manager().TestParticleTriggers(&batch, 1, onlyZone, 1);
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(batch.touches[slot], 0) << "a trigger collider is skipped, slot " << slot;
    // With the trigger first, the test also shows that skipping it goes on to the next collider.
    // The batch can be reused because the first call left its marks at 0.
    Collider2D* both[] = {zone, wall};
    Manager().TestParticleTriggers(&batch, 1, both, 2);
    const int32_t expected[4] = {1, 1, 0, 0};
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(batch.touches[slot], expected[slot]) << "slot " << slot << ": crossing, starting inside, passing by, short";
}
} // namespace
