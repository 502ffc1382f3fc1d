/*
 * Makes renderers that draw one sub-mesh for one frame and turns them into render nodes. Create
 * takes pool memory, initialises the renderer and passes it to a camera's list or the scene's,
 * which then owns it. AddAsRenderNode later looks the mesh up again by ID, lets the base class
 * fill the node and adds probes and mesh data. The node takes its own references to that data, and
 * its cleanup callback gives them back.
 */
#include "Runtime/Graphics/RenderScene/MeshIntermediate/MeshIntermediateRenderer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/IntermediateRendererPools.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Memory/PageAllocator.h"

namespace
{
static_assert(sizeof(MeshIntermediateRenderer) <= kDefaultIntermediateRendererSize, "the pool's elements hold one renderer");

// What a mesh draw node holds on to until the queue is cleaned up.
struct MeshRenderingData
{
    SharedMeshData* sharedData;
    MeshBuffers* buffers;
};

// Gives back what AddAsRenderNode acquired. The block itself is scratch memory and is not freed
// here; clearing the pointer makes a second call do nothing.
void ReleaseMeshRenderingData(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    const MeshRenderingData* data = static_cast<const MeshRenderingData*>(node.rendererData);
    if (data == nullptr)
        return;
    if (data->sharedData != nullptr)
        Mesh::ReleaseSharedMeshData(data->sharedData);
    if (data->buffers != nullptr)
        data->buffers->Release();
    node.rendererData = nullptr;
}
} // namespace

// Being noexcept, a null result makes the new-expression skip the constructor and yield null,
// which Create checks.
void* MeshIntermediateRenderer::operator new(size_t size) noexcept
{
    return AllocateIntermediateRenderer(kMeshIntermediateRenderer, size);
}

// The virtual destructor leads a delete through a base pointer here, so lists can free these
// renderers without knowing about the pool.
void MeshIntermediateRenderer::operator delete(void* memory)
{
    FreeIntermediateRenderer(kMeshIntermediateRenderer, memory);
}

Mesh* MeshIntermediateRenderer::GetMesh() const
{
    if (m_MeshID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(m_MeshID);
    // The type is checked before the cast, so an ID that names another kind of object counts as no
    // mesh.
    return object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
}

void MeshIntermediateRenderer::Initialize(const Matrix4x4f& worldMatrix, Mesh* mesh, int32_t materialID, uint32_t layer, uint32_t shadowCastingMode,
                                          bool receiveShadows, int32_t subMeshIndex)
{
    m_MeshID = mesh != nullptr ? mesh->GetInstanceID() : 0;
    const int32_t subMeshCount = mesh != nullptr ? static_cast<int32_t>(mesh->GetSubMeshCount()) : 0;
    // With two sub-meshes, 1 is kept while 2 and -1 become 0. Without a mesh the count is 0, so
    // every index becomes 0.
    if (subMeshIndex < 0 || subMeshIndex >= subMeshCount)
        subMeshIndex = 0;
    m_RendererData.staticBatchFirstSubMesh = static_cast<uint16_t>(subMeshIndex);
    // These are the bounds of the whole mesh, whichever sub-mesh is drawn.
    const AABB bounds = mesh != nullptr ? mesh->GetLocalAABB() : AABB();
    IntermediateRenderer::Initialize(worldMatrix, bounds, materialID, layer, shadowCastingMode, receiveShadows);
}

MeshIntermediateRenderer* MeshIntermediateRenderer::Create(const Matrix4x4f& worldMatrix, Mesh* mesh, int32_t materialID, uint32_t layer,
                                                           uint32_t shadowCastingMode, bool receiveShadows, int32_t subMeshIndex, uint64_t userValue,
                                                           int32_t cameraID)
{
    MeshIntermediateRenderer* renderer = new MeshIntermediateRenderer();
    if (renderer == nullptr)
        return nullptr;
    renderer->Initialize(worldMatrix, mesh, materialID, layer, shadowCastingMode, receiveShadows, subMeshIndex);
    IntermediateRendererList& list =
        cameraID != 0 ? GetCameraIntermediateRenderers().GetOrCreate(cameraID) : GetEngineRendererScene().GetIntermediateRenderers();
    // On refusal the renderer has already been deleted, so its pointer must not be returned.
    return AddIntermediateRenderer(list, renderer, userValue) ? renderer : nullptr;
}

int32_t MeshIntermediateRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    Mesh* mesh = GetMesh();
    // Leaves before the node is touched, so the caller must not use the slot when it gets -1.
    if (mesh == nullptr)
        return -1;
    // Must come before the buffers are acquired below, so that the node holds ones made from the
    // current vertices and indices.
    if (mesh->HasFlag(Mesh::kVerticesDirty) || mesh->HasFlag(Mesh::kIndicesDirty))
        mesh->CreateMeshBuffers();
    const int32_t index = IntermediateRenderer::AddAsRenderNode(nodes, context);
    RenderNode& node = nodes[index];
    // The base fill leaves the probe bits clear, so they are copied back from the renderer before
    // the probes are filled.
    if ((m_RendererData.flags & kRendererProbeBits) != 0)
    {
        node.data.flags = (node.data.flags & ~kRendererProbeBits) | (m_RendererData.flags & kRendererProbeBits);
        const int32_t volume = GetLightProbeProxyVolumeIndexOnGameObject(m_LightProbeVolumeOverride);
        // Starts at -1 on each call: no tetrahedron from an earlier fill is there to begin the
        // search from.
        int32_t cachedTetrahedron = -1;
        // The node stores the volume in 16 bits. An index of 40000 would wrap to -25536 in a plain
        // cast, so anything outside -1 to 32767 is passed as -1, no volume.
        FillRenderNodeProbes(0, &cachedTetrahedron, volume >= -1 && volume <= INT16_MAX ? int16_t(volume) : int16_t(-1), context.lightProbes, context.ExtrasScratch(), node);
    }
    node.meshKey = mesh->GetMeshID();
    MeshRenderingData* data = static_cast<MeshRenderingData*>(context.scratch->Reserve(sizeof(MeshRenderingData)));
    // References, data pointer and callback are set together, so a node that got no block has
    // nothing to release.
    if (data != nullptr)
    {
        data->sharedData = mesh->AcquireSharedMeshData();
        data->buffers = mesh->AcquireMeshBuffers();
        node.rendererData = data;
        node.mesh = data->sharedData;
        node.cleanupCallback = &ReleaseMeshRenderingData;
    }
    node.reserved0 = 3;
    return index;
}
