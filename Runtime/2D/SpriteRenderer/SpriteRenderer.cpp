/*
 * Draws a sprite from the sprite's own mesh in simple mode, or from a mesh generated for m_Size in
 * the other draw modes. Changing the sprite or draw mode, and loading, lead to RebuildRenderData,
 * which prepares a tiling job. PrepareRenderData starts that job and, on a full call, finishes it;
 * AddAsRenderNode then puts mesh, colour and flips into a payload that holds references until the
 * node is cleaned up. m_Sprite is the stored reference and m_HeldSprite the resolved sprite this
 * renderer is entered with as a user; UpdateSpriteUser brings them into step. Geometry and GPU
 * work go through installable service calls, which are tested for null before use.
 */
#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Runtime/2D/SpriteRenderer/SpriteRendererAnimationBinding.h"
#include "Runtime/2D/SpriteRendererMessages.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/2D/SpriteRendererQuery.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord SpriteRenderer::s_Type;

namespace
{
constexpr int32_t kOddNegativeScaleTransformBit = 4;
constexpr uint32_t kSpriteNodeCustomDraw = 1;
// The device's stencil comparisons.
constexpr uint8_t kStencilFuncLessEqual = 4;
constexpr uint8_t kStencilFuncGreater = 5;

// Lists the live render data without owning it: NewRenderData enters a record and DeleteRenderData
// takes it out. ReleaseSpriteRendererResources walks the list to reach the GPU meshes of renderers
// it does not know.
dynamic_array<SpriteRendererRenderData*>& RenderDataList()
{
    static dynamic_array<SpriteRendererRenderData*> s_List(kMemSprites);
    return s_List;
}

// Indexed by the SpriteMaskInteraction value. The entries are null until
// CreateSpriteMaskStencilStates has run with a device.
DeviceStencilState* s_MaskStencilStates[3] = {nullptr, nullptr, nullptr};

void EnterRenderData(SpriteRendererRenderData* data)
{
    dynamic_array<SpriteRendererRenderData*>& list = RenderDataList();
    // A second entry must be refused because RemoveRenderData takes out one entry per call; the
    // other would be left pointing at a deleted record.
    if (std::find(list.begin(), list.end(), data) != list.end())
    {
        WarningString("Attempt to insert 9Slice RenderData twice");
        return;
    }
    list.push_back(data);
}

// The last entry moves into the gap, so removal does not keep the order: taking A out of A, B, C
// leaves C, B. A record that is not listed is ignored.
void RemoveRenderData(SpriteRendererRenderData* data)
{
    dynamic_array<SpriteRendererRenderData*>& list = RenderDataList();
    auto found = std::find(list.begin(), list.end(), data);
    if (found == list.end())
        return;
    *found = list.back();
    list.pop_back();
}

SpriteRendererRenderData* NewRenderData()
{
    SpriteRendererRenderData* data = NuvroNew<SpriteRendererRenderData>(kMemSprites);
    EnterRenderData(data);
    return data;
}

// The record leaves the list first, so a walk over the list cannot meet it half torn down. The GPU
// mesh goes while the record is still whole. The shared mesh only loses this record's reference
// and lives on while a render node or a started job holds another.
void DeleteRenderData(SpriteRendererRenderData* data)
{
    RemoveRenderData(data);
    if (data->gpuMesh != nullptr && GetSpriteRenderingServices().releaseGpuMesh != nullptr)
        GetSpriteRenderingServices().releaseGpuMesh(*data);
    if (data->meshData != nullptr)
        data->meshData->Release();
    NuvroDelete(data, kMemSprites);
}

// Drops a prepared, unstarted job: through the generator that made it, else its mesh
// reference alone.
void DiscardUnstartedTilingJob(SpriteTilingJobData& job)
{
    if (GetSpriteRenderingServices().discardTilingJob != nullptr)
        GetSpriteRenderingServices().discardTilingJob(job);
    else if (job.meshData != nullptr)
        job.meshData->Release();
    // Resetting the record keeps the mesh pointer just released from being used through it again.
    job = SpriteTilingJobData();
}

// The stale flag is cleared even when no upload call is installed, so PrepareRenderData does not
// come back here until the geometry is rebuilt or the GPU resources are released.
void UpdateGpuMesh(SpriteRendererRenderData& data)
{
    if (GetSpriteRenderingServices().updateGpuMesh != nullptr)
        GetSpriteRenderingServices().updateGpuMesh(data);
    data.gpuMeshStale = false;
}

// The sprite's size in units: a rectangle of 200 by 100 pixels at 100 pixels per unit gives 2 by
// 1.
Vector2f NaturalSize(const RenderableSprite& sprite)
{
    const Rectf& rect = sprite.GetRect();
    const float pixelsPerUnit = sprite.GetPixelsPerUnit();
    return Vector2f(rect.width / pixelsPerUnit, rect.height / pixelsPerUnit);
}

// A sprite whose texture ID resolves to no object counts as drawable only if its settings say that
// it renders untextured.
bool SpriteCanRender(const RenderableSprite& sprite)
{
    const SpriteRenderData& data = sprite.GetRenderData();
    return Object::IDToPointer(data.textureInstanceID) != nullptr || (data.settings & kSpriteSettingsRendersUntextured) != 0;
}

// A mesh a node can draw: one sub-mesh, indices and vertices. One sub-mesh with indices
// but no vertices is skipped silently; any other shape is reported every time it would
// be drawn.
bool IsUsableMesh(const SharedMeshData* mesh)
{
    if (mesh == nullptr)
        return false;
    if (mesh->subMeshes.size() == 1 && mesh->subMeshes[0].indexCount != 0)
        return mesh->vertexCount != 0;
    WarningString("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite.");
    return false;
}

// Gives back the two references AddAsRenderNode took for this node. Each pointer is cleared after
// its release, so a repeated call releases nothing twice. The payload's memory is not freed here,
// as it came from the scratch allocator.
void ReleaseSpriteNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    SpriteRendererNodeData* data = const_cast<SpriteRendererNodeData*>(static_cast<const SpriteRendererNodeData*>(node.rendererData));
    if (data != nullptr && data->meshData != nullptr)
    {
        data->meshData->Release();
        data->meshData = nullptr;
    }
    if (data != nullptr && data->gpuMesh != nullptr)
    {
        if (GetSpriteRenderingServices().dropGpuMesh != nullptr)
            GetSpriteRenderingServices().dropGpuMesh(data->gpuMesh);
        data->gpuMesh = nullptr;
    }
}

