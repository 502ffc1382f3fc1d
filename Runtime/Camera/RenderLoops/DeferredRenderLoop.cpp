// The deferred shading path: its materials and targets, the G-buffer pass and its render
// jobs, and the path's order of passes around the lights and reflections
// (DeferredLighting.cpp) and the LDR final pass.

#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/DeferredLightVolumes.h"
#include "Runtime/Camera/RenderLoops/DepthAndReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Builtin/BuiltinTextures.h"
#include "Runtime/Graphics/Lighting/LightmapShaderState.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/ObjectReflectionProbes.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Indexed by G-buffer number. Buffers 0 to 3 use types 10 to 13 but buffer 4 uses 16, so the type
// can't be had by adding 10 to the index.
constexpr int kGBufferBuiltinTypes[5] = {10, 11, 12, 13, 16};
constexpr int kPointFilter = 0;
constexpr uint8_t kGBufferCompareAlways = 8;
constexpr uint8_t kGBufferStencilKeep = 0;
constexpr uint8_t kGBufferStencilReplace = 2;
// A bit tested within a node's transformType, not a value to compare the whole field with.
constexpr int32_t kGBufferOddNegativeScale = 4;
constexpr int kKeywordDeferredHDR = 23;
constexpr int kKeywordDeferredStereoCubemap = 31;
// Render texture binding flags: keep the viewport, colour and depth need not be loaded.
constexpr uint32_t kBindKeepViewport = 1;
constexpr uint32_t kBindColorNotLoaded = 4;
constexpr uint32_t kBindDepthNotLoaded = 8;
// Instance ids of the two built-in materials, kept from one render to the next; 0 means none.
// Holding ids instead of pointers lets Prepare notice that a material has been destroyed and start
// again.
int32_t s_DeferredShadingMaterial = 0;
int32_t s_DeferredReflectionsMaterial = 0;

// Gives null both for no texture and for a texture of another kind, so the target lookup treats
// the two alike.
RenderTexture* AsDeferredTargetTexture(Texture* texture)
{
    return texture != nullptr && texture->Is<RenderTexture>() ? static_cast<RenderTexture*>(texture) : nullptr;
}

// The split job's callback. Without a query object it answers false for every shader, which agrees
// with the G-buffer job: that one skips every object in the same situation.
bool HasDeferredSubShader(const Shader* shader)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    return queries != nullptr && queries->GetLightingSubShader(shader, kSubShaderDeferred) >= 0;
}

// Tries three layouts in turn: the node's entry list, an array of slots when the flag in the first
// key is set, and otherwise `materials` itself as a single record, returned whatever the slot. A
// slot past the end of the array gives null, and the caller then skips the object.
const SharedMaterialData* GBufferMaterialAtSlot(const RenderNode& node, int slot)
{
    if (node.materialEntries != nullptr && slot < node.materialCount)
        return node.materialEntries[slot].data;
    if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
        return slot < node.materialCount && node.materials != nullptr ? static_cast<const RenderNodeMaterialSlot*>(node.materials)[slot].data : nullptr;
    return static_cast<const SharedMaterialData*>(node.materials);
}

// The scene's probes as the loop's snapshot holds them, for the objects' probe modes.
class SnapshotLightProbes : public LightProbeContext
{
public:
    explicit SnapshotLightProbes(const LightProbeData* data) : m_Data(data) {}
    bool HasProbes() const override { return m_Data != nullptr && !m_Data->baked.empty(); }
    bool HasTetrahedra() const override { return m_Data != nullptr && !m_Data->tetrahedra.empty(); }

private:
    // Borrowed and possibly null, in which case both queries answer false. The data must outlive
    // this object.
    const LightProbeData* m_Data;
};

// The private part of one render job: a pass context of its own and the half-open range [start,
// end) of positions in the loop's order. RenderGBuffer creates and deletes the context; the job
// only uses it.
struct GBufferJobScratch
{
    ShaderPassContext* passContext = nullptr;
    uint32_t start = 0;
    uint32_t end = 0;
};

