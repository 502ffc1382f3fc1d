/*
 * Turns a sprite into a stencil mask: its mesh is drawn twice, raising the stencil at the back
 * bound's sort key and lowering it again at the front bound's. RefreshSprite keeps the mask
 * registered with the sprite it holds. PrepareSpriteMaskNodes readies that sprite's mesh and has
 * AddAsRenderNode fill the two nodes, which DrawSpriteMaskNode draws and CleanupSpriteMaskNode
 * lets go of. The two stencil states and the default material are shared by all masks and are set
 * up by callbacks when graphics or a device starts.
 */
#include "Modules/SpriteMask/SpriteMask.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "Runtime/2D/SortingGroup/SortingGroup.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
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
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord SpriteMask::s_Type;

namespace
{
// Both are null until a device exists, and again after its cleanup.
DeviceStencilState* s_IncrementStencil = nullptr;
DeviceStencilState* s_DecrementStencil = nullptr;
// Held as an instance ID, not a pointer; 0 means that no material could be made.
int32_t s_DefaultMaskMaterial = 0;

// A mask without a custom range uses these as its two keys, so it spans the whole range of keys.
constexpr uint32_t kSpriteMaskLowestKey = 0;
constexpr uint32_t kSpriteMaskHighestKey = 0xFFFFFFFFu;
// Materials made by the engine for its own use: hidden and never saved.
constexpr uint32_t kSpriteMaskMaterialHideFlags = 61;

// Falls back to the error shader if the mask shader can't be found. If that is missing as well,
// the ID stays 0 and Reset assigns 0 to the material slot.
void CreateDefaultMaskMaterial()
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Sprites/Mask") : nullptr;
    if (shader == nullptr)
        shader = Shader::GetErrorShader();
    Material* material = shader != nullptr ? Material::CreateMaterial(shader, kSpriteMaskMaterialHideFlags) : nullptr;
    s_DefaultMaskMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

void CreateMaskGraphicsCallback()
{
    SpriteMask::CreateStencilStates();
    CreateDefaultMaskMaterial();
}

// The mask keeps the odd-negative-scale bit of its transform type.
void UpdateSpriteMasks(RendererJobData* jobData, uint32_t batch, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    UpdateRendererTransforms<SpriteMask>(jobData, batch, accesses, masks, count);
}

// A new device needs its own stencil states; the old device's go with it.
void CreateMaskStencilStatesForDevice() { SpriteMask::CreateStencilStates(); }
void ForgetMaskStencilStates() { SpriteMask::ReleaseStencilStates(); }

// Hooks the class into transform updates, render node preparation and the graphics callbacks. The
// stencil states have two ways in, engine initialisation and device startup, so
// CreateStencilStates must tolerate being called twice.
void InitializeSpriteMaskClass()
{
    GetRendererTypeDispatch().RegisterType(kRendererSpriteMask, 0, &UpdateSpriteMasks, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle,
                                           &DefaultRendererJobEnd);
    RegisterRenderNodeCallbacks(kRendererSpriteMask, &PrepareSpriteMaskNodes, &RenderNodeDefaultJobStep, nullptr, nullptr);
    CallbackList<>& initialised = GetGlobalCallbacks().didInitialiseEngineGraphics;
    initialised.Unregister(&CreateMaskGraphicsCallback); // entered once
    initialised.Register(&CreateMaskGraphicsCallback);
    GfxDeviceStartupCallbacks().Register(&CreateMaskStencilStatesForDevice);
    GfxDeviceCleanupCallbacks().Register(&ForgetMaskStencilStates);
}

// Withdraws the callbacks so that later graphics events no longer call into this class, then
// forgets the shared states and the material ID.
void CleanupSpriteMaskClass()
{
    GetGlobalCallbacks().didInitialiseEngineGraphics.Unregister(&CreateMaskGraphicsCallback);
    GfxDeviceStartupCallbacks().Unregister(&CreateMaskStencilStatesForDevice);
    GfxDeviceCleanupCallbacks().Unregister(&ForgetMaskStencilStates);
    RegisterRenderNodeCallbacks(kRendererSpriteMask, nullptr, nullptr, nullptr, nullptr);
    SpriteMask::ReleaseStencilStates();
    s_DefaultMaskMaterial = 0;
}

uint32_t BoundKey(int16_t layer, int16_t order) { return MakeRendererSortKey(layer, order); }

// The cast is unchecked, so this holds only for nodes that SetupRenderNode filled.
const SpriteMaskNodeData* MaskDataOf(const RenderNode& node) { return static_cast<const SpriteMaskNodeData*>(node.rendererData); }

// The box that contains the sprite under any flip, about its pivot.
AABB PivotSymmetricBounds(const RenderableSprite& sprite)
{
    const Rectf& rect = sprite.GetRect();
    const Vector2f pivot = sprite.GetNormalizedPivot();
    const float ppu = sprite.GetPixelsPerUnit();
    // The factor is the larger share of the sprite on either side of its pivot. A pivot of 0.5
    // gives 0.5, the usual half width; 0.25 gives 0.75. A sprite 1 unit wide then covers -0.25 to
    // 0.75, or -0.75 to 0.25 when flipped, and an extent of 0.75 holds both.
    const float kx = std::fabs(pivot.x - 0.5f) + 0.5f;
    const float ky = std::fabs(pivot.y - 0.5f) + 0.5f;
    return AABB(Vector3f(0, 0, 0), Vector3f(rect.width / ppu * kx, rect.height / ppu * ky, 0.1f));
}

// Gives the axis-aligned box around a transformed box. Absolute matrix entries are summed so that
// rotated axes can't cancel out: extents (1, 1) turned by 45 degrees give 0.707 + 0.707 = 1.414 on
// each axis.
AABB TransformedBounds(const Matrix4x4f& matrix, const AABB& local)
{
    const Vector3f center = matrix.MultiplyPoint3(local.m_Center);
    Vector3f extent(0, 0, 0);
    for (int column = 0; column < 3; ++column)
    {
        const float e = column == 0 ? local.m_Extent.x : (column == 1 ? local.m_Extent.y : local.m_Extent.z);
        extent.x += std::fabs(matrix.Get(0, column)) * e;
        extent.y += std::fabs(matrix.Get(1, column)) * e;
        extent.z += std::fabs(matrix.Get(2, column)) * e;
    }
    return AABB(center, extent);
}
} // namespace

