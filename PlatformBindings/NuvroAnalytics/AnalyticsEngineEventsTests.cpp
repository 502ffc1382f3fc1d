/*
 * Runs module records through ForwardEngineEvent and compares the JSON that a test dispatcher
 * receives from an analytics core. The fixture wires that core to a test clock and dispatcher and
 * enables the "analytics" service. Since the core holds events back, Sent flushes before it reads.
 * The cases cover accepted records, refused input, a disabled service, and the reader installed as
 * a host callback.
 */
#include "PlatformBindings/NuvroAnalytics/AnalyticsEngineEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsCoreStats.h"
#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/TestAnalyticsDispatcherService.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Modules/XR/XRAnalyticsRecord.h"
#include "Runtime/Interfaces/AnalyticsEventRecords.h"

using namespace NuvroEngine::Analytics;

namespace
{
class AnalyticsEngineEventsTest : public ::testing::Test
{
protected:
    // Without an enabled service a submission comes back as not registered, as the second test
    // shows, so the fixture enables one up front.
    AnalyticsEngineEventsTest() { m_Core.GetSubmission().GetLimits().SetServiceEnabled("analytics", true); }

    AnalyticsCoreHost MakeHost()
    {
        m_Dispatcher.started = true;
        AnalyticsCoreHost host;
        host.dispatcher = &m_Dispatcher;
        host.clock = &m_Time;
        return host;
    }

    // What was sent, in order: the core keeps the events until it runs.
    std::vector<std::string> Sent()
    {
        // The result is the whole history, not just the new events, so callers compare it with an
        // earlier count.
        m_Core.GetSubmission().FlushPending();
        std::vector<std::string> json;
        for (const AnalyticsEventRecord* event : m_Dispatcher.events)
            json.push_back(event->GetJson());
        return json;
    }

    // The clock and dispatcher must stay declared before m_Core: members are built in this order,
    // and MakeHost, called from m_Core's initialiser, writes to the dispatcher and takes the
    // addresses of both.
    TestAnalyticsTimeSource m_Time;
    TestAnalyticsDispatcherService m_Dispatcher;
    AnalyticsCoreStats m_Core{MakeHost()};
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
    VRDeviceStatusRecord presence{R"({"vr_user_presence":1})"};
    VRDeviceStatusRecord controllers{R"({"vr_active_controllers":["left","right"]})"};
    const struct
    {
        const char* name;
        const void* record;
        // The record's members come first, in their own order, followed by ts and t_since_start.
        // Those two are equal in every row because nothing here advances the test clock.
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
        SCOPED_TRACE(row.json);
        // Flushes and counts what earlier rows sent, so that exactly one more event has to come
        // from this row.
        const size_t before = Sent().size();
        EXPECT_EQ(ForwardEngineEvent(m_Core, row.name, row.record), kAnalyticsLimitAccepted);
        const std::vector<std::string> sent = Sent();
        ASSERT_EQ(sent.size(), before + 1);
        EXPECT_EQ(sent.back(), row.json);
    }
}

TEST_F(AnalyticsEngineEventsTest, WhatCannotBeReadIsRefusedAndNothingIsSent)
{
    // The status check fails in two ways: unfinished and empty text are parse errors, while the
    // array parses but is not an object.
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
        EXPECT_EQ(ForwardEngineEvent(m_Core, row.name, row.record), kAnalyticsLimitInvalidData) << (row.name != nullptr ? row.name : "no name");
    EXPECT_TRUE(Sent().empty());

    // Nothing is sent either while no service is enabled.
    m_Core.GetSubmission().GetLimits().SetServiceEnabled("analytics", false);
    // The reader accepts this name with a null record, so the result comes from the submission and
    // differs from the reader's own refusal code.
    EXPECT_EQ(ForwardEngineEvent(m_Core, "xrSubsystemStop", nullptr), kAnalyticsLimitNotRegistered);
    EXPECT_TRUE(Sent().empty());
}

// The engine's modules reach the core as the engine's analytics interface: their records are
// read only by the reader the host gives it.
TEST_F(AnalyticsEngineEventsTest, TheCoreReadsModuleRecordsThroughItsHostsReader)
{
    XRAnalyticsRecord start;
    start.values.emplace_back("subsystem", "camera-1");
    IAnalytics& without = m_Core;
    // This core's host has no forwardEngineEvent, so even a readable record is refused.
    EXPECT_EQ(without.ForwardEvent("xrSubsystemStart", &start), kAnalyticsLimitInvalidData);
    EXPECT_TRUE(Sent().empty());

    AnalyticsCoreHost host = MakeHost();
    host.forwardEngineEvent = &ForwardEngineEvent;
    // Shares the fixture's dispatcher, which is still empty after the refusal above, so the one
    // event found there comes from this core.
    AnalyticsCoreStats core(host);
    core.GetSubmission().GetLimits().SetServiceEnabled("analytics", true);
    IAnalytics& with = core;
    EXPECT_EQ(with.ForwardEvent("xrSubsystemStart", &start), kAnalyticsLimitAccepted);
    core.GetSubmission().FlushPending();
    ASSERT_EQ(m_Dispatcher.events.size(), 1u);
    EXPECT_NE(m_Dispatcher.events[0]->GetJson().find(R"("type":"analytics.xrSubsystemStart.v1","msg":{"subsystem":"camera-1")"), std::string::npos);
}
} // namespace
