// Terrain throughput, each figure beside a plain pass over the same data from the same run:
//   PatchData (the error and range tables of a 4097² heightmap) vs HeightsPass (one
//   minimum/maximum pass over its samples per quad-tree level, the floor of any table
//   that reads every sample at every level)
//   SelectLOD (selection, neighbour levels and stitch masks of a 2049² terrain between
//   two neighbours, camera near the shared edge) vs PatchLoop (the camera distance of
//   every patch of the three terrains)
//   WindAdvance (10,000 advances of one tree wind record) vs TableCopy (10,000 copies of
//   its 60-float shader table)
//   DetailMeshAtCap (the grass mesh of one patch whose 300-vertex prototype fills it up to
//   the 65536-vertex limit, 218 objects) vs VertexCopy (the same vertices copied with an
//   offset into plain streams, the floor of any mesh fill) and vs StreamsCopy (that copy
//   writing every stream and index the mesh holds)
//   CullBillboardTree (the tree renderer's billboard cull of 10^5 trees for a camera at the
//   forest's edge, leaves drawn from their cached meshes) vs TreeBoxLoop (the distance and
//   view test of every tree's box)
//   DetailsMovingCamera (the detail renderer of 64 × 64 patches for a camera walking one
//   unit a frame: meshes built as patches come into range, dropped as they leave, visible
//   ones queued) vs DetailPatchLoop (the same patches' vertices written into plain arrays as
//   they come into range and freed as they leave, and the distance and view test of every
//   patch box in range)
//   CullAllTerrains (the terrain manager's cull of 16 neighbouring 513² terrains) vs
//   GridSelectLOD (the LOD selection, neighbours and levels of the same 16 heightmaps)
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/DetailPlacement.h"
#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainCullRecords.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Modules/Terrain/Public/TreeRenderer.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderScene/IntermediateRendererList.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
void FillHills(Heightmap& map)
{
    for (int z = 0; z < map.GetHeight(); ++z)
        for (int x = 0; x < map.GetWidth(); ++x)
        {
            const float h = 0.5f + 0.25f * std::sin(float(x) * 0.013f) * std::cos(float(z) * 0.021f) + 0.2f * std::sin(float(x + 3 * z) * 0.11f);
            map.SetSample(x, z, int16_t(std::clamp(h, 0.0f, 1.0f) * 32766.0f));
        }
}

Heightmap& LargeHeightmap()
{
    static std::unique_ptr<Heightmap> map = [] {
        auto made = std::make_unique<Heightmap>(nullptr);
        made->SetResolution(4097);
        FillHills(*made);
        return made;
    }();
    return *map;
}

void BM_PatchData(benchmark::State& state)
{
    Heightmap& map = LargeHeightmap();
    for (auto _ : state)
    {
        map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
        benchmark::DoNotOptimize(map.GetPrecomputedError().data());
    }
}

void BM_HeightsPass(benchmark::State& state)
{
    Heightmap& map = LargeHeightmap();
    const int16_t* samples = map.GetHeights().data();
    const size_t count = map.GetHeights().size();
    for (auto _ : state)
    {
        int low = 32767, high = -32768;
        for (int level = 0; level <= map.GetLevels(); ++level)
            for (size_t i = 0; i < count; ++i)
            {
                low = std::min<int>(low, samples[i]);
                high = std::max<int>(high, samples[i]);
            }
        benchmark::DoNotOptimize(low);
        benchmark::DoNotOptimize(high);
    }
}
// The patch data and its heights pass run in seven alternating rounds, so that a slow spell
// of the host meets both sides instead of setting their ratio; the detail mesh and its
// vertex copy below likewise.
const bool s_PatchDataRowsRegistered = (RegisterAlternatingRounds({{"BM_PatchData", &BM_PatchData}, {"BM_HeightsPass", &BM_HeightsPass}}, 7,
                                                                   [](benchmark::internal::Benchmark* run) { run->Unit(benchmark::kMillisecond); }),
                                         true);

struct LODScene
{
    Heightmap map{nullptr};
    std::unique_ptr<TerrainRenderer> west, centre, east;
    TerrainLODCamera camera;

    LODScene()
    {
        map.SetResolution(2049);
        FillHills(map);
        map.SetScale(Vector3f(1, 200, 1));
        map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
        west = std::make_unique<TerrainRenderer>(map, Vector3f(-2048, 0, 0));
        centre = std::make_unique<TerrainRenderer>(map, Vector3f(0, 0, 0));
        east = std::make_unique<TerrainRenderer>(map, Vector3f(2048, 0, 0));
        west->SetNeighborRenderers(nullptr, nullptr, centre.get(), nullptr);
        centre->SetNeighborRenderers(west.get(), nullptr, east.get(), nullptr);
        east->SetNeighborRenderers(centre.get(), nullptr, nullptr, nullptr);
        camera.position = Vector3f(40, 150, 900);
        camera.fieldOfView = 60.0f;
        camera.pixelHeight = 1080.0f;
    }
};

LODScene& Scene()
{
    static LODScene scene;
    return scene;
}

