/*
 * Stores navigation mesh tiles and joins their polygons into a graph that path searches can walk.
 * Surfaces sit in a vector sorted by id, each with a sorted map from grid cell to tile index,
 * while tiles, links and connections live in pools addressed by index. AddTile checks a data
 * block, files it under its surface, then links its polygons to one another, to the four
 * neighbouring tiles and to off-mesh connections; RemoveTile undoes this from both sides and
 * changes the slot's salt so that old references stop resolving. Changes to surfaces and tiles
 * first wait for the registered reader jobs.
 */
#include "Modules/AI/NavMesh/NavMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Modules/AI/NavMesh/NavMeshGeometry.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Utilities/Word.h"

// Gives the half size of the axis-aligned box around a rotated box. Taking absolute matrix entries
// adds up the furthest reach of every corner: a quarter turn about y makes (3, 2, 1) out of (1, 2,
// 3).
Vector3f RotateExtents(const Quaternionf& q, const Vector3f& extents)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    Vector3f result;
    for (int row = 0; row < 3; ++row)
        result[row] = std::fabs(m.Get(row, 0)) * extents.x + std::fabs(m.Get(row, 1)) * extents.y + std::fabs(m.Get(row, 2)) * extents.z;
    return result;
}

namespace
{
constexpr uint32_t kMaxTiles = kNavMeshTileIndexMask;  // all ones names the connections
constexpr uint32_t kMaxLinks = 0xfffffffeu;
// One more than the connections in use so that the pool reaches the index that is never
// handed out, which is what reports exhaustion.
constexpr uint32_t kMaxConnectionSlots = kNavMeshMaxOffMeshConnections + 1;

// The process-wide source of surface ids; starts at 1 and skips 0.
int32_t s_NextSurfaceID = 1;
}

// The pools start empty and take memory on first use; the numbers passed here are only their upper
// limits.
NavMesh::NavMesh() : m_Tiles(kMaxTiles), m_Links(kMaxLinks), m_OffMeshConnections(kMaxConnectionSlots) {}

NavMesh::~NavMesh()
{
    SyncAllFences();
    // Covers free slots too, which are recognised by their null header. The entry arrays
    // themselves are released afterwards by the pools' destructors.
    for (uint32_t i = 0; i < m_Tiles.capacity; ++i)
    {
        NavMeshTile& tile = m_Tiles.entries[i];
        if (tile.header == nullptr)
            continue;
        // Without this flag the block still belongs to whoever added it, whereas the link heads
        // are the store's own allocation in either case.
        if (tile.flags & kTileFreeData)
            FreeLabeled(tile.data, kMemAI);
        FreeLabeled(tile.firstLink, kMemAI);
    }
}

// Must run before a change, because a growing pool or an insertion into the surface vector can
// move the data that a job is reading.
void NavMesh::SyncAllFences()
{
    if (!m_Fences.empty())
        SyncFences(m_Fences.data(), uint32_t(m_Fences.size()));
    m_Fences.clear();
}

void NavMesh::PurgeCompletedFences()
{
    for (size_t i = 0; i < m_Fences.size();)
    {
        if (m_Fences[i].IsEmpty() || IsFenceDone(m_Fences[i]))
        {
            // The last fence fills the gap and the index stays put, so the moved fence is examined
            // next: with [done, a, b] the list becomes [b, a] and position 0 is looked at again.
            m_Fences[i] = m_Fences.back();
            m_Fences.pop_back();
        }
        else
            ++i;
    }
}

void NavMesh::IncrementOffMeshVersion()
{
    // Wraps past the largest value to 1: 0 marks a corridor that was never stamped.
    m_OffMeshVersion = int32_t(uint32_t(m_OffMeshVersion) + 1);
    // The sum is unsigned because signed overflow is undefined. Past INT32_MAX the version turns
    // negative and counts up to -1, and the step after that would give 0, which is skipped.
    if (m_OffMeshVersion == 0)
        m_OffMeshVersion = 1;
}

// Surfaces ---------------------------------------------------------------------------

