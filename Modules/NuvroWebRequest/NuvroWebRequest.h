#pragma once
// A web request fetches one URL: it holds the URL, the method, the request headers and
// optional upload, download and certificate handlers. Once begun it runs as a chain of
// steps on the background job queue (prepare, send through a transport, follow
// redirects, finish); the transport reports an asynchronous exchange's end through
// OnTransportDone from whatever thread it runs on. Requests are reference counted: the
// creator, the step runner while steps are left and the async operation each hold one.
//
// Errors are recorded first-wins: the code only changes while it still holds 0 or 1.

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Modules/NuvroWebRequest/WebRequestHeaders.h"
#include "Modules/NuvroWebRequest/WebRequestTransport.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Misc/AsyncOperation.h"

class CertificateHandler;
class DownloadHandler;
class NuvroWebRequestAsyncOperation;
class UploadHandler;

class NuvroWebRequest
{
public:
    enum State : int32_t
    {
        kStateConstructing = 0,
        kStateModifiable = 1, // not begun: every modifier works only here
        kStateInProgress = 2,
        // The final states.
        kStateDone = 3,
        kStateNetworkError = 4,
        kStateHttpError = 5,
    };
    static constexpr int32_t kDefaultRedirectLimit = 32;

    // Null while the web request manager is not initialised.
    static NuvroWebRequest* Create();
    // Made through Create, destroyed by the last Release.
    NuvroWebRequest();
    virtual ~NuvroWebRequest();
    NuvroWebRequest(const NuvroWebRequest&) = delete;
    NuvroWebRequest& operator=(const NuvroWebRequest&) = delete;
    void AddRef() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // The call that drops the last reference aborts the request and destroys it.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    // 35 when begun before; the recorded error when it was aborted before (the request
    // then ends at once); else the steps are scheduled and 0 returned.
    int32_t Begin();
    // Records 17 unless an error is recorded; stops a running exchange.
    void Abort();

    float GetDownloadProgress() const;
    uint64_t GetDownloadedBytes() const;
    float GetUploadProgress() const;
    uint64_t GetUploadedBytes() const;

    // The modifiers: 31 unless the request is modifiable.
    int32_t SetUrl(const std::string& url);
    // Clears the custom method text.
    int32_t SetMethod(int32_t method);
    // The text must be an HTTP token (36 otherwise), since it goes on the request line.
    int32_t SetCustomMethod(const std::string& method);
    int32_t SetChunked(bool chunked);
    int32_t SetRequestHeader(const std::string& name, const std::string& value);
    // The request holds a reference on each handler; the same one again changes nothing.
    int32_t SetDownloadHandler(DownloadHandler* handler);
    int32_t SetUploadHandler(UploadHandler* handler);
    int32_t SetCertificateHandler(CertificateHandler* handler);
    // 29 above 128 or below the redirects already followed; a negative limit means none.
    int32_t SetRedirectLimit(int32_t limit);

    const std::string& GetUrl() const { return m_Url; }
    int32_t GetMethod() const { return m_Method; }
    const std::string& GetCustomMethod() const { return m_CustomMethod; }
    bool IsChunked() const { return m_Chunked; }
    const HeaderHelper& GetRequestHeaders() const { return m_RequestHeaders; }
    DownloadHandler* GetDownloadHandler() const { return m_DownloadHandler; }
    UploadHandler* GetUploadHandler() const { return m_UploadHandler; }
    int32_t GetRedirectCount() const { return m_RedirectCount; }

    int64_t GetError() const { return m_Error.load(std::memory_order_acquire); }
    // Only while the code holds 0 or 1.
    void SetError(int64_t code);
    State GetState() const { return m_State.load(std::memory_order_acquire); }
    static bool IsFinalState(State state) { return state == kStateDone || state == kStateNetworkError || state == kStateHttpError; }
    bool IsDone() const { return IsFinalState(GetState()); }
    // The status of the last response; 0 before any.
    int64_t GetResponseCode() const;
    // One record per exchange; only read once the request is done.
    const std::deque<StatusHelper>& GetResponses() const { return m_Responses; }

