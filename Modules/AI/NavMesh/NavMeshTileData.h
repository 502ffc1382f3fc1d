#pragma once
// The tile data block: one contiguous block per tile, used in place by the tile store.
//
//   offset 0    header (72 bytes)
//   72          vertices          12 x vertCount       (float x, y, z)
//   then        polygons          32 x polyCount
//   then        detail meshes     12 x detailMeshCount (one per polygon)
//   then        detail vertices   12 x detailVertCount
//   then        detail triangles   8 x detailTriCount  (uint16 v[3], flags)
//   then        tree nodes        16 x bvNodeCount     (depth-first, escape offsets)
//
// Multi-byte fields are in the byte order of the machine using the block; the swap
// functions convert a block in the other order.

#include <cstddef>
#include <cstdint>

#include "Modules/AI/NavMesh/NavMeshTypes.h"

inline constexpr uint32_t kNavMeshMagic = 0x444e4156u;
inline constexpr uint32_t kNavMeshMagicSwapped = 0x56414e44u;
inline constexpr uint32_t kNavMeshVersion = 16;
inline constexpr uint32_t kNavMeshVersionSwapped = 0x10000000u;
inline constexpr int kNavMeshVertsPerPoly = 6;
inline constexpr uint16_t kNavMeshExternalLink = 0x8000;
inline constexpr int kNavMeshAreaCount = 32;

struct NavMeshDataHeader
{
    uint32_t magic;
    uint32_t version;
    int32_t x;
    int32_t y;
    int32_t agentTypeID;
    int32_t polyCount;
    int32_t vertCount;
    int32_t detailMeshCount;
    int32_t detailVertCount;
    int32_t detailTriCount;
    int32_t bvNodeCount;
    float bmin[3];
    float bmax[3];
    float bvQuantFactor;
};

struct NavMeshPoly
{
    uint16_t verts[kNavMeshVertsPerPoly];
    // Per edge: 0 wall, 1..0x7fff neighbour polygon + 1 in the tile, 0x8000 | side on
    // the tile border (side 0 +x, 2 +z, 4 -x, 6 -z).
    uint16_t neis[kNavMeshVertsPerPoly];
    uint32_t flags;
    uint8_t vertCount;
    uint8_t area;
    uint8_t reserved[2];
};

struct NavMeshPolyDetail
{
    uint32_t vertBase;
    uint32_t triBase;
    uint16_t vertCount;
    uint16_t triCount;
};

// Vertex indices below the polygon's vertCount name polygon vertices, the others detail
// vertices from vertBase; flags hold two bits per edge, 1 on the polygon's boundary.
struct NavMeshDetailTri
{
    uint16_t v[3];
    uint16_t flags;
};

struct NavMeshBVNode
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int32_t i;  // >= 0 leaf polygon index, < 0 minus the escape offset
};

static_assert(sizeof(NavMeshDataHeader) == 72);
static_assert(sizeof(NavMeshPoly) == 32);
static_assert(sizeof(NavMeshPolyDetail) == 12);
static_assert(sizeof(NavMeshDetailTri) == 8);

// Detail triangle flags of a fan over n vertices: boundary edges get 1 in their two bits.
uint16_t NavMeshFanTriangleFlags(int triangle, int vertCount);
static_assert(sizeof(NavMeshBVNode) == 16);

// Size of the block the header describes; -1 when a count is negative.
int64_t NavMeshDataSize(const NavMeshDataHeader& header);

// Section pointers of a block whose header is native.
struct NavMeshTileSections
{
    NavMeshDataHeader* header;
    Vector3f* verts;
    NavMeshPoly* polys;
    NavMeshPolyDetail* detailMeshes;
    Vector3f* detailVerts;
    NavMeshDetailTri* detailTris;
    NavMeshBVNode* bvTree;  // null without nodes
};
NavMeshTileSections GetNavMeshTileSections(unsigned char* data);

// Checks a block before the tile store uses it in place: magic, version, the size in
// 64 bits, then every index and range inside the sections. Returns success or the
// failure status (wrong magic, wrong version, plain failure for a size mismatch,
// invalid parameter for bad contents).
NavMeshStatus ValidateNavMeshTileData(const unsigned char* data, size_t dataSize);

// Converts the 18 header words in either direction; false for an unknown magic or a
// version that does not match the magic's byte order.
bool NavMeshHeaderSwapEndian(unsigned char* data);
// Swaps the sections of a block whose header is native; returns whether the size the
// header describes equals dataSize (the sections are swapped in either case, as far as
// they fit in dataSize).
bool NavMeshDataSwapEndian(unsigned char* data, size_t dataSize);
