/*
 * Holds a mesh's geometry in a reference-counted body that several meshes can share, and keeps the
 * data derived from it in step. Methods that change geometry make the body this mesh's own through
 * UnshareMeshData before they write. Dirty flags record what changed, and SetChannelsDirty also
 * marks baked collision meshes stale, drops the bone bounds and tells the linked users. Collision
 * meshes, bone bounds and the highest bone index are worked out on first request and cached.
 * CleanupBeforeDestroy tells users and listeners first and only then releases the buffers and the
 * body.
 */
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/PositionLanes.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

// The messages below keep its address, and RegisterMeshClass hands the same object to class
// registration.
TypeRecord Mesh::s_Type;

namespace
{
EngineMessage s_DidModifyMesh("OnDidModifyMesh", 0, &Mesh::s_Type, "Mesh");
EngineMessage s_DidModifyMeshBounds("OnDidModifyMeshBounds", 0, &Mesh::s_Type, "Mesh");
EngineMessage s_DidModifyMeshDelete("OnDidModifyMeshDelete", 0, &Mesh::s_Type, "Mesh");
} // namespace

const EngineMessage& GetDidModifyMeshMessage() { return s_DidModifyMesh; }
const EngineMessage& GetDidModifyMeshBoundsMessage() { return s_DidModifyMeshBounds; }
const EngineMessage& GetDidModifyMeshDeleteMessage() { return s_DidModifyMeshDelete; }

namespace
{
// The memory comes from the labelled allocator with the type's own alignment and the object is
// built in place. UnshareMeshData allocates its copy the same way, so every body a mesh makes here
// can be given up through the same Release.
SharedMeshData* NewSharedMeshData(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(SharedMeshData), label, alignof(SharedMeshData), __FILE__, __LINE__);
    return new (memory) SharedMeshData(label);
}

// Mesh ids start at one so that zero can mean none; released ids are not reused.
uint32_t s_NextMeshID = 1;

// The physics module bakes with these cooking options.
constexpr int kCollisionCookingOptions = 14;
// The kind passed to the physics module, both for baking from the mesh and for creating from baked
// bytes. The two kinds are held under separate handles, where zero means not made.
constexpr int kBakeTriangleMesh = 0;
constexpr int kBakeConvexMesh = 1;

// Copies the bytes instead of casting the pointer, so an index need not lie on an aligned address.
// Any size but 2 is read as 4 bytes, and the caller must keep i within the buffer.
uint32_t ReadIndex(const uint8_t* indices, uint32_t i, uint32_t indexSize)
{
    if (indexSize == 2)
    {
        uint16_t value;
        std::memcpy(&value, indices + 2 * i, 2);
        return value;
    }
    uint32_t value;
    std::memcpy(&value, indices + 4 * i, 4);
    return value;
}

AABB BoundsOf(const MinMaxAABB& box) { return box.ToAABB(); }

AABB PositionBoundsOf(const MinMaxAABB& box, bool any, bool hasNaN)
{
    // Without readable float positions nothing was encapsulated; the box would be
    // infinite with a NaN centre, so it is empty instead.
    AABB bounds = any ? BoundsOf(box) : AABB();
    // Min and max skip NaN components; the centre carries them so the upload rejects the mesh.
    if (hasNaN)
        bounds.m_Center.x = std::numeric_limits<float>::quiet_NaN();
    return bounds;
}
} // namespace

Mesh::Mesh(MemLabelId label, int creationMode)
    : NamedObject(label, creationMode), m_SharedMeshData(NewSharedMeshData(label)), m_MeshBuffers(MeshBuffers::Create(label)),
      m_BoneBounds(label), m_BoneNameHashes(label)
{
    // A new mesh has one empty sub-mesh, so sub-mesh 0 exists before any indices are set. Clear
    // and SetIndexFormat return to the same state.
    m_SharedMeshData->subMeshes.push_back(SharedMeshSubMesh());
}

// CleanupBeforeDestroy leaves the body and buffer pointers null and the baked record reset, so
// after it those are not released a second time here.
Mesh::~Mesh()
{
    ReleaseBakedMeshes();
    if (HasGfxDevice())
    {
        ReleaseBlendShapeBuffer();
        ReleaseBoneInfluenceBuffers();
    }
    // The body and GPU record go in CleanupBeforeDestroy; this covers meshes never cleaned up.
    if (m_SharedMeshData != nullptr)
        m_SharedMeshData->Release();
    if (m_MeshBuffers != nullptr)
        m_MeshBuffers->Release();
}

// Sends the message, with this mesh as its data, to each linked user whose class handles it; the
// others are passed over.
void Mesh::NotifyUsers(const EngineMessage& message)
{
    if (m_Users.empty())
        return;
    // Handlers relink or unlink nodes, so the receivers are taken first and each is
    // told only while it still lives.
    dynamic_array<int32_t> receivers(kMemTempAlloc);
    for (MeshUserNode* node = m_Users.first(); node != nullptr && node != m_Users.end(); node = node->GetNext())
        receivers.push_back(node->GetData()->GetInstanceID());
    const MessageDispatchTable& table = GetMessageDispatchTable();
    for (int32_t instanceID : receivers)
    {
        // A handler run earlier in this loop may have destroyed this receiver. Looking it up by
        // instance id then gives null, where a stored pointer would dangle.
        Object* receiver = Object::IDToPointer(instanceID);
        if (receiver != nullptr && table.ClassHandlesMessage(receiver->GetRuntimeTypeIndex(), message.messageIndex))
            table.Dispatch(receiver->GetRuntimeTypeIndex(), receiver, message.messageIndex, this);
    }
}

void Mesh::NotifyBoundsChanged()
{
    NotifyUsers(s_DidModifyMeshBounds);
    for (MeshListenerNode* node = m_Listeners.first(); node != nullptr && node != m_Listeners.end();)
    {
        // Taken before the call, since a listener may unlink its own node while it is being told.
        MeshListenerNode* next = node->GetNext();
        node->GetData()->OnMeshBoundsChanged(*this);
        node = next;
    }
}

