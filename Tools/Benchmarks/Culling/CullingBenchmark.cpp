// Culling throughput, each figure beside its reference from the same run:
//   CullNodeRangeByPlanes (node masks, layer distances, four-plane blocks) over 100k
//   nodes with 6 and 10 planes and layer modes 0, 1 and 2, vs a plain loop testing each
//   box against each plane
//   the light culling jobs over 1k point and spot lights with 0 and 2 workers, vs a plain
//   loop testing each light's sphere against each plane, and vs a plain loop doing the
//   jobs' work (the smallest plane violation against the radius, the fades, and the
//   screen rectangle of each visible light's volume), whose lists and rectangles are
//   checked equal to the jobs' once before the runs
//   the occlusion kit's camera query over 100k baked objects behind box occluders, vs
//   the plain plane loop over the same boxes
// The culled node lists of the engine and the plain loop are checked equal once before
// the runs (layer mode 0; the plain loop has no layer distances).
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Geometry/FrustumGeometry.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Tools/OcclusionDataWriter/OcclusionDataWriter.h"

namespace
{
// Checks the engine's culling results against plain loops and then times both sides. The scenes
// are built on first use from fixed seeds and shared by the checks and the benchmarks, so the
// compared lists and the timed work come from the same data. The main function runs the two checks
// first, and a difference ends the process with status 1 before anything is timed. Light
// benchmarks start and stop the job system themselves, while the checks call the light jobs
// directly on the main thread. The row names tie a pair together in the summary, so names and
// arguments have to stay in step on both sides.
constexpr int kNodeCount = 100000;
constexpr int kLightCount = 1000;

// Every node belongs to a renderer, in every scene, so that the engine's node tests pass
// and the plane tests run on each box as in the plain loop.
class BenchmarkRenderer : public SceneRenderer
{
public:
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}
};

// Nodes and boxes are parallel arrays: entry i of each describes the same object. The nodes point
// at the renderer inside this same object, so a copied or moved world would still refer to the old
// one; World() therefore hands out a reference.
struct CullingWorld
{
    BenchmarkRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    std::vector<Plane> planes;
    std::vector<int32_t> indices;

    CullingWorld() : nodes(kNodeCount), indices(kNodeCount)
    {
        // The fixed seed repeats the scene from run to run of one build. The distributions and the
        // order of the draws among constructor arguments are left to the library and compiler, so
        // another toolchain may produce other boxes and other kept counts.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-100, 100), size(0.1f, 3.0f), direction(-1, 1);
        std::uniform_int_distribution<int> layer(0, 31);
        for (int i = 0; i < kNodeCount; ++i)
        {
            nodes[size_t(i)].layer = uint32_t(layer(random));
            nodes[size_t(i)].renderer = &renderer;
            nodes[size_t(i)].sceneHandle = kNoOwnerSceneHandle;
            boxes.push_back(AABB(Vector3f(position(random), position(random), position(random)), Vector3f(size(random), size(random), size(random))));
        }
        // The planes all lie 60 units from the origin with the origin on their inner side, while
        // box centres reach 100 on each axis, so each plane can cut part of the scene. Runs with
        // six planes use the first six of these ten.
        for (int i = 0; i < 10; ++i)
            planes.push_back(Plane(Normalize(Vector3f(direction(random), direction(random), direction(random))), 60.0f));
    }

    // The plane count must not exceed the ten planes built above, since the vector is indexed
    // without a check.
    CullingParameters Parameters(int planeCount, int layerMode) const
    {
        CullingParameters parameters;
        for (int i = 0; i < planeCount; ++i)
            parameters.cullingPlanes[i] = planes[size_t(i)];
        parameters.cullingPlaneCount = planeCount;
        parameters.layerCullMode = layerMode;
        // Even layers get a distance of 80 and odd layers 0. Centres can be up to about 173 from
        // the culling position at the origin, so 80 falls well within the scene.
        for (int i = 0; i < kCullingLayerCount; ++i)
            parameters.layerCullDistances[i] = i % 2 == 0 ? 80.0f : 0.0f;
        parameters.cullingPosition = Vector3f(0, 0, 0);
        return parameters;
    }
};

const CullingWorld& World()
{
    // Built on the first call, which CheckNodeLists makes before the benchmarks, so the
    // construction is in no timing.
    static CullingWorld world;
    return world;
}

