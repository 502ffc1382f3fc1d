#include <gtest/gtest.h>

#include <vector>

#include "Modules/TextCore/DistanceFieldWriters.h"
#include "Runtime/Concurrency/JobSystem.h"

using namespace TextCore;

namespace
{
// A 64 x 64 atlas filled with a marker, so that untouched pixels show.
struct TestAtlas
{
    std::vector<uint8_t> pixels = std::vector<uint8_t>(64 * 64, 0xAB);
    AtlasImage image{pixels.data(), 64, 64};
    uint8_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * 64 + size_t(x)]; }
    // The block of the rectangle and its border, top row first.
    std::vector<uint8_t> Block(const GlyphRect& rect, int32_t padding) const
    {
        std::vector<uint8_t> block;
        for (int32_t y = rect.y + rect.height - 1 + padding; y >= rect.y - padding; --y)
            for (int32_t x = rect.x - padding; x < rect.x + rect.width + padding; ++x)
                block.push_back(At(x, y));
        return block;
    }
};

// A square of full coverage in a bitmap of the size, rows top to bottom.
std::vector<uint8_t> SquareBitmap(int32_t size, int32_t first, int32_t last, uint8_t value)
{
    std::vector<uint8_t> bitmap(size_t(size) * size_t(size), 0);
    for (int32_t r = first; r <= last; ++r)
        for (int32_t c = first; c <= last; ++c)
            bitmap[size_t(r) * size_t(size) + size_t(c)] = value;
    return bitmap;
}
} // namespace

TEST(DistanceFieldWriters, AnEmptyBitmapGivesABlockOfZerosFromBothWriters)
{
    const std::vector<uint8_t> empty(8 * 8, 0);
    const GlyphRect rect{10, 20, 8, 8};
    TestAtlas upsampled;
    WriteUpsampledDistanceField(upsampled.image, rect, 3, empty.data(), 8, 8, 1);
    EXPECT_EQ(std::vector<uint8_t>(14 * 14, 0), upsampled.Block(rect, 3));
    TestAtlas antialiased;
    WriteAntialiasedDistanceField(antialiased.image, rect, 3, empty.data(), 8, 8);
    EXPECT_EQ(std::vector<uint8_t>(14 * 14, 0), antialiased.Block(rect, 3));
    // Nothing outside the block.
    EXPECT_EQ(0xAB, upsampled.At(6, 20));
    EXPECT_EQ(0xAB, antialiased.At(10, 31));
}

TEST(DistanceFieldWriters, TheUpsampledFieldSpreadsOverPaddingPlusOnePixels)
{
    // One on pixel in the middle of a 5 x 5 glyph, s = 1, p = 4: g = 25.5.
    std::vector<uint8_t> dot(25, 0);
    dot[12] = 1;
    const GlyphRect rect{20, 20, 5, 5};
    TestAtlas atlas;
    WriteUpsampledDistanceField(atlas.image, rect, 4, dot.data(), 5, 5, 1);
    // Row 2 of the glyph is atlas row 20 + 5 - 1 - 2 = 22; its column 2 is atlas column 22.
    struct Case
    {
        int32_t x, y;
        uint8_t value;
    };
    for (const Case& c : {Case{22, 22, 153}, Case{24, 22, 77}, Case{20, 22, 77}, Case{22, 24, 77}, Case{23, 22, 102}, Case{27, 22, 0}, Case{16, 22, 0}})
        EXPECT_EQ(c.value, atlas.At(c.x, c.y)) << c.x << ", " << c.y;

    // With no padding the search still reaches one pixel beyond: the neighbour of the dot
    // sees it and the dot sees its off neighbour.
    TestAtlas unpadded;
    WriteUpsampledDistanceField(unpadded.image, rect, 0, dot.data(), 5, 5, 1);
    EXPECT_EQ(255, unpadded.At(22, 22));
    EXPECT_EQ(0, unpadded.At(23, 22));
    EXPECT_EQ(0xAB, unpadded.At(19, 22));
}

