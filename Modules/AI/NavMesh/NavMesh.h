#pragma once
// The run-time store of the navigation mesh: the tiles of any number of surfaces, the
// links between their polygons (inside a tile, across tile borders and to off-mesh
// connections) and the off-mesh connections, all in pools with stable indices. Every
// polygon and connection has a salted reference that stops resolving once its slot is
// freed. The store is changed only on the main thread, after the fences of the jobs
// reading it have completed; readers take no lock.

#include <cstdint>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshTileData.h"
#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Memory/STLAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NavMeshTile
{
    uint32_t surfaceID;
    uint32_t salt;
    NavMeshDataHeader* header;
    NavMeshPoly* polys;
    Vector3f* verts;
    NavMeshPolyDetail* detailMeshes;
    Vector3f* detailVerts;
    NavMeshDetailTri* detailTris;
    NavMeshBVNode* bvTree;
    uint32_t* firstLink;
    unsigned char* data;
    int32_t dataSize;
    uint32_t flags;  // bit 0: the store owns the block
    uint32_t next;
    Quaternionf rotation;
    Vector3f position;
    uint32_t hasTransform;

    NavMeshTransform GetTransform() const
    {
        NavMeshTransform t;
        if (hasTransform)
        {
            t.rotation = rotation;
            t.position = position;
        }
        return t;
    }
};

enum : uint32_t
{
    kTileFreeData = 1,  // the store frees the block when the tile is removed
};

struct NavMeshLink
{
    NavMeshPolyRef ref;
    uint32_t next;
    uint8_t edge;  // edge of the owning polygon, or end 0/1 of a connection
    uint8_t side;  // 0xff inside a tile or to a connection, else the border side
    uint8_t bmin;  // covered part of the edge in 1/255 from its first vertex
    uint8_t bmax;
};

struct OffMeshConnectionParams
{
    Vector3f start;
    Vector3f end;
    Vector3f up;
    float width;
    float costModifier;
    uint8_t linkDirection;  // bit 0: traversable from end 1 to end 0 as well
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userID;
    int32_t agentTypeID;
};

struct OffMeshConnectionEnd
{
    Vector3f pos;
    Vector3f segA;
    Vector3f segB;
    NavMeshPolyRef polyRef;  // 0 while the end is not attached
};

struct OffMeshConnection
{
    int32_t agentTypeID;
    Vector3f bmin;
    Vector3f bmax;
    OffMeshConnectionEnd ends[2];
    Vector3f axisX;
    Vector3f axisY;
    Vector3f axisZ;
    float width;
    float costModifier;  // -1: the area cost applies
    uint8_t linkDirection;
    uint32_t flags;
    uint8_t area;
    uint16_t linkType;
    int32_t userID;
    uint32_t firstLink;
    uint32_t salt;
    uint32_t next;
};

struct NavMeshTileMapEntry
{
    int32_t x;
    int32_t y;
    int32_t tileIndex;
};

template<typename T>
using NavMeshVector = std::vector<T, stl_allocator<T, kMemAIId, 16>>;

struct NavMeshSurface
{
    int32_t id;
    NavMeshBuildSettings settings;
    Vector3f boundsMin;
    Vector3f boundsMax;
    Quaternionf rotation;
    Vector3f position;
    NavMeshVector<NavMeshTileMapEntry> tileMap;  // sorted by x, then y
};

// Receives the polygons found by a box query in batches of 1 to 32, in the tile's frame.
class NavMeshProcessCallback
{
public:
    virtual ~NavMeshProcessCallback() = default;
    virtual void Process(const NavMeshTile* tile, const NavMeshPoly** polys, const NavMeshPolyRef* refs, int count) = 0;
};

// Entries are chained through their `next` field; indices never move.
template<typename T>
struct NavMeshPool
{
    uint32_t freeHead = kNavMeshNullLink;
    uint32_t capacity = 0;
    uint32_t maxCapacity;
    T* entries = nullptr;

    explicit NavMeshPool(uint32_t limit) : maxCapacity(limit) {}
    ~NavMeshPool();
    NavMeshPool(const NavMeshPool&) = delete;
    NavMeshPool& operator=(const NavMeshPool&) = delete;

    // The index of a free entry, or kNavMeshNullLink when the pool cannot grow.
    template<typename Init>
    uint32_t Allocate(Init initialise);
    void Free(uint32_t index)
    {
        entries[index].next = freeHead;
        freeHead = index;
    }
};

