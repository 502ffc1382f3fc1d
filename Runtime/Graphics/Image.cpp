/*
 * Holds pixels on the CPU and moves them between sizes and formats. A view carries size, format
 * and a pointer; the owning class adds a buffer and passes itself as a view to the blitters. Blits
 * meet in the longest BlitImageAt, which chooses between placement, plain copy or scaling, and the
 * resampler, the last with temporary images where the formats do not suit it. Null data is the
 * shared sign of an image without pixels, and its size fields may still be set. Block-compressed
 * data is handled as raw memory, and mip offsets are sums over levels.
 */
#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Graphics/ImageResampler.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

// Formats 10 to 12 fall into the gap between the ranges. Format 10, for one, is stored in blocks,
// so a single pixel has no address of its own, which the column offsets of a view rely on.
bool IsValidImageFormat(TextureFormat format)
{
    return (format >= 1 && format <= 9) || (format >= 13 && format <= 23) || format == 62 || format == 63 || format == kTexFormatABGR32 ||
           format == kTexFormatARGB1555;
}

// Size, row bytes and format are stored even when the check fails; only m_Data stays null. Code
// that touches pixels must test the data, not the width.
ImageReference::ImageReference(int width, int height, int rowBytes, TextureFormat format, void* data)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes)
{
    if (data != nullptr && width > 0 && height > 0 && IsValidImageFormat(format))
        m_Data = static_cast<uint8_t*>(data);
}

bool ImageReference::IsValid() const { return m_Data != nullptr && IsValidImageFormat(m_Format); }

// The result shares the pixels and row bytes of this image and must not outlive them. In an image
// 8 wide, x = 5 and width = 10 give x0 = 5 and min(15, 8) - 5 = 3 columns. If nothing is left, a
// side is 0 and the constructor drops the pointer.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    const int64_t x0 = x < 0 ? 0 : std::min<int64_t>(x, m_Width);
    const int64_t y0 = y < 0 ? 0 : std::min<int64_t>(y, m_Height);
    // x0 is 64-bit, so x0 + width cannot overflow for a very large width.
    const int clippedWidth = int(std::max<int64_t>(0, std::min<int64_t>(x0 + width, m_Width) - x0));
    const int clippedHeight = int(std::max<int64_t>(0, std::min<int64_t>(y0 + height, m_Height) - y0));
    uint8_t* data = m_Data == nullptr ? nullptr : m_Data + x0 * GetBytesFromTextureFormat(m_Format) + y0 * m_RowBytes;
    return ImageReference(clippedWidth, clippedHeight, m_RowBytes, m_Format, data);
}

// Inside the class the plain name means this method; the :: reaches the free function.
void ImageReference::FlipImageY() { ::FlipImageY(*this); }

void ImageReference::ClearImage(ColorRGBA32 color, uint32_t channels)
{
    if (m_Data != nullptr)
        ::ClearImage(*this, color, channels);
}

Image::Image(int width, int height, TextureFormat format, MemLabelId label) : m_Label(label) { Allocate(width, height, 0, format); }

// Negative sizes count as 0, and the product is taken in size_t because it can exceed int. 8 x 6
// in RGB24 needs 24 x 6 = 144 bytes plus the tail.
uint8_t* Image::AllocateBuffer(int rowBytes, int height) const
{
    const size_t pixels = size_t(std::max(rowBytes, 0)) * size_t(std::max(height, 0));
    const size_t bytes = pixels + GetImageBufferTailBytes();
    // Image sizes often come from outside (movies, files, scripts): a buffer the system cannot
    // give is reported and leaves the image without data, which every operation skips.
    uint8_t* buffer = static_cast<uint8_t*>(NUVRO_MALLOC_NULL(m_Label, bytes, 16));
    if (buffer == nullptr)
    {
        ErrorString(FormatString("Could not allocate an image buffer of %zu bytes", bytes).c_str());
        return nullptr;
    }
    // Only the tail is cleared; the pixels stay uninitialized until the caller writes them.
    std::memset(buffer + pixels, 0, GetImageBufferTailBytes());
    return buffer;
}

void Image::Allocate(int width, int height, int minimumRowBytes, TextureFormat format)
{
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = std::max(GetBytesForTextureFormatRow(width, format), minimumRowBytes);
    m_Data = width > 0 && height > 0 && IsValidImageFormat(format) ? AllocateBuffer(m_RowBytes, height) : nullptr;
}

