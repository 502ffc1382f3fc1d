/*
 * Builds small blobs and checks the offsets stored in them, with repeated pointees kept and with
 * equal ones shared. Both tests run the same push, write and pop sequence through one helper, then
 * read the pointer slots straight from the output bytes.
 */
#include "Runtime/Serialization/BlobWriteTransfer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
int64_t OffsetAt(const dynamic_array<uint8_t>& blob, uint64_t slot)
{
    int64_t value;
    std::memcpy(&value, blob.data() + slot, 8);
    return value;
}

// A root of two pointers, each to a 4-byte pointee holding the given value.
void WriteTwoPointees(BlobWriteTransfer& transfer, uint32_t first, uint32_t second)
{
    transfer.PushBlock(16, 8);
    for (uint32_t value : {first, second})
    {
        // The record ties two calls together: WriteOffset gets it before the pointee is pushed,
        // and ShareDuplicate gets it once the pointee's block is popped.
        BlobOffsetRecord record;
        transfer.WriteOffset(true, record, 4);
        EXPECT_TRUE(transfer.IsPushPending());
        transfer.PushBlock(4, 4);
        transfer.WriteBytes(&value, 4);
        transfer.PopBlock();
        transfer.ShareDuplicate(record, 4);
    }
    transfer.PopBlock();
}
} // namespace

TEST(BlobWriteTransfer, OffsetsPointFromTheirSlotToThePointee)
{
    dynamic_array<uint8_t> blob;
    BlobWriteTransfer transfer(blob, 0, -2);
    EXPECT_TRUE(transfer.HasWideOffsets());
    WriteTwoPointees(transfer, 7, 7);
    ASSERT_EQ(24u, blob.size());
    EXPECT_EQ(16, OffsetAt(blob, 0));
    // The root takes bytes 0 to 15 and the first pointee 16 to 19, so the second starts at 20 and
    // its slot at 8 holds 12.
    EXPECT_EQ(20 - 8, OffsetAt(blob, 8));

    BlobOffsetRecord none;
    dynamic_array<uint8_t> empty;
    BlobWriteTransfer other(empty, 0, 9);
    EXPECT_FALSE(other.HasWideOffsets());
    other.PushBlock(4, 4);
    other.WriteOffset(false, none, 4);
    EXPECT_EQ(0xfffffu, none.target);
    EXPECT_FALSE(other.IsPushPending());
}

TEST(BlobWriteTransfer, DeduplicationSharesIdenticalPointees)
{
    dynamic_array<uint8_t> blob;
    BlobWriteTransfer transfer(blob, 0, -2);
    transfer.SetDeduplicate(true);
    WriteTwoPointees(transfer, 7, 7);
    ASSERT_EQ(20u, blob.size()); // one copy of the pointee
    EXPECT_EQ(16, OffsetAt(blob, 0));
    // The second slot refers back to the copy at 16, so it holds 8.
    EXPECT_EQ(16 - 8, OffsetAt(blob, 8));

    dynamic_array<uint8_t> distinct;
    BlobWriteTransfer second(distinct, 0, -2);
    second.SetDeduplicate(true);
    WriteTwoPointees(second, 7, 8);
    EXPECT_EQ(24u, distinct.size());
}
