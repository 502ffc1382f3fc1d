#pragma once
// How a render-loop job draws render nodes: it applies a shader pass, then hands nodes to
// the batcher, which gathers consecutive nodes that share the pass and the node kind's
// draw callbacks into one batch (drawn by the kind's batch callback: mesh nodes go to the
// device's batched mesh drawing) and draws a node alone when it cannot be batched.
// Per-draw built-in values that change between nodes (lightmap scale-offsets, probe
// occlusion, light colour, LOD fade) flush the pending batch before they are written,
// through the small caches below, so runs of equal values cost nothing.

#include <cstdint>

#include "Runtime/Camera/ReflectionProbes/ObjectReflectionProbes.h"
#include "Runtime/GfxDevice/MeshRenderNodes.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDevice;
class GrabPassMap;
class Shader;
class SharedMaterialData;
struct BuiltinShaderParams;
struct RenderNode;
struct RenderNodeQueue;
struct ShaderPassContext;

inline constexpr int32_t kNoShaderPass = -1;
inline constexpr uint32_t kKeywordLODFadeCrossfade = 24;
inline constexpr uint32_t kKeywordInstancingOn = 25;
inline constexpr uint32_t kKeywordProceduralInstancingOn = 26;

// Draws `count` nodes of one kind that share a pass as one batch.
typedef void (*RenderNodeBatchFunction)(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* draws, uint32_t count,
                                        bool dynamicBatching, uint32_t channelMask);
// The batch callback of a node: the device's mesh batching for nodes that draw a mesh,
// else none (such nodes are drawn one by one).
RenderNodeBatchFunction GetRenderNodeBatchFunction(const RenderNode& node);

class RenderNodeBatcher
{
public:
    RenderNodeBatcher(GfxDevice& device, ShaderPassContext& passContext, const RenderNodeQueue& queue, bool dynamicBatching, bool instancingRequested,
                      bool motionVectorMode);
    ~RenderNodeBatcher();
    RenderNodeBatcher(const RenderNodeBatcher&) = delete;
    RenderNodeBatcher& operator=(const RenderNodeBatcher&) = delete;

    // Applies pass `pass` of subshader `subShader` with the material and remembers it;
    // the pass id (the channels its program reads), or kNoShaderPass when it was not
    // applied. Draws added under kNoShaderPass are dropped.
    int32_t ApplyShaderPass(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, bool multiPass);
    // Applies the pass and draws the one node at once.
    void RenderSingle(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, uint32_t nodeIndex, uint32_t subMesh);
    void Add(uint32_t nodeIndex, uint32_t subMesh);
    void Flush();
    void RenderNodes(const RenderNodeRunEntry* draws, uint32_t count);

    int32_t GetCurrentPass() const { return m_Pass; }
    GfxDevice& GetDevice() const { return m_Device; }
    ShaderPassContext& GetPassContext() const { return m_PassContext; }
    const RenderNodeQueue& GetQueue() const { return m_Queue; }
    // Instanced drawing was asked for and may be used (the instanced property set-up is
    // not built yet: batches draw without it).
    bool IsInstancingRequested() const { return m_Instancing; }
    // The render loop's grab set that applied grab passes bind their textures from.
    void SetGrabPasses(GrabPassMap* grabs) { m_GrabPasses = grabs; }
    // Draw calls and batches handed to the device so far (for tests and statistics).
    uint32_t GetBatchCount() const { return m_BatchCount; }

private:
    bool CanBatch(const RenderNode& node) const;

    GfxDevice& m_Device;
    ShaderPassContext& m_PassContext;
    const RenderNodeQueue& m_Queue;
    dynamic_array<RenderNodeRunEntry> m_Pending;
    const void* m_PendingDraw = nullptr;
    RenderNodeBatchFunction m_PendingBatch = nullptr;
    uint32_t m_PendingWords[2] = {0, 0};
    int32_t m_Pass = kNoShaderPass;
    bool m_PassAllowsBatching = false;
    bool m_MultiPass = false;
    bool m_DynamicBatching;
    bool m_Instancing;
    bool m_MotionVectors;
    uint32_t m_BatchCount = 0;
    GrabPassMap* m_GrabPasses = nullptr;
};

// The per-draw caches of one job: each remembers what it sent last and flushes the
// batcher before it writes a new value into the device's built-in block.
class LightmapSTState
{
public:
    void Reset(RenderNodeBatcher& batcher);
    // From the node: its scale-offsets when it has a lightmap and is not statically
    // batched, else the default (1, 1, 0, 0).
    void Set(const RenderNode& node);
    void SetLightmapMatrix(const RenderNode& node);

private:
    RenderNodeBatcher* m_Batcher = nullptr;
    Vector4f m_Values[2];
    bool m_HoldsDefault = false;
};

class LODFadeState
{
public:
    void Reset(RenderNodeBatcher& batcher);
    // Sends nuvro_LODFade when the value's sign changes, a negative value moves by more
    // than 1e-6, or a positive one changes its sixteenth.
    void Set(float fade);
    // Whether a fade moving from `from` to `to` is sent.
    static bool Differs(float from, float to);

private:
    RenderNodeBatcher* m_Batcher = nullptr;
    float m_Last = 0.0f;
};

class ProbeOcclusionState
{
public:
    void Reset(RenderNodeBatcher& batcher);
    void Set(const Vector4f& occlusion);

private:
    RenderNodeBatcher* m_Batcher = nullptr;
    Vector4f m_Last = Vector4f(0, 0, 0, 0);
};

class LightColorState
{
public:
    void Reset(RenderNodeBatcher& batcher);
    // _LightColor0 = colour x occlusion, sent when the occlusion moves by more than 1e-6
    // or the colour changes; no colour (null) sends zero.
    void Set(const float* color, float occlusion);

private:
    RenderNodeBatcher* m_Batcher = nullptr;
    float m_LastOcclusion = 0.0f;
    Vector4f m_LastColor = Vector4f(0, 0, 0, 0);
};

// The two reflection probes of the object drawn: their decode values, boxes, positions
// and cube textures, sent only when the blend differs byte-wise from the last one.
class ReflectionProbeState
{
public:
    // Zeroes the blend, writes it and binds both cube textures to its (zero) ids.
    void Reset(RenderNodeBatcher& batcher);
    void Apply(const ReflectionProbeBlendInfo& info);
    const ReflectionProbeBlendInfo& GetLast() const { return m_Last; }

private:
    void Write(const ReflectionProbeBlendInfo& info);

    RenderNodeBatcher* m_Batcher = nullptr;
    ReflectionProbeBlendInfo m_Last;
};

// nuvro_WorldTransformParams.w: -1 for a negatively scaled object, else 1.
void SetWorldTransformParamsW(BuiltinShaderParams& builtins, bool negativeScale);
// nuvro_LODFade = (|x|, min(floor(16|x|), 15) / 16, 0, 0).
Vector4f ComputeLODFadeVector(float fade);
