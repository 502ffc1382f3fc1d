/*
 * Keeps a renderer's cached mesh pointers, local bounds and scene bounds current, and turns the
 * renderer into render nodes for drawing. SetMesh, SetAdditionalVertexStreams and OnLoaded all end
 * in UpdateCachedMesh, which links the renderer into the mesh's users list so that mesh messages
 * come back to OnMeshModified and OnMeshDeleted. Transform changes run through the begin, update
 * and end functions registered for kRendererMesh, which hand one job data block along. The
 * camera's single fill and the two bulk fills meet in FillMeshRenderNode; a job builds no buffers
 * or materials and passes unprepared renderers back to the main thread.
 */
#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <algorithm>
#include <atomic>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include <new>

#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord MeshRenderer::s_Type;

namespace
{
constexpr uint32_t kNotEditableFlags = 0x1;

// One cached pointer: when the reference resolves to another mesh, the node moves to that
// mesh's users list. Answers whether the pointer changed.
bool Recache(const PPtr<Mesh>& reference, Mesh*& cached, MeshUserNode& node)
{
    Mesh* resolved = reference.Get();
    if (resolved == cached)
        return false;
    // The pointer is replaced before the relinking, and the node leaves its old list before it
    // joins the new one, since one node links into one list at a time. A reference that resolves
    // to nothing leaves the node unlinked and the pointer null.
    cached = resolved;
    node.RemoveFromList();
    if (resolved != nullptr)
        resolved->AddUser(node);
    return true;
}

void HandleMeshModified(Object* receiver, int32_t, const void*)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshModified();
}

void HandleMeshDeleted(Object* receiver, int32_t, const void* data)
{
    static_cast<MeshRenderer*>(receiver)->OnMeshDeleted(static_cast<const Mesh*>(data));
}

// Goes up in RegisterProbeAnchor and down in UnregisterProbeAnchor, or in the destructor for a
// renderer still in the scene. A count that is too low would leave too few deferred slots in a
// transform update.
int32_t s_RegisteredMeshRendererCount = 0;

// The job data of a transform update: the shared leading fields, then room for the
// statically batched renderers whose batch root lies in another storage than the moved
// transform. Those are updated in the end step, on the main thread, because another job
// may be writing the root's storage.
struct MeshRendererJobData
{
    // Has to stay the first member: the update and end functions receive a pointer to this header
    // and cast it back to the whole block.
    RendererJobData header;
    std::atomic<uint32_t> deferredCount;
    uint32_t capacity;
    MeshRenderer** deferred;
};

RendererJobData* BeginMeshRendererJobWithRoom(RendererScene* context, uint32_t room, MemLabelId label)
{
    // One allocation holds the struct and, right behind it, `room` pointers. The struct contains a
    // pointer itself, so its size is a multiple of pointer alignment and the array at data + 1 is
    // aligned too.
    void* block = AllocateLabeled(sizeof(MeshRendererJobData) + sizeof(MeshRenderer*) * room, label, alignof(MeshRendererJobData), __FILE__, __LINE__);
    MeshRendererJobData* data = new (block) MeshRendererJobData();
    InitRendererJobData(data->header, context);
    data->deferredCount.store(0, std::memory_order_relaxed);
    data->capacity = room;
    data->deferred = reinterpret_cast<MeshRenderer**>(data + 1);
    return &data->header;
}

RendererJobData* BeginMeshRendererJob(RendererScene* context, MemLabelId label)
{
    // A renderer is deferred at most once per moved transform, so the registered count is the room
    // for a full update. The max keeps a negative count from turning into a huge unsigned size.
    return BeginMeshRendererJobWithRoom(context, static_cast<uint32_t>(std::max(s_RegisteredMeshRendererCount, 0)), label);
}

RendererJobData* BeginMeshRendererJobSingle(RendererScene* context, Renderer&, MemLabelId label)
{
    return BeginMeshRendererJobWithRoom(context, 1, label);
}

