/*
 * Turns one camera's culling parameters into index lists of visible renderers, and those into a
 * snapshot that render loops can keep. A cull sets up occlusion visibility over list 0, sizes the
 * other lists, queues the occlusion query, then lets a culling driver schedule scene, light and
 * probe jobs. The jobs write straight into the CullResults, so it must stay in place until their
 * fences are synced. The first request for the shared data syncs what it needs and copies lights,
 * probes and settings out. Registered callbacks are told which renderers of their type a camera or
 * shadowed light sees.
 */
#include "Runtime/Camera/CullResults.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Graphics/Lighting/CameraCullingDriver.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Lighting/LightmapSettings.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/Lighting/ScriptableCulling.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Transform/Transform.h"

// Any storage the list already holds is freed first, so a list can be sized again, but pointers
// taken from it before are then dead. The new entries are uninitialised and count starts at 0. A
// capacity of 0 leaves indices null, which readers have to allow for.
void AllocateIndexList(CullIndexList& list, int32_t capacity)
{
    FreeIndexList(list);
    if (capacity > 0)
        list.list.indices = static_cast<int32_t*>(NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, size_t(capacity) * sizeof(int32_t), 16));
    list.list.count = 0;
    list.capacity = capacity;
}

void FreeIndexList(CullIndexList& list)
{
    if (list.list.indices != nullptr)
        NUVRO_FREE(kMemTempJobAlloc, list.list.indices);
    // Resetting the fields makes a second call do nothing, so the CullResults destructor can free
    // a list whether or not it was ever allocated.
    list.list.indices = nullptr;
    list.list.count = 0;
    list.capacity = 0;
}

SharedCameraRenderData::SharedCameraRenderData() = default;

void SharedCameraRenderData::Release()
{
    // fetch_sub returns the count before the subtraction: with two holders the first release sees
    // 2 and returns, the second sees 1 and goes on to destroy the snapshot.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The per-object light and probe jobs and the queue's own jobs work on members of this object,
    // so they have to end before its memory goes.
    objectLights.Sync();
    objectReflectionProbes.Sync();
    mainQueue.SyncJobFences();
    NuvroDelete(this, label);
}

CullResults::CullResults() = default;

// Order matters here: jobs are waited for before anything they write is freed, and the occlusion
// visibility goes before list 0, whose array it was created over. Releasing the snapshot drops one
// reference, so it lives on if a render loop still holds another.
CullResults::~CullResults()
{
    SyncAllJobs();
    ReleaseSharedRenderData();
    if (occlusionVisibility != nullptr)
    {
        // List 0 is the visibility's object array: it goes with the lists below.
        if (IUmbra* umbra = GetUmbraModule())
            umbra->DestroyVisibility(occlusionVisibility, 0, kMemTempJobAlloc);
        occlusionVisibility = nullptr;
    }
    for (CullIndexList& list : visible)
        FreeIndexList(list);
    // The occlusion scratch needs the module to free it, while the caster lists are plain job
    // memory. The light's fence was already waited for in SyncAllJobs.
    for (const std::unique_ptr<ShadowedLightCulling>& record : shadowedLights)
    {
        for (CullIndexList& list : record->casters)
            FreeIndexList(list);
        if (record->occlusionScratch != nullptr)
            if (IUmbra* umbra = GetUmbraModule())
                umbra->DestroyQueryScratch(record->occlusionScratch);
    }
    shadowedLights.clear();
    // By now the visible and caster lists are freed, so a callback must not read them. The terrain
    // records and the scripted culling result are still in place until after this loop.
    for (CullResultsCustomCallback* callback : customCallbacks)
        callback->OnCullResultsDestroyed();
    customCallbacks.clear();
    if (terrainRecords != nullptr)
        if (ITerrainManager* terrains = GetITerrainManager())
            terrains->ReleaseCullRecords(terrainRecords);
    terrainRecords = nullptr;
    // The result is an opaque pointer that only the service's release function can dispose of;
    // that function pointer may be null, and then nothing is called.
    if (customCullingResult != nullptr)
    {
        if (void (*release)(void*) = GetScriptableCullingFunctions().releaseCustomCullingResult)
            release(customCullingResult);
        customCullingResult = nullptr;
    }
    if (shadowCullData != nullptr)
        NuvroDelete(shadowCullData, kMemTempJobAlloc);
}

// Waits for the jobs that write into the results. The per-object light and probe jobs belong to
// the snapshot and have fences of their own, so they may still be running when this returns.
void CullResults::SyncAllJobs()
{
    occlusionFence.Sync();
    sceneCullingFence.Sync();
    lightCullingFinishFence.Sync();
    lightCullingFence.Sync();
    postCullFence.Sync();
    reflectionProbeCullingFence.Sync();
    for (const std::unique_ptr<ShadowedLightCulling>& record : shadowedLights)
        record->fence.Sync();
}

