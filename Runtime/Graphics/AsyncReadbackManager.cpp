/*
 * Turns a request for buffer or texture data into an entry in a map keyed by handle, and carries
 * that entry through to its callback and removal. Both Request overloads check their arguments
 * first and store an entry only when the check gives a byte count. Completion is noticed in Update
 * or, for a request already done, in AttachCallback; both go through Notify, whose flag tells the
 * next Update to erase the entry. The free functions tie one shared manager to the player loop and
 * to the domain unload callback.
 */
#include "Runtime/Graphics/AsyncReadbackManager.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Shaders/ComputeBuffer.h"

namespace
{
AsyncReadbackManager* s_AsyncReadbackManager = nullptr;
AsyncReadbackCallbackInvoker s_ReadbackInvoker = nullptr;

void UpdateAsyncReadbackManager()
{
    if (s_AsyncReadbackManager != nullptr)
        s_AsyncReadbackManager->Update();
}

void FlushAsyncReadbackManager()
{
    if (s_AsyncReadbackManager != nullptr)
        s_AsyncReadbackManager->Flush();
}

void InvokeReadbackCallback(void* callback, AsyncReadbackHandle request)
{
    // Without an installed invoker the callback is dropped, not postponed: Notify has already
    // cleared it from its entry.
    if (callback != nullptr && s_ReadbackInvoker != nullptr)
        s_ReadbackInvoker(callback, request);
}
}  // namespace

void SetAsyncReadbackCallbackInvoker(AsyncReadbackCallbackInvoker invoker) { s_ReadbackInvoker = invoker; }

AsyncReadbackHandle AsyncReadbackManager::Keep(std::unique_ptr<ReadbackRequestData> data)
{
    // Incrementing first makes the first handle 1, which leaves 0 free to mean no request. A
    // refused request never gets here, so it uses up no handle.
    const AsyncReadbackHandle handle = ++m_LastHandle;
    m_Requests[handle].data = std::move(data);
    return handle;
}

AsyncReadbackHandle AsyncReadbackManager::Request(ComputeBuffer* buffer, uint32_t size, uint32_t offset)
{
    ReadbackBufferSource source;
    if (buffer != nullptr)
    {
        source.bufferID = buffer->GetBufferID();
        source.count = uint32_t(buffer->GetCount());
        source.stride = uint32_t(buffer->GetStride());
    }
    // A null buffer is passed on as a null source, so that the check itself reports the error and
    // returns 0.
    const ReadbackBufferSource* checked = buffer != nullptr ? &source : nullptr;
    const uint32_t bytes = CheckBufferReadback(checked, size, offset);
    if (bytes == 0)
        return 0;
    auto data = std::make_unique<ReadbackRequestData>();
    data->Init(bytes, false);
    data->RequestBuffer(checked, size, offset);
    return Keep(std::move(data));
}

AsyncReadbackHandle AsyncReadbackManager::Request(Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, TextureFormat format)
{
    const uint32_t bytes = CheckTextureReadback(texture, mip, x, width, y, height, z, depth, format);
    if (bytes == 0)
        return 0;
    auto data = std::make_unique<ReadbackRequestData>();
    data->Init(bytes, false);
    data->RequestTexture(texture, mip, x, width, y, height, z, depth, format);
    return Keep(std::move(data));
}

void AsyncReadbackManager::Notify(AsyncReadbackHandle handle, Entry& entry)
{
    // The entry is marked and its callback taken out before the call, so each attached callback
    // runs at most once.
    entry.notified = true;
    void* callback = entry.callback;
    entry.callback = nullptr;
    InvokeReadbackCallback(callback, handle);
}

void AsyncReadbackManager::AttachCallback(AsyncReadbackHandle request, void* callback)
{
    auto found = m_Requests.find(request);
    if (found == m_Requests.end())
    {
        InvokeReadbackCallback(callback, 0);
        return;
    }
    // A second callback attached while the request is pending replaces the first, which is then
    // never called.
    found->second.callback = callback;
    if (found->second.data->GetStatus() != kReadbackStatusInProgress)
        Notify(request, found->second);
}

void AsyncReadbackManager::Update()
{
    for (auto it = m_Requests.begin(); it != m_Requests.end();)
    {
        Entry& entry = it->second;
        // Set by an earlier pass or by AttachCallback since then. With handles 1 and 2 both
        // finishing in one pass, that pass notifies 1 then 2, and the next erases both.
        if (entry.notified)
        {
            it = m_Requests.erase(it);
            continue;
        }
        if (entry.data->Update(false) != kReadbackStatusInProgress)
            Notify(it->first, entry);
        // Map insertion keeps iterators valid, so a callback may make a new request; its larger
        // handle puts it later in this same pass.
        ++it;
    }
}

void AsyncReadbackManager::Flush()
{
    m_Requests.clear();
}

int32_t AsyncReadbackManager::GetStatus(AsyncReadbackHandle request) const
{
    const ReadbackRequestData* data = Find(request);
    return data != nullptr ? data->GetStatus() : kReadbackStatusInvalid;
}

const ReadbackRequestData* AsyncReadbackManager::Find(AsyncReadbackHandle request) const
{
    auto found = m_Requests.find(request);
    return found != m_Requests.end() ? found->second.data.get() : nullptr;
}

void AttachAsyncReadbackCallback(AsyncReadbackHandle request, void* callback)
{
    if (s_AsyncReadbackManager != nullptr)
        s_AsyncReadbackManager->AttachCallback(request, callback);
    else
        InvokeReadbackCallback(callback, 0);
}

AsyncReadbackManager* GetAsyncReadbackManager() { return s_AsyncReadbackManager; }

void CreateAsyncReadbackManager()
{
    if (s_AsyncReadbackManager != nullptr)
        return;
    s_AsyncReadbackManager = new AsyncReadbackManager();
    SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateAsyncReadbackManager, &UpdateAsyncReadbackManager);
    GetGlobalCallbacks().beforeDomainUnload.Register(&FlushAsyncReadbackManager);
}

void DestroyAsyncReadbackManager()
{
    if (s_AsyncReadbackManager == nullptr)
        return;
    // The slot is cleared only while it still holds this update, so a callback installed over it
    // stays.
    if (GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopEarlyUpdateUpdateAsyncReadbackManager] == &UpdateAsyncReadbackManager)
        SetPlayerLoopCallback(kPlayerLoopEarlyUpdateUpdateAsyncReadbackManager, nullptr);
    GetGlobalCallbacks().beforeDomainUnload.Unregister(&FlushAsyncReadbackManager);
    delete s_AsyncReadbackManager;
    s_AsyncReadbackManager = nullptr;
}
