#include "Runtime/Camera/ObjectLightLists.h"

#include <algorithm>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"

namespace
{
constexpr int kMaxObjectLightJobs = 16;
constexpr uint16_t kNoBakedLightmapBelow = 0xFFFE;
constexpr uint32_t kRendererProbeUsageBits = 7u << 15;
constexpr int kOpaqueQueueLast = 2500;

struct ObjectLightJobData
{
    dynamic_array<uint8_t> needsLights{kMemTempJobAlloc};
    const RenderNodeQueue* queue = nullptr;
    const ActiveLights* lights = nullptr;
    ObjectLightLists* out = nullptr;
    uint32_t rendererCount = 0;
    JobRange ranges[kMaxObjectLightJobs];
    int jobCount = 0;
    dynamic_array<LightEntry> jobEntries[kMaxObjectLightJobs];
    dynamic_array<uint32_t> offsets{kMemTempJobAlloc};
};

bool MaterialDrawsForward(const RenderNode& node, int renderingPath)
{
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    for (int32_t m = 0; m < node.materialCount; ++m)
    {
        const RenderNodeMaterialEntry* entry = node.materialEntries != nullptr ? &node.materialEntries[m] : nullptr;
        const SharedMaterialData* material = entry != nullptr ? entry->data : nullptr;
        Shader* shader = queries != nullptr && material != nullptr ? queries->GetShader(*material) : nullptr;
        int queue = entry != nullptr ? entry->customRenderQueue : -1;
        if (queue < 0)
            queue = queries != nullptr && shader != nullptr ? queries->GetShaderRenderQueue(shader) : kDefaultShaderRenderQueue;
        if (queue > kOpaqueQueueLast)
            return true;
        const int path = renderingPath == 2 ? kSubShaderLegacyDeferred : kSubShaderDeferred;
        if (queries == nullptr || shader == nullptr || queries->GetLightingSubShader(shader, path) == -1)
            return true;
    }
    return false;
}

void MarkRenderers(ObjectLightJobData& job, int renderingPath, bool mainLightMixed)
{
    const uint32_t count = job.rendererCount;
    job.needsLights.resize_initialized(count, 0);
    if (renderingPath == 0 || renderingPath == 1)
    {
        std::fill(job.needsLights.begin(), job.needsLights.end(), uint8_t(1));
        return;
    }
    const bool fewTargets = GetGraphicsCaps().maxMRTs <= 4;
    for (uint32_t r = 0; r < count; ++r)
    {
        const RenderNode& node = job.queue->nodes[r];
        const bool marked = (fewTargets && node.data.lightmapIndex != kNoLightmapIndex) || (mainLightMixed && node.data.lightmapIndex < kNoBakedLightmapBelow) ||
                            (node.data.flags & kRendererProbeUsageBits) != 0 || MaterialDrawsForward(node, renderingPath);
        job.needsLights[r] = marked ? 1 : 0;
    }
}

bool PointLightTouches(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const RenderNode& node)
{
    if ((light.cullingMask & layerBit) == 0 || (lightmapped && light.runtimeBakeState != kLightRealtime))
        return false;
    if (!IntersectAABBSphere(node.worldAABB, light.boundingSphere))
        return false;
    const Vector3f center(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z);
    return IntersectTransformedAABBSphere(node.localAABB, node.localToWorld, node.transformType, center, light.boundingSphere.w);
}

void AddLightsOfRange(const ActiveLights& lights, size_t first, size_t count, uint32_t layerBit, bool lightmapped, const RenderNode& node, bool spots,
                      dynamic_array<LightEntry>& entries)
{
    for (size_t i = first; i < first + count && i < lights.lights.size(); ++i)
    {
        const ActiveLight& light = lights.lights[i];
        const bool touches =
            spots ? !IsSpotLightCulledForObject(light, layerBit, lightmapped, node.worldAABB, node.localAABB, node) : PointLightTouches(light, layerBit, lightmapped, node);
        if (touches)
            CalculateObjectLightImportance(lights, node.worldAABB.m_Center, int32_t(i), entries);
    }
}

void CullLightsForObjectRange(void* userData, uint32_t jobIndex)
{
    ObjectLightJobData& job = *static_cast<ObjectLightJobData*>(userData);
    const ActiveLights& lights = *job.lights;
    dynamic_array<LightEntry>& entries = job.jobEntries[jobIndex];
    const JobRange& range = job.ranges[jobIndex];
    entries.reserve(size_t(range.count) * 5);
    const size_t spots = lights.numDirLights;
    const size_t points = spots + lights.numSpotLights;
    const size_t offSpots = points + lights.numPointLights;
    const size_t offPoints = offSpots + lights.numOffScreenSpotLights;
    for (int64_t r = range.start; r < range.start + range.count; ++r)
    {
        const uint32_t start = uint32_t(entries.size());
        if (job.needsLights[size_t(r)] == 0)
        {
            job.offsets[size_t(r)] = start;
            continue;
        }
        const RenderNode& node = job.queue->nodes[size_t(r)];
        const uint32_t layerBit = 1u << (node.layer % 32);
        const bool lightmapped = node.data.lightmapIndex < kNoBakedLightmapBelow;
        for (size_t i = 0; i < lights.numDirLights && i < lights.lights.size(); ++i)
        {
            const ActiveLight& light = lights.lights[i];
            if ((light.cullingMask & layerBit) != 0 && !(lightmapped && light.runtimeBakeState != kLightRealtime))
                CalculateObjectLightImportance(lights, node.worldAABB.m_Center, int32_t(i), entries);
        }
        AddLightsOfRange(lights, spots, lights.numSpotLights, layerBit, lightmapped, node, true, entries);
        AddLightsOfRange(lights, points, lights.numPointLights, layerBit, lightmapped, node, false, entries);
        const size_t onScreenEnd = entries.size();
        AddLightsOfRange(lights, offSpots, lights.numOffScreenSpotLights, layerBit, lightmapped, node, true, entries);
        AddLightsOfRange(lights, offPoints, lights.numOffScreenPointLights, layerBit, lightmapped, node, false, entries);
        // Most important first; equal importances in light order, so every run agrees.
        std::sort(entries.begin() + start, entries.end(), [](const LightEntry& a, const LightEntry& b) {
            return a.importance != b.importance ? a.importance > b.importance : a.lightIndex < b.lightIndex;
        });
        job.offsets[size_t(r)] = start | (entries.size() > onScreenEnd ? kObjectLightListsOffScreenBit : 0u);
    }
}

void CombineObjectLightLists(void* userData)
{
    ObjectLightJobData* job = static_cast<ObjectLightJobData*>(userData);
    ObjectLightLists& out = *job->out;
    size_t total = 0;
    for (int j = 0; j < job->jobCount; ++j)
        total += job->jobEntries[j].size();
    out.entries.clear();
    out.entries.reserve(total);
    out.offsets.resize_uninitialized(size_t(job->rendererCount) + 1);
    for (int j = 0; j < job->jobCount; ++j)
    {
        const uint32_t base = uint32_t(out.entries.size());
        const JobRange& range = job->ranges[j];
        for (int64_t r = range.start; r < range.start + range.count; ++r)
        {
            const uint32_t value = job->offsets[size_t(r)];
            out.offsets[size_t(r)] = ((value & ~kObjectLightListsOffScreenBit) + base) | (value & kObjectLightListsOffScreenBit);
        }
        out.entries.insert(out.entries.end(), job->jobEntries[j].begin(), job->jobEntries[j].end());
    }
    out.offsets[job->rendererCount] = uint32_t(out.entries.size());
    NuvroDelete(job, kMemTempJobAlloc);
}
} // namespace

