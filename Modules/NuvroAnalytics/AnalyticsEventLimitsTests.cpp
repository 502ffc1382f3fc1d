#include "Modules/NuvroAnalytics/AnalyticsEventLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Input/FakeClock.h"

namespace
{
class RecordingLimitNotices final : public IAnalyticsLimitNotices
{
public:
    struct Notice
    {
        bool reached;
        uint32_t number; // the limit, or the dropped count
        uint64_t elapsedMs;
        uint64_t remainingMs;
        std::string fullName;
        bool custom;
    };
    void LimitReached(uint32_t limit, uint64_t elapsedMs, uint64_t remainingMs, const core::string& fullName, bool custom) override
    {
        notices.push_back({true, limit, elapsedMs, remainingMs, fullName.c_str(), custom});
    }
    void LimitResumed(uint32_t droppedCount, const core::string& fullName, bool custom) override
    {
        notices.push_back({false, droppedCount, 0, 0, fullName.c_str(), custom});
    }
    std::vector<Notice> notices;
};

class AnalyticsEventLimitsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Limits.SetServiceEnabled("analytics", true); }

    FakeClock m_Clock;
    RecordingLimitNotices m_Notices;
    AnalyticsEventLimits m_Limits{m_Clock, m_Notices};
};

TEST_F(AnalyticsEventLimitsTest, FullNamesAreFormattedWithTheServicePrefixByDefault)
{
    EXPECT_EQ("analytics.appStart.v1", FormatEventName("appStart", 1, ""));
    EXPECT_EQ("perf.frame.v12", FormatEventName("frame", 12, "perf"));
}

TEST_F(AnalyticsEventLimitsTest, NamesLongerThanTheLimitAreRefused)
{
    const core::string hundred(100, 'a');
    const core::string hundredAndOne(101, 'b');
    EXPECT_EQ(kAnalyticsLimitAccepted, m_Limits.CheckEventLimits(hundred, true));
    EXPECT_EQ(kAnalyticsLimitSizeLimit, m_Limits.CheckEventLimits(hundredAndOne, true));
    EXPECT_EQ(kAnalyticsLimitNotRegistered, m_Limits.CheckEventLimits("analytics.unknown.v1", false));
    EXPECT_EQ(10000u, m_Limits.GetRegisteredLimits(hundred).maxEventPerHour) << "registered on first use";
    EXPECT_EQ(100u, m_Limits.GetRegisteredLimits(hundred).maxNumOfItems);
}

TEST_F(AnalyticsEventLimitsTest, ConfiguredLimitsTakePrecedence)
{
    m_Limits.SetEventLimits("analytics.a.v1", 1000, 10);
    NamedLimitEventConfig configured;
    configured["analytics.a.v1"].enabled = false;
    configured["analytics.b.v1"].limits = 5;
    m_Limits.SetConfiguredLimits(configured);
    EXPECT_EQ(kAnalyticsLimitNotRegistered, m_Limits.CheckEventLimits("analytics.a.v1", true));
    EXPECT_EQ(kAnalyticsLimitSizeLimit, m_Limits.CheckEventLimits("analytics.b.v1", true));
}

TEST_F(AnalyticsEventLimitsTest, TheHourlyWindowSendsOneReachedAndOneResumedNotice)
{
    const core::string name = "analytics.tap.v1";
    m_Limits.SetEventLimits(name, 100, 10);
    m_Clock.Set(10.0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(kAnalyticsLimitAccepted, m_Limits.CheckEventLimits(name, true)) << i;
    EXPECT_EQ(kAnalyticsLimitHourlyLimit, m_Limits.CheckEventLimits(name, true));
    ASSERT_EQ(1u, m_Notices.notices.size());
    EXPECT_TRUE(m_Notices.notices[0].reached);
    EXPECT_EQ(100u, m_Notices.notices[0].number);
    EXPECT_EQ(10000u, m_Notices.notices[0].elapsedMs) << "the first window starts at the clock's zero";
    EXPECT_EQ(3590000u, m_Notices.notices[0].remainingMs);
    EXPECT_FALSE(m_Notices.notices[0].custom);

    m_Clock.Set(3599.999);
    EXPECT_EQ(kAnalyticsLimitHourlyLimit, m_Limits.CheckEventLimits(name, true));
    EXPECT_EQ(1u, m_Notices.notices.size()) << "further refusals in the window are silent";

    m_Clock.Set(3600.0);
    EXPECT_EQ(kAnalyticsLimitAccepted, m_Limits.CheckEventLimits(name, true));
    ASSERT_EQ(2u, m_Notices.notices.size());
    EXPECT_FALSE(m_Notices.notices[1].reached);
    EXPECT_EQ(2u, m_Notices.notices[1].number) << "the dropped count";
    EXPECT_EQ(name.c_str(), m_Notices.notices[1].fullName);
    EXPECT_EQ(1u, m_Limits.FindLimiterState(name)->count);
    EXPECT_EQ(3600000u, m_Limits.FindLimiterState(name)->windowStartMs);
}

TEST_F(AnalyticsEventLimitsTest, RegistrationChecksItsData)
{
    const struct
    {
        uint32_t perHour;
        uint32_t items;
        const char* vendorKey;
        AnalyticsLimitResult expected;
    } cases[] = {
        {100, 10, "nuvro.store", kAnalyticsLimitAccepted},
        {10000, 1000, "nuvro.store", kAnalyticsLimitAccepted},
        {10001, 10, "nuvro.store", kAnalyticsLimitSizeLimit},
        {100, 1001, "nuvro.store", kAnalyticsLimitTooManyItems},
        {100, 10, "nuvro", kAnalyticsLimitInvalidData},
        {100, 10, "other.store", kAnalyticsLimitInvalidData},
        {100, 0, "nuvro.store", kAnalyticsLimitInvalidData},
        {0, 10, "nuvro.store", kAnalyticsLimitInvalidData},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m_Limits.RegisterEventLimits("purchase", c.perHour, c.items, c.vendorKey, 1, "")) << c.perHour << " " << c.items << " "
                                                                                                            << c.vendorKey;
    EXPECT_EQ(10000u, m_Limits.GetRegisteredLimits("analytics.purchase.v1").maxEventPerHour);
    EXPECT_EQ(1000u, m_Limits.GetRegisteredLimits("analytics.purchase.v1").maxNumOfItems);
}

TEST_F(AnalyticsEventLimitsTest, NothingRegistersWithoutAnEnabledServiceOrWhenTheConfigurationDisablesAnalytics)
{
    m_Limits.SetServiceEnabled("deviceStats", true);
    m_Limits.SetServiceEnabled("analytics", false);
    EXPECT_TRUE(m_Limits.HasEnabledServices());
    m_Limits.SetServiceEnabled("deviceStats", false);
    m_Limits.SetServiceEnabled("deviceStats", false);
    EXPECT_FALSE(m_Limits.HasEnabledServices());
    EXPECT_EQ(kAnalyticsLimitNotRegistered, m_Limits.RegisterEventLimits("purchase", 100, 10, "nuvro.store", 1, ""));

    m_Limits.SetServiceEnabled("analytics", true);
    m_Limits.SetAnalyticsEnabledByConfig(false);
    EXPECT_FALSE(m_Limits.IsSending());
    EXPECT_EQ(kAnalyticsLimitNotRegistered, m_Limits.RegisterEventLimits("purchase", 100, 10, "nuvro.store", 1, ""));
}
} // namespace
