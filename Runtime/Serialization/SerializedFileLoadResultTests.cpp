/*
 * Checks the text logged for load results, and that a file at or over the size limit is refused
 * before its reader is touched. The first test feeds result codes straight to the report. The
 * second opens a file on a reader that has a length but no bytes, and counts the calls that would
 * have fetched data.
 */
#include "Runtime/Serialization/SerializedFileLoadResult.h"

#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/SerializedFile.h"

namespace
{
// Claims a length without holding the bytes: InitializeRead must refuse it before
// reading anything.
class HugeReader : public CacheReaderBase
{
public:
    explicit HugeReader(uint64_t length) : m_Length(length) {}
    void DirectRead(void*, uint64_t, uint64_t) override { ++reads; }
    void LockCacheBlock(int, uint8_t** begin, uint8_t** end) override { ++reads; *begin = *end = nullptr; }
    void UnlockCacheBlock(int) override {}
    uint64_t GetCacheSize() const override { return 256; }
    core::string GetPathName() const override { return core::string("huge"); }
    uint64_t GetFileLength() const override { return m_Length; }
    int reads = 0;

private:
    uint64_t m_Length;
};
}

TEST(SerializedFileLoadResult, EachResultHasItsMessage)
{
    struct Case { int32_t result; const char* text; };
    const Case cases[] = {
        {-1, "Unknown error occurred while loading 'level3'."},
        {1, "Failed to load 'level3' because it was serialized with a newer version of Nuvro. (Has a higher SerializedFile version)"},
        {2, "Serialized file size of "},
    };
    for (const Case& test : cases)
    {
        // A new capture for each case keeps the expected count at one instead of adding up over
        // the loop.
        LogCapture log;
        ReportSerializedFileLoadResult("level3", 4294967295ull, test.result);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
        EXPECT_TRUE(log.Contains(test.text)) << test.result;
    }
    LogCapture log;
    ReportSerializedFileLoadResult("level3", 100, 0);
    EXPECT_EQ(log.Records().size(), 0u);
}

TEST(SerializedFileLoadResult, FilesOverTheLimitAreRefusedUnread)
{
    // The limit itself is refused too. 5000000000 needs more than 32 bits: cut down to 32 it would
    // be 705032704 and look like an acceptable size.
    for (uint64_t length : {4294967295ull, 5000000000ull})
    {
        SerializedFile file;
        auto reader = std::make_unique<HugeReader>(length);
        // Kept because the move below gives the reader away, while its counter is still needed
        // afterwards.
        HugeReader* raw = reader.get();
        EXPECT_EQ(file.InitializeRead(std::move(reader), 0, 0, -1), SerializedFile::kTooLarge);
        EXPECT_EQ(raw->reads, 0);
    }
    LogCapture log;
    ReportSerializedFileLoadResult("big.assets", 4294967295ull, SerializedFile::kTooLarge);
    EXPECT_TRUE(log.Contains("exceeds maximum. File name: 'big.assets'.  Serialized files over 4.00 GB (4294967295 bytes) cannot be loaded by the player."));
    EXPECT_TRUE(log.Contains("(4294967295 bytes) exceeds maximum"));
}
