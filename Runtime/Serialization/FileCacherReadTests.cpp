/*
 * Checks block-wise file reading against real files in a temporary folder, both directly on the
 * provider and through the cursor that locks its blocks. A test writes a file whose bytes follow
 * from their positions, reads it back and compares the result with the same bytes in memory.
 * Failed reads are expected to give zeros and a log message, and through a cursor also an
 * out-of-bounds flag, so destinations are often filled with 0xFF first. Providers are locals of
 * the tests, so they are gone before the fixture shuts down the read manager and the file system.
 */
#include "Runtime/Serialization/FileCacherRead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CachedReader.h"
#include "Runtime/Serialization/ResourceImage.h"

namespace
{
// The value depends on the index alone: index 0 gives 5, index 16 gives 213, index 20 gives 265,
// cut to 9. A shorter result is therefore a prefix of a longer one, and within 256 consecutive
// bytes no value repeats, so a read from a wrong offset in a small file shows up.
std::vector<uint8_t> CountingBytes(size_t size)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(i * 13 + 5);
    return data;
}

class FileCacherReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        m_Folder = TestEnvironment::MakeTempFolder("cacher");
    }
    void TearDown() override
    {
        // Reverse order of SetUp, so the read manager ends while the file system it was started on
        // still exists.
        CleanupAsyncReadManager();
        DestroyGlobalFileSystem();
    }

    core::string Write(const char* name, const std::vector<uint8_t>& bytes) const
    {
        const std::string path = m_Folder + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a provider can open it. Opening also truncates: writing a name a
        // second time with fewer bytes shortens the file.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return core::string(path.c_str());
    }

    std::string m_Folder;
};

TEST_F(FileCacherReadTest, CursorReadsTheWholeFileWithAndWithoutPrefetch)
{
    // 16-byte blocks and a short last block; values straddle block ends and the bulk
    // read takes whole blocks straight from the file.
    const std::vector<uint8_t> data = CountingBytes(16 * 9 + 7);
    // 151 bytes: blocks 0 to 8 are full and block 9 holds the last 7.
    const core::string path = Write("whole.bin", data);
    for (bool prefetch : {false, true})
    {
        LogCapture capture;
        FileCacherRead provider(kMemTempAlloc, path, 16, prefetch);
        ASSERT_EQ(data.size(), provider.GetFileLength());
        BlockCacheReader reader;
        reader.Init(provider, 0, data.size());
        uint8_t head[14];
        reader.ReadBulk(head, sizeof head);
        uint32_t straddling = 0;
        // The cursor stands at 14, so the value takes bytes 14 and 15 from block 0 and bytes 16
        // and 17 from block 1.
        reader.Read<4>(&straddling);
        uint32_t expected = 0;
        std::memcpy(&expected, data.data() + 14, 4);
        EXPECT_EQ(expected, straddling) << prefetch;
        // 14 + 4 bytes are consumed, which leaves 133. They start at offset 2 of block 1 and end
        // with the short block.
        std::vector<uint8_t> rest(data.size() - 18);
        reader.ReadBulk(rest.data(), rest.size());
        EXPECT_EQ(0, std::memcmp(head, data.data(), sizeof head));
        EXPECT_EQ(0, std::memcmp(rest.data(), data.data() + 18, rest.size())) << prefetch;
        EXPECT_EQ(data.size(), reader.End());
        EXPECT_FALSE(reader.IsOutOfBounds());
        EXPECT_EQ(0u, capture.Records().size()) << prefetch;

        uint8_t ranged[40];
        // Reads through the same provider after the cursor has ended. Bytes 30 to 69 touch blocks
        // 1 to 4, with the first and the last only partly used.
        EXPECT_TRUE(ReadFileCache(provider, ranged, 30, sizeof ranged));
        EXPECT_EQ(0, std::memcmp(ranged, data.data() + 30, sizeof ranged));
    }
}

TEST_F(FileCacherReadTest, PrefetchQueuesTheNextBlockIntoTheOtherBuffer)
{
    const core::string path = Write("prefetch.bin", CountingBytes(64));
    FileCacherRead provider(kMemTempAlloc, path, 16, true);
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    provider.LockCacheBlock(0, &begin, &end);
    ASSERT_EQ(16, end - begin);
    EXPECT_EQ(CountingBytes(1)[0], begin[0]);
    // Pins which buffer is filled first: block 0 lands in buffer 1, so the prefetch of block 1 has
    // to take buffer 0. The argument is the buffer and the result is the block it holds.
    EXPECT_EQ(0, provider.GetBufferBlock(1));
    EXPECT_EQ(1, provider.GetBufferBlock(0));
    provider.UnlockCacheBlock(0);

    // Block 1 comes from the prefetched buffer; block 2 goes to the one just released.
    provider.LockCacheBlock(1, &begin, &end);
    EXPECT_EQ(CountingBytes(17)[16], begin[0]);
    EXPECT_EQ(2, provider.GetBufferBlock(1));
    provider.UnlockCacheBlock(1);

    // The last block prefetches nothing past the end of the file.
    provider.LockCacheBlock(3, &begin, &end);
    // 64 bytes make exactly four blocks, so block 3 is full and 4 is the first number that does
    // not exist.
    EXPECT_EQ(16, end - begin);
    provider.UnlockCacheBlock(3);
    EXPECT_NE(4, provider.GetBufferBlock(0));
    EXPECT_NE(4, provider.GetBufferBlock(1));
}

