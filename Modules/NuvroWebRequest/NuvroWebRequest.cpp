#include "Modules/NuvroWebRequest/NuvroWebRequest.h"

#include <cstring>

#include "Modules/NuvroWebRequest/DownloadHandler.h"
#include "Runtime/Concurrency/BackgroundJobQueue.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StringUtilities.h"

WebRequestHeaders::const_iterator FindHeader(const WebRequestHeaders& headers, const char* name)
{
    const size_t length = std::strlen(name);
    for (auto header = headers.begin(); header != headers.end(); ++header)
        if (header->first.size() == length && StrNICmp(header->first.c_str(), name, length) == 0)
            return header;
    return headers.end();
}

NuvroWebRequest* NuvroWebRequest::Create()
{
    return NuvroNew<NuvroWebRequest>(kMemWebRequest);
}

void NuvroWebRequest::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    Cleanup();
    NuvroDelete(this, kMemWebRequest);
}

void NuvroWebRequest::Cleanup()
{
    // A request that never finished still owns its reference on the operation.
    if (NuvroWebRequestAsyncOperation* operation = m_AsyncOperation.exchange(nullptr))
        operation->Release();
    SetState(kStateNew);
    SetDownloadHandler(nullptr);
}

NuvroWebRequestAsyncOperation* NuvroWebRequest::CreateAsyncOperation()
{
    Assert(m_AsyncOperation.load() == nullptr);
    if (m_AsyncOperation.load() != nullptr)
        return nullptr;
    NuvroWebRequestAsyncOperation* operation = NewAsyncOperation<NuvroWebRequestAsyncOperation>(kMemWebRequest, this);
    operation->Retain();
    m_AsyncOperation.store(operation);
    return operation;
}

void NuvroWebRequest::Finish(State finalState)
{
    if (!IsFinalState(finalState))
        return;
    State expected = GetState();
    do
    {
        if (IsFinalState(expected))
            return;
    } while (!m_State.compare_exchange_weak(expected, finalState, std::memory_order_acq_rel));
    // The job carries the request's reference on the operation; nothing of the request
    // itself is touched on the main thread.
    NuvroWebRequestAsyncOperation* operation = m_AsyncOperation.exchange(nullptr);
    if (operation == nullptr)
        return;
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleMainThreadJob(&CompleteOperationOnMainThread, operation);
    else if (CurrentThreadIsMainThread())
        CompleteOperationOnMainThread(operation);
    else
    {
        // Without a queue nothing could bring the completion to the main thread; the
        // operation is let go uncompleted rather than run script code here.
        ErrorString("A web request finished off the main thread without a main-thread job queue; its completion is dropped");
        operation->Release();
    }
}

void NuvroWebRequest::CompleteOperationOnMainThread(void* operation)
{
    NuvroWebRequestAsyncOperation* webOperation = static_cast<NuvroWebRequestAsyncOperation*>(operation);
    webOperation->InvokeCompletionEvent();
    webOperation->Release();
}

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
    return m_Request == nullptr || NuvroWebRequest::IsFinalState(m_Request->GetState());
}

float NuvroWebRequestAsyncOperation::GetProgress() const
{
    if (IsDone())
        return 1.0f;
    const DownloadHandler* download = m_Request->GetDownloadHandler();
    if (download == nullptr)
        return 0.0f;
    const float progress = download->GetProgress();
    return progress > 0.0f ? (progress < 1.0f ? progress : 1.0f) : 0.0f;
}

void NuvroWebRequestAsyncOperation::InvokeCompletionEvent()
{
    AsyncOperation::InvokeCompletionEvent();
    if (NuvroWebRequest* request = m_Request)
    {
        m_Request = nullptr;
        request->Release();
    }
}

NuvroWebRequest::Result NuvroWebRequest::SetDownloadHandler(DownloadHandler* handler)
{
    if (GetState() != kStateNew)
        return kResultAlreadySent;
    if (handler == m_DownloadHandler)
        return kResultOk;
    if (m_DownloadHandler != nullptr)
        m_DownloadHandler->Release();
    m_DownloadHandler = handler;
    if (handler != nullptr)
        handler->AddRef();
    return kResultOk;
}
