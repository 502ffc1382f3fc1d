/*
 * Checks the configuration readers by feeding them small JSON texts, and the persistent values by
 * writing and reading their text. Most cases enter through ReadConnect, which parses a text and
 * applies its "connect" member to a ConfigValue. Where a test applies several texts to the same
 * object, their order matters, because each expectation depends on what the earlier ones left
 * behind. Elsewhere a new object is made so that the defaults are the starting point.
 */
#include "Modules/NuvroAnalytics/AnalyticsConfigRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Logging/LogCapture.h"

namespace
{
// A parse error is reported but does not stop the test; the document is then null and the readers
// find nothing in it.
rapidjson::Document ParseRecord(const char* text)
{
    rapidjson::Document document;
    document.Parse(text);
    EXPECT_FALSE(document.HasParseError()) << text;
    return document;
}

// The temporary document is gone when this returns, so everything checked afterwards must have
// been copied into config.
void ReadConnect(ConfigValue& config, const char* text)
{
    ReadConnectConfig(config, "connect", ParseRecord(text));
}

TEST(AnalyticsConfigRecordsTest, NumberListsTakeTheNonZeroEntriesAmongTheFirstTwenty)
{
    // Builds "[1,2,...,25]"; the entries 21 to 25 lie beyond the limit and must not show up.
    std::string twentyFive = "[";
    for (int i = 1; i <= 25; ++i)
        twentyFive += std::to_string(i) + (i < 25 ? "," : "]");
    std::vector<int32_t> firstTwenty;
    for (int i = 1; i <= 20; ++i)
        firstTwenty.push_back(i);
    // The second to fourth cases have no usable entry and so expect the default delays. "5" in
    // quotes would do as an entry, but here it stands in place of the array and is ignored.
    const struct
    {
        std::string list;
        std::vector<int32_t> expected;
    } cases[] = {
        {"[0, 5]", {5}},
        {"[0, 0]", {1, 2, 30, 60, 120, 300}},
        {"[]", {1, 2, 30, 60, 120, 300}},
        {"\"5\"", {1, 2, 30, 60, 120, 300}},
        {twentyFive, firstTwenty},
    };
    for (const auto& c : cases)
    {
        ConfigValue config;
        const std::string text = R"({"connect": {"session": {"dispatch_retry_in_sec": )" + c.list + "}}}";
        ReadConnect(config, text.c_str());
        EXPECT_EQ(c.expected, config.session.dispatchRetryInSec) << c.list;
    }
    // The other list uses the same reader; the zero in the middle is left out and the rest keep
    // their order.
    ConfigValue config;
    ReadConnect(config, R"({"connect": {"app_running_timeout_in_sec": [60, 0, 300]}})");
    EXPECT_EQ((std::vector<int32_t>{60, 300}), config.appRunningTimeoutInSec);
}

// Applies three documents to one object. Only the second carries limit_user_tracking, so the other
// values checked must come from the first or from the defaults.
TEST(AnalyticsConfigRecordsTest, LaterDocumentsKeepWhatTheyOmit)
{
    ConfigValue config;
    ReadConnect(config, R"({"connect": {"enabled": false, "protocol_version": 3, "player_opted_out": true,
        "session": {"resume_timeout_in_sec": 60, "grouping": {"max_num_in_queue": 7, "max_num_in_group": 2}}}})");
    ReadConnect(config, R"({"connect": {"limit_user_tracking": true, "session": {"resume_timeout_in_sec": 0}}})");
    // There is no "connect" member here, so the true under "analytics" must not undo the false set
    // by the first document.
    ReadConnect(config, R"({"analytics": {"enabled": true}})");
    EXPECT_FALSE(config.enabled);
    EXPECT_TRUE(config.limitUserTracking);
    EXPECT_TRUE(config.playerOptedOut);
    EXPECT_EQ(3, config.protocolVersion);
    EXPECT_EQ(60, config.session.resumeTimeoutInSec) << "0 keeps the timeout";
    EXPECT_EQ(7u, config.session.grouping.maxNumInQueue);
    EXPECT_EQ(2u, config.session.grouping.maxNumInGroup);
    EXPECT_EQ(300u, config.session.grouping.maxKbytesInGroup);
    EXPECT_EQ(2592000u, config.session.grouping.archivedSessionExpiryTimeInSec);

    // With no earlier document, a timeout of 0 must leave the default of 1800.
    ConfigValue fresh;
    ReadConnect(fresh, R"({"connect": {"session": {"resume_timeout_in_sec": 0}}})");
    EXPECT_EQ(1800, fresh.session.resumeTimeoutInSec);
    // The root is an array, so the lookup of "connect" finds nothing and the defaults stay.
    ReadConnectConfig(fresh, "connect", ParseRecord("[1]"));
    EXPECT_TRUE(fresh.enabled);
}

