/*
 * Decides how one light is drawn and turns that plan into device states for an optional stencil
 * mark pass and the light pass. Where the volume crosses the near and far planes picks its shape,
 * culling and marking; the plan's stencil reference is returned for the caller to set, as the
 * descriptors hold only masks, compares and operations. A planned mark pass must be drawn before
 * its light pass, which tests bit 4 and clears it.
 */
#include "Runtime/Camera/RenderLoops/DeferredLightStates.h"

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"

namespace
{
constexpr uint32_t kStencilGBufferPixel = 128;
constexpr uint32_t kStencilUnlitByBake = 64;
constexpr uint32_t kStencilVolumeScratch = 16;
constexpr int32_t kRuntimeBakeSubtractive = 1;

// Compare functions, stencil operations and cull modes as the device descriptors take them.
constexpr uint8_t kCompareEqual = 3;
constexpr uint8_t kCompareLessEqual = 4;
constexpr uint8_t kCompareGreater = 5;
constexpr uint8_t kCompareNotEqual = 6;
constexpr uint8_t kCompareAlways = 8;
constexpr uint8_t kStencilKeep = 0;
constexpr uint8_t kStencilZero = 1;
constexpr uint8_t kStencilInvert = 5;
constexpr int32_t kCullOff = 0;
constexpr int32_t kCullFrontFaces = 1;
constexpr int32_t kCullBackFaces = 2;
} // namespace

DeferredLightDrawPlan PlanDeferredLight(const ActiveLight& light, uint32_t excludedBits, bool hdr)
{
    DeferredLightDrawPlan plan;
    const bool local = light.type == kLightSpot || light.type == kLightPoint;
    plan.quad = (light.intersectsNear != 0 && light.intersectsFar != 0) || light.type == kLightDirectional;
    // The volume must lie wholly between both planes: marking counts depth failures over front and
    // back faces, and a clipped face would upset the count.
    plan.markPass = light.intersectsNear == 0 && light.intersectsFar == 0 && light.runtimeBakeState == 0 && local;
    plan.markReference = excludedBits | 0xC0;
    plan.markCompareNotEqual = excludedBits != 0;

    uint32_t reference = light.runtimeBakeState == kRuntimeBakeSubtractive ? kStencilGBufferPixel | kStencilUnlitByBake : kStencilGBufferPixel;
    if (plan.markPass)
        reference |= kStencilVolumeScratch;
    plan.stencilReference = reference;
    // Excluded bits join the read mask but not the reference, so a pixel must have them clear.
    // With excluded value 4 and a mark pass, the reference is 144 and the mask 148: pixel 144
    // passes, 148 fails.
    plan.stencilReadMask = excludedBits | reference;
    if (plan.markPass)
    {
        plan.stencilWriteMask = kStencilVolumeScratch;
        plan.stencilZeroes = true;
    }
    plan.cull = local && light.intersectsNear != 0 && light.intersectsFar == 0 ? kDeferredLightCullFront : kDeferredLightCullBack;
    plan.srcBlend = hdr ? 1 : 2;
    plan.dstBlend = hdr ? 1 : 0;
    return plan;
}

int32_t DeferredLightShadowType(int32_t lightShadowType, int32_t qualityShadows)
{
    if (qualityShadows == 0)
        return 0;
    return qualityShadows == 1 && lightShadowType == 2 ? 1 : lightShadowType;
}

DeferredLightDeviceStates DescribeDeferredLightStates(const DeferredLightDrawPlan& plan)
{
    DeferredLightDeviceStates states;
    GfxStencilState& stencil = states.stencil;
    stencil.stencilEnable = true;
    stencil.readMask = uint8_t(plan.stencilReadMask);
    stencil.writeMask = uint8_t(plan.stencilWriteMask);
    stencil.stencilFuncFront = stencil.stencilFuncBack = kCompareEqual;
    // Zeroing on stencil failure too clears bit 4 from marked pixels of excluded layers, so the
    // next light's invert starts from 0.
    const uint8_t operation = plan.stencilZeroes ? kStencilZero : kStencilKeep;
    stencil.stencilPassOpFront = stencil.stencilFailOpFront = stencil.stencilZFailOpFront = operation;
    stencil.stencilPassOpBack = stencil.stencilFailOpBack = stencil.stencilZFailOpBack = operation;
    states.depth.depthWrite = false;
    states.depth.depthFunc = plan.cull == kDeferredLightCullFront ? kCompareGreater : kCompareLessEqual;
    states.raster.cullMode = plan.cull == kDeferredLightCullFront ? kCullFrontFaces : kCullBackFaces;

    GfxStencilState& mark = states.markStencil;
    mark.stencilEnable = true;
    mark.readMask = 0xFF;
    mark.writeMask = kStencilVolumeScratch;
    mark.stencilFuncFront = mark.stencilFuncBack = plan.markCompareNotEqual ? kCompareNotEqual : kCompareAlways;
    mark.stencilPassOpFront = mark.stencilPassOpBack = kStencilKeep;
    mark.stencilFailOpFront = mark.stencilFailOpBack = kStencilKeep;
    // A surface inside the volume fails only against the back face, so one invert sets bit 4. A
    // surface in front of both faces gets two inverts and ends clear; one behind both gets none.
    mark.stencilZFailOpFront = mark.stencilZFailOpBack = kStencilInvert;
    states.markDepth.depthWrite = false;
    states.markDepth.depthFunc = kCompareLessEqual;
    states.markRaster.cullMode = kCullOff;
    states.markBlend.renderTarget[0].writeMask = 0;
    return states;
}
