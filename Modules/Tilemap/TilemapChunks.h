#pragma once
// The tilemap renderer's chunks: the cell lattice cut into W x H rectangles, the order
// in which rows, cells and chunks are drawn, the meshes built for a chunk and the cache
// of built chunks with its stamps and eviction.
//
// Sort orders: 0 rows upward, cells rightward; 1 rows upward, cells leftward; 2 rows
// downward, cells rightward; 3 rows downward, cells leftward. In the hexagon layout the
// rows of a chunk are skewed so that the chunk follows the staggered columns: row j of
// chunk cx (j counted in build order) holds the cells x from cx * W + m / 2 to
// cx * W + m / 2 + W - 1 with m = s + j * k, (s, k) fixed per sort order and m / 2
// truncated toward zero.

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Modules/Grid/CellLayouts.h"
#include "Modules/Grid/Vector3Int.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class GpuPropertyValues;
class ShaderPropertySheet;
struct SharedMeshData;
class Tilemap;
struct TilemapTextureSheet;

struct TilemapChunkCoord
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TilemapChunkCoord& other) const = default;
};

struct TilemapChunkCoordHash
{
    size_t operator()(const TilemapChunkCoord& coord) const
    {
        return size_t(uint32_t(coord.x)) * 0x9E3779B1u ^ size_t(uint32_t(coord.y)) * 0x85EBCA77u;
    }
};

// An inclusive rectangle of chunks; empty when max < min on an axis.
struct TilemapChunkRange
{
    TilemapChunkCoord min{0, 0};
    TilemapChunkCoord max{-1, -1};
    bool IsEmpty() const { return max.x < min.x || max.y < min.y; }
    int64_t Count() const { return IsEmpty() ? 0 : int64_t(max.x - min.x + 1) * int64_t(max.y - min.y + 1); }
};

struct TilemapChunkLayout
{
    int32_t width = 32;
    int32_t height = 32;
    int32_t sortOrder = 0;
    bool hexagon = false;

    bool RowsDownward() const { return sortOrder == 2 || sortOrder == 3; }
    bool CellsLeftward() const { return sortOrder == 1 || sortOrder == 3; }
    // The shift m / 2 of row j (in build order) of every chunk; 0 outside the hexagon
    // layout.
    int32_t RowShift(int32_t row) const;
    // The y of row j (in build order) of chunk row cy.
    int32_t RowY(int32_t chunkY, int32_t row) const { return RowsDownward() ? (chunkY + 1) * height - 1 - row : chunkY * height + row; }
    TilemapChunkCoord ChunkOf(const Vector3Int& cell) const;
    // The chunks in drawing order: rows, then chunks within a row, as the sort order says.
    template<typename Visit>
    void ForEachChunk(const TilemapChunkRange& range, Visit&& visit) const
    {
        if (range.IsEmpty())
            return;
        for (int64_t i = 0; i <= int64_t(range.max.y) - range.min.y; ++i)
        {
            const int32_t y = int32_t(RowsDownward() ? range.max.y - i : range.min.y + i);
            for (int64_t k = 0; k <= int64_t(range.max.x) - range.min.x; ++k)
                visit(TilemapChunkCoord{int32_t(CellsLeftward() ? range.max.x - k : range.min.x + k), y});
        }
    }
};

// One quad corner of a chunk mesh: position in the tilemap's local space, 8-bit RGBA
// colour, texture coordinate; 24 bytes, the sprite drawing layout.
struct TilemapChunkVertex
{
    float position[3];
    uint32_t color;
    float uv[2];
};
static_assert(sizeof(TilemapChunkVertex) == 24, "the sprite drawing layout");