TEST(AnalyticsConfigRecordsTest, EndPointsAreTakenOnlyAsHttpsUrls)
{
    const struct
    {
        const char* url;
        bool accepted;
    } cases[] = {
        {"https://config.example.test/v1", true},
        {"HTTPS://moved.example.test", true},
        {"http://config.example.test/v1", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///path", false},
        {"config.example.test", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.accepted, IsAcceptedEndPoint(c.url)) << c.url;
        ConfigValue config;
        // Preset so that a refused URL can be seen to keep the old value; the other two endpoints
        // start empty and must stay so.
        config.configEndPoint = "https://kept.example.test/";
        const std::string text = std::string(R"({"connect": {"config_end_point": ")") + c.url + R"(", "events_end_point": ")" + c.url +
                                 R"(", "events_new_end_point": ")" + c.url + "\"}}";
        ReadConnect(config, text.c_str());
        const std::string expected = c.accepted ? c.url : "https://kept.example.test/";
        EXPECT_EQ(expected, config.configEndPoint) << c.url;
        EXPECT_EQ(c.accepted ? c.url : "", config.eventsEndPoint) << c.url;
        EXPECT_EQ(c.accepted ? c.url : "", config.eventsNewEndPoint) << c.url;
    }
}

TEST(AnalyticsConfigRecordsTest, LimitMapsReadFromObjectsArraysAndNull)
{
    ConfigValue config;
    ReadConnect(config, R"({"connect": {"events": {"limits": {"a": {"max_event_per_hour": 5,
        "continuous_event_config": {"collector_name": "fps", "interval": "0.5", "period": 60, "custom": true,
                                    "histogram_thresholds": "10,20"}}}}}})");
    // Must stop the test on failure, since at("a") below throws when the entry is missing.
    ASSERT_EQ(1u, config.events.limits.size());
    // This reference dies with the next ReadConnect, which clears the map, so the checks on it
    // have to come first.
    const LimitEventConfig& a = config.events.limits.at("a");
    EXPECT_EQ(5u, a.maxEventPerHour);
    EXPECT_EQ(100u, a.limits);
    EXPECT_EQ(10u, a.maxNumOfItems);
    EXPECT_EQ(500u, a.maxTotalItemsSize);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ("fps", a.continuousEventConfig.collectorName);
    // The interval is given as a string and the period as a number, which covers both ways a float
    // is read.
    EXPECT_EQ(0.5f, a.continuousEventConfig.interval);
    EXPECT_EQ(60.0f, a.continuousEventConfig.period);
    EXPECT_TRUE(a.continuousEventConfig.custom);
    EXPECT_EQ("10,20", a.continuousEventConfig.histogramThresholds);

    // Three elements give two entries: the second "b" is dropped, and the one without "first" goes
    // under the empty key.
    ReadConnect(config, R"({"connect": {"events": {"limits": [{"first": "b", "second": {"limits": 20}},
        {"first": "b", "second": {"limits": 30}}, {"second": {"enabled": false}}]}}})");
    ASSERT_EQ(2u, config.events.limits.size());
    EXPECT_EQ(20u, config.events.limits.at("b").limits) << "the first of equal keys stays";
    EXPECT_FALSE(config.events.limits.at("").enabled);

    {
        LogCapture log;
        // A number is none of the accepted forms, so the message is logged once and both entries
        // stay.
        ReadConnect(config, R"({"connect": {"events": {"limits": 7}}})");
        EXPECT_EQ(1, log.Count("Unexpected node type."));
    }
    EXPECT_EQ(2u, config.events.limits.size());
    ReadConnect(config, R"({"connect": {"events": {"limits": null}}})");
    EXPECT_TRUE(config.events.limits.empty());
}

TEST(AnalyticsConfigRecordsTest, PersistentValuesRoundTripInTheirOrder)
{
    PersistentValues values;
    EXPECT_EQ(R"({"config_etag":"","app_info_hash":0,"app_installed":false,"engine_ver":"","app_ver":"","registered_events":[]})",
              values.ToText());
    values.configEtag = "W/\"abc\"";
    // Lies above 2147483647, so it comes back right only if the hash is written and read as
    // unsigned.
    values.appInfoHash = 4000000000u;
    values.appInstalled = true;
    values.engineVersion = "2018.4.1";
    values.appVersion = "1.2";
    // Inserted before "alpha" on purpose: the text must list the names in key order.
    values.registeredEvents["zeta"] = 2;
    values.registeredEvents["alpha"] = 1;
    const core::string text = values.ToText();
    EXPECT_EQ(R"({"config_etag":"W/\"abc\"","app_info_hash":4000000000,"app_installed":true,"engine_ver":"2018.4.1","app_ver":"1.2",)"
              R"("registered_events":[{"first":"alpha","second":1},{"first":"zeta","second":2}]})",
              text);

    PersistentValues read;
    EXPECT_TRUE(read.FromText(text));
    // Comparing the whole texts covers every field at once, including the escaped quotes in the
    // tag.
    EXPECT_EQ(text, read.ToText());

    read.Reset();
    EXPECT_EQ("", read.configEtag);
    EXPECT_EQ(0u, read.appInfoHash);
    EXPECT_FALSE(read.appInstalled);
    EXPECT_EQ("1.2", read.appVersion);
    EXPECT_EQ(2u, read.registeredEvents.size());

    EXPECT_FALSE(read.FromText(""));
    // True here means only that the text was not empty.
    EXPECT_TRUE(read.FromText("{not json"));
    EXPECT_EQ("1.2", read.appVersion) << "a text that does not parse changes nothing";
}
} // namespace
