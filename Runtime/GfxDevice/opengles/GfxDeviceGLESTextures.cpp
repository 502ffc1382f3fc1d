// Textures and buffers of the OpenGL ES device: one record per texture id in the resource
// table with its GL texture made lazily, uploads, copies, names and native pointers, and
// BufferGLES creation, writes and deletion.

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/Word.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/PluginTextureUpdate.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{

// Bytes of one level of a plain or block-compressed format.
size_t LevelSize(GraphicsFormat format, int width, int height, int depth)
{
    const FormatDesc& desc = GetGraphicsFormatDesc(format);
    const int bw = std::max<int>(desc.blockWidth, 1), bh = std::max<int>(desc.blockHeight, 1);
    // Both block counts round up, because a partly covered block is still stored whole. With 4x4
    // blocks of 16 bytes, a 5x5 level takes (5 + 3) / 4 = 2 blocks each way, so 2 * 2 * 16 = 64
    // bytes. A depth of 0 counts as one image, and the clamp to 1 above keeps a zero block size in
    // the table from dividing by zero.
    return size_t((width + bw - 1) / bw) * size_t((height + bh - 1) / bh) * size_t(std::max(depth, 1)) * desc.blockSize;
}
}

// Looks the id up in the resource table, which holds plain pointers. Null comes back for id 0 and
// for an id with no record, so callers must test the result. A record that is found may still have
// name 0, meaning its GL texture has not been made yet.
GLESTextureRecord* GfxDeviceGLES::FindTextureRecord(TextureID texture) const
{
    if (texture.m_ID == 0)
        return nullptr;
    return static_cast<GLESTextureRecord*>(GetNativeResource(texture.m_ID));
}

// Null is returned only for an id above the limit. A new record has no GL texture;
// PrepareTextureUpload, SetTextureParams or RegisterNativeTexture gives it a name later.
GLESTextureRecord* GfxDeviceGLES::GetOrCreateTextureRecord(TextureID texture)
{
    if (texture.m_ID > kGLESMaxTextureId)
    {
        GetNativeResource(texture.m_ID); // logs the range error
        return nullptr;
    }
    if (GLESTextureRecord* record = FindTextureRecord(texture))
        return record;
    // The map owns the record and the resource table only points at it. Because the map stores a
    // unique_ptr, the record keeps its address when other entries come and go, so the pointer in
    // the table stays valid until ReleaseTextureRecord erases the entry.
    std::unique_ptr<GLESTextureRecord>& owned = m_TextureRecords[texture.m_ID];
    owned = std::make_unique<GLESTextureRecord>();
    UpdateNativeResource(texture.m_ID, owned.get());
    return owned.get();
}

// Undoes GetOrCreateTextureRecord and accepts a null record. The cached state and the table entry
// are cleared first, so neither still refers to the texture once it is gone.
void GfxDeviceGLES::ReleaseTextureRecord(uint32_t id, GLESTextureRecord* record, bool deleteGLTexture)
{
    if (record == nullptr)
        return;
    ForgetTextureGLES(m_State, record->name);
    UpdateNativeResource(id, nullptr);
    // A texture the device made is deleted together with its linear view. One that came from
    // outside is only unbound, so its GL object lives on after the record is gone.
    if (deleteGLTexture)
    {
        m_Api.DeleteTexture(record->name);
        m_Api.DeleteTexture(record->linearView);
    }
    else
        m_Api.UnbindTextureEverywhere(record->name);
    // This destroys the record, so it has to come last: the lines above still read its names.
    m_TextureRecords.erase(id);
}

// Binds each entry to its own bind point. The first parameter is ignored.
void GfxDeviceGLES::SetTextures(int, int count, const GfxTextureBinding* bindings)
{
    for (int i = 0; i < count; ++i)
    {
        const GfxTextureBinding& binding = bindings[i];
        const GLESTextureRecord* record = binding.texture.m_ID != 0 ? FindTextureRecord(binding.texture) : nullptr;
        // An absent texture, or one without a GL name yet, still binds 0, so that whatever the
        // unit held before is not sampled by mistake.
        if (record == nullptr || record->name == 0)
        {
            SetTextureGLES(m_Api, m_State, 0, GL_TEXTURE_2D, binding.bindPoint, -1);
            continue;
        }
        // A write newer than the last texture fetch barrier has to be made visible before
        // sampling. With lastWrite 7 and the barrier issued at 5 the bit is set; with the barrier
        // at 7 or later it is not. The bit is only recorded here, so several textures in one call
        // share a single request.
        if (record->lastWrite > m_State.barrierIssuedAt[kGLESBarrierTextureFetch])
            m_State.pendingBarriers |= GL_TEXTURE_FETCH_BARRIER_BIT;
        SetTextureGLES(m_Api, m_State, record->name, record->target, binding.bindPoint, -1);
    }
}

