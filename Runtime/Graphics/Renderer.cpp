/*
 * Keeps a renderer's entry in the renderer scene in step with its enabled state, its permission to
 * render and its game object's activity. UpdateSceneRegistration takes that decision; AddToScene
 * and RemoveFromScene then take and drop the matching registrations with the probe anchors, type
 * dispatch, texture streaming and parent-change watch. A scene handle of -1 marks a renderer
 * outside the scene, and code that touches a scene node tests for it first. Some state lives
 * twice, in the renderer's data and in its node, so a change must reach both. Transform results
 * arrive through StoreTransformInfo, which also feeds the scene's bounds array.
 */
#include "Runtime/Graphics/Renderer.h"

#include <unordered_map>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager/TagManager.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbeAnchorManager.h"
#include "Runtime/Graphics/Lighting/LightProbeProxyVolumeManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererBoundsQuery.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

TypeRecord Renderer::s_Type;

namespace
{
// Indexed by RendererType, so the order must follow that enum; the bound in GetRendererTypeName
// has to grow with the table.
const char* const kRendererTypeNames[14] = {
    "Unknown", "MeshRenderer", "SkinnedMeshRenderer", "SpriteRenderer", "TilemapRenderer", "TrailRenderer", "LineRenderer",
    "ParticleSystemRenderer", "BillboardRenderer", "SpriteMask", "SpriteShapeRenderer", "VFXRenderer", "IntermediateRenderer",
    "QuadTreeBatchedNodeRenderer"};

// Shadows on, receive on, motion vectors 1, reflection probes 1, light probes 1, dynamic occludee.
constexpr uint32_t kInitialFlags = (1u << 6) | (1u << 8) | (1u << 10) | (1u << 13) | (1u << 15) | (1u << 18);
} // namespace

const char* GetRendererTypeName(uint32_t type)
{
    return type < 14 ? kRendererTypeNames[type] : "Unknown";
}

uint32_t MakeRendererSortKey(int16_t sortingLayer, int16_t sortingOrder)
{
    // Flipping the sign bit maps the signed range onto the unsigned one in order: -1 becomes
    // 0x7FFF, 0 becomes 0x8000 and 1 becomes 0x8001. Without it negative layers would compare
    // above positive ones.
    const uint32_t layer = static_cast<uint16_t>(sortingLayer) ^ 0x8000u;
    // Adding 32768 does the same for the order. Layer 1 with order -1 gives the key 0x80017FFF, so
    // the layer decides first and the order only breaks ties within it.
    const uint32_t order = static_cast<uint16_t>(sortingOrder + 32768);
    return (layer << 16) | order;
}

Renderer::Renderer(uint32_t rendererType, MemLabelId label, int creationMode)
    : Nuvro::Component(label, creationMode), BaseRenderer(rendererType), m_Materials(label)
{
    // The type takes the low six bits and the initial flags start at bit 6, so the two never
    // overlap. A mesh renderer, type 1, starts with 0x4A541.
    m_RendererData.flags = (rendererType & 0x3F) | kInitialFlags;
}

Renderer::~Renderer()
{
    // The mip streaming never keeps a renderer that is gone.
    if (TextureStreamingManager* streaming = GetTextureStreamingManager())
        streaming->RemoveRenderer(*this);
    // Listeners may drop themselves while told, so each is taken off before it hears.
    while (!m_VisibilityListeners.empty())
    {
        RendererVisibilityListener* listener = m_VisibilityListeners.back();
        m_VisibilityListeners.pop_back();
        // The derived part of the renderer is already destroyed at this point, so virtual calls
        // made through the reference end in this class and not in the derived one.
        listener->RendererGone(*this);
    }
    if (m_SceneHandle != -1 && GetRendererScene() != nullptr)
        GetRendererScene()->RemoveRenderer(m_SceneHandle);
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
}

