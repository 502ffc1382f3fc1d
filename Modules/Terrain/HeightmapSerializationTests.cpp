/*
 * Writes heightmap fields into a store, reads them back into a fresh heightmap and checks what the
 * reader keeps, converts, rebuilds or discards. One test stores a real heightmap; the others fill
 * a plain layout struct, so that version, array lengths and dimensions can be set apart from one
 * another. Both ways go through StoreFields and ReadStoredFields under the name "Heightmap", so
 * the struct's field names and order have to match what the reader expects.
 */
#include "Modules/Terrain/Public/Heightmap.h"

#include <gtest/gtest.h>

#include "Modules/Terrain/StoredFieldsTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

namespace
{
// The stored layout written straight from the format, independent of the heightmap's own
// writer, with any version and any (also inconsistent) sizes.
struct StoredHeightmapLayout
{
    // Tests that leave this at 3 get neither the transposition of versions 1 and 2 nor the table
    // rebuild of version 1, so whatever else happens to their data comes from the size checks.
    int version = 3;
    dynamic_array<int16_t> heights;
    dynamic_array<float> errors;
    dynamic_array<float> ranges;
    int32_t width = 0, height = 0;
    float thickness = 1.0f;
    int32_t levels = 0;
    Vector3f scale = Vector3f(1, 1, 1);

    template<typename Fields>
    void TransferFields(Fields& fields)
    {
        // The version goes first because the reader's treatment of the arrays depends on it. Align
        // follows the 16-bit samples because an odd count ends off a four-byte boundary: 33 × 33 =
        // 1089 samples take 2178 bytes.
        fields.Version(version);
        fields.Array("m_Heights", heights, [&](int16_t& sample) { fields.Basic("data", sample); });
        fields.Align();
        fields.Array("m_PrecomputedError", errors, [&](float& value) { fields.Basic("data", value); });
        fields.Array("m_MinMaxPatchHeights", ranges, [&](float& value) { fields.Basic("data", value); });
        fields.Basic("m_Width", width);
        fields.Basic("m_Height", height);
        fields.Basic("m_Thickness", thickness);
        fields.Basic("m_Levels", levels);
        fields.Value("m_Scale", scale);
    }
};

class HeightmapSerializationTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterBuiltinTypeConverters(); }
};
} // namespace

TEST_F(HeightmapSerializationTest, RoundTripKeepsHeightsTablesAndFields)
{
    Heightmap original(nullptr);
    // A side is 16·2^levels + 1, so 65 gives the 2 levels checked after loading.
    original.SetResolution(65);
    original.SetScale(Vector3f(2, 300, 4));
    original.SetThickness(3.0f);
    // The largest value is 64·37 + 64·11 = 3072, so the modulo never acts at this size. The
    // unequal factors make a swap of x and z visible.
    for (int z = 0; z < original.GetHeight(); ++z)
        for (int x = 0; x < original.GetWidth(); ++x)
            original.SetSample(x, z, int16_t((x * 37 + z * 11) % 5000));
    // Runs after the samples are set and before storing, so that the stored tables belong to these
    // heights.
    original.UpdatePatchData(0, 0, original.GetWidth(), original.GetHeight());
    StoredFields stored;
    StoreFields(original, "Heightmap", stored);

    Heightmap loaded(nullptr);
    ASSERT_TRUE(ReadStoredFields(stored, "Heightmap", loaded));
    EXPECT_EQ(loaded.GetWidth(), 65);
    EXPECT_EQ(loaded.GetLevels(), 2);
    EXPECT_FLOAT_EQ(loaded.GetThickness(), 3.0f);
    EXPECT_EQ(loaded.GetScale(), Vector3f(2, 300, 4));
    EXPECT_TRUE(std::equal(loaded.GetHeights().begin(), loaded.GetHeights().end(), original.GetHeights().begin()));
    EXPECT_TRUE(std::equal(loaded.GetPrecomputedError().begin(), loaded.GetPrecomputedError().end(), original.GetPrecomputedError().begin()));
}

TEST_F(HeightmapSerializationTest, OldVersionsAreTransposedAndRecomputed)
{
    // Version 2: x-major heights, tables kept as stored.
    StoredHeightmapLayout layout;
    layout.version = 2;
    layout.width = layout.height = 33;
    layout.levels = 1;
    layout.heights.resize_initialized(33 * 33, 0);
    // Index 174. Read as z-major it would be sample (9, 5), which is why that position is checked
    // for 0 below.
    layout.heights[5 * 33 + 9] = 1234; // (x 5, z 9) stored x-major
    // Level 1 has 4 fine patches and 1 coarse one, hence 5 errors and, with a minimum and a
    // maximum per patch, 10 ranges. The 0.25 is a marker that a rebuild would overwrite.
    layout.errors.resize_initialized(5, 0.25f);
    layout.ranges.resize_initialized(10, 0.0f);
    StoredFields v2;
    StoreFields(layout, "Heightmap", v2);
    Heightmap fromV2(nullptr);
    ASSERT_TRUE(ReadStoredFields(v2, "Heightmap", fromV2));
    EXPECT_EQ(fromV2.GetSample(5, 9), 1234);
    EXPECT_EQ(fromV2.GetSample(9, 5), 0);
    EXPECT_FLOAT_EQ(fromV2.GetPrecomputedError()[0], 0.25f);

    // Version 1: the same, and the tables are recomputed from the heights.
    layout.version = 1;
    StoredFields v1;
    StoreFields(layout, "Heightmap", v1);
    Heightmap fromV1(nullptr);
    ASSERT_TRUE(ReadStoredFields(v1, "Heightmap", fromV1));
    EXPECT_EQ(fromV1.GetSample(5, 9), 1234);
    // The stored marker 0.25 has given way to a computed value. Entry 1 of the ranges is the
    // maximum of the first patch, which holds the sample at (5, 9).
    EXPECT_FLOAT_EQ(fromV1.GetPrecomputedError()[0], 0.0f);
    EXPECT_FLOAT_EQ(fromV1.GetMinMaxPatchHeights()[1], 1234.0f / 32766.0f);
}

