// The tilemap renderer's render nodes. Chunk mode hands the render loop one node per
// renderer that draws its visible chunks; it is filled in the preparation jobs unless the
// cache must evict (eviction changes the cache, so it runs on the main thread) or a
// material is not ready. Individual mode makes one sprite node per visible tile so that
// tiles sort one by one against other renderers; it grows the node array and therefore
// always runs on the main thread.

#include "Modules/Tilemap/TilemapRenderer.h"

#include <algorithm>
#include <new>

#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapChunkCells.h"
#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Memory/PageAllocator.h"

namespace
{
// The sprite node's mark that its batches are drawn by the sprite batch routine.
constexpr uint32_t kSpriteNodeCustomDraw = 1;

// A tile's node data: what sprite drawing reads, then the table whose sheets the node
// points at.
struct TilemapTileNodeData
{
    // Stays the first member because node.rendererData points at the whole struct while the sprite
    // draw routine reads sprite data from that address.
    SpriteRendererNodeData sprite;
    TilemapSpriteTable* table = nullptr;
};

// Gives back the references AddIndividualRenderNodes took for one tile: the mesh, the GPU mesh if
// held, and the sprite table. Only the destructor runs, as the memory belongs to the scratch
// allocator. Clearing rendererData makes a second call do nothing.
void ReleaseTilemapTileNode(RenderNodeQueue& queue, uint32_t nodeIndex)
{
    RenderNode& node = queue.nodes[nodeIndex];
    TilemapTileNodeData* data = const_cast<TilemapTileNodeData*>(static_cast<const TilemapTileNodeData*>(node.rendererData));
    if (data == nullptr)
        return;
    if (data->sprite.meshData != nullptr)
        data->sprite.meshData->Release();
    if (data->sprite.gpuMesh != nullptr && GetSpriteRenderingServices().dropGpuMesh != nullptr)
        GetSpriteRenderingServices().dropGpuMesh(data->sprite.gpuMesh);
    if (data->table != nullptr)
        data->table->Release();
    data->~TilemapTileNodeData();
    node.rendererData = nullptr;
}

// Yields null for a node without a renderer, one waiting for removal or one of another renderer
// type, so the type is checked before the cast.
TilemapRenderer* TilemapRendererOf(const SceneNode* node)
{
    if (node == nullptr || node->renderer == nullptr || (node->flags & kSceneNodePendingRemoval) != 0)
        return nullptr;
    BaseRenderer* renderer = node->renderer->GetBaseRenderer();
    if (renderer == nullptr || renderer->GetRendererType() != kRendererTilemap)
        return nullptr;
    return static_cast<TilemapRenderer*>(renderer);
}
} // namespace

bool TilemapRenderer::MustEvict() const
{
    // The visible chunks may exceed the configured limit without forcing eviction. With a limit of
    // 16 and 20 visible chunks, a cache of 18 stays as it is and one of 21 must shrink.
    const int64_t visible = GetVisibleChunkRange().Count();
    return int64_t(m_Cache.Size()) > std::max<int64_t>(m_MaxChunkCount, visible);
}

// The main-thread pass: it takes both modes, including the entries the job deferred. Renderers
// with more than one material get no node.
void TilemapRenderer::PrepareRenderNodes(RenderNodeJobContext& context)
{
    const uint32_t end = GetRenderNodeRunEnd(context);
    for (; context.readPosition < end; ++context.readPosition)
    {
        const SceneNode* sceneNode = context.GetSceneNode(context.readPosition);
        TilemapRenderer* renderer = TilemapRendererOf(sceneNode);
        if (renderer == nullptr || renderer->GetMaterialCount() > 1)
            continue;
        const RenderNodePrepareContext prepare = MakeRenderNodePrepareContext(context, *sceneNode, true);
        if (renderer->m_Mode != 0)
        {
            context.nextNodeIndex += renderer->AddIndividualRenderNodes(context, prepare);
            continue;
        }
        const int32_t filled = renderer->AddChunkRenderNode(context.nodes, prepare, true);
        // The result is the index of the filled node, or -1 when there was nothing to draw, in
        // which case the slot stays free for the next renderer.
        if (filled != -1)
            context.nextNodeIndex = static_cast<uint32_t>(filled) + 1;
    }
}

// Runs in the preparation jobs and fills chunk nodes only. Each entry that would grow the node
// array, change the cache or need a material made ready is deferred to the main thread.
void TilemapRenderer::PrepareRenderNodesJob(RenderNodeJobContext& context)
{
    const uint32_t end = GetRenderNodeRunEnd(context);
    for (; context.readPosition < end; ++context.readPosition)
    {
        const SceneNode* sceneNode = context.GetSceneNode(context.readPosition);
        TilemapRenderer* renderer = TilemapRendererOf(sceneNode);
        if (renderer == nullptr || renderer->GetMaterialCount() > 1)
            continue;
        if (renderer->m_Mode != 0 || renderer->MustEvict() || !AreMaterialsReady(*renderer))
        {
            DeferRenderNodeToMainThread(context);
            continue;
        }
        const int32_t filled = renderer->AddChunkRenderNode(context.nodes, MakeRenderNodePrepareContext(context, *sceneNode, false), false);
        if (filled != -1)
            context.nextNodeIndex = static_cast<uint32_t>(filled) + 1;
    }
}

