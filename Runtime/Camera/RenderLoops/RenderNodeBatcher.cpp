/*
 * Gathers consecutive draws that share a shader pass and render state and sends them to the device
 * as one batch. ApplyShaderPass flushes what is pending and applies the pass, Add collects nodes
 * until something differs, and Flush hands the run to a mesh, sprite or per-node draw. The state
 * classes remember the built-in shader values sent last and flush before overwriting what pending
 * draws still need. SH, probe occlusion and lightmap values taken per instance skip that flush,
 * because AppendDraw copies them beside each draw. Every state object needs Reset first, since
 * that gives it its batcher.
 */
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// Counts entries, not nodes. When SH, probe occlusion and lightmap values are all per instance, a
// draw takes 1 + 7 + 1 + 2 = 11 entries, so the reserve covers 11 such draws before the array
// grows.
constexpr uint32_t kReservedPendingDraws = 128;
// Indices below this one refer to a lightmap; this value and those above it mean none.
constexpr uint32_t kNoLightmap = 0xFFFE;

// With instancing, count covers the instance records that follow each draw as well as the draws
// themselves.
void DrawMeshBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* draws, uint32_t count, const RenderNodeBatchOptions& options,
                   uint32_t channelMask)
{
    RenderNodeSet set;
    set.queue = &queue;
    MeshBatchSettings settings;
    settings.dynamicBatching = options.dynamicBatching;
    settings.instancing = options.instancing;
    DrawMeshRenderNodes(device, set, draws, count, settings, channelMask);
}

void DrawSpriteBatch(GfxDevice& device, const RenderNodeQueue& queue, const RenderNodeRunEntry* draws, uint32_t count, const RenderNodeBatchOptions& options,
                     uint32_t channelMask)
{
    // The routine is looked up again at draw time, and nothing is drawn when none is installed.
    if (SpriteRendererBatchRoutine() != nullptr)
        SpriteRendererBatchRoutine()(device, queue, draws, count, options.dynamicBatching, options.instancing, channelMask);
}

bool DrawsMesh(const RenderNode& node)
{
    return node.mesh != nullptr && (node.rendererType == 1 || node.rendererType >= 12);
}

// Changes the built-in block at once, without flushing. A caller whose pending draws still depend
// on the old value has to flush first. A negative slot means that the device has no such vector,
// and the call then does nothing.
void WriteVector(GfxDevice& device, int slot, const Vector4f& value)
{
    if (slot < 0)
        return;
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    std::memcpy(builtins.vectors[slot], &value.x, sizeof(float) * 4);
    builtins.changed = true;
}

// One built-in vector as an instance record; zero for a slot the device lacks.
RenderNodeRunEntry BuiltinRecord(const BuiltinShaderParams& builtins, int slot)
{
    RenderNodeRunEntry record;
    // The copy takes the size of a whole entry, so an entry has to stay as large as one vector of
    // four floats for the records to line up in the draw array.
    if (slot >= 0)
        std::memcpy(static_cast<void*>(&record), builtins.vectors[slot], sizeof(record));
    return record;
}

// Sets both keywords on every call, so a mode left from the previous pass cannot linger and the
// two are never on together. Mode 1 is instancing, 2 is procedural instancing, and any other value
// turns both off.
void SetInstancingMode(ShaderPassContext& context, int mode)
{
    if (mode == 1)
        context.keywords.Enable(kKeywordInstancingOn);
    else
        context.keywords.Disable(kKeywordInstancingOn);
    if (mode == 2)
        context.keywords.Enable(kKeywordProceduralInstancingOn);
    else
        context.keywords.Disable(kKeywordProceduralInstancingOn);
}
} // namespace

// A null result means that the node can only draw through its own callback. Add also compares the
// returned pointer to decide whether two nodes may share a batch, so mesh and sprite nodes never
// mix.
RenderNodeBatchFunction GetRenderNodeBatchFunction(const RenderNode& node)
{
    if (DrawsMesh(node))
        return &DrawMeshBatch;
    // Sprite nodes go to the sprite batching once the sprite subsystem installed it.
    return IsSpriteRenderNode(node) && SpriteRendererBatchRoutine() != nullptr ? &DrawSpriteBatch : nullptr;
}

// This is only a request. ApplyShaderPass grants it when instancing is available, the material
// enables it and the pass has a variant for it. Static batched nodes ask for nothing.
uint8_t GetRenderNodeInstancingRequest(const RenderNode& node)
{
    // A node kept out of batches draws through its own callback, which applies what the
    // node needs; an instanced draw would never call it.
    if ((node.transformFlags & kRenderNodeNoBatching) != 0)
        return 0;
    // Sprite nodes drawn from the shared sprite geometry ask for instancing as mesh nodes
    // do; a sprite deformed on the GPU has a draw of its own and draws alone.
    return (DrawsMesh(node) || IsSpriteRenderNode(node)) && !node.staticBatched ? kRequestInstancing : 0;
}

