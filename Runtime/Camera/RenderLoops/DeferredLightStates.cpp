#include "Runtime/Camera/RenderLoops/DeferredLightStates.h"

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"

namespace
{
constexpr uint32_t kStencilGBufferPixel = 128;
constexpr uint32_t kStencilUnlitByBake = 64;
constexpr uint32_t kStencilVolumeScratch = 16;
constexpr int32_t kRuntimeBakeSubtractive = 1;
} // namespace

DeferredLightDrawPlan PlanDeferredLight(const ActiveLight& light, uint32_t excludedBits, bool hdr)
{
    DeferredLightDrawPlan plan;
    const bool local = light.type == kLightSpot || light.type == kLightPoint;
    plan.quad = (light.intersectsNear != 0 && light.intersectsFar != 0) || light.type == kLightDirectional;
    plan.markPass = light.intersectsNear == 0 && light.intersectsFar == 0 && light.runtimeBakeState == 0 && local;
    plan.markReference = excludedBits | 0xC0;
    plan.markCompareNotEqual = excludedBits != 0;

    uint32_t reference = light.runtimeBakeState == kRuntimeBakeSubtractive ? kStencilGBufferPixel | kStencilUnlitByBake : kStencilGBufferPixel;
    if (plan.markPass)
        reference |= kStencilVolumeScratch;
    plan.stencilReference = reference;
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
