#include "Runtime/Serialization/StreamTransfer.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstring>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// Reads `count` uint32 values at offset 4 of a 40-byte stream, once as a run and once
// value by value, from whole memory or from 3-byte blocks (every value crosses one).
struct RunReadResult
{
    std::vector<uint32_t> values;
    bool failed;
    size_t position;
};

RunReadResult ReadValues(const std::vector<uint8_t>& bytes, size_t count, int options, uint64_t blockSize, bool asRun)
{
    std::vector<uint8_t*> blocks;
    for (size_t i = 0; i < bytes.size(); i += blockSize)
        blocks.push_back(const_cast<uint8_t*>(bytes.data()) + i);
    MemoryCacherReadBlocks provider(blocks.data(), static_cast<int64_t>(bytes.size()), blockSize);
    StreamReadTransfer reader(provider, 0, bytes.size(), options);
    reader.Read<int32_t>();
    RunReadResult result{std::vector<uint32_t>(count, 0xDEADBEEFu), false, 0};
    if (asRun)
        reader.ReadRun(result.values.data(), count);
    else
        for (uint32_t& value : result.values)
            value = reader.Read<uint32_t>();
    result.failed = reader.HasFailed();
    result.position = reader.GetPosition();
    return result;
}

TEST(StreamTransfer, RunReadsMatchValueByValueReads)
{
    std::vector<uint8_t> bytes(40);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    struct Case
    {
        size_t count;
        int options;
        uint64_t blockSize;
        bool fails;
    };
    const Case cases[] = {
        {0, 0, 40, false},
        {9, 0, 40, false},
        {9, kSwapEndianess, 40, false},
        {9, 0, 3, false},
        {9, kSwapEndianess, 3, false},
        {4, kSwapEndianess, 3, false},
        // Past the end: the values that fit, then zeros, and the stream fails.
        {12, 0, 40, true},
        {12, kSwapEndianess, 3, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "count " << c.count << ", options " << c.options << ", blocks of " << c.blockSize);
        LogCapture capture;
        const RunReadResult run = ReadValues(bytes, c.count, c.options, c.blockSize, true);
        const RunReadResult single = ReadValues(bytes, c.count, c.options, c.blockSize, false);
        EXPECT_EQ(single.values, run.values);
        EXPECT_EQ(c.fails, run.failed);
        EXPECT_EQ(single.failed, run.failed);
        EXPECT_EQ(single.position, run.position);
    }
    // The first value of the run, little- and big-endian.
    EXPECT_EQ(0x322B241Du, ReadValues(bytes, 1, 0, 40, true).values[0]);
    EXPECT_EQ(0x1D242B32u, ReadValues(bytes, 1, kSwapEndianess, 40, true).values[0]);
}
} // namespace

TEST(StreamTransfer, RestartedTransfersWriteAndReadLikeNewOnes)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    StreamWriteTransfer write(writer, 0);
    const std::vector<uint8_t> first(300, 0xAB); // into the second block
    write.WriteDirect(first.data(), first.size());
    ASSERT_TRUE(write.Complete());
    write.Restart();
    EXPECT_EQ(0u, write.GetPosition());
    write.Write<int32_t>(7);
    write.Write<int32_t>(9);
    EXPECT_EQ(8u, write.GetPosition());
    ASSERT_TRUE(write.Complete());
    EXPECT_EQ(8u, writer.GetSize());

    // A read that failed on a range too short for it, then restarted on the whole stream.
    MemoryCacherReadBlocks blocks(writer.GetBlocks(), 8, BlockMemoryCacheWriter::kCacheSize);
    StreamReadTransfer read(blocks, 0, 2, 0);
    read.SetMemLabel(kMemTempAlloc);
    {
        LogCapture capture;
        EXPECT_EQ(0, read.Read<int32_t>());
        EXPECT_TRUE(read.HasFailed());
        EXPECT_TRUE(capture.Contains("[Position out of bounds!]"));
    }
    read.Restart(blocks, 4, 4);
    EXPECT_FALSE(read.HasFailed());
    EXPECT_EQ(0u, read.GetPosition());
    EXPECT_EQ(9, read.Read<int32_t>());
    EXPECT_EQ(4u, read.End());
    EXPECT_EQ(kMemTempAlloc.identifier, read.GetMemLabel().identifier) << "the label stays";
    read.Restart(blocks, 0, 8);
    EXPECT_EQ(7, read.Read<int32_t>());
    EXPECT_EQ(9, read.Read<int32_t>());
    EXPECT_FALSE(read.HasFailed());
    EXPECT_EQ(8u, read.End());
}

TEST(StreamTransfer, CallerBytesAreReadValueByValueToTheirEnd)
{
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
        EXPECT_EQ(0u, reader.Read<uint8_t>());
        EXPECT_EQ(2, capture.Count("[Position out of bounds!]"));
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
    const uint32_t early = 0x11111111u, late = 0xA1B2C3D4u;
    std::memcpy(bytes + 4, &early, 4);
    std::memcpy(bytes + (size_t(1) << 32) + 4, &late, 4);
    {
        StreamReadTransfer reader(bytes, size, 0);
        reader.Skip((uint64_t(1) << 32) + 1);
        reader.Align();
        EXPECT_EQ((size_t(1) << 32) + 4, reader.GetPosition());
        EXPECT_EQ(late, reader.Read<uint32_t>());
        EXPECT_FALSE(reader.HasFailed());
    }
    munmap(mapped, size);
}
