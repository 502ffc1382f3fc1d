/*
 * Turns a list of particle renderers into geometry jobs that write vertices, indices and instance
 * records, and later draws what those jobs wrote. PrepareGeometryJobs, run as a renderer type
 * callback, builds the camera context and passes the list to SubmitParticleRenderers, which leaves
 * offsets, counts, buffers and fences in each renderer's ParticleRenderData. AddAsRenderNode then
 * snapshots that data into a render node and picks a draw function from the render mode and mask
 * interaction. The draw functions work from the snapshot, not the renderer, and draw against the
 * stored fence. Submission must therefore come before node creation, and node creation before
 * drawing.
 */
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleRenderSubmission.h"

#include <algorithm>
#include <new>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleInstancing.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleBufferPool.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RendererScene.h"
#include "Runtime/Graphics/TransientBuffers.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/MeshParticleGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleSystemGeometryJob.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleTrailGeometry.h"
#include "Runtime/Graphics/LineBuilder.h"
#include "Runtime/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

namespace
{
// Index of the callback list that registration and unregistration both use; the two must stay on
// the same slot.
constexpr uint32_t kParticleRendererType = 7;

// Null when the renderer has no game object or the object has no particle system, so callers must
// test the result.
ParticleSystem* SystemOf(const ParticleSystemRenderer& renderer)
{
    GameObject* gameObject = renderer.GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}

// Gives the first multiple at or after value: 100 with a multiple of 32 gives 131 / 32 * 32 = 128.
// A multiple of zero returns the value unchanged, which avoids a division by zero.
uint32_t RoundUpToMultiple(uint32_t value, uint32_t multiple) { return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple; }

// False for mesh rendering and for no rendering, so SubmitParticleRenderers must test for meshes
// separately.
bool DrawsQuads(int32_t renderMode)
{
    return renderMode == ParticleSystemRenderer::kRenderBillboard || renderMode == ParticleSystemRenderer::kRenderStretch ||
           renderMode == ParticleSystemRenderer::kRenderHorizontalBillboard || renderMode == ParticleSystemRenderer::kRenderVerticalBillboard;
}

// The cast holds only for nodes whose rendererData was set by AddAsRenderNode. An index past the
// end gives null, and callers skip such entries.
const ParticleRenderNodeData* NodeDataOf(const RenderNodeQueue& queue, uint32_t nodeIndex)
{
    if (nodeIndex >= queue.nodes.size())
        return nullptr;
    return static_cast<const ParticleRenderNodeData*>(queue.nodes[nodeIndex].rendererData);
}

// The node draw signature has no room for the mask interaction, so it is fixed at compile time and
// becomes part of the function's identity. A single node is drawn as a batch of one entry, with
// the sub-mesh number used as the entry's material index.
template<int Mask>
void DrawQuadParticlesNodeFor(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int subMesh)
{
    const ParticleDrawEntry entry{nodeIndex, uint32_t(subMesh)};
    DrawQuadParticlesBatch(queue, &entry, 1, Mask);
}

template<int Mask>
void DrawMeshParticlesNodeFor(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    const ParticleDrawEntry entry{nodeIndex, uint32_t(subMesh)};
    DrawMeshParticlesBatch(queue, &entry, 1, Mask, channelMask);
}

// One draw per mesh that has instances, its first instance where its group of records
// starts; the shader finds its records through "nuvro_BaseInstanceID".
void DrawInstancedMeshParticles(GfxDevice& device, const ParticleRenderData& data, uint32_t channelMask)
{
    if (data.instanceBuffer == nullptr)
        return;
    // The instance records are written by a job, so the draw has to wait for its fence before the
    // shader reads them.
    GeometryJobFence fence = data.instancedFence;
    device.WaitOnGeometryJobFence(fence);
    static const int32_t uvShiftName = GetPropertyNameID("nuvro_ParticleUVShiftData");
    static const int32_t meshColorsName = GetPropertyNameID("nuvro_ParticleUseMeshColors");
    static const int32_t instanceDataName = GetPropertyNameID("nuvro_ParticleInstanceData");
    static const int32_t baseInstanceName = GetPropertyNameID("nuvro_BaseInstanceID");
    ShaderPropertySheet sheet(kMemTempAlloc);
    sheet.Reserve(4);
    sheet.SetVector(uvShiftName, Vector4f(data.uvShift[0], data.uvShift[1], data.uvShift[2], data.uvShift[3]));
    sheet.SetFloat(meshColorsName, data.meshColors != 0 ? 1.0f : 0.0f);
    sheet.SetBuffer(instanceDataName, data.instanceBuffer->GetBufferID());
    // Running index of the first record of the current mesh. With instance counts 10, 0 and 5 the
    // third mesh starts at record 10.
    uint32_t first = 0;
    // The bound of 4 matches the four slots that SubmitParticleRenderers fills in instanceMeshes
    // and instanceCounts.
    for (uint32_t k = 0; k < data.meshCount && k < 4; ++k)
    {
        const uint32_t instances = data.instanceCounts[k];
        Mesh* mesh = data.instanceMeshes[k];
        if (instances > 0 && mesh != nullptr)
        {
            MeshRenderingData rendering;
            rendering.sharedData = mesh->AcquireSharedMeshData();
            rendering.buffers = mesh->AcquireMeshBuffers();
            PreparedMeshBuffers buffers;
            // An unprepared mesh is skipped without ending the loop, because the meshes after it
            // still have records to draw.
            if (rendering.sharedData != nullptr && !rendering.sharedData->subMeshes.empty() && PrepareMeshRenderingBuffers(rendering, channelMask, buffers))
            {
                DrawBuffersRange range = GetSubMeshDrawRange(rendering.sharedData->subMeshes[0], false);
                range.instanceCount = instances;
                range.instanceOffset = first;
                // The index travels as a float, so half is added to keep it clear of rounding: 12
                // is sent as 12.5, which still truncates to 12 if it arrives slightly off.
                sheet.SetFloat(baseInstanceName, float(first) + 0.5f);
                device.SetShaderPropertiesCopied(sheet);
                device.DrawBuffersWithIndexFormat(buffers.indexBuffer, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration);
            }
            // Outside the test above, so the shared data and buffers acquired for this mesh are
            // given back even when nothing was drawn.
            ReleaseMeshRenderingReferences(rendering);
        }
        // The records stay grouped by mesh whether or not this mesh could be drawn.
        first += instances;
    }
}

// Identity world matrix (particle geometry is in world space), then the mask's state.
GfxDevice& BeginParticleDraw(int maskInteraction)
{
    GfxDevice& device = GetGfxDevice();
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 0);
    // Mask interaction 0 leaves the stencil state as it is; 1 and 2 select a mask state with the
    // shared reference value.
    if (maskInteraction == 1 || maskInteraction == 2)
        device.SetStencilState(ParticleSystemRenderer::GetMaskStencilState(maskInteraction), ParticleSystemRenderer::kMaskStencilReference);
    return device;
}

