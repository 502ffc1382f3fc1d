// Feeds arbitrary bytes to tile carving as the uncarved tile: the first byte picks the
// obstacles (placed from the tile's bounds when these are readable), the rest is the tile
// block. A crafted block must give a status; a carved tile must pass the tile store's
// checks and hold only finite positions.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Modules/AI/Carving/CarveNavMeshTile.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
CarveShape Obstacle(int32_t kind, const Vector3f& center, const Vector3f& extents, float tilt)
{
    CarveShape shape{};
    shape.shape = kind;
    shape.center = center;
    shape.extents = extents;
    const float c = std::cos(tilt), s = std::sin(tilt);
    shape.xAxis = Vector3f(1, 0, 0);
    shape.yAxis = Vector3f(0, c, s);
    shape.zAxis = Vector3f(0, -s, c);
    const float reach = Magnitude(extents);
    shape.bounds = MinMaxAABB(center - Vector3f(reach, reach, reach), center + Vector3f(reach, reach, reach));
    return shape;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const uint8_t selector = data[0];
    const size_t tileSize = size - 1;
    // Tile blocks are read in place with the alignment the tile store gives them.
    unsigned char* tile = static_cast<unsigned char*>(AllocateLabeled(tileSize ? tileSize : 1, kMemAI, 16, __FILE__, __LINE__));
    if (tileSize)
        std::memcpy(tile, data + 1, tileSize);

    Vector3f lo(0, 0, 0), hi(4, 1, 4);
    if (tileSize >= sizeof(NavMeshDataHeader))
    {
        NavMeshDataHeader header;
        std::memcpy(&header, tile, sizeof(header));
        lo = Vector3f(header.bmin[0], header.bmin[1], header.bmin[2]);
        hi = Vector3f(header.bmax[0], header.bmax[1], header.bmax[2]);
    }
    const Vector3f mid = (lo + hi) * 0.5f, span = hi - lo;
    CarveShape shapes[4];
    int count = 0;
    if (selector & 1)
        shapes[count++] = Obstacle(kCarveShapeBox, mid, span * 0.15f, 0.0f);
    if (selector & 2)
        shapes[count++] = Obstacle(kCarveShapeCapsule, lo + span * 0.25f, span * 0.1f, 0.3f);
    if (selector & 4)
        shapes[count++] = Obstacle(kCarveShapeBox, Vector3f(hi.x, mid.y, mid.z), span * 0.2f, 0.785f);
    if (selector & 8)
        shapes[count++] = Obstacle(kCarveShapeBox, mid, span, 0.0f);
    const float q = (selector & 16) ? 0.001f : 0.01f;

    unsigned char* carved = nullptr;
    int32_t carvedSize = 0;
    const int32_t status = CarveNavMeshTile(&carved, &carvedSize, tile, tileSize, shapes, count, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 2.0f,
                                            0.25f, q);
    if (carved != nullptr)
    {
        if (status != kCarveTileCarved || NavMeshStatusFailed(ValidateNavMeshTileData(carved, size_t(carvedSize))))
            std::abort();
        const NavMeshTileSections out = GetNavMeshTileSections(carved);
        for (int v = 0; v < out.header->vertCount; ++v)
            if (!std::isfinite(out.verts[v].x) || !std::isfinite(out.verts[v].y) || !std::isfinite(out.verts[v].z))
                std::abort();
        for (int v = 0; v < out.header->detailVertCount; ++v)
            if (!std::isfinite(out.detailVerts[v].x) || !std::isfinite(out.detailVerts[v].y) || !std::isfinite(out.detailVerts[v].z))
                std::abort();
    }
    FreeLabeled(carved, kMemAI);
    FreeLabeled(tile, kMemAI);
    return 0;
}
