#pragma once
// Drawing one shadow pass's casters: the job's share of the caster ranges becomes one
// item per sub-mesh, sorted by a 64-bit key so that draws sharing state follow each other,
// and drawn through the render loops' batcher with each caster's shadow caster pass; the
// shadow bias, cull forcing, LOD cross-fade and mirrored-transform state change only
// between items that differ in them.
//
// Key, from the least significant bit: 0-15 front-to-back depth of the rendering camera
// (0 behind it, 16383 at its far plane and beyond) or a static batch's first sub-mesh,
// 16-23 the sub-mesh's low bits (0 for static batches), 24-38 the renderer kind, 39 a
// mirrored transform, 40-61 the material's shadow caster key, 63 a two-sided caster.

#include <cstdint>

#include "Runtime/Graphics/Shadows/ShadowMapJobHeader.h"

class GfxDevice;
struct ShaderPassContext;

struct ShadowCasterSortItem
{
    uint64_t key = 0;
    uint32_t nodeIndex = 0;
    uint32_t entryIndex = 0;
};

inline constexpr uint64_t kShadowKeyMirroredBit = 1ull << 39;
inline constexpr uint64_t kShadowKeyTwoSidedBit = 1ull << 63;
// Items that fit the drawing's stack buffer; more come from the temporary allocator.
inline constexpr size_t kShadowCasterStackItems = 124;

// A mirrored transform: the odd-negative-scale bit of the node's accumulated transform
// type, or a world matrix that turns the winding over.
bool IsShadowCasterMirrored(const RenderNode& node);

// Appends one item per entry of the range.
void BuildShadowCasterSortKeys(const ShadowCasterRange& range, const RenderNode* nodes, const ShadowCasterEntry* entries, const Matrix4x4f& worldToClip,
                               size_t& itemCount, ShadowCasterSortItem* items);

// Sorts the items ascending by key (ties in any order); scratch holds as many items.
void SortShadowCasterItems(ShadowCasterSortItem* items, size_t count, ShadowCasterSortItem* scratch);

// A view of the casters one drawing job draws in its pass.
struct ShadowCasterDrawShare
{
    const ShadowCasterRange* ranges = nullptr;
    const uint8_t* rangePassMasks = nullptr;
    int32_t rangeCount = 0;
    const ShadowCasterRange* extraRanges = nullptr;
    int32_t extraRangeCount = 0;
};

// What the drawing reports (for tests and statistics).
struct ShadowCasterDrawStats
{
    uint32_t items = 0;
    uint32_t flushes = 0;
    bool heapItems = false;
};

void DrawShadowCasters(GfxDevice& device, int passIndex, const ShadowMapJobHeader& header, ShaderPassContext& passContext, const ShadowCasterDrawShare& share,
                       bool dynamicBatching, ShadowCasterDrawStats* stats = nullptr);