// The trail strips of the entries drawn with the trail material: one strip range per
// renderer, one draw for all, after the trail jobs.
void DrawTrailRanges(GfxDevice& device, const RenderNodeQueue& queue, const ParticleDrawEntry* entries, uint32_t count)
{
    std::vector<DrawBuffersRange> ranges;
    const ParticleRenderData* first = nullptr;
    for (uint32_t e = 0; e < count; ++e)
    {
        const ParticleRenderNodeData* node = NodeDataOf(queue, entries[e].node);
        // The trail material index marks the entries handled here. The quad and mesh loops skip
        // those same entries, so an entry is drawn as trails or as particles, not both.
        if (node == nullptr || entries[e].material != kTrailMaterialIndex)
            continue;
        const ParticleRenderData& data = node->data;
        if (data.trailVertexCount == 0 || data.trailFence == kNoGeometryJobFence)
            continue;
        if (first == nullptr)
            first = &data;
        const uint32_t stride = GetTrailVertexStride(data.trailLighting != 0);
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        // Submission already rounded the offset up to a multiple of the stride, so this division
        // is exact: offset 96 with stride 32 gives (96 + 31) / 32 = 3.
        range.firstVertex = (data.trailVertexOffset + stride - 1) / stride;
        range.vertexCount = data.trailVertexCount;
        ranges.push_back(range);
    }
    if (first == nullptr)
        return;
    // Buffer, stride, declaration and fence come from the first entry with trails and serve all
    // the ranges. Entries passed in one call must therefore share a submission and the same trail
    // lighting setting.
    GeometryJobDrawArgs args;
    args.vertexBuffer = first->trailVertexBuffer;
    args.vertexStride = GetTrailVertexStride(first->trailLighting != 0);
    args.declaration = device.GetVertexDeclaration(LineBuilder::GetVertexChannels(first->trailLighting != 0));
    device.DrawBuffersAfterGeometryJobs(first->trailFence, args, ranges.data(), int(ranges.size()));
}
} // namespace