// A mirrored sprite is drawn as it is, never as a flipped winding.
void UpdateSpriteRenderers(RendererJobData* jobData, uint32_t batch, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    UpdateRendererTransforms<SpriteRenderer, kOddNegativeScaleTransformBit>(jobData, batch, accesses, masks, count);
}

void CreateMaskStencilStatesCallback() { CreateSpriteMaskStencilStates(); }

// What colliders and rectangle transforms ask of a game object's sprite renderer.
bool QueryGameObjectSpriteRenderer(GameObject& gameObject, SpriteRendererInfo& info)
{
    const SpriteRenderer* renderer = gameObject.QueryComponent<SpriteRenderer>();
    if (renderer == nullptr)
        return false;
    info = SpriteRendererInfo();
    const RenderableSprite* sprite = renderer->ResolveSprite();
    // True with hasSprite left unset means that there is a renderer without a sprite; false means
    // that there is no sprite renderer at all.
    if (sprite == nullptr)
        return true;
    info.hasSprite = true;
    info.rectSize = Vector2f(sprite->GetRect().width, sprite->GetRect().height);
    info.pixelsPerUnit = sprite->GetPixelsPerUnit();
    // Computed from the current fields, not read from m_LocalAABB, so the answer does not depend
    // on when the bounds were last stored.
    const AABB bounds = renderer->ComputeLocalBounds(renderer->GetDrawMode());
    info.boundsCenter = bounds.m_Center;
    info.boundsExtent = bounds.m_Extent;
    return true;
}

bool GetGameObjectSpriteTiling(GameObject& gameObject, SpriteTilingProperty& property)
{
    const SpriteRenderer* renderer = gameObject.QueryComponent<SpriteRenderer>();
    if (renderer == nullptr)
        return false;
    property = renderer->GetSpriteTilingProperty();
    return true;
}

// Hooks the class into the engine: transform updates, render nodes, the graphics start, animation
// and the two queries. CleanupSpriteRendererClass takes the same hooks out again, so an addition
// here needs its counterpart there.
void InitializeSpriteRendererClass()
{
    GetRendererTypeDispatch().RegisterType(kRendererSprite, 0, &UpdateSpriteRenderers, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle,
                                           &DefaultRendererJobEnd);
    RegisterRenderNodeCallbacks(kRendererSprite, &RenderNodeDefaultMainThreadStep, &RenderNodeDefaultJobStep, nullptr, nullptr);
    CallbackList<>& initialised = GetGlobalCallbacks().didInitialiseEngineGraphics;
    initialised.Unregister(&CreateMaskStencilStatesCallback); // entered once
    initialised.Register(&CreateMaskStencilStatesCallback);
    RegisterSpriteRendererAnimationBinding();
    SetSpriteRendererQuery(&QueryGameObjectSpriteRenderer);
    GetSpriteTilingServices().getRendererTiling = &GetGameObjectSpriteTiling;
}