NavMeshSurface* NavMesh::FindSurface(int32_t id)
{
    // The binary search relies on the vector staying sorted by id. The pointer returned holds only
    // until a surface is inserted or erased.
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), id, [](const NavMeshSurface& s, int32_t v) { return s.id < v; });
    return it != m_Surfaces.end() && it->id == id ? &*it : nullptr;
}

const NavMeshSurface* NavMesh::GetSurface(int32_t id) const
{
    return const_cast<NavMesh*>(this)->FindSurface(id);
}

NavMeshSurface& NavMesh::FindOrCreateSurface(int32_t id)
{
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), id, [](const NavMeshSurface& s, int32_t v) { return s.id < v; });
    if (it != m_Surfaces.end() && it->id == id)
        return *it;
    NavMeshSurface surface;
    surface.id = id;
    // The bounds start inside out, so the first tile's box replaces them through plain min and
    // max.
    surface.boundsMin = Vector3f::infinityVec;
    surface.boundsMax = -Vector3f::infinityVec;
    // All four components zero: the matrix operations treat it as no rotation.
    surface.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    surface.position = Vector3f(0.0f, 0.0f, 0.0f);
    // Inserting at the position the search found keeps the order that the other lookups depend on.
    // It may move other surfaces, so references taken earlier are no longer valid.
    return *m_Surfaces.insert(it, std::move(surface));
}

int32_t NavMesh::CreateSurface(int tileCount, const NavMeshBuildSettings& settings, const Vector3f& position, const Quaternionf& rotation)
{
    SyncAllFences();
    int32_t id;
    // The counter alone is not enough: AddTile and SetSurfaceSettings create a surface under
    // whatever id they are given, and the counter may reach that id later.
    do
    {
        id = s_NextSurfaceID++;
        if (s_NextSurfaceID == 0)
            s_NextSurfaceID = 1;
    } while (id == 0 || FindSurface(id) != nullptr);
    NavMeshSurface& surface = FindOrCreateSurface(id);
    surface.settings = settings;
    surface.position = position;
    surface.rotation = rotation;
    // The tile count only sizes the first allocation; a negative count is taken as 0, and more
    // tiles may be added.
    surface.tileMap.reserve(size_t(std::max(tileCount, 0)));
    return id;
}

bool NavMesh::RemoveSurface(int32_t id)
{
    SyncAllFences();
    auto it = std::lower_bound(m_Surfaces.begin(), m_Surfaces.end(), id, [](const NavMeshSurface& s, int32_t v) { return s.id < v; });
    if (it == m_Surfaces.end() || it->id != id)
        return false;
    // Only the surface record and its tile map go. The tiles stay in the pool with their links
    // until RemoveTile is called for each, which also works once the surface is gone.
    m_Surfaces.erase(it);
    return true;
}

// Creates the surface if the id is unknown. Tile size and cell size decide which grid cell a tile
// must lie in, so they have to be set before tiles are added.
void NavMesh::SetSurfaceSettings(int32_t id, const NavMeshBuildSettings& settings)
{
    SyncAllFences();
    FindOrCreateSurface(id).settings = settings;
}

// Either output may be null, and on failure neither is written.
NavMeshStatus NavMesh::GetSurfaceTransform(int32_t id, Vector3f* position, Quaternionf* rotation) const
{
    const NavMeshSurface* surface = GetSurface(id);
    if (surface == nullptr)
        return kNavMeshFailure;
    if (position)
        *position = surface->position;
    if (rotation)
        *rotation = surface->rotation;
    return kNavMeshSuccess;
}

// Tiles ------------------------------------------------------------------------------

namespace
{
bool TileMapLess(const NavMeshTileMapEntry& e, int32_t x, int32_t y) { return e.x < x || (e.x == x && e.y < y); }

NavMeshTileMapEntry* FindTileMapEntry(NavMeshVector<NavMeshTileMapEntry>& map, int32_t x, int32_t y)
{
    // The search value carries only x, so y comes in through the capture. Entries are ordered like
    // (0, 5), (1, -2), (1, 3).
    auto it = std::lower_bound(map.begin(), map.end(), x, [y](const NavMeshTileMapEntry& e, int32_t vx) { return TileMapLess(e, vx, y); });
    return it != map.end() && it->x == x && it->y == y ? &*it : nullptr;
}
}

