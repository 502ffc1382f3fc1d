/*
 * Checks the per-patch error, height range and bounds that a Heightmap derives from its samples.
 * Most tests follow one path: set a resolution, write samples, call UpdatePatchData over a region,
 * then read the derived values back, because writing a sample alone doesn't refresh them. Small
 * maps are compared with numbers worked out by hand. Larger noisy ones are compared with a slow
 * walk over the samples or with a second, fully refreshed map, and errors there must agree to the
 * last bit. Patches are addressed as x, y and level, where a patch spans 16 cells of 1 << level
 * samples and shares its border samples with its neighbours.
 */
#include "Modules/Terrain/Public/Heightmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// Stretches only the vertical axis, so a bounds test can tell the multiplied extent from the x and
// z extents, which have to stay unscaled.
class ScaledBoundsOwner : public HeightmapOwner
{
public:
    int32_t GetOwnerInstanceID() const override { return 7; }
    Vector3f GetBoundsMultiplier() const override { return Vector3f(1, 3, 1); }
};

// The error of one patch as a plain walk over its samples: each against the bilinear
// interpolant of the level's cell it lies in, the last row and column in the last cell.
float PlainPatchError(const Heightmap& map, int x, int y, int level)
{
    // Distance in samples between two neighbouring corners of this level's grid; a patch covers 16
    // * step samples plus the closing one.
    const int step = 1 << level;
    const int originX = 16 * x * step, originZ = 16 * y * step;
    // The step is a power of two, so this inverse and its square are exact and add no rounding of
    // their own to a result that is compared bit for bit.
    const float invStep = 1.0f / float(step);
    const float invStepSquared = invStep * invStep;
    float largest = 0.0f;
    for (int pz = 0; pz <= 16 * step; ++pz)
        for (int px = 0; px <= 16 * step; ++px)
        {
            // The clamp keeps the closing sample in the last cell. At level 1, px = 32 gives 32 /
            // 2 = 16, clamped to 15. Without it the cell's far corners would lie one step past the
            // patch, and past the map for patches on its edge.
            const int cellX = std::min(px / step, 15), cellZ = std::min(pz / step, 15);
            // Offsets are in samples, from 0 up to and including step: for px = 32 at level 1, u =
            // 32 - 30 = 2, a full step, which lands on the cell's far corners.
            const float u = float(px - cellX * step), v = float(pz - cellZ * step);
            const int sx = originX + cellX * step, sz = originZ + cellZ * step;
            const float h00 = float(map.GetSample(sx, sz)), h10 = float(map.GetSample(sx + step, sz));
            const float h01 = float(map.GetSample(sx, sz + step)), h11 = float(map.GetSample(sx + step, sz + step));
            // Because u and v aren't fractions, each linear term carries one inverse step and the
            // cross term its square. With step 2, corners 0, 0, 0, 100 and u = v = 1, the value is
            // 1 * 1 * 100 * 0.25 = 25. Reordering the terms may round differently and break the
            // bit comparison.
            const float value = h00 + v * (h01 - h00) * invStep + u * (h10 - h00) * invStep + u * v * (h11 - h10 - h01 + h00) * invStepSquared;
            largest = std::max(largest, std::fabs(value - float(map.GetSample(originX + px, originZ + pz))));
        }
    // The largest gap is found in raw sample units and normalised once at the end, so 32766
    // becomes 1. The map's vertical scale isn't applied, which is why this matches
    // GetPrecomputedError and not GetPatchError.
    return largest / 32766.0f;
}

