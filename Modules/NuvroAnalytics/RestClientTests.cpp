#include "Modules/NuvroAnalytics/RestClient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/FileUtilities.h"

using namespace NuvroEngine::Analytics;

namespace
{
class CountingRestListener final : public IRestDownloaderListener
{
public:
    void OnDownloadDone(RestDownloader&) override { calls.fetch_add(1); }
    std::atomic<int> calls{0};
};

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RestClientTest : public ::testing::TestWithParam<uint32_t>
{
protected:
    void SetUp() override { m_Folder = TestEnvironment::MakeTempFolder("rest"); }

    // Pumps the request's jobs and the scripted answers until the listener heard of
    // `calls` completions, within a time budget (requests may run on other workers).
    bool PumpUntil(const CountingRestListener& listener, int calls)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            m_Environment.Pump(&m_Connection);
            if (listener.calls.load() >= calls)
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Until `count` exchanges were sent and answered.
    bool PumpUntilPlayed(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::yield();
            m_Environment.Pump(&m_Connection);
            const auto exchanges = m_Connection.Exchanges();
            size_t played = 0;
            for (const auto& exchange : exchanges)
                played += exchange.played ? 1 : 0;
            if (played >= count)
                return true;
        }
        return false;
    }
    void PumpRounds(int rounds)
    {
        for (int round = 0; round < rounds; ++round)
            m_Environment.Pump(&m_Connection);
    }

    // The connection outlives the environment, whose shutdown aborts what is still live.
    TestWebConnection m_Connection;
    WebRequestTestEnvironment m_Environment{GetParam()};
    std::string m_Folder;
};
INSTANTIATE_TEST_SUITE_P(Workers, RestClientTest, ::testing::Values(0u, 3u));
} // namespace

TEST_P(RestClientTest, AGetWithoutADownloaderIsSentAndReachesNobody)
{
    m_Connection.Script("https://a.test/config", {});
    WebRequestRestClient client;
    client.SetUrl("https://a.test/config");
    client.SetRequestHeader("Accept", "*/*");
    EXPECT_FALSE(client.Get());
    ASSERT_TRUE(PumpUntilPlayed(1));
    PumpRounds(50);
    ASSERT_EQ(m_Connection.CountExchanges(), 1u);
    const TestWebConnection::Exchange exchange = m_Connection.Exchanges()[0];
    EXPECT_EQ(exchange.method, "GET");
    ASSERT_NE(exchange.headers.Get("Accept"), nullptr);
    EXPECT_STREQ(exchange.headers.Get("Accept"), "*/*");
}

TEST_P(RestClientTest, PostSendsACopyOfTheBodyAndAnEmptyBodyMakesNoUpload)
{
    CountingRestListener listener;
    RestDownloader downloader(&listener);
    WebRequestRestClient client;
    client.SetUrl("https://a.test/events");
    client.SetDownloader(&downloader);
    client.SetRequestHeader("Content-Type", "application/json");

    std::string body = "{\"a\":1}";
    client.SetPostData(body.data(), body.size());
    m_Connection.Script("https://a.test/events", {});
    EXPECT_FALSE(client.Post());
    // The client sent its own copy: changing the caller's bytes changes nothing.
    body.assign(body.size(), 'x');
    ASSERT_TRUE(PumpUntil(listener, 1));
    EXPECT_TRUE(downloader.IsDone());
    EXPECT_FALSE(downloader.HasFailed());
    EXPECT_EQ(client.GetResponseCode(), 200);

    client.SetPostData(body.data(), 0);
    m_Connection.Script("https://a.test/events", {});
    EXPECT_FALSE(client.Post());
    ASSERT_TRUE(PumpUntil(listener, 2));

    const auto exchanges = m_Connection.Exchanges();
    ASSERT_EQ(exchanges.size(), 2u);
    EXPECT_EQ(exchanges[0].method, "POST");
    EXPECT_EQ(exchanges[0].body, "{\"a\":1}");
    EXPECT_EQ(exchanges[0].bodyLength, 7u);
    EXPECT_EQ(exchanges[1].method, "POST");
    EXPECT_EQ(exchanges[1].bodyLength, 0u);
    EXPECT_TRUE(exchanges[1].body.empty());
}

TEST_P(RestClientTest, AbortLeavesTheResponseCodeAtZeroAndNothingReachesTheListener)
{
    CountingRestListener listener;
    RestDownloader downloader(&listener);
    WebRequestRestClient client;
    client.SetUrl("https://a.test/slow");
    client.SetDownloader(&downloader);
    EXPECT_EQ(client.GetResponseCode(), 0);
    m_Connection.Script("https://a.test/slow", {});
    EXPECT_FALSE(client.Get());
    // Sent, never answered, then aborted.
    for (int round = 0; round < 50; ++round)
        RunQueuedWebRequestJobs();
    client.Abort();
    EXPECT_EQ(client.GetResponseCode(), 0);
    EXPECT_FALSE(client.IsDone());
    PumpRounds(50);
    EXPECT_EQ(client.GetResponseCode(), 0);
    // The abort reached the downloader once at most, and nothing after the cleanup.
    EXPECT_LE(listener.calls.load(), 1);
}

