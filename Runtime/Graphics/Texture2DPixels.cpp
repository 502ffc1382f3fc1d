// Texture2D pixel access: single pixels, rectangles and whole mips of the CPU image,
// render-target read-back into it and the raw bytes. Writers unshare the image first.

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
// Added to the error mode by CheckPixelAccess, so a script that touches an unreadable texture in a
// loop does not repeat the message on each call.
constexpr int32_t kLogOnceMode = 256;

const char* kUnsupportedWriteFormat = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, R8, Alpha8 or one of float formats";
}

// Passes when an image record exists and both its sides are non-zero. The data pointer is not
// tested, so callers that read bytes check GetData() themselves. A failure is logged here; the
// caller only has to supply its fallback value.
bool Texture2D::CheckPixelAccess() const
{
    if (m_ImageData != nullptr && m_ImageData->GetWidth() != 0 && m_ImageData->GetHeight() != 0)
        return true;
    core::string message;
    if (m_ImageData != nullptr)
        message = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_ImageData->GetWidth(), m_ImageData->GetHeight());
    else if (m_IsReadable)
        message = FormatString("Texture '%s' has no data", GetName());
    else
        message = FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make the texture readable in the "
                               "Texture Import Settings.",
                               GetName());
    LogMessageOnce(message.c_str(), kLogOnceMode | kLogModeError, GetInstanceID());
    return false;
}

// Writes one pixel of mip 0. The write goes through the view from ExtractImage, which must point
// into a record no one else holds, or other owners of a shared image would see the change. x and y
// are not range-checked here; the wrap flags tell SetImagePixel how to map them.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (!CheckPixelAccess())
        return;
    if (image < 0 || image >= m_ImageData->GetImageCount())
    {
        ErrorStringObject(FormatString("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageData->GetImageCount() - 1).c_str(), GetInstanceID());
        return;
    }
    ImageReference view;
    if (!ExtractImage(view, image, 0))
    {
        ErrorStringObject(IsCompressedTextureFormat(GetTextureFormat()) ? kUnsupportedWriteFormat : "Unable to retrieve image reference", GetInstanceID());
        return;
    }
    SetImagePixel(view.GetImageData(), view.GetWidth(), view.GetHeight(), view.GetFormat(), x, y, m_TextureSettings.m_WrapU != kTexWrapRepeat,
                  m_TextureSettings.m_WrapV != kTexWrapRepeat, color);
    // Raised only after a write has gone through, so refused calls leave the count as it was.
    ++m_ImageContentsCount;
}

ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    if (!CheckPixelAccess())
        return kWhite;
    if (image < 0 || image >= m_ImageData->GetImageCount())
    {
        ErrorStringObject(FormatString("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageData->GetImageCount() - 1).c_str(), GetInstanceID());
        return kWhite;
    }
    const SharedTextureData& data = *m_ImageData;
    if (data.GetData() == nullptr)
        return kWhite;
    // Images lie one after another, GetImageSize() bytes apart, and the product is taken in 64
    // bits so that it cannot wrap. Modes other than repeat are passed on as clamping: in a row of
    // four, x = -1 reads pixel 3 with repeat and pixel 0 without.
    return GetImagePixel(data.GetData() + data.GetImageSize() * uint64_t(image), data.GetWidth(), data.GetHeight(), data.GetFormat(),
                         m_TextureSettings.m_WrapU != kTexWrapRepeat, m_TextureSettings.m_WrapV != kTexWrapRepeat, x, y);
}

ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    if (!CheckPixelAccess())
        return kWhite;
    if (image < 0 || image >= m_ImageData->GetImageCount())
    {
        ErrorStringObject(FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d", m_ImageData->GetImageCount() - 1).c_str(),
                          GetInstanceID());
        return kWhite;
    }
    const SharedTextureData& data = *m_ImageData;
    if (data.GetData() == nullptr)
        return kWhite;
    return GetImagePixelBilinear(data.GetData() + data.GetImageSize() * uint64_t(image), data.GetWidth(), data.GetHeight(), data.GetFormat(),
                                 m_TextureSettings.m_WrapU != kTexWrapRepeat, m_TextureSettings.m_WrapV != kTexWrapRepeat, u, v);
}

void Texture2D::SetPixels(int x, int y, int blockWidth, int blockHeight, int colorCount, const ColorRGBAf* colors, int mip, int image)
{
    // An empty block counts as done before any check, so it logs nothing even on an unreadable
    // texture.
    if (blockWidth == 0 || blockHeight == 0)
        return;
    if (!CheckPixelAccess())
        return;
    if (mip < 0 || mip >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return;
    }
    if (image < 0 || image >= m_ImageData->GetImageCount())
    {
        ErrorStringObject(FormatString("SetPixels called on an undefined image (valid values are 0 - %d", m_ImageData->GetImageCount() - 1).c_str(), GetInstanceID());
        return;
    }
    // Must come before data is bound: unsharing can put another record into m_ImageData, and a
    // reference taken earlier would still name the old one.
    UnshareImageData();
    const SharedTextureData& data = *m_ImageData;
    if (IsCompressedTextureFormat(data.GetFormat()) || data.GetData() == nullptr)
    {
        ErrorStringObject(kUnsupportedWriteFormat, GetInstanceID());
        return;
    }
    // A side stops shrinking at one pixel: a 100 x 60 image is 12 x 7 at mip 3 and 1 x 1 at mip 6,
    // where 60 >> 6 alone would give 0.
    const int width = std::max(data.GetWidth() >> mip, 1), height = std::max(data.GetHeight() >> mip, 1);
    // The image offset comes first, then the mip offset inside that image's chain. With 4 x 4
    // RGBA32 images of three mips (64 + 16 + 4 = 84 bytes), mip 1 of image 1 starts at 84 + 64 =
    // 148.
    uint8_t* start = data.GetData() + data.GetImageSize() * uint64_t(image) + CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), data.GetFormat(), mip);
    SetImagePixels(start, width, height, data.GetFormat(), x, y, blockWidth, blockHeight, colorCount, colors);
    ++m_ImageContentsCount;
}

