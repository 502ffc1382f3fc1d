#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Geometry/TestRaycast.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/CollisionVoxelCache.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// n particles of size 1 in a row along x at height 1, falling at 1 per second.
class FallingParticles
{
public:
    explicit FallingParticles(size_t n) : m_Particles(ParticleSystemParticles::Create())
    {
        m_Particles->Resize(n);
        for (size_t i = 0; i < n; ++i)
        {
            m_Particles->position[0][i] = static_cast<float>(i) * 2.0f;
            m_Particles->position[1][i] = 1.0f;
            m_Particles->position[2][i] = 0.0f;
            for (int axis = 0; axis < 3; ++axis)
                m_Particles->velocity[axis][i] = m_Particles->animatedVelocity[axis][i] = 0.0f;
            m_Particles->velocity[1][i] = -1.0f;
            m_Particles->startSize[0][i] = 1.0f;
            m_Particles->lifetimePercentage[i] = 10.0f;
        }
    }
    ~FallingParticles() { m_Particles->Release(); }
    ParticleSystemParticles& operator*() { return *m_Particles; }
    ParticleSystemParticles* operator->() { return m_Particles; }

private:
    ParticleSystemParticles* m_Particles;
};

struct QueryState
{
    int64_t start = 0;
    int64_t budget = 0;
    dynamic_array<ParticleForceRecord3D> forces3D{kMemTempAlloc};
    dynamic_array<ParticleForceRecord2D> forces2D{kMemTempAlloc};
};

CollisionModule::WorldQuery QueryFor(TestRaycast3D& raycast, QueryState& state, const Matrix4x4f& worldToLocal = Matrix4x4f(Matrix4x4f::IdentityTag{}))
{
    return {&raycast, nullptr, 3, -1, &state.start, &state.budget, &state.forces3D, &state.forces2D, worldToLocal};
}

CollisionModule::HitContext ContextFor(float dt, bool worldSpace = true, const Matrix4x4f& localToWorld = Matrix4x4f(Matrix4x4f::IdentityTag{}))
{
    return {dt, worldSpace, localToWorld, nullptr, nullptr};
}
} // namespace

TEST(CollisionWorldQueries, TheWindowWalksThroughTheParticlesWithinTheBudget)
{
    struct Case
    {
        bool cached;
        int64_t start, budget;
        size_t first, end;
        size_t windowStart, windowEnd;
        int64_t nextStart, nextBudget;
    };
    const Case cases[] = {
        {false, 0, 0, 0, 1000, 0, 1000, 0, 0},         // high quality: everything, whatever the budget
        {true, 0, 100, 0, 1000, 0, 100, 100, 0},
        {true, 100, 100, 0, 1000, 100, 200, 200, 0},
        {true, 950, 100, 0, 1000, 950, 1000, 1050, 52}, // 50 left over, rounded to the next 4 below +3
        {true, 1050, 100, 0, 1000, 0, 100, 100, 0},     // past the end: restarts at the first
        {true, 20, 0, 0, 1000, 20, 20, 20, 0},          // no budget: an empty window
        {true, 5, 100, 40, 60, 40, 60, 140, 80},        // a later range starts at its first
    };
    for (const Case& c : cases)
    {
        int64_t start = c.start, budget = c.budget;
        const CollisionModule::WorldWindow window = CollisionModule::NextWorldWindow(start, budget, c.first, c.end, c.cached);
        EXPECT_EQ(window.start, c.windowStart) << c.start << " " << c.budget;
        EXPECT_EQ(window.end, c.windowEnd) << c.start << " " << c.budget;
        EXPECT_EQ(start, c.nextStart) << c.start << " " << c.budget;
        EXPECT_EQ(budget, c.nextBudget) << c.start << " " << c.budget;
    }
}

