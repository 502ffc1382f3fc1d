/*
 * Turns what a Metal device answers about its feature sets, sample counts, name and protocol
 * methods, plus the caller's inputs, into the generic GraphicsCaps and the Metal-only MetalCaps.
 * InitMetalCaps resets MetalCaps but writes GraphicsCaps field by field, so generic fields it does
 * not assign keep the caller's values. Format usage is built in layers: range tables, then
 * per-format corrections, then a service callback that judges the corrected masks.
 * GetProcessMetalCapsInputs collects the inputs beforehand, and a caller can still change them.
 */
#include "Runtime/GfxDevice/metal/MetalCaps.h"

#include <cctype>
#include <cstdlib>
#include <string>

#include "Platform/Metal/MetalRuntime.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Only the name is lowered, so the word must be passed in lower case to match.
bool NameContains(const std::string& name, const char* word)
{
    std::string lower;
    // The cast matters because std::tolower is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
}

// Doubles from 1 until the value is reached: 3000 gives 4096, 2048 stays 2048, zero and negative
// values give 1. Stopping at 1 << 30 keeps the shift inside int, so larger values get 1 << 30.
int PowerOfTwoAtLeast(int value)
{
    int result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

// Both ends are included, so equal ends mark one entry. No bounds are checked; the caller keeps
// last inside the table.
void SetRange(uint8_t* table, int first, int last)
{
    for (int i = first; i <= last; ++i)
        table[i] = 1;
}
}

