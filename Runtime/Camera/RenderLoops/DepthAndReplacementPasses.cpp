/*
 * Builds and draws two kinds of pass over a camera's main render-node queue: a depth pass that
 * uses the materials' shadow caster passes, and a replacement pass that draws the passes of the
 * chosen subshader. Each entry point creates a pass, fills it with one entry per drawable material
 * slot, schedules a sort and hands it to ExecutePassJobs, which waits for the sort, splits the
 * entries into ranges for the device's render jobs and drops the reference. The view matrix is
 * read from the device when the pass is created, so it must be loaded before then. The last
 * functions build the combined depth-normals texture and draw depth for objects left over from
 * deferred rendering.
 */
#include "Runtime/Camera/RenderLoops/DepthAndReplacementPasses.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/TextureShaderSource.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/TolerantSort.h"

namespace
{
// Two bits that count only together: AddAllNodes skips a node when both are set, and a node with
// just one of them is still drawn.
constexpr uint32_t kDepthShadowsOnlyBits = 3u << 6;
constexpr int32_t kDepthTransformOddNegativeScale = 4;
// These three masks share one flags word in DepthPassJob: the low 15 bits hold the subshader, bit
// 15 the odd negative scale and bit 16 the LOD fade.
constexpr uint32_t kDepthDrawSubShaderMask = 0x7FFFu;
constexpr uint32_t kDepthDrawNegativeScale = 1u << 15;
constexpr uint32_t kDepthDrawLODFade = 1u << 16;
constexpr uint32_t kDepthEntriesPerJob = 256;
constexpr uint32_t kDepthReceiveShadows = 1u << 8;
constexpr int kDepthNormalsBuiltinType = 4;
constexpr RenderTextureFormat kDepthNormalsColorFormat = 0;
constexpr int kDepthNormalsPointFilter = 0;
constexpr uint32_t kCombineMaterialHideFlags = 61;
// An instance ID, not a pointer, with 0 for none. Each use looks the object up again, so no
// pointer to the material is kept between calls.
int32_t s_CombineDepthNormalsMaterial = 0;

// The combine shader's hidden material, made the first time the shader is found.
Material* CombineDepthNormalsMaterial()
{
    Object* cached = s_CombineDepthNormalsMaterial != 0 ? Object::IDToPointer(s_CombineDepthNormalsMaterial) : nullptr;
    if (cached != nullptr && cached->Is<Material>())
        return static_cast<Material*>(cached);
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-CombineDepthNormals") : nullptr;
    Material* material = shader != nullptr ? Material::CreateMaterial(shader, kCombineMaterialHideFlags) : nullptr;
    // A missing shader stores 0, so the next call searches again instead of remembering the
    // failure.
    s_CombineDepthNormalsMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// Copies the raw bits so that floats can be ordered as integers. Positive values rise with their
// size; negative ones have the top bit set, so they come after all positives and rise as they move
// further from zero.
uint32_t DepthFloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

bool NegativelyScaled(const RenderNode& node) { return (node.transformType & kDepthTransformOddNegativeScale) != 0; }

// The view-space z of the node's bounds centre: negative in front of the camera.
float ViewSpaceDepth(const Matrix4x4f& view, const RenderNode& node)
{
    // Only the third row of the matrix is needed for z, so the full point transform is skipped.
    const Vector3f& p = node.worldAABB.m_Center;
    return view.Get(2, 0) * p.x + view.Get(2, 1) * p.y + view.Get(2, 2) * p.z + view.Get(2, 3);
}

uint32_t DrawSubMesh(const RenderNode& node, uint32_t slot)
{
    return node.data.SubMeshOfSlot(slot);
}

// The queue set on the node's own material entry wins when it is zero or more. A negative value,
// or a node without such entries, falls back to the shader's queue, and a material with no shader
// gets the default queue.
int MaterialRenderQueue(CameraMaterialQueries& queries, const RenderNode& node, int slot, const SharedMaterialData& material)
{
    if (node.materialEntries != nullptr && slot < node.materialCount && node.materialEntries[slot].customRenderQueue >= 0)
        return node.materialEntries[slot].customRenderQueue;
    Shader* shader = queries.GetShader(material);
    return shader != nullptr ? queries.GetShaderRenderQueue(shader) : kDefaultShaderRenderQueue;
}

// The subshader that draws the material and the shader it belongs to; -1 when none.
int SelectSubShader(CameraMaterialQueries& queries, const SharedMaterialData& material, const ReplacementSelection& replacement, const Shader*& shader)
{
    if (replacement.shader != nullptr)
    {
        shader = replacement.shader;
        return queries.FindReplacementSubShader(replacement.shader, material, replacement.tag);
    }
    shader = queries.GetShader(material);
    return shader != nullptr ? queries.GetActiveSubShader(shader) : -1;
}

const QualitySetting* DepthPassQuality()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr ? &settings->GetCurrent() : nullptr;
}

// With no build settings the answer is yes, which CreateReplacementPass deliberately does not
// share: it leaves batching off in that case.
bool DynamicBatchingAllowed()
{
    const BuildSettings* build = GetBuildSettings();
    return build == nullptr || build->GetEnableDynamicBatching();
}

template<class Pass, class Less>
void SortPassEntries(Pass& pass, Less less)
{
    TolerantSort(pass.entries.begin(), pass.entries.end(), less);
}

// Lets one job entry point serve both pass types: Run turns the untyped pointer back into the
// pass, and the specialised Sort picks that pass's comparison.
template<class Pass>
struct PassSortJob
{
    static void Run(void* userData)
    {
        Pass& pass = *static_cast<Pass*>(userData);
        Sort(pass);
    }
    static void Sort(Pass& pass);
};

template<>
void PassSortJob<DepthPass>::Sort(DepthPass& pass)
{
    SortPassEntries(pass, &CompareDepthPassEntries);
}

template<>
void PassSortJob<ReplacementPass>::Sort(ReplacementPass& pass)
{
    SortPassEntries(pass, &CompareReplacementPassEntries);
}

// The sort runs on a job when a job system runs, inline otherwise.
template<class Pass>
void ScheduleEntrySort(Pass& pass)
{
    // With fewer than two entries there is nothing to order, so the fence stays as it was and
    // ExecutePassJobs has no sort to wait for.
    if (pass.entries.size() < 2)
        return;
    if (!JobSystemExists())
    {
        PassSortJob<Pass>::Sort(pass);
        return;
    }
    // The job works on the entries in place. Nothing may add, read or free them until this fence
    // has been synced.
    ScheduleJob(pass.sortFence, &PassSortJob<Pass>::Run, &pass);
}

template<class Pass>
void ReleasePass(Pass* pass)
{
    // fetch_sub returns the count before the decrement, so 1 means this caller held the last
    // reference. Any other value leaves the pass alive for its remaining holders.
    if (pass->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The shared data pointer and the memory label live inside the pass, so both are copied out
    // before the delete. The shared data is released last, undoing the AddRef made in CreatePass.
    SharedCameraRenderData* shared = pass->sharedRenderData;
    const MemLabelId memoryLabel = pass->label;
    NuvroDelete(pass, memoryLabel);
    if (shared != nullptr)
        shared->Release();
}

void DepthPassJob(GfxRenderJob& job, void* userData)
{
    DepthPass& pass = *static_cast<DepthPass*>(userData);
    DepthOrReplacementPassScratch& scratch = *static_cast<DepthOrReplacementPassScratch*>(job.data);
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (queries == nullptr)
        return;
    GfxDevice& device = *job.device;
    ShaderPassContext& passContext = *scratch.passContext;
    const RenderNodeQueue& queue = pass.sharedRenderData->mainQueue;
    RenderNodeBatcher batcher(device, passContext, queue, pass.dynamicBatching, pass.instancing, false);
    LODFadeState lodFade;
    lodFade.Reset(batcher);
    device.SetViewMatrix(pass.viewMatrix);
    // The shadow caster passes run as for a hard-shadowed directional light, unbiased.
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    // A negative slot means there is no such vector to write. Otherwise two of its components are
    // zeroed in the device's builtin parameters, which are then marked as changed.
    if (slots.lightShadowBias >= 0)
    {
        BuiltinShaderParams& builtins = device.GetBuiltinParams();
        builtins.vectors[slots.lightShadowBias][0] = 0.0f;
        builtins.vectors[slots.lightShadowBias][2] = 0.0f;
        builtins.changed = true;
    }
    passContext.keywords.Enable(kKeywordShadowsDepth);
    if (pass.shadowProjection == 1)
        passContext.keywords.Enable(kKeywordShadowsSplitSpheres);
    else
        passContext.keywords.Disable(kKeywordShadowsSplitSpheres);

    // What must match for neighbouring entries to stay in one batch. The sort key brings similar
    // entries together, so this state changes less often along the range.
    struct DrawState
    {
        const SharedMaterialData* material = nullptr;
        const Shader* shader = nullptr;
        const void* pass = nullptr;
        uint32_t flags = 0;
    } previous;
    bool havePrevious = false;
    // Clamped to the entry count, so a range can never read past the end of the array.
    const int32_t end = std::min<int32_t>(scratch.firstEntry + scratch.entryCount, int32_t(pass.entries.size()));
    for (int32_t e = scratch.firstEntry; e < end; ++e)
    {
        const DepthPassEntry& entry = pass.entries[size_t(e)];
        const RenderNode& node = queue.nodes[entry.nodeIndex];
        const SharedMaterialData* material = GetDepthPassSlotMaterial(node, int(entry.materialSlot));
        int casterSubShader = -1, casterPass = -1;
        // The entry stores only the subshader picked in AddEntry, so the caster subshader and pass
        // are looked up again here. They can differ from entry.subShader, and the draw must use
        // the caster pair.
        if (material == nullptr || !queries->FindShadowCasterPass(entry.shader, entry.subShader, casterSubShader, casterPass))
            continue;
        ShaderPassDescription description;
        if (!queries->GetPassDescription(entry.shader, casterSubShader, casterPass, description))
            continue;
        DrawState current;
        current.material = material;
        current.shader = entry.shader;
        current.pass = description.pass;
        // For example, subshader 2 on a node with odd negative scale and no fade gives 0x8002.
        // Only a fade above zero sets the LOD bit; its exact value is not part of the comparison.
        current.flags = (uint32_t(entry.subShader) & kDepthDrawSubShaderMask) | (NegativelyScaled(node) ? kDepthDrawNegativeScale : 0) |
                        (node.lodFade > 0.0f ? kDepthDrawLODFade : 0);
        const bool same = havePrevious && current.material == previous.material && current.shader == previous.shader && current.pass == previous.pass &&
                          current.flags == previous.flags;
        if (!same)
        {
            // Nodes gathered so far belong to the old state, so they must be drawn before the
            // keywords, the world transform parameters and the shader pass change.
            batcher.Flush();
            previous = current;
            havePrevious = true;
            // The keyword has to be settled before ApplyShaderPass, which is given no other word
            // of the fade.
            if ((current.flags & kDepthDrawLODFade) != 0)
                passContext.keywords.Enable(kKeywordLODFadeCrossfade);
            else
                passContext.keywords.Disable(kKeywordLODFadeCrossfade);
            SetWorldTransformParamsW(device.GetBuiltinParams(), NegativelyScaled(node));
            batcher.ApplyShaderPass(*material, entry.shader, casterSubShader, casterPass, false, GetRenderNodeInstancingRequest(node));
        }
        lodFade.Set(node.lodFade);
        batcher.Add(entry.nodeIndex, DrawSubMesh(node, entry.materialSlot));
    }
    // The loop flushes only when the state changes, so the last batch is still pending here and
    // would be lost without this call.
    batcher.Flush();
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
}

// Unlike DepthPassJob, this compares no state between entries: it sets keywords and transform
// parameters for each one and submits every pass of the subshader through RenderSingle. A
// subshader with no passes draws nothing.
void ReplacementPassJob(GfxRenderJob& job, void* userData)
{
    ReplacementPass& pass = *static_cast<ReplacementPass*>(userData);
    DepthOrReplacementPassScratch& scratch = *static_cast<DepthOrReplacementPassScratch*>(job.data);
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (queries == nullptr)
        return;
    GfxDevice& device = *job.device;
    ShaderPassContext& passContext = *scratch.passContext;
    const RenderNodeQueue& queue = pass.sharedRenderData->mainQueue;
    RenderNodeBatcher batcher(device, passContext, queue, pass.dynamicBatching, true, false);
    LODFadeState lodFade;
    lodFade.Reset(batcher);
    device.SetViewMatrix(pass.viewMatrix);
    const int32_t end = std::min<int32_t>(scratch.firstEntry + scratch.entryCount, int32_t(pass.entries.size()));
    for (int32_t e = scratch.firstEntry; e < end; ++e)
    {
        const ReplacementPassEntry& entry = pass.entries[size_t(e)];
        const RenderNode& node = queue.nodes[entry.nodeIndex];
        const SharedMaterialData* material = GetDepthPassSlotMaterial(node, int(entry.materialSlot));
        if (material == nullptr)
            continue;
        lodFade.Set(entry.lodFade);
        if (entry.lodFade > 0.0f)
            passContext.keywords.Enable(kKeywordLODFadeCrossfade);
        else
            passContext.keywords.Disable(kKeywordLODFadeCrossfade);
        SetWorldTransformParamsW(device.GetBuiltinParams(), NegativelyScaled(node));
        const int passCount = queries->GetSubShaderPassCount(entry.shader, entry.subShader);
        const uint32_t subMesh = DrawSubMesh(node, entry.materialSlot);
        for (int p = 0; p < passCount; ++p)
            batcher.RenderSingle(*material, entry.shader, entry.subShader, p, entry.nodeIndex, subMesh, GetRenderNodeInstancingRequest(node));
    }
    batcher.Flush();
    passContext.keywords.Disable(kKeywordInstancingOn);
    passContext.keywords.Disable(kKeywordProceduralInstancingOn);
}

// Waits for the sort, has the device draw the ranges and drops the creator's reference.
template<class Pass>
void ExecutePassJobs(Pass* pass, GfxRenderJobFunction function, const ShaderPassContext& keywords)
{
    // The render jobs index the entries by position, so the sort has to finish before they start.
    // This also keeps the pass alive for as long as the sort job uses it.
    if (!pass->sortFence.IsEmpty())
        SyncFences(&pass->sortFence, 1);
    GfxDevice& device = GetGfxDevice();
    const dynamic_array<DepthPassJobRange> ranges = SplitDepthPassJobs(uint32_t(pass->entries.size()), device.GetParallelRenderJobCount());
    dynamic_array<DepthOrReplacementPassScratch*> scratches(kMemTempJobAlloc);
    dynamic_array<GfxRenderJob> jobs(kMemTempJobAlloc);
    for (const DepthPassJobRange& range : ranges)
    {
        DepthOrReplacementPassScratch* scratch = NuvroNew<DepthOrReplacementPassScratch>(kMemTempJobAlloc);
        // Each range gets its own pass context filled from the caller's, because the render jobs
        // switch keywords while they draw and would otherwise disturb one another.
        scratch->passContext = NuvroNew<ShaderPassContext>(kMemTempJobAlloc);
        scratch->passContext->CopyFrom(keywords);
        scratch->firstEntry = int32_t(range.start);
        scratch->entryCount = int32_t(range.count);
        scratches.push_back(scratch);
        GfxRenderJob job;
        job.data = scratch;
        jobs.push_back(job);
    }
    // The scratches are freed and the pass is released straight after this call, so the jobs must
    // be finished with them by the time it returns.
    device.RunRenderJobs(int(jobs.size()), function, jobs.data(), pass, 0);
    for (DepthOrReplacementPassScratch* scratch : scratches)
    {
        NuvroDelete(scratch->passContext, kMemTempJobAlloc);
        NuvroDelete(scratch, kMemTempJobAlloc);
    }
    // Gives up the reference held since CreatePass; callers must not touch the pass after
    // ExecutePassJobs.
    pass->Release();
}

template<class Pass>
Pass* CreatePass(SharedCameraRenderData& shared)
{
    Pass* pass = NuvroNew<Pass>(kMemTempJobAlloc);
    // The pass holds its own reference because its jobs read the node queue inside the shared
    // data. ReleasePass gives it back.
    shared.AddRef();
    pass->sharedRenderData = &shared;
    pass->viewMatrix = GetGfxDevice().GetViewMatrix();
    return pass;
}

// Both passes take the view of the camera being rendered, which the caller has loaded.
DepthPass* CreateDepthPass(SharedCameraRenderData& shared, bool afterDeferred, size_t reserve)
{
    DepthPass* pass = CreatePass<DepthPass>(shared);
    const QualitySetting* quality = DepthPassQuality();
    // Without quality settings the projection falls back to 1, the value for which DepthPassJob
    // enables the split-spheres keyword.
    pass->shadowProjection = quality != nullptr ? quality->shadowProjection : 1;
    pass->dynamicBatching = DynamicBatchingAllowed() && !afterDeferred;
    pass->instancing = true;
    // The reserve counts nodes or objects, not material slots, so it is only a starting size: a
    // node with several materials can add several entries.
    pass->entries.reserve(reserve);
    return pass;
}

ReplacementPass* CreateReplacementPass(SharedCameraRenderData& shared, size_t reserve)
{
    ReplacementPass* pass = CreatePass<ReplacementPass>(shared);
    const BuildSettings* build = GetBuildSettings();
    pass->dynamicBatching = build != nullptr && build->GetEnableDynamicBatching();
    pass->entries.reserve(reserve);
    return pass;
}

template<class Pass>
void AddAllNodes(Pass& pass, const RenderNodeQueue& queue, const ReplacementSelection& replacement, bool skipShadowsOnly)
{
    for (uint32_t n = 0; n < queue.filledCount; ++n)
    {
        const RenderNode& node = queue.nodes[n];
        if (skipShadowsOnly && (node.data.flags & kDepthShadowsOnlyBits) == kDepthShadowsOnlyBits)
            continue;
        const float depth = ViewSpaceDepth(pass.viewMatrix, node);
        // The depth is worked out once per node and shared by its slots. AddEntry decides for each
        // slot whether it yields an entry.
        for (int slot = 0; slot < node.materialCount; ++slot)
            pass.AddEntry(node, n, slot, depth, replacement);
    }
}

template<class Pass>
void AddObjects(Pass& pass, const dynamic_array<RenderObjectData>& objects, const RenderNodeQueue& queue, const ReplacementSelection& replacement)
{
    for (const RenderObjectData& object : objects)
        if (object.nodeIndex < queue.GetNodeCount())
            pass.AddEntry(queue.nodes[object.nodeIndex], object.nodeIndex, object.materialSlot >> 1, object.distanceKey, replacement);
}
} // namespace

// A node keeps its materials in one of three layouts, tested in this order: per-slot entries, an
// array of slots marked by a flag in the first material key, or a single material pointer. In the
// last layout every slot below materialCount gives the same material. A slot out of range gives
// null.
const SharedMaterialData* GetDepthPassSlotMaterial(const RenderNode& node, int slot)
{
    if (slot < 0 || slot >= node.materialCount)
        return nullptr;
    if (node.materialEntries != nullptr)
        return node.materialEntries[slot].data;
    if ((node.materialKeys[0] & kRenderNodeMaterialArray) != 0)
        return node.materials != nullptr ? static_cast<const RenderNodeMaterialSlot*>(node.materials)[slot].data : nullptr;
    return static_cast<const SharedMaterialData*>(node.materials);
}

uint64_t ComputeDepthPassSortKey(const RenderNode& node, uint32_t batchingIndex, int subShader, float depth)
{
    const uint64_t mesh = node.meshKey;
    // Nodes outside a static batch get the highest 14-bit value, which places them behind the
    // batched ones of the same subshader.
    const uint64_t staticBatch = node.data.staticBatchSubMeshCount != 0 ? (mesh & 0x3FFFu) : 0x3FFFu;
    // From the top down: 8 bits of subshader, 14 of static batch, 10 of depth, 8 of batching
    // index, 8 of first submesh and 16 of mesh. Depth keeps just the sign, the exponent and one
    // mantissa bit: -1.0 gives 766, -1.5 gives 767 and -2.0 gives 768, so nearer nodes in front of
    // the camera sort first, while -1.0 and -1.4 tie and are ordered by the lower fields.
    return (mesh & 0xFFFFu) | (uint64_t(node.data.staticBatchFirstSubMesh & 0xFFu) << 16) | (uint64_t((batchingIndex >> 1) & 0xFFu) << 24) |
           (uint64_t(DepthFloatBits(depth) >> 22) << 32) | (staticBatch << 42) | (uint64_t(uint32_t(subShader) & 0xFFu) << 56);
}

bool CompareDepthPassEntries(const DepthPassEntry& a, const DepthPassEntry& b)
{
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    // Entries with equal keys are ordered by slot and then by node, so the result does not depend
    // on the order in which they were added.
    if (a.materialSlot != b.materialSlot)
        return a.materialSlot < b.materialSlot;
    return a.nodeIndex < b.nodeIndex;
}

// The sorting layer outranks the whole key, so layers never mix. The tie-break is the one field
// compared in descending order: of two entries with equal keys, the one with the larger value is
// drawn first.
bool CompareReplacementPassEntries(const ReplacementPassEntry& a, const ReplacementPassEntry& b)
{
    if (a.sortingLayer != b.sortingLayer)
        return a.sortingLayer < b.sortingLayer;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    if (a.tieBreak != b.tieBreak)
        return a.tieBreak > b.tieBreak;
    if (a.nodeIndex != b.nodeIndex)
        return a.nodeIndex < b.nodeIndex;
    return a.materialSlot < b.materialSlot;
}

dynamic_array<DepthPassJobRange> SplitDepthPassJobs(uint32_t entryCount, int deviceJobs)
{
    dynamic_array<DepthPassJobRange> ranges(kMemTempJobAlloc);
    // Adds a job for each full 256 entries, up to the device's limit. With 1000 entries and 8
    // device jobs this gives 1000 / 256 + 1 = 4 ranges of 250. The count is at least 1, so the
    // division below is always valid, and zero entries give one empty range.
    const uint32_t jobCount = std::min<uint32_t>(uint32_t(std::max(deviceJobs, 1)), entryCount / kDepthEntriesPerJob + 1);
    const uint32_t share = entryCount / jobCount;
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        const uint32_t start = i * share;
        // The last range takes the remainder of the division: 1000 entries over 3 jobs give 333,
        // 333 and 334.
        ranges.push_back(DepthPassJobRange{start, i + 1 == jobCount ? entryCount - start : share});
    }
    return ranges;
}

