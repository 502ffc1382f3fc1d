#include "Modules/NuvroAnalytics/DataProducer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/CloudJobQueue.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/FileUtilities.h"

using namespace NuvroEngine::Analytics;

namespace
{
struct ContainerNote
{
    std::string name;
    std::string sessionHeader;
    std::string groupHeader;
    std::vector<std::string> events;
    bool onDisk = false;
};

class RecordingProducerListener final : public IDataProducerListener
{
public:
    void OnContainerStarted(EventContainer& container) override { started.push_back(Note(container)); }
    void OnContainerReady(EventContainer& container) override
    {
        ready.push_back(Note(container));
        // A dispatcher that keeps what it is handed holds the producer's slot.
        if (keep)
            container.SetKept(true);
    }

    std::vector<ContainerNote> started;
    std::vector<ContainerNote> ready;
    bool keep = false;

private:
    static ContainerNote Note(const EventContainer& container)
    {
        return {container.GetName(), container.GetSessionHeader(), container.GetGroupHeader(), container.GetEvents(), IsDirectoryCreated(container.GetPath())};
    }
};

class DataProducerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateGlobalFileSystem();
        m_Archive = TestEnvironment::MakeTempFolder("produced");
        ASSERT_TRUE(m_Queue.Create());
        ASSERT_TRUE(m_Producer.Initialize(m_Archive, &m_Queue));
        m_Producer.SetListener(&m_Listener);
    }
    void TearDown() override
    {
        m_Producer.Shutdown();
        m_Queue.Destroy();
        DestroyGlobalFileSystem();
    }

    void Begin(int32_t maxNum, int32_t timeout = 0, const std::string& header = "{\"s\":1}")
    {
        ASSERT_TRUE(m_Producer.Begin(header, maxNum, timeout));
        m_Queue.RunPendingJobs();
    }
    bool Queue(const std::string& name, int32_t flags = 0, int32_t marker = 0, const std::string& url = std::string())
    {
        AnalyticsEventRecord* event = new AnalyticsEventRecord(name, "{\"" + name + "\":1}", flags, marker, url);
        const bool accepted = m_Producer.QueueEvent(event);
        event->Release();
        m_Queue.RunPendingJobs();
        return accepted;
    }

    TestAnalyticsTimeSource m_Time;
    CloudJobQueue m_Queue{0};
    DataProducer m_Producer{m_Time};
    RecordingProducerListener m_Listener;
    std::string m_Archive;
};
} // namespace

TEST_F(DataProducerTest, ContainerLimitsOfZeroOrOneFlushEveryEvent)
{
    for (int32_t limit : {0, 1})
    {
        m_Listener.ready.clear();
        ASSERT_TRUE(m_Producer.Stop() || m_Producer.GetState() == DataProducer::kStateReady);
        m_Queue.RunPendingJobs();
        Begin(limit);
        Queue("a");
        Queue("b");
        ASSERT_EQ(m_Listener.ready.size(), 2u) << limit;
        EXPECT_EQ(m_Listener.ready[0].events, std::vector<std::string>{"{\"a\":1}"});
        EXPECT_TRUE(m_Listener.ready[0].onDisk);
        EXPECT_NE(m_Listener.ready[0].name, m_Listener.ready[1].name);
    }
}

TEST_F(DataProducerTest, GroupsAndSessionsStartContainersOfTheirOwn)
{
    Begin(10);
    Queue("raw1", 0, 3, "https://raw.test/a");
    Queue("raw2", 0, 3, "https://raw.test/a");
    Queue("plain1");
    Queue("plain2");
    Queue("lines", 0, 2);
    m_Producer.SetSessionHeader("{\"s\":2}");
    Queue("after");
    m_Producer.RequestFlush();
    m_Queue.RunPendingJobs();

    struct Expected
    {
        const char* group;
        const char* session;
        std::vector<std::string> events;
    };
    const Expected expected[] = {
        {"3|https://raw.test/a", "{\"s\":1}", {"{\"raw1\":1}"}},
        {"3|https://raw.test/a", "{\"s\":1}", {"{\"raw2\":1}"}},
        {"", "{\"s\":1}", {"{\"plain1\":1}", "{\"plain2\":1}"}},
        {"2", "{\"s\":1}", {"{\"lines\":1}"}},
        {"", "{\"s\":2}", {"{\"after\":1}"}},
    };
    ASSERT_EQ(m_Listener.ready.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(m_Listener.ready[i].groupHeader, expected[i].group) << i;
        EXPECT_EQ(m_Listener.ready[i].sessionHeader, expected[i].session) << i;
        EXPECT_EQ(m_Listener.ready[i].events, expected[i].events) << i;
    }
    EXPECT_EQ(m_Producer.GetQueuedEvents(), 6u);
    EXPECT_EQ(m_Producer.GetArchivedRecentContainers(), 5u);
}

