/*
 * Turns plug-in texture requests, which may come from any thread, into render textures made on the
 * main thread. A request takes an id at once and goes into a ring buffer; ProcessRequests later
 * empties the rings, builds the textures and keeps them in a table by id. Until then the id is
 * valid but finds nothing. The table itself has no lock, so lookups, processing and Shutdown must
 * not overlap.
 */
#include "Modules/XR/Subsystems/Display/XRTextureManager.h"

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/CoreString.h"

namespace
{
// Shared by all managers, so an id names one texture across subsystems.
std::atomic<int32_t> s_XRTextureIds{0};

constexpr uint32_t kXRTextureHideFlags = 61;
constexpr int kTextureDimension2DArray = 5;

// Plug-in colour formats 0 to 2 and the engine's render-texture formats.
const RenderTextureFormat kXRColorFormats[] = {RenderTextureFormat(0), RenderTextureFormat(20), RenderTextureFormat(4)};
constexpr RenderTextureFormat kXRDepthOnlyFormat = RenderTextureFormat(1);

// Formats other than 16-bit and none fall through to the last value. A shared depth format does
// not get here, because the caller handles it first.
DepthBufferFormat XRDepthBufferFormat(int32_t format)
{
    if (format == kXRDepthFormat16)
        return DepthBufferFormat(1);
    if (format == kXRDepthFormatNone)
        return DepthBufferFormat(0);
    return DepthBufferFormat(2);
}

// Gives the sample count from the quality settings, or 1 when the rendering path or the hardware
// rules multisampling out. For example, a wanted count of 4 on an array texture becomes 1 if the
// device lacks multisampled 2D arrays, even if it can multisample plain textures.
int32_t QualityAntiAliasing(bool array)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t wanted = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (const GraphicsSettings* graphics = GetGraphicsSettings())
    {
        const int32_t path = graphics->GetTierSettings(caps.activeTier).renderingPath;
        if (path == 2 || path == 3)
            return 1;
    }
    if (wanted <= 1 || !(array ? caps.hasMultiSample2DArray : caps.hasMultiSample))
        return 1;
    return wanted;
}
} // namespace

// The first id after a reset is 1, which leaves 0 free to mean no texture. The atomic add keeps
// ids distinct when several threads ask at once.
int32_t NextXRTextureId()
{
    return s_XRTextureIds.fetch_add(1) + 1;
}

void ResetXRTextureIds()
{
    s_XRTextureIds.store(0);
}

XRTextureManager::XRTextureManager()
{
    m_CreateQueue.Create(kXRTextureCreateRingSize, kMemVR);
    m_DestroyQueue.Create(kXRTextureDestroyRingSize, kMemVR);
}

XRTextureManager::~XRTextureManager()
{
    Shutdown();
}

// Copies the message into the ring. When the ring is full the main thread gets false, because it
// is the one that empties the ring and would wait for itself forever; other threads yield and
// retry until there is room.
bool XRTextureManager::Post(AtomicRingBuffer& ring, const void* message, int32_t size)
{
    void* slot = ring.Reserve(size);
    if (slot == nullptr && CurrentThreadIsMainThread())
    {
        ErrorString("XRTextureManager: the texture request queue is full; the request is refused.");
        return false;
    }
    // Another thread waits for the main thread to take messages out.
    while (slot == nullptr)
    {
        std::this_thread::yield();
        slot = ring.Reserve(size);
    }
    ring.Commit(slot, message, 0, size);
    return true;
}

int32_t XRTextureManager::RequestCreateTexture(const XRTextureDesc& desc)
{
    PrintConsole("%s\n", "RequestCreateTexture");
    // The id is taken before the post, so a refused request leaves a gap in the numbering.
    CreateMessage message = {NextXRTextureId(), 0, desc};
    return Post(m_CreateQueue, &message, int32_t(sizeof(message))) ? message.id : kXRTextureIdNone;
}

bool XRTextureManager::RequestDestroyTexture(int32_t id)
{
    PrintConsole("%s\n", "RequestDestroyTexture");
    return Post(m_DestroyQueue, &id, int32_t(sizeof(id)));
}

RenderTexture* XRTextureManager::FindTexture(int32_t id) const
{
    const XRTextureRecord* record = FindRecord(id);
    return record != nullptr ? record->texture : nullptr;
}

const XRTextureRecord* XRTextureManager::FindRecord(int32_t id) const
{
    const auto found = m_Records.find(id);
    return found != m_Records.end() ? &found->second : nullptr;
}

