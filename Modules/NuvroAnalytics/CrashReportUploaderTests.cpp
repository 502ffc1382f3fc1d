/*
 * Runs the uploader against a scripted connection and checks what was posted and what is kept
 * after a failure. Throw feeds exceptions into OnLogMessage, pumping m_Web moves the requests to
 * m_Connection, and Uploads parses the recorded bodies in the order they arrived. Tests about
 * retries script their own status codes and call SettleUploads between steps, so that each result
 * is collected before the next one. The other tests draw on a stock of prepared answers.
 */
#include "Modules/NuvroAnalytics/CrashReportUploader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <rapidjson/document.h>

#include "Modules/NuvroAnalytics/CrashReportingState.h"
#include "Modules/NuvroAnalytics/NuvroConnectSettings.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"

using namespace NuvroEngine::Analytics;

namespace
{
// Must match what Configure builds from the event URL in the fixture and "project-7", since
// answers are scripted for this URL and each posted request is compared with it.
const char kReportsUrl[] = "https://crash.test/api/v2/projects/project-7/reports";

class CrashReportUploaderFixture : public ::testing::Test
{
protected:
    // Only prepares settings and callbacks. Each test calls Configure itself and can change the
    // settings or set m_Pending before that.
    CrashReportUploaderFixture()
    {
        m_Settings.m_Enabled = true;
        m_Settings.m_EventUrl = "https://crash.test";
        m_Settings.m_LogBufferSize = 10;
        m_Uploader.SetPendingReportSource(
            [this] {
                // Moving the report out leaves m_Pending null, so the counter is what shows
                // whether the source was asked again.
                ++m_PendingAsked;
                return std::move(m_Pending);
            },
            [this] { ++m_PendingDelivered; });
    }

    // Until every upload has ended and been looked at; false when the budget ran out.
    bool SettleUploads()
    {
        // The time limit turns an upload that never ends into a failed assertion instead of a
        // hanging test.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            m_Web.Pump(&m_Connection);
            // Pumping alone is not enough: an ended request stays in m_Uploads until it is
            // collected, and only then is its failure or delivery recorded.
            m_Uploader.CollectFinishedUploads();
            if (m_Uploader.CountUploadsUnderWay() == 0)
                return true;
            std::this_thread::yield();
        }
        return false;
    }

    // The bodies posted so far, once every request began has reached the connection.
    std::vector<rapidjson::Document> Uploads(size_t expected)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Falls through when time runs out, so callers check the size of the result before they
        // index into it.
        while (m_Connection.CountExchanges() < expected && std::chrono::steady_clock::now() < deadline)
        {
            m_Web.Pump(&m_Connection);
            std::this_thread::yield();
        }
        // One more pump gives a surplus request the chance to arrive and break the expected count.
        m_Web.Pump(&m_Connection);
        std::vector<rapidjson::Document> documents;
        for (const TestWebConnection::Exchange& exchange : m_Connection.Exchanges())
        {
            EXPECT_EQ(exchange.url, kReportsUrl);
            EXPECT_EQ(exchange.method, "POST");
            EXPECT_STREQ(exchange.headers.Get("Content-Type"), "application/json");
            documents.emplace_back();
            documents.back().Parse(exchange.body.c_str());
            EXPECT_FALSE(documents.back().HasParseError()) << exchange.body;
        }
        return documents;
    }
    // The message is the same each time, so type and trace alone decide whether two calls count as
    // one exception.
    void Throw(const std::string& type, const std::string& trace = "Game.Battle.Resolve ()")
    {
        m_Uploader.OnLogMessage("Battle state lost", type, trace, CrashReportUploader::kExceptionLogType, 3);
    }

    // The connection outlives the environment, whose shutdown aborts what is still live.
    TestWebConnection m_Connection;
    WebRequestTestEnvironment m_Web{0};
    TestAnalyticsTimeSource m_Time;
    CrashReportingState m_Log{10};
    // Declared after the log, the time source and the web environment: it keeps references to the
    // first two, and being destroyed before all three it releases its requests while the
    // environment still exists.
    CrashReportUploader m_Uploader{m_Log, m_Time};
    CrashReportingSettings m_Settings;
    std::unique_ptr<CrashReportRecord> m_Pending;
    int m_PendingAsked = 0;
    int m_PendingDelivered = 0;
};

