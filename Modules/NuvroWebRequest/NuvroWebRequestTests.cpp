/*
 * Runs web requests against a scripted connection and checks what a caller can observe: reference
 * counts, final states, followed redirects, sent headers, progress and completion. A test scripts
 * the answers, attaches handlers while the request is still modifiable, begins it, then pumps the
 * environment until it has ended and looks at the recorded exchanges. The event and completion
 * records are static and so outlive a single test, which is why tests that read them clear them
 * first. The tests at the end use no fixture: they initialise and shut down the manager
 * themselves, so that each leaves it uninitialised for the next.
 */
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Modules/NuvroWebRequest/WebRequestTestSupport.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Has no lock. A handler may be destroyed on a worker, so a test that waits for that must see the
// counter below change before it reads this.
std::vector<std::string> s_Events;
std::atomic<int> s_HandlersDestroyed{0};

// Makes the moment of destruction visible, so a test can tell a handler that was merely detached
// from one whose last reference went.
class CountedHandler : public DownloadHandlerBuffer
{
public:
    ~CountedHandler() override
    {
        // The event goes in before the counter is raised: a thread that sees the new count then
        // also sees the finished entry. The other way round, a waiting test could read the vector
        // while it is still being written.
        s_Events.push_back("destroyed");
        s_HandlersDestroyed.fetch_add(1);
    }
};

// Filled when the operation releases its waiter, one entry per release, so a second completion
// would show up as a second entry.
std::vector<std::string> s_Completions;
void NoteCompletion(Object*, void*) {}
void NoteWaiterReleased(void*)
{
    // Stores the thread as text, so that one comparison checks both how often and where the
    // release ran.
    s_Completions.push_back(CurrentThreadIsMainThread() ? "main thread" : "other thread");
}

// Gives each test a connection of its own and an environment built from the test parameter. Tests
// that loop over several cases use a local connection instead, so that exchange counts start from
// zero in every round.
class WebRequestLifecycle : public ::testing::TestWithParam<uint32_t>
{
protected:
    // Before the environment, so that its workers, which may still be finishing a
    // request that ends on their thread, stop before the connection goes.
    TestWebConnection m_Connection;
    WebRequestTestEnvironment m_Environment{GetParam()};

    // The caller owns the one reference the request is created with and has to release it.
    NuvroWebRequest* MakeRequest(const std::string& url)
    {
        NuvroWebRequest* request = NuvroWebRequest::Create();
        EXPECT_EQ(request->SetUrl(url), kWebResultOk);
        return request;
    }
    // Serves the fixture's own connection; a test with a local connection calls the environment's
    // Run directly.
    bool Run(NuvroWebRequest* request, int32_t held = 1) { return m_Environment.Run(request, &m_Connection, held); }
};
// Each fixture test runs twice, with 0 and with 2 workers, so its expectations must hold whether
// or not other threads take up the steps.
INSTANTIATE_TEST_SUITE_P(Workers, WebRequestLifecycle, ::testing::Values(0u, 2u));
} // namespace

