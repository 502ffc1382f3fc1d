/*
 * Implements the memory behind buffers, textures and heaps, and the rule checks that guard it. A
 * CPU copy first passes CheckCpuCopy, which uses CheckRegion for the bounds, and then CopyRegion
 * moves rows of blocks to or from the pointer that LevelBytes gives. Sizes and offsets come from
 * the table in MTLGetPixelFormatLayout, so a wrong entry there shifts all of them. A texture and
 * its views share one Storage and differ in their level and slice bases. Heaps keep only a byte
 * count, which buffers raise when placed and lower once when aliased or destroyed. Broken rules
 * are reported through MetalReportValidationError and the call returns without effect.
 */
#include "Platform/Metal/MetalResources.h"

#include <algorithm>
#include <cstring>

#include "Platform/Metal/MetalRuntime.h"

// The result lists bytes per block, block width, block height and the smallest number of blocks a
// level has in each direction. Plain formats are 1x1 blocks, so the same block arithmetic serves
// them and the compressed ones.
MTLPixelFormatLayout MTLGetPixelFormatLayout(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatA8Unorm:
    case MTLPixelFormatR8Unorm:
    case MTLPixelFormatR8Unorm_sRGB:
    case MTLPixelFormatStencil8:
        return {1, 1, 1, 1};
    case MTLPixelFormatR16Unorm:
    case MTLPixelFormatR16Float:
    case MTLPixelFormatRG8Unorm:
    case MTLPixelFormatRG8Unorm_sRGB:
    case MTLPixelFormatB5G6R5Unorm:
    case MTLPixelFormatA1BGR5Unorm:
    case MTLPixelFormatABGR4Unorm:
        return {2, 1, 1, 1};
    case MTLPixelFormatR32Uint:
    case MTLPixelFormatR32Float:
    case MTLPixelFormatRG16Unorm:
    case MTLPixelFormatRG16Float:
    case MTLPixelFormatRGBA8Unorm:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatRGB10A2Unorm:
    case MTLPixelFormatRG11B10Float:
    case MTLPixelFormatRGB9E5Float:
    case MTLPixelFormatDepth32Float:
    case MTLPixelFormatBGR10_XR:
    case MTLPixelFormatBGR10_XR_sRGB:
        return {4, 1, 1, 1};
    case MTLPixelFormatRG32Uint:
    case MTLPixelFormatRG32Float:
    case MTLPixelFormatRGBA16Unorm:
    case MTLPixelFormatRGBA16Uint:
    case MTLPixelFormatRGBA16Float:
    case MTLPixelFormatDepth32Float_Stencil8:
    case MTLPixelFormatBGRA10_XR:
    case MTLPixelFormatBGRA10_XR_sRGB:
        return {8, 1, 1, 1};
    case MTLPixelFormatRGBA32Uint:
    case MTLPixelFormatRGBA32Float:
        return {16, 1, 1, 1};
    case MTLPixelFormatPVRTC_RGB_2BPP:
    case MTLPixelFormatPVRTC_RGB_2BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_2BPP:
    case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB:
        // A block covers 8x4 pixels at 2 bits each, 64 bits or 8 bytes. The minimum of 2 means
        // that even a 1x1 level takes 2x2 blocks, 32 bytes.
        return {8, 8, 4, 2};
    case MTLPixelFormatPVRTC_RGB_4BPP:
    case MTLPixelFormatPVRTC_RGB_4BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_4BPP:
    case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB:
        return {8, 4, 4, 2};
    case MTLPixelFormatEAC_R11Unorm:
    case MTLPixelFormatEAC_R11Snorm:
    case MTLPixelFormatETC2_RGB8:
    case MTLPixelFormatETC2_RGB8_sRGB:
    case MTLPixelFormatETC2_RGB8A1:
    case MTLPixelFormatETC2_RGB8A1_sRGB:
        return {8, 4, 4, 1};
    case MTLPixelFormatEAC_RG11Unorm:
    case MTLPixelFormatEAC_RG11Snorm:
    case MTLPixelFormatEAC_RGBA8:
    case MTLPixelFormatEAC_RGBA8_sRGB:
        return {16, 4, 4, 1};
    // ASTC blocks are 16 bytes at any footprint, so only the block size changes the density: 4x4
    // gives 8 bits per pixel, 8x8 gives 2.
    case MTLPixelFormatASTC_4x4_sRGB:
    case MTLPixelFormatASTC_4x4_LDR:
        return {16, 4, 4, 1};
    case MTLPixelFormatASTC_5x5_sRGB:
    case MTLPixelFormatASTC_5x5_LDR:
        return {16, 5, 5, 1};
    case MTLPixelFormatASTC_6x6_sRGB:
    case MTLPixelFormatASTC_6x6_LDR:
        return {16, 6, 6, 1};
    case MTLPixelFormatASTC_8x8_sRGB:
    case MTLPixelFormatASTC_8x8_LDR:
        return {16, 8, 8, 1};
    case MTLPixelFormatASTC_10x10_sRGB:
    case MTLPixelFormatASTC_10x10_LDR:
        return {16, 10, 10, 1};
    case MTLPixelFormatASTC_12x12_sRGB:
    case MTLPixelFormatASTC_12x12_LDR:
        return {16, 12, 12, 1};
    case MTLPixelFormatGBGR422:
        // Two pixels side by side share one 4-byte block, so regions must start on an even x.
        return {4, 2, 1, 1};
    default:
        // Zero bytes marks a format as unknown, and MTLCheckTextureDescriptor refuses it on that
        // basis. The block size stays 1x1 so that divisions by it remain valid.
        return {0, 1, 1, 1};
    }
}

