/*
 * Draws the detail patches of a terrain around a camera. Render picks the patches in range, takes
 * their meshes from a cache per render mode or has the DetailDatabase build them, culls them and
 * queues a DetailPatchDraw for each visible one; AddAsRenderNode later turns a queued draw into a
 * render node. The caches own the meshes, while draws keep only a mesh ID and a hold on the mode's
 * property sheet. The visit lists point into the caches, so code that erases an entry a list may
 * contain must also invalidate that list.
 */
#include "Modules/Terrain/Public/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/TerrainMeshNodes.h"
#include "Modules/Terrain/TerrainRendererSupport.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/IntermediateRendererPools.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/PageAllocator.h"
#include "Runtime/SerializedValues/ActiveColorSpace.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
constexpr uint32_t kDetailMaterialHideFlags = 61;
// Indexed by render mode: m_Materials[mode] is made from the name at the same position, so the
// order has to follow the mode values.
constexpr const char* kDetailShaderNames[kDetailRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};
// Has to agree with the values Render sets on a sheet: one float and five vectors.
constexpr int kDetailSheetProperties = 6;
constexpr uint32_t kDetailPatchNodePoolBlockBytes = 16 * 1024;
// Null before CreateDetailPatchNodePool and again after DestroyDetailPatchNodePool, and
// GetDetailPatchNodePool hands that null on to its caller.
FixedSizePool* s_DetailPatchNodePool = nullptr;

int32_t DetailPropertyID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

// A shader preloaded with the terrain data wins over one found by name in the ScriptMapper. Null
// data skips the first step, and the result is null when neither source has the shader.
Shader* FindDetailShader(const TerrainData* data, const char* name)
{
    if (data != nullptr)
        if (Shader* shader = PPtr<Shader>(data->FindPreloadedShader(name)).Get())
            return shader;
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

// Red, green and blue are converted from gamma to linear only when the active color space is 1;
// alpha passes through unchanged either way.
Vector4f ColorInColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != 1)
        return Vector4f(color.r, color.g, color.b, color.a);
    return Vector4f(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}
} // namespace

// A second call keeps the existing pool, so elements already handed out from it are not orphaned.
void CreateDetailPatchNodePool()
{
    if (s_DetailPatchNodePool == nullptr)
        s_DetailPatchNodePool = NuvroNew<FixedSizePool>(kMemTerrain, kMemTerrain, "DetailPatchNodes", kDetailPatchNodeBytes, kDetailPatchNodePoolBlockBytes, 16u);
}

void DestroyDetailPatchNodePool()
{
    NuvroDelete(s_DetailPatchNodePool, kMemTerrain);
    s_DetailPatchNodePool = nullptr;
}

FixedSizePool* GetDetailPatchNodePool()
{
    return s_DetailPatchNodePool;
}

static_assert(sizeof(DetailPatchDraw) <= kDefaultIntermediateRendererSize, "a pool element holds one patch draw");

// Because this is noexcept, a null return makes the whole new expression yield null without
// running the constructor. Render relies on that to notice that no more draws can be allocated.
void* DetailPatchDraw::operator new(size_t size) noexcept
{
    return AllocateIntermediateRenderer(kMeshIntermediateRenderer, size);
}

void DetailPatchDraw::operator delete(void* memory)
{
    FreeIntermediateRenderer(kMeshIntermediateRenderer, memory);
}

// Keeps the mesh's instance ID and not its pointer, because the cache may destroy the mesh while
// the draw is still queued. The sheet is held until the destructor.
DetailPatchDraw::DetailPatchDraw(Mesh& mesh, ShaderPropertySheet* properties) : m_MeshID(mesh.GetInstanceID())
{
    HoldPropertySheet(m_Properties, properties);
}

// Lets go of the sheet; once the last draw has done so, Render sees a reference count of 1 and can
// fill the sheet again in place.
DetailPatchDraw::~DetailPatchDraw()
{
    HoldPropertySheet(m_Properties, nullptr);
}

