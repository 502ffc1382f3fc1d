/*
 * Finds the tilemap chunks a camera sees, has the cache build them and turns them into one render
 * node. After culling, control runs from UpdateTilemapsSeenByCamera to
 * UpdateVisibleChunksForCells, which stores m_VisibleCells; AddChunkRenderNode later reads its
 * range from there, so the update must come before node preparation. Messages from the tilemap and
 * its game object record changes as m_Cache.changeStamp for the whole cache or as buildStamp for a
 * single chunk, and the next update acts on them. Build jobs use the cache, so it is synced before
 * it is cleared or destroyed.
 */
#include "Modules/Tilemap/TilemapRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapChunkDrawing.h"
#include "Modules/Tilemap/TilemapMessages.h"
#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTransformUpdate.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPose.h"

TypeRecord TilemapRenderer::s_Type;

namespace
{
constexpr uint32_t kFieldFlags = 0x800000;
constexpr uint32_t kVectorFlags = 0x200000;

// Gives frame 0 where there is no time manager, so stamping also works before or without one.
int32_t FrameFromTimeManager()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Replaceable so that a caller can drive chunk ages by hand. Stamps and ages in this file are read
// through CurrentFrame and therefore share one clock.
TilemapFrameCounter s_FrameCounter = &FrameFromTimeManager;

int32_t CurrentFrame()
{
    return s_FrameCounter != nullptr ? s_FrameCounter() : 0;
}

int32_t FloorDivideToChunk(float value, float divisor)
{
    // Rounds down and not towards zero: cell -1 with chunks of 4 gives -0.25 and so chunk -1,
    // where a plain cast would put it in chunk 0 beside cells 0 to 3.
    return static_cast<int32_t>(std::floor(value / divisor));
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Hashes the content of the first material, so editing it counts as a change just as replacing it
// does. A missing material gives 0.
uint32_t MaterialHash(const Renderer& renderer)
{
    const Material* material = renderer.GetMaterialCount() > 0 ? PPtr<Material>(renderer.GetMaterialID(0)).Get() : nullptr;
    return material != nullptr ? material->ComputeContentHash() : 0;
}

// Chunk-mode nodes draw their chunk list alone and let its meshes go when released.
void DrawTilemapChunkNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t, int)
{
    if (nodeIndex >= queue.nodes.size() || !HasGfxDevice())
        return;
    const TilemapChunkDrawList* list = static_cast<const TilemapChunkDrawList*>(queue.nodes[nodeIndex].rendererData);
    if (list != nullptr)
        DrawTilemapChunks(GetGfxDevice(), list, 1);
}

void ReleaseTilemapChunkNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    // The node stores its data as const, but the list was created for this node alone by
    // AddChunkRenderNode, so it may be changed and destroyed here.
    TilemapChunkDrawList* list = const_cast<TilemapChunkDrawList*>(static_cast<const TilemapChunkDrawList*>(node.rendererData));
    if (list == nullptr)
        return;
    // Each mesh in the list is held for the node. Skipping a release would keep the mesh alive
    // after the cache has dropped it.
    for (TilemapChunkMesh* mesh : list->chunks)
        mesh->Release();
    // The list was built by placement new in scratch memory, so only its destructor runs and the
    // memory is left to the scratch allocator. Clearing the pointer makes a second release return
    // early.
    list->~TilemapChunkDrawList();
    node.rendererData = nullptr;
}

void UpdateTilemapRenderers(RendererJobData* jobData, uint32_t batch, const TransformAccess* accesses, const uint64_t* masks, uint32_t count)
{
    UpdateRendererTransforms<TilemapRenderer>(jobData, batch, accesses, masks, count);
}

