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
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = uint8_t(i * 7 + i / 4096);
        m_Files.WriteFile("gi:/data.bin", m_Bytes);
        ASSERT_TRUE(m_File.Open("gi:/data.bin", kFileOpenRead));
        m_Files.reads = 0;
        m_Files.readSizes.clear();
    }
    void TearDown() override
    {
        m_File.Close();
        GetFileSystem().Unmount(&m_Files);
        DestroyGlobalFileSystem();
    }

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
    EXPECT_TRUE(stream.IsEof());
    EXPECT_EQ(stream.Tell(), 4097u);
    stream.Seek(8);
    EXPECT_FALSE(stream.IsEof());

    // A small read that straddles two blocks also goes straight to the file.
    stream.Seek(4094);
    ASSERT_EQ(stream.Read(&word, 4, 1), 1u);
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(&word), reinterpret_cast<uint8_t*>(&word) + 4), Expected(4094, 4));
    EXPECT_EQ(m_Files.readSizes.back(), 4u);
    EXPECT_TRUE(stream.IsOk());

    // Nothing asked, nothing done.
    EXPECT_EQ(stream.Read(&word, 4, 0), 0u);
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
        NuvroGeoStream stream(m_File);
        stream.Seek(c.position);
        std::vector<uint8_t> destination(c.length);
        EXPECT_EQ(stream.Read(destination.data(), 1, c.length), 0u) << c.name;
        EXPECT_FALSE(stream.IsOk()) << c.name;
        // Once not ok, the stream stays so.
        m_Files.failReads = m_Files.emptySuccessfulReads = false;
        stream.Seek(0);
        uint8_t byte = 0;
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
    ASSERT_TRUE(file.Read(0, 8, onFile, &read));
    EXPECT_EQ(onFile[4], 0xd4);
    EXPECT_EQ(onFile[7], 0xa1);
}
