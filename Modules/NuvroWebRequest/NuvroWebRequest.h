#pragma once
// A web request as far as the engine uses one so far: its state, its response headers,
// its download handler, its reference-counted lifetime and the operation scripts wait
// on. Sending, receiving and the transport join when the networking layer is built; the
// transport reports the end of a request with Finish, from whatever thread it runs on.

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Misc/AsyncOperation.h"

class DownloadHandler;
class NuvroWebRequestAsyncOperation;

typedef std::vector<std::pair<std::string, std::string>> WebRequestHeaders;

// The first header whose name equals `name` ignoring ASCII case, else headers.end().
WebRequestHeaders::const_iterator FindHeader(const WebRequestHeaders& headers, const char* name);

class NuvroWebRequest
{
public:
    enum State : int32_t
    {
        kStateNew = 1, // not sent yet: handlers may still be attached
        kStateSent = 2,
        // The final states.
        kStateDone = 3,
        kStateError = 4,
        kStateAborted = 5,
    };
    enum Result : int32_t
    {
        kResultOk = 0,
        kResultAlreadySent = 31,
    };

    // Requests are made with Create and end with their last Release.
    NuvroWebRequest() = default;
    ~NuvroWebRequest() = default;
    NuvroWebRequest(const NuvroWebRequest&) = delete;
    NuvroWebRequest& operator=(const NuvroWebRequest&) = delete;

    // Kept until the last Release.
    static NuvroWebRequest* Create();
    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The call that drops the last reference cleans the request up (its handler is
    // released) and frees it.
    void Release();

    // kResultAlreadySent once the request was sent (the old handler stays); attaching
    // the handler already attached changes nothing. The request holds a reference on
    // its handler.
    Result SetDownloadHandler(DownloadHandler* handler);
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }

    State GetState() const { return m_State.load(std::memory_order_acquire); }
    void SetState(State state) { m_State.store(state, std::memory_order_release); }
    static bool IsFinalState(State state) { return state == kStateDone || state == kStateError || state == kStateAborted; }
    WebRequestHeaders& GetResponseHeaders() { return m_ResponseHeaders; }

    // The operation scripts wait on, made once (main thread). The request keeps its own
    // reference on it until the completion has run; the caller gets one more.
    NuvroWebRequestAsyncOperation* CreateAsyncOperation();
    // The request reached a final state (any thread). Its operation, when it has one, is
    // completed on the main thread: through the background queue's main-thread jobs, or
    // at once when the caller is the main thread and there is no such queue. A second
    // call, or one with a state that is not final, does nothing.
    void Finish(State finalState);

private:
    void Cleanup();
    static void CompleteOperationOnMainThread(void* operation);

    std::atomic<int32_t> m_ReferenceCount{1};
    std::atomic<State> m_State{kStateNew};
    // Set on the main thread before the request is sent; taken once by Finish.
    std::atomic<NuvroWebRequestAsyncOperation*> m_AsyncOperation{nullptr};
    DownloadHandler* m_DownloadHandler = nullptr;
    WebRequestHeaders m_ResponseHeaders;
};

// What scripts hold of a sent request: done once the request is in a final state (or
// gone), its progress from the handlers, and a completion that lets go of the request.
class NuvroWebRequestAsyncOperation : public AsyncOperation
{
public:
    // Holds a reference on the request.
    NuvroWebRequestAsyncOperation(MemLabelId label, NuvroWebRequest* request);
    ~NuvroWebRequestAsyncOperation() override;

    bool IsDone() const override;
    // 1 when done; else the download handler's progress, 0 without a handler.
    float GetProgress() const override;
    // The base's completion, then the request reference is dropped.
    void InvokeCompletionEvent() override;
    NuvroWebRequest* GetRequest() const { return m_Request; }

private:
    NuvroWebRequest* m_Request;
};
