/*
 * Reads, writes and resamples texels in raw texture memory and copies whole images between
 * textures. Single-texel and rectangle access for uncompressed formats goes through PixelAddress
 * and a format switch that converts to and from a float or 8-bit colour; block-compressed texels
 * are first decoded into a temporary DecodedRegion and can only be read. Mip building and image
 * extraction work on whole levels instead, wrapping the memory in views for the blitter. Nothing
 * is kept between calls, so the caller owns the buffers and their sizes must fit the dimensions
 * and format passed in.
 */
#include "Runtime/Graphics/ImagePixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/Base/Half.h"
#include "Platform/Base/RGB9e5.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/ImageBlitting.h"
#include "Runtime/Graphics/PixelFormatLayouts.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

using pixel::Load16;
using pixel::Load32;
using pixel::LoadFloat;
using pixel::Store16;
using pixel::Store32;
using pixel::StoreFloat;
using pixel::Widen4;
using pixel::Widen5;
using pixel::Widen6;

namespace
{
const char* const kUnsupportedRead =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, R8, Alpha8, RGBAFloat, RGBAHalf or one of supported compressed formats.";
const char* const kUnsupportedWrite = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, R8, Alpha8 or one of float formats";
// Stands in for a texel that can't be read: the single-texel getters return it for missing data or
// an unsupported format, and ReadPixel for a format it has no case for.
const ColorRGBAf kWhitePixel(1.0f, 1.0f, 1.0f, 1.0f);

// The comparison order sends NaN to 0, because NaN > 0 is false; Round can therefore convert its
// result to an integer without meeting a NaN.
inline float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
inline uint32_t Round(float scale, float v) { return uint32_t(scale * Clamp01(v) + 0.5f); }
inline float N8(uint8_t v) { return float(v) / 255.0f; }

// Must list the same formats as the cases of ReadPixel and WriteColorToPixel. A format let through
// here without a case there would read as white and drop its writes without an error.
bool IsReadableLayout(TextureFormat f) { return (f >= 1 && f <= 9) || (f >= 13 && f <= 20) || f == 22 || f == 23 || f == 62 || f == 63 || (f >= 1000 && f <= 1002); }
bool IsWritableLayout(TextureFormat f) { return IsReadableLayout(f); }

// Compressed formats readable in any rectangle, or only as a whole image.
bool IsPartiallyDecodable(TextureFormat f) { return f == 34 || (f >= 41 && f <= 59) || f == 64 || f == 65; }
bool IsWholeImageDecodable(TextureFormat f) { return f >= 30 && f <= 33; }

// Texels along one side of a compressed block. ASTC blocks take their size from the format; the
// other formats that reach this are handled as 4 x 4 blocks.
int RegionBlockSide(TextureFormat format) { return IsASTCTextureFormat(format) ? GetASTCBlockSize(format) : 4; }

// The decoded rectangle that covers a request: RGBA32 (or RGBAFloat for BC6H) texels.
struct DecodedRegion
{
    // Rows of exactly width texels with no padding, 16 bytes a texel when isFloat is set and 4
    // otherwise.
    std::vector<uint8_t> pixels;
    // x0 and y0 are image coordinates of the first decoded texel. For formats decoded by blocks
    // they are multiples of the block side, and the region can reach past the image edge, since
    // edge blocks are decoded whole.
    int x0 = 0, y0 = 0, width = 0, height = 0;
    bool isFloat = false;
};

// Decodes only the blocks that touch the requested rectangle. The rectangle must already lie
// inside the image, as nothing here checks it. On false the region may be partly filled and must
// not be used.
bool DecompressImageRegion(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, DecodedRegion& region)
{
    region.isFloat = format == kTexFormatBC6H;
    const int texelBytes = region.isFloat ? 16 : 4;
    const TextureFormat decodedFormat = region.isFloat ? kTexFormatRGBAFloat : kTexFormatRGBA32;
    if (IsWholeImageDecodable(format))
    {
        // These formats can't be entered at a block in the middle, so anything but a request for
        // the full image is turned down before memory is allocated.
        if (x != 0 || y != 0 || blockWidth != width || blockHeight != height)
            return false;
        region.x0 = 0;
        region.y0 = 0;
        region.width = width;
        region.height = height;
        region.pixels.assign(size_t(width) * size_t(height) * 4, 0);
        return DecompressNativeTextureFormat(format, decodedFormat, width, height, data, width, height, region.pixels.data());
    }
    const int side = RegionBlockSide(format);
    // The size of an image of exactly one block is the byte size of a block.
    const int blockBytes = int(CalculateImageSizeForFormat(side, side, format));
    // Rounded up, because a partly covered block at the right edge is still stored: a 10-texel row
    // of 4-texel blocks has (10 + 3) / 4 = 3 blocks.
    const int blocksPerRow = (width + side - 1) / side;
    const int bx0 = x / side, by0 = y / side;
    // One past the last block touched, rounded up. With side 4, x = 5 and blockWidth = 6, bx0 is 1
    // and bx1 is (5 + 6 + 3) / 4 = 3, so the region starts at x0 = 4 and is 8 texels wide,
    // covering 5 to 10.
    const int bx1 = (x + blockWidth + side - 1) / side, by1 = (y + blockHeight + side - 1) / side;
    region.x0 = bx0 * side;
    region.y0 = by0 * side;
    region.width = (bx1 - bx0) * side;
    region.height = (by1 - by0) * side;
    region.pixels.assign(size_t(region.width) * size_t(region.height) * size_t(texelBytes), 0);
    // Each block row is decoded by its own call, as an image one block high. The blocks wanted
    // from one row are adjacent in the source, but the next row starts blocksPerRow blocks later,
    // which a single call on a narrower image couldn't express.
    for (int by = by0; by < by1; ++by)
    {
        const uint8_t* row = data + (size_t(by) * size_t(blocksPerRow) + size_t(bx0)) * size_t(blockBytes);
        uint8_t* out = region.pixels.data() + size_t(by - by0) * size_t(side) * size_t(region.width) * size_t(texelBytes);
        if (!DecompressNativeTextureFormat(format, decodedFormat, region.width, side, row, region.width, side, out))
            return false;
    }
    return true;
}

// Takes image coordinates, not region coordinates, and subtracts the region's origin. The texel
// must be inside the region, so callers ask only for texels of the rectangle they decoded.
ColorRGBAf RegionTexel(const DecodedRegion& region, int x, int y)
{
    const size_t index = size_t(y - region.y0) * size_t(region.width) + size_t(x - region.x0);
    if (region.isFloat)
    {
        const uint8_t* p = region.pixels.data() + index * 16;
        return ColorRGBAf(LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12));
    }
    const uint8_t* p = region.pixels.data() + index * 4;
    return ColorRGBAf(N8(p[0]), N8(p[1]), N8(p[2]), N8(p[3]));
}

