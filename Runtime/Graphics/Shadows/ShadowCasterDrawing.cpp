/*
 * Draws the shadow casters of one pass, grouped so that state changes are few. Each caster entry
 * of the job's share becomes an item with a sort key; the items are sorted and then walked in
 * order, and the batcher is flushed whenever the state that an item needs differs from the one
 * before. The device's matrices, depth bias and forced culling are put back at the end, whether or
 * not anything was drawn. The full shadow bias is read before the walk and written back after it,
 * because some renderer types change it on the way.
 */
#include "Runtime/Graphics/Shadows/ShadowCasterDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Shadows/ShadowProjection.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Utilities/RadixSort.h"

namespace
{
// Covers bits 0 to 38: depth, sub-mesh and renderer kind. These only order the items; the bits
// above them are the ones that force a state change when they differ.
constexpr uint64_t kShadowKeyLowMask = (1ull << 39) - 1;
constexpr int kCullOff = 0;
constexpr int kCullNotForced = -1;
constexpr size_t kShadowStackBytes = 1999;
constexpr size_t kShadowCasterShortSort = 64;

// Trail, line and particle renderers draw without normal bias: their geometry has no
// normals worth offsetting along.
bool DrawsWithoutNormalBias(const RenderNode& node)
{
    // The type comes from the low six bits of the flags, not from rendererType, which goes into
    // the sort key.
    const uint32_t type = node.data.flags & 0x3Fu;
    return type == 5 || type == 6 || type == 7;
}

// Projects the centre of the world box and works out only the z and w rows, as nothing else is
// needed for a depth.
uint32_t ShadowCasterDepth(const RenderNode& node, const Matrix4x4f& worldToClip)
{
    const Vector3f& c = node.worldAABB.m_Center;
    const float z = worldToClip.Get(2, 0) * c.x + worldToClip.Get(2, 1) * c.y + worldToClip.Get(2, 2) * c.z + worldToClip.Get(2, 3);
    const float w = worldToClip.Get(3, 0) * c.x + worldToClip.Get(3, 1) * c.y + worldToClip.Get(3, 2) * c.z + worldToClip.Get(3, 3);
    const float depth = w != 0.0f ? z / w : 0.0f;
    // Written as a negated comparison so that a NaN also returns 0. Together with the clamp below,
    // this keeps the conversion to an integer in range, and 16383 fits the key's 16 depth bits.
    if (!(depth > 0.0f))
        return 0;
    return uint32_t(std::min(depth, 1.0f) * 16383.0f);
}

void WriteShadowBias(GfxDevice& device, const Vector4f& bias)
{
    const int slot = GetBuiltinVectorSlots().lightShadowBias;
    if (slot < 0)
        return;
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    // Copies four floats starting at x, so it relies on the vector's components lying next to each
    // other in memory.
    std::memcpy(builtins.vectors[slot], &bias.x, sizeof(float) * 4);
    builtins.changed = true;
}

Vector4f ReadShadowBias(GfxDevice& device)
{
    const int slot = GetBuiltinVectorSlots().lightShadowBias;
    // With no slot the read gives zeros and the write does nothing, so saving and restoring the
    // bias still pair up.
    if (slot < 0)
        return Vector4f(0, 0, 0, 0);
    const float* v = device.GetBuiltinParams().vectors[slot];
    return Vector4f(v[0], v[1], v[2], v[3]);
}
} // namespace

bool IsShadowCasterMirrored(const RenderNode& node)
{
    if ((node.transformType & 4) != 0)
        return true;
    // The winding turns over with the sign of the 3x3 part's determinant.
    const Matrix4x4f& m = node.localToWorld;
    // A scale of (-1, 1, 1) gives -1 and counts as mirrored, while (-1, -1, 1) gives 1 and does
    // not. A flattened matrix gives 0 and is treated as not mirrored.
    const float det = m.Get(0, 0) * (m.Get(1, 1) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 1)) - m.Get(0, 1) * (m.Get(1, 0) * m.Get(2, 2) - m.Get(1, 2) * m.Get(2, 0)) +
                      m.Get(0, 2) * (m.Get(1, 0) * m.Get(2, 1) - m.Get(1, 1) * m.Get(2, 0));
    return det < 0.0f;
}