SpriteMask::SpriteMask(MemLabelId label, int creationMode) : Renderer(kRendererSpriteMask, label, creationMode)
{
    // An empty box at the origin until RefreshSprite finds a sprite.
    m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

SpriteMask::~SpriteMask() = default;

template<typename Fields>
void SpriteMask::TransferFields(Fields& fields)
{
    // The names and order here make up the stored layout, so moving or renaming a field changes
    // what existing data reads as.
    fields.Reference("m_Sprite", m_Sprite, "Sprite");
    fields.Basic("m_MaskAlphaCutoff", m_MaskAlphaCutoff);
    fields.Basic("m_FrontSortingLayerID", m_FrontSortingLayerID, 0x800001);
    fields.Basic("m_BackSortingLayerID", m_BackSortingLayerID, 0x800001);
    fields.Basic("m_FrontSortingLayer", m_FrontSortingLayer, 1);
    fields.Basic("m_BackSortingLayer", m_BackSortingLayer, 1);
    fields.Basic("m_FrontSortingOrder", m_FrontSortingOrder, 1);
    fields.Basic("m_BackSortingOrder", m_BackSortingOrder, 1);
    fields.Basic("m_IsCustomRangeActive", m_IsCustomRangeActive, 0x800000);
    // Pads after the boolean so that the integer that follows starts aligned.
    fields.Align();
    // Goes through a local so that the value is stored as a plain int; copying it back serves
    // reading and does no harm when writing.
    int32_t sortPoint = m_SpriteSortPoint;
    fields.Basic("m_SpriteSortPoint", sortPoint, 0x800000, "int");
    m_SpriteSortPoint = sortPoint;
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(SpriteMask)

void SpriteMask::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    // When bit 0x20 is set, the property sheet and the held sprite are left as they are.
    if ((loadMode & 0x20) == 0)
    {
        UpdateMaskProperties();
        RefreshSprite(true);
    }
}

// The sprite keeps this mask in its list of users, so the mask must leave that list before it
// goes, or the sprite would notify a destroyed object.
void SpriteMask::CleanupBeforeDestroy()
{
    if (m_HeldSprite != nullptr)
        m_HeldSprite->RemoveSpriteUser(*this);
    m_HeldSprite = nullptr;
    Super::CleanupBeforeDestroy();
}

void SpriteMask::CheckConsistency()
{
    Super::CheckConsistency();
    m_MaskAlphaCutoff = std::min(std::max(m_MaskAlphaCutoff, 0.0f), 1.0f);
    // Loaded data may hold a back bound in front of the front bound; this puts them in order.
    ClampBackBound();
}

void SpriteMask::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_Sprite.SetInstanceID(0);
    m_HeldSprite = nullptr;
    m_MaskAlphaCutoff = 0.2f;
}