// Assumes tightly packed rows: texel (3, 2) of a 10-wide RGBA32 image is at (2 * 10 + 3) * 4 = 92
// bytes. It doesn't check the coordinates, and the size_t products keep large images from
// overflowing int.
const uint8_t* PixelAddress(const uint8_t* data, int width, TextureFormat format, int x, int y)
{
    const int bpp = GetBytesFromTextureFormat(format);
    return data + (size_t(y) * size_t(width) + size_t(x)) * size_t(bpp);
}

// The bounds check of the block getters: each failed test overwrites the message.
bool CheckRectangle(int width, int height, int x, int y, int blockWidth, int blockHeight)
{
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    core::string message;
    if (x < 0)
        message = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        message = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    // The sum is taken in 64 bits, because x near the int limit plus blockWidth would overflow and
    // could pass the test.
    if (int64_t(x) + blockWidth > width)
        message = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        message = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (message.empty())
        return true;
    ErrorString(message.c_str());
    return false;
}

// Shared body of GetImagePixels and GetImagePixels32; convert is used for uncompressed texels,
// while decoded ones are converted according to Color. Output is packed row by row, so out needs
// room for blockWidth * blockHeight colours. Every failure returns before the first colour is
// written.
template<typename Color, typename Convert>
bool GetPixelsImpl(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, Color* out, Convert convert)
{
    if (!CheckRectangle(width, height, x, y, blockWidth, blockHeight))
        return false;
    if (!IsCompressedTextureFormat(format))
    {
        switch (format)
        {
            // A shorter list than IsReadableLayout: format 2, for example, can be read by
            // GetImagePixel but is refused here. Adding a case widens what the block getters
            // accept, and both converters already handle every readable layout.
            case 1: case 3: case 4: case 5: case 7: case 9: case 14: case 15: case 17: case 20: case 22: case 63:
                for (int row = 0; row < blockHeight; ++row)
                    for (int column = 0; column < blockWidth; ++column)
                        *out++ = convert(PixelAddress(data, width, format, x + column, y + row), format);
                return true;
            default:
                ErrorString(kUnsupportedRead);
                return false;
        }
    }
    DecodedRegion region;
    // The order matters: the format tests come first, so that DecompressImageRegion is only called
    // for formats it has a path for.
    if ((!IsPartiallyDecodable(format) && !IsWholeImageDecodable(format)) ||
        !DecompressImageRegion(data, width, height, format, x, y, blockWidth, blockHeight, region))
    {
        ErrorString("Cannot access pixel data of compressed texture formats which cannot be partially decompressed (such as Crunch).");
        return false;
    }
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
        {
            const ColorRGBAf texel = RegionTexel(region, x + column, y + row);
            if constexpr (std::is_same_v<Color, ColorRGBA32>)
                *out++ = ColorRGBA32::FromColorRGBAf(texel);
            else
                *out++ = texel;
        }
    return true;
}
}

