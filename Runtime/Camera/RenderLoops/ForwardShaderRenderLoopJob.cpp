// The draw job of the forward loop: per entry, the object's per-draw state brought up to
// date, the pass set up again only when something that matters changed, and the node
// handed to the batcher; ForwardAdd entries are drawn once per additional light. Callback
// nodes of the queue run at their render-queue positions.

#include <cstddef>
#include <cstring>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ForwardLightBlock.h"
#include "Runtime/Camera/LightSetup.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeCallbacks.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Lighting/LightmapShaderState.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/FetchLines.h"

namespace
{
// The low 15 bits of a draw's flag word hold the subshader index and the next three bits hold one
// condition each, so a single comparison covers all four. Subshader 2 with an odd negative scale
// gives 0x8002, and with a LOD fade as well 0x18002. A new condition bit must stay clear of the
// mask.
constexpr uint32_t kDrawFlagSubShaderMask = 0x7FFFu;
constexpr uint32_t kDrawFlagNegativeScale = 1u << 15;
constexpr uint32_t kDrawFlagLODFade = 1u << 16;
constexpr uint32_t kDrawFlagReceivesShadows = 1u << 17;
// Tested against the renderer's flags in the node's data, not against a draw's flag word, so its
// overlap with the subshader mask does no harm.
constexpr uint32_t kRendererReceivesShadows = 1u << 8;
constexpr int32_t kTransformOddNegativeScale = 4;

// What a pass set-up depends on. The job fills one per entry and compares it with the one of the
// last set-up; a value that affects the set-up but is missing here would let two objects share a
// batch they must not share.
struct ForwardDrawState
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const void* pass = nullptr;
    uint32_t flags = 0;
    uint32_t lightmapWord = 0;
    const ForwardLightBlock* lightBlock = nullptr;
};

// Non-zero when two consecutive draws need a new pass set-up.
int CompareLightBlocks(const ForwardDrawState& previous, const ForwardDrawState& current)
{
    // The caller only tests for non-zero, so the codes merely tell which step differed. The cheap
    // comparisons come first and the light blocks, which have to be read from memory, last.
    if (previous.material != current.material || previous.pass != current.pass || previous.shader != current.shader)
        return 1;
    if (previous.flags != current.flags)
        return 2;
    if (previous.lightmapWord != current.lightmapWord)
        return 3;
    // A missing block on either side counts as a difference, which also keeps the dereferences
    // behind it valid.
    if (previous.lightBlock == nullptr || current.lightBlock == nullptr || !LightBlocksEqual(*previous.lightBlock, *current.lightBlock))
        return 4;
    return 0;
}

// A node keeps its materials in one of three ways, tried in turn: an array of entries, an array of
// slots announced by a bit in the first key, or a single pointer used for whatever slot is asked
// for. The result may be null, and the job then skips the entry.
const SharedMaterialData* MaterialAtSlot(const RenderNode& node, int slot)
{
    if (node.materialEntries != nullptr && slot < node.materialCount)
        return node.materialEntries[slot].data;
    if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
        return slot < node.materialCount && node.materials != nullptr ? static_cast<const RenderNodeMaterialSlot*>(node.materials)[slot].data : nullptr;
    return static_cast<const SharedMaterialData*>(node.materials);
}

// Walks the queue's nodes forward from a start index and never steps back, so a callback node runs
// at most once per cursor. Both loops stop at the first node that fails their test, which relies
// on the nodes from the start index on being in ascending queue order.
class CallbackCursor
{
public:
    CallbackCursor(const RenderNodeQueue& queue, uint32_t start, ShaderPassContext& passContext)
        : m_Queue(queue), m_Cursor(start), m_End(queue.GetNodeCount()), m_PassContext(passContext)
    {
    }
    void SkipBelow(int32_t queueValue)
    {
        while (m_Cursor < m_End && GetRenderNodeCallbackQueue(m_Queue.nodes[m_Cursor]) < queueValue)
            ++m_Cursor;
    }
    // Runs the callback nodes whose queue is at most `last` (below `last` when `strict`).
    template<class BeforeEach>
    void RunUpTo(int32_t last, bool strict, BeforeEach&& beforeEach)
    {
        while (m_Cursor < m_End)
        {
            const int32_t queueValue = GetRenderNodeCallbackQueue(m_Queue.nodes[m_Cursor]);
            // With `last` 2501, a strict run still takes a callback at 2500 and leaves one at
            // 2501; a run that is not strict takes both.
            if (strict ? queueValue >= last : queueValue > last)
                break;
            beforeEach();
            InvokeRenderNodeCallback(m_Queue, m_Cursor, m_PassContext);
            ++m_Cursor;
        }
    }

private:
    const RenderNodeQueue& m_Queue;
    uint32_t m_Cursor;
    uint32_t m_End;
    ShaderPassContext& m_PassContext;
};
// The SH of non-ForwardBase passes: zero, with the probe flag set.
const ForwardLightBlock s_ZeroSHBlock = [] {
    ForwardLightBlock block{};
    block.probeMode = 1;
    return block;
}();

