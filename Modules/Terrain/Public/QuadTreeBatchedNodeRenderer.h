#pragma once
// Instanced terrain patches. A terrain's drawn patches of one half (near with the splat
// pass materials, far with the base-map material) form one batch: the batch renderer
// carries the half's materials, the heightmap constants and the shared grid, and the
// batch's instance record, SharedQuadTreeNodeInstanceData, holds one (16·x, 16·y, 2^L, L)
// vector per patch grouped by stitch mask and adds the batch's one render node. The node
// draws through DrawPatchBatch.
//
// Batch renderers come from the "QuadTreeBatchedNodeRenderer" pool (blocks of 50
// renderers), made by the module's start-up and freed at shut-down.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

class FixedSizePool;
class LightProbeContext;
class PagedScratchBuffer;
class ShaderPropertySheet;
class TerrainSharedPatchBuffers;
struct RenderNodeQueue;

inline constexpr uint32_t kQuadTreeBatchedNodeRendererType = 13;
inline constexpr uint32_t kQuadTreeBatchedRenderersPerBlock = 50;

class QuadTreeBatchedNodeRenderer : public IntermediateRenderer
{
public:
    QuadTreeBatchedNodeRenderer(TerrainSharedPatchBuffers* gridResources, const Vector4f& heightmapRecipSize, const Vector4f& heightmapScale,
                                const int32_t* materialIDs, size_t materialCount);
    ~QuadTreeBatchedNodeRenderer() override;

    // From the pool; null when the pool is missing or has no room.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* memory);

    // Adds nothing: the batch's node comes from its instance record.
    int32_t AddAsRenderNode(RenderNode*, const RenderNodePrepareContext&) override { return -1; }
    uint32_t GetMaterialCount() const override { return uint32_t(m_Materials.size()); }
    int32_t GetMaterialID(uint32_t index) const override { return index < m_Materials.size() ? m_Materials[index] : 0; }

    // Keeps both lightmap indices (static low 16 bits, dynamic high), both scale-offsets,
    // the reflection-probe usage and the anchor (a reference in the anchor manager).
    void SetLightmapAndProbes(uint32_t lightmapIndices, const Vector4f scaleOffsets[2], uint32_t reflectionProbeUsage, int32_t anchorInstanceID);

    // Applied to the device before the batch draws; one reference is held.
    void SetCustomProperties(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetCustomProperties() const { return m_CustomProperties; }
    const Vector4f& GetHeightmapRecipSize() const { return m_HeightmapRecipSize; }
    const Vector4f& GetHeightmapScale() const { return m_HeightmapScale; }
    TerrainSharedPatchBuffers* GetGridResources() const { return m_GridResources; }
    int32_t GetProbeAnchor() const { return m_ProbeAnchor; }

private:
    dynamic_array<int32_t> m_Materials;
    Vector4f m_HeightmapRecipSize;
    Vector4f m_HeightmapScale;
    TerrainSharedPatchBuffers* m_GridResources;
    int32_t m_ProbeAnchor = 0;
    ShaderPropertySheet* m_CustomProperties = nullptr;
};

void CreateQuadTreeBatchedNodeRendererPool();
void DestroyQuadTreeBatchedNodeRendererPool();
FixedSizePool* GetQuadTreeBatchedNodeRendererPool();

// One batch's instances: made with reference count 1 by whoever fills it; every render
// node made from it holds one more, dropped by the node's clean-up. The last release
// destroys and frees it with the label it was made with.
class SharedQuadTreeNodeInstanceData : public QuadTreeInstanceBatch
{
public:
    explicit SharedQuadTreeNodeInstanceData(MemLabelId label) : m_Label(label) { instances.set_memory_label(label); }
    static SharedQuadTreeNodeInstanceData* Create(MemLabelId label);
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_seq_cst); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(); }

    // Fills nodes[nodeIndex] for the batch and returns nodeIndex + 1; nothing (nodeIndex
    // returned) without instances or renderer, or when the counts disagree with the
    // instances held.
    uint32_t AddRenderNode(RenderNode* nodes, uint32_t nodeIndex, const LightProbeContext* probes, PagedScratchBuffer& scratch);

    QuadTreeBatchedNodeRenderer* renderer = nullptr;
    AABB bounds; // world space

private:
    std::atomic<int> m_RefCount{1};
    MemLabelId m_Label;
};

// The draw callback of a batch node: DrawPatchBatch with the grid declaration for the
// pass's channels and the instancing limit of one constant buffer of vectors.
void DrawQuadTreeBatchNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh);
// The clean-up of a batch node: drops its reference on the instance record.
void ReleaseQuadTreeBatchNodeData(RenderNodeQueue& queue, uint32_t nodeIndex);