// Applies filter, wrap, anisotropy and bias to the texture itself. It needs an existing record and
// creates none, and dimensions outside the range from 2D to cube array are ignored.
void GfxDeviceGLES::SetTextureParams(TextureID texture, TextureDimension dimension, const GfxTextureSamplerSettings& settings)
{
    if (dimension < kTexDim2D || dimension > kTexDimCubeArray)
        return;
    GLESTextureRecord* record = FindTextureRecord(texture);
    if (record == nullptr)
        return;
    // Parameters may arrive before the first upload. The GL texture is then made here, and its
    // target is settled by this dimension: PrepareTextureUpload keeps the target of a texture that
    // already has a name.
    if (record->name == 0)
    {
        record->name = m_Api.GenTexture();
        record->target = GetGLTextureTargetOfDimension(dimension);
    }
    // ApplySamplerState is given a target and not a name, so the texture must be bound to that
    // target first.
    SetTextureGLES(m_Api, m_State, record->name, record->target, 0, -1);
    GLESSamplerDesc desc;
    desc.filter = settings.filterMode;
    desc.wrapU = settings.wrapU;
    desc.wrapV = settings.wrapV;
    desc.wrapW = settings.wrapW;
    desc.anisotropy = settings.anisoLevel;
    desc.lodBias = settings.mipBias;
    // This reflects the mip count recorded at this moment. An upload that changes the count later
    // does not update sampler state that was already applied.
    desc.hasMips = record->mipCount > 1;
    // An sRGB texture sampled under linear rendering sends colour space 1 and is decoded to
    // linear values; otherwise its stored bytes are read as they are.
    m_Api.ApplySamplerState(record->target, desc, settings.colorSpace == 1 ? 1 : 0);
}

// Called from PrepareTextureUpload, so the uploads that go through it share one submit: the flag
// stops further ones for as long as it stays set.
void GfxDeviceGLES::FlushBeforeFirstUpload()
{
    // Some drivers stall on the first upload of a frame unless the queue was flushed.
    if (GetGraphicsCapsGLES().isPowerVR && !m_FlushedThisFrame)
    {
        m_Api.Submit(0);
        m_FlushedThisFrame = true;
    }
}

// Common first step of the uploads: it finds or makes the record, gives it a GL texture, and
// queues the barrier an earlier write calls for. Null means the id was out of range, and callers
// then skip the upload.
GLESTextureRecord* GfxDeviceGLES::PrepareTextureUpload(TextureID texture, GLenum target)
{
    GLESTextureRecord* record = GetOrCreateTextureRecord(texture);
    if (record == nullptr)
        return nullptr;
    // The target argument counts only when the GL texture is made here. A texture that already has
    // a name keeps its target, since GL fixes the target of a texture at its first bind.
    if (record->name == 0)
    {
        record->name = m_Api.GenTexture();
        record->target = target;
    }
    FlushBeforeFirstUpload();
    if (record->lastWrite > m_State.barrierIssuedAt[kGLESBarrierTextureUpdate])
        m_State.pendingBarriers |= GL_TEXTURE_UPDATE_BARRIER_BIT;
    return record;
}