void DetailPatchDraw::SetLightmapData(int which, int32_t index, const Vector4f& scaleOffset)
{
    SetLightmapIndex(index, which);
    SetLightmapTilingOffset(&scaleOffset.x, which);
}

// Returns the index of the node written, or -1 when there is nothing to draw. The mesh is looked
// up by ID again, so one destroyed since the draw was queued ends here and is not followed through
// a stale pointer.
int32_t DetailPatchDraw::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    Object* object = Object::IDToPointer(m_MeshID);
    Mesh* mesh = object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
    if (mesh == nullptr)
        return -1;
    // The mesh's buffers are brought up to date before the node is attached to it.
    if (mesh->HasFlag(Mesh::kVerticesDirty) || mesh->HasFlag(Mesh::kIndicesDirty))
        mesh->CreateMeshBuffers();
    // Reserved before the base class fills a node, so a failed reservation returns without a
    // half-filled node.
    SheetMeshNodeData* data = ReserveSheetMeshNode(context);
    if (data == nullptr)
        return -1;
    const int32_t index = IntermediateRenderer::AddAsRenderNode(nodes, context);
    AttachSheetMeshNode(nodes[index], *data, *mesh, m_Properties);
    return index;
}

// Resolves the property names once and makes one material per render mode. The terrain data may be
// null here: shaders are then looked up by name only.
DetailRenderer::DetailRenderer(int32_t terrainDataID, const Vector3f& position) : m_TerrainDataID(terrainDataID), m_Position(position)
{
    const TerrainData* data = PPtr<TerrainData>(terrainDataID).Get();
    m_Names.maxDistanceSqr = DetailPropertyID("_maxDistanceSqr");
    m_Names.cameraPosition = DetailPropertyID("_CameraPosition");
    m_Names.waveAndDistance = DetailPropertyID("_WaveAndDistance");
    m_Names.wavingTint = DetailPropertyID("_WavingTint");
    m_Names.cameraRight = DetailPropertyID("_CameraRight");
    m_Names.cameraUp = DetailPropertyID("_CameraUp");
    m_Names.mainTex = DetailPropertyID("_MainTex");
    const int32_t cutoff = DetailPropertyID("_Cutoff");
    // Collected over the loop so that several missing shaders give one error and not one for each
    // mode.
    bool fellBack = false;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        Shader* shader = FindDetailShader(data, kDetailShaderNames[mode]);
        if (shader == nullptr)
        {
            shader = FindDetailShader(nullptr, "Diffuse");
            fellBack = true;
        }
        m_Materials[mode] = Material::CreateMaterial(shader, kDetailMaterialHideFlags);
        m_Materials[mode]->SetFloat(cutoff, kDetailMaterialCutoff);
    }
    if (fellBack)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
}

// Drops the cached meshes, then the sheets and materials. A sheet is released and not deleted,
// because a draw that is still queued may hold it.
DetailRenderer::~DetailRenderer()
{
    ReleaseAllPatches();
    for (ShaderPropertySheet*& sheet : m_Sheets)
    {
        if (sheet != nullptr)
            sheet->Release();
        sheet = nullptr;
    }
    for (Material*& material : m_Materials)
    {
        if (material != nullptr)
            Object::DestroyPersistentAware(material);
        material = nullptr;
    }
}

// Destroys the mesh but leaves built set, so the caller has to erase the entry afterwards. If it
// stayed in the cache, GetPatch would take it for a finished patch and never build its mesh again.
void DetailRenderer::DestroyEntry(DetailPatchEntry& entry)
{
    if (entry.mesh != nullptr)
        Object::DestroyPersistentAware(entry.mesh);
    entry.mesh = nullptr;
}

// Empties the caches of all modes. The visit lists are invalidated first, since their pointers
// refer to the entries cleared here.
void DetailRenderer::ReleaseAllPatches()
{
    for (VisitList& visits : m_Visits)
        visits.valid = false;
    for (DetailPatchCache& cache : m_Patches)
    {
        for (auto& [key, entry] : cache)
            DestroyEntry(entry);
        cache.clear();
    }
}