void SpriteMask::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
    SetMaterialID(s_DefaultMaskMaterial, 0);
    // The keys depend on the flag, so they are rebuilt at once when it is cleared.
    if (m_IsCustomRangeActive)
    {
        m_IsCustomRangeActive = false;
        ApplySortingLayerAndOrder();
    }
    const TagManager* tags = GetTagManager();
    const int32_t defaultLayer = tags != nullptr ? static_cast<int32_t>(tags->GetSortingLayerUniqueIDFromName("Default")) : 0;
    // Front has to come first, because the back bound is clamped to it. If the old front layer
    // were -1 and the default 0, a back bound set first would be pulled down to -1 and stay there.
    for (int bound : {kSpriteMaskFront, kSpriteMaskBack})
    {
        SetRangeSortingLayerID(bound, defaultLayer);
        SetRangeSortingOrder(bound, 0);
    }
    m_SpriteSortPoint = 0;
}

// Keeps the back bound at or below the front bound, comparing layers first and orders only within
// one layer. With front at layer 2, order 5, a back bound at layer 3, order 9 becomes layer 2,
// order 5, while one at layer 1, order 9 stays as it is.
void SpriteMask::ClampBackBound()
{
    m_BackSortingLayer = std::min(m_FrontSortingLayer, m_BackSortingLayer);
    if (m_BackSortingLayer == m_FrontSortingLayer)
        m_BackSortingOrder = std::min(m_FrontSortingOrder, m_BackSortingOrder);
}

void SpriteMask::ApplySortingLayerAndOrder()
{
    // The renderer's own key; it also tells the sorting group of a change. Both nodes
    // carry the renderer's sorting-group word.
    Super::ApplySortingLayerAndOrder();
    // Must run before the keys are built, since they are made from the clamped bounds.
    ClampBackBound();
    if (m_IsCustomRangeActive)
    {
        m_ItemKeys[1] = BoundKey(m_FrontSortingLayer, m_FrontSortingOrder);
        m_ItemKeys[0] = BoundKey(m_BackSortingLayer, m_BackSortingOrder);
    }
    else
    {
        // The stored bounds are kept while the custom range is off and count again once it is
        // switched on.
        m_ItemKeys[1] = kSpriteMaskHighestKey;
        m_ItemKeys[0] = kSpriteMaskLowestKey;
    }
}

void SpriteMask::SetCustomRangeActive(bool active)
{
    m_IsCustomRangeActive = active;
    ApplySortingLayerAndOrder();
}

// An unknown layer ID is reported and changes nothing. ID 0 skips the check, so it also works
// without a tag manager and then gives layer value 0.
void SpriteMask::SetRangeSortingLayerID(int bound, int32_t uniqueID)
{
    const TagManager* tags = GetTagManager();
    if (uniqueID != 0 && (tags == nullptr || !tags->IsValidSortingLayerUniqueID(static_cast<uint32_t>(uniqueID))))
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list). UniqueID : %d Node : %d",
                      uniqueID, bound);
        ErrorStringObject(message, GetInstanceID());
        return;
    }
    // What is stored is the layer's sorting value, not its unique ID, because the bounds are
    // compared and keyed by value.
    const int16_t value = static_cast<int16_t>(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(uniqueID)) : 0);
    if (bound == kSpriteMaskFront)
        m_FrontSortingLayer = value;
    else
        m_BackSortingLayer = value;
    ClampBackBound();
    ApplySortingLayerAndOrder();
}

