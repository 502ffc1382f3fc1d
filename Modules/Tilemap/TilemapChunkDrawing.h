#pragma once
// Drawing of chunk meshes: the sub-meshes of the listed chunks are merged per texture
// into batches copied into the device's dynamic geometry in world space, so that chunks
// of several tilemaps that share a texture and a mask interaction take one draw call.

#include <cstddef>
#include <cstdint>

class GfxDevice;
struct TilemapChunkDrawList;

// Draws the lists in order; returns the number of draw calls.
uint32_t DrawTilemapChunks(GfxDevice& device, const TilemapChunkDrawList* lists, size_t count);