namespace
{
// Copies by value, so later changes to the scene's lighting don't reach the snapshot. A missing
// function, probe or settings source leaves the defaults: hasAmbientProbe false and lightmap
// counts of 0.
void CopySceneLightingSettings(SharedLightingSettings& settings)
{
    const SceneLightingFunctions& lighting = GetSceneLightingFunctions();
    if (const SphericalHarmonicsL2* ambient = lighting.getAmbientProbe != nullptr ? lighting.getAmbientProbe() : nullptr)
    {
        settings.ambientProbe = *ambient;
        settings.hasAmbientProbe = true;
    }
    LightmapSettingsSource* source = GetLightmapSettingsSource();
    if (const LightmapSettings* lightmaps = source != nullptr ? source->GetActive() : nullptr)
    {
        settings.lightmapCount = lightmaps->GetLightmapCount();
        settings.lightmapsMode = lightmaps->GetLightmapsMode();
        settings.hasLightProbes = lightmaps->HasLightProbesWithData();
    }
}
} // namespace

// Blocks on culling fences as it goes, so the first call can be slow and later ones just return
// the pointer. Each step syncs the fence of the data it is about to read, so moving a step up
// means moving its sync too.
SharedCameraRenderData& CullResults::GetOrCreateSharedRenderData()
{
    if (m_Shared != nullptr)
        return *m_Shared;
    // The pointer is stored before the snapshot is filled. A cullingFinished listener that asks
    // for the shared data again therefore gets this same, partly built object instead of starting
    // a second build.
    m_Shared = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
    sceneCullingFence.Sync();
    // Runs after the scene fence, because the terrain manager works from finished visible lists,
    // and before the queue is prepared, so that what it changes in the results can still become
    // render nodes.
    if (ITerrainManager* terrains = GetITerrainManager(); terrains != nullptr && terrainRecords != nullptr)
        terrains->CollectVisiblePatches(*terrainRecords, *this);
    GetGlobalCallbacks().cullingFinished.Invoke(this);
    // With no lighting driver installed, the scene-only driver builds the queue. Both take the
    // same results and fill the same mainQueue.
    CameraCullingDriver* driver = GetCameraCullingDriver();
    (driver != nullptr ? *driver : GetSceneOnlyCullingDriver()).PrepareRenderNodeQueue(*this, m_Shared->mainQueue);
    // The active lights are read from here on, so light culling has to be finished.
    lightCullingFinishFence.Sync();
    // The copy holds its own light references, so loops may outlive the results.
    ActiveLights& copy = m_Shared->lights;
    for (const ActiveLight& light : activeLights.lights)
    {
        ActiveLight& record = copy.Append();
        record = light;
        if (record.light != nullptr)
            record.light->AddRef();
    }
    copy.hasMainLight = activeLights.hasMainLight;
    copy.numDirLights = activeLights.numDirLights;
    copy.numSpotLights = activeLights.numSpotLights;
    copy.numPointLights = activeLights.numPointLights;
    copy.numOffScreenSpotLights = activeLights.numOffScreenSpotLights;
    copy.numOffScreenPointLights = activeLights.numOffScreenPointLights;
    copy.anyDirectionalShadows = activeLights.anyDirectionalShadows;
    copy.directionalMixedMode2 = activeLights.directionalMixedMode2;
    copy.spotPointMixedMode2 = activeLights.spotPointMixedMode2;
    // The jobs are given the snapshot's own queue and light copy, not the results' lights, which
    // lets them keep running after the results are destroyed. With perObjectLights at 0 the lists
    // are never scheduled and stay empty.
    if (perObjectLights != 0)
        ScheduleObjectLightLists(renderingPath, m_Shared->mainQueue, copy, m_Shared->objectLights);

    // The probes the culling jobs kept, then the per-renderer probe lists over them.
    reflectionProbeCullingFence.Sync();
    // The sync above must come first, because the probe jobs write both the kept indices and
    // visibleReflectionProbeCount. A list that already has entries is kept as it is; otherwise it
    // is built from the first visibleReflectionProbeCount indices.
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes != nullptr && visibleReflectionProbes.empty() && visibleReflectionProbeCount > 0)
        BuildVisibleReflectionProbeList(visibleReflectionProbes, probes->GetCullingData(), visibleReflectionProbeIndices.data(), visibleReflectionProbeCount, nullptr, 0);
    m_Shared->reflectionProbes.assign(visibleReflectionProbes.begin(), visibleReflectionProbes.end());
    // Again the snapshot's copy of the probes is passed, which is why the assign comes first. The
    // lists are built per node of mainQueue, so the queue must already hold its nodes.
    if (perObjectLights != 0)
        ScheduleObjectReflectionProbeLists(m_Shared->mainQueue.nodes.data(), m_Shared->mainQueue.GetNodeCount(), m_Shared->reflectionProbes,
                                           m_Shared->objectReflectionProbes);
    if (probes != nullptr)
        m_Shared->reflectionProbeData.CopyFrom(probes->GetCullingData());
    if (const LightProbeProxyVolumeManager* volumes = GetLightProbeProxyVolumeManager())
        volumes->CopyVolumeRecords(m_Shared->proxyVolumes);
    CopySortingGroupRootRecords(m_Shared->sortingData);
    CopySceneLightingSettings(m_Shared->lightingSettings);
    return *m_Shared;
}

