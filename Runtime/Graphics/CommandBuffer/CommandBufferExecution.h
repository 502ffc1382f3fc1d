#pragma once
// Playing a rendering command buffer back on the device. One execution prepares a state
// (the buffer's draw records become render nodes), runs the commands in stream order and
// puts the device back as it found it: depth bias, scissor, matrices and the global
// shading state's executing flag. An empty buffer leaves the device untouched; an
// unknown command id ends the buffer; every other failing command logs and is skipped.
//
// The material and render-node sides are reached through the two interfaces below,
// which the material layer and the render loops implement.

#include <cstdint>
#include <vector>

#include "Runtime/Shaders/ShaderKeywords.h"

class GfxDevice;
class RenderingCommandBuffer;
class ShaderPropertySheet;

// The engine's global shading state as the executor uses it.
struct CommandBufferGlobalState
{
    ShaderKeywordSet keywords;
    ShaderPropertySheet* properties = nullptr;
    uint8_t executing = 0;
};

class CommandBufferMaterials
{
public:
    virtual ~CommandBufferMaterials() = default;
    // Passes of the active subshader of the material's shader; -1 when the material
    // does not resolve.
    virtual int GetPassCount(int32_t materialID) = 0;
    virtual bool EnablesInstancing(int32_t materialID) = 0;
    virtual const char* GetName(int32_t materialID) = 0;
    virtual ShaderKeywordSet GetKeywords(int32_t materialID) = 0;
    // Applies one pass with the global state: the pass's vertex-channel mask, or -1 when
    // the pass cannot be used.
    virtual int ApplyPass(int32_t materialID, int pass, CommandBufferGlobalState& global) = 0;
};

class CommandBufferRenderNodes
{
public:
    virtual ~CommandBufferRenderNodes() = default;
    virtual bool HasRenderer(int32_t rendererID) = 0;
    virtual bool HasMesh(int32_t meshID) = 0;
    // A node filled by the renderer, or one drawing the mesh; the node index or -1.
    virtual int AddRendererNode(int32_t rendererID, int32_t materialID) = 0;
    virtual int AddMeshNode(int32_t meshID, int32_t materialID) = 0;
    // Calls the node's render callback for one pass.
    virtual void DrawNode(int nodeIndex, int channelMask, int submesh) = 0;
};

struct CommandBufferExecutionContext
{
    GfxDevice* device = nullptr;
    CommandBufferGlobalState* global = nullptr;
    CommandBufferMaterials* materials = nullptr;
    CommandBufferRenderNodes* nodes = nullptr;
};

// Commands that may run on an async-compute queue.
bool IsCommandSuitableForAsyncCompute(int32_t commandID);

// Prepares, runs and cleans up one execution of the buffer.
void ExecuteCommandBuffer(const RenderingCommandBuffer& buffer, CommandBufferExecutionContext& context);
