// Lighting throughput, each figure beside its reference from the same run:
//   CullScene (renderer culling jobs, post-cull lists, light culling) over 100k dynamic
//   nodes and 1k spot and point lights with 2 job workers, vs the camera module's
//   scene-only cull of the same nodes without lights
//   the light probe walk over a column of 2,400 tetrahedra from each position's own cell
//   (the renderer's last cell) vs from cell 0
//   the light manager's update of 1k enabled lights none of which moved vs a bare walk
//   over the same lights' records
//   EncodeRGB9e5 over 100k colours vs glm::packF3x9_E1x5
//   a 32 x 32 x 32 light probe proxy volume sampled (walk, SH, occlusion, texels) vs the
//   bare tetrahedron walk over the same points
//   10k halos' strips filled by the halo manager vs a plain loop writing the same
//   21-vertex strips
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include <glm/gtc/packing.hpp>

#include "Platform/Base/RGB9e5.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Lighting/Light/LightListManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Camera/LightProbeInterpolation.h"
#include "Runtime/Graphics/Lighting/Halo/HaloManager.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbeTetrahedra.h"
#include "Runtime/Graphics/Lighting/ProxyVolume/ProxyVolumeSampling.h"
#include "Runtime/Graphics/RenderScene/LightProbeContext.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/Graphics/RenderScene/Culling/SceneCullingDriver.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Also sizes the colour list of the RGB9e5 pair, so changing it moves the load of both
// comparisons.
constexpr int kNodeCount = 100000;
constexpr int kLightCount = 1000;

// Both overrides do nothing, which lets one instance stand behind all the nodes.
class BenchmarkSceneRenderer : public SceneRenderer
{
public:
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}
};

// The shared input of both culls. CullResults gets raw pointers into nodes and boxes, and data
// points at parameters, so a SceneWorld must stay at one address and its vectors must not grow
// once Prepare has run.
struct SceneWorld
{
    BenchmarkSceneRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    ShadowCullData data;
    CullingParameters parameters;
    TestLightManager lights;

    // The seed is fixed, so both sides of the pair and later runs of the same build cull the same
    // scene. boxes[i] always belongs to nodes[i].
    SceneWorld() : nodes(kNodeCount)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-100, 100), size(0.1f, 3.0f), range(1, 8);
        for (int i = 0; i < kNodeCount; ++i)
        {
            nodes[size_t(i)].renderer = &renderer;
            nodes[size_t(i)].sceneHandle = 1;
            // Every centre has z between -100 and 0, the side the camera faces, while x and y
            // reach 100 either way. At depth 50 the 60 degree view is only about 28.9 high on each
            // side of its axis, so a box around y = 60 there is culled.
            boxes.push_back(AABB(Vector3f(position(random), position(random), -std::fabs(position(random))), Vector3f(size(random), size(random), size(random))));
        }
        for (int i = 0; i < kLightCount; ++i)
        {
            SharedLightData* light = new SharedLightData();
            // Indices 0, 3, ... 999 become spots: 334 spot lights and 666 point lights.
            light->type = i % 3 == 0 ? kLightSpot : kLightPoint;
            light->range = range(random);
            light->spotAngle = 40.0f;
            // The factor 0.6 keeps the lights within 60 units on each axis, a tighter block than
            // the nodes fill.
            light->lightToWorld.SetTranslate(Vector3f(position(random) * 0.6f, position(random) * 0.6f, -std::fabs(position(random) * 0.6f)));
            light->instanceID = i + 1;
            lights.lights.push_back(light);
        }
        // The matrix is the projection alone, so the camera sits at the world origin looking down
        // -z. The near, far and direction values below repeat that view and must be changed
        // together with it.
        data.worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        data.viewDirection = Vector3f(0, 0, -1);
        data.cameraNear = 0.3f;
        data.farPlaneDistance = 100.0f;
        data.shadowDistance = 50.0f;
        // Needs worldToClip set above; the six planes it writes are the count given on the next
        // line.
        ComputeClipPlanes(data.worldToClip, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
        // Points at this object's own member: a copied SceneWorld would still refer to the
        // parameters of the one it was copied from.
        data.cullingParameters = &parameters;
    }

    // Fills a new CullResults for one cull. It runs inside the timed loop on both sides, so its
    // cost is in both figures, and the lit side also pays for the ShadowCullData.
    void Prepare(CullResults& results, bool withLights)
    {
        results.parameters = parameters;
        // The node list has to be in place before AllocateCameraIndexLists, which is given nothing
        // but the results to work from.
        results.parameters.renderers[kDynamicRendererList] = {boxes.data(), nodes.data(), kNodeCount};
        AllocateCameraIndexLists(results);
        if (withLights)
        {
            // Each cull gets its own copy, so the world's data stays as built from one iteration
            // to the next. The copy's cullingParameters still points into the world.
            results.shadowCullData = NuvroNew<ShadowCullData>(kMemTempJobAlloc);
            *results.shadowCullData = data;
        }
    }
};

