/*
 * Builds the job header for one light's shadow map and starts the projection that fits its
 * cameras. PrepareShadowMap drives the work: it waits for the light's culling, copies quality and
 * tier settings into the header, fills the render node queue, picks size and format, and then
 * schedules ShadowProjectionJob. The smaller functions do the arithmetic for cascades, sizes and
 * formats and can be called alone. Headers are reference counted, with one reference for the
 * caller and another for a scheduled job. Size comes before format, because the format step may
 * derive the height from the width.
 */
#include "Runtime/Graphics/Shadows/ShadowSetup.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/Shadows/ShadowProjection.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Applied on top of the device's own limits, so a device reporting more still gets at most this
// size.
constexpr int kShadowMapSizeLimit = 16384;
// In megabytes, compared with videoMemoryMB. A device with exactly this amount counts as large.
constexpr float kVideoMemoryForLargeMaps = 480.0f;

// Null when there are no graphics settings. PrepareShadowMap then goes without cascades and uses
// depth format 1.
const TierGraphicsSettings* CurrentTierSettings()
{
    const GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr ? &settings->GetTierSettings(GetGraphicsCaps().activeTier) : nullptr;
}

// The projection job holds a reference of its own and drops it when it is done.
void ProjectionJobEntry(void* userData)
{
    ShadowMapJobHeader* header = static_cast<ShadowMapJobHeader*>(userData);
    ShadowProjectionJob(*header);
    // Must come last, since this may be the final reference and free the header.
    header->Release();
}
} // namespace

// Rounds up to a power of two by copying the highest set bit into all lower bits and adding one:
// 3000 becomes 2999, then 4095, then 4096.
int NextShadowPowerOfTwo(int value)
{
    // Zero and negative values give 0 and 1 gives 1. They are handled first because subtracting
    // one from them would leave no usable bit pattern.
    if (value <= 1)
        return value < 1 ? 0 : 1;
    // Subtracting one keeps exact powers unchanged: 1024 becomes 1023 and ends at 1024 again, not
    // 2048.
    uint32_t x = uint32_t(value) - 1;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return int(x + 1);
}

// Returns the cascade count n and fills both arrays completely. Entries 0 to n are the real
// boundaries, as distances from the camera and as fractions of the way from the near plane to the
// shadow distance.
int ComputeShadowCascadeSplits(const ShadowCascadeSettings& settings, float distances[kMaxShadowSplits + 1], float fractions[kMaxShadowSplits + 1])
{
    const float d0 = settings.nearClip;
    const float d = settings.shadowDistance;
    // A quality level asking for a count other than 2 or 4, such as 3, also ends up with one
    // cascade.
    int n = 1;
    if (settings.lightType == kLightDirectional && !settings.orthographic && settings.cascadesEnabled)
        n = settings.cascades == 4 ? 4 : settings.cascades == 2 ? 2 : 1;
    distances[0] = d0;
    distances[n] = d;
    fractions[0] = 0.0f;
    fractions[n] = 1.0f;
    if (n == 4)
    {
        fractions[1] = settings.split4.x;
        fractions[2] = settings.split4.y;
        fractions[3] = settings.split4.z;
    }
    else if (n == 2)
        fractions[1] = settings.split2;
    // With near 0.3, shadow distance 150 and a fraction of 0.2 the boundary is 0.3 + 149.7 * 0.2 =
    // 30.24. The two ends were stored directly and carry no rounding.
    for (int k = 1; k < n; ++k)
        distances[k] = d0 + (d - d0) * fractions[k];
    // Each entry builds on the one before, so the last real boundary must already be set. One
    // cascade ending at 150 is followed by 151.5, 153.015 and about 154.545. With four cascades
    // nothing is left to fill.
    for (int k = n + 1; k <= kMaxShadowSplits; ++k)
    {
        distances[k] = distances[k - 1] * 1.01f;
        fractions[k] = fractions[k - 1] * 1.01f;
    }
    return n;
}

