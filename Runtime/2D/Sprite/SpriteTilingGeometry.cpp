/*
 * Builds the mesh of a nine-sliced or tiled sprite in two stages. PrepareSpriteTiledMesh cuts the
 * draw area into at most nine sections, counts their quads, sizes the mesh and fills a record; the
 * job started by ScheduleSpriteTilingJob then writes vertices and indices from that record. Both
 * stages take tile counts from SpriteTileCounts, so the size reserved first has to cover what is
 * written later. Prepare also takes a mesh reference, which the job or DiscardSpriteTilingJob
 * gives back. When the counts are zero or over the limits, one quad is written at once and no job
 * is left to run.
 */
#include "Runtime/2D/Sprite/SpriteTilingGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{

// One part of an axis measured twice: its length in the sprite itself, which drives the uvs, and
// its length in the drawn area, which drives the positions.
struct AxisPart
{
    float natural;
    float drawn;
};

// Left/middle/right (or bottom/middle/top) parts of one axis.
void AxisParts(float lowBorder, float highBorder, float natural, float drawSize, AxisPart parts[3])
{
    const float absolute = std::fabs(drawSize);
    const float borders = lowBorder + highBorder;
    // Borders that do not fit shrink in proportion. With borders 1 and 1 and a draw size of 1 the
    // scale is 0.5, so each border draws 0.5 and the middle gets 1 - 2 = -1, which the section
    // loop skips.
    const float scale = borders > absolute ? absolute / borders : 1.0f;
    parts[0] = {lowBorder, lowBorder * scale};
    parts[1] = {natural - borders, absolute - borders};
    parts[2] = {highBorder, highBorder * scale};
}

// The 16-bit format set here has to match the two-byte writes in WriteIndex.
void ResizeTilingMesh(SharedMeshData& mesh, uint32_t vertexCount, uint32_t indexCount)
{
    mesh.ResizeVertices(vertexCount);
    mesh.m_IndexFormat = kMeshIndexFormat16;
    mesh.ResizeIndices(indexCount);
}

void SetSingleSubMesh(SharedMeshData& mesh, uint32_t indexCount, uint32_t vertexCount)
{
    SharedMeshSubMesh subMesh;
    subMesh.indexCount = subMesh.triangleIndexCount = indexCount;
    subMesh.vertexCount = vertexCount;
    mesh.subMeshes.assign(1, subMesh);
}

// Writes straight into the position and first uv channels, so the mesh must already be sized past
// this vertex.
void WriteVertex(SharedMeshData& mesh, uint32_t vertex, float x, float y, float u, float v)
{
    float* position = mesh.m_VertexData.GetChannelIterator(kShaderChannelVertex).As<float>(vertex);
    position[0] = x;
    position[1] = y;
    position[2] = 0;
    float* uv = mesh.m_VertexData.GetChannelIterator(kShaderChannelTexCoord0).As<float>(vertex);
    uv[0] = u;
    uv[1] = v;
}

// The offset is in bytes: entry 5 starts at byte 10. The value is cut to 16 bits, so vertex
// numbers must stay below 65536.
void WriteIndex(SharedMeshData& mesh, uint32_t at, uint32_t value)
{
    const uint16_t index = static_cast<uint16_t>(value);
    std::memcpy(mesh.m_IndexBuffer.data() + static_cast<size_t>(at) * 2, &index, 2);
}

// One quad over origin .. origin + size with the whole uv rectangle.
void WriteFallbackQuad(SharedMeshData& mesh, const Vector2f& origin, const Vector2f& size, const Vector4f& uv)
{
    ResizeTilingMesh(mesh, 4, 6);
    WriteVertex(mesh, 0, origin.x, origin.y, uv.x, uv.y);
    WriteVertex(mesh, 1, origin.x, origin.y + size.y, uv.x, uv.w);
    WriteVertex(mesh, 2, origin.x + size.x, origin.y + size.y, uv.z, uv.w);
    WriteVertex(mesh, 3, origin.x + size.x, origin.y, uv.z, uv.y);
    const uint32_t indices[6] = {0, 1, 3, 1, 2, 3};
    for (uint32_t i = 0; i < 6; ++i)
        WriteIndex(mesh, i, indices[i]);
    SetSingleSubMesh(mesh, 6, 4);
    mesh.RefreshView();
}