// Built on the first call and never deleted, so pointers into it stay good until the process ends.
// RunCulls calls it before its loop, which keeps the building out of the timings.
SceneWorld& Scene()
{
    static SceneWorld* s_World = new SceneWorld();
    return *s_World;
}

// Sets up and takes down the job system and light manager on each call, because the two sides run
// in alternating rounds and neither may inherit the other's state.
template<typename Cull>
void RunCulls(benchmark::State& state, bool withLights, Cull cull)
{
    SceneWorld& world = Scene();
    // The override surrounds the whole life of the job system: set before InitJobSystem, and
    // replaced by -1 only after CleanupJobSystem.
    SetJobWorkerCountOverride(2);
    InitJobSystem();
    SetLightManager(withLights ? &world.lights : nullptr);
    for (auto _ : state)
    {
        CullResults results;
        world.Prepare(results, withLights);
        cull(results);
        // The culls may leave jobs running that write into results. They must finish before the
        // visible count is read and before results goes out of scope at the end of the iteration.
        results.SyncAllJobs();
        benchmark::DoNotOptimize(results.visible[kDynamicRendererList].list.count);
    }
    SetLightManager(nullptr);
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
    // Items are nodes on both sides; the lights are not counted, so their cost shows as a lower
    // rate for CullScene.
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void BM_CullScene(benchmark::State& state)
{
    RunCulls(state, true, [](CullResults& results) { CullScene(results); });
}

void BM_SceneOnlyCull(benchmark::State& state)
{
    // The driver is called directly and handles the nodes only; the wait for its jobs is the
    // SyncAllJobs in RunCulls.
    RunCulls(state, false, [](CullResults& results) { GetSceneOnlyCullingDriver().ScheduleCulling(results); });
}

// A grid of unit cubes, each cut into the six tetrahedra around its main diagonal;
// neighbours are found by shared faces (faces on the outside point at their own cell, as
// the walks never leave the grid here). 1,000 random positions inside it, with the cell
// each lies in.
struct ProbeGrid
{
    std::vector<Vector3f> positions;
    ProbeSetTetrahedralization data;
    std::vector<Vector3f> samples;
    // cells[i] is the tetrahedron that holds samples[i].
    std::vector<int32_t> cells;

    // The order matters: AddCell reads positions to build each matrix, and the sample walks at the
    // end need every neighbour link in place.
    ProbeGrid(int cubesX, int cubesY, int cubesZ)
    {
        for (int x = 0; x <= cubesX; ++x)
            for (int y = 0; y <= cubesY; ++y)
                for (int z = 0; z <= cubesZ; ++z)
                    positions.push_back(Vector3f(float(x), float(y), float(z)));
        // Must follow the loop order above, with z running fastest. In the 400 x 1 x 1 column,
        // corner (1, 0, 1) is (1 * 2 + 0) * 2 + 1 = 5.
        auto index = [&](int x, int y, int z) { return (x * (cubesY + 1) + y) * (cubesZ + 1) + z; };
        // Each row is an order in which to step along the axes from a cube's low corner to its
        // high one. {1, 0, 2} visits (0,0,0), (0,1,0), (1,1,0), (1,1,1). All cubes are cut the
        // same way, so the triangles on a side shared by two cubes coincide and can be matched.
        const int paths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        // Maps a face, as its three sorted probe indices, to the first cell that had it and the
        // corner slot opposite it in that cell. Needed only while the links are made.
        std::map<std::array<int32_t, 3>, std::pair<int32_t, int>> faces;
        for (int cubeX = 0; cubeX < cubesX; ++cubeX)
            for (int cubeY = 0; cubeY < cubesY; ++cubeY)
                for (int cubeZ = 0; cubeZ < cubesZ; ++cubeZ)
                    for (const auto& path : paths)
                    {
                        int corner[3] = {cubeX, cubeY, cubeZ};
                        int32_t probes[4];
                        probes[0] = index(corner[0], corner[1], corner[2]);
                        for (int step = 0; step < 3; ++step)
                        {
                            ++corner[path[step]];
                            probes[step + 1] = index(corner[0], corner[1], corner[2]);
                        }
                        AddCell(probes, faces);
                    }
        std::mt19937 random(3);
        // The margin of 0.01 keeps samples off the outer faces, where a cell's neighbour is the
        // cell itself.
        std::uniform_real_distribution<float> alongX(0.01f, float(cubesX) - 0.01f), alongY(0.01f, float(cubesY) - 0.01f),
            alongZ(0.01f, float(cubesZ) - 0.01f);
        for (int i = 0; i < 1000; ++i)
        {
            const Vector3f position(alongX(random), alongY(random), alongZ(random));
            samples.push_back(position);
            int32_t cell = 0;
            float weights[4];
            // cell is the start of the walk going in and the cell found coming out. Storing the
            // walk's own answer means a warm walk starts exactly where the cold one ends.
            FindProbeSetTetrahedron(data, positions.data(), int32_t(positions.size()), position, cell, weights);
            cells.push_back(cell);
        }
    }

    // Appends one tetrahedron and links it to those already added. neighbors[k] is the cell across
    // the face opposite corner k, and both sides of a link are written when the second cell of the
    // face arrives.
    void AddCell(const int32_t probes[4], std::map<std::array<int32_t, 3>, std::pair<int32_t, int>>& faces)
    {
        ProbeSetTetrahedron cell;
        std::copy(probes, probes + 4, cell.indices);
        const int32_t self = int32_t(data.tetrahedra.size());
        // A face that never finds a partner keeps this value, so the outside of the grid needs no
        // later pass.
        for (int k = 0; k < 4; ++k)
            cell.neighbors[k] = self;
        SetMatrix(cell);
        // The cell goes into the list before linking, because the links are written through
        // data.tetrahedra and not through the local copy.
        data.tetrahedra.push_back(cell);
        for (int k = 0; k < 4; ++k)
        {
            std::array<int32_t, 3> face;
            int n = 0;
            for (int j = 0; j < 4; ++j)
                if (j != k)
                    face[size_t(n++)] = probes[j];
            // Two cells can list the same corners in different orders; sorting gives them one key.
            // In the column's first cube, cells 0 (probes 0, 4, 6, 7) and 1 (0, 4, 5, 7) share
            // face {0, 4, 7}, opposite slot 2 in both, so neighbors[2] of each names the other.
            std::sort(face.begin(), face.end());
            const auto found = faces.find(face);
            if (found == faces.end())
                faces[face] = {self, k};
            else
            {
                data.tetrahedra[size_t(self)].neighbors[k] = found->second.first;
                data.tetrahedra[size_t(found->second.first)].neighbors[found->second.second] = self;
            }
        }
    }

    // The inverse of the edges (c0 - c3, c1 - c3, c2 - c3), so that (p - c3) maps to the
    // weights of corners 0, 1 and 2.
    void SetMatrix(ProbeSetTetrahedron& cell) const
    {
        // Each row is a cross product of two edges divided by the determinant, so it gives 1 with
        // its own edge and 0 with the other two. Corner 3 gets what is left of 1.
        const Vector3f c3 = positions[size_t(cell.indices[3])];
        const Vector3f e[3] = {positions[size_t(cell.indices[0])] - c3, positions[size_t(cell.indices[1])] - c3, positions[size_t(cell.indices[2])] - c3};
        const Vector3f r0 = Cross(e[1], e[2]), r1 = Cross(e[2], e[0]), r2 = Cross(e[0], e[1]);
        // The sign depends on the corner order, which differs between the six paths; dividing by
        // the signed value makes the weights right for both. For corners (0,0,0), (1,0,0),
        // (1,1,0), (1,1,1) it is -1 and row 0 is (-1, 0, 0), so the cube's centre gets weight 0.5
        // for corner 0.
        const float determinant = Dot(e[0], r0);
        const Vector3f rows[3] = {r0 / determinant, r1 / determinant, r2 / determinant};
        for (int r = 0; r < 3; ++r)
        {
            cell.At(r, 0) = rows[r].x;
            cell.At(r, 1) = rows[r].y;
            cell.At(r, 2) = rows[r].z;
        }
    }
};

// A column of 400 cubes along x: 2,400 tetrahedra.
ProbeGrid& Column()
{
    static ProbeGrid* s_Column = new ProbeGrid(400, 1, 1);
    return *s_Column;
}

// Walks to all samples once per iteration. A cold walk crosses about 200 cubes on average, since
// the samples are spread evenly over a column of 400.
void RunProbeWalks(benchmark::State& state, bool warm)
{
    ProbeGrid& column = Column();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < column.samples.size(); ++i)
        {
            // A local copy, because the walk overwrites it; column.cells must keep the starting
            // cells for the next iteration.
            int32_t cell = warm ? column.cells[i] : 0;
            float weights[4];
            FindProbeSetTetrahedron(column.data, column.positions.data(), int32_t(column.positions.size()), column.samples[i], cell, weights);
            sum += weights[0] + float(cell);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(column.samples.size()));
}

