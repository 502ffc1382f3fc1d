// The skinning of SkinnedMeshRenderer: the skin record of a frame, its matrices, the pass
// that sends every renderer to the GPU or to the device's geometry jobs, the skinned vertex
// buffer and the GPU pose buffers.

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/SkinRecord.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// SkinOnGPU masks the mesh's channels with this. A mesh with positions, normals and texture
// coordinates passes on only the first two.
constexpr uint32_t kSkinningChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTangent);

// The record is built by placement new at the start of an aligned block, so its destructor is
// called by hand and the block is freed under the label it was allocated with. The matrices lie in
// the same block and go with it.
void DestroySkinPoseUpload(SkinPoseJobData* data)
{
    data->~SkinPoseJobData();
    FreeLabeled(data, kMemTempJobAlloc);
}

// One 64-byte aligned block: the record, then the matrices from the next cache line.
SkinPoseJobData* CreateSkinPoseUpload(int count)
{
    // Rounds the record's size up to a multiple of 64: 72 bytes give (72 + 63) & ~63 = 128, while
    // 64 stays 64. With the block itself aligned to 64, the matrices after the header are aligned
    // as well.
    const size_t header = (sizeof(SkinPoseJobData) + 63) & ~size_t(63);
    // Each matrix takes 64 bytes, so three bones add 192 to the header. A count of 0 still
    // reserves room for one matrix.
    void* block = NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, header + 64 * size_t(std::max(count, 1)), 64);
    SkinPoseJobData* data = new (block) SkinPoseJobData();
    data->matrices = reinterpret_cast<const Matrix4x4f*>(static_cast<uint8_t*>(block) + header);
    data->boneCount = uint32_t(count);
    data->label = kMemTempJobAlloc;
    // The record carries its own way to be freed, so code that merely holds it need not know how
    // the block was allocated.
    data->destroy = &DestroySkinPoseUpload;
    return data;
}

// The field is const for those who read the pose, but the memory behind it is a plain heap block,
// so casting the const away to fill it is well defined. Write through it before the record is
// handed on.
Matrix4x4f* WritableMatrices(SkinPoseJobData* data)
{
    return const_cast<Matrix4x4f*>(data->matrices);
}

// The pose record of a renderer for GPU skinning: null when the mesh has no bind poses
// (nothing to upload); `failed` when the matrices could not be computed.
SkinPoseJobData* PrepareSkinPoseUpload(SkinnedMeshRenderer& renderer, JobBatchDispatcher* dispatcher, bool& failed)
{
    failed = false;
    const int bones = renderer.GetBindPoseCount();
    // This null leaves `failed` false, and callers must tell the two apart: SkinOnGPU accepts a
    // null pose and skips the upload, whereas a failed renderer is dropped.
    if (renderer.GetCachedMesh() == nullptr || bones <= 0)
        return nullptr;
    SkinPoseJobData* pose = CreateSkinPoseUpload(bones);
    // The record's own fence is passed in, so success can mean that the matrices are scheduled and
    // not yet written. Whoever reads them must wait on that fence first.
    if (!SkinnedMeshRenderer::CalculateSkinMatrices(renderer, pose->fence, WritableMatrices(pose), bones, dispatcher))
    {
        ReleaseSkinPoseJobData(pose);
        failed = true;
        return nullptr;
    }
    return pose;
}

// The CPU fence is left out of the comparison on purpose: EnsureSkinnedVertexBuffer fills it in
// only after this test has failed, so it says nothing about whether the existing buffer still
// fits.
bool SameBufferDesc(const GfxBufferDesc& a, const GfxBufferDesc& b)
{
    return a.size == b.size && a.target == b.target && a.usage == b.usage && a.stride == b.stride;
}

