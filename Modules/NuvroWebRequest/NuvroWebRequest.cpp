/*
 * Runs a web request from its settings to its end as a stack of steps on background jobs. Begin
 * closes the settings, pushes prepare, send and finish, and takes a reference for the runner;
 * RunSteps pops the steps under the request's lock. A null entry pauses the run until a transport,
 * redirect or completion job schedules it again. The first error recorded wins and makes later
 * steps skip their work, so a failed request still passes through the finish step. The completion
 * event goes to the main thread. A manager lists the live requests so that shutdown can abort
 * them.
 */
#include "Modules/NuvroWebRequest/NuvroWebRequest.h"

#include <algorithm>
#include <atomic>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Modules/NuvroWebRequest/TransportVFS.h"
#include "Modules/NuvroWebRequest/TransportiPhone.h"
#include "Modules/NuvroWebRequest/UploadHandler.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
std::string TakeLocationAsItIs(const std::string&, const std::string& location, bool& failed)
{
    failed = false;
    return location;
}

// Atomic, as redirect jobs load it on worker threads. It never holds null, because the setter puts
// the default in its place.
std::atomic<WebRequestRedirectResolver> s_RedirectResolver{&TakeLocationAsItIs};

// The engine version without the revision that follows it.
const std::string& GetWebRequestVersionText()
{
    static const std::string version = [] {
        const std::string withRevision = GetEngineVersionWithRevision();
        // Without a space, find gives npos and the whole text is kept; "1.2.3 abc" gives "1.2.3".
        return withRevision.substr(0, withRevision.find(' '));
    }();
    return version;
}

void LogRedirectWithoutDownloadHandler(const std::string& url)
{
    WarningString(("Redirect to " + url + " expects a GET, but DownloadHandler is not set").c_str());
}
} // namespace

void SetWebRequestRedirectResolver(WebRequestRedirectResolver resolver)
{
    s_RedirectResolver.store(resolver != nullptr ? resolver : &TakeLocationAsItIs);
}

NuvroWebRequest* NuvroWebRequest::Create()
{
    if (!NuvroWebRequestManager::IsInitialized())
        return nullptr;
    return NuvroNew<NuvroWebRequest>(kMemWebRequest);
}

NuvroWebRequest::NuvroWebRequest()
{
    m_Registered = NuvroWebRequestManager::Register(this);
    if (!m_Registered)
        ErrorString("Cannot create web request without initializing the system");
    m_State.store(kStateModifiable, std::memory_order_release);
}

NuvroWebRequest::~NuvroWebRequest()
{
    // Comes first: Shutdown walks the list under its lock and may call Abort, so the request must
    // leave the list before its handlers and transport go.
    if (m_Registered)
        NuvroWebRequestManager::Unregister(this);
    if (NuvroWebRequestAsyncOperation* operation = m_AsyncOperation.exchange(nullptr))
        operation->Release();
    // Handlers are shared and only lose the request's reference; the transport belongs to the
    // request alone and is deleted.
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Release();
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    if (m_CertificateHandler != nullptr)
        m_CertificateHandler->Release();
    if (NuvroWebRequestTransport* transport = m_Transport.exchange(nullptr))
        NuvroDelete(transport, kMemWebRequest);
}

void NuvroWebRequest::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Matters for a request that was never begun, whose download handler hears of the abort this
    // way. One in progress cannot get here, as the runner's reference keeps the count above 0.
    Abort();
    NuvroDelete(this, kMemWebRequest);
}

// Called by StepPrepare with the first URL; redirects keep using the transport picked here.
NuvroWebRequestTransport* NuvroWebRequest::CreateTransport()
{
    if (IsLocalFileURL(m_Url))
        return NuvroNew<TransportVFS>(kMemWebRequest);
    return NuvroNew<TransportiPhone>(kMemWebRequest);
}

// The first error stays: after an abort, a later transport failure changes nothing. A code that is
// not an error can be replaced, so callers may pass kWebResultOk without a check. When the
// exchange fails, expected holds the newer value and is tested again.
void NuvroWebRequest::SetError(int64_t code)
{
    int64_t expected = m_Error.load(std::memory_order_acquire);
    while (!IsWebRequestError(expected))
        if (m_Error.compare_exchange_weak(expected, code, std::memory_order_acq_rel))
            return;
}

