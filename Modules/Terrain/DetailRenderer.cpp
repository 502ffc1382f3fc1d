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
constexpr const char* kDetailShaderNames[kDetailRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};
constexpr int kDetailSheetProperties = 6;
constexpr uint32_t kDetailPatchNodePoolBlockBytes = 16 * 1024;
FixedSizePool* s_DetailPatchNodePool = nullptr;

int32_t DetailPropertyID(const char* name)
{
    int32_t id = FastPropertyName::kNone;
    FastPropertyName::Init(id, name);
    return id;
}

struct DetailPropertyNames
{
    int32_t maxDistanceSqr = DetailPropertyID("_maxDistanceSqr");
    int32_t cameraPosition = DetailPropertyID("_CameraPosition");
    int32_t waveAndDistance = DetailPropertyID("_WaveAndDistance");
    int32_t wavingTint = DetailPropertyID("_WavingTint");
    int32_t cameraRight = DetailPropertyID("_CameraRight");
    int32_t cameraUp = DetailPropertyID("_CameraUp");
    int32_t mainTex = DetailPropertyID("_MainTex");
    int32_t cutoff = DetailPropertyID("_Cutoff");
};

// Interned afresh each time: tests clear the name registry between runs.
DetailPropertyNames GetDetailPropertyNames()
{
    return DetailPropertyNames();
}

Shader* FindDetailShader(const TerrainData* data, const char* name)
{
    if (data != nullptr)
        if (Shader* shader = PPtr<Shader>(data->FindPreloadedShader(name)).Get())
            return shader;
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(name) : nullptr;
}

Vector4f ColorInColorSpace(const ColorRGBAf& color)
{
    if (GetActiveColorSpace() != 1)
        return Vector4f(color.r, color.g, color.b, color.a);
    return Vector4f(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}
} // namespace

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

void* DetailPatchDraw::operator new(size_t size) noexcept
{
    return AllocateIntermediateRenderer(kMeshIntermediateRenderer, size);
}

void DetailPatchDraw::operator delete(void* memory)
{
    FreeIntermediateRenderer(kMeshIntermediateRenderer, memory);
}

DetailPatchDraw::DetailPatchDraw(Mesh& mesh, ShaderPropertySheet* properties) : m_MeshID(mesh.GetInstanceID())
{
    HoldPropertySheet(m_Properties, properties);
}

DetailPatchDraw::~DetailPatchDraw()
{
    HoldPropertySheet(m_Properties, nullptr);
}

void DetailPatchDraw::SetLightmapData(int which, int32_t index, const Vector4f& scaleOffset)
{
    SetLightmapIndex(index, which);
    SetLightmapTilingOffset(&scaleOffset.x, which);
}

int32_t DetailPatchDraw::AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context)
{
    Object* object = Object::IDToPointer(m_MeshID);
    Mesh* mesh = object != nullptr && object->Is<Mesh>() ? static_cast<Mesh*>(object) : nullptr;
    if (mesh == nullptr)
        return -1;
    if (mesh->HasFlag(Mesh::kVerticesDirty) || mesh->HasFlag(Mesh::kIndicesDirty))
        mesh->CreateMeshBuffers();
    SheetMeshNodeData* data = ReserveSheetMeshNode(context);
    if (data == nullptr)
        return -1;
    const int32_t index = IntermediateRenderer::AddAsRenderNode(nodes, context);
    AttachSheetMeshNode(nodes[index], *data, *mesh, m_Properties);
    return index;
}

