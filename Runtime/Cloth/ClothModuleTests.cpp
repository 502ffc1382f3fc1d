/*
 * Runs cloth frames by calling the begin and end of the update directly, without the player loop,
 * and checks the scene's lifetime, the time smoothing, the written results and destruction while a
 * job is pending. The list given to MakeClothFigure decides whether a kit cloth comes about: with
 * six zeros none is made, with two zeros and four ones there is one. Tests that loop over worker
 * counts tear the module down at the end of each round, so scene, random generator and smoothed
 * time start afresh.
 */
#include "Runtime/Cloth/ClothModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Cloth/Cloth.h"
#include "Runtime/Cloth/ClothTestSupport.h"

namespace
{
class ClothFrameTest : public ClothTest
{
protected:
    // Nothing happens between begin and end, so the job's results are in place on return. Tests
    // that act while the job is pending call the two halves themselves.
    static void Frame(float frameTime)
    {
        BeginClothUpdate(frameTime);
        EndClothUpdate();
    }
};
} // namespace

TEST_F(ClothFrameTest, AFrameWithoutClothActorsReleasesTheSceneAndTheNextClothMakesOneWithTheCurrentGravity)
{
    for (int workers : {0, 1, 3})
    {
        SCOPED_TRACE(workers);
        RestartJobs(workers);
        // A cloth that could not be made stays attached to its renderer; the scene it asked
        // for holds nothing.
        ClothFigure held = MakeClothFigure({0, 0, 0, 0, 0, 0});
        ASSERT_EQ(nullptr, held.cloth->GetKitCloth());
        ASSERT_EQ(held.cloth, held.figure.renderer->GetCloth());
        ASSERT_NE(nullptr, PeekClothScene());
        ASSERT_EQ(0u, PeekClothScene()->getNbCloths());
        // The held cloth's renderer is still collected, which brings the job past its exit for an
        // empty list to the cloth count of 0.
        Frame(0.02f);
        EXPECT_EQ(nullptr, PeekClothScene()) << "released by the frame's job";

        // Changed while there is no scene: gravity is read at creation, so finding -2 below shows
        // that a new scene was made.
        m_Physics->m_Gravity = Vector3f(0, -2, 0);
        ClothFigure hanging = MakeClothFigure({0, 0, 1, 1, 1, 1});
        ASSERT_NE(nullptr, hanging.cloth->GetKitCloth());
        ASSERT_NE(nullptr, PeekClothScene());
        EXPECT_EQ(-2.0f, PeekClothScene()->getGravity().y);
        Frame(0.02f);
        EXPECT_NE(nullptr, PeekClothScene()) << "a scene with a cloth stays";
        // The figures go before the module, so that their cloths are not left in the scene the
        // cleanup releases.
        DestroyMeshesAndGameObjects();
        m_Physics->m_Gravity = Vector3f(0, -9.81f, 0);
        CleanupClothModule();
        InitializeClothModule();
    }
}

TEST_F(ClothFrameTest, AFrameTimeOfZeroCopiesTheParticlesWithoutSimulating)
{
    ClothFigure hanging = MakeClothFigure({0, 0, 1, 1, 1, 1});
    Nuvro::Cloth& cloth = *hanging.cloth;
    ASSERT_NE(nullptr, cloth.GetKitCloth());
    // The first input puts the particles onto the skinned vertices; nothing moves them.
    Frame(0.0f);
    const std::vector<Vector3f> first(cloth.GetParticlePositions().begin(), cloth.GetParticlePositions().end());
    ASSERT_EQ(6u, first.size());
    // The vertex is looked up through the particle map, because welding may number the particles
    // differently.
    EXPECT_NEAR(2.0f, first[cloth.GetVertexToParticle()[5]].y, 1e-5f) << "the top of the rig, where it was skinned";
    Frame(0.0f);
    for (size_t p = 0; p < first.size(); ++p)
        EXPECT_EQ(first[p], cloth.GetParticlePositions()[p]) << p;
    // A real step lets free particles fall (the written positions still blend from the
    // skinned ones: no late update raised the blend weight here).
    ClothFigure falling = MakeClothFigure({});
    Frame(0.0f);
    // Reads the kit's own particles, since GetParticlePositions holds the blended result. The
    // particle data is locked for as long as it is read.
    auto kitHeights = [&] {
        std::vector<float> heights;
        PhysicsKit::Cloth& kit = *falling.cloth->GetKitCloth();
        EXPECT_TRUE(kit.lockParticleData());
        for (uint32_t p = 0; p < kit.getNbParticles(); ++p)
            heights.push_back(kit.getParticles()[p].y);
        kit.unlockParticleData();
        return heights;
    };
    const std::vector<float> before = kitHeights();
    Frame(0.0f);
    EXPECT_EQ(before, kitHeights()) << "no step at frame time 0";
    // The frames before were all 0, so the smoothed time takes over 0.1 whole and the step is 0.1
    // long.
    Frame(0.1f);
    const std::vector<float> after = kitHeights();
    ASSERT_EQ(before.size(), after.size());
    for (size_t p = 0; p < before.size(); ++p)
        EXPECT_LT(after[p], before[p]) << p;
}