int64_t NuvroWebRequest::GetResponseCode() const
{
    // StepSend raises the count only after it has added the record, so the index is valid for a
    // reader on another thread. Each hop has its own record, and the last one answers.
    const size_t count = m_ResponseCount.load(std::memory_order_acquire);
    return count == 0 ? 0 : m_Responses[count - 1].statusCode.load(std::memory_order_acquire);
}

int32_t NuvroWebRequest::SetUrl(const std::string& url)
{
    if (!IsModifiable())
        return kWebResultCannotModify;
    m_Url = url;
    return kWebResultOk;
}

int32_t NuvroWebRequest::SetMethod(int32_t method)
{
    if (!IsModifiable())
        return kWebResultCannotModify;
    m_CustomMethod.clear();
    m_Method = method;
    return kWebResultOk;
}

int32_t NuvroWebRequest::SetCustomMethod(const std::string& method)
{
    if (!IsModifiable())
        return kWebResultCannotModify;
    if (!IsValidHttpToken(method))
        return kWebResultInvalidMethod;
    m_CustomMethod = method;
    m_Method = kWebMethodCustom;
    return kWebResultOk;
}

int32_t NuvroWebRequest::SetChunked(bool chunked)
{
    if (!IsModifiable())
        return kWebResultCannotModify;
    m_Chunked = chunked;
    return kWebResultOk;
}

int32_t NuvroWebRequest::SetRequestHeader(const std::string& name, const std::string& value)
{
    if (!IsModifiable())
        return kWebResultCannotModify;
    return ::SetRequestHeader(m_RequestHeaders, name, value, true);
}

namespace
{
template <typename Handler>
int32_t ReplaceHandler(Handler*& held, Handler* handler)
{
    // Without this check, setting the same handler again could drop its last reference in Release
    // and then keep a deleted object.
    if (handler == held)
        return kWebResultOk;
    if (held != nullptr)
        held->Release();
    held = handler;
    if (handler != nullptr)
        handler->AddRef();
    return kWebResultOk;
}
} // namespace

int32_t NuvroWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (!IsModifiable())
        return kWebResultCannotModify;
    return ReplaceHandler(m_DownloadHandler, handler);
}

int32_t NuvroWebRequest::SetUploadHandler(UploadHandler* handler)
{
    if (!IsModifiable())
        return kWebResultCannotModify;
    return ReplaceHandler(m_UploadHandler, handler);
}

int32_t NuvroWebRequest::SetCertificateHandler(CertificateHandler* handler)
{
    if (!IsModifiable())
        return kWebResultCannotModify;
    return ReplaceHandler(m_CertificateHandler, handler);
}

int32_t NuvroWebRequest::SetRedirectLimit(int32_t limit)
{
    // The unsigned comparison makes a negative limit huge, so it passes and is stored as -1, which
    // means no limit. With 3 redirects followed, 2 is refused while 3 and -7 are accepted.
    if (limit > 128 || static_cast<uint32_t>(limit) < static_cast<uint32_t>(m_RedirectCount))
        return kWebResultInvalidRedirectLimit;
    m_RedirectLimit = limit < 0 ? -1 : limit;
    return kWebResultOk;
}

float NuvroWebRequest::GetDownloadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetProgress() : 0.0f;
}

uint64_t NuvroWebRequest::GetDownloadedBytes() const
{
    return m_DownloadHandler != nullptr ? m_DownloadHandler->GetReceivedBytes() : 0;
}

float NuvroWebRequest::GetUploadProgress() const
{
    if (IsDone())
        return 1.0f;
    return m_UploadHandler != nullptr ? m_UploadHandler->GetProgress() : 0.0f;
}

uint64_t NuvroWebRequest::GetUploadedBytes() const
{
    return m_UploadHandler != nullptr ? m_UploadHandler->GetPosition() : 0;
}

NuvroWebRequestAsyncOperation* NuvroWebRequest::CreateAsyncOperation()
{
    if (!IsModifiable() || m_AsyncOperation.load() != nullptr)
        return nullptr;
    NuvroWebRequestAsyncOperation* operation = NewAsyncOperation<NuvroWebRequestAsyncOperation>(kMemWebRequest, this);
    // The request's own reference. Begin drops it when the request cannot start; otherwise
    // HandOverAsyncOperation passes it to the completion job.
    operation->Retain();
    m_AsyncOperation.store(operation);
    return operation;
}

