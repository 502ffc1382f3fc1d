#pragma once
// What the graphics device reads of a sprite renderer's render node: the renderer data
// behind the node's renderer-specific pointer (48 bytes from the node queue's pages: the
// drawn GPU mesh (the mesh's MeshBuffers) and mesh data, each held by the node until its
// clean-up, the colour, the flip bytes, the mask interaction and the GPU vertex buffer of
// a renderer whose vertices are deformed on the GPU, or null). A node is a sprite
// node when it is drawn by the sprite renderer's own draw routine, which the sprite
// subsystem installs when it starts (until then no node is a sprite node).

#include <cstdint>

#include "Runtime/Graphics/RenderScene/RenderNode.h"

class GfxBuffer;
class GfxDevice;
class InstancingLayout;
struct RenderNodeRunEntry;
struct SharedMeshData;

struct SpriteRendererNodeData
{
    void* gpuMesh = nullptr;
    SharedMeshData* meshData = nullptr;
    float color[4] = {1, 1, 1, 1};
    uint8_t flipX = 0;
    uint8_t flipY = 0;
    int32_t maskInteraction = 0;
    GfxBuffer* deformedVertexBuffer = nullptr;
};
static_assert(sizeof(void*) != 8 || sizeof(SpriteRendererNodeData) == 48);

inline RenderNodeDraw& SpriteRendererDrawRoutine()
{
    static RenderNodeDraw s_Draw = nullptr;
    return s_Draw;
}

// Draws a sorted run of sprite nodes that share a pass: dynamic batches where allowed,
// instanced with a layout; installed with the draw routine.
typedef void (*SpriteNodeBatchDraw)(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* draws, uint32_t count, bool dynamicBatching,
                                    const InstancingLayout* instancing, uint32_t channelMask);
inline SpriteNodeBatchDraw& SpriteRendererBatchRoutine()
{
    static SpriteNodeBatchDraw s_Batch = nullptr;
    return s_Batch;
}

inline bool IsSpriteRenderNode(const RenderNode& node)
{
    return node.draw != nullptr && node.draw == SpriteRendererDrawRoutine();
}