// Writes the indices of the kept boxes in ascending order and returns their number. The output
// needs room for kNodeCount entries, as every box may pass. A box is dropped at the first plane it
// lies wholly behind, and the remaining planes are not tested.
int32_t PlainPlaneLoop(const CullingWorld& world, int planeCount, int32_t* out)
{
    int32_t count = 0;
    for (int32_t i = 0; i < kNodeCount; ++i)
    {
        const AABB& box = world.boxes[size_t(i)];
        bool inside = true;
        for (int p = 0; p < planeCount && inside; ++p)
        {
            const Plane& plane = world.planes[size_t(p)];
            const float distance = Dot(plane.normal, box.m_Center) + plane.distance;
            // The reach of the box along the plane's normal, from its half sizes. With normal
            // (0.6, 0, -0.8) and extent (1, 2, 3) it is 0.6 + 0 + 2.4 = 3, so a centre at distance
            // -2 is kept and one at -4 is dropped.
            const float radius = std::fabs(plane.normal.x) * box.m_Extent.x + std::fabs(plane.normal.y) * box.m_Extent.y + std::fabs(plane.normal.z) * box.m_Extent.z;
            // A box that just touches the plane counts as inside; the list check depends on the
            // engine deciding such a case alike.
            inside = distance + radius >= 0.0f;
        }
        if (inside)
            out[count++] = i;
    }
    return count;
}

