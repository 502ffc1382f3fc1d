#pragma once
// How a render-loop job draws render nodes: it applies a shader pass, then hands nodes to
// the batcher, which gathers consecutive nodes that share the pass and the node kind's
// draw callbacks into one batch (drawn by the kind's batch callback: mesh nodes go to the
// device's batched mesh drawing) and draws a node alone when it cannot be batched.
// Per-draw built-in values that change between nodes (lightmap scale-offsets, probe
// occlusion, light colour, LOD fade) flush the pending batch before they are written,
// through the small caches below, so runs of equal values cost nothing.
//
// A pass applied with "INSTANCING_ON" (the node asks for it, the material enables
// instancing, the pass has instancing programs and the device supports it) sets up an
// instanced layout from the parameter sets of the programs the pass chose. Its batches
// are instance slots: each draw (node, sub-mesh) is followed by one 16-byte record per
// built-in vector the layout keeps per instance (the seven SH vectors, probe occlusion,
// the two lightmap scale-offsets), copied from the built-in block when the draw is added;
// the caches then write those values without flushing.

#include <cstdint>

#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Graphics/RenderScene/ObjectReflectionProbes.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/PropertySheetGpuValues.h"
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
inline constexpr uint32_t kKeywordLightProbeSH = 16;
// The probe mode of a renderer that brings its own probe data.
inline constexpr int32_t kProbeModeCustom = 5;
inline constexpr uint32_t kKeywordLODFadeCrossfade = 24;
inline constexpr uint32_t kKeywordInstancingOn = 25;
inline constexpr uint32_t kKeywordProceduralInstancingOn = 26;

// How one batch is drawn: dynamic batching (the batcher allows it and the pass is the
// object's only one), procedural instancing, whether the per-instance SH carry the light
// occlusion with no probe occlusion beside them, and the instanced layout (null when the
// batch is not instanced).
struct RenderNodeBatchOptions
{
    bool dynamicBatching = false;
    bool proceduralInstancing = false;
    bool probeOcclusionGap = false;
    const InstancingLayout* instancing = nullptr;
};

// Draws `count` nodes of one kind that share a pass as one batch; with an instanced
// layout `draws` holds `count` instance slots.
typedef void (*RenderNodeBatchFunction)(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* draws, uint32_t count,
                                        const RenderNodeBatchOptions& options, uint32_t channelMask);
// The batch callback of a node: the device's mesh batching for nodes that draw a mesh,
// the sprite batching for sprite nodes, else none (such nodes are drawn one by one).
RenderNodeBatchFunction GetRenderNodeBatchFunction(const RenderNode& node);

// What a node asks of instanced drawing.
enum RenderNodeInstancingRequest : uint8_t
{
    kRequestInstancing = 1u << 1,
    kRequestProceduralInstancing = 1u << 2,
};
// Nodes that draw a mesh of their own ask for instancing; static batches (whose meshes
// are already combined), nodes kept out of batches and nodes drawn by callbacks do not.
uint8_t GetRenderNodeInstancingRequest(const RenderNode& node);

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
    // applied. Draws added under kNoShaderPass are dropped. `instancingRequest` is the
    // node's (RenderNodeInstancingRequest); `perInstanceSH` says the object's light
    // occlusion rides in its SH, so a layout with SH but without probe occlusion leaves
    // a gap the batch is told about.
    int32_t ApplyShaderPass(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, bool multiPass, uint8_t instancingRequest = 0,
                            bool perInstanceSH = false);
    // Applies the pass and draws the one node at once.
    void RenderSingle(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, uint32_t nodeIndex, uint32_t subMesh,
                      uint8_t instancingRequest = 0, bool perInstanceSH = false);
    void Add(uint32_t nodeIndex, uint32_t subMesh);
    void Flush();
    void RenderNodes(const RenderNodeRunEntry* draws, uint32_t count);

    int32_t GetCurrentPass() const { return m_Pass; }
    GfxDevice& GetDevice() const { return m_Device; }
    ShaderPassContext& GetPassContext() const { return m_PassContext; }
    const RenderNodeQueue& GetQueue() const { return m_Queue; }
    // Instanced drawing was asked for, outside motion-vector mode, on a device that has it.
    bool IsInstancingAvailable() const { return m_InstancingAvailable; }
    // The current pass draws instanced, with this layout (null when it does not).
    bool IsInstancingSetUp() const { return m_InstancingSetUp; }
    const InstancingLayout* GetInstancingLayout() const { return m_InstancingSetUp ? &m_InstancingLayout : nullptr; }
    // Whether the instanced layout keeps these built-ins per instance.
    bool InstancesSH() const { return InstancesAny(0x7Fu << 4); }
    bool InstancesProbeOcclusion() const { return InstancesAny(1u << 11); }
    bool InstancesLightmapST() const { return InstancesAny((1u << 12) | (1u << 13)); }
    bool InstancesLODFade() const { return InstancesAny(1u << 1); }
    // The per-instance SH carries the light occlusion but the layout has no probe
    // occlusion to go with it.
    bool HasProbeOcclusionGap() const { return (m_InstancingFlags & kProbeOcclusionGap) != 0; }
    // What the next batch of the current pass is drawn with.
    RenderNodeBatchOptions GetBatchOptions() const;
    // The render loop's grab set that applied grab passes bind their textures from.
    void SetGrabPasses(GrabPassMap* grabs) { m_GrabPasses = grabs; }
    // Draw calls and batches handed to the device so far (for tests and statistics).
    uint32_t GetBatchCount() const { return m_BatchCount; }

