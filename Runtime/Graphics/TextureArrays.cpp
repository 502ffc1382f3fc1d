/*
 * Implements 2D array, cubemap array and volume textures that keep their pixels, mips included, in
 * one CPU buffer. PixelBufferTexture owns that buffer and the device texture, while the derived
 * classes define the layout, upload call and stored fields. Creation checks the request,
 * allocates, and only then replaces the old data; Apply rebuilds mips and uploads. Loading reads
 * the header, then the pixels, then checks one against the other before OnLoaded starts an upload.
 * A successful trip through UploadToDevice ends in AfterUpload, which frees the CPU pixels of a
 * non-readable texture, so code after it must not count on m_Data.
 */
#include "Runtime/Graphics/TextureArrays.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadRequestPool.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImagePixels.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

// These records are handed to RegisterObjectClass by RegisterTextureArrayClasses at the end.
TypeRecord Texture2DArray::s_Type;
TypeRecord CubemapArray::s_Type;
TypeRecord Texture3D::s_Type;

namespace
{
// Sizes must stay strictly below 2^31 (2147483648), which also lets WritePixelData pass the size
// as a signed 32-bit count.
constexpr uint64_t kMaxPixelBufferBytes = uint64_t(1) << 31;
constexpr int kMaxTexture3DSize = 2048;


// A texture's own color space counts only while the active color space is 1. Otherwise the result
// is 0, and the callers comparing it with 1 ask for the linear format.
int UploadColorSpace(int colorSpace) { return GetGfxDeviceServices().getActiveColorSpace() == 1 ? colorSpace : 0; }

// Counts how often the value can be halved before reaching 1: 1 gives 0, 5 gives 2, 256 gives 8.
// Zero and negative values give 0. Callers add 1 to get the length of a full mip chain.
int FloorLog2(int value)
{
    int result = 0;
    while (value > 1)
    {
        value >>= 1;
        ++result;
    }
    return result;
}

void ErrorWith(const Object& object, const core::string& message) { ErrorStringObject(message.c_str(), object.GetInstanceID()); }
}

bool DeviceHasTexture2DArrays() { return GetGraphicsCaps().maxTextureArraySlices > 1; }
// A cubemap takes six slices, one per face, so with fewer than six not even one fits.
bool DeviceHasCubemapArrays() { return GetGraphicsCaps().maxTextureArraySlices >= 6 && GetGraphicsCaps().maxCubeMapSize > 0; }

// What the two array classes check before creating storage, in order: device support,
// format, width and height against the texture size, and the element count.
struct ArrayCreationLimits
{
    const char* className;
    bool supported;
    // The word the error message uses for the element count, such as "depth" or "cubemap count".
    const char* countName;
    // Counted in whole elements: slices for a 2D array, cubemaps for a cubemap array.
    int maxCount;
};

// Reports the first check that fails and returns false. It changes nothing on the object, so a
// refused creation leaves the texture as it was.
bool CheckArrayCreation(const Object& object, const ArrayCreationLimits& limits, TextureFormat format, int width, int height, int count)
{
    const int maxSize = GetGraphicsCaps().maxTextureSize;
    if (!limits.supported)
        ErrorWith(object, FormatString("%s is not supported on this platform/GPU", limits.className));
    else if (!IsValidTextureFormat(format))
        ErrorWith(object, FormatString("Invalid texture format (%i) for %s", int(format), limits.className));
    else if (width < 1 || width > maxSize)
        ErrorWith(object, FormatString("%s has out of range width (got %i max supported %i)", limits.className, width, maxSize));
    else if (height < 1 || height > maxSize)
        ErrorWith(object, FormatString("%s has out of range height (got %i max supported %i)", limits.className, height, maxSize));
    else if (count < 1 || count > limits.maxCount)
        ErrorWith(object, FormatString("%s has out of range %s (got %i max supported %i)", limits.className, limits.countName, count, limits.maxCount));
    else
        return true;
    return false;
}

// A total of exactly 2^31 bytes is already refused. Callers compute the total in 64 bits, so it
// has not wrapped before it gets here.
bool FitsPixelBuffer(const Object& object, const char* className, uint64_t total)
{
    if (total < kMaxPixelBufferBytes)
        return true;
    ErrorWith(object, FormatString("%s is too large; only support up to 2GB sizes", className));
    return false;
}

// Returns a buffer filled with one byte value, or null when the size is 0, does not fit size_t, or
// cannot be allocated. The caller owns it until InstallData takes it over; FreeData releases it
// under the same memory label.
uint8_t* AllocatePixelBuffer(uint64_t size, uint8_t fill)
{
    // Where size_t has 32 bits, the cast below would cut a larger size down to a small allocation.
    if (size == 0 || size > SIZE_MAX)
        return nullptr;
    uint8_t* data = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemTexture, size_t(size), 32));
    if (data != nullptr)
        std::memset(data, fill, size_t(size));
    return data;
}

