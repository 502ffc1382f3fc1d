/*
 * Keeps one UI renderer's mesh, colour, materials, textures, clipping and cull state, and copies
 * them into its entry in a canvas's render list. Setters store a value and collect change bits
 * through MarkChanged; ApplyChanges later turns those bits into writes on the main entry and, if
 * attached, the pop entry. AttachEntry and DetachEntry tie the handles to a list, which can differ
 * from the list of m_Canvas while the hierarchy changes. Entries must not be written while batch
 * jobs read them. Transform, sibling and parent changes arrive through three registered systems.
 * The end of the code converts between whole UI vertices and separate vertex streams.
 */
#include "Modules/UI/CanvasRenderer.h"

#include <algorithm>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasHelpers.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/UIRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/RectTransformRegistration.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/Word.h"

namespace UI
{
TypeRecord CanvasRenderer::s_Type;

namespace
{
// Each handle is -1 while unregistered. The two transform change handles also serve as bit numbers
// in a hierarchy's changed mask, so they must be tested for being negative before a shift.
TransformChangeSystemHandle s_RendererTransformSystem = -1;
TransformChangeSystemHandle s_RendererSiblingSystem = -1;
TransformHierarchyChangeSystemHandle s_RendererParentSystem = -1;

// Finds the renderer behind one transform slot, or null where the slot is empty, the transform has
// no game object, or the object carries no renderer.
CanvasRenderer* RendererAt(const TransformAccess& access)
{
    if (access.hierarchy == nullptr || access.hierarchy->transforms[access.index] == nullptr)
        return nullptr;
    GameObject* gameObject = access.hierarchy->transforms[access.index]->GetGameObject();
    return gameObject != nullptr ? gameObject->QueryComponent<CanvasRenderer>() : nullptr;
}

void OnRendererParentChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (CanvasRenderer* renderer = RendererAt(accesses[i]))
            renderer->ResolveCanvas();
}

void OnGroupChangedMessage(Object* receiver, int32_t, const void*)
{
    // The cast holds because InitializeClass registers this handler for the renderer type alone;
    // registering it for another type would make the cast invalid.
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void OnHierarchyChangedMessage(Object* receiver, int32_t, const void*)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}

// Gives the canvas and its parents the rebuild-list flag, up to and including the first
// that already has entries: a canvas without entries has never placed its nested
// canvases, so its parent must rebuild too.
void MarkChainForRebuild(Canvas* canvas)
{
    for (; canvas != nullptr; canvas = canvas->GetParentCanvas())
    {
        canvas->MarkRenderListDirty();
        // The test follows the marking, so the canvas that ends the walk is flagged as well. With
        // C inside B inside A, where only A has entries, starting at C flags all three; if B has
        // entries too, A is left alone.
        if (canvas->HasRenderEntries())
            break;
    }
}

// Counts by the mesh alone, capped at the limit: 10 sub-meshes give 8, no mesh gives 0.
// DrawnSubMeshCount also takes the material slots into account.
uint32_t DrawnSubMeshes(const SharedMeshData* data)
{
    return data != nullptr ? static_cast<uint32_t>(std::min<size_t>(data->subMeshes.size(), kMaxCanvasSubMeshes)) : 0;
}

// Tells whether a change of this system is still pending on the transform, without consuming it. A
// null transform or an unregistered system gives false, so a caller that gets true may pass the
// same pair to ClearChangedBit.
bool ChangedBitFor(Transform* transform, TransformChangeSystemHandle system)
{
    if (transform == nullptr || system < 0)
        return false;
    const TransformAccess access = transform->GetTransformAccess();
    // One bit per system: handle 3 tests the mask value 8. The 64-bit constant is needed because a
    // handle may exceed the width of an int.
    return access.hierarchy != nullptr && (access.hierarchy->changed[access.index] & (1ull << system)) != 0;
}

void ClearChangedBit(Transform* transform, TransformChangeSystemHandle system)
{
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy != nullptr)
        TransformHierarchy::SetChangedBits(*access.hierarchy, static_cast<int32_t>(access.index), 1ull << system, false);
}

// Runs visit on the renderer of each game object reported as changed for the system, passing over
// objects that carry none.
template<typename Visit>
void ConsumeRendererChanges(TransformChangeSystemHandle system, Visit&& visit)
{
    ForEachChangedGameObject(system, [&visit](GameObject& gameObject) {
        if (CanvasRenderer* renderer = gameObject.QueryComponent<CanvasRenderer>())
            visit(*renderer);
    });
}
} // namespace

CanvasRenderer::CanvasRenderer(MemLabelId label, int creationMode) : Nuvro::Component(label, creationMode) {}

