/*
 * Unpacks compressed textures on the CPU when the device cannot sample them. One function answers
 * whether that is needed, one prints the warning, and the last two pick a decoder from the source
 * format and write the pixels into the caller's buffer. They do not call one another, apart from
 * the final wrapper, so asking, warning and decoding in that order is left to the caller.
 */
#include "Runtime/Graphics/TextureDecompression.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/ETCDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/LogAssert.h"

// The sRGB flag takes part because it selects the graphics format that is looked up, so one
// texture format can get different answers for the two colour spaces. Uncompressed formats never
// need the fallback.
bool NeedsCompressedFormatFallback(TextureFormat format, bool sRGB)
{
    if (!IsCompressedTextureFormat(format))
        return false;
    return !GetGraphicsCaps().IsFormatSupported(GetGraphicsFormat(format, sRGB), kUsageSample, 0);
}

void PrintCompressedFormatFallbackWarning(TextureFormat format)
{
    // Both ends are included. The ranges below do not overlap, so their order does not matter.
    auto in = [format](int low, int high) { return format >= low && format <= high; };
    const char* family = nullptr;
    if (in(10, 12))
        family = "DXT";
    else if (in(30, 33))
        family = "PVRTC";
    else if (format == 34 || format == 64)
        family = "ETC";
    else if (in(41, 44))
        family = "EAC";
    else if (in(45, 47) || format == 65)
        family = "ETC2";
    else if (in(48, 59))
        family = "ASTC";
    else if (in(24, 25))
        family = "BC6H/BC7";
    else if (in(26, 27))
        family = "BC4/BC5";
    else if (in(28, 29))
        family = "Crunch";
    // A format outside the ranges is reported by number: 47 prints as ETC2, while 60 matches
    // nothing and prints as (60).
    if (family != nullptr)
        PrintConsole("WARNING: %s texture format is not supported, decompressing texture\n", family);
    else
        PrintConsole("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", int(format));
}

// Returns false for a null buffer or a format without a decoder. The destination format matters
// only to the ETC and EAC cases, each of which knows one compact format; any other request there
// is written as RGBA32, so the buffer must have room for 4 bytes per pixel.
bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat destinationFormat, int width, int height, const uint8_t* source,
                                   int destinationWidth, int destinationHeight, uint8_t* destination)
{
    if (source == nullptr || destination == nullptr)
        return false;
    switch (sourceFormat)
    {
        case kTexFormatPVRTC_RGB2: case kTexFormatPVRTC_RGBA2:
            // The flag tells the 2-bit layout from the 4-bit one; formats with and without alpha
            // share the decoder.
            DecompressPVRTC(source, width, height, true, destinationWidth, destinationHeight, destination);
            return true;
        case kTexFormatPVRTC_RGB4: case kTexFormatPVRTC_RGBA4:
            DecompressPVRTC(source, width, height, false, destinationWidth, destinationHeight, destination);
            return true;
        // ETC2 RGB extends ETC1, so one decoder reads both.
        case kTexFormatETC_RGB4: case kTexFormatETC2_RGB:
            if (destinationFormat == kTexFormatRGB565)
                DecompressETCToRGB565(source, destination, width, height, destinationWidth, destinationHeight);
            else
                DecompressETCToRGBA32(source, destination, width, height, destinationWidth, destinationHeight);
            return true;
        case kTexFormatETC2_RGBA1:
            if (destinationFormat == kTexFormatRGBA4444)
                DecompressETC2A1ToRGBA4444(source, destination, width, height, destinationWidth, destinationHeight);
            else
                DecompressETC2A1ToRGBA32(source, destination, width, height, destinationWidth, destinationHeight);
            return true;
        case kTexFormatETC2_RGBA8:
            if (destinationFormat == kTexFormatRGBA4444)
                DecompressETC2A8ToRGBA4444(source, destination, width, height, destinationWidth, destinationHeight);
            else
                DecompressETC2A8ToRGBA32(source, destination, width, height, destinationWidth, destinationHeight);
            return true;
        case kTexFormatEAC_R:
            if (destinationFormat == kTexFormatR8)
                DecompressEACRToR8(source, destination, width, height, destinationWidth, destinationHeight);
            else
                DecompressEACRToRGBA32(source, destination, width, height, destinationWidth, destinationHeight);
            return true;
        case kTexFormatEAC_RG:
            if (destinationFormat == kTexFormatRG16)
                DecompressEACRGToRG16(source, destination, width, height, destinationWidth, destinationHeight);
            else
                DecompressEACRGToRGBA32(source, destination, width, height, destinationWidth, destinationHeight);
            return true;
        default:
            break;
    }
    // Tested outside the switch because one decoder serves all block sizes. Its own result is
    // returned, so a failed decode is reported, whereas the cases above return true once their
    // decoder has run.
    if (IsASTCTextureFormat(sourceFormat))
        return DecodeASTCImage(source, width, height, GetASTCBlockSize(sourceFormat), destinationWidth, destinationHeight, destination);
    return false;
}

// Same decoding with the destination format as the last argument.
bool DecompressNativeTextureFormatWithSize(TextureFormat sourceFormat, int width, int height, const uint8_t* source, int destinationWidth,
                                           int destinationHeight, uint8_t* destination, TextureFormat destinationFormat)
{
    return DecompressNativeTextureFormat(sourceFormat, destinationFormat, width, height, source, destinationWidth, destinationHeight, destination);
}