void BM_SelectLOD(benchmark::State& state)
{
    LODScene& scene = Scene();
    TerrainPatchBatches batches;
    TerrainRenderer* renderers[3] = {scene.west.get(), scene.centre.get(), scene.east.get()};
    for (auto _ : state)
    {
        batches.Clear();
        for (TerrainRenderer* renderer : renderers)
            renderer->SelectLOD(scene.camera, -1, 5.0f, 300.0f);
        for (TerrainRenderer* renderer : renderers)
            renderer->EnforceNeighbourLevels();
        for (TerrainRenderer* renderer : renderers)
            renderer->Render(batches, true, 0);
        benchmark::DoNotOptimize(batches.Count());
    }
}
BENCHMARK(BM_SelectLOD)->Unit(benchmark::kMicrosecond);

void BM_PatchLoop(benchmark::State& state)
{
    LODScene& scene = Scene();
    TerrainRenderer* renderers[3] = {scene.west.get(), scene.centre.get(), scene.east.get()};
    for (auto _ : state)
    {
        float nearest = 3.0e38f;
        for (TerrainRenderer* renderer : renderers)
            for (const TerrainPatch& patch : renderer->GetPatches())
            {
                float sum = 0.0f;
                for (int axis = 0; axis < 3; ++axis)
                {
                    const float excess = std::fabs(scene.camera.position[axis] - patch.bounds.m_Center[axis]) - patch.bounds.m_Extent[axis];
                    sum += excess > 0.0f ? excess * excess : 0.0f;
                }
                nearest = std::min(nearest, sum - patch.maxError);
            }
        benchmark::DoNotOptimize(nearest);
    }
}
BENCHMARK(BM_PatchLoop)->Unit(benchmark::kMicrosecond);

constexpr int kWindAdvances = 10000;

void BM_WindAdvance(benchmark::State& state)
{
    SpeedTreeWind wind;
    wind.EditParameters([](SpeedTreeWindParameters& parameters) {
        for (int m = 0; m < 10; ++m)
            for (int k = 0; k < 10; ++k)
                parameters.m_sParams.m_afOscillation[m][k] = 0.1f * float(m + k);
    });
    double time = 0.0;
    for (auto _ : state)
    {
        for (int i = 0; i < kWindAdvances; ++i)
        {
            if (i % 500 == 0)
                wind.SetDirectionAndStrength(Vector4f(std::cos(float(i)), 0.0f, std::sin(float(i)), float(i % 1000) / 1000.0f));
            time += 1.0 / 60.0;
            wind.Advance(true, time);
        }
        benchmark::DoNotOptimize(wind.GetShaderTable());
    }
}

void BM_TableCopy(benchmark::State& state)
{
    SpeedTreeWind wind;
    wind.Advance(true, 0.0);
    float destination[60];
    for (auto _ : state)
    {
        for (int i = 0; i < kWindAdvances; ++i)
        {
            std::memcpy(destination, wind.GetShaderTable(), sizeof(destination));
            benchmark::ClobberMemory();
        }
        benchmark::DoNotOptimize(destination);
    }
}

constexpr int kDetailPrototypeVertices = 300;
constexpr int kDetailObjectsAtCap = 65536 / kDetailPrototypeVertices;

DetailPrototype HeavyGrass()
{
    DetailPrototype prototype;
    prototype.renderMode = kDetailMeshGrass;
    for (int i = 0; i < kDetailPrototypeVertices; ++i)
    {
        prototype.vertices.push_back(Vector3f(std::sin(float(i)), float(i % 10) * 0.1f, std::cos(float(i))));
        prototype.uvs.push_back(Vector2f(float(i % 10) * 0.1f, float(i / 10) * 0.03f));
        prototype.colors.push_back(ColorRGBA32(200, 220, 180, 255));
    }
    for (int i = 0; i + 2 < kDetailPrototypeVertices; i += 3)
        for (int k = 0; k < 3; ++k)
            prototype.triangles.push_back(uint16_t(i + k));
    return prototype;
}

void BM_DetailMeshAtCap(benchmark::State& state)
{
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterMeshClass();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    InstallSharedMeshDataReleaser();
    Heightmap map(nullptr);
    map.SetResolution(129);
    FillHills(map);
    TreeDatabase trees;
    DetailDatabase details(0, &trees, &map);
    details.GetDetailPrototypes().push_back(HeavyGrass());
    details.SetDetailResolution(1, 8);
    details.GetPatches()[0].layerIndices.push_back(0);
    details.GetPatches()[0].numberOfObjects.resize_initialized(64, 4);
    for (auto _ : state)
    {
        Mesh* mesh = details.BuildPatchMesh(0, 0, Vector3f(256, 60, 256), kDetailMeshGrass, 1.0f);
        benchmark::DoNotOptimize(mesh);
        Object::DestroyPersistentAware(mesh);
    }
    SetSharedMeshDataReleaser(nullptr);
    CleanupObjectModel();
}

