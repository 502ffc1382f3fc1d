/*
 * Builds, caches and evicts the meshes of a tilemap's chunks. BuildChunks makes one
 * reference-counted sprite table per call and schedules a job for each stale chunk; the job walks
 * the chunk's cells, places each tile and appends it to a sub-mesh that matches its texture and
 * channels. A chunk is stamped when its job is scheduled, not when it ends, so a mesh needs
 * SyncBuild before its contents are read. Tables and meshes are shared between the cache, running
 * jobs and callers by reference count, and the last holder deletes them. CollectVisibleChunks
 * marks the chunks seen in a frame, and EvictChunks relies on those marks, so it belongs after it.
 */
#include "Modules/Tilemap/TilemapChunks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapChunkCells.h"
#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/SpriteRendering.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/PropertySheetGpuValues.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

// A texture's sheet for individual tile nodes and its view for the device.
struct TilemapTextureSheet
{
    // Takes over the caller's reference to the sheet, which the destructor gives back. The copy
    // operations are deleted because a copy would release that reference a second time.
    explicit TilemapTextureSheet(ShaderPropertySheet* owned) : sheet(owned), values(owned) {}
    ~TilemapTextureSheet() { sheet->Release(); }
    TilemapTextureSheet(const TilemapTextureSheet&) = delete;
    TilemapTextureSheet& operator=(const TilemapTextureSheet&) = delete;

    uint32_t textureID = 0;
    ShaderPropertySheet* sheet;
    PropertySheetGpuValues values;
    // Zero is kept for "no sheet", which is what TextureSheetLayoutHash returns for an index out
    // of range; AddTilemapTextureSheets therefore stores 1 when the computed hash is 0.
    uint32_t layoutHash = 0;
};

namespace
{
TilemapSpriteResolver s_SpriteResolver = nullptr;

int32_t FloorDivide(float value, float divisor)
{
    // Rounds down rather than towards zero, so that negative cells get chunks of their own: with a
    // width of 32, cell -1 lands in chunk -1 and cell 0 in chunk 0, where an integer division
    // would put both in chunk 0.
    return static_cast<int32_t>(std::floor(value / divisor));
}

// The row offsets (s, k) of the hexagon chunk skew per sort order.
void HexagonSkew(int32_t sortOrder, int32_t height, int32_t& start, int32_t& step)
{
    // RowShift halves start + row * step, truncating towards zero, so the shift changes every
    // second row. Order 1 gives 0, 0, 1, 1 for rows 0 to 3 and the default gives 0, -1, -1, -2.
    // With a height of 16, order 2 gives -8, -8, -9, -9 and order 3 gives -8, -7, -7, -6.
    switch (sortOrder)
    {
        case 1: start = 0, step = 1; break;
        case 2: start = -height, step = -1; break;
        case 3: start = -height, step = 1; break;
        default: start = -1, step = -1; break;
    }
}

uint32_t ReadSpriteIndex(const SharedMeshData& mesh, uint32_t i)
{
    // The index buffer is addressed as bytes, so each index is copied out with memcpy instead of
    // being read through a cast pointer that might be misaligned.
    if (mesh.m_IndexFormat == kMeshIndexFormat32)
    {
        uint32_t value;
        std::memcpy(&value, mesh.m_IndexBuffer.data() + size_t(i) * 4, 4);
        return value;
    }
    uint16_t value;
    std::memcpy(&value, mesh.m_IndexBuffer.data() + size_t(i) * 2, 2);
    return value;
}

// A sub-mesh being filled during a build, with the totals its limits are checked on.
struct BuildGroup
{
    uint32_t textureID = 0;
    uint32_t channels = kTilemapChunkBaseChannels;
    // Group g describes mesh.subMeshes[g]: both lists grow together in BuildTilemapChunkMesh, and
    // the position found in one is used in the other.
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
};

// Appends placed tiles to sub-meshes. Neighbouring tiles mostly share their sprite and
// colour: what is read of them is kept from one tile to the next.
class TileAppender
{
public:
    explicit TileAppender(const ColorRGBAf& tilemapColor) : m_TilemapColor(tilemapColor) {}