CanvasRenderer::~CanvasRenderer()
{
    // After CleanupBeforeDestroy the pointer is already null and this does nothing; otherwise it
    // gives back the renderer's own mesh reference.
    ReleaseMeshData();
}

void CanvasRenderer::InitializeClass()
{
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        // The test against -1 keeps a repeated call from registering a second system, and lets a
        // later call fill in a handle whose dispatcher did not exist earlier.
        if (s_RendererTransformSystem == -1)
            s_RendererTransformSystem = changes->RegisterSystem("gCanvasRendererTransformGlobalTRSChangeSystem", (1u << kTransformChangePosition) |
                                                                                                              (1u << kTransformChangeRotation) |
                                                                                                              (1u << kTransformChangeScale));
        if (s_RendererSiblingSystem == -1)
            s_RendererSiblingSystem = changes->RegisterSystem("gCanvasRendererSiblingHierarchyChangeSystem", 1u << kTransformChangeSiblingOrder);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_RendererParentSystem == -1)
        s_RendererParentSystem = hierarchy->RegisterSystemForType("gCanvasRendererParentHierarchyChangeSystem", GetTypeStatic(), kHierarchyChangeParent,
                                                                  &OnRendererParentChanged);
    MessageDispatchTable& table = GetMessageDispatchTable();
    table.RegisterHandler(GetTypeStatic(), GetCanvasGroupChangedMessage(), &OnGroupChangedMessage, nullptr);
    table.RegisterHandler(GetTypeStatic(), GetCanvasHierarchyChangedMessage(), &OnHierarchyChangedMessage, nullptr);
}

void CanvasRenderer::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch(); hierarchy != nullptr && s_RendererParentSystem != -1)
        hierarchy->UnregisterSystem(s_RendererParentSystem);
    if (TransformChangeDispatch* changes = GetTransformChangeDispatch())
    {
        if (s_RendererTransformSystem != -1)
            changes->UnregisterSystem(s_RendererTransformSystem);
        if (s_RendererSiblingSystem != -1)
            changes->UnregisterSystem(s_RendererSiblingSystem);
    }
    // Back to -1, so that InitializeClass can register anew and no stale handle is used as a bit
    // number.
    s_RendererTransformSystem = s_RendererSiblingSystem = s_RendererParentSystem = -1;
}

void CanvasRenderer::ConsumeSiblingChanges()
{
    ConsumeRendererChanges(s_RendererSiblingSystem, [](CanvasRenderer& renderer) {
        // Entries stand in hierarchy order, so a new sibling order needs the list rebuilt. The
        // flag goes to the list that holds the entry now, not to that of m_Canvas, which may
        // already be another one.
        if (renderer.m_MainHandle.list != nullptr)
            renderer.m_MainHandle.list->flags |= kCanvasRebuildRenderList;
    });
}

void CanvasRenderer::ConsumeMovedRenderers()
{
    ConsumeRendererChanges(s_RendererTransformSystem, [](CanvasRenderer& renderer) { renderer.OnMoved(); });
}

Transform* CanvasRenderer::GetTransform() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? GetGameObjectTransform(*gameObject) : nullptr;
}

// Bits accumulate until ApplyChanges clears them, so several setters in a row cost one update of
// the entry. The manager is told of the renderer on each call, also when the bits were already
// set.
void CanvasRenderer::MarkChanged(uint16_t bits)
{
    m_ChangeBits |= bits;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->MarkRendererDirty(m_Canvas, *this);
}

void CanvasRenderer::ReleaseMeshData()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    // Nulled so that a second call cannot release the same reference twice.
    m_MeshData = nullptr;
}

// Switches both transform systems together for this renderer's slot in its hierarchy. Without a
// transform, a dispatcher or a hierarchy it does nothing.
void CanvasRenderer::SetTransformInterest(bool on)
{
    Transform* transform = GetTransform();
    TransformChangeDispatch* changes = GetTransformChangeDispatch();
    if (transform == nullptr || changes == nullptr)
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    changes->SetSystemInterested(*access.hierarchy, access.index, s_RendererTransformSystem, on);
    changes->SetSystemInterested(*access.hierarchy, access.index, s_RendererSiblingSystem, on);
}

// ---- Script-facing state ----

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    // Marked even when unchanged: scripts rely on a set colour reaching the entry.
    m_Color = color;
    MarkChanged(kCanvasEventSetColor);
}