void Mesh::ReleaseBakedMeshes()
{
    IPhysics* physics = GetPhysicsModuleInterface();
    if (physics != nullptr)
    {
        if (m_BakedMeshes.triangleMesh != 0)
            physics->ReleaseTriangleMesh(m_BakedMeshes.triangleMesh);
        if (m_BakedMeshes.convexMesh != 0)
            physics->ReleaseConvexMesh(m_BakedMeshes.convexMesh);
    }
    // Resets both handles and the rebuild flag together. Without the physics module the handles
    // are forgotten without a release call.
    m_BakedMeshes = BakedCollisionMeshes();
}

// Takes collision meshes from bytes that were baked earlier instead of baking them here. If both
// arrays are empty, or there is no physics module, the present meshes stay. Otherwise both old
// ones go, and a kind whose array is empty is left at zero, to be baked when it is next asked for.
void Mesh::AdoptBakedCollisionMeshes(const dynamic_array<uint8_t>& convexBytes, const dynamic_array<uint8_t>& triangleBytes)
{
    IPhysics* physics = GetPhysicsModuleInterface();
    if (physics == nullptr || (convexBytes.empty() && triangleBytes.empty()))
        return;
    ReleaseBakedMeshes();
    if (!convexBytes.empty())
        m_BakedMeshes.convexMesh = physics->CreateCollisionMesh(kBakeConvexMesh, convexBytes.data(), convexBytes.size());
    if (!triangleBytes.empty())
        m_BakedMeshes.triangleMesh = physics->CreateCollisionMesh(kBakeTriangleMesh, triangleBytes.data(), triangleBytes.size());
}

// Bakes on first use and keeps the handle. A stale record drops both kinds at once, so the convex
// mesh is baked again at its own next request. Returns zero without the physics module, and a bake
// that gave zero is tried again at the next call.
uintptr_t Mesh::GetBakedTriangleMesh()
{
    if (m_BakedMeshes.needsRebuild)
        ReleaseBakedMeshes();
    IPhysics* physics = GetPhysicsModuleInterface();
    if (m_BakedMeshes.triangleMesh == 0 && physics != nullptr)
        m_BakedMeshes.triangleMesh = physics->BakeCollisionMesh(*this, kBakeTriangleMesh, kCollisionCookingOptions);
    return m_BakedMeshes.triangleMesh;
}

// Works as GetBakedTriangleMesh does, on the convex handle; the two getters share the rebuild
// flag, and whichever runs first clears it.
uintptr_t Mesh::GetBakedConvexMesh()
{
    if (m_BakedMeshes.needsRebuild)
        ReleaseBakedMeshes();
    IPhysics* physics = GetPhysicsModuleInterface();
    if (m_BakedMeshes.convexMesh == 0 && physics != nullptr)
        m_BakedMeshes.convexMesh = physics->BakeCollisionMesh(*this, kBakeConvexMesh, kCollisionCookingOptions);
    return m_BakedMeshes.convexMesh;
}

void Mesh::ApplyQualitySettings()
{
    NamedObject::ApplyQualitySettings();
    // Streamed vertex bytes go to the device without becoming CPU data: their collision
    // meshes are baked when the load ends.
    if (!m_StreamData.path.empty())
    {
        // Starts the load only if none is running and none has completed, so repeated calls do not
        // load twice. OnLoaded makes the same test before it waits for the end.
        if (m_AsyncLoad == nullptr && !m_StreamedDataLoaded)
            StartAsyncLoad();
        return;
    }
    if (m_MeshUsageFlags & kUsageBakeTriangleMesh)
        GetBakedTriangleMesh();
    if (m_MeshUsageFlags & kUsageBakeConvexMesh)
        GetBakedConvexMesh();
}

// The vertices and indices are shared, not copied: both meshes hold the same body until one of
// them changes it and UnshareMeshData gives that one its own. Blend shapes, bone name hashes and
// flags belong to each mesh and are assigned one by one, so a new per-mesh field has to be added
// here by hand.
void Mesh::CopyContentsFrom(Mesh& source)
{
    if (&source == this)
        return;
    SharedMeshData* body = source.AcquireSharedMeshData();
    m_SharedMeshData->Release();
    m_SharedMeshData = body;
    m_LocalAABB = source.m_LocalAABB;
    m_MeshMetrics[0] = source.m_MeshMetrics[0];
    m_MeshMetrics[1] = source.m_MeshMetrics[1];
    m_IsReadable = source.m_IsReadable;
    m_KeepVertices = source.m_KeepVertices;
    m_KeepIndices = source.m_KeepIndices;
    m_MeshUsageFlags = source.m_MeshUsageFlags;
    m_Shapes.vertices = source.m_Shapes.vertices;
    m_Shapes.shapes = source.m_Shapes.shapes;
    m_Shapes.channels = source.m_Shapes.channels;
    m_Shapes.fullWeights = source.m_Shapes.fullWeights;
    m_BoneNameHashes = source.m_BoneNameHashes;
    m_RootBoneNameHash = source.m_RootBoneNameHash;
    ClearSkinCaches();
    // Runs last, when the new body is in place, so the channel mask is that of the copied data and
    // users told of the change see the finished mesh.
    SetChannelsDirty(GetAvailableChannels(), true);
}