// Uploads every slice and level from one block of memory. Slices start sliceStride bytes apart,
// and within a slice the levels follow each other without gaps, largest first. The format argument
// describes the caller's bytes, while the record receives the format actually used in GL. Null
// data walks the same levels but passes null on, so no pixels are read.
void GfxDeviceGLES::UploadTextureLevels(GLESTextureRecord& record, GraphicsFormat format, const uint8_t* data, size_t dataSize, size_t sliceStride,
    int width, int height, int depth, int mipCount)
{
    SetTextureGLES(m_Api, m_State, record.name, record.target, 0, -1);
    // Three outcomes: the format itself, a fallback that the pixels are converted into, or 0 when
    // neither exists. The 0 case returns before any field of the record changes.
    const GraphicsFormat used = GetGraphicsCaps().IsFormatSupported(format, 0, 0) ? format : GetGraphicsCaps().FindFallbackFormatWithUsage(format, 0);
    if (used == 0)
    {
        ErrorString(FormatString("Texture upload: graphics format %d is not supported by this device and has no fallback", int(format)).c_str());
        return;
    }
    // A format whose channels the table reorders (BGRA stored as RGBA, alpha stored as
    // red) reads through the texture's swizzle.
    if (used == format && GetGraphicsCapsGLES().hasTextureSwizzle)
    {
        const FormatDesc& desc = GetGraphicsFormatDesc(format);
        // Identity swizzles are skipped to save the call. A converted texture does not come here
        // at all, because its channels follow the fallback format and not this table entry.
        if (desc.swizzle[0] != kFormatSwizzleR || desc.swizzle[1] != kFormatSwizzleG || desc.swizzle[2] != kFormatSwizzleB || desc.swizzle[3] != kFormatSwizzleA)
            m_Api.SetTextureSwizzle(record.target, int(desc.swizzle[0]), int(desc.swizzle[1]), int(desc.swizzle[2]), int(desc.swizzle[3]));
    }
    const bool cube = record.target == GL_TEXTURE_CUBE_MAP;
    const bool layered = record.target == GL_TEXTURE_2D_ARRAY || record.target == GL_TEXTURE_CUBE_MAP_ARRAY;
    const bool volume = record.target == GL_TEXTURE_3D;
    mipCount = std::max(mipCount, 1);
    record.format = used;
    record.width = width;
    record.height = height;
    record.depth = cube ? 6 : depth;
    record.internalFormat = m_Api.GetTables().Format(used).internalFormat;
    // Array textures always get their storage in one step, other targets only when the format's
    // table entry asks for it. The call returns the number of levels it made, which replaces the
    // requested count, so the loops below never address a level that does not exist.
    if (layered || (m_Api.GetTables().Format(used).flags & kGLESFormatFlagStorage) != 0)
        mipCount = std::max(1, m_Api.CreateTextureStorage(record.name, record.target, used, mipCount, 1, width, height, layered ? depth : volume ? depth : 1));
    // Stored only now because creating the storage may have changed the count. SetTextureParams
    // and the copy methods rely on this value.
    record.mipCount = mipCount;
    // A cube map has six faces and an array has depth layers. A volume counts as one slice, since
    // its depth images belong to each level and shrink with it.
    const int slices = cube ? 6 : layered ? depth : 1;
    for (int slice = 0; slice < slices; ++slice)
    {
        // The offset starts afresh for each slice, so padding after a slice's last level does no
        // harm. For 4x4 pixels of 4 bytes with three levels, the levels lie at 0, 64 and 80 and
        // end at 84; with a stride of 84 the second face starts at 84.
        size_t at = size_t(slice) * sliceStride;
        for (int level = 0; level < mipCount; ++level)
        {
            // Each side is halved on its own and stops at 1, so an 8x2 texture goes through 8x2,
            // 4x1, 2x1 and 1x1.
            const int w = std::max(1, width >> level), h = std::max(1, height >> level);
            const int d = volume ? std::max(1, depth >> level) : layered ? depth : 1;
            const int images = volume ? d : 1;
            // Measured in the caller's format, even when the pixels are converted, because it is
            // used to walk the caller's data. The check below compares the offset with dataSize
            // first, so that the unsigned subtraction after it cannot wrap around.
            const size_t size = LevelSize(format, w, h, images);
            // Every level must lie inside the caller's data.
            if (data != nullptr && (at > dataSize || size > dataSize - at))
            {
                ErrorString("Texture upload: the data ends before the last mip level");
                return;
            }
            const uint8_t* level0 = data != nullptr ? data + at : nullptr;
            if (used != format && level0 != nullptr)
            {
                // The device lacks the format: the level goes up converted into its fallback.
                const size_t convertedSize = LevelSize(used, w, h, images);
                uint8_t* converted = static_cast<uint8_t*>(NUVRO_MALLOC(kMemTempAlloc, convertedSize));
                ConvertImage(format, level0, used, converted, w, h, images);
                // An array layer is chosen by the slice argument and so has depth 1, whereas a
                // volume passes all the images of the level at once. The size given is that of the
                // converted pixels.
                m_Api.UploadTextureLevel(record.name, record.target, slice, used, level, w, h, layered ? 1 : d, int(convertedSize), converted);
                NUVRO_FREE(kMemTempAlloc, converted);
            }
            else
                m_Api.UploadTextureLevel(record.name, record.target, slice, used, level, w, h, layered ? 1 : d, int(LevelSize(used, w, h, images)), level0);
            at += size;
        }
    }
}

// A 2D texture is a single slice, so the stride equals the whole data size. An unknown or missing
// dimension is taken as 2D.
void GfxDeviceGLES::UploadTexture2D(TextureID texture, TextureDimension dimension, const uint8_t* data, size_t dataSize, int width, int height, GraphicsFormat format, int mipCount, uint32_t)
{
    if (GLESTextureRecord* record = PrepareTextureUpload(texture, GetGLTextureTargetOfDimension(dimension == kTexDimUnknown || dimension == kTexDimNone ? kTexDim2D : dimension)))
        UploadTextureLevels(*record, format, data, dataSize, dataSize, width, height, 1, mipCount);
}