void BM_VertexCopy(benchmark::State& state)
{
    const DetailPrototype prototype = HeavyGrass();
    std::vector<Vector3f> positions(size_t(kDetailObjectsAtCap) * kDetailPrototypeVertices);
    std::vector<Vector2f> uvs(positions.size());
    std::vector<ColorRGBA32> colors(positions.size());
    for (auto _ : state)
    {
        size_t out = 0;
        for (int object = 0; object < kDetailObjectsAtCap; ++object)
        {
            const Vector3f offset(float(object), 0.0f, float(object % 7));
            for (int i = 0; i < kDetailPrototypeVertices; ++i, ++out)
            {
                positions[out] = prototype.vertices[size_t(i)] + offset;
                uvs[out] = prototype.uvs[size_t(i)];
                colors[out] = prototype.colors[size_t(i)];
            }
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(uvs.data());
        benchmark::DoNotOptimize(colors.data());
    }
}
const bool s_DetailMeshRowsRegistered = (RegisterAlternatingRounds({{"BM_DetailMeshAtCap", &BM_DetailMeshAtCap}, {"BM_VertexCopy", &BM_VertexCopy}}, 7,
                                                                    [](benchmark::internal::Benchmark* run) { run->Unit(benchmark::kMicrosecond); }),
                                          true);

// The same copy writing every stream and index the patch mesh holds: positions moved by an
// offset, one normal and one terrain uv an object, the uvs and colours, and the triangles'
// indices past the object's first vertex. It still leaves out what placing the objects adds
// (heights, noise, turning, scaling, tinting, the box).
void BM_StreamsCopy(benchmark::State& state)
{
    const DetailPrototype prototype = HeavyGrass();
    const size_t vertexCount = size_t(kDetailObjectsAtCap) * kDetailPrototypeVertices;
    std::vector<Vector3f> positions(vertexCount), normals(vertexCount);
    std::vector<Vector2f> uvs(vertexCount), terrainUVs(vertexCount);
    std::vector<ColorRGBA32> colors(vertexCount);
    std::vector<uint16_t> indices(size_t(kDetailObjectsAtCap) * prototype.triangles.size());
    for (auto _ : state)
    {
        size_t out = 0, index = 0;
        for (int object = 0; object < kDetailObjectsAtCap; ++object)
        {
            const Vector3f offset(float(object), 0.0f, float(object % 7));
            const Vector3f normal(0.0f, 1.0f, float(object) * 0.001f);
            const Vector2f spot(float(object) * 0.004f, float(object % 7) * 0.1f);
            const uint16_t base = uint16_t(out);
            for (int i = 0; i < kDetailPrototypeVertices; ++i, ++out)
            {
                positions[out] = prototype.vertices[size_t(i)] + offset;
                normals[out] = normal;
                uvs[out] = prototype.uvs[size_t(i)];
                terrainUVs[out] = spot;
                colors[out] = prototype.colors[size_t(i)];
            }
            for (uint16_t triangleIndex : prototype.triangles)
                indices[index++] = uint16_t(base + triangleIndex);
        }
        benchmark::DoNotOptimize(positions.data());
        benchmark::DoNotOptimize(normals.data());
        benchmark::DoNotOptimize(uvs.data());
        benchmark::DoNotOptimize(terrainUVs.data());
        benchmark::DoNotOptimize(colors.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_StreamsCopy)->Unit(benchmark::kMicrosecond);

constexpr int kBenchmarkTrees = 100000;
const Vector3f kForestSize(2000, 600, 2000);
constexpr float kForestTreeDistance = 1000.0f;

// The same 10^5 trees for the tree renderer and for the plain loop: a seeded scatter over
// the forest, one 2 × 10 × 2 box standing on each tree's base.
std::vector<Vector3f> ForestPositions()
{
    std::vector<Vector3f> positions(kBenchmarkTrees);
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    for (Vector3f& position : positions)
    {
        const float x = next();
        position = Vector3f(x, 0.0f, next());
    }
    return positions;
}

// A camera at the position looking along +x with a 60-degree view: its frustum planes.
struct ForestCamera
{
    Plane planes[6];
    TreeRenderCamera camera;

    explicit ForestCamera(const Vector3f& position)
    {
        Matrix4x4f projection, view, worldToClip;
        projection.SetPerspective(60.0f, 16.0f / 9.0f, 0.3f, 1500.0f);
        // The view looks down its -z axis: a quarter turn about y points it along +x.
        Matrix4x4f cameraToWorld;
        cameraToWorld.SetTR(position, AxisAngleToQuaternion(Vector3f(0, 1, 0), -3.14159265358979323846f * 0.5f));
        Matrix4x4f::InvertAffine(cameraToWorld, view);
        MultiplyMatrices4x4(projection, view, worldToClip);
        ExtractProjectionPlanes(worldToClip, planes);
        camera.position = position;
        camera.viewDirection = Vector3f(1, 0, 0);
        camera.cullingPlanes = planes;
        camera.cullingPlaneCount = 6;
    }
};

// The object model, the classes a tree renderer makes (meshes, the imposter's camera and
// render textures) and a device that draws nothing, for one benchmark call.
struct TreeRendererWorld
{
    NullGfxDevice device;
    TreeDatabase trees;

    TreeRendererWorld()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterGameObjectClasses();
        RegisterMeshClass();
        RegisterTextureClass();
        RegisterRenderTextureClass();
        RegisterCameraClass();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
        Texture::InitializeClass();
        ResetGraphicsCaps();
        GetGraphicsCaps().maxTextureSize = 4096;
        GetGraphicsCaps().maxRenderTextureSize = 4096;
        for (uint32_t& word : GetGraphicsCaps().formatUsage)
            word = ~0u;
        InstallGraphicsFormatServices(GetGfxDeviceServices());
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&device);
        SetCameraScreenSizeFunction([] { return Vector2f(1920, 1080); });

        TreePrototypeRecord& record = trees.GetPrototypeRecords().emplace_back();
        record.kind = kTreePrototypeMesh;
        record.boundsCenter = Vector3f(0, 5, 0);
        record.boundsExtents = Vector3f(1, 5, 1);
        record.treeHeight = 10.0f;
        record.treeVisibleHeight = 10.0f;
        record.treeWidth = 2.0f;
        record.treeAspectRatio = 0.2f;
        for (const Vector3f& position : ForestPositions())
        {
            TreeInstance& tree = trees.GetTreeInstances().emplace_back();
            tree.position = position;
            tree.widthScale = tree.heightScale = 1.0f;
            tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        }
    }
    ~TreeRendererWorld()
    {
        SetCameraScreenSizeFunction(nullptr);
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        Texture::CleanupClass();
        ResetGfxDeviceServices();
        ResetGraphicsCaps();
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        CleanupObjectModel();
    }
};

// The tree renderer's cull of the forest for a camera at its edge looking in: the leaves of
// at most 500 trees within the tree distance are tested against the view and drawn from
// their cached billboard meshes (made by the first cull, outside the timing).
void BM_CullBillboardTree(benchmark::State& state)
{
    TreeRendererWorld world;
    {
        TreeRenderer renderer(world.trees, kForestSize, Vector3f(0, 0, 0), false);
        const ForestCamera view(Vector3f(-20, 10, 1000));
        const float sqrDistance = kForestTreeDistance * kForestTreeDistance;
        renderer.CullBillboardTree(0.0f, sqrDistance, view.camera);
        if (!renderer.GetMeshList().empty() || !renderer.GetNearBillboards().empty() || renderer.GetUsedNodes().empty())
        {
            state.SkipWithError("the camera at the edge should draw leaves only");
            return;
        }
        for (auto _ : state)
        {
            renderer.CullBillboardTree(0.0f, sqrDistance, view.camera);
            benchmark::DoNotOptimize(renderer.GetUsedNodes().data());
        }
        state.counters["leaves"] = double(renderer.GetUsedNodes().size());
    }
}
BENCHMARK(BM_CullBillboardTree)->Unit(benchmark::kMicrosecond);

// The plain loop the cull is measured against: every tree's box, its horizontal distance
// from the camera against the tree distance and, when near enough, the view test.
void BM_TreeBoxLoop(benchmark::State& state)
{
    std::vector<AABB> boxes;
    for (const Vector3f& position : ForestPositions())
        boxes.push_back(AABB(Scale(position, kForestSize) + Vector3f(0, 5, 0), Vector3f(1, 5, 1)));
    const ForestCamera view(Vector3f(-20, 10, 1000));
    const float sqrDistance = kForestTreeDistance * kForestTreeDistance;
    int visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        for (const AABB& box : boxes)
        {
            const float dx = box.m_Center.x - view.camera.position.x, dz = box.m_Center.z - view.camera.position.z;
            if (dx * dx + dz * dz < sqrDistance && TestPlanesAABBCount(box, view.planes, 6))
                ++visible;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = double(visible);
}
BENCHMARK(BM_TreeBoxLoop)->Unit(benchmark::kMicrosecond);

// The detail renderer of a terrain of 64 × 64 detail patches (16 units each) whose
// patches hold four small grass objects, for a camera walking along x at one unit a frame
// with a detail distance of 80: every frame visits the 13 × 13 patches in range, builds the
// meshes of the column that came into range (every 16th frame), drops the one that left,
// tests each patch's box and queues the visible ones.
constexpr int kDetailPatches = 64;
constexpr float kDetailTerrainSize = 1024.0f;
constexpr float kDetailDistance = 80.0f;

struct DetailWorld
{
    NullGfxDevice device;
    CameraIntermediateRenderers lists;
    TerrainData* data = nullptr;

    DetailWorld()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterGameObjectClasses();
        RegisterMeshClass();
        RegisterTextureClass();
        RegisterTexture2DClass();
        RegisterShaderClasses();
        RegisterMaterialClass();
        RegisterTerrainDataClass();
        RegisterTerrainLayerClass();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&device);
        SetCameraIntermediateRenderers(&lists);
        CreateDetailPatchNodePool();
        data = NewObject<TerrainData>();
        data->ResetToDefaults();
        data->GetHeightmap().SetResolution(129);
        FillHills(data->GetHeightmap());
        data->GetHeightmap().SetScale(Vector3f(kDetailTerrainSize / 128.0f, 20.0f, kDetailTerrainSize / 128.0f));
        data->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        DetailDatabase& details = data->GetDetailDatabase();
        DetailPrototype grass;
        grass.renderMode = kDetailMeshGrass;
        for (int i = 0; i < 4; ++i)
        {
            grass.vertices.push_back(Vector3f(float(i & 1), float(i >> 1), 0.0f));
            grass.uvs.push_back(Vector2f(float(i & 1), float(i >> 1)));
            grass.colors.push_back(ColorRGBA32(200, 220, 180, 255));
        }
        for (uint16_t index : {0, 1, 2, 2, 1, 3})
            grass.triangles.push_back(index);
        details.GetDetailPrototypes().push_back(grass);
        details.SetDetailResolution(kDetailPatches, 1);
        for (DetailPatch& patch : details.GetPatches())
        {
            patch.layerIndices = dynamic_array<uint8_t>{0};
            patch.numberOfObjects = dynamic_array<uint8_t>{4};
        }
    }
    ~DetailWorld()
    {
        lists.RemoveAll();
        Object::DestroyPersistentAware(data);
        DestroyDetailPatchNodePool();
        SetCameraIntermediateRenderers(nullptr);
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        GetTypeRegistry()->CallCleanupCallbacks();
        GetMessageDispatchTable().Clear();
        CleanupObjectModel();
    }
};

