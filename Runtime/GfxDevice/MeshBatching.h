#pragma once
// The pieces of batched mesh drawing: the limits of a dynamically batched draw, the index
// and vertex copies that put meshes into shared dynamic buffers, and the sizes that split
// the work into jobs.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

struct VertexChannelsInfo;

inline constexpr uint32_t kDynamicBatchMaxMeshVertices = 300;
inline constexpr uint32_t kDynamicBatchMaxMeshAttributes = 900;
inline constexpr uint32_t kDynamicBatchMaxVertices = 65535;
inline constexpr uint32_t kDynamicBatchMaxIndices = 32000;
inline constexpr uint32_t kDynamicBatchNodesPerSlice = 88;
inline constexpr uint32_t kDynamicBatchEntriesPerJob = 64;
inline constexpr uint32_t kStaticBatchMaxIndices = 393216;

struct ChannelInfo;
// Bytes of one vertex channel (format size x components).
uint32_t GetBatchChannelBytes(const ChannelInfo& channel);

// Every channel bit from the lowest requested one at or above bit 3 up to the highest, so
// that the batch's vertex format has no gaps.
uint32_t WidenBatchChannelMask(uint32_t channelMask);

// Indices a job of a dynamic batch takes on: 32000 shared by the workers, at least 4000.
uint32_t DynamicBatchIndexBudget(int workerCount);

// Copies `count` 16-bit indices from `source` + `byteOffset`, each moved by
// (destinationBase - sourceFirstVertex). A strip joined to earlier geometry (non-zero
// base) starts with two joining indices, and an odd strip repeats its last index so the
// next one keeps its winding. Returns the indices written.
uint32_t CopyIndicesWithOffset(uint16_t* destination, const uint8_t* source, size_t byteOffset, uint32_t count, uint32_t sourceFirstVertex,
    uint32_t destinationBase, bool strip);

// The layout of a source vertex for TransformVerticesIntoStream, packed in one word:
// position stream stride (bits 48-55), stride of the stream of the other channels
// (40-47), their byte size (32-39) and their byte offset in the vertex data (0-31).
uint64_t PackBatchSourceLayout(uint32_t positionStride, uint32_t otherStride, uint32_t otherBytes, uint32_t otherOffset);

enum BatchTransformFlags : uint32_t
{
    kBatchTransformNormal = 1,  // the source has a normal at byte 12 to transform
    kBatchTransformTangent = 2, // and a tangent at byte 24
    // A sprite vertex: position, then the mesh's colour replaced by one packed colour,
    // then the 8-byte texture coordinate (the other block, zero when it is empty). The
    // flips mirror the position about the local origin before the matrix.
    kBatchTransformSprite = 1u << 8,
    kBatchTransformFlipX = 1u << 9,
    kBatchTransformFlipY = 1u << 10,
};
inline constexpr uint32_t kBatchSpriteVertexSize = 24;

// Writes `vertexCount` vertices from `firstVertex` into one output stream: the position
// as a point, normal and tangent as directions (when the flags say so), then the block of
// other channels unchanged. Returns the vertex count.
uint32_t TransformVerticesIntoStream(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* source, uint32_t firstVertex, uint32_t vertexCount,
    uint64_t sourceLayout, uint32_t flags);

// The sprite form of the above (kBatchTransformSprite): `color` (8-bit RGBA, in memory
// order) goes into every vertex.
uint32_t TransformSpriteVerticesIntoStream(uint8_t* destination, const Matrix4x4f& matrix, const uint8_t* source, uint32_t firstVertex,
    uint32_t vertexCount, uint64_t sourceLayout, uint32_t flags, uint32_t color);

// Position, normal and tangent (where present) as float3, float3, float4 packed from
// offset 0 of stream 0, every other present channel up to the highest of the mask
// directly after the previous one in stream 0, those others a multiple of 4 bytes.
bool IsStandardPackedVertexLayout(const VertexChannelsInfo& layout, uint32_t channelMask);