int32_t NuvroWebRequest::Begin()
{
    if (GetState() != kStateModifiable)
        return kWebResultAlreadyTransmitted;
    // The steps run on the background queue; without one the request cannot run.
    if (GetBackgroundJobQueue() == nullptr)
        SetError(kWebResultBackendInitialization);
    // Ends the request without running a step, after an abort before Begin or without a queue. The
    // operation is dropped without its completion event, and the caller gets the code instead.
    if (IsWebRequestError(GetError()))
    {
        if (NuvroWebRequestAsyncOperation* operation = m_AsyncOperation.exchange(nullptr))
            operation->Release();
        m_State.store(GetError() == kWebResultHttpError ? kStateHttpError : kStateNetworkError, std::memory_order_release);
        return static_cast<int32_t>(GetError());
    }
    // The last one pushed runs first, so the order is prepare, send, finish.
    m_Steps.push_back(&NuvroWebRequest::StepFinish);
    m_Steps.push_back(&NuvroWebRequest::StepSend);
    m_Steps.push_back(&NuvroWebRequest::StepPrepare);
    m_State.store(kStateInProgress, std::memory_order_release);
    // The step runner's reference, dropped when the last step has run.
    AddRef();
    // Nothing of the request is touched after this: the job may finish and drop the runner's
    // reference before Begin returns.
    ScheduleSteps();
    return kWebResultOk;
}

// Takes no request lock, so it can be called while a step holds it. It records the error and stops
// the transport; the end state is set later, by the finishing steps or, for a request not yet
// begun, by Begin. A repeated call finds kWebResultAborted in before and does not tell the handler
// again.
void NuvroWebRequest::Abort()
{
    const int64_t before = GetError();
    SetError(kWebResultAborted);
    const State state = GetState();
    if (state == kStateInProgress)
        if (NuvroWebRequestTransport* transport = GetTransport())
            transport->Abort();
    if ((state == kStateModifiable || state == kStateInProgress) && before != kWebResultAborted && m_DownloadHandler != nullptr)
        m_DownloadHandler->OnAbort();
}

void NuvroWebRequest::ScheduleSteps()
{
    GetBackgroundJobQueue()->ScheduleJob(&NuvroWebRequest::RunStepsJob, this);
}

void NuvroWebRequest::RunStepsJob(void* request)
{
    static_cast<NuvroWebRequest*>(request)->RunSteps();
}

void NuvroWebRequest::RunSteps()
{
    // Held for the whole run, except while paused. A job that is done before the pause is reached
    // waits here until the null entry has been popped.
    m_Mutex.Lock();
    while (!m_Steps.empty())
    {
        const Step step = m_Steps.back();
        m_Steps.pop_back();
        if (step == nullptr)
        {
            // Paused: a transport or a job schedules the steps again.
            m_Mutex.Unlock();
            return;
        }
        (this->*step)();
    }
    // Unlocked first, since Release may delete the request together with its mutex.
    m_Mutex.Unlock();
    Release();
}

void NuvroWebRequest::StepPrepare()
{
    if (IsWebRequestError(GetError()))
        return;
    if (m_UploadHandler != nullptr)
    {
        m_UploadHandler->Reset();
        // A header set by the caller wins, then the upload handler's type, then
        // "application/octet-stream".
        if (!m_RequestHeaders.Has("Content-Type"))
        {
            const std::string& type = m_UploadHandler->GetContentType();
            m_RequestHeaders.Set("Content-Type", type.empty() ? std::string("application/octet-stream") : type, true);
        }
    }
    m_RequestHeaders.Set("X-Nuvro-Version", GetWebRequestVersionText(), true);
    if (m_DownloadHandler != nullptr)
    {
        const int32_t started = m_DownloadHandler->OnStart();
        if (started != 0)
        {
            SetError(started);
            return;
        }
    }
    NuvroWebRequestTransport* transport = GetTransport();
    if (transport == nullptr)
    {
        transport = CreateTransport();
        m_Transport.store(transport, std::memory_order_release);
    }
    // An abort that came before the transport existed reaches it now.
    if (IsWebRequestError(GetError()))
        transport->Abort();
    SetError(transport->GetError());
}