// nuvro_SHAr .. nuvro_SHC and "LIGHTPROBE_SH", sent only when they differ from the last.
// A batch drawn with one set of SH values ends before other values are written, unless
// the batch keeps SH per instance.
void SetSHState(RenderNodeBatcher& batcher, GfxDevice& device, ShaderPassContext& passContext, const ForwardLightBlock& block, ForwardLightBlock& last,
                bool& haveLast)
{
    const bool enabled = block.probeMode != 0;
    if (haveLast && (last.probeMode != 0) == enabled && std::memcmp(last.sh, block.sh, sizeof(block.sh)) == 0)
        return;
    if (!batcher.InstancesSH())
        batcher.Flush();
    haveLast = true;
    std::memcpy(last.sh, block.sh, sizeof(block.sh));
    last.probeMode = block.probeMode;
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    // A negative slot means the vector has no place among the built-in parameters, and writing it
    // would land before the array.
    for (int i = 0; i < 7; ++i)
        if (slots.sh[i] >= 0)
            std::memcpy(builtins.vectors[slots.sh[i]], &block.sh[i].x, sizeof(float) * 4);
    builtins.changed = true;
    if (enabled)
        passContext.keywords.Enable(kKeywordLightProbeSH);
    else
        passContext.keywords.Disable(kKeywordLightProbeSH);
}
} // namespace

void FetchForwardDrawAhead(const ForwardShaderRenderLoop& loop, const RenderNode* nodes, uint32_t entry)
{
    const size_t count = loop.entries.size();
    // At entry 0 this asks for the object of entry 16, which exists from 17 entries on. The
    // object's address needs only the entry, so it can be requested a step before the node, whose
    // address has to be read out of the object.
    if (entry + 2 * kForwardFetchDistance < count)
        FetchLinesOf<false>(&loop.objects[loop.entries[entry + 2 * kForwardFetchDistance].objectIndex]);
    if (entry + kForwardFetchDistance >= count)
        return;
    const uint32_t objectIndex = loop.entries[entry + kForwardFetchDistance].objectIndex;
    // The lines of the world matrix, the batching fields, the materials, the data block
    // and the LOD fade.
    const char* node = reinterpret_cast<const char*>(&nodes[loop.objects[objectIndex].nodeIndex]);
    for (const size_t offset : {offsetof(RenderNode, localToWorld), offsetof(RenderNode, mesh), offsetof(RenderNode, materials), offsetof(RenderNode, data),
                                offsetof(RenderNode, lodFade)})
        __builtin_prefetch(node + offset);
    // The offset is read here and now, while only the block behind it is fetched ahead. A negative
    // offset stands for an object without a block.
    if (objectIndex < loop.lightBlockOffsets.size() && loop.lightBlockOffsets[objectIndex] >= 0)
        FetchLinesOf<false>(&ForwardLightBlockAt(loop.lightBlocks, loop.lightBlockOffsets[objectIndex]));
}