// The pointer is taken by reference and ends up null, so a renderer's member cannot be left
// dangling. A null buffer is accepted and nothing happens.
void DeleteBufferWaitingOnFence(GfxDevice& device, GfxBuffer*& buffer)
{
    if (buffer == nullptr)
        return;
    // Read before the deletion, since the descriptor belongs to the buffer and must not be touched
    // afterwards.
    const uint32_t fence = buffer->GetDesc().cpuFence;
    device.DeleteBuffer(buffer);
    if (fence != 0)
        device.WaitOnCPUFence(fence);
    buffer = nullptr;
}
} // namespace

// Fills `matrices` from one of two sources: the animator's skeleton, or the bone transforms
// through the manager. Only the animator path receives the fence, so only there can the work
// outlive the call. On false the contents of `matrices` must not be used, and callers release the
// record that holds them.
bool SkinnedMeshRenderer::CalculateSkinMatrices(SkinnedMeshRenderer& renderer, JobFence& fence, Matrix4x4f* matrices, int count,
                                                JobBatchDispatcher*)
{
    Mesh* mesh = renderer.GetCachedMesh();
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    Transform* root = renderer.GetActualRootBone();
    if (mesh == nullptr || manager == nullptr || root == nullptr)
        return false;
    // A renderer without bone transforms takes its pose from the animator's skeleton.
    if (renderer.IsDrivenByAnimator())
    {
        if ((reinterpret_cast<uintptr_t>(matrices) & 15) != 0)
            ErrorStringObject("Skin matrices must be 16-byte aligned", renderer.GetInstanceID());
        return renderer.ScheduleAnimatorMatrices(false, matrices, count, fence);
    }
    const Matrix4x4f rootMatrix = root->GetWorldToLocalMatrixNoScale();
    const dynamic_array<Matrix4x4f>& bindPoses = mesh->GetBindPoses();
    // Bind poses are passed on only if there is one for each requested matrix: a count of 4
    // against 3 poses gives null instead of a pointer that would be read past its end. The empty
    // test covers a count of 0, which the size comparison alone would let through.
    const Matrix4x4f* poses = bindPoses.size() >= size_t(count) && !bindPoses.empty() ? bindPoses.data() : nullptr;
    return manager->CalculateSkinMatrices(renderer, rootMatrix, poses, matrices, count);
}

