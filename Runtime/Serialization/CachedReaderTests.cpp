/*
 * Exercises the read and write cursors over memory providers, mostly with 256-byte blocks, since
 * the edge cases sit at block boundaries and range ends. Many tests place the cursor a few bytes
 * before such an edge, cross it, and compare the bytes, the position and the number of logged
 * messages. Lock counts are often checked after End or Complete, where a lock left behind would
 * show as a count other than zero. The writer tests also pin down how many blocks are kept for a
 * given length.
 */
#include "Runtime/Serialization/CachedReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CachedWriter.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/MemoryCacheWriter.h"

namespace
{
// Matches the text the reader builds for a provider whose path name is MemoryStream, so a change
// to either wording has to be made in both places.
const char* kCorrupted = "The file 'MemoryStream' is corrupted! Remove it and launch nuvro again!\n[Position out of bounds!]";

dynamic_array<uint8_t> Counting(size_t size)
{
    dynamic_array<uint8_t> data;
    // Gives 1, 8, 15 and so on, wrapping at 256. Neighbouring bytes always differ, so a copy
    // shifted by one byte does not compare equal.
    for (size_t i = 0; i < size; ++i)
        data.push_back(static_cast<uint8_t>(i * 7 + 1));
    return data;
}

// Counts direct reads so that a test can see which bytes bypassed the blocks.
class RecordingReader : public MemoryCacheReader
{
public:
    using MemoryCacheReader::MemoryCacheReader;
    void DirectRead(void* destination, uint64_t position, uint64_t size) override
    {
        // Recorded before forwarding, with the position and size exactly as the cursor asked for
        // them.
        directReads.push_back({position, size});
        MemoryCacheReader::DirectRead(destination, position, size);
    }
    std::vector<std::pair<uint64_t, uint64_t>> directReads;
};
} // namespace

TEST(BlockCacheReader, ValueStraddlingABlockBoundaryIsReadFromBothBlocks)
{
    const dynamic_array<uint8_t> data = Counting(600);
    MemoryCacheReader provider(data);
    BlockCacheReader reader;
    reader.Init(provider, 0, data.size());
    reader.SetPosition(255);
    uint32_t value = 0;
    // Takes byte 255 from block 0 and bytes 256 to 258 from block 1, which leaves the cursor at
    // 259.
    reader.Read<4>(&value);
    uint32_t expected;
    std::memcpy(&expected, data.data() + 255, 4);
    EXPECT_EQ(expected, value);
    EXPECT_EQ(259u, reader.GetPosition());
    uint32_t at = 0;
    // ReadAt moves the cursor as well: two bytes from block 1 and two from block 2 end at 514, the
    // position that End returns.
    reader.ReadAt<4>(&at, 510);
    std::memcpy(&expected, data.data() + 510, 4);
    EXPECT_EQ(expected, at);
    EXPECT_EQ(514u, reader.End());
    EXPECT_FALSE(reader.IsOutOfBounds());
    EXPECT_EQ(0, provider.GetLockCount());
}

TEST(BlockCacheReader, ReadsOutsideTheRangeLogZerosAndStayFailed)
{
    const dynamic_array<uint8_t> data = Counting(600);
    struct Case { uint64_t start, size, readAt; int messages; };
    // Reads past the clipped first block, past the file and before the range start.
    const Case cases[] = {
        {8, 16, 22, 1},  // past the range end inside the clipped first block
        {0, 600, 598, 2}, // past the file and past the range end
        {300, 50, 200, 1}, // before the range start
    };
    for (const Case& c : cases)
    {
        MemoryCacheReader provider(data);
        LogCapture capture;
        BlockCacheReader reader;
        reader.Init(provider, c.start, c.size);
        // Starts with all bits set, so a zero afterwards proves that the failed read wrote to its
        // destination.
        uint32_t value = 0xFFFFFFFF;
        reader.ReadAt<4>(&value, c.readAt);
        EXPECT_EQ(0u, value) << c.start;
        EXPECT_TRUE(reader.IsOutOfBounds());
        // The first read ends at 26, past the range end 24 but inside the file. The second ends at
        // 602, past both limits. The third starts at 200, below the range start 300, and fails
        // that test alone.
        EXPECT_EQ(c.messages, capture.Count(kCorrupted)) << c.start;
        // Once failed, reads that would fit still deliver zeros.
        reader.SetPosition(c.start);
        uint8_t byte = 0xFF;
        reader.Read<1>(&byte);
        // Longer than one block, so a bulk read that ignored the failure would have to copy bytes
        // from more than one block.
        uint8_t bulk[300];
        std::memset(bulk, 0xFF, sizeof bulk);
        reader.ReadBulk(bulk, sizeof bulk);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_EQ(0u, bulk[0]);
        EXPECT_EQ(0u, bulk[299]);
        reader.End();
    }
}