void CleanupSpriteRendererClass()
{
    CleanupSpriteRendererAnimationBinding();
    // Cleared only while it is still this file's function, so a query installed by someone else in
    // the meantime stays. The tiling service below follows the same rule.
    if (SpriteRendererQuerySlot() == &QueryGameObjectSpriteRenderer)
        SetSpriteRendererQuery(nullptr);
    if (GetSpriteTilingServices().getRendererTiling == &GetGameObjectSpriteTiling)
        GetSpriteTilingServices().getRendererTiling = nullptr;
    GetGlobalCallbacks().didInitialiseEngineGraphics.Unregister(&CreateMaskStencilStatesCallback);
    RegisterRenderNodeCallbacks(kRendererSprite, nullptr, nullptr, nullptr, nullptr);
    GetRendererTypeDispatch().UnregisterType(kRendererSprite);
}
} // namespace

// A renderer has its render data from construction until CleanupBeforeDestroy, so the methods in
// between use m_RenderData without a null check.
SpriteRenderer::SpriteRenderer(MemLabelId label, int creationMode) : Renderer(kRendererSprite, label, creationMode), m_RenderData(NewRenderData())
{
    m_RendererData.flags &= ~(7u << 6); // casts no shadows, receives none
    m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

SpriteRenderer::~SpriteRenderer()
{
    // CleanupBeforeDestroy leaves the pointer null; this covers a renderer that is deleted without
    // having gone through it.
    if (m_RenderData != nullptr)
        DeleteRenderData(m_RenderData);
}

// One field list serves each kind of transfer, and its order is the stored layout: moving a field
// or an Align changes how existing data is read. m_LastDrawMode is left out on purpose of the
// comparison in OnLoaded, which needs the mode from before the transfer.
template<typename Fields>
void SpriteRenderer::TransferFields(Fields& fields)
{
    fields.Reference("m_Sprite", m_Sprite, "Sprite");
    fields.Value("m_Color", m_Color);
    fields.Align();
    fields.Basic("m_FlipX", m_FlipX);
    fields.Basic("m_FlipY", m_FlipY);
    fields.Align();
    fields.Basic("m_DrawMode", m_DrawMode, 0, "int");
    fields.Value("m_Size", m_Size);
    fields.Basic("m_AdaptiveModeThreshold", m_AdaptiveModeThreshold);
    fields.Basic("m_SpriteTileMode", m_SpriteTileMode, 0, "int");
    fields.Basic("m_WasSpriteAssigned", m_WasSpriteAssigned, 0x800001);
    fields.Align();
    fields.Basic("m_MaskInteraction", m_MaskInteraction, 0, "int");
    fields.Basic("m_SpriteSortPoint", m_SpriteSortPoint, 0x800000, "int");
}

NUVRO_DEFINE_FIELD_TRANSFERS(SpriteRenderer)

void SpriteRenderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_DrawMode = kSpriteDrawModeSimple;
    // Set together with the draw mode, so that OnLoaded does not take the defaults for a mode
    // change and rescale the transform.
    m_LastDrawMode = kSpriteDrawModeSimple;
    m_SpriteTileMode = kSpriteTileModeContinuous;
    m_AdaptiveModeThreshold = 0.5f;
    m_Size = Vector2f(1, 1);
    m_MaskInteraction = kSpriteMaskInteractionNone;
}

void SpriteRenderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettings();
    SetMaterialID(settings != nullptr ? settings->GetDefaultSpriteMaterial(0) : 0, 0);
    // Goes through the setter so that leaving another mode also adjusts the transform's scale and
    // rebuilds the render data. If the mode is already simple it returns at once.
    SetDrawMode(kSpriteDrawModeSimple);
    if (RenderableSprite* sprite = dynamic_cast<RenderableSprite*>(m_Sprite.Get()))
        m_Size = NaturalSize(*sprite);
    m_SpriteSortPoint = kSpriteSortPointCenter;
}

void SpriteRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // A sprite renderer has exactly one material slot; AddAsRenderNode refuses to draw with two or
    // more.
    if (GetMaterialCount() != 1)
        SetMaterialCount(1);
}