// The first argument is the plane count and the second the layer mode. Parameters and the index
// buffer are made before the loop, so that only the culling is timed.
void BM_CullNodeRange(benchmark::State& state)
{
    const CullingWorld& world = World();
    const CullingParameters parameters = world.Parameters(int(state.range(0)), int(state.range(1)));
    std::vector<int32_t> indices(kNodeCount);
    for (auto _ : state)
    {
        // A new list with count 0 for each iteration, so that the indices go to the start of the
        // buffer again instead of running past its end.
        IndexList list(indices.data(), 0);
        CullNodeRangeByPlanes(list, parameters, nullptr, world.nodes.data(), world.boxes.data(), 0, kNodeCount);
        benchmark::DoNotOptimize(list.count);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_CullNodeRange)->Name("Engine/CullNodes")->Args({6, 0})->Args({6, 1})->Args({6, 2})->Args({10, 0})->Args({10, 1})->Args({10, 2});

void BM_PlainPlanes(benchmark::State& state)
{
    const CullingWorld& world = World();
    const int planeCount = int(state.range(0));
    std::vector<int32_t> indices(kNodeCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPlaneLoop(world, planeCount, indices.data()));
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
// The second argument is not read by the plain loop. It is there to give each engine row a plain
// row with the same arguments.
BENCHMARK(BM_PlainPlanes)->Name("Plain/CullNodes")->Args({6, 0})->Args({6, 1})->Args({6, 2})->Args({10, 0})->Args({10, 1})->Args({10, 2});

// The shadow cull data points at the parameters member of this same object, so a world must stay
// where it was built. The lights are allocated singly and live as long as the process.
struct LightWorld
{
    std::vector<SharedLightData*> lights;
    CullingParameters parameters;
    ShadowCullData data;

    LightWorld()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> position(-60, 60), range(1, 8);
        for (int i = 0; i < kLightCount; ++i)
        {
            SharedLightData* light = new SharedLightData();
            // Every third light from the first on is a spot, which makes 334 spots and 666 points.
            light->type = i % 3 == 0 ? kLightSpot : kLightPoint;
            light->range = range(random);
            light->spotAngle = 40.0f;
            // The depth is forced to zero or below because the view looks along negative Z; no
            // light's centre lies behind the camera.
            light->lightToWorld.SetTranslate(Vector3f(position(random), position(random), -std::fabs(position(random))));
            // The ID is the light's index plus one. CheckLightLists subtracts one to find the
            // index again after gathering.
            light->instanceID = i + 1;
            lights.push_back(light);
        }
        // The near and far values here are repeated in the fields below and must agree with them.
        // No view transform is applied, so the camera sits at the origin.
        data.worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        data.viewDirection = Vector3f(0, 0, -1);
        data.cameraNear = 0.3f;
        data.farPlaneDistance = 100.0f;
        data.shadowDistance = 50.0f;
        data.cullingParameters = &parameters;
        // The planes are derived from the projection, so worldToClip has to be set before this
        // call.
        ComputeClipPlanes(data.worldToClip, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
    }
};

LightWorld& Lights()
{
    static LightWorld* s_World = new LightWorld();
    return *s_World;
}

// Times the preparation, scheduling and completion of the light jobs; the gathering is done once
// beforehand and is not timed. The argument is the worker count.
void BM_LightCulling(benchmark::State& state)
{
    LightWorld& world = Lights();
    // The count must be set before the job system starts, as the workers are to be created from
    // it.
    SetJobWorkerCountOverride(int(state.range(0)));
    InitJobSystem();
    dynamic_array<SharedLightData*> directional(kMemTempJobAlloc);
    GatheredLights gathered;
    GatherLights(world.lights.data(), world.lights.size(), world.data, directional, gathered);
    for (auto _ : state)
    {
        // Job data is made anew in each iteration, so its preparation is part of the measured
        // time, unlike the gathering.
        LightCullJobData job;
        PrepareLightCullJobData(job, world.parameters, world.data, gathered, int(GetJobQueueConcurrentWorkerCount()));
        JobFence fence;
        ScheduleLightCullingJob(fence, JobFence(), job);
        // The wait must come before visibleCount is read and before the job data goes out of
        // scope, because the scheduled work still uses it until then.
        fence.Sync();
        benchmark::DoNotOptimize(job.visibleCount);
    }
    gathered.Clear();
    ShutdownJobSystem();
    CleanupJobSystem();
    // Sets the override again, so that this run's worker count does not stay in force for later
    // code.
    SetJobWorkerCountOverride(-1);
    state.SetItemsProcessed(state.iterations() * kLightCount);
}

// Only counts and lists the lights: it makes no fades or rectangles, and a spot is tested as a
// full sphere of its range around its apex. It reads no argument, so its rows for 0 and 2 workers
// do the same work.
void BM_PlainLights(benchmark::State& state)
{
    LightWorld& world = Lights();
    std::vector<int32_t> visible(kLightCount);
    for (auto _ : state)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < kLightCount; ++i)
        {
            const Vector3f center = world.lights[size_t(i)]->lightToWorld.GetPosition();
            const float radius = world.lights[size_t(i)]->range;
            bool inside = true;
            for (int p = 0; p < world.parameters.cullingPlaneCount && inside; ++p)
                inside = world.parameters.cullingPlanes[p].GetDistanceToPoint(center) > -radius;
            if (inside)
                visible[size_t(count++)] = i;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kLightCount);
}
// The light culling and its plain loop run in seven alternating rounds, so that a slow
// spell of the host meets both sides instead of setting their ratio.
const bool s_LightRowsRegistered = (RegisterAlternatingRounds({{"Engine/Lights", &BM_LightCulling}, {"Plain/Lights", &BM_PlainLights}}, 7,
                                                               [](benchmark::internal::Benchmark* run) { run->Arg(0)->Arg(2)->UseRealTime(); }),
                                     true);

// The rectangle of a light volume's projection, as the engine defines it: the corners
// projected when the volume is wholly in front of the camera, else its faces clipped.
Rectf PlainScreenRect(const SharedLightData& light, const Matrix4x4f& m)
{
    Vector3f corners[8];
    int cornerCount = 0;
    if (light.type == kLightPoint)
    {
        const Vector3f c = light.lightToWorld.GetPosition();
        const float r = light.range;
        const float x[2] = {c.x - r, c.x + r}, y[2] = {c.y - r, c.y + r}, z[2] = {c.z - r, c.z + r};
        // Corners 0 to 3 go round the low x face and 4 to 7 round the high x face in the same
        // order. The face table further down indexes this order, so the two tables must change
        // together.
        static const int kOrder[8][3] = {{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}};
        for (int k = 0; k < 8; ++k)
            corners[cornerCount++] = Vector3f(x[kOrder[k][0]], y[kOrder[k][1]], z[kOrder[k][2]]);
    }
    else
    {
        Vector3f pyramid[5];
        CalculateSpotLightCorners(light.lightToWorld, light.range, light.cotanHalfSpotAngle, pyramid);
        // The apex comes first in the pyramid array but is stored last here, so that the base is
        // corners 0 to 3 and the apex is corner 4.
        for (int k = 0; k < 4; ++k)
            corners[cornerCount++] = pyramid[1 + k];
        corners[cornerCount++] = pyramid[0];
    }
    MinMaxAABB bounds;
    bool inFront = true;
    for (int k = 0; k < cornerCount && inFront; ++k)
    {
        const Vector3f& p = corners[k];
        // The matrix is stored by columns, so the elements of one row are four apart.
        const float X = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const float Y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const float Z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        const float W = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
        // The second test is the near plane in clip space. One corner failing either test ends the
        // loop, and the bounds gathered so far are not used as the result; the faces are clipped
        // instead.
        inFront = W >= 0.0f && Z + W >= 0.0f;
        const float inverseW = 1.0f / W;
        bounds.Encapsulate(Vector3f(X * inverseW, Y * inverseW, Z * inverseW));
    }
    if (inFront)
    {
        // A box wholly beyond one side of the clip cube is emptied. The clamp below only raises
        // minimums and lowers maximums, so it cannot make an empty box valid again.
        for (int axis = 0; axis < 3; ++axis)
            if (bounds.m_Min[axis] > 1.0f || bounds.m_Max[axis] < -1.0f)
            {
                bounds.MakeEmpty();
                break;
            }
        for (int axis = 0; axis < 3; ++axis)
        {
            bounds.m_Min[axis] = std::max(bounds.m_Min[axis], -1.0f);
            bounds.m_Max[axis] = std::min(bounds.m_Max[axis], 1.0f);
        }
    }
    else
    {
        // The faces: the cube's six quads, or the pyramid's base and four sides.
        Vector3f vertices[24];
        // The cube fills all 24 vertices with six quads; the pyramid needs 16, four for the base
        // and three for each of four sides.
        int counts[6], polygons = 0, next = 0;
        if (light.type == kLightPoint)
        {
            static const int kFaces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 4, 5, 1}, {3, 7, 6, 2}, {0, 3, 7, 4}, {1, 2, 6, 5}};
            for (const auto& face : kFaces)
            {
                for (int k = 0; k < 4; ++k)
                    vertices[next++] = corners[face[k]];
                counts[polygons++] = 4;
            }
        }
        else
        {
            for (int k = 0; k < 4; ++k)
                vertices[next++] = corners[k];
            counts[polygons++] = 4;
            for (int k = 0; k < 4; ++k)
            {
                vertices[next++] = corners[4];
                vertices[next++] = corners[k];
                // The remainder closes the ring: the last side, k = 3, joins the apex to corners 3
                // and 0.
                vertices[next++] = corners[(k + 1) % 4];
                counts[polygons++] = 3;
            }
        }
        CalculateProjectedBounds(vertices, counts, polygons, m, bounds);
    }
    if (!bounds.IsValid())
        return Rectf();
    // Maps clip coordinates from -1..1 to 0..1. A box from -0.5 to 0.5 in x gives a left edge of
    // 0.25 and a width of 0.5.
    return Rectf((bounds.m_Min.x + 1.0f) * 0.5f, (bounds.m_Min.y + 1.0f) * 0.5f, (bounds.m_Max.x - bounds.m_Min.x) * 0.5f, (bounds.m_Max.y - bounds.m_Min.y) * 0.5f);
}