TEST(BlockCacheReader, EachFailingTestLogsOnce)
{
    // Past the file and past the range end at once: two messages from one call.
    const dynamic_array<uint8_t> data = Counting(16);
    MemoryCacheReader provider(data);
    LogCapture capture;
    BlockCacheReader reader;
    reader.Init(provider, 0, 16);
    // Position 14 passes by itself, because a move is checked with size 0. Only the read of four
    // bytes, ending at 18, crosses the limit of 16.
    reader.SetPosition(14);
    uint32_t value = 1;
    reader.Read<4>(&value);
    EXPECT_EQ(0u, value);
    EXPECT_EQ(2, capture.Count(kCorrupted));
}

TEST(BlockCacheReader, ReadPastRangeEndInALaterBlockIsCaughtOnlyWhenItCrossesTheBlock)
{
    // Only the first block is clipped: inside a later block the inline path still
    // reads past the range end, a block crossing catches it.
    const dynamic_array<uint8_t> data = Counting(1024);
    MemoryCacheReader provider(data);
    BlockCacheReader reader;
    reader.Init(provider, 0, 300);
    // Block 1 covers 256 to 511 and replaces the clipped block 0, so its end says nothing about
    // the range end at 300.
    reader.SetPosition(296);
    uint32_t value = 0;
    reader.Read<4>(&value);
    // Goes from 300 to 304 inline, without any test against the range.
    reader.Read<4>(&value);
    EXPECT_FALSE(reader.IsOutOfBounds());
    LogCapture capture;
    // The move itself is tested, and 510 lies past 300, so the reader fails here. The cursor stays
    // at 304 with no bytes left in its block, and the read below delivers zeros.
    reader.SetPosition(510);
    reader.Read<4>(&value);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(0u, value);
    reader.End();
}

TEST(BlockCacheReader, BulkReadCopiesHeadThenWholeBlocksDirectlyThenTail)
{
    const dynamic_array<uint8_t> data = Counting(2048);
    RecordingReader provider(data);
    BlockCacheReader reader;
    reader.Init(provider, 0, data.size());
    reader.SetPosition(256 - 5);
    // Starting at 251, these 778 bytes split into 5 up to the block end, 768 in three whole blocks
    // and 5 from block 4.
    std::vector<uint8_t> out(3 * 256 + 10);
    reader.ReadBulk(out.data(), out.size());
    // Only the whole blocks may bypass the cursor; a second entry would mean that the head or tail
    // had been read directly too.
    ASSERT_EQ(1u, provider.directReads.size());
    EXPECT_EQ(256u, provider.directReads[0].first);
    EXPECT_EQ(3u * 256u, provider.directReads[0].second);
    EXPECT_EQ(0, std::memcmp(out.data(), data.data() + 251, out.size()));
    EXPECT_EQ(251u + out.size(), reader.GetPosition());
    // Shows that the cursor is usable after the bulk read and goes on at 251 + 778 = 1029.
    uint8_t next = 0;
    reader.Read<1>(&next);
    EXPECT_EQ(data[251 + out.size()], next);
    reader.End();
    EXPECT_EQ(0, provider.GetLockCount());
}