bool MTLIsDepthOrStencilFormat(MTLPixelFormat format)
{
    return format == MTLPixelFormatDepth32Float || format == MTLPixelFormatStencil8 || format == MTLPixelFormatDepth32Float_Stencil8;
}

// A format missing from this list counts as linear, so a new sRGB format has to be added here as
// well as to the layout table.
bool MTLIsSRGBFormat(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm_sRGB:
    case MTLPixelFormatRG8Unorm_sRGB:
    case MTLPixelFormatRGBA8Unorm_sRGB:
    case MTLPixelFormatBGRA8Unorm_sRGB:
    case MTLPixelFormatBGRA10_XR_sRGB:
    case MTLPixelFormatBGR10_XR_sRGB:
    case MTLPixelFormatPVRTC_RGB_2BPP_sRGB:
    case MTLPixelFormatPVRTC_RGB_4BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_2BPP_sRGB:
    case MTLPixelFormatPVRTC_RGBA_4BPP_sRGB:
    case MTLPixelFormatEAC_RGBA8_sRGB:
    case MTLPixelFormatETC2_RGB8_sRGB:
    case MTLPixelFormatETC2_RGB8A1_sRGB:
    case MTLPixelFormatASTC_4x4_sRGB:
    case MTLPixelFormatASTC_5x5_sRGB:
    case MTLPixelFormatASTC_6x6_sRGB:
    case MTLPixelFormatASTC_8x8_sRGB:
    case MTLPixelFormatASTC_10x10_sRGB:
    case MTLPixelFormatASTC_12x12_sRGB:
        return true;
    default:
        return false;
    }
}

// KeepCurrent turns the call into a query: the state is returned and left as it was.
MTLPurgeableState MTLResource::setPurgeableState(MTLPurgeableState state)
{
    MTLPurgeableState previous = m_Purgeable;
    if (state != MTLPurgeableStateKeepCurrent)
        m_Purgeable = state;
    return previous;
}

