#include "Modules/Terrain/Public/TerrainRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
// 129 samples: 3 levels, 8 × 8 finest patches of 16 samples, one unit per sample.
void MakeBumpyHeightmap(Heightmap& map)
{
    map.SetResolution(129);
    map.SetScale(Vector3f(1, 50, 1));
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, int16_t(((x * 7919 + z * 104729) % 997) * 20));
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
}

TerrainLODCamera CameraAt(const Vector3f& position)
{
    TerrainLODCamera camera;
    camera.position = position;
    camera.fieldOfView = 60.0f;
    camera.nearClip = 0.3f;
    camera.pixelHeight = 600.0f;
    return camera;
}

// The drawn level over each finest patch cell, −1 where nothing is drawn.
std::vector<int> DrawnLevels(const TerrainRenderer& renderer)
{
    const int side = 1 << renderer.GetLevelCount();
    std::vector<int> levels(size_t(side * side), -1);
    for (const TerrainPatch& patch : renderer.GetPatches())
    {
        if (patch.state != kPatchDrawn)
            continue;
        const int span = 1 << patch.level;
        for (int z = patch.z * span; z < (patch.z + 1) * span; ++z)
            for (int x = patch.x * span; x < (patch.x + 1) * span; ++x)
            {
                EXPECT_EQ(levels[size_t(z * side + x)], -1) << "cell drawn twice";
                levels[size_t(z * side + x)] = patch.level;
            }
    }
    return levels;
}

void ExpectNeighboursWithinOneLevel(const std::vector<int>& levels, int side)
{
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
        {
            ASSERT_GE(levels[size_t(z * side + x)], 0) << "cell not covered";
            if (x + 1 < side)
            {
                EXPECT_LE(std::abs(levels[size_t(z * side + x)] - levels[size_t(z * side + x + 1)]), 1);
            }
            if (z + 1 < side)
            {
                EXPECT_LE(std::abs(levels[size_t(z * side + x)] - levels[size_t((z + 1) * side + x)]), 1);
            }
        }
}

void RunFrame(TerrainRenderer& renderer, const TerrainLODCamera& camera, TerrainPatchBatches& batches, int clamp = -1)
{
    batches.Clear();
    renderer.SelectLOD(camera, clamp, 5.0f, 40.0f);
    renderer.EnforceNeighbourLevels();
    renderer.Render(batches, true, 0);
}
} // namespace

TEST(TerrainRenderer, ClampAtTheTopLevelDrawsOnlyTheRoot)
{
    Heightmap map(nullptr);
    MakeBumpyHeightmap(map);
    TerrainRenderer renderer(map, Vector3f(100, 0, 0));
    TerrainPatchBatches batches;
    RunFrame(renderer, CameraAt(Vector3f(101, 0, 1)), batches, 3);
    EXPECT_EQ(batches.Count(), 1u);
    ASSERT_EQ(batches.patches[0][15].size(), 1u);
    EXPECT_EQ(batches.patches[0][15][0], int32_t(renderer.GetPatches().size()) - 1);
    // A clamp beyond the level count is the level count.
    renderer.SelectLOD(CameraAt(Vector3f(101, 0, 1)), 99, 5.0f, 40.0f);
    EXPECT_EQ(renderer.GetLODClamp(), 3);
}

TEST(TerrainRenderer, CameraInsideAPatchRefinesItDownToTheClamp)
{
    Heightmap map(nullptr);
    map.SetResolution(129);
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight()); // flat: every error 0
    TerrainRenderer renderer(map, Vector3f(0, 0, 0));
    TerrainPatchBatches batches;
    // Inside the bounds of patch (1, 2) of level 0 and of its ancestors.
    RunFrame(renderer, CameraAt(Vector3f(20, 0, 40)), batches);
    EXPECT_EQ(renderer.GetPatch(1, 2, 0).state, kPatchDrawn);
    EXPECT_EQ(renderer.GetPatch(0, 1, 1).state, kPatchSplit);
    EXPECT_EQ(renderer.GetPatch(0, 0, 2).state, kPatchSplit);
    EXPECT_EQ(renderer.GetPatch(0, 0, 3).state, kPatchSplit);
    // With a clamp the refinement stops there.
    RunFrame(renderer, CameraAt(Vector3f(20, 0, 40)), batches, 2);
    EXPECT_EQ(renderer.GetPatch(0, 0, 2).state, kPatchDrawn);
    EXPECT_EQ(renderer.GetPatch(1, 2, 0).state, kPatchUntouched);
}

