/*
 * Keeps a texture's pixels in a reference-counted CPU record and makes one or two device textures
 * from it. InitializeStorage validates a request and passes it to ResetStorage, which replaces the
 * record and works out the device size; RebuildMipChain and UploadToDevice then work from that
 * record. Where the device cannot take the size, the upload sends a scaled copy under m_TextureID
 * and a padded one under m_UnscaledTextureID. Data kept in a resource file takes an asynchronous
 * route, for which FillAsyncUploadDesc makes the same size decisions. The record may have other
 * holders, so pixel changes here come after UnshareImageData.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadRequestPool.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

TypeRecord Texture2D::s_Type;

namespace
{
constexpr int kMaxTexture2DSize = 16384;
constexpr uint32_t kAllocateBuffer = 256;
constexpr uint32_t kFillBuffer = 1;

// Clearing the lowest set bit leaves zero for a power of two: 8 & 7 is 0, while 12 & 11 is 8. Zero
// passes as well, so an empty texture counts as a power of two.
bool IsPowerOfTwoOrZero(int value) { return (value & (value - 1)) == 0; }

// Texture formats a Texture2D may hold: 1-34, 41-59, 62-65.
bool IsTexture2DFormat(TextureFormat format) { return (format >= 1 && format <= 34) || (format >= 41 && format <= 59) || (format >= 62 && format <= 65); }

// Formats without a paired crunched form come back unchanged, so applying this twice is harmless:
// 10 becomes 28, and 28 stays 28.
TextureFormat CrunchedFormFor(TextureFormat format)
{
    switch (format)
    {
        case 10: return 28;
        case 12: return 29;
        case 34: return 64;
        case 47: return 65;
        default: return format;
    }
}

int FullChain(int width, int height) { return CalculateMipMapCount3D(width, height, 1); }
}

// --- SharedTextureData -------------------------------------------------------------------

int GetTextureDataPadding(TextureFormat format) { return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format); }

// The record starts with a reference count of 1 that belongs to the caller, who ends it with
// Release. A request without the allocation bit gives a record that has only its header and a null
// data pointer.
SharedTextureData* SharedTextureData::Create(MemLabelId label, int width, int height, TextureFormat format, uint64_t imageSize, int imageCount, int mipCount,
                                             uint32_t allocation)
{
    SharedTextureData* record = NuvroNew<SharedTextureData>(label);
    record->m_Label = label;
    record->m_Width = width;
    record->m_Height = height;
    record->m_Format = format;
    record->m_ImageSize = imageSize;
    record->m_ImageCount = imageCount;
    record->m_MipCount = mipCount;
    if (allocation >= kAllocateBuffer)
    {
        // A 4x4 image at 4 bytes per pixel takes 64 bytes plus 4 of padding, so 68. A negative
        // image count is treated as zero, and an uncompressed format with no images still gets its
        // padding bytes.
        const uint64_t size = imageSize * uint64_t(std::max(imageCount, 0)) + uint64_t(GetTextureDataPadding(format));
        if (size > 0)
        {
            record->m_Data = static_cast<uint8_t*>(NUVRO_MALLOC(label, size));
            if (record->m_Data == nullptr)
            {
                // The half-built record is freed here, so a caller gets either a record with its
                // buffer or null and has nothing to clean up.
                NuvroDelete(record, label);
                return nullptr;
            }
            record->m_BufferSize = size;
            if ((allocation & 0xFF) != 0)
                std::memset(record->m_Data, 0xCD, size);
        }
    }
    return record;
}

void SharedTextureData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes writes by threads that released earlier visible before the
    // memory is freed.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label is copied out because it is still needed while the record that holds it is being
    // destroyed.
    const MemLabelId label = m_Label;
    if (m_Data != nullptr)
        NUVRO_FREE(label, m_Data);
    SharedTextureData* self = this;
    NuvroDelete(self, label);
}

SharedTextureData* SharedTextureData::Clone() const
{
    // The fill byte is left out because the copy below overwrites the buffer. A record that has no
    // buffer is cloned as a header only.
    SharedTextureData* copy = Create(m_Label, m_Width, m_Height, m_Format, m_ImageSize, m_ImageCount, m_MipCount, m_Data != nullptr ? kAllocateBuffer : 0);
    if (copy != nullptr && m_Data != nullptr)
        std::memcpy(copy->m_Data, m_Data, std::min(copy->m_BufferSize, m_BufferSize));
    return copy;
}

// Buffer size, memory label and reference count are not compared, so a record with a buffer can
// match one without.
bool SharedTextureData::HasSameHeader(const SharedTextureData& other) const
{
    return m_Width == other.m_Width && m_Height == other.m_Height && m_Format == other.m_Format && m_ImageSize == other.m_ImageSize &&
           m_ImageCount == other.m_ImageCount && m_MipCount == other.m_MipCount;
}

// The view borrows the buffer and takes no reference, so it must not outlive the record.
TextureImageData SharedTextureData::GetImageData() const
{
    TextureImageData view;
    view.data = m_Data;
    view.width = m_Width;
    view.height = m_Height;
    view.format = m_Format;
    view.imageSize = m_ImageSize;
    view.imageCount = m_ImageCount;
    view.mipCount = m_MipCount;
    return view;
}

// --- Device dimensions -------------------------------------------------------------------

int NextPowerOfTwo(int value)
{
    if (value <= 0)
        return 0;
    // Subtracting 1 first keeps exact powers unchanged. The shifts then set each bit below the
    // highest one and the final add carries over: 5 gives 4, then 7, then 8, while 8 gives 7 and
    // returns to 8.
    uint32_t v = uint32_t(value) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int(v + 1);
}

int GetDeviceTextureDimension(int size, bool hasMips, TextureFormat format)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int block = GetTextureFormatSizeAlignment(format);
    // Rounds up to whole blocks: with a block of 4, size 5 becomes (5 + 3) / 4 * 4 = 8. Size 0
    // stays 0.
    int value = (size + block - 1) / block * block;
    // Compressed formats can need a power of two even where the next test would accept the size.
    // With npotSupport 1 and the caps flag set, a side of 100 without mips leaves here as 128.
    if (IsCompressedTextureFormat(format) && caps.npotSupport <= 1 && caps.npotCompressedNeedsPowerOfTwo)
        value = NextPowerOfTwo(value);
    // A mip chain needs support level 2, a single image any level above 0. At level 1 an
    // uncompressed side of 100 stays 100 without mips and becomes 128 with them.
    if (hasMips ? caps.npotSupport == 2 : caps.npotSupport > 0)
        return value;
    return NextPowerOfTwo(value);
}

SharedTextureData* MakeDeviceSizeCopy(const TextureImageData& source, int deviceWidth, int deviceHeight, TextureFormat format, int mipCount, bool scaled)
{
    const uint64_t size = mipCount > 1 ? CalculateMipMapOffset(deviceWidth, deviceHeight, format, mipCount) : CalculateImageSizeForFormat(deviceWidth, deviceHeight, format);
    // The fill gives the mips that the source lacks a fixed byte pattern: with 1 source mip and 8
    // target mips, mips 1 to 7 keep it. The caller owns the returned reference.
    SharedTextureData* copy = SharedTextureData::Create(kMemTexture, deviceWidth, deviceHeight, format, size, source.imageCount, mipCount, kAllocateBuffer | kFillBuffer);
    if (copy == nullptr)
        return copy;
    TextureImageData target = copy->GetImageData();
    for (int image = 0; image < source.imageCount; ++image)
        for (int mip = 0; mip < std::min(mipCount, source.mipCount); ++mip)
            CopyTextureImage(source, target, image, mip, !scaled, scaled);
    return copy;
}

// --- Texture2D -----------------------------------------------------------------------------

Texture2D::Texture2D(MemLabelId label, int creationMode) : Texture(label, creationMode)
{
    // Only the id is reserved here; the texture behind it is made when an upload needs a second
    // image. Without a device the id stays invalid, which the later calls test for.
    if (HasGfxDevice())
        m_UnscaledTextureID = GetGfxDevice().CreateTextureID();
}

Texture2D::~Texture2D()
{
    DropImageData();
    DeleteDeviceTextures();
}

void Texture2D::CleanupBeforeDestroy()
{
    if (TextureStreamingManager* streaming = GetTextureStreamingManager())
        streaming->RemoveTexture(*this);
    // The device textures go before the id is freed, since deleting the unscaled one still uses
    // that id. Resetting the id afterwards keeps a repeated call from freeing it twice.
    DeleteDeviceTextures();
    RemoveTextureIDMapping(m_UnscaledTextureID);
    if (m_UnscaledTextureID.IsValid() && HasGfxDevice())
        GetGfxDevice().FreeTextureID(m_UnscaledTextureID);
    m_UnscaledTextureID = TextureID();
    Texture::CleanupBeforeDestroy();
}

void Texture2D::ResetToDefaults()
{
    Texture::ResetToDefaults();
    // The texture leaves the manager before m_StreamingIndex is overwritten, because that index is
    // its slot there. Size, format and pixels are not touched by this method.
    if (TextureStreamingManager* streaming = GetTextureStreamingManager())
        streaming->RemoveTexture(*this);
    m_StreamingIndex = kNotStreamed;
    m_TextureSettings = GLTextureSettings();
    m_StreamingMipmaps = false;
    m_StreamingMipmapsPriority = 0;
}

void Texture2D::ApplyQualitySettings()
{
    // An empty path means there is no resource file to stream from, so there is nothing to start.
    if (m_StreamData.path.empty())
        return;
    const int skip = m_StreamingMipmaps && IsMipStreamingActive() ? std::min(m_MipCount, GetStreamingMaxLevelReduction()) : 0;
    StartAsyncUpload(skip, 1);
}

bool Texture2D::UploadFromAsyncLoad()
{
    TextureStreamingManager* streaming = GetTextureStreamingManager();
    // A stored format of -1 means no storage was set up or loaded yet, so such a texture is not
    // registered. The result comes from the base class and tells OnLoaded whether it must upload
    // by itself.
    if (streaming != nullptr && m_TextureFormat != -1)
        streaming->AddTexture(*this);
    return Texture::UploadFromAsyncLoad();
}

void Texture2D::InitializeClass()
{
    CreateTextureStreamingManager();
    CreateAsyncReadbackManager();
}

void Texture2D::CleanupClass()
{
    // Torn down in the reverse order of InitializeClass.
    DestroyAsyncReadbackManager();
    DestroyTextureStreamingManager();
}

// The streamed load is tried first. If it does not start and there are stored images, they are
// uploaded at once; in the remaining cases a texture backed by a resource file gives up its CPU
// record.
void Texture2D::OnLoaded(int loadMode)
{
    if ((loadMode & 0x20) != 0)
        return;
    // A texture stored without any image (an atlas its user fills at run time) has nothing
    // to upload until it is given pixels.
    if (!UploadFromAsyncLoad() && m_ImageData != nullptr && m_ImageCount > 0)
        UploadToDevice();
    else if (!m_StreamData.path.empty())
        DropImageData();
}

TextureFormat Texture2D::GetTextureFormat() const
{
    if (m_ImageData != nullptr)
        return m_ImageData->GetFormat();
    return m_TextureFormat == -1 ? kTexFormatARGB32 : m_TextureFormat;
}

// Counts from the texture's own size, not the device size that ResetStorage clamps against: a side
// of 100 has 7 mips, its 128 device side has 8.
int Texture2D::FullMipChainCount() const { return HasMipMap() ? FullChain(m_Width, m_Height) : 1; }

MemLabelId Texture2D::GetImageDataLabel() const { return GetMemoryLabel().identifier == kMemTextureCache.identifier ? kMemTextureCache : kMemTexture; }

// Gives up only this texture's reference; the record lives on while someone else holds one.
void Texture2D::DropImageData()
{
    if (m_ImageData != nullptr)
        m_ImageData->Release();
    m_ImageData = nullptr;
}

void Texture2D::DeleteDeviceTextures()
{
    // With no device there is nothing to delete, but the flags must still be cleared so that the
    // texture does not claim device copies.
    if (!HasGfxDevice())
    {
        m_CreatedOnDevice = m_HasUnscaled = false;
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // A native texture registered from outside is only unregistered, not deleted. Once an upload
    // has set m_CreatedOnDevice, the delete below applies instead. This reads m_CreationFlags, so
    // the flags must still describe the old texture when this runs.
    if ((m_CreationFlags & kTex2DCreateExternal) != 0 && !m_CreatedOnDevice && m_TextureID.IsValid())
        device.UnregisterNativeTexture(m_TextureID);
    if (m_CreatedOnDevice && m_TextureID.IsValid())
        device.DeleteTexture(m_TextureID);
    m_CreatedOnDevice = false;
    if (m_HasUnscaled && m_UnscaledTextureID.IsValid())
        device.DeleteTexture(m_UnscaledTextureID);
    m_HasUnscaled = false;
}

// The checks come before ResetStorage, the step that discards the current record, so a refused
// request leaves the existing pixels in place.
bool Texture2D::InitializeStorage(int width, int height, TextureFormat format, uint32_t creationFlags, int imageCount, int mipCount, intptr_t nativeTexture,
                                  int dimension)
{
    (void)dimension;
    // The unsigned casts catch negative sizes in the same test: -1 becomes 4294967295. Zero is
    // accepted, and UploadToDevice later returns early for it.
    if (uint32_t(width) > kMaxTexture2DSize || uint32_t(height) > kMaxTexture2DSize)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsTexture2DFormat(format))
    {
        ErrorStringObject(FormatString("Invalid texture format (%d) for Texture2D", int(format)).c_str(), GetInstanceID());
        return false;
    }
    if (format >= 15 && format <= 22 && !GetGraphicsCaps().IsFormatSupported(GetGraphicsFormat(format, false), kUsageSample, 0))
    {
        ErrorStringObject(FormatString("TextureFormat %d is not supported on this platform", int(format)).c_str(), GetInstanceID());
        return false;
    }
    const bool mips = (creationFlags & kTex2DCreateMips) != 0;
    // -1 asks for the full chain, counted at the device size. If a 100x100 texture must become
    // 128x128 there, the count is 8.
    if (mipCount == -1)
        mipCount = mips ? FullChain(GetDeviceTextureDimension(width, true, format), GetDeviceTextureDimension(height, true, format)) : 1;

    uint64_t imageSize = 0;
    if (IsCrunchedTextureFormat(format))
        creationFlags |= kTex2DCreateCrunched;
    // A crunched texture keeps an image size of 0 here, because the length of packed data does not
    // follow from its dimensions.
    if ((creationFlags & kTex2DCreateCrunched) == 0)
    {
        // The chain stored is the one the storage keeps (clamped to the full chain).
        const int storedMips = std::clamp(mipCount, 1, std::max(FullChain(width, height), 1));
        // The offset of the mip just past the chain equals the byte size of the chain. For 8x8 at
        // 4 bytes per pixel and 4 mips that is 256 + 64 + 16 + 4 = 340.
        imageSize = mips ? CalculateMipMapOffset(width, height, format, storedMips) : CalculateImageSizeForFormat(width, height, format);
    }
    const uint64_t total = imageSize * uint64_t(std::max(imageCount, 0));
    // Images and padding together must fit in 32 bits: 4294967292 bytes plus 4 of padding is one
    // byte too many.
    if (total > UINT32_MAX || total + uint64_t(GetTextureDataPadding(format)) > UINT32_MAX)
        return false;
    if (nativeTexture != 0 && HasGfxDevice())
    {
        GetGfxDevice().RegisterNativeTexture(m_TextureID, nativeTexture, kTexDim2D);
        // The external flag makes ResetStorage skip the CPU record, as the pixels live in the
        // native texture.
        creationFlags |= kTex2DCreateExternal;
    }
    if ((creationFlags & kTex2DCreateCrunched) != 0)
        format = CrunchedFormFor(format);
    ResetStorage(width, height, format, imageSize, creationFlags, imageCount, mipCount);
    return true;
}

void Texture2D::ResetStorage(int width, int height, TextureFormat format, uint64_t imageSize, uint32_t creationFlags, int imageCount, int mipCount)
{
    TextureStreamingManager* streaming = GetTextureStreamingManager();
    // The texture is taken out of streaming while its old size and format still stand, and is
    // added again at the end with the new ones.
    if (streaming != nullptr)
        streaming->RemoveTexture(*this);
    DropImageData();
    // Must run before m_CreationFlags is replaced, since DeleteDeviceTextures uses the old flags
    // to tell an external texture from one made here.
    if ((creationFlags & kTex2DCreateKeepDeviceTexture) == 0)
        DeleteDeviceTextures();
    m_CreationFlags = creationFlags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_CompleteImageSize = int32_t(imageSize);
    m_ImageCount = imageCount;
    const bool mips = (creationFlags & kTex2DCreateMips) != 0;
    m_GPUWidth = GetDeviceTextureDimension(width, mips, format);
    m_GPUHeight = GetDeviceTextureDimension(height, mips, format);
    // A request beyond the chain gets the full chain.
    m_MipCount = std::clamp(mipCount, 1, std::max(FullChain(m_GPUWidth, m_GPUHeight), 1));
    // If the buffer cannot be allocated, m_ImageData stays null and a later upload reports that
    // there is no data.
    if ((creationFlags & kTex2DCreateExternal) == 0)
        m_ImageData = SharedTextureData::Create(GetImageDataLabel(), width, height, format, imageSize, imageCount, m_MipCount,
                                                kAllocateBuffer | ((creationFlags & kTex2DCreateNoFill) != 0 ? 0 : kFillBuffer));
    SetTexelSize(m_GPUWidth > 0 ? 1.0f / float(m_GPUWidth) : 1.0f, m_GPUHeight > 0 ? 1.0f / float(m_GPUHeight) : 1.0f);
    // Taken from the requested size, not the device size, because UploadToDevice uses it to decide
    // whether a copy at the device size is needed.
    m_PowerOfTwo = IsPowerOfTwoOrZero(width) && IsPowerOfTwoOrZero(height);
    if (streaming != nullptr && streaming->IsActive())
        streaming->AddTexture(*this);
}

void Texture2D::GetTexelSize(float& x, float& y) const
{
    // With a second texture present, the one under m_TextureID is scaled, so the texel size is
    // given for the original dimensions instead of the value set through SetTexelSize.
    if (m_HasUnscaled && m_Width > 0 && m_Height > 0)
    {
        x = 1.0f / float(m_Width);
        y = 1.0f / float(m_Height);
        return;
    }
    Texture::GetTexelSize(x, y);
}

// Answers for the format and the mip chain only and does not look at the size; callers combine it
// with their own power-of-two test.
bool Texture2D::CanUseNPOT() const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.npotCompressedNeedsPowerOfTwo && IsCompressedTextureFormat(GetTextureFormat()))
        return false;
    return HasMipMap() ? caps.npotSupport == 2 : caps.npotSupport > 0;
}

void Texture2D::ApplySettings()
{
    // The check runs on the shared settings first, so the main and the unscaled texture both
    // receive the same checked values.
    m_TextureSettings.CheckFilterSupport(GetTextureFormat());
    ApplyTextureSettings(m_TextureSettings, m_TextureID, GetDimension(), HasMipMap(), !m_PowerOfTwo, nullptr, GetSamplerColorSpace());
    if (m_HasUnscaled)
        ApplyTextureSettings(m_TextureSettings, m_UnscaledTextureID, GetDimension(), HasMipMap(), !m_PowerOfTwo, nullptr, GetSamplerColorSpace());
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    if (makeNoLongerReadable)
    {
        // Cleared before the upload, which reads m_IsReadable to choose its flags and to decide
        // whether to drop the CPU record. m_DataReleased then stops UploadToGfxDevice and
        // HasReloadableData from counting on data that is gone.
        m_IsReadable = false;
        m_DataReleased = true;
    }
    // Compressed formats are left out here because RebuildMipChain would log an error for them;
    // their stored mips are uploaded as they are.
    if (updateMipmaps && !IsCompressedTextureFormat(GetTextureFormat()))
        RebuildMipChain();
    UploadToDevice();
}

void Texture2D::RebuildMipChain()
{
    if ((m_CreationFlags & kTex2DCreateMips) == 0 && !HasMipMap())
        return;
    if (m_ImageData == nullptr || m_ImageData->GetData() == nullptr)
        return;
    if (IsCompressedTextureFormat(m_ImageData->GetFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Other holders of the record must not see their mips change. The reference below is taken
    // afterwards because this call may replace m_ImageData.
    UnshareImageData();
    const SharedTextureData& data = *m_ImageData;
    for (int image = 0; image < std::max(data.GetImageCount(), 1); ++image)
        CreateMipMaps(data.GetData() + data.GetImageSize() * uint64_t(image), data.GetWidth(), data.GetHeight(), 1, data.GetFormat());
    ++m_ImageContentsCount;
}

bool Texture2D::Resize(int width, int height, TextureFormat format, bool hasMipMap)
{
    if (!m_IsReadable)
    {
        ErrorStringObject("Texture is not readable.", GetInstanceID());
        return false;
    }
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", GetInstanceID());
        return false;
    }
    // The storage is rebuilt with one image and a full or single-level chain. Old pixels are not
    // carried over, the old device texture is deleted, and nothing reaches the device until the
    // next upload.
    return InitializeStorage(width, height, format, hasMipMap ? uint32_t(kTex2DCreateMips) : 0u, 1, -1, 0, kTexDim2D);
}

void Texture2D::UploadImage(SharedTextureData* image, TextureID id, uint32_t uploadFlags)
{
    Texture2DUploadRequest request;
    request.texture = id;
    request.data = image->GetData();
    // Leaves the padding out and never exceeds the real buffer, so the device is not told of more
    // bytes than exist.
    request.dataSize = std::min<uint64_t>(image->GetImageSize() * uint64_t(std::max(image->GetImageCount(), 1)), image->GetBufferSize());
    request.width = image->GetWidth();
    request.height = image->GetHeight();
    request.mipCount = image->GetMipCount();
    request.format = image->GetFormat();
    request.uploadFlags = uploadFlags;
    request.usageMode = m_LightmapFormat;
    request.colorSpace = GetGfxDeviceServices().getActiveColorSpace() == 1 ? m_ColorSpace : 0;
    request.mipsToSkip = GetMasterTextureLimit();
    request.skipOneMoreLevel = m_LightmapFormat == 6 && (m_Width < image->GetWidth() || m_Height < image->GetHeight());
    UploadTexture2DData(request);
    AddTextureIDMapping(id, this);
    // Judged by the image being sent, not by m_PowerOfTwo: a 100x100 texture sent as a 128x128
    // copy counts as a power of two.
    const bool nonPowerOfTwo = (image->GetWidth() & (image->GetWidth() - 1)) != 0 || (image->GetHeight() & (image->GetHeight() - 1)) != 0;
    ApplyTextureSettings(m_TextureSettings, id, GetDimension(), image->GetMipCount() > 1, nonPowerOfTwo, nullptr, GetSamplerColorSpace());
    // The upload consumed the bytes; the device is told the record is done with.
    if (HasGfxDevice())
        GetGfxDevice().ReleaseSharedTextureData(image);
}

void Texture2D::UploadToDevice()
{
    // A record without pixels (its bytes were never stored, or were refused) has nothing
    // the device could be handed.
    if (m_ImageData == nullptr || m_ImageData->GetData() == nullptr)
    {
        // An external texture has no CPU record by design, so this is only a warning; for other
        // textures the missing pixels are an error.
        if ((m_CreationFlags & kTex2DCreateExternal) != 0)
            WarningStringObject("You are trying to upload data for texture created with external texture pointer", GetInstanceID());
        else
            ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_ImageData->GetWidth() == 0 || m_ImageData->GetHeight() == 0)
        return;
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;

    // The images handed to the device: the data itself when the device takes its size,
    // else a scaled (or, for usage mode 6, padded) copy at the device size.
    SharedTextureData* main = nullptr;
    SharedTextureData* second = nullptr;
    const TextureFormat format = m_ImageData->GetFormat();
    const int block = GetTextureFormatSizeAlignment(format);
    const int width = m_ImageData->GetWidth(), height = m_ImageData->GetHeight();
    // Crunched data is a packed blob, not pixels: it cannot be copied to the device size
    // and goes to the device as it is (the upload unpacks it).
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTex2DCreateCrunched) != 0;
    // The data goes out unchanged only if both sides are whole blocks and the size is a power of
    // two or the device accepts others. With a block of 4, a 10-wide image fails the first test
    // whatever the device supports.
    if (crunched || (width % block == 0 && height % block == 0 && (m_PowerOfTwo || CanUseNPOT())))
    {
        main = second = m_ImageData;
        // One reference each for main and second, because both are released separately below. The
        // texture's own reference keeps the record alive.
        m_ImageData->AddRef();
        m_ImageData->AddRef();
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
    }
    else
    {
        const int gpuWidth = std::max(m_GPUWidth, 1), gpuHeight = std::max(m_GPUHeight, 1);
        const int deviceMips = HasMipMap() ? FullChain(gpuWidth, gpuHeight) : 1;
        const TextureImageData source = m_ImageData->GetImageData();
        auto makeCopy = [&](TextureFormat copyFormat, int copyMips, bool scaled) {
            return MakeDeviceSizeCopy(source, gpuWidth, gpuHeight, copyFormat, copyMips, scaled);
        };
        if (m_LightmapFormat != 6)
        {
            // Scaling works on single pixels, so a compressed image is scaled into RGBA32. The
            // second copy keeps the original format and size and is only padded.
            main = makeCopy(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format, deviceMips, true);
            second = makeCopy(format, deviceMips, false);
        }
        else
        {
            // Usage mode 6 sends one padded image in its own format. second merely holds a
            // reference so that the shared clean-up below fits this case too.
            main = makeCopy(format, deviceMips, false);
            second = m_ImageData;
            m_ImageData->AddRef();
        }
        if (main == nullptr || second == nullptr)
        {
            if (main != nullptr)
                main->Release();
            if (second != nullptr)
                second->Release();
            ErrorStringObject("Out of memory while preparing the texture upload", GetInstanceID());
            return;
        }
    }
    // Mode 6 has no second texture, so the device size and texel size must describe the padded
    // image that is really sent.
    if (m_LightmapFormat == 6)
    {
        m_GPUWidth = main->GetWidth();
        m_GPUHeight = main->GetHeight();
        SetTexelSize(1.0f / float(m_GPUWidth), 1.0f / float(m_GPUHeight));
    }

    // The bits add up: a readable crunched texture without the extra creation flag is sent with 1
    // + 2 + 4 = 7.
    uint32_t uploadFlags = 1;
    if (m_IsReadable)
        uploadFlags |= 2;
    if ((m_CreationFlags & kTex2DCreateUploadFlag8) != 0)
        uploadFlags |= 8;
    if (IsCrunchedTextureFormat(format) || (m_CreationFlags & kTex2DCreateCrunched) != 0)
        uploadFlags |= 4;
    UploadImage(main, m_TextureID, uploadFlags);
    m_CreatedOnDevice = true;
    main->Release();

    // The second image is needed only where the device size differs. A 100x100 texture on a
    // 128x128 device size sends both; a 128x128 one stops after the first.
    if ((m_Width != m_GPUWidth || m_Height != m_GPUHeight) && m_LightmapFormat != 6)
    {
        m_HasUnscaled = true;
        UploadImage(second, m_UnscaledTextureID, 1);
    }
    second->Release();
    if (HasGfxDevice())
        GetGfxDevice().SetTextureName(m_TextureID, GetName());
    // Done last, because the direct path and the source view both read from this record.
    if (!m_IsReadable)
        DropImageData();
}

bool Texture2D::UploadImageDirect(const ImageReference& image, uint32_t uploadFlags)
{
    // Applies only to a texture without a CPU record, as the pixels would otherwise disagree with
    // it. Size and format must match exactly, since nothing is converted here.
    if (m_ImageData != nullptr || image.GetWidth() != m_Width || image.GetHeight() != m_Height || image.GetFormat() != m_TextureFormat)
        return false;
    const size_t size = size_t(image.GetHeight()) * size_t(image.GetRowBytes());
    // An existing device texture has its full area overwritten in place; uploadFlags plays no part
    // on this path.
    if (m_CreatedOnDevice && HasGfxDevice())
    {
        GetGfxDevice().UploadTextureSubData2D(m_TextureID, image.GetImageData(), size, 0, 0, 0, m_Width, m_Height,
                                              GetGraphicsFormat(m_TextureFormat, m_ColorSpace == 1));
        return true;
    }
    Texture2DUploadRequest request;
    request.texture = m_TextureID;
    request.data = image.GetImageData();
    request.dataSize = size;
    request.width = m_Width;
    request.height = m_Height;
    request.format = m_TextureFormat;
    request.uploadFlags = uploadFlags;
    request.colorSpace = GetGfxDeviceServices().getActiveColorSpace() == 1 ? m_ColorSpace : 0;
    request.mipsToSkip = GetMasterTextureLimit();
    if (!m_CreatedOnDevice)
        AddTextureIDMapping(m_TextureID, this);
    UploadTexture2DData(request);
    ApplySettings();
    m_CreatedOnDevice = true;
    return true;
}

void Texture2D::UnloadFromGfxDevice(bool forceUnloadAll)
{
    // Released data cannot be uploaded again, so the device copy is the last one and is kept
    // unless the caller forces the unload.
    if (m_DataReleased && !forceUnloadAll)
        return;
    DeleteDeviceTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_DataReleased)
        return;
    // An unreadable texture drops its CPU record after uploading, so its pixels have to come from
    // disk again. A readable one without a record goes on to UploadToDevice, which reports the
    // missing data.
    if (m_ImageData == nullptr && !m_IsReadable)
    {
        TryReloadFromDisk(nullptr, false);
        return;
    }
    UploadToDevice();
}

// Only reads the record, so unlike the overload that hands out a writable view it neither unshares
// the data nor raises the contents count.
bool Texture2D::ExtractImage(ImageReference& destination, int blitMode) const
{
    if (m_ImageData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    return ExtractTextureImage(m_ImageData->GetImageData(), destination, ImageBlitMode(blitMode), false, 0);
}

// Makes the choices of UploadToDevice from the header alone, before the pixels have been read, and
// records them in the request for the code that completes it.
void Texture2D::FillAsyncUploadDesc(TextureUploadRequest& request)
{
    const TextureFormat format = GetTextureFormat();
    request.format = GetGraphicsFormat(format, m_ColorSpace == 1);
    request.imageSize = size_t(m_CompleteImageSize);
    request.imageCount = uint32_t(std::max(m_ImageCount, 0));
    // Set before the upload has finished, so that a DeleteDeviceTextures in the meantime still
    // deletes the texture.
    m_CreatedOnDevice = true;
    // Cube maps keep their whole chain in the file; the read completion drops their top mips.
    if (GetDimension() != kTexDim2D || m_ImageCount != 1 || m_Width < 1 || m_Height < 1)
        return;
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTex2DCreateCrunched) != 0;
    int width = m_Width, height = m_Height, mipCount = std::max(m_MipCount, 1);
    // Skipped top mips are not read: the read starts at the first kept one.
    const int skip = crunched ? 0 : std::clamp(request.skippedMips, 0, mipCount - 1);
    if (skip > 0)
    {
        // The offset must be computed before width and height shrink. For 256x256 at 4 bytes per
        // pixel with 9 mips and 2 skipped, the read moves 262144 + 65536 = 327680 bytes on and
        // covers the 7 mips from 64x64 down, 21844 bytes.
        request.fileOffset += CalculateMipMapOffset(width, height, format, skip);
        width = std::max(width >> skip, 1);
        height = std::max(height >> skip, 1);
        mipCount -= skip;
        request.imageSize = size_t(CalculateMipMapOffset(width, height, format, mipCount));
        // The skip is already part of the offset and size, so it is cleared to keep it from being
        // applied a second time.
        request.skippedMips = 0;
    }
    request.width = width;
    request.height = height;
    // The low byte of settings carries the mip count and the other bits are kept. A full chain at
    // the maximum side of 16384 has 15 mips, so it fits.
    request.settings = (request.settings & ~0xFFu) | (uint32_t(mipCount) & 0xFF);
    const bool hasMips = mipCount > 1;
    const int deviceWidth = GetDeviceTextureDimension(width, hasMips, format), deviceHeight = GetDeviceTextureDimension(height, hasMips, format);
    const int block = GetTextureFormatSizeAlignment(format);
    const bool powerOfTwo = IsPowerOfTwoOrZero(width) && IsPowerOfTwoOrZero(height);
    // Crunched data is a packed blob: it goes to the device as it is.
    const bool copies = !crunched && !(width % block == 0 && height % block == 0 && (powerOfTwo || CanUseNPOT()));
    if (!copies)
        SetTexelSize(1.0f / float(width), 1.0f / float(height));
    else
    {
        // The request describes two device-size images: converted, in RGBA32 for compressed
        // formats, and sourceCopy in the stored format. They match main and second in
        // UploadToDevice.
        request.flags |= kTextureUploadNeedsConversion;
        const int deviceMips = hasMips ? FullChain(deviceWidth, deviceHeight) : 1;
        const TextureFormat mainFormat = IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format;
        request.converted = {size_t(CalculateMipMapOffset(deviceWidth, deviceHeight, mainFormat, deviceMips)), 1, GetGraphicsFormat(mainFormat, m_ColorSpace == 1),
                             deviceWidth, deviceHeight};
        request.sourceCopy = {size_t(CalculateMipMapOffset(deviceWidth, deviceHeight, format, deviceMips)), 1, request.format, deviceWidth, deviceHeight};
        if (m_LightmapFormat == 6)
        {
            m_GPUWidth = deviceWidth;
            m_GPUHeight = deviceHeight;
        }
    }
    if (deviceWidth != width || deviceHeight != height)
    {
        if (m_LightmapFormat != 6)
        {
            // The unscaled texture is announced here and m_HasUnscaled is set at once, so
            // GetTexelSize already answers for the original size.
            request.flags |= kTextureUploadSecondImage;
            m_HasUnscaled = true;
            request.secondTexture = m_UnscaledTextureID;
        }
        else
            SetTexelSize(1.0f / float(deviceWidth), 1.0f / float(deviceHeight));
    }
}

bool Texture2D::RequestStreamedUpload(int mip)
{
    // The clamp lets the full mip count through; for a plain 2D texture FillAsyncUploadDesc lowers
    // it further so that at least one mip is read.
    return StartAsyncUpload(std::clamp(mip, 0, CountMipmaps()), 1);
}

bool Texture2D::HasReloadableData() const
{
    if (m_DataReleased || (m_CreationFlags & kTex2DCreateExternal) != 0)
        return false;
    if (m_ImageData != nullptr || m_IsReadable)
        return true;
    return Texture::HasReloadableData();
}

// The caller must Release a non-null result. While it is held the count is above 1, which makes
// UnshareImageData give the texture a clone to write to.
SharedTextureData* Texture2D::AcquireImageData() const
{
    if (m_ImageData != nullptr)
        m_ImageData->AddRef();
    return m_ImageData;
}

bool Texture2D::SetImageData(SharedTextureData* data)
{
    if (m_ImageData != nullptr && data != nullptr && !m_ImageData->HasSameHeader(*data))
        return false;
    // The new reference is taken before the old one is dropped. If data is the current record with
    // a count of 1, the other order would free it before it is stored again.
    if (data != nullptr)
        data->AddRef();
    DropImageData();
    m_ImageData = data;
    return true;
}

void Texture2D::UnshareImageData()
{
    // A count of 1 means this texture is the sole holder and can write in place without a copy.
    if (m_ImageData == nullptr || m_ImageData->GetRefCount() == 1)
        return;
    SharedTextureData* copy = m_ImageData->Clone();
    if (copy == nullptr)
        return;
    m_ImageData->Release();
    m_ImageData = copy;
}

bool Texture2D::ExtractImage(ImageReference& out, int imageIndex, int mip)
{
    if (m_ImageData == nullptr || m_ImageData->GetData() == nullptr || IsCompressedTextureFormat(m_ImageData->GetFormat()))
        return false;
    if (imageIndex < 0 || imageIndex >= m_ImageData->GetImageCount() || mip < 0 || mip >= std::max(m_ImageData->GetMipCount(), 1))
        return false;
    // Unsharing comes before the pointer is taken, since it may move the pixels to a new buffer.
    // The contents count goes up already here because the caller can write through the view
    // unnoticed.
    UnshareImageData();
    ++m_ImageContentsCount;
    const SharedTextureData& data = *m_ImageData;
    // Sides halve per mip but stop at 1: mip 2 of an 8x2 image is 2x1.
    const int width = std::max(data.GetWidth() >> mip, 1), height = std::max(data.GetHeight() >> mip, 1);
    // Skips whole images first, then the larger mips. For 8x8 at 4 bytes per pixel with a full
    // chain, image 1 mip 1 starts at 340 + 256 = 596.
    uint8_t* start = data.GetData() + data.GetImageSize() * uint64_t(imageIndex) + CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), data.GetFormat(), mip);
    out = ImageReference(width, height, GetBytesForTextureFormatRow(width, data.GetFormat()), data.GetFormat(), start);
    return true;
}

Texture2D* CreateTexture2DObject(int loadMode, MemLabelId label)
{
    Texture2D* texture = NewObject<Texture2D>(label);
    // Defaults must be in place before OnLoaded, which can already register the texture for
    // streaming or start an upload.
    texture->ResetToDefaults();
    texture->OnLoaded(loadMode);
    return texture;
}

void RegisterTexture2DClass()
{
    // Hands over the class hooks that create and destroy the streaming and readback managers, with
    // Texture as the base type.
    RegisterObjectClass({&Texture2D::s_Type, Texture::GetTypeStatic(), "Texture2D", "", "Core", 28, sizeof(Texture2D), &ProduceObjectOfType<Texture2D>, &Texture2D::InitializeClass,
                         nullptr, &Texture2D::CleanupClass});
}
