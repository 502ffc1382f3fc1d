/*
 * Builds one camera's list of active lights. ScheduleLightCulling gathers the lights that pass the
 * mask, intensity and extent tests, writes the directional records at once, then splits the spot
 * and point lights into ranges that jobs sort by distance from the culling planes. A combining
 * step packs the ranges' results, and FinishLightCulling turns them into records and deletes the
 * run that held the shared state. The job data points into that run and into the CullResults, so
 * both must stay in place until the finishing step is done. Gathered lights and active records
 * each hold their own light reference, which their Clear methods release.
 */
#include "Runtime/Camera/LightCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCullingLanes.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Lighting/LightManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/MinMaxAABB.h"

namespace
{
// Reads the raw bake type and mode without looking at isBaked, whereas GetLightRuntimeBakeState
// ignores the bake type when isBaked is 0. The two can therefore answer differently for the same
// light.
bool HasMixedMode2(const SharedLightData& light)
{
    return light.bakingOutput.lightmapBakeType == 1 && light.bakingOutput.mixedLightingMode == 2;
}

// Fills the fields that every kind of light shares; position, bounds, rectangles and shadow flags
// are left to the caller. The record's earlier light pointer is overwritten without a release, so
// callers reset a fresh record first.
void CopyLightValues(SharedLightData& light, ActiveLight& out)
{
    // The record owns this reference, and ActiveLights::Clear gives it back.
    light.AddRef();
    out.light = &light;
    out.probeOcclusionLightIndex = light.bakingOutput.probeOcclusionLightIndex;
    out.occlusionMaskChannel = light.bakingOutput.occlusionMaskChannel;
    out.lightmapBakeType = light.bakingOutput.lightmapBakeType;
    out.mixedLightingMode = light.bakingOutput.mixedLightingMode;
    out.isBaked = light.bakingOutput.isBaked;
    out.runtimeBakeState = GetLightRuntimeBakeState(light);
    out.shadowedLightIndex = -1;
    out.cullingMask = light.cullingMask;
    out.hasCookie = light.hasCookie;
    out.cookie = light.cookie;
    out.renderMode = light.renderMode;
    out.type = light.type;
    out.luminance = GetLightLuminance(light);
}

// Signed distance from the plane, positive on the side the normal points to. With the job's view
// plane and a unit view direction this is the depth in front of the camera.
float DepthAlong(const Plane& plane, const Vector3f& p)
{
    return Dot(plane.normal, p) + plane.distance;
}

// Position 0, 0 and size 1, 1 in the same 0 to 1 screen space that CalculateLightScreenRects
// produces.
const Rectf kWholeScreen(0, 0, 1, 1);
} // namespace

// Growing the list may move its records, so fill the returned record before the next Append, as
// the callers here do.
ActiveLight& ActiveLights::Append()
{
    return lights.emplace_back();
}

// Gives back the references taken by CopyLightValues and by the copying of extra lights. Records
// without a light are skipped, since an extra light's record may have none. The counts and flags
// beside the list are not reset here; the functions that add lights write them anew.
void ActiveLights::Clear()
{
    for (ActiveLight& record : lights)
        if (record.light != nullptr)
            record.light->Release();
    lights.clear();
}

// The three arrays run in parallel, one entry per light, so they are emptied together.
// GatherLights stores no null pointers, hence no test before the release.
void GatheredLights::Clear()
{
    for (SharedLightData* light : lights)
        light->Release();
    lights.clear();
    spheres.clear();
    fullShadows.clear();
}

int32_t GetLightRuntimeBakeState(const SharedLightData& light)
{
    // Area shapes count as baked whatever their baking output says, which keeps them out of the
    // active list through IsLightActive.
    if (light.type == kLightRectangle || light.type == kLightDisc)
        return kLightBakedOnly;
    // Without a finished bake the stored type is replaced by 4, which matches neither test below,
    // so such a light ends up realtime even if its type says 2.
    const int32_t bakeType = light.bakingOutput.isBaked == 0 ? 4 : light.bakingOutput.lightmapBakeType;
    if (bakeType == 2)
        return kLightBakedOnly;
    // Of the mixed modes only mode 1 gets a state of its own; a light with any other mode is
    // handled as realtime here.
    if (bakeType == 1)
        return light.bakingOutput.mixedLightingMode == 1 ? kLightMixedSubtractive : kLightRealtime;
    return kLightRealtime;
}

// Rejects volumes too small to cull. The lower limits also keep the radius above zero, which the
// fade's division by the radius and the corner shortcut in LightVolumeCorners rely on. A NaN range
// fails the comparisons and counts as no extent.
bool LightHasExtent(const SharedLightData& light)
{
    if (light.type == kLightPoint)
        return light.range >= 1e-8f;
    if (light.type == kLightSpot)
        return light.range >= 0.001f && light.spotAngle >= 0.001f;
    return true;
}

bool IsLightActive(const SharedLightData& light, uint32_t cameraCullingMask)
{
    if (GetLightRuntimeBakeState(light) == kLightBakedOnly)
        return false;
    if ((light.cullingMask & cameraCullingMask) == 0)
        return false;
    // A negative intensity fails here too, so lights that subtract light do not get into the list.
    if (light.intensity < 0.001f)
        return false;
    return LightHasExtent(light);
}

// The weights add up to 1, so a white light of intensity 2 has luminance 2, while a pure green one
// of the same intensity has 1.18.
float GetLightLuminance(const SharedLightData& light)
{
    return light.intensity * (0.3f * light.color[0] + 0.59f * light.color[1] + 0.11f * light.color[2]);
}

