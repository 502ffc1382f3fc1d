/*
 * Keeps the Metal textures and samplers behind engine texture ids and binds them to encoders.
 * Uploads and registrations fill pooled records that the native resource table finds by id;
 * SetTexture copies a record's texture and sampler into per-stage slots, and the Apply methods
 * later send the touched slot ranges to an encoder. Textures handed out by pointer also live in a
 * map shared by the whole process, and an upload of the same shape queues a copy into the
 * handed-out texture until FlushPendingCopies runs.
 */
#include "Runtime/GfxDevice/metal/MetalTextureState.h"

#include <algorithm>
#include <vector>

#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/metal/MetalCaps.h"
#include "Runtime/GfxDevice/metal/MetalCommandState.h"
#include "Runtime/GfxDevice/metal/MetalPixelFormats.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The handed-out textures, by id. Values are heap holders of a strong reference; an
// erased holder may still be read by a lookup, so it is freed at the end of the next frame.
struct NativeTextureHolder
{
    MTLTextureRef texture;
};
typedef GfxDoubleCache<TextureID, NativeTextureHolder> NativeTextureMap;

struct NativeTextureMapState
{
    NativeTextureMap map;
    std::vector<NativeTextureHolder*> retired;
    ~NativeTextureMapState() { Clear(); }
    // Frees holders at once instead of at a frame's end, so no lookup may still be reading one
    // when this runs.
    void Clear()
    {
        map.ClearAndFreeValues([](NativeTextureHolder* holder) { delete holder; });
        for (NativeTextureHolder* holder : retired)
            delete holder;
        retired.clear();
    }
};

NativeTextureMapState& NativeTextures()
{
    static NativeTextureMapState state;
    return state;
}

// Owns one retired holder until its callback runs. It deletes itself in Invoke, so it must be made
// with new, be invoked once and not be touched afterwards.
class HolderDeletor : public EndOfFrameCallback
{
public:
    explicit HolderDeletor(NativeTextureHolder* holder) : m_Holder(holder) {}
    void Invoke() override
    {
        delete m_Holder;
        delete this;
    }

private:
    NativeTextureHolder* m_Holder;
};

// Takes ownership of a holder already erased from the map; null is accepted, so callers can pass
// on the result of an erase unchecked.
void RetireHolder(NativeTextureHolder* holder)
{
    if (holder == nullptr)
        return;
    GfxDeviceServices& services = GetGfxDeviceServices();
    // Without a callback service the holder waits in the retired list until the map state is
    // cleared.
    if (services.registerEndOfFrameCallback != nullptr)
        services.registerEndOfFrameCallback(new HolderDeletor(holder), true);
    else
        NativeTextures().retired.push_back(holder);
}

uint32_t SliceCountOf(const MTLTexture& texture)
{
    return texture.SliceCount();
}

// Rounds down: 4 gives 2, 6 also gives 2, and 1 gives 0.
int Log2(int value)
{
    int result = 0;
    while ((1 << (result + 1)) <= value)
        ++result;
    return result;
}

bool IsPVRTCFormat(TextureFormat format)
{
    return format >= 30 && format <= 33;
}

MTLTextureType TextureTypeForDimension(TextureDimension dimension)
{
    switch (dimension)
    {
    case kTexDim3D: return MTLTextureType3D;
    case kTexDimCUBE: return MTLTextureTypeCube;
    case kTexDim2DArray: return MTLTextureType2DArray;
    case kTexDimCubeArray: return MTLTextureTypeCubeArray;
    default: return MTLTextureType2D;
    }
}
}

// Returns the texture that was handed out for the id, which after a later upload can differ from
// the one in the id's record. Null when the id has no entry.
MTLTextureRef FindMetalNativeTexture(TextureID id)
{
    NativeTextureHolder* holder = NativeTextures().map.Find(id);
    return holder != nullptr ? holder->texture : nullptr;
}

size_t GetMetalNativeTextureCount()
{
    return NativeTextures().map.GetSize();
}

void ResetMetalNativeTextureMap()
{
    NativeTextures().Clear();
}

MetalTextureRecordPool::~MetalTextureRecordPool()
{
    for (Block* block : m_Blocks)
        delete block;
}

