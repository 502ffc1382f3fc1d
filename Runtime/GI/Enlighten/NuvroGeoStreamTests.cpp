/*
 * Checks a buffered reader and writer over an open file, mostly by watching which reads reach that
 * file. The fixture mounts a counting file system holding 12388 patterned bytes, three blocks of
 * 4096 and a last one of 100, and opens it afresh for each test. A read not covered by held bytes
 * fetches its whole aligned block, or just its own bytes when it crosses a block boundary. Tests
 * compare the bytes delivered with the pattern, and the recorded read sizes with that rule. Write
 * tests make a second, writable file.
 */
#include "Runtime/GI/Enlighten/NuvroGeoStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GI/Enlighten/GIFileTestSupport.h"

namespace
{
class NuvroGeoStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        GetFileSystem().Mount(&m_Files);
        // i * 7 alone repeats every 256 bytes, so all blocks would look alike. Adding the block
        // number makes data from a wrong block show up: byte 0 is 0, byte 4096 is 1.
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = uint8_t(i * 7 + i / 4096);
        m_Files.WriteFile("gi:/data.bin", m_Bytes);
        ASSERT_TRUE(m_File.Open("gi:/data.bin", kFileOpenRead));
        // The counters start from zero after the open, so tests count only what their streams
        // read.
        m_Files.reads = 0;
        m_Files.readSizes.clear();
    }
    void TearDown() override
    {
        // The file is closed while its file system is still mounted, and the mount goes before the
        // global file system does: SetUp in reverse.
        m_File.Close();
        GetFileSystem().Unmount(&m_Files);
        DestroyGlobalFileSystem();
    }

    // There is no range check: at + length must not exceed the 12388 bytes of the pattern.
    std::vector<uint8_t> Expected(size_t at, size_t length) const { return std::vector<uint8_t>(m_Bytes.begin() + at, m_Bytes.begin() + at + length); }

    CountingGIFileSystem m_Files;
    std::vector<uint8_t> m_Bytes = std::vector<uint8_t>(3 * 4096 + 100);
    FileAccessor m_File;
};
}