void SpriteMask::SetRangeSortingOrder(int bound, int32_t order)
{
    // Refers to the chosen field itself, so the assignment below writes into the mask.
    int16_t& stored = bound == kSpriteMaskFront ? m_FrontSortingOrder : m_BackSortingOrder;
    if (stored == order)
        return;
    stored = static_cast<int16_t>(order);
    ClampBackBound();
    ApplySortingLayerAndOrder();
}

// A missing sprite, or an object that is not a RenderableSprite, gives an empty box at the origin.
AABB SpriteMask::ComputeLocalAABB() const
{
    if (const RenderableSprite* sprite = dynamic_cast<RenderableSprite*>(m_Sprite.Get()))
        return sprite->GetBounds();
    return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

// Moves the mask's registration from the old sprite to the one m_Sprite now resolves to. Returning
// early for the same sprite keeps the mask from being added to its users twice.
void SpriteMask::RefreshSprite(bool updateBounds)
{
    RenderableSprite* resolved = dynamic_cast<RenderableSprite*>(m_Sprite.Get());
    if (resolved == m_HeldSprite)
        return;
    if (m_HeldSprite != nullptr)
        m_HeldSprite->RemoveSpriteUser(*this);
    m_HeldSprite = resolved;
    if (updateBounds)
    {
        // The local box is replaced before the transform is marked dirty, so the update that
        // follows works from the new one.
        m_LocalAABB = ComputeLocalAABB();
        MarkTransformDirty();
    }
    // m_HeldSprite is already set here, so a sprite change reported from now on finds nothing left
    // to swap.
    if (resolved != nullptr)
        resolved->AddSpriteUser(*this);
}

// The sheet is refilled even when the sprite is the same object, since its texture may have
// changed; RefreshSprite acts only if m_Sprite resolves to a different one.
void SpriteMask::OnSpriteChanged()
{
    UpdateMaskProperties();
    RefreshSprite(true);
}

// The reference must be set first, as both calls below resolve m_Sprite anew.
void SpriteMask::SetSprite(int32_t instanceID)
{
    m_Sprite.SetInstanceID(instanceID);
    UpdateMaskProperties();
    RefreshSprite(true);
}

// Puts the sprite's texture and the cutoff into this renderer's property sheet. Without a sprite,
// the sheet keeps its previous contents.
void SpriteMask::UpdateMaskProperties()
{
    const RenderableSprite* sprite = dynamic_cast<RenderableSprite*>(m_Sprite.Get());
    if (sprite == nullptr)
        return;
    // Static, so the names are looked up once rather than on each call.
    static const int32_t s_MainTex = GetPropertyNameID("_MainTex");
    static const int32_t s_Cutoff = GetPropertyNameID("_Cutoff");
    ShaderPropertySheet& sheet = GetWritablePropertySheet();
    sheet.Reserve(2);
    // The ID may belong to a missing object or to something that is not a texture; both give
    // texture ID 0.
    const Object* object = Object::IDToPointer(sprite->GetRenderData().textureInstanceID);
    const Texture* texture = object != nullptr && object->IsDerivedFrom(Texture::GetTypeStatic()) ? static_cast<const Texture*>(object) : nullptr;
    sheet.SetTextureWithID(s_MainTex, texture != nullptr ? texture->GetTextureID().m_ID : 0, kTexDim2D, 0);
    sheet.SetFloat(s_Cutoff, m_MaskAlphaCutoff);
    // Comes last, because the hash has to cover the values just set.
    sheet.ComputeHash();
}

// Requires a held sprite with mesh data, which AddAsRenderNode checks, and a node already filled
// by FillRenderNode. The mesh references taken here are given back by CleanupSpriteMaskNode.
void SpriteMask::SetupRenderNode(RenderNode& node, int bound, void* nodeData) const
{
    // Built in place in scratch memory, so nothing here or in the cleanup deletes it.
    SpriteMaskNodeData* data = new (nodeData) SpriteMaskNodeData();
    data->gpuMesh = m_HeldSprite->GetGpuMesh();
    // The hook is optional; the cleanup makes the matching dropGpuMesh call if that hook is set.
    if (data->gpuMesh != nullptr && GetSpriteRenderingServices().holdGpuMesh != nullptr)
        GetSpriteRenderingServices().holdGpuMesh(data->gpuMesh);
    data->meshData = m_HeldSprite->GetMeshData();
    data->meshData->AddRef();
    // The back bound raises the stencil and the front bound lowers it, so the raised value lasts
    // just for what is drawn between the two.
    data->increment = bound == kSpriteMaskBack ? 1 : 0;
    if (m_SpriteSortPoint == 1)
    {
        node.localAABB = PivotSymmetricBounds(*m_HeldSprite);
        // Relies on localToWorld from FillRenderNode and replaces the world box to match the new
        // local one.
        node.worldAABB = TransformedBounds(node.localToWorld, node.localAABB);
    }
    node.data.sortKey = m_ItemKeys[bound == kSpriteMaskFront ? 1 : 0];
    node.data.sortingGroup = m_RendererData.sortingGroup;
    node.rendererType = kRendererSpriteMask;
    node.rendererData = data;
    node.draw = &DrawSpriteMaskNode;
    node.cleanupCallback = &CleanupSpriteMaskNode;
    node.customCallback = nullptr;
    node.reservedWords[1] = 0;
    // The two nodes of a mask need different stencil states, which one merged draw could not
    // carry.
    node.transformFlags |= kRenderNodeNoBatching;
}

// Fills two neighbouring nodes and returns the index of the second, or -1 with no node filled when
// the sprite, its mesh or the scratch memory is missing.
int32_t SpriteMask::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (m_HeldSprite == nullptr || context.scratch == nullptr || m_HeldSprite->GetMeshData() == nullptr)
        return -1;
    // Both records first: a node that is not counted must hold nothing.
    void* records[2] = {context.scratch->Reserve(sizeof(SpriteMaskNodeData)), context.scratch->Reserve(sizeof(SpriteMaskNodeData))};
    if (records[0] == nullptr || records[1] == nullptr)
        return -1;
    for (int bound : {kSpriteMaskBack, kSpriteMaskFront})
    {
        RenderNode& node = nodes[context.nodeIndex + uint32_t(bound)];
        FillRenderNode(*this, node, context.lodFade);
        // Off the main thread, the variant that builds nothing is used for the material entries.
        if (context.mainThread)
            FillRenderNodeMaterialEntries(*this, *context.scratch, node);
        else
            FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
        node.instanceID = GetInstanceID();
        SetupRenderNode(node, bound, records[bound]);
    }
    return static_cast<int32_t>(context.nodeIndex + 1);
}