// Gives up the results' reference only. Asking for the shared data afterwards builds a new
// snapshot, while loops holding the old one keep drawing from it.
void CullResults::ReleaseSharedRenderData()
{
    if (m_Shared != nullptr)
        m_Shared->Release();
    m_Shared = nullptr;
}

// The light counts are zeroed before the early return, so they are reset for culls without
// occlusion too. An existing visibility is left alone: it points into list 0, and allocating that
// list again would free the array under it.
void SetupOcclusionVisibility(CullResults& results, OcclusionKitData* data)
{
    ActiveLights& lights = results.activeLights;
    lights.numDirLights = lights.numSpotLights = lights.numPointLights = 0;
    lights.numOffScreenSpotLights = lights.numOffScreenPointLights = 0;
    IUmbra* umbra = GetUmbraModule();
    if (data == nullptr || umbra == nullptr || results.occlusionVisibility != nullptr)
        return;
    const int32_t objects = umbra->GetObjectCount(data);
    // At least one slot, so the visibility never makes an array of its own.
    AllocateIndexList(results.visible[kStaticRendererList], std::max(objects, 1));
    results.occlusionVisibility = umbra->CreateVisibility(data, results.visible[kStaticRendererList].list.indices, kMemTempJobAlloc);
}

namespace
{
// Shared by all jobs of one query. Job i writes just visibilities[i] and failed[i], so the jobs
// need no lock between them. It is allocated when the query is scheduled and deleted by
// FinishOcclusionQueryJobs.
struct OcclusionQueryJobData
{
    CullResults* results;
    IUmbra* umbra;
    CameraOcclusionParameters parameters;
    // Slot 0 is the results' own visibility; the slots after it are temporary ones made for this
    // query.
    OcclusionVisibility* visibilities[kOcclusionQueryJobCount];
    uint8_t failed[kOcclusionQueryJobCount];
    int32_t count;
};

// Handles share index of count shares of the query. A nonzero return from the module means failure
// and is only noted here; the finishing step decides what follows from it.
void OcclusionQueryJob(void* userData, uint32_t index)
{
    OcclusionQueryJobData& data = *static_cast<OcclusionQueryJobData*>(userData);
    data.failed[index] = data.umbra->QueryVisibilityJob(data.visibilities[index], data.parameters, 0, int32_t(index), data.count) ? 1 : 0;
}

// Runs once, after all query jobs are done. One failed share is enough to drop the whole result,
// because a partial merge would hide renderers that the failed share should have reported.
void FinishOcclusionQueryJobs(void* userData)
{
    OcclusionQueryJobData* data = static_cast<OcclusionQueryJobData*>(userData);
    CullResults& results = *data->results;
    bool failed = false;
    for (int32_t i = 0; i < data->count; ++i)
        failed = failed || data->failed[i] != 0;
    CullIndexList& list = results.visible[kStaticRendererList];
    if (failed)
    {
        // Every static renderer counts as visible to occlusion this time.
        results.useOcclusionCulling = false;
        // With useOcclusionCulling off, the scene-only driver treats list 0 like the other lists
        // and fills it by plane culling, starting from an empty list.
        list.list.count = 0;
    }
    else
    {
        CameraOcclusionRecord record;
        record.indices = list.list.indices;
        record.capacity = list.capacity;
        record.visibility = results.occlusionVisibility;
        data->umbra->MergeVisibilities(record, results.occlusionData, data->visibilities, data->count);
        // The clamp keeps later loops over the list inside its storage if the merge reports more
        // objects than there are slots: 120 reported with a capacity of 100 gives 100.
        list.list.count = std::min(record.count, list.capacity);
    }
    // Starts at 1 because slot 0 belongs to the results, whose destructor destroys it. The
    // temporaries were created without an array of ours, hence the 1 here where the destructor
    // passes 0.
    for (int32_t i = 1; i < data->count; ++i)
        data->umbra->DestroyVisibility(data->visibilities[i], 1, kMemTempJobAlloc);
    NuvroDelete(data, kMemTempJobAlloc);
}
} // namespace

