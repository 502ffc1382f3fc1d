/*
 * Lends out temporary render textures and device buffers and keeps returned ones for the next
 * request with an identical key. A texture has one entry from creation to destruction, which moves
 * between the in-use circle and the free circle of its descriptor, and the texture points back to
 * it. A buffer has an entry only while it is free, so lent buffers are not tracked. Releases stamp
 * entries with the current tick; each collection pass advances the ticks and destroys free entries
 * that have grown too old. A bucket of either map exists only while its circle has an entry, which
 * the request and count methods rely on.
 */
#include "Runtime/Graphics/RenderBufferManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include <xxhash.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Utilities/Word.h"

// Hashing and equality read the descriptor as raw memory, so a new field or padding would make
// them skip bytes or compare garbage. Change the word count in RenderTextureDescEqual together
// with the struct.
static_assert(sizeof(RenderTextureDesc) == 11 * sizeof(uint32_t), "a descriptor key is eleven 32-bit words");

namespace
{
constexpr uint32_t kPoolKeySeed = 0x8f37154bu;
// Usage bits of buffers that scripts see as compute buffers: those carry an id.
constexpr uint32_t kComputeBufferUsageMask = 0x1f0;
constexpr uint32_t kTempTextureHideFlags = 61;

using render_buffer_manager_detail::s_RenderBufferManager;

// Leaves the entry linked to itself, so unlinking a lone entry is harmless. It knows nothing of
// the map: if the entry is a bucket's head, the caller must move or erase that head first, because
// entry->next no longer leads to the rest of the circle afterwards.
template<typename Entry>
void Unlink(Entry* entry)
{
    entry->previous->next = entry->next;
    entry->next->previous = entry->previous;
    entry->previous = entry->next = entry;
}

// Puts a lone entry in front of head (so that it becomes the new head of the circle).
template<typename Entry>
void InsertBefore(Entry* head, Entry* entry)
{
    entry->next = head;
    entry->previous = head->previous;
    head->previous->next = entry;
    head->previous = entry;
}

// A power of two has a single bit set, so clearing the lowest one gives 0: 64 & 63 is 0, but 96 &
// 95 is 64.
bool IsPowerOfTwoExtent(int value) { return value > 0 && (value & (value - 1)) == 0; }

// TextureEntry and BufferEntry records come from their own pools, one per process.
FixedSizePool& TextureEntryPool()
{
    static FixedSizePool pool(kMemTexture, "RenderBufferManager::Textures::TextureEntry", sizeof(RenderBufferManager::TextureEntry), 4096, alignof(void*));
    return pool;
}
FixedSizePool& BufferEntryPool()
{
    static FixedSizePool pool(kMemGfxDevice, "RenderBufferManager::Buffers::BufferEntry", sizeof(RenderBufferManager::BufferEntry), 4096, alignof(void*));
    return pool;
}

// Entries hold an instance ID instead of a pointer, so a texture destroyed elsewhere shows up as
// null here and not as a dangling pointer. The type check covers an ID that resolves to some other
// kind of object.
RenderTexture* TextureOf(const RenderBufferManager::TextureEntry& entry)
{
    Object* object = PPtr<Object>::Dereference(entry.instanceID);
    return object != nullptr && object->IsDerivedFrom(RenderTexture::GetTypeStatic()) ? static_cast<RenderTexture*>(object) : nullptr;
}

void DestroyBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr || !HasGfxDevice())
        return;
    // The id has to be read before DeleteBuffer, since the descriptor belongs to the buffer.
    const ComputeBufferID id = buffer->GetDesc().id;
    GetGfxDevice().DeleteBuffer(buffer);
    if (id != ComputeBufferID(0))
        GetGfxDevice().FreeBufferID(id);
}

void DestroyEntryTexture(RenderBufferManager::TextureEntry& entry)
{
    if (RenderTexture* texture = TextureOf(entry))
    {
        // Clearing the record first makes ForgetDestroyedTexture return early for this texture.
        // Otherwise it could remove and free the entry that the caller is about to free itself.
        texture->SetTemporaryPoolRecord(nullptr);
        Object::DestroyPersistentAware(texture);
    }
}
}  // namespace

