// Blits between image views. Unscaled copies and conversions work on the top-left area
// common to both images. Scaled integer blits sample in one format (the source's, the
// destination's or a preferred byte layout) and convert on the way in and out, each
// source row at most once; scaled floating-point blits filter in one floating-point
// format. Positions and steps are 32-bit 16.16 fixed point.

#include "Runtime/Graphics/ImageBlitting.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Graphics/ImageRowSamplers.h"
#include "Runtime/Graphics/PixelFormatConverters.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Tests size and data but not the format or the sign of the row bytes, so the views built below
// pass.
bool IsUsable(const ImageReference& image) { return image.GetWidth() != 0 && image.GetHeight() != 0 && image.GetImageData() != nullptr; }

// A view without the validity rule: the blitter builds views of images it was given.
class RawView : public ImageReference
{
public:
    // Fills the inherited fields directly, because the checking base constructor would null the
    // data for a format it rejects. The pixels still belong to the image the view was made from.
    RawView(TextureFormat format, int width, int height, int rowBytes, uint8_t* data)
    {
        m_Format = format;
        m_Width = width;
        m_Height = height;
        m_RowBytes = rowBytes;
        m_Data = data;
    }
};

// Row 0 of the view is the image's last row, and each step goes back by one. With 3 rows of 24
// bytes the data starts at byte 48 and row 2 lies at 48 - 48 = 0. Callers check for data and a
// height first, since the last row's address is taken at once.
RawView BottomUpView(const ImageReference& image)
{
    return RawView(image.GetFormat(), image.GetWidth(), image.GetHeight(), -image.GetRowBytes(), image.GetRowPtr(image.GetHeight() - 1));
}

void ReportRemapping(TextureFormat source, TextureFormat destination)
{
    ErrorString(FormatString("Remapping between formats %d -> %d is not supported", int(source), int(destination)).c_str());
}

// Sets what a straight conversion needs and leaves the sampling fields alone. count is in pixels,
// as each side has its own bytes per pixel.
PixelRowJob RowJob(const uint8_t* source, uint8_t* destination, TextureFormat sourceFormat, TextureFormat destinationFormat, uint64_t count)
{
    PixelRowJob job;
    job.source = source;
    job.destination = destination;
    job.sourceBytesPerPixel = uint8_t(GetBytesFromTextureFormat(sourceFormat));
    job.destinationBytesPerPixel = uint8_t(GetBytesFromTextureFormat(destinationFormat));
    job.count = count;
    return job;
}

// The conversion is looked up before the first write, so an unsupported pair reports an error and
// leaves the destination untouched. Rows are converted one by one because the two sides may differ
// in row bytes, which are negative for a bottom-up source.
void RemapImageFormat(const ImageReference& source, const ImageReference& destination)
{
    PixelConversion conversion = MakePixelConversion(source.GetFormat(), destination.GetFormat());
    if (!conversion.IsUsable())
        return ReportRemapping(source.GetFormat(), destination.GetFormat());
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    const uint64_t count = uint64_t(std::min(source.GetWidth(), destination.GetWidth()));
    for (int row = 0; row < rows; ++row)
        conversion.ConvertRow(RowJob(source.GetRowPtr(row), destination.GetRowPtr(row), source.GetFormat(), destination.GetFormat(), count));
}

// First position and advance along one axis, in source pixels: 0x18000 is 1.5. With 16 whole bits,
// positions have to stay below 65536.
struct AxisSteps
{
    uint32_t start, step;
};

// Shrinking lines up pixel centres: 8 to 4 gives step 2.0 and start 0.5, so the samples 0.5, 2.5,
// 4.5 and 6.5 lie between pairs. Growing lines up the first and last pixels: 4 to 7 gives step 3 /
// 6 = 0.5, and the samples run from 0 to 3.
AxisSteps BilinearSteps(int sourceSize, int destinationSize)
{
    const int64_t n = sourceSize, N = destinationSize;
    if (N < n)
    {
        const uint32_t step = uint32_t((n * 65536) / N);
        // The step is at least 1.0 in this branch, so half of it is never less than the 0.5 taken
        // off and the start cannot go negative.
        return {uint32_t(int64_t(step / 2) - 32768), step};
    }
    // Rounding down keeps the last sample from passing pixel sourceSize - 1. The max avoids a
    // division by zero when a single pixel maps to a single pixel.
    return {0, uint32_t((n * 65536 - 65536) / std::max<int64_t>(N - 1, 1))};
}