// Chains the free list through indexes, each slot pointing at the next. The last slot's link lies
// past the end, but it is never followed because Allocate looks at freeCount first. Indexes are
// cut to a byte, so kRecordsPerBlock can't exceed 256.
MetalTextureRecordPool::Block* MetalTextureRecordPool::NewBlock()
{
    Block* block = new Block();
    for (int i = 0; i < kRecordsPerBlock; ++i)
        block->nextFree[i] = uint8_t(i + 1);
    m_Blocks.push_back(block);
    return block;
}

// Tries the block used last, then any block with room, then a new one. Blocks are separate heap
// objects that stay until the pool is destroyed, so a record's address holds while m_Blocks grows;
// the resource table relies on this, as it stores the raw pointers.
MetalTextureRecord* MetalTextureRecordPool::Allocate()
{
    Block* block = m_Current != nullptr && m_Current->freeCount != 0 ? m_Current : nullptr;
    for (size_t i = 0; block == nullptr && i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i]->freeCount != 0)
            block = m_Blocks[i];
    }
    if (block == nullptr)
        block = NewBlock();
    m_Current = block;
    const uint8_t index = block->firstFree;
    block->firstFree = block->nextFree[index];
    --block->freeCount;
    // A reused slot starts from default values, whatever its previous user left.
    block->records[index] = MetalTextureRecord();
    return &block->records[index];
}

// Finds the owning block by address range and puts the slot at the head of its free list, so it is
// the next one taken from that block.
void MetalTextureRecordPool::Free(MetalTextureRecord* record)
{
    if (record == nullptr)
        return;
    for (Block* block : m_Blocks)
    {
        if (record < block->records || record >= block->records + kRecordsPerBlock)
            continue;
        const uint8_t index = uint8_t(record - block->records);
        *record = MetalTextureRecord();
        block->nextFree[index] = block->firstFree;
        block->firstFree = index;
        ++block->freeCount;
        return;
    }
    Assert(false && "the record is not from this pool");
}

// Widens two spans that use -1 or below as empty. The recent span covers changes since the last
// ClearRecent, the other all slots touched since ResetStages. Adding 5 and then 2 gives 2 to 5,
// with the untouched 3 and 4 included.
void MetalTextureState::Range::Add(int slot)
{
    if (recentLowest < 0)
        recentLowest = recentHighest = slot;
    else
        recentLowest = std::min(recentLowest, slot), recentHighest = std::max(recentHighest, slot);
    if (allLowest < 0)
        allLowest = allHighest = slot;
    else
        allLowest = std::min(allLowest, slot), allHighest = std::max(allHighest, slot);
}

MetalTextureState::MetalTextureState(MTLDevice& device, const MetalCaps& caps) : m_Device(device), m_Caps(caps)
{
    m_PendingCopies.reserve(4);
}

MetalTextureState::~MetalTextureState()
{
    ResetStages(0, 2);
    m_PendingCopies.clear();
    ClearSamplerCache();
}

// The cast relies on the table holding a MetalTextureRecord under each texture id, which is what
// NewRecord stores.
MetalTextureRecord* MetalTextureState::GetRecord(TextureID id) const
{
    if (!id.IsValid())
        return nullptr;
    return static_cast<MetalTextureRecord*>(GetNativeResource(id.m_ID));
}

// Expects an id without a record: an existing one would be overwritten in the table and its slot
// stay taken in the pool. Returns null for an id beyond the table.
MetalTextureRecord* MetalTextureState::NewRecord(TextureID id, const MTLTextureRef& texture)
{
    if (id.m_ID > kMaxResourceID)
    {
        UpdateNativeResource(id.m_ID, nullptr);  // the table's message
        return nullptr;
    }
    MetalTextureRecord* record = m_Pool.Allocate();
    record->texture = texture;
    UpdateNativeResource(id.m_ID, record);
    return record;
}

// Ends the map's hold on the texture but leaves the record's handedOut flag alone; the caller
// clears it or frees the record.
void MetalTextureState::ForgetHandedOut(TextureID id)
{
    RetireHolder(NativeTextures().map.Erase(id));
}

