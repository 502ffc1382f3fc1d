#include "Runtime/Camera/ObjectLightLists.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/UnscaledBoxSphere.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Utilities/TolerantSort.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
constexpr int kMaxObjectLightJobs = 16;
// The renderers are built in chunks that the jobs take in turn, so that a thread that
// starts late or loses its core holds back at most the one chunk it is on; the thread
// that waits for the lists takes the rest. A chunk is at least 64 renderers, and
// there are at most 128 of them.
constexpr uint32_t kMinRenderersPerChunk = 64;
constexpr uint32_t kMaxRendererChunks = 128;
constexpr uint16_t kNoBakedLightmapBelow = 0xFFFE;
constexpr uint32_t kRendererProbeUsageBits = 7u << 15;
constexpr int kOpaqueQueueLast = 2500;
// Neighbouring renderers of a chunk are taken in runs: the point lights are first tested
// against the box around a run's renderers, and each renderer then tests only those that
// reach it, unless they are more than is worth it.
constexpr uint32_t kRenderersPerRun = 16;
constexpr size_t kMostRunCandidates = 16;

// Spheres to test four at a time, one array per coordinate, beside their lights' indices
// (-1 for a padding sphere, which reaches nothing).
struct SphereSpan
{
    const float* x;
    const float* y;
    const float* z;
    const float* radiusSquared;
    const int32_t* lightIndex;
};

// The bounding spheres of a range of point lights, one array per coordinate so that one
// renderer's box is tested against many of them in one loop. Spheres of a finite radius
// come first, in the order of their centres' x, so that a renderer tests only those whose
// x lies near its box; the ones of an infinite radius follow. A sphere with a NaN centre
// or radius reaches nothing and is left out. Each of the two groups is padded to a whole
// number of fours with spheres that reach nothing (NaN centre and radius), so that any
// four-aligned run of a group can be tested four at a time.
struct PointSphereTable
{
    dynamic_array<float> x{kMemTempJobAlloc}, y{kMemTempJobAlloc}, z{kMemTempJobAlloc}, radiusSquared{kMemTempJobAlloc};
    dynamic_array<int32_t> lightIndex{kMemTempJobAlloc}; // -1 for a padding sphere
    // Of the sorted spheres: the square root of the squared radius, in double, widened by
    // a relative 1e-5 (infinite where the square is).
    dynamic_array<double> widenedRadius{kMemTempJobAlloc};
    size_t sortedCount = 0;
    size_t sortedPadded = 0; // where the infinite spheres start
    float maxRadius = 0.0f;  // of the sorted spheres
    // The sorted spheres binned by x over [x[0], x[sortedCount - 1]]: bin b holds those
    // from binStarts[b] to binStarts[b + 1]. A sphere's bin is XBin of its x, which never
    // decreases as x grows, so the spheres with x in [lo, hi] all lie from the start of
    // XBin(lo) to the end of XBin(hi). Without bins (a single x, or a spread too wide or
    // narrow for a float scale) the window is found by binary search.
    static constexpr int kXBins = 64;
    int32_t binStarts[kXBins + 1] = {};
    float binOrigin = 0.0f;
    float binScale = 0.0f; // 0 without bins

    SphereSpan Spheres() const { return {x.data(), y.data(), z.data(), radiusSquared.data(), lightIndex.data()}; }

    // The bin of x, clamped to the bins; NaN goes to `nanBin`.
    int XBin(float value, int nanBin) const
    {
        const float t = (value - binOrigin) * binScale;
        if (!(t == t))
            return nanBin;
        return t <= 0.0f ? 0 : t >= float(kXBins - 1) ? kXBins - 1 : int(t);
    }
};

// The spheres of a table that may reach a run of renderers, in the table's order and
// padded to a whole number of fours.
struct RunCandidates
{
    static constexpr size_t kCapacity = kMostRunCandidates;
    static_assert(kCapacity % 4 == 0 && kCapacity <= 64);
    alignas(16) float x[kCapacity];
    alignas(16) float y[kCapacity];
    alignas(16) float z[kCapacity];
    alignas(16) float radiusSquared[kCapacity];
    int32_t lightIndex[kCapacity];
    size_t count = 0;
    SphereSpan Spheres() const { return {x, y, z, radiusSquared, lightIndex}; }
};

