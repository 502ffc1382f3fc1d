/*
 * Drives the dispatcher service from outside: folders under a temporary root, answers scripted per
 * URL on a fake connection, and a clock the fixture moves itself. The main fixture builds the
 * service without a worker, so queued jobs run when a test pumps them, while a derived fixture
 * repeats the event path with one real worker. Results come back through listeners, either one
 * that records what it was told or one that runs test code inside the call. The last tests go
 * straight to the service's response notice from extra threads, to pin down when a listener may be
 * removed or destroyed.
 */
#include "Modules/NuvroAnalytics/DispatcherService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "Modules/NuvroAnalytics/AnalyticsEventRecord.h"
#include "Modules/NuvroAnalytics/TestAnalyticsTimeSource.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/File/FileUtilities.h"

using namespace NuvroEngine::Analytics;

namespace
{
const char kConfigUrl[] = "https://config.test/project";
const char kUploadUrl[] = "https://events.test/v1";

// A file that cannot be opened yields an empty string, just as an empty file does, so comparing
// against expected non-empty content also proves that the file exists.
std::string ReadServiceFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Downloads and responses can be recorded on a thread other than the test's, hence the mutex and
// the counting methods that take it. A test that waits for a notice polls the counts and looks
// into the vectors once the awaited calls have arrived.
class RecordingServiceListener final : public IDispatcherServiceListener
{
public:
    struct Download
    {
        std::string path;
        std::string etag;
        bool modified;
        int32_t status;
    };
    void OnConfigDownloaded(const std::string& path, const std::string& etag, bool modified, int32_t status) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        downloads.push_back({path, etag, modified, status});
    }
    void OnConfigLoaded(const std::string& name, const std::string& text, bool success) override
    {
        // Folds the three arguments into one string, so a test can compare content, outcome and
        // order at once: a successful read of "values" gives "values=abc", a failed read of
        // "missing" gives "missing= (failed)".
        loaded.push_back(name + "=" + text + (success ? "" : " (failed)"));
    }
    int OnDispatcherStatsRequested() override { return 0; }
    // On the thread that completes the upload.
    void OnResponse(const std::string&, const std::string&, uint32_t, int32_t status) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        responses.push_back(status);
    }
    size_t CountResponses()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return responses.size();
    }
    size_t CountDownloads()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return downloads.size();
    }

    std::mutex mutex;
    std::vector<Download> downloads;
    std::vector<std::string> loaded;
    std::vector<int32_t> responses;
};

class DispatcherServiceTest : public ::testing::Test
{
protected:
    // The count must come through the constructor, because the service receives it when it is
    // built as a member. With 0, the default, jobs wait in the queue until PumpUntil or a test
    // runs them; the derived fixture passes 1.
    explicit DispatcherServiceTest(uint32_t cloudWorkers = 0) : m_Service(m_Time, cloudWorkers) {}

    // Leaves the service stopped, so that each test can choose its start flags or change the data
    // paths before its own Start.
    void SetUp() override
    {
        m_Root = TestEnvironment::MakeTempFolder("service");
        m_Service.SetServiceKind(DispatcherService::kAnalytics);
        m_Service.SetDataPaths(m_Root + "/Documents", m_Root + "/Caches");
        m_Service.SetListener(&m_Listener);
        // Replaces the dispatcher's pause with one that moves the fake clock half a second and
        // serves the connection. Without a worker a dispatcher job runs on the test's thread,
        // which cannot get back to PumpUntil's own Pump call while the job is still running.
        m_Service.GetDispatcher().SetPollPause(
            [](void* self) {
                DispatcherServiceTest* test = static_cast<DispatcherServiceTest*>(self);
                test->m_Time.Advance(0.5);
                test->m_Web.Pump(&test->m_Connection);
            },
            this);
    }
    // The listener is declared after the service and so is destroyed before it; stopping here ends
    // the calls to it while both still exist. A test that already stopped the service is
    // unaffected, since a second Stop just returns false.
    void TearDown() override { m_Service.Stop(); }