// Comparing bits is stricter than comparing floats: 0.0 and -0.0 are equal as floats but differ
// here. Copying the bytes avoids reading a float through an integer pointer, which is undefined.
uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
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
    // An index is the patch count of all finer levels, plus y times the patches per side, plus x.
    // For patch (1, 1) of level 1 that is 16 + 1 * 2 + 1 = 19.
    const Case cases[] = {{0, 0, 0, 0}, {3, 0, 0, 3}, {1, 2, 0, 9}, {3, 3, 0, 15}, {0, 0, 1, 16}, {1, 1, 1, 19}, {0, 0, 2, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(map.GetPatchIndex(c.x, c.y, c.level), c.index) << c.x << "," << c.y << "@" << c.level;
}

TEST(HeightmapPatches, ErrorIsZeroForFinestLevelAndFlatOrPlanarHeights)
{
    Heightmap map(nullptr);
    // At this size the plane peaks at 10 * 64 + 20 * 64 = 1920, so no height wraps in the 16-bit
    // sample; a wrap would break the plane and raise errors.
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
    // This is 0.5 in normalised height. GetPatchError includes the vertical scale of 2 and so
    // expects 1.0, while the stored ranges stay unscaled at 0.5.
    const float bump = 16383.0f / 32766.0f;
    // Level 0 patches keep error 0, even the one holding the bump.
    EXPECT_FLOAT_EQ(map.GetPatchError(2, 2, 0), 0.0f);
    // Level 1 patch (1, 1) spans samples 32..64: the bump is missed by its cells.
    EXPECT_FLOAT_EQ(map.GetPatchError(1, 1, 1), bump * 2.0f);
    EXPECT_FLOAT_EQ(map.GetPatchError(0, 0, 1), 0.0f);
    // The root's cells are 4 samples wide, so sample 33 falls between corners 32 and 36, which are
    // all zero. The whole bump is missed here too, giving the same error as at level 1.
    EXPECT_FLOAT_EQ(map.GetPatchError(0, 0, 2), bump * 2.0f);
    // Ranges: the level-0 patch and every ancestor hold the bump's height.
    const auto& ranges = map.GetMinMaxPatchHeights();
    // Each patch owns two neighbouring floats, the minimum at 2 * index and the maximum right
    // after it.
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
    // The region covers samples 0 to 3, well inside patch (0, 0), while patch (3, 3) starts at
    // sample 48. The root contains the region, so it has to be refreshed along with the finest
    // patch.
    const auto& ranges = map.GetMinMaxPatchHeights();
    EXPECT_FLOAT_EQ(ranges[2 * map.GetPatchIndex(0, 0, 0) + 1], 1000.0f / 32766.0f);
    EXPECT_FLOAT_EQ(ranges[2 * map.GetPatchIndex(3, 3, 0) + 1], 0.0f);
    EXPECT_FLOAT_EQ(ranges[2 * map.GetPatchIndex(0, 0, 2) + 1], 1000.0f / 32766.0f);
}

TEST(HeightmapPatches, BoundsSpanThePatchAndKeepASliverOfHeight)
{
    // Declared before the map that holds its address, so it is destroyed after it.
    ScaledBoundsOwner owner;
    Heightmap map(&owner);
    map.SetResolution(65);
    map.SetScale(Vector3f(2, 100, 0.5f));
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    // Flat: minimum = maximum = 0, so the vertical extent is 0.0001 × ky.
    const AABB flat = map.GetPatchBounds(1, 0, 1);
    // Patch (1, 0) of level 1 covers samples 32 to 64 in x and 0 to 32 in z. Scaled by 2 and 0.5,
    // that is 64 to 128 and 0 to 16, so the centre is (96, 0, 8) and the half sizes are 32 and 8.
    EXPECT_EQ(flat.m_Center, Vector3f((32 + 64) * 2.0f / 2, 0, (0 + 32) * 0.5f / 2));
    EXPECT_FLOAT_EQ(flat.m_Extent.x, 32.0f);
    EXPECT_FLOAT_EQ(flat.m_Extent.y, 0.0001f * 3.0f);
    EXPECT_FLOAT_EQ(flat.m_Extent.z, 8.0f);

    // 32766 normalises to 1, which the vertical scale turns into 100. Heights from 0 to 100 give
    // centre 50 and half size 50; the owner's multiplier widens only the extent, to 150, and
    // leaves the centre alone.
    map.SetSample(10, 10, 32766);
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    const AABB raised = map.GetPatchBounds(0, 0, 0);
    EXPECT_FLOAT_EQ(raised.m_Center.y, 50.0f);
    EXPECT_FLOAT_EQ(raised.m_Extent.y, 50.0f * 3.0f);
}

// Every patch error and finest range of rough heightmaps, bit for bit against plain walks:
// full-range noise, a ridge on the last column and row of each patch, and the extremes of a
// sample.
TEST(HeightmapPatches, ErrorAndRangeMatchAPlainWalkOverEverySample)
{
    struct Case
    {
        const char* name;
        int resolution;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        int16_t (*height)(int x, int z, uint32_t noise);
    };
    const Case cases[] = {
        {"noise", 257, [](int, int, uint32_t noise) { return int16_t(noise >> 16); }},
        {"noise over coarser cells", 513, [](int, int, uint32_t noise) { return int16_t(noise >> 16); }},
        {"noise over cells taller than a band of rows", 1025, [](int, int, uint32_t noise) { return int16_t(noise >> 16); }},
        {"gentle noise over a slope", 129, [](int x, int z, uint32_t noise) { return int16_t(40 * x - 25 * z + int(noise >> 26)); }},
        {"ridges on patch edges", 257,
         [](int x, int z, uint32_t noise) { return int16_t(x % 16 == 0 || z % 16 == 0 ? 32767 : int(noise >> 28)); }},
        {"extremes", 129, [](int x, int z, uint32_t) { return int16_t((x * 7 + z * 3) % 5 == 0 ? -32768 : 32767); }},
    };
    // The eight-lane form where the processor has it, then the four-lane one; a failed
    // assertion leaves the eight lanes allowed again for the tests after it.
    struct WideLanesRestored
    {
        ~WideLanesRestored() { AllowHeightmapPatchWideLanes(true); }
    } restored;
    for (const bool wideLanes : {true, false})
        for (const Case& c : cases)
        {
            // The setting is not part of a map and stays in force until changed, so it is chosen
            // before the update that it affects.
            AllowHeightmapPatchWideLanes(wideLanes);
            Heightmap map(nullptr);
            map.SetResolution(c.resolution);
            // Restarting from the same seed gives both lane forms identical heights. The seed must
            // not be zero, since the shifts and xors would then yield zero forever.
            uint32_t seed = 2463534242u;
            for (int z = 0; z < map.GetHeight(); ++z)
                for (int x = 0; x < map.GetWidth(); ++x)
                {
                    seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
                    map.SetSample(x, z, c.height(x, z, seed));
                }
            map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
            const int finest = 1 << map.GetLevels();
            for (int y = 0; y < finest; ++y)
                for (int x = 0; x < finest; ++x)
                {
                    // Starting from the opposite ends of the sample range lets the first sample
                    // replace both, even when it is itself an extreme.
                    int low = 32767, high = -32768;
                    for (int z = 16 * y; z <= 16 * y + 16; ++z)
                        for (int sx = 16 * x; sx <= 16 * x + 16; ++sx)
                            low = std::min(low, int(map.GetSample(sx, z))), high = std::max(high, int(map.GetSample(sx, z)));
                    const size_t index = size_t(map.GetPatchIndex(x, y, 0));
                    // Exact equality holds only if the map's normalisation rounds like this
                    // division; multiplying by a rounded inverse could differ in the last bit.
                    ASSERT_EQ(map.GetMinMaxPatchHeights()[2 * index], float(low) / 32766.0f) << c.name << ": patch " << x << "," << y;
                    ASSERT_EQ(map.GetMinMaxPatchHeights()[2 * index + 1], float(high) / 32766.0f) << c.name << ": patch " << x << "," << y;
                }
            // Starts at 1 because at level 0 every sample is a cell corner, so the interpolant
            // returns the sample itself and no error remains.
            for (int level = 1; level <= map.GetLevels(); ++level)
            {
                const int side = 1 << (map.GetLevels() - level);
                for (int y = 0; y < side; ++y)
                    for (int x = 0; x < side; ++x)
                        ASSERT_EQ(FloatBits(map.GetPrecomputedError()[size_t(map.GetPatchIndex(x, y, level))]), FloatBits(PlainPatchError(map, x, y, level)))
                            << c.name << (wideLanes ? "" : ", four lanes") << ": patch " << x << "," << y << " of level " << level;
            }
        }
}

// A region refreshed after its samples changed: the patches reaching it (their 17 steps
// touching it) get the errors and ranges a full refresh gives, the others keep theirs.
TEST(HeightmapPatches, RegionUpdateMatchesAFullUpdateWhereItReaches)
{
    struct Case
    {
        const char* name;
        int x0, y0, width, height;
    };
    const Case cases[] = {
        {"inside one finest patch", 40, 40, 3, 3},
        {"across a band of rows", 100, 30, 60, 5},
        {"a row on the root's last row", 0, 256, 257, 1},
        {"the far corner", 250, 250, 7, 7},
        {"one column across the map", 129, 0, 1, 257},
    };
    for (const Case& c : cases)
    {
        Heightmap map(nullptr), fresh(nullptr);
        map.SetResolution(257);
        fresh.SetResolution(257);
        uint32_t seed = 88172645u;
        // Captures the seed by reference, so the later edits continue the sequence instead of
        // repeating its start. Shifting by 17 leaves 15 bits, so heights run from 0 to 32767.
        auto next = [&seed] {
            seed ^= seed << 13, seed ^= seed >> 17, seed ^= seed << 5;
            return int16_t(seed >> 17);
        };
        for (int z = 0; z < map.GetHeight(); ++z)
            for (int x = 0; x < map.GetWidth(); ++x)
                map.SetSample(x, z, next());
        map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
        // Copies rather than views of the map's data, because the region update below changes the
        // originals.
        const std::vector<float> oldErrors(map.GetPrecomputedError().begin(), map.GetPrecomputedError().end());
        const std::vector<float> oldRanges(map.GetMinMaxPatchHeights().begin(), map.GetMinMaxPatchHeights().end());
        for (int z = c.y0; z < c.y0 + c.height; ++z)
            for (int x = c.x0; x < c.x0 + c.width; ++x)
                map.SetSample(x, z, next());
        // Both maps now hold the same samples and differ only in how they are refreshed: one by
        // region after an earlier full update, the other in full.
        for (int z = 0; z < map.GetHeight(); ++z)
            for (int x = 0; x < map.GetWidth(); ++x)
                fresh.SetSample(x, z, map.GetSample(x, z));
        map.UpdatePatchData(c.x0, c.y0, c.width, c.height);
        fresh.UpdatePatchData(0, 0, fresh.GetWidth(), fresh.GetHeight());
        for (int level = 0; level <= map.GetLevels(); ++level)
        {
            const int step = 1 << level, side = 1 << (map.GetLevels() - level);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                {
                    // The test is inclusive at both ends. For the column at 129, level 0 patch 7
                    // counts as reached because 112 + 17 = 129, although its last sample is 128,
                    // and patch 8 because it starts at 128; patch 6 ends its reach at 113 and must
                    // keep its old values.
                    const bool reaches = 16 * x * step <= c.x0 + c.width && 16 * x * step + 17 * step >= c.x0 && 16 * y * step <= c.y0 + c.height &&
                                         16 * y * step + 17 * step >= c.y0;
                    const size_t index = size_t(map.GetPatchIndex(x, y, level));
                    const float error = reaches ? fresh.GetPrecomputedError()[index] : oldErrors[index];
                    ASSERT_EQ(FloatBits(map.GetPrecomputedError()[index]), FloatBits(error)) << c.name << ": patch " << x << "," << y << " of level " << level;
                    for (size_t k = 2 * index; k <= 2 * index + 1; ++k)
                        ASSERT_EQ(map.GetMinMaxPatchHeights()[k], reaches ? fresh.GetMinMaxPatchHeights()[k] : oldRanges[k])
                            << c.name << ": range of patch " << x << "," << y << " of level " << level;
                }
        }
    }
}