struct ObjectLightJobData
{
    dynamic_array<uint8_t> needsLights{kMemTempJobAlloc};
    const RenderNodeQueue* queue = nullptr;
    const ActiveLights* lights = nullptr;
    ObjectLightLists* out = nullptr;
    uint32_t rendererCount = 0;
    int jobCount = 0;
    uint32_t renderersPerChunk = 0;
    uint32_t chunkCount = 0;
    // The chunks still to build, [from, to), as from | to << 32 (see CullLightsForObjectRange).
    alignas(64) std::atomic<uint64_t> unbuiltChunks{0};
    std::atomic<bool> frontTaken{false};
    uint32_t frontChunks = 0; // built into the list; written by the front job only
    // Each chunk's entries on a cache line of their own, since threads building
    // neighbouring chunks write their arrays' sizes at every entry.
    struct alignas(64) ChunkEntries
    {
        dynamic_array<LightEntry> entries{kMemTempJobAlloc};
    };
    ChunkEntries chunks[kMaxRendererChunks];
    dynamic_array<uint32_t> offsets{kMemTempJobAlloc};
    // The directional lights most important first (their importance does not depend on
    // the renderer), so that a renderer's list starts nearly sorted.
    dynamic_array<LightEntry> directional{kMemTempJobAlloc};
    // Beside each of them: its culling mask, whether it is realtime and whether its
    // importance above holds (a light of another type is worked out per renderer); and
    // what holds for all of them, so that a renderer they all reach copies the whole list.
    struct DirectionalFilter
    {
        uint32_t cullingMask;
        bool realtime;
        bool fixedImportance;
    };
    dynamic_array<DirectionalFilter> directionalFilters{kMemTempJobAlloc};
    uint32_t directionalCommonMask = ~0u;
    bool directionalAllRealtime = true;
    bool directionalAllFixed = true;
    // The bounding spheres of the on- and off-screen point lights.
    PointSphereTable onScreenPoints, offScreenPoints;
};

struct MoreImportant
{
    bool operator()(const LightEntry& a, const LightEntry& b) const
    {
        return a.importance != b.importance ? a.importance > b.importance : a.lightIndex < b.lightIndex;
    }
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

inline void AddSpotLightsOfRange(const ActiveLights& lights, size_t first, size_t count, uint32_t layerBit, bool lightmapped, const RenderNode& node,
                                 dynamic_array<LightEntry>& entries)
{
    if (count == 0)
        return;
    for (size_t i = first; i < first + count && i < lights.lights.size(); ++i)
        if (!IsSpotLightCulledForObject(lights.lights[i], layerBit, lightmapped, node.worldAABB, node.localAABB, node))
            CalculateObjectLightImportance(lights, node.worldAABB.m_Center, int32_t(i), entries);
}

// Appends a whole list with one copy; the array's insert would first copy it aside.
void AppendEntries(dynamic_array<LightEntry>& entries, const dynamic_array<LightEntry>& more)
{
    if (more.empty())
        return;
    const size_t at = entries.size();
    entries.resize_uninitialized(at + more.size(), false);
    std::memcpy(entries.data() + at, more.data(), more.size() * sizeof(LightEntry));
}

bool LightReaches(const ActiveLight& light, uint32_t layerBit, bool lightmapped)
{
    return (light.cullingMask & layerBit) != 0 && !(lightmapped && light.runtimeBakeState != kLightRealtime);
}

// Bit k tells that the table's sphere first + k (k < count <= 64) reaches the box: the squared
// distance of its centre from the box is below its squared radius. The same operations
// in the same order as IntersectAABBSphere, so both answer alike (a NaN reaches nothing).
uint64_t SpheresReachingBox(const SphereSpan& spheres, size_t first, size_t count, const Vector3f& center, const Vector3f& extent)
{
    const float* x = spheres.x + first;
    const float* y = spheres.y + first;
    const float* z = spheres.z + first;
    const float* radiusSquared = spheres.radiusSquared + first;
    uint64_t reached = 0;
    size_t k = 0;
#if defined(__SSE2__)
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 zero = _mm_setzero_ps();
    const __m128 cx = _mm_set1_ps(center.x), cy = _mm_set1_ps(center.y), cz = _mm_set1_ps(center.z);
    const __m128 ex = _mm_set1_ps(extent.x), ey = _mm_set1_ps(extent.y), ez = _mm_set1_ps(extent.z);
    for (; k + 4 <= count; k += 4)
    {
        // max(0, d) keeps d where it is NaN, as std::max(d, 0) does.
        const __m128 dx = _mm_max_ps(zero, _mm_sub_ps(_mm_and_ps(_mm_sub_ps(_mm_loadu_ps(x + k), cx), absMask), ex));
        const __m128 dy = _mm_max_ps(zero, _mm_sub_ps(_mm_and_ps(_mm_sub_ps(_mm_loadu_ps(y + k), cy), absMask), ey));
        const __m128 dz = _mm_max_ps(zero, _mm_sub_ps(_mm_and_ps(_mm_sub_ps(_mm_loadu_ps(z + k), cz), absMask), ez));
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz));
        reached |= uint64_t(_mm_movemask_ps(_mm_cmplt_ps(sum, _mm_loadu_ps(radiusSquared + k)))) << k;
    }
