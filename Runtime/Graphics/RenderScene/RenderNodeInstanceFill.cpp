/*
 * Writes the per-instance values of an instanced draw, taking them from render nodes. Each
 * instance is a record of 16-byte slots whose first eight bytes name a node and a sub-mesh.
 * Built-in properties come from that node or from further slots of the record; the others come
 * from the node's property sheet, the fallback values or zeros. The outer loop goes over the
 * layout's properties and the inner one over the instances, either directly or in a job that works
 * on a byte copy of the source. An instance without a node is skipped and its destination left
 * untouched.
 */
#include "Runtime/Graphics/RenderScene/RenderNodeInstanceFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/InstanceBufferFill.h"
#include "Runtime/GfxDevice/InstancedDrawing.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
const float kNoInstanceValue[kMaxInstancedWidth] = {};

// `slots` is the start of this instance's record. `node` has to be tested for null before the
// helpers below are called, as they dereference it.
struct NodeInstance
{
    const RenderNode* node;
    uint32_t subMesh;
    const uint8_t* slots;
};

// The render node of instance `index`; null when the slot names no node of the queue.
NodeInstance InstanceAt(const RenderNodeInstanceSource& source, uint32_t index)
{
    // Instance 3 with 5 slots per instance starts at byte 3 * 5 * 16 = 240. The cast comes first
    // so that the product is formed in size_t.
    const uint8_t* slots = source.slots + size_t(index) * source.slotsPerInstance * 16;
    uint32_t nodeIndex = 0, subMesh = 0;
    std::memcpy(&nodeIndex, slots, 4);
    std::memcpy(&subMesh, slots + 4, 4);
    const RenderNode* node = source.nodes != nullptr && nodeIndex < source.nodes->nodes.size() ? &source.nodes->nodes[nodeIndex] : nullptr;
    return {node, subMesh, slots};
}

// Never returns null: a sub-mesh outside the node's entries gets a shared empty one, with no sheet
// and layout hash 0. With firstSubMesh 2 and perMaterialCount 3, sub-meshes 2 to 4 map to entries
// 0 to 2, and sub-mesh 5 gets the empty one.
const RenderNodeCustomProperties* CustomPropertiesOf(const NodeInstance& instance)
{
    static const RenderNodeCustomProperties kNone;
    const RenderNode& node = *instance.node;
    if (node.perMaterial == nullptr)
        return &node.customProperties;
    // Wraps for a sub-mesh below firstSubMesh, which the first comparison on the next line rules
    // out.
    const uint32_t entry = instance.subMesh - node.firstSubMesh;
    return instance.subMesh >= node.firstSubMesh && entry < node.perMaterialCount ? &node.perMaterial[entry] : &kNone;
}