// Size and format stay as they were. Clearing the pointer makes a second call, such as the
// destructor's, do nothing.
void Image::Release()
{
    if (m_Data != nullptr)
        NUVRO_FREE(m_Label, m_Data);
    m_Data = nullptr;
}

// The sizes compared are rows x row bytes plus one pixel. From 8 x 6 RGB24 (147) to 4 x 4 RGBA32
// (68) the buffer is kept; to 6 x 6 RGBA32 (148) it is replaced, though both images have 144 pixel
// bytes. A kept buffer is not rearranged: its old bytes mean nothing in the new layout.
void Image::Reformat(int width, int height, TextureFormat format, bool exactSize)
{
    // Must be computed before the fields change. It follows the current fields and not the
    // allocation, so an image that shrank within its buffer counts as small, and growing back
    // allocates again.
    const int64_t oldSize = int64_t(m_Height) * m_RowBytes + GetBytesFromTextureFormat(m_Format);
    const int newRowBytes = GetBytesForTextureFormatRow(width, format);
    const int64_t newSize = int64_t(height) * newRowBytes + GetBytesFromTextureFormat(format);
    // An image that becomes invalid keeps no pixels, as every invalid view.
    const bool valid = width > 0 && height > 0 && IsValidImageFormat(format);
    const bool keep = valid && m_Data != nullptr && ((oldSize >= newSize && !exactSize) || oldSize == newSize);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = newRowBytes;
    if (keep)
        return;
    // The old buffer goes first, so the two are never held together. If the new one cannot be had,
    // the image ends without data.
    Release();
    if (valid)
        m_Data = AllocateBuffer(newRowBytes, height);
}

// After Reformat both sides agree in size and format, so the blit is a row-by-row copy that also
// bridges different row bytes. The source must not be a view into this image's own buffer, which
// Reformat may free.
void Image::CopyFrom(const ImageReference& source, bool exactSize)
{
    if (&source == this)
        return;
    Reformat(source.GetWidth(), source.GetHeight(), source.GetFormat(), exactSize);
    if (m_Data != nullptr && source.GetImageData() != nullptr)
        BlitImage(*this, source, kImageBlitCopy);
}

// The old pixels are read until BlitImage returns, so the result needs its own buffer and Release
// may only come afterwards. Without a new buffer the blit does nothing and the image ends without
// data.
void Image::ReformatAndConvert(int width, int height, TextureFormat format, ImageBlitMode mode)
{
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    const int rowBytes = GetBytesForTextureFormatRow(width, format);
    uint8_t* buffer = width > 0 && height > 0 && IsValidImageFormat(format) ? AllocateBuffer(rowBytes, height) : nullptr;
    const ImageReference target(width, height, rowBytes, format, buffer);
    BlitImage(target, *this, mode);
    Release();
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Data = buffer;
}