// Swaps the renderer's own reference to the mesh data. The render entry holds a separate
// reference, so it can go on using the old data until ApplyToEntry hands it the new.
void CanvasRenderer::SetMesh(Mesh* mesh)
{
    ReleaseMeshData();
    m_LocalBounds = MinMaxAABB();
    if (mesh != nullptr)
    {
        m_MeshData = mesh->AcquireSharedMeshData();
        const AABB& box = mesh->GetLocalAABB();
        // The mesh stores centre and extent, the renderer minimum and maximum: centre 5 with
        // extent 2 becomes 3 to 7 on that axis.
        m_LocalBounds.m_Min = box.m_Center - box.m_Extent;
        m_LocalBounds.m_Max = box.m_Center + box.m_Extent;
        // The surplus only causes a warning; the mesh is still taken, and the copy into the entry
        // stops at the limit.
        if (mesh->GetSubMeshCount() > static_cast<uint32_t>(kMaxCanvasSubMeshes))
        {
            const core::string message =
                FormatString("Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.", mesh->GetName(), kMaxCanvasSubMeshes);
            WarningStringObject(message.c_str(), mesh->GetInstanceID());
        }
    }
    MarkChanged(kCanvasEventSetMesh);
}

void CanvasRenderer::SetMaterialCount(int32_t count)
{
    count = std::max(count, 0);
    if (count == GetMaterialCount())
        return;
    // Slots that are added hold 0, which stands for no material; a negative count was turned into
    // 0 above.
    m_Materials.resize_initialized(static_cast<size_t>(count), 0);
    MarkChanged(kCanvasEventMaterials);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    count = std::max(count, 0);
    if (count == GetPopMaterialCount())
        return;
    m_PopMaterials.resize_initialized(static_cast<size_t>(count), 0);
    MarkChanged(kCanvasEventMaterials);
}

namespace
{
// Stores the material's instance ID in an existing slot and returns true only if the slot's value
// changed, so that callers mark the renderer just then. Slots are not created here: with a
// material count of 0, even index 0 logs the error and returns false.
bool StoreMaterial(dynamic_array<int32_t>& slots, Object* material, int32_t index, int32_t instanceID)
{
    if (index < 0 || static_cast<size_t>(index) >= slots.size())
    {
        ErrorStringObject("Failed setting material. Index is out of bounds.", instanceID);
        return false;
    }
    const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
    if (slots[index] == id)
        return false;
    slots[index] = id;
    return true;
}

// Looks the object up by its ID at each call, as the slots keep no pointers. An index out of range
// or a slot holding 0 gives null without an error, unlike StoreMaterial.
Object* MaterialAt(const dynamic_array<int32_t>& slots, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= slots.size() || slots[index] == 0)
        return nullptr;
    return Object::IDToPointer(slots[index]);
}
} // namespace

void CanvasRenderer::SetMaterial(Object* material, int32_t index)
{
    if (StoreMaterial(m_Materials, material, index, GetInstanceID()))
        MarkChanged(kCanvasEventMaterials);
}

void CanvasRenderer::SetPopMaterial(Object* material, int32_t index)
{
    if (StoreMaterial(m_PopMaterials, material, index, GetInstanceID()))
        MarkChanged(kCanvasEventMaterials);
}

Object* CanvasRenderer::GetMaterial(int32_t index) const { return MaterialAt(m_Materials, index); }
Object* CanvasRenderer::GetPopMaterial(int32_t index) const { return MaterialAt(m_PopMaterials, index); }

void CanvasRenderer::SetTexture(Texture* texture)
{
    int32_t id = 0;
    Vector4f texel(0, 0, 0, 0);
    bool alpha8 = false;
    if (texture != nullptr)
    {
        id = static_cast<int32_t>(texture->GetTextureID().m_ID);
        texture->GetTexelSize(texel.x, texel.y);
        // The first two lanes hold the texel size and the last two the width and height of the
        // texture data; without a texture all four stay 0.
        texel.z = static_cast<float>(texture->GetDataWidth());
        texel.w = static_cast<float>(texture->GetDataHeight());
        const Texture2D* texture2D = dynamic_cast<const Texture2D*>(texture);
        // True only for a two-dimensional Texture2D in the alpha-only format; other texture
        // classes fail the cast and count as ordinary textures.
        alpha8 = texture2D != nullptr && texture->GetDimension() == kTexDim2D && texture2D->GetTextureFormat() == kTexFormatAlpha8;
    }
    const bool changed = id != m_TextureID || alpha8 != m_Alpha8Texture;
    m_TextureID = id;
    m_TexelSize = texel;
    m_Alpha8Texture = alpha8;
    if (changed)
        MarkChanged(kCanvasEventMaterials);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const int32_t id = texture != nullptr ? static_cast<int32_t>(texture->GetTextureID().m_ID) : 0;
    if (id == m_AlphaTextureID)
        return;
    m_AlphaTextureID = id;
    MarkChanged(kCanvasEventMaterials);
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    const bool same = m_ClipRect.x == rect.x && m_ClipRect.y == rect.y && m_ClipRect.width == rect.width && m_ClipRect.height == rect.height;
    // An equal rectangle is ignored only while clipping is on. DisableRectClipping keeps the old
    // rectangle, so switching clipping on again with the same one must still mark the change.
    if (m_RectClipping && same)
        return;
    m_ClipRect = rect;
    m_RectClipping = true;
    MarkChanged(kCanvasEventClipping);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    m_RectClipping = false;
    MarkChanged(kCanvasEventClipping);
}