void Mesh::SetLocalAABB(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

// The order matters. Users and listeners are told while the body and buffers still exist, then
// their lists are emptied, then the resources go. The pointers are set to null so that the
// destructor does not release them again.
void Mesh::CleanupBeforeDestroy()
{
    NotifyUsers(s_DidModifyMeshDelete);
    m_Users.clear();
    for (MeshListenerNode* node = m_Listeners.first(); node != nullptr && node != m_Listeners.end();)
    {
        MeshListenerNode* next = node->GetNext();
        node->GetData()->OnMeshDestroyed(*this);
        node = next;
    }
    m_Listeners.clear();
    ReleaseBakedMeshes();
    // A pending streamed load still writes into its job: its end is waited for, and the
    // buffers it made go with the others.
    if (m_AsyncLoad != nullptr)
        FinishAsyncLoad();
    ReleaseGPUResources();
    if (m_SharedMeshData != nullptr)
        m_SharedMeshData->Release();
    m_SharedMeshData = nullptr;
    if (m_MeshBuffers != nullptr)
        m_MeshBuffers->Release();
    m_MeshBuffers = nullptr;
    m_MeshID = 0;
    NamedObject::CleanupBeforeDestroy();
}

// Streamed meshes are loaded to the end before this returns; others upload the data they already
// hold.
void Mesh::OnLoaded(int loadMode)
{
    NamedObject::OnLoaded(loadMode);
    if (!m_StreamData.path.empty())
    {
        if (m_AsyncLoad == nullptr && !m_StreamedDataLoaded)
            StartAsyncLoad();
        FinishAsyncLoad();
    }
    else
        UploadMeshData(!m_IsReadable);
    // A mesh that is loaded again keeps its id; CleanupBeforeDestroy sets it back to zero.
    if (m_MeshID == 0)
        m_MeshID = s_NextMeshID++;
}

void Mesh::ReleaseGPUResources()
{
    if (m_MeshBuffers == nullptr)
        return;
    // Another mesh may hold the same buffer record, so this mesh takes its own before releasing
    // what the record names.
    UnshareMeshBuffers();
    // Buffers are only ever made on a device: without one (the bundle tool) there are none.
    if (HasGfxDevice())
    {
        m_MeshBuffers->ReleaseAll(GetGfxDevice());
        ReleaseBlendShapeBuffer();
        ReleaseBoneInfluenceBuffers();
    }
    // With the buffers gone, both kinds of data count as not uploaded, although the CPU data has
    // not changed.
    m_StateFlags |= kVerticesDirty | kIndicesDirty;
}

// ---- shared body ----

void Mesh::UnshareMeshData()
{
    // A count of one means that no one else holds the body, and it can be written in place.
    // Otherwise this mesh moves to a copy and the other holders keep the old one. References,
    // pointers and iterators into the body taken before this call may then belong to the old body,
    // so callers fetch them afterwards.
    if (m_SharedMeshData->RefCount() == 1)
        return;
    const MemLabelId label = GetMemoryLabel();
    void* memory = AllocateLabeled(sizeof(SharedMeshData), label, alignof(SharedMeshData), __FILE__, __LINE__);
    SharedMeshData* copy = new (memory) SharedMeshData(*m_SharedMeshData, label);
    m_SharedMeshData->Release();
    m_SharedMeshData = copy;
}

SharedMeshData* Mesh::AcquireSharedMeshData()
{
    m_SharedMeshData->AddRef();
    return m_SharedMeshData;
}

// Hands the caller a counted reference, which the caller must give back with Release. While it is
// held, UnshareMeshBuffers makes this mesh switch to a clone.
MeshBuffers* Mesh::AcquireMeshBuffers()
{
    m_MeshBuffers->AddRef();
    return m_MeshBuffers;
}

void Mesh::UnshareMeshBuffers()
{
    if (m_MeshBuffers->GetRefCount() == 1)
        return;
    MeshBuffers* copy = m_MeshBuffers->Clone();
    m_MeshBuffers->Release();
    m_MeshBuffers = copy;
}

// Only a change of positions or indices makes collision meshes and bone bounds out of date. A mask
// with just the colour channel, for example, sets the vertex flag and tells users, but keeps both.
// Users are told in every case, even with an empty mask and no index change.
void Mesh::SetChannelsDirty(uint32_t channelMask, bool indicesChanged)
{
    if (channelMask != 0)
        m_StateFlags |= kVerticesDirty;
    if (indicesChanged)
        m_StateFlags |= kIndicesDirty;
    if (indicesChanged || (channelMask & (1u << kShaderChannelVertex)) != 0)
    {
        if (m_BakedMeshes.triangleMesh != 0 || m_BakedMeshes.convexMesh != 0)
            m_BakedMeshes.needsRebuild = true;
        m_BoneBounds.clear_dealloc();
    }
    NotifyUsers(s_DidModifyMesh);
}

void Mesh::MarkDynamic()
{
    // Only the first call has an effect; later ones neither mark the data dirty nor tell users
    // again.
    if (HasFlag(kDynamic))
        return;
    m_StateFlags |= kDynamic;
    SetChannelsDirty(GetAvailableChannels(), true);
}

// ---- layout ----

void Mesh::ResizeVertices(uint32_t vertexCount, uint32_t channels, uint32_t keepChannels, const VertexChannelsLayout& formats,
                          const VertexStreamsLayout& streams)
{
    // The channels wanted are compared with those present to get the ones to add and to remove.
    // With 0b0011 present and 0b0101 wanted, 0b0100 is added and 0b0010 removed. Channels in
    // keepChannels are passed along with the added ones even if they exist, and a non-zero
    // keepChannels also turns off the early return.
    const uint32_t current = GetAvailableChannels();
    if (vertexCount == GetVertexCount() && keepChannels == 0 && channels == current)
        return;
    UnshareMeshData();
    m_SharedMeshData->m_VertexData.Resize(vertexCount, keepChannels | (channels & ~current), current & ~channels, streams, formats);
    m_SharedMeshData->RefreshView();
    // Sets the flag alone. Telling users and marking collision meshes stale is the work of
    // SetChannelsDirty, which callers use once the new data is written.
    m_StateFlags |= kVerticesDirty;
}

// Always resets the vertex data, even if the count and channels are the same, and works out no
// difference from the old channels. The caller is expected to write the contents afterwards.
void Mesh::ResizeVerticesForOverwrite(uint32_t vertexCount, uint32_t channels, const VertexChannelsLayout& formats, const VertexStreamsLayout& streams)
{
    UnshareMeshData();
    m_SharedMeshData->m_VertexData.ResetForOverwrite(vertexCount, channels, streams, formats);
    m_SharedMeshData->RefreshView();
    m_StateFlags |= kVerticesDirty;
}

// Meshes with neither bone indices nor blend-shape channels keep the layout they have. For the
// rest, channels 0 to 2 go to stream 0, channels 3 to 11 to the attribute stream and those from 12
// on to the skin stream.
VertexStreamsLayout Mesh::GetMeshStreamsLayout(uint32_t channels) const
{
    if ((channels & (1u << kShaderChannelBlendIndices)) == 0 && m_Shapes.channels.empty())
        return GetVertexData().GetStreamsLayout();
    // Skinning reads positions, normals and tangents alone and writes them as one stream.
    VertexStreamsLayout layout{};
    // The mask is 0xFF8, channels 3 to 11. If none of them is present, the attribute stream falls
    // together with stream 0 and skin data moves up to stream 1, so no stream number is left empty
    // between them.
    const uint32_t attributeMask = ((1u << 12) - 1) & ~((1u << 3) - 1);
    const int attributeStream = (channels & attributeMask) != 0 ? 1 : 0;
    const int skinStream = attributeStream + 1;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const int stream = c < 3 ? 0 : c < 12 ? attributeStream : skinStream;
        // The stream sits in the high four bits and the channel in the low four: channel 4 in
        // stream 1 gives 0x14, channel 12 in stream 2 gives 0x2C.
        layout.channels[c] = static_cast<uint8_t>((stream << 4) | c);
    }
    return layout;
}

