#pragma once
// Mesh: the geometry asset. Its bulky data lives in a reference-counted SharedMeshData
// that every edit copies first when another consumer holds it, and its GPU mirror in a
// MeshBuffers record rebuilt from the dirty half (vertices or indices) at upload.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ListNode.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Graphics/AsyncUpload/AsyncUploadTicket.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Serialization/StreamingInfo.h"
#include "Runtime/Serialization/TransferFwd.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct BlendShapeVertex
{
    uint32_t index = 0;
    Vector3f vertex = Vector3f(0, 0, 0);
    Vector3f normal = Vector3f(0, 0, 0);
    Vector3f tangent = Vector3f(0, 0, 0);
};
static_assert(sizeof(BlendShapeVertex) == 40);

// One blend-shape frame: its run of entries in the vertex deltas.
struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;
};

// A named blend shape: its run of frames.
struct MeshBlendShapeChannel
{
    core::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;
};

struct BlendShapeData
{
    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    // Per frame, the weight at which the frame is fully applied.
    dynamic_array<float> fullWeights;
    void Clear()
    {
        vertices.clear_dealloc();
        shapes.clear_dealloc();
        channels.clear();
        fullWeights.clear_dealloc();
    }
};

class EngineMessage;

// A node an object links into a mesh's users list to hear of its changes.
typedef ListNode<Object> MeshUserNode;

class Mesh;
// What an object linked into a mesh's listeners list hears: the mesh being cleaned up
// before destruction, and its bounds changing.
class MeshListener
{
public:
    virtual ~MeshListener() = default;
    virtual void OnMeshDestroyed(Mesh& mesh) = 0;
    virtual void OnMeshBoundsChanged(Mesh& mesh) = 0;
};
typedef ListNode<MeshListener> MeshListenerNode;

// The collision meshes the physics module baked from a mesh, as its handles (0 = none).
struct BakedCollisionMeshes
{
    uintptr_t convexMesh = 0;
    uintptr_t triangleMesh = 0;
    bool needsRebuild = false;
};

// The messages a mesh sends its users, each with the mesh as argument: any content
// change, a bounds change, and its clean-up before destruction.
const EngineMessage& GetDidModifyMeshMessage();
const EngineMessage& GetDidModifyMeshBoundsMessage();
const EngineMessage& GetDidModifyMeshDeleteMessage();

class Mesh : public NamedObject
{
public:
    typedef NamedObject Super;

    enum StateFlags : uint8_t
    {
        kVerticesDirty = 1 << 0,
        kIndicesDirty = 1 << 1,
        kDynamic = 1 << 2,
    };

    Mesh(MemLabelId label, int creationMode);
    ~Mesh() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    bool QueryFlag12() const override { return true; }
    // The stored form (MeshTransfer.cpp): type version 9; geometry compressed at the
    // mesh's compression level (0 = uncompressed).
    NUVRO_DECLARE_FIELD_TRANSFERS;
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    void CleanupBeforeDestroy() override;
    void OnLoaded(int loadMode) override;
    // After the data was read: bakes the collision meshes the usage flags ask for.
    void ApplyQualitySettings() override;

    // ---- shared body ----
    SharedMeshData& GetSharedMeshData() { return *m_SharedMeshData; }
    const SharedMeshData& GetSharedMeshData() const { return *m_SharedMeshData; }
    void UnshareMeshData();
    SharedMeshData* AcquireSharedMeshData();
    static void ReleaseSharedMeshData(SharedMeshData* data) { data->Release(); }
    MeshBuffers& GetMeshBuffers() { return *m_MeshBuffers; }
    MeshBuffers* AcquireMeshBuffers();
    void UnshareMeshBuffers();

    const VertexData& GetVertexData() const { return m_SharedMeshData->m_VertexData; }
    uint32_t GetVertexCount() const { return GetVertexData().GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return GetVertexData().GetChannelMask(); }