namespace
{
// Address arithmetic shared by GetPixels and GetPixelBlock32; the getter fixes the colour type
// written to out. The record is dereferenced and mip and image are used unchecked, so
// CanReadPixelBlock has to succeed first.
template<typename Color, typename Getter>
bool GetTexturePixelBlock(const Texture2D& texture, int x, int y, int blockWidth, int blockHeight, int mip, Color* out, int image, Getter getter)
{
    const SharedTextureData& data = *texture.GetImageDataRecord();
    if (data.GetData() == nullptr)
        return false;
    const int width = std::max(data.GetWidth() >> mip, 1), height = std::max(data.GetHeight() >> mip, 1);
    const uint8_t* start = data.GetData() + data.GetImageSize() * uint64_t(image) + CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), data.GetFormat(), mip);
    return getter(start, width, height, data.GetFormat(), x, y, blockWidth, blockHeight, out);
}
}

// Accepts mips from 0 to m_MipCount - 1 and images from 0 to the image count - 1. Both block
// readers come through here, so the log text says GetPixels for either.
bool Texture2D::CanReadPixelBlock(int mip, int image) const
{
    if (!CheckPixelAccess())
        return false;
    if (mip < 0 || mip >= m_MipCount)
    {
        ErrorStringObject("Invalid mip level", GetInstanceID());
        return false;
    }
    if (image < 0 || image >= m_ImageData->GetImageCount())
    {
        ErrorStringObject(FormatString("GetPixels called on an undefined image (valid values are 0 - %d", m_ImageData->GetImageCount() - 1).c_str(), GetInstanceID());
        return false;
    }
    return true;
}

bool Texture2D::GetPixels(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBAf* out, int image) const
{
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    // The && keeps the order: if the check fails, the copy is not entered and out stays untouched.
    return CanReadPixelBlock(mip, image) && GetTexturePixelBlock(*this, x, y, blockWidth, blockHeight, mip, out, image, &GetImagePixels);
}

bool Texture2D::GetPixelBlock32(int x, int y, int blockWidth, int blockHeight, int mip, ColorRGBA32* out, int image) const
{
    if (blockWidth == 0 || blockHeight == 0)
        return true;
    return CanReadPixelBlock(mip, image) && GetTexturePixelBlock(*this, x, y, blockWidth, blockHeight, mip, out, image, &GetImagePixels32);
}

