// The terrain manager's part of a camera's cull: every active terrain the camera sees
// selects its patches for the camera, neighbouring terrains stitch to each other, and
// the drawn patches become scene nodes of renderer list 5; once the camera has culled
// them, the visible ones become render nodes.

#include <algorithm>
#include <cfloat>

#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Modules/Terrain/Public/QuadTreeNodeRenderer.h"
#include "Modules/Terrain/Public/QuadTreePatchDraw.h"
#include "Modules/Terrain/Public/SplatMaterials.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainCullRecords.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/TerrainSharedPatchBuffers.h"
#include "Modules/Terrain/Public/TreeLODGroupRegistry.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Graphics/Lighting/LightManager.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Indexed by side in the order left, top, right, bottom. ConnectNeighbors fills its neighbour
// array in that same order and uses one index for both, so the two must be reordered together.
constexpr const char* kNeighborResolutionWarnings[4] = {
    "Left neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
    "Top neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
    "Right neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
    "Bottom neighbor of the terrain has a different heightmap resolution. Stop neighboring.",
};

// What ConnectNeighbors keeps for a terrain while it works through its passes. The list of these
// runs parallel to the records' entries: index i names the same terrain in both. The pointers are
// borrowed from the terrain's renderer set for the camera.
struct CulledTerrain
{
    Terrain* terrain;
    TerrainRenderer* renderer;
    DetailRenderer* details;
    TreeRenderer* trees;
};

// The frame number handed to the terrain renderer's Render; 0 when there is no time manager.
int32_t CullFrame()
{
    const TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? time->GetFrameCount() : 0;
}

// Both switches must be on: the heightmap bit of the render flags and the terrain's own draw
// setting. The neighbour lookup uses the same test, so a terrain that draws no heightmap is never
// linked to.
bool DrawsHeightmap(const Terrain& terrain)
{
    return (terrain.m_RenderFlags & kTerrainDrawHeightmap) != 0 && terrain.m_DrawHeightmap;
}

// The terrain's renderer set for the entry's camera, when it is still the one the entry
// was made with: a terrain destroyed or flushed since the cull is left out.
TerrainRenderer* ResolveEntry(const TerrainCullEntry& entry, const TerrainRenderer* culled)
{
    const Terrain* terrain = PPtr<Terrain>(entry.terrainInstanceID).Get();
    if (terrain == nullptr)
        return nullptr;
    for (const TerrainCameraRenderers& set : terrain->GetAllCameraRenderers())
        if (set.cameraInstanceID == entry.viewKey && set.terrain == culled)
            return set.terrain;
    return nullptr;
}

// The instance ID of the terrain's transform, for renderers that use reflection probes. A usage
// below 1 gives 0, as does a terrain without a game object or transform.
int32_t AnchorOf(const Terrain& terrain)
{
    if (terrain.m_ReflectionProbeUsage < 1)
        return 0;
    const GameObject* gameObject = terrain.GetGameObject();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetInstanceID() : 0;
}

// The transform of the camera component with this instance ID; null when it is gone.
Transform* CameraTransformOf(int32_t cameraInstanceID)
{
    Object* object = Object::IDToPointer(cameraInstanceID);
    const Nuvro::Component* component = object != nullptr && object->Is<Nuvro::Component>() ? static_cast<Nuvro::Component*>(object) : nullptr;
    const GameObject* gameObject = component != nullptr ? component->GetGameObject() : nullptr;
    return gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
}

// The camera's position, its right and up axes in the world and its culling planes.
DetailRenderCamera MakeDetailCamera(int32_t cameraInstanceID, const CullingParameters& parameters)
{
    DetailRenderCamera camera;
    camera.cameraInstanceID = cameraInstanceID;
    camera.position = parameters.lodParameters.cameraPosition;
    camera.cullingPlanes = parameters.cullingPlanes;
    camera.cullingPlaneCount = parameters.cullingPlaneCount;
    if (Transform* transform = CameraTransformOf(cameraInstanceID))
    {
        camera.right = transform->TransformDirection(Vector3f(1, 0, 0));
        camera.up = transform->TransformDirection(Vector3f(0, 1, 0));
    }
    return camera;
}

