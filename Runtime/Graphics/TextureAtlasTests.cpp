/*
 * Checks how textures are packed into one atlas, first as pure arithmetic and then with real
 * pixels. The plain tests describe textures by size, format and mip flag, pass them to
 * LayoutTextureAtlas and read placements, format and order from the AtlasLayout; one of them
 * drives AtlasTree directly. The fixture tests go through BuildTextureAtlas with live textures and
 * check the normalised rectangles, the pixels and what a failure leaves untouched. The last test
 * pins whole layouts to recorded digests, so a change in placement or order shows even when the
 * result is still a valid packing.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/Graphics/TextureAtlas.h"
#include "Runtime/Graphics/TextureTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
AtlasSource Source(int width, int height, TextureFormat format = kTexFormatRGBA32, bool mips = false)
{
    AtlasSource source;
    source.width = width;
    source.height = height;
    source.format = format;
    source.hasMips = mips;
    return source;
}

class TextureAtlasTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        // Set after the base set-up, so the tests start from this limit whatever the base does to
        // the caps. One test below raises it further for itself.
        GetGraphicsCaps().maxTextureSize = 16384;
    }
    Texture2D* MakeTexture(int width, int height, TextureFormat format, uint32_t flags = 0)
    {
        Texture2D* texture = Make<Texture2D>();
        texture->ResetToDefaults();
        // ASSERT macros need a function that returns void, so this is an EXPECT: a failed set-up
        // is reported, but the texture is still returned and the test goes on.
        EXPECT_TRUE(texture->InitializeStorage(width, height, format, flags, 1, -1));
        return texture;
    }
    // A texture filled with one colour.
    Texture2D* MakeFilled(int width, int height, ColorRGBA32 color)
    {
        Texture2D* texture = MakeTexture(width, height, kTexFormatRGBA32);
        std::vector<ColorRGBA32> pixels(size_t(width) * height, color);
        texture->SetPixels32(0, pixels.data(), int(pixels.size()));
        return texture;
    }
};
}

TEST(TextureAtlasLayout, TwoSquaresShareAWideAtlas)
{
    const AtlasSource sources[2] = {Source(256, 256), Source(128, 128)};
    AtlasLayout layout;
    // Side by side the two need 384 pixels in width, and the expected atlas is 512 wide; the
    // taller of them sets the height of 256.
    ASSERT_TRUE(LayoutTextureAtlas(sources, 2, 2048, 0, layout));
    EXPECT_EQ(layout.width, 512);
    EXPECT_EQ(layout.height, 256);
    EXPECT_EQ(layout.placements[0], RectT<int>(0, 0, 256, 256));
    EXPECT_EQ(layout.placements[1], RectT<int>(256, 0, 128, 128));
    EXPECT_EQ(layout.format, kTexFormatRGBA32);
}

TEST(TextureAtlasLayout, CommonFormats)
{
    struct Case
    {
        TextureFormat first, second;
        bool firstMips, secondMips;
        TextureFormat expected;
    };
    // Pairs that differ appear in both orders where the result must not depend on order. Equal
    // formats are not always kept: mixed mip flags or an RGB24 pair give RGBA32. For the two 4444
    // formats the first one is expected to win.
    const Case cases[] = {
        {kTexFormatDXT1, kTexFormatDXT5, false, false, kTexFormatDXT5},
        {kTexFormatDXT5, kTexFormatDXT1, false, false, kTexFormatDXT5},
        {kTexFormatDXT1, kTexFormatDXT1, false, false, kTexFormatDXT1},
        {kTexFormatDXT1, kTexFormatRGBA32, false, false, kTexFormatRGBA32},
        {kTexFormatRGBA32, kTexFormatDXT1, false, false, kTexFormatRGBA32},
        {kTexFormatDXT1, kTexFormatDXT1, true, false, kTexFormatRGBA32}, // mixed mip maps
        {34, 47, false, false, 47},
        {34, 45, false, false, 45},
        {45, 47, false, false, 47},
        {kTexFormatARGB4444, kTexFormatRGBA4444, false, false, kTexFormatARGB4444},
        {kTexFormatRGB24, kTexFormatRGB24, false, false, kTexFormatRGBA32},
    };
    for (const Case& c : cases)
    {
        const AtlasSource sources[2] = {Source(64, 64, c.first, c.firstMips), Source(32, 32, c.second, c.secondMips)};
        AtlasLayout layout;
        ASSERT_TRUE(LayoutTextureAtlas(sources, 2, 2048, 0, layout));
        EXPECT_EQ(layout.format, c.expected) << c.first << " + " << c.second;
    }
}

TEST(TextureAtlasLayout, OversizedTexturesAreHalvedAndUncompressed)
{
    const AtlasSource sources[1] = {Source(3000, 600, kTexFormatDXT1)};
    AtlasLayout layout;
    ASSERT_TRUE(LayoutTextureAtlas(sources, 1, 1024, 0, layout));
    // The width goes 3000, 1500, 750, stopping at the first value within 1024. The height already
    // fits and stays at 600, so each axis is halved on its own.
    EXPECT_EQ(layout.placements[0].width, 750);
    EXPECT_EQ(layout.placements[0].height, 600);
    EXPECT_EQ(layout.format, kTexFormatRGBA32);
    EXPECT_LE(layout.width, 1024);
}

TEST(TextureAtlasLayout, CompressedPlacementsStartOnBlocks)
{
    std::vector<AtlasSource> sources;
    for (int i = 0; i < 12; ++i)
        sources.push_back(Source(12 + 4 * (i % 5), 8 + 4 * (i % 3), kTexFormatDXT5));
    AtlasLayout layout;
    // The sources are all multiples of four, 12 to 28 wide and 8 to 16 high, so only the padding
    // of 1 could push a neighbour off a block boundary.
    ASSERT_TRUE(LayoutTextureAtlas(sources.data(), int(sources.size()), 2048, 1, layout));
    EXPECT_EQ(layout.format, kTexFormatDXT5);
    for (const RectT<int>& p : layout.placements)
    {
        EXPECT_EQ(p.x % 4, 0);
        EXPECT_EQ(p.y % 4, 0);
    }
}

TEST(TextureAtlasLayout, PaddingIsDroppedAtTheFarEdgesWhenThatMakesItFit)
{
    // The second texture fits beside the first only without padding at the atlas's right
    // and top edges.
    const AtlasSource sources[2] = {Source(64, 128), Source(62, 128)};
    AtlasLayout layout;
    // 64 + 2 + 62 is exactly 128, while padding after the second texture as well would need 130.
    // The height is the same case: 128 fits, 130 does not.
    ASSERT_TRUE(LayoutTextureAtlas(sources, 2, 2048, 2, layout));
    EXPECT_EQ(layout.width, 128);
    EXPECT_EQ(layout.height, 128);
    EXPECT_EQ(layout.placements[0].x, 0);
    EXPECT_EQ(layout.placements[1].x, 66); // padding kept between the two
    EXPECT_EQ(layout.placements[1].x + layout.placements[1].width, layout.width);
}

TEST(TextureAtlasLayout, BlockRoundingThatLeavesNoRoomTakesTheWholeLeaf)
{
    // A 12-wide texture with padding 1 rounds its split up to 16, the whole leaf.
    AtlasTree tree;
    // 12 + 1 is 13, and the next multiple of four is 16, which leaves a strip of width zero beside
    // the texture.
    tree.Reset(16, 64);
    const AtlasNode* placed = tree.Insert(12, 8, true, 1, 1);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->x, 0);
    // Taking the full width must not use up the height: the second texture still has to find room
    // in the 64-high tree.
    EXPECT_NE(tree.Insert(12, 8, true, 1, 1), nullptr);
}

TEST(TextureAtlasLayout, PlacementsNeverOverlap)
{
    // Widths run from 10 to 99 and heights from 6 to 75. The multipliers 37 and 53 share no factor
    // with 90 and 70, so no width or height repeats within the 60 sources.
    std::vector<AtlasSource> sources;
    for (int i = 0; i < 60; ++i)
        sources.push_back(Source(10 + (i * 37) % 90, 6 + (i * 53) % 70));
    AtlasLayout layout;
    ASSERT_TRUE(LayoutTextureAtlas(sources.data(), int(sources.size()), 512, 1, layout));
    for (size_t a = 0; a < sources.size(); ++a)
    {
        const RectT<int>& p = layout.placements[a];
        EXPECT_LE(p.x + p.width, layout.width);
        EXPECT_LE(p.y + p.height, layout.height);
        // Starting at a + 1 tests each pair once and never compares a rectangle with itself.
        for (size_t b = a + 1; b < sources.size(); ++b)
        {
            const RectT<int>& q = layout.placements[b];
            // Two rectangles are apart when one ends at or before the start of the other on either
            // axis. Touching edges count as apart, so this does not check the padding.
            bool apart = p.x + p.width <= q.x || q.x + q.width <= p.x || p.y + p.height <= q.y || q.y + q.height <= p.y;
            EXPECT_TRUE(apart) << a << " and " << b;
        }
    }
}

TEST_F(TextureAtlasTest, RectanglesAndPixelsLandInTheirPlaces)
{
    Texture2D* red = MakeFilled(16, 16, ColorRGBA32(255, 0, 0, 255));
    Texture2D* blue = MakeFilled(8, 8, ColorRGBA32(0, 0, 255, 255));
    Texture2D* atlas = MakeTexture(4, 4, kTexFormatRGBA32);
    // A null entry and a repeated texture: the null must get an empty rectangle, and the second
    // red must reuse the first one's place rather than take more room.
    Texture2D* textures[4] = {red, nullptr, blue, red};
    Rectf rects[4];
    ASSERT_TRUE(BuildTextureAtlas(*atlas, 2048, 4, textures, rects, 0, true, false));
    EXPECT_EQ(atlas->GetDataWidth(), 32);
    EXPECT_EQ(atlas->GetDataHeight(), 16);
    EXPECT_EQ(rects[0], Rectf(0, 0, 0.5f, 1));
    EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
    // In a 32 by 16 atlas the blue square at x 16 gives 16/32, 0, 8/32 and 8/16.
    EXPECT_EQ(rects[2], Rectf(0.5f, 0, 0.25f, 0.5f));
    EXPECT_EQ(rects[3], rects[0]);

    std::vector<ColorRGBA32> pixels(32 * 16);
    ASSERT_TRUE(atlas->GetPixels32(0, pixels.data(), 32 * 16));
    // Indices are row * 32 + column: column 2, row 3 lies in red, column 17, row 1 in blue, which
    // covers columns 16 to 23 of rows 0 to 7, and column 28, row 12 in neither.
    EXPECT_EQ(pixels[3 * 32 + 2].r, 255);
    EXPECT_EQ(pixels[1 * 32 + 17].b, 255);
    EXPECT_EQ(pixels[12 * 32 + 28].a, 0); // unused space stays clear
}

TEST_F(TextureAtlasTest, AnAtlasThatCannotBeCreatedFailsWithoutWritingRectangles)
{
    // Two of the largest textures need an atlas wider than any texture may be.
    GetGraphicsCaps().maxTextureSize = 32768;
    Texture2D* first = MakeTexture(16384, 16384, kTexFormatDXT1, kTex2DCreateNoFill);
    Texture2D* second = MakeTexture(16384, 16384, kTexFormatDXT1, kTex2DCreateNoFill);
    Texture2D* atlas = MakeTexture(4, 4, kTexFormatRGBA32);
    Texture2D* textures[2] = {first, second};
    // Nines cannot come from a normalised rectangle, so any write to the array would show.
    Rectf rects[2] = {Rectf(9, 9, 9, 9), Rectf(9, 9, 9, 9)};
    LogCapture log;
    EXPECT_FALSE(BuildTextureAtlas(*atlas, 32768, 2, textures, rects, 0, true, false));
    EXPECT_EQ(log.Count("Unable to init atlas texture"), 1);
    EXPECT_EQ(rects[0], Rectf(9, 9, 9, 9));
    EXPECT_EQ(atlas->GetDataWidth(), 4);
}

TEST(TextureAtlasLayout, MixedSizesLandWhereTheyWereRecorded)
{
    // Sizes from a fixed generator; each layout reduced to one number over its size,
    // format, placements and order, as recorded from the layout's search before it learnt
    // to pass over subtrees where nothing fits.
    struct Case
    {
        uint32_t seed;
        int count, padding;
        TextureFormat format;
        int maximumSize;
        bool placed;
        uint64_t digest;
    };
    const Case cases[] = {
        {1, 106, 1, kTexFormatRGBA32, 2048, true, 0x1dbc5fa4cfe5abdfull},
        {2, 26, 1, kTexFormatDXT5, 1024, true, 0xfa4f526b73995d53ull},
        {3, 46, 3, kTexFormatRGBA32, 1024, true, 0x7b6fd44a781fbe21ull},
        {4, 86, 3, kTexFormatDXT5, 2048, true, 0xe30601fc48dfba5eull},
        {5, 106, 0, kTexFormatRGBA32, 2048, true, 0xd7f4164b9a6f87d0ull},
        {6, 200, 1, kTexFormatRGBA32, 2048, true, 0x559c597450819742ull},
        {7, 120, 2, kTexFormatDXT5, 2048, true, 0xd375251bcff1088full},
        {8, 300, 0, kTexFormatRGBA32, 4096, true, 0xaa97179c2c77c1a6ull},
    };
    for (const Case& c : cases)
    {
        uint32_t state = c.seed;
        auto next = [&] {
            // Unsigned arithmetic wraps by definition, so the sequence is the same on every
            // platform. The shift drops the weak low bits and leaves 24, so the int is never
            // negative and the remainders below stay in range.
            state = state * 1664525u + 1013904223u;
            return int(state >> 8);
        };
        // No two areas alike, so that no sort meets ties, whose order is left open.
        std::vector<AtlasSource> sources;
        std::set<int> areas;
        while (int(sources.size()) < c.count)
        {
            // Width and height are drawn in separate statements, which fixes the order of the two
            // calls; swapping them would change every recorded digest.
            const int width = 1 + next() % 160;
            const int height = 1 + next() % 160;
            // A repeated area is thrown away, but the generator has already moved on, so the loop
            // simply draws again until it has the wanted count.
            if (areas.insert(width * height).second)
                sources.push_back(Source(width, height, c.format));
        }
        AtlasLayout layout;
        const bool placed = LayoutTextureAtlas(sources.data(), c.count, c.maximumSize, c.padding, layout);
        // Nothing was shrunk, which could make areas alike.
        for (int i = 0; i < int(layout.placements.size()); ++i)
            ASSERT_EQ(layout.placements[size_t(i)].width * layout.placements[size_t(i)].height, sources[size_t(i)].width * sources[size_t(i)].height);
        uint64_t digest = 1469598103934665603ull;
        // Xor then multiply makes the digest depend on the order of the values as well as on the
        // values. Each int goes in as 32 unsigned bits, so nothing is sign-extended.
        auto mix = [&](int value) { digest = (digest ^ uint32_t(value)) * 1099511628211ull; };
        // The sequence of mix calls here and below is part of the recorded numbers: adding,
        // dropping or moving one invalidates the whole table.
        mix(layout.width), mix(layout.height), mix(layout.format);
        for (const RectT<int>& p : layout.placements)
            mix(p.x), mix(p.y), mix(p.width), mix(p.height);
        for (int index : layout.order)
            mix(index);
        EXPECT_EQ(placed, c.placed) << "seed " << c.seed;
        // On a mismatch the new digest is printed in hex, the form used in the table.
        EXPECT_EQ(digest, c.digest) << "seed " << c.seed << ": 0x" << std::hex << digest;
    }
}
