#pragma once
// The forward shader render loop: one list of a camera's visible objects drawn with the
// shader passes of their materials. Every pass of an object's forward (or vertex-lit)
// subshader that applies to it becomes one sortable entry; the entries are sorted, split
// into contiguous ranges and each range is drawn by a render job through a
// RenderNodeBatcher, with the object's lights from its forward light block. Around the
// drawing the loop prepares the shadow maps the objects sample, invokes the camera's
// event hooks and releases what it made.

#include <atomic>
#include <cstdint>

#include "Runtime/Camera/LightSetup.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class CullResults;
class GfxDevice;
class GrabPassMap;
struct ActiveLight;
struct ActiveLights;
struct RenderNode;
struct ShaderPassContext;

// Packed pass flags of an entry.
enum ForwardEntryFlags : uint32_t
{
    kForwardEntryPassIndexMask = 0xFFu,
    kForwardEntryLightModeShift = 8,
    kForwardEntryFirstPass = 1u << 24,
    kForwardEntryMultiPass = 1u << 25,
    kForwardEntryGrabOnce = 1u << 26,
};

enum ShaderLightMode : int
{
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
};

struct ForwardRenderPassEntry
{
    const void* pass;
    uint32_t objectIndex;
    uint32_t passFlags;

    int GetPassIndex() const { return int(passFlags & kForwardEntryPassIndexMask); }
    int GetLightMode() const { return int((passFlags >> kForwardEntryLightModeShift) & 0xFFu); }
};

// Flag byte of the loop.
enum ForwardLoopFlags : uint8_t
{
    kForwardLoopSamplesShadows = 1 << 0,
    kForwardLoopDynamicBatching = 1 << 1,
    kForwardLoopNotPreview = 1 << 2,
    kForwardLoopSoftShadows = 1 << 3,
    kForwardLoopSingleJob = 1 << 4,
};

inline constexpr int kForwardOpaqueQueueEnd = 2501;
inline constexpr int kForwardTransparentQueueEnd = 5000;
inline constexpr int kForwardDefaultMinEntriesPerJob = 128;

// One run of the loop. Counted: the creator holds one reference, released through the
// device at the end of Cleanup; the jobs hold the context, not the loop.
struct ForwardShaderRenderLoop
{
    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    RenderLoopContext* context = nullptr;
    const ActiveLights* activeLights = nullptr;
    const ActiveLight* mainLight = nullptr;
    dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
    dynamic_array<int32_t> lightBlockOffsets{kMemTempJobAlloc};
    dynamic_array<uint8_t> lightBlocks{kMemTempJobAlloc};
    dynamic_array<ForwardRenderPassEntry> entries{kMemTempJobAlloc};
    // The default spot cookie and the light attenuation texture the lights draw with.
    LightTexture defaultSpotCookie;
    LightTexture attenuationTexture;
    int32_t shadowProjection = 1;
    // The shadowed lights the drawn objects sample: the main light's entry and the
    // additional lights'.
    ForwardShadows shadows;
    // The grab textures this run prepares ahead; made at its first grab pass.
    GrabPassMap* grabPasses = nullptr;
    uint8_t flags = 0;

    ~ForwardShaderRenderLoop();
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the loop.
    void Release();

    // Sets up, runs the jobs and cleans up.
    void PerformRendering(const JobFence& sortFence, bool opaque, bool afterDeferred, bool firstPass, uint32_t flags);
    // Splits the sorted entries into jobs and has the device run them.
    void ExecuteJobs(const JobFence& sortFence, bool opaque, bool noShadowmask, const ShaderPassContext& globalState);
    void Cleanup();
    // Prepares the grab pass's texture in the run's grab set; true when the run grabs it
    // once, which keeps the run in one job so every later pass sees the one grab.
    bool PrepareGrabPass(int32_t textureName);
};

// One job's range of entries.
struct ForwardShaderRenderLoopScratch
{
    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    GfxDevice* device = nullptr;
    ShaderPassContext* passContext = nullptr;
    uint32_t firstEntry = 0;
    uint32_t endEntry = 0;
    uint32_t callbackCursor = 0;
    int32_t queueCursor = 0;
    int32_t queueLower = 0;
    int32_t queueUpper = kForwardOpaqueQueueEnd;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    bool lastJob = false;
    bool noShadowmask = false;
};

// One contiguous range [start, start + count).
struct ForwardJobRange
{
    uint32_t start;
    uint32_t count;
};
// Ranges of chunk = max(minPerJob, n / jobCount + 1) entries each while entries remain;
// always at least one (empty) range.
dynamic_array<ForwardJobRange> SplitForwardJobRanges(uint32_t entryCount, int jobCount, int minPerJob);

// The entry point of the render loop: draws the object list forward. `results` may be
// null (no lights, no per-object lights).
void DoForwardShaderRenderLoop(RenderLoopContext& context, dynamic_array<RenderObjectData>& objects, const CullResults* results, bool opaque, bool afterDeferred,
                               bool firstPass, uint32_t flags);

// With distance shadowmask: how much of an object's baked light occlusion gives way to
// its realtime shadows, 1 near the camera falling to 0 at the shadow distance, from the
// fade parameters of CalculateShadowFadeParameters.
float ComputeShadowmaskFade(const Vector4f& fadeParameters, const Vector3f& cameraPosition, const Vector3f& center);

// Whether a pass is drawn for an object.
bool IsForwardPassUsed(bool softVegetation, uint32_t passFlags, int lightMode, bool lightmapped, bool vertexLitPath, bool hasAdditionalLights, bool disabled);

// The comparators of the two sorts: whether a goes before b. Both end with the object
// index, so equal keys sort the same way every run.
struct ForwardSortContext
{
    const ForwardRenderPassEntry* entries;
    const RenderObjectData* objects;
    const RenderNode* nodes;
    bool sortByDistance;
};
bool CompareForwardOpaque(const ForwardSortContext& context, const ForwardRenderPassEntry& a, const ForwardRenderPassEntry& b);
bool CompareForwardTransparent(const ForwardSortContext& context, const ForwardRenderPassEntry& a, const ForwardRenderPassEntry& b);
// Sorts the entries (a job when a job system runs) and returns the fence to wait for.
JobFence ScheduleForwardSort(ForwardShaderRenderLoop& loop, bool opaque, bool sortByDistance);

// Grows the light's receiver box in the additional shadowed lights, adding an entry for a
// light within the shadow distance of the view.
void AddShadowReceiverBounds(const AABB& bounds, const ActiveLight& light, const Matrix4x4f& view, dynamic_array<ShadowedLightEntry>& additional,
                             float shadowDistance);

// The draw job of one range.
void ForwardShaderRenderLoopJob(ForwardShaderRenderLoop& loop, ForwardShaderRenderLoopScratch& scratch);

// Consecutive sorted entries draw objects and nodes that lie far apart (a material's run
// takes every few nodes of the queue), so a walk in draw order that only loads what it
// draws waits for memory at every entry. Called at entry `entry` of such a walk, this asks
// for the object of the entry 2 * kForwardFetchDistance on and for the lines a draw reads
// of the node and light block of the entry kForwardFetchDistance on, whose object the
// call a distance earlier asked for. Entries past the list are left alone.
inline constexpr uint32_t kForwardFetchDistance = 8;
void FetchForwardDrawAhead(const ForwardShaderRenderLoop& loop, const RenderNode* nodes, uint32_t entry);