// Does nothing without a device; the device startup callback calls it again once there is one.
void SpriteMask::CreateStencilStates()
{
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    for (bool increment : {true, false})
    {
        DeviceStencilState*& state = increment ? s_IncrementStencil : s_DecrementStencil;
        // A state that already exists is kept, so repeated calls create no duplicates.
        if (state != nullptr)
            continue;
        // All eight bits are in use, so up to 255 overlapping masks can be counted; one more stays
        // at 255 instead of wrapping to 0, which would read as unmasked.
        GfxStencilState desc;
        desc.stencilEnable = true;
        desc.readMask = 0xFF;
        desc.writeMask = 0xFF;
        desc.stencilFuncFront = desc.stencilFuncBack = 8; // always
        desc.stencilFailOpFront = desc.stencilFailOpBack = 0;
        desc.stencilZFailOpFront = desc.stencilZFailOpBack = 0;
        // Saturating increment and decrement.
        desc.stencilPassOpFront = desc.stencilPassOpBack = increment ? 3 : 4;
        state = device.CreateStencilState(desc);
    }
}

// Only forgets the pointers. CreateStencilStates skips a state that is not null, so without this a
// new device would go on using the old one's.
void SpriteMask::ReleaseStencilStates() { s_IncrementStencil = s_DecrementStencil = nullptr; }

const DeviceStencilState* SpriteMask::GetStencilState(bool increment) { return increment ? s_IncrementStencil : s_DecrementStencil; }

int32_t SpriteMask::GetDefaultMaterialID() { return s_DefaultMaskMaterial; }