// Copies a whole mip of image 0 into out as RGBA32. A missing image or a bad mip gives false
// without a log entry, while a zero side or a short buffer is reported.
bool Texture2D::GetPixels32(int mip, ColorRGBA32* out, int bufferPixels) const
{
    if (m_ImageData == nullptr || m_ImageData->GetData() == nullptr)
        return false;
    const SharedTextureData& data = *m_ImageData;
    if (data.GetWidth() == 0 || data.GetHeight() == 0)
    {
        ErrorStringObject(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)", data.GetWidth(), data.GetHeight()).c_str(), GetInstanceID());
        return false;
    }
    if (mip < 0 || mip >= std::max(data.GetMipCount(), 1))
        return false;
    const TextureFormat format = data.GetFormat();
    const bool compressed = IsCompressedTextureFormat(format) || (m_CreationFlags & kTex2DCreateCrunched) != 0;
    // Compressed data decodes in whole blocks, so neither side may go below the block size. Mip 2
    // of a 4 x 4 texture with 4-pixel blocks would be 1 x 1 by shifting, yet needs room for 4 x 4
    // = 16 pixels.
    const int blockDimension = compressed ? GetTextureFormatBlockDimension(GetUncrunchedTextureFormat(format)) : 1;
    const int width = std::max(data.GetWidth() >> mip, blockDimension), height = std::max(data.GetHeight() >> mip, blockDimension);
    // Compared in 64 bits, since a product that wrapped could let a short buffer pass.
    if (int64_t(bufferPixels) < int64_t(width) * height)
    {
        ErrorStringObject(
            FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d", bufferPixels, width, height).c_str(),
            GetInstanceID());
        return false;
    }
    // Wraps the caller's buffer with rows packed at four bytes a pixel, so the blit or the decoder
    // writes straight into out.
    const ImageReference destination(width, height, width * 4, kTexFormatRGBA32, out);
    if (!compressed)
    {
        const uint8_t* start = data.GetData() + CalculateMipMapOffset(data.GetWidth(), data.GetHeight(), format, mip);
        const ImageReference view(width, height, GetBytesForTextureFormatRow(width, format), format, const_cast<uint8_t*>(start));
        BlitImage(destination, view, kImageBlitCopy);
        return true;
    }
    // The decoder picks the mip whose size matches the destination.
    TextureImageData image = data.GetImageData();
    if (ExtractTextureImage(image, destination, kImageBlitCopy, true, 0))
        return true;
    // Crunched data gets a message of its own; other decoding failures show only in the return
    // value.
    if (IsCrunchedTextureFormat(format) || (m_CreationFlags & kTex2DCreateCrunched) != 0)
        ErrorStringObject("Decrunching failed.", GetInstanceID());
    return false;
}

// Replaces a whole mip of image 0, converting from RGBA32 to the texture's format in the blit. The
// format list is tested before ExtractImage is asked for a writable view.
void Texture2D::SetPixels32(int mip, const ColorRGBA32* colors, int count)
{
    static constexpr TextureFormat kAllowed[] = {1, 3, 4, 5, 8, 14, 63};
    if (std::find(std::begin(kAllowed), std::end(kAllowed), m_TextureFormat) == std::end(kAllowed))
    {
        ErrorStringObject(FormatString("SetPixels32 can only be called on a RGBA32, BGRA32, ARGB32, RGB24, BGR24 or Alpha8 texture but is being called on "
                                       "TextureFormat(%d)",
                                       int(m_TextureFormat))
                              .c_str(),
                          GetInstanceID());
        return;
    }
    ImageReference view;
    if (!ExtractImage(view, 0, mip))
    {
        ErrorStringObject(FormatString("Invalid texture format (%d) for Texture2D::SetPixels32", int(m_TextureFormat)).c_str(), GetInstanceID());
        return;
    }
    // The count must match exactly, whereas GetPixels32 also takes a larger buffer. Mip 1 of an 8
    // x 4 texture needs 4 x 2 = 8 colours.
    if (int64_t(count) != int64_t(view.GetWidth()) * view.GetHeight())
    {
        ErrorStringObject("SetPixels32 called with invalid number of pixels in the array", GetInstanceID());
        return;
    }
    const ImageReference source(view.GetWidth(), view.GetHeight(), view.GetWidth() * 4, kTexFormatRGBA32, const_cast<ColorRGBA32*>(colors));
    BlitImage(view, source, kImageBlitCopy);
}