// Only writes settings and fills the record; the graphics resource is made afterwards by
// ProcessRequests, which also needs the shared surfaces stored here.
void XRTextureManager::SetupRenderTextureFromXRRequest(int32_t id, const XRTextureDesc& desc, XRTextureRecord& record)
{
    RenderTexture* texture = NewObject<RenderTexture>();
    texture->SetHideFlags(kXRTextureHideFlags);
    record.texture = texture;
    record.desc = desc;
    texture->SetWidth(desc.width);
    texture->SetHeight(desc.height);
    if ((desc.flags & kXRTextureFlagUseQualityAntiAliasing) != 0)
        texture->SetAntiAliasing(QualityAntiAliasing(desc.textureArrayLength != 0));
    texture->SetMipMap(false);
    texture->SetEyeTexture(true);
    // A length of 1 still makes an array texture; only 0 means a plain one.
    if (desc.textureArrayLength != 0)
    {
        texture->SetDimension(kTextureDimension2DArray);
        texture->SetVolumeDepth(desc.textureArrayLength);
        texture->SetVRUsage(2);
    }
    texture->SetSRGBReadWrite((desc.flags & kXRTextureFlagSRGB) != 0);

    // A shared surface comes from a texture the plug-in named by id; an unknown id leaves
    // the default settings and nothing shared.
    if (desc.colorFormat == kXRColorFormatShare)
    {
        // With the share format the colour field holds a texture id in its low 32 bits instead of
        // a native handle.
        if (const XRTextureRecord* shared = FindRecord(int32_t(uint32_t(desc.color))); shared != nullptr && shared->texture != nullptr)
        {
            texture->SetRenderTextureDescriptor(shared->texture->GetDesc());
            record.sharedColor = shared->texture->GetColorSurface();
        }
    }
    else if (desc.colorFormat >= kXRColorFormatRGBA32 && desc.colorFormat <= kXRColorFormatRGB565)
    {
        texture->SetFormat(kXRColorFormats[desc.colorFormat]);
    }
    if (desc.depthFormat == kXRDepthFormatShare)
    {
        if (const XRTextureRecord* shared = FindRecord(int32_t(uint32_t(desc.depth))); shared != nullptr && shared->texture != nullptr)
        {
            texture->SetRenderTextureDescriptor(shared->texture->GetDesc());
            record.sharedDepth = shared->texture->GetDepthSurface();
        }
    }
    else
    {
        // Without colour the texture becomes depth-only.
        if (desc.colorFormat == kXRColorFormatNone)
            texture->SetFormat(kXRDepthOnlyFormat);
        texture->SetDepthFormat(XRDepthBufferFormat(desc.depthFormat));
    }

    // A non-zero handle counts as the plug-in's own surface only if the format is a real one;
    // under the share format the same field is an id and must not be taken for a native texture.
    // Depth has the further condition that the renderer is not one of the three listed.
    record.colorFromPlugin = desc.color != 0 && desc.colorFormat != kXRColorFormatShare && desc.colorFormat != kXRColorFormatNone;
    const GfxDevice* device = GetUncheckedGfxDevice();
    const int renderer = device != nullptr ? int(device->GetRenderer()) : 0;
    const bool gles = renderer == 8 || renderer == 11 || renderer == 17;
    record.depthFromPlugin = desc.depth != 0 && desc.depthFormat != kXRDepthFormatShare && desc.depthFormat != kXRDepthFormatNone && !gles;
    texture->SetAllocateWithVRDevice(record.colorFromPlugin, record.depthFromPlugin);

    PrintConsole("%s (id: %d col: %p d: %p)\n", "SetupRenderTextureFromXRRequest", id, reinterpret_cast<void*>(uintptr_t(desc.color)),
                   reinterpret_cast<void*>(uintptr_t(desc.depth)));
    // The longest name is 12 characters, an 11-character number, the bracket and the terminator,
    // 25 in all, so 32 is enough.
    char name[32];
    std::snprintf(name, sizeof(name), "XR Texture [%d]", id);
    texture->SetName(name);
}

// Works in passes over one batch: set up every new texture, create them, then fill in the native
// handles, which exist only after creation. Destroy requests come last, so a texture requested and
// destroyed within the same batch is made and then removed rather than left behind.
void XRTextureManager::ProcessRequests()
{
    std::vector<int32_t> created;
    CreateMessage message;
    while (m_CreateQueue.PeekSize() == int32_t(sizeof(message)) && m_CreateQueue.Read(&message))
    {
        XRTextureRecord& record = m_Records[message.id];
        SetupRenderTextureFromXRRequest(message.id, message.desc, record);
        created.push_back(message.id);
    }
    for (int32_t id : created)
    {
        XRTextureRecord& record = m_Records[id];
        PrintConsole("RenderTexture->Create\n");
        record.texture->CreateWithSurfaces(record.sharedColor, record.sharedDepth, false);
    }
    for (int32_t id : created)
    {
        XRTextureRecord& record = m_Records[id];
        // Only a zero handle is filled in, so one supplied by the plug-in is kept, and a missing
        // surface stays 0.
        if (record.desc.colorFormat != kXRColorFormatNone && record.desc.color == 0)
            record.desc.color = uint64_t(uintptr_t(record.texture->GetNativeTexturePtr()));
        if (record.desc.depthFormat != kXRDepthFormatNone && record.desc.depth == 0)
            record.desc.depth = uint64_t(uintptr_t(record.texture->GetNativeTexturePointerPreferDepth()));
    }
    int32_t id = 0;
    while (m_DestroyQueue.PeekSize() == int32_t(sizeof(id)) && m_DestroyQueue.Read(&id))
    {
        const auto found = m_Records.find(id);
        // An unknown id, or one destroyed twice, is skipped.
        if (found == m_Records.end())
            continue;
        DestroyObjectImmediate(found->second.texture, true);
        m_Records.erase(found);
    }
}

// Queued requests are read and thrown away before the textures go, so none can act on the emptied
// table later. A second call finds nothing to do, which lets the destructor call this again.
void XRTextureManager::Shutdown()
{
    // As large as the whole create ring, so a message of either kind fits whatever its size.
    std::vector<uint8_t> dropped(kXRTextureCreateRingSize);
    while (m_CreateQueue.PeekSize() != 0 && m_CreateQueue.Read(dropped.data()))
    {
    }
    while (m_DestroyQueue.PeekSize() != 0 && m_DestroyQueue.Read(dropped.data()))
    {
    }
    for (auto& [id, record] : m_Records)
        DestroyObjectImmediate(record.texture, true);
    m_Records.clear();
}