void ObjectLightLists::Sync()
{
    if (!fence.IsEmpty())
        SyncFences(&fence, 1);
    fence.Clear();
}

void ObjectLightLists::GetRange(uint32_t renderer, uint32_t& begin, uint32_t& end, bool& offScreen) const
{
    begin = end = 0;
    offScreen = false;
    if (renderer + 1 >= offsets.size())
        return;
    begin = offsets[renderer] & ~kObjectLightListsOffScreenBit;
    end = std::max(begin, offsets[renderer + 1] & ~kObjectLightListsOffScreenBit);
    end = std::min<uint32_t>(end, uint32_t(entries.size()));
    begin = std::min(begin, end);
    offScreen = (offsets[renderer] & kObjectLightListsOffScreenBit) != 0;
}

int CalculateObjectLightJobCount(size_t lightCount, size_t rendererCount)
{
    const uint64_t pairs = uint64_t(lightCount) * rendererCount;
    return int(std::clamp<uint64_t>((pairs + kLightPairsPerJob - 1) / kLightPairsPerJob, 1, kMaxObjectLightJobs));
}

void CalculateObjectLightImportance(const ActiveLights& lights, const Vector3f& center, int32_t lightIndex, dynamic_array<LightEntry>& entries)
{
    const ActiveLight& light = lights.lights[size_t(lightIndex)];
    float importance = light.luminance;
    const SharedLightData* data = light.light;
    if (light.type == kLightDirectional)
    {
        if (data != nullptr && data->shadowType != 0)
            importance *= 16.0f;
    }
    else if (data != nullptr)
    {
        const float range = data->GetRange();
        const Vector3f d = center - data->GetPosition();
        importance *= 1.0f / (25.0f * Dot(d, d) / (range * range) + 1.0f);
    }
    importance += light.renderMode == kLightRenderModeImportant ? 1000.0f : light.renderMode == kLightRenderModeNotImportant ? -1000.0f : 0.0f;
    entries.push_back(LightEntry{lightIndex, importance});
}