// Replaces a rectangle of one level. The record's size, format and mip count are left alone, so
// the level should already have been set up by a full upload.
void GfxDeviceGLES::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int mipLevel, int x, int y, int width, int height, GraphicsFormat format)
{
    GLESTextureRecord* record = PrepareTextureUpload(texture, GL_TEXTURE_2D);
    if (record == nullptr || data == nullptr || width <= 0 || height <= 0)
        return;
    // The rows are taken as tightly packed, so the region needs exactly this many bytes. A larger
    // buffer is accepted.
    if (LevelSize(format, width, height, 1) > dataSize)
    {
        ErrorString("Texture upload: the data is smaller than the region");
        return;
    }
    SetTextureGLES(m_Api, m_State, record->name, record->target, 0, -1);
    const GraphicsFormat used = GetGraphicsCaps().IsFormatSupported(format, 0, 0) ? format : GetGraphicsCaps().FindFallbackFormatWithUsage(format, 0);
    if (used == format || used == 0)
    {
        m_Api.UploadTextureRegion(record->name, record->target, format, mipLevel, x, y, 0, width, height, 1, int(dataSize), data);
        return;
    }
    // As in a full upload, pixels in a format the device lacks are converted first. Only the
    // region is converted, into temporary memory that is freed right after the upload call.
    const size_t convertedSize = LevelSize(used, width, height, 1);
    uint8_t* converted = static_cast<uint8_t*>(NUVRO_MALLOC(kMemTempAlloc, convertedSize));
    ConvertImage(format, data, used, converted, width, height, 1);
    m_Api.UploadTextureRegion(record->name, record->target, used, mipLevel, x, y, 0, width, height, 1, int(convertedSize), converted);
    NUVRO_FREE(kMemTempAlloc, converted);
}

// faceDataSize covers one face with all its mip levels. It serves as the stride, and six times it
// is the limit for the bounds check.
void GfxDeviceGLES::UploadTextureCube(TextureID texture, const uint8_t* data, size_t faceDataSize, int size, GraphicsFormat format, int mipCount, uint32_t)
{
    if (GLESTextureRecord* record = PrepareTextureUpload(texture, GL_TEXTURE_CUBE_MAP))
        UploadTextureLevels(*record, format, data, faceDataSize * 6, faceDataSize, size, size, 1, mipCount);
}

// The whole volume is one slice: each level holds all its depth images, and the next level follows
// directly after them.
void GfxDeviceGLES::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t)
{
    if (GLESTextureRecord* record = PrepareTextureUpload(texture, GL_TEXTURE_3D))
        UploadTextureLevels(*record, format, data, dataSize, dataSize, width, height, depth, mipCount);
}

// elementSize covers one layer with all its mip levels, so it is the distance between layers. A
// depth below 1 still counts as one layer when the data size is worked out.
void GfxDeviceGLES::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t elementSize, int width, int height, int depth, GraphicsFormat format, int mipCount, uint32_t)
{
    if (GLESTextureRecord* record = PrepareTextureUpload(texture, GL_TEXTURE_2D_ARRAY))
        UploadTextureLevels(*record, format, data, elementSize * size_t(std::max(depth, 1)), elementSize, width, height, depth, mipCount);
}

// The sparse entry goes too, so that a later texture with the same id does not inherit its tile
// sizes. An unknown id is harmless, because ReleaseTextureRecord returns at once on null.
void GfxDeviceGLES::DeleteTexture(TextureID texture)
{
    m_SparseTextures.erase(texture.m_ID);
    GLESTextureRecord* record = texture.m_ID != 0 ? FindTextureRecord(texture) : nullptr;
    ReleaseTextureRecord(texture.m_ID, record, true);
}

// Sets up a texture whose tiles are filled later by UploadSparseTextureTile. Every failure returns
// a default SparseTextureInfo and leaves no entry in m_SparseTextures, since the old one is erased
// first.
SparseTextureInfo GfxDeviceGLES::CreateSparseTexture(TextureID texture, int width, int height, GraphicsFormat format, int mipCount)
{
    m_SparseTextures.erase(texture.m_ID);
    if (!GetGraphicsCapsGLES().hasSparseTextures)
    {
        ErrorString("Sparse textures are not supported by this device");
        return SparseTextureInfo();
    }
    GLESTextureRecord* record = width > 0 && height > 0 ? PrepareTextureUpload(texture, GL_TEXTURE_2D) : nullptr;
    if (record == nullptr)
        return SparseTextureInfo();
    record->format = format;
    record->width = width;
    record->height = height;
    record->depth = 1;
    record->mipCount = std::max(mipCount, 1);
    record->internalFormat = m_Api.GetTables().Format(format).internalFormat;
    SetTextureGLES(m_Api, m_State, record->name, record->target, 0, -1);
    // Tile size and mip tail start at 0 and are filled in by the call below. A tile size that is
    // still not positive counts as failure, because tile positions are computed by multiplying
    // with it.
    SparseTextureGLES sparse{width, height, 0, 0, 0, format};
    if (!m_Api.CreateSparseTexture(record->target, record->mipCount, format, width, height, sparse.tileWidth, sparse.tileHeight, sparse.mipTail) ||
        sparse.tileWidth <= 0 || sparse.tileHeight <= 0)
        return SparseTextureInfo();
    // Stored only after success: UploadSparseTextureTile takes the presence of this entry as proof
    // that the tile size is usable.
    m_SparseTextures[texture.m_ID] = sparse;
    SparseTextureInfo info;
    info.tileWidth = sparse.tileWidth;
    info.tileHeight = sparse.tileHeight;
    return info;
}

