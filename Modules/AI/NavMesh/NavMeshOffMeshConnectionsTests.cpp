/*
 * Checks how off-mesh connections attach to polygons, carry paths, live through tile changes and
 * take slots in their pool. PointConnection makes the parameters, and IslandMesh a mesh whose two
 * islands only a connection can join. Each end of a connection stores a polygon ref, 0 while
 * detached, and the connection has links of its own as polygons do, which lets a path pass through
 * it. Edits to a connection raise the mesh's off-mesh version, while tile changes alter only its
 * ends and links.
 */
#include <gtest/gtest.h>

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Width 0 makes each end a single point. The negative cost modifier leaves the cost to the area,
// here area 2, which is why the cost test below sets areaCost[2].
OffMeshConnectionParams PointConnection(const Vector3f& start, const Vector3f& end, bool bidirectional = true)
{
    OffMeshConnectionParams params{};
    params.start = start;
    params.end = end;
    params.up = Vector3f(0, 1, 0);
    params.width = 0.0f;
    params.costModifier = -1.0f;
    params.linkDirection = bidirectional ? 1 : 0;
    params.area = 2;
    params.flags = 1u << 2;
    params.agentTypeID = 0;
    return params;
}

// Two islands 2 apart: the quad (0, 0)-(1, 1), and the quads (3, 0)-(4, 1), (4, 0)-(5, 1).
struct IslandMesh
{
    NavMesh mesh;
    NavMeshPolyRef left = 0, right = 0, right2 = 0;
    IslandMesh()
    {
        NavMeshTileBuilder builder;
        builder.AddQuad(0, 0, 1, 1);
        builder.AddQuad(3, 0, 4, 1);
        builder.AddQuad(4, 0, 5, 1);
        // The low bits of a ref hold the polygon index in the order of the AddQuad calls. right
        // and right2 share the edge x = 4, so a path can go from one to the other without a
        // connection.
        const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
        left = base | 0;
        right = base | 1;
        right2 = base | 2;
    }
};

// Links are directed, so a two-way join needs a check from each side.
bool HasLinkTo(const NavMesh& mesh, NavMeshPolyRef owner, NavMeshPolyRef target)
{
    for (const NavMeshLink& link : LinksOf(mesh, owner))
        if (link.ref == target)
            return true;
    return false;
}
}

TEST(NavMeshOffMeshConnections, PointEndsAttachWithinRadiusAndClimb)
{
    IslandMesh m;
    const int32_t version = m.mesh.GetOffMeshVersion();
    // The last two arguments are the radius and the climb. x = 0.9 lies in the left quad and x =
    // 3.1 in the right one, both at height 0.
    const NavMeshPolyRef both = m.mesh.AddOffMeshConnection(PointConnection(Vector3f(0.9f, 0, 0.5f), Vector3f(3.1f, 0, 0.5f)), 0.5f, 0.4f);
    ASSERT_NE(both, 0u);
    EXPECT_TRUE(IsOffMeshRef(both));
    EXPECT_EQ(m.mesh.GetOffMeshVersion(), version + 1);
    const OffMeshConnection* c = m.mesh.GetOffMeshConnection(both);
    EXPECT_EQ(c->ends[0].polyRef, m.left);
    EXPECT_EQ(c->ends[1].polyRef, m.right);
    EXPECT_TRUE(HasLinkTo(m.mesh, m.left, both));
    EXPECT_TRUE(HasLinkTo(m.mesh, m.right, both));

    // One way: the polygon at end 1 gets no link back.
    const NavMeshPolyRef oneWay = m.mesh.AddOffMeshConnection(PointConnection(Vector3f(0.9f, 0, 0.2f), Vector3f(3.1f, 0, 0.2f), false), 0.5f, 0.4f);
    EXPECT_TRUE(HasLinkTo(m.mesh, m.left, oneWay));
    EXPECT_FALSE(HasLinkTo(m.mesh, m.right, oneWay));
    // A one-way connection still has its own link to end 1; without it a path could enter but not
    // leave.
    EXPECT_TRUE(HasLinkTo(m.mesh, oneWay, m.right));

    // 0.1 above the mesh with climb 0.05 stays detached at that end.
    const NavMeshPolyRef high = m.mesh.AddOffMeshConnection(PointConnection(Vector3f(0.5f, 0.1f, 0.5f), Vector3f(3.5f, 0, 0.5f)), 0.5f, 0.05f);
    c = m.mesh.GetOffMeshConnection(high);
    EXPECT_EQ(c->ends[0].polyRef, 0u);
    EXPECT_EQ(c->ends[1].polyRef, m.right);
    NavMeshQuery query(&m.mesh, 16);
    Vector3f closest;
    // The ref is valid but one end is detached, so this is the plain failure, without the
    // invalid-parameter bit that a stale ref adds.
    EXPECT_EQ(query.ClosestPointOnPoly(high, Vector3f(0, 0, 0), &closest), 0x80000000u);

    // Start equal to end: the forward axis is +z.
    const NavMeshPolyRef point = m.mesh.AddOffMeshConnection(PointConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f)), 0.5f, 0.4f);
    c = m.mesh.GetOffMeshConnection(point);
    // The x axis is the cross product of up and forward: (0, 1, 0) x (0, 0, 1) = (1, 0, 0).
    EXPECT_EQ(c->axisX, Vector3f(1, 0, 0));
    EXPECT_EQ(c->axisZ, Vector3f(0, 0, 1));
}

