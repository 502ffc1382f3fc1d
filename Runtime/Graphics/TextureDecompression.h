#pragma once
// Software decoding of GPU-compressed texture formats for devices that cannot sample
// them and for CPU-side pixel reads: PVRTC here, the ETC family in ETCDecompression.h,
// ASTC through the ASTC decoder kit. Sources are TextureFormat values; destinations are
// RGBA32 (4) for every family, and on request RGB565 (7) for ETC RGB, RGBA4444 (13) for
// the ETC2 alpha formats, R8 (63) and RG16 (62) for EAC.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// True for a compressed format whose graphics format the device cannot sample.
bool NeedsCompressedFormatFallback(TextureFormat format, bool sRGB);
// Prints the per-family "WARNING: ... texture format is not supported, decompressing
// texture\n" text on the console.
void PrintCompressedFormatFallbackWarning(TextureFormat format);

// Decodes one image of width x height pixels into destination rows destinationWidth
// pixels apart. False, with nothing written, for formats it does not decode (DXT, BC4 to
// BC7, signed EAC, Crunch and every uncompressed format). The destination must hold
// destinationWidth x destinationHeight pixels of the destination format.
bool DecompressNativeTextureFormat(TextureFormat sourceFormat, TextureFormat destinationFormat, int width, int height, const uint8_t* source,
                                   int destinationWidth, int destinationHeight, uint8_t* destination);
// The same values in the order the pixel readers pass them.
bool DecompressNativeTextureFormatWithSize(TextureFormat sourceFormat, int width, int height, const uint8_t* source, int destinationWidth,
                                           int destinationHeight, uint8_t* destination, TextureFormat destinationFormat);

// PVRTC version 1 (formats 30 to 33) into RGBA32; sizes are powers of two.
void DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, int destinationWidth, int destinationHeight, uint8_t* destination);
// ASTC blocks of blockSize x blockSize texels into RGBA32 (LDR, not sRGB). Rows of the
// image's width, never more than destinationWidth pixels, go to rows destinationWidth
// pixels apart; min(height, destinationHeight) rows are written. False when the kit fails.
bool DecodeASTCImage(const uint8_t* source, int width, int height, int blockSize, int destinationWidth, int destinationHeight, uint8_t* destination);
