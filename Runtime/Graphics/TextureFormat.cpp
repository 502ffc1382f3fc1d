/*
 * Answers questions about texture format numbers from constant tables and range tests, keeping no
 * mutable state. Block-compressed formats have no bytes per pixel, so CalculateImageSizeForFormat
 * counts their whole blocks and uses row bytes times height for uncompressed ones. The alignment
 * functions share one test for 4 x 4 blocks and treat PVRTC and ASTC apart.
 */
#include "Runtime/Graphics/TextureFormat.h"

#include <algorithm>

namespace
{
// Indexed directly by format number, so each entry must stay at its own position; 0 marks
// block-compressed and unassigned numbers.
constexpr uint8_t kBytesPerPixel[kTextureFormatCount] = {
    0, 1, 2, 3, 4, 4, 16, 2, 3, 2,       // 0-9
    0, 0, 0, 2, 4, 2, 4, 8, 4, 8,        // 10-19
    16, 2, 4, 12, 0, 0, 0, 0, 0, 0,      // 20-29
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // 30-39
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // 40-49
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,        // 50-59
    0, 0, 2, 1, 0, 0,                    // 60-65
};
constexpr uint8_t kImageLayoutBytes[3] = {4, 1, 2};

bool InRange(TextureFormat format, int low, int high) { return format >= low && format <= high; }

// ceil(log2 x), with -1 for 0.
int CeilLog2(int x)
{
    // Size 0 thus ranks one level below size 1, whose result is 0.
    if (x <= 0)
        return -1;
    int level = 0;
    // The 64-bit shift lets sizes above 2^30 reach level 31 without overflowing int. For 5, the
    // powers 1, 2 and 4 fall short and 8 stops the loop, giving 3.
    while ((int64_t(1) << level) < x)
        ++level;
    return level;
}

// The position in this table is the index that both MSAA functions use.
constexpr MSAAUsageEntry kMSAAUsage[4] = {{3, 1}, {9, 2}, {10, 4}, {11, 8}};
}

int GetBytesFromTextureFormat(TextureFormat format)
{
    if (format >= 0 && format < kTextureFormatCount)
        return kBytesPerPixel[format];
    if (InRange(format, kTexFormatABGR32, kTexFormatARGB1555))
        return kImageLayoutBytes[format - kTexFormatABGR32];
    return 0;
}

int GetBytesForTextureFormatRow(int width, TextureFormat format) { return width * GetBytesFromTextureFormat(format); }

int GetUncompressedBytesOrZero(TextureFormat format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

bool IsValidTextureFormat(TextureFormat format)
{
    // Leaves out 0, the gaps 35-40, 60 and 61, and the image layouts from 1000 up.
    return InRange(format, 1, 34) || InRange(format, 41, 59) || InRange(format, 62, 65);
}

bool IsCompressedTextureFormat(TextureFormat format)
{
    return InRange(format, 10, 12) || InRange(format, 24, 34) || InRange(format, 41, 59) || format == 64 || format == 65;
}

bool IsCrunchedTextureFormat(TextureFormat format)
{
    return format == 28 || format == 29 || format == 64 || format == 65;
}

bool IsASTCTextureFormat(TextureFormat format) { return InRange(format, 48, 59); }

int GetASTCBlockSize(TextureFormat format)
{
    static constexpr int kSizes[6] = {4, 5, 6, 8, 10, 12};
    if (!IsASTCTextureFormat(format))
        return 0;
    // 48-53 and 54-59 run through the same sides in the same order, so the remainder serves both:
    // 56 gives 8 % 6 = 2, a side of 6.
    return kSizes[(format - 48) % 6];
}

// PVRTC (30-33) and ASTC (48-59) are left out, so the size alignment for them is 1.
static bool IsFourByFourBlockFormat(TextureFormat format)
{
    return InRange(format, 10, 12) || InRange(format, 24, 29) || format == 34 || InRange(format, 41, 47) || format == 64 || format == 65;
}

int GetTextureFormatSizeAlignment(TextureFormat format) { return IsFourByFourBlockFormat(format) ? 4 : 1; }

int GetTextureFormatDecodeAlignment(TextureFormat format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    return IsFourByFourBlockFormat(format) ? 4 : 1;
}

int GetTextureFormatBlockDimension(TextureFormat format)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return 8;
    // Must come before the compressed test, which also accepts ASTC and would give 4.
    if (IsASTCTextureFormat(format))
        return 1;
    return IsCompressedTextureFormat(format) ? 4 : 1;
}

