/*
 * Reduces scene nodes to the indices that a camera or a shadow pass needs. Nodes and bounds are
 * parallel arrays sharing one index, and an IndexList carries the surviving indices from pass to
 * pass. The range functions fill a list from scratch, while the list filters shrink one in place
 * and keep its order, so they can be chained. Plane tests run on blocks of four planes made by
 * PrepareOptimizedPlanes. The index lists use storage supplied by the caller, which needs room for
 * every candidate.
 */
#include "Runtime/Camera/SceneCulling.h"

#include <algorithm>

#include "Runtime/Camera/OcclusionKitGlue.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
// The list filters share one shape: keep the entries a predicate accepts, in order.
template<typename Predicate>
void CompactIndexList(IndexList& list, Predicate keep)
{
    // kept never runs ahead of i, so a write only lands on an entry already read. With {4, 7, 9}
    // and 7 rejected, 9 moves to the second place and the count becomes 2.
    int32_t kept = 0;
    for (int32_t i = 0; i < list.count; ++i)
    {
        const int32_t index = list.indices[i];
        if (keep(index))
            list.indices[kept++] = index;
    }
    list.count = kept;
}

float SqrDistance(const Vector3f& a, const Vector3f& b)
{
    return SqrMagnitude(a - b);
}

// The node tests of IsNodeVisible, inlined into the culling loops.
[[gnu::always_inline]] inline bool PassesNodeTests(const SceneNode& node, const CullingParameters& parameters, const LODVisibility* lodVisibility)
{
    // The & 31 keeps the shift within the 32 bits of the mask; shifting by 32 or more would be
    // undefined.
    if ((parameters.cullingMask & (1u << (node.layer & 31))) == 0)
        return false;
    if ((node.sceneHandle & parameters.sceneMask) == 0)
        return false;
    if (node.renderer == nullptr)
        return false;
    if ((node.flags & kSceneNodePendingRemoval) != 0)
        return false;
    // The masked bits are used unshifted as the group's index, and 0 means that the node belongs
    // to no LOD group.
    const uint32_t lodGroup = node.flags & kSceneNodeLODGroupMask;
    if (lodGroup == 0)
        return true;
    // Without LOD data for the node's slot and group this pass does not cull by LOD.
    if (lodVisibility == nullptr || int32_t(node.lodClear) >= parameters.lodVisibilityCount)
        return true;
    // lodClear selects the entry of the LOD table, and the group then selects the mask within that
    // entry.
    const LODVisibility& visibility = lodVisibility[node.lodClear];
    if (visibility.activeMasks == nullptr || lodGroup >= visibility.groupCount)
        return true;
    // One shared bit is enough: a node with mask 0b011 is kept while level mask 0b010 is active
    // and dropped at 0b100.
    return (visibility.activeMasks[lodGroup] & node.lodMask) != 0;
}

// Takes the direction of plane 5 and the layer's value as the plane's distance term, unchanged. In
// planar mode the layer values must therefore already be plane distances, and plane 5 must be
// filled in.
Plane GetLayerCullPlane(const CullingParameters& parameters, uint32_t layer)
{
    return Plane(parameters.cullingPlanes[5].normal, parameters.layerCullDistances[layer & 31]);
}

// Block count and layer mode are template arguments so that each of the nine loops
// decides them once per call, not per node.
template<int BlockCount, int Mode>
int32_t CullRangeByPlaneBlocks(int32_t* out, const CullingParameters& parameters, const LODVisibility* lodVisibility,
                               const SceneNode* nodes, const AABB* bounds, int32_t first, int32_t end, const PlaneBlock* blocks)
{
    // The node and layer tests first, then the plane tests over the survivors: the same
    // entries in the same order as testing each node completely in turn.
    int32_t count = 0;
    for (int32_t index = first; index < end; ++index)
    {
        const SceneNode& node = nodes[index];
        if (!PassesNodeTests(node, parameters, lodVisibility))
            continue;
        // The layer test's outcome follows the data: written without a branch.
        bool keep = true;
        const AABB& box = bounds[index];
        if constexpr (Mode == kLayerCullPlanar)
            keep = !IsAABBOutsidePlane(box, GetLayerCullPlane(parameters, node.layer));
        else if constexpr (Mode == kLayerCullSpherical)
            keep = !IsBeyondLayerCullSphere(node.layer, box.m_Center, parameters);
        // Each survivor of the node tests is written, but the count advances only for a kept one,
        // so the next write covers a rejected one. The output therefore needs room for end - first
        // entries, even if few are kept.
        out[count] = index;
        count += keep ? 1 : 0;
    }
    // Whole blocks are tested, so 6 planes in two blocks mean 8 tests. The unused places of the
    // last block must hold values that reject nothing.
    return KeepIndicesInsidePlaneBlocks(out, count, bounds, blocks, BlockCount * 4);
}

