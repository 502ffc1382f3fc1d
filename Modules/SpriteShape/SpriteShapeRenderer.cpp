/*
 * Keeps a shape's geometry, texture records and bounds in step and turns them into render nodes. A
 * producer fills the record from GetWritableGeometry and calls MarkGeometryPending;
 * AddAsRenderNode then goes through EnsureGeometry, which waits for the fence, uploads and saves
 * the bounds, before node data is packed into scratch memory with its own reference.
 * DrawSpriteShapeNode works from that packed data, not from the renderer, and
 * CleanupSpriteShapeNode gives the reference back. Loading and device start-up come in another
 * way: RebuildTextureRecords derives the records from the sprite indices and uploads again. The
 * mask stencil states are shared between shapes.
 */
#include "Modules/SpriteShape/SpriteShapeRenderer.h"

#include <algorithm>
#include <new>

#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/Sprite/SpriteRenderRecord.h"
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord SpriteShapeRenderer::s_Type;

namespace
{
// Float fields of the stored bounds carry this meta flag in the type tree.
constexpr uint32_t kShapeBoundsVectorFlags = 0x200000;
// Used for the PPtr fields and also for the "m_LocalAABB" record as a whole.
constexpr uint32_t kShapeReferenceFlags = 0x800001;

// Null when the ID resolves to no object or to one that is not a Texture, so the static_cast is
// reached only after the type check.
const Texture* TextureOf(int32_t instanceID)
{
    const Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && object->IsDerivedFrom(Texture::GetTypeStatic()) ? static_cast<const Texture*>(object) : nullptr;
}

// A null texture still gives a record: texture ID 0 and texel sizes 0, with the sprite index kept.
// That holds the one-record-per-index match which AddAsRenderNode relies on.
SpriteShapeTextureRecord RecordOfTexture(const Texture* texture, int32_t spriteIndex)
{
    SpriteShapeTextureRecord record;
    record.spriteIndex = spriteIndex;
    if (texture == nullptr)
        return record;
    record.textureID = texture->GetTextureID().m_ID;
    texture->GetTexelSize(record.texelWidth, record.texelHeight);
    return record;
}

void UploadShapeGeometry(SpriteShapeGeometry& geometry)
{
    // Without a device the CPU mesh simply stays as it is; OnGraphicsInitialized reloads the live
    // shapes and so comes back here once there is one.
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    geometry.buffers->ReleaseAll(device);
    UploadSpriteMeshBuffers(device, *geometry.buffers, *geometry.mesh);
}

// A mirrored shape is drawn as it is, never as a flipped winding.
void UpdateSpriteShapeRenderers(RendererJobData* jobData, uint32_t batch, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    UpdateRendererTransforms<SpriteShapeRenderer, int32_t(kOddNegativeScaleTransform)>(jobData, batch, accesses, masks, count);
}

// Indexed by the mask interaction value, 0 to 2. The entries are null until
// CreateMaskInteractionStates runs and again after OnGraphicsReleased.
DeviceStencilState* s_MaskInteractionStates[3] = {nullptr, nullptr, nullptr};

template<typename Visit>
void ForEachLiveShapeRenderer(Visit visit)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    Object::FindAllDerivedObjects(SpriteShapeRenderer::GetTypeStatic(), found, false);
    for (Object* object : found)
        visit(*static_cast<SpriteShapeRenderer*>(object));
}

// The cast holds because the handler is registered for SpriteShapeRenderer's own type.
void HandleWillRenderObject(Object* receiver, int32_t, const void*) { static_cast<SpriteShapeRenderer*>(receiver)->OnWillRenderObject(); }