uint32_t TilemapRenderer::AddIndividualRenderNodes(RenderNodeJobContext& context, const RenderNodePrepareContext& prepare)
{
    Tilemap* tilemap = GetTilemap();
    const TilemapChunkRange range = GetVisibleChunkRange();
    if (tilemap == nullptr || range.IsEmpty() || prepare.scratch == nullptr)
        return 0;
    const TilemapChunkLayout layout = MakeLayout();
    // An upper bound for the nodes to fill. Each build is completed first because tileCount is its
    // result; a 64-bit sum avoids wrapping before the clamp to 32 bits.
    uint64_t reserved = 0;
    layout.ForEachChunk(range, [&](TilemapChunkCoord coord) {
        if (TilemapChunk* chunk = m_Cache.Find(coord))
        {
            chunk->mesh->SyncBuild();
            reserved += chunk->mesh->tileCount;
        }
    });
    reserved = std::min<uint64_t>(reserved, UINT32_MAX);
    if (reserved == 0)
        return 0;
    // Growing may move the node array, so the nodes are written through the returned pointer and
    // not through one read earlier.
    RenderNode* nodes = GrowRenderNodesForEntry(context, static_cast<uint32_t>(reserved));
    // The creation reference is held until the end of this method, and each node adds its own. The
    // table therefore lives until the last node is cleaned up, or goes at once when no node was
    // filled.
    TilemapSpriteTable* table = MakeTilemapSpriteTable(*tilemap, true);
    AddTilemapTextureSheets(*table, GetPropertySheet());
    const TilemapChunkBuildSettings settings = MakeTilemapChunkBuildSettings(*tilemap, m_ChunkSize.x, m_ChunkSize.y, m_SortOrder);
    TilemapTilePlacement placement(settings, *tilemap);
    const ColorRGBAf& tilemapColor = tilemap->GetColor();
    uint32_t filled = 0;
    layout.ForEachChunk(range, [&](TilemapChunkCoord coord) {
        TilemapChunk* chunk = m_Cache.Find(coord);
        if (chunk == nullptr)
            return;
        ForEachTilemapChunkCell(tilemap->GetTiles(), layout, coord, [&](const Vector3Int& cell, const Tile& tile) {
            // The tile counts come from the chunks' last builds: cells painted since then
            // wait for the next build rather than write past the reserved nodes.
            if (filled == reserved)
                return;
            const TilemapSpriteEntry* sprite = table->EntryOf(tile.m_TileSpriteIndex, (tile.m_TileFlags & kTileFlagAnimationFrame) != 0, tile.m_RuntimeFrameIndex);
            if (sprite == nullptr || sprite->mesh == nullptr)
                return;
            void* memory = prepare.scratch->Reserve(sizeof(TilemapTileNodeData));
            // Leaving before filled rises keeps the filled nodes contiguous; the skipped tile has
            // taken no references yet.
            if (memory == nullptr)
                return;
            TilemapTileNodeData* data = new (memory) TilemapTileNodeData();
            sprite->mesh->AddRef();
            data->sprite.meshData = sprite->mesh;
            // Without the hold hook the node's GPU mesh stays null, so the cleanup does not drop a
            // reference that was never taken.
            if (sprite->gpuMesh != nullptr && GetSpriteRenderingServices().holdGpuMesh != nullptr)
            {
                GetSpriteRenderingServices().holdGpuMesh(sprite->gpuMesh);
                data->sprite.gpuMesh = sprite->gpuMesh;
            }
            const ColorRGBAf color = placement.ColorOf(tile);
            // The tile's colour is multiplied by the tilemap's per channel: a tile alpha of 0.5
            // under a tilemap alpha of 0.5 draws at 0.25.
            data->sprite.color[0] = color.r * tilemapColor.r;
            data->sprite.color[1] = color.g * tilemapColor.g;
            data->sprite.color[2] = color.b * tilemapColor.b;
            data->sprite.color[3] = color.a * tilemapColor.a;
            data->sprite.maskInteraction = m_MaskInteraction;
            table->AddRef();
            data->table = table;

            RenderNode& node = nodes[prepare.nodeIndex + filled];
            FillRenderNode(*this, node, prepare.lodFade);
            FillRenderNodeMaterialEntries(*this, *prepare.scratch, node);
            // The tile's placement applies first and the renderer's world matrix second. The world
            // bounds below need the finished matrix.
            MultiplyMatrices4x4(GetWorldMatrix(), placement.MatrixOf(cell, tile), node.localToWorld);
            node.localAABB = sprite->bounds;
            TransformAABB(sprite->bounds, node.localToWorld, node.worldAABB);
            node.instanceID = GetInstanceID();
            node.rendererType = kRendererTilemap;
            node.rendererData = data;
            node.meshKey = sprite->meshKey;
            // The sheet values belong to the table, which is why the node holds a reference to it.
            node.customProperties.sheet = table->TextureSheetValues(sprite->textureSheet);
            node.customProperties.layoutHash = table->TextureSheetLayoutHash(sprite->textureSheet);
            node.reflectionProbeIndices[0] = node.reflectionProbeIndices[1] = -1;
            node.data.lightmapIndex = node.data.lightmapIndexDynamic = 0xFFFF;
            node.draw = SpriteRendererDrawRoutine();
            node.customCallback = GetSpriteRenderingServices().batchDraw;
            node.cleanupCallback = &ReleaseTilemapTileNode;
            node.reservedWords[1] = kSpriteNodeCustomDraw;
            // Counted only once the node is complete, since the caller advances nextNodeIndex by
            // this number. It can be smaller than the reservation when tiles were skipped.
            ++filled;
        });
    });
    table->Release();
    return filled;
}
