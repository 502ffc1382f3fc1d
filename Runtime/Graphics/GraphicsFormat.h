#pragma once
// The graphics format table: one row per GraphicsFormat (0-146) telling the storage
// block, the channel swizzle, the fallback and alpha formats, the legacy texture and
// render-texture formats of the same pixels, the component counts, a stored name and
// flags. The device layer reads it through GfxDeviceServices (InstallGraphicsFormatServices).
// The accessors expect a format from 0 to 146 and check nothing.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

enum FormatFlags : uint32_t
{
    kFormatCompressed = 0x1,
    kFormatPacked = 0x2,
    kFormatSRGB = 0x4,
    kFormatNorm = 0x8,
    kFormatUnsigned = 0x10,
    kFormatSigned = 0x20,
    kFormatInteger = 0x40,
    kFormatFloat = 0x80,
    kFormatDepth = 0x100,
    kFormatStencil = 0x200,
    kFormatMinimumSize = 0x400,
    kFormatExtraRenderUsage = 0x1000,
};

// Source channel codes of a swizzle.
enum FormatSwizzle : uint32_t
{
    kFormatSwizzleR = 0,
    kFormatSwizzleG = 1,
    kFormatSwizzleB = 2,
    kFormatSwizzleA = 3,
    kFormatSwizzle0 = 4,
    kFormatSwizzle1 = 5,
};

struct FormatDesc
{
    uint8_t blockSize;    // bytes of one block (of one pixel for plain formats)
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    uint32_t swizzle[4];  // source channel of red, green, blue, alpha
    GraphicsFormat fallbackFormat;
    GraphicsFormat alphaFormat;
    TextureFormat textureFormat;
    RenderTextureFormat renderTextureFormat;  // 29 = none
    uint8_t colorComponents;
    uint8_t alphaComponents;
    const char* name;     // empty for rows whose display name is composed
    uint32_t flags;
};

inline constexpr GraphicsFormat kFormatNone = 0;
inline constexpr GraphicsFormat kFormatR8G8B8A8_SRGB = 4;
inline constexpr GraphicsFormat kFormatR8G8B8A8_UNorm = 8;
inline constexpr GraphicsFormat kFormatR16G16B16A16_SFloat = 48;
inline constexpr GraphicsFormat kFormatR32G32B32A32_SFloat = 52;
inline constexpr GraphicsFormat kFormatYUV = 141;
inline constexpr GraphicsFormat kFormatRGBA4_RenderTexture7 = 142;
inline constexpr GraphicsFormat kFormatRGBA4_RenderTexture9 = 143;
inline constexpr GraphicsFormat kFormatDepthRenderTexture1 = 144;
inline constexpr GraphicsFormat kFormatDepthRenderTexture3 = 145;
inline constexpr GraphicsFormat kFormatVideo = 146;

const FormatDesc& GetGraphicsFormatDesc(GraphicsFormat format);

inline int GetColorComponentCount(GraphicsFormat format) { return GetGraphicsFormatDesc(format).colorComponents; }
inline int GetAlphaComponentCount(GraphicsFormat format) { return GetGraphicsFormatDesc(format).alphaComponents; }
inline int GetBlockSize(GraphicsFormat format) { return GetGraphicsFormatDesc(format).blockSize; }
inline bool IsCompressedFormat(GraphicsFormat format) { return (GetGraphicsFormatDesc(format).flags & kFormatCompressed) != 0; }
inline bool IsDepthFormat(GraphicsFormat format) { return (GetGraphicsFormatDesc(format).flags & kFormatDepth) != 0; }
inline bool IsStencilFormat(GraphicsFormat format) { return (GetGraphicsFormatDesc(format).flags & kFormatStencil) != 0; }
inline bool IsFloatFormat(GraphicsFormat format) { return (GetGraphicsFormatDesc(format).flags & kFormatFloat) != 0; }
inline bool IsIntegerFormat(GraphicsFormat format) { return (GetGraphicsFormatDesc(format).flags & kFormatInteger) != 0; }
inline bool IsSRGBFormat(GraphicsFormat format) { return (GetGraphicsFormatDesc(format).flags & kFormatSRGB) != 0; }
bool Is32BitFloatFormat(GraphicsFormat format);
bool Is16BitFloatFormat(GraphicsFormat format);
bool Is16BitPackedColorFormat(GraphicsFormat format);
inline TextureFormat GetTextureFormatFromGraphicsFormat(GraphicsFormat format) { return GetGraphicsFormatDesc(format).textureFormat; }
inline RenderTextureFormat GetRenderTextureFormatFromGraphicsFormat(GraphicsFormat format) { return GetGraphicsFormatDesc(format).renderTextureFormat; }

// The legacy format tables: (linear, sRGB) graphics formats of each TextureFormat
// (66 entries) and RenderTextureFormat (29 entries); 0 means none.
const GraphicsFormatPair* GetTextureFormatTable();
const GraphicsFormatPair* GetRenderTextureFormatTable();
// The sRGB entry when wanted and present, else the linear one; 0 for unknown numbers.
GraphicsFormat GetGraphicsFormat(TextureFormat format, bool sRGB);
GraphicsFormat GetGraphicsFormatForRenderTextureFormat(RenderTextureFormat format, bool sRGB);

// Puts this table's answers into the device layer's services (fallbacks, legacy tables,
// usage bit 7, image and mip-chain sizes, extra bytes). Runs at engine start-up; tests
// that reset the services call it again.
void InstallGraphicsFormatServices(GfxDeviceServices& services);