// Covers the same bytes that RenderTextureDescEqual compares, so equal descriptors hash alike.
uint32_t RenderTextureDescHash::operator()(const RenderTextureDesc& desc) const { return XXH32(&desc, sizeof(desc), kPoolKeySeed); }

bool RenderTextureDescEqual::operator()(const RenderTextureDesc& a, const RenderTextureDesc& b) const
{
    uint32_t wordsA[11], wordsB[11];
    std::memcpy(wordsA, &a, sizeof(wordsA));
    std::memcpy(wordsB, &b, sizeof(wordsB));
    for (int i = 0; i < 11; ++i)
        if (wordsA[i] != wordsB[i])
            return false;
    return true;
}

// The key is 8 + 4 + 4 bytes without padding, so hashing its raw bytes agrees with the
// field-by-field BufferKeyEqual.
uint32_t RenderBufferManager::BufferKeyHash::operator()(const BufferKey& key) const { return XXH32(&key, sizeof(key), kPoolKeySeed); }

// Stores the pointer only: the previous manager is not destroyed, and the caller keeps ownership
// of the new one.
void SetRenderBufferManager(RenderBufferManager* manager) { s_RenderBufferManager = manager; }
int GetRenderBufferStereoMode() { return s_RenderBufferManager != nullptr ? s_RenderBufferManager->GetStereoMode() : 0; }

RenderBufferManager::RenderBufferManager()
{
    // m_InUse is a sentinel, not a texture: the circle is empty when its next is itself, and walks
    // over it stop at its address.
    m_InUse.previous = m_InUse.next = &m_InUse;
    m_InUse.owner = this;
    m_InUse.tick = 0;
    m_InUse.instanceID = 0;
}

RenderBufferManager::~RenderBufferManager() { Cleanup(); }

RenderTexture* RenderBufferManager::GetTempBuffer(int width, int height, DepthBufferFormat depthFormat, RenderTextureFormat format, int readWrite,
                                                  uint32_t flags, int antiAliasing, uint32_t memoryless, int volumeDepth)
{
    RenderTextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.antiAliasing = antiAliasing;
    desc.volumeDepth = volumeDepth;
    desc.colorFormat = format;
    desc.depthFormat = depthFormat;
    // Cube wins when both the cube and the array flag are given.
    desc.dimension = (flags & kTempBufferCube) != 0 ? kTexDimCUBE : (flags & kTempBufferArray) != 0 ? kTexDim2DArray : kTexDim2D;
    desc.shadowSamplingMode = 2;
    desc.vrUsage = 0;
    desc.memoryless = memoryless;
    uint32_t descFlags = kRTFlagAutoGenerateMips | kRTFlagFlip;
    if ((flags & kTempBufferAutoMips) == 0)
        descFlags &= ~kRTFlagAutoGenerateMips;
    // This merely asks for sRGB; the descriptor overload takes the flag away again unless the
    // colour space and format allow it.
    if (readWrite != 1)
        descFlags |= kRTFlagSRGB;
    if ((flags & kTempBufferCreatedFromScript) != 0)
        descFlags |= kRTFlagCreatedFromScript;
    if ((flags & kTempBufferFlag6) != 0)
        descFlags |= kRTFlagDepthCallerBit;
    if ((flags & kTempBufferRandomWrite) != 0)
        descFlags |= kRTFlagRandomWrite;
    if ((flags & kTempBufferDynamicScale) != 0)
        descFlags |= kRTFlagDynamicScale;
    if ((flags & kTempBufferBindMS) != 0)
        descFlags |= kRTFlagBindMS;
    if ((flags & kTempBufferMipMaps) != 0)
        descFlags |= kRTFlagMipMap;
    desc.flags = descFlags;
    // desc is a non-const lvalue, so this reaches the virtual overload, and the sizes and flags it
    // adjusts stay in this local copy.
    return GetTempBuffer(desc);
}