template<int BlockCount>
bool CullRangeForMode(IndexList& list, const CullingParameters& parameters, const LODVisibility* lodVisibility,
                      const SceneNode* nodes, const AABB* bounds, int32_t first, int32_t end, const PlaneBlock* blocks)
{
    // Turns the runtime mode into a template argument, once per range.
    switch (parameters.layerCullMode)
    {
    case kLayerCullNone:
        list.count = CullRangeByPlaneBlocks<BlockCount, kLayerCullNone>(list.indices, parameters, lodVisibility, nodes, bounds, first, end, blocks);
        return true;
    case kLayerCullPlanar:
        list.count = CullRangeByPlaneBlocks<BlockCount, kLayerCullPlanar>(list.indices, parameters, lodVisibility, nodes, bounds, first, end, blocks);
        return true;
    case kLayerCullSpherical:
        list.count = CullRangeByPlaneBlocks<BlockCount, kLayerCullSpherical>(list.indices, parameters, lodVisibility, nodes, bounds, first, end, blocks);
        return true;
    default:
        return false;
    }
}

// Tests the box as turned by its matrix, not the larger axis-aligned box around it. It takes the
// six plain planes, not blocks. True means that no single plane excludes the box, which can also
// happen for a box near a corner outside the volume.
bool IsInsidePlaneBlocksOriented(const AABB& localBox, const Matrix4x4f& localToWorld, const Plane planes[6])
{
    const Vector3f center = localToWorld.MultiplyPoint3(localBox.m_Center);
    const Vector3f axisX = localToWorld.GetAxis(0) * localBox.m_Extent.x;
    const Vector3f axisY = localToWorld.GetAxis(1) * localBox.m_Extent.y;
    const Vector3f axisZ = localToWorld.GetAxis(2) * localBox.m_Extent.z;
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f& n = planes[i].normal;
        // The box's half-size along the plane normal: the three scaled half-axes projected on it
        // and added up.
        const float radius = std::fabs(Dot(n, axisX)) + std::fabs(Dot(n, axisY)) + std::fabs(Dot(n, axisZ));
        // With the centre at -3 from the plane and a radius of 2 the sum is -1 and the box is
        // outside; at exactly 0 it touches and is kept.
        if (Dot(n, center) + planes[i].distance + radius < 0.0f)
            return false;
    }
    return true;
}
} // namespace

uint64_t GetGameObjectSceneCullingMask(const GameObject* gameObject)
{
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const RuntimeScene* scene = transform != nullptr ? transform->GetScene() : nullptr;
    // A missing object, transform or scene falls back to the active scene. Without that either,
    // all bits are set, so any nonzero scene mask matches.
    if (scene == nullptr)
        if (const RuntimeSceneManager* manager = GetRuntimeSceneManager())
            scene = manager->GetActiveScene();
    return scene != nullptr ? scene->GetSceneMask() : ~uint64_t(0);
}

bool IsNodeVisible(const SceneNode& node, const CullingParameters& parameters, const LODVisibility* lodVisibility)
{
    return PassesNodeTests(node, parameters, lodVisibility);
}

bool IsBeyondLayerCullSphere(uint32_t layer, const Vector3f& center, const CullingParameters& parameters)
{
    // A distance of 0 sets no limit. Both tests are made, so that layers of either kind
    // mixed in one list cost no mispredicted branch.
    const float distance = parameters.layerCullDistances[layer & 31];
    const bool limited = distance != 0.0f;
    // Only the centre is measured, whatever the box's size. For a distance of 10 a squared
    // distance of 101 is beyond, while exactly 100 is still in range.
    const bool beyond = SqrDistance(center, parameters.cullingPosition) > distance * distance;
    return limited & beyond;
}

bool PassesLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    switch (parameters.layerCullMode)
    {
    case kLayerCullSpherical:
        return !IsBeyondLayerCullSphere(node.layer, bounds.m_Center, parameters);
    case kLayerCullPlanar:
        return !IsAABBOutsidePlane(bounds, GetLayerCullPlane(parameters, node.layer));
    // In any other mode layers set no distance limit.
    default:
        return true;
    }
}

