/*
 * Carries one CPU skinning from allocation to release. SkinRecord::Create lays out the block, the
 * caller fills it in, and SkinRecordJob picks the destination, runs DeformSkinRecord and drops its
 * reference if asked. DeformSkinRecord chooses between copying, blending, skinning, or blending
 * into a temporary block and skinning from there. The blend-shape half first turns channel weights
 * into weighted frames, and both Apply and ApplyToVertices walk those frames through
 * ForEachActiveShape, so the two agree on which deltas count.
 */
#include "Runtime/Graphics/Mesh/SkinRecord.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/SkinningKernels.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Rounds the header up to the next multiple of 64, so that a 64-byte aligned block also puts the
// pose on a 64-byte boundary: 200 would become 256, and 256 stays 256.
constexpr size_t kSkinRecordHeaderBytes = (sizeof(SkinRecord) + 63) & ~size_t(63);

// The upper-left 3x3 of `m` applied to the position of every vertex (no translation).
void TransformSkinPositions3x3(const Matrix4x4f& m, uint8_t* vertices, int32_t count, int32_t stride)
{
    for (int32_t v = 0; v < count; ++v)
    {
        // The position is taken to be the first 12 bytes of each vertex. It goes through a local
        // copy, so the stride need not keep the vertices aligned for floats.
        float p[3];
        std::memcpy(p, vertices + size_t(v) * stride, sizeof(p));
        const Vector3f out = m.MultiplyVector3(Vector3f(p[0], p[1], p[2]));
        std::memcpy(vertices + size_t(v) * stride, &out, sizeof(p));
    }
}

// The kernel for the record's bones per vertex and layout; null when none fits.
SkinVerticesFunction SelectSkinKernel(int bonesPerVertex, bool normals, bool tangents)
{
    // Rows stand for 1, 2 and 4 bones per vertex; columns for position only, with normals, and
    // with normals and tangents.
    static const SkinVerticesFunction kernels[3][3] = {
        {s_SkinVertices_NoNormals_NEON, s_SkinVertices_NEON, s_SkinVertices_Tangents_NEON},
        {s_SkinVertices2Bones_NoNormals_NEON, s_SkinVertices2Bones_NEON, s_SkinVertices2Bones_Tangents_NEON},
        {s_SkinVertices4Bones_NoNormals_NEON, s_SkinVertices4Bones_NEON, s_SkinVertices4Bones_Tangents_NEON},
    };
    const int row = bonesPerVertex == 1 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 4 ? 2 : -1;
    if (row < 0)
        return nullptr;
    // Tangents without normals would land in the position-only column, so SkinRecordVertices
    // handles that layout before it asks for a kernel.
    return kernels[row][normals ? (tangents ? 2 : 1) : 0];
}

void SkinRecordVertices(const SkinRecord& record, const void* source)
{
    const size_t bytes = size_t(record.vertexCount) * size_t(record.stride);
    const uint8_t* end = static_cast<const uint8_t*>(source) + bytes;
    if (record.hasTangents && !record.hasNormals)
    {
        // Position and tangent without a normal: 28-byte vertices, skinned in that layout.
        if (record.stride == 28)
            SkinVerticesTangentsNoNormals(record.cachedPose->m_Data, source, end, record.influences, record.destination,
                                          record.bonesPerVertex);
        return;
    }
    // The stride must match the layout the kernel steps through: 12 bytes of position, 12 more for
    // a normal, 16 more for a four-float tangent. On a mismatch, or with 3 bones per vertex, the
    // function returns without writing the destination.
    const int expectedStride = record.hasNormals ? (record.hasTangents ? 40 : 24) : 12;
    SkinVerticesFunction kernel = SelectSkinKernel(record.bonesPerVertex, record.hasNormals, record.hasTangents);
    if (kernel == nullptr || record.stride != expectedStride)
        return;
    kernel(record.cachedPose->m_Data, source, end, record.influences, record.destination);
}
}

SkinRecord* SkinRecord::Create(int boneCount, int blendWeightCount)
{
    // One matrix is reserved even for zero bones, because DeformSkinRecord can apply cachedPose[0]
    // to a record without bones. Create(3, 2) reserves 192 bytes of pose and 8 of weights after
    // the header.
    const size_t poseBytes = 64 * size_t(boneCount > 1 ? boneCount : 1);
    const size_t weightBytes = 4 * size_t(blendWeightCount > 0 ? blendWeightCount : 0);
    void* block = NUVRO_MALLOC_ALIGNED(kMemTempJobAlloc, kSkinRecordHeaderBytes + poseBytes + weightBytes, 64);
    if ((reinterpret_cast<uintptr_t>(block) & 63) != 0)
        ErrorString("cachedPose should be cache line aligned");
    // Only the header is cleared. Matrices and weights hold whatever the allocator returned until
    // the caller writes them, and boneCount and blendWeightCount stay zero, so the caller must set
    // those too.
    std::memset(block, 0, kSkinRecordHeaderBytes);
    SkinRecord* record = new (block) SkinRecord{};
    record->releaseAfterRun = 1;
    record->referenceCount.store(1, std::memory_order_relaxed);
    uint8_t* pose = static_cast<uint8_t*>(block) + kSkinRecordHeaderBytes;
    record->cachedPose = reinterpret_cast<Matrix4x4f*>(pose);
    if (blendWeightCount > 0)
        record->blendWeights = reinterpret_cast<float*>(pose + poseBytes);
    return record;
}