// Adds up the levels of a volume, halving the three sides per level but not below 1. For 4x2x2 at
// 4 bytes per texel, three levels take 64 + 8 + 4 = 76 bytes. Since the sum stops before the given
// level, it is also that level's start offset, which is how GetPixels uses it. Levels must not
// exceed 32, or the shifts would be undefined.
uint64_t ComputeMipChainSize3D(int levels, int width, int height, int depth, TextureFormat format)
{
    const uint64_t texel = uint64_t(GetBytesFromTextureFormat(format));
    uint64_t size = 0;
    for (int level = 0; level < levels; ++level)
        size += texel * uint64_t(std::max(width >> level, 1)) * uint64_t(std::max(height >> level, 1)) * uint64_t(std::max(depth >> level, 1));
    return size;
}

// --- PixelBufferTexture ------------------------------------------------------------------

PixelBufferTexture::~PixelBufferTexture()
{
    FreeData();
    // Does nothing if CleanupBeforeDestroy has already deleted the texture, because that cleared
    // m_CreatedOnDevice.
    DeleteDeviceTexture();
}

void PixelBufferTexture::CleanupBeforeDestroy()
{
    DeleteDeviceTexture();
    Texture::CleanupBeforeDestroy();
}

void PixelBufferTexture::ResetToDefaults()
{
    Texture::ResetToDefaults();
    m_TextureSettings = GLTextureSettings();
}

// Tries the asynchronous path first and falls back to a direct upload from m_Data when that path
// declines. In load modes 0 and 4, a texture without CPU pixels is left alone.
void PixelBufferTexture::OnLoaded(int loadMode)
{
    if ((loadMode == 0 || loadMode == 4) && m_Data == nullptr)
        return;
    if (!UploadFromAsyncLoad())
        UploadToDevice();
}

// Requests the pixels again for a texture that has a stream path; others keep what is on the
// device.
void PixelBufferTexture::ApplyQualitySettings()
{
    if (!m_StreamData.path.empty())
        StartAsyncUpload(0, 1);
}

// Fills the part of an upload request that the three classes share. The caller passes its own
// height, layer count and byte sizes, since these are named and computed differently in each
// class. A damaged header is reported and returns false before the request is touched.
bool PixelBufferTexture::FillPixelBufferUploadDesc(TextureUploadRequest& request, int height, int depth, uint64_t sliceSize, uint64_t dataSize)
{
    if (!HasSoundHeader(m_Width, height, depth))
    {
        ErrorWith(*this, FormatString("Texture '%s' has damaged data", GetName()));
        return false;
    }
    request.format = GetGraphicsFormat(m_Format, UploadColorSpace(m_ColorSpace) == 1);
    request.width = m_Width;
    request.height = height;
    request.depth = depth;
    request.sliceSize = size_t(sliceSize);
    // Crunched data is read as stored.
    request.imageSize = size_t(IsCrunchedTextureFormat(m_Format) ? uint64_t(m_StreamData.size) : dataSize);
    // The layers travel together as one image, with their number in depth.
    request.imageCount = 1;
    if (HasMipMap())
        request.flags |= kTextureUploadHasMips;
    // Set when the request is filled, not when the upload finishes, so that DeleteDeviceTexture
    // will release the texture from now on.
    m_CreatedOnDevice = true;
    return true;
}

void PixelBufferTexture::RemapReferences(RemapTransfer& transfer)
{
    Texture::RemapReferences(transfer);
    SetColorSpaceNoApply(m_ColorSpace);
}

