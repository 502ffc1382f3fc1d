// Pixel readback and grabs of the Metal device. A CPU read of the current colour target
// ends the pass, commits the frame and waits for the GPU, then reads the rows bottom-up
// (the engine's images start at the bottom row) and converts them into the caller's
// image. A grab copies a rectangle of the current colour target into a render surface:
// on the GPU when the formats match, otherwise through a CPU read.

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/GfxDevice/metal/MetalRenderSurfaces.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const char* const kWriteOnlyBackBuffer = "Metal: Cannot read pixels from write-only backbuffer. Uncheck 'Metal Write-Only Backbuffer' in PlayerSettings.";
const char* const kMemorylessDepthGrab =
    "Metal: Cannot grab pixels into RenderTexture if current render target is framebuffer with memoryless depth, because this would require depth store (In "
    "PlayerSettings change Memoryless Depth to 'Unused' or 'Automatic')";
constexpr TextureFormat kRGBAHalf = 17;

// Goes through ResolveBackBuffer() before the cast, so callers work with the surface it yields.
// Null stays null, and the callers test for it.
RenderSurfaceMetal* ReadSurfaceOf(RenderSurfaceBase* surface)
{
    return surface != nullptr ? static_cast<RenderSurfaceMetal*>(surface->ResolveBackBuffer()) : nullptr;
}

// The texture that holds a colour surface's pixels: the resolved one when there is one.
MTLTextureRef ReadableTexture(const RenderSurfaceMetal& surface)
{
    return surface.resolveOrStencil != nullptr ? surface.resolveOrStencil : surface.texture;
}

// Memoryless contents live only in tile memory during a pass, so there is nothing to read or to
// reload once the pass has ended.
bool IsMemoryless(const RenderSurfaceBase& surface)
{
    return (surface.flags & kSurfaceCreateMemoryless) != 0;
}
}

// Reads a rectangle in the texture's own format and row order, leaving flips and conversion to the
// caller. False means nothing could be read; true with read.filled unset means the request was
// valid but the pixels are not accessible, so callers must test both.
bool GfxDeviceMetalBase::ReadSurfacePixels(RenderSurfaceBase* surfaceBase, int x, int y, int width, int height, MetalPixelRead& read)
{
    const RenderSurfaceMetal* surface = ReadSurfaceOf(surfaceBase);
    if (surface == nullptr || width <= 0 || height <= 0)
        return false;
    const MTLTextureRef source = ReadableTexture(*surface);
    if (source == nullptr)
        return false;
    // The order matters: the pass must end before its commands can be committed, and getBytes sees
    // the rendered pixels only once the GPU has completed them.
    EndOpenRenderPass(true);
    m_Commands->Commit(kMetalWaitCompleted);
    // Turns a bottom-based y into Metal's top-based one: in a texture 8 high, y 1 and height 2
    // give 8 - 1 - 2 = 5, so rows 5 and 6 are read.
    if (!m_InvertProjectionMatrix)
        y = int(source->height()) - y - height;
    // The sign tests come first because the casts would turn a negative value into a huge one. A
    // rectangle reaching past the top shows up here as a negative y: 8 - 7 - 2 = -1.
    if (x < 0 || y < 0 || uint32_t(x + width) > source->width() || uint32_t(y + height) > source->height())
        return false;
    read.format = GetReadbackTextureFormatForMetalPixelFormat(source->pixelFormat());
    const int bytesPerPixel = GetBytesFromTextureFormat(read.format);
    if (bytesPerPixel <= 0)
        return false;
    read.width = width;
    read.height = height;
    read.rowBytes = width * bytesPerPixel;
    read.bytes.assign(size_t(read.rowBytes) * size_t(height), 0);
    // Metal does not allow getBytes on a framebuffer-only texture. The error is reported, the
    // buffer stays zeroed and filled stays false.
    if (source->isFramebufferOnly())
    {
        ErrorString(kWriteOnlyBackBuffer);
        read.filled = false;
        return true;
    }
    const MTLRegion region{MTLOrigin{uint32_t(x), uint32_t(y), 0}, MTLSize{uint32_t(width), uint32_t(height), 1}};
    // A cube needs the overload that takes a slice, and the slice is the face currently bound. The
    // clamp to 5 keeps it within the six faces.
    if (surface->dim == kTexDimCUBE && m_Targets.cubemapFace >= 0)
        source->getBytes(read.bytes.data(), uint32_t(read.rowBytes), uint32_t(read.bytes.size()), region, 0, uint32_t(std::min(m_Targets.cubemapFace, 5)));
    else
        source->getBytes(read.bytes.data(), uint32_t(read.rowBytes), region, 0);
    read.filled = true;
    return true;
}