// Starting half a step in samples the middle of each destination pixel. 2 to 4 gives 0.25, 0.75,
// 1.25, 1.75 and reads pixels 0, 0, 1, 1; 4 to 2 gives 1.0, 3.0 and reads 1, 3. The destination
// size must not be 0, which BlitImageData has ruled out.
AxisSteps PointSteps(int sourceSize, int destinationSize)
{
    const uint32_t step = uint32_t((int64_t(sourceSize) * 65536) / destinationSize);
    return {step / 2, step};
}

// Tried from the front, so when both formats are listed the earlier one is sampled.
constexpr TextureFormat kSamplingPreference[] = {5, 1000, 14, 4, 3, 8, 7, 2, 13, 1, 62, 1001};

// Point sampling stays in one of the two formats, so one conversion is enough, and it runs over
// the shorter row: 100 to 10 pixels converts the 10 sampled ones, 10 to 100 converts the 10 source
// ones. Only the widths decide this.
TextureFormat ChooseSamplingFormat(TextureFormat fs, TextureFormat fd, int ws, int wd, ImageBlitMode mode)
{
    if (fs == fd)
        return fs;
    if (mode == kImageBlitPoint)
        return ws > wd ? fs : fd;
    for (TextureFormat f : kSamplingPreference)
        if (f == fs || f == fd)
            return f;
    return kTexFormatNone;
}