void DepthPass::Release() { ReleasePass(this); }
void ReplacementPass::Release() { ReleasePass(this); }

// Adds the slot only if it has a material, a queue in the opaque range, a usable subshader and a
// shadow caster pass; anything else is left out silently.
void DepthPass::AddEntry(const RenderNode& node, uint32_t nodeIndex, int slot, float depth, const ReplacementSelection& replacement)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    const SharedMaterialData* material = GetDepthPassSlotMaterial(node, slot);
    if (queries == nullptr || material == nullptr)
        return;
    // Transparent materials never write the depth texture.
    if (MaterialRenderQueue(*queries, node, slot, *material) > kOpaqueRenderQueueLast)
        return;
    const Shader* shader = nullptr;
    const int subShader = SelectSubShader(*queries, *material, replacement, shader);
    int casterSubShader = -1, casterPass = -1;
    if (subShader < 0 || shader == nullptr || !queries->FindShadowCasterPass(shader, subShader, casterSubShader, casterPass))
        return;
    entries.push_back(DepthPassEntry{ComputeDepthPassSortKey(node, queries->GetBatchingIndex(*material), subShader, depth), nodeIndex, subShader, shader,
                                     uint32_t(slot)});
}

// Has no queue or caster test, so transparent materials are drawn too; a slot needs just a
// material and a matching subshader. Fade, layer and tie-break are copied from the node, which
// lets the comparison run on the entries alone.
void ReplacementPass::AddEntry(const RenderNode& node, uint32_t nodeIndex, int slot, float depth, const ReplacementSelection& replacement)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    const SharedMaterialData* material = GetDepthPassSlotMaterial(node, slot);
    if (queries == nullptr || material == nullptr)
        return;
    const Shader* shader = nullptr;
    const int subShader = SelectSubShader(*queries, *material, replacement, shader);
    if (subShader < 0 || shader == nullptr)
        return;
    ReplacementPassEntry entry;
    entry.sortKey = ComputeDepthPassSortKey(node, queries->GetBatchingIndex(*material), subShader, depth);
    entry.nodeIndex = nodeIndex;
    entry.subShader = subShader;
    entry.shader = shader;
    entry.materialSlot = uint32_t(slot);
    entry.lodFade = node.lodFade;
    entry.sortingLayer = node.data.sortKey;
    entry.sortingGroup = node.data.sortingGroup;
    entry.tieBreak = node.reservedHalf;
    entries.push_back(entry);
}

