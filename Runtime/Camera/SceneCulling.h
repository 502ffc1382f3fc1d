#pragma once
// The filters every culling pass is built of. Each reads nodes, bounds and parameters
// (which do not change while a pass runs) and writes only the IndexList it is given,
// compacting survivors to the front in order: no filter allocates, so they run on any
// job worker over that job's slice of the index array.

#include <cstdint>

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Math/MinMaxAABB.h"

class GameObject;
struct ShadowCullData;


enum ShadowCastingMode : uint32_t
{
    kShadowCastingOff = 0,
    kShadowCastingOn = 1,
    kShadowCastingTwoSided = 2,
    kShadowCastingShadowsOnly = 3, // a caster never drawn by a camera
};

inline uint32_t GetShadowCastingMode(const SceneNode& node) { return node.flags >> kSceneNodeShadowModeShift; }

// What the caster filters need of a renderer beyond its node. Either hook may be null:
// without a lightmap hook no renderer counts as lightmapped, without a local-bounds hook
// the plane filter tests the world box only.
struct ShadowCasterRendererAccess
{
    uint16_t (*getLightmapIndex)(const SceneRenderer& renderer) = nullptr;
    // False when the renderer has no local box to refine with.
    bool (*getLocalBounds)(const SceneRenderer& renderer, AABB& localBox, Matrix4x4f& localToWorld) = nullptr;
};

struct ShadowCasterCullingInfo
{
    const ShadowCullData* shadowCullData = nullptr;
    const float* layerShadowDistances = nullptr; // 32 values, 0 = no limit; null = none
    uint32_t casterMask = 0xFFFFFFFFu;
    uint8_t skipLightmappedCasters = 0;
    ShadowCasterRendererAccess renderers;
};

// The scene culling mask of the game object's scene (of the active scene when it is in
// none); all bits without any scene. Every scene of a player carries the default mask.
uint64_t GetGameObjectSceneCullingMask(const GameObject* gameObject);

bool IsNodeVisible(const SceneNode& node, const CullingParameters& parameters, const LODVisibility* lodVisibility);
bool PassesLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters);
bool IsBeyondLayerCullSphere(uint32_t layer, const Vector3f& center, const CullingParameters& parameters);
inline bool IsNodeVisibleInLayerRange(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters, const LODVisibility* lodVisibility)
{
    return IsNodeVisible(node, parameters, lodVisibility) && PassesLayerCullDistance(node, bounds, parameters);
}

// Writes the indices in [first, end) that are drawn by a camera (not shadows-only) and
// pass IsNodeVisible. The list's storage must hold end - first entries.
void CullNodeRangeByMasks(const CullingParameters& parameters, const SceneNode* nodes, int32_t first, int32_t end, IndexList& list);
void FrustumCullIndexList(const CullingParameters& parameters, const AABB* bounds, IndexList& list);
void CullIndexListByLayerDistance(const CullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, IndexList& list);
void CullIndexListByNodeAndLayerDistance(const CullingParameters& parameters, const LODVisibility* lodVisibility, const SceneNode* nodes, const AABB* bounds, IndexList& list);
// The final filter of an occlusion-culled static list.
void CullCameraIndexList(const CullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, IndexList& list);
// Drops the entries whose box the camera's occlusion buffer hides; with
// dynamicOccludeesOnly only nodes marked as dynamic occludees are tested. Order is kept.
void OcclusionCullIndexList(const SceneNode* nodes, const AABB* bounds, const void* occlusionBuffer, bool dynamicOccludeesOnly, IndexList& list);
// Occludees stay in list; every other entry is appended to others, whose storage must
// have room for them.
void SplitDynamicOccludees(const SceneNode* nodes, IndexList& list, IndexList& others);
// The empty list gives the inverted box (+infinity minimum, -infinity maximum).
MinMaxAABB CalculateIndexListBounds(const AABB* bounds, const IndexList& list);
// Node, layer-distance and plane tests in one pass over [first, end). With no planes,
// or an unknown layer cull mode, the list is left as the caller passed it.
void CullNodeRangeByPlanes(IndexList& list, const CullingParameters& parameters, const LODVisibility* lodVisibility, const SceneNode* nodes, const AABB* bounds, int32_t first, int32_t end);

bool IsShadowCasterCandidate(const ShadowCasterCullingInfo& info, const SceneNode& node, const AABB& bounds);
void CullShadowCasterCandidates(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info);
void CullShadowCastersBySphere(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info, const Vector3f& center, float radius);
void CullShadowCastersByPlanes(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info, const Plane planes[6]);

bool IsInsideShadowRange(const ShadowCullData& data, const AABB& box);