bool IsValidReadPixelsFormat(TextureFormat format, GfxDeviceRenderer renderer)
{
    switch (format)
    {
        case 3: case 4: case 5: case 6: case 9: case 17: case 20: case 62:
            return true;
        case 7:
            return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererMetal;
        default:
            return false;
    }
}

bool IsHDRTextureFormat(TextureFormat format) { return format == 6 || InRange(format, 15, 20) || InRange(format, 22, 24); }
bool IsHalfTextureFormat(TextureFormat format) { return InRange(format, 15, 17); }
bool IsFloatTextureFormat(TextureFormat format) { return format == 6 || InRange(format, 18, 20) || format == 23; }

TextureFormat GetUncrunchedTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case 28: return 10;
        case 29: return 12;
        case 64: return 34;
        case 65: return 47;
        default: return format;
    }
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case 1: case 2: case 4: case 5: case 6: case 11: case 12: case 13: case 14: case 17: case 20:
        case 25: case 29: case 31: case 33: case 46: case 47: case 65:
            return true;
        default:
            return InRange(format, 54, 59);
    }
}

bool IsDepthRenderTextureFormat(RenderTextureFormat format) { return format == 1 || format == 3; }

bool IsHDRRenderTextureFormat(RenderTextureFormat format) { return format == 2 || InRange(format, 11, 15) || format == 22; }

int GetMSAAUsageIndex(int sampleCount)
{
    for (int i = 0; i < 4; ++i)
        if (kMSAAUsage[i].sampleCount == sampleCount)
            return i;
    // An unlisted count such as 3 falls back to the single-sample entry.
    return 0;
}

MSAAUsageEntry GetMSAAUsageEntry(int index) { return kMSAAUsage[std::clamp(index, 0, 3)]; }

int GetMipLevelExcess(int width1, int height1, int width2, int height2)
{
    // The axis with the larger excess decides: 1024 x 512 against 256 x 256 gives max(10 - 8, 9 -
    // 8) = 2.
    return std::max(0, std::max(CeilLog2(width1) - CeilLog2(width2), CeilLog2(height1) - CeilLog2(height2)));
}

bool HasNPOTTextureSupport(int npotSupportLevel, bool withMipMaps)
{
    return withMipMaps ? npotSupportLevel == 2 : npotSupportLevel > 0;
}

uint64_t CalculateImageSizeForFormat(int width, int height, TextureFormat format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const uint64_t w = uint64_t(width), h = uint64_t(height);
    const uint64_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
    switch (format)
    {
        case 10: case 26: case 34: case 41: case 42: case 45: case 46:
            return blocks * 8;
        case 11: case 12: case 24: case 25: case 27: case 43: case 44: case 47: case 48: case 54:
            return blocks * 16;
        case 30: case 31:
            // A block covers 8 x 4 texels in 8 bytes, so the width rounded up to 8 already equals
            // the bytes of one block row. At least 2 x 2 blocks are counted: 8 x 4 pixels give 16
            // x 2 = 32 bytes.
            return ((std::max<uint64_t>(w, 16) + 7) & ~uint64_t(7)) * ((std::max<uint64_t>(h, 8) + 3) / 4);
        case 32: case 33:
            return ((std::max<uint64_t>(w, 8) + 3) / 4) * ((std::max<uint64_t>(h, 8) + 3) / 4) * 8;
        case 21:
            return w * h * 2;
        default:
            break;
    }
    if (IsASTCTextureFormat(format))
    {
        const uint64_t n = uint64_t(GetASTCBlockSize(format));
        return ((w + n - 1) / n) * ((h + n - 1) / n) * 16;
    }
    // Crunched formats also arrive here and give 0, since their table entry is 0.
    return h * uint64_t(GetBytesForTextureFormatRow(width, format));
}
