#pragma once
// What the graphics device reads of a sprite renderer's render node: the renderer data
// behind the node's renderer-specific pointer (48 bytes from the node queue's pages: the
// drawn GPU mesh and mesh data, each held by the node until its clean-up, the colour, the
// flip bytes and the mask interaction). A node is a sprite
// node when it is drawn by the sprite renderer's own draw routine, which the sprite
// subsystem installs when it starts (until then no node is a sprite node).

#include <cstdint>

#include "Runtime/Graphics/RenderScene/RenderNode.h"

struct SharedMeshData;

struct SpriteRendererNodeData
{
    void* gpuMesh = nullptr;
    SharedMeshData* meshData = nullptr;
    float color[4] = {1, 1, 1, 1};
    uint8_t flipX = 0;
    uint8_t flipY = 0;
    int32_t maskInteraction = 0;
    void* reserved = nullptr;
};
static_assert(sizeof(void*) != 8 || sizeof(SpriteRendererNodeData) == 48);

inline RenderNodeDraw& SpriteRendererDrawRoutine()
{
    static RenderNodeDraw s_Draw = nullptr;
    return s_Draw;
}

inline bool IsSpriteRenderNode(const RenderNode& node)
{
    return node.draw != nullptr && node.draw == SpriteRendererDrawRoutine();
}
