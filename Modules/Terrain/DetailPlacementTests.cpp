/*
 * Checks the dither matrix, the generator, the per-cell counts and the vertex limit of the detail
 * placement functions against values worked out by hand. The planning tests also capture the log,
 * to check that a layer cut at the limit warns and that one which fits stays silent.
 */
#include "Modules/Terrain/Public/DetailPlacement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// Compared with the logged message in full, so it has to match the text in PlanDetailLayer
// character for character.
const char kVertexLimitWarning[] = "The combined number of detail object vertices in one single patch is exceeding the limit (65536). "
                                   "Try decreasing detail density or detail resolution per patch.";
}

TEST(DetailPlacement, DitherMatrixIsTheOrderedPermutationOfSixtyFourLevels)
{
    // Column 5 is binary 101: bit 0 gives 2 << 4 = 32 and bit 2 gives 2 << 0 = 2, so 34. Row 3
    // gives (3 << 4) + (3 << 2) = 60.
    const int firstRow[8] = {0, 32, 8, 40, 2, 34, 10, 42};
    const int firstColumn[8] = {0, 48, 12, 60, 3, 51, 15, 63};
    std::set<int> seen;
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(DetailDitherValue(i, 0), firstRow[i]) << i;
        EXPECT_EQ(DetailDitherValue(0, i), firstColumn[i]) << i;
        for (int j = 0; j < 8; ++j)
            seen.insert(DetailDitherValue(i, j));
    }
    // 64 distinct values, none negative and none above 63, mean that each level from 0 to 63
    // occurs exactly once.
    EXPECT_EQ(seen.size(), 64u);
    EXPECT_EQ(*seen.rbegin(), 63);
    // The offset repeats every 8 cells and stays below 1.
    EXPECT_FLOAT_EQ(DetailDitherOffset(0, 0), 0.5f / 64.0f);
    EXPECT_FLOAT_EQ(DetailDitherOffset(9, 16), DetailDitherOffset(1, 0));
    EXPECT_FLOAT_EQ(DetailDitherOffset(0, 3), 60.5f / 64.0f);
}

TEST(DetailPlacement, GeneratorSeedsFromOneWordAndSteps)
{
    DetailPlacementRandom random;
    random.Seed(0);
    EXPECT_EQ(random.x, 0u);
    EXPECT_EQ(random.y, 1u);
    EXPECT_EQ(random.z, 1812433254u);
    // The product fits in 64 bits; narrowing it afterwards keeps the low 32 bits, which is what
    // the wrapping 32-bit arithmetic in Seed produces.
    const uint32_t w = uint32_t(uint64_t(1812433253u) * 1812433254u + 1u);
    EXPECT_EQ(random.w, w);
    // With x = 0 the first step is w ^ (w >> 19).
    EXPECT_EQ(random.Next(), w ^ (w >> 19));
    // One step moves the words down, so x now holds the former y.
    EXPECT_EQ(random.x, 1u);

    DetailPlacementRandom a, b;
    a.Seed(DetailCellSeed(2, 3, 4, 8, 1, 5, 6));
    b.Seed(11260); // (3 + 4·2)·1013 + (1·64 + 6·8 + 5)
    for (int i = 0; i < 100; ++i)
    {
        const float value = a.NextFloat();
        EXPECT_EQ(value, b.NextFloat());
        EXPECT_GE(value, 0.0f);
        EXPECT_LT(value, 1.0f);
    }
}

