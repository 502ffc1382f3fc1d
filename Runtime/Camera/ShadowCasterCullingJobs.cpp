// The per-light shadow caster culling of a camera cull: each shadowed light gets a copy
// of the camera's culling parameters with its own caster planes, and its casters are
// culled from the camera's renderer lists in blocks (jobs when the job system runs),
// local lights further by their cone or sphere. While the camera's cull uses occlusion,
// a light's casters come from the occlusion kit's shadow query instead of the planes.

#include "Runtime/Camera/ShadowCasterCulling.h"

#include <algorithm>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Misc/QualitySettings.h"

namespace
{
// Passed with the node and worker counts to choose how many blocks a list gets; a list that yields
// one block adds no parallel work.
constexpr int kMinNodesPerShadowCasterJob = 4096;
// Also the size of the ranges array in CullCastersOfRecord, so the job count is clamped to it
// before the ranges are filled.
constexpr int kMaxShadowCasterJobsPerList = 16;

// State shared by the region query, the blocks and the combine step of one light. It is created
// with new in CullCastersOfRecord and deleted by CombineShadowCasterBlocks. It holds raw pointers,
// so the results and the record must outlive the scheduled jobs.
struct ShadowCasterCullingJob
{
    CullResults* results = nullptr;
    ShadowedLightCulling* record = nullptr;
    // Set by the region query once the camera's occlusion query is done and succeeded.
    bool useOcclusion = false;
    // Orders the write of useOcclusion before the blocks read it: the blocks are scheduled to
    // depend on this fence when a region query job runs.
    JobFence regionQueryFence;
    ShadowCasterCullingInfo info;
    int lightType = kLightDirectional;
    // A spot light's frustum, a point light's sphere.
    Plane spotPlanes[6];
    Vector3f center = Vector3f(0, 0, 0);
    float radius = 0.0f;
    bool local = false;
    bool bounds = false;
    // A range [first, end) of one renderer list. The block writes its survivors into the same
    // range of the caster list, so blocks can run at the same time without sharing index memory;
    // count and bounds are its results for the combine step.
    struct Block
    {
        int list;
        int32_t first;
        int32_t end;
        int32_t count;
        MinMaxAABB bounds;
    };
    std::vector<Block> blocks;
};

// Filters one range in stages, each shortening the slice in place: visibility first (occlusion kit
// or planes), then the caster rules, the cone or sphere of a local light, and last the custom
// callback. It writes only to its own block and its own part of the index array.
void CullShadowCasterBlock(void* userData, uint32_t index)
{
    ShadowCasterCullingJob& job = *static_cast<ShadowCasterCullingJob*>(userData);
    ShadowCasterCullingJob::Block& block = job.blocks[index];
    const CullingParameters& parameters = job.record->parameters;
    const RendererCullList& source = parameters.renderers[block.list];
    int32_t* indices = job.record->casters[block.list].list.indices;
    // The slice begins empty at the block's own offset. With first = 4096, its first survivor
    // lands at indices[4096], even if the block before kept only a few.
    IndexList slice(indices + block.first, 0);
    IUmbra* umbra = job.useOcclusion ? GetUmbraModule() : nullptr;
    if (umbra != nullptr)
    {
        // The kit reads candidate indices, so the range is first filled with every node index in
        // it. Input and output are the same memory: the survivors overwrite the candidates.
        for (int32_t i = block.first; i < block.end; ++i)
            indices[i] = i;
        slice.count = umbra->CullShadowCastersInRange(indices, source.bounds, 0, block.first, block.end - block.first, slice.indices);
        // The kit call receives only bounds, not the nodes or culling parameters, so the tests
        // that need them follow on what it kept.
        CullIndexListByNodeAndLayerDistance(parameters, parameters.lodVisibility, source.nodes, source.bounds, slice);
    }
    else
        CullNodeRangeByPlanes(slice, parameters, parameters.lodVisibility, source.nodes, source.bounds, block.first, block.end);
    CullShadowCasterCandidates(slice, source.nodes, source.bounds, job.info);
    if (job.local && job.lightType == kLightSpot)
        CullShadowCastersByPlanes(slice, source.nodes, source.bounds, job.info, job.spotPlanes);
    else if (job.local && job.lightType == kLightPoint)
        CullShadowCastersBySphere(slice, source.nodes, source.bounds, job.info, job.center, job.radius);
    // The callback gets the slice after the built-in tests and may shorten it, so the count and
    // the bounds are taken only afterwards.
    if (parameters.customCull != nullptr)
        parameters.customCull(source.nodes, source.bounds, slice, parameters.customCullUserData);
    block.count = slice.count;
    if (job.bounds)
        block.bounds = CalculateIndexListBounds(source.bounds, slice);
}

// Each block wrote from its own start; the survivors move up behind the blocks before.
void CombineShadowCasterBlocks(void* userData)
{
    ShadowCasterCullingJob* job = static_cast<ShadowCasterCullingJob*>(userData);
    ShadowedLightCulling& record = *job->record;
    // Relies on blocks being stored by list and then by rising start. list.count is the number of
    // survivors packed so far, so it is at most block.first and the forward copy may overlap. If
    // block [0, 100) kept 30 and block [100, 200) kept 20, the 20 move from 100 to 30 and the
    // count becomes 50.
    for (const ShadowCasterCullingJob::Block& block : job->blocks)
    {
        IndexList& list = record.casters[block.list].list;
        if (list.count != block.first)
            std::copy(list.indices + block.first, list.indices + block.first + block.count, list.indices + list.count);
        list.count += block.count;
        // A block that kept no casters has no valid bounds and must not stretch the light's box.
        if (job->bounds && block.bounds.IsValid())
        {
            const float box[6] = {block.bounds.m_Min.x, block.bounds.m_Min.y, block.bounds.m_Min.z, block.bounds.m_Max.x, block.bounds.m_Max.y, block.bounds.m_Max.z};
            float target[6] = {record.casterBounds.m_Min.x, record.casterBounds.m_Min.y, record.casterBounds.m_Min.z,
                               record.casterBounds.m_Max.x, record.casterBounds.m_Max.y, record.casterBounds.m_Max.z};
            ExtendMinMaxBounds(box, 1, target);
            record.casterBounds.m_Min = Vector3f(target[0], target[1], target[2]);
            record.casterBounds.m_Max = Vector3f(target[3], target[4], target[5]);
        }
    }
    // Last use of the job on both the inline and the scheduled path; nothing may touch it after
    // this step.
    delete job;
}

// After the camera's occlusion query: the kit narrows the light's shadow region to what
// the camera's visibility can receive. A failed camera query leaves the planes deciding.
void QueryShadowRegionOfLight(ShadowCasterCullingJob& job)
{
    CullResults& results = *job.results;
    IUmbra* umbra = GetUmbraModule();
    // Decided again here because the camera's query has finished by now, and its outcome can
    // differ from what was known when the scratch was made. If any condition fails, the blocks
    // fall back to the plane test.
    job.useOcclusion = job.record->occlusionScratch != nullptr && results.useOcclusionCulling && results.occlusionVisibility != nullptr && umbra != nullptr;
    if (!job.useOcclusion)
        return;
    CameraOcclusionParameters parameters;
    parameters.data = results.occlusionData;
    parameters.portalStates = results.occlusionPortalStates;
    const bool orthographic = results.shadowCullData != nullptr && results.shadowCullData->isOrthographic != 0;
    // The view comes from the camera's own parameters, not from the light's copy in the record,
    // whose planes have been replaced by caster planes.
    parameters.view = MakeOcclusionCameraView(results.parameters, orthographic);
    const ActiveLight& light = results.activeLights.lights[size_t(job.record->activeLightIndex)];
    const Vector3f vector = light.type == kLightDirectional ? light.light->GetDirection() : light.light->GetPosition();
    const float lightVector[3] = {vector.x, vector.y, vector.z};
    umbra->QueryShadowRegion(results.occlusionVisibility, parameters, lightVector, nullptr, 0);
}

void QueryShadowRegionJob(void* userData) { QueryShadowRegionOfLight(*static_cast<ShadowCasterCullingJob*>(userData)); }

// The default handed to ShouldSkipLightmappedShadowCasters along with the light. Without quality
// settings it is false.
bool DefaultSkipsLightmappedCasters()
{
    QualitySettings* settings = GetQualitySettingsPtr();
    return settings != nullptr && settings->GetCurrent().shadowmaskMode == 0;
}

// Culls one record's casters; inline unless jobs may be scheduled from here.
void CullCastersOfRecord(CullResults& results, ShadowedLightCulling& record, bool local, bool bounds, bool allowJobs)
{
    // These early returns come before the job is allocated, so there is nothing to free, and the
    // record's lists stay as they were.
    if (record.activeLightIndex < 0 || size_t(record.activeLightIndex) >= results.activeLights.lights.size() || results.shadowCullData == nullptr)
        return;
    const ActiveLight& light = results.activeLights.lights[size_t(record.activeLightIndex)];
    if (light.light == nullptr)
        return;
    ShadowCasterCullingJob* job = new ShadowCasterCullingJob();
    job->results = &results;
    job->record = &record;
    // Local lights cull without occlusion; the scratch is made here, on the main thread.
    IUmbra* umbra = GetUmbraModule();
    // An existing scratch is kept and not created twice. Whether the record has one also decides
    // below if a region query runs before the blocks.
    if (!local && results.useOcclusionCulling && results.occlusionVisibility != nullptr && umbra != nullptr && record.occlusionScratch == nullptr)
        record.occlusionScratch = umbra->CreateQueryScratch();
    job->info.shadowCullData = results.shadowCullData;
    job->info.layerShadowDistances = results.shadowCullData->layerCullDistances;
    job->info.casterMask = light.light->cullingMask;
    job->info.skipLightmappedCasters = ShouldSkipLightmappedShadowCasters(*light.light, DefaultSkipsLightmappedCasters()) ? 1 : 0;
    job->lightType = light.type;
    job->local = local;
    job->bounds = bounds;
    if (local && light.type == kLightSpot)
    {
        Matrix4x4f projection, flip, flipped, frustum;
        // Builds the cone's frustum from the half-angle cotangent and the range. The projection
        // looks down -z, so flip negates z to make the planes enclose points at positive z in the
        // light's space. Because worldToLight is applied first, the extracted planes are in world
        // space and can be tested against caster bounds directly.
        projection.SetPerspectiveCotan(light.light->cotanHalfSpotAngle, 0.0001f, light.light->range);
        flip.SetScale(Vector3f(1, 1, -1));
        MultiplyMatrices4x4(projection, flip, flipped);
        MultiplyMatrices4x4(flipped, light.light->worldToLight, frustum);
        ExtractProjectionPlanes(frustum, job->spotPlanes);
    }
    else if (local && light.type == kLightPoint)
    {
        job->center = light.light->GetPosition();
        job->radius = light.light->range;
    }
    // Starts the box afresh, so it covers the survivors of this cull alone.
    record.casterBounds = MinMaxAABB();
    // Zero when jobs are not allowed or there are no workers; each list then becomes a single
    // block and everything runs inline.
    const int workers = allowJobs ? int(GetJobQueueConcurrentWorkerCount()) : 0;
    for (int list = 0; list < kRendererListCount; ++list)
    {
        const RendererCullList& source = record.parameters.renderers[list];
        if (source.count <= 0 || source.nodes == nullptr)
            continue;
        // Room for the whole source list, since all nodes may survive and each block writes at its
        // source offset.
        AllocateIndexList(record.casters[list], source.count);
        const int jobs = workers > 0 ? std::max(1, CalculateJobCountForWorkers(source.count, kMinNodesPerShadowCasterJob, workers)) : 1;
        JobRange ranges[kMaxShadowCasterJobsPerList];
        const int blockCount = ConfigureBlockRanges(ranges, source.count, std::min(jobs, kMaxShadowCasterJobsPerList));
        // Appended list by list with rising starts, the order CombineShadowCasterBlocks needs to
        // pack in place.
        for (int b = 0; b < blockCount; ++b)
            job->blocks.push_back({list, int32_t(ranges[b].start), int32_t(ranges[b].start + ranges[b].count), 0, MinMaxAABB()});
    }
    // One block or none also runs inline. With no blocks the combine step is still called, because
    // it is what frees the job.
    if (workers == 0 || job->blocks.size() <= 1)
    {
        // Inline, the camera's occlusion query must be done before the kit is asked.
        if (record.occlusionScratch != nullptr)
        {
            results.occlusionFence.Sync();
            QueryShadowRegionOfLight(*job);
        }
        for (uint32_t b = 0; b < job->blocks.size(); ++b)
            CullShadowCasterBlock(job, b);
        CombineShadowCasterBlocks(job);
        return;
    }
    // Chain of dependencies: the camera's occlusion query, then this light's region query, then
    // the blocks, then the combine step. Readers of the caster lists must wait on record.fence.
    if (record.occlusionScratch != nullptr)
    {
        ScheduleJobDepends(job->regionQueryFence, &QueryShadowRegionJob, job, results.occlusionFence);
        ScheduleJobForEachDepends(record.fence, &CullShadowCasterBlock, job, uint32_t(job->blocks.size()), &CombineShadowCasterBlocks, job->regionQueryFence);
        return;
    }
    ScheduleJobForEachDepends(record.fence, &CullShadowCasterBlock, job, uint32_t(job->blocks.size()), &CombineShadowCasterBlocks, results.occlusionFence);
}
} // namespace