int32_t GetOcclusionQueryJobCount(uint32_t workers, bool singleJob) { return (workers < 3 || singleJob) ? 1 : kOcclusionQueryJobCount; }

// Needs SetupOcclusionVisibility to have run. When it returns early nothing is put on the fence,
// and list 0 is left as it was.
void ScheduleOcclusionQueryJobs(CullResults& results, bool orthographic, bool singleJob)
{
    IUmbra* umbra = GetUmbraModule();
    if (!results.useOcclusionCulling || results.occlusionVisibility == nullptr || umbra == nullptr)
        return;
    OcclusionQueryJobData* data = NuvroNew<OcclusionQueryJobData>(kMemTempJobAlloc);
    data->results = &results;
    data->umbra = umbra;
    data->parameters.data = results.occlusionData;
    data->parameters.portalStates = results.occlusionPortalStates;
    data->parameters.view = MakeOcclusionCameraView(results.parameters, orthographic);
    // Read once, so that the number of shares and the choice between running here and scheduling
    // rest on the same value.
    const uint32_t workers = GetJobQueueConcurrentWorkerCount();
    data->count = GetOcclusionQueryJobCount(workers, singleJob);
    data->visibilities[0] = results.occlusionVisibility;
    for (int32_t i = 1; i < data->count; ++i)
        data->visibilities[i] = umbra->CreateVisibility(results.occlusionData, nullptr, kMemTempJobAlloc);
    std::fill(std::begin(data->failed), std::end(data->failed), uint8_t(0));
    // Without workers the shares run one after another on this thread and the finish step follows
    // directly. That step deletes data, so nothing may touch it afterwards.
    if (workers == 0)
    {
        for (int32_t i = 0; i < data->count; ++i)
            OcclusionQueryJob(data, uint32_t(i));
        FinishOcclusionQueryJobs(data);
        return;
    }
    ScheduleJobForEach(results.occlusionFence, &OcclusionQueryJob, data, uint32_t(data->count), &FinishOcclusionQueryJobs);
}

// Call it after SetupOcclusionVisibility and after the renderer lists are in the parameters. Each
// list gets one slot per node, the worst case in which every node is visible.
void AllocateCameraIndexLists(CullResults& results)
{
    for (int i = 0; i < kRendererListCount; ++i)
    {
        // Allocating list 0 again would free the array that the occlusion visibility writes into.
        if (i == kStaticRendererList && results.occlusionVisibility != nullptr)
            continue;
        AllocateIndexList(results.visible[i], results.parameters.renderers[i].count);
    }
}

void SetCameraCullingParameters(CullingParameters& parameters, const LODParameters& lod, uint32_t cullingMask, uint64_t sceneMask,
                                const Plane* planes, int planeCount)
{
    parameters.lodParameters = lod;
    // Extra planes are dropped and a negative count becomes 0, so the copy stays inside the fixed
    // cullingPlanes array.
    planeCount = std::clamp(planeCount, 0, kMaxCullingPlanes);
    std::copy(planes, planes + planeCount, parameters.cullingPlanes);
    parameters.cullingPlaneCount = planeCount;
    parameters.cullingMask = cullingMask;
    parameters.sceneMask = sceneMask;
    // Overwrites any layer mode set earlier, so a caller that wants another one has to set it
    // after this call.
    parameters.layerCullMode = kLayerCullNone;
}

// A camera without a game object or transform reports the identity rotation. fromCullingData stays
// 0, which lets a callback tell this case from the shadow one.
CameraRenderInfo CameraRenderInfo::FromCamera(Camera& camera, const Matrix4x4f& viewMatrix)
{
    CameraRenderInfo info;
    info.cameraType = camera.GetCameraType();
    info.viewMatrix = viewMatrix;
    info.worldToCamera = camera.GetWorldToCameraMatrix();
    info.cullingMatrix = camera.GetWorldToClipMatrix();
    info.rotation = Quaternionf::identity();
    if (GameObject* gameObject = camera.GetGameObject())
        if (Transform* transform = gameObject->QueryComponent<Transform>())
            info.rotation = transform->GetRotation();
    info.velocity = camera.GetVelocity();
    info.nearDistance = camera.GetNear();
    info.farDistance = camera.GetFar();
    info.orthographic = camera.GetOrthographic() ? 1 : 0;
    info.viewWidthAtFar = camera.GetFrustumSize(camera.GetFar()).x;
    return info;
}