TEST(CollisionWorldQueries, VoxelKeysByCellAndDominantDirection)
{
    EXPECT_EQ(CollisionVoxelCache::DirectionCode(Vector3f(0, 0, 0)), 1u); // at rest: no strict positive x
    EXPECT_EQ(CollisionVoxelCache::DirectionCode(Vector3f(2, 1, 1)), 0u);
    EXPECT_EQ(CollisionVoxelCache::DirectionCode(Vector3f(-2, 1, 1)), 1u);
    EXPECT_EQ(CollisionVoxelCache::DirectionCode(Vector3f(0, 3, 1)), 2u);
    EXPECT_EQ(CollisionVoxelCache::DirectionCode(Vector3f(0, -3, 1)), 3u);
    EXPECT_EQ(CollisionVoxelCache::DirectionCode(Vector3f(0, 1, 3)), 4u);
    EXPECT_EQ(CollisionVoxelCache::DirectionCode(Vector3f(0, 1, -3)), 5u);
    const float v = 0.5f;
    // Same voxel (tall in y), same direction: one key; opposite x: another.
    EXPECT_EQ(CollisionVoxelCache::KeyOf(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), v),
              CollisionVoxelCache::KeyOf(Vector3f(0.4f, 1.9f, 0.4f), Vector3f(3, 1, 0), v));
    EXPECT_NE(CollisionVoxelCache::KeyOf(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), v),
              CollisionVoxelCache::KeyOf(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(-1, 0, 0), v));
    EXPECT_NE(CollisionVoxelCache::KeyOf(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), v),
              CollisionVoxelCache::KeyOf(Vector3f(0.6f, 0.1f, 0.1f), Vector3f(1, 0, 0), v));
    // Far and non-finite positions still key without trouble.
    (void)CollisionVoxelCache::KeyOf(Vector3f(1e30f, -1e30f, NAN), Vector3f(1, 0, 0), v);

    CollisionVoxelCache cache;
    cache.Insert(Vector3f(0.1f, 0.1f, 0.1f), Vector3f(1, 0, 0), {Vector3f(0, 1, 0), Vector3f(0, 0, 0), 7, 8}, v);
    ASSERT_NE(cache.Lookup(Vector3f(0.2f, 0.2f, 0.2f), Vector3f(1, 0, 0), v), nullptr);
    EXPECT_EQ(cache.Lookup(Vector3f(0.2f, 0.2f, 0.2f), Vector3f(1, 0, 0), v)->colliderInstanceID, 7);
    // A new voxel size forgets the old grid.
    EXPECT_EQ(cache.Lookup(Vector3f(0.2f, 0.2f, 0.2f), Vector3f(1, 0, 0), 1.0f), nullptr);
    cache.Insert(Vector3f(5, 5, 5), Vector3f(0, 1, 0), {Vector3f(0, 1, 0), Vector3f(0, 0, 0), 9, 9}, 1.0f);
    EXPECT_EQ(cache.GetCount(), 1u);
    // Bounded: at the limit it starts again.
    for (size_t k = 0; k < CollisionVoxelCache::kMaxEntries + 10; ++k)
        cache.Insert(Vector3f(static_cast<float>(k) * 2.0f, 0, 0), Vector3f(1, 0, 0), {Vector3f(0, 1, 0), Vector3f(0, 0, 0), 1, 1}, 1.0f);
    EXPECT_LE(cache.GetCount(), CollisionVoxelCache::kMaxEntries);
}

TEST(CollisionWorldQueries, HighQualitySweepsEveryParticleWithoutACache)
{
    CollisionModule module;
    module.type = CollisionModule::kTypeWorld;
    module.PrepareWorld();
    EXPECT_EQ(module.voxelCache, nullptr);
    TestRaycast3D raycast;
    raycast.hasFloor = true;
    raycast.floorHeight = 1.0f;
    QueryState state;
    FallingParticles particles(1000);
    auto query = QueryFor(raycast, state);
    module.UpdateWorld(*particles, 0, 1000, ContextFor(1.0f), query);
    EXPECT_EQ(raycast.sweeps.size(), 1000u);
    EXPECT_EQ(raycast.lastSceneHandle, 3);
    EXPECT_EQ(raycast.lastStep, 1.0f);
    EXPECT_TRUE(raycast.lastParameters.includeDynamic); // dynamic colliders only at high quality
    // Each swept from where it was (y 2) to where it is (y 1), the floor at 1 reached with
    // radius 0.5: mirrored up.
    EXPECT_EQ(raycast.sweeps[10].index, 10);
    EXPECT_FLOAT_EQ(raycast.sweeps[10].start.y, 2.0f);
    EXPECT_FLOAT_EQ(raycast.sweeps[10].end.y, 1.0f);
    EXPECT_GT(particles->velocity[1][999], 0.0f);
}