    // The counts are the mesh's vertex and index counts; the vertices are placed by the
    // matrix with its translation replaced.
    void Append(const SharedMeshData& mesh, uint32_t vertexCount, uint32_t indexCount, const Matrix4x4f& matrix, const Vector3f& translation,
                const ColorRGBAf& color, TilemapChunkSubMesh& out)
    {
        const VertexData& source = mesh.m_VertexData;
        const bool withNormals = (out.channels & (1u << kShaderChannelNormal)) != 0;
        const bool withTangents = (out.channels & (1u << kShaderChannelTangent)) != 0;
        // The iterators depend on the mesh alone, so they are looked up again only when the mesh
        // changes. The comparison is by address, which requires the meshes to stay alive while the
        // appender is in use; the sprite table's references see to that during a build.
        if (&mesh != m_LastMesh)
        {
            m_Positions = source.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 3);
            m_Uvs = source.GetChannelIterator(kShaderChannelTexCoord0, kVertexFormatFloat, 2);
            m_Normals = source.GetChannelIterator(kShaderChannelNormal, kVertexFormatFloat, 3);
            m_Tangents = source.GetChannelIterator(kShaderChannelTangent, kVertexFormatFloat, 4);
            for (int set = 0; set < 7; ++set)
                m_TexCoords[set] = source.GetChannelIterator(kShaderChannelTexCoord1 + set, kVertexFormatFloat, 2);
            m_LastMesh = &mesh;
        }
        if (!(color == m_LastColor))
        {
            // The tile's colour is multiplied by the tilemap's per component before packing: a
            // tile alpha of 0.5 under a tilemap alpha of 0.5 is packed as 0.25. The packed value
            // is reused until a tile with another colour comes.
            const float tinted[4] = {color.r * m_TilemapColor.r, color.g * m_TilemapColor.g, color.b * m_TilemapColor.b, color.a * m_TilemapColor.a};
            m_Packed = PackSpriteNodeColor(tinted);
            m_LastColor = color;
        }
        // Taken before any vertex of this tile is added: the sprite's indices count from its own
        // first vertex and are raised by this amount. If the sub-mesh already holds 8 vertices,
        // sprite index 2 becomes 10. The sums are stored in 16 bits, so they have to stay below
        // 65536.
        const uint32_t first = static_cast<uint32_t>(out.vertices.size());
        // Most tiles are only moved to their cell: their vertices need the translation
        // alone, which gives the same values for finite positions.
        const float* m = matrix.m_Data;
        // The elements are stored column by column, so these nine are the rotation and scale part.
        // The matrix's own translation, elements 12 to 14, is not looked at, because the
        // translation argument replaces it.
        const bool moveOnly = m[0] == 1.0f && m[1] == 0.0f && m[2] == 0.0f && m[4] == 0.0f && m[5] == 1.0f && m[6] == 0.0f && m[8] == 0.0f && m[9] == 0.0f &&
                              m[10] == 1.0f;
        const float tx = translation.x;
        const float ty = translation.y;
        const float tz = translation.z;
        for (uint32_t i = 0; i < vertexCount; ++i)
        {
            float p[3];
            std::memcpy(p, m_Positions.As<uint8_t>(i), sizeof(p));
            const Vector3f placed = moveOnly ? Vector3f(p[0] + tx, p[1] + ty, p[2] + tz)
                                             : Vector3f(m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + tx, m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + ty,
                                                        m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + tz);
            float uv[2] = {0.0f, 0.0f};
            if (m_Uvs)
                std::memcpy(uv, m_Uvs.As<uint8_t>(i), sizeof(uv));
            out.vertices.push_back(TilemapChunkVertex{{placed.x, placed.y, placed.z}, m_Packed, {uv[0], uv[1]}});
        }
        // A sprite without normals or tangents faces the camera: normal (0, 0, -1),
        // tangent (1, 0, 0, -1); both turn with the tile.
        for (uint32_t i = 0; withNormals && i < vertexCount; ++i)
        {
            Vector3f normal(0, 0, -1);
            if (m_Normals)
                std::memcpy(&normal, m_Normals.As<uint8_t>(i), sizeof(normal));
            // Directions are turned without the translation and brought back to unit length, since
            // the tile matrix may scale them. A matrix that flattens z to 0 turns (0, 0, -1) into
            // a zero vector, and the fallback then stands in for it.
            out.normals.push_back(TilemapUnitDirection(matrix.MultiplyVector3(normal), Vector3f(0, 0, -1)));
        }
        for (uint32_t i = 0; withTangents && i < vertexCount; ++i)
        {
            float tangent[4] = {1, 0, 0, -1};
            if (m_Tangents)
                std::memcpy(tangent, m_Tangents.As<uint8_t>(i), sizeof(tangent));
            const Vector3f turned = TilemapUnitDirection(matrix.MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2])), Vector3f(1, 0, 0));
            // The fourth component is a sign for the bitangent, not part of the direction, so it
            // is passed on without being turned.
            out.tangents.push_back(Vector4f(turned.x, turned.y, turned.z, tangent[3]));
        }
        // The further texture coordinate sets are copied as they are; a set the sprite
        // keeps in another format than floats reads as zero.
        const uint32_t texCoordChannels = out.channels & kTilemapChunkTexCoordChannels;
        for (uint32_t i = 0; texCoordChannels != 0 && i < vertexCount; ++i)
        {
            // The sets are interleaved per vertex, lowest first: with two sets present, vertex i
            // has its values at 2 * i and 2 * i + 1. A missing set still pushes a value, because a
            // skipped one would shift those of the vertices after it.
            for (int set = 0; set < 7; ++set)
            {
                if ((texCoordChannels & (1u << (kShaderChannelTexCoord1 + set))) == 0)
                    continue;
                Vector2f uv(0, 0);
                if (m_TexCoords[set])
                    std::memcpy(&uv, m_TexCoords[set].As<uint8_t>(i), sizeof(uv));
                out.texCoords.push_back(uv);
            }
        }
        // The 16-bit case has its own loop so that the format is not tested again for each index.
        if (mesh.m_IndexFormat == kMeshIndexFormat16)
        {
            const uint8_t* bytes = mesh.m_IndexBuffer.data();
            for (uint32_t i = 0; i < indexCount; ++i)
            {
                uint16_t value;
                std::memcpy(&value, bytes + size_t(i) * 2, 2);
                out.indices.push_back(static_cast<uint16_t>(value + first));
            }
        }
        else
        {
            for (uint32_t i = 0; i < indexCount; ++i)
                out.indices.push_back(static_cast<uint16_t>(ReadSpriteIndex(mesh, i) + first));
        }
    }