// After a camera culled: every visible tilemap renderer finds and builds its chunks.
void UpdateTilemapsSeenByCamera(void** renderers, size_t count, void* camera)
{
    if (camera == nullptr)
        return;
    const RendererCallbackCameraData& data = *static_cast<const RendererCallbackCameraData*>(camera);
    // The pointers must have been stored as BaseRenderer pointers. Casting from void in two steps
    // lets the compiler adjust the address if that base does not lie at the start of the object.
    for (size_t i = 0; i < count; ++i)
        static_cast<TilemapRenderer*>(static_cast<BaseRenderer*>(renderers[i]))->UpdateVisibleChunks(data.clipPlanes);
}

// The receiver cast in this and the next three handlers holds because the table registers them for
// the TilemapRenderer type. What data points to depends on the message: here a change mask.
void RendererOnTilemapChangedMessage(Object* receiver, int32_t, const void* data)
{
    static_cast<TilemapRenderer*>(receiver)->OnTilemapChanged(*static_cast<const int32_t*>(data));
}

void RendererOnTileChangedMessage(Object* receiver, int32_t, const void* data)
{
    const TilemapTileChangeInfo& info = *static_cast<const TilemapTileChangeInfo*>(data);
    static_cast<TilemapRenderer*>(receiver)->OnTilemapTileChanged(info.position, info.mask);
}

void RendererOnComponentAddedMessage(Object* receiver, int32_t, const void* data)
{
    // Here data is the component itself and not a pointer to a structure that names it.
    static_cast<TilemapRenderer*>(receiver)->OnComponentAdded(static_cast<Object*>(const_cast<void*>(data)));
}

void RendererOnComponentRemovedMessage(Object* receiver, int32_t, const void* data)
{
    static_cast<TilemapRenderer*>(receiver)->OnComponentRemoved(static_cast<Object*>(const_cast<void*>(data)));
}

void InitializeTilemapRendererClass()
{
    GetRendererTypeDispatch().RegisterType(kRendererTilemap, 0, &UpdateTilemapRenderers, &DefaultRendererJobBegin, &DefaultRendererJobBeginSingle,
                                           &DefaultRendererJobEnd);
    MessageDispatchTable& table = GetMessageDispatchTable();
    const TypeRecord* type = TilemapRenderer::GetTypeStatic();
    table.RegisterHandler(type, GetTilemapChangedMessage(), &RendererOnTilemapChangedMessage, nullptr);
    table.RegisterHandler(type, GetTilemapTileChangedMessage(), &RendererOnTileChangedMessage, nullptr);
    table.RegisterHandler(type, GetDidAddComponentMessage(), &RendererOnComponentAddedMessage, Nuvro::Component::GetTypeStatic());
    table.RegisterHandler(type, GetDidRemoveComponentMessage(), &RendererOnComponentRemovedMessage, Nuvro::Component::GetTypeStatic());
    RegisterRenderNodeCallbacks(kRendererTilemap, &TilemapRenderer::PrepareRenderNodes, &TilemapRenderer::PrepareRenderNodesJob, nullptr, nullptr);
    // Removing the callback before adding it keeps a single entry when the class is initialised
    // again. Twice in the list, it would update the renderers twice per camera.
    GetGlobalCallbacks().rendererTypeCallbacks[kRendererTilemap].Unregister(&UpdateTilemapsSeenByCamera);
    GetGlobalCallbacks().rendererTypeCallbacks[kRendererTilemap].Register(&UpdateTilemapsSeenByCamera);
    CallbackList<>& initialised = GetGlobalCallbacks().didInitialiseEngineGraphics;
    if (!initialised.Contains(&CreateTilemapMaskStencilStates))
        initialised.Register(&CreateTilemapMaskStencilStates);
    GfxDeviceStartupCallbacks().Unregister(&CreateTilemapMaskStencilStates); // entered once
    // The stencil states follow the graphics device: created at its startup and cleared at its
    // cleanup, so a new device gets states of its own.
    GfxDeviceStartupCallbacks().Register(&CreateTilemapMaskStencilStates);
    GfxDeviceCleanupCallbacks().Unregister(&ClearTilemapMaskStencilStates);
    GfxDeviceCleanupCallbacks().Register(&ClearTilemapMaskStencilStates);
}