// The matrix of the drawing transform (identity for none) into the renderer's transform
// info and its scene bounds entry.
void UpdateMeshRendererTransformInfo(MeshRenderer& renderer, const Transform* drawing, const RendererJobData& jobData)
{
    Matrix4x4f world = Matrix4x4f::identity;
    int32_t transformType = 0;
    // Takes the unsynced access, which does not wait for transform jobs. It is therefore up to the
    // caller that nobody writes this storage now: UpdateMeshRenderers defers batch roots in other
    // storages, and EndMeshRendererJob syncs before it calls here. Without a drawing transform the
    // world matrix stays identity and the type 0.
    const TransformAccess access = drawing != nullptr ? drawing->GetTransformAccessUnsynced() : TransformAccess{nullptr, 0};
    if (access.hierarchy != nullptr)
    {
        world = TransformPose::CalculateLocalToWorld(*access.hierarchy, static_cast<int32_t>(access.index));
        transformType = TransformHierarchy::GetAccumulatedTransformType(*access.hierarchy, static_cast<int32_t>(access.index));
    }
    renderer.StoreTransformInfo(world, transformType, jobData.frameIndex, jobData.bounds);
}

void UpdateMeshRenderers(RendererJobData* jobData, uint32_t, const TransformAccess* accesses, const uint64_t*, uint32_t count)
{
    MeshRendererJobData& data = *reinterpret_cast<MeshRendererJobData*>(jobData);
    for (uint32_t i = 0; i < count; ++i)
    {
        const Transform* moved = accesses[i].hierarchy->transforms[accesses[i].index];
        const GameObject* gameObject = moved != nullptr ? moved->GetGameObject() : nullptr;
        MeshRenderer* renderer = gameObject != nullptr ? gameObject->QueryComponent<MeshRenderer>() : nullptr;
        if (renderer == nullptr)
            continue;
        const Transform* drawing = renderer->GetRendererTransform();
        // A batched renderer draws with its root's matrix, not with that of the transform that
        // moved. If the root shares the moved transform's hierarchy it can be read here; a null
        // root needs no read at all and gives identity at once.
        if (renderer->IsStaticBatched() && drawing != nullptr && drawing->GetHierarchyUnsynced() != accesses[i].hierarchy)
        {
            // The atomic add gives each parallel job a slot of its own. The counter may run past
            // the capacity, in which case the renderer is not stored, and EndMeshRendererJob
            // clamps the count before it walks the list.
            const uint32_t slot = data.deferredCount.fetch_add(1, std::memory_order_relaxed);
            AssertMsg(slot < data.capacity, "More deferred mesh renderers than registered ones");
            if (slot < data.capacity)
                data.deferred[slot] = renderer;
            continue;
        }
        UpdateMeshRendererTransformInfo(*renderer, drawing, *jobData);
    }
}

void EndMeshRendererJob(RendererJobData* jobData, MemLabelId label)
{
    MeshRendererJobData* data = reinterpret_cast<MeshRendererJobData*>(jobData);
    const uint32_t deferred = std::min(data->deferredCount.load(std::memory_order_relaxed), data->capacity);
    for (uint32_t i = 0; i < deferred; ++i)
    {
        MeshRenderer& renderer = *data->deferred[i];
        Transform* drawing = renderer.GetRendererTransform();
        if (drawing != nullptr)
            drawing->GetTransformAccess(); // waits for the jobs of the root's storage
        UpdateMeshRendererTransformInfo(renderer, drawing, *jobData);
    }
    // The block was built with placement new, so it is destroyed by hand and then freed with the
    // label it was allocated under. jobData points into it and is dangling afterwards.
    data->~MeshRendererJobData();
    FreeLabeled(data, label);
}

bool HasPendingMeshChanges(const Mesh* mesh)
{
    // Null answers false, so callers can pass the optional extra streams without a check of their
    // own.
    return mesh != nullptr && (mesh->HasFlag(Mesh::kVerticesDirty) || mesh->HasFlag(Mesh::kIndicesDirty));
}

void InitializeMeshRendererClass()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    // Changed bounds and changed mesh data share one handler because both come down to reading the
    // local bounds again. Changed buffers need nothing here: they are found by the mesh's dirty
    // flags when a node is filled.
    table.RegisterHandler(MeshRenderer::GetTypeStatic(), GetDidModifyMeshBoundsMessage(), &HandleMeshModified, Mesh::GetTypeStatic());
    table.RegisterHandler(MeshRenderer::GetTypeStatic(), GetDidModifyMeshMessage(), &HandleMeshModified, Mesh::GetTypeStatic());
    table.RegisterHandler(MeshRenderer::GetTypeStatic(), GetDidModifyMeshDeleteMessage(), &HandleMeshDeleted, Mesh::GetTypeStatic());
    RegisterRenderNodeCallbacks(kRendererMesh, &MeshRenderer::FillRenderNodesOnMainThread, &MeshRenderer::FillRenderNodesInJob, nullptr, nullptr);
    GetRendererTypeDispatch().RegisterType(kRendererMesh, 0, &UpdateMeshRenderers, &BeginMeshRendererJob, &BeginMeshRendererJobSingle,
                                           &EndMeshRendererJob);
}