void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    MarkChanged(kCanvasEventCull);
}

void CanvasRenderer::SetHasPopInstruction(bool value)
{
    if (value == m_HasPopInstruction)
        return;
    m_HasPopInstruction = value;
    // The pop instruction has an entry of its own, so switching it adds or removes an entry. That
    // takes a rebuild of the list and not an update of the existing entry, hence no change bits
    // here.
    if (m_Canvas != nullptr)
        m_Canvas->MarkRenderListDirty();
}

int32_t CanvasRenderer::GetAbsoluteDepth() const
{
    return m_MainHandle.IsAttached() ? m_MainHandle.absoluteDepth : -1;
}

// Takes in the pending sibling and transform changes of all renderers, not just this one, before
// it looks at its own bits. These stay set until ApplyChanges runs, so the answer can remain true
// over several calls.
bool CanvasRenderer::HasMoved()
{
    ConsumeSiblingChanges();
    ConsumeMovedRenderers();
    return (m_ChangeBits & (kCanvasChangeCanvasBounds | kCanvasChangeTransform | kCanvasChangeLocalBounds | kCanvasChangeEvenWhenInactive)) != 0;
}

// Resets mesh, colour, materials and both textures through the setters. The clip rectangle and the
// cull state stay as they are.
void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    if (m_Color.r != 1.0f || m_Color.g != 1.0f || m_Color.b != 1.0f || m_Color.a != 1.0f)
        m_Color = ColorRGBAf(1, 1, 1, 1);
    SetMaterialCount(0);
    SetTexture(nullptr);
    SetAlphaTexture(nullptr);
    MarkChanged(kCanvasEventClear);
}

// ---- Canvas side ----

void CanvasRenderer::SetCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas)
        return;
    // The old canvas must let go of this renderer while m_Canvas still names it; after the
    // assignment below it could no longer be reached from here.
    if (m_Canvas != nullptr)
        m_Canvas->RemoveDirtyRenderer(*this);
    // The recorded counts are what the old canvas's totals include. Kept on, they would make
    // UpdateContribution subtract from the new list an amount that was not added to it.
    m_ContributedVertexCount = 0;
    m_ContributedIndexCount = 0;
    m_Canvas = canvas;
}

// Adds a default entry, its draw record and a handle slot at the ends of the canvas's list. The
// list keeps the handle's address, so the renderer must detach before it is destroyed.
void CanvasRenderer::AttachEntry(Canvas& canvas, bool pop)
{
    SetCanvas(&canvas);
    CanvasRenderList& list = canvas.GetRenderList();
    DebugAssert(!list.IsReadByBatchJobs());
    CanvasRendererHandle& handle = pop ? m_PopHandle : m_MainHandle;
    handle.list = &list;
    // Both indices are taken before the additions below, so they name the elements about to be
    // added: with 5 entries present, the new one gets index 5.
    handle.entryIndex = static_cast<int32_t>(list.entries.size());
    handle.handleIndex = static_cast<int32_t>(list.handles.size());
    list.entries.emplace_back();
    // Called right after the entry is added, since the draw records must match the entries one to
    // one.
    list.RefreshDrawRecord(list.entries.size() - 1);
    list.handles.push_back(&handle);
    list.flags |= kCanvasRebuildRenderList | kCanvasBuildNewBatches;
    m_ContributedVertexCount = 0;
    m_ContributedIndexCount = 0;
    // The new entry holds defaults until ApplyChanges runs; this event asks for its fields to be
    // filled.
    MarkChanged(kCanvasEventAttached);
}