// The device, pass context and queue are kept by reference and must outlive the batcher, whose
// destructor may still draw. Motion vector mode rules out instancing here and batching in
// CanBatch, so each node is then drawn alone.
RenderNodeBatcher::RenderNodeBatcher(GfxDevice& device, ShaderPassContext& passContext, const RenderNodeQueue& queue, bool dynamicBatching,
                                     bool instancingRequested, bool motionVectorMode)
    : m_Device(device), m_PassContext(passContext), m_Queue(queue), m_Pending(kMemTempJobAlloc), m_Alone(kMemTempJobAlloc), m_DynamicBatching(dynamicBatching),
      m_InstancingAvailable(instancingRequested && !motionVectorMode && IsInstancingSupported()), m_MotionVectors(motionVectorMode)
{
    m_Pending.reserve(kReservedPendingDraws);
}

// Sends the last run, which no later Add or ApplyShaderPass would push out.
RenderNodeBatcher::~RenderNodeBatcher() { Flush(); }

// Returns the vertex channel mask of the applied pass, not a pass index, or kNoShaderPass when the
// pass could not be applied; Add and RenderNodes then draw nothing. Later answers about which
// values are per instance come from the pass applied last.
int32_t RenderNodeBatcher::ApplyShaderPass(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, bool multiPass,
                                           uint8_t instancingRequest, bool perInstanceSH)
{
    // Pending draws belong to the previous pass, so they have to go out before the keywords and
    // programs change.
    Flush();
    CameraMaterialQueries* queries = GetCameraMaterialQueries();
    bool instancingPossible = false, proceduralPossible = false;
    ShaderPassDescription description;
    if (m_InstancingAvailable && queries != nullptr && queries->GetPassDescription(shader, subShader, pass, description))
    {
        instancingPossible = queries->IsInstancingEnabled(material) && description.hasInstancingVariant;
        proceduralPossible = description.hasProceduralInstancingVariant;
    }
    int mode = 0;
    // Plain instancing wins when both kinds are requested and possible. If a request cannot be
    // met, the mode stays 0 and the pass is applied without instancing.
    if ((instancingRequest & kRequestInstancing) != 0 && instancingPossible)
        mode = 1;
    else if ((instancingRequest & kRequestProceduralInstancing) != 0 && proceduralPossible)
        mode = 2;
    // The keywords must be set before the pass is applied, because the context carrying them is
    // handed to that call.
    SetInstancingMode(m_PassContext, mode);
    m_ProceduralInstancing = mode == 2;

    PassProgramSets programs;
    const uint32_t channels =
        queries != nullptr ? queries->ApplyMaterialPassWithPrograms(material, shader, subShader, pass, m_PassContext, m_GrabPasses, programs) : kPassNotApplied;
    // Clearing the top bit keeps the mask non-negative as a signed number. The sentinel has to be
    // tested on the unmasked value first.
    m_Pass = channels == kPassNotApplied ? kNoShaderPass : int32_t(channels & 0x7FFFFFFFu);
    // A program that reads positions can take pre-transformed (batched) vertices.
    m_PassAllowsBatching = m_Pass != kNoShaderPass && (m_Pass & 1) != 0;
    m_MultiPass = multiPass;
    SetupInstancing(material, programs, perInstanceSH);
    return m_Pass;
}

// Prepares the layout that maps instance data to the programs' parameters. Procedural instancing
// does not enable the keyword tested here, so it takes the early exit and leaves m_InstancingSetUp
// false.
void RenderNodeBatcher::SetupInstancing(const SharedMaterialData& material, const PassProgramSets& programs, bool perInstanceSH)
{
    m_InstancingFlags = 0;
    if (m_Pass == kNoShaderPass || !m_PassContext.keywords.IsEnabled(kKeywordInstancingOn))
    {
        // The remembered programs are dropped together with the layout. If they stayed, a later
        // pass with the same programs could take the emptied layout for a current one.
        m_InstancingLayout.Reset();
        m_InstancingPrograms = PassProgramSets();
        m_InstancingSetUp = false;
        return;
    }
    // The layout depends only on the programs' parameters: the same programs keep it.
    if (programs != m_InstancingPrograms || !m_InstancingSetUp)
    {
        m_InstancingLayout.Build(programs.stages, PassProgramSets::kStageCount);
        m_InstancingPrograms = programs;
    }
    // Values an instance does not have itself come from the material.
    m_MaterialValues = PropertySheetGpuValues(&material.properties);
    m_InstancingLayout.fallback = &m_MaterialValues;
    // A layout without room for a single instance counts as not set up, and draws then take the
    // ordinary route.
    m_InstancingSetUp = m_InstancingLayout.IsUsable() && m_InstancingLayout.maxInstances != 0;
    // Marks a pass that takes SH per instance but has no place for probe occlusion, and
    // GetBatchOptions passes this on to the draw routines.
    if (perInstanceSH && InstancesSH() && !InstancesProbeOcclusion())
        m_InstancingFlags |= kProbeOcclusionGap;
}

