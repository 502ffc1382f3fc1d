#include "Modules/Terrain/Public/Heightmap.h"

#include <gtest/gtest.h>

namespace
{
class ScaledBoundsOwner : public HeightmapOwner
{
public:
    int32_t GetOwnerInstanceID() const override { return 7; }
    Vector3f GetBoundsMultiplier() const override { return Vector3f(1, 3, 1); }
};
} // namespace

TEST(HeightmapPatches, LinearIndexPutsFinestLevelFirstAndRootLast)
{
    Heightmap map(nullptr);
    map.SetResolution(65); // 2 levels: 16 + 4 + 1 patches
    EXPECT_EQ(Heightmap::GetPatchCount(2), 21);
    struct Case
    {
        int x, y, level, index;
    };
    const Case cases[] = {{0, 0, 0, 0}, {3, 0, 0, 3}, {1, 2, 0, 9}, {3, 3, 0, 15}, {0, 0, 1, 16}, {1, 1, 1, 19}, {0, 0, 2, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(map.GetPatchIndex(c.x, c.y, c.level), c.index) << c.x << "," << c.y << "@" << c.level;
}

TEST(HeightmapPatches, ErrorIsZeroForFinestLevelAndFlatOrPlanarHeights)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    // A plane is reproduced exactly by every bilinear cell.
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, int16_t(10 * x + 20 * z));
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    for (float error : map.GetPrecomputedError())
        EXPECT_FLOAT_EQ(error, 0.0f);
}

TEST(HeightmapPatches, BumpRaisesErrorOfCoarserPatchesAndTheirRanges)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    map.SetScale(Vector3f(1, 2, 1));
    // One raised sample at an odd position: level 1 cells skip it.
    map.SetSample(33, 33, 16383);
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    const float bump = 16383.0f / 32766.0f;
    // Level 0 patches keep error 0, even the one holding the bump.
    EXPECT_FLOAT_EQ(map.GetPatchError(2, 2, 0), 0.0f);
    // Level 1 patch (1, 1) spans samples 32..64: the bump is missed by its cells.
    EXPECT_FLOAT_EQ(map.GetPatchError(1, 1, 1), bump * 2.0f);
    EXPECT_FLOAT_EQ(map.GetPatchError(0, 0, 1), 0.0f);
    EXPECT_FLOAT_EQ(map.GetPatchError(0, 0, 2), bump * 2.0f);
    // Ranges: the level-0 patch and every ancestor hold the bump's height.
    const auto& ranges = map.GetMinMaxPatchHeights();
    for (int index : {map.GetPatchIndex(2, 2, 0), map.GetPatchIndex(1, 1, 1), map.GetPatchIndex(0, 0, 2)})
    {
        EXPECT_FLOAT_EQ(ranges[2 * index], 0.0f);
        EXPECT_FLOAT_EQ(ranges[2 * index + 1], bump);
    }
    const int untouched = map.GetPatchIndex(0, 0, 0);
    EXPECT_FLOAT_EQ(ranges[2 * untouched + 1], 0.0f);
}

TEST(HeightmapPatches, UpdateTouchesOnlyPatchesReachingTheRegion)
{
    Heightmap map(nullptr);
    map.SetResolution(65);
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
            map.SetSample(x, z, 1000);
    // Only the corner region is refreshed: far patches keep their zero ranges.
    map.UpdatePatchData(0, 0, 4, 4);
    const auto& ranges = map.GetMinMaxPatchHeights();
    EXPECT_FLOAT_EQ(ranges[2 * map.GetPatchIndex(0, 0, 0) + 1], 1000.0f / 32766.0f);
    EXPECT_FLOAT_EQ(ranges[2 * map.GetPatchIndex(3, 3, 0) + 1], 0.0f);
    EXPECT_FLOAT_EQ(ranges[2 * map.GetPatchIndex(0, 0, 2) + 1], 1000.0f / 32766.0f);
}

TEST(HeightmapPatches, BoundsSpanThePatchAndKeepASliverOfHeight)
{
    ScaledBoundsOwner owner;
    Heightmap map(&owner);
    map.SetResolution(65);
    map.SetScale(Vector3f(2, 100, 0.5f));
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    // Flat: minimum = maximum = 0, so the vertical extent is 0.0001 × ky.
    const AABB flat = map.GetPatchBounds(1, 0, 1);
    EXPECT_EQ(flat.m_Center, Vector3f((32 + 64) * 2.0f / 2, 0, (0 + 32) * 0.5f / 2));
    EXPECT_FLOAT_EQ(flat.m_Extent.x, 32.0f);
    EXPECT_FLOAT_EQ(flat.m_Extent.y, 0.0001f * 3.0f);
    EXPECT_FLOAT_EQ(flat.m_Extent.z, 8.0f);

    map.SetSample(10, 10, 32766);
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    const AABB raised = map.GetPatchBounds(0, 0, 0);
    EXPECT_FLOAT_EQ(raised.m_Center.y, 50.0f);
    EXPECT_FLOAT_EQ(raised.m_Extent.y, 50.0f * 3.0f);
}