private:
    enum InstancingFlags : uint8_t
    {
        kProbeOcclusionGap = 1u << 3,
        kBatchSheetInstanced = 1u << 6, // the batch's first node's own sheet fits the layout
    };

    bool CanBatch(const RenderNode& node, RenderNodeBatchFunction batch) const;
    // Draws one node of a pass that is not instanced, or of a kind without a batch
    // callback, as RenderNodes draws a one-draw run, without building the run.
    void DrawAlone(const RenderNode& node, uint32_t nodeIndex, uint32_t subMesh, RenderNodeBatchFunction batch);
    bool InstancesAny(uint32_t builtins) const { return m_InstancingSetUp && (m_InstancingLayout.builtinMask & builtins) != 0; }
    void SetupInstancing(const SharedMaterialData& material, const PassProgramSets& programs, bool perInstanceSH);
    bool SheetFitsLayout(const GpuPropertyValues* sheet) const { return sheet == nullptr || m_InstancingLayout.CanInstanceSheet(*sheet); }
    // Appends the draw and, when it is drawn instanced, its per-instance built-in records.
    void AppendDraw(dynamic_array<RenderNodeRunEntry>& draws, const RenderNode& node, uint32_t nodeIndex, uint32_t subMesh) const;

    GfxDevice& m_Device;
    ShaderPassContext& m_PassContext;
    const RenderNodeQueue& m_Queue;
    dynamic_array<RenderNodeRunEntry> m_Pending;
    // The draw of a node drawn alone, kept so that such draws allocate nothing.
    dynamic_array<RenderNodeRunEntry> m_Alone;
    const void* m_PendingDraw = nullptr;
    RenderNodeBatchFunction m_PendingBatch = nullptr;
    uint32_t m_PendingWords[2] = {0, 0};
    int32_t m_Pass = kNoShaderPass;
    bool m_PassAllowsBatching = false;
    bool m_MultiPass = false;
    bool m_DynamicBatching;
    bool m_InstancingAvailable;
    bool m_MotionVectors;
    bool m_InstancingSetUp = false;
    bool m_ProceduralInstancing = false;
    uint8_t m_InstancingFlags = 0;
    PassProgramSets m_InstancingPrograms;
    InstancingLayout m_InstancingLayout;
    PropertySheetGpuValues m_MaterialValues{nullptr};
    const GpuPropertyValues* m_BatchSheet = nullptr;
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
    // or the colour changes; no colour (null) sends zero. With per-instance SH the
    // occlusion goes into nuvro_SHC.w of the instance instead, unflushed.
    void Set(const float* color, float occlusion);
    // With per-instance SH, after the pass was applied: _LightColor0 unscaled, and
    // nuvro_SHC.w the stored occlusion.
    void Restore();