    // Returns true as soon as the condition holds after a round, and false once 30 seconds have
    // passed. The condition is tested after the pumping, so even one that already holds costs one
    // round.
    bool PumpUntil(const std::function<bool()>& done)
    {
        // Web requests may run on other workers: the budget is time, not rounds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline)
        {
            // Jobs run on both sides of the pump: the first pass lets queued work issue its
            // requests, the second handles work queued while the connection was being served, so
            // one round can carry a request to its result.
            m_Service.GetQueue().RunPendingJobs();
            m_Web.Pump(&m_Connection);
            m_Service.GetQueue().RunPendingJobs();
            if (done())
                return true;
            std::this_thread::yield();
        }
        return false;
    }
    // Scripts one answer, requests the configuration and waits for the listener to hear of it.
    // False means that the service refused the download or that no notice came in time; an HTTP
    // error status still counts as a completed download.
    bool Download(const TestWebConnection::Response& response, const DispatcherHeaders& headers = {})
    {
        m_Connection.Script(kConfigUrl, response);
        // Counted before the request is made, so that a completion arriving straight away is still
        // seen as new.
        const size_t before = m_Listener.CountDownloads();
        if (!m_Service.DownloadFile("config", kConfigUrl, headers, ""))
            return false;
        return PumpUntil([&] { return m_Listener.CountDownloads() > before; });
    }
    std::string ConfigPath() const { return m_Service.GetBaseFolder() + "/config"; }

    // The connection outlives the environment, whose shutdown aborts what is still live.
    TestWebConnection m_Connection;
    WebRequestTestEnvironment m_Web{0};
    // Has to be declared before the service, which keeps a reference to it from construction on.
    TestAnalyticsTimeSource m_Time;
    DispatcherService m_Service;
    RecordingServiceListener m_Listener;
    std::string m_Root;
};
} // namespace

TEST_F(DispatcherServiceTest, StartBuildsTheFoldersAndItsFlagsClearThem)
{
    ASSERT_TRUE(m_Service.Start("project-1", 0));
    EXPECT_EQ(m_Service.GetBaseFolder(), m_Root + "/Documents/Nuvro/project-1/Analytics");
    EXPECT_EQ(m_Service.GetArchiveFolder(), m_Service.GetBaseFolder() + "/ArchivedEvents");
    EXPECT_TRUE(IsDirectoryCreated(m_Service.GetArchiveFolder()));
    // A started service refuses another Start, even with the same arguments.
    EXPECT_FALSE(m_Service.Start("project-1", 0));
    const std::string kept = m_Service.GetBaseFolder() + "/config";
    const std::string archived = m_Service.GetArchiveFolder() + "/1.00000000";
    ASSERT_TRUE(m_Service.WriteFile("config", "{}", 2));
    // An empty folder inside the archive is enough to show whether the archive was cleared; the
    // file written above shows the same for the base folder.
    ASSERT_TRUE(CreateDirectory(archived.c_str(), false));
    ASSERT_TRUE(m_Service.Stop());
    EXPECT_FALSE(m_Service.Stop());

    // Clearing the archive alone removes what lies in "ArchivedEvents" and keeps the files beside
    // it, such as the cached configuration.
    ASSERT_TRUE(m_Service.Start("project-1", DispatcherService::kClearArchive));
    EXPECT_TRUE(IsFileCreated(kept));
    EXPECT_FALSE(IsDirectoryCreated(archived));
    ASSERT_TRUE(CreateDirectory(archived.c_str(), false));
    ASSERT_TRUE(m_Service.Stop());

    // Both flags together (1 | 2 = 3) empty the base folder too, yet the archive folder must exist
    // again afterwards, as containers are written there.
    ASSERT_TRUE(m_Service.Start("project-1", DispatcherService::kClearArchive | DispatcherService::kClearBase));
    EXPECT_FALSE(IsFileCreated(kept));
    EXPECT_FALSE(IsDirectoryCreated(archived));
    EXPECT_TRUE(IsDirectoryCreated(m_Service.GetArchiveFolder()));
}

