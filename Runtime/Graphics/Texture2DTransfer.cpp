// The stored form of Texture2D: every transfer visits the same fields in one order.

#include <algorithm>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/RemapTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Version 2 stores a mip count; ReadWithTypeTree asks for a yes/no mip flag instead when the
// stored version is 1 or lower.
constexpr int kTexture2DVersion = 2;
// The largest side a stored 2D texture may name (the largest texture this class creates).
constexpr int kMaxStoredTexture2DSide = 16384;

// Big-endian data is stored in words of the format's channels.
void SwapImageBytes(uint8_t* data, uint64_t size, TextureFormat format)
{
    // A word of 0 marks a format whose bytes stay in stored order, so the function returns without
    // touching them.
    const int word = (format == 2 || format == 7 || format == 13) ? 2 : format == 6 ? 4 : 0;
    if (word == 0 || data == nullptr)
        return;
    // The bound leaves a trailing partial word alone: 7 bytes with a word of 2 swap at offsets 0,
    // 2 and 4, and byte 6 stays as it is.
    for (uint64_t i = 0; i + uint64_t(word) <= size; i += uint64_t(word))
        std::reverse(data + i, data + i + word);
}

// Collects header values in locals, so a read can hand them to InstallLoadedHeader for checking
// before the texture's size, format and mip members change. BuildTypeTree uses one as scratch, to
// have addresses for fields that live in the image data object.
struct StoredHeader
{
    int32_t width = 0, height = 0, completeImageSize = 0, format = 0, mipCount = 1, imageCount = 0;
};
}

// Common step of both read paths: checks the header, stores it, discards the previous image and
// device textures, and creates the new m_ImageData. It copies no pixels. The caller must run it
// before copying, because the destination buffer comes from here.
void Texture2D::InstallLoadedHeader(int width, int height, TextureFormat format, int completeImageSize, int imageCount, int mipCount, uint32_t byteCount)
{
    // Every image must hold the whole chain the header names, since the upload hands the
    // device width x height x mips of it (crunched data is a packed blob of its own size).
    // A header that cannot describe its images is not kept: the texture loads empty.
    const bool crunched = IsCrunchedTextureFormat(format) || (m_CreationFlags & kTex2DCreateCrunched) != 0;
    // These limits come first so that the chain size below is computed from bounded numbers; a
    // refused header skips that computation.
    bool soundHeader = width > 0 && height > 0 && width <= kMaxStoredTexture2DSide && height <= kMaxStoredTexture2DSide && completeImageSize > 0 && imageCount >= 1 &&
                       mipCount >= 1 && mipCount <= 32 && IsValidTextureFormat(format);
    // If a 4x4 image with 3 mips takes 4 bytes per texel, its chain is 64 + 16 + 4 = 84 bytes, so
    // a stored image size of 80 is refused and 84 or more passes.
    if (soundHeader && !crunched)
        soundHeader = uint64_t(completeImageSize) >= CalculateMipMapOffset(width, height, format, mipCount);
    // This is what WriteToStream stores for a texture without image data. It fails the sound test
    // too, but it is a valid empty texture and is reported only if bytes come with it.
    const bool emptyHeader = width == 0 && height == 0 && completeImageSize == 0 && imageCount == 0;
    if (!soundHeader)
    {
        if (!emptyHeader || byteCount != 0)
            ErrorStringObject(FormatString("Texture2D '%s' has damaged data", GetName()).c_str(), GetInstanceID());
        // Zeroed sizes make the expected byte count below 0 and rule out an allocation. The format
        // is kept as stored.
        width = height = completeImageSize = imageCount = 0;
        mipCount = 1;
    }
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    if (IsCrunchedTextureFormat(format))
        m_CreationFlags |= kTex2DCreateCrunched;
    m_CompleteImageSize = completeImageSize;
    m_ImageCount = imageCount;
    // The texel size below comes from these device dimensions, which need not equal the stored
    // ones.
    m_GPUWidth = GetDeviceTextureDimension(width, mipCount > 1, format);
    m_GPUHeight = GetDeviceTextureDimension(height, mipCount > 1, format);
    m_MipCount = mipCount;
    // The old image has to be dropped before m_ImageData is overwritten below, or the pointer to
    // it would be lost.
    DropImageData();
    DeleteDeviceTextures();
    // The pixel buffer is made only when the stored bytes cover the header's images: a
    // header without its bytes (or naming more than they hold) must not allocate what it names.
    const uint64_t expected = uint64_t(completeImageSize) * uint64_t(imageCount);
    // With one image of 84 bytes, a count of 84 or 90 allocates, while 80 or 0 does not. The
    // product is taken in 64 bits, because two large 32-bit values would overflow an int.
    const bool allocate = soundHeader && byteCount != 0 && uint64_t(byteCount) >= expected;
    // The object is created even when no pixels are to be held, since WriteToStream takes the
    // stored size, format and counts from it.
    m_ImageData = SharedTextureData::Create(GetImageDataLabel(), width, height, format, uint64_t(completeImageSize), imageCount, mipCount, allocate ? 256 : 0);
    SetTexelSize(m_GPUWidth > 0 ? 1.0f / float(m_GPUWidth) : 1.0f, m_GPUHeight > 0 ? 1.0f / float(m_GPUHeight) : 1.0f);
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 48 & 47 is 32. A
    // side of 0 also passes, so an empty texture counts as a power of two.
    m_PowerOfTwo = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}