// Directional lights go out as plain pointers because the caller uses them up before it returns.
// Spot and point lights take a reference, as jobs may read them after that. The entries of
// sceneLights must not be null.
void GatherLights(SharedLightData* const* sceneLights, size_t count, const ShadowCullData& data, dynamic_array<SharedLightData*>& directional, GatheredLights& gathered)
{
    // Without culling parameters all scene bits are set, so a light is dropped by its scene mask
    // only when that mask is 0.
    const uint64_t sceneMask = data.cullingParameters != nullptr ? data.cullingParameters->sceneMask : ~0ull;
    for (size_t i = 0; i < count; ++i)
    {
        SharedLightData& light = *sceneLights[i];
        if (!IsLightActive(light, data.cameraCullingMask) || (light.sceneCullingMask & sceneMask) == 0)
            continue;
        switch (light.type)
        {
        case kLightDirectional:
            directional.push_back(&light);
            break;
        case kLightSpot:
        case kLightPoint:
        {
            // The sphere is centred on the light's position, which for a spot is the tip of the
            // cone, so the radius must reach the rim of the flat base rather than its middle. A
            // range of 10 with a half angle of 60 degrees has the factor 2 and gives a radius of
            // 20.
            const float radius = light.type == kLightSpot ? light.range * light.invCosHalfSpotAngle : light.range;
            const Vector3f position = light.GetPosition();
            light.AddRef();
            // The three pushes belong together: the same index finds a light, its sphere and its
            // shadow flag, and later its rectangles and mask in the job data.
            gathered.lights.push_back(&light);
            gathered.spheres.push_back(Vector4f(position.x, position.y, position.z, radius));
            gathered.fullShadows.push_back(light.shadowType != 0 && light.shadowStrength >= 1.0f ? 1 : 0);
            break;
        }
        // Rectangle and disc lights do not get this far, as IsLightActive has already turned them
        // down as baked.
        default:
            ErrorStringObject("Unsupported light type", light.instanceID);
            break;
        }
    }
}

