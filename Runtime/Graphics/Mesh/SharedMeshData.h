#pragma once
// The reference-counted body of a mesh: vertex data, indices, sub-meshes, bind poses, the
// index format and the bone-influence caches. A body with more than one reference is
// never modified; the mesh copies it first (copy on write), so render-thread and job
// consumers keep the snapshot they acquired. Whoever drops the last reference frees it.
//
// The graphics device's batching reads the body through the view fields below
// (layout, vertex and index pointers, standard-layout flag); the mesh refreshes them
// after every change of its data, so the device needs nothing but this header.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/SerializedValues/MeshSpriteClothRecords.h"
#include "Runtime/Utilities/dynamic_array.h"

enum MeshTopology : int32_t
{
    kMeshTopologyTriangles = 0,
    kMeshTopologyTriangleStrip = 1,
    kMeshTopologyQuads = 2,
    kMeshTopologyLines = 3,
    kMeshTopologyLineStrip = 4,
    kMeshTopologyPoints = 5,
};

enum MeshIndexFormat : int32_t
{
    kMeshIndexFormat16 = 0,
    kMeshIndexFormat32 = 1,
};

struct SharedMeshSubMesh
{
    uint32_t triangleFirstByte = 0;   // the sub-mesh as triangles (quads and strips converted at upload)
    uint32_t triangleIndexCount = 0;
    uint32_t firstByte = 0;           // of its first index in the index data
    uint32_t indexCount = 0;
    int32_t topology = kMeshTopologyTriangles;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t flags = 0;               // must be zero for dynamic batching
    AABB localAABB;
};

struct BoneWeights2
{
    float weight[2] = {0, 0};
    int32_t boneIndex[2] = {0, 0};
};
static_assert(sizeof(BoneWeights2) == 16 && sizeof(BoneWeights4) == 32);

struct SharedMeshData
{
    SharedMeshData() = default;
    explicit SharedMeshData(MemLabelId label)
        : m_Label(label), m_IndexBuffer(label), m_BindPose(label), m_Bones1(label), m_Bones2(label), m_Bones4(label)
    {
    }
    // A copy of every field with one reference of its own; caches are rebuilt on demand.
    SharedMeshData(const SharedMeshData& other, MemLabelId label);
    SharedMeshData(const SharedMeshData&) = delete;
    SharedMeshData& operator=(const SharedMeshData&) = delete;
    ~SharedMeshData() = default;

    // The batching view: refreshed by the mesh after each change (RefreshView).
    VertexChannelsInfo layout{};
    uint32_t channelMask = 0;
    uint32_t vertexCount = 0;
    const uint8_t* vertexData = nullptr;
    const uint16_t* indexData = nullptr;  // 16-bit meshes only
    size_t indexBytes = 0;
    bool standardLayout = false;          // see IsStandardPackedVertexLayout
    uint32_t batchingWord = 0;            // must be zero for dynamic batching
    std::vector<SharedMeshSubMesh> subMeshes;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops a reference; frees a body made by the mesh at zero and then returns true.
    bool Release();
    int RefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    uint32_t GetIndexSize() const { return m_IndexFormat == kMeshIndexFormat32 ? 4 : 2; }
    uint32_t GetIndexCount() const { return static_cast<uint32_t>(m_IndexBuffer.size() / GetIndexSize()); }
    bool HasBoneWeights() const { return GetChannelDimension(m_VertexData.GetChannel(kShaderChannelBlendIndices)) != 0; }
    void RefreshView();

    // The sprite form of a body: `vertexCount` vertices of exactly a position and a first
    // texture coordinate (other channels are dropped) in the default stream layout, and
    // 16-bit indices whose byte array becomes 2 x count bytes (count modulo 2^31); bytes
    // past the old end are left as they come.
    void ResizeVertices(uint32_t vertexCount);
    void ResizeIndices(uint32_t indexCount);

    // Records for 1, 2 or 4 bones per vertex, built on demand; null without bone weights.
    const void* GetBoneInfluences(int bonesPerVertex);
    void ClearBoneInfluenceCaches();

    MemLabelId m_Label = kMemDefault;
    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<Matrix4x4f> m_BindPose;
    dynamic_array<int32_t> m_Bones1;
    dynamic_array<BoneWeights2> m_Bones2;
    dynamic_array<BoneWeights4> m_Bones4;
    int32_t m_IndexFormat = kMeshIndexFormat16;

private:
    const BoneWeights4* GetFullInfluences();

    std::atomic<int> m_RefCount{1};
};

// Installs the body release of the graphics device's render-thread hand-over.
void InstallSharedMeshDataReleaser();

// The sub-meshes in their stored form, and back. Stored sub-meshes are outside input:
// StoredSubMeshesFitIndices tells whether every one's indices lie inside the index data,
// which a reader checks before it adopts them.
void CopySubMeshesToStored(const SharedMeshData& body, dynamic_array<SubMesh>& stored);
bool StoredSubMeshesFitIndices(const dynamic_array<SubMesh>& stored, uint64_t indexBytes, uint32_t indexSize);
void AdoptStoredSubMeshes(SharedMeshData& body, const dynamic_array<SubMesh>& stored);