// A stored byte count that disagrees with the header: fewer bytes than the images need
// leave the texture without CPU data (reported), unless the bytes live in a resource file.
bool Texture2D::CheckLoadedByteCount(uint32_t byteCount, bool mayStayEmpty)
{
    // Runs before the path is tested below, so that test sees the path as this call leaves it.
    ConfineStreamDataPath("Texture2D");
    // Negative values are clamped before widening, since -1 converted to 64 bits unsigned would
    // become a huge size.
    const uint64_t expected = uint64_t(std::max(m_CompleteImageSize, 0)) * uint64_t(std::max(m_ImageCount, 0));
    // A count of zero is accepted when the caller allows an empty texture or when a stream path
    // says where the pixels are.
    if (byteCount == expected || (byteCount == 0 && (mayStayEmpty || !m_StreamData.path.empty())))
        return true;
    // A surplus is harmless to the image, because the readers copy no more than the buffer holds.
    if (byteCount > expected)
    {
        WarningStringObject(FormatString("Texture2D '%s' stores %u image bytes, more than the %llu its size needs; the rest is ignored", GetName(), byteCount,
                                         static_cast<unsigned long long>(expected))
                                .c_str(),
                            GetInstanceID());
        return true;
    }
    ErrorStringObject(FormatString("Texture2D '%s' stores %u image bytes but its size needs %llu", GetName(), byteCount, static_cast<unsigned long long>(expected))
                          .c_str(),
                      GetInstanceID());
    DropImageData();
    return false;
}

// Writes the header from m_ImageData and not from the texture's own size members. The values go
// out without names, so order, widths and alignment must match ReadFromStream exactly.
void Texture2D::WriteToStream(StreamWriteTransfer& transfer)
{
    Texture::WriteToStream(transfer);
    const SharedTextureData* data = m_ImageData;
    transfer.Write<int32_t>(data != nullptr ? data->GetWidth() : 0);
    transfer.Write<int32_t>(data != nullptr ? data->GetHeight() : 0);
    transfer.Write<int32_t>(data != nullptr ? int32_t(data->GetImageSize()) : 0);
    transfer.Write<int32_t>(data != nullptr ? data->GetFormat() : 0);
    transfer.Write<int32_t>(data != nullptr ? data->GetMipCount() : 1);
    transfer.Write<uint8_t>(m_IsReadable ? 1 : 0);
    transfer.Write<uint8_t>(m_StreamingMipmaps ? 1 : 0);
    // The two flags take one byte each; aligning here puts the next int where the reader, which
    // aligns at the same point, looks for it.
    transfer.Align();
    transfer.Write<int32_t>(m_StreamingMipmapsPriority);
    transfer.Write<int32_t>(data != nullptr ? data->GetImageCount() : 0);
    transfer.Write<int32_t>(m_TextureDimension);
    m_TextureSettings.TransferWrite(transfer);
    transfer.Write<int32_t>(m_LightmapFormat);
    transfer.Write<int32_t>(m_ColorSpace > 0 ? 1 : 0);
    // The count is clamped to the real buffer, so the write cannot run past its end. A texture
    // with a header but no pixels writes a count of 0 and a null pointer.
    const uint64_t bytes = data != nullptr && data->GetData() != nullptr ? std::min(data->GetImageSize() * uint64_t(data->GetImageCount()), data->GetBufferSize()) : 0;
    transfer.TransferTypelessData(int32_t(bytes), bytes > 0 ? data->GetData() : nullptr);
    transfer.TransferStreamingInfo(m_StreamData);
}

