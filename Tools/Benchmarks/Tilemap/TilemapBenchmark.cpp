// Tilemap throughput, each figure beside its reference from the same run:
//   BuildTilemapChunkMesh of a full 32 x 32 chunk of quad tiles vs copying the same 1024
//   quads once, transformed and coloured, into one vertex and index array (the work of
//   one mesh of those quads)
//   DrawTilemapChunks over 16 built chunks (its geometry jobs on the calling thread) vs one
//   dynamic-geometry copy of all their quads (one mesh draw of the same quads)
//   ApplyPendingChanges giving 1,000 painted grid cells their shapes vs one union of
//   the same 1,000 cell boxes (what a composite collider would do with them)
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstring>
#include <vector>

#include "Modules/Grid/Grid.h"
#include "Modules/Physics2D/Public/Physics2DRegistration.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/PolygonPaths2D.h"
#include "Modules/Tilemap/TilemapCollider2D.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapChunkDrawing.h"
#include "Modules/Tilemap/TilemapChunks.h"
#include "Modules/Tilemap/TilemapQuadTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/TestDynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each timed benchmark is paired with a plain reference that handles the same quads or cells, and
// main prints the two side by side. Scene(), Draws() and Colliders() build their data on first
// call and keep it in function-local statics, so setup stays outside the timed loops and later
// benchmarks reuse it. Draws() builds its chunk meshes from the tilemap of Scene(), while
// Colliders() has a tilemap of its own because its benchmark clears and repaints it. The scenes
// create engine objects and read the job and physics set-up, so they must first be reached after
// main has prepared these.
constexpr int32_t kChunk = 32;

// The one quad behind every painted cell. TilemapScene creates it, ResolveQuad hands it out and
// BM_ChunkQuadCopy reads its vertices and indices directly.
SharedMeshData* s_Quad = nullptr;

// Answers every lookup with the same quad and texture, whatever the two ignored arguments are, so
// all cells of a chunk can share one texture.
bool ResolveQuad(int32_t, bool, TilemapSpriteEntry& entry)
{
    entry.textureID = 1;
    entry.texelSize = Vector4f(1.0f / 16, 1.0f / 16, 16, 16);
    // The entry receives a reference of its own, apart from the one held through s_Quad.
    s_Quad->AddRef();
    entry.mesh = s_Quad;
    return true;
}

// Passed to the object model in main, before any scene creates one of these classes through
// NewObject.
void RegisterTilemapClasses()
{
    RegisterPhysics2DClasses();
    RegisterGridLayoutClass();
    RegisterGridClass();
    RegisterTilemapClass();
    RegisterTilemapCollider2DClass();
}

// A grid with a tilemap of 4 x 4 chunks, every cell painted with one quad sprite.
struct TilemapScene
{
    GameObject* gridObject = nullptr;
    GameObject* tilemapObject = nullptr;
    Tilemap* tilemap = nullptr;
    TilemapSpriteTable* table = nullptr;
    TilemapChunkBuildSettings settings;

    // Returns an object with its Transform already inserted, which is why callers can query the
    // Transform of a grid object straight away and use it as a parent. The object is not activated
    // here; callers do that after adding their components.
    static GameObject* MakeObject(Transform* parent)
    {
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Transform* transform = NewObject<Transform>();
        transform->ResetToDefaults();
        gameObject->InsertComponentFirst(transform);
        if (parent != nullptr)
            transform->SetParent(parent);
        return gameObject;
    }

    TilemapScene()
    {
        // ResolveQuad dereferences s_Quad, so the mesh is made before the resolver is installed.
        s_Quad = NewUnitQuadMesh();
        SetTilemapSpriteResolver(&ResolveQuad);
        gridObject = MakeObject(nullptr);
        Grid* grid = NewObject<Grid>();
        grid->ResetToDefaults();
        gridObject->AppendComponent(grid);
        tilemapObject = MakeObject(gridObject->QueryComponent<Transform>());
        tilemap = NewObject<Tilemap>();
        tilemap->ResetToDefaults();
        tilemapObject->AppendComponent(tilemap);
        tilemapObject->Activate();
        gridObject->Activate();
        tilemap->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // One entry at index 0 of each array serves all tiles. The sprite entry points at the grid
        // object, which does not matter to the mesh because ResolveQuad ignores its arguments.
        tilemap->GetTileSpriteArray().push_back({0, PPtr<Object>(gridObject->GetInstanceID())});
        tilemap->GetTileMatrixArray().push_back({0, Matrix4x4f::identity});
        tilemap->GetTileColorArray().push_back({0, ColorRGBAf(1, 1, 1, 1)});
        // Paints 128 x 128 = 16,384 cells by writing the tile map directly, so chunks 0 to 3 on
        // each axis are completely full.
        for (int32_t y = 0; y < 4 * kChunk; ++y)
            for (int32_t x = 0; x < 4 * kChunk; ++x)
            {
                Tile tile;
                tile.m_TileSpriteIndex = 0;
                tile.m_TileMatrixIndex = 0;
                tile.m_TileColorIndex = 0;
                tilemap->GetTiles()[Vector3Int(x, y, 0)] = tile;
            }
        // The table and the settings are made from the tilemap once its arrays and tiles are
        // filled; the chunk builds below reuse both without refreshing them.
        table = MakeTilemapSpriteTable(*tilemap);
        settings = MakeTilemapChunkBuildSettings(*tilemap, kChunk, kChunk, 0);
    }
};

