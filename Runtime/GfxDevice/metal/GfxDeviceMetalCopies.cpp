// Texture copies and mip generation of the Metal device. Every copy ends the open render
// pass and uses a blit encoder of its own; the next draw opens a new pass.

#include <algorithm>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The eight PVRTC formats have consecutive values in MTLPixelFormat, so one range test covers the
// 2 and 4 bit variants, with and without alpha, linear and sRGB.
bool IsPVRTCFormat(MTLPixelFormat format)
{
    return format >= MTLPixelFormatPVRTC_RGB_2BPP && format <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB;
}

// Size of one dimension at a mip level, never below 1: 16 gives 2 at mip 3, and 1 at mip 5, where
// the shift alone would give 0. Shifting a 32-bit value by 32 or more is undefined, hence the
// first test. A negative mip is not handled, so callers rule it out first.
uint32_t LevelExtent(uint32_t size, int mip)
{
    return mip >= 32 ? 1u : std::max(1u, size >> mip);
}

// Whether a box of one level leaves part of the level out.
bool IsSubregion(const MTLTexture& texture, int mip, uint32_t x, uint32_t y, uint32_t width, uint32_t height)
{
    // A box larger than the level still counts as the whole level, so a size rounded up to a block
    // is accepted.
    return x != 0 || y != 0 || width < LevelExtent(texture.width(), mip) || height < LevelExtent(texture.height(), mip);
}
}

// Shared end of the three texture copies. The open pass is ended before the arguments are tested,
// so a copy rejected here still closes it. Elements and mips are paired one to one, counting up
// from the first of each side.
void GfxDeviceMetalBase::CopyTextureRegionMetal(const MetalTextureCopyPair& pair, const MetalTextureCopyRegion& region)
{
    EndOpenRenderPass(true);
    if (pair.source == nullptr || pair.destination == nullptr)
        return;
    const MTLTexture& source = *pair.source;
    // In the test that follows, the signed comparisons must come before the casts: uint32_t(-1) +
    // 1 wraps to 0 and would pass the slice check.
    const MTLTexture& destination = *pair.destination;
    // Elements and levels the caller names must exist on both sides.
    if (region.sourceElement < 0 || region.destinationElement < 0 || region.sourceMip < 0 || region.destinationMip < 0 ||
        uint32_t(region.sourceElement) + region.elementCount > source.SliceCount() ||
        uint32_t(region.destinationElement) + region.elementCount > destination.SliceCount() || uint32_t(region.sourceMip) >= source.mipmapLevelCount() ||
        uint32_t(region.destinationMip) >= destination.mipmapLevelCount())
        return;
    // Each side is tested against its own level, as the two textures may differ in size. A box
    // that covers the source level can still be a part of a larger destination level.
    if ((IsPVRTCFormat(source.pixelFormat()) && IsSubregion(source, region.sourceMip, region.x, region.y, region.width, region.height)) ||
        (IsPVRTCFormat(destination.pixelFormat()) && IsSubregion(destination, region.destinationMip, region.destinationX, region.destinationY, region.width, region.height)))
    {
        PrintConsole("Metal: CopyTexture cannot be used with a subregion of a texture that has a PVRTC pixel format\n");
        return;
    }
    // Formats a blit cannot copy between are converted by drawing each element and level.
    if (!pair.sameFormat)
    {
        MetalFinalBlit& blit = GetFinalBlit();
        if (!blit.Prepare(pair.destination))
            return;
        // Both first mips were found to be below their texture's level count, so neither
        // subtraction can wrap. Five source levels from mip 1 and three destination levels from
        // mip 0 leave at most 3 to draw.
        const uint32_t mipCount = std::min({region.mipCount, source.mipmapLevelCount() - uint32_t(region.sourceMip),
            destination.mipmapLevelCount() - uint32_t(region.destinationMip)});
        bool drawn = false;
        for (uint32_t element = 0; element < region.elementCount; ++element)
            for (uint32_t mip = 0; mip < mipCount; ++mip)
                drawn |= blit.Draw(*m_Commands, pair.source, uint32_t(region.sourceElement) + element, uint32_t(region.sourceMip) + mip,
                    uint32_t(region.destinationElement) + element, uint32_t(region.destinationMip) + mip, false);
        // The blit sets its own pipeline and bindings, so what the device remembers as set no
        // longer holds once a level has been drawn.
        if (drawn)
            InvalidateState();
        return;
    }
    const uint32_t mipCount = std::min({region.mipCount, source.mipmapLevelCount() - uint32_t(region.sourceMip),
        destination.mipmapLevelCount() - uint32_t(region.destinationMip)});
    std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder();
    if (blit == nullptr)
        return;
    // A block size of 0 counts as 1, which also keeps the sizes below from reaching 0 on small
    // levels.
    const uint32_t block = std::max(1u, region.blockSize);
    for (uint32_t element = 0; element < region.elementCount; ++element)
    {
        for (uint32_t mip = 0; mip < mipCount; ++mip)
        {
            // The region is given at the first copied mip and halves from there. With 4x4 blocks a
            // width of 16 is 2 three levels down and is raised to 4, because block formats are
            // copied in whole blocks. Depth has no block and stops at 1.
            const MTLSize size{std::max(region.width >> mip, block), std::max(region.height >> mip, block), std::max(region.depth >> mip, 1u)};
            blit->copyFromTexture(pair.source, uint32_t(region.sourceElement) + element, uint32_t(region.sourceMip) + mip,
                MTLOrigin{region.x >> mip, region.y >> mip, region.z >> mip}, size, pair.destination, uint32_t(region.destinationElement) + element,
                uint32_t(region.destinationMip) + mip, MTLOrigin{region.destinationX >> mip, region.destinationY >> mip, region.destinationZ >> mip});
        }
    }
    // All elements and levels share this encoder. It has to be closed before the command buffer
    // can open another one.
    blit->endEncoding();
}