// With instancing set up, any node that has a batch routine qualifies. Otherwise vertices may be
// transformed ahead of the draw, which needs a pass that reads positions and a node that neither
// forbids batching nor is already in a static batch.
bool RenderNodeBatcher::CanBatch(const RenderNode& node, RenderNodeBatchFunction batch) const
{
    if (m_MotionVectors || batch == nullptr)
        return false;
    if (m_InstancingSetUp)
        return true;
    return m_PassAllowsBatching && (node.transformFlags & kRenderNodeNoBatching) == 0 && !node.staticBatched;
}

// Appends the draw and, for instancing, a copy of the built-in values as they stand now. The
// caches must therefore have written this node's values before it is added. The order and number
// of records have to match what the instance layout expects.
void RenderNodeBatcher::AppendDraw(dynamic_array<RenderNodeRunEntry>& draws, const RenderNode& node, uint32_t nodeIndex, uint32_t subMesh) const
{
    RenderNodeRunEntry draw;
    draw.node = nodeIndex;
    draw.subMesh = subMesh;
    draws.push_back(draw);
    // The same condition selects the instanced route in RenderNodes. A node without a batch
    // routine gets no records, so the per-node loop there can treat every entry as a draw.
    if (!m_InstancingSetUp || GetRenderNodeBatchFunction(node) == nullptr)
        return;
    // The values the caches wrote for this draw, in the order the instance slots take them.
    const BuiltinShaderParams& builtins = m_Device.GetBuiltinParams();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    if (InstancesSH())
        for (int i = 0; i < 7; ++i)
            draws.push_back(BuiltinRecord(builtins, slots.sh[i]));
    if (InstancesProbeOcclusion())
        draws.push_back(BuiltinRecord(builtins, slots.probesOcclusion));
    if (InstancesLightmapST())
    {
        draws.push_back(BuiltinRecord(builtins, slots.lightmapST));
        draws.push_back(BuiltinRecord(builtins, slots.dynamicLightmapST));
    }
}

// Adds one draw to the run, first flushing the run if the node cannot join it. Nothing happens
// when no pass is applied or the index lies outside the queue.
void RenderNodeBatcher::Add(uint32_t nodeIndex, uint32_t subMesh)
{
    if (m_Pass == kNoShaderPass || nodeIndex >= m_Queue.nodes.size())
        return;
    const RenderNode& node = m_Queue.nodes[nodeIndex];
    const RenderNodeBatchFunction batch = GetRenderNodeBatchFunction(node);
    // The lowest bit of the material key is ignored: keys 6 and 7 both give 3 and can share a
    // batch, while 8 gives 4 and starts a new one.
    const uint32_t words[2] = {node.transformFlags, node.materialKeys[0] >> 1};
    if (!m_Pending.empty() &&
        (m_PendingDraw != reinterpret_cast<const void*>(node.draw) || m_PendingBatch != batch || words[0] != m_PendingWords[0] || words[1] != m_PendingWords[1]))
        Flush();
    // An instanced batch takes each node's own sheet per instance only while every sheet
    // fits the layout; a sheet that does not is applied to the whole draw, so it shares
    // its batch with no other sheet.
    const GpuPropertyValues* sheet = node.customProperties.sheet;
    if (m_InstancingSetUp && !m_Pending.empty() && sheet != m_BatchSheet && ((m_InstancingFlags & kBatchSheetInstanced) == 0 || !SheetFitsLayout(sheet)))
        Flush();
    // What is pending goes out before a node that draws alone, so draws reach the device in the
    // order they were added.
    if (!CanBatch(node, batch))
    {
        Flush();
        if (!m_InstancingSetUp || batch == nullptr)
        {
            DrawAlone(node, nodeIndex, subMesh, batch);
            return;
        }
        m_Alone.clear();
        AppendDraw(m_Alone, node, nodeIndex, subMesh);
        RenderNodes(m_Alone.data(), uint32_t(m_Alone.size()));
        return;
    }
    // The first node of a run sets the values that later nodes are compared with.
    if (m_Pending.empty())
    {
        m_PendingDraw = reinterpret_cast<const void*>(node.draw);
        m_PendingBatch = batch;
        m_PendingWords[0] = words[0];
        m_PendingWords[1] = words[1];
        if (m_InstancingSetUp)
        {
            m_BatchSheet = sheet;
            // Cleared first, since the flag may be left from the previous run and its answer
            // applied to another sheet.
            m_InstancingFlags &= uint8_t(~kBatchSheetInstanced);
            if (SheetFitsLayout(sheet))
                m_InstancingFlags |= kBatchSheetInstanced;
            else if (GetMeshRenderNodeHooks().applyCustomProperties != nullptr)
                GetMeshRenderNodeHooks().applyCustomProperties(node, m_Device);
        }
    }
    AppendDraw(m_Pending, node, nodeIndex, subMesh);
}

// Issues the pending run with the state in force now, which is why the state classes call it
// before they write. Calling it with nothing pending costs nothing.
void RenderNodeBatcher::Flush()
{
    if (m_Pending.empty())
        return;
    RenderNodes(m_Pending.data(), uint32_t(m_Pending.size()));
    m_Pending.clear();
}