TEST(BlockCacheReader, AlignSkipAndBlockBeyondData)
{
    const dynamic_array<uint8_t> data = Counting(512);
    MemoryCacheReader provider(data);
    BlockCacheReader reader;
    reader.Init(provider, 0, data.size());
    reader.Skip(8);
    // Position 8 is a multiple of four already, so nothing moves; after one more byte, 9 is
    // rounded up to 12.
    reader.Align();
    EXPECT_EQ(8u, reader.GetPosition());
    reader.Skip(1);
    reader.Align();
    EXPECT_EQ(12u, reader.GetPosition());
    // Moves from 12 to 255, the last byte of block 0, so that the rounding has to reach the block
    // end.
    reader.Skip(243);
    reader.Align();
    EXPECT_EQ(256u, reader.GetPosition()); // lands exactly on the block end
    uint8_t byte = 0;
    reader.Read<1>(&byte);
    EXPECT_EQ(data[256], byte);
    // From 257 this would reach 557 in a 512-byte array, so the skip takes the checked path and
    // fails.
    reader.Skip(300);
    EXPECT_TRUE(reader.IsOutOfBounds());
    reader.End();

    // Non-null start values make sure that the null seen below was written by the lock. The 512
    // bytes fill blocks 0 and 1, so block 2 holds nothing.
    uint8_t* begin = reinterpret_cast<uint8_t*>(1);
    uint8_t* end = begin;
    provider.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(nullptr, begin);
    provider.UnlockCacheBlock(2);
}

TEST(MemoryCacheWriter, ValueFillingTheBlockMovesToTheNextAndCompleteTrims)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter provider(bytes);
    BlockCacheWriter writer;
    writer.Init(provider);
    std::vector<uint8_t> head(252, 0xAB);
    writer.WriteBulk(head.data(), head.size());
    const uint32_t filler = 0x04030201;
    writer.Write<4>(&filler); // exactly fills block 0
    // The writer moves on as soon as a block is full, not at the next write, so the array has
    // already grown to two whole blocks.
    EXPECT_EQ(512u, bytes.size());
    const uint8_t one = 9;
    writer.Write<1>(&one);
    writer.Align();
    // The first call pads 257 to 260; the second finds a multiple of four and must add nothing.
    writer.Align();
    EXPECT_EQ(260u, writer.GetPosition());
    std::vector<uint8_t> tail(40, 0xCD);
    writer.WriteBulk(tail.data(), tail.size());
    EXPECT_TRUE(writer.Complete());
    // 260 bytes and the tail of 40 make 300; completing cuts off the unused rest of the second
    // block.
    ASSERT_EQ(300u, bytes.size());
    EXPECT_EQ(0, provider.GetLockCount());
    // The value is stored low byte first, so 0x01 comes at 252 and 0x04 at 255, the last byte of
    // block 0.
    EXPECT_EQ(0x01, bytes[252]);
    EXPECT_EQ(0x04, bytes[255]);
    EXPECT_EQ(9, bytes[256]);
    EXPECT_EQ(0, bytes[257]);
    EXPECT_EQ(0, bytes[259]);
    EXPECT_EQ(0xCD, bytes[299]);
}