// Builds a new texture on each call and swaps it into the record, creating the record if needed,
// then fills it slice by slice, level by level. Sizes that aren't positive are ignored. Null data
// makes the texture without filling it.
void MetalTextureState::UploadTexture(TextureID id, TextureDimension dimension, TextureFormat format, const uint8_t* data, size_t dataSize, size_t sliceStride,
    int width, int height, int depthOrCount, int mipCount, bool sRGB)
{
    if (width <= 0 || height <= 0 || depthOrCount <= 0)
        return;
    TextureFormat sourceFormat = format;
    TextureFormat wanted = format;
    if (IsCompressedTextureFormat(format) && NeedsCompressedFormatFallback(format, sRGB))
    {
        PrintCompressedFormatFallbackWarning(format);
        wanted = 4;
    }
    // Three formats can be in play: the caller's, the one wanted after the fallback, and the one
    // the pixel format lookup finally asks the bytes to be in. Conversion goes straight from the
    // first to the last.
    TextureFormat upload = wanted;
    const MTLPixelFormat pixelFormat = GetMetalPixelFormatForTextureFormat(wanted, sRGB, &upload);
    const bool cube = dimension == kTexDimCUBE || dimension == kTexDimCubeArray;
    const bool array = dimension == kTexDim2DArray || dimension == kTexDimCubeArray;

    // Levels below the format's smallest block size are not made.
    const int minimumSize = cube && (upload == 32 || upload == 33) ? 16 : GetTextureFormatBlockDimension(upload);
    // With a block size of 4, two levels are dropped: a 256x256 texture with 9 levels keeps 7,
    // ending at 4x4. At least one level is kept even when mipCount is no larger than the number
    // skipped.
    const int skipped = Log2(minimumSize);
    // Array elements are not a size: only 3D textures count their depth for the chain.
    const int chain = CalculateMipMapCount3D(width, height, dimension == kTexDim3D ? depthOrCount : 1);
    const int levels = std::min(chain, mipCount > skipped ? mipCount - skipped : 1);

    MTLTextureDescriptor descriptor;
    descriptor.textureType = TextureTypeForDimension(dimension);
    descriptor.width = uint32_t(width);
    descriptor.height = uint32_t(height);
    descriptor.depth = dimension == kTexDim3D ? uint32_t(depthOrCount) : 1;
    descriptor.arrayLength = array ? uint32_t(depthOrCount) : 1;
    descriptor.pixelFormat = pixelFormat;
    descriptor.mipmapLevelCount = uint32_t(levels);
    descriptor.usage = MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget | MTLTextureUsagePixelFormatView;
    MTLTextureRef texture = pixelFormat != MTLPixelFormatInvalid ? m_Device.newTextureWithDescriptor(descriptor) : nullptr;
    if (texture == nullptr)
    {
        // On failure the id loses its old texture too, so later binds get the default texture
        // instead of outdated contents.
        DeleteTexture(id);
        return;
    }

    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr)
    {
        if (NewRecord(id, texture) == nullptr)
            return;
    }
    else
    {
        // The holder of the pointer still has the old texture, so it must either receive the new
        // contents or be cut loose. This has to be settled before record->texture is replaced, as
        // the old shape is read from it.
        if (record->handedOut)
        {
            const MTLTexture& old = *record->texture;
            const bool sameShape = old.textureType() == texture->textureType() && old.mipmapLevelCount() == texture->mipmapLevelCount() &&
                                   SliceCountOf(old) == SliceCountOf(*texture) && old.width() == texture->width() && old.height() == texture->height() &&
                                   old.depth() == texture->depth();
            if (sameShape)
            {
                // Only queued here: FlushPendingCopies does the copy, by which time the levels
                // below have been filled.
                m_PendingCopies.push_back(PendingCopy{texture, id});
            }
            else
            {
                LogString("You are reformatting texture, after you got pointer to it (through GetNativeTexturePtr).\nThe texture will be updated by creating new Native "
                          "Texture, and texture returned to you before will never be updated.\n");
                ForgetHandedOut(id);
                // With the flag cleared, the next GetNativeTexturePointer call hands out the new
                // texture.
                record->handedOut = false;
            }
        }
        record->texture = texture;
    }
    if (data == nullptr)
        return;

    // The caller's bytes must cover every image that is read, before anything is copied.
    const bool converting = upload != sourceFormat;
    const uint32_t slices = texture->SliceCount();
    // Bytes of one slice with its whole mip chain, in the caller's format. An 8x8 image with 4
    // bytes per pixel and 4 levels takes 256 + 64 + 16 + 4 = 340.
    size_t perSlice = 0;
    for (int level = 0; level < levels; ++level)
    {
        const int w = std::max(1, width >> level), h = std::max(1, height >> level);
        const int d = dimension == kTexDim3D ? std::max(1, depthOrCount >> level) : 1;
        perSlice += size_t(CalculateImageSizeForFormat(w, h, sourceFormat)) * size_t(d);
    }
    // A stride of 0 means the slices are packed back to back.
    if (sliceStride == 0)
        sliceStride = perSlice;
    // The last slice needs no padding after it: two slices of 340 bytes at a stride of 400 need
    // 740 bytes, not 800.
    if (uint64_t(slices - 1) * sliceStride + perSlice > dataSize)
    {
        ErrorString(FormatString("Metal: texture data of %zu bytes is too small for its %u images (%zu bytes each)", dataSize, slices, perSlice).c_str());
        return;
    }

    std::vector<uint8_t> converted;
    // Sized for one image of level 0, the largest, and reused for each smaller level and depth
    // layer.
    if (converting)
        converted.resize(size_t(CalculateImageSizeForFormat(width, height, upload)) + GetImageBufferTailBytes());
    for (uint32_t slice = 0; slice < slices; ++slice)
    {
        // Each slice starts from the stride, not from where the previous one ended, so padding
        // between slices is skipped.
        const uint8_t* source = data + slice * sliceStride;
        for (int level = 0; level < levels; ++level)
        {
            const int w = std::max(1, width >> level), h = std::max(1, height >> level);
            const int d = dimension == kTexDim3D ? std::max(1, depthOrCount >> level) : 1;
            // Metal wants a row pitch of 0 for PVRTC data. For other formats, the size of an image
            // one pixel high serves as the pitch.
            const uint32_t rowPitch = IsPVRTCFormat(upload) ? 0 : uint32_t(CalculateImageSizeForFormat(w, 1, upload));
            const uint32_t imagePitch = IsPVRTCFormat(upload) ? 0 : uint32_t(CalculateImageSizeForFormat(w, h, upload));
            const size_t sourceImage = size_t(CalculateImageSizeForFormat(w, h, sourceFormat));
            for (int z = 0; z < d; ++z)
            {
                const uint8_t* bytes = source;
                if (converting)
                {
                    if (IsCompressedTextureFormat(sourceFormat))
                        DecompressNativeTextureFormat(sourceFormat, upload, w, h, source, w, h, converted.data());
                    else
                        BlitImage(ImageReference(w, h, GetBytesForTextureFormatRow(w, upload), upload, converted.data()),
                            ImageReference(w, h, GetBytesForTextureFormatRow(w, sourceFormat), sourceFormat, const_cast<uint8_t*>(source)), kImageBlitCopy);
                    bytes = converted.data();
                }
                // Depth layers go in one at a time through the region's z origin, because the
                // conversion buffer holds a single layer.
                texture->replaceRegion(MTLRegionMake3D(0, 0, uint32_t(z), uint32_t(w), uint32_t(h), 1), uint32_t(level), slice, bytes, rowPitch, imagePitch);
                // Steps by the source format's size even when converting, since this pointer walks
                // the caller's bytes.
                source += sourceImage;
            }
        }
    }
}