    // ---- users ----
    void AddUser(MeshUserNode& node) { m_Users.push_back(node); }
    // Sends the message to every user, with this mesh as argument; a user may unlink
    // itself or others while being told.
    void NotifyUsers(const EngineMessage& message);
    // Listeners hear of the mesh's destruction and bounds changes; a listener may unlink
    // itself while being told.
    void AddListener(MeshListenerNode& node) { m_Listeners.push_back(node); }
    // "OnDidModifyMeshBounds" to the users, then OnMeshBoundsChanged to the listeners.
    void NotifyBoundsChanged();
    // For a mesh instantiated on behalf of a component: that component's instance ID.
    int32_t GetOwnerInstanceID() const { return m_OwnerInstanceID; }
    void SetOwnerInstanceID(int32_t instanceID) { m_OwnerInstanceID = instanceID; }
    bool HasVertexData() const { return GetVertexData().GetData() != nullptr; }
    // Takes the source's geometry (sharing its body until either side edits it), bounds,
    // metrics and readability.
    void CopyContentsFrom(Mesh& source);

    // ---- change tracking ----
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged);
    bool HasFlag(StateFlags flag) const { return (m_StateFlags & flag) != 0; }
    uint8_t GetStateFlags() const { return m_StateFlags; }
    // The first call marks every channel and the indices dirty, so that the next upload
    // makes every buffer again as dynamic; later calls change nothing.
    void MarkDynamic();

    // ---- layout ----
    void ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t keepChannels, const VertexChannelsLayout& formats,
                        const VertexStreamsLayout& streams);
    // A new layout of vertexCount vertices with these channels, for a caller that writes
    // every channel of every vertex before anything reads them: the old vertices go and
    // the new bytes are not zeroed first.
    void ResizeVerticesForOverwrite(uint32_t vertexCount, uint32_t channels, const VertexChannelsLayout& formats, const VertexStreamsLayout& streams);
    VertexStreamsLayout GetMeshStreamsLayout(uint32_t channels) const;
    void AddChannels(uint32_t mask);
    void SetChannelFormat(int channel, uint8_t format, int dimension);
    void RemoveChannels(uint32_t mask);
    StrideIterator GetChannel(int channel, uint8_t format, int minimumDimension) const
    {
        return GetVertexData().GetChannelIterator(channel, format, minimumDimension);
    }
    // Empties the mesh; keepVertexLayout keeps the channels with zero vertices.
    void Clear(bool keepVertexLayout);

    // ---- indices and submeshes ----
    int32_t GetIndexFormat() const { return m_SharedMeshData->m_IndexFormat; }
    uint32_t GetSubMeshCount() const { return static_cast<uint32_t>(m_SharedMeshData->subMeshes.size()); }
    const SharedMeshSubMesh& GetSubMesh(uint32_t index) const { return m_SharedMeshData->subMeshes[index]; }
    const uint8_t* GetSubMeshIndexPointer(uint32_t index) const;
    // Replaces the indices of the whole mesh with one submesh per entry (16- or 32-bit).
    void SetIndexData(int32_t indexFormat, const void* indices, uint32_t indexCount, const SubMesh* subMeshes, uint32_t subMeshCount);
    // The same with an index buffer the caller filled, taken over without a copy: the
    // mesh's buffer becomes `bytes` (whose size must be a whole number of indices of the
    // format) and `bytes` receives the old one.
    void SwapIndexData(int32_t indexFormat, dynamic_array<uint8_t>& bytes, const SubMesh* subMeshes, uint32_t subMeshCount);
    // A format other than the current one empties the indices and leaves one empty
    // sub-mesh; nothing is marked dirty until indices are set in the new format.
    void SetIndexFormat(int32_t indexFormat);
    // The index buffer holds indexCount indices of the mesh's format; new ones are 0.
    void ResizeIndexBuffer(uint32_t indexCount);
    uint32_t GetPrimitiveCount() const;
    void SwapIndexEndianness();

    // ---- bounds ----
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& bounds);
    void RecalculateBounds();
    // What RecalculateBounds sets the mesh's own bounds to, from a box that took every
    // position (and blend-shape vertex) in vertex order and whether any position had a NaN
    // component, for a caller that went over the positions already; notifies as
    // SetLocalAABB does and leaves the sub-mesh bounds as they are.
    void SetBoundsOfPositions(const MinMaxAABB& box, bool hasNaN);
    void RecalculateSubMeshBounds(uint32_t index);
    // The bounds of the first `count` vertices whose flag is not 0, taken once each in
    // vertex order, as RecalculateSubMeshBounds takes the vertices of a sub-mesh with many
    // indices; empty without positions or flags.
    AABB BoundsOfMarkedVertices(const uint8_t* flags, uint32_t count) const;
    // Whether RecalculateSubMeshBounds marks the vertices of a sub-mesh of indexCount
    // indices into vertexCount vertices (and takes each once in vertex order) rather than
    // reading a position for every index.
    static bool SubMeshBoundsMarkVertices(uint32_t indexCount, uint32_t vertexCount) { return uint64_t(indexCount) * 4 >= vertexCount; }
    void RecalculateSubMeshVertexRange(uint32_t index);
    BlendShapeData& GetBlendShapes() { return m_Shapes; }

    // ---- skin ----
    bool IsSkinned() const { return GetVertexData().HasChannel(kShaderChannelBlendIndices); }
    void SetBoneWeightsCore(const BoneWeights4* weights, uint32_t count);
    dynamic_array<BoneWeights4> GetBoneWeights();
    uint32_t GetBoneWeightCount() const { return IsSkinned() ? GetVertexCount() : 0; }
    dynamic_array<Matrix4x4f>& GetBindPoses() { return m_SharedMeshData->m_BindPose; }
    // Per bind pose, the hash of its bone's transform path, which an animator's skeleton
    // maps to its own indices; and the hash of the root bone's path (0 for none).
    dynamic_array<uint32_t>& GetBoneNameHashes() { return m_BoneNameHashes; }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // Per bind pose, the bounds of the vertices it influences; empty when a bone index does not fit.
    const dynamic_array<MinMaxAABB>& GetBoneBounds();
    int32_t GetMaxBoneIndex();

    // ---- GPU skinning resources (made on first use, released with the GPU data) ----
    // The blend-shape vertices as a structured buffer of 40-byte records; null without any.
    GfxBuffer* GetOrCreateBlendShapeBuffer();
    void ReleaseBlendShapeBuffer();
    // The 4-, 2- or 1-bone influences (strides 32, 16, 4) as a vertex buffer, readable by
    // compute skinning where the device has it; null without bone weights. Any count
    // other than 4 and 2 takes the 1-bone buffer.
    GfxBuffer* GetOrCreateBoneInfluenceBuffer(int bonesPerVertex);
    void ReleaseBoneInfluenceBuffers();

    // ---- collision meshes (baked by the physics module) ----
    static constexpr int32_t kUsageBakeConvexMesh = 1 << 3;
    static constexpr int32_t kUsageBakeTriangleMesh = 1 << 4;
    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    // The baked mesh, baked now when there is none; 0 without a physics module.
    uintptr_t GetBakedTriangleMesh();
    uintptr_t GetBakedConvexMesh();
    // Set when the positions or indices changed after a collision mesh was baked; the next
    // request bakes both anew.
    bool CollisionMeshesNeedRebuild() const { return m_BakedMeshes.needsRebuild; }
    // Gives the baked meshes back to the physics module (which asks for it when it stops).
    void ReleaseBakedMeshes();
    // The physics module makes the collision meshes of stored cooked bytes (outside input,
    // which it checks) in place of the ones baked before; an empty array, or bytes it
    // refuses, leave that kind to be baked from the mesh on request.
    void AdoptBakedCollisionMeshes(const dynamic_array<uint8_t>& convexBytes, const dynamic_array<uint8_t>& triangleBytes);
    // Set for meshes whose colliders must each cook their own collision mesh.
    bool ForbidsSharedCollisionMesh() const { return m_ForbidSharedCollisionMesh; }
    void SetForbidSharedCollisionMesh(bool forbid) { m_ForbidSharedCollisionMesh = forbid; }
    // What collision meshes are cooked from: every vertex position (none without float
    // positions), and three indices per triangle of the triangle, strip and quad sub-meshes
    // in order (strips alternate their winding and skip their degenerate triangles).
    void ExtractPositions(dynamic_array<Vector3f>& positions) const;
    void ExtractTriangles(dynamic_array<uint32_t>& triangles) const;
    // Appends one sub-mesh's triangles the same way (none for lines and points).
    void AppendSubMeshTriangles(uint32_t index, dynamic_array<uint32_t>& triangles) const;
    // For callers that ask a sub-mesh for its triangles on someone's behalf: true, with the
    // error saying so, when it is of lines or points and so holds none.
    bool ReportsNoTriangles(uint32_t index) const;
    // The error for indexCount indices of which some name a vertex this mesh does not have.
    void ReportIndicesOutOfBounds(uint32_t indexCount) const;

    // ---- streamed vertex data (MeshStreamedData.cpp) ----
    // Where the stored vertex bytes lie when they are not in the object itself; the stored
    // vertex data then gives only their layout.
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    // The upload request of a pending streamed load; null when none is pending.
    AsyncUploadTicket GetAsyncLoadRequest() const;

    // ---- texture streaming metric ----
    float GetMeshMetric(int uvSetIndex) const;
    void SetMeshMetric(int uvSetIndex, float value) { m_MeshMetrics[uvSetIndex & 1] = value; }

    // ---- upload ----
    void UploadMeshData(bool markNoLongerReadable);
    void CreateMeshBuffers();
    void AdaptMeshToDevice();
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    bool GetKeepVertices() const { return m_KeepVertices; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint32_t GetMeshID() const { return m_MeshID; }

private:
    void ReleaseGPUResources();
    void ClearSkinCaches();
    // The sub-mesh records of new index data, and the marks that the indices changed.
    void SetSubMeshRecords(const SubMesh* subMeshes, uint32_t subMeshCount);
    // The per-channel vertex arrays of the oldest stored layouts (MeshTransfer.cpp).
    void AdoptLegacyVertexArrays(const void* storedArrays);
    // After a read: checks the stream data's path and the layout the bytes must fill.
    void AdoptStoredStreamData(const StreamingInfo& streamData);
    // Queues the read of the streamed vertex bytes; finishing waits for it and takes the
    // buffers it made (none when it failed).
    void StartAsyncLoad();
    void FinishAsyncLoad();
    bool ConvertQuadsAndStrips(dynamic_array<uint8_t>& indices);
    // Compute-skinning and GPU blend-shape target flags (and the skinning fence) for a
    // new vertex buffer of a stream with these channels.
    void MarkGpuDeformationTargets(GfxBufferDesc& desc, uint32_t streamChannels, GfxDevice& device) const;

    SharedMeshData* m_SharedMeshData;
    MeshBuffers* m_MeshBuffers;
    List<Object> m_Users;
    List<MeshListener> m_Listeners;
    BakedCollisionMeshes m_BakedMeshes;
    int32_t m_OwnerInstanceID = 0;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    bool m_ForbidSharedCollisionMesh = false;
    uint8_t m_StateFlags = kVerticesDirty | kIndicesDirty;
    AABB m_LocalAABB;
    BlendShapeData m_Shapes;
    dynamic_array<MinMaxAABB> m_BoneBounds;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    GfxBuffer* m_BlendShapeBuffer = nullptr;
    GfxBuffer* m_BoneInfluenceBuffers[3] = {nullptr, nullptr, nullptr}; // 4, 2 and 1 bones
    int32_t m_MaxBoneIndex = -1;
    int32_t m_MeshUsageFlags = 0;
    uint32_t m_MeshID = 0;
    float m_MeshMetrics[2] = {1.0f, 1.0f};
    StreamingInfo m_StreamData;
    struct MeshAsyncLoad* m_AsyncLoad = nullptr;
    // Set once the streamed bytes were loaded (or failed): the vertex data then describes
    // the device's layout, not the stored one, so it is never read again.
    bool m_StreamedDataLoaded = false;
};

void RegisterMeshClass();