void NuvroWebRequest::StepSend()
{
    if (GetError() != kWebResultOk)
        return;
    const size_t count = m_ResponseCount.load(std::memory_order_acquire);
    if (count != 0 && m_Responses[count - 1].IsFinal())
        return;
    NuvroWebRequestTransport* transport = GetTransport();
    if (m_UploadHandler != nullptr)
        m_UploadHandler->Reset();
    // The body goes with the first exchange, and again only after a 307.
    const bool withBody = count == 0 || m_Responses[count - 1].statusCode.load() == 307;
    m_Responses.emplace_back();
    m_ResponseCount.store(count + 1, std::memory_order_release);
    StatusHelper& response = m_Responses.back();

    // The record lends pointers to the request's own headers, handlers and response entry, so the
    // request has to outlive the exchange; the runner's reference sees to that.
    WebRequestSendRecord record;
    record.url = m_Url;
    record.timeoutMilliseconds = m_TimeoutMilliseconds;
    record.method = m_Method;
    record.customMethod = m_CustomMethod;
    record.chunked = m_Chunked;
    record.headers = &m_RequestHeaders;
    record.uploadHandler = withBody ? m_UploadHandler : nullptr;
    record.downloadHandler = m_DownloadHandler;
    record.response = &response;
    record.certificateHandler = m_CertificateHandler;
    record.request = this;
    const int32_t sent = transport->Send(record);
    SetError(sent);
    // A synchronous transport is finished here, so an error recorded meanwhile counts too. An
    // asynchronous one that started well still reports through OnTransportDone, even when an abort
    // is already recorded, so only its own result decides. Going on without the pause would let
    // that report schedule the steps a second time.
    const int64_t outcome = transport->IsSynchronous() ? GetError() : sent;
    if (IsWebRequestError(outcome))
    {
        response.statusCode.store(transport->GetResponseCode(), std::memory_order_release);
        return;
    }
    if (!transport->IsSynchronous())
    {
        // Pauses until HandleTransportDone, which waits for the request's lock and so cannot push
        // its steps before this entry is popped.
        m_Steps.push_back(nullptr);
        return;
    }
    SetError(HandleResponse());
}

void NuvroWebRequest::OnTransportDone(int32_t code)
{
    // A transport reports from inside its connection's callbacks, which hold the
    // connection's lock, while the steps take that lock under the request's (to send,
    // stop or end an exchange): the request's lock is taken on a job of its own, so that
    // the two are never taken in both orders. The step runner's reference keeps the
    // request until then.
    SetError(code);
    GetBackgroundJobQueue()->ScheduleJob(&NuvroWebRequest::TransportDoneJob, this);
}

void NuvroWebRequest::TransportDoneJob(void* data)
{
    static_cast<NuvroWebRequest*>(data)->HandleTransportDone();
}

void NuvroWebRequest::HandleTransportDone()
{
    m_Mutex.Lock();
    if (GetError() >= kWebResultUnknown)
    {
        if (NuvroWebRequestTransport* transport = GetTransport())
            m_Responses[m_ResponseCount.load() - 1].statusCode.store(transport->GetResponseCode(), std::memory_order_release);
    }
    else
        SetError(HandleResponse());
    m_Mutex.Unlock();
    // Two runs follow a redirect, this one and the one ResolveRedirectJob schedules. Whichever
    // comes first only pops the null entry, and the other goes on, by then with the new URL in
    // place.
    ScheduleSteps();
}

// Called with the request's lock held, by StepSend for a synchronous transport and by
// HandleTransportDone otherwise. The result is a code for SetError.
int32_t NuvroWebRequest::HandleResponse()
{
    NuvroWebRequestTransport* transport = GetTransport();
    StatusHelper& response = m_Responses[m_ResponseCount.load() - 1];
    response.statusCode.store(transport->GetResponseCode(), std::memory_order_release);
    const int64_t status = response.statusCode.load();
    if (!IsFollowedRedirect(status, response.headers))
        return transport->GetFinalError();
    if (response.IsRedirectStatus())
    {
        ++m_RedirectCount;
        // With a limit of 2 the third redirect fails; with 0 the first one does.
        if (m_RedirectLimit != -1 && m_RedirectCount > m_RedirectLimit)
            return kWebResultRedirectLimitExceeded;
    }
    if (!response.headers.Has("Location"))
        return kWebResultInvalidRedirect;
    // Run in reverse: the pause, then the method change, then the next send, with StepFinish still
    // below them.
    m_Steps.push_back(&NuvroWebRequest::StepSend);
    m_Steps.push_back(&NuvroWebRequest::StepRedirectMethod);
    m_Steps.push_back(nullptr);
    GetBackgroundJobQueue()->ScheduleJob(&NuvroWebRequest::ResolveRedirectJob, this);
    return kWebResultOk;
}