// Only the heap's count changes. The buffer keeps its own bytes and stays usable, while the heap
// can give the same amount of room to another buffer. The error is also reported when the heap has
// already been destroyed, because the weak pointer is then empty.
void MTLResource::makeAliasable()
{
    std::shared_ptr<MTLHeap> owner = m_Heap.lock();
    if (owner == nullptr)
    {
        MetalReportValidationError("makeAliasable on a resource that was not placed in a heap");
        return;
    }
    // A second call must not release again, or the heap's unsigned count would drop below what is
    // really placed in it.
    if (m_Aliasable)
        return;
    m_Aliasable = true;
    owner->Release(m_HeapBytes);
}

// The low four bits of the options hold the CPU cache mode, and the storage mode is taken from the
// same value by MTLStorageModeFromOptions. The bytes start as zeros.
MTLBuffer::MTLBuffer(uint64_t length, MTLResourceOptions options)
    : MTLResource(MTLStorageModeFromOptions(options), MTLCPUCacheMode(options & 0xF)), m_Bytes(size_t(length), uint8_t(0))
{
}

MTLBuffer::~MTLBuffer()
{
    // Gives the room back unless makeAliasable already did. The heap is held weakly, so it may be
    // gone by now, and then there is no count to correct.
    if (std::shared_ptr<MTLHeap> owner = m_Heap.lock(); owner != nullptr && !m_Aliasable)
        owner->Release(m_HeapBytes);
}

void* MTLBuffer::contents()
{
    // Memoryless storage is refused as well as private. GpuBytes() still reaches the bytes in both
    // cases.
    if (m_StorageMode == MTLStorageModePrivate || m_StorageMode == MTLStorageModeMemoryless)
        return nullptr;
    return m_Bytes.data();
}

MTLPurgeableState MTLHeap::setPurgeableState(MTLPurgeableState state)
{
    MTLPurgeableState previous = m_Purgeable;
    if (state != MTLPurgeableStateKeepCurrent)
        m_Purgeable = state;
    return previous;
}

MTLSizeAndAlign MTLHeap::SizeAndAlign(uint64_t length)
{
    // Rounds up to whole units: 1 and 256 both give 256, 257 gives 512.
    return MTLSizeAndAlign{(length + 255) / 256 * 256, 256};
}

// Reserves room first and creates the buffer afterwards. A full heap returns null without
// reporting an error, unlike a zero length or a wrong storage mode, so callers should expect null
// in normal use.
MTLBufferRef MTLHeap::newBufferWithLength(uint64_t length, MTLResourceOptions options)
{
    if (length == 0)
    {
        MetalReportValidationError("heap newBufferWithLength: with length 0");
        return nullptr;
    }
    if (MTLStorageModeFromOptions(options) != m_Descriptor.storageMode)
    {
        MetalReportValidationError("heap newBufferWithLength: storage mode differs from the heap's");
        return nullptr;
    }
    const uint64_t bytes = SizeAndAlign(length).size;
    uint64_t used = m_Used.load();
    // Reserves without a lock. When another thread changes the count first, compare_exchange_weak
    // loads the new value into used and the room check runs again. With a size of 1024 and 768
    // used, a length of 300 rounds to 512, and 1280 is over the limit, so the result is null.
    do
    {
        if (used + bytes > m_Descriptor.size)
            return nullptr;
    } while (!m_Used.compare_exchange_weak(used, used + bytes));
    MTLBufferRef buffer = std::make_shared<MTLBuffer>(length, options);
    // Needs the heap to be owned by a shared_ptr. Otherwise the weak pointer is empty and the
    // buffer can never return its bytes.
    buffer->m_Heap = weak_from_this();
    // Stores the rounded size, not the length, so that the release takes off exactly what was
    // added.
    buffer->m_HeapBytes = bytes;
    return buffer;
}

