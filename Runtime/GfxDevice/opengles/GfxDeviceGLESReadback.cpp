// Asynchronous read-backs on OpenGL ES, done when they are asked for. A compute buffer's
// byte range is mapped for reading and copied. Each layer of a texture region (a cube face,
// an array slice) is attached to a read framebuffer made for the request, read as RGBA
// bytes (RGBA floats from a float texture) and converted into the requested format,
// layer after layer, rows packed.

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// The values a request carries in its kind field. Any value not listed, such as 2, is left to the
// base class by RequestAsyncReadback.
enum ReadbackKindGLES : uint32_t
{
    kReadbackKindBuffer = 0,
    kReadbackKind2D = 1,
    kReadbackKindCube = 3,
    kReadbackKind2DArray = 4,
};
} // namespace

// The work is finished before this returns: status is already done or failed, and the destination
// is filled on success. The destination must therefore be valid during the call.
void GfxDeviceGLES::RequestAsyncReadback(GfxAsyncReadbackData* data, const AsyncReadbackRequest& request)
{
    if (data == nullptr)
        return;
    if (request.kind == kReadbackKindBuffer)
    {
        data->status = ReadBufferRange(request) ? GfxAsyncReadbackData::kDone : GfxAsyncReadbackData::kFailed;
        return;
    }
    if (request.kind != kReadbackKind2D && request.kind != kReadbackKindCube && request.kind != kReadbackKind2DArray)
    {
        GfxDevice::RequestAsyncReadback(data, request);
        return;
    }
    data->status = ReadTextureRegion(request) ? GfxAsyncReadbackData::kDone : GfxAsyncReadbackData::kFailed;
}

// For a buffer, request.x is the byte offset and request.width the number of bytes; the other
// coordinates are not looked at.
bool GfxDeviceGLES::ReadBufferRange(const AsyncReadbackRequest& request)
{
    BufferGLES* buffer = FindComputeBuffer(ComputeBufferID(request.resourceID));
    BufferGLES::ComputeRecord* compute = buffer != nullptr ? buffer->GetComputeRecord() : nullptr;
    // Negative values are refused before the casts below, where -1 would turn into a huge size_t.
    if (compute == nullptr || buffer->GetDataBuffer() == nullptr || request.destination == nullptr || request.x < 0 || request.width <= 0)
        return false;
    const size_t offset = size_t(request.x), size = size_t(request.width);
    const size_t total = buffer->GetBufferSize();
    // Comparing with the remaining bytes avoids adding offset and size, which could overflow. With
    // 16 bytes in total, offset 12 and size 8 fail because only 4 remain.
    if (offset > total || size > total - offset)
        return false;
    // Writes of compute programs reach the buffer's memory only after the barrier.
    IssueBarrierIfNeeded(compute->lastWrite, kGLESBarrierBufferUpdate);
    const void* mapped = buffer->GetDataBuffer()->Map(offset, size, GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return false;
    std::memcpy(request.destination, mapped, size);
    buffer->GetDataBuffer()->Unmap();
    return true;
}

bool GfxDeviceGLES::ReadTextureRegion(const AsyncReadbackRequest& request)
{
    const GLESTextureRecord* record = FindTextureRecord(TextureID(request.resourceID));
    if (record == nullptr || record->name == 0 || request.destination == nullptr || request.width <= 0 || request.height <= 0 || request.depth <= 0 ||
        request.graphicsFormat <= 0 || request.graphicsFormat >= kGraphicsFormatCount)
        return false;
    const TextureFormat format = GetTextureFormatFromGraphicsFormat(GraphicsFormat(request.graphicsFormat));
    const int bytesPerPixel = GetBytesFromTextureFormat(format);
    // The conversion writes pixel by pixel, so the requested format needs a whole number of bytes
    // per pixel and can't be block-compressed.
    if (bytesPerPixel <= 0 || IsCompressedTextureFormat(format))
        return false;
    const bool floatRead = IsFloatFormat(record->format);
    const int readBytes = floatRead ? 16 : 4;
    const size_t width = size_t(request.width), height = size_t(request.height);
    // Holds one layer as read from GL and is reused for each layer; only the converted pixels
    // reach the destination.
    std::vector<uint8_t> pixels(width * height * size_t(readBytes));
    uint8_t* destination = static_cast<uint8_t*>(request.destination);
    // Distance between layers in the destination. A 2x3 region in a 3-byte format takes 18 bytes,
    // so layer 1 starts at byte 18.
    const size_t layerBytes = width * height * size_t(bytesPerPixel);

    const GLESContextObject previousRead = m_Api.GetFramebufferBinding(1);
    GLESContextObject framebuffer = m_Api.GenFramebuffer();
    m_Api.BindFramebuffer(1, framebuffer);
    // Rows must follow each other without padding, since the row size given to the image below is
    // exactly width * readBytes.
    m_Api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    bool complete = true;
    for (int layer = 0; layer < request.depth && complete; ++layer)
    {
        // z is the array slice or the cube face; a plain 2D texture ignores it. The face constants
        // are consecutive from positive X, so z = 3 selects negative Y.
        const int z = request.z + layer;
        if (request.kind == kReadbackKind2DArray)
            m_Api.glFramebufferTextureLayer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, record->name, request.mipLevel, z);
        else
            m_Api.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                         request.kind == kReadbackKindCube ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + z) : GLenum(GL_TEXTURE_2D), record->name,
                                         request.mipLevel);
        complete = m_Api.glCheckFramebufferStatus(GL_READ_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Ends the read with a failure. Layers converted before this one stay in the destination.
        if (!complete)
            break;
        // RGBA is read whatever the texture's own layout, and BlitImage then converts to the
        // requested format.
        m_Api.glReadPixels(request.x, request.y, request.width, request.height, GL_RGBA, floatRead ? GL_FLOAT : GL_UNSIGNED_BYTE, pixels.data());
        const ImageReference read(request.width, request.height, request.width * readBytes, floatRead ? kTexFormatRGBAFloat : kTexFormatRGBA32, pixels.data());
        const ImageReference out(request.width, request.height, request.width * bytesPerPixel, format, destination + size_t(layer) * layerBytes);
        BlitImage(out, read, kImageBlitCopy);
    }
    // The earlier binding comes back first, so the temporary framebuffer is no longer bound when
    // it is deleted.
    m_Api.BindFramebuffer(1, previousRead);
    m_Api.DeleteFramebuffer(framebuffer, previousRead);
    return complete;
}
