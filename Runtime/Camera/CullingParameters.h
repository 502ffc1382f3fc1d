#pragma once
// The input of one culling pass (a camera or a shadow-casting light) and the index lists
// the scene filters compact. A pass reads nodes and bounds from up to six renderer lists;
// every filter narrows a caller-owned IndexList in place and never grows it.

#include <cstdint>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

struct AABB;
struct SceneNode;

constexpr int kMaxCullingPlanes = 10;
constexpr int kCullingLayerCount = 32;
constexpr int kRendererListCount = 6;

enum RendererListIndex : int
{
    kStaticRendererList = 0,  // the renderers of the baked occlusion data
    kDynamicRendererList = 1,
    kTerrainTreeRendererList = 4,  // the terrains' tree renderers
    kTerrainPatchRendererList = 5, // the terrains' heightmap patches
};

enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,    // layer value = distance term of a plane along the far plane's normal
    kLayerCullSpherical = 2, // layer value = radius around the culling position, 0 = no limit
};

// Node indices; filters keep the survivors at the front in their original order.
struct IndexList
{
    int32_t* indices = nullptr;
    int32_t count = 0;

    IndexList() = default;
    IndexList(int32_t* storage, int32_t size) : indices(storage), count(size) {}
};

// One per LOD data index: the active LOD level mask of every LOD group in this pass.
struct LODVisibility
{
    const uint8_t* activeMasks = nullptr;
    uint32_t groupCount = 0;
};

struct RendererCullList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    int32_t count = 0;
};

struct LODParameters
{
    bool isOrthographic = false;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
    int32_t cameraPixelHeight = 0;
};

typedef void (*CustomCullingCallback)(const SceneNode* nodes, const AABB* bounds, IndexList& list, void* userData);

struct CullingParameters
{
    LODParameters lodParameters;
    // A camera's planes 0..5 are left, right, bottom, top, near and far.
    Plane cullingPlanes[kMaxCullingPlanes] = {};
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    uint64_t sceneMask = ~0ull;
    float layerCullDistances[kCullingLayerCount] = {};
    int32_t layerCullMode = kLayerCullNone;
    Matrix4x4f cullingMatrix = Matrix4x4f(Matrix4x4f::IdentityTag());
    Vector3f cullingPosition = Vector3f(0, 0, 0);
    RendererCullList renderers[kRendererListCount];
    const LODVisibility* lodVisibility = nullptr;
    int32_t lodVisibilityCount = 0;
    uint32_t passFlags = 0;
    // The occlusion query of this pass; null when the pass does not use occlusion data.
    void* occlusionQuery = nullptr;
    CustomCullingCallback customCull = nullptr;
    void* customCullUserData = nullptr;
};