void PrepareLightShadowCulling(const ActiveLight& light, const ShadowCullData& data, ShadowedLightCulling& record)
{
    const CullingParameters* camera = data.cullingParameters;
    // The copy brings along the renderer lists and the custom callback that the blocks later read
    // from the record.
    if (camera != nullptr)
        record.parameters = *camera;
    const bool directional = light.type == kLightDirectional;
    const Vector3f lightVector = light.light == nullptr ? Vector3f(0, 0, 0) : directional ? light.light->GetDirection() : light.light->GetPosition();
    const uint8_t noSkippedPlanes[6] = {0, 0, 0, 0, 0, 0};
    // Converts the shadow distance to a fraction of the clip matrix's depth: a distance of 40 with
    // a far of 50 gives 0.8. A far of zero or less would make the division meaningless, so the
    // factor is 1.
    const float farFactor = data.shadowClipFar > 0.0f ? data.shadowDistance / data.shadowClipFar : 1.0f;
    ShadowCasterPlanes planes;
    // Types other than directional and point are treated as spot lights here.
    CalculateShadowCasterCullingPlanes(data.isOrthographic != 0, data.cullingPlanes, data.shadowClipToWorld, data.cameraPosition,
                                       directional ? kShadowLightDirectional : light.type == kLightPoint ? kShadowLightPoint : kShadowLightSpot, lightVector,
                                       planes, noSkippedPlanes, 1.0f, farFactor);
    const LODParameters lod = camera != nullptr ? camera->lodParameters : LODParameters();
    const uint64_t sceneMask = camera != nullptr ? camera->sceneMask : ~0ull;
    // Replaces the camera's planes in the copy with the light's caster planes, so objects outside
    // the view can still pass if their shadow may reach it.
    SetCameraCullingParameters(record.parameters, lod, data.cameraCullingMask, sceneMask, planes.planes, planes.count);
    record.parameters.cullingMatrix = data.cullingMatrix;
    record.parameters.cullingPosition = data.cameraPosition;
}