// The visible and faded lists hold light indices, packed at the front up to their counts. Fades
// are parallel to the faded list by position, while rectangles are stored by light index. Only
// visible lights have their rectangle written, so other entries mean nothing.
struct PlainLightLists
{
    std::vector<int32_t> visible, faded;
    std::vector<float> fades;
    std::vector<Rectf> rects;
    int32_t visibleCount = 0, fadedCount = 0;

    PlainLightLists() : visible(kLightCount), faded(kLightCount), fades(kLightCount), rects(kLightCount) {}
};

void PlainLightsAndRects(const LightWorld& world, PlainLightLists& out)
{
    const CullingParameters& parameters = world.parameters;
    int32_t visible = 0, faded = 0;
    for (int32_t i = 0; i < kLightCount; ++i)
    {
        const SharedLightData& light = *world.lights[size_t(i)];
        const Vector3f center = light.lightToWorld.GetPosition();
        // A spot's sphere around the apex has to reach the rim of the cone's base, which is
        // farther away than the range. At a half angle of 60 degrees the inverse cosine is 2 and
        // the radius is twice the range.
        const float radius = light.type == kLightSpot ? light.range * light.invCosHalfSpotAngle : light.range;
        bool outside = false;
        float closest = -std::numeric_limits<float>::infinity();
        for (int p = 0; p < parameters.cullingPlaneCount; ++p)
        {
            const float d = parameters.cullingPlanes[p].GetDistanceToPoint(center);
            if (d < 0.0f)
            {
                outside = true;
                // Keeps the negative distance nearest to zero. Distances of 5, -3 and -7 give -3,
                // so a light of radius 4 is listed as visible, whereas BM_PlainLights tests each
                // plane and drops it.
                closest = d > closest ? d : closest;
            }
        }
        // With no plane violated the distance is 0, so any light with a positive radius is
        // visible.
        const float d = outside ? -closest : 0.0f;
        if (d < radius)
        {
            out.visible[size_t(visible++)] = i;
            out.rects[size_t(i)] = PlainScreenRect(light, world.data.worldToClip);
        }
        else if (d < 2.0f * radius)
        {
            // The index stays unchanged until the next line, so that the light and its fade land
            // in the same slot.
            out.faded[size_t(faded)] = i;
            // The fade falls from 1 at one radius to 0 at two. With radius 4 and distance 5 it is
            // 1 - 1/4 = 0.75.
            out.fades[size_t(faded++)] = 1.0f - (d - radius) / radius;
        }
    }
    out.visibleCount = visible;
    out.fadedCount = faded;
}

