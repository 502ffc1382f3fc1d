#pragma once
// Light culling of one camera: gathering the active lights, choosing the main light, the
// sphere test of spot and point lights against the culling planes (split into jobs of at
// least kMinLightsPerCullingJob lights each), their screen rectangles, and the assembly of the ActiveLights
// list in its fixed order (directional, on-screen spot, on-screen point, off-screen spot,
// off-screen point).

#include <cstdint>

#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

// A light costs tens of nanoseconds (its screen rectangle most of it), a job's hand-off to
// a worker some microseconds: a range smaller than this runs slower split than whole.
constexpr int kMinLightsPerCullingJob = 1024;
constexpr int kMaxLightCullingJobs = 16;

enum LightRuntimeBakeState : int32_t
{
    kLightRealtime = 0,
    kLightMixedSubtractive = 1,
    kLightBakedOnly = 2,
};

// One culled light. Plain data: the list that holds records owns one reference each to
// their lights (see ActiveLights).
struct ActiveLight
{
    SharedLightData* light = nullptr;
    int32_t probeOcclusionLightIndex = -1;
    int32_t occlusionMaskChannel = -1;
    int32_t lightmapBakeType = 4;
    int32_t mixedLightingMode = 0;
    uint8_t isBaked = 0;
    int32_t shadowedLightIndex = -1;
    uint8_t castsShadows = 0;
    uint8_t onScreen = 0;
    int32_t runtimeBakeState = kLightRealtime;
    uint32_t cullingMask = 0;
    uint8_t intersectsNear = 0;
    uint8_t intersectsFar = 0;
    AABB bounds;
    Rectf screenRects[2];
    uint8_t stereo = 0;
    uint8_t hasCookie = 0;
    CookieTextureDescription cookie;
    int32_t renderMode = 0;
    int32_t type = 0;
    Vector4f boundingSphere = Vector4f(0, 0, 0, 0);
    Vector3f position = Vector3f(0, 0, 0);
    float range = 0.0f;
    float luminance = 0.0f;
    uint8_t offScreen = 0;
    float fade = 1.0f;
};

struct ActiveLights
{
    dynamic_array<ActiveLight> lights{kMemTempJobAlloc};
    int32_t hasMainLight = 0;
    size_t numDirLights = 0;
    size_t numSpotLights = 0;
    size_t numPointLights = 0;
    size_t numOffScreenSpotLights = 0;
    size_t numOffScreenPointLights = 0;
    uint8_t anyDirectionalShadows = 0;
    uint8_t directionalMixedMode2 = 0;
    uint8_t spotPointMixedMode2 = 0;

    ActiveLights() = default;
    ActiveLights(const ActiveLights&) = delete;
    ActiveLights& operator=(const ActiveLights&) = delete;
    ~ActiveLights() { Clear(); }

    ActiveLight& Append();
    // Releases every record's light reference.
    void Clear();
};

int32_t GetLightRuntimeBakeState(const SharedLightData& light);
bool LightHasExtent(const SharedLightData& light);
bool IsLightActive(const SharedLightData& light, uint32_t cameraCullingMask);
float GetLightLuminance(const SharedLightData& light);

// The spot and point lights of a cull: one reference, sphere and full-shadow byte each.
struct GatheredLights
{
    dynamic_array<SharedLightData*> lights{kMemTempJobAlloc};
    dynamic_array<Vector4f> spheres{kMemTempJobAlloc};
    dynamic_array<uint8_t> fullShadows{kMemTempJobAlloc};

    GatheredLights() = default;
    GatheredLights(const GatheredLights&) = delete;
    GatheredLights& operator=(const GatheredLights&) = delete;
    ~GatheredLights() { Clear(); }
    void Clear();
};

// Walks the scene's lights in order. Directional lights go to directional (no reference
// is taken), spot and point lights to gathered; an unknown type is logged and skipped.
void GatherLights(SharedLightData* const* sceneLights, size_t count, const ShadowCullData& data, dynamic_array<SharedLightData*>& directional, GatheredLights& gathered);
// The index of the brightest light (x16 when shadowed; the first of equals), never one
// that asks not to be important; -1 when there is none.
int FindMainLight(SharedLightData* const* lights, size_t count);
void SetupDirectionalActiveLight(SharedLightData& light, ActiveLight& out);
void AddDirectionalLights(SharedLightData* const* lights, size_t count, ActiveLights& activeLights);

struct LightCullRange
{
    int32_t start = 0;
    int32_t count = 0;
    int32_t visibleCount = 0;
    int32_t fadeCount = 0;
};

