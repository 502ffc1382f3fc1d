#pragma once
// GPU skinning and blend shapes through the built-in compute shaders: which kernel runs
// for a vertex layout, how many thread groups of 64 vertices it is dispatched with, and
// the records the device's skinning operations take.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryLabels.h"

// Kernels 0-3 for one bone a vertex, 4-7 for two and 8-11 for four; plus 1 with normals
// (channel bit 1), plus 2 with tangents (bit 2). -1 for masks the kernels do not handle
// (position, bit 0, is required; no other channel is allowed).
int GetSkinningKernel(int bonesPerVertex, uint32_t channelMask);
// 2 with normals and tangents, 1 with normals, else 0; -1 for masks not handled.
int GetBlendShapeKernel(uint32_t channelMask);
// Thread groups of 64 vertices.
uint32_t GetSkinningDispatchGroups(uint32_t vertexCount);

class GfxBuffer;
struct VertexChannelsInfo;
struct VertexStreamSource;

// A skinned renderer's pose on the GPU: its bone matrices (64 bytes each) in a compute
// buffer. Backends that skin another way derive their own.
class GPUSkinPoseBuffer
{
public:
    virtual ~GPUSkinPoseBuffer() = default;
    GfxBuffer* bones = nullptr;
};

// Bone matrices written by a job; shared by the producer and the device, freed (with the
// label it was allocated with) by whoever drops the last reference.
struct SkinPoseJobData
{
    JobFence fence;
    std::atomic<int> references{1};
    const Matrix4x4f* matrices = nullptr;
    uint32_t boneCount = 0;
    MemLabelId label = kMemTempJobAlloc;
    void (*destroy)(SkinPoseJobData* data) = nullptr; // frees the record; delete when null
};
// Drops one reference and frees the record at zero.
void ReleaseSkinPoseJobData(SkinPoseJobData* data);

struct GPUSkinningInfo
{
    GfxBuffer* sourceVertices = nullptr;
    GfxBuffer* sourceSkin = nullptr;  // the bone weights and indices
    GfxBuffer* bones = nullptr;
    GfxBuffer* output = nullptr;
    uint32_t vertexCount = 0;
    int bonesPerVertex = 0;
    uint32_t channelMask = 0;
    // Devices that skin with a vertex program (transform feedback) read the vertices
    // through these: the source streams (rest pose, then bone indices and weights), their
    // layout, the renderer's pose buffer and what to write (position 1, normals 2,
    // tangents 4) into output.
    const VertexStreamSource* streams = nullptr;
    int streamCount = 0;
    const VertexChannelsInfo* layout = nullptr;
    GPUSkinPoseBuffer* pose = nullptr;
    uint32_t skinFlags = 0;
};

struct GPUBlendShapeInfo
{
    GfxBuffer* vertices = nullptr;     // blended in place
    GfxBuffer* shapeDeltas = nullptr;
    float weight = 0.0f;
    uint32_t vertexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t channelMask = 0;
};

// The built-in compute shaders and the names they read.
inline constexpr const char* kSkinningComputeShader = "Internal-Skinning.compute";
inline constexpr const char* kBlendShapeComputeShader = "Internal-BlendShape.compute";
// Forgets the loaded shaders and resolved names (device teardown and tests).
void ResetSkinningComputeShaders();