// Each destination row runs through up to three stages: source rows converted to fa, the sampler,
// and the result converted to fd. A stage whose formats already agree is skipped.
void BlitImageScaled(const ImageReference& source, const ImageReference& destination, ImageBlitMode mode)
{
    const TextureFormat fs = source.GetFormat(), fd = destination.GetFormat();
    const int ws = source.GetWidth(), hs = source.GetHeight(), wd = destination.GetWidth(), hd = destination.GetHeight();
    TextureFormat fa = ChooseSamplingFormat(fs, fd, ws, wd, mode);
    PixelRowFunction sampler = fa != kTexFormatNone ? FindRowSampler(fa, mode) : nullptr;
    // Either no format was chosen or it has no sampler for this mode. ARGB32 then stands in, which
    // can mean a conversion at both ends.
    if (sampler == nullptr)
    {
        fa = kTexFormatARGB32;
        sampler = FindRowSampler(fa, mode);
    }
    // Both conversions are checked before the row buffers are allocated and before the first
    // write, so the early returns have nothing to free and leave the destination as it was.
    PixelConversion input, output;
    const bool hasInput = fa != fs, hasOutput = fa != fd;
    if (hasInput)
    {
        input = MakePixelConversion(fs, fa);
        if (!input.IsUsable())
            return ReportRemapping(fs, fa);
    }
    if (hasOutput)
    {
        output = MakePixelConversion(fa, fd);
        if (!output.IsUsable())
            return ReportRemapping(fa, fd);
    }

    const bool bilinear = mode == kImageBlitBilinear;
    const AxisSteps horizontal = bilinear ? BilinearSteps(ws, wd) : PointSteps(ws, wd);
    const AxisSteps vertical = bilinear ? BilinearSteps(hs, hd) : PointSteps(hs, hd);

    const int bpp = GetBytesFromTextureFormat(fa);
    // One size fits input and output rows: the longer of those in use plus one pixel. With ws = 8,
    // wd = 4, 4 bytes per pixel and both conversions, a row is 36 bytes, and a bilinear blit takes
    // three of them, 108 bytes.
    const size_t rowBytes = size_t(std::max(hasInput ? ws : 0, hasOutput ? wd : 0) + 1) * size_t(bpp);
    // Bilinear sampling reads two converted source rows at a time, point sampling one.
    const int inputRows = hasInput ? (bilinear ? 2 : 1) : 0;
    const int rowCount = inputRows + (hasOutput ? 1 : 0);
    uint8_t* block = rowCount > 0 ? static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemTempAlloc, rowBytes * size_t(rowCount), 16)) : nullptr;
    uint8_t* held[2] = {block, inputRows == 2 ? block + rowBytes : nullptr};
    // -1 is no row number, so the first pass always converts.
    int heldRow[2] = {-1, -1};
    uint8_t* outputRow = hasOutput ? block + rowBytes * size_t(inputRows) : nullptr;

    auto convertSourceRow = [&](int row, uint8_t* into) {
        input.ConvertRow(RowJob(source.GetRowPtr(row), into, fs, fa, uint64_t(ws)));
    };

    uint32_t y = vertical.start;
    for (int i = 0; i < hd; ++i, y += vertical.step)
    {
        const int r0 = int(y >> 16);
        // Below the last source row there is nothing to blend with, so that row serves as both
        // upper and lower.
        const int r1 = r0 + 1 < hs ? r0 + 1 : r0;
        const uint8_t* upper;
        const uint8_t* lower;
        if (!hasInput)
        {
            upper = source.GetRowPtr(r0);
            lower = source.GetRowPtr(r1);
        }
        else
        {
            if (heldRow[0] != r0)
            {
                // Moving down by one row turns the old lower row into the upper one, so the
                // pointers are swapped instead of converting it again. Going from rows 0 and 1 to
                // 1 and 2, only row 2 is converted, over the buffer that held row 0. When growing,
                // r0 often stays the same and this is skipped.
                if (bilinear && heldRow[1] == r0)
                {
                    std::swap(held[0], held[1]);
                    std::swap(heldRow[0], heldRow[1]);
                }
                else
                {
                    convertSourceRow(r0, held[0]);
                    heldRow[0] = r0;
                }
            }
            // Must follow the upper row's update, because the swap changes what held[1] contains.
            if (bilinear && heldRow[1] != r1)
            {
                convertSourceRow(r1, held[1]);
                heldRow[1] = r1;
            }
            upper = held[0];
            lower = bilinear ? held[1] : held[0];
        }
        PixelRowJob job;
        job.source = upper;
        job.secondSource = lower;
        // Without an output conversion the sampler writes straight into the destination row.
        job.destination = hasOutput ? outputRow : destination.GetRowPtr(i);
        job.sourceBytesPerPixel = job.destinationBytesPerPixel = uint8_t(bpp);
        job.count = uint64_t(wd);
        // The horizontal position starts over in each row; only y carries on through the loop.
        job.x = horizontal.start;
        job.xStep = horizontal.step;
        job.sourceWidth = uint32_t(ws);
        // The fraction of y, 0 to 65535, says how far the sample lies between the upper and lower
        // rows.
        job.weight = y & 0xFFFF;
        sampler(job);
        if (hasOutput)
            output.ConvertRow(RowJob(outputRow, destination.GetRowPtr(i), fa, fd, uint64_t(wd)));
    }
    // block is null when neither end needed a conversion.
    if (block != nullptr)
        NUVRO_FREE(kMemTempAlloc, block);
}

// Same stepping as the integer version, but both images must share one format, so no rows are
// converted or held. A format without a kernel returns without an error and writes nothing.
void BlitImageBilinearFloat(const ImageReference& source, const ImageReference& destination)
{
    if (source.GetFormat() != destination.GetFormat())
        return ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
    PixelRowFunction kernel = FindFloatBilinearKernel(source.GetFormat());
    if (kernel == nullptr)
        return;
    const int ws = source.GetWidth(), hs = source.GetHeight(), wd = destination.GetWidth(), hd = destination.GetHeight();
    const AxisSteps horizontal = BilinearSteps(ws, wd);
    const AxisSteps vertical = BilinearSteps(hs, hd);
    const uint8_t bpp = uint8_t(GetBytesFromTextureFormat(source.GetFormat()));
    uint32_t y = vertical.start;
    for (int i = 0; i < hd; ++i, y += vertical.step)
    {
        const int r0 = int(y >> 16);
        const int r1 = std::min(r0 + 1, hs - 1);
        PixelRowJob job;
        job.source = source.GetRowPtr(r0);
        job.secondSource = source.GetRowPtr(r1);
        job.destination = destination.GetRowPtr(i);
        job.sourceBytesPerPixel = job.destinationBytesPerPixel = bpp;
        job.count = uint64_t(wd);
        job.x = horizontal.start;
        job.xStep = horizontal.step;
        job.sourceWidth = uint32_t(ws);
        // The same 16-bit fraction as a float from 0 to just under 1: 0x8000 becomes 0.5.
        job.weightFloat = float(y & 0xFFFF) * (1.0f / 65536.0f);
        kernel(job);
    }
}