// The built-in value of one instance, `width` floats into `value`; false when the
// built-in does not come at this width and format.
bool BuiltinNodeValue(const InstancedProperty& p, int width, const NodeInstance& instance, const RenderNodeInstanceSource& source, float* value)
{
    // Each refusal below depends on the property and the width alone, not on the instance, so the
    // caller can ask once for a whole draw.
    const int format = p.Format();
    const bool anyFloat = format == kInstancedFloat32 || format == kInstancedFloat16;
    const bool fullFloat = format == kInstancedFloat32;
    const RenderNode& node = *instance.node;
    // Copies the four floats of one slot of this instance. An index at or beyond slotsPerInstance
    // would land in the next instance's record.
    auto slot = [&](uint32_t index, float* out) { std::memcpy(out, instance.slots + size_t(index) * 16, 16); };
    switch (p.builtinIndex)
    {
        case kInstancedRenderingLayer:
            if (!fullFloat || width != 1)
                return false;
            std::memcpy(value, &node.renderingLayerMask, 4); // its bits, unchanged
            return true;
        case kInstancedLODFade:
        {
            if (!fullFloat || width != 2)
                return false;
            // The sign is dropped. The second value is the fade rounded down to sixteenths and
            // capped at 15/16: 0.3 gives 4/16 = 0.25, and 1.0 gives 0.9375 instead of 1.
            const float fade = std::fabs(node.lodFade);
            value[0] = fade;
            value[1] = std::min(std::floor(16.0f * fade), 15.0f) / 16.0f;
            return true;
        }
        case kInstancedSpriteFlip:
        case kInstancedSpriteColor:
        {
            if (!anyFloat || !(width == 2 || width == 4 || width == 6))
                return false;
            const SpriteRendererNodeData* sprite = static_cast<const SpriteRendererNodeData*>(node.rendererData);
            // Stands in for a node without renderer data, so the code below needs no null case.
            const SpriteRendererNodeData none;
            if (sprite == nullptr)
                sprite = &none;
            // Maps a flag to a sign: 1 when not flipped, -1 when flipped.
            float flip[2] = {1.0f - 2.0f * float(sprite->flipX != 0), 1.0f - 2.0f * float(sprite->flipY != 0)};
            if (p.builtinIndex == kInstancedSpriteFlip)
            {
                std::memcpy(value, flip, 8);
                // Width 6 is the flip pair and the colour merged into one value: two floats, then
                // four.
                if (width == 6)
                    std::memcpy(value + 2, sprite->color, 16);
                return width != 4;
            }
            // Writes four floats even when the width is then refused, so `value` needs that room
            // at width 2 as well.
            std::memcpy(value, sprite->color, 16);
            return width == 4;
        }
        case kInstancedProbesOcclusion:
            if (!anyFloat || width != 4)
                return false;
            slot(source.occlusionSlot, value);
            return true;
        case kInstancedLightmapST:
        case kInstancedDynamicLightmapST:
            if (!fullFloat || !(width == 4 || (width == 8 && p.builtinIndex == kInstancedLightmapST)))
                return false;
            // The static transform sits at lightmapSlot and the dynamic one in the slot after it;
            // width 8 asks for both, in that order.
            slot(source.lightmapSlot + (p.builtinIndex - kInstancedLightmapST), value);
            if (width == 8)
                slot(source.lightmapSlot + 1, value + 4);
            return true;
        case kInstancedObjectToWorld:
        case kInstancedWorldToObject:
        {
            if (!fullFloat || !(width == 16 || (width == 32 && p.builtinIndex == kInstancedObjectToWorld)))
                return false;
            Matrix4x4f inverse;
            const bool needInverse = width == 32 || p.builtinIndex == kInstancedWorldToObject;
            // A matrix that cannot be inverted yields an all-zero inverse, not uninitialised
            // values.
            if (needInverse && !Matrix4x4f::InvertAffine(node.localToWorld, inverse))
                std::memset(inverse.m_Data, 0, 64);
            if (p.builtinIndex == kInstancedWorldToObject)
                std::memcpy(value, inverse.m_Data, 64);
            else
            {
                std::memcpy(value, node.localToWorld.m_Data, 64);
                // Width 32 is the merged pair: the matrix in floats 0 to 15, its inverse in 16 to
                // 31.
                if (width == 32)
                    std::memcpy(value + 16, inverse.m_Data, 64);
            }
            return true;
        }
        default:
        {
            // The light-probe coefficients 4 to 10, alone or as their two groups.
            const int b = p.builtinIndex;
            if (!anyFloat || b < kInstancedSHAr || b > kInstancedSHC)
                return false;
            const int vectors = width / 4;
            const bool alone = width == 4;
            const bool group = (b == kInstancedSHAr && width == 12) || (b == kInstancedSHBr && width == 16);
            if (!alone && !group)
                return false;
            // One slot per vector: the first group at width 12 copies probeSlot to probeSlot + 2
            // into floats 0, 4 and 8 onwards.
            for (int v = 0; v < vectors; ++v)
                slot(source.probeSlot + uint32_t(b - kInstancedSHAr + v), value + 4 * v);
            return true;
        }
    }
}
}

