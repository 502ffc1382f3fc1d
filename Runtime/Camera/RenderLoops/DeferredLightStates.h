#pragma once
// How one deferred light is drawn into the light buffer: as a screen quad or as its
// volume, with a stencil mark pass first when the volume can narrow the lit pixels, the
// stencil test that keeps it to G-buffer pixels of layers it lights (and, for a light
// mixed with subtractive lighting, to pixels that are neither lightmapped nor probe-lit),
// the faces and depth test of the volume, and how it blends into the buffer.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ActiveLight;

enum DeferredLightCull : int32_t
{
    kDeferredLightCullBack = 0,  // front faces drawn, depth less-or-equal
    kDeferredLightCullFront = 1, // back faces drawn, depth greater: the camera is inside
};

struct DeferredLightDrawPlan
{
    bool quad = false;     // "_LightAsQuad"
    bool markPass = false; // the volume marks stencil bit 4 first
    uint32_t stencilReference = 128;
    uint32_t stencilReadMask = 128;
    uint32_t stencilWriteMask = 0xFF;
    bool stencilZeroes = false; // after a mark pass the light clears bit 4 where it runs
    DeferredLightCull cull = kDeferredLightCullBack;
    int32_t srcBlend = 1; // "_SrcBlend": 1 one, 2 destination colour
    int32_t dstBlend = 1; // "_DstBlend": 1 one, 0 zero
    uint32_t markReference = 0xC0; // the mark pass's reference: excluded bits with bits 7 and 6
    bool markCompareNotEqual = false;
};

// excludedBits: the stencil bits of layers the light's culling mask leaves out.
DeferredLightDrawPlan PlanDeferredLight(const ActiveLight& light, uint32_t excludedBits, bool hdr);

// The shadow type a deferred light renders with: its own, soft lowered to hard when the
// quality level allows hard shadows only, none when it allows none.
int32_t DeferredLightShadowType(int32_t lightShadowType, int32_t qualityShadows);

// The device state descriptors of one light: the light pass's stencil, depth and raster
// states, and the mark pass's (no colour on target 0, depth tested but not written, both
// faces drawn, bit 4 inverted where the scene lies behind a face; the compare is not-equal
// to the reference when some layer is excluded, so pixels of exactly the excluded layers
// stay unmarked, and always otherwise).
struct DeferredLightDeviceStates
{
    GfxStencilState stencil;
    GfxDepthState depth;
    GfxRasterState raster;
    GfxStencilState markStencil;
    GfxDepthState markDepth;
    GfxRasterState markRaster;
    GfxBlendState markBlend;
};
DeferredLightDeviceStates DescribeDeferredLightStates(const DeferredLightDrawPlan& plan);