// Non-null data commits the tile's memory and fills it; null data gives the memory back. Textures
// that were not created as sparse are ignored.
void GfxDeviceGLES::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, size_t dataSize, int)
{
    const auto found = m_SparseTextures.find(texture.m_ID);
    GLESTextureRecord* record = FindTextureRecord(texture);
    if (found == m_SparseTextures.end() || record == nullptr || record->name == 0)
        return;
    const SparseTextureGLES& sparse = found->second;
    // The clamp only keeps the shift defined for a bad mip number, since shifting by a negative or
    // too large count is undefined. The number itself is rejected by the test below.
    const int mipWidth = std::max(1, sparse.width >> std::clamp(mip, 0, 30)), mipHeight = std::max(1, sparse.height >> std::clamp(mip, 0, 30));
    // Computed in 64 bits, so that a huge tile index cannot overflow and slip past the range test:
    // 128 * 20000000 is 2560000000, more than a 32-bit int holds.
    const int64_t x = int64_t(sparse.tileWidth) * tileX, y = int64_t(sparse.tileHeight) * tileY;
    // A tile must start inside its level; the caller's numbers never address pages beyond it.
    if (mip < 0 || mip >= record->mipCount || tileX < 0 || tileY < 0 || x >= mipWidth || y >= mipHeight)
    {
        ErrorString("Sparse texture tile lies outside the texture");
        return;
    }
    SetTextureGLES(m_Api, m_State, record->name, record->target, 0, -1);
    // Memory has to be committed before pixels are written to it. Levels from mipTail onward are
    // not committed tile by tile, so for them this step is skipped and only the upload below
    // applies.
    if (mip < sparse.mipTail && m_Api.glTexPageCommitment != nullptr)
        m_Api.glTexPageCommitment(record->target, mip, GLint(x), GLint(y), 0, sparse.tileWidth, sparse.tileHeight, 1, data != nullptr ? GL_TRUE : GL_FALSE);
    if (data == nullptr)
        return;
    // Tiles at the right and bottom edges are cut to the level. With a level 300 wide and tiles of
    // 128, tile 2 starts at 256 and is 44 wide. The data must be packed to this cut size.
    const int width = int(std::min<int64_t>(sparse.tileWidth, mipWidth - x)), height = int(std::min<int64_t>(sparse.tileHeight, mipHeight - y));
    if (LevelSize(sparse.format, width, height, 1) > dataSize)
    {
        ErrorString("Texture upload: the data is smaller than the region");
        return;
    }
    m_Api.UploadTextureRegion(record->name, record->target, sparse.format, mip, int(x), int(y), 0, width, height, 1, int(dataSize), data);
}

// Lets a plug-in supply the pixels of a texture in two callbacks: the begin event asks for data,
// the upload follows if there is any, and the end event closes the exchange.
void GfxDeviceGLES::IssuePluginCustomTextureUpdate(const GfxPluginCustomTextureUpdateParams& params)
{
    if (params.callback == nullptr)
        return;
    // The record is the device's copy: the plug-in writes its answers into it.
    alignas(8) uint8_t record[sizeof(params.parameters)];
    std::memcpy(record, params.parameters, sizeof(record));
    // The first byte of the copy selects the layout version, and the layout itself starts 8 bytes
    // in. The plug-in is handed only this inner part.
    uint8_t* const seen = record + 8;
    // One body serves both versions, and the argument passed in only selects the type. The fields
    // are copied in and out with memcpy, so the raw bytes are never accessed through a struct
    // pointer.
    const auto update = [&](auto layout, int beginEvent, int endEvent) {
        std::memcpy(&layout, seen, sizeof(layout));
        const GLESTextureRecord* texture = FindTextureRecord(TextureID(uint32_t(layout.textureID)));
        if (texture == nullptr)
            return;
        layout.format = uint32_t(texture->format);
        layout.width = uint32_t(texture->width);
        layout.height = uint32_t(texture->height);
        layout.bytesPerPixel = uint32_t(GetBytesForTextureFormatRow(1, GetTextureFormatFromGraphicsFormat(texture->format)));
        // Cleared before the begin event, so that a non-null pointer afterwards can only have been
        // put there by the callback.
        layout.data = nullptr;
        std::memcpy(seen, &layout, sizeof(layout));
        params.callback(beginEvent, seen);
        // Read back because the callback may have changed the size as well as the data pointer.
        // The upload uses the plug-in's width and height but the record's own format, so the data
        // must be in that format.
        std::memcpy(&layout, seen, sizeof(layout));
        if (layout.data != nullptr && layout.width > 0 && layout.height > 0)
        {
            SetTextureGLES(m_Api, m_State, texture->name, texture->target, 0, -1);
            m_Api.UploadTextureLevel(texture->name, texture->target, 0, texture->format, 0, int(layout.width), int(layout.height), 1,
                int(LevelSize(texture->format, int(layout.width), int(layout.height), 1)), static_cast<const uint8_t*>(layout.data));
        }
        // Sent even if no pixels were supplied, and only after the upload call has returned. The
        // data pointer must stay valid until then.
        params.callback(endEvent, seen);
    };
    if (record[0] != 0)
        update(PluginTextureUpdateV2{}, kPluginTextureUpdateBeginV2, kPluginTextureUpdateEndV2);
    else
        update(PluginTextureUpdateV1{}, kPluginTextureUpdateBeginV1, kPluginTextureUpdateEndV1);
}

