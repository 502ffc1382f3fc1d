/*
 * Cuts obstacle shapes out of one navigation mesh tile and writes the result as a new tile block.
 * Each shape is brought into surface space and turned into planes, and the polygons its box
 * touches are passed on to build detail hulls. Those hulls clip a DynamicMesh made from the source
 * polygons, and the detail meshes are then clipped to match. The output is counted first,
 * allocated once and filled in a second pass that must make the same choices as the count. The
 * only state shared between calls is the atomic allocator hook.
 */
#include "Modules/AI/Carving/CarveNavMeshTile.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Modules/AI/Carving/DetailHulls.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Null selects the labelled allocation in AllocateOutput.
std::atomic<CarveTileAllocator> g_CarveTileAllocator{nullptr};

bool IsFinite(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool PositionsFinite(const Vector3f* v, int count)
{
    for (int i = 0; i < count; ++i)
        if (!IsFinite(v[i]))
            return false;
    return true;
}

// The checks of the tile store, and finite positions: carving divides by lengths taken
// from them, and its output must not carry NaN into the store.
bool IsSoundSource(const unsigned char* source, size_t sourceSize)
{
    // This has to come first: the sections and counts read below rely on a header that has passed
    // validation.
    if (NavMeshStatusFailed(ValidateNavMeshTileData(source, sourceSize)))
        return false;
    const NavMeshTileSections s = GetNavMeshTileSections(const_cast<unsigned char*>(source));
    const NavMeshDataHeader& h = *s.header;
    return PositionsFinite(reinterpret_cast<const Vector3f*>(h.bmin), 1) && PositionsFinite(reinterpret_cast<const Vector3f*>(h.bmax), 1) &&
           PositionsFinite(s.verts, h.vertCount) && PositionsFinite(s.detailVerts, h.detailVertCount);
}

void LogCarveFailure(const char* reason)
{
    char text[192];
    std::snprintf(text, sizeof(text), "Navigation mesh tile could not be carved: %s. The tile is kept uncarved.", reason);
    LogRecord record;
    record.message = text;
    record.mode = kLogModeError;
    LogMessage(record);
}

// Fills local from a world shape; false tells the caller to skip this shape and go on with the
// others. The centre moves with the surface's position and rotation, the axes only as directions.
// localBounds stays in surface space, since CalculateCarveHull subtracts the tile centre itself.
bool LocalShape(CarveLocalShape& local, const CarveShape& shape, const Matrix4x4f& inverse, const Vector3f& tileCenter)
{
    local.shape = shape.shape;
    local.center = inverse.MultiplyPoint3(shape.center) - tileCenter;
    local.extents = shape.extents;
    local.xAxis = inverse.MultiplyVector3(shape.xAxis);
    local.yAxis = inverse.MultiplyVector3(shape.yAxis);
    local.zAxis = inverse.MultiplyVector3(shape.zAxis);
    TransformMinMaxAABBSlow(shape.bounds, inverse, local.localBounds);
    // A shape with infinite or NaN values would only spread NaN through the hull.
    return IsFinite(local.center) && IsFinite(local.extents) && IsFinite(local.xAxis) && IsFinite(local.yAxis) && IsFinite(local.zAxis) &&
           IsFinite(local.localBounds.m_Min) && IsFinite(local.localBounds.m_Max);
}

bool BoxesOverlap(const MinMaxAABB& a, const MinMaxAABB& b)
{
    // Boxes that merely touch count as overlapping.
    return a.m_Min.x <= b.m_Max.x && a.m_Max.x >= b.m_Min.x && a.m_Min.y <= b.m_Max.y && a.m_Max.y >= b.m_Min.y && a.m_Min.z <= b.m_Max.z &&
           a.m_Max.z >= b.m_Min.z;
}

// Border link of a polygon edge A -> B without an internal neighbour: the side whose border
// both ends lie within 0.01 of, when the edge runs in that side's winding direction.
uint16_t BorderLink(const Vector3f& a, const Vector3f& b, const float* bmin, const float* bmax)
{
    // Polygons run clockwise with x right and z up, so the +x side is walked with falling z. An
    // edge from (10, 0, 6) to (10, 0, 4) in a tile whose bmax x is 10 gets direction 0; the same
    // edge walked the other way does not. Directions 2, 4 and 6 are +z, -x and +z's opposite.
    const auto near = [](float p, float q, float border) { return std::fmax(std::fabs(p - border), std::fabs(q - border)) < 0.01f; };
    if (b.z - a.z < 0.0f && near(a.x, b.x, bmax[0]))
        return kNavMeshExternalLink | 0;
    if (b.x - a.x > 0.0f && near(a.z, b.z, bmax[2]))
        return kNavMeshExternalLink | 2;
    if (b.z - a.z > 0.0f && near(a.x, b.x, bmin[0]))
        return kNavMeshExternalLink | 4;
    if (b.x - a.x < 0.0f && near(a.z, b.z, bmin[2]))
        return kNavMeshExternalLink | 6;
    // Zero leaves the edge without any neighbour.
    return 0;
}

// Boundary flags of a clipped detail triangle: an edge whose two vertices lie on a common
// polygon edge gets 1 in its two bits.
uint16_t ClippedTriangleFlags(const uint8_t* edgeBits, const uint16_t* tri)
{
    uint16_t flags = 0;
    // Edge k runs from corner k to the next one and owns bits 2k and 2k + 1. Corners with edge
    // bits 01 and 11 share polygon edge 0, so for k = 0 the flags gain 1; the same match at k = 2
    // adds 16.
    for (int k = 0; k < 3; ++k)
        if (edgeBits[tri[k]] & edgeBits[tri[(k + 1) % 3]])
            flags |= uint16_t(1u << (2 * k));
    return flags;
}

// May return null, which CarveNavMeshTile reports as a failed carve.
void* AllocateOutput(size_t size)
{
    if (const CarveTileAllocator allocate = g_CarveTileAllocator.load(std::memory_order_acquire))
        return allocate(size);
    return AllocateLabeledWithOptions(size, 16, kMemAI, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
}
}

// Blocks from the given allocator must be releasable with FreeLabeled under kMemAI, because
// CarveNavMeshTile frees them that way when it refuses a result. The release store pairs with the
// acquire load in AllocateOutput.
void SetCarveTileAllocator(CarveTileAllocator allocator)
{
    g_CarveTileAllocator.store(allocator, std::memory_order_release);
}

// On success the caller receives the block through data and its byte count through size. Every
// other result leaves them null and 0. kCarveTileCarved with null data means that nothing of the
// tile is left, so callers must tell it apart from kCarveTileUnchanged by the result, not by the
// pointer.
int32_t CarveNavMeshTile(unsigned char** data, int32_t* size, const unsigned char* source, size_t sourceSize, const CarveShape* shapes,
                         int shapeCount, const Vector3f& surfacePosition, const Quaternionf& surfaceRotation, float agentHeight,
                         float agentRadius, float q)
{
    *data = nullptr;
    *size = 0;
    // Tested before the source, so a call without shapes reports unchanged even for a bad tile.
    if (shapeCount <= 0 || shapes == nullptr)
        return kCarveTileUnchanged;
    if (source == nullptr || sourceSize < sizeof(NavMeshDataHeader))
        return kCarveTileBadSource;
    NavMeshDataHeader sourceHeader;
    std::memcpy(&sourceHeader, source, sizeof(sourceHeader));
    if (sourceHeader.magic != kNavMeshMagic || sourceHeader.version != kNavMeshVersion)
        return kCarveTileBadSource;
    if (!IsSoundSource(source, sourceSize))
        return kCarveTileBadSource;
    if (!std::isfinite(agentHeight) || !std::isfinite(agentRadius) || !std::isfinite(q))
        return kCarveTileUnchanged;

    const NavMeshTileSections src = GetNavMeshTileSections(const_cast<unsigned char*>(source));
    const NavMeshDataHeader& header = *src.header;
    const int polyCount = header.polyCount;
    const Vector3f bmin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f bmax(header.bmax[0], header.bmax[1], header.bmax[2]);
    // Carving works relative to the tile centre, which keeps coordinates small and float rounding
    // low far from the origin. c is added back when the output vertices are written.
    const Vector3f c = (bmin + bmax) * 0.5f;

    DetailMesh detail;
    DecodeDetailMesh(detail, src, c);

    // A polygon's box spans its polygon and detail vertices.
    dynamic_array<MinMaxAABB> polygonBoxes(size_t(polyCount), MinMaxAABB(), kMemTempAlloc);
    for (int p = 0; p < polyCount; ++p)
    {
        const DetailMeshPoly& record = detail.polygons[p];
        for (int v = 0; v < record.vertexCount; ++v)
            polygonBoxes[p].Encapsulate(detail.vertices[record.vertexBase + v]);
    }

    // Shapes arrive in world space and the tile lies in surface space, so one inverse serves the
    // whole loop.
    Matrix4x4f inverse;
    inverse.SetTRInverse(surfacePosition, surfaceRotation);
    dynamic_array<DetailHull> hulls(kMemTempAlloc);
    CarvePlanes planes(kMemTempAlloc);
    dynamic_array<uint8_t> marked(size_t(polyCount), uint8_t(0), kMemTempAlloc);
    Vector3f points[kCarveCapsulePointCount];
    for (int s = 0; s < shapeCount; ++s)
    {
        CarveLocalShape local;
        if (!LocalShape(local, shapes[s], inverse, c))
            continue;
        const int pointCount = BuildCarveShapePoints(local, points);
        if (pointCount == 0)
            continue;
        MinMaxAABB box;
        if (!CalculateCarveHull(planes, box, local, c, points, pointCount, agentHeight, agentRadius))
            continue;
        // Growing the box by q on all sides also marks polygons that lie just beside the hull.
        const Vector3f grow(q, q, q);
        box.m_Min -= grow;
        box.m_Max += grow;
        bool any = false;
        for (int p = 0; p < polyCount; ++p)
        {
            // Every entry is rewritten for each shape, so no mark survives from the one before.
            marked[p] = BoxesOverlap(polygonBoxes[p], box) ? 1 : 0;
            any |= marked[p] != 0;
        }
        if (any)
            BuildDetailHulls(hulls, planes, box, detail, src, marked.data(), c, q);
    }

    DynamicMesh mesh(q);
    mesh.Reserve(header.vertCount, polyCount);
    for (int v = 0; v < header.vertCount; ++v)
        mesh.AddVertex(src.verts[v] - c);
    // The source polygon's index goes in as the polygon's data. GetPolyData returns it below to
    // find the height, area and detail of whatever remains of that polygon.
    for (int p = 0; p < polyCount; ++p)
        mesh.AddPolygon(src.polys[p].verts, src.polys[p].vertCount, p);
    if (!mesh.ClipPolys(hulls))
        return kCarveTileUnchanged;
    // Polygons keep 16-bit vertex indices, and the output's internal links stop below 0x8000.
    if (mesh.GetVertexCount() > 0xffff || mesh.GetPolyCount() > 0x7fff)
    {
        LogCarveFailure("too many vertices or polygons");
        return kCarveTileFailed;
    }
    // Everything was cut away: the tile counts as carved, with no block to hand back.
    if (mesh.GetPolyCount() == 0)
        return kCarveTileCarved;

    // New vertices take the surface height of the last carved polygon that uses them.
    dynamic_array<int32_t> heightSource(size_t(mesh.GetVertexCount()), -1, kMemTempAlloc);
    // All corners of a carved polygon are marked, including those it shares with an uncarved
    // neighbour. A vertex used by uncarved polygons alone stays at -1 and keeps its source height.
    for (int p = 0; p < mesh.GetPolyCount(); ++p)
    {
        const DynamicMeshPoly& poly = mesh.GetPoly(p);
        if (poly.carved)
            for (int v = 0; v < poly.vertCount; ++v)
                heightSource[poly.verts[v]] = mesh.GetPolyData(p);
    }
    for (int v = 0; v < mesh.GetVertexCount(); ++v)
        if (heightSource[v] >= 0)
            mesh.SetVertexHeight(v, PickDetailPolyHeight(detail, heightSource[v], mesh.GetVertex(v)));

    mesh.Finalize();
    // Finalizing splits pinched polygons in two, so the count is checked again.
    if (mesh.GetPolyCount() > 0x7fff)
    {
        LogCarveFailure("too many vertices or polygons");
        return kCarveTileFailed;
    }

    dynamic_array<ClippedDetailMesh> clipped(kMemTempAlloc);
    // Runs after Finalize because each clipped piece names its polygon by index, and splitting
    // polygons later would leave those indices out of step.
    ClipDetailMeshes(clipped, mesh, detail, c, q);
    const int outPolys = mesh.GetPolyCount();
    // Maps a polygon to its clipped piece; -1 means it has none.
    dynamic_array<int32_t> clippedOf(size_t(outPolys), -1, kMemTempAlloc);
    for (size_t i = 0; i < clipped.size(); ++i)
        clippedOf[clipped[i].polygon] = int32_t(i);

    // A polygon keeps its source detail only while it keeps its source vertex count: a
    // neighbour's collapsed edge may have merged two of its vertices, and the source
    // triangles would then index past its detail vertices.
    const auto keepsSourceDetail = [&](int p) {
        const DynamicMeshPoly& poly = mesh.GetPoly(p);
        return poly.carved == 0 && poly.vertCount == src.polys[mesh.GetPolyData(p)].vertCount;
    };
    // This pass picks among copied source detail, a clipped piece and a plain fan in the same
    // order as the writing pass. If the two ever differ, the block has the wrong size. The sums
    // are 64-bit so that they can be compared with the limit before narrowing.
    int64_t detailVerts = 0, detailTris = 0;
    for (int p = 0; p < outPolys; ++p)
    {
        const DynamicMeshPoly& poly = mesh.GetPoly(p);
        if (keepsSourceDetail(p))
        {
            const NavMeshPolyDetail& sourceDetail = src.detailMeshes[mesh.GetPolyData(p)];
            detailVerts += sourceDetail.vertCount;
            detailTris += sourceDetail.triCount;
        }
        else if (clippedOf[p] >= 0)
        {
            const ClippedDetailMesh& piece = clipped[clippedOf[p]];
            // Detail indices count from the polygon's vertices, in 16 bits.
            if (piece.vertices.size() + poly.vertCount > 0xffff || piece.triangles.size() / 3 > 0xffff)
            {
                LogCarveFailure("a detail mesh has too many vertices");
                return kCarveTileFailed;
            }
            detailVerts += int64_t(piece.vertices.size());
            detailTris += int64_t(piece.triangles.size() / 3);
        }
        else
            detailTris += poly.vertCount - 2;
    }
    const int64_t outVerts = mesh.GetVertexCount();
    // Bytes per element: 12 for a vertex, 32 for a polygon, 12 for its detail record, 12 for a
    // detail vertex and 8 for a detail triangle. One quad with a plain fan needs the header plus
    // 48 + 32 + 12 + 0 + 16 = 108 bytes.
    const int64_t total = int64_t(sizeof(NavMeshDataHeader)) + 12 * outVerts + 32 * int64_t(outPolys) + 12 * int64_t(outPolys) + 12 * detailVerts +
                          8 * detailTris;
    if (total > INT32_MAX)
    {
        LogCarveFailure("the carved tile is too large");
        return kCarveTileFailed;
    }
    unsigned char* block = static_cast<unsigned char*>(AllocateOutput(size_t(total)));
    if (block == nullptr)
    {
        LogCarveFailure("out of memory for the carved tile");
        return kCarveTileFailed;
    }
    // Polygons with few corners leave vertex and neighbour slots unwritten; zeroing gives those
    // and any padding a fixed value.
    std::memset(block, 0, size_t(total));

    // Copying the source header keeps the tile's bounds, against which the border links are
    // tested, along with its other fields.
    NavMeshDataHeader outHeader = header;
    outHeader.polyCount = outPolys;
    outHeader.vertCount = int32_t(outVerts);
    outHeader.detailMeshCount = outPolys;
    outHeader.detailVertCount = int32_t(detailVerts);
    outHeader.detailTriCount = int32_t(detailTris);
    // The source's tree describes the old polygons, and total reserves no space for a new one.
    outHeader.bvNodeCount = 0;
    std::memcpy(block, &outHeader, sizeof(outHeader));
    // Must follow the header copy, since the section positions depend on the counts stored in the
    // block.
    const NavMeshTileSections out = GetNavMeshTileSections(block);

    // Written before the polygons, because the border links and the edge distances below read
    // these final positions.
    for (int v = 0; v < outVerts; ++v)
        out.verts[v] = mesh.GetVertex(v) + c;

    uint32_t vertBase = 0, triBase = 0;
    for (int p = 0; p < outPolys; ++p)
    {
        const DynamicMeshPoly& poly = mesh.GetPoly(p);
        const NavMeshPoly& sourcePoly = src.polys[mesh.GetPolyData(p)];
        NavMeshPoly& target = out.polys[p];
        const int n = poly.vertCount;
        for (int v = 0; v < n; ++v)
        {
            target.verts[v] = poly.verts[v];
            target.neis[v] = poly.neighbours[v];
        }
        // The flags are a single bit chosen by the area: area 3 gives 8.
        target.flags = 1u << sourcePoly.area;
        target.vertCount = uint8_t(n);
        target.area = sourcePoly.area;
        // Only edges without an internal neighbour are tried, so links set by the mesh are kept.
        for (int v = 0; v < n; ++v)
            if (target.neis[v] == 0)
                target.neis[v] = BorderLink(out.verts[poly.verts[v]], out.verts[poly.verts[(v + 1) % n]], header.bmin, header.bmax);

        NavMeshPolyDetail& targetDetail = out.detailMeshes[p];
        targetDetail.triBase = triBase;
        if (keepsSourceDetail(p))
        {
            const NavMeshPolyDetail& sourceDetail = src.detailMeshes[mesh.GetPolyData(p)];
            targetDetail.vertBase = vertBase;
            targetDetail.vertCount = sourceDetail.vertCount;
            targetDetail.triCount = sourceDetail.triCount;
            // Vertices and triangles are copied unchanged: triangle indices count from the
            // polygon's own corners, so only the two bases differ in the new tile.
            std::memcpy(out.detailVerts + vertBase, src.detailVerts + sourceDetail.vertBase, sizeof(Vector3f) * sourceDetail.vertCount);
            std::memcpy(out.detailTris + triBase, src.detailTris + sourceDetail.triBase, sizeof(NavMeshDetailTri) * sourceDetail.triCount);
        }
        else if (clippedOf[p] >= 0)
        {
            const ClippedDetailMesh& piece = clipped[clippedOf[p]];
            const int pieceVerts = int(piece.vertices.size());
            targetDetail.vertBase = vertBase;
            targetDetail.vertCount = uint16_t(pieceVerts);
            targetDetail.triCount = uint16_t(piece.triangles.size() / 3);
            // One bit per polygon edge, so a byte has room for edges 0 to 7.
            dynamic_array<uint8_t> edgeBits(size_t(pieceVerts), uint8_t(0), kMemTempAlloc);
            for (int v = 0; v < pieceVerts; ++v)
            {
                // The piece's vertices are already in surface space, so c is not added here.
                out.detailVerts[vertBase + v] = piece.vertices[v];
                for (int e = 0; e < n; ++e)
                {
                    float t;
                    // The limit is a squared distance, so a vertex within 0.01 of an edge, seen
                    // from above, lies on it. A vertex at a polygon corner collects the bits of
                    // both edges.
                    if (SqrDistancePointSegment2D(&t, piece.vertices[v], out.verts[poly.verts[e]], out.verts[poly.verts[(e + 1) % n]]) < 1e-4f)
                        edgeBits[v] |= uint8_t(1u << e);
                }
            }
            for (int t = 0; t < targetDetail.triCount; ++t)
            {
                const uint16_t* tri = piece.triangles.data() + 3 * t;
                NavMeshDetailTri& targetTri = out.detailTris[triBase + t];
                // Indices below n name the polygon's corners, so the piece's vertices start at n:
                // in a quad, piece vertex 0 becomes 4.
                for (int k = 0; k < 3; ++k)
                    targetTri.v[k] = uint16_t(tri[k] + n);
                targetTri.flags = ClippedTriangleFlags(edgeBits.data(), tri);
            }
        }
        else
        {
            targetDetail.vertBase = 0;
            targetDetail.vertCount = 0;
            targetDetail.triCount = uint16_t(n - 2);
            // The fan uses the polygon's corners alone and needs no detail vertices. A quad gives
            // the triangles (0, 1, 2) and (0, 2, 3).
            for (int t = 0; t < n - 2; ++t)
                out.detailTris[triBase + t] = NavMeshDetailTri{{0, uint16_t(t + 1), uint16_t(t + 2)}, NavMeshFanTriangleFlags(t, n)};
        }
        // Both bases advance by what was just written, whichever branch ran, so the next polygon's
        // detail follows without a gap.
        vertBase += targetDetail.vertCount;
        triBase += targetDetail.triCount;
    }

    // Finite sources and shapes keep every position finite unless their sums overflow; such
    // a tile is refused rather than handed to the store.
    if (!PositionsFinite(out.verts, outHeader.vertCount) || !PositionsFinite(out.detailVerts, outHeader.detailVertCount))
    {
        // data and size have not been set yet, so the caller never sees the freed block.
        FreeLabeled(block, kMemAI);
        LogCarveFailure("positions out of range");
        return kCarveTileFailed;
    }
    *data = block;
    *size = int32_t(total);
    return kCarveTileCarved;
}
