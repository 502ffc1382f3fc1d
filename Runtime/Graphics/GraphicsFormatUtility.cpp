/*
 * Turns rows of the format table into display names and byte counts. The size functions build on
 * each other: the mip chain and the 3D size go through ComputeImageSize, which first raises small
 * images to the minimum dimension. Nothing here keeps state, and format numbers are passed to the
 * table unchecked, so they must be from 0 to 146.
 */
#include "Runtime/Graphics/GraphicsFormatUtility.h"

#include <algorithm>

#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"

core::string GetFormatName(GraphicsFormat format)
{
    core::string name;
    if (format == 0)
        return name.append("None"), name;
    // Composed from its row, this name would be "R8 UNorm", the same as that of row 5.
    if (format == 53)
        return name.append("Luminance8 UNorm"), name;
    // These rows have constant swizzles and no flags, so composing would leave only a bare number.
    if (format == kFormatYUV || format == kFormatVideo)
        return name.append("YUV"), name;

    const FormatDesc& desc = GetGraphicsFormatDesc(format);
    const uint32_t flags = desc.flags;
    const bool packed = (flags & kFormatPacked) != 0;
    if (packed)
        name.append(desc.name);
    else if (desc.alphaComponents == 1 && desc.colorComponents == 0)
        name.append("Alpha");
    else
    {
        // The last two entries are blank so that constant channels add no letter: "BGR1" becomes
        // "BGR".
        static constexpr const char* kLetters[6] = {"R", "G", "B", "A", "", ""};
        for (uint32_t code : desc.swizzle)
            name.append(kLetters[code < 6 ? code : 4]);
    }

    if ((flags & kFormatCompressed) != 0)
    {
        name.append(" Compressed ");
        name.append(desc.name);
    }
    else if (!packed)
    {
        const int components = desc.colorComponents + desc.alphaComponents;
        char digits[16];
        // Bits per component: row 47 has 6 * 8 / 3 = 16.
        std::snprintf(digits, sizeof(digits), "%d", components > 0 ? desc.blockSize * 8 / components : 0);
        name.append(digits);
    }

    if ((flags & (kFormatDepth | kFormatStencil)) == 0)
    {
        auto has = [flags](uint32_t bits) { return (flags & bits) == bits; };
        // Must come first, because sRGB rows also carry the norm and unsigned bits and would
        // otherwise end in "UNorm".
        if (has(kFormatSRGB))
            name.append(" sRGB");
        else if (has(kFormatFloat | kFormatUnsigned))
            name.append(" UFloat");
        else if (has(kFormatFloat | kFormatSigned))
            name.append(" SFloat");
        else if (has(kFormatNorm | kFormatUnsigned))
            name.append(" UNorm");
        else if (has(kFormatNorm | kFormatSigned))
            name.append(" SNorm");
        else if (has(kFormatInteger | kFormatUnsigned))
            name.append(" UInt");
        else if (has(kFormatInteger | kFormatSigned))
            name.append(" SInt");
    }
    return name;
}

void WarnFormatDecompressed(GraphicsFormat format)
{
    PrintConsole("WARNING: %s format is not supported, decompressing texture\n", GetFormatName(format).c_str());
}

int ComputeRowBytes(int width, GraphicsFormat format)
{
    const FormatDesc& desc = GetGraphicsFormatDesc(format);
    if (desc.blockWidth == 0)
        return 0;
    // Multiplying first keeps the share of a partial block: 10 pixels of DXT1 give 10 * 8 / 4 =
    // 20, where dividing first would give 16.
    return width * desc.blockSize / desc.blockWidth;
}

int GetMinimumImageDimension(GraphicsFormat format)
{
    const FormatDesc& desc = GetGraphicsFormatDesc(format);
    if ((desc.flags & kFormatMinimumSize) == 0)
        return 1;
    // One value serves both sides, so the 16 x 8 blocks of row 110 ask for 16 x 16.
    return std::max({int(desc.blockWidth), int(desc.blockHeight), int(desc.blockDepth)});
}

uint64_t ComputeImageSize(int width, int height, GraphicsFormat format)
{
    if (width < 1 || height < 1)
        return 0;
    const int minimum = GetMinimumImageDimension(format);
    // Widened before multiplying, so the byte count of a large image does not overflow an int.
    const uint64_t w = uint64_t(std::max(width, minimum));
    const uint64_t h = uint64_t(std::max(height, minimum));
    const FormatDesc& desc = GetGraphicsFormatDesc(format);
    if (desc.blockWidth == 0 || desc.blockHeight == 0)
        return 0;
    if ((desc.flags & kFormatCompressed) == 0)
        return w * h * desc.blockSize;
    // Whole blocks for every compressed format, the PVRTC, ETC and EAC rows included:
    // a 6 x 6 ETC image holds four 8-byte blocks.
    return uint64_t(desc.blockSize) * ((h + desc.blockHeight - 1) / desc.blockHeight) * ((w + desc.blockWidth - 1) / desc.blockWidth);
}

uint64_t ComputeImageSize3D(int width, int height, int depth, GraphicsFormat format)
{
    return ComputeImageSize(width, height, format) * uint64_t(std::max(depth, 0));
}

uint64_t ComputeMipChainSize(int width, int height, GraphicsFormat format)
{
    // Without this an empty side would be clamped to 1 after the first pass, and the smaller
    // levels would be counted.
    if (width < 1 || height < 1)
        return 0;
    uint64_t total = 0;
    for (;;)
    {
        total += ComputeImageSize(width, height, format);
        if (width == 1 && height == 1)
            return total;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
}