// Derives the camera values that the geometry jobs need from the view and projection matrices. A
// zero scale or denominator in the projection gives a width or far distance of 0 instead of a
// division by zero.
ParticleBatchContext MakeParticleBatchContext(const RendererCallbackCameraData& camera)
{
    ParticleBatchContext context;
    context.cameraMatrix = camera.worldToCamera;
    context.viewMatrix = camera.worldToCamera;
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertGeneral(camera.worldToCamera, cameraToWorld);
    // The camera looks down its negative z in camera space; its transform's forward is
    // the opposite of that column.
    for (int row = 0; row < 3; ++row)
        cameraToWorld.Get(row, 2) = -cameraToWorld.Get(row, 2);
    context.cameraRotation = MatrixToQuaternion(cameraToWorld);
    context.nearClip = camera.nearClip;
    context.orthographic = camera.orthographic;
    context.shadowCasterPass = camera.shadowPass;
    const Matrix4x4f& projection = camera.projection;
    const float xScale = projection.Get(0, 0);
    if (camera.orthographic)
    {
        // An orthographic view has the same width at any depth: a horizontal scale of 0.1 gives 2
        // / 0.1 = 20 units.
        context.viewWidth = xScale != 0.0f ? 2.0f / xScale : 0.0f;
        const float zScale = projection.Get(2, 2);
        context.farClip = zScale != 0.0f ? (-1.0f - projection.Get(2, 3)) / zScale : 0.0f;
    }
    else
    {
        // Recovers the far plane from a perspective projection. Near 1 and far 3 store -2 and -3
        // in these two cells, so the denominator is -1 and the result is -3 / -1 = 3.
        const float denominator = projection.Get(2, 2) + 1.0f;
        context.farClip = denominator != 0.0f ? projection.Get(2, 3) / denominator : 0.0f;
        // The perspective width is measured at the far plane, so farClip has to be computed first.
        // Far 3 with a horizontal scale of 1 gives a width of 6.
        context.viewWidth = xScale != 0.0f ? 2.0f * context.farClip / xScale : 0.0f;
    }
    return context;
}

namespace
{
// Loaded texture sheets carry flip values that belong to the renderer: they move over
// once and the sheet's copies are cleared.
void TakeOverSheetFlip(ParticleSystemRenderer& renderer, UVModule& uv)
{
    if (uv.flipU == 0.0f && uv.flipV == 0.0f)
        return;
    // Both axes are written together once either is set: flipU 1.5 with flipV 0 gives (1, 0) and
    // replaces the y the renderer had. Clearing the sheet's values afterwards makes later calls
    // return early, so a flip set on the renderer since then is kept.
    renderer.flip.x = std::clamp(uv.flipU, 0.0f, 1.0f);
    renderer.flip.y = std::clamp(uv.flipV, 0.0f, 1.0f);
    uv.flipU = 0.0f;
    uv.flipV = 0.0f;
}

// A batch's buffer of `bytes` for this frame: a pooled one, which stays mapped across
// frames, where the pool serves; else the frame's transient buffer.
GfxBuffer* AcquireBatchBuffer(GfxDevice& device, int32_t poolKind, size_t bytes)
{
    // A request for zero bytes skips the pool and goes straight to the transient path, as does one
    // the pool cannot serve.
    if (bytes > 0)
        if (GfxBuffer* pooled = ParticleBufferPool::Acquire(device, poolKind, bytes).buffer)
            return pooled;
    return AcquireTransientBuffer(device, poolKind == kParticlePoolIndex ? kTransientIndexKind : kTransientVertexKind, bytes).buffer;
}
} // namespace