// A first pass that looks at no bounds, so its result still needs the plane and distance filters.
// The previous content of the list is overwritten.
void CullNodeRangeByMasks(const CullingParameters& parameters, const SceneNode* nodes, int32_t first, int32_t end, IndexList& list)
{
    int32_t count = 0;
    for (int32_t index = first; index < end; ++index)
    {
        const SceneNode& node = nodes[index];
        if (GetShadowCastingMode(node) != kShadowCastingShadowsOnly && IsNodeVisible(node, parameters, parameters.lodVisibility))
            list.indices[count++] = index;
    }
    list.count = count;
}

void FrustumCullIndexList(const CullingParameters& parameters, const AABB* bounds, IndexList& list)
{
    // The size is rounded up, so that a partly filled last block has room.
    PlaneBlock blocks[(kMaxCullingPlanes + 3) / 4];
    // The parameters hold at most kMaxCullingPlanes planes, whatever count they carry.
    const int planeCount = PrepareOptimizedPlanes(parameters.cullingPlanes, std::min(parameters.cullingPlaneCount, kMaxCullingPlanes), blocks);
    list.count = KeepIndicesInsidePlaneBlocks(list.indices, list.count, bounds, blocks, planeCount);
}

void CullIndexListByLayerDistance(const CullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, IndexList& list)
{
    // In other modes every entry would pass, so the walk is saved.
    if (parameters.layerCullMode != kLayerCullPlanar && parameters.layerCullMode != kLayerCullSpherical)
        return;
    CompactIndexList(list, [&](int32_t index) { return PassesLayerCullDistance(nodes[index], bounds[index], parameters); });
}

void CullIndexListByNodeAndLayerDistance(const CullingParameters& parameters, const LODVisibility* lodVisibility, const SceneNode* nodes, const AABB* bounds, IndexList& list)
{
    // The LOD data comes from the argument here, whereas CullCameraIndexList takes it from the
    // parameters.
    CompactIndexList(list, [&](int32_t index) { return IsNodeVisibleInLayerRange(nodes[index], bounds[index], parameters, lodVisibility); });
}

void CullCameraIndexList(const CullingParameters& parameters, const SceneNode* nodes, const AABB* bounds, IndexList& list)
{
    CompactIndexList(list, [&](int32_t index) {
        // Nodes that only cast shadows are dropped before the visibility and distance tests.
        return GetShadowCastingMode(nodes[index]) != kShadowCastingShadowsOnly &&
               IsNodeVisibleInLayerRange(nodes[index], bounds[index], parameters, parameters.lodVisibility);
    });
}

void OcclusionCullIndexList(const SceneNode* nodes, const AABB* bounds, const void* occlusionBuffer, bool dynamicOccludeesOnly, IndexList& list)
{
    // Without a buffer there is nothing to test against, and the whole list stays visible.
    if (occlusionBuffer == nullptr)
        return;
    CompactIndexList(list, [&](int32_t index) {
        // With dynamicOccludeesOnly set, nodes not marked as dynamic occludees are kept without a
        // query.
        return (dynamicOccludeesOnly && nodes[index].dynamicOccludee == 0) || IsOcclusionBoxVisible(occlusionBuffer, bounds[index]);
    });
}

// Leaves the dynamic occludees in the list and appends the rest to others, both in their old
// order. others is not reset: its count must be valid on entry, with room for list.count more. If
// only 5 in {3, 5, 8} is not dynamic, the list becomes {3, 8} and others gains 5.
void SplitDynamicOccludees(const SceneNode* nodes, IndexList& list, IndexList& others)
{
    CompactIndexList(list, [&](int32_t index) {
        if (nodes[index].dynamicOccludee != 0)
            return true;
        others.indices[others.count++] = index;
        return false;
    });
}

MinMaxAABB CalculateIndexListBounds(const AABB* bounds, const IndexList& list)
{
    MinMaxAABB result;
    for (int32_t i = 0; i < list.count; ++i)
    {
        const AABB& box = bounds[list.indices[i]];
        // The two opposite corners suffice to enclose an axis-aligned box. For an empty list
        // nothing is added and the result stays as constructed.
        result.Encapsulate(box.GetMin());
        result.Encapsulate(box.GetMax());
    }
    return result;
}

void CullNodeRangeByPlanes(IndexList& list, const CullingParameters& parameters, const LODVisibility* lodVisibility, const SceneNode* nodes, const AABB* bounds, int32_t first, int32_t end)
{
    const int planeCount = parameters.cullingPlaneCount;
    // Without planes the list is left untouched, including its count.
    if (planeCount < 1)
        return;
    PlaneBlock blocks[(kMaxCullingPlanes + 3) / 4];
    PrepareOptimizedPlanes(parameters.cullingPlanes, planeCount < kMaxCullingPlanes ? planeCount : kMaxCullingPlanes, blocks);
    // Picks the smallest number of blocks that holds the planes: 6 planes take two. The last
    // branch reads three blocks, which cover 12 planes, so a kMaxCullingPlanes above that would
    // need another branch.
    if (planeCount <= 4)
        CullRangeForMode<1>(list, parameters, lodVisibility, nodes, bounds, first, end, blocks);
    else if (planeCount <= 8)
        CullRangeForMode<2>(list, parameters, lodVisibility, nodes, bounds, first, end, blocks);
    else
        CullRangeForMode<3>(list, parameters, lodVisibility, nodes, bounds, first, end, blocks);
}

