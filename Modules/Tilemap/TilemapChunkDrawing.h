#pragma once
// Drawing of chunk meshes: the sub-meshes of the listed chunks are merged per texture
// into batches whose geometry jobs copy them into the device's dynamic geometry in world
// space, so that chunks of several tilemaps that share a texture and a mask interaction
// take one draw call.

#include <cstddef>
#include <cstdint>

class GfxDevice;
class Matrix4x4f;
struct DeviceStencilState;
struct TilemapChunkDrawList;
struct TilemapChunkSubMesh;
struct VertexChannelsInfo;

// Draws the lists in order; returns the number of draw calls.
uint32_t DrawTilemapChunks(GfxDevice& device, const TilemapChunkDrawList* lists, size_t count);

// A batch's vertex layout, built from the channels: position (3 floats), colour (4
// bytes), first texture coordinate (2 floats), then the normal (3 floats), the tangent
// (4 floats) and each further texture coordinate set (2 floats, lowest first) that the
// channels have.
uint32_t TilemapBatchVertexStride(uint32_t channels);
VertexChannelsInfo TilemapBatchVertexChannels(uint32_t channels);
// Writes the sub-mesh's vertices in that layout, placed by the matrix.
void WriteTilemapBatchVertices(const TilemapChunkSubMesh& subMesh, const Matrix4x4f& localToWorld, uint32_t channels, void* destination);

// The tilemaps' own stencil states, one per mask interaction (0 none, 1 visible inside
// masks, 2 visible outside): made when graphics start, dropped when they stop.
void CreateTilemapMaskStencilStates();
void ClearTilemapMaskStencilStates();
// Null outside 0..2 and while graphics are not started.
const DeviceStencilState* GetTilemapMaskStencilState(int32_t interaction);