void BM_WarmProbeWalk(benchmark::State& state) { RunProbeWalks(state, true); }
void BM_ColdProbeWalk(benchmark::State& state) { RunProbeWalks(state, false); }

// A 32 x 32 x 32 proxy volume over an 8 x 8 x 8 grid of probe cubes (3,072 tetrahedra),
// sampled without job workers: each point's walk, its interpolated SH and occlusion and
// its four texels, beside the bare walk over the same points in the same order, each
// starting from the previous point's cell as the sampling jobs of 64 points do.
class GridProbeSearch : public LightProbeContext
{
public:
    explicit GridProbeSearch(const ProbeGrid& grid) : m_Grid(grid) {}
    bool HasProbes() const override { return true; }
    bool HasTetrahedra() const override { return true; }
    // Answers from the grid's own walk, so the proxy volume sampling and the bare walk do the same
    // search. The sample is reset first, as a later reset would wipe the weights just written.
    void FindSample(const Vector3f& position, int32_t startTetrahedron, LightProbeSample& sample) const override
    {
        sample = LightProbeSample();
        int32_t cell = startTetrahedron;
        FindProbeSetTetrahedron(m_Grid.data, m_Grid.positions.data(), int32_t(m_Grid.positions.size()), position, cell, sample.weights);
        sample.tetrahedronIndex = cell;
        sample.valid = 1;
    }

private:
    // Held by reference: the grid must outlive this object.
    const ProbeGrid& m_Grid;
};