TEST_F(NuvroGeoStreamTest, ReadsWithinOneAlignedBlockAreBufferedLargerOnesGoStraightToTheFile)
{
    NuvroGeoStream stream(m_File);
    std::vector<uint8_t> block(4096);
    // Read returns whole elements, not bytes: one element of 4096 gives 1, while 4097 elements of
    // one byte further down give 4097.
    ASSERT_EQ(stream.Read(block.data(), 4096, 1), 1u);
    EXPECT_EQ(block, Expected(0, 4096));
    EXPECT_EQ(m_Files.readSizes, (std::vector<uint64_t>{4096}));
    EXPECT_FALSE(stream.IsEof());

    // Back into the held block: no file access.
    stream.Seek(100);
    uint32_t word = 0;
    ASSERT_EQ(stream.Read(&word, 4, 1), 1u);
    EXPECT_EQ(m_Files.reads, 1);
    EXPECT_EQ(stream.Tell(), 104u);

    // 4097 bytes cannot sit in one block: read directly, in one piece.
    stream.Seek(0);
    std::vector<uint8_t> large(4097);
    ASSERT_EQ(stream.Read(large.data(), 1, 4097), 4097u);
    EXPECT_EQ(large, Expected(0, 4097));
    EXPECT_EQ(m_Files.readSizes, (std::vector<uint64_t>{4096, 4097}));
    // The end flag is up after the direct read although only 4097 of 12388 bytes are consumed, so
    // it does not mean that the file has ended. The next Seek lowers it.
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.Tell(), 4097u);
    stream.Seek(8);
    EXPECT_FALSE(stream.IsEof());

    // A small read that straddles two blocks also goes straight to the file.
    stream.Seek(4094);
    // Bytes 4094 to 4097 lie on both sides of the boundary at 4096, so the file sees a read of 4
    // bytes, not of a block.
    ASSERT_EQ(stream.Read(&word, 4, 1), 1u);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&word), reinterpret_cast<uint8_t*>(&word) + 4), Expected(4094, 4));
    EXPECT_EQ(m_Files.readSizes.back(), 4u);
    EXPECT_TRUE(stream.IsOk());

    // Nothing asked, nothing done.
    EXPECT_EQ(stream.Read(&word, 4, 0), 0u);
    // A return of 0 for a count of 0 is no failure, unlike the zeros in the next test.
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(NuvroGeoStreamTest, ReadsPastTheEndFailedReadsAndEmptySuccessesLeaveTheStreamNotOk)
{
    struct Case
    {
        const char* name;
        uint64_t position;
        size_t length;
        bool failReads;
        bool emptySuccesses;
    };
    // The first case asks for bytes 12384 to 12391, all in the last block, of which the file has
    // only four. The second asks for 8192 bytes where 4196 are left.
    const Case cases[] = {
        {"buffered past the end", 3 * 4096 + 96, 8, false, false},
        {"direct past the end", 2 * 4096, 8192, false, false},
        {"beyond the file", 100000, 4, false, false},
        {"failed read", 0, 4, true, false},
        {"direct read that delivers nothing", 0, 5000, false, true},
        {"buffered read that delivers nothing", 0, 4, false, true},
    };
    for (const Case& c : cases)
    {
        m_Files.failReads = c.failReads;
        m_Files.emptySuccessfulReads = c.emptySuccesses;
        // Each case needs its own stream, because a failure marks a stream for the rest of its
        // life.
        NuvroGeoStream stream(m_File);
        stream.Seek(c.position);
        std::vector<uint8_t> destination(c.length);
        // The elements are single bytes, yet a read that gets only part of them still reports 0,
        // not the part it got.
        EXPECT_EQ(stream.Read(destination.data(), 1, c.length), 0u) << c.name;
        EXPECT_FALSE(stream.IsOk()) << c.name;
        // Once not ok, the stream stays so.
        m_Files.failReads = m_Files.emptySuccessfulReads = false;
        stream.Seek(0);
        uint8_t byte = 0;
        // Not ok is a record, not a lock: the read works again once the file does, and only IsOk
        // keeps telling of the failure.
        EXPECT_EQ(stream.Read(&byte, 1, 1), 1u) << c.name;
        EXPECT_FALSE(stream.IsOk()) << c.name;
    }
}

TEST_F(NuvroGeoStreamTest, WritesReachTheFileAtOnceAndKeepTheHeldBlockCurrent)
{
    FileAccessor file;
    m_Files.WriteFile("gi:/out.bin", std::vector<uint8_t>(16, 0));
    ASSERT_TRUE(file.Open("gi:/out.bin", kFileOpenReadWrite));
    {
        NuvroGeoStream stream(file);
        uint8_t held[8];
        // This read makes the stream hold the block that the write below changes. Without it the
        // read back would come from the file and prove nothing about the held copy.
        ASSERT_EQ(stream.Read(held, 8, 1), 1u);
        stream.Seek(4);
        const uint32_t word = 0xa1b2c3d4u;
        ASSERT_EQ(stream.Write(&word, 4, 1), 1u);
        EXPECT_EQ(stream.Tell(), 8u);
        stream.Seek(0);
        ASSERT_EQ(stream.Read(held, 8, 1), 1u);
        uint32_t readBack = 0;
        std::memcpy(&readBack, held + 4, 4);
        EXPECT_EQ(readBack, word);
        // The stream is gone before anything flushed it: the bytes are in the file anyway.
    }
    uint8_t onFile[8] = {};
    uint64_t read = 0;
    // Reading through the accessor goes around the stream and its held block.
    ASSERT_TRUE(file.Read(0, 8, onFile, &read));
    // The word lies in memory lowest byte first, so 0xd4 is at offset 4 and 0xa1 at offset 7. This
    // expects a little-endian machine.
    EXPECT_EQ(onFile[4], 0xd4);
    EXPECT_EQ(onFile[7], 0xa1);
}