// Deletes only what was created, and only while a device exists. The flag is cleared in either
// case, so repeated calls do nothing.
void PixelBufferTexture::DeleteDeviceTexture()
{
    if (m_CreatedOnDevice && HasGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
    m_CreatedOnDevice = false;
}

// Clears pointer and size together, so a null m_Data goes with a size of 0 and calling this twice
// does no harm.
void PixelBufferTexture::FreeData()
{
    if (m_Data != nullptr)
        NUVRO_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

// Takes ownership of a buffer made by AllocatePixelBuffer. The device texture goes too, since it
// was made from the old pixels and dimensions. Callers set their size fields right after this
// call, so buffer and header describe the same image again.
void PixelBufferTexture::InstallData(uint8_t* data, uint64_t size)
{
    FreeData();
    DeleteDeviceTexture();
    m_Data = data;
    m_DataSize = size;
}

void PixelBufferTexture::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // UploadToGfxDevice refuses to work in this state, so the device texture is kept unless the
    // caller insists.
    if (m_DataReleased && !forceUnloadAll)
        return;
    DeleteDeviceTexture();
}

void PixelBufferTexture::UploadToGfxDevice()
{
    if (m_DataReleased)
        return;
    // AfterUpload frees the pixels of a non-readable texture, so they have to come from disk
    // again. A readable texture without pixels falls through to UploadToDevice, which returns
    // without uploading.
    if (m_Data == nullptr && !m_IsReadable)
    {
        TryReloadFromDisk(nullptr, false);
        return;
    }
    UploadToDevice();
}

// The mips must be rebuilt before the upload, both to be part of it and because the upload may
// free m_Data.
void PixelBufferTexture::Apply(bool updateMipmaps)
{
    if (updateMipmaps)
        RebuildMipChain();
    UploadToDevice();
}

void PixelBufferTexture::ApplySettings()
{
    // Filter support depends on the format, so the settings are checked before the base class
    // applies them.
    m_TextureSettings.CheckFilterSupport(m_Format);
    Texture::ApplySettings();
}

// Works only while the CPU pixels exist and the format is uncompressed, because the source is
// described by a row size in bytes. The buffer itself is not changed.
bool PixelBufferTexture::ExtractImage(ImageReference& destination, int blitMode) const
{
    if (m_Data == nullptr || IsCompressedTextureFormat(m_Format))
        return false;
    const ImageReference source(m_Width, GetDataHeight(), GetBytesForTextureFormatRow(m_Width, m_Format), m_Format, m_Data);
    BlitImage(destination, source, ImageBlitMode(blitMode));
    return true;
}

// Closing step of a direct upload: maps the texture ID to this object, applies the settings and
// marks the device texture for later deletion.
void PixelBufferTexture::AfterUpload()
{
    AddTextureIDMapping(m_TextureID, this);
    ApplySettings();
    if (HasGfxDevice())
        GetGfxDevice().SetTextureName(m_TextureID, GetName());
    m_CreatedOnDevice = true;
    // Must stay last and after the device call, which reads from m_Data. Callers see m_Data as
    // null afterwards.
    if (!m_IsReadable)
        FreeData();
}

// Replaces buffer and device texture with what the stream holds. The size comes from the count
// stored beside the bytes, not from the header's m_DataSize. The extra bytes are zeroed room
// behind the pixels and are left out of m_DataSize.
void PixelBufferTexture::ReadPixelData(StreamReadTransfer& transfer, uint64_t extraBytes)
{
    int32_t count = 0;
    transfer.ReadCount(count, 1);
    const uint64_t byteCount = uint64_t(std::max(count, 0));
    FreeData();
    DeleteDeviceTexture();
    if (byteCount > 0)
        m_Data = AllocatePixelBuffer(byteCount + extraBytes, 0);
    m_DataSize = m_Data != nullptr ? byteCount : 0;
    // The same number of bytes is consumed whether or not the allocation worked, so the streaming
    // info that follows is still read from its own place.
    if (m_Data != nullptr)
        transfer.ReadDirect(m_Data, size_t(byteCount));
    else
        transfer.Skip(byteCount);
    transfer.Align();
    transfer.TransferStreamingInfo(m_StreamData);
    ConfineStreamDataPath(GetTypeInfo()->className);
    // A failed read may have filled only part of the buffer, so the pixels are dropped.
    if (transfer.HasFailed())
    {
        ErrorWith(*this, FormatString("Texture '%s' has damaged data", GetName()));
        FreeData();
    }
}

// Bounds the values that the size computations use. Three sides of 65536 multiply to 2^48, which
// leaves room in 64 bits for the texel size, and 32 levels keep the shifts below 32. The sides are
// parameters because a cubemap array passes its width twice and its face count as depth.
bool PixelBufferTexture::HasSoundHeader(int width, int height, int depth) const
{
    constexpr int kMaxSide = 1 << 16;
    return width >= 1 && height >= 1 && depth >= 1 && width <= kMaxSide && height <= kMaxSide && depth <= kMaxSide && m_MipCount >= 1 && m_MipCount <= 32 &&
           IsValidTextureFormat(m_Format);
}

// Frees the loaded pixels, with an error, unless the buffer holds the claimed elements and one
// element holds its full mip chain. It needs m_DataSize, so it must run after ReadPixelData. The
// header fields stay as loaded.
void PixelBufferTexture::KeepStoredDataIfSound(int width, int height, int depth, uint64_t elementSize, uint64_t elementCount)
{
    if (m_Data == nullptr)
        return;
    // Dividing avoids the overflow that multiplying could cause: 1000 bytes for 4 elements allow
    // up to 250 each. The count is tested first, so there is no division by zero.
    bool sound = HasSoundHeader(width, height, depth) && elementCount >= 1 && elementSize <= m_DataSize / elementCount;
    // Crunched data is packed, so its size cannot be compared with the chain. A depth of 1 uses
    // the 2D chain size, and a real volume uses the one whose depth shrinks as well.
    if (sound && !IsCrunchedTextureFormat(m_Format))
        sound = elementSize >= (depth == 1 ? CalculateMipMapOffset(width, height, m_Format, m_MipCount)
                                           : ComputeMipChainSize3D(m_MipCount, width, height, depth, m_Format));
    if (sound)
        return;
    ErrorWith(*this, FormatString("Texture '%s' has damaged data", GetName()));
    FreeData();
}

void PixelBufferTexture::ReadPixelData(CheckedReadTransfer& transfer, uint64_t extraBytes)
{
    int32_t count = 0;
    transfer.TransferTypeless(count, "image data");
    const uint64_t byteCount = uint64_t(std::max(count, 0));
    FreeData();
    DeleteDeviceTexture();
    // The count is compared with what is left in the object before allocating, so a damaged count
    // cannot request more memory than the object could fill.
    if (byteCount > 0 && byteCount <= transfer.GetRemainingInObject())
        m_Data = AllocatePixelBuffer(byteCount + extraBytes, 0);
    m_DataSize = m_Data != nullptr ? byteCount : 0;
    if (m_Data != nullptr)
        transfer.TransferTypelessData(int32_t(byteCount), m_Data);
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    ConfineStreamDataPath(GetTypeInfo()->className);
}

void PixelBufferTexture::WritePixelData(StreamWriteTransfer& transfer) const
{
    // The size fits the signed count: creation refuses 2^31 bytes or more, and a loaded size came
    // from a signed 32-bit count. Spare bytes behind the pixels are not written.
    transfer.TransferTypelessData(int32_t(m_DataSize), m_Data);
    transfer.TransferStreamingInfo(m_StreamData);
}

// Describes the pixel block and streaming info; the count is scratch, because only the layout
// matters here.
void PixelBufferTexture::BuildPixelDataTypeTree(TypeTreeTransfer& transfer)
{
    int32_t count = 0;
    transfer.TransferTypeless(&count, "image data", 0);
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
}

// --- Texture2DArray -------------------------------------------------------------------------

bool Texture2DArray::Create(int width, int height, int depth, TextureFormat format, bool mipChain)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!CheckArrayCreation(*this, {"Texture2DArray", DeviceHasTexture2DArrays(), "depth", caps.maxTextureArraySlices}, format, width, height, depth))
        return false;
    // Sizes are checked before anything is stored, so a refused array keeps its data.
    const int mipCount = mipChain ? CalculateMipMapCount3D(width, height, 1) : 1;
    // A slice holds its own complete mip chain, so slice n starts at n times this size. With
    // 84-byte slices, a depth of 5 needs 420 bytes and slice 2 starts at 168.
    const uint64_t sliceSize = CalculateMipMapOffset(width, height, format, mipCount);
    const uint64_t total = sliceSize * uint64_t(depth);
    if (!FitsPixelBuffer(*this, "Texture2DArray", total))
        return false;
    uint8_t* data = AllocatePixelBuffer(total, 0xFF);
    // Returning before InstallData means a failed allocation also leaves the old pixels and header
    // in place.
    if (data == nullptr)
        return false;
    InstallData(data, total);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_SliceSize = sliceSize;
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

