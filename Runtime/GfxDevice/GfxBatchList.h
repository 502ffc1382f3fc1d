#pragma once
// A list of draws handed to the device in one call. Items take, in order, their draw
// ranges and texture bindings from the list's arrays; an item marked kGfxBatchItemNextPass
// moves on to the next pass record (index buffer, streams and vertex declaration) for
// itself and the items after it. Each item may carry a block of constant data (the same
// size for every item), which the device binds as a constant buffer for its draw.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxBuffer;
class VertexDeclaration;

enum GfxBatchItemFlags : uint32_t
{
    kGfxBatchItemBuffer = 1,       // binds the item's buffer and its vertex and second fragment textures
    kGfxBatchItemNextPass = 2,     // the next pass record becomes current
    kGfxBatchItemFlipWinding = 4,  // the object flips its winding
};

struct GfxBatchItem
{
    uint32_t flags = 0;
    uint32_t rangeCount = 0;
    // Texture bindings for the fragment stage before the draw state is set, and with
    // kGfxBatchItemBuffer for the vertex stage and again for the fragment stage.
    uint8_t fragmentTextureCount = 0;
    uint8_t vertexTextureCount = 0;
    uint8_t secondFragmentTextureCount = 0;
    GfxBuffer* buffer = nullptr;
};

struct GfxBatchPassRecord
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexSize = 2;
    const VertexStreamSource* streams = nullptr;
    int streamCount = 0;
    VertexDeclaration* declaration = nullptr;
};

// Slot masks: bit 25 selects the vertex stage with its slot in bits 4-7, bit 26 the
// fragment stage with its slot in bits 8-11.
inline constexpr uint32_t kGfxBatchSlotVertex = 1u << 25;
inline constexpr uint32_t kGfxBatchSlotFragment = 1u << 26;
inline uint32_t GfxBatchSlotMask(int vertexSlot, int fragmentSlot)
{
    return (vertexSlot >= 0 ? kGfxBatchSlotVertex | (uint32_t(vertexSlot & 0xF) << 4) : 0u) | (fragmentSlot >= 0 ? kGfxBatchSlotFragment | (uint32_t(fragmentSlot & 0xF) << 8) : 0u);
}

struct GfxBatchList
{
    const GfxBatchItem* items = nullptr;
    uint32_t itemCount = 0;
    const DrawBuffersRange* ranges = nullptr;
    uint32_t rangeCount = 0;
    const GfxTextureBinding* textures = nullptr;
    uint32_t textureCount = 0;
    const GfxBatchPassRecord* passes = nullptr;
    uint32_t passCount = 0;
    // itemCount blocks of itemDataSize bytes, one after another; the programs read
    // itemReadSize bytes of each item's block.
    const uint8_t* itemData = nullptr;
    uint32_t itemDataSize = 0;
    uint32_t itemReadSize = 0;
    uint32_t dataSlots = 0;    // where the item's data block is bound
    uint32_t bufferSlots = 0;  // where the item's buffer is bound
};
