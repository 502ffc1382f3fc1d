#pragma once
// TilemapRenderer: draws the tilemap on its game object in chunks. The cells are cut into
// m_ChunkSize rectangles whose meshes are built in jobs and kept in a cache; every camera
// that sees the renderer finds the chunks inside its frustum, has the missing and
// outdated ones built, and the renderer hands the visible chunks to the render loop as
// one node that draws them in the sort order. Chunks unseen for m_MaxFrameAge frames are
// evicted once the cache holds more than m_MaxChunkCount. In individual mode (m_Mode not
// 0) every visible tile becomes a sprite node of its own instead.
//
// Stored form after the renderer fields: "m_ChunkSize" ("int3_storage"),
// "m_ChunkCullingBounds" ("Vector3f"), "m_MaxChunkCount", "m_MaxFrameAge" ("unsigned
// int"), "m_SortOrder", "m_Mode", "m_DetectChunkCullingBounds", "m_MaskInteraction"
// ("int"), align.

#include <cstdint>

#include "Modules/Grid/Vector3Int.h"
#include "Modules/Tilemap/TilemapChunks.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Vector3.h"

struct Plane;
struct RenderNodeJobContext;
class Tilemap;

class TilemapRenderer : public Renderer
{
public:
    typedef Renderer Super;

    TilemapRenderer(MemLabelId label, int creationMode);
    ~TilemapRenderer() override;
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }

    NUVRO_DECLARE_FIELD_TRANSFERS;
    void ResetToDefaults() override;
    void Reset() override;
    // Chunk sizes of at least 1, one material, culling bounds of at least 0.
    void CheckConsistency() override;
    void OnLoaded(int loadMode) override;
    void CleanupBeforeDestroy() override;
    // One node drawing the visible chunks; none with more than one material (an error)
    // or with nothing visible.
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override;
    // The chunk-mode node; eviction runs only when asked (the main thread's path).
    int32_t AddChunkRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context, bool evict);
    // Individual mode: one sprite node per visible tile of the cached chunks from
    // context.nodeIndex, the node array grown to hold them; returns the count filled.
    uint32_t AddIndividualRenderNodes(RenderNodeJobContext& jobContext, const RenderNodePrepareContext& context);
    // Whether the cache holds more chunks than it may keep with the visible ones.
    bool MustEvict() const;

    // The render-node steps of the type: the main thread's and the preparation jobs'. The
    // jobs hand individual mode, renderers whose cache must evict and those with materials
    // not ready to the main thread; both skip renderers with more than one material.
    static void PrepareRenderNodes(RenderNodeJobContext& context);
    static void PrepareRenderNodesJob(RenderNodeJobContext& context);

    // Messages of the tilemap and the game object.
    void OnTilemapChanged(int32_t mask);
    void OnTilemapTileChanged(const Vector3Int& cell, uint32_t mask);
    void OnComponentAdded(Object* component);
    void OnComponentRemoved(Object* component);

    // Refused for a NaN or infinite component; an equal value changes nothing.
    void SetChunkCullingBounds(const Vector3f& bounds);
    const Vector3f& GetChunkCullingBounds() const { return m_ChunkCullingBounds; }
    // The bounds of the tilemap's cell block, widened by the culling bounds.
    void UpdateLocalBounds();
    // The largest sprite overhang beyond a cell, from the sprites in use.
    void DetectChunkCullingBounds();

    // A camera sees the renderer: finds the visible chunks inside its planes and has
    // them built.
    void UpdateVisibleChunks(const Plane planes[6]);
    // The same for a visible cell rectangle found otherwise (min x, min y, max x, max y).
    void UpdateVisibleChunksForCells(const float visibleCells[4]);
    // The cells of the chunks inside the planes; all zeros when none is.
    void ComputeVisibleCells(const Plane planes[6], float visibleCells[4]) const;
    TilemapChunkRange GetVisibleChunkRange() const;

    const Vector3Int& GetChunkSize() const { return m_ChunkSize; }
    void SetChunkSize(const Vector3Int& size) { m_ChunkSize = size; }
    uint32_t GetMaxChunkCount() const { return m_MaxChunkCount; }
    void SetMaxChunkCount(uint32_t count) { m_MaxChunkCount = count; }
    uint32_t GetMaxFrameAge() const { return m_MaxFrameAge; }
    void SetMaxFrameAge(uint32_t age) { m_MaxFrameAge = age; }
    int32_t GetSortOrder() const { return m_SortOrder; }
    void SetSortOrder(int32_t order) { m_SortOrder = order; }
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    int32_t GetDetectChunkCullingBounds() const { return m_DetectChunkCullingBounds; }
    void SetDetectChunkCullingBounds(int32_t detect) { m_DetectChunkCullingBounds = detect; }
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetMaskInteraction(int32_t interaction) { m_MaskInteraction = interaction; }

    Tilemap* GetTilemap() const;
    TilemapChunkCache& GetChunkCache() { return m_Cache; }
    int32_t GetChangeStamp() const { return m_Cache.changeStamp; }

private:
    TilemapChunkLayout MakeLayout() const;

    Vector3Int m_ChunkSize{32, 32, 32};
    Vector3f m_ChunkCullingBounds{0, 0, 0};
    uint32_t m_MaxChunkCount = 16;
    uint32_t m_MaxFrameAge = 16;
    int32_t m_SortOrder = 0;
    int32_t m_Mode = 0;
    int32_t m_DetectChunkCullingBounds = 0;
    int32_t m_MaskInteraction = 0;

    // Run-time state.
    PPtr<Tilemap> m_Tilemap;
    float m_VisibleCells[4] = {0, 0, 0, 0};
    TilemapChunkCache m_Cache;
    uint32_t m_MaterialStamp = 0;
    bool m_CullingBoundsNeedDetection = true;
};

// The engine frame count the renderer stamps its chunks with; tests install their own.
typedef int32_t (*TilemapFrameCounter)();
void SetTilemapFrameCounter(TilemapFrameCounter counter);

void RegisterTilemapRendererClass();