TEST(DistanceFieldWriters, TheUpsampledFieldReadsEachOutputPixelFromItsSourceCell)
{
    // s = 8: a 16 x 16 source of one 8 x 8 on quadrant (top left) gives a 2 x 2 glyph.
    std::vector<uint8_t> source(16 * 16, 0);
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t c = 0; c < 8; ++c)
            source[size_t(r) * 16 + size_t(c)] = 1;
    const GlyphRect rect{30, 30, 2, 2};
    TestAtlas atlas;
    WriteUpsampledDistanceField(atlas.image, rect, 1, source.data(), 16, 16, 8);
    EXPECT_GT(atlas.At(30, 31), 127);  // top-left output pixel, inside
    EXPECT_LT(atlas.At(31, 30), 128);  // bottom-right, outside
    EXPECT_LT(atlas.At(31, 31), 128);
    EXPECT_LT(atlas.At(30, 30), 128);
}

TEST(DistanceFieldWriters, TheAntialiasedFieldIsHighInsideMidOnTheOutlineAndSaturatesBeyond)
{
    // A 12 x 12 glyph with a covered 6 x 6 square in rows and columns 3 .. 8, p = 2.
    const std::vector<uint8_t> square = SquareBitmap(12, 3, 8, 255);
    const GlyphRect rect{20, 20, 12, 12};
    for (bool jobs : {false, true})
    {
        if (jobs)
        {
            SetJobWorkerCountOverride(2);
            InitJobSystem();
        }
        TestAtlas atlas;
        WriteAntialiasedDistanceField(atlas.image, rect, 2, square.data(), 12, 12);
        if (jobs)
        {
            ShutdownJobSystem();
            CleanupJobSystem();
            SetJobWorkerCountOverride(-1);
        }
        // Glyph row r is atlas row 31 - r, column c atlas column 20 + c.
        const auto at = [&](int32_t r, int32_t c) { return int32_t(atlas.At(20 + c, 31 - r)); };
        EXPECT_GT(at(5, 5), 128) << jobs;   // inside
        EXPECT_GT(at(5, 5), at(3, 5));      // deeper inside is higher
        EXPECT_LT(at(5, 1), 127);           // outside
        EXPECT_EQ(0, at(5, -2)) << jobs;    // p + 1 and more outside: saturated
        EXPECT_EQ(0, at(0, 0));
        // An anti-aliased outline: a half-covered column sits near 127.5.
        std::vector<uint8_t> half = square;
        for (int32_t r = 3; r <= 8; ++r)
            half[size_t(r) * 12 + 9] = 128;
        TestAtlas edge;
        WriteAntialiasedDistanceField(edge.image, rect, 2, half.data(), 12, 12);
        const int32_t outline = edge.At(20 + 9, 31 - 5);
        EXPECT_NEAR(127.5, outline, 8.0) << jobs;
        // A fully covered glyph saturates at 255 in its middle with p = 0.
        const std::vector<uint8_t> full(size_t(12 * 12), 255);
        TestAtlas filled;
        WriteAntialiasedDistanceField(filled.image, rect, 0, full.data(), 12, 12);
        EXPECT_EQ(255, filled.At(26, 26)) << jobs;
    }
}

TEST(DistanceFieldWriters, PixelsOutsideTheAtlasAreNotWritten)
{
    const std::vector<uint8_t> square = SquareBitmap(8, 0, 7, 255);
    TestAtlas atlas;
    // A rectangle hanging over the atlas's corner, and one far outside.
    WriteAntialiasedDistanceField(atlas.image, GlyphRect{60, 60, 8, 8}, 2, square.data(), 8, 8);
    WriteUpsampledDistanceField(atlas.image, GlyphRect{-100, 5000, 8, 8}, 2, square.data(), 8, 8, 1);
    EXPECT_EQ(0xAB, atlas.At(57, 57));
    EXPECT_NE(0xAB, atlas.At(63, 63));
}