// Reads one texel as float colour. A channel the format doesn't store comes back as 1, so a
// one-channel texel of 0 reads as (0, 1, 1, 1) and format 1 reads as white with the stored alpha.
// Float and half values are passed on without clamping. Compressed formats have no case.
ColorRGBAf ReadPixel(const uint8_t* p, TextureFormat format)
{
    switch (format)
    {
        case 1: return ColorRGBAf(1, 1, 1, N8(p[0]));
        // Alpha is in the top four bits, then red, green and blue: 0xF840 gives alpha 15/15, red
        // 8/15, green 4/15 and blue 0. Format 13 puts red on top and alpha in the lowest four
        // bits.
        case 2: { const uint32_t v = Load16(p); return ColorRGBAf(((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f, (v >> 12) / 15.0f); }
        case 3: return ColorRGBAf(N8(p[0]), N8(p[1]), N8(p[2]), 1);
        case 4: return ColorRGBAf(N8(p[0]), N8(p[1]), N8(p[2]), N8(p[3]));
        case 5: return ColorRGBAf(N8(p[1]), N8(p[2]), N8(p[3]), N8(p[0]));
        case 6: return ColorRGBAf(LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12), LoadFloat(p));
        case 7: { const uint32_t v = Load16(p); return ColorRGBAf((v >> 11) / 31.0f, ((v >> 5) & 63) / 63.0f, (v & 31) / 31.0f, 1); }
        case 8: return ColorRGBAf(N8(p[2]), N8(p[1]), N8(p[0]), 1);
        case 9: return ColorRGBAf(Load16(p) / 65535.0f, 1, 1, 1);
        case 13: { const uint32_t v = Load16(p); return ColorRGBAf((v >> 12) / 15.0f, ((v >> 8) & 15) / 15.0f, ((v >> 4) & 15) / 15.0f, (v & 15) / 15.0f); }
        case 14: return ColorRGBAf(N8(p[2]), N8(p[1]), N8(p[0]), N8(p[3]));
        case 15: return ColorRGBAf(HalfToFloat(Load16(p)), 1, 1, 1);
        case 16: return ColorRGBAf(HalfToFloat(Load16(p)), HalfToFloat(Load16(p + 2)), 1, 1);
        case 17: return ColorRGBAf(HalfToFloat(Load16(p)), HalfToFloat(Load16(p + 2)), HalfToFloat(Load16(p + 4)), HalfToFloat(Load16(p + 6)));
        case 18: return ColorRGBAf(LoadFloat(p), 1, 1, 1);
        case 19: return ColorRGBAf(LoadFloat(p), LoadFloat(p + 4), 1, 1);
        case 20: return ColorRGBAf(LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), LoadFloat(p + 12));
        case 22: { float r, g, b; DecodeRGB9e5(Load32(p), r, g, b); return ColorRGBAf(r, g, b, 1); }
        case 23: return ColorRGBAf(LoadFloat(p), LoadFloat(p + 4), LoadFloat(p + 8), 1);
        case 62: return ColorRGBAf(N8(p[0]), N8(p[1]), 1, 1);
        case 63: return ColorRGBAf(N8(p[0]), 1, 1, 1);
        case 1000: return ColorRGBAf(N8(p[3]), N8(p[2]), N8(p[1]), N8(p[0]));
        case 1001: return ColorRGBAf(N8(p[0]), N8(p[0]), N8(p[0]), 1);
        case 1002: { const uint32_t v = Load16(p); return ColorRGBAf(((v >> 10) & 31) / 31.0f, ((v >> 5) & 31) / 31.0f, (v & 31) / 31.0f, (v >> 15) ? 1.0f : 0.0f); }
        default: return kWhitePixel;
    }
}