namespace
{
// The device hears that a handed-out texture's surfaces start fresh (clear to 0, depth
// 1.0 and stencil 0) and that a returned one's contents are no longer needed; devices
// may use them as load and discard hints.
void NotifySurfacesInitialized(const RenderTexture& texture)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (RenderSurfaceBase* color : {texture.GetColorSurface(), texture.GetResolveSurface()})
        if (color != nullptr)
            device.SetColorSurfaceClearParams(color, ColorRGBAf(0, 0, 0, 0));
    if (texture.GetDepthSurface() != nullptr)
        device.SetDepthSurfaceClearParams(texture.GetDepthSurface(), 1.0f, 0);
}

void NotifySurfacesDiscarded(const RenderTexture& texture)
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (RenderSurfaceBase* color : {texture.GetColorSurface(), texture.GetResolveSurface()})
        if (color != nullptr)
            device.SetColorSurfaceOption(color, 0, 0);
    if (texture.GetDepthSurface() != nullptr)
        device.SetDepthSurfaceOption(texture.GetDepthSurface(), 0, 0);
}
} // namespace

// Everything down to SanitizeRenderTextureDesc settles the descriptor, because the result is the
// pool key. An adjustment made after the lookup would file new textures under a key that later
// requests do not search for.
RenderTexture* RenderBufferManager::GetTempBuffer(RenderTextureDesc& desc)
{
    // Counts refused requests as well.
    ++m_Requests;
    // Default formats resolve for the sRGB decision only; the key keeps 7 or 9.
    RenderTextureFormat resolved = desc.colorFormat;
    if (HasGfxDevice())
    {
        if (resolved == kRTFormatDefault)
            resolved = GetGfxDevice().GetDefaultRenderTextureFormat();
        else if (resolved == kRTFormatDefaultHDR)
            resolved = GetGfxDevice().GetDefaultHDRRenderTextureFormat();
    }
    // Without the colour-space service the project counts as not linear, and the sRGB flag is
    // dropped.
    const bool linear = GetGfxDeviceServices().getActiveColorSpace != nullptr && GetGfxDeviceServices().getActiveColorSpace() == 1;
    if (!linear || (HasGfxDevice() && resolved == GetGfxDevice().GetDefaultHDRRenderTextureFormat()))
        desc.flags &= ~kRTFlagSRGB;

    const bool cube = desc.dimension == kTexDimCUBE;
    // A side of 0 means the camera's size and -n that size divided by n; a positive side stays as
    // given. With a 1920x1080 camera, -2 by 0 becomes 960x1080. Cubes cannot be sized this way.
    if (desc.width < 1 || desc.height < 1)
    {
        if (cube)
            return nullptr;
        CurrentCameraInfo camera;
        if (!GetCurrentCameraInfo(camera))
            return nullptr;
        const int cameraWidth = int(camera.pixelRect.width), cameraHeight = int(camera.pixelRect.height);
        if (desc.width == 0)
            desc.width = cameraWidth;
        else if (desc.width < 0)
            desc.width = cameraWidth / -desc.width;
        if (desc.height == 0)
            desc.height = cameraHeight;
        else if (desc.height < 0)
            desc.height = cameraHeight / -desc.height;
        // Integer division can give 0, for example 1080 / 2000, and a texture needs at least one
        // texel per side.
        desc.width = std::max(desc.width, 1);
        desc.height = std::max(desc.height, 1);
    }
    if (cube && (desc.width != desc.height || !IsPowerOfTwoExtent(desc.width)))
        return nullptr;
    if (desc.antiAliasing < 1)
        return nullptr;
    SanitizeRenderTextureDesc(desc);

    // The most recently released free texture of the descriptor; an entry whose texture is
    // gone is dropped on the way.
    RenderTexture* texture = nullptr;
    // Looks the bucket up afresh in each round, since the previous round may have erased it or
    // changed its head. The loop ends with a live texture or with no bucket left.
    for (auto found = m_FreeTextures.find(desc); found != m_FreeTextures.end() && texture == nullptr; found = m_FreeTextures.find(desc))
    {
        TextureEntry* entry = found->second;
        // The bucket must let go of the entry before Unlink, which overwrites entry->next.
        if (entry->next == entry)
            m_FreeTextures.erase(found);
        else
            found->second = entry->next;
        Unlink(entry);
        texture = TextureOf(*entry);
        if (texture == nullptr)
        {
            TextureEntryPool().Deallocate(entry);
            continue;
        }
        // Inserting before the sentinel's next puts the entry at the front, so the in-use circle
        // runs from the most recent hand-out to the oldest.
        InsertBefore(m_InUse.next, entry);
        // The previous borrower may have changed the sampler settings, which are not part of the
        // key, so they are set anew on every reuse.
        GLTextureSettings& settings = texture->GetSettingsForLoading();
        settings.m_FilterMode = 1;
        settings.m_Aniso = 0;
        settings.m_MipBias = 0.0f;
        settings.m_WrapU = settings.m_WrapV = settings.m_WrapW = 1;
        texture->ApplySettings();
        const bool fromScript = (desc.flags & kRTFlagCreatedFromScript) != 0;
        texture->SetFlags(kRTFlagCreatedFromScript, fromScript);
        if (fromScript)
            texture->DiscardContents(true, true);
        texture->CorrectVerticalTexelSize(true);
    }
    if (texture == nullptr)
    {
        ++m_CreatedCount;
        texture = NewObject<RenderTexture>(kMemTexture);
        texture->ResetToDefaults();
        texture->SetHideFlags(kTempTextureHideFlags);
        texture->SetName(FormatString("TempBuffer %d %ix%i", m_CreatedCount, desc.width, desc.height).c_str());
        texture->SetRenderTextureDescriptor(desc);
        texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // A script's texture is handed out without its surfaces having been created here.
        if ((desc.flags & kRTFlagCreatedFromScript) == 0)
            texture->Create();
        void* memory = TextureEntryPool().Allocate();
        if (memory == nullptr)
        {
            // Without an entry the texture could never be released to the pool, so it is destroyed
            // and the request fails.
            Object::DestroyPersistentAware(texture);
            return nullptr;
        }
        TextureEntry* entry = new (memory) TextureEntry();
        entry->owner = this;
        entry->tick = m_TextureTick;
        entry->instanceID = texture->GetInstanceID();
        entry->key = desc;
        entry->previous = entry->next = entry;
        InsertBefore(m_InUse.next, entry);
        // This back pointer is what marks the texture as temporary; ReleaseTempBuffer and
        // ForgetDestroyedTexture find the entry through it.
        texture->SetTemporaryPoolRecord(entry);
    }
    if ((desc.flags & kRTFlagDepthCallerBit) == 0)
        NotifySurfacesInitialized(*texture);
    return texture;
}