// Queries find a tile through the grid cell of the positions they look at, so a tile whose
// x, y name another cell than its bounds lie in would never be found.
bool NavMesh::TileFitsItsGridCell(const unsigned char* data, int32_t surfaceID) const
{
    // Reads a whole header without looking at the size, so the block must have passed validation
    // first. Copying it avoids relying on the alignment of the bytes.
    NavMeshDataHeader header;
    std::memcpy(&header, data, sizeof(header));
    const NavMeshSurface* surface = GetSurface(surfaceID);
    // A surface that does not exist yet is judged by the default settings, since AddTile creates
    // it only after this check has passed.
    const NavMeshBuildSettings settings = surface != nullptr ? surface->settings : NavMeshBuildSettings();
    const float tileSize = float(settings.tileSize) * settings.cellSize;
    // The middle of the box decides, so bounds that touch a cell border cause no doubt: with tiles
    // 10 wide, bounds from 10 to 20 have their middle at 1.5 tiles, inside cell 1. The tile's y
    // counts along the z axis.
    const int cellX = NavMeshTileCoordinate((header.bmin[0] + header.bmax[0]) * 0.5f / tileSize);
    const int cellY = NavMeshTileCoordinate((header.bmin[2] + header.bmax[2]) * 0.5f / tileSize);
    if (cellX == header.x && cellY == header.y)
        return true;
    ErrorString(FormatString("NavMesh tile (%d, %d) lies in the tile grid cell (%d, %d) of its surface; the tile is not added.", header.x, header.y,
                             cellX, cellY)
                    .c_str());
    return false;
}