// The camera's position, forward axis, rotation angles about x and y and culling planes.
TreeRenderCamera MakeTreeCamera(int32_t cameraInstanceID, const CullingParameters& parameters)
{
    TreeRenderCamera camera;
    camera.cameraInstanceID = cameraInstanceID;
    camera.position = parameters.lodParameters.cameraPosition;
    camera.cullingPlanes = parameters.cullingPlanes;
    camera.cullingPlaneCount = parameters.cullingPlaneCount;
    if (Transform* transform = CameraTransformOf(cameraInstanceID))
    {
        camera.viewDirection = transform->TransformDirection(Vector3f(0, 0, 1));
        const Vector3f euler = QuaternionToEuler(transform->GetRotation(), kOrderDefault);
        // Rotation about z is dropped: the tree camera takes only the x and y angles.
        camera.angles = Vector2f(euler.x, euler.y);
    }
    return camera;
}

// The directional lights that light the layer, in the light manager's order.
dynamic_array<TreeLight> CollectTreeLights(uint32_t layer)
{
    dynamic_array<TreeLight> lights(kMemTempAlloc);
    const LightManager* manager = GetLightManager();
    size_t count = 0;
    SharedLightData* const* list = manager != nullptr ? manager->GetLights(count) : nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData* light = list[i];
        // A light's culling mask has one bit per layer: for layer 8 the tested bit is 1 << 8 =
        // 0x100. Masking the layer with 31 keeps the shift within the 32 bits of the mask.
        if (light == nullptr || light->type != kLightDirectional || (light->cullingMask & (1u << (layer & 31))) == 0)
            continue;
        lights.push_back({light->GetDirection(), light->finalColor});
    }
    return lights;
}

// Terrains are placed by position alone, so their world matrix carries no rotation or scale.
Matrix4x4f TranslationTo(const Vector3f& position)
{
    Matrix4x4f matrix{Matrix4x4f::IdentityTag()};
    matrix.SetTranslate(position);
    return matrix;
}

// One renderer per patch and pass for patches drawn alone: the near half with every
// pass material (only the first may cast shadows), the far half with the base map.
void QueuePatchRenderers(Terrain& terrain, TerrainRenderer& renderer, TerrainCullEntry& entry, const dynamic_array<Material*>& passes, Material* baseMap)
{
    const Vector3f position = renderer.GetTerrainPosition();
    const Matrix4x4f world = TranslationTo(position);
    const uint32_t layer = terrain.GetGameObject()->GetLayer();
    const uint32_t usage = uint32_t(terrain.m_ReflectionProbeUsage) & 3;
    const int32_t anchor = AnchorOf(terrain);
    const uint32_t lightmaps = terrain.GetPackedLightmapIndices();
    const Vector4f scaleOffsets[2] = {terrain.GetLightmapTilingOffset(0), terrain.GetLightmapTilingOffset(1)};
    for (int half = 0; half < 2; ++half)
        for (const dynamic_array<int32_t>& list : entry.batches.patches[half])
            for (int32_t index : list)
            {
                TerrainPatch& patch = renderer.GetPatches()[size_t(index)];
                // Patch bounds are in world space, but the renderer gets a world matrix along with
                // local bounds, so the terrain's position is taken off first. With the terrain at
                // x = 100, a patch centred at x = 116 has its local centre at x = 16.
                const AABB local(patch.bounds.m_Center - position, patch.bounds.m_Extent);
                const size_t materialCount = half == 0 ? passes.size() : 1;
                for (size_t m = 0; m < materialCount; ++m)
                {
                    Material* material = half == 0 ? passes[m] : baseMap;
                    QuadTreeNodeRenderer* node = new QuadTreeNodeRenderer(&renderer, &patch, usage, anchor);
                    if (node == nullptr)
                        return;
                    // Further passes draw the same patch geometry again, so letting them cast too
                    // would only repeat the first pass's shadow.
                    const bool castShadows = terrain.m_CastShadows && half == 0 && m == 0;
                    node->Initialize(world, local, material != nullptr ? material->GetInstanceID() : 0, layer, castShadows ? 1 : 0, true);
                    // The two lightmap indices are packed into one value, the first in the low 16
                    // bits and the second in the high 16. For example, 0x00030002 gives 2 for slot
                    // 0 and 3 for slot 1.
                    node->SetLightmapData(0, uint16_t(lightmaps & 0xFFFF), &scaleOffsets[0].x);
                    node->SetLightmapData(1, uint16_t(lightmaps >> 16), &scaleOffsets[1].x);
                    node->SetCustomProperties(terrain.GetCustomPropertySheet());
                    entry.patchRenderers.push_back(node);
                }
            }
}

