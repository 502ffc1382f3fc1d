/*
 * Adapts the Texture2D storage, upload, mip and async paths to six square faces laid out one after
 * another in a single image buffer. Storage is checked and created first; the upload and the mip
 * rebuild then test the face count and the data again before they step through the buffer.
 * Crunched data is unpacked into a temporary buffer for the upload and leaves the stored image as
 * it was.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadRequestPool.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord Cubemap::s_Type;

namespace
{
constexpr int kCubeFaces = 6;
// A power of two shares no bits with its predecessor: 64 & 63 is 0, while 96 & 95 is 64. Zero and
// negative values are rejected first.
bool IsPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }
}

Cubemap::Cubemap(MemLabelId label, int creationMode) : Texture2D(label, creationMode), m_SourceTextures(label)
{
    // Gives each face a slot with an empty reference from the start.
    m_SourceTextures.resize_initialized(kCubeFaces, PPtr<Texture2D>());
}

template<typename Fields>
void Cubemap::TransferFields(Fields& fields)
{
    fields.Array("m_SourceTextures", m_SourceTextures, [&](PPtr<Texture2D>& source) { fields.Reference("data", source); });
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(Cubemap)

bool Cubemap::InitializeStorage(int width, int height, TextureFormat format, uint32_t creationFlags, int imageCount, int mipCount, intptr_t nativeTexture,
                                int dimension)
{
    (void)imageCount;
    (void)dimension;
    // The mip test is passed along because support can differ between textures with and without
    // mips. This check runs before the square one, so a 100 x 50 request on a device without
    // support reports the size error.
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && !HasNPOTTextureSupport(GetGraphicsCaps().npotSupport, mipCount > 1))
    {
        ErrorStringObject("NPOT Cubemaps are not supported", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // The caller's image count and dimension are ignored; six images and the cube dimension are
    // forced here.
    return Texture2D::InitializeStorage(width, width, format, creationFlags, kCubeFaces, mipCount, nativeTexture, kTexDimCUBE);
}

void Cubemap::UploadToDevice()
{
    // Only six square faces are read; anything else stops before the device sees it.
    if (GetGPUWidth() != GetGPUHeight() || m_ImageData == nullptr || m_ImageData->GetImageCount() != kCubeFaces || m_ImageData->GetData() == nullptr)
    {
        ErrorStringObject("GetGPUWidth() != GetGPUHeight() || GetImageCount() != 6", GetInstanceID());
        return;
    }
    UnshareImageData();
    // This reference keeps the pixels alive during the upload and has to be released on each path
    // below, including the decrunch failure.
    SharedTextureData* data = AcquireImageData();
    const TextureFormat format = data->GetFormat();
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTex2DCreateCrunched) != 0;
    // The texture's own colour space counts only while the active one is 1; otherwise the format
    // is chosen as if it were 0.
    const int colorSpace = GetGfxDeviceServices().getActiveColorSpace() == 1 ? m_ColorSpace : 0;
    const uint8_t* bytes = data->GetData();
    size_t faceSize = size_t(data->GetImageSize());
    uint8_t* decoded = nullptr;
    TextureFormat uploadFormat = format;
    uint32_t uploadFlags = 1;
    if (crunched)
    {
        const uint64_t blob = data->GetBufferSize();
        // The blob size is 64-bit but the unpacker takes 32 bits, so it is capped rather than
        // wrapped.
        uint32_t size = uint32_t(std::min<uint64_t>(blob, UINT32_MAX));
        // uploadFormat goes in as the crunched format and comes back as the unpacked one. First
        // level 0 keeps the whole chain, so the width and mip count of the stored image still fit
        // the result.
        decoded = DecompressCrunchedTexture(bytes, size, uploadFormat, data->GetMipCount(), data->GetWidth(), data->GetHeight(), kCubeFaces, kMemTempAlloc, 0);
        if (decoded == nullptr)
        {
            ErrorStringObject("Decrunching failed.", GetInstanceID());
            data->Release();
            return;
        }
        bytes = decoded;
        // The buffer holds six equally long mip chains, so 60000 bytes give a face size of 10000,
        // which is also the step between faces.
        faceSize = size / kCubeFaces;
        uploadFlags = 4;
    }
    // Without a device the upload is skipped, but the mapping, settings and created flag below are
    // still set.
    if (HasGfxDevice())
        GetGfxDevice().UploadTextureCube(m_TextureID, bytes, faceSize, data->GetWidth(), GetGraphicsFormat(uploadFormat, colorSpace == 1), data->GetMipCount(),
                                         uploadFlags);
    // The temporary buffer belongs to this function and is freed under the label it was allocated
    // with.
    if (decoded != nullptr)
        NUVRO_FREE(kMemTempAlloc, decoded);
    if (HasGfxDevice())
        GetGfxDevice().ReleaseSharedTextureData(data);
    data->Release();
    AddTextureIDMapping(m_TextureID, this);
    // The wrap modes are overwritten in the texture's own settings before these are applied, so
    // other values set earlier do not survive an upload.
    m_TextureSettings.m_WrapU = m_TextureSettings.m_WrapV = m_TextureSettings.m_WrapW = kTexWrapClamp;
    ApplySettings();
    if (HasGfxDevice())
        GetGfxDevice().SetTextureName(m_TextureID, GetName());
    m_CreatedOnDevice = true;
    // Comes last because the steps above still need the CPU image.
    if (!m_IsReadable)
        DropImageData();
}

void Cubemap::RebuildMipChain()
{
    if (!HasMipMap())
        return;
    // Smaller levels are computed from single texels, which block-compressed data does not offer.
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_ImageData == nullptr || m_ImageData->GetImageCount() != kCubeFaces || m_ImageData->GetData() == nullptr)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    UnshareImageData();
    // Each face starts at its index times the image size, computed in 64 bits, and its mips are
    // built inside its own chain. The width serves as the height too, as faces are square.
    for (int face = 0; face < kCubeFaces; ++face)
        CreateMipMaps(m_ImageData->GetData() + m_ImageData->GetImageSize() * uint64_t(face), m_ImageData->GetWidth(), m_ImageData->GetWidth(), 1,
                      m_ImageData->GetFormat());
    // Moves only after a real rebuild; the early returns leave it alone.
    ++m_ImageContentsCount;
}

// The base call has to run first because it fills the settings word changed here. The mask clears
// bits 25 to 30, three two-bit fields, and each field is then set to 1.
void Cubemap::FillAsyncUploadDesc(TextureUploadRequest& request)
{
    // Six faces of one complete image each, as Texture2D fills them.
    Texture2D::FillAsyncUploadDesc(request);
    // Cubes sample with clamped wrap modes on all three axes.
    request.settings = (request.settings & ~(0x3Fu << 25)) | (1u << 25) | (1u << 27) | (1u << 29);
}

void RegisterCubemapClass()
{
    RegisterObjectClass({&Cubemap::s_Type, Texture2D::GetTypeStatic(), "Cubemap", "", "Core", 89, sizeof(Cubemap), &ProduceObjectOfType<Cubemap>});
}