// Every failure returns before the block is stored, so the caller still owns it then, even when
// kTileFreeData was passed. On success the tile points into the block, which must stay in place
// until the tile is removed.
NavMeshStatus NavMesh::AddTile(unsigned char* data, int32_t dataSize, uint32_t flags, int32_t surfaceID, NavMeshPolyRef* tileRef)
{
    // The block comes from assets: every index is checked before anything changes.
    const NavMeshStatus valid = ValidateNavMeshTileData(data, dataSize < 0 ? 0 : size_t(dataSize));
    if (NavMeshStatusFailed(valid))
        return valid;
    if (!TileFitsItsGridCell(data, surfaceID))
        return kNavMeshFailure | kNavMeshInvalidParam;
    if (m_Tiles.freeHead == kNavMeshNullLink && m_Tiles.capacity >= m_Tiles.maxCapacity)
        return kNavMeshFailure | kNavMeshOutOfMemory;

    SyncAllFences();
    // This runs only for slots created when the pool grows. A reused slot keeps the salt that
    // RemoveTile gave it, which is what makes references to its former tile fail.
    const uint32_t index = m_Tiles.Allocate([](NavMeshTile& t) {
        std::memset(&t, 0, sizeof(t));
        t.salt = 1;
    });
    if (index == kNavMeshNullLink)
        return kNavMeshFailure | kNavMeshOutOfMemory;
    // The reference stays valid to the end of the method, as no further tile is allocated and
    // links grow in a pool of their own.
    NavMeshTile& tile = m_Tiles.entries[index];

    NavMeshSurface& surface = FindOrCreateSurface(surfaceID);
    const NavMeshTileSections sections = GetNavMeshTileSections(data);
    const NavMeshDataHeader& header = *sections.header;
    // A second tile for the same cell takes over the entry. The earlier one stays in the pool with
    // its links, but can no longer be found through the map.
    if (NavMeshTileMapEntry* entry = FindTileMapEntry(surface.tileMap, header.x, header.y))
        entry->tileIndex = int32_t(index);
    else
    {
        auto it = std::lower_bound(surface.tileMap.begin(), surface.tileMap.end(), header.x,
                                   [&header](const NavMeshTileMapEntry& e, int32_t vx) { return TileMapLess(e, vx, header.y); });
        surface.tileMap.insert(it, NavMeshTileMapEntry{header.x, header.y, int32_t(index)});
    }

    const Vector3f localMin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f localMax(header.bmax[0], header.bmax[1], header.bmax[2]);
    const Vector3f center = RotateVectorByQuat(surface.rotation, (localMin + localMax) * 0.5f) + surface.position;
    const Vector3f extents = RotateExtents(surface.rotation, (localMax - localMin) * 0.5f);
    for (int k = 0; k < 3; ++k)
    {
        // The bounds only ever grow here; removing a tile does not shrink them.
        surface.boundsMin[k] = std::min(surface.boundsMin[k], center[k] - extents[k]);
        surface.boundsMax[k] = std::max(surface.boundsMax[k], center[k] + extents[k]);
    }

    tile.surfaceID = uint32_t(surfaceID);
    tile.header = sections.header;
    tile.verts = sections.verts;
    tile.polys = sections.polys;
    tile.detailMeshes = sections.detailMeshes;
    tile.detailVerts = sections.detailVerts;
    tile.detailTris = sections.detailTris;
    tile.bvTree = sections.bvTree;
    tile.data = data;
    tile.dataSize = dataSize;
    tile.flags = flags;
    tile.firstLink = nullptr;

    const Quaternionf& q = surface.rotation;
    // Squared distances from (0, 0, 0, 1) and (0, 0, 0, -1), which both mean no rotation. The
    // limit is squared as well, which saves the roots. The all-zero quaternion of a surface
    // created on demand is at distance 1 from both, so its tiles take the transformed branch.
    const float dIdentity = (q.x * q.x + q.y * q.y + q.z * q.z) + (q.w - 1.0f) * (q.w - 1.0f);
    const float dNegated = (q.x * q.x + q.y * q.y + q.z * q.z) + (q.w + 1.0f) * (q.w + 1.0f);
    const float limit = 1e-5f * 1e-5f;
    if (SqrMagnitude(surface.position) <= limit && (dIdentity <= limit || dNegated <= limit))
    {
        tile.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
        tile.position = Vector3f(0.0f, 0.0f, 0.0f);
        tile.hasTransform = 0;
    }
    else
    {
        tile.rotation = surface.rotation;
        tile.position = surface.position;
        tile.hasTransform = 1;
    }

    // Has to come before the other connecting steps, because it allocates the link heads they push
    // onto.
    ConnectIntLinks(&tile);

    static const int kNeighbourOffsets[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    for (int n = 0; n < 4; ++n)
    {
        // Sides are numbered 0, 2, 4 and 6, for +x, +y, -x and -y in the order of the offsets
        // above.
        const int side = n * 2;
        // Coordinates come from the block: a neighbour beyond the int32 range does not exist.
        const int64_t nx = int64_t(header.x) + kNeighbourOffsets[n][0];
        const int64_t ny = int64_t(header.y) + kNeighbourOffsets[n][1];
        if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX)
            continue;
        NavMeshTileMapEntry* entry = FindTileMapEntry(surface.tileMap, int32_t(nx), int32_t(ny));
        if (entry == nullptr)
            continue;
        NavMeshTile* neighbour = &m_Tiles.entries[entry->tileIndex];
        ConnectExtLinks(&tile, neighbour, side, surface.settings.cellSize);
        // Links run one way, so the neighbour needs its own towards this tile. The expression
        // gives the opposite side: 0 becomes 4, 2 becomes 6, 4 becomes 0 and 6 becomes 2.
        ConnectExtLinks(neighbour, &tile, (side + 4) & 6, surface.settings.cellSize);
    }

    ConnectOffMeshConnectionsToTile(&tile);

    if (tileRef)
        *tileRef = GetTileRef(&tile);
    return kNavMeshSuccess;
}