void RenderDepthPass(SharedCameraRenderData& shared, const ReplacementSelection& replacement, bool afterDeferred, const ShaderPassContext& keywords)
{
    const RenderNodeQueue& queue = shared.mainQueue;
    if (queue.filledCount == 0)
        return;
    DepthPass* pass = CreateDepthPass(shared, afterDeferred, queue.filledCount);
    // Nodes that only cast shadows are invisible to the camera and must not appear in its depth;
    // the replacement pass below keeps them.
    AddAllNodes(*pass, queue, replacement, true);
    ScheduleEntrySort(*pass);
    ExecutePassJobs(pass, &DepthPassJob, keywords);
}

void RenderDepthPassForObjects(const dynamic_array<RenderObjectData>& objects, SharedCameraRenderData& shared, const ReplacementSelection& replacement,
                               bool afterDeferred, const ShaderPassContext& keywords)
{
    if (objects.empty())
        return;
    DepthPass* pass = CreateDepthPass(shared, afterDeferred, objects.size());
    AddObjects(*pass, objects, shared.mainQueue, replacement);
    ScheduleEntrySort(*pass);
    ExecutePassJobs(pass, &DepthPassJob, keywords);
}

void RenderReplacementPass(SharedCameraRenderData& shared, const Shader* replacementShader, int32_t tag, const ShaderPassContext& keywords)
{
    const RenderNodeQueue& queue = shared.mainQueue;
    if (queue.filledCount == 0)
        return;
    ReplacementPass* pass = CreateReplacementPass(shared, queue.filledCount);
    AddAllNodes(*pass, queue, ReplacementSelection{replacementShader, tag}, false);
    ScheduleEntrySort(*pass);
    ExecutePassJobs(pass, &ReplacementPassJob, keywords);
}

