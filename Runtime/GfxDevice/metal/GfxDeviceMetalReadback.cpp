// Asynchronous readback on the Metal device: a blit copies the requested texture region
// into a shared transfer buffer, the frame command buffer is committed at once, and its
// completion handler (on Metal's completion thread) copies the rows into the caller's
// memory and marks the record done. The status word is shared with that thread.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <sched.h>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"

namespace
{
std::atomic_ref<int32_t> Status(GfxAsyncReadbackData& data)
{
    return std::atomic_ref<int32_t>(data.status);
}

// Slices a request may address: array layers, six cube faces, or the depth of a volume.
uint32_t SliceCount(const MTLTexture& texture, uint32_t kind)
{
    if (kind == 2)
        return texture.depth() * texture.arrayLength();
    switch (texture.textureType())
    {
    case MTLTextureType1DArray:
    case MTLTextureType2DArray: return texture.arrayLength();
    case MTLTextureTypeCube: return 6;
    default: return 1;
    }
}
}

GfxAsyncReadbackData* GfxDeviceMetalBase::CreateAsyncReadbackData()
{
    void* memory = m_AsyncDataPool->Allocate(sizeof(GfxAsyncReadbackData));
    return memory != nullptr ? new (memory) GfxAsyncReadbackData() : nullptr;
}

void GfxDeviceMetalBase::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    data->~GfxAsyncReadbackData();
    m_AsyncDataPool->Deallocate(data);
}

int32_t GfxDeviceMetalBase::WaitForAsyncReadback(GfxAsyncReadbackData* data, int32_t wait)
{
    if (data == nullptr)
        return wait;
    if ((wait & 1) != 0)
    {
        while (Status(*data).load() == GfxAsyncReadbackData::kInProgress)
            sched_yield();
    }
    return Status(*data).load();
}

void GfxDeviceMetalBase::RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    if (data == nullptr)
        return;
    EndOpenRenderPass(false);
    if (request.kind > 5)
    {
        Status(*data).store(GfxAsyncReadbackData::kUnsupported);
        return;
    }
    // Buffers are looked up by id through the buffer map, which this device keeps nowhere:
    // their requests read nothing.
    if (request.kind == 0)
        return;
    if (request.resourceID > kMaxResourceID)
    {
        GetNativeResource(request.resourceID);  // reports the id
        return;
    }
    const MetalTextureRecord* record = m_Textures->GetRecord(TextureID(request.resourceID));
    if (record == nullptr || record->texture == nullptr)
        return;
    const MTLTexture& texture = *record->texture;
    const int64_t level = request.mipLevel;
    if (level < 0 || level >= int64_t(texture.mipmapLevelCount()) || request.x < 0 || request.y < 0 || request.z < 0 || request.width <= 0 || request.height <= 0 ||
        request.depth <= 0)
        return;
    const int64_t levelWidth = std::max<int64_t>(texture.width() >> level, 1);
    const int64_t levelHeight = std::max<int64_t>(texture.height() >> level, 1);
    if (int64_t(request.x) + request.width > levelWidth || int64_t(request.y) + request.height > levelHeight ||
        int64_t(request.z) + request.depth > int64_t(SliceCount(texture, request.kind)))
        return;

    const uint64_t rowPitch = uint64_t(GetMetalPixelFormatBytesPerPixel(texture.pixelFormat())) * uint64_t(request.width);
    const uint64_t imageSize = rowPitch * uint64_t(request.height);
    const uint64_t total = imageSize * uint64_t(request.depth);
    if (rowPitch == 0 || total > 0xFFFFFFFFu)
        return;
    MTLBufferRef transfer = m_Shell.device->newBufferWithLength(total, 0);
    if (transfer == nullptr)
        return;
    m_Commands->EnsureCommandBuffer();
    std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder();
    if (blit == nullptr)
        return;
    const MTLTextureRef& source = record->texture;
    if (request.kind == 2)
    {
        blit->copyFromTextureToBuffer(source, 0, uint32_t(level), MTLOrigin{uint32_t(request.x), uint32_t(request.y), uint32_t(request.z)},
            MTLSize{uint32_t(request.width), uint32_t(request.height), uint32_t(request.depth)}, transfer, 0, uint32_t(rowPitch), uint32_t(imageSize));
    }
    else
    {
        for (int32_t slice = request.z; slice < request.z + request.depth; ++slice)
        {
            blit->copyFromTextureToBuffer(source, uint32_t(slice), uint32_t(level), MTLOrigin{uint32_t(request.x), uint32_t(request.y), 0},
                MTLSize{uint32_t(request.width), uint32_t(request.height), 1}, transfer, uint64_t(slice - request.z) * imageSize, uint32_t(rowPitch), uint32_t(imageSize));
        }
    }
    blit->endEncoding();
    // The rows arrive in the texture's own format; the caller's memory takes them as they are.
    void* destination = request.destination;
    m_Commands->GetFrameCommandBuffer()->addCompletedHandler([data, transfer, destination, total](MTLCommandBuffer&) {
        if (destination != nullptr)
            std::memcpy(destination, transfer->contents(), total);
        Status(*data).store(GfxAsyncReadbackData::kDone);
    });
    Status(*data).store(GfxAsyncReadbackData::kInProgress);
    m_Commands->Commit(kMetalWaitNone);
}
