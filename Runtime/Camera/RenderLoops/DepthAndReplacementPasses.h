#pragma once
// Two render loops that draw a camera's visible renderers with something other than their
// forward passes: the depth pass draws every opaque material's shadow caster pass (with
// the keywords of a hard-shadowed directional light and no bias) into a depth texture;
// the replacement pass draws every material with the subshader of a replacement shader
// that a tag of the material's shader picks (depth-normals use the tag "RenderType").
// Both build sortable entries, sort them on a job and split them into contiguous ranges
// that the device's render-job runner draws through a RenderNodeBatcher.

#include <atomic>
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;
class RenderTexture;
class Shader;
struct DeferredRenderLoop;
struct RenderSurfaceBase;
class SharedMaterialData;
struct RenderNode;
struct ShaderPassContext;
struct SharedCameraRenderData;

// Which subshader draws a material: without a shader the material shader's active one,
// with one the replacement shader's subshader whose tag value matches.
struct ReplacementSelection
{
    const Shader* shader = nullptr;
    int32_t tag = 0;
};

struct DepthPassEntry
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShader;
    const Shader* shader; // the replacement shader when one is given, else the material's
    uint32_t materialSlot;
};

struct ReplacementPassEntry
{
    uint64_t sortKey;
    uint32_t nodeIndex;
    int32_t subShader;
    const Shader* shader;
    uint32_t materialSlot;
    float lodFade;
    uint32_t sortingLayer; // the node's sort key word: the sorting layer in its high half
    uint32_t sortingGroup;
    uint16_t tieBreak;
};

// The sort key of an entry: the low 16 bits of the mesh word, the low 8 bits of the first
// static-batch sub-mesh, the material's batching index / 2, the sign, exponent and top
// mantissa bit of the depth, the static batch (low 14 bits of the mesh word, all ones when
// not statically batched) and the subshader index, from the lowest bits up.
uint64_t ComputeDepthPassSortKey(const RenderNode& node, uint32_t batchingIndex, int subShader, float depth);

// Ascending key then slot; the replacement sort goes by sorting layer (unsigned), key,
// then tie-break word descending, and both end with the node and slot so the order is total.
bool CompareDepthPassEntries(const DepthPassEntry& a, const DepthPassEntry& b);
bool CompareReplacementPassEntries(const ReplacementPassEntry& a, const ReplacementPassEntry& b);

// One contiguous range of entries drawn by one job.
struct DepthPassJobRange
{
    uint32_t start;
    uint32_t count;
};
// min(deviceJobs, n / 256 + 1) jobs of n / jobs entries each, the last taking the rest;
// always at least one (empty) range.
dynamic_array<DepthPassJobRange> SplitDepthPassJobs(uint32_t entryCount, int deviceJobs);

// One run of the depth pass. Counted: the creator's reference is dropped at the end of the
// run; the last release frees the pass and drops its reference on the render data.
struct DepthPass
{
    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    SharedCameraRenderData* sharedRenderData = nullptr;
    dynamic_array<DepthPassEntry> entries{kMemTempJobAlloc};
    JobFence sortFence;
    Matrix4x4f viewMatrix;
    int32_t shadowProjection = 1;
    bool dynamicBatching = false;
    bool instancing = true;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // Appends the slot's entry when it is opaque and has a shadow caster pass.
    void AddEntry(const RenderNode& node, uint32_t nodeIndex, int slot, float depth, const ReplacementSelection& replacement);
};

struct ReplacementPass
{
    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    SharedCameraRenderData* sharedRenderData = nullptr;
    dynamic_array<ReplacementPassEntry> entries{kMemTempJobAlloc};
    JobFence sortFence;
    Matrix4x4f viewMatrix;
    bool dynamicBatching = false;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    // Appends the slot's entry when the replacement shader has a subshader for it.
    void AddEntry(const RenderNode& node, uint32_t nodeIndex, int slot, float depth, const ReplacementSelection& replacement);
};

// The job data of one range of either pass.
struct DepthOrReplacementPassScratch
{
    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    GfxDevice* device = nullptr;
    ShaderPassContext* passContext = nullptr;
    int32_t firstEntry = 0;
    int32_t entryCount = 0;
};

// Every render node of the frame (shadows-only nodes left out); nothing without nodes.
void RenderDepthPass(SharedCameraRenderData& shared, const ReplacementSelection& replacement, bool afterDeferred, const ShaderPassContext& keywords);
// The nodes of an object list; nothing for an empty list.
void RenderDepthPassForObjects(const dynamic_array<RenderObjectData>& objects, SharedCameraRenderData& shared, const ReplacementSelection& replacement,
                               bool afterDeferred, const ShaderPassContext& keywords);
void RenderReplacementPass(SharedCameraRenderData& shared, const Shader* replacementShader, int32_t tag, const ShaderPassContext& keywords);
void RenderReplacementPassForObjects(const dynamic_array<RenderObjectData>& objects, SharedCameraRenderData& shared, const Shader* replacementShader,
                                     int32_t tag, const ShaderPassContext& keywords);

// The material of a node's slot, or null.
const SharedMaterialData* GetDepthPassSlotMaterial(const RenderNode& node, int slot);

// The depth-normals texture of a camera whose opaque objects were drawn deferred:
// "Camera DepthNormals", cleared to the normal facing the camera at the far plane, then
// filled from the depth and the G-buffer normals by pass 0 of the combine shader and
// published as "_CameraDepthNormalsTexture" and "_LastCameraDepthNormalsTexture". Null,
// with nothing published, while that shader is missing (it is looked for again on the
// next call) and when no camera stack renders to lend the texture.
RenderTexture* CombineDepthNormals();
// Forgets the instance ID of the combine material it made (a later engine run makes its own).
void ForgetCombineDepthNormalsMaterial();

// The objects a deferred path hands back to the forward loop, drawn with their shadow
// casters into the camera target's depth (bound with `color` and the texture the surfaces
// belong to) before the lights, so that the depth the lights, the screen-space shadows and
// the later passes read holds them too: all of them, or, without allObjects, only those
// that receive shadows and draw forward, which is all the shadows need.
void RenderForwardObjectsDepth(RenderLoopContext& context, RenderTexture* depthTexture, const dynamic_array<RenderObjectData>& objects,
                               RenderSurfaceBase* color, RenderSurfaceBase* depth, bool allObjects);
// The deferred paths' call of it, after their G-buffer or normals pass: on a device that
// samples its depth buffer, when the camera asks for a depth texture (then every object
// handed back) or the main directional light casts shadows.
void RenderDeferredLeftoversDepth(DeferredRenderLoop& loop, const dynamic_array<RenderObjectData>& leftovers);