// Derives the smaller levels of each slice in place from its largest one. Passing a depth of 1
// keeps neighboring slices from being blended. Nothing happens without mips or without CPU pixels.
void Texture2DArray::RebuildMipChain()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorWith(*this, "Rebuilding mipmaps of compressed 2DArray textures is not supported");
        return;
    }
    for (int slice = 0; slice < m_Depth; ++slice)
        CreateMipMaps(m_Data + m_SliceSize * uint64_t(slice), m_Width, m_Height, 1, m_Format);
}

void Texture2DArray::FillAsyncUploadDesc(TextureUploadRequest& request)
{
    // Computed from the header and not taken from m_SliceSize, which is 0 when no bytes were
    // stored with the object. A damaged header gives 0 and is reported by the shared function.
    const uint64_t slice = HasSoundHeader(m_Width, m_Height, m_Depth) ? CalculateMipMapOffset(m_Width, m_Height, m_Format, m_MipCount) : 0;
    FillPixelBufferUploadDesc(request, m_Height, m_Depth, slice, slice * uint64_t(std::max(m_Depth, 0)));
}

// Without device support, pixels or a device, this returns quietly and leaves the CPU data in
// place.
void Texture2DArray::UploadToDevice()
{
    if (!DeviceHasTexture2DArrays() || m_Data == nullptr || m_DataSize == 0 || !HasGfxDevice())
        return;
    GetGfxDevice().UploadTexture2DArray(m_TextureID, m_Data, size_t(m_SliceSize), m_Width, m_Height, m_Depth,
                                        GetGraphicsFormat(m_Format, UploadColorSpace(m_ColorSpace) == 1), m_MipCount, 0);
    AfterUpload();
    // AfterUpload has freed the pixels of a non-readable array, so the size of a slice within them
    // is reset too.
    if (m_Data == nullptr)
        m_SliceSize = 0;
}