// A missing sheet is created, a shared one is replaced by a private copy and a sole one is handed
// out as it is. With two holders, the other keeps the old sheet and its values while this renderer
// writes to the copy. The returned reference must not be kept across ClearPropertySheet or
// CopyPropertySheetFrom, which let the sheet go.
ShaderPropertySheet& Renderer::GetWritablePropertySheet()
{
    if (m_CustomProperties == nullptr)
        m_CustomProperties = NuvroNew<ShaderPropertySheet>(kMemShader, kMemShader);
    else if (m_CustomProperties->GetRefCount() > 1)
    {
        ShaderPropertySheet* copy = NuvroNew<ShaderPropertySheet>(kMemShader, kMemShader, *m_CustomProperties);
        m_CustomProperties->Release();
        m_CustomProperties = copy;
    }
    return *m_CustomProperties;
}

void Renderer::ClearPropertySheet()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = nullptr;
}

void Renderer::CopyPropertySheetFrom(const ShaderPropertySheet& source)
{
    // Copying the sheet onto itself would change no value, so it is left in place along with its
    // other holders.
    if (&source == m_CustomProperties)
        return;
    ShaderPropertySheet* copy = NuvroNew<ShaderPropertySheet>(kMemShader, kMemShader, source);
    ClearPropertySheet();
    m_CustomProperties = copy;
}

void Renderer::OnLoaded(int loadMode)
{
    // Taken before the base load and the refresh, since either may change the registration. It
    // separates a renderer that stayed in the scene from one that has just taken its anchor
    // reference.
    const bool wasInScene = IsInScene();
    Nuvro::Component::OnLoaded(loadMode);
    RefreshSceneState();
    // A renderer that stayed in the scene moves its reference to the anchor the load
    // brought; one the refresh added took its reference then.
    if (wasInScene && IsInScene() && m_RegisteredProbeAnchor != m_ProbeAnchor.GetInstanceID())
    {
        // The qualified calls bypass derived overrides: only the anchor reference moves, and
        // renderer kinds that count registrations in their overrides do not count this one again.
        Renderer::UnregisterProbeAnchor();
        Renderer::RegisterProbeAnchor();
    }
    m_PreviousProbeAnchor = PPtr<Transform>();
}

void Renderer::RegisterProbeAnchor()
{
    // The ID is remembered even without a manager, because OnLoaded compares against it and
    // UnregisterProbeAnchor releases by it, not by the current anchor.
    m_RegisteredProbeAnchor = m_ProbeAnchor.GetInstanceID();
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->AddRef(m_RegisteredProbeAnchor);
}

void Renderer::UnregisterProbeAnchor()
{
    if (ReflectionProbeAnchorManager* anchors = ReflectionProbeAnchorManager::Get())
        anchors->RemoveRef(m_RegisteredProbeAnchor);
    m_RegisteredProbeAnchor = 0;
}

void Renderer::Reset()
{
    Nuvro::Component::Reset();
    // Leaves one slot. A renderer with three materials keeps the first, and one with none gets a
    // slot holding 0.
    SetMaterialCount(1);
}

void Renderer::OnDeactivate(int)
{
    // A renderer outside the scene may still be waiting to be added, so it is taken off the
    // pending list as well.
    if (IsInScene())
        RemoveFromScene();
    else if (GetRendererScene() != nullptr)
        GetRendererScene()->RemoveFromPendingAdd(*this);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled ? 1 : 0;
    UpdateSceneRegistration();
}

void Renderer::SetRenderingAllowed(bool allowed)
{
    m_RenderingAllowed = allowed ? 1 : 0;
    UpdateSceneRegistration();
}

int32_t Renderer::GetMaterialID(uint32_t index) const
{
    return index < m_Materials.size() ? m_Materials[index] : 0;
}

uint32_t Renderer::GetLayer() const
{
    const GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? gameObject->GetLayer() : 0;
}