#endif
    for (; k < count; ++k)
    {
        const float dx = std::max(std::fabs(x[k] - center.x) - extent.x, 0.0f);
        const float dy = std::max(std::fabs(y[k] - center.y) - extent.y, 0.0f);
        const float dz = std::max(std::fabs(z[k] - center.z) - extent.z, 0.0f);
        if (dx * dx + dy * dy + dz * dz < radiusSquared[k])
            reached |= uint64_t(1) << k;
    }
    return reached;
}

// IntersectTransformedAABBSphere, with the unscaled case (flags 0), which most renderers
// take, in line.
inline bool TransformedBoxReachesSphere(const RenderNode& node, const Vector3f& sphereCenter, float radius)
{
    if (node.transformType != 0)
        return IntersectTransformedAABBSphere(node.localAABB, node.localToWorld, node.transformType, sphereCenter, radius);
    return IntersectUnscaledTransformedAABBSphere(node.localAABB, node.localToWorld, sphereCenter, radius);
}

// The entry of a light for a renderer centred at `center`, as CalculateObjectLightImportance
// appends it.
inline LightEntry MakeLightEntry(const ActiveLights& lights, const Vector3f& center, int32_t lightIndex)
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
    return LightEntry{lightIndex, importance};
}

// The lights of the `count` (at most 64, a whole number of fours) spheres from `first`
// that touch the node: on its layer, realtime where it is lightmapped, and with a sphere
// that reaches its box. The squared distance of each sphere's centre from the world box
// goes first, and only the spheres it reaches take the other tests.
inline void AddReachingPointLightsOfBlock(const ActiveLights& lights, const SphereSpan& spheres, size_t first, size_t count, uint32_t layerBit,
                                          bool lightmapped, const RenderNode& node, dynamic_array<LightEntry>& entries)
{
    const Vector3f& center = node.worldAABB.m_Center;
    for (uint64_t bits = SpheresReachingBox(spheres, first, count, center, node.worldAABB.m_Extent); bits != 0; bits &= bits - 1)
    {
        const int32_t index = spheres.lightIndex[first + size_t(__builtin_ctzll(bits))];
        const ActiveLight& light = lights.lights[size_t(index)];
        if (!LightReaches(light, layerBit, lightmapped))
            continue;
        const Vector3f sphereCenter(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z);
        if (TransformedBoxReachesSphere(node, sphereCenter, light.boundingSphere.w))
            entries.push_back(MakeLightEntry(lights, center, index));
    }
}

// The same for the spheres from `first` to `end`, 64 at a time.
void AddReachingPointLights(const ActiveLights& lights, const SphereSpan& spheres, size_t first, size_t end, uint32_t layerBit, bool lightmapped,
                            const RenderNode& node, dynamic_array<LightEntry>& entries)
{
    for (size_t block = first; block < end; block += 64)
        AddReachingPointLightsOfBlock(lights, spheres, block, std::min<size_t>(64, end - block), layerBit, lightmapped, node, entries);
}

// The table's lights that touch the node. Of the sorted spheres only those with a centre's
// x within the box's reach of the largest radius are tested (with the rest of their
// fours): a sphere reaches the box only where |x - centre.x| - extent.x < radius, so the
// others cannot; the window is widened well beyond the rounding of that test.
void AddPointLights(const ObjectLightJobData& job, const PointSphereTable& table, uint32_t layerBit, bool lightmapped, const RenderNode& node,
                    dynamic_array<LightEntry>& entries)
{
    const Vector3f& center = node.worldAABB.m_Center;
    const Vector3f& extent = node.worldAABB.m_Extent;
    const SphereSpan spheres = table.Spheres();
    auto testRange = [&](size_t first, size_t end) { AddReachingPointLights(*job.lights, spheres, first, end, layerBit, lightmapped, node, entries); };
    if (table.sortedCount != 0)
    {
        const float reach = (table.maxRadius + extent.x) * 1.001f + (std::fabs(center.x) + std::fabs(extent.x) + table.maxRadius) * 1e-5f + 1e-30f;
        const float low = center.x - reach, high = center.x + reach;
        size_t lowest, highest;
        if (table.binScale != 0.0f)
        {
            // A NaN bound widens the window to every sphere, as the binary search does.
            lowest = size_t(table.binStarts[table.XBin(low, 0)]);
            highest = size_t(table.binStarts[table.XBin(high, PointSphereTable::kXBins - 1) + 1]);
        }
        else
        {
            const float* sortedX = table.x.data();
            lowest = size_t(std::lower_bound(sortedX, sortedX + table.sortedCount, low) - sortedX);
            highest = size_t(std::upper_bound(sortedX, sortedX + table.sortedCount, high) - sortedX);
        }
        if (lowest < highest)
            testRange(lowest & ~size_t(3), std::min((highest + 3) & ~size_t(3), table.sortedPadded));
    }
    testRange(table.sortedPadded, table.lightIndex.size());
}