NavMeshStatus NavMesh::RemoveTile(NavMeshPolyRef tileRef, int32_t surfaceID, unsigned char** data, int32_t* dataSize)
{
    const uint32_t index = DecodeTileIndex(tileRef);
    if (tileRef == 0 || index >= m_Tiles.capacity)
        return kNavMeshFailure | kNavMeshInvalidParam;
    NavMeshTile& tile = m_Tiles.entries[index];
    // The salt alone does not prove that a tile is present: a slot that was never filled already
    // has salt 1, but its header is null.
    if (tile.salt != DecodeSalt(tileRef) || tile.header == nullptr)
        return kNavMeshFailure | kNavMeshInvalidParam;

    SyncAllFences();
    if (NavMeshSurface* surface = FindSurface(surfaceID))
    {
        // A newer tile at the same coordinates keeps its entry.
        auto& map = surface->tileMap;
        if (NavMeshTileMapEntry* entry = FindTileMapEntry(map, tile.header->x, tile.header->y); entry && entry->tileIndex == int32_t(index))
            map.erase(map.begin() + (entry - map.data()));
    }

    // Must run while the salt and the block are intact: it finds the links back to this tile by
    // its current reference and reads the polygon count from the header.
    UnconnectLinks(&tile);
    DetachOffMeshConnectionsFromTile(index);

    if (tile.flags & kTileFreeData)
    {
        FreeLabeled(tile.data, kMemAI);
        if (data)
            *data = nullptr;
        if (dataSize)
            *dataSize = 0;
    }
    else
    {
        // The block goes back to the caller, who has to release it.
        if (data)
            *data = tile.data;
        if (dataSize)
            *dataSize = tile.dataSize;
    }

    FreeLabeled(tile.firstLink, kMemAI);
    const uint32_t salt = tile.salt;
    const uint32_t next = tile.next;
    std::memset(&tile, 0, sizeof(tile));
    tile.next = next;
    // The new salt makes every reference to the removed tile stale. It has to survive the clearing
    // above, as the slot goes to the head of the free list and is the next one handed out.
    tile.salt = NextSalt(salt);
    m_Tiles.Free(index);
    return kNavMeshSuccess;
}

NavMeshPolyRef NavMesh::GetTileRef(const NavMeshTile* tile) const
{
    if (tile == nullptr)
        return 0;
    // The tile must be an element of the pool, since its index comes from pointer subtraction. The
    // polygon part is left 0, so the result also serves as a base to which a polygon index is
    // added with a bitwise or.
    const uint32_t index = uint32_t(tile - m_Tiles.entries);
    return EncodePolyRef(tile->salt, index, 0);
}

const NavMeshTile* NavMesh::GetTileByRef(NavMeshPolyRef ref) const
{
    if (ref == 0)
        return nullptr;
    const uint32_t index = DecodeTileIndex(ref);
    if (index >= m_Tiles.capacity)
        return nullptr;
    const NavMeshTile* tile = &m_Tiles.entries[index];
    // The polygon part of the reference is ignored, so a reference to any polygon finds its tile.
    return tile->salt == DecodeSalt(ref) ? tile : nullptr;
}