// Takes over a GL texture made by a plug-in, whose name arrives in the pointer-sized argument.
// Only name and target are filled in here; size, format and mip count keep what the record held.
void GfxDeviceGLES::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, TextureDimension dimension)
{
    GLESTextureRecord* record = GetOrCreateTextureRecord(texture);
    if (record == nullptr)
        return;
    record->name = GLuint(nativeTexture);
    record->target = m_Api.ResolveTextureTarget(dimension, record->name);
}

void GfxDeviceGLES::UnregisterNativeTexture(TextureID texture)
{
    // The GL texture belongs to the plug-in and stays.
    ReleaseTextureRecord(texture.m_ID, FindTextureRecord(texture), false);
}

void GfxDeviceGLES::GenerateMips(TextureID texture)
{
    if (const GLESTextureRecord* record = FindTextureRecord(texture))
        m_Api.GenerateMipmaps(record->name, record->target);
}

// Tests what the copy methods share: both GL textures must exist and their blocks must have the
// same number of bytes. The formats may differ, so two formats with 4-byte blocks pass while 8
// against 16 bytes is refused. Sizes are not compared here.
bool GfxDeviceGLES::CheckCopyTextureCompatible(const GLESTextureRecord* source, const GLESTextureRecord* destination)
{
    if (source == nullptr || source->name == 0)
    {
        ErrorString("Graphics.CopyTexture could not find source GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    if (destination == nullptr || destination->name == 0)
    {
        ErrorString("Graphics.CopyTexture could not find destination GL texture object. Maybe it is a RenderTexture that is not created yet?");
        return false;
    }
    const int sourceBlock = GetGraphicsFormatDesc(source->format).blockSize;
    const int destinationBlock = GetGraphicsFormatDesc(destination->format).blockSize;
    if (sourceBlock != destinationBlock)
    {
        ErrorString(FormatString("Graphics.CopyTexture can only copy between same texture format groups (OpenGL internal formats: src=%i, blockSize=%i ; dst=%i, blockSize=%i)",
            int(m_Api.GetTables().Format(source->format).internalFormat), sourceBlock, int(m_Api.GetTables().Format(destination->format).internalFormat), destinationBlock)
                        .c_str());
        return false;
    }
    return true;
}

void GfxDeviceGLES::CopyTexture(TextureID source, TextureID destination)
{
    const GLESTextureRecord* from = FindTextureRecord(source);
    const GLESTextureRecord* to = FindTextureRecord(destination);
    if (!CheckCopyTextureCompatible(from, to))
        return;
    const bool volume = m_Api.GetTables().DimensionOfTarget(to->target) == kGLESTexDim3D;
    // Each extent is cut to what both textures have. From 256x256 with 9 levels into 128x128 with
    // 8 levels, this copies a 128x128 corner and 8 levels.
    m_Api.CopyTextureRegion(from->name, from->target, 0, 0, 0, 0, to->name, to->target, 0, 0, 0, 0, std::min(from->width, to->width),
        std::min(from->height, to->height), volume ? from->depth : std::min(from->depth, to->depth), std::min(from->mipCount, to->mipCount));
}

// Copies one whole level of one element. The extent comes from the source alone: a 64 wide source
// at mip 2 gives 64 >> 2 = 16. The destination level has to have room for that.
void GfxDeviceGLES::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int, TextureID destination, int destinationElement, int destinationMip, int)
{
    const GLESTextureRecord* from = FindTextureRecord(source);
    const GLESTextureRecord* to = FindTextureRecord(destination);
    if (!CheckCopyTextureCompatible(from, to))
        return;
    const int width = std::max(1, from->width >> sourceMip), height = std::max(1, from->height >> sourceMip);
    m_Api.CopyTextureRegion(from->name, from->target, sourceMip, 0, 0, sourceElement, to->name, to->target, destinationMip, 0, 0, destinationElement, width, height, 1, 1);
}

void GfxDeviceGLES::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int, int x, int y, int width, int height, TextureID destination,
    int destinationElement, int destinationMip, int, int destinationX, int destinationY)
{
    const GLESTextureRecord* from = FindTextureRecord(source);
    const GLESTextureRecord* to = FindTextureRecord(destination);
    if (!CheckCopyTextureCompatible(from, to))
        return;
    // Both rectangles must lie inside their levels.
    const int sw = std::max(1, from->width >> sourceMip), sh = std::max(1, from->height >> sourceMip);
    const int dw = std::max(1, to->width >> destinationMip), dh = std::max(1, to->height >> destinationMip);
    // An empty rectangle is refused as well as one that sticks out. In a 64 wide texture, mip 1 is
    // 32 wide, so x = 20 with width 16 ends at 36 and is rejected. Nothing is cut to fit; the
    // whole copy is dropped.
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > sw || y + height > sh || destinationX < 0 || destinationY < 0 ||
        destinationX + width > dw || destinationY + height > dh)
    {
        ErrorString("Graphics.CopyTexture called with a region outside the source or destination texture");
        return;
    }
    m_Api.CopyTextureRegion(from->name, from->target, sourceMip, x, y, sourceElement, to->name, to->target, destinationMip, destinationX, destinationY,
        destinationElement, width, height, 1, 1);
}