// Walks its range of the sorted order, updates the per-node state and hands each submesh to a
// batcher, applying a shader pass again only when the draw state changes. It reads the loop but
// doesn't write to it, and its keyword and property changes go to the scratch's own context, so
// several ranges can be drawn from one loop.
void GBufferRenderJob(GfxRenderJob& job, void* userData)
{
    DeferredRenderLoop& loop = *static_cast<DeferredRenderLoop*>(userData);
    GBufferJobScratch& scratch = *static_cast<GBufferJobScratch*>(job.data);
    GfxDevice& device = *job.device;
    ShaderPassContext& passContext = *scratch.passContext;
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    const SharedCameraRenderData& shared = *loop.context->sharedRenderData;
    const RenderNodeQueue& queue = shared.mainQueue;
    const uint32_t nodeCount = queue.GetNodeCount();
    const LightmapShaderStateFunctions& lightmapState = GetLightmapShaderStateFunctions();
    if (lightmapState.setLightmapDecodeProperties != nullptr)
        lightmapState.setLightmapDecodeProperties(passContext);

    RenderNodeBatcher batcher(device, passContext, queue, loop.dynamicBatching, true, false);
    LightmapSTState lightmapST;
    LODFadeState lodFade;
    ReflectionProbeState reflectionProbes;
    ProbeVolumeState probeVolume;
    PerObjectProbeState probeSH;
    ProbeOcclusionState probeOcclusion;
    // The trackers belong to this job. What another range has set says nothing about this one, so
    // each is reset before its first Set or Apply.
    lightmapST.Reset(batcher);
    lodFade.Reset(batcher);
    reflectionProbes.Reset(batcher);
    probeVolume.Reset(batcher);
    probeSH.Reset(batcher);
    probeOcclusion.Reset(batcher);
    const SnapshotLightProbes probeContext(loop.probeData);
    PerObjectProbeSources probeSources;
    probeSources.probes = loop.probeData;
    probeSources.ambient = loop.ambientSH;
    probeSources.volumes = &shared.proxyVolumes;
    // In G-buffer shadowmask mode the objects write their shadowmask into G-buffer 4: a
    // lightmapped one from its baked mask, the others from their probes' occlusion.
    const bool shadowmaskInGBuffer = loop.shadowmask == kDeferredShadowmaskInGBuffer;
    // With screen-space reflections the objects carry none of their own: both probes stay
    // at the zero (black) blend Reset wrote.
    if (!loop.reflectionsActive)
        reflectionProbes.Apply(MakeDefaultReflectionBlendInfo(shared.reflectionProbeData.defaultBlock));

    // Everything that must match for a submesh to be drawn under the pass already applied. State
    // that is newly set inside the `!same` block has to be added here and to the comparison too,
    // or a node would be drawn with its predecessor's value.
    struct DrawState
    {
        const SharedMaterialData* material = nullptr;
        const Shader* shader = nullptr;
        int subShader = -1;
        int pass = -1;
        uint32_t reference = 0;
        uint32_t lightmapWord = 0;
        bool negative = false;
        bool lodFade = false;
        bool probeSH = false; // "LIGHTPROBE_SH" picks the pass's programs
    } previous;
    // The defaults in `previous` describe no real draw, so this flag forces the first pass of the
    // range to be applied.
    bool havePrevious = false;

    for (uint32_t i = scratch.start; i < scratch.end && i < loop.order.size(); ++i)
    {
        // The forward flags are indexed by position in the order, the objects by the value found
        // there: with order[2] == 7, position 2 tests forward[2] and draws objects[7].
        if (loop.split.forward[i] != 0 || queries == nullptr)
            continue;
        const RenderObjectData& object = loop.objects[loop.order[i]];
        if (object.nodeIndex >= nodeCount || object.shader == nullptr)
            continue;
        const RenderNode& node = queue.nodes[object.nodeIndex];
        // A stored index of zero or more is used as it is; a negative one is looked up from the
        // shader. If the lookup is negative too, the object is skipped below.
        const int subShader = object.subShaderIndex >= 0 ? object.subShaderIndex : queries->GetLightingSubShader(object.shader, kSubShaderDeferred);
        // The slot sits above the lowest bit of materialSlot, so a stored 5 means slot 2.
        const SharedMaterialData* material = GBufferMaterialAtSlot(node, object.materialSlot >> 1);
        if (subShader < 0 || material == nullptr)
            continue;
        lightmapST.Set(node);
        lodFade.Set(node.lodFade);
        if (!loop.reflectionsActive)
        {
            ReflectionProbeBlendInfo probes;
            GetObjectReflectionProbeData(shared.reflectionProbeData, shared.reflectionProbes, shared.objectReflectionProbes, node, object.nodeIndex, probes);
            reflectionProbes.Apply(probes);
        }
        // Worked out once per node because the proxy volume, the SH, the occlusion, the stencil
        // reference and the SH flag below all depend on it and have to agree.
        const int32_t probeMode = GetNodeLightingMode(&probeContext, node, true);
        if (shared.lightingSettings.hasLightProbes)
            probeVolume.Apply(shared.proxyVolumes, node.proxyVolumeIndex, probeMode);
        probeSH.Apply(node, probeMode, probeSources);
        probeOcclusion.Set(ComputeRenderNodeProbesOcclusion(node, probeMode, shadowmaskInGBuffer && node.data.lightmapIndex == kNoLightmapIndex, loop.probeData));
        // Built from the node's layer, probe mode and lightmap index, so nodes that differ in
        // these may need different stencil values and then can't share an applied pass.
        const uint32_t reference = GBufferStencilReference(loop.split.layers, node.layer, uint32_t(probeMode), node.data.lightmapIndex);
        const bool shEnabled = probeMode != 0 || ProxyVolumeReplacesProbes(node, &shared.proxyVolumes);
        const int passCount = queries->GetSubShaderPassCount(object.shader, subShader);
        // A sub-shader may hold several deferred passes, and the submesh is added once for each.
        // With two of them the pass index alternates from one Add to the next, so the state is
        // applied again every time.
        for (int p = 0; p < passCount; ++p)
        {
            ShaderPassDescription pass;
            if (!queries->GetPassDescription(object.shader, subShader, p, pass) || pass.lightMode != kLightModeDeferred ||
                queries->IsPassDisabled(*material, kLightModeDeferred))
                continue;
            DrawState current;
            current.material = material;
            current.shader = object.shader;
            current.subShader = subShader;
            current.pass = p;
            current.reference = reference;
            // Both lightmap indices packed for a single comparison: static index 3 with dynamic
            // index 1 gives 0x10003.
            current.lightmapWord = uint32_t(node.data.lightmapIndex) | (uint32_t(node.data.lightmapIndexDynamic) << 16);
            current.negative = (node.transformType & kGBufferOddNegativeScale) != 0;
            // Only whether a fade is running counts here, because that picks the keyword. The
            // amount went through lodFade.Set, so nodes at 0.3 and 0.6 compare equal in this
            // field.
            current.lodFade = node.lodFade > 0.0f;
            current.probeSH = shEnabled;
            const bool same = havePrevious && current.material == previous.material && current.shader == previous.shader &&
                              current.subShader == previous.subShader && current.pass == previous.pass && current.reference == previous.reference &&
                              current.lightmapWord == previous.lightmapWord && current.negative == previous.negative && current.lodFade == previous.lodFade &&
                              current.probeSH == previous.probeSH;
            // An instanced pass draws only nodes that ask for instancing; a node that draws
            // through its own callback needs the pass applied again without it.
            const bool leavesInstancing = batcher.IsInstancingSetUp() && (GetRenderNodeInstancingRequest(node) & kRequestInstancing) == 0;
            if (!same || leavesInstancing)
            {
                // The nodes gathered so far belong to the old state, so they must be drawn before
                // any keyword, parameter or pass below changes.
                batcher.Flush();
                previous = current;
                havePrevious = true;
                if (current.lodFade)
                    passContext.keywords.Enable(kKeywordLODFadeCrossfade);
                else
                    passContext.keywords.Disable(kKeywordLODFadeCrossfade);
                // Set before the pass is applied, from the same sign that the state comparison
                // uses; a mirrored node therefore never shares a batch state with an unmirrored
                // one.
                SetWorldTransformParamsW(device.GetBuiltinParams(), current.negative);
                if (lightmapState.setupLightmapKeywords != nullptr)
                    lightmapState.setupLightmapKeywords(node, passContext);
                if (shadowmaskInGBuffer && lightmapState.setupObjectShadowmask != nullptr)
                    lightmapState.setupObjectShadowmask(node, device, passContext);
                // Comes after the keyword changes above, since the keywords in the pass context
                // are what the pass's programs are picked by.
                batcher.ApplyShaderPass(*material, object.shader, subShader, p, false, GetRenderNodeInstancingRequest(node));
                // The state object is shared by all the jobs and only the reference differs per
                // draw. The device's own reference bits are combined with the node's.
                device.SetStencilState(loop.gbufferStencil, int(reference | device.GetStencilRefBits()));
            }
            batcher.Add(object.nodeIndex, object.subMeshIndex);
        }
    }
    // Inside the loop a flush comes only with a state change, so the nodes added under the last
    // state may still be waiting here.
    batcher.Flush();
    // The instancing keywords are switched off only after the flush, because the last batch may
    // still have needed them.
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
    device.SetObjectFlipWinding(false);
}

