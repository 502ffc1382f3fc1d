/*
 * Renders one light's shadow map into a temporary texture from the buffer pool and returns that
 * texture, or null when none can be had. RenderShadowMap waits for the light's projection job,
 * writes the light's shader constants, turns terrain casters into queue nodes, then loops over
 * cascades or cube faces, or runs a single pass for other lights. DrawShadowPass cuts a pass's
 * caster ranges into shares, and ShadowCasterDrawJob draws one share with its own pass context.
 * The header is shared by those jobs, so its arrays must be complete before a pass starts. Winding
 * and stereo mode are saved first and put back at the end.
 */
#include "Runtime/Graphics/Shadows/ShadowMapRendering.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/BillboardCameraParams.h"
#include "Runtime/Graphics/CommandBuffer/CommandBufferEventLists.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Graphics/Shadows/ShadowProjection.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
constexpr int kShadowRangesPerJob = 128;
constexpr uint32_t kShadowMapTargetFlags = 12;
// Built-in keywords of stereo instancing and multiview, which a shadow map never uses.
constexpr int kSinglePassStereoKeyword = 27;
constexpr int kStereoInstancingKeyword = 29;
constexpr int kStereoMultiviewKeyword = 30;

// One drawing job of a pass: a private pass context and views into the header.
struct ShadowMapJobHeaderScratch
{
    // Copied for the job rather than shared, so keyword changes made while drawing one share
    // cannot reach another job or the caller.
    ShaderPassContext passContext;
    // Points into the header's range arrays without owning them, so those arrays must not grow
    // while the jobs run.
    ShadowCasterDrawShare share;
    bool dynamicBatching = true;
    int32_t passIndex = 0;
};

// Copies four floats straight into the device's built-in parameters and marks them changed. A
// negative slot is skipped, so callers can pass a slot without checking it first.
void WriteVector(GfxDevice& device, int slot, const Vector4f& value)
{
    if (slot < 0)
        return;
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    std::memcpy(builtins.vectors[slot], &value.x, sizeof(float) * 4);
    builtins.changed = true;
}

// Runs the light's command buffers of one event, limited by the mask. A header without a light, a
// light without lists and an event without buffers all end here before a context is set up.
void RunShadowEvent(const ShadowMapJobHeader& header, GfxDevice& device, int event, uint32_t mask)
{
    const CommandBufferEventLists* lists = header.light != nullptr ? header.light->commandBuffers.lists : nullptr;
    if (lists == nullptr || lists->GetBuffers(event).empty())
        return;
    CommandBufferExecutionContext context;
    context.device = &device;
    lists->ExecuteCommandBuffers(event, mask, context);
}

// Entry point of one drawing job. The user data is the header, read by all jobs of the pass, while
// the job's own data is the scratch made for this share in DrawShadowPass.
void ShadowCasterDrawJob(GfxRenderJob& job, void* userData)
{
    const ShadowMapJobHeader& header = *static_cast<const ShadowMapJobHeader*>(userData);
    ShadowMapJobHeaderScratch& scratch = *static_cast<ShadowMapJobHeaderScratch*>(job.data);
    GfxDevice& device = job.device != nullptr ? *job.device : GetGfxDevice();
    // Wireframe would leave holes in the casters' depth, so it is off for the draw and then set
    // back to what it was.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    DrawShadowCasters(device, scratch.passIndex, header, scratch.passContext, scratch.share, scratch.dynamicBatching);
    device.SetWireframe(wireframe);
}

