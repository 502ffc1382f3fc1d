/*
 * Tests the stream transfers over memory split into blocks and over the caller's own bytes.
 * Reading value by value serves as the reference that run reads and visitor reads must match in
 * values, failure and position. Other tests cover reads after a failure, restarted transfers,
 * values at odd offsets and positions beyond 32 bits. Where a read is meant to fail, a LogCapture
 * is in scope, and some tests also check the messages it holds.
 */
#include "Runtime/Serialization/StreamTransfer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// Reads `count` uint32 values at offset 4 of a 40-byte stream as a run, value by value
// or handed one by one to a visitor, from whole memory or from blocks of the given size
// (of 3 bytes every value crosses one).
struct RunReadResult
{
    std::vector<uint32_t> values;
    bool failed;
    // Includes the 4 bytes read before the values, so nine values end at 40.
    size_t position;
};

enum class ReadMode
{
    kRun,
    kValueByValue,
    kEach,
};

RunReadResult ReadValues(const std::vector<uint8_t>& bytes, size_t count, int options, uint64_t blockSize, ReadMode mode)
{
    std::vector<uint8_t*> blocks;
    // The blocks are pointers into the same bytes, blockSize apart. Forty bytes in blocks of 3
    // give 14 blocks, the last holding one byte, which is why the provider also gets the total
    // size.
    for (size_t i = 0; i < bytes.size(); i += blockSize)
        blocks.push_back(const_cast<uint8_t*>(bytes.data()) + i);
    MemoryCacherReadBlocks provider(blocks.data(), static_cast<int64_t>(bytes.size()), blockSize);
    StreamReadTransfer reader(provider, 0, bytes.size(), options);
    // Moves to offset 4, so the values start inside a block when blocks are 3 or 10 bytes long.
    reader.Read<int32_t>();
    // The fill value is not zero because failed reads deliver zeros: an element that was skipped
    // would otherwise look like a correct one.
    RunReadResult result{std::vector<uint32_t>(count, 0xDEADBEEFu), false, 0};
    switch (mode)
    {
    case ReadMode::kRun:
        reader.ReadRun(result.values.data(), count);
        break;
    case ReadMode::kValueByValue:
        for (uint32_t& value : result.values)
            value = reader.Read<uint32_t>();
        break;
    case ReadMode::kEach:
    {
        size_t next = 0;
        reader.ReadEach<uint32_t>(count, [&](uint32_t value) { result.values[next++] = value; });
        // Catches a visitor called too few times even where the values alone might not show it.
        EXPECT_EQ(count, next);
        break;
    }
    }
    result.failed = reader.HasFailed();
    result.position = reader.GetPosition();
    return result;
}

TEST(StreamTransfer, RunReadsMatchValueByValueReads)
{
    std::vector<uint8_t> bytes(40);
    // The step of 7 gives 40 different bytes, so a value taken from the wrong offset cannot match
    // by chance.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    struct Case
    {
        size_t count;
        int options;
        uint64_t blockSize;
        bool fails;
    };
    // Nine values use up the 36 bytes after the first four, and twelve need 48, so the last three
    // fail. With blocks of 10, the value at offset 8 crosses into the second block, and those at
    // 12 and 16 lie whole inside it. A block of 3 can't hold a value, so ReadEach goes through
    // Read for every one.
    const Case cases[] = {
        {0, 0, 40, false},
        {9, 0, 40, false},
        {9, kSwapEndianess, 40, false},
        {9, 0, 3, false},
        {9, kSwapEndianess, 3, false},
        {4, kSwapEndianess, 3, false},
        // Stretches of whole values inside a block, with a value across each boundary.
        {9, 0, 10, false},
        {9, kSwapEndianess, 10, false},
        // Past the end: the values that fit, then zeros, and the stream fails.
        {12, 0, 40, true},
        {12, kSwapEndianess, 3, true},
        {12, 0, 10, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", options " << c.options << ", blocks of " << c.blockSize);
        LogCapture capture;
        const RunReadResult single = ReadValues(bytes, c.count, c.options, c.blockSize, ReadMode::kValueByValue);
        // Checks the reference against the table first, since the comparisons below would also
        // pass if the modes shared a wrong result.
        EXPECT_EQ(c.fails, single.failed);
        for (ReadMode mode : {ReadMode::kRun, ReadMode::kEach})
        {
            SCOPED_TRACE(mode == ReadMode::kRun ? "run" : "each");
            const RunReadResult read = ReadValues(bytes, c.count, c.options, c.blockSize, mode);
            EXPECT_EQ(single.values, read.values);
            EXPECT_EQ(single.failed, read.failed);
            EXPECT_EQ(single.position, read.position);
        }
    }
    // The first value, little- and big-endian.
    for (ReadMode mode : {ReadMode::kRun, ReadMode::kValueByValue, ReadMode::kEach})
    {
        // Bytes 4 to 7 are 1D 24 2B 32, from 4 * 7 + 1 = 29 upwards. Fixed numbers catch an error
        // in byte order that the three modes have in common.
        EXPECT_EQ(0x322B241Du, ReadValues(bytes, 1, 0, 40, mode).values[0]);
        EXPECT_EQ(0x1D242B32u, ReadValues(bytes, 1, kSwapEndianess, 40, mode).values[0]);
    }
}

TEST(StreamTransfer, ReadEachAfterAFailureDeliversZeros)
{
    // Sixteen nonzero bytes are more than three values need, so zeros can come from the failure
    // mark alone and not from the data or its end.
    const std::vector<uint8_t> bytes(16, 0x5A);
    LogCapture capture;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    reader.MarkFailed();
    std::vector<int32_t> values;
    reader.ReadEach<int32_t>(3, [&values](int32_t value) { values.push_back(value); });
    EXPECT_EQ(std::vector<int32_t>(3, 0), values);
    EXPECT_TRUE(reader.HasFailed());
}
} // namespace