// Gathers what a CPU skinning job needs into one record, which the caller then owns. Null means
// that there is nothing to skin or that the bones cannot be used. Matrices and blend weights are
// held by the record, but vertices, influences and blend shapes are pointers into the mesh, so the
// mesh data must outlive the job; ScheduleCPUSkinning takes a reference for that.
SkinRecord* SkinnedMeshRenderer::PrepareSkinRecord(SkinnedMeshRenderer& renderer, bool keepOnCPU, JobBatchDispatcher* dispatcher)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || !mesh->HasVertexData())
        return nullptr;
    const int boneCount = renderer.GetBindPoseCount();
    const int blendCount = renderer.GetActiveBlendShapeCount();
    const bool hasWeights = mesh->IsSkinned();
    if (boneCount > 0 && hasWeights)
    {
        // Every bone index must name a bind pose and, where bone transforms are given, a bone:
        // the kernels index the matrix array with them unchecked.
        const int32_t maxBone = mesh->GetMaxBoneIndex();
        const size_t transforms = renderer.GetBones().size();
        // With 3 bind poses, indices 0 to 2 pass; if only 2 transforms are given, index 2 is
        // refused too. An empty transform list skips that second test, because the pose then comes
        // from elsewhere.
        if (maxBone < 0 || maxBone >= boneCount || (transforms != 0 && size_t(maxBone) >= transforms))
        {
            ErrorStringObject("Bone weights do not match bones.", renderer.GetInstanceID());
            return nullptr;
        }
    }
    const bool skinned = boneCount > 0 && hasWeights;
    // A mesh with bind poses but no weights counts as having no bones. It still gets a record, so
    // its blend shapes can be applied.
    const int bonesUsed = skinned ? boneCount : 0;
    renderer.m_MeshChannelsAtSkin = mesh->GetAvailableChannels();

    SkinRecord* record = SkinRecord::Create(bonesUsed, blendCount);
    record->boneCount = bonesUsed;
    record->vertexCount = int32_t(mesh->GetVertexCount());
    if (skinned)
    {
        record->bonesPerVertex = renderer.GetBonesPerVertex();
        record->influences = mesh->GetSharedMeshData().GetBoneInfluences(record->bonesPerVertex);
        if (!CalculateSkinMatrices(renderer, record->matricesFence, record->cachedPose, bonesUsed, dispatcher))
        {
            SkinRecord::Release(record);
            return nullptr;
        }
    }
    else
    {
        record->bonesPerVertex = 0;
        record->influences = nullptr;
        record->cachedPose = nullptr;
    }
    if (blendCount > 0)
    {
        // The weights are copied, so later changes on the renderer do not reach a job that is
        // already scheduled. Only the leading `blendCount` entries are taken.
        std::memcpy(record->blendWeights, renderer.GetBlendShapeWeights().data(), sizeof(float) * size_t(blendCount));
        record->blendWeightCount = blendCount;
        record->blendShapeData = &mesh->GetBlendShapes();
        SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
        // Without a manager the limits fall back to 0 and 1. SkinOnGPU uses the same limits and
        // fallback, which keeps both ways of skinning in agreement.
        record->blendWeightMin = manager != nullptr ? manager->GetBlendWeightMin() : 0.0f;
        record->blendWeightMax = manager != nullptr ? manager->GetBlendWeightMax() : 1.0f;
    }
    const VertexData& vertices = mesh->GetVertexData();
    const StreamInfo& skinStream = vertices.GetStream(0);
    record->source = vertices.GetData() + skinStream.offset;
    record->stride = int32_t(skinStream.stride);
    record->hasNormals = vertices.HasChannel(kShaderChannelNormal) ? 1 : 0;
    record->hasTangents = vertices.HasChannel(kShaderChannelTangent) ? 1 : 0;
    if (keepOnCPU)
    {
        // The array holds whole vertices of the skin stream: 6 vertices at a stride of 24 need 144
        // bytes, at 40 they need 240. The contents are undefined until the skinning has run, and
        // `destination` is valid only until the array is next resized.
        renderer.m_CPUSkinnedVertices.resize_uninitialized(size_t(record->vertexCount) * size_t(record->stride));
        record->destination = renderer.m_CPUSkinnedVertices.data();
    }
    return record;
}

// Builds a record against a root matrix given by the caller, so the renderer's actual root bone
// and the animator branch of CalculateSkinMatrices are not consulted here. Vertex source, stride
// and destination are not filled in. The caller owns the result.
SkinRecord* SkinnedMeshRenderer::PrepareSkinRecordWithRootMatrix(SkinnedMeshRenderer& renderer, const Matrix4x4f& rootMatrix)
{
    Mesh* mesh = renderer.GetCachedMesh();
    SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
    if (mesh == nullptr)
        return nullptr;
    const int boneCount = renderer.GetBindPoseCount();
    const int blendCount = renderer.GetActiveBlendShapeCount();
    SkinRecord* record = SkinRecord::Create(boneCount, blendCount);
    record->boneCount = boneCount;
    record->vertexCount = int32_t(mesh->GetVertexCount());
    if (boneCount > 0 && mesh->IsSkinned())
    {
        record->bonesPerVertex = renderer.GetBonesPerVertex();
        record->influences = mesh->GetSharedMeshData().GetBoneInfluences(record->bonesPerVertex);
        // A missing manager is fatal only for a skinned mesh, as it computes the matrices. A mesh
        // with blend shapes alone carries on with the default weight limits.
        if (manager == nullptr || !manager->CalculateSkinMatrices(renderer, rootMatrix, mesh->GetBindPoses().data(), record->cachedPose, boneCount))
        {
            SkinRecord::Release(record);
            return nullptr;
        }
    }
    if (blendCount > 0)
    {
        std::memcpy(record->blendWeights, renderer.GetBlendShapeWeights().data(), sizeof(float) * size_t(blendCount));
        record->blendWeightCount = blendCount;
        record->blendShapeData = &mesh->GetBlendShapes();
        record->blendWeightMin = manager != nullptr ? manager->GetBlendWeightMin() : 0.0f;
        record->blendWeightMax = manager != nullptr ? manager->GetBlendWeightMax() : 1.0f;
    }
    return record;
}