private:
    ColorRGBAf m_TilemapColor;
    const SharedMeshData* m_LastMesh = nullptr;
    StrideIterator m_Positions;
    StrideIterator m_Uvs;
    StrideIterator m_Normals;
    StrideIterator m_Tangents;
    StrideIterator m_TexCoords[7];
    // A value outside the usual colour range, so that an ordinary first tile colour differs from
    // it and gets packed.
    ColorRGBAf m_LastColor{-1, -1, -1, -1};
    uint32_t m_Packed = 0;
};

struct ChunkBuildJob
{
    // A plain pointer without a reference: the tilemap has to outlive the job. BuildChunks hands
    // it the job's fence for this, while the table and the mesh are held by references that Run
    // gives back.
    const Tilemap* tilemap;
    TilemapChunkBuildSettings settings;
    TilemapSpriteTable* table;
    TilemapChunkCoord chunk;
    TilemapChunkMesh* mesh;

    static void Run(void* userData)
    {
        ChunkBuildJob* job = static_cast<ChunkBuildJob*>(userData);
        BuildTilemapChunkMesh(*job->tilemap, job->settings, *job->table, job->chunk, *job->mesh);
        // The references go once the build is done but still inside the job. After waiting for the
        // fence, BuildChunks can therefore read the mesh's count without the job being in it.
        job->table->Release();
        job->mesh->Release();
        delete job;
    }
};
} // namespace

Vector3f TilemapUnitDirection(const Vector3f& direction, const Vector3f& fallback)
{
    const float length = Magnitude(direction);
    // The threshold avoids dividing by zero or by a vanishing length. A length that is not a
    // number fails the comparison too and gives the fallback.
    return length > 1e-20f ? direction / length : fallback;
}

int32_t TilemapChunkLayout::RowShift(int32_t row) const
{
    if (!hexagon)
        return 0;
    int32_t start = 0;
    int32_t step = 0;
    HexagonSkew(sortOrder, height, start, step);
    return (start + row * step) / 2;
}