constexpr uint32_t kVolumeResolution = 32;
constexpr uint32_t kVolumePoints = kVolumeResolution * kVolumeResolution * kVolumeResolution;

struct ProbeVolumeScene
{
    // Declared before search, which binds to it during construction. For the same reason the
    // struct must not be copied: the copy's search would go on using the first one's grid.
    ProbeGrid grid{8, 8, 8};
    GridProbeSearch search{grid};
    LightProbeData data;
    ProxyVolumeGrid volume;
    // 16 floats per point, four texels of four: 32,768 points need 524,288 floats.
    std::vector<float> pixels;

    ProbeVolumeScene() : pixels(size_t(kVolumePoints) * 16)
    {
        // Same order as the grid, because the index FindSample returns comes from the grid's list
        // and is used with this one. Only the corner indices are copied; the matrices and
        // neighbours are read through search.
        for (const ProbeSetTetrahedron& cell : grid.data.tetrahedra)
        {
            LightProbeTetrahedron& corners = data.tetrahedra.emplace_back();
            std::copy(cell.indices, cell.indices + 4, corners.indices);
        }
        for (const Vector3f& position : grid.positions)
        {
            // One entry per probe in the order of positions, so the corner indices serve both
            // lists.
            SphericalHarmonicsL2& sh = data.baked.emplace_back();
            sh.SetZero();
            for (int channel = 0; channel < 3; ++channel)
            {
                // The constant term differs by channel (1, 2, 3) and the next three grow with
                // position up to 0.8, so the interpolated result varies from point to point. The
                // rest stay zero.
                sh.GetCoefficient(channel, 0) = 1.0f + float(channel);
                sh.GetCoefficient(channel, 1) = position.y * 0.1f;
                sh.GetCoefficient(channel, 2) = position.z * 0.1f;
                sh.GetCoefficient(channel, 3) = position.x * 0.1f;
            }
        }
        // Centre 4 and extent 4 on each axis: the box covers 0 to 8, exactly the probe grid.
        volume.samplingBox = AABB(Vector3f(4, 4, 4), Vector3f(4, 4, 4));
        for (uint32_t& axis : volume.resolution)
            axis = kVolumeResolution;
    }
};