// Writes into level 0 of the first slice of the existing texture. Nothing is converted: format
// only sets the row pitch, so the bytes must already be laid out as the texture's pixel format and
// rows must be tightly packed.
void MetalTextureState::UpdateTextureRegion(TextureID id, const uint8_t* data, int x, int y, int width, int height, TextureFormat format)
{
    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr || record->texture == nullptr || data == nullptr || x < 0 || y < 0 || width <= 0 || height <= 0)
        return;
    // The texture checks the rectangle against its first level before copying.
    record->texture->replaceRegion(MTLRegionMake2D(uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)), 0, data,
        uint32_t(GetBytesForTextureFormatRow(width, format)));
}

void MetalTextureState::DeleteTexture(TextureID id)
{
    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr)
        return;
    // Must come before the record is freed, since Free resets the flag. A copy still queued for
    // this id is dropped by FlushPendingCopies, which finds no record.
    if (record->handedOut)
        ForgetHandedOut(id);
    m_Pool.Free(record);
    UpdateNativeResource(id.m_ID, nullptr);
}

// Puts a texture made elsewhere under an id. An existing record keeps its sampler settings.
void MetalTextureState::RegisterTexture(TextureID id, const MTLTextureRef& texture)
{
    if (MetalTextureRecord* record = GetRecord(id))
    {
        record->texture = texture;
        // MetalTextureCopyPair prefers the secondary texture, so one left over from before would
        // be copied in place of the new texture.
        record->secondary.reset();
        return;
    }
    NewRecord(id, texture);
}