void SpriteRenderer::CleanupBeforeDestroy()
{
    // Taken off the sprite's user list before anything is torn down, so the sprite does not keep a
    // renderer that is going away.
    if (m_HeldSprite != nullptr)
        m_HeldSprite->RemoveSpriteUser(*this);
    m_HeldSprite = nullptr;
    Super::CleanupBeforeDestroy();
    // A started job holds its own reference on the mesh it fills.
    m_TilingJobFence.Clear();
    // An unstarted job still has a mesh reference that nobody else will give back, so it is
    // discarded here.
    if (m_TilingJobPending && !m_TilingJob.started)
        DiscardUnstartedTilingJob(m_TilingJob);
    m_TilingJob = SpriteTilingJobData();
    m_TilingJobPending = false;
    DeleteRenderData(m_RenderData);
    m_RenderData = nullptr;
}

// An object that is missing or does not implement RenderableSprite gives null, which callers treat
// as having no sprite.
RenderableSprite* SpriteRenderer::ResolveSprite() const
{
    return dynamic_cast<RenderableSprite*>(m_Sprite.Get());
}

void SpriteRenderer::UpdateSpriteUser(bool updateBounds)
{
    RenderableSprite* resolved = ResolveSprite();
    // Compares the resolved objects and not the IDs, so a sprite that becomes available later
    // under the same ID is picked up as well.
    if (resolved == m_HeldSprite)
        return;
    if (m_HeldSprite != nullptr)
        m_HeldSprite->RemoveSpriteUser(*this);
    m_HeldSprite = resolved;
    if (updateBounds)
        StoreLocalBounds();
    if (resolved != nullptr)
        resolved->AddSpriteUser(*this);
}

void SpriteRenderer::RefreshSprite()
{
    // The user is updated before the rebuild because RebuildRenderData works from m_HeldSprite and
    // would otherwise generate geometry for the previous sprite.
    UpdateSpriteProperties();
    UpdateSpriteUser(true);
    RebuildRenderData();
}

void SpriteRenderer::SetSprite(int32_t instanceID)
{
    if (instanceID == m_Sprite.GetInstanceID())
        return;
    RenderableSprite* next = dynamic_cast<RenderableSprite*>(Object::IDToPointer(instanceID));
    // The natural size is adopted only when going from no sprite to a sprite; replacing one sprite
    // by another keeps the size that was set. The test looks at the old reference, so it must come
    // before the new ID is stored.
    if (dynamic_cast<RenderableSprite*>(m_Sprite.Get()) == nullptr && next != nullptr)
        m_Size = NaturalSize(*next);
    m_Sprite.SetInstanceID(instanceID);
    RefreshSprite();
}

void SpriteRenderer::SetDrawMode(SpriteDrawMode mode)
{
    if (mode == m_DrawMode)
        return;
    m_DrawMode = mode;
    if (mode != kSpriteDrawModeSimple && m_HeldSprite != nullptr && (m_HeldSprite->GetRenderData().settings & kSpriteSettingsTightMesh) != 0)
        WarningStringObject("Sprite Tiling might not appear correctly because the Sprite used is not generated with Full Rect. To fix this, change "
                            "the Mesh Type in the Sprite's import setting to Full Rect",
                            GetInstanceID());
    // Must run before the rebuild: it compares the stored bounds of the old mode with those of the
    // new one, and RebuildRenderData overwrites the stored bounds.
    AdjustScaleForDrawMode();
    RebuildRenderData();
}

// In simple mode the box is the sprite's own; in the other modes it spans m_Size around the pivot.
// Without a sprite it is an empty box at the origin.
AABB SpriteRenderer::ComputeLocalBounds(SpriteDrawMode mode) const
{
    RenderableSprite* sprite = dynamic_cast<RenderableSprite*>(m_Sprite.Get());
    if (sprite == nullptr)
        return AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    if (mode == kSpriteDrawModeSimple)
    {
        AABB bounds = sprite->GetBounds();
        // Flipping mirrors the box about the pivot, so the centre changes sign while the extent
        // stays the same.
        if (m_FlipX)
            bounds.m_Center.x = -bounds.m_Center.x;
        if (m_FlipY)
            bounds.m_Center.y = -bounds.m_Center.y;
        return bounds;
    }
    const float sx = m_FlipX ? -1.0f : 1.0f;
    const float sy = m_FlipY ? -1.0f : 1.0f;
    const Vector2f pivot = sprite->GetNormalizedPivot();
    // With size (4, 2), pivot (0.25, 0.5) and no flip, x runs from -1 to 3 and y from -1 to 1:
    // centre (1, 0, 0), extent (2, 1, 0.1). Flipping x gives -3 to 1 and a centre of -1. A flip
    // swaps which edge is the larger, hence the min and max below.
    const float x0 = sx * m_Size.x * (1.0f - pivot.x);
    const float x1 = -sx * m_Size.x * pivot.x;
    const float y0 = sy * m_Size.y * (1.0f - pivot.y);
    const float y1 = -sy * m_Size.y * pivot.y;
    const Vector3f low(std::min(x0, x1), std::min(y0, y1), -0.1f);
    const Vector3f high(std::max(x0, x1), std::max(y0, y1), 0.1f);
    return AABB((low + high) * 0.5f, (high - low) * 0.5f);
}