TEST_F(DispatcherServiceTest, FoldersFallBackToTheCachePathAndStayInsideIt)
{
    m_Service.SetDataPaths("", m_Root + "/Caches");
    ASSERT_TRUE(m_Service.Start("p", 0));
    EXPECT_EQ(m_Service.GetBaseFolder(), m_Root + "/Caches/Nuvro/p/Analytics");
    // Stopping first matters: a running service would refuse the next Start anyway, and the
    // refusals below would say nothing about the identifiers.
    ASSERT_TRUE(m_Service.Stop());
    // A project identifier that would lead out of the folder is refused.
    for (const char* identifier : {"..", ".", "a/../..", "a\\b"})
        EXPECT_FALSE(m_Service.Start(identifier, DispatcherService::kClearBase)) << identifier;
    // Each refused Start carried the flag that clears the base folder. Accepted, "a/../.." would
    // have made the base <caches>/Nuvro/a/../../Analytics, which is <caches>/Analytics, and the
    // clearing would have hit a folder outside Nuvro.
    EXPECT_FALSE(m_Service.IsStarted());
}

// Paths, service kind and listener are already set by the fixture, so what these calls lack is
// Start alone.
TEST_F(DispatcherServiceTest, CallsBeforeStartDoNothing)
{
    std::string text;
    EXPECT_FALSE(m_Service.WriteFile("a", "x", 1));
    EXPECT_FALSE(m_Service.ReadFile("a", text));
    EXPECT_FALSE(m_Service.ReadFileAsync("a"));
    EXPECT_FALSE(m_Service.DownloadFile("config", kConfigUrl, {}, ""));
    EXPECT_FALSE(m_Service.Flush());
    EXPECT_FALSE(m_Service.Stop());
}

TEST_F(DispatcherServiceTest, DownloadsKeepTheCachedFileUnlessTheySucceed)
{
    ASSERT_TRUE(m_Service.Start("p", 0));
    // WriteStats adds members to an object the caller has opened, so the test supplies the braces.
    // Finding the text at position 0 checks the first two members and their order and leaves the
    // rest open.
    rapidjson::StringBuffer before;
    AnalyticsJsonWriter writer(before);
    writer.StartObject();
    m_Service.WriteStats(writer);
    writer.EndObject();
    EXPECT_EQ(std::string(before.GetString()).find("{\"config_response\":0,\"config_time_in_ms\":0,"), 0u);

    TestWebConnection::Response fresh;
    fresh.body = "{\"connect\":{}}";
    fresh.headers = {{"ETag", "\"v1\""}};
    ASSERT_TRUE(Download(fresh));
    ASSERT_EQ(m_Listener.downloads.size(), 1u);
    EXPECT_EQ(m_Listener.downloads[0].status, 200);
    EXPECT_EQ(m_Listener.downloads[0].etag, "\"v1\"");
    EXPECT_TRUE(m_Listener.downloads[0].modified);
    EXPECT_EQ(m_Listener.downloads[0].path, ConfigPath());
    EXPECT_EQ(ReadServiceFile(ConfigPath()), "{\"connect\":{}}");

    // The path and the modified flag are independent. A 304 reports the cached file as unmodified,
    // a 500 with a body reports another file holding that body, and a 404 with no body reports the
    // cached path although modified is true.
    struct Case
    {
        int64_t status;
        const char* body;
        const char* etag;
        bool modified;
        bool reportsCachedFile;
    };
    const Case cases[] = {
        {304, "", "\"v1\"", false, true},
        {500, "<html>down</html>", "", true, false},
        {404, "", "", true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.status);
        TestWebConnection::Response response;
        response.status = test.status;
        response.body = test.body;
        if (test.etag[0] != '\0')
            response.headers = {{"etag", test.etag}};
        ASSERT_TRUE(Download(response, {{"If-None-Match", "\"v1\""}}));
        // The reference stays valid for this round only: the next download appends to the vector
        // and may move its elements.
        const RecordingServiceListener::Download& download = m_Listener.downloads.back();
        EXPECT_EQ(download.status, test.status);
        // For the 500 and the 404 no tag was sent, so an empty string is expected here and not the
        // "v1" of an earlier answer.
        EXPECT_EQ(download.etag, test.etag);
        EXPECT_EQ(download.modified, test.modified);
        // The error page is for the listener to read; the cached file stays.
        EXPECT_EQ(download.path == ConfigPath(), test.reportsCachedFile);
        if (!test.reportsCachedFile)
        {
            EXPECT_EQ(ReadServiceFile(download.path), test.body);
        }
        EXPECT_EQ(ReadServiceFile(ConfigPath()), "{\"connect\":{}}");
        // The last status is kept for failures as well as for successes.
        EXPECT_EQ(m_Service.GetConfigResponse(), test.status);
    }
}