// Stops at the first broken rule and names it in reason, which may be null. The order matters: the
// zero checks and size limits come before the mip chain is counted, which relies on both.
bool MTLCheckTextureDescriptor(const MTLTextureDescriptor& d, std::string* reason)
{
    auto fail = [reason](const char* text) {
        if (reason != nullptr)
            *reason = text;
        return false;
    };
    if (MTLGetPixelFormatLayout(d.pixelFormat).blockBytes == 0)
        return fail("invalid pixel format");
    if (d.width == 0 || d.height == 0 || d.depth == 0 || d.arrayLength == 0 || d.mipmapLevelCount == 0 || d.sampleCount == 0)
        return fail("zero size or count");
    if (d.width > kMTLMaxTextureDimension2D || d.height > kMTLMaxTextureDimension2D || d.depth > 2048 || d.arrayLength > 2048)
        return fail("size above the device limits");
    uint32_t largest = std::max(d.width, d.height);
    if (d.textureType == MTLTextureType3D)
        largest = std::max(largest, d.depth);
    // Counts the levels down to 1x1. For 256 the shift by 8 leaves 1 and the shift by 9 leaves 0,
    // so the chain is 9; for 100 it is 7. The size limit above keeps the shift well below 32 bits.
    uint32_t chain = 1;
    while ((largest >> chain) != 0)
        ++chain;
    if (d.mipmapLevelCount > chain)
        return fail("more mip levels than the size allows");
    const bool multisample = d.textureType == MTLTextureType2DMultisample;
    // Works both ways: a multisample type with one sample fails, and so does any other type with
    // more than one.
    if (multisample != (d.sampleCount > 1))
        return fail("sample count does not fit the texture type");
    if (multisample && d.mipmapLevelCount != 1)
        return fail("a multisample texture has one mip level");
    if (d.textureType != MTLTextureType3D && d.depth != 1)
        return fail("depth above 1 for a texture that is not 3D");
    const bool arrayType = d.textureType == MTLTextureType2DArray || d.textureType == MTLTextureTypeCubeArray || d.textureType == MTLTextureType1DArray;
    if (!arrayType && d.arrayLength != 1)
        return fail("array length above 1 for a texture that is not an array");
    if ((d.textureType == MTLTextureTypeCube || d.textureType == MTLTextureTypeCubeArray) && d.width != d.height)
        return fail("a cube texture is square");
    if (d.storageMode == MTLStorageModeMemoryless && (d.usage & MTLTextureUsageRenderTarget) == 0)
        return fail("a memoryless texture is a render target");
    return true;
}

// Makes one empty image per slice and level, and LevelBytes fills each in when it is first asked
// for. The outer list is not resized afterwards, so image pointers stay valid as long as the
// storage lives. Memoryless textures keep the list empty, which other methods use as the sign that
// there are no bytes.
MTLTexture::MTLTexture(const MTLTextureDescriptor& descriptor)
    : MTLResource(descriptor.storageMode, descriptor.cpuCacheMode), m_Descriptor(descriptor), m_Storage(std::make_shared<Storage>()), m_StorageLevels(descriptor.mipmapLevelCount)
{
    if (m_Descriptor.storageMode != MTLStorageModeMemoryless)
        m_Storage->images.resize(size_t(SliceCount()) * m_StorageLevels);
}

uint32_t MTLTexture::SliceCount() const
{
    const bool cube = m_Descriptor.textureType == MTLTextureTypeCube || m_Descriptor.textureType == MTLTextureTypeCubeArray;
    return m_Descriptor.arrayLength * (cube ? 6u : 1u);
}

MTLSize MTLTexture::LevelSize(uint32_t level) const
{
    // Views see the levels of the texture they view, so sizes follow the first level.
    const uint32_t shift = level;
    // The clamp keeps the short side alive: level 3 of a 64x4 texture is 8x1, since 4 >> 3 is 0.
    // For a view, the descriptor already holds the size of its own first level.
    return MTLSize{std::max(1u, m_Descriptor.width >> shift), std::max(1u, m_Descriptor.height >> shift), std::max(1u, m_Descriptor.depth >> shift)};
}