// Gets the uv rectangle by mapping the two opposite corners of the sprite's rectangle, in units
// relative to the pivot. A 100 x 50 rectangle at 100 pixels per unit with a centred pivot asks for
// (-0.5, -0.25) and (0.5, 0.25). If either corner cannot be mapped, the full 0..1 range is used; a
// sprite that is not a Sprite supplies its own outer uvs.
Vector4f SpriteUVRectangle(RenderableSprite& sprite)
{
    const Sprite* real = dynamic_cast<const Sprite*>(&sprite);
    if (real == nullptr)
        return sprite.GetOuterUVs();
    const Rectf& rect = sprite.GetRect();
    const float ppu = sprite.GetPixelsPerUnit();
    const Vector2f pivot = sprite.GetNormalizedPivot();
    const Vector2f size(rect.width / ppu, rect.height / ppu);
    Vector2f low(0, 0), high(1, 1);
    if (!real->GetRenderRecord().ComputeUV(Vector2f(-pivot.x * size.x, -pivot.y * size.y), pivot, rect, low) ||
        !real->GetRenderRecord().ComputeUV(Vector2f((1 - pivot.x) * size.x, (1 - pivot.y) * size.y), pivot, rect, high))
        return Vector4f(0, 0, 1, 1);
    return Vector4f(low.x, low.y, high.x, high.y);
}

// Takes over the record and the mesh reference added in PrepareSpriteTiledMesh. The release comes
// first because the mesh pointer is read from the record.
void RunSpriteTilingJob(void* data)
{
    SpriteTilingRecord* record = static_cast<SpriteTilingRecord*>(data);
    GenerateSpriteTiledGeometry(*record);
    record->mesh->Release();
    NuvroDelete(record, kMemTempJobAlloc);
}
} // namespace

// Pairs three columns with three rows and packs the non-empty sections at the front of the array,
// so a section's place in the array can differ from its index field. With borders 1 and 1, natural
// width 4 and draw width 10, the columns start at 0, 1 and 3 in the sprite and at 0, 1 and 9 in
// the drawing.
int ComputeSpriteTilingSections(const Vector4f& border, const Vector2f& origin, const Vector2f& drawSize, const Vector2f& naturalSize,
                                SpriteTilingSection sections[9])
{
    AxisPart columns[3], rows[3];
    AxisParts(border.x, border.z, naturalSize.x, drawSize.x, columns);
    AxisParts(border.y, border.w, naturalSize.y, drawSize.y, rows);
    int count = 0;
    float rowNatural = 0, rowDrawn = 0;
    for (int row = 0; row < 3; ++row)
    {
        const AxisPart& r = rows[row];
        if (r.natural > 0 && r.drawn > 0)
        {
            float columnNatural = 0, columnDrawn = 0;
            for (int column = 0; column < 3; ++column)
            {
                const AxisPart& c = columns[column];
                if (c.natural > 0 && c.drawn > 0)
                {
                    SpriteTilingSection& section = sections[count++];
                    section.index = row * 3 + column;
                    section.naturalOffset = Vector2f(columnNatural, rowNatural);
                    section.naturalSize = Vector2f(c.natural, r.natural);
                    section.drawnSize = Vector2f(c.drawn, r.drawn);
                    // A negative draw size lays the sections out from origin + size.
                    section.position = Vector2f(origin.x + columnDrawn + (drawSize.x < 0 ? drawSize.x : 0),
                                                origin.y + rowDrawn + (drawSize.y < 0 ? drawSize.y : 0));
                }
                // Offsets advance even past a skipped part, so the right border still samples its
                // own place in the sprite when the middle is not drawn. Clamping at zero keeps a
                // negative middle from pulling the next part back.
                columnNatural += std::max(c.natural, 0.0f);
                columnDrawn += std::max(c.drawn, 0.0f);
            }
        }
        rowNatural += std::max(r.natural, 0.0f);
        rowDrawn += std::max(r.drawn, 0.0f);
    }
    return count;
}

// Gives the tiles per axis. Without adaptive, filling keeps the fraction, so 2.5 means two whole
// tiles and a half one, while counting rounds it up to 3 quads. With adaptive the result is a
// whole number in both cases.
Vector2f SpriteTileCounts(const SpriteTilingSection& section, float stretch, bool adaptive, bool forFill)
{
    Vector2f counts;
    for (int axis = 0; axis < 2; ++axis)
    {
        const float natural = axis == 0 ? section.naturalSize.x : section.naturalSize.y;
        const float drawn = axis == 0 ? section.drawnSize.x : section.drawnSize.y;
        const float r = drawn / natural;
        float count;
        if (!adaptive)
            count = forFill ? r : (r == 0 ? 0 : std::ceil(r));
        else
        {
            const float whole = std::floor(r);
            // At least one tile is kept, so a section smaller than its natural size is still drawn
            // and the later division by the count never meets zero.
            count = std::max(1.0f, r - whole > natural * stretch ? whole + 1 : whole);
        }
        (axis == 0 ? counts.x : counts.y) = count;
    }
    return counts;
}