void GfxDeviceMetalBase::CopyTexture(TextureID sourceID, TextureID destinationID)
{
    const MetalTextureCopyPair pair(*m_Textures, m_Caps, sourceID, destinationID, false);
    MetalTextureCopyRegion region;
    // Without a source the region keeps its defaults, and CopyTextureRegionMetal returns on the
    // null texture.
    if (pair.source != nullptr)
    {
        region.width = pair.source->width();
        region.height = pair.source->height();
        // Array slices are counted by elementCount; depth belongs in the box for 3D textures
        // alone.
        region.depth = pair.source->textureType() == MTLTextureType3D ? pair.source->depth() : 1;
    }
    region.elementCount = pair.sliceCount;
    region.mipCount = pair.levelCount;
    region.blockSize = pair.blockSize;
    CopyTextureRegionMetal(pair, region);
}

void GfxDeviceMetalBase::CopyTextureElement(TextureID sourceID, int sourceElement, int sourceMip, int, TextureID destinationID, int destinationElement,
    int destinationMip, int)
{
    const MetalTextureCopyPair pair(*m_Textures, m_Caps, sourceID, destinationID, false);
    MetalTextureCopyRegion region;
    region.sourceElement = sourceElement;
    region.sourceMip = sourceMip;
    region.destinationElement = destinationElement;
    region.destinationMip = destinationMip;
    region.blockSize = pair.blockSize;
    // A negative mip must not reach the shift in LevelExtent. The region is left unsized then, and
    // CopyTextureRegionMetal rejects the mip.
    if (pair.source != nullptr && sourceMip >= 0)
    {
        const uint32_t block = std::max(1u, pair.blockSize);
        // The copy loop shifts from the first copied level, so this must be the size of sourceMip
        // and not of mip 0: a width of 64 at mip 3 gives 8. Levels smaller than a block are raised
        // to one block.
        region.width = std::max(LevelExtent(pair.source->width(), sourceMip), block);
        region.height = std::max(LevelExtent(pair.source->height(), sourceMip), block);
        region.depth = pair.source->textureType() == MTLTextureType3D ? LevelExtent(pair.source->depth(), sourceMip) : 1;
    }
    CopyTextureRegionMetal(pair, region);
}