// The shift matters only for directional lights, and only as zero or not zero. A positive custom
// resolution skips the memory-based sizes and takes the device's cap.
int GetMaxShadowMapSize(int lightType, int customResolution, int resolutionShift)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const bool large = caps.videoMemoryMB >= kVideoMemoryForLargeMaps;
    int cap = kShadowMapSizeLimit;
    // Both values start at the limit, so a light type without a case gets 16384.
    // CalculateShadowMapSize returns before asking for such a type.
    int size = kShadowMapSizeLimit;
    switch (lightType)
    {
    case kLightDirectional:
        cap = std::min(caps.maxRenderTextureSize, kShadowMapSizeLimit);
        size = customResolution > 0 ? cap : large ? (resolutionShift == 0 ? 4096 : 2048) : (resolutionShift == 0 ? 2048 : 1024);
        break;
    case kLightSpot:
        cap = std::min(caps.maxRenderTextureSize, kShadowMapSizeLimit);
        size = customResolution > 0 ? cap : large ? 2048 : 1024;
        break;
    case kLightPoint:
        cap = std::min(caps.maxCubeMapSize, kShadowMapSizeLimit);
        size = customResolution > 0 ? cap : large ? 1024 : 512;
        break;
    default:
        break;
    }
    return std::min(size, cap);
}

// Computes a wanted size, then limits it. Custom resolutions are rounded up to a power of two and
// ignore the shift; light types without a rule get a fixed 128.
int CalculateShadowMapSize(const ShadowCullData& camera, int lightType, const Vector2f& projectedSize, int resolutionShift, int customResolution)
{
    const float pixelWidth = camera.viewportPixelWidth;
    const float pixelHeight = camera.viewportPixelHeight;
    // Shifting an int by a negative or too large count is undefined, so the shift is kept between
    // 0 and 30.
    const int shift = std::clamp(resolutionShift, 0, 30);
    int size = 0;
    // A 1334 by 750 camera gives 1334 * 3.8 = 5069, rounded up to 8192. A spot light covering 0.1
    // by 0.05 of 1024 by 768 gives 2 * 102.4 = 204, rounded up to 256. A point light lacks the
    // factor two and gets 102, thus 128, or 64 with a shift of 1.
    if (customResolution > 0)
        size = NextShadowPowerOfTwo(customResolution);
    else if (lightType == kLightDirectional)
        size = NextShadowPowerOfTwo(int(float(int(std::max(pixelWidth, pixelHeight))) * 3.8f)) >> shift;
    else if (lightType == kLightSpot)
        size = NextShadowPowerOfTwo(int(2.0f * std::max(projectedSize.x * pixelWidth, projectedSize.y * pixelHeight))) >> shift;
    else if (lightType == kLightPoint)
        size = NextShadowPowerOfTwo(int(std::max(projectedSize.x * pixelWidth, projectedSize.y * pixelHeight))) >> shift;
    else
        return 128;
    const int maximum = GetMaxShadowMapSize(lightType, customResolution, resolutionShift);
    // The lower bound is applied last and therefore wins over the maximum. A custom resolution of
    // 8 on a spot light becomes 16.
    return std::max(std::min(maximum, size), lightType == kLightDirectional ? 32 : 16);
}