uint64_t Renderer::GetOwnerSceneHandle() const
{
    const GameObject* gameObject = GetGameObject();
    // Widening through int64_t extends the sign, so a handle of -2 becomes 0xFFFFFFFFFFFFFFFE and
    // not a small positive number.
    return gameObject != nullptr ? static_cast<uint64_t>(static_cast<int64_t>(gameObject->GetSceneHandle())) : kNoOwnerSceneHandle;
}

int32_t Renderer::AddAsRenderNode(RenderNode*, const RenderNodePrepareContext&)
{
    return -1;
}

void Renderer::FillRenderNodeMaterialsAndProbes(const RenderNodePrepareContext& context, RenderNode& node)
{
    if (node.materialEntries != nullptr && node.materialCount > 0)
    {
        const int32_t count = node.materialCount;
        // The material data pointers are gathered into one array from the context's scratch
        // memory. If none can be reserved, the material part is skipped and the probes are still
        // handled.
        auto* slots = static_cast<SharedMaterialData**>(context.scratch->Reserve(uint32_t(sizeof(SharedMaterialData*) * size_t(count))));
        if (slots != nullptr)
        {
            for (int32_t i = 0; i < count; ++i)
                slots[i] = node.materialEntries[i].data;
            FillRenderNodeMaterials(slots, count, *context.scratch, node);
        }
    }
    if ((m_RendererData.flags & kRendererProbeBits) == 0)
    {
        ClearRenderNodeProbes(node);
        return;
    }
    const GameObject* gameObject = GetGameObject();
    const int32_t volume = GetLightProbeProxyVolumeIndex(GetLightProbeUsage(), gameObject != nullptr ? gameObject->GetInstanceID() : 0,
                                                         m_LightProbeVolumeOverride.GetInstanceID());
    // The node takes a 16-bit volume index, so anything outside -1 to 32767 becomes -1; a plain
    // cast would turn 40000 into -25536. The hint is passed by address so that the search can
    // leave its last cell there for the next node.
    FillRenderNodeProbes(m_ProbeAnchor.GetInstanceID(), &m_LightProbeTetrahedronHint, volume >= -1 && volume <= INT16_MAX ? int16_t(volume) : int16_t(-1),
                         context.lightProbes, context.ExtrasScratch(), node);
}

bool Renderer::SetMaterialID(int32_t instanceID, uint32_t index)
{
    if (index >= m_Materials.size())
        return false;
    m_Materials[index] = instanceID;
    return true;
}

void Renderer::SetMaterialCount(uint32_t count)
{
    if (count == m_Materials.size())
        return;
    // Slots that stay keep their materials and new ones start at 0.
    m_Materials.resize_initialized(count, 0);
    // The batched submesh count may not exceed the material slots: 5 submeshes cut to 3 slots
    // become 3. Cutting to 0 slots also ends static batching, since IsStaticBatched tests this
    // count.
    if (m_RendererData.staticBatchSubMeshCount > count)
        m_RendererData.staticBatchSubMeshCount = static_cast<uint16_t>(count);
}

namespace
{
RendererSortingGroupHook s_SortingGroupHook = nullptr;

// Stays -1 until InitializeRendererClass registers the system; while it is,
// SetParentHierarchyInterest does nothing.
TransformHierarchyChangeSystemHandle s_ParentHierarchySystem = -1;
// Registered renderers per game object instance ID: the game object's transform is watched
// for parent changes while the count is above zero.
std::unordered_map<int32_t, int32_t>& RegisteredRenderersPerGameObject()
{
    static std::unordered_map<int32_t, int32_t> s_Counts;
    return s_Counts;
}

void SetParentHierarchyInterest(GameObject& gameObject, bool on)
{
    TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
    Transform* transform = gameObject.QueryComponent<Transform>();
    if (dispatch == nullptr || s_ParentHierarchySystem == -1 || transform == nullptr)
        return;
    dispatch->SetSystemInterested(*transform, s_ParentHierarchySystem, on);
}

// A moved renderer no longer knows which sorting group holds it; the sorting groups' next
// update hands it its group again.
void OnRendererParentHierarchyChanged(const TransformAccess* accesses, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // An access names a hierarchy and an index within it, and the hierarchy's table leads back
        // to the transform object, which may be null.
        Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
        GameObject* gameObject = transform != nullptr ? transform->GetGameObject() : nullptr;
        if (gameObject == nullptr)
            continue;
        // The whole component list is walked because one game object may carry several renderers,
        // and each of them has to forget its group.
        for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
        {
            Nuvro::Component* component = gameObject->GetComponentAt(c);
            if (component != nullptr && component->IsDerivedFrom(Renderer::GetTypeStatic()))
                static_cast<Renderer*>(component)->SetSortingGroupID(kNoSortingGroup);
        }
    }
}

void InitializeRendererClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        s_ParentHierarchySystem = dispatch->RegisterSystem("Renderer::kSystemParentHierarchy", kHierarchyChangeParent, &OnRendererParentHierarchyChanged);
}

void CleanupRendererClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        if (s_ParentHierarchySystem != -1)
            dispatch->UnregisterSystem(s_ParentHierarchySystem);
    // Later interest requests become no-ops, and with the counts cleared the first renderer added
    // after a new initialization counts as 1 and switches the watch on again.
    s_ParentHierarchySystem = -1;
    RegisteredRenderersPerGameObject().clear();
}
} // namespace

void SetRendererSortingGroupHook(RendererSortingGroupHook hook) { s_SortingGroupHook = hook; }

void Renderer::ApplySortingLayerAndOrder()
{
    // The key is rebuilt before the hook runs, so the sorting group already sees the new value.
    m_RendererData.sortKey = MakeRendererSortKey(m_SortingLayer, m_SortingOrder);
    if (s_SortingGroupHook != nullptr && GetSortingGroupID() != kNoSortingGroup)
        s_SortingGroupHook(*this);
}

void Renderer::SetSortingOrder(int32_t order)
{
    // Narrowed before the comparison, so that equality is judged on what is really stored. Orders
    // outside the 16-bit range wrap: 40000 is kept as -25536.
    const int16_t stored = static_cast<int16_t>(order);
    if (stored == m_SortingOrder)
        return;
    m_SortingOrder = stored;
    ApplySortingLayerAndOrder();
}

void Renderer::SetSortingLayer(int16_t layerValue)
{
    m_SortingLayer = layerValue;
    ApplySortingLayerAndOrder();
}

void Renderer::SetSortingLayerID(int32_t uniqueID)
{
    const TagManager* tags = GetTagManager();
    // ID 0 passes without a lookup. Any other ID needs a tag manager that knows it, so without a
    // manager only 0 gets past this test and the layer value below is 0.
    if (uniqueID != 0 && (tags == nullptr || !tags->IsValidSortingLayerUniqueID(static_cast<uint32_t>(uniqueID))))
    {
        ErrorStringObject("Invalid layer id. Please use the unique id of the layer (which is not the same as its index in the list).", GetInstanceID());
        return;
    }
    m_SortingLayerID = uniqueID;
    SetSortingLayer(static_cast<int16_t>(tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(uniqueID)) : 0));
}

void Renderer::SetShadowCastingMode(uint32_t mode)
{
    // The mode fills bits 6 and 7, and only its low two bits count, so 5 is stored as 1.
    m_RendererData.flags = (m_RendererData.flags & ~(3u << 6)) | ((mode & 3) << 6);
    if (IsInScene())
    {
        SceneNode& node = GetRendererScene()->GetNode(m_SceneHandle);
        // The node holds its own copy in the top two bits, where mode 2 reads 0x80000000. The mask
        // keeps the lower 30 bits as they were.
        node.flags = (node.flags & 0x3FFFFFFFu) | ((mode & 3) << 30);
    }
}