// The x and y bounds of the world boxes of the renderers from `first` to `end` that need
// lights; false where one of them has an x or y centre or extent that is not finite or an
// extent below zero, where a bound is not finite, or where none needs lights. A bound may
// lie a float rounding step inside the boxes, which the candidates' margin covers. The
// bounds are left as they came out where the answer is false.
bool RunBounds(const ObjectLightJobData& job, uint32_t first, uint32_t end, float low[2], float high[2])
{
    bool any = false;
#if defined(__SSE2__)
    // Lanes 0 and 1 hold x and y. A bound that is not finite makes its difference from
    // itself NaN, which stays in the sum; a negative extent shows in the least one.
    const __m128 zero = _mm_setzero_ps();
    __m128 lows = _mm_set1_ps(std::numeric_limits<float>::infinity()), highs = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 notFinite = zero, leastExtent = zero;
    for (uint32_t r = first; r < end; ++r)
    {
        if (job.needsLights[size_t(r)] == 0)
            continue;
        const AABB& box = job.queue->nodes[size_t(r)].worldAABB;
        const __m128 center = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(&box.m_Center.x));
        const __m128 extent = _mm_loadl_pi(zero, reinterpret_cast<const __m64*>(&box.m_Extent.x));
        const __m128 from = _mm_sub_ps(center, extent), to = _mm_add_ps(center, extent);
        lows = _mm_min_ps(lows, from);
        highs = _mm_max_ps(highs, to);
        notFinite = _mm_add_ps(notFinite, _mm_add_ps(_mm_sub_ps(from, from), _mm_sub_ps(to, to)));
        leastExtent = _mm_min_ps(leastExtent, extent);
        any = true;
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(low), lows);
    _mm_storel_pi(reinterpret_cast<__m64*>(high), highs);
    const bool finite = (_mm_movemask_ps(_mm_cmpeq_ps(notFinite, zero)) & 3) == 3;
    const bool ordered = (_mm_movemask_ps(_mm_cmpge_ps(leastExtent, zero)) & 3) == 3;
#else
    const float infinity = std::numeric_limits<float>::infinity();
    float lowX = infinity, lowY = infinity, highX = -infinity, highY = -infinity;
    float notFinite = 0.0f, leastExtent = 0.0f;
    for (uint32_t r = first; r < end; ++r)
    {
        if (job.needsLights[size_t(r)] == 0)
            continue;
        const AABB& box = job.queue->nodes[size_t(r)].worldAABB;
        const float fromX = box.m_Center.x - box.m_Extent.x, toX = box.m_Center.x + box.m_Extent.x;
        const float fromY = box.m_Center.y - box.m_Extent.y, toY = box.m_Center.y + box.m_Extent.y;
        lowX = std::min(lowX, fromX);
        highX = std::max(highX, toX);
        lowY = std::min(lowY, fromY);
        highY = std::max(highY, toY);
        notFinite += ((fromX - fromX) + (toX - toX)) + ((fromY - fromY) + (toY - toY));
        leastExtent = std::min(leastExtent, std::min(box.m_Extent.x, box.m_Extent.y));
        any = true;
    }
    low[0] = lowX;
    low[1] = lowY;
    high[0] = highX;
    high[1] = highY;
    const bool finite = notFinite == 0.0f, ordered = leastExtent >= 0.0f;
#endif
    return any && finite && ordered;
}