// Draws the first submesh of the sprite's mesh with the stencil state for this node's bound, and
// leaves without drawing if the device, the mesh or its vertices are missing.
void DrawSpriteMaskNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int)
{
    if (nodeIndex >= queue.nodes.size() || !HasGfxDevice())
        return;
    const RenderNode& node = queue.nodes[nodeIndex];
    const SpriteMaskNodeData* data = MaskDataOf(node);
    if (data == nullptr || data->meshData == nullptr || data->gpuMesh == nullptr || data->meshData->subMeshes.empty())
        return;
    MeshRenderingData rendering;
    rendering.sharedData = data->meshData;
    rendering.buffers = static_cast<MeshBuffers*>(data->gpuMesh);
    if (rendering.buffers->m_VertexFormat == nullptr || data->meshData->m_VertexData.GetVertexCount() == 0)
        return;
    // Blend weights and indices are taken out of the requested channels, so this path doesn't ask
    // the mesh for skinning data.
    constexpr uint32_t kSkin = (1u << kShaderChannelBlendWeights) | (1u << kShaderChannelBlendIndices);
    PreparedMeshBuffers prepared;
    if (!PrepareMeshRenderingBuffers(rendering, channelMask & ~kSkin, prepared))
        return;
    const DrawBuffersRange range = GetSubMeshDrawRange(data->meshData->subMeshes[0], false);
    GfxDevice& device = GetGfxDevice();
    if (GetMeshRenderNodeHooks().applyCustomProperties != nullptr)
        GetMeshRenderNodeHooks().applyCustomProperties(node, device);
    // The reference value 0 has no influence: the comparison always passes, and the operations
    // count up or down instead of writing it.
    device.SetStencilState(SpriteMask::GetStencilState(data->increment != 0), 0);
    device.DrawBuffers(prepared.indexBuffer, data->meshData->GetIndexSize(), prepared.streams, prepared.streamCount, &range, 1, prepared.declaration);
}

// Gives back what SetupRenderNode took. Both pointers are cleared afterwards, so a second call on
// the same node releases nothing twice.
void CleanupSpriteMaskNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    SpriteMaskNodeData* data = const_cast<SpriteMaskNodeData*>(MaskDataOf(node));
    if (data == nullptr)
        return;
    if (data->meshData != nullptr)
        data->meshData->Release();
    data->meshData = nullptr;
    if (data->gpuMesh != nullptr && GetSpriteRenderingServices().dropGpuMesh != nullptr)
        GetSpriteRenderingServices().dropGpuMesh(data->gpuMesh);
    data->gpuMesh = nullptr;
}

// Walks this job's run of scene nodes, passing over those pending removal and masks that hold no
// sprite, and adds two render nodes for each remaining mask.
void PrepareSpriteMaskNodes(RenderNodeJobContext& context)
{
    const uint32_t end = GetRenderNodeRunEnd(context);
    for (; context.readPosition < end; ++context.readPosition)
    {
        const SceneNode* node = context.GetSceneNode(context.readPosition);
        if (node == nullptr || (node->flags & kSceneNodePendingRemoval) != 0)
            continue;
        BaseRenderer* base = node->renderer != nullptr ? node->renderer->GetBaseRenderer() : nullptr;
        SpriteMask* mask = dynamic_cast<SpriteMask*>(base);
        if (mask == nullptr || mask->GetHeldSprite() == nullptr)
            continue;
        // Has to precede AddAsRenderNode, which refuses a sprite without mesh data.
        mask->GetHeldSprite()->PrepareMesh();
        // One node was reserved for the mask; it fills two.
        GrowRenderNodesForEntry(context, 2);
        const RenderNodePrepareContext prepare = MakeRenderNodePrepareContext(context, *node, true);
        const int32_t last = mask->AddAsRenderNode(context.nodes, prepare);
        // On -1 the next index stays put, so the following entry reuses the unfilled slots.
        if (last != -1)
            context.nextNodeIndex = static_cast<uint32_t>(last) + 1;
    }
}

// Ties InitializeSpriteMaskClass and CleanupSpriteMaskClass to the class entry, with Renderer as
// its base type.
void RegisterSpriteMaskClass()
{
    RegisterObjectClass({&SpriteMask::s_Type, Renderer::GetTypeStatic(), "SpriteMask", "", "SpriteMask", 331, sizeof(SpriteMask),
                         &ProduceObjectOfType<SpriteMask>, &InitializeSpriteMaskClass, nullptr, &CleanupSpriteMaskClass});
}
