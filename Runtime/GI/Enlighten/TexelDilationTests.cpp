#include "Runtime/GI/Enlighten/TexelDilation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"

namespace
{
// A 7x7 8-bit image with one covered texel in the middle.
std::vector<uint8_t> OneTexelImage(int32_t size, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> image(size_t(size) * size_t(size) * 4, 0);
    uint8_t* centre = image.data() + (size_t(size / 2) * size_t(size) + size_t(size / 2)) * 4;
    centre[0] = r, centre[1] = g, centre[2] = b, centre[3] = 255;
    return image;
}

// Covered texels as a picture, one row a line: '#' covered, '.' empty.
std::string Coverage(const std::vector<uint8_t>& image, int32_t size)
{
    std::string picture;
    for (int32_t y = 0; y < size; ++y)
    {
        for (int32_t x = 0; x < size; ++x)
            picture += image[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] != 0 ? '#' : '.';
        picture += '\n';
    }
    return picture;
}

template<typename Channel, typename Pass>
void RunPasses(std::vector<Channel>& image, int32_t width, int32_t height, int passes, const int32_t* chartMap, Pass pass)
{
    std::vector<Channel> other(image.size(), 0);
    Channel* source = image.data();
    Channel* target = other.data();
    for (int i = 0; i < passes; ++i)
        pass(source, target, width, height, width, chartMap);
    image.assign(source, source + image.size());
}
}

TEST(TexelDilation, ACoveredTexelSpreadsOneRingPerPassAndStaysUnchanged)
{
    for (int passes : {1, 2})
    {
        std::vector<uint8_t> image = OneTexelImage(7, 255, 0, 255);
        RunPasses(image, 7, 7, passes, nullptr, &DilateTexels8);
        const char* expected = passes == 1 ? ".......\n.......\n..###..\n..###..\n..###..\n.......\n.......\n"
                                           : ".......\n.#####.\n.#####.\n.#####.\n.#####.\n.#####.\n.......\n";
        EXPECT_EQ(Coverage(image, 7), expected) << passes;
        // Every filled texel carries the one source colour, alpha full.
        for (size_t i = 0; i < image.size(); i += 4)
        {
            if (image[i + 3] != 0)
            {
                EXPECT_EQ(std::vector<uint8_t>(image.begin() + i, image.begin() + i + 4), (std::vector<uint8_t>{255, 0, 255, 255})) << i;
            }
        }
    }

    // Corners and edges reach only texels inside the image.
    std::vector<uint8_t> corner(4 * 4 * 4, 0);
    corner[3] = 128;
    corner[0] = 200;
    RunPasses(corner, 4, 4, 1, nullptr, &DilateTexels8);
    EXPECT_EQ(Coverage(corner, 4), "##..\n##..\n....\n....\n");
    EXPECT_NEAR(corner[(4 + 1) * 4 + 3], 128, 1);
    EXPECT_NEAR(corner[(4 + 1) * 4 + 0], 200, 1);

    std::vector<uint8_t> empty(6 * 6 * 4, 0);
    RunPasses(empty, 6, 6, 3, nullptr, &DilateTexels8);
    EXPECT_EQ(empty, std::vector<uint8_t>(6 * 6 * 4, 0));
}

TEST(TexelDilation, AChartMapKeepsChartsApart)
{
    // Column 0 is covered, chart 1. Of the empty texels only (1, 1) is of chart 1 and next
    // to the column; (2, 1) is of chart 1 too but touches no covered texel of it; the rest
    // are chart 2, whose covered neighbours are none.
    std::vector<uint8_t> image(3 * 3 * 4, 0);
    const std::vector<int32_t> charts = {1, 2, 2, 1, 1, 1, 1, 2, 2};
    for (int y = 0; y < 3; ++y)
        image[size_t(y) * 12 + 3] = 255;
    std::vector<uint8_t> withoutCharts = image;
    RunPasses(image, 3, 3, 1, charts.data(), &DilateTexels8);
    EXPECT_EQ(Coverage(image, 3), "#..\n##.\n#..\n");
    RunPasses(withoutCharts, 3, 3, 1, nullptr, &DilateTexels8);
    EXPECT_EQ(Coverage(withoutCharts, 3), "##.\n##.\n##.\n");
}