// The walking camera of frame `frame`: along x over the middle row, turning back at the
// edges, looking along +x.
Vector3f DetailCameraPosition(int frame)
{
    const int span = int(kDetailTerrainSize) - 2 * int(kDetailDistance);
    const int step = frame % (2 * span);
    const float x = kDetailDistance + float(step < span ? step : 2 * span - step);
    return Vector3f(x, 30.0f, kDetailTerrainSize * 0.5f);
}

constexpr int32_t kDetailCameraID = 5;

// One frame of the walking camera through the renderer; its queued draws go afterwards,
// as a camera's render lets them go, while its list stays.
void RenderDetailFrame(DetailRenderer& renderer, DetailWorld& world, int frame)
{
    const ForestCamera view(DetailCameraPosition(frame));
    DetailRenderCamera camera;
    camera.cameraInstanceID = kDetailCameraID;
    camera.position = view.camera.position;
    camera.cullingPlanes = view.planes;
    camera.cullingPlaneCount = 6;
    renderer.Render(camera, 0, true, kDetailDistance, 1.0f);
    world.lists.Clear(kDetailCameraID);
}

void BM_DetailsMovingCamera(benchmark::State& state)
{
    DetailWorld world;
    {
        DetailRenderer renderer(world.data->GetInstanceID(), Vector3f(0, 0, 0));
        int frame = 0;
        // Out of line, so that a profiler counts one frame.
        auto render = [&]() __attribute__((noinline)) { RenderDetailFrame(renderer, world, frame++); };
        render();
        for (auto _ : state)
            render();
    }
}

