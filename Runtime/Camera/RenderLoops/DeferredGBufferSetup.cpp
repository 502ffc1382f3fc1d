/*
 * Prepares the G-buffer pass: sorts the objects, decides which must be drawn forward, and chooses
 * render target formats and stencil values. SortDeferredObjects produces an index order that
 * PrepareGBufferObjects walks to mark forward objects, collect shadow receiver bounds and build
 * the layer-to-stencil map. InflateReceiverBounds works on the bounds this leaves behind, so it
 * has to come after it. The stencil functions read the map, which must have been built by then.
 */
#include "Runtime/Camera/RenderLoops/DeferredGBufferSetup.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderSortKeys.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Utilities/TolerantSort.h"

namespace
{
constexpr int32_t kGBufferFormatARGB32 = 0;
constexpr int32_t kGBufferFormatA2R10G10B10 = 8;
constexpr GraphicsFormat kGraphicsFormatA2R10G10B10Render = 75;
constexpr uint32_t kRendererReceiveShadows = 1u << 8;
// Indices above this count as having no baked lightmap.
constexpr uint16_t kLastBakedLightmapIndex = 0xFFFD;
constexpr float kReceiverBoundsMargin = 0.01f;

// The dynamic index takes the high 16 bits and so is compared first: dynamic 2 with baked 5 gives
// 0x00020005.
uint32_t LightmapPair(const RenderNode& node) { return (uint32_t(node.data.lightmapIndexDynamic) << 16) | node.data.lightmapIndex; }
bool StaticallyBatched(const RenderNode& node) { return node.data.staticBatchSubMeshCount != 0; }

// Compares two objects by their indices, one key at a time, going on to the next key only on a
// tie. Statically batched objects come before the others, and each group then has its own keys.
struct DeferredObjectLess
{
    const RenderObjectData* objects;
    const RenderNode* nodes;
    bool sortByDistance;
    bool nodeTieBreak;

    bool operator()(uint32_t ia, uint32_t ib) const
    {
        const RenderObjectData& a = objects[ia];
        const RenderObjectData& b = objects[ib];
        if (a.sortingKey != b.sortingKey)
            return a.sortingKey < b.sortingKey;
        if (a.renderQueue != b.renderQueue)
            return a.renderQueue < b.renderQueue;
        if (sortByDistance)
        {
            // Only the top 8 bits count, so objects at similar distances share a bucket and the
            // later keys can still group them.
            const uint32_t bucketA = SortOrderedFloatKey(a.distanceKey) >> 24, bucketB = SortOrderedFloatKey(b.distanceKey) >> 24;
            if (bucketA != bucketB)
                return bucketA < bucketB;
        }
        const RenderNode& na = nodes[a.nodeIndex];
        const RenderNode& nb = nodes[b.nodeIndex];
        const bool staticA = StaticallyBatched(na), staticB = StaticallyBatched(nb);
        if (staticA != staticB)
            return staticA;
        if (!staticA)
        {
            if (LightmapPair(na) != LightmapPair(nb))
                return LightmapPair(na) < LightmapPair(nb);
            if (a.batchKey != b.batchKey)
                return a.batchKey < b.batchKey;
            if (a.instancingKey != b.instancingKey)
                return a.instancingKey > b.instancingKey;
            // The full distance decides only once lightmaps, batch and instancing keys agree, so
            // it does not break up those groups.
            const uint32_t distanceA = SortOrderedFloatKey(a.distanceKey), distanceB = SortOrderedFloatKey(b.distanceKey);
            if (distanceA != distanceB)
                return distanceA > distanceB;
            if (nodeTieBreak && na.reservedHalf != nb.reservedHalf)
                return na.reservedHalf > nb.reservedHalf;
        }
        else
        {
            if (a.batchKey != b.batchKey)
                return a.batchKey < b.batchKey;
            // Compared as signed, so an ID that reads as -1 comes ahead of 0.
            if (na.staticBatchId != nb.staticBatchId)
                return int32_t(na.staticBatchId) < int32_t(nb.staticBatchId);
            if (na.data.staticBatchFirstSubMesh != nb.data.staticBatchFirstSubMesh)
                return na.data.staticBatchFirstSubMesh < nb.data.staticBatchFirstSubMesh;
        }
        // The final tie-break gives distinct indices a definite order, so the result does not
        // depend on how the sort treats equal elements.
        return ia < ib;
    }
};

// Whether the object lies within the shadow distance and receives shadows: its nearest
// point along the view axis is no farther than the distance.
bool IsReceiverInRange(const RenderObjectData& object, const RenderNode& node, const GBufferSplitSettings& settings)
{
    if ((node.data.flags & kRendererReceiveShadows) == 0)
        return false;
    const Vector3f& extent = node.worldAABB.m_Extent;
    const Vector3f& axis = settings.viewDepthAxis;
    // Half the box's size along the view axis. At depth 55 with a reach of 6, the nearest point is
    // at 49 and still counts for a shadow distance of 50.
    const float reach = extent.x * std::fabs(axis.x) + extent.y * std::fabs(axis.y) + extent.z * std::fabs(axis.z);
    return object.viewDepth - reach <= settings.shadowDistance;
}

void GrowBounds(GBufferSplit& split, const RenderNode& node, bool useCustomBounds)
{
    // Custom bounds are used only if the caller allows them and the node really has them;
    // otherwise the world box applies.
    const AABB& bounds = useCustomBounds && node.hasCustomBounds && node.extras != nullptr ? node.extras->customBounds : node.worldAABB;
    const Vector3f low = bounds.GetMin(), high = bounds.GetMax();
    split.receiverMin = Vector3f(std::min(split.receiverMin.x, low.x), std::min(split.receiverMin.y, low.y), std::min(split.receiverMin.z, low.z));
    split.receiverMax = Vector3f(std::max(split.receiverMax.x, high.x), std::max(split.receiverMax.y, high.y), std::max(split.receiverMax.z, high.z));
}
} // namespace