// Dynamic batching is switched off for a multi-pass draw, as RenderSingle makes, and for instanced
// passes, whatever the batcher was created with.
RenderNodeBatchOptions RenderNodeBatcher::GetBatchOptions() const
{
    RenderNodeBatchOptions options;
    options.dynamicBatching = m_DynamicBatching && !m_MultiPass && !m_InstancingSetUp;
    options.proceduralInstancing = m_ProceduralInstancing;
    options.probeOcclusionGap = HasProbeOcclusionGap();
    options.instancing = GetInstancingLayout();
    return options;
}

// Draws a run in one of three ways: a single call for an instanced pass, one call per node for a
// lone draw or nodes without a batch routine, and otherwise one shared batch. With instancing,
// count also includes the records, so it must not be read as a number of nodes.
void RenderNodeBatcher::RenderNodes(const RenderNodeRunEntry* draws, uint32_t count)
{
    if (count == 0 || m_Pass == kNoShaderPass)
        return;
    const uint32_t channels = uint32_t(m_Pass);
    // The first entry is always a draw and never a record. Its batch routine speaks for the whole
    // run, because Add flushes when the routine changes.
    const RenderNode& first = m_Queue.nodes[draws[0].node];
    const RenderNodeBatchFunction batch = GetRenderNodeBatchFunction(first);
    const RenderNodeBatchOptions options = GetBatchOptions();
    // Instanced passes draw through the batch callback even for one node.
    if (m_InstancingSetUp && batch != nullptr)
    {
        batch(m_Device, m_Queue, draws, count, options, channels);
        ++m_BatchCount;
        return;
    }
    if (count == 1 || batch == nullptr)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const RenderNode& node = m_Queue.nodes[draws[i].node];
            // Static batches and instanced draws go through the mesh batching even alone.
            if (node.staticBatched && batch != nullptr)
            {
                RenderNodeBatchOptions alone = options;
                alone.dynamicBatching = false;
                batch(m_Device, m_Queue, &draws[i], 1, alone, channels);
            }
            else
            {
                // The node's own callback does not receive the transform, so it is set on the
                // device beforehand. The mesh and sprite routines get the queue and the entries
                // instead.
                m_Device.SetWorldMatrixAndType(node.localToWorld, node.transformType);
                if (node.draw != nullptr)
                    node.draw(m_Queue, draws[i].node, channels, int(draws[i].subMesh));
            }
            ++m_BatchCount;
        }
        return;
    }
    batch(m_Device, m_Queue, draws, count, options, channels);
    ++m_BatchCount;
}

// Draws at once without going through m_Pending, so the caller must have flushed already. A static
// batched node still uses its batch routine, as a run of one with dynamic batching off.
void RenderNodeBatcher::DrawAlone(const RenderNode& node, uint32_t nodeIndex, uint32_t subMesh, RenderNodeBatchFunction batch)
{
    const uint32_t channels = uint32_t(m_Pass);
    if (node.staticBatched && batch != nullptr)
    {
        RenderNodeRunEntry draw;
        draw.node = nodeIndex;
        draw.subMesh = subMesh;
        RenderNodeBatchOptions alone = GetBatchOptions();
        alone.dynamicBatching = false;
        batch(m_Device, m_Queue, &draw, 1, alone, channels);
    }
    else
    {
        m_Device.SetWorldMatrixAndType(node.localToWorld, node.transformType);
        if (node.draw != nullptr)
            node.draw(m_Queue, nodeIndex, channels, int(subMesh));
    }
    ++m_BatchCount;
}

// Applies the pass and draws one node immediately, leaving nothing pending. ApplyShaderPass has
// flushed earlier draws by then, so the order holds. If the node index is out of range the pass is
// still applied, but nothing is drawn.
void RenderNodeBatcher::RenderSingle(const SharedMaterialData& material, const Shader* shader, int subShader, int pass, uint32_t nodeIndex, uint32_t subMesh,
                                     uint8_t instancingRequest, bool perInstanceSH)
{
    if (ApplyShaderPass(material, shader, subShader, pass, true, instancingRequest, perInstanceSH) == kNoShaderPass || nodeIndex >= m_Queue.nodes.size())
        return;
    // m_Alone is a scratch array kept between calls to reuse its memory; its old contents must be
    // cleared.
    m_Alone.clear();
    AppendDraw(m_Alone, m_Queue.nodes[nodeIndex], nodeIndex, subMesh);
    RenderNodes(m_Alone.data(), uint32_t(m_Alone.size()));
}

// --- per-draw caches ------------------------------------------------------------------------

void LightmapSTState::Reset(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    // Scale 1 and offset 0 leave lightmap coordinates unchanged. The device is given the same
    // values, so the cache and the built-in block agree from the start.
    m_Values[0] = m_Values[1] = Vector4f(1, 1, 0, 0);
    m_HoldsDefault = true;
    WriteVector(batcher.GetDevice(), GetBuiltinVectorSlots().lightmapST, m_Values[0]);
    WriteVector(batcher.GetDevice(), GetBuiltinVectorSlots().dynamicLightmapST, m_Values[1]);
}