// The stored fields up to the image bytes; the byte count is handed in and out apart
// from m_DataSize, whose buffer only the pixel read may replace.
template<typename Fields>
void Texture2DArray::TransferFields(Fields& fields, uint32_t& storedSize)
{
    // One routine serves writing, both kinds of reading and the type tree, so the field order
    // cannot drift apart between them. Adding a field here changes the stored layout in all four.
    fields.Version(1);
    fields.Basic("m_Width", m_Width, 0x10);
    fields.Basic("m_Height", m_Height, 0x10);
    fields.Basic("m_Depth", m_Depth, 0x10);
    fields.Basic("m_Format", m_Format);
    fields.Basic("m_MipCount", m_MipCount, 0x10);
    fields.Basic("m_DataSize", storedSize, 0x10);
    fields.Value("m_TextureSettings", m_TextureSettings);
    fields.Basic("m_ColorSpace", m_ColorSpace);
    // On a read, the value has just been placed in the member directly; this passes it through the
    // setter as well.
    SetColorSpaceNoApply(m_ColorSpace);
    fields.Basic("m_IsReadable", m_IsReadable);
    fields.Align();
}

// Recovers the slice size, which is not stored: 420 bytes over a depth of 5 give 84. It must
// follow ReadPixelData, because the check compares the result with the bytes actually loaded. The
// depth is passed as the element count, and one element is a single layer.
void Texture2DArray::FinishRead(uint32_t storedSize)
{
    m_SliceSize = storedSize != 0 && m_Depth > 0 ? storedSize / uint32_t(m_Depth) : 0;
    KeepStoredDataIfSound(m_Width, m_Height, 1, m_SliceSize, uint64_t(std::max(m_Depth, 0)));
    SetTexelSize(m_Width > 0 ? 1.0f / float(m_Width) : 1.0f, m_Height > 0 ? 1.0f / float(m_Height) : 1.0f);
}

// The size appears twice in the output, once among the fields and once as the count in front of
// the pixels; both come from m_DataSize here.
void Texture2DArray::WriteToStream(StreamWriteTransfer& transfer)
{
    Texture::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    uint32_t storedSize = uint32_t(m_DataSize);
    TransferFields(fields, storedSize);
    WritePixelData(transfer);
}

void Texture2DArray::ReadFromStream(StreamReadTransfer& transfer)
{
    Texture::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    // Kept apart from m_DataSize, which still belongs to the old buffer until ReadPixelData
    // replaces it.
    uint32_t storedSize = 0;
    TransferFields(fields, storedSize);
    ReadPixelData(transfer, 0);
    FinishRead(storedSize);
}

void Texture2DArray::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Texture::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    uint32_t storedSize = uint32_t(m_DataSize);
    TransferFields(fields, storedSize);
    BuildPixelDataTypeTree(transfer);
}

// Follows the same three steps as ReadFromStream; only the field adapter and the ReadPixelData
// overload differ.
void Texture2DArray::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Texture::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    uint32_t storedSize = 0;
    TransferFields(fields, storedSize);
    ReadPixelData(transfer, 0);
    FinishRead(storedSize);
}

// --- CubemapArray ---------------------------------------------------------------------------

bool CubemapArray::InitializeStorage(int width, int height, int cubemapCount, TextureFormat format, bool mipmaps)
{
    // The device limit counts faces, so 2048 slices allow 341 cubemaps.
    const int maxCubes = GetGraphicsCaps().maxTextureArraySlices / 6;
    if (!CheckArrayCreation(*this, {"TextureCubeArray", DeviceHasCubemapArrays(), "cubemap count", maxCubes}, format, width, height, cubemapCount))
        return false;
    // Faces are square, so width alone decides the mip count and stands for both sides in the face
    // size. A width of 256 gives 1 + 8 = 9 levels.
    const int mipCount = mipmaps ? 1 + FloorLog2(width) : 1;
    const uint64_t faceSize = CalculateMipMapOffset(width, width, format, mipCount);
    // Faces lie back to back, six per cubemap, each with its own mip chain. Two cubemaps with
    // 84-byte faces take 84 x 12 = 1008 bytes.
    const uint64_t total = faceSize * uint64_t(cubemapCount) * 6;
    if (!FitsPixelBuffer(*this, "TextureCubeArray", total))
        return false;
    uint8_t* data = AllocatePixelBuffer(total, 0xFF);
    if (data == nullptr)
        return false;
    InstallData(data, total);
    m_Width = width;
    m_CubemapCount = cubemapCount;
    m_Format = format;
    m_MipCount = mipCount;
    m_FaceSize = faceSize;
    SetTexelSize(1.0f / float(width), 1.0f / float(width));
    return true;
}

// Treats the array as a flat run of faces and rebuilds each from its own largest level, so no face
// takes texels from its neighbor.
void CubemapArray::RebuildMipChain()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorWith(*this, "Rebuilding mipmaps of compressed CubemapArray textures is not supported");
        return;
    }
    for (int element = 0; element < m_CubemapCount * 6; ++element)
        CreateMipMaps(m_Data + m_FaceSize * uint64_t(element), m_Width, m_Width, 1, m_Format);
}