// Needs lightType, cascadeCount and the final width in the header. After false the header may be
// partly changed, with cube already set, so the caller has to drop it.
bool ChooseShadowMapFormat(ShadowMapJobHeader& header)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (header.lightType == kLightPoint)
    {
        if (!caps.hasPointLightShadows)
            return false;
        header.cube = true;
        if (caps.hasNativeCubeShadowMaps)
            header.textureFormat = kShadowMapFormatNative;
        else if (caps.prefersColorCubeShadowMaps)
        {
            // A device that prefers colour cubes is not offered the float formats: if format 8
            // cannot be rendered, the light gets no map.
            if (!caps.IsFormatSupported(8, kUsageRender, 0))
                return false;
            header.textureFormat = kShadowMapFormatColor;
        }
        else if (caps.IsFormatSupported(49, kUsageRender, 0))
            header.textureFormat = kShadowMapFormatRHalf;
        else if (caps.IsFormatSupported(50, kUsageRender, 0))
            header.textureFormat = kShadowMapFormatRGHalf;
        else if (caps.IsFormatSupported(45, kUsageRender, 0))
            header.textureFormat = kShadowMapFormatRFloat;
        else
            return false;
        return true;
    }
    // Two cascades sit side by side, so a 2048 wide map becomes 1024 high and each cell stays
    // square.
    if (header.cascadeCount == 2)
        header.height = header.width / 2;
    // A native map needs comparison sampling and a device that renders the shadow-map format.
    const bool native = caps.hasShadowComparisonSampling && caps.IsFormatSupported(GetGraphicsFormatForRenderTextureFormat(kShadowMapFormatNative, false), kUsageRender, 0);
    header.textureFormat = native ? kShadowMapFormatNative : kShadowMapFormatDepth;
    header.cube = false;
    return true;
}

