#pragma once
// The instanced draw of one batch of terrain patches: every patch is the same 289-vertex
// grid, placed by its instance vector (16·x, 16·y, 2^level, level) in the array property
// "_TerrainPatchInstanceData" and drawn with the index list of its stitch mask. The
// batch's instances are grouped by mask (masks 0..15 in order); consecutive masks are
// drawn from one uploaded chunk while their total fits the per-draw instance limit, each
// draw starting at its offset in the chunk ("nuvro_BaseInstanceID" = offset + 0.5).

#include <cstdint>

#include "Runtime/Math/Vector4.h"

class GfxBuffer;
class GfxDevice;
class VertexDeclaration;

struct QuadTreePatchDrawEntry
{
    GfxBuffer* indexBuffer = nullptr;
    uint32_t indexCount = 0;
    uint32_t instanceCount = 0;
};

struct QuadTreePatchDrawData
{
    Vector4f heightmapRecipSize = Vector4f(0, 0, 0, 0); // (1/w, 1/h, 1/(w−1), 1/(h−1))
    Vector4f heightmapScale = Vector4f(0, 0, 0, 0);     // (scale.x, scale.y·65535/32766, scale.z, 16)
    VertexDeclaration* vertexDeclaration = nullptr;
    GfxBuffer* vertexBuffer = nullptr;
    uint32_t vertexStride = 8;
    uint32_t vertexCount = 289;
    const Vector4f* instances = nullptr;
    QuadTreePatchDrawEntry entries[16];
};

// The two heightmap vectors of a heightmap of width × height samples and scale.
Vector4f ComputeHeightmapRecipSize(int width, int height);
Vector4f ComputeHeightmapScale(float scaleX, float scaleY, float scaleZ);

// Draws the batch with at most maxInstancesPerDraw instances per draw (at least 1).
void DrawPatchBatch(GfxDevice& device, const QuadTreePatchDrawData& data, uint32_t maxInstancesPerDraw);
