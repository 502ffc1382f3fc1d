/*
 * Measures, addresses, checks and byte-swaps tile blocks in place, without allocating. The size
 * calculation and the section walk share one layout, and both depend on counts from a header in
 * native byte order. Validation therefore confirms magic, version and exact size before it forms
 * section pointers, and checks the contents after that. A foreign block needs its header swapped
 * first and its sections second; going from native to foreign, the order is reversed.
 */
#include "Modules/AI/NavMesh/NavMeshTileData.h"

#include <cstring>

#include "Runtime/Utilities/ByteCursor.h"

// Sums in 64 bits, since a count near the 32-bit limit times its record size would overflow an
// int. Two quads with 6 vertices, 1 detail vertex, 6 detail triangles and 3 tree nodes give 72 +
// 72 + 64 + 24 + 12 + 48 + 48 = 340.
int64_t NavMeshDataSize(const NavMeshDataHeader& header)
{
    const int32_t counts[] = {header.vertCount,       header.polyCount,      header.detailMeshCount, header.detailVertCount,
                              header.detailTriCount, header.bvNodeCount};
    // Paired by position with the counts above, so a changed record size must be changed here, in
    // GetNavMeshTileSections and in the swap code together.
    const int64_t sizes[] = {12, 32, 12, 12, 8, 16};
    int64_t total = int64_t(sizeof(NavMeshDataHeader));
    for (int i = 0; i < 6; ++i)
    {
        if (counts[i] < 0)
            return -1;
        total += int64_t(counts[i]) * sizes[i];
    }
    return total;
}

// Does no checking: the counts must be non-negative and describe memory that is really there. The
// pointers alias the block and last only as long as it does. An empty section points to where the
// next one starts, except the tree, which becomes null.
NavMeshTileSections GetNavMeshTileSections(unsigned char* data)
{
    NavMeshTileSections s;
    s.header = reinterpret_cast<NavMeshDataHeader*>(data);
    unsigned char* p = data + sizeof(NavMeshDataHeader);
    s.verts = reinterpret_cast<Vector3f*>(p);
    p += size_t(s.header->vertCount) * 12;
    s.polys = reinterpret_cast<NavMeshPoly*>(p);
    p += size_t(s.header->polyCount) * 32;
    s.detailMeshes = reinterpret_cast<NavMeshPolyDetail*>(p);
    p += size_t(s.header->detailMeshCount) * 12;
    s.detailVerts = reinterpret_cast<Vector3f*>(p);
    p += size_t(s.header->detailVertCount) * 12;
    s.detailTris = reinterpret_cast<NavMeshDetailTri*>(p);
    p += size_t(s.header->detailTriCount) * 8;
    s.bvTree = s.header->bvNodeCount > 0 ? reinterpret_cast<NavMeshBVNode*>(p) : nullptr;
    return s;
}

namespace
{
// With two polygons, 1 and 2 are accepted and 3 is refused; 0x8004 is accepted as side 4, while
// 0x8001 is refused because sides are even.
bool ValidEdgeEntry(uint16_t nei, int polyCount)
{
    if (nei == 0)
        return true;
    if (nei & kNavMeshExternalLink)
    {
        const uint16_t side = nei & 0x7fff;
        return side == 0 || side == 2 || side == 4 || side == 6;
    }
    return int(nei) - 1 < polyCount;
}

// An inner neighbour is another polygon of the tile that lists this one back on one of
// its edges: the link pool holds one link each way, and removing the tile frees each once.
bool MutualNeighbours(const NavMeshPoly* polys, int poly, int neighbour)
{
    if (neighbour == poly)
        return false;
    const NavMeshPoly& other = polys[neighbour];
    for (int k = 0; k < other.vertCount; ++k)
    {
        if (other.neis[k] == uint16_t(poly + 1))
            return true;
    }
    return false;
}

bool IsInnerNeighbour(uint16_t nei) { return nei != 0 && (nei & kNavMeshExternalLink) == 0; }
}