// Sends a node's lightmap scale and offset, flushing only on a change. Either a baked or a dynamic
// lightmap index makes the node lightmapped, and both vectors are then taken from it. Static
// batched nodes get the default values even when they have a lightmap.
void LightmapSTState::Set(const RenderNode& node)
{
    const bool lightmapped = (node.data.lightmapIndex < kNoLightmap || node.data.lightmapIndexDynamic < kNoLightmap) && !node.staticBatched;
    Vector4f values[2] = {Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0)};
    if (lightmapped)
    {
        values[0] = Vector4f(node.data.lightmapTilingOffset[0], node.data.lightmapTilingOffset[1], node.data.lightmapTilingOffset[2], node.data.lightmapTilingOffset[3]);
        values[1] = Vector4f(node.data.lightmapTilingOffsetDynamic[0], node.data.lightmapTilingOffsetDynamic[1], node.data.lightmapTilingOffsetDynamic[2], node.data.lightmapTilingOffsetDynamic[3]);
    }
    else if (m_HoldsDefault && !m_Batcher->InstancesLightmapST())
        return;
    if (m_Batcher->InstancesLightmapST())
    {
        // Each instance takes the values from the built-in block as it is added.
        m_Values[0] = values[0];
        m_Values[1] = values[1];
        m_HoldsDefault = !lightmapped;
        WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().lightmapST, values[0]);
        WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().dynamicLightmapST, values[1]);
        return;
    }
    // Only lightmapped nodes are compared here. An unlightmapped node that gets this far follows a
    // lightmapped one, so the defaults have to be restored.
    if (lightmapped && values[0] == m_Values[0] && values[1] == m_Values[1])
        return;
    m_Batcher->Flush();
    m_Values[0] = values[0];
    m_Values[1] = values[1];
    m_HoldsDefault = !lightmapped;
    WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().lightmapST, values[0]);
    WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().dynamicLightmapST, values[1]);
}

// Writes the baked scale and offset as a matrix, with the scale on the diagonal and the offset in
// the last column. With (0.5, 0.5, 0.25, 0), u = 1 becomes 0.5 + 0.25 = 0.75. There is no
// comparison with the previous matrix, so each call flushes if the device has the slot.
void LightmapSTState::SetLightmapMatrix(const RenderNode& node)
{
    Matrix4x4f matrix{Matrix4x4f::IdentityTag()};
    if (node.data.lightmapIndex < kNoLightmap && !node.staticBatched)
    {
        matrix.Get(0, 0) = node.data.lightmapTilingOffset[0];
        matrix.Get(1, 1) = node.data.lightmapTilingOffset[1];
        matrix.Get(0, 3) = node.data.lightmapTilingOffset[2];
        matrix.Get(1, 3) = node.data.lightmapTilingOffset[3];
    }
    const int slot = GetBuiltinVectorSlots().lightmapMatrix;
    if (slot < 0)
        return;
    m_Batcher->Flush();
    BuiltinShaderParams& builtins = m_Batcher->GetDevice().GetBuiltinParams();
    builtins.matrices[slot] = matrix;
    builtins.changed = true;
}

// The first component is the size of the fade, the second that size rounded down to sixteenths. A
// fade of -0.3 gives 0.3 and 4/16 = 0.25. The cap at 15 matters at full fade: 1.0 gives 0.9375 and
// not 1.
Vector4f ComputeLODFadeVector(float fade)
{
    const float magnitude = std::fabs(fade);
    return Vector4f(magnitude, float(std::min(int(std::floor(magnitude * 16.0f)), 15)) / 16.0f, 0, 0);
}

// Decides whether two fades need separate batches. A change of sign always counts. Positive fades
// count as equal within the same sixteenth: 0.50 and 0.55 both fall in step 8, but 0.57 falls in
// step 9. Negative fades are compared almost exactly, and two zeros never differ.
bool LODFadeState::Differs(float from, float to)
{
    const int fromSign = (from > 0.0f) - (from < 0.0f);
    const int toSign = (to > 0.0f) - (to < 0.0f);
    if (fromSign != toSign)
        return true;
    if (toSign < 0)
        return std::fabs(from - to) > 1e-6f;
    if (toSign > 0)
        return std::floor(from * 16.0f) != std::floor(to * 16.0f);
    return false;
}

void LODFadeState::Reset(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    m_Last = 0.0f;
    const int slot = GetBuiltinVectorSlots().lodFade;
    if (slot >= 0)
    {
        BuiltinShaderParams& builtins = batcher.GetDevice().GetBuiltinParams();
        builtins.vectors[slot][0] = 0.0f;
        builtins.vectors[slot][2] = 0.0f;
        builtins.changed = true;
    }
}

void LODFadeState::Set(float fade)
{
    if (m_Batcher->InstancesLODFade())
    {
        m_Last = fade;
        WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().lodFade, ComputeLODFadeVector(fade));
        return;
    }
    if (!Differs(m_Last, fade))
    {
        m_Last = fade;
        return;
    }
    // Pending draws were added under the old fade, so they leave before the vector is overwritten.
    m_Batcher->Flush();
    m_Last = fade;
    WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().lodFade, ComputeLODFadeVector(fade));
}

