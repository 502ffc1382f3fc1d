#pragma once
// TextureFormat numbers and the small pure functions over them: bytes per pixel,
// validity, size alignment and format classes. The numbers 1000-1002 are image layouts
// of the image code only, never texture formats.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

inline constexpr TextureFormat kTexFormatNone = 0;
inline constexpr TextureFormat kTexFormatAlpha8 = 1;
inline constexpr TextureFormat kTexFormatARGB4444 = 2;
inline constexpr TextureFormat kTexFormatRGB24 = 3;
inline constexpr TextureFormat kTexFormatRGBA32 = 4;
inline constexpr TextureFormat kTexFormatARGB32 = 5;
inline constexpr TextureFormat kTexFormatARGBFloat = 6;
inline constexpr TextureFormat kTexFormatRGB565 = 7;
inline constexpr TextureFormat kTexFormatBGR24 = 8;
inline constexpr TextureFormat kTexFormatR16 = 9;
inline constexpr TextureFormat kTexFormatDXT1 = 10;
inline constexpr TextureFormat kTexFormatDXT3 = 11;
inline constexpr TextureFormat kTexFormatDXT5 = 12;
inline constexpr TextureFormat kTexFormatRGBA4444 = 13;
inline constexpr TextureFormat kTexFormatBGRA32 = 14;
inline constexpr TextureFormat kTexFormatRHalf = 15;
inline constexpr TextureFormat kTexFormatRGHalf = 16;
inline constexpr TextureFormat kTexFormatRGBAHalf = 17;
inline constexpr TextureFormat kTexFormatRFloat = 18;
inline constexpr TextureFormat kTexFormatRGFloat = 19;
inline constexpr TextureFormat kTexFormatRGBAFloat = 20;
inline constexpr TextureFormat kTexFormatYUY2 = 21;
inline constexpr TextureFormat kTexFormatRGB9e5Float = 22;
inline constexpr TextureFormat kTexFormatRGBFloat = 23;
inline constexpr TextureFormat kTexFormatBC6H = 24;
inline constexpr TextureFormat kTexFormatBC7 = 25;
inline constexpr TextureFormat kTexFormatBC4 = 26;
inline constexpr TextureFormat kTexFormatBC5 = 27;
inline constexpr TextureFormat kTexFormatDXT1Crunched = 28;
inline constexpr TextureFormat kTexFormatDXT5Crunched = 29;
inline constexpr TextureFormat kTexFormatPVRTC_RGB2 = 30;
inline constexpr TextureFormat kTexFormatPVRTC_RGBA2 = 31;
inline constexpr TextureFormat kTexFormatPVRTC_RGB4 = 32;
inline constexpr TextureFormat kTexFormatPVRTC_RGBA4 = 33;
inline constexpr TextureFormat kTexFormatETC_RGB4 = 34;
inline constexpr TextureFormat kTexFormatEAC_R = 41;
inline constexpr TextureFormat kTexFormatEAC_R_SIGNED = 42;
inline constexpr TextureFormat kTexFormatEAC_RG = 43;
inline constexpr TextureFormat kTexFormatEAC_RG_SIGNED = 44;
inline constexpr TextureFormat kTexFormatETC2_RGB = 45;
inline constexpr TextureFormat kTexFormatETC2_RGBA1 = 46;
inline constexpr TextureFormat kTexFormatETC2_RGBA8 = 47;
inline constexpr TextureFormat kTexFormatASTC_RGB_4x4 = 48;
inline constexpr TextureFormat kTexFormatASTC_RGB_12x12 = 53;
inline constexpr TextureFormat kTexFormatASTC_RGBA_4x4 = 54;
inline constexpr TextureFormat kTexFormatASTC_RGBA_12x12 = 59;
inline constexpr TextureFormat kTexFormatRG16 = 62;
inline constexpr TextureFormat kTexFormatR8 = 63;
inline constexpr TextureFormat kTexFormatETC_RGB4Crunched = 64;
inline constexpr TextureFormat kTexFormatETC2_RGBA8Crunched = 65;
inline constexpr int kTextureFormatCount = 66;
// Image layouts of the image code (not texture formats).
inline constexpr TextureFormat kTexFormatABGR32 = 1000;
inline constexpr TextureFormat kTexFormatLuminance8 = 1001;
inline constexpr TextureFormat kTexFormatARGB1555 = 1002;

inline constexpr RenderTextureFormat kRTFormatNone = 29;

// Bytes per pixel: 0 for block-compressed formats; 1000-1002 from their own table;
// 0 for any other value.
int GetBytesFromTextureFormat(TextureFormat format);
int GetBytesForTextureFormatRow(int width, TextureFormat format);
int GetUncompressedBytesOrZero(TextureFormat format);
bool IsValidTextureFormat(TextureFormat format);
// The block-compressed formats 10-12, 24-34, 41-59, 64, 65.
bool IsCompressedTextureFormat(TextureFormat format);
bool IsCrunchedTextureFormat(TextureFormat format);
bool IsASTCTextureFormat(TextureFormat format);
// Texels per side of one ASTC block of formats 48-59 (4, 5, 6, 8, 10, 12); 0 otherwise.
int GetASTCBlockSize(TextureFormat format);
// Width and height are raised to a multiple of this by their callers.
int GetTextureFormatSizeAlignment(TextureFormat format);
// Decode buffers are raised to a multiple of this.
int GetTextureFormatDecodeAlignment(TextureFormat format);
// Texels per side below which a mip never shrinks: 16 for 30, 31; 8 for 32, 33;
// 1 for ASTC; 4 for the other compressed formats; 1 otherwise.
int GetTextureFormatBlockDimension(TextureFormat format);
bool IsValidReadPixelsFormat(TextureFormat format, GfxDeviceRenderer renderer);
bool IsHDRTextureFormat(TextureFormat format);
bool IsHalfTextureFormat(TextureFormat format);
bool IsFloatTextureFormat(TextureFormat format);
TextureFormat GetUncrunchedTextureFormat(TextureFormat format);
bool HasAlphaTextureFormat(TextureFormat format);
bool IsDepthRenderTextureFormat(RenderTextureFormat format);
bool IsHDRRenderTextureFormat(RenderTextureFormat format);

// Multisampled render targets: (format usage bit, sample count) for 1, 2, 4 and 8 samples.
struct MSAAUsageEntry
{
    int usage;
    int sampleCount;
};
// Index 0-3 of the entry with that sample count; 0 when there is none.
int GetMSAAUsageIndex(int sampleCount);
MSAAUsageEntry GetMSAAUsageEntry(int index);

// Zeroed bytes that every image buffer of the image code carries after its pixels.
inline constexpr int GetImageBufferTailBytes() { return 16; }

// By how many mip levels w1 x h1 exceeds w2 x h2 (0 when it does not).
int GetMipLevelExcess(int width1, int height1, int width2, int height2);
// The device's non-power-of-two support level is 0 none, 1 restricted, 2 full; with
// mipmaps a texture needs full support, without them any.
bool HasNPOTTextureSupport(int npotSupportLevel, bool withMipMaps);

// Bytes of one image of a texture format, by whole blocks: 8- or 16-byte 4 x 4 blocks,
// the PVRTC minimum sizes, ASTC blocks of their own side, 2 bytes per YUV pixel, and
// height x row bytes for uncompressed formats. 0 for sizes below 1.
uint64_t CalculateImageSizeForFormat(int width, int height, TextureFormat format);