// The jobs' lists and rectangles against the plain loop's, once, outside any timing.
void CheckLightLists()
{
    LightWorld& world = Lights();
    dynamic_array<SharedLightData*> directional(kMemTempJobAlloc);
    GatheredLights gathered;
    GatherLights(world.lights.data(), world.lights.size(), world.data, directional, gathered);
    LightCullJobData job;
    // The ranges run one after another on this thread and the combine step follows them, because
    // it joins their results into the lists compared below.
    PrepareLightCullJobData(job, world.parameters, world.data, gathered, 0);
    for (int i = 0; i < job.rangeCount; ++i)
        LightCullingJob(job, i);
    LightCullingJobCombine(job);
    PlainLightLists plain;
    PlainLightsAndRects(world, plain);
    // Gathering must have kept every light, and the counts must match before the loops compare
    // entry by entry.
    bool same = int32_t(gathered.lights.size()) == kLightCount && job.visibleCount == plain.visibleCount && job.fadedCount == plain.fadedCount;
    for (int32_t k = 0; same && k < job.visibleCount; ++k)
    {
        // The job's lists hold positions among the gathered lights, not indices into the world, so
        // each is translated through the instance ID.
        const int32_t j = job.visible[size_t(k)];
        // The comparison is by bits, with no tolerance, and the order of the lists must match too.
        // Two consecutive entries of the job's array make up one rectangle.
        same = gathered.lights[size_t(j)]->instanceID - 1 == plain.visible[size_t(k)] &&
               std::memcmp(&job.rects[size_t(j) * 2], &plain.rects[size_t(plain.visible[size_t(k)])], sizeof(Rectf)) == 0;
    }
    for (int32_t k = 0; same && k < job.fadedCount; ++k)
        same = gathered.lights[size_t(job.faded[size_t(k)])]->instanceID - 1 == plain.faded[size_t(k)] &&
               std::memcmp(&job.fades[size_t(k)], &plain.fades[size_t(k)], sizeof(float)) == 0;
    std::printf("light lists: %d visible, %d faded; jobs and plain loop %s\n", job.visibleCount, job.fadedCount, same ? "agree" : "DIFFER");
    gathered.Clear();
    if (!same)
        std::exit(1);
}