// At least one of the formats is floating-point here. Scaling is bilinear even when point sampling
// was asked for, and it takes place in a floating-point format, so an integer side is converted
// before or after it.
void BlitImageFloat(const ImageReference& source, const ImageReference& destination, bool scale)
{
    const bool sourceFloat = IsFloatingPointFormat(source.GetFormat());
    const bool destinationFloat = IsFloatingPointFormat(destination.GetFormat());
    if (!scale)
        return RemapImageFormat(source, destination);
    if (sourceFloat && destinationFloat)
        return BlitImageBilinearFloat(source, destination);
    if (sourceFloat)
    {
        // Scale first, in the source's format and at the destination's size, then convert. The
        // temporary frees itself on return.
        Image temporary(destination.GetWidth(), destination.GetHeight(), source.GetFormat(), kMemTempAlloc);
        BlitImageBilinearFloat(source, temporary);
        RemapImageFormat(temporary, destination);
        return;
    }
    // The other way round: convert at the source's size, then scale, so the filter works on
    // floating-point values.
    Image temporary(source.GetWidth(), source.GetHeight(), destination.GetFormat(), kMemTempAlloc);
    RemapImageFormat(source, temporary);
    BlitImageBilinearFloat(temporary, destination);
}
}

// The cases are tested from cheapest to most general: equal formats without scaling,
// floating-point formats, integer scaling, plain conversion. The order matters, since the integer
// scaler is only reached once floating-point formats are gone, and an equal-format copy never asks
// for a converter.
void BlitImageData(const ImageReference& source, const ImageReference& destination, ImageBlitMode mode)
{
    // Has to come before the first MakePixelConversion further down.
    InitPixelConverterTables();
    if (!IsUsable(source) || !IsUsable(destination))
        return;
    // Equal sizes never scale, whatever the mode. Modes other than point and bilinear do not scale
    // either and cover only the common area.
    const bool scale = (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight()) &&
                       (mode == kImageBlitPoint || mode == kImageBlitBilinear);
    if (!scale && source.GetFormat() == destination.GetFormat())
    {
        const int rows = std::min(source.GetHeight(), destination.GetHeight());
        const size_t bytes = size_t(std::min(source.GetWidth(), destination.GetWidth())) * size_t(GetBytesFromTextureFormat(source.GetFormat()));
        // memmove because the two views may overlap in the same buffer. Copying width x bytes per
        // pixel leaves any padding at the row ends alone.
        for (int row = 0; row < rows; ++row)
            std::memmove(destination.GetRowPtr(row), source.GetRowPtr(row), bytes);
        return;
    }
    if (IsFloatingPointFormat(source.GetFormat()) || IsFloatingPointFormat(destination.GetFormat()))
        return BlitImageFloat(source, destination, scale);
    if (scale)
        return BlitImageScaled(source, destination, mode);
    RemapImageFormat(source, destination);
}

void BlitImageDataFlipped(const ImageReference& source, const ImageReference& destination, ImageBlitMode mode)
{
    // The source is checked before BottomUpView takes the address of its last row; BlitImageData
    // checks the destination.
    if (!IsUsable(source))
        return;
    // In an unscaled copy a shorter destination gets the lower part of the source: from 6 rows
    // into 4 come rows 5, 4, 3 and 2.
    BlitImageData(BottomUpView(source), destination, mode);
}