ProbeVolumeScene& Volume()
{
    static ProbeVolumeScene* s_Volume = new ProbeVolumeScene();
    return *s_Volume;
}

void BM_SampleProxyVolume(benchmark::State& state)
{
    ProbeVolumeScene& scene = Volume();
    for (auto _ : state)
    {
        SampleProxyVolumeGrid({&scene.search, &scene.data}, scene.volume, 0, scene.pixels.data(), nullptr);
        benchmark::DoNotOptimize(scene.pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * kVolumePoints);
}

void BM_BareVolumeWalk(benchmark::State& state)
{
    ProbeVolumeScene& scene = Volume();
    for (auto _ : state)
    {
        float sum = 0.0f;
        int32_t cell = 0;
        uint32_t point = 0;
        for (uint32_t z = 0; z < kVolumeResolution; ++z)
            for (uint32_t y = 0; y < kVolumeResolution; ++y)
                for (uint32_t x = 0; x < kVolumeResolution; ++x, ++point)
                {
                    // 64 points are two rows of 32, so point 64 (x = 0, y = 2, z = 0) starts again
                    // from cell 0. Carrying the cell on would spare this side walks that the
                    // sampling has to make.
                    if (point % kProxyVolumePointsPerJob == 0)
                        cell = 0;
                    float weights[4];
                    FindProbeSetTetrahedron(scene.grid.data, scene.grid.positions.data(), int32_t(scene.grid.positions.size()),
                                            GetProxyVolumeGridPoint(scene.volume, x, y, z), cell, weights);
                    sum += weights[0];
                }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kVolumePoints);
}

// 10k halos in view space, 1 to 60 units in front of the camera with sizes of 0.5 to 3 (so
// some fade), in batches of 64 as the halo jobs get them: the halo manager's strips
// beside a plain loop writing the same 21 vertices per halo.
constexpr uint32_t kHaloCount = 10000;

struct HaloScene
{
    std::vector<HaloBatch> batches;
    std::vector<HaloVertex> vertices;

    HaloScene() : vertices(size_t(kHaloCount) * kHaloVerticesPerHalo)
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(-20, 20), depth(1, 60), size(0.5f, 3.0f);
        std::uniform_int_distribution<int> channel(0, 255);
        for (uint32_t i = 0; i < kHaloCount; ++i)
        {
            // 10,000 halos make 157 batches, the last holding 16.
            if (i % kHalosPerBatch == 0)
                batches.emplace_back();
            // Fetched anew for each halo, since adding a batch can move the earlier ones in
            // memory.
            HaloBatch& batch = batches.back();
            HaloEntry& halo = batch.halos[batch.count++];
            halo.viewPosition = Vector3f(across(random), across(random), -depth(random));
            halo.size = size(random);
            halo.color = ColorRGBA32(uint8_t(channel(random)), uint8_t(channel(random)), uint8_t(channel(random)), 255);
        }
    }
};

HaloScene& Halos()
{
    static HaloScene* s_Halos = new HaloScene();
    return *s_Halos;
}

// Strips are packed without gaps: a full batch advances out by 64 * 21 = 1,344 vertices and the
// short last one by 16 * 21.
void FillEngineHaloStrips(HaloScene& scene)
{
    HaloVertex* out = scene.vertices.data();
    for (const HaloBatch& batch : scene.batches)
    {
        FillHaloVertices(batch, out);
        out += batch.count * kHaloVerticesPerHalo;
    }
}