void BuildShadowCasterSortKeys(const ShadowCasterRange& range, const RenderNode* nodes, const ShadowCasterEntry* entries, const Matrix4x4f& worldToClip,
                               size_t& itemCount, ShadowCasterSortItem* items)
{
    const RenderNode& node = nodes[range.nodeIndex];
    // Static batches put their first sub-mesh where others put depth, so they sort by position in
    // the batch and not by distance.
    const bool staticBatch = node.data.staticBatchSubMeshCount != 0;
    const uint64_t depth = staticBatch ? uint64_t(node.firstSubMesh & 0xFFFFu) : uint64_t(ShadowCasterDepth(node, worldToClip));
    uint64_t shared = depth | (uint64_t(uint32_t(node.rendererType) & 0x7FFFu) << 24);
    if (IsShadowCasterMirrored(node))
        shared |= kShadowKeyMirroredBit;
    // Bits 6 and 7 of the flags hold a small number, and only the value 2 marks a two-sided
    // caster.
    if (((node.data.flags >> 6) & 3u) == 2u)
        shared |= kShadowKeyTwoSidedBit;
    for (int32_t e = range.firstEntry; e < range.endEntry; ++e)
    {
        const ShadowCasterEntry& entry = entries[e];
        uint64_t key = shared;
        // Only the low byte goes into the key: sub-mesh 0x1F7 sorts as 0xF7. The drawing reads the
        // full index from the entry, so the cut affects order alone.
        if (!staticBatch)
            key |= uint64_t(uint32_t(entry.subMesh) & 0xFFu) << 16;
        // An entry without a material leaves these bits at 0 and sorts with the materials whose
        // key is 0.
        if (entry.material != nullptr)
            key |= uint64_t(entry.material->shadowCasterKey & 0x3FFFFFu) << 40;
        // The count carries on from earlier calls, so several ranges fill one array; the caller
        // must provide room for all of them.
        items[itemCount++] = ShadowCasterSortItem{key, uint32_t(range.nodeIndex), uint32_t(e)};
    }
}

void SortShadowCasterItems(ShadowCasterSortItem* items, size_t count, ShadowCasterSortItem* scratch)
{
    // Least-significant-byte radix passes; a byte that every key shares is skipped, and
    // casters share most of theirs (kind, material, flags), so few passes run.
    if (count < 2)
        return;
    const ShadowCasterSortItem* from = RadixSortByDigits<8>(items, scratch, count,
        [](const ShadowCasterSortItem& item, int digit) { return uint32_t(item.key >> (8 * digit)) & 0xFFu; });
    // The sort swaps between the two buffers and returns the one that holds the result, which
    // after an odd number of passes is scratch.
    if (from != items)
        std::memcpy(items, from, count * sizeof(ShadowCasterSortItem));
}

