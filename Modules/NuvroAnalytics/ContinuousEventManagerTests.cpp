/*
 * Drives a real event manager against a test service and checks what the service receives and what
 * the manager keeps. The fixture registers a collector that reads one shared number, so a test
 * picks the sample, configures an event, advances time by hand through UpdateAll and then reads
 * the service's sent, checked and limits records. Together the tests follow an event from parked
 * configuration through updates and dispatch to reconfiguration, reset and clearing.
 */
#include "Modules/NuvroAnalytics/ContinuousEventManager.h"

#include <gtest/gtest.h>

#include "Modules/NuvroAnalytics/TestContinuousEventService.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
using namespace NuvroEngine::Analytics::ContinuousEvent;

// Lives outside the fixture because the functor collector takes a plain function pointer, which
// can carry no state of its own.
unsigned long long s_FrameTime = 0;
unsigned long long ReadFrameTime()
{
    return s_FrameTime;
}

// An interval of 0 gives one sample per UpdateAll call in these tests; the period is the time
// after which the event is finished and dispatched.
EventDataConfig MakeConfig(const char* collector, float interval, float period, bool custom = false)
{
    EventDataConfig config;
    config.collectorName = collector;
    config.interval = interval;
    config.period = period;
    config.custom = custom;
    return config;
}

class ContinuousEventManagerTest : public ::testing::Test
{
protected:
    // The value outlives each fixture object, so it is set again here; otherwise the 5 written by
    // one test would leak into the next.
    void SetUp() override { s_FrameTime = 16; }

    // Registers the frame-time collector; the test's own reference is released at once.
    void RegisterFrameTime(const char* name = "frame_time")
    {
        Factory* factory = new FactoryForFunctorT<unsigned long long>(&ReadFrameTime);
        m_Manager.RegisterCollector(name, factory);
        // The factory starts with one reference and the manager adds its own, so after this the
        // manager alone keeps it alive.
        factory->Release();
    }

    // Declared before the manager, which holds a reference to it: members are destroyed in reverse
    // order, so the service still exists while the manager's destructor runs.
    TestContinuousEventService m_Service;
    Manager m_Manager{m_Service};
};

TEST_F(ContinuousEventManagerTest, AConfigurationWaitsForItsCollectorAndIsParkedOnce)
{
    const EventDataConfig config = MakeConfig("frame_time", 0.0f, 1.0f);
    EXPECT_EQ(nullptr, m_Manager.ConfigureEvent("perf.frame.v1", true, config));
    {
        LogCapture log;
        EXPECT_EQ(nullptr, m_Manager.ConfigureEvent("perf.frame.v1", true, config));
        EXPECT_NE(std::string::npos, log.ConsoleText().find("ContinuousEvent::Manager : already have a pending event config for collector named frame_time\n"))
            << log.ConsoleText();
    }
    EXPECT_EQ(1u, m_Manager.GetPendingCount());
    // Only the period differs, and that is enough for the entry not to count as a repeat of the
    // parked one.
    EventDataConfig other = config;
    other.period = 2.0f;
    EXPECT_EQ(nullptr, m_Manager.ConfigureEvent("perf.frame.v1", true, other));
    EXPECT_EQ(2u, m_Manager.GetPendingCount()) << "another configuration is parked beside it";

    RegisterFrameTime();
    // Two configurations were parked under one event name: the first creates the event with period
    // 1, the second reconfigures it to 2, so 2 is what remains.
    EventData* event = m_Manager.FindEvent("perf.frame.v1");
    ASSERT_NE(nullptr, event) << "registering the collector configures what was parked";
    EXPECT_EQ(2.0f, event->GetPeriod()) << "the parked configurations apply in their order";
    // With the collector known, the same call that returned null above now returns the existing
    // event.
    EXPECT_EQ(event, m_Manager.ConfigureEvent("perf.frame.v1", true, config));
    // Configuring the event also filled in its limit record at the service; the test never set
    // these numbers itself.
    EXPECT_EQ(10000u, m_Service.limits["perf.frame.v1"].maxEventPerHour);
    EXPECT_EQ(1000u, m_Service.limits["perf.frame.v1"].maxNumOfItems);
    EXPECT_EQ(100u, m_Service.limits["perf.frame.v1"].limits);
}