TEST_F(DispatcherServiceTest, FilesAreWrittenAndReadInTheBaseFolder)
{
    ASSERT_TRUE(m_Service.Start("p", 0));
    std::string text;
    ASSERT_TRUE(m_Service.WriteFile("values", "abc", 3));
    EXPECT_TRUE(m_Service.ReadFile("values", text));
    EXPECT_EQ(text, "abc");
    ASSERT_TRUE(m_Service.WriteFile("empty", "", 0));
    // An empty file reads as a failure, like a missing one, although writing it succeeded.
    EXPECT_FALSE(m_Service.ReadFile("empty", text));
    EXPECT_FALSE(m_Service.ReadFile("missing", text));
    // True means that the read was queued, not that the file exists: the missing file is accepted
    // too, and its failure reaches the listener when the job runs. The answers come in the order
    // of the requests.
    ASSERT_TRUE(m_Service.ReadFileAsync("values"));
    ASSERT_TRUE(m_Service.ReadFileAsync("missing"));
    m_Service.GetQueue().RunPendingJobs();
    EXPECT_EQ(m_Listener.loaded, (std::vector<std::string>{"values=abc", "missing= (failed)"}));
}

TEST_F(DispatcherServiceTest, QueuedEventsTravelToTheServiceAndTheirContainerIsDeleted)
{
    ASSERT_TRUE(m_Service.Start("p", 0));
    DispatcherConfig config;
    config.format1Url = kUploadUrl;
    config.maxNumInGroup = 10;
    m_Connection.Script(kUploadUrl, {});
    // A queue limit of 2 matches the two events sent below, so both end up in one container and a
    // single upload carries them under the session header.
    ASSERT_TRUE(m_Service.BeginProducing("{\"s\":1}", 2, 0));
    ASSERT_TRUE(m_Service.BeginDispatching(config, {{"debug_device", "true"}}));
    for (const char* name : {"first", "second"})
    {
        AnalyticsEventRecord* event = new AnalyticsEventRecord(name, std::string("{\"") + name + "\":1}");
        EXPECT_TRUE(m_Service.QueueEvent(event));
        // Gives up the test's own reference straight after queueing; the event has to stay usable
        // for the producer without it.
        event->Release();
    }
    // Both conditions are needed: the connection can have recorded the exchange before the
    // dispatcher has handled the answer and counted its two events.
    ASSERT_TRUE(PumpUntil([&] { return m_Connection.CountExchanges() == 1 && m_Service.GetDispatcher().GetStatistics().dispatchedEvents == 2; }));
    const TestWebConnection::Exchange exchange = m_Connection.Exchanges()[0];
    EXPECT_EQ(exchange.body, "{\"header\":{\"s\":1},\"events\":[{\"first\":1},{\"second\":1}]}");
    EXPECT_STREQ(exchange.headers.Get("debug_device"), "true");
    // An empty archive shows that the container was deleted after its successful upload and will
    // not be sent again.
    std::set<core::string> left;
    GetFolderContentsAtPath(m_Service.GetArchiveFolder(), kFolderContentsAsReported, left);
    EXPECT_TRUE(left.empty());

    ASSERT_TRUE(m_Service.Flush());
    ASSERT_TRUE(m_Service.PauseProducing());
    ASSERT_TRUE(m_Service.StopProducing());
    ASSERT_TRUE(m_Service.EndDispatching());
    EXPECT_TRUE(m_Service.Stop());
}

namespace
{
// The engine's own set-up: producer and dispatcher on their one worker thread.
class DispatcherServiceWorkerTest : public DispatcherServiceTest
{
protected:
    DispatcherServiceWorkerTest() : DispatcherServiceTest(1) {}
};
} // namespace