void MetalTextureState::SetSecondaryTexture(TextureID id, const MTLTextureRef& texture)
{
    if (MetalTextureRecord* record = GetRecord(id))
        record->secondary = texture;
}

// Changes the record only; slots already bound keep their sampler until SetTexture is called again
// for the id.
void MetalTextureState::SetSamplerParams(TextureID id, const GfxTextureSamplerSettings& settings)
{
    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr)
        return;
    MetalSamplerDescription& sampler = record->sampler;
    sampler.filterMode = uint8_t(std::clamp(settings.filterMode, 0, 2));
    sampler.wrapU = uint8_t(std::clamp(settings.wrapU, 0, 3));
    sampler.wrapV = uint8_t(std::clamp(settings.wrapV, 0, 3));
    sampler.wrapW = uint8_t(std::clamp(settings.wrapW, 0, 3));
    // Levels of 1 and below all become 0, which GetSamplerState reads as no anisotropy, so they
    // share one cache key. Larger ones are held to a byte here and to 16 when the sampler is made.
    sampler.anisotropy = uint8_t(settings.anisoLevel <= 1 ? 0 : std::min(settings.anisoLevel, 255));
    // Replaces bit 0 and keeps the other flag bits.
    sampler.flags = uint8_t((sampler.flags & ~1u) | (settings.hasMipMaps ? 1u : 0u));
}

// Repeated calls give the same texture even after uploads of the same shape have replaced the
// record's own, because the answer then comes from the map. The first call marks the record, which
// is what makes UploadTexture queue copies.
MTLTextureRef MetalTextureState::GetNativeTexturePointer(TextureID id)
{
    MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr)
        return nullptr;
    if (record->handedOut)
        return FindMetalNativeTexture(id);
    record->handedOut = true;
    NativeTextureHolder* holder = new NativeTextureHolder{record->texture};
    NativeTextures().map.Insert(id, holder);
    if (NativeTextures().map.Find(id) != holder)
        delete holder;  // an entry of the id was there already
    return record->texture;
}

// Brings handed-out textures up to date with a blit of each slice and level. The queue is emptied
// in any case, so a copy that can't be made now is not tried again.
void MetalTextureState::FlushPendingCopies(MetalCommandState& commands)
{
    if (m_PendingCopies.empty())
        return;
    std::shared_ptr<MTLBlitCommandEncoder> blit = commands.GetBlitEncoder();
    for (const PendingCopy& copy : m_PendingCopies)
    {
        MetalTextureRecord* record = GetRecord(copy.id);
        MTLTextureRef handedOut = FindMetalNativeTexture(copy.id);
        // Only the newest upload counts. If A and then B were uploaded to one id, A is no longer
        // the record's texture and its copy is skipped. The id may also have been deleted or
        // reformatted since.
        if (blit == nullptr || record == nullptr || record->texture != copy.texture || handedOut == nullptr)
            continue;
        const MTLTexture& source = *copy.texture;
        for (uint32_t slice = 0; slice < source.SliceCount(); ++slice)
        {
            for (uint32_t level = 0; level < source.mipmapLevelCount(); ++level)
            {
                const MTLSize size = source.LevelSize(level);
                blit->copyFromTexture(copy.texture, slice, level, MTLOrigin{}, size, handedOut, slice, level, MTLOrigin{});
            }
        }
    }
    if (blit != nullptr)
        blit->endEncoding();
    m_PendingCopies.clear();
}