TEST_F(ContinuousEventManagerTest, TheFirstFactoryOfACollectorNameStays)
{
    // Differs from the 99 of the second factory, so the sent minimum tells which collector was
    // sampled.
    s_FrameTime = 5;
    RegisterFrameTime();
    Factory* second = new FactoryForFunctorT<unsigned long long>([]() -> unsigned long long { return 99; });
    m_Manager.RegisterCollector("frame_time", second);
    EXPECT_EQ(1, second->GetRefCount()) << "the manager keeps no reference on a refused factory";
    second->Release();

    m_Manager.ConfigureEvent("perf.frame.v1", true, MakeConfig("frame_time", 0.0f, 1.0f));
    // One step of 1 second reaches the period of 1, so a single update both takes the sample and
    // sends the event.
    m_Manager.UpdateAll(1.0f);
    ASSERT_EQ(1u, m_Service.sent.size());
    EXPECT_NE(std::string::npos, m_Service.sent[0].statistics.find(R"("min":5)")) << m_Service.sent[0].statistics;
}

TEST_F(ContinuousEventManagerTest, ApplyingTheConfigurationSkipsEntriesWithoutCollectorOrPeriod)
{
    RegisterFrameTime();
    NamedLimitEventConfig configuration;
    // This entry has a collector but no period and the next has a period but no collector; each
    // must be skipped on its own account.
    configuration["perf.none.v1"].continuousEventConfig = MakeConfig("frame_time", 0.0f, 0.0f);
    configuration["perf.nameless.v1"].continuousEventConfig = MakeConfig("", 0.0f, 5.0f);
    configuration["perf.frame.v1"].continuousEventConfig = MakeConfig("frame_time", 0.5f, 5.0f);
    // A disabled entry is not skipped: its event is still created and carries the disabled state.
    configuration["perf.frame.v1"].enabled = false;
    m_Manager.ApplyConfiguration(configuration);
    EXPECT_EQ(nullptr, m_Manager.FindEvent("perf.none.v1"));
    EXPECT_EQ(nullptr, m_Manager.FindEvent("perf.nameless.v1"));
    // Skipped entries must not be parked either, or a later registration would bring them to life.
    EXPECT_EQ(0u, m_Manager.GetPendingCount());
    EventData* event = m_Manager.FindEvent("perf.frame.v1");
    ASSERT_NE(nullptr, event);
    EXPECT_FALSE(event->IsEnabled());
    EXPECT_EQ(0.5f, event->GetInterval());
}

TEST_F(ContinuousEventManagerTest, EventNamesSplitIntoPrefixNameAndVersion)
{
    // The edge cases are a missing version, which gives 1, a version that does not read as a
    // number, which gives 0 ("vx", "-3"), and parts after the version, which are ignored.
    const struct
    {
        const char* fullName;
        const char* prefix;
        const char* name;
        uint32_t version;
    } cases[] = {
        {"a", "", "a", 1},
        {"a.b", "a", "b", 1},
        {"a.b.v12", "a", "b", 12},
        {"a.b.vx", "a", "b", 0},
        {"perf.frame_delta_time_ms.v1.extra", "perf", "frame_delta_time_ms", 1},
        {"a.b.-3", "a", "b", 0},
    };
    for (const auto& c : cases)
    {
        const ContinuousEventName split = ParseEventName(c.fullName);
        EXPECT_EQ(c.prefix, split.prefix) << c.fullName;
        EXPECT_EQ(c.name, split.name) << c.fullName;
        EXPECT_EQ(c.version, split.version) << c.fullName;
    }
}

