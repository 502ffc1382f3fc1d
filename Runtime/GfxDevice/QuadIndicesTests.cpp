/*
 * Checks the quad-to-triangle index conversion for indexed and unindexed quads, including
 * leftovers and offsets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/QuadIndices.h"

TEST(QuadIndices, EachQuadBecomesTwoTrianglesOfItsOwnWinding)
{
    const uint16_t quads[10] = {10, 11, 12, 13, 20, 21, 22, 23, 30, 31};
    std::vector<uint32_t> triangles(12, 0xFFFFFFFFu);
    // The trailing partial quad is dropped; the offset moves every index.
    EXPECT_EQ(ConvertQuadIndicesToTriangles(quads, 10, triangles.data(), 65536), 12u);
    // Index 10 becomes 10 + 65536 = 65546, which needs the 32-bit destination although the source
    // is 16-bit.
    EXPECT_EQ(triangles, (std::vector<uint32_t>{65546, 65547, 65548, 65546, 65548, 65549, 65556, 65557, 65558, 65556, 65558, 65559}));
    EXPECT_EQ(QuadTriangleIndexCount(10), 12u);
    EXPECT_EQ(QuadTriangleIndexCount(3), 0u);

    std::vector<uint16_t> list(12, 0xFFFF);
    // Eleven vertices hold two whole quads, starting at 5 and 9; the last three vertices are
    // dropped.
    EXPECT_EQ(MakeQuadListTriangleIndices(5, 11, list.data()), 12u);
    EXPECT_EQ(list, (std::vector<uint16_t>{5, 6, 7, 5, 7, 8, 9, 10, 11, 9, 11, 12}));
}