TEST_P(WebRequestLifecycle, AttachingHandlersCountsReferencesUntilTheRequestIsBegun)
{
    // Entries left by an earlier test or by the other parameter's run would break the comparison
    // at the end.
    s_Events.clear();
    NuvroWebRequest* request = MakeRequest("http://a/");
    CountedHandler* first = new CountedHandler();
    CountedHandler* second = new CountedHandler();

    EXPECT_EQ(request->SetDownloadHandler(first), kWebResultOk);
    // One reference is the test's, from construction, and one is the request's.
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // The same handler again: nothing changes.
    EXPECT_EQ(request->SetDownloadHandler(first), kWebResultOk);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // A new one releases the old one.
    EXPECT_EQ(request->SetDownloadHandler(second), kWebResultOk);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetReferenceCount(), 2);

    // Once begun, the handler stays, and so does everything else.
    m_Connection.Script("http://a/", {});
    EXPECT_EQ(request->Begin(), kWebResultOk);
    EXPECT_EQ(request->SetDownloadHandler(first), kWebResultCannotModify);
    // Refused even though no upload handler is attached and null would change nothing: the state
    // decides, not the value.
    EXPECT_EQ(request->SetUploadHandler(nullptr), kWebResultCannotModify);
    EXPECT_EQ(request->SetUrl("http://b/"), kWebResultCannotModify);
    EXPECT_EQ(request->SetMethod(kWebMethodPost), kWebResultCannotModify);
    EXPECT_EQ(request->SetRequestHeader("X-A", "b"), kWebResultCannotModify);
    EXPECT_EQ(request->GetDownloadHandler(), second);
    EXPECT_EQ(request->GetUrl(), "http://a/");
    // The refused attach must not leave a reference behind, or the handler would never be
    // destroyed.
    EXPECT_EQ(first->GetReferenceCount(), 1);
    // A second Begin changes nothing either.
    EXPECT_EQ(request->Begin(), kWebResultAlreadyTransmitted);
    ASSERT_TRUE(Run(request));
    EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateDone);
    EXPECT_EQ(request->Begin(), kWebResultAlreadyTransmitted);
    // Neither of the refused Begin calls led to another send.
    EXPECT_EQ(m_Connection.CountExchanges(), 1u);

    // The last reference of the request releases its handler.
    request->Release();
    // Only the test's own reference is left. That is also why no destruction has been noted yet;
    // the two releases below cause both.
    EXPECT_EQ(second->GetReferenceCount(), 1);
    EXPECT_TRUE(s_Events.empty());
    first->Release();
    second->Release();
    EXPECT_EQ(s_Events, (std::vector<std::string>{"destroyed", "destroyed"}));
}

TEST_P(WebRequestLifecycle, AbortBeforeBeginEndsAtOnceWithoutATransport)
{
    NuvroWebRequest* request = MakeRequest("http://a/");
    DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
    request->SetDownloadHandler(handler);
    request->Abort();
    // The abort reaches the attached handler at once, without waiting for Begin.
    EXPECT_TRUE(handler->IsAborted());
    EXPECT_EQ(request->Begin(), kWebResultAborted);
    EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateNetworkError);
    // Pumping gives any step that had been scheduled the chance to run, so the zero count below
    // means something.
    m_Environment.Pump(&m_Connection);
    EXPECT_EQ(m_Connection.CountExchanges(), 0u);
    // No step runner was left holding the request; the remaining reference is the test's.
    EXPECT_EQ(request->GetReferenceCount(), 1);
    request->Release();
    handler->Release();
}

TEST_P(WebRequestLifecycle, AbortAfterSuccessRecordsTheCodeButKeepsTheState)
{
    m_Connection.Script("http://a/", {});
    NuvroWebRequest* request = MakeRequest("http://a/");
    request->Begin();
    ASSERT_TRUE(Run(request));
    request->Abort();
    // Success leaves the code at 0, which the abort may still overwrite. The state is already
    // final and stays as it was, so the code and the state can disagree from here on.
    EXPECT_EQ(request->GetError(), kWebResultAborted);
    EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateDone);
    request->Release();
}

TEST_P(WebRequestLifecycle, ThirtyTwoRedirectsAreFollowedAndTheThirtyThirdFails)
{
    for (int redirects : {32, 33})
    {
        SCOPED_TRACE(redirects);
        TestWebConnection connection;
        // Hop n redirects to hop n + 1 and the last one answers normally. With 32 redirects, hops
        // 0 to 31 redirect and hop 32 answers: 33 exchanges. With 33, hop 32 redirects as well;
        // that answer is received but not followed, so the count is again 33 and hop 33 is never
        // fetched.
        for (int hop = 0; hop < redirects; ++hop)
            connection.ScriptRedirect("http://hop/" + std::to_string(hop), 302, "http://hop/" + std::to_string(hop + 1));
        connection.Script("http://hop/" + std::to_string(redirects), {});
        NuvroWebRequest* request = MakeRequest("http://hop/0");
        DownloadHandlerBuffer* handler = DownloadHandlerBuffer::Create();
        request->SetDownloadHandler(handler);
        // The request keeps its own reference, so the test can drop its one right after attaching.
        handler->Release();
        request->Begin();
        ASSERT_TRUE(m_Environment.Run(request, &connection));
        if (redirects == 32)
        {
            EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateDone);
            EXPECT_EQ(request->GetResponseCode(), 200);
            EXPECT_EQ(request->GetUrl(), "http://hop/32");
            EXPECT_EQ(connection.CountExchanges(), 33u);
        }
        else
        {
            EXPECT_EQ(request->GetError(), kWebResultRedirectLimitExceeded);
            EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateNetworkError);
            EXPECT_EQ(connection.CountExchanges(), 33u) << "the 33rd redirect is not followed";
        }
        // The response whose redirect was refused has its record too.
        EXPECT_EQ(request->GetResponses().size(), connection.CountExchanges());
        request->Release();
    }
}