void BM_PlainLightsAndRects(benchmark::State& state)
{
    LightWorld& world = Lights();
    PlainLightLists lists;
    for (auto _ : state)
    {
        PlainLightsAndRects(world, lists);
        benchmark::DoNotOptimize(lists.visibleCount);
        // Makes the compiler treat the written lists as read, so that the stores are not optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kLightCount);
}
// The loop ignores the argument; the rows exist to match those of Engine/Lights, and all are timed
// by the clock because work on worker threads does not show in the main thread's CPU time.
BENCHMARK(BM_PlainLightsAndRects)->Name("PlainRects/Lights")->Arg(0)->Arg(2)->UseRealTime();

// The engine's node list against the plain loop's (no layer distances), once.
void CheckNodeLists()
{
    const CullingWorld& world = World();
    std::vector<int32_t> engine(kNodeCount), plain(kNodeCount);
    bool same = true;
    int32_t kept = 0;
    for (int planeCount : {6, 10})
    {
        IndexList list(engine.data(), 0);
        CullNodeRangeByPlanes(list, world.Parameters(planeCount, 0), nullptr, world.nodes.data(), world.boxes.data(), 0, kNodeCount);
        const int32_t count = PlainPlaneLoop(world, planeCount, plain.data());
        // The counts are compared first, then the entries in order, so the same set in another
        // order also fails.
        same = same && list.count == count && std::equal(engine.begin(), engine.begin() + count, plain.begin());
        kept = count;
    }
    std::printf("node lists: %d of %d kept by ten planes; engine and plain loop %s\n", kept, kNodeCount, same ? "agree" : "DIFFER");
    if (!same)
        std::exit(1);
}

// Bakes the boxes of the culling world together with a grid of occluders. The baked bytes are kept
// in 32-bit words, which gives the data four-byte alignment.
struct OcclusionWorld
{
    std::vector<uint32_t> words;
    OcclusionKit::CameraView view = {};

    OcclusionWorld()
    {
        const CullingWorld& world = World();
        OcclusionDataDescription description;
        description.clusterCount = 64;
        for (int i = 0; i < kNodeCount; ++i)
        {
            const AABB& box = world.boxes[size_t(i)];
            // Objects are dealt out to the clusters in turn, so the divisor must stay equal to the
            // cluster count above.
            description.objects.push_back({i, i % 64, MakeOcclusionBox(box.m_Center.x, box.m_Center.y, box.m_Center.z, box.m_Extent.x, box.m_Extent.y, box.m_Extent.z)});
        }
        for (int i = 0; i < 16; ++i)
            description.occluders.push_back(MakeOcclusionBox(float(i % 4) * 30.0f - 45.0f, float(i / 4) * 30.0f - 45.0f, 20.0f, 8.0f, 8.0f, 1.0f));
        const std::vector<uint8_t> bytes = WriteOcclusionData(description);
        // Rounds up to whole words, so 10 bytes take 3 words and the copy below always fits.
        words.resize((bytes.size() + 3) / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        // The same six planes as in Plain/CullNodes/6/0, the row that the summary sets beside this
        // query.
        for (int p = 0; p < 6; ++p)
        {
            view.planes[p][0] = world.planes[size_t(p)].normal.x;
            view.planes[p][1] = world.planes[size_t(p)].normal.y;
            view.planes[p][2] = world.planes[size_t(p)].normal.z;
            view.planes[p][3] = world.planes[size_t(p)].distance;
        }
        view.planeCount = 6;
    }
};

void BM_OcclusionQuery(benchmark::State& state)
{
    static OcclusionWorld* s_World = new OcclusionWorld();
    std::vector<int32_t> objects(kNodeCount), clusters(64);
    std::vector<uint8_t> buffer(OcclusionKit::kOcclusionBufferSize), query(OcclusionKit::kQueryObjectSize);
    // Both the visibility and the query are set up again in every iteration, so their setup counts
    // in the measured time.
    for (auto _ : state)
    {
        OcclusionKit::IndexListHeader objectList, clusterList;
        OcclusionKit::Visibility visibility;
        OcclusionKit::InitVisibility(visibility, objectList, objects.data(), kNodeCount, clusterList, clusters.data(), 64, buffer.data());
        OcclusionKit::InitQuery(query.data(), s_World->words.data(), nullptr, s_World->view);
        OcclusionKit::QueryVisibility(query.data(), visibility, 0, 1);
        benchmark::DoNotOptimize(objectList.count);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_OcclusionQuery)->Name("Engine/OcclusionQuery");
} // namespace

int main(int argc, char** argv)
{
    // The checks also build the shared worlds, before any benchmark runs.
    CheckNodeLists();
    CheckLightLists();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
        reporter.PrintSides("Engine", "PlainRects");
        // The plain side is named with its arguments, six planes and layer mode 0, as the
        // benchmark library appends them to the row name.
        reporter.PrintPair("Engine/OcclusionQuery", "Plain/CullNodes/6/0");
    });
}