void ProbeOcclusionState::Reset(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    m_Last = Vector4f(0, 0, 0, 0);
    WriteVector(batcher.GetDevice(), GetBuiltinVectorSlots().probesOcclusion, m_Last);
}

void ProbeOcclusionState::Set(const Vector4f& occlusion)
{
    if (m_Batcher->InstancesProbeOcclusion())
    {
        m_Last = occlusion;
        WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().probesOcclusion, occlusion);
        return;
    }
    const Vector4f d = occlusion - m_Last;
    // Squared distance is compared, so 1e-10 stands for a distance of 1e-5. m_Last is left as it
    // was on this return, so small steps add up against the value really sent and are noticed once
    // they exceed the limit.
    if (d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w <= 1e-10f)
        return;
    m_Batcher->Flush();
    m_Last = occlusion;
    WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().probesOcclusion, occlusion);
}

// Repackages the probe position already stored with the node, so no search through the probes is
// needed here. Any non-zero valid field becomes 1.
LightProbeCoordinates GetRenderNodeProbeCoordinates(const RenderNode& node)
{
    LightProbeCoordinates coordinates;
    const LightProbeSample& sample = ExtrasOf(node).lightProbeSample;
    std::memcpy(coordinates.weights, sample.weights, sizeof(coordinates.weights));
    coordinates.index = sample.tetrahedronIndex;
    coordinates.inside = sample.valid != 0 ? 1 : 0;
    return coordinates;
}

// Returns false and leaves out untouched when the node has no sheet or the sheet lacks the name.
// Callers supply their own default in that case.
bool FindRenderNodeSheetVector(const RenderNode& node, int32_t nameId, Vector4f& out)
{
    const GpuPropertyValues* sheet = node.customProperties.sheet;
    const void* elements = nullptr;
    int count = 0;
    if (sheet == nullptr || !sheet->FindValues(nameId, 1, elements, count) || count < 1)
        return false;
    std::memcpy(&out.x, elements, sizeof(float) * 4);
    return true;
}

// A missing vector becomes zero on its own, so a sheet with only some of the seven still gives a
// defined result. The name ids are looked up once, on the first call.
void GetRenderNodeCustomSH(const RenderNode& node, Vector4f out[7])
{
    static const int32_t s_Names[7] = {GetPropertyNameID("nuvro_SHAr"), GetPropertyNameID("nuvro_SHAg"), GetPropertyNameID("nuvro_SHAb"),
                                       GetPropertyNameID("nuvro_SHBr"), GetPropertyNameID("nuvro_SHBg"), GetPropertyNameID("nuvro_SHBb"),
                                       GetPropertyNameID("nuvro_SHC")};
    for (int i = 0; i < 7; ++i)
        if (!FindRenderNodeSheetVector(node, s_Names[i], out[i]))
            out[i] = Vector4f(0, 0, 0, 0);
}

// True only if the node asks for a volume, its index is valid and the volume does not itself fall
// back to probes. A null volume list counts as no volume, so the ordinary probe modes apply.
bool ProxyVolumeReplacesProbes(const RenderNode& node, const dynamic_array<LightProbeProxyVolumeRecord>* volumes)
{
    if (node.data.GetLightProbeUsage() != kLightProbeUsageProxyVolume)
        return false;
    if (volumes == nullptr || node.proxyVolumeIndex < 0 || size_t(node.proxyVolumeIndex) >= volumes->size())
        return false;
    return !(*volumes)[size_t(node.proxyVolumeIndex)].FallsBackToInterpolatedProbes();
}

// All ones means that nothing is occluded; this is the answer when occlusion is not asked for, the
// mode is below 2, or there are no probes. In custom mode the node's own vector wins, and without
// one the interpolated probes are used.
Vector4f ComputeRenderNodeProbesOcclusion(const RenderNode& node, int32_t probeMode, bool asked, const LightProbeData* probes)
{
    if (!asked || probeMode < 2)
        return Vector4f(1, 1, 1, 1);
    static const int32_t s_ProbesOcclusion = GetPropertyNameID("nuvro_ProbesOcclusion");
    Vector4f custom;
    if (probeMode == kProbeModeCustom && FindRenderNodeSheetVector(node, s_ProbesOcclusion, custom))
        return custom;
    return probes != nullptr ? GetProbesOcclusion(*probes, GetRenderNodeProbeCoordinates(node)) : Vector4f(1, 1, 1, 1);
}

void PerObjectProbeState::Reset(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    // Sending zeros with the keyword off fills the cache and the device alike, so the first Apply
    // compares against something real.
    const Vector4f zero[7] = {};
    Send(zero, false);
}