void InitializeSpriteShapeRendererClass()
{
    GetRendererTypeDispatch().RegisterType(kRendererSpriteShape, 0, &UpdateSpriteShapeRenderers, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle,
                                           &DefaultRendererJobEnd);
    // Completing a pending geometry writes shared data: every shape is filled on the main
    // thread.
    RegisterRenderNodeCallbacks(kRendererSpriteShape, &RenderNodeDefaultMainThreadStep, &RenderNodeDefaultJobStep, nullptr, nullptr);
    GetMessageDispatchTable().RegisterHandler(SpriteShapeRenderer::GetTypeStatic(), GetWillRenderObjectMessage(), &HandleWillRenderObject, nullptr);
    CallbackList<>& initialised = GetGlobalCallbacks().didInitialiseEngineGraphics;
    // The check keeps a repeated class set-up from entering the callback twice in this list.
    if (!initialised.Contains(&SpriteShapeRenderer::OnGraphicsInitialized))
        initialised.Register(&SpriteShapeRenderer::OnGraphicsInitialized);
    GfxDeviceStartupCallbacks().Register(&SpriteShapeRenderer::OnGraphicsInitialized);
    GfxDeviceCleanupCallbacks().Register(&SpriteShapeRenderer::OnGraphicsReleased);
}

void CleanupSpriteShapeRendererClass()
{
    // Class clean-up runs at shut-down, after the device lists have done their work; a
    // test process registers the class again, so the entries go here and are not doubled.
    GetGlobalCallbacks().didInitialiseEngineGraphics.Unregister(&SpriteShapeRenderer::OnGraphicsInitialized);
    GfxDeviceStartupCallbacks().Unregister(&SpriteShapeRenderer::OnGraphicsInitialized);
    GfxDeviceCleanupCallbacks().Unregister(&SpriteShapeRenderer::OnGraphicsReleased);
    // Only the pointers are dropped here; no device call is made, as the device may already be
    // gone.
    for (DeviceStencilState*& state : s_MaskInteractionStates)
        state = nullptr;
    RegisterRenderNodeCallbacks(kRendererSpriteShape, nullptr, nullptr, nullptr, nullptr);
}
} // namespace

SpriteShapeGeometry::SpriteShapeGeometry(MemLabelId memoryLabel)
    : label(memoryLabel), spriteIndices(memoryLabel), buffers(MeshBuffers::Create(memoryLabel)), mesh(NuvroNew<SharedMeshData>(memoryLabel, memoryLabel)),
      textures(memoryLabel), bounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
{
}

// Expects buffers and mesh to be non-null, which the constructor sets up and GetWritableGeometry
// keeps when it swaps the mesh.
SpriteShapeGeometry::~SpriteShapeGeometry()
{
    // A count of 1 means no one else holds the buffers, so their GPU side can go; with other
    // holders it has to stay for them.
    if (buffers->GetRefCount() == 1 && HasGfxDevice())
        buffers->ReleaseAll(GetGfxDevice());
    buffers->Release();
    mesh->Release();
}

SpriteShapeGeometry* SpriteShapeGeometry::Create(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(SpriteShapeGeometry), label, alignof(SpriteShapeGeometry), __FILE__, __LINE__);
    return new (memory) SpriteShapeGeometry(label);
}

void SpriteShapeGeometry::Release()
{
    // fetch_sub returns the value before the subtraction, so 1 marks the last holder. The
    // acquire-release order makes the other holders' writes visible to this thread before the
    // record is destroyed.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label is a member, so it is copied out before the destructor ends its lifetime;
        // FreeLabeled still needs it.
        const MemLabelId memoryLabel = label;
        this->~SpriteShapeGeometry();
        FreeLabeled(this, memoryLabel);
    }
}