void Renderer::SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount)
{
    // A nonzero count is what marks the renderer as batched: from then on GetRendererTransform
    // answers with the batch root and not with the game object's transform.
    m_RendererData.staticBatchFirstSubMesh = firstSubMesh;
    m_RendererData.staticBatchSubMeshCount = subMeshCount;
}

void Renderer::BecameVisible()
{
    // Set before the listeners run, so IsVisible already answers true when they ask.
    m_RendererData.flags |= 1u << 12;
    ++m_BecameVisibleCount;
    // The size is read again at each step, so a listener added by another during the loop is told
    // in the same pass.
    for (size_t i = 0; i < m_VisibilityListeners.size(); ++i)
        m_VisibilityListeners[i]->RendererBecameVisible(*this);
}

void Renderer::BecameInvisible()
{
    m_RendererData.flags &= ~(1u << 12);
    ++m_BecameInvisibleCount;
    for (size_t i = 0; i < m_VisibilityListeners.size(); ++i)
        m_VisibilityListeners[i]->RendererBecameInvisible(*this);
}

void Renderer::AddVisibilityListener(RendererVisibilityListener& listener)
{
    for (RendererVisibilityListener* held : m_VisibilityListeners)
        if (held == &listener)
            return;
    m_VisibilityListeners.push_back(&listener);
}

void Renderer::RemoveVisibilityListener(RendererVisibilityListener& listener)
{
    for (size_t i = 0; i < m_VisibilityListeners.size(); ++i)
        if (m_VisibilityListeners[i] == &listener)
        {
            // AddVisibilityListener holds a listener at most once, so the search can stop at the
            // first match.
            m_VisibilityListeners.erase(m_VisibilityListeners.begin() + i);
            return;
        }
}

void Renderer::UpdateSceneRegistration()
{
    GameObject* gameObject = GetGameObject();
    // All four conditions must hold. Both branches also compare with the present state, so calling
    // this again without a change does nothing.
    const bool should = m_Enabled != 0 && m_RenderingAllowed != 0 && gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (should && !IsInScene())
        AddToScene();
    else if (!should && IsInScene())
        RemoveFromScene();
}

void Renderer::RefreshSceneState()
{
    UpdateSceneRegistration();
    ApplySortingLayerAndOrder();
    if (IsInScene())
    {
        // AddToScene fills a new node, but a renderer that was already registered may have had its
        // fields replaced by a load without going through the setters. The node's copies are
        // therefore written again here.
        SceneNode& node = GetRendererScene()->GetNode(m_SceneHandle);
        node.flags = (node.flags & 0x3FFFFFFFu) | (GetShadowCastingMode() << 30);
        node.dynamicOccludee = static_cast<uint8_t>((m_RendererData.flags >> 18) & 1);
    }
}

namespace
{
EngineMessage s_WillRenderObjectMessage("OnWillRenderObject",
                                        EngineMessage::kSendToScripts | EngineMessage::kEnabledBehavioursOnly | EngineMessage::kInSupportedMessagesMask);

uint32_t WillRenderObjectFlag(const GameObject* gameObject)
{
    return gameObject != nullptr && (gameObject->GetSupportedMessagesMask() & WillRenderObjectMessageBit()) != 0 ? kSceneNodeWillRenderObject : 0u;
}
} // namespace

const EngineMessage& GetWillRenderObjectMessage()
{
    return s_WillRenderObjectMessage;
}

uint32_t WillRenderObjectMessageBit()
{
    const int32_t index = s_WillRenderObjectMessage.messageIndex;
    // The index is checked before the shift, as shifting a 32-bit value by 32 or more is
    // undefined. Index 3 gives 8; an index out of range gives 0, which matches no mask and leaves
    // the node flag off.
    return index >= 0 && index < 32 && index < GetMaskedMessageCount() ? 1u << index : 0u;
}

