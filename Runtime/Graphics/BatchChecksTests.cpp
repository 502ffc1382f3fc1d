/*
 * Runs the batch checks over tables of inputs and expected answers, with plain values and
 * addresses in place of real draws. The override, key and node tests loop over independent rows.
 * The instanced batch test is instead one sequence on a single batch: a call can leave a stamp and
 * an answer behind that later calls depend on, so its lines cannot be reordered.
 */
#include "Runtime/Graphics/BatchChecks.h"

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/InstancingLayout.h"

namespace
{
void MeshDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}
void OtherDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}
} // namespace

TEST(BatchChecks, OverridesReplaceOnlyTheStatesTheirMaskNames)
{
    // Pass and override states have equal contents, so the expectations compare addresses: they
    // show which object the block ends up pointing at.
    const DeviceBlendState passBlend{}, overrideBlend{};
    const DeviceDepthState passDepth{}, overrideDepth{};
    const DeviceRasterState passRaster{}, overrideRaster{};
    const DeviceStencilState passStencil{}, overrideStencil{};
    // The flags stand in mask bit order, while the aggregates below are filled in member order,
    // with depth before raster. Mask 0b0011 therefore means blend and raster.
    const struct { int32_t mask; bool blend, raster, depth, stencil; } cases[] = {
        {0b0000, false, false, false, false}, {0b0100, false, false, true, false}, {0b1000, false, false, false, true},
        {0b0011, true, true, false, false}, {0b1111, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        const RenderStateOverrides overrides{&overrideBlend, &overrideDepth, &overrideRaster, &overrideStencil, 7, c.mask};
        PassStateBlock block{&passBlend, &passDepth, &passRaster, &passStencil};
        int32_t reference = 3;
        ApplyRenderStateOverrides(overrides, block, reference);
        EXPECT_EQ(c.blend ? &overrideBlend : &passBlend, block.blendState) << c.mask;
        EXPECT_EQ(c.raster ? &overrideRaster : &passRaster, block.rasterState) << c.mask;
        EXPECT_EQ(c.depth ? &overrideDepth : &passDepth, block.depthState) << c.mask;
        EXPECT_EQ(c.stencil ? &overrideStencil : &passStencil, block.stencilState) << c.mask;
        EXPECT_EQ(c.stencil ? 7 : 3, reference) << c.mask;
    }
}

TEST(BatchChecks, DrawKeysGiveTheFirstDifferenceInOrder)
{
    int first = 0, second = 0, other = 0;
    const DrawKey base{&first, &second, 0x0000000100000000ull};
    // A key that differs in several places reports the earliest check: the second row differs in
    // all three members and still gives the first handle, and bit 15 wins over bit 17.
    const struct { DrawKey key; int32_t reason; } cases[] = {
        {base, kBatchJoins},
        {{&other, &other, 0xFFull}, kBatchBreakFirstHandle},
        {{&first, &other, 0xFFull}, kBatchBreakSecondHandle},
        {{&first, &second, base.flags | (1u << 15) | (1u << 17)}, kBatchBreakMirroredTransform},
        {{&first, &second, base.flags | (1u << 17)}, kBatchBreakKeyFlagBit17},
        {{&first, &second, base.flags | 1u}, kBatchBreakFlags},
        {{&first, &second, 0x0000000200000000ull}, kBatchBreakKeyHighWord},
        {{&first, &second, 0x0000000200000001ull}, kBatchBreakFlags},  // the low word is looked at first
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reason, CompareDrawKeys(base, c.key)) << std::hex << c.key.flags;
}

TEST(BatchChecks, InstancedBatchCachesTheSheetStampAndItsAnswer)
{
    int pass = 0, otherPass = 0;
    InstancingLayout layout;  // not built: no sheet fits it
    InstancedBatch batch;
    batch.pass = &pass;
    batch.sheetNumber = 5;
    batch.cachedSheetStamp = 40;

    // Checked draw flags must match the batch's.
    batch.mode = 0x21;
    // Mode 0x21 has 1 in bits 0-1, so flags are checked, and 2 in bits 4-5; the draw word 0b100
    // matches that 2 and 0b010 does not.
    EXPECT_EQ(kBatchBreakFlags, CanJoinInstancedBatch(batch, {10, 40}, 0b010, &pass));
    EXPECT_EQ(kBatchJoins, CanJoinInstancedBatch(batch, {10, 40}, 0b100, &pass));
    batch.mode = 0;
    EXPECT_EQ(kBatchBreakPass, CanJoinInstancedBatch(batch, {10, 40}, 0, &otherPass));
    // 11 shifted right by one is 5, just as 10 is. With the number equal, stamp 99 is not cached,
    // which the unchanged stamp 40 below relies on.
    EXPECT_EQ(kBatchJoins, CanJoinInstancedBatch(batch, {11, 99}, 0, &pass));  // same sheet number
    // A stored 2 is sheet 1, not the batch's 5, so now a layout is required.
    EXPECT_EQ(kBatchBreakNoInstancingLayout, CanJoinInstancedBatch(batch, {2, 40}, 0, &pass));

    batch.layout = &layout;
    EXPECT_EQ(kBatchJoins, CanJoinInstancedBatch(batch, {2, 40}, 0, &pass));  // unchanged stamp, compatible
    // Stamp 41 is not the cached 40, so the sheet is tried against the unbuilt layout, and both
    // stamp and refusal are kept.
    EXPECT_EQ(kBatchBreakNotInstanceable, CanJoinInstancedBatch(batch, {2, 41}, 0, &pass));
    EXPECT_EQ(41, batch.cachedSheetStamp);
    EXPECT_FALSE(batch.sheetCompatible);
    EXPECT_EQ(kBatchBreakNotInstanceable, CanJoinInstancedBatch(batch, {2, 41}, 0, &pass));
    // A stamp of 0 makes the batch compatible again, but this draw still breaks it.
    EXPECT_EQ(kBatchBreakNotInstanceable, CanJoinInstancedBatch(batch, {2, 0}, 0, &pass));
    EXPECT_TRUE(batch.sheetCompatible);
    // The same draw now joins, because the previous call left stamp 0 and a compatible batch
    // behind.
    EXPECT_EQ(kBatchJoins, CanJoinInstancedBatch(batch, {2, 0}, 0, &pass));
}

TEST(BatchChecks, OnlyPlainMeshNodesAreDynamicBatchCandidates)
{
    RenderNode node;
    node.draw = &MeshDraw;
    RenderNode withSheet = node;
    // Only a non-null address is wanted; no sheet lives there, so it must not be read through.
    const GpuPropertyValues* someSheet = reinterpret_cast<const GpuPropertyValues*>(&node);
    withSheet.customProperties.sheet = someSheet;
    // Entry 0 has no sheet and entry 1 has one, so one node gives different answers for materials
    // 0 and 1.
    RenderNodeCustomProperties perMaterial[2];
    perMaterial[1].sheet = someSheet;
    RenderNode withPerMaterial = node;
    withPerMaterial.perMaterial = perMaterial;
    withPerMaterial.perMaterialCount = 2;
    RenderNode otherDraw = node;
    otherDraw.draw = &OtherDraw;

    const struct { const char* name; const RenderNode& node; uint32_t flags; uint8_t mark; uint32_t material; bool candidate; } cases[] = {
        {"mesh renderer", node, 1, 0, 0, true},
        {"intermediate renderer", node, 12, 0, 0, true},
        {"skinned mesh renderer", node, 2, 0, 0, false},
        {"light probe usage 4", node, 1 | (4u << 15), 0, 0, false},
        {"light probe usage 1", node, 1 | (1u << 15), 0, 0, true},
        {"marked shader entry", node, 1, 1, 0, false},
        {"own sheet", withSheet, 1, 0, 0, false},
        {"material without a sheet", withPerMaterial, 1, 0, 0, true},
        {"material with a sheet", withPerMaterial, 1, 0, 1, false},
        {"other draw callback", otherDraw, 1, 0, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.candidate, IsDynamicBatchCandidate(c.node, c.flags, c.mark, c.material, &MeshDraw)) << c.name;
}