bool IsSpotLightCulledForObject(const ActiveLight& light, uint32_t layerBit, bool lightmapped, const AABB& worldBounds, const AABB& localBounds, const RenderNode& node)
{
    if ((lightmapped && light.runtimeBakeState != kLightRealtime) || (light.cullingMask & layerBit) == 0 || !IntersectAABBAABB(worldBounds, light.bounds))
        return true;
    const SharedLightData* data = light.light;
    if (data == nullptr)
        return true;
    const float nearPlane = std::max(data->range * 0.00001f, 0.0001f);
    const float farPlane = std::max(nearPlane + 0.0001f, data->range);
    Matrix4x4f projection;
    projection.SetPerspectiveCotan(data->cotanHalfSpotAngle, nearPlane, farPlane);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f a, b, c;
    MultiplyMatrices4x4(projection, flip, a);
    MultiplyMatrices4x4(a, data->worldToLight, b);
    MultiplyMatrices4x4(b, node.localToWorld, c);
    Plane planes[6];
    ExtractProjectionPlanes(c, planes);
    return !TestFrustumAABB(localBounds, planes);
}

void ScheduleObjectLightLists(int renderingPath, const RenderNodeQueue& queue, const ActiveLights& lights, ObjectLightLists& out)
{
    out.entries.clear();
    out.offsets.clear();
    const uint32_t rendererCount = queue.filledCount;
    if (rendererCount == 0 || lights.lights.empty())
        return;
    ObjectLightJobData* job = NuvroNew<ObjectLightJobData>(kMemTempJobAlloc);
    job->queue = &queue;
    job->lights = &lights;
    job->out = &out;
    job->rendererCount = rendererCount;
    const bool mainLightMixed = lights.hasMainLight != 0 && lights.lights[0].light != nullptr && lights.lights[0].runtimeBakeState == kLightMixedSubtractive;
    const int jobs = CalculateObjectLightJobCount(lights.lights.size(), rendererCount);
    const int perJob = std::max<int>(1, int(rendererCount) / jobs);
    job->jobCount = ConfigureBlockRangesWithMinIndicesPerJob(job->ranges, int(rendererCount), perJob);
    for (int j = 0; j < kMaxObjectLightJobs; ++j)
        job->jobEntries[j].set_memory_label(kMemTempJobAlloc);
    job->offsets.resize_uninitialized(rendererCount);
    MarkRenderers(*job, renderingPath, mainLightMixed);
    if (!JobSystemExists())
    {
        for (int j = 0; j < job->jobCount; ++j)
            CullLightsForObjectRange(job, uint32_t(j));
        CombineObjectLightLists(job);
        return;
    }
    ScheduleJobForEach(out.fence, &CullLightsForObjectRange, job, uint32_t(job->jobCount), &CombineObjectLightLists);
}