TEST_F(ClothFrameTest, TheFrameTimeIsSmoothedAndTheInterCollisionSettingsNeedAScene)
{
    // Worked out: 0.1 is taken as it is, then 0.14 + 0.03 = 0.17, then 0 + 0.051. No scene exists
    // during these frames, which shows that smoothing does not need one.
    const struct
    {
        float frameTime;
        float smoothed;
    } frames[] = {{0.1f, 0.1f}, {0.2f, 0.7f * 0.2f + 0.3f * 0.1f}, {0.0f, 0.3f * (0.7f * 0.2f + 0.3f * 0.1f)}};
    for (const auto& frame : frames)
    {
        Frame(frame.frameTime);
        EXPECT_FLOAT_EQ(frame.smoothed, GetSmoothedClothFrameTime()) << frame.frameTime;
    }

    ICloth& module = *GetICloth();
    ASSERT_EQ(nullptr, PeekClothScene());
    module.SetInterCollisionDistance(0.5f);
    EXPECT_EQ(0.0f, module.GetInterCollisionDistance()) << "no scene: nothing kept";
    // Makes the scene without a cloth in it, so the settings below have something to land on.
    ASSERT_NE(nullptr, module.GetClothScene());
    m_Physics->SetClothInterCollisionDistance(0.25f);
    m_Physics->SetClothInterCollisionStiffness(0.75f);
    EXPECT_EQ(0.25f, module.GetInterCollisionDistance()) << "the physics manager hands its settings on";
    EXPECT_EQ(0.75f, module.GetInterCollisionStiffness());
}

TEST_F(ClothFrameTest, ADestroyedClothLeavesTheSceneWhileTheFramesJobRuns)
{
    RestartJobs(2);
    MakeClothFigure({0, 0, 1, 1, 1, 1});
    ClothFigure leaving = MakeClothFigure({0, 0, 1, 1, 1, 1});
    ASSERT_EQ(2u, PeekClothScene()->getNbCloths());
    // The leaving cloth's renderer no longer hands it anything; its kit cloth is still in the
    // scene that the job steps.
    leaving.figure.renderer->SetCloth(nullptr);
    for (int frame = 0; frame < 20; ++frame)
    {
        BeginClothUpdate(0.02f);
        // Halfway through, the cloth is destroyed between schedule and wait, when the job may be
        // stepping the scene that holds it. The later frames step the scene with the other cloth
        // alone.
        if (frame == 10)
        {
            GameObject& owner = *leaving.figure.root;
            // The root gives up its pointer first, so it does not keep one to a destroyed
            // component.
            for (size_t i = 0; i < owner.GetComponentCount(); ++i)
                if (owner.GetComponentAt(i) == leaving.cloth)
                    owner.RemoveComponentAt(i);
            Object::DestroyPersistentAware(leaving.cloth);
        }
        EndClothUpdate();
    }
    EXPECT_EQ(1u, PeekClothScene()->getNbCloths());
}

TEST_F(ClothFrameTest, TheRendererTakesTheClothsResultsAndBoundsAndADestroyedFigureWaitsForTheJob)
{
    for (int workers : {0, 2})
    {
        SCOPED_TRACE(workers);
        RestartJobs(workers);
        ClothFigure hanging = MakeClothFigure({0, 0, 1, 1, 1, 1});
        ClothFigure leaving = MakeClothFigure({0, 0, 1, 1, 1, 1});
        // Moves the root so that world bounds and root-space bounds differ: a world centre at z 2
        // must be stored as 0.
        TransformOf(hanging.figure.root)->SetLocalPosition(Vector3f(0, 0, 2));
        Frame(0.1f);
        Frame(0.1f);
        SkinnedMeshRenderer& renderer = *hanging.figure.renderer;
        ASSERT_NE(nullptr, renderer.GetSkinnedVertexBuffer()) << "the written vertices went up";
        // The CPU vertices hold the cloth's particles, not the skinned positions.
        const Nuvro::Cloth& cloth = *hanging.cloth;
        const dynamic_array<uint8_t>& vertices = renderer.GetCPUSkinnedVertices();
        ASSERT_EQ(size_t(6 * 24), vertices.size());
        for (size_t i = 0; i < 6; ++i)
        {
            Vector3f written;
            // The position is the first 12 bytes of each 24-byte vertex.
            std::memcpy(&written, vertices.data() + i * 24, sizeof(written));
            EXPECT_EQ(cloth.GetParticlePositions()[size_t(cloth.GetVertexToParticle()[i])], written) << i;
        }
        // The cloth's world bounds, in the unscaled frame of the root two units along z.
        const AABB& bounds = renderer.GetStoredAABB();
        EXPECT_NEAR(cloth.GetBoundsCenter().z - 2.0f, bounds.m_Center.z, 1e-5f);
        EXPECT_NEAR(cloth.GetBoundsCenter().y, bounds.m_Center.y, 1e-5f);
        EXPECT_NEAR(cloth.GetBoundsExtents().y, bounds.m_Extent.y, 1e-5f);
        // Rules out that the checks above merely matched two empty bounds.
        EXPECT_GT(bounds.m_Extent.y, 0.0f);

        // The figure goes while its cloth is in the frame's job: its cloth and renderer wait.
        BeginClothUpdate(0.1f);
        DestroyGameObject(leaving.figure.root);
        EndClothUpdate();
        EXPECT_EQ(1u, PeekClothScene()->getNbCloths());
        DestroyMeshesAndGameObjects();
        CleanupClothModule();
        InitializeClothModule();
    }
}