// Built on the first call and kept for the whole run. Benchmarks share it and must leave its tiles
// unchanged, or the later figures would cover different work.
TilemapScene& Scene()
{
    static TilemapScene scene;
    return scene;
}

void BM_ChunkBuild(benchmark::State& state)
{
    TilemapScene& scene = Scene();
    for (auto _ : state)
    {
        // A new mesh per iteration makes allocation and release part of the measured cost, and no
        // build can profit from the arrays of the one before.
        TilemapChunkMesh* mesh = new TilemapChunkMesh();
        BuildTilemapChunkMesh(*scene.tilemap, scene.settings, *scene.table, TilemapChunkCoord{1, 1}, *mesh);
        // The result is marked as used before Release, after which the mesh may no longer be
        // touched.
        benchmark::DoNotOptimize(mesh->subMeshes.data());
        mesh->Release();
    }
}
BENCHMARK(BM_ChunkBuild);

// The same 1024 quads copied once into one array, each placed by a matrix and coloured.
void BM_ChunkQuadCopy(benchmark::State& state)
{
    const SharedMeshData& quad = *s_Quad;
    (void)Scene();
    // Both arrays live outside the loop, and clear() keeps their capacity. After the first
    // iteration the copy of 4,096 vertices and 6,144 indices runs without growing them.
    std::vector<TilemapChunkVertex> vertices;
    std::vector<uint16_t> indices;
    const float white[4] = {1, 1, 1, 1};
    for (auto _ : state)
    {
        vertices.clear();
        indices.clear();
        const StrideIterator positions = quad.m_VertexData.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator uvs = quad.m_VertexData.GetChannelIterator(kShaderChannelTexCoord0);
        const uint32_t color = PackSpriteNodeColor(white);
        for (int32_t y = 0; y < kChunk; ++y)
            for (int32_t x = 0; x < kChunk; ++x)
            {
                Matrix4x4f matrix = Matrix4x4f::identity;
                // Each quad is shifted half a cell from the cell's corner: cell (31, 0) puts it at
                // (31.5, 0.5).
                matrix.SetTranslate(Vector3f(float(x) + 0.5f, float(y) + 0.5f, 0));
                // The number of vertices before this quad, taken before its own four are added. It
                // runs 0, 4, 8 up to 4,092, so it fits 16 bits.
                const uint16_t base = static_cast<uint16_t>(vertices.size() % 65536);
                for (uint32_t i = 0; i < 4; ++i)
                {
                    const float* p = positions.As<float>(i);
                    const Vector3f placed = matrix.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
                    TilemapChunkVertex v{{placed.x, placed.y, placed.z}, color, {0, 0}};
                    // Texture coordinates are copied as they are, since only the position depends
                    // on the cell.
                    std::memcpy(v.uv, uvs.As<float>(i), sizeof(v.uv));
                    vertices.push_back(v);
                }
                // The quad's index buffer is read as 16-bit values, six for two triangles. Adding
                // base points them at this copy: index 3 of the second quad becomes 3 + 4 = 7.
                const uint16_t* source = reinterpret_cast<const uint16_t*>(quad.m_IndexBuffer.data());
                for (int i = 0; i < 6; ++i)
                    indices.push_back(static_cast<uint16_t>(source[i] + base));
            }
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
    }
}
BENCHMARK(BM_ChunkQuadCopy);

// The device and the draw list shared by both draw benchmarks, so they submit the same meshes
// through the same device.
struct DrawScene
{
    RecordingGfxDevice device;
    TilemapChunkDrawList list;