// Runs the pass's drawing jobs on the device.
void DrawShadowPass(ShadowMapJobHeader& header, GfxDevice& device, ShaderPassContext& passContext, int pass, bool dynamicBatching)
{
    // The header's caster ranges are offered to every pass, with masks beside them, whereas extra
    // ranges belong to one pass. A pass index past passExtraCount has none.
    const int extraCount = pass < header.passExtraCount ? int(header.passExtraRanges[pass].size()) : 0;
    const int rangeCount = int(header.casterRanges.size());
    const int total = rangeCount + extraCount;
    // The array size and the capacity passed below must stay equal, as the capacity is what bounds
    // the writes.
    int shares[64];
    const int jobCount = SplitShadowCasterJobs(total, std::max(device.GetParallelRenderJobCount(), 1), shares, 64);
    if (jobCount == 0)
        return;
    ShaderPassContext copy;
    // Keywords are changed on a copy, so the caller's context keeps its own set after the pass.
    copy.CopyFrom(passContext);
    copy.keywords.Disable(kStereoInstancingKeyword);
    copy.keywords.Disable(kStereoMultiviewKeyword);
    // The casters write what the light's shaders read back: a point light's cube holds
    // distances from the light, every other map depth.
    const bool cube = header.lightType == kLightPoint;
    // Both keywords are set explicitly, since the caller may arrive with the wrong one enabled.
    copy.keywords.Disable(cube ? kKeywordShadowsDepth : kKeywordShadowsCube);
    copy.keywords.Enable(cube ? kKeywordShadowsCube : kKeywordShadowsDepth);
    dynamic_array<ShadowMapJobHeaderScratch*> scratches(kMemTempJobAlloc);
    dynamic_array<GfxRenderJob> jobs(kMemTempJobAlloc);
    int start = 0;
    // Shares are laid end to end over the caster ranges followed by the extra ranges. With 150 of
    // each and three jobs of 100, the first job takes ranges 0 to 99, the second takes ranges 100
    // to 149 and extras 0 to 49, and the third takes extras 50 to 149.
    for (int j = 0; j < jobCount; ++j)
    {
        ShadowMapJobHeaderScratch* scratch = NuvroNew<ShadowMapJobHeaderScratch>(kMemTempJobAlloc);
        scratch->passContext.CopyFrom(copy);
        const int end = start + shares[j];
        // A share takes caster ranges first, then continues in the pass's extra ranges.
        const int rangesFrom = std::min(start, rangeCount), rangesTo = std::min(end, rangeCount);
        scratch->share.ranges = header.casterRanges.data() + rangesFrom;
        scratch->share.rangePassMasks = header.rangePassMasks.data() + rangesFrom;
        scratch->share.rangeCount = rangesTo - rangesFrom;
        // The clamp to rangeCount makes both ends equal for a share that lies wholly in the caster
        // ranges, which gives it zero extras.
        const int extraFrom = std::max(start, rangeCount) - rangeCount, extraTo = std::max(end, rangeCount) - rangeCount;
        scratch->share.extraRanges = extraCount > 0 ? header.passExtraRanges[pass].data() + extraFrom : nullptr;
        scratch->share.extraRangeCount = extraTo - extraFrom;
        scratch->dynamicBatching = dynamicBatching;
        scratch->passIndex = pass;
        scratches.push_back(scratch);
        GfxRenderJob job;
        job.device = &device;
        job.data = scratch;
        jobs.push_back(job);
        start = end;
    }
    // The scratches are freed directly after this call, so the device must be finished with the
    // job data when it returns.
    device.RunRenderJobs(int(jobs.size()), &ShadowCasterDrawJob, jobs.data(), &header, 0);
    for (ShadowMapJobHeaderScratch* scratch : scratches)
        NuvroDelete(scratch, kMemTempJobAlloc);
}