SpriteShapeRenderer::SpriteShapeRenderer(MemLabelId label, int creationMode)
    : Renderer(kRendererSpriteShape, label, creationMode), m_ShapeLocalAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Sprites(kMemSprites),
      m_Geometry(SpriteShapeGeometry::Create(kMemSprites))
{
    m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

SpriteShapeRenderer::~SpriteShapeRenderer()
{
    // CleanupBeforeDestroy leaves the pointer null, so the renderer's reference is given back
    // once, whichever of the two runs first.
    if (m_Geometry != nullptr)
        m_Geometry->Release();
}

// The order of the calls is the order of the stored data, so moving a field changes the format.
// The align step follows the sprite array and must stay ahead of the bounds.
template<typename Fields>
void SpriteShapeRenderer::TransferFields(Fields& fields)
{
    fields.Value("m_Color", m_Color);
    fields.Basic("m_MaskInteraction", m_MaskInteraction, 0, "int");
    fields.Reference("m_ShapeTexture", m_ShapeTexture, "Texture2D", kShapeReferenceFlags);
    fields.Array("m_Sprites", m_Sprites, [&](PPtr<Object>& sprite) { fields.Reference("data", sprite, "Sprite", kShapeReferenceFlags); });
    fields.Align();
    // The stored name matches the base class's m_LocalAABB, but the value is m_ShapeLocalAABB; the
    // base's copy is set from it in ApplyShapeBounds.
    fields.Record("m_LocalAABB", "AABB", &m_ShapeLocalAABB, [&] {
        fields.Value("m_Center", m_ShapeLocalAABB.m_Center, kShapeBoundsVectorFlags);
        fields.Value("m_Extent", m_ShapeLocalAABB.m_Extent, kShapeBoundsVectorFlags);
    }, kShapeReferenceFlags);
}

NUVRO_DEFINE_FIELD_TRANSFERS(SpriteShapeRenderer)

void SpriteShapeRenderer::ApplyShapeBounds()
{
    m_LocalAABB = m_ShapeLocalAABB;
    MarkTransformDirty();
}

void SpriteShapeRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // Only these load modes take over the stored bounds. OnGraphicsInitialized passes 0, so a
    // device restart uploads again without touching the bounds in use.
    if ((loadMode & (0x1 | 0x4 | 0x8)) != 0)
        ApplyShapeBounds();
    RebuildTextureRecords();
}

void SpriteShapeRenderer::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // The producer's job may still be writing into the geometry, so it must finish before the
    // reference is released and the memory can go.
    if (!m_GeometryFence.IsEmpty())
        SyncFences(&m_GeometryFence, 1);
    m_GeometryFence.Clear();
    if (m_Geometry != nullptr)
        m_Geometry->Release();
    // From here on AddAsRenderNode returns -1 for this renderer, and the destructor has nothing
    // left to release.
    m_Geometry = nullptr;
}

void SpriteShapeRenderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettings();
    // Without graphics settings the single material slot gets ID 0.
    SetMaterialID(settings != nullptr ? settings->GetDefaultSpriteMaterial(0) : 0, 0);
    m_Color = ColorRGBAf(1, 1, 1, 1);
}

// Gives the geometry in place when the renderer is its sole holder, else swaps in a copy. Example:
// renderer and one node make a count of 2; the copy starts at 1, the old record drops to 1 for the
// node, and the caller gets the copy at 2. A caller that has not yet released its reference also
// counts as a holder, so a second call in the meantime copies again.
SpriteShapeGeometry* SpriteShapeRenderer::GetWritableGeometry()
{
    if (m_Geometry == nullptr)
        m_Geometry = SpriteShapeGeometry::Create(kMemSprites);
    else if (m_Geometry->GetRefCount() != 1)
    {
        // A render node still draws the old geometry: the writer gets a copy of its own.
        SpriteShapeGeometry* copy = SpriteShapeGeometry::Create(kMemSprites);
        // Create has already made an empty mesh, which is released before the copied one takes its
        // place. The GPU buffers are not copied: the new record's buffers need an upload before it
        // can be drawn.
        SharedMeshData* mesh = NuvroNew<SharedMeshData>(kMemSprites, *m_Geometry->mesh, kMemSprites);
        copy->mesh->Release();
        copy->mesh = mesh;
        copy->spriteIndices = m_Geometry->spriteIndices;
        copy->textures = m_Geometry->textures;
        copy->bounds = m_Geometry->bounds;
        m_Geometry->Release();
        m_Geometry = copy;
    }
    // This reference belongs to the caller. Without the matching Release the count stays above 1
    // and every later call makes a copy.
    m_Geometry->AddRef();
    return m_Geometry;
}

void SpriteShapeRenderer::CreateMaskInteractionStates()
{
    for (int32_t interaction = 0; interaction < 3; ++interaction)
        s_MaskInteractionStates[interaction] = CreateMaskInteractionStencilState(interaction);
}

