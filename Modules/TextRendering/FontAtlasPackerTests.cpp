/*
 * Checks the packer through its public calls, with expected positions and sizes worked out by
 * hand, and checks the glyph writing byte by byte. The packing tests call Reset first to get a
 * known tile side, then call Place repeatedly, so each expected position depends on the cells
 * before it. One test uses generated sizes instead and checks rules that must hold for any result.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/TextRendering/FontAtlasPacker.h"
#include "Runtime/Logging/LogCapture.h"

using namespace TextRendering;

namespace
{
TEST(FontAtlasPacker, TheAtlasGrowsBySmallerSideAndTheTileFollowsTheGlyphSize)
{
    FontAtlasPacker packer;
    struct Step
    {
        int32_t width;
        int32_t height;
        int32_t tileSide;
    } steps[] = {{256, 512, 64}, {512, 512, 64}, {512, 1024, 64}, {1024, 1024, 64}};
    EXPECT_EQ(256, packer.GetWidth());
    EXPECT_EQ(256, packer.GetHeight());
    for (const Step& step : steps)
    {
        // The first call already raises the tile side from 1 to 64; the later ones keep it, since
        // the old side is part of the maximum.
        packer.Grow(16);  // 4 x 16 = 64
        EXPECT_EQ(step.width, packer.GetWidth());
        EXPECT_EQ(step.height, packer.GetHeight());
        EXPECT_EQ(step.tileSide, packer.GetTileSide());
    }
    packer.Reset(20);  // 8 x 20 = 160: 256
    EXPECT_EQ(256, packer.GetTileSide());
    // The atlas becomes 1024 x 2048. Four times 1000 asks for a tile of 4096, which the width cuts
    // to 1024.
    packer.Grow(1000);
    EXPECT_EQ(1024, packer.GetTileSide()) << "never wider than the atlas";
}

TEST(FontAtlasPacker, APaddedGlyphTakesItsCellAndTheTextureRectLeavesOutTheSpacing)
{
    const AtlasCell cell = GlyphCellSize(10, 12, 1, 0);
    EXPECT_EQ(12, cell.width);
    EXPECT_EQ(14, cell.height);
    EXPECT_EQ(15, GlyphCellSize(10, 12, 1, 3).width);
    AtlasCell placed{16, 32, 15, 17};
    const Rectf uv = GlyphTextureRect(placed, 10, 12, 1, 256, 512);
    EXPECT_FLOAT_EQ(16.0f / 256, uv.x);
    // 46 is 32 + 12 + 2 x 1. The cell's own height of 17 includes the spacing of 3 and is not
    // used.
    EXPECT_FLOAT_EQ(46.0f / 512, uv.y);
    EXPECT_FLOAT_EQ(12.0f / 256, uv.width);
    EXPECT_FLOAT_EQ(-14.0f / 512, uv.height);
}

TEST(FontAtlasPacker, CellsFillACornerAtATimeAndSlideIntoGaps)
{
    FontAtlasPacker packer;
    // 8 x 2 = 16, so each row of the tile fits in a single occupancy word.
    packer.Reset(2);  // tile side 16
    ASSERT_EQ(16, packer.GetTileSide());
    struct Case
    {
        int32_t width, height;
        int32_t x, y;
    } cases[] = {
        {8, 4, 0, 0},   // corners now (8, 0) and (0, 4)
        {8, 8, 8, 0},   // at (8, 0); adds (8, 8)
        {4, 4, 0, 4},   // at (0, 4)
        {4, 8, 0, 8},   // the resume corner (8, 8) fits; the cell slides left to x 0
    };
    for (const Case& c : cases)
    {
        AtlasCell placed;
        ASSERT_TRUE(packer.Place(c.width, c.height, placed));
        EXPECT_EQ(c.x, placed.x) << c.width << "x" << c.height;
        EXPECT_EQ(c.y, placed.y) << c.width << "x" << c.height;
    }
}

TEST(FontAtlasPacker, AFullTileMovesToTheNextAndTheLastOneFails)
{
    FontAtlasPacker packer;
    packer.Reset(16);  // tile side 128: four tiles in 256 x 256
    std::vector<AtlasCell> placed;
    AtlasCell cell;
    // Each cell fills a whole tile, so every call after the first moves on one tile, and the fifth
    // finds none left.
    while (packer.Place(128, 128, cell))
        placed.push_back(cell);
    ASSERT_EQ(4u, placed.size());
    const int32_t expected[4][2] = {{0, 0}, {128, 0}, {0, 128}, {128, 128}};
    for (size_t n = 0; n < 4; ++n)
    {
        EXPECT_EQ(expected[n][0], placed[n].x) << n;
        EXPECT_EQ(expected[n][1], placed[n].y) << n;
    }
    EXPECT_FALSE(packer.Place(1, 1, cell));
    // A new packer has tile side 1, so a cell 300 wide fits none of its tiles.
    EXPECT_FALSE(FontAtlasPacker().Place(300, 1, cell));
}

// Many cells of mixed sizes, some wider than 64 pixels so the occupancy words are crossed:
// none overlaps another, and each, pushed up last, sits against the tile's top edge or the
// bottom of a cell above it.
TEST(FontAtlasPacker, ManyMixedCellsNeverOverlapAndEachIsPushedFlush)
{
    FontAtlasPacker packer;
    packer.Reset(32);  // tile side 256, the whole atlas
    std::vector<AtlasCell> cells;
    // The fixed seed gives the same sizes in each run. Widths come out from 3 to 72 and heights
    // from 3 to 22.
    uint32_t state = 12345;
    for (int n = 0; n < 300; ++n)
    {
        state = state * 1103515245u + 12345u;
        const int32_t width = 3 + int32_t((state >> 8) % 70);
        const int32_t height = 3 + int32_t((state >> 20) % 20);
        AtlasCell cell;
        if (!packer.Place(width, height, cell))
            break;
        cells.push_back(cell);
    }
    // Guards the checks below against passing merely because few cells were placed.
    ASSERT_GT(cells.size(), size_t(50));
    for (size_t a = 0; a < cells.size(); ++a)
    {
        const AtlasCell& c = cells[a];
        bool flushUp = c.y == 0;
        // Only earlier cells are compared: a cell was pushed against what was there when it was
        // placed, and each pair is still checked once.
        for (size_t b = 0; b < a; ++b)
        {
            const AtlasCell& o = cells[b];
            const bool rowsMeet = o.y < c.y + c.height && c.y < o.y + o.height;
            const bool columnsMeet = o.x < c.x + c.width && c.x < o.x + o.width;
            ASSERT_FALSE(rowsMeet && columnsMeet) << a << " overlaps " << b;
            flushUp = flushUp || (columnsMeet && o.y + o.height == c.y);
        }
        EXPECT_TRUE(flushUp) << a;
    }
}

// Written into a wider atlas, a glyph touches only its own cell, rotated or not.
TEST(FontAtlasPacker, AGlyphWrittenIntoTheAtlasKeepsToItsCell)
{
    const uint8_t wide[] = {'a', 'b', 'c', 0, 'd', 'e', 'f', 0};
    // The 9s are row padding, so a 9 in the result would show that the pitch was treated as the
    // width.
    const uint8_t tall[] = {1, 2, 9, 3, 4, 9, 5, 6, 9};
    struct Case
    {
        const uint8_t* pixels;
        int32_t width, rows, pitch;
        std::vector<uint8_t> expected;  // a 4 x 4 target, the glyph at (1, 1)
    } cases[] = {
        {wide, 3, 2, 4, {0, 0, 0, 0, 0, 'f', 'c', 0, 0, 'e', 'b', 0, 0, 'd', 'a', 0}},
        {tall, 2, 3, 3, {0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> target(16, 0);
        // 4 + 1 skips one target row and one column, which leaves a border of zeros that shows any
        // stray write.
        WriteStoredGlyph(c.pixels, c.width, c.rows, c.pitch, target.data() + 4 + 1, 4);
        EXPECT_EQ(c.expected, target) << c.width << "x" << c.rows;
    }
}

TEST(FontAtlasPacker, AWideGlyphIsStoredRotated)
{
    // Three columns, two rows: a b c / d e f.
    const uint8_t wide[] = {'a', 'b', 'c', 0, 'd', 'e', 'f', 0};
    const StoredGlyphBitmap stored = StoreGlyphBitmap(wide, 3, 2, 4);
    EXPECT_TRUE(stored.flipped);
    EXPECT_EQ(2, stored.width);
    EXPECT_EQ(3, stored.height);
    EXPECT_EQ((std::vector<uint8_t>{'f', 'c', 'e', 'b', 'd', 'a'}), stored.pixels);

    // Tall glyphs keep their rows, compacted to their width.
    const uint8_t tall[] = {1, 2, 9, 3, 4, 9, 5, 6, 9};
    // A pitch of 3 with a width of 2 leaves one padding byte in each source row, and the stored
    // rows must drop it.
    const StoredGlyphBitmap upright = StoreGlyphBitmap(tall, 2, 3, 3);
    EXPECT_FALSE(upright.flipped);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4, 5, 6}), upright.pixels);
}

TEST(FontAtlasPacker, AnAtlasPastTheLimitIsClampedAndReported)
{
    FontAtlasPacker packer;
    // Ten calls double each side five times: 256 x 32 = 8192.
    for (int n = 0; n < 10; ++n)
        packer.Grow(16);
    EXPECT_EQ(8192, packer.GetHeight());
    EXPECT_TRUE(packer.ClampTo(4096));
    EXPECT_EQ(4096, packer.GetWidth());
    EXPECT_EQ(4096, packer.GetHeight());
    // The atlas now equals the limit, which counts as fitting, so nothing changes.
    EXPECT_FALSE(packer.ClampTo(4096));
    LogCapture log;
    LogAtlasTooLarge("Body", 4096);
    EXPECT_EQ(1, log.Count("Failed to update dynamic font (Body) texture; all the needed characters do not fit onto a single texture (max size 4096). Try "
                           "using less text or a smaller font size."));
}
} // namespace
