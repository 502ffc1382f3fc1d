#pragma once
// Drawing of chunk meshes: the sub-meshes of the listed chunks are merged per texture
// into batches copied into the device's dynamic geometry in world space, so that chunks
// of several tilemaps that share a texture and a mask interaction take one draw call.

#include <cstddef>
#include <cstdint>

class GfxDevice;
struct DeviceStencilState;
struct TilemapChunkDrawList;

// Draws the lists in order; returns the number of draw calls.
uint32_t DrawTilemapChunks(GfxDevice& device, const TilemapChunkDrawList* lists, size_t count);

// The tilemaps' own stencil states, one per mask interaction (0 none, 1 visible inside
// masks, 2 visible outside): made when graphics start, dropped when they stop.
void CreateTilemapMaskStencilStates();
void ClearTilemapMaskStencilStates();
// Null outside 0..2 and while graphics are not started.
const DeviceStencilState* GetTilemapMaskStencilState(int32_t interaction);