SpriteTilingProperty SpriteRenderer::GetSpriteTilingProperty() const
{
    SpriteTilingProperty property;
    property.drawMode = m_DrawMode;
    const RenderableSprite* sprite = m_HeldSprite;
    // Without a held sprite only the draw mode is filled in; the other fields keep their defaults.
    if (sprite == nullptr)
        return property;
    const float pixelsPerUnit = sprite->GetPixelsPerUnit();
    const Vector4f border = sprite->GetBorder();
    // The border is stored in pixels and handed on in units: 16 pixels at 100 pixels per unit
    // become 0.16.
    property.border = Vector4f(border.x / pixelsPerUnit, border.y / pixelsPerUnit, border.z / pixelsPerUnit, border.w / pixelsPerUnit);
    property.pivot = sprite->GetNormalizedPivot();
    property.oldSize = NaturalSize(*sprite);
    property.newSize = m_Size;
    property.adaptiveTiling = m_SpriteTileMode == kSpriteTileModeAdaptive;
    property.adaptiveTilingThreshold = m_AdaptiveModeThreshold;
    return property;
}

void SpriteRenderer::UpdateSpriteProperties()
{
    RenderableSprite* sprite = dynamic_cast<RenderableSprite*>(m_Sprite.Get());
    // Without a sprite the property sheet is left as it was.
    if (sprite == nullptr)
        return;
    static const int32_t s_MainTex = GetPropertyNameID("_MainTex");
    static const int32_t s_MainTexTexelSize = GetPropertyNameID("_MainTex_TexelSize");
    static const int32_t s_MaskInteractionEnabled = GetPropertyNameID("_MaskInteractionEnabled");
    ShaderPropertySheet& sheet = GetWritablePropertySheet();
    sheet.Reserve(3);
    const Object* object = Object::IDToPointer(sprite->GetRenderData().textureInstanceID);
    // The ID may belong to an object of another class, so the type is checked before the static
    // cast.
    const Texture* texture = object != nullptr && object->IsDerivedFrom(Texture::GetTypeStatic()) ? static_cast<const Texture*>(object) : nullptr;
    // These zeros are written when there is no texture, so the sheet does not keep the values of
    // the previous sprite.
    Vector4f texelSize(0, 0, 0, 0);
    ShaderTextureID textureID = 0;
    if (texture != nullptr)
    {
        textureID = texture->GetTextureID().m_ID;
        float texelX = 0;
        float texelY = 0;
        texture->GetTexelSize(texelX, texelY);
        // The first two components are the size of one texel, the last two the size of the texture
        // data, for example 256 and 128.
        texelSize = Vector4f(texelX, texelY, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    }
    sheet.SetTextureWithID(s_MainTex, textureID, kTexDim2D, 0);
    sheet.SetVector(s_MainTexTexelSize, texelSize);
    sheet.SetFloat(s_MaskInteractionEnabled, m_MaskInteraction != kSpriteMaskInteractionNone ? 1.0f : 0.0f);
    // Computed after the three values are set, so that the hash covers them.
    sheet.ComputeHash();
}

void SpriteRenderer::StoreLocalBounds()
{
    m_LocalAABB = ComputeLocalBounds(m_DrawMode);
    MarkTransformDirty();
}

// An empty fence means that no job was started. Clearing it after the wait makes further calls
// return at once.
void SpriteRenderer::WaitForTilingJob()
{
    if (!m_TilingJobFence.IsEmpty())
    {
        SyncFences(&m_TilingJobFence, 1);
        m_TilingJobFence.Clear();
    }
}

// The order matters: the upload reads the mesh the job fills, so the job must have ended first.
// Resetting the job record last marks the geometry as finished.
void SpriteRenderer::CompleteTilingJob()
{
    WaitForTilingJob();
    UpdateGpuMesh(*m_RenderData);
    m_TilingJobPending = false;
    m_TilingJob = SpriteTilingJobData();
}

void SpriteRenderer::DiscardTilingJob()
{
    if (!m_TilingJobPending)
        return;
    // A started job cannot be taken back, so it is waited for and its result ignored. An unstarted
    // one is dropped together with its mesh reference.
    if (m_TilingJob.started)
        WaitForTilingJob();
    else
        DiscardUnstartedTilingJob(m_TilingJob);
    m_TilingJob = SpriteTilingJobData();
    m_TilingJobPending = false;
}

// With a drawable sprite this prepares new geometry if the mode needs it, stores the bounds and
// tells the game object. Without one it drops the generated geometry. The tiling job is only
// prepared here; PrepareRenderData starts it.
void SpriteRenderer::RebuildRenderData()
{
    if (m_HeldSprite != nullptr && SpriteCanRender(*m_HeldSprite))
    {
        // OnLoaded reads this to tell a first sprite, whose natural size is adopted, from one that
        // already had its size.
        m_WasSpriteAssigned = true;
        if (m_DrawMode != kSpriteDrawModeSimple)
        {
            const SpriteRenderData& spriteData = m_HeldSprite->GetRenderData();
            m_RenderData->textureInstanceID = spriteData.textureInstanceID;
            m_RenderData->alphaTextureInstanceID = spriteData.alphaTextureInstanceID;
            // The old job writes into the same mesh that the generator is given below, so it must
            // be finished or dropped first.
            DiscardTilingJob();
            if (m_RenderData->meshData == nullptr)
                m_RenderData->meshData = NuvroNew<SharedMeshData>(kMemSprites, kMemSprites);
            const SpriteRenderingServices& services = GetSpriteRenderingServices();
            m_TilingJobPending = services.generateTiledGeometry != nullptr &&
                                 services.generateTiledGeometry(*m_RenderData->meshData, m_Size, m_DrawMode, m_SpriteTileMode == kSpriteTileModeAdaptive,
                                                                *m_HeldSprite, m_TilingJob, m_AdaptiveModeThreshold);
            // Set whether or not a job is pending, so the next full PrepareRenderData uploads the
            // mesh in either case.
            m_RenderData->gpuMeshStale = true;
        }
        StoreLocalBounds();
        if (GetGameObject() != nullptr)
        {
            const SpriteTilingProperty property = GetSpriteTilingProperty();
            // The property is a local, so receivers may use the pointer only during the call.
            SendMessageToGameObject(GetSpriteTilingPropertyChangeMessage(), &property);
        }
        return;
    }
    m_WasSpriteAssigned = false;
    if (m_RenderData->meshData != nullptr && m_RenderData->meshData->vertexCount != 0)
    {
        DiscardTilingJob();
        DeleteRenderData(m_RenderData);
        // A new record replaces the old one instead of the mesh being emptied, since render nodes
        // may still hold references to that mesh.
        m_RenderData = NewRenderData();
    }
}

// Changes the transform's scale so that the sprite keeps its visible size across a mode change. If
// the stored half-width was 1 and the new one is 2, a scale of 3 becomes 1.5. m_LocalAABB must
// still hold the old mode's bounds.
void SpriteRenderer::AdjustScaleForDrawMode()
{
    if (dynamic_cast<RenderableSprite*>(m_Sprite.Get()) == nullptr)
        return;
    const Vector3f oldExtent = m_LocalAABB.m_Extent;
    // Bounds that are not finite would carry over into the transform, so the scale is then left
    // alone.
    if (!std::isfinite(oldExtent.x) || !std::isfinite(oldExtent.y) || !std::isfinite(m_LocalAABB.m_Center.x) ||
        !std::isfinite(m_LocalAABB.m_Center.y))
        return;
    const Vector3f newExtent = ComputeLocalBounds(m_DrawMode).m_Extent;
    Transform* transform = GetGameObject() != nullptr ? GetGameObject()->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
        return;
    Vector3f scale = transform->GetLocalScale();
    scale.x = scale.x * oldExtent.x / newExtent.x;
    scale.y = scale.y * oldExtent.y / newExtent.y;
    transform->SetLocalScale(scale);
}

void SpriteRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    UpdateSpriteProperties();
    UpdateSpriteUser(true);
    // For these load modes the draw mode is just recorded; the size and the transform's scale stay
    // as they were loaded.
    if ((loadMode & 7) != 0)
    {
        m_LastDrawMode = m_DrawMode;
        WaitForTilingJob();
    }
    else
    {
        // No drawable sprite was recorded before, so m_Size takes the natural size of the one just
        // set.
        if (!m_WasSpriteAssigned && m_HeldSprite != nullptr)
            m_Size = NaturalSize(*m_HeldSprite);
        // m_LastDrawMode is not transferred, so it still has the mode from before the fields were
        // read. The comparison must come before the next line overwrites it.
        const bool modeChanged = m_LastDrawMode != m_DrawMode;
        m_LastDrawMode = m_DrawMode;
        WaitForTilingJob();
        if (modeChanged)
            AdjustScaleForDrawMode();
    }
    RebuildRenderData();
}

