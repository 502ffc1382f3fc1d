#pragma once
// SpriteRenderer: draws one sprite at its game object's transform. In the simple mode it
// draws the sprite's own mesh; in the sliced and tiled modes a mesh of its own, generated
// for its size from the sprite's border by the sprite subsystem's generator and filled by
// one job (every reader of that mesh waits for the job first). While it shows a sprite it
// is one of the sprite's users, so the sprite tells it of changes and of its destruction.
//
// Stored form (after the renderer fields): "m_Sprite" (PPtr<Sprite>), "m_Color"
// (ColorRGBA), align, "m_FlipX", "m_FlipY" (bool), align, "m_DrawMode" (int), "m_Size"
// (Vector2f), "m_AdaptiveModeThreshold" (float), "m_SpriteTileMode" (int),
// "m_WasSpriteAssigned" (bool), align, "m_MaskInteraction", "m_SpriteSortPoint" (int).

#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/2D/SpriteTiling.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Color.h"

struct DeviceStencilState;

enum SpriteDrawMode : int32_t
{
    kSpriteDrawModeSimple = 0,
    kSpriteDrawModeSliced = 1,
    kSpriteDrawModeTiled = 2,
};

enum SpriteTileMode : int32_t
{
    kSpriteTileModeContinuous = 0,
    kSpriteTileModeAdaptive = 1,
};

enum SpriteMaskInteraction : int32_t
{
    kSpriteMaskInteractionNone = 0,
    kSpriteMaskInteractionVisibleInsideMask = 1,
    kSpriteMaskInteractionVisibleOutsideMask = 2,
};

enum SpriteSortPoint : int32_t
{
    kSpriteSortPointCenter = 0,
    kSpriteSortPointPivot = 1,
};

class SpriteRenderer : public Renderer, public SpriteUser
{
public:
    typedef Renderer Super;

    SpriteRenderer(MemLabelId label, int creationMode);
    ~SpriteRenderer() override;

    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    // Keeps one material.
    void CheckConsistency() override;
    void ResetToDefaults() override;
    void Reset() override;
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;

    // SpriteUser
    void OnSpriteDestroyed() override { m_HeldSprite = nullptr; }
    void OnSpriteChanged() override { RefreshSprite(); }

    void RefreshSprite();
    // Follows m_Sprite: a sprite that resolved to another object than the one held is
    // held (and its user list joined) instead, with the bounds stored for the draw mode
    // when asked.
    void UpdateSpriteUser(bool updateBounds);

    int32_t GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    // The first sprite sets the size to its natural size; a later one keeps it.
    void SetSprite(int32_t instanceID);
    RenderableSprite* GetHeldSprite() const { return m_HeldSprite; }
    // What m_Sprite names now, or null.
    RenderableSprite* ResolveSprite() const;
    SpriteDrawMode GetDrawMode() const { return m_DrawMode; }
    // Keeps the shown size: the transform's scale takes up the change of the bounds.
    void SetDrawMode(SpriteDrawMode mode);
    const Vector2f& GetSize() const { return m_Size; }
    void SetSize(const Vector2f& size) { m_Size = size; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool flip) { m_FlipX = flip; }
    void SetFlipY(bool flip) { m_FlipY = flip; }
    SpriteMaskInteraction GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(SpriteMaskInteraction interaction) { m_MaskInteraction = interaction; }
    SpriteTileMode GetTileMode() const { return m_SpriteTileMode; }
    void SetTileMode(SpriteTileMode mode) { m_SpriteTileMode = mode; }
    float GetAdaptiveModeThreshold() const { return m_AdaptiveModeThreshold; }
    void SetAdaptiveModeThreshold(float threshold) { m_AdaptiveModeThreshold = threshold; }
    SpriteSortPoint GetSpriteSortPoint() const { return m_SpriteSortPoint; }
    bool GetWasSpriteAssigned() const { return m_WasSpriteAssigned; }

    // Zero bounds without a sprite; the sprite's own bounds (flipped) in the simple mode;
    // the box of the size around the pivot, 0.1 deep, in the sliced and tiled modes.
    AABB ComputeLocalBounds(SpriteDrawMode mode) const;
    SpriteTilingProperty GetSpriteTilingProperty() const;
    // With `startOnly`: whether the geometry can be drawn now (a pending job is started);
    // otherwise waits for the geometry and brings it up to date.
    bool PrepareRenderData(bool startOnly);
    // The mesh drawn now: the renderer's own when it is usable, else the sprite's; null
    // without a sprite. Waits for a pending job.
    SharedMeshData* GetDrawMeshData(void** gpuMesh = nullptr);
    const SpriteRendererRenderData& GetOwnRenderData() const { return *m_RenderData; }
    bool IsTilingJobPending() const { return m_TilingJobPending; }
    void RebuildRenderData();

private:
    void UpdateSpriteProperties();
    void AdjustScaleForDrawMode();
    void StoreLocalBounds();
    void WaitForTilingJob();
    void CompleteTilingJob();
    void DiscardTilingJob();

    RenderableSprite* m_HeldSprite = nullptr;
    PPtr<Object> m_Sprite;
    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    bool m_FlipX = false;
    bool m_FlipY = false;
    SpriteMaskInteraction m_MaskInteraction = kSpriteMaskInteractionNone;
    SpriteSortPoint m_SpriteSortPoint = kSpriteSortPointCenter;
    JobFence m_TilingJobFence;
    SpriteRendererRenderData* m_RenderData;
    Vector2f m_Size = Vector2f(1, 1);
    SpriteDrawMode m_DrawMode = kSpriteDrawModeSimple;
    float m_AdaptiveModeThreshold = 0.5f;
    SpriteTileMode m_SpriteTileMode = kSpriteTileModeContinuous;
    SpriteDrawMode m_LastDrawMode = kSpriteDrawModeSimple;
    bool m_WasSpriteAssigned = false;
    bool m_TilingJobPending = false;
    SpriteTilingJobData m_TilingJob;
};

// The renderers' own geometry of every live sprite renderer, unordered.
const dynamic_array<SpriteRendererRenderData*>& GetSpriteRendererRenderDataList();
// The stencil state of a mask interaction on the current device: for none the test is
// off; inside and outside test less-or-equal and greater against the reference, reading
// every bit and writing none. Null without a device and for other values.
DeviceStencilState* CreateMaskInteractionStencilState(int32_t interaction);
// The device's stencil state of each mask interaction (null until created, and for none
// after release), made when the engine's graphics start.
void CreateSpriteMaskStencilStates();
const DeviceStencilState* GetSpriteMaskStencilState(SpriteMaskInteraction interaction);
// When the device lets its resources go: every renderer's GPU mesh is released and
// marked stale (rebuilt at its next draw), and the stencil states are forgotten.
void ReleaseSpriteRendererResources();

void RegisterSpriteRendererClass();
