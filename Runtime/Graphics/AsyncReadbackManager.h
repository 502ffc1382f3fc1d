#pragma once
// The asynchronous readback manager: makes a readback request for a compute buffer or a
// texture region, keeps it until it completes and tells its callback. Requests are
// polled once a frame ("EarlyUpdate/UpdateAsyncReadbackManager"): a request found done
// (or failed) calls its callback then, and its data stays readable until the next
// frame's update frees it. Requests are named by handles that never repeat, so a handle
// kept past its request reads as invalid instead of naming a reused record.

#include <cstdint>
#include <map>
#include <memory>

#include "Runtime/Graphics/ReadbackRequest.h"

class ComputeBuffer;
class Texture;

typedef uint32_t AsyncReadbackHandle; // 0 names no request

// Calls a callback the command buffers or scripts handed over with the request it waits
// for (0 when the request could not be made); installed by the script side.
typedef void (*AsyncReadbackCallbackInvoker)(void* callback, AsyncReadbackHandle request);
void SetAsyncReadbackCallbackInvoker(AsyncReadbackCallbackInvoker invoker);

class AsyncReadbackManager
{
public:
    // The checks of the request kind run first; a refused request gives 0 with their error.
    AsyncReadbackHandle Request(ComputeBuffer* buffer, uint32_t size, uint32_t offset);
    AsyncReadbackHandle Request(Texture* texture, int mip, int x, int width, int y, int height, int z, int depth, TextureFormat format);
    // Attaches the callback to a live request (called at once when it is already done);
    // without one the callback is called at once with an invalid request.
    void AttachCallback(AsyncReadbackHandle request, void* callback);
    // Polls every request: finished ones call their callback; those finished a frame
    // earlier are freed.
    void Update();
    // Frees every request, finished or pending, without calling a callback: run before
    // the script domain unloads, when the callbacks' objects go away.
    void Flush();

    // The status of a live request; invalid for any other handle.
    int32_t GetStatus(AsyncReadbackHandle request) const;
    // The bytes read back, null unless the request is live.
    const ReadbackRequestData* Find(AsyncReadbackHandle request) const;
    size_t GetRequestCount() const { return m_Requests.size(); }

private:
    struct Entry
    {
        std::unique_ptr<ReadbackRequestData> data;
        void* callback = nullptr;
        bool notified = false;
    };
    AsyncReadbackHandle Keep(std::unique_ptr<ReadbackRequestData> data);
    void Notify(AsyncReadbackHandle handle, Entry& entry);

    std::map<AsyncReadbackHandle, Entry> m_Requests; // in request order
    AsyncReadbackHandle m_LastHandle = 0;
};

// Attaches the callback through the process's manager, or calls it at once with an
// invalid request when there is no manager or no request.
void AttachAsyncReadbackCallback(AsyncReadbackHandle request, void* callback);

// The process's manager and its per-frame update; made with the texture classes. While it
// lives it flushes before the script domain unloads.
AsyncReadbackManager* GetAsyncReadbackManager();
void CreateAsyncReadbackManager();
void DestroyAsyncReadbackManager();
