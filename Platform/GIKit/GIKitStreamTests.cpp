#include "Platform/GIKit/GIKitStream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(GIKitStream, HasBytesAheadChecksLengthsAgainstTheStreamAndKeepsThePosition)
{
    const std::vector<uint8_t> bytes(10, 7);
    struct Case
    {
        uint64_t position;
        uint64_t length;
        bool ahead;
        bool okAfter;
    };
    const Case cases[] = {
        {0, 0, true, true}, {0, 10, true, true}, {0, 11, false, false}, {4, 6, true, true}, {4, 7, false, false}, {10, 0, true, true},
        {10, 1, false, false}, {0, uint64_t(1) << 40, false, false},
        // A length that runs past the largest position is refused before any read.
        {2, UINT64_MAX, false, true},
    };
    for (const Case& c : cases)
    {
        Geo::GeoMemoryStream stream(bytes.data(), bytes.size());
        stream.Seek(c.position);
        EXPECT_EQ(Geo::HasBytesAhead(stream, c.length), c.ahead) << c.position << " + " << c.length;
        // Bytes that are there leave the stream where it was and ok; missing ones leave it not ok.
        EXPECT_EQ(stream.IsOk(), c.okAfter) << c.position << " + " << c.length;
        if (c.ahead)
        {
            EXPECT_EQ(stream.Tell(), c.position);
        }
    }
}

TEST(GIKitStream, ReadRemainderTakesEverythingUpToItsLimit)
{
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
    Geo::GeoMemoryStream stream(bytes.data(), bytes.size());
    stream.Seek(1);
    std::vector<uint8_t> rest;
    EXPECT_TRUE(stream.ReadRemainder(rest, 100));
    EXPECT_EQ(rest, (std::vector<uint8_t>{2, 3, 4, 5}));

    Geo::GeoMemoryStream limited(bytes.data(), bytes.size());
    std::vector<uint8_t> part;
    EXPECT_FALSE(limited.ReadRemainder(part, 3));
    EXPECT_EQ(part, (std::vector<uint8_t>{1, 2, 3}));

    // Memory streams refuse writes; element counts that overflow are refused too.
    uint8_t byte = 0;
    Geo::GeoMemoryStream writable(bytes.data(), bytes.size());
    EXPECT_EQ(writable.Write(&byte, 1, 1), 0u);
    EXPECT_FALSE(writable.IsOk());
    Geo::GeoMemoryStream overflow(bytes.data(), bytes.size());
    EXPECT_EQ(overflow.Read(&byte, SIZE_MAX, 2), 0u);
    EXPECT_FALSE(overflow.IsOk());
}