// Channels already present are not touched: if the mask adds nothing, ResizeVertices sees the same
// count and channels and returns at once.
void Mesh::AddChannels(uint32_t mask)
{
    const uint32_t current = GetAvailableChannels();
    ResizeVertices(GetVertexCount(), current | mask, 0, DefaultChannelsLayout, GetMeshStreamsLayout(current | mask));
}

void Mesh::SetChannelFormat(int channel, uint8_t format, int dimension)
{
    Assert(channel >= 0 && channel < kShaderChannelCount);
    VertexChannelsLayout formats = GetVertexData().GetChannelsLayout();
    // Only the low four bits of the dimension are stored.
    formats.Set(channel, format, static_cast<uint8_t>(dimension & 0x0F));
    const uint32_t current = GetAvailableChannels();
    UnshareMeshData();
    // The channel is named in the mask even if the mesh already has it, because its format may
    // change while the set of channels stays the same.
    m_SharedMeshData->m_VertexData.Resize(GetVertexCount(), 1u << channel, 0, GetMeshStreamsLayout(current | (1u << channel)), formats);
    m_SharedMeshData->RefreshView();
    m_StateFlags |= kVerticesDirty;
}

// The counterpart of AddChannels; a mask of channels the mesh lacks changes nothing.
void Mesh::RemoveChannels(uint32_t mask)
{
    const uint32_t current = GetAvailableChannels();
    ResizeVertices(GetVertexCount(), current & ~mask, 0, DefaultChannelsLayout, GetMeshStreamsLayout(current & ~mask));
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    SharedMeshData& body = *m_SharedMeshData;
    // Back to the one empty sub-mesh a new mesh has.
    body.subMeshes.assign(1, SharedMeshSubMesh());
    body.m_IndexBuffer.clear_dealloc();
    ClearSkinCaches();
    // Taken before the vertices go, since the final SetChannelsDirty must name the channels that
    // were there; afterwards the mask could be empty.
    const uint32_t current = GetAvailableChannels();
    // A mesh without vertices keeps its layout either way.
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
            body.m_VertexData.Resize(0, 0, 0, body.m_VertexData.GetStreamsLayout(), body.m_VertexData.GetChannelsLayout());
        else
        {
            body.m_VertexData.Resize(0, 0, current, DefaultStreamsLayout, DefaultChannelsLayout);
            m_StateFlags |= kVerticesDirty;
        }
    }
    m_Shapes.Clear();
    // Influence buffers are sized by the old vertices; new weights make their own.
    if (HasGfxDevice())
        ReleaseBoneInfluenceBuffers();
    body.RefreshView();
    SetChannelsDirty(current, true);
}

void Mesh::ClearSkinCaches()
{
    m_BoneBounds.clear_dealloc();
    m_SharedMeshData->ClearBoneInfluenceCaches();
    // -1 means not worked out yet, so the next GetMaxBoneIndex reads the records again.
    m_MaxBoneIndex = -1;
}

// ---- indices and submeshes ----

const uint8_t* Mesh::GetSubMeshIndexPointer(uint32_t index) const
{
    // Null stands for no indices: an unknown sub-mesh, or one that starts at or past the end of
    // the buffer, which includes any sub-mesh of an empty buffer. A non-null result does not
    // promise indexCount indices, so readers also limit the count by what the buffer holds.
    const SharedMeshData& body = *m_SharedMeshData;
    if (index >= body.subMeshes.size() || body.subMeshes[index].firstByte >= body.m_IndexBuffer.size())
        return nullptr;
    return body.m_IndexBuffer.data() + body.subMeshes[index].firstByte;
}