TEST_F(DispatcherServiceWorkerTest, EventsTravelFromTheMainThreadThroughTheWorker)
{
    ASSERT_TRUE(m_Service.Start("p", 0));
    DispatcherConfig config;
    config.format1Url = kUploadUrl;
    for (int i = 0; i < 3; ++i)
        m_Connection.Script(kUploadUrl, {});
    // With a queue limit of 1 each event fills a container by itself, so three events need the
    // three answers scripted above.
    ASSERT_TRUE(m_Service.BeginProducing("{\"s\":1}", 1, 0));
    ASSERT_TRUE(m_Service.BeginDispatching(config, {}));
    for (int i = 0; i < 3; ++i)
    {
        AnalyticsEventRecord* event = new AnalyticsEventRecord("e", "{\"n\":" + std::to_string(i) + "}");
        EXPECT_TRUE(m_Service.QueueEvent(event));
        event->Release();
        m_Service.Update();
    }
    ASSERT_TRUE(PumpUntil([&] { return m_Listener.CountResponses() == 3; }));
    ASSERT_TRUE(m_Service.Flush());
    ASSERT_TRUE(m_Service.StopProducing());
    ASSERT_TRUE(m_Service.EndDispatching());
    // Stop lets the worker finish, so what it counted can be read here afterwards.
    ASSERT_TRUE(m_Service.Stop());
    std::vector<std::string> bodies;
    for (const TestWebConnection::Exchange& exchange : m_Connection.Exchanges())
        bodies.push_back(exchange.body);
    ASSERT_EQ(bodies.size(), 3u);
    // Uploads may finish in any order, so each expected body is searched for among all of them
    // instead of being compared by position.
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(std::find(bodies.begin(), bodies.end(), "{\"header\":{\"s\":1},\"events\":[{\"n\":" + std::to_string(i) + "}]}"), bodies.end()) << i;
    EXPECT_EQ(m_Service.GetDispatcher().GetStatistics().dispatchedEvents, 3u);
    EXPECT_EQ(m_Service.GetProducer().GetQueuedEvents(), 3u);
}