void AssignShadowedLightIndices(CullResults& results, size_t first)
{
    if (results.shadowCullData == nullptr)
        return;
    ActiveLights& lights = results.activeLights;
    for (size_t i = first; i < lights.lights.size(); ++i)
    {
        ActiveLight& light = lights.lights[i];
        if (light.onScreen == 0 || light.castsShadows == 0 || light.light == nullptr || light.light->shadowType == 0)
            continue;
        // Taken before the record is appended, so it equals the record's position in
        // shadowedLights. Running this again over the same lights would append second records and
        // overwrite their indices.
        light.shadowedLightIndex = int32_t(results.shadowedLights.size());
        // Records are held by pointer, so their addresses stay fixed while the vector grows, which
        // jobs pointing at them depend on.
        std::unique_ptr<ShadowedLightCulling>& record = results.shadowedLights.emplace_back(new ShadowedLightCulling());
        record->activeLightIndex = int32_t(i);
        PrepareLightShadowCulling(light, *results.shadowCullData, *record);
    }
}

void CullShadowCastersForLights(CullResults& results, size_t first, size_t end, bool bounds)
{
    // Lets callers pass a large end to mean all remaining records; a first at or past the end
    // culls nothing.
    end = std::min(end, results.shadowedLights.size());
    for (size_t i = first; i < end; ++i)
        CullCastersOfRecord(results, *results.shadowedLights[i], false, bounds, true);
}

void CullLocalLightShadowCasters(CullResults& results, size_t first, size_t end, bool bounds)
{
    end = std::min(end, results.shadowedLights.size());
    for (size_t i = first; i < end; ++i)
        CullCastersOfRecord(results, *results.shadowedLights[i], true, bounds, false);
}