// Reads the header into locals, installs it, and then copies the pixels straight into the buffer
// that the install created.
void Texture2D::ReadFromStream(StreamReadTransfer& transfer)
{
    Texture::ReadFromStream(transfer);
    UnshareImageData();
    StoredHeader header;
    header.width = transfer.Read<int32_t>();
    header.height = transfer.Read<int32_t>();
    header.completeImageSize = transfer.Read<int32_t>();
    header.format = transfer.Read<int32_t>();
    header.mipCount = transfer.Read<int32_t>();
    m_IsReadable = transfer.Read<uint8_t>() != 0;
    m_StreamingMipmaps = transfer.Read<uint8_t>() != 0;
    transfer.Align();
    m_StreamingMipmapsPriority = transfer.Read<int32_t>();
    header.imageCount = transfer.Read<int32_t>();
    m_TextureDimension = transfer.Read<int32_t>();
    m_TextureSettings.TransferFastRead(transfer);
    m_LightmapFormat = transfer.Read<int32_t>();
    SetColorSpaceNoApply(transfer.Read<int32_t>());

    // Missing pixels are tolerated only for a non-readable texture, and only while bit 0 of the
    // transfer options is clear. m_IsReadable must have been read by now.
    const bool mayStayEmpty = !m_IsReadable && (transfer.GetOptions() & 1) == 0;
    int32_t count = 0;
    transfer.ReadCount(count, 1);
    // A negative count is treated as no bytes.
    const uint32_t byteCount = uint32_t(std::max(count, 0));
    InstallLoadedHeader(header.width, header.height, header.format, header.completeImageSize, header.imageCount, header.mipCount, byteCount);
    uint8_t* buffer = m_ImageData != nullptr ? m_ImageData->GetData() : nullptr;
    const uint64_t copied = buffer != nullptr ? std::min<uint64_t>(byteCount, m_ImageData->GetBufferSize()) : 0;
    if (copied > 0)
        transfer.ReadDirect(buffer, size_t(copied));
    // Moves past what was not copied, so the streaming info is read from the right place. With 100
    // stored bytes and an 84-byte buffer, 16 are skipped; without a buffer, all 100 are.
    transfer.Skip(byteCount - copied);
    transfer.Align();
    transfer.TransferStreamingInfo(m_StreamData);
    // Failure is tested once, after the last read. The image is dropped because it may be partly
    // filled, and returning here avoids a second report about the byte count.
    if (transfer.HasFailed())
    {
        ErrorStringObject(FormatString("Texture2D '%s' has damaged data", GetName()).c_str(), GetInstanceID());
        DropImageData();
        return;
    }
    CheckLoadedByteCount(byteCount, mayStayEmpty);
}

void Texture2D::RemapReferences(RemapTransfer& transfer)
{
    Texture::RemapReferences(transfer);
    SetColorSpaceNoApply(m_ColorSpace);
}

// Describes the stored layout without saving pixels. Names, types and order have to follow
// WriteToStream, and a layout change needs a new version number.
void Texture2D::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Texture::BuildTypeTree(transfer);
    transfer.SetVersion(kTexture2DVersion);
    StoredHeader header;
    int32_t imageBytes = 0;
    transfer.TransferBasic("m_Width", "int", &header.width, 4, 0x10);
    transfer.TransferBasic("m_Height", "int", &header.height, 4, 0x10);
    transfer.TransferBasic("m_CompleteImageSize", "int", &header.completeImageSize, 4, 0x10);
    transfer.TransferBasic("m_TextureFormat", "int", &header.format, 4, 0x1);
    transfer.TransferBasic("m_MipCount", "int", &header.mipCount, 4, 0x10);
    transfer.TransferBasic("m_IsReadable", "bool", &m_IsReadable, 1);
    transfer.TransferBasic("m_StreamingMipmaps", "bool", &m_StreamingMipmaps, 1);
    transfer.Align();
    transfer.TransferBasic("m_StreamingMipmapsPriority", "int", &m_StreamingMipmapsPriority, 4);
    transfer.Align();
    transfer.TransferBasic("m_ImageCount", "int", &header.imageCount, 4, 0x10);
    transfer.TransferBasic("m_TextureDimension", "int", &m_TextureDimension, 4, 0x1);
    m_TextureSettings.TransferTypeTree(transfer, "m_TextureSettings");
    transfer.TransferBasic("m_LightmapFormat", "int", &m_LightmapFormat, 4);
    transfer.TransferBasic("m_ColorSpace", "int", &m_ColorSpace, 4);
    transfer.TransferTypeless(&imageBytes, "image data", 0x1);
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
}

