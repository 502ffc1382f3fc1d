#pragma once
// Drawing of one sprite node: the node's mesh copied into the device's dynamic geometry
// with the renderer's flips and colour applied while copying, so the shader sees the
// neutral "_RendererColor" (1, 1, 1, 1) and "_Flip" (1, 1, 0, 0). The vertices are
// position (3 floats), colour (4 bytes) and texture coordinate (2 floats).

#include <cstdint>

struct RenderNodeQueue;
struct VertexChannelsInfo;

inline constexpr uint32_t kSpriteDrawVertexSize = 24;

const VertexChannelsInfo& SpriteDrawVertexChannels();
void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
// Makes DrawSpriteNode the draw routine of sprite nodes.
void InstallSpriteDrawing();