// Chooses the seven SH vectors for a node and sends them if they changed. A proxy volume leaves
// them zero but keeps the keyword on. Modes 2 to 4 interpolate probes, custom mode reads the
// node's sheet and mode 1 copies the ambient values. A missing source leaves zeros.
void PerObjectProbeState::Apply(const RenderNode& node, int32_t probeMode, const PerObjectProbeSources& sources)
{
    Vector4f sh[7] = {};
    bool enabled = probeMode != 0;
    if (ProxyVolumeReplacesProbes(node, sources.volumes))
        enabled = true;
    else if (probeMode >= 2 && probeMode <= 4)
    {
        SphericalHarmonicsL2 probes;
        probes.SetZero();
        if (sources.probes != nullptr)
            InterpolateProbeSH(*sources.probes, GetRenderNodeProbeCoordinates(node), probeMode, probes);
        probes.GetShaderConstants(sh);
    }
    else if (probeMode == kProbeModeCustom)
        GetRenderNodeCustomSH(node, sh);
    else if (probeMode == 1 && sources.ambient != nullptr)
        std::copy(sources.ambient, sources.ambient + 7, sh);
    // The comparison is by bytes, so 0 and -0 count as different; that costs one more send but
    // never skips a real change.
    if (enabled == m_LastEnabled && std::memcmp(sh, m_Last, sizeof(m_Last)) == 0)
        return;
    if (!m_Batcher->InstancesSH())
        m_Batcher->Flush();
    Send(sh, enabled);
}

// Updates the cache, the built-in block and the keyword together, so m_Last keeps matching what
// was sent. It does not flush; Apply takes care of that. The seventh vector is written whole,
// including the w component that LightColorState uses for instanced occlusion.
void PerObjectProbeState::Send(const Vector4f sh[7], bool enabled)
{
    std::copy(sh, sh + 7, m_Last);
    m_LastEnabled = enabled;
    GfxDevice& device = m_Batcher->GetDevice();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    for (int i = 0; i < 7; ++i)
        WriteVector(device, slots.sh[i], sh[i]);
    if (enabled)
        m_Batcher->GetPassContext().keywords.Enable(kKeywordLightProbeSH);
    else
        m_Batcher->GetPassContext().keywords.Disable(kKeywordLightProbeSH);
}

void ReflectionProbeState::Reset(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    // The whole object is zeroed, padding included, because Apply compares raw bytes.
    std::memset(static_cast<void*>(&m_Last), 0, sizeof(m_Last));
    Write(m_Last);
}

void ReflectionProbeState::Apply(const ReflectionProbeBlendInfo& info)
{
    if (std::memcmp(&info, &m_Last, sizeof(info)) == 0)
        return;
    // There is no per-instance route for reflection probes in this class, so any change ends the
    // batch.
    m_Batcher->Flush();
    // Copying raw bytes carries the padding along too. Otherwise the comparison above could report
    // a change where no field differs.
    std::memcpy(static_cast<void*>(&m_Last), &info, sizeof(info));
    Write(info);
}

// Turns centre and extents into two corners: centre (0, 1, 0) with extents (5, 2, 5) gives a
// maximum of (5, 3, 5) and a minimum of (-5, -1, -5). Both probes are written each time, whatever
// the blend factor.
void ReflectionProbeState::Write(const ReflectionProbeBlendInfo& info)
{
    GfxDevice& device = m_Batcher->GetDevice();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    for (int k = 0; k < 2; ++k)
    {
        const ReflectionProbeBlendBlock& probe = info.probes[k];
        const Vector3f boxMax = probe.center + probe.extents;
        const Vector3f boxMin = probe.center - probe.extents;
        WriteVector(device, slots.specCubeHDR[k], probe.hdrDecodeValues);
        WriteVector(device, slots.specCubeBoxMax[k], Vector4f(boxMax.x, boxMax.y, boxMax.z, 1.0f));
        // Probe 0's box minimum carries the blend factor towards probe 1.
        WriteVector(device, slots.specCubeBoxMin[k], Vector4f(boxMin.x, boxMin.y, boxMin.z, k == 0 ? info.blendFactor : 1.0f));
        WriteVector(device, slots.specCubeProbePosition[k], Vector4f(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection));
        if (const int slot = slots.specCubeTexture[k]; slot >= 0)
        {
            // A built-in texture entry starts with the texture id and its dimension.
            int32_t fields[2] = {int32_t(probe.texture), int32_t(kTexDimCUBE)};
            std::memcpy(&builtins.textures[slot], fields, sizeof(fields));
        }
    }
    builtins.changed = true;
}

void LightColorState::Reset(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    m_LastOcclusion = 0.0f;
    m_LastColor = Vector4f(0, 0, 0, 0);
    m_InstancedOcclusion = 0.0f;
}

namespace
{
// Touches only the last component of the seventh SH vector and leaves the coefficients in the
// other three alone.
void WriteSHCW(GfxDevice& device, float value)
{
    const int slot = GetBuiltinVectorSlots().sh[6];
    if (slot < 0)
        return;
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    builtins.vectors[slot][3] = value;
    builtins.changed = true;
}
} // namespace

