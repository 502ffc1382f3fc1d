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
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"

namespace
{
// The field is a plain int32_t, so both threads must reach it through this wrapper. The default
// ordering is sequentially consistent: a waiter that loads kDone also sees the bytes the handler
// copied before storing it.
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

// The record is constructed in pool memory, so it has to go back through DeleteAsyncReadbackData
// and not through delete. Returns null when the pool has no memory to give.
GfxAsyncReadbackData* GfxDeviceMetalBase::CreateAsyncReadbackData()
{
    void* memory = m_AsyncDataPool->Allocate(sizeof(GfxAsyncReadbackData));
    return memory != nullptr ? new (memory) GfxAsyncReadbackData() : nullptr;
}

// Must not be called while the status is in progress, because the completion handler keeps a raw
// pointer to the record and stores into it.
void GfxDeviceMetalBase::DeleteAsyncReadbackData(GfxAsyncReadbackData* data)
{
    if (data == nullptr)
        return;
    data->~GfxAsyncReadbackData();
    m_AsyncDataPool->Deallocate(data);
}

// Bit 0 of wait selects blocking; without it the current status is returned at once. A null record
// gives the wait argument back unchanged.
int32_t GfxDeviceMetalBase::WaitForAsyncReadback(GfxAsyncReadbackData* data, int32_t wait)
{
    if (data == nullptr)
        return wait;
    if ((wait & 1) != 0)
    {
        // Ends when the completion thread stores kDone. That relies on the request having
        // committed its command buffer, which both request paths do right after setting
        // kInProgress.
        while (Status(*data).load() == GfxAsyncReadbackData::kInProgress)
            sched_yield();
    }
    return Status(*data).load();
}

// Kind 0 reads a buffer, kind 2 a volume, and the others up to 5 read slices. Only an unknown kind
// writes a failure status here; the later early returns leave the status as the caller had it.
void GfxDeviceMetalBase::RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    if (data == nullptr)
        return;
    // A command buffer can have one encoder open at a time, so the render pass ends before a blit
    // encoder is asked for. It ends even when the request is refused further down.
    EndOpenRenderPass(false);
    if (request.kind > 5)
    {
        Status(*data).store(GfxAsyncReadbackData::kUnsupported);
        return;
    }
    if (request.kind == 0)
    {
        RequestBufferReadback(*data, request);
        return;
    }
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
    // Each level halves the size but never drops below 1: a width of 5 is 2 at level 1 and 1 at
    // level 3. The 64-bit type also keeps x plus width from overflowing in the check below.
    const int64_t levelWidth = std::max<int64_t>(texture.width() >> level, 1);
    const int64_t levelHeight = std::max<int64_t>(texture.height() >> level, 1);
    if (int64_t(request.x) + request.width > levelWidth || int64_t(request.y) + request.height > levelHeight ||
        int64_t(request.z) + request.depth > int64_t(SliceCount(texture, request.kind)))
        return;