    DrawScene()
    {
        SetDynamicVBOFactory(&TestDynamicVBO::Create);
        // The global device setting keeps the address of this member, so the scene must stay in
        // place while anything draws. Draws() ensures that by holding it in a static.
        SetGfxDevice(&device);
        TilemapScene& scene = Scene();
        for (int32_t cy = 0; cy < 4; ++cy)
            for (int32_t cx = 0; cx < 4; ++cx)
            {
                // Unlike in BM_ChunkBuild, no Release follows: the meshes stay in the list for
                // every later draw.
                TilemapChunkMesh* mesh = new TilemapChunkMesh();
                BuildTilemapChunkMesh(*scene.tilemap, scene.settings, *scene.table, TilemapChunkCoord{cx, cy}, *mesh);
                list.chunks.push_back(mesh);
            }
    }
};

DrawScene& Draws()
{
    static DrawScene draws;
    return draws;
}

void BM_DrawChunks(benchmark::State& state)
{
    // The first call builds all 16 meshes, so it has to stay ahead of the timed loop.
    DrawScene& draws = Draws();
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawTilemapChunks(draws.device, &draws.list, 1));
}
BENCHMARK(BM_DrawChunks);

// The same quads handed to the device as one mesh: one dynamic-geometry chunk filled with
// all vertices in world space and their indices.
void BM_DrawOneMesh(benchmark::State& state)
{
    DrawScene& draws = Draws();
    for (auto _ : state)
    {
        // The chunk is requested with exact sizes, so a counting pass comes first. Sixteen chunks
        // of 1,024 quads give 65,536 vertices and 98,304 indices.
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        for (const TilemapChunkMesh* mesh : draws.list.chunks)
            for (const TilemapChunkSubMesh& subMesh : mesh->subMeshes)
            {
                vertexCount += uint32_t(subMesh.vertices.size());
                indexCount += uint32_t(subMesh.indices.size());
            }
        DynamicVBO& vbo = draws.device.GetDynamicVBO();
        void* vertices = nullptr;
        void* indices = nullptr;
        // Without a chunk there is no memory to fill, so the iteration ends with nothing written,
        // released or drawn.
        if (!vbo.GetChunk(sizeof(TilemapChunkVertex), vertexCount, indexCount, kPrimitiveTriangles, &vertices, &indices))
            continue;
        TilemapChunkVertex* outVertices = static_cast<TilemapChunkVertex*>(vertices);
        uint16_t* outIndices = static_cast<uint16_t*>(indices);
        uint32_t base = 0;
        for (const TilemapChunkMesh* mesh : draws.list.chunks)
            for (const TilemapChunkSubMesh& subMesh : mesh->subMeshes)
            {
                for (const TilemapChunkVertex& source : subMesh.vertices)
                {
                    TilemapChunkVertex placed = source;
                    // The meshes hold positions local to the tilemap, and one draw for all of them
                    // needs a common space, so the list's matrix is applied to each vertex here.
                    const Vector3f world = draws.list.localToWorld.MultiplyPoint3(Vector3f(source.position[0], source.position[1], source.position[2]));
                    placed.position[0] = world.x;
                    placed.position[1] = world.y;
                    placed.position[2] = world.z;
                    *outVertices++ = placed;
                }
                for (uint16_t index : subMesh.indices)
                    *outIndices++ = static_cast<uint16_t>(index + base);
                // Advanced only after the indices of this submesh are written, since they count
                // from its own first vertex. The 65,536 vertices end at index 65,535, the largest
                // 16-bit value, so even one more quad would make indices wrap.
                base += uint32_t(subMesh.vertices.size());
            }
        // The chunk is given back with the counts actually written before it is drawn.
        vbo.ReleaseChunk(vertexCount, indexCount);
        vbo.DrawChunkWithDeclaration(draws.device.GetVertexDeclaration(SpriteDrawVertexChannels()));
    }
}
BENCHMARK(BM_DrawOneMesh);

// Laid out as 40 columns by 25 full rows in both Paint and BM_UniteCellBoxes. Change the layout in
// both places, or the pair no longer covers the same area.
constexpr int kColliderCells = 1000;

// A tilemap of its own with a collider; every iteration paints 1,000 grid-cell tiles
// (not timed) and times the late update that gives them their shapes.
struct ColliderScene
{
    Tilemap* tilemap = nullptr;
    TilemapCollider2D* collider = nullptr;