// The terrain's casters of each pass become nodes of the header's queue, with their ranges
// in the pass's extra ranges.
void AddExtraCasterNodes(ShadowMapJobHeader& header)
{
    // Leaves the header untouched when there is nothing to add or no terrain to ask. The
    // replacement shader and tag come from the culling results, which is why those must be present
    // as well.
    if (header.passExtraCount == 0)
        return;
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains == nullptr || header.cullResults == nullptr || header.cullResults->terrainRecords == nullptr)
        return;
    ShadowReplacement replacement{header.cullResults->replacementShader, header.cullResults->replacementTag};
    for (int pass = 0; pass < header.passExtraCount; ++pass)
    {
        // Cleared before the empty check, so a pass without terrain casters ends with no ranges
        // from an earlier render of the same header.
        header.passExtraRanges[pass].clear();
        const dynamic_array<int32_t>& indices = header.passExtraCasters[pass];
        if (indices.empty())
            continue;
        // The node array is brought to exactly the current node count, so appended nodes start at
        // index first and the loop below can address them by index.
        const uint32_t first = header.queue.GetNodeCount();
        header.queue.nodes.resize(first);
        const uint32_t added = terrains->AppendShadowCasterPatchNodes(*header.cullResults->terrainRecords, indices.data(), int32_t(indices.size()), header.queue);
        header.queue.extraCount += added;
        // The second bound keeps the index inside the array even if the reported number of added
        // nodes is larger than what was stored.
        for (uint32_t n = first; n < first + added && n < header.queue.nodes.size(); ++n)
            CollectShadowCasterEntries(header.passExtraRanges[pass], header.casterEntries, header.queue.nodes[n], int32_t(n), replacement);
    }
}

// True when the light asks for soft shadows and the capabilities, build flags, quality level and
// shadow distance all allow them. It decides whether the cascades' normal bias is widened; one
// failing condition is enough to keep the plain bias.
bool SoftShadowsInEffect(const ShadowMapJobHeader& header)
{
    return header.shadowType == 2 && !GetGraphicsCaps().softShadowsUnsupported && header.cascadesEnabled && header.shadowsBuilt && header.softShadowsBuilt &&
           header.qualityShadows == 2 && header.shadowDistance > 0.0f;
}
} // namespace

// Gives the union of a light's pass masks: six face bits add up to 63, and 64 + 128 + 256 + 512
// make 960. The groups share no bit, so a mask meant for one kind of light does not overlap
// another's.
uint32_t GetShadowMapEventMask(int lightType)
{
    if (lightType == kLightPoint)
        return 63u;
    if (lightType == kLightDirectional)
        return 960u;
    return 1024u;
}

// Expects pass 0 to 5 for a point light and 0 to 3 for a directional one. A fifth cascade would
// give 64 << 4 = 1024, the value used for spot lights. Other light types ignore the pass.
uint32_t GetShadowPassEventMask(int lightType, int pass)
{
    if (lightType == kLightPoint)
        return 1u << pass;
    if (lightType == kLightDirectional)
        return 64u << pass;
    return 1024u;
}

// Rounds the range count up to whole blocks of 128 to get the job count, then divides evenly and
// gives the remainder to the last job. 700 ranges with up to 8 jobs give 6 jobs: five of 700 / 6 =
// 116 and a last one of 700 - 580 = 120.
int SplitShadowCasterJobs(int rangeCount, int maxJobs, int shares[], int shareCapacity)
{
    if (rangeCount <= 0)
        return 0;
    // The lower bound of 1 still yields a job when maxJobs is 0, and the upper bound keeps the
    // writes inside shares. shareCapacity must be at least 1, because std::clamp needs ordered
    // bounds.
    const int jobs = std::clamp(std::min(maxJobs, (rangeCount + kShadowRangesPerJob - 1) / kShadowRangesPerJob), 1, shareCapacity);
    const int share = rangeCount / jobs;
    for (int j = 0; j < jobs; ++j)
        shares[j] = j + 1 < jobs ? share : rangeCount - (jobs - 1) * share;
    return jobs;
}

// Packs the depth bias into x, a constant 1 into y and the normal bias into z. A bias of 0.05 with
// a depth scale of -0.02 gives x = -(0.05 * -0.02) = 0.001. The larger texel side is used, so a
// cell with uneven texels gets enough offset in both directions.
Vector4f ComputeCascadeShadowBias(const ShadowMapJobHeader& header, const ShadowSplit& split, float projectionDepthScale, bool softShadowsAllowed)
{
    float normalBias = header.normalBias;
    if (softShadowsAllowed)
        normalBias *= 3.65f;
    return Vector4f(-(header.bias * projectionDepthScale), 1.0f, normalBias * std::max(split.texelSizeX, split.texelSizeY), 0.0f);
}