// Hands out stencil bits 3, 2, 1 and 0 to the first four layers in the mask, lowest layer first.
// Mask 0x26 (layers 1, 2 and 5) gives them bits 3, 2 and 1.
void LayerStencilMap::Build(uint32_t mask)
{
    layerMask = mask;
    count = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
    {
        bits[layer] = -1;
        if ((mask & (1u << layer)) == 0)
            continue;
        if (count <= 3)
            bits[layer] = 3 - count;
        // Counts on past four, so count is the number of layers in the mask, not of bits handed
        // out.
        ++count;
    }
}

// Collects the stencil bits of mapped layers that the culling mask leaves out. With layers 1, 2
// and 5 mapped, a mask lacking only layer 2 returns 1 << 2.
uint32_t LayerStencilMap::GetExcludedBits(uint32_t cullingMask) const
{
    if (cullingMask == 0xFFFFFFFFu)
        return 0;
    uint32_t excluded = 0;
    for (int32_t layer = 0; layer < 32; ++layer)
        if (bits[layer] >= 0 && (cullingMask & (1u << layer)) == 0)
            excluded |= 1u << bits[layer];
    return excluded;
}

uint32_t LayerStencilMap::GetLayerBit(uint32_t layer) const
{
    DebugAssert(layer < 32);
    return layer < 32 && bits[layer] >= 0 ? 1u << bits[layer] : 0u;
}

uint32_t LayersExcludedByLights(const uint32_t* cullingMasks, size_t count)
{
    uint32_t common = 0xFFFFFFFFu;
    // A zero mask is skipped, since it would clear common and report every layer as excluded.
    // Masks 0xFFFFFFFF and 0xFFFFFFFB return 4, which is layer 2; without lights the result is 0.
    for (size_t i = 0; i < count; ++i)
        if (cullingMasks[i] != 0)
            common &= cullingMasks[i];
    return ~common;
}

DeferredShadowmaskMode ChooseDeferredShadowmaskMode(bool shadowmaskLights, int maxRenderTargets)
{
    if (!shadowmaskLights)
        return kDeferredShadowmaskNone;
    // The shadowmask takes a fifth target next to the basic four, so a device with fewer has to
    // draw those objects forward.
    return maxRenderTargets < 5 ? kDeferredShadowmaskForward : kDeferredShadowmaskInGBuffer;
}

uint32_t GBufferStencilReference(const LayerStencilMap& map, uint32_t layer, uint32_t probeMode, uint16_t lightmapIndex)
{
    // Both conditions are needed: a baked lightmap or a probe mode of 2 or more keeps the extra
    // bit off.
    const bool unlitByBake = probeMode < 2 && lightmapIndex > kLastBakedLightmapIndex;
    return map.GetLayerBit(layer) | (unlitByBake ? kGBufferStencilPixel | kGBufferStencilUnlitByBake : kGBufferStencilPixel);
}