TEST(NavMeshOffMeshConnections, PathsUseConnectionsInTheirDirection)
{
    IslandMesh m;
    const NavMeshPolyRef oneWay = m.mesh.AddOffMeshConnection(PointConnection(Vector3f(0.9f, 0, 0.5f), Vector3f(3.1f, 0, 0.5f), false), 0.5f, 0.4f);
    NavMeshQuery query(&m.mesh, 32);
    QueryFilter filter;
    NavMeshPolyRef path[8];
    int count = 0;
    // Runs one sliced search to its end, then overwrites path and count. The status is that of
    // GetPath, which is where a partial result shows up.
    const auto search = [&](NavMeshPolyRef from, NavMeshPolyRef to, const Vector3f& a, const Vector3f& b) {
        NavMeshStatus status = query.InitSlicedFindPath(from, to, a, b, &filter);
        while (NavMeshStatusInProgress(status))
            status = query.UpdateSlicedFindPath(16, nullptr);
        query.FinalizeSlicedFindPath(&count);
        return query.GetPath(path, &count, 8);
    };
    EXPECT_EQ(search(m.left, m.right, Vector3f(0.5f, 0, 0.5f), Vector3f(3.5f, 0, 0.5f)), kNavMeshSuccess);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(path[1], oneWay);
    // The right quad has no link to the one-way connection, so the left island is out of reach.
    // The partial path holds just the start polygon, since right2 lies farther from the goal.
    EXPECT_EQ(search(m.right, m.left, Vector3f(3.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f)), kNavMeshSuccess | kNavMeshPartialResult);
    EXPECT_EQ(count, 1);

    // The straight path marks the entry of the connection and its leaving portal.
    search(m.left, m.right2, Vector3f(0.5f, 0, 0.5f), Vector3f(4.5f, 0, 0.5f));
    ASSERT_EQ(count, 4);
    Vector3f points[8];
    uint8_t flags[8];
    NavMeshPolyRef refs[8];
    int pointCount = 0;
    ASSERT_EQ(query.FindStraightPath(Vector3f(0.5f, 0, 0.5f), Vector3f(4.5f, 0, 0.5f), path, 4, points, flags, refs, &pointCount, 8), kNavMeshSuccess);
    // Start, entry at x = 0.9, exit at x = 3.1 and goal. The portal at x = 4 adds no point,
    // because the line along z = 0.5 runs straight through it.
    ASSERT_EQ(pointCount, 4);
    EXPECT_EQ(flags[1], kStraightPathOffMeshConnection);
    EXPECT_EQ(refs[1], oneWay);
    EXPECT_TRUE(CompareApproximately(points[1], Vector3f(0.9f, 0, 0.5f), 1e-5f));
    EXPECT_EQ(refs[2], m.right);
    EXPECT_TRUE(CompareApproximately(points[2], Vector3f(3.1f, 0, 0.5f), 1e-5f));
    EXPECT_EQ(flags[3], kStraightPathEnd);

    // Costs: the modifier, or the area cost when it is negative.
    EXPECT_EQ(m.mesh.SetOffMeshConnectionCostModifier(oneWay, 7.0f), kNavMeshSuccess);
    EXPECT_FLOAT_EQ(query.GetCost(oneWay, &filter), 7.0f);
    EXPECT_EQ(m.mesh.SetOffMeshConnectionCostModifier(oneWay, -3.0f), kNavMeshSuccess);
    // A negative modifier is stored as -1, whatever its size.
    EXPECT_EQ(m.mesh.GetOffMeshConnection(oneWay)->costModifier, -1.0f);
    filter.areaCost[2] = 5.0f;
    EXPECT_FLOAT_EQ(query.GetCost(oneWay, &filter), 5.0f);

    Vector3f start, end;
    EXPECT_EQ(m.mesh.GetOffMeshConnectionPolyEndPoints(m.left, oneWay, &start, &end), kNavMeshSuccess);
    EXPECT_EQ(start, Vector3f(0.9f, 0, 0.5f));
    EXPECT_EQ(end, Vector3f(3.1f, 0, 0.5f));
    EXPECT_EQ(m.mesh.GetOffMeshConnectionPolyEndPoints(m.left + 99, oneWay, &start, &end), 0x80000000u);
}