// Goes through the entry's owner, so the entry leaves the pool that made it even if another one is
// installed now. Textures without a record are ignored.
void RenderBufferManager::ForgetDestroyedTexture(RenderTexture& texture)
{
    TextureEntry* entry = static_cast<TextureEntry*>(texture.GetTemporaryPoolRecord());
    if (entry == nullptr)
        return;
    texture.SetTemporaryPoolRecord(nullptr);
    entry->owner->RemoveTextureEntry(entry);
}

void RenderBufferManager::RemoveTextureEntry(TextureEntry* entry)
{
    // A free list is found by its head: when the entry is one, the list moves on or goes.
    const auto found = m_FreeTextures.find(entry->key);
    // The pointer comparison matters: an in-use entry, or a free one further down the circle, can
    // share its key with a bucket whose head is a different entry. That bucket stays as it is.
    if (found != m_FreeTextures.end() && found->second == entry)
    {
        if (entry->next == entry)
            m_FreeTextures.erase(found);
        else
            found->second = entry->next;
    }
    Unlink(entry);
    TextureEntryPool().Deallocate(entry);
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // Also counts releases that are rejected below, but not null ones.
    ++m_Releases;
    TextureEntry* entry = static_cast<TextureEntry*>(texture->GetTemporaryPoolRecord());
    if (entry == nullptr)
    {
        ErrorStringObject("Attempting to release a non-temporary RenderTexture as a temporary texture.", texture->GetInstanceID());
        return;
    }
    entry->tick = m_TextureTick;
    // For a key without a bucket this creates one with a null head, which must be filled before
    // returning, as it is below.
    TextureEntry*& head = m_FreeTextures[entry->key];
    // The texture is already the newest free one, so this is a repeated release. Going on would
    // unlink the head and then insert it before itself, losing the rest of the circle.
    if (head == entry)
        return;
    Unlink(entry);
    if (head != nullptr)
        InsertBefore(head, entry);
    head = entry;
    NotifySurfacesDiscarded(*texture);
}