TEST(MemoryCacheWriter, AlignWritesZerosUpToTheNextMultipleOfFourInAndAcrossBlocks)
{
    // Heads ending inside block 0, just before its end and exactly at it.
    for (size_t length : {0u, 1u, 2u, 3u, 250u, 252u, 253u, 254u, 255u, 256u})
    {
        dynamic_array<uint8_t> bytes;
        MemoryCacheWriter provider(bytes);
        BlockCacheWriter writer;
        writer.Init(provider);
        // A first pass fills the array with 0xEE, so that padding which merely skipped bytes in
        // the second pass could show up as something other than zero.
        const std::vector<uint8_t> stale(300, 0xEE);
        writer.WriteBulk(stale.data(), stale.size());
        ASSERT_TRUE(writer.Complete());
        writer.Init(provider);
        const std::vector<uint8_t> head(length, 0xAB);
        writer.WriteBulk(head.data(), head.size());
        writer.Align();
        // Rounds 250 up to 252 and 253 up to 256, while 252 and 256 stay as they are.
        const size_t aligned = (length + 3) & ~size_t(3);
        EXPECT_EQ(aligned, writer.GetPosition()) << length;
        const uint8_t marker = 7;
        // One byte after the padding shows where writing goes on. After a head of 253 bytes the
        // padding fills block 0 and this byte opens block 1.
        writer.Write<1>(&marker);
        ASSERT_TRUE(writer.Complete());
        ASSERT_EQ(aligned + 1, bytes.size()) << length;
        for (size_t i = length; i < aligned; ++i)
            EXPECT_EQ(0, bytes[i]) << "padding byte " << i << " after " << length;
        EXPECT_EQ(7, bytes[aligned]) << length;
        EXPECT_EQ(0, provider.GetLockCount());
    }
}

TEST(BlockMemoryCacheWriter, KeepsBlocksForTheLengthAndReadsBack)
{
    struct Case { size_t length; size_t blocks; };
    // The count is length / 256 + 1, so 700 bytes need three blocks, and an exact multiple such as
    // 512 keeps an extra block for the position at its end.
    const Case cases[] = {{0, 1}, {100, 1}, {256, 2}, {512, 3}, {700, 3}};
    for (const Case& c : cases)
    {
        BlockMemoryCacheWriter provider(kMemTempAlloc);
        BlockCacheWriter writer;
        writer.Init(provider);
        const dynamic_array<uint8_t> data = Counting(c.length);
        writer.WriteBulk(data.data(), data.size());
        ASSERT_TRUE(writer.Complete());
        EXPECT_EQ(c.blocks, provider.GetBlockCount()) << c.length;
        EXPECT_EQ(c.length, provider.GetSize());

        MemoryCacherReadBlocks blocks(provider.GetBlocks(), static_cast<int64_t>(c.length), 256);
        BlockCacheReader reader;
        reader.Init(blocks, 0, c.length);
        // The extra byte gives the vector storage even when the length is 0.
        std::vector<uint8_t> out(c.length + 1, 0xEE);
        reader.ReadBulk(out.data(), c.length);
        if (c.length != 0)
        {
            EXPECT_EQ(0, std::memcmp(out.data(), data.data(), c.length));
        }
        // The reader may stand exactly at the end without failing, also where the length is a
        // multiple of the block size.
        EXPECT_EQ(c.length, reader.End());
        EXPECT_FALSE(reader.IsOutOfBounds());
    }
}

TEST(BlockMemoryCacheWriter, CompletingGrowsOrCutsTheBlockList)
{
    struct Case { uint64_t length; size_t blocks; };
    // Follows the same rule as after writing: 255 bytes give one block, 256 give two, and 2560
    // give eleven.
    const Case cases[] = {{0, 1}, {255, 1}, {256, 2}, {511, 2}, {512, 3}, {2560, 11}};
    for (const Case& c : cases)
    {
        // Nothing written: completing alone must provide the blocks a reader of that length needs.
        BlockMemoryCacheWriter provider(kMemTempAlloc);
        ASSERT_TRUE(provider.CompleteWriting(c.length));
        EXPECT_EQ(c.blocks, provider.GetBlockCount()) << c.length;
        EXPECT_EQ(c.length, provider.GetSize());
        // Each entry in the list needs its own memory, since a count alone would also be met by
        // null entries.
        for (size_t i = 0; i < provider.GetBlockCount(); ++i)
            EXPECT_NE(nullptr, provider.GetBlocks()[i]) << c.length << " block " << i;
    }
}