TEST(NavMeshOffMeshConnections, WideEndsSplitAtTheCrossing)
{
    NavMesh mesh;
    NavMeshTileBuilder builder;
    builder.AddQuad(0, 0, 1, 1);   // 0
    builder.AddQuad(0, 1, 1, 2);   // 1
    builder.AddQuad(4, 0, 5, 2);   // 2
    const NavMeshPolyRef base = AddBuiltTile(mesh, builder, 1);
    OffMeshConnectionParams params = PointConnection(Vector3f(0.5f, 0, 1), Vector3f(4.5f, 0, 1));
    // The end segments now span z from 0 to 2. The start segment crosses the border between quads
    // 0 and 1 at z = 1, so each quad gets half of it.
    params.width = 2.0f;
    const NavMeshPolyRef wide = mesh.AddOffMeshConnection(params, 0.5f, 0.4f);
    std::vector<NavMeshLink> atStart;
    // On the connection's own links, edge tells the end: 0 is the start.
    for (const NavMeshLink& link : LinksOf(mesh, wide))
        if (link.edge == 0)
            atStart.push_back(link);
    ASSERT_EQ(atStart.size(), 2u);
    // The two polygons share the segment from 0 to 255, split at its middle.
    const uint8_t lo0 = std::min(atStart[0].bmin, atStart[1].bmin), hi1 = std::max(atStart[0].bmax, atStart[1].bmax);
    EXPECT_EQ(lo0, 0);
    EXPECT_EQ(hi1, 255);
    // The middle, 0.5 * 255 = 127.5, is cut to 127. Both links hold the same value, so their
    // ranges meet without a gap.
    EXPECT_EQ(std::max(atStart[0].bmin, atStart[1].bmin), 127);
    EXPECT_EQ(std::min(atStart[0].bmax, atStart[1].bmax), 127);
    EXPECT_TRUE(HasLinkTo(mesh, base | 0, wide));
    EXPECT_TRUE(HasLinkTo(mesh, base | 1, wide));

    Vector3f start, end;
    // z = 0.6 is 0.3 of the way from 0 to 2 and inside quad 0's half; the same fraction on the far
    // segment gives z = 0.6 at x = 4.5.
    EXPECT_EQ(mesh.GetOffMeshConnectionEndPoints(base | 0, wide, base | 2, Vector3f(0.5f, 0, 0.6f), &start, &end), kNavMeshSuccess);
    EXPECT_NEAR(start.z, 0.6f, 1e-5f);
    EXPECT_NEAR(end.z, 0.6f, 1e-5f);
    EXPECT_NEAR(end.x, 4.5f, 1e-5f);
}