void NuvroWebRequest::ResolveRedirectJob(void* data)
{
    NuvroWebRequest* request = static_cast<NuvroWebRequest*>(data);
    std::string url;
    std::string location;
    {
        // The lock covers only the copies and the write back, as the resolver may run script code.
        // HandleResponse has already checked that "Location" is there.
        Mutex::AutoLock lock(request->m_Mutex);
        url = request->m_Url;
        location = request->m_Responses[request->m_ResponseCount.load() - 1].headers.Get("Location");
    }
    bool failed = false;
    std::string next = s_RedirectResolver.load()(url, location, failed);
    if (failed)
        next.clear();
    {
        Mutex::AutoLock lock(request->m_Mutex);
        request->m_Url = std::move(next);
    }
    request->ScheduleSteps();
}

void NuvroWebRequest::StepRedirectMethod()
{
    NuvroWebRequestTransport* transport = GetTransport();
    const int64_t status = transport->GetResponseCode();
    // After a 302 or 303 the next exchange is a GET, whatever method was set; other statuses keep
    // the method. StepSend decides about the body by itself.
    if (status == 302 || status == 303)
    {
        m_Method = kWebMethodGet;
        m_CustomMethod.clear();
        if (m_DownloadHandler == nullptr)
            LogRedirectWithoutDownloadHandler(m_Url);
    }
    SetError(transport->GetFinalError());
}

void NuvroWebRequest::StepFinish()
{
    if (NuvroWebRequestTransport* transport = GetTransport())
    {
        if (!IsWebRequestError(GetError()))
            transport->Stop();
        transport->Cleanup();
    }
    if (m_DownloadHandler != nullptr)
    {
        // Polls with the request's lock held; Abort does not need that lock and still gets
        // through.
        while (m_DownloadHandler->IsBusy())
            Thread::Sleep(0.01);
        if (IsWebRequestError(GetError()))
            m_DownloadHandler->OnAbort();
        else
        {
            m_DownloadHandler->PrepareCompletion();
            if (m_DownloadHandler->WantsCompletionJob())
            {
                // Pushed before the job is scheduled, so that its ScheduleSteps finds the pause
                // and StepCompletion in place.
                m_Steps.push_back(&NuvroWebRequest::StepCompletion);
                m_Steps.push_back(nullptr);
                GetBackgroundJobQueue()->ScheduleJob(&NuvroWebRequest::CompleteContentJob, this);
                return;
            }
            m_DownloadHandler->CompleteContent();
        }
    }
    StepCompletion();
}

void NuvroWebRequest::CompleteContentJob(void* data)
{
    NuvroWebRequest* request = static_cast<NuvroWebRequest*>(data);
    // Runs without the request's lock. The handler cannot be swapped meanwhile, since the setters
    // refuse a request that is no longer modifiable.
    request->m_DownloadHandler->CompleteContent();
    request->ScheduleSteps();
}

void NuvroWebRequest::StepCompletion()
{
    if (m_DownloadHandler != nullptr)
        SetError(m_DownloadHandler->GetError());
    EndWithRecordedError();
}

void NuvroWebRequest::EndWithRecordedError()
{
    const int64_t error = GetError();
    // The state is set before the hand-over, so that completion code sees a finished request.
    // kWebResultHttpError gets a state of its own; other errors, an abort included, end as network
    // errors.
    m_State.store(!IsWebRequestError(error) ? kStateDone : (error == kWebResultHttpError ? kStateHttpError : kStateNetworkError), std::memory_order_release);
    HandOverAsyncOperation();
}

namespace
{
void CompleteWebOperationOnMainThread(void* operation)
{
    NuvroWebRequestAsyncOperation* webOperation = static_cast<NuvroWebRequestAsyncOperation*>(operation);
    webOperation->InvokeCompletionEvent();
    webOperation->Release();
}
} // namespace

void NuvroWebRequest::HandOverAsyncOperation()
{
    // The operation's completion runs script code, so it goes to the main thread; the
    // job carries the request's reference on the operation.
    NuvroWebRequestAsyncOperation* operation = m_AsyncOperation.exchange(nullptr);
    if (operation == nullptr)
        return;
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJob(&CompleteWebOperationOnMainThread, operation);
    else if (CurrentThreadIsMainThread())
        CompleteWebOperationOnMainThread(operation);
    else
    {
        ErrorString("A web request finished off the main thread without a main-thread job queue; its completion is dropped");
        operation->Release();
    }
}