// The caller owns one reference to the returned header. Checks that need no header come first;
// once it exists, each early exit has to release it.
ShadowMapJobHeader* PrepareShadowMap(CullResults& results, const ActiveLight& active, const MinMaxAABB& casterBounds)
{
    if (IsShadowBoundsEmpty(casterBounds) || active.light == nullptr || results.shadowCullData == nullptr)
        return nullptr;
    if (active.shadowedLightIndex < 0 || size_t(active.shadowedLightIndex) >= results.shadowedLights.size())
        return nullptr;
    ShadowedLightCulling& culling = *results.shadowedLights[size_t(active.shadowedLightIndex)];
    // The caster lists below are results of the culling work, so it must have finished before they
    // are read.
    if (!culling.fence.IsEmpty())
        culling.fence.Sync();

    // The renderers learn that they cast into this light's map before their nodes are made.
    IndexList lists[kRendererListCount];
    for (int i = 0; i < kRendererListCount; ++i)
        lists[i] = culling.casters[i].list;
    DispatchShadowCasterCallbacks(lists, kRendererListCount, *results.shadowCullData);

    ShadowMapJobHeader* header = NuvroNew<ShadowMapJobHeader>(kMemTempJobAlloc, active.light, &results, *results.shadowCullData, casterBounds);
    const SharedLightData& light = *active.light;
    header->lightType = light.type;
    header->customResolution = light.shadowCustomResolution;
    const QualitySettings* qualitySettings = GetQualitySettingsPtr();
    const QualitySetting quality = qualitySettings != nullptr ? qualitySettings->GetCurrent() : QualitySetting();
    // A light value of -1 means the quality level decides. Level 3 gives shift 0, the full size,
    // and level 0 gives shift 3, an eighth. Values outside 0 to 3 are clamped.
    const int level = light.shadowResolution == -1 ? quality.shadowResolution : light.shadowResolution;
    header->resolutionShift = 3 - std::clamp(level, 0, 3);

    const TierGraphicsSettings* tier = CurrentTierSettings();
    ShadowCascadeSettings cascades;
    cascades.lightType = light.type;
    cascades.orthographic = header->camera.isOrthographic != 0;
    cascades.cascadesEnabled = tier != nullptr && tier->useCascadedShadowMaps;
    cascades.cascades = quality.shadowCascades;
    cascades.split2 = quality.shadowCascade2Split;
    cascades.split4 = quality.shadowCascade4Split;
    cascades.nearClip = header->camera.cameraNear;
    cascades.shadowDistance = header->camera.shadowDistance;
    header->cascadeCount = ComputeShadowCascadeSplits(cascades, header->splitDistances, header->splitFractions);

    header->projectionMode = quality.shadowProjection;
    if (header->projectionMode == 1)
    {
        header->sphereFitProjection = header->camera.projection;
        header->sphereFitCameraToWorld = header->camera.cameraToWorld;
    }
    for (int s = header->cascadeCount; s < kMaxShadowSplits; ++s)
        header->worldToShadow[s].SetZero();
    header->cascadesEnabled = cascades.cascadesEnabled;
    if (const BuildSettings* build = GetBuildSettings())
    {
        header->shadowsBuilt = build->HasShadows();
        header->softShadowsBuilt = build->HasSoftShadows();
    }
    header->qualityShadows = quality.shadows;
    header->shadowDistance = quality.shadowDistance;
    header->nearPlaneOffset = quality.shadowNearPlaneOffset;

    RenderNodeVisibleList visible[kRenderNodeSourceCount];
    RenderNodeSourceInfo infos[kRenderNodeSourceCount];
    for (int i = 0; i < kRenderNodeSourceCount; ++i)
    {
        const RendererCullList& source = culling.parameters.renderers[i];
        visible[i].indices = culling.casters[i].list.indices;
        // A negative count would turn into a huge unsigned number, so it is raised to zero before
        // the cast.
        visible[i].count = uint32_t(std::max(culling.casters[i].list.count, 0));
        infos[i].bounds = source.bounds;
        infos[i].nodes = source.nodes;
        infos[i].count = uint32_t(std::max(source.count, 0));
    }
    const RenderNodeLodSlots lod(results.lodData.data(), uint32_t(results.lodData.size()));
    // A null preparation does not end the set-up while there are extra casters, which need no
    // nodes. Every path after a successful begin must reach PrepareRenderNodeQueueEnd.
    RenderNodePreparation* preparation = PrepareRenderNodeQueueBegin(header->queue, visible, infos, lod, 0, 0, nullptr);
    const IndexList& extra = culling.casters[kRendererListCount - 1].list;
    if (preparation == nullptr && extra.count <= 0)
    {
        header->Release();
        return nullptr;
    }
    // These pointers still refer to the culling data and are not copied here, so that data has to
    // outlive the header's use of them.
    header->extraCasterIndices = extra.indices;
    header->extraCasterCount = std::max(extra.count, 0);
    header->extraCasterBounds = culling.parameters.renderers[kRendererListCount - 1].bounds;
    header->extraCasterBoundsCount = culling.parameters.renderers[kRendererListCount - 1].count;
    header->depthFormat = tier != nullptr && tier->prefer32BitShadowMaps ? 2 : 1;

    Vector2f projected(active.screenRects[0].width, active.screenRects[0].height);
    // With two eyes the smaller width and the smaller height are taken, each on its own, so they
    // may come from different eyes.
    if (header->camera.isStereo != 0)
        projected = Vector2f(std::min(projected.x, active.screenRects[1].width), std::min(projected.y, active.screenRects[1].height));
    header->width = header->height = uint32_t(CalculateShadowMapSize(header->camera, light.type, projected, header->resolutionShift, header->customResolution));

    if (!ChooseShadowMapFormat(*header))
    {
        // The preparation fills the queue inside the header, so it is ended before the header is
        // released.
        PrepareRenderNodeQueueEnd(preparation, nullptr, 0);
        header->Release();
        return nullptr;
    }
    PrepareRenderNodeQueueEnd(preparation, nullptr, 0);
    // The queue is what was really filled; lights with neither nodes nor extra casters
    // get no map.
    if (header->queue.GetNodeCount() == 0 && header->extraCasterCount == 0)
    {
        header->Release();
        return nullptr;
    }
    header->casterCount = int32_t(header->queue.GetNodeCount()) + header->extraCasterCount;
    // Set before the job starts, because the projection reads it.
    header->reversedDepth = GetGraphicsCaps().usesReverseZ;
    if (JobSystemExists())
    {
        // The job's reference is taken before scheduling. Otherwise a quick job could release the
        // caller's reference and free the header while it is still in use here.
        header->AddRef();
        ScheduleJob(header->projectionFence, &ProjectionJobEntry, header);
    }
    else
        ShadowProjectionJob(*header);
    // The projection may still be running, so readers of its results must sync projectionFence
    // first.
    return header;
}