// A cursor restarted over one range after another keeps its block while the provider
// still holds it, and reads each range as a cursor made for it would: a range that ran out
// leaves nothing behind, and a block that another reader's lock took over in between is
// read again.
TEST_F(FileCacherReadTest, ARestartedCursorReadsEachRangeAsAFreshOneWould)
{
    const std::vector<uint8_t> data = CountingBytes(64);
    const core::string path = Write("restart.bin", data);
    // Every row reads four bytes at its position. The size is that of the range the cursor is
    // restarted over, so a size of 2 makes the read fail although the file has the bytes.
    const struct
    {
        uint64_t position;
        uint64_t size;
        // Where another reader reads through the provider before the restart; -1 for none.
        int64_t otherRead;
        bool outOfBounds;
    } tests[] = {
        {4, 4, -1, false},
        {8, 2, -1, true},
        {12, 4, -1, false},
        {14, 4, -1, false}, // crosses into block 1
        {20, 4, 40, false}, // block 2 replaces block 1 in the buffer the cursor held
        {0, 8, -1, false},
        {62, 8, -1, true}, // runs past the end of the file
        {28, 4, -1, false},
    };
    LogCapture capture;
    // Prefetch is off, so blocks change only through the locks made by the cursor and by the other
    // reader.
    FileCacherRead provider(kMemTempAlloc, path, 16, false);
    BlockCacheReader reader;
    reader.Init(provider, 0, 4);
    uint32_t first = 0;
    reader.Read<4>(&first);
    EXPECT_EQ(4u, reader.EndKeepingBlock());
    for (const auto& test : tests)
    {
        if (test.otherRead >= 0)
        {
            uint8_t other[4];
            // Byte 40 lies in block 2, while the row then restarts at 20 in block 1, the block the
            // cursor used for the row before.
            ASSERT_TRUE(ReadFileCache(provider, other, uint64_t(test.otherRead), sizeof other));
        }
        reader.Restart(provider, test.position, test.size);
        // The filler is neither zero nor file data, so a failing read must really write zeros to
        // pass.
        uint32_t value = 0xFFFFFFFF;
        reader.Read<4>(&value);
        uint32_t expected = 0;
        if (!test.outOfBounds)
            std::memcpy(&expected, data.data() + test.position, 4);
        EXPECT_EQ(expected, value) << test.position;
        EXPECT_EQ(test.outOfBounds, reader.IsOutOfBounds()) << test.position;
        // A failed read does not move the cursor: the row at 8 ends at 8, the one at 14 ends at
        // 18.
        EXPECT_EQ(test.outOfBounds ? test.position : test.position + 4, reader.EndKeepingBlock()) << test.position;
    }
    reader.End();
    // One message for each out-of-bounds row, at 8 and at 62, and none for the restarts or the
    // other reader.
    EXPECT_EQ(2u, capture.Records().size());
}

TEST_F(FileCacherReadTest, PathLengthAndAddress)
{
    LogCapture capture;
    const core::string path = Write("named.bin", CountingBytes(10));
    // The block size is far larger than the 10-byte file; the length must still be that of the
    // file.
    FileCacherRead provider(kMemTempAlloc, path, 7168, false);
    EXPECT_EQ(GetFileSystem().ToAbsolutePath(path.c_str()), provider.GetPathName());
    EXPECT_EQ(7168u, provider.GetCacheSize());
    EXPECT_EQ(10u, provider.GetFileLength());
    EXPECT_EQ(nullptr, provider.GetAddressOfMemory());
    EXPECT_TRUE(capture.Contains("GetAddressOfMemory called on CacheReaderBase which does not support it"));

    // Constructing over a path that does not exist is allowed and shows as length 0.
    FileCacherRead missing(kMemTempAlloc, core::string((m_Folder + "/missing.bin").c_str()), 7168, false);
    EXPECT_EQ(0u, missing.GetFileLength());
}