void CubemapArray::FillAsyncUploadDesc(TextureUploadRequest& request)
{
    // The count is bounded before it is multiplied by 6, which could overflow otherwise.
    // HasSoundHeader then limits the faces to 65536, so 10922 cubemaps (65532 faces) pass and
    // 10923 do not.
    const int faces = m_CubemapCount > 0 && m_CubemapCount <= (1 << 16) ? m_CubemapCount * 6 : 0;
    const uint64_t face = HasSoundHeader(m_Width, m_Width, faces) ? CalculateMipMapOffset(m_Width, m_Width, m_Format, m_MipCount) : 0;
    FillPixelBufferUploadDesc(request, m_Width, faces, face, face * uint64_t(faces));
}

void CubemapArray::UploadToDevice()
{
    // The face size is 0 when the stored size was 0 or the cubemap count was not positive, and
    // then there is no layout to upload.
    if (!DeviceHasCubemapArrays() || m_Data == nullptr || m_FaceSize == 0 || !HasGfxDevice())
        return;
    GetGfxDevice().UploadTextureCubeArray(m_TextureID, m_Data, size_t(m_FaceSize), m_Width, m_CubemapCount,
                                          GetGraphicsFormat(m_Format, UploadColorSpace(m_ColorSpace) == 1), m_MipCount, 0);
    AfterUpload();
}

// Shared by the write, both reads and the type tree, as in Texture2DArray. No height is stored,
// since width serves for both sides.
template<typename Fields>
void CubemapArray::TransferFields(Fields& fields, uint32_t& storedSize)
{
    fields.Version(1);
    fields.Basic("m_Width", m_Width, 0x10);
    fields.Basic("m_CubemapCount", m_CubemapCount, 0x10);
    fields.Basic("m_Format", m_Format);
    fields.Basic("m_MipCount", m_MipCount, 0x10);
    fields.Basic("m_DataSize", storedSize, 0x10);
    fields.Value("m_TextureSettings", m_TextureSettings);
    fields.Basic("m_ColorSpace", m_ColorSpace);
    SetColorSpaceNoApply(m_ColorSpace);
    fields.Basic("m_IsReadable", m_IsReadable);
    fields.Align();
}

// Second half of both reads, a template so that the transfer type selects the matching
// ReadPixelData overload. The pixels must be read before the check, which looks at m_DataSize.
template<typename Transfer>
void CubemapArray::ReadAfterFields(Transfer& transfer, uint32_t storedSize)
{
    // The face size is not stored and is recovered by division: 1008 bytes for 2 cubemaps give
    // 1008 / 12 = 84. A count of 0 or less gives 0 and avoids the division.
    m_FaceSize = storedSize != 0 && m_CubemapCount > 0 ? storedSize / (6u * uint32_t(m_CubemapCount)) : 0;
    ReadPixelData(transfer, 0);
    KeepStoredDataIfSound(m_Width, m_Width, 1, m_FaceSize, 6 * uint64_t(std::max(m_CubemapCount, 0)));
    SetTexelSize(m_Width > 0 ? 1.0f / float(m_Width) : 1.0f, m_Width > 0 ? 1.0f / float(m_Width) : 1.0f);
}

void CubemapArray::WriteToStream(StreamWriteTransfer& transfer)
{
    Texture::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    uint32_t storedSize = uint32_t(m_DataSize);
    TransferFields(fields, storedSize);
    WritePixelData(transfer);
}

// The fields come first, because the face size depends on the cubemap count and the stored size
// they deliver.
void CubemapArray::ReadFromStream(StreamReadTransfer& transfer)
{
    Texture::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    uint32_t storedSize = 0;
    TransferFields(fields, storedSize);
    ReadAfterFields(transfer, storedSize);
}

void CubemapArray::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Texture::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    uint32_t storedSize = uint32_t(m_DataSize);
    TransferFields(fields, storedSize);
    BuildPixelDataTypeTree(transfer);
}

void CubemapArray::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Texture::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    uint32_t storedSize = 0;
    TransferFields(fields, storedSize);
    ReadAfterFields(transfer, storedSize);
}

// --- Texture3D --------------------------------------------------------------------------------

