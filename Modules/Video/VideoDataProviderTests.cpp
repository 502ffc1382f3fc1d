#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Modules/Video/VideoDataProvider.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/File/FileUtilities.h"

namespace
{
// "0123456789" repeated: byte i is '0' + i % 10.
std::string DigitBytes(size_t count)
{
    std::string bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>('0' + i % 10));
    return bytes;
}

class VideoDataProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        m_Path = ::testing::TempDir() + "VideoDataProviderTest_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
        std::ofstream(m_Path, std::ios::binary) << DigitBytes(100);
    }
    void TearDown() override { DestroyGlobalFileSystem(); }

    std::string m_Path;
};

std::string ReadAll(VideoDataProvider& provider, uint64_t length)
{
    std::string bytes(static_cast<size_t>(length), '\0');
    bytes.resize(static_cast<size_t>(provider.Read(length, bytes.data())));
    return bytes;
}
} // namespace

TEST(VideoDataRange, ClipsTheRangeToTheSource)
{
    struct Case
    {
        uint64_t length, offset, size, base, rangeSize;
    };
    const Case cases[] = {
        {100, 0, 0, 0, 100},  {100, 10, 0, 10, 90}, {100, 10, 20, 10, 20},
        {100, 90, 50, 90, 10}, {100, 150, 0, 100, 0}, {100, 150, 5, 100, 0},
        {0, 0, 0, 0, 0},
    };
    for (const Case& test : cases)
    {
        uint64_t base = 1, size = 1;
        ComputeVideoDataRange(test.length, test.offset, test.size, base, size);
        EXPECT_EQ(test.base, base) << test.offset << " " << test.size;
        EXPECT_EQ(test.rangeSize, size) << test.offset << " " << test.size;
    }
}

TEST_F(VideoDataProviderTest, PathsLoseTheFilePrefixAndURLsStay)
{
    struct Case
    {
        const char* path;
        bool url;
    };
    const Case cases[] = {{"http://host/a.webm", true}, {"https://host/a.webm?x=1", true}, {"ftp://h/f", true},
                          {"://nothing", false},        {"C:/movie.webm", false},          {"file://x", true},
                          {"dir/a.webm", false},        {"1http://x", false}};
    for (const Case& test : cases)
        EXPECT_EQ(test.url, IsVideoDataURL(test.path)) << test.path;
    EXPECT_EQ(core::string("http://host/a.webm"), ResolveVideoDataPath("http://host/a.webm"));
    EXPECT_EQ(PathToAbsolutePath(m_Path.c_str()), ResolveVideoDataPath(("file://" + m_Path).c_str()));
    EXPECT_EQ(PathToAbsolutePath("dir/a.webm"), ResolveVideoDataPath("dir/a.webm"));
}

TEST_F(VideoDataProviderTest, BothLocalProvidersServeTheRange)
{
    std::unique_ptr<VideoDataProvider> providers[] = {std::make_unique<VideoDataFileProvider>(), std::make_unique<VideoDataMemProvider>()};
    for (auto& provider : providers)
    {
        ASSERT_TRUE(provider->Init(m_Path.c_str(), 10, 20));
        EXPECT_EQ(20u, provider->GetSize());
        EXPECT_EQ(0u, provider->GetPosition());
        EXPECT_EQ("0123", ReadAll(*provider, 4));
        EXPECT_EQ(4u, provider->GetPosition());
        EXPECT_EQ(DigitBytes(20).substr(4), ReadAll(*provider, 100));
        EXPECT_EQ("", ReadAll(*provider, 1));

        char bytes[8] = {};
        EXPECT_EQ(3u, provider->ReadAt(17, 8, bytes));
        EXPECT_EQ(std::string("789"), std::string(bytes, 3));
        EXPECT_EQ(0u, provider->ReadAt(20, 8, bytes));

        // Seeking past the end stops at the end.
        EXPECT_TRUE(provider->Seek(500));
        EXPECT_EQ(20u, provider->GetPosition());
        EXPECT_EQ("", ReadAll(*provider, 4));
        EXPECT_TRUE(provider->Seek(5));
        EXPECT_EQ("56", ReadAll(*provider, 2));

        // A size past the end is clipped to the end.
        ASSERT_TRUE(provider->Init(m_Path.c_str(), 95, 50));
        EXPECT_EQ(5u, provider->GetSize());
        EXPECT_EQ("56789", ReadAll(*provider, 50));
    }
}

TEST_F(VideoDataProviderTest, ReadAtMovesOnlyTheFilePosition)
{
    VideoDataFileProvider file;
    VideoDataMemProvider memory;
    ASSERT_TRUE(file.Init(m_Path.c_str(), 10, 0));
    ASSERT_TRUE(memory.Init(m_Path.c_str(), 10, 0));
    char bytes[5];
    EXPECT_EQ(5u, file.ReadAt(30, 5, bytes));
    EXPECT_EQ(5u, memory.ReadAt(30, 5, bytes));
    EXPECT_EQ(35u, file.GetPosition());
    EXPECT_EQ(0u, memory.GetPosition());
}