// The checks run from cheap to deep, and each relies on the ones before it. The first failure
// decides the returned status, so a wrong version is reported even when the size is wrong too.
NavMeshStatus ValidateNavMeshTileData(const unsigned char* data, size_t dataSize)
{
    if (data == nullptr || dataSize < sizeof(NavMeshDataHeader))
        return kNavMeshFailure;
    NavMeshDataHeader header;
    // The header is copied out because the alignment of data has not been checked at this point.
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshMagic)
        return kNavMeshFailure | kNavMeshWrongMagic;
    if (header.version != kNavMeshVersion)
        return kNavMeshFailure | kNavMeshWrongVersion;
    const int64_t size = NavMeshDataSize(header);
    // The match must be exact, so trailing bytes are refused as well as missing ones.
    if (size < 0 || uint64_t(size) != uint64_t(dataSize))
        return kNavMeshFailure;

    // The store points into the block, so its records must be aligned.
    if ((reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kNavMeshFailure | kNavMeshInvalidParam;
    // Polygon indices travel in 16 bits of a reference.
    if (header.polyCount > 0xffff || header.vertCount > 0xffff || header.detailMeshCount != header.polyCount)
        return kNavMeshFailure | kNavMeshInvalidParam;

    // The cast only satisfies the accessor's signature; nothing is written through these pointers.
    const NavMeshTileSections s = GetNavMeshTileSections(const_cast<unsigned char*>(data));
    for (int p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPoly& poly = s.polys[p];
        // This must come before the loops below, which index arrays of six entries by vertCount.
        if (poly.vertCount < 3 || poly.vertCount > kNavMeshVertsPerPoly || poly.area >= kNavMeshAreaCount)
            return kNavMeshFailure | kNavMeshInvalidParam;
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (poly.verts[k] >= header.vertCount || !ValidEdgeEntry(poly.neis[k], header.polyCount))
                return kNavMeshFailure | kNavMeshInvalidParam;
        }
        const NavMeshPolyDetail& detail = s.detailMeshes[p];
        // Widened to 64 bits so that the sum cannot wrap: a triBase of 0xffffffff with 2 triangles
        // would become 1 in 32 bits and pass.
        if (uint64_t(detail.vertBase) + detail.vertCount > uint64_t(header.detailVertCount) ||
            uint64_t(detail.triBase) + detail.triCount > uint64_t(header.detailTriCount))
            return kNavMeshFailure | kNavMeshInvalidParam;
        // A quad with one extra vertex allows indices 0 to 4, where 4 is the first detail vertex.
        const int vertexLimit = poly.vertCount + detail.vertCount;
        for (int t = 0; t < detail.triCount; ++t)
        {
            const NavMeshDetailTri& tri = s.detailTris[detail.triBase + t];
            if (tri.v[0] >= vertexLimit || tri.v[1] >= vertexLimit || tri.v[2] >= vertexLimit)
                return kNavMeshFailure | kNavMeshInvalidParam;
        }
    }
    // Every vertex count is in range now, so neighbours can be looked at.
    for (int p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPoly& poly = s.polys[p];
        for (int k = 0; k < poly.vertCount; ++k)
        {
            if (IsInnerNeighbour(poly.neis[k]) && !MutualNeighbours(s.polys, p, poly.neis[k] - 1))
                return kNavMeshFailure | kNavMeshInvalidParam;
        }
    }
    for (int n = 0; n < header.bvNodeCount; ++n)
    {
        const int32_t i = s.bvTree[n].i;
        // A leaf must name an existing polygon, and an escape offset may lead at most to the end
        // of the array. With 3 nodes, -3 at the root is accepted and -4 is refused. Since a
        // negative i always leads to a later node, following offsets cannot loop.
        if (i >= 0 ? i >= header.polyCount : (i < -header.bvNodeCount || n - int64_t(i) > header.bvNodeCount))
            return kNavMeshFailure | kNavMeshInvalidParam;
    }
    return kNavMeshSuccess;
}