void RenderReplacementPassForObjects(const dynamic_array<RenderObjectData>& objects, SharedCameraRenderData& shared, const Shader* replacementShader,
                                     int32_t tag, const ShaderPassContext& keywords)
{
    if (objects.empty())
        return;
    ReplacementPass* pass = CreateReplacementPass(shared, objects.size());
    AddObjects(*pass, objects, shared.mainQueue, ReplacementSelection{replacementShader, tag});
    ScheduleEntrySort(*pass);
    ExecutePassJobs(pass, &ReplacementPassJob, keywords);
}

// Only forgets the ID and destroys nothing. The next CombineDepthNormals call creates a fresh
// material.
void ForgetCombineDepthNormalsMaterial()
{
    s_CombineDepthNormalsMaterial = 0;
}

RenderTexture* CombineDepthNormals()
{
    Material* material = CombineDepthNormalsMaterial();
    RenderManager* manager = GetRenderManager();
    CameraStackRenderingState* stack = manager != nullptr ? manager->GetCurrentStackState() : nullptr;
    // Without a material, a camera stack or a texture the function returns null before setting the
    // shader properties, so callers must handle null.
    if (material == nullptr || stack == nullptr)
        return nullptr;
    RenderTexture* texture = stack->GetTemporaryBuiltinRenderTexture(kDepthNormalsBuiltinType, -1, -1, 0, kDepthNormalsColorFormat, 0, 0, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("Camera DepthNormals");
    texture->SetFilterMode(kDepthNormalsPointFilter);
    RenderTexture::SetActive(texture);
    // Gives every pixel a defined colour before the blit, which matters when no blit function is
    // registered and the blit is skipped.
    GetGfxDevice().Clear(kGfxClearColor, ColorRGBAf(0.5f, 0.5f, 1.0f, 1.0f), 1.0f, 0);
    if (const auto blit = GetGraphicsBlitFunctions().blitWithMaterial)
        blit(nullptr, texture, 0, material->GetInstanceID(), 0, 0, -1, Vector2f(1, 1), Vector2f(0, 0), nullptr);
    ShaderPassContext& passContext = GetCameraPassContext();
    const TextureShaderSource source(*texture);
    passContext.properties.SetTexture(TexturePropertyName(GetPropertyNameID("_CameraDepthNormalsTexture")), &source);
    passContext.properties.SetTexture(TexturePropertyName(GetPropertyNameID("_LastCameraDepthNormalsTexture")), &source);
    return texture;
}

void RenderForwardObjectsDepth(RenderLoopContext& context, RenderTexture* depthTexture, const dynamic_array<RenderObjectData>& objects,
                               RenderSurfaceBase* color, RenderSurfaceBase* depth, bool allObjects)
{
    if (context.sharedRenderData == nullptr || objects.empty())
        return;
    const dynamic_array<RenderObjectData>* drawn = &objects;
    dynamic_array<RenderObjectData> receivers(kMemTempJobAlloc);
    // Unless all objects are wanted, only those that receive shadows and whose shader has a
    // forward lighting subshader are kept. If none remain, the function returns before any target
    // is bound.
    if (!allObjects)
    {
        CameraMaterialQueries* queries = GetCameraMaterialQueries();
        const RenderNodeQueue& queue = context.sharedRenderData->mainQueue;
        for (const RenderObjectData& object : objects)
            if (queries != nullptr && object.nodeIndex < queue.GetNodeCount() && (queue.nodes[object.nodeIndex].data.flags & kDepthReceiveShadows) != 0 &&
                object.shader != nullptr && queries->GetLightingSubShader(object.shader, kSubShaderForward) >= 0)
                receivers.push_back(object);
        if (receivers.empty())
            return;
        drawn = &receivers;
    }
    BindDeferredTargets(1, &color, depth, depthTexture, 0);
    // The bias is global device state, so it is set just around this pass and put back to zero
    // afterwards; otherwise later draws would inherit it.
    const bool biased = GetGraphicsCaps().needsLeftoversDepthBias;
    if (biased)
        GetGfxDevice().SetGlobalDepthBias(1.0f, 0.0f);
    // Passing true for afterDeferred turns dynamic batching off for these objects.
    RenderDepthPassForObjects(*drawn, *context.sharedRenderData, ReplacementSelection{}, true, GetCameraPassContext());
    if (biased)
        GetGfxDevice().SetGlobalDepthBias(0.0f, 0.0f);
}

// There are two reasons to draw: the camera asks for a depth texture, or the main light casts
// shadows. The first draws all leftovers, the second alone draws only the shadow receivers, and
// with neither nothing is drawn. loop.context must not be null, as it is dereferenced before any
// test.
void RenderDeferredLeftoversDepth(DeferredRenderLoop& loop, const dynamic_array<RenderObjectData>& leftovers)
{
    RenderLoopContext& context = *loop.context;
    if (!GetGraphicsCaps().hasDepthTextures || context.camera == nullptr || context.sharedRenderData == nullptr)
        return;
    const ActiveLights& lights = context.sharedRenderData->lights;
    // The main light is taken from the first place in the list, so the list must be non-empty and
    // its light non-null before the shadow fields are read.
    const bool mainLightShadows = lights.hasMainLight != 0 && !lights.lights.empty() && lights.lights[0].light != nullptr &&
                                  lights.lights[0].light->shadowType != 0 && lights.lights[0].castsShadows != 0;
    const bool depthTexture = (context.camera->GetDepthTextureMode() & kDepthTextureDepth) != 0;
    if (depthTexture || mainLightShadows)
        RenderForwardObjectsDepth(context, loop.target.texture, leftovers, loop.target.color, loop.depth, depthTexture);
}