void FillInstanceBufferFromRenderNodes(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const GpuPropertyValues* fallback, const RenderNodeInstanceSource& source)
{
    if (count == 0 || source.slots == nullptr || source.slotsPerInstance == 0)
        return;
    for (size_t i = 0; i < layout.properties.size();)
    {
        const InstanceFillTarget t = InstanceFillTargetOf(layout, i, source.mergeSuppression, uploads);
        // Advances past every property merged into this target before any `continue` below can
        // run.
        i += size_t(t.consumed);
        const InstancedProperty& p = *t.property;
        if (!IsSupportedInstancedWidth(p.Format(), t.width))
        {
            WarnInstancedPropertyIgnored(p.nameId);
            continue;
        }
        if (p.builtinIndex != kNotBuiltinInstancedArray)
        {
            const bool sprite = p.builtinIndex == kInstancedSpriteFlip || p.builtinIndex == kInstancedSpriteColor;
            // The first instance decides for the whole draw: without a node there, the property is
            // skipped for all instances.
            const NodeInstance head = InstanceAt(source, first);
            if (head.node == nullptr)
                continue;
            // Only a sprite node's renderer data is sprite data.
            if (sprite && !IsSpriteRenderNode(*head.node))
            {
                WarningStringObject("Instancing: Use SpriteColor or SpriteFlip for renderers that are not sprite renderers. Values are undefined.", head.node->instanceID);
                continue;
            }
            float probe[kMaxInstancedWidth];
            // Tests once whether the built-in can be supplied at this width and format, so an
            // unhandled property warns once and the loop below can ignore the result.
            if (!BuiltinNodeValue(p, t.width, head, source, probe))
            {
                WarnInstancedPropertyUnhandled(p.nameId);
                continue;
            }
            // The destination starts at instance `first`, not at instance 0, and moves by one
            // stride even for skipped instances, which keeps the later ones in place.
            uint8_t* out = t.destination;
            for (uint32_t index = first; index < first + count; ++index, out += p.stride)
            {
                const NodeInstance instance = InstanceAt(source, index);
                if (instance.node == nullptr || (sprite && !IsSpriteRenderNode(*instance.node)))
                    continue;
                float value[kMaxInstancedWidth];
                BuiltinNodeValue(p, t.width, instance, source, value);
                StoreInstancedValues(value, t.width, p.Format(), out);
            }
            continue;
        }
        // Width 32 exists only for the merged matrix pair of the built-ins.
        if (t.width == 32)
        {
            WarnInstancedPropertyUnhandled(p.nameId);
            continue;
        }
        // Runs of instances whose sheets share one layout take one lookup.
        const int shape = p.Shape();
        const int elementFloats = kInstancedShapeFloats[shape];
        float storage[kMaxInstancedWidth] = {};
        uint8_t* out = t.destination;
        for (uint32_t index = first; index < first + count;)
        {
            const NodeInstance head = InstanceAt(source, index);
            if (head.node == nullptr)
            {
                ++index;
                out += p.stride;
                continue;
            }
            const RenderNodeCustomProperties* entry = CustomPropertiesOf(head);
            const float* elements = nullptr;
            int available = 0;
            // Result 0 means that the sheets of this layout hold the property, 1 that the fallback
            // supplies it; for other results zeros are stored.
            const int result = FindInstancedPropertyValue(p.nameId, shape, entry->sheet, fallback, elements, available);
            const float* runValue = result == 1 ? InstancedFallbackValue(p.nameId, shape, fallback, kNoInstanceValue, storage) : kNoInstanceValue;
            // The head always passes the test inside, so each run advances by at least one
            // instance and the outer loop ends. Layout hashes A, A, B take two lookups.
            do
            {
                const NodeInstance instance = InstanceAt(source, index);
                // A missing node also ends the run; the outer loop then steps over it and starts a
                // new one.
                if (instance.node == nullptr || CustomPropertiesOf(instance)->layoutHash != entry->layoutHash)
                    break;
                const float* value = runValue;
                // Equal layout hashes say nothing about equal values, so each instance reads its
                // own sheet. The zeros remain if that sheet yields nothing.
                float own[kMaxInstancedWidth] = {};
                if (result == 0)
                {
                    const void* found = nullptr;
                    int ownCount = 0;
                    const GpuPropertyValues* sheet = CustomPropertiesOf(instance)->sheet;
                    if (sheet != nullptr && sheet->FindValues(p.nameId, shape, found, ownCount) && found != nullptr && ownCount > 0)
                        std::memcpy(own, found, size_t(elementFloats) * 4);
                    value = own;
                }
                StoreInstancedValues(value, t.width, p.Format(), out);
                ++index;
                out += p.stride;
            } while (index < first + count);
        }
    }
}

namespace
{
// Adapts the fill to the job's untyped record, which must hold a RenderNodeInstanceSource; the
// fallback comes from the layout.
void FillFromRenderNodeRecord(const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count, const void* record)
{
    FillInstanceBufferFromRenderNodes(layout, uploads, first, count, layout.fallback, *static_cast<const RenderNodeInstanceSource*>(record));
}
}

void ScheduleInstanceFillFromRenderNodes(JobFence& fence, const InstancingLayout& layout, void* const* uploads, uint32_t first, uint32_t count,
    const RenderNodeInstanceSource& source)
{
    static_assert(std::is_trivially_copyable_v<RenderNodeInstanceSource>, "the fill job copies its source as bytes");
    // Only the source struct is copied, not what it points to: the slots and the node queue have
    // to stay in place until the fence has completed.
    ScheduleInstanceFillFromRecord(fence, layout, uploads, first, count, &source, sizeof(source), &FillFromRenderNodeRecord);
}