TEST_P(WebRequestLifecycle, RedirectsKeepOrChangeTheMethodAndTheBody)
{
    // The last two fields describe the second exchange. A 302 after a POST goes on as a GET with
    // an empty body, while a 307 repeats the POST with all ten bytes of the body.
    const struct
    {
        int64_t status;
        int32_t method;
        const char* nextMethod;
        bool bodyAgain;
    } cases[] = {
        {302, kWebMethodPost, "GET", false}, {303, kWebMethodPut, "GET", false}, {307, kWebMethodPost, "POST", true},
        {301, kWebMethodPost, "POST", false}, {308, kWebMethodPut, "PUT", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        TestWebConnection connection;
        connection.ScriptRedirect("http://a/form", c.status, "http://b/next");
        connection.Script("http://b/next", {});
        NuvroWebRequest* request = MakeRequest("http://a/form");
        request->SetMethod(c.method);
        const std::string body = "name=value";
        UploadHandlerRaw* upload = UploadHandlerRaw::Create(body.data(), body.size());
        request->SetUploadHandler(upload);
        upload->Release();
        DownloadHandlerBuffer* download = DownloadHandlerBuffer::Create();
        request->SetDownloadHandler(download);
        download->Release();
        request->Begin();
        ASSERT_TRUE(m_Environment.Run(request, &connection));
        EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateDone);
        const auto exchanges = connection.Exchanges();
        // Stops here on a wrong count, since the lines below index both entries.
        ASSERT_EQ(exchanges.size(), 2u);
        EXPECT_EQ(exchanges[0].body, body);
        EXPECT_EQ(exchanges[1].method, c.nextMethod);
        EXPECT_EQ(exchanges[1].url, "http://b/next");
        EXPECT_EQ(exchanges[1].body, c.bodyAgain ? body : "");
        // The length has to agree with the body: a redirect that drops the body must not go on
        // announcing the old size.
        EXPECT_EQ(exchanges[1].bodyLength, c.bodyAgain ? body.size() : 0u);
        request->Release();
    }
}

TEST_P(WebRequestLifecycle, ARedirectWithoutLocationIsFinalOnlyFor300)
{
    const struct
    {
        int64_t status;
        int64_t error;
        NuvroWebRequest::State state;
    } cases[] = {{300, kWebResultOk, NuvroWebRequest::kStateDone}, {301, kWebResultInvalidRedirect, NuvroWebRequest::kStateNetworkError},
                 {307, kWebResultInvalidRedirect, NuvroWebRequest::kStateNetworkError}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.status);
        TestWebConnection connection;
        // Only the status is set, so the answer has no location to follow.
        TestWebConnection::Response response;
        response.status = c.status;
        connection.Script("http://a/", response);
        NuvroWebRequest* request = MakeRequest("http://a/");
        request->Begin();
        ASSERT_TRUE(m_Environment.Run(request, &connection));
        EXPECT_EQ(request->GetError(), c.error);
        EXPECT_EQ(request->GetState(), c.state);
        // The status received stays readable even when the redirect itself is recorded as an
        // error.
        EXPECT_EQ(request->GetResponseCode(), c.status);
        EXPECT_EQ(connection.CountExchanges(), 1u);
        request->Release();
    }
}

