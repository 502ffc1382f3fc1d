#pragma once
// What the graphics device reads of a sprite renderer's render node: the renderer data
// (colour and flip bytes) behind the node's renderer-specific pointer. A node is a sprite
// node when it is drawn by the sprite renderer's own draw routine, which the sprite
// subsystem installs when it starts (until then no node is a sprite node).

#include <cstdint>

#include "Runtime/Graphics/RenderScene/RenderNode.h"

struct SpriteRendererNodeData
{
    float color[4] = {1, 1, 1, 1};
    uint8_t flipX = 0;
    uint8_t flipY = 0;
};

inline RenderNodeDraw& SpriteRendererDrawRoutine()
{
    static RenderNodeDraw s_Draw = nullptr;
    return s_Draw;
}

inline bool IsSpriteRenderNode(const RenderNode& node)
{
    return node.draw != nullptr && node.draw == SpriteRendererDrawRoutine();
}