// Made on first use: a 4x4 texture of zero bytes, 4 bytes per pixel and so 16 per row, with
// nearest filtering and clamped edges.
const MetalTextureRecord& MetalTextureState::GetDefaultTextureRecord()
{
    if (m_DefaultRecord.texture == nullptr)
    {
        MTLTextureDescriptor descriptor;
        descriptor.pixelFormat = MTLPixelFormatRGBA8Unorm;
        descriptor.width = descriptor.height = 4;
        m_DefaultRecord.texture = m_Device.newTextureWithDescriptor(descriptor);
        const uint8_t transparent[64] = {};
        if (m_DefaultRecord.texture != nullptr)
            m_DefaultRecord.texture->replaceRegion(MTLRegionMake2D(0, 0, 4, 4), 0, transparent, 16);
        m_DefaultRecord.sampler = MetalSamplerDescription{0, 1, 1, 1, 0, 0};
    }
    return m_DefaultRecord;
}

// Records a binding for ApplyStage to send later. False is returned only for an invalid id; a
// valid id without a record gets the default texture, and an out-of-range stage or slot is ignored
// but still returns true.
bool MetalTextureState::SetTexture(int stage, int textureSlot, int samplerSlot, int mipLevel, TextureID id)
{
    const MetalTextureRecord* record = GetRecord(id);
    if (record == nullptr)
    {
        if (!id.IsValid())
            return false;
        record = &GetDefaultTextureRecord();
    }
    if (stage < 0 || stage > 2)
        return true;
    if (textureSlot >= 0 && textureSlot < kTextureSlots)
    {
        MTLTextureRef texture = record->texture;
        // A shader-writable texture with a chosen level is bound through a view of that single
        // level, so the shader sees it as level 0. If no view can be made, the whole texture is
        // bound.
        if (mipLevel >= 0 && texture != nullptr && (texture->usage() & MTLTextureUsageShaderWrite) != 0 && m_Caps.hasTypedTextureViews)
        {
            MTLTextureRef view = texture->newTextureViewWithPixelFormat(texture->pixelFormat(), texture->textureType(), MTLRange{uint32_t(mipLevel), 1},
                MTLRange{0, texture->SliceCount()});
            if (view != nullptr)
                texture = view;
        }
        // Binding the same texture again leaves the range alone, so it causes no new work for the
        // encoder.
        if (m_Textures[stage][textureSlot] != texture)
        {
            m_Textures[stage][textureSlot] = texture;
            m_TextureRanges[stage].Add(textureSlot);
        }
    }
    SetSampler(stage, samplerSlot, record->sampler);
    return true;
}

void MetalTextureState::SetSampler(int stage, int samplerSlot, const MetalSamplerDescription& description)
{
    if (stage < 0 || stage > 2 || samplerSlot < 0 || samplerSlot >= kSamplerSlots)
        return;
    // The null check matters after a reset: the key is then the default description, and a request
    // for just that would otherwise match it and leave the slot without a sampler.
    if (!(m_SamplerKeys[stage][samplerSlot] == description) || m_BoundSamplers[stage][samplerSlot] == nullptr)
    {
        m_SamplerKeys[stage][samplerSlot] = description;
        m_BoundSamplers[stage][samplerSlot] = GetSamplerState(description);
        m_SamplerRanges[stage].Add(samplerSlot);
    }
}

// Unpacks two bits each for filter, U, V and W, from the lowest up. 0x56 gives filter 2 and wrap 1
// on all three axes; a filter of 3 is lowered to 2. Anisotropy and flags keep their defaults.
MetalSamplerDescription MetalSamplerDescriptionFromWord(uint32_t word)
{
    MetalSamplerDescription description;
    description.filterMode = uint8_t(std::min(word & 3u, 2u));
    description.wrapU = uint8_t((word >> 2) & 3u);
    description.wrapV = uint8_t((word >> 4) & 3u);
    description.wrapW = uint8_t((word >> 6) & 3u);
    return description;
}