// Works from the record alone, without touching a Camera. worldToCamera is recovered by inverting
// the stored cameraToWorld, the rotation is rebuilt from Euler angles, and cameraType is always 1
// here.
CameraRenderInfo CameraRenderInfo::FromShadowCullData(const ShadowCullData& data, const Matrix4x4f& viewMatrix)
{
    CameraRenderInfo info;
    info.cameraType = 1;
    info.viewMatrix = viewMatrix;
    Matrix4x4f::InvertAffine(data.cameraToWorld, info.worldToCamera);
    info.cullingMatrix = data.cullingMatrix;
    info.rotation = EulerToQuaternion(data.cameraEulerAngles, kOrderDefault);
    info.velocity = data.cameraVelocity;
    info.viewWidthAtFar = data.viewWidthAtFar;
    info.nearDistance = data.cameraNear;
    info.farDistance = data.cameraFar;
    info.orthographic = data.isOrthographic;
    info.fromCullingData = 1;
    return info;
}

namespace
{
struct VisibleRendererCallbackEntry
{
    VisibleRendererCallback callback;
    void* userData;
};

// The lists are made on first use, so callbacks can be registered during static initialisation
// whatever the file order. The type is not checked here; callers must pass 0 to
// kVisibleRendererTypeCount - 1.
std::vector<VisibleRendererCallbackEntry>& VisibleRendererCallbacks(int type)
{
    static std::vector<VisibleRendererCallbackEntry> s_Lists[kVisibleRendererTypeCount];
    return s_Lists[type];
}

// The renderer lists of the scene-only driver, culled in blocks of at least this many
// nodes per job.
constexpr int kMinNodesPerSceneCullingJob = 256;

struct SceneCullingJobData
{
    CullResults* results;
    // The camera's occlusion buffer when occlusion culling is used, else null.
    const void* occlusionBuffer;
    // Renderer types whose visible renderers are gathered for their callbacks.
    uint32_t callbackTypes;
    // A run of nodes, first up to but not including end, of one renderer list; count is how many
    // survived. Blocks must be stored in ascending order of first within a list, because
    // CombineSceneBlocks packs them in that order.
    struct Block
    {
        int list;
        int32_t first;
        int32_t end;
        int32_t count;
    };
    std::vector<Block> blocks;
};

void CullSceneBlock(void* userData, uint32_t index)
{
    SceneCullingJobData& data = *static_cast<SceneCullingJobData*>(userData);
    SceneCullingJobData::Block& block = data.blocks[index];
    CullResults& results = *data.results;
    const RendererCullList& source = results.parameters.renderers[block.list];
    // The slice starts at the block's own offset in the shared array. A block of nodes 256 to 511
    // keeps at most 256 indices, so it stays within slots 256 to 511 and blocks can run side by
    // side without a lock.
    IndexList slice(results.visible[block.list].list.indices + block.first, 0);
    CullNodeRangeByPlanes(slice, results.parameters, results.parameters.lodVisibility, source.nodes, source.bounds, block.first, block.end);
    // Narrows the slice that the plane test left, so it has to come second.
    OcclusionCullIndexList(source.nodes, source.bounds, data.occlusionBuffer, block.list == kDynamicRendererList, slice);
    block.count = slice.count;
}

// Each block wrote from its own start; the survivors move up behind the blocks before.
void CombineSceneBlocks(void* userData)
{
    SceneCullingJobData* data = static_cast<SceneCullingJobData*>(userData);
    for (const SceneCullingJobData::Block& block : data->blocks)
    {
        IndexList& list = data->results->visible[block.list].list;
        // Say block 0 to 300 kept 120 and block 300 to 600 kept 50. The first is already in place
        // and count becomes 120; the second moves slots 300 to 349 down to 120 and count becomes
        // 170. The target never lies past the source, so a forward copy is enough.
        if (list.count != block.first)
            std::copy(list.indices + block.first, list.indices + block.first + block.count, list.indices + list.count);
        list.count += block.count;
    }
    if (data->callbackTypes != 0)
    {
        CullResults& results = *data->results;
        // Done after packing, when the lists hold no gaps. This may run on a worker, so
        // visibleRenderers can be read only once sceneCullingFence is synced.
        for (int l = 0; l < kRendererListCount; ++l)
        {
            const IndexList& list = results.visible[l].list;
            const SceneNode* nodes = results.parameters.renderers[l].nodes;
            for (int32_t i = 0; i < list.count; ++i)
            {
                SceneRenderer* renderer = nodes[list.indices[i]].renderer;
                BaseRenderer* base = renderer != nullptr ? renderer->GetBaseRenderer() : nullptr;
                // A node without a base renderer gets the type count itself, which the range test
                // below rejects. That test also keeps the shift in range: type 3 checks bit 8.
                const uint32_t type = base != nullptr ? base->GetRendererType() : kVisibleRendererTypeCount;
                if (type < uint32_t(kVisibleRendererTypeCount) && (data->callbackTypes & (1u << type)) != 0)
                    results.visibleRenderers[type].push_back(renderer);
            }
        }
    }
    delete data;
}

// Culls the camera's renderer lists against its planes and the light manager's lights,
// and fills the render nodes from what is visible; probes are the lighting driver's.
class SceneOnlyCullingDriver : public CameraCullingDriver
{
public:
    void ScheduleCulling(CullResults& results) override
    {
        uint32_t callbackTypes = 0;
        for (int type = 0; type < kVisibleRendererTypeCount; ++type)
            if (HasVisibleRendererCallbacks(type))
                callbackTypes |= 1u << type;
        // The static list comes from the occlusion query when occlusion culling is used.
        results.occlusionFence.Sync();
        IUmbra* umbra = GetUmbraModule();
        const bool occlusion = results.useOcclusionCulling && results.occlusionVisibility != nullptr && umbra != nullptr;
        const void* buffer = occlusion ? umbra->GetOcclusionBuffer(results.occlusionVisibility) : nullptr;
        SceneCullingJobData* data = new SceneCullingJobData{&results, buffer, callbackTypes, {}};
        const int workers = int(GetJobQueueConcurrentWorkerCount());
        for (int list = 0; list < kRendererListCount; ++list)
        {
            CullIndexList& visible = results.visible[list];
            const RendererCullList& source = results.parameters.renderers[list];
            if (list == kStaticRendererList && occlusion)
            {
                // Drops kit indices that have no node in the renderer list, packing in place: {2,
                // -1, 5} with 4 nodes becomes {2}. kept never passes i, so no unread entry is
                // overwritten.
                int32_t kept = 0;
                for (int32_t i = 0; i < visible.list.count; ++i)
                    if (visible.list.indices[i] >= 0 && visible.list.indices[i] < source.count)
                        visible.list.indices[kept++] = visible.list.indices[i];
                visible.list.count = kept;
                // The list is culled here on the calling thread and gets no blocks, so
                // CombineSceneBlocks leaves its count alone but still gathers its renderers for
                // the callbacks.
                CullCameraIndexList(results.parameters, source.nodes, source.bounds, visible.list);
                continue;
            }
            // CombineSceneBlocks adds to this count from zero, so a leftover value would shift
            // every block.
            visible.list.count = 0;
            if (visible.list.indices == nullptr || source.count == 0)
                continue;
            // Blocks need one slot per node, so no more nodes are culled than the list has storage
            // for.
            const int32_t count = std::min(source.count, visible.capacity);
            const int jobs = workers > 0 ? std::max(1, CalculateJobCountForWorkers(count, kMinNodesPerSceneCullingJob, workers)) : 1;
            JobRange ranges[16];
            // The cap of 16 matches the ranges array, however many workers there are.
            const int blockCount = ConfigureBlockRanges(ranges, count, std::min(jobs, 16));
            for (int b = 0; b < blockCount; ++b)
                data->blocks.push_back({list, int32_t(ranges[b].start), int32_t(ranges[b].start + ranges[b].count), 0});
        }
        // On one processor a worker would only take the core from this thread.
        if (workers == 0 || data->blocks.size() <= 1 || ScheduledWorkRunsInPlace())
        {
            for (uint32_t b = 0; b < data->blocks.size(); ++b)
                CullSceneBlock(data, b);
            CombineSceneBlocks(data);
        }
        else
            ScheduleJobForEach(results.sceneCullingFence, &CullSceneBlock, data, uint32_t(data->blocks.size()), &CombineSceneBlocks);
        // Light and probe culling go on fences of their own and don't wait for the scene jobs
        // scheduled above.
        ScheduleLightCulling(results);
        ScheduleCameraReflectionProbeCulling(results);
    }