void CleanupMeshRendererClass()
{
    GetRendererTypeDispatch().UnregisterType(kRendererMesh);
    RegisterRenderNodeCallbacks(kRendererMesh, nullptr, nullptr, nullptr, nullptr);
}

AABB UnionOfSubMeshes(const Mesh& mesh, uint32_t first, uint32_t count)
{
    Vector3f low(0, 0, 0);
    Vector3f high(0, 0, 0);
    bool any = false;
    // A range reaching past the last sub-mesh is cut off there; an empty range falls through the
    // loop and gives a zero box at the origin.
    const uint32_t end = std::min(first + count, mesh.GetSubMeshCount());
    for (uint32_t i = first; i < end; ++i)
    {
        const AABB& box = mesh.GetSubMesh(i).localAABB;
        const Vector3f boxLow = box.m_Center - box.m_Extent;
        const Vector3f boxHigh = box.m_Center + box.m_Extent;
        // The first box is taken as it is rather than merged with the zero start values, which
        // would pull the origin into the union. For x ranges 10..11 and 2..3 the result is low 2
        // and high 11, so centre 6.5 and extent 4.5.
        if (!any)
        {
            low = boxLow;
            high = boxHigh;
            any = true;
            continue;
        }
        low = Vector3f(std::min(low.x, boxLow.x), std::min(low.y, boxLow.y), std::min(low.z, boxLow.z));
        high = Vector3f(std::max(high.x, boxHigh.x), std::max(high.y, boxHigh.y), std::max(high.z, boxHigh.z));
    }
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}
} // namespace

MeshRenderer::MeshRenderer(MemLabelId label, int creationMode)
    : Renderer(kRendererMesh, label, creationMode), m_MeshNode(this), m_AdditionalStreamsNode(this)
{
    // No mesh is cached yet, so this sets the empty box and marks the transform dirty.
    UpdateLocalBounds();
}

MeshRenderer::~MeshRenderer()
{
    // The base destructor takes a renderer still in the scene out without the virtual
    // unregistration, so the count is kept here.
    if (IsInScene())
        --s_RegisteredMeshRendererCount;
}

template<typename Fields>
void MeshRenderer::TransferFields(Fields& fields)
{
    // Only the extra streams are stored with the renderer. The main mesh is handed over through
    // SetMesh, so a freshly read renderer has none until that happens.
    fields.Reference("m_AdditionalVertexStreams", m_AdditionalVertexStreams, kNotEditableFlags);
}

NUVRO_DEFINE_FIELD_TRANSFERS(MeshRenderer)

void MeshRenderer::CleanupBeforeDestroy()
{
    // Both nodes leave their lists before the base clean-up, so that no mesh keeps a link to a
    // renderer being destroyed.
    m_MeshNode.RemoveFromList();
    m_AdditionalStreamsNode.RemoveFromList();
    m_CachedMesh = nullptr;
    m_CachedAdditionalVertexStreams = nullptr;
    Renderer::CleanupBeforeDestroy();
}

void MeshRenderer::OnLoaded(int loadMode)
{
    Renderer::OnLoaded(loadMode);
    // Reading fills just the reference; this resolves it to the cached pointer that drawing uses,
    // and relinks the users node.
    UpdateCachedMesh();
}

void MeshRenderer::SetMesh(int32_t meshInstanceID)
{
    m_FilterMesh.SetInstanceID(meshInstanceID);
    UpdateCachedMesh();
}

void MeshRenderer::SetAdditionalVertexStreams(const Mesh* mesh)
{
    m_AdditionalVertexStreams = PPtr<Mesh>(mesh);
    UpdateCachedMesh();
}

void MeshRenderer::UpdateCachedMesh()
{
    // Remembered before Recache overwrites it. With no previous mesh the batch range survives, so
    // a range that was set before the first mesh arrived is still in force afterwards.
    Mesh* previous = m_CachedMesh;
    // A renderer whose mesh is replaced no longer draws a part of the old static batch.
    if (Recache(m_FilterMesh, m_CachedMesh, m_MeshNode) && previous != nullptr)
        ClearStaticBatchInfo();
    Recache(m_AdditionalVertexStreams, m_CachedAdditionalVertexStreams, m_AdditionalStreamsNode);
    // Comes last because the bounds depend on both the new mesh pointer and the batch range that
    // may just have been cleared.
    UpdateLocalBounds();
}