// The plain work beside it, on the same terrain data: the vertices of a grass patch (each
// cell's objects placed, sized, turned and coloured as the detail meshes are) written into
// plain arrays when the patch comes into range, freed when it leaves, and the box of every
// patch in range tested against the distance and the view.
struct PlainDetailVertex
{
    Vector3f position, normal;
    ColorRGBA32 color;
    Vector2f uv, terrainUV;
};

struct PlainDetailPatch
{
    std::vector<PlainDetailVertex> vertices;
    std::vector<uint16_t> indices;
    AABB bounds;
    bool built = false;
    bool visible = false;
};

uint8_t PlainColorByte(float value)
{
    const float clamped = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return uint8_t(clamped * 255.0f + 0.5f);
}

uint8_t PlainModulate(uint8_t instance, uint8_t vertex)
{
    return uint8_t(((uint32_t(instance) + 1) * vertex) >> 8);
}

void BuildPlainDetailPatch(const DetailDatabase& details, const Heightmap& map, const Vector3f& size, int column, int row, PlainDetailPatch& out)
{
    const DetailPatch& patch = details.GetPatches()[size_t(row * details.GetPatchCount() + column)];
    const int samples = details.GetPatchSamples();
    const float patchCount = float(details.GetPatchCount());
    const size_t cells = size_t(samples) * size_t(samples);
    // Each cell holds its count plus the dither, cut to whole objects.
    auto objectsOf = [&](size_t k, int c, int r) {
        const uint8_t count = patch.numberOfObjects[k * cells + size_t(r * samples + c)];
        return count == 0 ? 0 : int(std::trunc(float(count) + DetailDitherOffset(c, r)));
    };
    size_t vertexCount = 0, indexCount = 0;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const DetailPrototype& prototype = details.GetDetailPrototypes()[patch.layerIndices[k]];
        for (int r = 0; r < samples; ++r)
            for (int c = 0; c < samples; ++c)
            {
                vertexCount += size_t(objectsOf(k, c, r)) * prototype.vertices.size();
                indexCount += size_t(objectsOf(k, c, r)) * prototype.triangles.size();
            }
    }
    out.vertices.reserve(vertexCount);
    out.indices.reserve(indexCount);
    MinMaxAABB box;
    DetailPlacementRandom random;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        const DetailPrototype& prototype = details.GetDetailPrototypes()[patch.layerIndices[k]];
        for (int r = 0; r < samples; ++r)
            for (int c = 0; c < samples; ++c)
            {
                const int objects = objectsOf(k, c, r);
                if (objects == 0)
                    continue;
                random.Seed(DetailCellSeed(column, row, details.GetPatchCount(), samples, int(k), c, r));
                for (int o = 0; o < objects; ++o)
                {
                    const float u = float(column) / patchCount + (float(c) + random.NextFloat()) / (patchCount * float(samples));
                    const float v = float(row) / patchCount + (float(r) + random.NextFloat()) / (patchCount * float(samples));
                    const Vector3f position(u * size.x, map.GetInterpolatedHeight(u, v), v * size.z);
                    const float blend = (PerlinNoise(prototype.noiseSpread * position.x, prototype.noiseSpread * position.z) + 0.69f) / 1.483f;
                    const ColorRGBAf mixed = prototype.healthyColor * blend + prototype.dryColor * (1.0f - blend);
                    const uint8_t tint[4] = {PlainColorByte(mixed.r), PlainColorByte(mixed.g), PlainColorByte(mixed.b), PlainColorByte(mixed.a)};
                    const Vector3f normal = map.GetInterpolatedNormal(u, v);
                    const float turn = random.NextFloat() * 3.14159265358979323846f;
                    const Quaternionf rotation(0, std::sin(turn), 0, std::cos(turn));
                    const float width = prototype.minWidth * (1.0f - blend) + prototype.maxWidth * blend;
                    const float height = prototype.minHeight * (1.0f - blend) + prototype.maxHeight * blend;
                    const Vector3f scale(width, height, width);
                    const uint16_t base = uint16_t(out.vertices.size());
                    for (size_t i = 0; i < prototype.vertices.size(); ++i)
                    {
                        PlainDetailVertex& vertex = out.vertices.emplace_back();
                        vertex.position = position + RotateVectorByQuat(rotation, Scale(scale, prototype.vertices[i]));
                        vertex.normal = normal;
                        const ColorRGBA32& own = prototype.colors[i];
                        vertex.color = ColorRGBA32(PlainModulate(tint[0], own.r), PlainModulate(tint[1], own.g), PlainModulate(tint[2], own.b), PlainModulate(tint[3], own.a));
                        vertex.uv = prototype.uvs[i];
                        vertex.terrainUV = Vector2f(u, v);
                        box.Encapsulate(vertex.position);
                    }
                    for (uint16_t index : prototype.triangles)
                        out.indices.push_back(uint16_t(base + index));
                }
            }
    }
    out.bounds = box.ToAABB();
    out.built = true;
}