// Adds up four vertices and six indices per tile. Outside tiled mode each section is one stretched
// quad, so nine sections need 36 vertices and 54 indices.
void CountSpriteTiledGeometry(float stretch, int drawMode, bool adaptive, const SpriteTilingSection* sections, int count, uint32_t& indexCount,
                              uint32_t& vertexCount)
{
    uint64_t indices = 0, vertices = 0;
    for (int i = 0; i < count; ++i)
    {
        uint64_t tiles = 1;
        if (drawMode == kSpriteTilingDrawModeTiled)
        {
            const Vector2f counts = SpriteTileCounts(sections[i], stretch, adaptive, false);
            tiles = static_cast<uint64_t>(counts.x) * static_cast<uint64_t>(counts.y);
        }
        vertices += 4 * tiles;
        indices += 6 * tiles;
    }
    // Counts past 32 bits are far over the limits: they stay over them.
    vertexCount = static_cast<uint32_t>(std::min<uint64_t>(vertices, 0xFFFFFFFFu));
    indexCount = static_cast<uint32_t>(std::min<uint64_t>(indices, 0xFFFFFFFFu));
}

// Returns true when a record is waiting in job for ScheduleSpriteTilingJob or
// DiscardSpriteTilingJob, and false when the mesh already holds the finished fallback quad and job
// has been reset.
bool PrepareSpriteTiledMesh(SharedMeshData& mesh, const Vector2f& size, int drawMode, bool adaptive, RenderableSprite& sprite, SpriteTilingJobData& job,
                            float stretch)
{
    const Rectf& rect = sprite.GetRect();
    const float ppu = sprite.GetPixelsPerUnit();
    const Vector2f pivot = sprite.GetNormalizedPivot();
    const Vector4f border = sprite.GetBorder();
    SpriteTilingRecord* record = NuvroNew<SpriteTilingRecord>(kMemTempJobAlloc);
    record->naturalFullSize = Vector2f(rect.width / ppu, rect.height / ppu);
    // The drawn area is placed so that the pivot lies at zero: width 10 with pivot 0.5 starts at
    // -5.
    const Vector2f origin(-pivot.x * size.x, -pivot.y * size.y);
    record->sectionCount = ComputeSpriteTilingSections(Vector4f(border.x / ppu, border.y / ppu, border.z / ppu, border.w / ppu), origin, size,
                                                       record->naturalFullSize, record->sections);
    record->stretch = stretch;
    record->adaptive = adaptive;
    record->drawMode = drawMode;
    uint32_t indexCount = 0, vertexCount = 0;
    CountSpriteTiledGeometry(stretch, drawMode, adaptive, record->sections, record->sectionCount, indexCount, vertexCount);
    record->uvRect = SpriteUVRectangle(sprite);

    // Empty geometry, such as from a zero draw size, takes the fallback silently; only counts over
    // a limit are reported.
    if (vertexCount < 1 || vertexCount > kSpriteTilingMaxVertices || indexCount < 1 || indexCount > kSpriteTilingMaxIndices)
    {
        if (vertexCount != 0 && indexCount != 0)
            ErrorString(FormatString("Cannot generate 9 slice most likely because the size is too big. Requires %d vertices and %d indices",
                               static_cast<int>(vertexCount), static_cast<int>(indexCount))
                            .c_str());
        WriteFallbackQuad(mesh, origin, size, record->uvRect);
        NuvroDelete(record, kMemTempJobAlloc);
        job = SpriteTilingJobData();
        return false;
    }
    ResizeTilingMesh(mesh, vertexCount, indexCount);
    // Keeps the mesh alive until the job has written it or the work is discarded.
    mesh.AddRef();
    record->mesh = &mesh;
    job.meshData = &mesh;
    job.record = record;
    job.started = false;
    return true;
}