TEST(StreamTransfer, RestartedTransfersWriteAndReadLikeNewOnes)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer write(writer, 0);
    const std::vector<uint8_t> first(300, 0xAB); // into the second block
    write.WriteDirect(first.data(), first.size());
    // Restart is valid after Complete, so a failure here ends the test.
    ASSERT_TRUE(write.Complete());
    write.Restart();
    EXPECT_EQ(0u, write.GetPosition());
    write.Write<int32_t>(7);
    write.Write<int32_t>(9);
    EXPECT_EQ(8u, write.GetPosition());
    ASSERT_TRUE(write.Complete());
    // The 300 bytes of the first pass no longer count towards the size.
    EXPECT_EQ(8u, writer.GetSize());

    // A read that failed on a range too short for it, then restarted on the whole stream.
    MemoryCacherReadBlocks blocks(writer.GetBlocks(), 8, BlockMemoryCacheWriter::kCacheSize);
    // The provider holds 8 bytes but the range has 2, so it is the range that makes a 4-byte read
    // fail.
    StreamReadTransfer read(blocks, 0, 2, 0);
    read.SetMemLabel(kMemTempAlloc);
    {
        LogCapture capture;
        EXPECT_EQ(0, read.Read<int32_t>());
        EXPECT_TRUE(read.HasFailed());
        EXPECT_TRUE(capture.Contains("[Position out of bounds!]"));
    }
    // The reader has not ended yet, so this restart goes through the kept block. It must also
    // clear the failure and count positions from the new start.
    read.Restart(blocks, 4, 4);
    EXPECT_FALSE(read.HasFailed());
    EXPECT_EQ(0u, read.GetPosition());
    EXPECT_EQ(9, read.Read<int32_t>());
    // Relative to the start of the range at 4, not the provider's position of 8.
    EXPECT_EQ(4u, read.End());
    EXPECT_EQ(kMemTempAlloc.identifier, read.GetMemLabel().identifier) << "the label stays";
    // End has released the block by now, so this restart takes the other path and initialises the
    // cache afresh.
    read.Restart(blocks, 0, 8);
    EXPECT_EQ(7, read.Read<int32_t>());
    EXPECT_EQ(9, read.Read<int32_t>());
    EXPECT_FALSE(read.HasFailed());
    EXPECT_EQ(8u, read.End());
}

TEST(StreamTransfer, CallerBytesAreReadValueByValueToTheirEnd)
{
    // One byte, 150 values of 4 bytes and one byte left over: 1 + 600 + 1.
    std::vector<uint8_t> bytes(602);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    for (int options : {0, int(kSwapEndianess)})
    {
        SCOPED_TRACE(testing::Message() << "options " << options);
        LogCapture capture;
        StreamReadTransfer reader(bytes.data(), bytes.size(), options);
        EXPECT_EQ(bytes[0], reader.Read<uint8_t>());
        // From offset 1 on, values lie across every multiple of 256.
        for (size_t offset = 1; offset + 4 <= bytes.size(); offset += 4)
        {
            uint32_t expected;
            // Copied because these offsets are not aligned, and swapped by a builtin so that the
            // expected value does not depend on the transfer's own swap.
            std::memcpy(&expected, bytes.data() + offset, 4);
            if (options != 0)
                expected = __builtin_bswap32(expected);
            ASSERT_EQ(expected, reader.Read<uint32_t>()) << "at " << offset;
        }
        EXPECT_FALSE(reader.HasFailed());
        EXPECT_EQ(1u, reader.GetRemaining());
        EXPECT_EQ(0u, reader.Read<uint32_t>()) << "one byte left";
        EXPECT_TRUE(reader.HasFailed());
        // Past the end of the range and of the bytes: one message for each.
        EXPECT_EQ(2, capture.Count("[Position out of bounds!]"));
        // One byte does remain, but a failed reader still delivers zero, and it logs no further
        // message.
        EXPECT_EQ(0u, reader.Read<uint8_t>());
        EXPECT_EQ(2, capture.Count("[Position out of bounds!]"));
        // The failed reads have not moved the position.
        EXPECT_EQ(601u, reader.End());
    }
}

TEST(StreamTransfer, AligningPastFourGigabytesOfCallerBytesKeepsThePosition)
{
    // The caller's bytes are one block, so an offset inside it can pass 32 bits. Only the
    // pages written below are ever backed.
    const size_t size = (size_t(1) << 32) + 4096;
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED)
        GTEST_SKIP() << "no room for the address range";
    uint8_t* bytes = static_cast<uint8_t*>(mapped);
    // The two markers lie exactly 4 GiB apart. If the offset were cut to 32 bits, aligning would
    // land on 4 and the read would return the early one.
    const uint32_t early = 0x11111111u, late = 0xA1B2C3D4u;
    std::memcpy(bytes + 4, &early, 4);
    std::memcpy(bytes + (size_t(1) << 32) + 4, &late, 4);
    {
        StreamReadTransfer reader(bytes, size, 0);
        // One byte past 4 GiB, so Align has three bytes to add and must keep the upper half of the
        // position.
        reader.Skip((uint64_t(1) << 32) + 1);
        reader.Align();
        EXPECT_EQ((size_t(1) << 32) + 4, reader.GetPosition());
        EXPECT_EQ(late, reader.Read<uint32_t>());
        EXPECT_FALSE(reader.HasFailed());
    }
    // Comes after the inner scope, so the reader over these bytes is destroyed before they are
    // unmapped.
    munmap(mapped, size);
}