GfxBuffer* RenderBufferManager::GetTempGfxBuffer(uint64_t size, uint32_t usageFlags, uint32_t stride)
{
    // Only an exact match is reused; a larger free buffer does not serve a smaller request.
    const BufferKey key{size, usageFlags, stride};
    const auto found = m_FreeBuffers.find(key);
    if (found != m_FreeBuffers.end())
    {
        BufferEntry* entry = found->second;
        if (entry->next == entry)
            m_FreeBuffers.erase(found);
        else
            found->second = entry->next;
        Unlink(entry);
        GfxBuffer* buffer = entry->buffer;
        // The entry exists only for the wait in the free list. From here the caller holds the sole
        // reference, and Cleanup will not find the buffer.
        BufferEntryPool().Deallocate(entry);
        return buffer;
    }
    if (!HasGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    GfxBufferDesc desc;
    desc.size = size_t(size);
    desc.target = usageFlags;
    desc.stride = stride;
    // An id is reserved only for usages within the mask; DestroyBuffer gives back any id other
    // than 0.
    desc.id = (usageFlags & kComputeBufferUsageMask) != 0 ? device.CreateBufferID() : ComputeBufferID(0);
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}

void RenderBufferManager::ReleaseTempGfxBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The pool returns raw memory and no constructor runs, so every field has to be assigned
    // below.
    BufferEntry* entry = static_cast<BufferEntry*>(BufferEntryPool().Allocate());
    if (entry == nullptr)
    {
        // With no entry to park it in, the buffer is destroyed instead of being kept.
        DestroyBuffer(buffer);
        return;
    }
    entry->tick = m_BufferTick;
    entry->buffer = buffer;
    entry->previous = entry->next = entry;
    const GfxBufferDesc& desc = buffer->GetDesc();
    // The key is rebuilt from the buffer's own descriptor, so a later request finds it only by the
    // size, target and stride recorded there.
    BufferEntry*& head = m_FreeBuffers[BufferKey{uint64_t(desc.size), desc.target, desc.stride}];
    if (head != nullptr)
        InsertBefore(head, entry);
    head = entry;
}

void RenderBufferManager::GarbageCollect(int maximumAge)
{
    CollectTextures(maximumAge);
    CollectBuffers(maximumAge);
}

// The tick advances before ages are measured, so an entry released since the last pass already has
// age 1. With a maximum age of 2, a texture released at tick 5 survives the passes at ticks 6 and
// 7 and is destroyed at 8. A maximum of 0 empties the free lists.
void RenderBufferManager::CollectTextures(int maximumAge)
{
    ++m_TextureTick;
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
    {
        TextureEntry*& head = it->second;
        // From the oldest towards the newest: the first young entry ends the walk.
        while (head != nullptr)
        {
            TextureEntry* oldest = head->previous;
            const int age = m_TextureTick - oldest->tick;
            // A negative age counts as expired too.
            if (age >= 0 && age <= maximumAge)
                break;
            // Has to be decided before the entry is freed. While others remain, only the tail goes
            // and head stays valid; after the last one head would dangle, so it is nulled and the
            // bucket erased.
            const bool last = oldest == head;
            Unlink(oldest);
            DestroyEntryTexture(*oldest);
            TextureEntryPool().Deallocate(oldest);
            if (last)
                head = nullptr;
        }
        if (head == nullptr)
            m_FreeTextures.erase(it);
    }
}