// Returns the index of the light with the highest score, or -1 when the list is empty or holds
// just lights marked as not important. A shadow caster's luminance counts sixteenfold, so one of
// luminance 1 scores 16 and beats an unshadowed light of 10.
int FindMainLight(SharedLightData* const* lights, size_t count)
{
    int best = -1;
    // Starting below zero lets a light of luminance 0 still become the main light when there is no
    // better one.
    float bestScore = -1.0f;
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData& light = *lights[i];
        if (light.renderMode == kLightRenderModeNotImportant)
            continue;
        float score = GetLightLuminance(light);
        if (light.shadowType != 0)
            score *= 16.0f;
        // The strict comparison keeps the earlier light on a tie, so the choice depends on the
        // order of the input.
        if (score > bestScore)
        {
            bestScore = score;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// A directional light reaches everywhere, so nothing is tested: the bounds are infinite, both eyes
// get the whole screen and the fade is full. castsShadows is set without looking at the light's
// shadowType, so it says that distance does not rule shadows out, not that the light has them.
void SetupDirectionalActiveLight(SharedLightData& light, ActiveLight& out)
{
    // Resetting first leaves defaults in the fields that are not set below, such as the bounding
    // sphere and the near and far flags.
    out = ActiveLight();
    CopyLightValues(light, out);
    const float inf = std::numeric_limits<float>::infinity();
    out.onScreen = 1;
    out.castsShadows = 1;
    out.bounds = AABB(Vector3f(0, 0, 0), Vector3f(inf, inf, inf));
    out.screenRects[0] = kWholeScreen;
    out.screenRects[1] = kWholeScreen;
    out.offScreen = 0;
    out.fade = 1.0f;
}

// Puts the main light first and the others after it in their input order, so hasMainLight tells
// whether record 0 is the main light. The list must be empty on entry for that to hold.
void AddDirectionalLights(SharedLightData* const* lights, size_t count, ActiveLights& activeLights)
{
    activeLights.anyDirectionalShadows = 0;
    activeLights.directionalMixedMode2 = 0;
    const int mainLight = FindMainLight(lights, count);
    if (mainLight >= 0)
    {
        SetupDirectionalActiveLight(*lights[mainLight], activeLights.Append());
        activeLights.directionalMixedMode2 = HasMixedMode2(*lights[mainLight]) ? 1 : 0;
    }
    activeLights.hasMainLight = mainLight >= 0 ? 1 : 0;
    for (size_t i = 0; i < count; ++i)
    {
        SharedLightData& light = *lights[i];
        // This test stands before the skip of the main light so that the main light's shadows are
        // counted as well.
        if (light.shadowType != 0)
            activeLights.anyDirectionalShadows = 1;
        if (static_cast<int>(i) == mainLight)
            continue;
        SetupDirectionalActiveLight(light, activeLights.Append());
        if (HasMixedMode2(light))
            activeLights.directionalMixedMode2 = 1;
    }
    // Takes the size of the whole list, which equals the number of directional lights only because
    // they are the first to be added.
    activeLights.numDirLights = activeLights.lights.size();
}

// Sets up everything the range jobs read and sizes the arrays they write, so no job has to grow a
// shared array. The job keeps pointers to parameters, data and gathered, and these must outlive
// the last job.
void PrepareLightCullJobData(LightCullJobData& job, const CullingParameters& parameters, const ShadowCullData& data, const GatheredLights& gathered, int workers)
{
    // The plane passes through the camera and faces along the view. Looking along +z from z = 5
    // gives the distance -5, so a point at z = 12 has a depth of 7.
    job.viewPlane = Plane(data.viewDirection, -Dot(data.viewDirection, data.cameraPosition));
    job.farDistance = data.farPlaneDistance;
    // When the shadow distance does not reach past the near plane, no spot or point light can be
    // marked as casting shadows, and SetupActiveLight skips its range tests.
    job.shadowsPossible = data.shadowDistance > data.cameraNear ? 1 : 0;
    job.cameraCullingMask = data.cameraCullingMask;
    job.cullingParameters = &parameters;
    job.shadowCullData = &data;
    job.gathered = &gathered;

    const int count = static_cast<int>(gathered.lights.size());
    job.visible.resize_uninitialized(static_cast<size_t>(count));
    job.faded.resize_uninitialized(static_cast<size_t>(count));
    job.fades.resize_uninitialized(static_cast<size_t>(count));
    // Only the visible lights' rectangles are read (in the eyes drawn), and each range's
    // job sets those; every range's job clears its lights' masks before it sets any.
    job.rects.resize_uninitialized(static_cast<size_t>(count) * 2);
    job.rectMasks.resize_uninitialized(static_cast<size_t>(count));
    job.visibleCount = 0;
    job.fadedCount = 0;
    job.rangeCount = 0;
    // With no lights rangeCount stays 0, which ScheduleLightCullingJob takes as nothing to run.
    if (count == 0)
        return;
    const int jobCount = CalculateJobCountForWorkers(count, kMinLightsPerCullingJob, workers);
    JobRange ranges[kMaxLightCullingJobs];
    job.rangeCount = ConfigureBlockRanges(ranges, count, jobCount);
    // The ranges' own visible and fade counts start at 0 and are filled in by their jobs.
    for (int i = 0; i < job.rangeCount; ++i)
        job.ranges[i] = LightCullRange{static_cast<int32_t>(ranges[i].start), static_cast<int32_t>(ranges[i].count), 0, 0};
}

namespace
{
// Sorts lights first .. end - 1 by their spheres' distances outside the planes (the
// smallest violation over the planes the centre is outside of, so a light outside a
// frustum corner may count as visible although it touches no plane's inside): into the
// visible list when under the radius, else into the faded list with their fade when under
// twice the radius, the counts going on from where they stand. Both lists are written for
// every light and advanced by its outcome, so random visibility costs no mispredicted
// branch; a slot written past a list's end is rewritten by a later light or lies past the
// lists' counts.
void SortLightsByDistance(const Vector4f* spheres, int32_t first, int32_t end, const Plane* planes, int planeCount, int32_t* visibleList, int32_t& visibleCount,
                          int32_t* fadedList, float* fadeList, int32_t& fadedCount)
{
    // Counted in locals: the lists' stores could otherwise alias the counts.
    int32_t visible = visibleCount, faded = fadedCount;
    int32_t j = first;
#if defined(__SSE2__)
    // Four lights at a time, one per lane, with DistancesOutsidePlanes' operations.
    const __m128 one = _mm_set1_ps(1.0f), two = _mm_set1_ps(2.0f);
    __m128 planeLanes[kMaxCullingPlanes][4];
    SplatPlanes(planes, planeCount, planeLanes);
    for (; j + 4 <= end; j += 4)
    {
        __m128 x = _mm_loadu_ps(&spheres[j].x), y = _mm_loadu_ps(&spheres[j + 1].x);
        __m128 z = _mm_loadu_ps(&spheres[j + 2].x), r = _mm_loadu_ps(&spheres[j + 3].x);
        // Each register was loaded with one whole sphere; after the transpose x holds the four x
        // values, and so on, with the four radii in r.
        _MM_TRANSPOSE4_PS(x, y, z, r);
        const __m128 d = DistancesOutsidePlanes4(x, y, z, planeLanes, planeCount);
        const __m128 inside = _mm_cmplt_ps(d, r);
        const int insideBits = _mm_movemask_ps(inside);
        // Masking out the lanes already inside keeps the two lists apart, so a light lands in one
        // of them at most.
        const int fadingBits = _mm_movemask_ps(_mm_andnot_ps(inside, _mm_cmplt_ps(d, _mm_mul_ps(two, r))));
        alignas(16) float fades[4];
        // The fade is 1 at a distance of one radius and falls to 0 at two. With radius 2, a
        // distance of 3 gives 1 - (3 - 2) / 2 = 0.5.
        _mm_store_ps(fades, _mm_sub_ps(one, _mm_div_ps(_mm_sub_ps(d, r), r)));
        for (int lane = 0; lane < 4; ++lane)
        {
            // The write stays inside the range because a list never holds more entries than lights
            // already handled. Slots beyond the range belong to other jobs, so this bound matters
            // when the loop is changed.
            visibleList[visible] = j + lane;
            visible += (insideBits >> lane) & 1;
            fadedList[faded] = j + lane;
            fadeList[faded] = fades[lane];
            faded += (fadingBits >> lane) & 1;
        }
    }
#endif
    float distances[4];
    // What is left for this loop: up to three lights after the four-wide loop, or the whole range
    // when SSE2 is not available.
    const int32_t rest = end - j;
    for (int32_t done = 0; done < rest; done += 4)
    {
        const int32_t count = std::min<int32_t>(4, rest - done);
        DistancesOutsidePlanes(&spheres[j + done], count, planes, planeCount, distances);
        for (int32_t k = 0; k < count; ++k)
        {
            const float d = distances[k];
            const float r = spheres[j + done + k].w;
            const bool inside = d < r;
            visibleList[visible] = j + done + k;
            visible += inside ? 1 : 0;
            fadedList[faded] = j + done + k;
            fadeList[faded] = 1.0f - (d - r) / r;
            // The inside test is repeated so that a visible light is not put in the faded list
            // too, matching the masking in the four-wide loop.
            faded += !inside && d < 2.0f * r ? 1 : 0;
        }
    }
    visibleCount = visible;
    fadedCount = faded;
}
#if NUVRO_LIGHT_CULLING_AVX2
// For each set of eight lanes (bit k for lane k), its lanes in order at the front.
struct LaneCompaction
{
    // Slots after the kept lanes stay 0. They repeat lane 0 in a store, but the list's count does
    // not advance over them.
    alignas(32) int32_t lanes[256][8];
};

// Built at compile time. The set with bits 1, 2 and 5 (value 38) gives the row 1, 2, 5, 0, 0, 0,
// 0, 0.
constexpr LaneCompaction MakeLaneCompaction()
{
    LaneCompaction table{};
    for (int set = 0; set < 256; ++set)
        for (int lane = 0, kept = 0; lane < 8; ++lane)
            if ((set >> lane) & 1)
                table.lanes[set][kept++] = lane;
    return table;
}

constexpr LaneCompaction kLaneCompaction = MakeLaneCompaction();

// SortLightsByDistance for eight lights at a time, one per lane, with the same operations;
// answers the first light left unsorted (fewer than eight remain). FixedPlanes, when not
// 0, is the plane count, known to the compiler.
template<int FixedPlanes>
NUVRO_LIGHT_CULLING_WIDE int32_t SortLightsByDistanceLanes(const Vector4f* spheres, int32_t first, int32_t end, const Plane* planes, int planeCount,
                                                            int32_t* visibleList, int32_t& visibleCount, int32_t* fadedList, float* fadeList, int32_t& fadedCount)
{
    // Overwriting the argument with a constant gives the plane loop a fixed length, so a caller
    // must pass a FixedPlanes equal to the real count.
    if constexpr (FixedPlanes != 0)
        planeCount = FixedPlanes;
    int32_t visible = visibleCount, faded = fadedCount;
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f), two = _mm256_set1_ps(2.0f);
    // Stands in for planes whose inside the centre is on. Being the lowest value, it loses each
    // maximum against a real negative distance.
    const __m256 none = _mm256_set1_ps(-std::numeric_limits<float>::infinity());
    // Only the sign bit is set, so an exclusive or with it negates a lane.
    const __m256 sign = _mm256_set1_ps(-0.0f);
    __m256 planeLanes[kMaxCullingPlanes][4];
    for (int p = 0; p < planeCount; ++p)
    {
        planeLanes[p][0] = _mm256_set1_ps(planes[p].normal.x);
        planeLanes[p][1] = _mm256_set1_ps(planes[p].normal.y);
        planeLanes[p][2] = _mm256_set1_ps(planes[p].normal.z);
        planeLanes[p][3] = _mm256_set1_ps(planes[p].distance);
    }
    int32_t j = first;
    for (; j + 8 <= end; j += 8)
    {
        // Spheres j .. j + 3 in the low halves and j + 4 .. j + 7 in the high ones, each half
        // transposed into x, y, z and radius.
        __m128 rows[8];
        for (int k = 0; k < 8; ++k)
            rows[k] = _mm_loadu_ps(&spheres[j + k].x);
        __m256 columns[4];
        LightCullingLanes::TransposeEight(rows, columns);
        const __m256 x = columns[0], y = columns[1], z = columns[2], r = columns[3];
        __m256 closest = none, anyBelow = zero;
        for (int p = 0; p < planeCount; ++p)
        {
            const __m256* plane = planeLanes[p];
            __m256 d = _mm256_add_ps(_mm256_mul_ps(plane[0], x), _mm256_mul_ps(plane[1], y));
            d = _mm256_add_ps(_mm256_add_ps(d, _mm256_mul_ps(plane[2], z)), plane[3]);
            const __m256 below = _mm256_cmp_ps(d, zero, _CMP_LT_OS);
            anyBelow = _mm256_or_ps(anyBelow, below);
            // Distances below zero are violations, so their maximum is the smallest one: -3 and -1
            // leave -1, which becomes a distance of 1 after the sign flip.
            closest = _mm256_max_ps(closest, _mm256_blendv_ps(none, d, below));
        }
        // A centre outside no plane still has minus infinity in closest; the mask turns that lane
        // into 0, which then counts as inside for any positive radius.
        const __m256 d = _mm256_and_ps(anyBelow, _mm256_xor_ps(closest, sign));
        const __m256 inside = _mm256_cmp_ps(d, r, _CMP_LT_OS);
        const int insideBits = _mm256_movemask_ps(inside);
        const int fadingBits = _mm256_movemask_ps(_mm256_andnot_ps(inside, _mm256_cmp_ps(d, _mm256_mul_ps(two, r), _CMP_LT_OS)));
        const __m256 fades = _mm256_sub_ps(one, _mm256_div_ps(_mm256_sub_ps(d, r), r));
        // The kept lanes packed to the front of eight slots at each list's end (all within
        // the range, as the lists hold no more entries than lights before j).
        const __m256i indices = _mm256_add_epi32(_mm256_set1_epi32(j), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        const __m256i keepVisible = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneCompaction.lanes[insideBits]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(visibleList + visible), _mm256_permutevar8x32_epi32(indices, keepVisible));
        // The store above wrote eight slots, but the list grows by the number of kept lanes alone,
        // so the next store overwrites the surplus.
        visible += __builtin_popcount(static_cast<unsigned>(insideBits));
        const __m256i keepFaded = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneCompaction.lanes[fadingBits]));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(fadedList + faded), _mm256_permutevar8x32_epi32(indices, keepFaded));
        _mm256_storeu_ps(fadeList + faded, _mm256_permutevar8x32_ps(fades, keepFaded));
        faded += __builtin_popcount(static_cast<unsigned>(fadingBits));
    }
    visibleCount = visible;
    fadedCount = faded;
    // The first light not yet handled. The caller passes it on to SortLightsByDistance, which
    // continues with the same lists and counts.
    return j;
}