// Intersects the placed source with the destination and copies that part. A source 8 wide at x =
// -3 in a destination 10 wide gives left = 0, right = 5 and starts at source column 0 - (-3) = 3.
// At x = 6 it gives 4 columns, starting at source column 0.
void BlitImageDataAt(const ImageReference& source, const ImageReference& destination, int x, int y)
{
    if (!IsUsable(source) || !IsUsable(destination))
        return;
    const int64_t left = std::max<int64_t>(0, x), top = std::max<int64_t>(0, y);
    // Added in 64 bits, as an offset near the int limit plus the width would overflow.
    const int64_t right = std::min<int64_t>(destination.GetWidth(), int64_t(x) + source.GetWidth());
    const int64_t bottom = std::min<int64_t>(destination.GetHeight(), int64_t(y) + source.GetHeight());
    const int width = int(std::max<int64_t>(0, right - left)), height = int(std::max<int64_t>(0, bottom - top));
    if (width == 0 || height == 0)
        return;
    // row is 64-bit and signed, so the same formula works for a bottom-up view, whose row bytes
    // are negative.
    auto at = [](const ImageReference& image, int64_t column, int64_t row) {
        return image.GetImageData() + row * image.GetRowBytes() + column * GetBytesFromTextureFormat(image.GetFormat());
    };
    // Both views have the size of the overlap, so the call below copies or converts but never
    // scales.
    const RawView destinationView(destination.GetFormat(), width, height, destination.GetRowBytes(), at(destination, left, top));
    const RawView sourceView(source.GetFormat(), width, height, source.GetRowBytes(), at(source, left - x, top - y));
    BlitImageData(sourceView, destinationView, kImageBlitCopy);
}

void BlitImageDataAtFlipped(const ImageReference& source, const ImageReference& destination, int x, int y)
{
    if (!IsUsable(source))
        return;
    // Turning the source over first lets the clipping work on flipped rows: a negative y cuts away
    // rows from the bottom of the original picture.
    BlitImageDataAt(BottomUpView(source), destination, x, y);
}

// Swaps rows from both ends towards the middle, and with an odd height the middle row stays. Only
// pixel bytes move, not padding.
void FlipImageY(const ImageReference& image)
{
    if (image.GetWidth() == 0 || image.GetHeight() <= 1 || image.GetImageData() == nullptr)
        return;
    const size_t bytes = size_t(image.GetWidth()) * size_t(GetBytesFromTextureFormat(image.GetFormat()));
    uint8_t swap[256];
    for (int top = 0, bottom = image.GetHeight() - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = image.GetRowPtr(top);
        uint8_t* b = image.GetRowPtr(bottom);
        // Rows pass through the small stack buffer in pieces, so no allocation is needed. 100
        // pixels of 4 bytes take two rounds, 256 and 144 bytes.
        for (size_t done = 0; done < bytes; done += sizeof(swap))
        {
            const size_t n = std::min(sizeof(swap), bytes - done);
            std::memcpy(swap, a + done, n);
            std::memcpy(a + done, b + done, n);
            std::memcpy(b + done, swap, n);
        }
    }
}