    void PrepareRenderNodeQueue(CullResults& results, RenderNodeQueue& queue) override
    {
        results.sceneCullingFence.Sync();
        RenderNodeVisibleList lists[kRenderNodeSourceCount];
        RenderNodeSourceInfo infos[kRenderNodeSourceCount];
        for (int i = 0; i < kRenderNodeSourceCount; ++i)
        {
            const RendererCullList& source = results.parameters.renderers[i];
            lists[i].indices = results.visible[i].list.indices;
            lists[i].count = uint32_t(results.visible[i].list.count);
            infos[i].bounds = source.bounds;
            infos[i].nodes = source.nodes;
            infos[i].count = uint32_t(source.count);
        }
        // The copy turns the callbacks into pointers of the base provider type that the queue
        // preparation takes, in the same order. The leading :: on the call below picks the free
        // function; without it the name would find this method.
        std::vector<CustomRenderNodeProvider*> providers(results.customCallbacks.begin(), results.customCallbacks.end());
        // Each node's fade comes from the LOD manager of its slot.
        const RenderNodeLodSlots lod(results.lodData.data(), uint32_t(results.lodData.size()));
        ::PrepareRenderNodeQueue(queue, lists, infos, lod, kRenderNodeAddProjectors, nullptr, providers.data(), providers.size());
    }
};
} // namespace