bool Texture3D::InitializeStorage(int width, int height, int depth, TextureFormat format, bool mipmaps)
{
    // Zero and negative sides do not count as powers of two, although the bit test alone would let
    // 0 through.
    auto isPowerOfTwo = [](int value) { return value > 0 && (value & (value - 1)) == 0; };
    // Whether other sizes are allowed can depend on mipmaps, so the flag is part of the question.
    if ((!isPowerOfTwo(width) || !isPowerOfTwo(height) || !isPowerOfTwo(depth)) && !HasNPOTTextureSupport(GetGraphicsCaps().npotSupport, mipmaps))
    {
        ErrorWith(*this, FormatString("NPOT Texture3D is not supported (%dx%dx%d)", width, height, depth));
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorWith(*this, FormatString("Invalid texture format (%d) for Texture3D", int(format)));
        return false;
    }
    // The chain size below is counted texel by texel, which does not describe formats stored in
    // blocks.
    if (IsCompressedTextureFormat(format))
    {
        ErrorWith(*this, FormatString("Texture3D does not support compressed formats (format %d)", int(format)));
        return false;
    }
    // A negative side becomes a very large unsigned value, so one comparison refuses it together
    // with sides above 2048.
    if (uint32_t(width) > kMaxTexture3DSize || uint32_t(height) > kMaxTexture3DSize || uint32_t(depth) > kMaxTexture3DSize)
    {
        ErrorWith(*this, FormatString("Texture3D has out of range width / height / depth (%dx%dx%d, max allowed %d)", width, height, depth, kMaxTexture3DSize));
        return false;
    }
    // The longest side sets the count, and shorter sides stay at 1 once they get there: 64x16x4
    // gives 1 + 6 = 7 levels.
    const int mipCount = mipmaps ? 1 + FloorLog2(std::max({width, height, depth})) : 1;
    const uint64_t size = ComputeMipChainSize3D(mipCount, width, height, depth, format);
    if (size >= kMaxPixelBufferBytes)
    {
        ErrorWith(*this, FormatString("Texture3D (%dx%dx%d) is too large, currently up to 2GB is allowed", width, height, depth));
        return false;
    }
    // One spare texel after the data.
    uint8_t* data = AllocatePixelBuffer(size + uint64_t(GetBytesFromTextureFormat(format)), 0xCD);
    if (data == nullptr)
        return false;
    // The size is passed without the spare texel, so uploads and saved data do not include it.
    InstallData(data, size);
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    SetTexelSize(width > 0 ? 1.0f / float(width) : 1.0f, height > 0 ? 1.0f / float(height) : 1.0f);
    return true;
}

// The volume is one mip chain whose depth shrinks too, so a single call covers it, unlike the
// arrays with their call per element.
void Texture3D::RebuildMipChain()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    CreateMipMaps(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

// Slice size and image size are the same here, because the levels of a volume form one block that
// cannot be split by layer.
void Texture3D::FillAsyncUploadDesc(TextureUploadRequest& request)
{
    // A volume always uploads the linear form of its format.
    const bool sound = HasSoundHeader(m_Width, m_Height, m_Depth);
    const uint64_t size = sound ? ComputeMipChainSize3D(m_MipCount, m_Width, m_Height, m_Depth, m_Format) : 0;
    // The shared function chooses the format by color space, so its choice is replaced after it
    // succeeds.
    if (FillPixelBufferUploadDesc(request, m_Height, m_Depth, size, size))
        request.format = GetGraphicsFormat(m_Format, false);
}

void Texture3D::UploadToDevice()
{
    if (m_Data == nullptr || m_DataSize == 0 || !HasGfxDevice())
        return;
    // Passes linear as the asynchronous request does, so both upload paths give the same device
    // format.
    GetGfxDevice().UploadTexture3D(m_TextureID, m_Data, size_t(m_DataSize), m_Width, m_Height, m_Depth, GetGraphicsFormat(m_Format, false), m_MipCount, 0);
    AfterUpload();
}

// Reads one mip level as float colors, slice after slice. It returns false for missing pixels, a
// level out of range or an output array that is too small. If a slice fails, the slices before it
// have already been written to the output.
bool Texture3D::GetPixels(int level, ColorRGBAf* out, int outCount) const
{
    if (m_Data == nullptr || level < 0 || level >= m_MipCount)
        return false;
    const int width = std::max(m_Width >> level, 1), height = std::max(m_Height >> level, 1), depth = std::max(m_Depth >> level, 1);
    // Compared in 64 bits, since a 2048 cube has 2^33 texels and would overflow an int.
    if (int64_t(outCount) < int64_t(width) * height * depth)
        return false;
    // The size of the levels before this one is its offset: in a 4x2x2 volume at 4 bytes per
    // texel, level 1 starts at byte 64.
    const uint8_t* start = m_Data + ComputeMipChainSize3D(level, m_Width, m_Height, m_Depth, m_Format);
    const uint64_t sliceBytes = uint64_t(GetBytesFromTextureFormat(m_Format)) * uint64_t(width) * uint64_t(height);
    for (int slice = 0; slice < depth; ++slice)
        if (!GetImagePixels(start + sliceBytes * uint64_t(slice), width, height, m_Format, 0, 0, width, height, out + int64_t(slice) * width * height))
            return false;
    return true;
}

// Writes its fields by hand, without a color space, as a volume uploads in linear form.
// ReadFromStream depends on this exact order and on both alignments.
void Texture3D::WriteToStream(StreamWriteTransfer& transfer)
{
    Texture::WriteToStream(transfer);
    transfer.Write<int32_t>(m_Width);
    transfer.Write<int32_t>(m_Height);
    transfer.Write<int32_t>(m_Depth);
    transfer.Write<int32_t>(m_Format);
    transfer.Write<int32_t>(m_MipCount);
    transfer.Align();
    transfer.Write<uint32_t>(uint32_t(m_DataSize));
    m_TextureSettings.TransferWrite(transfer);
    transfer.Write<uint8_t>(m_IsReadable ? 1 : 0);
    transfer.Align();
    WritePixelData(transfer);
}

void Texture3D::ReadFromStream(StreamReadTransfer& transfer)
{
    Texture::ReadFromStream(transfer);
    m_Width = transfer.Read<int32_t>();
    m_Height = transfer.Read<int32_t>();
    m_Depth = transfer.Read<int32_t>();
    m_Format = transfer.Read<int32_t>();
    m_MipCount = transfer.Read<int32_t>();
    transfer.Align();
    // Read only to move past the field; the size used is the count in front of the pixels.
    transfer.Read<uint32_t>();
    m_TextureSettings.TransferFastRead(transfer);
    m_IsReadable = transfer.Read<uint8_t>() != 0;
    transfer.Align();
    // Leaves the same spare texel behind the pixels as InitializeStorage does, but zeroed. The
    // format must have been read already.
    ReadPixelData(transfer, uint64_t(GetBytesFromTextureFormat(m_Format)));
    // The whole buffer counts as one element, so what matters here is whether it covers the
    // volume's mip chain.
    KeepStoredDataIfSound(m_Width, m_Height, m_Depth, m_DataSize, 1);
    SetTexelSize(m_Width > 0 ? 1.0f / float(m_Width) : 1.0f, m_Height > 0 ? 1.0f / float(m_Height) : 1.0f);
}

// Declares version 2, the layout with a mip count, and must list the fields in the order
// WriteToStream uses. The size is copied to a local so the buffer's own m_DataSize is not exposed.
void Texture3D::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Texture::BuildTypeTree(transfer);
    transfer.SetVersion(2);
    uint32_t dataSize = uint32_t(m_DataSize);
    transfer.TransferBasic("m_Width", "int", &m_Width, 4, 0x10);
    transfer.TransferBasic("m_Height", "int", &m_Height, 4, 0x10);
    transfer.TransferBasic("m_Depth", "int", &m_Depth, 4, 0x10);
    transfer.TransferBasic("m_Format", "int", &m_Format, 4);
    transfer.TransferBasic("m_MipCount", "int", &m_MipCount, 4, 0x10);
    transfer.Align();
    transfer.TransferBasic("m_DataSize", "unsigned int", &dataSize, 4, 0x10);
    m_TextureSettings.TransferTypeTree(transfer, "m_TextureSettings");
    transfer.TransferBasic("m_IsReadable", "bool", &m_IsReadable, 1);
    transfer.Align();
    BuildPixelDataTypeTree(transfer);
}