class CrashReportUploaderTest : public CrashReportUploaderFixture
{
protected:
    CrashReportUploaderTest()
    {
        // More answers than any test here uses up; the largest one makes 102 uploads.
        for (int i = 0; i < 200; ++i)
            m_Connection.Script(kReportsUrl, {});
    }
};

// Each test scripts its own answers, failures among them.
class CrashReportRetryTest : public CrashReportUploaderFixture
{
protected:
    // Answers are used up in the order given, one for each request, so the list reads as the
    // history of the uploads in a test.
    void Answer(std::initializer_list<int64_t> statuses)
    {
        for (int64_t status : statuses)
        {
            TestWebConnection::Response response;
            response.status = status;
            m_Connection.Script(kReportsUrl, response);
        }
    }
};
} // namespace

TEST_F(CrashReportUploaderTest, ThePendingNativeReportWaitsForAnEnabledConfiguration)
{
    m_Pending = std::make_unique<CrashReportRecord>();
    m_Pending->nativeCrashPresent = true;
    m_Pending->signal_name = "SIGSEGV";
    m_Settings.m_Enabled = false;
    m_Uploader.Configure(m_Settings, "project-7");
    // Dropped at the first check of OnLogMessage, as a disabled Configure neither starts capture
    // nor reaches the pending source.
    Throw("InvalidOperationException");
    EXPECT_EQ(m_PendingAsked, 0);
    EXPECT_FALSE(m_Uploader.IsStarted());
    EXPECT_EQ(m_Uploader.CountStoredReports(), 0u);

    m_Settings.m_Enabled = true;
    m_Uploader.Configure(m_Settings, "project-7");
    EXPECT_EQ(m_Uploader.GetReportsUrl(), kReportsUrl);
    EXPECT_EQ(m_PendingAsked, 1);
    const std::vector<rapidjson::Document> uploads = Uploads(1);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_STREQ(uploads[0]["native_crash"]["signal_name"].GetString(), "SIGSEGV");
    // Configured again, the pending report is not asked for a second time.
    m_Uploader.Configure(m_Settings, "project-7");
    // m_Started is already set, so Configure skips the source.
    EXPECT_EQ(m_PendingAsked, 1);
}

TEST_F(CrashReportUploaderTest, AnExceptionIsUploadedOnceAndItsRepetitionsAtTheFlush)
{
    m_Uploader.Configure(m_Settings, "project-7");
    for (int i = 1; i <= 12; ++i)
        m_Uploader.OnLogMessage("warning " + std::to_string(i), "", "", 2, i);
    // The first call uploads with a count of 1; the other two only raise the stored counter, which
    // the flush sends as 2.
    for (int i = 0; i < 3; ++i)
        Throw("InvalidOperationException");
    Throw("InvalidOperationException", "Game.Other ()");
    EXPECT_EQ(m_Uploader.CountStoredReports(), 2u);
    // Two reports are stored, but the one from "Game.Other ()" has no repetitions and is skipped.
    EXPECT_EQ(m_Uploader.FlushReports(), 1u);
    EXPECT_EQ(m_Uploader.CountStoredReports(), 0u);

    const std::vector<rapidjson::Document> uploads = Uploads(3);
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[0]["counter"].GetUint(), 1u);
    EXPECT_STREQ(uploads[0]["managed_exception"]["type"].GetString(), "InvalidOperationException");
    EXPECT_STREQ(uploads[0]["managed_exception"]["stack_trace"].GetString(), "Game.Battle.Resolve ()");
    // The ring of 10 held the last 10 warnings, oldest first; exceptions are not in it.
    const rapidjson::Value& log = uploads[0]["log_messages"];
    ASSERT_EQ(log.Size(), 10u);
    EXPECT_STREQ(log[0]["message"].GetString(), "warning 3");
    EXPECT_STREQ(log[9]["message"].GetString(), "warning 12");
    EXPECT_EQ(log[9]["frame"].GetUint(), 12u);
    // Another stack trace is another report.
    EXPECT_STREQ(uploads[1]["managed_exception"]["stack_trace"].GetString(), "Game.Other ()");
    EXPECT_EQ(uploads[2]["counter"].GetUint(), 2u);
    // The stored record is a copy of the one first sent, so the flush repeats its id and both
    // uploads can be matched.
    EXPECT_EQ(uploads[0]["client_report_id"].GetString(), std::string(uploads[2]["client_report_id"].GetString()));
}