// Works out the expected file reads next to the real ones. With 3-byte fields, the field at 4095
// ends at 4097 and the one at 8190 ends at 8192, so both straddle, while 12285 ends at 12287 and
// does not. The list is then 4096, 3, 4096, 3, 4096, 4096.
TEST_F(NuvroGeoStreamTest, FieldByFieldWalksReadEachAlignedBlockOnceAndStraddlingFieldsStraightFromTheFile)
{
    for (size_t fieldSize : {size_t(1), size_t(3), size_t(4), size_t(8), size_t(100), size_t(4096)})
    {
        m_Files.reads = 0;
        m_Files.readSizes.clear();
        NuvroGeoStream stream(m_File);
        std::vector<uint8_t> field(fieldSize);
        std::vector<uint64_t> expectedReads;
        // No block has this number, so block 0 counts as new.
        uint64_t lastBlock = UINT64_MAX;
        // The walk stops when a whole field no longer fits. With 4096-byte fields the last 100
        // bytes are therefore not read.
        for (size_t at = 0; at + fieldSize <= m_Bytes.size(); at += fieldSize)
        {
            ASSERT_EQ(stream.Read(field.data(), fieldSize, 1), 1u) << fieldSize << " at " << at;
            ASSERT_EQ(field, Expected(at, fieldSize)) << fieldSize << " at " << at;
            ASSERT_EQ(stream.Tell(), at + fieldSize) << fieldSize << " at " << at;
            const uint64_t block = at / 4096;
            if (block != (at + fieldSize - 1) / 4096)
                expectedReads.push_back(fieldSize);
            else if (block != lastBlock)
            {
                // The size asked for is what counts: the last block is expected as 4096 although
                // it has only 100 bytes.
                expectedReads.push_back(4096);
                lastBlock = block;
            }
        }
        EXPECT_EQ(m_Files.readSizes, expectedReads) << fieldSize;
        EXPECT_TRUE(stream.IsOk()) << fieldSize;
    }
}

TEST_F(NuvroGeoStreamTest, SeeksFromAHeldBlockReadFromItOrRefillAsThePositionLies)
{
    struct Case
    {
        const char* name;
        uint64_t position;
        // The size of the one file read the 4-byte read after the seek makes; 0 for none.
        uint64_t fileRead;
        bool readSucceeds;
    };
    // The held block is 4096 to 8191. Position 8188 is the last from which four bytes fit, 8192
    // needs the next block, and 4094 crosses the start and so reads four bytes directly. Past the
    // file a block is still asked for, and the read then fails.
    const Case cases[] = {
        {"the held block's first byte", 4096, 0, true},
        {"inside the held block", 6000, 0, true},
        {"the held block's last four bytes", 8188, 0, true},
        {"the held block's end", 8192, 4096, true},
        {"the block before", 4092, 4096, true},
        {"straddling the held block's start", 4094, 4, true},
        {"the file's last four bytes", 3 * 4096 + 96, 4096, true},
        {"past the file", 100000, 4096, false},
    };
    for (const Case& c : cases)
    {
        NuvroGeoStream stream(m_File);
        stream.Seek(4096);
        uint32_t word = 0;
        ASSERT_EQ(stream.Read(&word, 4, 1), 1u);
        // Cleared after the read that fills the block, so that only the read after the seek is
        // counted.
        m_Files.reads = 0;
        m_Files.readSizes.clear();

        stream.Seek(c.position);
        // Seek takes any position without failing, even past the file. Only the read that follows
        // can fail.
        EXPECT_EQ(stream.Tell(), c.position) << c.name;
        EXPECT_EQ(stream.Read(&word, 4, 1), c.readSucceeds ? 1u : 0u) << c.name;
        EXPECT_EQ(m_Files.readSizes.empty() ? 0 : m_Files.readSizes.front(), c.fileRead) << c.name;
        if (c.readSucceeds)
        {
            EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&word), reinterpret_cast<uint8_t*>(&word) + 4), Expected(size_t(c.position), 4)) << c.name;
            EXPECT_EQ(stream.Tell(), c.position + 4) << c.name;
        }
    }

    // Positions far from any block are kept whole.
    NuvroGeoStream stream(m_File);
    // 1 << 40 would be lost in 32 bits, and UINT64_MAX - 1 would turn negative in a signed type.
    for (uint64_t position : {uint64_t(1) << 40, UINT64_MAX - 1, uint64_t(0)})
    {
        stream.Seek(position);
        EXPECT_EQ(stream.Tell(), position);
    }
}