// Empties the entry and its handle slot but removes neither, because the other handles' indices
// would shift. The rebuild flag leaves the tidying to the canvas. A detached handle is ignored.
void CanvasRenderer::DetachEntry(CanvasRendererHandle& handle)
{
    CanvasRenderList* list = handle.list;
    if (list == nullptr)
        return;
    // The list is the one the entry was attached to, which need not be the canvas the
    // renderer now belongs to: its jobs are the ones that may still read the entry.
    list->WaitForBatchJobReaders();
    if (handle.entryIndex >= 0 && static_cast<size_t>(handle.entryIndex) < list->entries.size())
    {
        list->entries[handle.entryIndex].ReleaseMeshData();
        list->RefreshDrawRecord(static_cast<size_t>(handle.entryIndex));
    }
    // Nulled so that the list no longer points into a renderer that may be about to go away.
    if (handle.handleIndex >= 0 && static_cast<size_t>(handle.handleIndex) < list->handles.size())
        list->handles[handle.handleIndex] = nullptr;
    handle.Detach();
    list->flags |= kCanvasRebuildRenderList | kCanvasBuildNewBatches;
}

// Replaces this renderer's earlier share in the canvas's totals by its present one. Culled or
// without a mesh it contributes 0. All sub-meshes up to the limit count, also those without a
// material, so the share can exceed what is drawn.
void CanvasRenderer::UpdateContribution()
{
    if (m_Canvas == nullptr)
        return;
    uint32_t vertices = 0, indices = 0;
    if (!m_Cull && m_MeshData != nullptr)
    {
        const uint32_t count = DrawnSubMeshes(m_MeshData);
        for (uint32_t i = 0; i < count; ++i)
        {
            vertices += m_MeshData->subMeshes[i].vertexCount;
            indices += m_MeshData->subMeshes[i].indexCount;
        }
    }
    // The pop entry draws the same mesh a second time, so a quad of 4 vertices and 6 indices
    // counts as 8 and 12.
    if (m_HasPopInstruction)
    {
        vertices *= 2;
        indices *= 2;
    }
    CanvasRenderList& list = m_Canvas->GetRenderList();
    if (vertices != m_ContributedVertexCount)
    {
        // A total of 100 with an old share of 4 and a new one of 8 becomes 96, then 104. The
        // list's Clear may have zeroed the total meanwhile; the test then gives 0 instead of
        // letting the unsigned subtraction wrap.
        list.totalVertexCount = list.totalVertexCount >= m_ContributedVertexCount ? list.totalVertexCount - m_ContributedVertexCount : 0;
        list.totalVertexCount += vertices;
        m_ContributedVertexCount = vertices;
    }
    if (indices != m_ContributedIndexCount)
    {
        list.totalIndexCount = list.totalIndexCount >= m_ContributedIndexCount ? list.totalIndexCount - m_ContributedIndexCount : 0;
        list.totalIndexCount += indices;
        m_ContributedIndexCount = indices;
    }
}

// A sub-mesh is drawn only if it has a material slot: 3 sub-meshes with 2 slots give 2. The main
// and pop entries can differ, as each counts its own slots.
int32_t CanvasRenderer::DrawnSubMeshCount(bool pop) const
{
    if (m_MeshData == nullptr)
        return 0;
    const size_t materials = pop ? m_PopMaterials.size() : m_Materials.size();
    return static_cast<int32_t>(std::min<size_t>(std::min<size_t>(m_MeshData->subMeshes.size(), materials), kMaxCanvasSubMeshes));
}

void CanvasRenderer::PrefetchApplyTargets() const
{
    // The game object's activity flags lie near its start; a hint in the wrong place costs
    // a little time and nothing else.
    if (const GameObject* gameObject = GetGameObject())
    {
        __builtin_prefetch(gameObject);
        __builtin_prefetch(reinterpret_cast<const char*>(gameObject) + 64);
    }
    // An index of -1 becomes a huge value in the cast and fails the test, so no address is formed
    // from it.
    if (m_MainHandle.IsAttached() && static_cast<size_t>(m_MainHandle.entryIndex) < m_MainHandle.list->entries.size())
        __builtin_prefetch(&m_MainHandle.list->entries[m_MainHandle.entryIndex].color, 1);
}

// Brings the attached entries up to date with the collected bits. While the renderer is detached
// the bits are kept for a later call.
void CanvasRenderer::ApplyChanges()
{
    if (!m_MainHandle.IsAttached())
        return;
    GameObject* gameObject = GetGameObject();
    const bool active = gameObject != nullptr && gameObject->IsActiveInHierarchy();
    // An inactive renderer keeps its bits for later, unless one of them must be applied even then;
    // in that case all pending bits are applied, not just that one.
    if ((!active && (m_ChangeBits & kCanvasChangeEvenWhenInactive) == 0) || m_ChangeBits == 0)
        return;
    const uint16_t bits = m_ChangeBits;
    // Both entries get the same bits, and these are cleared only afterwards; clearing them in
    // between would leave the pop entry out of date.
    ApplyToEntry(m_MainHandle, false, bits);
    if (m_PopHandle.IsAttached())
        ApplyToEntry(m_PopHandle, true, bits);
    m_ChangeBits = 0;
}