namespace
{
// Waits for `done` within a time budget; calls on other threads are waited for by time.
bool WaitFor(const std::function<bool()>& done)
{
    // Unlike PumpUntil this runs no jobs and serves no connection, so it suits conditions that
    // another thread brings about. The condition is tested before the clock, so one that already
    // holds succeeds at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// A listener whose response notice runs the test's code on the calling thread.
class CallbackListener final : public IDispatcherServiceListener
{
public:
    void OnConfigDownloaded(const std::string&, const std::string&, bool, int32_t) override {}
    void OnConfigLoaded(const std::string&, const std::string&, bool) override {}
    int OnDispatcherStatsRequested() override { return 0; }
    void OnResponse(const std::string&, const std::string&, uint32_t, int32_t) override
    {
        // Counted on entry, before the test's code runs, so a call still under way is included.
        // The counter is atomic because two threads may call at once.
        ++calls;
        if (onResponse)
            onResponse();
    }

    std::atomic<int> calls{0};
    // Not guarded by a lock: it must be set before the listener is handed to a service that other
    // threads call.
    std::function<void()> onResponse;
};

// The dispatcher's response notice, as the thread that completes an upload gives it.
void NotifyResponse(DispatcherService& service)
{
    service.OnResponse("", kUploadUrl, 1, 200);
}
} // namespace

// A listener may be destroyed once it was removed or replaced, or its service stopped: each
// of these waits for a slow call still under way on another thread, and no call reaches
// the listener afterwards.
TEST_F(DispatcherServiceTest, RemovingTheListenerWaitsForItsCallUnderWay)
{
    // Lives outside the loop because its count is checked after all the cases have run.
    CallbackListener other;
    const struct
    {
        const char* name;
        std::function<void(DispatcherService&)> remove;
        // True once the removal has begun, as the call can see.
        std::function<bool(const DispatcherService&)> begun;
    } cases[] = {
        {"removed", [](DispatcherService& service) { service.SetListener(nullptr); },
         [](const DispatcherService& service) { return service.GetListener() == nullptr; }},
        {"replaced", [&](DispatcherService& service) { service.SetListener(&other); },
         [&](const DispatcherService& service) { return service.GetListener() == &other; }},
        {"stopped", [](DispatcherService& service) { service.Stop(); },
         [](const DispatcherService& service) { return !service.IsStarted(); }},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        CallbackListener listener;
        std::atomic<bool> entered{false};
        std::atomic<bool> sawRemoval{false};
        std::atomic<bool> returned{false};
        listener.onResponse = [&] {
            entered = true;
            // Holds the call open until the removal is visible from inside it. This also requires
            // that the new listener or the stopped state can be read while the removal is still
            // waiting.
            sawRemoval = WaitFor([&] { return test.begun(m_Service); });
            // The slow rest of the call: the removal is waiting for it.
            for (int i = 0; i < 1000; ++i)
                std::this_thread::yield();
            returned = true;
        };
        ASSERT_TRUE(m_Service.Start("p", 0));
        m_Service.SetListener(&listener);
        std::thread caller(&NotifyResponse, std::ref(m_Service));
        // The removal must not begin before the call has entered the listener; otherwise there
        // would be nothing to wait for and the case would prove nothing.
        ASSERT_TRUE(WaitFor([&] { return entered.load(); }));
        test.remove(m_Service);
        EXPECT_TRUE(returned.load()) << "the removal returned while the call was under way";
        caller.join();
        EXPECT_TRUE(sawRemoval.load());

        // A fresh call after the removal: in the "stopped" case the listener is still set, yet the
        // service must not pass the call on to it.
        NotifyResponse(m_Service);
        EXPECT_EQ(listener.calls.load(), 1) << "called after its removal";
        // The listener dies at the end of this round, so it is taken out of the service here;
        // after the "stopped" case it would otherwise still be registered.
        m_Service.SetListener(nullptr);
        m_Service.Stop();
    }
    // Of the three cases only "replaced" installs this listener, and the one notice sent after the
    // removal there is the call counted.
    EXPECT_EQ(other.calls.load(), 1) << "the replacement hears what follows";
}

// A listener may remove itself from inside its own call: the removal does not wait for the
// call it is made from, nor for another thread's call that removes it at the same time, and
// the next call does not reach it.
TEST_F(DispatcherServiceTest, AListenerRemovesItselfFromInsideItsCall)
{
    for (int threads : {1, 2})
    {
        SCOPED_TRACE(threads);
        // On the heap: should the removals wait for each other, the stuck threads are left
        // with what they use and the test fails instead of hanging.
        struct Scene
        {
            explicit Scene(AnalyticsTimeSource& time) : service(time, 0) {}
            DispatcherService service;
            CallbackListener listener;
            std::atomic<int> inside{0};
            std::atomic<int> removed{0};
        };
        auto scene = std::make_unique<Scene>(m_Time);
        // The callback captures this plain pointer and not the local unique_ptr, since threads
        // left behind by a failure would outlive that variable.
        Scene* shared = scene.get();
        scene->listener.onResponse = [shared, threads] {
            ++shared->inside;
            // Lines the calls up: with two threads neither removes the listener until both are
            // inside, so each removal happens while the other thread's call is still open.
            WaitFor([&] { return shared->inside.load() == threads; });
            shared->service.SetListener(nullptr);
            ++shared->removed;
        };
        scene->service.SetDataPaths(m_Root + "/Documents", m_Root + "/Caches");
        ASSERT_TRUE(scene->service.Start("p", 0));
        scene->service.SetListener(&scene->listener);
        std::vector<std::thread> callers;
        for (int i = 0; i < threads; ++i)
            callers.emplace_back(&NotifyResponse, std::ref(scene->service));
        if (!WaitFor([&] { return scene->removed.load() == threads; }))
        {
            for (std::thread& caller : callers)
                caller.detach();
            scene.release();
            FAIL() << "the removals from inside the calls wait for each other";
        }
        for (std::thread& caller : callers)
            caller.join();
        EXPECT_EQ(scene->service.GetListener(), nullptr);
        NotifyResponse(scene->service);
        // One call per thread and none from the notice just sent, so the count equals the number
        // of threads.
        EXPECT_EQ(scene->listener.calls.load(), threads);
        scene->service.Stop();
    }
}