class NavMesh
{
public:
    NavMesh();
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    // Surfaces.
    int32_t CreateSurface(int tileCount, const NavMeshBuildSettings& settings, const Vector3f& position, const Quaternionf& rotation);
    bool RemoveSurface(int32_t id);
    void SetSurfaceSettings(int32_t id, const NavMeshBuildSettings& settings);
    NavMeshStatus GetSurfaceTransform(int32_t id, Vector3f* position, Quaternionf* rotation) const;
    const NavMeshSurface* GetSurface(int32_t id) const;
    const NavMeshVector<NavMeshSurface>& GetSurfaces() const { return m_Surfaces; }

    // Tiles.
    NavMeshStatus AddTile(unsigned char* data, int32_t dataSize, uint32_t flags, int32_t surfaceID, NavMeshPolyRef* tileRef);
    NavMeshStatus RemoveTile(NavMeshPolyRef tileRef, int32_t surfaceID, unsigned char** data, int32_t* dataSize);
    const NavMeshTile* GetTileByRef(NavMeshPolyRef ref) const;
    const NavMeshTile* GetTile(uint32_t index) const { return index < m_Tiles.capacity ? &m_Tiles.entries[index] : nullptr; }
    uint32_t GetTileCapacity() const { return m_Tiles.capacity; }
    NavMeshPolyRef GetTileRef(const NavMeshTile* tile) const;
    NavMeshPolyRef GetPolyRefBase(const NavMeshTile* tile) const { return GetTileRef(tile); }
    NavMeshStatus GetTileAndPolyByRef(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const;
    // For references already known to be valid polygon references.
    void GetTileAndPolyByRefUnsafe(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const;
    // The tile and polygon of a polygon reference that resolves; false for a stale
    // reference and for a connection's. Inline: the path search resolves every neighbour.
    bool FindPolygon(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const
    {
        const uint32_t index = DecodeTileIndex(ref);
        if (ref == 0 || IsOffMeshRef(ref) || index >= m_Tiles.capacity)
            return false;
        const NavMeshTile& t = m_Tiles.entries[index];
        const uint32_t polyIndex = DecodePolyIndex(ref);
        if (t.salt != DecodeSalt(ref) || t.header == nullptr || polyIndex >= uint32_t(t.header->polyCount))
            return false;
        *tile = &t;
        *poly = &t.polys[polyIndex];
        return true;
    }
    bool IsValidPolyRef(NavMeshPolyRef ref) const
    {
        if (IsOffMeshRef(ref))
            return GetOffMeshConnection(ref) != nullptr;
        const NavMeshTile* tile;
        const NavMeshPoly* poly;
        return FindPolygon(ref, &tile, &poly);
    }
    uint32_t GetPolyFlags(NavMeshPolyRef ref) const;
    uint32_t GetPolyArea(NavMeshPolyRef ref) const;
    void GetPolyFlagsAndArea(NavMeshPolyRef ref, uint32_t* flags, uint8_t* area) const;
    int GetPolyGeometry(NavMeshPolyRef ref, Vector3f* verts, NavMeshPolyRef* neighbours, int maxPerEdge) const;
    const NavMeshLink* GetFirstLink(NavMeshPolyRef ref) const;
    const NavMeshLink* GetLink(uint32_t index) const { return index == kNavMeshNullLink ? nullptr : &m_Links.entries[index]; }

    // Fences of jobs that read the mesh; every change completes them first.
    void AddFence(const JobFence& fence) { m_Fences.push_back(fence); }
    void PurgeCompletedFences();
    size_t GetFenceCount() const { return m_Fences.size(); }

    // Border links.
    void ConnectExtLinks(NavMeshTile* tile, NavMeshTile* target, int side, float tolerance);
    NavMeshStatus GetPolyEdgeDetailPoints(const NavMeshTile* tile, const NavMeshPoly* poly, int edge, int max, Vector3f* points,
                                          int* pointCount) const;
    int FindConnectingPolys(const Vector3f* points, int pointCount, const NavMeshTile* target, int side, int max, float tolerance,
                            NavMeshPolyRef* refs, float* ranges) const;

    // Spatial queries.
    void QueryPolygons(int agentTypeID, const Vector3f& center, const Vector3f& extents, NavMeshProcessCallback* callback) const;
    NavMeshPolyRef FindNearestPoly(int agentTypeID, const Vector3f& center, const Vector3f& extents, Vector3f* nearestPt) const;
    void FindPolygonsOverlappingSegment(int agentTypeID, const Vector3f& start, const Vector3f& end, float height, NavMeshPolyRef* refs,
                                        float* ranges, int* count, int max) const;
    // The nearest point of a polygon's detail surface to pos, both in the tile's frame.
    Vector3f ClosestPointOnPolyDetail(const NavMeshTile* tile, const NavMeshPoly* poly, const Vector3f& pos) const;

    // Off-mesh connections.
    NavMeshPolyRef AddOffMeshConnection(const OffMeshConnectionParams& params, float radius, float climb);
    NavMeshStatus RemoveOffMeshConnection(NavMeshPolyRef ref);
    void ConnectOffMeshConnection(uint32_t index, float radius, float climb);
    void UnconnectOffMeshConnection(uint32_t index);
    const OffMeshConnection* GetOffMeshConnection(NavMeshPolyRef ref) const;
    const OffMeshConnection* GetFirstOffMeshConnection() const;
    const OffMeshConnection* GetNextOffMeshConnection(const OffMeshConnection* connection) const;
    NavMeshPolyRef GetOffMeshConnectionRef(const OffMeshConnection* connection) const;
    NavMeshStatus GetOffMeshConnectionUserID(NavMeshPolyRef ref, int32_t* userID) const;
    NavMeshStatus SetOffMeshConnectionCostModifier(NavMeshPolyRef ref, float cost);
    NavMeshStatus SetOffMeshConnectionFlags(NavMeshPolyRef ref, uint32_t flags);
    NavMeshStatus GetOffMeshConnectionPolyEndPoints(NavMeshPolyRef prevRef, NavMeshPolyRef ref, Vector3f* startPos, Vector3f* endPos) const;
    NavMeshStatus GetOffMeshConnectionEndPoints(NavMeshPolyRef prevRef, NavMeshPolyRef ref, NavMeshPolyRef nextRef, const Vector3f& pos,
                                                Vector3f* startPos, Vector3f* endPos) const;
    int32_t GetOffMeshVersion() const { return m_OffMeshVersion; }

    // Test support: caps the pools so that exhaustion can be reached.
    void SetTilePoolLimitForTests(uint32_t limit) { m_Tiles.maxCapacity = limit; }
    void SetOffMeshVersionForTests(int32_t version) { m_OffMeshVersion = version; }

private:
    NavMeshSurface* FindSurface(int32_t id);
    NavMeshSurface& FindOrCreateSurface(int32_t id);
    void SyncAllFences();
    void IncrementOffMeshVersion();

    uint32_t AllocateLink();
    void FreeLink(uint32_t index) { m_Links.Free(index); }
    uint32_t* FirstLinkSlot(NavMeshPolyRef ref);
    void PushLink(uint32_t* head, NavMeshPolyRef ref, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax);
    bool TileFitsItsGridCell(const unsigned char* data, int32_t surfaceID) const;
    void ConnectIntLinks(NavMeshTile* tile);
    void UnconnectLinks(NavMeshTile* tile);
    void Unlink(NavMeshPolyRef owner, NavMeshPolyRef target);
    void ConnectOffMeshConnectionsToTile(const NavMeshTile* tile);
    void DetachOffMeshConnectionsFromTile(uint32_t tileIndex);
    void QueryTilePolygons(const NavMeshTile* tile, const Vector3f& center, const Vector3f& extents, NavMeshProcessCallback* callback) const;

    NavMeshVector<NavMeshSurface> m_Surfaces;
    NavMeshPool<NavMeshTile> m_Tiles;
    NavMeshPool<NavMeshLink> m_Links;
    NavMeshPool<OffMeshConnection> m_OffMeshConnections;
    uint32_t m_FirstOffMeshConnection = kNavMeshNullLink;
    int32_t m_OffMeshVersion = 1;
    dynamic_array<JobFence> m_Fences{kMemAI};
};

#include "Runtime/Memory/MemoryManager.h"

template<typename T>
NavMeshPool<T>::~NavMeshPool()
{
    FreeLabeled(entries, kMemAI);
}

template<typename T>
template<typename Init>
uint32_t NavMeshPool<T>::Allocate(Init initialise)
{
    if (freeHead == kNavMeshNullLink)
    {
        const uint64_t grown = capacity == 0 ? 4 : uint64_t(capacity) * 2;
        const uint32_t newCapacity = uint32_t(grown < maxCapacity ? grown : maxCapacity);
        if (newCapacity <= capacity)
            return kNavMeshNullLink;
        T* grownEntries = static_cast<T*>(
            ReallocateLabeled(entries, size_t(newCapacity) * sizeof(T), 16, kMemAI, 1, __FILE__, __LINE__));
        if (grownEntries == nullptr)
            return kNavMeshNullLink;
        entries = grownEntries;
        for (uint32_t i = capacity; i < newCapacity; ++i)
        {
            initialise(entries[i]);
            entries[i].next = i + 1 < newCapacity ? i + 1 : kNavMeshNullLink;
        }
        freeHead = capacity;
        capacity = newCapacity;
    }
    const uint32_t index = freeHead;
    freeHead = entries[index].next;
    return index;
}