void Mesh::SetIndexData(int32_t indexFormat, const void* indices, uint32_t indexCount, const SubMesh* subMeshes, uint32_t subMeshCount)
{
    UnshareMeshData();
    SharedMeshData& body = *m_SharedMeshData;
    // Any value other than the 32-bit format is taken as 16-bit. It is set before the byte count
    // is worked out, because GetIndexSize depends on it: 6 indices take 12 or 24 bytes.
    body.m_IndexFormat = indexFormat == kMeshIndexFormat32 ? kMeshIndexFormat32 : kMeshIndexFormat16;
    const size_t bytes = static_cast<size_t>(indexCount) * body.GetIndexSize();
    body.m_IndexBuffer.resize_uninitialized(bytes);
    // With no indices nothing is copied, so a null pointer may be passed along with a count of
    // zero.
    if (bytes != 0)
        std::memcpy(body.m_IndexBuffer.data(), indices, bytes);
    SetSubMeshRecords(subMeshes, subMeshCount);
}

// Takes over the caller's bytes without copying them, and the caller's array comes back with the
// old index bytes. The size must be a whole number of indices: 10 bytes would do for 16-bit
// indices but not for 32-bit ones.
void Mesh::SwapIndexData(int32_t indexFormat, dynamic_array<uint8_t>& bytes, const SubMesh* subMeshes, uint32_t subMeshCount)
{
    UnshareMeshData();
    SharedMeshData& body = *m_SharedMeshData;
    body.m_IndexFormat = indexFormat == kMeshIndexFormat32 ? kMeshIndexFormat32 : kMeshIndexFormat16;
    Assert(bytes.size() % body.GetIndexSize() == 0);
    body.m_IndexBuffer.swap(bytes);
    SetSubMeshRecords(subMeshes, subMeshCount);
}

// Replaces all records and leaves none if the count is zero. It writes to the body directly, so
// the caller must have unshared it, as SetIndexData and SwapIndexData do.
void Mesh::SetSubMeshRecords(const SubMesh* subMeshes, uint32_t subMeshCount)
{
    SharedMeshData& body = *m_SharedMeshData;
    body.subMeshes.clear();
    for (uint32_t i = 0; i < subMeshCount; ++i)
    {
        const SubMesh& from = subMeshes[i];
        SharedMeshSubMesh subMesh;
        subMesh.firstByte = from.firstByte;
        subMesh.indexCount = from.indexCount;
        subMesh.topology = from.topology;
        subMesh.baseVertex = from.baseVertex;
        subMesh.firstVertex = from.firstVertex;
        subMesh.vertexCount = from.vertexCount;
        subMesh.localAABB = from.localAABB;
        body.subMeshes.push_back(subMesh);
    }
    body.RefreshView();
    SetChannelsDirty(0, true);
}

// A real change of format drops the indices and sub-meshes, since the old bytes would be misread
// at the new width. Asking for the present format keeps them.
void Mesh::SetIndexFormat(int32_t indexFormat)
{
    const int32_t format = indexFormat == kMeshIndexFormat32 ? kMeshIndexFormat32 : kMeshIndexFormat16;
    if (format == m_SharedMeshData->m_IndexFormat)
        return;
    UnshareMeshData();
    SharedMeshData& body = *m_SharedMeshData;
    body.subMeshes.assign(1, SharedMeshSubMesh());
    body.m_IndexBuffer.clear_dealloc();
    body.m_IndexFormat = format;
    body.RefreshView();
}

// Bytes gained are set to zero, so new indices name vertex 0 until they are written. Going from 4
// to 6 indices of 16 bits grows 8 bytes to 12 and clears the last 4. The sub-mesh records are not
// adjusted.
void Mesh::ResizeIndexBuffer(uint32_t indexCount)
{
    const size_t bytes = size_t(indexCount) * m_SharedMeshData->GetIndexSize();
    if (bytes == m_SharedMeshData->m_IndexBuffer.size())
        return;
    UnshareMeshData();
    dynamic_array<uint8_t>& buffer = m_SharedMeshData->m_IndexBuffer;
    const size_t before = buffer.size();
    buffer.resize_uninitialized(bytes);
    if (bytes > before)
        std::memset(buffer.data() + before, 0, bytes - before);
    m_SharedMeshData->RefreshView();
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t count = 0;
    for (const SharedMeshSubMesh& subMesh : m_SharedMeshData->subMeshes)
    {
        // Counts from the records alone. Seven indices give 2 triangles and 5 strip indices give
        // 3, while 8 quad indices give 4 because a quad counts as two triangles. Strips include
        // degenerate triangles here, which AppendSubMeshTriangles leaves out.
        const uint32_t n = subMesh.indexCount;
        switch (subMesh.topology)
        {
            case kMeshTopologyTriangles: count += n / 3; break;
            case kMeshTopologyTriangleStrip: count += n > 2 ? n - 2 : 0; break;
            case kMeshTopologyQuads: count += 2 * (n / 4); break;
            case kMeshTopologyLines: count += n / 2; break;
            case kMeshTopologyLineStrip: count += n > 0 ? n - 1 : 0; break;
            case kMeshTopologyPoints: count += n; break;
            default: break;
        }
    }
    return count;
}

void Mesh::ExtractPositions(dynamic_array<Vector3f>& positions) const
{
    const uint32_t count = GetVertexCount();
    const StrideIterator source = GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    // Positions are read only as three floats. If the channel is missing or in another format, the
    // iterator is empty and so is the result.
    positions.resize_uninitialized(source ? count : 0);
    for (uint32_t v = 0; v < positions.size(); ++v)
    {
        const float* p = source.As<float>(v);
        positions[v] = Vector3f(p[0], p[1], p[2]);
    }
}

void Mesh::ExtractTriangles(dynamic_array<uint32_t>& triangles) const
{
    triangles.clear();
    for (uint32_t index = 0; index < GetSubMeshCount(); ++index)
        AppendSubMeshTriangles(index, triangles);
}