// With startOnly set, this starts what can run ahead and tells whether the mesh is ready to draw
// now. Otherwise it finishes the work before it returns.
bool SpriteRenderer::PrepareRenderData(bool startOnly)
{
    if (startOnly)
    {
        if (m_HeldSprite == nullptr)
            return false;
        if (m_DrawMode == kSpriteDrawModeSimple)
            return m_HeldSprite->IsMeshCurrent();
        if (m_TilingJobPending && !m_TilingJob.started && GetSpriteRenderingServices().startTilingJob != nullptr)
        {
            // The flag keeps a later call from starting the job twice, and tells the discard paths
            // to wait for the job instead of dropping it.
            m_TilingJob.started = true;
            GetSpriteRenderingServices().startTilingJob(m_TilingJob, m_TilingJobFence);
        }
        // This branch does not clear the pending flag itself, so a generated mesh counts as ready
        // only after a full call has completed the job and uploaded it.
        return m_RenderData->gpuMesh != nullptr && !m_RenderData->gpuMeshStale && !m_TilingJobPending;
    }
    // Nothing has to be prepared without a sprite, so the full call reports success where the
    // startOnly call reports false.
    if (m_HeldSprite == nullptr)
        return true;
    if (m_DrawMode == kSpriteDrawModeSimple)
        return m_HeldSprite->PrepareMesh();
    // The mesh can be stale without a job, for example after ReleaseSpriteRendererResources; it is
    // then uploaded again without being generated anew.
    if (m_TilingJobPending || m_RenderData->gpuMeshStale)
    {
        if (m_TilingJobPending && !m_TilingJob.started && GetSpriteRenderingServices().startTilingJob != nullptr)
        {
            m_TilingJob.started = true;
            GetSpriteRenderingServices().startTilingJob(m_TilingJob, m_TilingJobFence);
        }
        else if (m_TilingJobPending && !m_TilingJob.started && m_TilingJob.meshData != nullptr)
            m_TilingJob.meshData->Release(); // no one can run the job: its reference goes with it
        CompleteTilingJob();
    }
    return true;
}

