#pragma once
// BillboardRenderer: places one billboard asset at its transform. Its transform update
// keeps only the position, the width and height scales and the heading angle, since the
// billboard shader turns the quad towards the camera itself; it always draws with its
// asset's material (its own material list is never used).
//
// Stored form (after the renderer fields): "m_Billboard" (PPtr<BillboardAsset>).

#include "Runtime/Graphics/BillboardAsset.h"
#include "Runtime/Graphics/Renderer.h"

struct TransformHierarchy;

// What a billboard node's renderer data holds (24 bytes from the node queue's pages):
// the asset's data, held until the node's clean-up, and the instance values.
struct BillboardNodeData
{
    SharedBillboardData* data = nullptr;
    float instance[4] = {1, 1, 0, 0}; // width scale, height scale, heading, 0
};

struct RenderNode;

// Makes `node` a billboard node over `payload` (held in the node queue's pages): the
// billboard draws, and a clean-up that lets the asset's data go.
void AttachBillboardNode(RenderNode& node, BillboardNodeData& payload);
struct RenderNodeQueue;
// The clean-up AttachBillboardNode sets, for nodes that wrap it.
void ReleaseBillboardNode(RenderNodeQueue& queue, uint32_t nodeIndex);

class BillboardRenderer : public Renderer, public AssetUser
{
public:
    typedef Renderer Super;

    BillboardRenderer(MemLabelId label, int creationMode);
    ~BillboardRenderer() override = default;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) final;
    // Every renderer of a run is of this class: their nodes are written whole over the
    // slots, without a call through the interface each.
    uint32_t AddRunAsRenderNodes(RenderNode* nodes, RenderNodeFillEntry* entries, uint32_t count, const RenderNodePrepareContext& context,
                                 int32_t& lastReadyMaterial) final;
    // One (the asset's material) while an asset with a material is held.
    uint32_t GetMaterialCount() const override;
    int32_t GetMaterialID(uint32_t index) const override;

    void OnAssetDestroyed() override;
    void OnAssetChanged() override { UpdateLocalBounds(); }

    int32_t GetBillboardID() const { return m_Billboard.GetInstanceID(); }
    void SetBillboard(int32_t instanceID);
    BillboardAsset* GetHeldAsset() const { return m_HeldAsset; }
    // Width scale, height scale, heading in [0, 2pi), wind phase.
    const float* GetInstanceData() const { return m_InstanceData; }
    // The phase of the tree wind the billboard sways with.
    void SetWindPhase(float phase) { m_InstanceData[3] = phase; }

    // The transform update: no rotation in the world matrix, the z axis scaled as x.
    void UpdateBillboardTransform(const TransformHierarchy& hierarchy, int32_t slot, int32_t frameIndex, AABB* sceneBounds);

private:
    // The run fill (FillRunWhole) calls FillNode.
    friend class BaseRenderer;
    // Into an empty slot, or with wholeNode into one that was not made empty.
    int32_t FillNode(RenderNode* nodes, const RenderNodePrepareContext& context, bool wholeNode);
    void UpdateAssetUser();
    void UpdateLocalBounds();

    PPtr<Object> m_Billboard;
    BillboardAsset* m_HeldAsset = nullptr;
    float m_InstanceData[4] = {1, 1, 0, 0};
};

void RegisterBillboardRendererClass();