TEST_P(WebRequestLifecycle, EverySendCarriesTheVersionHeaderAndTheUploadsContentType)
{
    // A 307 repeats the POST with its body, so the second send needs the content type as much as
    // the first.
    m_Connection.ScriptRedirect("http://a/", 307, "http://b/");
    m_Connection.Script("http://b/", {});
    NuvroWebRequest* request = MakeRequest("http://a/");
    request->SetMethod(kWebMethodPost);
    UploadHandlerRaw* upload = UploadHandlerRaw::Create("x", 1);
    request->SetUploadHandler(upload);
    upload->Release();
    DownloadHandlerBuffer* download = DownloadHandlerBuffer::Create();
    request->SetDownloadHandler(download);
    download->Release();
    request->Begin();
    ASSERT_TRUE(Run(request));
    const auto exchanges = m_Connection.Exchanges();
    ASSERT_EQ(exchanges.size(), 2u);
    for (const auto& exchange : exchanges)
    {
        ASSERT_NE(exchange.headers.Get("X-Nuvro-Version"), nullptr);
        EXPECT_NE(std::string(exchange.headers.Get("X-Nuvro-Version")), "");
        EXPECT_EQ(std::string(exchange.headers.Get("X-Nuvro-Version")).find(' '), std::string::npos) << "the version without the revision";
        // No type was set on the request or on the handler, so this is the fallback for an upload.
        EXPECT_STREQ(exchange.headers.Get("Content-Type"), "application/octet-stream");
    }
    request->Release();

    // A content type of the request, or else the upload handler's, wins.
    TestWebConnection second;
    // Scripted twice because the loop below fetches the same URL once per round.
    second.Script("http://c/", {});
    second.Script("http://c/", {});
    for (bool own : {true, false})
    {
        NuvroWebRequest* typed = MakeRequest("http://c/");
        typed->SetMethod(kWebMethodPost);
        UploadHandlerRaw* json = UploadHandlerRaw::Create("{}", 2);
        json->SetContentType("application/json");
        typed->SetUploadHandler(json);
        json->Release();
        // The lower-case name checks that header names match regardless of case: the type set here
        // must be found as "Content-Type" and must keep the handler's from being added.
        if (own)
            typed->SetRequestHeader("content-type", "text/plain");
        typed->Begin();
        ASSERT_TRUE(m_Environment.Run(typed, &second));
        EXPECT_STREQ(second.Exchanges().back().headers.Get("Content-Type"), own ? "text/plain" : "application/json");
        // The version header and a single content type. A third header would mean that the type
        // was sent twice under differently cased names.
        EXPECT_EQ(second.Exchanges().back().headers.Count(), 2u);
        typed->Release();
    }
}

TEST_P(WebRequestLifecycle, AReleasedRequestLivesUntilItsStepsEnd)
{
    m_Connection.Script("http://a/", {});
    NuvroWebRequest* request = MakeRequest("http://a/");
    CountedHandler* handler = new CountedHandler();
    request->SetDownloadHandler(handler);
    handler->Release();
    s_Events.clear();
    // Reset before Begin, since from then on a worker may be the one that destroys the handler.
    s_HandlersDestroyed.store(0);
    request->Begin();
    request->Release();
    // The creator's reference is gone, so the one held for the steps keeps the request alive. The
    // connection has not been pumped yet, so the exchange cannot have ended. From here on the test
    // must not touch the request pointer.
    EXPECT_EQ(NuvroWebRequestManager::CountLiveRequests(), 1u);
    EXPECT_EQ(s_HandlersDestroyed.load(), 0) << "a released handler stays alive while attached";
    // The request lets its handler go last of all.
    const bool ended = SpinUntil([&] {
        m_Environment.Pump(&m_Connection);
        // Waits on the handler instead of the request, because the request may already be
        // destroyed.
        return s_HandlersDestroyed.load() == 1;
    });
    // Can be checked without another wait: the request leaves the manager's count before it lets
    // go of the handler.
    EXPECT_EQ(NuvroWebRequestManager::CountLiveRequests(), 0u);
    EXPECT_TRUE(ended);
    EXPECT_EQ(m_Connection.Exchanges().size(), 1u);
    EXPECT_EQ(s_Events, std::vector<std::string>{"destroyed"});
}