// Same walk as CollectTextures, but on the buffers' own tick; the device buffer and its id go with
// the entry.
void RenderBufferManager::CollectBuffers(int maximumAge)
{
    ++m_BufferTick;
    for (auto it = m_FreeBuffers.begin(); it != m_FreeBuffers.end(); ++it)
    {
        BufferEntry*& head = it->second;
        while (head != nullptr)
        {
            BufferEntry* oldest = head->previous;
            const int age = m_BufferTick - oldest->tick;
            if (age >= 0 && age <= maximumAge)
                break;
            const bool last = oldest == head;
            Unlink(oldest);
            DestroyBuffer(oldest->buffer);
            BufferEntryPool().Deallocate(oldest);
            if (last)
                head = nullptr;
        }
        if (head == nullptr)
            m_FreeBuffers.erase(it);
    }
}

// Textures still on loan are destroyed as well, so borrowers must not use theirs afterwards. Lent
// buffers are in no list and stay untouched. The destructor calls this again, which finds nothing
// to do if the pool is already empty.
void RenderBufferManager::Cleanup()
{
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
        while (TextureEntry* head = it->second)
        {
            // The bucket moves on before Unlink cuts the entry's links; a null head ends the inner
            // loop.
            it->second = head->next != head ? head->next : nullptr;
            Unlink(head);
            DestroyEntryTexture(*head);
            TextureEntryPool().Deallocate(head);
        }
    m_FreeTextures.clear();
    while (m_InUse.next != &m_InUse)
    {
        TextureEntry* entry = m_InUse.next;
        Unlink(entry);
        DestroyEntryTexture(*entry);
        TextureEntryPool().Deallocate(entry);
    }
    for (auto it = m_FreeBuffers.begin(); it != m_FreeBuffers.end(); ++it)
        while (BufferEntry* head = it->second)
        {
            it->second = head->next != head ? head->next : nullptr;
            Unlink(head);
            DestroyBuffer(head->buffer);
            BufferEntryPool().Deallocate(head);
        }
    m_FreeBuffers.clear();
}

size_t RenderBufferManager::GetFreeTextureCount() const
{
    size_t count = 0;
    for (auto it = m_FreeTextures.begin(); it != m_FreeTextures.end(); ++it)
    {
        const TextureEntry* entry = it->second;
        // Testing after the first step is right because a bucket is never empty here: whoever
        // takes its last entry also erases it.
        do
        {
            ++count;
            entry = entry->next;
        } while (entry != it->second);
    }
    return count;
}

std::vector<RenderTexture*> RenderBufferManager::GetLiveTextures() const
{
    std::vector<RenderTexture*> textures;
    // Skips entries whose texture no longer resolves, so the result can be shorter than
    // GetInUseTextureCount, which counts entries.
    for (const TextureEntry* entry = m_InUse.next; entry != &m_InUse; entry = entry->next)
        if (RenderTexture* texture = TextureOf(*entry))
            textures.push_back(texture);
    return textures;
}

size_t RenderBufferManager::GetInUseTextureCount() const
{
    size_t count = 0;
    for (const TextureEntry* entry = m_InUse.next; entry != &m_InUse; entry = entry->next)
        ++count;
    return count;
}

size_t RenderBufferManager::GetFreeBufferCount() const
{
    size_t count = 0;
    for (auto it = m_FreeBuffers.begin(); it != m_FreeBuffers.end(); ++it)
    {
        const BufferEntry* entry = it->second;
        do
        {
            ++count;
            entry = entry->next;
        } while (entry != it->second);
    }
    return count;
}
