#pragma once
// The record that carries one light's shadow state through a frame: made by the set-up on
// the main thread, filled by the projection job on a worker, read by the map rendering,
// the caster drawing jobs and the shading. Counted: the render loop holds one reference,
// the projection job another until it ends; whoever drops the last one destroys it. Everything it owns
// lives in temporary job memory and goes with it in one step.

#include <atomic>
#include <cstdint>
#include <limits>

#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowRendering.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class CullResults;
class Shader;
class SharedMaterialData;
struct SharedLightData;

inline constexpr int kMaxShadowSplits = 4;
inline constexpr int kShadowCubeFaceCount = 6;

// Render-texture format ids of shadow maps.
enum ShadowMapTextureFormat : int32_t
{
    kShadowMapFormatColor = 0,     // 8-bit colour (depth encoded by the caster shader)
    kShadowMapFormatDepth = 1,     // plain depth texture
    kShadowMapFormatNative = 3,    // depth with comparison sampling
    kShadowMapFormatRGHalf = 12,
    kShadowMapFormatRHalf = 14,
    kShadowMapFormatRFloat = 15,
};

// One render node with shadow caster passes: entries [firstEntry, endEntry) of the header.
struct ShadowCasterRange
{
    int32_t nodeIndex = 0;
    int32_t firstEntry = 0;
    int32_t endEntry = 0;
};

// One sub-mesh of a caster drawn with the shadow caster pass of a subshader.
struct ShadowCasterEntry
{
    int32_t subMesh = 0;
    int32_t subShader = 0;
    const Shader* shader = nullptr;
    const SharedMaterialData* material = nullptr;
};

// One cascade of a directional light.
struct ShadowSplit
{
    bool valid = false;
    Matrix4x4f lightView = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f worldToView = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f projection = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f viewProjection = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f worldToTexture = Matrix4x4f(Matrix4x4f::IdentityTag());
    Vector3f sphereCenter = Vector3f(0, 0, 0);
    float sphereRadius = 0.0f;
    float texelSizeX = 0.0f;
    float texelSizeY = 0.0f;
    float splitNear = 0.0f;
    float splitFar = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

struct ShadowMapJobHeader : ShadowCasterData
{
    ShadowMapJobHeader(SharedLightData* light, CullResults* results, const ShadowCullData& camera, const MinMaxAABB& casterBounds);
    ~ShadowMapJobHeader();
    ShadowMapJobHeader(const ShadowMapJobHeader&) = delete;
    ShadowMapJobHeader& operator=(const ShadowMapJobHeader&) = delete;

    // Every shadow map the process has made and not yet destroyed (for leak checks).
    static int GetLiveCount();

    SharedLightData* light = nullptr;
    CullResults* cullResults = nullptr; // not owned
    // The bounds the map must cover (the receivers the loop gathered).
    MinMaxAABB casterBounds;
    int32_t projectionMode = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool cube = false;
    int32_t resolutionShift = 0;
    int32_t customResolution = 0;
    float nearPlaneOffset = 0.0f;
    int32_t textureFormat = kShadowMapFormatNative;
    int32_t depthFormat = 1;
    Matrix4x4f sphereFitProjection = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f sphereFitCameraToWorld = Matrix4x4f(Matrix4x4f::IdentityTag());
    ShadowCullData camera;

    dynamic_array<ShadowCasterRange> casterRanges{kMemTempJobAlloc};
    dynamic_array<uint8_t> rangePassMasks{kMemTempJobAlloc};
    dynamic_array<ShadowCasterEntry> casterEntries{kMemTempJobAlloc};
    // The light's visible casters of the terrain's own source, with that source's bounds.
    const int32_t* extraCasterIndices = nullptr;
    int32_t extraCasterCount = 0;
    const AABB* extraCasterBounds = nullptr;
    int32_t extraCasterBoundsCount = 0;
    // Per shadow pass (passExtraCount of them, 0 without extra casters): the extra
    // casters drawn in it, and the caster ranges of the nodes made for them.
    int32_t passExtraCount = 0;
    dynamic_array<int32_t> passExtraCasters[kShadowCubeFaceCount] = {
        dynamic_array<int32_t>(kMemTempJobAlloc), dynamic_array<int32_t>(kMemTempJobAlloc), dynamic_array<int32_t>(kMemTempJobAlloc),
        dynamic_array<int32_t>(kMemTempJobAlloc), dynamic_array<int32_t>(kMemTempJobAlloc), dynamic_array<int32_t>(kMemTempJobAlloc)};
    dynamic_array<ShadowCasterRange> passExtraRanges[kShadowCubeFaceCount] = {
        dynamic_array<ShadowCasterRange>(kMemTempJobAlloc), dynamic_array<ShadowCasterRange>(kMemTempJobAlloc),
        dynamic_array<ShadowCasterRange>(kMemTempJobAlloc), dynamic_array<ShadowCasterRange>(kMemTempJobAlloc),
        dynamic_array<ShadowCasterRange>(kMemTempJobAlloc), dynamic_array<ShadowCasterRange>(kMemTempJobAlloc)};

    int32_t lightType = 0;
    float lightRange = 0.0f;
    int32_t shadowType = 0;
    float bias = 0.0f;
    float normalBias = 0.0f;
    float lightNearPlane = 0.0f;
    Vector3f lightPosition = Vector3f(0, 0, 0);
    Vector3f lightForward = Vector3f(0, 0, 1);

    RenderNodeQueue queue{kMemTempJobAlloc};
    Matrix4x4f worldToShadow[kMaxShadowSplits];
    JobFence projectionFence;
    ShadowSplit splits[kMaxShadowSplits];
    Vector4f splitSpheres[kMaxShadowSplits];
    float splitDistances[kMaxShadowSplits + 1] = {};
    float splitFractions[kMaxShadowSplits + 1] = {};
    int32_t splitColumns = 1;
    int32_t splitRows = 1;
    int32_t splitWidth = 0;
    int32_t splitHeight = 0;
    int32_t splitCount = 0;
    int32_t cascadeCount = 1;
    Matrix4x4f faceViews[kShadowCubeFaceCount];
    Matrix4x4f faceProjections[kShadowCubeFaceCount];
    Vector3f faceDirections[kShadowCubeFaceCount];
    Matrix4x4f spotView = Matrix4x4f(Matrix4x4f::IdentityTag());
    Matrix4x4f spotProjection = Matrix4x4f(Matrix4x4f::IdentityTag());
    bool cascadesEnabled = false;
    bool shadowsBuilt = true;
    bool softShadowsBuilt = true;
    bool reversedDepth = false;
    int32_t qualityShadows = 0;
    float shadowDistance = 0.0f;

    // Drops one reference; the last one destroys the header.
    void Release();
    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
};

// The render loop's release, on the main thread: waits for the projection job (which holds
// a reference until it ends), then drops the loop's reference. Null is ignored.
void ReleaseShadowMapJobHeader(ShadowMapJobHeader* header);

// Box emptiness as the shadow code reads it: every minimum at +infinity or every maximum
// at -infinity; a box empty along one axis only still counts.
inline bool IsShadowBoundsEmpty(const MinMaxAABB& box)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    return (box.m_Min.x == inf && box.m_Min.y == inf && box.m_Min.z == inf) || (box.m_Max.x == -inf && box.m_Max.y == -inf && box.m_Max.z == -inf);
}