// Puts into `candidates` the spheres of `table`, in its order, that may reach a box within
// the x and y bounds: of the sorted ones those whose distance from the bounds in x and y,
// in double, is below their radius with a margin, and all of an infinite radius. False
// where they are more than it holds. The box test of a renderer within the bounds passes
// only where the distance of the sphere's centre from its box in x and y, in exact
// numbers, is below the radius by at most a few float rounding steps of the coordinates'
// size, whatever its z; the margin (a relative 1e-5 of the radius and of the bounds' size,
// and 1e-20 for the smallest numbers) covers them many times over, so every sphere a
// renderer's test can find is among the candidates. A centre of an infinite x or y lies
// at an infinite distance and reaches no finite box.
bool CollectRunCandidates(const PointSphereTable& table, const float low[2], const float high[2], RunCandidates& candidates)
{
    size_t count = 0;
    auto add = [&](size_t k) {
        if (count == RunCandidates::kCapacity)
            return false;
        candidates.x[count] = table.x[k];
        candidates.y[count] = table.y[k];
        candidates.z[count] = table.z[k];
        candidates.radiusSquared[count] = table.radiusSquared[k];
        candidates.lightIndex[count] = table.lightIndex[k];
        ++count;
        return true;
    };
    const double lowX = double(low[0]), lowY = double(low[1]), highX = double(high[0]), highY = double(high[1]);
    const double margin = (std::max(std::fabs(lowX), std::fabs(highX)) + std::max(std::fabs(lowY), std::fabs(highY))) * 1e-5 + 1e-20;
    if (table.sortedCount != 0)
    {
        // Only centres with an x within reach of the largest radius can reach the bounds.
        const double reach = double(table.maxRadius) * (1.0 + 1e-5) + margin;
        const double from = lowX - reach, to = highX + reach;
        const float* x = table.x.data();
        size_t k = size_t(std::lower_bound(x, x + table.sortedCount, from, [](float value, double bound) { return double(value) < bound; }) - x);
        for (; k < table.sortedCount && double(x[k]) <= to; ++k)
        {
            const double dx = std::max(std::max(lowX - double(x[k]), double(x[k]) - highX), 0.0);
            const double dy = std::max(std::max(lowY - double(table.y[k]), double(table.y[k]) - highY), 0.0);
            const double radius = table.widenedRadius[k] + margin;
            if (dx * dx + dy * dy < radius * radius && !add(k))
                return false;
        }
    }
    for (size_t k = table.sortedPadded; k < table.lightIndex.size(); ++k)
        if (table.lightIndex[k] >= 0 && !add(k))
            return false;
    const float nothing = std::numeric_limits<float>::quiet_NaN();
    for (; (count & 3) != 0; ++count)
    {
        candidates.x[count] = candidates.y[count] = candidates.z[count] = candidates.radiusSquared[count] = nothing;
        candidates.lightIndex[count] = -1;
    }
    candidates.count = count;
    return true;
}

// Sorts a renderer's entries most important first with the bounded sort, which a NaN
// importance cannot take outside the list.
void SortRendererEntries(LightEntry* first, LightEntry* last)
{
    TolerantSort(first, last, MoreImportant());
}

// The same for a list whose first entries, up to `tail`, are sorted already: the few
// entries from `tail` on are sorted on their own and merged in from the back. The order
// leaves no two entries equal, so this gives the same list as sorting the whole.
void MergeSortedTail(LightEntry* first, LightEntry* tail, LightEntry* last)
{
    constexpr ptrdiff_t kMergedTail = 32;
    const ptrdiff_t tailCount = last - tail;
    if (tail == first || tailCount > kMergedTail)
    {
        SortRendererEntries(first, last);
        return;
    }
    LightEntry sortedTail[kMergedTail];
    std::copy(tail, last, sortedTail);
    SortRendererEntries(sortedTail, sortedTail + tailCount);
    // The head stays in place; from the back, the less important of the two lists' last
    // entries takes the last free place until the tail's entries are all placed.
    LightEntry* head = tail;
    LightEntry* out = last;
    ptrdiff_t remaining = tailCount;
    while (remaining > 0)
    {
        if (head != first && MoreImportant()(sortedTail[remaining - 1], *(head - 1)))
            *--out = *--head;
        else
            *--out = sortedTail[--remaining];
    }
}

// Sorts a list whose entries up to `tail` are sorted and come from lights before those
// of the tail: nothing to do without a tail, one entry moved back into place for a tail
// of one (the merge of a one-entry tail), else the merge. An entry of a later light is
// more important than an earlier one's exactly where its importance is greater (never
// for a NaN), so the single entry moves back past those of lower importance only.
inline void SortRendererEntries(LightEntry* first, LightEntry* tail, LightEntry* last)
{
    if (last - tail > 1)
    {
        MergeSortedTail(first, tail, last);
        return;
    }
    if (tail == last)
        return;
    const LightEntry entry = *tail;
    LightEntry* at = tail;
    for (; at != first && entry.importance > (at - 1)->importance; --at)
    {
        DebugAssert((at - 1)->lightIndex < entry.lightIndex);
        *at = *(at - 1);
    }
    *at = entry;
}

// The entries expected for `renderers` renderers: every directional light and a few more.
size_t EntriesGuess(const ObjectLightJobData& job, size_t renderers)
{
    return renderers * (job.directional.size() + 4);
}

