// Tile carving: a tile of 8 x 8 unit quads (64 polygons) carved by 1 and by 10 box
// obstacles (CarveTile/1, CarveTile/10), beside a plain copy of the same tile bytes into a
// new block (CopyTile), the least any carving that writes a new tile must do, and beside
// the polygon clipper given the same polygons and boxes (ClipperCarveTile/1 and /10): each
// box's outline inflated by the agent radius with mitred corners, then every quad that a
// footprint's bounds reach minus those footprints, without the tile's vertex welding,
// convex pieces, neighbour links, detail surface or block. Before its timing the anchor
// checks that both leave the same walkable area.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "Modules/AI/Carving/CarveNavMeshTile.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
struct CarvingScene
{
    std::vector<uint32_t> tile;  // word storage keeps the block aligned
    size_t tileSize = 0;
    std::vector<CarveShape> obstacles;

    CarvingScene()
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(0, -1, 0), Vector3f(8, 1, 8));
        for (int z = 0; z < 8; ++z)
            for (int x = 0; x < 8; ++x)
                builder.AddQuad(float(x), float(z), float(x + 1), float(z + 1));
        const std::vector<unsigned char> bytes = builder.Build();
        tileSize = bytes.size();
        tile.resize((tileSize + 3) / 4);
        std::memcpy(tile.data(), bytes.data(), tileSize);
        // The first obstacle stands in the middle, the others spread over the tile.
        const float spots[10][2] = {{4.1f, 3.9f}, {1.3f, 1.2f}, {6.6f, 1.5f}, {1.7f, 6.4f}, {6.2f, 6.8f}, {3.0f, 5.6f},
                                    {5.4f, 2.7f}, {0.6f, 4.0f}, {7.5f, 4.4f}, {4.0f, 0.5f}};
        for (const auto& spot : spots)
        {
            CarveShape shape{};
            shape.shape = kCarveShapeBox;
            shape.center = Vector3f(spot[0], 0.5f, spot[1]);
            shape.extents = Vector3f(0.4f, 0.5f, 0.3f);
            shape.xAxis = Vector3f(1, 0, 0);
            shape.yAxis = Vector3f(0, 1, 0);
            shape.zAxis = Vector3f(0, 0, 1);
            shape.bounds = MinMaxAABB(shape.center - shape.extents, shape.center + shape.extents);
            obstacles.push_back(shape);
        }
    }
    const unsigned char* Tile() const { return reinterpret_cast<const unsigned char*>(tile.data()); }
};

const CarvingScene& Carving()
{
    static CarvingScene scene;
    return scene;
}

void CarveTile(benchmark::State& state, int count)
{
    const CarvingScene& scene = Carving();
    for (auto _ : state)
    {
        unsigned char* data = nullptr;
        int32_t size = 0;
        const int32_t status = CarveNavMeshTile(&data, &size, scene.Tile(), scene.tileSize, scene.obstacles.data(), count, Vector3f(0, 0, 0),
                                                Quaternionf(0, 0, 0, 1), 2.0f, 0.25f, 0.01f);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(data);
        FreeLabeled(data, kMemAI);
    }
}

void BM_CopyTile(benchmark::State& state)
{
    const CarvingScene& scene = Carving();
    for (auto _ : state)
    {
        unsigned char* data = static_cast<unsigned char*>(AllocateLabeled(scene.tileSize, kMemAI, 16, __FILE__, __LINE__));
        std::memcpy(data, scene.Tile(), scene.tileSize);
        benchmark::DoNotOptimize(data);
        benchmark::ClobberMemory();
        FreeLabeled(data, kMemAI);
    }
}
BENCHMARK(BM_CopyTile);

// A power of two, so that the tile's coordinates scale to integers exactly.
constexpr double kClipperScale = 65536.0;
constexpr float kAgentRadius = 0.25f;

ClipperLib::IntPoint ToClipper(float x, float z)
{
    return ClipperLib::IntPoint(ClipperLib::cInt(std::llround(double(x) * kClipperScale)), ClipperLib::cInt(std::llround(double(z) * kClipperScale)));
}

struct ClipperBounds
{
    ClipperLib::cInt minX, minY, maxX, maxY;
    bool Overlaps(const ClipperBounds& o) const { return minX <= o.maxX && maxX >= o.minX && minY <= o.maxY && maxY >= o.minY; }
};

ClipperBounds BoundsOf(const ClipperLib::Path& path)
{
    ClipperBounds b{path[0].X, path[0].Y, path[0].X, path[0].Y};
    for (const ClipperLib::IntPoint& p : path)
    {
        b.minX = std::min(b.minX, p.X);
        b.maxX = std::max(b.maxX, p.X);
        b.minY = std::min(b.minY, p.Y);
        b.maxY = std::max(b.maxY, p.Y);
    }
    return b;
}

// The tile's polygons as the clipper's paths (x, z) with their bounds, and each box's
// outline on the ground.
struct ClipperCarvingInput
{
    ClipperLib::Paths polygons;
    std::vector<ClipperBounds> polygonBounds;
    ClipperLib::Paths outlines;