// One batch renderer per half that has patches and a material.
void QueueBatchRenderers(Terrain& terrain, TerrainRenderer& renderer, TerrainCullEntry& entry, const Heightmap& heightmap,
                         const dynamic_array<Material*>& passes, Material* baseMap)
{
    const Vector4f recipSize = ComputeHeightmapRecipSize(heightmap.GetWidth(), heightmap.GetHeight());
    const Vector3f& scale = heightmap.GetScale();
    const Vector4f heightScale = ComputeHeightmapScale(scale.x, scale.y, scale.z);
    const Vector3f position = renderer.GetTerrainPosition();
    // The last patch in the renderer's list is the root, whose bounds serve for the whole batch.
    const AABB& root = renderer.GetPatches()[renderer.GetPatches().size() - 1].bounds;
    const AABB local(root.m_Center - position, root.m_Extent);
    const Vector4f scaleOffsets[2] = {terrain.GetLightmapTilingOffset(0), terrain.GetLightmapTilingOffset(1)};
    for (int half = 0; half < 2; ++half)
    {
        dynamic_array<int32_t> materials(kMemTempAlloc);
        // The near half takes one ID per pass, with 0 for a missing material so that positions
        // still match the passes. The far half has the base map alone, or an empty list without
        // one, which makes the check below skip it.
        if (half == 0)
            for (Material* material : passes)
                materials.push_back(material != nullptr ? material->GetInstanceID() : 0);
        else if (baseMap != nullptr)
            materials.push_back(baseMap->GetInstanceID());
        uint32_t queued = 0;
        for (const dynamic_array<int32_t>& list : entry.batches.patches[half])
            queued += uint32_t(list.size());
        if (queued == 0 || materials.empty())
            continue;
        QuadTreeBatchedNodeRenderer* batch =
            new QuadTreeBatchedNodeRenderer(&terrain.GetSharedPatchBuffers(), recipSize, heightScale, materials.data(), materials.size());
        if (batch == nullptr)
            return;
        batch->Initialize(TranslationTo(position), local, materials[0], terrain.GetGameObject()->GetLayer(), terrain.m_CastShadows ? 1 : 0, true);
        batch->SetLightmapAndProbes(terrain.GetPackedLightmapIndices(), scaleOffsets, uint32_t(terrain.m_ReflectionProbeUsage), AnchorOf(terrain));
        batch->SetCustomProperties(terrain.GetCustomPropertySheet());
        entry.batchRenderers[half] = batch;
    }
}
} // namespace

// The records own their patch renderers and batch renderers and delete them here. Instance data is
// reference counted, since render nodes may hold references of their own, so the records only
// release theirs. The pointers in visiblePatchRenderers are borrowed from the entries and must not
// be deleted a second time.
TerrainCullRecords::~TerrainCullRecords()
{
    for (TerrainCullEntry& entry : entries)
    {
        for (QuadTreeNodeRenderer* renderer : entry.patchRenderers)
            delete renderer;
        for (int half = 0; half < 2; ++half)
        {
            if (entry.instances[half] != nullptr)
                entry.instances[half]->Release();
            delete entry.batchRenderers[half];
        }
    }
}

// The most nodes AddRenderNodes can need: one per visible patch renderer and one per half with
// instances. With 3 visible patch renderers and one entry that has both halves, that is 3 + 2 = 5.
// Fewer may be written, because a renderer can decline to add its node.
uint32_t TerrainCullRecords::GetNodeCount() const
{
    uint32_t count = uint32_t(visiblePatchRenderers.size());
    for (const TerrainCullEntry& entry : entries)
        count += uint32_t(entry.instances[0] != nullptr) + uint32_t(entry.instances[1] != nullptr);
    return count;
}

// Writes into nodes the queue already has, from index start on, and doesn't grow it, so the caller
// must have made room for GetNodeCount() nodes. Returns the index after the last node written;
// subtracting start gives the number added.
uint32_t TerrainCullRecords::AddRenderNodes(RenderNodeQueue& queue, uint32_t start, const RenderNodeLodData&, const LightProbeContext* probes,
                                            PagedScratchBuffer& scratch)
{
    uint32_t next = start;
    for (QuadTreeNodeRenderer* renderer : visiblePatchRenderers)
    {
        RenderNodePrepareContext context;
        context.nodeIndex = next;
        context.scratch = &scratch;
        context.lightProbes = probes;
        // A negative result means no node was made. The index then stays put and the next renderer
        // uses the same slot, so no gaps are left.
        if (renderer->AddAsRenderNode(queue.nodes.data(), context) >= 0)
            ++next;
    }
    for (const TerrainCullEntry& entry : entries)
        for (SharedQuadTreeNodeInstanceData* instances : entry.instances)
            if (instances != nullptr)
                next = instances->AddRenderNode(queue.nodes.data(), next, probes, scratch);
    return next;
}

