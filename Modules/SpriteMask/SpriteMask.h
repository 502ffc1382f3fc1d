#pragma once
// SpriteMask: a renderer that shows nothing itself but writes its sprite's shape into the
// stencil buffer. Each visible mask adds two render nodes: an increment node at its back
// bound and a decrement node at its front bound, so that the renderers the camera sorts
// between them see the stencil raised under the mask's pixels (mask interaction 1 draws
// only there, 2 only elsewhere; overlapping masks add up). Without a custom range the
// bounds are the lowest and highest sort keys; with one they are (sorting layer, order)
// pairs, the back bound never after the front one.
//
// Stored form (after the renderer fields): "m_Sprite" PPtr<Sprite>, "m_MaskAlphaCutoff"
// float, "m_FrontSortingLayerID", "m_BackSortingLayerID" int, "m_FrontSortingLayer",
// "m_BackSortingLayer", "m_FrontSortingOrder", "m_BackSortingOrder" SInt16,
// "m_IsCustomRangeActive" bool, align, "m_SpriteSortPoint" int, align.

#include <cstdint>

#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/Graphics/Renderer.h"

struct DeviceStencilState;
struct RenderNodeJobContext;

enum SpriteMaskBound : int
{
    kSpriteMaskBack = 0,  // the increment node
    kSpriteMaskFront = 1, // the decrement node
};

class SpriteMask : public Renderer, public SpriteUser
{
public:
    typedef Renderer Super;
    SpriteMask(MemLabelId label, int creationMode);
    ~SpriteMask() override;
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    NUVRO_DECLARE_FIELD_TRANSFERS;

    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    // Keeps the cutoff in 0..1 and the back bound at or before the front bound.
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Reset() override;
    void ApplySortingLayerAndOrder() override;
    // Fills the increment node at context.nodeIndex and the decrement node after it (the
    // caller has room for both); returns the index of the last, or -1 without a sprite.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // SpriteUser
    void OnSpriteDestroyed() override { m_HeldSprite = nullptr; }
    void OnSpriteChanged() override;
    // Follows m_Sprite into the sprite's user list (and its bounds, when asked).
    void RefreshSprite(bool updateBounds);
    // "_MainTex" from the sprite's texture and "_Cutoff" into the renderer's sheet.
    void UpdateMaskProperties();

    void SetSprite(int32_t instanceID);
    RenderableSprite* GetHeldSprite() const { return m_HeldSprite; }
    float GetAlphaCutoff() const { return m_MaskAlphaCutoff; }
    void SetAlphaCutoff(float cutoff) { m_MaskAlphaCutoff = cutoff; }
    bool IsCustomRangeActive() const { return m_IsCustomRangeActive; }
    void SetCustomRangeActive(bool active);
    int32_t GetSpriteSortPoint() const { return m_SpriteSortPoint; }
    void SetSpriteSortPoint(int32_t point) { m_SpriteSortPoint = point; }
    // The bound's layer from a sorting layer's unique ID; an ID the tag manager does not
    // know is reported and changes nothing.
    void SetRangeSortingLayerID(int bound, int32_t uniqueID);
    void SetRangeSortingOrder(int bound, int32_t order);
    int16_t GetRangeSortingLayer(int bound) const { return bound == kSpriteMaskFront ? m_FrontSortingLayer : m_BackSortingLayer; }
    int16_t GetRangeSortingOrder(int bound) const { return bound == kSpriteMaskFront ? m_FrontSortingOrder : m_BackSortingOrder; }
    // The sort key each bound's node carries (item 0 back, item 1 front).
    uint32_t GetItemSortKey(int bound) const { return m_ItemKeys[bound == kSpriteMaskFront ? 1 : 0]; }
    // The sprite's bounds without flips, or a zero box.
    AABB ComputeLocalAABB() const;

    static void CreateStencilStates();
    static void ReleaseStencilStates();
    static const DeviceStencilState* GetStencilState(bool increment);
    static int32_t GetDefaultMaterialID();

private:
    void ClampBackBound();
    void SetupRenderNode(RenderNode& node, int bound, void* nodeData) const;

    RenderableSprite* m_HeldSprite = nullptr;
    PPtr<Object> m_Sprite;
    float m_MaskAlphaCutoff = 0.2f;
    int32_t m_FrontSortingLayerID = 0;
    int32_t m_BackSortingLayerID = 0;
    bool m_IsCustomRangeActive = false;
    int32_t m_SpriteSortPoint = 0;
    int16_t m_FrontSortingOrder = 0;
    int16_t m_FrontSortingLayer = 0;
    int16_t m_BackSortingOrder = 0;
    int16_t m_BackSortingLayer = 0;
    uint32_t m_ItemKeys[2] = {0x80008000u, 0x80008000u};
};

// What one mask node holds for its frame: the sprite's GPU mesh and mesh (one reference
// each) and whether it raises (1) or lowers (0) the stencil.
struct SpriteMaskNodeData
{
    void* gpuMesh = nullptr;
    SharedMeshData* meshData = nullptr;
    uint8_t increment = 0;
};

// The render-node callbacks of mask nodes.
void DrawSpriteMaskNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
void CleanupSpriteMaskNode(RenderNodeQueue& queue, uint32_t nodeIndex);
// The main-thread node step of masks: two nodes per visible mask.
void PrepareSpriteMaskNodes(RenderNodeJobContext& context);
void RegisterSpriteMaskClass();