namespace
{
// Takes the first list entry that is the source's or the destination's format, but passes over the
// destination's if the source's alpha would be lost. With source 4 (alpha) and destination 3
// (none), entry 3 is skipped and 4 is returned; the other way round, entry 3 matches as the
// source.
TextureFormat ChooseResampleFormat(TextureFormat source, TextureFormat destination)
{
    static constexpr TextureFormat kList[] = {1, 3, 8, 4, 14, 5, 9, 23, 6, 20};
    for (TextureFormat f : kList)
    {
        if (f == source)
            return f;
        if (f == destination && (!HasAlphaTextureFormat(source) || HasAlphaTextureFormat(destination)))
            return f;
    }
    if (source == kTexFormatARGB4444 || destination == kTexFormatARGB4444)
        return kTexFormatARGB32;
    if (source == kTexFormatRGBA4444 || destination == kTexFormatRGBA4444)
        return kTexFormatRGBA32;
    if (source == kTexFormatRGB565 || destination == kTexFormatRGB565)
        return kTexFormatRGB24;
    return kTexFormatNone;
}

// Up to three steps: convert the source to g, resample in g, convert the result to the
// destination's format. A side that already has format g skips its conversion.
void BlitResampled(const ImageReference& destination, const ImageReference& source, bool sRGB)
{
    const TextureFormat g = ChooseResampleFormat(source.GetFormat(), destination.GetFormat());
    if (source.GetWidth() == destination.GetWidth() && source.GetHeight() == destination.GetHeight())
        return BlitImageData(source, destination, kImageBlitCopy);
    const bool sourceIsG = g == source.GetFormat(), destinationIsG = g == destination.GetFormat();
    if (sourceIsG && destinationIsG)
    {
        ResampleImage(source, destination, sRGB);
        return;
    }
    Image convertedSource(kMemImage), resampled(kMemImage);
    const ImageReference* input = &source;
    if (!sourceIsG)
    {
        convertedSource.Allocate(source.GetWidth(), source.GetHeight(), 0, g);
        BlitImageData(source, convertedSource, kImageBlitCopy);
        input = &convertedSource;
    }
    if (destinationIsG)
    {
        ResampleImage(*input, destination, sRGB);
        return;
    }
    resampled.Allocate(destination.GetWidth(), destination.GetHeight(), 0, g);
    // Null data here means a failed allocation or g = kTexFormatNone, for which Allocate makes no
    // buffer. The destination then stays as it was.
    if (input->GetImageData() != nullptr && ResampleImage(*input, resampled, sRGB))
        BlitImageData(resampled, destination, kImageBlitCopy);
}
}

void BlitImage(const ImageReference& destination, const ImageReference& source, ImageBlitMode mode)
{
    BlitImageAt(destination, 0, 0, source, false, mode, false);
}

void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source)
{
    BlitImageAt(destination, x, y, source, false, kImageBlitCopy, false);
}

// An offset other than (0, 0) means a copy without scaling, whatever the mode. A mode outside the
// four does nothing.
void BlitImageAt(const ImageReference& destination, int x, int y, const ImageReference& source, bool resampleSRGB, ImageBlitMode mode, bool flipY)
{
    if (destination.GetImageData() == nullptr || source.GetImageData() == nullptr)
        return;
    if (x != 0 || y != 0)
        return flipY ? BlitImageDataAtFlipped(source, destination, x, y) : BlitImageDataAt(source, destination, x, y);
    if (mode == kImageBlitCopy || mode == kImageBlitPoint || mode == kImageBlitBilinear)
        return flipY ? BlitImageDataFlipped(source, destination, mode) : BlitImageData(source, destination, mode);
    if (mode != kImageBlitResample)
        return;
    // The finished destination is flipped in place after resampling; the other modes read the
    // source bottom-up instead.
    BlitResampled(destination, source, resampleSRGB);
    if (flipY)
        FlipImageY(destination);
}

namespace
{
// Meant for block-compressed formats only: whatever is not listed gets 16.
int CompressedBlockBytes(TextureFormat format)
{
    switch (format)
    {
        case 10: case 26: case 34: case 41: case 42: case 45: case 46: return 8;
        default: return 16;
    }
}

int CompressedBlockSide(TextureFormat format) { return IsASTCTextureFormat(format) ? GetASTCBlockSize(format) : 4; }

// Source blocks follow each other without gaps, while destination rows start at multiples of the
// destination's own row size. A source 6 wide has 2 blocks per row; in a destination 16 wide a row
// is 4 x 16 = 64 bytes, of which 32 are written.
void AddOpaqueAlphaBlocks(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    const int blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    const size_t destinationRow = size_t((destinationWidth + 3) / 4) * 16;
    for (int by = 0; by < blocksY; ++by)
    {
        uint8_t* out = destination + size_t(by) * destinationRow;
        for (int bx = 0; bx < blocksX; ++bx, source += 8, out += 16)
        {
            // All ones decode as alpha 255 in both uses. In DXT5 equal endpoints select the mode
            // where index 7 means 255; in ETC2 the base is 255 and index 7 only adds to it.
            std::memset(out, 0xFF, 8);
            std::memcpy(out + 8, source, 8);
        }
    }
}
}

