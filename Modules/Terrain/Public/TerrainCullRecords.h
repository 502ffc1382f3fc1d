#pragma once
// One camera's cull of the active terrains, made by the terrain manager when the camera
// culls and given back when its results go. Per terrain it keeps what the patch quad
// tree chose for the camera and the renderers made for it: one QuadTreeNodeRenderer per
// patch and pass drawn alone, or one QuadTreeBatchedNodeRenderer per half drawn
// instanced. The camera culls their scene nodes (renderer list 5); the records then add
// the render nodes of what it saw, after the renderers' own.

#include <cstdint>
#include <vector>

#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Runtime/Camera/CullResults.h"

class QuadTreeBatchedNodeRenderer;
class QuadTreeNodeRenderer;
class SharedQuadTreeNodeInstanceData;

struct TerrainCullEntry
{
    int32_t terrainInstanceID = 0;
    int32_t viewKey = 0;
    // The camera's patch renderer of the terrain when it was culled; resolved again
    // through the terrain before later passes use it.
    TerrainRenderer* renderer = nullptr;
    bool drawHeightmap = false;
    bool drawTrees = false;
    bool drawDetails = false;
    bool instanced = false;
    TerrainPatchBatches batches;
    // Drawn alone: the renderers in scene-node order, the patches of the near half (one
    // per pass material each) before those of the far half (base-map material).
    std::vector<QuadTreeNodeRenderer*> patchRenderers;
    // Drawn instanced: one renderer per half (null for a half without patches or
    // material) with one scene node per queued patch.
    QuadTreeBatchedNodeRenderer* batchRenderers[2] = {};
    SharedQuadTreeNodeInstanceData* instances[2] = {};
    int32_t firstPatchNode = 0;
    int32_t patchNodeCount = 0;
};

class TerrainCullRecords : public CullResultsCustomCallback
{
public:
    TerrainCullRecords() = default;
    ~TerrainCullRecords() override;
    TerrainCullRecords(const TerrainCullRecords&) = delete;
    TerrainCullRecords& operator=(const TerrainCullRecords&) = delete;

    uint32_t GetNodeCount() const override;
    uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t start, const RenderNodeLodData& lod, const LightProbeContext* probes,
                            PagedScratchBuffer& scratch) override;
    void OnCullResultsDestroyed() override {}

    std::vector<TerrainCullEntry> entries;
    // The patch renderers the camera saw, in scene-node order.
    std::vector<QuadTreeNodeRenderer*> visiblePatchRenderers;
    // The results the records were added to as node provider, once collected.
    CullResults* collectedInto = nullptr;
};