// Gives back the context reference that RenderGBuffer took for this job. Every job has to pass
// through here once, even one with an empty range, or the count won't balance.
void RunGBufferJob(GfxRenderJob& job, void* userData)
{
    GBufferRenderJob(job, userData);
    static_cast<DeferredRenderLoop*>(userData)->context->Release();
}

// The sort of the copied objects and their split between the G-buffer and the forward
// leftovers, run as two jobs (the split after the sort) while the main thread sets up the
// targets; without a job system both run at once on the calling thread.
struct DeferredObjectJobs
{
    DeferredRenderLoop* loop = nullptr;
    bool sortByDistance = false;
    GBufferSplitSettings settings;
    // Both stay empty when the work ran on the calling thread, which is why each wait tests
    // IsEmpty first.
    JobFence sort, split;
};

void SortDeferredObjectsJob(void* userData)
{
    DeferredObjectJobs& jobs = *static_cast<DeferredObjectJobs*>(userData);
    SortDeferredObjects(jobs.loop->objects, jobs.loop->context->nodes, jobs.sortByDistance, jobs.loop->order);
}

void PrepareGBufferObjectsJob(void* userData)
{
    DeferredObjectJobs& jobs = *static_cast<DeferredObjectJobs*>(userData);
    PrepareGBufferObjects(jobs.loop->objects, jobs.loop->order, jobs.loop->context->nodes, jobs.settings, jobs.loop->split);
}

// The jobs get the address of this struct, so it must stay in place until both fences have been
// waited for. It lives on the stack of DoDeferredRenderLoop, which reaches the split's wait inside
// RenderGBuffer and the sort's right after it.
void ScheduleDeferredObjectJobs(DeferredObjectJobs& jobs)
{
    if (!JobSystemExists())
    {
        SortDeferredObjectsJob(&jobs);
        PrepareGBufferObjectsJob(&jobs);
        return;
    }
    ScheduleJob(jobs.sort, &SortDeferredObjectsJob, &jobs);
    ScheduleJobDepends(jobs.split, &PrepareGBufferObjectsJob, &jobs, jobs.sort);
}

