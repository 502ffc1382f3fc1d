#pragma once
// Renderer: the component base of every drawable attached to a game object. On top of the
// renderer base (transform info and the data block copied into render nodes, see
// RendererData.h) it keeps the material list and its registration in the renderer scene,
// which holds it exactly while it is enabled, allowed to render and on an active game
// object.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EngineMessage.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RendererVisibilityListener.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

enum RendererType : uint32_t
{
    kRendererUnknown = 0,
    kRendererMesh = 1,
    kRendererSkinnedMesh = 2,
    kRendererSprite = 3,
    kRendererTilemap = 4,
    kRendererTrail = 5,
    kRendererLine = 6,
    kRendererParticleSystem = 7,
    kRendererBillboard = 8,
    kRendererSpriteMask = 9,
    kRendererSpriteShape = 10,
    kRendererVFX = 11,
    kRendererIntermediate = 12,
    kRendererQuadTreeBatchedNode = 13,
};

const char* GetRendererTypeName(uint32_t type);

class GameObject;
class ShaderPropertySheet;
class Transform;

uint32_t MakeRendererSortKey(int16_t sortingLayer, int16_t sortingOrder);

class Renderer;
// Told when a renderer that belongs to a sorting group changes its sorting layer or order
// (the sorting groups install it; null: nobody listens).
typedef void (*RendererSortingGroupHook)(Renderer& renderer);
void SetRendererSortingGroupHook(RendererSortingGroupHook hook);

// The script message sent to the game objects of visible renderers before they are drawn;
// it takes part in the supported-messages mask, so that a renderer's scene node can say
// whether its game object handles it.
const EngineMessage& GetWillRenderObjectMessage();
// The message's bit in a supported-messages mask (0 before the messages are numbered or
// when it falls outside the mask).
uint32_t WillRenderObjectMessageBit();

class Renderer : public Nuvro::Component, public BaseRenderer
{
public:
    typedef Nuvro::Component Super;
    Renderer(uint32_t rendererType, MemLabelId label, int creationMode);
    ~Renderer() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    void OnLoaded(int loadMode) override;
    void Reset() override;
    void OnDeactivate(int deactivateOperation) override;
    // Keeps the scene node's "OnWillRenderObject" bit in step with the game object's mask.
    void SupportedMessagesChanged(uint32_t mask) override;
    // The renderer fields every derived renderer stores ahead of its own: the seven flag
    // bytes, priorities, lightmap data, materials, static batching, probe references and
    // sorting. Flag bytes read back masked to their widths.
    NUVRO_DECLARE_FIELD_TRANSFERS;
    bool HasEnabledProperty() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    virtual void SetRenderingAllowed(bool allowed);
    uint32_t GetMaterialCount() const override { return static_cast<uint32_t>(m_Materials.size()); }
    // 0 for an index out of range.
    int32_t GetMaterialID(uint32_t index) const override;
    // The game object's layer (0 without one).
    uint32_t GetLayer() const override;
    uint64_t GetOwnerSceneHandle() const override;
    // Renderer kinds that draw fill their node; this base produces none.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;
    // False (nothing stored) for an index out of range.
    virtual bool SetMaterialID(int32_t instanceID, uint32_t index);
    void SetMaterialCount(uint32_t count);
    virtual void ApplySortingLayerAndOrder();
    void BecameVisible() override;
    void BecameInvisible() override;

    // SceneRenderer
    void RefreshSceneState() override;
    void SetSceneHandle(int32_t handle) override { m_SceneHandle = handle; }

    // Brings the world matrix and bounds up to date through the renderer type dispatch;
    // the non-const reads below do so first.
    void UpdateTransformInfo();
    using BaseRenderer::GetWorldAABB;
    using BaseRenderer::GetWorldMatrix;
    const AABB& GetWorldAABB()
    {
        UpdateTransformInfo();
        return m_WorldAABB;
    }
    const Matrix4x4f& GetWorldMatrix()
    {
        UpdateTransformInfo();
        return m_WorldMatrix;
    }
    const Matrix4x4f& GetPreviousWorldMatrix() const { return m_PreviousWorldMatrix; }
    // The local bounds carried by the world matrix into the space of the game object's
    // transform: the local bounds themselves when the renderer draws with that transform's
    // matrix. False, leaving `bounds` alone, when the local bounds have no size.
    bool GetBoundsInTransformSpace(AABB& bounds);
    int32_t GetTransformInfoFrame() const { return m_TransformInfoFrame; }
    // The transform the renderer draws with: its game object's, or for a statically
    // batched renderer the batch root; null (the identity) when that root is not loaded.
    Transform* GetRendererTransform() const;
    // Stores the results of a transform update: the previous matrix moves on once per
    // frame (or starts equal to the new one after the renderer entered the scene), then
    // the matrix, its transform type and the world bounds from the local bounds, also into
    // `sceneBounds` at the scene handle when both are there. Update jobs call it for their
    // own renderer only.
    void StoreTransformInfo(const Matrix4x4f& worldMatrix, int32_t transformType, int32_t frameIndex, AABB* sceneBounds);
    // A reference on the probe anchor with the anchor manager while in the scene;
    // renderer kinds that count their registered renderers extend them.
    virtual void RegisterProbeAnchor();
    virtual void UnregisterProbeAnchor();
    // The anchor the scene reference is held on, 0 for none.
    int32_t GetRegisteredProbeAnchor() const { return m_RegisteredProbeAnchor; }

    void UpdateSceneRegistration();
    bool IsInScene() const { return m_SceneHandle != -1; }
    int32_t GetSceneHandle() const override { return m_SceneHandle; }