TEST_F(ContinuousEventManagerTest, FinishedEventsAreSentAsRecordsOrCustomEventsWithinTheLimits)
{
    RegisterFrameTime();
    m_Manager.ConfigureEvent("perf.frame.v3", true, MakeConfig("frame_time", 0.0f, 1.0f));
    // No version part and the custom flag set, so this event takes the other sending path than the
    // one above.
    m_Manager.ConfigureEvent("game.fps", true, MakeConfig("frame_time", 0.0f, 1.0f, true));
    m_Manager.UpdateAll(1.0f);
    ASSERT_EQ(2u, m_Service.sent.size());
    // Name order: "game.fps" before "perf.frame.v3".
    EXPECT_EQ("game", m_Service.sent[0].prefix);
    EXPECT_EQ("fps", m_Service.sent[0].name);
    EXPECT_TRUE(m_Service.sent[0].custom);
    EXPECT_EQ("perf", m_Service.sent[1].prefix);
    EXPECT_EQ("frame", m_Service.sent[1].name);
    EXPECT_EQ(3u, m_Service.sent[1].version);
    EXPECT_FALSE(m_Service.sent[1].custom);
    // The limit check gets the full name, version part included, once for each finished event and
    // in the order of sending.
    EXPECT_EQ((std::vector<std::string>{"game.fps", "perf.frame.v3"}), m_Service.checked);

    m_Service.allowed = false;
    m_Manager.UpdateAll(1.0f);
    EXPECT_EQ(2u, m_Service.sent.size()) << "a refused event is dropped";
    // The count is back to 0 although nothing was sent, so a refused period is not carried into
    // the next one. The cast holds because the registered factory makes events of exactly this
    // value type.
    EXPECT_EQ(0, static_cast<EventDataT<unsigned long long>*>(m_Manager.FindEvent("game.fps"))->GetCount());
}

TEST_F(ContinuousEventManagerTest, ClearFlushesOnlyAStartedManager)
{
    RegisterFrameTime();
    for (bool started : {false, true})
    {
        // The period of 100 is far beyond the single 1 second update, so whatever is sent below
        // comes from Clear and not from a finished period.
        m_Manager.ConfigureEvent("perf.frame.v1", true, MakeConfig("frame_time", 0.0f, 100.0f));
        if (started)
            m_Manager.Start();
        m_Manager.UpdateAll(1.0f);
        m_Service.sent.clear();
        m_Manager.Clear();
        EXPECT_EQ(started ? 1u : 0u, m_Service.sent.size()) << started;
        EXPECT_FALSE(m_Manager.IsStarted());
        EXPECT_EQ(nullptr, m_Manager.FindEvent("perf.frame.v1"));
        // Clear released the factories too; without a new registration the next pass would only
        // park its configuration.
        RegisterFrameTime();
    }
}

TEST_F(ContinuousEventManagerTest, ReconfiguringKeepsTheCollectorAndResetAllStartsOver)
{
    RegisterFrameTime();
    Factory* other = new FactoryForFunctorT<unsigned long long>([]() -> unsigned long long { return 1000; });
    m_Manager.RegisterCollector("other", other);
    other->Release();
    EventData* event = m_Manager.ConfigureEvent("perf.frame.v1", true, MakeConfig("frame_time", 0.0f, 100.0f));
    m_Manager.UpdateAll(1.0f);
    // The new configuration names another collector, yet the same event object comes back.
    EXPECT_EQ(event, m_Manager.ConfigureEvent("perf.frame.v1", true, MakeConfig("other", 0.0f, 100.0f)));
    m_Manager.UpdateAll(1.0f);
    auto* typed = static_cast<EventDataT<unsigned long long>*>(event);
    EXPECT_EQ(2, typed->GetCount()) << "statistics survive a reconfiguration";
    // A sample from the other collector would have raised the maximum to 1000.
    EXPECT_EQ(16u, typed->GetMax()) << "the collector it was made with stays";

    m_Manager.ResetAll();
    EXPECT_EQ(0, typed->GetCount());
    EXPECT_EQ(0.0f, typed->GetTimeSinceLastReport());
    // The reset left no samples, and an event without samples is not sent by a flush.
    m_Manager.FlushAll();
    EXPECT_TRUE(m_Service.sent.empty()) << "nothing to flush after a reset";
}
} // namespace