// Copies a rectangle of the current render target into mip 0 of one image, at destX, destY. The
// low byte of flags asks for a vertical flip and bit 0x100 for new mips. The flip has to precede
// the rebuild, because the smaller mips are made from mip 0.
void Texture2D::ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, uint32_t flags)
{
    if (destX < 0 || destY < 0 || destX >= GetDataWidth() || destY >= GetDataHeight())
    {
        ErrorStringObject("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    // Outside a frame the back buffer holds whatever the last present left; the read still happens.
    if (HasGfxDevice() && !GetGfxDevice().IsInsideFrame() && GetGfxDevice().IsCurrentTargetBackBuffer())
        WarningStringObject("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.", GetInstanceID());
    if (m_ImageData == nullptr || image < 0 || image >= m_ImageData->GetImageCount())
    {
        // Uses the texture's own m_ImageCount because m_ImageData may be null on this path.
        ErrorStringObject(FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1).c_str(), GetInstanceID());
        return;
    }
    const GfxDeviceRenderer renderer = HasGfxDevice() ? GetGfxDevice().GetRenderer() : GfxDeviceRenderer(0);
    if (!IsValidReadPixelsFormat(GetTextureFormat(), renderer))
    {
        ErrorStringObject("Unsupported texture format for ReadPixels - needs to be RGBA32, ARGB32, RGB24, RGBAFloat or RGBAHalf", GetInstanceID());
        return;
    }
    ImageReference view;
    if (!ExtractImage(view, image, 0))
    {
        ErrorStringObject("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    // Columns left of the source are cut from the width while destX stays: x = -10 with width 100
    // becomes x = 0 with width 90. Rows are treated the same way below.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, GetDataWidth() - destX);
    height = std::min(height, GetDataHeight() - destY);
    // Clipping can use up the whole rectangle, as x = -10 with width 4 leaves -6. That is no
    // error, and neither is running without a device.
    if (width <= 0 || height <= 0 || !HasGfxDevice())
        return;
    // A window into view that keeps the full row stride, so stepping down a row skips the pixels
    // beside the rectangle. Flipping it therefore turns over only the pixels just read.
    ImageReference region(width, height, view.GetRowBytes(), view.GetFormat(),
                          view.GetRowPtr(destY) + size_t(destX) * size_t(GetBytesFromTextureFormat(view.GetFormat())));
    GetGfxDevice().ReadPixelsIntoImage(region, x, y, width, height);
    if ((flags & 0xFF) != 0)
        FlipImageY(region);
    if ((flags & 0x100) != 0 && ((m_CreationFlags & kTex2DCreateMips) != 0 || HasMipMap()))
        RebuildMipChain();
}

// Returns a pointer into the image's own buffer, covering the images with their mips. Nothing is
// copied, so the caller must not free it or keep it across a write, which may replace the record.
const uint8_t* Texture2D::GetRawTextureBytes(uint64_t& size) const
{
    size = 0;
    if (m_ImageData == nullptr || m_ImageData->GetData() == nullptr)
    {
        if (!m_IsReadable)
            ErrorStringObject("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player", GetInstanceID());
        return nullptr;
    }
    // The smaller of the computed size and the real buffer length, so a reader stays inside the
    // buffer when the two differ.
    size = std::min<uint64_t>(m_ImageData->GetImageSize() * uint64_t(m_ImageData->GetImageCount()), m_ImageData->GetBufferSize());
    return m_ImageData->GetData();
}

std::vector<uint8_t> Texture2D::GetRawTextureData() const
{
    uint64_t size = 0;
    const uint8_t* bytes = GetRawTextureBytes(size);
    return bytes != nullptr ? std::vector<uint8_t>(bytes, bytes + size) : std::vector<uint8_t>();
}