void MeshRenderer::UpdateLocalBounds()
{
    const uint32_t count = m_RendererData.staticBatchSubMeshCount;
    if (m_CachedMesh == nullptr)
        m_LocalAABB = AABB();
    else if (count == 0)
        m_LocalAABB = m_CachedMesh->GetLocalAABB();
    else
        m_LocalAABB = UnionOfSubMeshes(*m_CachedMesh, m_RendererData.staticBatchFirstSubMesh, count);
    // World bounds are derived from the local box, so they have to be computed again even though
    // the transform itself did not move.
    MarkTransformDirty();
}

void MeshRenderer::OnMeshDeleted(const Mesh* mesh)
{
    // Only the pointer to the mesh going away is dropped: losing the extra streams
    // leaves the main mesh drawn.
    if (mesh == nullptr || mesh == m_CachedMesh)
    {
        m_MeshNode.RemoveFromList();
        m_CachedMesh = nullptr;
    }
    if (mesh == nullptr || mesh == m_CachedAdditionalVertexStreams)
    {
        m_AdditionalStreamsNode.RemoveFromList();
        m_CachedAdditionalVertexStreams = nullptr;
    }
    UpdateLocalBounds();
}

int32_t MeshRenderer::GetStaticBatchMeshID() const
{
    return m_CachedMesh != nullptr && m_RendererData.staticBatchSubMeshCount != 0 ? m_CachedMesh->GetInstanceID() : 0;
}

int MeshRenderer::AddAsRenderNode(RenderNodeQueue& queue)
{
    // Returns before the queue is touched, so a renderer without a mesh leaves no half-filled node
    // behind.
    if (m_CachedMesh == nullptr)
        return -1;
    if (m_CachedMesh->HasFlag(Mesh::kVerticesDirty) || m_CachedMesh->HasFlag(Mesh::kIndicesDirty))
        m_CachedMesh->CreateMeshBuffers();
    RenderNode node;
    node.rendererType = static_cast<int32_t>(GetRendererType());
    node.instanceID = GetInstanceID();
    node.renderingLayerMask = m_RendererData.renderingLayerMask;
    node.staticBatched = IsStaticBatched();
    node.firstSubMesh = m_RendererData.staticBatchFirstSubMesh;
    node.meshKey = m_CachedMesh->GetMeshID();
    node.mesh = &m_CachedMesh->GetSharedMeshData();
    if (m_CachedAdditionalVertexStreams != nullptr && !IsStaticBatched())
        node.additionalStreams = &m_CachedAdditionalVertexStreams->GetSharedMeshData();
    queue.nodes.push_back(node);
    // The index of the node just added: 0 for the first node of an empty queue.
    return static_cast<int>(queue.nodes.size() - 1);
}

int32_t MeshRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    return FillMeshRenderNode(nodes, context, false);
}

int32_t MeshRenderer::GetRegisteredCount()
{
    return s_RegisteredMeshRendererCount;
}

void MeshRenderer::RegisterProbeAnchor()
{
    Renderer::RegisterProbeAnchor();
    ++s_RegisteredMeshRendererCount;
}

void MeshRenderer::UnregisterProbeAnchor()
{
    Renderer::UnregisterProbeAnchor();
    --s_RegisteredMeshRendererCount;
}

// The mesh renderer a scene node stands for, or null where there is nothing to fill:
// no node, a node on its way out, or a renderer without a mesh.
MeshRenderer* MeshRenderer::FillableMeshRenderer(const SceneNode* node)
{
    if (node == nullptr || node->renderer == nullptr || (node->flags & kSceneNodePendingRemoval) != 0)
        return nullptr;
    // The cast is unchecked. It relies on the run holding mesh renderers, which follows from the
    // callbacks being registered under kRendererMesh.
    MeshRenderer* renderer = static_cast<MeshRenderer*>(node->renderer->GetBaseRenderer());
    return renderer != nullptr && renderer->m_CachedMesh != nullptr ? renderer : nullptr;
}