// The 8-bit twin of ReadPixel, with the same channel order and with 255 for missing channels.
// Integer layouts are converted directly; float, half and shared-exponent ones reach the default
// case and go through ReadPixel.
ColorRGBA32 ReadPixel32(const uint8_t* p, TextureFormat format)
{
    switch (format)
    {
        case 1: return ColorRGBA32(255, 255, 255, p[0]);
        case 2: { const uint32_t v = Load16(p); return ColorRGBA32(Widen4((v >> 8) & 15), Widen4((v >> 4) & 15), Widen4(v & 15), Widen4(v >> 12)); }
        case 3: return ColorRGBA32(p[0], p[1], p[2], 255);
        case 4: return ColorRGBA32(p[0], p[1], p[2], p[3]);
        case 5: return ColorRGBA32(p[1], p[2], p[3], p[0]);
        case 7: { const uint32_t v = Load16(p); return ColorRGBA32(Widen5(v >> 11), Widen6((v >> 5) & 63), Widen5(v & 31), 255); }
        case 8: return ColorRGBA32(p[2], p[1], p[0], 255);
        // Keeps the high byte only, so 0x80FF reads as 0x80.
        case 9: return ColorRGBA32(uint8_t(Load16(p) >> 8), 255, 255, 255);
        case 13: { const uint32_t v = Load16(p); return ColorRGBA32(Widen4(v >> 12), Widen4((v >> 8) & 15), Widen4((v >> 4) & 15), Widen4(v & 15)); }
        case 14: return ColorRGBA32(p[2], p[1], p[0], p[3]);
        case 62: return ColorRGBA32(p[0], p[1], 255, 255);
        case 63: return ColorRGBA32(p[0], 255, 255, 255);
        case 1000: return ColorRGBA32(p[3], p[2], p[1], p[0]);
        case 1001: return ColorRGBA32(p[0], p[0], p[0], 255);
        case 1002: { const uint32_t v = Load16(p); return ColorRGBA32(Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31), (v >> 15) ? 255 : 0); }
        default: return ColorRGBA32::FromColorRGBAf(ReadPixel(p, format));
    }
}

// Writes an 8-bit colour, cutting narrow channels by shifting instead of rounding: in format 7 a
// red of 5 becomes 5 >> 3 = 0, where the float writer stores 1, since 5 / 255 * 31 + 0.5 is about
// 1.1. The two writers are therefore not interchangeable bit for bit.
void WriteColor32ToPixel(uint8_t* p, ColorRGBA32 c, TextureFormat format)
{
    switch (format)
    {
        case 1: p[0] = c.a; return;
        case 2: Store16(p, uint16_t(((c.a >> 4) << 12) | ((c.r >> 4) << 8) | ((c.g >> 4) << 4) | (c.b >> 4))); return;
        case 3: p[0] = c.r; p[1] = c.g; p[2] = c.b; return;
        case 4: p[0] = c.r; p[1] = c.g; p[2] = c.b; p[3] = c.a; return;
        case 5: p[0] = c.a; p[1] = c.r; p[2] = c.g; p[3] = c.b; return;
        case 7: Store16(p, uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3))); return;
        case 8: p[0] = c.b; p[1] = c.g; p[2] = c.r; return;
        case 9: Store16(p, uint16_t(c.r << 8)); return;
        case 13: Store16(p, uint16_t(((c.r >> 4) << 12) | ((c.g >> 4) << 8) | ((c.b >> 4) << 4) | (c.a >> 4))); return;
        case 14: p[0] = c.b; p[1] = c.g; p[2] = c.r; p[3] = c.a; return;
        case 15: Store16(p, FloatToHalf(c.r / 255.0f)); return;
        case 62: p[0] = c.r; p[1] = c.g; return;
        case 63: p[0] = c.r; return;
        case 1000: p[0] = c.a; p[1] = c.b; p[2] = c.g; p[3] = c.r; return;
        case 1001: p[0] = uint8_t(0.299f * c.r + 0.587f * c.g + 0.114f * c.b); return;
        // One alpha bit is left, set from 128 upwards because only the top bit of the byte
        // survives.
        case 1002: Store16(p, uint16_t(((c.a >> 7) << 15) | ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3))); return;
        // Formats without a case go to the float writer, which hands some formats back to this
        // function. Each format it hands back must keep its own case above, or the two would call
        // each other without end.
        default: WriteColorToPixel(p, c.ToColorRGBAf(), format); return;
    }
}