TEST(NavMeshOffMeshConnections, TileRemovalDetachesAndAddingReattaches)
{
    NavMesh mesh;
    // Tiles of one unit, so that the tile grid matches the cells.
    NavMeshBuildSettings settings;
    settings.tileSize = 1;
    settings.cellSize = 1.0f;
    const int32_t surface = mesh.CreateSurface(2, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    NavMeshTileBuilder builder = CellTileBuilder(0, 0);
    builder.AddQuad(0, 0, 1, 1);
    NavMeshTileBuilder far = CellTileBuilder(4, 0);
    far.AddQuad(4, 0, 5, 1);
    const NavMeshPolyRef a = AddBuiltTile(mesh, builder, surface);
    const NavMeshPolyRef farRef = AddBuiltTile(mesh, far, surface);
    const NavMeshPolyRef c = mesh.AddOffMeshConnection(PointConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(4.5f, 0, 0.5f), false), 0.5f, 0.4f);
    // Taken after the add, so that only the tile changes below could alter it.
    const int32_t version = mesh.GetOffMeshVersion();
    ASSERT_EQ(mesh.GetOffMeshConnection(c)->ends[0].polyRef, a);
    ASSERT_EQ(mesh.GetOffMeshConnection(c)->ends[1].polyRef, farRef);
    ASSERT_EQ(mesh.RemoveTile(a, surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(mesh.GetOffMeshConnection(c)->ends[0].polyRef, 0u);
    EXPECT_EQ(mesh.GetOffMeshConnection(c)->ends[1].polyRef, farRef);
    EXPECT_EQ(LinksOf(mesh, c).size(), 1u);
    // The one-way end 1 has no link back, so it is found through the connection's links.
    ASSERT_EQ(mesh.RemoveTile(farRef, surface, nullptr, nullptr), kNavMeshSuccess);
    EXPECT_EQ(mesh.GetOffMeshConnection(c)->ends[1].polyRef, 0u);
    EXPECT_TRUE(LinksOf(mesh, c).empty());
    AddBuiltTile(mesh, far, surface);
    // The end is compared with the ref returned here, since a tile added again need not get its
    // old ref back.
    const NavMeshPolyRef again = AddBuiltTile(mesh, builder, surface);
    EXPECT_EQ(mesh.GetOffMeshConnection(c)->ends[0].polyRef, again);
    EXPECT_EQ(LinksOf(mesh, c).size(), 2u);
    EXPECT_EQ(mesh.GetOffMeshVersion(), version);  // attaching is not a change of the connection
}

TEST(NavMeshOffMeshConnections, PoolFillsAtTheLimitAndReusesFreedSlots)
{
    NavMesh mesh;
    // The mesh has no tiles, so these connections are detached at both ends; adding them succeeds
    // all the same.
    const OffMeshConnectionParams params = PointConnection(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    NavMeshPolyRef last = 0;
    for (int i = 0; i < 65535; ++i)
    {
        last = mesh.AddOffMeshConnection(params, 0.5f, 0.4f);
        ASSERT_NE(last, 0u) << i;
    }
    EXPECT_EQ(DecodePolyIndex(last), 65534u);
    {
        LogCapture log;
        EXPECT_EQ(mesh.AddOffMeshConnection(params, 0.5f, 0.4f), 0u);
        EXPECT_EQ(log.Count("Failed to allocate OffMeshLink. Exceeding maximum count of 65535."), 1);
        EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    }
    // The loop keeps only the last ref, so this one is put together from index 1234 and salt 1,
    // the salt of a slot that was never freed.
    const NavMeshPolyRef victim = EncodeOffMeshRef(1, 1234);
    ASSERT_NE(mesh.GetOffMeshConnection(victim), nullptr);
    EXPECT_EQ(mesh.RemoveOffMeshConnection(victim), kNavMeshSuccess);
    EXPECT_EQ(mesh.RemoveOffMeshConnection(victim), 0x80000008u);
    // Slot 1234 is the only free one, so the add must take it. Its salt has gone from 1 to 2, and
    // the old ref no longer resolves.
    const NavMeshPolyRef reused = mesh.AddOffMeshConnection(params, 0.5f, 0.4f);
    EXPECT_EQ(DecodePolyIndex(reused), 1234u);
    EXPECT_EQ(DecodeSalt(reused), 2u);
    EXPECT_EQ(mesh.GetOffMeshConnection(victim), nullptr);
}

TEST(NavMeshOffMeshConnections, VersionChangesOnEditsAndWrapsPastZero)
{
    NavMesh mesh;
    EXPECT_EQ(mesh.GetOffMeshVersion(), 1);
    const NavMeshPolyRef c = mesh.AddOffMeshConnection(PointConnection(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 0.5f, 0.4f);
    EXPECT_EQ(mesh.GetOffMeshVersion(), 2);
    EXPECT_EQ(mesh.SetOffMeshConnectionFlags(c, 8), kNavMeshSuccess);
    EXPECT_EQ(mesh.GetPolyFlags(c), 8u);
    EXPECT_EQ(mesh.GetOffMeshVersion(), 3);
    int32_t userID = 0;
    EXPECT_EQ(mesh.GetOffMeshConnectionUserID(c, &userID), kNavMeshSuccess);
    // Adding 1 << 48 changes the ref's upper bits but not its index, so it stands for another salt
    // of the same slot and is refused.
    EXPECT_EQ(mesh.GetOffMeshConnectionUserID(c + (uint64_t(1) << 48), &userID), 0x80000008u);
    EXPECT_EQ(mesh.SetOffMeshConnectionFlags(c + (uint64_t(1) << 48), 8), 0x80000008u);
    mesh.SetOffMeshVersionForTests(-1);  // 0xffffffff
    // Removal counts as an edit. 0xffffffff + 1 would give 0, which is skipped, so the version
    // becomes 1.
    mesh.RemoveOffMeshConnection(c);
    EXPECT_EQ(mesh.GetOffMeshVersion(), 1);
}