// Appends the lists of the chunk's renderers to `entries`; each renderer's offset counts
// from the array's first entry.
void CullLightsForChunk(ObjectLightJobData& job, uint32_t chunk, dynamic_array<LightEntry>& entries)
{
    const ActiveLights& lights = *job.lights;
    const uint32_t first = chunk * job.renderersPerChunk;
    const uint32_t end = std::min(job.rendererCount, first + job.renderersPerChunk);
    entries.reserve(entries.size() + EntriesGuess(job, end - first), false);
    const size_t spots = lights.numDirLights;
    const size_t points = spots + lights.numSpotLights;
    const size_t offSpots = points + lights.numPointLights;
    // The candidates of the current run, where it has them.
    RunCandidates runOnScreen, runOffScreen;
    bool onScreenRun = false, offScreenRun = false;
    // The job's arrays through locals: the entries' stores could alias their fields for
    // the compiler, which would load them again after each.
    const uint8_t* needsLights = job.needsLights.data();
    uint32_t* offsets = job.offsets.data();
    const RenderNode* nodes = job.queue->nodes.data();
    for (uint32_t r = first; r < end; ++r)
    {
        if ((r - first) % kRenderersPerRun == 0)
        {
            float low[2], high[2];
            const bool bounded = RunBounds(job, r, std::min(end, r + kRenderersPerRun), low, high);
            onScreenRun = bounded && !job.onScreenPoints.lightIndex.empty() && CollectRunCandidates(job.onScreenPoints, low, high, runOnScreen);
            offScreenRun = bounded && !job.offScreenPoints.lightIndex.empty() && CollectRunCandidates(job.offScreenPoints, low, high, runOffScreen);
        }
        const uint32_t start = uint32_t(entries.size());
        if (needsLights[r] == 0)
        {
            offsets[r] = start;
            continue;
        }
        const RenderNode& node = nodes[r];
        const uint32_t layerBit = 1u << (node.layer % 32);
        const bool lightmapped = node.data.lightmapIndex < kNoBakedLightmapBelow;
        if (job.directionalAllFixed && (job.directionalCommonMask & layerBit) != 0 && (!lightmapped || job.directionalAllRealtime))
            AppendEntries(entries, job.directional);
        else
            for (size_t k = 0; k < job.directional.size(); ++k)
            {
                const ObjectLightJobData::DirectionalFilter& filter = job.directionalFilters[k];
                if ((filter.cullingMask & layerBit) == 0 || (lightmapped && !filter.realtime))
                    continue;
                if (filter.fixedImportance)
                    entries.push_back(job.directional[k]);
                else
                    CalculateObjectLightImportance(lights, node.worldAABB.m_Center, job.directional[k].lightIndex, entries);
            }
        // The directional entries keep the order of the sorted list they came from, unless
        // one of them was worked out here.
        const size_t sortedHead = job.directionalAllFixed ? entries.size() - start : 0;
        AddSpotLightsOfRange(lights, spots, lights.numSpotLights, layerBit, lightmapped, node, entries);
        if (onScreenRun)
            AddReachingPointLightsOfBlock(lights, runOnScreen.Spheres(), 0, runOnScreen.count, layerBit, lightmapped, node, entries);
        else if (!job.onScreenPoints.lightIndex.empty())
            AddPointLights(job, job.onScreenPoints, layerBit, lightmapped, node, entries);
        const size_t onScreenEnd = entries.size();
        AddSpotLightsOfRange(lights, offSpots, lights.numOffScreenSpotLights, layerBit, lightmapped, node, entries);
        if (offScreenRun)
            AddReachingPointLightsOfBlock(lights, runOffScreen.Spheres(), 0, runOffScreen.count, layerBit, lightmapped, node, entries);
        else if (!job.offScreenPoints.lightIndex.empty())
            AddPointLights(job, job.offScreenPoints, layerBit, lightmapped, node, entries);
        // Most important first; equal importances in light order, so every run agrees.
        SortRendererEntries(entries.begin() + start, entries.begin() + start + sortedHead, entries.end());
        offsets[r] = start | (entries.size() > onScreenEnd ? kObjectLightListsOffScreenBit : 0u);
    }
}

