#pragma once
// Small decisions of the drawing path: a pass's device states replaced by an override
// block, whether the next draw may join the batch being built (with the reason code the
// batch flush is given when it may not), and whether a render node may be drawn in a
// dynamic batch.

#include <cstdint>

#include "Runtime/Graphics/RenderScene/RenderNode.h"

struct DeviceBlendState;
struct DeviceDepthState;
struct DeviceRasterState;
struct DeviceStencilState;
class InstancingLayout;

enum RenderStateOverrideMask : int32_t
{
    kOverrideBlend = 1 << 0,
    kOverrideRaster = 1 << 1,
    kOverrideDepth = 1 << 2,
    kOverrideStencil = 1 << 3, // with the stencil reference
};

struct RenderStateOverrides
{
    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    int32_t stencilReference = 0;
    int32_t mask = 0;
};

// The device states a pass binds.
struct PassStateBlock
{
    const DeviceBlendState* blendState = nullptr;
    const DeviceDepthState* depthState = nullptr;
    const DeviceRasterState* rasterState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
};

void ApplyRenderStateOverrides(const RenderStateOverrides& overrides, PassStateBlock& block, int32_t& stencilReference);

// Why a draw cannot join the batch being built; 0 when it can.
enum BatchBreakReason : int32_t
{
    kBatchJoins = 0,
    kBatchBreakFlags = 1,
    kBatchBreakFirstHandle = 3,
    kBatchBreakSecondHandle = 4,
    kBatchBreakMirroredTransform = 5,
    kBatchBreakKeyFlagBit17 = 6,
    kBatchBreakNoInstancingLayout = 12,
    kBatchBreakNotInstanceable = 13,
    kBatchBreakKeyHighWord = 14,
    kBatchBreakPass = 29,
};

struct DrawKey
{
    const void* firstHandle = nullptr;
    const void* secondHandle = nullptr;
    uint64_t flags = 0; // compared as two 32-bit words; bit 15 is the mirrored transform
};

int32_t CompareDrawKeys(const DrawKey& a, const DrawKey& b);

// The instanced batch being built. `mode` bits 0-1 say whether it checks the draw flags,
// bits 4-5 are the flags it was started with.
struct InstancedBatch
{
    uint8_t mode = 0;
    const void* pass = nullptr;
    int32_t sheetNumber = 0;
    const InstancingLayout* layout = nullptr;
    int32_t cachedSheetStamp = 0;
    bool sheetCompatible = true;
};

struct InstancedDraw
{
    int32_t storedSheetValue = 0; // the sheet number shifted left by one
    int32_t sheetStamp = 0;       // changes whenever the draw's sheet does; 0 for none
    const GpuPropertyValues* sheet = nullptr;
};

// Caches the draw's sheet stamp and compatibility in the batch.
int32_t CanJoinInstancedBatch(InstancedBatch& batch, const InstancedDraw& draw, uint32_t drawFlags, const void* pass);

// True only for mesh and intermediate renderers drawn through meshDraw, whose light probe
// usage (renderer flags bits 15-17) is not 4, without a custom sheet for the material and
// whose shader entry carries no mark.
bool IsDynamicBatchCandidate(const RenderNode& node, uint32_t rendererFlags, uint8_t shaderEntryMark, uint32_t materialIndex,
                             RenderNodeDraw meshDraw);