// Logs an error and returns true for lines, line strips and points; other topologies, quads and
// strips included, return false without a message.
bool Mesh::ReportsNoTriangles(uint32_t index) const
{
    const int32_t topology = GetSubMesh(index).topology;
    if (topology != kMeshTopologyLines && topology != kMeshTopologyLineStrip && topology != kMeshTopologyPoints)
        return false;
    ErrorStringObject("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
    return true;
}

void Mesh::ReportIndicesOutOfBounds(uint32_t indexCount) const
{
    ErrorStringObject(FormatString("Failed setting triangles. Some indices are referencing out of bounds vertices. IndexCount: %d, VertexCount: %d",
                                   int(indexCount), int(GetVertexCount()))
                          .c_str(),
                      GetInstanceID());
}

void Mesh::AppendSubMeshTriangles(uint32_t index, dynamic_array<uint32_t>& triangles) const
{
    // Appends to what the array already holds, as triangle lists with the base vertex added. Lines
    // and points add nothing. The sub-mesh index is not checked, so the caller must pass one that
    // exists.
    const SharedMeshData& body = *m_SharedMeshData;
    const uint32_t indexSize = body.GetIndexSize();
    {
        const SharedMeshSubMesh& subMesh = body.subMeshes[index];
        const bool strip = subMesh.topology == kMeshTopologyTriangleStrip;
        if (subMesh.topology != kMeshTopologyTriangles && !strip && subMesh.topology != kMeshTopologyQuads)
            return;
        // Only the indices the buffer really holds.
        const uint64_t available = subMesh.firstByte < body.m_IndexBuffer.size() ? (body.m_IndexBuffer.size() - subMesh.firstByte) / indexSize : 0;
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>(subMesh.indexCount, available));
        const uint8_t* indices = body.m_IndexBuffer.data() + (n != 0 ? subMesh.firstByte : 0);
        auto at = [&](uint32_t i) { return ReadIndex(indices, i, indexSize) + subMesh.baseVertex; };
        if (subMesh.topology == kMeshTopologyTriangles)
        {
            const size_t before = triangles.size();
            // Leaves out an incomplete last triangle: 7 indices give 6.
            const uint32_t count = n - n % 3;
            triangles.resize_uninitialized(before + count, false);
            uint32_t* out = triangles.data() + before;
            // One loop per index size, so the loops do not choose the size per index, with
            // 64-bit offsets and the base in a local, so they run on vectors.
            const uint32_t base = subMesh.baseVertex;
            auto move = [&](auto item) {
                using Item = decltype(item);
                for (size_t i = 0; i < count; ++i)
                {
                    Item value;
                    std::memcpy(&value, indices + i * sizeof(Item), sizeof(Item));
                    out[i] = uint32_t(value) + base;
                }
            };
            if (indexSize == 2)
                move(uint16_t());
            else
                move(uint32_t());
        }
        else if (strip)
            for (uint32_t k = 0; k + 2 < n; ++k)
            {
                // Every second triangle of a strip runs the other way round, so its first two
                // corners are swapped. The strip 0 1 2 3 gives 0 1 2 and then 2 1 3. Triangles
                // that repeat a corner only join strip parts and have no area, so they are
                // skipped.
                const uint32_t a = at(k), b = at(k + 1), c = at(k + 2);
                if (a == b || b == c || a == c)
                    continue;
                for (uint32_t index : {k & 1 ? b : a, k & 1 ? a : b, c})
                    triangles.push_back(index);
            }
        else
            for (uint32_t q = 0; q + 4 <= n; q += 4)
                for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u})
                    triangles.push_back(at(q + k));
    }
}

void Mesh::SwapIndexEndianness()
{
    // Reverses the bytes of each index in place, so 34 12 becomes 12 34 and a second call restores
    // the first state. Bytes after the last whole index stay as they are.
    UnshareMeshData();
    dynamic_array<uint8_t>& indices = m_SharedMeshData->m_IndexBuffer;
    const uint32_t size = m_SharedMeshData->GetIndexSize();
    for (size_t i = 0; i + size <= indices.size(); i += size)
        std::reverse(indices.data() + i, indices.data() + i + size);
}

// ---- bounds ----

void Mesh::RecalculateBounds()
{
    // The whole mesh's box covers each base position and each blend-shape position, base plus
    // delta: a vertex at x = 1 with a delta of 2 stretches it to 3. Sub-mesh boxes use base
    // positions only. The body is unshared because the sub-mesh boxes are stored in it.
    UnshareMeshData();
    MinMaxAABB box;
    bool hasNaN = false;
    const uint32_t count = GetVertexCount();
    const StrideIterator positions = GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    if (count > 0 && positions)
    {
        for (uint32_t v = 0; v < count; ++v)
        {
            const float* p = positions.As<float>(v);
            box.Encapsulate(Vector3f(p[0], p[1], p[2]));
            // NaN is the only value that differs from itself, so this finds it without a library
            // call.
            hasNaN |= p[0] != p[0] || p[1] != p[1] || p[2] != p[2];
        }
        // Deltas for vertices the mesh does not have are skipped, which keeps the position read in
        // range.
        for (const BlendShapeVertex& shape : m_Shapes.vertices)
            if (shape.index < count)
            {
                const float* p = positions.As<float>(shape.index);
                box.Encapsulate(Vector3f(p[0], p[1], p[2]) + shape.vertex);
            }
    }
    m_LocalAABB = PositionBoundsOf(box, count != 0 && positions, hasNaN);
    for (uint32_t i = 0; i < GetSubMeshCount(); ++i)
        RecalculateSubMeshBounds(i);
    NotifyBoundsChanged();
}

// For callers that have already gone through the positions and bring the box with them. The
// sub-mesh boxes are not updated, but users and listeners hear of the new bounds as they do after
// RecalculateBounds.
void Mesh::SetBoundsOfPositions(const MinMaxAABB& box, bool hasNaN)
{
    UnshareMeshData();
    m_LocalAABB = PositionBoundsOf(box, GetVertexCount() != 0 && GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3), hasNaN);
    NotifyBoundsChanged();
}