// Whether the plain patches of the range hold what the detail renderer builds and shows for
// the same camera: the same patches, vertices, indices, bounds and visibility.
bool PlainPatchesMatchTheRenderer(DetailWorld& world, const std::vector<PlainDetailPatch>& patches, int frame)
{
    DetailRenderer renderer(world.data->GetInstanceID(), Vector3f(0, 0, 0));
    RenderDetailFrame(renderer, world, frame);
    size_t built = 0;
    for (int z = 0; z < kDetailPatches; ++z)
        for (int x = 0; x < kDetailPatches; ++x)
        {
            const PlainDetailPatch& plain = patches[size_t(z * kDetailPatches + x)];
            const DetailPatchEntry* entry = renderer.FindPatch(kDetailMeshGrass, x, z);
            if (!plain.built)
            {
                if (entry != nullptr)
                    return false;
                continue;
            }
            ++built;
            if (entry == nullptr || entry->mesh == nullptr || entry->visible != plain.visible || !(entry->mesh->GetLocalAABB() == plain.bounds))
                return false;
            const Mesh& mesh = *entry->mesh;
            if (mesh.GetVertexCount() != plain.vertices.size() || mesh.GetSubMesh(0).indexCount != plain.indices.size() ||
                std::memcmp(mesh.GetSubMeshIndexPointer(0), plain.indices.data(), plain.indices.size() * sizeof(uint16_t)) != 0)
                return false;
            const VertexData& vertices = mesh.GetVertexData();
            const StrideIterator positions = vertices.GetChannelIterator(kShaderChannelVertex);
            const StrideIterator normals = vertices.GetChannelIterator(kShaderChannelNormal);
            const StrideIterator colors = vertices.GetChannelIterator(kShaderChannelColor);
            const StrideIterator uvs = vertices.GetChannelIterator(kShaderChannelTexCoord0);
            const StrideIterator terrainUVs = vertices.GetChannelIterator(kShaderChannelTexCoord1);
            for (uint32_t i = 0; i < mesh.GetVertexCount(); ++i)
            {
                const PlainDetailVertex& vertex = plain.vertices[i];
                const ColorRGBA32& color = *colors.As<ColorRGBA32>(i);
                if (!(*positions.As<Vector3f>(i) == vertex.position) || !(*normals.As<Vector3f>(i) == vertex.normal) || color.r != vertex.color.r ||
                    color.g != vertex.color.g || color.b != vertex.color.b || color.a != vertex.color.a || !(*uvs.As<Vector2f>(i) == vertex.uv) ||
                    !(*terrainUVs.As<Vector2f>(i) == vertex.terrainUV))
                    return false;
            }
        }
    return built == renderer.GetCachedPatchCount(kDetailMeshGrass);
}

