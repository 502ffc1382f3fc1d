/*
 * Runs the engine's event interface over a real submission object, with a test clock and a test
 * target at its ends. An event goes from ForwardEvent through the submission to m_Target, whose
 * handed list keeps the JSON to compare. The first test covers events that are sent, down to the
 * exact text; the second covers input that is refused and a disabled service, where the list must
 * stay empty.
 */
#include "Modules/NuvroAnalytics/Bindings/AnalyticsEngineEvents.h"

#include <gtest/gtest.h>

#include <string>

#include "Modules/NuvroAnalytics/AnalyticsEventSubmission.h"
#include "Modules/NuvroAnalytics/TestAnalyticsEventTarget.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Modules/XR/XRAnalyticsRecord.h"
#include "Runtime/Interfaces/AnalyticsEventRecords.h"

using namespace NuvroEngine::Analytics;

namespace
{
class AnalyticsEngineEventsTest : public ::testing::Test
{
protected:
    // Runs after the members below are built, so the submission already exists. The service has to
    // be enabled for events to pass; the second test turns it off to see the other result.
    AnalyticsEngineEventsTest() { m_Submission.GetLimits().SetServiceEnabled("analytics", true); }

    // The order of these members matters: C++ builds them from top to bottom, and the submission
    // is given the clock and the target, then the events object is given the submission.
    TestAnalyticsTimeSource m_Time;
    TestAnalyticsEventTarget m_Target;
    AnalyticsEventSubmission m_Submission{m_Time, m_Target};
    AnalyticsEngineEvents m_Events{m_Submission};
};

TEST_F(AnalyticsEngineEventsTest, ModuleEventsBecomeVersionOneEventsWithTheirRecordsMembers)
{
    XRAnalyticsRecord start;
    start.values.emplace_back("subsystem", "camera-1");
    XRAnalyticsRecord info;
    info.values.emplace_back("id", "meshing");
    info.values.emplace_back("plugin_name", "Mesher");
    info.values.emplace_back("version", "1.2");
    info.values.emplace_back("library_name", "libmesher");
    // A device status carries finished JSON text. Its members land directly in "msg", before the
    // two time members, and keep their kind: 1 stays a number and the controllers stay an array.
    VRDeviceStatusRecord presence{R"({"vr_user_presence":1})"};
    VRDeviceStatusRecord controllers{R"({"vr_active_controllers":["left","right"]})"};
    const struct
    {
        const char* name;
        const void* record;
        const char* json;
    } rows[] = {
        {"xrSubsystemStart", &start, R"({"type":"analytics.xrSubsystemStart.v1","msg":{"subsystem":"camera-1","ts":1767225600000,"t_since_start":100000000}})"},
        {"xrSubsystemInfo", &info,
         R"({"type":"analytics.xrSubsystemInfo.v1","msg":{"id":"meshing","plugin_name":"Mesher","version":"1.2","library_name":"libmesher","ts":1767225600000,"t_since_start":100000000}})"},
        {"xrSubsystemStop", nullptr, R"({"type":"analytics.xrSubsystemStop.v1","msg":{"ts":1767225600000,"t_since_start":100000000}})"},
        {"deviceStatus", &presence, R"({"type":"analytics.deviceStatus.v1","msg":{"vr_user_presence":1,"ts":1767225600000,"t_since_start":100000000}})"},
        {"deviceStatus", &controllers,
         R"({"type":"analytics.deviceStatus.v1","msg":{"vr_active_controllers":["left","right"],"ts":1767225600000,"t_since_start":100000000}})"},
    };
    for (const auto& row : rows)
    {
        // Traced by JSON because the name "deviceStatus" appears in two rows.
        SCOPED_TRACE(row.json);
        const size_t before = m_Target.handed.size();
        EXPECT_EQ(m_Events.ForwardEvent(row.name, row.record), kAnalyticsLimitAccepted);
        // ASSERT ends the test here if nothing arrived, so back() is not called on an empty list
        // and does not compare an earlier row's event.
        ASSERT_EQ(m_Target.handed.size(), before + 1);
        EXPECT_EQ(m_Target.handed.back().json, row.json);
    }
}

TEST_F(AnalyticsEngineEventsTest, WhatCannotBeReadIsRefusedAndNothingIsSent)
{
    // Three ways for a status to fail: an object cut off after the colon, valid JSON that is an
    // array, and no text at all.
    VRDeviceStatusRecord unfinished{R"({"vr_user_presence":)"};
    VRDeviceStatusRecord array{"[1,2]"};
    VRDeviceStatusRecord empty{""};
    XRAnalyticsRecord record;
    record.values.emplace_back("id", "x");
    const struct
    {
        const char* name;
        const void* record;
    } rows[] = {
        {nullptr, nullptr},
        {"deviceStatus", &unfinished},
        {"deviceStatus", &array},
        {"deviceStatus", &empty},
        {"somethingElse", &record},
    };
    for (const auto& row : rows)
        EXPECT_EQ(m_Events.ForwardEvent(row.name, row.record), kAnalyticsLimitInvalidData) << (row.name != nullptr ? row.name : "no name");
    // Checked once after the loop, since a single event from any row would leave the list
    // non-empty.
    EXPECT_TRUE(m_Target.handed.empty());

    // Nothing is sent either while no service is enabled.
    m_Submission.GetLimits().SetServiceEnabled("analytics", false);
    // The same call with the service enabled is accepted in the first test, so the different
    // result comes from the service switch.
    EXPECT_EQ(m_Events.ForwardEvent("xrSubsystemStop", nullptr), kAnalyticsLimitNotRegistered);
    EXPECT_TRUE(m_Target.handed.empty());
}
} // namespace
