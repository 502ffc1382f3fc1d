#pragma once
// The work of one CPU skinning: a single 64-byte aligned allocation under TempJobAlloc
// holding this header, then (from the first 64-byte boundary after it) the cached pose of
// skin matrices (64 bytes a bone, at least one), then the blend-shape weights (4 bytes
// each). Built on the main thread, run by one job or geometry job at a time; the
// reference count is atomic so that any of them can drop the last reference.

#include <atomic>
#include <cstdint>
#include <utility>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
struct BlendShapeData;
struct SharedMeshData;

struct SkinRecord
{
    // Written by the graphics device's geometry-job runner; a set mappedDestination
    // replaces destination when the record runs there.
    void* mappedDestination;
    void* mappedIndices;
    uint32_t mappedVertexBytes;
    uint32_t mappedIndexBytes;
    void* geometryJobReserved;

    const void* source;
    void* destination;  // null: nothing to do
    int32_t stride;
    const void* influences;
    int32_t bonesPerVertex;  // 0 (no skinning), 1, 2 or 4
    int32_t boneCount;       // matrices of cachedPose that skinning uses; 0 = blend shapes only
    int32_t vertexCount;
    uint8_t hasNormals;
    uint8_t hasTangents;
    Matrix4x4f* cachedPose;
    float* blendWeights;
    int32_t blendWeightCount;
    const BlendShapeData* blendShapeData;
    float blendWeightMin;
    float blendWeightMax;
    JobFence matricesFence;
    uint8_t releaseAfterRun;
    SharedMeshData* sharedMeshData;
    std::atomic<int32_t> referenceCount;

    // Zeroed header, one reference, releaseAfterRun set, cachedPose on the first cache
    // line after the header, blendWeights right after the pose (null without weights).
    static SkinRecord* Create(int boneCount, int blendWeightCount);
    // Drops a reference; the last one waits on matricesFence, releases sharedMeshData and
    // frees the block. Null is ignored.
    static void Release(SkinRecord* record);
};

// Blend shapes first (into a temporary block), then the kernel that fits the bones per
// vertex and the layout; neither copies the source. Waits on matricesFence first.
void DeformSkinRecord(SkinRecord& record);
// The job entry point (job dispatchers and the device's geometry jobs): takes a set
// mappedDestination as destination, deforms, releases when releaseAfterRun is set.
void SkinRecordJob(void* record);

namespace BlendShapes
{
struct ActiveFrame
{
    int32_t frame;  // index into the mesh's blend-shape frames
    float weight;
};

// Turns channel weights (the first `count` channels) into frames and their weights, the
// weights first raised to `minimum`, the ratios clamped to [minimum, maximum].
void GetActiveFrames(const BlendShapeData& data, int count, const float* weights, float minimum, float maximum,
                     dynamic_array<ActiveFrame>& out);
// Copies the record's source vertices to `destination` and adds the active frames'
// deltas: positions always, normals and tangents (x, y, z) where both sides have them.
void Apply(const SkinRecord& record, void* destination);
// The summed deltas of the active frames at four vertices (the frames' vertex runs are
// sorted by vertex index), component-major: x of the four, then y, then z. Normals are
// summed where the record and the frame have them and stay zero otherwise.
void ApplyToVertices(const SkinRecord& record, const uint32_t vertexIndices[4], float positionDeltas[12],
                     float normalDeltas[12]);
}