    // The operation scripts wait on, made once while modifiable. The request keeps its
    // own reference on it until the completion has run; the caller gets one more.
    NuvroWebRequestAsyncOperation* CreateAsyncOperation();

    // An asynchronous transport's exchange ended with the code (any thread).
    void OnTransportDone(int32_t code);

protected:
    // A file transport for local file URLs, else the platform transport.
    virtual NuvroWebRequestTransport* CreateTransport();

private:
    typedef void (NuvroWebRequest::*Step)();

    static void RunStepsJob(void* request);
    static void ResolveRedirectJob(void* request);
    static void TransportDoneJob(void* request);
    void HandleTransportDone();
    static void CompleteContentJob(void* request);
    void ScheduleSteps();
    void RunSteps();
    void StepPrepare();
    void StepSend();
    void StepRedirectMethod();
    void StepFinish();
    void StepCompletion();
    int32_t HandleResponse();
    void EndWithRecordedError();
    void HandOverAsyncOperation();
    NuvroWebRequestTransport* GetTransport() const { return m_Transport.load(std::memory_order_acquire); }
    bool IsModifiable() const { return GetState() == kStateModifiable; }

    std::atomic<int32_t> m_ReferenceCount{1};
    std::atomic<NuvroWebRequestTransport*> m_Transport{nullptr};
    int32_t m_RedirectLimit = kDefaultRedirectLimit;
    int32_t m_RedirectCount = 0;
    HeaderHelper m_RequestHeaders;
    // A deque, so that a transport's record stays where it is while later ones are
    // added; the count is published for readers on other threads.
    std::deque<StatusHelper> m_Responses;
    std::atomic<size_t> m_ResponseCount{0};
    DownloadHandler* m_DownloadHandler = nullptr;
    UploadHandler* m_UploadHandler = nullptr;
    CertificateHandler* m_CertificateHandler = nullptr;
    std::string m_Url;
    int32_t m_Method = kWebMethodGet;
    std::string m_CustomMethod;
    std::atomic<int64_t> m_Error{0};
    std::atomic<State> m_State{kStateConstructing};
    // Run from the top; a null entry pauses until a transport or job schedules the
    // steps again.
    std::vector<Step> m_Steps;
    Mutex m_Mutex;
    std::atomic<NuvroWebRequestAsyncOperation*> m_AsyncOperation{nullptr};
    uint64_t m_TimeoutMilliseconds = 0;
    bool m_Chunked = false;
    bool m_Registered = false;
};

// What scripts hold of a begun request: done once the request is in a final state (or
// gone), its progress from the handlers, and a completion that lets go of the request.
class NuvroWebRequestAsyncOperation : public AsyncOperation
{
public:
    // Holds a reference on the request.
    NuvroWebRequestAsyncOperation(MemLabelId label, NuvroWebRequest* request);
    ~NuvroWebRequestAsyncOperation() override;

    bool IsDone() const override;
    // 1 when done; else the mean progress of the attached handlers, 0 without any.
    float GetProgress() const override;
    // The base's completion, then the request reference is dropped.
    void InvokeCompletionEvent() override;
    NuvroWebRequest* GetRequest() const { return m_Request; }

private:
    NuvroWebRequest* m_Request;
};

// Turns the "Location" of a redirect into the URL of the next exchange; `failed` set
// means the resolution threw (the URL is then empty). The default takes the location as
// it is; the script side installs its own.
typedef std::string (*WebRequestRedirectResolver)(const std::string& url, const std::string& location, bool& failed);
// Null goes back to the default.
void SetWebRequestRedirectResolver(WebRequestRedirectResolver resolver);

// One per process: the live requests and the per-frame update.
class NuvroWebRequestManager
{
public:
    // Sets the initialised flag and installs the per-frame update.
    static void Initialize();
    // Aborts every request in progress, then clears the flag and the update.
    static void Shutdown();
    static bool IsInitialized();
    static void Update();
    static size_t CountLiveRequests();

    // Called by requests as they are made and destroyed; false when not initialised.
    static bool Register(NuvroWebRequest* request);
    static void Unregister(NuvroWebRequest* request);
};
