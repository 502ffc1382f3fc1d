/*
 * Checks the growth arithmetic in both modes and that a copy owns separate memory. Growth is
 * tested by calling Grow directly with a range, so no bytes need to be appended to reach a given
 * case.
 */
#include "Runtime/Utilities/GrowableByteBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
TEST(GrowableByteBuffer, GrowsByAtLeastTheMinimumAndDoublesInDoublingMode)
{
    // Each row gives the starting state, the range passed to Grow and the capacity expected. In
    // the second row the step 100 - 16 = 84 beats the minimum 8, so 16 + 84 = 100.
    struct
    {
        size_t capacity, minGrowth;
        int32_t mode;
        size_t from, to, expected;
    } const cases[] = {
        {16, 32, GrowableByteBuffer::kGrowLinear, 16, 20, 48},  // minimum step wins
        {16, 8, GrowableByteBuffer::kGrowLinear, 16, 100, 100}, // the asked step wins
        {16, 32, GrowableByteBuffer::kGrowDouble, 16, 20, 96},  // grown, then doubled
    };
    for (const auto& row : cases)
    {
        GrowableByteBuffer buffer(kMemTest, row.capacity, row.minGrowth, row.mode);
        buffer.Grow(row.from, row.to);
        EXPECT_EQ(buffer.GetCapacity(), row.expected);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetData()) % 64, 0u);
    }
}

TEST(GrowableByteBuffer, CopyHoldsItsOwnBytes)
{
    // Six bytes do not fit into four, so the Append below has to grow the buffer first.
    GrowableByteBuffer buffer(kMemTest, 4, 4, GrowableByteBuffer::kGrowLinear);
    buffer.Append("abcdef", 6);
    EXPECT_GE(buffer.GetCapacity(), 6u);
    GrowableByteBuffer copy(buffer);
    EXPECT_NE(copy.GetData(), buffer.GetData());
    EXPECT_EQ(copy.GetSize(), 6u);
    EXPECT_EQ(copy.GetCapacity(), buffer.GetCapacity());
    // Written after the copy was made; shared memory would show the X in both.
    buffer.GetData()[0] = 'X';
    EXPECT_EQ(std::memcmp(copy.GetData(), "abcdef", 6), 0);
}
} // namespace