void GfxDeviceMetalBase::CopyTextureRegion(TextureID sourceID, int sourceElement, int sourceMip, int, int x, int y, int width, int height, TextureID destinationID,
    int destinationElement, int destinationMip, int, int destinationX, int destinationY)
{
    // Negative values would become huge ones in the unsigned casts below. A call refused here
    // leaves the open render pass alone.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || destinationX < 0 || destinationY < 0)
        return;
    const MetalTextureCopyPair pair(*m_Textures, m_Caps, sourceID, destinationID, false);
    MetalTextureCopyRegion region;
    region.sourceElement = sourceElement;
    region.sourceMip = sourceMip;
    region.x = uint32_t(x);
    region.y = uint32_t(y);
    region.destinationElement = destinationElement;
    region.destinationMip = destinationMip;
    region.destinationX = uint32_t(destinationX);
    region.destinationY = uint32_t(destinationY);
    region.width = uint32_t(width);
    region.height = uint32_t(height);
    // The caller's size is used as given and not raised to a block.
    region.blockSize = 1;
    CopyTextureRegionMetal(pair, region);
}

void GfxDeviceMetalBase::GenerateMips(TextureID texture)
{
    // An ID above kMaxResourceID is not looked up and counts as having no texture. Such a call
    // returns before the open pass is ended.
    const MetalTextureRecord* record = texture.m_ID <= kMaxResourceID ? m_Textures->GetRecord(texture) : nullptr;
    if (record == nullptr || record->texture == nullptr)
        return;
    EndOpenRenderPass(true);
    if (std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder())
    {
        blit->generateMipmapsForTexture(record->texture);
        blit->endEncoding();
    }
}

void GfxDeviceMetalBase::CopyBuffer(GfxBuffer* sourceBuffer, GfxBuffer* destinationBuffer)
{
    BufferMetal* source = static_cast<BufferMetal*>(sourceBuffer);
    BufferMetal* destination = static_cast<BufferMetal*>(destinationBuffer);
    if (source == nullptr || destination == nullptr || source->GetStorage().buffer == nullptr || destination->GetStorage().buffer == nullptr)
        return;
    EndOpenRenderPass(true);
    // Never more than the destination holds.
    const uint64_t size = std::min<uint64_t>(source->GetBufferSize(), destination->GetBufferSize());
    std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder();
    if (blit == nullptr || size == 0)
        return;
    // Both offsets skip the hidden counter header, so data moves correctly between a buffer that
    // has a counter and one that has none.
    blit->copyFromBuffer(source->GetStorage().buffer, uint64_t(source->GetStorage().offset) + source->GetCounterHeader(), destination->GetStorage().buffer,
        uint64_t(destination->GetStorage().offset) + destination->GetCounterHeader(), size);
    blit->endEncoding();
    // The copy is merely recorded at this point, so the destination is told which command buffer
    // will write it.
    destination->RecordGpuWrite(m_Commands->GetFrameCommandBuffer());
}

void GfxDeviceMetalBase::CopyComputeBufferCount(GfxBuffer* sourceBuffer, GfxBuffer* destinationBuffer, uint32_t byteOffset)
{
    BufferMetal* source = static_cast<BufferMetal*>(sourceBuffer);
    BufferMetal* destination = static_cast<BufferMetal*>(destinationBuffer);
    if (source == nullptr || destination == nullptr || source->GetStorage().buffer == nullptr || destination->GetStorage().buffer == nullptr)
        return;
    // The four counter bytes must land inside the destination's data.
    if (uint64_t(byteOffset) + 4 > destination->GetBufferSize())
        return;
    EndOpenRenderPass(true);
    std::shared_ptr<MTLBlitCommandEncoder> blit = m_Commands->GetBlitEncoder();
    if (blit == nullptr)
        return;
    // The source is read at its bare storage offset, where the counter word sits ahead of the
    // data. The destination offset skips that buffer's own header, so byteOffset counts from its
    // data: in 8 bytes of data, offset 4 just fits and 5 was refused above.
    blit->copyFromBuffer(source->GetStorage().buffer, source->GetStorage().offset, destination->GetStorage().buffer,
        uint64_t(destination->GetStorage().offset) + destination->GetCounterHeader() + byteOffset, 4);
    blit->endEncoding();
    destination->RecordGpuWrite(m_Commands->GetFrameCommandBuffer());
}

MetalFinalBlit& GfxDeviceMetalBase::GetFinalBlit()
{
    // Made on first use and kept by the device, so a pipeline it holds can serve later copies.
    if (m_FinalBlit == nullptr)
        m_FinalBlit = std::make_unique<MetalFinalBlit>(*m_Shell.device, m_Caps.hasTextureViews);
    return *m_FinalBlit;
}
