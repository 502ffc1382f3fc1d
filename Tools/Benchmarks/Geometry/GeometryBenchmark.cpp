// Geometry throughput, each figure beside its reference from the same run:
//   IntersectAABBPlaneBlocks (four planes per step) vs TestPlanesAABBCount (one plane per
//   step), over 100k boxes with 6 and 10 planes
//   OutlineGenerator::Generate on a 1024 x 1024 sprite vs BuildOutlineGrid alone (the
//   pass every generation starts with)
//   LayoutTextureAtlas of 200 textures vs sorting their sizes three ways (the floor of
//   the three packing attempts), and vs a plain bottom-left skyline packer placing the
//   same rectangles in the same order into the same atlas size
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
#include "Tools/Benchmarks/Geometry/SkylinePacker.h"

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

// The skyline's side of the layout: the same area estimate of the atlas size, the same
// largest-area-first order, then every rectangle placed. Writes the atlas size and the
// placements; false when a rectangle does not fit.
bool SkylineLayout(const std::vector<AtlasSource>& sources, int padding, SkylinePacker& packer, std::vector<int>& order, std::vector<RectT<int>>& placements,
                   int& atlasWidth, int& atlasHeight)
{
    constexpr int kLimit = 2048;
    uint32_t area = 0;
    int maxWidth = 0, maxHeight = 0;
    for (const AtlasSource& source : sources)
    {
        area += uint32_t(source.width) * uint32_t(source.height);
        maxWidth = std::max(maxWidth, source.width);
        maxHeight = std::max(maxHeight, source.height);
    }
    auto powerOfTwo = [](int value) {
        int result = 1;
        while (result < value)
            result <<= 1;
        return result;
    };
    atlasWidth = std::min(kLimit, powerOfTwo(std::max(maxWidth, int(std::floor(std::sqrt(double(area)))))));
    atlasHeight = std::min(kLimit, powerOfTwo(std::max(maxHeight, int(area / uint32_t(atlasWidth)))));

    order.resize(sources.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return sources[a].width * int64_t(sources[a].height) > sources[b].width * int64_t(sources[b].height);
    });
    placements.resize(sources.size());
    packer.Reset(atlasWidth, atlasHeight, padding);
    for (int index : order)
        if (!packer.Insert(sources[index].width, sources[index].height, placements[index]))
            return false;
    return true;
}

// Every rectangle inside the atlas, at its own size, and no two overlapping.
bool PlacementsValid(const std::vector<AtlasSource>& sources, const std::vector<RectT<int>>& placements, int atlasWidth, int atlasHeight)
{
    for (size_t i = 0; i < placements.size(); ++i)
    {
        const RectT<int>& a = placements[i];
        if (a.width != sources[i].width || a.height != sources[i].height || a.x < 0 || a.y < 0 || a.x + a.width > atlasWidth || a.y + a.height > atlasHeight)
            return false;
        for (size_t j = 0; j < i; ++j)
        {
            const RectT<int>& b = placements[j];
            if (a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height)
                return false;
        }
    }
    return true;
}

void BM_AtlasSkyline(benchmark::State& state)
{
    constexpr int kPadding = 1;
    std::vector<AtlasSource> sources = AtlasSources();
    SkylinePacker packer;
    std::vector<int> order;
    std::vector<RectT<int>> placements;
    int atlasWidth = 0, atlasHeight = 0;
    {
        // Once, outside the timing: the skyline places everything, and the engine's
        // successful attempt used the same order and atlas size.
        AtlasLayout layout;
        const bool engine = LayoutTextureAtlas(sources.data(), int(sources.size()), 2048, kPadding, layout);
        if (!SkylineLayout(sources, kPadding, packer, order, placements, atlasWidth, atlasHeight) ||
            !PlacementsValid(sources, placements, atlasWidth, atlasHeight))
        {
            state.SkipWithError("the skyline packer did not place every rectangle");
            return;
        }
        if (!engine || !PlacementsValid(sources, layout.placements, layout.width, layout.height) || layout.order != order ||
            layout.width != atlasWidth || layout.height != atlasHeight)
        {
            state.SkipWithError("the atlas layout used another order or size than the skyline packer");
            return;
        }
    }
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(SkylineLayout(sources, kPadding, packer, order, placements, atlasWidth, atlasHeight));
        benchmark::DoNotOptimize(placements.data());
    }
}
}

int main(int argc, char** argv)
{
    // The layout and the skyline packer run in turns, so that both see the same load.
    RegisterAlternatingRounds({{"BM_AtlasLayout", &BM_AtlasLayout}, {"BM_AtlasSkyline", &BM_AtlasSkyline}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PlaneBlocks/6", "BM_PlaneScalar/6");
        reporter.PrintPair("BM_PlaneBlocks/10", "BM_PlaneScalar/10");
        reporter.PrintPair("BM_OutlineGenerate", "BM_OutlineGridOnly");
        reporter.PrintPair("BM_AtlasLayout", "BM_AtlasSortOnly");
        reporter.PrintPair("BM_AtlasLayout", "BM_AtlasSkyline");
    });
}