// Draws the entries from firstEntry up to endEntry in order. `previous` remembers the last pass
// set-up, and the state caches remember the per-object values last sent; both are valid only
// within this job, since each job has a device and pass context given by its scratch. Nodes are
// collected in the batcher, so whatever changes shared state has to flush it first.
void ForwardShaderRenderLoopJob(ForwardShaderRenderLoop& loop, ForwardShaderRenderLoopScratch& scratch)
{
    GfxDevice& device = *scratch.device;
    ShaderPassContext& passContext = *scratch.passContext;
    const RenderNodeQueue& queue = loop.context->sharedRenderData->mainQueue;
    const RenderNode* nodes = queue.nodes.data();

    // Additive lights change the scissor. The state found here is put back after each of them and
    // again at the end of the job.
    const bool scissorWasEnabled = device.IsScissorEnabled();
    const RectInt savedScissor = device.GetScissorRect();

    RenderNodeBatcher batcher(device, passContext, queue, (loop.flags & kForwardLoopDynamicBatching) != 0, (loop.flags & kForwardLoopNotPreview) != 0, false);
    batcher.SetGrabPasses(loop.grabPasses);
    LightmapSTState lightmapST;
    LODFadeState lodFade;
    LightColorState lightColor;
    lightmapST.Reset(batcher);
    lodFade.Reset(batcher);
    lightColor.Reset(batcher);
    ReflectionProbeState reflectionProbes;
    reflectionProbes.Reset(batcher);
    const SharedCameraRenderData& shared = *loop.context->sharedRenderData;
    // Proxy volumes and probe occlusion are sampled only while the scene's light probes
    // have data (their occlusion table comes with it).
    const bool lightProbes = shared.lightingSettings.hasLightProbes;
    const LightmapShaderStateFunctions& lightmapState = GetLightmapShaderStateFunctions();
    ProbeVolumeState probeVolume;
    probeVolume.Reset(batcher);

    ShadowDrawState shadowState;
    shadowState.passContext = &passContext;
    shadowState.shadows = &loop.shadows;
    const ShadowCullData* cullData = loop.shadows.cullData;
    ForwardLightBlock lastSH{};
    bool haveSH = false;
    CallbackCursor callbacks(queue, scratch.callbackCursor, passContext);
    int32_t queueCursor = scratch.queueCursor;
    // Callback nodes below the queue at which this job begins are not its own to run, so the
    // cursor passes over them without invoking them.
    callbacks.SkipBelow(queueCursor);
    ForwardDrawState previous;
    bool havePrevious = false;
    bool previousWasAdd = false;
    // A callback may leave any device state behind. What is pending is drawn before it runs, and
    // the next entry is made to set up its pass again even if it equals the last one.
    auto forgetPrevious = [&] {
        havePrevious = false;
        batcher.Flush();
    };

    for (uint32_t e = scratch.firstEntry; e < scratch.endEntry && e < loop.entries.size(); ++e)
    {
        FetchForwardDrawAhead(loop, nodes, e);
        const ForwardRenderPassEntry& entry = loop.entries[e];
        const RenderObjectData& object = loop.objects[entry.objectIndex];
        const RenderNode& node = nodes[object.nodeIndex];
        const int32_t objectQueue = object.renderQueue;
        // Runs the callbacks up to and including the object's queue, so a callback at 2000 comes
        // before the objects at 2000. The flush keeps objects of lower queues ahead of those
        // callbacks.
        if (objectQueue > queueCursor)
        {
            batcher.Flush();
            callbacks.RunUpTo(objectQueue, false, forgetPrevious);
            queueCursor = objectQueue;
        }

        ForwardDrawState current;
        // The slot number sits above bit 0 of the field, so the value 5 means slot 2.
        current.material = MaterialAtSlot(node, object.materialSlot >> 1);
        current.shader = object.shader;
        current.pass = entry.pass;
        current.flags = (uint32_t(object.subShaderIndex) & kDrawFlagSubShaderMask) | ((node.transformType & kTransformOddNegativeScale) != 0 ? kDrawFlagNegativeScale : 0) |
                        (node.lodFade > 0.0f ? kDrawFlagLODFade : 0);
        // An object outside the shadow range gets no receive bit, and two otherwise equal objects
        // on either side of its border therefore do not share a set-up.
        if ((loop.flags & kForwardLoopSamplesShadows) != 0 && (node.data.flags & kRendererReceivesShadows) != 0 && cullData != nullptr &&
            IsInsideShadowRange(*cullData, node.worldAABB))
            current.flags |= kDrawFlagReceivesShadows;
        const bool receives = (current.flags & kDrawFlagReceivesShadows) != 0;
        // The baked index fills the low half and the realtime one the high half: 3 and 0xFFFF give
        // 0xFFFF0003.
        current.lightmapWord = uint32_t(node.data.lightmapIndex) | (uint32_t(node.data.lightmapIndexDynamic) << 16);
        const int32_t blockOffset = loop.lightBlockOffsets[entry.objectIndex];
        current.lightBlock = blockOffset >= 0 ? &ForwardLightBlockAt(loop.lightBlocks, blockOffset) : nullptr;
        // Skipping happens before `previous` is touched, so the next drawable entry can still join
        // the batch in progress.
        if (current.material == nullptr || current.lightBlock == nullptr)
            continue;
        const ForwardLightBlock& block = *current.lightBlock;
        const int lightMode = entry.GetLightMode();
        const bool forwardAdd = lightMode == kLightModeForwardAdd;

        const uint8_t instancingRequest = GetRenderNodeInstancingRequest(node);
        // An instanced pass draws only nodes that ask for instancing.
        const bool leavesInstancing = batcher.IsInstancingSetUp() && (instancingRequest & kRequestInstancing) == 0;
        // An additive entry applies its pass once per light, so neither it nor the entry after it
        // can rely on the set-up before it.
        const bool setup = forwardAdd || previousWasAdd || !havePrevious || CompareLightBlocks(previous, current) != 0 || leavesInstancing;
        previousWasAdd = forwardAdd;
        if (setup)
        {
            // Pending nodes must go out under the old keywords and lights before any of them
            // change.
            batcher.Flush();
            previous = current;
            havePrevious = true;
            if ((current.flags & kDrawFlagLODFade) != 0)
                passContext.keywords.Enable(kKeywordLODFadeCrossfade);
            else
                passContext.keywords.Disable(kKeywordLODFadeCrossfade);
            SetWorldTransformParamsW(device.GetBuiltinParams(), (current.flags & kDrawFlagNegativeScale) != 0);
        }
        // Scale-offset, LOD fade, SH and reflection probes differ between nodes that share a
        // set-up, so they are brought up to date for every entry, whether it sets up or not.
        lightmapST.Set(node);
        if (lightMode == kLightModeVertexLM)
            lightmapST.SetLightmapMatrix(node);
        lodFade.Set(node.lodFade);
        if (lightMode == kLightModeForwardBase)
        {
            SetSHState(batcher, device, passContext, block, lastSH, haveSH);
            const SharedLightData* main = block.mainLight != nullptr ? block.mainLight->light : nullptr;
            lightColor.Set(main != nullptr ? &main->shaderData.color.x : nullptr, block.mainLightOcclusion);
        }
        else
            SetSHState(batcher, device, passContext, s_ZeroSHBlock, lastSH, haveSH);
        // The object's two reflection probes and their blend, or the scene's default
        // reflection when it uses none.
        ReflectionProbeBlendInfo probes;
        GetObjectReflectionProbeData(shared.reflectionProbeData, shared.reflectionProbes, shared.objectReflectionProbes, node, object.nodeIndex, probes);
        reflectionProbes.Apply(probes);

        if (forwardAdd)
        {
            // One additive draw per additional pixel light, each scissored to the light's
            // screen rectangle, never batched.
            const RectInt viewport = device.GetViewport();
            for (int j = 0; j < block.pixelLightCount; ++j)
            {
                const ActiveLight& active = *block.GetPixelLight(j);
                if (active.light == nullptr)
                    continue;
                // Only the last light of the list takes the fade. With three lights of occlusion
                // 0.8 and a pixelFade of 0.25, the first two weigh 0.8 and the third 0.2.
                const float weight = block.GetOcclusion()[j] * (j == block.pixelLightCount - 1 ? block.pixelFade : 1.0f);
                SetupForwardAddLight(*active.light, passContext, GetLightCookieTexture(*active.light), loop.defaultSpotCookie, loop.attenuationTexture, weight);
                if (lightmapState.setupShadowmaskChannel != nullptr)
                    lightmapState.setupShadowmaskChannel(scratch.noShadowmask, *active.light, passContext);
                // The object's volume serves only lights that cast shadows.
                if (lightProbes)
                    probeVolume.Apply(shared.proxyVolumes, active.light->shadowType != 0 ? node.proxyVolumeIndex : -1, block.probeMode);
                const bool scissored = active.type != kLightDirectional;
                const ShadowedLightEntry* shadowEntry = receives && active.castsShadows != 0 ? loop.shadows.Find(&active) : nullptr;
                // Without a map of its own a light must not go on sampling the one set for the
                // light before it, hence the clearing. `samplingSet` saves that work when nothing
                // is set.
                if (shadowEntry != nullptr && shadowEntry->shadowTexture != nullptr)
                    SetupLightShadowForDraw(shadowState, active, *shadowEntry, active.type == kLightDirectional);
                else if (shadowState.samplingSet)
                    ClearLightShadowForDraw(shadowState);
                if (scissored)
                    SetLightScissorRect(active.screenRects, active.stereo != 0, viewport, true, scratch.targetWidth, scratch.targetHeight, device);
                batcher.RenderSingle(*current.material, current.shader, object.subShaderIndex, entry.GetPassIndex(), object.nodeIndex, object.subMeshIndex,
                                     instancingRequest, lightProbes && active.occlusionMaskChannel >= 0);
                if (scissored)
                    SetLightScissorEnabled(scissorWasEnabled, savedScissor, device);
            }
            // The additive draws have applied their passes and drawn already; falling through
            // would add the node to a batch a second time.
            continue;
        }
        if (lightProbes)
            probeVolume.Apply(shared.proxyVolumes, node.proxyVolumeIndex, block.probeMode);
        if (setup)
        {
            if (lightMode == kLightModeVertex || lightMode == kLightModeVertexLM)
            {
                device.SetWorldMatrix(Matrix4x4f{Matrix4x4f::IdentityTag()});
                SetupVertexLitLightsFromList(block, passContext);
            }
            else if (lightMode == kLightModeForwardBase)
            {
                SetupForwardBaseLights(block, passContext, loop.defaultSpotCookie, loop.attenuationTexture);
                const ShadowedLightEntry* additionalEntry =
                    receives && block.mainLight != nullptr && block.mainLight != loop.mainLight ? loop.shadows.Find(block.mainLight) : nullptr;
                // The object's main light need not be the camera's. The camera's has its own
                // shadow entry, another one is looked up among the additional entries, and a light
                // found in neither leaves the object without shadow sampling.
                if (receives && block.mainLight != nullptr && block.mainLight == loop.mainLight)
                    SetupLightShadowForDraw(shadowState, *block.mainLight, loop.shadows.main, true);
                else if (additionalEntry != nullptr && additionalEntry->shadowTexture != nullptr)
                    SetupLightShadowForDraw(shadowState, *block.mainLight, *additionalEntry, true);
                else if (shadowState.samplingSet)
                    ClearLightShadowForDraw(shadowState);
                // Without a main light there is no shadowmask channel to select.
                if (block.mainLight == nullptr || block.mainLight->light == nullptr)
                    passContext.keywords.Disable(kKeywordShadowsShadowmask);
                else if (lightmapState.setupShadowmaskChannel != nullptr)
                    lightmapState.setupShadowmaskChannel(scratch.noShadowmask, *block.mainLight->light, passContext);
            }
            else if (lightMode == kLightModeAlways)
                SetupVertexLitLights(0, nullptr, passContext);
            if (lightmapState.setupLightmapKeywords != nullptr)
                lightmapState.setupLightmapKeywords(node, passContext);
            // The main light's occlusion rides in the per-instance SH when it has a channel.
            const bool perInstanceSH =
                lightMode == kLightModeForwardBase && lightProbes && block.mainLight != nullptr && block.mainLight->occlusionMaskChannel >= 0;
            // Keywords and light values have to be in the pass context by now, because the pass is
            // applied with what it finds there.
            batcher.ApplyShaderPass(*current.material, current.shader, object.subShaderIndex, entry.GetPassIndex(), (entry.passFlags & kForwardEntryMultiPass) != 0,
                                    instancingRequest, perInstanceSH);
            // The colour was set further up, before this pass was applied. It is put out again
            // because a batch with per-instance SH carries the light's occlusion per instance and
            // needs the colour unscaled.
            if (lightMode == kLightModeForwardBase)
                lightColor.Restore();
        }
        // Only queues the node; the drawing happens at the next flush, so consecutive entries with
        // one set-up can become one batch.
        batcher.Add(object.nodeIndex, object.subMeshIndex);
    }

    batcher.Flush();
    // The keywords the batcher may have turned on would otherwise reach whatever uses this pass
    // context next.
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
    device.SetObjectFlipWinding(false);
    if (shadowState.samplingSet)
        ClearLightShadowForDraw(shadowState);
    SetLightScissorEnabled(scissorWasEnabled, savedScissor, device);

    // Callbacks behind a job's last entry are left to the job after it, and only the last job runs
    // the tail. Its upper bound is exclusive: with 2501 a callback at 2500 runs and one at 2600
    // does not.
    if (scratch.lastJob)
    {
        callbacks.SkipBelow(queueCursor);
        callbacks.RunUpTo(scratch.queueUpper, true, forgetPrevious);
    }
}
