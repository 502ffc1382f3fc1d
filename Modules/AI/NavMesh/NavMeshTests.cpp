/*
 * Checks the navigation mesh store by building small tiles in memory, adding them to a fresh
 * NavMesh and reading back status values, references, surfaces and links. The store tests cover
 * refusal of bad blocks, the layout and lifetime of references, surface transforms and ids, the
 * tile map and fences. The border link tests place a neighbour east of a unit tile and vary its
 * edge, then look at the links that adding it created. Most geometry is given in unit cells, so a
 * surface that holds tiles beyond cell (0, 0) needs UnitGridSettings before its first tile
 * arrives.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Drops links with side 0xff, the ones that do not cross a tile border, so that the tests can
// count connections to other tiles alone.
std::vector<NavMeshLink> BorderLinks(const NavMesh& mesh, NavMeshPolyRef ref)
{
    std::vector<NavMeshLink> result;
    for (const NavMeshLink& link : LinksOf(mesh, ref))
        if (link.side != 0xff)
            result.push_back(link);
    return result;
}

// Tile (0, 0): one quad over the unit cell, height 0.
NavMeshPolyRef AddUnitTile(NavMesh& mesh, int32_t surface)
{
    NavMeshTileBuilder builder = CellTileBuilder(0, 0);
    builder.AddQuad(0, 0, 1, 1);
    return AddBuiltTile(mesh, builder, surface);
}
}

TEST(NavMeshStore, AddTileChecksInOrderBeforeAnyChange)
{
    NavMesh mesh;
    NavMeshTileBuilder builder = CellTileBuilder(0, 0);
    builder.AddQuad(0, 0, 1, 1);
    std::vector<unsigned char> good = builder.Build();
    // Each case also carries the faults that later checks would find, so the expected value proves
    // the order: the first has a wrong magic, version and size and must report the magic, the
    // second a wrong version and size and must report the version.
    struct Case
    {
        const char* name;
        uint32_t magic, version;
        int sizeChange;
        NavMeshStatus expected;
    } cases[] = {
        {"magic", 0x444e4157, 17, 1, 0x80000001},
        {"version", 0x444e4156, 15, 1, 0x80000002},
        {"one byte more", 0x444e4156, 16, 1, 0x80000000},
        {"one byte less", 0x444e4156, 16, -1, 0x80000000},
    };
    for (const Case& k : cases)
    {
        std::vector<unsigned char> block = good;
        std::memcpy(block.data(), &k.magic, 4);
        std::memcpy(block.data() + 4, &k.version, 4);
        // Flags of 0 leave the block with the vector. Just the size passed in is off by one; the
        // block itself keeps its length.
        EXPECT_EQ(mesh.AddTile(block.data(), int32_t(block.size()) + k.sizeChange, 0, 5, nullptr), k.expected) << k.name;
    }
    // Bad contents: a neighbour index beyond the polygons.
    std::vector<unsigned char> badNeighbour = good;
    const uint16_t neighbour = 7;
    // The offset, 132, holds for a block built from one quad. Another shape in the builder above
    // would move the field. Index 7 cannot exist in a tile with a single polygon.
    std::memcpy(badNeighbour.data() + 72 + 12 * 4 + 12, &neighbour, 2);
    EXPECT_EQ(mesh.AddTile(badNeighbour.data(), int32_t(badNeighbour.size()), 0, 5, nullptr), 0x80000008u);
    EXPECT_EQ(mesh.AddTile(good.data(), -1, 0, 5, nullptr), 0x80000000u);
    // Surfaces come into being with their first tile, so a missing surface 5 and a capacity of 0
    // show that none of the refused blocks left a trace.
    EXPECT_EQ(mesh.GetSurface(5), nullptr);
    EXPECT_EQ(mesh.GetTileCapacity(), 0u);

    // A full pool is reported last, still before anything changes.
    mesh.SetTilePoolLimitForTests(1);
    NavMeshPolyRef first = 0;
    ASSERT_EQ(mesh.AddTile(good.data(), int32_t(good.size()), 0, 5, &first), kNavMeshSuccess);
    std::vector<unsigned char> second = good;
    // The block is valid and surface 6 is new, so the full pool is the sole reason to refuse it,
    // and the surface must not appear either.
    EXPECT_EQ(mesh.AddTile(second.data(), int32_t(second.size()), 0, 6, nullptr), 0x80000004u);
    EXPECT_EQ(mesh.GetSurface(6), nullptr);
    std::vector<unsigned char> wrongMagic = good;
    // Changing one bit of the magic while the pool is still full must give the magic's status,
    // which shows that the block is checked before the pool.
    wrongMagic[0] ^= 1;
    EXPECT_EQ(mesh.AddTile(wrongMagic.data(), int32_t(wrongMagic.size()), 0, 6, nullptr), 0x80000001u);
    unsigned char* returned = nullptr;
    int32_t returnedSize = 0;
    EXPECT_EQ(mesh.RemoveTile(first, 5, &returned, &returnedSize), kNavMeshSuccess);
    EXPECT_EQ(returned, good.data());  // not owned: handed back
    EXPECT_EQ(returnedSize, int32_t(good.size()));
}

// Queries find tiles through the grid cell a position lies in: a tile must lie in the cell
// its x, y name, judged by the middle of its bounds.
TEST(NavMeshStore, AddTileRefusesATileOutsideTheGridCellItNames)
{
    // The middle is rounded down, not towards zero: bounds from -1 to 0 have the middle -0.5 and
    // lie in cell -1. In the margin case the bounds 1.9 to 3.1 and 2.9 to 4.1 have the middle
    // (2.5, 3.5), still cell (2, 3). With default settings a cell is 256 / 6, about 42.67 wide, so
    // a middle of x = 41 is in cell 0 and so is 1.5.
    const struct
    {
        int32_t x, y;
        Vector3f bmin, bmax;
        bool unitGrid;
        const char* message;  // null when the tile is added
    } cases[] = {
        {0, 0, Vector3f(0, -1, 0), Vector3f(1, 1, 1), true, nullptr},
        {-1, -1, Vector3f(-1, -1, -1), Vector3f(0, 1, 0), true, nullptr},
        {2, 3, Vector3f(2, -1, 3), Vector3f(3, 1, 4), true, nullptr},
        {2, 3, Vector3f(1.9f, -1, 2.9f), Vector3f(3.1f, 1, 4.1f), true, nullptr},  // a margin over the cell
        {3, 2, Vector3f(2, -1, 3), Vector3f(3, 1, 4), true, "NavMesh tile (3, 2) lies in the tile grid cell (2, 3) of its surface; the tile is not added."},
        {1, 0, Vector3f(0, -1, 0), Vector3f(1, 1, 1), true, "NavMesh tile (1, 0) lies in the tile grid cell (0, 0) of its surface; the tile is not added."},
        {0, 0, Vector3f(-1, -1, 0), Vector3f(0, 1, 1), true, "NavMesh tile (0, 0) lies in the tile grid cell (-1, 0) of its surface; the tile is not added."},
        // Default settings: tiles of 256 cells of 1/6.
        {0, 0, Vector3f(40, -1, 0), Vector3f(42, 1, 1), false, nullptr},
        {1, 0, Vector3f(1, -1, 0), Vector3f(2, 1, 1), false, "NavMesh tile (1, 0) lies in the tile grid cell (0, 0) of its surface; the tile is not added."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << (c.unitGrid ? " on the unit grid" : ""));
        NavMesh mesh;
        if (c.unitGrid)
            mesh.SetSurfaceSettings(1, UnitGridSettings());
        NavMeshTileBuilder builder;
        builder.x = c.x;
        builder.y = c.y;
        builder.SetBounds(c.bmin, c.bmax);
        builder.AddQuad(c.bmin.x, c.bmin.z, c.bmax.x, c.bmax.z);
        // The capture must exist before the tile is added, or the message would be missed.
        LogCapture log;
        NavMeshStatus status = 0;
        const NavMeshPolyRef tile = AddBuiltTile(mesh, builder, 1, &status);
        if (c.message == nullptr)
        {
            EXPECT_EQ(status, kNavMeshSuccess);
            const Vector3f middle = (c.bmin + c.bmax) * 0.5f;
            // A tile reference has polygon index 0, so it equals the reference of the tile's first
            // polygon, which is what the query returns.
            EXPECT_EQ(mesh.FindNearestPoly(-1, middle, Vector3f(0.1f, 2, 0.1f), nullptr), tile) << "found where it lies";
            EXPECT_TRUE(log.Records().empty());
            continue;
        }
        EXPECT_EQ(status, kNavMeshFailure | kNavMeshInvalidParam);
        EXPECT_EQ(tile, 0u);
        EXPECT_EQ(mesh.GetTileCapacity(), 0u) << "refused before anything changes";
        EXPECT_EQ(log.Count(c.message), 1);
    }
}

TEST(NavMeshStore, ReferencesCarryPolygonKindTileAndSalt)
{
    NavMesh mesh;
    mesh.SetSurfaceSettings(1, UnitGridSettings());
    NavMeshTileBuilder builder = CellTileBuilder(0, 0);
    builder.AddQuad(0, 0, 0.5f, 1);
    builder.AddQuad(0.5f, 0, 1, 1);
    const NavMeshPolyRef tileA = AddBuiltTile(mesh, builder, 1);
    NavMeshTileBuilder other = CellTileBuilder(3, 0);
    other.AddQuad(3, 0, 4, 1);
    const NavMeshPolyRef tileB = AddBuiltTile(mesh, other, 1);
    // From the top bit down, a reference holds the salt from bit 48, the tile index from bit 20,
    // the kind from bit 16 and the polygon index below that. The first tile has salt 1 and index
    // 0, the second salt 1 and index 1.
    EXPECT_EQ(tileA, EncodePolyRef(1, 0, 0));
    EXPECT_EQ(tileB, (uint64_t(1) << 48) | (uint64_t(1) << 20));
    const NavMeshPolyRef poly1 = tileA | 1;
    EXPECT_EQ(DecodePolyIndex(poly1), 1u);
    EXPECT_EQ(DecodePolyKind(poly1), 0u);
    EXPECT_EQ(DecodeTileIndex(poly1), 0u);
    EXPECT_EQ(DecodeSalt(poly1), 1u);
    // A connection has kind 1 and all 28 tile index bits set, so its reference cannot be mistaken
    // for that of a polygon.
    EXPECT_EQ(EncodeOffMeshRef(3, 7), (uint64_t(3) << 48) | (uint64_t(0xfffffff) << 20) | (1u << 16) | 7u);

    const NavMeshTile* tile = nullptr;
    const NavMeshPoly* poly = nullptr;
    // Reference 0 has a status of its own. A reference that is well formed but names nothing, such
    // as polygon 2 of a tile with polygons 0 and 1, or the unused tile slot 9, gets a different
    // one.
    EXPECT_EQ(mesh.GetTileAndPolyByRef(0, &tile, &poly), 0x80000000u);
    EXPECT_EQ(mesh.GetTileAndPolyByRef(tileA | 2, &tile, &poly), 0x80000008u);
    EXPECT_EQ(mesh.GetTileAndPolyByRef(EncodePolyRef(1, 9, 0), &tile, &poly), 0x80000008u);
    EXPECT_EQ(mesh.GetTileAndPolyByRef(poly1, &tile, &poly), kNavMeshSuccess);
    EXPECT_EQ(poly, &tile->polys[1]);
    EXPECT_TRUE(mesh.IsValidPolyRef(poly1));
    EXPECT_FALSE(mesh.IsValidPolyRef(tileA | 2));

    // The two quads are neighbours inside the tile.
    NavMeshPolyRef neighbours[4 * 2];
    Vector3f verts[6];
    ASSERT_EQ(mesh.GetPolyGeometry(tileA, verts, neighbours, 2), 4);
    EXPECT_EQ(neighbours[2 * 2], poly1);  // edge 2 lies on x = 0.5
    EXPECT_EQ(neighbours[0], 0u);

    // Remove and add again: a new salt, the old references stop resolving.
    EXPECT_EQ(mesh.RemoveTile(tileA, 1, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_FALSE(mesh.IsValidPolyRef(poly1));
    EXPECT_EQ(mesh.GetTileByRef(tileA), nullptr);
    // Removing the same tile twice fails, because the first removal already made its salt stale.
    // Reference 0 gets the same status here, unlike in GetTileAndPolyByRef.
    EXPECT_EQ(mesh.RemoveTile(tileA, 1, nullptr, nullptr), 0x80000008u);
    EXPECT_EQ(mesh.RemoveTile(0, 1, nullptr, nullptr), 0x80000008u);
    const NavMeshPolyRef again = AddBuiltTile(mesh, builder, 1);
    // The freed slot 0 is used again, so old and new references differ in the salt alone: 1
    // before, 2 now.
    EXPECT_EQ(DecodeTileIndex(again), 0u);
    EXPECT_EQ(DecodeSalt(again), 2u);
    EXPECT_TRUE(mesh.IsValidPolyRef(again | 1));
    EXPECT_FALSE(mesh.IsValidPolyRef(poly1));
}

// A quaternion with w = -1 is the same rotation as w = 1, so both count as none at the origin. An
// offset of 2e-5 is enough to keep the transform, and so is a rotation without an offset.
TEST(NavMeshStore, SurfaceTransformIsDroppedOnlyAtTheOrigin)
{
    struct Case
    {
        Vector3f position;
        Quaternionf rotation;
        uint32_t hasTransform;
    } cases[] = {
        {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0},
        {Vector3f(0, 0, 0), Quaternionf(0, 0, 0, -1), 0},
        {Vector3f(2e-5f, 0, 0), Quaternionf(0, 0, 0, -1), 1},
        {Vector3f(0, 0, 0), Quaternionf(0, 0.7071068f, 0, 0.7071068f), 1},
    };
    for (const Case& k : cases)
    {
        NavMesh mesh;
        const int32_t surface = mesh.CreateSurface(1, NavMeshBuildSettings(), k.position, k.rotation);
        const NavMeshTile* tile = mesh.GetTileByRef(AddUnitTile(mesh, surface));
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->hasTransform, k.hasTransform) << k.position.x << " " << k.rotation.w;
    }

    // A surface made by its first tile has zero rotation components, treated as none.
    NavMesh mesh;
    AddUnitTile(mesh, 42);
    const NavMeshSurface* surface = mesh.GetSurface(42);
    ASSERT_NE(surface, nullptr);
    // Code that reads the rotation of such a surface must not expect a unit quaternion.
    EXPECT_EQ(surface->rotation.w, 0.0f);
    EXPECT_TRUE(CompareApproximately(surface->boundsMin, Vector3f(0, -1, 0), 1e-6f));
    EXPECT_TRUE(CompareApproximately(surface->boundsMax, Vector3f(1, 1, 1), 1e-6f));
    EXPECT_EQ(surface->settings.tileSize, 256);

    // A quarter turn about y moves the world bounds.
    NavMesh turned;
    const int32_t id = turned.CreateSurface(1, NavMeshBuildSettings(), Vector3f(10, 0, 0), Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    AddUnitTile(turned, id);
    // The turn maps x to z and z to -x, with x' = z and z' = -x: the unit cell becomes x 0 to 1
    // and z -1 to 0, and the position adds 10 to x. Heights stay at -1 to 1.
    EXPECT_TRUE(CompareApproximately(turned.GetSurface(id)->boundsMin, Vector3f(10, -1, -1), 1e-5f));
    EXPECT_TRUE(CompareApproximately(turned.GetSurface(id)->boundsMax, Vector3f(11, 1, 0), 1e-5f));
    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(turned.GetSurfaceTransform(id, &position, &rotation), kNavMeshSuccess);
    EXPECT_EQ(position, Vector3f(10, 0, 0));
    EXPECT_EQ(turned.GetSurfaceTransform(id + 1, &position, &rotation), 0x80000000u);
}

TEST(NavMeshStore, SurfacesGetFreshIdsAndStaySorted)
{
    NavMesh mesh;
    const int32_t a = mesh.CreateSurface(4, NavMeshBuildSettings(), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    const int32_t b = mesh.CreateSurface(4, NavMeshBuildSettings(), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    EXPECT_NE(a, 0);
    EXPECT_GT(b, a);
    NavMeshBuildSettings settings;
    settings.agentTypeID = 7;
    // Settings for an unknown id create the surface, while those for a known id replace what it
    // has. The size of 3 below depends on both.
    mesh.SetSurfaceSettings(b + 100, settings);
    mesh.SetSurfaceSettings(a, settings);
    ASSERT_EQ(mesh.GetSurfaces().size(), 3u);
    EXPECT_EQ(mesh.GetSurfaces()[2].id, b + 100);
    EXPECT_EQ(mesh.GetSurface(a)->settings.agentTypeID, 7);
    EXPECT_TRUE(mesh.RemoveSurface(a));
    EXPECT_FALSE(mesh.RemoveSurface(a));
    // The list stays sorted by id after a removal, so b moves to the front.
    EXPECT_EQ(mesh.GetSurfaces()[0].id, b);
}

TEST(NavMeshStore, NeighbourTilesLinkWhenTheSecondArrives)
{
    NavMesh mesh;
    mesh.SetSurfaceSettings(1, UnitGridSettings());
    const NavMeshPolyRef a = AddUnitTile(mesh, 1);
    // A tile without a neighbour has no border links; they are made on both tiles when the second
    // one is added.
    EXPECT_TRUE(BorderLinks(mesh, a).empty());
    NavMeshTileBuilder east = CellTileBuilder(1, 0);
    east.AddQuad(1, 0, 2, 1);
    const NavMeshPolyRef b = AddBuiltTile(mesh, east, 1);
    ASSERT_EQ(BorderLinks(mesh, a).size(), 1u);
    ASSERT_EQ(BorderLinks(mesh, b).size(), 1u);
    const NavMeshLink fromA = BorderLinks(mesh, a)[0];
    // The quad's edge 2 faces +x. It is seen as side 0 from tile a, and the matching link of b has
    // side 4. The range 0 to 255 means that the whole edge is covered.
    EXPECT_EQ(fromA.ref, b);
    EXPECT_EQ(fromA.side, 0);
    EXPECT_EQ(fromA.edge, 2);
    EXPECT_EQ(fromA.bmin, 0);
    EXPECT_EQ(fromA.bmax, 255);
    EXPECT_EQ(BorderLinks(mesh, b)[0].side, 4);

    // Removing the neighbour removes the links on both sides.
    EXPECT_EQ(mesh.RemoveTile(b, 1, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_TRUE(BorderLinks(mesh, a).empty());
}

// Both tiles name cell (0, 0) of one surface. The later one takes over the map entry, and removal
// clears the entry only if it still names the tile being removed. Otherwise removing the older
// tile would hide the newer one from queries.
TEST(NavMeshStore, ReplacedTileMapEntryKeepsTheNewerTile)
{
    NavMesh mesh;
    const NavMeshPolyRef older = AddUnitTile(mesh, 1);
    const NavMeshPolyRef newer = AddUnitTile(mesh, 1);
    ASSERT_EQ(mesh.GetSurface(1)->tileMap.size(), 1u);
    EXPECT_EQ(mesh.GetSurface(1)->tileMap[0].tileIndex, int32_t(DecodeTileIndex(newer)));
    EXPECT_EQ(mesh.FindNearestPoly(-1, Vector3f(0.5f, 0, 0.5f), Vector3f(1, 1, 1), nullptr), newer);
    // Removing the older tile keeps the entry, which names the newer one.
    EXPECT_EQ(mesh.RemoveTile(older, 1, nullptr, nullptr), kNavMeshSuccess);
    ASSERT_EQ(mesh.GetSurface(1)->tileMap.size(), 1u);
    EXPECT_EQ(mesh.FindNearestPoly(-1, Vector3f(0.5f, 0, 0.5f), Vector3f(1, 1, 1), nullptr), newer);
    EXPECT_EQ(mesh.RemoveTile(newer, 1, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_TRUE(mesh.GetSurface(1)->tileMap.empty());
}

TEST(NavMeshStore, PurgesFinishedFences)
{
    NavMesh mesh;
    mesh.AddFence(JobFence());
    mesh.AddFence(JobFence());
    // A default JobFence counts as finished, yet adding it does not drop it: fences stay in the
    // list until the purge.
    EXPECT_EQ(mesh.GetFenceCount(), 2u);
    mesh.PurgeCompletedFences();
    EXPECT_EQ(mesh.GetFenceCount(), 0u);
}

// The range is (1 - z) * 255 with the fraction cut off. For z from 0.5 to 1 that is 0 to 127.5,
// stored as 127; for z down to 0.97 it is 7.65, stored as 7. An overlap of 0.01 makes no link.
TEST(NavMeshBorderLinks, CoveredPartOfTheEdgeIsMeasuredFromItsFirstVertex)
{
    // Tile A's +x edge runs from z = 1 to z = 0; its first half is z in [0.5, 1].
    struct Case
    {
        const char* name;
        float z0, z1;
        int links;
        uint8_t bmin, bmax;
    } cases[] = {
        {"first half", 0.5f, 1.0f, 1, 0, 127},
        {"second half", 0.0f, 0.5f, 1, 127, 255},
        {"overlap under 0.02", 0.99f, 2.0f, 0, 0, 0},
        {"overlap of 0.03", 0.97f, 2.0f, 1, 0, 7},
    };
    for (const Case& k : cases)
    {
        NavMesh mesh;
        mesh.SetSurfaceSettings(1, UnitGridSettings());
        const NavMeshPolyRef a = AddUnitTile(mesh, 1);
        NavMeshTileBuilder east = CellTileBuilder(1, 0);
        // The quads reach up to z = 2, so the bounds are widened evenly to both sides. Their
        // middle stays at (1.5, 0.5), in cell (1, 0), and the tile is accepted.
        east.SetBounds(Vector3f(1, -1, -1), Vector3f(2, 1, 2));
        east.AddQuad(1, k.z0, 2, k.z1);
        AddBuiltTile(mesh, east, 1);
        const std::vector<NavMeshLink> links = BorderLinks(mesh, a);
        ASSERT_EQ(int(links.size()), k.links) << k.name;
        if (k.links)
        {
            EXPECT_EQ(links[0].bmin, k.bmin) << k.name;
            EXPECT_EQ(links[0].bmax, k.bmax) << k.name;
        }
    }
}

// The border position may differ by 0.005 but not by 0.02. Heights may differ by less than the
// cell size of 1/6: 0.15 links and 0.5 does not. The crossing edge is 0.5 away at both ends and
// links all the same, because it meets height 0 in the middle.
TEST(NavMeshBorderLinks, TargetEdgesOffTheLineOrTooHighAreSkipped)
{
    const float cellSize = 1.0f / 6.0f;
    struct Case
    {
        const char* name;
        float x;           // the neighbour's edge across the border
        float y0, y1;      // the neighbour edge's heights at z = 0 and z = 1
        bool linked;
    } cases[] = {
        {"on the line", 1.0f, 0, 0, true},
        {"0.005 off", 1.005f, 0, 0, true},
        {"0.02 off", 1.02f, 0, 0, false},
        {"within the cell size", 1.0f, cellSize * 0.9f, cellSize * 0.9f, true},
        {"above the cell size", 1.0f, 0.5f, 0.5f, false},
        {"crossing", 1.0f, -0.5f, 0.5f, true},
    };
    for (const Case& k : cases)
    {
        NavMesh mesh;
        mesh.SetSurfaceSettings(1, UnitGridSettings());
        const NavMeshPolyRef a = AddUnitTile(mesh, 1);
        NavMeshTileBuilder east = CellTileBuilder(1, 0);
        // The bounds start at k.x like the polygon, so the edge stays on its own tile's border and
        // only the gap to tile a changes.
        east.SetBounds(Vector3f(k.x, -1, 0), Vector3f(2, 1, 1));
        east.AddPolygon({Vector3f(k.x, k.y0, 0), Vector3f(k.x, k.y1, 1), Vector3f(2, k.y1, 1), Vector3f(2, k.y0, 0)});
        AddBuiltTile(mesh, east, 1);
        EXPECT_EQ(BorderLinks(mesh, a).size(), k.linked ? 1u : 0u) << k.name;
    }
}

TEST(NavMeshBorderLinks, DetailVerticesShapeTheProfile)
{
    // The neighbour's edge is flat at 0.5 except for a dip to 0 in its middle, given by
    // a detail vertex on the edge: the profiles cross there.
    NavMesh mesh;
    mesh.SetSurfaceSettings(1, UnitGridSettings());
    const NavMeshPolyRef a = AddUnitTile(mesh, 1);
    NavMeshTileBuilder east = CellTileBuilder(1, 0);
    const int poly = east.AddPolygon({Vector3f(1, 0.5f, 0), Vector3f(1, 0.5f, 1), Vector3f(2, 0.5f, 1), Vector3f(2, 0.5f, 0)});
    // Detail vertices are numbered after the four polygon vertices, so 4 is the dip, and the
    // triangles split the edge from 0 to 1 there. Without it the edge would lie flat at 0.5, too
    // high to link.
    east.SetDetail(poly, {Vector3f(1, 0.0f, 0.5f)}, {{0, 4, 3}, {4, 1, 2}, {4, 2, 3}});
    AddBuiltTile(mesh, east, 1);
    EXPECT_EQ(BorderLinks(mesh, a).size(), 1u);
}

// The limit holds for one edge, not for a pair of tiles. Tile a has one edge facing five strips of
// width 0.2 and gets four links, while each strip has an edge of its own and keeps its link to a.
TEST(NavMeshBorderLinks, AnEdgeLinksAtMostFourPolygons)
{
    NavMesh mesh;
    mesh.SetSurfaceSettings(1, UnitGridSettings());
    const NavMeshPolyRef a = AddUnitTile(mesh, 1);
    NavMeshTileBuilder east = CellTileBuilder(1, 0);
    for (int i = 0; i < 5; ++i)
        east.AddQuad(1, i * 0.2f, 2, (i + 1) * 0.2f);
    const NavMeshPolyRef b = AddBuiltTile(mesh, east, 1);
    EXPECT_EQ(BorderLinks(mesh, a).size(), 4u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(BorderLinks(mesh, b | NavMeshPolyRef(i)).size(), 1u) << i;
}

TEST(NavMeshBorderLinks, EdgeDetailPointsAreSimplifiedToTheLimit)
{
    NavMesh mesh;
    NavMeshTileBuilder builder = CellTileBuilder(0, 0);
    const int poly = builder.AddQuad(0, 0, 1, 1);
    // Detail points on the x = 1 edge (z from 1 to 0), one far bump and small ones.
    std::vector<Vector3f> extra;
    // These 19 points and the two corners make 21, more than the limit of 16, so some must go.
    // Apart from the bump at z = 0.5 the heights are 0 or 0.001.
    for (int i = 1; i < 20; ++i)
        extra.push_back(Vector3f(1, i == 10 ? 0.5f : 0.001f * (i % 2), 1.0f - i * 0.05f));
    extra.push_back(Vector3f(0.5f, 0, 0.5f));  // inside: not on the edge
    // No triangle uses the added vertices; the edge points must be found by their position on the
    // edge.
    builder.SetDetail(poly, extra, {{0, 1, 2}, {0, 2, 3}});
    const NavMeshPolyRef ref = AddBuiltTile(mesh, builder, 1);
    const NavMeshTile* tile = mesh.GetTileByRef(ref);
    Vector3f points[64];
    int count = 0;
    ASSERT_EQ(mesh.GetPolyEdgeDetailPoints(tile, &tile->polys[0], 2, 16, points, &count), kNavMeshSuccess);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(points[0], Vector3f(1, 0, 1));
    EXPECT_EQ(points[15], Vector3f(1, 0, 0));
    bool keptBump = false;
    for (int i = 1; i < 15; ++i)
    {
        // Falling z shows that the points run from the edge's first vertex to its second, without
        // repeats.
        EXPECT_LT(points[i].z, points[i - 1].z);
        keptBump |= points[i].y == 0.5f;
    }
    EXPECT_TRUE(keptBump);
    // With a limit of 3 both ends stay and one place is left, which must go to the point farthest
    // from the straight edge, the bump.
    ASSERT_EQ(mesh.GetPolyEdgeDetailPoints(tile, &tile->polys[0], 2, 3, points, &count), kNavMeshSuccess);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(points[1].y, 0.5f);
}