const DeviceStencilState* SpriteShapeRenderer::GetMaskInteractionState(int32_t interaction)
{
    // The interaction comes from stored data or a setter, neither of which limits it, so values
    // outside 0 to 2 give null instead of reading past the array.
    return interaction >= 0 && interaction < 3 ? s_MaskInteractionStates[interaction] : nullptr;
}

void SpriteShapeRenderer::OnGraphicsInitialized()
{
    CreateMaskInteractionStates();
    // Reloading rebuilds each shape's texture records and uploads its geometry again.
    ForEachLiveShapeRenderer([](SpriteShapeRenderer& renderer) { renderer.OnLoaded(0); });
}

void SpriteShapeRenderer::OnGraphicsReleased()
{
    // The buffers are released while the device still exists. The CPU meshes stay, and the upload
    // after the next device start is made from them.
    if (HasGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        ForEachLiveShapeRenderer([&](SpriteShapeRenderer& renderer) {
            if (renderer.m_Geometry != nullptr)
                renderer.m_Geometry->buffers->ReleaseAll(device);
        });
    }
    for (DeviceStencilState*& state : s_MaskInteractionStates)
        state = nullptr;
}

// Only notes the work; nothing is waited for or uploaded until EnsureGeometry(false). An empty
// fence is accepted and means there is no job to wait for.
void SpriteShapeRenderer::MarkGeometryPending(const JobFence& fence)
{
    m_GeometryFence = fence;
    m_GeometryPending = true;
}

// Makes one record per entry of spriteIndices. With indices {0, 2} the first record comes from
// m_ShapeTexture and the second from m_Sprites[1].
void SpriteShapeRenderer::RebuildTextureRecords()
{
    SpriteShapeGeometry* geometry = GetWritableGeometry();
    geometry->textures.clear_dealloc();
    // One convention for every record: the sprite index selects the shape texture (0) or
    // sprite k (m_Sprites[k - 1]), and the record keeps that index.
    for (int32_t k : geometry->spriteIndices)
    {
        // Negative indices are treated like 0, and their record stores 0.
        if (k <= 0)
        {
            geometry->textures.push_back(RecordOfTexture(TextureOf(m_ShapeTexture.GetInstanceID()), 0));
            continue;
        }
        const size_t j = size_t(k) - 1;
        // An index past the end of m_Sprites, an empty slot or an object that is no
        // RenderableSprite gives an untextured record that keeps k, so the sprite can be found on
        // a later rebuild.
        const RenderableSprite* sprite = j < m_Sprites.size() ? dynamic_cast<const RenderableSprite*>(m_Sprites[j].Get()) : nullptr;
        geometry->textures.push_back(RecordOfTexture(sprite != nullptr ? TextureOf(sprite->GetRenderData().textureInstanceID) : nullptr, k));
    }
    // Uploading is needed even though only records changed: GetWritableGeometry may have returned
    // a copy with empty buffers, and a device restart relies on this call.
    UploadShapeGeometry(*geometry);
    geometry->Release();
}

// Runs the other way round from RebuildTextureRecords: the producer's records are the source and
// spriteIndices is derived from them, so that a later rebuild finds the same indices.
void SpriteShapeRenderer::CompleteGeometryJob()
{
    SpriteShapeGeometry* geometry = GetWritableGeometry();
    geometry->spriteIndices.clear();
    geometry->spriteIndices.reserve(geometry->textures.size());
    for (const SpriteShapeTextureRecord& record : geometry->textures)
        geometry->spriteIndices.push_back(record.spriteIndex);
    UploadShapeGeometry(*geometry);
    // Only the shape's own bounds change here; the renderer keeps its former m_LocalAABB until
    // OnWillRenderObject applies the new one.
    m_ShapeLocalAABB = geometry->bounds;
    geometry->Release();
}

