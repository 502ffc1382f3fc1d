#pragma once
// Turns the display plug-in's texture requests into engine render textures. Requests may
// come from any thread: ids come from a process-wide counter (from 1, never reused) and
// the create and destroy messages go through two multi-producer rings; the main thread
// processes them once the render thread is idle, making each requested texture with its
// description and filling in the native pointers the plug-in reads back.

#include <cstdint>
#include <unordered_map>

#include "Modules/XR/Subsystems/Display/XRDisplayRecords.h"
#include "Runtime/Concurrency/AtomicRingBuffer.h"

class RenderTexture;
struct RenderSurfaceBase;

struct XRTextureRecord
{
    RenderTexture* texture = nullptr;
    XRTextureDesc desc{};
    RenderSurfaceBase* sharedColor = nullptr;
    RenderSurfaceBase* sharedDepth = nullptr;
    bool colorFromPlugin = false;
    bool depthFromPlugin = false;
};

inline constexpr int32_t kXRTextureCreateRingSize = 1024;
inline constexpr int32_t kXRTextureDestroyRingSize = 128;
inline constexpr int32_t kXRTextureIdNone = 0;

class XRTextureManager
{
public:
    XRTextureManager();
    ~XRTextureManager();
    XRTextureManager(const XRTextureManager&) = delete;
    XRTextureManager& operator=(const XRTextureManager&) = delete;

    // The new texture's id, or kXRTextureIdNone when the main thread finds the ring full
    // (it is the ring's consumer and cannot wait for itself). Other threads wait for room.
    int32_t RequestCreateTexture(const XRTextureDesc& desc);
    // False when the main thread finds the ring full.
    bool RequestDestroyTexture(int32_t id);

    // Takes every pending create, then every pending destroy message (main thread, render
    // thread idle).
    void ProcessRequests();
    // Drops what is pending, destroys every texture and forgets the records.
    void Shutdown();

    RenderTexture* FindTexture(int32_t id) const;
    const XRTextureRecord* FindRecord(int32_t id) const;
    size_t GetTextureCount() const { return m_Records.size(); }
    bool HasPendingRequests() const { return m_CreateQueue.PeekSize() != 0 || m_DestroyQueue.PeekSize() != 0; }

    // Fills the record of a create message: its texture object and settings.
    void SetupRenderTextureFromXRRequest(int32_t id, const XRTextureDesc& desc, XRTextureRecord& record);

private:
    struct CreateMessage
    {
        int32_t id;
        uint32_t padding;
        XRTextureDesc desc;
    };
    static bool Post(AtomicRingBuffer& ring, const void* message, int32_t size);

    AtomicRingBuffer m_CreateQueue;
    AtomicRingBuffer m_DestroyQueue;
    std::unordered_map<int32_t, XRTextureRecord> m_Records;
};

// The next id of the process (tests reset it to start again at 1).
int32_t NextXRTextureId();
void ResetXRTextureIds();