TEST(DetailPlacement, CellCountsFollowDensityAndDither)
{
    const int samples = 8;
    const std::vector<uint8_t> ones(samples * samples, 1);
    struct Case
    {
        float density;
        uint32_t objects;
        int minimumDither; // a cell has an object exactly when its D is at least this
    };
    // At density 0.5 a count of 1 gives 0.5 + (D + 0.5)/64, which reaches 1 from D = 32 on, half
    // of the cells. Densities 2 and -1 are clamped to 1 and 0, and NaN counts as 0.
    const Case cases[] = {
        {1.0f, 64, 0}, {0.5f, 32, 32}, {0.0f, 0, 64}, {2.0f, 64, 0}, {-1.0f, 0, 64}, {NAN, 0, 64},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        DetailLayerPlan plan;
        PlanDetailLayer(ones.data(), samples, c.density, 4, 0, plan);
        EXPECT_EQ(plan.objects, c.objects) << c.density;
        EXPECT_FALSE(plan.cut);
        for (int row = 0; row < samples; ++row)
            for (int column = 0; column < samples; ++column)
                EXPECT_EQ(plan.objectsPerCell[row * samples + column], DetailDitherValue(column, row) >= c.minimumDither ? 1 : 0)
                    << c.density << " " << column << "," << row;
        EXPECT_EQ(log.Records().size(), 0u);
    }
    // A cell of 3 at density 0.5 gets 1 or 2 objects depending on its dither.
    const std::vector<uint8_t> threes(samples * samples, 3);
    DetailLayerPlan plan;
    PlanDetailLayer(threes.data(), samples, 0.5f, 4, 0, plan);
    EXPECT_EQ(plan.objectsPerCell[0], 1); // 1.5 + 0.5/64
    EXPECT_EQ(plan.objectsPerCell[1], 2); // 1.5 + 32.5/64
}

TEST(DetailPlacement, LayersAreCutAtTheVertexLimitWithOneWarning)
{
    const int samples = 16;
    const std::vector<uint8_t> counts(samples * samples, 1); // 256 objects wanted
    LogCapture log;
    DetailLayerPlan first;
    PlanDetailLayer(counts.data(), samples, 1.0f, 300, 0, first, 42);
    EXPECT_EQ(first.wanted, 256u);
    EXPECT_EQ(first.objects, 218u); // 65536 ÷ 300
    EXPECT_TRUE(first.cut);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].message, kVertexLimitWarning);
    EXPECT_EQ(log.Records()[0].type, kLogTypeWarning);
    EXPECT_EQ(log.Records()[0].instanceID, 42);
    // The cells are filled in order, so the first 218 cells keep their object.
    uint32_t sum = 0;
    for (int index = 0; index < samples * samples; ++index)
    {
        EXPECT_EQ(first.objectsPerCell[index], index < 218 ? 1 : 0) << index;
        sum += first.objectsPerCell[index];
    }
    EXPECT_EQ(sum, first.objects);

    // A later layer only gets the room left: 65536 − 65400 = 136 vertices.
    DetailLayerPlan second;
    // 136 / 40 leaves room for 3 objects, or 120 vertices, for a total of 65520. This layer is cut
    // too and logs the second warning.
    PlanDetailLayer(counts.data(), samples, 1.0f, 40, first.objects * 300, second);
    EXPECT_EQ(second.objects, 3u);
    EXPECT_LE(first.objects * 300 + second.objects * 40, kDetailPatchVertexLimit);
    EXPECT_EQ(log.Records().size(), 2u);

    // A full patch, an exact fit and an empty prototype.
    DetailLayerPlan full, exact, empty;
    // No room is left, so all 256 wanted objects are dropped and the third warning is logged.
    PlanDetailLayer(counts.data(), samples, 1.0f, 4, kDetailPatchVertexLimit, full);
    EXPECT_EQ(full.objects, 0u);
    EXPECT_TRUE(full.cut);
    PlanDetailLayer(counts.data(), samples, 1.0f, 256, 0, exact); // 256 × 256 = 65536
    EXPECT_EQ(exact.objects, 256u);
    EXPECT_FALSE(exact.cut);
    // Zero vertices returns before the division by vertexCount, with nothing wanted and so no
    // warning.
    PlanDetailLayer(counts.data(), samples, 1.0f, 0, 0, empty);
    EXPECT_EQ(empty.objects, 0u);
    EXPECT_EQ(log.Records().size(), 3u);
}