TEST_F(DataProducerTest, FlagsFlushOrSaveAContainerAtOnce)
{
    Begin(10);
    Queue("saved", AnalyticsEventRecord::kSaveAtOnce);
    ASSERT_EQ(m_Listener.started.size(), 1u);
    EXPECT_TRUE(m_Listener.started[0].onDisk);
    EXPECT_TRUE(m_Listener.ready.empty());
    // Only the container's first event tells the dispatcher it is live.
    Queue("saved too", AnalyticsEventRecord::kSaveAtOnce);
    EXPECT_EQ(m_Listener.started.size(), 1u);
    Queue("flushing", AnalyticsEventRecord::kFlushAfter);
    ASSERT_EQ(m_Listener.ready.size(), 1u);
    EXPECT_EQ(m_Listener.ready[0].name, m_Listener.started[0].name);
    EXPECT_EQ(m_Listener.ready[0].events.size(), 3u);
}

TEST_F(DataProducerTest, TheTimerFlushesAnOpenContainerOnlyWhenArmed)
{
    Begin(10, 0);
    Queue("a");
    EXPECT_EQ(m_Producer.GetFlushTimer(), 0);
    m_Time.Advance(1000.0);
    m_Producer.CheckFlushTimer();
    m_Queue.RunPendingJobs();
    EXPECT_TRUE(m_Listener.ready.empty());

    ASSERT_TRUE(m_Producer.Stop());
    m_Queue.RunPendingJobs();
    ASSERT_EQ(m_Listener.ready.size(), 1u);
    Begin(10, 5);
    Queue("b");
    EXPECT_EQ(m_Producer.GetFlushTimer(), 5);
    m_Time.Advance(4.0);
    m_Producer.CheckFlushTimer();
    m_Queue.RunPendingJobs();
    EXPECT_EQ(m_Listener.ready.size(), 1u);
    // Paused, the timer does not fire.
    ASSERT_TRUE(m_Producer.Pause());
    m_Time.Advance(1.0);
    m_Producer.CheckFlushTimer();
    m_Queue.RunPendingJobs();
    EXPECT_EQ(m_Listener.ready.size(), 1u);
    ASSERT_TRUE(m_Producer.Stop());
    ASSERT_TRUE(m_Producer.Begin("{\"s\":1}", 10, 5));
    m_Queue.RunPendingJobs();
    Queue("c");
    m_Time.Advance(5.0);
    m_Producer.CheckFlushTimer();
    m_Queue.RunPendingJobs();
    ASSERT_EQ(m_Listener.ready.size(), 3u);
    EXPECT_EQ(m_Producer.GetFlushTimer(), 0);
}

TEST_F(DataProducerTest, EventsAreRefusedWhileStoppedUnlessMarkedAndDroppedWhenBothSlotsAreHeld)
{
    EXPECT_FALSE(Queue("early"));
    m_Listener.keep = true;
    Begin(1);
    EXPECT_TRUE(Queue("a"));
    EXPECT_TRUE(Queue("b"));
    // Both containers are held by the dispatcher: the next event has nowhere to go.
    EXPECT_TRUE(Queue("c"));
    EXPECT_EQ(m_Listener.ready.size(), 2u);
    EXPECT_EQ(m_Producer.GetDroppedEvents(), 1u);
    EXPECT_EQ(m_Producer.GetQueuedEvents(), 2u);

    ASSERT_TRUE(m_Producer.Stop());
    m_Queue.RunPendingJobs();
    EXPECT_FALSE(Queue("late"));
    EXPECT_TRUE(Queue("always", AnalyticsEventRecord::kAlwaysAccept));
}

TEST_F(DataProducerTest, StatisticsCountEventsByName)
{
    Begin(1);
    Queue("b");
    Queue("a");
    Queue("b");
    rapidjson::StringBuffer buffer;
    AnalyticsJsonWriter writer(buffer);
    writer.StartObject();
    m_Producer.WriteStats(writer);
    writer.EndObject();
    EXPECT_STREQ(buffer.GetString(), "{\"archived_recent_containers\":3,\"queued_events\":3,\"dropped_events\":0,\"queued_event_names\":{\"a\":1,\"b\":2}}");
}