TEST(TexelDilation, HalfMeansBelowOneKeepTheirFraction)
{
    // One covered half texel (0.25, 0.5, 0.75, alpha 0.5) in a 3x3 image.
    std::vector<uint16_t> image(3 * 3 * 4, 0);
    uint16_t* centre = image.data() + 4 * 4;
    centre[0] = Geo::GeoFloatToHalf(0.25f), centre[1] = Geo::GeoFloatToHalf(0.5f), centre[2] = Geo::GeoFloatToHalf(0.75f);
    centre[3] = Geo::GeoFloatToHalf(0.5f);
    RunPasses(image, 3, 3, 1, nullptr, &DilateTexelsHalf);
    for (size_t texel = 0; texel < 9; ++texel)
    {
        EXPECT_EQ(Geo::GeoHalfToFloat(image[texel * 4 + 0]), 0.25f) << texel;
        EXPECT_EQ(Geo::GeoHalfToFloat(image[texel * 4 + 2]), 0.75f) << texel;
        EXPECT_EQ(Geo::GeoHalfToFloat(image[texel * 4 + 3]), 0.5f) << texel;
    }

    // An emission image cleared with alpha 1 is all covered: dilation copies it.
    std::vector<uint16_t> lit(4 * 4 * 4, Geo::GeoFloatToHalf(1.0f));
    lit[5] = Geo::GeoFloatToHalf(3.0f);
    std::vector<uint16_t> copy = lit;
    RunPasses(lit, 4, 4, 2, nullptr, &DilateTexelsHalf);
    EXPECT_EQ(lit, copy);
}

TEST(TexelDilation, DownsamplingAveragesBlocksAndTheSwizzleRotatesBytes)
{
    std::vector<uint8_t> image(4 * 4 * 4, 0);
    const uint8_t block[4] = {1, 2, 2, 2};  // the top-left 2x2 block's first channel
    const size_t at[4] = {0, 1, 4, 5};
    for (int i = 0; i < 4; ++i)
        image[at[i] * 4] = block[i];
    image[15 * 4 + 1] = 200;
    Downsample8(image.data(), 4, 4, 4);
    EXPECT_EQ(image[0], 1);                   // (1 + 2 + 2 + 2) >> 2
    EXPECT_EQ(image[3 * 4 + 1], 50);          // output texel (1, 1)

    std::vector<uint16_t> halves(2 * 2 * 4, 0);
    for (size_t i = 0; i < 4; ++i)
        halves[i * 4] = Geo::GeoFloatToHalf(float(i));
    DownsampleHalf(halves.data(), 2, 2, 2);
    EXPECT_EQ(Geo::GeoHalfToFloat(halves[0]), 1.5f);

    uint8_t pixels[8] = {0x11, 0x22, 0x33, 0x44, 1, 2, 3, 4};
    SwizzleARGBToRGBA(pixels, 2, 1);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8), (std::vector<uint8_t>{0x22, 0x33, 0x44, 0x11, 2, 3, 4, 1}));
}

TEST(TexelDilation, PostProcessingDilatesThenHalves)
{
    // 4x4 albedo, one covered texel at (1, 1): one pass covers the top-left 3x3 block, the
    // halving then averages each 2x2 block.
    std::vector<uint8_t> image(4 * 4 * 4, 0);
    uint8_t* texel = image.data() + 5 * 4;
    texel[0] = 255, texel[1] = 0, texel[2] = 255, texel[3] = 255;
    std::vector<uint8_t> result(2 * 2 * 4, 0xee);
    PostProcessAlbedo(image.data(), 4, 4, 1, 1, result.data(), nullptr);
    // Blocks with four, two and one covered texels of the four.
    EXPECT_EQ(std::vector<uint8_t>(result.begin(), result.begin() + 4), (std::vector<uint8_t>{255, 0, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(result.begin() + 4, result.begin() + 8), (std::vector<uint8_t>{127, 0, 127, 127}));
    EXPECT_EQ(std::vector<uint8_t>(result.begin() + 12, result.end()), (std::vector<uint8_t>{63, 0, 63, 63}));

    std::vector<uint16_t> emission(4 * 4 * 4, 0);
    for (size_t i = 0; i < 16; ++i)
        emission[i * 4 + 3] = Geo::GeoFloatToHalf(1.0f), emission[i * 4] = Geo::GeoFloatToHalf(0.5f);
    std::vector<uint16_t> halved(4 * 4, 0);
    PostProcessEmission(emission.data(), 4, 4, 1, 2, halved.data(), nullptr);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Geo::GeoHalfToFloat(halved[i * 4]), 0.5f) << i;
}