NavMeshStatus NavMesh::GetTileAndPolyByRef(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const
{
    if (ref == 0)
        return kNavMeshFailure;
    // A live connection counts as success but has neither tile nor polygon, so callers must test
    // the outputs for null before using them.
    if (IsOffMeshRef(ref))
    {
        if (GetOffMeshConnection(ref) == nullptr)
            return kNavMeshFailure | kNavMeshInvalidParam;
        *tile = nullptr;
        *poly = nullptr;
        return kNavMeshSuccess;
    }
    return FindPolygon(ref, tile, poly) ? kNavMeshSuccess : kNavMeshFailure | kNavMeshInvalidParam;
}

void NavMesh::GetTileAndPolyByRefUnsafe(NavMeshPolyRef ref, const NavMeshTile** tile, const NavMeshPoly** poly) const
{
    const NavMeshTile* t = &m_Tiles.entries[DecodeTileIndex(ref)];
    *tile = t;
    *poly = &t->polys[DecodePolyIndex(ref)];
}

void NavMesh::GetPolyFlagsAndArea(NavMeshPolyRef ref, uint32_t* flags, uint8_t* area) const
{
    // Clearing the outputs first means that a stale reference reads as flags 0 and area 0, and
    // that GetPolyFlags and GetPolyArea never return an unset variable.
    if (flags)
        *flags = 0;
    if (area)
        *area = 0;
    if (!IsValidPolyRef(ref))
        return;
    if (IsOffMeshRef(ref))
    {
        const OffMeshConnection* c = GetOffMeshConnection(ref);
        if (flags)
            *flags = c->flags;
        if (area)
            *area = c->area;
        return;
    }
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    GetTileAndPolyByRefUnsafe(ref, &tile, &poly);
    if (flags)
        *flags = poly->flags;
    if (area)
        *area = poly->area;
}

uint32_t NavMesh::GetPolyFlags(NavMeshPolyRef ref) const
{
    uint32_t flags;
    GetPolyFlagsAndArea(ref, &flags, nullptr);
    return flags;
}

uint32_t NavMesh::GetPolyArea(NavMeshPolyRef ref) const
{
    uint8_t area;
    GetPolyFlagsAndArea(ref, nullptr, &area);
    return area;
}

// Returns the vertex count, or 0 for a connection or a stale reference. The vertices are in the
// tile's own frame, with no surface transform applied.
int NavMesh::GetPolyGeometry(NavMeshPolyRef ref, Vector3f* verts, NavMeshPolyRef* neighbours, int maxPerEdge) const
{
    if (IsOffMeshRef(ref) || !IsValidPolyRef(ref))
        return 0;
    const NavMeshTile* tile;
    const NavMeshPoly* poly;
    GetTileAndPolyByRefUnsafe(ref, &tile, &poly);
    const int n = poly->vertCount;
    if (verts)
        for (int i = 0; i < n; ++i)
            verts[i] = tile->verts[poly->verts[i]];
    if (neighbours)
    {
        // The caller's array needs room for vertex count times maxPerEdge references. With 4 per
        // edge, edge 2 owns entries 8 to 11, and unused entries stay 0.
        std::fill(neighbours, neighbours + n * maxPerEdge, NavMeshPolyRef(0));
        for (uint32_t l = tile->firstLink[DecodePolyIndex(ref)]; l != kNavMeshNullLink; l = m_Links.entries[l].next)
        {
            const NavMeshLink& link = m_Links.entries[l];
            // Links to off-mesh connections are left out, since they are no neighbours across an
            // edge.
            if (link.ref == 0 || IsOffMeshRef(link.ref) || link.edge >= n)
                continue;
            NavMeshPolyRef* group = neighbours + link.edge * maxPerEdge;
            // Takes the first empty entry of the edge's group; when the group is full, further
            // neighbours are dropped without notice.
            for (int k = 0; k < maxPerEdge; ++k)
            {
                if (group[k] == 0)
                {
                    group[k] = link.ref;
                    break;
                }
            }
        }
    }
    return n;
}

const NavMeshLink* NavMesh::GetFirstLink(NavMeshPolyRef ref) const
{
    if (!IsValidPolyRef(ref))
        return nullptr;
    uint32_t first;
    if (IsOffMeshRef(ref))
        first = GetOffMeshConnection(ref)->firstLink;
    else
        first = m_Tiles.entries[DecodeTileIndex(ref)].firstLink[DecodePolyIndex(ref)];
    // Null also stands for a valid polygon without links. Callers continue by passing each link's
    // next index to GetLink.
    return GetLink(first);
}

// Links ------------------------------------------------------------------------------

uint32_t NavMesh::AllocateLink()
{
    // Clearing happens only when the pool grows. A reused link still holds old values until
    // PushLink overwrites all its fields.
    return m_Links.Allocate([](NavMeshLink& link) { std::memset(&link, 0, sizeof(link)); });
}

// Returns the address of the chain's head so that the caller can change it in place. It must not
// be kept across growth of the tile or connection pool, or past the tile's removal.
uint32_t* NavMesh::FirstLinkSlot(NavMeshPolyRef ref)
{
    if (!IsValidPolyRef(ref))
        return nullptr;
    if (IsOffMeshRef(ref))
        return &m_OffMeshConnections.entries[DecodePolyIndex(ref)].firstLink;
    return &m_Tiles.entries[DecodeTileIndex(ref)].firstLink[DecodePolyIndex(ref)];
}

void NavMesh::PushLink(uint32_t* head, NavMeshPolyRef ref, uint8_t edge, uint8_t side, uint8_t bmin, uint8_t bmax)
{
    // This may move the link array. The head pointer stays good because heads are stored with
    // tiles and connections, not among the links.
    const uint32_t index = AllocateLink();
    if (index == kNavMeshNullLink)
        return;  // a link that cannot be allocated is left out
    NavMeshLink& link = m_Links.entries[index];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = bmin;
    link.bmax = bmax;
    link.next = *head;
    *head = index;
}

void NavMesh::ConnectIntLinks(NavMeshTile* tile)
{
    const int polyCount = tile->header->polyCount;
    // At least one element is requested so that a tile without polygons still gets a real
    // allocation.
    tile->firstLink = static_cast<uint32_t*>(AllocateLabeled(size_t(std::max(polyCount, 1)) * sizeof(uint32_t), kMemAI, 16, __FILE__, __LINE__));
    std::fill(tile->firstLink, tile->firstLink + polyCount, kNavMeshNullLink);
    const NavMeshPolyRef base = GetTileRef(tile);
    for (int p = 0; p < polyCount; ++p)
    {
        const NavMeshPoly& poly = tile->polys[p];
        // PushLink adds at the front, so going through the edges backwards leaves the chain in
        // rising edge order.
        for (int edge = poly.vertCount - 1; edge >= 0; --edge)
        {
            // A positive value is a neighbour in the same tile, counted from 1, so 3 means polygon
            // 2. Zero and values with the top bit set give no link here.
            if (int16_t(poly.neis[edge]) > 0)
                PushLink(&tile->firstLink[p], base | NavMeshPolyRef(poly.neis[edge] - 1), uint8_t(edge), 0xff, 0, 0);
        }
    }
}

// Removes the first link from owner to target and no more, so two links between the same pair need
// two calls. An owner that no longer resolves is ignored.
void NavMesh::Unlink(NavMeshPolyRef owner, NavMeshPolyRef target)
{
    uint32_t* head = FirstLinkSlot(owner);
    if (head == nullptr)
        return;
    // Walking by the address of each index, rather than by the index itself, makes removal at the
    // head the same as removal further down.
    for (uint32_t* slot = head; *slot != kNavMeshNullLink; slot = &m_Links.entries[*slot].next)
    {
        const uint32_t index = *slot;
        NavMeshLink& link = m_Links.entries[index];
        if (link.ref != target)
            continue;
        // For a connection the link's edge is the number of its end, and a cleared polygon
        // reference marks that end as detached.
        if (IsOffMeshRef(owner) && link.edge < 2)
            m_OffMeshConnections.entries[DecodePolyIndex(owner)].ends[link.edge].polyRef = 0;
        *slot = link.next;
        // Freeing reuses the next field for the free list, so the chain must be closed around this
        // link first.
        FreeLink(index);
        return;
    }
}

void NavMesh::UnconnectLinks(NavMeshTile* tile)
{
    const NavMeshPolyRef base = GetTileRef(tile);
    for (int p = 0; p < tile->header->polyCount; ++p)
    {
        const NavMeshPolyRef self = base | NavMeshPolyRef(p);
        uint32_t l = tile->firstLink[p];
        while (l != kNavMeshNullLink)
        {
            // Read before the link is freed, for the same reason. The Unlink call below works on
            // another owner's chain, so this index stays valid.
            const uint32_t next = m_Links.entries[l].next;
            // A link of a polygon to itself is this very link: unlinking it from the
            // other end would free it a second time.
            if (m_Links.entries[l].ref != self)
                Unlink(m_Links.entries[l].ref, self);
            FreeLink(l);
            l = next;
        }
        tile->firstLink[p] = kNavMeshNullLink;
    }
}
