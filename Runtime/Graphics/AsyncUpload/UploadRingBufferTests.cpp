#include "Runtime/Graphics/AsyncUpload/UploadRingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct Header
{
    uint16_t marker;
    uint8_t freed;
    uint8_t wrapped;
    int32_t totalSize;
};
Header HeaderOf(const uint8_t* payload)
{
    Header header;
    std::memcpy(&header, payload - UploadRingBuffer::kHeaderSize, sizeof(header));
    return header;
}
} // namespace

TEST(UploadRingBufferTest, BlocksCarryTheirHeaderAndAnEmptyBufferTakesWhatFits)
{
    const struct { uint64_t capacity; uint64_t request; bool fits; int32_t totalSize; } cases[] = {
        {64, 56, true, 64},   // exactly the capacity with its header
        {64, 57, false, 0},   // rounded up to 60, plus 8
        {64, 5, true, 16},
        {62, 55, true, 64},   // the capacity is rounded up to a multiple of 4
        {64, 0, true, 8},
    };
    for (const auto& c : cases)
    {
        UploadRingBuffer ring(c.capacity, kMemTempAlloc);
        ASSERT_TRUE(ring.IsValid());
        uint8_t* payload = ring.Allocate(c.request);
        EXPECT_EQ(c.fits, payload != nullptr) << c.capacity << " " << c.request;
        if (payload == nullptr)
            continue;
        const Header header = HeaderOf(payload);
        EXPECT_EQ(0xABCD, header.marker);
        EXPECT_EQ(0, header.freed);
        EXPECT_EQ(0, header.wrapped);
        EXPECT_EQ(c.totalSize, header.totalSize);
        ring.Free(payload);
        EXPECT_EQ(1, HeaderOf(payload).freed);
        EXPECT_TRUE(ring.IsEmpty());
    }
}

// Blocks are handed out front to back, come back only oldest first, and a block that does
// not fit behind the newest starts again at the beginning once the oldest there is freed.
TEST(UploadRingBufferTest, RoomComesBackOldestFirstAndAllocationsWrapToTheStart)
{
    UploadRingBuffer ring(64, kMemTempAlloc);
    uint8_t* a = ring.Allocate(16); // [0, 24)
    uint8_t* b = ring.Allocate(16); // [24, 48)
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(a + 24, b);
    EXPECT_EQ(nullptr, ring.Allocate(16)); // 16 bytes left at the end, the start is held

    ring.Free(b); // the newer block: no room comes back while the older one is held
    EXPECT_FALSE(ring.IsEmpty());
    EXPECT_EQ(nullptr, ring.Allocate(16));

    ring.Free(a);
    EXPECT_TRUE(ring.IsEmpty());
    uint8_t* c = ring.Allocate(16); // an emptied buffer starts at its beginning
    uint8_t* d = ring.Allocate(16);
    ASSERT_EQ(a, c);
    ASSERT_EQ(b, d);
    ring.Free(c);
    uint8_t* e = ring.Allocate(16); // wraps into the room c left
    ASSERT_EQ(a, e);
    EXPECT_EQ(1, HeaderOf(d).wrapped);
    EXPECT_EQ(nullptr, ring.Allocate(1)); // [24, 48) is d's, [48, 64) lies behind the head's wrap

    ring.Free(d); // reclaiming follows d's wrap back to e
    EXPECT_FALSE(ring.IsEmpty());
    uint8_t* f = ring.Allocate(32);
    EXPECT_EQ(e + 24, f);
    ring.Free(e);
    ring.Free(f);
    EXPECT_TRUE(ring.IsEmpty());
}

// Sizes a block header cannot hold are refused, also those whose rounding would wrap to
// a small block.
TEST(UploadRingBufferTest, SizesAboveWhatABlockHoldsAreRefused)
{
    UploadRingBuffer ring(64, kMemTempAlloc);
    ASSERT_TRUE(ring.IsValid());
    for (uint64_t size : {UploadRingBuffer::kMaxPayload + 1, uint64_t(INT32_MAX), uint64_t(UINT32_MAX), UINT64_MAX - 4, UINT64_MAX - 1, UINT64_MAX})
        EXPECT_EQ(nullptr, ring.Allocate(size)) << size;
    EXPECT_TRUE(ring.IsEmpty());
    EXPECT_EQ(uint64_t(INT32_MAX) - 3, UploadRingBuffer::BlockSize(UploadRingBuffer::kMaxPayload));
    EXPECT_NE(nullptr, ring.Allocate(56));
}
