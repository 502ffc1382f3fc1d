#pragma once
// Playing a rendering command buffer back on the device. One execution prepares a state
// (the buffer's tables resolve to live objects, its draw records become render nodes),
// runs the commands in stream order and puts the device back as it found it: bound
// render targets, a shadow map's sampling mode, depth bias, scissor, matrices and the
// global shading state's executing flag. An empty buffer leaves the device untouched; an
// unknown command id ends the buffer; every other failing command logs and is skipped.
// Temporary render textures the commands take go back to the pool at the end unless the
// caller keeps them in a list of its own.
//
// Render-target identifiers: type 1 is the texture bound as colour target 0, 2..19 the
// rendering camera's built-in textures (2, its target, may be null: the back buffer),
// any other type a temporary found by its shader property name id (-1: none is looked up
// and the command's table entry stands).
//
// The material and render-node sides are reached through the two interfaces below,
// which the material layer and the render loops implement.

#include <cstdint>
#include <vector>

#include "Runtime/Shaders/ShaderKeywords.h"

class GfxDevice;
class RenderTexture;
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
    // Draws the node's mesh submesh instanced with the per-instance values of the sheet,
    // or with the instance count of an argument buffer when one is given.
    virtual void DrawNodeInstanced(int /*nodeIndex*/, int /*channelMask*/, int /*submesh*/, const ShaderPropertySheet* /*instances*/,
                                   int32_t /*argumentsBufferID*/, uint32_t /*argumentsOffset*/)
    {
    }
};

// A temporary render texture a command took, under the shader property name it goes by.
struct CommandBufferTemporary
{
    int32_t nameID;
    RenderTexture* texture;
};

inline constexpr int kCommandBufferBuiltinTextureCount = 20;

struct CommandBufferExecutionContext
{
    GfxDevice* device = nullptr;
    CommandBufferGlobalState* global = nullptr;
    CommandBufferMaterials* materials = nullptr;
    CommandBufferRenderNodes* nodes = nullptr;
    // The caller's temporaries, kept after the execution; null: the execution's own list,
    // whose textures go back to the pool when it ends.
    std::vector<CommandBufferTemporary>* temporaries = nullptr;
    // Stands for the rendering camera's target (identifier type 2) when set.
    RenderTexture* targetOverride = nullptr;
};

// Commands that may run on an async-compute queue.
bool IsCommandSuitableForAsyncCompute(int32_t commandID);

// Prepares, runs and cleans up one execution of the buffer.
void ExecuteCommandBuffer(const RenderingCommandBuffer& buffer, CommandBufferExecutionContext& context);