// Without instancing, the colour is multiplied by the occlusion before sending: (1, 0.5, 0, 1) at
// 0.5 becomes (0.5, 0.25, 0, 0.5). With SH per instance, the occlusion travels in the instance's
// SH instead, and the colour itself is held back until Restore. A null colour means black.
void LightColorState::Set(const float* color, float occlusion)
{
    const Vector4f base = color != nullptr ? Vector4f(color[0], color[1], color[2], color[3]) : Vector4f(0, 0, 0, 0);
    if (m_Batcher->InstancesSH())
    {
        // Instances scale the light by their own occlusion, carried in their SH.
        m_InstancedOcclusion = occlusion;
        m_LastColor = base;
        // Written without comparing, since PerObjectProbeState may have overwritten this
        // component. It must therefore run after the node's SH is sent and before the node is
        // added.
        WriteSHCW(m_Batcher->GetDevice(), occlusion);
        return;
    }
    if (std::fabs(occlusion - m_LastOcclusion) <= 1e-6f && base == m_LastColor)
        return;
    m_Batcher->Flush();
    m_LastOcclusion = occlusion;
    m_LastColor = base;
    WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().lightColor0, base * occlusion);
}

// Ends a run of instanced lit draws. The unscaled colour is written before the flush, because the
// pending instances apply their own occlusion to it. Nothing needs doing when SH is not per
// instance, as Set has then sent the scaled colour already.
void LightColorState::Restore()
{
    if (!m_Batcher->InstancesSH())
        return;
    WriteVector(m_Batcher->GetDevice(), GetBuiltinVectorSlots().lightColor0, m_LastColor);
    WriteSHCW(m_Batcher->GetDevice(), m_InstancedOcclusion);
    m_Batcher->Flush();
    // A later non-instanced object compares against the unscaled colour sent here.
    m_LastOcclusion = 1.0f;
}

void ProbeVolumeState::Reset(RenderNodeBatcher& batcher)
{
    m_Batcher = &batcher;
    // Sends an empty, disabled volume, and the fields below record that as index -1 and mode 0. A
    // first Apply without a volume in mode 0 then returns at once.
    Write(LightProbeProxyVolumeRecord(), false, 0);
    m_LastIndex = -1;
    m_LastMode = 0;
    m_Sent = true;
}

// Sends the volume only when the volume or the probe mode differs from last time. The mode counts
// because Write chooses between two textures by it.
void ProbeVolumeState::Apply(const dynamic_array<LightProbeProxyVolumeRecord>& volumes, int32_t volumeIndex, int32_t probeMode)
{
    // A volume that falls back to interpolated probes is sent as no volume, so the
    // shaders read the probes' SH that the light block kept for it.
    const bool enabled = volumeIndex >= 0 && size_t(volumeIndex) < volumes.size() && !volumes[size_t(volumeIndex)].FallsBackToInterpolatedProbes();
    // Every unusable index becomes -1, so moving from one node without a volume to another does
    // not look like a change or break the batch.
    if (!enabled)
        volumeIndex = -1;
    if (m_Sent && volumeIndex == m_LastIndex && probeMode == m_LastMode)
        return;
    m_Batcher->Flush();
    Write(enabled ? volumes[size_t(volumeIndex)] : LightProbeProxyVolumeRecord(), enabled, probeMode);
    m_LastIndex = volumeIndex;
    m_LastMode = probeMode;
    m_Sent = true;
}

// Fills in all the volume's built-in values, also for a disabled volume, where the first parameter
// is 0. The caller must flush beforehand and update the remembered index and mode afterwards.
void ProbeVolumeState::Write(const LightProbeProxyVolumeRecord& volume, bool enabled, int32_t probeMode)
{
    GfxDevice& device = m_Batcher->GetDevice();
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    const Vector3f minimum = volume.center - volume.extents;
    WriteVector(device, slots.probeVolumeMin, Vector4f(minimum.x, minimum.y, minimum.z, 0.0f));
    WriteVector(device, slots.probeVolumeSizeInv, ComputeProbeVolumeSizeInverse(volume.extents, enabled));
    WriteVector(device, slots.probeVolumeParams, Vector4f(enabled ? 1.0f : 0.0f, volume.volumeSpace ? 1.0f : 0.0f, volume.texelSize, 0.0f));
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    if (slots.probeVolumeWorldToObject >= 0)
        builtins.matrices[slots.probeVolumeWorldToObject] = volume.worldToObject;
    if (slots.probeVolumeSH >= 0)
    {
        // Mode 3 blends realtime and baked probes, which the alternate texture holds.
        const uint32_t texture = probeMode == 3 ? volume.alternateTexture : volume.texture;
        // As with the reflection cubes, only the texture id and the dimension at the start of the
        // entry are replaced, here with the 3D dimension.
        int32_t fields[2] = {int32_t(texture), int32_t(kTexDim3D)};
        std::memcpy(&builtins.textures[slots.probeVolumeSH], fields, sizeof(fields));
    }
    builtins.changed = true;
}

// Writes the sign of the object's scale into the last component, -1 for a negative scale and 1
// otherwise, and keeps the other three. It neither flushes nor compares, so a caller with pending
// draws has to flush before the sign changes.
void SetWorldTransformParamsW(BuiltinShaderParams& builtins, bool negativeScale)
{
    const int slot = GetBuiltinVectorSlots().worldTransformParams;
    if (slot < 0)
        return;
    builtins.vectors[slot][3] = negativeScale ? -1.0f : 1.0f;
    builtins.changed = true;
}