TEST_F(CrashReportUploaderTest, TheLogSizeIsLimitedAndZeroTurnsTheRingOff)
{
    EXPECT_EQ(m_Uploader.SetLogBufferSize(51), "logBufferSize must be less than or equal to 50");
    // A refused size leaves the ring as it was.
    EXPECT_EQ(m_Log.LogCapacity(), 10u);
    EXPECT_EQ(m_Uploader.SetLogBufferSize(50), "");
    m_Settings.m_LogBufferSize = 0;
    m_Uploader.Configure(m_Settings, "project-7");
    // With capacity 0 OnLogMessage does not even build an entry, so the exception that follows
    // carries an empty log.
    m_Uploader.OnLogMessage("warning", "", "", 2, 1);
    Throw("E");
    const std::vector<rapidjson::Document> uploads = Uploads(1);
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0]["log_messages"].Empty());
}

TEST_F(CrashReportUploaderTest, TheHundredAndFirstDistinctExceptionFlushesAndStopsCapture)
{
    m_Uploader.Configure(m_Settings, "project-7");
    Throw("Repeated");
    Throw("Repeated");
    // Together with "Repeated" these make 101 keys. The last one exceeds the limit of 100 only
    // after its own upload has begun.
    for (int i = 0; i < 100; ++i)
        Throw("Distinct" + std::to_string(i));
    EXPECT_FALSE(m_Uploader.IsStarted());
    EXPECT_EQ(m_Uploader.CountStoredReports(), 0u);
    // Capture has stopped, so this must not add a 103rd upload.
    Throw("After");
    // 101 first uploads, then the one report with a repetition.
    const std::vector<rapidjson::Document> uploads = Uploads(102);
    ASSERT_EQ(uploads.size(), 102u);
    EXPECT_STREQ(uploads.back()["managed_exception"]["type"].GetString(), "Repeated");
    EXPECT_EQ(uploads.back()["counter"].GetUint(), 1u);
}

TEST_F(CrashReportUploaderTest, ReportsGoOnlyToAnHttpsUrl)
{
    m_Settings.m_EventUrl = "http://crash.test";
    m_Uploader.Configure(m_Settings, "project-7");
    Throw("E");
    // Gives a request begun by mistake the chance to reach the connection before the count is
    // checked.
    m_Web.Pump(&m_Connection);
    EXPECT_EQ(m_Connection.CountExchanges(), 0u);
    // The exception is still stored, with counter 0; its first occurrence waits in m_FailedCounts
    // because Upload made no request.
    EXPECT_EQ(m_Uploader.CountStoredReports(), 1u);
}

TEST_F(CrashReportRetryTest, APendingReportWhoseUploadFailedIsKeptAndSentAgain)
{
    // A server error, a client error and a success other than 200: only the last may release the
    // report.
    Answer({500, 404, 201});
    m_Pending = std::make_unique<CrashReportRecord>();
    m_Pending->nativeCrashPresent = true;
    m_Pending->signal_name = "SIGBUS";
    m_Uploader.Configure(m_Settings, "project-7");
    // The failure has to be collected before the next Configure, which sends nothing while the
    // upload is marked as under way.
    ASSERT_TRUE(SettleUploads());
    EXPECT_TRUE(m_Uploader.HoldsPendingReport());
    EXPECT_EQ(m_PendingDelivered, 0);

    // Every later configuration tries again, until an answer is 2xx.
    m_Uploader.Configure(m_Settings, "project-7");
    ASSERT_TRUE(SettleUploads());
    EXPECT_TRUE(m_Uploader.HoldsPendingReport());
    m_Uploader.Configure(m_Settings, "project-7");
    ASSERT_TRUE(SettleUploads());
    EXPECT_FALSE(m_Uploader.HoldsPendingReport());
    EXPECT_EQ(m_PendingDelivered, 1);
    // The retries used the report held in memory, not a new one from the source.
    EXPECT_EQ(m_PendingAsked, 1);

    const std::vector<rapidjson::Document> uploads = Uploads(3);
    ASSERT_EQ(uploads.size(), 3u);
    for (const rapidjson::Document& upload : uploads)
        EXPECT_STREQ(upload["native_crash"]["signal_name"].GetString(), "SIGBUS");
    // After the delivery m_PendingReport is empty, so another configuration adds no fourth upload.
    m_Uploader.Configure(m_Settings, "project-7");
    EXPECT_EQ(Uploads(3).size(), 3u);
}