// Copies what the bits name into one entry. The order matters: the matrix and the local bounds are
// written before the canvas bounds derived from them, and the draw record is made last from the
// finished entry.
void CanvasRenderer::ApplyToEntry(CanvasRendererHandle& handle, bool pop, uint16_t bits)
{
    CanvasRenderList& list = *handle.list;
    DebugAssert(!list.IsReadByBatchJobs());
    CanvasRenderEntry& entry = list.entries[handle.entryIndex];
    // Matrix, canvas bounds and clipping ask for new batches only together with a geometry bit;
    // the other changes below ask in any case.
    const bool geometry = (bits & kCanvasChangeGeometry) != 0;
    auto askForBatches = [&list]() { list.flags |= kCanvasBuildNewBatches; };

    if (bits & kCanvasChangeEntryIndex)
    {
        entry.entryIndex = handle.entryIndex;
        askForBatches();
    }
    if (bits & kCanvasChangeTransform)
    {
        // Takes mesh positions through world space into the space of the list's root. Without a
        // transform the previous matrix stays.
        if (Transform* transform = GetTransform())
            MultiplyMatrices4x4(list.rootWorldToLocal, transform->GetLocalToWorldMatrix(), entry.matrix);
        if (geometry)
            askForBatches();
    }
    if (bits & kCanvasChangeCull)
    {
        // With both entries attached this runs twice, but the second call finds the share
        // unchanged and adds nothing.
        UpdateContribution();
        entry.cull = m_Cull ? 1 : 0;
        entry.cullTransparentMesh = m_CullTransparentMesh ? 1 : 0;
        askForBatches();
    }
    if (bits & kCanvasChangeMesh)
    {
        UpdateContribution();
        // The entry takes its own reference, independent of the one the renderer holds.
        entry.SetMeshData(m_MeshData);
        const uint32_t count = DrawnSubMeshes(m_MeshData);
        // All slots are written, the unused ones with defaults, so that no range of a previous,
        // larger mesh remains.
        for (uint32_t i = 0; i < static_cast<uint32_t>(kMaxCanvasSubMeshes); ++i)
            entry.subMeshes[i] = i < count ? m_MeshData->subMeshes[i] : SharedMeshSubMesh();
        entry.drawnSubMeshCount = DrawnSubMeshCount(pop);
        askForBatches();
    }
    if (bits & kCanvasChangeLocalBounds)
    {
        entry.localBounds = m_LocalBounds;
        askForBatches();
    }
    if (bits & kCanvasChangeCanvasBounds)
    {
        entry.UpdateCanvasBounds();
        if (geometry)
            askForBatches();
    }
    if (bits & kCanvasChangeClipping)
    {
        entry.rectClipping = m_RectClipping ? 1 : 0;
        entry.clipRect = m_ClipRect;
        if (geometry)
            askForBatches();
    }
    if (bits & kCanvasChangeColor)
    {
        entry.color = m_Color;
        askForBatches();
    }
    if (bits & kCanvasChangeInheritedAlpha)
    {
        entry.inheritedAlpha = GetCanvasGroupAlpha(GetTransform(), nullptr, 1.0f);
        askForBatches();
    }
    if (bits & kCanvasChangeMaterials)
    {
        const dynamic_array<int32_t>& materials = pop ? m_PopMaterials : m_Materials;
        for (size_t i = 0; i < static_cast<size_t>(kMaxCanvasSubMeshes); ++i)
            entry.materialIDs[i] = i < materials.size() ? materials[i] : 0;
        // The count depends on mesh and materials alike, so both branches compute it; either one
        // can change without the other.
        entry.drawnSubMeshCount = DrawnSubMeshCount(pop);
        entry.textureID = m_TextureID;
        entry.alphaTextureID = m_AlphaTextureID;
        entry.texelSize = m_TexelSize;
        entry.alpha8Texture = m_Alpha8Texture ? 1 : 0;
        askForBatches();
    }
    // The batch build may read the record instead of the entry, so leaving this out would let it
    // work with old values.
    list.RefreshDrawRecord(static_cast<size_t>(handle.entryIndex));
}