DetailRenderer::DetailRenderer(int32_t terrainDataID, const Vector3f& position) : m_TerrainDataID(terrainDataID), m_Position(position)
{
    const TerrainData* data = PPtr<TerrainData>(terrainDataID).Get();
    const int32_t cutoff = GetDetailPropertyNames().cutoff;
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

DetailRenderer::~DetailRenderer()
{
    ReleaseAllPatches();
    for (Material*& material : m_Materials)
    {
        if (material != nullptr)
            Object::DestroyPersistentAware(material);
        material = nullptr;
    }
}

void DetailRenderer::DestroyEntry(DetailPatchEntry& entry)
{
    if (entry.mesh != nullptr)
        Object::DestroyPersistentAware(entry.mesh);
    entry.mesh = nullptr;
}

void DetailRenderer::ReleaseAllPatches()
{
    for (DetailPatchCache& cache : m_Patches)
    {
        for (auto& [key, entry] : cache)
            DestroyEntry(entry);
        cache.clear();
    }
}

void DetailRenderer::ReleaseDirtyPatches()
{
    TerrainData* data = PPtr<TerrainData>(m_TerrainDataID).Get();
    if (data == nullptr)
        return;
    const DetailDatabase& database = data->GetDetailDatabase();
    for (DetailPatchCache& cache : m_Patches)
        for (auto it = cache.begin(); it != cache.end();)
        {
            if (database.IsPatchDirty(it->second.x, it->second.z))
            {
                DestroyEntry(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

const DetailPatchEntry* DetailRenderer::FindPatch(int mode, int x, int z) const
{
    TerrainData* data = PPtr<TerrainData>(m_TerrainDataID).Get();
    const int32_t count = data != nullptr ? data->GetDetailDatabase().GetPatchCount() : 0;
    const auto found = m_Patches[mode].find(x + z * count);
    return found != m_Patches[mode].end() ? &found->second : nullptr;
}

DetailPatchEntry& DetailRenderer::GetPatch(DetailDatabase& database, DetailPatchCache::iterator& cursor, int x, int z, int mode, float density)
{
    DetailPatchCache& cache = m_Patches[mode];
    const int32_t key = x + z * database.GetPatchCount();
    while (cursor != cache.end() && cursor->first < key)
        ++cursor;
    if (cursor == cache.end() || cursor->first != key || !cursor->second.built)
        return BuildPatch(database, cursor, key, x, z, mode, density);
    DetailPatchEntry& entry = cursor->second;
    ++cursor;
    entry.lastUsed = m_FrameCounter;
    return entry;
}

DetailPatchEntry& DetailRenderer::BuildPatch(DetailDatabase& database, DetailPatchCache::iterator& cursor, int32_t key, int x, int z, int mode, float density)
{
    DetailPatchCache& cache = m_Patches[mode];
    if (cursor == cache.end() || cursor->first != key)
        cursor = cache.emplace_hint(cursor, key, DetailPatchEntry());
    DetailPatchEntry& entry = cursor->second;
    ++cursor;
    if (!entry.built)
    {
        entry.mesh = database.BuildPatchMesh(x, z, m_TerrainSize, mode, density);
        entry.empty = entry.mesh == nullptr;
        entry.x = x;
        entry.z = z;
        entry.built = true;
    }
    entry.lastUsed = m_FrameCounter;
    return entry;
}

void DetailRenderer::Render(const DetailRenderCamera& camera, uint32_t layer, bool freeFar, float distance, float density)
{
    density = std::clamp(density, 0.0f, 1.0f);
    TerrainData* data = PPtr<TerrainData>(m_TerrainDataID).Get();
    if (data == nullptr)
        return;
    DetailDatabase& database = data->GetDetailDatabase();
    if (IsPlayModeActive())
        if (const TimeManager* time = GetTimeManagerPtr())
            m_WaveTime += time->GetDeltaTime() * database.GetWavingGrassSpeed() * 0.05f;
    ++m_FrameCounter;
    m_TerrainSize = data->GetHeightmap().GetSize();
    const int32_t patchCount = database.GetPatchCount();
    if (patchCount <= 0)
        return;

    database.RefreshPrototypesIfDirty();
    const DetailPropertyNames names = GetDetailPropertyNames();
    if (Texture2D* atlas = database.GetAtlas())
        for (Material* material : m_Materials)
            if (material->HasProperty(names.mainTex))
                material->SetTexture(names.mainTex, atlas->GetInstanceID());

    // The patch under the camera and the patches within the distance to either side.
    const Vector3f r = camera.position - m_Position;
    const float n = float(patchCount);
    const int last = patchCount - 1;
    auto range = [&](float offset, float size, int& low, int& high) {
        const float centre = std::floor(n * offset / size + 0.5f);
        const float half = std::ceil(n * distance / size) + 1.0f;
        low = int(std::clamp(centre - half, 0.0f, float(last)));
        high = int(std::clamp(centre + half, 0.0f, float(last)));
    };
    int minX = 0, maxX = last, minZ = 0, maxZ = last;
    if (m_TerrainSize.x > 0.0f && m_TerrainSize.z > 0.0f)
    {
        range(r.x, m_TerrainSize.x, minX, maxX);
        range(r.z, m_TerrainSize.z, minZ, maxZ);
    }

    bool modes[kDetailRenderModeCount] = {true, true, true};
    const Shader* billboardShader = m_Materials[kDetailBillboard]->GetShader();
    modes[kDetailBillboard] = billboardShader != nullptr && billboardShader->IsSupported();
    const float distanceSqr = distance * distance;
    // The visits go in key order, so each cache is walked from the first key visited with
    // a cursor instead of being searched for every patch.
    DetailPatchCache::iterator cursors[kDetailRenderModeCount];
    size_t visitedCount[kDetailRenderModeCount] = {};
    const int32_t firstKey = freeFar ? minX + minZ * patchCount : 0;
    // The visible entries of each mode in key order (the order of the visits), so that the
    // draws need not walk the caches.
    dynamic_array<DetailPatchEntry*> visibleEntries[kDetailRenderModeCount] = {
        dynamic_array<DetailPatchEntry*>(kMemTempAlloc), dynamic_array<DetailPatchEntry*>(kMemTempAlloc), dynamic_array<DetailPatchEntry*>(kMemTempAlloc)};
    const size_t rangeCount = size_t(maxX - minX + 1) * size_t(maxZ - minZ + 1);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        cursors[mode] = m_Patches[mode].lower_bound(firstKey);
        if (modes[mode] && freeFar)
            visibleEntries[mode].reserve(rangeCount);
    }
    auto visit = [&](int x, int z) {
        for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        {
            if (!modes[mode])
                continue;
            DetailPatchEntry& entry = GetPatch(database, cursors[mode], x, z, mode, density);
            ++visitedCount[mode];
            bool visible = !entry.empty && entry.mesh != nullptr && x >= minX && x <= maxX && z >= minZ && z <= maxZ;
            if (visible)
            {
                const AABB& local = entry.mesh->GetLocalAABB();
                visible = CalculateSqrDistance(r, local) <= distanceSqr &&
                          TestPlanesAABBCount(AABB(local.m_Center + m_Position, local.m_Extent), camera.cullingPlanes, camera.cullingPlaneCount);
            }
            entry.visible = visible;
            if (visible)
                visibleEntries[mode].push_back(&entry);
        }
    };
    if (freeFar)
    {
        for (int z = minZ; z <= maxZ; ++z)
            for (int x = minX; x <= maxX; ++x)
                visit(x, z);
    }
    else
    {
        for (int z = 0; z < patchCount; ++z)
            for (int x = 0; x < patchCount; ++x)
                if (!database.IsPatchEmpty(x, z))
                    visit(x, z);
    }

    Matrix4x4f world{Matrix4x4f::IdentityTag()};
    world.SetTranslate(m_Position);
    const Vector4f tint = ColorInColorSpace(database.GetWavingGrassTint());
    const int32_t indices[2] = {int32_t(m_LightmapIndices & 0xFFFF), int32_t(m_LightmapIndices >> 16)};
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        if (!modes[mode])
            continue;
        ShaderPropertySheet* sheet = NuvroNew<ShaderPropertySheet>(kMemTerrain, kMemTerrain);
        sheet->Reserve(kDetailSheetProperties);
        // One float and five vectors.
        sheet->ReserveValueBytes(GetShaderPropertyElementSize(kShaderPropFloat) + 5 * GetShaderPropertyElementSize(kShaderPropVector));
        sheet->SetFloat(names.maxDistanceSqr, distanceSqr);
        sheet->SetVector(names.cameraPosition, Vector4f(r.x, r.y, r.z, distanceSqr != 0.0f ? 1.0f / distanceSqr : 0.0f));
        const float waveAmount = mode == kDetailMeshLit ? 0.0f : database.GetWavingGrassAmount() * 6.0f;
        sheet->SetVector(names.waveAndDistance, Vector4f(m_WaveTime, database.GetWavingGrassStrength() * 0.4f, waveAmount, distanceSqr));
        sheet->SetVector(names.wavingTint, tint);
        sheet->SetVector(names.cameraRight, Vector4f(camera.right.x, camera.right.y, camera.right.z, 0.0f));
        sheet->SetVector(names.cameraUp, Vector4f(camera.up.x, camera.up.y, camera.up.z, 0.0f));
        sheet->ComputeHash();
        IntermediateRendererList* list = camera.cameraInstanceID != 0 ? &GetCameraIntermediateRenderers().GetOrCreate(camera.cameraInstanceID) : nullptr;
        for (DetailPatchEntry* entry : visibleEntries[mode])
        {
            if (list == nullptr)
                break;
            DetailPatchDraw* draw = new DetailPatchDraw(*entry->mesh, sheet);
            if (draw == nullptr)
                break;
            draw->Initialize(world, entry->mesh->GetLocalAABB(), m_Materials[mode]->GetInstanceID(), layer, 0, true);
            for (int which = 0; which < 2; ++which)
                draw->SetLightmapData(which, indices[which] == 0xFFFF ? -1 : indices[which], GetLightmapTilingOffset(which));
            AddIntermediateRenderer(*list, draw, kNoOwnerSceneHandle);
        }
        sheet->Release();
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