TEST_F(FileCacherReadTest, ReadingPastTheFileReportsItCorruptedAndGivesZeros)
{
    LogCapture capture;
    const core::string path = Write("short.bin", CountingBytes(20));
    FileCacherRead provider(kMemTempAlloc, path, 16, false);
    BlockCacheReader reader;
    // The range claims 40 bytes over a file of 20, so the range alone would permit the 24-byte
    // read and it is the file's end that stops it.
    reader.Init(provider, 0, 40);
    uint8_t bytes[24];
    std::memset(bytes, 0xFF, sizeof bytes);
    reader.ReadBulk(bytes, sizeof bytes);
    EXPECT_TRUE(reader.IsOutOfBounds());
    // The whole destination is zero, including the first 20 bytes, which the file does have: a
    // failed bulk read hands out no partial data.
    for (uint8_t b : bytes)
        EXPECT_EQ(0, b);
    const core::string message = "The file '" + provider.GetPathName() + "' is corrupted! Remove it and launch nuvro again!\n[Position out of bounds!]";
    EXPECT_TRUE(capture.Contains(message.c_str()));
    reader.End();
}

TEST_F(FileCacherReadTest, DirectReadPastTheEndLogsAndZeroFills)
{
    LogCapture capture;
    const std::vector<uint8_t> data = CountingBytes(20);
    const core::string path = Write("direct.bin", data);
    FileCacherRead provider(kMemTempAlloc, path, 16, false);
    uint8_t bytes[16];
    // Ends exactly at the file's end, 4 + 16 = 20, which is still in range and logs nothing.
    provider.DirectRead(bytes, 4, 16);
    EXPECT_EQ(0, std::memcmp(bytes, data.data() + 4, 16));
    EXPECT_EQ(0u, capture.Records().size());

    std::memset(bytes, 0xFF, sizeof bytes);
    // Only 20 - 10 = 10 bytes remain for a request of 16. All 16 are zeroed, not just the 6 that
    // lie past the end.
    provider.DirectRead(bytes, 10, 16);
    EXPECT_TRUE(capture.Contains("m_FileSize - position < size"));
    for (uint8_t b : bytes)
        EXPECT_EQ(0, b);
}

TEST_F(FileCacherReadTest, ABlockThatCannotBeReadIsAnErrorNotStaleBytes)
{
    LogCapture capture;
    const core::string path = Write("shrinking.bin", CountingBytes(64));
    FileCacherRead provider(kMemTempAlloc, path, 16, false);
    BlockCacheReader reader;
    reader.Init(provider, 0, 64);
    uint32_t value = 0;
    reader.Read<4>(&value);
    EXPECT_FALSE(reader.IsOutOfBounds());

    // The file loses its tail after the length was taken: block 2 can no longer be read.
    Write("shrinking.bin", CountingBytes(20));
    // Position 36 is offset 4 of block 2, which covers bytes 32 to 47. It is within the 64 bytes
    // the cursor was given, so the failure comes from loading the block and not from the range
    // check.
    reader.SetPosition(36);
    value = 0xFFFFFFFF;
    reader.Read<4>(&value);
    EXPECT_EQ(0u, value);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_TRUE(capture.Contains("Could not read block 2 of the file"));
    reader.End();
}

TEST_F(FileCacherReadTest, DestroyingWaitsForAQueuedPrefetch)
{
    const std::vector<uint8_t> data = CountingBytes(4096);
    const core::string path = Write("pending.bin", data);
    for (int round = 0; round < 20; ++round)
    {
        FileCacherRead provider(kMemTempAlloc, path, 256, true);
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        // The file has 16 blocks and the index stays within 0 to 14, so a following block exists
        // in every round. The provider is destroyed right after the unlock, when that block's read
        // may still be under way into its buffer.
        provider.LockCacheBlock(round % 15, &begin, &end);
        ASSERT_EQ(0, std::memcmp(begin, data.data() + 256 * (round % 15), 256));
        provider.UnlockCacheBlock(round % 15);
    }
}

TEST_F(FileCacherReadTest, ResourceImageHoldsTheWholeFile)
{
    LogCapture capture;
    const std::vector<uint8_t> data = CountingBytes(1000);
    // 1000 is not a multiple of 16, so the size must be the file's own and not one rounded up to
    // the alignment checked below.
    ResourceImage image(Write("data.resS", data));
    ASSERT_EQ(1000u, image.GetSize());
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(image.GetData()) % 16);
    EXPECT_EQ(0, std::memcmp(image.GetData(), data.data(), data.size()));
    // Counted before the missing image is made, since that one logs into the same capture.
    EXPECT_EQ(0u, capture.Records().size());

    ResourceImage missing(core::string((m_Folder + "/none.res").c_str()));
    EXPECT_EQ(0u, missing.GetSize());
    EXPECT_TRUE(capture.Contains("Resource image couldn't be loaded completely"));
}
} // namespace