// Rounds up to whole blocks, then applies the format's minimum. A level 10 pixels wide in a 4x4
// format of 8 bytes has 3 blocks, 24 bytes.
uint32_t MTLTexture::LevelRowBytes(uint32_t level) const
{
    MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    uint32_t blocks = (LevelSize(level).width + layout.blockWidth - 1) / layout.blockWidth;
    return std::max(blocks, layout.minimumBlocks) * layout.blockBytes;
}

uint32_t MTLTexture::LevelRows(uint32_t level) const
{
    MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    uint32_t rows = (LevelSize(level).height + layout.blockHeight - 1) / layout.blockHeight;
    return std::max(rows, layout.minimumBlocks);
}

size_t MTLTexture::LevelByteCount(uint32_t level) const
{
    // Widening before the multiplication matters: a 16384x16384 level at 16 bytes per pixel is
    // 4294967296 bytes, one more than 32 bits can hold.
    return size_t(LevelRowBytes(level)) * LevelRows(level) * LevelSize(level).depth;
}

uint8_t* MTLTexture::LevelBytes(uint32_t level, uint32_t slice)
{
    return const_cast<uint8_t*>(static_cast<const MTLTexture*>(this)->LevelBytes(level, slice));
}

const uint8_t* MTLTexture::LevelBytes(uint32_t level, uint32_t slice) const
{
    // Level and slice count from this texture's own start, so a view cannot reach past its range
    // even though the storage is larger.
    if (m_Storage->images.empty() || level >= m_Descriptor.mipmapLevelCount || slice >= SliceCount())
        return nullptr;
    // Keeps two threads, perhaps using different views, from allocating the same image at once. It
    // covers the allocation only, not what callers do through the returned pointer.
    std::lock_guard<std::mutex> lock(m_Storage->mutex);
    // The bases turn a view's numbers into those of the shared storage. With 4 stored levels, a
    // slice base of 2 and a level base of 1, level 1 of slice 0 is image 2 * 4 + 1 + 1 = 10.
    std::vector<uint8_t>& image = m_Storage->images[size_t(m_SliceBase + slice) * m_StorageLevels + m_LevelBase + level];
    if (image.empty())
        image.resize(LevelByteCount(level), 0);
    return image.data();
}

bool MTLTexture::CheckRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const char* operation) const
{
    auto fail = [operation](const char* text) {
        MetalReportValidationError(std::string(operation) + ": " + text);
        return false;
    };
    if (level >= m_Descriptor.mipmapLevelCount)
        return fail("mip level out of range");
    if (slice >= SliceCount())
        return fail("slice out of range");
    const MTLSize size = LevelSize(level);
    const MTLRegion& r = region;
    if (r.size.width == 0 || r.size.height == 0 || r.size.depth == 0)
        return fail("empty region");
    // Adds in 64 bits, because an origin of 4294967295 plus a width of 2 would wrap to 1 in 32
    // bits and pass.
    if (uint64_t(r.origin.x) + r.size.width > size.width || uint64_t(r.origin.y) + r.size.height > size.height || uint64_t(r.origin.z) + r.size.depth > size.depth)
        return fail("region outside the level");
    MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    // The origin must sit on a block bound, but the size may be uneven where the region ends at
    // the level's edge. In a level 10 wide with blocks of 4, origin 8 with width 2 is accepted and
    // origin 4 with width 2 is not. The sums cannot wrap, since the bounds check came first.
    const bool alignedX = r.origin.x % layout.blockWidth == 0 && (r.size.width % layout.blockWidth == 0 || r.origin.x + r.size.width == size.width);
    const bool alignedY = r.origin.y % layout.blockHeight == 0 && (r.size.height % layout.blockHeight == 0 || r.origin.y + r.size.height == size.height);
    if (!alignedX || !alignedY)
        return fail("region not on block bounds");
    return true;
}