TEST_P(WebRequestLifecycle, ProgressAveragesTheAttachedHandlers)
{
    TestWebConnection::Response response;
    response.body = std::string(100, 'd');
    response.blockSize = 50;
    m_Connection.Script("http://a/", response);
    NuvroWebRequest* request = MakeRequest("http://a/");
    request->SetMethod(kWebMethodPost);
    UploadHandlerRaw* upload = UploadHandlerRaw::Create("abcd", 4);
    request->SetUploadHandler(upload);
    DownloadHandlerBuffer* download = DownloadHandlerBuffer::Create();
    request->SetDownloadHandler(download);
    NuvroWebRequestAsyncOperation* operation = request->CreateAsyncOperation();
    ASSERT_NE(operation, nullptr);
    // Handlers are attached but nothing has moved, so the mean is 0.
    EXPECT_EQ(operation->GetProgress(), 0.0f);
    // Stand-in for a transfer half way: the upload sent, half the body in.
    download->ReceiveContentLength(100);
    download->ReceiveData(response.body.data(), 50);
    char sink[4];
    upload->Read(sink, 1, 4);
    // The upload is at 4 of 4 bytes and the download at 50 of 100, so the mean is (1.0 + 0.5) / 2
    // = 0.75. The request is not begun yet, so no step moves the figures meanwhile.
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.75f);
    EXPECT_FLOAT_EQ(request->GetUploadProgress(), 1.0f);
    EXPECT_FLOAT_EQ(request->GetDownloadProgress(), 0.5f);
    EXPECT_EQ(request->GetUploadedBytes(), 4u);
    EXPECT_EQ(request->GetDownloadedBytes(), 50u);
    request->Begin();
    ASSERT_TRUE(Run(request));
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_EQ(operation->GetReferenceCount(), 1) << "the completion let the request's reference go";
    request->Release();
    operation->Release();
    upload->Release();
    download->Release();
}

TEST_P(WebRequestLifecycle, ARedirectToGetWithoutADownloadHandlerOnlyWarns)
{
    m_Connection.ScriptRedirect("http://a/", 303, "http://b/");
    m_Connection.Script("http://b/", {});
    NuvroWebRequest* request = MakeRequest("http://a/");
    request->SetMethod(kWebMethodPost);
    // Has to exist before Begin, as the warning is logged while the steps run.
    LogCapture log;
    request->Begin();
    ASSERT_TRUE(Run(request));
    EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateDone);
    // One record for the whole run: the first send, a POST, gives no warning, and the redirect
    // gives exactly one.
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_NE(log.Records()[0].message.find("Redirect to http://b/ expects a GET, but DownloadHandler is not set"), std::string::npos);
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 1);
    request->Release();
}

// The transport ends a request on its own thread; the operation's waiter and script side
// run later on the main thread, once, and then the operation lets go of the request.
TEST_P(WebRequestLifecycle, AnExchangeEndedOnAnotherThreadCompletesTheOperationOnTheMainThreadOnce)
{
    s_Completions.clear();
    m_Connection.Script("http://a/", {});
    NuvroWebRequest* request = MakeRequest("http://a/");
    NuvroWebRequestAsyncOperation* operation = request->CreateAsyncOperation();
    // Set before Begin, so that the completion cannot run before there is a waiter to release.
    operation->SetCompletionCallback(&NoteCompletion, nullptr, nullptr, &NoteWaiterReleased);
    request->Begin();
    EXPECT_FALSE(operation->IsDone());
    const bool sent = SpinUntil([&] {
        // Pumps without the connection: the steps get as far as sending, but the answer stays
        // pending for the thread below to deliver.
        m_Environment.Pump();
        return m_Connection.Exchanges().size() == 1 && m_Connection.Exchanges()[0].sent;
    });
    ASSERT_TRUE(sent);
    std::thread shell([this] { m_Connection.DeliverPending(); });
    shell.join();
    const bool done = SpinUntil([&] {
        RunQueuedWebRequestJobs();
        // Two references are the test's and the operation's. Waiting for that count, and not just
        // for the final state, makes sure the step runner has let go and leaves only the
        // completion outstanding.
        return request->IsDone() && request->GetReferenceCount() == 2;
    });
    ASSERT_TRUE(done);
    EXPECT_TRUE(s_Completions.empty()) << "completed off the main thread";
    EXPECT_TRUE(operation->IsDone());
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    // The second call would run a completion that had been queued twice; the single entry expected
    // below rules that out.
    GetBackgroundJobQueue()->ExecuteMainThreadJobs();
    EXPECT_EQ(s_Completions, std::vector<std::string>{"main thread"});
    // The operation outlives its hold on the request, so whoever keeps it must expect null here
    // after the completion.
    EXPECT_EQ(operation->GetRequest(), nullptr);
    EXPECT_EQ(operation->GetReferenceCount(), 1) << "the request's reference went with the completion";
    operation->Release();
    request->Release();
}