TEST(TerrainRenderer, DrawnPatchesDifferByAtMostOneLevelAndStitchToCoarserNeighbours)
{
    Heightmap map(nullptr);
    MakeBumpyHeightmap(map);
    TerrainRenderer renderer(map, Vector3f(0, 0, 0));
    TerrainPatchBatches batches;
    for (const Vector3f& eye : {Vector3f(2, 10, 2), Vector3f(64, 30, 64), Vector3f(127, 5, 3), Vector3f(-40, 20, 60)})
    {
        RunFrame(renderer, CameraAt(eye), batches);
        const int side = 8;
        const std::vector<int> levels = DrawnLevels(renderer);
        ExpectNeighboursWithinOneLevel(levels, side);
        // Each drawn patch's mask bit is set exactly when the area across that edge is
        // drawn at the same or a finer level, or lies outside the terrain.
        uint32_t queued = 0;
        for (int half = 0; half < 2; ++half)
            for (int mask = 0; mask < 16; ++mask)
                for (int32_t index : batches.patches[half][mask])
                {
                    ++queued;
                    const TerrainPatch& patch = renderer.GetPatches()[size_t(index)];
                    EXPECT_EQ(patch.stitchMask, mask);
                    const int span = 1 << patch.level;
                    const int cx = patch.x * span, cz = patch.z * span;
                    const struct
                    {
                        int x, z;
                        uint32_t bit;
                    } across[4] = {{cx - 1, cz, 1}, {cx + span, cz, 2}, {cx, cz + span, 4}, {cx, cz - 1, 8}};
                    for (const auto& a : across)
                    {
                        const bool outside = a.x < 0 || a.z < 0 || a.x >= side || a.z >= side;
                        const bool full = outside || levels[size_t(a.z * side + a.x)] <= patch.level;
                        EXPECT_EQ((uint32_t(mask) & a.bit) != 0, full) << "patch " << patch.x << "," << patch.z << "@" << patch.level << " bit " << a.bit;
                    }
                }
        EXPECT_EQ(queued, batches.Count());
        EXPECT_GT(queued, 0u);
    }
}

TEST(TerrainRenderer, LeftNeighbourOneLevelCoarserClearsTheLeftBit)
{
    Heightmap map(nullptr);
    map.SetResolution(129);
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    TerrainRenderer renderer(map, Vector3f(0, 0, 0));
    TerrainPatchBatches batches;
    // Camera inside level-0 patch (2, 0): its parent's sibling (0, 0) of level 1 is far
    // enough to be drawn whole, so the patch's left neighbour area is one level coarser.
    RunFrame(renderer, CameraAt(Vector3f(40, 0, 8)), batches);
    const TerrainPatch& patch = renderer.GetPatch(2, 0, 0);
    ASSERT_EQ(patch.state, kPatchDrawn);
    ASSERT_EQ(renderer.GetPatch(0, 0, 1).state, kPatchDrawn);
    EXPECT_EQ(patch.stitchMask, 14);
    // Its right neighbour is drawn at its level.
    EXPECT_EQ(renderer.GetPatch(3, 0, 0).state, kPatchDrawn);
    EXPECT_EQ(renderer.GetPatch(3, 0, 0).stitchMask, 15);
}