// Works in passes over the terrains this camera sees, and their order matters: levels are selected
// for all of them, then neighbours are linked, then levels are enforced across the links, and only
// then are patches gathered and renderers made. Merging passes would let a terrain stitch to a
// neighbour whose levels aren't chosen yet. The caller owns the returned records and gives them
// back through ReleaseCullRecords.
TerrainCullRecords* TerrainManager::ConnectNeighbors(int32_t cameraInstanceID, const CullingParameters& parameters)
{
    // Neighbours are connected anew once the terrains changed, before any is culled.
    if (m_Dirty && !m_ActiveTerrains.empty())
    {
        if (TerrainAutoConnectFunction connect = GetAutoConnectFunction())
            connect();
        m_Dirty = false;
    }
    TerrainCullRecords* records = NuvroNew<TerrainCullRecords>(kMemTempJobAlloc);
    records->entries.reserve(m_ActiveTerrains.size());
    std::vector<CulledTerrain> culled;
    culled.reserve(m_ActiveTerrains.size());
    for (Terrain* terrain : m_ActiveTerrains)
    {
        GameObject* gameObject = terrain->GetGameObject();
        // Two masks must agree: the camera's layer mask, tested with the bit of the game object's
        // layer, and the scene mask, where one shared bit is enough.
        if (gameObject == nullptr || (parameters.cullingMask & (1u << (gameObject->GetLayer() & 31))) == 0 ||
            (GetGameObjectSceneCullingMask(gameObject) & parameters.sceneMask) == 0)
            continue;
        const Vector3f position = terrain->GetPosition();
        // A moved terrain drops its renderers, which were made for the old position. This has to
        // come before GetCameraRenderers below, or the set fetched there would be flushed while in
        // use.
        if (position != terrain->m_CachedPosition)
        {
            terrain->m_CachedPosition = position;
            terrain->FlushRenderers();
        }
        terrain->ReleaseUnusedRenderers();
        terrain->ApplyPendingChanges();
        terrain->UpdateMaterial();
        TerrainCameraRenderers* set = terrain->GetCameraRenderers(cameraInstanceID);
        if (set == nullptr)
            continue;
        const Vector3f size = terrain->GetTerrainData()->GetHeightmap().GetSize();
        // A terrain with no extent along x or z has no surface to split into patches, so it gets
        // no entry at all.
        if (size.x == 0.0f || size.z == 0.0f)
            continue;
        // From here on the terrain must also reach the push to culled below, without a skip in
        // between. The later passes use one index for both lists.
        TerrainCullEntry& entry = records->entries.emplace_back();
        entry.terrainInstanceID = terrain->GetInstanceID();
        entry.viewKey = cameraInstanceID;
        entry.renderer = set->terrain;
        entry.drawHeightmap = DrawsHeightmap(*terrain);
        // Compared in double: the float nearest 0.001 lies just above it.
        entry.drawTrees = (terrain->m_RenderFlags & kTerrainDrawTrees) != 0 && terrain->m_DrawTreesAndFoliage && double(terrain->m_TreeDistance) > 0.001;
        entry.drawDetails =
            (terrain->m_RenderFlags & kTerrainDrawDetails) != 0 && terrain->m_DrawTreesAndFoliage && double(terrain->m_DetailObjectDistance) > 0.001;
        culled.push_back({terrain, set->terrain, set->details, set->trees});
        // The terrain keeps its entry, since it may still draw trees or details, but there are no
        // levels to select.
        if (!entry.drawHeightmap)
            continue;
        TerrainLODCamera camera;
        camera.position = parameters.lodParameters.cameraPosition;
        camera.fieldOfView = parameters.lodParameters.fieldOfView;
        camera.pixelHeight = float(parameters.lodParameters.cameraPixelHeight);
        // When the heightmap is the only thing the flags ask for, the distance is set to the
        // largest float, so no patch lies beyond it. Otherwise the terrain's own setting applies.
        const float splatDistance = terrain->m_RenderFlags == kTerrainDrawHeightmap ? FLT_MAX : terrain->m_SplatMapDistance;
        set->terrain->SelectLOD(camera, terrain->m_HeightmapMaximumLOD, terrain->m_HeightmapPixelError, splatDistance);
    }

    // Neighbours count only when this camera draws their heightmap too, at the same resolution.
    auto rendererOf = [&](Terrain* neighbour) -> TerrainRenderer* {
        if (neighbour == nullptr || !DrawsHeightmap(*neighbour))
            return nullptr;
        for (const CulledTerrain& other : culled)
            if (other.terrain == neighbour)
                return other.renderer;
        return nullptr;
    };
    for (size_t i = 0; i < culled.size(); ++i)
    {
        if (!records->entries[i].drawHeightmap)
            continue;
        Terrain& terrain = *culled[i].terrain;
        Terrain* const neighbours[4] = {terrain.GetLeftNeighbor(), terrain.GetTopNeighbor(), terrain.GetRightNeighbor(), terrain.GetBottomNeighbor()};
        // Starts out all null, so SetNeighborRenderers also clears links that were set in an
        // earlier cull and no longer hold.
        TerrainRenderer* linked[4] = {};
        const int width = terrain.GetTerrainData()->GetHeightmap().GetWidth();
        for (int side = 0; side < 4; ++side)
        {
            linked[side] = rendererOf(neighbours[side]);
            // Only the width is compared. On a mismatch the side is unlinked for this cull and a
            // warning is logged against this terrain.
            if (linked[side] != nullptr && neighbours[side]->GetTerrainData()->GetHeightmap().GetWidth() != width)
            {
                LogMessageOnce(kNeighborResolutionWarnings[side], kLogModeScriptingWarning, terrain.GetInstanceID());
                linked[side] = nullptr;
            }
        }
        culled[i].renderer->SetNeighborRenderers(linked[0], linked[1], linked[2], linked[3]);
    }
    // A loop of its own, so that every drawn terrain has its levels selected and its links set
    // before any level is changed to suit a neighbour.
    for (size_t i = 0; i < culled.size(); ++i)
        if (records->entries[i].drawHeightmap)
            culled[i].renderer->EnforceNeighbourLevels();

    const int32_t frame = CullFrame();
    for (size_t i = 0; i < culled.size(); ++i)
    {
        TerrainCullEntry& entry = records->entries[i];
        Terrain& terrain = *culled[i].terrain;
        if (entry.drawHeightmap)
        {
            // A heightmap without pass materials draws nothing of the terrain in this view.
            const SplatMaterials* splat = terrain.GetSplatMaterials();
            if (splat == nullptr || splat->GetPassMaterials().empty())
                continue;
            const dynamic_array<Material*>& passes = splat->GetPassMaterials();
            Material* baseMap = splat->GetBaseMapMaterial();
            // The first pass material decides for the whole terrain. The flag is kept in the entry
            // because the later steps read the entry's scene nodes differently: as single
            // renderers, or as patches of a batch.
            entry.instanced = passes[0] != nullptr && passes[0]->GetEnableInstancingVariants();
            TerrainRenderer& renderer = *culled[i].renderer;
            // Fills entry.batches with the indices of the patches to draw, split into near and far
            // halves. It must follow the enforcing of levels, and the renderers queued below are
            // made from these lists.
            renderer.Render(entry.batches, baseMap != nullptr, frame);
            if (entry.instanced)
                QueueBatchRenderers(terrain, renderer, entry, terrain.GetTerrainData()->GetHeightmap(), passes, baseMap);
            else
                QueuePatchRenderers(terrain, renderer, entry, passes, baseMap);
        }
        // Details and trees are rendered with the layer of the terrain's game object. A renderer
        // set may lack either renderer, so the pointer is checked along with the entry's flag.
        if (entry.drawDetails && culled[i].details != nullptr)
            culled[i].details->Render(MakeDetailCamera(cameraInstanceID, parameters), terrain.GetGameObject()->GetLayer(), terrain.m_FreeUnusedDetailPatches,
                                      terrain.m_DetailObjectDistance, terrain.m_DetailObjectDensity);
        if (entry.drawTrees && culled[i].trees != nullptr)
        {
            const uint32_t layer = terrain.GetGameObject()->GetLayer();
            // No baked probe sets for trees are reachable from here: the trees blend the scene's probes.
            culled[i].trees->SetLightProbeRange(-1, 0);
            culled[i].trees->Render(MakeTreeCamera(cameraInstanceID, parameters), CollectTreeLights(layer), layer, terrain.m_PreserveTreePrototypeLayers,
                                    GetGameObjectSceneCullingMask(terrain.GetGameObject()), terrain.m_TreeDistance, terrain.m_TreeBillboardDistance,
                                    terrain.m_TreeCrossFadeLength);
        }
    }
    return records;
}

