#include "Modules/NuvroAnalytics/AnalyticsEventSubmission.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/AnalyticsEvents.h"
#include "Modules/NuvroAnalytics/TestAnalyticsAllocations.h"
#include "Modules/NuvroAnalytics/TestAnalyticsEventTarget.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"

using namespace NuvroEngine::Analytics;

namespace
{
class AnalyticsEventSubmissionTest : public ::testing::Test
{
protected:
    AnalyticsEventSubmissionTest() { m_Submission.GetLimits().SetServiceEnabled("analytics", true); }

    AnalyticsLimitResult Send(const char* name, bool important = false, int32_t flags = 0)
    {
        BaseAnalyticsEvent event(name, flags);
        return m_Submission.SendServiceEvent(event, important, false);
    }

    TestAnalyticsTimeSource m_Time;
    TestAnalyticsEventTarget m_Target;
    AnalyticsEventSubmission m_Submission{m_Time, m_Target};
};

TEST_F(AnalyticsEventSubmissionTest, AnEventIsStampedWrappedAndHandedOn)
{
    m_Time.elapsed = 2.5;
    EXPECT_EQ(Send("appStart", false, 3), kAnalyticsLimitAccepted);
    ASSERT_EQ(m_Target.handed.size(), 1u);
    EXPECT_EQ(m_Target.handed[0].type, "analytics.appStart.v1");
    EXPECT_EQ(m_Target.handed[0].json, R"({"type":"analytics.appStart.v1","msg":{"ts":1767225600000,"t_since_start":2500000}})");
    EXPECT_EQ(m_Target.handed[0].flags, 3);
    EXPECT_EQ(m_Target.handed[0].marker, 2);

    // Version 0 has neither a version in its type nor the line marker.
    BaseAnalyticsEvent plain("appStop", 0);
    EXPECT_EQ(m_Submission.SendEventRecord(plain, "", 0, false, true), kAnalyticsLimitAccepted);
    EXPECT_EQ(m_Target.handed[1].type, "appStop");
    EXPECT_EQ(m_Target.handed[1].marker, 0);
}

TEST_F(AnalyticsEventSubmissionTest, TheTimeStampFollowsTheEngineClockNotLaterWallClockJumps)
{
    m_Time.elapsed = 10.0;
    EXPECT_EQ(m_Submission.GetTimestampMs(), 1767225600000u);
    m_Time.elapsed = 12.25;
    m_Time.wallMs = 1000;
    EXPECT_EQ(m_Submission.GetTimestampMs(), 1767225602250u);
    EXPECT_EQ(m_Submission.GetTimeSinceStartUs(), 12250000u);
}

TEST_F(AnalyticsEventSubmissionTest, FullNamesOfMoreThanAHundredBytesAreRefused)
{
    // "analytics." + name + ".v1": 13 bytes around the name.
    EXPECT_EQ(Send(std::string(87, 'n').c_str()), kAnalyticsLimitAccepted);
    EXPECT_EQ(Send(std::string(88, 'n').c_str()), kAnalyticsLimitSizeLimit);
    EXPECT_EQ(m_Target.handed.size(), 1u);
}

TEST_F(AnalyticsEventSubmissionTest, TheHourlyLimitSendsOneReachedAndOneResumedNotice)
{
    m_Submission.GetLimits().SetEventLimits("analytics.levelUp.v1", 100, 10);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Send("levelUp"), kAnalyticsLimitAccepted);
    EXPECT_EQ(Send("levelUp"), kAnalyticsLimitHourlyLimit);
    EXPECT_EQ(Send("levelUp"), kAnalyticsLimitHourlyLimit);
    ASSERT_EQ(m_Target.handed.size(), 101u);
    EXPECT_EQ(m_Target.handed[100].type, "analytics.eventLimitReached.v1");
    EXPECT_NE(m_Target.handed[100].json.find(R"("limit":100,)"), std::string::npos);
    EXPECT_NE(m_Target.handed[100].json.find(R"("name":"analytics.levelUp.v1")"), std::string::npos);

    m_Time.Advance(3600.0);
    EXPECT_EQ(Send("levelUp"), kAnalyticsLimitAccepted);
    ASSERT_EQ(m_Target.handed.size(), 103u);
    EXPECT_EQ(m_Target.handed[101].type, "analytics.eventLimitResumed.v1");
    EXPECT_NE(m_Target.handed[101].json.find(R"("dropped_events":2,"name":"analytics.levelUp.v1")"), std::string::npos);
    EXPECT_EQ(m_Target.handed[102].type, "analytics.levelUp.v1");
}

TEST_F(AnalyticsEventSubmissionTest, EventsWaitUntilTheServiceRunsUnlessTheyAreImportant)
{
    const struct
    {
        bool initialized;
        bool running;
        bool important;
        int32_t flags;
        bool handedAtOnce;
    } cases[] = {
        {true, true, false, 0, true},   {true, false, false, 0, false}, {true, false, true, 0, true},
        {false, false, true, 0, false}, {false, false, true, 4, true},  {false, true, false, 4, true},
        {false, true, false, 0, false},
    };
    for (const auto& row : cases)
    {
        m_Target.handed.clear();
        m_Submission.DiscardPending();
        m_Target.initialized = row.initialized;
        m_Target.running = row.running;
        EXPECT_EQ(Send("appResume", row.important, row.flags), kAnalyticsLimitAccepted);
        EXPECT_EQ(m_Target.handed.size(), row.handedAtOnce ? 1u : 0u) << row.initialized << row.running << row.important << row.flags;
        EXPECT_EQ(m_Submission.CountPending(), row.handedAtOnce ? 0u : 1u);
    }
}

