#pragma once
// What culling one camera produces and rendering reads. A camera render builds one
// CullResults, the camera's cull fills its parameters and index lists and the culling
// driver schedules the jobs that fill the rest; readers wait for the matching fence
// first. Rendering itself reads a SharedCameraRenderData: a reference-counted snapshot
// (render nodes, lights) made once per results, which render loops may keep after the
// results are gone.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ObjectLightLists.h"
#include "Runtime/Graphics/RenderScene/ObjectReflectionProbes.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Graphics/RenderScene/SortingGroupRecords.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Utilities/dynamic_array.h"

class BaseRenderer;
class Camera;
class SceneRenderer;
class TerrainCullRecords;
struct OcclusionKitData;
struct OcclusionVisibility;
class Shader;
struct ShadowCullData;

inline constexpr int kVisibleRendererTypeCount = 14;

// A visible-index list with the storage it owns (temporary job memory).
struct CullIndexList
{
    IndexList list;
    int32_t capacity = 0;
};
void AllocateIndexList(CullIndexList& list, int32_t capacity);
void FreeIndexList(CullIndexList& list);

// A system that adds render nodes of its own to one cull's queue, after the visible
// renderers' (in the order the results list them), and is told when the results go.
class CullResultsCustomCallback : public CustomRenderNodeProvider
{
public:
    virtual void OnCullResultsDestroyed() = 0;
};

// One shadowed light's caster culling: the camera's culling parameters with the light's
// caster planes, one caster list per renderer list of the camera (filled by the jobs on
// the fence) and, when asked for, the casters' bounds.
struct ShadowedLightCulling
{
    int32_t activeLightIndex = -1; // the light's record in the cull's active lights
    CullingParameters parameters;
    CullIndexList casters[kRendererListCount];
    JobFence fence;
    MinMaxAABB casterBounds;
    // The occlusion kit's query memory while the camera's cull uses occlusion; freed
    // with the results.
    void* occlusionScratch = nullptr;
};

// The scene's lighting as it was when the snapshot was taken: the render settings'
// ambient probe and the active lightmap settings' counts.
struct SharedLightingSettings
{
    SphericalHarmonicsL2 ambientProbe{};
    bool hasAmbientProbe = false;
    int32_t lightmapCount = 0;
    int32_t lightmapsMode = 0;
    bool hasLightProbes = false;
};

// The snapshot render loops draw from. Counted: the results hold one reference, each
// loop context another; the last release destroys it.
struct SharedCameraRenderData
{
    // Out of line, so that a snapshot made with `T()` is not zeroed whole before its
    // members' own initialisers run (its queues' page tables are 64 KiB each).
    SharedCameraRenderData();

    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    RenderNodeQueue mainQueue{kMemTempJobAlloc};
    RenderNodeQueue secondQueue{kMemTempJobAlloc};
    ActiveLights lights;
    // Per renderer node of mainQueue, the lights touching it (when the results ask for
    // per-object lights); sync before reading.
    ObjectLightLists objectLights;
    // The reflection probes the camera sees (a copy of the results'), per renderer node
    // of mainQueue the probes reaching it (sync before reading), and the probe culling
    // data those entries index, copied from the probe manager.
    dynamic_array<VisibleReflectionProbe> reflectionProbes{kMemTempJobAlloc};
    ObjectReflectionProbeLists objectReflectionProbes;
    ReflectionProbeCullingData reflectionProbeData;
    SharedLightingSettings lightingSettings;
    // The light probe proxy volumes by manager index, as render nodes name them.
    dynamic_array<LightProbeProxyVolumeRecord> proxyVolumes{kMemTempJobAlloc};
    // Per sorting-group ID, the outermost group's position and key that its tree's render
    // items sort by (copied from the sorting groups once per snapshot).
    dynamic_array<SortingGroupRootRecord> sortingData{kMemTempJobAlloc};

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
};