void BM_DetailPatchLoop(benchmark::State& state)
{
    DetailWorld world;
    const DetailDatabase& details = world.data->GetDetailDatabase();
    const Heightmap& map = world.data->GetHeightmap();
    const Vector3f size = map.GetSize();
    std::vector<PlainDetailPatch> patches(size_t(kDetailPatches) * kDetailPatches);
    const float patchSize = size.x / float(kDetailPatches);
    const int reach = int(std::ceil(kDetailDistance / patchSize)) + 1;
    const float sqrDistance = kDetailDistance * kDetailDistance;
    int frame = 0, visible = 0;
    int lowX = 0, highX = -1, lowZ = 0, highZ = -1;
    // Out of line, so that a profiler counts one frame.
    auto render = [&]() __attribute__((noinline)) {
        const ForestCamera view(DetailCameraPosition(frame++));
        const Vector3f& eye = view.camera.position;
        const int cx = int(std::floor(eye.x / patchSize + 0.5f)), cz = int(std::floor(eye.z / patchSize + 0.5f));
        const int minX = std::max(cx - reach, 0), maxX = std::min(cx + reach, kDetailPatches - 1);
        const int minZ = std::max(cz - reach, 0), maxZ = std::min(cz + reach, kDetailPatches - 1);
        visible = 0;
        for (int z = minZ; z <= maxZ; ++z)
            for (int x = minX; x <= maxX; ++x)
            {
                PlainDetailPatch& patch = patches[size_t(z * kDetailPatches + x)];
                if (!patch.built)
                    BuildPlainDetailPatch(details, map, size, x, z, patch);
                patch.visible = CalculateSqrDistance(eye, patch.bounds) <= sqrDistance && TestPlanesAABBCount(patch.bounds, view.planes, 6);
                visible += patch.visible;
            }
        // The patches of the last range that are outside this one give their vertices back.
        for (int z = lowZ; z <= highZ; ++z)
            for (int x = lowX; x <= highX; ++x)
                if (x < minX || x > maxX || z < minZ || z > maxZ)
                    patches[size_t(z * kDetailPatches + x)] = PlainDetailPatch();
        lowX = minX, highX = maxX, lowZ = minZ, highZ = maxZ;
    };
    render();
    for (auto _ : state)
        render();
    state.counters["visible"] = double(visible);
    if (!PlainPatchesMatchTheRenderer(world, patches, frame - 1))
        state.SkipWithError("the plain patches differ from the detail renderer's");
}

// Sixteen terrains of 513² samples (512 units each) on a 4 × 4 grid, each the neighbour of
// the ones beside it, drawing their heightmaps only, for a camera above the middle.
constexpr int kGridTerrains = 4;
constexpr float kGridTerrainSize = 512.0f;

TerrainLODCamera GridCamera()
{
    TerrainLODCamera camera;
    camera.position = Vector3f(kGridTerrainSize * 2.0f - 40.0f, 120.0f, kGridTerrainSize * 2.0f + 30.0f);
    camera.fieldOfView = 60.0f;
    camera.pixelHeight = 1080.0f;
    return camera;
}

Heightmap& GridHeightmap(Heightmap& map)
{
    map.SetResolution(513);
    FillHills(map);
    map.SetScale(Vector3f(1, 100, 1));
    map.UpdatePatchData(0, 0, map.GetWidth(), map.GetHeight());
    return map;
}

void RegisterTerrainWorldClasses()
{
    RegisterMeshClass();
    RegisterTextureClass();
    RegisterTexture2DClass();
    RegisterRenderTextureClass();
    RegisterShaderClasses();
    RegisterMaterialClass();
    RegisterCameraClass();
    RegisterTerrainDataClass();
    RegisterTerrainLayerClass();
    RegisterTerrainClass();
}