// The usual six culling planes take a form whose plane loop the compiler unrolls.
NUVRO_LIGHT_CULLING_WIDE int32_t SortLightsByDistanceWide(const Vector4f* spheres, int32_t first, int32_t end, const Plane* planes, int planeCount,
                                                           int32_t* visibleList, int32_t& visibleCount, int32_t* fadedList, float* fadeList, int32_t& fadedCount)
{
    if (planeCount == 6)
        return SortLightsByDistanceLanes<6>(spheres, first, end, planes, planeCount, visibleList, visibleCount, fadedList, fadeList, fadedCount);
    return SortLightsByDistanceLanes<0>(spheres, first, end, planes, planeCount, visibleList, visibleCount, fadedList, fadeList, fadedCount);
}
#endif
} // namespace

// Handles one range from start to end: sorts its lights, finds the visible ones' rectangles and
// hands the range to the occlusion module if there is one. Its own writes stay within the slots of
// its range's lights, which is what lets the ranges run at the same time.
void LightCullingJob(LightCullJobData& job, int rangeIndex)
{
    LightCullRange& range = job.ranges[rangeIndex];
    const CullingParameters& parameters = *job.cullingParameters;
    const ShadowCullData& data = *job.shadowCullData;
    const GatheredLights& gathered = *job.gathered;
    // The sorting functions keep their plane lanes in arrays of kMaxCullingPlanes entries, so a
    // larger count must be cut down. Planes past the limit are ignored.
    const int planeCount = std::min(parameters.cullingPlaneCount, kMaxCullingPlanes);
    const int32_t end = range.start + range.count;
    // The mask array was sized without being initialised, and eye bits are added with an or, so
    // stale bits would make a light look visible.
    std::fill(job.rectMasks.begin() + range.start, job.rectMasks.begin() + end, 0);
    // The lists begin at the range's own slot, but their entries are indices into all gathered
    // lights, not offsets within the range.
    int32_t* visibleList = job.visible.data() + range.start;
    int32_t* fadedList = job.faded.data() + range.start;
    float* fadeList = job.fades.data() + range.start;
    int32_t visible = 0, faded = 0;
    int32_t first = range.start;
#if NUVRO_LIGHT_CULLING_AVX2
    if (LightCullingUsesWideLanes())
        first = SortLightsByDistanceWide(gathered.spheres.data(), first, end, parameters.cullingPlanes, planeCount, visibleList, visible, fadedList, fadeList, faded);
#endif
    // Continues after the lights the eight-wide version handled, or does the whole range when that
    // version did not run.
    SortLightsByDistance(gathered.spheres.data(), first, end, parameters.cullingPlanes, planeCount, visibleList, visible, fadedList, fadeList, faded);
    // The rectangles of the visible lights only.
    if (data.wholeScreen != 0)
    {
        // Without stereo just eye 0 gets a rectangle, so the second slot stays unset and must not
        // be read.
        const int eyes = data.isStereo != 0 ? 2 : 1;
        for (int32_t i = 0; i < visible; ++i)
        {
            const int32_t j = visibleList[i];
            const SharedLightData* light = gathered.lights[j];
            if (light == nullptr || (light->type != kLightSpot && light->type != kLightPoint))
                continue;
            for (int eye = 0; eye < eyes; ++eye)
            {
                // Two rectangles are stored per light, one per eye: light 5 uses slots 10 and 11.
                job.rects[j * 2 + eye] = kWholeScreen;
                job.rectMasks[j] |= 1 << eye;
            }
        }
    }
    else
        CalculateLightScreenRectsOfLights(data, gathered.lights.data(), visibleList, visible, job.rects.data(), job.rectMasks.data());
    // Both counts are stored before CullLightsInRange is called, because the range it is handed
    // describes the lists through them.
    range.visibleCount = visible;
    range.fadeCount = faded;
    if (IUmbra* umbra = GetUmbraModule())
        umbra->CullLightsInRange(job, range);
}