void ScheduleCameraReflectionProbeCulling(CullResults& results)
{
    // Zeroed before any return, so a cull without probes leaves the snapshot nothing to build
    // from.
    results.visibleReflectionProbeCount = 0;
    ReflectionProbes* probes = GetReflectionProbes();
    if (!results.cullReflectionProbes || probes == nullptr)
        return;
    const ReflectionProbeCullingData& data = probes->GetCullingData();
    {
        Mutex::AutoLock lock(data.mutex);
        results.reflectionProbeCandidates.clear();
        // Stops at the shorter of the two arrays, since a candidate index is used for both. A
        // probe mask of 6 meets a camera mask of 4 and is kept; a mask of 1 is not.
        for (size_t i = 0; i < data.records.size() && i < data.boxes.size(); ++i)
            if ((data.records[i].cullingMask & results.parameters.cullingMask) != 0)
                results.reflectionProbeCandidates.push_back(int32_t(i));
    }
    const int32_t count = int32_t(results.reflectionProbeCandidates.size());
    if (count == 0)
        return;
    // Room for the case that every candidate is kept. Only the first visibleReflectionProbeCount
    // entries mean anything once the jobs are done, so the rest needs no initial value.
    results.visibleReflectionProbeIndices.resize_uninitialized(size_t(count));
    // The jobs keep pointers into the results' planes, candidates, indices and count, so none of
    // these may be changed or resized until the fence is synced.
    ScheduleReflectionProbeCulling(results.reflectionProbeCullingFence, results.parameters.cullingPlanes,
                                   std::min(results.parameters.cullingPlaneCount, kMaxReflectionProbeCullingPlanes), data, results.reflectionProbeCandidates.data(),
                                   count, results.visibleReflectionProbeIndices.data(), &results.visibleReflectionProbeCount);
}

CameraCullingDriver& GetSceneOnlyCullingDriver()
{
    // One instance serves all cameras: the driver has no fields, and everything it works on is in
    // the results passed to it.
    static SceneOnlyCullingDriver s_Driver;
    return s_Driver;
}

// A type out of range is ignored. Duplicates are not filtered, so a pair added twice is called
// twice and has to be removed twice.
void AddVisibleRendererCallback(int rendererType, VisibleRendererCallback callback, void* userData)
{
    if (rendererType >= 0 && rendererType < kVisibleRendererTypeCount)
        VisibleRendererCallbacks(rendererType).push_back({callback, userData});
}

void RemoveVisibleRendererCallback(int rendererType, VisibleRendererCallback callback, void* userData)
{
    if (rendererType < 0 || rendererType >= kVisibleRendererTypeCount)
        return;
    std::vector<VisibleRendererCallbackEntry>& list = VisibleRendererCallbacks(rendererType);
    // Both function and userData must match, so several owners can register the same function.
    // Only the first match goes.
    auto found = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.callback == callback && e.userData == userData; });
    if (found != list.end())
        list.erase(found);
}

namespace
{
// The renderer classes' own per-type callbacks (their geometry preparation for the camera).
bool HasRendererTypeCallbacks(int rendererType)
{
    // Has its own upper bound, because this callback array is sized separately from the
    // visible-renderer types.
    return rendererType >= 0 && rendererType < kRendererTypeCallbackCount && GetGlobalCallbacks().rendererTypeCallbacks[rendererType].Count() != 0;
}
} // namespace

bool HasVisibleRendererCallbacks(int rendererType)
{
    if (rendererType < 0 || rendererType >= kVisibleRendererTypeCount)
        return false;
    return !VisibleRendererCallbacks(rendererType).empty() || HasRendererTypeCallbacks(rendererType);
}