TEST_P(RestClientTest, OnlyTheExactContentTypeNameSetsTheUploadContentType)
{
    struct Case
    {
        const char* name;
        const char* value;
        const char* mapValue;
        const char* contentType;
    };
    const Case cases[] = {
        {"Content-Type", "text/plain", "text/plain", "text/plain"},
        {"content-type", "application/json", "application/json", "text/plain"},
        {"CONTENT-TYPE", "a/b", "a/b", "text/plain"},
        {"Content-Type", "c/d", "c/d", "c/d"},
    };
    WebRequestRestClient client;
    for (const Case& test : cases)
    {
        client.SetRequestHeader(test.name, test.value);
        EXPECT_EQ(client.GetRequestHeaders().Count(), 1u) << test.name;
        EXPECT_EQ(client.GetRequestHeader("Content-Type").value_or(""), test.mapValue) << test.name;
        EXPECT_EQ(client.GetContentType(), test.contentType) << test.name;
    }
    EXPECT_FALSE(client.GetRequestHeader("Accept").has_value());
}

TEST_P(RestClientTest, AFileDownloaderWritesTheBodyAndKeepsTheResponseHeaders)
{
    CountingRestListener listener;
    WebFileDownloader downloader(&listener);
    const std::string target = m_Folder + "/deep/er/config.json";
    ASSERT_TRUE(downloader.SetTargetPath(target));
    EXPECT_TRUE(IsFileCreated(target));
    TestWebConnection::Response response;
    response.body = "{\"config\":true}";
    response.headers = {{"ETag", "\"v1\""}};
    response.blockSize = 4;
    m_Connection.Script("https://a.test/config", response);
    WebRequestRestClient& client = downloader.GetClient();
    client.SetUrl("https://a.test/config");
    client.SetDownloader(&downloader);
    EXPECT_FALSE(client.Get());
    ASSERT_TRUE(PumpUntil(listener, 1));
    EXPECT_FALSE(downloader.HasFailed());
    EXPECT_EQ(ReadWholeFile(target), "{\"config\":true}");
    EXPECT_EQ(downloader.GetBytesWritten(), 15u);
    EXPECT_EQ(client.GetResponseHeader("etag").value_or(""), "\"v1\"");
}

TEST_P(RestClientTest, ABodyThatCannotBeWrittenStillCompletes)
{
    CountingRestListener listener;
    RestFileDownloader downloader(&listener);
    const std::string target = m_Folder + "/config.json";
    ASSERT_TRUE(downloader.SetTargetPath(target));
    // The prepared file turns into a folder before the body arrives.
    ASSERT_TRUE(DeleteFileOrDirectory(target, false));
    ASSERT_TRUE(CreateDirectory(target));
    TestWebConnection::Response response;
    response.body = "body";
    m_Connection.Script("https://a.test/config", response);
    WebRequestRestClient client;
    client.SetUrl("https://a.test/config");
    client.SetDownloader(&downloader);
    EXPECT_FALSE(client.Get());
    ASSERT_TRUE(PumpUntil(listener, 1));
    EXPECT_TRUE(downloader.IsDone());
    EXPECT_FALSE(downloader.HasFailed());
    EXPECT_EQ(client.GetResponseCode(), 200);
    EXPECT_EQ(downloader.GetBytesWritten(), 0u);
}

TEST_P(RestClientTest, ATargetPathThatIsAFolderIsRefused)
{
    RestFileDownloader downloader;
    EXPECT_FALSE(downloader.SetTargetPath(m_Folder));
    EXPECT_TRUE(downloader.SetTargetPath(m_Folder + "/file"));
}

TEST(RestUploadHandlerTest, ReadsPeeksAndAdvancesWithinItsCopy)
{
    WebRequestUploadHandler* handler = new WebRequestUploadHandler("abcdef", 6);
    char buffer[8] = {};
    EXPECT_EQ(handler->Read(buffer, 2, 2), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    uint64_t length = 10;
    const uint8_t* chunk = handler->GetChunk(length);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(handler->Read(buffer, 1, 8), 2);
    EXPECT_EQ(handler->Read(buffer, 1, 8), 0);
    EXPECT_FLOAT_EQ(handler->GetProgress(), 1.0f);
    length = 3;
    EXPECT_EQ(handler->GetChunk(length), nullptr);
    EXPECT_EQ(length, 0u);
    handler->Advance(5);
    EXPECT_EQ(handler->GetRemaining(), 0u);
    handler->Reset();
    EXPECT_EQ(handler->GetRemaining(), 6u);
    handler->Release();

    WebRequestUploadHandler* empty = new WebRequestUploadHandler(nullptr, 0);
    EXPECT_EQ(empty->Read(buffer, 1, 1), 4294967295);
    EXPECT_FLOAT_EQ(empty->GetProgress(), 1.0f);
    empty->Release();
}