// Reads from the first bound colour target and places the result at a position inside the image.
// The bounds are checked against both target and image up front, before the costly wait for the
// GPU.
bool GfxDeviceMetalBase::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destinationX, int destinationY)
{
    RenderSurfaceBase* target = m_Targets.colorCount > 0 ? m_Targets.color[0] : nullptr;
    if (target == nullptr || image.GetImageData() == nullptr)
        return false;
    if (left < 0 || bottom < 0 || width <= 0 || height <= 0 || left + width > target->width || bottom + height > target->height)
    {
        ErrorString("Reading pixels out of bounds of the current active render texture");
        return false;
    }
    if (IsMemoryless(*target))
        return false;
    // The rectangle must also fit the caller's image.
    const int bytesPerPixel = GetBytesFromTextureFormat(image.GetFormat());
    if (bytesPerPixel <= 0 || destinationX < 0 || destinationY < 0 || destinationX + width > image.GetWidth() || destinationY + height > image.GetHeight())
        return false;
    MetalPixelRead read;
    if (!ReadSurfacePixels(target, left, bottom, width, height, read))
        return false;
    if (read.filled)
    {
        // Wraps the bytes just read without owning them; the flip reorders the rows so that the
        // bottom one comes first.
        ImageReference rows(read.width, read.height, read.rowBytes, read.format, read.bytes.data());
        rows.FlipImageY();
        // A window into the caller's image: the start moves by whole rows and pixels, while the
        // stride stays that of the full image. With 64 bytes a row and 4 a pixel, position (2, 3)
        // starts at 3 * 64 + 2 * 4 = 200.
        ImageReference destination(width, height, image.GetRowBytes(), image.GetFormat(),
            image.GetImageData() + int64_t(destinationY) * image.GetRowBytes() + int64_t(destinationX) * bytesPerPixel);
        BlitImage(destination, rows, kImageBlitCopy);
    }
    // The read committed the frame's command buffer, so a new one is needed before more work can
    // be recorded.
    m_Commands->EnsureCommandBuffer();
    return true;
}

bool GfxDeviceMetalBase::ReadPixelsIntoImage(ImageReference& image, int left, int bottom, int width, int height)
{
    return ReadbackImage(image, left, bottom, width, height, 0, 0);
}

void GfxDeviceMetalBase::GrabIntoRenderSurface(RenderSurfaceHandle destinationHandle, int x, int y, int width, int height)
{
    RenderSurfaceMetal* destination = ReadSurfaceOf(destinationHandle.object);
    RenderSurfaceMetal* current = ReadSurfaceOf(m_Targets.colorCount > 0 ? m_Targets.color[0] : nullptr);
    if (destination == nullptr || current == nullptr || width <= 0 || height <= 0)
        return;
    // Opening the pass comes before the textures are looked up, because a back buffer gets its
    // drawable only when its pass opens.
    EnsureRenderPass();
    if (!m_Commands->IsRenderEncoderOpen())
        return;
    const MTLTextureRef source = ReadableTexture(*current);
    const MTLTextureRef target = ReadableTexture(*destination);
    if (source == nullptr || target == nullptr)
        return;
    if (source->isFramebufferOnly())
    {
        ErrorString(kWriteOnlyBackBuffer);
        return;
    }
    // A grab has to end the pass, which would lose a memoryless depth buffer. Nothing is copied in
    // that case: an error is logged if the shell says memoryless depth is always on, and the shell
    // is told to stop choosing it automatically, if it offers that hook.
    if (m_Targets.depth != nullptr && IsMemoryless(*m_Targets.depth))
    {
        if (m_Shell.memorylessDepthAlways && m_Shell.memorylessDepthAlways())
            ErrorString(kMemorylessDepthGrab);
        if (m_Shell.disallowAutomaticMemorylessDepth)
            m_Shell.disallowAutomaticMemorylessDepth();
        return;
    }
    // The rectangle must lie inside the current target and fit the destination.
    const int sourceY = int(source->height()) - y - height;
    if (x < 0 || sourceY < 0 || uint32_t(x + width) > source->width() || uint32_t(sourceY + height) > source->height() || uint32_t(width) > target->width() ||
        uint32_t(height) > target->height())
        return;
    // Equal formats allow a plain GPU copy to the destination's origin. The pass ends first, since
    // a blit encoder cannot open beside a render encoder.
    if (source->pixelFormat() == target->pixelFormat())
    {
        EndOpenRenderPass(true);
        if (std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder())
        {
            blit->copyFromTexture(source, 0, 0, MTLOrigin{uint32_t(x), uint32_t(sourceY), 0}, MTLSize{uint32_t(width), uint32_t(height), 1}, target, 0, 0, MTLOrigin{});
            blit->endEncoding();
        }
    }
    else if (IsMetalRenderColorFormat(target->pixelFormat()) && x == 0 && y == 0 && target->width() == uint32_t(width) && target->height() == uint32_t(height))
    {
        // Formats differ, but the grab starts at the origin and fills the destination exactly, so
        // the texture copy can be used without any rectangle.
        CopyTexture(current->textureID, destination->textureID);
    }
    else
    {
        MetalPixelRead read;
        // Takes y and not sourceY, because ReadSurfacePixels does its own conversion of the row
        // origin.
        if (ReadSurfacePixels(current, x, y, width, height, read) && read.filled)
        {
            Image converted(width, height, kRGBAHalf, kMemTempAlloc);
            BlitImage(converted, ImageReference(read.width, read.height, read.rowBytes, read.format, read.bytes.data()), kImageBlitCopy);
            const MTLRegion region{MTLOrigin{}, MTLSize{uint32_t(width), uint32_t(height), 1}};
            target->replaceRegion(region, 0, 0, converted.GetImageData(), uint32_t(converted.GetRowBytes()), uint32_t(converted.GetRowBytes() * height));
        }
        m_Commands->EnsureCommandBuffer();
    }
    // Whichever path ran, no render encoder is left open on return.
    if (m_Commands->IsRenderEncoderOpen())
        m_Commands->EndRenderEncoder();
}
