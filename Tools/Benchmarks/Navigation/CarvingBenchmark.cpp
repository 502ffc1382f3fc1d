// Tile carving: a tile of 8 x 8 unit quads (64 polygons) carved by 1 and by 10 box
// obstacles (CarveTile/1, CarveTile/10), beside a plain copy of the same tile bytes into a
// new block (CopyTile), the least any carving that writes a new tile must do.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Modules/AI/Carving/CarveNavMeshTile.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Runtime/Memory/MemoryManager.h"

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

void BM_CarveTile(benchmark::State& state)
{
    const CarvingScene& scene = Carving();
    const int count = int(state.range(0));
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
BENCHMARK(BM_CarveTile)->Arg(1)->Arg(10);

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
}
