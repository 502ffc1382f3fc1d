/*
 * Checks the serving of clip ranges and the buffer pool behind it against real temporary files and
 * the loader's request objects. The fixture replaces the trim timer with two counting functions,
 * so no thread trims in the background and tests age the pool by calling the trim themselves. As
 * the pool is shared by the whole process, it is emptied before and after each fixture test, which
 * lets tests expect exact buffer counts.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Modules/Video/VideoByteRangeServing.h"
#include "Modules/Video/VideoDataProvider.h"
#include "Platform/AVFoundation/AVAssetResourceLoader.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/File/FileSystem.h"

namespace
{
using AVFoundation::AVAssetResourceLoadingRequest;

// At file scope because the timer's functions are plain pointers without arguments; SetUp sets
// both counters back to zero.
int s_TimerStarts = 0;
int s_TimerStops = 0;
void CountStart()
{
    ++s_TimerStarts;
}
void CountStop()
{
    ++s_TimerStops;
}

class VideoByteRangeServingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        s_TimerStarts = s_TimerStops = 0;
        SetVideoReadBufferTimer({&CountStart, &CountStop});
        ClearVideoReadBufferPool();
    }
    void TearDown() override
    {
        // Emptying the pool first marks the timer as stopped. With buffers still pooled, restoring
        // the default timer would start its trim thread.
        ClearVideoReadBufferPool();
        SetVideoReadBufferTimer({});
        m_ProviderStorage.reset();
        // Pool tests never call MakeFile, so they have no file to remove.
        if (!m_Path.empty())
            std::remove(m_Path.c_str());
        DestroyGlobalFileSystem();
    }
    // A file of the given length whose byte i is i mod 251, and a provider of its range.
    void MakeFile(size_t length, uint64_t offset, uint64_t size)
    {
        m_Bytes.resize(length);
        // The period 251 shares no factor with power-of-two sizes, so equal places in neighbouring
        // chunks differ: byte 0 holds 0, byte 131072 holds 50.
        for (size_t i = 0; i < length; ++i)
            m_Bytes[i] = static_cast<uint8_t>(i % 251);
        // The process id and test name keep test processes running side by side off each other's
        // files.
        m_Path = ::testing::TempDir() + "VideoByteRangeServingTest_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
        FILE* file = std::fopen(m_Path.c_str(), "wb");
        // A failed ASSERT in this helper leaves MakeFile but not the test that called it.
        ASSERT_NE(nullptr, file);
        std::fwrite(m_Bytes.data(), 1, m_Bytes.size(), file);
        std::fclose(file);
        ASSERT_TRUE(m_Provider.Init(m_Path.c_str(), offset, size));
    }
    std::string URL() const { return std::string("nuvrovideo://") + m_Path; }

    std::string m_Path;
    std::vector<uint8_t> m_Bytes;
    // Closed before the file system goes.
    std::unique_ptr<VideoDataFileProvider> m_ProviderStorage = std::make_unique<VideoDataFileProvider>();
    // Must be declared after m_ProviderStorage, since members are initialised in order, and must
    // not be used once TearDown has reset it.
    VideoDataFileProvider& m_Provider = *m_ProviderStorage;
    Mutex m_Lock;
};

TEST_F(VideoByteRangeServingTest, TheClipIsDescribedAndServedFromItsOffsetToTheEnd)
{
    // A size of 0 makes the range run to the end of the file: 5000 - 1000 = 4000 bytes.
    MakeFile(5000, 1000, 0);
    AVAssetResourceLoadingRequest information(URL(), true, false);
    ASSERT_TRUE(ServeVideoLoadingRequest(information, m_Provider, m_Lock, 0));
    EXPECT_EQ("public.mpeg-4", information.contentInformationRequest()->contentType);
    EXPECT_EQ(4000, information.contentInformationRequest()->contentLength);
    EXPECT_TRUE(information.contentInformationRequest()->byteRangeAccessSupported);
    EXPECT_TRUE(information.isFinished());

    // Offset 10 in the clip is byte 1010 of the file.
    AVAssetResourceLoadingRequest data(URL(), false, true, 10, 100);
    ASSERT_TRUE(ServeVideoLoadingRequest(data, m_Provider, m_Lock, 0));
    ASSERT_EQ(100u, data.ReceivedBytes().size());
    EXPECT_TRUE(std::equal(data.ReceivedBytes().begin(), data.ReceivedBytes().end(), m_Bytes.begin() + 1010));
    EXPECT_TRUE(data.isFinished());
    EXPECT_EQ(1, GetPooledVideoReadBufferCount()) << "the piece's buffer went back to the pool";
    EXPECT_EQ(1, s_TimerStarts);
}

TEST_F(VideoByteRangeServingTest, OneAnswerServesAtMostEightPieces)
{
    MakeFile(3 << 20, 0, 0);
    const uint64_t chunk = 128 * 1024;
    // Asks for 2.5 MiB of a 3 MiB file, so it is the cap of 8 * 131072 = 1048576 bytes that ends
    // the answer, not the end of the clip.
    AVAssetResourceLoadingRequest request(URL(), false, true, 0, 20 * 128 * 1024);
    ASSERT_TRUE(ServeVideoLoadingRequest(request, m_Provider, m_Lock, chunk));
    EXPECT_EQ(std::vector<size_t>(8, chunk), request.PieceSizes());
    EXPECT_TRUE(request.isFinished()) << "finished; the platform asks for the rest";
    EXPECT_EQ(static_cast<int64_t>(8 * chunk), request.dataRequest()->currentOffset);
    EXPECT_EQ(1, GetPooledVideoReadBufferCount()) << "one buffer, reused for every piece";
}

TEST_F(VideoByteRangeServingTest, RequestsOutsideTheClipOrOfAnotherSchemeAreRefused)
{
    // The clip is bytes 500 to 1499 of 2000. The file has data on both sides, so a refusal must
    // come from the clip's bounds and not from a failed read.
    MakeFile(2000, 500, 1000);
    struct Case
    {
        const char* name;
        std::string url;
        int64_t offset, length;
        bool served;
        size_t bytes;
    };
    const Case cases[] = {
        {"another scheme", std::string("file://") + m_Path, 0, 10, false, 0},
        {"start past the end", URL(), 1001, 10, false, 0},
        {"start at the end", URL(), 1000, 10, false, 0},
        {"negative offset", URL(), -1, 10, false, 0},
        {"runs past the end: served up to it", URL(), 990, 100, true, 10},
        {"empty request at the end", URL(), 1000, 0, true, 0},
    };
    for (const Case& c : cases)
    {
        AVAssetResourceLoadingRequest request(c.url, false, true, c.offset, c.length);
        EXPECT_EQ(c.served, ServeVideoLoadingRequest(request, m_Provider, m_Lock, 0)) << c.name;
        EXPECT_EQ(c.bytes, request.ReceivedBytes().size()) << c.name;
        // The one case with bytes starts at 990 in the clip and gets 1000 - 990 = 10 of the 100 it
        // asked for.
        if (c.bytes > 0)
        {
            EXPECT_EQ(m_Bytes[500 + 990], request.ReceivedBytes()[0]) << c.name;
        }
    }
}

TEST_F(VideoByteRangeServingTest, ACancelledRequestEndsAfterTheCurrentPiece)
{
    MakeFile(1 << 20, 0, 0);
    AVAssetResourceLoadingRequest request(URL(), false, true, 0, 1 << 20);
    // Uncancelled, this request would take eight pieces of 128 KiB, so stopping at two shows the
    // cancel at work. The answer still counts as served.
    request.CancelAfterPieces(2);
    ASSERT_TRUE(ServeVideoLoadingRequest(request, m_Provider, m_Lock, 128 * 1024));
    EXPECT_EQ(2u, request.PieceSizes().size());
}

TEST_F(VideoByteRangeServingTest, SizeClassesArePowersOfTwoFrom128KiB)
{
    struct Case
    {
        size_t bytes;
        int sizeClass;
    };
    // Pairs sit on either side of a class edge: 131072 is exactly 2^17 and stays in class 0, one
    // byte more moves to class 1. 16 MiB is 2^24, the top class.
    const Case cases[] = {{1, 0}, {131072, 0}, {131073, 1}, {262144, 1}, {1 << 20, 3}, {16u << 20, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(c.sizeClass, GetVideoReadBufferClass(c.bytes)) << c.bytes;
}

TEST(VideoReadBufferTrim, OldBuffersGoWithARisingThreshold)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> ages;
        size_t freed;
    };
    // A buffer must be older than the threshold, not equal to it: a single buffer has 10 - 1 = 9,
    // so age 9 stays and age 10 goes. For {0, 50} the walk ends at 0 > 8 and never looks at 50.
    const Case cases[] = {
        {"twelve aged 11 down to 0: thresholds 1, 1, 1, 1, 2, 3, 4, then 5 keeps age 4", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, 7},
        {"one buffer aged 9 stays", {9}, 0},
        {"one buffer aged 10 goes", {10}, 1},
        {"the first young buffer stops the walk", {0, 50}, 0},
        {"none", {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.freed, CountVideoReadBuffersToTrim(c.ages)) << c.name;
}

TEST_F(VideoByteRangeServingTest, ThePoolReusesTheNewestBufferAndTrimsAgedOnes)
{
    // Both are taken before either is released, so they are two distinct buffers, both of class 0.
    void* first = AcquireVideoReadBuffer(1000);
    void* second = AcquireVideoReadBuffer(1000);
    ReleaseVideoReadBuffer(first, 1000);
    EXPECT_EQ(1, s_TimerStarts) << "the first pooled buffer starts the timer";
    ReleaseVideoReadBuffer(second, 1000);
    EXPECT_EQ(1, s_TimerStarts);
    EXPECT_EQ(second, AcquireVideoReadBuffer(1000)) << "newest first";
    ReleaseVideoReadBuffer(second, 1000);
    EXPECT_EQ(2, GetPooledVideoReadBufferCount());

    // Two buffers: the threshold is 8, then 9 for the second in the same trim.
    for (int i = 0; i < 9; ++i)
        TrimVideoReadBufferPool();
    // The ninth trim compared age 8 with threshold 8, freed nothing and then aged both to 9.
    EXPECT_EQ((std::vector<uint32_t>{9, 9}), GetVideoReadBufferAges(0));
    // 9 > 8 frees the first; the second fails 9 > 9, stays and ages to 10.
    TrimVideoReadBufferPool();
    EXPECT_EQ((std::vector<uint32_t>{10}), GetVideoReadBufferAges(0));
    EXPECT_EQ(0, s_TimerStops);
    // Alone, the last buffer faces threshold 9, and 10 > 9 frees it.
    TrimVideoReadBufferPool();
    EXPECT_EQ(0, GetPooledVideoReadBufferCount());
    EXPECT_EQ(1, s_TimerStops) << "the empty pool stops the timer";
}
} // namespace