void Renderer::SupportedMessagesChanged(uint32_t mask)
{
    (void)mask;
    if (!IsInScene())
        return;
    SceneNode& node = GetRendererScene()->GetNode(m_SceneHandle);
    // The flag is computed from the game object's own mask and not from the argument, so the game
    // object must already hold its new mask when this is called.
    node.flags = (node.flags & ~kSceneNodeWillRenderObject) | WillRenderObjectFlag(GetGameObject());
}

void Renderer::AddToScene()
{
    RendererScene* scene = GetRendererScene();
    if (scene == nullptr)
        return;
    m_SceneHandle = scene->AddRenderer(*this);
    // A refused add returns before any other registration is made, so there is nothing to undo.
    if (m_SceneHandle == -1)
        return;
    SceneNode& node = scene->GetNode(m_SceneHandle);
    // Assigned and not merged, unlike in the later updates: nothing the node held before carries
    // over.
    node.flags = (GetShadowCastingMode() << 30) | WillRenderObjectFlag(GetGameObject());
    node.dynamicOccludee = static_cast<uint8_t>((m_RendererData.flags >> 18) & 1);
    node.lodClear = 0;
    node.lodMask = 0;
    node.layer = GetGameObject() != nullptr ? GetGameObject()->GetLayer() : 0;
    RegisterProbeAnchor();
    // Makes the next StoreTransformInfo start the previous matrix equal to the new one, so a
    // renderer that comes back shows no motion from where it last stood.
    m_TransformInfoFrame = -1;
    GetRendererTypeDispatch().SetInterested(*this);
    if (TextureStreamingManager* streaming = GetTextureStreamingManager())
        streaming->AddRenderer(*this);
    // Only the first registered renderer of a game object switches the watch on. With two, the
    // count goes 1, 2 on adding and 1, 0 on removal, and the watch ends at 0.
    if (GameObject* gameObject = GetGameObject())
        if (++RegisteredRenderersPerGameObject()[gameObject->GetInstanceID()] == 1)
            SetParentHierarchyInterest(*gameObject, true);
}

// The caller must know that the renderer is in the scene, as neither the scene nor the handle is
// tested here.
void Renderer::RemoveFromScene()
{
    GetRendererScene()->RemoveRenderer(m_SceneHandle);
    // Cleared before the remaining steps, so listeners told at the end find IsInScene false.
    m_SceneHandle = -1;
    UnregisterProbeAnchor();
    GetRendererTypeDispatch().ClearInterested(*this);
    if (TextureStreamingManager* streaming = GetTextureStreamingManager())
        streaming->RemoveRenderer(*this);
    if (GameObject* gameObject = GetGameObject())
    {
        std::unordered_map<int32_t, int32_t>& counts = RegisteredRenderersPerGameObject();
        auto found = counts.find(gameObject->GetInstanceID());
        // A missing entry is accepted, since CleanupRendererClass may have emptied the counts
        // while renderers were still registered.
        if (found != counts.end() && --found->second <= 0)
        {
            counts.erase(found);
            SetParentHierarchyInterest(*gameObject, false);
        }
    }
    // A renderer disabled while visible still hears that it became invisible.
    if (IsVisible())
        BecameInvisible();
}

void Renderer::MarkTransformDirty()
{
    // Set outside the scene too; only the notice to the dispatch depends on being registered.
    m_TransformDirty = true;
    if (IsInScene())
        GetRendererTypeDispatch().MarkChanged(*this);
}

void Renderer::UpdateTransformInfo()
{
    GetRendererTypeDispatch().UpdateRenderer(*this, GetRendererScene());
}

