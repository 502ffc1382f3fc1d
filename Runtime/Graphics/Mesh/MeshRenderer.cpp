#include "Runtime/Graphics/Mesh/MeshRenderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include <new>

#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Serialization/FieldTransfer.h"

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

void InitializeMeshRendererClass()
{
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(MeshRenderer::GetTypeStatic(), GetDidModifyMeshBoundsMessage(), &HandleMeshModified, Mesh::GetTypeStatic());
    table.RegisterHandler(MeshRenderer::GetTypeStatic(), GetDidModifyMeshMessage(), &HandleMeshModified, Mesh::GetTypeStatic());
    table.RegisterHandler(MeshRenderer::GetTypeStatic(), GetDidModifyMeshDeleteMessage(), &HandleMeshDeleted, Mesh::GetTypeStatic());
}

AABB UnionOfSubMeshes(const Mesh& mesh, uint32_t first, uint32_t count)
{
    Vector3f low(0, 0, 0);
    Vector3f high(0, 0, 0);
    bool any = false;
    const uint32_t end = std::min(first + count, mesh.GetSubMeshCount());
    for (uint32_t i = first; i < end; ++i)
    {
        const AABB& box = mesh.GetSubMesh(i).localAABB;
        const Vector3f boxLow = box.m_Center - box.m_Extent;
        const Vector3f boxHigh = box.m_Center + box.m_Extent;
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
    UpdateLocalBounds();
}

MeshRenderer::~MeshRenderer() = default;

template<typename Fields>
void MeshRenderer::TransferFields(Fields& fields)
{
    fields.Reference("m_AdditionalVertexStreams", m_AdditionalVertexStreams, kNotEditableFlags);
}

NUVRO_DEFINE_FIELD_TRANSFERS(MeshRenderer)

void MeshRenderer::CleanupBeforeDestroy()
{
    m_MeshNode.RemoveFromList();
    m_AdditionalStreamsNode.RemoveFromList();
    m_CachedMesh = nullptr;
    m_CachedAdditionalVertexStreams = nullptr;
    Renderer::CleanupBeforeDestroy();
}

void MeshRenderer::OnLoaded(int loadMode)
{
    Renderer::OnLoaded(loadMode);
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
    Mesh* previous = m_CachedMesh;
    // A renderer whose mesh is replaced no longer draws a part of the old static batch.
    if (Recache(m_FilterMesh, m_CachedMesh, m_MeshNode) && previous != nullptr)
        ClearStaticBatchInfo();
    Recache(m_AdditionalVertexStreams, m_CachedAdditionalVertexStreams, m_AdditionalStreamsNode);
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
    return static_cast<int>(queue.nodes.size() - 1);
}

int32_t MeshRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (m_CachedMesh == nullptr || context.scratch == nullptr)
        return -1;
    if (context.mainThread && (m_CachedMesh->HasFlag(Mesh::kVerticesDirty) || m_CachedMesh->HasFlag(Mesh::kIndicesDirty)))
        m_CachedMesh->CreateMeshBuffers();
    // Reserved before anything is filled: a node that is not counted must hold nothing.
    MeshRenderNodeData* data = static_cast<MeshRenderNodeData*>(context.scratch->Reserve(sizeof(MeshRenderNodeData)));
    if (data == nullptr)
        return -1;
    new (data) MeshRenderNodeData();
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    if (context.mainThread)
        FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
    // The per-slot records the device's batching compares, from the same materials.
    if (node.materialEntries != nullptr && node.materialCount > 0)
    {
        const int32_t count = node.materialCount;
        auto* slots = static_cast<SharedMaterialData**>(context.scratch->Reserve(uint32_t(sizeof(SharedMaterialData*) * size_t(count))));
        if (slots != nullptr)
        {
            for (int32_t i = 0; i < count; ++i)
                slots[i] = node.materialEntries[i].data;
            FillRenderNodeMaterials(slots, count, *context.scratch, node);
        }
    }
    if ((m_RendererData.flags & kRendererProbeBits) != 0)
    {
        int32_t cachedTetrahedron = -1;
        FillRenderNodeProbes(0, &cachedTetrahedron, -1, context.lightProbes, node);
    }
    else
        ClearRenderNodeProbes(node);
    node.instanceID = GetInstanceID();
    node.staticBatchId = static_cast<uint32_t>(GetStaticBatchMeshID());
    AttachMeshToRenderNode(*m_CachedMesh, *data, node);
    node.additionalStreams = m_CachedAdditionalVertexStreams != nullptr && !IsStaticBatched() ? &m_CachedAdditionalVertexStreams->GetSharedMeshData() : nullptr;
    return static_cast<int32_t>(context.nodeIndex);
}

void RegisterMeshRendererClass()
{
    RegisterObjectClass({&MeshRenderer::s_Type, Renderer::GetTypeStatic(), "MeshRenderer", "", "Core", 23, sizeof(MeshRenderer),
                         &ProduceObjectOfType<MeshRenderer>, &InitializeMeshRendererClass});
}