namespace
{
// Loading as little endian and storing as big endian reverses the bytes on any host, and doing it
// twice restores them.
void Swap16(unsigned char* p)
{
    StoreBigEndian16(p, LoadLittleEndian16(p));
}
void Swap32(unsigned char* p)
{
    StoreBigEndian32(p, LoadLittleEndian32(p));
}
uint32_t ReadWord(const unsigned char* p)
{
    return LoadInteger<uint32_t>(p, kHostByteOrder);
}
}

// Takes no size, so the caller must ensure that at least 72 bytes are there. Magic and version are
// both checked before the first write, so a refused header stays unchanged.
bool NavMeshHeaderSwapEndian(unsigned char* data)
{
    // Read in host order, so the plain magic means the block is native and the swapped one means
    // it is foreign.
    const uint32_t magic = ReadWord(data);
    uint32_t expectedVersion;
    if (magic == kNavMeshMagicSwapped)
        expectedVersion = kNavMeshVersionSwapped;
    else if (magic == kNavMeshMagic)
        expectedVersion = kNavMeshVersion;
    else
        return false;
    if (ReadWord(data + 4) != expectedVersion)
        return false;
    for (int i = 0; i < 18; ++i)
        Swap32(data + i * 4);
    return true;
}

bool NavMeshDataSwapEndian(unsigned char* data, size_t dataSize)
{
    if (dataSize < sizeof(NavMeshDataHeader))
        return false;
    NavMeshDataHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kNavMeshMagic || header.version != kNavMeshVersion)
        return false;
    const int64_t size = NavMeshDataSize(header);
    if (size < 0)
        return false;

    // Each section is swapped only as far as it lies inside the block.
    size_t offset = sizeof(NavMeshDataHeader);
    // offset is shared by all the calls below, so they have to follow the section order of the
    // block.
    const auto swapRecords = [&](int32_t count, size_t recordSize, auto swapRecord) {
        for (int32_t i = 0; i < count; ++i, offset += recordSize)
        {
            if (offset + recordSize > dataSize)
            {
                // Moves past the records that do not fit. The offset is then beyond the end of the
                // data, so later sections are skipped as well.
                offset += size_t(count - i) * recordSize;
                return;
            }
            swapRecord(data + offset);
        }
    };
    const auto swapVector = [](unsigned char* p) {
        for (int k = 0; k < 3; ++k)
            Swap32(p + k * 4);
    };
    swapRecords(header.vertCount, 12, swapVector);
    swapRecords(header.polyCount, 32, [](unsigned char* p) {
        // Six vertex indices and six edge entries, 24 bytes in all, followed by the 32-bit flags.
        for (int k = 0; k < 12; ++k)
            Swap16(p + k * 2);
        Swap32(p + 24);  // bytes 28 to 31 are single bytes
    });
    swapRecords(header.detailMeshCount, 12, [](unsigned char* p) {
        Swap32(p);
        Swap32(p + 4);
        Swap16(p + 8);
        Swap16(p + 10);
    });
    swapRecords(header.detailVertCount, 12, swapVector);
    swapRecords(header.detailTriCount, 8, [](unsigned char* p) {
        for (int k = 0; k < 4; ++k)
            Swap16(p + k * 2);
    });
    swapRecords(header.bvNodeCount, 16, [](unsigned char* p) {
        for (int k = 0; k < 6; ++k)
            Swap16(p + k * 2);
        Swap32(p + 12);
    });
    return uint64_t(size) == uint64_t(dataSize);
}

// Edge 0 uses bits 0 and 1, edge 1 bits 2 and 3, edge 2 bits 4 and 5. Only the first triangle has
// the outline edge (0, 1), and only the last, index vertCount - 3, has the closing edge back to
// vertex 0. A lone triangle is both first and last: 4 + 1 + 16 = 21.
uint16_t NavMeshFanTriangleFlags(int triangle, int vertCount)
{
    uint16_t flags = 4;  // the edge (k + 1, k + 2) lies on the outline
    if (triangle == 0)
        flags |= 1;
    if (triangle == vertCount - 3)
        flags |= 16;
    return flags;
}