TEST(BlockMemoryCacheWriter, LockingCreatesEveryBlockUpToTheIndexAndNeverShrinks)
{
    BlockMemoryCacheWriter provider(kMemTempAlloc);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // Block indices start at 0, so locking index 5 in an empty provider creates six blocks.
    provider.LockCacheBlock(5, &begin, &end);
    EXPECT_EQ(6u, provider.GetBlockCount());
    EXPECT_EQ(provider.GetBlocks()[5], begin);
    EXPECT_EQ(256, end - begin);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(begin) % 16);
    provider.UnlockCacheBlock(5);
    // Going back to a lower index must hand out the existing block and keep the later ones.
    provider.LockCacheBlock(2, &begin, &end);
    EXPECT_EQ(6u, provider.GetBlockCount());
    EXPECT_EQ(provider.GetBlocks()[2], begin);
    provider.UnlockCacheBlock(2);
    EXPECT_EQ(0, provider.GetLockCount());
}

TEST(BlockMemoryCacheWriter, BlockListCapacityDoublesWhenGrown)
{
    BlockMemoryCacheWriter provider(kMemTempAlloc);
    EXPECT_EQ(256u, provider.GetBlockCapacity());
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    // Index 256 needs a 257th entry, one more than the initial capacity, which makes the list
    // double to 512.
    provider.LockCacheBlock(256, &begin, &end);
    provider.UnlockCacheBlock(256);
    EXPECT_EQ(257u, provider.GetBlockCount());
    EXPECT_EQ(512u, provider.GetBlockCapacity());
    // Growing past twice the capacity at once takes exactly what is asked.
    ASSERT_TRUE(provider.CompleteWriting(uint64_t(1200) * 256));
    // 1200 full blocks plus the one at the end make 1201, more than twice 512, so doubling would
    // not be enough and the capacity becomes the count.
    EXPECT_EQ(1201u, provider.GetBlockCount());
    EXPECT_EQ(1201u, provider.GetBlockCapacity());
}

TEST(BlockMemoryCacheWriter, RewritingFromTheStartReusesTheFirstBlocks)
{
    BlockMemoryCacheWriter provider(kMemTempAlloc);
    {
        // The inner scope ends the first writer before a second one starts on the same provider.
        BlockCacheWriter writer;
        writer.Init(provider);
        const dynamic_array<uint8_t> first = Counting(600);
        writer.WriteBulk(first.data(), first.size());
        ASSERT_TRUE(writer.Complete());
    }
    ASSERT_EQ(3u, provider.GetBlockCount());
    // Remembered so that the check below can tell a reused block from a new one with equal
    // contents.
    uint8_t* const firstBlock = provider.GetBlocks()[0];

    BlockCacheWriter writer;
    writer.Init(provider);
    std::vector<uint8_t> second(100, 0x5A);
    writer.WriteBulk(second.data(), second.size());
    ASSERT_TRUE(writer.Complete());
    // Completing at 100 bytes drops the two blocks left over from the 600-byte run.
    ASSERT_EQ(1u, provider.GetBlockCount());
    EXPECT_EQ(firstBlock, provider.GetBlocks()[0]);
    EXPECT_EQ(100u, provider.GetSize());
    EXPECT_EQ(0, std::memcmp(provider.GetBlocks()[0], second.data(), second.size()));
    EXPECT_EQ(0, provider.GetLockCount());
}

TEST(BlockMemoryCacheWriter, PathAddressAndNegativeBlockIndex)
{
    LogCapture capture;
    BlockMemoryCacheWriter provider(kMemTempAlloc);
    EXPECT_EQ(core::string("MemoryStream"), provider.GetPathName());
    EXPECT_EQ(256u, provider.GetCacheSize());
    EXPECT_EQ(nullptr, provider.GetAddressOfMemory());
    EXPECT_TRUE(capture.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));

    // Points both at an existing object first, so that null afterwards can only come from the
    // refused lock.
    uint8_t* begin = reinterpret_cast<uint8_t*>(&provider);
    uint8_t* end = begin;
    provider.LockCacheBlock(-1, &begin, &end);
    EXPECT_EQ(nullptr, begin);
    EXPECT_EQ(nullptr, end);
    EXPECT_EQ(0u, provider.GetBlockCount());
    // A refused lock is not counted, so this test makes no matching unlock call.
    EXPECT_EQ(0, provider.GetLockCount());
    EXPECT_TRUE(capture.Contains("BlockMemoryCacheWriter cannot lock block -1"));
}