void DrawShadowCasters(GfxDevice& device, int passIndex, const ShadowMapJobHeader& header, ShaderPassContext& passContext, const ShadowCasterDrawShare& share,
                       bool dynamicBatching, ShadowCasterDrawStats* stats)
{
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    // Sized for every entry of the job, since the share's count is not known yet. This is enough
    // as long as the ranges and extra ranges together name no entry twice.
    const size_t capacity = header.casterEntries.size();
    alignas(8) unsigned char stackBuffer[kShadowStackBytes];
    // An item takes 16 bytes, so 124 items need 1984 + 7 = 1991 bytes and fit in 1999, while 125
    // need 2007 and go to the allocator.
    const bool onStack = capacity * sizeof(ShadowCasterSortItem) + 7 <= kShadowStackBytes;
    ShadowCasterSortItem* items = onStack ? reinterpret_cast<ShadowCasterSortItem*>(stackBuffer)
                                          : static_cast<ShadowCasterSortItem*>(NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, std::max<size_t>(capacity, 1) * sizeof(ShadowCasterSortItem), 8));
    size_t count = 0;
    const RenderNode* nodes = header.queue.nodes.data();
    const Matrix4x4f& worldToClip = header.camera.worldToClip;
    // Bit passIndex of a range's mask decides whether it is drawn in this pass; without a mask
    // table every range is. The extra ranges that follow are not filtered.
    for (int32_t i = 0; i < share.rangeCount; ++i)
        if (share.rangePassMasks == nullptr || (share.rangePassMasks[i] & (1u << passIndex)) != 0)
            BuildShadowCasterSortKeys(share.ranges[i], nodes, header.casterEntries.data(), worldToClip, count, items);
    for (int32_t i = 0; i < share.extraRangeCount; ++i)
        BuildShadowCasterSortKeys(share.extraRanges[i], nodes, header.casterEntries.data(), worldToClip, count, items);
    // Equal keys may come out in any order. Short lists sort in place; longer ones take the
    // radix sort, whose scratch comes from the temporary allocator.
    if (count <= kShadowCasterShortSort)
        std::sort(items, items + count, [](const ShadowCasterSortItem& a, const ShadowCasterSortItem& b) { return a.key < b.key; });
    else
    {
        ShadowCasterSortItem* scratch = static_cast<ShadowCasterSortItem*>(NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, count * sizeof(ShadowCasterSortItem), 8));
        SortShadowCasterItems(items, count, scratch);
        NUVRO_FREE(kMemTempJobAlloc, scratch);
    }
    if (stats != nullptr)
    {
        stats->items = uint32_t(count);
        stats->heapItems = !onStack;
    }

    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    if (count > 0 && queries != nullptr)
    {
        device.SetGlobalDepthBias(1.0f, 1.0f);
        RenderNodeBatcher batcher(device, passContext, header.queue, dynamicBatching, false, false);
        LODFadeState lodFade;
        lodFade.Reset(batcher);
        passContext.keywords.Disable(kKeywordLODFadeCrossfade);
        const Vector4f fullBias = ReadShadowBias(device);
        const Vector4f noNormalBias(fullBias.x, fullBias.y, 0.0f, fullBias.w);

        // The compared part of a key has its low 39 bits cleared and can never equal 1, so the
        // first item always sets up its state.
        uint64_t lastHigh = 1;
        bool lastNoNormalBias = false;
        bool lastLodFlag = false;
        int forcedCull = kCullNotForced;
        for (size_t i = 0; i < count; ++i)
        {
            const ShadowCasterSortItem& item = items[i];
            const RenderNode& node = nodes[item.nodeIndex];
            const ShadowCasterEntry& entry = header.casterEntries[item.entryIndex];
            lodFade.Set(node.lodFade);
            const uint64_t high = item.key & ~kShadowKeyLowMask;
            const bool noNormal = DrawsWithoutNormalBias(node);
            const bool lodFlag = node.lodFade > 0.0f;
            // The normal bias and LOD flags are not part of the key, so sorting does not group
            // them and they are compared separately. Materials with equal shadow caster keys count
            // as the same state and share the pass applied for the first of them.
            const bool stateChanged = high != lastHigh || noNormal != lastNoNormalBias || lodFlag != lastLodFlag;
            if (stateChanged)
            {
                // Casters collected so far must be drawn before any state below changes, or they
                // would be drawn with the next caster's state.
                batcher.Flush();
                if (stats != nullptr)
                    ++stats->flushes;
                if (noNormal != lastNoNormalBias)
                    WriteShadowBias(device, noNormal ? noNormalBias : fullBias);
                if (lodFlag)
                    passContext.keywords.Enable(kKeywordLODFadeCrossfade);
                else
                    passContext.keywords.Disable(kKeywordLODFadeCrossfade);
                SetWorldTransformParamsW(device.GetBuiltinParams(), (item.key & kShadowKeyMirroredBit) != 0);
                const int cull = (item.key & kShadowKeyTwoSidedBit) != 0 ? kCullOff : kCullNotForced;
                // Two-sided casters have the top key bit and sort last, so culling is switched at
                // most once in the walk.
                if (cull != forcedCull)
                {
                    device.SetForceCullMode(cull);
                    forcedCull = cull;
                }
                if (entry.material != nullptr && entry.shader != nullptr)
                {
                    const int pass = FindShadowCasterPass(*queries, entry.shader, entry.subShader);
                    batcher.ApplyShaderPass(*entry.material, entry.shader, entry.subShader, pass, false, GetRenderNodeInstancingRequest(node));
                }
            }
            batcher.Add(item.nodeIndex, uint32_t(entry.subMesh));
            lastHigh = high;
            lastNoNormalBias = noNormal;
            lastLodFlag = lodFlag;
        }
        // Draws the last group, which no later item would flush, while its bias and keywords are
        // still in force.
        batcher.Flush();
        passContext.keywords.Disable(kKeywordInstancingOn);
        passContext.keywords.Disable(kKeywordProceduralInstancingOn);
        WriteShadowBias(device, fullBias);
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
    device.SetGlobalDepthBias(0.0f, 0.0f);
    // Undoes the forcing left by two-sided casters at the end of the list; this also runs when
    // nothing was drawn.
    device.SetForceCullMode(kCullNotForced);
    if (!onStack)
        NUVRO_FREE(kMemTempJobAlloc, items);
}