void GfxDeviceGLES::SetTextureName(TextureID texture, const char* name)
{
    if (const GLESTextureRecord* record = FindTextureRecord(texture))
        m_Api.SetObjectLabel(7, record->name, name);
}

// A buffer that has no GL storage yet has nothing to label, so its name is dropped and not kept
// for later.
void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (buffer != nullptr)
        if (DataBufferGLES* data = static_cast<BufferGLES*>(buffer)->GetDataBuffer())
            m_Api.SetObjectLabel(0, data->GetName(), name);
}

// The result is the GL name itself, widened to pointer size, and not an address: it must never be
// dereferenced. RegisterNativeTexture takes the same form.
void* GfxDeviceGLES::GetNativeTexturePointer(TextureID texture)
{
    const GLESTextureRecord* record = FindTextureRecord(texture);
    return record != nullptr ? reinterpret_cast<void*>(uintptr_t(record->name)) : nullptr;
}

// Like the texture version, this returns a GL name in a pointer. Null means that there is no
// buffer or that it has no storage yet.
void* GfxDeviceGLES::GetNativeBufferPointer(GfxBuffer* buffer)
{
    DataBufferGLES* data = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->GetDataBuffer() : nullptr;
    return data != nullptr ? reinterpret_cast<void*>(uintptr_t(data->GetName())) : nullptr;
}

// --- Buffers ---------------------------------------------------------------------------------

GfxBuffer* GfxDeviceGLES::CreateBuffer(const GfxBufferDesc& desc) { return new BufferGLES(desc, this); }

// Puts the buffer on the device's list before filling it; DeleteBuffer takes it off again.
void GfxDeviceGLES::InitializeBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer == nullptr)
        return;
    LinkBuffer(buffer);
    static_cast<BufferGLES*>(buffer)->Initialize(data);
}

void GfxDeviceGLES::AcquireOrKeepStorage(BufferGLES& buffer, uint64_t size) { buffer.AcquireOrKeepStorage(size); }

// Overwrites the whole buffer. The size parameter is ignored, so data must hold GetBufferSize()
// bytes.
void GfxDeviceGLES::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    if (buffer == nullptr || data == nullptr)
        return;
    BufferGLES& gl = *static_cast<BufferGLES*>(buffer);
    // Has to come before GetDataBuffer(), whose result is used on the next line without a null
    // check.
    AcquireOrKeepStorage(gl, gl.GetBufferSize());
    gl.GetDataBuffer()->Upload(0, gl.GetBufferSize(), data);
}

// Returns memory for the caller to fill, either mapped GL storage or the shadow copy.
// EndBufferWrite has to follow, since nothing written to the shadow reaches GL before it, and a
// mapping stays open until then.
void* GfxDeviceGLES::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (buffer == nullptr)
        return nullptr;
    BufferGLES& gl = *static_cast<BufferGLES*>(buffer);
    const size_t total = gl.GetBufferSize();
    // Size 0 means everything from the offset to the end: offset 40 in a buffer of 100 bytes gives
    // 60.
    if (size == 0 && offset <= total)
        size = total - offset;
    // A write must lie inside the buffer.
    if (offset > total || size > total - offset)
    {
        ErrorString(FormatString("BeginBufferWrite: %zu bytes at offset %zu do not fit a buffer of %zu bytes", size, offset, total).c_str());
        return nullptr;
    }
    BufferGLES::WriteState& write = gl.GetWriteState();
    // Records an active, not yet mapped write. EndBufferWrite finds offset, size and the chosen
    // path here, so each buffer can have only one write open at a time.
    write = BufferGLES::WriteState{true, false, offset, size};
    const uint32_t usage = gl.GetDesc().usage;
    const bool explicitFlush = GetGraphicsCapsGLES().flushMappedRangesExplicitly;
    const GLbitfield flush = explicitFlush ? GL_MAP_FLUSH_EXPLICIT_BIT : 0;
    if (GetGraphicsCapsGLES().hasMapBufferRange && (usage == kGfxBufferUsageDynamic || usage == kGfxBufferUsageStream))
    {
        // Unsynchronized mapping means GL does not wait for draws that still read the buffer.
        // Correctness therefore rests on the storage steps below and on callers not rewriting
        // bytes that are still in use.
        GLbitfield access = GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | flush;
        if (usage == kGfxBufferUsageDynamic)
        {
            gl.AcquireOrKeepStorageToWrite(offset, size);
            // The old contents of the range may be thrown away, so the caller has to write every
            // byte of it that will be read later.
            access |= GL_MAP_INVALIDATE_RANGE_BIT;
        }
        else if (offset == 0)
            AcquireOrKeepStorage(gl, total); // a stream restarts in fresh storage
        // If mapping fails, mapped stays false and the code goes on to the shadow copy, so the
        // caller gets usable memory either way.
        if (void* mapped = gl.GetDataBuffer()->Map(offset, size, access))
        {
            write.mapped = true;
            return mapped;
        }
    }
    // Buffers that are not mapped are written through their shadow copy.
    dynamic_array<uint8_t>& shadow = gl.GetShadow();
    // Grown to the full buffer size even for a partial write, because the returned pointer lies
    // offset bytes in. New bytes are zero.
    if (shadow.size() < total)
        shadow.resize_initialized(total, 0);
    return shadow.data() + offset;
}