// Works in two phases. The loop sizes and fills one record per drawable system while laying out
// shared buffers by running byte totals; only then are the buffers acquired, the jobs scheduled,
// and the fences and buffers written back. The renderers' data is not ready for drawing until the
// function returns.
void SubmitParticleRenderers(ParticleSystemRenderer* const* renderers, size_t count, const ParticleBatchContext& context)
{
    if (count == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    // One record more than there are renderers, because all quad systems share one extra job that
    // writes their index list.
    ParticleJobBatch* batch = ParticleJobBatch::Create(uint32_t(count + 1));
    ParticleTrailBatch* trails = ParticleTrailBatch::Create(uint32_t(count));
    // Maps a batch record to the render data it fills. The shared quad index record keeps a null
    // target, which is why the loops over this list test for null.
    std::vector<ParticleRenderData*> targets(count + 1, nullptr);
    std::vector<ParticleRenderData*> trailTargets(count, nullptr);
    std::vector<ComputeBufferJobInstruction> instancedJobs;
    uint32_t vertexBytes = 0, indexBytes = 0, trailBytes = 0, quads = 0, entries = 0, trailEntries = 0;

    for (size_t r = 0; r < count; ++r)
    {
        ParticleSystemRenderer& renderer = *renderers[r];
        ParticleRenderData& data = renderer.GetRenderData();
        // Cleared before any early exit in this loop, so a renderer that is skipped does not keep
        // a fence or buffer from an earlier submission and get drawn with it.
        data.geometryFence = kNoGeometryJobFence;
        data.trailFence = kNoGeometryJobFence;
        data.vertexBuffer = data.indexBuffer = data.trailVertexBuffer = nullptr;
        ParticleSystem* system = SystemOf(renderer);
        size_t particles = 0;
        if (system != nullptr)
        {
            // The pending update has to finish first, because the particle count and module data
            // are read right after it.
            ParticleSystem::CompletePendingUpdate(system, false);
            particles = system->GetParticles().GetCount();
            TakeOverSheetFlip(renderer, system->GetModules().uv);
            system->GetModules().uv.PrepareSpriteFrames(data);
        }
        data.particleCount = uint32_t(particles);
        // A layout hash of zero also forces the update, so a renderer without particles still gets
        // a layout the first time.
        if (particles > 0 || renderer.GetStreamLayoutHash() == 0)
            renderer.UpdateVertexStreamLayout();
        data.channels = renderer.GetVertexLayout().channels;
        data.vertexStride = renderer.GetVertexLayout().stride;
        data.meshCount = 0;
        data.meshVertexTotal = data.meshIndexTotal = 0;
        data.meshIndex32 = 0;
        data.trailVertexCount = 0;
        data.instanced = 0;
        data.instancedFence = kNoGeometryJobFence;
        data.instanceBuffer = nullptr;
        const TrailModule* trail = system != nullptr && system->GetModules().trail.enabled ? &system->GetModules().trail : nullptr;
        renderer.SetTrailFormat(trail != nullptr && trail->generateLightingData ? 0xFFFFFFFFu : 0u);
        // Particles are drawn with the renderer's first material; without one there is
        // nothing to draw them with.
        if (renderer.GetMaterialCount() == 0 || renderer.GetMaterialID(0) == 0)
        {
            data.particleCount = 0;
            continue;
        }
        const bool meshes = renderer.renderMode == ParticleSystemRenderer::kRenderMesh;
        // Mesh particles need their first mesh with vertex data.
        const bool canDraw = !meshes || (renderer.GetCachedMesh(0) != nullptr && renderer.GetCachedMesh(0)->HasVertexData());
        if (!canDraw)
        {
            data.particleCount = 0;
            continue;
        }
        if (particles == 0)
            continue;
        // Instanced systems have a job of their own; the others an entry of the batch.
        ParticleInstancedJob* instancedJob = meshes && renderer.UsesGPUInstancing() ? ParticleInstancedJob::Create() : nullptr;
        // The slot index advances only at the end of the loop body. A renderer rejected before
        // that leaves its slot for the next one, which is why the rejecting paths below reset the
        // record.
        ParticleSystemGeometryJob& job = instancedJob != nullptr ? instancedJob->job : batch->records[entries];
        InitParticleGeometryJob(job, system);
        job.mesh.instanced = instancedJob != nullptr ? 1 : 0;
        if (meshes)
            system->GetParticles().AddAxisOfRotation();
        // Prepared before the render mode is checked, because the trail job takes these parameters
        // too and trails are drawn even when the particles are not.
        PrepareParticleGeometryParameters(renderer, *system, context, job.parameters, job.settings);
        const bool meshesReady = !meshes || PrepareMeshParticleBuffers(renderer, system->GetParticles(), job.mesh);
        if (instancedJob != nullptr)
            PrepareInstancedMeshParticles(renderer, system->GetParticles(), system->GetModules().uv, job);

        if (trail != nullptr)
        {
            const uint32_t trailVertices = CountTrailVertices(*trail, system->GetParticles());
            if (trailVertices > 0)
            {
                const uint32_t trailStride = GetTrailVertexStride(trail->generateLightingData);
                // Trails go to a batch of their own with separate slots and byte totals, so a
                // renderer can have trails without a particle entry, or the reverse.
                ParticleSystemTrailJob& trailJob = trails->records[trailEntries];
                FillParticleTrailJob(trailJob, system, &renderer, job.parameters, context.shadowCasterPass);
                DynamicGeometryJobRecord& descriptor = trails->descriptors[trailEntries];
                descriptor.vertexCount = trailVertices;
                descriptor.indexCount = 0;
                descriptor.vertexStride = trailStride;
                descriptor.indexStride = 2;
                data.trailVertexCount = trailVertices;
                data.trailLighting = trail->generateLightingData ? 1 : 0;
                // Rounded to whole vertices because the draw addresses the strip by vertex number.
                // If earlier trails end at byte 100 and the stride is 32, this one starts at 128,
                // which is vertex 4.
                data.trailVertexOffset = RoundUpToMultiple(trailBytes, trailStride);
                // The trail record holds its own reference on the particles, separate from the one
                // the particle job takes further down.
                trailJob.particles->AddReference();
                trailBytes = data.trailVertexOffset + trailVertices * trailStride;
                trailTargets[trailEntries] = &data;
                ++trailEntries;
            }
        }

        // A layout without bytes has nothing to write (and nothing to align to).
        const uint32_t stride = data.vertexStride;
        if (renderer.renderMode == ParticleSystemRenderer::kRenderNone || stride == 0 || !(meshes || DrawsQuads(renderer.renderMode)))
        {
            if (stride == 0)
                data.particleCount = 0;
            // Order matters: the mesh references are dropped while the record still names them,
            // then the record is reset. The instanced job goes last because the record may live
            // inside it; for a batch record that pointer is null.
            ReleaseParticleMeshReferences(job.mesh);
            InitParticleGeometryJob(job, nullptr);
            ParticleInstancedJob::Destroy(instancedJob);
            continue;
        }
        if (instancedJob != nullptr)
        {
            // The records go to the renderer's instancing buffer when the job's fence ends.
            const ComputeBuffer* buffer = renderer.GetInstanceBuffer();
            data.instanced = 1;
            data.meshCount = uint32_t(job.mesh.meshCount);
            data.meshColors = job.mesh.meshColors;
            std::copy(job.mesh.uvShift, job.mesh.uvShift + 4, data.uvShift);
            data.instanceBuffer = renderer.GetInstanceBuffer();
            // Slots past the mesh count are set to null and 0, so values from an earlier
            // submission cannot reach the instanced draw.
            for (int k = 0; k < 4; ++k)
            {
                data.instanceMeshes[k] = k < job.mesh.meshCount ? renderer.GetCachedMesh(k) : nullptr;
                data.instanceCounts[k] = k < job.mesh.meshCount ? job.mesh.meshes[k].instanceCount : 0;
            }
            // The fence is created now so that the render data can carry it, although the job
            // itself is scheduled after the loop.
            data.instancedFence = GfxGeometryJobs::Get().CreateFence();
            AddParticleGeometryJobReference(job);
            ComputeBufferJobInstruction instruction;
            instruction.fence = data.instancedFence;
            instruction.data = &instancedJob->data;
            // Without a compute buffer the target is null and the size 0. Otherwise the size is
            // one record per particle: 100 particles with a 48-byte record need 4800 bytes.
            instruction.target = buffer != nullptr ? buffer->GetGfxBuffer() : nullptr;
            instruction.size = uint32_t(particles * (buffer != nullptr ? buffer->GetStride() : 0));
            instancedJobs.push_back(instruction);
            // Instanced systems leave without advancing the slot index, since their job lives
            // outside the batch.
            continue;
        }
        DynamicGeometryJobRecord& descriptor = batch->descriptors[entries];
        // Systems with different strides share one vertex buffer, so each start is rounded to its
        // own stride. With 96 bytes used and a stride of 36 the system starts at byte 108, which
        // the draw turns into base vertex 3.
        data.vertexOffset = RoundUpToMultiple(vertexBytes, stride);
        if (meshes)
        {
            if (!meshesReady)
            {
                // No particles drawn for this renderer; its trails still are.
                WarningStringObject(kMesh32BitIndicesMessage, renderer.GetInstanceID());
                ReleaseParticleMeshReferences(job.mesh);
                InitParticleGeometryJob(job, nullptr);
                data.particleCount = 0;
                continue;
            }
            const uint32_t indexSize = job.mesh.index32 == 1 ? 4 : 2;
            descriptor.vertexCount = job.mesh.vertexTotal;
            descriptor.indexCount = job.mesh.indexTotal;
            descriptor.vertexStride = stride;
            descriptor.indexStride = indexSize;
            // Meshes with 2-byte and 4-byte indices share the index buffer. After 10 bytes of
            // short indices, a 4-byte range starts at byte 12.
            data.indexOffset = RoundUpToMultiple(indexBytes, indexSize);
            data.meshCount = uint32_t(job.mesh.meshCount);
            data.meshVertexTotal = job.mesh.vertexTotal;
            data.meshIndexTotal = job.mesh.indexTotal;
            data.meshIndex32 = uint8_t(job.mesh.index32);
            indexBytes = data.indexOffset + job.mesh.indexTotal * indexSize;
            vertexBytes = data.vertexOffset + stride * job.mesh.vertexTotal;
        }
        else
        {
            // Room is made for a multiple of four particles: 5 particles reserve 8 quads, or 32
            // vertices. The draw uses the true particle count, so the padding quads are not drawn.
            const uint32_t padded = uint32_t((particles + 3) & ~size_t(3));
            descriptor.vertexCount = 4 * padded;
            descriptor.indexCount = 0;
            descriptor.vertexStride = stride;
            descriptor.indexStride = 2;
            quads = std::max(quads, padded);
            vertexBytes = data.vertexOffset + stride * 4 * padded;
        }
        // Taken only after the last check that can reject the system, so an abandoned slot holds
        // no reference.
        AddParticleGeometryJobReference(job);
        targets[entries] = &data;
        ++entries;
    }

    // All quads use the same index pattern, so one list, long enough for the largest system, is
    // placed after the mesh indices and every quad target points to it. A mesh count of zero tells
    // quad targets from mesh ones.
    if (quads > 0)
    {
        for (uint32_t i = 0; i < entries; ++i)
            if (targets[i] != nullptr && targets[i]->meshCount == 0)
                targets[i]->indexOffset = indexBytes;
        // A longer list is not needed because larger systems are drawn in chunks of at most this
        // many quads.
        quads = std::min(quads, kMaxQuadsPerDraw);
        DynamicGeometryJobRecord& descriptor = batch->descriptors[entries];
        descriptor.vertexCount = 0;
        descriptor.indexCount = 6 * quads;
        descriptor.vertexStride = 1;
        descriptor.indexStride = 2;
        InitParticleGeometryJob(batch->records[entries], nullptr);
        // Six 2-byte indices per quad, so 100 quads add 1200 bytes.
        indexBytes += 12 * quads;
        ++entries;
    }

    // The device hands the frame's transient buffers back through its dynamic vertex
    // buffer at the end of the frame, so that buffer must exist.
    if ((entries > 0 || trailEntries > 0) && !device.HasDynamicVBO() && GetDynamicVBOFactory() != nullptr)
        device.GetDynamicVBO();
    if (entries > 0)
    {
        GfxBuffer* const vertices = AcquireBatchBuffer(device, kParticlePoolVertex, vertexBytes);
        GfxBuffer* const indices = AcquireBatchBuffer(device, kParticlePoolIndex, indexBytes);
        const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
        // Lowered from the allocated size to the records in use. Two billboard systems and one
        // empty system allocate 4 records but schedule 3: two systems and the shared index list.
        batch->capacity = entries;
        // The batch is handed over with its release callback, so the loop below works from targets
        // and does not touch the batch. It is destroyed directly only when there was nothing to
        // schedule.
        device.ScheduleDynamicGeometryJobs(fence, &ParticleGeometryJobEntry, &ReleaseParticleJobBatch, nullptr, batch, batch->descriptors, entries,
                                           vertices, indices);
        for (uint32_t i = 0; i < entries; ++i)
        {
            if (targets[i] == nullptr)
                continue;
            targets[i]->geometryFence = fence;
            targets[i]->vertexBuffer = vertices;
            targets[i]->indexBuffer = indices;
        }
    }
    else
        ParticleJobBatch::Destroy(batch);

    if (trailEntries > 0)
    {
        GfxBuffer* const vertices = AcquireBatchBuffer(device, kParticlePoolVertex, trailBytes);
        const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
        trails->capacity = trailEntries;
        device.ScheduleDynamicGeometryJobs(fence, &ParticleTrailJobEntry, &ReleaseParticleTrailJobBatch, nullptr, trails, trails->descriptors, trailEntries,
                                           vertices, nullptr);
        // No null test is needed here: each trail slot had its target set when the slot was
        // counted.
        for (uint32_t i = 0; i < trailEntries; ++i)
        {
            trailTargets[i]->trailFence = fence;
            trailTargets[i]->trailVertexBuffer = vertices;
        }
    }
    else
        ParticleTrailBatch::Destroy(trails);

    // Scheduled in one call, though each instruction signals the fence already stored in its own
    // renderer's data.
    if (!instancedJobs.empty())
        ScheduleComputeBufferJobs(&ParticleInstancedGeometryJob, nullptr, nullptr, instancedJobs.data(), uint32_t(instancedJobs.size()));
}

// Draws the trails first, then gathers the particle ranges of all entries into one draw. The
// entries must share the first one's vertex format, buffers and fence, since only those are passed
// on.
void DrawQuadParticlesBatch(const RenderNodeQueue& queue, const ParticleDrawEntry* entries, uint32_t count, int maskInteraction)
{
    if (count == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = BeginParticleDraw(maskInteraction);
    DrawTrailRanges(device, queue, entries, count);
    std::vector<DrawBuffersRange> ranges;
    ranges.reserve(size_t(count) * 2);
    const ParticleRenderData* first = nullptr;
    for (uint32_t e = 0; e < count; ++e)
    {
        const ParticleRenderNodeData* node = NodeDataOf(queue, entries[e].node);
        if (node == nullptr || entries[e].material == kTrailMaterialIndex || node->renderMode == ParticleSystemRenderer::kRenderNone)
            continue;
        const ParticleRenderData& data = node->data;
        if (data.particleCount == 0 || data.vertexStride == 0 || data.geometryFence == kNoGeometryJobFence)
            continue;
        if (first == nullptr)
            first = &data;
        uint32_t remaining = data.particleCount;
        uint64_t offset = data.vertexOffset;
        // Splits a large system so that each chunk can reuse the shared index list from its start.
        // If the limit were 100, 250 particles would give chunks of 100, 100 and 50, with base
        // vertices 400 apart.
        while (remaining > 0)
        {
            const uint32_t chunk = std::min(remaining, kMaxQuadsPerDraw);
            DrawBuffersRange range;
            range.topology = kPrimitiveTriangles;
            range.firstIndexByte = data.indexOffset;
            range.indexCount = 6 * chunk;
            range.baseVertex = uint32_t((offset + data.vertexStride - 1) / data.vertexStride);
            range.firstVertex = 0;
            range.vertexCount = 4 * chunk;
            ranges.push_back(range);
            offset += uint64_t(4) * chunk * data.vertexStride;
            remaining -= chunk;
        }
    }
    if (first == nullptr || ranges.empty())
        return;
    GeometryJobDrawArgs args;
    args.vertexBuffer = first->vertexBuffer;
    args.vertexStride = first->vertexStride;
    args.indexBuffer = first->indexBuffer;
    args.indexSize = 2;
    args.declaration = device.GetVertexDeclaration(first->channels);
    device.DrawBuffersAfterGeometryJobs(first->geometryFence, args, ranges.data(), int(ranges.size()));
}

// Same pattern as the quad version, but one range covers all the mesh particles of a system, and
// instanced systems are drawn inside the loop, ahead of the gathered ranges.
void DrawMeshParticlesBatch(const RenderNodeQueue& queue, const ParticleDrawEntry* entries, uint32_t count, int maskInteraction, uint32_t channelMask)
{
    if (count == 0 || !HasGfxDevice())
        return;
    GfxDevice& device = BeginParticleDraw(maskInteraction);
    DrawTrailRanges(device, queue, entries, count);
    std::vector<DrawBuffersRange> ranges;
    ranges.reserve(size_t(count) * 2);
    const ParticleRenderData* first = nullptr;
    for (uint32_t e = 0; e < count; ++e)
    {
        const ParticleRenderNodeData* node = NodeDataOf(queue, entries[e].node);
        if (node == nullptr || entries[e].material == kTrailMaterialIndex)
            continue;
        const ParticleRenderData& data = node->data;
        // Checked before the fence test because instanced systems have no geometry fence and would
        // be dropped by it.
        if (data.instanced != 0)
        {
            if (data.particleCount != 0)
                DrawInstancedMeshParticles(device, data, channelMask);
            continue;
        }
        if (data.particleCount == 0 || data.meshIndexTotal == 0 || data.vertexStride == 0 || data.geometryFence == kNoGeometryJobFence)
            continue;
        if (first == nullptr)
            first = &data;
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = data.indexOffset;
        range.indexCount = data.meshIndexTotal;
        range.baseVertex = (data.vertexOffset + data.vertexStride - 1) / data.vertexStride;
        range.firstVertex = 0;
        range.vertexCount = data.meshVertexTotal;
        ranges.push_back(range);
    }
    if (first == nullptr)
        return;
    GeometryJobDrawArgs args;
    args.vertexBuffer = first->vertexBuffer;
    args.vertexStride = first->vertexStride;
    args.indexBuffer = first->indexBuffer;
    // The index size is taken from the first entry and applies to all ranges of the draw.
    args.indexSize = first->meshIndex32 == 1 ? 4 : 2;
    args.declaration = device.GetVertexDeclaration(first->channels);
    device.DrawBuffersAfterGeometryJobs(first->geometryFence, args, ranges.data(), int(ranges.size()));
}

// Named functions in front of the templates, one per mask setting, so that AddAsRenderNode can
// store their addresses and IsParticleRenderNode can compare against them.
void DrawMeshParticlesNode0(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    DrawMeshParticlesNodeFor<0>(queue, nodeIndex, channelMask, subMesh);
}
void DrawMeshParticlesNode1(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    DrawMeshParticlesNodeFor<1>(queue, nodeIndex, channelMask, subMesh);
}
void DrawMeshParticlesNode2(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    DrawMeshParticlesNodeFor<2>(queue, nodeIndex, channelMask, subMesh);
}

void DrawQuadParticlesNode0(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    DrawQuadParticlesNodeFor<0>(queue, nodeIndex, channelMask, subMesh);
}
void DrawQuadParticlesNode1(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    DrawQuadParticlesNodeFor<1>(queue, nodeIndex, channelMask, subMesh);
}
void DrawQuadParticlesNode2(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    DrawQuadParticlesNodeFor<2>(queue, nodeIndex, channelMask, subMesh);
}

// Recognises a node by its draw function alone. A new draw variant has to be added here as well as
// in AddAsRenderNode.
bool IsParticleRenderNode(const RenderNode& node)
{
    return node.draw == &DrawQuadParticlesNode0 || node.draw == &DrawQuadParticlesNode1 || node.draw == &DrawQuadParticlesNode2 ||
           node.draw == &DrawMeshParticlesNode0 || node.draw == &DrawMeshParticlesNode1 || node.draw == &DrawMeshParticlesNode2;
}

void ParticleSystemRenderer::PrepareGeometryJobs(void** renderers, size_t count, void* camera)
{
    if (count == 0 || camera == nullptr)
        return;
    std::vector<ParticleSystemRenderer*> list;
    list.reserve(count);
    // Each void pointer must hold a BaseRenderer pointer. It is cast back to that type first and
    // then down, so that the compiler can adjust the address if the base does not sit at the start
    // of the object.
    for (size_t i = 0; i < count; ++i)
        list.push_back(static_cast<ParticleSystemRenderer*>(static_cast<BaseRenderer*>(renderers[i])));
    SubmitParticleRenderers(list.data(), list.size(), MakeParticleBatchContext(*static_cast<const RendererCallbackCameraData*>(camera)));
}

// Mixes layout, trail format and both sprite textures, wrapping on overflow. Layout hash 2, trail
// format 0 and textures 5 and 0 give 66, then 2178 ^ 5 = 2183, then 72039. Equal settings give
// equal keys, but different settings can collide.
uint32_t ParticleSystemRenderer::GetBatchingKey() const
{
    uint32_t h = m_StreamLayoutHash * 33u;
    h ^= m_TrailFormat;
    h = h * 33u ^ m_RenderData.spriteTexture;
    h = h * 33u ^ m_RenderData.secondSpriteTexture;
    return h;
}

// Returns the node index, or -1 when there is no scratch memory or nothing to draw. Trails alone
// are enough for a node, even with no particles to show.
int32_t ParticleSystemRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    // Batched and instanced geometry use different fences, so either one counts as submitted
    // particles.
    const bool particles = (m_RenderData.geometryFence != kNoGeometryJobFence || m_RenderData.instancedFence != kNoGeometryJobFence) &&
                           m_RenderData.particleCount != 0;
    const bool trails = m_RenderData.trailFence != kNoGeometryJobFence && m_RenderData.trailVertexCount != 0;
    if (context.scratch == nullptr || !(particles || trails))
        return -1;
    // Reserved before anything is filled: a node that is not counted must hold nothing.
    ParticleRenderNodeData* copy = static_cast<ParticleRenderNodeData*>(context.scratch->Reserve(sizeof(ParticleRenderNodeData)));
    if (copy == nullptr)
        return -1;
    new (copy) ParticleRenderNodeData();
    // A copy, because the next submission resets the renderer's data while the node must keep the
    // values it was built with.
    copy->data = m_RenderData;
    copy->renderMode = renderMode;
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    if (context.mainThread)
        FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
    FillRenderNodeMaterialsAndProbes(context, node);
    node.instanceID = GetInstanceID();
    node.rendererType = static_cast<int32_t>(GetRendererType());
    node.rendererData = copy;
    // Mask values other than 1 and 2 fall to the unmasked variant. A renderer that shows no
    // particles also gets a quad function, which skips its particles but still draws its trails.
    if (renderMode == kRenderMesh)
        node.draw = maskInteraction == 1 ? &DrawMeshParticlesNode1 : maskInteraction == 2 ? &DrawMeshParticlesNode2 : &DrawMeshParticlesNode0;
    else
        node.draw = maskInteraction == 1 ? &DrawQuadParticlesNode1 : maskInteraction == 2 ? &DrawQuadParticlesNode2 : &DrawQuadParticlesNode0;
    node.reservedWords[1] = kParticleNodeCustomDraw;
    node.meshKey = GetBatchingKey();
    return static_cast<int32_t>(context.nodeIndex);
}

// Recomputes the local and world boxes after a simulation step. The updated flag is set even if no
// system is found, in which case the boxes keep their old values.
void ParticleSystemRenderer::OnSystemUpdated()
{
    m_HasUpdatedParticles = true;
    ParticleSystem* system = SystemOf(*this);
    if (system == nullptr)
        return;
    ComputeParticleRendererBoxes(system, renderAlignment, system->GetState().transform.emitterPosition, m_LocalAABB, m_WorldAABB);
    // A handle of -1 means there is no scene entry to update. Otherwise the new box is written
    // into the scene as well, so both hold the same bounds.
    if (m_SceneHandle != -1)
        if (RendererScene* scene = GetRendererScene())
            scene->GetWorldBounds(m_SceneHandle) = m_WorldAABB;
}

// The Contains test makes repeated calls harmless: the callback is not added twice, so a list of
// renderers is not submitted twice.
void RegisterParticleRenderSubmission()
{
    CallbackList<void**, size_t, void*>& callbacks = GetGlobalCallbacks().rendererTypeCallbacks[kParticleRendererType];
    if (!callbacks.Contains(&ParticleSystemRenderer::PrepareGeometryJobs))
        callbacks.Register(&ParticleSystemRenderer::PrepareGeometryJobs);
}

void UnregisterParticleRenderSubmission() { GetGlobalCallbacks().rendererTypeCallbacks[kParticleRendererType].Unregister(&ParticleSystemRenderer::PrepareGeometryJobs); }