// Each job builds chunks until none is left. The first job to start takes them at `from`
// and builds them straight into the camera's list, in order; the others take them below
// `to` into their chunks' arrays, which the combine appends, so only their share of the
// entries is copied. Taking a chunk needs no ordering: what a job builds reaches the
// combine through the job's end.
void CullLightsForObjectRange(void* userData, uint32_t)
{
    ObjectLightJobData& job = *static_cast<ObjectLightJobData*>(userData);
    const bool front = !job.frontTaken.exchange(true, std::memory_order_relaxed);
    uint64_t ends = job.unbuiltChunks.load(std::memory_order_relaxed);
    for (;;)
    {
        const uint32_t from = uint32_t(ends), to = uint32_t(ends >> 32);
        if (from >= to)
            return;
        const uint32_t chunk = front ? from : to - 1;
        const uint64_t rest = front ? ends + 1 : uint64_t(to - 1) << 32 | from;
        if (!job.unbuiltChunks.compare_exchange_weak(ends, rest, std::memory_order_relaxed))
            continue;
        if (front)
        {
            CullLightsForChunk(job, chunk, job.out->entries);
            ++job.frontChunks;
        }
        else
            CullLightsForChunk(job, chunk, job.chunks[chunk].entries);
        ends = job.unbuiltChunks.load(std::memory_order_relaxed);
    }
}

void BuildPointSphereTable(const ActiveLights& lights, size_t first, size_t count, PointSphereTable& table)
{
    dynamic_array<int32_t> finite(kMemTempJobAlloc), infinite(kMemTempJobAlloc);
    for (size_t i = first; i < first + count && i < lights.lights.size(); ++i)
    {
        const Vector4f& sphere = lights.lights[i].boundingSphere;
        if (std::isnan(sphere.x) || std::isnan(sphere.y) || std::isnan(sphere.z) || std::isnan(sphere.w))
            continue;
        (std::isinf(sphere.w) ? infinite : finite).push_back(int32_t(i));
    }
    std::sort(finite.begin(), finite.end(), [&lights](int32_t a, int32_t b) {
        const float xa = lights.lights[size_t(a)].boundingSphere.x, xb = lights.lights[size_t(b)].boundingSphere.x;
        return xa != xb ? xa < xb : a < b;
    });
    auto padded = [](size_t n) { return (n + 3) & ~size_t(3); };
    table.sortedCount = finite.size();
    table.sortedPadded = padded(finite.size());
    const size_t total = table.sortedPadded + padded(infinite.size());
    table.lightIndex.resize_initialized(total, -1);
    std::copy(finite.begin(), finite.end(), table.lightIndex.begin());
    std::copy(infinite.begin(), infinite.end(), table.lightIndex.begin() + table.sortedPadded);
    const float nothing = std::numeric_limits<float>::quiet_NaN();
    table.x.resize_initialized(total, nothing);
    table.y.resize_initialized(total, nothing);
    table.z.resize_initialized(total, nothing);
    table.radiusSquared.resize_initialized(total, nothing);
    table.widenedRadius.reserve(table.sortedCount);
    for (size_t k = 0; k < total; ++k)
    {
        if (table.lightIndex[k] < 0)
            continue;
        const Vector4f& sphere = lights.lights[size_t(table.lightIndex[k])].boundingSphere;
        table.x[k] = sphere.x;
        table.y[k] = sphere.y;
        table.z[k] = sphere.z;
        table.radiusSquared[k] = sphere.w * sphere.w;
        if (k < table.sortedCount)
        {
            table.maxRadius = std::max(table.maxRadius, std::fabs(sphere.w));
            table.widenedRadius.push_back(std::sqrt(double(table.radiusSquared[k])) * (1.0 + 1e-5));
        }
    }
    if (table.sortedCount < 2)
        return;
    // Bins only where the spread and its scale are finite and positive floats.
    const float lowestX = table.x[0], spread = table.x[table.sortedCount - 1] - lowestX;
    const float scale = float(PointSphereTable::kXBins) / spread;
    if (!std::isfinite(lowestX) || !std::isfinite(spread) || !(spread > 0.0f) || !std::isfinite(scale) || !(scale > 0.0f))
        return;
    table.binOrigin = lowestX;
    table.binScale = scale;
    int bin = 0;
    table.binStarts[0] = 0;
    for (size_t k = 0; k < table.sortedCount; ++k)
        for (const int to = table.XBin(table.x[k], 0); bin < to;)
            table.binStarts[++bin] = int32_t(k);
    while (bin < PointSphereTable::kXBins)
        table.binStarts[++bin] = int32_t(table.sortedCount);
}