// Writes one texel from float colour. Normalised channels are clamped to 0..1 and rounded, while
// plain float and half channels are stored unclamped. Channels the format lacks are dropped, and
// an unknown format leaves the memory unchanged.
void WriteColorToPixel(uint8_t* p, const ColorRGBAf& c, TextureFormat format)
{
    switch (format)
    {
        case 3: case 4: case 5: case 8: case 14: case 62: case 63: case 1000:
            return WriteColor32ToPixel(p, ColorRGBA32::FromColorRGBAf(c), format);
        case 1: p[0] = uint8_t(Round(255.0f, c.a)); return;
        case 2: Store16(p, uint16_t((Round(15, c.a) << 12) | (Round(15, c.r) << 8) | (Round(15, c.g) << 4) | Round(15, c.b))); return;
        case 6: StoreFloat(p, c.a); StoreFloat(p + 4, c.r); StoreFloat(p + 8, c.g); StoreFloat(p + 12, c.b); return;
        case 7: Store16(p, uint16_t((Round(31, c.r) << 11) | (Round(63, c.g) << 5) | Round(31, c.b))); return;
        case 9: Store16(p, uint16_t(Round(65535, c.r))); return;
        case 13: Store16(p, uint16_t((Round(15, c.r) << 12) | (Round(15, c.g) << 8) | (Round(15, c.b) << 4) | Round(15, c.a))); return;
        case 15: Store16(p, FloatToHalf(c.r)); return;
        case 16: Store16(p, FloatToHalf(c.r)); Store16(p + 2, FloatToHalf(c.g)); return;
        case 17: Store16(p, FloatToHalf(c.r)); Store16(p + 2, FloatToHalf(c.g)); Store16(p + 4, FloatToHalf(c.b)); Store16(p + 6, FloatToHalf(c.a)); return;
        case 18: StoreFloat(p, c.r); return;
        case 19: StoreFloat(p, c.r); StoreFloat(p + 4, c.g); return;
        case 20: StoreFloat(p, c.r); StoreFloat(p + 4, c.g); StoreFloat(p + 8, c.b); StoreFloat(p + 12, c.a); return;
        case 22: Store32(p, EncodeRGB9e5(c.r, c.g, c.b)); return;
        case 23: StoreFloat(p, c.r); StoreFloat(p + 4, c.g); StoreFloat(p + 8, c.b); return;
        case 1001: p[0] = uint8_t(Round(255.0f, 0.299f * c.r + 0.587f * c.g + 0.114f * c.b)); return;
        case 1002: Store16(p, uint16_t((Round(1, c.a) << 15) | (Round(31, c.r) << 10) | (Round(31, c.g) << 5) | Round(31, c.b))); return;
        default: return;
    }
}

// Maps any coordinate into 0 to n - 1, by clamping to the edge or by repeating. An empty size
// gives 0 in both modes, so callers must still test for empty images before they use the result.
int WrapOrClampCoordinate(int c, int n, bool clamp)
{
    if (clamp)
    {
        if (c < 0 || n < 1)
            return 0;
        return std::min(c, n - 1);
    }
    if (n <= 0)
        return 0;
    int64_t v = c;
    // The remainder of a negative number is negative in C++, so enough whole sizes are added
    // first. For n = 4, -1 becomes -1 + 4 = 3, and -5 becomes -5 + (1 + 1) * 4 = 3. The 64-bit
    // type keeps the sum from overflowing near the int limits.
    if (v < 0)
        v += (1 - v / n) * int64_t(n);
    return int(v % n);
}

// Reads one texel at any coordinate. Missing data or an empty image gives white without a message;
// an unsupported format gives white with one. Formats that only decode as a whole image are
// refused here, even for a 1 x 1 image.
ColorRGBAf GetImagePixel(const uint8_t* data, int width, int height, TextureFormat format, bool clampU, bool clampV, int x, int y)
{
    x = WrapOrClampCoordinate(x, width, clampU);
    y = WrapOrClampCoordinate(y, height, clampV);
    if (data == nullptr || width <= 0 || height <= 0)
        return kWhitePixel;
    // Every call decodes the block around the texel again, so reading many texels of a compressed
    // image is cheaper through GetImagePixels.
    if (IsPartiallyDecodable(format))
    {
        DecodedRegion region;
        if (DecompressImageRegion(data, width, height, format, x, y, 1, 1, region))
            return RegionTexel(region, x, y);
        ErrorString(kUnsupportedRead);
        return kWhitePixel;
    }
    if (!IsCompressedTextureFormat(format) && IsReadableLayout(format))
        return ReadPixel(PixelAddress(data, width, format, x, y), format);
    ErrorString(kUnsupportedRead);
    return kWhitePixel;
}