namespace
{
// The callbacks receive BaseRenderer pointers passed as void*, so they must cast back to
// BaseRenderer, not SceneRenderer. All types share one camera object, and types left without a
// base renderer are skipped.
void InvokeRendererTypeCallbacksWith(const dynamic_array<SceneRenderer*> renderers[kVisibleRendererTypeCount], RendererCallbackCameraData& camera)
{
    dynamic_array<void*> bases(kMemTempAlloc);
    for (int type = 0; type < kVisibleRendererTypeCount; ++type)
    {
        if (renderers[type].empty() || !HasRendererTypeCallbacks(type))
            continue;
        bases.clear();
        for (SceneRenderer* renderer : renderers[type])
            if (BaseRenderer* base = renderer != nullptr ? renderer->GetBaseRenderer() : nullptr)
                bases.push_back(base);
        if (!bases.empty())
            GetGlobalCallbacks().rendererTypeCallbacks[type].Invoke(bases.data(), bases.size(), &camera);
    }
}
} // namespace

void InvokeRendererTypeCallbacks(const dynamic_array<SceneRenderer*> renderers[kVisibleRendererTypeCount])
{
    RendererCallbackCameraData camera;
    if (GetRenderingCameraData(camera))
        InvokeRendererTypeCallbacksWith(renderers, camera);
}

// Since each type's list is copied before its calls, a callback removed by an earlier one in the
// same round is still called once more, and one added during the round is not heard until the
// next.
void DispatchVisibleRendererCallbacks(const dynamic_array<SceneRenderer*> renderers[kVisibleRendererTypeCount], const CameraRenderInfo& info)
{
    for (int type = 0; type < kVisibleRendererTypeCount; ++type)
    {
        if (renderers[type].empty())
            continue;
        // A copy: a callback may remove itself.
        const std::vector<VisibleRendererCallbackEntry> list = VisibleRendererCallbacks(type);
        for (const VisibleRendererCallbackEntry& entry : list)
            entry.callback(entry.userData, renderers[type].data(), renderers[type].size(), info);
    }
}

void DispatchShadowCasterCallbacks(const IndexList* lists, int listCount, const ShadowCullData& data)
{
    if (data.cullingParameters == nullptr)
        return;
    // The mask covers both the registered callbacks and the renderer classes' own, as the arrays
    // gathered below feed both. With no listener at all the walk over the casters is skipped.
    uint32_t callbackTypes = 0;
    for (int type = 0; type < kVisibleRendererTypeCount; ++type)
        if (HasVisibleRendererCallbacks(type))
            callbackTypes |= 1u << type;
    if (callbackTypes == 0)
        return;
    dynamic_array<SceneRenderer*> renderers[kVisibleRendererTypeCount];
    listCount = std::clamp(listCount, 0, kRendererListCount);
    for (int l = 0; l < listCount; ++l)
    {
        const RendererCullList& list = data.cullingParameters->renderers[l];
        for (int32_t i = 0; i < lists[l].count; ++i)
        {
            const int32_t index = lists[l].indices[i];
            if (index < 0 || index >= list.count)
                continue;
            SceneRenderer* renderer = list.nodes[index].renderer;
            BaseRenderer* base = renderer != nullptr ? renderer->GetBaseRenderer() : nullptr;
            // Only the low six bits of the type are used, so 67 would count as type 3. A node
            // without a base renderer gets 14 and is passed over.
            const uint32_t type = base != nullptr ? (base->GetRendererType() & 63u) : uint32_t(kVisibleRendererTypeCount);
            if (type < uint32_t(kVisibleRendererTypeCount) && (callbackTypes & (1u << type)) != 0)
                renderers[type].push_back(renderer);
        }
    }
    // The record stores cameraToWorld; its inverse serves as the view matrix for both rounds of
    // callbacks.
    Matrix4x4f view;
    Matrix4x4f::InvertAffine(data.cameraToWorld, view);
    DispatchVisibleRendererCallbacks(renderers, CameraRenderInfo::FromShadowCullData(data, view));
    // The renderer classes prepare their casters for the shadow map as seen by the culling camera.
    RendererCallbackCameraData camera;
    // Filled by hand from the record rather than from the camera now rendering, so this works with
    // no camera rendering.
    camera.worldToCamera = view;
    camera.position = data.cameraToWorld.GetPosition();
    camera.orthographic = data.isOrthographic != 0;
    camera.nearClip = data.cameraNear;
    camera.shadowPass = true;
    InvokeRendererTypeCallbacksWith(renderers, camera);
}
