// Geometry throughput, each figure beside its reference from the same run:
//   IntersectAABBPlaneBlocks (four planes per step) vs TestPlanesAABBCount (one plane per
//   step), over 100k boxes with 6 and 10 planes
//   OutlineGenerator::Generate on a 1024 x 1024 sprite vs BuildOutlineGrid alone (the
//   pass every generation starts with)
//   LayoutTextureAtlas of 200 textures vs sorting their sizes three ways (the floor of
//   the three packing attempts)
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Graphics/OutlineGenerator.h"
#include "Runtime/Graphics/TextureAtlas.h"

namespace
{
constexpr int kBoxCount = 100000;

struct CullingScene
{
    std::vector<AABB> boxes;
    std::vector<Plane> planes;

    CullingScene()
    {
        std::mt19937 random(42);
        std::uniform_real_distribution<float> position(-50, 50), size(0.1f, 3.0f), direction(-1, 1);
        for (int i = 0; i < kBoxCount; ++i)
            boxes.push_back(AABB(Vector3f(position(random), position(random), position(random)), Vector3f(size(random), size(random), size(random))));
        for (int i = 0; i < 10; ++i)
        {
            Vector3f n = Normalize(Vector3f(direction(random), direction(random), direction(random)));
            planes.push_back(Plane(n, 30.0f));
        }
    }
};

const CullingScene& Scene()
{
    static CullingScene scene;
    return scene;
}

void BM_PlaneBlocks(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    const int planeCount = int(state.range(0));
    PlaneBlock blocks[3];
    const int prepared = PrepareOptimizedPlanes(scene.planes.data(), planeCount, blocks);
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : scene.boxes)
            visible += IntersectAABBPlaneBlocks(box, blocks, prepared);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(BM_PlaneBlocks)->Arg(6)->Arg(10);

void BM_PlaneScalar(benchmark::State& state)
{
    const CullingScene& scene = Scene();
    const int planeCount = int(state.range(0));
    for (auto _ : state)
    {
        int visible = 0;
        for (const AABB& box : scene.boxes)
            visible += TestPlanesAABBCount(box, scene.planes.data(), planeCount);
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
}
BENCHMARK(BM_PlaneScalar)->Arg(6)->Arg(10);

// A sprite with a few opaque blobs and holes.
const std::vector<uint8_t>& SpritePixels()
{
    static std::vector<uint8_t> pixels = [] {
        constexpr int kSize = 1024;
        std::vector<uint8_t> out(size_t(kSize) * kSize * 4, 0);
        for (int y = 0; y < kSize; ++y)
        {
            for (int x = 0; x < kSize; ++x)
            {
                float dx = float(x - 512), dy = float(y - 512);
                float r = std::sqrt(dx * dx + dy * dy);
                bool opaque = (r < 450.0f && r > 80.0f && std::fmod(std::atan2(dy, dx) * 3.0f + 10.0f, 2.0f) > 0.3f) ||
                              (std::abs(x - 120) < 60 && std::abs(y - 900) < 90);
                out[(size_t(y) * kSize + x) * 4 + 3] = opaque ? 255 : 0;
            }
        }
        return out;
    }();
    return pixels;
}

void BM_OutlineGenerate(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = SpritePixels();
    for (auto _ : state)
    {
        OutlineGenerator generator;
        generator.Generate(pixels.data(), 1024, 1024, 200, 1, 0.25f);
        benchmark::DoNotOptimize(generator.GetOutlines().size());
    }
}
BENCHMARK(BM_OutlineGenerate)->Unit(benchmark::kMillisecond);

void BM_OutlineGridOnly(benchmark::State& state)
{
    const std::vector<uint8_t>& pixels = SpritePixels();
    for (auto _ : state)
    {
        BitGrid grid = BuildOutlineGrid(pixels.data(), 1024, 1024, 200, 1);
        benchmark::DoNotOptimize(grid.GetWidth());
    }
}
BENCHMARK(BM_OutlineGridOnly)->Unit(benchmark::kMillisecond);

std::vector<AtlasSource> AtlasSources()
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(4, 160);
    std::vector<AtlasSource> sources(200);
    for (AtlasSource& source : sources)
    {
        source.width = side(random);
        source.height = side(random);
    }
    return sources;
}

void BM_AtlasLayout(benchmark::State& state)
{
    std::vector<AtlasSource> sources = AtlasSources();
    AtlasLayout layout;
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutTextureAtlas(sources.data(), int(sources.size()), 2048, 1, layout));
}
BENCHMARK(BM_AtlasLayout);

void BM_AtlasSortOnly(benchmark::State& state)
{
    std::vector<AtlasSource> sources = AtlasSources();
    std::vector<int> order(sources.size());
    for (auto _ : state)
    {
        for (int mode = 0; mode < 3; ++mode)
        {
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = int(i);
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                if (mode == 0)
                    return sources[a].width * sources[a].height > sources[b].width * sources[b].height;
                return mode == 1 ? sources[a].width > sources[b].width : sources[a].height > sources[b].height;
            });
            benchmark::DoNotOptimize(order.data());
        }
    }
}
BENCHMARK(BM_AtlasSortOnly);
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PlaneBlocks/6", "BM_PlaneScalar/6");
        reporter.PrintPair("BM_PlaneBlocks/10", "BM_PlaneScalar/10");
        reporter.PrintPair("BM_OutlineGenerate", "BM_OutlineGridOnly");
        reporter.PrintPair("BM_AtlasLayout", "BM_AtlasSortOnly");
    });
}