void Texture3D::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Texture::ReadWithTypeTree(transfer);
    transfer.SetVersion(2);
    uint32_t storedSize = 0;
    transfer.TransferBasic(m_Width, "m_Width", "int");
    transfer.TransferBasic(m_Height, "m_Height", "int");
    transfer.TransferBasic(m_Depth, "m_Depth", "int");
    transfer.TransferBasic(m_Format, "m_Format", "int");
    // Version 1 stored only whether mips exist. The count is rebuilt from the longest side, as
    // InitializeStorage does it, so the three sides must be read first: 32x8x8 with mips gives 1 +
    // 5 = 6 levels.
    if (transfer.IsStoredVersionAtMost(1))
    {
        bool mipMap = false;
        TransferCheckedBool(transfer, mipMap, "m_MipMap");
        m_MipCount = mipMap ? 1 + FloorLog2(std::max({m_Width, m_Height, m_Depth})) : 1;
    }
    else
        transfer.TransferBasic(m_MipCount, "m_MipCount", "int");
    transfer.TransferBasic(storedSize, "m_DataSize", "unsigned int");
    m_TextureSettings.TransferCheckedRead(transfer, "m_TextureSettings");
    TransferCheckedBool(transfer, m_IsReadable, "m_IsReadable");
    ReadPixelData(transfer, uint64_t(GetBytesFromTextureFormat(m_Format)));
    // Also catches a mip count or side that does not fit the bytes, whether it was stored or
    // derived from the old flag.
    KeepStoredDataIfSound(m_Width, m_Height, m_Depth, m_DataSize, 1);
    SetTexelSize(m_Width > 0 ? 1.0f / float(m_Width) : 1.0f, m_Height > 0 ? 1.0f / float(m_Height) : 1.0f);
}

// Registers the three classes under Texture as their parent, with the object size and the function
// that produces an instance.
void RegisterTextureArrayClasses()
{
    RegisterObjectClass({&Texture2DArray::s_Type, Texture::GetTypeStatic(), "Texture2DArray", "", "Core", 187, sizeof(Texture2DArray),
                         &ProduceObjectOfType<Texture2DArray>});
    RegisterObjectClass({&CubemapArray::s_Type, Texture::GetTypeStatic(), "CubemapArray", "", "Core", 188, sizeof(CubemapArray),
                         &ProduceObjectOfType<CubemapArray>});
    RegisterObjectClass({&Texture3D::s_Type, Texture::GetTypeStatic(), "Texture3D", "", "Core", 117, sizeof(Texture3D), &ProduceObjectOfType<Texture3D>});
}