void SkinRecord::Release(SkinRecord* record)
{
    if (record == nullptr)
        return;
    // fetch_sub returns the count before the decrement, so 1 marks the last reference. The
    // acquire-release order makes writes by earlier holders visible to the thread that frees the
    // block.
    if (record->referenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The wait has to precede the free, so that work behind the fence is finished before the block
    // goes away.
    if (!record->matricesFence.IsEmpty())
        SyncFences(&record->matricesFence, 1);
    if (record->sharedMeshData != nullptr)
        Mesh::ReleaseSharedMeshData(record->sharedMeshData);
    // The record was built by placement new, so its destructor is called by hand and the memory
    // goes back under the label Create used.
    record->~SkinRecord();
    FreeLabeled(record, kMemTempJobAlloc);
}

void DeformSkinRecord(SkinRecord& record)
{
    if (!record.matricesFence.IsEmpty())
        SyncFences(&record.matricesFence, 1);
    if (record.destination == nullptr)
        return;
    const size_t bytes = size_t(record.vertexCount) * size_t(record.stride);
    // A weight count without shape data, or shape data without weights, counts as no blending.
    const bool blend = record.blendWeightCount > 0 && record.blendShapeData != nullptr;
    const bool bones = record.boneCount > 0 && record.bonesPerVertex > 0;
    if (!blend && !bones)
    {
        if (bytes != 0)
            std::memcpy(record.destination, record.source, bytes);
        // Create always sets cachedPose, so a caller that wants a plain copy must null it;
        // otherwise the first matrix rotates and scales the copied positions. Normals and tangents
        // are left as copied.
        if (record.cachedPose != nullptr && record.boneCount == 0 && record.bonesPerVertex == 0)
            TransformSkinPositions3x3(*record.cachedPose, static_cast<uint8_t*>(record.destination), record.vertexCount,
                                      record.stride);
        return;
    }
    if (!bones)
    {
        // Blend shapes only: blended straight into the destination.
        BlendShapes::Apply(record, record.destination);
        return;
    }
    if (record.vertexCount <= 0)
        return;
    if (!blend)
    {
        SkinRecordVertices(record, record.source);
        return;
    }
    // Skinning reads one buffer and writes another, so the blended vertices need a place of their
    // own; blending into the source would alter data the record only borrows as const.
    void* blended = NUVRO_MALLOC_ALIGNED(kMemTempAlloc, bytes, 16);
    BlendShapes::Apply(record, blended);
    SkinRecordVertices(record, blended);
    FreeLabeled(blended, kMemTempAlloc);
}

void SkinRecordJob(void* data)
{
    SkinRecord* record = static_cast<SkinRecord*>(data);
    if (record->mappedDestination != nullptr)
        record->destination = record->mappedDestination;
    DeformSkinRecord(*record);
    // The record may be freed here, so nothing may touch it afterwards unless the caller holds
    // another reference.
    if (record->releaseAfterRun)
        SkinRecord::Release(record);
}

namespace BlendShapes
{
void GetActiveFrames(const BlendShapeData& data, int count, const float* weights, float minimum, float maximum,
                     dynamic_array<ActiveFrame>& out)
{
    out.clear();
    const int channelCount = count < int(data.channels.size()) ? count : int(data.channels.size());
    const int frames = int(data.fullWeights.size());
    out.reserve(size_t(channelCount < frames ? channelCount : frames));
    for (int i = 0; i < channelCount; ++i)
    {
        const MeshBlendShapeChannel& channel = data.channels[i];
        const int first = channel.frameIndex;
        const int frameCount = channel.frameCount;
        // A channel with no frames, or whose frame range leaves the full-weight array, contributes
        // nothing.
        if (frameCount <= 0 || first < 0 || first + frameCount > frames)
            continue;
        const float* fullWeight = data.fullWeights.data() + first;
        const float w = std::fmax(weights[i], minimum);
        // Below the first frame, or with a single frame, the frame scales in proportion: weight 25
        // against a full weight of 50 gives 0.5. A lone frame at 100 given 150 yields 1.5, or 1
        // when maximum is 1.
        if (w < fullWeight[0] || frameCount == 1)
        {
            float ratio = std::fmin(w / fullWeight[0], maximum);
            ratio = std::fmax(ratio, minimum);
            if (std::fabs(ratio) > 0.000001f)
                out.push_back(ActiveFrame{first, ratio});
            continue;
        }
        int j = 0;
        for (int k = 0; k < frameCount - 1; ++k)
            if (fullWeight[k + 1] < w)
                j = k;
        const float span = fullWeight[j + 1] - fullWeight[j];
        // Two frames at the same full weight: the later one applies whole.
        const float t = span != 0.0f ? (w - fullWeight[j]) / span : 1.0f;
        // With frames at 50 and 100, weight 75 gives t = 0.5 and half of each frame; weight 100
        // gives t = 1, and only the later frame is emitted. The small margins drop contributions
        // too slight to matter.
        if (t < 0.999999f)
            out.push_back(ActiveFrame{first + j, 1.0f - t});
        if (t > 0.000001f)
            out.push_back(ActiveFrame{first + j + 1, std::fmin(t, maximum)});
    }
}

// Calls apply(shape, first delta, weight) for each frame the record's weights make active
// whose shape and deltas lie within the blend shape data.
template <typename Fn>
void ForEachActiveShape(const SkinRecord& record, Fn&& apply)
{
    if (record.blendShapeData == nullptr || record.blendWeightCount <= 0)
        return;
    const BlendShapeData& data = *record.blendShapeData;
    dynamic_array<ActiveFrame> frames(kMemTempAlloc);
    GetActiveFrames(data, record.blendWeightCount, record.blendWeights, record.blendWeightMin, record.blendWeightMax,
                    frames);
    for (const ActiveFrame& active : frames)
    {
        // Frames were checked against the full weights only, and the shape array has its own size,
        // so the index is checked again here.
        if (active.frame < 0 || size_t(active.frame) >= data.shapes.size())
            continue;
        const MeshBlendShape& shape = data.shapes[active.frame];
        if (size_t(shape.firstVertex) + shape.vertexCount > data.vertices.size())
            continue;
        apply(shape, data.vertices.data() + shape.firstVertex, active.weight);
    }
}

void Apply(const SkinRecord& record, void* destination)
{
    const size_t bytes = size_t(record.vertexCount) * size_t(record.stride);
    // The copy comes first because the deltas are added in place, and several active frames may
    // add to the same vertex.
    if (bytes != 0)
        std::memcpy(destination, record.source, bytes);
    uint8_t* vertices = static_cast<uint8_t*>(destination);
    ForEachActiveShape(record, [&](const MeshBlendShape& shape, const BlendShapeVertex* first, float w)
    {
        const bool normals = record.hasNormals && shape.hasNormals;
        // Tangent deltas go to floats 6 to 8, which is right only after a normal, so a
        // tangent-only stream receives position deltas alone. The tangent's fourth float is never
        // changed.
        const bool tangents = normals && record.hasTangents && shape.hasTangents;
        for (const BlendShapeVertex* delta = first; delta != first + shape.vertexCount; ++delta)
        {
            // A delta for a vertex the record does not have is skipped, which keeps the writes
            // inside the destination.
            if (delta->index >= uint32_t(record.vertexCount))
                continue;
            float* vertex = reinterpret_cast<float*>(vertices + size_t(delta->index) * record.stride);
            vertex[0] += w * delta->vertex.x;
            vertex[1] += w * delta->vertex.y;
            vertex[2] += w * delta->vertex.z;
            if (normals)
            {
                vertex[3] += w * delta->normal.x;
                vertex[4] += w * delta->normal.y;
                vertex[5] += w * delta->normal.z;
            }
            if (tangents)
            {
                vertex[6] += w * delta->tangent.x;
                vertex[7] += w * delta->tangent.y;
                vertex[8] += w * delta->tangent.z;
            }
        }
    });
}

void ApplyToVertices(const SkinRecord& record, const uint32_t vertexIndices[4], float positionDeltas[12],
                     float normalDeltas[12])
{
    // The loop below only adds, so corners without a delta rely on this zeroing.
    for (int i = 0; i < 12; ++i)
        positionDeltas[i] = normalDeltas[i] = 0.0f;
    ForEachActiveShape(record, [&](const MeshBlendShape& shape, const BlendShapeVertex* first, float w)
    {
        const BlendShapeVertex* last = first + shape.vertexCount;
        const bool normals = record.hasNormals && shape.hasNormals;
        for (int corner = 0; corner < 4; ++corner)
        {
            // Binary search needs the run sorted by index, and takes the first delta if an index
            // repeats. Component c of a corner lands at 4 * c + corner.
            const BlendShapeVertex* found = std::lower_bound(
                first, last, vertexIndices[corner],
                [](const BlendShapeVertex& delta, uint32_t index) { return delta.index < index; });
            if (found == last || found->index != vertexIndices[corner])
                continue;
            positionDeltas[corner] += w * found->vertex.x;
            positionDeltas[4 + corner] += w * found->vertex.y;
            positionDeltas[8 + corner] += w * found->vertex.z;
            if (normals)
            {
                normalDeltas[corner] += w * found->normal.x;
                normalDeltas[4 + corner] += w * found->normal.y;
                normalDeltas[8 + corner] += w * found->normal.z;
            }
        }
    });
}
}