Transform* Renderer::GetRendererTransform() const
{
    // Looked up without loading: update jobs call this on worker threads.
    if (IsStaticBatched())
    {
        Object* root = Object::IDToPointer(m_StaticBatchRoot.GetInstanceID());
        // A batch root that is not loaded, or is no transform, gives null. There is no fallback to
        // the game object's transform, which is not the one a batched renderer draws with.
        return root != nullptr && root->Is<Transform>() ? static_cast<Transform*>(root) : nullptr;
    }
    const GameObject* gameObject = GetGameObject();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->GetTransformComponent()) : nullptr;
}

void Renderer::StoreTransformInfo(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, AABB* sceneBounds)
{
    // Several updates within a frame move the previous matrix only once. If frame 7 stores A and
    // then B, and frame 8 stores C, the previous matrix in frame 8 is B. This must come before
    // m_WorldMatrix is overwritten below.
    if (m_TransformInfoFrame != frameIndex)
    {
        m_PreviousWorldMatrix = m_TransformInfoFrame == -1 ? worldMatrix : m_WorldMatrix;
        m_TransformInfoFrame = frameIndex;
    }
    m_WorldMatrix = worldMatrix;
    m_TransformType = transformType;
    TransformAABB(m_LocalAABB, worldMatrix, m_WorldAABB);
    // The array is indexed by scene handle, so each renderer writes its own element.
    if (sceneBounds != nullptr && m_SceneHandle != -1)
        sceneBounds[m_SceneHandle] = m_WorldAABB;
    m_TransformDirty = false;
}

bool Renderer::GetBoundsInTransformSpace(AABB& bounds)
{
    const AABB& local = GetLocalAABB();
    // Only a box without size on all three axes is turned down; a flat one, with a single zero
    // extent, still counts.
    if (local.m_Extent.x == 0.0f && local.m_Extent.y == 0.0f && local.m_Extent.z == 0.0f)
        return false;
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    if (transform == nullptr)
    {
        // Without a transform there is no space to convert into, so the local bounds are given as
        // they are.
        bounds = local;
        return true;
    }
    const Matrix4x4f worldToLocal = transform->GetWorldToLocalMatrix();
    Matrix4x4f toTransform;
    // GetWorldMatrix is the updating overload here, so the matrix is current. For a renderer drawn
    // with this transform the two matrices cancel out; for a batched one the difference between
    // batch root and transform remains.
    MultiplyMatrices4x4_NEON(&worldToLocal, &GetWorldMatrix(), &toTransform);
    TransformAABB(local, toTransform, bounds);
    return true;
}

namespace
{
bool GameObjectRendererWorldBounds(const GameObject& gameObject, AABB& worldBounds)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    if (renderer == nullptr)
        return false;
    // The renderer is not const, so this picks the GetWorldAABB that updates the transform info
    // first.
    worldBounds = renderer->GetWorldAABB();
    return true;
}

bool GameObjectRendererLocalBounds(const GameObject& gameObject, AABB& localBounds)
{
    Renderer* renderer = gameObject.QueryComponent<Renderer>();
    // False covers both a game object without a renderer and a renderer whose local bounds have no
    // size.
    return renderer != nullptr && renderer->GetBoundsInTransformSpace(localBounds);
}

bool GameObjectRendererIsStaticBatched(const GameObject& gameObject)
{
    const Renderer* renderer = gameObject.QueryComponent<Renderer>();
    return renderer != nullptr && renderer->IsStaticBatched();
}
} // namespace

void RegisterRendererClass()
{
    RegisterObjectClass({&Renderer::s_Type, Nuvro::Component::GetTypeStatic(), "Renderer", "", "Core", 25, sizeof(Renderer), nullptr,
                         &InitializeRendererClass, nullptr, &CleanupRendererClass});
    // The three queries answer for a game object through the renderer found on it, and report
    // false when it has none.
    SetGameObjectRendererBoundsQuery(&GameObjectRendererWorldBounds);
    SetGameObjectRendererLocalBoundsQuery(&GameObjectRendererLocalBounds);
    SetGameObjectRendererStaticBatchQuery(&GameObjectRendererIsStaticBatched);
}
