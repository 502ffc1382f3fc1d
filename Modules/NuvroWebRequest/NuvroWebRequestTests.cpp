#include "Modules/NuvroWebRequest/NuvroWebRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
std::vector<std::string> s_Events;

class RecordingHandler : public DownloadHandler
{
public:
    ~RecordingHandler() override { s_Events.push_back("destroyed"); }

protected:
    void OnScriptObjectDetaching() override { s_Events.push_back("detach"); }
    void OnScriptObjectAttached(ScriptingObjectPtr) override { s_Events.push_back("attach"); }
};

TEST(NuvroWebRequest, AttachingHandlersCountsReferencesUntilTheRequestIsSent)
{
    s_Events.clear();
    NuvroWebRequest* request = NuvroWebRequest::Create();
    RecordingHandler* first = new RecordingHandler();
    RecordingHandler* second = new RecordingHandler();

    EXPECT_EQ(request->SetDownloadHandler(first), NuvroWebRequest::kResultOk);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // The same handler again: nothing changes.
    EXPECT_EQ(request->SetDownloadHandler(first), NuvroWebRequest::kResultOk);
    EXPECT_EQ(first->GetReferenceCount(), 2);
    // A new one releases the old one.
    EXPECT_EQ(request->SetDownloadHandler(second), NuvroWebRequest::kResultOk);
    EXPECT_EQ(first->GetReferenceCount(), 1);
    EXPECT_EQ(second->GetReferenceCount(), 2);

    // Once sent, the handler stays.
    request->SetState(NuvroWebRequest::kStateSent);
    EXPECT_EQ(request->SetDownloadHandler(first), NuvroWebRequest::kResultAlreadySent);
    EXPECT_EQ(request->GetDownloadHandler(), second);
    EXPECT_EQ(first->GetReferenceCount(), 1);

    // The last reference of the request releases its handler.
    request->AddRef();
    request->Release();
    EXPECT_EQ(second->GetReferenceCount(), 2);
    request->Release();
    EXPECT_EQ(second->GetReferenceCount(), 1);
    EXPECT_TRUE(s_Events.empty());
    first->Release();
    second->Release();
    EXPECT_EQ(s_Events, (std::vector<std::string>{"destroyed", "destroyed"}));
}

TEST(DownloadHandler, TheScriptObjectIsDetachedBeforeItIsReplacedOrTheHandlerGoes)
{
    s_Events.clear();
    RecordingHandler* handler = new RecordingHandler();
    handler->SetScriptObject(nullptr);
    EXPECT_TRUE(s_Events.empty()) << "no object held, none given";
    int wrapperA = 0;
    int wrapperB = 0;
    handler->SetScriptObject(reinterpret_cast<ScriptingObjectPtr>(&wrapperA));
    handler->SetScriptObject(reinterpret_cast<ScriptingObjectPtr>(&wrapperB));
    EXPECT_EQ(handler->GetScriptObject(), reinterpret_cast<ScriptingObjectPtr>(&wrapperB));
    handler->Release();
    // The destructor lets go of the object after the derived handler is gone.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"attach", "detach", "attach", "destroyed"}));
}

TEST(NuvroWebRequest, HeadersAreFoundIgnoringCase)
{
    const WebRequestHeaders headers = {{"content-type", "text/plain"}, {"content-length", "12"}, {"Content-Length", "99"}};
    const struct
    {
        const char* name;
        int index; // -1: not found
    } cases[] = {{"Content-Length", 1}, {"CONTENT-TYPE", 0}, {"Content", -1}, {"content-lengthx", -1}, {"", -1}};
    for (const auto& c : cases)
    {
        const auto found = FindHeader(headers, c.name);
        EXPECT_EQ(found == headers.end() ? -1 : int(found - headers.begin()), c.index) << c.name;
    }
    const WebRequestHeaders none;
    EXPECT_TRUE(FindHeader(none, "Content-Length") == none.end());
}
} // namespace

namespace
{
std::vector<std::string> s_Completions;
void NoteCompletion(Object*, void*) {}
void NoteWaiterReleased(void*)
{
    s_Completions.push_back(CurrentThreadIsMainThread() ? "main thread" : "other thread");
}

class HalfwayHandler : public DownloadHandler
{
public:
    float GetProgress() const override { return 0.25f; }
};
} // namespace

// The transport ends a request on its own thread; the operation's waiter and script side
// run later on the main thread, once, and then the operation lets go of the request.
TEST(NuvroWebRequest, AFinishOnAnotherThreadCompletesTheOperationOnTheMainThreadOnce)
{
    for (uint32_t workers : {0u, 2u})
    {
        SCOPED_TRACE(workers);
        Thread::SetCurrentThreadAsMainThread();
        CreateBackgroundJobQueue(workers);
        s_Completions.clear();
        NuvroWebRequest* request = NuvroWebRequest::Create();
        HalfwayHandler* handler = new HalfwayHandler();
        request->SetDownloadHandler(handler);
        handler->Release();
        NuvroWebRequestAsyncOperation* operation = request->CreateAsyncOperation();
        ASSERT_NE(operation, nullptr);
        operation->SetCompletionCallback(&NoteCompletion, nullptr, nullptr, &NoteWaiterReleased);
        request->SetState(NuvroWebRequest::kStateSent);
        EXPECT_FALSE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 0.25f);

        std::thread transport([request] {
            request->Finish(NuvroWebRequest::kStateSent); // not final: nothing
            request->Finish(NuvroWebRequest::kStateDone);
            request->Finish(NuvroWebRequest::kStateError); // already final: nothing
        });
        transport.join();
        EXPECT_TRUE(s_Completions.empty()) << "completed off the main thread";
        EXPECT_EQ(request->GetState(), NuvroWebRequest::kStateDone);
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);

        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        EXPECT_EQ(s_Completions, std::vector<std::string>{"main thread"});
        EXPECT_EQ(operation->GetRequest(), nullptr);
        EXPECT_EQ(operation->GetReferenceCount(), 1) << "the request's reference went with the completion";
        operation->Release();
        request->Release();
        DestroyBackgroundJobQueue();
    }
}

// Without a main-thread queue a request finished on the main thread completes at once;
// off the main thread the completion is dropped with an error, never run there.
TEST(NuvroWebRequest, WithoutAQueueOnlyTheMainThreadCompletesTheOperation)
{
    Thread::SetCurrentThreadAsMainThread();
    ASSERT_EQ(GetBackgroundJobQueue(), nullptr);
    for (bool onMainThread : {true, false})
    {
        SCOPED_TRACE(onMainThread);
        s_Completions.clear();
        NuvroWebRequest* request = NuvroWebRequest::Create();
        NuvroWebRequestAsyncOperation* operation = request->CreateAsyncOperation();
        operation->SetCompletionCallback(&NoteCompletion, nullptr, nullptr, &NoteWaiterReleased);
        request->SetState(NuvroWebRequest::kStateSent);
        EXPECT_FLOAT_EQ(operation->GetProgress(), 0.0f) << "no handler";
        LogCapture log;
        if (onMainThread)
            request->Finish(NuvroWebRequest::kStateAborted);
        else
            std::thread([request] { request->Finish(NuvroWebRequest::kStateAborted); }).join();
        EXPECT_EQ(s_Completions, onMainThread ? std::vector<std::string>{"main thread"} : std::vector<std::string>{});
        EXPECT_EQ(log.CountOfType(kLogTypeError), onMainThread ? 0 : 1);
        EXPECT_TRUE(operation->IsDone());
        operation->Release();
        request->Release();
    }
}