    // Rows are packed without gaps: an 8x4 region of 4-byte pixels with depth 3 gives 32, 128 and
    // 384. The total is held to 32 bits below, so the casts of pitch and image size to uint32_t
    // lose nothing.
    const uint64_t rowPitch = uint64_t(GetMetalPixelFormatBytesPerPixel(texture.pixelFormat())) * uint64_t(request.width);
    const uint64_t imageSize = rowPitch * uint64_t(request.height);
    const uint64_t total = imageSize * uint64_t(request.depth);
    // The rows are converted into the caller's format, which must be one images can hold.
    const TextureFormat sourceFormat = GetReadbackTextureFormatForMetalPixelFormat(texture.pixelFormat());
    const TextureFormat destinationFormat = GetTextureFormatFromGraphicsFormat(request.graphicsFormat);
    if (rowPitch == 0 || total > 0xFFFFFFFFu || !IsValidImageFormat(sourceFormat) || !IsValidImageFormat(destinationFormat))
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
        // Slices are packed from the start of the transfer buffer whatever z is: with z 2, depth 2
        // and 128 bytes an image, slices 2 and 3 land at offsets 0 and 128.
        for (int32_t slice = request.z; slice < request.z + request.depth; ++slice)
        {
            blit->copyFromTextureToBuffer(source, uint32_t(slice), uint32_t(level), MTLOrigin{uint32_t(request.x), uint32_t(request.y), 0},
                MTLSize{uint32_t(request.width), uint32_t(request.height), 1}, transfer, uint64_t(slice - request.z) * imageSize, uint32_t(rowPitch), uint32_t(imageSize));
        }
    }
    // Metal requires the encoder to be ended before its command buffer is committed.
    blit->endEncoding();
    void* destination = request.destination;
    const int width = request.width, height = request.height, slices = request.depth;
    // The handler must be added before the commit. It captures the request's values, since the
    // request itself is a reference that may be gone by then, and its copy of transfer keeps that
    // buffer alive. The destination and the record are raw pointers that must outlive the handler.
    m_Commands->GetFrameCommandBuffer()->addCompletedHandler(
        [data, transfer, destination, width, height, slices, rowPitch, imageSize, sourceFormat, destinationFormat](MTLCommandBuffer&) {
            if (destination != nullptr)
            {
                // Destination rows are packed by their own format: at width 8, an 8-byte source
                // has 64-byte rows, while a 4-byte destination has 32-byte rows.
                const int destinationRow = GetBytesFromTextureFormat(destinationFormat) * width;
                for (int slice = 0; slice < slices; ++slice)
                {
                    const ImageReference from(width, height, int(rowPitch), sourceFormat, static_cast<uint8_t*>(transfer->contents()) + uint64_t(slice) * imageSize);
                    const ImageReference to(width, height, destinationRow, destinationFormat,
                        static_cast<uint8_t*>(destination) + int64_t(slice) * destinationRow * height);
                    BlitImage(to, from, kImageBlitCopy);
                }
            }
            // Stored last, since a waiter may use the destination as soon as it sees this value.
            Status(*data).store(GfxAsyncReadbackData::kDone);
        });
    // Has to come before the commit. Set afterwards, it could overwrite a kDone already stored by
    // the completion thread and leave a waiter spinning forever.
    Status(*data).store(GfxAsyncReadbackData::kInProgress);
    m_Commands->Commit(kMetalWaitNone);
}

// For a buffer, x is the first byte and width the number of bytes; the other region fields are not
// read. A refused request leaves the status untouched, as on the texture path.
void GfxDeviceMetalBase::RequestBufferReadback(GfxAsyncReadbackData& data, const AsyncReadbackRequest& request)
{
    BufferMetal* buffer = FindBufferById(request.resourceID);
    if (buffer == nullptr)
        return;
    MetalAllocation& storage = buffer->GetStorage();
    storage.frameStamp = GetMetalCurrentFrame();
    if (storage.buffer == nullptr)
        return;
    // The range must lie inside the buffer's bytes (the hidden counter not counted).
    if (request.x < 0 || request.width <= 0 || uint64_t(request.x) + uint64_t(request.width) > buffer->GetBufferSize())
        return;
    const uint64_t length = uint64_t(request.width);
    MTLBufferRef transfer = m_Shell.device->newBufferWithLength(length, 0);
    if (transfer == nullptr)
        return;
    m_Commands->EnsureCommandBuffer();
    std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder();
    if (blit == nullptr)
        return;
    // The source position adds the allocation's offset, the counter header and x: 256, 16 and 32
    // give byte 304.
    blit->copyFromBuffer(storage.buffer, uint64_t(storage.offset) + buffer->GetCounterHeader() + uint64_t(request.x), transfer, 0, length);
    blit->endEncoding();
    GfxAsyncReadbackData* record = &data;
    void* destination = request.destination;
    m_Commands->GetFrameCommandBuffer()->addCompletedHandler([record, transfer, destination, length](MTLCommandBuffer&) {
        if (destination != nullptr)
            std::memcpy(destination, transfer->contents(), length);
        Status(*record).store(GfxAsyncReadbackData::kDone);
    });
    // Set before the commit for the same reason as in RequestAsyncReadback.
    Status(data).store(GfxAsyncReadbackData::kInProgress);
    m_Commands->Commit(kMetalWaitNone);
}