// The channels every chunk vertex has: position, colour and the first texture coordinate.
// The normal and the tangent join them when the sprite has them or a pass of the
// renderer's material reads them; the further texture coordinate sets (channels 5 to
// 11) join them when the sprite has them.
inline constexpr uint32_t kTilemapChunkBaseChannels = (1u << 0) | (1u << 3) | (1u << 4);
inline constexpr uint32_t kTilemapChunkOptionalChannels = (1u << 1) | (1u << 2);
inline constexpr uint32_t kTilemapChunkTexCoordChannels = 0x7Fu << 5;
// The number of further texture coordinate sets in the channels.
inline uint32_t TilemapChunkTexCoordSets(uint32_t channels)
{
    uint32_t count = 0;
    for (uint32_t bits = channels & kTilemapChunkTexCoordChannels; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// A direction of length one; one that a matrix flattened gives the fallback.
Vector3f TilemapUnitDirection(const Vector3f& direction, const Vector3f& fallback);

struct TilemapChunkSubMesh
{
    uint32_t textureID = 0;
    // 1 / width, 1 / height, width, height of the texture.
    Vector4f texelSize{0, 0, 0, 0};
    uint32_t channels = kTilemapChunkBaseChannels;
    std::vector<TilemapChunkVertex> vertices;
    // One per vertex when the channels have the normal or the tangent.
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    // The further texture coordinate sets of the channels, two floats each: per vertex
    // one run of TilemapChunkTexCoordSets(channels) pairs, lowest channel first.
    std::vector<Vector2f> texCoords;
    std::vector<uint16_t> indices;
};

// The built meshes of one chunk, shared by the cache, the build job and the frame's
// render nodes by an atomic count. Whoever reads the sub-meshes waits for the fence of
// the build first.
class TilemapChunkMesh
{
public:
    TilemapChunkMesh() = default;
    TilemapChunkMesh(const TilemapChunkMesh&) = delete;
    TilemapChunkMesh& operator=(const TilemapChunkMesh&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int RefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    // Waits for the build that fills this mesh, if one runs.
    void SyncBuild();

    JobFence buildFence;
    uint32_t tileCount = 0;
    std::vector<TilemapChunkSubMesh> subMeshes;

private:
    ~TilemapChunkMesh();
    std::atomic<int> m_RefCount{1};
};

// A snapshot of what the tilemap's sprites draw with: one entry per stored sprite, then
// one per run-time (animation frame) sprite. An empty entry (no mesh) draws nothing.
struct TilemapSpriteEntry
{
    uint32_t textureID = 0;
    Vector4f texelSize{0, 0, 0, 0};
    AABB bounds;
    // Holds one reference, released with the table.
    SharedMeshData* mesh = nullptr;
    // Tables made for individual tile nodes only: the sprite's uploaded GPU mesh (held
    // until the table goes), the key of the sprite's mesh, and the sheet of its texture.
    void* gpuMesh = nullptr;
    uint32_t meshKey = 0;
    int32_t textureSheet = -1;
};

class TilemapSpriteTable
{
public:
    TilemapSpriteTable() = default;
    TilemapSpriteTable(const TilemapSpriteTable&) = delete;
    TilemapSpriteTable& operator=(const TilemapSpriteTable&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // The entry a tile draws with: its sprite index, or for a tile showing an animation
    // frame its frame entry after the stored ones; null when the index names none.
    const TilemapSpriteEntry* EntryOf(uint32_t spriteIndex, bool animationFrame, uint32_t frameIndex) const;
    // The sheet of an entry's texture ("_MainTex", "_MainTex_TexelSize",
    // "_MaskInteraction") as nodes read it, and the hash of its names; null and 0 for -1.
    const GpuPropertyValues* TextureSheetValues(int32_t sheet) const;
    uint32_t TextureSheetLayoutHash(int32_t sheet) const;

    std::vector<TilemapSpriteEntry> entries;
    size_t storedCount = 0;
    std::vector<TilemapTextureSheet*> textureSheets;

private:
    ~TilemapSpriteTable();
    std::atomic<int> m_RefCount{1};
};

// Fills the entry of a sprite (by instance ID); false leaves it empty. The sprite
// module's resolver is installed by the renderer's class start-up; tests install their
// own.
// With `upload` the sprite's render data is uploaded and the entry also gets its GPU mesh
// and mesh key, for individual tile nodes.
typedef bool (*TilemapSpriteResolver)(int32_t spriteInstanceID, bool upload, TilemapSpriteEntry& entry);
void SetTilemapSpriteResolver(TilemapSpriteResolver resolver);
TilemapSpriteResolver GetTilemapSpriteResolver();
// Installs the resolver of the engine's sprites.
void InstallTilemapSpriteResolver();

// A new table for the tilemap's sprites as they are now; `upload` for individual nodes.
TilemapSpriteTable* MakeTilemapSpriteTable(const Tilemap& tilemap, bool upload = false);
// One sheet per distinct texture of the table's entries, each starting from the
// renderer's own properties when it has any besides "_MaskInteraction".
void AddTilemapTextureSheets(TilemapSpriteTable& table, const ShaderPropertySheet* rendererProperties);

// What a chunk build reads of the tilemap; the tilemap must not change until the
// build's fence is done.
struct TilemapChunkBuildSettings
{
    TilemapChunkLayout layout;
    // The grid's lattice, copied so that jobs never reach the grid object; without a
    // grid every cell lies at the origin.
    bool hasGrid = false;
    GridLayoutParams grid{Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0, 0};
    Matrix4x4f orientation = Matrix4x4f::identity;
    Vector3f anchorOffset{0, 0, 0};
    ColorRGBAf color{1, 1, 1, 1};
    // The normal and tangent bits that the passes of the renderer's material read.
    uint32_t passChannels = 0;
};

// The normal and tangent bits that the passes of the material read (none without one).
uint32_t GetTilemapMaterialPassChannels(int32_t materialInstanceID);

// The settings of the tilemap as it is now, for chunks of the given size and order.
TilemapChunkBuildSettings MakeTilemapChunkBuildSettings(const Tilemap& tilemap, int32_t width, int32_t height, int32_t sortOrder);

// The sub-mesh limits: a group keeps at most 65534 vertices and fewer than 4000
// indices, so that its indices fit 16 bits and a batch stays small.
inline constexpr uint32_t kTilemapMaxGroupVertices = 65534;
inline constexpr uint32_t kTilemapMaxGroupIndices = 4000;

// Builds the chunk's meshes now, on the calling thread.
void BuildTilemapChunkMesh(const Tilemap& tilemap, const TilemapChunkBuildSettings& settings, const TilemapSpriteTable& table, TilemapChunkCoord chunk,
                           TilemapChunkMesh& mesh);

// One cached chunk: current while its build stamp is at least the cache's change stamp.
struct TilemapChunk
{
    int32_t buildStamp = -1;
    int32_t lastVisibleFrame = -1;
    TilemapChunkMesh* mesh = nullptr;
};

class TilemapChunkCache
{
public:
    TilemapChunkCache() = default;
    ~TilemapChunkCache() { Clear(); }
    TilemapChunkCache(const TilemapChunkCache&) = delete;
    TilemapChunkCache& operator=(const TilemapChunkCache&) = delete;

    size_t Size() const { return m_Chunks.size(); }
    TilemapChunk* Find(TilemapChunkCoord coord);
    const TilemapChunk* Find(TilemapChunkCoord coord) const;
    // Every chunk releases its mesh.
    void Clear();

    int32_t changeStamp = 0;

    // Whether every chunk of the range is cached and current.
    bool AllCurrent(const TilemapChunkRange& range, const TilemapChunkLayout& layout) const;
    // Rebuilds every chunk of the range that is missing or older than the target stamp,
    // in one job per chunk; the tilemap and the table must stay unchanged until the
    // chunks' fences are done. Returns the number of chunks scheduled.
    uint32_t BuildChunks(const TilemapChunkRange& range, int32_t targetStamp, const Tilemap& tilemap, const TilemapChunkBuildSettings& settings);
    // The meshes of the cached chunks of the range in drawing order, each with one
    // reference for the caller; the chunks are marked seen in the frame.
    void CollectVisibleChunks(const TilemapChunkRange& range, const TilemapChunkLayout& layout, int32_t frame, std::vector<TilemapChunkMesh*>& out);
    // Removes the oldest chunks while the cache holds more than max(maxChunks, visible),
    // stopping at the first chunk seen within maxFrameAge frames.
    void EvictChunks(uint32_t visibleChunks, uint32_t maxChunks, uint32_t maxFrameAge, int32_t frame);
    // Waits for every running build.
    void SyncBuilds() const;

private:
    std::unordered_map<TilemapChunkCoord, TilemapChunk, TilemapChunkCoordHash> m_Chunks;
};

// The chunk meshes one render node draws with its world matrix and mask interaction.
struct TilemapChunkDrawList
{
    Matrix4x4f localToWorld = Matrix4x4f::identity;
    int32_t maskInteraction = 0;
    std::vector<TilemapChunkMesh*> chunks;
};
