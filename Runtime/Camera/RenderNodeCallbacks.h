#pragma once
// Callback nodes: after its renderer nodes a render node queue may hold nodes that draw
// through a callback when the loop's render queue passes theirs (projectors add them).
// Such a node keeps its render queue in reservedWords[0] (a signed value), its kind in
// reservedWords[1] and, for kind 2, its draw function in customCallback.

#include <cstdint>

#include "Runtime/Graphics/RenderScene/RenderNode.h"

struct ShaderPassContext;

inline constexpr uint32_t kRenderNodeCallbackDraw = 2;

typedef void (*RenderNodeCallbackFunction)(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& passContext);

inline void SetRenderNodeCallback(RenderNode& node, int32_t renderQueue, uint32_t kind, RenderNodeCallbackFunction function)
{
    node.reservedWords[0] = uint32_t(renderQueue);
    node.reservedWords[1] = kind;
    node.customCallback = reinterpret_cast<void*>(function);
}

inline int32_t GetRenderNodeCallbackQueue(const RenderNode& node) { return int32_t(node.reservedWords[0]); }

// Calls the node's draw callback when it is a kind 2 node with one.
inline void InvokeRenderNodeCallback(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext& passContext)
{
    if (nodeIndex >= queue.nodes.size())
        return;
    const RenderNode& node = queue.nodes[nodeIndex];
    if (node.reservedWords[1] == kRenderNodeCallbackDraw && node.customCallback != nullptr)
        reinterpret_cast<RenderNodeCallbackFunction>(node.customCallback)(queue, nodeIndex, passContext);
}
