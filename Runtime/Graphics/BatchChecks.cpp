/*
 * Compares draws for batching and patches a pass's state block with the overrides whose mask bits
 * are set. CompareDrawKeys and CanJoinInstancedBatch return kBatchJoins or the reason of the first
 * check that fails, so the order of the checks decides which reason is reported.
 * CanJoinInstancedBatch also updates its batch, keeping the last sheet's verdict for later draws.
 */
#include "Runtime/Graphics/BatchChecks.h"

#include "Runtime/GfxDevice/InstancingLayout.h"

void ApplyRenderStateOverrides(const RenderStateOverrides& overrides, PassStateBlock& block, int32_t& stencilReference)
{
    if (overrides.mask & kOverrideBlend)
        block.blendState = overrides.blendState;
    if (overrides.mask & kOverrideDepth)
        block.depthState = overrides.depthState;
    if (overrides.mask & kOverrideRaster)
        block.rasterState = overrides.rasterState;
    if (overrides.mask & kOverrideStencil)
    {
        // The reference value lives outside the block, so it has to be replaced together with the
        // stencil state.
        block.stencilState = overrides.stencilState;
        stencilReference = overrides.stencilReference;
    }
}

int32_t CompareDrawKeys(const DrawKey& a, const DrawKey& b)
{
    if (a.firstHandle != b.firstHandle)
        return kBatchBreakFirstHandle;
    if (a.secondHandle != b.secondHandle)
        return kBatchBreakSecondHandle;
    const uint32_t lowDifference = static_cast<uint32_t>(a.flags ^ b.flags);
    if (lowDifference != 0)
    {
        // Several bits may differ at once; if bits 15 and 17 both do, the mirrored transform is
        // reported.
        if (lowDifference & (1u << 15))
            return kBatchBreakMirroredTransform;
        if (lowDifference & (1u << 17))
            return kBatchBreakKeyFlagBit17;
        return kBatchBreakFlags;
    }
    if ((a.flags >> 32) != (b.flags >> 32))
        return kBatchBreakKeyHighWord;
    return kBatchJoins;
}

int32_t CanJoinInstancedBatch(InstancedBatch& batch, const InstancedDraw& draw, uint32_t drawFlags, const void* pass)
{
    // With mode 0x21 the low bits are set and bits 4-5 hold 2, so drawFlags must hold 2 in bits
    // 1-2, as 0x4 does.
    if ((batch.mode & 3) != 0 && ((batch.mode >> 4) & 3) != ((drawFlags >> 1) & 3))
        return kBatchBreakFlags;
    if (pass != batch.pass)
        return kBatchBreakPass;
    if ((draw.storedSheetValue >> 1) == batch.sheetNumber)
        return kBatchJoins;
    if (batch.layout == nullptr)
        return kBatchBreakNoInstancingLayout;
    if (draw.sheetStamp == batch.cachedSheetStamp)
        return batch.sheetCompatible ? kBatchJoins : kBatchBreakNotInstanceable;

    // Joining needs the old verdict as well as the new one, but only the new one is cached. After
    // a false verdict, a compatible sheet with a new stamp is refused once, and the next draw with
    // that stamp joins.
    const bool previous = batch.sheetCompatible;
    batch.cachedSheetStamp = draw.sheetStamp;
    if (draw.sheetStamp == 0)
    {
        batch.sheetCompatible = true;
        return previous ? kBatchJoins : kBatchBreakNotInstanceable;
    }
    const bool compatible = draw.sheet != nullptr && batch.layout->CanInstanceSheet(*draw.sheet);
    batch.sheetCompatible = compatible;
    return previous && compatible ? kBatchJoins : kBatchBreakNotInstanceable;
}

bool IsDynamicBatchCandidate(const RenderNode& node, uint32_t rendererFlags, uint8_t shaderEntryMark, uint32_t materialIndex,
                             RenderNodeDraw meshDraw)
{
    if (shaderEntryMark != 0)
        return false;
    const RenderNodeCustomProperties* properties = &node.customProperties;
    if (node.perMaterial != nullptr)
    {
        const uint32_t entry = materialIndex - node.firstSubMesh;
        // With firstSubMesh 2 and three entries, indices 2 to 4 map to entries 0 to 2; an index
        // outside that range counts as having no sheet.
        properties = materialIndex >= node.firstSubMesh && entry < node.perMaterialCount ? &node.perMaterial[entry] : nullptr;
    }
    if (properties != nullptr && properties->sheet != nullptr)
        return false;
    const uint32_t lightProbeUsage = (rendererFlags >> 15) & 7;
    const uint32_t type = rendererFlags & 0x3F;
    return lightProbeUsage != 4 && (type == 1 || type == 12) && node.draw == meshDraw && meshDraw != nullptr;
}