TEST_F(CrashReportRetryTest, APendingReportIsNotSentTwiceWhileItsUploadIsUnderWay)
{
    Answer({200});
    m_Pending = std::make_unique<CrashReportRecord>();
    m_Uploader.Configure(m_Settings, "project-7");
    // Nothing is pumped between the two calls, so the second one finds m_PendingUploadUnderWay set
    // and leaves the report alone.
    m_Uploader.Configure(m_Settings, "project-7");
    ASSERT_TRUE(SettleUploads());
    EXPECT_EQ(m_Connection.CountExchanges(), 1u);
    EXPECT_EQ(m_PendingDelivered, 1);
}

TEST_F(CrashReportRetryTest, RepetitionsOfAFailedUploadGoWithTheNextFlush)
{
    // The first upload fails, so the flush tells all three occurrences.
    Answer({503, 200});
    m_Uploader.Configure(m_Settings, "project-7");
    for (int i = 0; i < 3; ++i)
        Throw("InvalidOperationException");
    // Moves the failed count of 1 to m_FailedCounts; the flush adds it to the 2 stored repetitions
    // and sends 3.
    ASSERT_TRUE(SettleUploads());
    EXPECT_EQ(m_Uploader.FlushReports(), 1u);
    ASSERT_TRUE(SettleUploads());
    const std::vector<rapidjson::Document> uploads = Uploads(2);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0]["counter"].GetUint(), 1u);
    EXPECT_EQ(uploads[1]["counter"].GetUint(), 3u);
    EXPECT_STREQ(uploads[1]["managed_exception"]["type"].GetString(), "InvalidOperationException");
    // Delivered: nothing is left to tell.
    EXPECT_EQ(m_Uploader.FlushReports(), 0u);
}

TEST_F(CrashReportRetryTest, AFlushWhoseUploadFailedIsToldAgainAtTheNextFlush)
{
    // In order: the first upload, the flush that fails, and the flush that repeats it.
    Answer({200, 500, 200});
    m_Uploader.Configure(m_Settings, "project-7");
    Throw("E");
    Throw("E");
    EXPECT_EQ(m_Uploader.FlushReports(), 1u);
    ASSERT_TRUE(SettleUploads());
    // The first flush emptied m_Stored, so this report is rebuilt from m_FailedCounts alone and
    // still carries 1.
    EXPECT_EQ(m_Uploader.FlushReports(), 1u);
    ASSERT_TRUE(SettleUploads());
    EXPECT_EQ(m_Uploader.FlushReports(), 0u);
    const std::vector<rapidjson::Document> uploads = Uploads(3);
    ASSERT_EQ(uploads.size(), 3u);
    EXPECT_EQ(uploads[1]["counter"].GetUint(), 1u);
    EXPECT_EQ(uploads[2]["counter"].GetUint(), 1u);
}

TEST_F(CrashReportUploaderTest, ReportsCarryTheDeviceSnapshotTakenAtTheLastConfiguration)
{
    int snapshots = 0;
    m_Uploader.SetDeviceSnapshotSource([&snapshots](CrashDeviceInfo& device) {
        ++snapshots;
        device.device_model = "iPhone14,2";
        // Gives each snapshot its own number, 41 and then 42, which shows the configuration a
        // report took its data from.
        device.sessionid = 40 + snapshots;
    });
    m_Uploader.Configure(m_Settings, "project-7");
    Throw("First");
    m_Uploader.Configure(m_Settings, "project-7");
    Throw("Second");
    // Throwing does not read the source; only the two configurations do.
    EXPECT_EQ(snapshots, 2);
    const std::vector<rapidjson::Document> uploads = Uploads(2);
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_STREQ(uploads[0]["device_model"].GetString(), "iPhone14,2");
    EXPECT_EQ(uploads[0]["sessionid"].GetUint64(), 41u);
    EXPECT_EQ(uploads[1]["sessionid"].GetUint64(), 42u);
    // The source never sets the platform or device type; FillReport adds them after copying the
    // snapshot.
    EXPECT_STREQ(uploads[1]["platform"].GetString(), "iPhonePlayer");
    EXPECT_EQ(uploads[1]["device_type"].GetInt(), 1);
}
