#pragma once
// Drawing of sprite nodes. A node is drawn alone from its mesh copied into the device's
// dynamic geometry with the renderer's flips and colour applied while copying, so the
// shader sees the neutral "_RendererColor" (1, 1, 1, 1) and "_Flip" (1, 1, 0, 0); a node
// whose vertices were deformed on the GPU draws from that vertex buffer instead, with its
// colour and flips handed to the shader. Runs of small sprites that share a mask
// interaction are merged into one dynamic batch, and instanced passes draw each node from
// its mesh's GPU buffers. The copied vertices are position (3 floats), colour (4 bytes)
// and texture coordinate (2 floats).

#include <cstdint>

class GfxDevice;
class InstancingLayout;
struct DrawBuffersRange;
struct PreparedMeshBuffers;
struct RenderNode;
struct RenderNodeQueue;
struct RenderNodeRunEntry;
struct VertexChannelsInfo;

inline constexpr uint32_t kSpriteDrawVertexSize = 24;

const VertexChannelsInfo& SpriteDrawVertexChannels();
// The renderer's colour as every copied vertex carries it: 8-bit RGBA in memory order,
// converted to linear space first when the project renders in linear colour space.
uint32_t PackSpriteNodeColor(const float color[4]);

// The draw routine of sprite nodes: the deformed draw when the node has a deformed vertex
// buffer, else the copy into dynamic geometry.
void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);

// Whether a node's mesh may join a dynamic batch for a pass reading `channelMask`.
bool IsSpriteNodeBatchable(const RenderNode& node, uint32_t channelMask);
// The same with the bit count of the pass's widened channel mask worked out by the caller.
bool IsSpriteNodeBatchableWithChannels(const RenderNode& node, uint32_t channelCount);
// Draws a sorted run of sprite nodes: with an instancing layout through the device's
// instanced drawing, else as dynamic batches of eligible neighbours (when allowed), the
// others one by one with their own draw routine.
void DrawSpriteNodeBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* draws, uint32_t count, bool dynamicBatching,
                         const InstancingLayout* instancing, uint32_t channelMask);

// One node of an instanced draw: its mesh's GPU buffers for the mask and the draw range
// of its sub-mesh; false when the buffers have no vertex format or the mesh no vertices.
bool FillSpriteInstance(const RenderNode& node, uint32_t channelMask, PreparedMeshBuffers& buffers, DrawBuffersRange& range);

// Makes DrawSpriteNode the draw routine of sprite nodes and DrawSpriteNodeBatch their
// batch routine, and installs the GPU buffers of sprite renderers' own meshes and the
// nodes' references on them.
void InstallSpriteDrawing();