// Everything one light-culling pass works with; the per-light arrays have one slot per
// gathered light.
struct LightCullJobData
{
    Plane viewPlane = Plane(Vector3f(0, 0, -1), 0);
    float farDistance = 0.0f;
    uint8_t shadowsPossible = 0;
    uint32_t cameraCullingMask = 0xFFFFFFFFu;

    const CullingParameters* cullingParameters = nullptr;
    const ShadowCullData* shadowCullData = nullptr;
    const GatheredLights* gathered = nullptr;

    dynamic_array<int32_t> visible{kMemTempJobAlloc};
    int32_t visibleCount = 0;
    dynamic_array<int32_t> faded{kMemTempJobAlloc};
    dynamic_array<float> fades{kMemTempJobAlloc};
    int32_t fadedCount = 0;
    // Two per light, set only for the lights of the visible list and the eyes drawn.
    dynamic_array<Rectf> rects{kMemTempJobAlloc};
    dynamic_array<int32_t> rectMasks{kMemTempJobAlloc};

    LightCullRange ranges[kMaxLightCullingJobs];
    int32_t rangeCount = 0;
    // The camera's occlusion buffer while occlusion culling is on for this cull, else null.
    const void* occlusionBuffer = nullptr;
};

// Copies the camera values and sizes the per-light arrays and job ranges for the
// gathered lights (workers = the job system's worker count).
void PrepareLightCullJobData(LightCullJobData& job, const CullingParameters& parameters, const ShadowCullData& data, const GatheredLights& gathered, int workers);
// Whether the jobs may use eight-lane forms where the processor has them (on by default;
// tests compare both forms, which give the same bits), and whether they do.
void AllowLightCullingWideLanes(bool allowed);
bool LightCullingUsesWideLanes();
void LightCullingJob(LightCullJobData& job, int rangeIndex);
void LightCullingJobCombine(LightCullJobData& job);
// Runs the ranges and the combine step on the job system after dependsOn. A single range
// with nothing to wait for runs at once on the calling thread, as does everything without
// a job system; the fence then stays empty, as it does when there is no light to cull.
void ScheduleLightCullingJob(JobFence& fence, const JobFence& dependsOn, LightCullJobData& job);

// Bit e of mask is set when eye e's rectangle is not empty.
void CalculateLightScreenRects(const ShadowCullData& data, const SharedLightData& light, Rectf rects[2], int32_t& mask);
// The same for the spot and point lights among lights[indices[0..count)], several at a
// time: light j's rectangles go to rects[2 j] and rects[2 j + 1], its mask to masks[j];
// other types and null entries are passed over.
void CalculateLightScreenRectsOfLights(const ShadowCullData& data, SharedLightData* const* lights, const int32_t* indices, int32_t count, Rectf* rects, int32_t* masks);
void SetupActiveLight(const LightCullJobData& job, const Vector4f& sphere, const Rectf* rects, bool stereo, bool onScreen, SharedLightData& light, ActiveLight& out, float fade);
// Appends the spot and point lights of a finished job (with the extra lights of providers,
// spot ones first in extras) and sets their counts. Extras are copied with a reference.
void AssembleSpotAndPointLights(const LightCullJobData& job, const ActiveLight* extras, size_t extraSpotCount, size_t extraPointCount, ActiveLights& activeLights);

class CullResults;

// Extra spot and point lights of providers (the particle system's lights): each provider
// is called for the spot type and then for the point type, appends records of that type
// to extras and raises the counter by as many. Main thread.
typedef void (*ExtraLightProvider)(const LightCullJobData& job, CullResults& results, dynamic_array<ActiveLight>& extras, size_t& counter, int lightType,
                                   void* userData);
void RegisterExtraLightProvider(ExtraLightProvider provider, void* userData);
void UnregisterExtraLightProvider(ExtraLightProvider provider, void* userData);
bool HasExtraLightProviders();
// Spot extras first, then point extras.
void AddExtraLights(const LightCullJobData& job, CullResults& results, dynamic_array<ActiveLight>& extras, size_t& spotCount, size_t& pointCount);

// A camera's light culling over the light manager's lights: the directional lights at
// once, the spot and point lights in jobs that wait only for the occlusion query, then a
// finishing job that completes results.activeLights (results.lightCullingFinishFence).
// Nothing without the cull's shadow culling record; with no light and no provider the
// main-light and summary flags are cleared.
void ScheduleLightCulling(CullResults& results);

// The brightest directional light of the manager whose scene mask overlaps sceneMask (with
// onlyActive, among those active for every layer), chosen as the main light is; null for none.
SharedLightData* FindBrightestDirectionalLight(bool onlyActive, uint64_t sceneMask);
// The render settings' sun, else the brightest active directional light of the mask.
SharedLightData* GetSceneSun(uint64_t sceneMask);