// Reads by field name and type, which lets it accept the older version 1 layout and data in the
// other byte order. It then joins the same install, copy and check sequence as ReadFromStream.
void Texture2D::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Texture::ReadWithTypeTree(transfer);
    transfer.SetVersion(kTexture2DVersion);
    UnshareImageData();
    StoredHeader header;
    transfer.TransferBasic(header.width, "m_Width", "int");
    transfer.TransferBasic(header.height, "m_Height", "int");
    transfer.TransferBasic(header.completeImageSize, "m_CompleteImageSize", "int");
    transfer.TransferBasic(header.format, "m_TextureFormat", "int");
    bool hadMipMapFlag = false;
    bool mipMap = false;
    if (transfer.IsStoredVersionAtMost(1))
    {
        TransferCheckedBool(transfer, mipMap, "m_MipMap");
        hadMipMapFlag = true;
    }
    else
        transfer.TransferBasic(header.mipCount, "m_MipCount", "int");
    TransferCheckedBool(transfer, m_IsReadable, "m_IsReadable");
    TransferCheckedBool(transfer, m_StreamingMipmaps, "m_StreamingMipmaps");
    transfer.TransferBasic(m_StreamingMipmapsPriority, "m_StreamingMipmapsPriority", "int");
    transfer.TransferBasic(header.imageCount, "m_ImageCount", "int");
    transfer.TransferBasic(m_TextureDimension, "m_TextureDimension", "int");
    m_TextureSettings.TransferCheckedRead(transfer, "m_TextureSettings");
    transfer.TransferBasic(m_LightmapFormat, "m_LightmapFormat", "int");
    // Starts from the current value, so the color space is unchanged if the transfer leaves the
    // variable alone.
    int32_t colorSpace = m_ColorSpace;
    transfer.TransferBasic(colorSpace, "m_ColorSpace", "int");
    SetColorSpaceNoApply(colorSpace);
    // Uses the same side limits as InstallLoadedHeader, so the mip count is not derived from sizes
    // that will be refused there.
    const bool sizesInRange = header.width > 0 && header.height > 0 && header.width <= kMaxStoredTexture2DSide && header.height <= kMaxStoredTexture2DSide;
    // The old flag only says whether mips exist, so the count is worked out from the device
    // dimensions. Without mips, or with sizes out of range, it is 1.
    if (hadMipMapFlag)
        header.mipCount = mipMap && sizesInRange ? CalculateMipMapCount3D(GetDeviceTextureDimension(header.width, true, header.format),
                                                         GetDeviceTextureDimension(header.height, true, header.format), 1)
                                 : 1;

    const bool mayStayEmpty = !m_IsReadable && (transfer.GetOptions() & 1) == 0;
    int32_t count = 0;
    transfer.TransferTypeless(count, "image data");
    const uint32_t byteCount = uint32_t(std::max(count, 0));
    InstallLoadedHeader(header.width, header.height, header.format, header.completeImageSize, header.imageCount, header.mipCount, byteCount);
    uint8_t* buffer = m_ImageData != nullptr ? m_ImageData->GetData() : nullptr;
    const uint64_t copied = buffer != nullptr ? std::min<uint64_t>(byteCount, m_ImageData->GetBufferSize()) : 0;
    if (copied > 0)
    {
        transfer.TransferTypelessData(int32_t(copied), buffer);
        // The pixels arrive as raw bytes with no element type, so their byte order is turned here,
        // after the copy and in place.
        if (transfer.ConvertEndianess())
            SwapImageBytes(buffer, copied, header.format);
    }
    transfer.TransferStreamingInfo("m_StreamData", m_StreamData);
    CheckLoadedByteCount(byteCount, mayStayEmpty);
}