TEST(ReadFileCache, CopiesAcrossBlocksAndZeroFillsPastTheEnd)
{
    const dynamic_array<uint8_t> data = Counting(600);
    MemoryCacheReader provider(data);
    uint8_t out[400];
    // Covers 100 to 499, so the copy takes 156 bytes from block 0 and 244 from block 1.
    EXPECT_TRUE(ReadFileCache(provider, out, 100, 400));
    EXPECT_EQ(0, std::memcmp(out, data.data() + 100, 400));
    // Overwrites the first result, so that neither old bytes nor untouched ones can pass for the
    // expected zeros.
    std::memset(out, 0xFF, sizeof out);
    // Only 100 of the 200 bytes exist. They are still delivered although the result is false.
    EXPECT_FALSE(ReadFileCache(provider, out, 500, 200));
    EXPECT_EQ(0, std::memcmp(out, data.data() + 500, 100));
    // This byte stands for position 650, past the end at 600.
    EXPECT_EQ(0, out[150]);
    EXPECT_EQ(0, provider.GetLockCount());
}

TEST(CacheProviders, AddressOfMemory)
{
    LogCapture capture;
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter writer(bytes);
    // The writer uses the base class answer, an error and null, while the reader below can give
    // the address of its array.
    EXPECT_EQ(nullptr, writer.GetAddressOfMemory());
    EXPECT_TRUE(capture.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
    const dynamic_array<uint8_t> data = Counting(4);
    MemoryCacheReader reader(data);
    EXPECT_EQ(data.data(), reader.GetAddressOfMemory());
}

TEST(MemoryCacheReader, BlocksOfAnySizeReadTheSameValuesAndStopAtTheEnd)
{
    const dynamic_array<uint8_t> data = Counting(601);
    // A block size of 0 is taken as 1; the larger sizes hold the whole array in one block.
    const uint64_t blockSizes[] = {0, 1, 3, 256, 602, uint64_t(1) << 40};
    for (uint64_t blockSize : blockSizes)
    {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        MemoryCacheReader provider(data, blockSize);
        LogCapture capture;
        BlockCacheReader reader;
        // The range runs from 1 to 601, which is exactly 150 values of four bytes and ends where
        // the array does.
        reader.Init(provider, 1, 600);
        // Values from offset 1, so that with 256-byte blocks one spans the boundary.
        for (size_t offset = 1; offset + 4 <= 601; offset += 4)
        {
            uint32_t expected;
            // Taken from the array itself, so the result must not depend on the block size. With
            // 256-byte blocks the value at 253 joins three bytes of block 0 with one of block 1.
            std::memcpy(&expected, data.data() + offset, 4);
            ASSERT_EQ(expected, reader.ReadValue<uint32_t>()) << "at " << offset;
        }
        EXPECT_FALSE(reader.IsOutOfBounds());
        // Nothing is left: the next value passes the range and the array, delivers zeros
        // and fails the stream, with one message for each end passed.
        EXPECT_EQ(uint64_t(0), reader.GetRemaining());
        // Would end at 605, past the range end and the array end, both at 601.
        EXPECT_EQ(0u, reader.ReadValue<uint32_t>());
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_EQ(2, capture.Count(kCorrupted));
        EXPECT_EQ(uint16_t(0), reader.ReadValue<uint16_t>()) << "failed streams deliver zeros";
        // The count stays at two because a failed reader skips its tests.
        EXPECT_EQ(2, capture.Count(kCorrupted));
        reader.End();
        EXPECT_EQ(0, provider.GetLockCount());
    }
}