TilemapChunkCoord TilemapChunkLayout::ChunkOf(const Vector3Int& cell) const
{
    const int32_t chunkY = FloorDivide(static_cast<float>(cell.y), static_cast<float>(height));
    if (!hexagon)
        return TilemapChunkCoord{FloorDivide(static_cast<float>(cell.x), static_cast<float>(width)), chunkY};
    // The row is counted from the chunk's first row in sort direction and runs from 0 to height -
    // 1. With a height of 16, cell y 5 is row 5 counting upwards and row 10 counting downwards.
    const int32_t row = RowsDownward() ? (chunkY + 1) * height - 1 - cell.y : cell.y - chunkY * height;
    // Taking the row's shift off x first turns the skewed chunk back into a plain column range.
    // With the default order and a width of 32, row 10 has a shift of -5, so cell x 30 counts as
    // 35 and falls in chunk 1 instead of 0.
    return TilemapChunkCoord{FloorDivide(static_cast<float>(cell.x - RowShift(row)), static_cast<float>(width)), chunkY};
}

// The last reference may be the build job's own, so the fence is not waited for here.
TilemapChunkMesh::~TilemapChunkMesh() = default;

void TilemapChunkMesh::Release()
{
    // Acquire and release in one step: the last holder sees every other holder's writes.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

void TilemapChunkMesh::SyncBuild()
{
    // The fence is empty for a mesh that has not been scheduled yet, and there is nothing to wait
    // for then.
    if (!buildFence.IsEmpty())
        buildFence.Sync();
}

TilemapSpriteTable::~TilemapSpriteTable()
{
    for (TilemapSpriteEntry& entry : entries)
    {
        if (entry.mesh != nullptr)
            entry.mesh->Release();
        // The device mesh is handed back through the sprite rendering services, which may have no
        // function for it; the reference to the shared mesh above is the table's own.
        if (entry.gpuMesh != nullptr && GetSpriteRenderingServices().dropGpuMesh != nullptr)
            GetSpriteRenderingServices().dropGpuMesh(entry.gpuMesh);
    }
    for (TilemapTextureSheet* sheet : textureSheets)
        delete sheet;
}

const GpuPropertyValues* TilemapSpriteTable::TextureSheetValues(int32_t sheet) const
{
    // Entries start without a sheet, marked by a negative index, and that reads as null here. The
    // pointer returned belongs to the table and is valid as long as the table is.
    return sheet >= 0 && size_t(sheet) < textureSheets.size() ? &textureSheets[size_t(sheet)]->values : nullptr;
}

uint32_t TilemapSpriteTable::TextureSheetLayoutHash(int32_t sheet) const
{
    return sheet >= 0 && size_t(sheet) < textureSheets.size() ? textureSheets[size_t(sheet)]->layoutHash : 0;
}

void TilemapSpriteTable::Release()
{
    // Acquire and release in one step: the last holder sees every other holder's writes.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

const TilemapSpriteEntry* TilemapSpriteTable::EntryOf(uint32_t spriteIndex, bool animationFrame, uint32_t frameIndex) const
{
    // The list holds the stored sprites first and the run-time ones after them. With 3 stored
    // sprites and 5 entries, frame index 1 reads entry 4 and frame index 2 gives null.
    size_t index = spriteIndex;
    if (animationFrame)
    {
        // A frame index outside the run-time list names no sprite, never a stored one.
        if (frameIndex == kTileIndexNone || size_t(frameIndex) >= entries.size() - storedCount)
            return nullptr;
        index = storedCount + frameIndex;
    }
    return index < entries.size() ? &entries[index] : nullptr;
}

void SetTilemapSpriteResolver(TilemapSpriteResolver resolver)
{
    s_SpriteResolver = resolver;
}

TilemapSpriteResolver GetTilemapSpriteResolver()
{
    return s_SpriteResolver;
}

TilemapSpriteTable* MakeTilemapSpriteTable(const Tilemap& tilemap, bool upload)
{
    TilemapSpriteTable* table = new TilemapSpriteTable();
    const Tilemap::ObjectArray& stored = tilemap.GetTileSpriteArray();
    const uint32_t runtimeCount = tilemap.GetRuntimeSpriteCount();
    table->storedCount = stored.size();
    // Each sprite slot gets an entry, even an empty one, because tiles address the entries by
    // position. Without a resolver the entries stay empty, and the chunks build without tiles.
    table->entries.resize(stored.size() + runtimeCount);
    TilemapSpriteResolver resolver = GetTilemapSpriteResolver();
    if (resolver == nullptr)
        return table;
    // A resolver that fails may have filled part of the entry, so the entry is put back to empty;
    // the build then skips the tiles that use it.
    for (size_t i = 0; i < stored.size(); ++i)
        if (stored[i].m_Data.GetInstanceID() != 0 && !resolver(stored[i].m_Data.GetInstanceID(), upload, table->entries[i]))
            table->entries[i] = TilemapSpriteEntry();
    for (uint32_t i = 0; i < runtimeCount; ++i)
    {
        const int32_t sprite = tilemap.GetRuntimeSprite(i);
        if (sprite != 0 && !resolver(sprite, upload, table->entries[stored.size() + i]))
            table->entries[stored.size() + i] = TilemapSpriteEntry();
    }
    return table;
}

void AddTilemapTextureSheets(TilemapSpriteTable& table, const ShaderPropertySheet* rendererProperties)
{
    static const int32_t s_MainTex = GetPropertyNameID("_MainTex");
    static const int32_t s_MainTexTexelSize = GetPropertyNameID("_MainTex_TexelSize");
    static const int32_t s_MaskInteraction = GetPropertyNameID("_MaskInteraction");
    bool copyRenderer = false;
    // The renderer's properties are worth copying only if there is one besides the mask
    // interaction, as that one is overwritten below anyway. Otherwise the sheet starts empty.
    for (int i = 0; rendererProperties != nullptr && i < rendererProperties->GetPropertyCount(); ++i)
        copyRenderer = copyRenderer || rendererProperties->GetName(i) != s_MaskInteraction;
    for (TilemapSpriteEntry& entry : table.entries)
    {
        if (entry.mesh == nullptr)
            continue;
        // Sprites on the same texture share a sheet. The search stops at the first match, and an
        // entry that got its sheet in an earlier call is left as it is.
        for (size_t i = 0; i < table.textureSheets.size() && entry.textureSheet < 0; ++i)
            if (table.textureSheets[i]->textureID == entry.textureID)
                entry.textureSheet = int32_t(i);
        if (entry.textureSheet >= 0)
            continue;
        ShaderPropertySheet* sheet = copyRenderer ? NuvroNew<ShaderPropertySheet>(kMemRenderer, kMemRenderer, *rendererProperties)
                                                   : NuvroNew<ShaderPropertySheet>(kMemRenderer, kMemRenderer);
        // Set after the renderer's properties were copied, so that the sprite's texture, its texel
        // size and a mask interaction of 0 win over the renderer's values. The hash is computed
        // last, because it has to cover these as well.
        sheet->SetTextureIDWithSize(TexturePropertyName(s_MainTex), entry.textureID, int(entry.texelSize.z), int(entry.texelSize.w), entry.texelSize.x,
                                    entry.texelSize.y);
        sheet->SetVector(s_MainTexTexelSize, entry.texelSize);
        sheet->SetFloat(s_MaskInteraction, 0.0f);
        sheet->ComputeHash();
        TilemapTextureSheet* made = new TilemapTextureSheet(sheet);
        made->textureID = entry.textureID;
        made->layoutHash = sheet->GetLayoutHash() != 0 ? sheet->GetLayoutHash() : 1;
        entry.textureSheet = int32_t(table.textureSheets.size());
        table.textureSheets.push_back(made);
    }
}

void BuildTilemapChunkMesh(const Tilemap& tilemap, const TilemapChunkBuildSettings& settings, const TilemapSpriteTable& table, TilemapChunkCoord chunk,
                           TilemapChunkMesh& mesh)
{
    // Tiles are placed into their sub-mesh as they are visited: the group of a sub-mesh
    // keeps the totals that decide whether the next tile still fits.
    std::vector<BuildGroup> groups;
    // Most chunks have a texture or two.
    groups.reserve(4);
    mesh.subMeshes.reserve(4);
    TilemapTilePlacement placement(settings, tilemap);
    TileAppender appender(settings.color);
    // Negative sizes are raised to 0 before the cast, which would otherwise turn them into huge
    // unsigned numbers.
    const uint64_t chunkCells = uint64_t(std::max(settings.layout.width, 0)) * uint64_t(std::max(settings.layout.height, 0));
    // What is read of the last tile's sprite.
    const TilemapSpriteEntry* lastSprite = nullptr;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t channels = 0;
    ForEachTilemapChunkCell(tilemap.GetTiles(), settings.layout, chunk, [&](const Vector3Int& cell, const Tile& tile) {
        // A tile without a sprite, or whose sprite has no mesh, adds nothing and is not counted in
        // tileCount.
        const TilemapSpriteEntry* sprite = table.EntryOf(tile.m_TileSpriteIndex, (tile.m_TileFlags & kTileFlagAnimationFrame) != 0, tile.m_RuntimeFrameIndex);
        if (sprite == nullptr || sprite->mesh == nullptr)
            return;
        if (sprite != lastSprite)
        {
            lastSprite = sprite;
            vertexCount = sprite->mesh->m_VertexData.GetVertexCount();
            indexCount = sprite->mesh->GetIndexCount();
            const uint32_t spriteChannels = sprite->mesh->m_VertexData.GetChannelMask();
            // Normals and tangents are kept if the sprite has them or a material pass reads them;
            // in the second case the appender fills in the camera-facing defaults. Further texture
            // coordinate sets are kept only if the sprite has them.
            channels = kTilemapChunkBaseChannels | ((spriteChannels | settings.passChannels) & kTilemapChunkOptionalChannels) |
                       (spriteChannels & kTilemapChunkTexCoordChannels);
        }
        size_t found = groups.size();
        // The first group with room is taken, not the last one opened: a group too full for a
        // large sprite can still take a small one later. Channels have to match exactly, since a
        // sub-mesh has one set of arrays for its vertices.
        for (size_t g = 0; g < groups.size(); ++g)
        {
            const BuildGroup& candidate = groups[g];
            if (candidate.textureID == sprite->textureID && candidate.channels == channels && candidate.vertexCount + vertexCount <= kTilemapMaxGroupVertices &&
                candidate.indexCount + indexCount < kTilemapMaxGroupIndices)
            {
                found = g;
                break;
            }
        }
        if (found == groups.size())
        {
            groups.push_back(BuildGroup{sprite->textureID, channels, 0, 0});
            mesh.subMeshes.emplace_back();
            TilemapChunkSubMesh& opened = mesh.subMeshes.back();
            opened.textureID = sprite->textureID;
            opened.texelSize = sprite->texelSize;
            opened.channels = channels;
            // Room for as many tiles of this sprite as the chunk and the index limit
            // allow, so that the arrays are not regrown tile by tile.
            const uint64_t fitting = std::min<uint64_t>(indexCount != 0 ? kTilemapMaxGroupIndices / indexCount + 1 : 1, chunkCells);
            // For a sprite of 4 vertices and 6 indices in a chunk of 1024 cells, this reserves at
            // most 4096 vertices and 6144 indices, or less where the group limits are lower.
            opened.vertices.reserve(size_t(std::min<uint64_t>(fitting * vertexCount, kTilemapMaxGroupVertices)));
            opened.indices.reserve(size_t(std::min<uint64_t>(fitting * indexCount, kTilemapMaxGroupIndices)));
            if (const uint32_t sets = TilemapChunkTexCoordSets(channels); sets != 0)
                opened.texCoords.reserve(size_t(std::min<uint64_t>(fitting * vertexCount, kTilemapMaxGroupVertices)) * sets);
        }
        BuildGroup& group = groups[found];
        group.vertexCount += vertexCount;
        group.indexCount += indexCount;
        // This refers to the placement's cached matrix, which the next tile with another matrix
        // index overwrites, so it is used up within this tile.
        const Matrix4x4f& oriented = placement.OrientedMatrixOf(tile);
        appender.Append(*sprite->mesh, vertexCount, indexCount, oriented, placement.TranslationOf(cell, oriented), placement.ColorOf(tile), mesh.subMeshes[found]);
        ++mesh.tileCount;
    });
}

uint32_t GetTilemapMaterialPassChannels(int32_t materialInstanceID)
{
    Material* material = PPtr<Material>(materialInstanceID).Get();
    ShaderPassContext* context = GetGlobalShaderPassContext();
    if (material == nullptr || context == nullptr)
        return 0;
    uint32_t channels = 0;
    for (int pass = 0; pass < material->GetPassCount(); ++pass)
    {
        const uint32_t read = material->SetPass(pass, *context, 0);
        // A result with all bits set is no channel mask; merging it would ask for normals and
        // tangents that no pass reads.
        if (read != 0xFFFFFFFFu)
            channels |= read;
    }
    return channels & kTilemapChunkOptionalChannels;
}

// The orientation is compared bit by bit. A matrix that equals the identity but holds a negative
// zero counts as different, which costs a multiplication and does not change the placement.
TilemapTilePlacement::TilemapTilePlacement(const TilemapChunkBuildSettings& settings, const Tilemap& tilemap)
    : m_Settings(settings), m_Matrices(tilemap.GetTileMatrixArray()), m_Colors(tilemap.GetTileColorArray()),
      m_Layout(settings.hasGrid ? &GetCellLayout(settings.grid.layout) : nullptr),
      m_OrientationIsIdentity(std::memcmp(settings.orientation.m_Data, Matrix4x4f::identity.m_Data, sizeof(settings.orientation.m_Data)) == 0)
{
}

const Matrix4x4f& TilemapTilePlacement::OrientedMatrixOf(const Tile& tile)
{
    // Every index outside the array reads as the identity, so all of them share one entry.
    const uint32_t index = tile.m_TileMatrixIndex < m_Matrices.size() ? tile.m_TileMatrixIndex : 0xFFFFFFFFu;
    // Neighbouring tiles often share a matrix, so the product is recomputed only when the index
    // changes. The returned reference is good until a call with another index.
    if (index != m_LastMatrixIndex)
    {
        const Matrix4x4f& tileMatrix = index != 0xFFFFFFFFu ? m_Matrices[index].m_Data : Matrix4x4f::identity;
        if (m_OrientationIsIdentity)
            m_Oriented = tileMatrix;
        else
            MultiplyMatrices4x4(m_Settings.orientation, tileMatrix, m_Oriented);
        m_LastMatrixIndex = index;
    }
    return m_Oriented;
}

Matrix4x4f TilemapTilePlacement::MatrixOf(const Vector3Int& cell, const Tile& tile)
{
    Matrix4x4f placed = OrientedMatrixOf(tile);
    // Computed from the oriented matrix while its own translation column is still in place; the
    // three writes after it replace that column.
    const Vector3f translation = TranslationOf(cell, placed);
    placed.Get(0, 3) = translation.x;
    placed.Get(1, 3) = translation.y;
    placed.Get(2, 3) = translation.z;
    return placed;
}

TilemapChunkBuildSettings MakeTilemapChunkBuildSettings(const Tilemap& tilemap, int32_t width, int32_t height, int32_t sortOrder)
{
    TilemapChunkBuildSettings settings;
    const Grid* grid = tilemap.GetParentGrid();
    settings.hasGrid = grid != nullptr;
    if (grid != nullptr)
        settings.grid = grid->GetLayoutParams();
    settings.layout = TilemapChunkLayout{width, height, sortOrder, grid != nullptr && grid->GetCellLayout() == kHexagon};
    settings.orientation = tilemap.GetTileOrientationMatrix();
    settings.anchorOffset = tilemap.CellToLocalInterpolated(tilemap.GetTileAnchor());
    settings.color = tilemap.GetColor();
    return settings;
}

TilemapChunk* TilemapChunkCache::Find(TilemapChunkCoord coord)
{
    const auto found = m_Chunks.find(coord);
    return found != m_Chunks.end() ? &found->second : nullptr;
}

const TilemapChunk* TilemapChunkCache::Find(TilemapChunkCoord coord) const
{
    const auto found = m_Chunks.find(coord);
    return found != m_Chunks.end() ? &found->second : nullptr;
}

void TilemapChunkCache::Clear()
{
    // This drops the cache's own references. A mesh that a job or a render node still holds lives
    // on until that holder lets it go.
    for (auto& [coord, chunk] : m_Chunks)
        if (chunk.mesh != nullptr)
            chunk.mesh->Release();
    m_Chunks.clear();
}

bool TilemapChunkCache::AllCurrent(const TilemapChunkRange& range, const TilemapChunkLayout& layout) const
{
    bool current = true;
    layout.ForEachChunk(range, [&](TilemapChunkCoord coord) {
        // After the first missing or outdated chunk the rest are visited without a lookup, as the
        // walk has no early exit. An empty range counts as current.
        const TilemapChunk* chunk = current ? Find(coord) : nullptr;
        current = chunk != nullptr && chunk->buildStamp >= changeStamp;
    });
    return current;
}

uint32_t TilemapChunkCache::BuildChunks(const TilemapChunkRange& range, int32_t targetStamp, const Tilemap& tilemap, const TilemapChunkBuildSettings& settings)
{
    std::vector<TilemapChunkCoord> toBuild;
    settings.layout.ForEachChunk(range, [&](TilemapChunkCoord coord) {
        // Chunks are inserted and chosen in a first pass, so that the sprite table, which resolves
        // the tilemap's sprites, is not made when nothing needs building. A new chunk is built
        // whatever its stamp.
        auto [found, inserted] = m_Chunks.try_emplace(coord);
        if (inserted)
            found->second.mesh = new TilemapChunkMesh();
        else if (found->second.buildStamp >= targetStamp)
            return;
        toBuild.push_back(coord);
    });
    if (toBuild.empty())
        return 0;
    TilemapSpriteTable* table = MakeTilemapSpriteTable(tilemap);
    for (const TilemapChunkCoord& coord : toBuild)
    {
        TilemapChunk& chunk = m_Chunks[coord];
        // The previous build's job lets its reference go when it ends; a mesh still held
        // after that (by a render node) keeps what it drew and the chunk builds anew.
        chunk.mesh->SyncBuild();
        if (chunk.mesh->RefCount() > 1)
        {
            chunk.mesh->Release();
            chunk.mesh = new TilemapChunkMesh();
        }
        chunk.mesh->subMeshes.clear();
        chunk.mesh->tileCount = 0;
        chunk.buildStamp = targetStamp;
        // The job's references are taken before it is scheduled, because it may run and release
        // them before ScheduleJob returns.
        table->AddRef();
        chunk.mesh->AddRef();
        ChunkBuildJob* job = new ChunkBuildJob{&tilemap, settings, table, coord, chunk.mesh};
        ScheduleJob(chunk.mesh->buildFence, &ChunkBuildJob::Run, job);
        tilemap.AddPendingReader(chunk.mesh->buildFence);
    }
    // Gives up the reference from making the table. The table goes with its last holder, which is
    // often the last job to finish.
    table->Release();
    return static_cast<uint32_t>(toBuild.size());
}

void TilemapChunkCache::CollectVisibleChunks(const TilemapChunkRange& range, const TilemapChunkLayout& layout, int32_t frame, std::vector<TilemapChunkMesh*>& out)
{
    layout.ForEachChunk(range, [&](TilemapChunkCoord coord) {
        if (TilemapChunk* chunk = Find(coord))
        {
            // The caller gets a reference with each mesh and has to release it. While it is held,
            // BuildChunks gives the chunk a new mesh rather than refilling this one. The mesh's
            // build may still be running at this point.
            chunk->mesh->AddRef();
            out.push_back(chunk->mesh);
            chunk->lastVisibleFrame = frame;
        }
    });
}

void TilemapChunkCache::EvictChunks(uint32_t visibleChunks, uint32_t maxChunks, uint32_t maxFrameAge, int32_t frame)
{
    // The visible count can raise the limit: with a maximum of 16 and 20 visible chunks, 20 are
    // kept.
    const size_t keep = std::max<size_t>(maxChunks, visibleChunks);
    if (m_Chunks.size() <= keep)
        return;
    std::vector<std::pair<int32_t, TilemapChunkCoord>> byAge;
    byAge.reserve(m_Chunks.size());
    for (const auto& [coord, chunk] : m_Chunks)
        byAge.push_back({chunk.lastVisibleFrame, coord});
    // Newest first; ties in any order.
    std::stable_sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    while (m_Chunks.size() > keep && !byAge.empty())
    {
        const auto [lastSeen, coord] = byAge.back();
        // With a maximum age of 10, a chunk last seen in frame 100 stays through frame 110 and may
        // go in frame 111. The list ends with the oldest chunk, so once that one is too young, the
        // others are as well. The sum is taken in 64 bits to keep it from overflowing.
        if (int64_t(lastSeen) + int64_t(maxFrameAge) >= int64_t(frame))
            break;
        byAge.pop_back();
        TilemapChunk& chunk = m_Chunks[coord];
        chunk.mesh->Release();
        m_Chunks.erase(coord);
    }
}

void TilemapChunkCache::SyncBuilds() const
{
    // Waits for the builds of the chunks still in the cache; a mesh that was replaced or evicted
    // is no longer reached from here.
    for (const auto& [coord, chunk] : m_Chunks)
        if (chunk.mesh != nullptr)
            chunk.mesh->SyncBuild();
}