// Erases the cached patches the database reports dirty, so that the next visit builds them again.
// The visit lists of all modes are invalidated even if nothing is erased, which costs one walk of
// the cache in the next Render. Without terrain data nothing changes.
void DetailRenderer::ReleaseDirtyPatches()
{
    TerrainData* data = PPtr<TerrainData>(m_TerrainDataID).Get();
    if (data == nullptr)
        return;
    const DetailDatabase& database = data->GetDetailDatabase();
    for (VisitList& visits : m_Visits)
        visits.valid = false;
    for (DetailPatchCache& cache : m_Patches)
        for (auto it = cache.begin(); it != cache.end();)
        {
            // Asks with the position stored in the entry, because the key can only be split into x
            // and z with the patch count it was made with.
            if (database.IsPatchDirty(it->second.x, it->second.z))
            {
                DestroyEntry(it->second);
                // erase returns the next entry, so the iterator is advanced only in the other
                // branch; doing both would skip one.
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

// Looks a patch up without building it or marking it used; null means it is not cached. With 16
// patches a side, x = 3 and z = 2 give key 3 + 2·16 = 35. The pointer lasts until the entry is
// erased.
const DetailPatchEntry* DetailRenderer::FindPatch(int mode, int x, int z) const
{
    TerrainData* data = PPtr<TerrainData>(m_TerrainDataID).Get();
    const int32_t count = data != nullptr ? data->GetDetailDatabase().GetPatchCount() : 0;
    const auto found = m_Patches[mode].find(x + z * count);
    return found != m_Patches[mode].end() ? &found->second : nullptr;
}

// Inlined into the visits: it runs for every patch in range, every frame.
[[gnu::always_inline]] inline DetailPatchEntry& DetailRenderer::GetPatch(DetailDatabase& database, DetailPatchCache::iterator& cursor, int32_t key, int x, int z,
                                                                         int mode, float density)
{
    // The cursor only moves forward, so one pass must ask for its keys in ascending order. Entries
    // with smaller keys are stepped over, and a whole pass walks the cache once.
    const DetailPatchCache::iterator end = m_Patches[mode].end();
    while (cursor != end && cursor->first < key)
        ++cursor;
    // Here the cursor is at the end, at a larger key or at the key itself, which is what
    // BuildPatch needs as its insertion hint.
    if (cursor == end || cursor->first != key || !cursor->second.built)
        return BuildPatch(database, cursor, key, x, z, mode, density);
    DetailPatchEntry& entry = cursor->second;
    ++cursor;
    entry.lastUsed = m_FrameCounter;
    return entry;
}

// Handles a patch that is not cached or not built yet, and leaves the cursor behind it as GetPatch
// does. Density matters only here: a patch already built keeps its mesh when the density changes,
// until its entry is released.
[[gnu::noinline]] DetailPatchEntry& DetailRenderer::BuildPatch(DetailDatabase& database, DetailPatchCache::iterator& cursor, int32_t key, int x, int z, int mode, float density)
{
    DetailPatchCache& cache = m_Patches[mode];
    // The new key belongs directly before the cursor, so the hint spares a search from the root.
    if (cursor == cache.end() || cursor->first != key)
        cursor = cache.emplace_hint(cursor, key, DetailPatchEntry());
    DetailPatchEntry& entry = cursor->second;
    ++cursor;
    if (!entry.built)
    {
        entry.mesh = database.BuildPatchMesh(x, z, m_TerrainSize, mode, density);
        // A patch without a mesh is cached as well, marked empty, so it is not built again on each
        // visit.
        entry.empty = entry.mesh == nullptr;
        if (entry.mesh != nullptr)
            entry.bounds = entry.mesh->GetLocalAABB();
        entry.x = x;
        entry.z = z;
        entry.built = true;
    }
    entry.lastUsed = m_FrameCounter;
    return entry;
}

// With freeFar only the patches in range are visited, and cached ones that were not visited are
// destroyed at the end. Without it each patch the database does not call empty is built and kept
// wherever the camera is, and the range only decides what may be visible.
void DetailRenderer::Render(const DetailRenderCamera& camera, uint32_t layer, bool freeFar, float distance, float density)
{
    density = std::clamp(density, 0.0f, 1.0f);
    TerrainData* data = PPtr<TerrainData>(m_TerrainDataID).Get();
    if (data == nullptr)
        return;
    DetailDatabase& database = data->GetDetailDatabase();
    // Wave time advances only in play mode, so the wave phase stands still otherwise.
    if (IsPlayModeActive())
        if (const TimeManager* time = GetTimeManagerPtr())
            m_WaveTime += time->GetDeltaTime() * database.GetWavingGrassSpeed() * 0.05f;
    // Visited entries are stamped with this number, and the sweep at the end drops those with a
    // lower one.
    ++m_FrameCounter;
    // BuildPatch reads this member, so it has to be set before the first patch is visited.
    m_TerrainSize = data->GetHeightmap().GetSize();
    // A count of zero must end here: last would be -1 and the clamps below would have their bounds
    // reversed.
    const int32_t patchCount = database.GetPatchCount();
    if (patchCount <= 0)
        return;

    // Comes before the atlas and the prototypes are read below, so that both reflect the refresh.
    database.RefreshPrototypesIfDirty();
    // The materials are the renderer's own: the atlas is set again only when it changes.
    if (Texture2D* atlas = database.GetAtlas(); atlas != nullptr && atlas->GetInstanceID() != m_AtlasID)
    {
        m_AtlasID = atlas->GetInstanceID();
        for (Material* material : m_Materials)
            if (material->HasProperty(m_Names.mainTex))
                material->SetTexture(m_Names.mainTex, m_AtlasID);
    }

    // The patch under the camera and the patches within the distance to either side.
    const Vector3f r = camera.position - m_Position;
    const float n = float(patchCount);
    const int last = patchCount - 1;
    // Rounds the camera to the nearest patch boundary, and the extra patch in half makes up for
    // that rounding. With 16 patches over 160 units, offset 53 and distance 25, centre is
    // floor(5.3 + 0.5) = 5 and half is 3 + 1 = 4, giving patches 1 to 9. Clamping before the cast
    // keeps large values within int; a camera far outside gets the nearest edge patch.
    auto range = [&](float offset, float size, int& low, int& high) {
        const float centre = std::floor(n * offset / size + 0.5f);
        const float half = std::ceil(n * distance / size) + 1.0f;
        low = int(std::clamp(centre - half, 0.0f, float(last)));
        high = int(std::clamp(centre + half, 0.0f, float(last)));
    };
    // The full range stays in force when the terrain has no positive size, which would otherwise
    // be a divisor.
    int minX = 0, maxX = last, minZ = 0, maxZ = last;
    if (m_TerrainSize.x > 0.0f && m_TerrainSize.z > 0.0f)
    {
        range(r.x, m_TerrainSize.x, minX, maxX);
        range(r.z, m_TerrainSize.z, minZ, maxZ);
    }

    // The modes drawn. A mode no prototype is drawn in has nothing in any patch (each patch
    // of it would be built empty), so it is not visited, and with free-far what it kept is
    // dropped below. Billboards need their shader supported.
    bool modes[kDetailRenderModeCount] = {};
    for (const DetailPrototype& prototype : database.GetDetailPrototypes())
        if (prototype.renderMode >= 0 && prototype.renderMode < kDetailRenderModeCount && !prototype.vertices.empty())
            modes[prototype.renderMode] = true;
    if (modes[kDetailBillboard])
    {
        const Shader* billboardShader = m_Materials[kDetailBillboard]->GetShader();
        modes[kDetailBillboard] = billboardShader != nullptr && billboardShader->IsSupported();
    }
    const float distanceSqr = distance * distance;
    size_t visitedCount[kDetailRenderModeCount] = {};

    // Patch meshes and their bounds are relative to the terrain, so one translation serves all
    // draws.
    Matrix4x4f world{Matrix4x4f::IdentityTag()};
    world.SetTranslate(m_Position);
    const Vector4f tint = ColorInColorSpace(database.GetWavingGrassTint());
    // A new draw has no lightmap and the identity scale-offset: only other values are set.
    int32_t lightmapIndices[2] = {int32_t(m_LightmapIndices & 0xFFFF), int32_t(m_LightmapIndices >> 16)};
    bool setLightmap[2] = {};
    for (int which = 0; which < 2; ++which)
    {
        // The two indices are packed into 16 bits each, and 0xFFFF stands for no lightmap:
        // 0xFFFF0003 gives 3 for the first and -1 for the second.
        if (lightmapIndices[which] == 0xFFFF)
            lightmapIndices[which] = -1;
        const Vector4f& scaleOffset = GetLightmapTilingOffset(which);
        setLightmap[which] = lightmapIndices[which] != -1 || !(scaleOffset == Vector4f(1, 1, 0, 0));
    }
    // With camera ID 0 there is no list: patches are still built, stamped and culled, but no draw
    // is queued.
    IntermediateRendererList* list = camera.cameraInstanceID != 0 ? &GetCameraIntermediateRenderers().GetOrCreate(camera.cameraInstanceID) : nullptr;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        if (!modes[mode])
        {
            // What it kept is dropped below; its visits start again from the cache.
            m_Visits[mode].valid = false;
            continue;
        }
        // The mode's sheet is filled again in place once no queued draw holds it any more;
        // draws still queued keep the one they were given.
        ShaderPropertySheet*& sheet = m_Sheets[mode];
        if (sheet != nullptr && sheet->GetRefCount() != 1)
        {
            sheet->Release();
            sheet = nullptr;
        }
        if (sheet == nullptr)
        {
            sheet = NuvroNew<ShaderPropertySheet>(kMemTerrain, kMemTerrain);
            sheet->Reserve(kDetailSheetProperties);
            // One float and five vectors.
            sheet->ReserveValueBytes(GetShaderPropertyElementSize(kShaderPropFloat) + 5 * GetShaderPropertyElementSize(kShaderPropVector));
        }
        sheet->SetFloat(m_Names.maxDistanceSqr, distanceSqr);
        // The camera position is relative to the terrain, like the meshes. The fourth component is
        // the inverse squared distance, 1/2500 = 0.0004 for distance 50, and 0 stands in when the
        // distance is 0.
        sheet->SetVector(m_Names.cameraPosition, Vector4f(r.x, r.y, r.z, distanceSqr != 0.0f ? 1.0f / distanceSqr : 0.0f));
        const float waveAmount = mode == kDetailMeshLit ? 0.0f : database.GetWavingGrassAmount() * 6.0f;
        sheet->SetVector(m_Names.waveAndDistance, Vector4f(m_WaveTime, database.GetWavingGrassStrength() * 0.4f, waveAmount, distanceSqr));
        sheet->SetVector(m_Names.wavingTint, tint);
        sheet->SetVector(m_Names.cameraRight, Vector4f(camera.right.x, camera.right.y, camera.right.z, 0.0f));
        sheet->SetVector(m_Names.cameraUp, Vector4f(camera.up.x, camera.up.y, camera.up.z, 0.0f));
        sheet->ComputeHash();
        const int32_t materialID = m_Materials[mode]->GetInstanceID();
        bool queueing = list != nullptr;
        const Vector3f position = m_Position;
        const Plane* planes = camera.cullingPlanes;
        const int planeCount = camera.cullingPlaneCount;
        // The cull of a visited entry, and the draw queued when it is visible.
        auto cull = [&](DetailPatchEntry& entry, bool inRange) {
            // The distance test compares the camera and the box relative to the terrain, while the
            // planes are tested against the box moved by the terrain's position. The result is
            // stored in the entry even when nothing is queued.
            bool visible = inRange && !entry.empty && entry.mesh != nullptr;
            if (visible)
                visible = CalculateSqrDistance(r, entry.bounds) <= distanceSqr &&
                          TestPlanesAABBCount(AABB(entry.bounds.m_Center + position, entry.bounds.m_Extent), planes, planeCount);
            entry.visible = visible;
            if (!visible || !queueing)
                return;
            DetailPatchDraw* draw = new DetailPatchDraw(*entry.mesh, sheet);
            // Culling goes on after a failed allocation, so the visible flags of the remaining
            // patches are still updated.
            if (draw == nullptr)
            {
                // The pool of draws is full: the rest of this mode is not queued.
                queueing = false;
                return;
            }
            draw->Initialize(world, entry.bounds, materialID, layer, 0, true);
            for (int which = 0; which < 2; ++which)
                if (setLightmap[which])
                    draw->SetLightmapData(which, lightmapIndices[which], GetLightmapTilingOffset(which));
            AddIntermediateRenderer(*list, draw, kNoOwnerSceneHandle);
        };
        size_t& visited = visitedCount[mode];
        VisitList& visits = m_Visits[mode];
        // The list can be reused only for the same rectangle and the same patch count, since the
        // keys depend on that count. Releasing patches, skipping the mode or a pass without
        // freeFar clears valid.
        if (freeFar && visits.valid && visits.minX == minX && visits.maxX == maxX && visits.minZ == minZ && visits.maxZ == maxZ &&
            visits.patchCount == patchCount)
        {
            // The same range over an unchanged cache: the entries are those of last frame, all built.
            for (DetailPatchEntry* entry : visits.entries)
            {
                // Stamped even on this short path; otherwise the sweep would destroy these entries
                // whenever the cache also holds others.
                entry->lastUsed = m_FrameCounter;
                cull(*entry, true);
            }
            visited = visits.entries.size();
        }
        else if (freeFar)
        {
            // The visits go in key order, so the cache is walked from the first key visited with
            // a cursor instead of being searched for every patch.
            DetailPatchCache::iterator cursor = m_Patches[mode].lower_bound(minX + minZ * patchCount);
            visits.entries.clear();
            visits.entries.reserve(size_t(maxX - minX + 1) * size_t(maxZ - minZ + 1));
            // Rows outside and columns inside give ascending keys, as the cursor requires. With 16
            // patches a side and x from 1 to 9, row 2 visits keys 33 to 41 and row 3 keys 49 to
            // 57; the cursor steps over cached keys in between.
            for (int z = minZ; z <= maxZ; ++z)
                for (int x = minX, key = minX + z * patchCount; x <= maxX; ++x, ++key)
                {
                    DetailPatchEntry& entry = GetPatch(database, cursor, key, x, z, mode, density);
                    // The pointer is used again in later frames, so the cache type must keep its
                    // elements in place while others are inserted or erased.
                    visits.entries.push_back(&entry);
                    cull(entry, true);
                }
            visited = visits.entries.size();
            visits.minX = minX, visits.maxX = maxX, visits.minZ = minZ, visits.maxZ = maxZ;
            visits.patchCount = patchCount;
            visits.valid = true;
        }
        else
        {
            visits.valid = false;
            DetailPatchCache::iterator cursor = m_Patches[mode].begin();
            // This walk covers the whole terrain, also in ascending key order. Patches out of
            // range are built too, and are only marked not visible.
            for (int z = 0; z < patchCount; ++z)
                for (int x = 0; x < patchCount; ++x)
                    if (!database.IsPatchEmpty(x, z))
                    {
                        DetailPatchEntry& entry = GetPatch(database, cursor, x + z * patchCount, x, z, mode, density);
                        cull(entry, x >= minX && x <= maxX && z >= minZ && z <= maxZ);
                        ++visited;
                    }
        }
    }

    if (!freeFar)
        return;
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        // Each patch is visited once a frame: a cache holding only visited entries keeps them all.
        DetailPatchCache& cache = m_Patches[mode];
        if (cache.size() == visitedCount[mode])
            continue;
        for (auto it = cache.begin(); it != cache.end();)
        {
            // With the counter at 7, entries stamped 7 stay and those stamped 6 or lower go.
            // Entries in a valid visit list were all stamped in this call, so the sweep leaves no
            // stale pointer in the lists. A mode that was skipped loses its whole cache.
            if (it->second.lastUsed < m_FrameCounter)
            {
                DestroyEntry(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
    }
}