TEST_F(HeightmapSerializationTest, NonSquareVersionTwoDataIsTransposedThroughANewArray)
{
    StoredHeightmapLayout layout;
    layout.version = 2;
    layout.width = 3;
    layout.height = 2;
    // The 11 at x 1, z 1 is stored at 1·2 + 1 = 3 and must move to z·width + x = 4. Swapping pairs
    // across the diagonal works for a square grid but not for 3 × 2.
    layout.heights = {0, 1, 10, 11, 20, 21}; // element x·height + z = 10·x + z
    StoredFields stored;
    StoreFields(layout, "Heightmap", stored);
    Heightmap map(nullptr);
    LogCapture log;
    ASSERT_TRUE(ReadStoredFields(stored, "Heightmap", map));
    ASSERT_EQ(map.GetHeights().size(), 6u);
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(map.GetSample(x, z), 10 * x + z);
    EXPECT_TRUE(map.GetPrecomputedError().empty());
}

TEST_F(HeightmapSerializationTest, StoredSizesThatDisagreeLeaveAnEmptyHeightmap)
{
    struct Case
    {
        const char* what;
        int32_t width, height, levels;
        size_t samples;
    };
    // The first three cases break the match between dimensions and sample count. The last two
    // store the right 1089 samples, so the level count is their sole fault.
    const Case cases[] = {
        {"fewer samples than width × height", 33, 33, 1, 100},
        {"more samples than width × height", 3, 3, 1, 10},
        {"negative width", -33, 33, 1, 0},
        {"levels beyond the largest heightmap", 33, 33, 40, 33 * 33},
        {"negative levels", 33, 33, -1, 33 * 33},
    };
    for (const Case& c : cases)
    {
        StoredHeightmapLayout layout;
        layout.width = c.width;
        layout.height = c.height;
        layout.levels = c.levels;
        layout.heights.resize_initialized(c.samples, 7);
        // These are the right table lengths for level 1, so in the cases with that level the
        // tables are not what disagrees.
        layout.errors.resize_initialized(5, 0.0f);
        layout.ranges.resize_initialized(10, 0.0f);
        StoredFields stored;
        StoreFields(layout, "Heightmap", stored);
        Heightmap map(nullptr);
        LogCapture log;
        // Damaged contents do not fail the read: it still returns true, and the damage shows in
        // the empty heights and the log message.
        ASSERT_TRUE(ReadStoredFields(stored, "Heightmap", map)) << c.what;
        EXPECT_TRUE(map.GetHeights().empty()) << c.what;
        EXPECT_TRUE(log.Contains("Terrain heightmap data is damaged")) << c.what;
        // The consistency check then makes a whole grid of its (valid) levels.
        map.CheckConsistency();
        EXPECT_EQ(map.GetHeights().size(), size_t(map.GetWidth()) * size_t(map.GetHeight())) << c.what;
        EXPECT_FLOAT_EQ(map.GetPatchError(0, 0, map.GetLevels()), 0.0f) << c.what;
    }
}

TEST_F(HeightmapSerializationTest, TablesOfTheWrongSizeAreRecomputed)
{
    StoredHeightmapLayout layout;
    layout.width = layout.height = 33;
    layout.levels = 1;
    layout.heights.resize_initialized(33 * 33, 0);
    // The position lies on the diagonal, so the result does not depend on the order of x and z.
    layout.heights[20 * 33 + 20] = 999;
    // The ranges stay empty, so both tables have the wrong length while the heights are valid and
    // must survive.
    layout.errors.resize_initialized(2, 0.5f); // 5 expected
    StoredFields stored;
    StoreFields(layout, "Heightmap", stored);
    Heightmap map(nullptr);
    ASSERT_TRUE(ReadStoredFields(stored, "Heightmap", map));
    ASSERT_EQ(map.GetPrecomputedError().size(), 5u);
    ASSERT_EQ(map.GetMinMaxPatchHeights().size(), 10u);
    // Entry 9 is the maximum of the fifth patch, index 4; each patch takes two entries, minimum
    // first.
    EXPECT_FLOAT_EQ(map.GetMinMaxPatchHeights()[2 * 4 + 1], 999.0f / 32766.0f);
}