// Takes out the camera and node callbacks before the type leaves the dispatch, so that neither
// culling nor node preparation calls into a class that is gone.
void CleanupTilemapRendererClass()
{
    GetGlobalCallbacks().rendererTypeCallbacks[kRendererTilemap].Unregister(&UpdateTilemapsSeenByCamera);
    GfxDeviceStartupCallbacks().Unregister(&CreateTilemapMaskStencilStates);
    GfxDeviceCleanupCallbacks().Unregister(&ClearTilemapMaskStencilStates);
    RegisterRenderNodeCallbacks(kRendererTilemap, nullptr, nullptr, nullptr, nullptr);
    GetRendererTypeDispatch().UnregisterType(kRendererTilemap);
}
} // namespace

void SetTilemapFrameCounter(TilemapFrameCounter counter)
{
    // Passing null brings the time manager's counter back, which is how a caller ends its
    // override.
    s_FrameCounter = counter != nullptr ? counter : &FrameFromTimeManager;
}

TilemapRenderer::TilemapRenderer(MemLabelId label, int creationMode) : Renderer(kRendererTilemap, label, creationMode)
{
    // An empty box at the origin stands until UpdateLocalBounds finds a tilemap to measure.
    m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

TilemapRenderer::~TilemapRenderer()
{
    // A build may still be running when the object goes, and it must end before the cache member
    // is destroyed.
    m_Cache.SyncBuilds();
}

// One description serves the transfers that the macro below defines. The names, type strings and
// order of the fields are the saved layout, so a change to them affects data already written.
template<typename Fields>
void TilemapRenderer::TransferFields(Fields& fields)
{
    fields.Record("m_ChunkSize", "int3_storage", &m_ChunkSize, [&] {
        fields.Basic("x", m_ChunkSize.x);
        fields.Basic("y", m_ChunkSize.y);
        fields.Basic("z", m_ChunkSize.z);
    }, kFieldFlags | kVectorFlags);
    fields.Value("m_ChunkCullingBounds", m_ChunkCullingBounds, kFieldFlags | kVectorFlags);
    fields.Basic("m_MaxChunkCount", m_MaxChunkCount, kFieldFlags);
    fields.Basic("m_MaxFrameAge", m_MaxFrameAge, kFieldFlags);
    fields.Basic("m_SortOrder", m_SortOrder, kFieldFlags, "int");
    fields.Basic("m_Mode", m_Mode, kFieldFlags, "int");
    fields.Basic("m_DetectChunkCullingBounds", m_DetectChunkCullingBounds, kFieldFlags, "int");
    fields.Basic("m_MaskInteraction", m_MaskInteraction, kFieldFlags, "int");
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(TilemapRenderer)

void TilemapRenderer::ResetToDefaults()
{
    Super::ResetToDefaults();
    m_ChunkSize = Vector3Int(32, 32, 32);
    m_ChunkCullingBounds = Vector3f(0, 0, 0);
    m_MaxChunkCount = 16;
    m_MaxFrameAge = 16;
    m_SortOrder = 0;
    m_Mode = 0;
    m_DetectChunkCullingBounds = 0;
    m_MaskInteraction = 0;
}

// Sets up the default material before its hash is taken, so the first update does not take that
// material for a change. Culling bounds are left to be detected then, when tiles may exist.
void TilemapRenderer::Reset()
{
    Super::Reset();
    SetMaterialCount(1);
    const GraphicsSettings* settings = GetGraphicsSettings();
    SetMaterialID(settings != nullptr ? settings->GetDefaultSpriteMaterial(0) : 0, 0);
    ResetToDefaults();
    m_Cache.changeStamp = 0;
    m_MaterialStamp = MaterialHash(*this);
    m_CullingBoundsNeedDetection = true;
}

void TilemapRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data can hold anything, and the chunk size is a divisor for chunk coordinates. A
    // stored 0 or -3 becomes 1.
    m_ChunkSize.x = std::max(m_ChunkSize.x, 1);
    m_ChunkSize.y = std::max(m_ChunkSize.y, 1);
    m_ChunkSize.z = std::max(m_ChunkSize.z, 1);
    // One material slot is the rule for this renderer: AddAsRenderNode refuses a renderer with
    // more than one.
    if (GetMaterialCount() != 1)
        SetMaterialCount(1);
    m_ChunkCullingBounds.x = std::max(m_ChunkCullingBounds.x, 0.0f);
    m_ChunkCullingBounds.y = std::max(m_ChunkCullingBounds.y, 0.0f);
    m_ChunkCullingBounds.z = std::max(m_ChunkCullingBounds.z, 0.0f);
}

void TilemapRenderer::OnLoaded(int loadMode)
{
    Super::OnLoaded(loadMode);
    GameObject* gameObject = GetGameObject();
    // On an inactive game object m_Tilemap keeps what it had. The lookup comes before
    // UpdateLocalBounds, which does nothing without a tilemap.
    if (gameObject != nullptr && gameObject->IsActive())
        m_Tilemap = gameObject->QueryComponent<Tilemap>();
    if ((loadMode & (0x1 | 0x4 | 0x8)) != 0)
        UpdateLocalBounds();
    // Loading writes the field directly, so its value is copied to the property sheet here for the
    // shader to see.
    GetWritablePropertySheet().SetFloat(GetPropertyNameID("_MaskInteraction"), static_cast<float>(m_MaskInteraction));
}

void TilemapRenderer::CleanupBeforeDestroy()
{
    Super::CleanupBeforeDestroy();
    // A build still running could use chunks that Clear is about to drop, so the wait must come
    // first.
    m_Cache.SyncBuilds();
    m_Cache.Clear();
}

Tilemap* TilemapRenderer::GetTilemap() const
{
    return m_Tilemap.Get();
}

// Made afresh from the current settings on each use. The same layout must serve to place a cell
// and to look up a chunk, or the two would disagree on coordinates. Without a tilemap the layout
// counts as not hexagonal.
TilemapChunkLayout TilemapRenderer::MakeLayout() const
{
    const Tilemap* tilemap = GetTilemap();
    const bool hexagon = tilemap != nullptr && tilemap->GetCellLayout() == kHexagon;
    return TilemapChunkLayout{m_ChunkSize.x, m_ChunkSize.y, m_SortOrder, hexagon};
}

void TilemapRenderer::OnTilemapChanged(int32_t mask)
{
    // Bits 1 and 4 affect both the bounds and the chunks, while bit 2 affects the chunks alone. A
    // mask of 2 therefore outdates the cache and keeps the box, and a mask of 8 does nothing.
    if ((mask & (1 | 4)) != 0)
        UpdateLocalBounds();
    if ((mask & (1 | 2 | 4)) != 0)
        m_Cache.changeStamp = CurrentFrame();
}

void TilemapRenderer::OnTilemapTileChanged(const Vector3Int& cell, uint32_t mask)
{
    if (m_ChunkSize.x < 1 || m_ChunkSize.y < 1)
        return;
    // Only the chunk with the cell is outdated: -1 lies below the 0 that Reset gives changeStamp.
    // A chunk that is not cached needs no mark, as it is built when it comes into view.
    if (TilemapChunk* chunk = m_Cache.Find(MakeLayout().ChunkOf(cell)))
        chunk->buildStamp = -1;
    // The detection is only requested here and runs in the next visible-chunk update, so painting
    // many tiles costs one pass over the sprites.
    if (m_DetectChunkCullingBounds == 0 && (mask & ((1u << 16) | (1u << 17))) != 0)
        m_CullingBoundsNeedDetection = true;
}

void TilemapRenderer::OnComponentAdded(Object* component)
{
    GameObject* gameObject = GetGameObject();
    if (component != nullptr && component->Is<Tilemap>() && gameObject != nullptr && gameObject->IsActive())
        m_Tilemap = static_cast<Tilemap*>(component);
}

void TilemapRenderer::OnComponentRemoved(Object* component)
{
    // Compares instance IDs, so the stored reference need not be resolved while its component is
    // being removed. Other components leave the renderer as it is.
    if (component != nullptr && component->GetInstanceID() == m_Tilemap.GetInstanceID())
    {
        m_Tilemap = nullptr;
        m_Cache.changeStamp = CurrentFrame();
    }
}

void TilemapRenderer::SetChunkCullingBounds(const Vector3f& bounds)
{
    // A NaN or infinity would spread into the local bounds and culling. Returning on an equal
    // value matters too, since a repeated detection with the same result must not outdate the
    // chunks.
    if (!IsFinite(bounds) || bounds == m_ChunkCullingBounds)
        return;
    m_ChunkCullingBounds = bounds;
    m_CullingBoundsNeedDetection = true;
    UpdateLocalBounds();
    m_Cache.changeStamp = CurrentFrame();
}

// Widens the tilemap's box by the culling bounds, so sprites reaching beyond their cells are not
// culled with the renderer. Without a tilemap the old box stays.
void TilemapRenderer::UpdateLocalBounds()
{
    const Tilemap* tilemap = GetTilemap();
    if (tilemap == nullptr)
        return;
    const Vector3Int& origin = tilemap->GetOrigin();
    const Vector3Int& size = tilemap->GetSize();
    AABB bounds = tilemap->GetBoundsLocal(Vector3f(float(origin.x), float(origin.y), float(origin.z)), Vector3f(float(size.x), float(size.y), float(size.z)));
    bounds.m_Extent += Vector3f(std::fabs(m_ChunkCullingBounds.x), std::fabs(m_ChunkCullingBounds.y), std::fabs(m_ChunkCullingBounds.z));
    m_LocalAABB = bounds;
    // The world bounds derive from m_LocalAABB, so the renderer has to be marked for a new
    // transform update.
    MarkTransformDirty();
}

// Measures how far the sprites in use can reach out of a cell and passes the largest reach per
// axis to SetChunkCullingBounds. With no sprite entries it leaves the bounds alone.
void TilemapRenderer::DetectChunkCullingBounds()
{
    const Tilemap* tilemap = GetTilemap();
    if (tilemap == nullptr || tilemap->GetTileSpriteArray().empty())
        return;
    float overhangX = 0.0f;
    float overhangY = 0.0f;
    for (const TilemapRefCountedData<PPtr<Object>>& element : tilemap->GetTileSpriteArray())
    {
        // An entry with a reference count of 0 belongs to no tile, so its sprite must not enlarge
        // the bounds.
        const Object* object = element.m_RefCount > 0 ? Object::IDToPointer(element.m_Data.GetInstanceID()) : nullptr;
        if (object == nullptr || !object->Is<Sprite>())
            continue;
        const Sprite& sprite = *static_cast<const Sprite*>(object);
        const Vector3f extent = sprite.GetBounds().m_Extent;
        const Vector2f pivot = sprite.GetNormalizedPivot();
        // The reach is the distance from the pivot to the farther edge. With extent 1, a centred
        // pivot gives 1 * (0 + 1) = 1, and a pivot at 0 gives 1 * (1 + 1) = 2.
        overhangX = std::max(overhangX, extent.x * (2.0f * std::fabs(pivot.x - 0.5f) + 1.0f));
        overhangY = std::max(overhangY, extent.y * (2.0f * std::fabs(pivot.y - 0.5f) + 1.0f));
    }
    // Half a unit is taken off as the part inside the cell, so a reach of 2 leaves 1.5 and a reach
    // of 0.5 or less leaves 0.
    SetChunkCullingBounds(Vector3f(std::max(overhangX - 0.5f, 0.0f), std::max(overhangY - 0.5f, 0.0f), 0.0f));
}

// Tests each chunk block of the tilemap against the frustum and returns one rectangle of cells as
// first x, first y, last x, last y. Blocks between two visible ones are included even if unseen;
// four zeros mean that nothing is visible.
void TilemapRenderer::ComputeVisibleCells(const Plane planes[6], float visibleCells[4]) const
{
    for (int i = 0; i < 4; ++i)
        visibleCells[i] = 0.0f;
    Tilemap* tilemap = GetTilemap();
    if (tilemap == nullptr || m_ChunkSize.x < 1 || m_ChunkSize.y < 1)
        return;
    const float width = float(m_ChunkSize.x);
    const float height = float(m_ChunkSize.y);
    const TilemapChunkLayout layout = MakeLayout();
    const Vector3Int& origin = tilemap->GetOrigin();
    const Vector3Int& size = tilemap->GetSize();
    // With origin -5, size 10 and chunks of 4, the blocks run from floor(-1.25) = -2 to
    // floor(1.25) = 1. A hexagonal layout tests one more column because its rows lean sideways.
    const int32_t minX = FloorDivideToChunk(float(origin.x), width);
    const int32_t minY = FloorDivideToChunk(float(origin.y), height);
    const int32_t maxX = FloorDivideToChunk(float(origin.x + size.x), width) + (layout.hexagon ? 1 : 0);
    const int32_t maxY = FloorDivideToChunk(float(origin.y + size.y), height);
    // A tilemap of depth 0 would give a flat box, so the half depth is at least 0.1.
    const float halfZ = std::fabs(0.5f * float(size.z)) >= 0.1f ? 0.5f * float(size.z) : 0.1f;
    const bool shiftLeft = layout.hexagon && layout.CellsLeftward();
    // Leaning rows make a hexagonal block wider: for 32 by 32 cells the half width is 24, which
    // spans 48 cells, the 32 of a row plus 16 of lean.
    const float halfWidth = layout.hexagon ? 0.75f * width : 0.5f * width;
    const Vector3f halfSize(halfWidth, 0.5f * height, halfZ);
    const AABB block = tilemap->GetBoundsLocal(Vector3f(0, 0, 0), halfSize);
    // The block was measured with half its size, so its extent is a quarter of the full block.
    // Doubling it gives the half size that an AABB stores.
    const Vector3f localHalf = block.m_Extent * 2.0f + m_ChunkCullingBounds;
    GameObject* gameObject = tilemap->GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    const Matrix4x4f localToWorld = transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
    bool any = false;
    // The counters are 64 bits wide so that stepping past a limit near the largest int32_t cannot
    // overflow and the loops end.
    for (int64_t cy = minY; cy <= maxY; ++cy)
        for (int64_t cx = minX; cx <= maxX; ++cx)
        {
            // Where rows lean to the left, the tested box starts half a chunk height earlier, 16
            // cells for a height of 32, to cover the upper rows.
            const float startX = float(cx) * width - (shiftLeft ? 0.5f * height : 0.0f);
            const Vector3f centreCell(startX + halfWidth, float(cy) * height + 0.5f * height, float(origin.z) + halfZ);
            const AABB local(tilemap->CellToLocalInterpolated(centreCell), localHalf);
            AABB world;
            TransformAABB(local, localToWorld, world);
            if (!TestFrustumAABB(world, planes))
                continue;
            const float firstX = float(cx) * width;
            const float firstY = float(cy) * height;
            // The last cell is inclusive: chunk 1 of width 4 runs from 4 to 7. A rightward lean
            // adds half the height, so with height 4 the last x becomes 9.
            float lastX = firstX + width - 1.0f;
            if (layout.hexagon && !layout.CellsLeftward())
                lastX += 0.5f * height;
            const float lastY = float(cy + 1) * height - 1.0f;
            // The first visible block sets the rectangle outright. Taking the minimum with the
            // initial zeros would stretch it to cell 0 for a view that lies far from there.
            if (!any)
            {
                visibleCells[0] = firstX;
                visibleCells[1] = firstY;
                visibleCells[2] = lastX;
                visibleCells[3] = lastY;
                any = true;
                continue;
            }
            visibleCells[0] = std::min(visibleCells[0], firstX);
            visibleCells[1] = std::min(visibleCells[1], firstY);
            visibleCells[2] = std::max(visibleCells[2], lastX);
            visibleCells[3] = std::max(visibleCells[3], lastY);
        }
}

// Turns the stored cells into inclusive chunk coordinates: cells (0, 0, 7, 3) with 4 by 4 chunks
// give (0, 0) to (1, 0). The default range is returned where there is nothing to draw, and callers
// test it with IsEmpty.
TilemapChunkRange TilemapRenderer::GetVisibleChunkRange() const
{
    TilemapChunkRange range;
    const bool nothing = m_VisibleCells[0] == 0.0f && m_VisibleCells[1] == 0.0f && m_VisibleCells[2] == 0.0f && m_VisibleCells[3] == 0.0f;
    if (GetTilemap() == nullptr || nothing || m_ChunkSize.x < 1 || m_ChunkSize.y < 1)
        return range;
    range.min = TilemapChunkCoord{FloorDivideToChunk(m_VisibleCells[0], float(m_ChunkSize.x)), FloorDivideToChunk(m_VisibleCells[1], float(m_ChunkSize.y))};
    range.max = TilemapChunkCoord{FloorDivideToChunk(m_VisibleCells[2], float(m_ChunkSize.x)), FloorDivideToChunk(m_VisibleCells[3], float(m_ChunkSize.y))};
    return range;
}

void TilemapRenderer::UpdateVisibleChunks(const Plane planes[6])
{
    if (GetTilemap() == nullptr)
        return;
    float visibleCells[4];
    ComputeVisibleCells(planes, visibleCells);
    UpdateVisibleChunksForCells(visibleCells);
}

void TilemapRenderer::UpdateVisibleChunksForCells(const float visibleCells[4])
{
    Tilemap* tilemap = GetTilemap();
    if (tilemap == nullptr || m_ChunkSize.x < 1 || m_ChunkSize.y < 1)
        return;
    // Runs before the chunks are checked, because new bounds set changeStamp. The flag is cleared
    // after the call, since SetChunkCullingBounds raises it again and would otherwise leave a
    // detection pending for the next update.
    if (m_DetectChunkCullingBounds == 0 && m_CullingBoundsNeedDetection)
    {
        DetectChunkCullingBounds();
        m_CullingBoundsNeedDetection = false;
    }
    for (int i = 0; i < 4; ++i)
        m_VisibleCells[i] = visibleCells[i];
    if (IsPlayModeActive())
    {
        const int32_t x0 = int32_t(visibleCells[0]);
        const int32_t y0 = int32_t(visibleCells[1]);
        const int32_t x1 = int32_t(visibleCells[2]);
        const int32_t y1 = int32_t(visibleCells[3]);
        tilemap->AddVisibleRegion(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
    }
    const uint32_t hash = MaterialHash(*this);
    // The hash is compared before the empty-range return, so a material edited while nothing is in
    // view still leaves its mark in changeStamp.
    const bool materialChanged = hash != m_MaterialStamp;
    if (materialChanged)
    {
        m_MaterialStamp = hash;
        m_Cache.changeStamp = CurrentFrame();
    }
    const TilemapChunkRange range = GetVisibleChunkRange();
    if (range.IsEmpty())
        return;
    const TilemapChunkLayout layout = MakeLayout();
    // A changed material skips this test, since chunks built earlier in the same frame could carry
    // a stamp equal to the new one and pass as current.
    if (!materialChanged && m_Cache.AllCurrent(range, layout))
        return;
    TilemapChunkBuildSettings settings = MakeTilemapChunkBuildSettings(*tilemap, m_ChunkSize.x, m_ChunkSize.y, m_SortOrder);
    // The material's passes decide which channels the chunk meshes are built with, which is why a
    // material change has to rebuild them.
    settings.passChannels = GetMaterialCount() > 0 ? GetTilemapMaterialPassChannels(GetMaterialID(0)) : 0;
    m_Cache.BuildChunks(range, m_Cache.changeStamp, *tilemap, settings);
}

// Adds the renderer's node and lets the cache evict old chunks, so the caller must be where the
// cache may change. Returns -1 when no node was written.
int32_t TilemapRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    if (GetMaterialCount() > 1)
    {
        char message[512];
        // The buffer is bounded, so a very long object name is cut off and cannot run past it.
        std::snprintf(message, sizeof(message),
                      "%s has more than 1 material attached to its TilemapRenderer. Use Debug Inspector to reset the TilemapRenderer's material list.",
                      GetGameObject() != nullptr ? GetGameObject()->GetName() : "");
        ErrorStringObject(message, GetInstanceID());
        return -1;
    }
    return AddChunkRenderNode(nodes, context, true);
}

// Writes one node at context.nodeIndex that draws the visible chunks, and returns that index, or
// -1 with the node untouched. The range is the one left by the last visible-chunk update; nothing
// is built here.
int32_t TilemapRenderer::AddChunkRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context, bool evict)
{
    const TilemapChunkRange range = GetVisibleChunkRange();
    if (GetTilemap() == nullptr || range.IsEmpty() || context.scratch == nullptr)
        return -1;
    void* memory = context.scratch->Reserve(sizeof(TilemapChunkDrawList));
    if (memory == nullptr)
        return -1;
    TilemapChunkDrawList* list = new (memory) TilemapChunkDrawList();
    const int32_t frame = CurrentFrame();
    // Collecting comes before evicting: the meshes of the list are then held for the node until
    // ReleaseTilemapChunkNode lets them go.
    m_Cache.CollectVisibleChunks(range, MakeLayout(), frame, list->chunks);
    // The count is formed in 64 bits and clamped, because a huge range would wrap around in 32
    // bits and look small.
    if (evict)
        m_Cache.EvictChunks(static_cast<uint32_t>(std::min<int64_t>(range.Count(), UINT32_MAX)), m_MaxChunkCount, m_MaxFrameAge, frame);
    list->maskInteraction = m_MaskInteraction;
    // The matrix and mask setting are copied, so drawing needs only the list and not the renderer.
    list->localToWorld = GetWorldMatrix();

    RenderNode& node = nodes[context.nodeIndex];
    FillRenderNode(*this, node, context.lodFade);
    // Building a material's data is left to the main thread. Elsewhere the entries are filled from
    // what is already built.
    if (context.mainThread)
        FillRenderNodeMaterialEntries(*this, *context.scratch, node);
    else
        FillRenderNodeMaterialEntriesNoBuild(*this, *context.scratch, node);
    node.instanceID = GetInstanceID();
    node.rendererType = kRendererTilemap;
    node.rendererData = list;
    // Both callbacks read rendererData as a TilemapChunkDrawList, so the three fields must be set
    // together.
    node.draw = &DrawTilemapChunkNode;
    node.cleanupCallback = &ReleaseTilemapChunkNode;
    return static_cast<int32_t>(context.nodeIndex);
}

// Names Renderer as the base type and hands over the two functions that install and remove the
// class's callbacks.
void RegisterTilemapRendererClass()
{
    RegisterObjectClass({&TilemapRenderer::s_Type, Renderer::GetTypeStatic(), "TilemapRenderer", "", "Tilemap", 483693784, sizeof(TilemapRenderer),
                         &ProduceObjectOfType<TilemapRenderer>, &InitializeTilemapRendererClass, nullptr, &CleanupTilemapRendererClass});
}