TEST_F(AnalyticsEventSubmissionTest, PendingEventsAreHandedOnInTheirOrderOrDiscarded)
{
    m_Target.running = false;
    Send("appStart");
    Send("appInstall");
    Send("deviceInfo");
    EXPECT_TRUE(m_Target.handed.empty());
    m_Submission.FlushPending();
    EXPECT_EQ(m_Target.Types(), (std::vector<std::string>{"analytics.appStart.v1", "analytics.appInstall.v1", "analytics.deviceInfo.v1"}));
    EXPECT_EQ(m_Submission.CountPending(), 0u);

    Send("appRunning");
    m_Submission.DiscardPending();
    m_Submission.FlushPending();
    EXPECT_EQ(m_Target.handed.size(), 3u);
}

TEST_F(AnalyticsEventSubmissionTest, WithoutAnEnabledServiceNewEventsAreDroppedAndPendingOnesStay)
{
    m_Target.running = false;
    Send("appStart");
    m_Submission.GetLimits().SetServiceEnabled("analytics", false);
    Send("appInstall");
    EXPECT_EQ(m_Submission.CountPending(), 1u);
    EXPECT_EQ(m_Submission.SendApiUsage("Analytics.CustomEvent"), kAnalyticsLimitNotRegistered);

    m_Submission.GetLimits().SetServiceEnabled("analytics", true);
    m_Submission.GetLimits().SetAnalyticsEnabledByConfig(false);
    Send("appRunning");
    EXPECT_EQ(m_Submission.CountPending(), 1u);
}

TEST_F(AnalyticsEventSubmissionTest, ApiUsageAndParameterEventsCarryTheirParameters)
{
    EXPECT_EQ(m_Submission.SendApiUsage("Analytics.CustomEvent"), kAnalyticsLimitAccepted);
    rapidjson::Document parameters(rapidjson::kObjectType);
    parameters.AddMember("subsystem", "camera-1", parameters.GetAllocator());
    EXPECT_EQ(m_Submission.SendEventWithParams("xrSubsystemStart", parameters, 1, ""), kAnalyticsLimitAccepted);
    ASSERT_EQ(m_Target.handed.size(), 2u);
    EXPECT_EQ(m_Target.handed[0].json, R"({"type":"analytics.apiUsage.v1","msg":{"api_name":"Analytics.CustomEvent","ts":1767225600000,"t_since_start":100000000}})");
    EXPECT_EQ(m_Target.handed[1].json, R"({"type":"analytics.xrSubsystemStart.v1","msg":{"subsystem":"camera-1","ts":1767225600000,"t_since_start":100000000}})");
    // The caller's object is copied, not taken.
    EXPECT_EQ(parameters.MemberCount(), 1u);
}

TEST_F(AnalyticsEventSubmissionTest, SendingAnEventAllocatesNothingOnceWarm)
{
    // Records return to their pool when the dispatcher lets them go, and the texts, the
    // JSON pool and the pending list keep their capacity.
    m_Target.keepCopies = false;
    rapidjson::Document parameters(rapidjson::kObjectType);
    parameters.AddMember("subsystem", "camera-1", parameters.GetAllocator());
    parameters.AddMember("count", 3, parameters.GetAllocator());
    BaseAnalyticsEvent running("appRunning", 0);
    const struct
    {
        const char* what;
        bool pending;
        std::function<AnalyticsLimitResult()> send;
    } rows[] = {
        {"a service event through the limits", false, [&] { return m_Submission.SendServiceEvent(running, false, false); }},
        {"an event without limits or version", false, [&] { return m_Submission.SendEventRecord(running, "", 0, false, true); }},
        {"a parameter event", false, [&] { return m_Submission.SendEventWithParams("xrStart", parameters, 1, "game"); }},
        {"an event kept until the service runs", true, [&] { return m_Submission.SendServiceEvent(running, false, false); }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        m_Target.running = !row.pending;
        auto sendOne = [&] {
            ASSERT_EQ(row.send(), kAnalyticsLimitAccepted);
            if (row.pending)
                m_Submission.FlushPending();
        };
        for (int i = 0; i < 3; ++i)
            sendOne();
        const size_t handed = m_Target.handedCount;
        AllocationCountScope allocations;
        for (int i = 0; i < 200; ++i)
            sendOne();
        EXPECT_EQ(CountAllAllocations(allocations), 0u);
        EXPECT_EQ(m_Target.handedCount, handed + 200);
        EXPECT_GT(m_Target.lastJsonSize, 0u);
        // The count is live: a text too long for its own inline room shows.
        core::string probe;
        probe.assign(64, 'x');
        EXPECT_GE(CountAllAllocations(allocations), 1u);
    }
}
} // namespace