void CanvasRenderer::OnMoved()
{
    // On a pixel-perfect canvas that is not in world space, a move is also reported to the game
    // object as a change of dimensions, provided those messages have been defined.
    if (m_Canvas != nullptr && m_Canvas->GetRenderMode() != kWorldSpace && m_Canvas->GetPixelPerfect() && RectTransformMessagesDefined())
        SendMessageToGameObject(GetRectTransformDimensionsChangeMessage(), nullptr);
    MarkChanged(kCanvasEventMoved);
}

// Finds the canvas anew after a move in the hierarchy and has the lists concerned rebuilt: the new
// canvas's list, and the old one where the entry still sits. The entry itself is not moved here.
void CanvasRenderer::ResolveCanvas()
{
    GameObject* gameObject = GetGameObject();
    Canvas* canvas = gameObject != nullptr ? FindCanvasInParents(*gameObject) : nullptr;
    SetCanvas(canvas);
    if (canvas != nullptr)
    {
        canvas->MarkRenderListDirty();
        if (m_MainHandle.list != nullptr && m_MainHandle.list != &canvas->GetRenderList())
            m_MainHandle.list->flags |= kCanvasRebuildRenderList;
        // Starts at the parent because the canvas was marked above. Starting at the canvas itself
        // would end there if it has entries, and its parent would not be marked.
        MarkChainForRebuild(canvas->GetParentCanvas());
    }
    else if (m_MainHandle.list != nullptr)
        m_MainHandle.list->flags |= kCanvasRebuildRenderList;
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    // The parent chain is reached through m_Canvas, so it must be marked before the canvas is
    // dropped below. The handles stay attached meanwhile.
    if (m_Canvas != nullptr)
        MarkChainForRebuild(m_Canvas->GetParentCanvas());
    SetCanvas(nullptr);
}

// ---- Lifecycle ----

void CanvasRenderer::OnLoaded(int loadMode)
{
    Nuvro::Component::OnLoaded(loadMode);
    GameObject* gameObject = GetGameObject();
    // Only an active renderer asks for transform changes, and m_Registered keeps a repeated load
    // from doing so twice; OnDeactivate resets it.
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy() && !m_Registered)
    {
        SetTransformInterest(true);
        m_Registered = true;
        MarkChanged(kCanvasEventRegistered);
    }
    if ((loadMode & 1) != 0 || m_MainHandle.IsAttached() || gameObject == nullptr)
        return;
    Canvas* canvas = FindCanvasInParents(*gameObject);
    SetCanvas(canvas);
    MarkChainForRebuild(canvas);
}

void CanvasRenderer::OnDeactivate(int deactivateOperation)
{
    if (!m_Registered)
        return;
    m_Registered = false;
    // Changes still pending are handled here, before the interest ends below. Each bit is cleared
    // first, so that the regular pass does not handle the same change again.
    if (deactivateOperation == kDefaultDeactivate)
    {
        Transform* transform = GetTransform();
        if (ChangedBitFor(transform, s_RendererSiblingSystem))
        {
            ClearChangedBit(transform, s_RendererSiblingSystem);
            ResolveCanvas();
        }
        if (ChangedBitFor(transform, s_RendererTransformSystem))
        {
            ClearChangedBit(transform, s_RendererTransformSystem);
            MarkChanged(kCanvasEventMoved);
        }
    }
    SetTransformInterest(false);
}

void CanvasRenderer::WillDestroyComponent()
{
    SetCanvas(nullptr);
}

void CanvasRenderer::CleanupBeforeDestroy()
{
    // The lists hold the addresses of both handles, so these are detached while the renderer still
    // exists.
    DetachEntry(m_MainHandle);
    DetachEntry(m_PopHandle);
    Clear();
    // Must follow Clear, whose setters mark the renderer as changed and may put it back among the
    // canvas's dirty renderers.
    if (m_Canvas != nullptr)
        m_Canvas->RemoveDirtyRenderer(*this);
    m_Canvas = nullptr;
    Nuvro::Component::CleanupBeforeDestroy();
}

void CanvasRenderer::CheckConsistency()
{
    Nuvro::Component::CheckConsistency();
    if (m_MainHandle.list != nullptr)
        m_MainHandle.list->flags |= kCanvasRebuildRenderList;
}

// ---- Serialized form ----

template<typename Fields>
void CanvasRenderer::TransferFields(Fields& fields)
{
    fields.Basic("m_CullTransparentMesh", m_CullTransparentMesh, 0x800000);
}