TEST_F(NuvroGeoStreamTest, AStraddlingReadHoldsItsOwnBytesUntilTheNextRefill)
{
    struct Case
    {
        const char* name;
        uint64_t position;
        size_t length;
        // The size of the one file read the read after the seek makes; 0 for none.
        uint64_t fileRead;
    };
    // Each case first reads 8 bytes at 4092, which straddle the first two blocks.
    const Case cases[] = {
        {"the straddled bytes' start", 4092, 4, 0},
        {"inside the straddled bytes", 4093, 6, 0},
        {"the straddled bytes' last byte", 4099, 1, 0},
        {"the straddled bytes' end", 4100, 4, 4096},
        {"over the straddled bytes' end", 4098, 4, 4096},
        {"before the straddled bytes", 4088, 4, 4096},
        {"straddling again from before them", 4090, 8, 8},
    };
    for (const Case& c : cases)
    {
        NuvroGeoStream stream(m_File);
        stream.Seek(4092);
        uint8_t straddled[8] = {};
        ASSERT_EQ(stream.Read(straddled, 8, 1), 1u) << c.name;
        ASSERT_EQ(std::vector<uint8_t>(straddled, straddled + 8), Expected(4092, 8)) << c.name;
        m_Files.reads = 0;
        m_Files.readSizes.clear();

        stream.Seek(c.position);
        std::vector<uint8_t> bytes(c.length);
        ASSERT_EQ(stream.Read(bytes.data(), c.length, 1), 1u) << c.name;
        EXPECT_EQ(bytes, Expected(size_t(c.position), c.length)) << c.name;
        EXPECT_EQ(m_Files.readSizes.empty() ? 0 : m_Files.readSizes.front(), c.fileRead) << c.name;
        EXPECT_EQ(stream.Tell(), c.position + c.length) << c.name;
        EXPECT_TRUE(stream.IsOk()) << c.name;
    }
}

TEST_F(NuvroGeoStreamTest, ASmallReadThatFailsPartOfTheWayLeavesLaterReadsAsTheFileIs)
{
    struct Case
    {
        const char* name;
        // A 4-byte read here makes its block the held one.
        uint64_t held;
        // This read gets some bytes from the file and then none: the file ends.
        uint64_t failing;
        size_t failingLength;
        // A read of the held block's bytes afterwards.
        uint64_t later;
        size_t laterLength;
    };
    // In the second case the read starts at 12200 and wants 300 bytes, of which the file has 188.
    // It starts in the held block and runs through the last one, so it may disturb the buffer
    // before it fails.
    const Case cases[] = {
        {"past the short last block's end", 3 * 4096, 3 * 4096 + 96, 8, 3 * 4096 + 88, 8},
        {"from a full block over the file's end", 2 * 4096, 3 * 4096 - 88, 300, 2 * 4096 + 3796, 188},
        {"the failed read's start again", 2 * 4096, 3 * 4096 - 88, 300, 3 * 4096 - 88, 88},
    };
    for (const Case& c : cases)
    {
        NuvroGeoStream stream(m_File);
        stream.Seek(c.held);
        uint32_t word = 0;
        ASSERT_EQ(stream.Read(&word, 4, 1), 1u) << c.name;
        stream.Seek(c.failing);
        std::vector<uint8_t> failed(c.failingLength);
        ASSERT_EQ(stream.Read(failed.data(), c.failingLength, 1), 0u) << c.name;

        stream.Seek(c.later);
        std::vector<uint8_t> bytes(c.laterLength);
        // The stream is already not ok here, but the read must still deliver the file's bytes and
        // not leftovers of the failed one.
        ASSERT_EQ(stream.Read(bytes.data(), c.laterLength, 1), 1u) << c.name;
        EXPECT_EQ(bytes, Expected(size_t(c.later), c.laterLength)) << c.name;
    }
}