TEST(TerrainRenderer, NeighbourTerrainsAreLinkedAcrossTheirSharedEdge)
{
    Heightmap map(nullptr);
    map.SetResolution(129);
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    TerrainRenderer west(map, Vector3f(0, 0, 0));
    TerrainRenderer east(map, Vector3f(128, 0, 0));
    west.SetNeighborRenderers(nullptr, nullptr, &east, nullptr);
    east.SetNeighborRenderers(&west, nullptr, nullptr, nullptr);
    // FindPatch steps across: x = −1 of the east terrain is the west terrain's last column.
    EXPECT_EQ(east.FindPatch(-1, 3, 0), &west.GetPatch(7, 3, 0));
    EXPECT_EQ(west.FindPatch(8, 0, 1), nullptr); // level 1 has 4 patches: x 8 is beyond both
    EXPECT_EQ(west.FindPatch(4, 2, 1), &east.GetPatch(0, 2, 1));
    EXPECT_EQ(west.FindPatch(0, -1, 0), nullptr);

    // The camera at the west terrain's east edge: the east terrain's edge patches are
    // forced to within one level of the finest west patches.
    const TerrainLODCamera camera = CameraAt(Vector3f(127, 0, 8));
    west.SelectLOD(camera, -1, 5.0f, 40.0f);
    east.SelectLOD(camera, -1, 5.0f, 40.0f);
    west.EnforceNeighbourLevels();
    east.EnforceNeighbourLevels();
    TerrainPatchBatches batches;
    west.Render(batches, true, 0);
    east.Render(batches, true, 0);
    EXPECT_EQ(west.GetPatch(7, 0, 0).state, kPatchDrawn);
    const std::vector<int> eastLevels = DrawnLevels(east);
    EXPECT_LE(eastLevels[0], 1);
    ExpectNeighboursWithinOneLevel(eastLevels, 8);
    // The west edge patch's right edge faces a neighbour drawn no finer: stitched only
    // when that neighbour is coarser.
    const TerrainPatch& edge = west.GetPatch(7, 0, 0);
    EXPECT_EQ((edge.stitchMask & 2) != 0, eastLevels[0] == 0);
}

TEST(TerrainRenderer, InstancesAreGroupedByMaskWithTheirPatchVectors)
{
    Heightmap map(nullptr);
    map.SetResolution(129);
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    TerrainRenderer renderer(map, Vector3f(10, 0, 20));
    TerrainPatchBatches batches;
    RunFrame(renderer, CameraAt(Vector3f(10 + 72, 0, 20 + 8)), batches);
    QuadTreeInstanceBatch near;
    renderer.CollectInstances(batches, 0, near);
    uint32_t total = 0;
    size_t cursor = 0;
    for (int mask = 0; mask < 16; ++mask)
    {
        ASSERT_EQ(near.instanceCounts[mask], int32_t(batches.patches[0][mask].size()));
        for (int32_t index : batches.patches[0][mask])
        {
            const TerrainPatch& patch = renderer.GetPatches()[size_t(index)];
            const Vector4f& v = near.instances[cursor++];
            EXPECT_EQ(v.x, float(16 * patch.x));
            EXPECT_EQ(v.y, float(16 * patch.z));
            EXPECT_EQ(v.z, float(1 << patch.level));
            EXPECT_EQ(v.w, float(patch.level));
        }
        total += uint32_t(near.instanceCounts[mask]);
    }
    EXPECT_EQ(near.instances.size(), total);
    // The near half lies within 40 units of the camera; its bounds are relative to the
    // terrain position and start at the terrain's corner region.
    EXPECT_GT(total, 0u);
    EXPECT_LE(near.relativeBounds.GetMin().x, 72.0f);
    QuadTreeInstanceBatch far;
    renderer.CollectInstances(batches, 1, far);
    EXPECT_EQ(near.instances.size() + far.instances.size(), batches.Count());
    EXPECT_FLOAT_EQ(far.relativeBounds.GetMax().x, 128.0f);
    EXPECT_FLOAT_EQ(far.relativeBounds.GetMax().z, 128.0f);
}

TEST(TerrainRenderer, PatchesLeavingTheDrawGiveUpTheirStitchMask)
{
    Heightmap map(nullptr);
    map.SetResolution(129);
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    TerrainRenderer renderer(map, Vector3f(0, 0, 0));
    TerrainPatchBatches batches;
    RunFrame(renderer, CameraAt(Vector3f(8, 0, 8)), batches);
    TerrainPatch& fine = renderer.GetPatch(0, 0, 0);
    ASSERT_EQ(fine.state, kPatchDrawn);
    EXPECT_NE(fine.stitchMask, -1);
    EXPECT_NE(fine.flags & kPatchRebuildVertices, 0u);
    fine.flags = 0;
    // The same view again: the patch stays drawn and keeps its mask without a rebuild.
    RunFrame(renderer, CameraAt(Vector3f(8, 0, 8)), batches);
    EXPECT_EQ(fine.flags & (kPatchRebuildVertices | kPatchChooseIndices), 0u);
    // Far away with the root clamp: the fine patch is released.
    RunFrame(renderer, CameraAt(Vector3f(8, 0, 8)), batches, 3);
    EXPECT_EQ(fine.state, kPatchUntouched);
    EXPECT_EQ(fine.lastState, kPatchUntouched);
    EXPECT_EQ(fine.stitchMask, -1);
}