// The operation keeps its request alive while the request holds the operation;
// InvokeCompletionEvent breaks the circle.
NuvroWebRequestAsyncOperation::NuvroWebRequestAsyncOperation(MemLabelId label, NuvroWebRequest* request)
    : AsyncOperation(label), m_Request(request)
{
    if (m_Request != nullptr)
        m_Request->AddRef();
}

NuvroWebRequestAsyncOperation::~NuvroWebRequestAsyncOperation()
{
    if (m_Request != nullptr)
        m_Request->Release();
}

bool NuvroWebRequestAsyncOperation::IsDone() const
{
    return m_Request == nullptr || m_Request->IsDone();
}

float NuvroWebRequestAsyncOperation::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    float sum = 0.0f;
    int handlers = 0;
    if (m_Request->GetUploadHandler() != nullptr)
    {
        sum += m_Request->GetUploadProgress();
        ++handlers;
    }
    if (m_Request->GetDownloadHandler() != nullptr)
    {
        sum += m_Request->GetDownloadProgress();
        ++handlers;
    }
    if (handlers == 0)
        return 0.0f;
    // The mean of the handlers present: upload at 1 and download at 0.5 give 0.75.
    return std::clamp(sum / static_cast<float>(handlers), 0.0f, 1.0f);
}

void NuvroWebRequestAsyncOperation::InvokeCompletionEvent()
{
    // The base event comes first, so its callbacks can still reach the request. The member is
    // cleared before Release so that the destructor does not release it again, and IsDone stays
    // true through its null check.
    AsyncOperation::InvokeCompletionEvent();
    if (NuvroWebRequest* request = m_Request)
    {
        m_Request = nullptr;
        request->Release();
    }
}

namespace
{
// The list holds plain pointers without references: being listed does not keep a request alive,
// and its destructor takes it out.
struct WebRequestManagerState
{
    Mutex liveMutex;
    std::vector<NuvroWebRequest*> live;
    std::atomic<bool> initialized{false};
};

WebRequestManagerState& GetWebRequestManagerState()
{
    static WebRequestManagerState state;
    return state;
}

void NuvroWebRequestUpdate()
{
    NuvroWebRequestManager::Update();
}
} // namespace

void NuvroWebRequestManager::Initialize()
{
    GetWebRequestManagerState().initialized.store(true);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateNuvroWebRequestUpdate, &NuvroWebRequestUpdate);
}

void NuvroWebRequestManager::Shutdown()
{
    WebRequestManagerState& state = GetWebRequestManagerState();
    {
        // Unregister needs this lock, so a listed request cannot be destroyed during the walk. The
        // aborts are only asked for; nothing here waits for the requests to finish.
        Mutex::AutoLock lock(state.liveMutex);
        for (NuvroWebRequest* request : state.live)
            if (request->GetState() == NuvroWebRequest::kStateInProgress)
                request->Abort();
    }
    state.initialized.store(false);
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateNuvroWebRequestUpdate, nullptr);
}

bool NuvroWebRequestManager::IsInitialized()
{
    return GetWebRequestManagerState().initialized.load();
}

void NuvroWebRequestManager::Update()
{
    // Nothing in the engine queues items for the manager to finish each frame.
}

size_t NuvroWebRequestManager::CountLiveRequests()
{
    WebRequestManagerState& state = GetWebRequestManagerState();
    Mutex::AutoLock lock(state.liveMutex);
    return state.live.size();
}

bool NuvroWebRequestManager::Register(NuvroWebRequest* request)
{
    WebRequestManagerState& state = GetWebRequestManagerState();
    if (!state.initialized.load())
        return false;
    Mutex::AutoLock lock(state.liveMutex);
    state.live.push_back(request);
    return true;
}

void NuvroWebRequestManager::Unregister(NuvroWebRequest* request)
{
    WebRequestManagerState& state = GetWebRequestManagerState();
    Mutex::AutoLock lock(state.liveMutex);
    // The last entry takes the removed one's place, so the list does not keep its order.
    const auto found = std::find(state.live.begin(), state.live.end(), request);
    if (found == state.live.end())
        return;
    *found = state.live.back();
    state.live.pop_back();
}