void CanvasRenderer::WriteToStream(StreamWriteTransfer& transfer)
{
    Nuvro::Component::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void CanvasRenderer::ReadFromStream(StreamReadTransfer& transfer)
{
    Nuvro::Component::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void CanvasRenderer::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Nuvro::Component::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void CanvasRenderer::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Nuvro::Component::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

// ---- Vertex stream conversions ----

void SplitIndicesStreams(const UIList<UIVertex>& vertices, UIList<int32_t>& indices)
{
    // The vertices are already unrolled, so each index is its own position: 4 vertices give 0, 1,
    // 2, 3.
    int32_t* out = indices.Prepare(vertices.count);
    for (int32_t i = 0; i < vertices.count; ++i)
        out[i] = i;
}

// Splits whole vertices into one list per attribute, each with as many elements as there are
// vertices. All eight output lists must be present, since they are used without a null test.
void SplitUIVertexStreams(const UIList<UIVertex>& vertices, const UIVertexStreams& streams)
{
    const int32_t n = vertices.count;
    const UIVertex* v = vertices.storage.data();
    Vector3f* positions = streams.positions->Prepare(n);
    ColorRGBA32* colors = streams.colors->Prepare(n);
    Vector2f* uv0 = streams.uv0->Prepare(n);
    Vector2f* uv1 = streams.uv1->Prepare(n);
    Vector2f* uv2 = streams.uv2->Prepare(n);
    Vector2f* uv3 = streams.uv3->Prepare(n);
    Vector3f* normals = streams.normals->Prepare(n);
    Vector4f* tangents = streams.tangents->Prepare(n);
    for (int32_t i = 0; i < n; ++i)
    {
        positions[i] = Vector3f(v[i].position[0], v[i].position[1], v[i].position[2]);
        colors[i] = ColorRGBA32(v[i].color[0], v[i].color[1], v[i].color[2], v[i].color[3]);
        uv0[i] = Vector2f(v[i].uv0[0], v[i].uv0[1]);
        uv1[i] = Vector2f(v[i].uv1[0], v[i].uv1[1]);
        uv2[i] = Vector2f(v[i].uv2[0], v[i].uv2[1]);
        uv3[i] = Vector2f(v[i].uv3[0], v[i].uv3[1]);
        normals[i] = Vector3f(v[i].normal[0], v[i].normal[1], v[i].normal[2]);
        tangents[i] = Vector4f(v[i].tangent[0], v[i].tangent[1], v[i].tangent[2], v[i].tangent[3]);
    }
}

namespace
{
template<typename T>
T ElementOr(const UIList<T>* list, int32_t index, const T& fallback)
{
    // The count and the storage size are separate values, so the index must lie below both. An
    // absent list, a negative index or one past the end gives the fallback.
    if (list == nullptr || index < 0 || index >= list->count || static_cast<size_t>(index) >= list->storage.size())
        return fallback;
    return list->storage[index];
}
} // namespace

// Builds one vertex per index, not per stream element, so shared corners are repeated: the indices
// 0, 1, 2, 2, 3, 0 give six vertices. Unlike in the split above, a stream may be absent or too
// short; its attribute is then zero.
void CreateUIVertexStream(UIList<UIVertex>& vertices, const UIVertexStreams& streams, const UIList<int32_t>& indices)
{
    const int32_t n = indices.count;
    UIVertex* out = vertices.Prepare(n);
    for (int32_t k = 0; k < n; ++k)
    {
        const int32_t index = indices.storage[k];
        const Vector3f position = ElementOr(streams.positions, index, Vector3f(0, 0, 0));
        const ColorRGBA32 color = ElementOr(streams.colors, index, ColorRGBA32(0, 0, 0, 0));
        const Vector2f uv0 = ElementOr(streams.uv0, index, Vector2f(0, 0));
        const Vector2f uv1 = ElementOr(streams.uv1, index, Vector2f(0, 0));
        const Vector2f uv2 = ElementOr(streams.uv2, index, Vector2f(0, 0));
        const Vector2f uv3 = ElementOr(streams.uv3, index, Vector2f(0, 0));
        const Vector3f normal = ElementOr(streams.normals, index, Vector3f(0, 0, 0));
        const Vector4f tangent = ElementOr(streams.tangents, index, Vector4f(0, 0, 0, 0));
        UIVertex& v = out[k];
        // The values are matched by position, so they must follow the member order of UIVertex,
        // with normal and tangent before the colour, and not the order in which they are read
        // above.
        v = UIVertex{{position.x, position.y, position.z}, {normal.x, normal.y, normal.z}, {tangent.x, tangent.y, tangent.z, tangent.w},
                     {color.r, color.g, color.b, color.a}, {uv0.x, uv0.y}, {uv1.x, uv1.y}, {uv2.x, uv2.y}, {uv3.x, uv3.y}};
    }
}
} // namespace UI