// Makes the renderer's output buffer fit the mesh and the way of skinning, and keeps the present
// one if size, stride, target and usage already match. The buffer can be null afterwards if its
// creation failed, so callers check it.
void SkinnedMeshRenderer::EnsureSkinnedVertexBuffer(SkinnedMeshRenderer& renderer, uint32_t mode)
{
    Mesh* mesh = renderer.GetCachedMesh();
    if (mesh == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // A geometry job from an earlier call may still be writing to the buffer that is replaced
    // below, so it has to finish first.
    renderer.WaitForGeometryJob();
    const uint32_t stride = mesh->GetVertexData().GetStream(0).stride;
    GfxBufferDesc desc;
    desc.size = size_t(mesh->GetVertexCount()) * stride;
    desc.stride = stride;
    // Blend shapes alone are enough to ask for a structured buffer, since compute may then write
    // the blended vertices straight into it. Without compute support the same mode falls through
    // to the branches below.
    if ((mode & (kSkinningModeCompute | kSkinningModeBlendShapes)) != 0 && GetGraphicsCaps().hasComputeSkinning)
    {
        desc.target = kGfxBufferTargetVertex | kGfxBufferTargetStructured;
        desc.usage = kGfxBufferUsageStatic;
    }
    else if ((mode & kSkinningModeTransformFeedback) != 0)
    {
        desc.target = kGfxBufferTargetVertex;
        desc.usage = 3;
    }
    else
    {
        desc.target = kGfxBufferTargetVertex;
        desc.usage = kGfxBufferUsageDynamic;
    }
    // The rest pose or the blended vertices may be copied into this buffer before or instead of
    // skinning.
    if ((mode & kSkinningModeBlendShapes) != 0)
        desc.target |= kGfxBufferTargetCopyDestination;
    GfxBuffer*& current = renderer.m_SkinnedVertexBuffer;
    if (current != nullptr && SameBufferDesc(current->GetDesc(), desc))
        return;
    // A replacement takes over the fence of the old buffer if it had one; otherwise a new one is
    // inserted. This must come before the deletion, which sets `current` to null.
    if ((desc.target & kGfxBufferTargetStructured) != 0)
        desc.cpuFence = current != nullptr && current->GetDesc().cpuFence != 0 ? current->GetDesc().cpuFence : device.InsertCPUFence();
    DeleteBufferWaitingOnFence(device, current);
    current = device.CreateBuffer(desc);
    if (current != nullptr)
        device.InitializeBuffer(current, nullptr, 0);
}

// Takes over the records: each goes to a geometry job or is released here when its renderer has no
// vertex buffer. `records` and `renderers` run in parallel, so entry i of one belongs to entry i
// of the other.
void SkinnedMeshRenderer::ScheduleCPUSkinning(SkinRecord* const* records, SkinnedMeshRenderer* const* renderers, uint32_t count)
{
    if (count == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<GeometryJobInstruction> instructions(kMemTempAlloc);
    instructions.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        SkinnedMeshRenderer& renderer = *renderers[i];
        SkinRecord* record = records[i];
        EnsureSkinnedVertexBuffer(renderer, kSkinningModeCPU);
        GfxBuffer* buffer = renderer.m_SkinnedVertexBuffer;
        if (buffer == nullptr)
        {
            SkinRecord::Release(record);
            continue;
        }
        // The record keeps the body its source points into alive while the job runs.
        record->sharedMeshData = renderer.GetCachedMesh()->AcquireSharedMeshData();
        const GeometryJobFence fence = GfxGeometryJobs::Get().CreateFence();
        // Kept on the renderer so that later work on its vertex buffer can wait for this job.
        renderer.m_GeometryJobFence = int32_t(fence);
        GeometryJobInstruction instruction;
        instruction.fence = fence;
        instruction.data = reinterpret_cast<GeometryJobData*>(record);
        instruction.vertexBuffer = buffer;
        instruction.vertexOffset = 0;
        instruction.vertexSize = uint32_t(buffer->GetBufferSize());
        instructions.push_back(instruction);
    }
    // The whole batch goes to the device in one call. If no renderer got a buffer, the list is
    // empty and nothing is scheduled.
    if (!instructions.empty())
        device.ScheduleGeometryJobs(&SkinRecordJob, instructions.data(), uint32_t(instructions.size()));
}

// Sends the matrices to the buffer that the chosen way of skinning reads. The caller gives up the
// pose in every case: it is released here, or handed to the device on the compute path.
void SkinnedMeshRenderer::UploadSkinPose(SkinnedMeshRenderer& renderer, GfxDevice& device, SkinPoseJobData* pose, bool compute)
{
    if (compute)
    {
        const size_t bytes = size_t(pose->boneCount) * 64;
        // The size must match exactly, so a change from 3 bones (192 bytes) to 2 (128 bytes) also
        // replaces the buffer.
        if (renderer.m_ComputeSkinPoseBuffer == nullptr || renderer.m_ComputeSkinPoseBuffer->GetBufferSize() != bytes)
        {
            // Saved before the deletion so that the new buffer can carry the same fence.
            const uint32_t oldFence = renderer.m_ComputeSkinPoseBuffer != nullptr ? renderer.m_ComputeSkinPoseBuffer->GetDesc().cpuFence : 0;
            DeleteBufferWaitingOnFence(device, renderer.m_ComputeSkinPoseBuffer);
            GfxBufferDesc desc;
            desc.size = bytes;
            desc.target = kGfxBufferTargetStructured;
            desc.stride = 64;
            desc.cpuFence = oldFence != 0 ? oldFence : device.InsertCPUFence();
            renderer.m_ComputeSkinPoseBuffer = device.CreateBuffer(desc);
            if (renderer.m_ComputeSkinPoseBuffer == nullptr)
            {
                ErrorStringObject("Failed to create compute skin pose buffer!", renderer.GetInstanceID());
                ReleaseSkinPoseJobData(pose);
                return;
            }
            device.InitializeBuffer(renderer.m_ComputeSkinPoseBuffer, nullptr, 0);
        }
        if (renderer.m_ComputePose == nullptr)
            renderer.m_ComputePose = new GPUSkinPoseBuffer();
        // Set on each upload, because the buffer may just have been replaced and the old pointer
        // would then be stale.
        renderer.m_ComputePose->bones = renderer.m_ComputeSkinPoseBuffer;
        // The device gets the whole record, fence included, so the matrices are not waited for
        // here and the record is not released here.
        device.UpdateComputeSkinPoseBuffer(renderer.m_ComputePose, pose);
        return;
    }
    if (renderer.m_GPUSkinPoseBuffer == nullptr)
        renderer.m_GPUSkinPoseBuffer = device.CreateGPUSkinPoseBuffer();
    if (renderer.m_GPUSkinPoseBuffer == nullptr)
    {
        ErrorStringObject("Failed to create GPU skin pose buffer!", renderer.GetInstanceID());
        ReleaseSkinPoseJobData(pose);
        return;
    }
    // The call below takes bare matrices with no fence, so they must be complete by now.
    if (!pose->fence.IsEmpty())
        pose->fence.Sync();
    device.UpdateGPUSkinPoseBuffer(renderer.m_GPUSkinPoseBuffer, pose->matrices, int(pose->boneCount));
    ReleaseSkinPoseJobData(pose);
}

// Runs the GPU steps for one renderer in a fixed order: output buffer, pose upload, mesh buffers,
// blend shapes, then skinning. Each step reads what the one before left behind. It takes over
// `pose`, which may be null.
void SkinnedMeshRenderer::SkinOnGPU(SkinnedMeshRenderer& renderer, SkinPoseJobData* pose, bool lastInBatch)
{
    Mesh* mesh = renderer.GetCachedMesh();
    GfxDevice& device = GetGfxDevice();
    if (mesh == nullptr)
    {
        ReleaseSkinPoseJobData(pose);
        // There is nothing to skin, but the device still has to learn that the batch ends, so an
        // empty info carries the flag.
        if (lastInBatch)
            device.SkinOnGPU(GPUSkinningInfo(), true);
        return;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int blend = renderer.GetActiveBlendShapeCount();
    const bool skinned = !mesh->GetBindPoses().empty() && mesh->IsSkinned();
    const bool compute = skinned && caps.hasComputeSkinning;
    EnsureSkinnedVertexBuffer(renderer, (compute ? kSkinningModeCompute : skinned ? kSkinningModeTransformFeedback : kSkinningModeCPU) |
                                            (blend > 0 ? kSkinningModeBlendShapes : 0u));
    if (pose != nullptr)
        UploadSkinPose(renderer, device, pose, compute);
    if (renderer.m_SkinnedVertexBuffer == nullptr)
        return;
    // Changed mesh data must reach the GPU before the stream buffers are picked up below.
    if (mesh->HasFlag(Mesh::kVerticesDirty) || mesh->HasFlag(Mesh::kIndicesDirty))
        mesh->CreateMeshBuffers();

    const int bones = renderer.GetBonesPerVertex();
    const VertexData& vertexData = mesh->GetVertexData();
    const uint32_t channels = mesh->GetAvailableChannels() & kSkinningChannels;
    MeshBuffers& buffers = mesh->GetMeshBuffers();
    VertexStreamSource streams[2] = {{buffers.m_Streams[0].buffer, buffers.m_Streams[0].stride}, {nullptr, 0}};
    int streamCount = 1;
    // The rest pose from the mesh's skin stream; the bone indices (channel 5 of the
    // skinning layout) and weights (channel 6) from the mesh's bone-influence buffer.
    VertexChannelsInfo layout{};
    for (int c = kShaderChannelVertex; c <= kShaderChannelTangent; ++c)
        if ((channels & (1u << c)) != 0)
            layout.channels[c] = vertexData.GetChannel(c);
    if (skinned)
    {
        // The stride follows the influence layout. Four bones take 16 bytes of weights and 16 of
        // indices, 32 in all, with the indices at offset 16. Two bones take 8 and 8, with the
        // indices at 8. One bone is a 4-byte index with no weight channel.
        streams[1] = VertexStreamSource{mesh->GetOrCreateBoneInfluenceBuffer(bones), bones >= 4 ? 32u : bones == 2 ? 16u : 4u};
        streamCount = 2;
        if (bones >= 4)
        {
            layout.channels[5] = ChannelInfo{1, 16, kVertexFormatSInt32, 4};
            layout.channels[6] = ChannelInfo{1, 0, kVertexFormatFloat, 4};
        }
        else if (bones == 2)
        {
            layout.channels[5] = ChannelInfo{1, 8, kVertexFormatSInt32, 2};
            layout.channels[6] = ChannelInfo{1, 0, kVertexFormatFloat, 2};
        }
        else
            layout.channels[5] = ChannelInfo{1, 0, kVertexFormatSInt32, 1};
    }

    RenderBufferManager* pool = GetRenderBufferManager();
    GfxBuffer* temporaries[2] = {nullptr, nullptr};
    const uint32_t stride = vertexData.GetStream(0).stride;
    const size_t skinnedBytes = renderer.m_SkinnedVertexBuffer->GetBufferSize();
    if (blend > 0 && streams[0].buffer != nullptr)
    {
        // Blended in place in the skinned buffer when nothing follows and compute may write
        // it; otherwise in a pooled buffer that skinning (or a copy) reads.
        GfxBuffer* target = renderer.m_SkinnedVertexBuffer;
        if ((skinned || !caps.hasComputeSkinning) && pool != nullptr)
            target = temporaries[0] = pool->GetTempGfxBuffer(skinnedBytes, caps.hasComputeSkinning ? 0x18u : 0x1Cu, stride);
        if (target != nullptr)
        {
            // Blending changes `target` in place, so it must start from the rest pose; otherwise
            // last frame's shapes would still be in it.
            device.CopyBuffer(streams[0].buffer, target);
            dynamic_array<BlendShapes::ActiveFrame> frames(kMemTempAlloc);
            SkinnedMeshRendererManager* manager = GetSkinnedMeshRendererManager();
            BlendShapes::GetActiveFrames(mesh->GetBlendShapes(), blend, renderer.GetBlendShapeWeights().data(),
                                         manager != nullptr ? manager->GetBlendWeightMin() : 0.0f, manager != nullptr ? manager->GetBlendWeightMax() : 1.0f,
                                         frames);
            GfxBuffer* deltas = mesh->GetOrCreateBlendShapeBuffer();
            // Each active frame is applied on top of the result so far. All frames share one delta
            // buffer, and a shape picks its span: `firstVertex` 2 with `vertexCount` 1 uses just
            // the third delta.
            for (const BlendShapes::ActiveFrame& frame : frames)
            {
                const MeshBlendShape& shape = mesh->GetBlendShapes().shapes[size_t(frame.frame)];
                GPUBlendShapeInfo info;
                info.vertices = target;
                info.shapeDeltas = deltas;
                info.firstVertex = shape.firstVertex;
                info.vertexCount = shape.vertexCount;
                info.channelMask = channels;
                info.weight = frame.weight;
                device.ApplyBlendShapesOnGPU(info);
            }
            streams[0].buffer = target;
            // Without compute support the blended vertices move to another buffer: a second pooled
            // one if skinning still has to read them, or the renderer's own buffer if blending was
            // the last step.
            if (!caps.hasComputeSkinning)
            {
                GfxBuffer* copy = renderer.m_SkinnedVertexBuffer;
                if (skinned && pool != nullptr)
                    copy = temporaries[1] = pool->GetTempGfxBuffer(skinnedBytes, 9, stride);
                // With no pool, both pointers can name the renderer's buffer, and a buffer must
                // not be copied onto itself.
                if (copy != nullptr && copy != target)
                {
                    device.CopyBuffer(target, copy);
                    streams[0].buffer = copy;
                }
            }
        }
    }
    if (skinned)
    {
        GPUSkinningInfo info;
        info.sourceVertices = streams[0].buffer;
        info.sourceSkin = streams[1].buffer;
        info.output = renderer.m_SkinnedVertexBuffer;
        info.vertexCount = mesh->GetVertexCount();
        info.bonesPerVertex = bones;
        info.channelMask = channels;
        // Points at local arrays, as does `layout`, so they are valid only while this function
        // runs. The stream's buffer was already switched to the blended vertices above.
        info.streams = streams;
        info.streamCount = streamCount;
        info.layout = &layout;
        info.skinFlags = channels;
        if (compute)
        {
            info.bones = renderer.m_ComputeSkinPoseBuffer;
            device.SkinOnGPUCompute(info);
        }
        else
        {
            info.pose = renderer.m_GPUSkinPoseBuffer;
            device.SkinOnGPU(info, lastInBatch);
        }
    }
    else if (lastInBatch)
        device.SkinOnGPU(GPUSkinningInfo(), true);
    // Given back only after the calls that use them have been issued. An entry is non-null only if
    // the pool supplied it, so `pool` is not null here.
    for (GfxBuffer* temporary : temporaries)
        if (temporary != nullptr)
            pool->ReleaseTempGfxBuffer(temporary);
}

// Skins a single renderer outside the regular pass. True means that the work was handed on, not
// that the vertices are ready, since the CPU path only schedules a job.
bool SkinnedMeshRenderer::SkinNow(SkinnedMeshRenderer& renderer)
{
    if (!IsGPUSkinningEnabled() || !renderer.CanSkinOnGPU())
    {
        SkinRecord* record = PrepareSkinRecord(renderer, false, nullptr);
        if (record == nullptr)
            return false;
        SkinnedMeshRenderer* one = &renderer;
        ScheduleCPUSkinning(&record, &one, 1);
        return true;
    }
    bool failed = false;
    SkinPoseJobData* pose = PrepareSkinPoseUpload(renderer, nullptr, failed);
    if (failed)
        return false;
    // A batch of one, so this renderer is also the last.
    SkinOnGPU(renderer, pose, true);
    return true;
}

// Splits the renderers into a GPU and a CPU list, prepares every pose or record of a list, and
// only then submits it. A renderer whose preparation fails is left out for this call and does not
// stop the others.
void SkinnedMeshRenderer::UpdateSkinnedMeshes(bool normalPass, SkinnedMeshRenderer* const* renderers, uint32_t count)
{
    if (!normalPass)
    {
        // The whole cloth pass on this thread.
        PrepareClothSkinning(renderers, count);
        SkinClothRenderers(renderers, count);
        FinishClothSkinning(renderers, count);
        return;
    }
    // Asked once, so the whole pass works with the same answer.
    const bool gpu = IsGPUSkinningEnabled();
    dynamic_array<SkinnedMeshRenderer*> onGPU(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> onCPU(kMemTempAlloc);
    for (uint32_t i = 0; i < count; ++i)
        (gpu && renderers[i]->CanSkinOnGPU() ? onGPU : onCPU).push_back(renderers[i]);

    if (!onGPU.empty())
    {
        dynamic_array<SkinPoseJobData*> poses(kMemTempAlloc);
        dynamic_array<SkinnedMeshRenderer*> kept(kMemTempAlloc);
        for (SkinnedMeshRenderer* renderer : onGPU)
        {
            bool failed = false;
            SkinPoseJobData* pose = PrepareSkinPoseUpload(*renderer, nullptr, failed);
            if (failed)
                continue;
            // A null pose is stored as well, so that `poses` and `kept` stay aligned index by
            // index.
            poses.push_back(pose);
            kept.push_back(renderer);
        }
        // The last one is counted over the renderers that were kept: if the third of three failed,
        // the second carries the end of the batch.
        for (size_t i = 0; i < kept.size(); ++i)
            SkinOnGPU(*kept[i], poses[i], i + 1 == kept.size());
    }

    if (!onCPU.empty())
    {
        dynamic_array<SkinRecord*> records(kMemTempAlloc);
        dynamic_array<SkinnedMeshRenderer*> kept(kMemTempAlloc);
        for (SkinnedMeshRenderer* renderer : onCPU)
        {
            SkinRecord* record = PrepareSkinRecord(*renderer, false, nullptr);
            if (record == nullptr)
                continue;
            record->releaseAfterRun = 1;
            records.push_back(record);
            kept.push_back(renderer);
        }
        // Both arrays hold only the renderers that produced a record. If none did, the count is 0
        // and the call returns at once.
        ScheduleCPUSkinning(records.data(), kept.data(), uint32_t(records.size()));
    }
}