TEST(CollisionWorldQueries, BudgetedQualitiesSweepAWindowAndServeTheRestFromTheCache)
{
    CollisionModule module;
    module.type = CollisionModule::kTypeWorld;
    module.quality = CollisionModule::kQualityMedium;
    module.voxelSize = 100.0f; // one voxel for the whole row
    module.PrepareWorld();
    ASSERT_NE(module.voxelCache, nullptr);
    TestRaycast3D raycast;
    raycast.hasFloor = true;
    raycast.floorHeight = 1.5f; // met by the particles' spheres on this step's way down
    QueryState state;
    state.start = 2;
    state.budget = 4;
    FallingParticles particles(12);
    auto query = QueryFor(raycast, state);
    module.UpdateWorld(*particles, 0, 12, ContextFor(1.0f), query);
    // Particles 2..5 swept, along their motion 4 voxels far; the rest take the cached floor.
    ASSERT_EQ(raycast.sweeps.size(), 4u);
    EXPECT_EQ(raycast.sweeps[0].index, 0); // counted from the window's start
    EXPECT_FLOAT_EQ(raycast.sweeps[0].end.y, 2.0f - 400.0f);
    EXPECT_EQ(state.start, 6);
    EXPECT_EQ(module.voxelCache->GetCount(), 1u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_GT(particles->velocity[1][i], 0.0f) << i;
}

TEST(CollisionWorldQueries, LocalSystemsSweepInWorldSpaceAndTakeHitsBackLocally)
{
    CollisionModule module;
    module.type = CollisionModule::kTypeWorld;
    module.collisionMessages = true;
    TestRaycast3D raycast;
    raycast.hasFloor = true;
    raycast.floorHeight = 11.0f;
    QueryState state;
    Matrix4x4f localToWorld, worldToLocal;
    localToWorld.SetTranslate(Vector3f(0, 10, 0));
    worldToLocal.SetTranslate(Vector3f(0, -10, 0));
    FallingParticles particles(1);
    auto query = QueryFor(raycast, state, worldToLocal);
    module.UpdateWorld(*particles, 0, 1, ContextFor(1.0f, false, localToWorld), query);
    ASSERT_EQ(raycast.sweeps.size(), 1u);
    EXPECT_FLOAT_EQ(raycast.sweeps[0].start.y, 12.0f);
    // The hit came back at local y 1, where the particle now rests, moving up.
    ASSERT_EQ(particles->collisionEvents.size(), 1u);
    EXPECT_FLOAT_EQ(particles->collisionEvents[0].intersection.y, 11.0f); // events in world space
    EXPECT_EQ(particles->collisionEvents[0].colliderInstanceID, 55);
    EXPECT_GT(particles->velocity[1][0], 0.0f);
    EXPECT_FLOAT_EQ(particles->position[1][0], 1.0f);
}

TEST(CollisionWorldQueries, NoServiceFindsNothing)
{
    CollisionModule module;
    module.type = CollisionModule::kTypeWorld;
    QueryState state;
    CollisionModule::WorldQuery query{nullptr, nullptr, -1, -1, &state.start, &state.budget, &state.forces3D, &state.forces2D,
                                      Matrix4x4f(Matrix4x4f::IdentityTag{})};
    FallingParticles particles(4);
    module.UpdateWorld(*particles, 0, 4, ContextFor(1.0f), query);
    EXPECT_EQ(particles->velocity[1][0], -1.0f);
}

TEST(CollisionWorldQueries, TwoDimensionalWorldsAnswerThroughThe2DService)
{
    // Both qualities send the particles' sweeps to the 2D service with its scene; the hits
    // mirror the particles, name the collider and its body, and a collider force queues
    // one 2D force per hit.
    struct Case
    {
        int32_t quality;
        float colliderForce;
        size_t sweeps;
        bool dynamic;
    };
    for (const Case& c : {Case{CollisionModule::kQualityHigh, 0.0f, 8u, true}, Case{CollisionModule::kQualityHigh, 2.0f, 8u, true},
                          Case{CollisionModule::kQualityMedium, 2.0f, 4u, false}})
    {
        CollisionModule module;
        module.type = CollisionModule::kTypeWorld;
        module.collisionMode = CollisionModule::kMode2D;
        module.quality = c.quality;
        module.voxelSize = 100.0f;
        module.colliderForce = c.colliderForce;
        module.collisionMessages = true;
        module.PrepareWorld();
        TestRaycast2D physics;
        physics.hasFloor = true;
        physics.floorHeight = c.quality == CollisionModule::kQualityHigh ? 1.0f : 1.5f;
        QueryState state;
        state.budget = 4;
        CollisionModule::WorldQuery query{nullptr, &physics, -1, 7, &state.start, &state.budget, &state.forces3D, &state.forces2D,
                                          Matrix4x4f(Matrix4x4f::IdentityTag{})};
        FallingParticles particles(8);
        module.UpdateWorld(*particles, 0, 8, ContextFor(1.0f), query);
        EXPECT_EQ(physics.sweepCalls, 1) << c.quality;
        EXPECT_EQ(physics.lastSceneHandle, 7);
        EXPECT_EQ(physics.lastStep, 1.0f);
        EXPECT_EQ(physics.lastSettings.collidesWithDynamic, c.dynamic) << c.quality;
        EXPECT_EQ(physics.lastSettings.colliderForce, c.colliderForce);
        ASSERT_EQ(physics.sweeps.size(), c.sweeps) << c.quality;
        EXPECT_EQ(state.forces2D.size(), c.colliderForce > 0.0f ? c.sweeps : 0u) << c.quality;
        EXPECT_TRUE(state.forces3D.empty());
        // Swept and cached hits alike turn every particle back up.
        ASSERT_EQ(particles->collisionEvents.size(), 8u) << c.quality;
        for (size_t i = 0; i < 8; ++i)
            EXPECT_GT(particles->velocity[1][i], 0.0f) << c.quality << " " << i;
        EXPECT_EQ(particles->collisionEvents[0].colliderInstanceID, 65);
        EXPECT_EQ(particles->collisionEvents[0].bodyInstanceID, 66);
    }
}