// Blends the four texels around (u * width, v * height). There is no half-texel shift: whole
// positions fall exactly on a texel, so with width 4, u = 0.375 gives 1.5, the even mix of texels
// 1 and 2.
ColorRGBAf GetImagePixelBilinear(const uint8_t* data, int width, int height, TextureFormat format, bool clampU, bool clampV, float u, float v)
{
    // Tested up front so that an unsupported format is reported once and not for each of the four
    // texels.
    if (!IsPartiallyDecodable(format) && (IsCompressedTextureFormat(format) || !IsReadableLayout(format)))
    {
        ErrorString(kUnsupportedRead);
        return kWhitePixel;
    }
    const float px = float(width) * u, py = float(height) * v;
    // Floor and not a cast, which would round towards zero: position -0.25 must give texel -1 with
    // fraction 0.75, for the wrap to find the right neighbours.
    const float fx0 = std::floor(px), fy0 = std::floor(py);
    const float fx = px - fx0, fy = py - fy0;
    const int x0 = int(fx0), y0 = int(fy0);
    ColorRGBAf c[4];
    const bool inside = x0 >= 0 && y0 >= 0 && x0 + 1 < width && y0 + 1 < height;
    // Away from the edges a compressed image gets its four texels from one 2 x 2 request, decoding
    // each block once. At an edge the neighbours may wrap to the far side, so they are fetched
    // singly. Both ways fill c in the same order: the pair at y0, then the pair at y0 + 1.
    if (IsPartiallyDecodable(format) && inside)
    {
        if (!GetImagePixels(data, width, height, format, x0, y0, 2, 2, c))
            return kWhitePixel;
    }
    else
    {
        auto at = [&](int x, int y) {
            if (x < 0 || x >= width)
                x = WrapOrClampCoordinate(x, width, clampU);
            if (y < 0 || y >= height)
                y = WrapOrClampCoordinate(y, height, clampV);
            return GetImagePixel(data, width, height, format, clampU, clampV, x, y);
        };
        c[0] = at(x0, y0);
        c[1] = at(x0 + 1, y0);
        c[2] = at(x0, y0 + 1);
        c[3] = at(x0 + 1, y0 + 1);
    }
    // Blends along x within each pair, then along y; the four weights add up to 1, so a flat area
    // keeps its colour.
    return (c[0] * (1.0f - fx) + c[1] * fx) * (1.0f - fy) + (c[2] * (1.0f - fx) + c[3] * fx) * fy;
}

bool GetImagePixels(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, ColorRGBAf* out)
{
    return GetPixelsImpl(data, width, height, format, x, y, blockWidth, blockHeight, out, [](const uint8_t* p, TextureFormat f) { return ReadPixel(p, f); });
}

bool GetImagePixels32(const uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, ColorRGBA32* out)
{
    return GetPixelsImpl(data, width, height, format, x, y, blockWidth, blockHeight, out, [](const uint8_t* p, TextureFormat f) { return ReadPixel32(p, f); });
}

// Writes one texel, with coordinates wrapped or clamped as in GetImagePixel. The format is tested
// before the data, so an unsupported format is reported even when there is no image; an empty
// image is skipped silently.
void SetImagePixel(uint8_t* data, int width, int height, TextureFormat format, int x, int y, bool clampU, bool clampV, const ColorRGBAf& color)
{
    if (IsCompressedTextureFormat(format) || !IsWritableLayout(format))
        return ErrorString(kUnsupportedWrite);
    if (data == nullptr || width <= 0 || height <= 0)
        return;
    x = WrapOrClampCoordinate(x, width, clampU);
    y = WrapOrClampCoordinate(y, height, clampV);
    WriteColorToPixel(const_cast<uint8_t*>(PixelAddress(data, width, format, x, y)), color, format);
}