namespace
{
// Calls visit with the tree renderer of each cull entry that draws trees, the one its
// terrain keeps for the entry's camera.
template<typename Visit>
void ForEachCulledTreeRenderer(const TerrainCullRecords& records, Visit&& visit)
{
    for (const TerrainCullEntry& entry : records.entries)
    {
        if (!entry.drawTrees)
            continue;
        const Terrain* terrain = PPtr<Terrain>(entry.terrainInstanceID).Get();
        if (terrain == nullptr)
            continue;
        for (const TerrainCameraRenderers& set : terrain->GetAllCameraRenderers())
            if (set.cameraInstanceID == entry.viewKey && set.trees != nullptr)
                visit(*set.trees);
    }
}
} // namespace

// The flags are sized to the node list after the tree nodes have been added, one per node and all
// 0, so they can be indexed by node. This also clears marks from the cull before, and so has to
// run before PrepareVisibleTreeRenderers.
void TerrainManager::AddTreeRenderers(TerrainCullRecords& records, dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes)
{
    ForEachCulledTreeRenderer(records, [&](auto& trees) { trees.CollectRenderNodes(bounds, nodes); });
    m_PreparedTreeRenderers.assign(nodes.size(), 0);
}

// Takes the visible indices of the tree list, which point into the tree scene nodes, and passes
// them on with the manager's per-node flags. Does nothing when the results hold no terrain records
// or no tree was visible.
void TerrainManager::PrepareVisibleTreeRenderers(void* cullResults)
{
    TerrainManager* manager = GetTerrainManager();
    CullResults* results = static_cast<CullResults*>(cullResults);
    if (manager == nullptr || results == nullptr || results->terrainRecords == nullptr)
        return;
    const IndexList& visible = results->visible[kTerrainTreeRendererList].list;
    const dynamic_array<SceneNode>& nodes = results->terrainNodes[0];
    if (visible.indices == nullptr || visible.count <= 0)
        return;
    TreeRenderer::PrepareVisibleRenderers(visible.indices, size_t(visible.count), nodes.data(), nodes.size(), manager->m_PreparedTreeRenderers);
}