TEST(NuvroWebRequest, CreationNeedsTheInitialisedManager)
{
    // Holds only if earlier tests shut the manager down, as it is one per process.
    ASSERT_FALSE(NuvroWebRequestManager::IsInitialized());
    EXPECT_EQ(NuvroWebRequest::Create(), nullptr);
    NuvroWebRequestManager::Initialize();
    NuvroWebRequest* request = NuvroWebRequest::Create();
    ASSERT_NE(request, nullptr);
    // A created request has already left the constructing state and accepts modifiers.
    EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateModifiable);
    EXPECT_EQ(request->GetResponseCode(), 0);
    EXPECT_EQ(NuvroWebRequestManager::CountLiveRequests(), 1u);
    request->Release();
    EXPECT_EQ(NuvroWebRequestManager::CountLiveRequests(), 0u);
    NuvroWebRequestManager::Shutdown();
}

// Without a background queue nothing could run the steps: Begin fails at once, and the
// operation, never begun, is let go.
TEST(NuvroWebRequest, WithoutABackgroundQueueBeginFails)
{
    // There is no environment here, so the test marks its own thread as the main one.
    Thread::SetCurrentThreadAsMainThread();
    ASSERT_EQ(GetBackgroundJobQueue(), nullptr);
    NuvroWebRequestManager::Initialize();
    NuvroWebRequest* request = NuvroWebRequest::Create();
    request->SetUrl("http://a/");
    NuvroWebRequestAsyncOperation* operation = request->CreateAsyncOperation();
    EXPECT_EQ(request->Begin(), kWebResultBackendInitialization);
    EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateNetworkError);
    // Needs no pumping: the failed Begin has already put the request in a final state.
    EXPECT_TRUE(operation->IsDone());
    // The request gave up its reference, leaving the caller's. Otherwise the operation and the
    // request would hold each other for good.
    EXPECT_EQ(operation->GetReferenceCount(), 1);
    operation->Release();
    request->Release();
    NuvroWebRequestManager::Shutdown();
}

TEST(NuvroWebRequest, RedirectLimitsAndCustomMethods)
{
    NuvroWebRequestManager::Initialize();
    NuvroWebRequest* request = NuvroWebRequest::Create();
    const struct
    {
        int32_t limit;
        int32_t result;
    } limits[] = {{129, kWebResultInvalidRedirectLimit}, {128, kWebResultOk}, {0, kWebResultOk}, {-5, kWebResultOk}};
    for (const auto& l : limits)
        EXPECT_EQ(request->SetRedirectLimit(l.limit), l.result) << l.limit;

    EXPECT_EQ(request->SetCustomMethod("PATCH"), kWebResultOk);
    EXPECT_EQ(request->GetMethod(), kWebMethodCustom);
    // A method goes on the request line, so a line break or blank there is refused.
    EXPECT_EQ(request->SetCustomMethod("GET / HTTP/1.1\r\nX-Injected: 1\r\n"), kWebResultInvalidMethod);
    // An empty text is not a token either.
    EXPECT_EQ(request->SetCustomMethod(""), kWebResultInvalidMethod);
    // A refused text leaves the earlier one in place.
    EXPECT_EQ(request->GetCustomMethod(), "PATCH");
    EXPECT_EQ(request->SetMethod(kWebMethodPut), kWebResultOk);
    // Choosing a standard method drops the text, so "PATCH" cannot linger beside PUT.
    EXPECT_EQ(request->GetCustomMethod(), "");
    request->Release();
    NuvroWebRequestManager::Shutdown();
}