private:
    RenderNodeBatcher* m_Batcher = nullptr;
    float m_LastOcclusion = 0.0f;
    Vector4f m_LastColor = Vector4f(0, 0, 0, 0);
    float m_InstancedOcclusion = 0.0f;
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

// The light probe proxy volume of the object drawn: its bounds, world-to-object matrix,
// parameters and SH texture (the alternate one for probe mode 3). Callers apply it per
// draw; it is sent only when the volume index or the probe mode changes. An index naming
// no volume (-1 or beyond the list), or a volume that falls back to interpolated probes,
// sends the defaults, disabled.
class ProbeVolumeState
{
public:
    // Sends the defaults and forgets the last volume.
    void Reset(RenderNodeBatcher& batcher);
    void Apply(const dynamic_array<LightProbeProxyVolumeRecord>& volumes, int32_t volumeIndex, int32_t probeMode);

private:
    void Write(const LightProbeProxyVolumeRecord& volume, bool enabled, int32_t probeMode);

    RenderNodeBatcher* m_Batcher = nullptr;
    int32_t m_LastIndex = -1;
    int32_t m_LastMode = -1;
    bool m_Sent = false;
};

// Where the node sits among the scene's probes, as its render node was filled.
LightProbeCoordinates GetRenderNodeProbeCoordinates(const RenderNode& node);
// A vector of the node's own property sheet (its custom probe data); false without one.
bool FindRenderNodeSheetVector(const RenderNode& node, int32_t nameId, Vector4f& out);
// The seven SH vectors of the node's own sheet; zero where the sheet has none.
void GetRenderNodeCustomSH(const RenderNode& node, Vector4f out[7]);
// A node drawn through its proxy volume takes its probe lighting from the volume. Without
// a volume (none found, or the device or tier allow none) or with one that has sampled
// nothing, the draw binds no volume, so the node keeps its interpolated probes.
bool ProxyVolumeReplacesProbes(const RenderNode& node, const dynamic_array<LightProbeProxyVolumeRecord>* volumes);

// nuvro_ProbesOcclusion of a node: (1, 1, 1, 1) unless asked for and its probe mode is 2
// or more; then a custom-probe node's own value when its sheet has one, else the scene
// probes' occlusion at its coordinates.
Vector4f ComputeRenderNodeProbesOcclusion(const RenderNode& node, int32_t probeMode, bool asked, const LightProbeData* probes);

// What a deferred loop's objects take their SH from.
struct PerObjectProbeSources
{
    const LightProbeData* probes = nullptr;                              // null without probe data
    const Vector4f* ambient = nullptr;                                   // the ambient probe's seven vectors
    const dynamic_array<LightProbeProxyVolumeRecord>* volumes = nullptr; // by the nodes' volume index
};

// nuvro_SHAr .. nuvro_SHC and "LIGHTPROBE_SH" of the object a deferred loop draws, by its
// probe mode: zero SH with the keyword on when its proxy volume lights it, else its
// interpolated probes (modes 2-4), its own custom SH (5), the ambient probe (1) or zero
// SH with the keyword off (0). Sent only when the vectors or the keyword change; a
// pending batch is flushed first unless the batch keeps SH per instance.
class PerObjectProbeState
{
public:
    // Zero SH, keyword off, sent.
    void Reset(RenderNodeBatcher& batcher);
    void Apply(const RenderNode& node, int32_t probeMode, const PerObjectProbeSources& sources);

private:
    void Send(const Vector4f sh[7], bool enabled);

    RenderNodeBatcher* m_Batcher = nullptr;
    Vector4f m_Last[7];
    bool m_LastEnabled = false;
};

// nuvro_WorldTransformParams.w: -1 for a negatively scaled object, else 1.
void SetWorldTransformParamsW(BuiltinShaderParams& builtins, bool negativeScale);
// nuvro_LODFade = (|x|, min(floor(16|x|), 15) / 16, 0, 0).
Vector4f ComputeLODFadeVector(float fade);