void InitMetalCaps(const MTLDevice& device, const MetalCapsInputs& inputs, GraphicsCaps& caps, MetalCaps& metal)
{
    PrintConsole("Initializing Metal device caps: %s\n", device.name().c_str());
    // Fields assigned only under a condition, such as commandBufferSplitting, would otherwise keep
    // the result of an earlier call.
    metal = MetalCaps();
    const bool f1v3 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily1_v3);
    const bool f2v1 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily2_v1);
    const bool f3v1 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v1);
    const bool f3v2 = device.supportsFeatureSet(MTLFeatureSet_iOS_GPUFamily3_v2);

    caps.rendererString = device.name().c_str();
    caps.vendorString = "Apple";
    caps.versionString = "Metal";
    caps.driverVersionString = "Metal";
    caps.apiName = "Metal";
    metal.vendorAMD = NameContains(device.name(), "amd");
    metal.vendorApple = NameContains(device.name(), "apple");
    metal.vendorIntel = NameContains(device.name(), "intel");
    metal.vendorNVIDIA = NameContains(device.name(), "nvidia");

    // Bits are added to a common base: f2v1 alone gives 0x10CFFB, f2v1 with f3v2 gives 0x13CFFB.
    caps.shaderCaps = 0x10CFEB | (f2v1 ? 0x10u : 0u) | (f3v2 ? 0x30000u : 0u);
    caps.hasComputeShaders = (caps.shaderCaps & kShaderRequireCompute) != 0;
    // A quarter of the rounded-up memory: 3000 MB becomes 4096, then 1024.
    caps.videoMemoryMB = float(PowerOfTwoAtLeast(inputs.physicalMemoryMB) / 4);
    caps.maxAnisoLevel = 16;
    caps.hasAnisoFilter = true;
    caps.maxTextureUnits = 31;
    caps.maxConstantBufferSize = 65536;
    // The sets are tested independently, not as a ladder: 8192 applies only when f1v3 is present
    // without f3v1, and a device reporting neither gets 16384.
    const int maxSize = f3v1 ? 16384 : (f1v3 ? 8192 : 16384);
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = maxSize;
    caps.maxTextureArraySlices = 2048;
    caps.maxMRTs = f2v1 ? 8 : 4;
    caps.maxRandomWriteTargets = 8;
    const bool wide = inputs.wideColorGamutFirst && f3v2;
    caps.defaultFormats[0] = wide ? 83 : 4;
    caps.defaultFormats[1] = wide ? 84 : 8;
    caps.defaultFormats[2] = 48;

    metal.hasFamily2v1 = f2v1;
    metal.hasMemorylessRenderTargets = metal.hasDeferredStoreActions = metal.hasTessellation = metal.hasFamily3v2ForShell = f3v2;
    caps.hasMemorylessSurfaces = f3v2;
    // Every Metal device renders depth textures and samples them with comparison samplers.
    caps.hasShadowMaps = true;
    caps.hasShadowComparisonSampling = true;
    caps.softShadowsUnsupported = false;
    // Passes with sub-passes reach the device whole: it renders them as one Metal pass.
    caps.hasNativeRenderPass = true;
    metal.hasDepthResolve = metal.hasIndirectDraws = f3v1;
    metal.dropMultisampleFlagsWhenUnbound = !f3v2 && !f3v1;
    // By the major * 10000 encoding, 100000 is 10.0.0; the two version tests below likewise turn
    // at 9.0.0 and 8.1.0.
    metal.isOS10OrLater = inputs.osVersion > 99999;
    metal.hasHeaps = metal.isOS10OrLater && f1v3;
    metal.hasStageInputCompute = inputs.osVersion > 89999;
    metal.stencilFacesFollowWinding = inputs.osVersion < 80100;
    metal.hasSetVertexBufferOffset = MetalProtocolHasMethod("MTLRenderCommandEncoder", "setVertexBufferOffset:atIndex:");
    metal.hasTypedTextureViews = MetalProtocolHasMethod("MTLTexture", "newTextureViewWithPixelFormat:textureType:levels:slices:");
    metal.hasTextureViews = metal.hasTypedTextureViews;
    metal.hasDebugLabels = MetalProtocolHasMethod("MTLResource", "setLabel:");

    uint32_t multisampleBits = 0;
    if (device.supportsTextureSampleCount(2))
        multisampleBits |= 0x200;
    if (device.supportsTextureSampleCount(4))
        multisampleBits |= 0x400;
    if (device.supportsTextureSampleCount(8))
        multisampleBits |= 0x800;
    // Entries outside the ranges stay 0. The highest index marked must stay below the array size:
    // 63 of 66 here, 28 of 29 for the render table.
    uint8_t textureFormats[66] = {};
    SetRange(textureFormats, 1, 9);
    SetRange(textureFormats, 13, 22);
    SetRange(textureFormats, 30, 34);
    SetRange(textureFormats, 41, 47);
    SetRange(textureFormats, 62, 63);
    if (f2v1)
        SetRange(textureFormats, 48, 59);
    uint8_t renderFormats[29] = {};
    SetRange(renderFormats, 0, 6);
    SetRange(renderFormats, 8, 8);
    SetRange(renderFormats, 10, 19);
    SetRange(renderFormats, 22, 25);
    SetRange(renderFormats, 28, 28);
    if (f3v2)
        SetRange(renderFormats, 26, 27);
    // The corrections below edit formatUsage, so they have to follow this call.
    caps.InitFormatUsageFromTables(0x110 | multisampleBits, textureFormats, renderFormats);
    for (int format : {32, 41, 42, 44})
        caps.formatUsage[format] &= ~0x10u;
    // 0x1E10 covers the three sample-count bits 0x200, 0x400 and 0x800 as well as 0x10 and 0x1000.
    caps.formatUsage[52] &= ~0x1E10u;
    for (int format : {92, 93, 94})
        caps.formatUsage[format] |= 9;
    // Assigned rather than merged, so whatever the tables gave these formats is dropped.
    for (int format : {0, 142, 143, 144, 145})
        caps.formatUsage[format] = multisampleBits | 0x119;
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // Runs last because it tests bit 8, which the corrections above can set, for example through
    // the 9 given to 92, 93 and 94.
    for (int format = 0; format < kGraphicsFormatCount; ++format)
    {
        if ((caps.formatUsage[format] & 8) != 0 && services.formatWantsUsageBit7 != nullptr && services.formatWantsUsageBit7(GraphicsFormat(format)))
            caps.formatUsage[format] |= 0x80;
    }

    if (inputs.splittingVariable != nullptr)
    {
        // std::atoi yields 0 for text that does not start with a number, so such a value turns
        // splitting off just as "0" does.
        metal.commandBufferSplitting = std::atoi(inputs.splittingVariable) != 0;
        PrintConsole("Metal command buffer splitting enabled: %d", metal.commandBufferSplitting ? 1 : 0);
    }
}

MetalCapsInputs GetProcessMetalCapsInputs()
{
    MetalCapsInputs inputs;
    const GfxDeviceServices& services = GetGfxDeviceServices();
    // An absent service or a non-positive answer leaves the default of 2048 MB.
    if (services.getPhysicalMemoryMB != nullptr && services.getPhysicalMemoryMB() > 0)
        inputs.physicalMemoryMB = services.getPhysicalMemoryMB();
    // std::getenv returns a pointer into the environment, not a copy, so the inputs should be used
    // before the environment is changed.
    inputs.splittingVariable = std::getenv("NUVRO_METAL_SPLITTING_CB_COMMITS");
    return inputs;
}