// Sends a stage's touched slots to an encoder. The stage picks which recorded slots are read,
// while encoderKind picks the setter: 0 compute, 1 vertex, 2 fragment. With allTime every slot
// touched since the reset is sent, otherwise only recent changes.
void MetalTextureState::ApplyStage(int stage, int encoderKind, MTLRenderCommandEncoder* render, MTLComputeCommandEncoder* compute, bool allTime)
{
    if (stage < 0 || stage > 2)
        return;
    // Gives the first slot and the number of slots, 0 for an empty range. Slots 2 and 5 give 4
    // slots from 2, so 3 and 4 are sent too with whatever they hold, which may be null.
    auto span = [allTime](const Range& range, int& lowest) {
        lowest = allTime ? range.allLowest : range.recentLowest;
        const int highest = allTime ? range.allHighest : range.recentHighest;
        return lowest < 0 ? 0 : highest - lowest + 1;
    };
    int lowest = 0;
    const int textures = span(m_TextureRanges[stage], lowest);
    if (textures == 1)
    {
        if (encoderKind == 2 && render != nullptr)
            render->setFragmentTexture(m_Textures[stage][lowest], uint32_t(lowest));
        else if (encoderKind == 1 && render != nullptr)
            render->setVertexTexture(m_Textures[stage][lowest], uint32_t(lowest));
        else if (encoderKind == 0 && compute != nullptr)
            compute->setTexture(m_Textures[stage][lowest], uint32_t(lowest));
    }
    else if (textures > 1)
    {
        const MTLRange range{uint32_t(lowest), uint32_t(textures)};
        if (encoderKind == 2 && render != nullptr)
            render->setFragmentTextures(&m_Textures[stage][lowest], range);
        else if (encoderKind == 1 && render != nullptr)
            render->setVertexTextures(&m_Textures[stage][lowest], range);
        else if (encoderKind == 0 && compute != nullptr)
            compute->setTextures(&m_Textures[stage][lowest], range);
    }
    const int samplers = span(m_SamplerRanges[stage], lowest);
    // Some devices need samplers set singly, so a longer range can take this loop as well.
    if (samplers == 1 || (samplers > 1 && m_Caps.bindSamplersOneByOne))
    {
        for (int slot = lowest; slot < lowest + samplers; ++slot)
        {
            if (encoderKind == 2 && render != nullptr)
                render->setFragmentSamplerState(m_BoundSamplers[stage][slot], uint32_t(slot));
            else if (encoderKind == 1 && render != nullptr)
                render->setVertexSamplerState(m_BoundSamplers[stage][slot], uint32_t(slot));
            else if (encoderKind == 0 && compute != nullptr)
                compute->setSamplerState(m_BoundSamplers[stage][slot], uint32_t(slot));
        }
    }
    else if (samplers > 1)
    {
        const MTLRange range{uint32_t(lowest), uint32_t(samplers)};
        if (encoderKind == 2 && render != nullptr)
            render->setFragmentSamplerStates(&m_BoundSamplers[stage][lowest], range);
        else if (encoderKind == 1 && render != nullptr)
            render->setVertexSamplerStates(&m_BoundSamplers[stage][lowest], range);
        else if (encoderKind == 0 && compute != nullptr)
            compute->setSamplerStates(&m_BoundSamplers[stage][lowest], range);
    }
    // Recent changes are forgotten only when the stage went to its own kind of encoder. Sent
    // through another kind, they must stay for the encoder they were meant for.
    if (encoderKind == stage)
    {
        m_TextureRanges[stage].ClearRecent();
        m_SamplerRanges[stage].ClearRecent();
    }
}

// A new Metal encoder starts with nothing bound, so all touched slots are sent, not just the
// recent ones.
void MetalTextureState::ApplyRenderStages(MTLRenderCommandEncoder& encoder)
{
    ApplyStage(kMetalStageVertex, kMetalStageVertex, &encoder, nullptr, true);
    ApplyStage(kMetalStageFragment, kMetalStageFragment, &encoder, nullptr, true);
}

// The stage may be a render stage whose slots a compute encoder should see; its recent changes are
// then kept for the render encoder.
void MetalTextureState::ApplyComputeStage(MTLComputeCommandEncoder& encoder, int stage)
{
    ApplyStage(stage, kMetalStageCompute, nullptr, &encoder, true);
}