GBufferLayout ChooseGBufferLayout(bool hdr, DeferredShadowmaskMode shadowmask)
{
    GBufferLayout layout;
    const int32_t wide = GetGraphicsCaps().IsFormatSupported(kGraphicsFormatA2R10G10B10Render, kUsageRender, 0) ? kGBufferFormatA2R10G10B10 : kGBufferFormatARGB32;
    layout.formats[0] = layout.formats[1] = kGBufferFormatARGB32;
    layout.formats[2] = wide;
    layout.linear[2] = true;
    // In HDR the camera target serves as the fourth buffer, so no format is chosen for slot 3, yet
    // it still counts among the four bound.
    layout.cameraTargetIsGBuffer3 = hdr;
    if (!hdr)
    {
        layout.formats[3] = wide;
        layout.linear[3] = true;
    }
    layout.boundCount = 4;
    if (shadowmask == kDeferredShadowmaskInGBuffer)
    {
        layout.formats[4] = kGBufferFormatARGB32;
        layout.linear[4] = true;
        layout.boundCount = 5;
    }
    return layout;
}

void SortDeferredObjects(const dynamic_array<RenderObjectData>& objects, const RenderNode* nodes, bool sortByDistance, dynamic_array<uint32_t>& order,
                         bool nodeTieBreak)
{
    // Sorts indices and leaves the objects in place; the identity order written here is what the
    // sort rearranges.
    order.resize_uninitialized(objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        order[i] = uint32_t(i);
    TolerantSort(order.begin(), order.end(), DeferredObjectLess{objects.data(), nodes, sortByDistance, nodeTieBreak});
}

void PrepareGBufferObjects(const dynamic_array<RenderObjectData>& objects, const dynamic_array<uint32_t>& order, const RenderNode* nodes,
                           const GBufferSplitSettings& settings, GBufferSplit& split)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    split.forward.resize_initialized(order.size(), 0);
    // The resize sets only newly added elements, so flags from an earlier use must be cleared
    // here.
    std::fill(split.forward.begin(), split.forward.end(), uint8_t(0));
    // Inverted infinite bounds let the first receiver replace them outright, and
    // InflateReceiverBounds takes them as the sign that there was none.
    split.receiverMin = Vector3f(kInfinity, kInfinity, kInfinity);
    split.receiverMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
    split.leftoverReceivesShadows = false;
    if (split.leftovers != nullptr)
        split.leftovers->reserve(order.size());
    uint32_t usedLayers = 0;
    for (size_t i = 0; i < order.size(); ++i)
    {
        const RenderObjectData& object = objects[order[i]];
        const RenderNode& node = nodes[object.nodeIndex];
        const bool receiver = IsReceiverInRange(object, node, settings);
        const uint16_t lightmap = node.data.lightmapIndex;
        // Without a callback to ask, an object whose subshader index is -1 counts as having no
        // deferred pass.
        const bool noDeferredPass = object.subShaderIndex == -1 && (settings.hasDeferredSubShader == nullptr || !settings.hasDeferredSubShader(object.shader));
        const bool subtractiveForward = settings.mainLightSubtractive && (lightmap <= kLastBakedLightmapIndex || GetNodeLightingMode(settings.probes, node, true) >= 2);
        const bool shadowmaskForward = settings.shadowmask == kDeferredShadowmaskForward && lightmap != kNoLightmapIndex;
        const bool handedBack = noDeferredPass || subtractiveForward || shadowmaskForward;
        // Runs before the split, so forward-drawn receivers widen the bounds too. Those may always
        // use custom bounds, the rest only if the settings permit it.
        if (receiver)
            GrowBounds(split, node, handedBack || !settings.customBoundsOnlyForLeftovers);
        if (handedBack)
        {
            // Nothing of it reaches the G-buffer: the render loop draws it forward.
            split.forward[i] = 1;
            if (split.leftovers != nullptr)
                split.leftovers->push_back(object);
            split.leftoverReceivesShadows |= receiver;
            continue;
        }
        if (node.layer < 32)
            usedLayers |= 1u << node.layer;
    }
    // Only layers that are both drawn into the G-buffer and excluded by some light compete for the
    // four bits. Used layers 0x07 and excluded layers 0x24 leave just layer 2.
    split.layers.Build(usedLayers & settings.excludedLayers);
}

// Returns false and changes nothing when no receiver was found. Each further call widens the
// bounds by the margin again, so call it once per split.
bool InflateReceiverBounds(GBufferSplit& split)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const bool empty = split.receiverMin.x == kInfinity && split.receiverMin.y == kInfinity && split.receiverMin.z == kInfinity &&
                       split.receiverMax.x == -kInfinity && split.receiverMax.y == -kInfinity && split.receiverMax.z == -kInfinity;
    if (empty)
        return false;
    const Vector3f margin(kReceiverBoundsMargin, kReceiverBoundsMargin, kReceiverBoundsMargin);
    split.receiverMin = split.receiverMin - margin;
    split.receiverMax = split.receiverMax + margin;
    return true;
}