// Writes a rectangle from colours packed row by row. All checks come before the first write, so a
// false result leaves the image as it was. Colours beyond blockWidth * blockHeight are ignored.
bool SetImagePixels(uint8_t* data, int width, int height, TextureFormat format, int x, int y, int blockWidth, int blockHeight, int colorCount,
                    const ColorRGBAf* colors)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWrite);
        return false;
    }
    if (blockWidth <= 0 || blockHeight <= 0)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Multiplied in 64 bits: 65536 x 65536 would overflow int and could let a short array pass.
    if (int64_t(colorCount) < int64_t(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    switch (format)
    {
        // Not the list of the block getters: 16, 18, 19 and 62 can be written but not read as a
        // block, and 14 can be read but not written.
        case 1: case 3: case 4: case 5: case 7: case 9: case 15: case 16: case 17: case 18: case 19: case 20: case 22: case 62: case 63:
            break;
        default:
            ErrorString(kUnsupportedWrite);
            return false;
    }
    for (int row = 0; row < blockHeight; ++row)
        for (int column = 0; column < blockWidth; ++column)
            WriteColorToPixel(const_cast<uint8_t*>(PixelAddress(data, width, format, x + column, y + row)), *colors++, format);
    return true;
}

namespace
{
// Averages other into destination in place, one T at a time. The memcpy calls allow slices that
// aren't aligned for T, and a tail shorter than one T is left unchanged.
template<typename T, typename Average>
void AverageSlices(uint8_t* destination, const uint8_t* other, size_t bytes, Average average)
{
    for (size_t i = 0; i + sizeof(T) <= bytes; i += sizeof(T))
    {
        T a, b;
        std::memcpy(&a, destination + i, sizeof(T));
        std::memcpy(&b, other + i, sizeof(T));
        const T result = average(a, b);
        std::memcpy(destination + i, &result, sizeof(T));
    }
}
}

// Fills the mip chain behind level 0, each level made from the one before. The levels lie end to
// end in the same buffer, which must have room for all of them: RGBA32 at 4 x 4 has level 0 at
// byte 0, 2 x 2 at 64 and 1 x 1 at 80, ending at 84.
void CreateMipMaps(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    if (width == 0 || height == 0)
    {
        WarningString(FormatString("Invalid width (%d) or height (%d) used for creating mipmaps.", width, height).c_str());
        return;
    }
    auto floorLog2 = [](int v) { int l = 0; while (v > 1) { v >>= 1; ++l; } return l; };
    // The largest side sets the number of levels below the first: 8 x 2 gives 3 (4 x 1, 2 x 1 and
    // 1 x 1), the smaller side staying at 1.
    const int levels = std::max({floorLog2(width), floorLog2(height), floorLog2(std::max(depth, 1))});
    const int bpp = GetBytesFromTextureFormat(format);
    uint8_t* current = data;
    for (int level = 0; level < levels; ++level)
    {
        const int nextWidth = std::max(width / 2, 1), nextHeight = std::max(height / 2, 1), nextDepth = std::max(depth / 2, 1);
        const size_t sliceBytes = size_t(width) * size_t(height) * size_t(bpp);
        const size_t nextSliceBytes = size_t(nextWidth) * size_t(nextHeight) * size_t(bpp);
        uint8_t* next = current + sliceBytes * size_t(std::max(depth, 1));
        auto view = [format](uint8_t* p, int w, int h) { return ImageReference(w, h, GetBytesForTextureFormatRow(w, format), format, p); };
        if (depth <= 1)
            BlitImageData(view(current, width, height), view(next, nextWidth, nextHeight), kImageBlitBilinear);
        else
        {
            Image temporary(nextWidth, nextHeight, format, kMemTempAlloc);
            // Each target slice is the mean of two source slices: the first is scaled straight
            // into place, the second into the temporary image, and then they are averaged. With an
            // odd depth the last slice has no partner and is left out, so 5 slices give 2,
            // matching nextDepth.
            for (int k = 0; 2 * k + 1 < depth; ++k)
            {
                uint8_t* slice = next + nextSliceBytes * size_t(k);
                BlitImageData(view(current + sliceBytes * size_t(2 * k), width, height), view(slice, nextWidth, nextHeight), kImageBlitBilinear);
                BlitImageData(view(current + sliceBytes * size_t(2 * k + 1), width, height), temporary, kImageBlitBilinear);
                if (temporary.GetImageData() == nullptr)
                    continue;
                // Half values have to be converted to float and back, since the mean of their bit
                // patterns is not the mean of the numbers.
                if (IsHalfTextureFormat(format))
                    AverageSlices<uint16_t>(slice, temporary.GetImageData(), nextSliceBytes,
                                            [](uint16_t a, uint16_t b) { return FloatToHalf((HalfToFloat(a) + HalfToFloat(b)) / 2.0f); });
                else if (IsFloatTextureFormat(format))
                    AverageSlices<float>(slice, temporary.GetImageData(), nextSliceBytes, [](float a, float b) { return (a + b) / 2.0f; });
                else
                    AverageSlices<uint8_t>(slice, temporary.GetImageData(), nextSliceBytes, [](uint8_t a, uint8_t b) { return uint8_t((a + b) >> 1); });
            }
        }
        // The next round reads the level just written, so the pointer and all three sizes must
        // move on together.
        current = next;
        width = nextWidth;
        height = nextHeight;
        depth = nextDepth;
    }
}

// Brings one image of a texture into destination, converting, decoding and scaling as needed. With
// pickFittingMip the source mip is chosen from the destination size, otherwise mip 0 is used. Each
// false return comes before any blit, so destination is then untouched; no message is logged here.
bool ExtractTextureImage(const TextureImageData& texture, const ImageReference& destination, ImageBlitMode mode, bool pickFittingMip, int imageIndex)
{
    if (texture.data == nullptr || texture.width <= 0 || texture.height <= 0 || imageIndex < 0 || imageIndex >= texture.imageCount)
        return false;
    if (IsCrunchedTextureFormat(texture.format))
    {
        // Unpacked into a temporary record of the plain format, then extracted from that.
        const uint64_t packedSize = texture.imageSize * uint64_t(texture.imageCount);
        // The call below takes a 32-bit size, so a larger packed size is capped instead of
        // wrapping to a small number.
        uint32_t size = uint32_t(std::min<uint64_t>(packedSize, UINT32_MAX));
        TextureFormat plain = texture.format;
        uint8_t* unpacked = DecompressCrunchedTexture(texture.data, size, plain, texture.mipCount, texture.width, texture.height, texture.imageCount,
                                                      kMemTempAlloc, 0);
        // A format that is still crunched counts as a failure, which also guarantees that the
        // recursive call below doesn't enter this branch again.
        if (unpacked == nullptr || IsCrunchedTextureFormat(plain))
        {
            if (unpacked != nullptr)
                NUVRO_FREE(kMemTempAlloc, unpacked);
            return false;
        }
        TextureImageData plainData = texture;
        plainData.data = unpacked;
        plainData.format = plain;
        // After unpacking, size is read as the byte count of all images together, so the share of
        // one image becomes the new step between images.
        plainData.imageSize = size / uint64_t(std::max(texture.imageCount, 1));
        const bool extracted = ExtractTextureImage(plainData, destination, mode, pickFittingMip, imageIndex);
        // Freed only after the extraction, because plainData points into this buffer.
        NUVRO_FREE(kMemTempAlloc, unpacked);
        return extracted;
    }
    int mip = pickFittingMip ? GetMipLevelExcess(texture.width, texture.height, destination.GetWidth(), destination.GetHeight()) : 0;
    mip = std::clamp(mip, 0, std::max(texture.mipCount - 1, 0));
    // Images lie one after another, each with its full mip chain, so the mip offset inside an
    // image is added to imageSize times the index.
    const uint8_t* mipData = texture.data + CalculateMipMapOffset(texture.width, texture.height, texture.format, mip) + texture.imageSize * uint64_t(imageIndex);
    // A side that shifts to 0 stays at 1: mip 3 of a 256 x 4 texture is 32 x 1.
    const int mipWidth = std::max(texture.width >> mip, 1), mipHeight = std::max(texture.height >> mip, 1);
    auto blit = [&](const ImageReference& view) {
        if (mode != kImageBlitCopy)
            BlitImage(destination, view, mode);
        else
        {
            BlitImage(destination, view, kImageBlitCopy);
            PadImageBorder(destination, mipWidth, mipHeight);
        }
    };
    if (!IsCompressedTextureFormat(texture.format))
    {
        blit(ImageReference(mipWidth, mipHeight, GetBytesForTextureFormatRow(mipWidth, texture.format), texture.format, const_cast<uint8_t*>(mipData)));
        return true;
    }
    const bool isFloat = texture.format == kTexFormatBC6H;
    // Each side is rounded up to a multiple of 4 (5 becomes 8, 1 becomes 4) to hold whole 4 x 4
    // blocks. The clip below then passes on only the mip's own texels, so the padding doesn't
    // reach the destination.
    const int decodedWidth = (mipWidth + 3) & ~3, decodedHeight = (mipHeight + 3) & ~3;
    Image decoded(decodedWidth, decodedHeight, isFloat ? kTexFormatRGBAFloat : kTexFormatRGBA32, kMemTempAlloc);
    if (!DecompressNativeTextureFormat(texture.format, decoded.GetFormat(), mipWidth, mipHeight, mipData, decodedWidth, decodedHeight, decoded.GetImageData()))
        return false;
    blit(decoded.ClipImage(0, 0, mipWidth, mipHeight));
    return true;
}

// Fills one mip of one destination image from the matching image of the source. Destination index
// and mip must be in range, as only its data and size are tested. When extraction fails, the
// target mip keeps its old content and the caller isn't told.
void CopyTextureImage(const TextureImageData& source, TextureImageData& destination, int imageIndex, int destinationMip, bool allowBlockCopy, bool filtered)
{
    if (destination.data == nullptr || destination.width <= 0 || destination.height <= 0)
        return;
    const int mipWidth = std::max(destination.width >> destinationMip, 1), mipHeight = std::max(destination.height >> destinationMip, 1);
    uint8_t* target = destination.data + CalculateMipMapOffset(destination.width, destination.height, destination.format, destinationMip) +
                      destination.imageSize * uint64_t(imageIndex);
    // Moves compressed blocks without decoding them. The target offset is computed from the
    // destination's format but the blocks are copied in the source's, so allowBlockCopy may be set
    // only when both share one block layout.
    if (allowBlockCopy && IsCompressedTextureFormat(source.format))
    {
        // Picks the source mip for the size of the destination mip, limited to the mips the source
        // has.
        const int mip = std::clamp(GetMipLevelExcess(source.width, source.height, mipWidth, mipHeight), 0, std::max(source.mipCount - 1, 0));
        const uint8_t* from = source.data + CalculateMipMapOffset(source.width, source.height, source.format, mip) + source.imageSize * uint64_t(imageIndex);
        CopyCompressedImageBlocks(source.format, from, std::max(source.width >> mip, 1), std::max(source.height >> mip, 1), target, mipWidth, mipHeight, true);
        return;
    }
    const ImageReference view(mipWidth, mipHeight, GetBytesForTextureFormatRow(mipWidth, destination.format), destination.format, target);
    ExtractTextureImage(source, view, filtered ? kImageBlitBilinear : kImageBlitCopy, true, imageIndex);
}