class CullResults
{
public:
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for every culling job of the results.
    void SyncAllJobs();
    // Made on the first call (render nodes prepared, lights copied once); later calls
    // return the same snapshot.
    SharedCameraRenderData& GetOrCreateSharedRenderData();
    SharedCameraRenderData* GetSharedRenderDataIfCreated() const { return m_Shared; }
    void ReleaseSharedRenderData();

    JobFence occlusionFence;
    JobFence sceneCullingFence;
    JobFence lightCullingFinishFence;
    JobFence lightCullingFence;
    // The lighting driver's post-cull job, which fills willRenderObjectRenderers and
    // visibleRenderers.
    JobFence postCullFence;
    CullIndexList visible[kRendererListCount];
    bool useOcclusionCulling = false;
    // The camera's visibility while occlusion culling is used: its object list is index
    // list 0. Destroyed with the results.
    OcclusionVisibility* occlusionVisibility = nullptr;
    // Filled by the culling driver, read by the visible-renderer callbacks.
    dynamic_array<SceneRenderer*> visibleRenderers[kVisibleRendererTypeCount];
    // The visible renderers whose game objects handle "OnWillRenderObject".
    dynamic_array<BaseRenderer*> willRenderObjectRenderers{kMemTempJobAlloc};
    ActiveLights activeLights;
    // The shadowed lights' caster culling, in shadowed-light index order.
    std::vector<std::unique_ptr<ShadowedLightCulling>> shadowedLights;
    CullingParameters parameters;
    // One slot per light the extra-light providers added, holding consecutive indices.
    dynamic_array<int32_t> lightIndices{kMemTempJobAlloc};
    // Reflection-probe culling: the candidate probe indices (those whose culling mask
    // meets the camera's), the kept ones at the front of visibleReflectionProbeIndices
    // once the fence is done, and the visible probes built from them by the first
    // request of the shared render data.
    JobFence reflectionProbeCullingFence;
    dynamic_array<int32_t> reflectionProbeCandidates{kMemTempJobAlloc};
    dynamic_array<int32_t> visibleReflectionProbeIndices{kMemTempJobAlloc};
    int32_t visibleReflectionProbeCount = 0;
    dynamic_array<VisibleReflectionProbe> visibleReflectionProbes{kMemTempJobAlloc};
    uint8_t perObjectLights = 1;
    ShadowCullData* shadowCullData = nullptr;

    // Set by the camera's cull.
    bool isValid = false;
    int32_t renderingPath = 1;
    Shader* replacementShader = nullptr;
    int32_t replacementTag = 0;
    bool cullShadowCasters = false;
    bool cullReflectionProbes = false;
    bool stereo = false;
    bool shadowmask = false;
    OcclusionKitData* occlusionData = nullptr;
    // The scene's portal states for the occlusion query.
    const uint8_t* occlusionPortalStates = nullptr;
    void* customCullingData = nullptr;
    // The terrains the terrain manager prepared for this camera (its record list, given
    // back to it when the results are destroyed), and the tree renderers and heightmap
    // patches it listed for them: renderer lists 4 and 5 of the parameters point into
    // these.
    TerrainCullRecords* terrainRecords = nullptr;
    dynamic_array<AABB> terrainBounds[2] = {dynamic_array<AABB>(kMemTempJobAlloc), dynamic_array<AABB>(kMemTempJobAlloc)};
    dynamic_array<SceneNode> terrainNodes[2] = {dynamic_array<SceneNode>(kMemTempJobAlloc), dynamic_array<SceneNode>(kMemTempJobAlloc)};
    // Not owned; each is told when the results are destroyed.
    std::vector<CullResultsCustomCallback*> customCallbacks;
    // One LOD entry per LOD manager slot (an empty slot gives an empty entry), and what
    // the culling parameters read of them.
    dynamic_array<RenderNodeLodData> lodData{kMemTempJobAlloc};
    dynamic_array<LODVisibility> lodVisibility{kMemTempJobAlloc};
    // The scripted pipeline's own culling result for this cull, handed back to the
    // scriptable culling service when the results are destroyed.
    void* customCullingResult = nullptr;
    int32_t cameraInstanceID = 0;

private:
    SharedCameraRenderData* m_Shared = nullptr;
};