namespace
{
bool IsPVRTC(MTLPixelFormat format)
{
    // Relies on the PVRTC values forming one unbroken range in the enum, from the first name to
    // the last.
    return format >= MTLPixelFormatPVRTC_RGB_2BPP && format <= MTLPixelFormatPVRTC_RGBA_4BPP_sRGB;
}

struct RegionBlocks
{
    uint32_t x, y, columns, rows;
};

// Converts a region from pixels to blocks, rounding its size up. It expects a region that
// CheckRegion accepted, since an origin off a block bound would be rounded down without notice.
RegionBlocks BlocksOf(const MTLTexture& texture, const MTLRegion& region, uint32_t level)
{
    MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(texture.pixelFormat());
    RegionBlocks blocks;
    blocks.x = region.origin.x / layout.blockWidth;
    blocks.y = region.origin.y / layout.blockHeight;
    blocks.columns = (region.size.width + layout.blockWidth - 1) / layout.blockWidth;
    blocks.rows = (region.size.height + layout.blockHeight - 1) / layout.blockHeight;
    // A region that covers a whole PVRTC level covers its padding blocks too.
    if (region.origin.x == 0 && region.size.width == texture.LevelSize(level).width)
        blocks.columns = texture.LevelRowBytes(level) / layout.blockBytes;
    if (region.origin.y == 0 && region.size.height == texture.LevelSize(level).height)
        blocks.rows = texture.LevelRows(level);
    return blocks;
}
}

// Decides whether CopyRegion may run, so both copy directions must call it first. CheckRegion
// reports its own errors, which is why its failure is passed on without a second report.
bool MTLTexture::CheckCpuCopy(const MTLRegion& region, uint32_t level, uint32_t slice, uint32_t bytesPerRow, uint32_t bytesPerImage, const void* bytes, const char* operation) const
{
    auto fail = [operation](const char* text) {
        MetalReportValidationError(std::string(operation) + ": " + text);
        return false;
    };
    if (bytes == nullptr)
        return fail("no bytes");
    if (m_FramebufferOnly)
        return fail("framebuffer-only texture");
    if (m_Descriptor.storageMode == MTLStorageModePrivate || m_Descriptor.storageMode == MTLStorageModeMemoryless)
        return fail("the CPU cannot reach a private or memoryless texture");
    if (m_Descriptor.sampleCount > 1)
        return fail("the CPU cannot reach a multisample texture");
    if (!CheckRegion(region, level, slice, operation))
        return false;
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    const RegionBlocks blocks = BlocksOf(*this, region, level);
    // Has to return before the pitch checks below, because the zero pitches required here would
    // fail them.
    if (IsPVRTC(m_Descriptor.pixelFormat))
    {
        if (bytesPerRow != 0 || bytesPerImage != 0)
            return fail("PVRTC data takes bytes per row and per image of 0");
        if (!(region.origin.x == 0 && region.origin.y == 0 && region.size.width == LevelSize(level).width && region.size.height == LevelSize(level).height))
            return fail("PVRTC data is copied a whole level at a time");
        return true;
    }
    if (bytesPerRow < blocks.columns * layout.blockBytes)
        return fail("bytes per row below the region's row");
    // The image pitch matters only from the second depth image on, so a flat region may pass 0.
    if (region.size.depth > 1 && bytesPerImage < uint64_t(bytesPerRow) * blocks.rows)
        return fail("bytes per image below the region's image");
    return true;
}