void PrepareLightTables(ObjectLightJobData& job)
{
    const ActiveLights& lights = *job.lights;
    const size_t directionalCount = std::min(lights.numDirLights, lights.lights.size());
    // A directional light's importance is the same for every renderer: work it out once.
    // A light of another type in the directional range is worked out per renderer.
    const Vector3f origin(0, 0, 0);
    job.directional.reserve(directionalCount);
    for (size_t i = 0; i < directionalCount; ++i)
    {
        if (lights.lights[i].type == kLightDirectional)
            CalculateObjectLightImportance(lights, origin, int32_t(i), job.directional);
        else
            job.directional.push_back(LightEntry{int32_t(i), 0.0f});
    }
    SortRendererEntries(job.directional.begin(), job.directional.end());
    job.directionalFilters.reserve(job.directional.size());
    for (const LightEntry& entry : job.directional)
    {
        const ActiveLight& light = lights.lights[size_t(entry.lightIndex)];
        const ObjectLightJobData::DirectionalFilter filter{light.cullingMask, light.runtimeBakeState == kLightRealtime, light.type == kLightDirectional};
        job.directionalFilters.push_back(filter);
        job.directionalCommonMask &= filter.cullingMask;
        job.directionalAllRealtime = job.directionalAllRealtime && filter.realtime;
        job.directionalAllFixed = job.directionalAllFixed && filter.fixedImportance;
    }
    const size_t points = lights.numDirLights + lights.numSpotLights;
    const size_t offPoints = points + lights.numPointLights + lights.numOffScreenSpotLights;
    BuildPointSphereTable(lights, points, lights.numPointLights, job.onScreenPoints);
    BuildPointSphereTable(lights, offPoints, lights.numOffScreenPointLights, job.offScreenPoints);
}

void CombineObjectLightLists(void* userData)
{
    ObjectLightJobData* job = static_cast<ObjectLightJobData*>(userData);
    ObjectLightLists& out = *job->out;
    out.offsets.resize_uninitialized(size_t(job->rendererCount) + 1);
    if (job->chunkCount == 1 && job->frontChunks == 0)
    {
        // One chunk holds the lists as they are: its entries become the camera's.
        out.entries.swap(job->chunks[0].entries);
        std::copy(job->offsets.begin(), job->offsets.end(), out.offsets.begin());
        out.offsets[job->rendererCount] = uint32_t(out.entries.size());
        NuvroDelete(job, kMemTempJobAlloc);
        return;
    }
    // The front chunks are in the list already, their offsets counted from its start.
    const uint32_t frontEnd = std::min(job->rendererCount, job->frontChunks * job->renderersPerChunk);
    std::copy(job->offsets.begin(), job->offsets.begin() + frontEnd, out.offsets.begin());
    size_t total = out.entries.size();
    for (uint32_t c = job->frontChunks; c < job->chunkCount; ++c)
        total += job->chunks[c].entries.size();
    out.entries.reserve(total);
    for (uint32_t c = job->frontChunks; c < job->chunkCount; ++c)
    {
        const uint32_t base = uint32_t(out.entries.size());
        const uint32_t first = c * job->renderersPerChunk;
        const uint32_t end = std::min(job->rendererCount, first + job->renderersPerChunk);
        for (uint32_t r = first; r < end; ++r)
        {
            const uint32_t value = job->offsets[size_t(r)];
            out.offsets[size_t(r)] = ((value & ~kObjectLightListsOffScreenBit) + base) | (value & kObjectLightListsOffScreenBit);
        }
        AppendEntries(out.entries, job->chunks[c].entries);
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
    entries.push_back(MakeLightEntry(lights, center, lightIndex));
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
    job->offsets.resize_uninitialized(rendererCount);
    PrepareLightTables(*job);
    MarkRenderers(*job, renderingPath, mainLightMixed);
    // Without workers worth the jobs, the whole list is one chunk, built here.
    if (ScheduledWorkRunsInPlace())
    {
        job->renderersPerChunk = rendererCount;
        job->chunkCount = 1;
        CullLightsForChunk(*job, 0, job->chunks[0].entries);
        CombineObjectLightLists(job);
        return;
    }
    const int perJob = std::max<int>(1, int(rendererCount) / CalculateObjectLightJobCount(lights.lights.size(), rendererCount));
    job->jobCount = CalculateJobCountForWorkers(int(rendererCount), perJob, int(GetJobQueueConcurrentWorkerCount()));
    job->renderersPerChunk = std::max(kMinRenderersPerChunk, (rendererCount + kMaxRendererChunks - 1) / kMaxRendererChunks);
    job->chunkCount = (rendererCount + job->renderersPerChunk - 1) / job->renderersPerChunk;
    job->unbuiltChunks.store(uint64_t(job->chunkCount) << 32, std::memory_order_relaxed);
    out.entries.reserve(EntriesGuess(*job, rendererCount));
    ScheduleJobForEach(out.fence, &CullLightsForObjectRange, job, uint32_t(std::min<uint32_t>(uint32_t(job->jobCount), job->chunkCount)),
                       &CombineObjectLightLists);
}