// The same strip per halo: the centre twice, then centre and rim point around the square
// (the first rim point again at the end), then the centre twice more.
void FillPlainHaloStrips(HaloScene& scene)
{
    // Offsets x and y in halo sizes, then u and v, where u = (x + 1) / 2 and v = (y + 1) / 2.
    static constexpr float kRim[9][4] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0}, {1, 0, 1, 0.5f},
                                         {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},   {-1, 0, 0, 0.5f}};
    HaloVertex* out = scene.vertices.data();
    for (const HaloBatch& batch : scene.batches)
        for (uint32_t h = 0; h < batch.count; ++h)
        {
            const HaloEntry& halo = batch.halos[h];
            const float s = halo.size;
            const Vector3f v = halo.viewPosition;
            ColorRGBA32 color = halo.color;
            // Nearer than twice its size, a halo is dimmed. At 1.5 sizes the factor is floor(382.5
            // - 255 + 0.5) + 1 = 129, which turns 255 into 128. At exactly 2 sizes the formula
            // would give 256, which leaves colours unchanged, so there is no jump at the limit.
            if (v.z > -2.0f * s)
            {
                const int factor = int(std::floor(v.z * -255.0f / s - 255.0f + 0.5f)) + 1;
                color = ColorRGBA32(uint8_t((color.r * factor) >> 8), uint8_t((color.g * factor) >> 8), uint8_t((color.b * factor) >> 8),
                                    uint8_t((color.a * factor) >> 8));
            }
            // The centre is drawn towards the camera by a third of the size while the rim stays at
            // the halo's depth.
            const HaloVertex centre{{v.x, v.y, v.z + 0.333f * s}, color, {0.5f, 0.5f}};
            *out++ = centre;
            // 1 + 9 * 2 + 2 = 21 vertices per halo. This must stay equal to kHaloVerticesPerHalo,
            // which sizes the buffer.
            for (const auto& rim : kRim)
            {
                *out++ = centre;
                *out++ = HaloVertex{{v.x + rim[0] * s, v.y + rim[1] * s, v.z}, color, {rim[2], rim[3]}};
            }
            *out++ = centre;
            *out++ = centre;
        }
}

// Both sides must write the same bytes for their times to compare.
bool HaloStripsAgree()
{
    HaloScene& scene = Halos();
    FillEngineHaloStrips(scene);
    // A copy, because both fills write to the same buffer and the second overwrites the first.
    const std::vector<HaloVertex> engine = scene.vertices;
    FillPlainHaloStrips(scene);
    return std::memcmp(engine.data(), scene.vertices.data(), engine.size() * sizeof(HaloVertex)) == 0;
}

void BM_FillHalos(benchmark::State& state)
{
    HaloScene& scene = Halos();
    for (auto _ : state)
    {
        FillEngineHaloStrips(scene);
        benchmark::DoNotOptimize(scene.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * kHaloCount);
}

void BM_PlainHaloStrips(benchmark::State& state)
{
    HaloScene& scene = Halos();
    for (auto _ : state)
    {
        FillPlainHaloStrips(scene);
        benchmark::DoNotOptimize(scene.vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * kHaloCount);
}

// 1k lights on active game objects of their own, listed by the light manager.
struct LightScene
{
    // Constructed before the constructor's body runs, as the game objects and lights made there
    // rely on it.
    BenchmarkObjectModel objects{&RegisterLightClass};
    std::vector<GameObject*> gameObjects;

    LightScene()
    {
        for (int i = 0; i < kLightCount; ++i)
        {
            GameObject* gameObject = MakeGameObjectWithTransform(Vector3f(float(i), 0, 0));
            Light* light = NewObject<Light>();
            light->ResetToDefaults();
            gameObject->AppendComponent(light);
            gameObject->Activate();
            gameObjects.push_back(gameObject);
        }
        // Takes in the changes left by creating the lights, so that the timed updates find none
        // that moved.
        GetLightListManager()->UpdateChangedLightTransforms();
    }
};

LightScene& Lighted()
{
    static LightScene* s_Scene = new LightScene();
    return *s_Scene;
}

void BM_UnchangedLightUpdate(benchmark::State& state)
{
    // Called for its effect alone: the lights must exist before the manager is measured.
    Lighted();
    LightListManager& manager = *GetLightListManager();
    for (auto _ : state)
    {
        manager.UpdateChangedLightTransforms();
        size_t count = 0;
        benchmark::DoNotOptimize(manager.GetLights(count));
    }
    state.SetItemsProcessed(state.iterations() * kLightCount);
}

void BM_BareLightWalk(benchmark::State& state)
{
    Lighted();
    size_t count = 0;
    // Fetched once, outside the timing; it holds because no light is added or removed during the
    // loop.
    SharedLightData* const* lights = GetLightListManager()->GetLights(count);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i)
            sum += lights[i]->range;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLightCount);
}