// `split` is the split job's fence: the G-buffer jobs read the order and the forward
// flags, so they start after it.
void RenderGBuffer(DeferredRenderLoop& loop, ShaderPassContext& passContext, JobFence& split)
{
    Camera& camera = *loop.context->camera;
    GfxDevice& device = GetGfxDevice();
    device.SetObjectFlipWinding(false);
    GfxStencilState stencil;
    // Pixels that pass the depth test take the draw's reference in the bits under the write mask,
    // and pixels that fail keep theirs. A hidden surface therefore can't replace the reference of
    // the visible one in front of it.
    stencil.stencilEnable = true;
    stencil.readMask = 0xFF;
    stencil.writeMask = uint8_t(kGBufferStencilWriteMask);
    stencil.stencilFuncFront = stencil.stencilFuncBack = kGBufferCompareAlways;
    stencil.stencilPassOpFront = stencil.stencilPassOpBack = kGBufferStencilReplace;
    stencil.stencilFailOpFront = stencil.stencilFailOpBack = kGBufferStencilKeep;
    stencil.stencilZFailOpFront = stencil.stencilZFailOpBack = kGBufferStencilKeep;
    loop.gbufferStencil = device.CreateStencilState(stencil);

    // Depends on the HDR flag and the shadowmask mode, so both must be settled in the loop before
    // this function is called.
    const GBufferLayout layout = ChooseGBufferLayout(loop.hdr, loop.shadowmask);
    const uint32_t dynamicFlag = camera.GetUsesDynamicResolution() ? uint32_t(kTempBufferDynamicScale) : 0u;
    // The cleared set is the temporaries 0..3 (0..2 in HDR); the objects draw into those,
    // the camera target standing for G-buffer 3 in HDR, and G-buffer 4 when made.
    RenderSurfaceBase* colors[5] = {};
    int mrtCount = 0;
    for (int i = 0; i < 4; ++i)
    {
        // A negative format means the layout doesn't use that buffer. Its entry in loop.gbuffers
        // stays null, and later code tests for that.
        if (layout.formats[i] < 0 || (i == 3 && layout.cameraTargetIsGBuffer3))
            continue;
        RenderTexture* texture = loop.GetTemporary(kGBufferBuiltinTypes[i], RenderTextureFormat(layout.formats[i]), layout.linear[i] ? 1 : 0, dynamicFlag);
        if (texture == nullptr)
            continue;
        texture->SetName("Deferred GBuffer");
        texture->SetFilterMode(kPointFilter);
        texture->CreateIfNeeded();
        loop.gbuffers[i] = texture;
        colors[mrtCount++] = texture->GetColorSurface();
    }
    // mrtCount covers the buffers cleared to zero together, targetCount everything the objects
    // write. In HDR with a shadowmask buffer they end up as 3 and 5; in LDR without one both are
    // 4.
    int targetCount = mrtCount;
    if (layout.cameraTargetIsGBuffer3)
        colors[targetCount++] = loop.target.color;
    // Kept out of the colour list for now because it is cleared to one and the others to zero; it
    // is appended once it has had its own clear.
    if (layout.formats[4] >= 0)
        if (RenderTexture* texture = loop.GetTemporary(kGBufferBuiltinTypes[4], RenderTextureFormat(layout.formats[4]), layout.linear[4] ? 1 : 0, dynamicFlag))
        {
            texture->SetName("Deferred GBuffer");
            texture->SetFilterMode(kPointFilter);
            texture->CreateIfNeeded();
            loop.gbuffers[4] = texture;
        }
    // Depends on buffer 4 alone. In HDR the count is still at least 4 although entry 3 holds no
    // temporary, so code that walks the buffers by this count must test for null.
    loop.gbufferCount = loop.gbuffers[4] != nullptr ? 5 : 4;

    const bool keepsContents = camera.GetClearFlags() == kCameraClearNothing;
    // A camera that clears nothing still needs the depth and stencil already there, so its flags
    // come to 1 + 4 = 5 and the depth is loaded. For the others they are 1 + 4 + 8 = 13. The clear
    // flags follow the same split: colour only, or everything.
    const uint32_t bindFlags = keepsContents ? kBindKeepViewport | kBindColorNotLoaded : kBindKeepViewport | kBindColorNotLoaded | kBindDepthNotLoaded;
    const uint32_t clearFlags = keepsContents ? kGfxClearColor : kGfxClearAll;
    if (loop.hdr)
    {
        // The camera's target stands for G-buffer 3 here and is cleared through the camera, not to
        // zero. It is bound alone so that the zero clear of the other buffers doesn't reach it.
        BindDeferredTargets(1, &loop.target.color, loop.depth, loop.target.texture, bindFlags);
        camera.Clear(true);
    }
    if (loop.gbuffers[4] != nullptr)
    {
        RenderSurfaceBase* shadowmask = loop.gbuffers[4]->GetColorSurface();
        // Bound alone because one clear call uses one colour for all bound targets. Ones are the
        // starting value wherever no object writes its shadowmask.
        BindDeferredTargets(1, &shadowmask, loop.depth, loop.gbuffers[4], bindFlags);
        device.Clear(clearFlags, ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        colors[targetCount++] = shadowmask;
    }
    // In side-by-side stereo each buffer is bound and cleared by itself, and the joint clear
    // further down is skipped.
    if (device.GetSinglePassStereo() == kSinglePassStereoSideBySide)
        for (int i = 0; i < mrtCount; ++i)
        {
            BindDeferredTargets(1, &colors[i], loop.depth, loop.gbuffers[0], bindFlags);
            device.Clear(clearFlags, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
        }
    // Needed in side-by-side stereo as well, since the loop above leaves only its last buffer
    // bound.
    BindDeferredTargets(mrtCount, colors, loop.depth, loop.gbuffers[0], bindFlags);
    if (device.GetSinglePassStereo() != kSinglePassStereoSideBySide)
        device.Clear(clearFlags, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    // What was just cleared (the HDR camera target's background, G-buffer 4, the depth and
    // stencil) is kept: only the viewport flag goes with this binding.
    if (targetCount != mrtCount)
        BindDeferredTargets(targetCount, colors, loop.depth, loop.gbuffers[0], kBindKeepViewport);

    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    camera.InvokeRenderEvent(4, passContext);
    // The jobs look up per-object probes only when the reflections pass is off, so only then does
    // this data have to be ready before they start.
    if (!loop.reflectionsActive)
        loop.context->sharedRenderData->objectReflectionProbes.Sync();

    // Ranges of max(minimum per job, n / jobs + 1) positions of the order; at least one.
    // The order is the sort job's still: its length is the objects'.
    const uint32_t n = uint32_t(loop.objects.size());
    const uint32_t jobs = uint32_t(std::max(device.GetParallelRenderJobCount(), 1));
    // With 100 objects, 4 jobs and a minimum of 10 the size is max(10, 26) = 26, giving 0-26,
    // 26-52, 52-78 and 78-100. With a minimum of 40 it is 40, and three ranges are enough.
    const uint32_t size = std::max(uint32_t(std::max(device.GetMinRenderNodesPerJob(), 1)), n / jobs + 1);
    dynamic_array<GBufferJobScratch> scratches(kMemTempJobAlloc);
    // With no objects the second condition still lets one empty range through, and the break below
    // ends the loop after it. The one job then runs without drawing.
    for (uint32_t start = 0; start < n || scratches.empty(); start += size)
    {
        GBufferJobScratch scratch;
        scratch.start = start;
        scratch.end = std::min(n, start + size);
        scratch.passContext = NuvroNew<ShaderPassContext>(kMemTempJobAlloc);
        // Copied after render event 4, so properties and keywords that the event's hooks set in
        // the main context reach every job.
        scratch.passContext->CopyFrom(passContext);
        scratches.push_back(scratch);
        if (n == 0)
            break;
    }
    // Placed as late as possible: the targets, clears and scratches above need only the object
    // count, so they overlap with the sort and the split. From here on the order, the forward
    // flags and the leftovers can be read.
    if (!split.IsEmpty())
        SyncFences(&split, 1);
    dynamic_array<GfxRenderJob> renderJobs(kMemTempJobAlloc);
    // The addresses are taken only now that the array has its final length; a later push_back
    // could move the scratches and leave the jobs with stale pointers.
    for (GBufferJobScratch& scratch : scratches)
    {
        // One reference for each job, given back by RunGBufferJob when that job ends.
        loop.context->AddRef();
        GfxRenderJob job;
        job.data = &scratch;
        renderJobs.push_back(job);
    }
    device.RunRenderJobs(int(renderJobs.size()), &RunGBufferJob, renderJobs.data(), &loop, 0);
    camera.InvokeRenderEvent(5, passContext);
    for (GBufferJobScratch& scratch : scratches)
        NuvroDelete(scratch.passContext, kMemTempJobAlloc);
}

// In LDR the light gathers in a G-buffer, and this draws it into the camera's target as a
// full-screen quad with pass 1 of the shading material. Wireframe and the three device matrices
// are changed on the way and put back at the end, so an early return added in between would have
// to restore them as well.
void DeferredFinalPass(DeferredRenderLoop& loop, RenderTexture* lightBuffer, ShaderPassContext& passContext)
{
    Camera& camera = *loop.context->camera;
    GfxDevice& device = GetGfxDevice();
    device.SetObjectFlipWinding(false);
    BindDeferredTargets(1, &loop.target.color, loop.depth, loop.target.texture, 0);
    // The quad would come out as lines in wireframe mode. The saved setting returns only after
    // event 9, so hooks on both events also draw filled.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    passContext.properties.SetFloat(GetPropertyNameID("_StencilNonBackground"), float(kGBufferStencilPixel));
    camera.Clear(true);
    const TexturePropertyName lightBufferName(GetPropertyNameID("_LightBuffer"));
    if (lightBuffer != nullptr)
    {
        const TextureShaderSource source(*lightBuffer);
        passContext.properties.SetTextureWithScaleOffset(lightBufferName, &source, Vector2f(1, 1), Vector2f(0, 0));
    }
    else if (Texture2D* white = GetBuiltinWhiteTexture())
    {
        const TextureShaderSource source(*white);
        passContext.properties.SetTexture(lightBufferName, &source);
    }
    camera.InvokeRenderEvent(8, passContext);
    // Saved after event 8, so what is put back below is the state its hooks left behind.
    const Matrix4x4f savedWorld = device.GetWorldMatrix(), savedView = device.GetViewMatrix(), savedProjection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    // A unit-wide projection makes the 0..1 rectangle cover the viewport. Its depth range, from -1
    // to the camera's far distance, contains the quad's depth just past the near distance.
    ortho.SetOrtho(0, 1, 0, 1, -1, camera.GetFar());
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    device.SetWorldMatrix(Matrix4x4f(Matrix4x4f::IdentityTag()));
    const uint32_t channels = loop.shading.Apply(1, passContext);
    // If the pass can't be applied only the quad is left out; the matrices and wireframe are still
    // restored and event 9 still runs.
    if (channels != kPassNotApplied)
        DrawLightQuad(device, camera, channels, Rectf(0, 0, 1, 1), camera.GetNear() * 1.001f);
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    camera.InvokeRenderEvent(9, passContext);
    device.SetWireframe(wireframe);
}
} // namespace

// Fills this object from the built-in material of the given kind, or leaves it released and
// returns false. `cached` carries the material's instance id between renders and is one of the two
// statics at the top; its value is read again after the settings have been asked.
bool DeferredMaterial::Prepare(int builtinKind, int minimumPasses, int32_t& cached)
{
    Release();
    GraphicsSettings* settings = GetGraphicsSettings();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (settings == nullptr || queries == nullptr)
        return false;
    // The id outlives the material it names. If that has been destroyed, going back to 0 asks the
    // settings for a new one.
    if (cached != 0 && Object::IDToPointer(cached) == nullptr)
        cached = 0;
    settings->PrepareBuiltinShaderMaterial(settings->GetBuiltinShaderSettings(builtinKind), cached, minimumPasses);
    // A material made for an earlier shader is kept by the settings even when the shader
    // now set has too few passes: the count is checked again here.
    if (!Take(cached != 0 ? Object::IDToPointer(cached) : nullptr) || passCount < minimumPasses)
    {
        // Take may have succeeded and only the pass count fallen short, so the record it acquired
        // is let go before reporting failure.
        Release();
        return false;
    }
    return true;
}

// Replaces whatever was held with the given material's record, shader, active sub-shader and pass
// count. With no record it returns false and stays empty. With a record but no shader it also
// returns false, yet keeps the record and has a pass count of 0, so Apply refuses every pass and
// the caller still has to call Release.
bool DeferredMaterial::Take(Object* material)
{
    Release();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    Material* handle = material != nullptr && queries != nullptr ? queries->AsMaterial(material) : nullptr;
    data = handle != nullptr ? queries->AcquireMaterialData(*handle) : nullptr;
    if (data == nullptr)
        return false;
    object = material;
    shader = queries->GetShader(*data);
    subShader = shader != nullptr ? queries->GetActiveSubShader(shader) : -1;
    passCount = shader != nullptr ? queries->GetSubShaderPassCount(shader, subShader) : 0;
    return shader != nullptr;
}

// The record is released before the members are reset, as the reset drops the only pointer to it.
// Take and Prepare both begin with this call, so an object can be filled again without releasing
// it first.
void DeferredMaterial::Release()
{
    ReleaseSharedMaterialData(data);
    *this = DeferredMaterial();
}

// Passes count from 0: with a pass count of 1, pass 0 is applied and pass 1 returns
// kPassNotApplied. Callers test for that value and skip their draw. On success the result is the
// vertex channels to draw with.
uint32_t DeferredMaterial::Apply(int pass, ShaderPassContext& passContext) const
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (data == nullptr || queries == nullptr || pass >= passCount)
        return kPassNotApplied;
    return queries->ApplyMaterialPass(*data, shader, subShader, pass, passContext, nullptr);
}

// Writes the value twice: into the material, if one is held, and into the pass context's
// properties in every case. The material write can move its data to another record, so the held
// one is refreshed at once.
void DeferredMaterial::SetFloat(int32_t name, float value, ShaderPassContext& passContext)
{
    if (object != nullptr && object->Is<Material>())
    {
        static_cast<Material*>(object)->SetFloat(name, value);
        RefreshData();
    }
    passContext.properties.SetFloat(name, value);
}

// The material takes the texture by instance id and the pass context by device texture id. An
// instance id of 0 leaves the material alone, and only the context is given the texture.
void DeferredMaterial::SetTexture(int32_t name, int32_t textureInstanceID, uint32_t textureID, int dimension, ShaderPassContext& passContext)
{
    if (object != nullptr && object->Is<Material>() && textureInstanceID != 0)
    {
        static_cast<Material*>(object)->SetTexture(name, textureInstanceID);
        RefreshData();
    }
    passContext.properties.SetTextureWithID(name, textureID, dimension, 0);
}

void DeferredMaterial::RefreshData()
{
    // A material whose record was shared writes into a copy of its own: the record held
    // here is taken again, with its render state brought up to date.
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    Material* handle = queries != nullptr ? queries->AsMaterial(object) : nullptr;
    // Acquired before the old record is released: if both are the same record, its count never
    // drops to zero in between. If nothing is acquired, the old record stays in use.
    SharedMaterialData* fresh = handle != nullptr ? queries->AcquireMaterialData(*handle) : nullptr;
    if (fresh == nullptr)
        return;
    ReleaseSharedMaterialData(data);
    // Only the record changes; the shader, sub-shader and pass count from Take remain. That suits
    // property writes, which don't replace the shader.
    data = fresh;
}

// Picks the surfaces in order of preference: buffers set from script, then the camera's current
// render texture, then the back buffer. The texture member is null when the colour isn't a render
// texture's.
DeferredTargetSurfaces GetDeferredTargetSurfaces(Camera& camera)
{
    DeferredTargetSurfaces surfaces;
    surfaces.texture = AsDeferredTargetTexture(camera.GetCurrentTargetTexture());
    GfxDevice& device = GetGfxDevice();
    if (camera.GetTargetBuffersFromScript())
    {
        // The script's depth serves every pass; the colour goes to the camera's current
        // target (the stack's intermediate, copied to the script's colour at the end) or,
        // without one, straight to the script's colour.
        surfaces.depth = camera.GetTargetDepthBuffer().object;
        if (surfaces.texture != nullptr)
        {
            surfaces.texture->CreateIfNeeded();
            surfaces.color = surfaces.texture->GetColorSurface();
        }
        else
            surfaces.color = camera.GetTargetColorBuffer().object;
    }
    else if (surfaces.texture != nullptr)
    {
        surfaces.texture->CreateIfNeeded();
        surfaces.color = surfaces.texture->GetColorSurface();
        surfaces.depth = surfaces.texture->GetDepthSurface();
    }
    else
    {
        surfaces.color = device.GetBackBufferColorSurface().object;
        surfaces.depth = device.GetBackBufferDepthSurface().object;
    }
    // Catches a source that had no colour surface to give. Depth has no such fallback, so it can
    // come back null.
    if (surfaces.color == nullptr)
        surfaces.color = device.GetBackBufferColorSurface().object;
    return surfaces;
}

void BindDeferredTargets(int colorCount, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth, RenderTexture* texture, uint32_t flags)
{
    // Instanced and multiview stereo draw both eyes into the slices of one target.
    GfxDevice& device = GetGfxDevice();
    const int singlePass = device.GetSinglePassStereo();
    // -1 binds all slices of the target at once, 0 just the first.
    const int slice = singlePass == kSinglePassStereoInstancing || singlePass == kSinglePassStereoMultiview ? -1 : 0;
    // Read before the switch, because setting the active target can change it; the comparison
    // below needs the old value.
    const bool wasInverted = device.GetInvertProjectionMatrix();
    RenderTexture::SetActiveSetup(colorCount, colors, depth, texture, 0, -1, slice, flags);
    // A target with the other projection flip state: the device projection is derived anew
    // from the current projection under the new state. Where clip depth runs -1..1 setting a
    // projection never flips it, but the flip switch negates the current one, so without this
    // the passes after a switch between a pooled buffer and the camera's own target would
    // draw mirrored with their culling reversed (the far faces, failing their depth test).
    if (device.GetInvertProjectionMatrix() != wasInverted)
        device.SetProjectionMatrix(device.GetProjectionMatrix());
}

// Binds one source under both names, so shaders that read either see the same depth. When there is
// no texture and the target's depth is missing, belongs to the back buffer or can't be sampled on
// this device, both properties stay as they were.
void BindDeferredDepthTexture(Texture* depthTexture, const RenderSurfaceBase* targetDepth, ShaderPassContext& passContext)
{
    const TexturePropertyName names[2] = {TexturePropertyName(GetPropertyNameID("_CameraDepthTexture")),
                                          TexturePropertyName(GetPropertyNameID("_LastCameraDepthTexture"))};
    if (depthTexture != nullptr)
    {
        const TextureShaderSource source(*depthTexture);
        for (const TexturePropertyName& name : names)
            passContext.properties.SetTexture(name, &source);
    }
    else if (GetGraphicsCaps().hasDepthTextures && targetDepth != nullptr && !targetDepth->backBuffer)
    {
        // No copy was made: the combine, the reflections and the lights read the target's
        // own depth.
        const DepthSurfaceShaderSource source(*targetDepth);
        for (const TexturePropertyName& name : names)
            passContext.properties.SetTexture(name, &source);
    }
}

// Asks the camera stack's state first and falls back to the shared pool. Only pool textures are
// noted in `pooled`, because only those are handed back by ReleaseTemporaries. Null is possible
// either way, so callers must test for it.
RenderTexture* DeferredRenderLoop::GetTemporary(int builtinType, RenderTextureFormat format, int readWrite, uint32_t requestFlags, int width, int height,
                                                DepthBufferFormat depthFormat)
{
    RenderManager* manager = GetRenderManager();
    if (CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr)
        return stack->GetTemporaryBuiltinRenderTexture(builtinType, width, height, depthFormat, format, readWrite, requestFlags, 1);
    RenderBufferManager* pool = GetRenderBufferManager();
    RenderTexture* texture = pool != nullptr ? pool->GetTempBuffer(width, height, depthFormat, format, readWrite, requestFlags, 1) : nullptr;
    if (texture != nullptr)
        pooled.push_back(texture);
    return texture;
}

// Must run before the loop's last Release, which doesn't return the pooled textures itself. The
// list is emptied afterwards, so a second call hands nothing back twice.
void DeferredRenderLoop::ReleaseTemporaries()
{
    if (RenderBufferManager* pool = GetRenderBufferManager())
        for (RenderTexture* texture : pooled)
            pool->ReleaseTempBuffer(texture);
    pooled.clear();
}

void DeferredRenderLoop::Release()
{
    // fetch_sub returns the count before the subtraction, so 1 means this caller held the last
    // reference; with 2 held, the first caller leaves here and the second goes on to delete.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    shading.Release();
    reflections.Release();
    // Copied out first because the label is a member of the object about to be destroyed.
    const MemLabelId memoryLabel = label;
    NuvroDelete(this, memoryLabel);
}

// Drops only the remembered ids and doesn't destroy the materials. The next Prepare then starts
// from 0 and asks the settings again.
void ForgetDeferredMaterials()
{
    s_DeferredShadingMaterial = 0;
    s_DeferredReflectionsMaterial = 0;
}

// Runs the whole path in a fixed order: sort and split jobs, G-buffer, depth of the leftovers,
// depth copy, reflections, lights, final pass. Objects that the G-buffer can't take come back in
// `leftovers` for the caller to draw forward.
void DoDeferredRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, dynamic_array<RenderObjectData>& leftovers)
{
    // Cleared before any early return, so a caller never sees entries from a previous render.
    leftovers.clear();
    if (context.camera == nullptr || context.sharedRenderData == nullptr || (context.nodes == nullptr && !objects.empty()))
        return;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& passContext = GetCameraPassContext();
    // The loop switches keywords on and off in the shared camera context; the whole set is put
    // back at the end.
    const ShaderKeywordSet savedKeywords = passContext.keywords;

    DeferredRenderLoop* loop = NuvroNew<DeferredRenderLoop>(kMemTempJobAlloc);
    if (!loop->shading.Prepare(kBuiltinShaderDeferredShading, kDeferredShadingMinimumPasses, s_DeferredShadingMaterial))
    {
        loop->Release();
        return;
    }
    loop->context = &context;
    const BuildSettings* build = GetBuildSettings();
    loop->dynamicBatching = build == nullptr || build->GetEnableDynamicBatching();
    // The jobs work on this copy, so the caller's array isn't touched.
    loop->objects.assign(objects.begin(), objects.end());

    const int sortMode = camera.GetOpaqueSortMode();
    DeferredObjectJobs objectJobs;
    objectJobs.loop = loop;
    // Mode 1 always sorts by distance. Mode 0 leaves it to the hardware and sorts only where the
    // GPU has no hidden surface removal of its own. Any other mode doesn't sort by distance.
    objectJobs.sortByDistance = sortMode == 1 || (sortMode == 0 && !GetGraphicsCaps().hasHiddenSurfaceRemovalGPU);

    const SharedCameraRenderData& shared = *context.sharedRenderData;
    const ActiveLights& lights = shared.lights;
    loop->shadowmask = ChooseDeferredShadowmaskMode(lights.directionalMixedMode2 != 0 || lights.spotPointMixedMode2 != 0, GetGraphicsCaps().maxMRTs);
    // Looks at entry 0 as the main light; the emptiness test has to come before that access.
    loop->mainLightSubtractive = lights.hasMainLight != 0 && !lights.lights.empty() && lights.lights[0].runtimeBakeState == kLightMixedSubtractive;
    dynamic_array<uint32_t> cullingMasks(kMemTempJobAlloc);
    for (const ActiveLight& light : lights.lights)
        cullingMasks.push_back(light.cullingMask);

    // The probes the objects' probe modes and SH come from, taken once for the split and
    // every job.
    const SceneLightingFunctions& lighting = GetSceneLightingFunctions();
    if (lighting.getLightProbeData != nullptr && shared.lightingSettings.hasLightProbes)
        loop->probeData = lighting.getLightProbeData();
    // A stack object whose address goes to the split job. That holds because RenderGBuffer waits
    // for the split before this function can return.
    const SnapshotLightProbes probeContext(loop->probeData);

    GBufferSplitSettings& split = objectJobs.settings;
    split.hasDeferredSubShader = &HasDeferredSubShader;
    split.probes = &probeContext;
    split.mainLightSubtractive = loop->mainLightSubtractive;
    split.shadowmask = loop->shadowmask;
    // One mask per active light, in the lights' order, so the split can tell which layers some
    // light leaves out.
    split.excludedLayers = LayersExcludedByLights(cullingMasks.data(), cullingMasks.size());
    split.shadowDistance = context.shadowDistance;
    // The camera looks along its negative z axis, so the third axis is negated to make depth grow
    // away from the viewer.
    split.viewDepthAxis = -camera.GetCameraToWorldMatrix().GetAxis(2);
    // The leftovers and the receiver bounds are the split job's until the G-buffer pass
    // has waited for it.
    loop->split.leftovers = &leftovers;
    ScheduleDeferredObjectJobs(objectJobs);

    // The shadow fade during the G-buffer pass keeps realtime shadows whole; the lights get
    // the camera's fade.
    const CullResults* results = context.cullResults;
    const ShadowCullData* cullData = results != nullptr ? results->shadowCullData : nullptr;
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    // Without shadow cull data the fade keeps the values the loop was created with, and the
    // constants below are set from those.
    if (cullData != nullptr)
    {
        Vector4f center;
        float distance = 0.0f, range = 0.0f;
        GetShadowFadeCenterAndRange(*cullData, center, distance, range);
        builtins.SetVector(slots.shadowFadeCenterAndType, center);
        CalculateShadowFadeParameters(cullData->cameraFar, loop->fade, 1.0f, distance, range);
    }
    builtins.SetVector(slots.lightmapFade, Vector4f(loop->fade.x, loop->fade.y, 1.0f, 1.0f));
    if (void (*setupAmbient)(GfxDevice&) = lighting.setupAmbient)
        setupAmbient(device);
    // The scene's own ambient probe comes first, then the one the lighting functions supply. With
    // neither, ambientSH stays as the loop was created.
    const SphericalHarmonicsL2* ambient = shared.lightingSettings.hasAmbientProbe ? &shared.lightingSettings.ambientProbe
                                          : lighting.getAmbientProbe != nullptr                ? lighting.getAmbientProbe()
                                                                                               : nullptr;
    if (ambient != nullptr)
        ambient->GetShaderConstants(loop->ambientSH);

    loop->target = GetDeferredTargetSurfaces(camera);
    loop->depth = loop->target.depth;
    // Settled before the G-buffer pass, since the objects draw their own reflections only when
    // this is off. It takes both a usable material and a mode other than 0 in the graphics
    // settings.
    loop->reflectionsActive = loop->reflections.Prepare(kBuiltinShaderDeferredReflections, kDeferredReflectionsMinimumPasses, s_DeferredReflectionsMaterial);
    if (GraphicsSettings* settings = GetGraphicsSettings())
        loop->reflectionsActive = loop->reflectionsActive && settings->GetBuiltinShaderSettings(kBuiltinShaderDeferredReflections).m_Mode != 0;
    // Stays off through the G-buffer, reflections and lights, which manage the stencil themselves,
    // and is switched on again before the final pass.
    passContext.stencilEnabled = 0;
    loop->hdr = camera.GetHDRActive();
    // The shaders write light linearly into an HDR buffer, encoded into an LDR one.
    if (loop->hdr)
        passContext.keywords.Enable(kKeywordDeferredHDR);
    else
        passContext.keywords.Disable(kKeywordDeferredHDR);

    RenderGBuffer(*loop, passContext, objectJobs.split);
    // The split ran after the sort, so the sort has finished by now; this settles its fence before
    // objectJobs leaves the stack.
    if (!objectJobs.sort.IsEmpty())
        SyncFences(&objectJobs.sort, 1);
    // Touches the bounds the split job wrote, so it has to come after the wait inside
    // RenderGBuffer.
    InflateReceiverBounds(loop->split);
    RenderDeferredLeftoversDepth(*loop, leftovers);

    // Devices that cannot sample the depth they render with copy it for the lights.
    RenderTexture* copiedDepth = nullptr;
    CreateDeferredDepthTexture(device, 2, copiedDepth);
    // The copy is the depth texture of the rest of the render: the objects handed back and
    // the transparent ones draw into it whole.
    context.deferredDepthTexture = copiedDepth;
    context.deferredDepthTextureWasCopied = copiedDepth != nullptr;
    // Without a copy the camera's own depth texture is used, and if that is null as well, the call
    // below falls back to the target's depth surface.
    Texture* depthTexture = copiedDepth != nullptr ? static_cast<Texture*>(copiedDepth) : camera.GetDepthTexture();
    BindDeferredDepthTexture(depthTexture, loop->depth, passContext);
    static const char* const kGBufferNames[5] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1", "_CameraGBufferTexture2", "_CameraGBufferTexture3",
                                                 "_CameraGBufferTexture4"};
    // Entries that were never made are skipped. In HDR that includes number 3, whose place the
    // camera target takes.
    for (int i = 0; i < 5; ++i)
        if (loop->gbuffers[i] != nullptr)
        {
            const TextureShaderSource source(*loop->gbuffers[i]);
            passContext.properties.SetTexture(TexturePropertyName(GetPropertyNameID(kGBufferNames[i])), &source);
        }

    // The light buffer: the camera target in HDR, G-buffer 3 in LDR.
    RenderTexture* lightTexture = loop->hdr ? loop->target.texture : loop->gbuffers[3];
    // Null only when the surface is missing, for instance when the temporary for G-buffer 3
    // couldn't be had in LDR. Reflections and lights are then both skipped, and the final pass
    // still runs.
    RenderSurfaceBase* lightTarget = loop->hdr ? loop->target.color : (loop->gbuffers[3] != nullptr ? loop->gbuffers[3]->GetColorSurface() : nullptr);
    if (lightTarget != nullptr)
    {
        if (loop->reflectionsActive)
            RenderDeferredReflections(*loop, lightTarget, lightTexture);
        // Replaces the (x, y, 1, 1) used during the G-buffer pass with the full fade, before the
        // first light is drawn.
        builtins.SetVector(slots.lightmapFade, loop->fade);
        RenderDeferredLighting(*loop, lightTarget, lightTexture);
    }

    passContext.stencilEnabled = 1;
    // Remembered and switched off so that the final pass and its events run without it, then
    // switched on again if it was on before.
    const bool cubemapStereo = passContext.keywords.IsEnabled(kKeywordDeferredStereoCubemap);
    passContext.keywords.Disable(kKeywordDeferredStereoCubemap);
    if (loop->hdr)
    {
        // HDR light is already in the camera target, so there is nothing to copy, but hooks on
        // events 8 and 9 still get their calls in the same order as in LDR.
        camera.InvokeRenderEvent(8, passContext);
        camera.InvokeRenderEvent(9, passContext);
    }
    else
        DeferredFinalPass(*loop, loop->gbuffers[3], passContext);
    if (cubemapStereo)
        passContext.keywords.Enable(kKeywordDeferredStereoCubemap);
    // Done while the G-buffers are still held, as ReleaseTemporaries below gives the pooled ones
    // back.
    if ((camera.GetDepthTextureMode() & kDepthTextureDepthNormals) != 0)
        context.deferredDepthNormalsTexture = CombineDepthNormals();

    // The passes above may have left other targets bound. Flags of 0 load both colour and depth,
    // so what follows draws on top of the finished image.
    BindDeferredTargets(1, &loop->target.color, loop->depth, loop->target.texture, 0);
    if (camera.GetClearStencilAfterLighting())
        device.Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    // The view matrix, winding and transform sign go back to plain values here, so later passes
    // don't inherit those of the last light or object.
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    device.SetObjectFlipWinding(false);
    SetWorldTransformParamsW(device.GetBuiltinParams(), false);

    // Comes after the last pass that reads these textures and before the loop is released, because
    // the list of them lives in the loop.
    loop->ReleaseTemporaries();
    passContext.keywords = savedKeywords;
    // The devices here run every job inline: the loop's last users are done.
    loop->Release();
}