bool SpriteShapeRenderer::EnsureGeometry(bool queryOnly)
{
    if (queryOnly)
        return !m_GeometryPending;
    if (m_GeometryPending)
    {
        // The wait comes before CompleteGeometryJob, which reads the records, mesh and bounds the
        // job writes and may copy them.
        if (!m_GeometryFence.IsEmpty())
            SyncFences(&m_GeometryFence, 1);
        m_GeometryFence.Clear();
        CompleteGeometryJob();
        m_BoundsDirty = true;
        m_GeometryPending = false;
    }
    return true;
}

// The flag starts out true, so the first call applies the bounds even if no geometry was ever
// pending.
void SpriteShapeRenderer::OnWillRenderObject()
{
    if (!m_BoundsDirty)
        return;
    ApplyShapeBounds();
    m_BoundsDirty = false;
}

// Returns the index of the node it filled, or -1 when there is no scratch memory or no geometry.
int32_t SpriteShapeRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (context.scratch == nullptr || m_Geometry == nullptr)
        return -1;
    // Must come before the mesh is read: completing can replace m_Geometry and change the number
    // of sub-meshes.
    EnsureGeometry(false);
    const SharedMeshData& mesh = *m_Geometry->mesh;
    const uint32_t subMeshCount = static_cast<uint32_t>(mesh.subMeshes.size());
    // One block holds the header followed directly by the entries, which is where Entries() looks
    // for them. Three sub-meshes take one SpriteShapeNodeData and three SpriteShapeNodeEntry.
    void* memory = context.scratch->Reserve(uint32_t(sizeof(SpriteShapeNodeData) + sizeof(SpriteShapeNodeEntry) * subMeshCount));
    if (memory == nullptr)
        return -1;
    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    if (context.mainThread)
        FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
    node.instanceID = GetInstanceID();
    // The node's own reference, given back in CleanupSpriteShapeNode. It is taken after the last
    // -1 return, so a failed preparation leaves the count unchanged.
    m_Geometry->AddRef();
    SpriteShapeNodeData* data = new (memory) SpriteShapeNodeData{m_Geometry, m_Color, subMeshCount, m_MaskInteraction};
    // Every entry is written: from its texture record when there is one per sub-mesh,
    // else untextured.
    const bool recorded = m_Geometry->textures.size() == subMeshCount;
    for (uint32_t i = 0; i < subMeshCount; ++i)
    {
        SpriteShapeNodeEntry& entry = data->Entries()[i];
        const SpriteShapeTextureRecord record = recorded ? m_Geometry->textures[i] : SpriteShapeTextureRecord();
        entry.texelSize[0] = record.texelWidth;
        entry.texelSize[1] = record.texelHeight;
        // The record holds 1 / size, so inverting it gives the size back: a 512 by 256 texture
        // yields {1/512, 1/256, 512, 256}. An untextured record has 0 here and gets 0 rather than
        // a division by zero.
        entry.texelSize[2] = record.texelWidth > 0 ? 1.0f / record.texelWidth : 0.0f;
        entry.texelSize[3] = record.texelHeight > 0 ? 1.0f / record.texelHeight : 0.0f;
        entry.textureID = record.textureID;
    }
    node.rendererType = kRendererSpriteShape;
    node.rendererData = data;
    node.draw = &DrawSpriteShapeNode;
    node.cleanupCallback = &CleanupSpriteShapeNode;
    node.customCallback = nullptr;
    return static_cast<int32_t>(context.nodeIndex);
}

void DrawSpriteShapeNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int)
{
    if (nodeIndex >= queue.nodes.size() || !HasGfxDevice())
        return;
    const RenderNode& node = queue.nodes[nodeIndex];
    const SpriteShapeNodeData* data = static_cast<const SpriteShapeNodeData*>(node.rendererData);
    if (data == nullptr || data->geometry == nullptr || data->subMeshCount == 0)
        return;
    const SpriteShapeGeometry& geometry = *data->geometry;
    // Skips a geometry whose buffers have no vertex format or whose mesh has no vertices.
    if (geometry.buffers->m_VertexFormat == nullptr || geometry.mesh->m_VertexData.GetVertexCount() == 0)
        return;
    MeshRenderingData rendering;
    rendering.sharedData = geometry.mesh;
    rendering.buffers = geometry.buffers;
    // The blend weight and blend index channels are masked out of the request, so the shape is
    // drawn without skinning data.
    constexpr uint32_t kSkin = (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    PreparedMeshBuffers prepared;
    if (!PrepareMeshRenderingBuffers(rendering, channelMask & ~kSkin, prepared))
        return;
    // Function-local statics: each name is looked up on the first draw that gets this far and the
    // ID is reused afterwards.
    static const int32_t s_RendererColor = GetPropertyNameID("_RendererColor");
    static const int32_t s_MainTexTexelSize = GetPropertyNameID("_MainTex_TexelSize");
    static const int32_t s_MainTex = GetPropertyNameID("_MainTex");
    static const int32_t s_MaskInteractionEnabled = GetPropertyNameID("_MaskInteractionEnabled");
    GfxDevice& device = GetGfxDevice();
    if (GetMeshRenderNodeHooks().applyCustomProperties != nullptr)
        GetMeshRenderNodeHooks().applyCustomProperties(node, device);
    if (data->maskInteraction != kSpriteMaskInteractionNone)
        device.SetStencilState(SpriteShapeRenderer::GetMaskInteractionState(data->maskInteraction), 1);
    const float rgba[4] = {data->color.r, data->color.g, data->color.b, data->color.a};
    // Packing to bytes and reading them back limits each channel to steps of 1/255; a byte of 128
    // reaches the shader as about 0.502.
    const uint32_t packed = PackSpriteNodeColor(rgba);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&packed);
    const Vector4f color(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
    // Entries exist for subMeshCount sub-meshes and draw ranges for those in the mesh; the smaller
    // count keeps both lookups in range.
    const size_t count = std::min<size_t>(data->subMeshCount, geometry.mesh->subMeshes.size());
    const GfxDrawInputIdentity input = NewGfxDrawInputIdentity(data);
    for (size_t i = 0; i < count; ++i)
    {
        const SpriteShapeNodeEntry& entry = data->Entries()[i];
        // Each sub-mesh gets a fresh sheet, since texture and texel size differ between entries.
        // The reserve of 4 matches the four properties set below.
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.Reserve(4);
        sheet.SetTextureWithID(s_MainTex, entry.textureID, kTexDim2D, 0);
        sheet.SetVector(s_RendererColor, color);
        sheet.SetVector(s_MainTexTexelSize, Vector4f(entry.texelSize[0], entry.texelSize[1], entry.texelSize[2], entry.texelSize[3]));
        sheet.SetFloat(s_MaskInteractionEnabled, data->maskInteraction != kSpriteMaskInteractionNone ? 1.0f : 0.0f);
        device.SetShaderPropertiesCopied(sheet);
        const DrawBuffersRange range = GetSubMeshDrawRange(geometry.mesh->subMeshes[i], false);
        device.DrawBuffersOfInput(input, prepared.indexBuffer, geometry.mesh->GetIndexSize(), prepared.streams, prepared.streamCount, &range, 1, prepared.declaration);
    }
}

// Releasing may destroy the geometry if the renderer has moved on to a copy. The node data itself
// is not freed, as it lies in the scratch block.
void CleanupSpriteShapeNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    SpriteShapeNodeData* data = const_cast<SpriteShapeNodeData*>(static_cast<const SpriteShapeNodeData*>(node.rendererData));
    if (data == nullptr || data->geometry == nullptr)
        return;
    data->geometry->Release();
    // Cleared so that a second clean-up releases nothing and a draw of this node returns early.
    data->geometry = nullptr;
}

void RegisterSpriteShapeRendererClass()
{
    // Ties s_Type to its base type, factory and the class set-up and clean-up functions above.
    RegisterObjectClass({&SpriteShapeRenderer::s_Type, Renderer::GetTypeStatic(), "SpriteShapeRenderer", "", "SpriteShape", 1971053207,
                         sizeof(SpriteShapeRenderer), &ProduceObjectOfType<SpriteShapeRenderer>, &InitializeSpriteShapeRendererClass, nullptr,
                         &CleanupSpriteShapeRendererClass});
}