// The returned mesh is borrowed, and a caller that keeps it must add a reference. Callers that do
// not need the GPU mesh pass null for gpuMesh.
SharedMeshData* SpriteRenderer::GetDrawMeshData(void** gpuMesh)
{
    if (m_HeldSprite == nullptr)
        return nullptr;
    if (m_DrawMode != kSpriteDrawModeSimple)
    {
        WaitForTilingJob();
        SharedMeshData* own = m_RenderData->meshData;
        // A generated mesh that does not have exactly one sub-mesh with indices is passed over,
        // and the sprite's own mesh is drawn instead.
        if (own != nullptr && own->subMeshes.size() == 1 && own->subMeshes[0].indexCount != 0)
        {
            if (gpuMesh != nullptr)
                *gpuMesh = m_RenderData->gpuMesh;
            return own;
        }
    }
    if (gpuMesh != nullptr)
        *gpuMesh = m_HeldSprite->GetGpuMesh();
    return m_HeldSprite->GetMeshData();
}

int32_t SpriteRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (GetMaterialCount() >= 2)
    {
        char message[512];
        std::snprintf(message, sizeof(message),
                      "%s has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to reset the SpriteRenderer's material list.",
                      GetGameObject() != nullptr ? GetGameObject()->GetName() : "");
        WarningStringObject(message, GetInstanceID());
        // A result of -1 means that no node was written; otherwise the result is the index of the
        // node.
        return -1;
    }
    // Resolved again at draw time, because the object behind the reference may have changed since
    // the last refresh.
    UpdateSpriteUser(true);
    if (m_HeldSprite == nullptr || context.scratch == nullptr)
        return -1;
    PrepareRenderData(false);
    void* gpuMesh = nullptr;
    SharedMeshData* mesh = GetDrawMeshData(&gpuMesh);
    if (!IsUsableMesh(mesh))
        return -1;
    // Reserved before the reference is taken: a node that is not counted must hold nothing.
    SpriteRendererNodeData* payload = static_cast<SpriteRendererNodeData*>(context.scratch->Reserve(sizeof(SpriteRendererNodeData)));
    if (payload == nullptr)
        return -1;
    // The node may be drawn after this renderer has replaced its mesh, so it takes its own
    // references, which ReleaseSpriteNode gives back.
    mesh->AddRef();
    if (gpuMesh != nullptr && GetSpriteRenderingServices().holdGpuMesh != nullptr)
        GetSpriteRenderingServices().holdGpuMesh(gpuMesh);
    // The scratch block is raw memory, so the payload is constructed in place before its fields
    // are set.
    new (payload) SpriteRendererNodeData();
    payload->gpuMesh = gpuMesh;
    payload->meshData = mesh;
    payload->color[0] = m_Color.r;
    payload->color[1] = m_Color.g;
    payload->color[2] = m_Color.b;
    payload->color[3] = m_Color.a;
    payload->flipX = m_FlipX ? 1 : 0;
    payload->flipY = m_FlipY ? 1 : 0;
    payload->maskInteraction = m_MaskInteraction;

    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    // Off the main thread the variant that builds nothing is used.
    if (context.mainThread)
        FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
    node.instanceID = GetInstanceID();
    node.rendererType = kRendererSprite;
    node.rendererData = payload;
    // The key comes from the sprite, so renderers of one sprite share it even when each draws its
    // own generated mesh.
    node.meshKey = m_HeldSprite->GetRuntimeID();
    node.reflectionProbeIndices[0] = node.reflectionProbeIndices[1] = -1;
    node.data.lightmapIndex = node.data.lightmapIndexDynamic = 0xFFFF;
    node.draw = SpriteRendererDrawRoutine();
    node.customCallback = GetSpriteRenderingServices().batchDraw;
    // Must be set once the references are taken, since they are given back through this callback.
    node.cleanupCallback = &ReleaseSpriteNode;
    node.reservedWords[1] = kSpriteNodeCustomDraw;
    return static_cast<int32_t>(context.nodeIndex);
}

