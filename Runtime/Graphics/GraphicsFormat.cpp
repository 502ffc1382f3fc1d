#include "Runtime/Graphics/GraphicsFormat.h"

#include "Runtime/Graphics/GraphicsFormatUtility.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
int ComponentWidth(GraphicsFormat format)
{
    const FormatDesc& desc = GetGraphicsFormatDesc(format);
    const int components = desc.colorComponents + desc.alphaComponents;
    return components > 0 ? desc.blockSize / components : 0;
}

GraphicsFormat FallbackOf(GraphicsFormat format) { return GetGraphicsFormatDesc(format).fallbackFormat; }
RenderTextureFormat RenderTextureFormatOf(GraphicsFormat format) { return GetGraphicsFormatDesc(format).renderTextureFormat; }
bool WantsUsageBit7(GraphicsFormat format) { return (GetGraphicsFormatDesc(format).flags & kFormatExtraRenderUsage) != 0; }
size_t ImageSize(int width, int height, GraphicsFormat format) { return size_t(ComputeImageSize(width, height, format)); }
size_t MipChainSize(int width, int height, GraphicsFormat format) { return size_t(ComputeMipChainSize(width, height, format)); }
// Uncompressed images carry one spare pixel after their data.
size_t ExtraBytes(GraphicsFormat format) { return IsCompressedFormat(format) ? 0 : GetBlockSize(format); }

bool IsTableFormat(GraphicsFormat format) { return format >= 0 && format < kGraphicsFormatCount; }
GraphicsFormat CheckedFallbackOf(GraphicsFormat format) { return IsTableFormat(format) ? FallbackOf(format) : kFormatNone; }
RenderTextureFormat CheckedRenderTextureFormatOf(GraphicsFormat format) { return IsTableFormat(format) ? RenderTextureFormatOf(format) : 29; }
bool CheckedWantsUsageBit7(GraphicsFormat format) { return IsTableFormat(format) && WantsUsageBit7(format); }
size_t CheckedImageSize(int width, int height, GraphicsFormat format) { return IsTableFormat(format) ? ImageSize(width, height, format) : 0; }
size_t CheckedMipChainSize(int width, int height, GraphicsFormat format) { return IsTableFormat(format) ? MipChainSize(width, height, format) : 0; }
size_t CheckedExtraBytes(GraphicsFormat format) { return IsTableFormat(format) ? ExtraBytes(format) : 0; }

// The graphics formats a depth buffer format (0 none, 1 16-bit, 2 24-bit with stencil)
// may take on a device, best first, and the one it takes where the device renders none of
// them. Render textures ask them for the formats whose sample counts bound a
// multisampled depth.
constexpr GraphicsFormat kDepthFormatCandidates[3][3] = {{0, 0, 0}, {90, 91, 93}, {92, 94, 92}};
constexpr GraphicsFormat kDepthFormatDefaults[3] = {0, 90, 92};

const GraphicsFormat* DepthFormatCandidatesOf(DepthBufferFormat format) { return format >= 1 && format <= 2 ? kDepthFormatCandidates[format] : nullptr; }
GraphicsFormat DepthFormatDefaultOf(DepthBufferFormat format) { return format >= 0 && format <= 2 ? kDepthFormatDefaults[format] : 0; }

StaticInitRegistration s_InstallServices([](void*) { InstallGraphicsFormatServices(GetGfxDeviceServices()); }, nullptr, 0);
}

bool Is32BitFloatFormat(GraphicsFormat format) { return IsFloatFormat(format) && ComponentWidth(format) == 4; }
bool Is16BitFloatFormat(GraphicsFormat format) { return IsFloatFormat(format) && ComponentWidth(format) == 2; }

bool Is16BitPackedColorFormat(GraphicsFormat format)
{
    const FormatDesc& desc = GetGraphicsFormatDesc(format);
    return desc.colorComponents >= 3 && desc.blockSize == 2 && format <= 140;
}

// The device layer passes values it takes from outside (serialized data, scripts), so
// the installed entries check the range the accessors leave to their callers.
void InstallGraphicsFormatServices(GfxDeviceServices& services)
{
    services.getFallbackFormat = &CheckedFallbackOf;
    services.getRenderTextureFormat = &CheckedRenderTextureFormatOf;
    services.getTextureFormatTable = &GetTextureFormatTable;
    services.getRenderTextureFormatTable = &GetRenderTextureFormatTable;
    services.formatWantsUsageBit7 = &CheckedWantsUsageBit7;
    services.calculateImageSize = &CheckedImageSize;
    services.calculateMipChainSize = &CheckedMipChainSize;
    services.getFormatExtraBytes = &CheckedExtraBytes;
    services.getDepthFormatCandidates = &DepthFormatCandidatesOf;
    services.getDepthFormatDefault = &DepthFormatDefaultOf;
}