// Both sides are tightly packed, and partial blocks count as whole ones. With 8-byte blocks of
// side 4, a source 6 wide has 16-byte rows and a destination 16 wide has 32-byte rows, so 16 bytes
// are copied and 16 cleared. A smaller destination cuts the source off.
void CopyCompressedImageBlocks(TextureFormat format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination, int destinationWidth,
                               int destinationHeight, bool clearRest)
{
    const int side = CompressedBlockSide(format);
    const size_t blockBytes = size_t(CompressedBlockBytes(format));
    const int sourceRows = (sourceHeight + side - 1) / side;
    const int destinationRows = (destinationHeight + side - 1) / side;
    const size_t sourceRowBytes = size_t((sourceWidth + side - 1) / side) * blockBytes;
    const size_t destinationRowBytes = size_t((destinationWidth + side - 1) / side) * blockBytes;
    const size_t copied = std::min(sourceRowBytes, destinationRowBytes);
    const int rows = std::min(sourceRows, destinationRows);
    for (int row = 0; row < rows; ++row)
    {
        uint8_t* out = destination + size_t(row) * destinationRowBytes;
        std::memcpy(out, source + size_t(row) * sourceRowBytes, copied);
        if (clearRest)
            std::memset(out + copied, 0, destinationRowBytes - copied);
    }
    if (clearRest && destinationRows > rows)
        std::memset(destination + size_t(rows) * destinationRowBytes, 0, size_t(destinationRows - rows) * destinationRowBytes);
}

void AddOpaqueAlphaBlocksDXT(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    AddOpaqueAlphaBlocks(source, width, height, destination, destinationWidth);
}

void AddOpaqueAlphaBlocksETC(const uint8_t* source, int width, int height, uint8_t* destination, int destinationWidth)
{
    AddOpaqueAlphaBlocks(source, width, height, destination, destinationWidth);
}

// The columns are filled first, in the used rows only. The last used row is then complete and is
// copied downwards at full width, which also fills the bottom right corner.
void PadImageBorder(const ImageReference& image, int usedWidth, int usedHeight)
{
    if (image.GetImageData() == nullptr || usedWidth <= 0 || usedHeight <= 0)
        return;
    usedWidth = std::min(usedWidth, image.GetWidth());
    usedHeight = std::min(usedHeight, image.GetHeight());
    const size_t bpp = size_t(GetBytesFromTextureFormat(image.GetFormat()));
    for (int row = 0; row < usedHeight; ++row)
    {
        uint8_t* data = image.GetRowPtr(row);
        const uint8_t* last = data + size_t(usedWidth - 1) * bpp;
        for (int x = usedWidth; x < image.GetWidth(); ++x)
            std::memcpy(data + size_t(x) * bpp, last, bpp);
    }
    const uint8_t* lastRow = image.GetRowPtr(usedHeight - 1);
    for (int row = usedHeight; row < image.GetHeight(); ++row)
        std::memcpy(image.GetRowPtr(row), lastRow, size_t(image.GetWidth()) * bpp);
}

// One level more than the number of halvings from the largest side to 1: 8 x 4 x 1 gives 4, and 5
// gives 3 (5, 2, 1). Zero or negative sides count as 1.
int CalculateMipMapCount3D(int width, int height, int depth)
{
    int largest = std::max({width, height, depth, 1});
    int levels = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

uint64_t CalculateMipLevelSize(int width, int height, TextureFormat format, int mip)
{
    // Shifting a 32-bit int by 32 or more is undefined, hence the clamp. From mip 31 on both sides
    // are 1.
    const int shift = std::clamp(mip, 0, 31);
    return CalculateImageSizeForFormat(std::max(width >> shift, 1), std::max(height >> shift, 1), format);
}

// Sums the levels before mipCount, which is also where level mipCount starts. For 8 x 4 at 4 bytes
// per pixel the levels take 128, 32, 8 and 4 bytes, so mip 2 starts at 160 and the whole chain is
// 172.
uint64_t CalculateMipMapOffset(int width, int height, TextureFormat format, int mipCount)
{
    // Without this an empty image would count 1 pixel in that direction, as each level's sides are
    // raised to 1.
    if (width == 0 || height == 0)
        return 0;
    uint64_t offset = 0;
    for (int mip = 0; mip < mipCount; ++mip)
        offset += CalculateMipLevelSize(width, height, format, mip);
    return offset;
}

uint64_t CalculateImageMipMapSize(int width, int height, TextureFormat format)
{
    return CalculateMipMapOffset(width, height, format, CalculateMipMapCount3D(width, height, 1));
}