std::vector<std::array<float, 3>>& Colors()
{
    static std::vector<std::array<float, 3>>* s_Colors = [] {
        auto* colors = new std::vector<std::array<float, 3>>();
        std::mt19937 random(5);
        // Positive values up to 16 lie well inside the format's range, so neither encoder is timed
        // on clamped input.
        std::uniform_real_distribution<float> value(0.0f, 16.0f);
        for (int i = 0; i < kNodeCount; ++i)
            colors->push_back({value(random), value(random), value(random)});
        return colors;
    }();
    return *s_Colors;
}

void BM_EncodeRGB9e5(benchmark::State& state)
{
    const std::vector<std::array<float, 3>>& colors = Colors();
    for (auto _ : state)
    {
        uint32_t bits = 0;
        // Folding every result into one word keeps the compiler from dropping any of the encodes.
        for (const std::array<float, 3>& color : colors)
            bits ^= EncodeRGB9e5(color[0], color[1], color[2]);
        benchmark::DoNotOptimize(bits);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void BM_GlmRGB9e5(benchmark::State& state)
{
    const std::vector<std::array<float, 3>>& colors = Colors();
    for (auto _ : state)
    {
        uint32_t bits = 0;
        for (const std::array<float, 3>& color : colors)
            bits ^= glm::packF3x9_E1x5(glm::vec3(color[0], color[1], color[2]));
        benchmark::DoNotOptimize(bits);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
} // namespace

int main(int argc, char** argv)
{
    // Runs before anything is registered, so a mismatch ends the program with 1 and no figures. It
    // also builds the halo scene ahead of the timed runs.
    if (!HaloStripsAgree())
    {
        std::fprintf(stderr, "The plain halo strips differ from the halo manager's\n");
        return 1;
    }
    RegisterAlternatingRounds({{"Engine/CullScene", &BM_CullScene}, {"SceneOnly/CullScene", &BM_SceneOnlyCull}}, 3);
    RegisterAlternatingRounds({{"Warm/ProbeWalk", &BM_WarmProbeWalk}, {"Cold/ProbeWalk", &BM_ColdProbeWalk}});
    RegisterAlternatingRounds({{"Engine/LightUpdate", &BM_UnchangedLightUpdate}, {"Bare/LightUpdate", &BM_BareLightWalk}});
    RegisterAlternatingRounds({{"Engine/RGB9e5", &BM_EncodeRGB9e5}, {"Glm/RGB9e5", &BM_GlmRGB9e5}});
    RegisterAlternatingRounds({{"Engine/ProxyVolume32", &BM_SampleProxyVolume}, {"BareWalk/ProxyVolume32", &BM_BareVolumeWalk}});
    RegisterAlternatingRounds({{"Engine/Halos10k", &BM_FillHalos}, {"Plain/Halos10k", &BM_PlainHaloStrips}});
    // The pair names must match the registered ones letter for letter, as they are the only tie
    // between a result and its reference.
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/CullScene", "SceneOnly/CullScene");
        reporter.PrintPair("Warm/ProbeWalk", "Cold/ProbeWalk");
        reporter.PrintPair("Engine/LightUpdate", "Bare/LightUpdate");
        reporter.PrintPair("Engine/RGB9e5", "Glm/RGB9e5");
        reporter.PrintPair("Engine/ProxyVolume32", "BareWalk/ProxyVolume32");
        reporter.PrintPair("Engine/Halos10k", "Plain/Halos10k");
    });
}