TEST_F(NuvroGeoStreamTest, WritesAroundTheHeldBlockLeaveEveryLaterReadAsTheFileIs)
{
    struct Case
    {
        const char* name;
        uint64_t held;
        uint64_t position;
        size_t length;
    };
    // The block at held is held when each write is made; the file's last block is 100
    // bytes long.
    const Case cases[] = {
        {"inside the held block", 4096, 5000, 16},
        {"over the held block's start", 4096, 4090, 12},
        {"over the held block's end", 4096, 8186, 12},
        {"before the held block", 4096, 100, 16},
        {"after the held block", 4096, 9000, 16},
        {"over the whole held block", 4096, 4000, 4200},
        {"inside the short last block", 3 * 4096, 3 * 4096 + 40, 16},
        {"over the short last block's start", 3 * 4096, 3 * 4096 - 6, 12},
        {"up to the short last block's end", 3 * 4096, 3 * 4096 + 88, 12},
    };
    for (const Case& c : cases)
    {
        // The file is written anew for each case, so no case sees the bytes of the one before.
        m_Files.WriteFile("gi:/out.bin", m_Bytes);
        FileAccessor file;
        ASSERT_TRUE(file.Open("gi:/out.bin", kFileOpenReadWrite));
        std::vector<uint8_t> expected = m_Bytes;
        NuvroGeoStream stream(file);
        stream.Seek(c.held);
        uint32_t word = 0;
        ASSERT_EQ(stream.Read(&word, 4, 1), 1u);

        std::vector<uint8_t> written(c.length);
        for (size_t i = 0; i < written.size(); ++i)
            written[i] = uint8_t(0xC0 + i);
        std::copy(written.begin(), written.end(), expected.begin() + std::ptrdiff_t(c.position));
        stream.Seek(c.position);
        ASSERT_EQ(stream.Write(written.data(), 1, written.size()), written.size()) << c.name;
        EXPECT_EQ(stream.Tell(), c.position + c.length) << c.name;

        // Every byte of the file read back through the stream, from the held block on
        // first so that its held copy is read before any refill replaces it.
        std::vector<uint8_t> readBack(expected.size());
        stream.Seek(c.held);
        // The held positions and the file size of 12388 are multiples of 4, so these reads end
        // exactly at the file's end and none straddles a block.
        for (size_t at = size_t(c.held); at < readBack.size(); at += 4)
            ASSERT_EQ(stream.Read(readBack.data() + at, 4, 1), 1u) << c.name << " at " << at;
        stream.Seek(0);
        for (size_t at = 0; at < size_t(c.held); at += 4)
            ASSERT_EQ(stream.Read(readBack.data() + at, 4, 1), 1u) << c.name << " at " << at;
        EXPECT_EQ(readBack, expected) << c.name;
    }
}

TEST_F(NuvroGeoStreamTest, AWriteThatStopsPartOfTheWayLeavesTheHeldBlockAsTheFileIs)
{
    FileAccessor file;
    m_Files.WriteFile("gi:/out.bin", std::vector<uint8_t>(16, 0));
    ASSERT_TRUE(file.Open("gi:/out.bin", kFileOpenReadWrite));
    NuvroGeoStream stream(file);
    uint8_t held[16];
    ASSERT_EQ(stream.Read(held, 16, 1), 1u);

    // The file takes three more bytes and then stops, so a write of eight at 4 changes only bytes
    // 4 to 6.
    m_Files.writeBudget = 3;
    const uint8_t written[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    stream.Seek(4);
    EXPECT_EQ(stream.Write(written, 1, 8), 0u);
    EXPECT_FALSE(stream.IsOk());
    // The position moves by what reached the file, 4 + 3, although Write reported 0.
    EXPECT_EQ(stream.Tell(), 7u);
    m_Files.writeBudget = UINT64_MAX;

    uint8_t onFile[16] = {};
    uint64_t read = 0;
    ASSERT_TRUE(file.Read(0, 16, onFile, &read));
    // Makes sure that the write really stopped part of the way: its first byte arrived and its
    // fourth did not. Otherwise the comparison below would show little.
    ASSERT_EQ(onFile[4], 1);
    ASSERT_EQ(onFile[7], 0);
    stream.Seek(0);
    ASSERT_EQ(stream.Read(held, 16, 1), 1u);
    EXPECT_EQ(std::vector<uint8_t>(held, held + 16), std::vector<uint8_t>(onFile, onFile + 16));
}