// Puts each registry in the slot with its own registry index, so the culler can find it by that
// number. Registries whose index doesn't fit in slotCount are left out, and slots without a
// registry are not touched.
void TerrainManager::CollectTreeCustomCullers(TerrainCullRecords& records, LODManager** slots, int32_t slotCount)
{
    if (slots == nullptr)
        return;
    ForEachCulledTreeRenderer(records, [&](auto& trees) {
        if (TreeLODGroupRegistry* registry = trees.GetLODGroupRegistry())
            if (registry->GetRegistryIndex() < slotCount)
                slots[registry->GetRegistryIndex()] = registry;
    });
}

// Records in each entry the range of scene nodes it adds; the visible indices are traced back
// through that range. If 5 nodes exist already and a batched entry has 3 near and 2 far patches,
// firstPatchNode is 5, patchNodeCount is 5, and node 8 is the first far patch.
// CollectVisiblePatches and AppendShadowCasterPatchNodes depend on this order, so a change here
// must be made there too.
void TerrainManager::AddTerrainPatches(TerrainCullRecords& records, uint64_t sceneMask, dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes)
{
    auto append = [&](SceneRenderer* renderer, const AABB& box, uint32_t shadowCasting) {
        SceneNode node;
        node.renderer = renderer;
        node.sceneHandle = sceneMask;
        node.layer = renderer->GetLayer();
        // The shadow casting mode goes into the top two bits: mode 1 becomes 0x40000000.
        node.flags = shadowCasting << 30;
        // Node and bounds are added together, so one index serves both lists.
        nodes.push_back(node);
        bounds.push_back(box);
    };
    for (TerrainCullEntry& entry : records.entries)
    {
        entry.firstPatchNode = int32_t(nodes.size());
        for (QuadTreeNodeRenderer* renderer : entry.patchRenderers)
            append(renderer, renderer->GetWorldAABB(), renderer->GetShadowCastingMode());
        for (int half = 0; half < 2; ++half)
        {
            // A batch adds a node for each of its patches, all pointing to the same renderer but
            // with the patch's own bounds. Culling can then drop single patches of a batch.
            QuadTreeBatchedNodeRenderer* batch = entry.batchRenderers[half];
            if (batch == nullptr)
                continue;
            for (const dynamic_array<int32_t>& list : entry.batches.patches[half])
                for (int32_t index : list)
                    append(batch, entry.renderer->GetPatches()[size_t(index)].bounds, batch->GetShadowCastingMode());
        }
        entry.patchNodeCount = int32_t(nodes.size()) - entry.firstPatchNode;
    }
}