// Fills x alone. A bias of 0.05 becomes 0.1 when doubled, and -0.1 when depth is also reversed,
// since moving away from the light then means a smaller depth value.
Vector4f ComputeLocalShadowBias(float bias, bool doublesBias, bool reversedDepth)
{
    return Vector4f(bias * (doublesBias ? 2.0f : 1.0f) * (reversedDepth ? -1.0f : 1.0f), 0.0f, 0.0f, 0.0f);
}

// The returned texture is a temporary buffer that the caller hands back to the pool. On failure
// the result is null and nothing stays taken from the pool. The pass context's keywords may change
// during the call for stereo rendering.
RenderTexture* RenderShadowMap(ShadowMapJobHeader& header, ShaderPassContext& passContext, uint32_t renderTargetFlags)
{
    GfxDevice& device = GetGfxDevice();
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr || header.width == 0 || header.height == 0)
        return nullptr;
    const GfxDeviceRenderer renderer = device.GetRenderer();
    // Renderers in this list use the header's depth format, or format 1 if the VR device wants
    // plain depth. All others get format 1 whatever the header says.
    const bool highPrecisionDepth = renderer == 2 || renderer == 13 || renderer == 18 || renderer == 22 || renderer == 23;
    RenderTextureDesc desc;
    desc.width = int32_t(header.width);
    desc.height = int32_t(header.height);
    desc.colorFormat = header.textureFormat;
    IVRDevice* vr = GetIVRDevice();
    const int32_t depthFormat = vr != nullptr && vr->WantsPlainShadowMapDepth() ? 1 : header.depthFormat;
    desc.depthFormat = highPrecisionDepth ? depthFormat : 1;
    desc.dimension = header.cube ? kTexDimCUBE : kTexDim2D;
    desc.shadowSamplingMode = header.textureFormat == kShadowMapFormatNative ? 0 : 2;
    desc.flags = 0;
    RenderTexture* map = pool->GetTempBuffer(desc);
    if (map == nullptr)
        return nullptr;

    const GraphicsSettings* settings = GetGraphicsSettings();
    const bool tierCascades = settings != nullptr && settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps;
    // Filtering is considered just for the native shadow format; then sampling support, the tier's
    // cascade setting or a light with shadow type 2 or higher is each enough to turn it on.
    const bool bilinear =
        header.textureFormat == kShadowMapFormatNative && (GetGraphicsCaps().hasBilinearShadowSampling || tierCascades || (header.light != nullptr && header.light->shadowType >= 2));
    map->SetFilterMode(bilinear ? 1 : 0);
    map->SetName("Shadowmap");
    map->ApplySettings();
    // A pooled texture may exist already, so creation is tried when needed. If it fails, the
    // buffer goes back to the pool before returning.
    if (!map->IsCreated() && !map->Create())
    {
        pool->ReleaseTempBuffer(map);
        return nullptr;
    }
    // The projection job writes the light's part of the header: nothing of it is read before
    // the job is done.
    if (!header.projectionFence.IsEmpty())
        header.projectionFence.Sync();
    const uint32_t mapMask = GetShadowMapEventMask(header.lightType);

    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // The w component tells shaders how to read the vector: 0 marks a direction, here negated to
    // point towards the light, and 1 marks a position.
    if (header.lightType == kLightDirectional)
        WriteVector(device, slots.worldSpaceLightPos0, Vector4f(-header.lightForward.x, -header.lightForward.y, -header.lightForward.z, 0.0f));
    else if (header.lightType == kLightPoint)
    {
        // The far plane lies 1% beyond the range, so a range of 20 gives 20.2. The two quotients
        // below are the depth terms of a perspective projection that maps the near plane to 0 and
        // the far plane to 1.
        const float nearPlane = GetSpotShadowNear(header.lightNearPlane, header.lightRange);
        const float farPlane = 1.01f * header.lightRange;
        const Vector3f& p = header.lightPosition;
        // The reciprocal range scales distances so that the edge of the range becomes 1. A range
        // of zero stores 0 rather than dividing by it.
        WriteVector(device, slots.lightPositionRange, Vector4f(p.x, p.y, p.z, header.lightRange > 0.0f ? 1.0f / header.lightRange : 0.0f));
        WriteVector(device, slots.lightProjectionParams,
                    Vector4f(farPlane / (nearPlane - farPlane), nearPlane * farPlane / (nearPlane - farPlane), header.bias, 0.97f));
        WriteVector(device, slots.worldSpaceLightPos0, Vector4f(p.x, p.y, p.z, 1.0f));
        WriteVector(device, slots.lightShadowBias, ComputeLocalShadowBias(header.bias, caps.doublesShadowBias, false));
    }
    else
        WriteVector(device, slots.worldSpaceLightPos0, Vector4f(header.lightPosition.x, header.lightPosition.y, header.lightPosition.z, 1.0f));

    // Has to come before the first pass, because it grows the queue and the caster entries that
    // the drawing jobs read.
    AddExtraCasterNodes(header);
    const BuildSettings* build = GetBuildSettings();
    const bool dynamicBatching = build == nullptr || build->GetEnableDynamicBatching();
    // A shadow map is one view: single-pass stereo is off while it renders.
    const int stereoMode = device.GetSinglePassStereo();
    // DrawShadowPass does not clear the keyword of mode 1 in its copy, so clearing it here is what
    // keeps it out of the draws. The multiview keyword is removed in that copy alone.
    if (stereoMode != 0)
    {
        device.SetSinglePassStereo(0);
        if (stereoMode == 1)
            passContext.keywords.Disable(kSinglePassStereoKeyword);
        else if (stereoMode == 2)
            passContext.keywords.Disable(kStereoInstancingKeyword);
    }
    // Cube faces are drawn with the winding flipped. The caller's setting is kept for restoring
    // after the last face.
    const bool userFlip = device.GetUserFlipWinding();
    if (header.lightType == kLightPoint)
        device.SetUserFlipWinding(true);
    const uint32_t flags = renderTargetFlags | kShadowMapTargetFlags;
    const ColorRGBAf white(1, 1, 1, 1);

    if (header.lightType == kLightDirectional)
    {
        RenderTexture::SetActive(map, 0, -1, 0, flags);
        // The whole atlas is cleared once, ahead of the before-map buffers, so their output is not
        // wiped and the cell of a skipped split is cleared too.
        device.Clear(7, white, 1.0f, 0);
        RunShadowEvent(header, device, kShadowEventBeforeMap, mapMask);
        BillboardCameraParamsScope billboard(device, passContext.keywords);
        const bool soft = SoftShadowsInEffect(header);
        // The split index advances with the column even when a split is skipped, which ties each
        // split to its cell. In a 2 x 2 layout, split 2 is row 1, column 0.
        for (int row = 0, s = 0; row < header.splitRows; ++row)
            for (int column = 0; column < header.splitColumns; ++column, ++s)
            {
                if (s >= header.splitCount || !header.splits[s].valid)
                    continue;
                const ShadowSplit& split = header.splits[s];
                device.SetProjectionMatrix(split.projection);
                device.SetViewMatrix(split.worldToView);
                // Needs both matrices of this split in place, so it follows the two setters.
                RefreshCameraClipPlanes(device);
                billboard.Apply(split.worldToView, split.lightView.GetPosition(), false);
                // Reads the depth term back from the device's version of the projection, so the
                // split's projection must be set by now; otherwise the bias would be scaled by the
                // previous camera.
                WriteVector(device, slots.lightShadowBias, ComputeCascadeShadowBias(header, split, device.GetDeviceProjectionMatrix().Get(2, 2), soft));
                const RectInt viewport{column * header.splitWidth, row * header.splitHeight, header.splitWidth, header.splitHeight};
                device.SetViewport(viewport);
                // A lone cascade fills the map. Leaving a one-texel border undrawn keeps casters
                // off the edge, where clamped lookups from outside the map would otherwise repeat
                // their depth. With several cascades no scissor is set.
                if (header.cascadeCount == 1)
                    device.SetScissorRect(RectInt{viewport.x + 1, viewport.y + 1, viewport.width - 2, viewport.height - 2});
                const uint32_t mask = GetShadowPassEventMask(header.lightType, s);
                RunShadowEvent(header, device, kShadowEventBeforePass, mask);
                DrawShadowPass(header, device, passContext, s, dynamicBatching);
                RunShadowEvent(header, device, kShadowEventAfterPass, mask);
                // Lifted after the after-pass buffers, so those are clipped as well, while the
                // after-map buffers are not.
                if (header.cascadeCount == 1)
                    device.DisableScissor();
            }
    }
    else if (header.lightType == kLightPoint)
    {
        for (int face = 0; face < kShadowCubeFaceCount; ++face)
        {
            RenderTexture::SetActive(map, 0, face, 0, flags);
            device.Clear(7, white, 1.0f, 0);
            // The before-map buffers run once for the cube, with face 0 bound and already cleared.
            if (face == 0)
                RunShadowEvent(header, device, kShadowEventBeforeMap, mapMask);
            // The scope lives for one face, so its billboard settings end before the next face is
            // bound.
            BillboardCameraParamsScope billboard(device, passContext.keywords);
            billboard.Apply(header.faceViews[face], header.lightPosition, true);
            device.SetProjectionMatrix(header.faceProjections[face]);
            device.SetViewMatrix(header.faceViews[face]);
            const uint32_t mask = GetShadowPassEventMask(header.lightType, face);
            RunShadowEvent(header, device, kShadowEventBeforePass, mask);
            DrawShadowPass(header, device, passContext, face, dynamicBatching);
            RunShadowEvent(header, device, kShadowEventAfterPass, mask);
        }
    }
    else
    {
        // Handles spot lights and any type that is neither directional nor point, with one pass
        // over the whole texture.
        RenderTexture::SetActive(map, 0, -1, 0, flags);
        device.Clear(7, white, 1.0f, 0);
        RunShadowEvent(header, device, kShadowEventBeforeMap, mapMask);
        device.SetProjectionMatrix(header.spotProjection);
        device.SetViewMatrix(header.spotView);
        BillboardCameraParamsScope billboard(device, passContext.keywords);
        billboard.Apply(header.spotView, header.lightPosition, false);
        // Written after the before-map buffers and ahead of the before-pass ones, which therefore
        // see the final bias.
        WriteVector(device, slots.lightShadowBias, ComputeLocalShadowBias(header.bias, caps.doublesShadowBias, header.reversedDepth));
        RunShadowEvent(header, device, kShadowEventBeforePass, 1024u);
        DrawShadowPass(header, device, passContext, 0, dynamicBatching);
        RunShadowEvent(header, device, kShadowEventAfterPass, 1024u);
    }
    // Winding and stereo state return to the caller's values before the after-map buffers run, so
    // those buffers do not see the settings used for the passes.
    device.SetUserFlipWinding(userFlip);
    if (stereoMode != 0)
    {
        device.SetSinglePassStereo(stereoMode);
        passContext.keywords.Enable(stereoMode == 1 ? kSinglePassStereoKeyword : stereoMode == 2 ? kStereoInstancingKeyword : kStereoMultiviewKeyword);
    }
    RunShadowEvent(header, device, kShadowEventAfterMap, mapMask);
    return map;
}
