/*
 * Checks the offsets, alignment and final pointers of blocks built by ContiguousArraysAllocator,
 * and the limits of CompareApproximately. The layout tests register local pointers or fields of a
 * header, allocate, compare the rewritten pointers with the expected places in the block, and
 * release the block with the label it was allocated under.
 */
#include "Runtime/SerializedValues/ContiguousArraysAllocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
struct alignas(8) Header
{
    // Subtracting the pointer sizes keeps the header at 216 bytes with either 4-byte or 8-byte
    // pointers.
    char payload[216 - 3 * sizeof(void*)];
    uint64_t* first;
    float* second;
    int32_t* third;
};
static_assert(sizeof(Header) == 216, "the header of the layout below");

TEST(ContiguousArraysAllocator, ArraysFollowEachOtherAtTheirOwnAlignment)
{
    const size_t n = 5;
    Header* header = nullptr;
    ContiguousArraysAllocator layout;
    layout.AddArray(reinterpret_cast<size_t>(&header), -1, sizeof(Header), 1, 8);
    // The slot is now an offset inside entry 0, the header, because that field has no address
    // until the block exists.
    layout.AddArray(offsetof(Header, first), 0, 8, n, 8);
    layout.AddArray(offsetof(Header, second), 0, 16, n, 4);
    layout.AddArray(offsetof(Header, third), 0, 4, n, 4);

    // With n = 5 the arrays start at 0, 216, 256 and 336, and the total is 336 + 20 = 356. No
    // padding appears, as each end already suits the next alignment.
    const size_t offsets[] = {0, 216, 216 + 8 * n, 216 + 24 * n};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(layout.GetEntry(i).offset, offsets[i]) << i;
    EXPECT_EQ(layout.GetAlignment(), 8u);
    EXPECT_EQ(layout.GetTotalSize(), 216 + 28 * n);

    char* block = static_cast<char*>(layout.AllocateAndRelocate(kMemTempAlloc));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 8, 0u);
    ASSERT_EQ(reinterpret_cast<char*>(header), block);
    EXPECT_EQ(reinterpret_cast<char*>(header->first), block + offsets[1]);
    EXPECT_EQ(reinterpret_cast<char*>(header->second), block + offsets[2]);
    EXPECT_EQ(reinterpret_cast<char*>(header->third), block + offsets[3]);
    // One call releases the header and its three arrays, since they share the block.
    FreeLabeled(block, kMemTempAlloc);
}

TEST(ContiguousArraysAllocator, AligningTheTotalTo64RaisesTheBlockAlignment)
{
    ContiguousArraysAllocator layout;
    char* bytes = nullptr;
    double* after = nullptr;
    layout.AddArray(&bytes, 100, 4);
    // Rounds 100 up to 128, so the next array starts there.
    layout.AlignTotalTo64();
    EXPECT_EQ(layout.GetTotalSize(), 128u);
    EXPECT_EQ(layout.GetAlignment(), 64u);
    layout.AddArray(&after, 0);
    // An empty array still gets a pointer into the block at its aligned offset.
    char* block = static_cast<char*>(layout.AllocateAndRelocate(kMemTempAlloc));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_EQ(bytes, block);
    EXPECT_EQ(reinterpret_cast<char*>(after), block + 128);
    FreeLabeled(block, kMemTempAlloc);
}

TEST(ContiguousArraysAllocator, ACopySizeCarriesTheOldContentsOver)
{
    const int32_t source[3] = {7, 8, 9};
    // The cast only fits the slot's type; the source is read during the copy, and afterwards
    // values points into the block.
    int32_t* values = const_cast<int32_t*>(source);
    ContiguousArraysAllocator layout;
    layout.AddArray(reinterpret_cast<size_t>(&values), -1, sizeof(int32_t), 3, 4, sizeof(source));
    void* block = layout.AllocateAndRelocate(kMemTempAlloc);
    ASSERT_EQ(static_cast<void*>(values), block);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[2], 9);
    FreeLabeled(block, kMemTempAlloc);
}

TEST(CompareApproximately, FourFloatsCompareComponentWise)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float epsilon = 1e-6f;
    struct Case
    {
        float a[4];
        float b[4];
        bool equal;
    };
    // A difference equal to epsilon passes and twice epsilon fails. NaN fails even when both sides
    // hold it.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 1e-6f}, true},
        {{0, 0, 0, 0}, {0, 0, 0, 2e-6f}, false},
        {{1, 2, 3, 4}, {1, 2, 3, 4}, true},
        {{0, 0, 0, 0}, {0, nan, 0, 0}, false},
        {{nan, 0, 0, 0}, {nan, 0, 0, 0}, false},
        {{0, 0, 0, 0}, {-1e-6f, 0, 0, 0}, true},
    };
    for (const Case& test : cases)
        EXPECT_EQ(CompareApproximately(test.a, test.b, epsilon), test.equal) << test.a[0] << " " << test.b[1] << " " << test.b[3];
}
} // namespace
