#pragma once
// The render loop of one camera: the visible renderers' material slots sorted into an
// opaque list (queue up to 2500) and a transparent list of RenderObjectData, the opaque
// part drawn through the camera's rendering path, then the fixed tail: skybox, motion
// vectors, halos, opaque image effects, transparent objects and the depth textures of
// the objects drawn forward. The paths and passes are reached through RenderLoopPasses.

#include <atomic>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class CullResults;
class Shader;
class ShadowMapCache;
class Texture;
struct RenderNode;
struct SharedCameraRenderData;

inline constexpr int kOpaqueRenderQueueLast = 2500;

enum TransparencySortMode : int32_t
{
    kTransparencySortDefault = 0,
    kTransparencySortPerspective = 1,
    kTransparencySortOrthographic = 2,
    kTransparencySortCustomAxis = 3,
};

// One visible renderer's material slot.
struct RenderObjectData
{
    Shader* shader;
    uint32_t batchKey;
    uint32_t nodeIndex;
    int16_t renderQueue;
    uint16_t subMeshIndex;
    int16_t subShaderIndex;
    int32_t rendererPriority;
    uint16_t materialSlot; // the slot index in bits 1-15
    float distanceKey;     // negative; an ascending sort gives back to front
    float viewDepth;       // positive in front of the camera
    uint32_t instancingKey;
    uint32_t sortingKey;
    uint32_t sortingGroup;
};

struct RenderLoopContext
{
    int32_t label = 2;
    std::atomic<int32_t> refCount{1};
    Camera* camera = nullptr;
    Matrix4x4f cullingMatrix;
    SharedCameraRenderData* sharedRenderData = nullptr;
    const RenderNode* nodes = nullptr;
    Matrix4x4f viewMatrix;
    // A stereo camera's view and projection that take in both eyes (the VR device's
    // culling matrices, else the camera's own): the deferred lights render their shadow
    // maps from them.
    Matrix4x4f stereoCullingView = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f stereoCullingProjection = Matrix4x4f(Matrix4x4f::IdentityTag());
    Rectf pixelViewport;
    Vector3f cameraPosition;
    int32_t transparencySortMode = kTransparencySortPerspective;
    Vector3f sortAxis = Vector3f(0, 0, 1);
    int32_t cameraType = 1;
    int32_t replacement = 0;
    float shadowDistance = 0.0f;
    ShadowMapCache* shadowMapCache = nullptr;
    // The results of this render while the loop runs (lights, shadow data); null after.
    const CullResults* cullResults = nullptr;
    // The depth textures a deferred path made for this render, which the objects it hands
    // back and the transparent objects are drawn into; null where it made none.
    Texture* deferredDepthTexture = nullptr;
    Texture* deferredDepthNormalsTexture = nullptr;
    bool deferredDepthTextureWasCopied = false;
    dynamic_array<RenderObjectData> opaque{kMemTempJobAlloc};
    dynamic_array<RenderObjectData> transparent{kMemTempJobAlloc};
    RenderLoopContext** ownerSlot = nullptr;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release frees the context and drops its snapshot reference.
    void Release();
};

class RenderLoop
{
public:
    explicit RenderLoop(Camera& camera) : m_Camera(camera) {}
    ~RenderLoop();
    RenderLoop(const RenderLoop&) = delete;
    RenderLoop& operator=(const RenderLoop&) = delete;

    Camera& GetCamera() const { return m_Camera; }
    RenderLoopContext* GetContext() const { return m_Context; }
    RenderLoopContext*& ContextSlot() { return m_Context; }

private:
    Camera& m_Camera;
    RenderLoopContext* m_Context = nullptr;
};

// A fresh context for this render in the loop's slot (the previous one released), with a
// reference on the snapshot.
RenderLoopContext* CreateRenderLoopContext(Camera& camera, SharedCameraRenderData& sharedRenderData, RenderLoopContext*& slot);
void ReleaseRenderLoopContext(RenderLoop& loop);

void ComputeSortDistance(const RenderLoopContext& context, const Vector3f& position, float fudge, float& distanceKey, float& viewDepth);
// Fills the context's two lists from the snapshot's render nodes.
void BuildRenderObjectLists(RenderLoopContext& context, const Shader* replacementShader, int32_t replacementTag);
void DoRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, ShadowMapCache* shadowMapCache);
// Draws what a deferred path left over forward, then its depth-normals; nothing for an
// empty list.
void RenderForwardLeftovers(int renderingPath, RenderLoopContext& context, CullResults& results, dynamic_array<RenderObjectData>& leftovers,
                            Texture* depthTexture, Texture* depthNormalsTexture);
// The depth and depth-normals passes of a list into the camera's textures; both need a
// non-empty list and a texture, and the camera asking for it.
void RenderDepthTexturesForList(RenderLoopContext& context, Texture* depthTexture, Texture* depthNormalsTexture, dynamic_array<RenderObjectData>& objects,
                                bool depthTextureWasCopied, bool skipDepth, bool leftovers);
void RenderImageEffects(RenderLoop& loop, bool opaqueOnly);
void LoadCameraMatrices(Camera& camera, bool useJitteredProjection);

// Makes Camera::Render reach this loop: the default perform-render function, the camera
// loop factory and context hooks, and the render manager's cull-and-render step.
void InstallCameraRenderLoops();
void UninstallCameraRenderLoops();