// Turns the visible node indices into what AddRenderNodes will draw: patch renderers for entries
// drawn patch by patch, instance data per half for batched ones. Records are collected only once;
// a later call returns at once, so nothing is listed twice.
void TerrainManager::CollectVisiblePatches(TerrainCullRecords& records, CullResults& results)
{
    if (records.collectedInto != nullptr)
        return;
    // Also the way back for ReleaseCullRecords, which has to take the records out of these
    // results' callbacks before deleting them.
    records.collectedInto = &results;
    const IndexList& visible = results.visible[kTerrainPatchRendererList].list;
    const Plane* shadowPlanes = results.cullShadowCasters && results.shadowCullData != nullptr ? results.shadowCullData->cullingPlanes : nullptr;
    // The visible indices ascend: each entry takes those in its node range.
    int32_t cursor = 0;
    for (TerrainCullEntry& entry : records.entries)
    {
        const int32_t end = entry.firstPatchNode + entry.patchNodeCount;
        // Entries were given their node ranges in list order, so one cursor can move through all
        // of them without starting over. With ranges 0 to 3 and 4 to 9 and visible nodes 1, 5 and
        // 8, the first entry takes node 1 and the second takes 5 and 8.
        while (cursor < visible.count && visible.indices[cursor] < entry.firstPatchNode)
            ++cursor;
        const int32_t first = cursor;
        while (cursor < visible.count && visible.indices[cursor] < end)
            ++cursor;
        // The cursor has already passed this entry's nodes, so skipping it here doesn't disturb
        // the entries after it.
        if (first == cursor || ResolveEntry(entry, entry.renderer) == nullptr)
            continue;
        if (!entry.instanced)
        {
            // An entry that isn't instanced has no batch renderers, so its nodes match
            // patchRenderers one to one and the offset within the range is the renderer's index.
            for (int32_t i = first; i < cursor; ++i)
                records.visiblePatchRenderers.push_back(entry.patchRenderers[size_t(visible.indices[i] - entry.firstPatchNode)]);
            continue;
        }
        // One flag per scene node of the entry, the near half's nodes before the far half's.
        dynamic_array<uint8_t> seen(kMemTempAlloc);
        seen.resize_initialized(size_t(entry.patchNodeCount), 0);
        for (int32_t i = first; i < cursor; ++i)
            seen[size_t(visible.indices[i] - entry.firstPatchNode)] = 1;
        size_t offset = 0;
        for (int half = 0; half < 2; ++half)
        {
            // A half without a batch renderer added no scene nodes, so the offset into the flags
            // must not move for it.
            if (entry.batchRenderers[half] == nullptr)
                continue;
            SharedQuadTreeNodeInstanceData* instances = SharedQuadTreeNodeInstanceData::Create(kMemTempJobAlloc);
            // The flags passed start at this half's first node. Six planes of the shadow cull data
            // go along when shadow casters are culled; otherwise none do.
            entry.renderer->CollectInstances(entry.batches, half, *instances, seen.data() + offset, shadowPlanes, shadowPlanes != nullptr ? 6 : 0);
            offset += entry.batches.CountHalf(half);
            // Nothing of this half is drawn, so the data is released and the entry's slot stays
            // null, which GetNodeCount and AddRenderNodes take as no node.
            if (instances->instances.empty())
            {
                instances->Release();
                continue;
            }
            instances->renderer = entry.batchRenderers[half];
            // The instances' bounds are relative to the terrain. Adding its position moves them
            // into the world: a centre at x = 16 on a terrain at x = 100 ends up at x = 116.
            instances->bounds = AABB(instances->relativeBounds.m_Center + entry.renderer->GetTerrainPosition(), instances->relativeBounds.m_Extent);
            entry.instances[half] = instances;
        }
    }
    results.customCallbacks.push_back(&records);
}