// Closes the gaps between the ranges' lists, and must run after all ranges are done. If range 0
// has 3 visible lights and range 1, starting at slot 8, has 2, slots 8 and 9 move to 3 and 4 and
// the total is 5. Rectangles and masks are indexed by light, not by list position, so they stay
// where they are.
void LightCullingJobCombine(LightCullJobData& job)
{
    int32_t visible = 0, faded = 0;
    for (int i = 0; i < job.rangeCount; ++i)
    {
        const LightCullRange& range = job.ranges[i];
        // A range's lists that already stand where they go (the first range's) stay; the
        // others move down, never onto entries not yet moved.
        if (range.start != visible)
            for (int32_t k = 0; k < range.visibleCount; ++k)
                job.visible[visible + k] = job.visible[range.start + k];
        // Going through the ranges in rising order keeps this total at or below the next range's
        // start, so moves go downwards and a simple forward copy is enough.
        visible += range.visibleCount;
        if (range.start != faded)
            for (int32_t k = 0; k < range.fadeCount; ++k)
            {
                // Fade and index move together, since entry k of one list belongs to entry k of
                // the other.
                job.fades[faded + k] = job.fades[range.start + k];
                job.faded[faded + k] = job.faded[range.start + k];
            }
        faded += range.fadeCount;
    }
    job.visibleCount = visible;
    job.fadedCount = faded;
}

namespace
{
void LightCullingJobEntry(void* userData, uint32_t index)
{
    LightCullingJob(*static_cast<LightCullJobData*>(userData), static_cast<int>(index));
}

void LightCullingJobCombineEntry(void* userData)
{
    LightCullingJobCombine(*static_cast<LightCullJobData*>(userData));
}
} // namespace

// Runs the ranges and then the combining step, as jobs or directly in this call. The job data must
// stay alive and unmoved until the fence is done.
void ScheduleLightCullingJob(JobFence& fence, const JobFence& dependsOn, LightCullJobData& job)
{
    // The fence is left as the caller passed it, and the counts are already 0 from
    // PrepareLightCullJobData.
    if (job.rangeCount == 0)
        return;
    // A single range gains nothing from a job, but it may run here only if there is nothing to
    // wait for; otherwise it would start before the work it depends on.
    if (!JobSystemExists() || (job.rangeCount == 1 && dependsOn.IsEmpty()))
    {
        for (int i = 0; i < job.rangeCount; ++i)
            LightCullingJob(job, i);
        LightCullingJobCombine(job);
        return;
    }
    ScheduleJobForEachDepends(fence, LightCullingJobEntry, &job, static_cast<uint32_t>(job.rangeCount), LightCullingJobCombineEntry, dependsOn);
}

namespace
{
// The distinct corners of a light's volume in the order they first appear among the
// faces below; 0 when they cannot stand for the faces.
int LightVolumeCorners(const SharedLightData& light, Vector3f corners[8])
{
    if (light.type == kLightPoint)
    {
        // Each face corner is the centre moved by the range along every axis, the same bits
        // whichever face builds it, as long as the range is not zero (the sign of a zero
        // would depend on the order of the additions).
        const Vector3f c = light.GetPosition();
        const float r = light.range;
        // Returning 0 sends the caller to the polygon path, which deals with a zero range.
        if (!(r != 0.0f))
            return 0;
        const float x[2] = {c.x - r, c.x + r}, y[2] = {c.y - r, c.y + r}, z[2] = {c.z - r, c.z + r};
        const auto& kOrder = LightCullingLanes::kCubeCornerOrder;
        for (int i = 0; i < 8; ++i)
            corners[i] = Vector3f(x[kOrder[i][0]], y[kOrder[i][1]], z[kOrder[i][2]]);
        return 8;
    }
    if (light.type == kLightSpot)
    {
        // The base corners come first (the base face), then the apex.
        Vector3f pyramid[5];
        CalculateSpotLightCorners(light.lightToWorld, light.range, light.cotanHalfSpotAngle, pyramid);
        // CalculateSpotLightCorners puts the apex at index 0 and the base at 1 to 4, so both are
        // rearranged here into the order of the faces.
        for (int i = 0; i < 4; ++i)
            corners[i] = pyramid[1 + i];
        corners[4] = pyramid[0];
        return 5;
    }
    // Other light types have no volume to project.
    return 0;
}

// The faces of a point light's cube or a spot light's pyramid as polygons.
int LightVolumePolygons(const SharedLightData& light, Vector3f vertices[24], int counts[6])
{
    // A cube gives six faces of four corners, 24 vertices in all, which fills both output arrays.
    // A pyramid gives a base of four and four triangles, 16 vertices in five faces. Other types
    // give 0.
    int polygonCount = 0;
    if (light.type == kLightPoint)
    {
        const Vector3f c = light.GetPosition();
        const float r = light.range;
        // Each face: the axis it faces and two in-plane axes.
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-1.0f, 1.0f})
            {
                // For axis 0 and side -1, n is (-r, 0, 0), u runs along y and v along z, so the
                // four sums below go round the face at c.x - r.
                Vector3f n(0, 0, 0), u(0, 0, 0), v(0, 0, 0);
                (&n.x)[axis] = side * r;
                (&u.x)[(axis + 1) % 3] = r;
                (&v.x)[(axis + 2) % 3] = r;
                Vector3f* face = vertices + polygonCount * 4;
                face[0] = c + n - u - v;
                face[1] = c + n + u - v;
                face[2] = c + n + u + v;
                face[3] = c + n - u + v;
                counts[polygonCount++] = 4;
            }
    }
    else if (light.type == kLightSpot)
    {
        Vector3f corners[5];
        CalculateSpotLightCorners(light.lightToWorld, light.range, light.cotanHalfSpotAngle, corners);
        for (int i = 0; i < 4; ++i)
            vertices[i] = corners[1 + i];
        counts[polygonCount++] = 4;
        // The sides follow the four base vertices. Each joins the apex to two neighbouring base
        // corners, and the modulo closes the last side with corner 1.
        int next = 4;
        for (int i = 0; i < 4; ++i)
        {
            vertices[next++] = corners[0];
            vertices[next++] = corners[1 + i];
            vertices[next++] = corners[1 + (i + 1) % 4];
            counts[polygonCount++] = 3;
        }
    }
    return polygonCount;
}
} // namespace