// Finishes what BeginBufferWrite started. bytesWritten counts from the offset given there, and a
// call with no write open does nothing.
void GfxDeviceGLES::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (buffer == nullptr)
        return;
    BufferGLES& gl = *static_cast<BufferGLES*>(buffer);
    BufferGLES::WriteState& write = gl.GetWriteState();
    if (!write.active)
        return;
    if (bytesWritten > write.size)
    {
        ErrorString(FormatString("EndBufferWrite: %zu bytes written where %zu were begun; the excess is dropped", bytesWritten, write.size).c_str());
        bytesWritten = write.size;
    }
    if (write.mapped)
    {
        // The offset is 0 because it counts from the start of the mapped range, not of the buffer.
        // The flush must come before the unmap, after which the range is no longer accessible.
        gl.GetDataBuffer()->FlushMapped(0, bytesWritten);
        gl.GetDataBuffer()->Unmap();
    }
    else if (bytesWritten > 0)
    {
        AcquireOrKeepStorage(gl, write.offset + bytesWritten);
        gl.GetDataBuffer()->Upload(write.offset, bytesWritten, gl.GetShadow().data() + write.offset);
        // The shadow of a static buffer is freed after the upload. Other buffers keep theirs for
        // the next write; a static one allocates it anew if it is written again.
        if (gl.GetDesc().usage == kGfxBufferUsageStatic)
            gl.GetShadow().clear_dealloc();
    }
    // Clears the active flag, so a second EndBufferWrite has no effect.
    write = BufferGLES::WriteState();
}

void GfxDeviceGLES::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // Unlinked before it is destroyed, so the device's list never holds a dangling pointer.
    UnlinkBuffer(buffer);
    delete static_cast<BufferGLES*>(buffer);
}

// Copies only between buffers of equal size that both have storage. Anything else is skipped
// without a message.
void GfxDeviceGLES::CopyBuffer(GfxBuffer* source, GfxBuffer* destination)
{
    if (source == nullptr || destination == nullptr || source->GetBufferSize() != destination->GetBufferSize())
        return;
    DataBufferGLES* from = static_cast<BufferGLES*>(source)->GetDataBuffer();
    DataBufferGLES* to = static_cast<BufferGLES*>(destination)->GetDataBuffer();
    if (from == nullptr || to == nullptr)
        return;
    to->CopyFrom(*from, 0, 0, source->GetBufferSize());
    // The copy went straight to the data buffer, so the destination has to be told separately that
    // its storage was written.
    static_cast<BufferGLES*>(destination)->MarkStorageWritten();
}

// The map holds plain pointers and owns nothing, so an entry must be removed before its buffer is
// deleted. Registering an id again replaces the earlier buffer.
void GfxDeviceGLES::RegisterComputeBuffer(ComputeBufferID id, BufferGLES* buffer) { m_ComputeBuffers[id] = buffer; }
void GfxDeviceGLES::UnregisterComputeBuffer(ComputeBufferID id) { m_ComputeBuffers.erase(id); }

void GfxDeviceGLES::ReleaseComputeBinding(int slot, BufferGLES* buffer)
{
    // Cleared only if this buffer still owns the slot, so releasing an old buffer cannot remove
    // one that has taken its place.
    if (slot >= 0 && slot < 256 && m_CounterOwners[slot] == buffer)
        m_CounterOwners[slot] = nullptr;
}

BufferGLES* GfxDeviceGLES::FindComputeBuffer(ComputeBufferID id) const
{
    auto it = m_ComputeBuffers.find(id);
    return it != m_ComputeBuffers.end() ? it->second : nullptr;
}