void MTLTexture::CopyRegion(const MTLRegion& region, uint32_t level, uint32_t slice, uint8_t* cpu, uint32_t bytesPerRow, uint32_t bytesPerImage, bool toTexture) const
{
    const MTLPixelFormatLayout layout = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    const RegionBlocks blocks = BlocksOf(*this, region, level);
    const uint32_t rowBytes = blocks.columns * layout.blockBytes;
    // Of the copies that pass CheckCpuCopy, only PVRTC ones arrive with a row pitch of 0, and they
    // are read as tightly packed. An image pitch of 0 also comes from flat regions, where z stays
    // 0 and the value has no effect.
    if (bytesPerRow == 0)
        bytesPerRow = rowBytes;
    if (bytesPerImage == 0)
        bytesPerImage = bytesPerRow * blocks.rows;
    // Not null here, because CheckCpuCopy has already refused memoryless textures and levels or
    // slices out of range.
    uint8_t* image = const_cast<uint8_t*>(LevelBytes(level, slice));
    const size_t levelRowBytes = LevelRowBytes(level);
    const size_t levelImageBytes = levelRowBytes * LevelRows(level);
    for (uint32_t z = 0; z < region.size.depth; ++z)
    {
        for (uint32_t row = 0; row < blocks.rows; ++row)
        {
            // Each side steps by its own pitch. In a 16x16 level of 4x4 blocks with 8 bytes each,
            // a row is 32 bytes, so a region at (8, 4) starts at block (2, 1), byte 1 * 32 + 2 * 8
            // = 48.
            uint8_t* texel = image + size_t(region.origin.z + z) * levelImageBytes + size_t(blocks.y + row) * levelRowBytes + size_t(blocks.x) * layout.blockBytes;
            uint8_t* data = cpu + size_t(z) * bytesPerImage + size_t(row) * bytesPerRow;
            if (toTexture)
                std::memcpy(texel, data, rowBytes);
            else
                std::memcpy(data, texel, rowBytes);
        }
    }
}

void MTLTexture::replaceRegion(const MTLRegion& region, uint32_t level, uint32_t slice, const void* bytes, uint32_t bytesPerRow, uint32_t bytesPerImage)
{
    if (!CheckCpuCopy(region, level, slice, bytesPerRow, bytesPerImage, bytes, "replaceRegion"))
        return;
    // The cast away from const is sound because CopyRegion only reads the CPU side when toTexture
    // is true.
    CopyRegion(region, level, slice, static_cast<uint8_t*>(const_cast<void*>(bytes)), bytesPerRow, bytesPerImage, true);
}

void MTLTexture::replaceRegion(const MTLRegion& region, uint32_t level, const void* bytes, uint32_t bytesPerRow)
{
    // Slice 0 with an image pitch of 0, so outside PVRTC a region with depth above 1 is refused.
    // The short getBytes does the same.
    replaceRegion(region, level, 0, bytes, bytesPerRow, 0);
}

void MTLTexture::getBytes(void* bytes, uint32_t bytesPerRow, uint32_t bytesPerImage, const MTLRegion& region, uint32_t level, uint32_t slice) const
{
    if (!CheckCpuCopy(region, level, slice, bytesPerRow, bytesPerImage, bytes, "getBytes"))
        return;
    CopyRegion(region, level, slice, static_cast<uint8_t*>(bytes), bytesPerRow, bytesPerImage, false);
}

void MTLTexture::getBytes(void* bytes, uint32_t bytesPerRow, const MTLRegion& region, uint32_t level) const
{
    getBytes(bytes, bytesPerRow, 0, region, level, 0);
}

namespace
{
// A listed sRGB format and its linear form give the same result, so comparing two results tells
// whether the formats differ in more than the encoding.
MTLPixelFormat LinearTwin(MTLPixelFormat format)
{
    switch (format)
    {
    case MTLPixelFormatR8Unorm_sRGB: return MTLPixelFormatR8Unorm;
    case MTLPixelFormatRG8Unorm_sRGB: return MTLPixelFormatRG8Unorm;
    case MTLPixelFormatRGBA8Unorm_sRGB: return MTLPixelFormatRGBA8Unorm;
    case MTLPixelFormatBGRA8Unorm_sRGB: return MTLPixelFormatBGRA8Unorm;
    case MTLPixelFormatBGRA10_XR_sRGB: return MTLPixelFormatBGRA10_XR;
    case MTLPixelFormatBGR10_XR_sRGB: return MTLPixelFormatBGR10_XR;
    default: return format;
    }
}
}