TEST_F(VideoDataProviderTest, AnOffsetPastTheEndGivesAnEmptyRange)
{
    VideoDataFileProvider file;
    VideoDataMemProvider memory;
    EXPECT_TRUE(file.Init(m_Path.c_str(), 500, 0));
    EXPECT_EQ(0u, file.GetSize());
    EXPECT_TRUE(memory.Init(m_Path.c_str(), 500, 0));
    EXPECT_EQ(0u, memory.GetSize());
    char byte;
    EXPECT_EQ(0u, file.Read(1, &byte));
    EXPECT_EQ(0u, memory.Read(1, &byte));
}

TEST_F(VideoDataProviderTest, AMissingFileReadsNothing)
{
    const std::string missing = m_Path + ".missing";
    VideoDataFileProvider file;
    VideoDataMemProvider memory;
    ASSERT_TRUE(file.Init(m_Path.c_str(), 0, 0));
    EXPECT_FALSE(file.Init(missing.c_str(), 0, 0));
    EXPECT_FALSE(memory.Init(missing.c_str(), 0, 0));
    EXPECT_FALSE(file.Init(nullptr, 0, 0));
    char byte;
    EXPECT_EQ(0u, file.GetSize());
    EXPECT_EQ(0u, file.Read(1, &byte));
    EXPECT_EQ(0u, file.ReadAt(0, 1, &byte));
    EXPECT_FALSE(file.Seek(0));
    EXPECT_EQ(0u, file.GetPosition());
    EXPECT_EQ(0u, memory.GetSize());
}

namespace
{
class VideoDataWebProviderTest : public ::testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override
    {
        VideoDataWebProvider::SetWaitFunction(&PumpOnce, this);
        // With workers the download ends on their threads: each look then also waits a
        // moment, and the budget is far beyond what a loaded machine needs.
        VideoDataWebProvider::SetWaitBudget(GetParam() == 0 ? 1000 : 20000);
    }
    void TearDown() override { VideoDataWebProvider::ResetWaiting(); }
    static void PumpOnce(void* self)
    {
        VideoDataWebProviderTest* test = static_cast<VideoDataWebProviderTest*>(self);
        if (test->m_Deliver)
            test->m_Environment.Pump(&test->m_Connection);
        if (test->GetParam() != 0)
            Thread::Sleep(0.001);
        ++test->m_Waits;
    }
    // Before the environment, so that its workers, which may still be finishing a
    // request that ends on their thread, stop before the connection goes.
    TestWebConnection m_Connection;
    WebRequestTestEnvironment m_Environment{GetParam()};
    bool m_Deliver = true;
    int m_Waits = 0;
};
INSTANTIATE_TEST_SUITE_P(Workers, VideoDataWebProviderTest, ::testing::Values(0u, 2u));
} // namespace

TEST_P(VideoDataWebProviderTest, KeepsTheRangeOfADownload)
{
    TestWebConnection::Response response;
    response.body = DigitBytes(100);
    response.blockSize = 7;
    m_Connection.Script("http://videos/a.webm", response);
    VideoDataWebProvider provider;
    ASSERT_TRUE(provider.Init("http://videos/a.webm", 90, 50));
    EXPECT_EQ(10u, provider.GetSize());
    std::string bytes(10, '\0');
    EXPECT_EQ(10u, provider.Read(10, bytes.data()));
    EXPECT_EQ("0123456789", bytes);

    // An empty range is a failure for a download.
    m_Connection.Script("http://videos/a.webm", response);
    EXPECT_FALSE(provider.Init("http://videos/a.webm", 100, 0));
    EXPECT_EQ(0u, provider.GetSize());
}

TEST_P(VideoDataWebProviderTest, AFailedOrUnfinishedDownloadKeepsNothing)
{
    TestWebConnection::Response notFound;
    notFound.status = 404;
    notFound.body = DigitBytes(30);
    TestWebConnection::Response broken;
    broken.body = DigitBytes(30);
    broken.platformError = -1005;
    m_Connection.Script("http://videos/missing.webm", notFound);
    m_Connection.Script("http://videos/broken.webm", broken);
    VideoDataWebProvider provider;
    EXPECT_FALSE(provider.Init("http://videos/missing.webm", 0, 0));
    EXPECT_EQ(0u, provider.GetSize());
    EXPECT_FALSE(provider.Init("http://videos/broken.webm", 0, 0));
    EXPECT_EQ(0u, provider.GetSize());

    // A download that never ends is given up after the budget.
    m_Deliver = false;
    m_Waits = 0;
    TestWebConnection::Response slow;
    slow.body = DigitBytes(30);
    m_Connection.Script("http://videos/slow.webm", slow);
    VideoDataWebProvider::SetWaitBudget(25);
    EXPECT_FALSE(provider.Init("http://videos/slow.webm", 0, 0));
    EXPECT_EQ(25, m_Waits);
    m_Deliver = true;
    for (int i = 0; i < 50; ++i)
        m_Environment.Pump(&m_Connection);
}

TEST(VideoDataPaths, LoggedURLsLoseTheirUserInfoAndQuery)
{
    struct Case
    {
        const char* path;
        const char* shown;
    };
    const Case cases[] = {
        {"https://user:secret@host/a.webm?token=1", "https://host/a.webm"},
        {"http://host/a.webm#part", "http://host/a.webm"},
        {"http://host/dir@2/a.webm", "http://host/dir@2/a.webm"},
        {"http://me@host", "http://host"},
        {"local/a.webm?x", "local/a.webm?x"},
    };
    for (const Case& test : cases)
        EXPECT_EQ(core::string(test.shown), VideoPathForLog(test.path)) << test.path;
}
