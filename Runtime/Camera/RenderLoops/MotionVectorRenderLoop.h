#pragma once
// The camera's motion vector texture "_CameraMotionVectorsTexture", drawn after the
// opaque objects and the skybox when the camera asks for depth and motion vectors: first
// the camera's own motion over the whole screen (previous against current non-jittered
// view-projection), then the objects that moved on their own (or force zero motion) with
// their MotionVectors pass or the built-in motion vector shader's. The objects are sorted
// on a job and drawn by the device's render jobs, one draw each.

#include <atomic>
#include <cstdint>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class GfxDevice;
class Shader;
class SharedMaterialData;
struct RenderNode;
struct ShaderPassContext;

inline constexpr int kLightModeMotionVectors = 12;

// The renderer's motion vector mode, in the node's renderer flags (bits 10-11).
enum MotionVectorMode : uint32_t
{
    kMotionVectorCameraOnly = 0,
    kMotionVectorPerObject = 1,
    kMotionVectorForceNoMotion = 2,
};
inline constexpr uint32_t kRendererMotionVectorShift = 10;
uint32_t GetNodeMotionVectorMode(const RenderNode& node);

struct MotionVectorMatrices
{
    Matrix4x4f previousVP;    // "_PreviousVP" (mono or the active eye)
    Matrix4x4f nonJitteredVP; // "_NonJitteredVP"
    Matrix4x4f stereoPreviousVP[2];
    Matrix4x4f stereoNonJitteredVP[2];
    bool singlePassStereo = false;
};

struct MotionVectorItem
{
    const SharedMaterialData* material;
    const Shader* shader;
    int32_t subShader;
    int32_t pass;
    int32_t objectIndex;
    Matrix4x4f previousVP;
    Matrix4x4f previousM;
    Matrix4x4f nonJitteredVP;
    Matrix4x4f stereoPreviousVP[2];
    Matrix4x4f stereoNonJitteredVP[2];
};

// One run over a camera's opaque objects. Counted: the creator drops its reference after
// the jobs; the last release frees the loop and its reference on the built-in material.
struct MotionVectorRenderLoop
{
    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    RenderLoopContext* context = nullptr;
    dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
    dynamic_array<MotionVectorItem> items{kMemTempJobAlloc};
    SharedMaterialData* motionMaterial = nullptr;
    bool singlePassStereo = false;
    float depthBias = 0.0f;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
};

struct MotionVectorRenderLoopScratch
{
    MemLabelId label = kMemTempJobAlloc;
    std::atomic<int32_t> refCount{1};
    GfxDevice* device = nullptr;
    ShaderPassContext* passContext = nullptr;
    uint32_t start = 0;
    uint32_t end = 0;
    RenderLoopContext* context = nullptr;
    int32_t queueLower = 0;
    int32_t queueUpper = 2501;
};

// The built-in motion vector shader is on, names a shader, and the device renders the
// motion vector colour format.
bool IsMotionVectorRenderingSupported();
// Forgets the instance ID of the motion vector material it made (a later engine run makes its own).
void ForgetMotionVectorMaterial();
Matrix4x4f CalculateNonJitteredViewProjection(Camera& camera, int eye);
void SetupMotionVectorMatrices(Camera& camera, MotionVectorMatrices& matrices);
void StoreMotionVectorMatrices(Camera& camera, const MotionVectorMatrices& matrices);

// Whether an object of the node is drawn: never in camera-only mode; an object that did
// not move (world matrix equal to last frame's within 1e-5 per element) and carries no
// last-position data only when its own shader has a MotionVectors pass or it forces zero
// motion.
bool IsMotionVectorObjectDrawn(const RenderNode& node, bool shaderHasMotionPass);

struct MotionVectorSortContext
{
    const MotionVectorItem* items;
    const RenderObjectData* objects;
    const RenderNode* nodes;
};
// Sorting layer, render queue, the top byte of the distance key, instancing key
// (descending), distance (nearer first), tie-break word (descending), object index.
bool CompareMotionVectorItems(const MotionVectorSortContext& context, const MotionVectorItem& a, const MotionVectorItem& b);

// Chunks of max(128, n / jobs + 1) items; at least one (empty) chunk.
struct MotionVectorJobRange
{
    uint32_t start;
    uint32_t end;
};
dynamic_array<MotionVectorJobRange> SplitMotionVectorJobs(uint32_t itemCount, int jobCount);

// Called once per camera render by the render loop.
void RenderCameraMotionVectors(RenderLoopContext& context);