std::shared_ptr<MTLTexture> MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format)
{
    // Passes the slice count, not the array length: a single cube goes in as 6 slices and is
    // divided back to an array length of 1.
    return newTextureViewWithPixelFormat(format, m_Descriptor.textureType, MTLRange{0, m_Descriptor.mipmapLevelCount}, MTLRange{0, SliceCount()});
}

std::shared_ptr<MTLTexture> MTLTexture::newTextureViewWithPixelFormat(MTLPixelFormat format, MTLTextureType type, MTLRange levels, MTLRange slices)
{
    const MTLPixelFormatLayout mine = MTLGetPixelFormatLayout(m_Descriptor.pixelFormat);
    const MTLPixelFormatLayout theirs = MTLGetPixelFormatLayout(format);
    // Both formats address the same bytes, so their blocks must match in size and shape. A 4-byte
    // RGBA8 texture can be viewed as R32Float, but not as the 8-byte RGBA16Float.
    if (theirs.blockBytes != mine.blockBytes || theirs.blockWidth != mine.blockWidth || theirs.blockHeight != mine.blockHeight)
    {
        MetalReportValidationError("newTextureViewWithPixelFormat: formats of different sizes");
        return nullptr;
    }
    if (LinearTwin(format) != LinearTwin(m_Descriptor.pixelFormat) && (m_Descriptor.usage & MTLTextureUsagePixelFormatView) == 0)
    {
        MetalReportValidationError("newTextureViewWithPixelFormat: the texture does not allow pixel format views");
        return nullptr;
    }
    if (levels.length == 0 || uint64_t(levels.location) + levels.length > m_Descriptor.mipmapLevelCount || slices.length == 0 || uint64_t(slices.location) + slices.length > SliceCount())
    {
        MetalReportValidationError("newTextureViewWithPixelFormat: levels or slices out of range");
        return nullptr;
    }
    if (m_Storage->images.empty())
    {
        MetalReportValidationError("newTextureViewWithPixelFormat: a memoryless texture has no views");
        return nullptr;
    }
    MTLTextureDescriptor view = m_Descriptor;
    view.pixelFormat = format;
    view.textureType = type;
    // The view's size is that of its first level: a 64x32 texture viewed from level 2 becomes
    // 16x8, and the view then counts its levels from 0.
    view.width = LevelSize(levels.location).width;
    view.height = LevelSize(levels.location).height;
    view.depth = LevelSize(levels.location).depth;
    view.mipmapLevelCount = levels.length;
    const bool cube = type == MTLTextureTypeCube || type == MTLTextureTypeCubeArray;
    // Must come before the division below, which would silently drop the odd slices: 8 slices
    // would become one cube.
    if (cube && slices.length % 6 != 0)
    {
        MetalReportValidationError("newTextureViewWithPixelFormat: a cube view takes whole groups of six slices");
        return nullptr;
    }
    view.arrayLength = cube ? slices.length / 6 : slices.length;
    std::string reason;
    // Applies the rules for new textures to the view, which catches a plain 2D view over two
    // slices or a cube view of a texture that is not square.
    if (!MTLCheckTextureDescriptor(view, &reason))
    {
        MetalReportValidationError("newTextureViewWithPixelFormat: " + reason);
        return nullptr;
    }
    std::shared_ptr<MTLTexture> result = std::make_shared<MTLTexture>(view);
    // Replaces the storage the constructor just made with the shared one. The level count must
    // come along, since it is the step between slices in the image list and may be larger than the
    // view's own.
    result->m_Storage = m_Storage;
    result->m_StorageLevels = m_StorageLevels;
    // Bases add up, so a view of a view works: starting at level 1 of a view that starts at level
    // 2 reaches stored level 3.
    result->m_LevelBase = m_LevelBase + levels.location;
    result->m_SliceBase = m_SliceBase + slices.location;
    // Names the texture the view was made from, which may itself be a view, and keeps it alive.
    // This texture must be owned by a shared_ptr, or shared_from_this throws.
    result->m_Parent = shared_from_this();
    return result;
}