    ColliderScene()
    {
        GameObject* gridObject = TilemapScene::MakeObject(nullptr);
        Grid* grid = NewObject<Grid>();
        grid->ResetToDefaults();
        gridObject->AppendComponent(grid);
        GameObject* tilemapObject = TilemapScene::MakeObject(gridObject->QueryComponent<Transform>());
        tilemap = NewObject<Tilemap>();
        tilemap->ResetToDefaults();
        tilemapObject->AppendComponent(tilemap);
        tilemapObject->Activate();
        gridObject->Activate();
        tilemap->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        tilemap->Update();
        tilemap->GetTileAssetArray().push_back({0, PPtr<Object>(gridObject->GetInstanceID())});
        // The collider joins an object that is already active, so it is reset and told of its
        // loading by hand, after the tilemap has been loaded and updated.
        collider = NewObject<TilemapCollider2D>();
        tilemapObject->AppendComponent(collider);
        collider->ResetToDefaults();
        collider->OnLoaded(kDidLoadFromActivation);
    }
    // Needs an entry at index 0 of the tile asset array, which every painted tile refers to.
    void Paint()
    {
        TileData data;
        data.colliderType = 2;
        for (int i = 0; i < kColliderCells; ++i)
        {
            // Fills row by row: 39 gives cell (39, 0), 40 gives (0, 1) and 999 gives (39, 24).
            const Vector3Int cell(i % 40, i / 40, 0);
            Tile tile;
            tile.m_TileIndex = 0;
            tilemap->GetTiles()[cell] = tile;
            tilemap->ApplyTileData(cell, data);
        }
    }
};

ColliderScene& Colliders()
{
    static ColliderScene scene;
    return scene;
}

void BM_ColliderApplyChanges(benchmark::State& state)
{
    ColliderScene& scene = Colliders();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Clearing the tiles and running the late update in the pause lets the collider deal with
        // the removals first, so the timed call is left with the newly painted cells.
        scene.tilemap->ClearAllTiles();
        scene.collider->LateUpdate();
        // Paint writes tiles with asset index 0, so the array gets an entry again after the clear.
        scene.tilemap->GetTileAssetArray().push_back({0, PPtr<Object>(scene.tilemap->GetInstanceID())});
        scene.Paint();
        state.ResumeTiming();
        scene.collider->ApplyPendingChanges();
    }
    // Read after the last iteration, as evidence that the timed call did produce shapes.
    state.counters["fixtures"] = double(scene.collider->GetFixtures().size());
}
BENCHMARK(BM_ColliderApplyChanges);

// The same 1,000 cell boxes united once.
void BM_UniteCellBoxes(benchmark::State& state)
{
    Polygon2D boxes(kMemTempAlloc);
    boxes.SetPathCount(kColliderCells);
    for (int i = 0; i < kColliderCells; ++i)
    {
        const float x = float(i % 40);
        const float y = float(i / 40);
        // Neighbouring boxes share whole edges: the right side of cell 0 and the left side of cell
        // 1 both lie at x = 1. The union can therefore merge all of them into one 40 x 25
        // rectangle.
        const Vector2f corners[4] = {{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}};
        boxes.SetPath(i, Polygon2D::Path(corners, corners + 4, kMemTempAlloc));
    }
    const Matrix4x4f identity{Matrix4x4f::IdentityTag{}};
    // The conversion to integer paths is timed together with the union; building the boxes is not.
    for (auto _ : state)
        benchmark::DoNotOptimize(UnitePaths(ToIntegerPaths(boxes, identity, Vector2f(0, 0))));
}
BENCHMARK(BM_UniteCellBoxes);

// The console stays quiet while the benchmarks run.
bool SilentPrint(LogType, const char*, va_list)
{
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // Declared first, so it is destroyed last, after the job system has been shut down.
    BenchmarkObjectModel objectModel(&RegisterTilemapClasses);
    // Batch geometry jobs run on the calling thread, as the copies they are measured beside.
    SetJobWorkerCountOverride(0);
    InitJobSystem();
    // Added before RunBenchmarks, as the collider scene is built while the benchmarks run.
    objectModel.AddManager<Physics2DSettings>(kPhysics2DSettings);
    const ConsolePrintHook previousHook = GetConsolePrintHook();
    SetConsolePrintHook(SilentPrint);
    const int status = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        // The names must match the registered benchmark functions exactly, as they pick the
        // results to compare.
        reporter.PrintPair("BM_ChunkBuild", "BM_ChunkQuadCopy");
        reporter.PrintPair("BM_DrawChunks", "BM_DrawOneMesh");
        reporter.PrintPair("BM_ColliderApplyChanges", "BM_UniteCellBoxes");
    });
    // The earlier hook is put back before teardown, so messages from the shutdown reach the
    // console again.
    SetConsolePrintHook(previousHook);
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
    return status;
}