    void SetShadowCastingMode(uint32_t mode);
    bool GetReceiveShadows() const { return (m_RendererData.flags >> 8) & 1; }
    void SetReceiveShadows(bool receive) { m_RendererData.flags = (m_RendererData.flags & ~(1u << 8)) | (receive ? 1u << 8 : 0u); }
    // The renderer's own property values, drawn over its materials' (animated material
    // properties among them); null until something is written.
    const ShaderPropertySheet* GetPropertySheet() const { return m_CustomProperties; }
    // Copy-on-write: a sheet that others hold is copied before it is handed out.
    ShaderPropertySheet& GetWritablePropertySheet();
    // Lets the renderer's own values go: it draws with its materials' alone.
    void ClearPropertySheet();
    // The renderer's own values become a copy of `source`.
    void CopyPropertySheetFrom(const ShaderPropertySheet& source);
    bool IsVisible() const { return (m_RendererData.flags >> 12) & 1; }
    void SetSortingOrder(int32_t order);
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingLayer(int16_t layerValue);
    // By the layer's unique id (0 is the default layer): the layer's value becomes the
    // sorting layer. An id no layer has is an error and changes nothing.
    void SetSortingLayerID(int32_t uniqueID);
    void SetStaticBatchInfo(uint16_t firstSubMesh, uint16_t subMeshCount);
    void ClearStaticBatchInfo()
    {
        SetStaticBatchInfo(0, 0);
        MarkTransformDirty();
    }
    // GetLocalAABB: bounds in local space, kept by the derived renderer from its geometry.
    // The world matrix and bounds are to be computed again: while the renderer is in the
    // scene its type's change system is told, so the next update recomputes them.
    void MarkTransformDirty();
    bool IsTransformDirty() const { return m_TransformDirty; }
    void ClearTransformDirty() { m_TransformDirty = false; }
    bool IsStaticBatched() const { return m_RendererData.staticBatchSubMeshCount != 0; }
    uint32_t GetRenderingLayerMask() const { return m_RendererData.renderingLayerMask; }
    int32_t GetRendererPriority() const { return m_RendererData.rendererPriority; }
    uint32_t GetLightProbeUsage() const { return (m_RendererData.flags >> 15) & 7; }
    // The cell the renderer's last light probe search ended in, -1 before any.
    int32_t GetLightProbeTetrahedronHint() const { return m_LightProbeTetrahedronHint; }
    void SetLightProbeUsage(uint32_t usage) { m_RendererData.SetLightProbeUsage(usage); }
    bool GetDynamicOccludee() const { return (m_RendererData.flags >> 18) & 1; }
    int32_t GetSortingLayerID() const { return m_SortingLayerID; }
    int16_t GetSortingLayer() const { return m_SortingLayer; }
    const PPtr<Transform>& GetStaticBatchRoot() const { return m_StaticBatchRoot; }
    void SetStaticBatchRoot(PPtr<Transform> root) { m_StaticBatchRoot = root; }
    const PPtr<Transform>& GetProbeAnchor() const { return m_ProbeAnchor; }
    void SetProbeAnchor(PPtr<Transform> anchor) { m_ProbeAnchor = anchor; }
    // The anchor before the last load replaced it.
    const PPtr<Transform>& GetPreviousProbeAnchor() const { return m_PreviousProbeAnchor; }
    const PPtr<GameObject>& GetLightProbeVolumeOverride() const { return m_LightProbeVolumeOverride; }
    void SetLightProbeVolumeOverride(PPtr<GameObject> volume) { m_LightProbeVolumeOverride = volume; }

    // Counts of visibility changes, for the script messages that follow them.
    int GetBecameVisibleCount() const { return m_BecameVisibleCount; }
    int GetBecameInvisibleCount() const { return m_BecameInvisibleCount; }

    // Listeners told of this renderer's visibility changes and of its destruction. A
    // listener added twice is held once; removing one not held does nothing.
    void AddVisibilityListener(RendererVisibilityListener& listener);
    void RemoveVisibilityListener(RendererVisibilityListener& listener);

protected:
    void AddToScene();
    void RemoveFromScene();
    // Fills a drawing renderer's node, whose material entries are filled, with what the
    // device's batching compares per material slot and with the renderer's light probes
    // (or clears them when the renderer uses none).
    void FillRenderNodeMaterialsAndProbes(const RenderNodePrepareContext& context, RenderNode& node);

    dynamic_array<int32_t> m_Materials;
    ShaderPropertySheet* m_CustomProperties = nullptr;
    int32_t m_SceneHandle = -1;
    uint8_t m_Enabled = 1;
    uint8_t m_RenderingAllowed = 1;
    int32_t m_TransformInfoFrame = 0;
    int32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;
    bool m_TransformDirty = true;
    PPtr<Transform> m_StaticBatchRoot;
    PPtr<Transform> m_ProbeAnchor;
    PPtr<Transform> m_PreviousProbeAnchor;
    PPtr<GameObject> m_LightProbeVolumeOverride;
    // Where the light probe search of the next render node starts.
    int32_t m_LightProbeTetrahedronHint = -1;
    // The reference is dropped on the anchor it was taken on, even when a load replaced
    // the anchor meanwhile.
    int32_t m_RegisteredProbeAnchor = 0;
    int m_BecameVisibleCount = 0;
    int m_BecameInvisibleCount = 0;
    dynamic_array<RendererVisibilityListener*> m_VisibilityListeners;
};

void RegisterRendererClass();