// Expects one byte per vertex, where any non-zero value marks it. The result is an empty box if
// nothing is marked or the positions are not three floats.
AABB Mesh::BoundsOfMarkedVertices(const uint8_t* flags, uint32_t count) const
{
    const StrideIterator positions = GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    if (!positions)
        return AABB();
    Assert(count <= GetVertexCount());
    LaneBox box{MinMaxAABB()};
    bool any = false;
    for (uint32_t v = 0; v < count; ++v)
        if (flags[v] != 0)
        {
            box.Encapsulate(LoadThree(positions.As<float>(v)));
            any = true;
        }
    return any ? BoundsOf(box.Box()) : AABB();
}

// Stores the box in the sub-mesh record only: the mesh's own box stays and no one is told, which
// RecalculateBounds does once after all sub-meshes.
void Mesh::RecalculateSubMeshBounds(uint32_t index)
{
    UnshareMeshData();
    SharedMeshSubMesh& subMesh = m_SharedMeshData->subMeshes[index];
    const uint8_t* indices = GetSubMeshIndexPointer(index);
    const StrideIterator positions = GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    const uint32_t indexSize = m_SharedMeshData->GetIndexSize();
    const uint64_t available = indices != nullptr ? (m_SharedMeshData->m_IndexBuffer.size() - subMesh.firstByte) / indexSize : 0;
    const uint32_t indexCount = static_cast<uint32_t>(std::min<uint64_t>(subMesh.indexCount, available));
    MinMaxAABB box;
    bool any = false;
    const uint64_t vertexCount = GetVertexCount();
    const uint32_t baseVertex = subMesh.baseVertex;
    // One loop per index size, so the loop does not choose the size per index.
    auto encapsulate = [&](auto size) {
        for (uint32_t i = 0; i < indexCount; ++i)
        {
            // Added in 64 bits so that a large index cannot wrap round to a valid vertex:
            // 0xFFFFFFFF with a base of 1 gives 0x100000000, which the range test rejects, where
            // 32 bits would give vertex 0.
            const uint64_t vertex = uint64_t(ReadIndex(indices, i, size)) + baseVertex;
            if (vertex >= vertexCount)
                continue;
            const float* p = positions.As<float>(static_cast<uint32_t>(vertex));
            box.Encapsulate(Vector3f(p[0], p[1], p[2]));
            any = true;
        }
    };
    // A vertex counts once however many indices name it. Where the indices are many
    // beside the vertices, the named vertices are marked first and each is taken once, in
    // vertex order, instead of reading a position for every index.
    // A byte per vertex: marking is a plain store, where bits of one word would chain
    // every index on the one before.
    auto encapsulateMarked = [&](auto size) {
        dynamic_array<uint8_t> marked(kMemTempAlloc);
        marked.resize_zeroed(size_t(vertexCount));
        uint8_t* flags = marked.data();
        for (uint32_t i = 0; i < indexCount; ++i)
        {
            const uint64_t vertex = uint64_t(ReadIndex(indices, i, size)) + baseVertex;
            if (vertex < vertexCount)
                flags[vertex] = 1;
        }
        return BoundsOfMarkedVertices(flags, uint32_t(vertexCount));
    };
    // Both ways give the bounds of the same vertices; the choice depends on the two counts and is
    // a matter of cost. Without readable positions neither loop runs and the box ends up empty.
    if (positions && SubMeshBoundsMarkVertices(indexCount, uint32_t(vertexCount)))
    {
        subMesh.localAABB = indexSize == 2 ? encapsulateMarked(std::integral_constant<uint32_t, 2>())
                                           : encapsulateMarked(std::integral_constant<uint32_t, 4>());
        return;
    }
    if (positions && indexSize == 2)
        encapsulate(std::integral_constant<uint32_t, 2>());
    else if (positions)
        encapsulate(std::integral_constant<uint32_t, 4>());
    subMesh.localAABB = any ? BoundsOf(box) : AABB();
}

void Mesh::RecalculateSubMeshVertexRange(uint32_t index)
{
    // Stores the lowest index and the length of the span up to the highest. Indices 5, 9 and 7
    // give firstVertex 5 and vertexCount 5, as vertices inside the span count whether or not they
    // are named.
    UnshareMeshData();
    SharedMeshSubMesh& subMesh = m_SharedMeshData->subMeshes[index];
    const uint8_t* indices = GetSubMeshIndexPointer(index);
    if (subMesh.indexCount == 0 || indices == nullptr)
    {
        subMesh.baseVertex = 0;
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        return;
    }
    const uint32_t indexSize = m_SharedMeshData->GetIndexSize();
    const uint64_t available = (m_SharedMeshData->m_IndexBuffer.size() - subMesh.firstByte) / indexSize;
    const uint32_t indexCount = static_cast<uint32_t>(std::min<uint64_t>(subMesh.indexCount, available));
    uint32_t lowest = UINT32_MAX, highest = 0;
    for (uint32_t i = 0; i < indexCount; ++i)
    {
        const uint32_t value = ReadIndex(indices, i, indexSize);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
    }
    // The limited count can still be zero, as when a single byte is left for a 16-bit index.
    // Without this test the starting value of lowest would be stored.
    subMesh.firstVertex = indexCount != 0 ? lowest : 0;
    subMesh.vertexCount = indexCount != 0 ? highest - lowest + 1 : 0;
}

// ---- skin ----

