/*
 * Checks the format lookups row by row: packed engine channels against vertex formats, then shader
 * data types against vertex format, attribute format and padded size. A 0 means no format, and
 * some rows lie just outside the accepted ranges.
 */
#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/MetalFormatTables.h"

namespace
{
// Format 5 with dimension 3 packs to 0xF3051003.
uint32_t Channel(uint32_t format, uint32_t dimension)
{
    // Stream and offset bytes carry values the mapping must ignore.
    return 0x03u | (0x10u << 8) | (format << 16) | (dimension << 24) | 0xF0000000u;
}
}

TEST(MetalFormatTablesTest, VertexChannels)
{
    struct Case
    {
        uint32_t format, dimension, expected;
    } cases[] = {
        {0, 1, 28}, {0, 4, 31}, {1, 1, 0}, {1, 2, 25}, {2, 1, 0}, {2, 2, 7}, {3, 4, 9}, {4, 2, 10}, {5, 3, 20}, {6, 4, 24},
        {7, 2, 1}, {8, 3, 5}, {9, 4, 15}, {10, 2, 16}, {11, 1, 36}, {12, 4, 35}, {13, 2, 0}, {0, 0, 0}, {0, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.format << "x" << c.dimension);
        EXPECT_EQ(MetalVertexFormatForChannel(Channel(c.format, c.dimension)), c.expected);
    }
}

TEST(MetalFormatTablesTest, ShaderDataTypes)
{
    struct Case
    {
        // Type 11 is a 3 by 3 float matrix: 4 * 3 * 3 = 36 bytes, rounded up to 64.
        uint32_t type, vertex, attribute, size;
    } cases[] = {
        {3, 28, 28, 4}, {5, 30, 30, 16}, {6, 31, 31, 16}, {15, 0, 0, 64}, {11, 0, 0, 64}, {7, 0, 0, 16},
        {16, 0, 53, 2}, {18, 26, 26, 8}, {28, 0, 0, 32}, {29, 32, 32, 4}, {36, 39, 39, 16}, {37, 0, 50, 2},
        {40, 0, 18, 8}, {41, 0, 49, 2}, {44, 15, 15, 8}, {45, 0, 46, 1}, {47, 0, 5, 4}, {49, 0, 45, 1},
        {52, 3, 3, 4}, {53, 0, 0, 1}, {55, 0, 0, 4}, {2, 0, 0, 0}, {57, 0, 0, 0}, {1000, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MetalVertexFormatForDataType(c.type), c.vertex);
        // Starts at a value no row expects, so a size left unwritten fails.
        uint32_t size = 99;
        EXPECT_EQ(MetalAttributeFormatAndSize(c.type, &size), c.attribute);
        EXPECT_EQ(size, c.size);
    }
}