void MeshRenderer::FillRenderNodesOnMainThread(RenderNodeJobContext& context)
{
    const uint32_t end = GetRenderNodeRunEnd(context);
    for (; context.readPosition < end; ++context.readPosition)
    {
        const SceneNode* node = context.GetSceneNode(context.readPosition);
        MeshRenderer* renderer = FillableMeshRenderer(node);
        if (renderer == nullptr)
            continue;
        if (HasPendingMeshChanges(renderer->m_CachedMesh))
            renderer->m_CachedMesh->CreateMeshBuffers();
        // The streams of a batched renderer are not built because FillMeshRenderNode leaves them
        // off its node.
        if (!renderer->IsStaticBatched() && HasPendingMeshChanges(renderer->m_CachedAdditionalVertexStreams))
            renderer->m_CachedAdditionalVertexStreams->CreateMeshBuffers();
        const int32_t filled = renderer->FillMeshRenderNode(context.nodes, MakeRenderNodePrepareContext(context, *node, true), true);
        // The output index moves on just for a filled node, so skipped renderers leave no gaps:
        // three inputs of which the last has no mesh give nodes 0 and 1 and a next index of 2.
        if (filled != -1)
            context.nextNodeIndex = static_cast<uint32_t>(filled) + 1;
    }
}

void MeshRenderer::FillRenderNodesInJob(RenderNodeJobContext& context)
{
    const uint32_t end = GetRenderNodeRunEnd(context);
    // Renderers in a run mostly share their materials: a material found ready is not asked
    // about again for the rest of the run.
    int32_t lastReadyMaterial = 0;
    for (; context.readPosition < end; ++context.readPosition)
    {
        const SceneNode* node = context.GetSceneNode(context.readPosition);
        MeshRenderer* renderer = FillableMeshRenderer(node);
        if (renderer == nullptr)
            continue;
        // Uploads and material builds happen on the main thread only.
        const Mesh* streams = renderer->IsStaticBatched() ? nullptr : renderer->m_CachedAdditionalVertexStreams;
        if (HasPendingMeshChanges(renderer->m_CachedMesh) || HasPendingMeshChanges(streams) || !AreMaterialsReady(*renderer, &lastReadyMaterial))
        {
            // The renderer is noted for the main thread and the output index stays where it is, so
            // the next filled node takes the place this one would have had.
            DeferRenderNodeToMainThread(context);
            continue;
        }
        const int32_t filled = renderer->FillMeshRenderNode(context.nodes, MakeRenderNodePrepareContext(context, *node, false), true);
        if (filled != -1)
            context.nextNodeIndex = static_cast<uint32_t>(filled) + 1;
    }
}

int32_t MeshRenderer::FillMeshRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context, bool bulk)
{
    if (m_CachedMesh == nullptr || context.scratch == nullptr)
        return -1;
    // The bulk callers have already checked the mesh, but the single fill through AddAsRenderNode
    // arrives here without that check. In a job, dirty meshes must have been deferred before this
    // point.
    if (context.mainThread && (m_CachedMesh->HasFlag(Mesh::kVerticesDirty) || m_CachedMesh->HasFlag(Mesh::kIndicesDirty)))
        m_CachedMesh->CreateMeshBuffers();
    // Reserved before anything is filled: a node that is not counted must hold nothing.
    MeshRenderingData* data = static_cast<MeshRenderingData*>(context.scratch->Reserve(sizeof(MeshRenderingData)));
    if (data == nullptr)
        return -1;
    new (data) MeshRenderingData();
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    // A job takes the form that builds no materials, which is why FillRenderNodesInJob asks
    // AreMaterialsReady first.
    if (context.mainThread)
        FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
    FillRenderNodeMaterialsAndProbes(context, node);
    node.instanceID = GetInstanceID();
    node.staticBatchId = static_cast<uint32_t>(GetStaticBatchMeshID());
    AttachMeshToRenderNode(*m_CachedMesh, *data, node);
    node.additionalStreams = m_CachedAdditionalVertexStreams != nullptr && !IsStaticBatched() ? &m_CachedAdditionalVertexStreams->GetSharedMeshData() : nullptr;
    // With a base of 0, a bulk fill gives (0 ^ 1) + 2 = 3 for an ordinary renderer and (0 ^ 1) + 0
    // = 1 for a batched one. A single fill gives 0.
    node.meshNodeFlags = bulk ? (uint32_t(m_NodeFlagsBase) ^ 1u) + (IsStaticBatched() ? 0u : 2u) : 0u;
    return static_cast<int32_t>(context.nodeIndex);
}

void RegisterMeshRendererClass()
{
    // The initialize and cleanup functions are a pair: the render node callbacks and job functions
    // that the first installs for kRendererMesh are removed by the second.
    RegisterObjectClass({&MeshRenderer::s_Type, Renderer::GetTypeStatic(), "MeshRenderer", "", "Core", 23, sizeof(MeshRenderer),
                         &ProduceObjectOfType<MeshRenderer>, &InitializeMeshRendererClass, nullptr, &CleanupMeshRendererClass});
}