void Mesh::SetBoneWeightsCore(const BoneWeights4* weights, uint32_t count)
{
    // Old caches go first, since they describe the previous weights. The skin channels are added
    // if they are missing, and existing ones are overwritten where they are.
    UnshareMeshData();
    ClearSkinCaches();
    const uint32_t skin = (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    const uint32_t current = GetAvailableChannels();
    if (count == 0)
    {
        RemoveChannels(skin);
        return;
    }
    ResizeVertices(GetVertexCount(), current | skin, 0, DefaultChannelsLayout, GetMeshStreamsLayout(current | skin));
    VertexData& data = m_SharedMeshData->m_VertexData;
    const StrideIterator it = data.GetChannelIterator(kShaderChannelBlendWeights);
    const StreamInfo& stream = data.GetStream(data.GetChannel(kShaderChannelBlendWeights).stream);
    // The records are copied as one block, which is right only if the skin stream holds these
    // records and nothing else. The copy stops at the vertex count, so 10 weights on 8 vertices
    // write 8.
    if (it && stream.stride == sizeof(BoneWeights4))
        std::memcpy(data.GetData() + stream.offset, weights, static_cast<size_t>(std::min(count, GetVertexCount())) * sizeof(BoneWeights4));
    m_SharedMeshData->m_Bones4.clear_dealloc();
    SetChannelsDirty(skin, false);
}

// Returns a copy that stays valid when the mesh changes. It is empty for a mesh that is not
// skinned or has no four-bone records.
dynamic_array<BoneWeights4> Mesh::GetBoneWeights()
{
    dynamic_array<BoneWeights4> result;
    if (!IsSkinned())
        return result;
    const BoneWeights4* records = static_cast<const BoneWeights4*>(m_SharedMeshData->GetBoneInfluences(4));
    if (records != nullptr)
        result.assign(records, records + GetVertexCount());
    return result;
}

int32_t Mesh::GetMaxBoneIndex()
{
    if (m_MaxBoneIndex != -1)
        return m_MaxBoneIndex;
    // Stored before the search: -2 marks a mesh with a negative bone index, and the early return
    // in the loop leaves it in place, so the search is not repeated. Bones count here even if
    // their weight is zero. A mesh without records gives 0.
    m_MaxBoneIndex = -2;
    const BoneWeights4* records = static_cast<const BoneWeights4*>(m_SharedMeshData->GetBoneInfluences(4));
    int32_t highest = 0;
    for (uint32_t v = 0; records != nullptr && v < GetVertexCount(); ++v)
        for (int32_t bone : records[v].boneIndex)
        {
            if (bone < 0)
                return m_MaxBoneIndex;
            highest = std::max(highest, bone);
        }
    m_MaxBoneIndex = highest;
    return m_MaxBoneIndex;
}

const dynamic_array<MinMaxAABB>& Mesh::GetBoneBounds()
{
    const dynamic_array<Matrix4x4f>& bindPoses = m_SharedMeshData->m_BindPose;
    // The size tells whether the cache is filled, so clearing the array is enough to have it built
    // again. A mesh without bind poses matches at once and returns the empty array.
    if (m_BoneBounds.size() == bindPoses.size())
        return m_BoneBounds;
    const int32_t maxBone = GetMaxBoneIndex();
    // The loop below uses bone indices on the bind poses and bounds unchecked, so each must be
    // known to be in range first. With 3 bind poses the highest index allowed is 2.
    if (maxBone == -2 || maxBone >= static_cast<int32_t>(bindPoses.size()))
    {
        ErrorStringObject("Bone index is not within the number of bones.", GetInstanceID());
        m_BoneBounds.clear_dealloc();
        return m_BoneBounds;
    }
    // A bone that moves no vertex keeps this initial box, so callers must expect boxes that
    // nothing was added to.
    m_BoneBounds.resize_initialized(bindPoses.size(), MinMaxAABB());
    const BoneWeights4* records = static_cast<const BoneWeights4*>(m_SharedMeshData->GetBoneInfluences(4));
    const StrideIterator positions = GetChannel(kShaderChannelVertex, kVertexFormatFloat, 3);
    if (records == nullptr || !positions)
        return m_BoneBounds;
    const uint32_t count = GetVertexCount();
    // Each vertex spans its base position and every blend-shape delta applied to it.
    dynamic_array<MinMaxAABB> spans(count, MinMaxAABB());
    for (uint32_t v = 0; v < count; ++v)
    {
        const float* p = positions.As<float>(v);
        spans[v].Encapsulate(Vector3f(p[0], p[1], p[2]));
    }
    for (const BlendShapeVertex& shape : m_Shapes.vertices)
        if (shape.index < count)
        {
            const float* p = positions.As<float>(shape.index);
            spans[shape.index].Encapsulate(Vector3f(p[0], p[1], p[2]) + shape.vertex);
        }
    for (uint32_t v = 0; v < count; ++v)
        for (int k = 0; k < 4; ++k)
        {
            // Written as a negated test so that a NaN weight is skipped along with zero and
            // negative ones.
            if (!(records[v].weight[k] > 0.0f))
                continue;
            const Matrix4x4f& pose = bindPoses[records[v].boneIndex[k]];
            m_BoneBounds[records[v].boneIndex[k]].Encapsulate(pose.MultiplyPoint3(spans[v].m_Min));
            m_BoneBounds[records[v].boneIndex[k]].Encapsulate(pose.MultiplyPoint3(spans[v].m_Max));
        }
    return m_BoneBounds;
}

float Mesh::GetMeshMetric(int uvSetIndex) const
{
    // Only two UV sets have a metric; any other index is logged and answered with 1.
    if (uvSetIndex == 0 || uvSetIndex == 1)
        return m_MeshMetrics[uvSetIndex];
    ErrorString(FormatString("Invalid uvSetIndex %d for GetMeshMetric on %s", uvSetIndex, GetName()).c_str());
    return 1.0f;
}

void RegisterMeshClass()
{
    // Places Mesh under NamedObject in the type tree and supplies its size and the function that
    // makes instances.
    RegisterObjectClass({&Mesh::s_Type, NamedObject::GetTypeStatic(), "Mesh", "", "Core", 43, sizeof(Mesh), &ProduceObjectOfType<Mesh>});
}