// Clears the slots of stages first to last, both included and held to 0 to 2. Emptying the ranges
// means nothing is sent to unset slots, so an encoder already in use keeps its bindings.
void MetalTextureState::ResetStages(int first, int last)
{
    for (int stage = std::max(first, 0); stage <= std::min(last, 2); ++stage)
    {
        for (MTLTextureRef& texture : m_Textures[stage])
            texture.reset();
        for (int slot = 0; slot < kSamplerSlots; ++slot)
        {
            m_BoundSamplers[stage][slot].reset();
            m_SamplerKeys[stage][slot] = MetalSamplerDescription();
        }
        m_TextureRanges[stage] = Range();
        m_SamplerRanges[stage] = Range();
    }
}

// One sampler per distinct description, made on first request and shared by all slots that use it.
MTLSamplerStateRef MetalTextureState::GetSamplerState(const MetalSamplerDescription& description)
{
    auto found = m_Samplers.find(description);
    if (found != m_Samplers.end())
        return found->second;
    MTLSamplerDescriptor descriptor;
    // Filter 0 is nearest throughout, 1 is linear within a level, and 2 also blends between
    // levels.
    descriptor.minFilter = descriptor.magFilter = description.filterMode == 0 ? MTLSamplerMinMagFilterNearest : MTLSamplerMinMagFilterLinear;
    descriptor.mipFilter = description.filterMode == 2 ? MTLSamplerMipFilterLinear : MTLSamplerMipFilterNearest;
    // Metal accepts at most 16, while the description can hold up to 255.
    if (description.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<uint32_t>(description.anisotropy, 16);
    auto address = [](uint8_t wrap) {
        return wrap == 0 ? MTLSamplerAddressModeRepeat : (wrap == 1 ? MTLSamplerAddressModeClampToEdge : MTLSamplerAddressModeMirrorRepeat);
    };
    descriptor.sAddressMode = address(description.wrapU);
    descriptor.tAddressMode = address(description.wrapV);
    descriptor.rAddressMode = address(description.wrapW);
    descriptor.label = FormatString("Sampler_flt%i_wrap%i%i%i", description.filterMode, description.wrapU, description.wrapV, description.wrapW).c_str();
    MTLSamplerStateRef sampler = m_Device.newSamplerStateWithDescriptor(descriptor);
    m_Samplers.emplace(description, sampler);
    return sampler;
}

// Resolves two ids to the textures a copy should use and to the slices and levels both have. An id
// out of range or without a record ends it early, before any texture is set.
MetalTextureCopyPair::MetalTextureCopyPair(const MetalTextureState& state, const MetalCaps& caps, TextureID sourceID, TextureID destinationID, bool forceView)
{
    const MetalTextureRecord* from = sourceID.m_ID <= kMaxResourceID ? state.GetRecord(sourceID) : nullptr;
    const MetalTextureRecord* to = destinationID.m_ID <= kMaxResourceID ? state.GetRecord(destinationID) : nullptr;
    if (from == nullptr || to == nullptr)
        return;
    source = from->secondary != nullptr ? from->secondary : from->texture;
    destination = to->secondary != nullptr ? to->secondary : to->texture;
    if (source == nullptr || destination == nullptr)
    {
        // Both are dropped when one is missing, so callers never see half a pair.
        source.reset();
        destination.reset();
        return;
    }
    sliceCount = std::min(source->SliceCount(), destination->SliceCount());
    levelCount = std::min(source->mipmapLevelCount(), destination->mipmapLevelCount());
    const bool differ = source->pixelFormat() != destination->pixelFormat();
    const bool renderable = IsMetalRenderColorFormat(destination->pixelFormat());
    // A differing format is bridged in one of two ways. A destination that can't be rendered to is
    // viewed in the source's format, so blocks can be copied as they are; a renderable one keeps
    // its own format and is marked as different. forceView asks for the view in either case.
    if ((differ && !renderable) || forceView)
    {
        // The typed view covers only the levels both textures share but all of the destination's
        // slices; without support for it, the form that takes just a pixel format is used.
        MTLTextureRef view = caps.hasTypedTextureViews
                                 ? destination->newTextureViewWithPixelFormat(source->pixelFormat(), destination->textureType(), MTLRange{0, levelCount},
                                       MTLRange{0, destination->SliceCount()})
                                 : destination->newTextureViewWithPixelFormat(source->pixelFormat());
        if (view != nullptr)
            destination = view;
    }
    else if (differ)
    {
        sameFormat = false;
    }
    blockSize = GetMetalPixelFormatBlockSize(source->pixelFormat());
}