// Writes every section into the mesh sized beforehand; t and j are the next free vertex and index
// and run on across sections.
void GenerateSpriteTiledGeometry(const SpriteTilingRecord& record)
{
    SharedMeshData& mesh = *record.mesh;
    const uint32_t vertexCapacity = mesh.m_VertexData.GetVertexCount();
    const uint32_t indexCapacity = mesh.GetIndexCount();
    const Vector4f& uv = record.uvRect;
    uint32_t t = 0, j = 0;
    for (int s = 0; s < record.sectionCount; ++s)
    {
        const SpriteTilingSection& section = record.sections[s];
        Vector2f counts(1, 1);
        Vector2f tile = section.drawnSize;
        if (record.drawMode == kSpriteTilingDrawModeTiled)
        {
            counts = SpriteTileCounts(section, record.stretch, record.adaptive, true);
            // Adaptive tiles stretch to fill the section exactly: a drawn width of 5 with two
            // tiles gives 2.5 each. Otherwise tiles keep their natural size and the last one is
            // cut.
            tile = record.adaptive ? Vector2f(section.drawnSize.x / counts.x, section.drawnSize.y / counts.y) : section.naturalSize;
        }
        // Rounding up counts a cut tile as a full quad, matching the earlier count. Using double
        // keeps a huge product from wrapping around and passing the capacity test.
        const double tiles = std::ceil(static_cast<double>(counts.x)) * std::ceil(static_cast<double>(counts.y));
        if (t + 4 * tiles > vertexCapacity || j + 6 * tiles > indexCapacity)
        {
            ErrorString(FormatString("Only allocated %d,%d but needs %d, %d for Sprite tiling generation", static_cast<int>(vertexCapacity),
                               static_cast<int>(indexCapacity), static_cast<int>(t + 4 * tiles), static_cast<int>(j + 6 * tiles))
                            .c_str());
            // What was written so far is kept; the draw covers only it, never a stale tail.
            SetSingleSubMesh(mesh, j, t);
            mesh.RefreshView();
            return;
        }
        // The section's bounds in the sprite become its share of the uv rectangle. For natural
        // width 4, offset 1 and size 2, a 0..1 range gives 0.25 to 0.75.
        const float l0 = uv.x + (uv.z - uv.x) * section.naturalOffset.x / record.naturalFullSize.x;
        const float l1 = uv.y + (uv.w - uv.y) * section.naturalOffset.y / record.naturalFullSize.y;
        const float l2 = uv.x + (uv.z - uv.x) * (section.naturalOffset.x + section.naturalSize.x) / record.naturalFullSize.x;
        const float l3 = uv.y + (uv.w - uv.y) * (section.naturalOffset.y + section.naturalSize.y) / record.naturalFullSize.y;
        for (int row = 0; row < counts.y; ++row)
        {
            // Only the last tile can be partial. With a count of 2.5, rows 0 and 1 get 1 and row 2
            // gets 0.5; position and uv are cut by the same fraction, so the image is cropped
            // rather than squeezed.
            const float rowFraction = counts.y - row > 1 || record.adaptive ? 1.0f : counts.y - row;
            const float top = l3 * rowFraction + l1 * (1 - rowFraction);
            const float y0 = section.position.y + row * tile.y;
            const float y1 = section.position.y + (row + rowFraction) * tile.y;
            for (int column = 0; column < counts.x; ++column)
            {
                const float columnFraction = counts.x - column > 1 || record.adaptive ? 1.0f : counts.x - column;
                const float right = l2 * columnFraction + l0 * (1 - columnFraction);
                const float x0 = section.position.x + column * tile.x;
                const float x1 = section.position.x + (column + columnFraction) * tile.x;
                WriteVertex(mesh, t + 0, x0, y0, l0, l1);
                WriteVertex(mesh, t + 1, x1, y0, right, l1);
                WriteVertex(mesh, t + 2, x1, y1, right, top);
                WriteVertex(mesh, t + 3, x0, y1, l0, top);
                const uint32_t quad[6] = {t, t + 2, t + 1, t, t + 3, t + 2};
                for (uint32_t k = 0; k < 6; ++k)
                    WriteIndex(mesh, j + k, quad[k]);
                t += 4;
                j += 6;
            }
        }
    }
    mesh.RefreshView();
}

// Hands the record to the job system. Clearing the pointer makes a second call do nothing, and
// DiscardSpriteTilingJob can no longer delete a record the job is using.
void ScheduleSpriteTilingJob(SpriteTilingJobData& job, JobFence& fence)
{
    SpriteTilingRecord* record = static_cast<SpriteTilingRecord*>(job.record);
    if (record == nullptr)
        return;
    job.record = nullptr; // the job owns it and its mesh reference from here
    job.started = true;
    SharedMeshData& mesh = *record->mesh;
    // The draw range is set before scheduling, while this thread still has the mesh to itself; the
    // job changes it only if the capacity falls short.
    SetSingleSubMesh(mesh, mesh.GetIndexCount(), mesh.m_VertexData.GetVertexCount());
    ScheduleJob(fence, &RunSpriteTilingJob, record);
}

// Drops prepared work that was not scheduled: the record is deleted and the mesh reference taken
// during preparation is given back. After scheduling, that reference is the job's to release.
void DiscardSpriteTilingJob(SpriteTilingJobData& job)
{
    if (SpriteTilingRecord* record = static_cast<SpriteTilingRecord*>(job.record))
        NuvroDelete(record, kMemTempJobAlloc);
    if (job.meshData != nullptr)
        job.meshData->Release();
    job = SpriteTilingJobData();
}

// The three functions belong together, since the record that the first one stores in the job is
// cast back by the other two.
void InstallSpriteTilingGeometry()
{
    SpriteRenderingServices& services = GetSpriteRenderingServices();
    services.generateTiledGeometry = &PrepareSpriteTiledMesh;
    services.startTilingJob = &ScheduleSpriteTilingJob;
    services.discardTilingJob = &DiscardSpriteTilingJob;
}