// Adds nodes to the end of the queue for the patches a light's culling has named, and returns how
// many. Unlike CollectVisiblePatches it leaves the records' visible lists and instances alone, so
// it can be called repeatedly on the same records.
uint32_t TerrainManager::AppendShadowCasterPatchNodes(TerrainCullRecords& records, const int32_t* patchIndices, int32_t count, RenderNodeQueue& queue)
{
    if (patchIndices == nullptr || count <= 0)
        return 0;
    // The light's culling names scene nodes of renderer list 5; each entry takes the ones
    // in its node range, once each, whatever order they came in.
    dynamic_array<int32_t> named(kMemTempAlloc);
    named.assign(patchIndices, patchIndices + count);
    // The cursor below only moves forward and so needs ascending indices, and a duplicate would
    // add the same patch renderer twice. For example, 7, 3, 7 becomes 3, 7.
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    PagedScratchBuffer scratch(queue.pageAllocator);
    const size_t first = queue.nodes.size();
    size_t cursor = 0;
    for (TerrainCullEntry& entry : records.entries)
    {
        const int32_t end = entry.firstPatchNode + entry.patchNodeCount;
        while (cursor < named.size() && named[cursor] < entry.firstPatchNode)
            ++cursor;
        const size_t from = cursor;
        while (cursor < named.size() && named[cursor] < end)
            ++cursor;
        if (from == cursor || ResolveEntry(entry, entry.renderer) == nullptr)
            continue;
        if (!entry.instanced)
        {
            for (size_t i = from; i < cursor; ++i)
            {
                QuadTreeNodeRenderer* renderer = entry.patchRenderers[size_t(named[i] - entry.firstPatchNode)];
                const size_t index = queue.nodes.size();
                // The queue grows by one node before the renderer writes to it and shrinks back if
                // none was made. The node pointer is taken after the resize, because growing may
                // move the array.
                queue.nodes.resize(index + 1);
                RenderNodePrepareContext context;
                context.nodeIndex = uint32_t(index);
                context.scratch = &scratch;
                if (renderer == nullptr || renderer->AddAsRenderNode(queue.nodes.data(), context) < 0)
                    queue.nodes.resize(index);
            }
            continue;
        }
        // A batch per half of the named patches, each node holding its own instances.
        dynamic_array<uint8_t> seen(kMemTempAlloc);
        seen.resize_initialized(size_t(entry.patchNodeCount), 0);
        for (size_t i = from; i < cursor; ++i)
            seen[size_t(named[i] - entry.firstPatchNode)] = 1;
        size_t offset = 0;
        for (int half = 0; half < 2; ++half)
        {
            const size_t halfCount = entry.batches.CountHalf(half);
            if (entry.batchRenderers[half] == nullptr)
                continue;
            SharedQuadTreeNodeInstanceData* instances = SharedQuadTreeNodeInstanceData::Create(kMemTempJobAlloc);
            // No planes are passed: the named patches are the light's own selection already.
            entry.renderer->CollectInstances(entry.batches, half, *instances, seen.data() + offset, nullptr, 0);
            offset += halfCount;
            instances->renderer = entry.batchRenderers[half];
            instances->bounds = AABB(instances->relativeBounds.m_Center + entry.renderer->GetTerrainPosition(), instances->relativeBounds.m_Extent);
            const size_t index = queue.nodes.size();
            queue.nodes.resize(index + 1);
            // Getting the same index back means no node was written, so the slot added for it is
            // removed again.
            if (instances->AddRenderNode(queue.nodes.data(), uint32_t(index), nullptr, scratch) == uint32_t(index))
                queue.nodes.resize(index);
            instances->Release(); // the node holds its own reference
        }
    }
    return uint32_t(queue.nodes.size() - first);
}

// Frees records made by ConnectNeighbors, under the same memory label they were allocated with.
// Null is accepted.
void TerrainManager::ReleaseCullRecords(TerrainCullRecords* records)
{
    if (records == nullptr)
        return;
    // Results culled again still list the records among their node providers.
    if (CullResults* results = records->collectedInto)
    {
        std::vector<CullResultsCustomCallback*>& callbacks = results->customCallbacks;
        // Without this the results would keep a pointer to deleted records among their callbacks.
        callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), records), callbacks.end());
    }
    NuvroDelete(records, kMemTempJobAlloc);
}
