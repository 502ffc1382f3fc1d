#pragma once
// What the Metal device reports: the generic capability record filled from the device's
// feature sets, sample counts, name and the system version, plus the Metal-only flags the
// rest of the backend reads.

#include <cstdint>

#include "Platform/Metal/MetalDevice.h"

struct GraphicsCaps;

struct MetalCaps
{
    bool vendorAMD = false, vendorApple = false, vendorIntel = false, vendorNVIDIA = false;
    bool hasFamily2v1 = false;  // kept for format decisions
    bool hasMemorylessRenderTargets = false;
    bool hasDeferredStoreActions = false;
    bool hasTessellation = false;
    bool hasFamily3v2ForShell = false;
    bool hasDepthResolve = false;
    bool hasIndirectDraws = false;
    // Multisample surfaces drop their flags words when unbound.
    bool dropMultisampleFlagsWhenUnbound = false;
    bool isOS10OrLater = false;
    bool hasHeaps = false;
    bool hasStageInputCompute = false;
    // Front and back stencil swap with the flip winding.
    bool stencilFacesFollowWinding = false;
    bool hasSetVertexBufferOffset = false;
    bool hasTextureViews = false;
    bool hasTypedTextureViews = false;
    bool hasDebugLabels = false;
    // Samplers are bound one call per slot instead of ranged calls.
    bool bindSamplersOneByOne = false;
    bool commandBufferSplitting = false;
};

// What InitMetalCaps reads besides the device; the shell's answers.
struct MetalCapsInputs
{
    int osVersion = 110000;          // major * 10000 + minor * 100 + patch
    int physicalMemoryMB = 2048;
    bool wideColorGamutFirst = false;  // the first supported colour gamut is gamut 3
    // The value of "NUVRO_METAL_SPLITTING_CB_COMMITS", null when it is not set.
    const char* splittingVariable = nullptr;
};

// Prints "Initializing Metal device caps: %s\n" with the device name first.
void InitMetalCaps(const MTLDevice& device, const MetalCapsInputs& inputs, GraphicsCaps& caps, MetalCaps& metal);
// The answers the device layer has: physical memory and the environment. The system
// version and the colour gamut keep their defaults unless the shell sets them.
MetalCapsInputs GetProcessMetalCapsInputs();
