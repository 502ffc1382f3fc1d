// Feeds arbitrary bytes to the tile store as tile data: a crafted block must be refused
// with a status or, once accepted, answer queries and removal without a crash. The same
// bytes go through both byte-order conversions.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Runtime/Memory/MemoryManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The swap works on a copy so that the store still sees the input bytes as given. After the
    // header swap, a foreign input has a native header and its sections are swapped too; a native
    // input now has a foreign header, and the data swap refuses it.
    std::vector<unsigned char> swapped(data, data + size);
    if (size >= sizeof(NavMeshDataHeader) && NavMeshHeaderSwapEndian(swapped.data()))
        NavMeshDataSwapEndian(swapped.data(), swapped.size());

    // An empty input still gets one byte, so the pointer refers to a real allocation while AddTile
    // is told size 0.
    unsigned char* block = static_cast<unsigned char*>(AllocateLabeled(size ? size : 1, kMemAI, 16, __FILE__, __LINE__));
    if (size)
        std::memcpy(block, data, size);
    NavMesh mesh;
    NavMeshPolyRef tileRef = 0;
    NavMeshStatus status = mesh.AddTile(block, int32_t(size), kTileFreeData, 1, &tileRef);
    if (NavMeshStatusFailed(status))
    {
        // After a failed AddTile the block still belongs to this function.
        FreeLabeled(block, kMemAI);
        return 0;
    }
    // The block can be read here because the accepted tile is used in place.
    const NavMeshDataHeader* header = reinterpret_cast<const NavMeshDataHeader*>(block);
    const Vector3f center((header->bmin[0] + header->bmax[0]) * 0.5f, (header->bmin[1] + header->bmax[1]) * 0.5f,
                          (header->bmin[2] + header->bmax[2]) * 0.5f);
    Vector3f nearest;
    const NavMeshPolyRef ref = mesh.FindNearestPoly(-1, center, Vector3f(100.0f, 100.0f, 100.0f), &nearest);
    NavMeshQuery query(&mesh, 256);
    if (ref != 0)
    {
        QueryFilter filter;
        NavMeshPolyRef path[16];
        int count = 0;
        // The returned statuses are ignored throughout, because any answer is acceptable as long
        // as the calls return. The node pool and the iteration limit of 256 keep a single input
        // short, and each path call is given the array's capacity of 16.
        query.InitSlicedFindPath(ref, ref | 1, center, center + Vector3f(1.0f, 0.0f, 1.0f), &filter);
        query.UpdateSlicedFindPath(256, nullptr);
        query.FinalizeSlicedFindPath(&count);
        query.GetPath(path, &count, 16);
        NavMeshRaycastHit hit;
        query.Raycast(ref, center, center + Vector3f(5.0f, 0.0f, 3.0f), &filter, &hit, path, &count, 16);
        Vector3f result;
        query.MoveAlongSurface(ref, center, center + Vector3f(-3.0f, 0.0f, 2.0f), &filter, &result, path, &count, 16);
    }
    // Runs whether or not a polygon was found, so unlinking is exercised for every accepted tile.
    // There is no free here because the tile was added with kTileFreeData.
    mesh.RemoveTile(tileRef, 1, nullptr, nullptr);
    return 0;
}