    explicit ClipperCarvingInput(const CarvingScene& scene)
    {
        std::vector<unsigned char> bytes(scene.Tile(), scene.Tile() + scene.tileSize);
        const NavMeshTileSections tile = GetNavMeshTileSections(bytes.data());
        for (int p = 0; p < tile.header->polyCount; ++p)
        {
            ClipperLib::Path path;
            for (int v = 0; v < tile.polys[p].vertCount; ++v)
            {
                const Vector3f& vertex = tile.verts[tile.polys[p].verts[v]];
                path.push_back(ToClipper(vertex.x, vertex.z));
            }
            // The clipper's outer outlines turn the other way.
            ClipperLib::ReversePath(path);
            polygons.push_back(path);
            polygonBounds.push_back(BoundsOf(path));
        }
        for (const CarveShape& shape : scene.obstacles)
        {
            ClipperLib::Path outline;
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& corner : corners)
            {
                const Vector3f p = shape.center + shape.xAxis * (corner[0] * shape.extents.x) + shape.zAxis * (corner[1] * shape.extents.z);
                outline.push_back(ToClipper(p.x, p.z));
            }
            outlines.push_back(outline);
        }
    }
};

const ClipperCarvingInput& ClipperCarving()
{
    static ClipperCarvingInput input(Carving());
    return input;
}

// The clipper's carving of the first count boxes: the pieces left of every polygon.
void ClipperCarve(const ClipperCarvingInput& input, int count, ClipperLib::Paths& pieces)
{
    pieces.clear();
    ClipperLib::Paths footprints;
    std::vector<ClipperBounds> footprintBounds;
    ClipperLib::ClipperOffset offset;
    for (int s = 0; s < count; ++s)
    {
        offset.Clear();
        offset.AddPath(input.outlines[size_t(s)], ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
        ClipperLib::Paths inflated;
        offset.Execute(inflated, double(kAgentRadius) * kClipperScale);
        for (ClipperLib::Path& path : inflated)
        {
            footprintBounds.push_back(BoundsOf(path));
            footprints.push_back(std::move(path));
        }
    }
    ClipperLib::Paths cut;
    ClipperLib::Clipper clipper;
    for (size_t p = 0; p < input.polygons.size(); ++p)
    {
        clipper.Clear();
        bool any = false;
        for (size_t f = 0; f < footprints.size(); ++f)
            if (footprintBounds[f].Overlaps(input.polygonBounds[p]))
            {
                clipper.AddPath(footprints[f], ClipperLib::ptClip, true);
                any = true;
            }
        if (!any)
        {
            pieces.push_back(input.polygons[p]);
            continue;
        }
        clipper.AddPath(input.polygons[p], ClipperLib::ptSubject, true);
        clipper.Execute(ClipperLib::ctDifference, cut, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        pieces.insert(pieces.end(), cut.begin(), cut.end());
    }
}

double ClipperArea(const ClipperLib::Paths& pieces)
{
    double area = 0.0;
    for (const ClipperLib::Path& path : pieces)
        area += ClipperLib::Area(path);
    return area / (kClipperScale * kClipperScale);
}

// The walkable area (x, z) of the carved tile.
double CarvedArea(const CarvingScene& scene, int count)
{
    unsigned char* data = nullptr;
    int32_t size = 0;
    CarveNavMeshTile(&data, &size, scene.Tile(), scene.tileSize, scene.obstacles.data(), count, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 2.0f,
                     kAgentRadius, 0.01f);
    if (data == nullptr)
        return -1.0;
    const NavMeshTileSections tile = GetNavMeshTileSections(data);
    double area = 0.0;
    for (int p = 0; p < tile.header->polyCount; ++p)
    {
        const NavMeshPoly& poly = tile.polys[p];
        for (int v = 0; v < poly.vertCount; ++v)
        {
            const Vector3f& a = tile.verts[poly.verts[v]];
            const Vector3f& b = tile.verts[poly.verts[(v + 1) % poly.vertCount]];
            area += double(a.x) * double(b.z) - double(b.x) * double(a.z);
        }
    }
    FreeLabeled(data, kMemAI);
    return std::fabs(area) * 0.5;
}

void ClipperCarveTile(benchmark::State& state, int count)
{
    const ClipperCarvingInput& input = ClipperCarving();
    ClipperLib::Paths pieces;
    ClipperCarve(input, count, pieces);
    const double ours = CarvedArea(Carving(), count), theirs = ClipperArea(pieces);
    if (!(std::fabs(ours - theirs) < 1e-3))
    {
        state.SkipWithError("the clipper and the carving leave different areas");
        return;
    }
    for (auto _ : state)
    {
        ClipperCarve(input, count, pieces);
        benchmark::DoNotOptimize(pieces.data());
    }
}
}

void RegisterCarveTileRounds()
{
    RegisterAlternatingRounds({{"BM_CarveTile/1", [](benchmark::State& state) { CarveTile(state, 1); }},
                               {"BM_ClipperCarveTile/1", [](benchmark::State& state) { ClipperCarveTile(state, 1); }},
                               {"BM_CarveTile/10", [](benchmark::State& state) { CarveTile(state, 10); }},
                               {"BM_ClipperCarveTile/10", [](benchmark::State& state) { ClipperCarveTile(state, 10); }}});
}