// At the start of a camera's cull: zeroes the light counts and, with occlusion data,
// makes index list 0 (one slot per kit object) and the camera's visibility over it.
void SetupOcclusionVisibility(CullResults& results, OcclusionKitData* data);
// The camera's occlusion query as jobs on results.occlusionFence: one job with fewer
// than 3 workers or with a single job asked for, else 6 merged when they finish. A
// failed job switches occlusion culling off for this cull.
void ScheduleOcclusionQueryJobs(CullResults& results, bool orthographic, bool singleJob);
inline constexpr int kOcclusionQueryJobCount = 6;
int32_t GetOcclusionQueryJobCount(uint32_t workers, bool singleJob);

// When the cull asks for reflection probes and the probe manager holds some: the probes
// whose culling mask meets the camera's become the candidates, culled against the
// camera's planes by jobs on results.reflectionProbeCullingFence.
void ScheduleCameraReflectionProbeCulling(CullResults& results);

// Sizes lists 1 to 5, and list 0 unless occlusion culling fills it, to their renderer
// lists' node counts.
void AllocateCameraIndexLists(CullResults& results);
void SetCameraCullingParameters(CullingParameters& parameters, const LODParameters& lod, uint32_t cullingMask, uint64_t sceneMask,
                                const Plane* planes, int planeCount);

// The driver used while lighting has installed none: renderer culling over the camera's
// lists (in jobs when workers exist) and render nodes from the survivors.
class CameraCullingDriver;
CameraCullingDriver& GetSceneOnlyCullingDriver();

// The camera as the visible-renderer callbacks see it.
struct CameraRenderInfo
{
    int32_t cameraType = 1;
    Matrix4x4f viewMatrix;
    Matrix4x4f worldToCamera;
    Matrix4x4f cullingMatrix;
    Quaternionf rotation;
    Vector3f velocity;
    float viewWidthAtFar = 0.0f;
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    uint8_t orthographic = 0;
    uint8_t fromCullingData = 0;

    static CameraRenderInfo FromCamera(Camera& camera, const Matrix4x4f& viewMatrix);
    // The camera as its shadow culling record holds it, for shadow-caster callbacks.
    static CameraRenderInfo FromShadowCullData(const ShadowCullData& data, const Matrix4x4f& viewMatrix);
};

// Per renderer type, the callbacks that hear which renderers a camera will draw.
typedef void (*VisibleRendererCallback)(void* userData, SceneRenderer* const* renderers, size_t count, const CameraRenderInfo& info);
void AddVisibleRendererCallback(int rendererType, VisibleRendererCallback callback, void* userData);
void RemoveVisibleRendererCallback(int rendererType, VisibleRendererCallback callback, void* userData);
// True also when the renderer classes registered their own callbacks for the type.
bool HasVisibleRendererCallbacks(int rendererType);
// Hands each type's visible renderers to the renderer classes' own callbacks of that type
// (GlobalCallbacks::rendererTypeCallbacks) with the data of the camera now rendering;
// nothing while no camera renders.
void InvokeRendererTypeCallbacks(const dynamic_array<SceneRenderer*> renderers[kVisibleRendererTypeCount]);
// Calls every callback of each type whose array is not empty.
void DispatchVisibleRendererCallbacks(const dynamic_array<SceneRenderer*> renderers[kVisibleRendererTypeCount], const CameraRenderInfo& info);
// A light's visible shadow casters, told to the callbacks of their renderer types: list l
// holds node indices of renderer list l of the record's culling parameters (indices out
// of range are passed over). The renderer classes' own per-type callbacks hear them too,
// with the culling camera's data marked as a shadow pass.
void DispatchShadowCasterCallbacks(const IndexList* lists, int listCount, const ShadowCullData& data);