// The terrain manager's cull of the 16 terrains for one camera: per terrain the masks,
// its camera renderers, the LOD selection, then the neighbours and their levels.
void BM_CullAllTerrains(benchmark::State& state)
{
    NullGfxDevice device;
    SetGfxDevice(&device);
    {
        BenchmarkObjectModel world(&RegisterTerrainWorldClasses);
        CreateTerrainManager();
        GameObject* cameraObject = CreateGameObjectWithComponentsActivation("Camera", true, 0, "Transform", "Camera", nullptr);
        const Camera* camera = cameraObject->QueryComponent<Camera>();
        TerrainData* data = NewObject<TerrainData>();
        data->ResetToDefaults();
        data->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        GridHeightmap(data->GetHeightmap());
        Terrain* grid[kGridTerrains][kGridTerrains] = {};
        for (int z = 0; z < kGridTerrains; ++z)
            for (int x = 0; x < kGridTerrains; ++x)
            {
                GameObject* gameObject = CreateGameObjectWithComponentsActivation("Terrain", false, 0, "Transform", "Terrain", nullptr);
                Terrain* terrain = gameObject->QueryComponent<Terrain>();
                terrain->SetTerrainData(data->GetInstanceID());
                terrain->m_RenderFlags = kTerrainDrawHeightmap;
                gameObject->QueryComponent<Transform>()->SetPosition(Vector3f(float(x) * kGridTerrainSize, 0.0f, float(z) * kGridTerrainSize));
                gameObject->Activate();
                grid[z][x] = terrain;
            }
        auto at = [&](int x, int z) { return x >= 0 && z >= 0 && x < kGridTerrains && z < kGridTerrains ? grid[z][x] : nullptr; };
        for (int z = 0; z < kGridTerrains; ++z)
            for (int x = 0; x < kGridTerrains; ++x)
                grid[z][x]->SetNeighbors(at(x - 1, z), at(x, z + 1), at(x + 1, z), at(x, z - 1));
        CullingParameters parameters;
        const TerrainLODCamera lod = GridCamera();
        parameters.lodParameters.cameraPosition = lod.position;
        parameters.lodParameters.fieldOfView = lod.fieldOfView;
        parameters.lodParameters.cameraPixelHeight = int(lod.pixelHeight);
        TerrainManager& manager = *GetTerrainManager();
        manager.ClearDirty();
        size_t culled = 0;
        for (auto _ : state)
        {
            TerrainCullRecords* records = manager.ConnectNeighbors(camera->GetInstanceID(), parameters);
            culled = records != nullptr ? records->entries.size() : 0;
            manager.ReleaseCullRecords(records);
        }
        state.counters["terrains"] = double(culled);
        for (int z = 0; z < kGridTerrains; ++z)
            for (int x = 0; x < kGridTerrains; ++x)
                DestroyObjectImmediate(grid[z][x]->GetGameObject());
        DestroyObjectImmediate(cameraObject);
        Object::DestroyPersistentAware(data);
        DestroyTerrainManager();
    }
    SetGfxDevice(nullptr);
}
BENCHMARK(BM_CullAllTerrains)->Unit(benchmark::kMicrosecond);

// The bare work beside it: the LOD selection of the same 16 heightmaps, their neighbours
// set and their levels evened out across the edges.
void BM_GridSelectLOD(benchmark::State& state)
{
    Heightmap map(nullptr);
    GridHeightmap(map);
    std::vector<std::unique_ptr<TerrainRenderer>> renderers;
    for (int z = 0; z < kGridTerrains; ++z)
        for (int x = 0; x < kGridTerrains; ++x)
            renderers.push_back(std::make_unique<TerrainRenderer>(map, Vector3f(float(x) * kGridTerrainSize, 0.0f, float(z) * kGridTerrainSize)));
    auto at = [&](int x, int z) { return x >= 0 && z >= 0 && x < kGridTerrains && z < kGridTerrains ? renderers[size_t(z * kGridTerrains + x)].get() : nullptr; };
    const TerrainLODCamera camera = GridCamera();
    for (auto _ : state)
    {
        for (auto& renderer : renderers)
            renderer->SelectLOD(camera, -1, 5.0f, 3.402823e38f);
        for (int z = 0; z < kGridTerrains; ++z)
            for (int x = 0; x < kGridTerrains; ++x)
                at(x, z)->SetNeighborRenderers(at(x - 1, z), at(x, z + 1), at(x + 1, z), at(x, z - 1));
        for (auto& renderer : renderers)
            renderer->EnforceNeighbourLevels();
        benchmark::DoNotOptimize(renderers[5]->GetPatches().data());
    }
}
BENCHMARK(BM_GridSelectLOD)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    // The wind pair runs in turns too: each row takes a few tenths of a second, and a switch
    // of the host between its fast and slow states between the two rows moved their ratio.
    RegisterAlternatingRounds({{"BM_WindAdvance", &BM_WindAdvance}, {"BM_TableCopy", &BM_TableCopy}}, 7,
                              [](benchmark::internal::Benchmark* run) { run->Unit(benchmark::kMicrosecond); });
    // The details pair runs in turns: a frame of a few microseconds is easily shaken by the
    // load of a shared machine, so each side stands for the median of its rounds.
    RegisterAlternatingRounds({{"BM_DetailsMovingCamera", &BM_DetailsMovingCamera}, {"BM_DetailPatchLoop", &BM_DetailPatchLoop}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PatchData", "BM_HeightsPass");
        reporter.PrintPair("BM_SelectLOD", "BM_PatchLoop");
        reporter.PrintPair("BM_WindAdvance", "BM_TableCopy");
        reporter.PrintPair("BM_DetailMeshAtCap", "BM_VertexCopy");
        reporter.PrintPair("BM_DetailMeshAtCap", "BM_StreamsCopy");
        reporter.PrintPair("BM_CullBillboardTree", "BM_TreeBoxLoop");
        reporter.PrintPair("BM_DetailsMovingCamera", "BM_DetailPatchLoop");
        reporter.PrintPair("BM_CullAllTerrains", "BM_GridSelectLOD");
    });
}