// The four numbers are alpha, red, green and blue masks. For integer formats they select bits of
// the pixel loaded as a little-endian number, so 0xFF is the first byte in memory. YUY2 and RGB9e5
// have no masks, as no channel there is a plain bit field of its own.
TextureFormatInfo GetTextureFormatInfo(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatARGB4444: return {2, false, false, 0xF000, 0x0F00, 0x00F0, 0x000F};
        case kTexFormatRGB24: return {3, false, false, 0, 0xFF, 0xFF00, 0xFF0000};
        case kTexFormatRGBA32: return {4, false, false, 0xFF000000u, 0xFF, 0xFF00, 0xFF0000};
        case kTexFormatARGB32: return {4, false, false, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u};
        case kTexFormatRGB565: return {2, false, false, 0, 0xF800, 0x07E0, 0x001F};
        case kTexFormatBGR24: return {3, false, false, 0, 0xFF0000, 0xFF00, 0xFF};
        case kTexFormatR16: return {2, false, false, 0, 0xFFFF, 0, 0};
        case kTexFormatRGBA4444: return {2, false, false, 0x000F, 0xF000, 0x0F00, 0x00F0};
        case kTexFormatBGRA32: return {4, false, false, 0xFF000000u, 0xFF0000, 0xFF00, 0xFF};
        case kTexFormatYUY2: return {2, false, false, 0, 0, 0, 0};
        case kTexFormatRG16: return {2, false, false, 0, 0xFF, 0xFF00, 0};
        case kTexFormatR8: return {1, false, false, 0, 0xFF, 0, 0};
        case kTexFormatABGR32: return {4, false, false, 0xFF, 0xFF000000u, 0xFF0000, 0xFF00};
        case kTexFormatARGB1555: return {2, false, false, 0x8000, 0x7C00, 0x03E0, 0x001F};
        // From here to the half formats the masks number the stored channels instead of selecting
        // bits: 1 is the first, 2 the second, 4 the third, 8 the fourth. ARGBFloat therefore has
        // alpha 1 and red 2.
        case kTexFormatRFloat: return {4, true, false, 0, 1, 0, 0};
        case kTexFormatRGFloat: return {8, true, false, 0, 1, 2, 0};
        case kTexFormatRGBFloat: return {12, true, false, 0, 1, 2, 4};
        case kTexFormatRGBAFloat: return {16, true, false, 8, 1, 2, 4};
        case kTexFormatARGBFloat: return {16, true, false, 1, 2, 4, 8};
        case kTexFormatRHalf: return {2, false, true, 0, 1, 0, 0};
        case kTexFormatRGHalf: return {4, false, true, 0, 1, 2, 0};
        case kTexFormatRGBAHalf: return {8, false, true, 8, 1, 2, 4};
        case kTexFormatRGB9e5Float: return {4, false, false, 0, 0, 0, 0};
        default: return {1, false, false, 0xFF, 0, 0, 0};  // one byte with an 8-bit alpha
    }
}

namespace
{
// The 8-bit channel value placed so that its bit 7 lands on the mask's highest bit.
uint32_t PlaceChannel(uint32_t value, uint32_t mask)
{
    // __builtin_clz is undefined for 0, so a missing channel has to leave here.
    if (mask == 0)
        return 0;
    // For mask 0x07E0 the highest bit is 10, so 0xFF moves up by 3 to 0x7F8 and is cut to 0x7E0.
    // For 0x001F it is 4, and 0xFF moves down by 3 to 0x1F. Narrow channels keep the top bits of
    // the value.
    const int highest = 31 - __builtin_clz(mask);
    const uint32_t placed = highest >= 7 ? value << (highest - 7) : value >> (7 - highest);
    return placed & mask;
}
}

// Builds one value and one mask for the whole image, then merges them into each pixel, so channels
// that were not chosen keep their bits.
void ClearImage(const ImageReference& image, ColorRGBA32 color, uint32_t channels)
{
    if (image.GetImageData() == nullptr)
        return;
    if (IsFloatingPointFormat(image.GetFormat()))
        return ErrorString("Clearing float images not supported in player");
    const TextureFormatInfo info = GetTextureFormatInfo(image.GetFormat());
    // In ARGB1555 with only alpha chosen the mask is 0x8000. Alpha 200 becomes 0xC800 and sets
    // that bit, while alpha 100 becomes 0x6400 and clears it.
    const uint32_t writeMask = ((channels & 1) ? (info.redMask | info.greenMask | info.blueMask) : 0) | ((channels & 2) ? info.alphaMask : 0);
    const uint32_t value = (PlaceChannel(color.r, info.redMask) | PlaceChannel(color.g, info.greenMask) | PlaceChannel(color.b, info.blueMask) |
                            PlaceChannel(color.a, info.alphaMask)) & writeMask;
    // Nothing to write: no channel was chosen, or the format has no mask for it, as with YUY2.
    if (writeMask == 0)
        return;
    const int bpp = info.bytesPerPixel;
    for (int row = 0; row < image.GetHeight(); ++row)
    {
        uint8_t* pixel = image.GetRowPtr(row);
        for (int x = 0; x < image.GetWidth(); ++x, pixel += bpp)
        {
            uint32_t current = 0;
            // Copies exactly bpp bytes each way, so a 3-byte pixel does not touch its neighbour
            // and needs no alignment. The unused high bytes of current stay 0.
            std::memcpy(&current, pixel, size_t(bpp));
            current = value | (current & ~writeMask);
            std::memcpy(pixel, &current, size_t(bpp));
        }
    }
}