const dynamic_array<SpriteRendererRenderData*>& GetSpriteRendererRenderDataList() { return RenderDataList(); }

DeviceStencilState* CreateMaskInteractionStencilState(int32_t interaction)
{
    // An interaction outside the enumeration gives null, as does a missing device.
    if (!HasGfxDevice() || interaction < kSpriteMaskInteractionNone || interaction > kSpriteMaskInteractionVisibleOutsideMask)
        return nullptr;
    GfxStencilState state;
    state.stencilEnable = interaction != kSpriteMaskInteractionNone;
    if (state.stencilEnable)
    {
        state.readMask = 0xFF;
        // Sprites test against the stencil but must not change it, so that later sprites see the
        // same mask.
        state.writeMask = 0x00;
        // The stencil test compares the reference with the stored value. With a reference of 1,
        // less-or-equal passes where the mask wrote 1 and fails on 0, while greater passes on 0
        // and fails on 1.
        const uint8_t compare = interaction == kSpriteMaskInteractionVisibleInsideMask ? kStencilFuncLessEqual : kStencilFuncGreater;
        state.stencilFuncFront = state.stencilFuncBack = compare;
        state.stencilPassOpFront = state.stencilFailOpFront = state.stencilZFailOpFront = 0;
        state.stencilPassOpBack = state.stencilFailOpBack = state.stencilZFailOpBack = 0;
    }
    return GetGfxDevice().CreateStencilState(state);
}

void CreateSpriteMaskStencilStates()
{
    // Without a device the table is left as it is.
    if (!HasGfxDevice())
        return;
    for (int32_t interaction = kSpriteMaskInteractionNone; interaction <= kSpriteMaskInteractionVisibleOutsideMask; ++interaction)
        s_MaskStencilStates[interaction] = CreateMaskInteractionStencilState(interaction);
}

const DeviceStencilState* GetSpriteMaskStencilState(SpriteMaskInteraction interaction)
{
    // The range check protects the three-entry table from a stored value outside the enumeration.
    return interaction >= 0 && interaction < 3 ? s_MaskStencilStates[interaction] : nullptr;
}

// Lets go of the device resources while the renderers and their CPU meshes stay. Marking the GPU
// meshes stale makes the next full PrepareRenderData upload them again.
void ReleaseSpriteRendererResources()
{
    for (SpriteRendererRenderData* data : RenderDataList())
    {
        if (data->gpuMesh != nullptr && GetSpriteRenderingServices().releaseGpuMesh != nullptr)
            GetSpriteRenderingServices().releaseGpuMesh(*data);
        data->gpuMesh = nullptr;
        data->gpuMeshStale = true;
    }
    for (DeviceStencilState*& state : s_MaskStencilStates)
        state = nullptr;
}

void RegisterSpriteRendererClass()
{
    // The initialise and cleanup functions are handed over with the type and run with the type
    // registry's callbacks, not at this call.
    RegisterObjectClass({&SpriteRenderer::s_Type, Renderer::GetTypeStatic(), "SpriteRenderer", "", "Core", 212, sizeof(SpriteRenderer),
                         &ProduceObjectOfType<SpriteRenderer>, &InitializeSpriteRendererClass, nullptr, &CleanupSpriteRendererClass});
}