bool IsShadowCasterCandidate(const ShadowCasterCullingInfo& info, const SceneNode& node, const AABB& bounds)
{
    if (GetShadowCastingMode(node) == kShadowCastingOff)
        return false;
    // With the skip flag set, any lightmap index other than 0xFFFF drops the caster. Without a
    // lookup function or a renderer the test does not apply.
    if (info.skipLightmappedCasters != 0 && info.renderers.getLightmapIndex != nullptr && node.renderer != nullptr &&
        info.renderers.getLightmapIndex(*node.renderer) != 0xFFFF)
        return false;
    const uint32_t layer = node.layer & 31;
    if ((info.casterMask & (1u << layer)) == 0)
        return false;
    // A missing table counts like a distance of 0: the layer has no limit.
    const float distance = info.layerShadowDistances != nullptr ? info.layerShadowDistances[layer] : 0.0f;
    if (distance == 0.0f)
        return true;
    // Read only once a layer has a distance, so the pointer must be valid whenever a distance is
    // set.
    const ShadowCullData& data = *info.shadowCullData;
    if (data.layerCullSpherical != 0)
        return SqrDistance(bounds.m_Center, data.cameraPosition) <= distance * distance;
    // Here the layer's value is relative to a base, unlike in GetLayerCullPlane: a distance of 50
    // with a base of -3 gives a plane distance of 47.
    return !IsAABBOutsidePlane(bounds, Plane(data.cullingPlanes[5].normal, distance + data.layerDistanceBase));
}

void CullShadowCasterCandidates(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info)
{
    CompactIndexList(list, [&](int32_t index) { return IsShadowCasterCandidate(info, nodes[index], bounds[index]); });
}

void CullShadowCastersBySphere(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info, const Vector3f& center, float radius)
{
    const Vector4f sphere(center.x, center.y, center.z, radius);
    CompactIndexList(list, [&](int32_t index) {
        // The candidate test also applies the layer's shadow distance, so a caster inside the
        // sphere can still be dropped.
        return IsShadowCasterCandidate(info, nodes[index], bounds[index]) && IntersectAABBSphere(bounds[index], sphere);
    });
}

void CullShadowCastersByPlanes(IndexList& list, const SceneNode* nodes, const AABB* bounds, const ShadowCasterCullingInfo& info, const Plane planes[6])
{
    PlaneBlock blocks[2];
    const int planeCount = PrepareOptimizedPlanes(planes, 6, blocks);
    CompactIndexList(list, [&](int32_t index) {
        const SceneNode& node = nodes[index];
        // The world box goes first because its test needs no matrix; only casters that pass pay
        // for the oriented test.
        if (!IsShadowCasterCandidate(info, node, bounds[index]) || !IntersectAABBPlaneBlocks(bounds[index], blocks, planeCount))
            return false;
        AABB localBox;
        Matrix4x4f localToWorld;
        // Without local bounds the finer test cannot be made, and the result of the world box
        // stands.
        if (info.renderers.getLocalBounds == nullptr || node.renderer == nullptr || !info.renderers.getLocalBounds(*node.renderer, localBox, localToWorld))
            return true;
        return IsInsidePlaneBlocksOriented(localBox, localToWorld, planes);
    });
}

bool IsInsideShadowRange(const ShadowCullData& data, const AABB& box)
{
    // Without the sphere, plane 5 alone limits the range.
    if (data.shadowRangeUseSphere == 0)
        return TestPlanesAABBCount(box, &data.cullingPlanes[5], 1);
    // A centre inside the sphere settles it without the box test. The squared radius is stored
    // separately and must match shadowRangeRadius.
    if (SqrDistance(box.m_Center, data.shadowRangeCenter) < data.shadowRangeRadiusSqr)
        return true;
    const Vector3f& c = data.shadowRangeCenter;
    // The box may still reach in: with radius 10, a centre 12 away fails above, but an extent of 3
    // towards the sphere brings its near side to 9.
    return IntersectAABBSphere(box, Vector4f(c.x, c.y, c.z, data.shadowRangeRadius));
}