// Finds the screen rectangle of a light's volume for each eye drawn and sets that eye's bit in
// mask. It first tries to project the bare corners, which is cheaper, and goes through the faces
// only when that is refused. A mask of 0 tells AssembleSpotAndPointLights that the volume projects
// to nothing.
void CalculateLightScreenRects(const ShadowCullData& data, const SharedLightData& light, Rectf rects[2], int32_t& mask)
{
    Vector3f corners[8];
    const int cornerCount = LightVolumeCorners(light, corners);
    Vector3f vertices[24];
    int counts[6];
    int polygonCount = -1; // the faces are built only when a volume must be clipped
    mask = 0;
    const int eyes = data.isStereo != 0 ? 2 : 1;
    for (int eye = 0; eye < eyes; ++eye)
    {
        const Matrix4x4f& worldToClip = data.isStereo != 0 ? data.stereoWorldToClip[eye] : data.worldToClip;
        MinMaxAABB bounds;
        if (cornerCount == 0 || !CalculateProjectedPointBounds(corners, cornerCount, worldToClip, bounds))
        {
            // The faces are in world space, so the second eye can reuse those built for the first.
            if (polygonCount < 0)
                polygonCount = LightVolumePolygons(light, vertices, counts);
            if (polygonCount > 0)
                CalculateProjectedBounds(vertices, counts, polygonCount, worldToClip, bounds);
        }
        // Bounds that no point was added to are not valid. This covers volumes clipped away
        // completely and light types without faces.
        if (!bounds.IsValid())
        {
            rects[eye] = Rectf();
            continue;
        }
        // Maps clip space from -1 to 1 onto 0 to 1 and turns the corners into a position and a
        // size. A span from -0.5 to 0.5 becomes position 0.25 and size 0.5.
        rects[eye] = Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f, (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
        mask |= 1 << eye;
    }
}

// Writes the full record of one spot or point light and decides whether it may cast shadows. Pass
// null rects for an off-screen light; its rectangles then keep their defaults. The second
// rectangle is read only in stereo, since the culling job leaves it unset otherwise.
void SetupActiveLight(const LightCullJobData& job, const Vector4f& sphere, const Rectf* rects, bool stereo, bool onScreen, SharedLightData& light, ActiveLight& out, float fade)
{
    const ShadowCullData& data = *job.shadowCullData;
    const Vector3f center(sphere.x, sphere.y, sphere.z);
    const float r = sphere.w;
    const float depth = DepthAlong(job.viewPlane, center);
    // Both limits are moved slightly into the view, so a volume that just touches a clip plane
    // counts as crossing it. A near distance of 0.3 becomes 0.3003 and a far distance of 1000
    // becomes 999.
    const float nearLimit = data.cameraNear * 1.001f;
    const float farLimit = job.farDistance * 0.999f;

    out = ActiveLight();
    CopyLightValues(light, out);
    out.onScreen = onScreen ? 1 : 0;
    out.stereo = stereo ? 1 : 0;
    if (rects != nullptr)
    {
        out.screenRects[0] = rects[0];
        if (stereo)
            out.screenRects[1] = rects[1];
    }
    out.fade = fade;
    out.boundingSphere = sphere;
    out.position = light.GetPosition();
    out.range = light.GetRange();

    float nearest = depth - r;
    if (light.type == kLightPoint)
    {
        out.bounds = AABB(center, Vector3f(r, r, r));
        // The factor widens the test beyond the sphere itself. At depth 10 with radius 8 the
        // sphere starts at 2, but 10 - 10.16 is below zero, so the light still counts as crossing
        // the near plane.
        out.intersectsNear = depth - 1.27f * r <= nearLimit ? 1 : 0;
        out.intersectsFar = depth + 1.27f * r >= farLimit ? 1 : 0;
    }
    else if (light.type == kLightSpot)
    {
        Vector3f corners[5];
        CalculateSpotLightCorners(light.lightToWorld, light.range, light.cotanHalfSpotAngle, corners);
        MinMaxAABB box;
        float smallest = std::numeric_limits<float>::infinity(), largest = -std::numeric_limits<float>::infinity();
        for (const Vector3f& p : corners)
        {
            // The depths come from the pyramid's corners because its sphere, centred on the apex,
            // also reaches far behind the light.
            const float d = DepthAlong(job.viewPlane, p);
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
            box.Encapsulate(p);
        }
        out.intersectsNear = smallest <= nearLimit ? 1 : 0;
        out.intersectsFar = largest >= farLimit ? 1 : 0;
        // Both values are lower limits for the light's depth, so the larger one is the tighter.
        nearest = std::max(smallest, depth - r);
        // A spot that begins past the far plane keeps its place in the list but loses its
        // rectangles. Clearing onScreen also keeps castsShadows at 0 further down.
        if (nearest > job.farDistance)
        {
            out.onScreen = 0;
            out.screenRects[0] = Rectf();
            out.screenRects[1] = Rectf();
        }
        out.bounds = box.ToAABB();
    }
    out.offScreen = onScreen ? 0 : 1;

    // Shadows need a volume that begins within the shadow distance, a shadow range past the near
    // plane and an on-screen light. Off-screen lights therefore get 0 here, and shadowType plays
    // no part.
    out.castsShadows = 0;
    if (nearest < data.shadowDistance && job.shadowsPossible != 0 && out.onScreen != 0)
    {
        out.castsShadows = 1;
        if (data.shadowRangeUseSphere != 0)
        {
            // Two spheres are apart when their centres are further from each other than the sum of
            // their radii, compared as squares to avoid the root: radii 5 and 50 give 55 and the
            // limit 3025. Lights that pass get the finer test on their bounds.
            const float reach = r + data.shadowRangeRadius;
            if (SqrMagnitude(center - data.shadowRangeCenter) > reach * reach)
                out.castsShadows = 0;
            else
                out.castsShadows = IsInsideShadowRange(data, out.bounds) ? 1 : 0;
        }
    }
}

// Appends records in a fixed order: on-screen spots, extra spots, on-screen points, extra points,
// off-screen spots, off-screen points. Readers can tell the groups apart only by the counts stored
// here, so order and counts must change together. In extras all spots must come before the points.
void AssembleSpotAndPointLights(const LightCullJobData& job, const ActiveLight* extras, size_t extraSpotCount, size_t extraPointCount, ActiveLights& activeLights)
{
    activeLights.spotPointMixedMode2 = 0;
    const GatheredLights& gathered = *job.gathered;
    const bool stereo = job.shadowCullData->isStereo != 0;

    // The off-screen list starts as the faded lights; on-screen candidates whose volume
    // projects to nothing join it with fade 1.
    dynamic_array<int32_t> offScreen(kMemTempJobAlloc);
    dynamic_array<float> offScreenFades(kMemTempJobAlloc);
    for (int32_t i = 0; i < job.fadedCount; ++i)
    {
        offScreen.push_back(job.faded[i]);
        offScreenFades.push_back(job.fades[i]);
    }

    const int32_t types[2] = {kLightSpot, kLightPoint};
    size_t onScreenCounts[2] = {0, 0};
    // One pass per type keeps each type together and preserves the order of the visible list
    // within it.
    for (int t = 0; t < 2; ++t)
    {
        for (int32_t i = 0; i < job.visibleCount; ++i)
        {
            const int32_t j = job.visible[i];
            SharedLightData& light = *gathered.lights[j];
            if (light.type != types[t])
                continue;
            // No eye has a rectangle for this light, so its rects slots may be unset and must not
            // be read.
            if (job.rectMasks[j] == 0)
            {
                offScreen.push_back(j);
                offScreenFades.push_back(1.0f);
                continue;
            }
            SetupActiveLight(job, gathered.spheres[j], &job.rects[j * 2], stereo, true, light, activeLights.Append(), 1.0f);
            if (HasMixedMode2(light))
                activeLights.spotPointMixedMode2 = 1;
            ++onScreenCounts[t];
        }
        const ActiveLight* first = t == 0 ? extras : extras + extraSpotCount;
        const size_t extraCount = t == 0 ? extraSpotCount : extraPointCount;
        for (size_t k = 0; k < extraCount; ++k)
        {
            ActiveLight& copy = activeLights.Append();
            // The copied record shares its light pointer with the extras list, which releases its
            // own reference later, so the copy needs a reference too.
            copy = first[k];
            if (copy.light != nullptr)
                copy.light->AddRef();
        }
        onScreenCounts[t] += extraCount;
    }
    activeLights.numSpotLights = onScreenCounts[0];
    activeLights.numPointLights = onScreenCounts[1];

    size_t offScreenCounts[2] = {0, 0};
    for (int t = 0; t < 2; ++t)
        for (size_t i = 0; i < offScreen.size(); ++i)
        {
            const int32_t j = offScreen[i];
            SharedLightData& light = *gathered.lights[j];
            if (light.type != types[t])
                continue;
            // Here the fade comes from the distance, or is 1 for a light that was moved over for
            // lack of a rectangle.
            SetupActiveLight(job, gathered.spheres[j], nullptr, false, false, light, activeLights.Append(), offScreenFades[i]);
            ++offScreenCounts[t];
        }
    activeLights.numOffScreenSpotLights = offScreenCounts[0];
    activeLights.numOffScreenPointLights = offScreenCounts[1];
}

namespace
{
struct ExtraLightProviderEntry
{
    ExtraLightProvider provider;
    void* userData;
};

std::vector<ExtraLightProviderEntry>& ExtraLightProviders()
{
    // Created on first use, so a provider can register during static initialisation, whatever
    // order the source files are initialised in.
    static std::vector<ExtraLightProviderEntry> s_Providers;
    return s_Providers;
}

// What one camera's light culling keeps until its finishing job: the gathered lights
// (one reference each), the job's lists and the providers' extra lights.
struct LightCullingRun
{
    // Borrowed, not owned; it must outlive the finishing job, which writes the records into it.
    CullResults* results = nullptr;
    GatheredLights gathered;
    // Points at gathered in this same object, so a run must not be copied or moved once the job
    // data is prepared.
    LightCullJobData job;
    dynamic_array<ActiveLight> extras{kMemTempJobAlloc};
    size_t extraSpotCount = 0;
    size_t extraPointCount = 0;
    bool shadows = false;
};

// Last step for a camera: appends the spot and point records, culls their shadow casters if
// wanted, and frees the run. Nothing may touch the run or its job data afterwards.
void FinishLightCulling(void* userData)
{
    LightCullingRun* run = static_cast<LightCullingRun*>(userData);
    CullResults& results = *run->results;
    ActiveLights& lights = results.activeLights;
    // The directional records are already in the list and were given their shadow indices earlier,
    // so the assignment below starts after them.
    const size_t first = lights.lights.size();
    AssembleSpotAndPointLights(run->job, run->extras.data(), run->extraSpotCount, run->extraPointCount, lights);
    if (run->shadows)
    {
        const size_t firstRecord = results.shadowedLights.size();
        AssignShadowedLightIndices(results, first);
        CullLocalLightShadowCasters(results, firstRecord, results.shadowedLights.size(), false);
    }
    // Must follow the assembly, which takes the records' own references; releasing earlier could
    // destroy a light still about to be copied.
    for (ActiveLight& extra : run->extras)
        if (extra.light != nullptr)
            extra.light->Release();
    delete run;
}
} // namespace

void RegisterExtraLightProvider(ExtraLightProvider provider, void* userData)
{
    // Duplicates are not filtered: a pair registered twice is called twice per type.
    ExtraLightProviders().push_back(ExtraLightProviderEntry{provider, userData});
}

// Provider and user data must both match. All equal entries go at once, so one call undoes
// repeated registrations, and an unknown pair changes nothing.
void UnregisterExtraLightProvider(ExtraLightProvider provider, void* userData)
{
    std::vector<ExtraLightProviderEntry>& providers = ExtraLightProviders();
    providers.erase(std::remove_if(providers.begin(), providers.end(),
                                   [&](const ExtraLightProviderEntry& entry) { return entry.provider == provider && entry.userData == userData; }),
                    providers.end());
}

bool HasExtraLightProviders() { return !ExtraLightProviders().empty(); }

// Asks all providers for spots before asking any for points, which gives extras the spots-first
// layout AssembleSpotAndPointLights expects. A provider must add to the count it is given as many
// records as it appends.
void AddExtraLights(const LightCullJobData& job, CullResults& results, dynamic_array<ActiveLight>& extras, size_t& spotCount, size_t& pointCount)
{
    spotCount = pointCount = 0;
    // A provider may unregister itself while it runs: walk a copy.
    const std::vector<ExtraLightProviderEntry> providers = ExtraLightProviders();
    for (const ExtraLightProviderEntry& entry : providers)
        entry.provider(job, results, extras, spotCount, kLightSpot, entry.userData);
    for (const ExtraLightProviderEntry& entry : providers)
        entry.provider(job, results, extras, pointCount, kLightPoint, entry.userData);
    // The added slots simply hold their own position: with 10 entries present and 3 extra lights,
    // they become 10, 11 and 12.
    const size_t first = results.lightIndices.size();
    results.lightIndices.resize_uninitialized(first + spotCount + pointCount);
    for (size_t i = first; i < results.lightIndices.size(); ++i)
        results.lightIndices[i] = int32_t(i);
}

// Starts the culling for one camera. Directional lights and their shadow casters are finished when
// this returns; spot and point lights are ready only once lightCullingFinishFence is done. The
// results must stay alive and unmoved until then.
void ScheduleLightCulling(CullResults& results)
{
    ActiveLights& lights = results.activeLights;
    LightManager* manager = GetLightManager();
    size_t count = 0;
    SharedLightData* const* sceneLights = manager != nullptr ? manager->GetLights(count) : nullptr;
    // Nothing to cull: the flags are cleared because AddDirectionalLights and
    // AssembleSpotAndPointLights, which normally set them, will not run. Registered providers keep
    // the work going even in a scene without lights.
    if (results.shadowCullData == nullptr || ((sceneLights == nullptr || count == 0) && !HasExtraLightProviders()))
    {
        lights.hasMainLight = 0;
        lights.anyDirectionalShadows = 0;
        lights.directionalMixedMode2 = 0;
        lights.spotPointMixedMode2 = 0;
        return;
    }
    if (sceneLights == nullptr)
        count = 0;
    // Positions and matrices are read from here on, by the gathering and by the jobs, so changed
    // transforms must be brought up to date first.
    if (manager != nullptr)
        manager->UpdateChangedLightTransforms();
    const ShadowCullData& data = *results.shadowCullData;
    // On the heap because the jobs may still use it after this function returns;
    // FinishLightCulling deletes it.
    LightCullingRun* run = new LightCullingRun();
    run->results = &results;
    run->shadows = results.cullShadowCasters;

    dynamic_array<SharedLightData*> directional(kMemTempAlloc);
    GatherLights(sceneLights, count, data, directional, run->gathered);
    AddDirectionalLights(directional.data(), directional.size(), lights);
    if (run->shadows)
    {
        // At this point the list holds just the directional records, so starting from 0 covers
        // exactly those.
        AssignShadowedLightIndices(results, 0);
        CullShadowCastersForLights(results, 0, results.shadowedLights.size(), false);
    }

    PrepareLightCullJobData(run->job, results.parameters, data, run->gathered, int(GetJobQueueConcurrentWorkerCount()));
    // The buffer has to be in place before the job is scheduled, since a range may start at once.
    if (results.useOcclusionCulling && results.occlusionVisibility != nullptr)
        if (IUmbra* umbra = GetUmbraModule())
            run->job.occlusionBuffer = umbra->GetOcclusionBuffer(results.occlusionVisibility);
    // Runs after the preparation because providers receive the job data, but before any range is
    // sorted, so the visible and faded lists have no contents yet.
    AddExtraLights(run->job, results, run->extras, run->extraSpotCount, run->extraPointCount);
    if (IEnlighten* gi = GetIEnlighten())
    {
        // The realtime GI manager takes the lights this camera can see into its solve.
        dynamic_array<SharedLightData*> visible(kMemTempAlloc);
        // These are all gathered lights, before any test against the culling planes, so some may
        // turn out to be off screen.
        visible.reserve(directional.size() + run->gathered.lights.size());
        for (SharedLightData* light : directional)
            visible.push_back(light);
        for (SharedLightData* light : run->gathered.lights)
            visible.push_back(light);
        gi->SetVisibleLights(visible.data(), visible.size());
    }
    // Waits for the occlusion work, whose buffer the ranges may be tested against.
    ScheduleLightCullingJob(results.lightCullingFence, results.occlusionFence, run->job);
    if (JobSystemExists())
        ScheduleJobDepends(results.lightCullingFinishFence, &FinishLightCulling, run, results.lightCullingFence);
    else
        FinishLightCulling(run);
}

// Chooses by FindMainLight's score, so shadow casters are favoured and lights marked as not
// important are passed over. The result carries no added reference, and is null when no light
// qualifies.
SharedLightData* FindBrightestDirectionalLight(bool onlyActive, uint64_t sceneMask)
{
    LightManager* manager = GetLightManager();
    size_t count = 0;
    SharedLightData* const* sceneLights = manager != nullptr ? manager->GetLights(count) : nullptr;
    if (sceneLights == nullptr || count == 0)
        return nullptr;
    if (onlyActive)
        manager->UpdateChangedLightTransforms();
    dynamic_array<SharedLightData*> candidates(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        SharedLightData* light = sceneLights[i];
        if (light == nullptr || light->type != kLightDirectional || (light->sceneCullingMask & sceneMask) == 0)
            continue;
        // With all camera layers allowed, a light is turned down by its culling mask only if that
        // mask is 0.
        if (onlyActive && !IsLightActive(*light, 0xFFFFFFFFu))
            continue;
        candidates.push_back(light);
    }
    const int best = FindMainLight(candidates.data(), candidates.size());
    return best >= 0 ? candidates[size_t(best)] : nullptr;
}

// A sun set in the render settings wins without any test of its activity or scene mask. The
// fallback search applies both and may return null.
SharedLightData* GetSceneSun(uint64_t sceneMask)
{
    if (LightManager* manager = GetLightManager())
        if (SharedLightData* sun = manager->GetRenderSettingsSun())
            return sun;
    return FindBrightestDirectionalLight(true, sceneMask);
}
